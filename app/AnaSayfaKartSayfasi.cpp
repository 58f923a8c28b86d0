// The card page: the picked line, its departure band with the arrows, the card reader's result and
// the way back to line selection.
#include "AnaSayfa.h"

#include "Kontroller.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// pnlSaatler is always 960 x 150, so it fills the full height of pnlListeA, which is fixed to the
// same 150 px; the arrow buttons take their height from this value too.
constexpr int kSaatlerGenisligi = 960;
constexpr int kSaatlerYuksekligi = 150;
// The return button's panel is 420 x 70; its band is 10 px taller, and the panel sits at y 5,
// leaving 5 px above and below it.
constexpr int kHsdGenisligi = 420;
constexpr int kHsdYuksekligi = 70;

// The label starts as "-"; the requested horizontal alignment is always combined with vertical
// centring, and the colour is set through the palette's WindowText role, which QLabel uses for its
// text.
QLabel* saatEtiketi(const char* name, int px, const QColor& renk, Qt::Alignment hiza) {
    auto* l = named<QLabel>(name, QStringLiteral("-"));
    l->setFont(pixelFont(l->font(), px, true));
    l->setAlignment(hiza | Qt::AlignVCenter);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, renk);
    l->setPalette(p);
    return l;
}

// Each arrow is 120 wide and 130 high (150 - 20), so it fits inside the band with room to spare;
// with NoFocus a click or Tab never moves keyboard focus onto it.
QPushButton* okDugmesi(const char* name, const QString& text) {
    auto* b = named<QPushButton>(name, text);
    b->setFont(pixelFont(b->font(), 48, true));
    b->setFixedSize(120, kSaatlerYuksekligi - 20);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

// The page's controls are stored in TFrm_main members so other methods can fill and show them;
// they are stacked top to bottom: the line row, the departure band, the card prompt and result,
// the bottom buttons and the return band.
QWidget* TFrm_main::kartSayfasiOlustur() {
    auto* sayfa = named<QWidget>("TabSheet2");

    lblGrupNum2 = named<QLabel>("lblGrupNum2", QStringLiteral("----"));
    lblGrupNum2->setFont(pixelFont(lblGrupNum2->font(), 20, true));
    DBText2 = named<QLabel>("DBText2");
    DBText2->setFont(pixelFont(DBText2->font(), 36, true));
    DBText2->setAlignment(Qt::AlignCenter);
    auto* ust = new QHBoxLayout;
    ust->addWidget(lblGrupNum2);
    // DBText2 gets stretch 1, so it takes all the width that lblGrupNum2 leaves in the top row.
    ust->addWidget(DBText2, 1);

    // The departure band: pnlSaatler stays centred in pnlListeA (EkraniDuzenle).
    pnlListeA = named<QFrame>("pnlListeA");
    pnlListeA->setFixedHeight(kSaatlerYuksekligi);
    // pnlSaatler has no layout around it and is placed only with setGeometry, so the window's own
    // event filter must see pnlListeA's resizes; without it the band stays pinned at x 0.
    pnlListeA->installEventFilter(this);
    pnlSaatler = named<QWidget>("pnlSaatler", pnlListeA);
    pnlSaatler->setGeometry(0, 0, kSaatlerGenisligi, kSaatlerYuksekligi);
    btnGeriA = okDugmesi("btnGeriA", QStringLiteral("◀"));
    btnIleriA = okDugmesi("btnIleriA", QStringLiteral("▶"));
    lblOncekiA = saatEtiketi("lblOncekiA", 40, Qt::gray, Qt::AlignLeft);
    lblSimdikiA = saatEtiketi("lblSimdikiA", 80, Qt::black, Qt::AlignCenter);
    lblSonrakiA = saatEtiketi("lblSonrakiA", 40, Qt::gray, Qt::AlignRight);
    auto* saatler = new QHBoxLayout(pnlSaatler);
    saatler->addWidget(btnGeriA);
    // The stretch factors 2:3:2 split the width left after the two 120 px arrows: about 720 px
    // before margins and spacing, giving roughly 206, 308 and 206 px, so the current time gets the
    // widest slot.
    saatler->addWidget(lblOncekiA, 2);
    saatler->addWidget(lblSimdikiA, 3);
    saatler->addWidget(lblSonrakiA, 2);
    saatler->addWidget(btnIleriA);

    Label4 = named<QLabel>("Label4", QStringLiteral("Lütfen Kartınızı Okutunuz..."));
    Label4->setFont(pixelFont(Label4->font(), 28, true));
    Label4->setAlignment(Qt::AlignCenter);
    lbl_cartokut = named<QLabel>("lbl_cartokut", QStringLiteral("****"));
    lbl_cartokut->setFont(pixelFont(lbl_cartokut->font(), 32, true));
    lbl_cartokut->setAlignment(Qt::AlignCenter);
    lbl_cartokut->setMinimumHeight(90);

    Panel9 = buyukDugme("Panel9", QStringLiteral("Plaka Seç"));
    connect(Panel9, &QPushButton::clicked, this, &TFrm_main::Panel9Click);
    pnlBosFis = named<QFrame>("pnlBosFis");
    // A QFrame does not paint its Window colour unless autoFillBackground is on, so without this
    // line the green background would not show.
    pnlBosFis->setAutoFillBackground(true);
    QPalette yesil = pnlBosFis->palette();
    yesil.setColor(QPalette::Window, QColor(0x66, 0xCC, 0x66));
    pnlBosFis->setPalette(yesil);
    BitBtn2 = buyukDugme("BitBtn2", QStringLiteral("Boş Fiş"));
    cbxOtoBosFis = named<QCheckBox>("cbxOtoBosFis");
    auto* bosFis = new QHBoxLayout(pnlBosFis);
    bosFis->addWidget(cbxOtoBosFis);  // left of the button
    bosFis->addWidget(BitBtn2);
    cbxHatSecimineDon = named<QCheckBox>("cbxHatSecimineDon", QStringLiteral("Hat Seçimine Dön"));
    // The box starts ticked.
    cbxHatSecimineDon->setChecked(true);
    cbxHatSecimineDon->setFont(pixelFont(cbxHatSecimineDon->font(), 18, true));
    // The bottom row puts Panel9 at the left and the checkbox at the right, with pnlBosFis centred
    // between two equal stretches.
    auto* alt = new QHBoxLayout;
    alt->addWidget(Panel9);
    alt->addStretch(1);
    alt->addWidget(pnlBosFis);
    alt->addStretch(1);
    alt->addWidget(cbxHatSecimineDon);

    // "Hat Seçimine Dön": pnlHatSecimineDon stays centred in its band.
    pnlHSD_Band = named<QWidget>("pnlHSD_Band");
    pnlHSD_Band->setFixedHeight(kHsdYuksekligi + 10);
    // Like pnlListeA, this band has no layout for its child, so the window's event filter must see
    // its resizes to move pnlHatSecimineDon, which starts at x 0.
    pnlHSD_Band->installEventFilter(this);
    pnlHatSecimineDon = named<QWidget>("pnlHatSecimineDon", pnlHSD_Band);
    pnlHatSecimineDon->setGeometry(0, 5, kHsdGenisligi, kHsdYuksekligi);
    // The button is a plain child that fills its whole 420 x 70 parent and is not in any layout.
    pnlHSD = named<QPushButton>("pnlHSD", QStringLiteral("Hat Seçimine Dön"), pnlHatSecimineDon);
    pnlHSD->setFont(pixelFont(pnlHSD->font(), 24, true));
    pnlHSD->setGeometry(0, 0, kHsdGenisligi, kHsdYuksekligi);

    auto* dikey = new QVBoxLayout(sayfa);
    dikey->addLayout(ust);
    dikey->addWidget(pnlListeA);
    dikey->addWidget(Label4);
    dikey->addWidget(lbl_cartokut);
    // The stretch takes all the spare height, pushing the bottom row and the return band to the
    // foot of the page.
    dikey->addStretch(1);
    dikey->addLayout(alt);
    dikey->addWidget(pnlHSD_Band);
    return sayfa;
}
