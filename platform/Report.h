#pragma once

#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QIODevice;
class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace dolvera {

// A report template is data (JSON, usually a Qt resource; docs/report-templates.md): page size and
// margins in millimetres, bands of text boxes positioned in 1/96 inch from the top-left of their band.
// A one-page template has one "page" band at the top of the printable area; a list template has a
// "pageHeader" band printed at the top of every page and a "data" band repeated once per row, starting
// a new page when the next band does not fit.
struct ReportFont {
    QString family = QStringLiteral("Arial");
    double px = 13;  // character height in 1/96 inch; whole numbers only
    bool bold = false;
    bool operator==(const ReportFont&) const = default;
};

struct ReportBox {
    QString name;
    QRectF rect;  // 1/96 inch, relative to the band
    ReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;   // off: only explicit line breaks start a new line
    bool autoWidth = false;  // the width follows the text, the left edge stays
    QString text;            // design-time text: printed unless the filling sets another
    bool operator==(const ReportBox&) const = default;
};

struct ReportBand {
    enum class Kind { Page, PageHeader, Data };
    Kind kind = Kind::Page;
    double height = 0;  // 1/96 inch
    QList<ReportBox> boxes;
    bool operator==(const ReportBand&) const = default;
};

struct ReportTemplate {
    QString name;
    QSizeF pageMm;
    QMarginsF marginsMm;
    QList<ReportBand> bands;
    bool operator==(const ReportTemplate&) const = default;

    // Reads a template; on failure returns an empty template (no bands) and says why in *error.
    static ReportTemplate fromJson(const QByteArray& json, QString* error = nullptr);
    static ReportTemplate load(const QString& path, QString* error = nullptr);
    QByteArray toJson() const;
    // Empty when the template can be laid out; otherwise what is wrong with it (band kinds, box
    // names, sizes). fromJson checks this too; prepare() checks templates built in code.
    QString problem() const;
};

// One laid-out text on a prepared page, in 1/96 inch from the page's top-left corner. Boxes whose text
// is empty have no item.
struct ReportItem {
    QString box;
    QRectF rect;  // after auto width
    QString text;
    ReportFont font;
    Qt::Alignment align;
    bool wordWrap = false;  // off for auto-width boxes: their width already fits the text
};

// A template filled and laid out. Texts set by name stay until set again.
class Report {
  public:
    Report() = default;
    explicit Report(ReportTemplate t);

    const ReportTemplate& reportTemplate() const { return template_; }
    bool hasBox(const QString& name) const;
    // Sets a box's text for the next preparations; false when the template has no such box. A box of
    // the data band set this way gives the text of rows that do not name it.
    bool setText(const QString& box, const QString& text);
    // The text the box prints: as set, else its design-time text; empty for an unknown box.
    QString text(const QString& box) const;
    // The rows of a list template's data band: box name -> text per row. False, and the rows stay as
    // they were, when a row names a box the data band does not have.
    bool setRows(const QList<QHash<QString, QString>>& rows);

    // Lays the pages out with the texts as set (auto width, alignment, paging). False when the template
    // is empty or broken; errorString() says why.
    bool prepare();
    QString errorString() const { return error_; }
    int pageCount() const { return int(pages_.size()); }
    const QList<ReportItem>& page(int i) const { return pages_[i]; }

    // The template's paper with zero margins: devices are set up this way and the template's own
    // margins are part of the item positions.
    QPageLayout pageLayout() const;

    // Draws page i of the prepared report; the painter's device decides the resolution, and its
    // origin must be the paper's top-left corner.
    void render(QPainter& painter, int page) const;
    // Draws every page onto a printer or PDF writer set up with pageLayout(); false when the device
    // refuses to start or to finish.
    bool print(QPagedPaintDevice& device) const;

    bool writePdf(const QString& path, QString* error = nullptr) const;
    bool writePdf(QIODevice* device, QString* error = nullptr) const;
    // One PNG per page: path itself for page 1, "name-2.png", ... for the others.
    bool writePng(const QString& path, int dpi = 203, QString* error = nullptr) const;

  private:
    const ReportBox* box(const QString& name) const;
    QList<ReportItem> placeBand(const ReportBand& band, double top,
                                const QHash<QString, QString>& row = {}) const;

    ReportTemplate template_;
    QHash<QString, QString> texts_;
    QList<QHash<QString, QString>> rows_;
    QList<QList<ReportItem>> pages_;
    QString error_;
};

// Where a printout went.
struct PrintResult {
    enum class Outcome { Printed, SavedAsPdf, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    QString pdfPath;  // SavedAsPdf: the file written
    QString error;    // Failed: why; SavedAsPdf: why the printer was not used. Turkish sentences.

    // What to tell the dispatcher, in Turkish: why the printer did not print and where the PDF went,
    // or why nothing came out; empty when printed or cancelled.
    QString message() const;
};

// Prints the prepared report on the system's default printer, one copy, with or without the print
// dialog. With no printer installed, a queue that cannot print now (asked right before sending: stopped,
// not accepting jobs, paper out, lid open, offline, ...; see PrinterState.h), or a printer that refuses
// the job, the pages are written as a PDF into pdfFolder (created when missing) instead, under a new name
// each time ("yyyyMMdd-HHmmss-<name>.pdf", then "-2", "-3", ...), so no printout silently disappears or
// waits in a queue to come out later.
PrintResult printReport(const Report& report, bool withDialog, const QString& pdfFolder,
                        QWidget* parent = nullptr);

// Shows the prepared report in a modal preview (opens at 100 %, can zoom and print); returns when the
// user closes it. Printing from it goes through printReport without a dialog; a PDF written instead, or
// a failure, is told through Messages.
void previewReport(const Report& report, const QString& pdfFolder, QWidget* parent = nullptr);

}  // namespace dolvera
