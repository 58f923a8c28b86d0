// The checks against tickets already issued, on a real embedded database with the clock fixed on
// Thursday 25 March 2021, 07:20 (Istanbul, UTC+3): the near-ticket window, what the duplicate check
// finds, the cancellation with its trip clean-up, and the warning window.
#include "Clock.h"
#include "DeskStatements.h"
#include "FisIkaz.h"
#include "FisKontrol.h"
#include "Messages.h"
#include "Settings.h"
#include "TestDb.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace dolvera;

namespace {

const QDate kBugun(2021, 3, 25);
const QString kA = QStringLiteral("17 TK 1021");  // the vehicle at the desk
const QString kB = QStringLiteral("17 TK 2042");
const QString kC = QStringLiteral("17 TK 3063");

QDateTime an(const QDate& gun, const QString& saat) {
    return QDateTime(gun, QTime::fromString(saat, saat.size() == 5 ? "HH:mm" : "HH:mm:ss"));
}

// The desk's database, line list and vehicle list as the main window holds them, and the checks on
// them. Firm 1 has the vehicles A (Id 1), B (2) and C (4); firm 2 has a vehicle with A's plate (3).
struct Masa {
    TestDb t;
    LocalSettings ayar;
    Query qryHatlar{*t.db, QStringLiteral("qryHatlar"), qryHatlarLines()};
    Query qryPlaka{*t.db, QStringLiteral("qryPlaka"), qryPlakaLines()};
    FisKontrol k{*t.db, qryHatlar, qryPlaka, ayar};
    QStringList ikazlar;  // the three texts of every warning window, joined by '|'

    Masa() {
        ayar.FirmaNo = 1;
        const QList<std::pair<QString, int>> araclar{{kA, 1}, {kB, 1}, {kA, 2}, {kC, 1}};
        for (const auto& [plaka, firma] : araclar)
            t.exec(
                QStringLiteral("INSERT INTO Stock.Device (LicensePlate, CardID, FirmId) VALUES (:P, '', :F)"),
                {{"P", plaka}, {"F", firma}});
        qryHatlar.beforeOpen = [this](Query& q) { qryHatlarBeforeOpen(q, ayar); };
        qryPlaka.beforeOpen = [this](Query& q) { qryPlakaBeforeOpen(q, ayar); };
        k.ikazGoster = [this](const QString& a, const QString& b, const QString& c) {
            ikazlar.append(a + QLatin1Char('|') + b + QLatin1Char('|') + c);
        };
    }

    // Line 12 (selected at the desk) with the given stop offsets; line 14 is just another line.
    void hatlar(int sureTuru, const QList<int>& sureler, int durakSayisi) {
        for (const int hatNo : {12, 14}) {
            QVariantHash p{{"H", hatNo}, {"T", sureTuru}, {"D", durakSayisi}};
            for (int i = 0; i < 10; ++i) p.insert(QStringLiteral("S%1").arg(i + 1), sureler.value(i));
            t.exec(QStringLiteral(
                       "INSERT INTO dbo.krv_tamsel_hatlar (KayitNo, HatNo, GidisRotaID, DonusRotaID, "
                       "GunKodu, DurakSayisi, GidisDurakNo, DonusDurakNo, Sure1, Sure2, Sure3, Sure4, "
                       "Sure5, Sure6, Sure7, Sure8, Sure9, Sure10, HatAdi, FirmaNo, HatSiraNo, SureTuru)\n"
                       "VALUES (:H, :H, 501, 502, 1, :D, 1, :D, :S1, :S2, :S3, :S4, :S5, :S6, :S7, :S8, "
                       ":S9, :S10, 'Hat', 1, :H, :T)"),
                   p);
        }
        qryHatlar.open();
        QVERIFY(qryHatlar.locate(QStringLiteral("HatNo"), 12));
        qryPlaka.open();
        QVERIFY(qryPlaka.locate(QStringLiteral("plaka"), kA));
    }

