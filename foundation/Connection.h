#pragma once

#include "DbError.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

namespace dolvera {

class ConnectionString;
class SqlDialect;

// The six values the before-connect step applies ("tamsel.INI" section DB).
struct ConnectionSettings {
    QString hostName;
    QString database;  // the connection string: Provider=SQLOLEDB;... or Provider=SQLite;Data Source=FILE
    QString user;
    QString password;
    QString catalog;
    int port = 0;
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

    ConnectionSettings& settings() { return settings_; }
    const QString& programDir() const { return programDir_; }

    // Runs beforeConnect, then connects. Throws DbError with the driver's text on failure.
    void open();
    void close();
    bool isOpen() const;
    bool isSqlite() const;

    const SqlDialect& dialect() const;
    QSqlDatabase database() const;

  private:
    void openSqlite(const QString& file);
    void openSqlServer(const ConnectionString& cs);
    QSqlDatabase driverConnection(const QString& driver);

    QString programDir_;
    QString connectionName_;
    ConnectionSettings settings_;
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
