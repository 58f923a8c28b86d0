/*
 * Query holds a named statement as editable lines plus named parameters, runs it through a
 * Connection and keeps the whole result in memory as a row cursor that emits signals. The text
 * goes through positional(), which turns :Name into '?', and then through the connection dialect's
 * translation. run() binds the values in '?' order via the dialect, and read() copies every row
 * through dialect.readValue. open calls beforeOpen, reads, and retries once when a read meets a
 * lost link. A detail query set up with setMaster reopens with the master's values whenever the
 * master's current row changes, and closes when the master closes.
 */
#include "Query.h"

#include "SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace dolvera {

struct Query::Prepared {
    QString sql;        // what is sent
    QStringList names;  // parameter per '?', in order
};

namespace {

bool isIdentStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool isIdent(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// :Name -> ?, outside literals and bracketed names. Returns the names in order of the '?'.
QString positional(const QString& text, QStringList* names) {
    QString out;
    out.reserve(text.size());
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        // Single-quoted literals, bracketed names and double-quoted names are copied verbatim, so
        // a colon inside them is never a parameter. An unclosed one runs to the end of the text.
        if (c == QLatin1Char('\'') || c == QLatin1Char('[') || c == QLatin1Char('"')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = int(text.indexOf(close, i + 1));
            if (j < 0) j = n - 1;
            out += text.mid(i, j - i + 1);
            i = j;
            continue;
        }
        // "a=:Id and b=:id" becomes "a=? and b=?" with names ["Id","id"]. A colon preceded by
        // another colon, as in "x::int", is left as it is.
        if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(text[i + 1]) &&
            (i == 0 || text[i - 1] != QLatin1Char(':'))) {
            int j = i + 1;
            while (j < n && isIdent(text[j])) ++j;
            if (names) names->append(text.mid(i + 1, j - i - 1));
            out += QLatin1Char('?');
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

// A null cell matches only a null value. Integer values compare numerically unless PartialKey is
// set, so the cell "007" matches 7.
bool sameValue(const QVariant& cell, const QVariant& value, Query::LocateOptions options) {
    if (cell.isNull()) return value.isNull();
    const bool numeric = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
                         value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong;
    if (numeric && !(options & Query::PartialKey)) {
        bool ok = false;
        const qlonglong c = cell.toLongLong(&ok);
        return ok && c == value.toLongLong();
    }
    const Qt::CaseSensitivity cs =
        (options & Query::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString c = cell.toString();
    const QString v = value.toString();
    return (options & Query::PartialKey) ? c.startsWith(v, cs) : c.compare(v, cs) == 0;
}

}  // namespace

Query::Query(Connection& db, QString name, QStringList lines, QObject* parent)
    : QObject(parent), db_(db), name_(std::move(name)), lines_(std::move(lines)) {}

void Query::setLines(const QStringList& lines) {
    lines_ = lines;
}

// Lines are numbered from 1, and missing lines are padded with empty ones: setLine(5, x) on three
// lines appends two.
void Query::setLine(int number, const QString& text) {
    while (lines_.size() < number) lines_.append(QString());
    lines_[number - 1] = text;
}

void Query::setParam(const QString& name, const QVariant& value) {
    // Names are lower-cased here and again when run() looks them up, so ":FirmaNo" and "firmano"
    // share one value.
    params_.insert(name.toLower(), value);
}

QVariant Query::param(const QString& name) const {
    return params_.value(name.toLower());
}

// Duplicates are dropped ignoring case, keeping the first spelling found in the text.
QStringList Query::paramNames() const {
    QStringList all;
    positional(text(), &all);
    QStringList unique;
    for (const QString& n : all)
        if (!unique.contains(n, Qt::CaseInsensitive)) unique.append(n);
    return unique;
}

Query::Prepared Query::prepare(const QString& tsql) const {
    Prepared p;
    // Placeholders are replaced before translation, so the dialect only ever sees '?'.
    const QString pos = positional(tsql, &p.names);
    p.sql = db_.dialect().translate(pos);
    return p;
}

namespace {

enum class Kind { Read, Write };

// Prepares, binds and runs one statement; throws the server's text, after a Turkish sentence for
// the common failures. The connection first mends a lost link and refuses writes it cannot make.
void run(Connection& db, QSqlQuery& q, const QString& sql, const QStringList& names,
         const QVariantHash& params, Kind kind) {
    // This must come before the QSqlQuery is built, because it may reopen the link that database()
    // returns.
    db.beforeStatement(kind == Kind::Write);
    q = QSqlQuery(db.database());  // the link may have been opened anew
    const SqlDialect& dialect = db.dialect();
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw db.failure(q.lastError());
    for (const QString& n : names) q.addBindValue(dialect.bindValue(params.value(n.toLower())));
    // The dialect's per-statement step runs after binding and just before exec. afterStatement is
    // called on both the failing and the succeeding path.
    if (const QSqlError e = dialect.beforeStatement(db.database()); e.isValid()) {
        db.afterStatement();
        throw db.failure(e);
    }
    const bool ran = q.exec();
    db.afterStatement();
    if (!ran) throw db.failure(q.lastError());
}

}  // namespace

void Query::open() {
    // Clearing first means a failure in beforeOpen or read leaves the query closed and empty.
    close();
    if (beforeOpen) beforeOpen(*this);
    try {
        read();
    } catch (const DbError& e) {
        // The statement that meets a lost link fails with it; a read outside a transaction runs once
        // more on the reopened link. A write never does: it may have landed before the link went.
        if (writes_ || e.kind() != DbError::Kind::ConnectionLost || !db_.reopensBeforeNextStatement()) throw;
        read();
    }
    open_ = true;
    setState(EditState::Browse);
    emit opened();
    // The cursor starts on row 0, or at -1 when the result is empty.
    setCurrent(rows_.isEmpty() ? -1 : 0);
}

void Query::read() {
    const Prepared p = prepare(text());
    QSqlQuery q;
    run(db_, q, p.sql, p.names, params_, writes_ ? Kind::Write : Kind::Read);
    const SqlDialect& dialect = db_.dialect();
    const QSqlRecord rec = q.record();
    columns_.clear();
    for (int i = 0; i < rec.count(); ++i) columns_.append(rec.fieldName(i));
    rows_.clear();
    while (q.next()) {
        QVector<QVariant> row(rec.count());
        for (int i = 0; i < rec.count(); ++i) row[i] = dialect.readValue(q.value(i));
        rows_.append(std::move(row));
    }
    // An error met while fetching rows only shows here, after the loop.
    if (q.lastError().isValid()) throw db_.failure(q.lastError());
}

void Query::close() {
    const bool was = open_;
    open_ = false;
    rows_.clear();
    columns_.clear();
    current_ = -1;
    eof_ = bof_ = true;
    setState(EditState::Browse);
    if (was) emit closed();
}

void Query::exec() {
    const Prepared p = prepare(text());
    QSqlQuery q;
    run(db_, q, p.sql, p.names, params_, Kind::Write);
    // Only the affected-row count is kept; exec() produces no rows.
    rowsAffected_ = q.numRowsAffected();
}

qint64 Query::execInsert(const QString& identityColumn) {
    static const QString alias = QStringLiteral("NewIdentity");
    static const QString noNumber = QStringLiteral("Yeni kayıt numarası okunamadı.");
    QStringList names;
    const QString insert = positional(text(), &names);
    const SqlDialect& dialect = db_.dialect();
    QSqlQuery q;
    // RETURNING is added to the positional text before translation, so the names stay in the
    // insert's own '?' order.
    run(db_, q, dialect.translate(dialect.insertReturning(insert, identityColumn, alias)), names, params_,
        Kind::Write);
    // Set to 1 without asking the driver.
    rowsAffected_ = 1;
    if (!q.next()) throw q.lastError().isValid() ? db_.failure(q.lastError()) : DbError(noNumber);
    bool ok = false;
    const qint64 id = q.value(0).toLongLong(&ok);
    // Releases the result before the next statement on this link.
    q.finish();
    if (!ok) throw DbError(noNumber);
    return id;
}

// --- rows -----------------------------------------------------------------------------------------

int Query::columnIndex(const QString& column) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(column, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void Query::setCurrent(int row) {
    current_ = row;
    // eof and bof are both true only for an empty result; moving onto any row clears them.
    eof_ = bof_ = rows_.isEmpty();
    emit currentChanged(current_);
}

void Query::first() {
    setCurrent(rows_.isEmpty() ? -1 : 0);
}

void Query::last() {
    setCurrent(int(rows_.size()) - 1);
}

// Past the last row, only eof is set; the current row and signals stay unchanged.
void Query::next() {
    if (current_ + 1 < rows_.size()) {
        setCurrent(current_ + 1);
    } else {
        eof_ = true;
    }
}

void Query::prior() {
    if (current_ > 0) {
        setCurrent(current_ - 1);
    } else {
        bof_ = true;
    }
}

void Query::moveTo(int row) {
    // A row out of range is ignored without a signal.
    if (row < 0 || row >= rows_.size()) return;
    setCurrent(row);
}

QVariant Query::value(const QString& column) const {
    const int c = columnIndex(column);
    // An unknown column throws even when there is no current row; a known column with no current
    // row gives a null value.
    if (c < 0) throw DbError(QStringLiteral("%1: Field '%2' not found").arg(name_, column));
    if (current_ < 0) return QVariant();
    return rows_[current_][c];
}

QVariant Query::value(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columns_.size()) return QVariant();
    return rows_[row][column];
}

bool Query::locate(const QString& column, const QVariant& value, LocateOptions options) {
    const int c = columnIndex(column);
    if (c < 0) throw DbError(QStringLiteral("%1: Field '%2' not found").arg(name_, column));
    // A linear scan where the first matching row wins. No match leaves the current row unchanged.
    for (int r = 0; r < rows_.size(); ++r) {
        if (sameValue(rows_[r][c], value, options)) {
            setCurrent(r);
            return true;
        }
    }
    return false;
}

// --- master-detail --------------------------------------------------------------------------------

void Query::setMaster(Query* master, const QStringList& params) {
    // Drops every connection from the old master to this query so it stops following it.
    if (master_) disconnect(master_, nullptr, this, nullptr);
    master_ = master;
    masterParams_ = params;
    if (!master_) return;
    connect(master_, &Query::currentChanged, this, &Query::reopenFromMaster);
    connect(master_, &Query::closed, this, &Query::close);
}

void Query::reopenFromMaster() {
    // A closed or empty master closes the detail instead of opening it with missing values.
    if (!master_ || !master_->isOpen() || master_->recNo() < 0) {
        close();
        return;
    }
    // Each parameter name must also be a master column; value() throws for one that is missing.
    for (const QString& p : masterParams_) setParam(p, master_->value(p));
    open();
}

}  // namespace dolvera
