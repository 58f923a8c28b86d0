/*
 * Lists the firm's past draws with the order of the current one, runs a new draw for the chosen
 * day and prints the current draw. The draw query sets FirmaNo before every open, and the order
 * query follows the draw query's Id. The vehicle table is loaded once, and the picker ticks it in
 * place. A draw fills the bag and passes it to TombalaCekimi, whose callbacks refresh the lists
 * and the counter overlay between writes. While a draw runs, cekimSuruyor locks the controls and
 * refuses closing.
 */
#include "Tombala.h"

#include "Clock.h"
#include "GunAdlari.h"
#include "Messages.h"
#include "QueryModel.h"
#include "TombalaAracSec.h"
#include "TombalaCiktisi.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace dolvera;

namespace {

// bind gets the grid's selection model only after setModel, because setModel replaces the view's
// selection model; binding earlier would tie the model to one the grid no longer uses.
QTableView* liste(const char* ad, QueryModel* model, QWidget* parent) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(ad));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    model->bind(grid->selectionModel());
    return grid;
}

// The confirmation text, with the day in the short date form.
QString cekimSorusu(const QDate& gun) {
    return KisaTarih(gun) + QStringLiteral(" tarihli tombalayı çekmek istediğinize emin misiniz?");
}

}  // namespace

TfrmTombala::TfrmTombala(Connection& db, const LocalSettings& settings, std::function<QString()> hatAdi,
                         QString pdfKlasoru, std::function<void(const QString&)> bildir, QWidget* parent)
    : QDialog(parent),
      db_(db),
      settings_(settings),
      hatAdi_(std::move(hatAdi)),
      pdfKlasoru_(std::move(pdfKlasoru)),
      bildir_(std::move(bildir)),
      qryTombala_(db, QStringLiteral("qryTombala"), qryTombalaLines()),
      qryTDetay_(db, QStringLiteral("qryTDetay"), qryTDetayLines()) {
    setObjectName(QStringLiteral("frmTombala"));
    setWindowTitle(QStringLiteral("Tombala"));
    // Set on every open, so each close/open in listeleriAc runs with the firm from the settings
    // copy.
    qryTombala_.beforeOpen = [this](Query& q) { q.setParam(QStringLiteral("FirmaNo"), settings_.FirmaNo); };
    // The order query's :Id parameter is tied to the draw list's Id column, so it shows the
    // current draw's order.
    qryTDetay_.setMaster(&qryTombala_, {QStringLiteral("Id")});
    // The controls come first, so the grids exist when the queries are opened on first show;
    // FormCreate can throw DbError out of the constructor.
    kontrolleriOlustur();
    FormCreate();
}

TfrmTombala::~TfrmTombala() = default;

