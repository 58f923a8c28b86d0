// The whole program under Xvfb on the demo database with a virtual card reader: pick a line with the
// mouse, step through its departures, tap known and unknown cards, go back to line selection. The
// desk reports its page and labels through its trace hook (DOLVERA_TRACE=1).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString bin(const char* name) {
    return QDir(QStringLiteral(DOLVERA_BIN_DIR)).filePath(QString::fromLatin1(name));
}

struct Card {
    QString id;
    QString plate;
};

// Reads the desk's trace line by line.
class Trace {
  public:
    explicit Trace(QProcess& p) : p_(p) {}

    // Waits for a line matching re after the lines already consumed; its match, or an invalid one.
    QRegularExpressionMatch waitFor(const QString& pattern, int timeoutMs = 10000) {
        const QRegularExpression re(pattern);
        QElapsedTimer t;
        t.start();
        for (;;) {
            while (next_ < lines_.size()) {
                const QRegularExpressionMatch m = re.match(lines_[next_++]);
                if (m.hasMatch()) return m;
            }
            if (t.elapsed() > timeoutMs) return re.match(QString());  // no match
            p_.waitForReadyRead(100);
            buffer_ += QString::fromUtf8(p_.readAllStandardOutput());
            qsizetype nl;
            while ((nl = buffer_.indexOf(QLatin1Char('\n'))) >= 0) {
                lines_ << buffer_.left(nl);
                buffer_.remove(0, nl + 1);
            }
        }
    }
    // Lines that arrived within ms that match pattern.
    QStringList quietFor(int ms, const QString& pattern) {
        QStringList hits;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QRegularExpressionMatch m = waitFor(pattern, int(ms - t.elapsed()));
            if (m.hasMatch()) hits << m.captured(0);
        }
        return hits;
    }
    QString all() const { return lines_.join(QLatin1Char('\n')); }

  private:
    QProcess& p_;
    QStringList lines_;
    QString buffer_;
    int next_ = 0;
};

}  // namespace

