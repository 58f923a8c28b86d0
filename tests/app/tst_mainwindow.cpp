// The main window around the pages: the message line when the card reader does not open, the blank
// ticket panel, a torn card frame and a plate the vehicle list does not hold, and the side windows
// opened from its buttons.
#include "AnaSayfa.h"
#include "Clock.h"
#include "Connection.h"
#include "GunAdlari.h"
#include "HareketPlaniHazirlama.h"
#include "KartTanitim.h"
#include "Messages.h"
#include "PlakaSec.h"
#include "PrinterChoice.h"
#include "Query.h"
#include "QueryModel.h"
#include "Tombala.h"
#include "VirtualReader.h"
#include "support/DeskFixture.h"
#include "support/StartWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace dolvera;

namespace {

const QDateTime kSimdi(QDate(2021, 3, 24), QTime(7, 20, 30));  // a Wednesday
const QString kOkuyucuYok = QStringLiteral("DİKKAT! Kart okuyucu açılamadı, kart okunamaz: ");
const QString kOkuyucuKoptu = QStringLiteral(
    "DİKKAT! Kart okuyucu bağlantısı koptu, kart okunamaz; okuyucu takılınca yeniden açılır: ");

// The reader's frame of a card: "$RF ", the id bytes, one closing byte.
QByteArray cerceve(const QByteArray& kart) {
    return QByteArray("$RF ") + QByteArray::fromHex(kart) + '\r';
}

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
        QVERIFY(fixture::startWindow(*w_));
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
        QVERIFY2(gunlukSatirlari().filter(QStringLiteral(" Okuyucu: açılamadı: /dev/okuyucu: ")).size() == 1,
                 qPrintable(gunlukSatirlari().join(QLatin1Char('\n'))));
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

