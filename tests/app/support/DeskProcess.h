#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

// The whole program as a person meets it: dolvera-k4 under Xvfb beside the demo database, with a
// virtual card reader, clicked with xdotool and read through its trace hook (DOLVERA_TRACE=1).
namespace program {

QString bin(const char* name);

struct Card {
    QString id;
    QString plate;
};

// Reads the desk's trace line by line.
class Trace {
  public:
    explicit Trace(QProcess& p) : p_(p) {}

    // Waits for a line matching pattern after the lines already consumed; its match, or an invalid one.
    QRegularExpressionMatch waitFor(const QString& pattern, int timeoutMs = 10000);
    // Lines that arrived within ms that match pattern.
    QStringList quietFor(int ms, const QString& pattern);
    QString all() const { return lines_.join(QLatin1Char('\n')); }
    // The newest "widget <name> x y w h" line, and the newest text of a label, after reading what
    // the desk has printed so far.
    QRegularExpressionMatch lastWidget(const QString& name);
    QString lastLabel(const QString& name);

  private:
    void read(int waitMs);

    QProcess& p_;
    QStringList lines_;
    QString buffer_;
    int next_ = 0;
};

// Xvfb, the demo folder and the virtual reader, set up once for a test program; desks started in it.
class Desk {
  public:
    ~Desk();

    // Starts Xvfb and writes the demo folder with a copy of the program; with a database (a tamsel.INI
    // connection string) the demo data goes there and the desk uses it. An error text, empty on success.
    QString prepare(const QString& database = QString());
    // Starts a virtual reader and the desk; now (yyyy-MM-ddTHH:mm:ss) stands its clock at that moment.
    // An error text, empty on success.
    QString start(const QString& now = QString());
    void stop();

    QString dir() const { return dir_.path(); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    const QList<Card>& cards() const { return cards_; }
    Trace& trace() { return *trace_; }

    bool tap(const QString& id);
    // A statement on the desk folder's demo.sqlite, on a connection of its own that is closed after;
    // the first column of the first row (-1 when there is none or the statement failed).
    bool exec(const QString& sql);
    int scalar(const QString& sql);
    // Clicks the first line of the line selection (the demo's "Merkez - Üniversite") and waits for
    // the card page to show it.
    bool pickFirstLine();
    // Clicks the newest position of a control at a fraction of its size; times 2 double-clicks.
    bool click(const QString& name, double fx = 0.5, double fy = 0.5, int times = 1);

  private:
    QString startReader();

    QTemporaryDir dir_;
    QProcess xvfb_;
    QProcess reader_;
    QProcess desk_;
    QString display_;
    QList<Card> cards_;
    std::unique_ptr<Trace> trace_;
};

}  // namespace program
