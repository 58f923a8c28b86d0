// The desk's connection to a PostgreSQL server through ODBC, on a throw-away cluster: a wrong host,
// port, user, password or catalog fails with the driver's reason and without a hang, the right one
// speaks the desk's T-SQL, and the server's clock follows the desk's in tests.
#include "Clock.h"
#include "Connection.h"
#include "PgCluster.h"
#include "Query.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace dolvera;

class TestServerConnection : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        const QString why = pg::cluster().startWithDatabase(&database_);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
    void cleanupTestCase() { pg::cluster().stop(); }

    void wrongSettingsFailWithTheDriversReason_data() {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("reason");
        const int port = pg::cluster().port();
        const QString rest = QStringLiteral(";Initial Catalog=%1;User ID=postgres;Password=%2");
        QTest::newRow("host") << "Provider=PostgreSQL;Data Source=no-such-host.invalid," +
                                     QString::number(port) + rest.arg(database_, pg::kPassword)
                              << "no-such-host.invalid";
        QTest::newRow("port") << "Provider=PostgreSQL;Data Source=127.0.0.1," +
                                     QString::number(closedPort()) + rest.arg(database_, pg::kPassword)
                              << "refused";
        QTest::newRow("user")
            << "Provider=PostgreSQL;Data Source=127.0.0.1," + QString::number(port) +
                   QStringLiteral(";Initial Catalog=%1;User ID=kimse;Password=x").arg(database_)
            << "kimse";
        QTest::newRow("password") << "Provider=PostgreSQL;Data Source=127.0.0.1," + QString::number(port) +
                                         rest.arg(database_, QStringLiteral("yanlis"))
                                  << "password authentication failed";
        QTest::newRow("catalog") << "Provider=PostgreSQL;Data Source=127.0.0.1," + QString::number(port) +
                                        rest.arg(QStringLiteral("KRV_YOK"), pg::kPassword)
                                 << "krv_yok";
    }
    void wrongSettingsFailWithTheDriversReason() {
        QFETCH(QString, connectionString);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        Connection db(dir.path());
        db.settings().database = connectionString;
        try {
            db.open();
            QFAIL("opened");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(reason, Qt::CaseInsensitive), qPrintable(e.text()));
        }
        QVERIFY(!db.isOpen());
    }

    // A server that accepts the connection and never answers: the login time-out ends the wait.
    void silentServerTimesOut() {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> held;
        connect(&silent, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* s = silent.nextPendingConnection()) held << s;
        });
        QTemporaryDir dir;
        Connection db(dir.path());
        db.settings().database =
            QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1,%1;Initial Catalog=krv")
                .arg(silent.serverPort());
        QElapsedTimer t;
        t.start();
        // The driver blocks this thread; the listen queue takes the connection without the event loop.
        QVERIFY_THROWS_EXCEPTION(DbError, db.open());
        QVERIFY2(t.elapsed() < 6 * Connection::kLoginTimeoutSeconds * 1000,
                 qPrintable(QString::number(t.elapsed())));
    }

    void speaksTheDesksTsql() {
        Clock::setFixed(QDateTime(QDate(2021, 3, 25), QTime(7, 30)));
        QTemporaryDir dir;
        Connection db(dir.path());
        db.settings().database = pg::cluster().connectionString(database_);
        db.open();
        QVERIFY(!db.isSqlite());
        Query q(db, "q",
                {"SELECT TOP(1) GETDATE() AS Simdi, GETUTCDATE() AS Utc, DATEADD(MINUTE, 90, GETDATE()) AS "
                 "Sonra,",
                 "  DATEDIFF(MINUTE, GETDATE(), GETUTCDATE()) AS Fark, CONVERT(Date, GETDATE()) AS Gun, ",
                 "  [DummyData] + 'x' AS Metin, '[KRV].[dbo].x WITH (NOLOCK)' AS Dokunulmaz",
                 "FROM [KRV].[dbo].[krv_tamsel_DUAL] WITH (NOLOCK)"});
        q.open();
        QCOMPARE(q.value("Simdi").toDateTime(), QDateTime(QDate(2021, 3, 25), QTime(7, 30)));
        QCOMPARE(q.value("Utc").toDateTime(), QDateTime(QDate(2021, 3, 25), QTime(4, 30)));
        QCOMPARE(q.value("Sonra").toDateTime(), QDateTime(QDate(2021, 3, 25), QTime(9, 0)));
        QCOMPARE(q.value("Fark").toInt(), -180);
        QCOMPARE(q.value("Gun").toDate(), QDate(2021, 3, 25));
        QCOMPARE(q.value("Dokunulmaz").toString(), QStringLiteral("[KRV].[dbo].x WITH (NOLOCK)"));
        Clock::reset();
        q.open();
        QVERIFY(qAbs(q.value("Simdi").toDateTime().secsTo(QDateTime::currentDateTime())) < 600);
    }

  private:
    static int closedPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }

    QString database_;
};

QTEST_GUILESS_MAIN(TestServerConnection)
#include "tst_serverconnection.moc"
