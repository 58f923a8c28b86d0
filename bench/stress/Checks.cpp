// What must hold after the desks issued on one database: one valid ticket per departure, every
// ticket number the desk held its own row's, every ticket with its trip legs and its printout.
#include "Connection.h"
#include "FisKayit.h"
#include "Query.h"
#include "Stress.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <memory>

namespace stress {
namespace {

using dolvera::Connection;
using dolvera::Query;

// Faults::add counts every fault but keeps the text of only the first five, so eight faults read
// as "what: 8 (a; b; c; d; e)".
constexpr int kExamples = 5;  // faults named by example; the count says the rest
// checkPrintouts reads back only every 50th ticket of a desk plus its last one: with 120 tickets,
// indexes 0, 50, 100 and 119 go through pdftotext.
constexpr int kPdfSampleEvery = 50;

// Collects faults of one kind, naming the first few.
class Faults {
  public:
    explicit Faults(QString what) : what_(std::move(what)) {}
    // The count is raised before the test, so it keeps growing after the examples stop.
    void add(const QString& example) {
        if (++count_ <= kExamples) examples_ << example;
    }
    // A kind with no fault adds nothing, so an empty list from checkRound means every check held.
    void into(QStringList& all) const {
        if (count_ > 0)
            all << QStringLiteral("%1: %2 (%3)")
                       .arg(what_)
                       .arg(count_)
                       .arg(examples_.join(QLatin1String("; ")));
    }

