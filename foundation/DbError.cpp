/*
 * Sorts Qt SQL errors into DbError kinds and builds the exception the desk throws. errorKind first
 * reads the native code as a SQLite result code. If that gives no kind, odbcErrorKind scans the
 * code for five-character SQLSTATEs, and last matches the error text against known driver phrases.
 * errorSentence maps a kind to its Turkish sentence. dbError puts that sentence before the
 * driver's own text, or keeps the driver text alone when the kind has no sentence.
 */
#include "DbError.h"

#include <QRegularExpression>
#include <QSqlError>

namespace dolvera {
namespace {

using Kind = DbError::Kind;

// SQLite's primary result codes (the low byte of an extended one).
Kind sqliteKind(int code) {
    // This is checked before masking because 1032 & 0xff = 8, which the switch would report as
    // ReadOnly instead of a lost link.
    if (code == 1032) return Kind::ConnectionLost;  // SQLITE_READONLY_DBMOVED: the file was moved away
    // An extended code keeps its primary code in the low byte, so for example 261 & 0xff = 5 gives
    // Locked.
    switch (code & 0xff) {
        case 5:  // SQLITE_BUSY
        case 6:  // SQLITE_LOCKED
            return Kind::Locked;
        case 8:  // SQLITE_READONLY
            return Kind::ReadOnly;
        case 10:  // SQLITE_IOERR
            return Kind::IoError;
        case 11:  // SQLITE_CORRUPT
        case 26:  // SQLITE_NOTADB
            return Kind::NotADatabase;
        case 13:  // SQLITE_FULL
            return Kind::DiskFull;
        case 14:  // SQLITE_CANTOPEN
            return Kind::CantOpen;
        default:
            return Kind::Other;
    }
}

// ODBC's SQLSTATE, with the server states PostgreSQL and SQL Server pass through it.
Kind sqlStateKind(const QString& state) {
    // Whole classes are matched by prefix, so any state beginning "08" or "57P" counts as a lost
    // link without a list entry of its own.
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return Kind::ConnectionLost;
    // Exact, case-sensitive matches; the caller's pattern only captures upper-case letters and
    // digits anyway.
    static const QStringList locked{"HYT00", "40001", "40P01", "55P03"};
    if (locked.contains(state)) return Kind::Locked;
    if (state == QLatin1String("25006")) return Kind::ReadOnly;
    if (state == QLatin1String("53100")) return Kind::DiskFull;
    if (state == QLatin1String("58030")) return Kind::IoError;
    return Kind::Other;
}

// Last resort when no code gave a kind. The first table entry whose phrase appears anywhere in the
// text, ignoring case, decides, so table order settles a text that holds phrases of two kinds.
Kind textKind(const QString& text) {
    static const struct {
        const char* words;
        Kind kind;
    } known[] = {
        {"database is locked", Kind::Locked},
        {"database table is locked", Kind::Locked},
        {"readonly database", Kind::ReadOnly},
        {"read-only transaction", Kind::ReadOnly},
        {"disk I/O error", Kind::IoError},
        {"database or disk is full", Kind::DiskFull},
        {"file is not a database", Kind::NotADatabase},
        {"database disk image is malformed", Kind::NotADatabase},
        {"unable to open database file", Kind::CantOpen},
        {"Communication link failure", Kind::ConnectionLost},
        {"server closed the connection", Kind::ConnectionLost},
        {"no connection to the server", Kind::ConnectionLost},
        {"connection to server", Kind::ConnectionLost},
        // psqlODBC: the session ended by the server, and every statement after it.
        {"connection has been lost", Kind::ConnectionLost},
        {"due to the connection lost", Kind::ConnectionLost},
        {"connection dead", Kind::ConnectionLost},
        {"terminating connection", Kind::ConnectionLost},
        // FreeTDS
        {"Write to the server failed", Kind::ConnectionLost},
        {"Read from the server failed", Kind::ConnectionLost},
        {"DBPROCESS is dead", Kind::ConnectionLost},
    };
    for (const auto& k : known)
        if (text.contains(QLatin1String(k.words), Qt::CaseInsensitive)) return k.kind;
    return Kind::Other;
}

// Prefers the server's own message and falls back to the combined text only when the server gave
// none.
QString driverText(const QSqlError& e) {
    const QString t = e.databaseText().trimmed();
    return t.isEmpty() ? e.text().trimmed() : t;
}

}  // namespace

// A code such as "5" or "2067" is tried as SQLite's. 2067 & 0xff = 19 maps to Other, so it still
// goes on to the ODBC and text checks. "40001" parses as a number but has five characters, so it
// skips the SQLite step.
DbError::Kind errorKind(const QSqlError& e) {
    const QString code = e.nativeErrorCode().trimmed();
    bool numeric = false;
    const int n = code.toInt(&numeric);
    // SQLite's codes have at most four digits; SQLSTATEs always five characters.
    if (numeric && code.size() < 5 && n != 0) {
        const Kind k = sqliteKind(n);
        if (k != Kind::Other) return k;
    }
    return odbcErrorKind(e);
}

DbError::Kind odbcErrorKind(const QSqlError& e) {
    // ODBC gives one or more five-character states, or the driver's own numbers (psqlODBC).
    static const QRegularExpression state(QStringLiteral("\\b[0-9A-Z]{5}\\b"));
    // Each whole five-character token of digits and capitals is tried in order, and the first that
    // maps to a kind wins. Longer or shorter driver numbers never match the pattern.
    for (auto it = state.globalMatch(e.nativeErrorCode()); it.hasNext();) {
        const Kind k = sqlStateKind(it.next().captured());
        if (k != Kind::Other) return k;
    }
    // Uses the full text rather than driverText(), so a phrase in either the database or the
    // driver part is found.
    return textKind(e.text());
}

// Other gets an empty sentence, and dbError relies on that emptiness to keep the driver's text
// alone.
QString errorSentence(DbError::Kind kind) {
    switch (kind) {
        case Kind::Locked:
            return QStringLiteral(
                "Veritabanı başka bir masa ya da program tarafından kilitli; beklendi, "
                "işlem yapılamadı.");
        case Kind::ReadOnly:
            return QStringLiteral(
                "Veritabanına yazılamıyor (salt okunur): fiş verilemez, fiş iptal "
                "edilemez; listeler ve geçmiş okunabilir.");
        case Kind::DiskFull:
            return QStringLiteral("Veritabanının bulunduğu disk dolu; kayıt yapılamadı.");
        case Kind::IoError:
            return QStringLiteral("Veritabanı dosyası okunurken ya da yazılırken disk hatası oluştu.");
        case Kind::NotADatabase:
            return QStringLiteral("Veritabanı dosyası bozuk ya da bir veritabanı dosyası değil.");
        case Kind::CantOpen:
            return QStringLiteral("Veritabanı dosyası açılamadı.");
        case Kind::ConnectionLost:
            return QStringLiteral("Veritabanı bağlantısı koptu; bir sonraki işlemde yeniden bağlanılacak.");
        case Kind::Cancelled:
            return QStringLiteral("Veritabanı beklemesinden vazgeçildi.");
        case Kind::Other:
            break;
    }
    return QString();
}

DbError dbError(Kind kind, const QString& driverText) {
    const QString sentence = errorSentence(kind);
    // Unrecognised errors keep kind Other and show the driver's text, or the fixed "SQL hatası"
    // when the driver gave nothing.
    if (sentence.isEmpty()) return DbError(driverText.isEmpty() ? QStringLiteral("SQL hatası") : driverText);
    // For Locked with the driver text "database is locked", the result is the Locked sentence
    // followed by " (database is locked)".
    return DbError(
        driverText.isEmpty() ? sentence : sentence + QStringLiteral(" (") + driverText + QLatin1Char(')'),
        kind);
}

// Classifies with the full error but shows only driverText(e), so the bracketed part is the
// server's message when there is one.
DbError dbError(const QSqlError& e) {
    return dbError(errorKind(e), driverText(e));
}

}  // namespace dolvera
