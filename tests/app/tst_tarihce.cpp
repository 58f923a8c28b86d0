// The ticket history from the main window after a real start-up: a double click on the bell list
// opens it modally on the desk's own database and firm, and closing it refreshes the bell list. Once
// in this process, once as a person meets it: the program under Xvfb on the demo database.
#include "AnaSayfa.h"
#include "Clock.h"
#include "Connection.h"
#include "DeskProcess.h"
#include "Messages.h"
#include "Query.h"
#include "support/DeskFixture.h"
#include "support/StartWindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace dolvera;

namespace {

const QDate kGun(2021, 3, 24);
const QDateTime kSimdi(kGun, QTime(10, 15, 20));
const QString kPazartesi = QStringLiteral("2026-12-14T08:03:00");

}  // namespace

class TestTarihce : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        Clock::setFixed(kSimdi);
        QCOMPARE(fixture::writeStartingDesk(dir_.path()), QString());
        // One ticket in the bell list's hour, one issued early in the morning.
        QCOMPARE(fixture::writeTickets(dir_.path(), {{QDateTime(kGun, QTime(10, 5)), "10:20", "34 ABC 12"},
                                                     {QDateTime(kGun, QTime(6, 0)), "06:30", "06 XY 5"}}),
                 QString());
    }

    void cleanupTestCase() { Clock::reset(); }

    void zilListesiCiftTiklama() {
        TFrm_main w(dir_.path(), {});
        QVERIFY(fixture::startWindow(w));
        auto* zil = w.findChild<QTableView*>(QStringLiteral("DBGrid5"));
        QCOMPARE(zil->model()->rowCount(), 1);

        // In the window: the day's two tickets; the 10:20 one is cancelled, then "Kapat".
        MessageRecorder mesajlar;
        QStringList pencereler;
        QStringList listeler;
        QTimer pencerede;
        pencerede.setInterval(20);
        connect(&pencerede, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d->objectName() != QStringLiteral("frmTickets") || !d->isVisible()) return;
            pencereler << d->windowTitle();
            auto* liste = d->findChild<QTableView*>(QStringLiteral("grdListe"));
            QStringList satirlar;
            for (int r = 0; r < liste->model()->rowCount(); ++r)
                satirlar << liste->model()->index(r, 0).data().toString();
            listeler << satirlar.join(QLatin1Char(','));
            if (liste->model()->rowCount() == 2) {
                liste->setCurrentIndex(liste->model()->index(1, 0));
                mesajlar.answer(true);
                d->findChild<QAction*>(QStringLiteral("mitSil"))->trigger();
            }
            d->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        });
        pencerede.start();
        QTest::mouseDClick(zil->viewport(), Qt::LeftButton, {},
                           zil->visualRect(zil->model()->index(0, 0)).center());
        QCOMPARE(pencereler, QStringList{"Günlük Fiş Listesi"});
        QCOMPARE(listeler, QStringList{"06:30,10:20"});
        QCOMPARE(mesajlar.texts().value(1), QStringLiteral("Fiş Silindi."));
        QCOMPARE(zil->model()->rowCount(), 0);  // refreshed as the window closed

        // An empty bell list opens it all the same.
        QTest::mouseDClick(zil->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        pencerede.stop();
        QCOMPARE(pencereler.size(), 2);
        QCOMPARE(listeler.last(), QStringLiteral("06:30"));
        w.close();
    }

    // A card issues a ticket; the bell list's double click opens the window, "Fiş Sil" cancels the
    // ticket with its trip, and "Kapat" leaves an empty bell list.
    void programda() {
        program::Desk desk;
        const QString hazir = desk.prepare();
        QVERIFY2(hazir.isEmpty(), qPrintable(hazir));
        QVERIFY2(desk.start(kPazartesi).isEmpty(), qPrintable(desk.trace().all()));
        auto& trace = desk.trace();
        const auto bekle = [&trace](const QString& satir) {
            return trace.waitFor(QStringLiteral("^") + satir).hasMatch();
        };
        QVERIFY2(desk.pickFirstLine(), qPrintable(trace.all()));
        const program::Card kart = desk.cards().at(0);
        QVERIFY(desk.tap(kart.id));
        QVERIFY2(bekle(QStringLiteral("rows DBGrid5 1$")), qPrintable(trace.all()));

        QVERIFY(desk.click(QStringLiteral("DBGrid5"), 0.5, 0.5, 2));
        // A window's or a box's buttons follow its line; the last one named says they are all there.
        QVERIFY2(bekle(QStringLiteral("modal frmTickets Günlük Fiş Listesi$")), qPrintable(trace.all()));
        QVERIFY2(bekle(QStringLiteral("widget btnFisGoster ")), qPrintable(trace.all()));
        QVERIFY(desk.click(QStringLiteral("btnFisSil")));
        QVERIFY2(
            bekle(QStringLiteral("message ") + QRegularExpression::escape(kart.plate) +
                  QStringLiteral(" plakalı minibüsün 14\\.12\\.2026 08:00 fişini silmek isterdiğinize emin "
                                 "misiniz\\?$")),
            qPrintable(trace.all()));
        QVERIFY2(bekle(QStringLiteral("widget msgNo ")), qPrintable(trace.all()));
        QVERIFY(desk.click(QStringLiteral("msgYes")));
        QVERIFY2(bekle(QStringLiteral("message Fiş Silindi\\.$")), qPrintable(trace.all()));
        QVERIFY2(bekle(QStringLiteral("widget msgOk ")), qPrintable(trace.all()));
        QVERIFY(desk.click(QStringLiteral("msgOk")));
        QVERIFY2(bekle(QStringLiteral("modal frmTickets Günlük Fiş Listesi$")), qPrintable(trace.all()));
        QVERIFY2(bekle(QStringLiteral("widget btnFisGoster ")), qPrintable(trace.all()));
        QVERIFY(desk.click(QStringLiteral("BitBtn1")));
        QVERIFY2(bekle(QStringLiteral("rows DBGrid5 0$")), qPrintable(trace.all()));

        Connection db(desk.dir());
        db.settings().database = QStringLiteral("Provider=SQLite;Data Source=demo.sqlite");
        db.open();
        Query q(db, QStringLiteral("kontrol"),
                {QStringLiteral("SELECT (SELECT COUNT(*) FROM dbo.krv_tamsel_hareketfisi WHERE Durumu = 1),"),
                 QStringLiteral(" (SELECT COUNT(*) FROM dbo.krv_tamsel_hareketfisi WHERE Durumu = 0),"),
                 QStringLiteral(" (SELECT COUNT(*) FROM Tracking.RouteTicket)")});
        q.open();
        QCOMPARE(q.value(0, 0).toInt(), 1);
        QCOMPARE(q.value(0, 1).toInt(), 0);
        QCOMPARE(q.value(0, 2).toInt(), 0);
    }

  private:
    QTemporaryDir dir_;
};

QTEST_MAIN(TestTarihce)
#include "tst_tarihce.moc"
