// The self-update: which versions are offered, the question, and the download of the updater from a
// real FTP server (pyftpdlib on 127.0.0.1) with its progress display, its failures and the earlier
// copy that a failure must leave in place.
#include "FtpServer.h"
#include "Guncelleme.h"
#include "Messages.h"
#include "Shell.h"
#include "TestDb.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

using namespace dolvera;

namespace {

// Tests the desk's self-update: how YeniVersiyonVar orders versions, how YeniVersiyonKontrol turns
// a database row into a question, and how DosyaIndir fetches the updater over FTP with its
// progress, failures, TLS fallbacks and cancellation. Masa builds a test database, a temporary
// program folder and an update panel inside a shown window, and hands them to Guncelleme. Each
// test starts its own FtpServer on the loopback address, puts the files it needs, and runs one
// call. It then checks what MessageRecorder caught, which files the folder holds, and the panel's
// bar and label. Shell::setHandler swaps the starting of the updater for a recording lambda and
// must be cleared before that lambda's captures go out of scope.
const QString kDosya = QString::fromLatin1(kGuncellemeDosyasi);
// Written as the earlier copy before a download. Finding exactly these bytes at the target
// afterwards shows that a failed or cancelled download left the copy untouched.
const QByteArray kEskiKopya = "the updater of the last update";

// Limits small enough for tests to reach quickly, wide enough for a loaded machine.
FtpLimits hizliSinirlar() {
    FtpLimits l;
    l.readTimeoutMs = 2000;
    // These numbers reappear in the expected messages. maxBytes of 1 MiB is the "sınır 1 MiB" that
    // a 1024*1024+1 byte file exceeds. lowSpeedSeconds 2 gives "2 saniyedir saniyede 1024 bayttan
    // az", and readTimeoutMs 2000 gives "2 saniyedir yanıt vermiyor".
    l.maxBytes = 1024 * 1024;
    l.lowSpeedSeconds = 2;
    l.totalSeconds = 120;
    return l;
}

// Gives lower-case hex, which is the form checksum files carry. It is also what SaglamaToplami
// returns; the upper-case row expects k.toLower().
QByteArray sha256Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Points at the loopback address, the server's own port and its user. The password defaults to the
// server's, so only the login-refused row passes another one.
FtpEndpoint endpoint(const FtpServer& s,
                     const QString& password = QString::fromLatin1(FtpServer::kPassword)) {
    return {QStringLiteral("127.0.0.1"), s.port(), QString::fromLatin1(FtpServer::kUser), password};
}

// An unopenable file yields "<missing>", so a test can compare absence like any content, e.g.
// after No to the question.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The program's folder with the update panel and the update, as the main window holds them.
struct Masa {
    // Its db is what Guncelleme reads the latest version from and what
    // versionCheckFailsWithoutDatabase closes.
    TestDb t;
    QTemporaryDir klasor;
    QWidget pencere;
    // Owned by pencere as its child and deleted with it; the raw pointer is never freed
    // separately.
    GuncellemePaneli* panel = new GuncellemePaneli(&pencere);
    // Declared after t and pencere, so it is destroyed before the database and the panel that it
    // holds by reference.
    std::unique_ptr<Guncelleme> g;
    // Counts calls to the kapat callback; after Yes to the question the desk expects exactly one.
    int kapatildi = 0;

    // g is built in the body because it needs the members above. kapat is replaced by a counter,
    // so closing the desk is only recorded. The window is shown so the panel can become visible
    // and take mouse clicks.
    explicit Masa(const FtpEndpoint& sunucu, const FtpLimits& sinirlar = hizliSinirlar()) {
        g = std::make_unique<Guncelleme>(*t.db, klasor.path(), *panel, sunucu, sinirlar);
        g->kapat = [this] { ++kapatildi; };
        pencere.show();
    }
    // The updater's place: kDosya inside the temporary folder, where downloads land and the
    // earlier copy is written.
    QString hedef() const { return klasor.filePath(kDosya); }
    // True only if the file opened and every byte of kEskiKopya was written.
    bool eskiKopyaKoy() {
        QFile f(hedef());
        return f.open(QIODevice::WriteOnly) && f.write(kEskiKopya) == kEskiKopya.size();
    }
    // Hidden files are listed too, so a leftover temporary or checksum file would make the
    // expected single entry kDosya fail.
    QStringList dosyalar() const { return QDir(klasor.path()).entryList(QDir::Files | QDir::Hidden); }
};

// A folder nobody may write into, root included (the immutable flag where permissions do not bind).
class YazilamazKlasor {
  public:
    // chmod 0555 removes the write bits, but root ignores them. If the probe can still write,
    // chattr +i is tried, and immutable_ records whether it worked, so the destructor only undoes
    // what was set.
    explicit YazilamazKlasor(const QString& path) : path_(path) {
        ::chmod(qPrintable(path_), 0555);
        if (yazilabilir()) immutable_ = QProcess::execute(QStringLiteral("chattr"), {"+i", path_}) == 0;
    }
    // The immutable flag is cleared before chmod because an immutable folder refuses attribute
    // changes too. Write access returns so QTemporaryDir can remove the folder.
    ~YazilamazKlasor() {
        if (immutable_) QProcess::execute(QStringLiteral("chattr"), {"-i", path_});
        ::chmod(qPrintable(path_), 0755);
    }
    // Creates and removes a probe file. The caller uses a true result to skip the test where
    // neither method locks the folder.
    bool yazilabilir() const {
        QFile probe(QDir(path_).filePath(QStringLiteral(".probe")));
        if (!probe.open(QIODevice::WriteOnly)) return false;
        probe.remove();
        return true;
    }

