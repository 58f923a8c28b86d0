#pragma once

#include "Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The ticket history of a busy terminal, written into an embedded database for the benches: several
// firms, each with its lines (plans for every day type, ten stops 5 minutes apart, times in
// minutes), its vehicles with cards, and tickets going back day by day from a moment, one for every
// departure of every line, until the number asked for is written.
namespace bench {

struct Firm {
    int firmaNo;
    int lines;         // numbered firmaNo * 100 + 1, 2, ...
    int everyMinutes;  // a departure every so many minutes from 05:00 up to midnight, every day
    int vehicles;
};

inline constexpr int kStops = 10;
inline constexpr int kStopMinutes = 5;
inline constexpr int kTripMinutes = (kStops - 1) * kStopMinutes;  // the return leaves from the last stop

struct History {
    int tickets = 1000000;
    // Every departure before it has its ticket, issued 5 minutes before it leaves; none at or after it.
    QDateTime now;
    // The desk's firm 1 with ten lines (a full timetable) and two smaller ones: about a year.
    QList<Firm> firms = {{1, 10, 6, 400}, {2, 6, 12, 150}, {3, 4, 15, 80}};
    int cancelEvery = 50;  // every so many tickets is cancelled
    bool trips = false;    // also the two trip rows and the two log rows of each valid ticket
};

struct Written {
    int departuresPerDay = 0;
    int days = 0;  // calendar days the tickets cover, today included
};

inline int hatNo(int firmaNo, int k) {
    return firmaNo * 100 + k;
}
QString plate(int firmaNo, int vehicle);  // vehicle 0 .. vehicles - 1
QString card(int firmaNo, int vehicle);   // 8 hexadecimal digits

// Writes the lines, plans, vehicles and tickets into db (a new embedded database, opened) as a file
// of the older schema version: without the indexes of the ticket and trip tables and without the
// double-booking guard, which the next open builds. Throws DbError.
Written writeHistory(dolvera::Connection& db, const History& h);

}  // namespace bench
