// The program as a process: it takes its settings from its own folder and its arguments after
// the program name, and the tool hooks report the end of the start-up.
#include "support/DeskFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Upper bound for each run of the program; a run still going after it is killed and reported as
// not ended.
constexpr int kRunGuardMs = 60000;

// Outcome of one run: ended is false when the guard expired, exitCode is -1 when the process did
// not exit normally, and out and err hold all of standard output and error decoded as UTF-8.
struct Run {
    bool ended = false;
    int exitCode = -1;
    QString out;
    QString err;
};

}  // namespace

class TestProgram : public QObject {
    Q_OBJECT

  private slots:
    // Stops the whole case early when the built program is missing from the build's bin folder,
    // since every test copies it from there.
    void initTestCase() {
        const QString program = QDir(QStringLiteral(DOLVERA_BIN_DIR)).filePath(QStringLiteral("dolvera-k4"));
        QVERIFY2(QFile::exists(program), "build dolvera-k4 first");
    }

    void exitAfterStartup_data() {
        QTest::addColumn<int>("firmaNo");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("started") << fixture::kFirmaNo << 0 << QString();
        // Firm 99 has no lines in the desk's data, so the start-up ends with exit code 1 and this
        // warning on standard error.
        QTest::newRow("no lines")
            << 99 << 1
            << QStringLiteral("DİKKAT! 99 nolu firmaya ait tanımlı hat yok.\r\n Program kapatılacak...");
    }
    // With DOLVERA_EXIT_AFTER_STARTUP set, the program writes one "startup-finished <number>" line
    // and exits; the exit code tells whether the start-up succeeded.
    void exitAfterStartup() {
        QFETCH(int, firmaNo);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString program = prepare(dir.path());
        QVERIFY2(!program.isEmpty(), "cannot set up the program folder");
        // Runs after prepare, so the settings for this row's firm number are in the folder when
        // the program starts.
        QVERIFY(fixture::writeLocalSettings(dir.path(), firmaNo));

        const Run r = run(program, {{QStringLiteral("DOLVERA_EXIT_AFTER_STARTUP"), QStringLiteral("1")}});
        QVERIFY2(r.ended, "the desk did not end");
        QCOMPARE(r.exitCode, exitCode);
        // Anchored at both ends, so any other output on standard output fails the test.
        QVERIFY2(QRegularExpression(QStringLiteral("^startup-finished \\d+\\n$")).match(r.out).hasMatch(),
                 qPrintable(r.out));
        if (!message.isEmpty()) QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    void screenshotAfterStartup() {
        QTemporaryDir dir;
        const QString program = prepare(dir.path());
        QVERIFY2(!program.isEmpty(), "cannot set up the program folder");
        const QString shot = dir.filePath(QStringLiteral("desk.png"));
        // DOLVERA_SCREENSHOT names the image to write; "TEST" is the only argument after the
        // program name, and the shot's path followed by a newline must be the whole of standard
        // output.
        const Run r = run(program, {{QStringLiteral("DOLVERA_SCREENSHOT"), shot}}, {QStringLiteral("TEST")});
        QVERIFY2(r.ended, "the desk did not end");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, shot + QLatin1Char('\n'));
        const QImage image(shot);
        QVERIFY(!image.isNull());
        // Floors on the size only show that a real window was captured, not an exact geometry.
        QVERIFY(image.width() > 300 && image.height() > 200);
    }

  private:
    // A program folder: the desk beside its settings and database.
    QString prepare(const QString& dir) {
        // The copy keeps the program's name and sits beside the settings and database that
        // writeStartingDesk makes in the same folder.
        const QString program = QDir(dir).filePath(QStringLiteral("dolvera-k4"));
        if (!QFile::copy(QDir(QStringLiteral(DOLVERA_BIN_DIR)).filePath(QStringLiteral("dolvera-k4")),
                         program))
            return QString();
        // writeStartingDesk returns an error text, so anything non-empty means the folder is
        // unusable; the empty return tells the caller so.
        if (!fixture::writeStartingDesk(dir).isEmpty()) return QString();
        return program;
    }

    Run run(const QString& program, const QList<QPair<QString, QString>>& vars,
            const QStringList& args = {}) {
        // Starts from this process's environment; the offscreen platform lets the desk run without
        // a display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Points provisioning at fixture::closedPort() on the loopback address instead of any real
        // service.
        env.insert(QStringLiteral("DOLVERA_PROVISIONING_HOST"),
                   QStringLiteral("127.0.0.1:%1").arg(fixture::closedPort()));
        // Per-test variables are inserted last, so they override the two above.
        for (const auto& [name, value] : vars) env.insert(name, value);
        QProcess p;
        p.setProcessEnvironment(env);
        // Started from elsewhere: the desk must find its files in its own folder.
        p.setWorkingDirectory(QDir::tempPath());
        p.start(program, args);
        Run r;
        // On timeout the process is killed and waited for, so its output can still be read before
        // the QProcess goes away.
        r.ended = p.waitForFinished(kRunGuardMs);
        if (!r.ended) {
            p.kill();
            p.waitForFinished();
        }
        // A crash or kill maps to -1, which no row expects as an exit code.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
};

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
