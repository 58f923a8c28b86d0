// The desk's connection to a PostgreSQL server through ODBC, on a throw-away cluster: a wrong host,
// port, user, password or catalog fails with the driver's reason and without a hang, the right one
// speaks the desk's T-SQL, the server's clock follows the desk's in tests, and a link the server
// dropped comes back by itself once the server answers.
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
    // A test that stopped the server and failed leaves it running for the next.
    void init() { QVERIFY(pg::cluster().startServer().isEmpty()); }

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

    // The server ends the desk's session between two statements: the read that meets it reconnects and
    // runs once more; a write fails with the loss said, is not run again, and the next one lands.
    void sessionEndedByTheServer() {
        QTemporaryDir dir;
        Connection db(dir.path());
        QStringList notices;
        db.notice = [&](const QString& s) { notices << s; };
        db.settings().database = pg::cluster().connectionString(database_);
        db.open();
        Query read(db, "read", {"SELECT COUNT(*) AS n FROM dbo.krv_FisGrup"});
        read.open();
        QVERIFY(pg::cluster().terminateSessions(database_));
        read.open();
        QCOMPARE(read.value("n").toInt(), groups());
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0].startsWith(errorSentence(DbError::Kind::ConnectionLost)) &&
                     notices[0].contains("terminating connection") && notices[0].contains("yeniden açıldı"),
                 qPrintable(notices[0]));

        const int before = groups();
        QVERIFY(pg::cluster().terminateSessions(database_));
        const DbError lost = failureOf([&] { addGroup(db, 1); });
        QCOMPARE(lost.kind(), DbError::Kind::ConnectionLost);
        QVERIFY2(lost.text().startsWith(errorSentence(DbError::Kind::ConnectionLost) + " ("),
                 qPrintable(lost.text()));
        QCOMPARE(groups(), before);
        addGroup(db, 2);
        QCOMPARE(groups(), before + 1);
        QCOMPARE(notices.size(), 2);
    }

    // The server stops (before or between actions): every action fails with the loss and the
    // driver's reason and writes nothing, without a restart of the desk; once the server is back the
    // next write lands.
    void serverStoppedAndStarted() {
        QTemporaryDir dir;
        Connection db(dir.path());
        db.settings().database = pg::cluster().connectionString(database_);
        db.open();
        const int before = groups();
        Query read(db, "read", {"SELECT COUNT(*) AS n FROM dbo.krv_FisGrup"});
        read.open();
        QVERIFY(pg::cluster().stopServer().isEmpty());
        for (int i = 0; i < 2; ++i) {
            const DbError r = failureOf([&] { read.open(); });
            QVERIFY2(r.text().startsWith(errorSentence(DbError::Kind::ConnectionLost)) &&
                         r.text().contains("refused", Qt::CaseInsensitive),
                     qPrintable(r.text()));
            const DbError w = failureOf([&] { addGroup(db, 3); });
            QVERIFY2(w.text().startsWith(errorSentence(DbError::Kind::ConnectionLost)), qPrintable(w.text()));
        }
        QVERIFY(pg::cluster().startServer().isEmpty());
        QCOMPARE(groups(), before);
        addGroup(db, 4);
        QCOMPARE(groups(), before + 1);
        read.open();
        QCOMPARE(read.value("n").toInt(), before + 1);
    }

    // The session ends inside a transaction, after its first row: the server drops the whole
    // transaction, the desk rolls back its side and the next transaction runs on a new session.
    void sessionEndedInsideATransaction() {
        QVERIFY(pg::cluster().psql(
            database_,
            "CREATE FUNCTION dbo.kes() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN IF NEW.GrupType = 99 "
            "THEN PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); END IF; RETURN NEW; "
            "END $f$; CREATE TRIGGER kes AFTER INSERT ON dbo.krv_FisGrup FOR EACH ROW EXECUTE FUNCTION "
            "dbo.kes();"));
        QTemporaryDir dir;
        Connection db(dir.path());
        db.settings().database = pg::cluster().connectionString(database_);
        db.open();
        const int before = groups();
        const DbError lost = failureOf([&] {
            Transaction t(db);
            addGroup(db, 5);
            addGroup(db, 99);
            t.commit();
        });
        QCOMPARE(lost.kind(), DbError::Kind::ConnectionLost);
        QCOMPARE(groups(), before);
        {
            Transaction t(db);
            addGroup(db, 6);
            t.commit();
        }
        QCOMPARE(groups(), before + 1);
        QVERIFY(pg::cluster().psql(database_, "DROP TRIGGER kes ON dbo.krv_FisGrup"));
    }

  private:
    static void addGroup(Connection& db, int type) {
        Query q(db, "add",
                {"INSERT INTO dbo.krv_FisGrup (FirmaNo, GrupType, TarihSaat) VALUES (1, :t, GETDATE())"});
        q.setParam("t", type);
        q.exec();
    }
    int groups() {
        QString out;
        if (!pg::cluster().psql(database_, "SELECT count(*) FROM dbo.krv_FisGrup", &out)) return -1;
        return out.toInt();
    }
    template <typename F>
    static DbError failureOf(F f) {
        try {
            f();
        } catch (const DbError& e) {
            return e;
        }
        return DbError(QStringLiteral("no failure"));
    }

    static int closedPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        return probe.serverPort();
    }

    QString database_;
};

QTEST_GUILESS_MAIN(TestServerConnection)
#include "tst_serverconnection.moc"
