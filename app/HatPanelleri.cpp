/*
 * A QListView whose delegate draws each row as a rounded panel, sized from the view's height so
 * that kGorunenPanel rows fill it. Resizes re-run the item layout so panel heights follow the
 * view, and a click or Return, Enter or Space emits hatSecildi with the row.
 */
#include "HatPanelleri.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

const QColor kSeciliRenk(0xCC, 0xFF, 0xCC);  // light green

class PanelCizici : public QStyledItemDelegate {
  public:
    explicit PanelCizici(HatPanelleri* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Width follows the viewport, so each panel spans the full view.
        return QSize(view_->viewport()->width(), panelYuksekligi());
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect r = option.rect.adjusted(4, 3, -4, -3);
        const bool secili = view_->currentIndex() == index;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        p->setBrush(secili ? kSeciliRenk : option.palette.base().color());
        p->drawRoundedRect(r, 6, 6);
        QFont f = option.font;
        // The text is a third of the panel's height, clamped to 14..40 px; for example, a 100 px
        // row leaves r 94 px high, giving 31 px text.
        f.setPixelSize(qBound(14, r.height() / 3, 40));
        f.setBold(true);
        p->setFont(f);
        p->setPen(option.palette.text().color());
        p->drawText(r, Qt::AlignCenter | Qt::TextWordWrap, index.data().toString());
        p->restore();
    }

  private:
    int panelYuksekligi() const {
        // The viewport height is split into five panels, each at least 40 px; a 600 px viewport
        // gives 120 px panels.
        return qMax(40, view_->viewport()->height() / HatPanelleri::kGorunenPanel);
    }
    HatPanelleri* view_;
};

}  // namespace

HatPanelleri::HatPanelleri(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("grdHatlar"));
    setItemDelegate(new PanelCizici(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& i) { emit hatSecildi(i.row()); });
}

void HatPanelleri::setModel(QAbstractItemModel* model) {
    QListView::setModel(model);
    // Only column 0 is drawn, whatever columns the model has.
    setModelColumn(0);
}

void HatPanelleri::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Without re-running the item layout, the sizes cached under uniformItemSizes would keep the
    // old panel height.
    doItemsLayout();  // panel height follows the view's height
}

void HatPanelleri::keyPressEvent(QKeyEvent* event) {
    // These keys pick a line only when there is a current row; otherwise they fall through to
    // QListView's normal handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
        currentIndex().isValid()) {
        emit hatSecildi(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}
