/*
 * Tests Report and ReportTemplate from JSON to printed output. Templates come from JSON files or
 * from oneBox. A Report is filled with texts by box name or with rows for a data band, prepare
 * lays the boxes out into pages of ReportItem, and only then can writePdf, writePng, printReport
 * or previewReport produce output. PDFs are read back with the pdftotext tool into PdfPage,
 * PdfLine and PdfWord boxes in 1/96 inch. Positions are compared with numbers worked out from the
 * template plus the 5 mm margin and from Arial's QFontMetricsF. The last tests choose no printer,
 * so output falls back to a PDF folder and a message.
 */
#include "Clock.h"
#include "Messages.h"
#include "PrinterChoice.h"
#include "Report.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

using namespace dolvera;

namespace {

// 5 / 25.4 * 96 = 18.90; box coordinates are given from the printable area's top-left corner, so
// this is added to each expected position.
constexpr double kMargin = 5 * 96 / 25.4;  // 5 mm in 1/96 inch
// QCOMPARE_NEAR and the containment checks allow this much difference between laid-out and
// read-back positions.
constexpr double kTolerance = 0.5;         // 1/96 inch, about 0.13 mm

// DOLVERA_SOURCE_DIR is pasted as a string literal, so templates are read from the source tree,
// not the build folder.
QString support(const QString& name) {
    return QStringLiteral(DOLVERA_SOURCE_DIR "/tests/platform/support/") + name;
}

// A load error is only logged and the template is returned anyway, so a broken file shows up as a
// failing check further on, with the reason in the output.
ReportTemplate loadTemplate(const QString& name) {
    QString error;
    ReportTemplate t = ReportTemplate::load(support(name), &error);
    if (!error.isEmpty()) qWarning() << error;
    return t;
}

// A one-page 80 x 75 mm template with a single box "b" of the given JSON fields.
QByteArray oneBox(const QString& fields) {
    // Margins of 5 mm leave 70 x 65 mm; 245.67 is 65 mm in 1/96 inch (65 / 25.4 * 96), so the band
    // fills the printable height exactly. %1 is pasted inside the box object, after its name.
    return QStringLiteral(R"({"name": "kutu", "page": {"widthMm": 80, "heightMm": 75},
        "marginsMm": {"left": 5, "top": 5, "right": 5, "bottom": 5},
        "bands": [{"kind": "page", "height": 245.67, "boxes": [{"name": "b", %1}]}]})")
        .arg(fields)
        .toUtf8();
}

// What pdftotext reads back: words and their boxes in 1/96 inch from the page's top-left corner.
struct PdfWord {
    QString text;
    // Converted from pdftotext's points by readPdf; y grows downward.
    QRectF box;
};
struct PdfLine {
    QList<PdfWord> words;
    // Joins words with one space, so only word order is compared, not the spacing of the original
    // text.
    QString text() const {
        QStringList t;
        for (const PdfWord& w : words) t << w.text;
        return t.join(u' ');
    }
    // Smallest rectangle around all words; a line with no words gives a null rectangle.
    QRectF box() const {
        QRectF r;
        for (const PdfWord& w : words) r = r.isNull() ? w.box : r.united(w.box);
        return r;
    }
};
struct PdfPage {
    QSizeF size;
    QList<PdfLine> lines;
    // All words of the page in reading order, line after line.
    QList<PdfWord> words() const {
        QList<PdfWord> all;
        for (const PdfLine& l : lines) all += l.words;
        return all;
    }
    QString text() const {
        QStringList t;
        for (const PdfLine& l : lines) t << l.text();
        return t.join(u'\n');
    }
    // First word whose text matches exactly, or nullopt; words are split at spaces, so "Plaka :"
    // must be looked up as "Plaka" and ":".
    std::optional<PdfWord> word(const QString& text) const {
        for (const PdfWord& w : words())
            if (w.text == text) return w;
        return std::nullopt;
    }
};

// Runs pdftotext with -bbox-layout, writing its XHTML to standard output ("-"). A failed start, a
// 30 s timeout or a nonzero exit gives an empty list, which then fails each test's page count.
QList<PdfPage> readPdf(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning() << "pdftotext failed on" << path << p.readAllStandardError();
        return {};
    }
    // pdftotext measures in points (1/72 inch); times 96/72 gives 1/96 inch, so an 80 mm page of
    // 226.8 pt becomes 302.4.
    constexpr double units = 96.0 / 72.0;
    const auto attr = [](const QXmlStreamReader& x, const char* name) {
        return x.attributes().value(QLatin1StringView(name)).toDouble() * units;
    };
    QList<PdfPage> pages;
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        // Only start tags matter; blocks and flows between page and line are skipped, so the lines
        // of all blocks end up in one list in document order.
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"page") {
            pages.append(PdfPage{QSizeF(attr(xml, "width"), attr(xml, "height")), {}});
        } else if (xml.name() == u"line") {
            // pdftotext nests lines in pages and words in lines, which is what lets last() pick
            // the current page and line.
            pages.last().lines.append(PdfLine());
        } else if (xml.name() == u"word") {
            const QRectF box(QPointF(attr(xml, "xMin"), attr(xml, "yMin")),
                             QPointF(attr(xml, "xMax"), attr(xml, "yMax")));
            // readElementText consumes everything through the word's end tag and returns its text.
            pages.last().lines.last().words.append(PdfWord{xml.readElementText(), box});
        }
    }
    return pages;
}

