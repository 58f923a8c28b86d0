// Today's timetables built from real line and plan rows in an embedded database.
#include "DeskStatements.h"
#include "GunAdlari.h"
#include "HatTarifeleri.h"
#include "TestDb.h"

#include <QtTest>

using namespace dolvera;

namespace {

// The desk's firm. Rows written with kFirma + 1 must never appear.
constexpr int kFirma = 7;
// A Thursday, the default day of every build.
const QDate kPersembe(2021, 3, 25);

// The defaults describe a two-stop line with return stop 2. Only as many DurakAdi columns are
// written as adlar has names.
struct Hat {
    int hatNo;
    int sureTuru = 1;
    int durakSayisi = 2;
    int donusDurakNo = 2;
    QStringList adlar = {QStringLiteral("Garaj"), QStringLiteral("Son Durak")};  // DurakAdi1..
    QString hatAdi = QStringLiteral("Merkez - Sanayi");
};

// One plan row: "HH:MM[:SS] SureDK", then Drk1.. in the line's unit.
struct Satir {
    QString baslama;
    int sureDK;
    // Left empty, every Drk column is written as 0.
    QList<int> drk = {};
    int gunKodu = 1;
    int firma = kFirma;
};

// Splits at ';', skips empty parts and collapses blanks, so "06:00 15; 09:00 10" gives the rows
// ("06:00", 15) and ("09:00", 10). An empty plan gives none. Drk, GunKodu and firm keep their
// defaults.
QList<Satir> planOku(const QString& plan) {
    QList<Satir> satirlar;
    for (const QString& s : plan.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList p = s.simplified().split(QLatin1Char(' '));
        satirlar.append({p[0], p[1].toInt()});
    }
    return satirlar;
}

// Texts from ilk to son (inclusive) every adim seconds, in the width of ilk.
QStringList seri(const QString& ilk, const QString& son, int adim) {
    // A five-character start gives HH:mm texts; any other length gives HH:mm:ss.
    const QString bicim = ilk.size() == 5 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss");
    QStringList out;
    // The loop ends when the last text equals son, so son must lie a whole number of steps after
    // ilk. Example: "06:00" to "08:45" every 900 s is 12 texts.
    for (QTime t = QTime::fromString(ilk, bicim); out.isEmpty() || out.last() != son; t = t.addSecs(adim))
        out << t.toString(bicim);
    return out;
}

// 12 + 66 + 8 = 86 departures: 06:00–08:45 every 15 min, 09:00–19:50 every 10 min, 20:00–23:30
// every 30 min.
QStringList calismaOrnegi() {
    return seri("06:00", "08:45", 15 * 60) + seri("09:00", "19:50", 10 * 60) +
           seri("20:00", "23:30", 30 * 60);
}

// A desk's database with its line list, vehicle list and timetable, as the main window holds them.
struct Masa {
    TestDb db;
    // Declared after db, so both queries are built on an open database.
    Query qryHatlar{*db.db, QStringLiteral("qryHatlar"), qryHatlarLines()};
    Query qryPlaka{*db.db, QStringLiteral("qryPlaka"), qryPlakaLines()};
    HatTarifeleri tarifeler;
    // HatSiraNo counter: lines get 1, 2, 3 … in the order they are added.
    int sira = 0;

    Masa() {
        LocalSettings s;
        s.FirmaNo = kFirma;
        // Both hooks hold a copy of the settings with firm 7, so every opening of the queries
        // filters on that firm.
        qryHatlar.beforeOpen = [s](Query& q) { qryHatlarBeforeOpen(q, s); };
        qryPlaka.beforeOpen = [s](Query& q) { qryPlakaBeforeOpen(q, s); };
    }

    void hatEkle(const Hat& h) {
        QStringList sutunlar = {"KayitNo",      "HatNo",  "GunKodu", "DurakSayisi", "GidisDurakNo",
                                "DonusDurakNo", "HatAdi", "FirmaNo", "HatSiraNo",   "SureTuru"};
        // KayitNo repeats HatNo, GunKodu is 1 and GidisDurakNo is 1 for every line added here.
        QVariantHash v = {{"KayitNo", h.hatNo},  {"HatNo", h.hatNo},
                          {"GunKodu", 1},        {"DurakSayisi", h.durakSayisi},
                          {"GidisDurakNo", 1},   {"DonusDurakNo", h.donusDurakNo},
                          {"HatAdi", h.hatAdi},  {"FirmaNo", kFirma},
                          {"HatSiraNo", ++sira}, {"SureTuru", h.sureTuru}};
        for (int k = 0; k < h.adlar.size(); ++k) {
            sutunlar << QStringLiteral("DurakAdi%1").arg(k + 1);
            v.insert(sutunlar.last(), h.adlar[k]);
        }
        ekle(QStringLiteral("dbo.krv_tamsel_hatlar"), sutunlar, v);
    }

