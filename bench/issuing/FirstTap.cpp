// The window, the tap, and the first tap of a fresh process.
#include "AnaSayfa.h"
#include "Clock.h"
#include "DeskApplication.h"
#include "Issuing.h"
#include "Messages.h"
#include "support/DeskFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace issuing {

using dolvera::Clock;
using dolvera::MessageRecorder;

void fail(const QString& why) {
    std::fprintf(stderr, "issuing: failed: %s\n", qPrintable(why));
    std::exit(1);
}

void setClockForTicket(int n) {
    Clock::setFixed(kNow.addSecs(20 * n));
}

void setEnvironment() {
    // Qt's notes on the offscreen platform and on a missing XDG_RUNTIME_DIR say nothing about the figures.
    static const QtMessageHandler qtDefault = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg && (text.contains(QLatin1String("propagateSizeHints")) ||
                                     text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))))
            return;
        qtDefault(type, context, text);
    });
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("DOLVERA_PRINTER", "none");
    qputenv("TZ", "Europe/Istanbul");
    tzset();
    qunsetenv("DOLVERA_NOW");
}

void startDesk(TFrm_main& w) {
    QEventLoop loop;
    bool started = false;
    QObject::connect(&w, &TFrm_main::startupFinished, &loop, [&](bool ok) {
        started = ok;
        loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    w.resize(1280, 800);
    w.show();
    loop.exec();
    if (!started) fail(QStringLiteral("the desk did not start"));
}

QByteArray cardFrame(const QString& card) {
    return QByteArray("$RF ") + QByteArray::fromHex(card.toLatin1()) + QByteArray("\r");
}

namespace {

qint64 threadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

Took tap(TFrm_main& w, int lineRow, int steps, const QString& card) {
    w.qryHatlar().moveTo(lineRow);
    w.HatSec();
    for (int i = 0; i < steps; ++i) w.btnIleriAClick();
    const QByteArray frame = cardFrame(card);
    QElapsedTimer t;
    const qint64 cpu = threadCpuNs();
    t.start();
    w.CommReceiveData(frame);
    return {t.nsecsElapsed(), threadCpuNs() - cpu};
}

int ticketFiles(const QString& deskFolder) {
    return int(QDir(QDir(deskFolder).filePath(QStringLiteral("Fisler")))
                   .entryList({QStringLiteral("*.pdf")}, QDir::Files)
                   .size());
}

// bench_issuing --first-tap cold|warm FOLDER LINE STEPS CARD: starts the desk on FOLDER and taps CARD
// on line row LINE, STEPS departures on. cold: the tap comes as the start-up ends, before the ticket
// warm-up has run; warm: a second later, as when the dispatcher first picks a line. Prints
// "first-tap <ms> <ms on the processor>".
int firstTapMain(int argc, char* argv[]) {
    if (argc != 7) fail(QStringLiteral("--first-tap cold|warm FOLDER LINE STEPS CARD"));
    DeskApplication app(argc, argv);
    DeskApplication::loadQtTranslation();
    const bool cold = qstrcmp(argv[2], "cold") == 0;
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const int line = QByteArray(argv[4]).toInt();
    const int steps = QByteArray(argv[5]).toInt();
    const QString card = QString::fromLatin1(argv[6]);
    qputenv("DOLVERA_PROVISIONING_HOST",
            QByteArray("127.0.0.1:") + QByteArray::number(fixture::closedPort()));
    const int files = ticketFiles(folder);
    setClockForTicket(files);

    MessageRecorder messages;
    TFrm_main w(folder, {});
    Took took;
    const auto tapNow = [&] {
        took = tap(w, line, steps, card);
        QCoreApplication::exit(0);
    };
    QObject::connect(&w, &TFrm_main::startupFinished, &w, [&](bool started) {
        if (!started) fail(QStringLiteral("the desk did not start"));
        if (cold)
            tapNow();
        else
            QTimer::singleShot(1000, &w, tapNow);
    });
    w.resize(1280, 800);
    w.show();
    QTimer::singleShot(120000, &w, [] { fail(QStringLiteral("no tap within two minutes")); });
    app.exec();
    if (!messages.texts().isEmpty()) fail(QStringLiteral("a message: ") + messages.texts().join(u'|'));
    if (ticketFiles(folder) != files + 1) fail(QStringLiteral("the first ticket wrote no PDF"));
    std::printf("first-tap %.1f %.1f\n", took.wall / 1e6, took.cpu / 1e6);
    return 0;
}

}  // namespace issuing
