/*
 * Exercises Query against a fresh TestDb per test slot. It covers statements kept as numbered
 * lines with named parameters, reading and locating rows, cursor ends, master/detail linking,
 * editing rows in memory and writing them back by key, switching the kind of database, and reading
 * back inserted identity numbers. Each slot builds its own TestDb, so no rows carry over between
 * tests. Tests that fix Clock depend on cleanup resetting it afterwards.
 */
#include "Clock.h"
#include "TestDb.h"

#include <QSignalSpy>
#include <QtTest>

using namespace dolvera;

namespace {

// Inserts one Stock.Device row per pair, with the plate in LicensePlate and the card in CardID,
// all under one firm (1 unless given). An empty list inserts nothing. Tests read the rows back
// through ORDER BY LicensePlate rather than relying on the Id values the database assigns.
void addVehicles(TestDb& t, const QList<QPair<QString, QString>>& plateAndCard, int firm = 1) {
    for (const auto& [plate, card] : plateAndCard)
        t.exec(QStringLiteral("INSERT INTO Stock.Device (LicensePlate, CardID, FirmId) VALUES (:P, :C, :F)"),
               {{"P", plate}, {"C", card}, {"F", firm}});
}

}  // namespace

class TestQuery : public QObject {
    Q_OBJECT
  private slots:
    // Runs after every slot, even one that failed early, so a time fixed with Clock::setFixed in
    // one test never reaches the next.
    void cleanup() { Clock::reset(); }

    // A placeholder line is replaced by number, and one name standing twice gets one value.
    void placeholderLineAndRepeatedParameter() {
        TestDb t;
        addVehicles(t, {{"34 AB 100", "0A1B"}, {"34 AB 200", "0C1D"}, {"06 ZZ 1", "FFFF"}});
        // The third line is empty so that a filter can later be put between WHERE and ORDER BY
        // without rebuilding the list. With only F bound, the empty line adds nothing and all
        // three firm-1 vehicles come back.
        Query q(*t.db, QStringLiteral("q"),
                {QStringLiteral("SELECT LicensePlate As plaka FROM Stock.Device WITH (NOLOCK)"),
                 QStringLiteral("WHERE FirmId = :F"), QString(), QStringLiteral("ORDER BY LicensePlate")});
        q.setParam(QStringLiteral("f"), 1);  // names are not case-sensitive
        q.open();
        QCOMPARE(q.recordCount(), 3);
        q.setLine(3, QStringLiteral("  AND (LicensePlate LIKE :Pre || '%' OR CardID = :Pre)"));
        q.setParam(QStringLiteral("Pre"), QStringLiteral("34"));
        q.open();
        QCOMPARE(q.recordCount(), 2);
        // Names keep the spelling of the statement text (F, not the f given to setParam), and Pre
        // is listed once although it appears twice.
        QCOMPARE(q.paramNames(), (QStringList{"F", "Pre"}));
    }