    void planEkle(int hatNo, const Satir& s) {
        // The time is stored on the fixed date 30.12.1899. The text length picks the format, as in
        // seri.
        const QTime saat = QTime::fromString(s.baslama, s.baslama.size() == 5 ? "HH:mm" : "HH:mm:ss");
        QStringList sutunlar = {"HatNo", "GunKodu", "SureDK", "BaslamaSaati", "FirmaNo"};
        QVariantHash v = {{"HatNo", hatNo},
                          {"GunKodu", s.gunKodu},
                          {"SureDK", s.sureDK},
                          {"BaslamaSaati", QDateTime(QDate(1899, 12, 30), saat)},
                          {"FirmaNo", s.firma}};
        for (int k = 1; k <= 10; ++k) {
            sutunlar << QStringLiteral("Drk%1").arg(k);
            // Drk columns beyond the row's list are written as 0.
            v.insert(sutunlar.last(), k <= s.drk.size() ? s.drk[k - 1] : 0);
        }
        ekle(QStringLiteral("dbo.krv_tamsel_pro_kalkisplani"), sutunlar, v);
    }

    void planEkle(int hatNo, const QString& plan) {
        for (const Satir& s : planOku(plan)) planEkle(hatNo, s);
    }

    bool yukle(const QString& saat, const QDate& gun = kPersembe, const std::function<void()>& olaylar = {}) {
        // The day code is set from the day before the build, and saat must be HH:mm:ss, since
        // "12:00" would not parse with that format.
        tarifeler.GunKodu = GunKodu(gun);
        return tarifeler.HatTarifeleriniYukle(qryHatlar, qryPlaka, *db.db, kFirma,
                                              QDateTime(gun, QTime::fromString(saat, "HH:mm:ss")), olaylar);
    }

    QStringList kalkislar(int slot) const {
        const HatTarifesi& h = tarifeler.hat(slot);
        QStringList out;
        // Departures 1 to SeferSayisi, in stored order.
        for (int i = 1; i <= h.SeferSayisi; ++i) out << h.KalkisSaati(i);
        return out;
    }

  private:
    void ekle(const QString& tablo, const QStringList& sutunlar, const QVariantHash& v) {
        // Named placeholders mirror the columns, e.g. "(HatNo, GunKodu) VALUES (:HatNo,
        // :GunKodu)"; each hash key must match its column.
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
                    .arg(tablo, sutunlar.join(", "), sutunlar.join(", :")),
                v);
    }
};

}  // namespace

