// Cancelling the ticket the history shows, by its own number, on a real embedded database with the
// clock on Thursday 25 March 2021 (Istanbul, UTC+3): the cases where the duplicate check's search by
// departure (EskiFisSilme) would miss the row shown or take another one.
#include "Clock.h"
#include "Messages.h"
#include "TarihceMasasi.h"

#include <QtTest>

using namespace dolvera;

namespace {

const QDate kGun(2021, 3, 25);

}  // namespace

class TestFisIptal : public QObject {
    Q_OBJECT
  private slots:
    void init() { Clock::setFixed(QDateTime(kGun, QTime(7, 20))); }
    void cleanup() { Clock::reset(); }

    // A plate that is no longer a vehicle of the firm (the search by departure cannot see its ticket):
    // by number the ticket is cancelled, with nothing said (there is no vehicle to find a trip by), and
    // the vehicle's other ticket stays.
    void aracArtikFirmadaDegil() {
        TarihceMasasi m;
        const qint64 no = m.fis({"34 ES 1", 12, "07:30", kGun, {}, {"A"}, 1});
        const qint64 diger = m.fis({"34 ES 1", 12, "08:00", kGun, {}, {"A"}, 1});
        MessageRecorder mesajlar;
        QVERIFY(m.kontrol.KayitNoIleFisSil(no));
        QCOMPARE(m.durumu(no), 1);
        QCOMPARE(m.durumu(diger), 0);
        QCOMPARE(mesajlar.texts(), QStringList());
    }

    // Two valid tickets of one departure (a server without the guard): the search cancels the first
    // it finds; by number the row asked for goes, with its own trip, and the other stays.
    void ayniSeferinIkinciFisi() {
        TarihceMasasi m;
        m.korumayiKaldir();
        const qint64 a = m.arac(QStringLiteral("34 AB 1"));
        const qint64 b = m.arac(QStringLiteral("06 CD 2"));
        const qint64 ilk = m.fis({"34 AB 1", 12, "07:30", kGun, {}, {"A"}, 1});
        const qint64 ikinci = m.fis({"06 CD 2", 12, "07:30", kGun, {}, {"A"}, 1});
        m.sefer(a, QDateTime(kGun, QTime(7, 30)), ilk);
        m.sefer(b, QDateTime(kGun, QTime(7, 30)), ikinci);
        m.sefer(b, QDateTime(kGun, QTime(8, 0)), ikinci);

        QVERIFY(m.kontrol.KayitNoIleFisSil(ikinci));
        QCOMPARE(m.durumu(ikinci), 1);
        QCOMPARE(m.durumu(ilk), 0);
        QCOMPARE(m.seferSayisi(b), 0);  // both legs of its trip
        QCOMPARE(m.seferSayisi(a), 1);
        QCOMPARE(m.t.scalar(QStringLiteral("SELECT COUNT(*) FROM Tracking.RouteLog WHERE DeviceId = :D AND "
                                           "RouteDate IS NULL"),
                            {{"D", b}})
                     .toInt(),
                 2);
    }

    // Cancelled meanwhile at another desk: still "cancelled", and nothing more is done.
    void baskaMasadaIptalEdilmis() {
        TarihceMasasi m;
        const qint64 a = m.arac(QStringLiteral("34 AB 1"));
        const qint64 no = m.fis({"34 AB 1", 12, "07:30", kGun, {}, {"A"}, 1});
        m.sefer(a, QDateTime(kGun, QTime(7, 30)), no);
        m.t.exec(QStringLiteral("UPDATE dbo.krv_tamsel_hareketfisi SET Durumu = 1 WHERE KayitNo = :K"),
                 {{"K", no}});
        MessageRecorder mesajlar;
        QVERIFY(m.kontrol.KayitNoIleFisSil(no));
        QVERIFY(m.kontrol.KayitNoIleFisSil(no + 100));  // no such ticket: nothing valid either
        QCOMPARE(m.seferSayisi(a), 1);
        QCOMPARE(mesajlar.texts(), QStringList());
    }

    // The database refuses the cancellation, or runs it and keeps the row valid: false, the ticket and
    // its trip stay; a refusal is said with "Hata:" and the database's text.
    void iptalOlmaz_data() {
        QTest::addColumn<QString>("tetik");
        QTest::addColumn<QString>("sunucuda");  // the same on PostgreSQL: the trigger function's body
        QTest::addColumn<QStringList>("mesajlar");
        QTest::newRow("refused") << "BEFORE UPDATE OF Durumu ON krv_tamsel_hareketfisi\n"
                                    "BEGIN SELECT RAISE(ABORT, 'kilitli'); END"
                                 << "RAISE EXCEPTION 'kilitli';" << QStringList{"Hata:kilitli"};
        QTest::newRow("kept valid") << "AFTER UPDATE OF Durumu ON krv_tamsel_hareketfisi\n"
                                       "BEGIN UPDATE krv_tamsel_hareketfisi SET Durumu = 0 WHERE KayitNo = "
                                       "NEW.KayitNo; END"
                                    << "NEW.Durumu := 0; RETURN NEW;" << QStringList();
    }
    void iptalOlmaz() {
        QFETCH(QString, tetik);
        QFETCH(QString, sunucuda);
        QFETCH(QStringList, mesajlar);
        TarihceMasasi m;
        const qint64 a = m.arac(QStringLiteral("34 AB 1"));
        const qint64 no = m.fis({"34 AB 1", 12, "07:30", kGun, {}, {"A"}, 1});
        m.sefer(a, QDateTime(kGun, QTime(7, 30)), no);
        if (TestDb::onServer())
            m.t.serverSql(
                QStringLiteral("CREATE FUNCTION dbo.iptalyok() RETURNS trigger LANGUAGE plpgsql AS $f$ "
                               "BEGIN %1 END $f$; CREATE TRIGGER iptalYok BEFORE UPDATE OF Durumu ON "
                               "dbo.krv_tamsel_hareketfisi FOR EACH ROW EXECUTE FUNCTION dbo.iptalyok();")
                    .arg(sunucuda));
        else
            m.t.exec(QStringLiteral("CREATE TRIGGER iptalYok ") + tetik);
        MessageRecorder kayit;
        QVERIFY(!m.kontrol.KayitNoIleFisSil(no));
        QCOMPARE(m.durumu(no), 0);
        QCOMPARE(m.seferSayisi(a), 1);
        QCOMPARE(kayit.texts(), mesajlar);
    }
};

QTEST_GUILESS_MAIN(TestFisIptal)
#include "tst_fisiptal.moc"
