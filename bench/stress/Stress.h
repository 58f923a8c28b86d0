#pragma once

#include "TicketHistory.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// What the parent of stress_desks and its desk processes share: the terminal's lines and vehicles,
// which desk works which line when, and what a desk reports back.
namespace stress {

// Four desks on the embedded database, eight on the server; a desk process is told how many.
inline constexpr int kDesks = 4;
inline constexpr int kServerDesks = 8;
inline constexpr int kFirma = 1;
// Eight lines of ten stops, a departure every two minutes from 05:00: 570 departures a line today.
inline constexpr int kLines = 8;
inline constexpr int kEveryMinutes = 2;
// A desk serves every desks-th vehicle: 150 vehicles, each back after 150 tickets.
inline constexpr int kVehiclesPerDesk = 150;
// This line has no return route: its tickets register one trip leg.
inline const int kOneLegLine = bench::hatNo(kFirma, kLines);
// Clock of a desk: a Thursday before the first departure, ten seconds on per card tap.
inline const QDateTime kStart(QDate(2021, 3, 25), QTime(4, 55));
inline constexpr int kSecondsPerTap = 10;

// The line desk (of desks) works at its attempt-th card tap. Every line is worked by two desks, at the
// same taps: at even taps desks 0 and 1 share a line, 2 and 3 and so on, at odd taps 1 and 2, ..., the
// last and 0; with four desks each pair takes turns on two lines. Both desks of a pair go for the same
// departure at the same moment.
int lineFor(int desk, int attempt, int desks);
// The lines of a desk, as Hatnolari in its settings ("101,105,104,108").
QString deskLines(int desk, int desks);
// The cards of the desk's vehicles, in the order the drivers come.
QStringList deskCards(int desk, int desks);

// One ticket as the desk issued it.
struct Ticket {
    qint64 fisNo = 0;  // the number the desk held after issuing, and gave the trips
    int hatNo = 0;
    QString gidis;
    QString plate;
    QString pdf;  // file name in the desk's Fisler folder
    qint64 wallNs = 0;
    qint64 cpuNs = 0;
    QString synchronous;  // PRAGMA synchronous of the desk's connection as it issued: 2 FULL, 1 NORMAL
};

// What one desk process reported.
struct DeskReport {
    int desk = 0;
    bool exitedCleanly = false;  // ran to its end and exited 0
    QString failure;             // why not, or a broken report
    QList<Ticket> tickets;
    int refusedByQuestion = 0;  // the duplicate question ("cancel the earlier ticket?") answered No
    int refusedByGuard = 0;     // the database's refusal of a second valid ticket, shown as a warning
    std::vector<qint64> refusedNs;
    QStringList lockedMessages;  // any message box saying the database is locked
    QStringList otherMessages;   // any other message box or warning window
    int attempts = 0;
    QString synchronousAtStart, synchronousAtEnd;  // as the desk set it, and at the end
    QString journalMode;
    int lockWaitSteps = 0;  // 100 ms steps of waiting for another desk's lock past the first 100 ms
    bool lockHook = false;  // the connection tells of such waits (Connection::waitingForLock)
    int pdfFiles = 0;
};

// The desk process: stress_desks --desk INDEX DESKS FOLDER TICKETS full|alternate. alternate: the
// desk's connection switched between synchronous=FULL and NORMAL tap by tap (embedded database).
int deskMain(int argc, char* argv[]);

// The report of a finished desk process from its standard output.
DeskReport readDeskReport(int desk, const QByteArray& output);

// Checks of a finished round on its database and desk folders; the faults found, empty when none.
// firstTicket and firstTrip are the first row numbers the round could have written.
// database is the round's connection string, folder a place for the checking connection.
QStringList checkRound(const QString& database, const QString& folder, const QStringList& deskFolders,
                       const QList<DeskReport>& desks, qint64 firstTicket, qint64 firstTrip,
                       int* tripsRegistered);

}  // namespace stress
