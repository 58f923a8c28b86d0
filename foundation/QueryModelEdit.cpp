// Editing a query's rows in a grid: typed texts become values, a row is saved when the grid leaves it.
#include "Messages.h"
#include "QueryModel.h"

namespace dolvera {

void QueryModel::followEdits() {
    // While rows come and go the view moves its own current row; the query sets it right afterwards.
    connect(&query_, &Query::rowAboutToBeInserted, this, [this](int row) {
        syncing_ = true;
        beginInsertRows(QModelIndex(), row, row);
    });
    connect(&query_, &Query::rowInserted, this, [this](int) {
        endInsertRows();
        syncing_ = false;
    });
    connect(&query_, &Query::rowAboutToBeRemoved, this, [this](int row) {
        syncing_ = true;
        beginRemoveRows(QModelIndex(), row, row);
    });
    connect(&query_, &Query::rowRemoved, this, [this](int) {
        endRemoveRows();
        syncing_ = false;
    });
    connect(&query_, &Query::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || columns_.isEmpty() || !columns_[index.column()].parse) return f;
    const bool editing = query_.state() != Query::EditState::Browse;
    if (editing ? index.row() == query_.recNo() : autoEdit_) f |= Qt::ItemIsEditable;
    return f;
}

bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const Column& c = columns_[index.column()];
    QVariant parsed;
    try {
        parsed = c.parse(value.toString(), headerData(index.column(), Qt::Horizontal).toString());
    } catch (const InputError& e) {
        Messages::warning(e.text());
        return false;
    }
    // An editor opened and closed without a change leaves the row as it was.
    const QVariant now = query_.value(index.row(), fieldIndex(index.column()));
    if (parsed.isNull() == now.isNull() && displayText(parsed, c.format) == displayText(now, c.format))
        return true;
    if (index.row() != query_.recNo()) {
        if (!leaveRow()) return false;
        query_.moveTo(index.row());
    }
    query_.setValue(c.field, parsed);
    return true;
}

void QueryModel::setColumnTitle(int column, const QString& title) {
    if (column < 0 || column >= columns_.size()) return;
    // A null text would stand for the field name.
    columns_[column].title = title.isNull() ? QStringLiteral("") : title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

bool QueryModel::saveRow() {
    try {
        query_.post();
        return true;
    } catch (const InputError& e) {
        Messages::warning(e.text());
    } catch (const DbError& e) {
        Messages::error(e.text());
    }
    return false;
}

bool QueryModel::leaveRow() {
    if (query_.state() != Query::EditState::Browse && !saveRow()) return false;
    return !canLeaveRow || canLeaveRow();
}

}  // namespace dolvera
