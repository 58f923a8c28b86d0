// bench_ticketchecks [RUNS]: the statements that read the ticket table while a ticket is issued, on an
// embedded database of a million tickets (ten lines of one firm, 365 departures a day each, 274 days,
// 200 vehicles, every 50th ticket cancelled), written as a file of the older schema and upgraded at
// its next open. Each statement runs RUNS times (default 51, after one untimed warm-up); prints one
// line per figure: the median time and how SQLite reads the ticket table.
#include "Clock.h"
#include "Connection.h"
#include "FisKayit.h"
#include "FisKontrol.h"
#include "Listeler.h"
#include "Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace dolvera;

namespace {

constexpr int kTickets = 1000000;
const QDate kLastDay(2021, 3, 25);

[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "ticketchecks: failed: %s\n", qPrintable(why));
    std::exit(1);
}

// Ticket i: day i / 3650 counted back from kLastDay, line i % 10 + 1, departure (i % 3650) / 10 of the
// day, every 3 minutes from 05:00; issued 5 minutes before its departure.
void exec(Connection& db, const QString& sql) {
    Query q(db, QStringLiteral("bench"), {sql});
    q.exec();
}

// Written without the ticket table's indexes, which an upgrade of an older file then builds.
void fill(Connection& db) {
    for (const char* index :
         {"IX_krv_tamsel_hareketfisi_FirmaNo_TarihSaat", "IX_krv_tamsel_hareketfisi_HatNo_FisGidisTS",
          "IX_krv_tamsel_hareketfisi_Plaka_FisGidisTS", kCiftFisIndeksi})
        exec(db, QStringLiteral("DROP INDEX ") + QLatin1String(index));
    Query q(
        db, QStringLiteral("fill"),
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1),"),
         QStringLiteral("t AS (SELECT i, date('%2', '-' || (i / 3650) || ' days') AS gun, "
                        "300 + (i % 3650) / 10 * 3 AS dk FROM n)"),
         QStringLiteral("INSERT INTO krv_tamsel_hareketfisi (TarihSaat, Plaka, HatNo, Gidis, Donus, Durumu, "
                        "FirmaNo, FisGidisRouteID, FisGidisTS, FisDonusRouteID, FisDonusTS, drkSayisi, "
                        "progVersiyonu)"),
         QStringLiteral("SELECT strftime('%Y-%m-%d %H:%M:00.000', gun, '+' || (dk - 5) || ' minutes'), "
                        "'17 TK ' || (1000 + i % 200), i % 10 + 1, printf('%02d:%02d', dk / 60, dk % 60), "
                        "printf('%02d:%02d', (dk + 40) / 60 % 24, (dk + 40) % 60), i % 50 = 49, 1, 501, "
                        "strftime('%Y-%m-%d %H:%M:00.000', gun, '+' || dk || ' minutes'), 502, "
                        "strftime('%Y-%m-%d %H:%M:00.000', gun, '+' || (dk + 40) || ' minutes'), 3, "
                        "'2.1.4.0' FROM t")});
    q.setLine(1, q.lines()[0].arg(kTickets - 1));
    q.setLine(2, q.lines()[1].arg(kLastDay.toString(Qt::ISODate)));
    q.exec();
    Query device(
        db, QStringLiteral("device"),
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199)"),
         QStringLiteral("INSERT INTO Stock_Device (LicensePlate, CardID, FirmId) SELECT '17 TK ' || "
                        "(1000 + i), printf('%08X', i), 1 FROM n")});
    device.exec();
    exec(db, QStringLiteral("PRAGMA user_version = 1"));
}

// How SQLite reads the ticket table for a statement.
QString plan(Query& q) {
    Query explain(q.connection(), QStringLiteral("plan"), q.lines());
    explain.setLine(1, QStringLiteral("EXPLAIN QUERY PLAN ") + q.lines()[0]);
    for (const QString& p : q.paramNames()) explain.setParam(p, q.param(p));
    explain.open();
    QStringList steps;
    for (int r = 0; r < explain.recordCount(); ++r) {
        const QString step = explain.value(r, explain.columnIndex(QStringLiteral("detail"))).toString();
        if (step.contains(QLatin1String(" A ")) || step.contains(QLatin1String("krv_tamsel_hareketfisi")) ||
            step.endsWith(QLatin1String(" A")))
            steps << step;
    }
    return steps.join(QStringLiteral("; "));
}

