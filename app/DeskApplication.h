#pragma once

#include <QApplication>
#include <QLibraryInfo>
#include <QString>

// An error that no handler of an event catches ends that event and is shown in a message box with its
// text; the program goes on and nothing already written is undone.
class DeskApplication : public QApplication {
    Q_OBJECT
  public:
    DeskApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;

    // Qt's own texts (Yes/No, the print dialog and preview, date pickers) in Turkish, from
    // qtbase_tr.qm in folder. False when the file is not there: those texts stay English.
    static bool loadQtTranslation(const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
};
