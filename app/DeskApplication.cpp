/*
 * notify wraps every event dispatch: a DbError or std::exception thrown from a handler is shown
 * through Messages::error instead of ending the program; loadQtTranslation installs Qt's Turkish
 * strings.
 */
#include "DeskApplication.h"

#include "DbError.h"
#include "Messages.h"

#include <QDir>
#include <QTranslator>

bool DeskApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const dolvera::DbError& e) {
        dolvera::Messages::error(e.text());
    } catch (const std::exception& e) {
        dolvera::Messages::error(QString::fromLocal8Bit(e.what()));
    }
    // Returning false reports the failed event as unhandled.
    return false;
}

bool DeskApplication::loadQtTranslation(const QString& folder) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QDir(folder).filePath(QStringLiteral("qtbase_tr.qm"))) ||
        !QCoreApplication::installTranslator(translator)) {
        // The translator is deleted when loading or installing fails, so no empty translator stays
        // installed.
        delete translator;
        return false;
    }
    return true;
}