void TfrmTombala::kontrolleriOlustur() {
    Label1 = new QLabel(QStringLiteral("Tarih"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    dtp = new QDateEdit(this);
    dtp->setObjectName(QStringLiteral("dtp"));
    dtp->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtp->setCalendarPopup(true);
    BitBtn1 = new QPushButton(QStringLiteral("Tombala Çek"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Yazdır"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // With autoDefault off and no default button, Enter in the date field presses neither button
    // and cannot start a draw.
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setMinimumSize(120, 36);
    }
    cbxOnizleme = new QCheckBox(QStringLiteral("Ön İzleme"), this);
    cbxOnizleme->setObjectName(QStringLiteral("cbxOnizleme"));
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmTombala::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmTombala::BitBtn2Click);

    auto* ust = new QHBoxLayout;
    ust->addWidget(Label1);
    ust->addWidget(dtp);
    ust->addSpacing(16);
    ust->addWidget(BitBtn1, 0, Qt::AlignTop);
    auto* yazdir = new QVBoxLayout;
    yazdir->addWidget(BitBtn2);
    yazdir->addWidget(cbxOnizleme);
    ust->addLayout(yazdir);
    ust->addStretch(1);

    // The draw list: the day as a date and the draw time as date and time, each with its display
    // format.
    DBGrid1 = liste("DBGrid1",
                    new QueryModel(qryTombala_,
                                   {{QStringLiteral("Tarih"), QStringLiteral("Tarih"),
                                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("dd.MM.yyyy")},
                                    {QStringLiteral("TombalaSaati"), QStringLiteral("Tombala Saati"),
                                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("dd.MM.yyyy HH:mm")}},
                                   this),
                    this);
    DBGrid1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Widens the date column to 110 pixels; the last column stretches to fill the rest.
    DBGrid1->horizontalHeader()->resizeSection(0, 110);
    // The order of the current draw: the centred order number and the plate.
    DBGrid2 = liste("DBGrid2",
                    new QueryModel(qryTDetay_,
                                   {{QStringLiteral("SiraNo"), QStringLiteral("Sıra No"), Qt::AlignCenter},
                                    {QStringLiteral("Plaka"), QStringLiteral("Plaka")}},
                                   this),
                    this);
    auto* listeler = new QHBoxLayout;
    listeler->addWidget(DBGrid1, 1);
    listeler->addWidget(DBGrid2, 1);

    auto* dikey = new QVBoxLayout(this);
    dikey->addLayout(ust);
    dikey->addLayout(listeler, 1);

    // Over the lists, outside the layout: shown only while a draw runs.
    pnlTorba = new QLabel(QStringLiteral("000"), this);
    pnlTorba->setObjectName(QStringLiteral("pnlTorba"));
    QFont rakam = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // 96-pixel bold digits, so a count up to 100 fills the 260 x 140 label.
    rakam.setPixelSize(96);
    rakam.setBold(true);
    pnlTorba->setFont(rakam);
    pnlTorba->setStyleSheet(
        QStringLiteral("QLabel { color: red; background: white; border: 2px solid gray; }"));
    pnlTorba->setAlignment(Qt::AlignCenter);
    // The label is outside any layout, so it keeps this fixed size and resizeEvent places it.
    pnlTorba->resize(260, 140);
    pnlTorba->hide();
    resize(760, 560);
}

void TfrmTombala::FormCreate() {
    // Loaded once, with no vehicle ticked; ticks made in the picker carry over to later draws
    // while this window lives. Throws DbError.
    memAracSec_ = AracTablosunuDoldur(db_, settings_.FirmaNo);
}

void TfrmTombala::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow runs only on the first show, so hiding and showing again keeps the chosen day and
    // the current draw.
    if (gosterildi_) return;
    gosterildi_ = true;
    FormShow();
}

void TfrmTombala::FormShow() {
    dtp->setDate(Clock::now().date());
    // -1 leaves the newest draw current.
    listeleriAc(-1);
}

void TfrmTombala::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Keeps the overlay centred: in a 760 x 560 window it sits at (250, 210).
    pnlTorba->move((width() - pnlTorba->width()) / 2, (height() - pnlTorba->height()) / 2);
}

// The draw list from the top, with the draw id current when it is there; the order list follows.
void TfrmTombala::listeleriAc(qint64 id) {
    // Close then open reruns the statement, so rows written since the last open appear.
    qryTombala_.close();
    qryTombala_.open();
    // No locate for a negative id; a failed draw returns -1, so the list stays on its newest row.
    if (id >= 0) qryTombala_.locate(QStringLiteral("Id"), id);
}

void TfrmTombala::sayacGoster(int n) {
    pnlTorba->setText(QString::number(n));
    // repaint paints at once. The bag is filled on the GUI thread with no event processing, so
    // update() would show nothing until the end.
    pnlTorba->repaint();
}

// While a draw runs the window keeps painting, but nothing starts another draw, moves the lists or
// closes the window under it.
void TfrmTombala::cekimSuruyor(bool suruyor) {
    cekiliyor_ = suruyor;
    // DBGrid1 is locked so the current draw cannot move while the callbacks reopen the order list.
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn1, BitBtn2, dtp, DBGrid1})
        w->setEnabled(!suruyor);
    if (suruyor) {
        pnlTorba->raise();
        pnlTorba->show();
    } else {
        pnlTorba->hide();
    }
}

