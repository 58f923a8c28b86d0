// The main window's lists: the bell list in the header, the queue list of " Sıra Listesi " and the
// line table of " Hatlar - Duraklar  ". They only read.
#include "AnaSayfa.h"

#include "FisKontrol.h"
#include "Kontroller.h"
#include "Listeler.h"
#include "Messages.h"
#include "QueryModel.h"
#include "Tickets.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

using namespace dolvera;

namespace {

QTableView* listeIzgarasi(const char* name) {
    auto* grid = named<QTableView>(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

QueryModel::Column sutun(const QString& alan, const QString& baslik = QString(),
                         Qt::Alignment hiza = Qt::AlignLeft | Qt::AlignVCenter) {
    return {alan, baslik, hiza};
}

// The line table's columns: the line's numbers, its ten stops (name, minutes, "IDn"), then its names.
QList<QueryModel::Column> hatTablosuSutunlari() {
    QList<QueryModel::Column> c;
    for (const char* f : {"KayitNo", "HatNo", "GidisRotaID", "DonusRotaID", "GunKodu", "DurakSayisi",
                          "GidisDurakNo", "DonusDurakNo"})
        c.append(sutun(QString::fromLatin1(f)));
    for (int k = 1; k <= 10; ++k) {
        const QString n = QString::number(k);
        c.append(sutun(QStringLiteral("DurakAdi") + n));
        c.append(sutun(QStringLiteral("Sure") + n));
        c.append(sutun(QStringLiteral("DurakID") + n, QStringLiteral("ID") + n));
    }
    for (const char* f : {"HatAdi", "FirmaNo", "HatSiraNo", "HatKisaAdi"})
        c.append(sutun(QString::fromLatin1(f)));
    return c;
}

// A double click anywhere on a grid, also where it has no rows: the bell list is often empty.
class CiftTiklama : public QObject {
  public:
    CiftTiklama(QObject* parent, std::function<void()> tiklandi)
        : QObject(parent), tiklandi_(std::move(tiklandi)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonDblClick) return QObject::eventFilter(watched, event);
        tiklandi_();
        return true;
    }

  private:
    std::function<void()> tiklandi_;
};

}  // namespace

void TFrm_main::listeleriOlustur() {
    // The bell list; DBGrid5 itself sits in the header band.
    qryZil_ = new Query(mySQLdb_, QStringLiteral("qryZil"), qryZilLines(), this);
    qryZil_->beforeOpen = [this](Query& q) { qryZilBeforeOpen(q, settings_.FirmaNo); };
    auto* zilModel = new QueryModel(
        *qryZil_,
        {sutun(QStringLiteral("Gidis"), QString(), Qt::AlignCenter),
         sutun(QStringLiteral("Plaka"), QString(), Qt::AlignCenter), sutun(QStringLiteral("HatAdi"))},
        this);
    DBGrid5->setModel(zilModel);
    zilModel->bind(DBGrid5->selectionModel());
    DBGrid5->horizontalHeader()->setStretchLastSection(true);
    DBGrid5->viewport()->installEventFilter(new CiftTiklama(DBGrid5, [this] { DBGrid5DblClick(); }));

    // The queue list: closed until its box is ticked; the picker's day applies at the next opening.
    qryFisler_ = new Query(mySQLdb_, QStringLiteral("qryFisler"), qryFislerLines(), this);
    qryFisler_->beforeOpen = [this](Query& q) { qryFislerBeforeOpen(q, settings_.FirmaNo, dtpT1->date()); };
    Edit1 = named<QLineEdit>("Edit1");
    cbxFisleriGoster = named<QCheckBox>("cbxFisleriGoster", QStringLiteral("Fişleri Goster"));
    dtpT1 = named<QDateEdit>("dtpT1");
    dtpT1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dtpT1->setCalendarPopup(true);
    DBGrid3 = listeIzgarasi("DBGrid3");
    auto* fislerModel = new QueryModel(*qryFisler_, {}, this);
    DBGrid3->setModel(fislerModel);
    fislerModel->bind(DBGrid3->selectionModel());
    auto* ustPanel = new QFrame;
    auto* ust = new QHBoxLayout(ustPanel);
    ust->addWidget(Edit1);
    ust->addWidget(cbxFisleriGoster);
    ust->addWidget(dtpT1);
    ust->addStretch(1);
    auto* sira = new QVBoxLayout(TabSheet3);
    sira->addWidget(ustPanel);
    sira->addWidget(DBGrid3, 1);
    connect(cbxFisleriGoster, &QCheckBox::toggled, this, &TFrm_main::cbxFisleriGosterClick);
    connect(Edit1, &QLineEdit::textChanged, this, &TFrm_main::Edit1Change);

    // The line table: the line list itself, one current row with the line selection. Nothing here
    // saves a line, so the grid does not edit.
    DBGrid4 = listeIzgarasi("DBGrid4");
    auto* hatlarTablosu = new QueryModel(qryHatlar_, hatTablosuSutunlari(), this);
    DBGrid4->setModel(hatlarTablosu);
    hatlarTablosu->bind(DBGrid4->selectionModel());
    auto* hatlar = new QVBoxLayout(TabSheet4);
    hatlar->addWidget(DBGrid4);
}

QDate TFrm_main::dtpT1Date() const {
    return dtpT1->date();
}

void TFrm_main::setDtpT1Date(const QDate& gun) {
    dtpT1->setDate(gun);
}

void TFrm_main::cbxFisleriGosterClick() {
    if (!cbxFisleriGoster->isChecked()) {
        qryFisler_->close();
        return;
    }
    try {
        qryFisler_->open();
    } catch (const DbError& e) {
        // The box keeps its tick; the grid stays empty.
        Messages::error(e.text());
    }
}

void TFrm_main::Edit1Change(const QString& metin) {
    SiraListesindeAra(*qryFisler_, metin);
}

void TFrm_main::DBGrid5DblClick() {
    // However the window ends, an error in its lists included, the bell list shows what it changed.
    struct Yenile {
        TFrm_main* w;
        ~Yenile() { w->ZilListesiniYenile(); }
    } yenile{this};
    TfrmTickets frmTickets(mySQLdb_, settings_, *fisKontrol_, *fisYazici_, this);
    frmTickets.exec();
}
