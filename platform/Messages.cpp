/*
 * Every message goes to the journal and then to a box or a handler. The public functions all pass
 * through show(), which writes the journal line and calls ask(). ask() uses the handler when one
 * is set and a Qt message box otherwise. The handler lives in a function-local static that
 * setHandler() replaces. MessageRecorder installs a handler when it is built and clears it when it
 * is destroyed, so only one recorder takes effect at a time.
 */
#include "Messages.h"

#include "Journal.h"

#include <QApplication>
#include <QMessageBox>

namespace dolvera {
namespace {

Messages::Handler& handler() {
    static Messages::Handler h;
    return h;
}

bool ask(Messages::Kind kind, const QString& text) {
    // A set handler replaces the box entirely. Its result answers a question; the public functions
    // ignore it for the other kinds.
    if (handler()) return handler()(kind, text);
    QWidget* parent = QApplication::activeWindow();
    const QString title = QApplication::applicationDisplayName();
    switch (kind) {
        case Messages::Kind::Information:
            QMessageBox::information(parent, title, text);
            return true;
        case Messages::Kind::Warning:
            QMessageBox::warning(parent, title, text);
            return true;
        case Messages::Kind::Error:
            QMessageBox::critical(parent, title, text);
            return true;
        case Messages::Kind::Question:
            // Yes is the default button. Any result other than Yes counts as No.
            return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::Yes) == QMessageBox::Yes;
    }
    // Reached only when kind holds a value outside the four enumerators.
    return false;
}

// Every box goes to the journal too; a question with the answer given.
bool show(Messages::Kind kind, const QString& text) {
    switch (kind) {
        case Messages::Kind::Information:
            Journal::write(QStringLiteral("Bilgi: ") + text);
            break;
        case Messages::Kind::Warning:
            Journal::write(QStringLiteral("Uyarı: ") + text);
            break;
        case Messages::Kind::Error:
            Journal::write(QStringLiteral("Hata: ") + text);
            break;
        case Messages::Kind::Question:
            break;
    }
    // Statements are journalled before the box opens, so the line exists while the box waits. A
    // question is journalled only afterwards, once its answer is known.
    const bool yes = ask(kind, text);
    if (kind == Messages::Kind::Question)
        Journal::write(QStringLiteral("Soru: ") + text +
                       (yes ? QStringLiteral(" -> Evet") : QStringLiteral(" -> Hayır")));
    return yes;
}

}  // namespace

void Messages::information(const QString& text) {
    show(Kind::Information, text);
}
void Messages::warning(const QString& text) {
    show(Kind::Warning, text);
}
void Messages::error(const QString& text) {
    show(Kind::Error, text);
}
bool Messages::question(const QString& text) {
    return show(Kind::Question, text);
}
void Messages::setHandler(Handler h) {
    handler() = std::move(h);
}

MessageRecorder::MessageRecorder() {
    // The lambda captures this, so the recorder must outlive every message sent while it is
    // installed. A second recorder replaces this one's handler, and whichever is destroyed first
    // clears it for both.
    Messages::setHandler([this](Messages::Kind kind, const QString& text) {
        texts_.append(text);
        kinds_.append(kind);
        if (kind != Messages::Kind::Question) return true;
        // Answers are used in the order they were queued. An empty queue answers No.
        return answers_.isEmpty() ? false : answers_.takeFirst();
    });
}

MessageRecorder::~MessageRecorder() {
    Messages::setHandler({});
}

}  // namespace dolvera