  private:
    QString path_;
    bool immutable_ = false;
};

}  // namespace

// Each private slot is one test; slots ending in _data supply the rows that the slot of the same
// name runs once each.
class TestGuncelleme : public QObject {
    Q_OBJECT
  private slots:
    void versionOffered_data() {
        QTest::addColumn<QString>("mevcut");
        QTest::addColumn<QString>("guncel");
        QTest::addColumn<bool>("offered");
        QTest::newRow("next build") << "2.1.1.8"
                                    << "2.1.1.9" << true;
        QTest::newRow("same version") << "2.1.1.8"
                                      << "2.1.1.8" << false;
        QTest::newRow("older") << "2.1.1.8"
                               << "2.1.1.7" << false;
        QTest::newRow("empty") << "2.1.1.8"
                               << "" << false;
        QTest::newRow("letter after the own version") << "2.1.1.8"
                                                      << "2.1.1.8a" << true;
        // Numbers, not characters: 10 follows 9.
        QTest::newRow("two-digit part") << "2.1.9.0"
                                        << "2.1.10.0" << true;
        QTest::newRow("two-digit part, older") << "2.1.10.0"
                                               << "2.1.9.0" << false;
        QTest::newRow("two-digit major") << "9.0.0.0"
                                         << "10.0.0.0" << true;
        QTest::newRow("leading zero, same") << "2.1.4.0"
                                            << "2.1.04.0" << false;
        QTest::newRow("missing parts count as 0") << "2.1.4.0"
                                                  << "2.1.4" << false;
        QTest::newRow("fewer parts, newer") << "2.1.4.0"
                                            << "2.2" << true;
        // A twenty-digit part is larger than any 64-bit integer, yet it must still compare as
        // newer. Parsing it into a fixed-size number must not decide the result.
        QTest::newRow("part beyond any integer") << "2.1.4.0"
                                                 << "2.1.4.99999999999999999999" << true;
        // The leading numbers decide first, the rest only between equal numbers.
        QTest::newRow("letter after an older number") << "2.1.10.0"
                                                      << "2.1.9.0b" << false;
        QTest::newRow("letter after a newer number") << "2.1.9.0"
                                                     << "2.1.10.0b" << true;
        QTest::newRow("letters, same numbers, newer") << "2.1.9.0a"
                                                      << "2.1.9.0b" << true;
        QTest::newRow("letters, same numbers, older") << "2.1.9.0b"
                                                      << "2.1.9.0a" << false;
        QTest::newRow("own letter, newer number") << "2.1.9.0b"
                                                  << "2.1.9.1" << true;
        QTest::newRow("letter inside, newer part after it") << "2.1.9.0"
                                                            << "2.1.9b.1" << true;
        // Not beginning with a number: characters, as the desk always compared.
        QTest::newRow("prefix letter") << "2.1.4.0"
                                       << "v2.1.5.0" << true;
        // Stray blanks in the database are no part of the version.
        QTest::newRow("blanks around a newer version") << "2.1.4.0"
                                                       << " 3.0.0.0 " << true;
        // The trailing blank is dropped, leaving the same version, so nothing is offered.
        QTest::newRow("blank after the same version") << "2.1.4.0"
                                                      << "2.1.4.0 " << false;
        QTest::newRow("tab before an older version") << "2.1.4.0"
                                                     << "\t2.1.3.0" << false;
        // Blanks alone are treated like an empty version: nothing is offered.
        QTest::newRow("blanks only") << "2.1.4.0"
                                     << "   " << false;
    }
    void versionOffered() {
        QFETCH(QString, mevcut);
        QFETCH(QString, guncel);
        // QTEST compares the result with this row's "offered" column.
        QTEST(YeniVersiyonVar(mevcut, guncel), "offered");
    }

