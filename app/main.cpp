// The dispatcher desk: one main window, run until it closes.
//
// Hooks for tools (environment variables):
//   DOLVERA_SCREENSHOT=<file.png>   once the start-up sequence has finished, grab the main window
//                                   into that PNG, print its absolute path on stdout and quit.
//   DOLVERA_EXIT_AFTER_STARTUP=1    once the start-up sequence has finished, print one line
//                                   "startup-finished <ms since main()>" on stdout and quit
//                                   (the start-up benchmark reads it).
//   DOLVERA_TRACE=1                 print "started 0|1" at the end of the start-up, then "page N"
//                                   (with "widget <name> x y w h" of the controls a test clicks) and
//                                   "label <name> <text>" (CR LF written as \n) whenever the page
//                                   or a label of the card page changes; whole-program tests read
//                                   the desk this way. A modal window that opens prints
//                                   "modal <name> <caption>" (a message box "message <text>"),
//                                   with "widget ..." lines of its named buttons. The bell list's
//                                   row count prints as "rows DBGrid5 <n>" whenever it changes.
//   DOLVERA_NOW=<yyyy-MM-ddTHH:mm:ss>  the desk's clock, and the embedded database's GETDATE(), stand
//                                   at that local time (whole-program tests that must not depend
//                                   on the hour they run at).
// With either of the first two hooks set, messages are written to stderr instead of boxes, so a tool never
// waits on a box nobody sees, and the exit code is 1 when the start-up ended without a connection or lines.
#include "AnaSayfa.h"
#include "Clock.h"
#include "DeskApplication.h"
#include "Messages.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

void trace(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Where the visible controls a test clicks are, in screen coordinates.
void traceWidgets(const TFrm_main& w) {
    for (const char* name :
         {"grdHatlar", "btnGeriA", "btnIleriA", "pnlHSD", "BitBtn2", "cbxPreview", "Panel9",
          "cbxHatSecimineDon", "qryFisYazdirma", "DBGrid5", "Panel8", "pnlPlanlama", "Panel11"}) {
        auto* c = w.findChild<QWidget*>(QString::fromLatin1(name));
        if (!c || !c->isVisible()) continue;
        const QPoint p = c->mapToGlobal(QPoint(0, 0));
        trace(QStringLiteral("widget %1 %2 %3 %4 %5")
                  .arg(QString::fromLatin1(name))
                  .arg(p.x())
                  .arg(p.y())
                  .arg(c->width())
                  .arg(c->height()));
    }
}

void traceButton(const QString& name, const QWidget* b) {
    const QPoint p = b->mapToGlobal(QPoint(0, 0));
    trace(QStringLiteral("widget %1 %2 %3 %4 %5")
              .arg(name)
              .arg(p.x())
              .arg(p.y())
              .arg(b->width())
              .arg(b->height()));
}

// The named buttons of a modal window, where a test clicks them; a message box's buttons as msgYes,
// msgNo, msgOk.
void traceModal(QWidget* m) {
    if (auto* box = qobject_cast<QMessageBox*>(m)) {
        trace(QStringLiteral("message ") +
              QString(box->text()).replace(QStringLiteral("\r\n"), QStringLiteral("\\n")));
        const auto name = [box](QAbstractButton* b) {
            switch (box->standardButton(b)) {
                case QMessageBox::Yes:
                    return QStringLiteral("msgYes");
                case QMessageBox::No:
                    return QStringLiteral("msgNo");
                default:
                    return QStringLiteral("msgOk");
            }
        };
        for (QAbstractButton* b : box->buttons()) traceButton(name(b), b);
        return;
    }
    trace(QStringLiteral("modal %1 %2").arg(m->objectName(), m->windowTitle()));
    for (QAbstractButton* b : m->findChildren<QAbstractButton*>())
        if (!b->objectName().isEmpty() && b->isVisible()) traceButton(b->objectName(), b);
}

// Polls the page and the watched labels every 50 ms and prints what changed.
void startTrace(TFrm_main& w) {
    QObject::connect(&w, &TFrm_main::startupFinished, &w, [&w](bool started) {
        traceWidgets(w);
        trace(QStringLiteral("started %1").arg(started ? 1 : 0));
    });
    auto* timer = new QTimer(&w);
    auto seen = std::make_shared<QHash<QString, QString>>();
    QObject::connect(timer, &QTimer::timeout, &w, [&w, seen] {
        const auto changed = [&seen](const QString& key, const QString& value) {
            if (seen->contains(key) && seen->value(key) == value) return false;
            seen->insert(key, value);
            return true;
        };
        if (auto* pages = w.findChild<QTabWidget*>(QStringLiteral("PageControl1"))) {
            const QString page = QString::number(pages->currentIndex());
            if (changed(QStringLiteral("#page"), page)) {
                trace(QStringLiteral("page ") + page);
                traceWidgets(w);
            }
        }
        QWidget* modal = QApplication::activeModalWidget();
        // One window can follow another at the same address, between two polls: the name and caption
        // tell them apart, and for message boxes (all of one caption) their text.
        const auto* box = qobject_cast<QMessageBox*>(modal);
        const QString modalKey = modal ? QString::number(quintptr(modal)) + modal->objectName() +
                                             modal->windowTitle() + (box ? box->text() : QString())
                                       : QString();
        if (changed(QStringLiteral("#modal"), modalKey) && modal) traceModal(modal);
        for (const char* name :
             {"DBText2", "lblOncekiA", "lblSimdikiA", "lblSonrakiA", "lbl_cartokut", "lblGrupNum2"}) {
            auto* label = w.findChild<QLabel*>(QString::fromLatin1(name));
            if (label && changed(QString::fromLatin1(name), label->text()))
                trace(
                    QStringLiteral("label %1 %2")
                        .arg(QString::fromLatin1(name),
                             QString(label->text()).replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))));
        }
        if (auto* zil = w.findChild<QTableView*>(QStringLiteral("DBGrid5")); zil && zil->model()) {
            const QString satir = QString::number(zil->model()->rowCount());
            if (changed(QStringLiteral("#zil"), satir)) trace(QStringLiteral("rows DBGrid5 ") + satir);
        }
    });
    timer->start(50);
}

}  // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceMain;
    sinceMain.start();

    DeskApplication app(argc, argv);
    // Without Qt's Turkish file the desk runs all the same; only Qt's own buttons stay English.
    DeskApplication::loadQtTranslation();
    if (const QString now = qEnvironmentVariable("DOLVERA_NOW"); !now.isEmpty()) {
        const QDateTime fixed = QDateTime::fromString(now, Qt::ISODate);
        if (!fixed.isValid()) {
            std::fprintf(stderr, "DOLVERA_NOW: not a date and time: %s\n", qPrintable(now));
            return 2;
        }
        dolvera::Clock::setFixed(fixed);
    }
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

    if (qEnvironmentVariable("DOLVERA_TRACE") == QLatin1String("1")) startTrace(w);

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
