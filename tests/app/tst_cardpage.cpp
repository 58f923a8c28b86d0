// The whole program under Xvfb on the demo database with a virtual card reader: pick a line with the
// mouse, step through its departures, tap an unknown and then known cards, go back to line selection.
// The desk reports its page and labels through its trace hook (DOLVERA_TRACE=1).
#include "DeskProcess.h"

#include <QTest>

using program::Desk;

class TestCardPage : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        const QString hata = desk_.prepare();
        QVERIFY2(hata.isEmpty(), qPrintable(hata));
    }

    void pickLineStepTapAndReturn() {
        // A Wednesday morning with departures before and after, whatever the hour the test runs at.
        QVERIFY2(desk_.start(QStringLiteral("2021-03-24T07:45:00")).isEmpty(),
                 qPrintable(desk_.trace().all()));
        auto& trace = desk_.trace();
        pickFirstLine();

        // Departure labels of a line in minutes; one step forward moves the current one to the left.
        // The labels may arrive in the trace just after the line's name.
        const QRegularExpression dakika(QStringLiteral("^\\d\\d:\\d\\d$"));
        QTRY_VERIFY2(dakika.match(trace.lastLabel(QStringLiteral("lblSonrakiA"))).hasMatch(),
                     qPrintable(trace.all()));
        const QString simdiki = trace.lastLabel(QStringLiteral("lblSimdikiA"));
        const QString sonraki = trace.lastLabel(QStringLiteral("lblSonrakiA"));
        QVERIFY2(dakika.match(simdiki).hasMatch(), qPrintable(trace.all()));
        QVERIFY(desk_.click(QStringLiteral("btnIleriA")));
        QVERIFY2(trace
                     .waitFor(QStringLiteral("^label lblSimdikiA ") + QRegularExpression::escape(sonraki) +
                              QStringLiteral("$"))
                     .hasMatch(),
                 qPrintable(trace.all()));

        // An unknown card is refused and the reader goes on listening.
        QVERIFY(desk_.tap(QStringLiteral("DEADBEEF")));
        QVERIFY2(
            trace.waitFor(QStringLiteral("^label lbl_cartokut DEADBEEF\\\\nDİKKAT! Kart geçerli değil\\.$"))
                .hasMatch(),
            qPrintable(trace.all()));

        // A known card gets the ticket, and with "Hat Seçimine Dön" ticked the desk is back on line
        // selection with the reader closed: a further tap changes nothing.
        for (const program::Card& c : desk_.cards()) {
            if (&c != &desk_.cards().first()) pickFirstLine();
            QVERIFY(desk_.tap(c.id));
            QVERIFY2(trace.waitFor(QStringLiteral("^page 0$")).hasMatch(),
                     qPrintable(c.id + QLatin1Char('\n') + trace.all()));
            QVERIFY2(trace.waitFor(QStringLiteral("^label lbl_cartokut \\*\\*\\*\\*$")).hasMatch() ||
                         trace.lastLabel(QStringLiteral("lbl_cartokut")) == QLatin1String("****"),
                     qPrintable(trace.all()));
        }
        QVERIFY(desk_.tap(desk_.cards().first().id));
        QCOMPARE(trace.quietFor(800, QStringLiteral("^(label lbl_cartokut|page|message|modal) .*$")),
                 QStringList());
    }

    void returnWithoutATicket() {
        QVERIFY2(desk_.start(QStringLiteral("2021-03-24T07:45:00")).isEmpty(),
                 qPrintable(desk_.trace().all()));
        auto& trace = desk_.trace();
        pickFirstLine();
        QVERIFY(desk_.click(QStringLiteral("pnlHSD")));
        QVERIFY2(trace.waitFor(QStringLiteral("^page 0$")).hasMatch(), qPrintable(trace.all()));
        QVERIFY(desk_.tap(desk_.cards().first().id));
        QCOMPARE(trace.quietFor(800, QStringLiteral("^(label lbl_cartokut|page|message|modal) .*$")),
                 QStringList());
    }

  private:
    void pickFirstLine() { QVERIFY2(desk_.pickFirstLine(), qPrintable(desk_.trace().all())); }

    Desk desk_;
};

QTEST_GUILESS_MAIN(TestCardPage)
#include "tst_cardpage.moc"
