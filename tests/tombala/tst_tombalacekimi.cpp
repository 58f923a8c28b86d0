// The draw's pieces without a window: the generator against its recurrence, the bag, and whole draws
// written into a real database, including one that fails part-way.
#include "Clock.h"
#include "TestDb.h"
#include "TombalaCekimi.h"

#include <QtTest>

#include <algorithm>

using namespace dolvera;

namespace {

constexpr int kFirma = 7;
const QDateTime kSimdi(QDate(2021, 6, 30), QTime(9, 15, 42));

AracTablosu araclar(const QStringList& plakalar, const QList<int>& secim) {
    AracTablosu t;
    for (int i = 0; i < plakalar.size(); ++i) t.append({plakalar[i], secim.value(i, 1)});
    return t;
}

QStringList plakalar(int n) {
    QStringList p;
    for (int i = 1; i <= n; ++i) p << QStringLiteral("34 TB %1").arg(i, 3, 10, QLatin1Char('0'));
    return p;
}

struct Satir {
    int siraNo;
    QString plaka;
};

QList<Satir> siraSatirlari(TestDb& t, qint64 id) {
    Query q(*t.db, QStringLiteral("detay"),
            {QStringLiteral("SELECT SiraNo, Plaka FROM dbo.krv_tamsel_TombalaDetay WHERE TombalaId = :Id"),
             QStringLiteral("ORDER BY SiraNo")});
    q.setParam(QStringLiteral("Id"), id);
    q.open();
    QList<Satir> out;
    for (int i = 0; i < q.recordCount(); ++i) out.append({q.value(i, 0).toInt(), q.value(i, 1).toString()});
    return out;
}

int say(TestDb& t, const char* tablo) {
    return t.scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.") + QLatin1String(tablo)).toInt();
}

}  // namespace

