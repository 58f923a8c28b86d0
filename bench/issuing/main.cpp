// bench_issuing [RUNS]: issuing a departure ticket from end to end on an embedded database of a
// million tickets of several firms over about a year, with their trip rows (bench/support).
//
// A desk folder as the desk finds it (the two INI files and the database), the main window in this
// process (offscreen, no printer: every ticket is written as a PDF into Fisler/), a line picked and
// the reader's frame of a card handed to the window, a different vehicle every time, free of tickets
// near the departure, so the checks pass. Timed: the card chunk until the window is done with it
// (checks, ticket row, two trip rows, the PDF, the bell list, back to line selection), RUNS times
// (default 31, after one untimed tap); the desk's two checks and the bell list refresh on their own;
// and the first ticket of a fresh process, with and without the ticket warm-up after the start-up,
// seven processes each. Then the same database copied to a PostgreSQL server (a throw-away cluster on
// 127.0.0.1 that waits for the disk, reached through ODBC) and the same ticket, checks and bell list
// timed on a desk folder whose tamsel.INI names it. A message box anywhere means the measurement went
// wrong: it fails. Prints one line per figure, with medians.
#include "AnaSayfa.h"
#include "Clock.h"
#include "Connection.h"
#include "DeskApplication.h"
#include "FisKontrol.h"
#include "Issuing.h"
#include "Median.h"
#include "Messages.h"
#include "PgCluster.h"
#include "Query.h"
#include "ServerCopy.h"
#include "TicketHistory.h"
#include "support/DeskFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <functional>
#include <vector>

using namespace dolvera;
using namespace issuing;

namespace {

constexpr int kFirstTaps = 7;  // fresh processes with, and as many without, the warm-up

qint64 scalar(Connection& db, const QString& sql, const QVariantHash& params = {}) {
    Query q(db, QStringLiteral("bench"), {sql});
    for (auto it = params.begin(); it != params.end(); ++it) q.setParam(it.key(), it.value());
    q.open();
    return q.value(0, 0).toLongLong();
}

// The desk firm's cards whose vehicles hold no ticket from an hour before now on: none of their
// tickets is near a departure the bench issues. Handed out in turn; the departures move on by six
// minutes every ten tickets, so a card comes round again long after its last ticket.
class FreeCards {
  public:
    explicit FreeCards(Connection& db) {
        Query q(db, QStringLiteral("free"),
                {QStringLiteral("SELECT CardID FROM Stock.Device d WHERE FirmId = :Firma AND NOT EXISTS "
                                "(SELECT 1 FROM krv_tamsel_hareketfisi A WHERE A.Plaka = d.LicensePlate "
                                "AND A.FisGidisTS >= :From AND A.Durumu = 0) ORDER BY Id")});
        q.setParam(QStringLiteral("Firma"), kFirma);
        q.setParam(QStringLiteral("From"), kNow.addSecs(-3600));
        q.open();
        for (int r = 0; r < q.recordCount(); ++r) cards_ << q.value(r, 0).toString();
        if (cards_.size() < 100) fail(QStringLiteral("only %1 free vehicles").arg(cards_.size()));
    }
    QString next() { return cards_[next_++ % cards_.size()]; }

