// Line selection, departure navigation and the card reader's events on the card page.
#include "AnaSayfa.h"

#include "HatPanelleri.h"
#include "Journal.h"
#include "Messages.h"
#include "QueryModel.h"
#include "SeferGezinme.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

using namespace dolvera;

namespace {

const QString kKartGecersiz = QStringLiteral("DİKKAT! Kart geçerli değil.");
// A line that has no slot in today's timetable (past the tenth, or added after the last build).
const QString kHatTarifedeYok = QStringLiteral("DİKKAT! Bu hat bugünkü tarifede yok.");
const QString kOkuyucuAcilamadi = QStringLiteral("DİKKAT! Kart okuyucu açılamadı, kart okunamaz: ");
const QString kOkuyucuKoptu = QStringLiteral(
    "DİKKAT! Kart okuyucu bağlantısı koptu, kart okunamaz; okuyucu takılınca yeniden açılır: ");
const QString kOkuyucuDondu = QStringLiteral("Kart okuyucu yeniden bağlandı.");
constexpr int kOkuyucuDonduMs = 10000;

}  // namespace

void TFrm_main::hatSecBagla() {
    hatlarModel_ = new QueryModel(qryHatlar_, {{QStringLiteral("HatAdi"), QString(), Qt::AlignCenter}}, this);
    grdHatlar->setModel(hatlarModel_);
    hatlarModel_->bind(grdHatlar->selectionModel());
    connect(grdHatlar, &HatPanelleri::hatSecildi, this, [this](int row) {
        qryHatlar_.moveTo(row);
        HatSec();
    });
    connect(&qryHatlar_, &Query::currentChanged, this, [this](int row) {
        const int c = qryHatlar_.columnIndex(QStringLiteral("HatAdi"));
        DBText2->setText(c < 0 ? QString() : qryHatlar_.value(row, c).toString());
    });

    Comm_ = new dolvera::Comm(this);
    Comm_->setObjectName(QStringLiteral("Comm"));
    connect(Comm_, &Comm::receiveData, this, &TFrm_main::CommReceiveData);
    // The link reopens by itself only while the card page listens: every way out of it closes the link.
    connect(Comm_, &Comm::linkLost, this,
            [this](const QString& neden) { statusBar()->showMessage(kOkuyucuKoptu + neden); });
    connect(Comm_, &Comm::linkLost, this, [](const QString& neden) {
        Journal::write(QStringLiteral("Okuyucu: bağlantı koptu: ") + neden);
    });
    connect(Comm_, &Comm::linkRestored, this,
            [] { Journal::write(QStringLiteral("Okuyucu: yeniden bağlandı")); });
    connect(Comm_, &Comm::linkRestored, this, [this] {
        const QString mesaj = statusBar()->currentMessage();
        if (mesaj.startsWith(kOkuyucuKoptu) || mesaj.startsWith(kOkuyucuAcilamadi))
            statusBar()->showMessage(kOkuyucuDondu, kOkuyucuDonduMs);
    });

    tekrar_ = new OtomatikTekrar(this);
    connect(tekrar_, &OtomatikTekrar::adim, this, [this](int yon) {
        if (yon == OtomatikTekrar::Ileri)
            btnIleriAClick();
        else
            btnGeriAClick();
    });
    // Any mouse button holds the departure arrows; the click of a short press stays the left one's.
    TekrarDugmesiBagla(btnIleriA, tekrar_, OtomatikTekrar::Ileri, Qt::AllButtons);
    TekrarDugmesiBagla(btnGeriA, tekrar_, OtomatikTekrar::Geri, Qt::AllButtons);
    connect(btnIleriA, &QPushButton::clicked, this, &TFrm_main::btnIleriAClick);
    connect(btnGeriA, &QPushButton::clicked, this, &TFrm_main::btnGeriAClick);
    connect(pnlHSD, &QPushButton::clicked, this, &TFrm_main::HatSecimineDon);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_main::BitBtn2Click);
}

