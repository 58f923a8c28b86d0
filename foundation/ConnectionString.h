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

  private:
    QList<QPair<QString, QString>> pairs_;
};

// The FreeTDS ODBC connection string for SQL Server (driver FreeTDS, or the one DOLVERA_ODBC_DRIVER
// names). Host and port come from the connection string's Data Source; the catalog from the Catalog
// setting, the connection string's Initial Catalog only when that is empty; user and password likewise
// from the settings before User ID and Password. Throws DbError when no host is given.
QString sqlServerOdbcString(const ConnectionSettings& settings, const ConnectionString& cs);

}  // namespace dolvera
