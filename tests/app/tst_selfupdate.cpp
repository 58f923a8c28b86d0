// The version check at the end of the desk's start-up: the offer of a newer version, Yes that
// fetches and starts the updater and closes the desk, No that lets the desk go on.
#include "AnaSayfa.h"
#include "Connection.h"
#include "FtpServer.h"
#include "Messages.h"
#include "Query.h"
#include "Shell.h"
#include "support/DeskFixture.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace dolvera;

namespace {

// Only here so a hanging start-up fails instead of blocking.
constexpr int kStartupGuardMs = 60000;

// Leaves krv_tamsel_DUAL with a single row whose TamselVersiyon is the given version, in
// desk.sqlite inside dir; returns the DbError text on failure, empty on success.
QString setLatestVersion(const QString& dir, const QString& version) {
    try {
        Connection db(dir);
        db.settings().database = QStringLiteral("Provider=SQLite;Data Source=desk.sqlite");
        db.open();
        // Clearing the table first keeps exactly one version row for the desk's check.
        Query(db, QStringLiteral("fixtureVersiyonSil"), {QStringLiteral("DELETE FROM dbo.krv_tamsel_DUAL")})
            .exec();
        Query q(
            db, QStringLiteral("fixtureVersiyon"),
            {QStringLiteral("INSERT INTO dbo.krv_tamsel_DUAL (Id, DummyData, TamselVersiyon) VALUES (1, '', "
                            ":V)")});
        q.setParam(QStringLiteral("V"), version);
        q.exec();
        db.close();
    } catch (const DbError& e) {
        return e.text();
    }
    return QString();
}

}  // namespace

class TestSelfUpdate : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // Provisioning is pointed at a closed port; the updater environment points the download at
        // the local FTP server and its credentials.
        qputenv("DOLVERA_PROVISIONING_HOST",
                QByteArray("127.0.0.1:") + QByteArray::number(fixture::closedPort()));
        QVERIFY(server_.start());
        // The server holds updater_ under the name the desk fetches.
        QVERIFY(server_.put(QStringLiteral("KRV_Update21.exe"), updater_));
        qputenv("DOLVERA_UPDATE_HOST", server_.host());
        qputenv("DOLVERA_UPDATE_USER", FtpServer::kUser);
        qputenv("DOLVERA_UPDATE_PASSWORD", FtpServer::kPassword);
    }

    void answer_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes: fetched, started, the desk closes") << true;
        QTest::newRow("No: the desk goes on") << false;
    }
    void answer() {
        QFETCH(bool, yes);
        QTemporaryDir dir;
        QCOMPARE(fixture::writeStartingDesk(dir.path()), QString());
        // A part of two digits: newer as a number, though not as text.
        const QStringList own = QStringLiteral(DOLVERA_VERSION).split(QLatin1Char('.'));
        const QString latest =
            QStringList{own[0], own[1], QString::number(own[2].toInt() + 10), own[3]}.join('.');
        QCOMPARE(setLatestVersion(dir.path(), latest), QString());
        const QString updater = dir.filePath(QStringLiteral("KRV_Update21.exe"));

        TFrm_main w(dir.path(), {});
        MessageRecorder messages;
        // The recorder answers the update question with this row's Yes or No.
        messages.answer(yes);
        ShellRecorder shell;
        QSignalSpy spy(&w, &TFrm_main::startupFinished);
        w.show();
        QVERIFY(spy.wait(kStartupGuardMs));
        QVERIFY(spy.first().first().toBool());

        // Exactly one message: the offer naming the current and the latest version.
        QCOMPARE(messages.texts(),
                 QStringList{
                     QStringLiteral(
                         "DİKKAT! VESMO DOLVERA Programın yeni versiyonu var.\r\n(  Mevcut: " DOLVERA_VERSION
                         "   Güncel: ") +
                     latest + QStringLiteral("  )\r\n   Şimdi yüklemek ister misiniz?")});
        // On Yes the downloaded updater, and nothing else, is handed to the shell; on No nothing
        // is opened.
        QCOMPARE(shell.opened(), yes ? QStringList{updater} : QStringList());
        QCOMPARE(QFile::exists(updater), yes);
        if (yes) {
            QFile f(updater);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The file on disk matches the served bytes, and Label1 shows the finished download as
            // "100%".
            QCOMPARE(f.readAll(), updater_);
            QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("100%"));
        }
        // Yes closes the desk and No leaves it showing; either way the update panel ends hidden.
        QCOMPARE(w.isVisible(), !yes);
        QVERIFY(!w.findChild<QWidget*>(QStringLiteral("pnlUpdate"))->isVisible());
    }

    // Vazgeç on the update panel ends a download that would take too long: nothing is started, no
    // file is left, and the desk says so and goes on.
    void cancel() {
        FtpServer dripping;
        // A second server started with "--drip", so the download runs long enough for Vazgeç to be
        // clicked during it.
        QVERIFY(dripping.start({"--drip"}));
        QVERIFY(dripping.put(QStringLiteral("KRV_Update21.exe"), updater_));
        QTemporaryDir dir;
        QCOMPARE(fixture::writeStartingDesk(dir.path()), QString());
        // A latest version the desk's check reports as newer, so the offer is made.
        QCOMPARE(setLatestVersion(dir.path(), QStringLiteral("99.0.0.0")), QString());
        // The dripping host is in the environment only while this desk is built; the shared
        // server's host is put back for later tests.
        qputenv("DOLVERA_UPDATE_HOST", dripping.host());
        TFrm_main w(dir.path(), {});
        qputenv("DOLVERA_UPDATE_HOST", server_.host());

        MessageRecorder messages;
        messages.answer(true);
        ShellRecorder shell;
        auto* label = w.findChild<QLabel*>(QStringLiteral("Label1"));
        auto* vazgec = w.findChild<QPushButton*>(QStringLiteral("btnVazgec"));
        QVERIFY(label && vazgec);
        QTimer probe;
        // Polls every 20 ms and clicks Vazgeç once, as soon as Label1 shows "0%", then stops the
        // timer.
        connect(&probe, &QTimer::timeout, [&] {
            if (label->text() != QStringLiteral("0%")) return;  // the data has not begun
            probe.stop();
            QTest::mouseClick(vazgec, Qt::LeftButton);
        });
        probe.start(20);
        QSignalSpy spy(&w, &TFrm_main::startupFinished);
        w.show();
        QVERIFY(spy.wait(kStartupGuardMs));

        // Two messages: the update offer, answered Yes, and the cancellation notice.
        QCOMPARE(messages.texts().size(), 2);
        QCOMPARE(messages.texts().last(), QStringLiteral("Güncelleme iptal edildi."));
        QCOMPARE(shell.opened(), QStringList());
        // Hidden files are included, so no partial download of any KRV_Update21* name is left.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("KRV_Update21*")}, QDir::Files | QDir::Hidden),
                 QStringList());
        QVERIFY(w.isVisible());
        QVERIFY(!w.findChild<QWidget*>(QStringLiteral("pnlUpdate"))->isVisible());
    }

  private:
    FtpServer server_;
    // 64 KiB of sample bytes, served as the updater and compared with the downloaded file.
    const QByteArray updater_ = sampleBytes(64 * 1024, 3);
};

QTEST_MAIN(TestSelfUpdate)
#include "tst_selfupdate.moc"
