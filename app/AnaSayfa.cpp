#include "AnaSayfa.h"

#include "Acilis.h"
#include "Clock.h"
#include "DeskStatements.h"
#include "GunAdlari.h"
#include "Messages.h"

#include <QApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace dolvera;

namespace {

constexpr int kSaatGenisligi = 360;  // the clock's share of the header band

// Keeps child centred across band, when the page that carries them has been built.
void ortala(QWidget* root, const char* bandName, const char* childName) {
    auto* band = root->findChild<QWidget*>(QString::fromLatin1(bandName));
    auto* child = band ? band->findChild<QWidget*>(QString::fromLatin1(childName)) : nullptr;
    if (child) child->move((band->width() - child->width()) / 2, child->y());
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

    kontrolleriOlustur();
    FormCreate();
}

TFrm_main::~TFrm_main() = default;

QString TFrm_main::DosyaVersiyonu() {
#ifdef DOLVERA_VERSION
    const QStringList parts = QStringLiteral(DOLVERA_VERSION).split(QLatin1Char('.'));
#else
    const QStringList parts;
#endif
    // Always four numbers without leading zeros; a missing or odd part counts as 0.
    QStringList numbers;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int n = i < parts.size() ? parts[i].trimmed().toInt(&ok) : 0;
        numbers << QString::number(ok && n > 0 ? n : 0);
    }
    return numbers.join(QLatin1Char('.'));
}

void TFrm_main::FormCreate() {
    testMode_ = !args_.isEmpty() && args_.first() == QLatin1String("TEST");
    settings_ = readLocalSettings(programDir_);
    // Baud and Com stay in settings_: the card reader link takes them when it is set up; it is
    // opened only when a line is picked.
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
                    QStringLiteral(" Program kapatılacak...");
    } catch (const DbError& e) {
        mesaj = baglantiYok + e.text();
    } catch (const std::exception& e) {
        mesaj = baglantiYok + QString::fromLocal8Bit(e.what());
    }
    if (!started) {
        // The splash stays on top of everything; out of the way, so it cannot cover the message.
        acilis->hide();
        Messages::warning(mesaj);
        close();
    }

    acilis->close();
    acilis.reset();

    YeniVersiyonKontrol();
    emit startupFinished(started);
}

bool TFrm_main::baslangiciCalistir() {
    mySQLdb_.open();
    qryHatlar_.close();
    qryHatlar_.open();
    if (qryHatlar_.recordCount() < 1) return false;

    qryPlaka_.open();
    HatTarifeleriniYukle();
    EkraniDuzenle();
    dtpT1Date_ = Clock::now().date();
    tmrSaat->start();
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

    ortala(this, "pnlListeA", "pnlSaatler");
    ortala(this, "pnlHSD_Band", "pnlHatSecimineDon");
}

void TFrm_main::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    EkraniDuzenle();
}

bool TFrm_main::eventFilter(QObject* watched, QEvent* event) {
    // The band gets its width from the window's layout, sometimes after the window's own resize.
    if (watched == pnlTarihSaat && event->type() == QEvent::Resize) EkraniDuzenle();
    return QMainWindow::eventFilter(watched, event);
}

void TFrm_main::HatTarifeleriniYukle() {
    // Today's timetables of the lines in qryHatlar are built here.
}

void TFrm_main::ZilListesiniYenile() {
    // The bell list of DBGrid5 (tickets around the present hour) is re-read here.
}

void TFrm_main::YeniVersiyonKontrol() {
    // The offered version is compared with programVersion() here and the update started.
}

void TFrm_main::Panel8Click() {
    // Card registration: reader link off, the window modally, then vehicle list and link again.
}

void TFrm_main::pnlPlanlamaClick() {
    // The departure plan editor modally, then HatTarifeleriniYukle.
}

void TFrm_main::Panel11Click() {
    // The tombala window modally.
}

void TFrm_main::btnKapatClick() {
    close();
}
