// Every statement text the desk carries runs on the embedded database and on a PostgreSQL server, and
// its text as the production server gets it parses as T-SQL.
#include "Clock.h"
#include "DeskCatalog.h"
#include "DeskStatements.h"
#include "HistoryCatalog.h"
#include "PgCluster.h"
#include "PlanningCatalog.h"
#include "SqlDialect.h"
#include "TestDb.h"
#include "TombalaCatalog.h"
#include "VehiclesCatalog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace dolvera;

namespace {

// The order of this list fixes each variant's row index, which every test below uses to look
// statements up again.
QList<CatalogEntry> everyStatement() {
    QList<CatalogEntry> all;
    all << foundationCatalog() << connectionCatalog() << deskCatalog() << vehiclesCatalog()
        << tombalaCatalog() << planningCatalog() << historyCatalog();
    return all;
}

// A value of the type the program binds for a parameter of this name.
QVariant sampleValue(const QString& name) {
    // Names are compared lower-cased, so any capitalisation of a parameter gets the same value.
    const QString n = name.toLower();
    // Tarih is bound as a string in an unpadded date form, not as a date.
    if (n == "tarih") return QStringLiteral("2021-3-25");
    if (n == "gidists") return QStringLiteral("2021-03-25 07:40");
    if (n == "routedate") return QStringLiteral("2021-03-25 07:30:00");
    // The exact names above are checked first because gidists also ends in ts and would otherwise
    // get a date-time.
    if (n.endsWith("ts") || n == "t1" || n == "t2" || n == "tombalasaati" || n == "baslamasaati")
        return QDateTime(QDate(2021, 3, 25), QTime(7, 30));
    // The pattern is anchored, so only whole names match. The drkadi and drksaat names need
    // trailing digits, and the value's Turkish letters exercise non-ASCII text.
    static const QRegularExpression text(QStringLiteral(
        "^(plaka|gidis|donus|cardid|progversiyonu|drkadi\\d+|drksaat\\d+|hatadi|tamselversiyon)$"));
    if (text.match(n).hasMatch()) return QStringLiteral("Şehitlik");
    // Every other name gets the integer 1.
    return 1;
}

struct Variant {
    QString name;
    QString text;
    // Points into the list passed to variants, so that list must outlive the variant.
    const CatalogEntry* entry;
};

QList<Variant> variants(const QList<CatalogEntry>& entries) {
    QList<Variant> out;
    for (const CatalogEntry& e : entries) {
        // An entry without fillings gets one empty filling, so its lines run once unchanged.
        const QList<QHash<int, QString>> fillings =
            e.fillings.isEmpty() ? QList<QHash<int, QString>>{{}} : e.fillings;
        for (int f = 0; f < fillings.size(); ++f) {
            QStringList lines = e.lines;
            for (auto it = fillings[f].begin(); it != fillings[f].end(); ++it)
                lines[it.key() - 1] = it.value();
            out.append(
                {e.name + (f ? QStringLiteral("#%1").arg(f) : QString()), lines.join(QLatin1Char('\n')), &e});
        }
    }
    return out;
}

// Runs one statement as the program does: a procedure call, an insert that reads back its number, a
// query, or a statement without rows.
void runVariant(Connection& db, const Variant& v);

// A statement the database refuses fails the case with the database's text.
void runOrFail(Connection& db, const Variant& v) {
    try {
        runVariant(db, v);
    } catch (const DbError& e) {
        // The message shows the dialect-translated text, the form the database actually received.
        QFAIL(qPrintable(e.text() + QStringLiteral("\n") + db.dialect().translate(v.text)));
    }
}

void runVariant(Connection& db, const Variant& v) {
    if (v.text.startsWith(QLatin1String("EXEC "))) {
        // The procedure name is the second space-separated word, so EXEC dbo.P @A = :A gives
        // dbo.P.
        StoredProc sp(db, v.text.section(QLatin1Char(' '), 1, 1));
        static const QRegularExpression param(QStringLiteral("@(\\w+) ="));
        for (const auto& m : param.globalMatch(v.text))
            sp.setParam(m.captured(1), sampleValue(m.captured(1)));
        sp.exec();
        return;
    }
    Query q(db, v.name, v.text.split(QLatin1Char('\n')));
    for (const QString& p : q.paramNames()) q.setParam(p, sampleValue(p));
    // Entries with an identity are inserts, and the number they read back must be positive.
    if (!v.entry->identity.isEmpty()) {
        QVERIFY(q.execInsert(v.entry->identity) > 0);
    } else if (v.text.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
        q.open();
        QVERIFY(q.isOpen());
    } else {
        q.exec();
    }
}

}  // namespace

