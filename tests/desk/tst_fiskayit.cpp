// The ticket record, the trip registration and the groups on a real embedded database, with the clock
// fixed on Thursday 25 March 2021, 07:20 (Istanbul, UTC+3): what the ticket row holds, whose number
// the desk gets back, the trip legs the tracking stand-in writes, groups, and the refusal of a second
// valid ticket of one departure.
#include "Clock.h"
#include "DeskStatements.h"
#include "FisKayit.h"
#include "FisKontrol.h"
#include "GrupDurumu.h"
#include "HatTarifeleri.h"
#include "Listeler.h"
#include "Masa.h"
#include "Messages.h"
#include "Settings.h"
#include "SqlServerDialect.h"
#include "TestDb.h"

#include <QtTest>

using namespace dolvera;
using namespace masa;

class TestFisKayit : public QObject {
    Q_OBJECT
  private slots:
    void init() { Clock::setFixed(QDateTime(kBugun, QTime(7, 20))); }
    void cleanup() { Clock::reset(); }

    // A three-stop line: all ten stop names and times are written, the seven unused ones as empty
    // texts (not NULL), and the row is the desk's own.
    void ticketRowCopiesTheDeparture() {
        Masa m;
        QVERIFY(m.kaydet());
        QVERIFY(m.kayit.FisNo > 0);
        QVERIFY(m.kayit.reddetmeMetni().isEmpty());
        QStringList kolonlar{"Plaka",     "HatNo",           "Gidis",        "Donus",           "Durumu",
                             "FirmaNo",   "FisGidisRouteID", "FisGidisTS",   "FisDonusRouteID", "FisDonusTS",
                             "drkSayisi", "TarihSaat",       "progVersiyonu"};
        for (int k = 1; k <= 10; ++k) kolonlar << QStringLiteral("drkAdi%1").arg(k);
        for (int k = 1; k <= 10; ++k) kolonlar << QStringLiteral("drkSaat%1").arg(k);
        const QList<QVariantList> rows = m.satirlar(
            "SELECT * FROM dbo.krv_tamsel_hareketfisi WHERE KayitNo = " + QString::number(m.kayit.FisNo),
            kolonlar);
        QCOMPARE(rows.size(), 1);
        const QVariantList& r = rows[0];
        QVariantList beklenen{kPlaka,
                              12,
                              "07:30",
                              "08:10",
                              0,
                              1,
                              501,
                              QDateTime(kBugun, QTime(7, 30)),
                              502,
                              QDateTime(kBugun, QTime(8, 10)),
                              3,
                              QDateTime(kBugun, QTime(7, 20)),
                              kVersiyon,
                              "Merkez",
                              QString::fromUtf8("Çarşı"),
                              "Sanayi"};
        for (int k = 4; k <= 10; ++k) beklenen << "";
        beklenen << "07:30"
                 << "07:40"
                 << "07:55";
        for (int k = 4; k <= 10; ++k) beklenen << "";
        QCOMPARE(r.size(), beklenen.size());
        for (int i = 0; i < r.size(); ++i) {
            QVERIFY2(!r[i].isNull(), qPrintable(kolonlar[i] + " is NULL"));
            QVERIFY2(r[i].toString() == beklenen[i].toString(),
                     qPrintable(kolonlar[i] + ": " + r[i].toString() + " != " + beklenen[i].toString()));
        }
    }

    // Another desk writes a ticket of the same line right after ours, before anything could read the
    // largest number: the desk still gets its own row's number.
    void ticketNumberIsTheDesksOwnRow() {
        Masa m;
        m.t.afterInserts("baska_masa", "dbo.krv_tamsel_hareketfisi", "NEW.Plaka <> '06 XX 99'",
                         "INSERT INTO dbo.krv_tamsel_hareketfisi (TarihSaat, Plaka, HatNo, Gidis, FirmaNo, "
                         "FisGidisTS)\nVALUES (NEW.TarihSaat, '06 XX 99', NEW.HatNo, '09:00', NEW.FirmaNo, "
                         "NEW.FisGidisTS)");
        QVERIFY(m.kaydet());
        QCOMPARE(m.t.scalar("SELECT Plaka FROM dbo.krv_tamsel_hareketfisi WHERE KayitNo = :K",
                            {{"K", m.kayit.FisNo}})
                     .toString(),
                 kPlaka);
        QVERIFY(m.t.scalar("SELECT Max(KayitNo) FROM dbo.krv_tamsel_hareketfisi WHERE HatNo = 12").toInt() >
                m.kayit.FisNo);
    }

