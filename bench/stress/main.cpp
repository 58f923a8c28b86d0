// stress_desks [TICKETS [DURABILITY_TICKETS [SERVER_TICKETS]]]: four desks on one embedded database,
// then eight on one PostgreSQL server; a load test (not a timed test; `make stress`).
//
// The parent writes a terminal's database (eight lines, a departure every two minutes, 600 vehicles,
// 100 000 earlier tickets with their trips) and starts four processes of this program, each the main
// window (offscreen, no printer: tickets become PDFs) on a desk folder of its own whose tamsel.INI
// names the one database file by its absolute path. At a signal all four tap cards until each has
// issued TICKETS tickets (default 500). Every line is worked by two desks at the same taps, so they go
// for the same departures at the same moment; the one that comes second is refused: by the duplicate
// question (answered No, as a dispatcher would when another vehicle holds the departure; the desk then
// steps on to the next departure) or, when both passed the check at once, by the database's guard (an
// OK message). Any other message box fails the run, "database is locked" above all.
//
// Then two shorter rounds of DURABILITY_TICKETS (default 100) a desk on fresh copies of the database:
// one with each desk's connection switched to synchronous=NORMAL, one as the desk leaves it (FULL),
// for what durable commits cost a ticket.
//
// Then the server round: eight desk processes with connections of their own to one database of a
// throw-away PostgreSQL cluster (as eight computers would have), SERVER_TICKETS (default TICKETS) each,
// with the same lines, checks and figures (twice the vehicles, so each comes back as seldom).
//
// Prints what was issued, refused and registered, the times per ticket and the lock waits; exits 1
// when a check fails: a departure held twice, a ticket number not its own row's, a ticket without its
// trip legs or printout, a desk that crashed or showed an error.
#include "Connection.h"
#include "Issuing.h"
#include "Median.h"
#include "PgCluster.h"
#include "Query.h"
#include "ServerCopy.h"
#include "Stress.h"
#include "support/DeskFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace stress;
using dolvera::Connection;
using dolvera::Query;