    // A ticket as the desk writes it; returns its number.
    qint64 fis(const QString& plaka, int hatNo, const QDateTime& gidis, const QDateTime& donus,
               int durumu = 0, int firma = 1) {
        // Line 12 mostly counts in minutes here, so its times are written to the minute.
        const QString bicim = hatNo == 12 ? "HH:mm" : "HH:mm:ss";
        Query q(
            *t.db, QStringLiteral("fis"),
            {QStringLiteral("INSERT INTO dbo.krv_tamsel_hareketfisi (TarihSaat, Plaka, HatNo, Gidis, Donus, "
                            "FirmaNo, FisGidisRouteID, FisGidisTS, FisDonusRouteID, FisDonusTS, drkSayisi)"),
             QStringLiteral("VALUES (GETDATE(), :Plaka, :HatNo, :Gidis, :Donus, :FirmaNo, 501, :GTS, 502, "
                            ":DTS, 4)")});
        q.setParam("Plaka", plaka);
        q.setParam("HatNo", hatNo);
        q.setParam("Gidis", gidis.time().toString(bicim));
        q.setParam("Donus", donus.time().toString(bicim));
        q.setParam("FirmaNo", firma);
        q.setParam("GTS", gidis);
        q.setParam("DTS", donus);
        const qint64 no = q.execInsert(QStringLiteral("KayitNo"));
        if (durumu)
            t.exec(QStringLiteral("UPDATE dbo.krv_tamsel_hareketfisi SET Durumu = 1 WHERE KayitNo = :K"),
                   {{"K", no}});
        return no;
    }

    int durumu(qint64 kayitNo) {
        return t
            .scalar(QStringLiteral("SELECT Durumu FROM dbo.krv_tamsel_hareketfisi WHERE KayitNo = :K"),
                    {{"K", kayitNo}})
            .toInt();
    }

    // A trip leg registered through the tracking procedure, as the desk does after a ticket.
    void sefer(int deviceId, const QString& yerelZaman, qint64 kayitNo) {
        StoredProc sp(*t.db, QStringLiteral("dbo.SPInsertRouteTicketWithFisNoByKIOSK"));
        sp.setParam("DeviceId", deviceId);
        sp.setParam("RouteDate", yerelZaman);
        sp.setParam("RouteId", 501);
        sp.setParam("GroupNo", 0);
        sp.setParam("GroupOrderNumber", 1);
        sp.setParam("RefFisKayitNo", kayitNo);
        sp.exec();
    }

    // "DeviceId RouteDate" of every row, in UTC as stored; a cleared log date shows as "-".
    QStringList satirlar(const QString& tablo) {
        Query q(*t.db, tablo, {QStringLiteral("SELECT DeviceId, RouteDate FROM ") + tablo + " ORDER BY Id"});
        q.open();
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r) {
            const QVariant d = q.value(r, 1);
            out << q.value(r, 0).toString() + QLatin1Char(' ') +
                       (d.isNull() ? QStringLiteral("-") : d.toDateTime().toString("HH:mm"));
        }
        return out;
    }
};

// Kinds of the messages shown: S a question, H an error beginning "Hata:", ? anything else.
QString mesajTurleri(const MessageRecorder& m) {
    QString s;
    for (int i = 0; i < m.kinds().size(); ++i) {
        if (m.kinds()[i] == Messages::Kind::Question)
            s += QLatin1Char('S');
        else if (m.kinds()[i] == Messages::Kind::Error && m.texts()[i].startsWith(QLatin1String("Hata:")))
            s += QLatin1Char('H');
        else
            s += QLatin1Char('?');
    }
    return s;
}

}  // namespace

class TestFisKontrol : public QObject {
    Q_OBJECT
  private slots:
    void init() { Clock::setFixed(QDateTime(kBugun, QTime(7, 20))); }
    void cleanup() { Clock::reset(); }