    // What the database says decides whether the question comes; Yes fetches and starts the
    // updater and closes the desk, No leaves everything as it was.
    void versionCheck_data() {
        QTest::addColumn<QVariant>("latest");  // invalid: no row at all
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("asked");
        // Each row gives the stored version, the answer to a possible question, and whether a
        // question is expected.
        QTest::newRow("no row") << QVariant() << true << false;
        QTest::newRow("empty version") << QVariant(QString()) << true << false;
        // A QVariant typed as QString but null, bound as an SQL NULL rather than an empty string.
        QTest::newRow("NULL version") << QVariant(QMetaType(QMetaType::QString)) << true << false;
        QTest::newRow("same version") << QVariant(QStringLiteral("2.1.4.0")) << true << false;
        QTest::newRow("newer, No") << QVariant(QStringLiteral("2.1.10.0")) << false << true;
        QTest::newRow("newer, Yes") << QVariant(QStringLiteral("2.1.10.0")) << true << true;
        QTest::newRow("newer with blanks, Yes") << QVariant(QStringLiteral(" 2.1.10.0 ")) << true << true;
    }
    void versionCheck() {
        QFETCH(QVariant, latest);
        QFETCH(bool, yes);
        QFETCH(bool, asked);
        FtpServer server;
        QVERIFY(server.start());
        // The server holds a 5000-byte updater so that a Yes can be checked byte for byte.
        const QByteArray updater = sampleBytes(5000);
        QVERIFY(server.put(kDosya, updater));
        Masa m(endpoint(server));
        // Clears the table first, so the "no row" case really finds none; the other rows insert
        // exactly one row with Id 1.
        m.t.exec(QStringLiteral("DELETE FROM dbo.krv_tamsel_DUAL"));
        if (latest.isValid())
            m.t.exec(
                QStringLiteral("INSERT INTO dbo.krv_tamsel_DUAL (Id, DummyData, TamselVersiyon) VALUES (1, "
                               "'', :V)"),
                {{"V", latest}});

        MessageRecorder messages;
        // The recorder answers a question with Yes or No as the row says.
        messages.answer(yes);
        QStringList started;
        bool panelShown = false;
        // Records the started path and whether the panel was visible at that moment, and reports
        // the start as done. The panel must be shown while the updater starts and hidden
        // afterwards.
        Shell::setHandler([&](const QString& path) {
            started << path;
            panelShown = m.panel->isVisible();
            return true;
        });
        m.g->YeniVersiyonKontrol(QStringLiteral("2.1.4.0"));
        // Cleared right away, so no later call reaches a lambda whose captured locals are gone.
        Shell::setHandler({});

        // Expected wording, with \r\n line breaks and both versions filled in.
        const QString question = QStringLiteral(
            "DİKKAT! VESMO DOLVERA Programın yeni versiyonu var.\r\n(  Mevcut: 2.1.4.0   Güncel: 2.1.10.0  "
            ")\r\n   Şimdi yüklemek ister misiniz?");
        QCOMPARE(messages.texts(), asked ? QStringList{question} : QStringList());
        // Only a Yes to an asked question downloads, starts the updater from the target and calls
        // kapat once. In every other row the target is never created.
        const bool updated = asked && yes;
        QCOMPARE(started, updated ? QStringList{m.hedef()} : QStringList());
        QCOMPARE(panelShown, updated);
        QCOMPARE(m.kapatildi, updated ? 1 : 0);
        QCOMPARE(contents(m.hedef()), updated ? updater : QByteArray("<missing>"));
        QVERIFY(!m.panel->isVisible());
    }

    void versionCheckFailsWithoutDatabase() {
        // An empty endpoint is enough: the database error must come before any connection.
        Masa m(FtpEndpoint{});
        m.t.db->close();
        MessageRecorder messages;
        // A closed database makes YeniVersiyonKontrol throw DbError, and no message box is shown.
        QVERIFY_THROWS_EXCEPTION(DbError, m.g->YeniVersiyonKontrol(QStringLiteral("2.1.4.0")));
        QCOMPARE(messages.texts(), QStringList());
    }

