// The desk's start-up: from a folder with settings to the started main window, or to the message
// and the closed window when there are no lines or no connection.
#include "Acilis.h"
#include "AnaSayfa.h"
#include "Clock.h"
#include "GunAdlari.h"
#include "Messages.h"
#include "ReadOnlyPath.h"
#include "Versiyon.h"
#include "support/DeskFixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace dolvera;

namespace {

// The fixed opening of the no-connection message. The checks below only test that a message starts
// with it, because the driver's own error text is appended after it.
const QString kBaglantiYok =
    QStringLiteral("DİKKAT! Ana bilgisayarla bağlantı kurulamadı.\r\nProgram kapatılacak....\r\n");

// A Wednesday morning.
const QDateTime kSimdi(QDate(2021, 3, 24), QTime(7, 45, 12));

// Far above the 10 s login time-out; only here so a hanging start-up fails instead of blocking.
constexpr int kStartupGuardMs = 30000;

// What one start-up run showed. finished tells whether startupFinished arrived within the guard
// time. started is that signal's bool argument. messages are the texts shown meanwhile. Both flags
// default to false, so a run that times out counts as not started.
struct Outcome {
    bool finished = false;
    bool started = false;
    QStringList messages;
};

// Shows the window and waits for the end of its start-up sequence.
Outcome runStartup(TFrm_main& w) {
    // The recorder and the spy are both created before show(), so messages raised and a signal
    // emitted while the window starts are caught too.
    MessageRecorder recorder;
    QSignalSpy spy(&w, &TFrm_main::startupFinished);
    w.show();
    Outcome o;
    o.finished = spy.wait(kStartupGuardMs);
    // The argument is read only when the wait succeeded, because first() on an empty spy is not
    // valid.
    if (o.finished) o.started = spy.first().first().toBool();
    o.messages = recorder.texts();
    return o;
}

// A missing label yields the text "<no name>" instead of a null dereference, so a QCOMPARE on it
// fails with a readable value.
QString text(TFrm_main& w, const char* name) {
    auto* label = w.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// After start-up has ended, whether it succeeded or failed, the tests use this to check that no
// splash window is left among the top-level widgets.
bool splashOpen() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<TdlgAcilis*>(top)) return true;
    return false;
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

  private slots:
    // The provisioning host points at a port on the loopback address that nothing listens on.
    void initTestCase() {
        // The provisioning request must fail at once rather than reach whatever runs on this machine.
        qputenv("DOLVERA_PROVISIONING_HOST",
                QByteArray("127.0.0.1:") + QByteArray::number(fixture::closedPort()));
    }
    // Every test function and data row runs with the clock fixed at kSimdi. The date label is
    // therefore 24.03.2021 Çarşamba and the clock panel shows 07:45:12. cleanup undoes this after
    // each one.
    void init() { Clock::setFixed(kSimdi); }
    void cleanup() { Clock::reset(); }

