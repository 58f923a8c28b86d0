#pragma once

#include <QApplication>

// An error that no handler of an event catches ends that event and is shown in a message box with its
// text; the program goes on and nothing already written is undone.
class DeskApplication : public QApplication {
    Q_OBJECT
  public:
    DeskApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
