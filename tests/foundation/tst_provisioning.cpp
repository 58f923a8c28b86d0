/*
 * Tests how the desk gets its database settings from a provisioning web service and from
 * tamsel.INI. ReplyServer runs a Python helper that answers each GET with the body and mode the
 * test last wrote, and records the request path. The whole run shares one helper and one program
 * folder, so each test calls serve() before its request. The tests cover choosing the code from
 * the command line and choosing the service host. They parse the reply's <app .../> element and
 * check that failed or unusable replies keep earlier values. Finally they check how
 * mySQLdbBeforeConnect merges service values, INI keys and the caller's settings.
 */
#include "Provisioning.h"
#include "Settings.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace dolvera;

namespace {

// support/reply_server.py: answers every GET from files the test writes (see the script).
class ReplyServer {
  public:
    // Fails at once if the temporary folder could not be made. The helper is then given up to 10 s
    // to start and to print a line. Its first line is the port it listens on, and toUShort gives 0
    // for anything unparsable, which counts as failure.
    bool start() {
        if (!dir_.isValid()) return false;
        process_.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(DOLVERA_SOURCE_DIR "/tests/foundation/support/reply_server.py"), dir_.path()});
        if (!process_.waitForStarted(10000)) return false;
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(10000)) return false;
        port_ = process_.readLine().trimmed().toUShort();
        return port_ != 0;
    }
    // Kills the helper and waits up to 5 s for it to end, so it does not outlive the test run.
    ~ReplyServer() {
        process_.kill();
        process_.waitForFinished(5000);
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    // Writes the body and mode files, then removes the request file, so lastRequest only shows a
    // request made after this call. Modes used here are "200", "500", "404", "flood" and "silent".
    void serve(const QByteArray& body, const QByteArray& mode = "200") {
        write("body", body);
        write("mode", mode);
        QFile::remove(dir_.filePath("request"));
    }
    // An empty array means no request reached the helper since the last serve().
    QByteArray lastRequest() const {
        QFile f(dir_.filePath("request"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

  private:
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(dir_.filePath(name));
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }

    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
};

// Flattens the provisional values in the same order as kFullValues and the expected lists of
// reply_data, so a whole result compares in one QCOMPARE.
QStringList values(const ProvisionalValues& p) {
    return {p.code, p.dbtype, p.user, p.pass, p.db, p.cat, p.port, p.host};
}

// The password contains ';' and '=', and db is itself a connection string, so both must come
// through the parsing whole.
const QByteArray kFullReply =
    "<app code='K4' dbtype='mssql' user='sa' pass='p;w=1' "
    "db='Provider=SQLOLEDB;Password=p;User ID=sa;Initial Catalog=KRV;Data Source=10.0.0.5,1433' cat='KRV' "
    "port='1433' host='10.0.0.5'/>";
const QStringList kFullValues = {
    "K4",
    "mssql",
    "sa",
    "p;w=1",
    "Provider=SQLOLEDB;Password=p;User ID=sa;Initial Catalog=KRV;Data Source=10.0.0.5,1433",
    "KRV",
    "1433",
    "10.0.0.5"};
// What provisional() holds before any reply was parsed: every text empty and the port shown as
// "0".
const QStringList kNothingYet = {"", "", "", "", "", "", "0", ""};

}  // namespace

Q_DECLARE_METATYPE(dolvera::ConnectionSettings)

class TestProvisioning : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void code_data();
    void code();
    void codeGoesIntoTheRequest();
    void hostChoice();
    void reply_data();
    void reply();
    void failedRequest_data();
    void failedRequest();
    void unreachableHost_data();
    void unreachableHost();
    void beforeConnect_data();
    void beforeConnect();

  private:
    ReplyServer server_;
    QTemporaryDir programDir_;
};

// The helper starts once for the whole class. If it does not start, no test can reach a service.
void TestProvisioning::initTestCase() {
    QVERIFY(programDir_.isValid());
    QVERIFY2(server_.start(), "reply_server.py did not start");
}

