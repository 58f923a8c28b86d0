/*
 * Builds the plan-editing dialog, where a read-only line-day grid acts as master of the editable
 * departure-plan grid beside it. Before each open, the line-day query gets the firm number, and
 * each move to a new line-day row renames the stop columns after that row's stop names. Before the
 * line-day grid leaves a row, it asks the plan model to save the row being edited. New plan rows
 * take their defaults from the current line-day row and are checked before posting, with stop
 * columns named by their current titles.
 */
#include "HareketPlaniHazirlama.h"

#include "KayitGezgini.h"
#include "Messages.h"
#include "PlanSatiri.h"
#include "QueryModel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace dolvera;

namespace {

// Column 0 is the start time and column 1 the interval, so Drk1 is column 2 and Drk10 column 11;
// durakBasligi(3), for example, reads the header of column 4.
constexpr int kSureSutunu = 1;  // Drk i is column kSureSutunu + i
// The starting width of the interval and stop columns, and the smallest width a stop column keeps
// when it is renamed.
constexpr int kSutunGenisligi = 70;

// The start time is typed through the mask hh:mm:ss. Every position may stay blank, so a half-typed
// time reaches the model as the dispatcher sees it and is refused there with a message; a stricter
// mask would let the editor drop it without a word.
class SaatHucresi : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* e = new QLineEdit(parent);
        // In a Qt input mask, '0' allows a digit but does not require it, and '_' is the blank
        // shown in empty positions.
        e->setInputMask(QStringLiteral("00:00:00;_"));
        e->setFrame(false);
        return e;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        // The model gets the text as shown, blanks and colons included, and its column parser
        // turns that text into a time or an error.
        model->setData(index, static_cast<QLineEdit*>(editor)->displayText());
    }
};

// Plan grid columns: field, title, alignment, display format and the parser for typed text; each
// parser throws InputError on text it cannot store.
QList<QueryModel::Column> planSutunlari() {
    const Qt::Alignment sag = Qt::AlignRight | Qt::AlignVCenter;
    QList<QueryModel::Column> c{
        {QStringLiteral("BaslamaSaati"), QStringLiteral("Hareket Saati"), Qt::AlignCenter,
         QStringLiteral("HH:mm:ss"), HareketSaatiOku},
        {QStringLiteral("SureDK"), QStringLiteral("Süre (sn)"), sag, {}, SureOku},
    };
    // Ten stop columns, Drk1 to Drk10, are titled drk1 to drk10 until qryHatlarAfterScroll renames
    // the first nine.
    for (int i = 1; i <= 10; ++i) {
        const QString ad = QStringLiteral("drk%1").arg(i);
        // A stop without a name has an empty title; its messages name the column drk i.
        c.append(
            {QStringLiteral("Drk%1").arg(i), ad, sag, {}, [ad](const QString& text, const QString& title) {
                 return DurakSuresiOku(text, title.isEmpty() ? ad : title);
             }});
    }
    return c;
}

QTableView* tablo(const char* name, QWidget* parent) {
    auto* t = new QTableView(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->setDefaultSectionSize(22);
    return t;
}

}  // namespace

