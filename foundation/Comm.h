#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;
class QTimer;

namespace dolvera {

// The card reader link: a serial port read every 50 ms; everything that arrived in one read is
// handed over as one chunk (receiveData), at most 2048 bytes. 8N1, no flow control, DTR raised.
class Comm : public QObject {
    Q_OBJECT
  public:
    explicit Comm(QObject* parent = nullptr);
    ~Comm() override;

    // COM1..COM20 from the Com setting (anything else: COM1), 9600 or 19200 from Baud (anything
    // else: 9600). A device (the reader's Port setting, see readerDevicePath) overrides the COM
    // mapping. Takes effect at the next open().
    void configure(int com, int baud, const QString& devicePath = QString(),
                   const QString& programDir = QString());
    // The port the next open() takes; a Port setting is looked up again each time.
    QString portName() const;
    int baudRate() const { return baud_; }

    // False when the port is missing, in use or not permitted (errorString() says why; a lack of
    // permission in Turkish, with the group to join); it is then tried again
    // every second until close(), and linkRestored when it opens (a reader plugged in late). An open
    // link stays as it is (true). Bytes that came while the link was closed are dropped, so an old
    // tap never starts an issue.
    bool open();
    QString errorString() const { return error_; }
    // Also ends the reopening of a lost link; nothing when already closed.
    void close();
    bool isOpen() const;

    // Queues the bytes for sending on the open link (written as the event loop runs); false when closed.
    bool sendData(const QByteArray& bytes);

  signals:
    void receiveData(const QByteArray& chunk);
    // The open link went away (reader unplugged, read errors); reason is "<port>: <system's text>".
    // Until close(), the port is tried again every second; linkRestored when it opens.
    void linkLost(const QString& reason);
    void linkRestored();

  private:
    bool openPort();
    void lose();
    void retry();
    void readChunk();

    QString comName_;
    QString openName_;  // the device the open link took; a bare Port name may point elsewhere later
    QString devicePath_;
    QString programDir_;
    QString error_;
    int baud_ = 9600;
    QSerialPort* port_ = nullptr;
    QTimer* timer_ = nullptr;
    QTimer* reopen_ = nullptr;
    bool wanted_ = false;  // opened by its owner and not closed since
};

// The platform's name of COMn: "COMn" on Windows, /dev/ttyS(n-1) elsewhere.
QString comPortName(int com);

// The reader's Port setting as the device to open: an absolute path as it is; a relative path with a
// folder (reader/desk) from the program's folder; a bare name from the program's folder when a file of
// that name is there, otherwise a device name (ttyUSB0: /dev/ttyUSB0; COM5 on Windows). Empty for a
// blank setting.
QString readerDevicePath(const QString& setting, const QString& programDir);

// A reader chunk as a card id: upper-case hex of the bytes; a chunk that starts with "$RF " loses
// the header and its final byte.
QString KartKimligiCoz(const QByteArray& chunk);

}  // namespace dolvera