    // With T the departure today and w the line's largest stop offset, a ticket of the vehicle blocks
    // exactly when T - w <= its departure <= T + w.
    void yakinPencere_data() {
        QTest::addColumn<int>("sureTuru");
        QTest::addColumn<QList<int>>("sureler");
        QTest::addColumn<int>("durakSayisi");
        QTest::addColumn<QString>("gidis");
        QTest::addColumn<QString>("elindeki");  // departure of the ticket the vehicle holds
        QTest::addColumn<bool>("engeller");
        const QList<int> s{0, 10, 25, 40};
        QTest::newRow("minutes: lower end counts") << 1 << s << 4 << "07:40"
                                                   << "07:00:00" << true;
        QTest::newRow("minutes: a second before") << 1 << s << 4 << "07:40"
                                                  << "06:59:59" << false;
        QTest::newRow("minutes: upper end counts") << 1 << s << 4 << "07:40"
                                                   << "08:20:00" << true;
        QTest::newRow("minutes: a second after") << 1 << s << 4 << "07:40"
                                                 << "08:20:01" << false;
        QTest::newRow("seconds: w = 40 s, low") << 0 << s << 4 << "07:40:00"
                                                << "07:39:20" << true;
        QTest::newRow("seconds: past the low end") << 0 << s << 4 << "07:40:00"
                                                   << "07:39:19" << false;
        QTest::newRow("seconds: w = 40 s, high") << 0 << s << 4 << "07:40:00"
                                                 << "07:40:40" << true;
        QTest::newRow("seconds: past the high end") << 0 << s << 4 << "07:40:00"
                                                    << "07:40:41" << false;
        QTest::newRow("all zero: exactly T") << 1 << QList<int>{0, 0, 0, 0} << 4 << "07:40"
                                             << "07:40:00" << true;
        QTest::newRow("all zero: a second later") << 1 << QList<int>{0, 0, 0, 0} << 4 << "07:40"
                                                  << "07:40:01" << false;
        QTest::newRow("negative offsets count as zero") << 1 << QList<int>{-30, 0} << 2 << "07:40"
                                                        << "07:39:59" << false;
        QTest::newRow("only the stops in use") << 1 << QList<int>{0, 10, 0, 0, 60} << 2 << "07:40"
                                               << "08:00:00" << false;
    }
    void yakinPencere() {
        QFETCH(int, sureTuru);
        QFETCH(QList<int>, sureler);
        QFETCH(int, durakSayisi);
        QFETCH(QString, gidis);
        QFETCH(QString, elindeki);
        QFETCH(bool, engeller);
        Masa m;
        m.hatlar(sureTuru, sureler, durakSayisi);
        m.fis(kA, 14, an(kBugun, elindeki), an(kBugun, elindeki).addSecs(1800));
        MessageRecorder mesajlar;
        QCOMPARE(m.k.YakinFisKontrol(gidis), !engeller);
        QCOMPARE(m.ikazlar.size(), engeller ? 1 : 0);
        QVERIFY(mesajlar.texts().isEmpty());
    }

    // Only valid tickets of this plate and firm on this day count, whatever their line.
    void yakinKimiGorur_data() {
        QTest::addColumn<QString>("plaka");
        QTest::addColumn<int>("hatNo");
        QTest::addColumn<int>("firma");
        QTest::addColumn<QDate>("gun");
        QTest::addColumn<int>("durumu");
        QTest::addColumn<bool>("gorur");
        QTest::newRow("same line") << kA << 12 << 1 << kBugun << 0 << true;
        QTest::newRow("another line") << kA << 14 << 1 << kBugun << 0 << true;
        QTest::newRow("another vehicle") << kB << 12 << 1 << kBugun << 0 << false;
        QTest::newRow("cancelled") << kA << 12 << 1 << kBugun << 1 << false;
        QTest::newRow("same plate in another firm") << kA << 90 << 2 << kBugun << 0 << false;
        QTest::newRow("yesterday") << kA << 12 << 1 << kBugun.addDays(-1) << 0 << false;
    }
    void yakinKimiGorur() {
        QFETCH(QString, plaka);
        QFETCH(int, hatNo);
        QFETCH(int, firma);
        QFETCH(QDate, gun);
        QFETCH(int, durumu);
        QFETCH(bool, gorur);
        Masa m;
        m.hatlar(1, {0, 10, 25, 40}, 4);
        m.fis(plaka, hatNo, an(gun, "07:50"), an(gun, "08:30"), durumu, firma);
        QCOMPARE(m.k.YakinFisKontrol("07:40"), !gorur);
        QCOMPARE(m.ikazlar.size(), gorur ? 1 : 0);
    }

