#pragma once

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

// Waiting for another program's lock on the embedded database, in place of SQLite's own busy
// time-out: the same overall wait, and a hook that lets the window say it is waiting.
class SqliteLockWait {
  public:
    SqliteLockWait(int timeoutMs, std::function<void()> hook);

    // On an open QSQLITE connection; again after every open. False when it is not one.
    bool install(const QSqlDatabase& db);

  private:
    static int busy(void* self, int count);

    int timeoutMs_;
    std::function<void()> hook_;
    QElapsedTimer waiting_;
    qint64 lastHookMs_ = -1;
};

}  // namespace dolvera
