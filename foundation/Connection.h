#pragma once

#include "DbError.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <functional>
#include <memory>

namespace dolvera {

class SqlDialect;
class SqliteLockWait;

// The six values the before-connect step applies ("tamsel.INI" section DB).
struct ConnectionSettings {
    QString hostName;
    QString database;  // the connection string: Provider=SQLOLEDB;... or Provider=SQLite;Data Source=FILE
    QString user;
    QString password;
    QString catalog;
    int port = 0;
    // Database came from the provisioning service (plain HTTP), not from tamsel.INI: an embedded file
    // it names is opened only inside the program's folder.
    bool databaseFromService = false;
};

// How a driver tells that its link no longer reaches the database the settings name (a server
// restart, a network drop, the embedded file replaced under the desk). The connection asks it before
// every statement outside a transaction (lost) and after every failure (lostBy). A lost link is
// closed and opened again, with the settings in hand and the start-up's checks, before the next
// statement; the reopen is said once through Connection::notice. A statement whose failure showed
// the loss still fails (with errorSentence(ConnectionLost) first); one the watch caught beforehand
// goes on against the reopened link.
//
// Another driver plugs in by giving its open step a watch of its own (as openSqlite gives
// SqliteFileWatch); without one, a failure that errorKind() calls ConnectionLost (ODBC's 08xxx
// states, the drivers' texts) marks the link lost.
class LinkWatch {
  public:
    virtual ~LinkWatch() = default;
    // Before a statement: why the link must be reopened first; empty when it is sound. Runs before
    // every statement, so it must be cheap (no round trip to a server).
    virtual QString lost(const QSqlDatabase& db) = 0;
    // After a failed statement: whether the failure means the link is gone.
    virtual bool lostBy(const QSqlError& e) const = 0;
    // After the old link is closed, before the reopen: clears what the old link left behind that would
    // harm the new one; says why it cannot be reopened yet (empty: go on).
    virtual QString beforeReopen() { return QString(); }
};

// The one database connection of the program (mySQLdb). Autocommit, text as UTF-16, a login
// time-out of 10 s. Which dialect it speaks follows the connection string's Provider.
class Connection : public QObject {
    Q_OBJECT
  public:
    static constexpr int kLoginTimeoutSeconds = 10;

    explicit Connection(QString programDir, QObject* parent = nullptr);
    ~Connection() override;

    // Runs every time open() is about to connect and may change the settings.
    std::function<void(ConnectionSettings&)> beforeConnect;
    // Embedded database: called about every 100 ms while a statement waits for another program's
    // lock (after the first 100 ms, for at most the 10 s the wait lasts), so a window can say so.
    std::function<void()> waitingForLock;
    // Called once after a statement during which waitingForLock ran, however the statement ended.
    std::function<void()> waitEnded;
    // One sentence for the dispatcher's message line, in Turkish: the database file was replaced and
    // reopened, the link is back, the embedded file lies on a network folder. Each event is said
    // once, here and on the program's error output.
    std::function<void(const QString&)> notice;
    // The file system of the embedded database's folder ("ext4", "nfs", ...); tests give one.
    std::function<QString(const QString& folder)> fileSystemType;

    ConnectionSettings& settings() { return settings_; }
    const QString& programDir() const { return programDir_; }
    // The embedded database file the last open() created because it was missing or empty (a new
    // desk, or a mistyped Data Source); empty when the file was there or on SQL Server.
    const QString& createdFile() const { return createdFile_; }

    // Runs beforeConnect, then connects. Throws DbError with the driver's text on failure.
    void open();
    // Closes and connects again with the settings in hand (no beforeConnect) and the same checks.
    void reopen();
    void close();
    bool isOpen() const;
    bool isSqlite() const;

    // Why the database cannot be written (a read-only file, folder or mount); empty when it can. The
    // desk still opens it for reading.
    const QString& readOnlyReason() const { return readOnlyReason_; }
    bool isReadOnly() const { return !readOnlyReason_.isEmpty(); }
    // What every write on a read-only database refuses with: the sentence, then the reason.
    QString readOnlyText() const;

    // Ends the present wait for a lock at its next step: the statement fails (DbError::Kind::Cancelled).
    void stopWaiting();
    // Off: a statement that meets another's lock fails at once instead of waiting.
    void setWaitForLocks(bool on);
    bool waitsForLocks() const;

    // --- the statement layer's steps (Query, StoredProc, Transaction)
    // Before a statement: mends a lost link (reopen, said through notice) and refuses a write to a
    // read-only database. Throws DbError.
    void beforeStatement(bool write);
    // After a statement, however it ended.
    void afterStatement();
    // A failed statement's error as the desk throws it; marks the link lost when it says so.
    DbError failure(const QSqlError& e);
    // The link was found lost and is reopened at the next statement (none is in a transaction).
    bool reopensBeforeNextStatement() const { return !lost_.isEmpty() && !inTransaction_; }

    const SqlDialect& dialect() const;
    QSqlDatabase database() const;

  private:
    void connectWithSettings();
    void openSqlite(const QString& file);
    void chooseJournal(const QString& folder);
    void openOdbc(const QString& odbc, std::unique_ptr<SqlDialect> dialect);
    QSqlDatabase driverConnection(const QString& driver);
    void mendLostLink();
    void say(const QString& text);

    QString programDir_;
    QString connectionName_;
    ConnectionSettings settings_;
    QString createdFile_;
    QString readOnlyReason_;
    QString lost_;  // why the link must be reopened before the next statement
    bool networkSaid_ = false;
    std::unique_ptr<SqliteLockWait> lockWait_;
    std::unique_ptr<LinkWatch> watch_;
    std::unique_ptr<SqlDialect> dialect_;
    bool inTransaction_ = false;  // ODBC would begin a second one silently inside the first
    friend class Transaction;
};

// One transaction on the connection, for writes that must land together or not at all: begun when
// made, rolled back when left without commit() (also when an error leaves the scope). Statements
// run through the same connection meanwhile, on both databases. Throws DbError when the connection
// cannot begin (for example while another transaction is open) or commit.
class Transaction {
  public:
    explicit Transaction(Connection& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

  private:
    void end();

    Connection& db_;
    bool open_ = true;
};

}  // namespace dolvera
