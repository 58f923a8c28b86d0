#pragma once

#include "SqlDialect.h"

#include <QDateTime>

namespace dolvera {

// A PostgreSQL server through ODBC (psqlODBC), with db/postgresql/schema.sql: the T-SQL texts are
// translated (table hints dropped, brackets and the catalog dropped from names, TOP(n) as LIMIT, date
// units quoted, CONVERT to Date as date()); GETDATE, GETUTCDATE, DATEADD and DATEDIFF are functions of
// schema dbo, which the connection puts first on its search path. Date texts are bound as date-times.
// The tracking service's procedure is a function, called with named arguments.
class PostgresDialect : public SqlDialect {
  public:
    QString translate(const QString& tsql) const override;
    QVariant bindValue(const QVariant& value) const override;
    QVariant readValue(const QVariant& value) const override { return value; }
    // "ERROR: text;\nError while executing the query" -> "text"
    QString serverText(const QString& driverText) const override;
    QString insertReturning(const QString& insert, const QString& identityColumn,
                            const QString& alias) const override;
    // While a test holds the desk's clock, the server's GETDATE() answers the same moment.
    QSqlError beforeStatement(const QSqlDatabase& handle) const override;
    void callProcedure(Connection& db, const QString& name, const QStringList& names,
                       const QVariantList& values) const override;

    // Schema dbo first on the search path, as a SQL Server login's default schema.
    void prepareSession(const QSqlDatabase& handle) const override;

  private:
    mutable QDateTime clockSent_;  // the desk clock's moment the session was last told
    mutable bool clockIsSet_ = false;
};

// The translation behind PostgresDialect::translate.
QString translateToPostgres(const QString& tsql);

}  // namespace dolvera
