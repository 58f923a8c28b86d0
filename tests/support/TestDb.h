#pragma once

#include "Connection.h"
#include "PgCluster.h"
#include "Query.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>

#include <memory>

// A fresh embedded database in a temporary folder, opened through the program's own connection. A
// test program run with DOLVERA_TEST_DATABASE=postgresql gets a fresh database of its PostgreSQL test
// cluster instead (tests/CMakeLists.txt runs some programs both ways).
struct TestDb {
    QTemporaryDir dir;
    std::unique_ptr<dolvera::Connection> db;
    QString serverDatabase;  // the server database's name; empty on the embedded one

    TestDb() { open(); }

    static bool onServer() {
        return qEnvironmentVariable("DOLVERA_TEST_DATABASE") == QLatin1String("postgresql");
    }

    QString file() const { return dir.filePath(QStringLiteral("test.sqlite")); }

    // The connection string of this database, for another connection or a desk process.
    QString connectionString() {
        if (!onServer()) return QStringLiteral("Provider=SQLite;Data Source=") + file();
        if (serverDatabase.isEmpty()) {
            // No silent skip: a cluster that cannot start ends the test program with the reason.
            const QString why = pg::cluster().startWithDatabase(&serverDatabase);
            if (!why.isEmpty()) qFatal("PostgreSQL test cluster: %s", qPrintable(why));
        }
        return pg::cluster().connectionString(serverDatabase);
    }

    void open() {
        db = std::make_unique<dolvera::Connection>(dir.path());
        db->settings().database =
            onServer() ? connectionString() : QStringLiteral("Provider=SQLite;Data Source=test.sqlite");
        db->open();
    }

    // Runs one T-SQL statement with parameters given as name/value pairs.
    void exec(const QString& sql, const QVariantHash& params = {}) {
        dolvera::Query q(*db, QStringLiteral("fixture"), sql.split(QLatin1Char('\n')));
        for (auto it = params.begin(); it != params.end(); ++it) q.setParam(it.key(), it.value());
        q.exec();
    }

    // Fixtures that stand for another desk or a failing server, on either database. table is the
    // T-SQL name (dbo.x, Tracking.X); condition and statement use NEW.column.
    // Refuses an event ("INSERT", "UPDATE OF Durumu", "DELETE") on a row of table that meets
    // condition, with message.
    void refuse(const QString& name, const QString& event, const QString& table, const QString& condition,
                const QString& message) {
        if (onServer())
            serverTrigger(name, QStringLiteral("BEFORE ") + event, table, condition,
                          QStringLiteral("RAISE EXCEPTION '%1'").arg(message));
        else
            exec(QStringLiteral(
                     "CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT, '%5'); END")
                     .arg(name, event, embeddedTable(table), condition, message));
    }
    void dropRefusal(const QString& name, const QString& table) {
        if (onServer())
            serverSql(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
        else
            exec(QStringLiteral("DROP TRIGGER ") + name);
    }
    // Runs statement right after an insert into table whose new row meets condition.
    void afterInserts(const QString& name, const QString& table, const QString& condition,
                      const QString& statement) {
        if (onServer())
            serverTrigger(name, QStringLiteral("AFTER INSERT"), table, condition, statement);
        else
            exec(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN %3 BEGIN %4; END")
                     .arg(name, embeddedTable(table), condition, embeddedStatement(statement)));
    }

    QVariant scalar(const QString& sql, const QVariantHash& params = {}) {
        dolvera::Query q(*db, QStringLiteral("fixture"), sql.split(QLatin1Char('\n')));
        for (auto it = params.begin(); it != params.end(); ++it) q.setParam(it.key(), it.value());
        q.open();
        return q.isEmpty() ? QVariant() : q.value(0, 0);
    }

  private:
    static QString embeddedTable(QString table) {
        if (table.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive)) return table.mid(4);
        return table.replace(QLatin1Char('.'), QLatin1Char('_'));
    }
    static QString embeddedStatement(QString statement) {
        for (const char* schema : {"Tracking.", "Stock."})
            statement.replace(QLatin1String(schema),
                              QString::fromLatin1(schema).replace(QLatin1Char('.'), QLatin1Char('_')));
        return statement.replace(QLatin1String("dbo."), QString());
    }
    // Straight through psql: the desk's connection sends T-SQL, and this is the server's own language.
    void serverTrigger(const QString& name, const QString& timing, const QString& table,
                       const QString& condition, const QString& body) {
        QString out;
        const bool ok = pg::cluster().psql(
            serverDatabase,
            QStringLiteral(
                "CREATE FUNCTION dbo.%1() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN IF %2 THEN %3; END "
                "IF; IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $f$; CREATE TRIGGER %1 %4 "
                "ON %5 FOR EACH ROW EXECUTE FUNCTION dbo.%1();")
                .arg(name, condition, body, timing, table),
            &out);
        if (!ok) qFatal("trigger %s: %s", qPrintable(name), qPrintable(out));
    }

  public:
    // Runs the server's own SQL through psql (fixtures the desk's T-SQL cannot write).
    void serverSql(const QString& sql) {
        QString out;
        if (!pg::cluster().psql(serverDatabase, sql, &out))
            qFatal("%s: %s", qPrintable(sql), qPrintable(out));
    }
};