    // In LicensePlate order the rows are: 0 '34 AB 100' (card 11), 1 '34 AB 200' (card 0A1B4F3D),
    // 2 '35 CC 300' (card 0a1b4f3d), and 3 '35 DD 400' (firm 2). Options travel through the test
    // table as a plain int and are turned back into LocateOptions in locate().
    void locate_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("row");  // -1: not found, current row stays
        QTest::newRow("exact") << "CardID" << QVariant("0A1B4F3D") << 0 << 1;
        QTest::newRow("exact is case-sensitive") << "CardID" << QVariant("0A1b4f3d") << 0 << -1;
        // Rows 1 and 2 both match when case is ignored. The search returns row 1, so it scans from
        // the first row rather than from the current row 2.
        QTest::newRow("case-insensitive finds the first in list order")
            << "CardID" << QVariant("0a1b4f3d") << int(Query::CaseInsensitive) << 1;
        // Without PartialKey, a prefix of the card does not match, even with case ignored.
        QTest::newRow("whole values only")
            << "CardID" << QVariant("0A1B") << int(Query::CaseInsensitive) << -1;
        // The alias plaka can be searched like a column. '34 ab' is a case-blind prefix of rows 0
        // and 1, and the first one wins.
        QTest::newRow("prefix") << "plaka" << QVariant("34 ab")
                                << int(Query::CaseInsensitive | Query::PartialKey) << 0;
        // An integer value against an integer column: only the firm-2 vehicle at row 3 matches.
        QTest::newRow("number") << "FirmId" << QVariant(2) << 0 << 3;
    }
    void locate() {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(int, options);
        QFETCH(int, row);
        TestDb t;
        addVehicles(t, {{"34 AB 100", "11"}, {"34 AB 200", "0A1B4F3D"}, {"35 CC 300", "0a1b4f3d"}});
        addVehicles(t, {{"35 DD 400", "22"}}, 2);
        Query q(*t.db, QStringLiteral("q"),
                {QStringLiteral(
                    "SELECT LicensePlate As plaka, CardID, FirmId FROM Stock.Device ORDER BY LicensePlate")});
        q.open();
        // Starting on row 2 makes both outcomes visible: a failed locate must leave the cursor
        // here, and a successful one must move it, even to an earlier row.
        q.moveTo(2);
        QCOMPARE(q.locate(column, value, Query::LocateOptions(options)), row >= 0);
        QCOMPARE(q.recNo(), row >= 0 ? row : 2);
    }

    void navigationAndEof() {
        TestDb t;
        addVehicles(t, {{"A", "1"}, {"B", "2"}});
        Query q(*t.db, QStringLiteral("q"),
                {QStringLiteral("SELECT LicensePlate FROM Stock.Device ORDER BY 1")});
        q.open();
        QStringList seen;
        // eof turns true only after next() is called on the last row, so the loop body sees each
        // of the two rows once.
        for (q.first(); !q.eof(); q.next()) seen << q.value(QStringLiteral("LicensePlate")).toString();
        QCOMPARE(seen, (QStringList{"A", "B"}));
        QCOMPARE(q.recNo(), 1);  // stays on the last row
        // An unknown column name raises DbError instead of yielding an empty value.
        QVERIFY_THROWS_EXCEPTION(DbError, q.value(QStringLiteral("NoSuchColumn")));
        q.setLine(1, QStringLiteral("SELECT LicensePlate FROM Stock.Device WHERE 1 = 0"));
        q.open();
        // With no rows, both ends are reached at once and recNo reports -1 rather than 0.
        QVERIFY(q.eof() && q.bof());
        QCOMPARE(q.recNo(), -1);
    }

    // The server's own error text reaches the caller; the statement stays closed.
    void errorsCarryTheServerText() {
        TestDb t;
        // The plan table's columns stop at Drk10 (see planColumns in tst_schema), so opening this
        // statement fails on the server side.
        Query q(*t.db, QStringLiteral("q"),
                {QStringLiteral("SELECT Drk11 FROM dbo.krv_tamsel_pro_kalkisplani")});
        try {
            q.open();
            // Reached only if open did not throw.
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QLatin1String("Drk11")), qPrintable(e.text()));
        }
        // A failed open leaves the query closed rather than half open.
        QVERIFY(!q.isOpen());
    }

    void turkishTextRoundTrips() {
        TestDb t;
        const QString name = QStringLiteral("Şehitlik - Çarşı - Üniversite İğdır");
        // The DUAL table holds a single row, so the read below needs no WHERE. Writing through a
        // named parameter and reading the value back checks that non-ASCII letters survive both
        // directions.
        t.exec(QStringLiteral("UPDATE dbo.krv_tamsel_DUAL SET DummyData = :D WHERE Id = 1"), {{"D", name}});
        QCOMPARE(t.scalar(QStringLiteral("SELECT DummyData FROM dbo.krv_tamsel_DUAL")).toString(), name);
    }

    // The detail follows the master's current row, and closes with it.
    void masterDetail() {
        TestDb t;
        // GETDATE() in the inserts yields the fixed Clock time, as insertReadsBackItsNumber
        // checks, so the rows do not depend on the machine's clock.
        Clock::setFixed(QDateTime(QDate(2021, 3, 25), QTime(9, 0)));
        // Draw d gets a Tarih one day later than draw d-1 and d+1 detail rows: draw 1 has two and
        // draw 2 has three. The detail rows use TombalaId = d, which relies on the draws receiving
        // Ids 1 and 2 in insert order.
        for (int d = 1; d <= 2; ++d) {
            t.exec(QStringLiteral(
                       "INSERT INTO [KRV].[dbo].[krv_tamsel_Tombala] (FirmId, Tarih, TombalaSaati) VALUES "
                       "(1, :T, GETDATE())"),
                   {{"T", QDate(2021, 3, 20 + d)}});
            for (int k = 1; k <= d + 1; ++k)
                t.exec(QStringLiteral(
                           "INSERT INTO [KRV].[dbo].[krv_tamsel_TombalaDetay] (TombalaId, SiraNo, Plaka) "
                           "VALUES (:I, :S, :P)"),
                       {{"I", d}, {"S", k}, {"P", QStringLiteral("34 T %1").arg(k)}});
        }
        Query master(
            *t.db, QStringLiteral("qryTombala"),
            {QStringLiteral("SELECT Id, Tarih FROM [KRV].[dbo].[krv_tamsel_Tombala] WITH (NOLOCK) ORDER BY "
                            "Tarih DESC")});
        Query detail(*t.db, QStringLiteral("qryTDetay"),
                     {QStringLiteral("SELECT *"),
                      QStringLiteral("FROM [KRV].[dbo].[krv_tamsel_TombalaDetay] WITH (NOLOCK)"),
                      QStringLiteral("WHERE TombalaId = :Id"), QStringLiteral("ORDER BY SiraNo")});
        // Binds the detail's :Id from the master's Id field. It is set before master.open() so
        // that the master's first row already opens the detail.
        detail.setMaster(&master, {QStringLiteral("Id")});
        master.open();
        QVERIFY(detail.isOpen());
        QCOMPARE(detail.recordCount(), 3);  // newest draw first: Id 2 with three places
        // Moving to the older draw reopens the detail with Id 1, which has two rows.
        master.next();
        QCOMPARE(detail.recordCount(), 2);
        QCOMPARE(detail.value(QStringLiteral("TombalaId")).toInt(), 1);
        master.close();
        QVERIFY(!detail.isOpen());
    }

    // Rows edited in memory are written back by key; a refused save leaves the row in editing.
    void editingWritesBackByKey() {
        TestDb t;
        // Loads the plan rows of HatNo 5 into a query. It serves both the editing query and an
        // independent check query that sees only what reached the database.
        const auto openPlan = [&t](Query& q) {
            q.setLines(
                {QStringLiteral("SELECT * FROM dbo.krv_tamsel_pro_kalkisplani WHERE HatNo = :HatNo ORDER BY "
                                "BaslamaSaati")});
            q.setParam(QStringLiteral("HatNo"), 5);
            q.open();
        };
        // Starts with no lines, and openPlan sets them. KayitNo is the key and is left out of the
        // written columns, so the database assigns it on insert.
        Query plan(*t.db, QStringLiteral("qryPlan"), {});
        QStringList cols{"HatNo", "GunKodu", "SureDK", "BaslamaSaati", "FirmaNo"};
        // cols becomes the five fixed columns plus Drk1..Drk10: fifteen writable columns.
        for (int i = 1; i <= 10; ++i) cols << QStringLiteral("Drk%1").arg(i);
        plan.setUpdateTable(QStringLiteral("dbo.krv_tamsel_pro_kalkisplani"), QStringLiteral("KayitNo"),
                            cols);
        // Runs on append and fills the required plan columns the test does not set itself.
        // Drk1..Drk10 get 1..10, which is why Drk10 reads 10 below.
        plan.onNewRecord = [](Query& q) {
            q.setValue(QStringLiteral("HatNo"), 5);
            q.setValue(QStringLiteral("GunKodu"), 1);
            q.setValue(QStringLiteral("FirmaNo"), 1);
            for (int i = 1; i <= 10; ++i) q.setValue(QStringLiteral("Drk%1").arg(i), i);
        };
        // A throw here aborts post(). The test then expects the row to stay in Insert state with
        // its values kept.
        plan.beforePost = [](Query& q) {
            if (q.value(QStringLiteral("SureDK")).toInt() <= 0) throw DbError(QStringLiteral("refused"));
        };
        openPlan(plan);
        plan.append();
        // SureDK is still unset at this point, so toInt() gives 0 and beforePost refuses the save.
        plan.setValue(QStringLiteral("BaslamaSaati"), QTime(6, 0));
        QVERIFY_THROWS_EXCEPTION(DbError, plan.post());
        QCOMPARE(plan.state(), Query::EditState::Insert);
        plan.setValue(QStringLiteral("SureDK"), 15);
        plan.post();
        // After a successful insert, the current row holds the key the database assigned.
        const qint64 key = plan.value(QStringLiteral("KayitNo")).toLongLong();
        QVERIFY(key > 0);

        // The update that follows finds the row in the database by the KayitNo just read.
        plan.edit();
        plan.setValue(QStringLiteral("SureDK"), 20);
        plan.post();
        Query check(*t.db, QStringLiteral("check"), {});
        openPlan(check);
        QCOMPARE(check.recordCount(), 1);
        QCOMPARE(check.value(QStringLiteral("KayitNo")).toLongLong(), key);
        QCOMPARE(check.value(QStringLiteral("SureDK")).toInt(), 20);
        QCOMPARE(check.value(QStringLiteral("Drk10")).toInt(), 10);
        // BaslamaSaati was set as a QTime but comes back as a date-time, so only its time part is
        // compared.
        QCOMPARE(check.value(QStringLiteral("BaslamaSaati")).toDateTime().time(), QTime(6, 0));

        plan.edit();
        plan.setValue(QStringLiteral("SureDK"), 99);
        // cancel drops the unsaved 99 and restores the posted 20.
        plan.cancel();
        QCOMPARE(plan.value(QStringLiteral("SureDK")).toInt(), 20);
        // remove deletes the row by key, and reopening the check query shows no plan rows left for
        // HatNo 5.
        plan.remove();
        openPlan(check);
        QVERIFY(check.isEmpty());
    }

    // Settings that move from the embedded database to a server and back reach the right driver.
    void reopenWithAnotherKindOfDatabase() {
        TestDb t;
        // A server connection string that cannot be reached here. open must throw and leave the
        // connection closed.
        t.db->settings().database =
            QStringLiteral("Provider=SQLOLEDB;Initial Catalog=KRV;Data Source=127.0.0.1,9");
        QVERIFY_THROWS_EXCEPTION(DbError, t.db->open());
        QVERIFY(!t.db->isOpen());
        // Switching the same Connection back to a SQLite string must select the SQLite driver
        // again. The WITH (NOLOCK) hint in the count must still run there.
        t.db->settings().database = QStringLiteral("Provider=SQLite;Data Source=test.sqlite");
        t.db->open();
        QVERIFY(t.db->isSqlite());
        QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.krv_tamsel_DUAL WITH (NOLOCK)")).toInt(),
                 1);
    }

    // A ticket insert that does not name Durumu is valid; the insert reads back its own number.
    void insertReadsBackItsNumber() {
        TestDb t;
        Clock::setFixed(QDateTime(QDate(2021, 3, 25), QTime(7, 31)));
        // The insert names no Durumu, so both rows take that column's default, which the count
        // below expects to be 0.
        Query ins(
            *t.db, QStringLiteral("ins"),
            {QStringLiteral("INSERT INTO dbo.krv_tamsel_hareketfisi (TarihSaat, Plaka, HatNo, FirmaNo)"),
             QStringLiteral("VALUES (GETDATE(), :Plaka, :HatNo, :FirmaNo)")});
        ins.setParam(QStringLiteral("Plaka"), QStringLiteral("34 AB 100"));
        ins.setParam(QStringLiteral("HatNo"), 3);
        ins.setParam(QStringLiteral("FirmaNo"), 1);
        // execInsert runs the insert and returns the new row's KayitNo. The same Query with
        // unchanged parameters runs again for the second row.
        const qint64 first = ins.execInsert(QStringLiteral("KayitNo"));
        const qint64 second = ins.execInsert(QStringLiteral("KayitNo"));
        // With no other writer, two consecutive inserts get consecutive numbers.
        QCOMPARE(second, first + 1);
        QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.krv_tamsel_hareketfisi WHERE Durumu = 0"))
                     .toInt(),
                 2);
        // TarihSaat was filled by GETDATE(), and it must equal the fixed Clock time rather than
        // the machine's time.
        QCOMPARE(
            t.scalar(QStringLiteral("SELECT TarihSaat FROM dbo.krv_tamsel_hareketfisi WHERE KayitNo = :K"),
                     {{"K", first}})
                .toDateTime(),
            QDateTime(QDate(2021, 3, 25), QTime(7, 31)));
    }
};

// Creates a core application without widgets, which is all Query needs.
QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
