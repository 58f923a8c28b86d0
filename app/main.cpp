// The dispatcher desk: one main window, run until it closes.
//
// Hooks for tools (environment variables):
//   DOLVERA_SCREENSHOT=<file.png>   once the start-up sequence has finished, grab the main window
//                                   into that PNG, print its absolute path on stdout and quit.
//   DOLVERA_EXIT_AFTER_STARTUP=1    once the start-up sequence has finished, print one line
//                                   "startup-finished <ms since main()>" on stdout and quit
//                                   (the start-up benchmark reads it).
// With either hook set, messages are written to stderr instead of boxes, so a tool never waits on
// a box nobody sees, and the exit code is 1 when the start-up ended without a connection or lines.
#include "AnaSayfa.h"
#include "Messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScreen>

#include <cstdio>
#include <optional>

int main(int argc, char* argv[]) {
    QElapsedTimer sinceMain;
    sinceMain.start();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dolvera-k4"));
    QApplication::setApplicationDisplayName(QStringLiteral("ZEYLAN - Dolvera K4"));

    const QString screenshot = qEnvironmentVariable("DOLVERA_SCREENSHOT");
    const bool exitAfterStartup = qEnvironmentVariable("DOLVERA_EXIT_AFTER_STARTUP") == QLatin1String("1");
    const bool toolRun = exitAfterStartup || !screenshot.isEmpty();
    if (toolRun) {
        dolvera::Messages::setHandler([](dolvera::Messages::Kind, const QString& text) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
            std::fflush(stderr);
            return false;
        });
    }

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    TFrm_main w(QCoreApplication::applicationDirPath(), args);

    std::optional<int> toolExit;
    if (toolRun) {
        QObject::connect(&w, &TFrm_main::startupFinished, &app, [&](bool started) {
            if (!screenshot.isEmpty()) {
                const QString path = QFileInfo(screenshot).absoluteFilePath();
                if (!w.grab().save(path, "PNG")) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                    toolExit = 2;
                } else {
                    std::printf("%s\n", qPrintable(path));
                }
            }
            if (exitAfterStartup)
                std::printf("startup-finished %lld\n", static_cast<long long>(sinceMain.elapsed()));
            std::fflush(stdout);
            if (!toolExit) toolExit = started ? 0 : 1;
            QCoreApplication::exit(*toolExit);
        });
    }

    // Without a window manager (Xvfb) "maximised" alone leaves the window at its minimum size.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) w.setGeometry(screen->availableGeometry());
    w.showMaximized();
    const int code = app.exec();
    return toolExit.value_or(code);
}