    // A reader pulled out on the card page is said on the message line; plugged in again it is taken
    // again while the card page listens, and a tap is read. Back on line selection it stays closed.
    void lostReader_data() {
        QTest::addColumn<bool>("listening");
        QTest::newRow("card page listening") << true;
        QTest::newRow("back on line selection") << false;
    }
    void lostReader() {
        QFETCH(bool, listening);
        QVERIFY(QFile::link(reader_.deskEnd(), QDir(dir_->path()).filePath(QStringLiteral("okuyucu"))));
        auto* kart = w_->findChild<QLabel*>(QStringLiteral("lbl_cartokut"));
        w_->qryHatlar().moveTo(0);
        w_->HatSec();
        QVERIFY(w_->comm().isOpen());
        QCOMPARE(w_->statusBar()->currentMessage(), QString());

        reader_.stop();
        bool geriGeldi = false;
        const auto okuyucuKalsin = qScopeGuard([&] {
            if (!geriGeldi) reader_.start();  // the other tests use it
        });
        QTRY_VERIFY_WITH_TIMEOUT(w_->statusBar()->currentMessage().startsWith(kOkuyucuKoptu), 5000);
        const QString mesaj = w_->statusBar()->currentMessage();
        QVERIFY2(mesaj.startsWith(kOkuyucuKoptu + QDir(dir_->path()).filePath(QStringLiteral("okuyucu: "))),
                 qPrintable(mesaj));
        QVERIFY(!w_->comm().isOpen());

        if (!listening) w_->HatSecimineDon();
        QVERIFY(geriGeldi = reader_.start());
        const QByteArray bilinmeyen = cerceve("DEADBEEF");
        if (!listening) {
            QTest::qWait(2500);  // past two attempts of the reopening
            QVERIFY(!w_->comm().isOpen());
            QVERIFY(reader_.tap(bilinmeyen));
            QTest::qWait(300);
            QCOMPARE(kart->text(), QStringLiteral("****"));
            QCOMPARE(w_->statusBar()->currentMessage(), mesaj);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(w_->comm().isOpen(), 5000);
        QCOMPARE(w_->statusBar()->currentMessage(), QStringLiteral("Kart okuyucu yeniden bağlandı."));
        QVERIFY(reader_.tap(bilinmeyen));
        QTRY_COMPARE(kart->text(), QStringLiteral("DEADBEEF\r\nDİKKAT! Kart geçerli değil."));
        // The journal has the loss, the return and the unknown card, in that order.
        const QStringList gunluk = gunlukSatirlari();
        const auto sira = [&](const QString& bas) {
            const auto it = std::find_if(gunluk.begin(), gunluk.end(),
                                         [&](const QString& s) { return s.mid(13).startsWith(bas); });
            return it == gunluk.end() ? -1 : int(it - gunluk.begin());
        };
        const int koptu = sira(QStringLiteral("Okuyucu: bağlantı koptu: ") +
                               QDir(dir_->path()).filePath(QStringLiteral("okuyucu: ")));
        const int dondu = sira(QStringLiteral("Okuyucu: yeniden bağlandı"));
        const int kartSatiri = sira(QStringLiteral("Kart: DEADBEEF -> tanımsız kart"));
        QVERIFY2(koptu >= 0 && koptu < dondu && dondu < kartSatiri,
                 qPrintable(gunluk.join(QLatin1Char('\n'))));
    }

    // A journal that cannot be written is said on the message line, in Turkish; the desk starts and
    // picks lines as ever.
    void journalThatCannotBeWritten() {
        cleanup();
        QTemporaryDir dir;
        QCOMPARE(fixture::writeStartingDesk(dir.path()), QString());
        QVERIFY(fixture::writeLocalSettings(dir.path(), fixture::kFirmaNo));
        QFile engel(QDir(dir.path()).filePath(QStringLiteral("Kayit")));  // a file where the folder goes
        QVERIFY(engel.open(QIODevice::WriteOnly));
        engel.close();
        TFrm_main w(dir.path(), QStringList());
        QVERIFY(fixture::startWindow(w));
        const QString mesaj = w.statusBar()->currentMessage();
        QVERIFY2(mesaj.startsWith(QStringLiteral("Kayıt dosyasına yazılamıyor: ") +
                                  QDir::toNativeSeparators(engel.fileName())),
                 qPrintable(mesaj));
        w.qryHatlar().moveTo(0);
        w.HatSec();
        QCOMPARE(w.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->currentIndex(), 1);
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

    // Card registration: the desk's link is closed while the window reads the reader (the bare Port
    // name found in the program's folder, as the desk finds it); a card stored there is accepted by the
    // desk at once. The reader comes back only where a card can be issued, on a line's card page.
    void cardRegistration() {
        QVERIFY(QFile::link(reader_.deskEnd(), QDir(dir_->path()).filePath(QStringLiteral("okuyucu"))));
        w_->qryHatlar().moveTo(0);
        planEkle(w_->qryHatlar().value(QStringLiteral("HatNo")).toInt());
        w_->HatTarifeleriniYukle();
        MessageRecorder kayit;
        kayit.answer(true);
        w_->qryHatlar().moveTo(0);
        w_->HatSec();
        QVERIFY(w_->comm().isOpen());
        QVERIFY(w_->findChild<QPushButton*>(QStringLiteral("Panel8"))->isEnabled());

        const QByteArray kart("BEEF0042");
        bool masaKapali = false;
        QString okunan;
        modalda([&](QWidget* pencere) {
            auto* p = qobject_cast<TfrmKartTanitma*>(pencere);
            QVERIFY(p);
            masaKapali = !w_->comm().isOpen();
            auto* sonuc = p->findChild<QLabel*>(QStringLiteral("Label3"));
            QVERIFY(reader_.tap(cerceve(kart)));
            QVERIFY(QTest::qWaitFor([sonuc] { return sonuc->text() != QLatin1String("***"); }));
            okunan = sonuc->text();
            QVERIFY(p->qryPlaka().locate(QStringLiteral("plaka"), QStringLiteral("06 XY 5")));
            p->btnKaydetClick();
        });
        w_->Panel8Click();
        QVERIFY(masaKapali);
        QCOMPARE(okunan, QStringLiteral("BEEF0042\r\nDİKKAT! Kart geçerli değil."));
        QCOMPARE(kayit.texts(),
                 QStringList{QStringLiteral("06 XY 5 plakalı araca \"BEEF0042\" nolu kartı işlemek "
                                            "istediğinize emin misiniz?")});
        QVERIFY(w_->comm().isOpen());
        QVERIFY(reader_.tap(cerceve(kart)));
        QTRY_COMPARE(fisSayisi(QStringLiteral("06 XY 5")), 1);

        w_->HatSecimineDon();
        modalda([](QWidget*) {});
        w_->Panel8Click();
        QCOMPARE(pages_->currentIndex(), 0);
        QVERIFY(!w_->comm().isOpen());
    }

    // A registration window that cannot open (its vehicle list fails) says so, and the desk's own
    // vehicle list stays open as it was instead of being re-read from the failing database.
    void cardRegistrationThatCannotOpen() {
        const int araclar = w_->qryPlaka().recordCount();
        QVERIFY(araclar > 0);
        exec(dir_->path(), {QStringLiteral("DROP TABLE Stock.Device")}, {});
        MessageRecorder kayit;
        w_->Panel8Click();
        QCOMPARE(kayit.texts().size(), 1);
        const QString mesaj = kayit.texts().first();
        const QString giris = QStringLiteral("DİKKAT! Kart tanıtma penceresi açılamadı: ");
        QVERIFY2(mesaj.startsWith(giris) && mesaj.size() > giris.size(), qPrintable(mesaj));
        QVERIFY(w_->qryPlaka().isOpen());
        QCOMPARE(w_->qryPlaka().recordCount(), araclar);
        QCOMPARE(pages_->currentIndex(), 0);
        QVERIFY(!w_->comm().isOpen());
    }

    // A torn frame, the header alone, gives an empty card id: it must not find a vehicle whose card is
    // blank and issue it a ticket. The reader goes on listening.
    void headerOnlyFrameIssuesNothing() {
        QVERIFY(QFile::link(reader_.deskEnd(), QDir(dir_->path()).filePath(QStringLiteral("okuyucu"))));
        exec(dir_->path(),
             {QStringLiteral("UPDATE Stock.Device SET CardID = '' WHERE LicensePlate = '06 XY 5'")}, {});
        w_->qryHatlar().moveTo(0);
        planEkle(w_->qryHatlar().value(QStringLiteral("HatNo")).toInt());
        w_->HatTarifeleriniYukle();
        w_->qryPlaka().close();
        w_->qryPlaka().open();
        w_->qryHatlar().moveTo(0);
        w_->HatSec();
        QVERIFY(w_->comm().isOpen());
        MessageRecorder kayit;
        auto* kart = w_->findChild<QLabel*>(QStringLiteral("lbl_cartokut"));
        QVERIFY(reader_.tap(QByteArray("$RF ")));
        QTRY_COMPARE(kart->text(), QStringLiteral("\r\nDİKKAT! Kart geçerli değil."));
        QCOMPARE(fisSayisi(QStringLiteral("06 XY 5")), 0);
        QCOMPARE(kayit.texts(), QStringList());
        QCOMPARE(pages_->currentIndex(), 1);
        QVERIFY(w_->comm().isOpen());
    }

    // A plate chosen in the picker that the desk's vehicle list does not hold (a vehicle added after the
    // list was read) is refused under the plate on the card page; no ticket, the page stays.
    void plateNotInTheVehicleList() {
        w_->qryHatlar().moveTo(0);
        planEkle(w_->qryHatlar().value(QStringLiteral("HatNo")).toInt());
        w_->HatTarifeleriniYukle();
        exec(dir_->path(),
             {QStringLiteral("INSERT INTO Stock.Device (Id, LicensePlate, CardID, FirmId) VALUES (2001, "
                             "'01 YN 1', 'BEEF0001', :F)")},
             {{QStringLiteral("F"), fixture::kFirmaNo}});
        w_->qryHatlar().moveTo(0);
        w_->HatSec();
        QStringList pencereler;
        QTimer bakici;
        connect(&bakici, &QTimer::timeout, this, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || pencereler.contains(d->objectName())) return;
            pencereler << d->objectName();
            if (auto* sec = qobject_cast<TfrmPlakaSec*>(d))
                while (sec->plaka() != QLatin1String("01 YN 1") && !sec->plaka().isEmpty()) {
                    const QString once = sec->plaka();
                    sec->btnNextClick();
                    if (sec->plaka() == once) break;
                }
            d->accept();
        });
        bakici.start(10);
        MessageRecorder kayit;
        w_->Panel9Click();
        bakici.stop();
        QCOMPARE(pencereler, (QStringList{"frmPlakaSec", "dlgFisOnay"}));
        QCOMPARE(w_->findChild<QLabel*>(QStringLiteral("lbl_cartokut"))->text(),
                 QStringLiteral("01 YN 1\r\nDİKKAT! Plaka geçerli değil."));
        QCOMPARE(fisSayisi(QStringLiteral("01 YN 1")), 0);
        QCOMPARE(kayit.texts(), QStringList());
        QCOMPARE(pages_->currentIndex(), 1);
    }