double medianMs(int runs, const std::function<void()>& run) {
    run();
    std::vector<qint64> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(t.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2] / 1e6;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 51;
    Clock::setFixed(QDateTime(kLastDay, QTime(12, 0)));
    QTemporaryDir folder;
    if (!folder.isValid()) fail(QStringLiteral("no temporary folder"));
    Connection db(folder.path());
    db.settings().database = QStringLiteral("Provider=SQLite;Data Source=bench.sqlite");
    try {
        db.open();
        QElapsedTimer t;
        t.start();
        fill(db);
        std::printf("ticketchecks: %d tickets written in %.1f s\n", kTickets, t.nsecsElapsed() / 1e9);
        t.restart();
        db.open();
        std::printf(
            "ticketchecks: first open of that file as an older one (builds the ticket indexes and the "
            "double-booking guard) %.1f s\n",
            t.nsecsElapsed() / 1e9);
        exec(db, QStringLiteral("ANALYZE"));

        Query eski(db, QStringLiteral("qryEskiKayit"), qryEskiKayitLines());
        eski.setParam(QStringLiteral("HatNo"), 7);
        eski.setParam(QStringLiteral("FirmaNo"), 1);
        eski.setParam(QStringLiteral("Gidis"), QStringLiteral("12:00"));
        eski.setParam(QStringLiteral("Tarih"), kLastDay.toString(Qt::ISODate));
        Query yakin(db, QStringLiteral("qryYakinKayit"), qryYakinKayitLines());
        yakin.setParam(QStringLiteral("FirmaNo"), 1);
        yakin.setParam(QStringLiteral("Plaka"), QStringLiteral("17 TK 1042"));
        yakin.setParam(QStringLiteral("GidisTS"), QStringLiteral("2021-03-25 12:00"));
        yakin.setParam(QStringLiteral("SN1"), -2400);
        yakin.setParam(QStringLiteral("SN2"), 2400);
        Query zil(db, QStringLiteral("qryZil"), qryZilLines());
        zil.setParam(QStringLiteral("FirmaNo"), 1);
        Query fisler(db, QStringLiteral("qryFisler"), qryFislerLines());
        qryFislerBeforeOpen(fisler, 1, kLastDay);

        const struct {
            const char* what;
            Query* q;
        } reads[] = {{"duplicate check", &eski},
                     {"near-ticket check", &yakin},
                     {"bell list", &zil},
                     {"daily list", &fisler}};
        for (const auto& r : reads) {
            int rows = 0;
            const double ms = medianMs(runs, [&] {
                r.q->open();
                rows = r.q->recordCount();
            });
            std::printf("ticketchecks: %s median %.3f ms, %d rows [%s]\n", r.what, ms, rows,
                        qPrintable(plan(*r.q)));
        }

        // A ticket of a departure that does not exist yet, then the refusal of the same one again.
        Query ins(db, QStringLiteral("qryFisKaydet"), qryFisKaydetLines());
        for (const QString& p : ins.paramNames()) ins.setParam(p, QStringLiteral(""));
        ins.setParam(QStringLiteral("FirmaNo"), 1);
        ins.setParam(QStringLiteral("HatNo"), 7);
        int minute = 0;
        const double insertMs = medianMs(runs, [&] {
            ins.setParam(QStringLiteral("Gidis"),
                         QStringLiteral("23:%1").arg(minute++ % 60, 2, 10, QLatin1Char('0')));
            ins.setParam(QStringLiteral("FisGidisTS"),
                         QDateTime(kLastDay.addDays(minute / 60 + 1), QTime(23, 0)));
            ins.execInsert(QStringLiteral("KayitNo"));
        });
        std::printf("ticketchecks: ticket insert median %.3f ms\n", insertMs);
        const double refusedMs = medianMs(runs, [&] {
            try {
                ins.execInsert(QStringLiteral("KayitNo"));
                fail(QStringLiteral("a second valid ticket of one departure was written"));
            } catch (const DbError& e) {
                if (!CiftFisReddi(e.text())) throw;
            }
        });
        std::printf("ticketchecks: refused second ticket median %.3f ms\n", refusedMs);
    } catch (const DbError& e) {
        fail(e.text());
    }
    return 0;
}
