#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace dolvera {

// Weekday names of the desk, Monday = 1 "Pazartesi" ... 7 "Pazar"; empty outside 1..7.
QString GunAdi(int haftaninGunu);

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
