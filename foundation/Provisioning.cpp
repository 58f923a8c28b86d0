/*
 * Fetches connection values from a provisioning web service and merges them with the local
 * database settings file before a connection opens. ConnectionSetup picks the host from the
 * constructor argument, then the environment variable, then the built-in default.
 * BaglantiAyarlariniAl requests the reply and reads the attributes of its first "<app ... />"
 * element into provisional_. mySQLdbBeforeConnect then takes each INI value where the key is
 * present and falls back to the service's value otherwise. The marker and attribute helpers are
 * plain substring searches, not an XML parser.
 */
#include "Provisioning.h"

#include "HttpClient.h"
#include "IniFile.h"
#include "Settings.h"

#include <QtGlobal>

#include <utility>

namespace dolvera {

namespace {

const QString kDefaultCode = QStringLiteral("Dolvera");

bool isBlankOrControl(QChar c) {
    // Tab, CR, LF, NUL and every other character at or below a space count as blanks, as do other
    // control characters.
    return c <= QLatin1Char(' ') || c.category() == QChar::Other_Control;
}

QString trimBlanksAndControls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text[begin])) ++begin;
    while (end > begin && isBlankOrControl(text[end - 1])) --end;
    return text.sliced(begin, end - begin);
}

}  // namespace

// The arguments exclude the program name. With two or more, the second is used, so {"TEST","X7"}
// gives "X7". A single argument other than "TEST" is used as it stands, and "TEST" alone or no
// arguments give the default code.
QString provisioningCode(const QStringList& args) {
    if (args.size() >= 2) return args[1];
    if (args.size() == 1 && args[0] != QLatin1String("TEST")) return args[0];
    return kDefaultCode;
}

QString EtiketIcerigi(const QString& reply, const QString& startMarker, const QString& endMarker) {
    // Both markers are looked up from the start of the reply: an end marker before the start marker
    // means there is no element.
    const qsizetype start = reply.indexOf(startMarker);
    // For the reply "/> <app a='1'/>", the end marker is found at 0, before the start marker's
    // end, so the result is empty.
    const qsizetype end = reply.indexOf(endMarker);
    if (start < 0 || end < 0) return QString();
    const qsizetype from = start + startMarker.size();
    if (end < from) return QString();
    return reply.sliced(from, end - from);
}

QString OznitelikDegeri(const QString& name, const QString& element) {
    // Only single-quoted values with no blanks around '=' are found; double-quoted attributes read
    // as absent.
    const QString opener = name + QStringLiteral("='");
    const qsizetype at = element.indexOf(opener);
    if (at < 0) return QString();
    const qsizetype from = at + opener.size();
    const qsizetype close = element.indexOf(QLatin1Char('\''), from);
    // A value whose closing quote is missing is no value.
    if (close < 0) return QString();
    return element.sliced(from, close - from);
}

ConnectionSetup::ConnectionSetup(QString programDir, QStringList args, QString provisioningHost,
                                 int timeoutMs)
    : programDir_(std::move(programDir)),
      args_(std::move(args)),
      host_(std::move(provisioningHost)),
      timeoutMs_(timeoutMs) {
    // Order of precedence: explicit argument, then the environment variable, then
    // kDefaultProvisioningHost.
    if (host_.isEmpty()) host_ = qEnvironmentVariable("DOLVERA_PROVISIONING_HOST");
    if (host_.isEmpty()) host_ = QString::fromLatin1(kDefaultProvisioningHost);
}

bool ConnectionSetup::BaglantiAyarlariniAl(const QString& code) {
    const HttpClient http(timeoutMs_);
    const HttpClient::Result reply = http.get(QStringLiteral("http://") + host_ +
                                              QStringLiteral("/vesmo_app.php?process=connect&code=") + code);
    // A failed request leaves provisional_ unchanged, so the earlier answer or the defaults (port
    // "0", the rest empty) remain the fallbacks.
    if (!reply.ok) return false;

    const QString element =
        trimBlanksAndControls(EtiketIcerigi(reply.body, QStringLiteral("<app"), QStringLiteral("/>")));
    // A reply without an element still counts as success, and the earlier values stay.
    if (element.isEmpty()) return true;

    // Every attribute is overwritten, so one the service left out becomes empty, including port,
    // which then is no longer "0".
    ProvisionalValues& p = provisional_;
    p.code = OznitelikDegeri(QStringLiteral("code"), element);
    p.dbtype = OznitelikDegeri(QStringLiteral("dbtype"), element);
    p.user = OznitelikDegeri(QStringLiteral("user"), element);
    p.pass = OznitelikDegeri(QStringLiteral("pass"), element);
    p.db = OznitelikDegeri(QStringLiteral("db"), element);
    p.cat = OznitelikDegeri(QStringLiteral("cat"), element);
    p.port = OznitelikDegeri(QStringLiteral("port"), element);
    p.host = OznitelikDegeri(QStringLiteral("host"), element);
    return true;
}

void ConnectionSetup::mySQLdbBeforeConnect(ConnectionSettings& settings) {
    // Whatever goes wrong here, the connection still tries to open with what was applied; the
    // caller reports a failed open.
    try {
        // The result is ignored: on failure the connection still uses the INI values and whatever
        // fallbacks provisional_ already holds.
        BaglantiAyarlariniAl(provisioningCode(args_));

        const IniFile ini =
            IniFile::load(IniFile::pathIn(programDir_, QString::fromLatin1(kDatabaseSettingsFile)));
        const QString db = QStringLiteral("DB");
        const ProvisionalValues& p = provisional_;
        settings.hostName = ini.readString(db, QStringLiteral("HostName"), p.host);
        settings.database = ini.readString(db, QStringLiteral("Database"), p.db);
        // A Database key that is present, even with an empty value, means the database name is not
        // the service's.
        settings.databaseFromService = !ini.contains(db, QStringLiteral("Database"));
        settings.user = ini.readString(db, QStringLiteral("User"), p.user);
        settings.password = ini.readString(db, QStringLiteral("Password"), p.pass);
        settings.catalog = ini.readString(db, QStringLiteral("Catalog"), p.cat);

        int port = 0;
        // When the service's port is not a whole number (an empty port after an answer without
        // one), settings.port is left untouched, even if the INI has a Port.
        if (!parseWholeNumber(p.port, &port)) return;
        // An INI Port that is a whole number wins; otherwise the service's port is used.
        settings.port = ini.readInteger(db, QStringLiteral("Port"), port);
    } catch (...) {
    }
}

}  // namespace dolvera