TfrmPlan::TfrmPlan(Connection& db, const LocalSettings& settings, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      qryHatlar_(db, QStringLiteral("qryHatlar"), planHatGunLines()),
      qryPlan_(db, QStringLiteral("qryPlan"), planSatirLines()) {
    setObjectName(QStringLiteral("frmPlan"));
    setWindowTitle(QStringLiteral("Hareket Planı Hazırlama"));
    resize(1280, 640);

    // Each open of the line-day list, including the one in FormShow, first takes the firm number.
    qryHatlar_.beforeOpen = [this](Query& q) { qryHatlarBeforeOpen(q); };
    // Posted rows go to the plan table by its key, using the column list of planKayitSutunlari,
    // even though the statement selects every column.
    qryPlan_.setUpdateTable(QString::fromLatin1(kPlanTablosu), QString::fromLatin1(kPlanAnahtari),
                            planKayitSutunlari());
    qryPlan_.onNewRecord = [this](Query& q) { qryPlanNewRecord(q); };
    qryPlan_.beforePost = [this](Query& q) { qryPlanBeforePost(q); };
    // Titles first: when the plan rows of a row fail, its stops are still named.
    connect(&qryHatlar_, &Query::currentChanged, this, [this](int row) {
        // A row below zero means there is no current line-day row, so the titles are left as they
        // are.
        if (row >= 0) qryHatlarAfterScroll();
    });
    // HatNo and GunKodu of the current line-day row match the two parameters of the plan statement
    // in planSatirLines.
    qryPlan_.setMaster(&qryHatlar_, {QStringLiteral("HatNo"), QStringLiteral("GunKodu")});

    grdHatlar = tablo("grdHatlar", this);
    hatlarModel_ = new QueryModel(qryHatlar_,
                                  {{QStringLiteral("HatAdi"), QStringLiteral("Hat Adı")},
                                   {QStringLiteral("GunKoduAdi"), QStringLiteral("Gün Türü")}},
                                  this);
    grdHatlar->setModel(hatlarModel_);
    hatlarModel_->bind(grdHatlar->selectionModel());
    grdHatlar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdHatlar->setColumnWidth(0, 190);
    grdHatlar->setColumnWidth(1, 80);
    grdHatlar->horizontalHeader()->setStretchLastSection(true);
    grdHatlar->setFixedWidth(320);
    // Another line-day row only once the plan row in editing is saved.
    hatlarModel_->canLeaveRow = [this] { return planModel_->saveRow(); };

    GroupBox1 = new QGroupBox(QStringLiteral(" Plan Hazırlama "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    grdPlan = tablo("grdPlan", GroupBox1);
    planModel_ = new QueryModel(qryPlan_, planSutunlari(), this);
    grdPlan->setModel(planModel_);
    planModel_->bind(grdPlan->selectionModel());
    grdPlan->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                             QAbstractItemView::EditKeyPressed);
    grdPlan->setItemDelegateForColumn(0, new SaatHucresi(grdPlan));
    grdPlan->setColumnWidth(0, 100);
    for (int c = 1; c < planModel_->columnCount(); ++c) grdPlan->setColumnWidth(c, kSutunGenisligi);
    DBNavigator1 = new KayitGezgini(qryPlan_, *planModel_, GroupBox1);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // The cursor goes to the start-time cell of the row being added or edited, so the time is
    // typed first.
    connect(DBNavigator1, &KayitGezgini::editingStarted, this, [this] {
        grdPlan->setFocus();
        grdPlan->setCurrentIndex(planModel_->index(qryPlan_.recNo(), 0));
    });
    CheckBox1 = new QCheckBox(QStringLiteral("Edit"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    connect(CheckBox1, &QCheckBox::toggled, this, &TfrmPlan::CheckBox1Click);

    auto* araclar = new QHBoxLayout;
    araclar->addWidget(DBNavigator1);
    araclar->addSpacing(12);
    araclar->addWidget(CheckBox1);
    araclar->addStretch(1);
    auto* plan = new QVBoxLayout(GroupBox1);
    plan->addLayout(araclar);
    plan->addWidget(grdPlan, 1);
    auto* kutu = new QHBoxLayout(this);
    kutu->addWidget(grdHatlar);
    kutu->addWidget(GroupBox1, 1);
}

TfrmPlan::~TfrmPlan() {
    // An open cell editor hands its text over when the window hides; the queries must still be there.
    hide();
}

void TfrmPlan::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show loads the lists; showing the window again keeps its rows and position.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TfrmPlan::FormShow() {
    try {
        // Closing before opening runs the statement again even if it was already open; a database
        // error is shown, and the window still opens.
        qryHatlar_.close();
        qryHatlar_.open();
    } catch (const DbError& e) {
        Messages::error(e.text());
    }
    grdHatlar->setFocus();
}

void TfrmPlan::qryHatlarBeforeOpen(Query& q) {
    // Each of the three day-code branches of the UNION has its own parameter, and all three get
    // the same firm.
    for (const char* p : {"FirmaNo1", "FirmaNo2", "FirmaNo3"})
        q.setParam(QString::fromLatin1(p), settings_.FirmaNo);
}

void TfrmPlan::qryHatlarAfterScroll() {
    // Only stop names 1 to 9 are used; the Drk10 column keeps its drk10 title.
    for (int i = 1; i <= 9; ++i)
        planModel_->setColumnTitle(kSureSutunu + i,
                                   qryHatlar_.value(QStringLiteral("DurakAdi%1").arg(i)).toString());
    // Stop names are long; each column as wide as its title.
    for (int c = kSureSutunu + 1; c < planModel_->columnCount(); ++c)
        grdPlan->setColumnWidth(c,
                                std::max(kSutunGenisligi, grdPlan->horizontalHeader()->sectionSizeHint(c)));
}

void TfrmPlan::qryPlanNewRecord(Query& q) {
    YeniPlanSatiri(q, qryHatlar_, settings_.FirmaNo);
}

void TfrmPlan::qryPlanBeforePost(Query& q) {
    PlanSatiriniDenetle(q, [this](int i) { return durakBasligi(i); });
}

QString TfrmPlan::durakBasligi(int durak) const {
    const QString baslik = planModel_->headerData(kSureSutunu + durak, Qt::Horizontal).toString();
    // A nameless stop 4 is called drk4, matching the fallback the column parsers use.
    return baslik.isEmpty() ? QStringLiteral("drk%1").arg(durak) : baslik;
}

void TfrmPlan::CheckBox1Click() {
    planModel_->setAutoEdit(CheckBox1->isChecked());
}
