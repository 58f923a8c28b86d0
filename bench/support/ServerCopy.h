#pragma once

#include <QSqlDatabase>
#include <QString>

namespace pg {
class Cluster;
}

// The benches' server databases: the embedded history (TicketHistory.h) copied into a database of a
// PostgreSQL cluster with psql's COPY, the identities moved on past the copied rows. An error text,
// empty on success.
namespace bench {

QString copyToServer(const QSqlDatabase& embedded, pg::Cluster& cluster, const QString& database);

}  // namespace bench
