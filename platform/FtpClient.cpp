#include "FtpClient.h"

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

void initCurl() {
    static const CURLcode done = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)done;
}

// One transfer's state, shared with libcurl's callbacks.
struct Transfer {
    QSaveFile* file = nullptr;
    const FtpClient* client = nullptr;
    qint64 received = 0;
    qint64 reported = -1;
    bool begun = false;
    QString writeError;

    void report(qint64 total, qint64 now) {
        if (!begun && (total > 0 || now > 0)) {
            begun = true;
            if (client->onWorkBegin) client->onWorkBegin(total > 0 ? total : -1);
        }
        if (begun && now != reported) {
            reported = now;
            if (client->onWork) client->onWork(now);
        }
    }
    // A complete transfer always ends with a report of everything received, even an empty file.
    void finish(qint64 total) {
        if (!begun) {
            begun = true;
            if (client->onWorkBegin) client->onWorkBegin(total >= 0 ? total : -1);
        }
        if (reported != received) {
            reported = received;
            if (client->onWork) client->onWork(received);
        }
    }
};

QString writeFailure(const QString& lead, const QString& path, const QSaveFile& file) {
    return lead + QDir::toNativeSeparators(path) + QStringLiteral(" (") + file.errorString() +
           QLatin1Char(')');
}

size_t writeData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const qint64 length = qint64(size * count);
    if (t->file->write(data, length) != length) {
        t->writeError = writeFailure(QStringLiteral("Dosya yazılamadı: "), t->file->fileName(), *t->file);
        return 0;  // libcurl ends the transfer
    }
    t->received += length;
    return size * count;
}

int progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    try {
        static_cast<Transfer*>(user)->report(dltotal, dlnow);
    } catch (...) {
        return 1;  // an exception must not cross libcurl; the transfer ends as aborted
    }
    return 0;
}

// Runs the transfer through libcurl's multi interface, letting the window handle its events between
// short waits for the network. Empty when the transfer ran to its end (with result set), else why
// libcurl itself failed.
QString runPumped(CURL* easy, CURLcode* result) {
    CURLM* multi = curl_multi_init();
    if (!multi) return QStringLiteral("libcurl: multi handle");
    curl_multi_add_handle(multi, easy);
    QString failure;
    int running = 1;
    while (running) {
        CURLMcode mc = curl_multi_perform(multi, &running);
        if (mc == CURLM_OK && running) mc = curl_multi_poll(multi, nullptr, 0, kPumpMs, nullptr);
        if (mc != CURLM_OK) {
            failure = QString::fromUtf8(curl_multi_strerror(mc));
            break;
        }
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    int left = 0;
    *result = CURLE_OK;
    while (CURLMsg* m = curl_multi_info_read(multi, &left))
        if (m->msg == CURLMSG_DONE && m->easy_handle == easy) *result = m->data.result;
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    return failure;
}

QString describe(CURLcode code, const char* errorBuffer, const QString& remoteName, int timeoutSeconds) {
    // libcurl keeps the first text it reports in the buffer, and in active mode that can be a harmless
    // note from before the failure; the failure's own code names what went wrong.
    const QString general = QString::fromUtf8(curl_easy_strerror(code));
    const QString extra = QString::fromUtf8(errorBuffer).trimmed();
    QString lead;
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            lead = QStringLiteral("Güncelleme sunucusuna bağlanılamadı");
            break;
        case CURLE_LOGIN_DENIED:
            lead = QStringLiteral("Sunucu kullanıcı adını veya şifreyi kabul etmedi");
            break;
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_FTP_COULDNT_RETR_FILE:
            lead = QStringLiteral("Sunucuda dosya bulunamadı: ") + remoteName;
            break;
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_FTP_ACCEPT_TIMEOUT:
            lead = QStringLiteral("Zaman aşımı: sunucu %1 saniyedir yanıt vermiyor").arg(timeoutSeconds);
            break;
        case CURLE_PARTIAL_FILE:
            lead = QStringLiteral("Dosya eksik geldi: ") + remoteName;
            break;
        default:
            break;
    }
    if (!lead.isEmpty()) return lead + QStringLiteral(" (") + general + QLatin1Char(')');
    return extra.isEmpty() || extra == general ? general : general + QStringLiteral(": ") + extra;
}

}  // namespace

FtpClient::FtpClient(FtpEndpoint endpoint, int readTimeoutMs)
    : endpoint_(std::move(endpoint)), readTimeoutMs_(readTimeoutMs > 0 ? readTimeoutMs : 10000) {}

FtpClient::Result FtpClient::get(const QString& remoteName, const QString& localPath) {
    Result r;
    if (endpoint_.host.isEmpty()) {
        r.error = QStringLiteral("Güncelleme sunucusu tanımlı değil.");
        return r;
    }
    // Opened first: a folder we cannot write to fails before anything crosses the network.
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        r.error = writeFailure(QStringLiteral("Klasöre yazılamıyor: "), localPath, file);
        return r;
    }

    initCurl();
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(endpoint_.host);
    url.setPort(endpoint_.port);
    url.setPath(QLatin1Char('/') + remoteName);  // relative to the login folder
    const QByteArray urlText = url.toEncoded();
    const QByteArray user = endpoint_.user.toUtf8();
    const QByteArray password = endpoint_.password.toUtf8();
    const long seconds = std::max(1, (readTimeoutMs_ + 999) / 1000);

    // TLS on the control connection where the server offers it, so the login is not sent in clear
    // text; a server without it (or with a TLS it cannot complete) gets a second, plain session.
    // The data stays unencrypted: this libcurl cannot encrypt an active-mode data connection.
    CURLcode result = CURLE_OK;
    char errorBuffer[CURL_ERROR_SIZE];
    Transfer t;
    for (const long tls : {long(CURLUSESSL_CONTROL), long(CURLUSESSL_NONE)}) {
        CURL* easy = curl_easy_init();
        if (!easy) {
            r.error = QStringLiteral("libcurl başlatılamadı.");
            return r;
        }
        errorBuffer[0] = '\0';
        t = Transfer();
        t.file = &file;
        t.client = this;
        curl_easy_setopt(easy, CURLOPT_URL, urlText.constData());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(easy, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");  // active: the server connects back to us
        curl_easy_setopt(easy, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
        curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 0L);
        curl_easy_setopt(easy, CURLOPT_USE_SSL, tls);
        curl_easy_setopt(easy, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        // Opportunistic: the point is that the password does not cross the network in clear text.
        // The update servers' certificates are not something a desk can check against.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(readTimeoutMs_));
        curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
        curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, long(readTimeoutMs_));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &progress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);

        const QString failure = runPumped(easy, &result);
        curl_off_t total = -1;
        if (failure.isEmpty() && result == CURLE_OK)
            curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        curl_easy_cleanup(easy);
        if (!failure.isEmpty()) {
            r.error = failure;
            return r;
        }
        if (result == CURLE_OK) {
            t.finish(total);
            break;
        }
        if ((result != CURLE_USE_SSL_FAILED && result != CURLE_SSL_CONNECT_ERROR) || t.received > 0) break;
    }

    if (result != CURLE_OK) {
        r.error = !t.writeError.isEmpty() ? t.writeError : describe(result, errorBuffer, remoteName, seconds);
        return r;  // the temporary file goes with `file`; the target stays as it was
    }
    if (!file.commit()) {
        r.error = writeFailure(QStringLiteral("Dosya yazılamadı: "), localPath, file);
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace dolvera
