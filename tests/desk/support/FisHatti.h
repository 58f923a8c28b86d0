#pragma once

// A selected line slot for ticket printouts, without a database.
#include "HatTarifeleri.h"

#include <QString>
#include <QStringList>

// Slot 1 as the timetable build leaves it: departures every 30 minutes from 07:00, stop k passed
// 4 (k - 1) minutes after the departure; only named stops (any character counts) get times.
inline void hatKur(dolvera::HatTarifeleri& t, const QString& hatAdi, const QStringList& duraklar,
                   int durakSayisi, int sureTuru = 1, int seferSayisi = 4, int aktifSefer = 2) {
    t.HatSayisi = 1;
    t.SeciliHat = 1;
    dolvera::HatTarifesi& h = t.hat(1);
    h.temizle();
    h.HatNo = 103;
    h.HatAdi.set(hatAdi);
    h.DurakSayisi = durakSayisi;
    h.SureTuru = sureTuru;
    h.SeferSayisi = seferSayisi;
    h.AktifSefer = aktifSefer;
    for (int k = 0; k < dolvera::kDurakKapasitesi && k < duraklar.size(); ++k) h.DurakAdi[k].set(duraklar[k]);
    for (int i = 0; i < seferSayisi; ++i) {
        dolvera::Sefer& s = h.Seferler[i];
        s.kalkis = 7 * 3600 + i * 1800;
        for (int k = 0; k < dolvera::kDurakKapasitesi && k < durakSayisi; ++k)
            if (!h.durakAdi(k + 1).isEmpty()) s.durak[k] = s.kalkis + k * 240;
    }
}

inline const QStringList kHat101 = {
    "Merkez Garaj", "Cumhuriyet Meydanı", "Çarşı",       "Belediye",          "Devlet Hastanesi", "Adliye",
    "Stadyum",      "Yeşilyurt",          "Öğretmenevi", "Üniversite Kampüsü"};
