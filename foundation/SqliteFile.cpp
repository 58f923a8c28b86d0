#include "SqliteFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <sqlite3.h>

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

bool SqliteLockWait::install(const QSqlDatabase& db) {
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return false;
    sqlite3* h = *static_cast<sqlite3* const*>(v.data());
    return h && sqlite3_busy_handler(h, &SqliteLockWait::busy, this) == SQLITE_OK;
}

// SQLite calls this while a lock is held elsewhere, count 0 at the start of each wait; 0 gives up
// (the statement fails with "database is locked").
int SqliteLockWait::busy(void* self, int count) {
    auto* w = static_cast<SqliteLockWait*>(self);
    if (count == 0) {
        w->waiting_.start();
        w->lastHookMs_ = -1;
    }
    qint64 waited = w->waiting_.elapsed();
    if (waited >= w->timeoutMs_) return 0;
    if (w->hook_ && waited >= kQuietMs && (w->lastHookMs_ < 0 || waited - w->lastHookMs_ >= kHookEveryMs)) {
        w->lastHookMs_ = waited;
        // Nothing may escape into SQLite's C code.
        try {
            w->hook_();
        } catch (...) {
        }
        waited = w->waiting_.elapsed();
        if (waited >= w->timeoutMs_) return 0;
    }
    const int step = kSleepsMs[std::min<qsizetype>(count, std::size(kSleepsMs) - 1)];
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(step, w->timeoutMs_ - waited)));
    return 1;
}

}  // namespace dolvera
