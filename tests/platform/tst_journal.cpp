/*
 * Checks the day journal against a fixed clock. Journal::open takes a base folder, and each write
 * adds a line stamped with Clock's time to the file Journal::dayFile names for that moment's date.
 * Failures go to a trouble handler, which init points at troubles_. init gives each test a fresh
 * temporary folder, fixes the clock at kSabah and installs the handler; cleanup closes the
 * journal, clears the handler and resets the clock. The tests read files back through dayLines and
 * compare whole lines, so the stamp, the folding of line breaks and the day a line lands in are
 * all pinned.
 */
#include "Clock.h"
#include "Journal.h"
#include "Messages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dolvera;

namespace {

// Its milliseconds show in each line's stamp, as "07:15:02.250"; tests move the clock from here
// with setFixed.
const QDateTime kSabah(QDate(2026, 3, 11), QTime(7, 15, 2, 250));

// Drops the empty piece after the final newline, so "a\nb\n" gives two lines; a missing file and
// an empty one both give an empty list.
QStringList dayLines(const QString& dir, const QDate& day) {
    QFile f(Journal::dayFile(dir, day));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

class TestJournal : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void linesOfOneDay();
    void nothingBeforeOpen();
    void newFileAtMidnight();
    void oldDaysRemovedAtOpen_data();
    void oldDaysRemovedAtOpen();
    void troubleSaidOnceAndDeskGoesOn_data();
    void troubleSaidOnceAndDeskGoesOn();
    void troubleBeforeHandlerIsKept();
    void messageBoxesJournaled();

  private:
    // Held by pointer so init can replace it: the assignment destroys the previous test's folder
    // and its files.
    std::unique_ptr<QTemporaryDir> dir_;
    // Every trouble text the handler received during the current test, in order.
    QStringList troubles_;
};

void TestJournal::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    troubles_.clear();
    Clock::setFixed(kSabah);
    Journal::setTroubleHandler([this](const QString& t) { troubles_ << t; });
}

void TestJournal::cleanup() {
    // Closing here means tests that never call close, or fail midway, leave no journal open for
    // the next test.
    Journal::close();
    Journal::setTroubleHandler({});
    Clock::reset();
}

void TestJournal::linesOfOneDay() {
    Journal::open(dir_->path());
    Journal::write(QStringLiteral("Hat: 3 MERKEZ-SAHİL"));
    // 61 s later is 07:16:03.250, showing that the stamp follows the clock at each write, not at
    // open.
    Clock::setFixed(kSabah.addSecs(61));
    // Both "\r\n" and a bare "\n" become " / ", so this entry stays one line in the file.
    Journal::write(QStringLiteral("Hata: iki\r\nsatır\nbir"));
    QCOMPARE(dayLines(dir_->path(), kSabah.date()),
             QStringList({QStringLiteral("07:15:02.250 Hat: 3 MERKEZ-SAHİL"),
                          QStringLiteral("07:16:03.250 Hata: iki / satır / bir")}));
    // A desk started again the same day goes on in the same file.
    Journal::close();
    // Reopening on the same day appends: the two earlier lines plus "Açılış" make three.
    Journal::open(dir_->path());
    Journal::write(QStringLiteral("Açılış"));
    QCOMPARE(dayLines(dir_->path(), kSabah.date()).size(), 3);
    QVERIFY(troubles_.isEmpty());
}

void TestJournal::nothingBeforeOpen() {
    // Written before any open: it must be dropped without creating the Kayit folder.
    Journal::write(QStringLiteral("erken"));
    QVERIFY(!QDir(dir_->filePath(QStringLiteral("Kayit"))).exists());
    Journal::open(dir_->path());
    Journal::close();
    // Writes after close are dropped too; the empty result also shows that open and close add no
    // line of their own.
    Journal::write(QStringLiteral("geç"));
    QVERIFY(dayLines(dir_->path(), kSabah.date()).isEmpty());
}

void TestJournal::newFileAtMidnight() {
    // Whole seconds give ".000" in the stamp.
    Clock::setFixed(QDateTime(kSabah.date(), QTime(23, 59, 59)));
    Journal::open(dir_->path());
    Journal::write(QStringLiteral("önce"));
    // The file is picked from each write's date, so the line after midnight needs no reopen to
    // reach the next day's file.
    Clock::setFixed(QDateTime(kSabah.date().addDays(1), QTime(0, 0, 1)));
    Journal::write(QStringLiteral("sonra"));
    QCOMPARE(dayLines(dir_->path(), kSabah.date()), QStringList{QStringLiteral("23:59:59.000 önce")});
    QCOMPARE(dayLines(dir_->path(), kSabah.date().addDays(1)),
             QStringList{QStringLiteral("00:00:01.000 sonra")});
}

