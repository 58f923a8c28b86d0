// dolvera-cardtap: plays the card reader on a serial line.
//
//   dolvera-cardtap [--baud 9600|19200] <device> <card-id-hex>
//       writes one reader frame, "$RF " + the id bytes + 0x0D, in a single write, and exits.
//   dolvera-cardtap --virtual-reader <dir>
//       runs socat with a pty pair: the desk opens <dir>/reader-desk, taps go to <dir>/reader-tap.
//       Runs until stopped (Ctrl-C or SIGTERM); socat removes the links on exit.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr char kFinalByte = 0x0D;

int usage() {
    std::fputs(
        "usage: dolvera-cardtap [--baud 9600|19200] <device> <card-id-hex>\n"
        "       dolvera-cardtap --virtual-reader <dir>\n"
        "example: dolvera-cardtap /tmp/reader/reader-tap 0A1B4F3D\n",
        stderr);
    return 2;
}

int fail(const QString& text) {
    std::fprintf(stderr, "dolvera-cardtap: %s\n", qPrintable(text));
    return 1;
}

int runVirtualReader(const QString& dirPath) {
#ifdef Q_OS_UNIX
    if (!QDir().mkpath(dirPath)) return fail(QStringLiteral("cannot create the folder %1").arg(dirPath));
    const QString dir = QDir(dirPath).absolutePath();
    const QByteArray desk = ("pty,raw,echo=0,link=" + dir + "/reader-desk").toLocal8Bit();
    const QByteArray tap = ("pty,raw,echo=0,link=" + dir + "/reader-tap").toLocal8Bit();
    std::fprintf(stderr,
                 "dolvera-cardtap: virtual reader, stop with Ctrl-C\n"
                 "  desk side: %s/reader-desk   ([OKUYUCU] Port=%s/reader-desk)\n"
                 "  tap with:  dolvera-cardtap %s/reader-tap <card-id-hex>\n",
                 qPrintable(dir), qPrintable(dir), qPrintable(dir));
    std::fflush(stderr);
    // exec, so that the caller's PID is socat's own and a kill stops the pair cleanly.
    char* const argv[] = {const_cast<char*>("socat"),
                          const_cast<char*>("-d"),
                          const_cast<char*>("-d"),
                          const_cast<char*>(desk.constData()),
                          const_cast<char*>(tap.constData()),
                          nullptr};
    execvp("socat", argv);
    return fail(QStringLiteral("cannot start socat (%1); install the socat package")
                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
#else
    Q_UNUSED(dirPath);
    return fail(QStringLiteral("--virtual-reader needs socat and ptys (Linux)"));
#endif
}

int tap(const QString& device, const QString& idText, int baud) {
    const QByteArray hex = idText.toLatin1();
    const QByteArray id = QByteArray::fromHex(hex);
    const bool isHex = !hex.isEmpty() && hex.size() % 2 == 0 &&
                       std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(uchar(c)); });
    if (!isHex)
        return fail(
            QStringLiteral("bad card id \"%1\": give an even number of hexadecimal digits, e.g. 0A1B4F3D")
                .arg(idText));

    QSerialPort port;
    // A name without a folder is a device under /dev (ttyUSB0); a relative path is taken from here.
    port.setPortName(device.contains(QLatin1Char('/')) ? QFileInfo(device).absoluteFilePath() : device);
    port.setBaudRate(baud);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (!port.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot open %1: %2").arg(device, port.errorString()));

    // The whole frame in one write, as a reader sends it: the desk reads it as one chunk.
    const QByteArray frame = QByteArrayLiteral("$RF ") + id + kFinalByte;
    if (port.write(frame) != frame.size() || !port.waitForBytesWritten(2000))
        return fail(QStringLiteral("cannot write to %1: %2").arg(device, port.errorString()));
    port.close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--virtual-reader")) return runVirtualReader(args[1]);

    int baud = 9600;
    if (args.size() >= 2 && args[0] == QLatin1String("--baud")) {
        bool ok = false;
        baud = args[1].toInt(&ok);
        if (!ok || baud <= 0) return fail(QStringLiteral("bad baud rate \"%1\"").arg(args[1]));
        args = args.mid(2);
    }
    if (args.size() != 2 || args[0].startsWith(QLatin1String("--"))) return usage();
    return tap(args[0], args[1], baud);
}
