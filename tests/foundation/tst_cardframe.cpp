/*
 * Exercises the card reader link end to end: the KartKimligiCoz frame decoder, how Comm turns a
 * Com number, baud and device setting into a port, and how an opened Comm hands bytes written to a
 * VirtualReader to its receiveData signal as chunks. Most tests build a DeskLink, which starts a
 * virtual reader and configures Comm on its desk end. Bytes are injected with tap on the other end
 * and collected by a QSignalSpy. Timing matters: awaitChunks waits for the expected count and then
 * settles, so an extra chunk fails the comparison. Further cases cover busy, missing, unpermitted
 * and vanishing devices, reopening reported by linkLost and linkRestored, writes back to the
 * reader, and the dolvera-cardtap tool run as a separate process.
 */
#include "Comm.h"
#include "VirtualReader.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace dolvera;

namespace {

// Each receiveData emission the spy recorded carries one chunk as its first argument. The list
// keeps emission order, so tests can check both the bytes and how they were split.
QList<QByteArray> chunksOf(const QSignalSpy& spy) {
    QList<QByteArray> chunks;
    for (const QList<QVariant>& args : spy) chunks << args.at(0).toByteArray();
    return chunks;
}

// A desk link set up on the desk end of a fresh virtual reader, not yet opened.
struct DeskLink {
    // Members are built in declaration order, so the reader exists before comm, and the spy
    // watches comm from its construction; no chunk can be emitted unrecorded.
    VirtualReader reader;
    Comm comm;
    QSignalSpy spy{&comm, &Comm::receiveData};

    // Returns false only when the virtual reader fails to start. Com 1 is passed, but the desk end
    // path takes over as the device, as portMapping shows a non-blank device overriding Com. The
    // link is left closed; each test opens it when it needs to.
    bool start(int baud = 9600) {
        if (!reader.start()) return false;
        comm.configure(1, baud, reader.deskEnd());
        return true;
    }
    QList<QByteArray> chunks() const { return chunksOf(spy); }
};

// Long enough for several 50 ms reads, so a chunk that should not come would have come.
void settle() {
    QTest::qWait(300);
}

// Waits for the nth chunk, then settles so that a chunk too many would show.
void awaitChunks(const QSignalSpy& spy, qsizetype n) {
    // The 5 s deadline bounds a chunk that never comes. The loop then falls through, so the
    // caller's comparison reports the shortfall instead of hanging. With n of 0 the function only
    // settles, which is how cardtapTool checks that nothing arrived.
    QDeadlineTimer deadline(5000);
    while (spy.size() < n && !deadline.hasExpired()) QTest::qWait(10);
    settle();
}

// One complete frame as decode_data's first row treats it: the four-byte header, four id bytes and
// one final byte. It decodes to 0A1B4F3D.
const QByteArray kFrame = QByteArray::fromHex("245246200A1B4F3D0D");

}  // namespace

// Each private slot is a Qt Test function. A slot named X_data supplies rows through addColumn and
// newRow, and X runs once per row, reading them with QFETCH.
class TestCardFrame : public QObject {
    Q_OBJECT
  private slots:
    void decode_data();
    void decode();
    void portMapping_data();
    void portMapping();
    void readerDevice_data();
    void readerDevice();
    void bareNameFollowsTheProgramFolder();
    void framingReachesDevice_data();
    void framingReachesDevice();
    void chunks_data();
    void chunks();
    void chunkAtMost2048Bytes();
    void closedLinkHandsOverNothing();
    void missingBusyAndRepeatedCalls();
    void deviceWithoutPermission_data();
    void deviceWithoutPermission();
    void readerGone_data();
    void readerGone();
    void readerPluggedInLate();
    void sendData();
    void cardtapTool_data();
    void cardtapTool();
};

