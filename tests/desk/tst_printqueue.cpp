// Tickets through a real print queue: a scheduler of the test's own with a receipt printer on an
// 80 mm roll. What the queue prints is read back and laid over the PDF the desk writes when there is no
// printer; a queue that cannot print gets no job, and the ticket is kept as a PDF with the reason.
#include "Clock.h"
#include "CupsScheduler.h"
#include "FisHatti.h"
#include "FisYazdirma.h"
#include "GrupDurumu.h"
#include "HatTarifeleri.h"
#include "Journal.h"
#include "Messages.h"
#include "PrinterChoice.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

using namespace dolvera;

namespace {

constexpr char kKuyruk[] = "FIS80";
constexpr double kTolerans = 0.5;  // points
constexpr double kMmNokta = 72 / 25.4;

// One page as pdftotext reads it, in points from the top-left corner.
struct Kelime {
    QString metin;
    QRectF kutu;
};
struct Sayfa {
    QSizeF boyut;
    QList<Kelime> kelimeler;
    QStringList metinler() const {
        QStringList m;
        for (const Kelime& k : kelimeler) m.append(k.metin);
        return m;
    }
};

QList<Sayfa> sayfalar(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning() << "pdftotext failed:" << p.readAllStandardError();
        return {};
    }
    QList<Sayfa> s;
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        const auto sayi = [&](const char* ad) { return a.value(QLatin1StringView(ad)).toDouble(); };
        if (xml.name() == u"page") {
            s.append({QSizeF(sayi("width"), sayi("height")), {}});
        } else if (xml.name() == u"word" && !s.isEmpty()) {
            const QRectF kutu(QPointF(sayi("xMin"), sayi("yMin")), QPointF(sayi("xMax"), sayi("yMax")));
            s.last().kelimeler.append({xml.readElementText(), kutu});
        }
    }
    return s;
}

bool yakin(const QRectF& a, const QRectF& b) {
    return qAbs(a.left() - b.left()) <= kTolerans && qAbs(a.top() - b.top()) <= kTolerans &&
           qAbs(a.right() - b.right()) <= kTolerans && qAbs(a.bottom() - b.bottom()) <= kTolerans;
}

// The main window's ticket printer, printing wherever DOLVERA_PRINTER says.
struct Masa {
    QTemporaryDir dir;
    HatTarifeleri tarifeler;
    GrupDurumu grup;
    QStringList mesajSatiri;
    FisYazici yazici{tarifeler, grup, QStringLiteral("2.1.4.0"), fisKlasoru(),
                     [this](const QString& s) { mesajSatiri.append(s); }};

    Masa() { hatKur(tarifeler, QStringLiteral("Merkez - Üniversite"), kHat101, 10); }
    QString fisKlasoru() const { return dir.filePath(QStringLiteral("Fisler")); }
    QStringList fisler() const {
        QStringList f;
        for (const QString& ad : QDir(fisKlasoru()).entryList({QStringLiteral("*.pdf")}, QDir::Files))
            f.append(QDir(fisKlasoru()).filePath(ad));
        return f;
    }
};

}  // namespace

class TestPrintQueue : public QObject {
    Q_OBJECT
    CupsScheduler cups_;

  private slots:
    void initTestCase() {
        const QString neden = cups_.startWithQueue(QString::fromLatin1(kKuyruk));
        QVERIFY2(neden.isEmpty(), qPrintable(neden));
    }
    void init() {
        Clock::setFixed(QDateTime(QDate(2021, 3, 27), QTime(7, 31, 12)));
        const QString neden = cups_.reset(QString::fromLatin1(kKuyruk));
        QVERIFY2(neden.isEmpty(), qPrintable(neden));
    }
    void cleanup() { Clock::reset(); }

