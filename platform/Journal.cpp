#include "Journal.h"

#include "Clock.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QStorageInfo>

#include <cstdio>

namespace dolvera {
namespace {

struct JournalState {
    QMutex mutex;
    bool open = false;
    QString folder;  // the Kayit folder
    QDate day;       // the day of the file held open
    QFile file;
    bool troubleSaid = false;
    QString pendingTrouble;  // met before anyone could show it
    Journal::TroubleHandler handler;
};

JournalState& state() {
    static JournalState s;
    return s;
}

QString dayFileName(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log");
}

void removeOldDays(const QString& folder, const QDate& today, int keepDays) {
    static const QRegularExpression dayName(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})\\.log$"));
    const QDir dir(folder);
    const QDate oldestKept = today.addDays(-keepDays);
    for (const QString& name : dir.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        const QRegularExpressionMatch m = dayName.match(name);
        if (!m.hasMatch()) continue;
        const QDate day = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid() && day < oldestKept) QFile::remove(dir.filePath(name));
    }
}

// The Turkish sentence first; the system's own reason after it.
QString troubleText(const JournalState& s, const QString& path, const QString& reason) {
    const QStorageInfo disk(s.folder);
    const bool full = disk.isValid() && disk.bytesAvailable() == 0;
    return (full ? QStringLiteral("Disk dolu, kayıt dosyasına yazılamıyor: ")
                 : QStringLiteral("Kayıt dosyasına yazılamıyor: ")) +
           QDir::toNativeSeparators(path) + QStringLiteral(" (") + reason +
           QStringLiteral("). Fiş verme devam ediyor, olaylar kaydedilmiyor.");
}

// Returns the text to say when this is the first trouble of the run, else an empty text.
QString noteTrouble(JournalState& s, const QString& path, const QString& reason) {
    if (s.troubleSaid) return QString();
    s.troubleSaid = true;
    const QString text = troubleText(s, path, reason);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (!s.handler) {
        s.pendingTrouble = text;
        return QString();
    }
    return text;
}

// Writes one line; returns a trouble to say, or an empty text.
QString writeLine(JournalState& s, const QString& text) {
    const QDateTime now = Clock::now();
    if (!s.file.isOpen() || now.date() != s.day) {
        s.file.close();
        s.day = now.date();
        s.file.setFileName(QDir(s.folder).filePath(dayFileName(s.day)));
        if (!QDir().mkpath(s.folder))
            return noteTrouble(s, s.folder, QStringLiteral("klasör oluşturulamadı"));
        // Unbuffered: one line is one write, and nothing is lost in a buffer when the desk stops.
        if (!s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered))
            return noteTrouble(s, s.file.fileName(), s.file.errorString());
    }
    QString line = now.toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char(' ') + text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
    line.replace(QLatin1Char('\n'), QStringLiteral(" / "));
    line.replace(QLatin1Char('\r'), QStringLiteral(" / "));
    line += QLatin1Char('\n');
    const QByteArray bytes = line.toUtf8();
    if (s.file.write(bytes) != bytes.size()) {
        const QString reason = s.file.errorString();
        s.file.close();  // opened again on the next line, which may find room
        return noteTrouble(s, s.file.fileName(), reason);
    }
    return QString();
}

}  // namespace

void Journal::open(const QString& programDir, int keepDays) {
    JournalState& s = state();
    {
        QMutexLocker lock(&s.mutex);
        s.file.close();
        s.folder = QDir(programDir).filePath(QStringLiteral("Kayit"));
        s.day = QDate();
        s.troubleSaid = false;
        s.pendingTrouble.clear();
        s.open = true;
        removeOldDays(s.folder, Clock::now().date(), keepDays);
    }
}

void Journal::close() {
    JournalState& s = state();
    QMutexLocker lock(&s.mutex);
    s.file.close();
    s.open = false;
}

bool Journal::isOpen() {
    JournalState& s = state();
    QMutexLocker lock(&s.mutex);
    return s.open;
}

void Journal::write(const QString& text) {
    JournalState& s = state();
    QString trouble;
    TroubleHandler handler;
    {
        QMutexLocker lock(&s.mutex);
        if (!s.open) return;
        trouble = writeLine(s, text);
        if (!trouble.isEmpty()) handler = s.handler;
    }
    // Outside the lock: the handler may well write to the journal itself.
    if (handler) handler(trouble);
}

void Journal::setTroubleHandler(TroubleHandler h) {
    JournalState& s = state();
    QString pending;
    {
        QMutexLocker lock(&s.mutex);
        s.handler = std::move(h);
        if (s.handler) pending = std::exchange(s.pendingTrouble, QString());
        h = s.handler;
    }
    if (!pending.isEmpty()) h(pending);
}

QString Journal::dayFile(const QString& programDir, const QDate& day) {
    return QDir(programDir).filePath(QStringLiteral("Kayit/") + dayFileName(day));
}

}  // namespace dolvera