    // The trip legs as the tracking stand-in stores them: outbound first, RouteDate in UTC, the same
    // vehicle, ticket and group on both; a leg without a route is not sent.
    void tripLegs_data() {
        QTest::addColumn<int>("hatNo");
        QTest::addColumn<int>("sureTuru");
        QTest::addColumn<QString>("kalkis");
        QTest::addColumn<QString>("donus");
        QTest::addColumn<QStringList>("legs");
        QTest::newRow("both routes") << 12 << 1 << "07:30"
                                     << "08:10"
                                     << QStringList{"1 501 04:30:00 ref=fis g0/1",
                                                    "1 502 05:10:00 ref=fis g0/1"};
        QTest::newRow("no return route") << 14 << 1 << "07:30"
                                         << "08:10" << QStringList{"1 601 04:30:00 ref=fis g0/1"};
        QTest::newRow("line in seconds")
            << 12 << 0 << "07:30:15"
            << "08:10:45" << QStringList{"1 501 04:30:15 ref=fis g0/1", "1 502 05:10:45 ref=fis g0/1"};
    }
    void tripLegs() {
        QFETCH(int, hatNo);
        QFETCH(int, sureTuru);
        QFETCH(QString, kalkis);
        QFETCH(QString, donus);
        QFETCH(QStringList, legs);
        Masa m;
        MessageRecorder mesajlar;
        m.secili(hatNo, sureTuru, {QStringLiteral("Merkez")}, kalkis, donus, {0});
        QVERIFY(m.kaydet());
        QVERIFY(m.kayit.SeferKaydet(QString::number(hatNo), kalkis, donus));
        QCOMPARE(m.seferler(), legs);
        QStringList log = legs;
        for (QString& l : log) l = l.section(' ', 0, 3);
        QCOMPARE(m.seferler(QStringLiteral("Tracking.RouteLog")), log);
        QCOMPARE(mesajlar.texts(), QStringList());
        QCOMPARE(m.qryHatlar.value(QStringLiteral("HatNo")).toInt(), hatNo);
    }

    // @RouteDate is built as text; the production server gets it as a date-time value, so the
    // server's date format cannot misread it.
    void routeDateReachesTheServerAsDateTime() {
        QCOMPARE(SqlServerDialect().bindValue(QStringLiteral("2021-03-25 07:30")),
                 QVariant(QDateTime(kBugun, QTime(7, 30))));
    }

    // One leg returns the number of the trip row it wrote, even when another desk's trip was written
    // right after it; a route of 0 or less sends nothing.
    void legReturnsItsOwnTrip() {
        Masa m;
        MessageRecorder mesajlar;
        QVERIFY(m.kaydet());
        QCOMPARE(m.kayit.RotaSeferKaydet(0, QStringLiteral("07:30"), Clock::now()), -1);
        QCOMPARE(m.kayit.RotaSeferKaydet(-5, QStringLiteral("07:30"), Clock::now()), -1);
        QCOMPARE(m.seferler(), QStringList());
        m.t.afterInserts(
            "baska_masa", "Tracking.RouteTicket", "NEW.DeviceId = 1",
            "INSERT INTO Tracking.RouteTicket (DeviceId, RouteDate, RouteId) VALUES (2, NEW.RouteDate, 9)");
        const int no = m.kayit.RotaSeferKaydet(501, QStringLiteral("07:30"), Clock::now());
        QCOMPARE(no, m.t.scalar("SELECT Id FROM Tracking.RouteTicket WHERE DeviceId = 1").toInt());
        QVERIFY(m.t.scalar("SELECT Max(Id) FROM Tracking.RouteTicket").toInt() > no);
        QCOMPARE(mesajlar.texts(), QStringList());
    }

