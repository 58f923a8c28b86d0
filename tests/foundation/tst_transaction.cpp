// Writes that must land together: a transaction on the program's connection keeps them from other
// desks until it commits and leaves nothing when it does not.
#include "Connection.h"
#include "Query.h"
#include "TestDb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace dolvera;

namespace {

int rows(Connection& db, const QString& table) {
    Query q(db, QStringLiteral("count"), {QStringLiteral("SELECT COUNT(*) AS n FROM ") + table});
    q.open();
    return q.value(QStringLiteral("n")).toInt();
}

void insertDraw(Connection& db) {
    Query q(db, QStringLiteral("ins"),
            {QStringLiteral("INSERT INTO dbo.krv_tamsel_Tombala (FirmId, Tarih, TombalaSaati)"),
             QStringLiteral("VALUES (1, '2021-06-28', GETDATE())")});
    q.exec();
}

// A second desk on the same file.
std::unique_ptr<Connection> secondDesk(const TestDb& t) {
    auto db = std::make_unique<Connection>(t.dir.path());
    db->settings().database = QStringLiteral("Provider=SQLite;Data Source=test.sqlite");
    db->open();
    return db;
}

}  // namespace

class TestTransaction : public QObject {
    Q_OBJECT
  private slots:
    // Committed: both rows, for this desk and another; left by an error: none, and the connection
    // writes on by itself afterwards.
    void landsWholeOrNotAtAll_data() {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<int>("kept");
        QTest::newRow("committed") << true << 2;
        QTest::newRow("left by an error") << false << 0;
    }
    void landsWholeOrNotAtAll() {
        QFETCH(bool, commit);
        QFETCH(int, kept);
        TestDb t;
        auto other = secondDesk(t);
        const QString table = QStringLiteral("dbo.krv_tamsel_Tombala");
        try {
            Transaction tr(*t.db);
            insertDraw(*t.db);
            insertDraw(*t.db);
            QCOMPARE(rows(*t.db, table), 2);  // the desk sees its own rows
            QCOMPARE(rows(*other, table), 0);
            if (!commit) throw DbError(QStringLiteral("disk dolu"));
            tr.commit();
        } catch (const DbError& e) {
            QCOMPARE(e.text(), QStringLiteral("disk dolu"));
        }
        QCOMPARE(rows(*other, table), kept);
        insertDraw(*t.db);
        QCOMPARE(rows(*secondDesk(t), table), kept + 1);
    }

    // Another desk cannot write from the moment a transaction begins (so one that reads before it
    // writes never finds its snapshot outdated), and can again once it ends.
    void takesTheWriteLockAtOnce() {
        TestDb t;
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(t.file());
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(other.open());
        const QString write =
            QStringLiteral("INSERT INTO krv_tamsel_Tombala (FirmId, Tarih) VALUES (2, '2021-06-28')");
        {
            Transaction tr(*t.db);
            QSqlQuery q(other);
            QVERIFY(!q.exec(write));
            QVERIFY2(q.lastError().text().contains(QLatin1String("locked")),
                     qPrintable(q.lastError().text()));
        }
        QSqlQuery q(other);
        QVERIFY2(q.exec(write), qPrintable(q.lastError().text()));
        q.finish();
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    // Commits wait for the disk, whatever the SQLite library's own default.
    void durableCommits() {
        TestDb t;
        QCOMPARE(t.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);  // FULL
        QCOMPARE(t.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    }

    // One at a time: a second transaction inside the first is refused and the first still commits.
    void noSecondInsideTheFirst() {
        TestDb t;
        Transaction outer(*t.db);
        insertDraw(*t.db);
        QVERIFY_THROWS_EXCEPTION(DbError, Transaction inner(*t.db));
        outer.commit();
        QCOMPARE(rows(*secondDesk(t), QStringLiteral("dbo.krv_tamsel_Tombala")), 1);
        Transaction next(*t.db);  // after the commit a new one begins
        next.commit();
    }

    // A commit the database refuses throws its text and leaves nothing behind; the connection is
    // out of the transaction (a check that runs at commit: a deferred foreign key).
    void refusedCommit() {
        TestDb t;
        t.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        t.exec(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
        t.exec(QStringLiteral(
            "CREATE TABLE child (pid INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)"));
        {
            Transaction tr(*t.db);
            t.exec(QStringLiteral("INSERT INTO child (pid) VALUES (42)"));
            try {
                tr.commit();
                QFAIL("the commit went through");
            } catch (const DbError& e) {
                QVERIFY2(e.text().contains(QLatin1String("FOREIGN KEY")), qPrintable(e.text()));
            }
        }
        QCOMPARE(rows(*t.db, QStringLiteral("child")), 0);
        Transaction again(*t.db);
        t.exec(QStringLiteral("INSERT INTO parent (id) VALUES (42)"));
        t.exec(QStringLiteral("INSERT INTO child (pid) VALUES (42)"));
        again.commit();
        QCOMPARE(rows(*secondDesk(t), QStringLiteral("child")), 1);
    }
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_transaction.moc"
