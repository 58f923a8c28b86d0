#include "PostgresDialect.h"

#include "Clock.h"
#include "DbError.h"
#include "Query.h"
#include "TsqlTranslation.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace dolvera {
namespace {

constexpr auto kCaseless = QRegularExpression::CaseInsensitiveOption;

// Whether a piece of code holds a word or character the rewrites below look for.
bool mentionsRewrittenWord(const QString& code) {
    if (code.contains(QLatin1Char('['))) return true;
    for (const char* word : {"with", "krv", "date", "convert", "isnull"})
        if (code.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
    return false;
}

QString translateCode(const QString& code) {
    if (!mentionsRewrittenWord(code)) return code;
    // The catalog is the database the session is in.
    static const QRegularExpression catalog(
        QStringLiteral("(?<![\\w.\\]])\\[?KRV\\]?\\s*\\.\\s*(?=\\[?\\w+\\]?\\s*\\.)"), kCaseless);
    static const QRegularExpression bracket(QStringLiteral("\\[(\\w+)\\]"));
    static const QRegularExpression isNull(QStringLiteral("\\bISNULL\\s*\\("), kCaseless);
    QString s = rewriteSharedCode(code);
    s.replace(catalog, QString());
    s.replace(bracket, QStringLiteral("\\1"));
    s.replace(isNull, QStringLiteral("COALESCE("));
    return s;
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Whether the word w (any case) stands at i of s as a whole word.
bool wordAt(const QString& s, qsizetype i, QLatin1String w) {
    if (i + w.size() > s.size() || (i > 0 && isWordChar(s[i - 1]))) return false;
    if (i + w.size() < s.size() && isWordChar(s[i + w.size()])) return false;
    return QStringView(s).sliced(i, w.size()).compare(w, Qt::CaseInsensitive) == 0;
}

// The ORDER BY of a UNION may name a column of the first member by its source name where the member
// renames it (ORDER BY LicensePlate for LicensePlate As plaka), which SQL Server accepts and PostgreSQL
// does not: such names become the output names. One pass to find the places, one over the ORDER BY.
QString orderUnionByOutputNames(const QString& s) {
    qsizetype selectAt = -1, fromAt = -1, unionAt = -1, orderAt = -1;
    int depth = 0;
    bool literal = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\'') literal = !literal;
        if (literal || c == u'\'') continue;
        if (c == u'(') ++depth;
        if (c == u')') --depth;
        if (depth != 0 || !c.isLetter()) continue;
        if (selectAt < 0 && wordAt(s, i, QLatin1String("SELECT")))
            selectAt = i;
        else if (selectAt >= 0 && fromAt < 0 && wordAt(s, i, QLatin1String("FROM")))
            fromAt = i;
        else if (wordAt(s, i, QLatin1String("UNION")))
            unionAt = i, orderAt = -1;
        else if (unionAt >= 0 && wordAt(s, i, QLatin1String("ORDER")))
            orderAt = i;
    }
    if (selectAt < 0 || fromAt < 0 || unionAt < 0 || orderAt < 0 || literal) return s;
    static const QRegularExpression renamed(QStringLiteral("^\\s*(?:\\w+\\.)?(\\w+)\\s+AS\\s+(\\w+)\\s*$"),
                                            kCaseless);
    QHash<QString, QString> outputName;
    for (const QString& item : s.mid(selectAt + 6, fromAt - selectAt - 6).split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = renamed.match(item);
        if (m.hasMatch()) outputName.insert(m.captured(1).toLower(), m.captured(2));
    }
    if (outputName.isEmpty()) return s;
    QString out = s.left(orderAt);
    for (qsizetype i = orderAt; i < s.size();) {
        if (!isWordChar(s[i]) || (i > 0 && (isWordChar(s[i - 1]) || s[i - 1] == u'.'))) {
            out += s[i++];
            continue;
        }
        qsizetype j = i;
        while (j < s.size() && isWordChar(s[j])) ++j;
        const QString word = s.mid(i, j - i);
        out += outputName.value(word.toLower(), word);
        i = j;
    }
    return out;
}

}  // namespace

QString translateToPostgres(const QString& tsql) {
    return orderUnionByOutputNames(
        rewriteTop(rewriteOutsideLiterals(tsql, translateCode), TopMembers::Parenthesised));
}

QString PostgresDialect::translate(const QString& tsql) const {
    return translateToPostgres(tsql);
}

QVariant PostgresDialect::bindValue(const QVariant& value) const {
    if (value.isNull()) return value;
    if (value.typeId() == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0));
    // Date texts as the statements pass them ("2021-6-8", "2021-03-25 07:30") become date-times, so
    // the server neither guesses their order nor refuses a text where a timestamp is wanted.
    if (value.typeId() == QMetaType::QString) {
        const QDateTime dt = parseSqlDateText(value.toString());
        if (dt.isValid()) return dt;
    }
    return value;
}

QString PostgresDialect::serverText(const QString& driverText) const {
    static const QRegularExpression wrapped(
        QStringLiteral("^(?:ERROR|FATAL|PANIC):\\s*(.*?);?\\s*Error while [a-z ]+$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = wrapped.match(driverText.trimmed());
    return m.hasMatch() ? m.captured(1).trimmed() : driverText;
}

QString PostgresDialect::insertReturning(const QString& insert, const QString& identityColumn,
                                         const QString& alias) const {
    return insert + QStringLiteral("\nRETURNING ") + identityColumn + QStringLiteral(" AS ") + alias;
}

void PostgresDialect::prepareSession(const QSqlDatabase& handle) const {
    // Unqualified names (krv_tamsel_DUAL, GETDATE) are schema dbo's.
    QSqlQuery q(handle);
    if (!q.exec(QStringLiteral("SET search_path TO dbo, public"))) throw DbError(q.lastError().text());
}

QSqlError PostgresDialect::beforeStatement(const QSqlDatabase& handle) const {
    if (Clock::isSystem()) {
        if (!clockIsSet_) return {};
        QSqlQuery q(handle);
        if (!q.exec(QStringLiteral("RESET dolvera.now"))) return q.lastError();
        clockIsSet_ = false;
        return {};
    }
    const QDateTime now = Clock::now();
    if (clockIsSet_ && now == clockSent_) return {};
    QSqlQuery q(handle);
    if (!q.exec(QStringLiteral("SET dolvera.now = '%1'")
                    .arg(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))))
        return q.lastError();
    clockSent_ = now;
    clockIsSet_ = true;
    return {};
}

void PostgresDialect::callProcedure(Connection& db, const QString& name, const QStringList& names,
                                    const QVariantList& values) const {
    QStringList args;
    for (const QString& n : names) args << QStringLiteral("%1 => :%1").arg(n);
    Query call(db, name,
               {QStringLiteral("SELECT ") + name + QLatin1Char('(') + args.join(QStringLiteral(", ")) +
                QLatin1Char(')')});
    for (int i = 0; i < names.size(); ++i) call.setParam(names[i], values.value(i));
    call.setWrites(true);
    call.open();
}

}  // namespace dolvera