    // Monday to Friday give day code 1, Saturday 2 and Sunday 3. The label is day.month.year, then
    // CRLF, then the Turkish day name. The new-year row checks that day and month keep their
    // leading zero.
    void dateTexts_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("dayCode");
        QTest::newRow("Monday") << QDate(2021, 3, 22) << QStringLiteral("22.03.2021\r\nPazartesi") << 1;
        QTest::newRow("Tuesday") << QDate(2021, 3, 23) << QStringLiteral("23.03.2021\r\nSalı") << 1;
        QTest::newRow("Wednesday") << QDate(2021, 3, 24) << QStringLiteral("24.03.2021\r\nÇarşamba") << 1;
        QTest::newRow("Thursday") << QDate(2021, 3, 25) << QStringLiteral("25.03.2021\r\nPerşembe") << 1;
        QTest::newRow("Friday") << QDate(2021, 3, 26) << QStringLiteral("26.03.2021\r\nCuma") << 1;
        QTest::newRow("Saturday") << QDate(2021, 3, 27) << QStringLiteral("27.03.2021\r\nCumartesi") << 2;
        QTest::newRow("Sunday") << QDate(2021, 3, 28) << QStringLiteral("28.03.2021\r\nPazar") << 3;
        QTest::newRow("new year, leading zeros")
            << QDate(2023, 1, 1) << QStringLiteral("01.01.2023\r\nPazar") << 3;
    }
    void dateTexts() {
        QFETCH(QDate, date);
        QFETCH(QString, label);
        QFETCH(int, dayCode);
        QCOMPARE(TarihEtiketi(date), label);
        QCOMPARE(GunKodu(date), dayCode);
        // Every weekday name must fit in 10 characters.
        QVERIFY(GunAdi(date.dayOfWeek()).size() <= 10);
    }

    // Indexes 1 to 7 follow QDate::dayOfWeek, Monday to Sunday. Values just outside that range
    // give an empty name.
    void weekdayOutsideTableIsEmpty() {
        QCOMPARE(GunAdi(0), QString());
        QCOMPARE(GunAdi(8), QString());
    }

    // The message starts as "Açılıyor.", which is 9 characters, and each tick adds a dot. Up to 25
    // characters it keeps growing: 16 ticks give 9 + 16 = 25. The 17th tick would make 26, so it
    // is cut back to 10, the start plus one dot. Ticks 18 to 32 grow it again to 25, and tick 33
    // cuts it back once more.
    void splashMessageGrows_data() {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("message");
        const QString start = QStringLiteral("Açılıyor.");
        QTest::newRow("at opening") << 0 << start;
        QTest::newRow("one tick") << 1 << start + QStringLiteral(".");
        QTest::newRow("25 characters stay") << 16 << start + QString(16, u'.');
        QTest::newRow("26th character cuts back to 10") << 17 << start + QStringLiteral(".");
        QTest::newRow("grows again after the cut") << 18 << start + QStringLiteral("..");
        QTest::newRow("second cut") << 33 << start + QStringLiteral(".");
    }
    void splashMessageGrows() {
        QFETCH(int, ticks);
        QFETCH(QString, message);
        TdlgAcilis dlg(QStringLiteral("2.1.4.0"));
        // The timer slot is called directly, so the count of dots depends only on the row, not on
        // timing.
        for (int i = 0; i < ticks; ++i) dlg.tmrMesajTimer();
        QCOMPARE(dlg.mesaj(), message);
    }

    void splashWindow() {
        TdlgAcilis dlg(QStringLiteral("2.1.4.0"));
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("labVersiyon"))->text(),
                 QStringLiteral("Versiyon 2.1.4.0"));
        // The splash must be frameless and stay on top.
        QVERIFY(dlg.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
        // Its 100 ms timer runs on its own while the window handles events.
        dlg.show();
        // No ticks are forced here. The message can only grow if the dialog's own timer fires
        // while QTRY keeps the event loop running, for up to 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(dlg.mesaj().size() > QStringLiteral("Açılıyor.").size(), 5000);
    }

    // An empty build text gives 0.0.0.0. Each dotted part is read as a number, so leading zeros
    // go. A missing, non-numeric or negative part becomes 0, and parts after the fourth are
    // dropped: "2.x.-1.4" gives 2.0.0.4.
    void versionText_data() {
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("version");
        QTest::newRow("a build without a version") << QString() << "0.0.0.0";
        QTest::newRow("four numbers") << "2.1.4.0"
                                      << "2.1.4.0";
        QTest::newRow("leading zeros dropped") << "02.01.003.10"
                                               << "2.1.3.10";
        QTest::newRow("missing parts count as 0") << "3.2"
                                                  << "3.2.0.0";
        QTest::newRow("odd parts count as 0") << "2.x.-1.4"
                                              << "2.0.0.4";
        QTest::newRow("beyond four numbers") << "1.2.3.4.5"
                                             << "1.2.3.4";
    }
    void versionText() {
        QFETCH(QString, build);
        // QTEST fetches the expected "version" column by name and compares the result with it.
        QTEST(VersiyonMetni(build), "version");
    }

    // Test mode is on only when the first argument is exactly "TEST". Lower case, or "TEST" in
    // second place, leaves it off.
    void startsOnFixtureDatabase_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("testMode");
        QTest::newRow("no arguments") << QStringList() << false;
        QTest::newRow("TEST") << QStringList{QStringLiteral("TEST")} << true;
        QTest::newRow("test in small letters") << QStringList{QStringLiteral("test")} << false;
        QTest::newRow("TEST and a code")
            << QStringList{QStringLiteral("TEST"), QStringLiteral("ABC")} << true;
        QTest::newRow("a code, then TEST")
            << QStringList{QStringLiteral("ABC"), QStringLiteral("TEST")} << false;
    }
    void startsOnFixtureDatabase() {
        QFETCH(QStringList, args);
        QFETCH(bool, testMode);
        QTemporaryDir dir;
        // writeStartingDesk returns an error text, empty on success. Comparing it with QString()
        // makes a failed setup print that text.
        QCOMPARE(fixture::writeStartingDesk(dir.path()), QString());

        TFrm_main w(dir.path(), args);
        w.resize(1280, 800);
        QCOMPARE(w.testMode(), testMode);
        auto* pages = w.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        QVERIFY(pages);
        // The tab texts are compared exactly, including their leading and trailing spaces.
        const QStringList tabTexts = {QStringLiteral("Hat Sec"), QStringLiteral("Kart Okut"),
                                      QStringLiteral(" Sıra Listesi "),
                                      QStringLiteral(" Hatlar - Duraklar  "), QStringLiteral(" Grup Seç  ")};
        QCOMPARE(pages->count(), tabTexts.size());
        for (int i = 0; i < pages->count(); ++i) {
            QCOMPARE(pages->tabText(i), tabTexts[i]);
            QCOMPARE(pages->widget(i)->objectName(), QStringLiteral("TabSheet%1").arg(i + 1));
            // Outside test mode only the fifth tab, index 4, can be seen. In test mode all five
            // can.
            QCOMPARE(pages->tabBar()->isTabVisible(i), i == 4 || testMode);
        }
        // Before start-up the date label already follows the fixed clock, while the clock panel
        // still shows zeros. It shows the time only after a successful start, which
        // expectConnectionFailure relies on.
        QCOMPARE(text(w, "lblTarih"), QStringLiteral("24.03.2021\r\nÇarşamba"));
        QCOMPARE(text(w, "pnlSaat"), QStringLiteral("00:00:00"));

        const Outcome o = runStartup(w);
        QVERIFY(o.finished);
        QCOMPARE(o.messages, QStringList());
        // A successful start shows no message at all.
        QVERIFY(o.started);

        // The version this build carries, as CMake hands it over.
        const QString caption = QStringLiteral("ZEYLAN - Dolvera K4 - v " DOLVERA_VERSION);
        QVERIFY(QStringLiteral(DOLVERA_VERSION) != QStringLiteral("0.0.0.0"));
        QCOMPARE(w.programVersion(), QStringLiteral(DOLVERA_VERSION));
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(QGuiApplication::applicationDisplayName(), caption);
        QVERIFY(w.isVisible());
        QVERIFY(!splashOpen());
        // After start-up the first tab is current.
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet1"));
        // The fixture holds two lines, and the current record is the first one, "Merkez - Sanayi".
        QCOMPARE(w.qryHatlar().recordCount(), 2);
        QCOMPARE(w.qryHatlar().value(QStringLiteral("HatAdi")).toString(), QStringLiteral("Merkez - Sanayi"));
        QVERIFY(w.qryPlaka().isOpen());
        QCOMPARE(w.qryPlaka().recordCount(), 3);
        // The date picker is set from the fixed clock.
        QCOMPARE(w.dtpT1Date(), kSimdi.date());
        // The clock panel is filled only after start-up, so QTRY waits for it instead of reading
        // it once.
        QTRY_COMPARE_WITH_TIMEOUT(text(w, "pnlSaat"), QStringLiteral("07:45:12"), 5000);
    }

    // The settings limit the lines: one named line loads just that one.
    void linesFollowHatnolari() {
        QTemporaryDir dir;
        QCOMPARE(fixture::writeStartingDesk(dir.path()), QString());
        // Settings for firm kFirmaNo with Hatnolari "14" replace the starting desk's settings.
        QVERIFY(fixture::writeLocalSettings(dir.path(), fixture::kFirmaNo, QStringLiteral("14")));
        TFrm_main w(dir.path(), {});
        const Outcome o = runStartup(w);
        QVERIFY(o.started);
        QCOMPARE(w.qryHatlar().recordCount(), 1);
        QCOMPARE(w.qryHatlar().value(QStringLiteral("HatNo")).toInt(), 14);
    }

    void headerBandSharesWidth_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1600;
        QTest::newRow("odd width") << 1001;
        QTest::newRow("narrower than the clock") << 300;
    }
    // The band is 100 high. The middle clock panel aims at 360 wide and the two side panels share
    // the rest equally, never going below 0. For a band 1001 wide: side = (1001 - 360) / 2 = 320,
    // clock = 1001 - 640 = 361. For a band 300 wide the sides are 0 and the clock takes all 300.
    void headerBandSharesWidth() {
        QFETCH(int, width);
        QTemporaryDir dir;
        TFrm_main w(dir.path(), {});
        w.resize(width, 600);
        w.show();
        // Only the layout is checked, so the test waits for the window to be exposed, not for
        // startupFinished.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* band = w.findChild<QWidget*>(QStringLiteral("pnlTarihSaat"));
        auto* tarih = w.findChild<QWidget*>(QStringLiteral("pnlTarih"));
        auto* saat = w.findChild<QWidget*>(QStringLiteral("pnlSaat"));
        auto* mesaj = w.findChild<QWidget*>(QStringLiteral("pnlMesaj"));
        const int side = std::max(0, (band->width() - 360) / 2);
        QCOMPARE(band->height(), 100);
        QCOMPARE(tarih->width(), side);
        QCOMPARE(mesaj->width(), side);
        QCOMPARE(saat->width(), band->width() - 2 * side);
        // The message panel reaches the band's right edge and holds the bell grid DBGrid5 and the
        // close button.
        QCOMPARE(mesaj->geometry().right(), band->width() - 1);
        QVERIFY(mesaj->isAncestorOf(w.findChild<QWidget*>(QStringLiteral("DBGrid5"))));
        QVERIFY(mesaj->isAncestorOf(w.findChild<QWidget*>(QStringLiteral("btnKapat"))));
        w.close();
    }

    // The firm number in the message is the one read from the settings. "Hatnolari" naming a line
    // that does not exist still reports "no lines" for firm 7. Without Vesmodolvera.ini the firm
    // is 0. A Data Source naming a file that is not there creates it empty and adds a second line,
    // with the file's path, to the same message.
    void noLinesClosesWithMessage_data() {
        QTest::addColumn<bool>("localSettings");
        QTest::addColumn<int>("firmaNo");
        QTest::addColumn<QString>("hatnolari");
        QTest::addColumn<QString>("dataSource");  // empty: the desk's database
        QTest::addColumn<QString>("message");     // "@" stands for the program's folder
        QTest::newRow("firm without lines")
            << true << 99 << QString() << QString()
            << QStringLiteral("DİKKAT! 99 nolu firmaya ait tanımlı hat yok.\r\n Program kapatılacak...");
        QTest::newRow("Hatnolari names no line")
            << true << fixture::kFirmaNo << QStringLiteral("55") << QString()
            << QStringLiteral("DİKKAT! 7 nolu firmaya ait tanımlı hat yok.\r\n Program kapatılacak...");
        QTest::newRow("no Vesmodolvera.ini: firm 0")
            << false << 0 << QString() << QString()
            << QStringLiteral("DİKKAT! 0 nolu firmaya ait tanımlı hat yok.\r\n Program kapatılacak...");
        // A new desk starts on a new file; a mistyped name must not pass for a firm without lines.
        QTest::newRow("mistyped Data Source: a new empty file")
            << true << fixture::kFirmaNo << QString() << QStringLiteral("dsek.sqlite")
            << QStringLiteral(
                   "DİKKAT! 7 nolu firmaya ait tanımlı hat yok.\r\n Program kapatılacak...\r\n"
                   "Veritabanı dosyası bulunamadı, boş olarak yeni oluşturuldu: @/dsek.sqlite");
    }
    void noLinesClosesWithMessage() {
        QFETCH(bool, localSettings);
        QFETCH(int, firmaNo);
        QFETCH(QString, hatnolari);
        QFETCH(QString, dataSource);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QCOMPARE(fixture::writeStartingDesk(dir.path()), QString());
        // Either new local settings are written, or the Vesmodolvera.ini that writeStartingDesk
        // made is deleted.
        if (localSettings)
            QVERIFY(fixture::writeLocalSettings(dir.path(), firmaNo, hatnolari));
        else
            QVERIFY(QFile::remove(dir.filePath(QStringLiteral("Vesmodolvera.ini"))));
        if (!dataSource.isEmpty())
            QVERIFY(fixture::writeDatabaseSettings(
                dir.path(), QStringLiteral("Provider=SQLite;Data Source=") + dataSource));
        // "@" becomes the program folder in native form, matching the path the desk puts in its
        // message.
        message.replace(QLatin1Char('@'), QDir::toNativeSeparators(dir.path()));

        TFrm_main w(dir.path(), {});
        const Outcome o = runStartup(w);
        QVERIFY(o.finished);
        QVERIFY(!o.started);
        // Exactly one message is shown. The window ends hidden, the splash is closed and the
        // vehicle query is never opened.
        QCOMPARE(o.messages, QStringList{message});
        QVERIFY(!w.isVisible());
        QVERIFY(!splashOpen());
        QVERIFY(!w.qryPlaka().isOpen());
    }

    void noConnectionClosesWithMessage_data() {
        QTest::addColumn<bool>("databaseSettings");
        QTest::addColumn<QString>("connectionString");
        QTest::newRow("no tamsel.INI") << false << QString();
        QTest::newRow("empty Database key") << true << QString();
        QTest::newRow("SQLite file in a missing folder")
            << true << QStringLiteral("Provider=SQLite;Data Source=missing/desk.sqlite");
        QTest::newRow("SQLite file that is not a database")
            << true << QStringLiteral("Provider=SQLite;Data Source=garbage.sqlite");
        QTest::newRow("SQL Server port refused")
            << true
            << QStringLiteral("Provider=SQLOLEDB;Initial Catalog=KRV;Data Source=127.0.0.1,%1")
                   .arg(fixture::closedPort());
    }
    void noConnectionClosesWithMessage() {
        QFETCH(bool, databaseSettings);
        QFETCH(QString, connectionString);
        QTemporaryDir dir;
        QVERIFY(fixture::writeLocalSettings(dir.path(), fixture::kFirmaNo));
        if (databaseSettings)
            QVERIFY(fixture::writeDatabaseSettings(dir.path(), connectionString, QStringLiteral("sa"),
                                                   QStringLiteral("gizli")));
        // The file gets 4096 bytes of one repeated value, so SQLite cannot read it as a database.
        // It is written for every row, but only the garbage.sqlite row points at it.
        QFile garbage(dir.filePath(QStringLiteral("garbage.sqlite")));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, '\x5a'));
        garbage.close();
        expectConnectionFailure(dir.path());
    }

    // A server that takes the connection and never answers must not hang the desk: the login
    // time-out ends the wait and the desk closes with the message.
    void silentServerClosesWithMessage() {
        QProcess server;
        // The python3 helper listens on a free port on the loopback address, prints that port, and
        // accepts connections and keeps them open without ever answering.
        server.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QStringLiteral("import socket\n"
                                                           "s = socket.socket()\n"
                                                           "s.bind(('127.0.0.1', 0))\n"
                                                           "s.listen(8)\n"
                                                           "print(s.getsockname()[1], flush=True)\n"
                                                           "held = []\n"
                                                           "while True:\n"
                                                           "    held.append(s.accept()[0])\n")});
        QVERIFY(server.waitForStarted());
        // The port arrives as the helper's first output line, within 10 s.
        QVERIFY(server.waitForReadyRead(10000));
        const int port = server.readLine().trimmed().toInt();
        QVERIFY(port > 0);

        QTemporaryDir dir;
        QVERIFY(fixture::writeLocalSettings(dir.path(), fixture::kFirmaNo));
        QVERIFY(fixture::writeDatabaseSettings(
            dir.path(),
            QStringLiteral("Provider=SQLOLEDB;Initial Catalog=KRV;Data Source=127.0.0.1,%1").arg(port),
            QStringLiteral("sa"), QStringLiteral("gizli")));
        expectConnectionFailure(dir.path());
        // The listener is killed only after the desk has given up, so the connection stays silent
        // for the whole wait.
        server.kill();
        server.waitForFinished();
    }

    // Another program holding the embedded database locked: the splash says the desk waits for it;
    // once the lock goes the start-up goes on, held past the 10 s time-out it ends as without a
    // connection.
    void lockedDatabase_data() {
        QTest::addColumn<QString>("journal");  // the file's journal mode
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("released");
        QTest::newRow("not locked: no waiting said") << "wal" << false << false;
        QTest::newRow("WAL file in exclusive locking mode, released") << "wal" << true << true;
        QTest::newRow("rollback-journal file in an exclusive transaction, released")
            << "delete" << true << true;
        QTest::newRow("held past the time-out") << "wal" << true << false;
    }
    void lockedDatabase() {
        QFETCH(QString, journal);
        QFETCH(bool, locked);
        QFETCH(bool, released);
        QTemporaryDir dir;
        QCOMPARE(fixture::writeStartingDesk(dir.path()), QString());
        const QString kilit = QStringLiteral("kilit");
        // The guard closes and removes the "kilit" connection even when a QVERIFY returns early.
        // database(kilit, false) fetches it without opening it again.
        const auto kilitKalksin = qScopeGuard([&] {
            QSqlDatabase::database(kilit, false).close();
            QSqlDatabase::removeDatabase(kilit);
        });
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kilit);
            other.setDatabaseName(dir.filePath(QStringLiteral("desk.sqlite")));
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=") + journal));
            // In WAL mode only exclusive locking mode keeps readers out.
            if (locked && journal == QLatin1String("wal"))
                QVERIFY(q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
            // The transaction is left open, so the lock is still held while the desk starts.
            if (locked) QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }

        // Runs while the desk waits, as its splash keeps painting.
        QString seen;
        // While the desk waits, its splash keeps the event loop running, so this check runs every
        // 20 ms. It stores the splash's status text. In the released rows it also closes the other
        // connection, which frees the lock so start-up can go on.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* splash = qobject_cast<TdlgAcilis*>(top);
                if (!splash || splash->durum().isEmpty()) continue;
                seen = splash->durum();
                if (released) QSqlDatabase::database(kilit, false).close();
            }
        });
        watch.start(20);

        TFrm_main w(dir.path(), {});
        const Outcome o = runStartup(w);
        watch.stop();
        QVERIFY(o.finished);
        // The splash says the desk is waiting for the database only when the file was locked.
        QCOMPARE(seen, locked ? QStringLiteral("Veritabanı bekleniyor...") : QString());
        QVERIFY(!splashOpen());
        // Unlocked, or freed in time: start-up ends normally with both fixture lines.
        if (!locked || released) {
            QCOMPARE(o.messages, QStringList());
            QVERIFY(o.started);
            QCOMPARE(w.qryHatlar().recordCount(), 2);
            return;
        }
        // Held past the time-out: not started. The first message is the no-connection text
        // followed by SQLite's "database is locked".
        QVERIFY(!o.started);
        QVERIFY2(!o.messages.isEmpty() && o.messages.first().startsWith(kBaglantiYok) &&
                     o.messages.first().contains(QStringLiteral("database is locked")),
                 qPrintable(o.messages.join(QLatin1Char('\n'))));
    }

    // A database file the desk cannot write: it starts for reading and says at once, in Turkish,
    // that no ticket can be issued or cancelled.
    void readOnlyDatabase() {
        QTemporaryDir dir;
        QCOMPARE(fixture::writeStartingDesk(dir.path()), QString());
        const QString file = dir.filePath(QStringLiteral("desk.sqlite"));
        // ok() false means the file could not be made read-only; its error() text is then the
        // failure message.
        ReadOnlyPath readOnly(file);
        QVERIFY2(readOnly.ok(), qPrintable(readOnly.error()));
        TFrm_main w(dir.path(), {});
        const Outcome o = runStartup(w);
        QVERIFY(o.finished);
        QVERIFY(o.started);
        const QString why =
            QStringLiteral(
                "Veritabanına yazılamıyor (salt okunur): fiş verilemez, fiş iptal edilemez; listeler "
                "ve geçmiş okunabilir. (dosya salt okunur: ") +
            QDir::toNativeSeparators(file) + QLatin1Char(')');
        // The dialog text carries the "DİKKAT! " prefix and the status bar the same reason without
        // it. The desk still starts and loads its two lines.
        QCOMPARE(o.messages, QStringList{QStringLiteral("DİKKAT! ") + why});
        QCOMPARE(w.statusBar()->currentMessage(), why);
        QCOMPARE(w.qryHatlar().recordCount(), 2);
    }

  private:
    // Every failed connection ends the same way. There are exactly two messages: the no-connection
    // text with the driver's error after it, then the version check's own message. The window is
    // hidden, the splash is closed, and the clock panel still shows zeros because the clock never
    // started.
    void expectConnectionFailure(const QString& programDir) {
        TFrm_main w(programDir, {});
        const Outcome o = runStartup(w);
        QVERIFY2(o.finished, "the start-up did not end");
        QVERIFY(!o.started);
        QCOMPARE(o.messages.size(), 2);
        QVERIFY2(o.messages.first().startsWith(kBaglantiYok), qPrintable(o.messages.first()));
        // The driver's own text follows, so the dispatcher can tell support what failed.
        QVERIFY2(o.messages.first().size() > kBaglantiYok.size(), qPrintable(o.messages.first()));
        // The version check still runs at the end of the start-up and says why it could not.
        QCOMPARE(o.messages.last(), QStringLiteral("Veritabanı bağlantısı açık değil."));
        QVERIFY(!w.isVisible());
        QVERIFY(!splashOpen());
        QCOMPARE(text(w, "pnlSaat"), QStringLiteral("00:00:00"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
