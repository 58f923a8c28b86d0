#include "FtpClient.h"

#include "FtpTransfer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <utility>

namespace dolvera {

namespace {

// How long the window may wait for its events while libcurl waits for the network.
constexpr int kPumpMs = 50;
constexpr qint64 kSmallFileBytes = 64 * 1024;

void initCurl() {
    static const CURLcode done = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)done;
}

QString writeFailure(const QString& lead, const QString& path, const QFileDevice& file) {
    return lead + QDir::toNativeSeparators(path) + QStringLiteral(" (") + file.errorString() +
           QLatin1Char(')');
}

size_t writeData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<FtpTransfer*>(user);
    const qint64 length = qint64(size * count);
    if (t->received + length > t->maxBytes) {
        t->stop = FtpTransfer::Stop::TooLarge;
        return 0;  // libcurl ends the transfer
    }
    if (t->sink->write(data, length) != length) {
        t->stop = FtpTransfer::Stop::WriteFailed;
        t->writeError = t->sink->errorString();
        return 0;
    }
    t->hash.addData(QByteArrayView(data, length));
    t->received += length;
    return size * count;
}

int progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    try {
        static_cast<FtpTransfer*>(user)->report(dltotal, dlnow);
    } catch (...) {
        return 1;  // an exception must not cross libcurl; the transfer ends as aborted
    }
    return 0;
}

int watchControl(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type == CURLINFO_HEADER_OUT || type == CURLINFO_HEADER_IN)
        static_cast<FtpTransfer*>(user)->controlLine(type == CURLINFO_HEADER_OUT,
                                                     QByteArray(data, qsizetype(size)));
    return 0;
}

// Runs the transfer through libcurl's multi interface, letting the window handle its events between
// short waits for the network, until it ends or is stopped from outside (cancel, the overall limit).
CURLcode runPumped(CURL* easy, FtpTransfer& t, const bool& cancelled) {
    CURLM* multi = curl_multi_init();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi, easy);
    CURLcode result = CURLE_OK;
    int running = 1;
    while (running) {
        CURLMcode mc = curl_multi_perform(multi, &running);
        if (mc == CURLM_OK && running) mc = curl_multi_poll(multi, nullptr, 0, kPumpMs, nullptr);
        if (mc != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;  // the multi interface itself failed: nothing a server did
            break;
        }
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        if (cancelled) t.stop = FtpTransfer::Stop::Cancelled;
        if (t.stop == FtpTransfer::Stop::None && t.deadline.hasExpired())
            t.stop = FtpTransfer::Stop::Deadline;
        if (running && (t.stop == FtpTransfer::Stop::Cancelled || t.stop == FtpTransfer::Stop::Deadline)) {
            result = CURLE_ABORTED_BY_CALLBACK;
            running = 0;
        }
    }
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &left))
        if (m->msg == CURLMSG_DONE && m->easy_handle == easy && result == CURLE_OK) result = m->data.result;
    curl_multi_remove_handle(multi, easy);  // ends a transfer that is still running
    curl_multi_cleanup(multi);
    return result;
}

bool isDataConnectionFailure(int code) {
    return code == CURLE_FTP_PORT_FAILED || code == CURLE_FTP_ACCEPT_FAILED ||
           code == CURLE_FTP_ACCEPT_TIMEOUT;
}

}  // namespace

FtpClient::FtpClient(FtpEndpoint endpoint, FtpLimits limits)
    : endpoint_(std::move(endpoint)), limits_(limits) {
    if (limits_.readTimeoutMs <= 0) limits_.readTimeoutMs = FtpLimits().readTimeoutMs;
}

