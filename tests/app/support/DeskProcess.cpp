/*
 * Drives the whole program from outside for tests. Desk::prepare starts Xvfb, copies dolvera-k4
 * into a temporary folder, runs dolvera-demo there and collects the card ids and plates it prints.
 * start launches a fresh virtual reader and the desk, and Trace splits the desk's stdout into
 * lines. Tests then tap cards through dolvera-cardtap, click controls with xdotool at positions
 * taken from the newest "widget" trace line, and query demo.sqlite directly. prepare must come
 * before start, and start before trace(), click or pickFirstLine, because trace_ stays null until
 * then.
 */
#include "DeskProcess.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

namespace program {

// Paths come from the build-time DOLVERA_BIN_DIR, so the helper programs are taken from the build
// rather than from PATH.
QString bin(const char* name) {
    return QDir(QStringLiteral(DOLVERA_BIN_DIR)).filePath(QString::fromLatin1(name));
}

// Every line scanned is consumed, matched or not, so a later waitFor never sees a line an earlier
// call passed over.
QRegularExpressionMatch Trace::waitFor(const QString& pattern, int timeoutMs) {
    const QRegularExpression re(pattern);
    QElapsedTimer t;
    t.start();
    for (;;) {
        while (next_ < lines_.size()) {
            const QRegularExpressionMatch m = re.match(lines_[next_++]);
            if (m.hasMatch()) return m;
        }
        // The deadline is checked only after the buffered lines are scanned, so a match already
        // read still wins when it arrives late.
        if (t.elapsed() > timeoutMs) return re.match(QString());  // no match
        read(100);
    }
}

// Each hit restarts the wait with the time left, so the call always runs the full ms and collects
// every match. For example, with ms 800 and a hit at 300 ms, the next wait gets about 500 ms.
QStringList Trace::quietFor(int ms, const QString& pattern) {
    QStringList hits;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        const QRegularExpressionMatch m = waitFor(pattern, int(ms - t.elapsed()));
        if (m.hasMatch()) hits << m.captured(0);
    }
    return hits;
}

// A trailing partial line stays in buffer_ until its newline arrives: "page 0\nlab" yields the
// line "page 0" and keeps "lab".
void Trace::read(int waitMs) {
    p_.waitForReadyRead(waitMs);
    buffer_ += QString::fromUtf8(p_.readAllStandardOutput());
    qsizetype nl;
    while ((nl = buffer_.indexOf(QLatin1Char('\n'))) >= 0) {
        lines_ << buffer_.left(nl);
        buffer_.remove(0, nl + 1);
    }
}

QRegularExpressionMatch Trace::lastWidget(const QString& name) {
    // read(0) only takes output that is already available, and the search covers all lines, not
    // just unconsumed ones. Keeping the last match gives the control's newest geometry after a
    // move or resize.
    read(0);
    const QRegularExpression re(QStringLiteral("^widget ") + QRegularExpression::escape(name) +
                                    QStringLiteral(" (-?\\d+) (-?\\d+) (\\d+) (\\d+)$"),
                                QRegularExpression::MultilineOption);
    QRegularExpressionMatch last;
    for (const auto& m : re.globalMatch(all())) last = m;
    return last;
}

QString Trace::lastLabel(const QString& name) {
    read(0);
    const QRegularExpression re(QStringLiteral("^label ") + name + QStringLiteral(" (.*)$"),
                                QRegularExpression::MultilineOption);
    QString last;
    for (const auto& m : re.globalMatch(all())) last = m.captured(1);
    return last;
}

// The desk is stopped before the reader and Xvfb. Each process gets 3 s to terminate before it is
// killed.
Desk::~Desk() {
    stop();
    for (QProcess* p : {&reader_, &xvfb_}) {
        p->terminate();
        if (!p->waitForFinished(3000)) p->kill();
        p->waitForFinished(1000);
    }
}

