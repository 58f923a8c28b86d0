/*
 * Copies the embedded history into a server database one table at a time, in the order of kTables,
 * and stops at the first error. Each table's rows are read forward-only, turned into CSV, and
 * streamed into a psql `\copy` process on its standard input. After a table with an identity
 * column is copied, that column's sequence is moved past the largest copied value. copyToServer
 * then runs VACUUM ANALYZE on the database. The result is an error text, empty on success.
 */
#include "ServerCopy.h"

#include "PgCluster.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace bench {
namespace {

// Each entry gives the table's name in the embedded database, its schema-qualified name on the
// server, and its identity column.
struct Table {
    const char* embedded;
    const char* server;
    const char* identity;  // empty: none
};

// Tables are copied in this order, and an error in one leaves the later ones uncopied.
constexpr Table kTables[] = {
    {"krv_tamsel_hatlar", "dbo.krv_tamsel_hatlar", ""},
    {"krv_tamsel_pro_kalkisplani", "dbo.krv_tamsel_pro_kalkisplani", "KayitNo"},
    {"Stock_Device", "Stock.Device", "Id"},
    {"Tracking_UserDevice", "Tracking.UserDevice", ""},
    {"krv_tamsel_hareketfisi", "dbo.krv_tamsel_hareketfisi", "KayitNo"},
    {"Tracking_RouteTicket", "Tracking.RouteTicket", "Id"},
    {"Tracking_RouteLog", "Tracking.RouteLog", "Id"},
};

// An unquoted empty field is what COPY csv reads as NULL, so a null value stays bare while an
// empty string is quoted as "" to keep it non-null. Inner quotes are doubled, so a"b becomes
// "a""b".
QByteArray csvField(const QVariant& v) {
    if (v.isNull()) return {};
    QByteArray s = v.toString().toUtf8();
    if (s.isEmpty() || s.contains(',') || s.contains('"') || s.contains('\n'))
        return '"' + s.replace("\"", "\"\"") + '"';
    return s;
}

QString copyTable(const QSqlDatabase& embedded, pg::Cluster& cluster, const QString& database,
                  const Table& t) {
    // Forward-only keeps the driver from holding every row of a large table in memory.
    QSqlQuery q(embedded);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM ") + QLatin1String(t.embedded))) return q.lastError().text();
    const QSqlRecord rec = q.record();
    QStringList columns;
    // The embedded result's column names become the `\copy` column list, so server columns are
    // matched by name rather than by position.
    for (int i = 0; i < rec.count(); ++i) columns << rec.fieldName(i);
    QProcess psql;
    // The channels are merged so that readAll after a failure returns psql's error messages
    // together with its output.
    psql.setProcessChannelMode(QProcess::MergedChannels);
    psql.start(
        cluster.psqlProgram(),
        cluster.psqlArguments(database) +
            QStringList{QStringLiteral("-c"), QStringLiteral("\\copy %1 (%2) FROM STDIN WITH (FORMAT csv)")
                                                  .arg(QLatin1String(t.server), columns.join(','))});
    if (!psql.waitForStarted()) return QStringLiteral("psql did not start");
    QByteArray chunk;
    while (q.next()) {
        for (int i = 0; i < rec.count(); ++i) {
            if (i) chunk += ',';
            chunk += csvField(q.value(i));
        }
        chunk += '\n';
        // Rows are buffered and flushed once the buffer passes 1 MiB (1 << 20 bytes). The loop
        // then waits until that buffer is written, which keeps memory bounded.
        if (chunk.size() > (1 << 20)) {
            psql.write(chunk);
            chunk.clear();
            while (psql.bytesToWrite() > 0) psql.waitForBytesWritten(60000);
        }
    }
    psql.write(chunk);
    // Closing standard input ends the `\copy` data, and only then can psql finish.
    psql.closeWriteChannel();
    if (!psql.waitForFinished(600000) || psql.exitCode() != 0)
        return QLatin1String(t.server) + QStringLiteral(": ") + QString::fromUtf8(psql.readAll());
    // A non-empty identity name means the server column draws its values from a sequence.
    if (*t.identity) {
        QString out;
        if (!cluster.psql(
                database,
                QStringLiteral(
                    "SELECT setval(pg_get_serial_sequence('%1', '%2'), (SELECT COALESCE(max(%2), 0) + 1 "
                    "FROM %1), false)")
                    .arg(QLatin1String(t.server), QString::fromLatin1(t.identity).toLower()),
                &out))
            return out;
    }
    return {};
}

}  // namespace

// The tables run in order and the first error text returned stops the copy. VACUUM ANALYZE then
// refreshes the server's statistics after the bulk load.
QString copyToServer(const QSqlDatabase& embedded, pg::Cluster& cluster, const QString& database) {
    for (const Table& t : kTables)
        if (QString e = copyTable(embedded, cluster, database, t); !e.isEmpty()) return e;
    QString out;
    return cluster.psql(database, QStringLiteral("VACUUM ANALYZE"), &out) ? QString() : out;
}

}  // namespace bench
