// Faults of the embedded database during the day: the file replaced or deleted under the desk, a
// file the desk cannot write, another program's lock, and the failures said in Turkish.
#include "Connection.h"
#include "OtherProcess.h"
#include "Query.h"
#include "ReadOnlyPath.h"
#include "SqliteFile.h"
#include "TestDb.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <cstdio>

using namespace dolvera;

namespace {

const QString kSqlite = QStringLiteral("Provider=SQLite;Data Source=");

std::unique_ptr<Connection> desk(const QString& dir, const QString& file) {
    auto db = std::make_unique<Connection>(dir);
    db->settings().database = kSqlite + file;
    return db;
}

void insertDraw(Connection& db, int firm) {
    Query q(db, QStringLiteral("ins"),
            {QStringLiteral("INSERT INTO dbo.krv_tamsel_Tombala (FirmId, Tarih) VALUES (:F, '2021-06-28')")});
    q.setParam(QStringLiteral("F"), firm);
    q.exec();
}

// Firms of the draws in a file, read by a connection of its own.
QList<int> drawsIn(const QString& dir, const QString& file) {
    auto db = desk(dir, file);
    db->open();
    Query q(*db, QStringLiteral("draws"),
            {QStringLiteral("SELECT FirmId FROM krv_tamsel_Tombala ORDER BY FirmId")});
    q.open();
    QList<int> firms;
    for (int r = 0; r < q.recordCount(); ++r) firms << q.value(r, 0).toInt();
    return firms;
}

QString journalOf(Connection& db) {
    Query q(db, QStringLiteral("mode"), {QStringLiteral("PRAGMA journal_mode")});
    q.open();
    return q.value(0, 0).toString().toLower();
}

DbError failureOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DbError& e) {
        return e;
    }
    return DbError(QString());
}

}  // namespace

class TestConnectionFaults : public QObject {
    Q_OBJECT
  private slots:
    void replacedFile_data();
    void replacedFile();
    void deletedFileIsNotMadeAnew();
    void oldFileStillOpenElsewhere();
    void readOnlyAtStart_data();
    void readOnlyAtStart();
    void turkishReasons();
    void odbcStates_data();
    void odbcStates();
    void waitStoppedOrSkipped();
    void networkFileSystems_data();
    void networkFileSystems();
    void walSwitchedOnNetworkFolder_data();
    void walSwitchedOnNetworkFolder();
};

// The desk writes, the file is replaced (a copy renamed over it, or deleted and a copy put in its
// place), the desk writes again: the second write lands in the file now on disk, said once.
void TestConnectionFaults::replacedFile_data() {
    QTest::addColumn<bool>("renamed");
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("a copy renamed over it, a plain write") << true << false;
    QTest::newRow("a copy renamed over it, a transaction") << true << true;
    QTest::newRow("deleted and a copy put there, a plain write") << false << false;
    QTest::newRow("deleted and a copy put there, a transaction") << false << true;
}

void TestConnectionFaults::replacedFile() {
    QFETCH(bool, renamed);
    QFETCH(bool, inTransaction);
    QTemporaryDir dir;
    {
        auto copy = desk(dir.path(), QStringLiteral("copy.sqlite"));
        copy->open();
        insertDraw(*copy, 7);  // what the backup holds
    }
    auto db = desk(dir.path(), QStringLiteral("desk.sqlite"));
    QStringList said;
    db->notice = [&said](const QString& s) { said << s; };
    db->open();
    insertDraw(*db, 1);

    const QByteArray live = QFile::encodeName(dir.filePath(QStringLiteral("desk.sqlite")));
    const QByteArray backup = QFile::encodeName(dir.filePath(QStringLiteral("copy.sqlite")));
    if (renamed) {
        QCOMPARE(std::rename(backup.constData(), live.constData()), 0);
    } else {
        QVERIFY(QFile::remove(QString::fromLocal8Bit(live)));
        QVERIFY(QFile::copy(QString::fromLocal8Bit(backup), QString::fromLocal8Bit(live)));
    }

    if (inTransaction) {
        Transaction t(*db);
        insertDraw(*db, 2);
        t.commit();
    } else {
        insertDraw(*db, 2);
    }
    insertDraw(*db, 3);
    QCOMPARE(said.size(), 1);
    // By the second write another file stands at the path, whichever way it came there.
    QCOMPARE(said.first(),
             QStringLiteral("Veritabanı dosyası değiştirilmiş (yerine başka bir dosya konmuş): ") +
                 QString::fromLocal8Bit(live) + QStringLiteral(" Veritabanı yeniden açıldı."));
    db.reset();
    QCOMPARE(drawsIn(dir.path(), QStringLiteral("desk.sqlite")), (QList<int>{2, 3, 7}));
}

