// The bell list and the queue list on a real embedded database: which tickets they hold, the bell
// row that gets selected, the queue list's day and its search.
#include "Clock.h"
#include "Listeler.h"
#include "TestDb.h"

#include <QtTest>

using namespace dolvera;

namespace {

constexpr int kFirma = 7;
const QDate kGun(2021, 3, 24);

struct Bilet {
    QDateTime verildi;
    QString gidis;
    QString plaka = QStringLiteral("34 ABC 12");
    int durumu = 0;
    int firma = kFirma;
};

void biletYaz(TestDb& t, const Bilet& b) {
    t.exec(QStringLiteral("INSERT INTO dbo.krv_tamsel_hareketfisi (TarihSaat, Plaka, HatNo, Gidis, Donus, "
                          "Durumu, FirmaNo)\nVALUES (:T, :Plaka, 12, :Gidis, :Gidis, :Durumu, :FirmaNo)"),
           {{"T", b.verildi},
            {"Plaka", b.plaka},
            {"Gidis", b.gidis},
            {"Durumu", b.durumu},
            {"FirmaNo", b.firma}});
}

QStringList sutun(const Query& q, const QString& ad) {
    QStringList out;
    const int c = q.columnIndex(ad);
    for (int r = 0; r < q.recordCount(); ++r) out << q.value(r, c).toString();
    return out;
}

QDateTime an(const QDate& gun, int saat, int dakika, int saniye = 0) {
    return QDateTime(gun, QTime(saat, dakika, saniye));
}

}  // namespace

