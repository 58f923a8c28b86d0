/*
 * Builds an issuing desk on a fresh embedded database, without the main window: settings, line and
 * vehicle queries, the timetable slots, the group state and the ticket recorder all wired
 * together. The constructor inserts two vehicles and two lines for firm 1, opens both queries
 * filtered by the settings, puts the vehicle list on kPlaka and selects slot 1. kaydet runs the
 * record step for the selected slot's current departure. satirlar and seferler read rows back so
 * tests can compare trips as short text lines, and gecerliFisler counts valid tickets.
 */
#pragma once

// The desk as the main window holds it for issuing, on a fresh embedded database with the clock fixed
// by the test: line 12 "Merkez - Sanayi" (routes 501/502) and line 14 (route 601, no return route) of
// firm 1, two vehicles, the vehicle list on kPlaka and slot 1 the selected line.
#include "DeskStatements.h"
#include "FisKayit.h"
#include "GrupDurumu.h"
#include "HatTarifeleri.h"
#include "Query.h"
#include "Settings.h"
#include "TestDb.h"

#include <QDateTime>

namespace masa {

using namespace dolvera;

inline const QDate kBugun(2021, 3, 25);
inline const QString kPlaka = QStringLiteral("17 TK 1021");
inline const QString kVersiyon = QStringLiteral("2.1.4.0");
inline constexpr int kCihaz = 1;  // Stock.Device.Id of kPlaka

inline int saniye(const QString& saat) {
    // Five characters are read as "HH:mm", anything else as "HH:mm:ss": "07:30" gives 27000.
    const QTime t = QTime::fromString(saat, saat.size() == 5 ? "HH:mm" : "HH:mm:ss");
    return t.msecsSinceStartOfDay() / 1000;
}

// Members are built in declaration order. t comes first because both queries use *t.db, and kayit
// comes last because it keeps references to all the others.
struct Masa {
    TestDb t;
    LocalSettings ayar;
    Query qryHatlar{*t.db, QStringLiteral("qryHatlar"), qryHatlarLines()};
    Query qryPlaka{*t.db, QStringLiteral("qryPlaka"), qryPlakaLines()};
    HatTarifeleri tarifeler;
    GrupDurumu grup;
    FisKayit kayit{*t.db, qryHatlar, qryPlaka, tarifeler, grup, ayar, kVersiyon};

    Masa() {
        // The firm is set before the beforeOpen hooks run, so both queries are filtered to firm 1.
        ayar.FirmaNo = 1;
        t.exec("INSERT INTO Stock.Device (LicensePlate, CardID, FirmId) VALUES (:P, 'A1', 1)",
               {{"P", kPlaka}});
        t.exec("INSERT INTO Stock.Device (LicensePlate, CardID, FirmId) VALUES ('17 TK 2042', 'B2', 1)");
        hat(12, 501, 502, QStringLiteral("Merkez - Sanayi"));
        hat(14, 601, 0, QStringLiteral("Garaj - Liman"));
        qryHatlar.beforeOpen = [this](Query& q) { qryHatlarBeforeOpen(q, ayar); };
        qryPlaka.beforeOpen = [this](Query& q) { qryPlakaBeforeOpen(q, ayar); };
        qryHatlar.open();
        qryPlaka.open();
        // The current vehicle row must be kPlaka, because issuing reads the vehicle from this
        // query's position.
        qryPlaka.locate(QStringLiteral("plaka"), kPlaka);
        secili(12, 1, {QStringLiteral("Merkez"), QStringLiteral("Çarşı"), QStringLiteral("Sanayi")},
               QStringLiteral("07:30"), QStringLiteral("08:10"), {0, 10, 25});
    }

    void hat(int hatNo, int gidisRota, int donusRota, const QString& ad) {
        t.exec(
            "INSERT INTO dbo.krv_tamsel_hatlar (KayitNo, HatNo, GidisRotaID, DonusRotaID, GunKodu, "
            "DurakSayisi, GidisDurakNo, DonusDurakNo, HatAdi, FirmaNo, HatSiraNo, SureTuru)\n"
            "VALUES (:H, :H, :G, :D, 1, 3, 1, 3, :A, 1, :H, 1)",
            {{"H", hatNo}, {"G", gidisRota}, {"D", donusRota}, {"A", ad}});
    }