class TestTimetable : public QObject {
    Q_OBJECT
  private slots:
    // Departure texts and the current departure of one line.
    void kalkislar_data() {
        QTest::addColumn<int>("sureTuru");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("saat");  // when the build runs
        QTest::addColumn<QStringList>("beklenen");
        QTest::addColumn<int>("aktif");

        const QString ornek = "06:00 15; 09:00 10; 20:00 30";
        // In these cases the active departure is the number of departure texts below the build
        // time's text, at least 1. At 07:20:30 those are 06:00 … 07:15, six in all.
        QTest::newRow("worked example at 07:20:30") << 1 << ornek << "07:20:30" << calismaOrnegi() << 6;
        // The text "07:15" sorts below "07:15:00", so it counts.
        QTest::newRow("07:15 is below 07:15:00") << 1 << ornek << "07:15:00" << calismaOrnegi() << 6;
        QTest::newRow("a second earlier") << 1 << ornek << "07:14:59" << calismaOrnegi() << 5;
        QTest::newRow("before the first departure") << 1 << ornek << "05:59:59" << calismaOrnegi() << 1;
        QTest::newRow("after the last departure") << 1 << ornek << "23:59:59" << calismaOrnegi() << 86;
        // 23:50 + 20 min would pass midnight, so the row stops there.
        QTest::newRow("last row passes midnight") << 1 << "23:30 20"
                                                  << "12:00:00" << QStringList{"23:30", "23:50"} << 1;
        // The list fits a limit of the next start less its interval: 08:00 − 10 min = 07:50, and
        // 07:30 + 30 min lies past it.
        QTest::newRow("next row's smaller interval sets the limit")
            << 1 << "07:00 30; 08:00 10"
            << "07:40:00" << QStringList{"07:00", "07:30"} + seri("08:00", "23:50", 10 * 60) << 2;
        QTest::newRow("next row with interval 0: limit is its start")
            << 1 << "07:00 30; 08:00 0"
            << "09:00:00" << QStringList{"07:00", "07:30", "08:00"} << 3;
        // 22:00 − (−5 min) = 22:05, so row 1 still gives 22:00; the negative row adds nothing of
        // its own.
        QTest::newRow("next row with a negative interval moves the limit past its start")
            << 1 << "21:00 30; 22:00 -5; 23:00 30"
            << "09:00:00" << QStringList{"21:00", "21:30", "22:00", "23:00", "23:30"} << 1;
        QTest::newRow("a row starting before 04:00 yields nothing")
            << 1 << "03:50 5; 22:00 30"
            << "10:00:00" << QStringList{"22:00", "22:30", "23:00", "23:30"} << 1;
        // With seconds, 22:30:00 equals the build time and is not below it, so only 22:00:00
        // counts.
        QTest::newRow("seconds: equal time is not below")
            << 2 << "22:00:00 1800"
            << "22:30:00" << QStringList{"22:00:00", "22:30:00", "23:00:00", "23:30:00"} << 1;
        QTest::newRow("seconds: a second later")
            << 2 << "22:00:00 1800"
            << "22:30:01" << QStringList{"22:00:00", "22:30:00", "23:00:00", "23:30:00"} << 2;
        QTest::newRow("seconds up to 23:59:59") << 2 << "23:59:00 30"
                                                << "10:00:00" << QStringList{"23:59:00", "23:59:30"} << 1;
        // The start's seconds are dropped from the texts, and "22:30" sorts below "22:30:05",
        // giving 2.
        QTest::newRow("minutes line with seconds in its start: texts compared")
            << 1 << "22:00:30 30"
            << "22:30:05" << QStringList{"22:00", "22:30", "23:00", "23:30"} << 2;
        QTest::newRow("an interval of a whole day ends after one") << 1 << "06:00 1440"
                                                                   << "12:00:00" << QStringList{"06:00"} << 1;
        // 06:00 + 720 min is 18:00; another 12 hours would pass midnight.
        QTest::newRow("twelve hours jump over the night") << 1 << "06:00 720"
                                                          << "20:00:00" << QStringList{"06:00", "18:00"} << 2;
        // No plan rows: no departures, and the active departure is still 1.
        QTest::newRow("no plan rows") << 1 << ""
                                      << "12:00:00" << QStringList{} << 1;
    }
    void kalkislar() {
        QFETCH(int, sureTuru);
        QFETCH(QString, plan);
        QFETCH(QString, saat);
        QFETCH(QStringList, beklenen);
        QFETCH(int, aktif);
        Masa m;
        m.hatEkle({.hatNo = 12, .sureTuru = sureTuru});
        m.planEkle(12, plan);
        QVERIFY(m.yukle(saat));
        QCOMPARE(m.tarifeler.HatSayisi, 1);
        QCOMPARE(m.kalkislar(1), beklenen);
        QCOMPARE(m.tarifeler.hat(1).AktifSefer, aktif);
    }