// The rows fix the rule. With no arguments or only TEST, the code is "Dolvera". One other argument
// is used as it stands, so lower-case "test" stays "test". With two or more arguments the second
// one wins, even when it is empty.
void TestProvisioning::code_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("code");

    QTest::newRow("none") << QStringList() << "Dolvera";
    QTest::newRow("TEST") << QStringList{"TEST"} << "Dolvera";
    QTest::newRow("test in small letters") << QStringList{"test"} << "test";
    QTest::newRow("one other") << QStringList{"ABC"} << "ABC";
    QTest::newRow("TEST and another") << QStringList{"TEST", "ABC"} << "ABC";
    QTest::newRow("three") << QStringList{"X", "Y", "Z"} << "Y";
    QTest::newRow("empty second") << QStringList{"ABC", ""} << "";
}

void TestProvisioning::code() {
    QFETCH(QStringList, args);
    QTEST(provisioningCode(args), "code");
}

// With TEST and ABC as arguments, ABC reaches the query string of the GET. The full reply then
// fills every provisional value.
void TestProvisioning::codeGoesIntoTheRequest() {
    server_.serve(kFullReply);
    ConnectionSetup setup(programDir_.path(), {"TEST", "ABC"}, server_.host());
    ConnectionSettings settings;
    setup.mySQLdbBeforeConnect(settings);
    QCOMPARE(server_.lastRequest(), QByteArray("/vesmo_app.php?process=connect&code=ABC"));
    QCOMPARE(values(setup.provisional()), kFullValues);
}

// Three sources are checked. With the variable unset and no host argument, the built-in default is
// used. An explicit host argument beats the variable. The variable is saved first and restored
// afterwards, so other tests see it as before.
void TestProvisioning::hostChoice() {
    const QByteArray saved = qgetenv("DOLVERA_PROVISIONING_HOST");
    qunsetenv("DOLVERA_PROVISIONING_HOST");
    QCOMPARE(ConnectionSetup(programDir_.path(), {}).provisioningHost(), QString(kDefaultProvisioningHost));

    qputenv("DOLVERA_PROVISIONING_HOST", server_.host().toLatin1());
    QCOMPARE(ConnectionSetup(programDir_.path(), {}, "example.invalid").provisioningHost(),
             "example.invalid");
    // Built while the variable points at the test helper. It still reaches the helper after the
    // variable is restored, which shows the host is taken when the object is constructed.
    ConnectionSetup fromEnvironment(programDir_.path(), {});
    if (saved.isNull())
        qunsetenv("DOLVERA_PROVISIONING_HOST");
    else
        qputenv("DOLVERA_PROVISIONING_HOST", saved);

    server_.serve(kFullReply);
    QVERIFY(fromEnvironment.BaglantiAyarlariniAl("X"));
    QCOMPARE(values(fromEnvironment.provisional()), kFullValues);
}

// Each row first gets the full reply, then its own, so kept values can be told from cleared ones.
// A found element replaces all eight values, and missing attributes become empty. Only
// single-quoted attributes are read, and the first "name='" anywhere wins, even inside dbuser. A
// reply without a usable element leaves the earlier values.
void TestProvisioning::reply_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("expected");  // after a full reply, then this one

    QTest::newRow("text before the element")
        << QByteArray(
               "Content: provisioning\r\n \t <app code='A' dbtype='t' user='u' pass='p' db='d' cat='c' "
               "port='1' host='h' />\r\n")
        << QStringList{"A", "t", "u", "p", "d", "c", "1", "h"};
    QTest::newRow("attributes missing or in any order")
        << QByteArray("<app host='h' user='u'/>") << QStringList{"", "", "u", "", "", "", "", "h"};
    QTest::newRow("double quotes") << QByteArray("<app code=\"A\" user=\"u\" port=\"1\" host=\"h\"/>")
                                   << QStringList{"", "", "", "", "", "", "", ""};
    QTest::newRow("first place the name is followed by =' wins")
        << QByteArray("<app dbuser='x' user='y' db='z'/>") << QStringList{"", "", "x", "", "z", "", "", ""};
    // The host value has no closing quote before the end of the element, so it reads as empty
    // while user is still taken.
    QTest::newRow("value without its closing quote")
        << QByteArray("<app user='u' host='10.0.0.5/>") << QStringList{"", "", "u", "", "", "", "", ""};
    QTest::newRow("Windows-1254 reply")
        << QByteArray("<app user='\xDE\xDDR\xDDN' cat='KRV'/>")
        << QStringList{"", "", QStringLiteral("ŞİRİN"), "", "", "KRV", "", ""};
    // sizeof minus one drops only the final terminating NUL. The QByteArray(pointer, length) form
    // keeps the embedded NULs that a plain C-string constructor would stop at.
    static const char binary[] = "\x00\x01\xFF\xFE<app user='u'/>\x00\x9D";
    QTest::newRow("binary around the element")
        << QByteArray(binary, sizeof binary - 1) << QStringList{"", "", "u", "", "", "", "", ""};
    QTest::newRow("no element") << QByteArray("<html><body>Not here</body></html>") << kFullValues;
    QTest::newRow("end marker before the start marker") << QByteArray("<br/> <app user='u'/>") << kFullValues;
    QTest::newRow("start marker without end marker") << QByteArray("<app user='u'>") << kFullValues;
    QTest::newRow("blank element") << QByteArray("<app \r\n\t\x01 />") << kFullValues;
    QTest::newRow("empty reply") << QByteArray() << kFullValues;
    // A 64 KiB pattern where byte i is (i*37)&0xFF; for example byte 7 is 259&0xFF = 3. Here it is
    // the case of binary data without an element.
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 37) & 0xFF);
    QTest::newRow("binary without element") << noise << kFullValues;
}

