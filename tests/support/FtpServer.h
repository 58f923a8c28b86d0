#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real FTP server (pyftpdlib, tests/support/ftp_server.py) on 127.0.0.1 serving a folder of its
// own; put() places files there. Options as the script takes them ("--stall-after", "1000", ...).
// commands() lists what the server was sent, as "<session> <tls|plain> <COMMAND>".
class FtpServer {
  public:
    static constexpr const char* kUser = "guncel";
    static constexpr const char* kPassword = "s1fre:@/";

    bool start(const QStringList& options = {}) {
        if (!root_.isValid()) return false;
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start(QStringLiteral("/usr/bin/python3"),
                       QStringList{QStringLiteral(DOLVERA_SOURCE_DIR "/tests/support/ftp_server.py"),
                                   root_.path(), QString::fromLatin1(kUser), QString::fromLatin1(kPassword),
                                   QStringLiteral("--log"), logPath()} +
                           options);
        if (!process_.waitForStarted(10000)) return false;
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(20000)) return false;
        port_ = process_.readLine().trimmed().toUShort();
        return port_ != 0;
    }
    ~FtpServer() {
        process_.kill();
        process_.waitForFinished(5000);
    }

    quint16 port() const { return port_; }
    // For DOLVERA_UPDATE_HOST.
    QByteArray host() const { return QByteArray("127.0.0.1:") + QByteArray::number(port_); }

    bool put(const QString& name, const QByteArray& bytes) {
        QFile f(QDir(root_.path()).filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    QStringList commands() const {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

  private:
    QString logPath() const { return QDir(log_.path()).filePath(QStringLiteral("commands.log")); }

    QTemporaryDir root_;
    QTemporaryDir log_;
    QProcess process_;
    quint16 port_ = 0;
};

// Bytes that show a shifted or dropped chunk: no two 4 KiB blocks alike.
inline QByteArray sampleBytes(int size, int seed = 1) {
    QByteArray b(size, Qt::Uninitialized);
    quint32 x = 2463534242u ^ quint32(seed);
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x & 0xff);
    }
    return b;
}
