#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class TFrm_main;

// What the parts of bench_issuing share: the desk's firm and moment, the window's start and the tap.
namespace issuing {

inline constexpr int kFirma = 1;
// A Thursday at noon: the history holds every departure before it, the desk issues the ones after.
inline const QDateTime kNow(QDate(2021, 3, 25), QTime(12, 0));

[[noreturn]] void fail(const QString& why);

// The desk's clock for the n-th ticket the bench issues: a tap every 20 seconds from kNow on, so
// every ticket's PDF gets a name of its own, as at a real desk.
void setClockForTicket(int n);

// The environment of the tests, set in the program since `make bench` runs without CTest's: no
// display, no printer (tickets become PDF files in the desk's Fisler folder), Turkish time.
void setEnvironment();

// Shows the window and waits for the end of its start-up; fails when it did not start.
void startDesk(TFrm_main& w);

// The reader's frame for a card id: "$RF ", the id's bytes, a carriage return.
QByteArray cardFrame(const QString& card);

// How long a step took, in nanoseconds: on the wall clock, and on the processor in this thread (the
// rest is waiting: for the disk, or for a machine busy with other work).
struct Took {
    qint64 wall = 0;
    qint64 cpu = 0;
};

// Picks line row lineRow (stepping steps departures forward), then hands the card's frame to the
// window as the reader would. How long the window took over the frame.
Took tap(TFrm_main& w, int lineRow, int steps, const QString& card);

// The number of PDF files in the desk's Fisler folder.
int ticketFiles(const QString& deskFolder);

// The first tap of a fresh process (bench_issuing --first-tap ...): the child's whole run.
int firstTapMain(int argc, char* argv[]);

}  // namespace issuing
