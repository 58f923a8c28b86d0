#pragma once

#include <QFile>
#include <QProcess>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// A file or folder this process really cannot write. Permissions bind a normal user; root writes
// through them, so as root the immutable flag is set instead (chattr +i; ext4, xfs and btrfs have
// it, tmpfs does not). ok() says whether the system now refuses writes, error() why not.
class ReadOnlyPath {
  public:
    explicit ReadOnlyPath(const QString& path) : path_(path) {
        struct stat st {};
        ::stat(QFile::encodeName(path_).constData(), &st);
        mode_ = st.st_mode & 07777;
        if (::geteuid() != 0) {
            ::chmod(QFile::encodeName(path_).constData(), mode_ & ~0222);
        } else {
            QProcess chattr;
            chattr.start(QStringLiteral("chattr"), {QStringLiteral("+i"), path_});
            immutable_ = chattr.waitForFinished(10000) && chattr.exitCode() == 0;
            if (!immutable_)
                error_ = QStringLiteral("chattr +i %1: %2%3")
                             .arg(path_, QString::fromLocal8Bit(chattr.readAllStandardError()),
                                  chattr.errorString());
        }
        if (ok())
            error_.clear();
        else if (error_.isEmpty())
            error_ = QStringLiteral("%1 is still writable").arg(path_);
    }
    ~ReadOnlyPath() {
        if (immutable_) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
        ::chmod(QFile::encodeName(path_).constData(), mode_);
    }
    ReadOnlyPath(const ReadOnlyPath&) = delete;
    ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;

    bool ok() const { return ::access(QFile::encodeName(path_).constData(), W_OK) != 0; }
    const QString& error() const { return error_; }

  private:
    QString path_;
    mode_t mode_ = 0644;
    bool immutable_ = false;
    QString error_;
};
