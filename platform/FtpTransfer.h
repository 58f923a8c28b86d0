#pragma once

// One fetch of FtpClient: its state, shared with libcurl's callbacks, and the words for its failures.
#include "FtpClient.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QString>

#include <curl/curl.h>

namespace dolvera {

struct FtpTransfer {
    // Why the fetch was ended from our side rather than by libcurl.
    enum class Stop { None, Cancelled, Deadline, TooLarge, WriteFailed };

    FtpTransfer(QIODevice* sink, const FtpClient* client, qint64 maxBytes)
        : sink(sink), client(client), maxBytes(maxBytes) {}

    QIODevice* sink;
    const FtpClient* client;
    qint64 maxBytes;
    bool progress = false;  // report to the client's handlers
    QDeadlineTimer deadline;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    qint64 received = 0;
    qint64 announced = -1;  // the size the server named, once complete
    QCryptographicHash hash{QCryptographicHash::Sha256};
    Stop stop = Stop::None;
    QString writeError;

    // What the control connection showed in the current session.
    QByteArray command;          // the last command sent
    bool awaitingReply = true;   // connected or sent a command, no reply to it yet
    bool replied = false;        // the server gave a well-formed reply
    bool encrypted = false;      // TLS on the control connection now
    bool portEncrypted = false;  // PORT/EPRT went out inside TLS
    QByteArray strayLine;        // the first line before any reply that was none

    void newSession();
    void controlLine(bool sent, const QByteArray& line);

    void report(qint64 total, qint64 now);
    // A complete transfer always ends with a report of everything received, even an empty file.
    void finish();

    QString failureText(int code, const QString& remoteName, const FtpLimits& limits) const;

  private:
    qint64 reported_ = -1;
    bool begun_ = false;
};

}  // namespace dolvera
