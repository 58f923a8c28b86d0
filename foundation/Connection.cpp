#include "Connection.h"

#include "ConnectionString.h"
#include "PostgresDialect.h"
#include "Query.h"
#include "SqlServerDialect.h"
#include "SqliteDialect.h"
#include "SqliteFile.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

static void initSchemaResource() {
    Q_INIT_RESOURCE(schema);
}

namespace dolvera {
namespace {

QString uniqueConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("mySQLdb-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString errorText(const QSqlError& e) {
    QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("Veritabanına bağlanılamadı.") : t;
}

// Version of the embedded schema this program writes: 1 the tables, 2 the double-booking guard.
constexpr int kSchemaVersion = 2;
constexpr char kGuardIndex[] = "UX_krv_tamsel_hareketfisi_ValidDeparture";

int userVersion(QSqlQuery& q) {
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) throw DbError(errorText(q.lastError()));
    const int v = q.value(0).toInt();
    q.finish();
    return v;
}

bool hasIndex(QSqlQuery& q, const QString& name) {
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    q.addBindValue(name);
    if (!q.exec()) throw DbError(errorText(q.lastError()));
    const bool found = q.next();
    q.finish();
    return found;
}

// The one row of krv_tamsel_DUAL; files written before the schema seeded it lack it.
bool hasDualRow(QSqlQuery& q) {
    if (!q.exec(QStringLiteral("SELECT 1 FROM krv_tamsel_DUAL LIMIT 1")))
        throw DbError(errorText(q.lastError()));
    const bool found = q.next();
    q.finish();
    return found;
}

// Runs the embedded schema on a new file and again on a file of an older schema: every statement
// creates only what is missing, so an older file gains the newer indexes and keeps its rows. A file
// that already holds two valid tickets of one departure cannot take the double-booking guard; it
// opens without it, as before, and the guard is tried again at every open until those tickets are
// cancelled (shutting the desk out would also shut out the history window that cancels them). A file
// of a newer program is left alone. A file without the row of krv_tamsel_DUAL gets it.
void applySchema(Connection& db) {
    QSqlQuery q(db.database());
    const int version = userVersion(q);
    if (version > kSchemaVersion) return;
    if (version == kSchemaVersion && hasIndex(q, QLatin1String(kGuardIndex)) && hasDualRow(q)) return;
    initSchemaResource();
    QFile f(QStringLiteral(":/db/sqlite/schema.sql"));
    if (!f.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("Gömülü veritabanı şeması bulunamadı."));
    const QString script = QString::fromUtf8(f.readAll());
    // Statements end with ';' at the end of a line.
    static const QRegularExpression end(QStringLiteral(";[ \\t]*\\r?\\n|;[ \\t]*$"));
    for (const QString& part : script.split(end)) {
        QString stmt;
        for (const QString& line : part.split(QLatin1Char('\n')))
            if (!line.trimmed().startsWith(QLatin1String("--"))) stmt += line + QLatin1Char('\n');
        if (stmt.trimmed().isEmpty()) continue;
        if (q.exec(stmt)) continue;
        const QSqlError e = q.lastError();
        if (stmt.contains(QLatin1String(kGuardIndex)) &&
            e.databaseText().contains(QLatin1String("UNIQUE constraint failed"))) {
            qWarning(
                "%s: a departure holds more than one valid ticket; no double-booking guard until they "
                "are cancelled (%s)",
                qPrintable(db.database().databaseName()), qPrintable(e.databaseText()));
            continue;
        }
        throw DbError(errorText(e) + QStringLiteral("\n") + stmt.trimmed());
    }
    if (version != kSchemaVersion && !q.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)))
        throw DbError(errorText(q.lastError()));
}

// The provisioning service answers over plain HTTP: a file it names is taken only inside the program's
// folder, and opened where the check found it.
QString serviceFile(const QString& file, const QString& programDir) {
    // Joined as written: ".." after a link goes up from the link's target, as the system does.
    const QString path = QDir::isAbsolutePath(file)
                             ? file
                             : QFileInfo(programDir).absoluteFilePath() + QLatin1Char('/') + file;
    if (liesInside(path, programDir)) return physicalPath(path);
    const QString shown = physicalPath(path);
    throw DbError(QStringLiteral("Bağlantı ayarları servisinin verdiği veritabanı dosyası program "
                                 "klasörünün dışında, açılmadı: ") +
                  QDir::toNativeSeparators(shown.isEmpty() ? path : shown));
}

}  // namespace

Connection::Connection(QString programDir, QObject* parent)
    : QObject(parent),
      programDir_(std::move(programDir)),
      connectionName_(uniqueConnectionName()),
      lockWait_(std::make_unique<SqliteLockWait>(kLoginTimeoutSeconds * 1000, [this] {
          if (waitingForLock) waitingForLock();
      })) {}

Connection::~Connection() {
    close();
    dialect_.reset();
    QSqlDatabase::removeDatabase(connectionName_);
}

