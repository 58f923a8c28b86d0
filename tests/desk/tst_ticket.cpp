// Departure tickets rendered to PDF and read back with pdftotext: texts, where they stand on the
// 80 x 75 mm page, the blank ticket and the no-printer path.
#include "Clock.h"
#include "FisHatti.h"
#include "FisYazdirma.h"
#include "GrupDurumu.h"
#include "HatTarifeleri.h"
#include "Messages.h"
#include "PrinterChoice.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

using namespace dolvera;

namespace {

// 5 × 96 / 25.4 ≈ 18.9. pdfKelimeleri subtracts it from every coordinate, so each box is measured
// from the printable area's corner and not from the page's corner.
constexpr double kKenar = 5 * 96 / 25.4;  // the 5 mm margin in 1/96 inch
// A word's measured position may differ from the template's value by up to this much either way
// and still pass.
constexpr double kTolerans = 1.5;         // 1/96 inch
// This is 70 mm, the 80 mm page less two 5 mm margins, in 1/96 inch: 70 × 96 / 25.4 ≈ 264.57.
// Every full-width rectangle and the title's centre check use it.
constexpr double kGenislik = 264.57;      // the printable width

// init() fixes Clock to this moment, so the ticket test's footer must read "İşlem Saati :
// 25.03.2021 07:31:12".
const QDateTime kPersembe(QDate(2021, 3, 25), QTime(7, 31, 12));

// One word of a PDF page, in 1/96 inch from the top-left corner of the printable area.
struct Kelime {
    // The word's text as pdftotext gives it.
    QString metin;
    // The word's box after conversion from points and the shift by kKenar.
    QRectF kutu;
};

// Runs pdftotext with -bbox-layout and "-" so that the XHTML goes to standard output. It collects
// every word element of the output into one list. It waits up to 30 s; a timeout or a non-zero
// exit gives an empty list, which the callers' QVERIFY(!k.isEmpty()) turns into a failure.
QList<Kelime> pdfKelimeleri(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning() << "pdftotext failed:" << p.readAllStandardError();
        return {};
    }
    QList<Kelime> kelimeler;
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        // Only word start elements matter; readElementText below consumes the word's text and its
        // end element, so the loop goes on after the word.
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("word")) continue;
        const auto a = xml.attributes();
        // Converts one attribute from points to 1/96 inch and shifts it. Example: xMin 72 pt → 72
        // × 96 / 72 = 96 → 96 − 18.9 ≈ 77.1.
        const auto px = [&](const char* ad) {
            return a.value(QLatin1String(ad)).toDouble() * 96 / 72 - kKenar;
        };
        // The box is built before readElementText, because that call moves the reader past the
        // element.
        const QRectF kutu(QPointF(px("xMin"), px("yMin")), QPointF(px("xMax"), px("yMax")));
        kelimeler.append({xml.readElementText(), kutu});
    }
    return kelimeler;
}

// The words whose centre lies in a rectangle, in reading order, joined by blanks.
QString metin(const QList<Kelime>& kelimeler, const QRectF& alan) {
    QList<Kelime> icindekiler;
    for (const Kelime& k : kelimeler)
        if (alan.contains(k.kutu.center())) icindekiler.append(k);
    // Words whose tops differ by more than 3 units count as different lines and are ordered
    // top-down; otherwise they are ordered left to right. Example: tops 100.0 and 101.5 are one
    // line, so left decides. A rectangle that holds no word centre gives an empty string.
    std::sort(icindekiler.begin(), icindekiler.end(), [](const Kelime& a, const Kelime& b) {
        return qAbs(a.kutu.top() - b.kutu.top()) > 3 ? a.kutu.top() < b.kutu.top()
                                                     : a.kutu.left() < b.kutu.left();
    });
    QStringList parcalar;
    for (const Kelime& k : icindekiler) parcalar.append(k.metin);
    return parcalar.join(QLatin1Char(' '));
}

// A name that reaches under the separator comes out of pdftotext joined with it, so stop rows are
// compared without blanks.
QString bosluksuz(QString s) {
    // Only U+0020 is removed; other white space stays.
    return s.remove(QLatin1Char(' '));
}