    // The procedure refuses the outbound leg: "HATA:" with its text, the return leg is still sent and
    // the ticket stays valid.
    void rejectedOutboundLeg() {
        Masa m;
        MessageRecorder mesajlar;
        QVERIFY(m.kaydet());
        m.t.refuse("rota_kapali", "INSERT", "Tracking.RouteTicket", "NEW.RouteId = 501", "Rota 501 kapalı");
        QVERIFY(m.kayit.SeferKaydet(QStringLiteral("12"), QStringLiteral("07:30"), QStringLiteral("08:10")));
        QCOMPARE(mesajlar.texts(), QStringList{QString::fromUtf8("HATA:Rota 501 kapalı")});
        QCOMPARE(mesajlar.kinds(), QList<Messages::Kind>{Messages::Kind::Error});
        QCOMPARE(m.seferler(), QStringList{"1 502 05:10:00 ref=fis g0/1"});
        QCOMPARE(m.seferler(QStringLiteral("Tracking.RouteLog")), QStringList{"1 502 05:10:00 ref=fis"});
        QCOMPARE(m.t.scalar("SELECT Durumu FROM dbo.krv_tamsel_hareketfisi WHERE KayitNo = :K",
                            {{"K", m.kayit.FisNo}})
                     .toInt(),
                 0);
    }

    // A line number not in the line list registers nothing, silently; a failure outside the legs (the
    // line list cannot be opened) is a warning and false.
    void tripRegistrationFailures() {
        Masa m;
        MessageRecorder mesajlar;
        QVERIFY(m.kaydet());
        QVERIFY(!m.kayit.SeferKaydet(QStringLiteral("99"), QStringLiteral("07:30"), QStringLiteral("08:10")));
        QVERIFY(
            !m.kayit.SeferKaydet(QStringLiteral("012"), QStringLiteral("07:30"), QStringLiteral("08:10")));
        QCOMPARE(mesajlar.texts(), QStringList());

        m.qryHatlar.close();
        m.ayar.Hatnolari = QStringLiteral("12;14");
        QVERIFY(!m.kayit.SeferKaydet(QStringLiteral("12"), QStringLiteral("07:30"), QStringLiteral("08:10")));
        QCOMPARE(mesajlar.texts().size(), 1);
        QVERIFY2(
            mesajlar.texts()[0].startsWith(QString::fromUtf8("DİKKAT! Sefer kayıt hatası:Vesmodolvera.ini")),
            qPrintable(mesajlar.texts()[0]));
        QCOMPARE(mesajlar.kinds(), QList<Messages::Kind>{Messages::Kind::Warning});
        QCOMPARE(m.seferler(), QStringList());
    }