    // A ticket and a blank ticket go to the queue, not to the fallback: the page the queue prints is
    // 80 mm wide and holds every word of the fallback PDF of the same ticket, where it stands there.
    void ticketsThroughTheQueue_data() {
        QTest::addColumn<bool>("bos");
        QTest::addColumn<QStringList>("gorunen");  // words that must be there, beside the comparison
        QTest::newRow("ticket") << false
                                << QStringList{"Merkez", "(1/1)",      "25.03.2021", "06",    "ÇŞ",
                                               "123",    "Üniversite", "Kampüsü",    "08:06", "27.03.2021"};
        QTest::newRow("blank ticket")
            << true << QStringList{"Cumartesi", "...........", "Öğretmenevi", "08:02"};
    }
    void ticketsThroughTheQueue() {
        QFETCH(bool, bos);
        QFETCH(QStringList, gorunen);
        const PrinterChoice kuyruk(kKuyruk);
        Masa masa;
        MessageRecorder kutular;
        if (bos)
            QCOMPARE(masa.yazici.BosFisYazdir(false), BosFisSonucu::Ilerledi);
        else
            QVERIFY(
                masa.yazici.FisYazdir(10, QStringLiteral("25.03.2021"), QStringLiteral("06 ÇŞ 123"), false));
        QCOMPARE(masa.mesajSatiri, QStringList());
        QCOMPARE(kutular.texts(), QStringList());
        QCOMPARE(masa.fisler(), QStringList());

        QString hata;
        const QString basilan = cups_.printed(QString::fromLatin1(kKuyruk), &hata);
        QVERIFY2(hata.isEmpty(), qPrintable(hata));
        QVERIFY(!basilan.isEmpty());
        const QString yedek = masa.dir.filePath(QStringLiteral("yedek.pdf"));
        QVERIFY(masa.yazici.rapor(10).writePdf(yedek));

        const QList<Sayfa> kuyruktan = sayfalar(basilan);
        const QList<Sayfa> yedekten = sayfalar(yedek);
        QCOMPARE(kuyruktan.size(), 1);
        QCOMPARE(yedekten.size(), 1);
        const Sayfa& k = kuyruktan[0];
        const Sayfa& y = yedekten[0];
        QVERIFY2(qAbs(k.boyut.width() - 80 * kMmNokta) <= kTolerans,
                 qPrintable(QString::number(k.boyut.width())));
        QVERIFY2(qAbs(k.boyut.height() - 75 * kMmNokta) <= kTolerans,
                 qPrintable(QString::number(k.boyut.height())));
        for (const QString& g : gorunen)
            QVERIFY2(k.metinler().contains(g), qPrintable(k.metinler().join(u' ')));
        QCOMPARE(k.metinler(), y.metinler());
        for (qsizetype i = 0; i < y.kelimeler.size(); ++i) {
            const QRectF a = k.kelimeler[i].kutu, b = y.kelimeler[i].kutu;
            QVERIFY2(yakin(a, b), qPrintable(QStringLiteral("%1: %2,%3 %4x%5 against %6,%7 %8x%9")
                                                 .arg(y.kelimeler[i].metin)
                                                 .arg(a.left())
                                                 .arg(a.top())
                                                 .arg(a.width())
                                                 .arg(a.height())
                                                 .arg(b.left())
                                                 .arg(b.top())
                                                 .arg(b.width())
                                                 .arg(b.height())));
        }
    }