// Returns the first word whose text matches exactly and whose centre lies in alan, or null. The
// pointer points into kelimeler, so it is valid only while that list lives unchanged.
const Kelime* kelime(const QList<Kelime>& kelimeler, const QString& aranan, const QRectF& alan) {
    for (const Kelime& k : kelimeler)
        if (k.metin == aranan && alan.contains(k.kutu.center())) return &k;
    return nullptr;
}

// Ten names from onEk + "1" to onEk + "10", e.g. "Eski Durak 1" … "Eski Durak 10". They fill every
// row of the template for the ticket printed first.
QStringList onDurak(const QString& onEk) {
    QStringList adlar;
    for (int k = 1; k <= 10; ++k) adlar.append(onEk + QString::number(k));
    return adlar;
}

// The desk's state around one ticket printer whose tickets land in PDF files.
struct Masa {
    // The temporary directory holds the PDFs, the Fisler folder and the edited templates. It is
    // declared first, so it outlives the printer that writes into it.
    QTemporaryDir dir;
    HatTarifeleri tarifeler;
    // These are declared before yazici, so they are built before it and destroyed after it.
    // titleFollowsTheGroup changes grup after construction and expects the title to follow.
    GrupDurumu grup;
    std::unique_ptr<FisYazici> yazici;
    // The texts the printer passed to its notification callback, in order.
    QStringList bildirimler;
    QStringList pdfler;  // every ticket printed, in order
    // One entry per printed ticket, parallel to pdfler: page 0's box names mapped to their texts.
    QList<QHash<QString, QString>> metinler;

    Masa() {
        yazici = std::make_unique<FisYazici>(tarifeler, grup, QStringLiteral("2.1.4.0"), fisKlasoru(),
                                             [this](const QString& s) { bildirimler.append(s); });
        // Replaces the output: each Report is written to fis-N.pdf with N counting from 1 (the
        // third ticket goes to fis-3.pdf). If writePdf fails, QVERIFY leaves the lambda before the
        // ticket is recorded.
        yazici->setCikis([this](const Report& r) {
            const QString pdf = dir.filePath(QStringLiteral("fis-%1.pdf").arg(pdfler.size() + 1));
            QVERIFY(r.writePdf(pdf));
            pdfler.append(pdf);
            QHash<QString, QString> m;
            for (const ReportItem& item : r.page(0)) m.insert(item.box, item.text);
            metinler.append(m);
        });
    }
    // Only the path is built here; noPrinterSavesPdf expects the printer to put its files in this
    // folder.
    QString fisKlasoru() const { return dir.filePath(QStringLiteral("Fisler")); }
};

}  // namespace

class TestTicket : public QObject {
    Q_OBJECT
  private slots:
    // Each test starts at the fixed moment. cleanup resets the clock so that neither this value
    // nor blankTicket's own value carries over.
    void init() { Clock::setFixed(kPersembe); }
    void cleanup() { Clock::reset(); }

    void templateChoice_data() {
        QTest::addColumn<int>("durakSayisi");
        QTest::addColumn<int>("sablon");
        // Counts up to 5, including −1 and 0, use template 5; 6 to 9 use their own template; 10
        // and more use template 10.
        for (int d : {-1, 0, 1, 2, 3, 4, 5}) QTest::addRow("%d", d) << d << 5;
        for (int d : {6, 7, 8, 9}) QTest::addRow("%d", d) << d << d;
        for (int d : {10, 11, 12}) QTest::addRow("%d", d) << d << 10;
    }
    void templateChoice() {
        QFETCH(int, durakSayisi);
        QFETCH(int, sablon);
        QCOMPARE(FisSablonu(durakSayisi), sablon);
        // Each number loads the template named frxReport followed by that number.
        QCOMPARE(FisSablonuYukle(FisSablonu(durakSayisi)).name, QStringLiteral("frxReport%1").arg(sablon));
    }