QString Desk::prepare(const QString& database) {
    for (const char* tool : {"Xvfb", "xdotool", "socat"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("missing ") + QString::fromLatin1(tool);
    for (const char* b : {"dolvera-k4", "dolvera-demo", "dolvera-cardtap"})
        if (!QFile::exists(bin(b))) return QStringLiteral("missing ") + bin(b);

    xvfb_.start(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
         QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb_.waitForStarted()) return QStringLiteral("Xvfb did not start");
    // With -displayfd 1, Xvfb prints the display number it picked on stdout; a line "99" becomes
    // ":99".
    while (!xvfb_.canReadLine())
        if (!xvfb_.waitForReadyRead(10000)) return QStringLiteral("Xvfb gave no display");
    display_ = QLatin1Char(':') + QString::fromLatin1(xvfb_.readLine().trimmed());

    // The desk beside the demo database; its settings point the reader at reader/reader-desk.
    if (!QFile::copy(bin("dolvera-k4"), path(QStringLiteral("dolvera-k4"))))
        return QStringLiteral("copy failed");
    // stderr is forwarded, so stdout carries only the demo's listing, which is parsed for cards
    // below.
    QProcess demo;
    demo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    demo.start(bin("dolvera-demo"), database.isEmpty()
                                        ? QStringList{dir_.path()}
                                        : QStringList{QStringLiteral("--database"), database, dir_.path()});
    if (!demo.waitForFinished(60000) || demo.exitCode() != 0) return QStringLiteral("dolvera-demo failed");
    // A card line is two spaces, an uppercase hex id, two spaces, then the plate.
    static const QRegularExpression cardLine(QStringLiteral("^  ([0-9A-F]+)  (.+)$"),
                                             QRegularExpression::MultilineOption);
    for (const auto& m : cardLine.globalMatch(QString::fromUtf8(demo.readAllStandardOutput())))
        cards_.append({m.captured(1), m.captured(2)});
    // The tests index cards 0 to 2.
    if (cards_.size() < 3) return QStringLiteral("the demo lists fewer than three cards");

    return QString();
}

// A fresh virtual reader for every desk: a pty keeps what was tapped while no desk listened and hands
// it to the next one.
QString Desk::startReader() {
    reader_.terminate();
    reader_.waitForFinished(3000);
    const QString tapSide = path(QStringLiteral("reader/reader-tap"));
    // This waits up to about 2 s for the old reader's tap path to vanish, so the check below
    // cannot see a stale one.
    for (int i = 0; i < 100 && QFile::exists(tapSide); ++i) QTest::qWait(20);
    reader_.start(bin("dolvera-cardtap"),
                  {QStringLiteral("--virtual-reader"), path(QStringLiteral("reader"))});
    if (!reader_.waitForStarted()) return QStringLiteral("no virtual reader");
    // Then it waits up to about 5 s for the new reader to create that path.
    for (int i = 0; i < 100 && !QFile::exists(tapSide); ++i) QTest::qWait(50);
    return QFile::exists(tapSide) ? QString() : QStringLiteral("no virtual reader");
}

QString Desk::start(const QString& now) {
    // Stopping first gives each call a new desk process.
    stop();
    if (const QString hata = startReader(); !hata.isEmpty()) return hata;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DOLVERA_TRACE"), QStringLiteral("1"));
    env.insert(QStringLiteral("DOLVERA_PROVISIONING_HOST"), QStringLiteral("127.0.0.1:9"));
    if (!now.isEmpty()) env.insert(QStringLiteral("DOLVERA_NOW"), now);
    desk_.setProcessEnvironment(env);
    desk_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A new Trace per start keeps lines from an earlier desk from being matched.
    trace_ = std::make_unique<Trace>(desk_);
    desk_.start(path(QStringLiteral("dolvera-k4")), {});
    if (!desk_.waitForStarted()) return QStringLiteral("the desk did not start");
    // Start-up counts as done only when the desk prints "started 1" within 30 s. On failure, the
    // trace and stderr are returned for the test message.
    if (!trace_->waitFor(QStringLiteral("^started 1$"), 30000).hasMatch())
        return QStringLiteral("no start-up:\n") + trace_->all() +
               QString::fromUtf8(desk_.readAllStandardError());
    return QString();
}

void Desk::stop() {
    // This returns at once when no desk runs, so the destructor and start can both call it.
    if (desk_.state() == QProcess::NotRunning) return;
    desk_.terminate();
    if (!desk_.waitForFinished(3000)) desk_.kill();
    desk_.waitForFinished(1000);
}

bool Desk::exec(const QString& sql) {
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("desk-exec"));
        db.setDatabaseName(path(QStringLiteral("demo.sqlite")));
        ok = db.open() && QSqlQuery(db).exec(sql);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("desk-exec"));
    return ok;
}

// This returns -1 when the file does not open, the statement fails, or no row comes back.
int Desk::scalar(const QString& sql) {
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("desk-scalar"));
        db.setDatabaseName(path(QStringLiteral("demo.sqlite")));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next()) n = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("desk-scalar"));
    return n;
}

bool Desk::tap(const QString& id) {
    QProcess t;
    // The id is written to the tap side of the virtual reader. Success means exit code 0 within 10
    // s; otherwise stderr is logged.
    t.start(bin("dolvera-cardtap"), {path(QStringLiteral("reader/reader-tap")), id});
    const bool ok = t.waitForFinished(10000) && t.exitCode() == 0;
    if (!ok) qWarning() << "tap" << id << t.readAllStandardError();
    return ok;
}

bool Desk::pickFirstLine() {
    // The click lands at half the grid's width and a tenth of its height, where the first row
    // sits. The method then waits for "page 1" and polls DBText2 up to 5 s for the demo's first
    // line name.
    if (!click(QStringLiteral("grdHatlar"), 0.5, 0.1)) return false;
    if (!trace_->waitFor(QStringLiteral("^page 1$")).hasMatch()) return false;
    QElapsedTimer t;
    t.start();
    while (trace_->lastLabel(QStringLiteral("DBText2")) != QStringLiteral("Merkez - Üniversite")) {
        if (t.elapsed() > 5000) return false;
        QTest::qWait(50);
    }
    return true;
}

bool Desk::click(const QString& name, double fx, double fy, int times) {
    const QRegularExpressionMatch w = trace_->lastWidget(name);
    if (!w.hasMatch()) return false;
    // For a widget at 100 200 sized 300 40 with fx 0.5 and fy 0.1, the click goes to x = 250 and y
    // = 204. Fractions are truncated by int.
    const int x = w.captured(1).toInt() + int(w.captured(3).toInt() * fx);
    const int y = w.captured(2).toInt() + int(w.captured(4).toInt() * fy);
    QProcess xdo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    xdo.setProcessEnvironment(env);
    // mousemove and the click run in one xdotool call on the Xvfb display. --repeat with times 2
    // gives a double-click.
    xdo.start(QStringLiteral("xdotool"),
              {QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
               QStringLiteral("--repeat"), QString::number(times), QStringLiteral("1")});
    return xdo.waitForFinished(10000) && xdo.exitCode() == 0;
}

}  // namespace program
