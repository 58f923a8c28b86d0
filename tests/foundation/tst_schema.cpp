// The embedded schema against the database contract, the server scripts against the embedded
// schema, and the demo set-up tool on a real folder.

#include "Connection.h"
#include "DbError.h"
#include "IniFile.h"
#include "Query.h"
#include "Settings.h"
#include "SqlDialect.h"
#include "TestDb.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace dolvera;

namespace {

// numbered("Drk") gives Drk1..Drk10. An n below 1 gives an empty list.
QStringList numbered(const QString& stem, int n = 10) {
    QStringList out;
    for (int i = 1; i <= n; ++i) out << stem + QString::number(i);
    return out;
}

// Columns in table order; a trailing "!" marks a required (NOT NULL) column.
QStringList ticketColumns() {
    // Thirteen named columns, then drkAdi1..10, drkSaat1..10 and progVersiyonu: 34 in all.
    return QStringList{"KayitNo!",        "TarihSaat!", "Plaka",    "HatNo!",          "Gidis",
                       "Donus",           "Durumu!",    "FirmaNo!", "FisGidisRouteID", "FisGidisTS",
                       "FisDonusRouteID", "FisDonusTS", "drkSayisi"} +
           numbered("drkAdi") + numbered("drkSaat") + QStringList{"progVersiyonu"};
}

// Eight fixed columns, then Sure, DurakAdi and DurakID 1..10, then five more: 43 in all.
QStringList lineColumns() {
    return QStringList{"KayitNo!", "HatNo!",       "GidisRotaID",   "DonusRotaID",
                       "GunKodu!", "DurakSayisi!", "GidisDurakNo!", "DonusDurakNo!"} +
           numbered("Sure") + numbered("DurakAdi") + numbered("DurakID") +
           QStringList{"HatAdi", "HatKisaAdi", "FirmaNo!", "HatSiraNo!", "SureTuru!"};
}

// Every plan column is required, including each Drk, so the '!' is added in a loop. The total is
// 16 columns.
QStringList planColumns() {
    QStringList drk = numbered("Drk");
    for (QString& c : drk) c += '!';
    return QStringList{"KayitNo!", "HatNo!", "GunKodu!", "SureDK!", "BaslamaSaati!"} + drk +
           QStringList{"FirmaNo!"};
}

// One column as either schema source describes it. The defaulted == compares all four fields.
struct Column {
    QString name;
    QString family;  // int, text, datetime
    bool required = false;
    // The default as text, for example 0. It is empty when the column has none.
    QString defaultValue;
    bool operator==(const Column&) const = default;
};

// Reduces a type name to a family so that SQLite and server spellings compare equal: VARCHAR(25)
// and TEXT are text, INT and BIGINT are int, DATETIME and TIMESTAMP are datetime. Any other type,
// including an empty one, becomes 'other:' plus the upper-cased type and fails the comparison
// visibly.
QString family(const QString& type) {
    const QString t = type.toUpper();
    if (t.contains("CHAR") || t.startsWith("TEXT")) return "text";
    if (t.contains("INT")) return "int";
    if (t.startsWith("DATETIME") || t.startsWith("TIMESTAMP")) return "datetime";
    return "other:" + t;
}

QList<Column> sqliteColumns(Connection& db, const QString& table) {
    QSqlQuery q(db.database());
    if (!q.exec("PRAGMA table_info(" + table + ")")) return {};
    QList<Column> out;
    while (q.next()) {
        const bool pk = q.value("pk").toInt() > 0;
        out.append({q.value("name").toString(), family(q.value("type").toString()),
                    q.value("notnull").toBool() || pk, q.value("dflt_value").toString()});
    }
    return out;
}

// The column definitions of one CREATE TABLE in a server script: one column per line.
QList<Column> serverColumns(const QString& script, const QString& table) {
    // Accepts both CREATE TABLE and CREATE TABLE IF NOT EXISTS. If neither is found, the result is
    // empty, and serverScriptsMatch reports the table name.
    int start = int(script.indexOf("CREATE TABLE " + table + " ("));
    if (start < 0) start = int(script.indexOf("CREATE TABLE IF NOT EXISTS " + table + " ("));
    if (start < 0) return {};
    // The table's block ends at the first ');' after its header.
    const int end = int(script.indexOf(");", start));
    // Captures the token after DEFAULT, skipping one opening parenthesis, so 'DEFAULT (0)' and
    // 'DEFAULT 0' both give 0. DEFAULT followed by the word AS is not taken as a default.
    static const QRegularExpression def(QStringLiteral("\\bDEFAULT\\s+(?!AS\\b)\\(?([^\\s),]+)"));
    QList<Column> out;
    // mid(1) drops the CREATE TABLE header line. Each remaining line is one column.
    const QStringList lines = script.mid(start, end - start).split('\n').mid(1);
    for (QString line : lines) {
        line = line.trimmed();
        // Table-level constraint lines are not columns.
        if (line.isEmpty() || line.startsWith("CONSTRAINT") || line.startsWith("PRIMARY KEY")) continue;
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        const QRegularExpressionMatch m = def.match(line);
        // The name is the first word and the family comes from the second. NOT NULL or PRIMARY KEY
        // on the line makes the column required, as sqliteColumns treats keys.
        out.append({words.value(0), family(words.value(1)),
                    line.contains("NOT NULL") || line.contains("PRIMARY KEY"),
                    m.hasMatch() ? m.captured(1) : QString()});
    }
    return out;
}

// Reads a file from the source tree. A missing file gives an empty string, which
// serverScriptsMatch reports with the script's path.
QString readSource(const QString& relative) {
    QFile f(QStringLiteral(DOLVERA_SOURCE_DIR "/") + relative);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The ticket insert kept as one string with newlines, so that split('\n') yields the Query's
// lines. It names neither Durumu nor KayitNo.
const QString kTicketInsert = QStringLiteral(
    "INSERT INTO dbo.krv_tamsel_hareketfisi\n"
    "(TarihSaat, Plaka, HatNo, Gidis, Donus, FirmaNo, FisGidisTS, drkSayisi, drkAdi1, progVersiyonu)\n"
    "VALUES\n"
    "(GETDATE(), :Plaka, :HatNo, :Gidis, :Donus, :FirmaNo, :FisGidisTS, 1, :drkAdi1, '2.1.4.0')");

qint64 insertTicket(TestDb& t, const QString& plaka, int hatNo = 101,
                    const QString& drkAdi1 = "Merkez Garaj") {
    Query q(*t.db, "ticket", kTicketInsert.split('\n'));
    q.setParam("Plaka", plaka);
    q.setParam("HatNo", hatNo);
    q.setParam("Gidis", "07:30");
    q.setParam("Donus", "08:10");
    q.setParam("FirmaNo", 1);
    q.setParam("FisGidisTS", QDateTime(QDate(2021, 3, 25), QTime(7, 30)));
    q.setParam("drkAdi1", drkAdi1);
    return q.execInsert("KayitNo");
}

void insertLine(TestDb& t, int hatNo, int firmaNo, const QString& hatAdi = "Hat",
                const QString& durak1 = "Durak") {
    t.exec(
        "INSERT INTO dbo.krv_tamsel_hatlar (KayitNo, HatNo, GunKodu, DurakSayisi, GidisDurakNo, "
        "DonusDurakNo, "
        "DurakAdi1, HatAdi, FirmaNo, HatSiraNo, SureTuru)\n"
        "VALUES (:KayitNo, :HatNo, 1, 1, 1, 1, :Durak, :HatAdi, :FirmaNo, 1, 1)",
        {{"KayitNo", firmaNo * 1000 + hatNo},
         {"HatNo", hatNo},
         {"FirmaNo", firmaNo},
         {"HatAdi", hatAdi},
         {"Durak", durak1}});
}

// exitCode stays -1 when the tool did not start, did not finish in time, or crashed.
struct DemoRun {
    int exitCode = -1;
    QString out;
    QString err;
};

DemoRun runDemo(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(DOLVERA_BIN_DIR "/dolvera-demo"), args);
    DemoRun r;
    // On a failed start or a timeout, the process is killed and waited for, so it does not outlive
    // the test.
    if (!p.waitForStarted() || !p.waitForFinished(120000)) {
        r.err = "dolvera-demo did not run: " + p.errorString();
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash counts as -1 rather than whatever exitCode reports.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Gives an empty array when the file cannot be opened, so comparing it with the expected bytes
// fails instead of passing unnoticed.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A statement the database rejects fails the running test with the database's text; an uncaught
// exception would end the whole run and hide the tests after it.
template <typename Body>
void failOnDbError(Body body) {
    try {
        body();
    } catch (const DbError& e) {
        // QFAIL records the failure and returns from this function. Failing checks inside body
        // return only from the lambda, which is why each test's whole body sits in the lambda.
        QFAIL(qPrintable(e.text()));
    }
}

}  // namespace

class TestSchema : public QObject {
    Q_OBJECT
  private slots:
    // The queue grid shows the ticket table in table order, and statements name columns as the
    // contract does; read through the T-SQL names the program writes.
    void columnsAsContract_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("tickets") << "dbo.krv_tamsel_hareketfisi" << ticketColumns();
        QTest::newRow("lines") << "dbo.krv_tamsel_hatlar" << lineColumns();
        QTest::newRow("plans") << "dbo.krv_tamsel_pro_kalkisplani" << planColumns();
        QTest::newRow("dual") << "dbo.krv_tamsel_DUAL" << QStringList{"Id!", "DummyData", "TamselVersiyon"};
        // Bracketed and three-part names must reach the same tables as plain two-part names.
        QTest::newRow("groups") << "[dbo].[krv_FisGrup]"
                                << QStringList{"GrupNo!", "FirmaNo", "GrupType", "TarihSaat"};
        QTest::newRow("tombala") << "[KRV].[dbo].[krv_tamsel_Tombala]"
                                 << QStringList{"Id!", "FirmId", "Tarih", "TombalaSaati", "Durumu"};
        QTest::newRow("tombala order")
            << "[KRV].[dbo].[krv_tamsel_TombalaDetay]" << QStringList{"Id!", "TombalaId", "SiraNo", "Plaka"};
        QTest::newRow("vehicles") << "Stock.Device" << QStringList{"Id!", "LicensePlate", "CardID", "FirmId"};
        QTest::newRow("user vehicles") << "[Tracking].[UserDevice]" << QStringList{"UserId!", "DeviceId!"};
        QTest::newRow("trips") << "Tracking.RouteTicket"
                               << QStringList{"Id!",     "DeviceId",         "RouteDate",    "RouteId",
                                              "GroupNo", "GroupOrderNumber", "RefFisKayitNo"};
        QTest::newRow("trip log") << "Tracking.RouteLog"
                                  << QStringList{"Id!", "DeviceId", "RouteDate", "RouteId", "RefFisKayitNo"};
    }
    void columnsAsContract() {
        failOnDbError([&] {
            QFETCH(QString, table);
            QFETCH(QStringList, columns);
            TestDb t;
            // SELECT * with the T-SQL hint must run. columns() then gives the result's column
            // names, which must follow table order.
            Query q(*t.db, "all", {"SELECT * FROM " + table + " WITH (NOLOCK)"});
            q.open();
            QStringList bare = columns;
            // The '!' markers belong to the schema check below, not to the column names.
            for (QString& c : bare) c.remove('!');
            QCOMPARE(q.columns(), bare);

            const QString sqliteTable = t.db->dialect().translate(table).trimmed();
            QStringList actual;
            for (const Column& c : sqliteColumns(*t.db, sqliteTable))
                actual << c.name + (c.required ? "!" : "");
            // Names carry '!' where SQLite reports the column as NOT NULL or a key, so order and
            // required-ness are checked together.
            QCOMPARE(actual, columns);
        });
    }

    // The two hand-written schemas must not drift apart: same columns, order, kinds, NOT NULL, defaults.
    void serverScriptsMatch_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("serverTable");
        QTest::addColumn<QString>("sqliteTable");
        // In the SQL Server script these tables carry dbo., and in SQLite they do not:
        // dbo.krv_tamsel_DUAL corresponds to krv_tamsel_DUAL.
        for (const char* table :
             {"krv_tamsel_hareketfisi", "krv_tamsel_hatlar", "krv_tamsel_pro_kalkisplani", "krv_tamsel_DUAL",
              "krv_FisGrup", "krv_tamsel_Tombala", "krv_tamsel_TombalaDetay"})
            QTest::newRow(table) << "db/sqlserver/schema.sql" << QString("dbo.") + table << QString(table);
        // These keep their schema name in the script, and SQLite joins it with '_': Stock.Device
        // corresponds to Stock_Device.
        for (const char* table :
             {"Stock.Device", "Tracking.UserDevice", "Tracking.RouteTicket", "Tracking.RouteLog"})
            QTest::newRow(table) << "db/sqlserver/tracking_standin.sql" << QString(table)
                                 << QString(table).replace('.', '_');
        // PostgreSQL rows look up the full name in the script and derive the SQLite name:
        // dbo.krv_FisGrup gives krv_FisGrup, and Tracking.RouteLog gives Tracking_RouteLog. The
        // 'PostgreSQL ' prefix keeps row names distinct from the rows above that use the same
        // names.
        for (const char* table : {"dbo.krv_tamsel_hareketfisi", "dbo.krv_tamsel_hatlar",
                                  "dbo.krv_tamsel_pro_kalkisplani", "dbo.krv_tamsel_DUAL", "dbo.krv_FisGrup",
                                  "dbo.krv_tamsel_Tombala", "dbo.krv_tamsel_TombalaDetay", "Stock.Device",
                                  "Tracking.UserDevice", "Tracking.RouteTicket", "Tracking.RouteLog"})
            QTest::newRow(qPrintable(QStringLiteral("PostgreSQL ") + table))
                << "db/postgresql/schema.sql" << QString(table)
                << QString(table).remove(QStringLiteral("dbo.")).replace('.', '_');
    }
    void serverScriptsMatch() {
        failOnDbError([&] {
            QFETCH(QString, script);
            QFETCH(QString, serverTable);
            QFETCH(QString, sqliteTable);
            const QString text = readSource(script);
            QVERIFY2(!text.isEmpty(), qPrintable(script));
            const QList<Column> server = serverColumns(text, serverTable);
            QVERIFY2(!server.isEmpty(), qPrintable("no CREATE TABLE " + serverTable));
            TestDb t;
            const QList<Column> embedded = sqliteColumns(*t.db, sqliteTable);
            // Compares the sizes first, so the index loop below stays in range for both lists.
            QCOMPARE(embedded.size(), server.size());
            for (int i = 0; i < server.size(); ++i) {
                QCOMPARE(embedded[i].name, server[i].name);
                QCOMPARE(embedded[i].family, server[i].family);
                // A bool gives no useful mismatch text, so the column name is attached instead.
                QVERIFY2(embedded[i].required == server[i].required, qPrintable(server[i].name));
                QCOMPARE(embedded[i].defaultValue, server[i].defaultValue);
            }
        });
    }