    // Each case first prints a ticket with ten other stops on the same template, so a row the case
    // leaves empty would still show that ticket's text if the filling missed it.
    void ticket_data() {
        QTest::addColumn<QStringList>("duraklar");
        QTest::addColumn<int>("durakSayisi");
        QTest::addColumn<int>("sureTuru");  // of the timetable slot, which alone sets the time width
        QTest::addColumn<QStringList>("satirlar");
        // The template as its layout tables give it: row 1's top, the pitch, the row height, the
        // vertical alignment of the rows, qrlDA's left edge and the plate label.
        QTest::addColumn<int>("sablon");
        QTest::addColumn<double>("ilkSatir");
        QTest::addColumn<double>("aralik");
        QTest::addColumn<double>("yukseklik");
        QTest::addColumn<QString>("dikey");
        QTest::addColumn<double>("daSol");
        QTest::addColumn<QString>("plakaEtiketi");

        const QStringList ucDurak = {"Çarşı", "Hükümet Konağı", "İstasyon"};
        // Rows 4 and 5 must be empty, although the ticket printed before this one filled all ten
        // rows on this template. Row 2's top is 56.69 + 35.2756 = 91.97.
        QTest::newRow("3 stops on 5 rows")
            << ucDurak << 3 << 1
            << QStringList{"Çarşı : 07:30", "Hükümet Konağı : 07:34", "İstasyon : 07:38", "", ""} << 5
            << 56.69 << 35.2756 << 22.68 << "bottom" << 173.86 << "Plaka:";
        // A name of three blanks prints as an empty row, while row 3 keeps its 07:38.
        QTest::newRow("gap at stop 2") << QStringList{"Çarşı", "   ", "İstasyon"} << 3 << 1
                                       << QStringList{"Çarşı : 07:30", "", "İstasyon : 07:38", "", ""} << 5
                                       << 56.69 << 35.2756 << 22.68 << "bottom" << 173.86 << "Plaka:";
        // sureTuru 2 turns every time into HH:mm:ss.
        QTest::newRow("6 stops in seconds")
            << QStringList{"Merkez Garaj",  "İstasyon",     "Şehitlik",
                           "Toptancı Hali", "Küçük Sanayi", "Organize Sanayi"}
            << 6 << 2 << QStringList{"Merkez Garaj : 07:30:00", "İstasyon : 07:34:00",
                                     "Şehitlik : 07:38:00",     "Toptancı Hali : 07:42:00",
                                     "Küçük Sanayi : 07:46:00", "Organize Sanayi : 07:50:00"}
            << 6 << 52.91 << 28.8504 << 22.68 << "bottom" << 173.86 << "Plaka:";
        QTest::newRow("7 stops")
            << kHat101.mid(0, 7) << 7 << 1
            << QStringList{"Merkez Garaj : 07:30", "Cumhuriyet Meydanı : 07:34", "Çarşı : 07:38",
                           "Belediye : 07:42",     "Devlet Hastanesi : 07:46",   "Adliye : 07:50",
                           "Stadyum : 07:54"}
            << 7 << 52.91 << 24.5669 << 22.68 << "bottom" << 173.86 << "Plaka:";
        QTest::newRow("8 stops")
            << kHat101.mid(0, 8) << 8 << 1
            << QStringList{"Merkez Garaj : 07:30", "Cumhuriyet Meydanı : 07:34", "Çarşı : 07:38",
                           "Belediye : 07:42",     "Devlet Hastanesi : 07:46",   "Adliye : 07:50",
                           "Stadyum : 07:54",      "Yeşilyurt : 07:58"}
            << 8 << 47.24 << 22.4072 << 18.90 << "middle" << 173.86 << "Plaka :";
        // Template 9 differs from 8 and 10: its rows align to the bottom, qrlDA starts at 177.64
        // and the label is "Plaka :".
        QTest::newRow("9 stops")
            << kHat101.mid(0, 9) << 9 << 1
            << QStringList{"Merkez Garaj : 07:30", "Cumhuriyet Meydanı : 07:34", "Çarşı : 07:38",
                           "Belediye : 07:42",     "Devlet Hastanesi : 07:46",   "Adliye : 07:50",
                           "Stadyum : 07:54",      "Yeşilyurt : 07:58",          "Öğretmenevi : 08:02"}
            << 9 << 47.24 << 19.8425 << 18.90 << "bottom" << 177.64 << "Plaka :";
        const QStringList onSatir = {
            "Merkez Garaj : 07:30",      "Cumhuriyet Meydanı : 07:34", "Çarşı : 07:38",
            "Belediye : 07:42",          "Devlet Hastanesi : 07:46",   "Adliye : 07:50",
            "Stadyum : 07:54",           "Yeşilyurt : 07:58",          "Öğretmenevi : 08:02",
            "Üniversite Kampüsü : 08:06"};
        QTest::newRow("10 stops") << kHat101 << 10 << 1 << onSatir << 10 << 47.24 << 18.0578 << 18.90
                                  << "middle" << 170.08 << "Plaka :";
        // Twelve stops use template 10, and only stops 1 to 10 are expected on the ticket.
        QTest::newRow("12 stops, first ten") << kHat101 << 12 << 1 << onSatir << 10 << 47.24 << 18.0578
                                             << 18.90 << "middle" << 170.08 << "Plaka :";
    }
    void ticket() {
        QFETCH(QStringList, duraklar);
        QFETCH(int, durakSayisi);
        QFETCH(int, sureTuru);
        QFETCH(QStringList, satirlar);
        QFETCH(int, sablon);
        QFETCH(double, ilkSatir);
        QFETCH(double, aralik);
        QFETCH(double, yukseklik);
        QFETCH(QString, dikey);
        QFETCH(double, daSol);
        QFETCH(QString, plakaEtiketi);

        Masa masa;
        MessageRecorder mesajlar;
        const int n = FisSablonu(durakSayisi);
        QCOMPARE(n, sablon);
        hatKur(masa.tarifeler, QStringLiteral("Eski Hat"), onDurak(QStringLiteral("Eski Durak ")), 10);
        QVERIFY(masa.yazici->FisYazdir(n, QStringLiteral("24.03.2021"), QStringLiteral("06 ZZ 999"), false));
        hatKur(masa.tarifeler, QStringLiteral("Çarşı - İstasyon"), duraklar, durakSayisi, sureTuru);
        QVERIFY(masa.yazici->FisYazdir(n, QStringLiteral("25.03.2021"), QStringLiteral("06 ÇŞ 123"), false));
        // Exactly two PDFs, and no message from either print.
        QCOMPARE(masa.pdfler.size(), 2);
        QCOMPARE(mesajlar.texts(), QStringList());

        // Only the second ticket is read back.
        const QList<Kelime> k = pdfKelimeleri(masa.pdfler.last());
        QVERIFY(!k.isEmpty());
        QCOMPARE(metin(k, QRectF(0, 0, kGenislik, 18.9)), QStringLiteral("Çarşı - İstasyon (1/1)"));
        // The band under the title, from 18.9 down and 24 high, is split at x 95 and 150 into
        // date, plate label and plate.
        QCOMPARE(metin(k, QRectF(0, 18.9, 95, 24)), QStringLiteral("25.03.2021"));
        QCOMPARE(metin(k, QRectF(95, 18.9, 55, 24)), plakaEtiketi);
        QCOMPARE(metin(k, QRectF(150, 18.9, 115, 24)), QStringLiteral("06 ÇŞ 123"));
        // The footer band starts at 228: the version on the left, the processing time on the
        // right.
        QCOMPARE(metin(k, QRectF(0, 228, 70, 18)), QStringLiteral("ver 2.1.4.0"));
        QCOMPARE(metin(k, QRectF(70, 228, 195, 18)), QStringLiteral("İşlem Saati : 25.03.2021 07:31:12"));
        QCOMPARE(metin(k, QRectF(0, 0, kGenislik, 246)).count(QStringLiteral("Eski")), 0);

        for (int i = 1; i <= n; ++i) {
            // Row i starts at ilkSatir + (i − 1) × aralik. Example for template 5: row 3 at 56.69
            // + 2 × 35.2756 ≈ 127.24.
            const QString satir = metin(k, QRectF(0, ilkSatir + (i - 1) * aralik, kGenislik, yukseklik));
            // Compared without blanks because a long name can run into the " : " separator. The
            // message names the row and the text found.
            QVERIFY2(bosluksuz(satir) == bosluksuz(satirlar[i - 1]),
                     qPrintable(QStringLiteral("row %1: '%2'").arg(i).arg(satir)));
        }

        // Row 1: the time starts at qrlDA1's left edge and sits in its row as the row aligns it.
        const QRectF satir1(0, ilkSatir, kGenislik, yukseklik);
        // The time is the last blank-separated part of the expected row, e.g. "Çarşı : 07:30"
        // gives "07:30".
        const Kelime* saat = kelime(k, satirlar[0].section(QLatin1Char(' '), -1), satir1);
        QVERIFY(saat);
        QVERIFY2(qAbs(saat->kutu.left() - daSol) <= kTolerans,
                 qPrintable(QString::number(saat->kutu.left())));
        // "bottom" compares the word's bottom with the row's bottom (template 5: 56.69 + 22.68 =
        // 79.37). Otherwise the two vertical centres are compared.
        const double konum = dikey == QLatin1String("bottom") ? saat->kutu.bottom() - (ilkSatir + yukseklik)
                                                              : saat->kutu.center().y() - satir1.center().y();
        QVERIFY2(qAbs(konum) <= kTolerans, qPrintable(QString::number(saat->kutu.top())));
    }

