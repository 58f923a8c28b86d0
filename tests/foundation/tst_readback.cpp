// Two desk processes insert tickets of the same line into one database at the same time; each must
// read back the numbers of its own rows.
#include "Connection.h"
#include "Query.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>

using namespace dolvera;

namespace {

// Tickets per writer, so the two writers produce 400 numbers to check.
constexpr int kTickets = 200;

// Both writers run the same insert. Only Plaka and, per ticket, Gidis differ.
QStringList ticketInsert() {
    return {
        QStringLiteral("INSERT INTO dbo.krv_tamsel_hareketfisi (TarihSaat, Plaka, HatNo, Gidis, FirmaNo)"),
        QStringLiteral("VALUES (GETDATE(), :Plaka, :HatNo, :Gidis, :FirmaNo)")};
}

// Writer process: waits for the start file, inserts, prints "own-number largest-number" per ticket.
int runWriter(const QString& folder, const QString& plate) {
    // Each writer opens its own connection to the shared SQLite file in folder.
    Connection db(folder);
    db.settings().database = QStringLiteral("Provider=SQLite;Data Source=test.sqlite");
    try {
        db.open();
        // The parent reads this line from each writer before creating the go file. Both writers
        // have therefore opened the database before either inserts.
        std::printf("ready\n");
        std::fflush(stdout);
        while (!QFile::exists(QDir(folder).filePath(QStringLiteral("go")))) QThread::msleep(1);
        Query ins(db, QStringLiteral("qryFisKaydet"), ticketInsert());
        Query max(db, QStringLiteral("qryMaxFis"),
                  {QStringLiteral("SELECT Max(KayitNo) AS SonFisNo "),
                   QStringLiteral("FROM dbo.krv_tamsel_hareketfisi WITH (NOLOCK)"),
                   QStringLiteral("WHERE HatNo = :HatNo")});
        ins.setParam(QStringLiteral("Plaka"), plate);
        ins.setParam(QStringLiteral("HatNo"), 7);
        ins.setParam(QStringLiteral("FirmaNo"), 1);
        max.setParam(QStringLiteral("HatNo"), 7);
        for (int i = 0; i < kTickets; ++i) {
            ins.setParam(QStringLiteral("Gidis"), QStringLiteral("%1").arg(i));
            const qint64 own = ins.execInsert(QStringLiteral("KayitNo"));
            max.open();
            std::printf("%lld %lld\n", own, max.value(QStringLiteral("SonFisNo")).toLongLong());
            QThread::usleep(500);  // a desk between two tickets: the other desk writes in between
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}

}  // namespace

class TestReadBack : public QObject {
    Q_OBJECT
  private slots:
    void twoDesksGetTheirOwnNumbers() {
        QTemporaryDir dir;
        {
            Connection db(dir.path());  // creates the schema before the writers start
            db.settings().database = QStringLiteral("Provider=SQLite;Data Source=test.sqlite");
            db.open();
        }
        const QStringList plates{QStringLiteral("34 AA 1"), QStringLiteral("06 BB 2")};
        QList<QProcess*> writers;
        for (const QString& plate : plates) {
            auto* p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The child runs this same test binary. main sees the variable and passes the folder
            // and the plate, split at '|', to runWriter.
            env.insert(QStringLiteral("DOLVERA_READBACK_WRITER"), dir.path() + QLatin1Char('|') + plate);
            p->setProcessEnvironment(env);
            p->start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(p->waitForStarted());
            writers << p;
        }
        for (QProcess* p : writers) {
            while (!p->canReadLine()) QVERIFY2(p->waitForReadyRead(30000), "writer did not get ready");
            QCOMPARE(p->readLine().trimmed(), QByteArray("ready"));
        }
        // Creating the empty go file releases both writers together.
        QFile go(dir.filePath(QStringLiteral("go")));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();

        Connection db(dir.path());
        db.settings().database = QStringLiteral("Provider=SQLite;Data Source=test.sqlite");
        db.open();
        Query plateOf(db, QStringLiteral("q"),
                      {QStringLiteral("SELECT Plaka FROM dbo.krv_tamsel_hareketfisi WHERE KayitNo = :K")});
        QSet<qint64> all;
        QList<QPair<qint64, qint64>> ranges;
        int largestWasWrong = 0;
        for (int w = 0; w < writers.size(); ++w) {
            QProcess* p = writers[w];
            // Each writer gets up to two minutes to finish its 200 tickets.
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            const QList<QByteArray> lines = p->readAllStandardOutput().split('\n');
            qint64 lo = LLONG_MAX, hi = 0;
            int n = 0;
            for (const QByteArray& line : lines) {
                const QList<QByteArray> f = line.split(' ');
                // Skips the 'ready' line and the empty piece after the final newline.
                if (f.size() != 2) continue;
                const qint64 own = f[0].toLongLong();
                // Only counted, never a failure: the largest number differs from the writer's own
                // number whenever the other desk inserted in between.
                if (f[1].toLongLong() != own) ++largestWasWrong;
                plateOf.setParam(QStringLiteral("K"), own);
                plateOf.open();
                // The number read back must belong to a row carrying this writer's plate, and the
                // same number must not appear twice across both writers.
                QCOMPARE(plateOf.value(QStringLiteral("Plaka")).toString(), plates[w]);
                QVERIFY(!all.contains(own));
                all.insert(own);
                lo = qMin(lo, own);
                hi = qMax(hi, own);
                ++n;
            }
            QCOMPARE(n, kTickets);
            ranges << qMakePair(lo, hi);
        }
        // The writers really ran side by side (otherwise the check above proves little).
        QVERIFY2(ranges[0].first < ranges[1].second && ranges[1].first < ranges[0].second,
                 "the two desks did not interleave");
        qInfo("the plain 'largest number' read-back would have been wrong %d times", largestWasWrong);
    }
};

// The same executable is both the test and the writer. With DOLVERA_READBACK_WRITER set, it runs
// one writer and exits with that writer's code. Otherwise it runs the test.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString writer = qEnvironmentVariable("DOLVERA_READBACK_WRITER");
    if (!writer.isEmpty())
        return runWriter(writer.section(QLatin1Char('|'), 0, 0), writer.section(QLatin1Char('|'), 1));
    TestReadBack t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_readback.moc"