void TFrm_main::HatSec() {
    try {
        EkraniDuzenle();
        const int slot = HatSlotu(*tarifeler_, qryHatlar_.value(QStringLiteral("HatNo")).toInt());
        Journal::write(QStringLiteral("Hat: ") + qryHatlar_.value(QStringLiteral("HatNo")).toString() +
                       QLatin1Char(' ') + qryHatlar_.value(QStringLiteral("HatAdi")).toString());
        // Without a slot the line must not show the departures of the line selected before.
        tarifeler_->SeciliHat = slot;
        PageControl1->setCurrentIndex(1);
        SeferEtiketleriniGuncelle();
        if (slot == 0) {
            lbl_cartokut->setText(kHatTarifedeYok);
            Comm_->close();
            return;
        }
        OkuyucuyuAc();
    } catch (const std::exception&) {
        Messages::warning(QStringLiteral("DİKKAT! Hattın listesi açılamıyor."));
    }
}

void TFrm_main::SeferEtiketleriniGuncelle() {
    const SeferEtiketleri e = SeferEtiketleriniHesapla(*tarifeler_);
    lblOncekiA->setText(e.onceki);
    lblSimdikiA->setText(e.simdiki);
    lblSonrakiA->setText(e.sonraki);
}

void TFrm_main::btnIleriAClick() {
    SeferIleri(*tarifeler_);
    SeferEtiketleriniGuncelle();
}

void TFrm_main::btnGeriAClick() {
    SeferGeri(*tarifeler_);
    SeferEtiketleriniGuncelle();
}

void TFrm_main::OkuyucuyuAc() {
    // Without this line a missing or busy port would leave the card page waiting for cards that
    // never come.
    if (!Comm_->open()) {
        statusBar()->showMessage(kOkuyucuAcilamadi + Comm_->errorString());
        Journal::write(QStringLiteral("Okuyucu: açılamadı: ") + Comm_->errorString());
        return;
    }
    const QString mesaj = statusBar()->currentMessage();
    if (mesaj.startsWith(kOkuyucuAcilamadi) || mesaj.startsWith(kOkuyucuKoptu)) statusBar()->clearMessage();
}

void TFrm_main::HatSecimineDon() {
    PageControl1->setCurrentIndex(0);
    lbl_cartokut->setText(QStringLiteral("****"));
    Comm_->close();
}

void TFrm_main::CommReceiveData(const QByteArray& chunk) {
    const QString kartKimligi = KartKimligiCoz(chunk);
    lbl_cartokut->setText(kartKimligi);
    if (!qryPlaka_.isOpen()) qryPlaka_.open();
    // An empty id (a torn frame: the header alone) would find a vehicle whose card is blank.
    if (!kartKimligi.isEmpty() &&
        qryPlaka_.locate(QStringLiteral("CardID"), kartKimligi, Query::CaseInsensitive)) {
        lbl_cartokut->setText(qryPlaka_.value(QStringLiteral("plaka")).toString());
        Journal::write(QStringLiteral("Kart: ") + kartKimligi + QStringLiteral(" -> ") +
                       qryPlaka_.value(QStringLiteral("plaka")).toString());
        AracaFisVer();
        return;
    }
    lbl_cartokut->setText(kartKimligi + QStringLiteral("\r\n") + kKartGecersiz);
    Journal::write(QStringLiteral("Kart: ") + kartKimligi + QStringLiteral(" -> tanımsız kart"));
}

bool TFrm_main::BosFisYazdir() {
    // Only a line of today's timetable has a current departure to print.
    if (tarifeler_->SeciliHat == 0) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto imlec = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    Comm_->close();
    const BosFisSonucu sonuc = fisYazici_->BosFisYazdir(cbxPreview->isChecked());
    if (sonuc == BosFisSonucu::SonSefer) cbxOtoBosFis->setChecked(false);
    SeferEtiketleriniGuncelle();
    return sonuc != BosFisSonucu::Durdu;
}

void TFrm_main::BitBtn2Click() {
    if (!cbxOtoBosFis->isChecked()) {
        BosFisYazdir();
        return;
    }
    // Every remaining departure of the day, until the box is unticked; the window stays usable.
    const auto bekle = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    while (cbxOtoBosFis->isChecked() && isVisible()) {
        QCoreApplication::processEvents();
        if (!BosFisYazdir()) break;
        QCoreApplication::processEvents();
        bekle(100);
        QCoreApplication::processEvents();
    }
}