    void titleFollowsTheGroup() {
        Masa masa;
        hatKur(masa.tarifeler, QStringLiteral("Merkez - Üniversite"), kHat101, 10);
        // With grup untouched, the title is expected to end in "(1/1)".
        QVERIFY(masa.yazici->FisYazdir(10, QStringLiteral("25.03.2021"), QStringLiteral("06 ABC 01"), false));
        masa.grup.GrupType = 3;  // "ÜÇLÜ"
        masa.grup.GrupSiraNo = 1;
        // After the group change, the same line prints with "(3/1)".
        QVERIFY(masa.yazici->FisYazdir(10, QStringLiteral("25.03.2021"), QStringLiteral("06 ABC 01"), false));
        QCOMPARE(masa.pdfler.size(), 2);
        const QRectF baslik(0, 0, kGenislik, 18.9);
        QStringList basliklar;
        for (const QString& pdf : masa.pdfler) {
            const QList<Kelime> k = pdfKelimeleri(pdf);
            basliklar.append(metin(k, baslik));
            // Centred over the whole width.
            QRectF kapsam;
            // The union starts from a null QRectF, which |= replaces with the first box. Its
            // centre must lie within kTolerans of 264.57 / 2 ≈ 132.29.
            for (const Kelime& w : k)
                if (baslik.contains(w.kutu.center())) kapsam |= w.kutu;
            QVERIFY2(qAbs(kapsam.center().x() - kGenislik / 2) <= kTolerans,
                     qPrintable(QString::number(kapsam.center().x())));
        }
        QCOMPARE(basliklar, QStringList({"Merkez - Üniversite (1/1)", "Merkez - Üniversite (3/1)"}));
    }

