#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace dolvera {

struct FtpTransfer;

struct FtpEndpoint {
    QString host;
    int port = 21;
    QString user;
    QString password;
};

// How long and how much one fetch may take, so that neither a stalled, dripping or endless server
// nor a huge file holds the desk.
struct FtpLimits {
    int readTimeoutMs = 10000;                    // the connect, each answer, the server's data connection
    qint64 maxBytes = qint64(512) * 1024 * 1024;  // far above any updater
    int lowSpeedBytes = 1024;                     // slower than this many bytes a second ...
    int lowSpeedSeconds = 30;                     // ... for this long ends the fetch
    int totalSeconds = 30 * 60;                   // the whole fetch, however it goes
};

// Binary downloads over FTP: connect and log in, fetch one file from the login folder, quit.
// The data connection is active (the server connects back), IPv4 only.
//
// Where the server offers TLS on the control connection the login goes encrypted, and the channel
// is cleared right after it (CCC) where the server agrees, so that a router's FTP helper can read
// and rewrite the PORT command for a desk behind a private address. When the server cannot do TLS,
// or its data connection does not come while the control connection is still encrypted, the fetch
// is tried once more in plain FTP, and later fetches of this client go plain at once.
//
// The calls block, but the window's events keep flowing, user input included, so the desk repaints,
// its timers tick and a button can call cancel(); the caller decides which input reaches the window.
class FtpClient {
  public:
    struct Result {
        bool ok = false;
        bool missing = false;    // the server has no such file
        bool cancelled = false;  // cancel() ended it
        QString error;           // why it failed: Turkish, libcurl's own reason after it
    };

    explicit FtpClient(FtpEndpoint endpoint, FtpLimits limits = {});

    // Progress of get(): once when the data starts (the size the server announced, -1 when
    // unknown), then the bytes received so far whenever they grow. Handlers must not throw.
    std::function<void(qint64 expected)> onWorkBegin;
    std::function<void(qint64 received)> onWork;

    // Fetches remoteName into localPath, replacing a file there. The data goes into a temporary
    // file in the same folder that takes the target's place only once the transfer is complete as
    // far as can be told: not empty, and vouched for by the size the server announced or by
    // sha256 (hex) when given, which must then match. Anything else leaves an earlier file as it was.
    Result get(const QString& remoteName, const QString& localPath, const QByteArray& sha256 = {});

    // Fetches a small file (up to 64 KiB) into memory, without progress reports.
    Result read(const QString& remoteName, QByteArray* contents);

    // Ends the running fetch at the next turn of the event loop.
    void cancel() { cancelled_ = true; }

    const FtpEndpoint& endpoint() const { return endpoint_; }
    const FtpLimits& limits() const { return limits_; }

  private:
    Result fetch(const QString& remoteName, FtpTransfer& t);
    int runOnce(const QString& remoteName, FtpTransfer& t, bool tls);

    FtpEndpoint endpoint_;
    FtpLimits limits_;
    bool cancelled_ = false;
    bool plainOnly_ = false;
};

}  // namespace dolvera
