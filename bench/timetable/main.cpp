// bench_timetable [RUNS]: the timetable build in its worst case. Ten lines in seconds, each with
// plan rows every 2 seconds from 04:00:00 to the end of the day, so every line fills all 20000
// departures (and runs on through the rest of its rows), with ten named stops. Built RUNS times
// (default 7, after one untimed warm-up) from an embedded database with the line list closed, as at
// start-up. Prints one line per figure: departures built, median build time, time per departure and
// the memory the table takes.
#include "Connection.h"
#include "DeskStatements.h"
#include "HatTarifeleri.h"
#include "Query.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

using namespace dolvera;

namespace {

constexpr int kFirma = 7;

[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "timetable: failed: %s\n", qPrintable(why));
    std::exit(1);
}

// Resident memory of this process in bytes; -1 where it cannot be read.
qint64 rss() {
#ifdef Q_OS_LINUX
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
#else
    return -1;
#endif
}

void exec(Connection& db, const QString& sql, const QVariantHash& params) {
    Query q(db, QStringLiteral("bench"), {sql});
    for (auto it = params.begin(); it != params.end(); ++it) q.setParam(it.key(), it.value());
    q.exec();
}

void fillDatabase(Connection& db) {
    QString names, nameValues, drk, drkValues;
    for (int k = 1; k <= 10; ++k) {
        names += QStringLiteral(", DurakAdi%1").arg(k);
        nameValues += QStringLiteral(", 'Durak %1'").arg(k);
        drk += QStringLiteral(", Drk%1").arg(k);
        drkValues += QStringLiteral(", %1").arg(k * 90);
    }
    for (int hat = 1; hat <= kHatKapasitesi; ++hat) {
        exec(db,
             QStringLiteral(
                 "INSERT INTO dbo.krv_tamsel_hatlar (KayitNo, HatNo, GunKodu, DurakSayisi, "
                 "GidisDurakNo, DonusDurakNo, HatAdi, FirmaNo, HatSiraNo, SureTuru%1) VALUES (:H, :H, "
                 "1, 10, 1, 10, 'Hat', :F, :H, 2%2)")
                 .arg(names, nameValues),
             {{"H", hat}, {"F", kFirma}});
        for (int saat = 4; saat < 24; saat += 4)
            exec(db,
                 QStringLiteral("INSERT INTO dbo.krv_tamsel_pro_kalkisplani (HatNo, GunKodu, SureDK, "
                                "BaslamaSaati, FirmaNo%1) VALUES (:H, 1, 2, :B, :F%2)")
                     .arg(drk, drkValues),
                 {{"H", hat}, {"B", QDateTime(QDate(1899, 12, 30), QTime(saat, 0))}, {"F", kFirma}});
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;

    QTemporaryDir folder;
    if (!folder.isValid()) fail(QStringLiteral("no temporary folder"));
    Connection db(folder.path());
    db.settings().database = QStringLiteral("Provider=SQLite;Data Source=bench.sqlite");
    LocalSettings settings;
    settings.FirmaNo = kFirma;
    Query qryHatlar(db, QStringLiteral("qryHatlar"), qryHatlarLines());
    Query qryPlaka(db, QStringLiteral("qryPlaka"), qryPlakaLines());
    qryHatlar.beforeOpen = [&](Query& q) { qryHatlarBeforeOpen(q, settings); };
    qryPlaka.beforeOpen = [&](Query& q) { qryPlakaBeforeOpen(q, settings); };
    try {
        db.open();
        fillDatabase(db);
    } catch (const DbError& e) {
        fail(e.text());
    }

    const qint64 before = rss();
    auto table = std::make_unique<HatTarifeleri>();
    const QDateTime now(QDate(2021, 3, 25), QTime(12, 0));
    const auto processEvents = [] { QCoreApplication::processEvents(); };

    auto build = [&] {
        qryHatlar.close();
        QElapsedTimer clock;
        clock.start();
        if (!table->HatTarifeleriniYukle(qryHatlar, qryPlaka, db, kFirma, now, processEvents))
            fail(QStringLiteral("the build ended with an error"));
        return clock.nsecsElapsed();
    };
    build();  // warm-up
    const qint64 after = rss();

    std::vector<qint64> times;
    for (int i = 0; i < runs; ++i) times.push_back(build());
    std::sort(times.begin(), times.end());
    const std::size_t mid = times.size() / 2;
    const qint64 median = times.size() % 2 ? times[mid] : (times[mid - 1] + times[mid]) / 2;

    int departures = 0;
    for (int n = 1; n <= table->HatSayisi; ++n) departures += table->hat(n).SeferSayisi;
    if (departures != kHatKapasitesi * kSeferKapasitesi)
        fail(QStringLiteral("%1 departures built, not the full table").arg(departures));

    std::printf("timetable: departures built %d (10 lines x 20000, 10 stops each)\n", departures);
    std::printf("timetable: build time median %.2f ms (%d runs)\n", median / 1e6, runs);
    std::printf("timetable: time per departure %.1f ns\n", double(median) / departures);
    std::printf("timetable: table size %.2f MiB (sizeof of its 11 slots)\n",
                double(sizeof(HatTarifesi)) * (kHatKapasitesi + 1) / (1024.0 * 1024.0));
    if (before >= 0 && after >= 0)
        std::printf("timetable: resident memory growth %.2f MiB (table allocated and built once)\n",
                    double(after - before) / (1024.0 * 1024.0));
    return 0;
}
