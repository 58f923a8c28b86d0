#include "AnaSayfa.h"

#include "Acilis.h"
#include "Clock.h"
#include "ConnectionString.h"
#include "DeskStatements.h"
#include "FisKayit.h"
#include "FisKontrol.h"
#include "FisVerme.h"
#include "GunAdlari.h"
#include "Guncelleme.h"
#include "HareketPlaniHazirlama.h"
#include "Journal.h"
#include "KartTanitim.h"
#include "Listeler.h"
#include "Messages.h"
#include "Tombala.h"
#include "Versiyon.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace dolvera;

namespace {

constexpr int kSaatGenisligi = 360;  // the clock's share of the header band

// An embedded database file that was not there is made anew and empty, so a desk with a mistyped
// Data Source finds no lines: the message says which file was made.
QString yeniDosyaNotu(const QString& dosya) {
    if (dosya.isEmpty()) return QString();
    return QStringLiteral("\r\nVeritabanı dosyası bulunamadı, boş olarak yeni oluşturuldu: ") +
           QDir::toNativeSeparators(dosya);
}

// The database as the journal names it: kind and file or host, never the password.
QString veritabaniTanimi(Connection& db) {
    if (db.isSqlite())
        return QStringLiteral("SQLite ") + QDir::toNativeSeparators(db.database().databaseName());
    const ConnectionString cs(db.settings().database);
    return cs.value(QStringLiteral("Provider")) + QLatin1Char(' ') + cs.value(QStringLiteral("Data Source"));
}

}  // namespace

TFrm_main::TFrm_main(QString programDir, QStringList args, QWidget* parent)
    : QMainWindow(parent),
      programDir_(std::move(programDir)),
      args_(std::move(args)),
      connectionSetup_(programDir_, args_),
      mySQLdb_(programDir_),
      qryHatlar_(mySQLdb_, QStringLiteral("qryHatlar"), qryHatlarLines()),
      qryPlaka_(mySQLdb_, QStringLiteral("qryPlaka"), qryPlakaLines()) {
    setObjectName(QStringLiteral("Frm_main"));
    mySQLdb_.setObjectName(QStringLiteral("mySQLdb"));
    mySQLdb_.beforeConnect = [this](ConnectionSettings& s) { connectionSetup_.mySQLdbBeforeConnect(s); };
    // A replaced database file reopened, a link back, a file on a network folder: said on the
    // message line, by the connection itself, whichever window acted.
    mySQLdb_.notice = [this](const QString& mesaj) { MesajSatirinaYaz(mesaj); };
    qryHatlar_.beforeOpen = [this](Query& q) { qryHatlarBeforeOpen(q, settings_); };
    qryPlaka_.beforeOpen = [this](Query& q) { qryPlakaBeforeOpen(q, settings_); };

    tmrShow = new QTimer(this);
    tmrShow->setObjectName(QStringLiteral("tmrShow"));
    tmrShow->setInterval(100);
    tmrShow->setSingleShot(true);
    connect(tmrShow, &QTimer::timeout, this, &TFrm_main::tmrShowTimer);
    tmrSaat = new QTimer(this);
    tmrSaat->setObjectName(QStringLiteral("tmrSaat"));
    tmrSaat->setInterval(1000);
    connect(tmrSaat, &QTimer::timeout, this, &TFrm_main::tmrSaatTimer);

    // The journal's own trouble (a full disk, a read-only folder) is said once, here.
    Journal::setTroubleHandler([this](const QString& mesaj) { MesajSatirinaYaz(mesaj); });
    tarifeler_ = std::make_unique<HatTarifeleri>();
    // Tickets that no printer takes are kept as PDF files beside the program; the message line says where.
    fisYazici_ = std::make_unique<FisYazici>(
        *tarifeler_, grup_, DosyaVersiyonu(), QDir(programDir_).filePath(QStringLiteral("Fisler")),
        [this](const QString& mesaj) { MesajSatirinaYaz(mesaj); }, this);
    fisKayit_ = std::make_unique<FisKayit>(mySQLdb_, qryHatlar_, qryPlaka_, *tarifeler_, grup_, settings_,
                                           DosyaVersiyonu());
    fisKontrol_ = std::make_unique<FisKontrol>(mySQLdb_, qryHatlar_, qryPlaka_, settings_, this);
    fisKontrol_->bildir = [this](const QString& mesaj) { MesajSatirinaYaz(mesaj); };
    fisVerme_ =
        std::make_unique<FisVerme>(*tarifeler_, qryHatlar_, qryPlaka_, *fisKontrol_, *fisKayit_, *fisYazici_);
    fisVerme_->okuyucuyuKapat = [this] { Comm_->close(); };
    kontrolleriOlustur();
    guncelleme_ = std::make_unique<Guncelleme>(mySQLdb_, programDir_, *pnlUpdate);
    guncelleme_->kapat = [this] { close(); };
    hatSecBagla();
    listeleriOlustur();
    FormCreate();
}