namespace {

constexpr int kHistoryTickets = 100000;
constexpr int kStartMs = 180000;  // a desk's start-up
// A round's time, at most (or a second a ticket of a desk, when more): a desk stuck in a window fails it.
constexpr int kRoundMs = 900000;
constexpr int kFirstHoldMs = 250;
const QString kDatabaseFile = QStringLiteral("terminal.sqlite");

struct Round {
    int deskCount = kDesks;
    QList<DeskReport> desks;
    QStringList faults;
    int trips = 0;
    double seconds = 0;
    std::vector<qint64> ticketNs, ticketCpuNs, refusedNs;
    int tickets = 0, refusedByQuestion = 0, refusedByGuard = 0, oneLeg = 0;
    int holds = 0;  // times the write lock was held by another program
    int attempts = 0, lockWaitSteps = 0, lockedShown = 0;
    bool lockHook = true;
};

qint64 scalar(Connection& db, const QString& sql) {
    Query q(db, QStringLiteral("stress"), {sql});
    q.open();
    return q.value(0, 0).toLongLong();
}

double percentileMs(std::vector<qint64> ns, double p) {
    if (ns.empty()) return 0;
    std::sort(ns.begin(), ns.end());
    const std::size_t i = std::size_t(std::max(0.0, std::ceil(p * double(ns.size())) - 1));
    return ns[std::min(i, ns.size() - 1)] / 1e6;
}

// The terminal's database as every round starts from it; the first row numbers a round can write.
struct Template {
    QString file;
    QString serverDatabase;  // the same on the PostgreSQL server; empty for the embedded rounds
    int desks = kDesks;
    qint64 firstTicket = 0;
    qint64 firstTrip = 0;
};

Template writeTemplate(const QString& root, int desks) {
    Template t;
    t.desks = desks;
    t.file = QDir(root).filePath(QStringLiteral("template-%1.sqlite").arg(desks));
    Connection db(root);
    db.settings().database = QStringLiteral("Provider=SQLite;Data Source=") + t.file;
    try {
        db.open();
        bench::History history;
        history.tickets = kHistoryTickets;
        history.now = kStart;
        history.firms = {{kFirma, kLines, kEveryMinutes, kVehiclesPerDesk * desks}};
        history.trips = true;
        bench::writeHistory(db, history);
        Query oneLeg(db, QStringLiteral("stress"),
                     {QStringLiteral("UPDATE krv_tamsel_hatlar SET DonusRotaID = 0 WHERE HatNo = :HatNo")});
        oneLeg.setParam(QStringLiteral("HatNo"), kOneLegLine);
        oneLeg.exec();
        db.open();  // builds the indexes and the guard, as the desk would at its first start
        t.firstTicket = scalar(db, QStringLiteral("SELECT MAX(KayitNo) FROM krv_tamsel_hareketfisi")) + 1;
        t.firstTrip = scalar(db, QStringLiteral("SELECT MAX(Id) FROM Tracking_RouteTicket")) + 1;
        db.close();  // the last connection: the log is folded into the file
    } catch (const dolvera::DbError& e) {
        issuing::fail(e.text());
    }
    if (QFile::exists(t.file + QStringLiteral("-wal")))
        issuing::fail(QStringLiteral("the template kept its log"));
    return t;
}

// The template copied into a database of the test cluster, which every server round copies again.
void copyTemplateToServer(Template& t) {
    pg::cluster().durable = true;
    const QString why = pg::cluster().start();
    if (!why.isEmpty()) issuing::fail(QStringLiteral("PostgreSQL: ") + why);
    t.serverDatabase = QStringLiteral("stress_template");
    QString out;
    if (!pg::cluster().psql(
            QStringLiteral("postgres"),
            QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(t.serverDatabase, pg::kTemplate), &out))
        issuing::fail(out);
    Connection embedded(QFileInfo(t.file).absolutePath());
    embedded.settings().database = QStringLiteral("Provider=SQLite;Data Source=") + t.file;
    try {
        embedded.open();
    } catch (const dolvera::DbError& e) {
        issuing::fail(e.text());
    }
    if (const QString e = bench::copyToServer(embedded.database(), pg::cluster(), t.serverDatabase);
        !e.isEmpty())
        issuing::fail(QStringLiteral("copy to the server: ") + e);
}

// The round's database: a copy of the template; its connection string.
QString roundDatabase(const Template& t, const QString& name, const QString& folder) {
    if (t.serverDatabase.isEmpty()) {
        const QString database = QDir(folder).filePath(kDatabaseFile);
        if (!QFile::copy(t.file, database)) issuing::fail(QStringLiteral("cannot copy the database"));
        return QStringLiteral("Provider=SQLite;Data Source=") + database;
    }
    QString out;
    if (!pg::cluster().psql(QStringLiteral("postgres"),
                            QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, t.serverDatabase),
                            &out))
        issuing::fail(out);
    return pg::cluster().connectionString(name);
}