    // "Tombala" opens the tombala window over the desk's database; its printout is titled with the line
    // picked on the desk and, with no printer, kept beside the tickets with the message line naming it.
    void tombala() {
        PrinterChoice yazici("none");
        Query ins(w_->mySQLdb(), QStringLiteral("insTombala"), insTombalaLines());
        ins.setParam(QStringLiteral("FirmId"), fixture::kFirmaNo);
        ins.setParam(QStringLiteral("Tarih"), QDate(2021, 6, 28));
        ins.setParam(QStringLiteral("TombalaSaati"), kSimdi);
        ins.execInsert(QStringLiteral("Id"));
        w_->qryHatlar().moveTo(1);
        w_->HatSec();
        w_->HatSecimineDon();

        auto* dugme = w_->findChild<QPushButton*>(QStringLiteral("Panel11"));
        QVERIFY(dugme->isEnabled());
        QString baslik;
        int araclar = -1;
        QTimer::singleShot(0, [&] {
            auto* pencere = qobject_cast<TfrmTombala*>(QApplication::activeModalWidget());
            if (!pencere) return;
            baslik = pencere->windowTitle();
            araclar = int(pencere->memAracSec().size());
            QTest::mouseClick(pencere->findChild<QPushButton*>(QStringLiteral("BitBtn2")), Qt::LeftButton);
            pencere->close();
        });
        QTest::mouseClick(dugme, Qt::LeftButton);
        QCOMPARE(baslik, QStringLiteral("Tombala"));
        QCOMPARE(araclar, 3);

        const QDir fisler(QDir(dir_->path()).filePath(QStringLiteral("Fisler")));
        const QStringList pdfler = fisler.entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(pdfler.size(), 1);
        QVERIFY(w_->statusBar()->currentMessage().endsWith(
            QDir::toNativeSeparators(fisler.filePath(pdfler.first()))));
        QProcess metin;
        metin.start(QStringLiteral("pdftotext"), {fisler.filePath(pdfler.first()), QStringLiteral("-")});
        QVERIFY(metin.waitForFinished(30000));
        const QString yazi = QString::fromUtf8(metin.readAllStandardOutput());
        QVERIFY2(yazi.contains(QStringLiteral("Çarşı - İstasyon")), qPrintable(yazi));
        QVERIFY2(yazi.contains(QStringLiteral("28 Haziran 2021 Pazartesi")), qPrintable(yazi));
    }

