// The main window around the pages: the message line when the card reader does not open, the blank
// ticket panel, and the side buttons whose windows are not there yet.
#include "AnaSayfa.h"
#include "Clock.h"
#include "Connection.h"
#include "GunAdlari.h"
#include "Query.h"
#include "VirtualReader.h"
#include "support/DeskFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace dolvera;

namespace {

const QDateTime kSimdi(QDate(2021, 3, 24), QTime(7, 20, 30));  // a Wednesday
const QString kOkuyucuYok = QStringLiteral("DİKKAT! Kart okuyucu açılamadı, kart okunamaz: ");

// Runs a statement on the desk's database beside the running desk.
void exec(const QString& dir, const QStringList& lines, const QVariantMap& params) {
    Connection db(dir);
    db.settings().database = QStringLiteral("Provider=SQLite;Data Source=desk.sqlite");
    db.open();
    Query q(db, QStringLiteral("test"), lines);
    for (auto it = params.begin(); it != params.end(); ++it) q.setParam(it.key(), it.value());
    q.exec();
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        Clock::setFixed(kSimdi);
        qputenv("DOLVERA_PROVISIONING_HOST",
                QByteArray("127.0.0.1:") + QByteArray::number(fixture::closedPort()));
        QVERIFY(reader_.start());  // a real serial line outside the program's folder
    }

