#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace dolvera {

// Weekday names of the desk, Monday = 1 "Pazartesi" ... 7 "Pazar"; empty outside 1..7.
QString GunAdi(int haftaninGunu);

// Month names, 1 "Ocak" ... 12 "Aralık"; empty outside 1..12.
QString AyAdi(int ay);

// A date written out, day in two digits, month, year and weekday: "28 Haziran 2021 Pazartesi". The
// names are Turkish whatever the machine's language.
QString UzunTarih(const QDate& tarih);

// Day code of the departure plans: 1 Monday to Friday, 2 Saturday, 3 Sunday.
int GunKodu(const QDate& tarih);

// The workstation's short date and long time as the target systems write them: dd.MM.yyyy and
// HH:mm:ss. Fixed here rather than taken from the locale, so tickets and checks read the same
// everywhere.
QString KisaTarih(const QDate& tarih);
QString UzunSaat(const QDateTime& an);

// The main window's date label: short date, CR LF, weekday name.
QString TarihEtiketi(const QDate& tarih);

}  // namespace dolvera
