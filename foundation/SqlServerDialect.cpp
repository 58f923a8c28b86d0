#include "SqlServerDialect.h"

#include "Query.h"

#include <QDateTime>

namespace dolvera {

QString tsqlInsertReturning(const QString& insert, const QString& identityColumn, const QString& alias) {
    // One batch, one scope: SCOPE_IDENTITY() in a separate execution would be another scope.
    Q_UNUSED(identityColumn);
    return QStringLiteral("SET NOCOUNT ON;\n") + insert +
           QStringLiteral(";\nSELECT CAST(SCOPE_IDENTITY() AS bigint) AS ") + alias;
}

QString tsqlProcedureCall(const QString& name, const QStringList& names) {
    QStringList args;
    for (const QString& n : names) args << QStringLiteral("@%1 = :%1").arg(n);
    return QStringLiteral("EXEC ") + name + QLatin1Char(' ') + args.join(QStringLiteral(", "));
}

QVariant SqlServerDialect::bindValue(const QVariant& value) const {
    if (value.typeId() == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0));
    // A date passed as text would be read by the login's date format (a Turkish login reads
    // yyyy-mm-dd as year-day-month); a date-time value means the same on every server.
    if (value.typeId() == QMetaType::QString) {
        const QDateTime dt = parseSqlDateText(value.toString());
        if (dt.isValid()) return dt;
    }
    return value;
}

void SqlServerDialect::callProcedure(Connection& db, const QString& name, const QStringList& names,
                                     const QVariantList& values) const {
    Query call(db, name, {tsqlProcedureCall(name, names)});
    for (int i = 0; i < names.size(); ++i) call.setParam(names[i], values.value(i));
    call.exec();
}

}  // namespace dolvera