// Writes out.pdf in the given folder each time, so a second render in the same folder replaces the
// first. A write error is logged and gives no pages.
QList<PdfPage> renderPdf(const Report& report, const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    QString error;
    if (!report.writePdf(path, &error)) {
        qWarning() << error;
        return {};
    }
    return readPdf(path);
}

// Same family and pixel size as the boxes use; initTestCase makes sure "Arial" resolves to a font
// with Arial's widths.
QFontMetricsF metrics(int px, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(px);
    font.setBold(bold);
    return QFontMetricsF(font);
}

bool near(double actual, double expected) {
    return qAbs(actual - expected) <= kTolerance;
}

// On failure prints the expression as written, its value and the expected value.
#define QCOMPARE_NEAR(actual, expected) \
    QVERIFY2(                           \
        near(actual, expected),         \
        qPrintable(                     \
            QStringLiteral("%1 = %2, expected %3").arg(QStringLiteral(#actual)).arg(actual).arg(expected)))

// Left unprepared: writeErrors and noPrinterWritesPdf need it so, and the other callers call
// prepare themselves.
Report filledTicket() {
    Report report(loadTemplate(QStringLiteral("report-ticket.json")));
    report.setText(QStringLiteral("qrlBaslik"), QStringLiteral("KADIKÖY - ÜSKÜDAR (3/1)"));
    report.setText(QStringLiteral("qrlTarih"), QStringLiteral("25.03.2021"));
    report.setText(QStringLiteral("qrlPlaka"), QStringLiteral("34 ABC 123"));
    report.setText(QStringLiteral("qrlDL1"), QStringLiteral("Çarşı"));
    report.setText(QStringLiteral("qrlDA1"), QStringLiteral("07:30"));
    report.setText(QStringLiteral("qrlVersiyon"), QStringLiteral("ver 1.2"));
    report.setText(QStringLiteral("qrlIslemSaati"), QStringLiteral("İşlem Saati : Çarşı Ğ ü ö"));
    return report;
}

// The list fixture: 110 mm printable height (415.7) less the 49.13 header leaves room for 15 data bands
// of 24.19.
Report filledList(int rows) {
    Report report(loadTemplate(QStringLiteral("report-list.json")));
    report.setText(QStringLiteral("qrlDurakAdi"), QStringLiteral("KADIKÖY"));
    report.setText(QStringLiteral("qrlTarih"), QStringLiteral("28 Haziran 2021 Pazartesi"));
    QList<QHash<QString, QString>> list;
    // Memo1 holds the row number and Memo3 a plate padded to three digits, so row 7 gets
    // "34TK007"; listPdf reads both back.
    for (int i = 1; i <= rows; ++i)
        list.append({{QStringLiteral("Memo1"), QString::number(i)},
                     {QStringLiteral("Memo3"), QStringLiteral("34TK%1").arg(i, 3, 10, QLatin1Char('0'))}});
    report.setRows(list);
    return report;
}

// Lowest y any item may reach: a 120 mm page less its 5 mm bottom margin, 434.65, which equals
// kMargin plus the 415.7 printable height.
constexpr double kListBottom = (120 - 5) * 96 / 25.4;

}  // namespace

class TestReport : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanup();

    void badTemplate_data();
    void badTemplate();
    void jsonRoundTrip();

    void textsByName();
    void ticketPdf();
    void placement_data();
    void placement();
    void wrapAndHeight_data();
    void wrapAndHeight();

    void paging_data();
    void paging();
    void listPdf();

    void png_data();
    void png();
    void pngPerPage();
    void writeErrors();

    void noPrinterWritesPdf();
    void fallbackMessages_data();
    void fallbackMessages();
    void previewOpensAtFullSizeAndPrints();
};

void TestReport::initTestCase() {
    // The templates are laid out for Arial; Liberation Sans has the same metrics.
    const QString family = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    // Stops the run early, since every position check below is worked out with Arial metrics.
    QVERIFY2(family == u"Arial" || family == u"Liberation Sans", qPrintable(family));
}

// noPrinterWritesPdf fixes the clock; resetting it after each test keeps that time from reaching
// the next one.
void TestReport::cleanup() {
    Clock::reset();
}

// Each expected error is a substring; where a box is at fault, the message locates it by path and
// name, as in "bands[0].boxes[0] (b)".
void TestReport::badTemplate_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");

    const QString box = QStringLiteral(R"("left": 1, "top": 2, "width": 30, "height": 10)");
    QTest::newRow("not JSON") << QByteArray("{\"name\": \"x\",\n \"page\": }") << "not valid JSON at line 2";
    QTest::newRow("not an object") << QByteArray("[1, 2]") << "template: expected an object";
    QTest::newRow("page missing") << QByteArray(R"({"bands": []})") << "page: missing";
    QTest::newRow("unknown key") << oneBox(box + R"(, "wordwrap": true)")
                                 << R"(bands[0].boxes[0] (b): unknown key "wordwrap")";
    QTest::newRow("alignment word")
        << oneBox(box + R"(, "align": {"h": "centre"})")
        << R"(bands[0].boxes[0] (b).align: "h" is "centre"; expected one of left, center, right)";
    QTest::newRow("vertical alignment word") << oneBox(box + R"(, "align": {"v": "center"})")
                                             << R"("v" is "center"; expected one of top, middle, bottom)";
    QTest::newRow("negative width") << oneBox(R"("left": 1, "top": 2, "width": -30, "height": 10)")
                                    << R"("width" must not be negative)";
    QTest::newRow("number as text") << oneBox(R"("left": "1", "top": 2, "width": 30, "height": 10)")
                                    << R"("left" must be a number)";
    QTest::newRow("size missing") << oneBox(R"("left": 1, "top": 2, "width": 30)")
                                  << R"("height" is missing)";
    QTest::newRow("flag as number") << oneBox(box + R"(, "autoWidth": 1)")
                                    << R"("autoWidth" must be true or false)";
    QTest::newRow("fractional px") << oneBox(box + R"(, "font": {"px": 9.75})")
                                   << R"("px" must be a whole number)";
    // An 80 x 75 mm page with the given bands (and other keys before them).
    const auto withBands = [](const char* bands, const char* more = "") {
        return QByteArray(R"({"page": {"widthMm": 80, "heightMm": 75}, )") + more + "\"bands\": [" + bands +
               "]}";
    };
    QTest::newRow("band kind") << withBands(R"({"kind": "footer", "height": 10})")
                               << R"(bands[0]: "kind" is "footer")";
    QTest::newRow("two boxes of one name") << withBands(R"({"kind": "page", "height": 10, "boxes": [
               {"name": "a", "left": 0, "top": 0, "width": 1, "height": 1},
               {"name": "a", "left": 0, "top": 5, "width": 1, "height": 1}]})")
                                           << R"(two boxes are named "a")";
    QTest::newRow("page band in a list")
        << withBands(R"({"kind": "page", "height": 10}, {"kind": "data", "height": 10})") << "stands alone";
    QTest::newRow("header without data")
        << withBands(R"({"kind": "pageHeader", "height": 10})") << "needs a \"data\" band";
    // 100 + 146 = 246 exceeds the printable 245.67, which is 75 mm less two 5 mm margins.
    QTest::newRow("bands taller than the page")
        << withBands(R"({"kind": "pageHeader", "height": 100}, {"kind": "data", "height": 146})",
                     R"("marginsMm": {"top": 5, "bottom": 5}, )")
        << "do not fit the printable height";
    // 80 mm less 40 + 40 mm leaves zero printable width.
    QTest::newRow("margins eat the page")
        << withBands(R"({"kind": "page", "height": 10})", R"("marginsMm": {"left": 40, "right": 40}, )")
        << "no printable area";
}

