#pragma once

#include "Query.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>

#include <functional>

namespace dolvera {

// Text typed into a cell that its column refuses, or a row its checks refuse; text() says why.
class InputError : public DbError {
  public:
    using DbError::DbError;
};

// A Query's rows for a grid. The view's current row and the query's current row stay one: bind()
// the view's selection model and each follows the other. Columns with a parse function are
// editable: a typed text becomes the row's value, and leaving a row in editing saves it.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    struct Column {
        QString field;
        QString title;  // null: the field name (an empty text is an empty title)
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        QString format = {};  // date-times: a QDateTime format; empty: displayText's
        // The value a typed text stands for; throws InputError naming the column by its title.
        // Empty: the column is read-only.
        std::function<QVariant(const QString& text, const QString& title)> parse = {};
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

    // A value as the desk shows it: date-times as dd.mm.yyyy hh:mm:ss (or in format), texts as they are.
    static QString displayText(const QVariant& value, const QString& format = QString());

    // --- editing
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void setColumnTitle(int column, const QString& title);
    // On: typing into a browsed row starts editing it. Off: only a row put into editing (edit,
    // append) takes typing.
    void setAutoEdit(bool on) { autoEdit_ = on; }
    bool autoEdit() const { return autoEdit_; }
    // Saves the row in editing. A refusal is shown (InputError as a warning, a database error as an
    // error) and the row stays in editing: false.
    bool saveRow();
    // Asked before the grid moves the current row, once the row in editing is saved; false keeps the
    // row (a master grid asks its detail here).
    std::function<bool()> canLeaveRow;

  private:
    void reset();
    void followQuery(int row);
    bool leaveRow();
    void followEdits();
    int fieldIndex(int column) const;

    Query& query_;
    QList<Column> columns_;  // empty: every column of the query
    QPointer<QItemSelectionModel> selection_;
    QItemSelectionModel::SelectionFlags follow_;
    bool syncing_ = false;
    bool autoEdit_ = false;
};

}  // namespace dolvera
