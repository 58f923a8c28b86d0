#pragma once

#include <QListView>

namespace dolvera {
class QueryModel;
}

// The line selection grid: one large panel per line, five visible at a time, the current one light
// green, the line name centred. A click (or Enter on the keyboard) picks the line.
class HatPanelleri : public QListView {
    Q_OBJECT
  public:
    static constexpr int kGorunenPanel = 5;

    explicit HatPanelleri(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;

  signals:
    void hatSecildi(int row);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