// A template that fails to parse has no bands, and a Report built from it refuses to prepare with
// a nonempty errorString, so the failure surfaces again at prepare.
void TestReport::badTemplate() {
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QString why;
    const ReportTemplate t = ReportTemplate::fromJson(json, &why);
    QVERIFY2(why.contains(error), qPrintable(why));
    QVERIFY(t.bands.isEmpty());
    Report report(t);
    QVERIFY(!report.prepare());
    QVERIFY(!report.errorString().isEmpty());
}

// Serialising and parsing again must give a template equal by operator==. A missing file gives no
// bands and an error naming the file.
void TestReport::jsonRoundTrip() {
    const ReportTemplate t = loadTemplate(QStringLiteral("report-ticket.json"));
    QCOMPARE(t.bands.size(), 1);
    QString error;
    const ReportTemplate again = ReportTemplate::fromJson(t.toJson(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(again == t);

    QString missing;
    QVERIFY(ReportTemplate::load(support(QStringLiteral("absent.json")), &missing).bands.isEmpty());
    QVERIFY2(missing.contains(u"absent.json"), qPrintable(missing));
}

// hasBox matches names case-sensitively, setText on an unknown name returns false, and text()
// gives the design-time text until a text is set.
void TestReport::textsByName() {
    Report report(loadTemplate(QStringLiteral("report-ticket.json")));
    QVERIFY(report.hasBox(QStringLiteral("qrlPlaka")));
    QVERIFY(!report.hasBox(QStringLiteral("qrlplaka")));
    QVERIFY(!report.setText(QStringLiteral("qrlYok"), QStringLiteral("x")));
    QCOMPARE(report.text(QStringLiteral("Memo3")), QStringLiteral("Plaka :"));  // design-time text
    QVERIFY(report.setText(QStringLiteral("qrlPlaka"), QStringLiteral("34 ABC 123")));
    QCOMPARE(report.text(QStringLiteral("qrlPlaka")), QStringLiteral("34 ABC 123"));

    // An empty text blanks the box for this printout, design-time text included.
    QVERIFY(report.setText(QStringLiteral("qrlBaslik"), QString()));
    QVERIFY(report.prepare());
    QTemporaryDir dir;
    const QList<PdfPage> pages = renderPdf(report, dir);
    QCOMPARE(pages.size(), 1);
    QVERIFY(!pages[0].word(QStringLiteral("Başlık")));
    QVERIFY(pages[0].word(QStringLiteral("Plaka")));
    QVERIFY(pages[0].word(QStringLiteral("34")));
    // No item is made for the blanked box, and none with empty text.
    for (const ReportItem& item : report.page(0))
        QVERIFY2(item.box != u"qrlBaslik" && !item.text.isEmpty(), qPrintable(item.box));

    // A text set stays for the next preparation until it is set again.
    QVERIFY(report.setText(QStringLiteral("qrlBaslik"), QStringLiteral("HAT")));
    // prepare can run again on the same Report; the render below reuses dir and overwrites
    // out.pdf.
    QVERIFY(report.prepare());
    QVERIFY(renderPdf(report, dir)[0].word(QStringLiteral("HAT")));

    // Rows may only name boxes of the data band; a wrong name leaves the rows as they were.
    Report list = filledList(3);
    // The second row names qrlTarih, which is outside the data band, so setRows returns false and
    // the three rows from filledList stay, giving three Memo3 items.
    QVERIFY(!list.setRows(
        {{{QStringLiteral("Memo1"), QStringLiteral("1")}, {QStringLiteral("qrlTarih"), QString()}}}));
    QVERIFY(list.prepare());
    QCOMPARE(std::count_if(list.page(0).begin(), list.page(0).end(),
                           [](const ReportItem& item) { return item.box == u"Memo3"; }),
             3);
}

void TestReport::ticketPdf() {
    Report report = filledTicket();
    QVERIFY2(report.prepare(), qPrintable(report.errorString()));
    QTemporaryDir dir;
    const QList<PdfPage> pages = renderPdf(report, dir);
    QCOMPARE(pages.size(), 1);
    const PdfPage& page = pages[0];
    // 80 x 75 mm; PDF pages come in whole points.
    QVERIFY(qAbs(page.size.width() - 80 * 96 / 25.4) < 1.5);
    QVERIFY(qAbs(page.size.height() - 75 * 96 / 25.4) < 1.5);

    QVERIFY2(page.text().contains(u"İşlem Saati : Çarşı Ğ ü ö"), qPrintable(page.text()));

    // Title: centred over the whole width, at the top of the printable area.
    const auto title = page.word(QStringLiteral("KADIKÖY"));
    const auto titleEnd = page.word(QStringLiteral("(3/1)"));
    QVERIFY(title && titleEnd);
    // 264.57 is the 70 mm printable width, so the title's midpoint must be at 18.90 + 132.28.
    QCOMPARE_NEAR((title->box.left() + titleEnd->box.right()) / 2, kMargin + 264.57 / 2);
    QCOMPARE_NEAR(title->box.top(), kMargin);
    // "Plaka :" right-aligned at the bottom of its box; the plate starts where that box ends.
    const QList<PdfWord> words = page.words();
    // Index of "Plaka"; if it is missing the index equals words.size(), and the next check fails
    // instead of reading past the end.
    const qsizetype label =
        std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == u"Plaka"; }) -
        words.begin();
    QVERIFY(label + 1 < words.size());
    QCOMPARE(words[label + 1].text, QStringLiteral(":"));
    // The expected right edge is 98.27 + 49.13 = 147.4 from the printable corner, the same x the
    // plate is expected to start at below.
    QCOMPARE_NEAR(words[label + 1].box.right(), kMargin + 98.27 + 49.13);
    QCOMPARE_NEAR(words[label + 1].box.bottom(), kMargin + 18.9 + 22.68);
    const auto plate = page.word(QStringLiteral("34"));
    QVERIFY(plate);
    QCOMPARE_NEAR(plate->box.left(), kMargin + 147.4);
    QCOMPARE_NEAR(plate->box.bottom(), kMargin + 18.9 + 22.68);
    // The foot's moment of printing is right-aligned.
    const auto foot = page.word(QStringLiteral("ö"));
    QVERIFY(foot);
    // 79.37 + 181.42 = 260.79, 3.78 short of the 264.57 printable width; png checks the same edge
    // in pixels.
    QCOMPARE_NEAR(foot->box.right(), kMargin + 79.37 + 181.42);
    QCOMPARE_NEAR(foot->box.top(), kMargin + 230.55);
}

