/*
 * Builds the daily ticket dialog over a FisListesi: a date edit and two drop-downs above a
 * FisIzgarasi grid, buttons below, a context menu, and a cancellation panel placed by hand. exec
 * runs FormShow before the dialog's loop; FormShow sizes the dialog, sets today's date without a
 * signal, opens the plate and line lists and runs the ticket list once. After that, each user
 * change of date, plate or line re-runs the ticket list with the current filter rows. Showing a
 * ticket hands the current row's texts to the printer object.
 */
#include "Tickets.h"

#include "Clock.h"
#include "EkranBoyu.h"
#include "FisIzgarasi.h"
#include "FisKontrol.h"
#include "FisYazdirma.h"
#include "QueryModel.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace dolvera;

namespace {

constexpr int kGenislik = 640;

// Creates a widget with a parent, which by Qt's ownership deletes it, and gives it an object name
// from Latin-1 text.
template <class W>
W* adli(const char* name, QWidget* parent) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QPushButton* dugme(const char* name, const QString& text, QWidget* parent) {
    auto* b = adli<QPushButton>(name, parent);
    b->setText(text);
    // Not auto-default, so focusing a button does not make Enter press it.
    b->setAutoDefault(false);
    b->setMinimumHeight(36);
    return b;
}

QLabel* ortaliEtiket(const char* name, const QString& text, QWidget* parent) {
    auto* l = adli<QLabel>(name, parent);
    l->setText(text);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setPixelSize(16);
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace

TfrmTickets::TfrmTickets(Connection& db, const LocalSettings& settings, FisKontrol& kontrol,
                         FisYazici& yazici, QWidget* parent)
    : QDialog(parent), liste_(db, settings), kontrol_(kontrol), yazici_(yazici) {
    setObjectName(QStringLiteral("frmTickets"));
    setWindowTitle(QStringLiteral("Günlük Fiş Listesi"));

    // The filters: the day in the long form, the plate and the line lists over their statements.
    dtpT1 = adli<QDateEdit>("dtpT1", this);
    // The date is shown in the Turkish locale's long format, with a calendar pop-up.
    const QLocale turkce(QLocale::Turkish, QLocale::Turkey);
    dtpT1->setLocale(turkce);
    dtpT1->setDisplayFormat(turkce.dateFormat(QLocale::LongFormat));
    dtpT1->setCalendarPopup(true);
    drpPlaka = adli<QComboBox>("drpPlaka", this);
    drpPlaka->setModel(new QueryModel(liste_.qryPlaka(), {{QStringLiteral("plaka"), QString()}}, this));
    drpPlaka->setAccessibleName(QStringLiteral("Plaka"));
    drpHatlar = adli<QComboBox>("drpHatlar", this);
    drpHatlar->setModel(new QueryModel(liste_.qryHatlar(), {{QStringLiteral("HatAdi"), QString()}}, this));
    drpHatlar->setAccessibleName(QStringLiteral("Hat"));
    drpHatlar->setMaxVisibleItems(25);
    for (QComboBox* c : {drpPlaka, drpHatlar}) c->setMinimumWidth(180);

    grdListe = new FisIzgarasi(this);
    grdListe->setObjectName(QStringLiteral("grdListe"));
    auto* model = new QueryModel(
        liste_.qryTickets(),
        {{QStringLiteral("Gidis"), QStringLiteral("Çıkış Saati"), Qt::AlignCenter},
         {QStringLiteral("Plaka"), QStringLiteral("Plaka"), Qt::AlignCenter},
         {QStringLiteral("HatAdi"), QStringLiteral("Hat Adı"), Qt::AlignLeft | Qt::AlignVCenter},
         {QStringLiteral("TarihSaat"), QStringLiteral("Fiş Kesim Saati"), Qt::AlignLeft | Qt::AlignVCenter}},
        this);
    grdListe->setModel(model);
    // The query's moves make a row current without marking it: the marks are the user's.
    model->bind(grdListe->selectionModel(), QItemSelectionModel::NoUpdate);

    mitFisGoster = new QAction(QStringLiteral("Fiş Göster"), this);
    mitFisGoster->setObjectName(QStringLiteral("mitFisGoster"));
    mitSil = new QAction(QStringLiteral("Fişi SİL"), this);
    mitSil->setObjectName(QStringLiteral("mitSil"));
    // The menu lives on the stack for this call, and exec blocks until it closes. The position
    // arrives in viewport coordinates, so it is mapped from the viewport, not from the grid.
    connect(grdListe, &QWidget::customContextMenuRequested, this, [this](const QPoint& yer) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("PopupMenu1"));
        menu.addAction(mitFisGoster);
        menu.addSeparator();
        menu.addAction(mitSil);
        menu.exec(grdListe->viewport()->mapToGlobal(yer));
    });

    btnFisSil = dugme("btnFisSil", QStringLiteral("Fiş Sil"), this);
    BitBtn1 = dugme("BitBtn1", QStringLiteral("Kapat"), this);
    btnFisGoster = dugme("btnFisGoster", QStringLiteral("Fiş Göster"), this);

