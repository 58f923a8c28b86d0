// The history's lists on a real embedded database: the plate and line choices with their "< Hepsi >"
// rows, the day filter, the plate and line filters (quotes included), the re-positioning and the
// texts of a copy.
#include "Clock.h"
#include "FisListesi.h"
#include "Messages.h"
#include "TarihceMasasi.h"

#include <QSqlQuery>
#include <QtTest>

using namespace dolvera;

namespace {

const QDate kGun(2021, 3, 25);

QStringList sutun(Query& q, const char* alan) {
    QStringList out;
    const int c = q.columnIndex(QString::fromLatin1(alan));
    for (int r = 0; r < q.recordCount(); ++r) out << q.value(r, c).toString();
    return out;
}

// Firm 1 with the lines 12 "Merkez - Sanayi" and 14 "Ali'nin Hattı", the vehicles "34 AB 1",
// "06 O'K 7" and "35 CD 3" (the first two listed for user 7), and one vehicle of firm 2.
struct Liste : TarihceMasasi {
    FisListesi liste{*t.db, ayar};

    Liste() {
        hat(12, QStringLiteral("Merkez - Sanayi"));
        hat(14, QStringLiteral("Ali'nin Hattı"));
        hat(90, QStringLiteral("Başka Firma"), 2);
        kullaniciAraci(7, arac(QStringLiteral("34 AB 1")));
        kullaniciAraci(7, arac(QStringLiteral("06 O'K 7")));
        arac(QStringLiteral("35 CD 3"));
        arac(QStringLiteral("16 ZZ 9"), 2);
    }

    // Picks the plate and line rows by their text, as a pick in the drop-downs does.
    QStringList filtrele(const QString& plaka, const QString& hatAdi) {
        liste.secenekleriAc();
        if (!plaka.isEmpty() && !liste.qryPlaka().locate(QStringLiteral("plaka"), plaka)) return {"no plate"};
        if (!hatAdi.isEmpty() && !liste.qryHatlar().locate(QStringLiteral("HatAdi"), hatAdi))
            return {"no line"};
        liste.ListeyiYenile(kGun);
        return sutun(liste.qryTickets(), "Gidis");
    }
};

}  // namespace

class TestFisListesi : public QObject {
    Q_OBJECT
  private slots:
    void init() { Clock::setFixed(QDateTime(kGun, QTime(10, 0))); }
    void cleanup() { Clock::reset(); }

    // Every real row after the "< Hepsi >" row, in plate or name order; the user number narrows the
    // plates only.
    void secenekler_data() {
        QTest::addColumn<int>("kullanici");
        QTest::addColumn<QStringList>("plakalar");
        QTest::newRow("no user") << 0 << QStringList{"< Hepsi >", "06 O'K 7", "34 AB 1", "35 CD 3"};
        QTest::newRow("user 7") << 7 << QStringList{"< Hepsi >", "06 O'K 7", "34 AB 1"};
        QTest::newRow("user with no vehicles") << 8 << QStringList{"< Hepsi >"};
    }
    void secenekler() {
        QFETCH(int, kullanici);
        QFETCH(QStringList, plakalar);
        Liste m;
        m.ayar.KullaniciNo = kullanici;
        m.liste.secenekleriAc();
        QCOMPARE(sutun(m.liste.qryPlaka(), "plaka"), plakalar);
        QCOMPARE(m.liste.qryPlaka().recNo(), 0);
        QCOMPARE(m.liste.qryPlaka().value(QStringLiteral("deviceid")).toLongLong(), 0);
        QCOMPARE(sutun(m.liste.qryHatlar(), "HatAdi"),
                 (QStringList{"< Hepsi >", "Ali'nin Hattı", "Merkez - Sanayi"}));
        QCOMPARE(m.liste.qryHatlar().value(QStringLiteral("HatNo")).toInt(), 0);
    }

