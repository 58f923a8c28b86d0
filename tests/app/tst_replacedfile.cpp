// The whole program under Xvfb while an operator puts another database file at its path between two
// taps (a backup renamed over it, or the file deleted and a copy put back): the second ticket lands in
// the file now on disk, and the journal says the database was reopened.
#include "DeskProcess.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>

using program::Desk;

class TestReplacedFile : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        const QString hata = desk_.prepare();
        QVERIFY2(hata.isEmpty(), qPrintable(hata));
    }

    void init() {
        QVERIFY(desk_.exec(QStringLiteral("DELETE FROM krv_tamsel_hareketfisi")));
        QVERIFY(QDir(desk_.path(QStringLiteral("Kayit"))).removeRecursively());
    }

    void cleanup() { desk_.stop(); }

    void secondTapLandsInTheNewFile_data() {
        QTest::addColumn<bool>("deleteFirst");
        QTest::newRow("copy renamed over the file") << false;
        QTest::newRow("file deleted, copy put back") << true;
    }

    void secondTapLandsInTheNewFile() {
        QFETCH(bool, deleteFirst);
        QVERIFY2(desk_.start(QStringLiteral("2026-12-14T08:03:00")).isEmpty(),
                 qPrintable(desk_.trace().all()));
        auto& trace = desk_.trace();
        QVERIFY2(desk_.pickFirstLine(), qPrintable(trace.all()));
        QVERIFY(desk_.tap(desk_.cards().at(0).id));
        QVERIFY2(trace.waitFor(QStringLiteral("^rows DBGrid5 1$")).hasMatch(), qPrintable(trace.all()));
        QTRY_COMPARE_WITH_TIMEOUT(ticketCount(), 1, 5000);

        // The desk keeps the old file open; another one takes its path.
        const QString live = desk_.path(QStringLiteral("demo.sqlite"));
        const QString copy = desk_.path(QStringLiteral("copy.sqlite"));
        QFile::remove(copy);
        QVERIFY(desk_.exec(QStringLiteral("VACUUM INTO '%1'").arg(copy)));
        if (deleteFirst) QVERIFY(QFile::remove(live));
        QVERIFY(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(live).constData()) == 0);

        // A second click on the line grid within the double-click time is not a pick.
        QTest::qWait(QApplication::doubleClickInterval() + 300);
        QVERIFY2(desk_.pickFirstLine(), qPrintable(trace.all()));
        QVERIFY(desk_.tap(desk_.cards().at(1).id));
        QVERIFY2(trace.waitFor(QStringLiteral("^rows DBGrid5 2$"), 15000).hasMatch(),
                 qPrintable(trace.all()));
        QTRY_COMPARE_WITH_TIMEOUT(ticketCount(), 2, 5000);

        QFile journal(desk_.path(QStringLiteral("Kayit/2026-12-14.log")));
        QVERIFY(journal.open(QIODevice::ReadOnly));
        const QString lines = QString::fromUtf8(journal.readAll());
        QVERIFY2(lines.contains(QRegularExpression(QStringLiteral("Veritabanı.*yeniden açıldı"))),
                 qPrintable(lines));
    }

  private:
    int ticketCount() {
        return desk_.scalar(QStringLiteral("SELECT COUNT(*) FROM krv_tamsel_hareketfisi WHERE Durumu = 0"));
    }

    Desk desk_;
};

QTEST_MAIN(TestReplacedFile)
#include "tst_replacedfile.moc"
