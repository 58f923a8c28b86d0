// An embedded database of the older schema (before the double-booking guard) opened by this program:
// it gains the guard and keeps every row; one that already holds two valid tickets of one departure
// opens without the guard, loses nothing, and gets it once they are cancelled. Also: the guard and
// the ticket indexes are the same in the server script, and the query that finds duplicates before
// the server deployment finds exactly them.
#include "Connection.h"
#include "DbError.h"
#include "Query.h"
#include "TestDb.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

using namespace dolvera;

namespace {

const QString kGuard = QStringLiteral("UX_krv_tamsel_hareketfisi_ValidDeparture");

QVariant pragma(TestDb& t, const QString& sql) {
    QSqlQuery q(t.db->database());
    if (!q.exec(sql)) return QVariant();
    return q.next() ? q.value(0) : QVariant();
}

bool hasIndex(TestDb& t, const QString& name) {
    return t.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = :N", {{"N", name}})
               .toInt() == 1;
}

// Turns a fresh file into one as the previous program left it: no guard, user_version 1.
void makeOlder(TestDb& t) {
    QSqlQuery q(t.db->database());
    QVERIFY(q.exec("DROP INDEX " + kGuard));
    QVERIFY(q.exec("PRAGMA user_version = 1"));
}

void ticket(TestDb& t, const QString& plaka, const QString& gidis, int durumu = 0) {
    t.exec(
        "INSERT INTO dbo.krv_tamsel_hareketfisi (TarihSaat, Plaka, HatNo, Gidis, Durumu, FirmaNo, "
        "FisGidisTS)\n"
        "VALUES (GETDATE(), :P, 12, :G, :D, 1, :TS)",
        {{"P", plaka}, {"G", gidis}, {"D", durumu}, {"TS", "2021-03-25 " + gidis}});
}

QString source(const QString& relative) {
    QFile f(QStringLiteral(DOLVERA_SOURCE_DIR "/") + relative);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// "name: columns [WHERE ...]" of every index on the ticket table in a script.
QStringList ticketIndexes(const QString& script) {
    static const QRegularExpression re(
        QStringLiteral("CREATE (UNIQUE )?(?:NONCLUSTERED )?INDEX (?:IF NOT EXISTS )?(\\w+) ON "
                       "(?:dbo\\.)?krv_tamsel_hareketfisi "
                       "\\(([^)]*)\\)(?: INCLUDE \\([^)]*\\))?( WHERE [^;]*)?;"));
    QStringList out;
    for (const QRegularExpressionMatch& m : re.globalMatch(script))
        out << m.captured(2) + ": " + m.captured(1) + m.captured(3) + m.captured(4);
    out.sort();
    return out;
}

}  // namespace

class TestSchemaUpgrade : public QObject {
    Q_OBJECT
  private slots:
    void newFileHasTheGuard() {
        TestDb t;
        QVERIFY(hasIndex(t, kGuard));
        QCOMPARE(pragma(t, "PRAGMA user_version").toInt(), 2);
    }

    void olderFileGainsTheGuardAndKeepsItsRows() {
        TestDb t;
        makeOlder(t);
        ticket(t, "34 AA 1", "07:30");
        ticket(t, "34 AA 1", "07:30", 1);
        ticket(t, "06 BB 2", "07:45");
        t.open();
        QVERIFY(hasIndex(t, kGuard));
        QCOMPARE(pragma(t, "PRAGMA user_version").toInt(), 2);
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM dbo.krv_tamsel_hareketfisi").toInt(), 3);
        QVERIFY_THROWS_EXCEPTION(DbError, ticket(t, "06 BB 2", "07:30"));
    }

    // Two valid tickets of one departure already there: the file opens, both stay valid, the guard is
    // left off until one of them is cancelled, and the next open builds it.
    void olderFileWithDuplicatesKeepsThemUntilCancelled() {
        TestDb t;
        makeOlder(t);
        ticket(t, "34 AA 1", "07:30");
        ticket(t, "06 BB 2", "07:30");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("more than one valid ticket"));
        t.open();
        QVERIFY(!hasIndex(t, kGuard));
        QCOMPARE(pragma(t, "PRAGMA user_version").toInt(), 2);
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM dbo.krv_tamsel_hareketfisi WHERE Durumu = 0").toInt(), 2);
        // The other indexes of the newer schema came in all the same.
        QVERIFY(hasIndex(t, "IX_krv_tamsel_hareketfisi_Plaka_FisGidisTS"));

        t.exec("UPDATE dbo.krv_tamsel_hareketfisi SET Durumu = 1 WHERE Plaka = '06 BB 2'");
        t.open();
        QVERIFY(hasIndex(t, kGuard));
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM dbo.krv_tamsel_hareketfisi").toInt(), 2);
    }

    // A file of a newer program is not touched.
    void newerFileLeftAlone() {
        TestDb t;
        makeOlder(t);
        QSqlQuery q(t.db->database());
        QVERIFY(q.exec("PRAGMA user_version = 3"));
        t.open();
        QVERIFY(!hasIndex(t, kGuard));
        QCOMPARE(pragma(t, "PRAGMA user_version").toInt(), 3);
    }

    // The ticket table's indexes, the guard among them, are the same in both schemas.
    void serverScriptHasTheSameIndexes() {
        const QStringList embedded = ticketIndexes(source("db/sqlite/schema.sql"));
        QVERIFY(embedded.contains(kGuard + ": UNIQUE FirmaNo, HatNo, Gidis, FisGidisTS WHERE Durumu = 0"));
        QCOMPARE(ticketIndexes(source("db/sqlserver/schema.sql")), embedded);
    }

    // The query run before the server deployment lists every valid ticket that shares its departure
    // with another, and nothing else.
    void duplicateQueryFindsThem() {
        TestDb t;
        makeOlder(t);
        ticket(t, "34 AA 1", "07:30");
        ticket(t, "06 BB 2", "07:30");
        ticket(t, "35 CC 3", "07:30", 1);
        ticket(t, "34 AA 1", "07:45");
        ticket(t, "16 DD 4", "08:00");
        ticket(t, "16 DD 5", "08:00");
        ticket(t, "16 DD 6", "08:00");
        const QString script = source("db/sqlserver/find_duplicate_tickets.sql");
        const int from = int(script.indexOf("SELECT "));
        const int to = int(script.indexOf(";", from));
        QVERIFY(from > 0 && to > from);
        Query q(*t.db, "duplicates", script.mid(from, to - from).split('\n'));
        q.open();
        QStringList found;
        for (int r = 0; r < q.recordCount(); ++r)
            found << q.value(r, q.columnIndex("Gidis")).toString() + " " +
                         q.value(r, q.columnIndex("Plaka")).toString();
        QCOMPARE(found, (QStringList{"07:30 34 AA 1", "07:30 06 BB 2", "08:00 16 DD 4", "08:00 16 DD 5",
                                     "08:00 16 DD 6"}));
    }
};

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
