// bench_ticketchecks [RUNS]: the statements that read the ticket table while a ticket is issued, on an
// embedded database of a million tickets of several firms over about a year (bench/support), written
// as a file of the older schema and upgraded at its next open. Each statement runs RUNS times
// (default 51, after one untimed warm-up); prints one line per figure: the median time and how
// SQLite reads the ticket table.
#include "Clock.h"
#include "Connection.h"
#include "FisKayit.h"
#include "FisKontrol.h"
#include "Listeler.h"
#include "Median.h"
#include "Query.h"
#include "TicketHistory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace dolvera;

namespace {

// Fixed so the generated history and the timed statements share one "now".
const QDateTime kNow(QDate(2021, 3, 25), QTime(12, 0));
constexpr int kFirma = 1;
const int kHat = bench::hatNo(kFirma, 7);

// Reports and exits with status 1, without returning.
[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "ticketchecks: failed: %s\n", qPrintable(why));
    std::exit(1);
}

void exec(Connection& db, const QString& sql) {
    Query q(db, QStringLiteral("bench"), {sql});
    q.exec();
}

// How SQLite reads the ticket table for a statement.
QString plan(Query& q) {
    // Copies the statement's lines and parameters into a second query with EXPLAIN QUERY PLAN
    // prefixed to the first line.
    Query explain(q.connection(), QStringLiteral("plan"), q.lines());
    explain.setLine(1, QStringLiteral("EXPLAIN QUERY PLAN ") + q.lines()[0]);
    for (const QString& p : q.paramNames()) explain.setParam(p, q.param(p));
    explain.open();
    QStringList steps;
    for (int r = 0; r < explain.recordCount(); ++r) {
        const QString step = explain.value(r, explain.columnIndex(QStringLiteral("detail"))).toString();
        // Keeps only the steps about the ticket table, whether named in full or by its alias A.
        if (step.contains(QLatin1String(" A ")) || step.contains(QLatin1String("krv_tamsel_hareketfisi")) ||
            step.endsWith(QLatin1String(" A")))
            steps << step;
    }
    return steps.join(QStringLiteral("; "));
}

}  // namespace

