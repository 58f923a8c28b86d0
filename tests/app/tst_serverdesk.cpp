// The whole program under Xvfb on a PostgreSQL server (a throw-away cluster, the demo data loaded by
// dolvera-demo --database): a card tap issues a ticket with its row, two trips, two log rows and its
// PDF.
#include "DeskProcess.h"
#include "PgCluster.h"

#include <QDir>
#include <QTest>

using program::Desk;

namespace {

const QString kPazartesi = QStringLiteral("2026-12-14T08:03:00");

}  // namespace

class TestServerDesk : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        const QString why = pg::cluster().startWithDatabase(&database_);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const QString hata = desk_.prepare(pg::cluster().connectionString(database_));
        QVERIFY2(hata.isEmpty(), qPrintable(hata));
    }
    void cleanupTestCase() {
        desk_.stop();
        pg::cluster().stop();
    }

    void tapIssuesATicketOnTheServer() {
        QVERIFY2(desk_.start(kPazartesi).isEmpty(), qPrintable(desk_.trace().all()));
        auto& trace = desk_.trace();
        QVERIFY(desk_.pickFirstLine());
        const QString gidis = trace.lastLabel(QStringLiteral("lblSimdikiA"));
        QCOMPARE(gidis, QStringLiteral("08:00"));
        const auto& kart = desk_.cards().at(0);
        QVERIFY(desk_.tap(kart.id));
        QVERIFY2(trace.waitFor(QStringLiteral("^page 0$")).hasMatch(), qPrintable(trace.all()));
        QVERIFY2(trace.waitFor(QStringLiteral("^label lblGrupNum2 1 / 1$")).hasMatch(),
                 qPrintable(trace.all()));

        QCOMPARE(sql("SELECT Plaka || ' ' || Gidis || ' ' || FisGidisTS FROM dbo.krv_tamsel_hareketfisi "
                     "WHERE Durumu = 0"),
                 kart.plate + QStringLiteral(" 08:00 2026-12-14 08:00:00"));
        // Both legs, in UTC (three hours behind), each with its log row.
        QCOMPARE(sql("SELECT string_agg(RouteDate::text, ',' ORDER BY Id) FROM Tracking.RouteTicket WHERE "
                     "RefFisKayitNo = (SELECT max(KayitNo) FROM dbo.krv_tamsel_hareketfisi)"),
                 sql("SELECT string_agg(RouteDate::text, ',' ORDER BY Id) FROM Tracking.RouteLog"));
        QCOMPARE(sql("SELECT count(*) FROM Tracking.RouteTicket"), QStringLiteral("2"));
        QCOMPARE(sql("SELECT min(RouteDate) FROM Tracking.RouteTicket"),
                 QStringLiteral("2026-12-14 05:00:00"));
        // The server's clock at the insert is the desk's.
        QCOMPARE(sql("SELECT TarihSaat FROM dbo.krv_tamsel_hareketfisi"),
                 QStringLiteral("2026-12-14 08:03:00"));
        QTRY_COMPARE_WITH_TIMEOUT(
            QDir(desk_.path(QStringLiteral("Fisler"))).entryList({QStringLiteral("*.pdf")}).size(), 1, 5000);
    }

    // The server ends the desk's session between two taps: the next tap reconnects and issues. The
    // server stops: a tap says the connection was lost and writes nothing; once the server is back
    // the next tap issues, without a restart of the desk.
    void serverGoneAndBack() {
        auto& trace = desk_.trace();
        const auto tickets = [this] {
            return sql("SELECT count(*) FROM dbo.krv_tamsel_hareketfisi WHERE Durumu = 0").toInt();
        };
        const int before = tickets();
        // A click on the line at once after the last would fall within the double-click time.
        QVERIFY2(trace.quietFor(600, QStringLiteral("^(page|modal) .*$")).isEmpty(), qPrintable(trace.all()));
        QVERIFY2(desk_.pickFirstLine(), qPrintable(trace.all()));
        QVERIFY(pg::cluster().terminateSessions(database_));
        QVERIFY(desk_.tap(desk_.cards().at(1).id));
        QVERIFY2(trace.waitFor(QStringLiteral("^page 0$")).hasMatch(), qPrintable(trace.all()));
        QCOMPARE(tickets(), before + 1);

        QVERIFY2(trace.quietFor(600, QStringLiteral("^(page|modal) .*$")).isEmpty(), qPrintable(trace.all()));
        QVERIFY2(desk_.pickFirstLine(), qPrintable(trace.all()));
        QVERIFY(pg::cluster().stopServer().isEmpty());
        QVERIFY(desk_.tap(desk_.cards().at(2).id));
        QVERIFY2(trace.waitFor(QStringLiteral("^message .*Veritabanı bağlantısı koptu")).hasMatch(),
                 qPrintable(trace.all()));
        QVERIFY(desk_.click(QStringLiteral("msgOk")));
        QVERIFY2(trace.waitFor(QStringLiteral("^page 0$")).hasMatch(), qPrintable(trace.all()));
        QVERIFY(pg::cluster().startServer().isEmpty());
        QCOMPARE(tickets(), before + 1);
        QVERIFY2(trace.quietFor(600, QStringLiteral("^(page|modal) .*$")).isEmpty(), qPrintable(trace.all()));
        QVERIFY2(desk_.pickFirstLine(), qPrintable(trace.all()));
        QVERIFY(desk_.tap(desk_.cards().at(2).id));
        QVERIFY2(trace.waitFor(QStringLiteral("^page 0$")).hasMatch(), qPrintable(trace.all()));
        QCOMPARE(tickets(), before + 2);
        QCOMPARE(sql("SELECT count(*) FROM Tracking.RouteTicket"), QString::number(2 * (before + 2)));
    }

  private:
    QString sql(const char* statement) {
        QString out;
        if (!pg::cluster().psql(database_, QString::fromUtf8(statement), &out))
            qWarning("%s", qPrintable(out));
        return out;
    }

    Desk desk_;
    QString database_;
};

QTEST_GUILESS_MAIN(TestServerDesk)
#include "tst_serverdesk.moc"
