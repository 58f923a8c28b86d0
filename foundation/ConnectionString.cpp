#include "ConnectionString.h"

#include "Connection.h"
#include "DbError.h"

#include <QList>
#include <QPair>
#include <QStringList>

namespace dolvera {

namespace {

QString odbcValue(const QString& v) {
    if (v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('{')) || v.contains(QLatin1Char('}')))
        return QLatin1Char('{') + QString(v).replace(QLatin1String("}"), QLatin1String("}}")) +
               QLatin1Char('}');
    return v;
}

// The first of the values that is not empty.
QString firstGiven(const QString& a, const QString& b) {
    return a.isEmpty() ? b : a;
}

}  // namespace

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

QString sqlServerOdbcString(const ConnectionSettings& settings, const ConnectionString& cs) {
    QString host = settings.hostName;
    int port = settings.port;
    QString source = firstGiven(cs.value(QStringLiteral("Data Source")), cs.value(QStringLiteral("Server")));
    if (!source.isEmpty()) {
        if (source.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) source = source.mid(4);
        const int comma = int(source.indexOf(QLatin1Char(',')));
        host = (comma < 0 ? source : source.left(comma)).trimmed();
        if (comma >= 0) port = source.mid(comma + 1).trimmed().toInt();
    }
    if (port <= 0) port = 1433;
    if (host.isEmpty()) throw DbError(QStringLiteral("Sunucu adı yok: bağlantı dizesinde Data Source boş."));
    // The catalog is selected after connecting, so the Catalog setting wins over Initial Catalog.
    const QString catalog = firstGiven(settings.catalog, cs.value(QStringLiteral("Initial Catalog")));
    const QString user = firstGiven(settings.user, cs.value(QStringLiteral("User ID")));
    const QString password = firstGiven(settings.password, cs.value(QStringLiteral("Password")));

    const QString driver = qEnvironmentVariableIsSet("DOLVERA_ODBC_DRIVER")
                               ? qEnvironmentVariable("DOLVERA_ODBC_DRIVER")
                               : QStringLiteral("FreeTDS");
    QStringList parts{QStringLiteral("Driver=") + odbcValue(driver),
                      QStringLiteral("Server=") + odbcValue(host),
                      QStringLiteral("Port=") + QString::number(port), QStringLiteral("TDS_Version=7.4"),
                      QStringLiteral("ClientCharset=UTF-8")};
    if (!catalog.isEmpty()) parts << QStringLiteral("Database=") + odbcValue(catalog);
    if (!user.isEmpty()) parts << QStringLiteral("UID=") + odbcValue(user);
    if (!password.isEmpty()) parts << QStringLiteral("PWD=") + odbcValue(password);
    return parts.join(QLatin1Char(';'));
}

}  // namespace dolvera
