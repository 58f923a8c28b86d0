#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace dolvera {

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

}  // namespace dolvera
