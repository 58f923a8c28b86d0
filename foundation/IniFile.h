#pragma once

#include <QHash>
#include <QString>

namespace dolvera {

// A read-only Windows INI file: [Section] lines and Key=Value lines, section and key names without
// regard to case, UTF-8 (BOM dropped) with a Windows-1254 fallback, values as written (surrounding
// blanks removed). A missing or unreadable file reads as a file with no keys.
class IniFile {
  public:
    IniFile() = default;
    static IniFile load(const QString& path);
    static IniFile parse(const QByteArray& bytes);
    // The file named name in dir; on a case-sensitive file system a file whose name differs only in
    // case is taken too (the files are named by hand on Windows, where case does not matter).
    static QString pathIn(const QString& dir, const QString& name);

    bool contains(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // A value that is not a whole number counts as absent and gives def.
    int readInteger(const QString& section, const QString& key, int def) const;

  private:
    QHash<QString, QString> values_;  // "section\nkey" in lower case -> value
};

// A whole number: optional sign and decimal digits, surrounding blanks allowed, within int range.
bool parseWholeNumber(const QString& text, int* value);

}  // namespace dolvera
