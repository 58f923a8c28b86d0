#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace dolvera {

struct ConnectionSettings;

// An OLE DB style connection string: Key=Value pairs separated by ';', keys without regard to case,
// values optionally in single or double quotes.
class ConnectionString {
  public:
    explicit ConnectionString(const QString& text);
    QString value(const QString& key) const;
    bool isSqlite() const;
    bool isPostgres() const;  // Provider=PostgreSQL

  private:
    QList<QPair<QString, QString>> pairs_;
};

// The FreeTDS ODBC connection string for SQL Server (driver FreeTDS, or the one DOLVERA_ODBC_DRIVER
// names). Host and port come from the connection string's Data Source; the catalog from the Catalog
// setting, the connection string's Initial Catalog only when that is empty; user and password likewise
// from the settings before User ID and Password. Throws DbError when no host is given.
QString sqlServerOdbcString(const ConnectionSettings& settings, const ConnectionString& cs);

// The psqlODBC connection string for PostgreSQL (driver "PostgreSQL Unicode", or the one
// DOLVERA_PG_ODBC_DRIVER names), taken from the same keys and with the same precedence as for SQL
// Server; the port is 5432 when none is given. The catalog is the database connected to; its name is
// folded to lower case, as PostgreSQL folds an unquoted CREATE DATABASE KRV. Throws DbError when no
// host is given.
QString postgresOdbcString(const ConnectionSettings& settings, const ConnectionString& cs);

}  // namespace dolvera
