/*
 * Fills an embedded SQLite database with generated bench data, building nearly every row inside
 * SQL with recursive CTEs and INSERT … SELECT. For each firm, writeLines inserts lines, day plans
 * and one row per daily departure into the temp table bench_dep, and writeVehicles inserts the
 * fleet. writeHistory then copies bench_dep into bench_slot, which numbers a day's departures in
 * time order. Tickets are mapped onto those slot numbers counting back from now, and trips are
 * derived from the written tickets. The steps must run in that order. Indexes are dropped and
 * user_version is set to 1 so the next open treats the file as the older schema.
 */
#include "TicketHistory.h"

#include "Query.h"

namespace bench {
namespace {

using dolvera::Connection;
using dolvera::Query;

// 300 minutes after midnight, which is the first departure at 05:00.
constexpr int kFirstMinute = 5 * 60;
constexpr int kIssuedBefore = 5;  // minutes between a ticket and its departure

void exec(Connection& db, const QString& sql) {
    Query q(db, QStringLiteral("history"), {sql});
    q.exec();
}

// Returns the first column of the first row.
qint64 scalar(Connection& db, const QString& sql) {
    Query q(db, QStringLiteral("history"), {sql});
    q.open();
    return q.value(0, 0).toLongLong();
}

// For example, firm 2 vehicle 0 gives 20001. The ticket SQL in writeTickets computes the same
// value inline, so the two formulas must stay in step.
int deviceId(int firmaNo, int vehicle) {
    return firmaNo * 10000 + vehicle + 1;
}

// "HH:MM" of the minute column dk plus offset minutes, within the day.
QString timeText(int offset) {
    // Builds an SQL expression, not a value, and it wraps past midnight. For example, dk 1430 with
    // offset 45 gives 1475, which yields hour 24 % 24 = 0 and minute 35, so the text is "00:35".
    return QStringLiteral("printf('%02d:%02d', (dk + %1) / 60 % 24, (dk + %1) % 60)").arg(offset);
}

// A date-time text of the day gun plus the minute expression.
QString dateTimeText(const QString& minutes) {
    // Minutes past 1440 roll into the next day. For example, minutes 295 gives 04:55 of the day
    // gun.
    return QStringLiteral("strftime('%Y-%m-%d %H:%M:00.000', gun, '+' || (%1) || ' minutes')").arg(minutes);
}

void writeLines(Connection& db, const Firm& f) {
    QString sure, adlar, sureDegerleri, adDegerleri, drk, drkDegerleri;
    // The stop offsets are (k - 1) * 5, that is 0, 5, …, 45.
    for (int k = 1; k <= kStops; ++k) {
        sure += QStringLiteral(", Sure%1").arg(k);
        adlar += QStringLiteral(", DurakAdi%1").arg(k);
        sureDegerleri += QStringLiteral(", %1").arg((k - 1) * kStopMinutes);
        adDegerleri += QStringLiteral(", 'Durak %1'").arg(k);
    }
    // The plan table has ten Drk columns whatever kStops is, and any column past kStops is filled
    // with 0.
    for (int k = 1; k <= 10; ++k) {
        drk += QStringLiteral(", Drk%1").arg(k);
        drkDegerleri += QStringLiteral(", %1").arg(k <= kStops ? (k - 1) * kStopMinutes : 0);
    }
    // k yields 1 .. lines, so each line gets the number firmaNo * 100 + n, its outbound route
    // HatNo * 10 + 1 and its return route HatNo * 10 + 2.
    exec(db, QStringLiteral(
                 "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < %1) "
                 "INSERT INTO krv_tamsel_hatlar (KayitNo, HatNo, GidisRotaID, DonusRotaID, GunKodu, "
                 "DurakSayisi, GidisDurakNo, DonusDurakNo%2%3, HatAdi, HatKisaAdi, FirmaNo, HatSiraNo, "
                 "SureTuru) SELECT %4 * 100 + n, %4 * 100 + n, (%4 * 100 + n) * 10 + 1, "
                 "(%4 * 100 + n) * 10 + 2, 1, %5, 1, %5%6%7, 'Hat ' || (%4 * 100 + n), "
                 "'H' || (%4 * 100 + n), %4, n, 1 FROM k")
                 .arg(f.lines)
                 .arg(sure, adlar)
                 .arg(f.firmaNo)
                 .arg(kStops)
                 .arg(sureDegerleri, adDegerleri));
    // Each of the firm's lines gets one plan for each of day codes 1, 2 and 3.
    exec(db, QStringLiteral("INSERT INTO krv_tamsel_pro_kalkisplani (HatNo, GunKodu, SureDK, BaslamaSaati%1, "
                            "FirmaNo) SELECT HatNo, g.n, %2, '1899-12-30 05:00:00.000'%3, FirmaNo FROM "
                            "krv_tamsel_hatlar, (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3) g "
                            "WHERE FirmaNo = %4")
                 .arg(drk)
                 .arg(f.everyMinutes)
                 .arg(drkDegerleri)
                 .arg(f.firmaNo));
    // Departure minutes run from 300 in steps of everyMinutes while they stay below 1440. With a
    // step of 6 that is 300 … 1434, which is 190 departures per line.
    exec(db,
         QStringLiteral("WITH RECURSIVE d(m) AS (SELECT %1 UNION ALL SELECT m + %2 FROM d WHERE m + %2 < "
                        "1440) INSERT INTO bench_dep SELECT FirmaNo, HatNo, m, %3 FROM krv_tamsel_hatlar, d "
                        "WHERE FirmaNo = %4")
             .arg(kFirstMinute)
             .arg(f.everyMinutes)
             .arg(f.vehicles)
             .arg(f.firmaNo));
}

// One statement for the whole fleet: one write to the disk.
void writeVehicles(Connection& db, const Firm& f) {
    // The whole fleet goes into a single VALUES list. Plates and cards are built by plate() and
    // card() and are inserted inside single quotes.
    QStringList rows;
    for (int v = 0; v < f.vehicles; ++v)
        rows << QStringLiteral("(%1, '%2', '%3', %4)")
                    .arg(deviceId(f.firmaNo, v))
                    .arg(plate(f.firmaNo, v), card(f.firmaNo, v))
                    .arg(f.firmaNo);
    exec(db, QStringLiteral("INSERT INTO Stock_Device (Id, LicensePlate, CardID, FirmId) VALUES ") +
                 rows.join(QStringLiteral(", ")));
}

// Ticket i counts back from the newest (0): j = i + shift runs over the slots of a day from the
// last departure down, shift skipping today's departures at or after now.
void writeTickets(Connection& db, const History& h, int perDay, int shift) {
    QString stopColumns, stopValues;
    for (int k = 1; k <= kStops; ++k) {
        stopColumns += QStringLiteral(", drkAdi%1, drkSaat%1").arg(k);
        stopValues += QStringLiteral(", 'Durak %1', %2").arg(k).arg(timeText((k - 1) * kStopMinutes));
    }
    // The n rows give k = 0 .. tickets - 1, and from them i = tickets - 1 - k and j = i + shift.
    // Slot n = perDay - j % perDay walks the day's departures backwards, and j / perDay is the
    // number of days back. For example, with perDay 100 and shift 40, i = 0 lands on slot 60 today
    // and i = 60 lands on slot 100 of the day before. Vehicles are assigned round-robin through i
    // % vehicles. Durumu is true when i % cancelEvery = cancelEvery - 1, so with 50 the tickets i
    // = 49, 99, … are cancelled.
    const QString sql =
        QStringLiteral(
            "WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < %1), "
            "t AS (SELECT x.i, s.FirmaNo, s.HatNo, s.dk, s.FirmaNo * 10000 + x.i % s.vehicles + 1 AS device, "
            "date('%2', '-' || (x.j / %3) || ' days') AS gun FROM (SELECT %1 - k AS i, %1 - k + %4 AS j "
            "FROM n) x CROSS JOIN bench_slot s ON s.n = %3 - x.j % %3) "
            "INSERT INTO krv_tamsel_hareketfisi (TarihSaat, Plaka, HatNo, Gidis, Donus, Durumu, FirmaNo, "
            "FisGidisRouteID, FisGidisTS, FisDonusRouteID, FisDonusTS, drkSayisi%5, progVersiyonu) "
            "SELECT %6, d.LicensePlate, t.HatNo, %7, %8, t.i % %9 = %9 - 1, t.FirmaNo, t.HatNo * 10 + 1, "
            "%10, "
            "t.HatNo * 10 + 2, %11, %12%13, '2.1.4.0' FROM t CROSS JOIN Stock_Device d ON d.Id = t.device")
            // One pass: the texts put in carry printf and strftime formats of their own.
            .arg(QString::number(h.tickets - 1), h.now.date().toString(Qt::ISODate), QString::number(perDay),
                 QString::number(shift), stopColumns,
                 dateTimeText(QStringLiteral("dk - %1").arg(kIssuedBefore)), timeText(0),
                 timeText(kTripMinutes), QString::number(h.cancelEvery), dateTimeText(QStringLiteral("dk")),
                 dateTimeText(QStringLiteral("dk + %1").arg(kTripMinutes)), QString::number(kStops),
                 stopValues);
    exec(db, sql);
}

// Both legs of every valid ticket as the tracking service holds them: in UTC, outbound first.
void writeTrips(Connection& db, const History& h) {
    // Local ticket times become UTC by subtracting the zone offset. For example, an offset of +3 h
    // gives '-10800 seconds'.
    const QString utc = QStringLiteral(
                            "strftime('%Y-%m-%d %H:%M:%S.000', CASE L.leg WHEN 0 THEN A.FisGidisTS "
                            "ELSE A.FisDonusTS END, '%1 seconds')")
                            .arg(-h.now.offsetFromUtc());
    // Cross-joining two legs yields two rows per valid ticket (Durumu = 0). The device is found
    // again through the firm and the plate.
    const QString from = QStringLiteral(
        " FROM krv_tamsel_hareketfisi A CROSS JOIN (SELECT 0 AS leg UNION ALL SELECT 1) L CROSS JOIN "
        "Stock_Device d ON d.FirmId = A.FirmaNo AND d.LicensePlate = A.Plaka WHERE A.Durumu = 0");
    const QString route =
        QStringLiteral("CASE L.leg WHEN 0 THEN A.FisGidisRouteID ELSE A.FisDonusRouteID END");
    exec(db, QStringLiteral("INSERT INTO Tracking_RouteTicket (DeviceId, RouteDate, RouteId, GroupNo, "
                            "GroupOrderNumber, RefFisKayitNo) SELECT d.Id, %1, %2, 0, 1, A.KayitNo")
                     .arg(utc, route) +
                 from);
    exec(db, QStringLiteral("INSERT INTO Tracking_RouteLog (DeviceId, RouteDate, RouteId, RefFisKayitNo) "
                            "SELECT d.Id, %1, %2, A.KayitNo")
                     .arg(utc, route) +
                 from);
}

}  // namespace

// For example, firm 1 vehicle 0 gives "17 TK 1000".
QString plate(int firmaNo, int vehicle) {
    return QStringLiteral("%1 TK %2").arg(16 + firmaNo, 2, 10, QLatin1Char('0')).arg(1000 + vehicle);
}

// For example, firm 2 vehicle 255 gives "020000FF".
QString card(int firmaNo, int vehicle) {
    return QStringLiteral("%1%2")
        .arg(firmaNo, 2, 16, QLatin1Char('0'))
        .arg(vehicle, 6, 16, QLatin1Char('0'))
        .toUpper();
}

Written writeHistory(Connection& db, const History& h) {
    // Written as by an older program: the next open builds these, as it does for such a file.
    for (const char* index :
         {"IX_krv_tamsel_hareketfisi_FirmaNo_TarihSaat", "IX_krv_tamsel_hareketfisi_HatNo_FisGidisTS",
          "IX_krv_tamsel_hareketfisi_Plaka_FisGidisTS", "UX_krv_tamsel_hareketfisi_ValidDeparture",
          "IX_Tracking_RouteTicket_DeviceId_RouteDate", "IX_Tracking_RouteLog_DeviceId_RouteDate"})
        exec(db, QStringLiteral("DROP INDEX IF EXISTS ") + QLatin1String(index));
    // bench_dep collects every firm's departures: one row per line and minute.
    exec(db, QStringLiteral("CREATE TEMP TABLE bench_dep (FirmaNo INTEGER, HatNo INTEGER, dk INTEGER, "
                            "vehicles INTEGER)"));
    // Because n is INTEGER PRIMARY KEY it is the rowid, so rows inserted into the empty table in
    // ORDER BY dk, HatNo are numbered 1 .. N in time order, and writeTickets depends on that
    // numbering.
    exec(db, QStringLiteral("CREATE TEMP TABLE bench_slot (n INTEGER PRIMARY KEY, FirmaNo INTEGER, HatNo "
                            "INTEGER, dk INTEGER, vehicles INTEGER)"));
    for (const Firm& f : h.firms) {
        writeLines(db, f);
        writeVehicles(db, f);
    }
    // The departures of a day in time order.
    exec(db,
         QStringLiteral("INSERT INTO bench_slot (FirmaNo, HatNo, dk, vehicles) SELECT FirmaNo, HatNo, dk, "
                        "vehicles FROM bench_dep ORDER BY dk, HatNo"));
    Written w;
    w.departuresPerDay = int(scalar(db, QStringLiteral("SELECT COUNT(*) FROM bench_slot")));
    // Counts today's departures strictly before now. With now at 12:00 (43200 s), a line running
    // every 6 minutes from 300 has (720 - 300) / 6 = 70 such departures.
    const int before = int(scalar(db, QStringLiteral("SELECT COUNT(*) FROM bench_slot WHERE dk * 60 < %1")
                                          .arg(h.now.time().msecsSinceStartOfDay() / 1000)));
    // shift is the number of departures at or after now, and those slots get no ticket.
    const int shift = w.departuresPerDay - before;
    writeTickets(db, h, w.departuresPerDay, shift);
    if (h.trips) writeTrips(db, h);
    // The largest j is tickets - 1 + shift, so the days covered are that value divided by perDay,
    // plus today. For example, with 1000 tickets, shift 40 and perDay 100, the result is 1039 /
    // 100 + 1 = 11.
    w.days = (h.tickets - 1 + shift) / w.departuresPerDay + 1;
    exec(db, QStringLiteral("DROP TABLE bench_slot"));
    exec(db, QStringLiteral("DROP TABLE bench_dep"));
    // Version 1 marks the file as the older schema for the next open.
    exec(db, QStringLiteral("PRAGMA user_version = 1"));
    return w;
}

}  // namespace bench
