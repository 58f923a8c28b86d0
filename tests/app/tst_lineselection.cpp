// Picking a line on the main window: the slot it selects, the card page it shows and the reader link
// it opens; a line without a slot in today's timetable; a line list that cannot be read.
#include "AnaSayfa.h"
#include "Clock.h"
#include "Connection.h"
#include "GunAdlari.h"
#include "Messages.h"
#include "PrinterChoice.h"
#include "Query.h"
#include "support/DeskFixture.h"
#include "support/StartWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace dolvera;

namespace {

const QDateTime kSimdi(QDate(2021, 3, 24), QTime(7, 20, 30));  // a Wednesday

QString text(TFrm_main& w, const char* name) {
    return w.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

}  // namespace

class TestLineSelection : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        Clock::setFixed(kSimdi);
        // A real serial line for the reader: a socat pty pair.
        socat_.start(QStringLiteral("socat"),
                     {QStringLiteral("pty,raw,echo=0,link=") + dir_.filePath("desk"),
                      QStringLiteral("pty,raw,echo=0,link=") + dir_.filePath("tap")});
        QVERIFY(socat_.waitForStarted());
        for (int i = 0; i < 100 && !QFile::exists(dir_.filePath("tap")); ++i) QTest::qWait(50);
        QVERIFY(QFile::exists(dir_.filePath("desk")));

        // Eleven lines: only the first ten get a slot. Line 1 runs every 30 minutes from 06:00.
        QList<fixture::Line> lines;
        for (int i = 1; i <= 11; ++i) lines.append({100 + i, QStringLiteral("Hat %1").arg(i)});
        QVERIFY(
            fixture::writeLocalSettings(dir_.path(), fixture::kFirmaNo, QString(), dir_.filePath("desk")));
        QVERIFY(fixture::writeDatabaseSettings(dir_.path(),
                                               QStringLiteral("Provider=SQLite;Data Source=desk.sqlite")));
        QCOMPARE(fixture::writeSqliteDatabase(dir_.path(), QStringLiteral("desk.sqlite"), fixture::kFirmaNo,
                                              lines, {QStringLiteral("34 ABC 12")}),
                 QString());
        Connection db(dir_.path());
        db.settings().database = QStringLiteral("Provider=SQLite;Data Source=desk.sqlite");
        db.open();
        Query plan(
            db, QStringLiteral("plan"),
            {QStringLiteral(
                 "INSERT INTO dbo.krv_tamsel_pro_kalkisplani (HatNo, GunKodu, SureDK, "
                 "BaslamaSaati, Drk1, Drk2, Drk3, Drk4, Drk5, Drk6, Drk7, Drk8, Drk9, Drk10, FirmaNo)"),
             QStringLiteral("VALUES (101, :Gun, 30, :Bas, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, :Firma)")});
        plan.setParam(QStringLiteral("Gun"), GunKodu(kSimdi.date()));
        plan.setParam(QStringLiteral("Bas"), QDateTime(QDate(1899, 12, 30), QTime(6, 0)));
        plan.setParam(QStringLiteral("Firma"), fixture::kFirmaNo);
        plan.exec();
    }

    void cleanupTestCase() {
        socat_.terminate();
        socat_.waitForFinished(3000);
        Clock::reset();
    }

    void pickLines() {
        TFrm_main w(dir_.path(), {});
        QVERIFY(fixture::startWindow(w));
        QCOMPARE(w.tarifeler().HatSayisi, 10);
        auto* pages = w.findChild<QTabWidget*>(QStringLiteral("PageControl1"));

        // Line 1: its slot, its departures around now, the reader open.
        w.qryHatlar().moveTo(0);
        w.HatSec();
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(w.tarifeler().SeciliHat, 1);
        QCOMPARE(text(w, "DBText2"), QStringLiteral("Hat 1"));
        QCOMPARE(text(w, "lblOncekiA") + " " + text(w, "lblSimdikiA") + " " + text(w, "lblSonrakiA"),
                 QStringLiteral("06:30 07:00 07:30"));
        QVERIFY(w.comm().isOpen());

        // Back: page 0, "****", reader closed.
        w.HatSecimineDon();
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(text(w, "lbl_cartokut"), QStringLiteral("****"));
        QVERIFY(!w.comm().isOpen());

        // The eleventh line has no slot: its own name, no departures of line 1, the reader stays closed.
        w.qryHatlar().moveTo(10);
        w.HatSec();
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(w.tarifeler().SeciliHat, 0);
        QCOMPARE(text(w, "DBText2"), QStringLiteral("Hat 11"));
        QCOMPARE(text(w, "lblOncekiA") + text(w, "lblSimdikiA") + text(w, "lblSonrakiA"),
                 QStringLiteral("---"));
        QCOMPARE(text(w, "lbl_cartokut"), QStringLiteral("DİKKAT! Bu hat bugünkü tarifede yok."));
        QVERIFY(!w.comm().isOpen());

        // A line list that cannot be read: the message, nothing else.
        w.HatSecimineDon();
        w.qryHatlar().close();
        MessageRecorder messages;
        w.HatSec();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("DİKKAT! Hattın listesi açılamıyor.")});
        w.close();
    }

    // "Boş Fiş" with the auto box: one blank ticket per remaining departure, then the box unticks
    // itself. Without a printer the ticket is kept as a PDF and the message line says where.
    void blankTickets() {
        TFrm_main w(dir_.path(), {});
        QSignalSpy started(&w, &TFrm_main::startupFinished);
        w.show();
        QVERIFY(started.wait(30000));
        w.qryHatlar().moveTo(0);
        w.HatSec();
        HatTarifesi& hat = w.tarifeler().hat(1);
        QVERIFY(hat.SeferSayisi > 3);

        QStringList printed;  // the departure of each blank ticket, from its first stop row
        w.fisYazici().setCikis([&printed](const Report& r) { printed << r.text(QStringLiteral("qrlDA1")); });
        hat.AktifSefer = hat.SeferSayisi - 2;
        auto* oto = w.findChild<QCheckBox*>(QStringLiteral("cbxOtoBosFis"));
        oto->setChecked(true);
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("BitBtn2")), Qt::LeftButton);
        QCOMPARE(printed,
                 (QStringList{hat.KalkisSaati(hat.SeferSayisi - 2), hat.KalkisSaati(hat.SeferSayisi - 1),
                              hat.KalkisSaati(hat.SeferSayisi)}));
        QVERIFY(!oto->isChecked());
        QCOMPARE(hat.AktifSefer, hat.SeferSayisi);
        QVERIFY(!w.comm().isOpen());  // a blank ticket closes the reader

        // No printer: the ticket lands in Fisler/ and the message line names it.
        const PrinterChoice noPrinter("none");
        w.fisYazici().setCikis({});
        const QDir fisler(dir_.filePath(QStringLiteral("Fisler")));
        const int before = fisler.exists() ? int(fisler.entryList({QStringLiteral("*.pdf")}).size()) : 0;
        QVERIFY(w.BosFisYazdir());
        const QStringList pdfs = fisler.entryList({QStringLiteral("*.pdf")});
        QCOMPARE(pdfs.size(), before + 1);
        QVERIFY2(w.statusBar()->currentMessage().contains(QStringLiteral("Fisler")),
                 qPrintable(w.statusBar()->currentMessage()));
        w.close();
    }

  private:
    QTemporaryDir dir_;
    QProcess socat_;
};

QTEST_MAIN(TestLineSelection)
#include "tst_lineselection.moc"