    // Plans edited in the editor count from its closing on: today's timetables are built anew.
    void planning() {
        w_->qryHatlar().moveTo(0);
        const int hatNo = w_->qryHatlar().value(QStringLiteral("HatNo")).toInt();
        int slot = 0;
        for (int k = 1; k <= w_->tarifeler().HatSayisi; ++k)
            if (w_->tarifeler().hat(k).HatNo == hatNo) slot = k;
        QVERIFY(slot > 0);
        QCOMPARE(w_->tarifeler().hat(slot).SeferSayisi, 0);

        modalda([&](QWidget* pencere) {
            auto* p = qobject_cast<TfrmPlan*>(pencere);
            QVERIFY(p);
            QVERIFY(p->qryHatlar().locate(QStringLiteral("HatNo"), hatNo));  // its weekday row comes first
            p->findChild<QPushButton*>(QStringLiteral("nbInsert"))->click();
            QueryModel& m = p->planModel();
            QVERIFY(m.setData(m.index(p->qryPlan().recNo(), 0), QStringLiteral("06:00:00")));
            QVERIFY(m.setData(m.index(p->qryPlan().recNo(), 1), QStringLiteral("30")));
            p->findChild<QPushButton*>(QStringLiteral("nbPost"))->click();
            QCOMPARE(p->qryPlan().state(), Query::EditState::Browse);
        });
        QTest::mouseClick(w_->findChild<QPushButton*>(QStringLiteral("pnlPlanlama")), Qt::LeftButton);
        QCOMPARE(w_->tarifeler().hat(slot).SeferSayisi, 36);  // 06:00 to 23:30 every 30 minutes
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
    QStringList gunlukSatirlari() const {
        QFile f(QDir(dir_->path())
                    .filePath(QStringLiteral("Kayit/") + kSimdi.date().toString(Qt::ISODate) +
                              QStringLiteral(".log")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // f plays the dispatcher in the next modal window, which then closes.
    void modalda(const std::function<void(QWidget*)>& f) {
        QTimer::singleShot(0, this, [f] {
            QWidget* pencere = QApplication::activeModalWidget();
            if (!pencere) {
                // A window shown some other way would wait for ever: close it and fail instead.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (qobject_cast<QDialog*>(w) && w->isVisible()) w->close();
                QFAIL("no modal window");
            }
            f(pencere);
            pencere->close();
        });
    }

    void planEkle(int hatNo) {
        exec(dir_->path(),
             {QStringLiteral(
                  "INSERT INTO dbo.krv_tamsel_pro_kalkisplani (HatNo, GunKodu, SureDK, "
                  "BaslamaSaati, Drk1, Drk2, Drk3, Drk4, Drk5, Drk6, Drk7, Drk8, Drk9, Drk10, FirmaNo)"),
              QStringLiteral("VALUES (:HatNo, :Gun, 30, :Bas, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, :FirmaNo)")},
             {{QStringLiteral("HatNo"), hatNo},
              {QStringLiteral("Gun"), GunKodu(kSimdi.date())},
              {QStringLiteral("Bas"), QDateTime(QDate(1899, 12, 30), QTime(6, 0))},
              {QStringLiteral("FirmaNo"), fixture::kFirmaNo}});
    }

    int fisSayisi(const QString& plaka) {
        Query q(w_->mySQLdb(), QStringLiteral("test"),
                {QStringLiteral("SELECT COUNT(*) FROM dbo.krv_tamsel_hareketfisi WHERE Plaka = :Plaka")});
        q.setParam(QStringLiteral("Plaka"), plaka);
        q.open();
        return q.value(0, 0).toInt();
    }

    VirtualReader reader_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TFrm_main> w_;
    QTabWidget* pages_ = nullptr;
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
