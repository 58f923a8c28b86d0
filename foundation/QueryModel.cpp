/*
 * Presents a Query's rows as a table model and keeps a view's current row and the query's current
 * row in step. Opening or closing the query resets the whole model. The query's currentChanged
 * moves the selection, and the selection's currentRowChanged moves the query. The shared syncing_
 * flag marks a move made by one side, so the echo from the other side is ignored instead of
 * bouncing back.
 */
#include "QueryModel.h"

#include "Messages.h"

#include <QDateTime>
#include <QItemSelectionModel>

namespace dolvera {

QueryModel::QueryModel(Query& query, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), query_(query), columns_(std::move(columns)) {
    connect(&query_, &Query::opened, this, &QueryModel::reset);
    connect(&query_, &Query::closed, this, &QueryModel::reset);
    connect(&query_, &Query::currentChanged, this, &QueryModel::followQuery);
    followEdits();
}

// Begin and end with nothing between: the query already holds its new rows, so the view simply
// re-reads everything.
void QueryModel::reset() {
    beginResetModel();
    endResetModel();
}

void QueryModel::bind(QItemSelectionModel* selection, QItemSelectionModel::SelectionFlags follow) {
    selection_ = selection;
    follow_ = follow;
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (syncing_ || !current.isValid()) return;
                // Leaving a row first saves the row in editing and then asks canLeaveRow. On a
                // refusal the view's current index has already moved, so a queued call puts it
                // back on the query's row once the click has been handled.
                if (current.row() != query_.recNo() && !leaveRow()) {
                    // Back to the row in editing once the view has finished the click.
                    QMetaObject::invokeMethod(
                        this, [this] { followQuery(query_.recNo()); }, Qt::QueuedConnection);
                    return;
                }
                // syncing_ keeps the query's currentChanged from setting the selection again while
                // moveTo runs; both paths reset it.
                syncing_ = true;
                try {
                    query_.moveTo(current.row());
                } catch (const DbError& e) {  // a detail that follows this row did not open
                    syncing_ = false;
                    Messages::error(e.text());
                    return;
                }
                syncing_ = false;
            });
    // Aligns the newly bound selection with the query's current row at once.
    followQuery(query_.recNo());
}

void QueryModel::followQuery(int row) {
    if (!selection_ || syncing_) return;
    syncing_ = true;
    // A model reset (the query reopened) may still be pending in the view; the index is valid here.
    if (row >= 0 && row < rowCount())
        selection_->setCurrentIndex(index(row, 0), follow_);
    else
        selection_->clearCurrentIndex();
    syncing_ = false;
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : query_.recordCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return columns_.isEmpty() ? int(query_.columns().size()) : int(columns_.size());
}

int QueryModel::fieldIndex(int column) const {
    // With no column list, a model column is the query column; otherwise the column is mapped by
    // field name, and an unknown field gives -1.
    return columns_.isEmpty() ? column : query_.columnIndex(columns_[column].field);
}

QString QueryModel::displayText(const QVariant& value, const QString& format) {
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(format.isEmpty() ? QStringLiteral("dd.MM.yyyy HH:mm:ss") : format);
    return value.toString();
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // The edit role returns text only for editable cells, so an editor starts from the text that
    // is shown.
    if (role == Qt::DisplayRole || (role == Qt::EditRole && (flags(index) & Qt::ItemIsEditable)))
        return displayText(query_.value(index.row(), fieldIndex(index.column())),
                           columns_.isEmpty() ? QString() : columns_[index.column()].format);
    if (role == Qt::TextAlignmentRole && !columns_.isEmpty()) return int(columns_[index.column()].alignment);
    return {};
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    if (columns_.isEmpty()) return query_.columns().value(section);
    const Column& c = columns_[section];
    // A null title falls back to the field name, while an empty title stays empty.
    return c.title.isNull() ? c.field : c.title;
}

}  // namespace dolvera