    // The two checks as the issue runs them: the duplicate question first, the near check only after it
    // let the issue go on.
    void kararTablosu_data() {
        QTest::addColumn<QString>("eski");   // valid ticket of this departure: none, B, A (itself), error
        QTest::addColumn<bool>("cevap");     // the dispatcher's answer
        QTest::addColumn<QString>("yakin");  // ticket of A near the departure: none, one, error
        QTest::addColumn<bool>("verilir");
        QTest::addColumn<bool>("iptal");
        QTest::addColumn<bool>("ikaz");
        QTest::addColumn<QString>("mesajlar");
        QTest::newRow("nothing") << "none" << false << "none" << true << false << false << "";
        QTest::newRow("near ticket") << "none" << false << "one" << false << false << true << "";
        QTest::newRow("duplicate, yes") << "B" << true << "none" << true << true << false << "S";
        QTest::newRow("duplicate yes, near ticket") << "B" << true << "one" << false << true << true << "S";
        QTest::newRow("duplicate, no") << "B" << false << "one" << false << false << false << "S";
        QTest::newRow("own ticket, yes: issued again")
            << "A" << true << "none" << true << true << false << "S";
        QTest::newRow("duplicate search fails")
            << "error" << true << "none" << false << false << false << "H";
        QTest::newRow("near search fails") << "none" << true << "error" << false << false << false << "H";
    }
    void kararTablosu() {
        QFETCH(QString, eski);
        QFETCH(bool, cevap);
        QFETCH(QString, yakin);
        QFETCH(bool, verilir);
        QFETCH(bool, iptal);
        QFETCH(bool, ikaz);
        QFETCH(QString, mesajlar);
        Masa m;
        m.hatlar(1, {0, 10, 25, 40}, 4);
        qint64 eskiFis = 0;
        if (eski == "A" || eski == "B")
            eskiFis = m.fis(eski == "A" ? kA : kB, 12, an(kBugun, "07:40"), an(kBugun, "08:20"));
        if (yakin == "one") m.fis(kA, 14, an(kBugun, "08:00"), an(kBugun, "08:40"));
        // Real failures: the vehicles' table is gone, or a column the near query names is.
        if (eski == "error") m.t.exec(QStringLiteral("DROP TABLE Stock.Device"));
        if (yakin == "error")
            m.t.exec(QStringLiteral("ALTER TABLE krv_tamsel_hareketfisi RENAME COLUMN drkSayisi TO drkEski"));

        MessageRecorder kayit;
        kayit.answer(cevap);
        const bool sonuc = m.k.EskiFisSilme(12, "07:40", Clock::now(), true) && m.k.YakinFisKontrol("07:40");
        QCOMPARE(sonuc, verilir);
        QCOMPARE(mesajTurleri(kayit), mesajlar);
        QCOMPARE(m.ikazlar.size(), ikaz ? 1 : 0);
        if (eskiFis) QCOMPARE(m.durumu(eskiFis), iptal ? 1 : 0);
    }