    // A queue that cannot print gets no job (it would come out later, out of order): the ticket is
    // kept as a PDF, the message line says why and where, and the issuing goes on. A queue that can
    // print takes the job and nothing is said.
    void queueThatCannotPrint_data() {
        QTest::addColumn<QStringList>("komut");     // a tool and its arguments, run before the ticket
        QTest::addColumn<QStringList>("nedenler");  // printer-state-reasons the printer reports
        QTest::addColumn<QString>("neden");         // the message line's beginning; empty: printed
        const QString q = QString::fromLatin1(kKuyruk);
        QTest::newRow("disabled") << QStringList{"cupsdisable", q} << QStringList()
                                  << "\"FIS80\" yazıcısı durdurulmuş";
        QTest::newRow("rejecting jobs")
            << QStringList{"cupsreject", q} << QStringList() << "\"FIS80\" yazıcısı yeni iş kabul etmiyor";
        QTest::newRow("paper out") << QStringList() << QStringList{"media-empty-error"}
                                   << "\"FIS80\" yazıcısının kâğıdı bitmiş.";
        QTest::newRow("takes the job") << QStringList() << QStringList() << QString();
    }
    void queueThatCannotPrint() {
        QFETCH(QStringList, komut);
        QFETCH(QStringList, nedenler);
        QFETCH(QString, neden);
        const QString q = QString::fromLatin1(kKuyruk);
        const QString e = cups_.put(q, komut, nedenler);
        QVERIFY2(e.isEmpty(), qPrintable(e));
        const PrinterChoice kuyruk(kKuyruk);
        Masa masa;
        Journal::open(masa.dir.path());
        MessageRecorder kutular;
        QVERIFY(masa.yazici.FisYazdir(10, QStringLiteral("27.03.2021"), QStringLiteral("06 ÇŞ 123"), false));
        Journal::close();
        QCOMPARE(kutular.texts(), QStringList());

        if (neden.isEmpty()) {
            QCOMPARE(masa.mesajSatiri, QStringList());
            QCOMPARE(masa.fisler(), QStringList());
            QString hata;
            QVERIFY(!cups_.printed(q, &hata).isEmpty());
            QVERIFY2(hata.isEmpty(), qPrintable(hata));
            return;
        }
        QCOMPARE(cups_.jobCount(q), 0);
        const QStringList fisler = masa.fisler();
        QCOMPARE(fisler.size(), 1);
        QCOMPARE(masa.mesajSatiri.size(), 1);
        const QString mesaj = masa.mesajSatiri[0];
        QVERIFY2(mesaj.startsWith(neden), qPrintable(mesaj));
        QVERIFY2(mesaj.endsWith(QStringLiteral(" Çıktı PDF olarak kaydedildi:\n") +
                                QDir::toNativeSeparators(fisler[0])),
                 qPrintable(mesaj));
        const QList<Sayfa> s = sayfalar(fisler[0]);
        QCOMPARE(s.size(), 1);
        QVERIFY(s[0].metinler().contains(QStringLiteral("ÇŞ")));
        // The day's journal holds it on one line.
        QFile gunluk(Journal::dayFile(masa.dir.path(), Clock::now().date()));
        QVERIFY(gunluk.open(QIODevice::ReadOnly));
        QVERIFY2(QString::fromUtf8(gunluk.readAll())
                     .contains(QStringLiteral("Yazdırma: ") +
                               QString(mesaj).replace(u'\n', QStringLiteral(" / ")) + u'\n'),
                 qPrintable(gunluk.fileName()));
    }

    // Paper out: the ticket waits as a PDF, not in the queue. Once the paper is back, its copy (as
    // "Günlük Fiş Listesi" shows it) prints from the preview on the queue, and nothing is said.
    void copyPrintsOnceThePaperIsBack() {
        const QString q = QString::fromLatin1(kKuyruk);
        const PrinterChoice kuyruk(kKuyruk);
        QString e = cups_.put(q, {}, {QStringLiteral("media-empty-error")});
        QVERIFY2(e.isEmpty(), qPrintable(e));
        Masa masa;
        MessageRecorder kutular;
        QVERIFY(masa.yazici.FisYazdir(10, QStringLiteral("27.03.2021"), QStringLiteral("06 ÇŞ 123"), false));
        QCOMPARE(masa.fisler().size(), 1);
        QCOMPARE(cups_.jobCount(q), 0);

        e = cups_.put(q, {}, {QStringLiteral("none")});
        QVERIFY2(e.isEmpty(), qPrintable(e));
        FisMetinleri kopya{QStringLiteral("Merkez - Üniversite"),
                           QStringLiteral("27.03.2021"),
                           QStringLiteral("06 ÇŞ 123"),
                           Clock::now(),
                           kHat101,
                           {QStringLiteral("07:30")}};
        bool yazdirildi = false;
        QTimer::singleShot(0, [&] {
            QWidget* onizleme = QApplication::activeModalWidget();
            if (!onizleme) return;
            if (auto* yazdir = onizleme->findChild<QAction*>(QStringLiteral("actPrint"))) {
                yazdir->trigger();
                yazdirildi = true;
            }
            onizleme->close();
        });
        QVERIFY(masa.yazici.KopyaGoster(10, kopya, nullptr));
        QVERIFY(yazdirildi);
        QCOMPARE(kutular.texts(), QStringList());
        QCOMPARE(masa.fisler().size(), 1);
        QString hata;
        const QString basilan = cups_.printed(q, &hata);
        QVERIFY2(hata.isEmpty() && !basilan.isEmpty(), qPrintable(hata));
        const QList<Sayfa> s = sayfalar(basilan);
        QCOMPARE(s.size(), 1);
        QVERIFY2(s[0].metinler().contains(QStringLiteral("Kampüsü")), qPrintable(s[0].metinler().join(u' ')));
    }
};

QTEST_MAIN(TestPrintQueue)
#include "tst_printqueue.moc"