void TestReport::placement_data() {
    // Horizontal word then vertical word, split with section() in placement.
    QTest::addColumn<QString>("align");  // horizontal and vertical
    QTest::addColumn<bool>("autoWidth");
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("text");

    QTest::newRow("left top") << "left top" << false << 150.0 << "Çarşı 07:30";
    QTest::newRow("centre middle") << "center middle" << false << 150.0 << "Çarşı 07:30";
    QTest::newRow("right bottom") << "right bottom" << false << 150.0 << "Çarşı 07:30";
    QTest::newRow("two lines, middle") << "left middle" << false << 150.0 << "Bir\nİkinci";
    // Auto width: the box becomes as wide as its text from its left edge; the alignment then has no
    // room to move the text, whatever the design width was.
    QTest::newRow("auto width, right, shrinks") << "right top" << true << 150.0 << "07:30";
    // A design width of 20 is narrower than the text; with autoWidth the box widens to the text
    // instead.
    QTest::newRow("auto width, right, grows") << "right top" << true << 20.0 << "Kadıköy İskele";
    QTest::newRow("auto width, centre") << "center bottom" << true << 150.0 << "07:30";
    // With line breaks the widest line sets the width and the others align within it.
    QTest::newRow("auto width, right, two lines") << "right top" << true << 150.0 << "07:30\nKadıköy İskele";
}