// One round: the desks on a fresh copy of the database, issuing tickets each. alternate: their
// connections switched between synchronous=FULL and NORMAL tap by tap. holdMs > 0: meanwhile this process
// takes the write lock for holdMs now and then, as another program writing for a long while would.
Round runRound(const QString& root, const Template& t, const QString& name, int tickets, bool alternate,
               int holdMs = 0) {
    const QString folder = QDir(root).filePath(name);
    if (!QDir().mkpath(folder)) issuing::fail(QStringLiteral("cannot make the round's folder"));
    const QString database = roundDatabase(t, name, folder);
    const bool embedded = t.serverDatabase.isEmpty();
    const int desks = t.desks;
    QStringList deskFolders;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int d = 0; d < desks; ++d) {
        const QString deskFolder = QDir(folder).filePath(QStringLiteral("desk%1").arg(d));
        if (!QDir().mkpath(deskFolder) ||
            !fixture::writeLocalSettings(deskFolder, kFirma, deskLines(d, desks),
                                         QStringLiteral("okuyucu-yok")) ||
            !fixture::writeDatabaseSettings(deskFolder, database))
            issuing::fail(QStringLiteral("cannot write the desk's settings"));
        deskFolders << deskFolder;
        auto child = std::make_unique<QProcess>();
        child->start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--desk"), QString::number(d), QString::number(desks), deskFolder,
             QString::number(tickets), alternate ? QStringLiteral("alternate") : QStringLiteral("full")});
        children.push_back(std::move(child));
    }
    QList<QByteArray> output(desks);
    for (int d = 0; d < desks; ++d) {
        QProcess& child = *children[std::size_t(d)];
        QElapsedTimer waited;
        waited.start();
        while (!output[d].contains("ready\n")) {
            if (waited.elapsed() > kStartMs || child.state() == QProcess::NotRunning) {
                child.waitForFinished(1000);
                issuing::fail(QStringLiteral("desk %1 did not start: %2")
                                  .arg(d)
                                  .arg(QString::fromLocal8Bit(output[d] + child.readAll() +
                                                              child.readAllStandardError())));
            }
            child.waitForReadyRead(100);
            output[d] += child.readAllStandardOutput();
        }
    }
    Round r;
    r.deskCount = desks;
    QElapsedTimer took;
    took.start();
    for (auto& child : children) child->write("go\n");
    Connection holder(folder);
    holder.settings().database = database;
    if (holdMs > 0) holder.open();
    QElapsedTimer free;
    free.start();
    const auto running = [&] {
        return std::any_of(children.begin(), children.end(),
                           [](const auto& c) { return c->state() != QProcess::NotRunning; });
    };
    const qint64 limitMs = std::max<qint64>(kRoundMs, qint64(tickets) * 1000);
    while (running() && took.elapsed() < limitMs) {
        for (int d = 0; d < desks; ++d) {
            children[std::size_t(d)]->waitForFinished(20);
            output[d] += children[std::size_t(d)]->readAllStandardOutput();
        }
        // The first hold soon after the start, the next ones after half as long free.
        if (holdMs > 0 && free.elapsed() >= (r.holds == 0 ? kFirstHoldMs : holdMs / 2)) {
            // Another program writing for a long while: the desks must wait for it and go on.
            QSqlQuery q(holder.database());
            if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
                issuing::fail(QStringLiteral("cannot take the write lock"));
            QThread::msleep(static_cast<unsigned long>(holdMs));
            if (!q.exec(QStringLiteral("COMMIT")))
                issuing::fail(QStringLiteral("cannot give the write lock back"));
            ++r.holds;
            free.restart();
        }
    }
    r.seconds = took.nsecsElapsed() / 1e9;
    for (int d = 0; d < desks; ++d) {
        QProcess& child = *children[std::size_t(d)];
        const bool finished = child.state() == QProcess::NotRunning || child.waitForFinished(1000);
        output[d] += child.readAllStandardOutput();
        DeskReport report = readDeskReport(d, output[d]);
        report.exitedCleanly =
            finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        if (!report.exitedCleanly)
            report.failure =
                (finished
                     ? QStringLiteral("exit %1 (%2): ").arg(child.exitCode()).arg(int(child.exitStatus()))
                     : QStringLiteral("still running: ")) +
                QString::fromLocal8Bit(child.readAllStandardError()).right(2000);
        // The desk's own setting on the embedded database: durable commits.
        const QString synchronous = QStringLiteral("2");
        if (embedded && (report.synchronousAtStart != synchronous ||
                         (!alternate && report.synchronousAtEnd != synchronous) ||
                         report.journalMode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0))
            r.faults << QStringLiteral(
                            "desk %1 ran with journal_mode %2 and synchronous %3 then %4, not WAL and %5")
                            .arg(d)
                            .arg(report.journalMode, report.synchronousAtStart, report.synchronousAtEnd,
                                 synchronous);
        r.desks << report;
    }
    r.faults += checkRound(database, folder, deskFolders, r.desks, t.firstTicket, t.firstTrip, &r.trips);
    for (const DeskReport& d : r.desks) {
        for (const Ticket& ticket : d.tickets) {
            r.ticketNs.push_back(ticket.wallNs);
            r.ticketCpuNs.push_back(ticket.cpuNs);
            if (ticket.hatNo == kOneLegLine) ++r.oneLeg;
        }
        r.refusedNs.insert(r.refusedNs.end(), d.refusedNs.begin(), d.refusedNs.end());
        r.tickets += int(d.tickets.size());
        r.refusedByQuestion += d.refusedByQuestion;
        r.refusedByGuard += d.refusedByGuard;
        r.attempts += d.attempts;
        r.lockWaitSteps += d.lockWaitSteps;
        r.lockedShown += int(d.lockedMessages.size());
        r.lockHook = r.lockHook && d.lockHook;
    }
    return r;
}