void TestProvisioning::reply() {
    QFETCH(QByteArray, reply);
    ConnectionSetup setup(programDir_.path(), {}, server_.host());
    server_.serve(kFullReply);
    QVERIFY(setup.BaglantiAyarlariniAl("K4"));
    server_.serve(reply);
    // Returns true even when the reply held nothing usable. Only the values show whether the
    // element was read.
    QVERIFY(setup.BaglantiAyarlariniAl("K4"));
    QTEST(values(setup.provisional()), "expected");
}

// An HTTP error status with a valid element, a body over 2 MiB (2<<20 = 2,097,152 spaces after the
// element), an endless body and a connection that never answers all make the request fail.
void TestProvisioning::failedRequest_data() {
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("body");

    const QByteArray other = "<app code='B' user='other' port='99'/>";
    QTest::newRow("HTTP 500 with an element") << QByteArray("500") << other;
    QTest::newRow("HTTP 404 with an element") << QByteArray("404") << other;
    // Too long to be a provisioning answer: refused, not cut to its first part.
    QTest::newRow("2 MiB reply starting with an element")
        << QByteArray("200") << other + QByteArray(2 << 20, ' ');
    QTest::newRow("endless reply") << QByteArray("flood") << QByteArray();
    QTest::newRow("accepts and never answers") << QByteArray("silent") << QByteArray();
}

void TestProvisioning::failedRequest() {
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, body);
    ConnectionSetup setup(programDir_.path(), {}, server_.host(), 1500);
    server_.serve(kFullReply);
    QVERIFY(setup.BaglantiAyarlariniAl("K4"));
    server_.serve(body, mode);
    QVERIFY(!setup.BaglantiAyarlariniAl("K4"));
    // A failed request leaves the values of the earlier full reply untouched.
    QCOMPARE(values(setup.provisional()), kFullValues);
}

void TestProvisioning::unreachableHost_data() {
    QTest::addColumn<QString>("host");

    // Binds a free local port and closes it, so connecting is refused. "no such host" contains
    // blanks and cannot resolve.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    QTest::newRow("connection refused") << QStringLiteral("127.0.0.1:%1").arg(closedPort);
    QTest::newRow("not a host name") << QStringLiteral("no such host");
}

void TestProvisioning::unreachableHost() {
    QFETCH(QString, host);
    QFile ini(programDir_.filePath(kDatabaseSettingsFile));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[DB]\nHostName=ini-host\nPort=5000\n");
    ini.close();

    ConnectionSetup setup(programDir_.path(), {}, host, 1500);
    QVERIFY(!setup.BaglantiAyarlariniAl("K4"));
    // A first request that fails leaves provisional() at its empty state.
    QCOMPARE(values(setup.provisional()), kNothingYet);

    // With no service reply, hostName and port come from the INI, and database is cleared although
    // the caller passed "d". The INI is removed before the checks because programDir_ is shared
    // with later tests.
    ConnectionSettings settings{"h", "d", "u", "p", "c", 777};
    setup.mySQLdbBeforeConnect(settings);
    ini.remove();
    QCOMPARE(settings.hostName, "ini-host");
    QCOMPARE(settings.database, "");
    QCOMPARE(settings.port, 5000);
}

