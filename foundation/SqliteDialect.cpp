#include "SqliteDialect.h"

#include "Connection.h"
#include "DbError.h"
#include "Query.h"
#include "SqlCatalog.h"

#include <QSqlError>

namespace dolvera {
namespace {

constexpr const char* kDateTimeFormat = "yyyy-MM-dd HH:mm:ss.zzz";

QString normalisedDateText(const QString& text) {
    bool hasTime = false;
    const QDateTime dt = parseSqlDateText(text, &hasTime);
    if (!dt.isValid()) return text;
    return hasTime ? dt.toString(QLatin1String(kDateTimeFormat)) : dt.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

QString SqliteDialect::formatDateTime(const QDateTime& dt) {
    return dt.toString(QLatin1String(kDateTimeFormat));
}

QString SqliteDialect::translate(const QString& tsql) const {
    return translateToSqlite(tsql);
}

QVariant SqliteDialect::bindValue(const QVariant& value) const {
    if (value.isNull()) return value;
    switch (value.typeId()) {
        case QMetaType::QDateTime:
            return formatDateTime(value.toDateTime());
        case QMetaType::QDate:
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00.000");
        case QMetaType::QTime:
            return QStringLiteral("1899-12-30 ") + value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
        case QMetaType::QString:
            return normalisedDateText(value.toString());
        case QMetaType::Bool:
            return value.toBool() ? 1 : 0;
        default:
            return value;
    }
}

QVariant SqliteDialect::readValue(const QVariant& value) const {
    if (value.typeId() != QMetaType::QString) return value;
    const QString s = value.toString();
    // Only the stored date-time form "yyyy-MM-dd HH:mm:ss.zzz" becomes a date-time; other texts stay
    // texts. Read by hand: Qt's format parser costs several microseconds a value, which a list of a
    // few thousand tickets with three date-times each turns into a visible wait.
    if (s.size() != 23) return value;
    const auto number = [&s](int from, int digits, int* out) {
        int n = 0;
        for (int i = from; i < from + digits; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9') return false;
            n = n * 10 + (c - u'0');
        }
        *out = n;
        return true;
    };
    int y, mo, d, h, mi, sec, ms;
    if (s[4] != u'-' || s[7] != u'-' || s[10] != u' ' || s[13] != u':' || s[16] != u':' || s[19] != u'.' ||
        !number(0, 4, &y) || !number(5, 2, &mo) || !number(8, 2, &d) || !number(11, 2, &h) ||
        !number(14, 2, &mi) || !number(17, 2, &sec) || !number(20, 3, &ms))
        return value;
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec, ms);
    if (!date.isValid() || !time.isValid()) return value;
    // A local time that does not exist (skipped by a clock change) stays text, as before.
    const QDateTime dt(date, time);
    return dt.isValid() ? QVariant(dt) : value;
}

QString SqliteDialect::insertReturning(const QString& insert, const QString& identityColumn,
                                       const QString& alias) const {
    return insert + QStringLiteral("\nRETURNING ") + identityColumn + QStringLiteral(" AS ") + alias;
}

QStringList routeTicketInsertLines() {
    return {
        QStringLiteral(
            "INSERT INTO Tracking.RouteTicket (DeviceId, RouteDate, RouteId, GroupNo, GroupOrderNumber, "
            "RefFisKayitNo)"),
        QStringLiteral(
            "VALUES (:DeviceId, DATEADD(MINUTE, DATEDIFF(MINUTE, GETDATE(), GETUTCDATE()), :RouteDate), "
            ":RouteId, :GroupNo, :GroupOrderNumber, :RefFisKayitNo)"),
    };
}

QStringList routeLogInsertLines() {
    return {
        QStringLiteral("INSERT INTO Tracking.RouteLog (DeviceId, RouteDate, RouteId, RefFisKayitNo)"),
        QStringLiteral(
            "VALUES (:DeviceId, DATEADD(MINUTE, DATEDIFF(MINUTE, GETDATE(), GETUTCDATE()), :RouteDate), "
            ":RouteId, :RefFisKayitNo)"),
    };
}

void SqliteDialect::callProcedure(Connection& db, const QString& name, const QStringList& names,
                                  const QVariantList& values) const {
    QString bare = name;
    bare.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    if (bare.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive)) bare = bare.mid(4);
    if (bare.compare(QLatin1String("SPInsertRouteTicketWithFisNoByKIOSK"), Qt::CaseInsensitive) != 0)
        throw DbError(QStringLiteral("Could not find stored procedure '%1'.").arg(name));
    Query ticket(db, QStringLiteral("SPInsertRouteTicket"), routeTicketInsertLines());
    Query log(db, QStringLiteral("SPInsertRouteLog"), routeLogInsertLines());
    for (int i = 0; i < names.size(); ++i) {
        ticket.setParam(names[i], values.value(i));
        log.setParam(names[i], values.value(i));
    }
    // One call is one unit, as a procedure is on the server: both rows or neither, and one write to
    // the disk instead of two (each costs a sync, a good part of issuing a ticket). Inside a
    // transaction of the caller BEGIN fails and the rows simply join that one.
    QSqlDatabase handle = db.database();
    const bool own = handle.transaction();
    try {
        ticket.exec();
        log.exec();
    } catch (...) {
        if (own) handle.rollback();
        throw;
    }
    if (own && !handle.commit()) {
        const DbError e = db.failure(handle.lastError());
        handle.rollback();
        throw e;
    }
}

QList<CatalogEntry> connectionCatalog() {
    const QStringList spParams{"DeviceId", "RouteDate",        "RouteId",
                               "GroupNo",  "GroupOrderNumber", "RefFisKayitNo"};
    return {
        {QStringLiteral("SPInsertRouteTicketWithFisNoByKIOSK"),
         {tsqlProcedureCall(QStringLiteral("dbo.SPInsertRouteTicketWithFisNoByKIOSK"), spParams)},
         {},
         {}},
        {QStringLiteral("SPInsertRouteTicket"), routeTicketInsertLines(), {}, {}},
        {QStringLiteral("SPInsertRouteLog"), routeLogInsertLines(), {}, {}},
    };
}

}  // namespace dolvera
