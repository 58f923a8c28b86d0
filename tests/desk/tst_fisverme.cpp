// The issuing sequence on a real embedded database: the order of checks, ticket row, printout, trips
// and advance, and every way it stops without writing anything.
#include "Clock.h"
#include "DbError.h"
#include "FisKontrol.h"
#include "FisVerme.h"
#include "FisYazdirma.h"
#include "Masa.h"
#include "Messages.h"

#include <QtTest>

using namespace dolvera;
using namespace masa;

namespace {

// The issuing sequence over the shared desk fixture; printouts are counted instead of printed.
struct Verici : Masa {
    FisKontrol kontrol{*t.db, qryHatlar, qryPlaka, ayar};
    FisYazici yazici{tarifeler, grup, kVersiyon, t.dir.filePath(QStringLiteral("Fisler"))};
    FisVerme verme{tarifeler, qryHatlar, qryPlaka, kontrol, kayit, yazici};
    int basilan = 0;
    // At each printout: "valid tickets/trip rows" in the database and the current departure then.
    QStringList basildigindaSatirlar;
    int okuyucuKapatildi = 0;

    Verici() {
        yazici.setCikis([this](const Report&) {
            ++basilan;
            basildigindaSatirlar << QStringLiteral("%1/%2 @%3")
                                        .arg(gecerliFisler())
                                        .arg(seferSatirlari())
                                        .arg(tarifeler.hat(1).AktifSefer);
        });
        verme.okuyucuyuKapat = [this] { ++okuyucuKapatildi; };
        kontrol.ikazGoster = [](const QString&, const QString&, const QString&) {};
        qryHatlar.locate(QStringLiteral("HatNo"), 12);
        // Two departures: 07:30 and 08:30.
        HatTarifesi& h = tarifeler.hat(1);
        h.SeferSayisi = 2;
        h.Seferler[1] = h.Seferler[0];
        h.Seferler[1].kalkis += 3600;
        h.Seferler[1].donus += 3600;
        for (auto& d : h.Seferler[1].durak)
            if (d >= 0) d += 3600;
    }

    int seferSatirlari() {
        return t.scalar(QStringLiteral("SELECT COUNT(*) FROM Tracking.RouteTicket")).toInt();
    }
};

}  // namespace

class TestFisVerme : public QObject {
    Q_OBJECT
  private slots:
    void init() { Clock::setFixed(QDateTime(kBugun, QTime(7, 20))); }
    void cleanup() { Clock::reset(); }

    // The order: the ticket row exists when the ticket prints (preview or printer alike), the trips
    // are registered after it, and the departure moves on last.
    void issuesPrintsRegistersAndMovesOn_data() {
        QTest::addColumn<bool>("yazdir");
        QTest::addColumn<bool>("onizleme");
        QTest::addColumn<int>("aktif");  // the current departure before
        QTest::addColumn<int>("sonra");  // and after
        QTest::newRow("printed, first departure") << true << false << 1 << 2;
        QTest::newRow("preview") << true << true << 1 << 2;
        QTest::newRow("printing switched off") << false << false << 1 << 2;
        QTest::newRow("last departure of the day stays") << true << false << 2 << 2;
    }
    void issuesPrintsRegistersAndMovesOn() {
        QFETCH(bool, yazdir);
        QFETCH(bool, onizleme);
        QFETCH(int, aktif);
        QFETCH(int, sonra);
        Verici v;
        MessageRecorder mesajlar;
        v.tarifeler.hat(1).AktifSefer = aktif;
        QCOMPARE(v.verme.FisVer(yazdir, onizleme), FisVermeSonucu::Verildi);
        QCOMPARE(mesajlar.texts(), QStringList());
        QCOMPARE(v.okuyucuKapatildi, 1);
        QCOMPARE(v.basildigindaSatirlar,
                 yazdir ? QStringList{QStringLiteral("1/0 @%1").arg(aktif)} : QStringList());
        QCOMPARE(v.gecerliFisler(), 1);
        QCOMPARE(v.t.scalar(QStringLiteral("SELECT Gidis FROM krv_tamsel_hareketfisi")).toString(),
                 aktif == 1 ? QStringLiteral("07:30") : QStringLiteral("08:30"));
        QCOMPARE(v.seferSatirlari(), 2);
        QCOMPARE(
            v.t.scalar(QStringLiteral("SELECT COUNT(*) FROM Tracking.RouteTicket WHERE RefFisKayitNo = :K"),
                       {{"K", v.kayit.FisNo}})
                .toInt(),
            2);
        QCOMPARE(v.tarifeler.hat(1).AktifSefer, sonra);
    }

