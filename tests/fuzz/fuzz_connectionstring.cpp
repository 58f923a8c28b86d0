// Connection strings from "tamsel.INI" (key Database) and the FreeTDS ODBC string made of them: every
// value must reach the ODBC string whole, however it is quoted, and nothing else may slip in.
#include "Connection.h"
#include "ConnectionString.h"
#include "DbError.h"
#include "FuzzSupport.h"

#include <QHash>

using namespace dolvera;

namespace {

// Reads an ODBC string as a driver manager does: Key=Value;... with {…} values where }} stands for }.
QHash<QString, QString> readOdbc(const QString& s, bool* ok) {
    QHash<QString, QString> out;
    *ok = true;
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype eq = s.indexOf(u'=', i);
        if (eq < 0) {
            *ok = false;
            return out;
        }
        const QString key = s.sliced(i, eq - i).toLower();
        QString value;
        i = eq + 1;
        if (i < s.size() && s[i] == u'{') {
            for (++i;; ++i) {
                if (i >= s.size()) {
                    *ok = false;
                    return out;
                }
                if (s[i] == u'}') {
                    if (i + 1 < s.size() && s[i + 1] == u'}') {
                        value += u'}';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s[i];
            }
            if (i < s.size() && s[i] != u';') *ok = false;
        } else {
            const qsizetype semi = s.indexOf(u';', i);
            value = s.sliced(i, (semi < 0 ? s.size() : semi) - i);
            i = semi < 0 ? s.size() : semi;
        }
        if (out.contains(key)) *ok = false;  // a value that smuggled in a second key
        out.insert(key, value);
        ++i;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const ConnectionString cs(text);
    const QString provider = cs.value(QStringLiteral("provider"));
    fuzz::check(provider == cs.value(QStringLiteral("PROVIDER")), "keys are matched with regard to case");
    fuzz::check(cs.isSqlite() == (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0),
                "isSqlite disagrees with Provider");

    const ConnectionSettings settings;  // nothing from the INI: everything comes from the string
    QString odbc;
    try {
        odbc = sqlServerOdbcString(settings, cs);
    } catch (const DbError&) {
        QString source = cs.value(QStringLiteral("Data Source"));
        if (source.isEmpty()) source = cs.value(QStringLiteral("Server"));
        if (source.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) source = source.mid(4);
        fuzz::check(source.section(u',', 0, 0).trimmed().isEmpty(), "refused although a host is given", text);
        return 0;
    }
    bool ok = false;
    const QHash<QString, QString> parts = readOdbc(odbc, &ok);
    fuzz::check(ok, "ODBC string does not read back", odbc);
    fuzz::check(!parts.value(QStringLiteral("server")).isEmpty(), "no server", odbc);
    fuzz::check(parts.value(QStringLiteral("port")).toInt() > 0, "no port", odbc);
    const auto same = [&](const char* key, const char* odbcKey) {
        const QString want = cs.value(QString::fromLatin1(key));
        fuzz::check(parts.value(QString::fromLatin1(odbcKey)) == want,
                    "a value did not reach the ODBC string whole",
                    QString::fromLatin1(key) + u'=' + want + u'\n' + odbc);
    };
    same("Initial Catalog", "database");
    same("User ID", "uid");
    same("Password", "pwd");
    return 0;
}