// The rows pin down KartKimligiCoz. With the four-byte header at the start, the id is the bytes
// between it and the last byte, so a frame cut before its final byte loses its last id byte
// (0A1B4F3D becomes 0A1B4F). Without the header, or with it anywhere but the start, the whole
// chunk comes back as hex. Every row expects upper-case hex, and a header followed by at most one
// byte gives an empty id.
void TestCardFrame::decode_data() {
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QString>("cardId");

    QTest::newRow("full frame") << QByteArray::fromHex("245246200A1B4F3D0D") << "0A1B4F3D";
    QTest::newRow("no final byte: last id byte dropped")
        << QByteArray::fromHex("245246200A1B4F3D") << "0A1B4F";
    QTest::newRow("no header: whole text") << QByteArray::fromHex("020A1B4F3D03") << "020A1B4F3D03";
    QTest::newRow("header alone") << QByteArray::fromHex("24524620") << "";
    QTest::newRow("header and one byte") << QByteArray::fromHex("245246200D") << "";
    QTest::newRow("letters in upper case") << QByteArray::fromHex("24524620abcdef0d") << "ABCDEF";
    QTest::newRow("no header, letters in upper case") << QByteArray::fromHex("fe0aab") << "FE0AAB";
    // Three of the four header bytes do not count as the header, so the whole chunk comes back as
    // hex.
    QTest::newRow("header cut short") << QByteArray("$RF") << "245246";
    QTest::newRow("header not at the start") << QByteArray::fromHex("0D245246200A0D") << "0D245246200A0D";
    QTest::newRow("empty chunk") << QByteArray() << "";
}

void TestCardFrame::decode() {
    QFETCH(QByteArray, chunk);
    QFETCH(QString, cardId);
    QCOMPARE(KartKimligiCoz(chunk), cardId);
}

// Com n maps to /dev/ttyS(n-1) for n from 1 to 20, so Com 7 gives /dev/ttyS6; any Com outside that
// range falls back to /dev/ttyS0. Only 9600 and 19200 are kept as baud rates, and any other rate
// gives 9600. A device path that is not blank replaces the Com mapping, while one made only of
// spaces is ignored.
void TestCardFrame::portMapping_data() {
    QTest::addColumn<int>("com");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("portName");
    QTest::addColumn<int>("speed");

    QTest::newRow("Com 7, Baud 19200") << 7 << 19200 << ""
                                       << "/dev/ttyS6" << 19200;
    QTest::newRow("Com 1, Baud 9600") << 1 << 9600 << ""
                                      << "/dev/ttyS0" << 9600;
    QTest::newRow("Com 20") << 20 << 9600 << ""
                            << "/dev/ttyS19" << 9600;
    QTest::newRow("Baud 4800 leaves 9600") << 4 << 4800 << ""
                                           << "/dev/ttyS3" << 9600;
    QTest::newRow("Baud 115200 leaves 9600") << 4 << 115200 << ""
                                             << "/dev/ttyS3" << 9600;
    QTest::newRow("Com 0 leaves COM1") << 0 << 9600 << ""
                                       << "/dev/ttyS0" << 9600;
    QTest::newRow("Com 21 leaves COM1") << 21 << 19200 << ""
                                        << "/dev/ttyS0" << 19200;
    QTest::newRow("Com -3 leaves COM1") << -3 << 9600 << ""
                                        << "/dev/ttyS0" << 9600;
    QTest::newRow("device path overrides Com") << 7 << 19200 << "/dev/ttyUSB0"
                                               << "/dev/ttyUSB0" << 19200;
    QTest::newRow("blank device path: Com stands") << 7 << 9600 << "  "
                                                   << "/dev/ttyS6" << 9600;
}

void TestCardFrame::portMapping() {
    QFETCH(int, com);
    QFETCH(int, baud);
    QFETCH(QString, device);
    QFETCH(QString, portName);
    QFETCH(int, speed);

    // configure alone sets the name and rate; portName and baudRate report them without any open.
    Comm comm;
    comm.configure(com, baud, device);
    QCOMPARE(comm.portName(), portName);
    QCOMPARE(comm.baudRate(), speed);
}

