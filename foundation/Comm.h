#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;
class QTimer;

namespace dolvera {

// The card reader link: a serial port read every 50 ms; everything that arrived in one read is
// handed over as one chunk (receiveData). 8N1, no flow control, DTR raised, 2048-byte buffers.
class Comm : public QObject {
    Q_OBJECT
public:
    explicit Comm(QObject* parent = nullptr);
    ~Comm() override;

    // COM1..COM20 from the Com setting (anything else: COM1), 9600 or 19200 from Baud (anything
    // else: 9600). A device path (the reader's Port setting) overrides the COM mapping.
    void configure(int com, int baud, const QString& devicePath = QString());
    QString portName() const { return portName_; }
    int baudRate() const { return baud_; }

    bool open();   // false when the port is missing or in use; reports nothing
    void close();  // nothing when already closed
    bool isOpen() const;

signals:
    void receiveData(const QByteArray& chunk);

private:
    void readChunk();

    QString portName_;
    int baud_ = 9600;
    QSerialPort* port_ = nullptr;
    QTimer* timer_ = nullptr;
};

// The platform's name of COMn: "COMn" on Windows, /dev/ttyS(n-1) elsewhere.
QString comPortName(int com);

// A reader chunk as a card id: upper-case hex of the bytes; a chunk that starts with "$RF " loses
// the header and its final byte.
QString KartKimligiCoz(const QByteArray& chunk);

}  // namespace dolvera
