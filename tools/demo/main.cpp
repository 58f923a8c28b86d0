// dolvera-demo [--database CONNECTION] [FOLDER]: sets up a folder (default: this program's folder) so
// the desk runs there on the embedded demo database, or with --database on a server database (its
// schema loaded beforehand): the demo data goes into the server when it has no lines yet, and the
// folder's tamsel.INI names that database. Files and data already present are left as they are.

#include "Connection.h"
#include "DbError.h"
#include "DemoData.h"
#include "Query.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTextStream>

namespace {

constexpr const char* kDemoDatabase = "demo.sqlite";

enum class Outcome { Created, Kept, Failed };

// Windows line ends: the desk's INI files are edited on the dispatcher's PC. The reader is the
// virtual one `make run` starts (dolvera-cardtap --virtual-reader reader); a real reader needs Com or
// a device path here instead.
const char* const kLocalSettings =
    "[HATLAR]\r\nFirmaNo=1\r\nHatnolari=\r\nKullaniciNo=0\r\n\r\n[OKUYUCU]\r\nBaud=9600\r\nCom=1\r\n"
    "Port=reader/reader-desk\r\n";
const char* const kDatabaseSettings = "[DB]\r\nDatabase=Provider=SQLite;Data Source=demo.sqlite\r\n";

Outcome writeIfAbsent(const QString& path, const QByteArray& text, QTextStream& err) {
    QFile f(path);
    // NewOnly: never replace a file, also not one that appeared a moment ago.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (f.exists()) return Outcome::Kept;
        err << path << ": " << f.errorString() << Qt::endl;
        return Outcome::Failed;
    }
    if (f.write(text) != text.size() || !f.flush()) {
        err << path << ": " << f.errorString() << Qt::endl;
        f.remove();
        return Outcome::Failed;
    }
    return Outcome::Created;
}

void removeDatabaseFiles(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
}

Outcome createDatabase(const QString& folder, QTextStream& err) {
    const QString path = QDir(folder).filePath(QLatin1String(kDemoDatabase));
    if (QFileInfo::exists(path)) return Outcome::Kept;
    try {
        dolvera::Connection db(folder);
        db.settings().database =
            QStringLiteral("Provider=SQLite;Data Source=") + QLatin1String(kDemoDatabase);
        db.open();  // a new file gets the embedded schema
        // One transaction for speed; the desk itself never opens one.
        QSqlDatabase handle = db.database();
        handle.transaction();
        dolvera::demo::fillDemoDatabase(db);
        if (!handle.commit()) throw dolvera::DbError(handle.lastError().text());
        db.close();
    } catch (const dolvera::DbError& e) {
        err << path << ": " << e.text() << Qt::endl;
        removeDatabaseFiles(path);  // a half-filled demo would be kept by every later run
        return Outcome::Failed;
    }
    return Outcome::Created;
}

// A server database: filled in one transaction when it has no lines yet.
Outcome fillServerDatabase(const QString& folder, const QString& connection, QTextStream& err) {
    try {
        dolvera::Connection db(folder);
        db.settings().database = connection;
        db.open();
        dolvera::Query lines(db, QStringLiteral("lines"),
                             {QStringLiteral("SELECT COUNT(*) AS N FROM dbo.krv_tamsel_hatlar")});
        lines.open();
        if (lines.value(QStringLiteral("N")).toInt() > 0) return Outcome::Kept;
        dolvera::Transaction t(db);
        dolvera::demo::fillDemoDatabase(db);
        t.commit();
    } catch (const dolvera::DbError& e) {
        err << connection.section(QLatin1String("Password="), 0, 0) << ": " << e.text() << Qt::endl;
        return Outcome::Failed;
    }
    return Outcome::Created;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList args = app.arguments().mid(1);
    QString server;
    if (args.size() >= 2 && args.first() == QLatin1String("--database")) {
        server = args[1];
        args = args.mid(2);
    }
    if (args.size() > 1 || (!args.isEmpty() && args.first().startsWith(QLatin1Char('-')))) {
        const bool help = args.contains(QLatin1String("-h")) || args.contains(QLatin1String("--help"));
        (help ? out : err)
            << "usage: dolvera-demo [--database CONNECTION] [FOLDER]\n"
               "Creates in FOLDER (default: the program's own folder) the demo database "
            << kDemoDatabase << ", " << dolvera::kLocalSettingsFile << " and "
            << dolvera::kDatabaseSettingsFile << ", each only when it is not there yet.\n"
            << "With --database (a tamsel.INI connection string such as Provider=PostgreSQL;"
               "Data Source=127.0.0.1,5432;Initial Catalog=krv;User ID=desk;Password=...), the "
               "demo data goes into that server database when it has no lines yet, and "
            << dolvera::kDatabaseSettingsFile << " names it." << Qt::endl;
        return help ? 0 : 2;
    }
    const QString folder = QDir(args.isEmpty() ? app.applicationDirPath() : args.first()).absolutePath();
    if (!QDir().mkpath(folder)) {
        err << folder << ": cannot create the folder" << Qt::endl;
        return 1;
    }

    const QDir dir(folder);
    const QByteArray databaseSettings =
        server.isEmpty() ? QByteArray(kDatabaseSettings)
                         : QByteArray("[DB]\r\nDatabase=") + server.toUtf8() + QByteArray("\r\n");
    const QList<QPair<QString, Outcome>> results = {
        {server.isEmpty() ? dir.filePath(QLatin1String(kDemoDatabase))
                          : QStringLiteral("demo data on the server"),
         server.isEmpty() ? createDatabase(folder, err) : fillServerDatabase(folder, server, err)},
        {dir.filePath(QLatin1String(dolvera::kLocalSettingsFile)),
         writeIfAbsent(dir.filePath(QLatin1String(dolvera::kLocalSettingsFile)), kLocalSettings, err)},
        {dir.filePath(QLatin1String(dolvera::kDatabaseSettingsFile)),
         writeIfAbsent(dir.filePath(QLatin1String(dolvera::kDatabaseSettingsFile)), databaseSettings, err)},
    };
    bool failed = false;
    for (const auto& [path, outcome] : results) {
        if (outcome == Outcome::Created) out << "created " << QDir::toNativeSeparators(path) << '\n';
        if (outcome == Outcome::Kept)
            out << "kept     " << QDir::toNativeSeparators(path) << " (already there)\n";
        failed = failed || outcome == Outcome::Failed;
    }
    if (results.first().second != Outcome::Failed) {
        out << "Cards to tap (firm 1):\n";
        for (const auto& c : dolvera::demo::cardsToTap()) out << "  " << c.card << "  " << c.plate << '\n';
    }
    out.flush();
    return failed ? 1 : 0;
}