void TestCardFrame::readerDevice_data() {
    QTest::addColumn<QString>("setting");
    // Absolute settings stand. A relative path with a folder is resolved against the program
    // folder, with . and .. cleaned. A bare name becomes a file in the program folder only if that
    // file exists, and otherwise /dev/name. Blanks are trimmed, and a blank setting gives no
    // device.
    QTest::addColumn<QString>("device");  // "@/" stands for the program's folder

    QTest::newRow("absolute path as it is") << "/dev/ttyUSB0"
                                            << "/dev/ttyUSB0";
    QTest::newRow("path with a folder: from the program's folder") << "reader/reader-desk"
                                                                   << "@/reader/reader-desk";
    QTest::newRow("./ and .. resolved") << "./x/../reader/reader-desk"
                                        << "@/reader/reader-desk";
    QTest::newRow("bare name of a file in the program's folder") << "okuyucu"
                                                                 << "@/okuyucu";
    QTest::newRow("bare name without such a file: a device") << "ttyUSB0"
                                                             << "/dev/ttyUSB0";
    QTest::newRow("blanks around") << "  ttyACM0 "
                                   << "/dev/ttyACM0";
    QTest::newRow("blank: no device") << "  "
                                      << "";
}

void TestCardFrame::readerDevice() {
    QFETCH(QString, setting);
    QFETCH(QString, device);
    // The temporary folder plays the program folder. The empty okuyucu file in it is what makes
    // the bare-name row resolve into the folder rather than /dev.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("okuyucu")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // replace turns the @ placeholder into the temporary folder's path before comparing; rows
    // without @ are left as they are.
    QCOMPARE(readerDevicePath(setting, dir.path()), device.replace(QStringLiteral("@"), dir.path()));
}

// A bare name is looked up at every open: a virtual reader started after the desk is found by the
// next line pick. A port that does not open says which device it tried.
void TestCardFrame::bareNameFollowsTheProgramFolder() {
    VirtualReader reader;
    QVERIFY(reader.start());
    QTemporaryDir dir;
    Comm comm;
    QSignalSpy spy(&comm, &Comm::receiveData);
    // The fourth argument gives the program folder. It is empty, so the bare name falls back to
    // /dev/okuyucu.
    comm.configure(1, 9600, QStringLiteral("okuyucu"), dir.path());
    QCOMPARE(comm.portName(), QStringLiteral("/dev/okuyucu"));
    QVERIFY(!comm.open());
    // The error names the device that was tried, followed by a colon and a space, before the
    // reason.
    QVERIFY2(comm.errorString().startsWith(QStringLiteral("/dev/okuyucu: ")), qPrintable(comm.errorString()));

    // A symbolic link named okuyucu now exists in the folder, and portName, asked again without a
    // new configure, resolves to it. The lookup is redone each time rather than fixed at
    // configure.
    QVERIFY(QFile::link(reader.deskEnd(), dir.filePath(QStringLiteral("okuyucu"))));
    QCOMPARE(comm.portName(), dir.filePath(QStringLiteral("okuyucu")));
    QVERIFY(comm.open());
    QCOMPARE(comm.errorString(), QString());
    QVERIFY(reader.tap(kFrame));
    awaitChunks(spy, 1);
    QCOMPARE(chunksOf(spy), QList<QByteArray>{kFrame});
}

void TestCardFrame::framingReachesDevice_data() {
    QTest::addColumn<int>("baud");
    // The speed column holds termios speed constants, compared against what cfgetispeed and
    // cfgetospeed read back.
    QTest::addColumn<speed_t>("speed");

    QTest::newRow("9600") << 9600 << speed_t(B9600);
    QTest::newRow("19200") << 19200 << speed_t(B19200);
    QTest::newRow("4800 leaves 9600") << 4800 << speed_t(B9600);
}