class TestStatements : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { Clock::setFixed(QDateTime(QDate(2021, 3, 25), QTime(7, 20))); }

    void runsOnTheEmbeddedDatabase_data() {
        QTest::addColumn<int>("index");
        // Rows carry only an index, and each case rebuilds the variant list and picks its entry by
        // that index.
        const QList<Variant> v = variants(catalog_);
        for (int i = 0; i < v.size(); ++i) QTest::newRow(qPrintable(v[i].name)) << i;
    }
    void runsOnTheEmbeddedDatabase() {
        QFETCH(int, index);
        const Variant v = variants(catalog_)[index];
        // A fresh TestDb per case keeps statements from seeing each other's rows.
        TestDb t;
        runOrFail(*t.db, v);
    }

    // One database of the test cluster for all statements, in catalog order.
    void runsOnPostgres_data() { runsOnTheEmbeddedDatabase_data(); }
    void runsOnPostgres() {
        QFETCH(int, index);
        // The server starts on the first row and stays in server_ for later rows. If starting
        // fails, the case fails before server_ is set, so the next row tries again.
        if (!server_) {
            QString name;
            const QString why = pg::cluster().startWithDatabase(&name);
            QVERIFY2(why.isEmpty(), qPrintable(why));
            server_ = std::make_unique<Connection>(QDir::tempPath());
            server_->settings().database = pg::cluster().connectionString(name);
            server_->open();
        }
        runOrFail(*server_, variants(catalog_)[index]);
    }

    void parsesAsTsql() {
        QJsonArray entries;
        for (const Variant& v : variants(catalog_)) {
            // Inserts with an identity are rewritten to read back their new number as NewNo,
            // matching what the production server gets.
            const QString text = v.entry->identity.isEmpty()
                                     ? v.text
                                     : tsqlInsertReturning(v.text, v.entry->identity, "NewNo");
            entries.append(QJsonObject{{"name", v.name}, {"text", text}});
        }
        QTemporaryFile json;
        QVERIFY(json.open());
        json.write(QJsonDocument(entries).toJson());
        json.flush();
        QProcess node;
        node.setProcessChannelMode(QProcess::MergedChannels);
        node.start(QStringLiteral("node"),
                   {QStringLiteral(DOLVERA_SOURCE_DIR "/tools/sqlcheck/check.js"), json.fileName()});
        // The checker gets at most 60 seconds. A non-zero exit fails the case with its merged
        // output.
        QVERIFY2(node.waitForFinished(60000), "node did not run (make deps installs it)");
        const QByteArray out = node.readAll();
        QVERIFY2(node.exitStatus() == QProcess::NormalExit && node.exitCode() == 0, out.constData());
        qInfo("%s", out.trimmed().constData());
    }

    // The checker itself rejects a broken text, so a pass above means something.
    void checkerRejectsBrokenText() {
        QTemporaryFile json;
        QVERIFY(json.open());
        // The missing closing parenthesis makes this text invalid.
        json.write(
            QJsonDocument(QJsonArray{QJsonObject{{"name", "broken"},
                                                 {"text", "SELECT * FROM dbo.x WITH (NOLOCK WHERE a = :A"}}})
                .toJson());
        json.flush();
        QProcess node;
        node.start(QStringLiteral("node"),
                   {QStringLiteral(DOLVERA_SOURCE_DIR "/tools/sqlcheck/check.js"), json.fileName()});
        QVERIFY(node.waitForFinished(60000));
        // Exactly exit code 1 is expected, not just any failure.
        QCOMPARE(node.exitCode(), 1);
    }

    void cleanupTestCase() {
        // The connection is dropped before the cluster it points at is stopped.
        server_.reset();
        pg::cluster().stop();
    }

  private:
    // The catalog is built once per test object, and every Variant::entry pointer refers into it.
    const QList<CatalogEntry> catalog_ = everyStatement();
    std::unique_ptr<Connection> server_;
};

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
