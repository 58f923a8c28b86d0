// The ticket history from the main window after a real start-up: a double click on the bell list
// opens it modally on the desk's own database and firm, and closing it refreshes the bell list.
#include "AnaSayfa.h"
#include "Clock.h"
#include "Connection.h"
#include "Messages.h"
#include "Query.h"
#include "support/DeskFixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace dolvera;

namespace {

const QDate kGun(2021, 3, 24);
const QDateTime kSimdi(kGun, QTime(10, 15, 20));

}  // namespace

class TestTarihce : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        Clock::setFixed(kSimdi);
        QCOMPARE(fixture::writeStartingDesk(dir_.path()), QString());
        Connection db(dir_.path());
        db.settings().database = QStringLiteral("Provider=SQLite;Data Source=desk.sqlite");
        db.open();
        Query fis(
            db, QStringLiteral("fis"),
            {QStringLiteral("INSERT INTO dbo.krv_tamsel_hareketfisi (TarihSaat, Plaka, HatNo, Gidis, Donus, "
                            "Durumu, FirmaNo, FisGidisTS, FisDonusTS)"),
             QStringLiteral("VALUES (:T, :Plaka, 12, :Gidis, :Gidis, 0, :Firma, :GTS, :GTS)")});
        // One ticket in the bell list's hour, one issued early in the morning.
        for (const auto& [verildi, gidis, plaka] :
             {std::tuple{QTime(10, 5), "10:20", "34 ABC 12"}, std::tuple{QTime(6, 0), "06:30", "06 XY 5"}}) {
            fis.setParam(QStringLiteral("T"), QDateTime(kGun, verildi));
            fis.setParam(QStringLiteral("Plaka"), QString::fromLatin1(plaka));
            fis.setParam(QStringLiteral("Gidis"), QString::fromLatin1(gidis));
            fis.setParam(QStringLiteral("Firma"), fixture::kFirmaNo);
            fis.setParam(QStringLiteral("GTS"), QDateTime(kGun, QTime::fromString(gidis, "HH:mm")));
            fis.exec();
        }
    }

    void cleanupTestCase() { Clock::reset(); }

    void zilListesiCiftTiklama() {
        TFrm_main w(dir_.path(), {});
        QSignalSpy started(&w, &TFrm_main::startupFinished);
        w.show();
        QVERIFY(started.wait(30000));
        QVERIFY(started.first().first().toBool());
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

  private:
    QTemporaryDir dir_;
};

QTEST_MAIN(TestTarihce)
#include "tst_tarihce.moc"
