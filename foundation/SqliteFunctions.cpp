// The server functions of the embedded database: GETDATE and GETUTCDATE answer from the desk's clock,
// DATEADD and DATEDIFF work on the stored date-time texts and count like the server.
#include "Clock.h"
#include "SqlDialect.h"
#include "SqliteDialect.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace dolvera {
namespace {

// One moment for the whole process, shared by every connection, set by beginStatement and read by
// nowLocal. It stays invalid until the first beginStatement, so GETDATE falls back to Clock::now()
// until then.
QDateTime& statementNow() {
    static QDateTime now;
    return now;
}

// Server-side values carry no zone: keep them out of any zone arithmetic.
QDateTime parseDateTime(const QString& text) {
    const QDateTime dt = parseSqlDateText(text);
    // Tagging the value as UTC keeps addSecs and toMSecsSinceEpoch free of daylight-saving jumps:
    // 60 minutes added to 02:30 on a clock-change day give 03:30.
    return dt.isValid() ? QDateTime(dt.date(), dt.time(), Qt::UTC) : QDateTime();
}

// SQL NULL and text that does not parse both give an invalid QDateTime. Each caller decides
// whether that means NULL or an error.
QDateTime argDateTime(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_NULL) return {};
    const auto* txt = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return txt ? parseDateTime(QString::fromUtf8(txt)) : QDateTime();
}

// An invalid date-time becomes SQL NULL. SQLITE_TRANSIENT makes SQLite copy the text, since the
// QByteArray is freed on return.
void resultDateTime(sqlite3_context* ctx, const QDateTime& dt) {
    if (!dt.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray text = SqliteDialect::formatDateTime(dt).toUtf8();
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

QDateTime nowLocal() {
    const QDateTime& n = statementNow();
    return n.isValid() ? n : Clock::now();
}

// The local wall time is relabelled UTC, like every value parseDateTime gives, so its digits are
// stored as they read.
void fnGetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    const QDateTime n = nowLocal();
    resultDateTime(ctx, QDateTime(n.date(), n.time(), Qt::UTC));
}

// The zone shift happens here. At UTC+3, GETDATE gives 12:00 and GETUTCDATE gives 09:00, so
// DATEDIFF(MINUTE, GETDATE(), GETUTCDATE()) in the route inserts yields -180.
void fnGetUtcDate(sqlite3_context* ctx, int, sqlite3_value**) {
    const QDateTime u = nowLocal().toUTC();
    resultDateTime(ctx, QDateTime(u.date(), u.time(), Qt::UTC));
}

enum class Unit { Year, Quarter, Month, Week, Day, Hour, Minute, Second, Millisecond, Unknown };

// Matching ignores case, and a NULL part reads as empty and so as Unknown. Note that "y" and
// "dayofyear" count as days, "m" as months and "n" as minutes.
Unit parseUnit(sqlite3_value* v) {
    const auto* txt = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const QString u = QString::fromUtf8(txt ? txt : "").toLower();
    if (u == "year" || u == "yy" || u == "yyyy") return Unit::Year;
    if (u == "quarter" || u == "qq" || u == "q") return Unit::Quarter;
    if (u == "month" || u == "mm" || u == "m") return Unit::Month;
    if (u == "week" || u == "wk" || u == "ww") return Unit::Week;
    if (u == "day" || u == "dd" || u == "d" || u == "dayofyear" || u == "dy" || u == "y") return Unit::Day;
    if (u == "hour" || u == "hh") return Unit::Hour;
    if (u == "minute" || u == "mi" || u == "n") return Unit::Minute;
    if (u == "second" || u == "ss" || u == "s") return Unit::Second;
    if (u == "millisecond" || u == "ms") return Unit::Millisecond;
    return Unit::Unknown;
}

// The checks run in this order: an unknown part is an error even with NULL arguments. A NULL count
// or date gives NULL, and unparseable text fails with the server's message.
void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Unit unit = parseUnit(argv[0]);
    if (unit == Unit::Unknown) {
        sqlite3_result_error(ctx, "DATEADD: unknown date part", -1);
        return;
    }
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDateTime dt = argDateTime(argv[2]);
    if (!dt.isValid()) {
        sqlite3_result_error(ctx, "Conversion failed when converting date and/or time from character string.",
                             -1);
        return;
    }
    const qint64 n = sqlite3_value_int64(argv[1]);
    QDateTime r;
    switch (unit) {
        case Unit::Year:
            // addYears and addMonths keep the day inside the target month: 31 January plus one
            // month gives the last day of February.
            r = dt.addYears(int(n));
            break;
        case Unit::Quarter:
            r = dt.addMonths(int(n * 3));
            break;
        case Unit::Month:
            r = dt.addMonths(int(n));
            break;
        case Unit::Week:
            r = dt.addDays(n * 7);
            break;
        case Unit::Day:
            r = dt.addDays(n);
            break;
        case Unit::Hour:
            r = dt.addSecs(n * 3600);
            break;
        case Unit::Minute:
            r = dt.addSecs(n * 60);
            break;
        case Unit::Second:
            r = dt.addSecs(n);
            break;
        case Unit::Millisecond:
            r = dt.addMSecs(n);
            break;
        case Unit::Unknown:
            break;
    }
    resultDateTime(ctx, r);
}

