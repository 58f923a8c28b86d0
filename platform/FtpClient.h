#pragma once

#include <QString>

#include <functional>

namespace dolvera {

struct FtpEndpoint {
    QString host;
    int port = 21;
    QString user;
    QString password;
};

// One binary download over FTP: connect and log in, fetch one file from the login folder, quit.
// The data connection is active (the server connects back), IPv4 only. Where the server offers TLS
// on the control connection it is used, so the login does not cross the network in clear text;
// otherwise the download runs in plain FTP.
//
// The call blocks, but the window's events keep flowing (user input excepted), so the desk repaints
// and its timers tick. readTimeoutMs bounds the connect, every answer of the server and any pause in
// the data, so a server that stalls ends the download instead of freezing the desk.
class FtpClient {
  public:
    struct Result {
        bool ok = false;
        QString error;  // why it failed
    };

    explicit FtpClient(FtpEndpoint endpoint, int readTimeoutMs = 10000);

    // Progress: once when the data starts (the size the server announced, -1 when unknown), then
    // the bytes received so far whenever they grow. Handlers must not throw.
    std::function<void(qint64 expected)> onWorkBegin;
    std::function<void(qint64 received)> onWork;

    // Fetches remoteName into localPath, replacing a file there. The data goes into a temporary file
    // in the same folder that takes the target's place only once the transfer is complete, so a
    // failed or cut transfer leaves an earlier file untouched.
    Result get(const QString& remoteName, const QString& localPath);

    const FtpEndpoint& endpoint() const { return endpoint_; }

  private:
    FtpEndpoint endpoint_;
    int readTimeoutMs_;
};

}  // namespace dolvera
