/*
 * Turns a timetable time text into today's date-time, then runs one ticket issue in a fixed order.
 * It closes the card reader and makes sure the selected line has a departure today. It reads that
 * departure's outbound and return times and runs the duplicate and near-ticket checks. It then
 * writes the ticket row, prints it, journals it, registers the trips and moves the line on to its
 * next departure. Any step before the row is written can stop the attempt with nothing written;
 * after that, a failed printout does not stop the remaining steps.
 */
#include "FisVerme.h"

#include "Clock.h"
#include "DbError.h"
#include "FisKayit.h"
#include "FisKontrol.h"
#include "FisYazdirma.h"
#include "GunAdlari.h"
#include "HatTarifeleri.h"
#include "Journal.h"
#include "Messages.h"
#include "Query.h"

namespace dolvera {
namespace {

const QString kFisKaydedilemedi = QStringLiteral("DİKKAT! Fiş kaydedilemedi.");
const QString kFisVerilmedi = QStringLiteral("Fiş verilmedi.");

}  // namespace

QDateTime SeferZamani(const QDate& gun, const QString& saat) {
    // Seconds are optional: "07:30:00" parses on the first try and "07:30" only on the second;
    // both give 07:30:00 on gun.
    QTime t = QTime::fromString(saat, QStringLiteral("HH:mm:ss"));
    if (!t.isValid()) t = QTime::fromString(saat, QStringLiteral("HH:mm"));
    if (!t.isValid())
        throw DbError(QStringLiteral("'") + KisaTarih(gun) + QLatin1Char(' ') + saat +
                      QStringLiteral("' geçerli bir tarih ve saat değil."));
    return QDateTime(gun, t);
}

FisVerme::FisVerme(HatTarifeleri& tarifeler, Query& qryHatlar, Query& qryPlaka, FisKontrol& kontrol,
                   FisKayit& kayit, FisYazici& yazici)
    : tarifeler_(tarifeler),
      qryHatlar_(qryHatlar),
      qryPlaka_(qryPlaka),
      kontrol_(kontrol),
      kayit_(kayit),
      yazici_(yazici) {}

FisVermeSonucu FisVerme::FisVer(bool yazdir, bool onizleme) {
    // This runs before any check, so the reader is closed even when the attempt ends with
    // SeferYok.
    if (okuyucuyuKapat) okuyucuyuKapat();

    // A line outside today's timetable, or one without departures today, has no departure to give:
    // a ticket for it would carry empty times.
    if (tarifeler_.SeciliHat == 0) {
        Messages::warning(QStringLiteral("DİKKAT! Bu hat bugünkü tarifede yok.") + QStringLiteral("\r\n") +
                          kFisVerilmedi);
        return FisVermeSonucu::SeferYok;
    }
    // This is a reference, so advancing AktifSefer at the end changes the window's own timetable
    // slot.
    HatTarifesi& hat = tarifeler_.hat(tarifeler_.SeciliHat);
    if (hat.SeferSayisi < 1) {
        Messages::warning(QStringLiteral("DİKKAT! ") + hat.HatAdi.toString() +
                          QStringLiteral(" hattının bugün seferi yok.") + QStringLiteral("\r\n") +
                          kFisVerilmedi);
        return FisVermeSonucu::SeferYok;
    }

    const QDateTime simdi = Clock::now();
    const QString gidis = hat.KalkisSaati(hat.AktifSefer);
    const QString donus = hat.DonusSaati(hat.AktifSefer);
    // Both times are placed on today's date. An unreadable time throws DbError here, before any
    // check or write happens.
    const QDateTime gidisTS = SeferZamani(simdi.date(), gidis);
    const QDateTime donusTS = SeferZamani(simdi.date(), donus);

    // The duplicate check runs first and may cancel an earlier ticket after asking. A ticket
    // cancelled there is no longer valid, so the near-ticket check that follows does not see it.
    if (!kontrol_.EskiFisSilme(hat.HatNo, gidis, simdi, true)) return FisVermeSonucu::Durduruldu;
    if (!kontrol_.YakinFisKontrol(gidis)) return FisVermeSonucu::Durduruldu;

    const QString plaka = qryPlaka_.value(QStringLiteral("plaka")).toString();
    const QString hatNo = QString::number(hat.HatNo);
    if (!kayit_.FisKaydet(plaka, hatNo, gidis, donus, qryHatlar_.value(QStringLiteral("GidisRotaID")).toInt(),
                          qryHatlar_.value(QStringLiteral("DonusRotaID")).toInt(), gidisTS, donusTS)) {
        const QString neden = kayit_.reddetmeMetni();
        Journal::write(QStringLiteral("Ret: veritabanı aynı seferin ikinci fişini almadı: ") + plaka +
                       QStringLiteral(", hat ") + hatNo + QStringLiteral(", kalkış ") + gidis);
        Messages::warning(neden.isEmpty() ? kFisKaydedilemedi
                                          : kFisKaydedilemedi + QStringLiteral("\r\n") + neden);
        return FisVermeSonucu::Kaydedilemedi;
    }

    // The ticket row exists from here on: a printout that fails has said so itself, and the trips and
    // the advance still follow.
    if (yazdir) yazici_.FisYazdir(FisSablonu(hat.DurakSayisi), KisaTarih(simdi.date()), plaka, onizleme);
    Journal::write(
        QStringLiteral("Fiş: no %1, %2, hat %3, kalkış %4, %5")
            .arg(QString::number(kayit_.FisNo), plaka, hatNo, gidis,
                 yazdir ? yazici_.sonCikti() : QStringLiteral("yazdırılmadı (Hareket Fişi Yazılmasın)")));
    kayit_.SeferKaydet(hatNo, gidis, donus);
    // The line advances only while it is below the day's departure count: with 3 departures, 2
    // becomes 3 and 3 stays 3.
    if (hat.AktifSefer < hat.SeferSayisi) ++hat.AktifSefer;
    return FisVermeSonucu::Verildi;
}

}  // namespace dolvera
