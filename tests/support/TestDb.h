#pragma once

#include "Connection.h"
#include "Query.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>

#include <memory>

// A fresh embedded database in a temporary folder, opened through the program's own connection.
struct TestDb {
    QTemporaryDir dir;
    std::unique_ptr<dolvera::Connection> db;

    TestDb() { open(); }

    QString file() const { return dir.filePath(QStringLiteral("test.sqlite")); }

    void open() {
        db = std::make_unique<dolvera::Connection>(dir.path());
        db->settings().database = QStringLiteral("Provider=SQLite;Data Source=test.sqlite");
        db->open();
    }

    // Runs one T-SQL statement with parameters given as name/value pairs.
    void exec(const QString& sql, const QVariantHash& params = {}) {
        dolvera::Query q(*db, QStringLiteral("fixture"), sql.split(QLatin1Char('\n')));
        for (auto it = params.begin(); it != params.end(); ++it) q.setParam(it.key(), it.value());
        q.exec();
    }

    QVariant scalar(const QString& sql, const QVariantHash& params = {}) {
        dolvera::Query q(*db, QStringLiteral("fixture"), sql.split(QLatin1Char('\n')));
        for (auto it = params.begin(); it != params.end(); ++it) q.setParam(it.key(), it.value());
        q.open();
        return q.isEmpty() ? QVariant() : q.value(0, 0);
    }
};
