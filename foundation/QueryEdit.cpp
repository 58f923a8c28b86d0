// Editing rows of a query and writing them back to one table by its key column, and stored
// procedure calls.
#include "Query.h"

#include "SqlDialect.h"

namespace dolvera {

// One :Name parameter per column, in column order. For example, table T with columns A and B gives
// "INSERT INTO T (A, B) VALUES (:A, :B)".
QString Query::insertText(const QString& table, const QStringList& columns) {
    QStringList params;
    for (const QString& c : columns) params << QLatin1Char(':') + c;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

// For example, columns A and B with key Id give "UPDATE T SET A = :A, B = :B WHERE Id = :Id". Both
// %1 in the set pattern take the column name.
QString Query::updateText(const QString& table, const QString& keyColumn, const QStringList& columns) {
    QStringList sets;
    for (const QString& c : columns) sets << QStringLiteral("%1 = :%1").arg(c);
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :%3")
        .arg(table, sets.join(QStringLiteral(", ")), keyColumn);
}

QString Query::deleteText(const QString& table, const QString& keyColumn) {
    return QStringLiteral("DELETE FROM %1 WHERE %2 = :%2").arg(table, keyColumn);
}

void Query::setUpdateTable(const QString& table, const QString& keyColumn, const QStringList& columns) {
    updateTable_ = table;
    keyColumn_ = keyColumn;
    updateColumns_ = columns;
}

// Emits only on a real change, so setting the same state again is silent.
void Query::setState(EditState state) {
    if (state_ == state) return;
    state_ = state;
    emit stateChanged(state);
}

// Copies the current row into saved_ so that cancel can restore it. A second edit while editing or
// inserting is ignored, which keeps the first copy.
void Query::edit() {
    if (state_ != EditState::Browse) return;
    if (current_ < 0) throw DbError(name_ + QStringLiteral(": düzenlenecek kayıt yok."));
    saved_ = rows_[current_];
    setState(EditState::Edit);
}

// A row still in editing is posted first; if that throws, no row is added. The begin/end signals
// bracket the append so an attached model can insert the row. The state is Insert before
// setCurrent announces the row, and onNewRecord runs last, on the new current row.
void Query::append() {
    if (!open_) throw DbError(name_ + QStringLiteral(": sorgu açık değil."));
    if (state_ != EditState::Browse) post();
    const int row = int(rows_.size());
    emit rowAboutToBeInserted(row);
    rows_.append(QVector<QVariant>(columns_.size()));
    setState(EditState::Insert);
    emit rowInserted(row);
    setCurrent(int(rows_.size()) - 1);
    if (onNewRecord) onNewRecord(*this);
}

// An unknown column throws before editing starts. A browsed row enters Edit, saving its copy,
// before its first change.
void Query::setValue(const QString& column, const QVariant& value) {
    const int c = columnIndex(column);
    if (c < 0) throw DbError(QStringLiteral("%1: Field '%2' not found").arg(name_, column));
    if (state_ == EditState::Browse) edit();
    rows_[current_][c] = value;
    emit rowChanged(current_);
}

void Query::post() {
    if (state_ == EditState::Browse) return;
    if (updateTable_.isEmpty()) throw DbError(name_ + QStringLiteral(": kayıt tablosu tanımlı değil."));
    if (beforePost) beforePost(*this);  // a refusal throws and leaves the row in editing
    // The values are read from the row after beforePost has run, so changes it makes are written.
    const auto bindRow = [this](Query& q) {
        for (const QString& c : updateColumns_) q.setParam(c, value(c));
    };
    if (state_ == EditState::Insert) {
        Query ins(db_, name_ + QStringLiteral("Insert"), {insertText(updateTable_, updateColumns_)});
        bindRow(ins);
        // The key comes back from the insert itself and goes into the row's key column when the
        // query has one, so a later update or delete by key finds the row.
        const qint64 key = ins.execInsert(keyColumn_);
        const int k = columnIndex(keyColumn_);
        if (k >= 0) rows_[current_][k] = key;
        emit rowChanged(current_);
    } else {
        Query upd(db_, name_ + QStringLiteral("Update"),
                  {updateText(updateTable_, keyColumn_, updateColumns_)});
        bindRow(upd);
        upd.setParam(keyColumn_, value(keyColumn_));
        upd.exec();
    }
    // Browse is reached only after the statement succeeded. A throw leaves the row in its edit
    // state with saved_ kept.
    setState(EditState::Browse);
    saved_.clear();
}

// An inserted row is dropped. An edited row gets its saved copy back, and currentChanged announces
// it again. In browse state only saved_ is cleared.
void Query::cancel() {
    if (state_ == EditState::Insert) {
        setState(EditState::Browse);
        removeCurrentRow();
    } else if (state_ == EditState::Edit) {
        rows_[current_] = saved_;
        setState(EditState::Browse);
        emit rowChanged(current_);
        emit currentChanged(current_);
    }
    saved_.clear();
}

// An unsaved insert is only cancelled, and no statement is sent. Otherwise the database delete
// runs first, and the row leaves memory only if that succeeded.
void Query::remove() {
    if (state_ == EditState::Insert) {
        cancel();
        return;
    }
    if (current_ < 0) return;
    if (updateTable_.isEmpty()) throw DbError(name_ + QStringLiteral(": kayıt tablosu tanımlı değil."));
    Query del(db_, name_ + QStringLiteral("Delete"), {deleteText(updateTable_, keyColumn_)});
    del.setParam(keyColumn_, value(keyColumn_));
    del.exec();
    setState(EditState::Browse);
    removeCurrentRow();
}

void Query::removeCurrentRow() {
    const int row = current_;
    emit rowAboutToBeRemoved(row);
    rows_.removeAt(row);
    emit rowRemoved(row);
    // The current row keeps its index, or becomes the new last row. For example, removing index 2
    // of 3 leaves current 1, and removing the only row gives -1.
    setCurrent(rows_.isEmpty() ? -1 : qMin(row, int(rows_.size()) - 1));
}

// A repeated name overwrites its value in place and keeps its first position. A new name goes to
// the end.
void StoredProc::setParam(const QString& name, const QVariant& value) {
    const int i = int(names_.indexOf(name));
    if (i >= 0) {
        values_[i] = value;
        return;
    }
    names_.append(name);
    values_.append(value);
}

void StoredProc::exec() {
    db_.beforeStatement(true);
    db_.dialect().callProcedure(db_, name_, names_, values_);
}

QString StoredProc::tsqlText() const {
    return tsqlProcedureCall(name_, names_);
}

}  // namespace dolvera
