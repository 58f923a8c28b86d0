// One desk process of stress_desks: the main window on its own desk folder, offscreen, issuing
// tickets as its dispatcher would, until it has issued its share.
#include "AnaSayfa.h"
#include "Clock.h"
#include "DeskApplication.h"
#include "FisKayit.h"
#include "FisKontrol.h"
#include "HatTarifeleri.h"
#include "Issuing.h"
#include "Messages.h"
#include "Stress.h"
#include "support/DeskFixture.h"

#include <QDir>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

using namespace dolvera;

namespace stress {

int lineFor(int desk, int attempt, int desks) {
    // With four desks: pairs 0 (desks 0, 1) and 1 (2, 3) at even taps, 2 (1, 2) and 3 (3, 0) at odd ones.
    const int pair = attempt % 2 == 0 ? desk / 2 : desks / 2 + ((desk + desks - 1) % desks) / 2;
    const int turns = std::max(1, kLines / desks);
    const int turn = (attempt / 2) % turns;
    return bench::hatNo(kFirma, 1 + pair + desks * turn);
}

QString deskLines(int desk, int desks) {
    QStringList lines;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const QString line = QString::number(lineFor(desk, attempt, desks));
        if (!lines.contains(line)) lines << line;
    }
    return lines.join(QLatin1Char(','));
}

QStringList deskCards(int desk, int desks) {
    QStringList cards;
    for (int v = desk; v < kVehiclesPerDesk * desks; v += desks) cards << bench::card(kFirma, v);
    return cards;
}

namespace {

void say(const QStringList& fields) {
    std::printf("%s\n", qPrintable(fields.join(QLatin1Char('\t'))));
}

QString oneLine(QString text) {
    return text.replace(QLatin1String("\r\n"), QLatin1String(" | "))
        .replace(QLatin1Char('\n'), QLatin1String(" | "))
        .replace(QLatin1Char('\t'), QLatin1Char(' '));
}

// On the server: "-".
QString pragma(Connection& connection, const char* name) {
    if (!connection.isSqlite()) return QStringLiteral("-");
    QSqlQuery q(connection.database());
    if (!q.exec(QStringLiteral("PRAGMA ") + QLatin1String(name)) || !q.next()) return QStringLiteral("?");
    return q.value(0).toString();
}

// Counts how often the connection tells the window that a statement is still waiting for another
// desk's lock (every 100 ms past the first 100 ms), keeping whatever the window does with it. A
// connection without that hook counts nothing.
template <typename C>
bool countLockWaits(C& connection, int& waits) {
    if constexpr (requires { connection.waitingForLock; }) {
        auto window = connection.waitingForLock;
        connection.waitingForLock = [&waits, window] {
            ++waits;
            if (window) window();
        };
        return true;
    }
    return false;
}

// The departure the window shows for the line once the dispatcher has picked it and stepped on.
QString pickDeparture(TFrm_main& w, int row, int steps) {
    w.qryHatlar().moveTo(row);
    w.HatSec();
    for (int i = 0; i < steps; ++i) w.btnIleriAClick();
    const HatTarifesi& hat = w.tarifeler().hat(w.tarifeler().SeciliHat);
    return hat.KalkisSaati(hat.AktifSefer);
}

// The ticket's PDF: its name starts with the desk's clock, which moves on at every tap.
QString newestPdf(const QString& folder) {
    const QStringList found =
        QDir(QDir(folder).filePath(QStringLiteral("Fisler")))
            .entryList({Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss-")) + QStringLiteral("*.pdf")},
                       QDir::Files, QDir::Name);
    return found.isEmpty() ? QString() : found.last();
}

}  // namespace

int deskMain(int argc, char* argv[]) {
    if (argc != 7) issuing::fail(QStringLiteral("--desk INDEX DESKS FOLDER TICKETS full|alternate"));
    DeskApplication app(argc, argv);
    DeskApplication::loadQtTranslation();
    const int desk = QByteArray(argv[2]).toInt();
    const int desks = QByteArray(argv[3]).toInt();
    const QString folder = QString::fromLocal8Bit(argv[4]);
    const int tickets = QByteArray(argv[5]).toInt();
    const bool alternate = qstrcmp(argv[6], "alternate") == 0;
    qputenv("DOLVERA_PROVISIONING_HOST",
            QByteArray("127.0.0.1:") + QByteArray::number(fixture::closedPort()));
    Clock::setFixed(kStart);

    MessageRecorder messages;
    TFrm_main w(folder, {});
    issuing::startDesk(w);
    // The near-ticket warning is a window of its own; the dispatcher reads it and closes it.
    QStringList warnings;
    w.fisKontrol().ikazGoster = [&](const QString& a, const QString& b, const QString& c) {
        warnings << a + QLatin1Char(' ') + b + QLatin1Char(' ') + c;
    };

    Connection& db = w.mySQLdb();
    int lockWaits = 0;
    const bool lockHook = countLockWaits(w.mySQLdb(), lockWaits);
    // As the desk leaves it: durable commits.
    const QString synchronousAtStart = pragma(db, "synchronous");

    std::map<int, int> rowOf;  // line -> row in the desk's line list
    for (int r = 0; r < w.qryHatlar().recordCount(); ++r)
        rowOf[w.qryHatlar().value(r, w.qryHatlar().columnIndex(QStringLiteral("HatNo"))).toInt()] = r;
    const QStringList cards = deskCards(desk, desks);

    say({QStringLiteral("ready")});
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);