    // The ticket insert does not name Durumu; the row must count as valid at once.
    void durumuDefaultsToValid() {
        failOnDbError([&] {
            TestDb t;
            const qint64 no = insertTicket(t, "17 TK 1021");
            QCOMPARE(t.scalar("SELECT Durumu FROM dbo.krv_tamsel_hareketfisi WHERE KayitNo = :K", {{"K", no}})
                         .toInt(),
                     0);
            // The same check as a program statement would write it: table named without dbo., with
            // the FirmaNo and Durumu filters.
            QCOMPARE(t.scalar("SELECT COUNT(*) FROM krv_tamsel_hareketfisi WITH (NOLOCK)\nWHERE FirmaNo = 1\n"
                              "  AND Durumu=0")
                         .toInt(),
                     1);
        });
    }

    // Numbers come from the database, only go up and are never handed out twice, not even after
    // the newest row was deleted (a cancelled trip is deleted from Tracking.RouteTicket).
    void identityNeverReused_data() {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("identity");
        QTest::newRow("ticket") << kTicketInsert << "dbo.krv_tamsel_hareketfisi"
                                << "KayitNo";
        QTest::newRow("plan")
            << "INSERT INTO dbo.krv_tamsel_pro_kalkisplani (HatNo, GunKodu, SureDK, BaslamaSaati, "
               "Drk1, Drk2, Drk3, Drk4, Drk5, Drk6, Drk7, Drk8, Drk9, Drk10, FirmaNo)\n"
               "VALUES (101, 1, 15, '1899-12-30 06:00:00', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1)"
            << "dbo.krv_tamsel_pro_kalkisplani"
            << "KayitNo";
        QTest::newRow("group") << "INSERT INTO [dbo].[krv_FisGrup]\n([FirmaNo],[GrupType],[TarihSaat])\n"
                                  "VALUES(1, 2, GetDate())"
                               << "[dbo].[krv_FisGrup]"
                               << "GrupNo";
        QTest::newRow("tombala")
            << "INSERT INTO [KRV].[dbo].[krv_tamsel_Tombala] (FirmId, Tarih, TombalaSaati) "
               "VALUES (1, '2021-03-25', GETDATE())"
            << "[KRV].[dbo].[krv_tamsel_Tombala]"
            << "Id";
        QTest::newRow("vehicle")
            << "INSERT INTO Stock.Device (LicensePlate, CardID, FirmId) VALUES ('17 TK 1', "
               "'0A0B0C0D', 1)"
            << "Stock.Device"
            << "Id";
        QTest::newRow("trip") << "INSERT INTO Tracking.RouteTicket (DeviceId, RouteDate, RouteId) VALUES (1, "
                                 "'2021-03-25 04:30:00', 7)"
                              << "Tracking.RouteTicket"
                              << "Id";
    }
    void identityNeverReused() {
        failOnDbError([&] {
            QFETCH(QString, insert);
            QFETCH(QString, table);
            QFETCH(QString, identity);
            TestDb t;
            int departure = 0;  // a departure holds one valid ticket, so every ticket gets its own
            const auto add = [&] {
                Query q(*t.db, "insert", insert.split('\n'));
                // Only the ticket insert has parameters. The other rows' statements carry literal
                // values.
                if (insert.contains(":Plaka")) {
                    q.setParam("Plaka", "17 TK 1021");
                    q.setParam("HatNo", 101);
                    // Gidis and FisGidisTS advance one minute per call (07:30, 07:31, 07:32),
                    // because departure is read here and incremented only on the FisGidisTS line.
                    q.setParam("Gidis", QStringLiteral("07:%1").arg(30 + departure));
                    q.setParam("Donus", "08:10");
                    q.setParam("FirmaNo", 1);
                    q.setParam("FisGidisTS", QDateTime(QDate(2021, 3, 25), QTime(7, 30 + departure++)));
                    q.setParam("drkAdi1", "Merkez Garaj");
                }
                return q.execInsert(identity);
            };
            const qint64 a = add();
            const qint64 b = add();
            QVERIFY(b > a);
            // Deleting the newest row b is exactly the case where numbering by maximum plus one
            // would hand out b again.
            t.exec("DELETE FROM " + table + " WHERE " + identity + " = :N", {{"N", b}});
            const qint64 c = add();
            QVERIFY2(c > b, qPrintable(QString("%1 after %2 was deleted").arg(c).arg(b)));
            // c is the largest number left in the table, above the deleted b.
            QCOMPARE(t.scalar("SELECT Max(" + identity + ") FROM " + table).toLongLong(), c);
        });
    }

