/*
 * Checks and cancels departure tickets for the desk and removes the cancelled tickets' trips from
 * the tracking service. It builds the SQL texts and holds one Query per statement on the shared
 * connection, and it reads the selected line and vehicle from the main window's qryHatlar and
 * qryPlaka rows. EskiFisSilme and KayitNoIleFisSil find a ticket, mark it cancelled, then call
 * SeferiKaldir, which keeps the first clean-up error in temizlikHatasi_. YakinFisKontrol refuses a
 * vehicle that holds a valid ticket within the line's travel time of the departure it asks for,
 * and shows the warning through ikazGoster.
 */
#include "FisKontrol.h"

#include "Clock.h"
#include "FisIkaz.h"
#include "GunAdlari.h"
#include "Journal.h"
#include "Messages.h"
#include "Settings.h"

#include <QScopeGuard>
#include <QTime>

namespace dolvera {

// The last condition turns the LEFT JOIN into an inner one, so a ticket whose plate has no device
// row of the firm is not found. :Tarih is compared as yyyy-MM-dd text against the date part of
// FisGidisTS.
QStringList qryEskiKayitLines() {
    return {
        QStringLiteral("SELECT A.*, B.Id as DeviceID"),
        QStringLiteral("FROM dbo.krv_tamsel_hareketfisi A WITH (NOLOCK)"),
        QStringLiteral(
            "LEFT JOIN Stock.Device B WITH (NOLOCK) ON (B.LicensePlate=A.Plaka AND B.FirmId=A.FirmaNo )"),
        QStringLiteral("WHERE HatNo = :HatNo"),
        QStringLiteral("  AND FirmaNo = :FirmaNo"),
        QStringLiteral("   AND Gidis = :Gidis"),
        QStringLiteral("  AND CAST(FisGidisTS As Date) = :Tarih "),
        QStringLiteral("  AND Durumu = 0"),
        QStringLiteral("  AND A.Plaka = B.LicensePlate"),
    };
}

// The tracking service stores the trip in UTC; both clean-ups convert the local time the same way.
static const char* const kRouteDateKosulu =
    "  AND RouteDate= DATEADD(MINUTE, DATEDIFF(MINUTE, GETDATE(),GETUTCDATE()), :RouteDate)";

// Both clean-ups match the trip by device and by the UTC-shifted RouteDate. The log row is kept
// with its RouteDate cleared, while the ticket row is deleted.
QStringList qryTicketLogNullLines() {
    return {
        QStringLiteral("UPDATE Tracking.RouteLog SET RouteDate = NULL"),
        QStringLiteral("WHERE DeviceId = :DeviceID"),
        QString::fromLatin1(kRouteDateKosulu),
    };
}

QStringList qryTicketSilLines() {
    return {
        QStringLiteral("DELETE FROM Tracking.RouteTicket "),
        QStringLiteral("WHERE DeviceId = :DeviceID"),
        QString::fromLatin1(kRouteDateKosulu),
    };
}

// Tickets are found by plate alone, so DeviceID may be null. The window is inclusive from GidisTS
// plus SN1 to GidisTS plus SN2 seconds; with SN1 -2700 and SN2 2700 it runs from 45 minutes before
// to 45 minutes after.
QStringList qryYakinKayitLines() {
    return {
        QStringLiteral(
            "SELECT [KayitNo], [TarihSaat], [Plaka], [HatNo], [Gidis], [Donus], [Durumu], [FirmaNo], "
            "[FisGidisRouteID], [FisGidisTS], [FisDonusRouteID], [FisDonusTS], [drkSayisi],  B.Id "
            "As DeviceID"),
        QStringLiteral("FROM dbo.krv_tamsel_hareketfisi A WITH (NOLOCK)"),
        QStringLiteral(
            "LEFT JOIN Stock.Device B WITH (NOLOCK) ON (B.LicensePlate = A.Plaka AND B.FirmId=A.FirmaNo)"),
        QStringLiteral("WHERE A.FirmaNo = :FirmaNo"),
        QStringLiteral("  AND A.Plaka = :Plaka"),
        QStringLiteral("  AND FisGidisTS BETWEEN dateAdd(second, :SN1, :GidisTS) AND  dateAdd(second, :SN2, "
                       ":GidisTS)"),
        QStringLiteral("  AND Durumu = 0"),
    };
}

// This keeps the SELECT, FROM and join of qryEskiKayitLines, its first three lines, but selects by
// KayitNo with no plate-equals-device condition. A ticket whose plate left the firm is therefore
// still found, with a null DeviceID.
QStringList qryFisKayitNoLines() {
    QStringList lines = qryEskiKayitLines().mid(0, 3);
    lines << QStringLiteral("WHERE A.KayitNo = :KayitNo") << QStringLiteral("  AND A.FirmaNo = :FirmaNo");
    return lines;
}

QString FisIptalMetni(qint64 kayitNo) {
    return QStringLiteral("UPDATE dbo.krv_tamsel_hareketfisi SET Durumu = 1 WHERE KayitNo = ") +
           QString::number(kayitNo);
}

// The date comes from tarih and the time of day from saat. A FisGidisTS on some day plus a Gidis
// of 07:40 gives that day at 07:40.
QDateTime TarihSaatBirlestir(const QDateTime& tarih, const QDateTime& saat) {
    return QDateTime(tarih.date(), saat.time());
}

// Pads with leading zeros only: SifirDoldur(3, 2) gives "03", and a number already wider than
// genislik is left whole.
QString SifirDoldur(int sayi, int genislik) {
    QString s = QString::number(sayi);
    while (s.size() < genislik) s.prepend(QLatin1Char('0'));
    return s;
}

namespace {

// A departure text ("07:40" or "07:40:00") as a time of day; an error like any other in the check.
QDateTime saatOlarak(const QString& metin) {
    // The formats are tried in this order. The 1899-12-30 date only fills the date part, which
    // TarihSaatBirlestir replaces.
    for (const char* bicim : {"HH:mm:ss", "HH:mm", "H:mm:ss", "H:mm", "HH:mm:ss.zzz"}) {
        const QTime t = QTime::fromString(metin.trimmed(), QLatin1String(bicim));
        if (t.isValid()) return QDateTime(QDate(1899, 12, 30), t);
    }
    throw DbError(QStringLiteral("'") + metin + QStringLiteral("' geçerli bir saat değil."));
}

void hataGoster(const DbError& e) {
    Messages::error(QStringLiteral("Hata:") + e.text());
}

}  // namespace

FisKontrol::FisKontrol(Connection& db, Query& qryHatlar, Query& qryPlaka, const LocalSettings& settings,
                       QWidget* pencere)
    : db_(db),
      qryHatlar_(qryHatlar),
      qryPlaka_(qryPlaka),
      settings_(settings),
      pencere_(pencere),
      qry_(db, QStringLiteral("qry"), {}),
      qryEskiKayit_(db, QStringLiteral("qryEskiKayit"), qryEskiKayitLines()),
      qryTicketLogNull_(db, QStringLiteral("qryTicketLogNull"), qryTicketLogNullLines()),
      qryTicketSil_(db, QStringLiteral("qryTicketSil"), qryTicketSilLines()),
      qryYakinKayit_(db, QStringLiteral("qryYakinKayit"), qryYakinKayitLines()),
      qryFisKayitNo_(db, QStringLiteral("qryFisKayitNo"), qryFisKayitNoLines()) {
    // By default the warning is a modal TdlgFisIkaz over pencere_, run to its end before
    // YakinFisKontrol returns.
    ikazGoster = [this](const QString& labPlaka, const QString& label2, const QString& label3) {
        TdlgFisIkaz dlg(pencere_);
        dlg.metinleriAyarla(labPlaka, label2, label3);
        dlg.exec();
    };
}

bool FisKontrol::calistir(const QString& sql, QString* hata) {
    try {
        // qry_ is closed and given the new text each time, so the earlier statement is dropped
        // first. An error comes back as false, with its text in *hata when hata is given.
        qry_.close();
        qry_.setLines({sql});
        qry_.exec();
        return true;
    } catch (const DbError& e) {
        if (hata) *hata = e.text();
        return false;
    }
}

bool FisKontrol::SorguCalistir(const QString& sql) {
    return calistir(sql, nullptr);
}

// Throws DbError through saatOlarak when Gidis or Donus is not a time, so both callers read the
// ticket inside their try blocks.
FisKontrol::IptalEdilecek FisKontrol::iptalEdilecek(const Query& q) {
    IptalEdilecek fis;
    fis.gidisZamani = TarihSaatBirlestir(q.value(QStringLiteral("FisGidisTS")).toDateTime(),
                                         saatOlarak(q.value(QStringLiteral("Gidis")).toString()));
    fis.donusZamani = TarihSaatBirlestir(q.value(QStringLiteral("FisDonusTS")).toDateTime(),
                                         saatOlarak(q.value(QStringLiteral("Donus")).toString()));
    fis.deviceId = q.value(QStringLiteral("DeviceID"));
    fis.kayitNo = q.value(QStringLiteral("KayitNo")).toLongLong();
    fis.plaka = q.value(QStringLiteral("Plaka")).toString();
    return fis;
}

// A ticket that could not be marked cancelled keeps its trip: removing the trip of a valid ticket
// would leave the two out of step. No rows changed (another desk cancelled it meanwhile) is no failure.
bool FisKontrol::iptalEt(qint64 kayitNo, QString* hata) {
    QString neden;
    if (calistir(FisIptalMetni(kayitNo), &neden)) return true;
    // With no hata the error is shown at once; with one, the caller decides how to report it.
    if (hata)
        *hata = neden;
    else
        hataGoster(DbError(neden));
    return false;
}

bool FisKontrol::EskiFisSilme(int hatNo, const QString& gidis, const QDateTime& tarih, bool sor) {
    temizlikHatasi_.clear();
    IptalEdilecek fis;
    try {
        // dd.MM.yyyy becomes yyyy-MM-dd by slicing at positions 6, 3 and 0.
        const QString k = KisaTarih(tarih.date());  // dd.MM.yyyy
        const QString tarihMetni =
            k.mid(6, 4) + QLatin1Char('-') + k.mid(3, 2) + QLatin1Char('-') + k.mid(0, 2);
        qryEskiKayit_.close();
        qryEskiKayit_.setParam(QStringLiteral("FirmaNo"), settings_.FirmaNo);
        qryEskiKayit_.setParam(QStringLiteral("HatNo"), hatNo);
        qryEskiKayit_.setParam(QStringLiteral("Gidis"), gidis);
        qryEskiKayit_.setParam(QStringLiteral("Tarih"), tarihMetni);
        qryEskiKayit_.open();
        // No valid ticket of this departure means nothing to cancel, and true lets the caller go
        // on.
        if (qryEskiKayit_.isEmpty()) return true;

        // Only the first ticket found is offered; any further ones stay as they are.
        qryEskiKayit_.first();
        if (sor) {
            const QString soru =
                QStringLiteral("DİKKAT! ") + qryEskiKayit_.value(QStringLiteral("Plaka")).toString() +
                QStringLiteral(" plakalı minibüs ") + gidis + QStringLiteral(" fişini daha önce almış. ") +
                QStringLiteral("\r\n") + QStringLiteral("Bu fişi iptal edip ") +
                qryPlaka_.value(QStringLiteral("plaka")).toString() + QStringLiteral(" plakalı minibüse ") +
                gidis + QStringLiteral(" fişini vermek ister misiniz?");
            if (!Messages::question(soru)) {
                Journal::write(QStringLiteral("Ret: aynı seferin fişi var (") +
                               qryEskiKayit_.value(QStringLiteral("Plaka")).toString() + QLatin1Char(' ') +
                               gidis + QStringLiteral("), cevap Hayır"));
                return false;
            }
        }
        fis = iptalEdilecek(qryEskiKayit_);
    } catch (const DbError& e) {
        hataGoster(e);
        return false;
    }

    // Done outside the try because iptalEt reports its own error. Trips are removed only after the
    // ticket is marked cancelled.
    if (!iptalEt(fis.kayitNo)) return false;
    Journal::write(QStringLiteral("İptal: fiş verme (aynı sefere yeni fiş), fiş no ") +
                   QString::number(fis.kayitNo));
    SeferiKaldir(fis.deviceId, fis.gidisZamani, fis.donusZamani);
    // A clean-up failure does not change the result: the ticket stays cancelled, and bildir, when
    // set, gets the first error text.
    if (!temizlikHatasi_.isEmpty() && bildir)
        bildir(fis.plaka + QLatin1Char(' ') + gidis + QStringLiteral(" fişi iptal edildi. ") +
               SeferKaldirilamadi(temizlikHatasi_));
    return true;
}

bool FisKontrol::gecerliMi(qint64 kayitNo) {
    qryFisKayitNo_.close();
    qryFisKayitNo_.setParam(QStringLiteral("KayitNo"), kayitNo);
    qryFisKayitNo_.setParam(QStringLiteral("FirmaNo"), settings_.FirmaNo);
    qryFisKayitNo_.open();
    // Valid means a row exists and its Durumu is 0, so a missing row counts as not valid.
    return !qryFisKayitNo_.isEmpty() && qryFisKayitNo_.value(QStringLiteral("Durumu")).toInt() == 0;
}

// By its own number, so the row the dispatcher sees is the one cancelled: the duplicate search
// above would find another valid ticket of the same departure first, or none at all once the plate
// has left the firm's vehicles.
bool FisKontrol::KayitNoIleFisSil(qint64 kayitNo, QString* hata) {
    temizlikHatasi_.clear();
    const auto basarisiz = [hata](const DbError& e) {
        if (hata)
            *hata = e.text();
        else
            hataGoster(e);
        return false;
    };
    IptalEdilecek fis;
    try {
        if (!gecerliMi(kayitNo)) return true;  // cancelled elsewhere meanwhile: nothing left to do
        // gecerliMi left qryFisKayitNo_ on the ticket's row, and iptalEdilecek reads it from
        // there.
        fis = iptalEdilecek(qryFisKayitNo_);
    } catch (const DbError& e) {
        return basarisiz(e);
    }
    if (!iptalEt(kayitNo, hata)) return false;
    try {
        // The database ran the update and kept the row valid (a rule of its own): no text to show
        // beyond the window's own "Fiş Silinemedi.".
        if (gecerliMi(kayitNo)) {
            if (hata) *hata = QStringLiteral("Veritabanı fişi geçerli bıraktı.");
            return false;
        }
    } catch (const DbError& e) {
        return basarisiz(e);
    }
    // A plate that is no longer a vehicle of the firm has no vehicle id to find its trip by.
    if (!fis.deviceId.isNull()) SeferiKaldir(fis.deviceId, fis.gidisZamani, fis.donusZamani);
    return true;
}

QString SeferKaldirilamadi(const QString& neden) {
    return QStringLiteral("Sefer kaydı takip servisinden kaldırılamadı: ") + neden;
}

// The four clean-ups of the tracking service, each on its own: one that fails does not stop the
// next. They wait for another program's lock once: after a wait that gave up, the rest do not wait
// again (four waits froze the window four times as long, to the same end).
void FisKontrol::SeferiKaldir(const QVariant& deviceId, const QDateTime& gidis, const QDateTime& donus) {
    temizlikHatasi_.clear();
    // The scope guard saves the caller's waiting mode and restores it on every exit, so turning it
    // off after a lock failure affects only this call.
    const bool bekler = db_.waitsForLocks();
    const auto geriAl = qScopeGuard([this, bekler] { db_.setWaitForLocks(bekler); });
    // The two log updates run first, departure then return, followed by the two deletes: four
    // statements in all.
    for (Query* q : {&qryTicketLogNull_, &qryTicketSil_}) {
        for (const QDateTime& zaman : {gidis, donus}) {
            try {
                q->setParam(QStringLiteral("DeviceID"), deviceId);
                q->setParam(QStringLiteral("RouteDate"), zaman);
                q->exec();
            } catch (const DbError& e) {
                // Only the first error text is kept for the caller; every failure is still
                // journaled.
                if (temizlikHatasi_.isEmpty()) temizlikHatasi_ = e.text();
                Journal::write(
                    QStringLiteral("İptal: %1 aracının %2 seferi takip servisinden kaldırılamadı: %3")
                        .arg(deviceId.toString(), zaman.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                             e.text()));
                if (e.kind() == DbError::Kind::Locked || e.kind() == DbError::Kind::Cancelled)
                    db_.setWaitForLocks(false);
            }
        }
    }
}

bool FisKontrol::YakinFisKontrol(const QString& gidis) {
    try {
        // Travel time: the largest stop offset of the line, in seconds.
        int w = 0;
        // At most ten stops are read, so only the columns Sure1 to Sure10 are used.
        const int durakSayisi = qMin(qryHatlar_.value(QStringLiteral("DurakSayisi")).toInt(), 10);
        for (int i = 1; i <= durakSayisi; ++i) {
            const int sure = qryHatlar_.value(QStringLiteral("Sure") + QString::number(i)).toInt();
            if (sure > w) w = sure;
        }
        // With SureTuru 1 the offsets are multiplied by 60 into seconds. A largest Sure of 45
        // gives w 2700, a window of 45 minutes on each side.
        if (qryHatlar_.value(QStringLiteral("SureTuru")).toInt() == 1) w *= 60;

        const QDate bugun = Clock::now().date();
        const QString tarihMetni = QString::number(bugun.year()) + QLatin1Char('-') +
                                   SifirDoldur(bugun.month(), 2) + QLatin1Char('-') +
                                   SifirDoldur(bugun.day(), 2);
        qryYakinKayit_.close();
        qryYakinKayit_.setParam(QStringLiteral("FirmaNo"), settings_.FirmaNo);
        qryYakinKayit_.setParam(QStringLiteral("Plaka"), qryPlaka_.value(QStringLiteral("plaka")).toString());
        // GidisTS is text: today's date as yyyy-MM-dd, a space, then gidis as given, e.g. "<today>
        // 07:40".
        qryYakinKayit_.setParam(QStringLiteral("GidisTS"), tarihMetni + QLatin1Char(' ') + gidis);
        qryYakinKayit_.setParam(QStringLiteral("SN1"), -w);
        qryYakinKayit_.setParam(QStringLiteral("SN2"), w);
        qryYakinKayit_.open();
        // No valid ticket of this plate in the window means the vehicle may take this departure.
        if (qryYakinKayit_.isEmpty()) return true;

        const QDateTime var = qryYakinKayit_.value(QStringLiteral("FisGidisTS")).toDateTime();
        Journal::write(QStringLiteral("Ret: yakın saatte fişi var: ") +
                       qryYakinKayit_.value(QStringLiteral("Plaka")).toString() + QLatin1Char(' ') +
                       KisaTarih(var.date()) + QLatin1Char(' ') + UzunSaat(var) +
                       QStringLiteral(" fişi var, ") + gidis +
                       QStringLiteral(" fişi alamaz (uyarı gösterildi)"));
        ikazGoster(
            qryYakinKayit_.value(QStringLiteral("Plaka")).toString() + QStringLiteral(" plakalı minibüsün"),
            KisaTarih(var.date()) + QLatin1Char(' ') + UzunSaat(var) + QStringLiteral(" fişi var."),
            KisaTarih(bugun) + QLatin1Char(' ') + gidis + QStringLiteral(" fişi alamaz."));
        return false;
    } catch (const DbError& e) {
        // A database error is shown and counts as a refusal, because the check returns false.
        hataGoster(e);
        return false;
    }
}

}  // namespace dolvera
