#include "ConnectionString.h"

#include <QList>
#include <QPair>

namespace dolvera {

ConnectionString::ConnectionString(const QString& text) {
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const int eq = int(text.indexOf(QLatin1Char('='), i));
        if (eq < 0) break;
        const QString key = text.mid(i, eq - i).trimmed();
        int j = eq + 1;
        while (j < n && text[j] == QLatin1Char(' ')) ++j;
        QString value;
        if (j < n && (text[j] == QLatin1Char('\'') || text[j] == QLatin1Char('"'))) {
            const QChar quote = text[j];
            int close = int(text.indexOf(quote, j + 1));
            if (close < 0) close = n;
            value = text.mid(j + 1, close - j - 1);
            const int semi = int(text.indexOf(QLatin1Char(';'), close));
            i = semi < 0 ? n : semi + 1;
        } else {
            const int semi = int(text.indexOf(QLatin1Char(';'), j));
            value = text.mid(j, (semi < 0 ? n : semi) - j).trimmed();
            i = semi < 0 ? n : semi + 1;
        }
        if (!key.isEmpty()) pairs_.append({key, value});
    }
}

QString ConnectionString::value(const QString& key) const {
    for (const auto& [k, v] : pairs_)
        if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
    return QString();
}

bool ConnectionString::isSqlite() const {
    return value(QStringLiteral("Provider")).compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

}  // namespace dolvera