void printRound(const Round& r, int tickets) {
    std::printf(
        "stress: issued %d tickets (%d a desk asked) in %d card taps, refused %d as double-booked (%d by "
        "the duplicate question answered No, %d by the database's guard), %d trips registered (%d tickets "
        "of the line without a return route have one leg)\n",
        r.tickets, tickets, r.attempts, r.refusedByQuestion + r.refusedByGuard, r.refusedByQuestion,
        r.refusedByGuard, r.trips, r.oneLeg);
    std::printf(
        "stress: per ticket (card chunk to PDF, bell list, back to line selection, with %d other desks "
        "issuing): median %.1f ms, 90th percentile %.1f ms, longest %.1f ms, median %.1f ms on the "
        "processor; a refused tap median %.1f ms; %.1f tickets a second over the %d desks (%.1f s)\n",
        r.deskCount - 1, bench::medianMs(r.ticketNs), percentileMs(r.ticketNs, 0.9),
        percentileMs(r.ticketNs, 1.0), bench::medianMs(r.ticketCpuNs), bench::medianMs(r.refusedNs),
        r.tickets / r.seconds, r.deskCount, r.seconds);
    std::printf("stress: %s\"database is locked\" shown: %d\n",
                r.lockHook ? qPrintable(QStringLiteral("waits for another desk's lock told to the window "
                                                       "(every 100 ms of a wait past its first 100 ms): %1; ")
                                            .arg(r.lockWaitSteps))
                           : "",
                r.lockedShown);
}

// What durable commits cost a ticket: the times of the tickets issued with synchronous=FULL against
// those issued with NORMAL, tap by tap in the same round, so both meet the same load.
void printDurability(const Round& r) {
    std::vector<qint64> full, normal;
    for (const DeskReport& d : r.desks)
        for (const Ticket& t : d.tickets)
            (t.synchronous == QLatin1String("2") ? full : normal).push_back(t.wallNs);
    const double fullMs = bench::medianMs(full), normalMs = bench::medianMs(normal);
    std::printf(
        "stress: durability: per ticket median %.1f ms with synchronous=FULL (as the desk runs, %zu "
        "tickets), %.1f ms with NORMAL (%zu tickets, every other tap): %.1f ms a ticket for its three "
        "commits reaching "
        "the disk\n",
        fullMs, full.size(), normalMs, normal.size(), fullMs - normalMs);
}