    // The "< Hepsi >" rows need the one row of krv_tamsel_DUAL: a new file has it, and a file of the
    // present schema version that lacks it gets it when it is opened again.
    void hepsiSatiriIcinDualSatiri() {
        Liste m;
        QCOMPARE(m.t.scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.krv_tamsel_DUAL")).toInt(), 1);
        m.t.exec(QStringLiteral("DELETE FROM dbo.krv_tamsel_DUAL"));
        m.liste.secenekleriAc();
        QVERIFY(!sutun(m.liste.qryHatlar(), "HatAdi").contains(QStringLiteral("< Hepsi >")));

        m.t.open();
        FisListesi yeniden(*m.t.db, m.ayar);
        yeniden.secenekleriAc();
        QCOMPARE(sutun(yeniden.qryPlaka(), "plaka").value(0), QStringLiteral("< Hepsi >"));
        QCOMPARE(sutun(yeniden.qryHatlar(), "HatAdi").value(0), QStringLiteral("< Hepsi >"));
        QCOMPARE(m.t.scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.krv_tamsel_DUAL")).toInt(), 1);
        m.t.open();  // and only one
        QCOMPARE(m.t.scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.krv_tamsel_DUAL")).toInt(), 1);
    }

    // The departure's day decides, not the issue time; only valid tickets of the firm; by departure.
    void gunFiltresi() {
        Liste m;
        m.fis({"34 AB 1", 12, "09:30", kGun, {}, {"A"}, 1});
        m.fis({"35 CD 3", 14, "07:15:00", kGun, {}, {"A"}, 1});
        // Issued the evening before for this morning: listed today.
        m.fis({"06 O'K 7", 12, "06:05", kGun, QDateTime(kGun.addDays(-1), QTime(23, 50)), {"A"}, 1});
        // Issued today for tomorrow: not today.
        m.fis({"34 AB 1", 12, "00:10", kGun.addDays(1), QDateTime(kGun, QTime(23, 55)), {"A"}, 1});
        m.fis({"16 ZZ 9", 90, "08:00", kGun, {}, {"A"}, 2});  // another firm
        const qint64 iptal = m.fis({"34 AB 1", 12, "08:30", kGun, {}, {"A"}, 1});
        m.t.exec(QStringLiteral("UPDATE dbo.krv_tamsel_hareketfisi SET Durumu = 1 WHERE KayitNo = :K"),
                 {{"K", iptal}});
        QCOMPARE(m.filtrele({}, {}), (QStringList{"06:05", "07:15:00", "09:30"}));
        QCOMPARE(m.liste.qryTickets().recNo(), 0);
        QCOMPARE(sutun(m.liste.qryTickets(), "HatAdi"),
                 (QStringList{"Merkez - Sanayi", "Ali'nin Hattı", "Merkez - Sanayi"}));
        m.liste.ListeyiYenile(kGun.addDays(1));
        QCOMPARE(sutun(m.liste.qryTickets(), "Gidis"), QStringList{"00:10"});
        QCOMPARE(GunMetni(QDate(2021, 6, 8)), QStringLiteral("2021-6-8"));
    }

    // The plate and the line name are bound, not written into the statement: a quote in either
    // filters like any other character, and text that would rewrite a spliced statement matches
    // nothing.
    void filtreler_data() {
        QTest::addColumn<QString>("plaka");
        QTest::addColumn<QString>("hatAdi");
        QTest::addColumn<QStringList>("gidisler");
        QTest::newRow("all") << QString() << QString() << QStringList{"07:00", "07:30", "08:00", "08:30"};
        QTest::newRow("plate") << "34 AB 1" << QString() << QStringList{"07:00", "08:30"};
        QTest::newRow("plate with a quote") << "06 O'K 7" << QString() << QStringList{"07:30", "08:00"};
        QTest::newRow("line with a quote") << QString() << "Ali'nin Hattı" << QStringList{"08:00", "08:30"};
        QTest::newRow("both with quotes") << "06 O'K 7"
                                          << "Ali'nin Hattı" << QStringList{"08:00"};
        QTest::newRow("plate and line") << "34 AB 1"
                                        << "Merkez - Sanayi" << QStringList{"07:00"};
        QTest::newRow("< Hepsi > is no filter")
            << "< Hepsi >"
            << "< Hepsi >" << QStringList{"07:00", "07:30", "08:00", "08:30"};
    }
    void filtreler() {
        QFETCH(QString, plaka);
        QFETCH(QString, hatAdi);
        QFETCH(QStringList, gidisler);
        Liste m;
        m.fis({"34 AB 1", 12, "07:00", kGun, {}, {"A"}, 1});
        m.fis({"06 O'K 7", 12, "07:30", kGun, {}, {"A"}, 1});
        m.fis({"06 O'K 7", 14, "08:00", kGun, {}, {"A"}, 1});
        m.fis({"34 AB 1", 14, "08:30", kGun, {}, {"A"}, 1});
        QCOMPARE(m.filtrele(plaka, hatAdi), gidisler);
        // The statement's own lines stay as written whatever was picked.
        for (const QString& satir : m.liste.qryTickets().lines()) {
            QVERIFY2(!satir.contains(QLatin1Char('\'')), qPrintable(satir));
        }
    }

    void degistirenMetinHicbirSeyBulmaz() {
        Liste m;
        m.fis({"34 AB 1", 12, "07:00", kGun, {}, {"A"}, 1});
        m.arac(QStringLiteral("x' OR '1'='1"));
        QCOMPARE(m.filtrele(QStringLiteral("x' OR '1'='1"), {}), QStringList());
        m.hat(20, QStringLiteral("'; DELETE FROM krv_tamsel_hareketfisi; --"));
        QCOMPARE(m.filtrele({}, QStringLiteral("'; DELETE FROM krv_tamsel_hareketfisi; --")), QStringList());
        QCOMPARE(m.t.scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.krv_tamsel_hareketfisi")).toInt(), 1);
    }

    // After a cancellation the cursor stands on the first departure not before the key, else on the
    // last row; without a key on the first.
    void konumla_data() {
        QTest::addColumn<QString>("anahtar");
        QTest::addColumn<int>("satir");
        QTest::newRow("no key") << QString() << 0;
        QTest::newRow("between") << "07:45" << 2;
        QTest::newRow("equal") << "07:30" << 1;
        QTest::newRow("seconds after the minute") << "07:30:00" << 2;
        QTest::newRow("after all") << "09:00" << 3;
    }
    void konumla() {
        QFETCH(QString, anahtar);
        QFETCH(int, satir);
        Liste m;
        for (const char* g : {"07:00", "07:30", "08:00", "08:30"})
            m.fis({"34 AB 1", 12, g, kGun, {}, {"A"}, 1});
        m.filtrele({}, {});
        m.liste.qryTickets().moveTo(2);
        m.liste.konumla(anahtar);
        QCOMPARE(m.liste.qryTickets().recNo(), satir);
    }

    // The copy's texts come from the stored row: plain line name, the departure's date, the stored
    // issue time, the stops and times trimmed.
    void kopyaMetinleri() {
        Liste m;
        m.fis(
            {"34 AB 1", 12, "07:30", kGun, QDateTime(kGun, QTime(7, 12, 41)), {"  Garaj ", "Çarşı", " "}, 1});
        m.filtrele({}, {});
        MessageRecorder mesajlar;
        const FisMetinleri fis = m.liste.kopyaMetinleri();
        QCOMPARE(fis.baslik, QStringLiteral("Merkez - Sanayi"));
        QCOMPARE(fis.tarih, QStringLiteral("25.03.2021"));
        QCOMPARE(fis.plaka, QStringLiteral("34 AB 1"));
        QCOMPARE(fis.islemSaati, QDateTime(kGun, QTime(7, 12, 41)));
        QCOMPARE(fis.durakAdlari.mid(0, 4), (QStringList{"Garaj", "Çarşı", "", ""}));
        QCOMPARE(fis.durakSaatleri.mid(0, 4), (QStringList{"07:30", "07:31", "", ""}));
        QCOMPARE(mesajlar.texts(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestFisListesi)
#include "tst_fislistesi.moc"
