// The self-update: which versions are offered, the question, and the download of the updater from a
// real FTP server (pyftpdlib on 127.0.0.1) with its progress display, its failures and the earlier
// copy that a failure must leave in place.
#include "FtpServer.h"
#include "Guncelleme.h"
#include "Messages.h"
#include "Shell.h"
#include "TestDb.h"

#include <QLabel>
#include <QProgressBar>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

using namespace dolvera;

namespace {

const QString kDosya = QString::fromLatin1(kGuncellemeDosyasi);
const QByteArray kEskiKopya = "the updater of the last update";

FtpEndpoint endpoint(const FtpServer& s,
                     const QString& password = QString::fromLatin1(FtpServer::kPassword)) {
    return {QStringLiteral("127.0.0.1"), s.port(), QString::fromLatin1(FtpServer::kUser), password};
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The program's folder with the update panel and the update, as the main window holds them.
struct Masa {
    TestDb t;
    QTemporaryDir klasor;
    QWidget pencere;
    GuncellemePaneli* panel = new GuncellemePaneli(&pencere);
    std::unique_ptr<Guncelleme> g;
    int kapatildi = 0;

    explicit Masa(const FtpEndpoint& sunucu) {
        g = std::make_unique<Guncelleme>(*t.db, klasor.path(), *panel, sunucu);
        g->kapat = [this] { ++kapatildi; };
        pencere.show();
    }
    QString hedef() const { return klasor.filePath(kDosya); }
    bool eskiKopyaKoy() {
        QFile f(hedef());
        return f.open(QIODevice::WriteOnly) && f.write(kEskiKopya) == kEskiKopya.size();
    }
    QStringList dosyalar() const { return QDir(klasor.path()).entryList(QDir::Files | QDir::Hidden); }
};

// A folder nobody may write into, root included (the immutable flag where permissions do not bind).
class YazilamazKlasor {
  public:
    explicit YazilamazKlasor(const QString& path) : path_(path) {
        ::chmod(qPrintable(path_), 0555);
        if (yazilabilir()) immutable_ = QProcess::execute(QStringLiteral("chattr"), {"+i", path_}) == 0;
    }
    ~YazilamazKlasor() {
        if (immutable_) QProcess::execute(QStringLiteral("chattr"), {"-i", path_});
        ::chmod(qPrintable(path_), 0755);
    }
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
        QTest::newRow("part beyond any integer") << "2.1.4.0"
                                                 << "2.1.4.99999999999999999999" << true;
        // Not a dotted number: characters, as the desk always compared.
        QTest::newRow("letter in a part") << "2.1.10.0"
                                          << "2.1.9.0b" << true;
        QTest::newRow("prefix letter") << "2.1.4.0"
                                       << "v2.1.5.0" << true;
        QTest::newRow("blank sorts first") << "2.1.4.0"
                                           << " 3.0.0.0" << false;
    }
    void versionOffered() {
        QFETCH(QString, mevcut);
        QFETCH(QString, guncel);
        QTEST(YeniVersiyonVar(mevcut, guncel), "offered");
    }

    // What the database says decides whether the question comes; Yes fetches and starts the
    // updater and closes the desk, No leaves everything as it was.
    void versionCheck_data() {
        QTest::addColumn<QVariant>("latest");  // invalid: no row at all
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("asked");
        QTest::newRow("no row") << QVariant() << true << false;
        QTest::newRow("empty version") << QVariant(QString()) << true << false;
        QTest::newRow("NULL version") << QVariant(QMetaType(QMetaType::QString)) << true << false;
        QTest::newRow("same version") << QVariant(QStringLiteral("2.1.4.0")) << true << false;
        QTest::newRow("newer, No") << QVariant(QStringLiteral("2.1.10.0")) << false << true;
        QTest::newRow("newer, Yes") << QVariant(QStringLiteral("2.1.10.0")) << true << true;
    }
    void versionCheck() {
        QFETCH(QVariant, latest);
        QFETCH(bool, yes);
        QFETCH(bool, asked);
        FtpServer server;
        QVERIFY(server.start());
        const QByteArray updater = sampleBytes(5000);
        QVERIFY(server.put(kDosya, updater));
        Masa m(endpoint(server));
        m.t.exec(QStringLiteral("DELETE FROM dbo.krv_tamsel_DUAL"));
        if (latest.isValid())
            m.t.exec(
                QStringLiteral("INSERT INTO dbo.krv_tamsel_DUAL (Id, DummyData, TamselVersiyon) VALUES (1, "
                               "'', :V)"),
                {{"V", latest}});

        MessageRecorder messages;
        messages.answer(yes);
        QStringList started;
        bool panelShown = false;
        Shell::setHandler([&](const QString& path) {
            started << path;
            panelShown = m.panel->isVisible();
            return true;
        });
        m.g->YeniVersiyonKontrol(QStringLiteral("2.1.4.0"));
        Shell::setHandler({});

        const QString question = QStringLiteral(
            "DİKKAT! VESMO DOLVERA Programın yeni versiyonu var.\r\n(  Mevcut: 2.1.4.0   Güncel: 2.1.10.0  "
            ")\r\n   Şimdi yüklemek ister misiniz?");
        QCOMPARE(messages.texts(), asked ? QStringList{question} : QStringList());
        const bool updated = asked && yes;
        QCOMPARE(started, updated ? QStringList{m.hedef()} : QStringList());
        QCOMPARE(panelShown, updated);
        QCOMPARE(m.kapatildi, updated ? 1 : 0);
        QCOMPARE(contents(m.hedef()), updated ? updater : QByteArray("<missing>"));
        QVERIFY(!m.panel->isVisible());
    }

    void versionCheckFailsWithoutDatabase() {
        Masa m(FtpEndpoint{});
        m.t.db->close();
        MessageRecorder messages;
        QVERIFY_THROWS_EXCEPTION(DbError, m.g->YeniVersiyonKontrol(QStringLiteral("2.1.4.0")));
        QCOMPARE(messages.texts(), QStringList());
    }

    // The bar's range is 3000 whatever the file's size, so both reach the end; the file arrives
    // byte for byte and takes the place of an earlier copy.
    void download_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("earlierCopy");
        QTest::newRow("a few KiB") << 5 * 1024 << false;
        QTest::newRow("a few hundred KiB over an earlier copy") << 300 * 1024 << true;
        QTest::newRow("smaller than the bar's range") << 1500 << false;
    }
    void download() {
        QFETCH(int, size);
        QFETCH(bool, earlierCopy);
        FtpServer server;
        QVERIFY(server.start());
        const QByteArray updater = sampleBytes(size, size);
        QVERIFY(server.put(kDosya, updater));
        Masa m(endpoint(server));
        if (earlierCopy) QVERIFY(m.eskiKopyaKoy());
        m.panel->ProgressBar1->setRange(0, 100);  // WorkBegin sets the range, whatever it was

        MessageRecorder messages;
        m.g->DosyaIndir(kDosya);
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(contents(m.hedef()), updater);
        QCOMPARE(m.dosyalar(), QStringList{kDosya});
        QCOMPARE(m.panel->ProgressBar1->maximum(), 3000);
        QCOMPARE(m.panel->ProgressBar1->value(), std::min(size, 3000));
        QCOMPARE(m.panel->Label1->text(), QStringLiteral("%1%").arg(std::min(size, 3000) * 100 / 3000));
    }