int main(int argc, char* argv[]) {
    // As in the tests; `make bench` runs without CTest's environment.
    qputenv("TZ", "Europe/Istanbul");
    // The zone must be in force before Qt reads local times, since tickets are written and queried
    // in local time.
    tzset();
    QCoreApplication app(argc, argv);
    // A non-numeric argument parses as 0 and is raised to 1.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 51;
    Clock::setFixed(kNow);
    QTemporaryDir folder;
    if (!folder.isValid()) fail(QStringLiteral("no temporary folder"));
    Connection db(folder.path());
    db.settings().database = QStringLiteral("Provider=SQLite;Data Source=bench.sqlite");
    try {
        db.open();
        QElapsedTimer t;
        t.start();
        bench::History history;
        history.now = kNow;
        // Holds the history's "now" equal to the fixed clock, so tickets stop just before the
        // moment the checks run at.
        const bench::Written written = bench::writeHistory(db, history);
        std::printf("ticketchecks: %d tickets of %d departures a day over %d days written in %.1f s\n",
                    history.tickets, written.departuresPerDay, written.days, t.nsecsElapsed() / 1e9);
        t.restart();
        // This second open is the one that sees the older version and builds the indexes and the
        // guard, and it is timed on its own.
        db.open();
        std::printf(
            "ticketchecks: first open of that file as an older one (builds the ticket indexes and the "
            "double-booking guard) %.1f s\n",
            t.nsecsElapsed() / 1e9);
        // Gives SQLite statistics for the freshly built indexes, so the reported plans reflect the
        // data.
        exec(db, QStringLiteral("ANALYZE"));

        // The line's newest valid ticket: its departure is taken, and its vehicle is busy around it.
        Query son(db, QStringLiteral("son"),
                  {QStringLiteral("SELECT Gidis, Plaka, FisGidisTS FROM krv_tamsel_hareketfisi WHERE HatNo = "
                                  ":HatNo AND Durumu = 0 ORDER BY KayitNo DESC LIMIT 1")});
        son.setParam(QStringLiteral("HatNo"), kHat);
        son.open();
        // The checks below take their departure, plate and time from this ticket.
        if (son.isEmpty()) fail(QStringLiteral("no ticket of line %1").arg(kHat));
        Query eski(db, QStringLiteral("qryEskiKayit"), qryEskiKayitLines());
        eski.setParam(QStringLiteral("HatNo"), kHat);
        eski.setParam(QStringLiteral("FirmaNo"), kFirma);
        eski.setParam(QStringLiteral("Gidis"), son.value(QStringLiteral("Gidis")));
        eski.setParam(QStringLiteral("Tarih"), kNow.date().toString(Qt::ISODate));
        Query yakin(db, QStringLiteral("qryYakinKayit"), qryYakinKayitLines());
        yakin.setParam(QStringLiteral("FirmaNo"), kFirma);
        yakin.setParam(QStringLiteral("Plaka"), son.value(QStringLiteral("Plaka")));
        // The time asked about is 600 s after that ticket's departure. SN1 and SN2 widen it by
        // ±kTripMinutes, that is ±45 × 60 = ±2700 s.
        yakin.setParam(QStringLiteral("GidisTS"), son.value(QStringLiteral("FisGidisTS"))
                                                      .toDateTime()
                                                      .addSecs(600)
                                                      .toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        yakin.setParam(QStringLiteral("SN1"), -bench::kTripMinutes * 60);
        yakin.setParam(QStringLiteral("SN2"), bench::kTripMinutes * 60);
        Query zil(db, QStringLiteral("qryZil"), qryZilLines());
        zil.setParam(QStringLiteral("FirmaNo"), kFirma);
        Query fisler(db, QStringLiteral("qryFisler"), qryFislerLines());
        qryFislerBeforeOpen(fisler, kFirma, kNow.date());

        const struct {
            const char* what;
            Query* q;
        } reads[] = {{"duplicate check", &eski},
                     {"near-ticket check", &yakin},
                     {"bell list", &zil},
                     {"daily list", &fisler}};
        for (const auto& r : reads) {
            int rows = 0;
            // rows keeps the count of the last run, and each run reopens the statement.
            const double ms = bench::medianMs(runs, [&] {
                r.q->open();
                rows = r.q->recordCount();
            });
            std::printf("ticketchecks: %s median %.3f ms, %d rows [%s]\n", r.what, ms, rows,
                        qPrintable(plan(*r.q)));
        }

        // A ticket of a departure that does not exist yet, then the refusal of the same one again.
        Query ins(db, QStringLiteral("qryFisKaydet"), qryFisKaydetLines());
        // Every parameter is first set to an empty text, then the ones that matter are set.
        for (const QString& p : ins.paramNames()) ins.setParam(p, QStringLiteral(""));
        ins.setParam(QStringLiteral("FirmaNo"), kFirma);
        ins.setParam(QStringLiteral("HatNo"), kHat);
        int minute = 0;
        const double insertMs = bench::medianMs(runs, [&] {
            // minute++ yields the old value for Gidis, and the date uses the new one. Starting
            // from the day after today, the pairs go (23:00, +1) … (23:58, +1), (23:59, +2),
            // (23:00, +2) …, so no pair repeats and no departure exists yet.
            ins.setParam(QStringLiteral("Gidis"),
                         QStringLiteral("23:%1").arg(minute++ % 60, 2, 10, QLatin1Char('0')));
            ins.setParam(QStringLiteral("FisGidisTS"),
                         QDateTime(kNow.date().addDays(minute / 60 + 1), QTime(23, 0)));
            ins.execInsert(QStringLiteral("KayitNo"));
        });
        std::printf("ticketchecks: ticket insert median %.3f ms\n", insertMs);
        // Repeats the last insert's parameters, including the warm-up run, so the guard must
        // refuse every run. An error that CiftFisReddi does not recognise is rethrown.
        const double refusedMs = bench::medianMs(runs, [&] {
            try {
                ins.execInsert(QStringLiteral("KayitNo"));
                fail(QStringLiteral("a second valid ticket of one departure was written"));
            } catch (const DbError& e) {
                if (!CiftFisReddi(e.text())) throw;
            }
        });
        std::printf("ticketchecks: refused second ticket median %.3f ms\n", refusedMs);
    } catch (const DbError& e) {
        // Any database error during setup or the runs ends the bench with status 1.
        fail(e.text());
    }
    return 0;
}
