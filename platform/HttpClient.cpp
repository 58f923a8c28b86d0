#include "HttpClient.h"

#include "TextCodec.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace dolvera {

namespace {

// The services we ask answer with a few hundred bytes. A longer reply is refused rather than cut:
// a truncated answer could still parse and hand out half a setting.
constexpr qint64 kMaxBodyBytes = 1024 * 1024;

HttpClient::Result failure(const QString& why) {
    HttpClient::Result r;
    r.error = why;
    return r;
}

}  // namespace

HttpClient::Result HttpClient::get(const QString& url) const {
    if (!QCoreApplication::instance()) return failure(QStringLiteral("no application event loop"));

    const QUrl target(url);
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || target.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return failure(QStringLiteral("bad URL: %1").arg(url));

    const int limitMs = timeoutMs_ > 0 ? timeoutMs_ : 10000;
    QNetworkAccessManager manager;  // owns the reply and deletes it on the way out
    QNetworkRequest request(target);
    // The same limit again as an idle time-out, so a stalled transfer is noticed inside the network
    // layer too; the timer below is the hard limit for the whole request.
    request.setTransferTimeout(limitMs);
    QNetworkReply* reply = manager.get(request);

    QByteArray body;
    QString error;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);

    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > kMaxBodyBytes && error.isEmpty()) {
            error = QStringLiteral("reply larger than %1 bytes").arg(kMaxBodyBytes);
            reply->abort();
        }
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        if (error.isEmpty()) error = QStringLiteral("no answer within %1 ms").arg(limitMs);
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    deadline.start(limitMs);
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();

    if (error.isEmpty() && reply->error() != QNetworkReply::NoError) error = reply->errorString();
    if (error.isEmpty()) {
        body += reply->readAll();
        if (body.size() > kMaxBodyBytes)
            error = QStringLiteral("reply larger than %1 bytes").arg(kMaxBodyBytes);
    }
    // Qt now and then ends a reply whose connection closed early without any error; the length the
    // server announced tells. (Qt drops that length when it unpacks a compressed reply.)
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (error.isEmpty() && length.isValid() && body.size() != length.toLongLong())
        error = QStringLiteral("reply cut short: %1 of %2 bytes").arg(body.size()).arg(length.toLongLong());
    if (error.isEmpty()) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299) error = QStringLiteral("HTTP status %1").arg(status);
    }
    if (!error.isEmpty()) return failure(error);

    Result r;
    r.ok = true;
    r.body = decodeWindowsText(body);
    return r;
}

}  // namespace dolvera
