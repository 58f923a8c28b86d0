/*
 * Opens a file with the desktop's default action unless a handler has been set, in which case
 * every call goes to the handler. ShellRecorder installs one that records paths, and its
 * destructor removes it.
 */
#include "Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <utility>

namespace dolvera {

namespace {

Shell::Handler& handler() {
    static Shell::Handler h;
    return h;
}

}  // namespace

bool Shell::open(const QString& path) {
    if (handler()) return handler()(path);
    if (!QFileInfo(path).isFile()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void Shell::setHandler(Handler h) {
    handler() = std::move(h);
}

ShellRecorder::ShellRecorder() {
    Shell::setHandler([this](const QString& path) {
        opened_.append(path);
        return true;
    });
}

ShellRecorder::~ShellRecorder() {
    Shell::setHandler({});
}

}  // namespace dolvera
