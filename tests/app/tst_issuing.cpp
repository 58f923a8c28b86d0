// The whole program issuing tickets under Xvfb on the demo database, with the clock of a Monday
// morning: a card tap issues a ticket from end to end, a second tap on the same page is not read,
// the duplicate question answered No and the plate path answered HAYIR leave everything as it was,
// and the journal tells that morning.
// Each test starts from the demo as written and makes the tickets it needs itself.
#include "DeskProcess.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using program::Desk;

namespace {

const QString kPazartesi = QStringLiteral("2026-12-14T08:03:00");

}  // namespace

class TestIssuing : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        const QString hata = desk_.prepare();
        QVERIFY2(hata.isEmpty(), qPrintable(hata));
    }

    // No tickets, trips, groups, printouts or journal of an earlier test.
    void init() {
        for (const char* tablo :
             {"krv_tamsel_hareketfisi", "Tracking_RouteTicket", "Tracking_RouteLog", "krv_FisGrup"})
            QVERIFY2(exec(QStringLiteral("DELETE FROM ") + QLatin1String(tablo)), tablo);
        QVERIFY(QDir(desk_.path(QStringLiteral("Fisler"))).removeRecursively());
        QVERIFY(QDir(desk_.path(QStringLiteral("Kayit"))).removeRecursively());
    }

    void cleanup() { desk_.stop(); }

    void tapIssuesATicketFromEndToEnd() {
        QVERIFY2(desk_.start(kPazartesi).isEmpty(), qPrintable(desk_.trace().all()));
        auto& trace = desk_.trace();
        QCOMPARE(trace.lastLabel(QStringLiteral("lblGrupNum2")), QStringLiteral("----"));
        pickFirstLine();
        const QString gidis = trace.lastLabel(QStringLiteral("lblSimdikiA"));
        const QString sonraki = trace.lastLabel(QStringLiteral("lblSonrakiA"));
        QCOMPARE(gidis, QStringLiteral("08:00"));

        const auto& kart = desk_.cards().at(0);
        QVERIFY(desk_.tap(kart.id));
        // "Hat Seçimine Dön" is ticked: back on line selection, the reader closed.
        QVERIFY2(trace.waitFor(QStringLiteral("^page 0$")).hasMatch(), qPrintable(trace.all()));
        QVERIFY2(trace.waitFor(QStringLiteral("^label lblGrupNum2 1 / 1$")).hasMatch(),
                 qPrintable(trace.all()));

        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM krv_tamsel_hareketfisi WHERE Durumu = 0")), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM krv_tamsel_hareketfisi WHERE Plaka = '%1' AND "
                                       "Gidis = '%2' AND FisGidisTS LIKE '2026-12-14 08:00:00%'")
                            .arg(kart.plate, gidis)),
                 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Tracking_RouteTicket WHERE RefFisKayitNo = "
                                       "(SELECT MAX(KayitNo) FROM krv_tamsel_hareketfisi)")),
                 2);
        // No printer: the ticket lands as a PDF and the message line says where.
        QTRY_COMPARE_WITH_TIMEOUT(
            QDir(desk_.path(QStringLiteral("Fisler"))).entryList({QStringLiteral("*.pdf")}).size(), 1, 5000);
        QVERIFY(desk_.trace().quietFor(300, QStringLiteral("^label lbl_cartokut .*$")).isEmpty());
        QVERIFY(desk_.tap(desk_.cards().at(1).id));
        QVERIFY2(trace.quietFor(800, QStringLiteral("^label lbl_cartokut .*$")).isEmpty(),
                 qPrintable(trace.all()));

        // The line has moved on to its next departure.
        pickFirstLine();
        QCOMPARE(trace.lastLabel(QStringLiteral("lblSimdikiA")), sonraki);
    }

    void secondTapOnTheSamePageIsNotRead() {
        QVERIFY2(desk_.start(kPazartesi).isEmpty(), qPrintable(desk_.trace().all()));
        auto& trace = desk_.trace();
        pickFirstLine();
        QVERIFY(desk_.click(QStringLiteral("cbxHatSecimineDon"), 0.1, 0.5));
        const int once = ticketCount();
        QVERIFY(desk_.tap(desk_.cards().at(2).id));
        QVERIFY2(trace
                     .waitFor(QStringLiteral("^label lbl_cartokut ") +
                              QRegularExpression::escape(desk_.cards().at(2).plate) + QStringLiteral("$"))
                     .hasMatch(),
                 qPrintable(trace.all()));
        QTRY_COMPARE_WITH_TIMEOUT(ticketCount(), once + 1, 5000);
        QVERIFY(desk_.tap(desk_.cards().at(1).id));
        QVERIFY2(trace.quietFor(1000, QStringLiteral("^(label lbl_cartokut|page) .*$")).isEmpty(),
                 qPrintable(trace.all()));
        QCOMPARE(ticketCount(), once + 1);
    }

    void duplicateAnsweredNoAndPlateAnsweredHayirChangeNothing() {
        QVERIFY2(desk_.start(kPazartesi).isEmpty(), qPrintable(desk_.trace().all()));
        auto& trace = desk_.trace();
        // One vehicle takes 08:00 by card; back on the line, the desk offers 08:10, and the arrow goes
        // back to 08:00.
        pickFirstLine();
        QCOMPARE(trace.lastLabel(QStringLiteral("lblSimdikiA")), QStringLiteral("08:00"));
        QVERIFY(desk_.tap(desk_.cards().at(0).id));
        QVERIFY2(trace.waitFor(QStringLiteral("^page 0$")).hasMatch(), qPrintable(trace.all()));
        QVERIFY2(trace.waitFor(QStringLiteral("^label lblGrupNum2 1 / 1$")).hasMatch(),
                 qPrintable(trace.all()));
        QTRY_COMPARE_WITH_TIMEOUT(
            QDir(desk_.path(QStringLiteral("Fisler"))).entryList({QStringLiteral("*.pdf")}).size(), 1, 5000);
        QCOMPARE(ticketCount(), 1);
        // Nothing more comes up; and the next click on the line, at the same spot as the first, must not
        // fall within the double-click time.
        QVERIFY2(trace.quietFor(600, QStringLiteral("^(page|modal) .*$")).isEmpty(), qPrintable(trace.all()));
        pickFirstLine();
        QTRY_COMPARE(trace.lastLabel(QStringLiteral("lblSimdikiA")), QStringLiteral("08:10"));
        QVERIFY(desk_.click(QStringLiteral("btnGeriA")));
        QVERIFY2(trace.waitFor(QStringLiteral("^label lblSimdikiA 08:00$")).hasMatch(),
                 qPrintable(trace.all()));
        const int once = ticketCount();

        // Plate path: the picker, the confirmation with EVET, then the duplicate question answered No.
        plateUpToConfirmation();
        QVERIFY(desk_.click(QStringLiteral("btnOK")));
        QVERIFY2(
            trace.waitFor(QStringLiteral("^message DİKKAT! .* plakalı minibüs 08:00 fişini daha önce almış"))
                .hasMatch(),
            qPrintable(trace.all()));
        QVERIFY(desk_.click(QStringLiteral("msgNo")));
        QVERIFY2(trace.waitFor(QStringLiteral("^page 0$")).hasMatch(), qPrintable(trace.all()));
        QCOMPARE(ticketCount(), once);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM krv_tamsel_hareketfisi WHERE Durumu = 1")), 0);
        pickFirstLine();
        QCOMPARE(trace.lastLabel(QStringLiteral("lblSimdikiA")), QStringLiteral("08:00"));

        // HAYIR in the confirmation: nothing happens, the card page stays as it was.
        const QString simdi = trace.lastLabel(QStringLiteral("lbl_cartokut"));
        plateUpToConfirmation();
        QVERIFY(desk_.click(QStringLiteral("btnCancel")));
        QVERIFY2(
            trace.quietFor(1000, QStringLiteral("^(label lbl_cartokut|page|message|modal) .*$")).isEmpty(),
            qPrintable(trace.all()));
        QCOMPARE(trace.lastLabel(QStringLiteral("lbl_cartokut")), simdi);
        QCOMPARE(ticketCount(), once);

        // The journal: the start-up, the line, the card and its ticket with where it went, the line
        // again, and the refused tap with the question and the answer given.
        const QString plaka = QRegularExpression::escape(desk_.cards().at(0).plate);
        journalFollows({
            QStringLiteral("Açılış: sürüm [0-9.]+, veritabanı SQLite ") +
                QRegularExpression::escape(
                    QDir::toNativeSeparators(desk_.path(QStringLiteral("demo.sqlite")))) +
                QStringLiteral(", firma \\d+"),
            QStringLiteral("Hat: \\d+ \\S.*"),
            QStringLiteral("Kart: ") + desk_.cards().at(0).id + QStringLiteral(" -> ") + plaka,
            QStringLiteral("Fiş: no \\d+, ") + plaka + QStringLiteral(", hat \\d+, kalkış 08:00, PDF: ") +
                QRegularExpression::escape(QDir::toNativeSeparators(desk_.path(QStringLiteral("Fisler")))) +
                QStringLiteral(".+\\.pdf"),
            QStringLiteral("Hat: \\d+ \\S.*"),
            QStringLiteral("Soru: DİKKAT! ") + plaka +
                QStringLiteral(
                    " plakalı minibüs 08:00 fişini daha önce almış\\. +/ Bu fişi iptal edip .* -> Hayır"),
            QStringLiteral("Ret: aynı seferin fişi var \\(") + plaka +
                QStringLiteral(" 08:00\\), cevap Hayır"),
        });
    }

  private:
    // The day's journal holds lines matching these, in this order, each stamped with its time; other
    // lines may come between.
    void journalFollows(const QStringList& expected) {
        QFile f(desk_.path(QStringLiteral("Kayit/2026-12-14.log")));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        qsizetype at = 0;
        for (const QString& e : expected) {
            const QRegularExpression re(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} ") + e +
                                        QLatin1Char('$'));
            while (at < lines.size() && !re.match(lines.at(at)).hasMatch()) ++at;
            QVERIFY2(at < lines.size(),
                     qPrintable(e + QStringLiteral("\n---\n") + lines.join(QLatin1Char('\n')).right(600)));
            ++at;
        }
    }

    void pickFirstLine() {
        QVERIFY2(desk_.pickFirstLine(), qPrintable(desk_.trace().all()));
        QTRY_VERIFY(!desk_.trace().lastLabel(QStringLiteral("lblSimdikiA")).isEmpty());
    }

    // "Plaka Seç", the first plate with "SEÇ", up to the confirmation dialog.
    void plateUpToConfirmation() {
        auto& trace = desk_.trace();
        QVERIFY(desk_.click(QStringLiteral("Panel9")));
        QVERIFY2(trace.waitFor(QStringLiteral("^modal frmPlakaSec ")).hasMatch(), qPrintable(trace.all()));
        QVERIFY(desk_.click(QStringLiteral("btnOK")));
        QVERIFY2(trace.waitFor(QStringLiteral("^modal dlgFisOnay Fiş Onay$")).hasMatch(),
                 qPrintable(trace.all()));
    }

    int ticketCount() {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM krv_tamsel_hareketfisi WHERE Durumu = 0"));
    }

    bool exec(const QString& sql) { return desk_.exec(sql); }
    int scalar(const QString& sql) { return desk_.scalar(sql); }

    Desk desk_;
};

QTEST_GUILESS_MAIN(TestIssuing)
#include "tst_issuing.moc"
