#pragma once

#include "SqlDialect.h"

#include <QSqlDatabase>

namespace dolvera {

// The embedded database speaks the same T-SQL texts after a small translation: table hints dropped,
// schema names folded into one-file table names, TOP(n) as LIMIT, date units quoted, CONVERT/CAST to
// Date as date(). GETDATE, GETUTCDATE, DATEADD and DATEDIFF are registered on the handle and answer
// from the desk's clock. Date-times travel as text 'yyyy-mm-dd hh:mm:ss.zzz', which orders like the
// values. The tracking service's procedure is carried out here.
class SqliteDialect : public SqlDialect {
  public:
    QString translate(const QString& tsql) const override;
    QVariant bindValue(const QVariant& value) const override;
    QVariant readValue(const QVariant& value) const override;
    QString insertReturning(const QString& insert, const QString& identityColumn,
                            const QString& alias) const override;
    void callProcedure(Connection& db, const QString& name, const QStringList& names,
                       const QVariantList& values) const override;
    QSqlError beforeStatement(const QSqlDatabase&) const override {
        beginStatement();
        return {};
    }

    // Registers the server functions on the connection's handle (after every open).
    static bool registerFunctions(const QSqlDatabase& db);
    // The moment GETDATE() answers for the next statement (one value per statement, as on the server).
    static void beginStatement();

    static QString formatDateTime(const QDateTime& dt);
};

// The translation behind SqliteDialect::translate (SqliteTranslation.cpp).
QString translateToSqlite(const QString& tsql);

// The tracking service's procedure as the embedded database carries it out.
QStringList routeTicketInsertLines();
QStringList routeLogInsertLines();

}  // namespace dolvera
