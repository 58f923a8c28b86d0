#pragma once

#include "Connection.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>

class QSqlDatabase;

namespace dolvera {

// The path the system opens for an absolute path: "." and ".." taken where they stand and every
// symbolic link on the way followed, also one whose target is missing (opening it would create the
// target). Parts past the existing ones are taken as written. Empty for a loop of links.
QString physicalPath(const QString& absolutePath);

// Whether the file lies inside folder (at any depth), both taken as the system opens them.
bool liesInside(const QString& absoluteFile, const QString& folder);

// The file system a path lies on, by its kind's name ("ext4", "nfs", "cifs", "fuse", "9p", ...);
// empty when it cannot be told.
QString fileSystemType(const QString& path);
// Whether a file system of that kind lies on another computer (or behind a user-space driver): WAL
// needs memory shared by every process on the file and does not work there.
bool isNetworkFileSystem(const QString& type);

// Whether SQLite opened the connection's main file read-only (it falls back to that by itself).
bool sqliteOpenedReadOnly(const QSqlDatabase& db);

// Waiting for another program's lock on the embedded database, in place of SQLite's own busy
// time-out: the same overall wait, and a hook that lets the window say it is waiting.
class SqliteLockWait {
  public:
    SqliteLockWait(int timeoutMs, std::function<void()> hook);

    // On an open QSQLITE connection; again after every open. False when it is not one.
    bool install(const QSqlDatabase& db);

    // A statement begins: no wait seen yet, no stop asked for.
    void begin();
    // Whether the hook ran during the statement (the window was told of a wait).
    bool told() const { return told_; }
    // Whether the wait ended because stop() was asked for.
    bool stopped() const { return stopped_; }
    // Gives the present wait up at its next step (the statement fails as locked).
    void stop() { stopAsked_ = true; }
    // Off: a lock held elsewhere fails the statement at once instead of waiting.
    void setWaiting(bool on) { waitingOn_ = on; }
    bool waiting() const { return waitingOn_; }
    // Whether the hook is running now (a statement may not start from inside it).
    bool inHook() const { return inHook_; }

  private:
    static int busy(void* self, int count);

    int timeoutMs_;
    std::function<void()> hook_;
    QElapsedTimer waiting_;
    qint64 lastHookMs_ = -1;
    bool told_ = false;
    bool stopAsked_ = false;
    bool stopped_ = false;
    bool waitingOn_ = true;
    bool inHook_ = false;
};

// Whether the embedded database file the connection has open is still the one its path names. An
// operator may restore a backup over it (a rename) or delete it while the desk runs; SQLite in WAL
// mode would go on writing into the old file, lost at the next start. Two signs: SQLite's own
// (SQLITE_FCNTL_HAS_MOVED) and the path naming another file (device and inode) than at the open.
class SqliteFileWatch : public LinkWatch {
  public:
    explicit SqliteFileWatch(QString path) : path_(std::move(path)) {}
    // Right after an open: the identity of the file and of its -wal.
    void opened(const QSqlDatabase& db);
    QString lost(const QSqlDatabase& db) override;
    bool lostBy(const QSqlError& e) const override;
    // Before the file now at the path is opened: a reason when it cannot be yet (empty: go on).
    QString beforeReopen() override;

  private:
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        bool known = false;
        bool operator==(const Identity& o) const {
            return known && o.known && device == o.device && inode == o.inode;
        }
    };
    static Identity identityOf(const QString& path);

    QString path_;
    Identity file_;
    Identity wal_;
    Identity shm_;
};

}  // namespace dolvera