// Counted back from kSabah's 2026-03-11: 2025-12-11 is 31 + 31 + 28 = 90 days back and kept,
// 2025-12-10 is 91 and removed. Names that are not a valid yyyy-MM-dd.log date are left alone.
void TestJournal::oldDaysRemovedAtOpen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("kept");
    QTest::newRow("today") << QStringLiteral("2026-03-11.log") << true;
    QTest::newRow("90 days back") << QStringLiteral("2025-12-11.log") << true;
    QTest::newRow("91 days back") << QStringLiteral("2025-12-10.log") << false;
    QTest::newRow("a year back") << QStringLiteral("2025-03-11.log") << false;
    QTest::newRow("not a day's name") << QStringLiteral("eski.log") << true;
    QTest::newRow("not a date") << QStringLiteral("2025-02-30.log") << true;
    QTest::newRow("someone's copy") << QStringLiteral("2025-01-01.log.txt") << true;
}

void TestJournal::oldDaysRemovedAtOpen() {
    QFETCH(QString, name);
    QFETCH(bool, kept);
    const QString kayit = dir_->filePath(QStringLiteral("Kayit"));
    // The folder and file must exist before open, since removal is checked right after open with
    // no write.
    QVERIFY(QDir().mkpath(kayit));
    QFile f(QDir(kayit).filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    Journal::open(dir_->path());
    QCOMPARE(QFile::exists(f.fileName()), kept);
}

// Each row gives a way to make the day file unwritable and text the trouble message must contain.
void TestJournal::troubleSaidOnceAndDeskGoesOn_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("disk full") << QStringLiteral("full") << QStringLiteral("No space left on device");
    QTest::newRow("folder cannot be made")
        << QStringLiteral("folder") << QStringLiteral("klasör oluşturulamadı");
}

void TestJournal::troubleSaidOnceAndDeskGoesOn() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    const QString kayit = dir_->filePath(QStringLiteral("Kayit"));
    if (fault == QLatin1String("full")) {
        // /dev/full answers every write with "no space left on device", as a full disk does.
        QVERIFY(QDir().mkpath(kayit));
        // QFile::link makes a symbolic link named as today's day file, so open and write reach
        // /dev/full.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), Journal::dayFile(dir_->path(), kSabah.date())));
    } else {
        // A plain file where the folder should be: the folder cannot be made, whoever runs the desk.
        QFile f(kayit);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Journal::open(dir_->path());
    // Three failing writes must produce a single trouble, not one per write.
    for (int i = 0; i < 3; ++i) Journal::write(QStringLiteral("Kart: 123"));
    QCOMPARE(troubles_.size(), 1);
    const QString& t = troubles_.first();
    // The message names the Kayit folder in native separators, carries the system's reason and
    // ends with a fixed sentence.
    QVERIFY2(t.startsWith(QStringLiteral("Kayıt dosyasına yazılamıyor: ") + QDir::toNativeSeparators(kayit)),
             qPrintable(t));
    QVERIFY2(t.contains(reason), qPrintable(t));
    QVERIFY(t.endsWith(QStringLiteral("Fiş verme devam ediyor, olaylar kaydedilmiyor.")));
}

// With no handler the trouble is held; installing one delivers it once, and installing again does
// not repeat it.
void TestJournal::troubleBeforeHandlerIsKept() {
    Journal::setTroubleHandler({});
    QFile f(dir_->filePath(QStringLiteral("Kayit")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    Journal::open(dir_->path());
    Journal::write(QStringLiteral("Açılış"));
    Journal::write(QStringLiteral("Hat: 3"));
    QVERIFY(troubles_.isEmpty());
    // The two writes before this still yield exactly one held trouble.
    Journal::setTroubleHandler([this](const QString& t) { troubles_ << t; });
    QCOMPARE(troubles_.size(), 1);
    Journal::setTroubleHandler([this](const QString& t) { troubles_ << t; });
    QCOMPARE(troubles_.size(), 1);
}

// Each message box call adds a stamped line with its label, and questions add " -> " and the
// answer. As the asserts show, the first question gets yes from answer(true) and the second gets
// no.
void TestJournal::messageBoxesJournaled() {
    Journal::open(dir_->path());
    MessageRecorder recorder;
    recorder.answer(true);
    Messages::error(QStringLiteral("Bağlantı koptu.\r\nTekrar deneyin."));
    Messages::warning(QStringLiteral("Dikkat"));
    Messages::information(QStringLiteral("Bilgi metni"));
    QVERIFY(Messages::question(QStringLiteral("Yazdırılsın mı?")));
    QVERIFY(!Messages::question(QStringLiteral("Silinsin mi?")));
    QCOMPARE(dayLines(dir_->path(), kSabah.date()),
             QStringList({QStringLiteral("07:15:02.250 Hata: Bağlantı koptu. / Tekrar deneyin."),
                          QStringLiteral("07:15:02.250 Uyarı: Dikkat"),
                          QStringLiteral("07:15:02.250 Bilgi: Bilgi metni"),
                          QStringLiteral("07:15:02.250 Soru: Yazdırılsın mı? -> Evet"),
                          QStringLiteral("07:15:02.250 Soru: Silinsin mi? -> Hayır")}));
}

QTEST_MAIN(TestJournal)
#include "tst_journal.moc"