    // The progress of a multiple cancellation, over the middle of the grid; no layout places it.
    pnlSiliniyor = adli<QFrame>("pnlSiliniyor", this);
    pnlSiliniyor->setFrameShape(QFrame::Panel);
    pnlSiliniyor->setFrameShadow(QFrame::Raised);
    pnlSiliniyor->setAutoFillBackground(true);
    labSayi = ortaliEtiket("labSayi", QStringLiteral("1/1"), pnlSiliniyor);
    labSiliniyor = ortaliEtiket("labSiliniyor", QStringLiteral("***"), pnlSiliniyor);
    // Only the message label turns red; labSayi keeps the default palette.
    QPalette kirmizi = labSiliniyor->palette();
    kirmizi.setColor(QPalette::WindowText, Qt::red);
    labSiliniyor->setPalette(kirmizi);
    btnVazgec = dugme("btnVazgec", QStringLiteral("Vazgeç"), pnlSiliniyor);
    auto* panel = new QVBoxLayout(pnlSiliniyor);
    panel->addWidget(labSayi);
    panel->addWidget(labSiliniyor);
    panel->addWidget(btnVazgec, 0, Qt::AlignHCenter);
    // A fixed size, since no layout sizes the panel; paneliYerlestir centres it.
    pnlSiliniyor->resize(320, 140);
    pnlSiliniyor->hide();

    auto* ust = new QHBoxLayout;
    ust->addWidget(dtpT1, 1);
    ust->addWidget(drpPlaka, 1);
    ust->addWidget(drpHatlar, 1);
    auto* alt = new QHBoxLayout;
    alt->addWidget(btnFisSil);
    alt->addStretch(1);
    alt->addWidget(BitBtn1);
    alt->addStretch(1);
    alt->addWidget(btnFisGoster);
    auto* dikey = new QVBoxLayout(this);
    dikey->addLayout(ust);
    dikey->addWidget(grdListe, 1);
    dikey->addLayout(alt);

    // activated fires only on the user's choice, so the setCurrentIndex(-1) calls in FormShow do
    // not re-run the list.
    connect(dtpT1, &QDateEdit::dateChanged, this, &TfrmTickets::dtpT1Change);
    connect(drpPlaka, &QComboBox::activated, this, &TfrmTickets::drpPlakaClick);
    connect(drpHatlar, &QComboBox::activated, this, &TfrmTickets::drpHatlarClick);
    connect(mitFisGoster, &QAction::triggered, this, &TfrmTickets::mitFisGosterClick);
    connect(mitSil, &QAction::triggered, this, &TfrmTickets::mitSilClick);
    connect(btnFisSil, &QPushButton::clicked, this, &TfrmTickets::btnFisSilClick);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnFisGoster, &QPushButton::clicked, this, &TfrmTickets::btnFisGosterClick);
    connect(btnVazgec, &QPushButton::clicked, this, &TfrmTickets::btnVazgecClick);
}

TfrmTickets::~TfrmTickets() = default;

int TfrmTickets::exec() {
    FormShow();
    return QDialog::exec();
}

void TfrmTickets::FormShow() {
    // The height is kept for showEvent.
    yukseklik_ = EkranBoyuYerlestir(this, kGenislik);

    {
        const QSignalBlocker sessiz(dtpT1);  // the list runs once, below
        dtpT1->setDate(Clock::now().date());
    }
    liste_.secenekleriAc();
    // The lists stand on "< Hepsi >" while the drop-downs show nothing yet.
    drpPlaka->setCurrentIndex(-1);
    drpHatlar->setCurrentIndex(-1);
    ListeyiYenile();
}

void TfrmTickets::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    EkranBoyuCerceve(this, yukseklik_);  // the grid gives up the frame's height
    layout()->activate();
    // The layout is activated first so the grid already has its final height. Then one item per 15
    // pixels, less two, at least one: a grid 300 high gives 18.
    drpPlaka->setMaxVisibleItems(qMax(1, grdListe->height() / 15 - 2));
}

void TfrmTickets::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    paneliYerlestir();
}

// Centres the panel on the grid; resizeEvent calls it so the panel follows. A grid centred at
// (320, 240) with a 320 by 140 panel gives a top-left of (160, 170).
void TfrmTickets::paneliYerlestir() {
    const QRect izgara = grdListe->geometry();
    pnlSiliniyor->move(izgara.center() - QPoint(pnlSiliniyor->width() / 2, pnlSiliniyor->height() / 2));
}

void TfrmTickets::ListeyiYenile() {
    liste_.ListeyiYenile(dtpT1->date());
}

void TfrmTickets::dtpT1Change() {
    ListeyiYenile();
}

// The chosen row becomes the plate list's current row before the refresh, since ListeyiYenile
// reads its filter from that row.
void TfrmTickets::drpPlakaClick(int satir) {
    liste_.qryPlaka().moveTo(satir);
    ListeyiYenile();
}

void TfrmTickets::drpHatlarClick(int satir) {
    liste_.qryHatlar().moveTo(satir);
    ListeyiYenile();
}

// Does nothing on an empty list; the stop count comes from drkSayisi and the texts from
// kopyaMetinleri.
void TfrmTickets::FisiGoster() {
    if (listeBos()) return;
    yazici_.KopyaGoster(liste_.qryTickets().value(QStringLiteral("drkSayisi")).toInt(),
                        liste_.kopyaMetinleri(), this);
}

void TfrmTickets::btnFisGosterClick() {
    FisiGoster();
}

void TfrmTickets::mitFisGosterClick() {
    FisiGoster();
}

// Deletion from the menu runs only when the list has rows.
void TfrmTickets::mitSilClick() {
    if (!listeBos()) FisiSil();
}
