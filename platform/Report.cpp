// Layout and drawing of filled report templates. Everything is laid out in 1/96 inch; only render()
// knows the device's resolution, so printer, PDF, image and preview show the same page.
#include "Report.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTextLayout>

namespace dolvera {
namespace {

// 96 units per 25.4 mm: a 10 mm margin is 37.8 units.
constexpr double kUnitsPerMm = 96.0 / 25.4;
// A width no text reaches, so measuring with it never breaks a line.
constexpr double kNoLimit = 1e6;
constexpr double kTolerance = 1e-6;  // decimal positions from the tables must not push a band over

// Returns false so callers can write "return failWith(...)". A null error pointer is skipped.
bool failWith(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

// The first band of that kind, or nullptr when there is none.
const ReportBand* findBand(const ReportTemplate& t, ReportBand::Kind kind) {
    for (const ReportBand& band : t.bands)
        if (band.kind == kind) return &band;
    return nullptr;
}

QFont qtFont(const ReportFont& f) {
    QFont font(f.family);
    // Pixel sizes must be whole and at least 1: 12.6 becomes 13, and 0.3 becomes 1.
    font.setPixelSize(qMax(1, qRound(f.px)));
    font.setBold(f.bold);
    return font;
}

// A box's text broken into lines the way it is drawn: explicit line breaks always, and at words when the
// box wraps. Design metrics keep the lines the same at every resolution.
class TextLines {
  public:
    TextLines(const QString& text, const ReportFont& font, double width, Qt::Alignment align, bool wrap) {
        QString lines = text;
        // Both "\r\n" and a lone "\r" become "\n" first, so a Windows break does not turn into two
        // lines. Each "\n" then becomes QChar::LineSeparator, which QTextLayout breaks on inside
        // one paragraph.
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        lines.replace(u'\r', u'\n');
        lines.replace(u'\n', QChar::LineSeparator);
        layout_.setText(lines);
        layout_.setFont(qtFont(font));
        // Only the horizontal part goes to the layout; draw() places the block vertically itself.
        QTextOption option(align & Qt::AlignHorizontal_Mask);
        option.setTextDirection(Qt::LeftToRight);
        // Also breaks inside a word that is wider than the box, instead of letting it overflow.
        option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        option.setUseDesignMetrics(true);
        layout_.setTextOption(option);

        layout_.beginLayout();
        double y = 0;
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            // Every line gets the full box width, which lets the horizontal alignment work within
            // it.
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.ascent() + line.descent();  // height() is rounded up to whole pixels
        }
        layout_.endLayout();
    }

    // The widest line.
    double naturalWidth() const {
        double width = 0;
        for (int i = 0; i < layout_.lineCount(); ++i)
            width = qMax(width, layout_.lineAt(i).naturalTextWidth());
        return width;
    }

    // Draws the lines that fit the rectangle's height, as one block aligned vertically in it. The first
    // line always shows (clipped if the box is lower than a line); later lines that would not fit
    // whole are left out, so they are not in a PDF's text either.
    void draw(QPainter& painter, const QRectF& rect, Qt::Alignment align) const {
        const int count = layout_.lineCount();
        if (count == 0) return;
        int shown = 1;
        while (shown < count && bottom(shown) <= rect.height() + kTolerance) ++shown;

        double top = rect.top();
        // The block's height is the bottom of the last shown line. When only a clipped first line
        // is taller than the box, the offset becomes negative.
        if (align & Qt::AlignBottom)
            top += rect.height() - bottom(shown - 1);
        else if (align & Qt::AlignVCenter)
            top += (rect.height() - bottom(shown - 1)) / 2;

        painter.save();
        // IntersectClip keeps any clip the caller already set.
        painter.setClipRect(rect, Qt::IntersectClip);
        for (int i = 0; i < shown; ++i) layout_.lineAt(i).draw(&painter, QPointF(rect.left(), top));
        painter.restore();
    }

  private:
    double bottom(int i) const {
        const QTextLine line = layout_.lineAt(i);
        return line.y() + line.ascent() + line.descent();
    }

    QTextLayout layout_;
};

}  // namespace

Report::Report(ReportTemplate t) : template_(std::move(t)) {}

const ReportBox* Report::box(const QString& name) const {
    // Searches every band in order, so the first box with that name wins.
    for (const ReportBand& band : template_.bands)
        for (const ReportBox& b : band.boxes)
            if (b.name == name) return &b;
    return nullptr;
}

bool Report::hasBox(const QString& name) const {
    return box(name) != nullptr;
}

bool Report::setText(const QString& name, const QString& text) {
    if (!hasBox(name)) return false;
    texts_.insert(name, text);
    return true;
}

QString Report::text(const QString& name) const {
    const ReportBox* b = box(name);
    if (!b) return QString();
    return texts_.value(name, b->text);
}

bool Report::setRows(const QList<QHash<QString, QString>>& rows) {
    QSet<QString> dataBoxes;
    // With no data band the set stays empty, so any row that names a box fails. Rows are checked
    // before they are stored, which leaves rows_ untouched on failure.
    if (const ReportBand* data = findBand(template_, ReportBand::Kind::Data))
        for (const ReportBox& b : data->boxes) dataBoxes.insert(b.name);
    for (const auto& row : rows)
        for (auto it = row.begin(); it != row.end(); ++it)
            if (!dataBoxes.contains(it.key())) return false;
    rows_ = rows;
    return true;
}

QList<ReportItem> Report::placeBand(const ReportBand& band, double top,
                                    const QHash<QString, QString>& row) const {
    const double left = template_.marginsMm.left() * kUnitsPerMm;
    QList<ReportItem> items;
    for (const ReportBox& b : band.boxes) {
        // A row's value wins even when it is empty, which lets a row blank a box; after that come
        // the set text and then the design text. A box whose text comes out empty gets no item.
        const QString text = row.contains(b.name) ? row.value(b.name) : texts_.value(b.name, b.text);
        if (text.isEmpty()) continue;
        ReportItem item;
        item.box = b.name;
        item.rect = b.rect.translated(left, top);
        item.text = text;
        item.font = b.font;
        item.align = b.align;
        // The auto width fits the widest line already; wrapping could only break it by rounding.
        item.wordWrap = b.wordWrap && !b.autoWidth;
        if (b.autoWidth)
            item.rect.setWidth(TextLines(text, b.font, kNoLimit, Qt::AlignLeft, false).naturalWidth());
        items.append(item);
    }
    return items;
}

bool Report::prepare() {
    pages_.clear();
    // The template is checked on every call. pages_ was cleared first, so a failure leaves
    // pageCount() at zero.
    error_ = template_.problem();
    if (!error_.isEmpty()) return false;

    const double top = template_.marginsMm.top() * kUnitsPerMm;
    // A page band gives exactly one page, and any rows are ignored.
    if (const ReportBand* single = findBand(template_, ReportBand::Kind::Page)) {
        pages_.append(placeBand(*single, top));
        return true;
    }

    // problem() made sure that a header and one data band fit a page, so every page takes a row.
    const ReportBand* header = findBand(template_, ReportBand::Kind::PageHeader);
    // Dereferenced without a check: the code relies on problem() passing only when a data band
    // exists.
    const ReportBand& data = *findBand(template_, ReportBand::Kind::Data);
    const double bottom = (template_.pageMm.height() - template_.marginsMm.bottom()) * kUnitsPerMm;
    double y = 0;
    const auto startPage = [&] {
        pages_.append(header ? placeBand(*header, top) : QList<ReportItem>());
        y = top + (header ? header->height : 0);
    };
    // The first page is started even with no rows, so an empty list still prints its header.
    startPage();
    for (const auto& row : rows_) {
        // With top 37.8, header 50 and data 20, the first row sits at 87.8. A new page starts when
        // y + 20 exceeds the bottom.
        if (y + data.height > bottom + kTolerance) startPage();
        pages_.last().append(placeBand(data, y, row));
        y += data.height;
    }
    return true;
}

QPageLayout Report::pageLayout() const {
    // ExactMatch keeps the template's own size rather than snapping it to a standard paper.
    return QPageLayout(QPageSize(template_.pageMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
}

void Report::render(QPainter& painter, int page) const {
    if (page < 0 || page >= pageCount()) return;
    const QPaintDevice* device = painter.device();
    painter.save();
    // Converts 1/96 inch to device dots: at 203 dpi each unit becomes about 2.11 dots.
    painter.scale(device->logicalDpiX() / 96.0, device->logicalDpiY() / 96.0);
    painter.setPen(Qt::black);
    for (const ReportItem& item : pages_[page])
        TextLines(item.text, item.font, item.rect.width(), item.align, item.wordWrap)
            .draw(painter, item.rect, item.align);
    painter.restore();
}

bool Report::print(QPagedPaintDevice& device) const {
    if (pages_.isEmpty()) return false;
    QPainter painter;
    if (!painter.begin(&device)) return false;
    for (int i = 0; i < pageCount(); ++i) {
        // begin() already opened page one, so a new page is requested only before the later pages.
        if (i > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        render(painter, i);
    }
    // end()'s result is returned, so a device that fails to finish reports false.
    return painter.end();
}

bool Report::writePdf(QIODevice* device, QString* error) const {
    if (pages_.isEmpty()) return failWith(error, QStringLiteral("Rapor hazırlanmamış."));
    QPdfWriter writer(device);
    // Set before printing, so every page has the template's paper and zero margins.
    writer.setPageLayout(pageLayout());
    writer.setTitle(template_.name);
    if (!print(writer)) return failWith(error, QStringLiteral("PDF yazılamadı."));
    return true;
}

bool Report::writePdf(const QString& path, QString* error) const {
    if (pages_.isEmpty()) return failWith(error, QStringLiteral("Rapor hazırlanmamış."));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failWith(error, QStringLiteral("%1 yazılamıyor: %2").arg(path, file.errorString()));
    if (writePdf(&file, error)) return true;
    // A partial file is removed. The inner call has already set the error text.
    file.remove();
    return false;
}

bool Report::writePng(const QString& path, int dpi, QString* error) const {
    if (pages_.isEmpty()) return failWith(error, QStringLiteral("Rapor hazırlanmamış."));
    if (dpi < 1 || dpi > 2400)
        return failWith(error, QStringLiteral("%1 dpi geçersiz (1 ile 2400 arası olmalı).").arg(dpi));
    // A4 at 203 dpi: 210/25.4×203 = 1678.3 rounds to 1678 wide, and 297 mm rounds to 2374 high.
    const QSize size(qRound(template_.pageMm.width() / 25.4 * dpi),
                     qRound(template_.pageMm.height() / 25.4 * dpi));
    const QFileInfo info(path);
    for (int i = 0; i < pageCount(); ++i) {
        QImage image(size, QImage::Format_RGB32);
        // render() scales by the logical DPI, which a QImage takes from its dots per metre:
        // 203/0.0254 gives 7992, which reads back as 203.
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        // RGB32 has no alpha, so the page is filled white like paper.
        image.fill(Qt::white);
        QPainter painter(&image);
        render(painter, i);
        painter.end();
        // "/out/r.png" gives "/out/r-2.png" for page 2; a path without a suffix gives "/out/r-2".
        // completeBaseName keeps inner dots, so "a.b.png" gives "a.b-2.png".
        const QString file = i == 0 ? path
                                    : QStringLiteral("%1/%2-%3%4")
                                          .arg(info.path(), info.completeBaseName())
                                          .arg(i + 1)
                                          .arg(info.suffix().isEmpty() ? QString() : u'.' + info.suffix());
        // Stops at the first page that fails to save; the pages already saved stay on disk.
        if (!image.save(file, "PNG")) return failWith(error, QStringLiteral("%1 yazılamıyor.").arg(file));
    }
    return true;
}

}  // namespace dolvera