  private:
    QStringList cards_;
    int next_ = 0;
};

// What the bench has issued so far: departures taken per line, and the rows that must follow.
struct Issued {
    std::array<int, 10> perLine{};
    int tickets = 0;
};

void expectIssued(Connection& db, const QString& folder, const Issued& issued, qint64 firstTicket,
                  qint64 firstTrip) {
    const qint64 tickets = scalar(db,
                                  QStringLiteral("SELECT COUNT(*) FROM krv_tamsel_hareketfisi WHERE "
                                                 "KayitNo >= :K AND Durumu = 0"),
                                  {{QStringLiteral("K"), firstTicket}});
    const qint64 trips =
        scalar(db, QStringLiteral("SELECT COUNT(*) FROM Tracking.RouteTicket WHERE Id >= :I"),
               {{QStringLiteral("I"), firstTrip}});
    if (tickets != issued.tickets || trips != 2 * issued.tickets || ticketFiles(folder) != issued.tickets)
        fail(QStringLiteral("%1 tickets issued, but %2 ticket rows, %3 trip rows and %4 PDF files")
                 .arg(issued.tickets)
                 .arg(tickets)
                 .arg(trips)
                 .arg(ticketFiles(folder)));
}

// Medians of wall and processor times, in milliseconds.
struct Medians {
    double wall = 0;
    double cpu = 0;
};

Medians medians(const std::vector<Took>& took) {
    std::vector<qint64> wall, cpu;
    for (const Took& t : took) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    return {bench::medianMs(std::move(wall)), bench::medianMs(std::move(cpu))};
}

// The first tap of fresh processes: the program itself again, with --first-tap.
Medians firstTaps(const char* mode, const QString& folder, FreeCards& cards, Issued& issued, int line0) {
    std::vector<Took> took;
    for (int i = 0; i < kFirstTaps; ++i) {
        const int line = (line0 + 2 * i) % 10;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--first-tap"), QString::fromLatin1(mode), folder, QString::number(line),
                     QString::number(issued.perLine[line]), cards.next()});
        if (!child.waitForFinished(180000) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0)
            fail(QStringLiteral("first tap (%1): ").arg(QLatin1String(mode)) +
                 QString::fromLocal8Bit(child.readAllStandardError()));
        const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
        if (out.size() != 3 || out[0] != "first-tap")
            fail(QStringLiteral("first tap: ") + QString::fromLocal8Bit(out.join(' ')));
        took.push_back({qint64(out[1].toDouble() * 1e6), qint64(out[2].toDouble() * 1e6)});
        ++issued.perLine[line];
        ++issued.tickets;
    }
    return medians(took);
}

// The ticket, the two checks and the bell list on a window of the desk folder, RUNS times each, after
// the departures already taken; prints them with label.
void deskFigures(const char* label, const QString& folder, FreeCards& cards, Issued& issued, int runs) {
    setClockForTicket(issued.tickets);
    MessageRecorder messages;
    TFrm_main w(folder, {});
    startDesk(w);
    // This window's timetable starts every line at noon again: past what was issued before.
    std::array<int, 10> ahead = issued.perLine;
    const auto tapNext = [&](int run) {
        const int line = run % 10;
        setClockForTicket(issued.tickets);
        const Took took = tap(w, line, ahead[line], cards.next());
        ahead[line] = 0;
        ++issued.perLine[line];
        ++issued.tickets;
        if (!messages.texts().isEmpty()) fail(QStringLiteral("a message: ") + messages.texts().join(u'|'));
        return took;
    };
    tapNext(0);
    std::vector<Took> taps;
    for (int run = 1; run <= runs; ++run) taps.push_back(tapNext(run));
    const Medians chunk = medians(taps);
    std::printf(
        "issuing%s: card chunk to ticket PDF median %.1f ms, %.1f ms of it on the processor (%d tickets; "
        "checks, ticket row, two trip rows, PDF, bell list, back to line selection)\n",
        label, chunk.wall, chunk.cpu, runs);

    // The two checks as the desk runs them for a vehicle at the desk and the line's next departure.
    w.qryHatlar().moveTo(0);
    w.HatSec();
    for (int i = 0; i < ahead[0]; ++i) w.btnIleriAClick();
    if (!w.qryPlaka().locate(QStringLiteral("CardID"), cards.next())) fail(QStringLiteral("no vehicle"));
    const HatTarifesi& hat = w.tarifeler().hat(w.tarifeler().SeciliHat);
    const QString gidis = hat.KalkisSaati(hat.AktifSefer);
    const struct {
        const char* what;
        std::function<bool()> check;
    } checks[] = {
        {"duplicate check",
         [&] { return w.fisKontrol().EskiFisSilme(hat.HatNo, gidis, Clock::now(), true); }},
        {"near-ticket check", [&] { return w.fisKontrol().YakinFisKontrol(gidis); }},
    };
    for (const auto& c : checks) {
        const double ms = bench::medianMs(runs, [&] {
            if (!c.check()) fail(QStringLiteral("the %1 refused").arg(QLatin1String(c.what)));
        });
        std::printf("issuing%s: %s median %.3f ms (the desk's call, no ticket in the way)\n", label, c.what,
                    ms);
    }
    w.HatSecimineDon();

    const double zil = bench::medianMs(runs, [&] { w.ZilListesiniYenile(); });
    std::printf("issuing%s: bell list refresh median %.3f ms (%d rows)\n", label, zil,
                w.qryZil().recordCount());
    if (!messages.texts().isEmpty()) fail(QStringLiteral("a message: ") + messages.texts().join(u'|'));
}