class TestLists : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() { Clock::reset(); }

    void bellRow_data() {
        QTest::addColumn<QStringList>("departures");  // in the list's order
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("row");
        QTest::newRow("first not earlier") << QStringList{"09:30", "10:00", "10:20"} << "10:15" << 2;
        QTest::newRow("all earlier: the last") << QStringList{"09:30", "10:00"} << "10:15" << 1;
        QTest::newRow("present minute with seconds")
            << QStringList{"10:00:00", "10:15:40", "10:20:00"} << "10:15" << 1;
        QTest::newRow("present minute") << QStringList{"10:00", "10:15", "10:20"} << "10:15" << 1;
        QTest::newRow("walk stops at the first") << QStringList{"09:00", "10:40", "10:20"} << "10:15" << 1;
        QTest::newRow("first row already later") << QStringList{"11:00", "09:00"} << "10:15" << 0;
        QTest::newRow("empty list") << QStringList{} << "10:15" << -1;
    }
    void bellRow() {
        QFETCH(QStringList, departures);
        QFETCH(QString, time);
        QFETCH(int, row);
        QCOMPARE(ZilSatiri(departures, time), row);
    }

    // An hour either side of the server's clock, valid tickets of the firm only, in issue order; the
    // row of the present departure is selected.
    void bellListAroundNow() {
        Clock::setFixed(an(kGun, 10, 15, 20));
        TestDb t;
        t.exec(QStringLiteral(
            "INSERT INTO dbo.krv_tamsel_hatlar (KayitNo, HatNo, GunKodu, DurakSayisi, GidisDurakNo, "
            "DonusDurakNo, HatAdi, FirmaNo, HatSiraNo, SureTuru)\nVALUES (1, 12, 1, 2, 1, 2, 'Merkez', 7, 1, "
            "0)"));
        for (const Bilet& b : {
                 Bilet{an(kGun, 9, 15, 19), "09:20"},  // 60 minutes and a second ago
                 Bilet{an(kGun, 9, 15, 20), "09:25"},  // exactly an hour ago
                 Bilet{an(kGun, 9, 20), "09:30"},
                 Bilet{an(kGun, 9, 50), "10:00"},
                 Bilet{an(kGun, 9, 55), "10:05", "06 XY 5", 1},     // cancelled
                 Bilet{an(kGun, 9, 56), "10:06", "06 XY 5", 0, 8},  // another firm
                 Bilet{an(kGun, 10, 10), "10:20"},
                 Bilet{an(kGun, 11, 15, 20), "11:30"},  // exactly an hour ahead
                 Bilet{an(kGun, 11, 15, 21), "11:35"},
             })
            biletYaz(t, b);

        Query q(*t.db, QStringLiteral("qryZil"), qryZilLines());
        q.beforeOpen = [](Query& z) { qryZilBeforeOpen(z, kFirma); };
        ZilListesiniYenile(q, Clock::now());
        QCOMPARE(sutun(q, "Gidis"), (QStringList{"09:25", "09:30", "10:00", "10:20", "11:30"}));
        QCOMPARE(q.value(QStringLiteral("Gidis")).toString(), QStringLiteral("10:20"));
        QCOMPARE(q.value(QStringLiteral("HatAdi")).toString(), QStringLiteral("Merkez"));

        // Later in the day everything listed is earlier: the last row.
        Clock::setFixed(an(kGun, 11, 40));
        ZilListesiniYenile(q, Clock::now());
        QCOMPARE(sutun(q, "Gidis"), (QStringList{"11:30", "11:35"}));
        QCOMPARE(q.recNo(), 1);

        // A failure is swallowed: the list shows what it holds, nothing is thrown.
        t.db->close();
        ZilListesiniYenile(q, Clock::now());
        QVERIFY(!q.isOpen());
    }

    // A day's list runs from 03:00 on the day to 01:00 on the next, both ends included.
    void queueListDay_data() {
        QTest::addColumn<QDateTime>("issued");
        QTest::addColumn<QList<int>>("days");  // offsets from kGun of the lists holding the ticket
        const QDate ertesi = kGun.addDays(1);
        QTest::newRow("03:00:00 on its own day") << an(kGun, 3, 0) << QList<int>{0};
        QTest::newRow("02:59:59") << an(kGun, 2, 59, 59) << QList<int>{};
        QTest::newRow("evening") << an(kGun, 22, 40) << QList<int>{0};
        QTest::newRow("00:30 the previous day's") << an(ertesi, 0, 30) << QList<int>{0};
        QTest::newRow("01:00:00 the previous day's") << an(ertesi, 1, 0) << QList<int>{0};
        QTest::newRow("01:30 no day's") << an(ertesi, 1, 30) << QList<int>{};
        QTest::newRow("02:30 no day's") << an(ertesi, 2, 30) << QList<int>{};
        QTest::newRow("03:00:00 next day") << an(ertesi, 3, 0) << QList<int>{1};
    }
    void queueListDay() {
        QFETCH(QDateTime, issued);
        QFETCH(QList<int>, days);
        TestDb t;
        biletYaz(t, {issued, "10:00"});
        biletYaz(t, {issued, "10:00", "06 XY 5", 1});     // cancelled: never listed
        biletYaz(t, {issued, "10:00", "06 XY 5", 0, 8});  // another firm's
        Query q(*t.db, QStringLiteral("qryFisler"), qryFislerLines());
        QList<int> found;
        for (int d = -1; d <= 1; ++d) {
            q.beforeOpen = [d](Query& f) { qryFislerBeforeOpen(f, kFirma, kGun.addDays(d)); };
            q.open();
            QVERIFY(q.recordCount() <= 1);
            if (q.recordCount() == 1) {
                QCOMPARE(q.value(QStringLiteral("Plaka")).toString(), QStringLiteral("34 ABC 12"));
                found << d;
            }
        }
        QCOMPARE(found, days);
    }

    // Newest first; the search moves to the first row, in that order, whose departure begins with
    // the text, and leaves the row where it is when none does or the list is closed.
    void queueSearch() {
        TestDb t;
        for (const char* g : {"09:50", "10:05", "11:10", "10:20", "10:2a"}) biletYaz(t, {an(kGun, 8, 0), g});
        Query q(*t.db, QStringLiteral("qryFisler"), qryFislerLines());
        q.beforeOpen = [](Query& f) { qryFislerBeforeOpen(f, kFirma, kGun); };
        QVERIFY(!SiraListesindeAra(q, QStringLiteral("10")));
        q.open();
        QCOMPARE(sutun(q, "Gidis"), (QStringList{"10:2a", "10:20", "11:10", "10:05", "09:50"}));
        QVERIFY(SiraListesindeAra(q, QStringLiteral("1")));
        QCOMPARE(q.recNo(), 0);
        QVERIFY(SiraListesindeAra(q, QStringLiteral("11")));
        QCOMPARE(q.value(QStringLiteral("Gidis")).toString(), QStringLiteral("11:10"));
        QVERIFY(SiraListesindeAra(q, QStringLiteral("10:20")));
        QCOMPARE(q.recNo(), 1);
        QVERIFY(!SiraListesindeAra(q, QStringLiteral("12")));
        QCOMPARE(q.recNo(), 1);
        QVERIFY(!SiraListesindeAra(q, QStringLiteral("10:2A")));  // capitals distinct
        QCOMPARE(q.recNo(), 1);
        QVERIFY(SiraListesindeAra(q, QStringLiteral("10")));
        QCOMPARE(q.recNo(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLists)
#include "tst_lists.moc"
