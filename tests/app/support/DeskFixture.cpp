/*
 * Builds the files a desk test starts from: a local settings INI, a database settings INI pointing
 * at desk.sqlite, and a SQLite database holding lines and vehicles. writeTickets later adds
 * tickets to that same desk.sqlite in the same folder, so writeStartingDesk must run first.
 * Failures come back as false or as error text, never as exceptions.
 */
#include "DeskFixture.h"

#include "Connection.h"
#include "Query.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

namespace fixture {
namespace {

// Truncates any earlier content and writes UTF-8 with no BOM. It returns false if the open, the
// write or the flush fails.
bool writeFile(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(text.toUtf8()) >= 0 && f.flush();
}

}  // namespace

// The sections are separated by CRLF. "Port=" goes under [OKUYUCU] only when a reader port is
// given, which works because that section comes last.
bool writeLocalSettings(const QString& dir, int firmaNo, const QString& hatnolari,
                        const QString& readerPort) {
    QString text = QStringLiteral(
                       "[HATLAR]\r\nFirmaNo=%1\r\nHatnolari=%2\r\nKullaniciNo=0\r\n\r\n"
                       "[OKUYUCU]\r\nBaud=9600\r\nCom=1\r\n")
                       .arg(firmaNo)
                       .arg(hatnolari);
    if (!readerPort.isEmpty()) text += QStringLiteral("Port=") + readerPort + QStringLiteral("\r\n");
    return writeFile(QDir(dir).filePath(QLatin1String(dolvera::kLocalSettingsFile)), text);
}

// The User and Password lines are left out when empty, rather than written with no value.
bool writeDatabaseSettings(const QString& dir, const QString& connectionString, const QString& user,
                           const QString& password) {
    QString text = QStringLiteral("[DB]\r\nDatabase=") + connectionString + QStringLiteral("\r\n");
    if (!user.isEmpty()) text += QStringLiteral("User=") + user + QStringLiteral("\r\n");
    if (!password.isEmpty()) text += QStringLiteral("Password=") + password + QStringLiteral("\r\n");
    return writeFile(QDir(dir).filePath(QLatin1String(dolvera::kDatabaseSettingsFile)), text);
}

QString writeSqliteDatabase(const QString& dir, const QString& file, int firmaNo, const QList<Line>& lines,
                            const QStringList& plates) {
    try {
        dolvera::Connection db(dir);
        db.settings().database = QStringLiteral("Provider=SQLite;Data Source=") + file;
        db.open();
        dolvera::Query hat(
            db, QStringLiteral("fixtureHat"),
            {QStringLiteral("INSERT INTO dbo.krv_tamsel_hatlar (KayitNo, HatNo, GidisRotaID, "
                            "DonusRotaID, GunKodu, DurakSayisi, GidisDurakNo, DonusDurakNo,"),
             QStringLiteral(" Sure1, Sure2, DurakAdi1, DurakAdi2, HatAdi, HatKisaAdi, FirmaNo, "
                            "HatSiraNo, SureTuru)"),
             QStringLiteral("VALUES (:KayitNo, :HatNo, :Gidis, :Donus, 1, 2, 1, 2, 0, 20, "
                            "'Garaj', 'Son Durak', :HatAdi, :HatAdi, :FirmaNo, :Sira, 1)")});
        int sira = 0;
        for (const Line& line : lines) {
            ++sira;
            hat.setParam(QStringLiteral("KayitNo"), line.hatNo);
            hat.setParam(QStringLiteral("HatNo"), line.hatNo);
            hat.setParam(QStringLiteral("Gidis"), line.hatNo * 10 + 1);
            hat.setParam(QStringLiteral("Donus"), line.hatNo * 10 + 2);
            hat.setParam(QStringLiteral("HatAdi"), line.hatAdi);
            hat.setParam(QStringLiteral("FirmaNo"), firmaNo);
            hat.setParam(QStringLiteral("Sira"), sira);
            hat.exec();
        }
        dolvera::Query arac(db, QStringLiteral("fixtureArac"),
                            {QStringLiteral("INSERT INTO Stock.Device (Id, LicensePlate, CardID, FirmId)"),
                             QStringLiteral("VALUES (:Id, :Plaka, :Kart, :FirmaNo)")});
        // Incremented before use, so the first vehicle gets Id 1001 and card "0A1B1001".
        qint64 id = 1000;
        for (const QString& plate : plates) {
            ++id;
            arac.setParam(QStringLiteral("Id"), id);
            arac.setParam(QStringLiteral("Plaka"), plate);
            arac.setParam(QStringLiteral("Kart"), QStringLiteral("0A1B%1").arg(id));
            arac.setParam(QStringLiteral("FirmaNo"), firmaNo);
            arac.exec();
        }
        db.close();
    } catch (const dolvera::DbError& e) {
        return e.text();
    }
    return QString();
}

// Two lines, 12 and 14, and three plates, all under kFirmaNo. It returns the first failure found.
QString writeStartingDesk(const QString& dir) {
    if (!writeLocalSettings(dir, kFirmaNo)) return QStringLiteral("cannot write the local settings");
    if (!writeDatabaseSettings(dir, QStringLiteral("Provider=SQLite;Data Source=desk.sqlite")))
        return QStringLiteral("cannot write tamsel.INI");
    return writeSqliteDatabase(
        dir, QStringLiteral("desk.sqlite"), kFirmaNo,
        {{12, QStringLiteral("Merkez - Sanayi")}, {14, QStringLiteral("Çarşı - İstasyon")}},
        {QStringLiteral("34 ABC 12"), QStringLiteral("34 DEF 34"), QStringLiteral("06 XY 5")});
}

// Both the Gidis and Donus columns get the departure text. Both timestamps combine the issue date
// with the departure parsed as HH:mm; a departure in any other form gives an invalid time of day.
QString writeTickets(const QString& dir, const QList<Ticket>& tickets) {
    try {
        dolvera::Connection db(dir);
        db.settings().database = QStringLiteral("Provider=SQLite;Data Source=desk.sqlite");
        db.open();
        dolvera::Query fis(
            db, QStringLiteral("fis"),
            {QStringLiteral("INSERT INTO dbo.krv_tamsel_hareketfisi (TarihSaat, Plaka, HatNo, Gidis, Donus, "
                            "Durumu, FirmaNo, FisGidisTS, FisDonusTS)"),
             QStringLiteral("VALUES (:T, :Plaka, :HatNo, :Gidis, :Gidis, :Durumu, :Firma, :GTS, :GTS)")});
        for (const Ticket& t : tickets) {
            fis.setParam(QStringLiteral("T"), t.issued);
            fis.setParam(QStringLiteral("Plaka"), t.plate);
            fis.setParam(QStringLiteral("HatNo"), t.hatNo);
            fis.setParam(QStringLiteral("Gidis"), t.departure);
            fis.setParam(QStringLiteral("Durumu"), t.durumu);
            fis.setParam(QStringLiteral("Firma"), kFirmaNo);
            fis.setParam(QStringLiteral("GTS"),
                         QDateTime(t.issued.date(), QTime::fromString(t.departure, QStringLiteral("HH:mm"))));
            fis.exec();
        }
    } catch (const dolvera::DbError& e) {
        return e.text();
    }
    return QString();
}

// Binds an ephemeral localhost port, reads its number and closes it, so at return nothing listens
// there. It returns 0 if it could not listen at all.
quint16 closedPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

}  // namespace fixture