// The embedded database as it stands copied to the server; the desk folder that names it.
QString serverFolder(Connection& db, const QString& root) {
    pg::cluster().durable = true;
    QString database;
    if (const QString why = pg::cluster().startWithDatabase(&database); !why.isEmpty())
        fail(QStringLiteral("PostgreSQL: ") + why);
    QElapsedTimer t;
    t.start();
    if (const QString e = bench::copyToServer(db.database(), pg::cluster(), database); !e.isEmpty())
        fail(QStringLiteral("copy to the server: ") + e);
    std::printf("issuing on the server: the same database copied to PostgreSQL in %.1f s\n",
                t.nsecsElapsed() / 1e9);
    const QString folder = QDir(root).filePath(QStringLiteral("server"));
    if (!QDir().mkpath(folder) ||
        !fixture::writeLocalSettings(folder, kFirma, QString(), QStringLiteral("okuyucu-yok")) ||
        !fixture::writeDatabaseSettings(folder, pg::cluster().connectionString(database)))
        fail(QStringLiteral("cannot write the settings"));
    return folder;
}

}  // namespace

int main(int argc, char* argv[]) {
    setEnvironment();
    if (argc > 1 && qstrcmp(argv[1], "--first-tap") == 0) return firstTapMain(argc, argv);

    DeskApplication app(argc, argv);
    DeskApplication::loadQtTranslation();
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 31;
    qputenv("DOLVERA_PROVISIONING_HOST",
            QByteArray("127.0.0.1:") + QByteArray::number(fixture::closedPort()));

    QTemporaryDir dir;
    if (!dir.isValid()) fail(QStringLiteral("no temporary folder"));
    const QString folder = dir.path();
    if (!fixture::writeLocalSettings(folder, kFirma, QString(), QStringLiteral("okuyucu-yok")) ||
        !fixture::writeDatabaseSettings(folder, QStringLiteral("Provider=SQLite;Data Source=desk.sqlite")))
        fail(QStringLiteral("cannot write the settings"));

    Connection db(folder);
    db.settings().database = QStringLiteral("Provider=SQLite;Data Source=desk.sqlite");
    qint64 firstTicket = 0, firstTrip = 0;
    try {
        db.open();
        bench::History history;
        history.now = kNow;
        history.trips = true;
        QElapsedTimer t;
        t.start();
        const bench::Written written = bench::writeHistory(db, history);
        const double writtenS = t.nsecsElapsed() / 1e9;
        t.restart();
        db.open();  // as the desk would at its first start on this file: the indexes are built
        std::printf(
            "issuing: %d tickets of %lld lines (%d departures a day over %d days) with two trip "
            "and two log rows each, written in %.1f s, indexes built in %.1f s\n",
            history.tickets, scalar(db, QStringLiteral("SELECT COUNT(*) FROM krv_tamsel_hatlar")),
            written.departuresPerDay, written.days, writtenS, t.nsecsElapsed() / 1e9);
        firstTicket = scalar(db, QStringLiteral("SELECT MAX(KayitNo) FROM krv_tamsel_hareketfisi")) + 1;
        firstTrip = scalar(db, QStringLiteral("SELECT MAX(Id) FROM Tracking_RouteTicket")) + 1;
    } catch (const DbError& e) {
        fail(e.text());
    }
    FreeCards cards(db);
    Issued issued;

    const Medians cold = firstTaps("cold", folder, cards, issued, 0);
    const Medians warm = firstTaps("warm", folder, cards, issued, 1);
    expectIssued(db, folder, issued, firstTicket, firstTrip);

    deskFigures("", folder, cards, issued, runs);
    expectIssued(db, folder, issued, firstTicket, firstTrip);

    std::printf(
        "issuing: first ticket of a fresh process without the warm-up median %.0f ms, %.0f ms on the "
        "processor (%d processes, tap as the start-up ends)\n",
        cold.wall, cold.cpu, kFirstTaps);
    std::printf(
        "issuing: first ticket of a fresh process with the warm-up median %.0f ms, %.0f ms on the "
        "processor (%d processes, tap a second after the start-up)\n",
        warm.wall, warm.cpu, kFirstTaps);
    std::fflush(stdout);

    const QString server = serverFolder(db, dir.path());
    deskFigures(" on the server", server, cards, issued, runs);
    pg::cluster().stop();
    return 0;
}