  private:
    QString what_;
    int count_ = 0;
    QStringList examples_;
};

// One ticket row of the round, keyed by KayitNo; the leg times are held as UTC text to compare
// with trip rows, and legs starts at zero for checkTrips to count up.
struct Row {
    QString plate;
    int hatNo = 0;
    QString gidis;
    int durumu = 0;
    int firmaNo = 0;
    int gidisRoute = 0;
    int donusRoute = 0;
    QString gidisUtc, donusUtc;
    int legs = 0;  // trip rows found
};

// Trip rows' RouteDate is formatted without conversion, so the ticket's local leg times are turned
// to UTC here, in the same format, for the two strings to match.
QString utcText(const QVariant& local) {
    return local.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The rows of a statement with the one parameter :From.
std::unique_ptr<Query> openFrom(Connection& db, const QString& sql, qint64 from) {
    // The query is returned on the heap; callers hold the pointer for as long as they read its
    // rows.
    auto q = std::make_unique<Query>(db, QStringLiteral("stress"), QStringList{sql});
    q->setParam(QStringLiteral("From"), from);
    q->open();
    return q;
}

// The first column of the first row; from defaults to 0 for statements that use no :From.
qint64 scalar(Connection& db, const QString& sql, qint64 from = 0) {
    return openFrom(db, sql, from)->value(0, 0).toLongLong();
}

// The ticket rows the round wrote, by number.
QHash<qint64, Row> roundTickets(Connection& db, qint64 firstTicket) {
    // Every row numbered from firstTicket on, whatever its Durumu, so cancelled tickets of the
    // round are in the map too.
    const auto rowsFrom = openFrom(db,
                                   QStringLiteral("SELECT KayitNo, Plaka, HatNo, Gidis, Durumu, FirmaNo, "
                                                  "FisGidisRouteID, FisGidisTS, FisDonusRouteID, FisDonusTS "
                                                  "FROM krv_tamsel_hareketfisi WHERE KayitNo >= :From"),
                                   firstTicket);
    const Query& q = *rowsFrom;
    QHash<qint64, Row> rows;
    // The columns are read out of select order: 6 and 8 are the two route ids, 7 and 9 their
    // times, matching the field order of Row.
    for (int r = 0; r < q.recordCount(); ++r)
        rows.insert(q.value(r, 0).toLongLong(),
                    {q.value(r, 1).toString(), q.value(r, 2).toInt(), q.value(r, 3).toString(),
                     q.value(r, 4).toInt(), q.value(r, 5).toInt(), q.value(r, 6).toInt(),
                     q.value(r, 8).toInt(), utcText(q.value(r, 7)), utcText(q.value(r, 9)), 0});
    return rows;
}

// Every trip row of the round belongs to a ticket of the round: its vehicle, one of its two legs at
// that leg's time (in UTC), each leg once.
void checkTrips(Connection& db, QHash<qint64, Row>& rows, qint64 firstTrip, QStringList& faults, int* trips) {
    // The LEFT JOIN keeps trip rows whose device is missing; their plate is null and fails the
    // plate comparison below.
    const auto tripsFrom =
        openFrom(db,
                 QStringLiteral("SELECT t.Id, t.RefFisKayitNo, t.RouteId, t.RouteDate, d.LicensePlate FROM "
                                "Tracking.RouteTicket t LEFT JOIN Stock.Device d ON d.Id = t.DeviceId "
                                "WHERE t.Id >= :From"),
                 firstTrip);
    const Query& q = *tripsFrom;
    *trips = q.recordCount();
    Faults stray(QStringLiteral("trip rows that are no leg of the ticket they name"));
    // Ticket and route pairs already matched: a second trip row for the same leg counts as stray.
    QSet<QPair<qint64, int>> seen;
    for (int r = 0; r < q.recordCount(); ++r) {
        const qint64 fisNo = q.value(r, 1).toLongLong();
        const int route = q.value(r, 2).toInt();
        const QString when = q.value(r, 3).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        auto it = rows.find(fisNo);
        // A trip matches the outbound leg by route and time, or the return leg only when its route
        // is above zero. For a ticket with outbound route 12 at 09:00 UTC and return route 0, a
        // trip of route 12 at 09:00 matches, a second one is stray, and a trip of route 0 matches
        // nothing.
        const bool ok = it != rows.end() &&
                        q.value(r, 4).toString().compare(it->plate, Qt::CaseInsensitive) == 0 &&
                        ((route == it->gidisRoute && when == it->gidisUtc) ||
                         (route > 0 && route == it->donusRoute && when == it->donusUtc)) &&
                        !seen.contains({fisNo, route});
        if (!ok) {
            stray.add(QStringLiteral("trip %1 of ticket %2, route %3 at %4")
                          .arg(q.value(r, 0).toLongLong())
                          .arg(fisNo)
                          .arg(route)
                          .arg(when));
            // Stray rows add no leg to any ticket.
            continue;
        }
        seen.insert({fisNo, route});
        ++it->legs;
    }
    stray.into(faults);
    Faults missing(QStringLiteral("tickets without all their trip legs"));
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        // Only valid tickets (Durumu 0) are held to their count: two legs with a return route,
        // else one.
        const int expected = it->donusRoute > 0 ? 2 : 1;
        if (it->durumu == 0 && it->legs != expected)
            missing.add(QStringLiteral("ticket %1 has %2 of %3").arg(it.key()).arg(it->legs).arg(expected));
    }
    missing.into(faults);
    // Log rows are counted from the round's smallest ticket number; with no ticket rows the count
    // starts at 0 and takes in every log row.
    const qint64 logs =
        scalar(db, QStringLiteral("SELECT COUNT(*) FROM Tracking.RouteLog WHERE RefFisKayitNo >= :From"),
               rows.isEmpty() ? 0 : *std::min_element(rows.keyBegin(), rows.keyEnd()));
    if (logs != *trips) faults << QStringLiteral("%1 trip rows but %2 trip log rows").arg(*trips).arg(logs);
}

// A sample of the printouts read back: the vehicle's plate, the line and the departure on the paper.
void checkPrintouts(const QString& folder, const DeskReport& desk, Faults& faults) {
    // A PDF name met twice within one desk means two tickets share one printout; the second one is
    // a fault and is not read back.
    QSet<QString> names;
    for (int i = 0; i < desk.tickets.size(); ++i) {
        const Ticket& t = desk.tickets[i];
        if (t.pdf.isEmpty() || names.contains(t.pdf)) {
            faults.add(
                QStringLiteral("desk %1 ticket %2 has no printout of its own").arg(desk.desk).arg(t.fisNo));
            continue;
        }
        names.insert(t.pdf);
        if (i % kPdfSampleEvery != 0 && i != desk.tickets.size() - 1) continue;
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"),
                        {QDir(folder).filePath(QStringLiteral("Fisler/") + t.pdf), QStringLiteral("-")});
        // When pdftotext does not end within 30 seconds the text stays empty, and the ticket
        // counts as a fault below.
        const QString text = pdftotext.waitForFinished(30000)
                                 ? QString::fromUtf8(pdftotext.readAllStandardOutput())
                                 : QString();
        if (!text.contains(t.plate) || !text.contains(t.gidis) ||
            !text.contains(QStringLiteral("Hat %1").arg(t.hatNo)))
            faults.add(QStringLiteral("desk %1 ticket %2: %3 does not show %4, line %5, %6")
                           .arg(desk.desk)
                           .arg(t.fisNo)
                           .arg(t.pdf, t.plate)
                           .arg(t.hatNo)
                           .arg(t.gidis));
    }
    // Compares with the ticket count the desk reported, not with the number of tickets that passed
    // above.
    if (desk.pdfFiles != desk.tickets.size())
        faults.add(QStringLiteral("desk %1 issued %2 tickets and wrote %3 PDF files")
                       .arg(desk.desk)
                       .arg(desk.tickets.size())
                       .arg(desk.pdfFiles));
}

}  // namespace