// What the reader sees is the line's own settings, read back from the device, not the object's.
void TestCardFrame::framingReachesDevice() {
    QFETCH(int, baud);
    QFETCH(speed_t, speed);

    DeskLink link;
    QVERIFY(link.start(baud));
    QVERIFY(link.comm.open());

    // The desk end is opened a second time, read only and non-blocking, only to read its termios.
    // O_NOCTTY keeps it from becoming the test's controlling terminal. It is closed before the
    // comparisons, so a failing QCOMPARE, which returns early, leaves no descriptor open.
    const int fd =
        ::open(QFile::encodeName(link.reader.deskEnd()).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    termios t{};
    const int rc = ::tcgetattr(fd, &t);
    ::close(fd);
    QCOMPARE(rc, 0);
    QCOMPARE(cfgetispeed(&t), speed);
    QCOMPARE(cfgetospeed(&t), speed);
    // The expected framing is 8 data bits, no parity, one stop bit, and neither RTS/CTS nor
    // XON/XOFF flow control.
    QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    QCOMPARE(t.c_iflag & (IXON | IXOFF), tcflag_t(0));
}

void TestCardFrame::chunks_data() {
    QTest::addColumn<QList<QByteArray>>("writes");

    QTest::newRow("one frame") << QList<QByteArray>{kFrame};
    // The split is five bytes, then the rest. The test waits for each chunk before the next write,
    // so the halves arrive as two chunks: Comm hands over reads as they come and does not
    // reassemble frames.
    QTest::newRow("frame split over two reads") << QList<QByteArray>{kFrame.left(5), kFrame.mid(5)};
    QTest::newRow("two taps") << QList<QByteArray>{kFrame, QByteArray::fromHex("24524620DEADBEEF0D")};
    // NUL and bytes above 0x7F must pass through unchanged, so no text conversion may happen
    // between the line and the signal.
    QTest::newRow("bytes above 0x7F and NUL") << QList<QByteArray>{QByteArray::fromHex("245246200080FF0D")};
}

// Each write far apart from the next is one chunk with exactly its bytes.
void TestCardFrame::chunks() {
    QFETCH(QList<QByteArray>, writes);

    DeskLink link;
    QVERIFY(link.start());
    QVERIFY(link.comm.open());
    // Waiting for chunk i+1 before the next tap keeps the writes far apart, so each one arrives as
    // its own read.
    for (qsizetype i = 0; i < writes.size(); ++i) {
        QVERIFY(link.reader.tap(writes[i]));
        awaitChunks(link.spy, i + 1);
    }
    QCOMPARE(link.chunks(), writes);
}

void TestCardFrame::chunkAtMost2048Bytes() {
    DeskLink link;
    QVERIFY(link.start());
    QVERIFY(link.comm.open());

    // The bytes cycle through 0 to 250 (i % 251), so chunks that are lost, doubled or reordered
    // change the joined bytes.
    QByteArray flood(5000, '\0');
    for (int i = 0; i < flood.size(); ++i) flood[i] = char(i % 251);
    QVERIFY(link.reader.tap(flood));

    // The loop waits until the total size matches, and only then is the content compared.
    QTRY_COMPARE_WITH_TIMEOUT(link.chunks().join().size(), flood.size(), 5000);
    QCOMPARE(link.chunks().join(), flood);
    // With at most 2048 bytes per chunk, 5000 bytes need at least three chunks (2048 + 2048 +
    // 904).
    QVERIFY(link.spy.size() >= 3);
    for (const QByteArray& chunk : link.chunks())
        QVERIFY2(chunk.size() <= 2048, QByteArray::number(chunk.size()));
}

// A card tapped while the link is closed must not turn up when the link opens again.
void TestCardFrame::closedLinkHandsOverNothing() {
    DeskLink link;
    QVERIFY(link.start());

    // These bytes are written while nobody reads the desk end.
    QVERIFY(link.reader.tap(kFrame));  // never opened
    QVERIFY(link.comm.open());
    link.comm.close();
    QVERIFY(!link.comm.isOpen());
    QVERIFY(link.reader.tap(QByteArray::fromHex("24524620111111110D")));  // opened, then closed
    settle();
    QCOMPARE(link.spy.size(), 0);

    // Reopening must discard what was written while the link was closed: two frames were tapped,
    // yet after settling no chunk has come.
    QVERIFY(link.comm.open());
    settle();
    QCOMPARE(link.spy.size(), 0);

    const QByteArray fresh = QByteArray::fromHex("24524620222222220D");
    QVERIFY(link.reader.tap(fresh));
    awaitChunks(link.spy, 1);
    QCOMPARE(link.chunks(), QList<QByteArray>{fresh});
}

void TestCardFrame::missingBusyAndRepeatedCalls() {
    QTemporaryDir dir;
    Comm missing;
    QSignalSpy missingSpy(&missing, &Comm::receiveData);
    // A path inside the empty temporary folder, so no such device exists.
    missing.configure(1, 9600, dir.filePath(QStringLiteral("no-such-reader")));
    QVERIFY(!missing.open());
    QVERIFY(!missing.isOpen());
    // Closing a link that never opened, even twice, must do nothing and must not fail; sendData on
    // it returns false.
    missing.close();
    missing.close();
    QVERIFY(!missing.sendData("x"));

    DeskLink first;
    QVERIFY(first.start());
    Comm second;
    second.configure(1, 9600, first.reader.deskEnd());
    QSignalSpy secondSpy(&second, &Comm::receiveData);
    QVERIFY(first.comm.open());
    QVERIFY(first.comm.open());  // stays open; no second reader on the same line
    // The second Comm aims at the same desk end and is refused while the first holds it.
    QVERIFY(!second.open());
    QVERIFY(!second.isOpen());
    // Busy is not a lack of permission, though the serial port reports both alike.
    QVERIFY2(!second.errorString().contains(QStringLiteral("izni yok")), qPrintable(second.errorString()));

    QVERIFY(first.reader.tap(kFrame));
    awaitChunks(first.spy, 1);
    QCOMPARE(first.chunks(), QList<QByteArray>{kFrame});
    // Only the holder of the line receives the tap.
    QCOMPARE(secondSpy.size(), 0);
    QCOMPARE(missingSpy.size(), 0);

    // Once the first lets go, the second can take the line (the registration window's path).
    first.comm.close();
    // A second close on a link that is already closed is tolerated.
    first.comm.close();
    QVERIFY(second.open());
}

void TestCardFrame::deviceWithoutPermission_data() {
    QTest::addColumn<uint>("mode");
    QTest::addColumn<QString>("advice");
    // %1 stands for the user name and %2 for the group name; the test fills both in before
    // comparing. With 0660 the group could read and write, so the advice is to join it. With 0600
    // even the group cannot, and the message says so instead.
    QTest::newRow("the group may read and write: join it")
        << uint(0660)
        << QStringLiteral(
               "Masanın kullanıcısı (%1) cihazın grubuna (%2) eklenmeli: sudo usermod -aG %2 %1 ;");
    QTest::newRow("not even the group may")
        << uint(0600) << QStringLiteral("Cihazın grubu (%2) da okuyup yazamıyor;");
}

// A reader whose device the desk's user may not open: the reason and what to do, in Turkish. Root
// opens any device, so the opening runs as "nobody" then; a plain user is shut out by the owner bits.
void TestCardFrame::deviceWithoutPermission() {
    QFETCH(uint, mode);
    QFETCH(QString, advice);
    DeskLink link;
    QVERIFY(link.start());
    // canonicalFilePath follows the desk end to the real device node, so chown and chmod change
    // the node itself.
    const QByteArray device = QFile::encodeName(QFileInfo(link.reader.deskEnd()).canonicalFilePath());
    const bool root = ::geteuid() == 0;
    const struct group* dialout = ::getgrnam("dialout");
    // As root, the device is given to the dialout group when that group exists, and otherwise to
    // the effective group. A plain user gives it to its own group.
    const gid_t gid = root && dialout ? dialout->gr_gid : ::getegid();
    const uid_t runAs = root ? 65534 : ::geteuid();
    QCOMPARE(::chown(device.constData(), ::geteuid(), gid), 0);
    // As a plain user the owner bits are the ones that shut the desk out: 0660 becomes 0060.
    QCOMPARE(::chmod(device.constData(), root ? mode : (mode & 0070)), 0);
    const struct passwd* user = ::getpwuid(runAs);
    QVERIFY(user);
    const QString userName = QString::fromLocal8Bit(user->pw_name);
    // The names are looked up here because the expected message quotes them.
    const QString groupName = QString::fromLocal8Bit(::getgrgid(gid)->gr_name);

    // The unprivileged user must reach the device through the test's folder, as the desk's user would.
    QCOMPARE(::chmod(QFile::encodeName(QFileInfo(link.reader.deskEnd()).path()).constData(), 0755), 0);
    // seteuid changes only the effective user, so root can switch back afterwards; the open
    // between runs with the other user's rights.
    if (root) QCOMPARE(::seteuid(runAs), 0);
    const bool opened = link.comm.open();
    // Restored before any check, so a failing check cannot leave the rest of the run under the
    // other user.
    if (root) QCOMPARE(::seteuid(0), 0);
    QVERIFY(!opened);
    const QString said = link.comm.errorString();
    // The message starts with the desk end path as configured, not the canonical one. The fixed
    // sentence and the advice with user and group filled in come next.
    QVERIFY2(said.startsWith(
                 link.reader.deskEnd() + QStringLiteral(" cihazını açma izni yok. ") +
                 advice.replace(QStringLiteral("%1"), userName).replace(QStringLiteral("%2"), groupName)),
             qPrintable(said));
    QVERIFY2(said.endsWith(QStringLiteral("(Permission denied)")), qPrintable(said));  // the system's reason
}

void TestCardFrame::readerGone_data() {
    QTest::addColumn<bool>("closedMeanwhile");
    QTest::newRow("still wanted: taken again when it is back") << false;
    QTest::newRow("closed by its owner meanwhile: stays closed") << true;
}

// A reader that goes away closes the link and says why; the same device path coming back is opened
// again by itself, only while the owner still wants the link.
void TestCardFrame::readerGone() {
    QFETCH(bool, closedMeanwhile);
    DeskLink link;
    QVERIFY(link.start());
    // linkLost carries a reason string; linkRestored is counted to see whether a reopening took
    // place.
    QSignalSpy lost(&link.comm, &Comm::linkLost);
    QSignalSpy restored(&link.comm, &Comm::linkRestored);
    QVERIFY(link.comm.open());

    // Stopping the reader removes the device under an open link, and the link must notice this by
    // itself, with no call from the test.
    link.reader.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!link.comm.isOpen(), 5000);
    QCOMPARE(lost.size(), 1);
    // The reason is the device path, a colon, a space and a non-empty system message.
    const QString reason = lost.first().first().toString();
    QVERIFY2(reason.startsWith(link.reader.deskEnd() + QStringLiteral(": ")) &&
                 reason.size() > link.reader.deskEnd().size() + 2,
             qPrintable(reason));
    settle();
    QCOMPARE(link.spy.size(), 0);

    // Closing while the reader is away withdraws the wish to reopen.
    if (closedMeanwhile) link.comm.close();
    QVERIFY(link.reader.start());
    if (closedMeanwhile) {
        QTest::qWait(2500);  // past two attempts of the reopening
        QVERIFY(!link.comm.isOpen());
        QCOMPARE(restored.size(), 0);
        QVERIFY(link.reader.tap(kFrame));
        settle();
        QCOMPARE(link.spy.size(), 0);
        return;
    }
    // The link reopens without open being called; linkRestored fires once and linkLost stays at
    // one.
    QTRY_VERIFY_WITH_TIMEOUT(link.comm.isOpen(), 5000);
    QCOMPARE(restored.size(), 1);
    QCOMPARE(lost.size(), 1);
    QVERIFY(link.reader.tap(kFrame));
    awaitChunks(link.spy, 1);
    QCOMPARE(link.chunks(), QList<QByteArray>{kFrame});
}