// The round in which another program held the write lock now and then: the desks must have waited
// for it, within the busy time-out, and gone on.
void printLockRound(const Round& r, int holdMs, QStringList& faults) {
    int waited = 0;
    qint64 longest = 0;
    for (const DeskReport& d : r.desks) {
        for (const Ticket& t : d.tickets) {
            waited += t.wallNs > holdMs * 500000LL;
            longest = std::max(longest, t.wallNs);
        }
        for (const qint64 ns : d.refusedNs) {
            waited += ns > holdMs * 500000LL;
            longest = std::max(longest, ns);
        }
    }
    std::printf(
        "stress: lock waits: another program held the write lock %d times for %.1f s while the desks issued "
        "%d tickets; %d taps waited for it over %.1f s and went on (longest %.1f s)%s; \"database is "
        "locked\" shown: %d\n",
        r.holds, holdMs / 1e3, r.tickets, waited, holdMs / 2e3, longest / 1e9,
        r.lockHook ? qPrintable(QStringLiteral(", told to the window %1 times").arg(r.lockWaitSteps)) : "",
        r.lockedShown);
    if (r.holds > 0 && waited == 0)
        faults << QStringLiteral("no desk met the held write lock: the wait went untested");
}

}  // namespace

int main(int argc, char* argv[]) {
    issuing::setEnvironment();
    if (argc > 1 && qstrcmp(argv[1], "--desk") == 0) return deskMain(argc, argv);
    QCoreApplication app(argc, argv);
    const int tickets = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 500;
    const int durabilityTickets = argc > 2 ? std::max(0, QByteArray(argv[2]).toInt()) : 100;
    const int serverTickets = argc > 3 ? std::max(0, QByteArray(argv[3]).toInt()) : tickets;

    QTemporaryDir dir;
    if (!dir.isValid()) issuing::fail(QStringLiteral("no temporary folder"));
    const QString root = dir.path();
    const Template t = writeTemplate(root, kDesks);
    std::printf(
        "stress: %d desk processes on one embedded database, %d lines of %d departures today each worked "
        "by two desks at the same moments, %d vehicles, %d earlier tickets\n",
        kDesks, kLines, (24 * 60 - 5 * 60) / kEveryMinutes, kVehiclesPerDesk * kDesks, kHistoryTickets);
    std::fflush(stdout);

    QStringList faults;
    const Round main = runRound(root, t, QStringLiteral("main"), tickets, false);
    printRound(main, tickets);
    faults += main.faults;
    std::fflush(stdout);

    if (durabilityTickets > 0) {
        constexpr int kHoldMs = 2000;
        const Round locks = runRound(root, t, QStringLiteral("locks"), durabilityTickets, false, kHoldMs);
        faults += locks.faults;
        printLockRound(locks, kHoldMs, faults);
        std::fflush(stdout);

        const Round durability = runRound(root, t, QStringLiteral("durability"), durabilityTickets, true);
        faults += durability.faults;
        printDurability(durability);
    }

    if (serverTickets > 0) {
        // Separate connections to one server, as desks on separate computers would have.
        Template st = writeTemplate(root, kServerDesks);
        copyTemplateToServer(st);
        std::printf(
            "stress: server round: %d desk processes on one PostgreSQL server (127.0.0.1, through ODBC), the "
            "same lines, %d vehicles, %d earlier tickets\n",
            kServerDesks, kVehiclesPerDesk * kServerDesks, kHistoryTickets);
        std::fflush(stdout);
        const Round server = runRound(root, st, QStringLiteral("server"), serverTickets, false);
        printRound(server, serverTickets);
        faults += server.faults;
        std::fflush(stdout);
    }

    if (!faults.isEmpty()) {
        for (const QString& f : faults) std::printf("stress: FAILED: %s\n", qPrintable(f));
        std::printf("stress: the run's folders are kept in %s\n", qPrintable(root));
        dir.setAutoRemove(false);
        return 1;
    }
    std::printf(
        "stress: checks passed: no departure held twice, every ticket number its own row's, every ticket "
        "with its trip legs and its printout, every desk ran to its end, no \"database is locked\"\n");
    pg::cluster().stop();
    return 0;
}