    void blankTicket_data() {
        QTest::addColumn<QDate>("gun");
        QTest::addColumn<QString>("gunAdi");
        // In place of the date, a blank ticket shows Saturday and Sunday by name and any other day
        // as "Hafta İçi".
        QTest::newRow("Saturday") << QDate(2021, 3, 27) << "Cumartesi";
        QTest::newRow("Sunday") << QDate(2021, 3, 28) << "Pazar";
        QTest::newRow("Monday") << QDate(2021, 3, 22) << "Hafta İçi";
        QTest::newRow("Friday") << QDate(2021, 3, 26) << "Hafta İçi";
    }
    void blankTicket() {
        QFETCH(QDate, gun);
        QFETCH(QString, gunAdi);
        // This overrides init's moment with 10:00 on the case's day; cleanup resets it.
        Clock::setFixed(QDateTime(gun, QTime(10, 0)));
        Masa masa;
        hatKur(masa.tarifeler, QStringLiteral("Çarşı - İstasyon"), {"Çarşı", "Hükümet Konağı", "İstasyon"},
               3);
        // One blank ticket is expected to return Ilerledi and leave AktifSefer at 3.
        QCOMPARE(masa.yazici->BosFisYazdir(false), BosFisSonucu::Ilerledi);
        QCOMPARE(masa.tarifeler.hat(1).AktifSefer, 3);
        QCOMPARE(masa.pdfler.size(), 1);
        const QList<Kelime> k = pdfKelimeleri(masa.pdfler[0]);
        // The day name is read from a wider slot (105) than the date's 95.
        QCOMPARE(metin(k, QRectF(0, 18.9, 105, 24)), gunAdi);
        // The plate is printed as dots.
        QCOMPARE(metin(k, QRectF(150, 18.9, 115, 24)), QStringLiteral("..........."));
        // The departure printed is the one current before the blank ticket moved the line on.
        QCOMPARE(metin(k, QRectF(0, 56.69, kGenislik, 22.68)), QStringLiteral("Çarşı : 07:30"));
    }

