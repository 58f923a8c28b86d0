#pragma once

#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;
class QWidget;

namespace dolvera {

// A report template is data (JSON, usually a Qt resource): page size and margins in millimetres,
// bands of text boxes positioned in 1/96 inch from the top-left of their band. A one-page template has
// one "page" band at the top of the printable area; a list template has a "pageHeader" band printed at
// the top of every page and a "data" band repeated once per row, starting a new page when the next
// band does not fit.
struct ReportFont {
    QString family = QStringLiteral("Arial");
    double px = 13;  // character height in 1/96 inch
    bool bold = false;
};

struct ReportBox {
    QString name;
    QRectF rect;  // 1/96 inch, relative to the band
    ReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    bool autoWidth = false;  // the width follows the text, the left edge stays
    QString text;            // design-time text: printed unless the filling sets another
};

struct ReportBand {
    enum class Kind { Page, PageHeader, Data };
    Kind kind = Kind::Page;
    double height = 0;  // 1/96 inch
    QList<ReportBox> boxes;
};

struct ReportTemplate {
    QString name;
    QSizeF pageMm;
    QMarginsF marginsMm;
    QList<ReportBand> bands;

    // Reads a template; on failure returns an empty template (no bands) and says why in *error.
    static ReportTemplate fromJson(const QByteArray& json, QString* error = nullptr);
    static ReportTemplate load(const QString& path, QString* error = nullptr);
    QByteArray toJson() const;
};

// One laid-out text on a prepared page, in 1/96 inch from the page's top-left corner.
struct ReportItem {
    QString box;
    QRectF rect;
    QString text;
    ReportFont font;
    Qt::Alignment align;
    bool wordWrap = false;
};

// A template filled and laid out. Texts set by name stay until set again.
class Report {
public:
    Report() = default;
    explicit Report(ReportTemplate t);

    const ReportTemplate& reportTemplate() const { return template_; }
    bool hasBox(const QString& name) const;
    // Sets a box's text for the next preparations; false when the template has no such box.
    bool setText(const QString& box, const QString& text);
    QString text(const QString& box) const;
    // The rows of a list template's data band: box name -> text per row.
    void setRows(const QList<QHash<QString, QString>>& rows);

    // Lays the pages out with the texts as set (auto width, alignment, paging). False when the template
    // is empty or broken.
    bool prepare();
    int pageCount() const { return int(pages_.size()); }
    const QList<ReportItem>& page(int i) const { return pages_[i]; }

    // Draws page i of the prepared report; the painter's device decides the resolution.
    void render(QPainter& painter, int page) const;

    bool writePdf(const QString& path, QString* error = nullptr) const;
    // One PNG per page: path itself for page 1, "name-2.png", ... for the others.
    bool writePng(const QString& path, int dpi = 203, QString* error = nullptr) const;

private:
    ReportTemplate template_;
    QHash<QString, QString> texts_;
    QList<QHash<QString, QString>> rows_;
    QList<QList<ReportItem>> pages_;
};

// Where a printout went.
struct PrintResult {
    enum class Outcome { Printed, SavedAsPdf, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    QString pdfPath;  // SavedAsPdf: the file written
    QString error;
};

// Prints the prepared report on the system's default printer, one copy, with or without the print
// dialog. With no printer installed, or a printer that refuses the job, the pages are written as a PDF
// into pdfFolder (created when missing) instead, so no printout silently disappears.
PrintResult printReport(const Report& report, bool withDialog, const QString& pdfFolder, QWidget* parent = nullptr);

// Shows the prepared report in a modal preview (opens at 100 %, can zoom and print); returns when the
// user closes it.
void previewReport(const Report& report, const QString& pdfFolder, QWidget* parent = nullptr);

}  // namespace dolvera
