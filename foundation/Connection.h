#pragma once

#include "DbError.h"

#include <QObject>
#include <QSqlDatabase>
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

    ConnectionSettings& settings() { return settings_; }
    const QString& programDir() const { return programDir_; }
    // The embedded database file the last open() created because it was missing or empty (a new
    // desk, or a mistyped Data Source); empty when the file was there or on SQL Server.
    const QString& createdFile() const { return createdFile_; }

    // Runs beforeConnect, then connects. Throws DbError with the driver's text on failure.
    void open();
    void close();
    bool isOpen() const;
    bool isSqlite() const;

    const SqlDialect& dialect() const;
    QSqlDatabase database() const;

  private:
    void openSqlite(const QString& file);
    void openOdbc(const QString& odbc, std::unique_ptr<SqlDialect> dialect);
    QSqlDatabase driverConnection(const QString& driver);

    QString programDir_;
    QString connectionName_;
    ConnectionSettings settings_;
    QString createdFile_;
    std::unique_ptr<SqliteLockWait> lockWait_;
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