    void progressDisplay_data() {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        QTest::newRow("start") << qint64(0) << 0 << "0%";
        QTest::newRow("rounds down") << qint64(2999) << 2999 << "99%";
        QTest::newRow("end of the range") << qint64(3000) << 3000 << "100%";
        QTest::newRow("beyond the range") << qint64(5'000'000'000) << 3000 << "100%";
    }
    void progressDisplay() {
        QFETCH(qint64, received);
        GuncellemePaneli panel;
        QCOMPARE(panel.objectName(), QStringLiteral("pnlUpdate"));
        QCOMPARE(panel.Label1->text(), QStringLiteral("Yeni Program yüklenecek..."));
        panel.IdFTP1WorkBegin(received);
        panel.IdFTP1Work(received);
        QTEST(panel.ProgressBar1->value(), "position");
        QTEST(panel.Label1->text(), "label");
    }

    // Every failure is said with its reason; the earlier copy stays as it was and no half file is
    // left behind. A stalled server ends with the time-out while the window keeps handling events.
    void failedDownload_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("stalls");
        const QString start = QStringLiteral("Yeni Program yüklenecek...");
        const QString pw = QString::fromLatin1(FtpServer::kPassword);
        QTest::newRow("login refused")
            << QStringList() << "yanlis" << true << true
            << "Sunucu kullanıcı adını veya şifreyi kabul etmedi (" << start << false;
        QTest::newRow("file missing") << QStringList() << pw << false << true
                                      << "Sunucuda dosya bulunamadı: KRV_Update21.exe (" << start << false;
        QTest::newRow("stalls after 1000 bytes") << QStringList{"--stall-after", "1000"} << pw << true << true
                                                 << "Zaman aşımı: sunucu 10 saniyedir yanıt vermiyor ("
                                                 << "33%" << true;
        QTest::newRow("takes the connection, never answers")
            << QStringList{"--no-greeting"} << pw << true << true
            << "Zaman aşımı: sunucu 10 saniyedir yanıt vermiyor (" << start << true;
        QTest::newRow("folder not writable")
            << QStringList() << pw << true << false << "Klasöre yazılamıyor: " << start << false;
    }
    void failedDownload() {
        QFETCH(QStringList, options);
        QFETCH(QString, password);
        QFETCH(bool, onServer);
        QFETCH(bool, writable);
        QFETCH(QString, reason);
        QFETCH(QString, label);
        QFETCH(bool, stalls);
        FtpServer server;
        QVERIFY(server.start(options));
        if (onServer) QVERIFY(server.put(kDosya, sampleBytes(200 * 1024)));
        Masa m(endpoint(server, password));
        QVERIFY(m.eskiKopyaKoy());
        std::unique_ptr<YazilamazKlasor> kilit;
        if (!writable) {
            kilit = std::make_unique<YazilamazKlasor>(m.klasor.path());
            if (kilit->yazilabilir()) QSKIP("no way to make a folder unwritable here");
        }

        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(100);
        MessageRecorder messages;
        m.g->DosyaIndir(kDosya);
        kilit.reset();

        QCOMPARE(messages.texts().size(), 1);
        QVERIFY2(messages.texts().first().startsWith(QStringLiteral("HATA Oluştu: ") + reason),
                 qPrintable(messages.texts().first()));
        QCOMPARE(messages.kinds(), QList<Messages::Kind>{Messages::Kind::Error});
        QCOMPARE(contents(m.hedef()), kEskiKopya);
        QCOMPARE(m.dosyalar(), QStringList{kDosya});
        QCOMPARE(m.panel->Label1->text(), label);
        // The desk was not frozen: its timer kept ticking through the ten seconds of waiting.
        if (stalls) QVERIFY2(ticks >= 10, qPrintable(QStringLiteral("%1 ticks").arg(ticks)));
    }

