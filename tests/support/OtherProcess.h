#pragma once

#include <QProcess>
#include <QString>
#include <QtTest>

// Another program on an embedded database file, in a process of its own (Debian's python3 and its
// sqlite3 module): it opens the file, reads it once so that it holds it as a desk does, and with
// lock = true also takes the write lock (BEGIN IMMEDIATE). It keeps all that until it is destroyed.
class OtherProcess {
  public:
    OtherProcess(const QString& file, bool lock) {
        static const char* script =
            "import sqlite3, sys\n"
            "c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=0)\n"
            "c.execute('SELECT COUNT(*) FROM sqlite_master').fetchall()\n"
            "c.execute('BEGIN')\n"
            "c.execute('SELECT COUNT(*) FROM sqlite_master').fetchall()\n"
            "if sys.argv[2] == '1':\n"
            "    c.execute('COMMIT')\n"
            "    c.execute('BEGIN IMMEDIATE')\n"
            "print('ready', flush=True)\n"
            "sys.stdin.read()\n";
        p_.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(script), file, lock ? "1" : "0"});
        ready_ = p_.waitForStarted(10000) && p_.waitForReadyRead(30000) && p_.readLine().trimmed() == "ready";
        if (!ready_) error_ = QString::fromLocal8Bit(p_.readAllStandardError()) + p_.errorString();
    }
    ~OtherProcess() {
        p_.closeWriteChannel();
        if (!p_.waitForFinished(10000)) p_.kill();
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    bool ready() const { return ready_; }
    // Why it did not start: python3 missing, the file refused.
    const QString& error() const { return error_; }

  private:
    QProcess p_;
    bool ready_ = false;
    QString error_;
};

#define QVERIFY_OTHER(o) QVERIFY2((o).ready(), qPrintable((o).error()))
