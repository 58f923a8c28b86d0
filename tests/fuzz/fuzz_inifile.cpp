// INI files: the reader behind "Vesmodolvera.ini" and "tamsel.INI", on arbitrary bytes and through the
// desk's own settings reader on a real file.
#include "FuzzSupport.h"
#include "IniFile.h"
#include "Settings.h"

#include <QDir>
#include <QFile>

using namespace dolvera;

namespace {

struct Key {
    const char* section;
    const char* key;
};
// The names checked on every input: the HATLAR and OKUYUCU keys that the desk's reader is compared
// against below, the DB keys, an empty pair and an unknown one, so that absent and odd names go
// through the same checks.
constexpr Key kKeys[] = {{"HATLAR", "FirmaNo"},
                         {"HATLAR", "Hatnolari"},
                         {"HATLAR", "KullaniciNo"},
                         {"OKUYUCU", "Baud"},
                         {"OKUYUCU", "Com"},
                         {"OKUYUCU", "Port"},
                         {"DB", "HostName"},
                         {"DB", "Database"},
                         {"DB", "Port"},
                         {"", ""},
                         {"a", "b"}};

// Records, for each key, "+" or "-" for whether it is present and then its text read with "\x01"
// as the default, so two parses compare equal only if they agree on both.
QStringList everything(const IniFile& ini) {
    QStringList out;
    for (const Key& k : kKeys) {
        const QString section = QString::fromLatin1(k.section);
        const QString key = QString::fromLatin1(k.key);
        out << (ini.contains(section, key) ? QStringLiteral("+") : QStringLiteral("-")) +
                   ini.readString(section, key, QStringLiteral("\x01"));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::app();
    const QByteArray bytes = fuzz::bytes(data, size);
    const IniFile ini = IniFile::parse(bytes);

    for (const Key& k : kKeys) {
        const QString section = QString::fromLatin1(k.section);
        const QString key = QString::fromLatin1(k.key);
        const QString value = ini.readString(section, key, QString());
        // Whatever the bytes are, each value must come back trimmed and on a single line.
        fuzz::check(value == value.trimmed() && !value.contains(u'\n') && !value.contains(u'\r'),
                    "a value keeps blanks or a line break", value);
        // A lower-cased section with an upper-cased key must read the same as the given spelling.
        fuzz::check(ini.readString(section.toLower(), key.toUpper(), QStringLiteral("\x01")) ==
                        ini.readString(section, key, QStringLiteral("\x01")),
                    "names are matched with regard to case", section + u'/' + key);
        int n = 0;
        // readInteger must return the number only when parseWholeNumber accepts the text, and the
        // default otherwise; "12" gives 12, while "12a" gives -7.
        const bool whole = parseWholeNumber(value, &n);
        fuzz::check(ini.readInteger(section, key, -7) == (whole ? n : -7), "integer disagrees with its text",
                    value);
    }

    // Windows line ends read as Unix ones.
    QByteArray crlf = bytes;
    // Each CR is dropped and each LF becomes CR LF, so "a=1\nb=2" turns into "a=1\r\nb=2"; the
    // comparison runs only if the input had no CR, because dropping one would change the content.
    crlf.replace("\r", "").replace("\n", "\r\n");
    if (!bytes.contains('\r'))
        fuzz::check(everything(IniFile::parse(crlf)) == everything(ini), "CR LF reads differently",
                    QString::fromLatin1(bytes.toHex()));

    // The desk's own reader on the same bytes as "Vesmodolvera.ini".
    const QString dir = fuzz::scratch().path();
    // The same raw bytes go under the local settings file name, so readLocalSettings reads them
    // from disk.
    QFile file(QDir(dir).filePath(QString::fromLatin1(kLocalSettingsFile)));
    fuzz::check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
                "cannot write the settings file");
    file.close();
    const LocalSettings s = readLocalSettings(dir);
    const QString hatlar = QStringLiteral("HATLAR");
    const QString okuyucu = QStringLiteral("OKUYUCU");
    // Any field missing from the file must take the default given here: 9600 for Baud, 4 for Com,
    // and zero or empty for the rest.
    fuzz::check(s.FirmaNo == ini.readInteger(hatlar, QStringLiteral("FirmaNo"), 0) &&
                    s.Hatnolari == ini.readString(hatlar, QStringLiteral("Hatnolari"), QString()) &&
                    s.KullaniciNo == ini.readInteger(hatlar, QStringLiteral("KullaniciNo"), 0) &&
                    s.Baud == ini.readInteger(okuyucu, QStringLiteral("Baud"), 9600) &&
                    s.Com == ini.readInteger(okuyucu, QStringLiteral("Com"), 4) &&
                    s.readerPort == ini.readString(okuyucu, QStringLiteral("Port"), QString()),
                "settings from the file differ from the parsed bytes");
    return 0;
}
