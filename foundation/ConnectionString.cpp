/*
 * Parses an OLE DB style connection string into ordered key/value pairs and builds ODBC connection
 * strings for SQL Server and PostgreSQL from it. serverLogin merges the settings with the string's
 * keys: Data Source (else Server) overrides the settings' host and port, while the settings win
 * for catalog, user and password. odbcString then joins driver, server, port, the driver's options
 * and the login into one ';'-separated string, bracing any value that would break it.
 */
#include "ConnectionString.h"

#include "Connection.h"
#include "DbError.h"

#include <QList>
#include <QPair>
#include <QStringList>

namespace dolvera {

namespace {

// Braces a value holding ';', '{' or '}' and doubles each '}' inside, so "a;b}" becomes "{a;b}}}";
// other values pass unchanged.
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

// The key runs up to the next '=' and is trimmed. A quoted value runs to its matching quote, and
// anything after that quote up to the next ';' is dropped. An unquoted value runs to ';' and is
// trimmed. Example: "Provider=SQLite; Data Source='C:\a;b.db'" gives Data Source = C:\a;b.db.
ConnectionString::ConnectionString(const QString& text) {
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const int eq = int(text.indexOf(QLatin1Char('='), i));
        // A trailing piece without '=' ends the parse and is dropped.
        if (eq < 0) break;
        const QString key = text.mid(i, eq - i).trimmed();
        int j = eq + 1;
        while (j < n && text[j] == QLatin1Char(' ')) ++j;
        QString value;
        if (j < n && (text[j] == QLatin1Char('\'') || text[j] == QLatin1Char('"'))) {
            const QChar quote = text[j];
            int close = int(text.indexOf(quote, j + 1));
            // An unclosed quote takes the rest of the text as the value.
            if (close < 0) close = n;
            value = text.mid(j + 1, close - j - 1);
            const int semi = int(text.indexOf(QLatin1Char(';'), close));
            i = semi < 0 ? n : semi + 1;
        } else {
            const int semi = int(text.indexOf(QLatin1Char(';'), j));
            value = text.mid(j, (semi < 0 ? n : semi) - j).trimmed();
            i = semi < 0 ? n : semi + 1;
        }
        // Pairs with an empty key are skipped; duplicate keys are all kept in order.
        if (!key.isEmpty()) pairs_.append({key, value});
    }
}

// The earliest pair whose key matches wins; a missing key gives an empty string.
QString ConnectionString::value(const QString& key) const {
    for (const auto& [k, v] : pairs_)
        if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
    return QString();
}

bool ConnectionString::isSqlite() const {
    return value(QStringLiteral("Provider")).compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

bool ConnectionString::isPostgres() const {
    return value(QStringLiteral("Provider")).compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0;
}

namespace {

// Server, port, catalog, user and password of a server connection, by the precedence of the settings.
struct ServerLogin {
    QString host;
    int port = 0;
    QString catalog;
    QString user;
    QString password;
};

ServerLogin serverLogin(const ConnectionSettings& settings, const ConnectionString& cs, int defaultPort) {
    ServerLogin l;
    l.host = settings.hostName;
    l.port = settings.port;
    QString source = firstGiven(cs.value(QStringLiteral("Data Source")), cs.value(QStringLiteral("Server")));
    if (!source.isEmpty()) {
        // Example: "tcp:db1, 1500" gives host db1 and port 1500; plain "db1" keeps settings.port.
        if (source.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) source = source.mid(4);
        const int comma = int(source.indexOf(QLatin1Char(',')));
        l.host = (comma < 0 ? source : source.left(comma)).trimmed();
        // A port that is not a number reads as 0 and so falls back to defaultPort below.
        if (comma >= 0) l.port = source.mid(comma + 1).trimmed().toInt();
    }
    if (l.port <= 0) l.port = defaultPort;
    if (l.host.isEmpty())
        throw DbError(QStringLiteral("Sunucu adı yok: bağlantı dizesinde Data Source boş."));
    // The Catalog setting wins over the string's Initial Catalog.
    l.catalog = firstGiven(settings.catalog, cs.value(QStringLiteral("Initial Catalog")));
    l.user = firstGiven(settings.user, cs.value(QStringLiteral("User ID")));
    l.password = firstGiven(settings.password, cs.value(QStringLiteral("Password")));
    return l;
}

// Driver, server and port, the driver's own options, then database, user and password.
QString odbcString(const char* driverVariable, const QString& defaultDriver, const ServerLogin& l,
                   const QStringList& options, const QString& database) {
    // A driver variable that is set but empty is still used as given.
    const QString driver =
        qEnvironmentVariableIsSet(driverVariable) ? qEnvironmentVariable(driverVariable) : defaultDriver;
    QStringList parts{QStringLiteral("Driver=") + odbcValue(driver),
                      QStringLiteral("Server=") + odbcValue(l.host),
                      QStringLiteral("Port=") + QString::number(l.port)};
    parts << options;
    // Empty database, user or password leave their key out of the string.
    if (!database.isEmpty()) parts << QStringLiteral("Database=") + odbcValue(database);
    if (!l.user.isEmpty()) parts << QStringLiteral("UID=") + odbcValue(l.user);
    if (!l.password.isEmpty()) parts << QStringLiteral("PWD=") + odbcValue(l.password);
    return parts.join(QLatin1Char(';'));
}

}  // namespace

QString sqlServerOdbcString(const ConnectionSettings& settings, const ConnectionString& cs) {
    const ServerLogin l = serverLogin(settings, cs, 1433);
    return odbcString("DOLVERA_ODBC_DRIVER", QStringLiteral("FreeTDS"), l,
                      {QStringLiteral("TDS_Version=7.4"), QStringLiteral("ClientCharset=UTF-8")}, l.catalog);
}

QString postgresOdbcString(const ConnectionSettings& settings, const ConnectionString& cs) {
    const ServerLogin l = serverLogin(settings, cs, 5432);
    // "KRV" in the settings connects to database krv.
    return odbcString("DOLVERA_PG_ODBC_DRIVER", QStringLiteral("PostgreSQL Unicode"), l, {},
                      l.catalog.toLower());
}

}  // namespace dolvera
