#pragma once

// A throw-away PostgreSQL cluster for the tests of one test program: initdb in a temporary folder,
// its own port on 127.0.0.1, the desk's schema loaded once into a template database and a fresh
// database copied from it per test. Runs as the postgres user when the tests run as root (the server
// refuses to run as root). Stopped when the program ends; a watchdog outside the test's process group
// stops it and removes its folder when the program is killed (a time-out), so no server is left behind.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace pg {

inline constexpr char kPassword[] = "desk-secret";
inline constexpr char kTemplate[] = "krv_template";

class Cluster {
  public:
    // Tests run without waiting for the disk; the benches' figures include it.
    bool durable = false;

    ~Cluster() { stop(); }

    // Starts the cluster once; an error text (with the server's own reason), empty on success.
    QString start() {
        if (running_) return {};
        if (!startError_.isEmpty()) return startError_;
        startError_ = firstStart();
        return startError_;
    }

    // Stops the server (a fast shutdown: sessions are ended), keeping its folder; startServer()
    // brings it back on the same port. Signals rather than pg_ctl, so it also works while the
    // program ends.
    QString stopServer() {
        if (!running_) return {};
        running_ = false;
        QFile pidFile(dataDir() + QStringLiteral("/postmaster.pid"));
        if (!pidFile.open(QIODevice::ReadOnly)) return QStringLiteral("no postmaster.pid");
        const pid_t pid = pid_t(pidFile.readLine().trimmed().toInt());
        pidFile.close();
        if (pid <= 0 || ::kill(pid, SIGINT) != 0) return QStringLiteral("cannot signal the server");
        for (int i = 0; i < 600 && ::kill(pid, 0) == 0; ++i) ::usleep(50000);
        return ::kill(pid, 0) == 0 ? QStringLiteral("the server did not stop") : QString();
    }

    QString startServer() {
        if (running_) return {};
        QString out;
        const QString options =
            QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c max_connections=60")
                .arg(port_)
                .arg(dir_->path()) +
            (durable ? QString()
                     : QStringLiteral(" -c fsync=off -c synchronous_commit=off -c full_page_writes=off"));
        if (!runPg(QStringLiteral("pg_ctl"),
                   {"-D", dataDir(), "-l", dir_->filePath("server.log"), "-o", options, "-w", "-t", "120",
                    "start"},
                   &out))
            return QStringLiteral("pg_ctl start: ") + out + serverLog();
        running_ = true;
        return {};
    }

    void stop() {
        stopServer();
        if (watchdog_ > 0) {
            ::kill(watchdog_, SIGTERM);
            watchdog_ = 0;
        }
    }

    int port() const { return port_; }
    bool running() const { return running_; }

    // Starts the cluster if need be and makes a new database for a test program; an error text,
    // empty on success.
    QString startWithDatabase(QString* database) {
        if (QString why = start(); !why.isEmpty()) return why;
        QString error;
        *database = freshDatabase(&error);
        return database->isEmpty() ? error : QString();
    }

