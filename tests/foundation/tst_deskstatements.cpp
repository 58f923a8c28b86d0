/*
 * Checks the statements of the line list (qryHatlar) and the vehicle list (qryPlaka), whose
 * beforeOpen hooks read a LocalSettings and rewrite placeholder lines of the statement text before
 * it runs. Hatnolari turns into an "AND HATNO IN(...)" line copied as written, and KullaniciNo
 * into a subquery on the user's devices. A Hatnolari that is not a plain comma-separated list of
 * numbers makes open() throw DbError and leaves the query closed.
 */
#include "DeskStatements.h"
#include "TestDb.h"

#include <QtTest>

using namespace dolvera;

class TestDeskStatements : public QObject {
    Q_OBJECT
  private slots:
    // The placeholder lines of the line list and the vehicle list follow the settings.
    void filterLines_data() {
        QTest::addColumn<QString>("hatnolari");
        QTest::addColumn<int>("kullaniciNo");
        QTest::addColumn<QString>("hatLine");
        QTest::addColumn<QString>("plakaLine");
        QTest::newRow("no filters") << "" << 0 << ""
                                    << "";
        QTest::newRow("lines as written") << "3,7" << 0 << "  AND HATNO IN(3,7)"
                                          << "";
        // The numbers and their blanks are copied unchanged into the IN list. A KullaniciNo of -4,
        // like 0, adds no vehicle filter.
        QTest::newRow("blanks kept") << "12, 14 ,31" << -4 << "  AND HATNO IN(12, 14 ,31)"
                                     << "";
        QTest::newRow("user 15")
            << "" << 15 << ""
            << " AND Id IN (SELECT DeviceId FROM [Tracking].[UserDevice] WHERE UserId=15)";
    }
    void filterLines() {
        QFETCH(QString, hatnolari);
        QFETCH(int, kullaniciNo);
        QFETCH(QString, hatLine);
        QFETCH(QString, plakaLine);
        TestDb t;
        LocalSettings s;
        s.FirmaNo = 1;
        s.Hatnolari = hatnolari;
        s.KullaniciNo = kullaniciNo;
        Query hatlar(*t.db, QStringLiteral("qryHatlar"), qryHatlarLines());
        Query plaka(*t.db, QStringLiteral("qryPlaka"), qryPlakaLines());
        hatlar.beforeOpen = [&s](Query& q) { qryHatlarBeforeOpen(q, s); };
        plaka.beforeOpen = [&s](Query& q) { qryPlakaBeforeOpen(q, s); };
        hatlar.open();
        plaka.open();
        QCOMPARE(hatlar.lines().value(2), hatLine);
        QCOMPARE(plaka.lines().value(3), plakaLine);
        QCOMPARE(hatlar.param(QStringLiteral("FirmaNo")).toInt(), 1);
    }

    // Anything but line numbers would be spliced into the statement: refused with a clear text.
    void badLineListIsRefused_data() {
        QTest::addColumn<QString>("hatnolari");
        QTest::newRow("letters") << "12,abc";
        QTest::newRow("trailing comma") << "12,14,";
        QTest::newRow("statement") << "1) OR (1=1";
        QTest::newRow("semicolon") << "1;DELETE FROM krv_tamsel_hatlar";
    }
    void badLineListIsRefused() {
        QFETCH(QString, hatnolari);
        TestDb t;
        LocalSettings s;
        s.FirmaNo = 1;
        s.Hatnolari = hatnolari;
        Query hatlar(*t.db, QStringLiteral("qryHatlar"), qryHatlarLines());
        hatlar.beforeOpen = [&s](Query& q) { qryHatlarBeforeOpen(q, s); };
        // Any row that opens counts as a failure. The error must name the setting and echo the
        // refused value, so the user can find it.
        try {
            hatlar.open();
            QFAIL("opened");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("Hatnolari")) && e.text().contains(hatnolari),
                     qPrintable(e.text()));
        }
        // The refusal happens before the query counts as open, so no result set is left behind.
        QVERIFY(!hatlar.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestDeskStatements)
#include "tst_deskstatements.moc"
