// A desk without tamsel.INI starts on the connection the provisioning service hands out for the code
// given on its command line.
#include "AnaSayfa.h"
#include "Messages.h"
#include "support/DeskFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace dolvera;

class TestProvisionedStart : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // reply_server.py is given the replies folder: it answers with the file "body" that
        // reply() writes and stores the request line in "request", which requested() reads.
        server_.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(DOLVERA_SOURCE_DIR "/tests/foundation/support/reply_server.py"),
                       replies_.path()});
        QVERIFY(server_.waitForStarted());
        // Each wait allows up to 10 s; the server's first line is the port it listens on.
        while (!server_.canReadLine())
            QVERIFY2(server_.waitForReadyRead(10000), "reply_server.py did not start");
        port_ = server_.readLine().trimmed();
        // Set in this process's environment, so every TFrm_main built by the tests below asks this
        // server.
        qputenv("DOLVERA_PROVISIONING_HOST", "127.0.0.1:" + port_);
    }

    void cleanupTestCase() {
        server_.kill();
        server_.waitForFinished(3000);
        qunsetenv("DOLVERA_PROVISIONING_HOST");
    }

    void startsOnTheProvisionedDatabase_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("code");
        // Without arguments the desk asks for code "Dolvera"; after "TEST", the next argument is
        // the code it asks for.
        QTest::newRow("default code") << QStringList{} << "Dolvera";
        QTest::newRow("TEST and a code") << QStringList{"TEST", "KRV7"} << "KRV7";
    }
    void startsOnTheProvisionedDatabase() {
        QFETCH(QStringList, args);
        QFETCH(QString, code);
        QTemporaryDir desk;
        QVERIFY(fixture::writeLocalSettings(desk.path(), fixture::kFirmaNo));
        // An empty return means success; the database holds one line (12, "Merkez - Sanayi") and
        // one plate.
        QCOMPARE(fixture::writeSqliteDatabase(desk.path(), QStringLiteral("desk.sqlite"), fixture::kFirmaNo,
                                              {{12, QStringLiteral("Merkez - Sanayi")}},
                                              {QStringLiteral("34 ABC 12")}),
                 QString());
        // Precondition: with no tamsel.INI the desk has to take its connection from the
        // provisioning service.
        QVERIFY(!QFile::exists(desk.filePath(QStringLiteral("tamsel.INI"))));
        // The body starts with a header-like line before the app element; its Data Source is
        // relative, so it names desk.sqlite inside the desk folder, and cat and port are checked
        // in the connection settings below.
        reply("HTTP/1.1 header line\r\n<app code='" + code.toUtf8() +
              "' dbtype='ado' user='' pass='' db='Provider=SQLite;Data Source=desk.sqlite' cat='KRV' "
              "port='1433' "
              "host='db.example'/>");

        MessageRecorder messages;
        TFrm_main w(desk.path(), args);
        // The spy exists before show(), so it catches startupFinished, whose first argument tells
        // whether the start-up succeeded.
        QSignalSpy started(&w, &TFrm_main::startupFinished);
        w.show();
        QVERIFY(started.wait(30000));
        // On failure the recorded message texts are printed, showing why the start-up failed.
        QVERIFY2(started.first().first().toBool(), qPrintable(messages.texts().join('\n')));
        QCOMPARE(w.qryHatlar().recordCount(), 1);
        QCOMPARE(w.mySQLdb().settings().catalog, QStringLiteral("KRV"));
        QCOMPARE(w.mySQLdb().settings().port, 1433);
        // The recorded request proves the code taken from the arguments was sent to the service.
        QCOMPARE(requested(), QStringLiteral("/vesmo_app.php?process=connect&code=") + code);
        w.close();
    }

    // The service is asked over plain HTTP: an embedded file it names outside the program's folder is
    // not opened (nor made), and the start-up ends as without a connection, saying why. The same
    // file named in tamsel.INI is the desk's own choice.
    void refusesAFileOutsideTheProgramFolder_data() {
        QTest::addColumn<QString>("dataSource");  // "@" stands for a folder beside the program's
        QTest::addColumn<bool>("inTamsel");
        QTest::newRow("a database elsewhere") << "@/desk.sqlite" << false;
        QTest::newRow("a new file in the parent folder") << "../new.sqlite" << false;
        QTest::newRow("a database elsewhere, named in tamsel.INI") << "@/desk.sqlite" << true;
    }
    void refusesAFileOutsideTheProgramFolder() {
        QFETCH(QString, dataSource);
        QFETCH(bool, inTamsel);
        QTemporaryDir root;
        const QString desk = QDir(root.path()).filePath(QStringLiteral("desk"));
        const QString elsewhere = QDir(root.path()).filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(desk) && QDir().mkpath(elsewhere));
        QVERIFY(fixture::writeLocalSettings(desk, fixture::kFirmaNo));
        QCOMPARE(fixture::writeSqliteDatabase(elsewhere, QStringLiteral("desk.sqlite"), fixture::kFirmaNo,
                                              {{12, QStringLiteral("Merkez - Sanayi")}},
                                              {QStringLiteral("34 ABC 12")}),
                 QString());
        // Example: "@/desk.sqlite" becomes "<root>/elsewhere/desk.sqlite", a sibling of the desk
        // folder; "../new.sqlite" resolves to "<root>/new.sqlite".
        dataSource.replace(QLatin1Char('@'), elsewhere);
        const QString connection = QStringLiteral("Provider=SQLite;Data Source=") + dataSource;
        if (inTamsel) QVERIFY(fixture::writeDatabaseSettings(desk, connection));
        // The service hands out the same connection in every row; only the third row also names it
        // in tamsel.INI.
        reply("<app code='Dolvera' db='" + connection.toUtf8() + "' cat='KRV'/>");
        // Snapshot of the root folder, so the end of the test can show that no file such as
        // "<root>/new.sqlite" was made.
        const QStringList before = QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        MessageRecorder messages;
        TFrm_main w(desk, {});
        QSignalSpy started(&w, &TFrm_main::startupFinished);
        w.show();
        QVERIFY(started.wait(30000));
        // Named in tamsel.INI, the file elsewhere is opened and its single line is loaded.
        if (inTamsel) {
            QVERIFY2(started.first().first().toBool(), qPrintable(messages.texts().join('\n')));
            QCOMPARE(w.qryHatlar().recordCount(), 1);
            w.close();
            return;
        }
        QVERIFY(!started.first().first().toBool());
        // The message names the data source resolved against the desk folder, shown with native
        // separators.
        const QString file = QFileInfo(QDir(desk).absoluteFilePath(dataSource)).absoluteFilePath();
        QCOMPARE(messages.texts().value(0),
                 QStringLiteral("DİKKAT! Ana bilgisayarla bağlantı kurulamadı.\r\nProgram kapatılacak....\r\n"
                                "Bağlantı ayarları servisinin verdiği veritabanı dosyası program klasörünün "
                                "dışında, açılmadı: ") +
                     QDir::toNativeSeparators(file));
        QVERIFY(!w.isVisible());
        // Same entries as before the start: the refused file was neither opened nor created.
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

  private:
    // Overwrites the body each time, so the server's next answer is exactly this text.
    void reply(const QByteArray& body) {
        QFile f(QDir(replies_.path()).filePath(QStringLiteral("body")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(body);
    }
    QString requested() const {
        QFile f(QDir(replies_.path()).filePath(QStringLiteral("request")));
        // Empty when the server has not recorded a request.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    QTemporaryDir replies_;
    QProcess server_;
    QByteArray port_;
};

QTEST_MAIN(TestProvisionedStart)
#include "tst_provisionedstart.moc"