    // Return and stop times of one departure.
    void duraklar_data() {
        QTest::addColumn<int>("sureTuru");
        QTest::addColumn<int>("durakSayisi");
        QTest::addColumn<QStringList>("adlar");
        QTest::addColumn<int>("donusDurakNo");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QList<int>>("drk");
        QTest::addColumn<int>("sefer");
        QTest::addColumn<QStringList>("durak");  // DurakSaati 1..10
        QTest::addColumn<QString>("donus");

        const QStringList bes = {"Garaj", "Okul", "Çarşı", "Köprü", "İstasyon"};
        QTest::newRow("worked example, the 06:15 departure")
            << 1 << 5 << bes << 5 << "06:00 15" << QList<int>{0, 12, 0, 0, 40} << 2
            << QStringList{"06:15", "06:27", "06:15", "06:15", "06:55", "", "", "", "", ""} << "06:55";
        QTest::newRow("seconds: Drk3 600 is ten minutes")
            << 2 << 3 << bes.mid(0, 3) << 3 << "22:00:00 1800" << QList<int>{0, 0, 600} << 1
            << QStringList{"22:00:00", "22:00:00", "22:10:00", "", "", "", "", "", "", ""} << "22:10:00";
        QTest::newRow("an empty name has no time")
            << 1 << 3 << QStringList{"Garaj", "", "Köprü"} << 3 << "06:00 15" << QList<int>{0, 7, 9} << 1
            << QStringList{"06:00", "", "06:09", "", "", "", "", "", "", ""} << "06:09";
        QTest::newRow("a blank is a name")
            << 1 << 3 << QStringList{"Garaj", " ", "Köprü"} << 3 << "06:00 15" << QList<int>{0, 7, 9} << 1
            << QStringList{"06:00", "06:07", "06:09", "", "", "", "", "", "", ""} << "06:09";
        QTest::newRow("stops above DurakSayisi stay empty")
            << 1 << 2 << bes << 4 << "06:00 15" << QList<int>{1, 2, 3, 4, 5} << 1
            << QStringList{"06:01", "06:02", "", "", "", "", "", "", "", ""} << "06:04";
        QTest::newRow("times past midnight start again at 00:")
            << 1 << 1 << bes << 2 << "23:50 5" << QList<int>{20, 15} << 1
            << QStringList{"00:10", "", "", "", "", "", "", "", "", ""} << "00:05";
    }
    void duraklar() {
        QFETCH(int, sureTuru);
        QFETCH(int, durakSayisi);
        QFETCH(QStringList, adlar);
        QFETCH(int, donusDurakNo);
        QFETCH(QString, plan);
        QFETCH(QList<int>, drk);
        QFETCH(int, sefer);
        QFETCH(QStringList, durak);
        QFETCH(QString, donus);
        Masa m;
        m.hatEkle({.hatNo = 12,
                   .sureTuru = sureTuru,
                   .durakSayisi = durakSayisi,
                   .donusDurakNo = donusDurakNo,
                   .adlar = adlar});
        // Only the first parsed row is used, with the case's Drk values.
        Satir s = planOku(plan).first();
        s.drk = drk;
        m.planEkle(12, s);
        QVERIFY(m.yukle("12:00:00"));
        const HatTarifesi& h = m.tarifeler.hat(1);
        QVERIFY(h.SeferSayisi >= sefer);
        QStringList saatler;
        for (int k = 1; k <= 10; ++k) saatler << h.DurakSaati(sefer, k);
        QCOMPARE(saatler, durak);
        QCOMPARE(h.DonusSaati(sefer), donus);
    }

    // The line's own fields: all ten stop names whatever DurakSayisi says, texts cut to capacity.
    void hatAlanlari() {
        Masa m;
        // "Çarşı - İstasyon " is 17 characters, so four copies make 68, and the line name is cut
        // to 50.
        const QString uzunAd = QString("Çarşı - İstasyon ").repeated(4);  // 68 characters
        QStringList adlar;
        for (int k = 1; k <= 10; ++k) adlar << QStringLiteral("Şehitlik Durağı %1 Kavşağı").arg(k);
        m.hatEkle({.hatNo = 14, .sureTuru = 2, .durakSayisi = 3, .adlar = adlar, .hatAdi = uzunAd});
        QVERIFY(m.yukle("12:00:00"));
        const HatTarifesi& h = m.tarifeler.hat(1);
        QCOMPARE(h.HatNo, 14);
        QCOMPARE(h.HatAdi.toString(), uzunAd.left(50));
        QCOMPARE(h.DurakSayisi, 3);
        QCOMPARE(h.SureTuru, 2);
        // Eight is the length of HH:mm:ss, the width for sureTuru 2.
        QCOMPARE(h.SaatGenisligi(), 8);
        // Each name here is over 20 characters and is cut to its first 20.
        for (int k = 1; k <= 10; ++k) QCOMPARE(h.durakAdi(k), adlar[k - 1].left(20));
        // Stop 11 is outside 1..10 and gives an empty name.
        QCOMPARE(h.durakAdi(11), QString());
    }

