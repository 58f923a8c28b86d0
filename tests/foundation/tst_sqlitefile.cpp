// The embedded database file: where a file named by the provisioning service may lie, and what the
// connection says about a file it has just made.
#include "Connection.h"
#include "SqliteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace dolvera;

namespace {

const QString kDisarida = QStringLiteral(
    "Bağlantı ayarları servisinin verdiği veritabanı dosyası program klasörünün dışında, açılmadı: ");

QString sqlite(const QString& dataSource) {
    return QStringLiteral("Provider=SQLite;Data Source=") + dataSource;
}

// Every file below dir, as paths relative to it.
QStringList filesBelow(const QString& dir) {
    QStringList found;
    const QDir d(dir);
    for (const QFileInfo& f :
         d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        if (f.isSymLink()) continue;
        if (f.isDir()) {
            for (const QString& inner : filesBelow(f.filePath()))
                found << f.fileName() + QLatin1Char('/') + inner;
        } else {
            found << f.fileName();
        }
    }
    return found;
}

}  // namespace

class TestSqliteFile : public QObject {
    Q_OBJECT
  private slots:
    void serviceDataSource_data();
    void serviceDataSource();
    void createdOnThisOpen_data();
    void createdOnThisOpen();
};

// The program's folder is <root>/desk with a subfolder sub, a link out to <root>/elsewhere and a link
// loose.sqlite to a file in <root>/elsewhere that is not there yet. "@" stands for <root>.
void TestSqliteFile::serviceDataSource_data() {
    QTest::addColumn<QString>("dataSource");
    QTest::addColumn<bool>("fromService");
    QTest::addColumn<QString>("file");  // where the file is, or would be, made
    QTest::addColumn<bool>("opens");

    QTest::newRow("a name in the program's folder") << "desk.sqlite" << true << "@/desk/desk.sqlite" << true;
    QTest::newRow("a subfolder") << "sub/krv.db" << true << "@/desk/sub/krv.db" << true;
    QTest::newRow("absolute, inside") << "@/desk/sub/../krv.db" << true << "@/desk/krv.db" << true;
    QTest::newRow("the parent folder") << "../krv.db" << true << "@/krv.db" << false;
    QTest::newRow("absolute, elsewhere") << "@/elsewhere/krv.db" << true << "@/elsewhere/krv.db" << false;
    QTest::newRow("dots climbing out of a subfolder") << "sub/../../krv.db" << true << "@/krv.db" << false;
    QTest::newRow("a link to a folder elsewhere") << "out/krv.db" << true << "@/elsewhere/krv.db" << false;
    // Read as text the path stays inside; the system goes up from the link's target.
    QTest::newRow("dots after a link") << "out/../krv.db" << true << "@/krv.db" << false;
    QTest::newRow("a link to a file not there yet")
        << "loose.sqlite" << true << "@/elsewhere/loose.sqlite" << false;
    QTest::newRow("tamsel.INI may name the parent folder") << "../krv.db" << false << "@/krv.db" << true;
    QTest::newRow("tamsel.INI may name a folder elsewhere")
        << "out/krv.db" << false << "@/elsewhere/krv.db" << true;
}

void TestSqliteFile::serviceDataSource() {
    QFETCH(QString, dataSource);
    QFETCH(bool, fromService);
    QFETCH(QString, file);
    QFETCH(bool, opens);

    QTemporaryDir tmp;
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    const QDir base(root);
    QVERIFY(base.mkpath(QStringLiteral("desk/sub")) && base.mkpath(QStringLiteral("elsewhere")));
    QVERIFY(
        QFile::link(base.filePath(QStringLiteral("elsewhere")), base.filePath(QStringLiteral("desk/out"))));
    QVERIFY(QFile::link(base.filePath(QStringLiteral("elsewhere/loose.sqlite")),
                        base.filePath(QStringLiteral("desk/loose.sqlite"))));
    dataSource.replace(QLatin1Char('@'), root);
    file.replace(QLatin1Char('@'), root);

    Connection db(base.filePath(QStringLiteral("desk")));
    db.settings().database = sqlite(dataSource);
    db.settings().databaseFromService = fromService;
    QString error;
    try {
        db.open();
    } catch (const DbError& e) {
        error = e.text();
    }
    if (!opens) {
        QCOMPARE(error, kDisarida + QDir::toNativeSeparators(file));
        QVERIFY(!db.isOpen());
        // Nothing made anywhere.
        QCOMPARE(filesBelow(root), QStringList());
        return;
    }
    QCOMPARE(error, QString());
    QVERIFY(db.isOpen());
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(QFileInfo(db.createdFile()).canonicalFilePath(), file);
}

void TestSqliteFile::createdOnThisOpen_data() {
    QTest::addColumn<QByteArray>("content");  // null: no file
    QTest::addColumn<bool>("created");
    QTest::newRow("no file") << QByteArray() << true;
    QTest::newRow("an empty file") << QByteArray("") << true;
    QTest::newRow("a database") << QByteArray("db") << false;
}

// Only the open that made the database says so; the next open finds it there.
void TestSqliteFile::createdOnThisOpen() {
    QFETCH(QByteArray, content);
    QFETCH(bool, created);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("desk.sqlite"));
    if (content == "db") {
        Connection first(dir.path());
        first.settings().database = sqlite(QStringLiteral("desk.sqlite"));
        first.open();
    } else if (!content.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    Connection db(dir.path());
    db.settings().database = sqlite(QStringLiteral("desk.sqlite"));
    db.open();
    QCOMPARE(db.createdFile(), created ? path : QString());
    db.open();
    QCOMPARE(db.createdFile(), QString());
}

QTEST_GUILESS_MAIN(TestSqliteFile)
#include "tst_sqlitefile.moc"
