// The main window's three lists after a real start-up: the bell list in the header, the queue list
// with its box, day and search, and the line table that moves with the line selection.
#include "AnaSayfa.h"
#include "Clock.h"
#include "Connection.h"
#include "Messages.h"
#include "Query.h"
#include "support/DeskFixture.h"
#include "support/StartWindow.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace dolvera;

namespace {

const QDate kGun(2021, 3, 24);  // a Wednesday
const QDateTime kSimdi(kGun, QTime(10, 15, 20));

QStringList satirlar(QTableView* grid, int column) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, column).data().toString();
    return out;
}

QStringList basliklar(QTableView* grid) {
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        out << grid->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

}  // namespace

class TestLists : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        Clock::setFixed(kSimdi);
        QCOMPARE(fixture::writeStartingDesk(dir_.path()), QString());
        QCOMPARE(fixture::writeTickets(
                     dir_.path(), {{QDateTime(kGun, QTime(7, 0)), "07:10", "06 XY 5", 14},
                                   {QDateTime(kGun, QTime(9, 20)), "09:30", "34 ABC 12"},
                                   {QDateTime(kGun, QTime(9, 50)), "10:00", "34 DEF 34", 14},
                                   {QDateTime(kGun, QTime(9, 55)), "10:05", "06 XY 5", 12, 1},  // cancelled
                                   {QDateTime(kGun, QTime(10, 10)), "10:20", "06 XY 5"}}),
                 QString());
    }

    void cleanupTestCase() { Clock::reset(); }

    void gridsShowTheLists() {
        TFrm_main w(dir_.path(), {});
        QVERIFY(fixture::startWindow(w));

        // Bell list: the hour around now, departure / plate / line, the present departure selected.
        auto* zil = w.findChild<QTableView*>(QStringLiteral("DBGrid5"));
        QCOMPARE(satirlar(zil, 0), (QStringList{"09:30", "10:00", "10:20"}));
        QCOMPARE(satirlar(zil, 1), (QStringList{"34 ABC 12", "34 DEF 34", "06 XY 5"}));
        QCOMPARE(satirlar(zil, 2), (QStringList{"Merkez - Sanayi", "Çarşı - İstasyon", "Merkez - Sanayi"}));
        QCOMPARE(zil->model()->index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(zil->currentIndex().row(), 2);
        QCOMPARE(zil->selectionModel()->selectedRows().size(), 1);
        QVERIFY(zil->horizontalHeader()->isHidden());

        // Queue list: closed until the box is ticked, the day set to today.
        auto* kutu = w.findChild<QCheckBox*>(QStringLiteral("cbxFisleriGoster"));
        auto* sira = w.findChild<QTableView*>(QStringLiteral("DBGrid3"));
        auto* arama = w.findChild<QLineEdit*>(QStringLiteral("Edit1"));
        QCOMPARE(kutu->text(), QStringLiteral("Fişleri Goster"));
        QVERIFY(!kutu->isChecked());
        QCOMPARE(w.findChild<QDateEdit*>(QStringLiteral("dtpT1"))->date(), kGun);
        QCOMPARE(sira->model()->rowCount(), 0);
        kutu->click();
        QVERIFY(!sira->horizontalHeader()->isHidden());
        const QStringList sutunlar = basliklar(sira);
        QCOMPARE(sutunlar.mid(0, 8), (QStringList{"KayitNo", "TarihSaat", "Plaka", "HatNo", "Gidis", "Donus",
                                                  "Durumu", "FirmaNo"}));
        QCOMPARE(sutunlar.last(), QStringLiteral("progVersiyonu"));
        QCOMPARE(satirlar(sira, 4), (QStringList{"10:20", "10:00", "09:30", "07:10"}));
        arama->setText(QStringLiteral("10"));
        QCOMPARE(sira->currentIndex().row(), 0);
        arama->setText(QStringLiteral("09"));
        QCOMPARE(sira->currentIndex().row(), 2);
        arama->setText(QStringLiteral("11"));
        QCOMPARE(sira->currentIndex().row(), 2);

        // A timetable rebuild closes it; the box keeps its tick and two clicks open it again.
        w.HatTarifeleriniYukle();
        QCOMPARE(sira->model()->rowCount(), 0);
        QVERIFY(kutu->isChecked());
        kutu->click();
        kutu->click();
        QCOMPARE(sira->model()->rowCount(), 4);

        // Line table: every line column with its title, read-only, one current row with the selection.
        auto* hatlar = w.findChild<QTableView*>(QStringLiteral("DBGrid4"));
        const QStringList hb = basliklar(hatlar);
        QCOMPARE(hb.size(), 8 + 30 + 4);
        QCOMPARE(hb.mid(7, 4), (QStringList{"DonusDurakNo", "DurakAdi1", "Sure1", "ID1"}));
        QCOMPARE(hb.mid(35, 6),
                 (QStringList{"DurakAdi10", "Sure10", "ID10", "HatAdi", "FirmaNo", "HatSiraNo"}));
        QCOMPARE(hb.last(), QStringLiteral("HatKisaAdi"));
        QCOMPARE(hatlar->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(hatlar->currentIndex().row(), 0);
        hatlar->setCurrentIndex(hatlar->model()->index(1, 39));
        QCOMPARE(w.qryHatlar().recNo(), 1);
        auto* secim = w.findChild<QListView*>(QStringLiteral("grdHatlar"));
        QCOMPARE(secim->currentIndex().row(), 1);
        secim->setCurrentIndex(secim->model()->index(0, 0));
        QCOMPARE(hatlar->currentIndex().row(), 0);
        w.qryHatlar().moveTo(1);
        QCOMPARE(hatlar->currentIndex().row(), 1);
        w.close();
    }

    // The queue list's box on a database that fails: the error's own text in a box, the tick stays.
    void queueListError() {
        TFrm_main w(dir_.path(), {});
        QSignalSpy started(&w, &TFrm_main::startupFinished);
        w.show();
        QVERIFY(started.wait(30000));
        w.mySQLdb().close();
        MessageRecorder messages;
        auto* kutu = w.findChild<QCheckBox*>(QStringLiteral("cbxFisleriGoster"));
        kutu->click();
        QVERIFY(kutu->isChecked());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Veritabanı bağlantısı açık değil.")});
        QCOMPARE(w.findChild<QTableView*>(QStringLiteral("DBGrid3"))->model()->rowCount(), 0);
        w.close();
    }

  private:
    QTemporaryDir dir_;
};

QTEST_MAIN(TestLists)
#include "tst_lists.moc"