    // The "Boş Fiş" loop with its auto box ticked: tickets until the line's last departure, then the
    // box is to be unticked.
    void blankTicketRun_data() {
        QTest::addColumn<int>("seferSayisi");
        QTest::addColumn<int>("aktifSefer");
        QTest::addColumn<QStringList>("saatler");  // stop 1 of every ticket printed
        // Active departure 4 of 6 gives tickets for departures 4, 5 and 6; the call that prints
        // departure 6 already returns SonSefer.
        QTest::newRow("two below the last") << 6 << 4 << QStringList{"08:30", "09:00", "09:30"};
        QTest::newRow("on the last") << 6 << 6 << QStringList{"09:30"};
        // With no departures, one ticket is still printed, with an empty qrlDA1, and the run ends
        // at once.
        QTest::newRow("no departures") << 0 << 1 << QStringList{""};
    }
    void blankTicketRun() {
        QFETCH(int, seferSayisi);
        QFETCH(int, aktifSefer);
        QFETCH(QStringList, saatler);
        Masa masa;
        hatKur(masa.tarifeler, QStringLiteral("Çarşı - İstasyon"), {"Çarşı", "İstasyon"}, 2, 1, seferSayisi,
               aktifSefer);
        int fisler = 0;
        BosFisSonucu sonuc;
        do {
            sonuc = masa.yazici->BosFisYazdir(false);
            // At most ten calls, so a result that never leaves Ilerledi fails the test instead of
            // looping forever.
            QVERIFY(++fisler <= 10);
        } while (sonuc == BosFisSonucu::Ilerledi);
        QCOMPARE(sonuc, BosFisSonucu::SonSefer);
        // Examples: 6 and 4 end at 6; 0 and 1 stay at 1.
        QCOMPARE(masa.tarifeler.hat(1).AktifSefer, qMax(seferSayisi, aktifSefer));
        QStringList basilan;
        for (const auto& m : masa.metinler) {
            // These texts come from the Report's boxes, not from the PDF.
            QCOMPARE(m.value(QStringLiteral("qrlPlaka")), QStringLiteral("..........."));
            basilan.append(m.value(QStringLiteral("qrlDA1")));
        }
        QCOMPARE(basilan, saatler);
    }