    std::map<int, bool> taken;  // the line's shown departure was refused: step on before the next tap
    int issued = 0, attempt = 0;
    for (; issued < tickets && attempt < 4 * tickets; ++attempt) {
        const int hatNo = lineFor(desk, attempt, desks);
        if (!rowOf.count(hatNo))
            issuing::fail(QStringLiteral("line %1 is not in the desk's list").arg(hatNo));
        Clock::setFixed(kStart.addSecs(qint64(kSecondsPerTap) * attempt));
        const QString gidis = pickDeparture(w, rowOf[hatNo], taken[hatNo] ? 1 : 0);
        const QString card = cards[issued % cards.size()];
        // For the cost of durability only, tap by tap under the same load: the desk never sets it.
        if (alternate)
            QSqlQuery(db.database())
                .exec(attempt % 2 ? QStringLiteral("PRAGMA synchronous = NORMAL")
                                  : QStringLiteral("PRAGMA synchronous = FULL"));
        const QString synchronous = alternate ? pragma(db, "synchronous") : synchronousAtStart;
        w.fisKayit().FisNo = -1;
        issuing::Took took;
        QStringList errors;
        try {
            took = issuing::tap(w, rowOf[hatNo], 0, card);
        } catch (const DbError& e) {
            // What the application shows for an error no handler caught.
            errors << e.text();
        } catch (const std::exception& e) {
            errors << QString::fromLocal8Bit(e.what());
        }
        const QStringList texts = messages.texts() + errors + warnings;
        messages.clear();
        warnings.clear();
        const qint64 fisNo = w.fisKayit().FisNo;
        if (texts.isEmpty() && fisNo > 0) {
            ++issued;
            taken[hatNo] = false;
            say({QStringLiteral("ticket"), QString::number(fisNo), QString::number(hatNo), gidis,
                 w.qryPlaka().value(QStringLiteral("plaka")).toString(), newestPdf(folder),
                 QString::number(took.wall), QString::number(took.cpu), synchronous});
            continue;
        }
        const bool question =
            texts.size() == 1 && texts[0].contains(QStringLiteral("fişini daha önce almış"));
        const bool guard =
            texts.size() == 1 && texts[0].startsWith(QStringLiteral("DİKKAT! Fiş kaydedilemedi.\r\n"));
        if (question || guard) {
            taken[hatNo] = true;
            say({QStringLiteral("refused"), question ? QStringLiteral("question") : QStringLiteral("guard"),
                 QString::number(hatNo), gidis, QString::number(took.wall)});
            continue;
        }
        for (const QString& t : texts) say({QStringLiteral("message"), oneLine(t)});
        if (texts.isEmpty()) say({QStringLiteral("message"), QStringLiteral("no ticket and no message")});
        taken[hatNo] = true;  // whatever it was, the dispatcher tries the next departure
    }
    say({QStringLiteral("synchronous"), synchronousAtStart, pragma(db, "synchronous"),
         pragma(db, "journal_mode")});
    say({QStringLiteral("lock-waits"), QString::number(lockWaits),
         lockHook ? QStringLiteral("1") : QStringLiteral("0")});
    say({QStringLiteral("pdf-files"), QString::number(issuing::ticketFiles(folder))});
    say({QStringLiteral("done"), QString::number(attempt), QString::number(issued)});
    return 0;
}

DeskReport readDeskReport(int desk, const QByteArray& output) {
    DeskReport r;
    r.desk = desk;
    bool done = false;
    for (const QByteArray& raw : output.split('\n')) {
        if (raw.isEmpty()) continue;
        const QStringList f = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        const QString& kind = f[0];
        if (kind == QLatin1String("ticket") && f.size() == 9) {
            r.tickets.append({f[1].toLongLong(), f[2].toInt(), f[3], f[4], f[5], f[6].toLongLong(),
                              f[7].toLongLong(), f[8]});
        } else if (kind == QLatin1String("refused") && f.size() == 5) {
            (f[1] == QLatin1String("question") ? r.refusedByQuestion : r.refusedByGuard)++;
            r.refusedNs.push_back(f[4].toLongLong());
        } else if (kind == QLatin1String("message") && f.size() == 2) {
            (f[1].contains(QLatin1String("locked"), Qt::CaseInsensitive) ? r.lockedMessages : r.otherMessages)
                << f[1];
        } else if (kind == QLatin1String("synchronous") && f.size() == 4) {
            r.synchronousAtStart = f[1];
            r.synchronousAtEnd = f[2];
            r.journalMode = f[3];
        } else if (kind == QLatin1String("lock-waits") && f.size() == 3) {
            r.lockWaitSteps = f[1].toInt();
            r.lockHook = f[2] == QLatin1String("1");
        } else if (kind == QLatin1String("pdf-files") && f.size() == 2) {
            r.pdfFiles = f[1].toInt();
        } else if (kind == QLatin1String("done") && f.size() == 3) {
            r.attempts = f[1].toInt();
            done = f[2].toInt() == r.tickets.size();
        } else if (kind != QLatin1String("ready")) {
            r.failure = QStringLiteral("a line the desk should not print: ") + QString::fromUtf8(raw);
        }
    }
    if (!done && r.failure.isEmpty()) r.failure = QStringLiteral("the desk's report has no end");
    return r;
}

}  // namespace stress