    // The day code picks the plan; another firm's rows never count.
    void gunKodu_data() {
        QTest::addColumn<QDate>("gun");
        QTest::addColumn<QString>("ilk");
        QTest::newRow("Monday") << QDate(2021, 3, 22) << "06:00";
        QTest::newRow("Friday") << QDate(2021, 3, 26) << "06:00";
        // The expected first departures fit day code 1 for Monday to Friday, 2 for Saturday and 3
        // for Sunday.
        QTest::newRow("Saturday") << QDate(2021, 3, 27) << "07:00";
        QTest::newRow("Sunday") << QDate(2021, 3, 28) << "08:00";
    }
    void gunKodu() {
        QFETCH(QDate, gun);
        QFETCH(QString, ilk);
        Masa m;
        m.hatEkle({.hatNo = 12});
        m.planEkle(12, {.baslama = "06:00", .sureDK = 1440, .gunKodu = 1});
        m.planEkle(12, {.baslama = "07:00", .sureDK = 1440, .gunKodu = 2});
        m.planEkle(12, {.baslama = "08:00", .sureDK = 1440, .gunKodu = 3});
        // This row matches the day's code, but it belongs to the next firm, so its 05:00 must
        // never show.
        m.planEkle(12, {.baslama = "05:00", .sureDK = 1440, .gunKodu = GunKodu(gun), .firma = kFirma + 1});
        QVERIFY(m.yukle("12:00:00", gun));
        QCOMPARE(m.kalkislar(1), QStringList{ilk});
    }

    // Only the first ten rows of the line list, in HatSiraNo order, get slots.
    void onBirHat() {
        Masa m;
        for (int n = 1; n <= 11; ++n) {
            m.hatEkle({.hatNo = 100 + n});
            m.planEkle(100 + n, {.baslama = QStringLiteral("%1:00").arg(n + 5, 2, 10, QLatin1Char('0')),
                                 .sureDK = 1440});
        }
        m.db.exec("UPDATE dbo.krv_tamsel_hatlar SET HatSiraNo = 20 - HatSiraNo");  // reverse order
        QVERIFY(m.yukle("12:00:00"));
        QCOMPARE(m.tarifeler.HatSayisi, 10);
        for (int slot = 1; slot <= 10; ++slot) {
            const int hatNo = 112 - slot;
            QCOMPARE(m.tarifeler.hat(slot).HatNo, hatNo);
            QCOMPARE(m.kalkislar(slot),
                     QStringList{QStringLiteral("%1:00").arg(hatNo - 95, 2, 10, QLatin1Char('0'))});
        }
        // After a build that succeeds, the line list is back on its first row and the plate list
        // stays open.
        QCOMPARE(m.qryHatlar.recNo(), 0);
        QVERIFY(m.qryPlaka.isOpen());
    }

    // An error ends the build at once: slots so far stay, the broken one counted with what it got,
    // and the lists are left as they stand.
    void hata_data() {
        QTest::addColumn<int>("donusDurakNo");
        QTest::addColumn<int>("durakSayisi");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<bool>("planTablosuYok");
        QTest::addColumn<int>("hatSayisi");
        QTest::addColumn<QStringList>("kalkislar");  // of the broken slot
        QTest::addColumn<QStringList>("durak");      // DurakSaati 1..10 of its first departure
        QTest::addColumn<QString>("donus");

        // Ten empty strings: the broken slot's first departure is expected to have no stop times.
        const QStringList bos(10);
        QTest::newRow("DonusDurakNo 0")
            << 0 << 2 << "06:00 60" << false << 2 << QStringList{"06:00"} << bos << "";
        QTest::newRow("DonusDurakNo 11")
            << 11 << 2 << "06:00 60" << false << 2 << QStringList{"06:00"} << bos << "";
        // Stops 1 to 10 are filled at 06:00 + Drk minutes before stop 11 fails; return stop 2
        // gives 06:02.
        QTest::newRow("eleven stops: ten filled, then the error")
            << 2 << 11 << "06:00 60" << false << 2 << QStringList{"06:00"}
            << QStringList{"06:00", "06:02", "06:04", "06:06", "06:08",
                           "06:10", "06:12", "06:14", "06:16", "06:18"}
            << "06:02";
        // Without the plan table the very first line fails: one slot, no departures.
        QTest::newRow("database error") << 2 << 2 << "06:00 60" << true << 1 << QStringList{} << bos << "";
    }
    void hata() {
        QFETCH(int, donusDurakNo);
        QFETCH(int, durakSayisi);
        QFETCH(QString, plan);
        QFETCH(bool, planTablosuYok);
        QFETCH(int, hatSayisi);
        QFETCH(QStringList, kalkislar);
        QFETCH(QStringList, durak);
        QFETCH(QString, donus);
        Masa m;
        QStringList adlar;
        for (int k = 1; k <= 10; ++k) adlar << QStringLiteral("Durak %1").arg(k);
        m.hatEkle({.hatNo = 12});
        m.planEkle(12, "05:00 30");
        m.hatEkle({.hatNo = 14, .durakSayisi = durakSayisi, .donusDurakNo = donusDurakNo, .adlar = adlar});
        Satir s = planOku(plan).first();
        s.drk = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18};
        m.planEkle(14, s);
        m.hatEkle({.hatNo = 16});
        m.planEkle(16, "07:00 30");
        if (planTablosuYok) m.db.exec("DROP TABLE dbo.krv_tamsel_pro_kalkisplani");

