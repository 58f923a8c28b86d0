/*
 * A modal picker that shows the tombala vehicle table as a fixed-size list of checkable plates.
 * AracSecModeli works on the caller's table by reference, so each tick, and each "tick all" or
 * "clear", changes the table at once. The window has a fixed size, and every control is placed by
 * absolute geometry worked out from the panel and button sizes. "Tamam" accepts and "Vazgeç"
 * rejects; neither one undoes ticks.
 */
#include "TombalaAracSec.h"

#include <QGuiApplication>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

using namespace dolvera;

namespace {

// Margin and button size in pixels, used for every button and for the list's top and bottom.
constexpr int kKenar = 8;
constexpr int kDugmeGenisligi = 112;
constexpr int kDugmeYuksekligi = 41;

// One record panel per vehicle: the tick box and the plate, 231 x 23.
class PanelCizici : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Every row is one panel size, so setUniformItemSizes holds and 20 rows fill the list's height
    // of exactly 460 pixels.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {TfrmAracSec::kPanelGenisligi, TfrmAracSec::kPanelYuksekligi};
    }
};

QPushButton* dugme(QWidget* parent, const char* ad, const QString& metin, int x, int y) {
    auto* b = new QPushButton(metin, parent);
    b->setObjectName(QString::fromLatin1(ad));
    b->setGeometry(x, y, kDugmeGenisligi, kDugmeYuksekligi);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

AracSecModeli::AracSecModeli(AracTablosu& araclar, QObject* parent)
    : QAbstractListModel(parent), araclar_(araclar) {}

int AracSecModeli::rowCount(const QModelIndex& parent) const {
    // A flat list: no row has children.
    return parent.isValid() ? 0 : int(araclar_.size());
}

QVariant AracSecModeli::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= araclar_.size()) return {};
    const TombalaArac& a = araclar_[index.row()];
    if (role == Qt::DisplayRole) return a.Plaka;
    // Only Sec == 1 shows as ticked; any other value shows unticked.
    if (role == Qt::CheckStateRole) return a.Sec == 1 ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool AracSecModeli::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= araclar_.size()) return false;
    // Only Qt::Checked (2) ticks; Unchecked (0) and PartiallyChecked (1) both store 0.
    araclar_[index.row()].Sec = value.toInt() == Qt::Checked ? 1 : 0;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags AracSecModeli::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // UserCheckable lets a click or Space toggle the tick through setData; the view's disabled
    // edit triggers do not affect this.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

void AracSecModeli::hepsi(int sec) {
    for (TombalaArac& a : araclar_) a.Sec = sec;
    // On an empty table, index(0) to index(-1) would be invalid, so no signal is sent.
    if (!araclar_.isEmpty())
        emit dataChanged(index(0), index(int(araclar_.size()) - 1), {Qt::CheckStateRole});
}

TfrmAracSec::TfrmAracSec(AracTablosu& memAracSec, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAracSec"));
    setWindowTitle(QStringLiteral("Tombala - Plaka Seç"));
    // Buttons go at x 8 and 248 - 8 - 112 = 128. The list top is 8 * 2 + 41 = 57 and its height is
    // 20 * 23 = 460, so the lower buttons sit at 525 and end at 566, inside 582.
    setFixedSize(kGenislik, kYukseklik);

    BitBtn3 = dugme(this, "BitBtn3", QStringLiteral("&Hepsini Seç"), kKenar, kKenar);
    BitBtn4 =
        dugme(this, "BitBtn4", QStringLiteral("&Temizle"), kGenislik - kKenar - kDugmeGenisligi, kKenar);

    model_ = new AracSecModeli(memAracSec, this);
    DBCtrlGrid1 = new QListView(this);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setItemDelegate(new PanelCizici(DBCtrlGrid1));
    DBCtrlGrid1->setModel(model_);
    DBCtrlGrid1->setUniformItemSizes(true);
    DBCtrlGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBCtrlGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBCtrlGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The scroll bar is always shown, so the width counted from its extent stays true whether the
    // list scrolls or not.
    DBCtrlGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBCtrlGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Twenty panels fill the list; beside them the scroll bar, which takes the rest of the width.
    DBCtrlGrid1->setFrameShape(QFrame::NoFrame);
    // Example: a 17-pixel scroll bar gives 248, the whole window width, so the list starts at x 0.
    // std::max stops a wider bar from pushing it left of the window.
    const int genislik = kPanelGenisligi + DBCtrlGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int ust = kKenar * 2 + kDugmeYuksekligi;
    DBCtrlGrid1->setGeometry(std::max(0, (kGenislik - genislik) / 2), ust, genislik,
                             kSayfadakiPanel * kPanelYuksekligi);

    const int alt = ust + DBCtrlGrid1->height() + kKenar;
    BitBtn1 = dugme(this, "BitBtn1", QStringLiteral("Vazgeç"), kKenar, alt);
    BitBtn2 = dugme(this, "BitBtn2", QStringLiteral("Tamam"), kGenislik - kKenar - kDugmeGenisligi, alt);

    connect(BitBtn3, &QPushButton::clicked, this, &TfrmAracSec::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmAracSec::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    // Starts on the first plate, at the top of the list.
    ilkAracaDon();
}

void TfrmAracSec::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* ekran = screen()) {
        QRect cerceve = frameGeometry();
        // Centred on the screen's free area each time it is shown.
        cerceve.moveCenter(ekran->availableGeometry().center());
        move(cerceve.topLeft());
    }
    // Focus on the list, so the arrows and Space tick plates without the mouse.
    DBCtrlGrid1->setFocus();
}

void TfrmAracSec::ilkAracaDon() {
    // An empty table has no row to make current; only the scroll happens.
    if (model_->rowCount() > 0) DBCtrlGrid1->setCurrentIndex(model_->index(0));
    DBCtrlGrid1->scrollToTop();
}

void TfrmAracSec::BitBtn3Click() {
    // Ticks every vehicle, then returns to the first, as "Temizle" does after clearing.
    model_->hepsi(1);
    ilkAracaDon();
}

void TfrmAracSec::BitBtn4Click() {
    model_->hepsi(0);
    ilkAracaDon();
}