// Works out where each line must land from Arial 16 px bold metrics and compares with pdftotext's
// boxes. Line height is ascent plus descent, with no leading; for "middle" with two lines the
// block starts at kMargin + 40 + (40 - 2 * lineHeight) / 2.
void TestReport::placement() {
    QFETCH(QString, align);
    QFETCH(bool, autoWidth);
    QFETCH(double, width);
    QFETCH(QString, text);

    const QString h = align.section(u' ', 0, 0);
    const QString v = align.section(u' ', 1, 1);
    const double left = 30, top = 40, height = 40;
    QString error;
    // fromJson's error goes into error, checked next; the Report is built from the result either
    // way.
    Report report(
        ReportTemplate::fromJson(oneBox(QStringLiteral(R"("left": %1, "top": %2, "width": %3, "height": %4,
            "font": {"family": "Arial", "px": 16, "bold": true}, "align": {"h": "%5", "v": "%6"},
            "autoWidth": %7)")
                                            .arg(left)
                                            .arg(top)
                                            .arg(width)
                                            .arg(height)
                                            .arg(h, v, QLatin1StringView(autoWidth ? "true" : "false"))),
                                 &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(report.setText(QStringLiteral("b"), text));
    QVERIFY(report.prepare());
    QTemporaryDir dir;
    const QList<PdfPage> pages = renderPdf(report, dir);
    QCOMPARE(pages.size(), 1);

    const QFontMetricsF fm = metrics(16, true);
    const QStringList lines = text.split(u'\n');
    double widest = 0;
    for (const QString& line : lines) widest = qMax(widest, fm.horizontalAdvance(line));
    // autoWidth replaces the design width with the widest line, so a single line has no slack for
    // center or right alignment to use.
    const double boxWidth = autoWidth ? widest : width;
    const double lineHeight = fm.ascent() + fm.descent();
    const double blockHeight = lines.size() * lineHeight;
    const double blockTop = kMargin + top +
                            (v == u"top"      ? 0
                             : v == u"middle" ? (height - blockHeight) / 2
                                              : height - blockHeight);

    // Each text line must come back as its own pdftotext line, in order.
    QCOMPARE(pages[0].lines.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const PdfLine& got = pages[0].lines[i];
        QCOMPARE(got.text(), lines[i]);
        const double natural = fm.horizontalAdvance(lines[i]);
        const double x = kMargin + left +
                         (h == u"left"     ? 0
                          : h == u"center" ? (boxWidth - natural) / 2
                                           : boxWidth - natural);
        QCOMPARE_NEAR(got.box().left(), x);
        QCOMPARE_NEAR(got.box().right(), x + natural);
        QCOMPARE_NEAR(got.box().top(), blockTop + i * lineHeight);
        QCOMPARE_NEAR(got.box().bottom(), blockTop + (i + 1) * lineHeight);
    }
    // The laid-out item's own width, not only its ink, must equal the widest line.
    if (autoWidth) QCOMPARE_NEAR(report.page(0).first().rect.width(), widest);
}

// Every row uses a box 60 wide at left 30, top 40; the height column decides how many wrapped
// lines are kept.
void TestReport::wrapAndHeight_data() {
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QString>("v");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    // At 13 px each of these words fits the 60 wide box, no two of them do.
    const QString words = QStringLiteral("Çarşı Kadıköy Üsküdar");
    const QStringList all = {"Çarşı", "Kadıköy", "Üsküdar"};
    QTest::newRow("wrap at words") << true << "top" << 60.0 << words << all;
    QTest::newRow("no wrap: one line") << false << "top" << 60.0 << words << QStringList{words};
    QTest::newRow("no wrap keeps line breaks")
        << false << "top" << 60.0 << "Çarşı\nKadıköy" << QStringList{"Çarşı", "Kadıköy"};
    // Two lines of 13 px are 29 high.
    QTest::newRow("third line beyond the height") << true << "top" << 30.0 << words << all.mid(0, 2);
    QTest::newRow("bottom-aligned keeps the first lines")
        << true << "bottom" << 30.0 << words << all.mid(0, 2);
    // Even when no whole line fits, the first is still drawn, clipped by the box.
    QTest::newRow("lower than a line: the first line, clipped")
        << true << "middle" << 8.0 << words << all.mid(0, 1);
}

void TestReport::wrapAndHeight() {
    QFETCH(bool, wrap);
    QFETCH(QString, v);
    QFETCH(double, height);
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    const double left = 30, top = 40, width = 60;
    Report report(ReportTemplate::fromJson(oneBox(QStringLiteral(R"("left": %1, "top": %2, "width": %3,
        "height": %4, "font": {"px": 13}, "align": {"v": "%5"}, "wordWrap": %6)")
                                                      .arg(left)
                                                      .arg(top)
                                                      .arg(width)
                                                      .arg(height)
                                                      .arg(v, QLatin1StringView(wrap ? "true" : "false")))));
    QVERIFY(report.setText(QStringLiteral("b"), text));
    QVERIFY(report.prepare());
    QTemporaryDir dir;
    const QList<PdfPage> pages = renderPdf(report, dir);
    QCOMPARE(pages.size(), 1);
    QStringList got;
    for (const PdfLine& line : pages[0].lines) got << line.text();
    QCOMPARE(got, lines);

    // Measured with Arial at 13 px, regular weight; the box names only its size.
    const double lineHeight = metrics(13, false).ascent() + metrics(13, false).descent();
    const QRectF box(kMargin + left, kMargin + top, width, height);
    for (const PdfLine& line : pages[0].lines) {
        QCOMPARE_NEAR(line.box().left(), box.left());
        if (wrap) QVERIFY(line.box().right() <= box.right() + kTolerance);
        // Vertical containment is only checked when every expected line fits; the 8-high row draws
        // a line taller than its box.
        if (lineHeight * lines.size() <= height) {
            QVERIFY(line.box().top() >= box.top() - kTolerance);
            QVERIFY(line.box().bottom() <= box.bottom() + kTolerance);
        }
    }
    // Bottom alignment moves the kept lines down so the last one ends at the box bottom, even
    // though the third line was dropped.
    if (v == u"bottom") QCOMPARE_NEAR(pages[0].lines.last().box().bottom(), box.bottom());
}

// 15 data bands fit a page (49.13 + 15 * 24.19 = 411.98 of 415.7; a 16th would need 436.17), so
// pages are rows / 15 rounded up, with at least one page for the header.
void TestReport::paging_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::newRow("no rows: the header alone") << 0 << 1;
    QTest::newRow("one page full") << 15 << 1;
    QTest::newRow("one row over") << 16 << 2;
    QTest::newRow("three pages full") << 45 << 3;
    QTest::newRow("a fourth page for one row") << 46 << 4;
}

// Walks the laid-out items: each page starts with the header's qrlDurakAdi, every item ends within
// kListBottom, and Memo1 items count the rows in order across pages.
void TestReport::paging() {
    QFETCH(int, rows);
    QFETCH(int, pages);
    Report report = filledList(rows);
    QVERIFY2(report.prepare(), qPrintable(report.errorString()));
    QCOMPARE(report.pageCount(), pages);
    int rowsSeen = 0;
    for (int p = 0; p < report.pageCount(); ++p) {
        QCOMPARE(report.page(p).first().box, QStringLiteral("qrlDurakAdi"));
        // Band tops restart below the header on each page, so row 16, the first on page two, sits
        // at 18.90 + 49.13 = 68.03.
        double bandTop = kMargin + 49.13;
        for (const ReportItem& item : report.page(p)) {
            QVERIFY2(item.rect.bottom() <= kListBottom + 1e-6, qPrintable(item.box));
            if (item.box != u"Memo1") continue;
            ++rowsSeen;
            QCOMPARE(item.text, QString::number(rowsSeen));
            QCOMPARE_NEAR(item.rect.top(), bandTop);  // bands follow each other without gaps
            bandTop += 24.19;
        }
    }
    QCOMPARE(rowsSeen, rows);
}

// Checks the same layout after rendering; 45 rows must give exactly three full pages.
void TestReport::listPdf() {
    Report report = filledList(45);
    QVERIFY(report.prepare());
    QTemporaryDir dir;
    const QList<PdfPage> pages = renderPdf(report, dir);
    QCOMPARE(pages.size(), 3);

    static const QRegularExpression plate(QStringLiteral("^34TK(\\d{3})$"));
    int next = 1;
    for (int p = 0; p < pages.size(); ++p) {
        const PdfPage& page = pages[p];
        // The header on every page, at the same place.
        const auto name = page.word(QStringLiteral("KADIKÖY"));
        QVERIFY2(name, qPrintable(QString::number(p)));
        // Every page's header sits at the first page's height.
        QCOMPARE_NEAR(name->box.top(), pages[0].word(QStringLiteral("KADIKÖY"))->box.top());
        QVERIFY(page.text().contains(u"28 Haziran 2021 Pazartesi"));
        // The rule of 31 underscores is wider than its box: it wraps, and its second line is beyond the
        // box's height.
        static const QRegularExpression rule(QStringLiteral("^_{20,30}$"));
        QVERIFY(std::any_of(page.lines.begin(), page.lines.end(), [&](const PdfLine& line) {
            // The rule's first line must sit at the top of its box, 26.46 below the margin.
            return rule.match(line.text()).hasMatch() && near(line.box().top(), kMargin + 26.46);
        }));

        // Rows in order, each whole: its number, the dash and its plate on one line of this page.
        for (const PdfLine& line : page.lines) {
            for (const PdfWord& word : line.words)
                QVERIFY2(word.box.bottom() <= kListBottom + kTolerance, qPrintable(word.text));
            // A line counts as a row only when its last word is a plate, whose number must equal
            // next.
            const auto match = plate.match(line.words.last().text);
            if (!match.hasMatch()) continue;
            QCOMPARE(match.captured(1).toInt(), next);
            QCOMPARE(line.text(), QStringLiteral("- ") + match.captured(0));
            const QList<PdfWord> words = page.words();
            // The row number is searched among all of the page's words at the plate line's top, so
            // it may come back as a separate pdftotext line.
            QVERIFY2(std::any_of(words.begin(), words.end(),
                                 [&](const PdfWord& w) {
                                     return w.text == QString::number(next) &&
                                            near(w.box.top(), line.box().top());
                                 }),
                     qPrintable(QString::number(next)));
            ++next;
        }
        // Running total: exactly 15 rows on each page so far.
        QCOMPARE(next - 1, 15 * (p + 1));
    }
}

// Pixels are mm / 25.4 * dpi rounded: 80 x 75 mm at 203 dpi is 639.4 x 599.4, giving 639 x 599; at
// 600 dpi 1889.8 x 1771.7 gives 1890 x 1772.
void TestReport::png_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("size");
    QTest::newRow("receipt printer") << 203 << QSize(639, 599);
    QTest::newRow("screen") << 96 << QSize(302, 283);
    QTest::newRow("laser") << 600 << QSize(1890, 1772);
}