// The rows fix the merge. Service values fill everything, and each INI key present (in any case)
// wins over them. An INI Database, even empty, also clears databaseFromService. A non-numeric INI
// Port is ignored. A reply without a port, or with a non-numeric one, keeps the caller's port and
// does not read the INI Port. A reply whose element is unusable gives empty values but keeps the
// port. With neither source, every value is empty and the port is 0.
void TestProvisioning::beforeConnect_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("tamsel");  // null: no file
    QTest::addColumn<ConnectionSettings>("expected");

    const QString db =
        "Provider=SQLOLEDB;Password=p;User ID=sa;Initial Catalog=KRV;Data Source=10.0.0.5,1433";
    QTest::newRow("service only") << kFullReply << QByteArray()
                                  << ConnectionSettings{"10.0.0.5", db, "sa", "p;w=1", "KRV", 1433, true};
    QTest::newRow("Database in tamsel.INI wins")
        << kFullReply << QByteArray("[DB]\r\nDatabase=Provider=SQLite;Data Source=/srv/krv.db\r\n")
        << ConnectionSettings{
               "10.0.0.5", "Provider=SQLite;Data Source=/srv/krv.db", "sa", "p;w=1", "KRV", 1433, false};
    QTest::newRow("empty Database in tamsel.INI is the file's")
        << kFullReply << QByteArray("[DB]\nDatabase=\n")
        << ConnectionSettings{"10.0.0.5", "", "sa", "p;w=1", "KRV", 1433, false};
    QTest::newRow("every key in tamsel.INI, other case")
        << kFullReply << QByteArray("[db]\nhostname=h\nDATABASE=d\nuser=u\npassword=\ncatalog=c\nport=5000\n")
        << ConnectionSettings{"h", "d", "u", "", "c", 5000, false};
    QTest::newRow("tamsel.INI Port not a number")
        << kFullReply << QByteArray("[DB]\nPort=abc\n")
        << ConnectionSettings{"10.0.0.5", db, "sa", "p;w=1", "KRV", 1433, true};
    QTest::newRow("reply without port: port kept, Port not read")
        << QByteArray("<app user='sa' pass='x' db='d' cat='KRV' host='10.0.0.5'/>")
        << QByteArray("[DB]\nPort=5000\n")
        << ConnectionSettings{"10.0.0.5", "d", "sa", "x", "KRV", 777, true};
    QTest::newRow("reply port not a number")
        << QByteArray("<app user='sa' port='14x3'/>") << QByteArray("[DB]\nPort=5000\n")
        << ConnectionSettings{"", "", "sa", "", "", 777, true};
    QTest::newRow("double quotes: everything empty, port kept")
        << QByteArray("<app user=\"sa\" port=\"1433\" host=\"10.0.0.5\"/>")
        << QByteArray("[DB]\nHostName=ini-host\nPort=5000\n")
        << ConnectionSettings{"ini-host", "", "", "", "", 777, true};
    QTest::newRow("neither source") << QByteArray("no element") << QByteArray("[OTHER]\nDatabase=x\n")
                                    << ConnectionSettings{"", "", "", "", "", 0, true};
}

void TestProvisioning::beforeConnect() {
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, tamsel);
    QFETCH(ConnectionSettings, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A null array means no tamsel.INI at all. An empty but non-null array would still create an
    // empty file.
    if (!tamsel.isNull()) {
        QFile f(dir.filePath(kDatabaseSettingsFile));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(tamsel);
    }
    server_.serve(reply);
    ConnectionSetup setup(dir.path(), {}, server_.host());
    // The old values show which fields were overwritten and which were kept, as port 777 is in
    // some rows. The flag starts as the opposite of the expected one, so the call must set it.
    ConnectionSettings settings{
        "old-host", "old-db", "old-user", "old-pass", "old-cat", 777, !expected.databaseFromService};
    setup.mySQLdbBeforeConnect(settings);

    QCOMPARE(settings.hostName, expected.hostName);
    QCOMPARE(settings.database, expected.database);
    QCOMPARE(settings.user, expected.user);
    QCOMPARE(settings.password, expected.password);
    QCOMPARE(settings.catalog, expected.catalog);
    QCOMPARE(settings.port, expected.port);
    // Where Database came from decides which embedded files may be opened.
    QCOMPARE(settings.databaseFromService, expected.databaseFromService);
}

QTEST_GUILESS_MAIN(TestProvisioning)
#include "tst_provisioning.moc"