    // What the duplicate check finds: a valid ticket of the firm's vehicle for this line, departure text
    // and day. Found tickets are offered (the answer here is no); others are passed over silently.
    void eskiKimiBulur_data() {
        QTest::addColumn<QString>("plaka");
        QTest::addColumn<int>("firma");
        QTest::addColumn<int>("hatNo");
        QTest::addColumn<QString>("gidis");
        QTest::addColumn<QDate>("gun");
        QTest::addColumn<int>("durumu");
        QTest::addColumn<QDate>("sorulanGun");
        QTest::addColumn<bool>("bulur");
        const QDate dun = kBugun.addDays(-1);
        QTest::newRow("another vehicle") << kB << 1 << 12 << "07:40" << kBugun << 0 << kBugun << true;
        QTest::newRow("plate not among the vehicles")
            << "06 ZZ 0001" << 1 << 12 << "07:40" << kBugun << 0 << kBugun << false;
        QTest::newRow("another firm's ticket") << kA << 2 << 12 << "07:40" << kBugun << 0 << kBugun << false;
        QTest::newRow("cancelled") << kB << 1 << 12 << "07:40" << kBugun << 1 << kBugun << false;
        QTest::newRow("another departure") << kB << 1 << 12 << "07:50" << kBugun << 0 << kBugun << false;
        QTest::newRow("another line") << kB << 1 << 14 << "07:40" << kBugun << 0 << kBugun << false;
        QTest::newRow("yesterday's ticket") << kB << 1 << 12 << "07:40" << dun << 0 << kBugun << false;
        QTest::newRow("asked for yesterday") << kB << 1 << 12 << "07:40" << dun << 0 << dun << true;
    }
    void eskiKimiBulur() {
        QFETCH(QString, plaka);
        QFETCH(int, firma);
        QFETCH(int, hatNo);
        QFETCH(QString, gidis);
        QFETCH(QDate, gun);
        QFETCH(int, durumu);
        QFETCH(QDate, sorulanGun);
        QFETCH(bool, bulur);
        Masa m;
        m.hatlar(1, {0, 10, 25, 40}, 4);
        const qint64 no = m.fis(plaka, hatNo, an(gun, gidis), an(gun, "08:20"), durumu, firma);
        MessageRecorder kayit;
        QCOMPARE(m.k.EskiFisSilme(12, "07:40", QDateTime(sorulanGun, QTime(23, 59)), true), !bulur);
        QCOMPARE(mesajTurleri(kayit), QString(bulur ? "S" : ""));
        QCOMPARE(m.durumu(no), durumu);
    }

    // Two valid tickets for one departure (data from before the unique index on valid departures): the
    // question names the first and only that one is cancelled.
    void ikiFistenIlkiIptal() {
        Masa m;
        m.hatlar(1, {0, 10, 25, 40}, 4);
        m.t.exec(QStringLiteral("DROP INDEX IF EXISTS UX_krv_tamsel_hareketfisi_ValidDeparture"));
        const qint64 ilk = m.fis(kB, 12, an(kBugun, "07:40"), an(kBugun, "08:20"));
        const qint64 ikinci = m.fis(kC, 12, an(kBugun, "07:40"), an(kBugun, "08:20"));
        MessageRecorder kayit;
        kayit.answer(true);
        QVERIFY(m.k.EskiFisSilme(12, "07:40", Clock::now(), true));
        QCOMPARE(kayit.texts(),
                 QStringList{"DİKKAT! 17 TK 2042 plakalı minibüs 07:40 fişini daha önce almış. \r\n"
                             "Bu fişi iptal edip 17 TK 1021 plakalı minibüse 07:40 fişini vermek "
                             "ister misiniz?"});
        QCOMPARE(m.durumu(ilk), 1);
        QCOMPARE(m.durumu(ikinci), 0);
    }

    // The history window's cancellation (no question) removes exactly the two legs of that trip: the
    // tracking rows hold UTC (local 07:40 is 04:40), other trips of the vehicle and other vehicles stay.
    void iptalSeferiKaldirir() {
        Masa m;
        m.hatlar(1, {0, 10, 25, 40}, 4);
        const qint64 no = m.fis(kB, 12, an(kBugun, "07:40"), an(kBugun, "08:20"));
        const qint64 sonraki = m.fis(kB, 12, an(kBugun, "09:00"), an(kBugun, "09:40"));
        const qint64 baskasi = m.fis(kA, 14, an(kBugun, "07:40"), an(kBugun, "08:20"));
        m.sefer(2, "2021-03-25 07:40", no);
        m.sefer(2, "2021-03-25 08:20", no);
        m.sefer(2, "2021-03-25 09:00", sonraki);
        m.sefer(1, "2021-03-25 07:40", baskasi);
        MessageRecorder kayit;
        QVERIFY(m.k.EskiFisSilme(12, "07:40", QDateTime(kBugun, QTime(0, 0)), false));
        QVERIFY(kayit.texts().isEmpty());
        QCOMPARE(m.durumu(no), 1);
        QCOMPARE(m.durumu(sonraki), 0);
        QCOMPARE(m.satirlar("Tracking.RouteTicket"), (QStringList{"2 06:00", "1 04:40"}));
        QCOMPARE(m.satirlar("Tracking.RouteLog"), (QStringList{"2 -", "2 -", "2 06:00", "1 04:40"}));

        // Asked again: nothing valid is left for that departure, nothing changes.
        QVERIFY(m.k.EskiFisSilme(12, "07:40", QDateTime(kBugun, QTime(0, 0)), false));
        QCOMPARE(m.satirlar("Tracking.RouteTicket"), (QStringList{"2 06:00", "1 04:40"}));
        QVERIFY(kayit.texts().isEmpty());
    }

