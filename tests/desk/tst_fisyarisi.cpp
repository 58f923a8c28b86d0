// Two desk processes on one embedded database race for the same departure, round after round: both
// run the duplicate check first (both find the departure free, as two desks do when they issue at the
// same moment), then both write the ticket at once. The database must keep exactly one valid ticket
// per departure, the desk that got it must hold its own row's number, and the other must be told so
// without an error.
#include "DeskStatements.h"
#include "FisKayit.h"
#include "FisKontrol.h"
#include "GrupDurumu.h"
#include "HatTarifeleri.h"
#include "Messages.h"
#include "Settings.h"
#include "TestDb.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

using namespace dolvera;

namespace {

// Each round races for its own departure, so 300 rounds need 300 distinct times.
constexpr int kRounds = 300;
const QDate kGun(2021, 3, 25);

// Departures fall one minute apart from 05:00. Round 1 passes 18060 seconds, which is 05:01, and
// round 300 gives 10:00.
QString gidisOf(int round) {
    return saatMetni(5 * 3600 + round * 60, 5);
}

void say(const QString& line) {
    // Output is flushed after every line because stdout is a pipe here, and the parent blocks in
    // readLine until a whole line arrives.
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// One desk: answers "check R" with "free R"/"taken R" and "issue R" with "issued R FisNo",
// "refused R" or "error R text"; the duplicate question, if any, is answered No.
int runDesk(const QString& folder, const QString& database, const QString& plate) {
    Connection db(folder);
    db.settings().database = database;
    LocalSettings ayar;
    ayar.FirmaNo = 1;
    try {
        db.open();
        Query qryHatlar(db, QStringLiteral("qryHatlar"), qryHatlarLines());
        Query qryPlaka(db, QStringLiteral("qryPlaka"), qryPlakaLines());
        qryHatlar.beforeOpen = [&](Query& q) { qryHatlarBeforeOpen(q, ayar); };
        qryPlaka.beforeOpen = [&](Query& q) { qryPlakaBeforeOpen(q, ayar); };
        qryHatlar.open();
        qryPlaka.open();
        // Exit code 2 means the plate could not be located in qryPlaka, so the parent sees no
        // "ready".
        if (!qryPlaka.locate(QStringLiteral("plaka"), plate)) return 2;
        auto tarifeler = std::make_unique<HatTarifeleri>();
        HatTarifesi& hat = tarifeler->hat(1);
        hat.HatNo = 12;
        hat.HatAdi.set(QStringLiteral("Merkez"));
        hat.SureTuru = 1;
        hat.DurakSayisi = 1;
        hat.DurakAdi[0].set(QStringLiteral("Merkez"));
        hat.SeferSayisi = hat.AktifSefer = 1;
        tarifeler->HatSayisi = tarifeler->SeciliHat = 1;
        GrupDurumu grup;
        FisKayit kayit(db, qryHatlar, qryPlaka, *tarifeler, grup, ayar, QStringLiteral("2.1.4.0"));
        FisKontrol kontrol(db, qryHatlar, qryPlaka, ayar);
        MessageRecorder mesajlar;
        // The parent waits for this line from both desks before round 1, so no command reaches a
        // desk whose queries are still opening.
        say(QStringLiteral("ready"));
        // The loop ends at end of input or at any line that is not exactly two words, such as
        // "end".
        for (std::string line; std::getline(std::cin, line);) {
            const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '));
            if (words.size() != 2) break;
            const int round = words[1].toInt();
            const QString gidis = gidisOf(round);
            // The single departure and its one stop are moved to the round's time before every
            // command, so the timetable matches the gidis being checked or issued.
            hat.Seferler[0].kalkis = hat.Seferler[0].durak[0] = 5 * 3600 + round * 60;
            if (words[0] == QLatin1String("check")) {
                // The departure counts as free only if EskiFisSilme returns true and no message
                // has been recorded.
                const bool free = kontrol.EskiFisSilme(12, gidis, QDateTime(kGun, QTime(12, 0)), true) &&
                                  mesajlar.texts().isEmpty();
                say(QStringLiteral("%1 %2").arg(free ? "free" : "taken").arg(round));
                continue;
            }
            try {
                // The timestamp is the departure time on kGun, and it is passed as both time
                // arguments of FisKaydet.
                const QDateTime ts(kGun, QTime::fromString(gidis, QStringLiteral("HH:mm")));
                if (kayit.FisKaydet(plate, QStringLiteral("12"), gidis, gidis, 501, 502, ts, ts))
                    say(QStringLiteral("issued %1 %2").arg(round).arg(kayit.FisNo));
                else
                    say(QStringLiteral("refused %1 %2")
                            .arg(round)
                            .arg(QString(kayit.reddetmeMetni())
                                     .replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
            } catch (const DbError& e) {
                // A database error on one issue is reported as a reply, and the desk carries on
                // with the next command.
                say(QStringLiteral("error %1 %2").arg(round).arg(QString(e.text()).replace('\n', ' ')));
            }
        }
    } catch (const DbError& e) {
        // A failure outside an issue ends the desk with code 1. Its text on stderr shows up in the
        // parent's readLine timeout message.
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}

QString readLine(QProcess* p) {
    // Each wait allows 30 seconds. On timeout, the desk's stderr is returned in place of a line,
    // so the failing comparison shows why the desk went silent.
    while (!p->canReadLine())
        if (!p->waitForReadyRead(30000))
            return QStringLiteral("(no answer: %1)").arg(p->readAllStandardError());
    return QString::fromUtf8(p->readLine()).trimmed();
}

}  // namespace

class TestFisYarisi : public QObject {
    Q_OBJECT
  private slots:
    void twoDesksIssueTheSameDeparture() {
        TestDb t;
        // The connection string goes to both child processes, so all three open the same database.
        const QString database = t.connectionString();
        {
            Connection& db = *t.db;
            for (const char* sql :
                 {"INSERT INTO Stock.Device (LicensePlate, CardID, FirmId) VALUES ('34 AA 1', 'A1', 1)",
                  "INSERT INTO Stock.Device (LicensePlate, CardID, FirmId) VALUES ('06 BB 2', 'B2', 1)",
                  "INSERT INTO dbo.krv_tamsel_hatlar (KayitNo, HatNo, GidisRotaID, DonusRotaID, GunKodu, "
                  "DurakSayisi, GidisDurakNo, DonusDurakNo, HatAdi, FirmaNo, HatSiraNo, SureTuru)\n"
                  "VALUES (12, 12, 501, 502, 1, 1, 1, 1, 'Merkez', 1, 1, 1)"}) {
                Query q(db, QStringLiteral("fixture"), QString::fromUtf8(sql).split('\n'));
                q.exec();
            }
        }
        const QStringList plates{QStringLiteral("34 AA 1"), QStringLiteral("06 BB 2")};
        QList<QProcess*> desks;
        for (const QString& plate : plates) {
            auto* p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The variable makes the child act as a desk. Its three fields are joined by '|',
            // which main splits again, so none of them may contain '|'.
            env.insert(QStringLiteral("DOLVERA_RACE_DESK"),
                       t.dir.path() + QLatin1Char('|') + database + QLatin1Char('|') + plate);
            p->setProcessEnvironment(env);
            // Each desk is this same executable, started with no arguments.
            p->start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(p->waitForStarted());
            desks << p;
        }
        // A failed check ends the test early: the desks go with it.
        const auto stop = qScopeGuard([&] {
            // The guard runs on every exit from the test, including early returns from a failed
            // check, so no desk is left blocked on its input.
            for (QProcess* p : desks) {
                p->kill();
                p->waitForFinished();
            }
        });
        for (QProcess* p : desks) QCOMPARE(readLine(p), QStringLiteral("ready"));

        Connection& db = *t.db;
        Query valid(db, QStringLiteral("valid"),
                    {QStringLiteral("SELECT KayitNo, Plaka FROM dbo.krv_tamsel_hareketfisi"),
                     QStringLiteral("WHERE HatNo = 12 AND Gidis = :Gidis AND Durumu = 0")});
        QSet<int> numbers;
        QList<int> wins{0, 0};
        for (int round = 1; round <= kRounds; ++round) {
            // Both checks are answered before either desk is told to issue, so both desks have
            // found the departure free.
            for (QProcess* p : desks) p->write(QStringLiteral("check %1\n").arg(round).toUtf8());
            for (QProcess* p : desks) QCOMPARE(readLine(p), QStringLiteral("free %1").arg(round));
            // Both found it free; now both write it at the same moment, each desk told first in turn.
            for (int d = 0; d < desks.size(); ++d) {
                // The first desk written to alternates by round: round 1 starts with desk 1, round
                // 2 with desk 0.
                QProcess* p = desks[(d + round) % desks.size()];
                p->write(QStringLiteral("issue %1\n").arg(round).toUtf8());
                // Each command is pushed into its pipe at once, so the two issues reach the desks
                // as close together as possible.
                p->waitForBytesWritten();
            }
            int winner = -1;
            int fisNo = -1;
            for (int d = 0; d < desks.size(); ++d) {
                // Replies are read in fixed desk order, whatever order the commands were written
                // in.
                const QString answer = readLine(desks[d]);
                if (answer.startsWith(QStringLiteral("issued %1 ").arg(round))) {
                    QVERIFY2(winner < 0,
                             qPrintable(QStringLiteral("round %1: both desks issued").arg(round)));
                    winner = d;
                    // The third word is the ticket number: "issued 7 1234" gives 1234.
                    fisNo = answer.section(QLatin1Char(' '), 2).toInt();
                } else {
                    // The losing desk must get a refusal that names the line, date and departure.
                    // An "error" reply fails here.
                    QVERIFY2(answer.startsWith(QStringLiteral("refused %1 12 numaralı hattın (Merkez) "
                                                              "25.03.2021 tarihli %2 seferi")
                                                   .arg(round)
                                                   .arg(gidisOf(round))),
                             qPrintable(answer));
                }
            }
            QVERIFY2(winner >= 0, qPrintable(QStringLiteral("round %1: nobody issued").arg(round)));
            ++wins[winner];
            valid.setParam(QStringLiteral("Gidis"), gidisOf(round));
            valid.open();
            // Exactly one valid row, with the winner's number and plate. A second check below
            // keeps numbers unique across rounds.
            QCOMPARE(valid.recordCount(), 1);
            QCOMPARE(valid.value(QStringLiteral("KayitNo")).toInt(), fisNo);
            QCOMPARE(valid.value(QStringLiteral("Plaka")).toString(), plates[winner]);
            QVERIFY(!numbers.contains(fisNo));
            numbers.insert(fisNo);
        }
        for (QProcess* p : desks) {
            // "end" is one word and stops the desk's loop. Closing the channel gives end of input
            // as well.
            p->write("end\n");
            p->closeWriteChannel();
            QVERIFY(p->waitForFinished(30000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }
        // The win split is only reported, never checked.
        qInfo("rounds won: %d and %d of %d", wins[0], wins[1], kRounds);
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString desk = qEnvironmentVariable("DOLVERA_RACE_DESK");
    // The last section has no end index, so it takes the rest of the value, which is the plate.
    if (!desk.isEmpty())
        return runDesk(desk.section(QLatin1Char('|'), 0, 0), desk.section(QLatin1Char('|'), 1, 1),
                       desk.section(QLatin1Char('|'), 2));
    TestFisYarisi t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_fisyarisi.moc"
