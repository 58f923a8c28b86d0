#pragma once

#include <QTableView>

// The history's ticket grid: whole rows, several marked at once. A click (either button) marks the
// clicked row alone, Ctrl-click marks or unmarks one more, Shift with the arrows extends the marking;
// the arrows alone move the current row and clear every mark. The current row is tinted even when it
// is not marked, since the list's operations work on it.
class FisIzgarasi : public QTableView {
  public:
    explicit FisIzgarasi(QWidget* parent = nullptr);

  protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};