    void cleanupTestCase() {
        reader_.stop();
        Clock::reset();
    }

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QCOMPARE(fixture::writeStartingDesk(dir_->path()), QString());
        // A bare name: the reader named "okuyucu" in the program's folder, once it is there.
        QVERIFY(fixture::writeLocalSettings(dir_->path(), fixture::kFirmaNo, QString(),
                                            QStringLiteral("okuyucu")));
        w_ = std::make_unique<TFrm_main>(dir_->path(), QStringList());
        w_->resize(1280, 800);
        QSignalSpy started(w_.get(), &TFrm_main::startupFinished);
        w_->show();
        QVERIFY(started.wait(30000));
        QVERIFY(started.first().first().toBool());
        pages_ = w_->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    }

    void cleanup() {
        w_.reset();
        dir_.reset();
    }

    // The card page keeps "****" and the message line says which device did not open and why; once
    // the reader is there, the next line pick opens it and the message goes. Other messages stay.
    void readerThatDoesNotOpenIsSaid() {
        w_->qryHatlar().moveTo(0);
        w_->HatSec();
        QCOMPARE(pages_->currentIndex(), 1);
        QVERIFY(!w_->comm().isOpen());
        const QString mesaj = w_->statusBar()->currentMessage();
        QVERIFY2(mesaj.startsWith(kOkuyucuYok + QStringLiteral("/dev/okuyucu: ")), qPrintable(mesaj));
        QVERIFY2(mesaj.size() > kOkuyucuYok.size() + 14, qPrintable(mesaj));  // the system's reason
        QCOMPARE(w_->findChild<QLabel*>(QStringLiteral("lbl_cartokut"))->text(), QStringLiteral("****"));

        QVERIFY(QFile::link(reader_.deskEnd(), QDir(dir_->path()).filePath(QStringLiteral("okuyucu"))));
        w_->HatSecimineDon();
        w_->HatSec();
        QVERIFY(w_->comm().isOpen());
        QCOMPARE(w_->statusBar()->currentMessage(), QString());

        const QString pdf = QStringLiteral("Yazıcıya gönderilemedi, çıktı PDF olarak kaydedildi: x.pdf");
        w_->HatSecimineDon();
        w_->statusBar()->showMessage(pdf);
        w_->HatSec();
        QVERIFY(w_->comm().isOpen());
        QCOMPARE(w_->statusBar()->currentMessage(), pdf);
    }

    void autoBlankTicketLeftOfButton() {
        w_->qryHatlar().moveTo(0);
        w_->HatSec();
        auto* panel = w_->findChild<QWidget*>(QStringLiteral("pnlBosFis"));
        auto* oto = w_->findChild<QCheckBox*>(QStringLiteral("cbxOtoBosFis"));
        auto* button = w_->findChild<QPushButton*>(QStringLiteral("BitBtn2"));
        QTRY_VERIFY(button->isVisible() && oto->isVisible());
        QCOMPARE(oto->parentWidget(), panel);
        QCOMPARE(button->parentWidget(), panel);
        QVERIFY2(oto->geometry().right() < button->geometry().left(),
                 qPrintable(
                     QStringLiteral("%1 / %2").arg(oto->geometry().right()).arg(button->geometry().left())));
    }

    void sideButtonsWaitForTheirWindows_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("card registration") << "Panel8"
                                           << "Kart Tanıtma";
        QTest::newRow("planning") << "pnlPlanlama"
                                  << "Planlama";
        QTest::newRow("tombala") << "Panel11"
                                 << "Tombala";
    }
    void sideButtonsWaitForTheirWindows() {
        QFETCH(QString, name);
        auto* b = w_->findChild<QPushButton*>(name);
        QVERIFY(b);
        QTEST(b->text(), "text");
        QVERIFY(!b->isEnabled());
        QCOMPARE(b->toolTip(), QStringLiteral("Bu pencere sonraki bir sürümle gelecek."));
    }

    // After card registration a new card counts at once; the reader comes back only where a card
    // can be issued, on the card page of a line.
    void afterCardRegistration() {
        QVERIFY(QFile::link(reader_.deskEnd(), QDir(dir_->path()).filePath(QStringLiteral("okuyucu"))));
        const int araclar = w_->qryPlaka().recordCount();
        exec(dir_->path(),
             {QStringLiteral("INSERT INTO Stock.Device (Id, LicensePlate, CardID, FirmId)"),
              QStringLiteral("VALUES (2001, '34 YEN 1', 'CAFE0001', :FirmaNo)")},
             {{QStringLiteral("FirmaNo"), fixture::kFirmaNo}});

        w_->qryHatlar().moveTo(0);
        w_->HatSec();
        QVERIFY(w_->comm().isOpen());
        w_->Panel8Click();
        QCOMPARE(w_->qryPlaka().recordCount(), araclar + 1);
        QVERIFY(w_->qryPlaka().locate(QStringLiteral("CardID"), QStringLiteral("cafe0001"),
                                      Query::CaseInsensitive));
        QVERIFY(w_->comm().isOpen());

        w_->HatSecimineDon();
        exec(dir_->path(), {QStringLiteral("DELETE FROM Stock.Device WHERE Id = 2001")}, {});
        w_->Panel8Click();
        QCOMPARE(w_->qryPlaka().recordCount(), araclar);
        QCOMPARE(pages_->currentIndex(), 0);
        QVERIFY(!w_->comm().isOpen());
    }

    // After the plan editor the timetables are built anew from the plans.
    void afterPlanning() {
        w_->qryHatlar().moveTo(0);
        const int hatNo = w_->qryHatlar().value(QStringLiteral("HatNo")).toInt();
        int slot = 0;
        for (int k = 1; k <= w_->tarifeler().HatSayisi; ++k)
            if (w_->tarifeler().hat(k).HatNo == hatNo) slot = k;
        QVERIFY(slot > 0);
        QCOMPARE(w_->tarifeler().hat(slot).SeferSayisi, 0);

        exec(dir_->path(),
             {QStringLiteral(
                  "INSERT INTO dbo.krv_tamsel_pro_kalkisplani (HatNo, GunKodu, SureDK, "
                  "BaslamaSaati, Drk1, Drk2, Drk3, Drk4, Drk5, Drk6, Drk7, Drk8, Drk9, Drk10, FirmaNo)"),
              QStringLiteral("VALUES (:HatNo, :Gun, 30, :Bas, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, :FirmaNo)")},
             {{QStringLiteral("HatNo"), hatNo},
              {QStringLiteral("Gun"), GunKodu(kSimdi.date())},
              {QStringLiteral("Bas"), QDateTime(QDate(1899, 12, 30), QTime(6, 0))},
              {QStringLiteral("FirmaNo"), fixture::kFirmaNo}});
        w_->pnlPlanlamaClick();
        QVERIFY(w_->tarifeler().hat(slot).SeferSayisi > 0);
    }

    // The group page: each button opens a group row of its type, both counters show it and the desk is
    // back on line selection; until then the counters keep their form texts.
    void groupButtons_data() {
        QTest::addColumn<QString>("dugme");
        QTest::addColumn<int>("tur");
        QTest::newRow("TEK") << "sbTek" << 1;
        QTest::newRow("İKİLİ") << "sbIkili" << 2;
        QTest::newRow("ÜÇLÜ") << "sbUclu" << 3;
    }
    void groupButtons() {
        QFETCH(QString, dugme);
        QFETCH(int, tur);
        auto* sayac1 = w_->findChild<QLabel*>(QStringLiteral("lblGrupNum1"));
        auto* sayac2 = w_->findChild<QLabel*>(QStringLiteral("lblGrupNum2"));
        QCOMPARE(sayac1->text(), QStringLiteral("---"));
        QCOMPARE(sayac2->text(), QStringLiteral("----"));
        QCOMPARE(pages_->tabText(4), QStringLiteral(" Grup Seç  "));
        pages_->setCurrentIndex(4);
        auto* b = w_->findChild<QPushButton*>(dugme);
        QVERIFY(b && b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
        const QString beklenen = QStringLiteral("%1 / 1").arg(tur);
        QCOMPARE(sayac1->text(), beklenen);
        QCOMPARE(sayac2->text(), beklenen);
        QCOMPARE(pages_->currentIndex(), 0);
        QCOMPARE(w_->grup().GrupType, tur);
        QVERIFY(w_->grup().GrupNo > 0);
        Query q(w_->mySQLdb(), QStringLiteral("grup"),
                {QStringLiteral("SELECT GrupType FROM krv_FisGrup WHERE GrupNo = :N")});
        q.setParam(QStringLiteral("N"), w_->grup().GrupNo);
        q.open();
        QCOMPARE(q.value(QStringLiteral("GrupType")).toInt(), tur);
    }

  private:
    VirtualReader reader_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TFrm_main> w_;
    QTabWidget* pages_ = nullptr;
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