// A reader missing when the link is first opened is taken when it appears, while still wanted.
void TestCardFrame::readerPluggedInLate() {
    VirtualReader reader;
    Comm comm;
    QSignalSpy spy(&comm, &Comm::receiveData);
    QSignalSpy restored(&comm, &Comm::linkRestored);
    // The desk end path is taken before the reader starts; the test relies on it staying the same
    // once the reader is running.
    comm.configure(1, 9600, reader.deskEnd());
    // The failed first open still counts as wanting the link, so the reader appearing later is
    // picked up and reported through linkRestored.
    QVERIFY(!comm.open());
    QVERIFY(reader.start());
    QTRY_VERIFY_WITH_TIMEOUT(comm.isOpen(), 5000);
    QCOMPARE(restored.size(), 1);
    QVERIFY(reader.tap(kFrame));
    awaitChunks(spy, 1);
    QCOMPARE(spy.first().first().toByteArray(), kFrame);
}

void TestCardFrame::sendData() {
    DeskLink link;
    QVERIFY(link.start());
    QVERIFY(link.comm.open());

    const int fd =
        ::open(QFile::encodeName(link.reader.tapEnd()).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    // The length is given explicitly so the bytes 0x01 and 0xFF are kept; they must arrive
    // unchanged.
    const QByteArray text("Edit2\x01\xFF", 7);
    QVERIFY(link.comm.sendData(text));
    QByteArray received;
    QDeadlineTimer deadline(5000);
    // Non-blocking reads return at once when nothing is waiting, so the loop sleeps 10 ms between
    // tries until all 7 bytes arrive or 5 s pass.
    while (received.size() < text.size() && !deadline.hasExpired()) {
        char buf[64];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            received.append(buf, n);
        else
            QTest::qWait(10);
    }
    ::close(fd);
    QCOMPARE(received, text);
}

void TestCardFrame::cardtapTool_data() {
    QTest::addColumn<QString>("device");  // "tap": the virtual reader's tap end
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("cardId");  // decoded from the one chunk; empty: nothing arrives
    QTest::addColumn<QString>("message");

    // The tool writes to the device something that KartKimligiCoz decodes back to the id. The id
    // needs an even number of hex digits; its case is free and it decodes to upper case. A bad id
    // or a device that cannot be opened exits with 1 and a message on stderr.
    QTest::newRow("card tapped") << "tap"
                                 << "0A1B4F3D" << 0 << "0A1B4F3D"
                                 << "";
    QTest::newRow("id in lower case") << "tap"
                                      << "deadbeef01" << 0 << "DEADBEEF01"
                                      << "";
    QTest::newRow("odd number of digits") << "tap"
                                          << "0A1" << 1 << ""
                                          << "bad card id \"0A1\"";
    QTest::newRow("not hex") << "tap"
                             << "0G" << 1 << ""
                             << "bad card id \"0G\"";
    QTest::newRow("empty id") << "tap"
                              << "" << 1 << ""
                              << "bad card id \"\"";
    QTest::newRow("missing device") << "/nonexistent/reader"
                                    << "0A1B" << 1 << ""
                                    << "cannot open /nonexistent/reader";
}

void TestCardFrame::cardtapTool() {
    QFETCH(QString, device);
    QFETCH(QString, id);
    QFETCH(int, exitCode);
    QFETCH(QString, cardId);
    QFETCH(QString, message);

    DeskLink link;
    QVERIFY(link.start());
    QVERIFY(link.comm.open());

    QProcess tool;
    // DOLVERA_BIN_DIR is joined to the tool name by string literal concatenation. The "tap" row is
    // swapped for the virtual reader's tap end; other rows pass their device as it is.
    tool.start(QStringLiteral(DOLVERA_BIN_DIR "/dolvera-cardtap"),
               {device == QLatin1String("tap") ? link.reader.tapEnd() : device, id});
    QVERIFY2(tool.waitForFinished(10000), qPrintable(tool.errorString()));
    const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QVERIFY2(tool.exitCode() == exitCode, qPrintable(err));
    // An empty message matches any stderr, since every string contains the empty string.
    QVERIFY2(err.contains(message), qPrintable(err));

    // When no card is expected, awaitChunks with 0 only settles, and the count must then still be
    // 0.
    awaitChunks(link.spy, cardId.isEmpty() ? 0 : 1);
    QCOMPARE(link.spy.size(), cardId.isEmpty() ? 0 : 1);
    if (!cardId.isEmpty()) QCOMPARE(KartKimligiCoz(link.chunks().at(0)), cardId);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, whose event loop, spun by
// QTest::qWait, delivers Comm's reads and signals.
QTEST_GUILESS_MAIN(TestCardFrame)
#include "tst_cardframe.moc"
