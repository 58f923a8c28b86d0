#include "SeferOlusturma.h"

#include "DbError.h"
#include "Query.h"

#include <QDateTime>

namespace dolvera {
namespace {

constexpr qint32 kGun = 86400;
constexpr qint32 kSabahDort = 4 * 3600;  // a run never starts or goes on below 04:00:00
constexpr qint32 kGunSonu = kGun - 1;    // 23:59:59, the limit of the last plan row

// Only the time of day of a moment counts, so all arithmetic is done modulo one day; that also
// keeps any value the database holds from overflowing.
qint32 gunIci(qint64 saniye) {
    const qint64 r = saniye % kGun;
    return qint32(r < 0 ? r + kGun : r);
}

// sayi plan units in seconds, reduced to the day.
qint32 sure(qint64 sayi, int birim) {
    return gunIci(qint64(gunIci(sayi)) * birim);
}

qint32 topla(qint32 saat, qint32 sure) {
    const qint32 t = saat + sure;
    return t >= kGun ? t - kGun : t;
}

// The time of day of a start time, to the second; the date part carries no meaning.
qint32 gununSaniyesi(const QVariant& v) {
    QTime t;
    if (v.typeId() == QMetaType::QTime) {
        t = v.toTime();
    } else {
        const QDateTime dt = v.toDateTime();
        t = dt.isValid() ? dt.time() : QTime::fromString(v.toString(), Qt::ISODate);
    }
    return t.isValid() ? t.msecsSinceStartOfDay() / 1000 : 0;
}

QString alanYok(const Query& q, const QString& ad) {
    return QStringLiteral("%1: Field '%2' not found").arg(q.name(), ad);
}

int sutun(const Query& q, const QString& ad) {
    const int c = q.columnIndex(ad);
    if (c < 0) throw DbError(alanYok(q, ad));
    return c;
}

QString drk(int i) {
    return QStringLiteral("Drk") + QString::number(i);
}

// Where the return time and the stop times of a departure come from, looked up once per line. A
// column that does not exist is kept as its error, raised where a departure first needs it.
struct DurakPlani {
    int donusSutun = -1;
    QString donusHata;
    int sayi = 0;                               // stops with a name, up to the first error
    std::array<int, kDurakKapasitesi> no{};     // their numbers 1..10
    std::array<int, kDurakKapasitesi> sutun{};  // their Drk columns in the plan
    QString durakHata;                          // raised after those stops are filled

    DurakPlani(const HatTarifesi& hat, const Query& hatSatiri, const Query& plan) {
        const int satir = hatSatiri.recNo();
        const int donusNoSutun = hatSatiri.columnIndex(QStringLiteral("DonusDurakNo"));
        if (donusNoSutun < 0) {
            donusHata = alanYok(hatSatiri, QStringLiteral("DonusDurakNo"));
        } else {
            const QString ad = drk(hatSatiri.value(satir, donusNoSutun).toInt());
            donusSutun = plan.columnIndex(ad);
            if (donusSutun < 0) donusHata = alanYok(plan, ad);
        }
        for (int i = 1; i <= hat.DurakSayisi; ++i) {
            const QString adSutunu = QStringLiteral("DurakAdi") + QString::number(i);
            const int a = hatSatiri.columnIndex(adSutunu);
            if (a < 0) {
                durakHata = alanYok(hatSatiri, adSutunu);
                return;
            }
            if (hatSatiri.value(satir, a).toString().isEmpty()) continue;  // only "" counts as no name
            const int c = plan.columnIndex(drk(i));
            if (c < 0) {
                durakHata = alanYok(plan, drk(i));
                return;
            }
            if (i > kDurakKapasitesi) {
                durakHata = QStringLiteral("Stop %1 is beyond the ten stops of a line").arg(i);
                return;
            }
            no[sayi] = i;
            sutun[sayi] = c;
            ++sayi;
        }
    }
};

}  // namespace

void SeferleriOlustur(HatTarifesi& hat, const Query& hatSatiri, Query& qryPlan, int gunKodu, int firmaNo,
                      const QDateTime& simdi, OlayTemposu& olaylar) {
    const int birim = hat.SureBirimi();

    qryPlan.setParam(QStringLiteral("HatNo"), hat.HatNo);
    qryPlan.setParam(QStringLiteral("GunKodu"), gunKodu);
    qryPlan.setParam(QStringLiteral("FirmaNo"), firmaNo);
    qryPlan.open();

    // The now-text is compared with departure texts character by character. For "HH:MM" texts the
    // longer now-text is above every departure of its own minute, so the threshold is the next minute.
    const qint32 simdiSn = gununSaniyesi(simdi);
    const qint32 esik = hat.SaatGenisligi() == 5 ? (simdiSn / 60 + 1) * 60 : simdiSn;

    hat.AktifSefer = 1;

    const DurakPlani duraklar(hat, hatSatiri, qryPlan);
    const int satirSayisi = qryPlan.recordCount();
    int sureSutunu = -1;
    int baslamaSutunu = -1;
    for (int r = 0; r < satirSayisi; ++r) {
        olaylar.satir();
        if (sureSutunu < 0) sureSutunu = sutun(qryPlan, QStringLiteral("SureDK"));
        const qint64 sureDK = qryPlan.value(r, sureSutunu).toLongLong();
        if (sureDK <= 0) continue;
        if (baslamaSutunu < 0) baslamaSutunu = sutun(qryPlan, QStringLiteral("BaslamaSaati"));
        const qint32 baslama = gununSaniyesi(qryPlan.value(r, baslamaSutunu));

        qint32 sinir = kGunSonu;
        if (r + 1 < satirSayisi) {
            // The next row counts whatever its own interval; with 0 the limit is exactly its start.
            const qint64 sonrakiSure = qryPlan.value(r + 1, sureSutunu).toLongLong();
            const qint32 sonrakiBaslama = gununSaniyesi(qryPlan.value(r + 1, baslamaSutunu));
            sinir = gunIci(qint64(sonrakiBaslama) - sure(std::min(sureDK, sonrakiSure), birim));
        }

        const qint32 donus =
            duraklar.donusSutun >= 0 ? sure(qryPlan.value(r, duraklar.donusSutun).toLongLong(), birim) : 0;
        std::array<qint32, kDurakKapasitesi> durak{};
        for (int j = 0; j < duraklar.sayi; ++j)
            durak[j] = sure(qryPlan.value(r, duraklar.sutun[j]).toLongLong(), birim);

        const qint32 adim = sure(sureDK, birim);
        qint32 t = baslama;
        while (t >= kSabahDort && t <= sinir) {
            olaylar.adim();
            if (hat.SeferSayisi < kSeferKapasitesi) {
                Sefer& d = hat.Seferler[hat.SeferSayisi++];
                d.kalkis = t;
                if (duraklar.donusSutun < 0) throw DbError(duraklar.donusHata);
                d.donus = topla(t, donus);
                for (int j = 0; j < duraklar.sayi; ++j) d.durak[duraklar.no[j] - 1] = topla(t, durak[j]);
                if (!duraklar.durakHata.isEmpty()) throw DbError(duraklar.durakHata);
                if (t < esik) hat.AktifSefer = hat.SeferSayisi;
            }
            t = topla(t, adim);  // the offset advances also when the table is full
            // Back at its own start time the run would repeat itself for ever: an interval of a
            // whole day, or one such as twelve hours that jumps over the hours before 04:00.
            if (t == baslama) break;
        }
    }
}

}  // namespace dolvera