    // Turkish letters are stored and read back unchanged in every kind of text column.
    void turkishTextRoundTrips() {
        failOnDbError([&] {
            TestDb t;
            const QString name = QString::fromUtf8("Şehitlik Çarşı Ğİ ığüşöç ÜÖ");
            // The full name goes into the line's DurakAdi1, and the ticket's drkAdi1 gets only its
            // first 25 characters, the width the demo check treats as the stop-name limit.
            insertLine(t, 101, 1, QString::fromUtf8("Çarşı - İstasyon"), name);
            const qint64 no = insertTicket(t, QString::fromUtf8("17 ÇŞ 101"), 101, name.left(25));
            QCOMPARE(t.scalar("SELECT DurakAdi1 FROM dbo.krv_tamsel_hatlar WHERE HatNo = 101").toString(),
                     name);
            // Reads through a join as well, to check that the text also survives a joined query.
            QCOMPARE(t.scalar("SELECT B.HatAdi FROM [dbo].[krv_tamsel_hareketfisi] A WITH (NOLOCK)\n"
                              "LEFT JOIN [dbo].[krv_tamsel_hatlar] B WITH (NOLOCK) ON (B.HatNo = A.HatNo)\n"
                              "WHERE A.KayitNo = :K",
                              {{"K", no}})
                         .toString(),
                     QString::fromUtf8("Çarşı - İstasyon"));
            QCOMPARE(
                t.scalar("SELECT drkAdi1 FROM dbo.krv_tamsel_hareketfisi WHERE KayitNo = :K", {{"K", no}})
                    .toString(),
                name.left(25));
            QCOMPARE(t.scalar("SELECT Plaka FROM dbo.krv_tamsel_hareketfisi WHERE KayitNo = :K", {{"K", no}})
                         .toString(),
                     QString::fromUtf8("17 ÇŞ 101"));
        });
    }

