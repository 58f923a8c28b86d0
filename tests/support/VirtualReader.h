/*
 * Links two pseudo-terminals through socat, with their links in a temporary folder. start()
 * launches socat and polls up to five seconds until both links exist; stop(), also run by the
 * destructor, terminates it. The desk opens deskEnd(), while tap() opens tapEnd() afresh on each
 * call, so start() must have succeeded first.
 */
#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// A real serial line without hardware: socat joins two ptys; the desk opens one end, the test
// writes at the other as the reader would.
class VirtualReader {
  public:
    ~VirtualReader() { stop(); }

    bool start() {
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) {
            qWarning("socat is not installed (make deps)");
            return false;
        }
        socat_.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + deskEnd(),
                                               QStringLiteral("pty,raw,echo=0,link=") + tapEnd()});
        if (!socat_.waitForStarted(5000)) return false;
        // socat makes the links only after it starts; qWait keeps the event loop turning while
        // polling.
        QDeadlineTimer deadline(5000);
        while (!(QFileInfo::exists(deskEnd()) && QFileInfo::exists(tapEnd()))) {
            // A socat that exits early ends the wait at once instead of after five seconds.
            if (deadline.hasExpired() || socat_.state() != QProcess::Running) return false;
            QTest::qWait(10);
        }
        return true;
    }

    void stop() {
        // Returns at once when socat is not running, so the destructor after an explicit stop does
        // nothing more.
        if (socat_.state() == QProcess::NotRunning) return;
        socat_.terminate();
        socat_.waitForFinished(5000);
    }

    QString deskEnd() const { return dir_.filePath(QStringLiteral("reader-desk")); }
    QString tapEnd() const { return dir_.filePath(QStringLiteral("reader-tap")); }

    // One write, as the reader sends a frame.
    bool tap(const QByteArray& bytes) const {
        // O_NOCTTY keeps the pty from becoming this process's controlling terminal.
        const int fd = ::open(QFile::encodeName(tapEnd()).constData(), O_WRONLY | O_NOCTTY);
        if (fd < 0) return false;
        // A short write counts as failure; nothing is retried, so the frame goes out in one write
        // or not at all.
        const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        ::close(fd);
        return ok;
    }

  private:
    QTemporaryDir dir_;
    QProcess socat_;
};