// Gathers the faults in three stages: what the desks reported, the database, then the printouts.
// tripsRegistered is written only when the database checks reach checkTrips.
QStringList checkRound(const QString& database, const QString& folder, const QStringList& deskFolders,
                       const QList<DeskReport>& desks, qint64 firstTicket, qint64 firstTrip,
                       int* tripsRegistered) {
    QStringList faults;
    Faults desksFailed(QStringLiteral("desks that did not run to their end"));
    Faults locked(QStringLiteral("\"database is locked\" shown to a dispatcher"));
    Faults other(QStringLiteral("other messages shown to a dispatcher"));
    // A desk counts as failed on an unclean exit or on any failure text, either one alone.
    for (const DeskReport& d : desks) {
        if (!d.exitedCleanly || !d.failure.isEmpty())
            desksFailed.add(QStringLiteral("desk %1: %2").arg(d.desk).arg(d.failure));
        for (const QString& m : d.lockedMessages)
            locked.add(QStringLiteral("desk %1: %2").arg(d.desk).arg(m));
        for (const QString& m : d.otherMessages) other.add(QStringLiteral("desk %1: %2").arg(d.desk).arg(m));
    }
    desksFailed.into(faults);
    locked.into(faults);
    other.into(faults);

    Connection db(folder);
    db.settings().database = database;
    try {
        db.open();
        // sqlite_master keeps the name as written; PostgreSQL folds unquoted names to lower case,
        // hence toLower for pg_indexes.
        const QString index = QLatin1String(dolvera::kCiftFisIndeksi);
        if (scalar(db, db.isSqlite()
                           ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' "
                                            "AND name = '%1'")
                                 .arg(index)
                           : QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = '%1'")
                                 .arg(index.toLower())) != 1)
            faults << QStringLiteral("the database has no double-booking guard");
        // Counts groups of firm, line, departure and departure time that hold more than one valid
        // ticket, over the whole table, not only the round.
        const qint64 doubles = scalar(
            db,
            QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 AS n FROM krv_tamsel_hareketfisi WHERE Durumu = 0 "
                           "GROUP BY FirmaNo, HatNo, Gidis, FisGidisTS HAVING COUNT(*) > 1) AS g"));
        if (doubles > 0) faults << QStringLiteral("departures held by two valid tickets: %1").arg(doubles);

        QHash<qint64, Row> rows = roundTickets(db, firstTicket);
        Faults numbers(QStringLiteral("tickets whose number is not their own row's"));
        // Ticket numbers already reported by any desk: the same number from a second desk, or
        // twice from one, is a fault.
        QSet<qint64> reported;
        for (const DeskReport& d : desks) {
            for (const Ticket& t : d.tickets) {
                const auto it = rows.constFind(t.fisNo);
                // A reported ticket must find its own row, valid, of the bench firm, with the same
                // plate (case aside), line and departure.
                if (reported.contains(t.fisNo) || it == rows.cend() || it->durumu != 0 ||
                    it->firmaNo != kFirma || it->plate.compare(t.plate, Qt::CaseInsensitive) != 0 ||
                    it->hatNo != t.hatNo || it->gidis != t.gidis)
                    numbers.add(QStringLiteral("desk %1 issued %2 %3 %4 as %5")
                                    .arg(d.desk)
                                    .arg(t.hatNo)
                                    .arg(t.gidis, t.plate)
                                    .arg(t.fisNo));
                reported.insert(t.fisNo);
            }
        }
        // Rows of the round that no desk reported, cancelled ones included.
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            if (!reported.contains(it.key()))
                numbers.add(QStringLiteral("row %1 (%2 %3 %4) that no desk issued")
                                .arg(it.key())
                                .arg(it->hatNo)
                                .arg(it->gidis, it->plate));
        numbers.into(faults);
        checkTrips(db, rows, firstTrip, faults, tripsRegistered);
    } catch (const dolvera::DbError& e) {
        faults << QStringLiteral("the database cannot be read: ") + e.text();
    }

    Faults printouts(QStringLiteral("printouts missing or not the ticket's"));
    // Desks and their folders are paired by index; entries past the shorter list are skipped.
    for (int i = 0; i < desks.size() && i < deskFolders.size(); ++i)
        checkPrintouts(deskFolders[i], desks[i], printouts);
    printouts.into(faults);
    return faults;
}

}  // namespace stress
