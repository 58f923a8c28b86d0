// bench_startup [RUNS]: how long the desk takes from process start to the end of its start-up
// sequence (connected, lines and vehicles loaded, clock running) on the demo database.
//
// It sets up a folder with dolvera-demo, copies dolvera-k4 beside it (the desk reads its settings
// from its own folder), starts it RUNS times (default 5, after one untimed warm-up run) with the
// offscreen platform and DOLVERA_EXIT_AFTER_STARTUP=1, and takes the time until the line
// "startup-finished" arrives. Prints one line with the median.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

constexpr int kRunTimeoutMs = 60000;

[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "startup: failed: %s\n", qPrintable(why));
    std::exit(1);
}

// Nothing listens there, so the provisioning request fails at once instead of timing whatever
// answers on this machine.
QString closedProvisioningHost() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) fail(QStringLiteral("no free local port"));
    const QString host = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    return host;
}

void prepareFolder(const QString& binDir, const QString& folder) {
    QProcess demo;
    demo.start(QDir(binDir).filePath(QStringLiteral("dolvera-demo")), {folder});
    if (!demo.waitForFinished(kRunTimeoutMs) || demo.exitStatus() != QProcess::NormalExit ||
        demo.exitCode() != 0)
        fail(QStringLiteral("dolvera-demo: ") + QString::fromLocal8Bit(demo.readAllStandardError()) +
             demo.errorString());
    if (!QFile::copy(QDir(binDir).filePath(QStringLiteral("dolvera-k4")),
                     QDir(folder).filePath(QStringLiteral("dolvera-k4"))))
        fail(QStringLiteral("cannot copy dolvera-k4 into ") + folder);
}

// Milliseconds from spawning the desk until it reports the end of its start-up sequence.
qint64 timeOneStart(const QString& program, const QProcessEnvironment& env) {
    QProcess desk;
    desk.setProcessEnvironment(env);
    desk.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    desk.start(program, {});
    std::optional<qint64> finishedAt;
    QByteArray out;
    while (!finishedAt && clock.elapsed() < kRunTimeoutMs) {
        if (!desk.waitForReadyRead(kRunTimeoutMs - int(clock.elapsed()))) break;
        out += desk.readAllStandardOutput();
        if (out.contains("startup-finished ")) finishedAt = clock.elapsed();
    }
    if (!desk.waitForFinished(kRunTimeoutMs)) {
        desk.kill();
        desk.waitForFinished();
        fail(QStringLiteral("dolvera-k4 did not end"));
    }
    if (!finishedAt || desk.exitStatus() != QProcess::NormalExit || desk.exitCode() != 0)
        fail(QStringLiteral("dolvera-k4 did not start (exit %1): ").arg(desk.exitCode()) +
             QString::fromLocal8Bit(desk.readAllStandardError()));
    return *finishedAt;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;

    QTemporaryDir folder;
    if (!folder.isValid()) fail(QStringLiteral("no temporary folder"));
    prepareFolder(QCoreApplication::applicationDirPath(), folder.path());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DOLVERA_EXIT_AFTER_STARTUP"), QStringLiteral("1"));
    env.insert(QStringLiteral("DOLVERA_PROVISIONING_HOST"), closedProvisioningHost());
    env.remove(QStringLiteral("DOLVERA_SCREENSHOT"));
    const QString program = QDir(folder.path()).filePath(QStringLiteral("dolvera-k4"));

    timeOneStart(program, env);  // warm-up: page cache, fontconfig cache
    std::vector<qint64> times;
    for (int i = 0; i < runs; ++i) times.push_back(timeOneStart(program, env));
    std::sort(times.begin(), times.end());
    const std::size_t mid = times.size() / 2;
    const qint64 median = times.size() % 2 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
    std::printf("startup: median %lld ms (%d runs, from process start to the end of the start-up sequence)\n",
                static_cast<long long>(median), runs);
    return 0;
}
