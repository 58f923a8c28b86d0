// A queue's state read from a real scheduler of the test's own, and what the dispatcher is told
// about it: which states and printer-state-reasons keep a job from printing.
#include "CupsScheduler.h"
#include "PrinterState.h"

#include <QLocalServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace dolvera;

namespace {
constexpr char kKuyruk[] = "FIS80";
}

class TestPrinterState : public QObject {
    Q_OBJECT
    CupsScheduler cups_;

  private slots:
    void initTestCase() {
        const QString neden = cups_.startWithQueue(QString::fromLatin1(kKuyruk));
        QVERIFY2(neden.isEmpty(), qPrintable(neden));
    }
    void init() {
        const QString neden = cups_.reset(QString::fromLatin1(kKuyruk));
        QVERIFY2(neden.isEmpty(), qPrintable(neden));
    }

    void states_data() {
        QTest::addColumn<QStringList>("komut");     // a tool and its arguments
        QTest::addColumn<QStringList>("nedenler");  // printer-state-reasons as the printer reports them
        QTest::addColumn<QString>("beklenen");      // what the dispatcher reads; empty: the job can go
        const QString q = QString::fromLatin1(kKuyruk);
        const QStringList hicbiri;
        QTest::newRow("ready") << hicbiri << hicbiri << QString();
        QTest::newRow("disabled, with the operator's words")
            << QStringList{"cupsdisable", "-r", "Rulo takılıyor", q} << hicbiri
            << "\"FIS80\" yazıcısı durdurulmuş: Rulo takılıyor";
        QTest::newRow("rejecting jobs") << QStringList{"cupsreject", "-r", "Bakımda", q} << hicbiri
                                        << "\"FIS80\" yazıcısı yeni iş kabul etmiyor: Bakımda";
        QTest::newRow("paper out") << hicbiri << QStringList{"media-empty-error"}
                                   << "\"FIS80\" yazıcısının kâğıdı bitmiş.";
        // A receipt printer has one roll: empty is empty, whatever severity the driver gives it.
        QTest::newRow("paper out as a warning")
            << hicbiri << QStringList{"media-empty-warning"} << "\"FIS80\" yazıcısının kâğıdı bitmiş.";
        QTest::newRow("paper needed")
            << hicbiri << QStringList{"media-needed-report"} << "\"FIS80\" yazıcısının kâğıdı bitmiş.";
        QTest::newRow("paper jam") << hicbiri << QStringList{"media-jam-error"}
                                   << "\"FIS80\" yazıcısında kâğıt sıkışmış.";
        QTest::newRow("lid open") << hicbiri << QStringList{"cover-open-error"}
                                  << "\"FIS80\" yazıcısının kapağı açık.";
        QTest::newRow("offline") << hicbiri << QStringList{"offline-report"}
                                 << "\"FIS80\" yazıcısına ulaşılamıyor (kapalı ya da bağlantısı kopmuş).";
        QTest::newRow("ribbon out") << hicbiri << QStringList{"marker-supply-empty-error"}
                                    << "\"FIS80\" yazıcısının şeridi ya da mürekkebi bitmiş.";
        QTest::newRow("another error") << hicbiri << QStringList{"fuser-over-temp-error"}
                                       << "\"FIS80\" yazıcısı bir hata bildiriyor: fuser-over-temp-error.";
        // Warnings and reports of things a printer can print through.
        QTest::newRow("paper low") << hicbiri << QStringList{"media-low-warning"} << QString();
        QTest::newRow("another warning")
            << hicbiri << QStringList{"fuser-over-temp-warning", "toner-low-report"} << QString();
        // Paper out says more than "stopped", which such a printer usually is too.
        QTest::newRow("stopped for want of paper")
            << QStringList{"cupsdisable", q} << QStringList{"media-low-warning", "media-empty-error"}
            << "\"FIS80\" yazıcısının kâğıdı bitmiş.";
    }
    void states() {
        QFETCH(QStringList, komut);
        QFETCH(QStringList, nedenler);
        QFETCH(QString, beklenen);
        const QString q = QString::fromLatin1(kKuyruk);
        const QString e = cups_.put(q, komut, nedenler);
        QVERIFY2(e.isEmpty(), qPrintable(e));
        const PrinterState durum = printerState(q);
        QCOMPARE(durum.answer, PrinterState::Answer::Known);
        for (const QString& n : nedenler)
            QVERIFY2(durum.reasons.contains(n), qPrintable(durum.reasons.join(u' ')));
        QCOMPARE(printerProblem(q, durum), beklenen);
    }

    void missingQueue() {
        const PrinterState durum = printerState(QStringLiteral("YOK"));
        QCOMPARE(durum.answer, PrinterState::Answer::NoSuchQueue);
        QCOMPARE(printerProblem(QStringLiteral("YOK"), durum),
                 QStringLiteral("\"YOK\" yazıcısı bulunamadı."));
    }

    // A scheduler that takes the request and never answers: the desk is told after a while instead of
    // waiting with the ticket.
    void silentScheduler() {
        QTemporaryDir dir;
        QLocalServer sessiz;
        QVERIFY(sessiz.listen(dir.filePath(QStringLiteral("sessiz.sock"))));
        cupsSetServer(sessiz.fullServerName().toUtf8().constData());
        const PrinterState durum = printerState(QString::fromLatin1(kKuyruk));
        cupsSetServer(cups_.socket().toUtf8().constData());
        QCOMPARE(durum.answer, PrinterState::Answer::NoAnswer);
        QVERIFY(sessiz.waitForNewConnection(10000));  // it was asked
        QVERIFY2(
            printerProblem(QString::fromLatin1(kKuyruk), durum)
                .startsWith(QStringLiteral("\"FIS80\" yazıcısının durumu yazdırma hizmetinden öğrenilemedi")),
            qPrintable(durum.error));
    }

    // Last: the scheduler is gone. Nothing can be sent, and the dispatcher is told in Turkish, the
    // library's own words after.
    void schedulerGone() {
        cups_.stop();
        const PrinterState durum = printerState(QString::fromLatin1(kKuyruk));
        QCOMPARE(durum.answer, PrinterState::Answer::NoAnswer);
        QVERIFY(!durum.error.isEmpty());
        const QString mesaj = printerProblem(QString::fromLatin1(kKuyruk), durum);
        QVERIFY2(mesaj.startsWith(
                     QStringLiteral("\"FIS80\" yazıcısının durumu yazdırma hizmetinden öğrenilemedi: ")),
                 qPrintable(mesaj));
    }
};

QTEST_MAIN(TestPrinterState)
#include "tst_printerstate.moc"