void TestReport::png() {
    QFETCH(int, dpi);
    QFETCH(QSize, size);
    Report report = filledTicket();
    QVERIFY(report.prepare());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bilet.png"));
    QString error;
    QVERIFY2(report.writePng(path, dpi, &error), qPrintable(error));
    const QImage image(path);
    QCOMPARE(image.size(), size);

    // The ink stays inside the margins and reaches as far as the PDF says the text does.
    QRect ink;
    // Ink is the bounding rectangle of every pixel darker than mid-grey.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
    QVERIFY(!ink.isEmpty());
    const double scale = dpi / 96.0;
    // The printable area scaled to the image, 5 mm in from each edge; the check below allows 1 px
    // of slack.
    const QRectF printable(kMargin * scale, kMargin * scale, (80 - 10) * dpi / 25.4, (75 - 10) * dpi / 25.4);
    QVERIFY2(printable.adjusted(-1, -1, 1, 1).contains(QRectF(ink)),
             qPrintable(
                 QStringLiteral("%1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
    // The foot's right edge from ticketPdf, scaled; 1 + scale pixels allow for antialiasing and
    // rounding, and QRect::right() is the last pixel column.
    const double footRight = (kMargin + 79.37 + 181.42) * scale;
    QVERIFY2(qAbs(ink.right() - footRight) <= 1 + scale, qPrintable(QString::number(ink.right())));
}

// A report of several pages writes one PNG per page: the first under the given name, the next ones
// with -2, -3 before the suffix.
void TestReport::pngPerPage() {
    Report report = filledList(45);
    QVERIFY(report.prepare());
    QTemporaryDir dir;
    QVERIFY(report.writePng(dir.filePath(QStringLiteral("liste.png")), 96));
    // entryList sorts by name, and '-' sorts before '.', so liste-2 and liste-3 come before
    // liste.png.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             QStringList({"liste-2.png", "liste-3.png", "liste.png"}));
}

void TestReport::writeErrors() {
    QTemporaryDir dir;
    Report report = filledTicket();
    QString error;
    // Writing before prepare fails with an error saying the report is not prepared.
    QVERIFY(!report.writePdf(dir.filePath(QStringLiteral("x.pdf")), &error));
    QVERIFY2(error.contains(u"hazırlanmamış"), qPrintable(error));

    QVERIFY(report.prepare());
    const QString inMissingFolder = dir.filePath(QStringLiteral("yok/x.pdf"));
    // writePdf does not create the missing folder "yok"; the error names the path.
    QVERIFY(!report.writePdf(inMissingFolder, &error));
    QVERIFY2(error.contains(inMissingFolder), qPrintable(error));
    // A dpi of 0 is refused with an error that mentions dpi.
    QVERIFY(!report.writePng(dir.filePath(QStringLiteral("x.png")), 0, &error));
    QVERIFY2(error.contains(u"dpi"), qPrintable(error));
    QVERIFY(!report.writePng(inMissingFolder, 96, &error));
    QVERIFY2(error.contains(inMissingFolder), qPrintable(error));
}

// With the printer choice "none", printReport saves into the given folder; the fixed clock makes
// the file names predictable.
void TestReport::noPrinterWritesPdf() {
    const PrinterChoice noPrinter("none");
    Clock::setFixed(QDateTime(QDate(2021, 3, 25), QTime(7, 31, 12)));
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("fis/pdf"));

    Report unprepared = filledTicket();
    // An unprepared report fails without creating the PDF folder, and still has a message to show.
    const PrintResult nothing = printReport(unprepared, false, folder);
    QCOMPARE(nothing.outcome, PrintResult::Outcome::Failed);
    QVERIFY(!nothing.message().isEmpty());
    QVERIFY(!QDir(folder).exists());

    Report report = filledTicket();
    QVERIFY(report.prepare());
    // Same second twice: the second file must not replace the first. With no printer the dialog is
    // not offered either.
    const PrintResult first = printReport(report, false, folder);
    const PrintResult second = printReport(report, true, folder);
    for (const PrintResult& r : {first, second}) {
        QCOMPARE(r.outcome, PrintResult::Outcome::SavedAsPdf);
        QVERIFY2(r.message().contains(QDir::toNativeSeparators(r.pdfPath)), qPrintable(r.message()));
        const QList<PdfPage> pages = readPdf(r.pdfPath);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].word(QStringLiteral("KADIKÖY")));
    }
    // Names are yyyyMMdd-HHmmss-bilet.pdf from the clock; the second print in the same second gets
    // -2 instead of replacing the first.
    QCOMPARE(first.pdfPath, QDir(folder).absoluteFilePath(QStringLiteral("20210325-073112-bilet.pdf")));
    QCOMPARE(second.pdfPath, QDir(folder).absoluteFilePath(QStringLiteral("20210325-073112-bilet-2.pdf")));
    // Exactly two files, so the failed unprepared print wrote nothing.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
}

