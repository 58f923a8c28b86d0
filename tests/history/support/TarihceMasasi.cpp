/*
 * Builds rows for the history tests on the helper's TestDb: vehicles, user links, lines and
 * tickets go in as inserts, and trips go through the tracking stored procedure. durumu and
 * seferSayisi read back a ticket's status and a vehicle's RouteTicket count. Lines, tickets and
 * trips all use route IDs 501 and 502, so a trip that sefer registers can match a ticket's
 * outbound route.
 */
#include "TarihceMasasi.h"

#include <QSqlQuery>

using namespace dolvera;

qint64 TarihceMasasi::arac(const QString& plaka, int firma) {
    // CardID is written as an empty literal; only the plate and firm are bound.
    Query q(*t.db, QStringLiteral("arac"),
            {QStringLiteral("INSERT INTO Stock.Device (LicensePlate, CardID, FirmId) VALUES (:P, '', :F)")});
    q.setParam(QStringLiteral("P"), plaka);
    q.setParam(QStringLiteral("F"), firma);
    return q.execInsert(QStringLiteral("Id"));
}

void TarihceMasasi::kullaniciAraci(int kullanici, qint64 deviceId) {
    t.exec(QStringLiteral("INSERT INTO Tracking.UserDevice (UserId, DeviceId) VALUES (:U, :D)"),
           {{"U", kullanici}, {"D", deviceId}});
}

void TarihceMasasi::hat(int hatNo, const QString& hatAdi, int firma) {
    // :H fills KayitNo, HatNo and HatSiraNo, so the line number also serves as the row's record
    // and order number.
    t.exec(QStringLiteral(
               "INSERT INTO dbo.krv_tamsel_hatlar (KayitNo, HatNo, GidisRotaID, DonusRotaID, GunKodu, "
               "DurakSayisi, GidisDurakNo, DonusDurakNo, HatAdi, FirmaNo, HatSiraNo, SureTuru)\n"
               "VALUES (:H, :H, 501, 502, 1, 2, 1, 2, :A, :F, :H, 1)"),
           {{"H", hatNo}, {"A", hatAdi}, {"F", firma}});
}

qint64 TarihceMasasi::fis(const Fis& f) {
    // The format follows the text's length: "07:30" (5 chars) parses as HH:mm and "07:15:00" as
    // HH:mm:ss, and Donus is written back in the same form.
    const QTime saat = QTime::fromString(f.gidis, f.gidis.size() == 5 ? "HH:mm" : "HH:mm:ss");
    const QDateTime gidisTS(f.gun, saat);
    const QDateTime donusTS = gidisTS.addSecs(1800);
    QStringList sutunlar{"TarihSaat",       "Plaka",      "HatNo",           "Gidis",
                         "Donus",           "FirmaNo",    "FisGidisRouteID", "FisGidisTS",
                         "FisDonusRouteID", "FisDonusTS", "drkSayisi"};
    // All ten stop slots are bound; slots past the given stops get empty strings.
    for (int i = 1; i <= 10; ++i)
        sutunlar << QStringLiteral("drkAdi%1").arg(i) << QStringLiteral("drkSaat%1").arg(i);
    QStringList yerler;
    for (const QString& s : sutunlar) yerler << QLatin1Char(':') + s;
    Query q(*t.db, QStringLiteral("fis"),
            {QStringLiteral("INSERT INTO dbo.krv_tamsel_hareketfisi (") +
                 sutunlar.join(QStringLiteral(", ")) + QLatin1Char(')'),
             QStringLiteral("VALUES (") + yerler.join(QStringLiteral(", ")) + QLatin1Char(')')});
    // An invalid issue time falls back to the departure day at 06:00.
    q.setParam("TarihSaat", f.verildi.isValid() ? f.verildi : QDateTime(f.gun, QTime(6, 0)));
    q.setParam("Plaka", f.plaka);
    q.setParam("HatNo", f.hatNo);
    q.setParam("Gidis", f.gidis);
    q.setParam("Donus", donusTS.time().toString(f.gidis.size() == 5 ? "HH:mm" : "HH:mm:ss"));
    q.setParam("FirmaNo", f.firma);
    q.setParam("FisGidisRouteID", 501);
    q.setParam("FisGidisTS", gidisTS);
    q.setParam("FisDonusRouteID", 502);
    q.setParam("FisDonusTS", donusTS);
    q.setParam("drkSayisi", int(f.duraklar.size()));
    for (int i = 1; i <= 10; ++i) {
        const bool var = i <= f.duraklar.size();
        q.setParam(QStringLiteral("drkAdi%1").arg(i), var ? f.duraklar[i - 1] : QStringLiteral(""));
        // Stop i follows the departure by i-1 minutes: for "07:30" with stops {"A","B"}, slot 1 is
        // 07:30 and slot 2 is 07:31.
        q.setParam(QStringLiteral("drkSaat%1").arg(i),
                   var ? gidisTS.addSecs(60 * (i - 1)).toString("HH:mm") : QStringLiteral(""));
    }
    return q.execInsert(QStringLiteral("KayitNo"));
}

int TarihceMasasi::durumu(qint64 kayitNo) {
    return t
        .scalar(QStringLiteral("SELECT Durumu FROM dbo.krv_tamsel_hareketfisi WHERE KayitNo = :K"),
                {{"K", kayitNo}})
        .toInt();
}

void TarihceMasasi::korumayiKaldir() {
    QSqlQuery q(t.db->database());
    // QVERIFY returns from this helper on failure, so the calling test goes on without the guard
    // dropped.
    QVERIFY(q.exec(QStringLiteral("DROP INDEX UX_krv_tamsel_hareketfisi_ValidDeparture")));
}

void TarihceMasasi::sefer(qint64 deviceId, const QDateTime& yerel, qint64 kayitNo) {
    StoredProc sp(*t.db, QStringLiteral("dbo.SPInsertRouteTicketWithFisNoByKIOSK"));
    sp.setParam("DeviceId", deviceId);
    // The local time goes as text, not as a QDateTime.
    sp.setParam("RouteDate", yerel.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    sp.setParam("RouteId", 501);
    sp.setParam("GroupNo", 0);
    sp.setParam("GroupOrderNumber", 1);
    sp.setParam("RefFisKayitNo", kayitNo);
    sp.exec();
}

int TarihceMasasi::seferSayisi(qint64 deviceId) {
    return t
        .scalar(QStringLiteral("SELECT COUNT(*) FROM Tracking.RouteTicket WHERE DeviceId = :D"),
                {{"D", deviceId}})
        .toInt();
}