class TestTombalaCekimi : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { Clock::setFixed(kSimdi); }
    void cleanupTestCase() { Clock::reset(); }

    // Values worked out by hand from state := state * 134775813 + 1 (mod 2^32), result := the upper
    // 32 bits of state * m; the state wraps at 2^32.
    void generatorFollowsTheRecurrence_data() {
        QTest::addColumn<quint32>("tohum");
        QTest::addColumn<quint32>("m");
        QTest::addColumn<QList<quint32>>("sayilar");
        QTest::addColumn<quint32>("sonDurum");
        QTest::newRow("seed 1, below 1000")
            << quint32(1) << quint32(1000) << QList<quint32>{31, 861, 202, 272} << quint32(1172187917);
        QTest::newRow("seed 2^32-1, below 100")
            << quint32(0xFFFFFFFF) << quint32(100) << QList<quint32>{96, 20, 51} << quint32(2231304098u);
        QTest::newRow("seed 0, below 6")
            << quint32(0) << quint32(6) << QList<quint32>{0, 0, 5, 1, 1} << quint32(1172187917);
        // Every draw is 0 whatever the state, so the state is what this row checks.
        QTest::newRow("below 1 is always 0")
            << quint32(777) << quint32(1) << QList<quint32>{0, 0, 0, 0} << quint32(3680768405u);
    }
    void generatorFollowsTheRecurrence() {
        QFETCH(quint32, tohum);
        QFETCH(quint32, m);
        QFETCH(QList<quint32>, sayilar);
        QFETCH(quint32, sonDurum);
        RastgeleSayi r(tohum);
        QList<quint32> cikan;
        for (int i = 0; i < sayilar.size(); ++i) cikan << r.sayi(m);
        QCOMPARE(cikan, sayilar);
        QCOMPARE(r.durum(), sonDurum);
    }

    // The bag keeps its order when an entry leaves, and takes no more than 100 plates.
    void bag() {
        Torba t;
        for (const char* p : {"A", "B", "C", "D", "E"}) QVERIFY(t.ekle(QString::fromLatin1(p)));
        QCOMPARE(t.cek(2), QStringLiteral("B"));
        QCOMPARE(t.cek(4), QStringLiteral("E"));  // the last one
        QCOMPARE(t.cek(1), QStringLiteral("A"));
        QCOMPARE(t.sayi(), 2);
        QCOMPARE(t.giris(1), QStringLiteral("C"));
        QCOMPARE(t.giris(2), QStringLiteral("D"));

        Torba dolu;
        for (int i = 0; i < Torba::kKapasite; ++i) QVERIFY(dolu.ekle(QString::number(i)));
        QVERIFY(!dolu.ekle(QStringLiteral("fazla")));
        QCOMPARE(dolu.sayi(), 100);
        QCOMPARE(dolu.giris(100), QStringLiteral("99"));
    }

    // The bag takes the ticked vehicles in table order, the counter shows the count after every
    // vehicle, ticked or not, and the 101st ticked vehicle stays out.
    void fillingTheBag_data() {
        QTest::addColumn<int>("araclar");
        QTest::addColumn<QList<int>>("secim");  // per vehicle; missing entries are ticked
        QTest::addColumn<QList<int>>("sayac");  // empty: not compared
        QTest::addColumn<QStringList>("torba");
        QTest::newRow("two of four") << 4 << QList<int>{0, 1, 0, 1} << QList<int>{0, 1, 1, 2}
                                     << QStringList{"34 TB 002", "34 TB 004"};
        QTest::newRow("none ticked") << 3 << QList<int>{0, 0, 0} << QList<int>{0, 0, 0} << QStringList{};
        QTest::newRow("120 ticked") << 120 << QList<int>{} << QList<int>{} << plakalar(100);
    }
    void fillingTheBag() {
        QFETCH(int, araclar);
        QFETCH(QList<int>, secim);
        QFETCH(QList<int>, sayac);
        QFETCH(QStringList, torba);
        QList<int> gorulen;
        const Torba t = TorbayiDoldur(::araclar(plakalar(araclar), secim), [&](int n) { gorulen << n; });
        QStringList icinde;
        for (int r = 1; r <= t.sayi(); ++r) icinde << t.giris(r);
        QCOMPARE(icinde, torba);
        QCOMPARE(gorulen.size(), araclar);
        QCOMPARE(gorulen.last(), int(torba.size()));
        if (!sayac.isEmpty()) QCOMPARE(gorulen, sayac);
    }

    // A draw in the database: the header for the chosen day with the server's clock, one row per
    // plate from SiraNo 1, each plate once, in the order the generator gives; the counter falls to 0.
    void drawIsWritten_data() {
        QTest::addColumn<int>("secili");
        QTest::addColumn<quint32>("tohum");
        QTest::addColumn<QStringList>("sira");  // empty: only checked for each plate once
        QTest::newRow("five, seed 12345")
            << 5 << quint32(12345)
            << QStringList{"34 TB 002", "34 TB 003", "34 TB 001", "34 TB 005", "34 TB 004"};
        QTest::newRow("three") << 3 << quint32(99) << QStringList{};
        QTest::newRow("one") << 1 << quint32(4) << QStringList{"34 TB 001"};
        QTest::newRow("none") << 0 << quint32(4) << QStringList{};
        QTest::newRow("100 of 120") << 120 << quint32(2021) << QStringList{};
    }
    void drawIsWritten() {
        QFETCH(int, secili);
        QFETCH(quint32, tohum);
        QFETCH(QStringList, sira);
        TestDb t;
        const QDate gun(2021, 6, 28);  // not the desk's day
        TombalaCekimi cekim(*t.db, kFirma);
        QList<int> kalan;
        QList<int> siraNolari;
        qint64 baslik = -1;
        cekim.baslikYazildi = [&](qint64 id) { baslik = id; };
        cekim.siraYazildi = [&](qint64 id, int siraNo, int k) {
            QCOMPARE(id, baslik);
            siraNolari << siraNo;
            kalan << k;
        };
        RastgeleSayi r(tohum);
        const auto sonuc = cekim.cek(gun, TorbayiDoldur(araclar(plakalar(secili), {})), r);

        QCOMPARE(int(sonuc.durum), int(TombalaCekimi::Sonuc::Durum::Kaydedildi));
        QCOMPARE(sonuc.id, baslik);
        QCOMPARE(t.scalar(QStringLiteral("SELECT Max(Id) FROM dbo.krv_tamsel_Tombala")).toLongLong(),
                 sonuc.id);
        QCOMPARE(t.scalar(QStringLiteral("SELECT FirmId FROM dbo.krv_tamsel_Tombala")).toInt(), kFirma);
        QCOMPARE(t.scalar(QStringLiteral("SELECT Tarih FROM dbo.krv_tamsel_Tombala")).toDateTime(),
                 QDateTime(gun, QTime(0, 0)));
        QCOMPARE(t.scalar(QStringLiteral("SELECT TombalaSaati FROM dbo.krv_tamsel_Tombala")).toDateTime(),
                 kSimdi);

        const int n = std::min(secili, Torba::kKapasite);
        const QList<Satir> satirlar = siraSatirlari(t, sonuc.id);
        QCOMPARE(satirlar.size(), n);
        QStringList cekilen;
        for (int i = 0; i < n; ++i) {
            QCOMPARE(satirlar[i].siraNo, i + 1);
            cekilen << satirlar[i].plaka;
        }
        QCOMPARE(cekilen, sonuc.sira);
        if (!sira.isEmpty()) QCOMPARE(cekilen, sira);
        cekilen.sort();
        QCOMPARE(cekilen, plakalar(n));  // each of the bag's plates exactly once

        QList<int> beklenenKalan;
        QList<int> beklenenSira;
        for (int i = 1; i <= n; ++i) {
            beklenenKalan << n - i;
            beklenenSira << i;
        }
        QCOMPARE(kalan, beklenenKalan);
        QCOMPARE(siraNolari, beklenenSira);
    }

    // The database refuses the header or the third order row: nothing of that draw stays, an earlier
    // draw is untouched, and the result says where it broke with the database's own text.
    void failedDrawLeavesNothing_data() {
        QTest::addColumn<QString>("tablo");
        QTest::addColumn<QString>("kosul");
        QTest::addColumn<int>("durum");
        QTest::addColumn<int>("yazilanSira");  // rows the draw reported before the failure
        QTest::newRow("header refused")
            << "dbo.krv_tamsel_Tombala"
            << "NEW.FirmId = 7" << int(TombalaCekimi::Sonuc::Durum::BaslikYazilamadi) << 0;
        QTest::newRow("third row refused")
            << "dbo.krv_tamsel_TombalaDetay"
            << "NEW.SiraNo = 3" << int(TombalaCekimi::Sonuc::Durum::CekimKesildi) << 2;
    }
    void failedDrawLeavesNothing() {
        QFETCH(QString, tablo);
        QFETCH(QString, kosul);
        QFETCH(int, durum);
        QFETCH(int, yazilanSira);
        TestDb t;
        RastgeleSayi r(1);
        const qint64 onceki =
            TombalaCekimi(*t.db, 8).cek(QDate(2021, 6, 27), TorbayiDoldur(araclar(plakalar(4), {})), r).id;
        QVERIFY(onceki > 0);
        t.refuse("red", "INSERT", tablo, kosul, "disk dolu");

        TombalaCekimi cekim(*t.db, kFirma);
        int yazilan = 0;
        cekim.siraYazildi = [&](qint64, int, int) { ++yazilan; };
        const auto sonuc = cekim.cek(QDate(2021, 6, 28), TorbayiDoldur(araclar(plakalar(5), {})), r);
        QCOMPARE(int(sonuc.durum), durum);
        QVERIFY2(sonuc.hata.contains(QLatin1String("disk dolu")), qPrintable(sonuc.hata));
        QCOMPARE(sonuc.id, qint64(-1));
        QCOMPARE(yazilan, yazilanSira);

        QCOMPARE(say(t, "krv_tamsel_Tombala"), 1);
        QCOMPARE(say(t, "krv_tamsel_TombalaDetay"), 4);
        QCOMPARE(siraSatirlari(t, onceki).size(), 4);
        t.dropRefusal("red", tablo);  // the connection writes on afterwards
        QCOMPARE(int(cekim.cek(QDate(2021, 6, 28), TorbayiDoldur(araclar(plakalar(2), {})), r).durum),
                 int(TombalaCekimi::Sonuc::Durum::Kaydedildi));
        QCOMPARE(say(t, "krv_tamsel_TombalaDetay"), 6);
    }

    // The vehicle table: every vehicle of the firm, whatever its user, in plate order, plates cut
    // to 20 characters, none ticked.
    void vehicleTable() {
        TestDb t;
        const QStringList kayitlar{"35 ZZ 9", "06 XY 5", "34 ABC 12", "34 UZUN PLAKA 1234567890"};
        for (const QString& p : kayitlar)
            t.exec(QStringLiteral("INSERT INTO Stock.Device (LicensePlate, FirmId) VALUES (:P, :F)"),
                   {{"P", p}, {"F", kFirma}});
        t.exec(QStringLiteral("INSERT INTO Stock.Device (LicensePlate, FirmId) VALUES ('01 OTH 1', 8)"));
        t.exec(QStringLiteral("INSERT INTO Tracking.UserDevice (UserId, DeviceId) VALUES (15, 1)"));
        const AracTablosu tablo = AracTablosunuDoldur(*t.db, kFirma);
        QStringList gorulen;
        for (const TombalaArac& a : tablo) {
            gorulen << a.Plaka;
            QCOMPARE(a.Sec, 0);
        }
        QCOMPARE(gorulen, (QStringList{"06 XY 5", "34 ABC 12", "34 UZUN PLAKA 123456", "35 ZZ 9"}));
    }
};

QTEST_GUILESS_MAIN(TestTombalaCekimi)
#include "tst_tombalacekimi.moc"