// Counts unit boundaries crossed between a and b, as the server does.
void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Unlike DATEADD, a NULL or unparseable date here gives NULL rather than an error.
    const Unit unit = parseUnit(argv[0]);
    const QDateTime a = argDateTime(argv[1]);
    const QDateTime b = argDateTime(argv[2]);
    if (unit == Unit::Unknown) {
        sqlite3_result_error(ctx, "DATEDIFF: unknown date part", -1);
        return;
    }
    if (!a.isValid() || !b.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    // This rounds toward minus infinity, so values before the epoch count right: floorDiv(-1,
    // 1000) is -1, where plain division would give 0.
    const auto floorDiv = [](qint64 x, qint64 d) { return x >= 0 ? x / d : -((-x + d - 1) / d); };
    const qint64 ams = a.toMSecsSinceEpoch();
    const qint64 bms = b.toMSecsSinceEpoch();
    qint64 r = 0;
    switch (unit) {
        case Unit::Year:
            // Only calendar years count: 31 December to 1 January is 1.
            r = b.date().year() - a.date().year();
            break;
        case Unit::Quarter:
            // Each quarter gets an index, year*4 plus (month-1)/3. March is 0 and April is 1, so
            // 31 March to 1 April is 1.
            r = (b.date().year() * 4 + (b.date().month() - 1) / 3) -
                (a.date().year() * 4 + (a.date().month() - 1) / 3);
            break;
        case Unit::Month:
            r = (b.date().year() * 12 + b.date().month()) - (a.date().year() * 12 + a.date().month());
            break;
        case Unit::Week:
            // Taking dayOfWeek % 7 makes Sunday 0, so weeks begin on Sunday. From a Saturday to
            // the next day: 1 + 6 = 7, which is one week. From a Sunday to the following Saturday:
            // 6 + 0, which is zero weeks.
            r = floorDiv(a.date().daysTo(b.date()) + a.date().dayOfWeek() % 7, 7);
            break;
        case Unit::Day:
            r = a.date().daysTo(b.date());
            break;
        case Unit::Hour:
            // Boundaries come from floored epoch times, so 10:59:59.999 to 11:00:00.000 counts one
            // hour.
            r = floorDiv(bms, 3600000) - floorDiv(ams, 3600000);
            break;
        case Unit::Minute:
            r = floorDiv(bms, 60000) - floorDiv(ams, 60000);
            break;
        case Unit::Second:
            r = floorDiv(bms, 1000) - floorDiv(ams, 1000);
            break;
        case Unit::Millisecond:
            r = bms - ams;
            break;
        case Unit::Unknown:
            break;
    }
    sqlite3_result_int64(ctx, r);
}

}  // namespace

// Called through beforeStatement, this gives every GETDATE in one statement the same answer.
void SqliteDialect::beginStatement() {
    statementNow() = Clock::now();
}

// Returns false when the driver handle is not an sqlite3*, or is null. Registration stops at the
// first failure. Functions live on the handle, so this is repeated after each open.
bool SqliteDialect::registerFunctions(const QSqlDatabase& db) {
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return false;
    sqlite3* h = *static_cast<sqlite3* const*>(v.data());
    if (!h) return false;
    const int flags = SQLITE_UTF8;  // not deterministic: GETDATE moves with the clock
    bool ok = sqlite3_create_function_v2(h, "GETDATE", 0, flags, nullptr, fnGetDate, nullptr, nullptr,
                                         nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(h, "GETUTCDATE", 0, flags, nullptr, fnGetUtcDate, nullptr, nullptr,
                                          nullptr) == SQLITE_OK;
    // DATEADD and DATEDIFF give the same answer for the same arguments, so SQLite may reuse their
    // results. GETDATE and GETUTCDATE are registered without the deterministic flag.
    ok = ok && sqlite3_create_function_v2(h, "DATEADD", 3, flags | SQLITE_DETERMINISTIC, nullptr, fnDateAdd,
                                          nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_create_function_v2(h, "DATEDIFF", 3, flags | SQLITE_DETERMINISTIC, nullptr, fnDateDiff,
                                          nullptr, nullptr, nullptr) == SQLITE_OK;
    return ok;
}

}  // namespace dolvera
