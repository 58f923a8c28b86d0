#include "GunAdlari.h"

#include <array>

namespace dolvera {

QString GunAdi(int haftaninGunu) {
    static const std::array<const char*, 7> adlar = {"Pazartesi", "Salı",      "Çarşamba", "Perşembe",
                                                     "Cuma",      "Cumartesi", "Pazar"};
    if (haftaninGunu < 1 || haftaninGunu > 7) return QString();
    return QString::fromUtf8(adlar[std::size_t(haftaninGunu - 1)]);
}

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
