#include "Connection.h"

#include "ConnectionString.h"
#include "Journal.h"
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
#include <QUrl>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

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

// A server's link (ODBC) cannot be checked before a statement without a round trip; the failure
// says it, by SQLSTATE where the driver gives one, else by the driver's words.
class OdbcLinkWatch : public LinkWatch {
  public:
    QString lost(const QSqlDatabase&) override { return QString(); }
    bool lostBy(const QSqlError& e) const override {
        return odbcErrorKind(e) == DbError::Kind::ConnectionLost;
    }
};

// Version of the embedded schema this program writes: 1 the tables, 2 the double-booking guard.
constexpr int kSchemaVersion = 2;
constexpr char kGuardIndex[] = "UX_krv_tamsel_hareketfisi_ValidDeparture";

int userVersion(QSqlQuery& q) {
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) throw dbError(q.lastError());
    const int v = q.value(0).toInt();
    q.finish();
    return v;
}

bool hasIndex(QSqlQuery& q, const QString& name) {
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    q.addBindValue(name);
    if (!q.exec()) throw dbError(q.lastError());
    const bool found = q.next();
    q.finish();
    return found;
}

// The one row of krv_tamsel_DUAL; files written before the schema seeded it lack it.
bool hasDualRow(QSqlQuery& q) {
    if (!q.exec(QStringLiteral("SELECT 1 FROM krv_tamsel_DUAL LIMIT 1"))) throw dbError(q.lastError());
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
    // A file that cannot be written is read as it is, as long as it holds the desk's tables.
    if (db.isReadOnly()) {
        if (version < 1)
            throw DbError(QStringLiteral("Veritabanı dosyasında masanın tabloları yok. ") +
                          db.readOnlyText());
        return;
    }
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
        throw DbError(dbError(e).text() + QStringLiteral("\n") + stmt.trimmed(), errorKind(e));
    }
    if (version != kSchemaVersion && !q.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)))
        throw dbError(q.lastError());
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

// Why the embedded file cannot be written, in Turkish; empty when it can. Asked of the system as it
// answers for this process: permissions, the immutable flag and read-only mounts all count (root
// writes a file whose permissions say read-only, so that one is writable).
QString notWritable(const QString& path, bool* folderToo = nullptr) {
    const QString folder = QFileInfo(path).absolutePath();
    const auto writable = [](const QString& p) {
#ifdef Q_OS_UNIX
        return ::access(QFile::encodeName(p).constData(), W_OK) == 0;
#else
        return QFileInfo(p).isWritable();
#endif
    };
    if (QFileInfo::exists(path) && !writable(path))
        return QStringLiteral("dosya salt okunur: ") + QDir::toNativeSeparators(path);
    if (!writable(folder)) {
        if (folderToo) *folderToo = true;
        return QStringLiteral("klasörüne yazılamıyor: ") + QDir::toNativeSeparators(folder);
    }
    return QString();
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
    if (beforeConnect) beforeConnect(settings_);
    connectWithSettings();
}

void Connection::reopen() {
    close();
    connectWithSettings();
}