    // A cancellation the database refuses is reported and leaves the ticket valid with its trip.
    void reddedilenIptal_data() {
        QTest::addColumn<bool>("sor");
        QTest::newRow("issue (asks)") << true;
        QTest::newRow("history (no question)") << false;
    }
    void reddedilenIptal() {
        QFETCH(bool, sor);
        Masa m;
        m.hatlar(1, {0, 10, 25, 40}, 4);
        const qint64 no = m.fis(kB, 12, an(kBugun, "07:40"), an(kBugun, "08:20"));
        m.sefer(2, "2021-03-25 07:40", no);
        m.sefer(2, "2021-03-25 08:20", no);
        m.t.refuse("iptalYok", "UPDATE OF Durumu", "dbo.krv_tamsel_hareketfisi", "1 = 1", "iptal reddedildi");
        MessageRecorder kayit;
        kayit.answer(true);
        QVERIFY(!m.k.EskiFisSilme(12, "07:40", Clock::now(), sor));
        QCOMPARE(mesajTurleri(kayit), QString(sor ? "SH" : "H"));
        QVERIFY2(kayit.texts().last().contains("iptal reddedildi"), qPrintable(kayit.texts().last()));
        QCOMPARE(m.durumu(no), 0);
        QCOMPARE(m.satirlar("Tracking.RouteTicket"), (QStringList{"2 04:40", "2 05:20"}));
        QCOMPARE(m.satirlar("Tracking.RouteLog"), (QStringList{"2 04:40", "2 05:20"}));
    }

    // Another desk cancels the ticket while the question is open: not a failure, the trip still goes.
    void baskaMasaIptalEtmis() {
        Masa m;
        m.hatlar(1, {0, 10, 25, 40}, 4);
        const qint64 no = m.fis(kB, 12, an(kBugun, "07:40"), an(kBugun, "08:20"));
        m.sefer(2, "2021-03-25 07:40", no);
        QStringList mesajlar;
        Messages::setHandler([&](Messages::Kind, const QString& text) {
            mesajlar << text;
            m.t.exec(QStringLiteral("UPDATE dbo.krv_tamsel_hareketfisi SET Durumu = 1 WHERE KayitNo = :K"),
                     {{"K", no}});
            return true;
        });
        const bool sonuc = m.k.EskiFisSilme(12, "07:40", Clock::now(), true);
        Messages::setHandler({});
        QVERIFY(sonuc);
        QCOMPARE(mesajlar.size(), 1);  // the question only
        QCOMPARE(m.durumu(no), 1);
        QVERIFY(m.satirlar("Tracking.RouteTicket").isEmpty());
    }

    void sorguCalistir() {
        Masa m;
        const qint64 no = m.fis(kB, 12, an(kBugun, "07:40"), an(kBugun, "08:20"));
        MessageRecorder kayit;
        QVERIFY(m.k.SorguCalistir(FisIptalMetni(no)));
        QCOMPARE(m.durumu(no), 1);
        QVERIFY(!m.k.SorguCalistir(QStringLiteral("UPDATE dbo.yok SET Durumu = 1")));
        QVERIFY(kayit.texts().isEmpty());
    }

