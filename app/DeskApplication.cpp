#include "DeskApplication.h"

#include "DbError.h"
#include "Messages.h"

bool DeskApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const dolvera::DbError& e) {
        dolvera::Messages::error(e.text());
    } catch (const std::exception& e) {
        dolvera::Messages::error(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
