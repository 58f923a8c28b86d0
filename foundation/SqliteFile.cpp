#include "SqliteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/statfs.h>
#endif

#include <algorithm>
#include <iterator>
#include <utility>

namespace dolvera {

namespace {

constexpr int kMostLinks = 40;  // as the system's own limit: more means a loop
// A short wait is the normal cost of a second desk writing; only a longer one is shown.
constexpr qint64 kQuietMs = 100;
constexpr qint64 kHookEveryMs = 100;
// SQLite's own busy time-out sleeps these steps, then the last one over and over.
constexpr int kSleepsMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseSensitive;
#endif

// "/" or "C:/" at the start of an absolute path in '/' form; empty when there is none.
QString rootOf(const QString& path) {
    if (path.startsWith(QLatin1Char('/'))) return QStringLiteral("/");
    if (path.size() >= 3 && path[1] == QLatin1Char(':') && path[2] == QLatin1Char('/')) return path.left(3);
    return QString();
}

QString joined(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString parentOf(const QString& path, const QString& root) {
    if (path.size() <= root.size()) return root;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < root.size() ? root : path.left(slash);
}

}  // namespace

QString physicalPath(const QString& absolutePath) {
    QString path = QDir::fromNativeSeparators(absolutePath);
    QString root = rootOf(path);
    if (root.isEmpty()) return QString();
    QStringList rest = path.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString here = root;
    int links = 0;
    while (!rest.isEmpty()) {
        const QString part = rest.takeFirst();
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            here = parentOf(here, root);
            continue;
        }
        const QString next = joined(here, part);
        const QFileInfo info(next);
        // Windows shortcuts (.lnk) are plain files to the system: only real links are followed.
        if (!info.isSymbolicLink()) {
            here = next;
            continue;
        }
        if (++links > kMostLinks) return QString();
        if (info.exists()) {
            here = info.canonicalFilePath();
            continue;
        }
        // A link to nothing yet: the walk goes on from its target.
        path = QDir::fromNativeSeparators(info.symLinkTarget());
        root = rootOf(path);
        if (root.isEmpty()) return QString();
        rest = path.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts) + rest;
        here = root;
    }
    return here;
}

bool liesInside(const QString& absoluteFile, const QString& folder) {
    const QString f = physicalPath(absoluteFile);
    const QString d = physicalPath(QFileInfo(folder).absoluteFilePath());
    if (f.isEmpty() || d.isEmpty()) return false;
    const QString prefix = d.endsWith(QLatin1Char('/')) ? d : d + QLatin1Char('/');
    return f.size() > prefix.size() && f.startsWith(prefix, kNameCase);
}

SqliteLockWait::SqliteLockWait(int timeoutMs, std::function<void()> hook)
    : timeoutMs_(timeoutMs), hook_(std::move(hook)) {}

namespace {

sqlite3* handleOf(const QSqlDatabase& db) {
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

}  // namespace

bool sqliteOpenedReadOnly(const QSqlDatabase& db) {
    sqlite3* h = handleOf(db);
    return h && sqlite3_db_readonly(h, "main") == 1;
}

bool SqliteLockWait::install(const QSqlDatabase& db) {
    sqlite3* h = handleOf(db);
    return h && sqlite3_busy_handler(h, &SqliteLockWait::busy, this) == SQLITE_OK;
}

void SqliteLockWait::begin() {
    told_ = stopAsked_ = stopped_ = false;
}

// SQLite calls this while a lock is held elsewhere, count 0 at the start of each wait; 0 gives up
// (the statement fails with "database is locked").
int SqliteLockWait::busy(void* self, int count) {
    auto* w = static_cast<SqliteLockWait*>(self);
    if (!w->waitingOn_) return 0;
    const auto stop = [w] {
        w->stopped_ = true;
        return 0;
    };
    if (w->stopAsked_) return stop();
    if (count == 0) {
        w->waiting_.start();
        w->lastHookMs_ = -1;
    }
    qint64 waited = w->waiting_.elapsed();
    if (waited >= w->timeoutMs_) return 0;
    if (w->hook_ && waited >= kQuietMs && (w->lastHookMs_ < 0 || waited - w->lastHookMs_ >= kHookEveryMs)) {
        w->lastHookMs_ = waited;
        w->told_ = true;
        w->inHook_ = true;
        // Nothing may escape into SQLite's C code.
        try {
            w->hook_();
        } catch (...) {
        }
        w->inHook_ = false;
        if (w->stopAsked_) return stop();
        waited = w->waiting_.elapsed();
        if (waited >= w->timeoutMs_) return 0;
    }
    const int step = kSleepsMs[std::min<qsizetype>(count, std::size(kSleepsMs) - 1)];
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(step, w->timeoutMs_ - waited)));
    return 1;
}