    // A new database with the desk's schema; its name, empty on failure (*error says why).
    QString freshDatabase(QString* error) {
        const QString name = QStringLiteral("t%1").arg(++databases_);
        QString out;
        if (!psql(QStringLiteral("postgres"),
                  QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, QLatin1String(kTemplate)),
                  &out)) {
            if (error) *error = out;
            return {};
        }
        return name;
    }

    // The desk's connection string for a database of this cluster.
    QString connectionString(const QString& database) const {
        return QStringLiteral(
                   "Provider=PostgreSQL;Data Source=127.0.0.1,%1;Initial Catalog=%2;User ID=postgres;"
                   "Password=%3")
            .arg(port_)
            .arg(database, QLatin1String(kPassword));
    }

    // psql on the local socket, for a database.
    QString psqlProgram() const { return binary(QStringLiteral("psql")); }
    QStringList psqlArguments(const QString& database) const {
        return {"-X", "-q",       "-v", "ON_ERROR_STOP=1", "-h", dir_->path(), "-p", QString::number(port_),
                "-U", "postgres", "-d", database};
    }

    // Runs SQL through psql on the local socket; the output (tuples only, | between columns), or
    // false with psql's message in *out.
    bool psql(const QString& database, const QString& sql, QString* out = nullptr) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(binary(QStringLiteral("psql")),
                {"-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h", dir_->path(), "-p", QString::number(port_),
                 "-U", "postgres", "-d", database, "-c", sql});
        const bool ok =
            p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (out) *out = QString::fromUtf8(p.readAll()).trimmed();
        return ok;
    }
    bool psqlFile(const QString& database, const QString& file, QString* out) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(binary(QStringLiteral("psql")),
                {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", dir_->path(), "-p", QString::number(port_), "-U",
                 "postgres", "-d", database, "-f", file});
        const bool ok =
            p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (out) *out = QString::fromUtf8(p.readAll()).trimmed();
        return ok;
    }

    // Ends every session of the desk on a database (the server side of a dropped connection).
    bool terminateSessions(const QString& database) {
        return psql(QStringLiteral("postgres"),
                    QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                   "WHERE datname = '%1' AND pid <> pg_backend_pid()")
                        .arg(database));
    }

    QString serverLog() const {
        QFile f(dir_ ? dir_->filePath("server.log") : QString());
        return f.open(QIODevice::ReadOnly) ? QStringLiteral("\n") + QString::fromUtf8(f.readAll().right(2000))
                                           : QString();
    }

  private:
    QString dataDir() const { return dir_->filePath("data"); }

    static QString binDir() {
        // The newest server the machine has (Debian: /usr/lib/postgresql/<version>/bin).
        QDir root(QStringLiteral("/usr/lib/postgresql"));
        QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
        for (const QString& v : versions)
            if (QFile::exists(root.filePath(v + "/bin/initdb"))) return root.filePath(v + "/bin");
        return {};
    }
    QString binary(const QString& name) const {
        const QString inBin = QDir(bin_).filePath(name);
        return QFile::exists(inBin) ? inBin : QStandardPaths::findExecutable(name);
    }

    // Runs a server program, as the postgres user when we are root.
    bool runPg(const QString& program, const QStringList& args, QString* out) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        if (::geteuid() == 0)
            p.start(QStringLiteral("runuser"), QStringList{"-u", "postgres", "--", binary(program)} + args);
        else
            p.start(binary(program), args);
        const bool ok =
            p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (out) *out = QString::fromUtf8(p.readAll()).trimmed();
        return ok;
    }

    static int freePort() {
        QTcpServer s;
        return s.listen(QHostAddress::LocalHost, 0) ? s.serverPort() : 0;
    }

    QString firstStart() {
        bin_ = binDir();
        if (bin_.isEmpty())
            return QStringLiteral(
                "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb; make deps "
                "installs postgresql)");
        dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/dolvera-pg-XXXXXX"));
        if (!dir_->isValid()) return QStringLiteral("no temporary folder: ") + dir_->errorString();
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            if (!pw)
                return QStringLiteral("running as root, but there is no postgres user to run the server");
            if (::chown(QFile::encodeName(dir_->path()).constData(), pw->pw_uid, pw->pw_gid) != 0)
                return QStringLiteral("cannot hand the temporary folder to the postgres user");
        }
        QFile pw(dir_->filePath("pw"));
        if (!pw.open(QIODevice::WriteOnly) || pw.write(kPassword) < 0)
            return QStringLiteral("cannot write pw");
        pw.close();
        pw.setPermissions(QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther);
        QString out;
        if (!runPg(QStringLiteral("initdb"),
                   {"-D", dataDir(), "-U", "postgres", "--pwfile", pw.fileName(), "--auth-local=trust",
                    "--auth-host=scram-sha-256", "-E", "UTF8", "--locale=C.UTF-8", "--no-sync"},
                   &out))
            return QStringLiteral("initdb: ") + out;
        port_ = freePort();
        if (port_ <= 0) return QStringLiteral("no free port");
        startWatchdog();
        if (QString e = startServer(); !e.isEmpty()) return e;
        if (!psql(QStringLiteral("postgres"),
                  QStringLiteral("CREATE DATABASE %1").arg(QLatin1String(kTemplate)), &out))
            return QStringLiteral("CREATE DATABASE: ") + out;
        if (!psqlFile(QLatin1String(kTemplate),
                      QStringLiteral(DOLVERA_SOURCE_DIR "/db/postgresql/schema.sql"), &out))
            return QStringLiteral("db/postgresql/schema.sql: ") + out;
        return {};
    }

    // Stops the server and removes its folder once this test program is gone, however it ended.
    void startWatchdog() {
        const QString script = QStringLiteral(
                                   "trap 'exit 0' TERM; while kill -0 %1 2>/dev/null; do sleep 1; done; "
                                   "runuser -u postgres -- %2 -D %3 -m immediate stop >/dev/null 2>&1 || "
                                   "%2 -D %3 -m immediate stop >/dev/null 2>&1; rm -rf %4")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(binary(QStringLiteral("pg_ctl")), dataDir(), dir_->path());
        qint64 pid = 0;
        // setsid: outside the test's process group, which a time-out kills.
        if (QProcess::startDetached(QStringLiteral("setsid"), {"sh", "-c", script}, QString(), &pid))
            watchdog_ = pid_t(pid);
    }

    QString bin_;
    std::unique_ptr<QTemporaryDir> dir_;
    int port_ = 0;
    bool running_ = false;
    int databases_ = 0;
    pid_t watchdog_ = 0;
    QString startError_;
};

// The one cluster of this test program.
inline Cluster& cluster() {
    static Cluster c;
    return c;
}

}  // namespace pg
