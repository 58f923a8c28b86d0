#include "Comm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dolvera {

namespace {
constexpr int kBufferSize = 2048;
constexpr int kPollMs = 50;
constexpr int kReopenMs = 1000;

// A device that is there but the desk's user may not open: what to do, in the dispatcher's words.
// Empty when permissions are not the reason (a port held by another program reports the same error).
QString permissionAdvice(const QString& device) {
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(device);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) return QString();
    if (::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) == 0) return QString();
    const struct group* g = ::getgrgid(st.st_gid);
    const struct passwd* u = ::getpwuid(::geteuid());
    const QString group = g ? QString::fromLocal8Bit(g->gr_name) : QString::number(st.st_gid);
    const QString user = u ? QString::fromLocal8Bit(u->pw_name) : QString::number(::geteuid());
    const QString lead = device + QStringLiteral(" cihazını açma izni yok. ");
    if ((st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return lead + QStringLiteral("Cihazın grubu (") + group +
               QStringLiteral(") da okuyup yazamıyor; cihazın izinlerini yönetici düzeltmeli.");
    return lead + QStringLiteral("Masanın kullanıcısı (") + user + QStringLiteral(") cihazın grubuna (") +
           group + QStringLiteral(") eklenmeli: sudo usermod -aG ") + group + QLatin1Char(' ') + user +
           QStringLiteral(" ; sonra oturum kapatılıp yeniden açılmalı.");
#else
    Q_UNUSED(device);
    return QString();
#endif
}

}  // namespace

Comm::Comm(QObject* parent)
    : QObject(parent), port_(new QSerialPort(this)), timer_(new QTimer(this)), reopen_(new QTimer(this)) {
    configure(1, 9600);
    timer_->setInterval(kPollMs);
    connect(timer_, &QTimer::timeout, this, &Comm::readChunk);
    reopen_->setInterval(kReopenMs);
    connect(reopen_, &QTimer::timeout, this, &Comm::retry);
    // A reader that goes away (USB pulled: EIO; pty hung up: end of file) leaves the read notifier
    // firing on a dead descriptor forever: the port is let go and taken again once the device is back.
    connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError) lose();
    });
}

Comm::~Comm() {
    close();
}

void Comm::configure(int com, int baud, const QString& devicePath, const QString& programDir) {
    comName_ = comPortName(com >= 1 && com <= 20 ? com : 1);
    devicePath_ = devicePath;
    programDir_ = programDir;
    baud_ = (baud == 9600 || baud == 19200) ? baud : 9600;
}

QString Comm::portName() const {
    const QString device = readerDevicePath(devicePath_, programDir_);
    return device.isEmpty() ? comName_ : device;
}

bool Comm::open() {
    if (port_->isOpen()) return true;
    wanted_ = true;
    if (!openPort()) {
        reopen_->start();
        return false;
    }
    reopen_->stop();
    return true;
}

bool Comm::openPort() {
    error_.clear();
    const QString name = portName();
    port_->setPortName(name);
    port_->setBaudRate(baud_);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    port_->setReadBufferSize(kBufferSize);
    if (!port_->open(QIODevice::ReadWrite)) {
        const QString advice =
            port_->error() == QSerialPort::PermissionError ? permissionAdvice(name) : QString();
        error_ = advice.isEmpty() ? name + QStringLiteral(": ") + port_->errorString()
                                  : advice + QStringLiteral(" (") + port_->errorString() + QLatin1Char(')');
        port_->clearError();
        return false;
    }
    // Modem lines fail on ptys and some USB adapters; the reader works without them.
    port_->setDataTerminalReady(true);
    port_->setRequestToSend(false);
    // Cards tapped while the link was closed must not start an issue now.
    port_->clear(QSerialPort::Input);
    port_->clearError();
    openName_ = name;
    timer_->start();
    return true;
}

void Comm::close() {
    wanted_ = false;
    reopen_->stop();
    timer_->stop();
    if (port_->isOpen()) port_->close();
}

void Comm::lose() {
    // Closing a dead port may report another error; the loss is told once.
    if (!wanted_ || !port_->isOpen() || reopen_->isActive()) return;
    reopen_->start();
    error_ = openName_ + QStringLiteral(": ") + port_->errorString();
    timer_->stop();
    port_->close();
    port_->clearError();
    emit linkLost(error_);
}

void Comm::retry() {
    if (!wanted_ || !openPort()) return;
    reopen_->stop();
    emit linkRestored();
}

bool Comm::isOpen() const {
    return port_->isOpen();
}

bool Comm::sendData(const QByteArray& bytes) {
    if (!port_->isOpen()) return false;
    return port_->write(bytes) == bytes.size();
}

void Comm::readChunk() {
    const QByteArray chunk = port_->read(kBufferSize);
    if (!chunk.isEmpty()) emit receiveData(chunk);
}

QString comPortName(int com) {
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(com);
#else
    return QStringLiteral("/dev/ttyS%1").arg(com - 1);
#endif
}

QString readerDevicePath(const QString& setting, const QString& programDir) {
    const QString path = setting.trimmed();
    if (path.isEmpty() || QDir::isAbsolutePath(path)) return path;
    const QDir folder(programDir);
    const bool bareName = !path.contains(QLatin1Char('/')) && !path.contains(QLatin1Char('\\'));
    if (!bareName || (!programDir.isEmpty() && QFileInfo::exists(folder.filePath(path))))
        return QDir::cleanPath(folder.absoluteFilePath(path));
#ifdef Q_OS_WIN
    return path;
#else
    return QStringLiteral("/dev/") + path;
#endif
}

QString KartKimligiCoz(const QByteArray& chunk) {
    QString hex = QString::fromLatin1(chunk.toHex().toUpper());
    if (hex.startsWith(QLatin1String("24524620"))) {
        hex.remove(0, 8);
        hex.chop(2);  // the final byte, unchecked
    }
    return hex;
}

}  // namespace dolvera