QString fileSystemType(const QString& path) {
#ifdef Q_OS_UNIX
    struct statfs fs {};
    if (::statfs(QFile::encodeName(path).constData(), &fs) != 0) return QString();
    static const struct {
        quint64 magic;
        const char* name;
    } known[] = {
        {0xEF53, "ext4"},        {0x58465342, "xfs"},  {0x9123683E, "btrfs"}, {0x01021994, "tmpfs"},
        {0x794C7630, "overlay"}, {0x6969, "nfs"},      {0x517B, "smb"},       {0xFF534D42, "cifs"},
        {0xFE534D42, "smb2"},    {0x65735546, "fuse"}, {0x01021997, "9p"},    {0x5346414F, "afs"},
        {0x6B414653, "afs"},     {0x00C36400, "ceph"}, {0x73757245, "coda"},  {0x564C, "ncp"},
        {0x0BD00BD0, "lustre"},  {0x4D44, "vfat"},     {0x5346544E, "ntfs"},
    };
    const quint64 magic = static_cast<quint64>(static_cast<unsigned long>(fs.f_type)) & 0xFFFFFFFFu;
    for (const auto& k : known)
        if (k.magic == magic) return QString::fromLatin1(k.name);
    return QStringLiteral("0x") + QString::number(magic, 16);
#else
    // A share named by its server (\\server\\share) is the one case told here.
    const QString p = QDir::fromNativeSeparators(path);
    return p.startsWith(QLatin1String("//")) ? QStringLiteral("smb") : QString();
#endif
}

bool isNetworkFileSystem(const QString& type) {
    static const QStringList network{"nfs",   "nfs4",  "cifs",   "smb",   "smb2",  "smb3",
                                     "smbfs", "fuse",  "9p",     "afs",   "ceph",  "coda",
                                     "ncp",   "ncpfs", "lustre", "davfs", "sshfs", "glusterfs"};
    const QString t = type.trimmed().toLower();
    // "fuse.sshfs", "fuseblk": every user-space file system, as it may be a remote one.
    return network.contains(t) || t.startsWith(QLatin1String("fuse"));
}

SqliteFileWatch::Identity SqliteFileWatch::identityOf(const QString& path) {
    Identity id;
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return id;
    id.device = static_cast<quint64>(st.st_dev);
    id.inode = static_cast<quint64>(st.st_ino);
    id.known = true;
#else
    Q_UNUSED(path);
#endif
    return id;
}

void SqliteFileWatch::opened(const QSqlDatabase& db) {
    Q_UNUSED(db);
    file_ = identityOf(path_);
    wal_ = identityOf(path_ + QStringLiteral("-wal"));
    shm_ = identityOf(path_ + QStringLiteral("-shm"));
}

QString SqliteFileWatch::lost(const QSqlDatabase& db) {
    int moved = 0;
    sqlite3* h = handleOf(db);
    if (h && sqlite3_file_control(h, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) moved = 0;
    const Identity now = identityOf(path_);
    const bool gone = file_.known ? !now.known : !QFileInfo::exists(path_);
    if (!moved && !gone && (!file_.known || now == file_)) return QString();
    const QString shown = QDir::toNativeSeparators(path_);
    if (gone) return QStringLiteral("Veritabanı dosyası silinmiş ya da taşınmış: ") + shown;
    return QStringLiteral("Veritabanı dosyası değiştirilmiş (yerine başka bir dosya konmuş): ") + shown;
}

bool SqliteFileWatch::lostBy(const QSqlError& e) const {
    return errorKind(e) == DbError::Kind::ConnectionLost;
}

QString SqliteFileWatch::beforeReopen() {
    // A deleted file is not made anew in the middle of a day: tickets would go into an empty database.
    if (!QFileInfo::exists(path_))
        return QStringLiteral("Veritabanı dosyası yerinde yok; yeni boş dosya açılmadı: ") +
               QDir::toNativeSeparators(path_);
    // SQLite leaves the old file's -wal and -shm beside a file that was moved away. Opened with the
    // new file they would be read as its own log and damage it; they belong to the replaced file,
    // so they go (a desk that still has the old file open keeps them open until its own reopen).
    for (const auto& [suffix, id] : {std::pair{"-wal", wal_}, std::pair{"-shm", shm_}}) {
        const QString side = path_ + QLatin1String(suffix);
        if (identityOf(side) == id && !QFile::remove(side))
            return QStringLiteral("Eski veritabanı dosyasının günlüğü silinemedi: ") +
                   QDir::toNativeSeparators(side);
    }
    return QString();
}

}  // namespace dolvera