    // With no printer installed the ticket is written into the folder beside the program and the
    // window hears where.
    void noPrinterSavesPdf() {
        // The choice is held until the test ends, covering the print below.
        const PrinterChoice noPrinter("none");
        Masa masa;
        // With the test's output cleared, the ticket must come out as a file in fisKlasoru.
        masa.yazici->setCikis({});
        hatKur(masa.tarifeler, QStringLiteral("Çarşı - İstasyon"), {"Çarşı", "İstasyon"}, 2);
        QVERIFY(masa.yazici->FisYazdir(5, QStringLiteral("25.03.2021"), QStringLiteral("06 ABC 01"), false));
        const QStringList dosyalar =
            QDir(masa.fisKlasoru()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(dosyalar.size(), 1);
        const QString pdf = QDir(masa.fisKlasoru()).filePath(dosyalar[0]);
        QCOMPARE(masa.bildirimler.size(), 1);
        // There must be exactly one notification, and it must contain the file's path with native
        // separators.
        QVERIFY2(masa.bildirimler[0].contains(QDir::toNativeSeparators(pdf)),
                 qPrintable(masa.bildirimler[0]));
        QCOMPARE(metin(pdfKelimeleri(pdf), QRectF(0, 0, kGenislik, 18.9)),
                 QStringLiteral("Çarşı - İstasyon (1/1)"));
    }

    // The preview is modal: FisYazdir returns only once it is closed, and nothing goes to a printer.
    void previewWaitsUntilClosed() {
        Masa masa;
        MessageRecorder mesajlar;
        masa.yazici->setCikis({});
        hatKur(masa.tarifeler, QStringLiteral("Çarşı - İstasyon"), {"Çarşı", "İstasyon"}, 2);
        bool kapandi = false;
        QTimer kapat;
        // Every 20 ms the timer closes whatever modal widget is active; kapandi proves that one
        // was shown while FisYazdir ran.
        kapat.setInterval(20);
        connect(&kapat, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                kapandi = true;
                w->close();
            }
        });
        kapat.start();
        // The last argument asks for the preview.
        QVERIFY(masa.yazici->FisYazdir(5, QStringLiteral("25.03.2021"), QStringLiteral("06 ABC 01"), true));
        QVERIFY(kapandi);
        QCOMPARE(mesajlar.texts(), QStringList());
        // The Fisler folder may be absent; if it exists, it must hold no file.
        QVERIFY(!QDir(masa.fisKlasoru()).exists() ||
                QDir(masa.fisKlasoru()).entryList(QDir::Files).isEmpty());
    }

    // A template that lacks boxes: a stop row reports "Hata:" once and the rest is still printed; a
    // missing title ends the printout with a message.
    void brokenTemplate_data() {
        QTest::addColumn<QStringList>("eksik");
        QTest::addColumn<QStringList>("mesajlar");
        QTest::addColumn<bool>("basildi");
        // Removing qrlDA2 and qrlDL3 gives one "Hata:" message each; removing qrlDN3 gives none.
        QTest::newRow("row boxes") << QStringList{"qrlDA2", "qrlDL3", "qrlDN3"}
                                   << QStringList{"Hata:frxReport5 şablonunda qrlDA2 kutusu yok",
                                                  "Hata:frxReport5 şablonunda qrlDL3 kutusu yok"}
                                   << true;
        // A missing title gives a message without the "Hata:" prefix, FisYazdir returns false and
        // no PDF is written.
        QTest::newRow("title") << QStringList{"qrlBaslik"}
                               << QStringList{"frxReport5 şablonunda qrlBaslik kutusu yok"} << false;
    }
    void brokenTemplate() {
        QFETCH(QStringList, eksik);
        QFETCH(QStringList, mesajlar);
        QFETCH(bool, basildi);
        Masa masa;
        // Templates 5 to 10 are copied from the resources with the named boxes removed from band
        // 0. The edited object, array and band are put back because toObject and toArray return
        // copies.
        for (int n = 5; n <= 10; ++n) {
            QFile kaynak(QStringLiteral(":/templates/frxReport%1.json").arg(n));
            QVERIFY(kaynak.open(QIODevice::ReadOnly));
            QJsonObject sablon = QJsonDocument::fromJson(kaynak.readAll()).object();
            QJsonArray bantlar = sablon.value(QStringLiteral("bands")).toArray();
            QJsonObject bant = bantlar[0].toObject();
            QJsonArray kutular;
            for (const QJsonValue v : bant.value(QStringLiteral("boxes")).toArray())
                if (!eksik.contains(v.toObject().value(QStringLiteral("name")).toString())) kutular.append(v);
            bant.insert(QStringLiteral("boxes"), kutular);
            bantlar[0] = bant;
            sablon.insert(QStringLiteral("bands"), bantlar);
            QFile hedef(masa.dir.filePath(QStringLiteral("frxReport%1.json").arg(n)));
            QVERIFY(hedef.open(QIODevice::WriteOnly));
            hedef.write(QJsonDocument(sablon).toJson());
        }
        // The printer loads the edited copies from the temporary directory in place of the
        // resources.
        masa.yazici->sablonlariYukle(masa.dir.path());
        hatKur(masa.tarifeler, QStringLiteral("Çarşı - İstasyon"), {"Çarşı", "Hükümet Konağı", "İstasyon"},
               3);
        MessageRecorder kayit;
        QCOMPARE(masa.yazici->FisYazdir(5, QStringLiteral("25.03.2021"), QStringLiteral("06 ABC 01"), false),
                 basildi);
        QCOMPARE(kayit.texts(), mesajlar);
        QCOMPARE(masa.pdfler.size(), basildi ? 1 : 0);
        if (basildi) {
            const QList<Kelime> k = pdfKelimeleri(masa.pdfler[0]);
            // Rows sit at 56.69, 91.97 and 127.24, which is 56.69 plus multiples of 35.2756. Row 1
            // is whole, row 2 lacks its time, and row 3, with both its boxes gone, is empty.
            QCOMPARE(metin(k, QRectF(0, 56.69, kGenislik, 22.68)), QStringLiteral("Çarşı : 07:30"));
            QCOMPARE(bosluksuz(metin(k, QRectF(0, 91.97, kGenislik, 22.68))),
                     QStringLiteral("HükümetKonağı:"));
            QCOMPARE(metin(k, QRectF(0, 127.24, kGenislik, 22.68)), QString());
        }
    }
};

// QTEST_MAIN creates a QApplication here, which the preview test needs for
// QApplication::activeModalWidget.
QTEST_MAIN(TestTicket)
#include "tst_ticket.moc"