class TestCardPage : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        for (const char* tool : {"Xvfb", "xdotool", "socat"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
        for (const char* b : {"dolvera-k4", "dolvera-demo", "dolvera-cardtap"})
            QVERIFY2(QFile::exists(bin(b)), b);
        // A Wednesday morning with departures before and after, whatever the hour the test runs at:
        // the arrow step always has a next departure to move to.
        qputenv("DOLVERA_NOW", "2021-03-24T07:45:00");

        xvfb_.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp")});
        QVERIFY(xvfb_.waitForStarted());
        while (!xvfb_.canReadLine()) QVERIFY2(xvfb_.waitForReadyRead(10000), "Xvfb gave no display");
        display_ = QLatin1Char(':') + QString::fromLatin1(xvfb_.readLine().trimmed());

        // The desk beside the demo database; its settings point the reader at reader/reader-desk.
        QVERIFY(QFile::copy(bin("dolvera-k4"), dir_.filePath(QStringLiteral("dolvera-k4"))));
        QProcess demo;
        demo.start(bin("dolvera-demo"), {dir_.path()});
        QVERIFY(demo.waitForFinished(30000));
        QCOMPARE(demo.exitCode(), 0);
        static const QRegularExpression cardLine(QStringLiteral("^  ([0-9A-F]+)  (.+)$"),
                                                 QRegularExpression::MultilineOption);
        for (const auto& m : cardLine.globalMatch(QString::fromUtf8(demo.readAllStandardOutput())))
            cards_.append({m.captured(1), m.captured(2)});
        QVERIFY(cards_.size() >= 2);

        reader_.start(bin("dolvera-cardtap"),
                      {QStringLiteral("--virtual-reader"), dir_.filePath(QStringLiteral("reader"))});
        QVERIFY(reader_.waitForStarted());
        for (int i = 0; i < 100 && !QFile::exists(tapSide()); ++i) QTest::qWait(50);
        QVERIFY2(QFile::exists(tapSide()), "no virtual reader");
    }

    void cleanupTestCase() {
        for (QProcess* p : {&desk_, &reader_, &xvfb_}) {
            p->terminate();
            if (!p->waitForFinished(3000)) p->kill();
            p->waitForFinished(1000);
        }
    }

    void pickLineStepTapAndReturn() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DOLVERA_TRACE"), QStringLiteral("1"));
        env.insert(QStringLiteral("DOLVERA_PROVISIONING_HOST"), QStringLiteral("127.0.0.1:9"));
        desk_.setProcessEnvironment(env);
        desk_.start(dir_.filePath(QStringLiteral("dolvera-k4")), {});
        QVERIFY(desk_.waitForStarted());
        Trace trace(desk_);

        QVERIFY2(trace.waitFor(QStringLiteral("^started 1$"), 30000).hasMatch(), qPrintable(trace.all()));
        // The first line in display order; the demo lists "Merkez - Üniversite" first.
        const QRegularExpressionMatch grid = lastWidget(trace, QStringLiteral("grdHatlar"));
        QVERIFY2(grid.hasMatch(), qPrintable(trace.all()));
        click(grid, 0.5, 0.1);
        QVERIFY2(trace.waitFor(QStringLiteral("^page 1$")).hasMatch(), qPrintable(trace.all()));
        QVERIFY(trace.waitFor(QStringLiteral("^label DBText2 Merkez - Üniversite$")).hasMatch() ||
                trace.all().contains(QStringLiteral("label DBText2 Merkez - Üniversite")));

        // Departure labels of a line in minutes; one step forward moves the current one to the left.
        const QString simdiki = lastLabel(trace, QStringLiteral("lblSimdikiA"));
        const QString sonraki = lastLabel(trace, QStringLiteral("lblSonrakiA"));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(simdiki).hasMatch(),
                 qPrintable(trace.all()));
        if (simdiki != sonraki) {  // not on the last departure of the day
            click(lastWidget(trace, QStringLiteral("btnIleriA")), 0.5, 0.5);
            QVERIFY2(trace
                         .waitFor(QStringLiteral("^label lblSimdikiA ") +
                                  QRegularExpression::escape(sonraki) + QStringLiteral("$"))
                         .hasMatch(),
                     qPrintable(trace.all()));
        }

        // Known cards show their plate (one of them is stored in lower case); an unknown card is refused.
        for (const Card& c : cards_) {
            tap(c.id);
            QVERIFY2(trace
                         .waitFor(QStringLiteral("^label lbl_cartokut ") +
                                  QRegularExpression::escape(c.plate) + QStringLiteral("$"))
                         .hasMatch(),
                     qPrintable(c.id + QLatin1Char('\n') + trace.all()));
        }
        tap(QStringLiteral("DEADBEEF"));
        QVERIFY2(
            trace.waitFor(QStringLiteral("^label lbl_cartokut DEADBEEF\\\\nDİKKAT! Kart geçerli değil\\.$"))
                .hasMatch(),
            qPrintable(trace.all()));

        // Back to line selection: the reader is closed, so a tap changes nothing.
        click(lastWidget(trace, QStringLiteral("pnlHSD")), 0.5, 0.5);
        QVERIFY2(trace.waitFor(QStringLiteral("^page 0$")).hasMatch(), qPrintable(trace.all()));
        QVERIFY2(trace.waitFor(QStringLiteral("^label lbl_cartokut \\*\\*\\*\\*$")).hasMatch(),
                 qPrintable(trace.all()));
        tap(cards_.first().id);
        QCOMPARE(trace.quietFor(800, QStringLiteral("^label lbl_cartokut .*$")), QStringList());
    }

  private:
    QString tapSide() const { return dir_.filePath(QStringLiteral("reader/reader-tap")); }

    void tap(const QString& id) {
        QProcess t;
        t.start(bin("dolvera-cardtap"), {tapSide(), id});
        QVERIFY(t.waitForFinished(10000));
        QCOMPARE(t.exitCode(), 0);
    }

    // Positions are printed when a page is shown; the newest one counts.
    static QRegularExpressionMatch lastWidget(Trace& trace, const QString& name) {
        const QRegularExpression re(
            QStringLiteral("^widget ") + name + QStringLiteral(" (-?\\d+) (-?\\d+) (\\d+) (\\d+)$"),
            QRegularExpression::MultilineOption);
        QRegularExpressionMatch last;
        for (const auto& m : re.globalMatch(trace.all())) last = m;
        return last;
    }

    static QString lastLabel(Trace& trace, const QString& name) {
        const QRegularExpression re(QStringLiteral("^label ") + name + QStringLiteral(" (.*)$"),
                                    QRegularExpression::MultilineOption);
        QString last;
        for (const auto& m : re.globalMatch(trace.all())) last = m.captured(1);
        return last;
    }

    void click(const QRegularExpressionMatch& w, double fx, double fy) {
        QVERIFY(w.hasMatch());
        const int x = w.captured(1).toInt() + int(w.captured(3).toInt() * fx);
        const int y = w.captured(2).toInt() + int(w.captured(4).toInt() * fy);
        QProcess xdo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        xdo.setProcessEnvironment(env);
        xdo.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                   QStringLiteral("click"), QStringLiteral("1")});
        QVERIFY(xdo.waitForFinished(10000));
        QCOMPARE(xdo.exitCode(), 0);
    }

    QTemporaryDir dir_;
    QProcess xvfb_;
    QProcess reader_;
    QProcess desk_;
    QString display_;
    QList<Card> cards_;
};

QTEST_GUILESS_MAIN(TestCardPage)
#include "tst_cardpage.moc"
