#include "SqliteDialect.h"

#include "Connection.h"
#include "DbError.h"
#include "Query.h"
#include "SqlCatalog.h"

#include <QRegularExpression>
#include <QSqlError>

namespace dolvera {
namespace {

constexpr const char* kDateTimeFormat = "yyyy-MM-dd HH:mm:ss.zzz";

// Applies fn to the parts of the text outside string literals, so a literal is never rewritten.
template <typename Fn>
QString outsideLiterals(const QString& sql, Fn fn) {
    QString out;
    QString code;
    int i = 0;
    while (i < sql.size()) {
        if (sql[i] == QLatin1Char('\'')) {
            out += fn(code);
            code.clear();
            int j = i + 1;
            while (j < sql.size()) {
                if (sql[j] == QLatin1Char('\'')) {
                    if (j + 1 < sql.size() && sql[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j + 1;
        } else {
            code += sql[i++];
        }
    }
    return out + fn(code);
}

// Index of the parenthesis closing the one at open, skipping literals; -1 when unbalanced.
int matchingParen(const QString& s, int open) {
    int depth = 0;
    bool inLiteral = false;
    for (int i = open; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'')) inLiteral = !inLiteral;
        if (inLiteral) continue;
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')') && --depth == 0) return i;
    }
    return -1;
}

QString rewriteCastAsDate(QString s) {
    static const QRegularExpression cast(QStringLiteral("\\bCAST\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression asDate(
        QStringLiteral("^(.*)\\s+AS\\s+DATE\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    int from = 0;
    for (;;) {
        const QRegularExpressionMatch m = cast.match(s, from);
        if (!m.hasMatch()) return s;
        const int open = m.capturedEnd() - 1;
        const int close = matchingParen(s, open);
        if (close < 0) return s;
        const QRegularExpressionMatch inner = asDate.match(s.mid(open + 1, close - open - 1));
        if (inner.hasMatch()) {
            const QString repl = QStringLiteral("date(") + inner.captured(1).trimmed() + QLatin1Char(')');
            s.replace(m.capturedStart(), close - m.capturedStart() + 1, repl);
            from = m.capturedStart() + 5;
        } else {
            from = open + 1;
        }
    }
}

bool followsSetOperator(const QString& before) {
    static const QRegularExpression re(QStringLiteral("\\b(UNION(\\s+ALL)?|EXCEPT|INTERSECT)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(before).hasMatch();
}

// SELECT TOP(n) ...: a member of a UNION becomes a sub-select with LIMIT; a plain statement gets
// LIMIT at its end, after its ORDER BY, which is where TOP applies on the server.
QString rewriteTop(QString s) {
    static const QRegularExpression top(
        QStringLiteral("\\bSELECT\\s+TOP\\s*(?:\\(\\s*(\\d+)\\s*\\)|(\\d+))\\s+"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression memberEnd(QStringLiteral("^\\s*(UNION|EXCEPT|INTERSECT|ORDER\\s+BY)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (;;) {
        const QRegularExpressionMatch m = top.match(s);
        if (!m.hasMatch()) return s;
        const QString n = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        const int bodyStart = m.capturedEnd();
        // End of this SELECT: a set operator or ORDER BY at depth 0, a closing parenthesis, or the end.
        int end = s.size();
        bool compound = followsSetOperator(s.left(m.capturedStart()));
        int depth = 0;
        bool inLiteral = false;
        for (int i = bodyStart; i < s.size(); ++i) {
            const QChar c = s[i];
            if (c == QLatin1Char('\'')) inLiteral = !inLiteral;
            if (inLiteral) continue;
            if (c == QLatin1Char('(')) ++depth;
            if (c == QLatin1Char(')') && depth-- == 0) {
                end = i;
                break;
            }
            if (depth == 0 && (i == bodyStart || !s[i - 1].isLetterOrNumber())) {
                const QRegularExpressionMatch e = memberEnd.match(s.mid(i));
                // A set operator ends this member; ORDER BY ends it only inside a compound, where it
                // belongs to the whole statement.
                if (e.hasMatch()) {
                    if (!e.captured(1).startsWith(QLatin1String("ORDER"), Qt::CaseInsensitive))
                        compound = true;
                    if (compound) {
                        end = i;
                        break;
                    }
                }
            }
        }
        QString body = s.mid(bodyStart, end - bodyStart);
        QString trailing;
        while (!body.isEmpty() && body.back().isSpace()) {
            trailing.prepend(body.back());
            body.chop(1);
        }
        const QString repl =
            compound ? QStringLiteral("SELECT * FROM (SELECT ") + body + QStringLiteral(" LIMIT ") + n +
                           QLatin1Char(')') + trailing
                     : QStringLiteral("SELECT ") + body + QStringLiteral(" LIMIT ") + n + trailing;
        s.replace(m.capturedStart(), end - m.capturedStart(), repl);
    }
}

QString translateCode(const QString& code) {
    static const QRegularExpression nolock(QStringLiteral("\\s*\\bWITH\\s*\\(\\s*NOLOCK\\s*\\)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dbo(
        QStringLiteral("(?<![\\w.\\]])(?:\\[?KRV\\]?\\s*\\.\\s*)?\\[?dbo\\]?\\s*\\.\\s*\\[?(\\w+)\\]?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression schema(
        QStringLiteral("(?<![\\w.\\]])\\[?(Stock|Tracking)\\]?\\s*\\.\\s*\\[?(\\w+)\\]?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression unit(QStringLiteral("\\b(DATEADD|DATEDIFF)\\s*\\(\\s*([A-Za-z]+)\\s*,"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression convertDate(QStringLiteral("\\bCONVERT\\s*\\(\\s*DATE\\s*,"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString s = code;
    s.replace(nolock, QString());
    s.replace(dbo, QStringLiteral("\\1"));
    s.replace(schema, QStringLiteral("\\1_\\2"));
    s.replace(unit, QStringLiteral("\\1('\\2',"));
    s.replace(convertDate, QStringLiteral("date("));
    return s;
}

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
    QString s = outsideLiterals(tsql, translateCode);
    s = rewriteCastAsDate(s);
    s = rewriteTop(s);
    return s;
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
        const QSqlError e = handle.lastError();
        handle.rollback();
        throw DbError(e.databaseText().isEmpty() ? e.text() : e.databaseText());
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
