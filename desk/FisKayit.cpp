/*
 * Writes a departure ticket row, registers its two legs through the tracking service's stored
 * procedure, and opens ticket groups, all on the main window's shared queries and state held by
 * reference. FisKaydet runs before SeferKaydet, because each leg sends FisNo, the row number the
 * insert read back, and the device of qryPlaka's current row. A database refusal of a second valid
 * ticket is turned into a readable text instead of an error. GrupSec changes the shared GrupDurumu
 * that later legs send as group number and order.
 */
#include "FisKayit.h"

#include "Clock.h"
#include "Connection.h"
#include "GrupDurumu.h"
#include "GunAdlari.h"
#include "HatTarifeleri.h"
#include "Messages.h"
#include "Query.h"
#include "Settings.h"

namespace dolvera {

// All ten stop names and times are bound whatever the line's DurakSayisi. TarihSaat takes the
// server's clock, not the desk's.
QStringList qryFisKaydetLines() {
    return {
        QStringLiteral("INSERT INTO dbo.krv_tamsel_hareketfisi"),
        QStringLiteral("(TarihSaat, Plaka, HatNo, Gidis, Donus, FirmaNo, FisGidisRouteID, FisGidisTS, "
                       "FisDonusRouteID, FisDonusTS, drkSayisi,"),
        QStringLiteral(" drkAdi1,drkAdi2,drkAdi3,drkAdi4,drkAdi5,drkAdi6,drkAdi7,drkAdi8,drkAdi9,drkAdi10,"),
        QStringLiteral(" drkSaat1,drkSaat2,drkSaat3,drkSaat4,drkSaat5,drkSaat6,drkSaat7,drkSaat8,drkSaat9,"
                       "drkSaat10, progVersiyonu"),
        QStringLiteral(")"),
        QStringLiteral("VALUES"),
        QStringLiteral("(GETDATE(), :Plaka, :HatNo, :Gidis, :Donus, :FirmaNo, :FisGidisRouteID, :FisGidisTS, "
                       ":FisDonusRouteID, :FisDonusTS, :drkSayisi,"),
        QStringLiteral(" :drkAdi1,:drkAdi2,:drkAdi3,:drkAdi4,:drkAdi5,:drkAdi6,:drkAdi7,:drkAdi8,:drkAdi9,"
                       ":drkAdi10,"),
        QStringLiteral(" :drkSaat1,:drkSaat2,:drkSaat3,:drkSaat4,:drkSaat5,:drkSaat6,:drkSaat7,:drkSaat8,"
                       ":drkSaat9,:drkSaat10, :progVersiyonu"),
        QStringLiteral(")"),
    };
}

QStringList insGrupLines() {
    return {
        QStringLiteral("INSERT INTO [dbo].[krv_FisGrup]"),
        QStringLiteral("           ([FirmaNo],[GrupType],[TarihSaat])"),
        QStringLiteral("     VALUES(:FirmaNo, :GrupType, GetDate())"),
    };
}

// The DATEADD shifts the local :RouteDate by the server's current local-to-UTC difference in
// minutes. At UTC+3 the DATEDIFF gives -180, so 08:00 local matches a row stored at 05:00.
QStringList qryMaxLines() {
    return {
        QStringLiteral("SELECT Max(Id) AS SonBiletNo FROM Tracking.RouteTicket WITH (NOLOCK)"),
        QStringLiteral("WHERE DeviceId = :DeviceId"),
        QStringLiteral(
            "  AND RouteDate = DATEADD(MINUTE, DATEDIFF(MINUTE, GETDATE(), GETUTCDATE()), :RouteDate)"),
    };
}

QStringList qryFisSahibiLines() {
    return {
        QStringLiteral("SELECT TOP(1) Plaka, TarihSaat FROM dbo.krv_tamsel_hareketfisi WITH (NOLOCK)"),
        QStringLiteral("WHERE FirmaNo = :FirmaNo AND HatNo = :HatNo AND Gidis = :Gidis"),
        QStringLiteral("  AND FisGidisTS = :FisGidisTS AND Durumu = 0"),
        QStringLiteral("ORDER BY KayitNo"),
    };
}

// Either test is enough: the index name in any letter case, or the exact SQLite message with its
// four columns in this order. Any other text, including another constraint's, gives false.
bool CiftFisReddi(const QString& hataMetni) {
    // SQL Server (2601) names the index in any language; SQLite names the index's columns.
    static const QString sqlite = QStringLiteral(
        "UNIQUE constraint failed: krv_tamsel_hareketfisi.FirmaNo, krv_tamsel_hareketfisi.HatNo, "
        "krv_tamsel_hareketfisi.Gidis, krv_tamsel_hareketfisi.FisGidisTS");
    return hataMetni.contains(QLatin1String(kCiftFisIndeksi), Qt::CaseInsensitive) ||
           hataMetni.contains(sqlite);
}

namespace {

// A slot without a stop name or time gives a null text, which would be stored as NULL.
QString bosDegil(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

int hatNumarasiOku(const QString& hatNo) {
    bool ok = false;
    const int n = hatNo.trimmed().toInt(&ok);
    if (!ok) throw DbError(QStringLiteral("'%1' geçerli bir hat numarası değil.").arg(hatNo));
    return n;
}

}  // namespace

FisKayit::FisKayit(Connection& db, Query& qryHatlar, Query& qryPlaka, HatTarifeleri& tarifeler,
                   GrupDurumu& grup, const LocalSettings& settings, QString programVersiyonu)
    : db_(db),
      qryHatlar_(qryHatlar),
      qryPlaka_(qryPlaka),
      tarifeler_(tarifeler),
      grup_(grup),
      settings_(settings),
      programVersiyonu_(std::move(programVersiyonu)) {}

bool FisKayit::FisKaydet(const QString& plaka, const QString& hatNo, const QString& gidis,
                         const QString& donus, int gidisRotaId, int donusRotaId, const QDateTime& gidisTS,
                         const QDateTime& donusTS) {
    const HatTarifesi& hat = tarifeler_.hat(tarifeler_.SeciliHat);
    const int hatNumarasi = hatNumarasiOku(hatNo);
    Query q(db_, QStringLiteral("qryFisKaydet"), qryFisKaydetLines());
    q.setParam(QStringLiteral("Plaka"), plaka);
    q.setParam(QStringLiteral("HatNo"), hatNumarasi);
    q.setParam(QStringLiteral("Gidis"), gidis);
    q.setParam(QStringLiteral("Donus"), donus);
    q.setParam(QStringLiteral("FirmaNo"), settings_.FirmaNo);
    q.setParam(QStringLiteral("FisGidisRouteID"), gidisRotaId);
    q.setParam(QStringLiteral("FisGidisTS"), gidisTS);
    q.setParam(QStringLiteral("FisDonusRouteID"), donusRotaId);
    q.setParam(QStringLiteral("FisDonusTS"), donusTS);
    q.setParam(QStringLiteral("drkSayisi"), hat.DurakSayisi);
    q.setParam(QStringLiteral("progVersiyonu"), programVersiyonu_);
    // Slots past DurakSayisi are bound too. bosDegil turns their null name or time into empty
    // text.
    for (int k = 1; k <= kDurakKapasitesi; ++k) {
        q.setParam(QStringLiteral("drkAdi%1").arg(k), bosDegil(hat.durakAdi(k)));
        q.setParam(QStringLiteral("drkSaat%1").arg(k), bosDegil(hat.DurakSaati(hat.AktifSefer, k)));
    }
    // Both are reset before the insert, so a refused or failing insert never leaves the previous
    // ticket's number or refusal text behind.
    FisNo = -1;
    reddetmeMetni_.clear();
    try {
        FisNo = int(q.execInsert(QStringLiteral("KayitNo")));
    } catch (const DbError& e) {
        // Any other database error leaves FisNo at -1 and goes on to the caller.
        if (!CiftFisReddi(e.text())) throw;
        reddetmeMetni_ = reddetmeMetniYaz(
            hatNumarasi, hat.HatNo == hatNumarasi ? hat.HatAdi.toString().trimmed() : QString(), gidis,
            gidisTS);
        return false;
    }
    return true;
}

QString FisKayit::reddetmeMetniYaz(int hatNumarasi, const QString& hatAdi, const QString& gidis,
                                   const QDateTime& gidisTS) {
    const QString sefer = QStringLiteral("%1 numaralı hattın%2 %3 tarihli %4 seferi")
                              .arg(QString::number(hatNumarasi),
                                   hatAdi.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(hatAdi),
                                   KisaTarih(gidisTS.date()), gidis);
    // The holder may be a ticket whose plate has left the firm: the duplicate check cannot see it and
    // offers no cancellation, so the dispatcher has to be told which ticket blocks and where it goes.
    QString plaka;
    QDateTime verildi;
    try {
        Query q(db_, QStringLiteral("qryFisSahibi"), qryFisSahibiLines());
        q.setParam(QStringLiteral("FirmaNo"), settings_.FirmaNo);
        q.setParam(QStringLiteral("HatNo"), hatNumarasi);
        q.setParam(QStringLiteral("Gidis"), gidis);
        q.setParam(QStringLiteral("FisGidisTS"), gidisTS);
        q.open();
        if (!q.eof()) {
            plaka = q.value(QStringLiteral("Plaka")).toString();
            verildi = q.value(QStringLiteral("TarihSaat")).toDateTime();
        }
    } catch (const DbError&) {
        // The refusal stands either way; only its holder stays unnamed.
    }
    // A null plate, meaning no row was found or the lookup failed, selects the sentence that names
    // no holder.
    const QString sahibi = plaka.isNull()
                               ? QStringLiteral(" için geçerli bir fiş zaten var.")
                               : QStringLiteral(" için ") + plaka + QStringLiteral(" plakalı araca ") +
                                     KisaTarih(verildi.date()) + QLatin1Char(' ') + UzunSaat(verildi) +
                                     QStringLiteral(" saatinde verilmiş geçerli bir fiş var.");
    return sefer + sahibi +
           QStringLiteral(
               " Fiş verilmedi.\r\nBu sefere fiş vermek için önce o fişi \"Günlük Fiş Listesi\" "
               "penceresinden iptal ediniz.");
}

bool FisKayit::SeferKaydet(const QString& hatNo, const QString& gidis, const QString& donus) {
    try {
        // locate moves qryHatlar's current row to the line, and the route ids are read from that
        // row. A line that is not found returns false with no message.
        if (!qryHatlar_.isOpen()) qryHatlar_.open();
        if (!qryHatlar_.locate(QStringLiteral("HatNo"), hatNo)) return false;
        const int gidisRotasi = qryHatlar_.value(QStringLiteral("GidisRotaID")).toInt();
        const int donusRotasi = qryHatlar_.value(QStringLiteral("DonusRotaID")).toInt();
        // Both legs are dated today. RotaSeferKaydet catches and reports its own errors, so a
        // failing leg does not stop the other leg and does not change the true result.
        RotaSeferKaydet(gidisRotasi, gidis, Clock::now());
        RotaSeferKaydet(donusRotasi, donus, Clock::now());
    } catch (const DbError& e) {
        Messages::warning(QStringLiteral("DİKKAT! Sefer kayıt hatası:") + e.text());
        return false;
    }
    return true;
}

int FisKayit::RotaSeferKaydet(int rotaId, const QString& saat, const QDateTime& gun) {
    // A route id of zero or less means the leg has no route, so nothing is sent and no message is
    // shown.
    if (rotaId <= 0) return -1;
    try {
        // Text as the service expects it; the server dialect sends it as a date-time value.
        const QString routeDate = gun.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + saat;
        // The device comes from qryPlaka's current row, so the vehicle picked in the list must
        // still be current. A null id is raised here and reported by the catch below.
        const QVariant deviceId = qryPlaka_.value(QStringLiteral("deviceid"));
        if (deviceId.isNull()) throw DbError(QStringLiteral("Araç listesinde seçili araç yok."));
        StoredProc sp(db_, QString::fromLatin1(kSeferKayitProseduru));
        sp.setParam(QStringLiteral("DeviceId"), deviceId.toLongLong());
        sp.setParam(QStringLiteral("RouteDate"), routeDate);
        sp.setParam(QStringLiteral("RouteId"), rotaId);
        sp.setParam(QStringLiteral("GroupNo"), grup_.GrupNo);
        sp.setParam(QStringLiteral("GroupOrderNumber"), grup_.GrupSiraNo);
        // FisNo is -1 here when the last FisKaydet was refused or failed, or when none has run
        // yet.
        sp.setParam(QStringLiteral("RefFisKayitNo"), FisNo);
        sp.exec();

        Query qryMax(db_, QStringLiteral("qryMax"), qryMaxLines());
        qryMax.setParam(QStringLiteral("DeviceId"), deviceId.toLongLong());
        qryMax.setParam(QStringLiteral("RouteDate"), routeDate);
        qryMax.open();
        const QVariant no = qryMax.value(QStringLiteral("SonBiletNo"));
        return no.isNull() ? -1 : no.toInt();
    } catch (const DbError& e) {
        Messages::error(QStringLiteral("HATA:") + e.text());
        return -1;
    }
}

int FisKayit::GrupAc() {
    try {
        Query ins(db_, QStringLiteral("insGrup"), insGrupLines());
        ins.setParam(QStringLiteral("FirmaNo"), settings_.FirmaNo);
        ins.setParam(QStringLiteral("GrupType"), grup_.GrupType);
        return int(ins.execInsert(QStringLiteral("GrupNo")));
    } catch (const DbError&) {
        return kGrupYok;
    }
}

void FisKayit::GrupSec(int n) {
    grup_.GrupType = n;
    // GrupSiraNo restarts at 1 for each new group. If GrupAc fails, GrupNo becomes 0 while the
    // type and counter still change.
    grup_.GrupSiraNo = 1;
    grup_.GrupNo = GrupAc();
}

QString GrupSayaci(const GrupDurumu& grup) {
    return QString::asprintf("%d / %d", grup.GrupType, grup.GrupSiraNo);
}

}  // namespace dolvera
