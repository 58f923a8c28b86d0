#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

namespace dolvera {

class Connection;

// What differs between the production server and the embedded database. Statement texts are
// written once, in T-SQL; the dialect decides what is actually sent.
class SqlDialect {
  public:
    virtual ~SqlDialect() = default;

    // The text to send for a T-SQL statement whose parameters are already positional ("?").
    virtual QString translate(const QString& tsql) const = 0;
    // A bound value as the database wants it.
    virtual QVariant bindValue(const QVariant& value) const = 0;
    // A value read back, in the types the rest of the desk expects (date-times as QDateTime).
    virtual QVariant readValue(const QVariant& value) const = 0;
    // One statement that inserts and returns the new row's identity under the column name alias.
    virtual QString insertReturning(const QString& insert, const QString& identityColumn,
                                    const QString& alias) const = 0;
    // The server's own words in a driver's error text (without what the driver wraps around them).
    virtual QString serverText(const QString& driverText) const { return driverText; }
    // Sets up a new server session (ODBC) right after it connected. Throws DbError.
    virtual void prepareSession(const QSqlDatabase& handle) const { Q_UNUSED(handle); }
    // Called right before each statement runs on the connection's handle; the driver's error when a
    // statement of its own failed (the connection reads it, a lost link among others).
    virtual QSqlError beforeStatement(const QSqlDatabase& handle) const {
        Q_UNUSED(handle);
        return {};
    }
    // Runs a stored procedure with named parameters, in order. Throws DbError.
    virtual void callProcedure(Connection& db, const QString& name, const QStringList& names,
                               const QVariantList& values) const = 0;
};

// A date or date-time text as the statements pass them ("2021-6-8", "2021-03-25 07:30",
// "2021-03-25 07:30:00.000"); invalid when the text is none of these. hasTime tells which it was.
QDateTime parseSqlDateText(const QString& text, bool* hasTime = nullptr);

// T-SQL insert with the read-back of its identity in the same batch and scope.
QString tsqlInsertReturning(const QString& insert, const QString& identityColumn, const QString& alias);
// T-SQL procedure call with named parameters: EXEC name @A = :A, @B = :B
QString tsqlProcedureCall(const QString& name, const QStringList& names);

}  // namespace dolvera