void Connection::connectWithSettings() {
    createdFile_.clear();
    readOnlyReason_.clear();
    lost_.clear();
    watch_.reset();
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
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(path).absoluteDir().exists())
        throw DbError(QStringLiteral("SQLite: klasör yok: ") + folder);
    // SQLite makes a missing (or empty) file a new database: said, so a mistyped name shows.
    const bool isNew = QFileInfo(path).size() == 0;
    bool folderReadOnly = false;
    const QString readOnly = notWritable(path, &folderReadOnly);
    if (isNew && !readOnly.isEmpty())
        throw DbError(QStringLiteral("Veritabanı dosyası yok ve oluşturulamıyor, ") + readOnly,
                      DbError::Kind::CantOpen);
    QSqlDatabase db = driverConnection(QStringLiteral("QSQLITE"));
    // Another desk process may be writing: wait for its lock rather than fail at once.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kLoginTimeoutSeconds * 1000);
    db.setDatabaseName(path);
    if (!readOnly.isEmpty()) {
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        // A WAL file in a folder nobody may write cannot make its shared-memory file, not even to be
        // read; as nobody can write there either, it is read as a file that does not change.
        if (folderReadOnly && !QFileInfo::exists(path + QStringLiteral("-shm"))) {
            options += QStringLiteral(";QSQLITE_OPEN_URI");
            db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
                               QStringLiteral("?immutable=1"));
        }
    }
    db.setConnectOptions(options);
    if (!db.open()) throw dbError(db.lastError());
    dialect_ = std::make_unique<SqliteDialect>();
    readOnlyReason_ = readOnly;
    try {
        if (!SqliteDialect::registerFunctions(db))
            throw DbError(QStringLiteral("SQLite: sunucu işlevleri kaydedilemedi."));
        // The same wait, with the window told while it lasts.
        if (!lockWait_->install(db)) throw DbError(QStringLiteral("SQLite: kilit beklemesi kurulamadı."));
        if (readOnlyReason_.isEmpty() && sqliteOpenedReadOnly(db))
            readOnlyReason_ =
                QStringLiteral("SQLite dosyayı salt okunur açtı: ") + QDir::toNativeSeparators(path);
        QSqlQuery q(db);
        if (readOnlyReason_.isEmpty()) {
            chooseJournal(folder);
            // A printed ticket must survive a power cut: every commit waits for the disk. Set here rather
            // than left to how the SQLite library was built (some builds default WAL files to NORMAL).
            if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL"))) throw dbError(q.lastError());
        }
        applySchema(*this);
        // The first read opens the -wal, whose identity the watch keeps.
        if (!q.exec(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1"))) throw dbError(q.lastError());
        q.finish();
        auto watch = std::make_unique<SqliteFileWatch>(path);
        watch->opened(db);
        watch_ = std::move(watch);
    } catch (...) {
        close();
        throw;
    }
    if (isNew) createdFile_ = path;
}

// WAL needs every process on the file to share memory, so it works only for desks on the computer
// that holds the file. On a network folder the file keeps the rollback journal; a file already in
// WAL mode is switched when no other desk has it open.
void Connection::chooseJournal(const QString& folder) {
    QSqlQuery q(database());
    const QString fs = fileSystemType ? fileSystemType(folder) : dolvera::fileSystemType(folder);
    if (!isNetworkFileSystem(fs)) {
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) throw dbError(q.lastError());
        q.finish();
        return;
    }
    const auto mode = [&q] {
        const QString m = q.next() ? q.value(0).toString().toLower() : QString();
        q.finish();
        return m;
    };
    if (!q.exec(QStringLiteral("PRAGMA journal_mode"))) throw dbError(q.lastError());
    const bool wasWal = mode() == QLatin1String("wal");
    // Another desk that has the file open answers at once: waiting would not end its hold.
    const bool waits = lockWait_->waiting();
    lockWait_->setWaiting(false);
    const bool switched =
        q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && mode() == QLatin1String("delete");
    const QString why = switched ? QString() : dbError(q.lastError()).text();
    lockWait_->setWaiting(waits);
    if (networkSaid_) return;
    networkSaid_ = true;
    const QString where = QStringLiteral("Veritabanı dosyası bir ağ klasöründe (%1). ").arg(fs);
    const QString advice = QStringLiteral(
        "Birden çok bilgisayardaki masalar ortak bir sunucu veritabanı (SQL Server ya da PostgreSQL) "
        "kullanmalıdır.");
    if (switched || !wasWal) {
        say(where + QStringLiteral("WAL yerine klasik günlükle açıldı. ") + advice);
        return;
    }
    say(where +
        QStringLiteral("Dosya WAL kipinde ve başka bir masada açık olduğu için klasik günlüğe "
                       "geçirilemedi; diğer masalar kapatılıp program yeniden başlatılmalı. ") +
        advice + (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')));
}

// SQL Server (FreeTDS) and PostgreSQL (psqlODBC) through the same ODBC code; the dialect sets up
// its session.
void Connection::openOdbc(const QString& odbc, std::unique_ptr<SqlDialect> dialect) {
    QSqlDatabase db = driverConnection(QStringLiteral("QODBC"));
    db.setDatabaseName(odbc);
    // Without a login time-out a server that accepts but never answers hangs the desk for minutes.
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kLoginTimeoutSeconds));
    if (!db.open()) throw DbError(errorText(db.lastError()), errorKind(db.lastError()));
    try {
        dialect->prepareSession(db);
    } catch (...) {
        close();
        throw;
    }
    dialect_ = std::move(dialect);
    watch_ = std::make_unique<OdbcLinkWatch>();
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

QString Connection::readOnlyText() const {
    const QString sentence = errorSentence(DbError::Kind::ReadOnly);
    return readOnlyReason_.isEmpty() ? sentence
                                     : sentence + QStringLiteral(" (") + readOnlyReason_ + QLatin1Char(')');
}

void Connection::stopWaiting() {
    lockWait_->stop();
}

void Connection::setWaitForLocks(bool on) {
    lockWait_->setWaiting(on);
}

bool Connection::waitsForLocks() const {
    return lockWait_->waiting();
}

void Connection::say(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    Journal::write(QStringLiteral("Veritabanı: ") + text);
    if (notice) notice(text);
}

void Connection::beforeStatement(bool write) {
    // The window keeps handling events while a statement waits; a timer's action may not start
    // another statement on the connection from inside that wait.
    if (lockWait_->inHook())
        throw DbError(QStringLiteral("Veritabanı başka bir işlem için bekleniyor; bu işlem yapılmadı."),
                      DbError::Kind::Locked);
    if (!inTransaction_) {
        if (lost_.isEmpty() && watch_ && isOpen()) lost_ = watch_->lost(database());
        if (!lost_.isEmpty()) mendLostLink();
    }
    if (!isOpen()) throw DbError(QStringLiteral("Veritabanı bağlantısı açık değil."));
    if (write && isReadOnly()) throw DbError(readOnlyText(), DbError::Kind::ReadOnly);
    lockWait_->begin();
}

void Connection::afterStatement() {
    if (lockWait_->told() && waitEnded) waitEnded();
}

DbError Connection::failure(const QSqlError& e) {
    QString text = e.databaseText().trimmed();
    if (text.isEmpty()) text = e.text().trimmed();
    if (dialect_) text = dialect_->serverText(text);
    if (lockWait_->stopped()) return dbError(DbError::Kind::Cancelled, text);
    const DbError::Kind kind = isSqlite() ? errorKind(e) : odbcErrorKind(e);
    const bool linkLost = watch_ ? watch_->lostBy(e) : kind == DbError::Kind::ConnectionLost;
    DbError err = dbError(linkLost ? DbError::Kind::ConnectionLost : kind, text);
    if (linkLost) lost_ = err.text();
    return err;
}

// Nothing is written through the old link: it is closed first; the file or server now named by the
// settings is opened with the start-up's checks, and the statement goes on there.
void Connection::mendLostLink() {
    const QString why = lost_;
    close();
    const QString blocked = watch_ ? watch_->beforeReopen() : QString();
    // Not said on the message line: the action that failed shows it in its own message.
    const auto kalamadi = [&why](const QString& neden, DbError::Kind kind) {
        Journal::write(QStringLiteral("Veritabanı: ") + why + QLatin1Char(' ') + neden);
        return DbError(why + QStringLiteral("\n") + neden, kind);
    };
    if (!blocked.isEmpty()) throw kalamadi(blocked, DbError::Kind::ConnectionLost);
    try {
        connectWithSettings();
    } catch (const DbError& e) {
        lost_ = why;  // tried again at the next statement
        throw kalamadi(e.text(), e.kind());
    }
    say(why + QStringLiteral(" Veritabanı yeniden açıldı."));
    if (isReadOnly()) say(readOnlyText());
}

const SqlDialect& Connection::dialect() const {
    if (!dialect_) throw DbError(QStringLiteral("Veritabanı bağlantısı açık değil."));
    return *dialect_;
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(connectionName_, false);
}

Transaction::Transaction(Connection& db) : db_(db) {
    if (db_.inTransaction_)
        throw DbError(QStringLiteral("Açık bir veritabanı işleminin içinde ikincisi başlatılamaz."));
    db_.beforeStatement(true);
    QSqlDatabase handle = db_.database();
    if (db_.isSqlite()) {
        // Takes the write lock at once, waiting for another desk within the busy time-out. A deferred
        // BEGIN would take it at the first write, and a transaction that read first would then fail
        // at once with "database is locked" when another desk had written meanwhile.
        QSqlQuery begin(handle);
        const bool begun = begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
        db_.afterStatement();
        if (!begun) throw db_.failure(begin.lastError());
    } else if (!handle.transaction()) {
        throw db_.failure(handle.lastError());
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
        const DbError why = db_.failure(handle.lastError());
        end();
        throw why;
    }
    open_ = false;
    db_.inTransaction_ = false;
}

}  // namespace dolvera
