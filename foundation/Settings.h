#pragma once

#include <QString>

namespace dolvera {

inline constexpr const char* kLocalSettingsFile = "Vesmodolvera.ini";
inline constexpr const char* kDatabaseSettingsFile = "tamsel.INI";

// The desk's local settings from "Vesmodolvera.ini", read once when the main window is created.
struct LocalSettings {
    int FirmaNo = -1;  // -1 until the file is read
    QString Hatnolari;
    int KullaniciNo = 0;
    int Baud = 9600;
    int Com = 4;
    QString readerPort;  // [OKUYUCU] Port: a device path that overrides the COMn mapping (Linux readers)
};

// Reads "Vesmodolvera.ini" in programDir; a missing file gives every default.
LocalSettings readLocalSettings(const QString& programDir);

}  // namespace dolvera
