/*
 * Tints and marks the rows of the ticket grid. A delegate tints the cells of the view's current
 * row unless that row is selected, so the selection colour still wins. selectionCommand makes a
 * plain right click select its row alone, and makes an unshifted navigation key clear the marks.
 * currentChanged repaints because the tint follows the current row, which the delegate reads as it
 * paints.
 */
#include "FisIzgarasi.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

class GuncelSatirBoyasi : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    // Runs for each cell as it is painted; only the row is compared, so every column of the
    // current row gets the fixed tint.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto* view = qobject_cast<const QAbstractItemView*>(option->widget);
        if (view && view->currentIndex().row() == index.row() && !(option->state & QStyle::State_Selected))
            option->backgroundBrush = QColor(0xdd, 0xe8, 0xf6);
    }
};

// The keys that, pressed without Shift, move the current row and clear every mark in
// selectionCommand.
bool gezinmeTusu(int key) {
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
    }
}

}  // namespace

FisIzgarasi::FisIzgarasi(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new GuncelSatirBoyasi(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
}

QItemSelectionModel::SelectionFlags FisIzgarasi::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const {
    const auto rows = QItemSelectionModel::Rows;
    if (event && event->type() == QEvent::MouseButtonPress) {
        const auto* m = static_cast<const QMouseEvent*>(event);
        // Qt keeps the marks under a right click on a marked row; here it marks that row alone.
        if (m->button() == Qt::RightButton && !(m->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            return QItemSelectionModel::ClearAndSelect | rows;
    }
    if (event && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<const QKeyEvent*>(event);
        // Clear alone, without Select: the current row still moves, but no row stays marked.
        if (!(k->modifiers() & Qt::ShiftModifier) && gezinmeTusu(k->key())) return QItemSelectionModel::Clear;
    }
    return QTableView::selectionCommand(index, event);
}

void FisIzgarasi::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // The whole viewport is redrawn so both the row losing the tint and the row gaining it are
    // painted again.
    viewport()->update();
}
