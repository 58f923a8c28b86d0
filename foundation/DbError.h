#pragma once

#include <QString>

#include <stdexcept>

class QSqlError;

namespace dolvera {

// A statement the database rejected, or a connection that failed. Handlers show text().
class DbError : public std::runtime_error {
  public:
    // The failures the desk tells apart; a driver's other errors are Other.
    enum class Kind {
        Other,
        Locked,    // another desk or program holds the lock past the wait
        ReadOnly,  // the database cannot be written
        DiskFull,
        IoError,
        NotADatabase,    // not a database file, or a damaged one
        CantOpen,        // the file cannot be opened
        ConnectionLost,  // server gone, network down, the embedded file replaced or deleted
        Cancelled,       // the dispatcher stopped the wait for a lock
    };

    explicit DbError(const QString& text, Kind kind = Kind::Other)
        : std::runtime_error(text.toStdString()), text_(text), kind_(kind) {}
    const QString& text() const { return text_; }
    Kind kind() const { return kind_; }

  private:
    QString text_;
    Kind kind_;
};

// Which of the kinds above a driver's error is: SQLite's result codes, ODBC's SQLSTATEs, and the
// drivers' texts where neither code is given.
DbError::Kind errorKind(const QSqlError& e);
// The same for a server reached through ODBC, whose drivers' own error numbers are not SQLite's.
DbError::Kind odbcErrorKind(const QSqlError& e);

// The Turkish sentence the dispatcher reads for a kind; empty for Other.
QString errorSentence(DbError::Kind kind);

// A driver's error as the desk throws it: a Turkish sentence first for the common failures, then
// the driver's own text in brackets; other errors keep the driver's text alone.
DbError dbError(const QSqlError& e);
// The same for a kind and a driver's text already at hand.
DbError dbError(DbError::Kind kind, const QString& driverText);

}  // namespace dolvera