// Nothing at the path: no new empty file is made, the write fails with the reason, and the desk
// opens the file once it is back.
void TestConnectionFaults::deletedFileIsNotMadeAnew() {
    QTemporaryDir dir;
    auto db = desk(dir.path(), QStringLiteral("desk.sqlite"));
    db->open();
    insertDraw(*db, 1);
    Query(*db, QStringLiteral("ckpt"), {QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")}).open();
    const QString live = dir.filePath(QStringLiteral("desk.sqlite"));
    QVERIFY(QFile::copy(live, dir.filePath(QStringLiteral("saved.sqlite"))));
    QVERIFY(QFile::remove(live));

    for (int attempt = 0; attempt < 2; ++attempt) {
        const DbError e = failureOf([&] { insertDraw(*db, 2); });
        QCOMPARE(e.kind(), DbError::Kind::ConnectionLost);
        QVERIFY2(
            e.text().startsWith(QStringLiteral("Veritabanı dosyası silinmiş ya da taşınmış: ")) &&
                e.text().contains(QStringLiteral("Veritabanı dosyası yerinde yok; yeni boş dosya açılmadı")),
            qPrintable(e.text()));
        QVERIFY(!QFileInfo::exists(live));
    }
    QVERIFY(QFile::rename(dir.filePath(QStringLiteral("saved.sqlite")), live));
    insertDraw(*db, 3);
    db.reset();
    QCOMPARE(drawsIn(dir.path(), QStringLiteral("desk.sqlite")), (QList<int>{1, 3}));
}

// Another desk still has the old file open: the log beside the new file is the old file's, and
// read with the new file it would damage it. The desk leaves it to the old file and writes into the
// new one, whole.
void TestConnectionFaults::oldFileStillOpenElsewhere() {
    QTemporaryDir dir;
    {
        auto copy = desk(dir.path(), QStringLiteral("copy.sqlite"));
        copy->open();
        for (int firm = 7; firm < 40; ++firm) insertDraw(*copy, firm);
    }
    auto db = desk(dir.path(), QStringLiteral("desk.sqlite"));
    db->open();
    for (int firm = 100; firm < 200; ++firm) insertDraw(*db, firm);  // pages in the old file's log
    const QString live = dir.filePath(QStringLiteral("desk.sqlite"));
    OtherProcess other(live, false);
    QVERIFY_OTHER(other);
    QCOMPARE(std::rename(QFile::encodeName(dir.filePath(QStringLiteral("copy.sqlite"))).constData(),
                         QFile::encodeName(live).constData()),
             0);
    insertDraw(*db, 3);
    db.reset();
    QList<int> expected{3};
    for (int firm = 7; firm < 40; ++firm) expected << firm;
    QCOMPARE(drawsIn(dir.path(), QStringLiteral("desk.sqlite")), expected);
    auto fresh = desk(dir.path(), QStringLiteral("desk.sqlite"));
    fresh->open();
    Query integrity(*fresh, QStringLiteral("check"), {QStringLiteral("PRAGMA integrity_check")});
    integrity.open();
    QCOMPARE(integrity.value(0, 0).toString(), QStringLiteral("ok"));
}

void TestConnectionFaults::readOnlyAtStart_data() {
    QTest::addColumn<bool>("folder");  // the folder read-only, else the file
    QTest::addColumn<QString>("journal");
    QTest::newRow("file, WAL") << false << "wal";
    QTest::newRow("file, rollback journal") << false << "delete";
    QTest::newRow("folder, WAL") << true << "wal";
    QTest::newRow("folder, rollback journal") << true << "delete";
}

// The desk opens for reading, says why it cannot write, and every write refuses with that text.
void TestConnectionFaults::readOnlyAtStart() {
    QFETCH(bool, folder);
    QFETCH(QString, journal);
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("masa"));
    QVERIFY(QDir().mkpath(dir));
    {
        auto first = desk(dir, QStringLiteral("desk.sqlite"));
        if (journal == QLatin1String("delete"))
            first->fileSystemType = [](const QString&) { return QStringLiteral("nfs"); };
        first->open();
        insertDraw(*first, 1);
        QCOMPARE(journalOf(*first), journal);
    }
    const QString file = QDir(dir).filePath(QStringLiteral("desk.sqlite"));
    ReadOnlyPath readOnly(folder ? dir : file);
    QVERIFY2(readOnly.ok(), qPrintable(readOnly.error()));

    auto db = desk(dir, QStringLiteral("desk.sqlite"));
    db->open();
    QVERIFY(db->isReadOnly());
    QCOMPARE(db->readOnlyReason(), (folder ? QStringLiteral("klasörüne yazılamıyor: ") + dir
                                           : QStringLiteral("dosya salt okunur: ") + file));
    QCOMPARE(drawsIn(dir, QStringLiteral("desk.sqlite")), QList<int>{1});
    for (const auto& write : std::initializer_list<std::function<void()>>{[&] { insertDraw(*db, 2); },
                                                                          [&] { Transaction t(*db); }}) {
        const DbError e = failureOf(write);
        QCOMPARE(e.kind(), DbError::Kind::ReadOnly);
        QCOMPARE(e.text(), db->readOnlyText());
    }
    QVERIFY(db->readOnlyText().startsWith(
        QStringLiteral("Veritabanına yazılamıyor (salt okunur): fiş verilemez, fiş iptal edilemez; listeler "
                       "ve geçmiş okunabilir. (")));
}

// Real failures of SQLite: a Turkish sentence first, SQLite's own text after it.
void TestConnectionFaults::turkishReasons() {
    QTemporaryDir dir;
    {  // not a database
        QFile f(dir.filePath(QStringLiteral("bozuk.sqlite")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    const DbError notDb = failureOf([&] { desk(dir.path(), QStringLiteral("bozuk.sqlite"))->open(); });
    QCOMPARE(notDb.kind(), DbError::Kind::NotADatabase);
    QVERIFY2(notDb.text().startsWith(QStringLiteral(
                 "Veritabanı dosyası bozuk ya da bir veritabanı dosyası değil. (file is not a database")),
             qPrintable(notDb.text()));

    TestDb t;
    t.exec(QStringLiteral("PRAGMA max_page_count = 1"));  // a disk that is full at once
    const DbError full = failureOf([&] { t.exec(QStringLiteral("CREATE TABLE dolu (x)")); });
    QCOMPARE(full.kind(), DbError::Kind::DiskFull);
    QCOMPARE(
        full.text(),
        QStringLiteral("Veritabanının bulunduğu disk dolu; kayıt yapılamadı. (database or disk is full)"));

    OtherProcess other(t.file(), true);
    QVERIFY_OTHER(other);
    t.db->setWaitForLocks(false);
    const DbError locked = failureOf([&] { insertDraw(*t.db, 1); });
    QCOMPARE(locked.kind(), DbError::Kind::Locked);
    QCOMPARE(locked.text(),
             QStringLiteral("Veritabanı başka bir masa ya da program tarafından kilitli; beklendi, "
                            "işlem yapılamadı. (database is locked)"));
}

// ODBC reports its failures by SQLSTATE; the server's own text follows the sentence.
void TestConnectionFaults::odbcStates_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<DbError::Kind>("kind");
    QTest::newRow("link failure") << "08S01"
                                  << "[FreeTDS][SQL Server]Communication link failure"
                                  << DbError::Kind::ConnectionLost;
    QTest::newRow("server shut down")
        << "57P01"
        << "terminating connection due to administrator command" << DbError::Kind::ConnectionLost;
    QTest::newRow("closed by the server")
        << ""
        << "server closed the connection unexpectedly" << DbError::Kind::ConnectionLost;
    // psqlODBC gives its own numbers, not SQLSTATEs (35 is not SQLite's code here).
    QTest::newRow("psqlODBC: session ended by the server")
        << "35"
        << "FATAL: terminating connection due to administrator command;\nThe connection has been lost"
        << DbError::Kind::ConnectionLost;
    QTest::newRow("psqlODBC: the statement after it")
        << ""
        << "SQLExecDirectW unable due to the connection lost" << DbError::Kind::ConnectionLost;
    QTest::newRow("FreeTDS: write failed") << "20006"
                                           << "Write to the server failed" << DbError::Kind::ConnectionLost;
    QTest::newRow("lock time-out") << "55P03"
                                   << "could not obtain lock on row" << DbError::Kind::Locked;
    QTest::newRow("deadlock") << "40P01"
                              << "deadlock detected" << DbError::Kind::Locked;
    QTest::newRow("read-only transaction")
        << "25006"
        << "cannot execute INSERT in a read-only transaction" << DbError::Kind::ReadOnly;
    QTest::newRow("disk full") << "53100"
                               << "could not extend file: No space left on device" << DbError::Kind::DiskFull;
    QTest::newRow("a constraint: the server's text alone") << "23505"
                                                           << "duplicate key value" << DbError::Kind::Other;
}

void TestConnectionFaults::odbcStates() {
    QFETCH(QString, state);
    QFETCH(QString, text);
    QFETCH(DbError::Kind, kind);
    const QSqlError e(QStringLiteral("QODBC: Unable to execute statement"), text, QSqlError::StatementError,
                      state);
    QCOMPARE(errorKind(e), kind);
    const DbError d = dbError(e);
    QCOMPARE(d.kind(), kind);
    QCOMPARE(d.text(),
             kind == DbError::Kind::Other ? text : errorSentence(kind) + QStringLiteral(" (") + text + ")");
}

// While another program holds the lock: the window is told during the wait and once after it;
// stopWaiting() ends the wait (Cancelled), and with waiting off the statement fails at once.
void TestConnectionFaults::waitStoppedOrSkipped() {
    TestDb t;
    OtherProcess other(t.file(), true);
    QVERIFY_OTHER(other);
    int told = 0;
    int ended = 0;
    t.db->waitingForLock = [&] {
        if (++told == 3) t.db->stopWaiting();
    };
    t.db->waitEnded = [&] { ++ended; };
    const DbError stopped = failureOf([&] { insertDraw(*t.db, 1); });
    QCOMPARE(stopped.kind(), DbError::Kind::Cancelled);
    QVERIFY2(stopped.text().startsWith(QStringLiteral("Veritabanı beklemesinden vazgeçildi.")),
             qPrintable(stopped.text()));
    QCOMPARE(told, 3);
    QCOMPARE(ended, 1);

    t.db->setWaitForLocks(false);
    QCOMPARE(failureOf([&] { insertDraw(*t.db, 1); }).kind(), DbError::Kind::Locked);
    QCOMPARE(told, 3);
    QCOMPARE(ended, 1);
}

void TestConnectionFaults::networkFileSystems_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("network");
    for (const char* t :
         {"nfs", "nfs4", "cifs", "smb2", "smb3", "fuse", "fuse.sshfs", "fuseblk", "9p", "ceph", "afs"})
        QTest::newRow(t) << t << true;
    for (const char* t : {"ext4", "xfs", "btrfs", "tmpfs", "overlay", "ntfs", "vfat", ""})
        QTest::newRow(*t ? t : "unknown") << t << false;
}

void TestConnectionFaults::networkFileSystems() {
    QFETCH(QString, type);
    QFETCH(bool, network);
    QCOMPARE(isNetworkFileSystem(type), network);
}

// On a network folder a WAL file is switched to the rollback journal, unless another desk has it
// open; either way it is said once, with the advice to share a server database.
void TestConnectionFaults::walSwitchedOnNetworkFolder_data() {
    QTest::addColumn<bool>("heldElsewhere");
    QTest::newRow("no other desk") << false;
    QTest::newRow("another desk has it open") << true;
}

void TestConnectionFaults::walSwitchedOnNetworkFolder() {
    QFETCH(bool, heldElsewhere);
    QTemporaryDir dir;
    {
        auto local = desk(dir.path(), QStringLiteral("desk.sqlite"));
        local->open();
        insertDraw(*local, 1);
        QCOMPARE(journalOf(*local), QStringLiteral("wal"));
    }
    const QString file = dir.filePath(QStringLiteral("desk.sqlite"));
    std::unique_ptr<OtherProcess> other;
    if (heldElsewhere) {
        other = std::make_unique<OtherProcess>(file, false);
        QVERIFY_OTHER(*other);
    }
    auto db = desk(dir.path(), QStringLiteral("desk.sqlite"));
    QString asked;
    db->fileSystemType = [&asked](const QString& folder) {
        asked = folder;
        return QStringLiteral("nfs4");
    };
    QStringList said;
    db->notice = [&said](const QString& s) { said << s; };
    db->open();
    db->open();  // said once, not at every open
    QCOMPARE(asked, QDir(dir.path()).absolutePath());
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().startsWith(QStringLiteral("Veritabanı dosyası bir ağ klasöründe (nfs4). ")) &&
                 said.first().contains(QStringLiteral("ortak bir sunucu veritabanı")),
             qPrintable(said.first()));
    QCOMPARE(said.first().contains(QStringLiteral("WAL yerine klasik günlükle açıldı.")), !heldElsewhere);
    QCOMPARE(said.first().contains(QStringLiteral("başka bir masada açık olduğu için")), heldElsewhere);
    QCOMPARE(journalOf(*db), heldElsewhere ? QStringLiteral("wal") : QStringLiteral("delete"));
    insertDraw(*db, 2);
    other.reset();
    db.reset();
    QCOMPARE(QFileInfo::exists(file + QStringLiteral("-wal")), false);
    QCOMPARE(drawsIn(dir.path(), QStringLiteral("desk.sqlite")), (QList<int>{1, 2}));
}

QTEST_GUILESS_MAIN(TestConnectionFaults)
#include "tst_connectionfaults.moc"
