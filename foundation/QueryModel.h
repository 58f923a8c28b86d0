#pragma once

#include "Query.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>

namespace dolvera {

// A Query's rows for a grid. The view's current row and the query's current row stay one: bind()
// the view's selection model and each follows the other.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    struct Column {
        QString field;
        QString title;  // empty: the field name
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    explicit QueryModel(Query& query, QList<Column> columns = {}, QObject* parent = nullptr);

    // Follows the selection model's current row into the query, and the query's current row back.
    // follow says what the query's moves do to the selection: by default the current row becomes the
    // one selected row; NoUpdate leaves a multi-selection as the user made it.
    void bind(QItemSelectionModel* selection,
              QItemSelectionModel::SelectionFlags follow = QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A value as the desk shows it: date-times as dd.mm.yyyy hh:mm:ss, texts as they are.
    static QString displayText(const QVariant& value);

  private:
    void reset();
    void followQuery(int row);
    int fieldIndex(int column) const;

    Query& query_;
    QList<Column> columns_;  // empty: every column of the query
    QPointer<QItemSelectionModel> selection_;
    QItemSelectionModel::SelectionFlags follow_;
    bool syncing_ = false;
};

}  // namespace dolvera
