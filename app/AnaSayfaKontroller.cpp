// The main window's controls. Every control carries its fixed name as objectName, so tests and
// support find them by that name; the pages' own contents are added by the code that runs them.
#include "AnaSayfa.h"

#include "GizliSekmeler.h"
#include "Guncelleme.h"
#include "HatPanelleri.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "Kontroller.h"

namespace {

// This is the fixed height of the header band (date, clock and bell list).
constexpr int kBasBandiYuksekligi = 100;

}  // namespace

// The central widget is the header band above the tab widget; creation order matters, because
// listeleriOlustur later gives TabSheet3 and TabSheet4 their layouts and sets DBGrid5's model, so
// it can only run after this method.
void TFrm_main::kontrolleriOlustur() {
    auto* merkez = named<QWidget>("pnlMain");
    auto* dikey = new QVBoxLayout(merkez);
    // Zero margins and spacing keep the header band flush with the window edges and with the page
    // control.
    dikey->setContentsMargins(0, 0, 0, 0);
    dikey->setSpacing(0);
    dikey->addWidget(basBandiOlustur());

    PageControl1 = named<QTabWidget>("PageControl1");
    // QWidget::setStyle does not take ownership of the style, so the style is parented to the tab
    // bar and is deleted along with it.
    auto* sekmeStili = new GizliSekmeler;
    sekmeStili->setParent(PageControl1->tabBar());
    PageControl1->tabBar()->setStyle(sekmeStili);
    TabSheet1 = hatSecSayfasiOlustur();
    // Pages 1 to 4: the card page, the queue list, the line table and the group buttons are
    // filled by the code that runs them.
    TabSheet2 = kartSayfasiOlustur();
    // These two pages are left empty here; listeleriOlustur adds their filter row, grids and
    // layouts.
    TabSheet3 = named<QWidget>("TabSheet3");
    TabSheet4 = named<QWidget>("TabSheet4");
    TabSheet5 = grupSayfasiOlustur();
    // Tab indexes follow this order: TabSheet1 is 0 and TabSheet5 is 4.
    PageControl1->addTab(TabSheet1, QStringLiteral("Hat Sec"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Kart Okut"));
    PageControl1->addTab(TabSheet3, QStringLiteral(" Sıra Listesi "));
    PageControl1->addTab(TabSheet4, QStringLiteral(" Hatlar - Duraklar  "));
    PageControl1->addTab(TabSheet5, QStringLiteral(" Grup Seç  "));
    // With stretch 1, the page control takes all the height below the 100 px header.
    dikey->addWidget(PageControl1, 1);

    setCentralWidget(merkez);
    // The desk's message line: where a printout went when there is no printer, and the like.
    statusBar()->setObjectName(QStringLiteral("sbMesaj"));
}

// The three panels are children of pnlTarihSaat and sit at 0,0 at their default size until the
// window's event filter sees the band resize and places them.
QWidget* TFrm_main::basBandiOlustur() {
    // No layout here: EkraniDuzenle places the three panels, as the desk always has.
    pnlTarihSaat = named<QWidget>("pnlTarihSaat");
    pnlTarihSaat->setFixedHeight(kBasBandiYuksekligi);
    pnlTarihSaat->installEventFilter(this);

    pnlTarih = named<QFrame>("pnlTarih", pnlTarihSaat);
    pnlTarih->setFrameShape(QFrame::StyledPanel);
    lblTarih = named<QLabel>("lblTarih", pnlTarih);
    lblTarih->setFont(pixelFont(lblTarih->font(), 24, true));
    lblTarih->setAlignment(Qt::AlignCenter);
    // Inside pnlTarih, a layout keeps lblTarih filling the frame, so the frame itself is the only
    // thing that has to be positioned.
    auto* tarihKutusu = new QHBoxLayout(pnlTarih);
    tarihKutusu->addWidget(lblTarih);

    // pnlSaat is itself a QLabel, which is a QFrame, so it takes a frame shape directly; it shows
    // "00:00:00" until the clock text is set.
    pnlSaat = named<QLabel>("pnlSaat", QStringLiteral("00:00:00"), pnlTarihSaat);
    pnlSaat->setFrameShape(QFrame::StyledPanel);
    pnlSaat->setAlignment(Qt::AlignCenter);
    pnlSaat->setFont(pixelFont(pnlSaat->font(), 64, true));

    pnlMesaj = named<QFrame>("pnlMesaj", pnlTarihSaat);
    pnlMesaj->setFrameShape(QFrame::StyledPanel);
    // The bell grid shows no headers, selects one whole row at a time and cannot be edited; its
    // model, columns and double-click handling are added in listeleriOlustur.
    DBGrid5 = named<QTableView>("DBGrid5", pnlMesaj);
    DBGrid5->horizontalHeader()->hide();
    DBGrid5->verticalHeader()->hide();
    DBGrid5->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid5->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid5->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnKapat = named<QPushButton>("btnKapat", QStringLiteral("Çıkış"), pnlMesaj);
    btnKapat->setFont(pixelFont(btnKapat->font(), 18, true));
    btnKapat->setFixedWidth(100);
    connect(btnKapat, &QPushButton::clicked, this, &TFrm_main::btnKapatClick);
    auto* mesajKutusu = new QHBoxLayout(pnlMesaj);
    mesajKutusu->setContentsMargins(2, 2, 2, 2);
    // DBGrid5 stretches over the width that the fixed 100 px exit button leaves.
    mesajKutusu->addWidget(DBGrid5, 1);
    mesajKutusu->addWidget(btnKapat);
    return pnlTarihSaat;
}

// The page has a left column (the prompt, the line panels with stretch 1, and the update panel)
// and a right column (the group label, three large buttons, a stretch, then the two checkboxes).
QWidget* TFrm_main::hatSecSayfasiOlustur() {
    auto* sayfa = named<QWidget>("TabSheet1");
    Label2 = named<QLabel>("Label2", QStringLiteral("Lütfen Hattınızı Seçiniz"));
    Label2->setFont(pixelFont(Label2->font(), 28, true));
    Label2->setAlignment(Qt::AlignCenter);
    // HatPanelleri sets its own objectName "grdHatlar" in its constructor, so it is created with
    // new rather than through named.
    grdHatlar = new HatPanelleri;
    Panel8 = buyukDugme("Panel8", QStringLiteral("Kart Tanıtma"));
    pnlPlanlama = buyukDugme("pnlPlanlama", QStringLiteral("Planlama"));
    Panel11 = buyukDugme("Panel11", QStringLiteral("Tombala"));
    connect(Panel8, &QPushButton::clicked, this, &TFrm_main::Panel8Click);
    connect(pnlPlanlama, &QPushButton::clicked, this, &TFrm_main::pnlPlanlamaClick);
    connect(Panel11, &QPushButton::clicked, this, &TFrm_main::Panel11Click);
    lblGrupNum1 = named<QLabel>("lblGrupNum1", QStringLiteral("---"));
    lblGrupNum1->setFont(pixelFont(lblGrupNum1->font(), 20, true));

    auto* sag = new QVBoxLayout;
    sag->addWidget(lblGrupNum1, 0, Qt::AlignHCenter);
    sag->addWidget(Panel8);
    sag->addWidget(pnlPlanlama);
    sag->addWidget(Panel11);
    sag->addStretch(1);
    qryFisYazdirma = named<QCheckBox>("qryFisYazdirma", QStringLiteral("Hareket Fişi Yazılmasın"));
    cbxPreview = named<QCheckBox>("cbxPreview", QStringLiteral("Hareket Fişi Önizleme"));
    // Both checkboxes get a 16 px bold font and are added after the stretch, so they sit at the
    // bottom of the right column.
    for (QCheckBox* c : {qryFisYazdirma, cbxPreview}) {
        c->setFont(pixelFont(c->font(), 16, true));
        sag->addWidget(c);
    }
    auto* sol = new QVBoxLayout;
    sol->addWidget(Label2);
    sol->addWidget(grdHatlar, 1);
    pnlUpdate = new dolvera::GuncellemePaneli;  // hidden until an update runs
    sol->addWidget(pnlUpdate);
    auto* kutu = new QHBoxLayout(sayfa);
    // Only the left column stretches; the right column keeps its minimum width, which is set by
    // the 180 px minimum of the large buttons.
    kutu->addLayout(sol, 1);
    kutu->addLayout(sag);
    return sayfa;
}