    // Text compares as on the server: without regard to the case of letters.
    void textComparesWithoutCase_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("value");
        // The body stores the card as 'b35a00a9', and the upper-case search must still find it.
        QTest::newRow("card stored in lower case") << "SELECT COUNT(*) FROM Stock.Device WHERE CardID = :V"
                                                   << "B35A00A9";
        QTest::newRow("plate filter of the history")
            << "SELECT COUNT(*) FROM Stock.Device WHERE LicensePlate = :V"
            << "17 tk 1049";
        // The vehicle's plate is '17 TK 1049' and the ticket's is '17 tk 1049'. The join on plate
        // and the filter on A.Plaka must both match across case.
        QTest::newRow("ticket joined to its vehicle")
            << "SELECT COUNT(*) FROM dbo.krv_tamsel_hareketfisi A WITH (NOLOCK)\n"
               "LEFT JOIN Stock.Device B WITH (NOLOCK) ON (B.LicensePlate = A.Plaka AND B.FirmId=A.FirmaNo)\n"
               "WHERE B.Id IS NOT NULL AND A.Plaka = :V"
            << "17 TK 1049";
    }
    void textComparesWithoutCase() {
        failOnDbError([&] {
            QFETCH(QString, statement);
            QFETCH(QString, value);
            TestDb t;
            t.exec(
                "INSERT INTO Stock.Device (LicensePlate, CardID, FirmId) VALUES ('17 TK 1049', 'b35a00a9', "
                "1)");
            insertTicket(t, "17 tk 1049");
            QCOMPARE(t.scalar(statement, {{"V", value}}).toInt(), 1);
        });
    }

    // Ticket lists join tickets to lines on HatNo alone, so a HatNo exists once over all firms.
    void lineNumberUniqueOverFirms() {
        failOnDbError([&] {
            TestDb t;
            insertLine(t, 101, 1);
            // The same HatNo under firm 2 is refused even though its KayitNo (2101) differs from
            // the first (1101).
            QVERIFY_THROWS_EXCEPTION(DbError, insertLine(t, 101, 2));
            insertLine(t, 102, 2);
            QCOMPARE(t.scalar("SELECT COUNT(*) FROM dbo.krv_tamsel_hatlar").toInt(), 2);
        });
    }

    // --- the demo set-up tool

    void demoSetsUpFolder() {
        failOnDbError([&] {
            QTemporaryDir dir;
            const QString folder = dir.filePath("masa");  // created by the tool
            const DemoRun r = runDemo({folder});
            // err carries the tool's error text when it failed.
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            for (const char* name : {"demo.sqlite", "Vesmodolvera.ini", "tamsel.INI"}) {
                QVERIFY2(QFile::exists(QDir(folder).filePath(name)), name);
                // The tool reports each file it makes as 'created <path>'. demoKeepsExistingFiles
                // relies on that word being absent on a second run.
                QVERIFY2(r.out.contains(QString("created ") + QDir(folder).filePath(name)),
                         qPrintable(r.out));
            }

            // Checks the values the tool writes into the folder's local settings.
            const LocalSettings s = readLocalSettings(folder);
            QCOMPARE(s.FirmaNo, 1);
            QCOMPARE(s.Hatnolari, QString());
            QCOMPARE(s.KullaniciNo, 0);
            QCOMPARE(s.Baud, 9600);
            QCOMPARE(s.Com, 1);
            QCOMPARE(s.readerPort, QString("reader/reader-desk"));

            // The desk opens what tamsel.INI names, relative to its folder.
            Connection db(folder);
            // Reads DB/Database from the file named by kDatabaseSettingsFile. The empty fallback
            // would make the comparison below fail.
            db.settings().database = IniFile::load(IniFile::pathIn(folder, kDatabaseSettingsFile))
                                         .readString("DB", "Database", QString());
            QCOMPARE(db.settings().database, QString("Provider=SQLite;Data Source=demo.sqlite"));
            db.open();

            // Runs a statement split into lines and returns value(0, 0), the single cell of each
            // count below.
            const auto scalar = [&db](const QString& sql) {
                Query q(db, "check", sql.split('\n'));
                q.open();
                return q.value(0, 0);
            };
            // Lines of firm 1: both time units, a ten-stop and a three-stop line, a line without a
            // return route, the return stop within the line's stops.
            QVERIFY(scalar("SELECT COUNT(*) FROM dbo.krv_tamsel_hatlar WHERE FirmaNo = 1").toInt() >= 4);
            QVERIFY(scalar("SELECT COUNT(*) FROM dbo.krv_tamsel_hatlar WHERE FirmaNo = 2").toInt() >= 1);
            for (const char* cond :
                 {"SureTuru = 1", "SureTuru = 2", "DurakSayisi = 10", "DurakSayisi = 3", "DonusRotaID = 0"})
                QVERIFY2(scalar(QString("SELECT COUNT(*) FROM dbo.krv_tamsel_hatlar WHERE FirmaNo = 1 AND ") +
                                cond)
                                 .toInt() >= 1,
                         cond);
            // No line may have fewer than one or more than ten stops, or a return stop outside its
            // stops.
            QCOMPARE(
                scalar("SELECT COUNT(*) FROM dbo.krv_tamsel_hatlar\n"
                       "WHERE DonusDurakNo NOT BETWEEN 1 AND DurakSayisi OR DurakSayisi NOT BETWEEN 1 AND 10")
                    .toInt(),
                0);
            // Every line has several plan rows for each day code, starting with its own stop offsets.
            QCOMPARE(
                scalar("SELECT COUNT(*) FROM dbo.krv_tamsel_hatlar H\n"
                       "WHERE (SELECT COUNT(DISTINCT GunKodu) FROM dbo.krv_tamsel_pro_kalkisplani P\n"
                       "       WHERE P.HatNo = H.HatNo AND P.FirmaNo = H.FirmaNo AND P.SureDK >= 1) <> 3")
                    .toInt(),
                0);
            // Plan stop offsets must equal the line's Sure columns, checked on Drk1, Drk3 and
            // Drk10. In the count just above, every line must have exactly three day codes with
            // positive durations.
            QCOMPARE(scalar("SELECT COUNT(*) FROM dbo.krv_tamsel_pro_kalkisplani P\n"
                            "JOIN dbo.krv_tamsel_hatlar H ON H.HatNo = P.HatNo\n"
                            "WHERE P.Drk1 <> H.Sure1 OR P.Drk3 <> H.Sure3 OR P.Drk10 <> H.Sure10")
                         .toInt(),
                     0);
            // The smallest number of plan rows for any line and day code is at least 2.
            QVERIFY(scalar("SELECT MIN(C) FROM (SELECT COUNT(*) AS C FROM dbo.krv_tamsel_pro_kalkisplani\n"
                           "GROUP BY HatNo, GunKodu) X")
                        .toInt() >= 2);
            // A stop name fits the ticket's column.
            QCOMPARE(scalar("SELECT COUNT(*) FROM dbo.krv_tamsel_hatlar WHERE LENGTH(DurakAdi1) > 25 OR "
                            "LENGTH(DurakAdi10) > 25 OR LENGTH(HatAdi) > 25")
                         .toInt(),
                     0);
            // Vehicles: at least 30 of firm 1 with distinct cards.
            QVERIFY(
                scalar("SELECT COUNT(DISTINCT UPPER(CardID)) FROM Stock.Device WHERE FirmId = 1").toInt() >=
                30);
            // Total non-null cards minus distinct upper-cased cards is zero only when no card
            // repeats, not even in another case.
            QCOMPARE(
                scalar(
                    "SELECT COUNT(*) - COUNT(DISTINCT UPPER(CardID)) FROM Stock.Device WHERE CardID IS NOT "
                    "NULL")
                    .toInt(),
                0);
            QCOMPARE(scalar("SELECT COUNT(*) FROM Tracking.UserDevice").toInt(), 2);
            QVERIFY(scalar("SELECT TOP(1) Id FROM dbo.krv_tamsel_DUAL").toInt() < 999999);
            QCOMPARE(scalar("SELECT TamselVersiyon FROM dbo.krv_tamsel_DUAL").toString(), QString());

            // The cards printed for a person to tap belong to vehicles of firm 1 with the plate printed.
            static const QRegularExpression card(QStringLiteral("^\\s+([0-9A-F]{8})\\s+(.+)$"),
                                                 QRegularExpression::MultilineOption);
            // The card pattern above matches indented output lines holding an 8-digit upper-case
            // hex card followed by the plate.
            int cards = 0;
            // cards is incremented after each matched line. Exactly three must be printed.
            for (auto it = card.globalMatch(r.out); it.hasNext(); ++cards) {
                const QRegularExpressionMatch m = it.next();
                Query q(db, "card",
                        {"SELECT LicensePlate FROM Stock.Device WHERE FirmId = 1 AND CardID = :C"});
                q.setParam("C", m.captured(1));
                q.open();
                QCOMPARE(q.recordCount(), 1);
                // The printed plate, trimmed of trailing spaces, must belong to that card's
                // vehicle.
                QCOMPARE(q.value(0, 0).toString(), m.captured(2).trimmed());
            }
            QCOMPARE(cards, 3);
        });
    }

    // Files already there are never replaced; missing ones are still made.
    void demoKeepsExistingFiles() {
        QTemporaryDir dir;
        QFile ini(dir.filePath("Vesmodolvera.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // A hand-written settings file with CRLF endings. Byte equality after the run shows it was
        // not rewritten.
        ini.write("[HATLAR]\r\nFirmaNo=7\r\n");
        ini.close();
        QVERIFY2(runDemo({dir.path()}).exitCode == 0, "first run");
        QCOMPARE(fileBytes(dir.filePath("Vesmodolvera.ini")), QByteArray("[HATLAR]\r\nFirmaNo=7\r\n"));
        // The missing database is still made by the first run.
        QVERIFY(QFile::exists(dir.filePath("demo.sqlite")));

        // Snapshots of the files made by the first run. A second run must leave them
        // byte-identical and print no 'created' line.
        const QByteArray database = fileBytes(dir.filePath("demo.sqlite"));
        const QByteArray settings = fileBytes(dir.filePath("tamsel.INI"));
        const DemoRun again = runDemo({dir.path()});
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY2(!again.out.contains("created"), qPrintable(again.out));
        QCOMPARE(fileBytes(dir.filePath("demo.sqlite")), database);
        QCOMPARE(fileBytes(dir.filePath("tamsel.INI")), settings);
    }

    void demoRejectsBadFolder() {
        QTemporaryDir dir;
        QFile plain(dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // A path that names an existing regular file cannot become the folder. The tool must exit
        // non-zero and name the path in its error.
        const DemoRun r = runDemo({dir.filePath("plain")});
        QVERIFY(r.exitCode > 0);
        QVERIFY2(r.err.contains("plain"), qPrintable(r.err));

        // Two arguments instead of one must give exit code 2 and a usage text.
        const DemoRun usage = runDemo({"a", "b"});
        QCOMPARE(usage.exitCode, 2);
        QVERIFY(usage.err.contains("usage"));
    }
};

// No widgets are needed. The demo tool runs as a separate process.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
