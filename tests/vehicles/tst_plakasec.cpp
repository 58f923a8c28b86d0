// The plate picker on a real embedded database: which plates it lists, its caption and size, the
// move buttons with their repeat, and what the caller reads afterwards.
#include "PlakaSec.h"
#include "SeferGezinme.h"
#include "TestDb.h"

#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace dolvera;

namespace {

constexpr int kFirma = 7;

// Runs the picker modally; inside, f plays the dispatcher. A picker f left open ends with -1.
int calistir(TfrmPlakaSec& d, const std::function<void()>& f) {
    QTimer::singleShot(0, &d, [&d, f] {
        if (QTest::qWaitForWindowExposed(&d)) f();
        if (d.isVisible()) d.done(-1);
    });
    return d.exec();
}

QPushButton* dugme(TfrmPlakaSec& d, const char* name) {
    return d.findChild<QPushButton*>(QString::fromLatin1(name));
}

// The plates as the grid shows them, top to bottom.
QStringList gorunen(TfrmPlakaSec& d) {
    auto* grid = d.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, 0).data().toString();
    return out;
}

int seciliSatir(TfrmPlakaSec& d) {
    return d.findChild<QTableView*>(QStringLiteral("DBGrid1"))->currentIndex().row();
}

}  // namespace

class TestPlakaSec : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        t_ = std::make_unique<TestDb>();
        int id = 1000;
        for (const char* p : {"35 ZZ 9", "34 DEF 34", "06 XY 5", "34 ABC 12"})
            t_->exec(
                QStringLiteral("INSERT INTO Stock.Device (Id, LicensePlate, CardID, FirmId)\n"
                               "VALUES (:Id, :Plaka, :Kart, :Firma)"),
                {{"Id", ++id}, {"Plaka", p}, {"Kart", QStringLiteral("0A%1").arg(id)}, {"Firma", kFirma}});
        t_->exec(
            QStringLiteral("INSERT INTO Stock.Device (Id, LicensePlate, CardID, FirmId)\n"
                           "VALUES (2001, '01 OTH 1', 'FF01', 8)"));
        for (int deviceId :
             {1002, 1004, 2001})  // user 15 sees two of the firm's vehicles (and one elsewhere)
            t_->exec(QStringLiteral("INSERT INTO Tracking.UserDevice (UserId, DeviceId) VALUES (15, :D)"),
                     {{"D", deviceId}});
    }
    void cleanup() { t_.reset(); }

    // Opened: the firm's plates (the user's alone when KullaniciNo is set) in plate order, the count in
    // the caption, the first one selected, the list focused, the window tall and 50 from the top.
    void opens_data() {
        QTest::addColumn<int>("kullaniciNo");
        QTest::addColumn<QStringList>("plates");
        QTest::newRow("every vehicle of the firm")
            << 0 << QStringList{"06 XY 5", "34 ABC 12", "34 DEF 34", "35 ZZ 9"};
        QTest::newRow("the vehicles of user 15") << 15 << QStringList{"34 ABC 12", "34 DEF 34"};
        QTest::newRow("a user without vehicles") << 16 << QStringList{};
    }
    void opens() {
        QFETCH(int, kullaniciNo);
        QFETCH(QStringList, plates);
        LocalSettings s;
        s.FirmaNo = kFirma;
        s.KullaniciNo = kullaniciNo;
        TfrmPlakaSec d(*t_->db, s);
        QStringList shown;
        QString caption;
        QString focus;
        QRect geometry;
        QCOMPARE(calistir(d,
                          [&] {
                              shown = gorunen(d);
                              caption = d.windowTitle();
                              focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                                  : QString();
                              geometry = d.frameGeometry();
                              QTest::mouseClick(dugme(d, "btnOK"), Qt::LeftButton);
                          }),
                 int(QDialog::Accepted));
        QCOMPARE(shown, plates);
        QCOMPARE(caption, QStringLiteral("Plaka Seç [ %1 ]").arg(plates.size()));
        QCOMPARE(focus, QStringLiteral("DBGrid1"));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(geometry.top(), screen.top() + 50);
        QCOMPARE(geometry.height(), screen.height() - 100);
        QCOMPARE(d.plaka(), plates.value(0));
        if (plates.isEmpty()) {
            QCOMPARE(d.deviceid(), qint64(-1));
            QCOMPARE(d.CardID(), QString());
        }
    }

    // Each way out and what the caller reads then; an empty list moves nowhere and still says OK.
    void answers_data() {
        QTest::addColumn<int>("firma");
        QTest::addColumn<QString>("script");  // n/p: click next/prior; O: SEÇ, V: Vazgeç, E: Escape
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<qint64>("deviceid");
        QTest::newRow("second plate")
            << kFirma << "nO" << int(QDialog::Accepted) << "34 ABC 12" << qint64(1004);
        QTest::newRow("back one") << kFirma << "nnpO" << int(QDialog::Accepted) << "34 ABC 12"
                                  << qint64(1004);
        QTest::newRow("back at the first")
            << kFirma << "pO" << int(QDialog::Accepted) << "06 XY 5" << qint64(1003);
        QTest::newRow("Vazgeç") << kFirma << "nV" << int(QDialog::Rejected) << "34 ABC 12" << qint64(1004);
        QTest::newRow("Escape") << kFirma << "E" << int(QDialog::Rejected) << "06 XY 5" << qint64(1003);
        QTest::newRow("empty list") << 99 << "nnpO" << int(QDialog::Accepted) << "" << qint64(-1);
    }
    void answers() {
        QFETCH(int, firma);
        QFETCH(QString, script);
        QFETCH(int, result);
        QFETCH(QString, plate);
        QFETCH(qint64, deviceid);
        LocalSettings s;
        s.FirmaNo = firma;
        TfrmPlakaSec d(*t_->db, s);
        QCOMPARE(calistir(d,
                          [&] {
                              for (const QChar c : script) {
                                  switch (c.toLatin1()) {
                                      case 'n':
                                          QTest::mouseClick(dugme(d, "btnNext"), Qt::LeftButton);
                                          break;
                                      case 'p':
                                          QTest::mouseClick(dugme(d, "btnPrior"), Qt::LeftButton);
                                          break;
                                      case 'O':
                                          QTest::mouseClick(dugme(d, "btnOK"), Qt::LeftButton);
                                          break;
                                      case 'V':
                                          QTest::mouseClick(dugme(d, "BitBtn1"), Qt::LeftButton);
                                          break;
                                      case 'E':
                                          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                                          break;
                                  }
                              }
                          }),
                 result);
        QCOMPARE(d.plaka(), plate);
        QCOMPARE(d.deviceid(), deviceid);
        if (deviceid > 0) QCOMPARE(d.CardID(), QStringLiteral("0A%1").arg(deviceid));
    }

    // Held down, a button moves on each tick of the repeat (450 ms, then 100 ms sooner each time);
    // at the end of the list it keeps the last plate, and the release's click adds nothing there.
    void heldButtonsRepeat() {
        LocalSettings s;
        s.FirmaNo = kFirma;
        TfrmPlakaSec d(*t_->db, s);
        auto* tekrar = d.findChild<OtomatikTekrar*>();
        QVERIFY(tekrar);
        QList<int> rows;
        QList<int> intervals;
        calistir(d, [&] {
            QPushButton* next = dugme(d, "btnNext");
            QTest::mousePress(next, Qt::LeftButton);
            intervals << tekrar->aralik();
            rows << seciliSatir(d);  // the press itself does not move
            for (int i = 0; i < 5; ++i) {
                tekrar->Timer1Timer();
                rows << seciliSatir(d);
                intervals << tekrar->aralik();
            }
            QTest::mouseRelease(next, Qt::LeftButton);
            rows << seciliSatir(d);
            QVERIFY(!tekrar->calisiyor());

            // A short click on the other button: exactly one back.
            QTest::mouseClick(dugme(d, "btnPrior"), Qt::LeftButton);
            rows << seciliSatir(d);
            d.accept();
        });
        QCOMPARE(rows, (QList<int>{0, 1, 2, 3, 3, 3, 3, 2}));
        QCOMPARE(intervals, (QList<int>{450, 350, 250, 150, 50, 50}));
        QCOMPARE(d.plaka(), QStringLiteral("34 DEF 34"));
    }

    // The picker does not catch a failing list: the error comes out of exec() to the caller.
    void databaseErrorReachesTheCaller() {
        LocalSettings s;
        s.FirmaNo = kFirma;
        TfrmPlakaSec d(*t_->db, s);
        t_->db->close();
        QVERIFY_THROWS_EXCEPTION(DbError, d.exec());
        QVERIFY(!d.isVisible());
    }

  private:
    std::unique_ptr<TestDb> t_;
};

QTEST_MAIN(TestPlakaSec)
#include "tst_plakasec.moc"