    // Slot 1 selected, holding one departure of the line: stop k passed kalkis + dakikalar[k-1].
    void secili(int hatNo, int sureTuru, const QStringList& duraklar, const QString& kalkis,
                const QString& donus, const QList<int>& dakikalar) {
        // Only a single departure is filled. With kalkis "07:30" and dakikalar {0, 10, 25}, the
        // stops get 27000, 27600 and 28500 seconds. Any hatNo other than 12 is named "Garaj -
        // Liman".
        HatTarifesi& h = tarifeler.hat(1);
        h.temizle();
        h.HatNo = hatNo;
        h.HatAdi.set(hatNo == 12 ? QStringLiteral("Merkez - Sanayi") : QStringLiteral("Garaj - Liman"));
        h.SureTuru = sureTuru;
        h.DurakSayisi = int(duraklar.size());
        for (int k = 0; k < duraklar.size(); ++k) h.DurakAdi[k].set(duraklar[k]);
        h.SeferSayisi = 1;
        h.AktifSefer = 1;
        h.Seferler[0].kalkis = saniye(kalkis);
        h.Seferler[0].donus = saniye(donus);
        for (int k = 0; k < dakikalar.size(); ++k)
            h.Seferler[0].durak[k] = saniye(kalkis) + dakikalar[k] * 60;
        tarifeler.HatSayisi = 1;
        tarifeler.SeciliHat = 1;
    }

    // The record step of the issuing flow for the selected slot's current departure.
    bool kaydet(const QString& plaka = kPlaka, const QDate& gun = kBugun) {
        // The times come from the active departure of the selected slot. The line row is located
        // by HatNo to fetch its two route IDs. The issuing date-times are gun plus those departure
        // and return times.
        const HatTarifesi& h = tarifeler.hat(tarifeler.SeciliHat);
        const QString gidis = h.KalkisSaati(h.AktifSefer);
        const QString donus = h.DonusSaati(h.AktifSefer);
        qryHatlar.locate(QStringLiteral("HatNo"), h.HatNo);
        return kayit.FisKaydet(plaka, QString::number(h.HatNo), gidis, donus,
                               qryHatlar.value(QStringLiteral("GidisRotaID")).toInt(),
                               qryHatlar.value(QStringLiteral("DonusRotaID")).toInt(),
                               QDateTime(gun, QTime(0, 0).addSecs(saniye(gidis))),
                               QDateTime(gun, QTime(0, 0).addSecs(saniye(donus))));
    }

    QList<QVariantList> satirlar(const QString& sql, const QStringList& kolonlar) {
        // Each line of sql becomes one line of the query. Columns are then looked up by name for
        // every row.
        Query q(*t.db, QStringLiteral("oku"), sql.split('\n'));
        q.open();
        QList<QVariantList> out;
        for (int r = 0; r < q.recordCount(); ++r) {
            QVariantList satir;
            for (const QString& k : kolonlar) satir << q.value(r, q.columnIndex(k));
            out << satir;
        }
        return out;
    }

    // "RouteId RouteDate GroupNo/GroupOrderNumber Ref" of every trip row, in insert order.
    QStringList seferler(const QString& tablo = QStringLiteral("Tracking.RouteTicket")) {
        QStringList out;
        // Tables other than RouteTicket have no group columns, so Id fills those two places and
        // the group part is left out of the text.
        const bool ticket = tablo.endsWith(QLatin1String("RouteTicket"));
        const QString sql = "SELECT * FROM " + tablo + " ORDER BY Id";
        for (const QVariantList& s :
             satirlar(sql, {"DeviceId", "RouteId", "RouteDate", "RefFisKayitNo", ticket ? "GroupNo" : "Id",
                            ticket ? "GroupOrderNumber" : "Id"})) {
            // The reference reads "ref=fis" when it equals the recorder's last FisNo, otherwise it
            // shows the raw value.
            QString satir = QStringLiteral("%1 %2 %3 ref%4")
                                .arg(s[0].toInt())
                                .arg(s[1].toInt())
                                .arg(s[2].toDateTime().toString("HH:mm:ss"))
                                .arg(s[3].toInt() == kayit.FisNo ? QStringLiteral("=fis") : s[3].toString());
            if (ticket) satir += QStringLiteral(" g%1/%2").arg(s[4].toInt()).arg(s[5].toInt());
            out << satir;
        }
        return out;
    }

    int gecerliFisler() {
        // Counts tickets whose Durumu is 0.
        return t.scalar("SELECT COUNT(*) FROM dbo.krv_tamsel_hareketfisi WHERE Durumu = 0").toInt();
    }
};

}  // namespace masa