TFrm_main::~TFrm_main() {
    Journal::setTroubleHandler({});
    Journal::close();
}

QString TFrm_main::DosyaVersiyonu() {
#ifdef DOLVERA_VERSION
    return VersiyonMetni(QStringLiteral(DOLVERA_VERSION));
#else
    return VersiyonMetni(QString());
#endif
}

void TFrm_main::FormCreate() {
    Journal::open(programDir_);
    testMode_ = !args_.isEmpty() && args_.first() == QLatin1String("TEST");
    settings_ = readLocalSettings(programDir_);
    // The link is opened only when a line is picked. A relative Port is looked up in the program's
    // folder, like the settings files.
    Comm_->configure(settings_.Com, settings_.Baud, settings_.readerPort, programDir_);
    for (int i = 0; i < 4; ++i) PageControl1->tabBar()->setTabVisible(i, testMode_);
    // Hiding the current tab moves the tab bar to the next visible one; the desk starts on page 0.
    PageControl1->setCurrentIndex(0);
    lblTarih->setText(TarihEtiketi(Clock::now().date()));
    EkraniDuzenle();
}

void TFrm_main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TFrm_main::FormShow() {
    programVersion_ = DosyaVersiyonu();
    const QString caption = QStringLiteral("ZEYLAN - Dolvera K4 - v ") + programVersion_;
    setWindowTitle(caption);
    QGuiApplication::setApplicationDisplayName(caption);
    tmrShow->start();
}

void TFrm_main::tmrShowTimer() {
    tmrShow->stop();

    auto acilis = std::make_unique<TdlgAcilis>(programVersion_);
    acilis->show();
    acilis->repaint();
    QCoreApplication::processEvents();
    // Another program's lock on the embedded database holds the start-up for up to 10 s: the splash
    // says so and keeps painting. Clicks wait, as during the timetable build.
    mySQLdb_.waitingForLock = [splash = acilis.get()] {
        splash->setDurum(QStringLiteral("Veritabanı bekleniyor..."));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const auto beklemeBitti = qScopeGuard([this] { beklemeyiMesajSatirindaGoster(); });

    bool started = false;
    QString mesaj;
    const QString baglantiYok = QStringLiteral("DİKKAT! Ana bilgisayarla bağlantı kurulamadı.") +
                                QStringLiteral("\r\n") + QStringLiteral("Program kapatılacak....") +
                                QStringLiteral("\r\n");
    try {
        started = baslangiciCalistir();
        if (!started)
            mesaj = QStringLiteral("DİKKAT! ") + QString::number(settings_.FirmaNo) +
                    QStringLiteral(" nolu firmaya ait tanımlı hat yok.") + QStringLiteral("\r\n") +
                    QStringLiteral(" Program kapatılacak...") + yeniDosyaNotu(mySQLdb_.createdFile());
    } catch (const DbError& e) {
        mesaj = baglantiYok + e.text();
    } catch (const std::exception& e) {
        mesaj = baglantiYok + QString::fromLocal8Bit(e.what());
    }
    beklemeyiMesajSatirindaGoster();  // no splash from here on
    Journal::write(QStringLiteral("Açılış: sürüm %1, veritabanı %2, firma %3")
                       .arg(programVersion_, veritabaniTanimi(mySQLdb_), QString::number(settings_.FirmaNo)));
    if (!started) {
        // The splash stays on top of everything; out of the way, so it cannot cover the message.
        acilis->hide();
        Messages::warning(mesaj);
        close();
    }

    acilis->close();
    acilis.reset();

    // A version that cannot be read is shown like any error nobody handles; the start-up still
    // reports its end.
    try {
        YeniVersiyonKontrol();
    } catch (const DbError& e) {
        Messages::error(e.text());
    }
    // A database the desk cannot write: it still shows the lists, and says at once why no ticket
    // can be issued.
    if (started && mySQLdb_.isReadOnly()) {
        MesajSatirinaYaz(mySQLdb_.readOnlyText());
        Messages::warning(QStringLiteral("DİKKAT! ") + mySQLdb_.readOnlyText());
    }
    emit startupFinished(started);
    // Once the window is up, the first ticket's fonts are loaded ahead of the first tap.
    if (started) QTimer::singleShot(0, this, [this] { fisYazici_->isit(); });
}

bool TFrm_main::baslangiciCalistir() {
    mySQLdb_.open();
    qryHatlar_.close();
    qryHatlar_.open();
    if (qryHatlar_.recordCount() < 1) return false;

    qryPlaka_.open();
    HatTarifeleriniYukle();
    EkraniDuzenle();
    setDtpT1Date(Clock::now().date());
    tmrSaat->start();
    tmrSaatTimer();  // the clock shows the time at once, not after its first second
    ZilListesiniYenile();
    return true;
}

void TFrm_main::tmrSaatTimer() {
    pnlSaat->setText(UzunSaat(Clock::now()));
}

void TFrm_main::EkraniDuzenle() {
    const int bandWidth = pnlTarihSaat->width();
    const int height = pnlTarihSaat->height();
    const int side = std::max(0, (bandWidth - kSaatGenisligi) / 2);
    pnlTarih->setGeometry(0, 0, side, height);
    pnlMesaj->setGeometry(bandWidth - side, 0, side, height);
    pnlSaat->setGeometry(side, 0, bandWidth - 2 * side, height);

    if (pnlListeA) pnlSaatler->move((pnlListeA->width() - pnlSaatler->width()) / 2, pnlSaatler->y());
    if (pnlHSD_Band)
        pnlHatSecimineDon->move((pnlHSD_Band->width() - pnlHatSecimineDon->width()) / 2,
                                pnlHatSecimineDon->y());
}

void TFrm_main::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    EkraniDuzenle();
}