    // The group buttons open a group row of the firm with the button's type; its number is the row's
    // own, the counter reads "type / 1", and later trips carry the group.
    void groups_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("sayac");
        QTest::newRow("TEK") << 1 << "1 / 1";
        QTest::newRow("İKİLİ") << 2 << "2 / 1";
        QTest::newRow("ÜÇLÜ") << 3 << "3 / 1";
    }
    void groups() {
        QFETCH(int, n);
        QFETCH(QString, sayac);
        Masa m;
        QCOMPARE(GrupSayaci(m.grup), QStringLiteral("1 / 1"));
        m.t.exec(
            "INSERT INTO [dbo].[krv_FisGrup] ([FirmaNo],[GrupType],[TarihSaat]) VALUES (2, 1, GetDate())");
        m.grup.GrupSiraNo = 4;
        m.kayit.GrupSec(n);
        QCOMPARE(GrupSayaci(m.grup), sayac);
        QCOMPARE(m.grup.GrupType, n);
        QCOMPARE(m.grup.GrupSiraNo, 1);
        const QList<QVariantList> rows = m.satirlar("SELECT * FROM [dbo].[krv_FisGrup] WHERE FirmaNo = 1",
                                                    {"GrupNo", "GrupType", "TarihSaat"});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toInt(), m.grup.GrupNo);
        QCOMPARE(rows[0][1].toInt(), n);
        QCOMPARE(rows[0][2].toDateTime(), QDateTime(kBugun, QTime(7, 20)));

        const int onceki = m.grup.GrupNo;
        m.kayit.GrupSec(n);
        QVERIFY(m.grup.GrupNo > onceki);
        QVERIFY(m.kaydet());
        QVERIFY(m.kayit.SeferKaydet(QStringLiteral("12"), QStringLiteral("07:30"), QStringLiteral("08:10")));
        const QString g = QStringLiteral(" g%1/1").arg(m.grup.GrupNo);
        QCOMPARE(m.seferler(), (QStringList{"1 501 04:30:00 ref=fis" + g, "1 502 05:10:00 ref=fis" + g}));
    }

    // A group row that cannot be written gives group number 0, the "no group" trips already carry,
    // without a message; the button still sets the type.
    void groupFailureGivesNoGroup() {
        Masa m;
        MessageRecorder mesajlar;
        m.grup.GrupNo = 7;
        m.t.refuse("grup_yok", "INSERT", "dbo.krv_FisGrup", "1 = 1", "kapalı");
        QCOMPARE(m.kayit.GrupAc(), 0);
        m.kayit.GrupSec(3);
        QCOMPARE(m.grup.GrupNo, FisKayit::kGrupYok);
        QCOMPARE(GrupSayaci(m.grup), QStringLiteral("3 / 1"));
        QCOMPARE(mesajlar.texts(), QStringList());
    }

    // A second valid ticket of the same departure is refused by the database: false, nothing written,
    // a text naming the departure, its holder and where to cancel it; also when the holder's plate has
    // left the firm (the duplicate check does not see such a ticket). Anything that is not that same
    // departure is issued.
    void secondValidTicketRefused_data() {
        QTest::addColumn<QString>("ilkFis");  // run after the first ticket is written
        QTest::addColumn<bool>("reddedilir");
        QTest::newRow("same departure, other vehicle") << "" << true;
        QTest::newRow("holder's plate left the firm")
            << "UPDATE Stock.Device SET FirmId = 2 WHERE LicensePlate = '17 TK 1021'" << true;
        const QString fis = QStringLiteral("UPDATE dbo.krv_tamsel_hareketfisi SET ");
        QTest::newRow("first one cancelled") << fis + "Durumu = 1" << false;
        QTest::newRow("other day") << fis + "FisGidisTS = '2021-03-24 07:30:00.000'" << false;
        QTest::newRow("other line") << fis + "HatNo = 14" << false;
        QTest::newRow("other firm") << fis + "FirmaNo = 2" << false;
        QTest::newRow("other departure") << fis + "Gidis = '07:45'" << false;
    }
    void secondValidTicketRefused() {
        QFETCH(QString, ilkFis);
        QFETCH(bool, reddedilir);
        Masa m;
        QVERIFY(m.kaydet(kPlaka));
        if (!ilkFis.isEmpty()) m.t.exec(ilkFis);
        Clock::setFixed(QDateTime(kBugun, QTime(7, 26, 5)));
        const int once = m.t.scalar("SELECT COUNT(*) FROM dbo.krv_tamsel_hareketfisi").toInt();
        const bool yazildi = m.kaydet(QStringLiteral("17 TK 2042"));
        QCOMPARE(yazildi, !reddedilir);
        QCOMPARE(m.t.scalar("SELECT COUNT(*) FROM dbo.krv_tamsel_hareketfisi").toInt(),
                 once + (reddedilir ? 0 : 1));
        if (reddedilir) {
            QCOMPARE(m.kayit.FisNo, -1);
            QCOMPARE(m.kayit.reddetmeMetni(),
                     QString::fromUtf8("12 numaralı hattın (Merkez - Sanayi) 25.03.2021 tarihli 07:30 seferi "
                                       "için 17 TK 1021 plakalı araca 25.03.2021 07:20:00 saatinde verilmiş "
                                       "geçerli bir fiş var. Fiş verilmedi.\r\nBu sefere fiş vermek için "
                                       "önce o fişi \"Günlük Fiş Listesi\" penceresinden iptal ediniz."));
        } else {
            QVERIFY(m.kayit.reddetmeMetni().isEmpty());
            QCOMPARE(m.t.scalar("SELECT Plaka FROM dbo.krv_tamsel_hareketfisi WHERE KayitNo = :K",
                                {{"K", m.kayit.FisNo}})
                         .toString(),
                     QStringLiteral("17 TK 2042"));
        }
    }

    // A refusal whose holder cannot be read any more (cancelled at once by another desk, or the read
    // fails) is still a refusal; the text then names no plate.
    void refusalWithoutAHolder() {
        Masa m;
        m.t.refuse("baska_masa", "INSERT", "dbo.krv_tamsel_hareketfisi", "1 = 1",
                   "UNIQUE constraint failed: krv_tamsel_hareketfisi.FirmaNo, krv_tamsel_hareketfisi.HatNo, "
                   "krv_tamsel_hareketfisi.Gidis, krv_tamsel_hareketfisi.FisGidisTS");
        QVERIFY(!m.kaydet());
        QCOMPARE(
            m.kayit.reddetmeMetni(),
            QString::fromUtf8("12 numaralı hattın (Merkez - Sanayi) 25.03.2021 tarihli 07:30 seferi için "
                              "geçerli bir fiş zaten var. Fiş verilmedi.\r\nBu sefere fiş vermek için "
                              "önce o fişi \"Günlük Fiş Listesi\" penceresinden iptal ediniz."));
    }

    // Only the guard's refusal is a "no"; every other failure of the insert is an error, and the text of
    // the next refusal does not linger after a success.
    void otherInsertFailuresAreErrors() {
        Masa m;
        QVERIFY_THROWS_EXCEPTION(
            DbError, m.kayit.FisKaydet(kPlaka, QStringLiteral("on iki"), "07:30", "08:10", 501, 502,
                                       QDateTime(kBugun, QTime(7, 30)), QDateTime()));
        m.t.refuse("disk_dolu", "INSERT", "dbo.krv_tamsel_hareketfisi", "NEW.Plaka = '34 ZZ 1'",
                   "UNIQUE constraint failed: krv_tamsel_hareketfisi.KayitNo");
        QVERIFY_THROWS_EXCEPTION(DbError, m.kaydet(QStringLiteral("34 ZZ 1")));
        QCOMPARE(m.gecerliFisler(), 0);
        QVERIFY(m.kaydet());
        QVERIFY(!m.kaydet());
        QVERIFY(!m.kayit.reddetmeMetni().isEmpty());
        m.t.exec("UPDATE dbo.krv_tamsel_hareketfisi SET Durumu = 1");
        QVERIFY(m.kaydet());
        QVERIFY(m.kayit.reddetmeMetni().isEmpty());
    }

    // The checks and the bell list read the ticket table through an index, so they stay quick on a
    // large table (bench/ticketchecks has the figures).
    void checksReadThroughIndexes_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("index");
        QTest::newRow("duplicate check") << qryEskiKayitLines() << QString::fromLatin1(kCiftFisIndeksi);
        QTest::newRow("holder of a refused departure")
            << qryFisSahibiLines() << QString::fromLatin1(kCiftFisIndeksi);
        QTest::newRow("near-ticket check")
            << qryYakinKayitLines() << "IX_krv_tamsel_hareketfisi_Plaka_FisGidisTS";
        QTest::newRow("bell list") << qryZilLines() << "IX_krv_tamsel_hareketfisi_FirmaNo_TarihSaat";
        QTest::newRow("daily list") << qryFislerLines() << "IX_krv_tamsel_hareketfisi_FirmaNo_TarihSaat";
    }
    void checksReadThroughIndexes() {
        QFETCH(QStringList, lines);
        QFETCH(QString, index);
        Masa m;
        QVERIFY(m.kaydet());
        const bool server = TestDb::onServer();
        // The server's planner chooses among indexes by cost, which on a table of a few rows says
        // little; with sequential scans switched off it still takes one when no index serves the
        // statement, so there the ticket table must be read through an index.
        if (server)
            Query(*m.t.db, QStringLiteral("noseq"), {QStringLiteral("SET enable_seqscan = off")}).exec();
        lines[0].prepend(server ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN "));
        Query q(*m.t.db, QStringLiteral("plan"), lines);
        for (const QString& p : q.paramNames())
            q.setParam(p, p.startsWith('T') || p.endsWith(QStringLiteral("TS")) ? QVariant(Clock::now())
                                                                                : QVariant(1));
        q.open();
        QStringList plan;
        for (int r = 0; r < q.recordCount(); ++r)
            plan << q.value(r, server ? 0 : q.columnIndex(QStringLiteral("detail"))).toString();
        if (server) {
            const QString all = plan.join(QStringLiteral("; "));
            QVERIFY2(
                all.contains(QRegularExpression(QStringLiteral(
                    "(Index (Only )?Scan using|Bitmap Index Scan on) \\w+ on krv_tamsel_hareketfisi\\b"))) &&
                    !all.contains(QStringLiteral("Seq Scan on krv_tamsel_hareketfisi")),
                qPrintable(all));
            return;
        }
        const QString ticketTable =
            plan.filter(QRegularExpression(QStringLiteral("^\\w+ (A|krv_tamsel_hareketfisi)\\b"))).join(';');
        QVERIFY2(ticketTable.startsWith(QStringLiteral("SEARCH")) &&
                     ticketTable.contains(QStringLiteral("USING INDEX ") + index + ' '),
                 qPrintable(plan.join("; ")));
    }

    // What each database says when the guard refuses a row, and texts that only look alike.
    void refusalTexts_data() {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<bool>("ret");
        QTest::newRow("SQL Server 2601")
            << "[FreeTDS][SQL Server]Cannot insert duplicate key row in object 'dbo.krv_tamsel_hareketfisi' "
               "with unique index 'UX_krv_tamsel_hareketfisi_ValidDeparture'. The duplicate key value is (1, "
               "12, 07:30, Mar 25 2021 7:30AM). [FreeTDS][SQL Server]The statement has been terminated."
            << true;
        QTest::newRow("SQL Server, Turkish login")
            << "'dbo.krv_tamsel_hareketfisi' nesnesine 'ux_krv_tamsel_hareketfisi_validdeparture' benzersiz "
               "dizini ile yinelenen anahtar satırı eklenemez."
            << true;
        QTest::newRow("SQLite") << "UNIQUE constraint failed: krv_tamsel_hareketfisi.FirmaNo, "
                                   "krv_tamsel_hareketfisi.HatNo, krv_tamsel_hareketfisi.Gidis, "
                                   "krv_tamsel_hareketfisi.FisGidisTS"
                                << true;
        QTest::newRow("other unique index")
            << "Cannot insert duplicate key row in object "
               "'dbo.krv_tamsel_hatlar' with unique index 'UX_krv_tamsel_hatlar_HatNo'."
            << false;
        QTest::newRow("SQLite key") << "UNIQUE constraint failed: krv_tamsel_hareketfisi.KayitNo" << false;
        QTest::newRow("locked") << "database is locked" << false;
    }
    void refusalTexts() {
        QFETCH(QString, metin);
        QFETCH(bool, ret);
        QCOMPARE(CiftFisReddi(metin), ret);
    }
};

QTEST_GUILESS_MAIN(TestFisKayit)
#include "tst_fiskayit.moc"
