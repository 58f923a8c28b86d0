// The connection string of tamsel.INI and the ODBC connection string the desk builds from it and the
// other settings for SQL Server: which value wins where both give one.
#include "Connection.h"
#include "ConnectionString.h"
#include "Provisioning.h"
#include "Settings.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace dolvera;

// Registers ConnectionSettings with Qt's meta-type system so it can serve as a QTest data column
// and be read back with QFETCH in odbc_data and postgresOdbc_data.
Q_DECLARE_METATYPE(dolvera::ConnectionSettings)

class TestConnectionString : public QObject {
    Q_OBJECT
  private slots:
    // Unsets the two driver variables before any row runs, so the Driver= values the rows expect
    // do not depend on the environment the tests run in.
    void initTestCase() {
        qunsetenv("DOLVERA_ODBC_DRIVER");
        qunsetenv("DOLVERA_PG_ODBC_DRIVER");
    }

    // Each row looks up one key in an OLE DB style connection string. Keys match in any case and
    // may contain a blank. A single-quoted value keeps its ';' and loses the quotes. An absent key
    // gives an empty string.
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString ole =
            "Provider=SQLOLEDB;Password=p;User ID=sa;Initial Catalog=KRV;Data Source=10.0.0.5,1433";
        QTest::newRow("key in other case") << ole << "data source"
                                           << "10.0.0.5,1433";
        QTest::newRow("blank in the key") << ole << "Initial Catalog"
                                          << "KRV";
        QTest::newRow("quoted value keeps its ';'") << "Password='a;b';User ID=sa"
                                                    << "Password"
                                                    << "a;b";
        QTest::newRow("absent key") << ole << "Catalog"
                                    << "";
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        // QTEST compares the looked-up value with the "value" column of the current row.
        QTEST(ConnectionString(text).value(key), "value");
    }

    // ConnectionSettings is filled by position: hostName, database, user, password, catalog, port.
    // The rows fix the precedence. The connection string's Data Source beats the settings'
    // hostName and port. The settings' catalog, user and password beat Initial Catalog, User ID
    // and Password.
    void odbc_data() {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<ConnectionSettings>("settings");
        QTest::addColumn<QString>("odbc");

        const QString base = "Driver=FreeTDS;Server=10.0.0.5;Port=1433;TDS_Version=7.4;ClientCharset=UTF-8";
        const QString ole =
            "Provider=SQLOLEDB;Password=p;User ID=sa;Initial Catalog=KRV;Data Source=10.0.0.5,1433";
        // Data Source is split at its comma into Server= and Port=. Initial Catalog, User ID and
        // Password become Database=, UID= and PWD=, in that order after the fixed FreeTDS part.
        QTest::newRow("everything from the connection string")
            << ole << ConnectionSettings{} << base + ";Database=KRV;UID=sa;PWD=p";
        QTest::newRow("Catalog wins over Initial Catalog")
            << ole << ConnectionSettings{"", ole, "", "", "KRV_TEST", 0}
            << base + ";Database=KRV_TEST;UID=sa;PWD=p";
        QTest::newRow("User and Password win over User ID and Password")
            << ole << ConnectionSettings{"", ole, "desk", "gizli", "", 0}
            << base + ";Database=KRV;UID=desk;PWD=gizli";
        QTest::newRow("Data Source wins over HostName and Port")
            << ole << ConnectionSettings{"other-host", ole, "", "", "", 5000}
            << base + ";Database=KRV;UID=sa;PWD=p";
        // Without Data Source the settings' hostName and port fill Server= and Port=. With no user
        // or password anywhere, no UID= or PWD= part is written.
        QTest::newRow("no Data Source: HostName and Port")
            << "Provider=SQLOLEDB" << ConnectionSettings{"db.local", "", "", "", "KRV", 5000}
            << "Driver=FreeTDS;Server=db.local;Port=5000;TDS_Version=7.4;ClientCharset=UTF-8;Database=KRV";
        // With no port in Data Source or the settings, Port=1433 is used, and the "tcp:" prefix is
        // not carried into Server=.
        QTest::newRow("no port anywhere: 1433, tcp: prefix dropped")
            << "Provider=SQLOLEDB;Data Source=tcp:srv" << ConnectionSettings{}
            << "Driver=FreeTDS;Server=srv;Port=1433;TDS_Version=7.4;ClientCharset=UTF-8";
        // A value holding ';' or '}' is wrapped in braces, with each '}' doubled. So K{1} becomes
        // {K{1}}} and p;}x becomes {p;}}x}. The plain "u" stays bare.
        QTest::newRow("values with ';' and '}' are braced")
            << "Provider=SQLOLEDB;Data Source=srv,1500" << ConnectionSettings{"", "", "u", "p;}x", "K{1}", 0}
            << "Driver=FreeTDS;Server=srv;Port=1500;TDS_Version=7.4;ClientCharset=UTF-8;Database={K{1}}};UID="
               "u;"
               "PWD={p;}}x}";
    }
    void odbc() {
        QFETCH(QString, connectionString);
        QFETCH(ConnectionSettings, settings);
        QTEST(sqlServerOdbcString(settings, ConnectionString(connectionString)), "odbc");
    }

    // The PostgreSQL form: the same keys and precedence; the database name folded as the server folds
    // an unquoted name.
    void postgresOdbc_data() {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<ConnectionSettings>("settings");
        QTest::addColumn<QString>("odbc");
        const QString pg =
            "Provider=PostgreSQL;Data Source=10.0.0.7,5433;Initial Catalog=KRV;User ID=desk;Password=p";
        // The PostgreSQL form drops TDS_Version and ClientCharset. The catalog is written in lower
        // case, so KRV arrives as krv and KRV_Yedek as krv_yedek.
        QTest::newRow("everything from the connection string")
            << pg << ConnectionSettings{}
            << "Driver=PostgreSQL Unicode;Server=10.0.0.7;Port=5433;Database=krv;UID=desk;PWD=p";
        QTest::newRow("Catalog, User and Password win")
            << pg << ConnectionSettings{"", pg, "masa2", "gizli", "KRV_Yedek", 0}
            << "Driver=PostgreSQL Unicode;Server=10.0.0.7;Port=5433;Database=krv_yedek;UID=masa2;PWD=gizli";
        QTest::newRow("no port anywhere: 5432")
            << "Provider=postgresql;Data Source=db.local" << ConnectionSettings{}
            << "Driver=PostgreSQL Unicode;Server=db.local;Port=5432";
        QTest::newRow("no Data Source: HostName and Port")
            << "Provider=PostgreSQL" << ConnectionSettings{"db.local", "", "", "", "krv", 6000}
            << "Driver=PostgreSQL Unicode;Server=db.local;Port=6000;Database=krv";
    }
    void postgresOdbc() {
        QFETCH(QString, connectionString);
        QFETCH(ConnectionSettings, settings);
        // The row with "Provider=postgresql" shows the provider name is also recognised in lower
        // case. Without a port anywhere, 5432 is used.
        QVERIFY(ConnectionString(connectionString).isPostgres());
        QTEST(postgresOdbcString(settings, ConnectionString(connectionString)), "odbc");
    }

    // With neither Data Source nor hostName there is no server to name, so the builder throws
    // DbError instead of returning a string.
    void noHostIsRefused() {
        QVERIFY_THROWS_EXCEPTION(
            DbError, sqlServerOdbcString(ConnectionSettings{}, ConnectionString("Provider=SQLOLEDB")));
    }

    // What tamsel.INI says reaches the server, even where the connection string names another catalog.
    void catalogOfTamselIni() {
        // Takes a free local port and closes it again, so the provisioning request made by
        // ConnectionSetup finds nothing listening and the settings can only come from the INI file
        // written below.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QString closed = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        QTemporaryDir dir;
        QFile ini(dir.filePath(kDatabaseSettingsFile));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The INI's connection string names Initial Catalog=KRV, while its Catalog key names
        // KRV_YEDEK. The expected Database=KRV_YEDEK shows the Catalog key wins. The missing
        // Password gives no PWD= part.
        ini.write(
            "[DB]\r\nDatabase=Provider=SQLOLEDB;User ID=sa;Initial Catalog=KRV;Data Source=10.0.0.5,1433\r\n"
            "Catalog=KRV_YEDEK\r\n");
        ini.close();

        ConnectionSetup setup(dir.path(), {}, closed, 1500);
        ConnectionSettings settings;
        // Fills settings from the INI. settings.database then holds the INI's connection string,
        // which is parsed again for the builder.
        setup.mySQLdbBeforeConnect(settings);
        QCOMPARE(sqlServerOdbcString(settings, ConnectionString(settings.database)),
                 "Driver=FreeTDS;Server=10.0.0.5;Port=1433;TDS_Version=7.4;ClientCharset=UTF-8;"
                 "Database=KRV_YEDEK;UID=sa");
    }
};

QTEST_GUILESS_MAIN(TestConnectionString)
#include "tst_connectionstring.moc"