    void refusedConnection() {
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        Masa m({QStringLiteral("127.0.0.1"), port, QStringLiteral("u"), QStringLiteral("p")});
        MessageRecorder messages;
        m.g->DosyaIndir(kDosya);
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY2(messages.texts().first().startsWith(
                     QStringLiteral("HATA Oluştu: Güncelleme sunucusuna bağlanılamadı (")),
                 qPrintable(messages.texts().first()));
    }

    // TLS is used where the server insists on it, and a server that offers it without being able
    // to is still served in plain FTP.
    void tls_data() {
        QTest::addColumn<QString>("option");
        QTest::newRow("server requires TLS") << "--tls";
        QTest::newRow("server says yes to TLS, cannot do it") << "--broken-tls";
    }
    void tls() {
        QFETCH(QString, option);
        FtpServer server;
        QVERIFY(server.start({option}));
        const QByteArray updater = sampleBytes(40 * 1024, 7);
        QVERIFY(server.put(kDosya, updater));
        Masa m(endpoint(server));
        MessageRecorder messages;
        m.g->DosyaIndir(kDosya);
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join('\n')));
        QCOMPARE(contents(m.hedef()), updater);
    }

    void endpointFromEnvironment_data() {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QString>("expectedHost");
        QTest::addColumn<int>("expectedPort");
        QTest::newRow("compiled in") << QByteArray() << "localhost" << 21;
        QTest::newRow("host") << QByteArray("ftp.example.net") << "ftp.example.net" << 21;
        QTest::newRow("host and port") << QByteArray("10.0.0.9:2121") << "10.0.0.9" << 2121;
    }
    void endpointFromEnvironment() {
        QFETCH(QByteArray, host);
        if (host.isEmpty())
            qunsetenv("DOLVERA_UPDATE_HOST");
        else
            qputenv("DOLVERA_UPDATE_HOST", host);
        qputenv("DOLVERA_UPDATE_USER", "bakim");
        qputenv("DOLVERA_UPDATE_PASSWORD", "");
        const FtpEndpoint e = guncellemeSunucusu();
        qunsetenv("DOLVERA_UPDATE_HOST");
        qunsetenv("DOLVERA_UPDATE_USER");
        qunsetenv("DOLVERA_UPDATE_PASSWORD");
        QTEST(e.host, "expectedHost");
        QTEST(e.port, "expectedPort");
        QCOMPARE(e.user, QStringLiteral("bakim"));
        QCOMPARE(e.password, QString());
    }
};

QTEST_MAIN(TestGuncelleme)
#include "tst_guncelleme.moc"