    // A printout that fails once the ticket row is written (here its templates are missing) has said
    // so; the trips and the advance follow all the same.
    void failedPrintoutStillRegistersAndMovesOn() {
        Verici v;
        v.yazici.sablonlariYukle(v.t.dir.filePath(QStringLiteral("sablon-yok")));
        MessageRecorder mesajlar;
        QCOMPARE(v.verme.FisVer(true, false), FisVermeSonucu::Verildi);
        QCOMPARE(mesajlar.texts(), QStringList{"frxReport5 şablonunda qrlBaslik kutusu yok"});
        QCOMPARE(v.basilan, 0);
        QCOMPARE(v.gecerliFisler(), 1);
        QCOMPARE(v.seferSatirlari(), 2);
        QCOMPARE(v.tarifeler.hat(1).AktifSefer, 2);
    }

    // Every stop before the ticket row leaves the database, the printer and the departure alone.
    void stopsWithoutWriting_data() {
        QTest::addColumn<QString>("durum");
        QTest::addColumn<int>("sonuc");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("line without a slot") << "slot" << int(FisVermeSonucu::SeferYok)
                                             << "DİKKAT! Bu hat bugünkü tarifede yok.\r\nFiş verilmedi.";
        QTest::newRow("line without departures today")
            << "bos" << int(FisVermeSonucu::SeferYok)
            << "DİKKAT! Merkez - Sanayi hattının bugün seferi yok.\r\nFiş verilmedi.";
        QTest::newRow("duplicate answered no") << "cift" << int(FisVermeSonucu::Durduruldu)
                                               << "DİKKAT! 17 TK 2042 plakalı minibüs 07:30 fişini daha önce "
                                                  "almış. \r\nBu fişi iptal edip 17 TK 1021 plakalı minibüse "
                                                  "07:30 fişini vermek ister misiniz?";
        // A valid ticket whose plate is no longer a vehicle of the firm is not found by the check, but
        // the database still holds the departure for it: the message names it and where to cancel it.
        QTest::newRow("refused by the database")
            << "eski" << int(FisVermeSonucu::Kaydedilemedi)
            << "DİKKAT! Fiş kaydedilemedi.\r\n12 numaralı hattın (Merkez - Sanayi) 25.03.2021 tarihli 07:30 "
               "seferi için 17 TK 2042 plakalı araca 25.03.2021 07:20:00 saatinde verilmiş geçerli bir fiş "
               "var. Fiş verilmedi.\r\nBu sefere fiş vermek için önce o fişi \"Günlük Fiş Listesi\" "
               "penceresinden iptal ediniz.";
    }
    void stopsWithoutWriting() {
        QFETCH(QString, durum);
        QFETCH(int, sonuc);
        QFETCH(QString, mesaj);
        Verici v;
        if (durum == QLatin1String("slot")) v.tarifeler.SeciliHat = 0;
        if (durum == QLatin1String("bos")) v.tarifeler.hat(1).SeferSayisi = 0;
        if (durum == QLatin1String("cift") || durum == QLatin1String("eski")) {
            // The other vehicle already holds 07:30.
            QVERIFY(v.kaydet(QStringLiteral("17 TK 2042")));
            if (durum == QLatin1String("eski"))
                v.t.exec(
                    QStringLiteral("UPDATE Stock.Device SET FirmId = 2 WHERE LicensePlate = '17 TK 2042'"));
        }
        const int fisler = v.gecerliFisler();
        const int seferler = v.seferSatirlari();
        MessageRecorder mesajlar;  // the question is answered No
        QCOMPARE(int(v.verme.FisVer(true, false)), sonuc);
        QCOMPARE(mesajlar.texts(), QStringList{mesaj});
        QCOMPARE(v.okuyucuKapatildi, 1);
        QCOMPARE(v.gecerliFisler(), fisler);
        QCOMPARE(v.seferSatirlari(), seferler);
        QCOMPARE(v.basilan, 0);
        QCOMPARE(v.tarifeler.hat(1).AktifSefer, 1);
    }

    // A ticket row the database rejects for any other reason ends the handling as an error.
    void ticketRowErrorEndsTheHandling() {
        Verici v;
        v.t.refuse("dolu", "INSERT", "dbo.krv_tamsel_hareketfisi", "1 = 1", "disk dolu");
        MessageRecorder mesajlar;
        QVERIFY_THROWS_EXCEPTION(DbError, v.verme.FisVer(true, false));
        QCOMPARE(v.seferSatirlari(), 0);
        QCOMPARE(v.basilan, 0);
        QCOMPARE(v.tarifeler.hat(1).AktifSefer, 1);
    }
};

QTEST_MAIN(TestFisVerme)
#include "tst_fisverme.moc"
