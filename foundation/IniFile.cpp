#include "IniFile.h"

#include "TextCodec.h"

#include <QDir>
#include <QFile>

namespace dolvera {

namespace {

// A settings file is a few hundred bytes; anything past this is not read, so a wrong file put in
// its place cannot exhaust memory.
constexpr qint64 kMaxFileBytes = 1024 * 1024;

QString slot(const QString& section, const QString& key) {
    return section.trimmed().toCaseFolded() + QLatin1Char('\n') + key.trimmed().toCaseFolded();
}

}  // namespace

bool parseWholeNumber(const QString& text, int* value) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    if (i == t.size()) return false;
    for (qsizetype j = i; j < t.size(); ++j)
        if (t[j] < QLatin1Char('0') || t[j] > QLatin1Char('9')) return false;
    bool ok = false;
    const int n = t.toInt(&ok, 10);
    if (ok && value) *value = n;
    return ok;
}

IniFile IniFile::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return parse(file.read(kMaxFileBytes));
}

IniFile IniFile::parse(const QByteArray& bytes) {
    IniFile ini;
    QString text = decodeWindowsText(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QString section;
    bool inSection = false;  // keys before the first section belong to none and are not read
    for (const QStringView raw : QStringView(text).split(QLatin1Char('\n'))) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            section = line.sliced(1, (close < 0 ? line.size() : close) - 1).toString();
            inSection = true;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inSection || eq <= 0) continue;
        const QString key = line.first(eq).trimmed().toString();
        if (key.isEmpty()) continue;
        // The first occurrence wins, as with Windows' own reader.
        const QString where = slot(section, key);
        if (!ini.values_.contains(where)) ini.values_.insert(where, line.sliced(eq + 1).trimmed().toString());
    }
    return ini;
}

QString IniFile::pathIn(const QString& dir, const QString& name) {
    const QDir folder(dir);
    if (folder.exists(name)) return folder.filePath(name);
    // Name filters match without regard to case unless QDir::CaseSensitive is given.
    const QStringList matches = folder.entryList({name}, QDir::Files, QDir::Name);
    return matches.isEmpty() ? folder.filePath(name) : folder.filePath(matches.first());
}

bool IniFile::contains(const QString& section, const QString& key) const {
    return values_.contains(slot(section, key));
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const auto it = values_.constFind(slot(section, key));
    return it == values_.constEnd() ? def : it.value();
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    int n = def;
    return parseWholeNumber(readString(section, key, QString()), &n) ? n : def;
}

}  // namespace dolvera
