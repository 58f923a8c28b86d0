#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace dolvera {

// Every message box of the desk goes through here, so tests can read the texts and script the
// answers instead of clicking real boxes.
class Messages {
  public:
    enum class Kind { Information, Warning, Error, Question };

    static void information(const QString& text);
    static void warning(const QString& text);
    static void error(const QString& text);
    // Yes/No question; true only for Yes.
    static bool question(const QString& text);

    // Tests: route every message to a handler instead of a box. The handler's result answers
    // questions. An empty handler restores the real boxes.
    using Handler = std::function<bool(Kind, const QString&)>;
    static void setHandler(Handler handler);
};

// A recorder for tests: keeps every text shown and answers questions from a queue (default No).
class MessageRecorder {
  public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void answer(bool yes) { answers_.append(yes); }
    QStringList texts() const { return texts_; }
    QList<Messages::Kind> kinds() const { return kinds_; }
    void clear() {
        texts_.clear();
        kinds_.clear();
    }

  private:
    QStringList texts_;
    QList<Messages::Kind> kinds_;
    QList<bool> answers_;
};

}  // namespace dolvera