// What the dispatcher reads when a printout goes to the PDF folder instead, or nowhere: Turkish
// sentences, a file name at the end.
void TestReport::fallbackMessages_data() {
    QTest::addColumn<QByteArray>("printer");  // DOLVERA_PRINTER
    QTest::addColumn<bool>("prepared");
    QTest::addColumn<bool>("folderBlocked");  // a file stands where the PDF folder should be
    QTest::addColumn<QString>("message");     // %1: the PDF folder, %2: the PDF written

    // Saves give a message ending with the PDF path; failures start with "Hata:" and, when the
    // folder is blocked, name the folder instead.
    QTest::newRow("no printer") << QByteArray("none") << true << false
                                << "Yazıcı kurulu değil. Çıktı PDF olarak kaydedildi:\n%2";
    QTest::newRow("the chosen printer is missing")
        << QByteArray("YOK") << true << false
        << "\"YOK\" yazıcısı bulunamadı. Çıktı PDF olarak kaydedildi:\n%2";
    QTest::newRow("the PDF folder cannot be made")
        << QByteArray("none") << true << true
        << "Hata:Yazıcı kurulu değil. Çıktı PDF olarak da kaydedilemedi: %1 klasörü oluşturulamıyor.";
    QTest::newRow("not prepared") << QByteArray("none") << false << false << "Hata:Rapor hazırlanmamış.";
}

