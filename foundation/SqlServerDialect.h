/*
 * Declares the dialect for the production server. Statement texts and values read back pass
 * through unchanged, while bound dates and date texts become date-times. Inserts get their
 * identity from tsqlInsertReturning, and procedures run as one EXEC.
 */
#pragma once

#include "SqlDialect.h"

namespace dolvera {

// The production server through ODBC (FreeTDS): texts go unchanged.
class SqlServerDialect : public SqlDialect {
  public:
    QString translate(const QString& tsql) const override { return tsql; }
    QVariant bindValue(const QVariant& value) const override;
    QVariant readValue(const QVariant& value) const override { return value; }
    QString insertReturning(const QString& insert, const QString& identityColumn,
                            const QString& alias) const override {
        // identityColumn is ignored here: the key comes back from SCOPE_IDENTITY(), not from the
        // named column.
        return tsqlInsertReturning(insert, identityColumn, alias);
    }
    void callProcedure(Connection& db, const QString& name, const QStringList& names,
                       const QVariantList& values) const override;
};

}  // namespace dolvera