int FtpClient::runOnce(const QString& remoteName, FtpTransfer& t, bool tls) {
    CURL* easy = curl_easy_init();
    if (!easy) return CURLE_FAILED_INIT;
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(endpoint_.host);
    url.setPort(endpoint_.port);
    url.setPath(QLatin1Char('/') + remoteName);  // relative to the login folder
    const QByteArray urlText = url.toEncoded();
    const QByteArray user = endpoint_.user.toUtf8();
    const QByteArray password = endpoint_.password.toUtf8();
    const long seconds = std::max(1, (limits_.readTimeoutMs + 999) / 1000);

    curl_easy_setopt(easy, CURLOPT_URL, urlText.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");  // active: the server connects back to us
    curl_easy_setopt(easy, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
    curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 0L);
    // The data stays unencrypted either way: this libcurl cannot encrypt an active-mode data
    // connection. The control connection is cleared once the login is through, the way proftpd
    // expects it (the server closes TLS, the client only waits for it).
    curl_easy_setopt(easy, CURLOPT_USE_SSL, tls ? long(CURLUSESSL_CONTROL) : long(CURLUSESSL_NONE));
    curl_easy_setopt(easy, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    curl_easy_setopt(easy, CURLOPT_FTP_SSL_CCC, long(CURLFTPSSL_CCC_PASSIVE));
    // Opportunistic: the point is that the password does not cross the network in clear text.
    // The update servers' certificates are not something a desk can check against.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(limits_.readTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, long(limits_.readTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, long(std::max(1, limits_.lowSpeedBytes)));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(std::max(1, limits_.lowSpeedSeconds)));
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.maxBytes));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    // The control lines tell a server that says nothing from one that talks nonsense, and whether
    // PORT went out encrypted. Nothing of them is kept or shown but a line that is no reply.
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &watchControl);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &t);

    const CURLcode result = runPumped(easy, t, cancelled_);
    curl_off_t total = -1;
    if (result == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    t.announced = total;
    curl_easy_cleanup(easy);
    return result;
}

FtpClient::Result FtpClient::fetch(const QString& remoteName, FtpTransfer& t) {
    Result r;
    if (endpoint_.host.isEmpty()) {
        r.error = QStringLiteral("Güncelleme sunucusu tanımlı değil.");
        return r;
    }
    initCurl();
    t.deadline = QDeadlineTimer(qint64(std::max(1, limits_.totalSeconds)) * 1000);
    Result encrypted;  // the encrypted session's failure when the data connection did not come
    for (const bool tls : {true, false}) {
        if (tls && plainOnly_) continue;
        t.newSession();
        const int code = runOnce(remoteName, t, tls);
        if (code == CURLE_OK) {
            r.ok = true;
            return r;
        }
        r.cancelled = t.stop == FtpTransfer::Stop::Cancelled;
        r.missing = code == CURLE_REMOTE_FILE_NOT_FOUND;
        r.error = t.failureText(code, remoteName, limits_);
        if (t.stop != FtpTransfer::Stop::None || t.received > 0) return r;
        if (!tls) return encrypted.error.isEmpty() || r.missing ? r : encrypted;
        const bool tlsFailed = code == CURLE_USE_SSL_FAILED || code == CURLE_SSL_CONNECT_ERROR;
        const bool dataBlocked = t.portEncrypted && isDataConnectionFailure(code);
        if (!tlsFailed && !dataBlocked) return r;
        // A router could not read the PORT command inside TLS, or the server cannot do TLS: the
        // same fetch once more in plain FTP, and so every later one of this client.
        plainOnly_ = true;
        if (dataBlocked) encrypted = r;
    }
    return r;
}

FtpClient::Result FtpClient::get(const QString& remoteName, const QString& localPath,
                                 const QByteArray& sha256) {
    Result r;
    // Opened first: a folder we cannot write to fails before anything crosses the network.
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        r.error = writeFailure(QStringLiteral("Klasöre yazılamıyor: "), localPath, file);
        return r;
    }
    FtpTransfer t(&file, this, limits_.maxBytes);
    t.progress = true;
    r = fetch(remoteName, t);
    if (r.ok) {
        t.finish();
        r.ok = false;
        if (t.received == 0)
            r.error = QStringLiteral("Sunucudaki dosya boş: ") + remoteName;
        else if (!sha256.isEmpty() && t.hash.result().toHex() != sha256.toLower())
            r.error =
                QStringLiteral("Dosya sağlama toplamını tutmuyor, bozuk ya da eksik gelmiş: ") + remoteName;
        else if (sha256.isEmpty() && t.announced < 0)
            r.error = QStringLiteral(
                          "Dosyanın tam gelip gelmediği anlaşılamadı: sunucu boyunu bildirmedi, "
                          "sağlama dosyası da yok: ") +
                      remoteName;
        else if (!file.commit())
            r.error = writeFailure(QStringLiteral("Dosya yazılamadı: "), localPath, file);
        else
            r.ok = true;
    } else if (t.stop == FtpTransfer::Stop::WriteFailed) {
        r.error = writeFailure(QStringLiteral("Dosya yazılamadı: "), localPath, file);
    }
    return r;  // unless committed, the temporary file goes with `file`; the target stays as it was
}

FtpClient::Result FtpClient::read(const QString& remoteName, QByteArray* contents) {
    QBuffer buffer(contents);
    buffer.open(QIODevice::WriteOnly);
    FtpTransfer t(&buffer, this, kSmallFileBytes);
    return fetch(remoteName, t);
}

}  // namespace dolvera
