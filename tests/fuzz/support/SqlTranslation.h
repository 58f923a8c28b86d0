#pragma once

// The check both SQL translation targets make: the statement is translated, and its string literals
// come out unchanged and in order.
#include "FuzzSupport.h"
#include "SqliteDialect.h"

#include <QRegularExpression>
#include <QStringList>

namespace fuzz {

// The closed string literals of a statement, in order ('' inside a literal stands for one quote).
inline QStringList literals(const QString& sql) {
    QStringList out;
    qsizetype i = 0;
    while (i < sql.size()) {
        if (sql[i] != u'\'') {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < sql.size() && !(sql[j] == u'\'' && (j + 1 == sql.size() || sql[j + 1] != u'\''))) {
            j += sql[j] == u'\'' ? 2 : 1;
        }
        if (j < sql.size()) out << sql.mid(i, j - i + 1);
        i = j + 1;
    }
    return out;
}

// The literals of the statement come out unchanged and in order; the only new ones are the date
// units the translation quotes (DATEADD(MINUTE, ...) as DATEADD('MINUTE', ...)).
inline bool literalsKept(const QStringList& in, const QStringList& out) {
    static const QRegularExpression unit(QStringLiteral("^'[A-Za-z]+'$"));
    qsizetype k = 0;
    for (const QString& literal : out) {
        if (k < in.size() && literal == in[k])
            ++k;
        else if (!unit.match(literal).hasMatch())
            return false;
    }
    return k == in.size();
}

inline void checkTranslation(const QString& sql, const QString& shown) {
    const QString out = dolvera::SqliteDialect().translate(sql);
    check(literalsKept(literals(sql), literals(out)), "a string literal changed", shown);
}

}  // namespace fuzz
