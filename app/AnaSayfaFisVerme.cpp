// Issuing from the card page: a card read or a plate chosen by hand, the issuing sequence, and the
// group page with its counters.
#include "AnaSayfa.h"

#include "FisKayit.h"
#include "FisOnay.h"
#include "FisVerme.h"
#include "Kontroller.h"
#include "PlakaSec.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

using namespace dolvera;

// Builds the group page: the three big buttons stack in Panel12, which stretches keep centred on
// the page, and each button passes its group number (1, 2 or 3) to GrupSec.
QWidget* TFrm_main::grupSayfasiOlustur() {
    auto* sayfa = named<QWidget>("TabSheet5");
    Panel12 = named<QWidget>("Panel12");
    sbTek = buyukDugme("sbTek", QStringLiteral("TEK"));
    sbIkili = buyukDugme("sbIkili", QStringLiteral("İKİLİ"));
    sbUclu = buyukDugme("sbUclu", QStringLiteral("ÜÇLÜ"));
    auto* dugmeler = new QVBoxLayout(Panel12);
    for (QPushButton* b : {sbTek, sbIkili, sbUclu}) dugmeler->addWidget(b);
    connect(sbTek, &QPushButton::clicked, this, [this] { GrupSec(1); });
    connect(sbIkili, &QPushButton::clicked, this, [this] { GrupSec(2); });
    connect(sbUclu, &QPushButton::clicked, this, [this] { GrupSec(3); });
    auto* kutu = new QVBoxLayout(sayfa);
    kutu->addStretch(1);
    kutu->addWidget(Panel12, 0, Qt::AlignHCenter);
    kutu->addStretch(1);
    return sayfa;
}

// Records the group through fisKayit_, shows the new counter and sends the desk back to page 0,
// line selection.
void TFrm_main::GrupSec(int n) {
    fisKayit_->GrupSec(n);
    GrupSayaciGoster();
    PageControl1->setCurrentIndex(0);
}

void TFrm_main::GrupSayaciGoster() {
    const QString sayac = GrupSayaci(grup_);
    lblGrupNum1->setText(sayac);
    lblGrupNum2->setText(sayac);
}

// The departure labels and group counters change only when the ticket was issued; any other result
// leaves them as they were.
void TFrm_main::FisVer() {
    const FisVermeSonucu sonuc = fisVerme_->FisVer(!qryFisYazdirma->isChecked(), cbxPreview->isChecked());
    if (sonuc != FisVermeSonucu::Verildi) return;
    SeferEtiketleriniGuncelle();
    GrupSayaciGoster();
}

// The bell list is refreshed even when no ticket was issued.
void TFrm_main::AracaFisVer() {
    FisVer();
    ZilListesiniYenile();
    if (cbxHatSecimineDon->isChecked()) HatSecimineDon();
}

// Each dialog lives in its own block, so it is gone before the next step; cancelling either one
// returns with nothing issued.
void TFrm_main::Panel9Click() {
    QString plaka;
    {
        const auto sec = std::make_unique<TfrmPlakaSec>(mySQLdb_, settings_, this);
        if (sec->exec() != QDialog::Accepted) return;
        plaka = sec->plaka();
    }
    {
        const auto onay = std::make_unique<TdlgFisOnay>(this);
        onay->setPlaka(plaka);
        if (onay->exec() != QDialog::Accepted) return;
    }
    if (!qryPlaka_.isOpen()) qryPlaka_.open();
    // The match ignores case, so "34 abc 12" finds "34 ABC 12", and it makes that vehicle the
    // current row that FisVer issues to.
    if (!qryPlaka_.locate(QStringLiteral("plaka"), plaka, Query::CaseInsensitive)) {
        lbl_cartokut->setText(plaka + QStringLiteral("\r\n") +
                              QStringLiteral("DİKKAT! Plaka geçerli değil."));
        return;
    }
    // The label shows the plate as the database stores it, not as it was typed.
    lbl_cartokut->setText(qryPlaka_.value(QStringLiteral("plaka")).toString());
    AracaFisVer();
}