void Connection::open() {
    close();
    createdFile_.clear();
    if (beforeConnect) beforeConnect(settings_);
    if (settings_.database.trimmed().isEmpty())
        throw DbError(QStringLiteral("Bağlantı bilgisi yok: tamsel.INI [DB] Database boş."));
    const ConnectionString cs(settings_.database);
    if (cs.isSqlite())
        openSqlite(cs.value(QStringLiteral("Data Source")));
    else if (cs.isPostgres())
        openOdbc(postgresOdbcString(settings_, cs), std::make_unique<PostgresDialect>());
    else
        openOdbc(sqlServerOdbcString(settings_, cs), std::make_unique<SqlServerDialect>());
}

void Connection::openSqlite(const QString& file) {
    if (file.trimmed().isEmpty()) throw DbError(QStringLiteral("SQLite: Data Source boş."));
    const QString path =
        settings_.databaseFromService
            ? serviceFile(file.trimmed(), programDir_)
            : QFileInfo(QDir(programDir_).absoluteFilePath(file.trimmed())).absoluteFilePath();
    if (!QFileInfo(path).absoluteDir().exists())
        throw DbError(QStringLiteral("SQLite: klasör yok: ") + QFileInfo(path).absolutePath());
    // SQLite makes a missing (or empty) file a new database: said, so a mistyped name shows.
    const bool isNew = QFileInfo(path).size() == 0;
    QSqlDatabase db = driverConnection(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    // Another desk process may be writing: wait for its lock rather than fail at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kLoginTimeoutSeconds * 1000));
    if (!db.open()) throw DbError(errorText(db.lastError()));
    dialect_ = std::make_unique<SqliteDialect>();
    try {
        if (!SqliteDialect::registerFunctions(db))
            throw DbError(QStringLiteral("SQLite: sunucu işlevleri kaydedilemedi."));
        // The same wait, with the window told while it lasts.
        if (!lockWait_->install(db)) throw DbError(QStringLiteral("SQLite: kilit beklemesi kurulamadı."));
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) throw DbError(errorText(q.lastError()));
        q.finish();
        // A printed ticket must survive a power cut: every commit waits for the disk. Set here rather
        // than left to how the SQLite library was built (some builds default WAL files to NORMAL).
        if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL"))) throw DbError(errorText(q.lastError()));
        applySchema(*this);
    } catch (...) {
        close();
        throw;
    }
    if (isNew) createdFile_ = path;
}

// SQL Server (FreeTDS) and PostgreSQL (psqlODBC) through the same ODBC code; the dialect sets up
// its session.
void Connection::openOdbc(const QString& odbc, std::unique_ptr<SqlDialect> dialect) {
    QSqlDatabase db = driverConnection(QStringLiteral("QODBC"));
    db.setDatabaseName(odbc);
    // Without a login time-out a server that accepts but never answers hangs the desk for minutes.
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kLoginTimeoutSeconds));
    if (!db.open()) throw DbError(errorText(db.lastError()));
    try {
        dialect->prepareSession(db);
    } catch (...) {
        close();
        throw;
    }
    dialect_ = std::move(dialect);
}

// The connection object for a driver; settings that move from one database kind to the other get a
// new one.
QSqlDatabase Connection::driverConnection(const QString& driver) {
    if (QSqlDatabase::contains(connectionName_)) {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.driverName() == driver) return db;
        dialect_.reset();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
    }
    return QSqlDatabase::addDatabase(driver, connectionName_);
}

void Connection::close() {
    if (QSqlDatabase::contains(connectionName_)) {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen()) db.close();
    }
}

bool Connection::isOpen() const {
    return QSqlDatabase::contains(connectionName_) && QSqlDatabase::database(connectionName_, false).isOpen();
}

bool Connection::isSqlite() const {
    return dynamic_cast<const SqliteDialect*>(dialect_.get()) != nullptr;
}

const SqlDialect& Connection::dialect() const {
    if (!dialect_) throw DbError(QStringLiteral("Veritabanı bağlantısı açık değil."));
    return *dialect_;
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(connectionName_, false);
}

Transaction::Transaction(Connection& db) : db_(db) {
    if (!db_.isOpen()) throw DbError(QStringLiteral("Veritabanı bağlantısı açık değil."));
    if (db_.inTransaction_)
        throw DbError(QStringLiteral("Açık bir veritabanı işleminin içinde ikincisi başlatılamaz."));
    QSqlDatabase handle = db_.database();
    if (db_.isSqlite()) {
        // Takes the write lock at once, waiting for another desk within the busy time-out. A deferred
        // BEGIN would take it at the first write, and a transaction that read first would then fail
        // at once with "database is locked" when another desk had written meanwhile.
        QSqlQuery begin(handle);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) throw DbError(errorText(begin.lastError()));
    } else if (!handle.transaction()) {
        throw DbError(errorText(handle.lastError()));
    }
    db_.inTransaction_ = true;
}

Transaction::~Transaction() {
    if (open_) end();
}

// Rolls back; a commit that failed leaves the work open on both drivers, so this ends it too.
void Transaction::end() {
    open_ = false;
    db_.inTransaction_ = false;
    db_.database().rollback();
}

void Transaction::commit() {
    if (!open_) throw DbError(QStringLiteral("Veritabanı işlemi zaten bitti."));
    QSqlDatabase handle = db_.database();
    if (!handle.commit()) {
        const QString why = errorText(handle.lastError());
        end();
        throw DbError(why);
    }
    open_ = false;
    db_.inTransaction_ = false;
}

}  // namespace dolvera