    // The bar's range is 3000 whatever the file's size, so both reach the end; the file arrives
    // byte for byte and takes the place of an earlier copy. A checksum file beside it that matches
    // lets it in, also where the server names no size.
    void download_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("earlierCopy");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("checksumLine");  // %1: the file's sha256
        QTest::newRow("a few KiB") << 5 * 1024 << false << QStringList() << "";
        QTest::newRow("a few hundred KiB over an earlier copy") << 300 * 1024 << true << QStringList() << "";
        // 1500 bytes is below the range of 3000, so the bar ends at 1500 and the label at
        // 1500*100/3000 = 50%.
        QTest::newRow("smaller than the bar's range") << 1500 << false << QStringList() << "";
        QTest::newRow("checksum matches") << 40 * 1024 << true << QStringList() << "%1  KRV_Update21.exe\n";
        // --no-size keeps the server from naming the file's size. The checksum line uses the
        // binary mark and CRLF, and it alone shows the file complete.
        QTest::newRow("checksum matches, no size named")
            << 40 * 1024 << true << QStringList{"--no-size"} << "%1 *KRV_Update21.exe\r\n";
    }
    void download() {
        QFETCH(int, size);
        QFETCH(bool, earlierCopy);
        QFETCH(QStringList, options);
        QFETCH(QString, checksumLine);
        FtpServer server;
        QVERIFY(server.start(options));
        const QByteArray updater = sampleBytes(size, size);
        QVERIFY(server.put(kDosya, updater));
        if (!checksumLine.isEmpty())
            QVERIFY(server.put(kDosya + ".sha256",
                               checksumLine.arg(QString::fromLatin1(sha256Hex(updater))).toUtf8()));
        Masa m(endpoint(server));
        if (earlierCopy) QVERIFY(m.eskiKopyaKoy());
        m.panel->ProgressBar1->setRange(0, 100);  // WorkBegin sets the range, whatever it was

        MessageRecorder messages;
        QCOMPARE(m.g->DosyaIndir(kDosya), Guncelleme::Indirme::Tamam);
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(contents(m.hedef()), updater);
        // The folder holds only the updater; neither the checksum file nor a temporary file is
        // kept.
        QCOMPARE(m.dosyalar(), QStringList{kDosya});
        QCOMPARE(m.panel->ProgressBar1->maximum(), 3000);
        // The bar counts received bytes up to its range: 307200 bytes leave it at 3000 and "100%",
        // while 1500 bytes leave it at 1500 and "50%".
        QCOMPARE(m.panel->ProgressBar1->value(), std::min(size, 3000));
        QCOMPARE(m.panel->Label1->text(), QStringLiteral("%1%").arg(std::min(size, 3000) * 100 / 3000));
    }

    void checksumLine_data() {
        // h is a valid lower-case hash. k is half lower-case and half upper-case, and its expected
        // result is all lower-case.
        const QByteArray h(64, 'a');
        const QByteArray k = QByteArray(32, 'b') + QByteArray(32, 'C');
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("sum");
        QTest::newRow("as sha256sum writes it") << h + "  KRV_Update21.exe\n" << h;
        QTest::newRow("binary mark, CRLF, upper case") << k + " *KRV_Update21.exe\r\n" << k.toLower();
        QTest::newRow("name in another case") << h + "  krv_update21.EXE" << h;
        QTest::newRow("with a folder") << h + "  dist/KRV_Update21.exe\n" << h;
        QTest::newRow("the checksum alone") << h + "\n" << h;
        // A UTF-8 byte order mark before the first line must not hide the checksum.
        QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + h + "  KRV_Update21.exe\n" << h;
        // Among several lines, the one naming KRV_Update21.exe is chosen, even when another file's
        // line comes first.
        QTest::newRow("several files") << k + "  KRV_Setup.exe\n" + h + "  KRV_Update21.exe\n" << h;
        // An empty result means no usable checksum for the file: another file's line, a wrong
        // length, non-hex characters or no text.
        QTest::newRow("another file only") << h + "  KRV_Setup.exe\n" << QByteArray();
        QTest::newRow("checksum too short") << h.left(63) + "  KRV_Update21.exe\n" << QByteArray();
        QTest::newRow("not hexadecimal") << QByteArray(64, 'g') + "  KRV_Update21.exe\n" << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void checksumLine() {
        QFETCH(QByteArray, text);
        // SaglamaToplami takes the file's text and the wanted file name.
        QTEST(SaglamaToplami(text, kDosya), "sum");
    }

    void progressDisplay_data() {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        QTest::newRow("start") << qint64(0) << 0 << "0%";
        // 2999*100/3000 is 99.96; integer division rounds it down to "99%".
        QTest::newRow("rounds down") << qint64(2999) << 2999 << "99%";
        QTest::newRow("end of the range") << qint64(3000) << 3000 << "100%";
        // Five billion does not fit in an int, so the count is a qint64. The bar still stops at
        // 3000 and the label at "100%".
        QTest::newRow("beyond the range") << qint64(5'000'000'000) << 3000 << "100%";
    }
    void progressDisplay() {
        QFETCH(qint64, received);
        GuncellemePaneli panel;
        // The panel's starting name and text are checked before any progress changes them.
        QCOMPARE(panel.objectName(), QStringLiteral("pnlUpdate"));
        QCOMPARE(panel.Label1->text(), QStringLiteral("Yeni Program yüklenecek..."));
        // WorkBegin gets the same count here only so it sets the range; Work then moves the bar.
        panel.IdFTP1WorkBegin(received);
        panel.IdFTP1Work(received);
        QTEST(panel.ProgressBar1->value(), "position");
        QTEST(panel.Label1->text(), "label");
    }

    // Every failure is said with its reason; the earlier copy stays as it was and no half file is
    // left behind. A stalled, dripping or endless server ends at its limit while the window keeps
    // handling events; a file that cannot be told complete never replaces the earlier copy.
    void failedDownload_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("size");  // -1: not on the server
        QTest::addColumn<QByteArray>("checksumFile");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<int>("lowSpeedSeconds");
        QTest::addColumn<int>("totalSeconds");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("label");
        // Rows that wait for seconds, during which the timer in failedDownload must keep ticking.
        QTest::addColumn<bool>("stalls");
        const QString start = QStringLiteral("Yeni Program yüklenecek...");
        const QString pw = QString::fromLatin1(FtpServer::kPassword);
        const int size = 200 * 1024;
        // The checksum of the whole 200 KiB file, so a copy cut at 100000 bytes cannot match it.
        const QByteArray wholeSum = sha256Hex(sampleBytes(size)) + "  KRV_Update21.exe\n";
        const QString slow = QStringLiteral(
            "Sunucudan veri gelmiyor ya da çok yavaş geliyor: 2 saniyedir saniyede 1024 bayttan az (");
        const QString tooLarge = QStringLiteral("Dosya çok büyük: KRV_Update21.exe (sınır 1 MiB)");
        const QString mismatch =
            QStringLiteral("Dosya sağlama toplamını tutmuyor, bozuk ya da eksik gelmiş: KRV_Update21.exe");
        // Defaults for the rows it adds: the right password, a 200 KiB file, no checksum file, a
        // writable folder, limits of 2 and 120 seconds, and no tick check.
        auto row = [&](const char* name, const QStringList& options, const QString& reason,
                       const QString& label) -> QTestData& {
            return QTest::newRow(name)
                   << options << pw << size << QByteArray() << true << 2 << 120 << reason << label << false;
        };
        QTest::newRow("login refused")
            << QStringList() << "yanlis" << size << QByteArray() << true << 2 << 120
            << "Sunucu kullanıcı adını veya şifreyi kabul etmedi (" << start << false;
        QTest::newRow("file missing") << QStringList() << pw << -1 << QByteArray() << true << 2 << 120
                                      << "Sunucuda dosya bulunamadı: KRV_Update21.exe (" << start << false;
        QTest::newRow("folder not writable") << QStringList() << pw << size << QByteArray() << false << 2
                                             << 120 << "Klasöre yazılamıyor: " << start << false;
        // 1000 bytes arrive before the stall, so the label stops at 1000*100/3000 = 33%.
        QTest::newRow("stalls after 1000 bytes") << QStringList{"--stall-after", "1000"} << pw << size
                                                 << QByteArray() << true << 2 << 120 << slow << "33%" << true;
        QTest::newRow("drips a byte at a time") << QStringList{"--drip"} << pw << size << QByteArray() << true
                                                << 2 << 120 << slow << "0%" << true;
        // A low-speed limit of 600 seconds leaves only the 3-second overall limit to end the
        // dripping download.
        QTest::newRow("drips past the overall limit")
            << QStringList{"--drip"} << pw << size << QByteArray() << true << 600 << 3
            << "İndirme 3 saniye içinde bitmedi: KRV_Update21.exe"
            << "0%" << true;
        QTest::newRow("takes the connection, never answers")
            << QStringList{"--no-greeting"} << pw << size << QByteArray() << true << 2 << 120
            << "Zaman aşımı: sunucu 2 saniyedir yanıt vermiyor (" << start << true;
        QTest::newRow("greets with something else")
            << QStringList{"--garbage-greeting"} << pw << size << QByteArray() << true << 2 << 120
            << "Sunucu bir FTP sunucusu gibi yanıt vermiyor, gelen: \"SSH-2.0-OpenSSH_9.2p1\" (" << start
            << true;
        // A zero-byte file on the server is refused as empty; it is not taken as a finished
        // download.
        QTest::newRow("empty file") << QStringList() << pw << 0 << QByteArray() << true << 2 << 120
                                    << "Sunucudaki dosya boş: KRV_Update21.exe"
                                    << "0%" << false;
        // 100000 of 204800 bytes arrive; the named size shows the file is short. The label shows
        // 100% because more than 3000 bytes came.
        row("cut short, size named", {"--cut-after", "100000"}, "Dosya eksik geldi: KRV_Update21.exe (",
            "100%");
        row("cut short, no size named", {"--no-size", "--cut-after", "100000"},
            "Dosyanın tam gelip gelmediği anlaşılamadı: sunucu boyunu bildirmedi, sağlama dosyası da yok: "
            "KRV_Update21.exe",
            "100%");
        QTest::newRow("cut short, no size named, checksum")
            << QStringList{"--no-size", "--cut-after", "100000"} << pw << size << wholeSum << true << 2 << 120
            << mismatch << "100%" << false;
        QTest::newRow("checksum of other bytes")
            << QStringList() << pw << size << sha256Hex("other") + " *KRV_Update21.exe\n"
            << true << 2 << 120 << mismatch << "100%" << false;
        // An unreadable checksum file fails before the updater is fetched, so the label keeps its
        // starting text.
        QTest::newRow("checksum file not understood")
            << QStringList() << pw << size << QByteArray("<html>not found</html>") << true << 2 << 120
            << "Sağlama dosyası anlaşılamadı: KRV_Update21.exe.sha256" << start << false;
        // One byte over maxBytes, refused from the named size before any data counts, so the label
        // reads 0%.
        QTest::newRow("larger than the limit, size named")
            << QStringList() << pw << 1024 * 1024 + 1 << QByteArray() << true << 2 << 120 << tooLarge << "0%"
            << false;
        // Without a named size, the endless stream is stopped once it passes maxBytes, with the
        // same message.
        row("endless, no size named", {"--no-size", "--endless"}, tooLarge, "100%");
    }
    void failedDownload() {
        QFETCH(QStringList, options);
        QFETCH(QString, password);
        QFETCH(int, size);
        QFETCH(QByteArray, checksumFile);
        QFETCH(bool, writable);
        QFETCH(int, lowSpeedSeconds);
        QFETCH(int, totalSeconds);
        QFETCH(QString, reason);
        QFETCH(QString, label);
        QFETCH(bool, stalls);
        FtpServer server;
        QVERIFY(server.start(options));
        // A size of -1 leaves the updater off the server for the "file missing" row.
        if (size >= 0) QVERIFY(server.put(kDosya, sampleBytes(size)));
        if (!checksumFile.isEmpty()) QVERIFY(server.put(kDosya + ".sha256", checksumFile));
        FtpLimits limits = hizliSinirlar();
        limits.lowSpeedSeconds = lowSpeedSeconds;
        limits.totalSeconds = totalSeconds;
        Masa m(endpoint(server, password), limits);
        // The earlier copy is written before the folder is locked, so it is there for the checks
        // that follow.
        QVERIFY(m.eskiKopyaKoy());
        std::unique_ptr<YazilamazKlasor> kilit;
        if (!writable) {
            kilit = std::make_unique<YazilamazKlasor>(m.klasor.path());
            // Skips rather than fails where neither chmod nor chattr stops writing.
            if (kilit->yazilabilir()) QSKIP("no way to make a folder unwritable here");
        }

        int ticks = 0;
        // Ticks every 100 ms only if events are handled during DosyaIndir; 10 ticks mean about a
        // second of a responsive window.
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(100);
        MessageRecorder messages;
        QCOMPARE(m.g->DosyaIndir(kDosya), Guncelleme::Indirme::Hata);
        kilit.reset();

        QCOMPARE(messages.texts().size(), 1);
        // startsWith, because many reasons end in "(" and are followed by a detail that varies.
        QVERIFY2(messages.texts().first().startsWith(QStringLiteral("HATA Oluştu: ") + reason),
                 qPrintable(messages.texts().first()));
        QCOMPARE(messages.kinds(), QList<Messages::Kind>{Messages::Kind::Error});
        QCOMPARE(contents(m.hedef()), kEskiKopya);
        // The folder holds only the earlier copy: no half-written file was left beside it.
        QCOMPARE(m.dosyalar(), QStringList{kDosya});
        QCOMPARE(m.panel->Label1->text(), label);
        // The desk was not frozen: its timer kept ticking through the seconds of waiting.
        if (stalls) QVERIFY2(ticks >= 10, qPrintable(QStringLiteral("%1 ticks").arg(ticks)));
    }

    void refusedConnection() {
        // Binds a free loopback port and closes the listener at the end of the block, so nothing
        // accepts connections there and the connection is refused.
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        // User and password do not matter; the connection fails before any login.
        Masa m({QStringLiteral("127.0.0.1"), port, QStringLiteral("u"), QStringLiteral("p")});
        MessageRecorder messages;
        m.g->DosyaIndir(kDosya);
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY2(messages.texts().first().startsWith(
                     QStringLiteral("HATA Oluştu: Güncelleme sunucusuna bağlanılamadı (")),
                 qPrintable(messages.texts().first()));
    }

    // TLS protects the login wherever the server can do it. Behind a router that must rewrite the
    // PORT command (--nat), the channel is cleared after the login where the server agrees (CCC);
    // where it does not, the data connection that never comes is followed by one plain session.
    // A server that says yes to TLS without being able to is still served in plain FTP. Each fetch
    // reads the checksum file first (missing here), then the updater.
    void tls_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("commands");  // PASS, CCC, EPRT, PORT and RETR as the server saw them
        QTest::addColumn<QString>("reason");        // empty: the download succeeds
        // Prefixes each line with its session number: session(2, {"tls PASS"}) gives {"2 tls
        // PASS"}.
        auto session = [](int n, const QStringList& lines) {
            QStringList out;
            for (const QString& line : lines) out << QString::number(n) + QLatin1Char(' ') + line;
            return out;
        };
        const QStringList encrypted = {"tls PASS", "tls CCC", "tls EPRT", "tls RETR"};
        const QStringList cleared = {"tls PASS", "tls CCC", "plain EPRT", "plain RETR"};
        const QStringList plain = {"plain PASS", "plain EPRT", "plain RETR"};
        // The checksum file is missing, which the answer to SIZE says before any RETR.
        auto checksum = [&](int n, const QStringList& lines) { return session(n, lines.mid(0, 3)); };
        QTest::newRow("server requires TLS")
            << QStringList{"--tls"} << checksum(1, encrypted) + session(2, encrypted) << "";
        // No watched command of session 1 is expected, so the lines start at session 2; that
        // session's checksum fetch ends after PASS and EPRT.
        QTest::newRow("server says yes to TLS, cannot do it")
            << QStringList{"--broken-tls"} << checksum(2, plain).mid(0, 2) + session(3, plain) << "";
        QTest::newRow("router, server clears the channel after the login")
            << QStringList{"--tls", "--ccc", "--nat"} << checksum(1, cleared) + session(2, cleared) << "";
        // Session 2 gets no data connection through the router while encrypted, so session 3
        // repeats the download in plain FTP and succeeds.
        QTest::newRow("router, TLS offered without CCC: once more in plain FTP")
            << QStringList{"--tls-optional", "--nat"}
            << checksum(1, encrypted) + session(2, encrypted) + session(3, plain) << "";
        // With TLS required there is no plain retry, and the download fails with the
        // data-connection message.
        QTest::newRow("router, TLS required without CCC")
            << QStringList{"--tls", "--nat"} << checksum(1, encrypted) + session(2, encrypted)
            << "Sunucu masaya veri bağlantısı kuramadı (";
    }
    void tls() {
        QFETCH(QStringList, options);
        QFETCH(QString, reason);
        FtpServer server;
        QVERIFY(server.start(options));
        const QByteArray updater = sampleBytes(40 * 1024, 7);
        QVERIFY(server.put(kDosya, updater));
        Masa m(endpoint(server));
        QVERIFY(m.eskiKopyaKoy());
        MessageRecorder messages;
        m.g->DosyaIndir(kDosya);
        if (reason.isEmpty()) {
            QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join('\n')));
            QCOMPARE(contents(m.hedef()), updater);
        } else {
            QCOMPARE(messages.texts().size(), 1);
            QVERIFY2(messages.texts().first().startsWith(QStringLiteral("HATA Oluştu: ") + reason),
                     qPrintable(messages.texts().first()));
            QCOMPARE(contents(m.hedef()), kEskiKopya);
        }
        // Keeps only log lines ending in one of the watched commands, in the order the server
        // logged them.
        static const QRegularExpression watched(QStringLiteral(" (PASS|CCC|EPRT|PORT|RETR)$"));
        QTEST(server.commands().filter(watched), "commands");
    }

    // Vazgeç ends the download: the earlier copy stays, the temporary file goes, nothing is started
    // and the desk goes on. Meanwhile no other input reaches the window, which cannot be closed;
    // another window (a message box a timer opened) still takes its clicks.
    void cancel() {
        FtpServer server;
        // A dripping server keeps the download in progress long enough to be cancelled.
        QVERIFY(server.start({"--drip"}));
        QVERIFY(server.put(kDosya, sampleBytes(64 * 1024)));
        FtpLimits limits = hizliSinirlar();
        limits.lowSpeedSeconds = 600;  // only Vazgeç ends this one
        Masa m(endpoint(server), limits);
        QVERIFY(m.eskiKopyaKoy());
        // A child of the desk window whose clicks must be ignored while the download runs.
        auto* other = new QPushButton(QStringLiteral("Fiş Ver"), &m.pencere);
        other->show();
        int otherClicks = 0;
        connect(other, &QPushButton::clicked, [&] { ++otherClicks; });
        // A separate top-level window, like a message box, whose click must still get through.
        QPushButton box(QStringLiteral("Tamam"));
        box.show();
        int boxClicks = 0;
        connect(&box, &QPushButton::clicked, [&] { ++boxClicks; });

        QStringList started;
        Shell::setHandler([&](const QString& path) {
            started << path;
            return true;
        });
        bool stillOpen = false;
        QTimer probe;
        // Polls every 20 ms until the label reads "0%", which means data has started. It then
        // tries the blocked button, the other window and closing the desk, and clicks Vazgeç last.
        connect(&probe, &QTimer::timeout, [&] {
            if (m.panel->Label1->text() != QStringLiteral("0%")) return;  // not in the data yet
            probe.stop();
            QTest::mouseClick(other, Qt::LeftButton);
            QTest::mouseClick(&box, Qt::LeftButton);
            m.pencere.close();
            stillOpen = m.pencere.isVisible();
            QTest::mouseClick(m.panel->btnVazgec, Qt::LeftButton);
        });
        probe.start(20);
        MessageRecorder messages;
        // YeniVersiyonYukle returns only after the download has ended, here through Vazgeç.
        m.g->YeniVersiyonYukle();
        Shell::setHandler({});

        // A stopped probe shows the lambda reached the clicks and Vazgeç.
        QVERIFY(!probe.isActive());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Güncelleme iptal edildi.")});
        QCOMPARE(messages.kinds(), QList<Messages::Kind>{Messages::Kind::Information});
        QCOMPARE(started, QStringList());
        QCOMPARE(m.kapatildi, 0);
        QCOMPARE(contents(m.hedef()), kEskiKopya);
        QCOMPARE(m.dosyalar(), QStringList{kDosya});
        QVERIFY(!m.panel->isVisible());
        QVERIFY(stillOpen);
        QCOMPARE(otherClicks, 0);
        QCOMPARE(boxClicks, 1);
        // The desk takes its input again.
        QTest::mouseClick(other, Qt::LeftButton);
        QCOMPARE(otherClicks, 1);
    }

    void endpointFromEnvironment_data() {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QString>("expectedHost");
        QTest::addColumn<int>("expectedPort");
        // An unset variable leaves the compiled-in server: localhost on port 21.
        QTest::newRow("compiled in") << QByteArray() << "localhost" << 21;
        QTest::newRow("host") << QByteArray("ftp.example.net") << "ftp.example.net" << 21;
        // "host:port" is split at the colon, and the port is read as a number.
        QTest::newRow("host and port") << QByteArray("10.0.0.9:2121") << "10.0.0.9" << 2121;
    }
    void endpointFromEnvironment() {
        QFETCH(QByteArray, host);
        if (host.isEmpty())
            qunsetenv("DOLVERA_UPDATE_HOST");
        else
            qputenv("DOLVERA_UPDATE_HOST", host);
        qputenv("DOLVERA_UPDATE_USER", "bakim");
        // An empty password must reach the endpoint as a null QString, as the last comparison
        // expects.
        qputenv("DOLVERA_UPDATE_PASSWORD", "");
        const FtpEndpoint e = guncellemeSunucusu();
        // The variables are removed before any comparison, so a failing QTEST, which returns from
        // the test, cannot leave them set for later tests.
        qunsetenv("DOLVERA_UPDATE_HOST");
        qunsetenv("DOLVERA_UPDATE_USER");
        qunsetenv("DOLVERA_UPDATE_PASSWORD");
        QTEST(e.host, "expectedHost");
        QTEST(e.port, "expectedPort");
        QCOMPARE(e.user, QStringLiteral("bakim"));
        QCOMPARE(e.password, QString());
    }
};

// QTEST_MAIN creates the application object and runs the private slots of TestGuncelleme as tests.
QTEST_MAIN(TestGuncelleme)
#include "tst_guncelleme.moc"