void TestReport::fallbackMessages() {
    QFETCH(QByteArray, printer);
    QFETCH(bool, prepared);
    QFETCH(bool, folderBlocked);
    QFETCH(QString, message);
    // Takes the value a DOLVERA_PRINTER setting would hold; "YOK" names a printer that does not
    // exist.
    const PrinterChoice choice(printer.constData());
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Fisler"));
    // A plain file at the folder's path keeps the folder from being made.
    if (folderBlocked) {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    Report report = filledTicket();
    if (prepared) QVERIFY(report.prepare());

    const PrintResult result = printReport(report, false, folder);
    // Rows that fail have no %2, so whatever pdfPath holds then is never compared.
    const QString written = QDir::toNativeSeparators(result.pdfPath);
    message.replace(QStringLiteral("%1"), QDir::toNativeSeparators(folder))
        .replace(QStringLiteral("%2"), written);
    QCOMPARE(result.message(), message);
    // Only a saved PDF is read back; it must hold the one ticket page.
    if (result.outcome == PrintResult::Outcome::SavedAsPdf) QCOMPARE(readPdf(result.pdfPath).size(), 1);
}

// The preview dialog blocks inside previewReport; the zero-delay timer runs once its event loop
// starts, records the preview's zoom and page count, then triggers print and close.
void TestReport::previewOpensAtFullSizeAndPrints() {
    const PrinterChoice noPrinter("none");
    Report report = filledList(20);
    QVERIFY(report.prepare());
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("pdf"));
    MessageRecorder messages;

    bool looked = false;
    double zoom = 0;
    auto mode = QPrintPreviewWidget::FitToWidth;
    int previewPages = 0;
    QTimer::singleShot(0, this, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        // If no modal dialog is up when the timer fires, looked stays false and the test fails
        // below.
        if (!dialog) return;
        looked = true;
        if (auto* preview = dialog->findChild<QPrintPreviewWidget*>()) {
            zoom = preview->zoomFactor();
            mode = preview->zoomMode();
            previewPages = preview->pageCount();
        }
        if (auto* print = dialog->findChild<QAction*>(QStringLiteral("actPrint"))) print->trigger();
        if (auto* close = dialog->findChild<QAction*>(QStringLiteral("actClose"))) close->trigger();
    });
    previewReport(report, folder);

    QVERIFY(looked);
    // The preview must open at actual size, a custom zoom of exactly 1, not fitted to width.
    QCOMPARE(mode, QPrintPreviewWidget::CustomZoom);
    QCOMPARE(zoom, 1.0);
    // 20 rows are 15 on the first page and 5 on the second.
    QCOMPARE(previewPages, 2);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    // Printing from the preview with no printer saves one PDF and shows one message containing its
    // path.
    QCOMPARE(files.size(), 1);
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY2(messages.texts()[0].contains(QDir::toNativeSeparators(QDir(folder).absoluteFilePath(files[0]))),
             qPrintable(messages.texts()[0]));
    QCOMPARE(readPdf(QDir(folder).absoluteFilePath(files[0])).size(), 2);
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
