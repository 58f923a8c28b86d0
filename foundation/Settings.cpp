/*
 * Reads the desk's settings from the HATLAR and OKUYUCU sections of the local ini file in the
 * program directory. Each key falls back to its default when absent.
 */
#include "Settings.h"

#include "IniFile.h"

namespace dolvera {

LocalSettings readLocalSettings(const QString& programDir) {
    const IniFile ini = IniFile::load(IniFile::pathIn(programDir, QString::fromLatin1(kLocalSettingsFile)));
    const QString hatlar = QStringLiteral("HATLAR");
    const QString okuyucu = QStringLiteral("OKUYUCU");

    LocalSettings s;
    // An absent FirmaNo reads 0, not the struct's -1, so after this call -1 no longer marks an
    // unread file.
    s.FirmaNo = ini.readInteger(hatlar, QStringLiteral("FirmaNo"), 0);
    s.Hatnolari = ini.readString(hatlar, QStringLiteral("Hatnolari"), QString());
    s.KullaniciNo = ini.readInteger(hatlar, QStringLiteral("KullaniciNo"), 0);
    s.Baud = ini.readInteger(okuyucu, QStringLiteral("Baud"), 9600);
    s.Com = ini.readInteger(okuyucu, QStringLiteral("Com"), 4);
    s.readerPort = ini.readString(okuyucu, QStringLiteral("Port"), QString());
    return s;
}

}  // namespace dolvera