bool TFrm_main::eventFilter(QObject* watched, QEvent* event) {
    // The bands get their width from the window's layout, sometimes after the window's own resize.
    if ((watched == pnlTarihSaat || watched == pnlListeA || watched == pnlHSD_Band) &&
        event->type() == QEvent::Resize)
        EkraniDuzenle();
    return QMainWindow::eventFilter(watched, event);
}

void TFrm_main::HatTarifeleriniYukle() {
    const QDateTime simdi = Clock::now();
    lblTarih->setText(TarihEtiketi(simdi.date()));
    tarifeler_->GunKodu = GunKodu(simdi.date());
    qryFisler_->close();  // its box keeps the tick; the list waits for the next opening
    tarifeler_->HatTarifeleriniYukle(
        qryHatlar_, qryPlaka_, mySQLdb_, settings_.FirmaNo, simdi,
        // Painting goes on; clicks wait, so no line is picked while the line list is being walked.
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

void TFrm_main::ZilListesiniYenile() {
    dolvera::ZilListesiniYenile(*qryZil_, Clock::now());
}

void TFrm_main::YeniVersiyonKontrol() {
    guncelleme_->YeniVersiyonKontrol(programVersion_);
}

void TFrm_main::Panel8Click() {
    // The registration window reads cards on its own link to the same port.
    Comm_->close();
    {
        std::unique_ptr<TfrmKartTanitma> pencere;
        try {
            pencere = std::make_unique<TfrmKartTanitma>(mySQLdb_, settings_, programDir_, this);
        } catch (const DbError& e) {
            // Nothing can have been stored, so the vehicle list is left as it is: re-reading it from a
            // database that has just failed would only fail again, hide this error and leave it closed.
            Messages::error(QStringLiteral("DİKKAT! Kart tanıtma penceresi açılamadı: ") + e.text());
            return;
        }
        pencere->exec();
    }
    // A new card counts at once.
    qryPlaka_.close();
    qryPlaka_.open();
    // Only where a card can be issued: a card read on line selection would issue a ticket on a
    // line the dispatcher does not see.
    if (PageControl1->currentIndex() == 1 && tarifeler_->SeciliHat != 0) OkuyucuyuAc();
}

void TFrm_main::pnlPlanlamaClick() {
    {
        TfrmPlan pencere(mySQLdb_, settings_, this);
        pencere.exec();
    }
    // Plan changes count from the editor's closing on.
    HatTarifeleriniYukle();
}

void TFrm_main::Panel11Click() {
    // The printout's title is the line picked on the desk; a printout no printer takes is kept with
    // the tickets and the message line says where, as for a ticket.
    TfrmTombala pencere(
        mySQLdb_, settings_, [this] { return qryHatlar_.value(QStringLiteral("HatAdi")).toString(); },
        QDir(programDir_).filePath(QStringLiteral("Fisler")),
        [this](const QString& mesaj) { MesajSatirinaYaz(mesaj); }, this);
    pencere.exec();
}

// While a statement waits for another program's lock the message line says so and the window keeps
// painting; clicks wait. The message line gets back what it said before once the wait ends.
void TFrm_main::beklemeyiMesajSatirindaGoster() {
    static const QString bekleniyor = QStringLiteral("Veritabanı bekleniyor...");
    mySQLdb_.waitingForLock = [this] {
        if (statusBar()->currentMessage() != bekleniyor) {
            beklemedenOnce_ = statusBar()->currentMessage();
            statusBar()->showMessage(bekleniyor);
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    mySQLdb_.waitEnded = [this] {
        if (statusBar()->currentMessage() == bekleniyor) statusBar()->showMessage(beklemedenOnce_);
    };
}

void TFrm_main::MesajSatirinaYaz(const QString& mesaj) {
    statusBar()->showMessage(QString(mesaj).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

void TFrm_main::btnKapatClick() {
    close();
}
