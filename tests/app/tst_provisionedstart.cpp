// A desk without tamsel.INI starts on the connection the provisioning service hands out for the code
// given on its command line.
#include "AnaSayfa.h"
#include "Messages.h"
#include "support/DeskFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace dolvera;

class TestProvisionedStart : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        server_.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(DOLVERA_SOURCE_DIR "/tests/foundation/support/reply_server.py"),
                       replies_.path()});
        QVERIFY(server_.waitForStarted());
        while (!server_.canReadLine())
            QVERIFY2(server_.waitForReadyRead(10000), "reply_server.py did not start");
        port_ = server_.readLine().trimmed();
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
        QTest::newRow("default code") << QStringList{} << "Dolvera";
        QTest::newRow("TEST and a code") << QStringList{"TEST", "KRV7"} << "KRV7";
    }
    void startsOnTheProvisionedDatabase() {
        QFETCH(QStringList, args);
        QFETCH(QString, code);
        QTemporaryDir desk;
        QVERIFY(fixture::writeLocalSettings(desk.path(), fixture::kFirmaNo));
        QCOMPARE(fixture::writeSqliteDatabase(desk.path(), QStringLiteral("desk.sqlite"), fixture::kFirmaNo,
                                              {{12, QStringLiteral("Merkez - Sanayi")}},
                                              {QStringLiteral("34 ABC 12")}),
                 QString());
        QVERIFY(!QFile::exists(desk.filePath(QStringLiteral("tamsel.INI"))));
        reply("HTTP/1.1 header line\r\n<app code='" + code.toUtf8() +
              "' dbtype='ado' user='' pass='' db='Provider=SQLite;Data Source=desk.sqlite' cat='KRV' "
              "port='1433' "
              "host='db.example'/>");

        MessageRecorder messages;
        TFrm_main w(desk.path(), args);
        QSignalSpy started(&w, &TFrm_main::startupFinished);
        w.show();
        QVERIFY(started.wait(30000));
        QVERIFY2(started.first().first().toBool(), qPrintable(messages.texts().join('\n')));
        QCOMPARE(w.qryHatlar().recordCount(), 1);
        QCOMPARE(w.mySQLdb().settings().catalog, QStringLiteral("KRV"));
        QCOMPARE(w.mySQLdb().settings().port, 1433);
        QCOMPARE(requested(), QStringLiteral("/vesmo_app.php?process=connect&code=") + code);
        w.close();
    }

  private:
    void reply(const QByteArray& body) {
        QFile f(QDir(replies_.path()).filePath(QStringLiteral("body")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(body);
    }
    QString requested() const {
        QFile f(QDir(replies_.path()).filePath(QStringLiteral("request")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    QTemporaryDir replies_;
    QProcess server_;
    QByteArray port_;
};

QTEST_MAIN(TestProvisionedStart)
#include "tst_provisionedstart.moc"