        QVERIFY(!m.yukle("12:00:00"));
        QCOMPARE(m.tarifeler.HatSayisi, hatSayisi);
        const HatTarifesi& kirik = m.tarifeler.hat(hatSayisi);
        QCOMPARE(kirik.HatNo, hatSayisi == 1 ? 12 : 14);
        QCOMPARE(m.kalkislar(hatSayisi), kalkislar);
        QCOMPARE(kirik.DonusSaati(1), donus);
        QStringList saatler;
        for (int k = 1; k <= 10; ++k) saatler << kirik.DurakSaati(1, k);
        QCOMPARE(saatler, durak);
        if (hatSayisi == 2) QCOMPARE(m.kalkislar(1), seri("05:00", "23:30", 30 * 60));
        QCOMPARE(m.tarifeler.hat(3).HatNo, 0);
        QCOMPARE(m.qryHatlar.recNo(), hatSayisi - 1);  // not put back on its first row
        // After an error the plate list is closed, unlike in the builds that succeed.
        QVERIFY(!m.qryPlaka.isOpen());
    }

    // A line whose return stop does not exist builds when none of its rows yields a departure.
    void kirikHatSefersizse() {
        Masa m;
        m.hatEkle({.hatNo = 12, .donusDurakNo = 0});
        m.planEkle(12, "03:00 30; 06:00 0");
        m.hatEkle({.hatNo = 14});
        m.planEkle(14, "07:00 1440");
        QVERIFY(m.yukle("12:00:00"));
        QCOMPARE(m.tarifeler.HatSayisi, 2);
        QCOMPARE(m.tarifeler.hat(1).SeferSayisi, 0);
        QCOMPARE(m.tarifeler.hat(1).AktifSefer, 1);
        QCOMPARE(m.kalkislar(2), QStringList{"07:00"});
        QVERIFY(m.qryPlaka.isOpen());
    }

    // At 20000 departures a line takes no more, the run still ends, later lines still build.
    void seferSiniri() {
        Masa m;
        m.hatEkle({.hatNo = 12, .sureTuru = 2});
        // A step of 2 s from 04:00:00 up to the next row's start would give far more than the
        // capacity.
        m.planEkle(12, "04:00:00 2; 20:00:00 60");
        m.hatEkle({.hatNo = 14});
        m.planEkle(14, "07:00 1440");
        QVERIFY(m.yukle("21:00:00"));
        const HatTarifesi& h = m.tarifeler.hat(1);
        QCOMPARE(h.SeferSayisi, kSeferKapasitesi);
        QCOMPARE(h.KalkisSaati(1), "04:00:00");
        QCOMPARE(h.KalkisSaati(kSeferKapasitesi), "15:06:38");  // 04:00:00 + 19999 × 2 s
        // The return time equals the departure time, because all Drk values are 0 and the return
        // stop is 2.
        QCOMPARE(h.DonusSaati(kSeferKapasitesi), "15:06:38");
        QCOMPARE(h.KalkisSaati(kSeferKapasitesi + 1), QString());
        // All 20000 departures lie below 21:00:00.
        QCOMPARE(h.AktifSefer, kSeferKapasitesi);
        QCOMPARE(m.tarifeler.HatSayisi, 2);
        QCOMPARE(m.kalkislar(2), QStringList{"07:00"});
    }

    // A rebuild walks the open line list from its first row without re-reading it, re-reads every
    // plan, clears what the last build left, recomputes the current departures and keeps SeciliHat.
    void yenidenKurma() {
        Masa m;
        for (int n = 1; n <= 5; ++n) {
            m.hatEkle({.hatNo = 10 + n});
            m.planEkle(10 + n, "06:00 15");
        }
        QVERIFY(m.yukle("07:00:00"));
        // 06:00 to 23:45 every 15 minutes is 18 × 4 = 72 departures.
        QCOMPARE(m.tarifeler.hat(1).SeferSayisi, 72);

        m.qryHatlar.moveTo(3);
        m.tarifeler.SeciliHat = 3;
        m.tarifeler.hat(3).AktifSefer = 40;
        m.db.exec("DELETE FROM dbo.krv_tamsel_pro_kalkisplani WHERE HatNo = 11");
        m.planEkle(11, "22:00 1440");
        m.hatEkle({.hatNo = 20});
        m.planEkle(20, "06:00 15");

        QVERIFY(m.yukle("08:00:00"));
        QCOMPARE(m.tarifeler.HatSayisi, 5);
        QCOMPARE(m.tarifeler.hat(1).HatNo, 11);
        QCOMPARE(m.kalkislar(1), QStringList{"22:00"});
        QCOMPARE(m.tarifeler.hat(1).KalkisSaati(2), QString());
        QCOMPARE(m.tarifeler.hat(5).HatNo, 15);
        QCOMPARE(m.tarifeler.hat(6).HatNo, 0);
        QCOMPARE(m.tarifeler.SeciliHat, 3);
        QCOMPARE(m.tarifeler.hat(3).AktifSefer, 9);  // 08:00, below 08:00:00
        QCOMPARE(m.qryHatlar.recNo(), 0);
    }

    // A build started while one runs (the plan editor reached through processEvents) makes the
    // running one start over: the table ends as one whole build of the new plans.
    void icIceKurma() {
        Masa m;
        m.hatEkle({.hatNo = 12});
        m.planEkle(12, "04:00 1");
        m.hatEkle({.hatNo = 14});
        m.planEkle(14, "06:00 1440");
        // The test sets the interval to 0 and expects the callback to be called at least once
        // during the build.
        m.tarifeler.setOlayAraligi(0);
        int cagri = 0;
        bool icSonuc = true;
        QVERIFY(m.yukle("12:00:00", kPersembe, [&] {
            // Only the first callback changes the plan and starts a build inside the running one,
            // at 13:00:00 and without a callback.
            if (++cagri != 1) return;
            m.db.exec("UPDATE dbo.krv_tamsel_pro_kalkisplani SET SureDK = 1440 WHERE HatNo = 12");
            icSonuc = m.yukle("13:00:00");
        }));
        QVERIFY(cagri > 0);
        QVERIFY(!icSonuc);
        QCOMPARE(m.tarifeler.HatSayisi, 2);
        QCOMPARE(m.kalkislar(1), QStringList{"04:00"});
        QCOMPARE(m.kalkislar(2), QStringList{"06:00"});
        QCOMPARE(m.tarifeler.hat(3).HatNo, 0);
        QCOMPARE(m.qryHatlar.recNo(), 0);
        QVERIFY(m.qryPlaka.isOpen());
    }

    void saatMetinleri_data() {
        QTest::addColumn<int>("saniye");
        QTest::addColumn<int>("genislik");
        QTest::addColumn<QString>("metin");
        QTest::newRow("midnight") << 0 << 8 << "00:00:00";
        QTest::newRow("last second") << 86399 << 8 << "23:59:59";
        // 07:05:30 at width 5 drops the seconds rather than rounding them.
        QTest::newRow("minutes") << 7 * 3600 + 5 * 60 + 30 << 5 << "07:05";
        QTest::newRow("empty") << -1 << 8 << "";
        // −1 and 86400 fall outside 0..86399 and give an empty text.
        QTest::newRow("out of the day") << 86400 << 8 << "";
    }
    void saatMetinleri() {
        QFETCH(int, saniye);
        QFETCH(int, genislik);
        QFETCH(QString, metin);
        QCOMPARE(saatMetni(saniye, genislik), metin);
    }
};

// Nothing here needs a widget, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestTimetable)
#include "tst_timetable.moc"
