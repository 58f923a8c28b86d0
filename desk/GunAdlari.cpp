/*
 * Turns dates into the desk's Turkish texts from fixed name tables, not from the locale: weekday
 * and month names by number, a long and a short date, a clock time, the two-line date label, and
 * the day code the departure plans are read with.
 */
#include "GunAdlari.h"

#include <array>

namespace dolvera {

QString GunAdi(int haftaninGunu) {
    static const std::array<const char*, 7> adlar = {"Pazartesi", "Salı",      "Çarşamba", "Perşembe",
                                                     "Cuma",      "Cumartesi", "Pazar"};
    // QDate::dayOfWeek gives 1 for Monday to 7 for Sunday, so the index is the number minus one;
    // an invalid date gives 0 and thus an empty name.
    if (haftaninGunu < 1 || haftaninGunu > 7) return QString();
    return QString::fromUtf8(adlar[std::size_t(haftaninGunu - 1)]);
}

QString AyAdi(int ay) {
    static const std::array<const char*, 12> adlar = {"Ocak",  "Şubat",   "Mart",   "Nisan",
                                                      "Mayıs", "Haziran", "Temmuz", "Ağustos",
                                                      "Eylül", "Ekim",    "Kasım",  "Aralık"};
    if (ay < 1 || ay > 12) return QString();
    return QString::fromUtf8(adlar[std::size_t(ay - 1)]);
}

QString UzunTarih(const QDate& tarih) {
    if (!tarih.isValid()) return QString();
    // The day is padded to two digits and the year to four, so day 5 is written "05".
    return QStringLiteral("%1 %2 %3 %4")
        .arg(tarih.day(), 2, 10, QLatin1Char('0'))
        .arg(AyAdi(tarih.month()))
        .arg(tarih.year(), 4, 10, QLatin1Char('0'))
        .arg(GunAdi(tarih.dayOfWeek()));
}

// An invalid date has dayOfWeek 0, falls to the default and gets code 1, like a weekday.
int GunKodu(const QDate& tarih) {
    switch (tarih.dayOfWeek()) {
        case Qt::Saturday:
            return 2;
        case Qt::Sunday:
            return 3;
        default:
            return 1;
    }
}

QString KisaTarih(const QDate& tarih) {
    return tarih.toString(QStringLiteral("dd.MM.yyyy"));
}

QString UzunSaat(const QDateTime& an) {
    return an.time().toString(QStringLiteral("HH:mm:ss"));
}

QString TarihEtiketi(const QDate& tarih) {
    return KisaTarih(tarih) + QStringLiteral("\r\n") + GunAdi(tarih.dayOfWeek());
}

}  // namespace dolvera
