#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace dolvera {

// Starts a file the way the desktop's "open" action does (on Windows the shell's open verb, so an
// .exe runs), without waiting for it. Tests replace the action and read what would have started.
class Shell {
  public:
    // False when nothing was started, a missing file included; no message is shown.
    static bool open(const QString& path);

    // Tests: route every start to a handler instead; an empty handler restores the real action.
    using Handler = std::function<bool(const QString& path)>;
    static void setHandler(Handler handler);
};

// For tests: keeps the paths that would have been started; starts nothing.
class ShellRecorder {
  public:
    ShellRecorder();
    ~ShellRecorder();
    ShellRecorder(const ShellRecorder&) = delete;
    ShellRecorder& operator=(const ShellRecorder&) = delete;

    QStringList opened() const { return opened_; }

  private:
    QStringList opened_;
};

}  // namespace dolvera
