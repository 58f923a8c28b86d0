/*
 * Tests SqliteDialect, which rewrites T-SQL statements into SQLite text. It also covers the server
 * date functions, stored-value reading and stored-procedure emulation that a TestDb connection
 * exposes. init pins Clock to 2021-03-25 10:15:20 before every test function and data row, and
 * cleanup resets it, so GETDATE and GETUTCDATE give fixed answers. The translate rows check each
 * rewrite rule on its own, and longStatement checks that the rewrite stays fast on huge input. The
 * remaining tests run real statements through TestDb to check results, errors and transaction
 * behaviour.
 */
#include "Clock.h"
#include "SqliteDialect.h"
#include "TestDb.h"

#include <QtTest>

using namespace dolvera;

class TestSqliteDialect : public QObject {
    Q_OBJECT
  private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2021, 3, 25), QTime(10, 15, 20))); }
    void cleanup() { Clock::reset(); }

    // Each row pairs a T-SQL input with the exact SQLite text expected; spacing and line breaks
    // outside the rewritten parts stay as written.
    void translate_data() {
        QTest::addColumn<QString>("tsql");
        QTest::addColumn<QString>("sqlite");
        // The WITH (NOLOCK) table hint and the dbo schema are dropped.
        QTest::newRow("nolock and dbo")
            << "SELECT * FROM dbo.krv_tamsel_hatlar WITH (NOLOCK)\nWHERE FirmaNo = ?"
            << "SELECT * FROM krv_tamsel_hatlar\nWHERE FirmaNo = ?";
        // The database and schema parts of a bracketed three-part name are dropped, along with the
        // brackets.
        QTest::newRow("bracketed three-part name")
            << "FROM [KRV].[dbo].[krv_tamsel_TombalaDetay] WITH (NOLOCK)"
            << "FROM krv_tamsel_TombalaDetay";
        QTest::newRow("bracketed dbo") << "INSERT INTO [dbo].[krv_FisGrup]"
                                       << "INSERT INTO krv_FisGrup";
        // Other schemas become part of the table name as schema_table, also inside subqueries and
        // for bracketed names.
        QTest::newRow("schemas to one-file names")
            << "LEFT JOIN Stock.Device B WITH (NOLOCK) ON (B.FirmId=A.FirmaNo) WHERE Id IN (SELECT DeviceId "
               "FROM "
               "[Tracking].[UserDevice] WHERE UserId=7)"
            << "LEFT JOIN Stock_Device B ON (B.FirmId=A.FirmaNo) WHERE Id IN (SELECT DeviceId FROM "
               "Tracking_UserDevice WHERE UserId=7)";
        // The unit of DATEADD and DATEDIFF becomes a quoted string, whatever the case of the
        // function name.
        QTest::newRow("date units quoted") << "RouteDate= DATEADD(MINUTE, DATEDIFF(MINUTE, "
                                              "GETDATE(),GETUTCDATE()), ?) AND dateAdd(second, ?, ?)"
                                           << "RouteDate= DATEADD('MINUTE', DATEDIFF('MINUTE', "
                                              "GETDATE(),GETUTCDATE()), ?) AND dateAdd('second', ?, "
                                              "?)";
        // CONVERT(Date, x) and CAST(x As Date) both become date(x); the space after CONVERT's
        // comma stays.
        QTest::newRow("convert and cast to date")
            << "AND CONVERT(Date, A.FisGidisTS)= ? AND CAST(FisGidisTS As Date) = ? "
            << "AND date( A.FisGidisTS)= ? AND date(FisGidisTS) = ? ";
        // Only casts to Date are rewritten.
        QTest::newRow("cast to another type stays") << "CAST(x AS int)"
                                                    << "CAST(x AS int)";
        QTest::newRow("literal untouched") << "SELECT 'dbo.x WITH (NOLOCK)' FROM dbo.x"
                                           << "SELECT 'dbo.x WITH (NOLOCK)' FROM x";
        // SQLite accepts LIMIT only at the end of a whole compound select, so TOP in a union
        // member becomes a subquery with its own LIMIT 1 under SELECT *.
        QTest::newRow("top in a union member")
            << "SELECT 1 as SiraNo FROM Stock.Device\nUNION\nSELECT TOP(1) A.Id as SiraNo FROM "
               "krv_tamsel_DUAL as "
               "A\nORDER BY SiraNo"
            << "SELECT 1 as SiraNo FROM Stock_Device\nUNION\nSELECT * FROM (SELECT A.Id as SiraNo FROM "
               "krv_tamsel_DUAL as A LIMIT 1)\nORDER BY SiraNo";
        // Outside a union, TOP n moves to LIMIT n at the statement's end, after ORDER BY as SQLite
        // requires.
        QTest::newRow("top in a plain select goes after order by")
            << "SELECT TOP 2 Id FROM x ORDER BY Id DESC"
            << "SELECT Id FROM x ORDER BY Id DESC LIMIT 2";
        // Each TOP gets its LIMIT at the end of its own level: the inner one before its closing
        // parenthesis, the outer one after ORDER BY; both nested casts are rewritten.
        QTest::newRow("nested top and cast")
            << "SELECT TOP 2 Id FROM (SELECT TOP (1) Id FROM x WHERE CAST(CAST(d AS Date) AS date) = ?) "
               "ORDER BY Id"
            << "SELECT Id FROM (SELECT Id FROM x WHERE date(date(d)) = ? LIMIT 1) ORDER BY Id LIMIT 2";
        // Literals that look like the rewritten forms stay as written, and the real ones after them
        // are still rewritten.
        QTest::newRow("top and cast inside literals")
            << "SELECT 'SELECT TOP 1 x', 'CAST(y AS Date)', 'CAST(', CAST(z AS Date) FROM x"
            << "SELECT 'SELECT TOP 1 x', 'CAST(y AS Date)', 'CAST(', date(z) FROM x";
        // A ')' inside a literal does not close the subquery, so LIMIT 1 still lands at the outer
        // end.
        QTest::newRow("parenthesis inside a literal") << "SELECT TOP 1 a FROM (SELECT ')' AS a) ORDER BY a"
                                                      << "SELECT a FROM (SELECT ')' AS a) ORDER BY a LIMIT 1";
    }
    void translate() {
        QFETCH(QString, tsql);
        QFETCH(QString, sqlite);
        QCOMPARE(SqliteDialect().translate(tsql), sqlite);
    }

    // A statement of a few megabytes: many members of a union, casts nested deeply. The translation
    // passes over the text once and takes well under a second; one that went over the rest of the
    // text again at every place it looked at (as it once did) takes some twenty minutes, far past
    // the test's time limit.
    void longStatement() {
        // Each member with its separator is about 110 characters, so 36000 members come near 4
        // million; the 40000-deep cast adds 14 characters per level, about 560000, so the total
        // passes the size checked below.
        const int members = 36000;
        const int depth = 40000;
        const QString member = QStringLiteral(
            "SELECT TOP(1) a,b,c,d,e,f,g,h,i,j,k,l,m,(n),'o' FROM dbo.t WITH (NOLOCK) WHERE CAST(e AS Date) "
            "= ? ");
        const QString translated = QStringLiteral(
            "SELECT * FROM (SELECT a,b,c,d,e,f,g,h,i,j,k,l,m,(n),'o' FROM t WHERE date(e) = ? LIMIT 1) ");
        // The expected list is built in step with the input, so both joins line up member for
        // member.
        QStringList in(members, member);
        QStringList out(members, translated);
        in << QStringLiteral("SELECT ") + QStringLiteral("CAST(").repeated(depth) + QStringLiteral("v") +
                  QStringLiteral(" AS Date)").repeated(depth);
        out << QStringLiteral("SELECT ") + QStringLiteral("date(").repeated(depth) + QStringLiteral("v") +
                   QStringLiteral(")").repeated(depth);
        const QString tsql = in.join(QStringLiteral("UNION ALL\n"));
        QVERIFY(tsql.size() > 4000000);
        QCOMPARE(SqliteDialect().translate(tsql), out.join(QStringLiteral("UNION ALL\n")));
    }

    // The server functions answer from the desk's clock and count boundaries like the server.
    void serverFunctions_data() {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QVariant>("expected");
        // GETDATE answers the clock fixed in init.
        QTest::newRow("getdate") << "GETDATE()" << QVariant(QDateTime(QDate(2021, 3, 25), QTime(10, 15, 20)));
        QTest::newRow("utc is three hours behind")
            << "GETUTCDATE()" << QVariant(QDateTime(QDate(2021, 3, 25), QTime(7, 15, 20)));
        // The -180 minutes match the three hours between the two answers above.
        QTest::newRow("offset in minutes") << "DATEDIFF(MINUTE, GETDATE(), GETUTCDATE())" << QVariant(-180);
        // -2400 seconds is 40 minutes back: 07:40 becomes 07:00.
        QTest::newRow("dateadd seconds") << "dateAdd(second, -2400, '2021-03-25 07:40')"
                                         << QVariant(QDateTime(QDate(2021, 3, 25), QTime(7, 0)));
        // 90 minutes after 23:00 rolls the date over to 26 March 00:30.
        QTest::newRow("dateadd across midnight") << "DATEADD(MINUTE, 90, '2021-03-25 23:00:00')"
                                                 << QVariant(QDateTime(QDate(2021, 3, 26), QTime(0, 30)));
        // DATEDIFF counts unit boundaries crossed, not elapsed time: one second across 07:01:00
        // counts as 1 minute.
        QTest::newRow("datediff counts boundaries")
            << "DATEDIFF(MINUTE, '2021-03-25 07:00:59', '2021-03-25 07:01:00')" << QVariant(1);
        // Going back from 07:00:01 to 07:00:00.500 crosses one second boundary, giving -1 although
        // only half a second passes.
        QTest::newRow("datediff negative")
            << "DATEDIFF(second, '2021-03-25 07:00:01', '2021-03-25 07:00:00.500')" << QVariant(-1);
        QTest::newRow("null in null out") << "DATEADD(MINUTE, 1, NULL)" << QVariant();
    }
    void serverFunctions() {
        QFETCH(QString, expr);
        QFETCH(QVariant, expected);
        TestDb t;
        const QVariant got = t.scalar(QStringLiteral("SELECT ") + expr + QStringLiteral(" AS v"));
        // An invalid expected QVariant stands for SQL NULL.
        if (!expected.isValid()) {
            QVERIFY(got.isNull());
        } else if (expected.typeId() == QMetaType::QDateTime) {
            QCOMPARE(got.toDateTime(), expected.toDateTime());
        } else {
            // Integers are compared as long long, so the integer type the driver returns does not
            // matter.
            QCOMPARE(got.toLongLong(), expected.toLongLong());
        }
    }

    void badDateTextIsAnError() {
        TestDb t;
        // Text that is not a date makes DATEADD throw DbError.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 t.scalar(QStringLiteral("SELECT DATEADD(MINUTE, 1, 'yarın') AS v")));
    }

    void functionsSurviveReopen() {
        TestDb t;
        // After the same connection is closed and opened again, the server functions must still
        // answer.
        t.db->close();
        t.db->open();
        QCOMPARE(t.scalar(QStringLiteral("SELECT DATEDIFF(MINUTE, GETDATE(), GETUTCDATE()) AS v")).toInt(),
                 -180);
    }

    // A date text without leading zeros compares with a stored date as on the server.
    void dateTextsAreNormalisedWhenBound() {
        TestDb t;
        // The date is bound as a QDate; the lookup below binds the text 2021-6-8 without leading
        // zeros and must still find the row through the translated three-part name and CONVERT.
        t.exec(
            QStringLiteral("INSERT INTO dbo.krv_tamsel_Tombala (FirmId, Tarih, TombalaSaati) VALUES (1, :T, "
                           "GETDATE())"),
            {{"T", QDate(2021, 6, 8)}});
        QCOMPARE(t.scalar(QStringLiteral(
                              "SELECT COUNT(*) AS n FROM [KRV].[dbo].[krv_tamsel_Tombala] WITH (NOLOCK) "
                              "WHERE CONVERT(Date, Tarih) = :Tarih"),
                          {{"Tarih", QStringLiteral("2021-6-8")}})
                     .toInt(),
                 1);
        // Read back through the dialect, the stored date comes out as a QDateTime at midnight.
        QCOMPARE(t.scalar(QStringLiteral("SELECT Tarih FROM krv_tamsel_Tombala")).toDateTime(),
                 QDateTime(QDate(2021, 6, 8), QTime(0, 0)));
    }

    // The tracking procedure stores the departure in UTC with the present offset; the cancellation
    // finds the row again by the same conversion.
    void procedureStoresUtcAndCancellationFindsIt() {
        TestDb t;
        StoredProc sp(*t.db, QStringLiteral("dbo.SPInsertRouteTicketWithFisNoByKIOSK"));
        sp.setParam(QStringLiteral("DeviceId"), 17);
        sp.setParam(QStringLiteral("RouteDate"), QStringLiteral("2021-03-25 07:30"));
        sp.setParam(QStringLiteral("RouteId"), 501);
        sp.setParam(QStringLiteral("GroupNo"), 0);
        sp.setParam(QStringLiteral("GroupOrderNumber"), 1);
        sp.setParam(QStringLiteral("RefFisKayitNo"), 42);
        sp.exec();
        // The local 07:30 is stored 180 minutes earlier, as 04:30.
        QCOMPARE(t.scalar(QStringLiteral("SELECT RouteDate FROM Tracking.RouteTicket WHERE DeviceId = 17"))
                     .toDateTime(),
                 QDateTime(QDate(2021, 3, 25), QTime(4, 30)));
        QCOMPARE(t.scalar(QStringLiteral("SELECT RefFisKayitNo FROM Tracking.RouteTicket")).toInt(), 42);

        // Both statements share this WHERE: adding DATEDIFF's -180 minutes to the bound 07:30
        // gives 04:30, the stored value.
        const QString where = QStringLiteral(
            "WHERE DeviceId = :DeviceID\n  AND RouteDate= DATEADD(MINUTE, DATEDIFF(MINUTE, "
            "GETDATE(),GETUTCDATE()), "
            ":RouteDate)");
        t.exec(QStringLiteral("UPDATE Tracking.RouteLog SET RouteDate = NULL\n") + where,
               {{"DeviceID", 17}, {"RouteDate", QDateTime(QDate(2021, 3, 25), QTime(7, 30))}});
        t.exec(QStringLiteral("DELETE FROM Tracking.RouteTicket \n") + where,
               {{"DeviceID", 17}, {"RouteDate", QDateTime(QDate(2021, 3, 25), QTime(7, 30))}});
        QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM Tracking.RouteTicket")).toInt(), 0);
        // The UPDATE cleared the log row's date but left the row itself.
        QVERIFY(t.scalar(QStringLiteral("SELECT RouteDate FROM Tracking.RouteLog")).isNull());
    }

    // Only the stored date-time form is read back as a date-time; anything else stays the text it is.
    void readValue_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("read");
        QTest::newRow("stored form") << "2021-03-25 07:30:05.250"
                                     << QVariant(QDateTime(QDate(2021, 3, 25), QTime(7, 30, 5, 250)));
        QTest::newRow("leap day") << "2024-02-29 23:59:59.999"
                                  << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)));
        // Each text breaks the stored form in one way (an impossible date or time, a wrong
        // separator, a wrong fraction length, missing parts or a sign) and must come back as the
        // same string.
        for (const char* text :
             {"2021-02-29 10:00:00.000", "2021-13-01 10:00:00.000", "2021-03-25 24:00:00.000",
              "2021-03-25 07:60:00.000", "2021-03-25T07:30:00.000", "2021-03-25 07:30:00,000",
              "2021-03-25 07:3a:00.000", "2021-03-25 07:30:00.0000", "2021-03-25 07:30:00", "2021-03-25",
              "07:30", "+021-03-25 07:30:00.000"})
            QTest::newRow(text) << QString::fromLatin1(text) << QVariant(QString::fromLatin1(text));
    }
    void readValue() {
        QFETCH(QString, stored);
        QFETCH(QVariant, read);
        const QVariant got = SqliteDialect().readValue(stored);
        // The type is compared first, so a string that compares equal to the expected date-time
        // still fails.
        QCOMPARE(got.typeId(), read.typeId());
        QCOMPARE(got, read);
    }

    // One call is one unit: a log row the database refuses takes the trip row with it; inside a
    // transaction of the caller the rows belong to that one.
    void procedureWritesBothRowsOrNeither() {
        TestDb t;
        StoredProc sp(*t.db, QStringLiteral("dbo.SPInsertRouteTicketWithFisNoByKIOSK"));
        // Every integer parameter is 1; only RouteDate needs a date text.
        for (const char* p : {"DeviceId", "RouteId", "GroupNo", "GroupOrderNumber", "RefFisKayitNo"})
            sp.setParam(QString::fromLatin1(p), 1);
        sp.setParam(QStringLiteral("RouteDate"), QStringLiteral("2021-03-25 07:30"));
        // Sum of both tables' rows: 2 means one trip row and one log row, 0 means neither.
        const auto trips = [&t] {
            return t.scalar(QStringLiteral("SELECT COUNT(*) FROM Tracking.RouteTicket")).toInt() +
                   t.scalar(QStringLiteral("SELECT COUNT(*) FROM Tracking.RouteLog")).toInt();
        };
        // The trigger sits on Tracking_RouteLog, the translated name the procedure writes to, and
        // aborts every insert there.
        t.exec(
            QStringLiteral("CREATE TRIGGER log_kapali BEFORE INSERT ON Tracking_RouteLog\n"
                           "BEGIN SELECT RAISE(ABORT, 'log kapalı'); END"));
        QVERIFY_THROWS_EXCEPTION(DbError, sp.exec());
        // The trip row written before the refused log row was undone too.
        QCOMPARE(trips(), 0);
        t.exec(QStringLiteral("DROP TRIGGER log_kapali"));

        QSqlDatabase handle = t.db->database();
        // Inside the caller's transaction the procedure does not commit on its own, so the
        // rollback removes both rows.
        QVERIFY(handle.transaction());
        sp.exec();
        QCOMPARE(trips(), 2);
        QVERIFY(handle.rollback());
        QCOMPARE(trips(), 0);
        // After the rollback the procedure works again outside any transaction.
        sp.exec();
        QCOMPARE(trips(), 2);
    }

    void unknownProcedureIsAnError() {
        TestDb t;
        StoredProc sp(*t.db, QStringLiteral("dbo.NoSuchProc"));
        // A procedure name the emulation does not know fails with DbError at exec, not at
        // construction.
        QVERIFY_THROWS_EXCEPTION(DbError, sp.exec());
    }
};

QTEST_GUILESS_MAIN(TestSqliteDialect)
#include "tst_sqlitedialect.moc"