    // The real warning window, modal over the desk's window, with the texts of the check.
    void ikazPenceresi() {
        Masa m;
        QWidget pencere;
        FisKontrol k(*m.t.db, m.qryHatlar, m.qryPlaka, m.ayar, &pencere);
        m.hatlar(0, {0, 600, 1200, 1800}, 4);
        m.fis(kA, 14, an(kBugun, "07:30:00"), an(kBugun, "08:00:00"));
        QStringList metinler;
        QWidget* ust = nullptr;
        bool modal = false;
        bool tamamKapatti = false;
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            modal = w != nullptr;
            if (!w) {
                // Not modal: close whatever window is open, so the check ends and the test fails on
                // `modal` instead of waiting for ever.
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (t != &pencere && t->isVisible()) t->close();
                return;
            }
            ust = w->parentWidget();
            for (const char* ad : {"labPlaka", "Label2", "Label3"})
                if (auto* l = w->findChild<QLabel*>(ad)) metinler << l->text();
            if (auto* ok = w->findChild<QPushButton*>("btnOK")) ok->click();
            tamamKapatti = !w->isVisible();
            w->close();
        });
        QVERIFY(!k.YakinFisKontrol("07:45:00"));
        QVERIFY2(modal, "the warning window was not shown modally");
        QVERIFY(tamamKapatti);
        QCOMPARE(metinler, (QStringList{"17 TK 1021 plakalı minibüsün", "25.03.2021 07:30:00 fişi var.",
                                        "25.03.2021 07:45:00 fişi alamaz."}));
        QCOMPARE(ust, &pencere);
    }

    void ikazPenceresiDuzeni() {
        TdlgFisIkaz d;
        d.metinleriAyarla("A", "B", "C");
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(d.windowTitle(), QString("Fiş İkaz"));
        QCOMPARE(d.size(), QSize(486, 274));
        QCOMPARE(d.minimumSize(), d.maximumSize());
        const QRect ekran = d.screen()->availableGeometry();
        QVERIFY(qAbs(d.geometry().center().x() - ekran.center().x()) <= 1);
        QVERIFY(qAbs(d.geometry().center().y() - ekran.center().y()) <= 1);

        struct Oge {
            const char* ad;
            QRect yer;
            QString metin;
            int px;
        };
        const QList<Oge> ogeler{{"Label1", {122, 27, 237, 25}, "DİKKAT!", 21},
                                {"labPlaka", {123, 65, 350, 25}, "A", 21},
                                {"Label2", {122, 100, 350, 25}, "B", 21},
                                {"Label3", {122, 132, 350, 25}, "C", 21}};
        for (const Oge& o : ogeler) {
            auto* l = d.findChild<QLabel*>(o.ad);
            QVERIFY2(l, o.ad);
            QCOMPARE(l->geometry(), o.yer);
            QCOMPARE(l->text(), o.metin);
            QCOMPARE(l->font().family(), QString("Tahoma"));
            QCOMPARE(l->font().pixelSize(), o.px);
            QVERIFY(!l->wordWrap());
        }
        auto* baslik = d.findChild<QLabel*>("Label1");
        QVERIFY(baslik->autoFillBackground());
        QCOMPARE(baslik->palette().color(QPalette::Window), QColor(0x80, 0, 0));
        auto* resim = d.findChild<QLabel*>("Image1");
        QCOMPARE(resim->geometry(), QRect(32, 68, 70, 69));
        QVERIFY(!resim->pixmap().isNull());
        QCOMPARE(d.findChild<QWidget*>("Bevel1")->geometry(), QRect(15, 15, 456, 158));

        auto* ok = d.findChild<QPushButton*>("btnOK");
        QCOMPARE(ok->geometry(), QRect(171, 192, 125, 50));
        QCOMPARE(ok->text(), QString("TAMAM"));
        QCOMPARE(ok->font().pixelSize(), 16);
        QCOMPARE(QApplication::focusWidget(), ok);
        QTest::keyClick(&d, Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
    }

    void sifirDoldur_data() {
        QTest::addColumn<int>("sayi");
        QTest::addColumn<int>("genislik");
        QTest::addColumn<QString>("metin");
        QTest::newRow("one digit") << 3 << 2 << "03";
        QTest::newRow("wide enough") << 12 << 2 << "12";
        QTest::newRow("wider than asked") << 2021 << 2 << "2021";
        QTest::newRow("zero") << 0 << 3 << "000";
    }
    void sifirDoldur() {
        QFETCH(int, sayi);
        QFETCH(int, genislik);
        QFETCH(QString, metin);
        QCOMPARE(SifirDoldur(sayi, genislik), metin);
    }
};

QTEST_MAIN(TestFisKontrol)
#include "tst_fiskontrol.moc"
