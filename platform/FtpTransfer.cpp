/*
 * Tracks one FTP fetch's control-connection dialogue and turns how it ended into a Turkish
 * message. controlLine is fed each header line libcurl logs, recording the last command verb,
 * whether a reply is pending, whether TLS is on and the first non-reply line; newSession clears
 * these before each attempt. report and finish forward progress to the client's handlers only when
 * the byte count changes, and failureText puts a stop reason set on our side ahead of libcurl's
 * code.
 */
#include "FtpTransfer.h"

#include <algorithm>

namespace dolvera {

namespace {

// "213 12345" or "230-Welcome": three digits, then a blank (the last line) or a dash.
bool isReply(const QByteArray& line) {
    // Fewer than three bytes cannot hold a reply code.
    if (line.size() < 3) return false;
    for (int i = 0; i < 3; ++i)
        if (line[i] < '0' || line[i] > '9') return false;
    // Exactly three digits also counts, as in "226"; "2261" does not, since its fourth byte is
    // neither a blank nor a dash.
    return line.size() == 3 || line[3] == ' ' || line[3] == '-';
}

// A server's line as it may be shown: printable characters only, not too long.
QString shown(const QByteArray& line) {
    // Latin-1 maps every byte to one character; the cut to 80 comes before non-printables turn
    // into '?'.
    QString s = QString::fromLatin1(line.left(80));
    for (QChar& c : s)
        if (!c.isPrint()) c = QLatin1Char('?');
    return s;
}

QString amount(qint64 bytes) {
    // The largest unit that divides exactly is used: 536870912 gives "512 MiB", 65536 gives "64
    // KiB", 1000 stays "1000 bayt".
    if (bytes % (1024 * 1024) == 0) return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
    if (bytes % 1024 == 0) return QStringLiteral("%1 KiB").arg(bytes / 1024);
    return QStringLiteral("%1 bayt").arg(bytes);
}

}  // namespace

void FtpTransfer::newSession() {
    command.clear();
    awaitingReply = true;  // the greeting
    replied = false;
    encrypted = false;
    portEncrypted = false;
    strayLine.clear();
    // Emptied so that a text libcurl left from the previous attempt is not read as this one's.
    errorBuffer[0] = '\0';
}

void FtpTransfer::controlLine(bool sent, const QByteArray& text) {
    const QByteArray line = text.trimmed();
    if (sent) {
        command = line.left(line.indexOf(' ')).toUpper();  // never more: PASS carries the password
        awaitingReply = true;
        // The flag is taken when the data-connection command goes out; fetch reads it to decide
        // whether a failed data connection warrants a plain retry.
        if (command == "PORT" || command == "EPRT") portEncrypted = encrypted;
        return;
    }
    if (!isReply(line)) {
        // Only the first stray line before any valid reply is kept, so later noise does not
        // replace the clue to a non-FTP server.
        if (!replied && strayLine.isEmpty()) strayLine = line;
        return;
    }
    replied = true;
    if (line.size() > 3 && line[3] == '-') return;  // more lines of the same reply follow
    // Only the final line of a reply clears the wait and may switch TLS: 234 to AUTH turns it on,
    // any 2xx to CCC turns it off.
    awaitingReply = false;
    if (command == "AUTH" && line.startsWith("234")) encrypted = true;
    if (command == "CCC" && line.startsWith('2')) encrypted = false;
}

void FtpTransfer::report(qint64 total, qint64 now) {
    if (!progress) return;
    // Starts on the first callback with a known total or any data; a total of 0 is passed on as
    // -1, unknown.
    if (!begun_ && (total > 0 || now > 0)) {
        begun_ = true;
        if (client->onWorkBegin) client->onWorkBegin(total > 0 ? total : -1);
    }
    // Repeated callbacks with the same count reach onWork once.
    if (begun_ && now != reported_) {
        reported_ = now;
        if (client->onWork) client->onWork(now);
    }
}

void FtpTransfer::finish() {
    if (!progress) return;
    // An empty file may never have started a report; the begin then carries the size libcurl
    // reported, possibly -1.
    if (!begun_) {
        begun_ = true;
        if (client->onWorkBegin) client->onWorkBegin(announced);
    }
    // reported_ starts at -1, so even 0 bytes received is reported once.
    if (reported_ != received) {
        reported_ = received;
        if (client->onWork) client->onWork(received);
    }
}

QString FtpTransfer::failureText(int code, const QString& remoteName, const FtpLimits& limits) const {
    // A stop set on our side wins, since libcurl's code then only says a callback ended the
    // transfer.
    switch (stop) {
        case Stop::Cancelled:
            return QStringLiteral("İndirme durduruldu: ") + remoteName;
        case Stop::Deadline:
            return QStringLiteral("İndirme %1 saniye içinde bitmedi: ").arg(limits.totalSeconds) + remoteName;
        case Stop::TooLarge:
            return QStringLiteral("Dosya çok büyük: %1 (sınır %2)").arg(remoteName, amount(maxBytes));
        case Stop::WriteFailed:
            return QStringLiteral("Dosya yazılamadı (") + writeError + QLatin1Char(')');
        case Stop::None:
            break;
    }
    // libcurl keeps the first text it reports in the buffer, and in active mode that can be a harmless
    // note from before the failure; the failure's own code names what went wrong.
    const auto curlCode = CURLcode(code);
    const QString general = QString::fromUtf8(curl_easy_strerror(curlCode));
    const QString garbage =
        QStringLiteral("Sunucu bir FTP sunucusu gibi yanıt vermiyor, gelen: \"%1\"").arg(shown(strayLine));
    QString lead;
    switch (curlCode) {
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
            // No pending reply means the server answered and the data then dripped or stalled;
            // otherwise a stray line with no valid reply points to a non-FTP server, else the
            // reply wait ran out. The seconds round up: 10000 ms gives 10, 10001 gives 11.
            if (!awaitingReply)
                lead = QStringLiteral(
                           "Sunucudan veri gelmiyor ya da çok yavaş geliyor: %1 saniyedir saniyede %2 "
                           "bayttan az")
                           .arg(limits.lowSpeedSeconds)
                           .arg(limits.lowSpeedBytes);
            else if (!replied && !strayLine.isEmpty())
                lead = garbage;
            else
                lead = QStringLiteral("Zaman aşımı: sunucu %1 saniyedir yanıt vermiyor")
                           .arg(std::max(1, (limits.readTimeoutMs + 999) / 1000));
            break;
        case CURLE_WEIRD_SERVER_REPLY:
            lead =
                !replied && !strayLine.isEmpty() ? garbage : QStringLiteral("Sunucunun yanıtı anlaşılamadı");
            break;
        case CURLE_FTP_PORT_FAILED:
        case CURLE_FTP_ACCEPT_FAILED:
        case CURLE_FTP_ACCEPT_TIMEOUT:
            lead = QStringLiteral(
                "Sunucu masaya veri bağlantısı kuramadı (aradaki güvenlik duvarı ya da "
                "yönlendirici engelliyor olabilir)");
            break;
        case CURLE_PARTIAL_FILE:
            lead = QStringLiteral("Dosya eksik geldi: ") + remoteName;
            break;
        case CURLE_FILESIZE_EXCEEDED:
            // libcurl's own size check gives the same text as Stop::TooLarge.
            lead = QStringLiteral("Dosya çok büyük: %1 (sınır %2)").arg(remoteName, amount(maxBytes));
            break;
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_CONNECT_ERROR:
            lead = QStringLiteral("Sunucuyla şifreli bağlantı kurulamadı");
            break;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
            lead = QStringLiteral("Sunucuyla bağlantı koptu");
            break;
        default:
            lead = QStringLiteral("Dosya indirilemedi: ") + remoteName;
            break;
    }
    // Every libcurl failure ends with libcurl's general text for the code in parentheses.
    return lead + QStringLiteral(" (") + general + QLatin1Char(')');
}

}  // namespace dolvera