void TfrmTombala::closeEvent(QCloseEvent* event) {
    // processEvents in the draw callbacks can deliver a close; ignoring it keeps the window alive
    // under the running draw.
    if (cekiliyor_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Esc calls reject without a close event, so it needs the same guard.
void TfrmTombala::reject() {
    if (!cekiliyor_) QDialog::reject();
}

void TfrmTombala::BitBtn1Click() {
    {
        TfrmAracSec frmAracSec(memAracSec_, this);
        if (frmAracSec.exec() != QDialog::Accepted) return;
    }
    const QDate gun = dtp->date();
    const int secili = SeciliAracSayisi(memAracSec_);
    // Over capacity, the draw still goes on: with 130 ticked, the first 100 in the table's plate
    // order are drawn and 30 stay out.
    if (secili > Torba::kKapasite)
        Messages::warning(
            QStringLiteral("DİKKAT! %1 araç seçildi; tombalaya en fazla %2 araç girer.\n"
                           "Plaka sırasına göre ilk %2 araç çekilecek, %3 araç dışarıda kalacak.")
                .arg(secili)
                .arg(Torba::kKapasite)
                .arg(secili - Torba::kKapasite));
    // Declining here writes nothing; the new ticks are kept.
    if (!Messages::question(cekimSorusu(gun))) return;

    // Seeded before the overlay appears, from the steady clock's counter.
    RastgeleSayi uretec = RastgeleSayi::saattenTohumla();
    cekimSuruyor(true);
    sayacGoster(0);
    // The overlay counts up as ticked vehicles go into the bag.
    const Torba torba = TorbayiDoldur(memAracSec_, [this](int n) { sayacGoster(n); });

    TombalaCekimi cekim(db_, settings_.FirmaNo);
    // The new header is not committed yet; reopening on the same connection lets the list show it
    // and make it current.
    cekim.baslikYazildi = [this](qint64 id) {
        listeleriAc(id);
        QCoreApplication::processEvents();
    };
    // Shows what is left in the bag and reopens the order list so the rows written so far appear.
    cekim.siraYazildi = [this](qint64, int, int kalan) {
        sayacGoster(kalan);
        qryTDetay_.open();
        QCoreApplication::processEvents();
    };
    // cek catches DbError itself and reports through sonuc; it does not throw it.
    const TombalaCekimi::Sonuc sonuc = cekim.cek(gun, torba, uretec);

    // Rolled back or not, the lists show what the tables hold now.
    try {
        listeleriAc(sonuc.id);
    } catch (const DbError&) {
        cekimSuruyor(false);
        throw;
    }
    cekimSuruyor(false);
    switch (sonuc.durum) {
        case TombalaCekimi::Sonuc::Durum::Kaydedildi:
            Messages::information(KisaTarih(gun) + QStringLiteral(" tarihli tombala çekimi tamamlanmıştır."));
            break;
        case TombalaCekimi::Sonuc::Durum::BaslikYazilamadi:
            // A lock held by another desk ends here too: the dispatcher must know nothing was kept.
            Messages::error(QStringLiteral("HATA: ") + sonuc.hata +
                            QStringLiteral("\nTombala kaydedilmedi; yeniden çekiniz."));
            break;
        case TombalaCekimi::Sonuc::Durum::CekimKesildi:
            // The order rows written so far went back with the header: a part of a draw would read
            // as that day's valid draw.
            Messages::error(QStringLiteral("HATA-2 : ") + sonuc.hata +
                            QStringLiteral("\nTombala kaydedilmedi; yeniden çekiniz."));
            break;
    }
}

void TfrmTombala::BitBtn2Click() {
    // A negative record number means the list has no current draw, for example when the firm has
    // none yet.
    if (qryTombala_.recNo() < 0) {
        Messages::warning(QStringLiteral("DİKKAT! Yazdırılacak tombala çekimi yok."));
        return;
    }
    QString neden;
    Report rapor;
    try {
        // No line name is given when the callback is not set. A DbError thrown by it is caught
        // below and shown like a template error.
        const QString hatAdi = hatAdi_ ? hatAdi_() : QString();
        // The printout's date comes from the current draw row, not from the date field.
        const QDate tarih = qryTombala_.value(QStringLiteral("Tarih")).toDate();
        rapor = Report(TombalaSablonu(&neden));
        // The report is filled only when the template loaded. neden stays empty on success and
        // otherwise holds the first failure's text.
        if (neden.isEmpty()) neden = TombalaRaporuHazirla(rapor, hatAdi, tarih, TombalaSiralari(qryTDetay_));
    } catch (const DbError& e) {
        neden = e.text();
    }
    if (!neden.isEmpty()) {
        Messages::error(QStringLiteral("Hata:") + neden);
        return;
    }
    // A preview returns straight away, with no print result to report.
    if (cbxOnizleme->isChecked()) {
        previewReport(rapor, pdfKlasoru_, this);
        return;
    }
    const PrintResult sonuc = printReport(rapor, true, pdfKlasoru_, this);
    // A failure is shown as an error, and a PDF save goes to the main window's message line when
    // bildir_ is set. Any other outcome shows nothing.
    if (sonuc.outcome == PrintResult::Outcome::Failed)
        Messages::error(sonuc.message());
    else if (sonuc.outcome == PrintResult::Outcome::SavedAsPdf)
        bildir_ ? bildir_(sonuc.message()) : Messages::information(sonuc.message());
}
