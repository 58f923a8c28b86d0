// Reading and writing report templates as JSON (format: docs/report-templates.md). The reader is
// strict: a misspelt key or alignment would otherwise print a wrong ticket without a word.
#include "Report.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <optional>

namespace dolvera {
namespace {

// Band heights are in units of 96 per inch, so this is about 3.78 units per millimetre. problem()
// uses it to turn the printable height from mm into band units: a 297 mm page with 10 mm top and
// bottom margins gives 277 × 96 / 25.4 ≈ 1046.9 units.
constexpr double kUnitsPerMm = 96.0 / 25.4;
constexpr double kLargest = 100000;  // any size above this is a typo, and would overflow the text layout

// Thrown by fail() and caught only in fromJson, so the first bad value anywhere in the tree stops
// the whole read and becomes the error text.
struct BadTemplate {
    QString text;
};

// `where` is the path into the JSON that the readers build up, such as "bands[1].boxes[0]
// (title)", so each message points at one value.
[[noreturn]] void fail(const QString& where, const QString& what) {
    throw BadTemplate{where + QStringLiteral(": ") + what};
}

// One JSON object whose keys are checked against the ones the format knows (a space-separated list).
class Object {
  public:
    // The checks run in order: missing, not an object, then unknown keys. The first unknown key
    // fails and lists every known one; with known "h v", a key "x" gives 'unknown key "x" (known:
    // h, v)'.
    Object(const QJsonValue& value, QString where, const char* known) : where_(std::move(where)) {
        if (value.isUndefined()) fail(where_, QStringLiteral("missing"));
        if (!value.isObject()) fail(where_, QStringLiteral("expected an object"));
        object_ = value.toObject();
        const QStringList knownKeys = QString::fromLatin1(known).split(u' ');
        for (const QString& key : object_.keys())
            if (!knownKeys.contains(key))
                fail(where_,
                     QStringLiteral("unknown key \"%1\" (known: %2)").arg(key, knownKeys.join(u", ")));
    }

    const QString& where() const { return where_; }
    bool has(const char* key) const { return object_.contains(QLatin1StringView(key)); }
    QJsonValue value(const char* key) const { return object_.value(QLatin1StringView(key)); }

    // With a fallback, an absent key returns it; without one, present() fails. A key that is
    // present but not a number fails even when a fallback exists, so "px": "12" is an error, not
    // the default.
    double number(const char* key, std::optional<double> fallback = std::nullopt) const {
        const QJsonValue v = present(key, fallback.has_value());
        if (v.isUndefined()) return *fallback;
        if (!v.isDouble()) fail(where_, QStringLiteral("\"%1\" must be a number").arg(key));
        return v.toDouble();
    }
    // Accepts 0 through kLargest inclusive. Used for box positions and sizes, band heights, and
    // page and margin millimetres.
    double size(const char* key, std::optional<double> fallback = std::nullopt) const {
        const double n = number(key, fallback);
        if (n < 0) fail(where_, QStringLiteral("\"%1\" must not be negative (%2)").arg(key).arg(n));
        if (n > kLargest) fail(where_, QStringLiteral("\"%1\" is too large (%2)").arg(key).arg(n));
        return n;
    }
    QString string(const char* key, std::optional<QString> fallback = std::nullopt) const {
        const QJsonValue v = present(key, fallback.has_value());
        if (v.isUndefined()) return *fallback;
        if (!v.isString()) fail(where_, QStringLiteral("\"%1\" must be a text").arg(key));
        return v.toString();
    }
    // There is no required form: an absent key always yields the fallback.
    bool flag(const char* key, bool fallback) const {
        const QJsonValue v = value(key);
        if (v.isUndefined()) return fallback;
        if (!v.isBool()) fail(where_, QStringLiteral("\"%1\" must be true or false").arg(key));
        return v.toBool();
    }
    // One of a fixed set of words, returned as its index; the first word when the key is absent.
    int choice(const char* key, const QStringList& words, bool required = false) const {
        // The match is exact and case-sensitive, so "Center" fails. The index follows the list's
        // order, so "center" in kHorizontal gives 1, which readAlign maps to Qt::AlignHCenter.
        const QString word = string(key, required ? std::nullopt : std::optional<QString>(words.first()));
        const int i = int(words.indexOf(word));
        if (i < 0)
            fail(where_,
                 QStringLiteral("\"%1\" is \"%2\"; expected one of %3").arg(key, word, words.join(u", ")));
        return i;
    }
    // Always required: an absent key fails in present() with "is missing" before the type check.
    QJsonArray list(const char* key) const {
        const QJsonValue v = present(key, false);
        if (!v.isArray()) fail(where_, QStringLiteral("\"%1\" must be a list").arg(key));
        return v.toArray();
    }

  private:
    // QJsonObject::value gives Undefined only for an absent key. A JSON null is not Undefined, so
    // it falls through to the caller's type check and fails there.
    QJsonValue present(const char* key, bool optional) const {
        const QJsonValue v = value(key);
        if (v.isUndefined() && !optional) fail(where_, QStringLiteral("\"%1\" is missing").arg(key));
        return v;
    }

    QString where_;
    QJsonObject object_;
};

// The order must match the numeric values of ReportBand::Kind. readBand casts the choice() index
// to Kind, problem() counts by int(kind) and toJson() looks up kKinds[int(kind)].
const QStringList kKinds = {QStringLiteral("page"), QStringLiteral("pageHeader"), QStringLiteral("data")};
const QStringList kHorizontal = {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")};
const QStringList kVertical = {QStringLiteral("top"), QStringLiteral("middle"), QStringLiteral("bottom")};
// Parallel to kHorizontal and kVertical: index i of a word is index i of its flag, for reading and
// for writing back in toJson().
constexpr Qt::AlignmentFlag kHorizontalFlags[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
constexpr Qt::AlignmentFlag kVerticalFlags[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};

ReportFont readFont(const Object& box) {
    ReportFont font;
    if (!box.has("font")) return font;
    const Object o(box.value("font"), box.where() + QStringLiteral(".font"), "family px bold");
    font.family = o.string("family", font.family);
    if (font.family.trimmed().isEmpty()) fail(o.where(), QStringLiteral("\"family\" is empty"));
    font.px = o.number("px", font.px);
    if (font.px < 1 || font.px > 1000 || font.px != std::floor(font.px))
        fail(o.where(), QStringLiteral("\"px\" must be a whole number from 1 to 1000 (%1)").arg(font.px));
    font.bold = o.flag("bold", font.bold);
    return font;
}

Qt::Alignment readAlign(const Object& box) {
    // Left and top are the first words of kHorizontal and kVertical, so an absent "align" equals
    // one where both "h" and "v" are absent.
    if (!box.has("align")) return Qt::AlignLeft | Qt::AlignTop;
    const Object o(box.value("align"), box.where() + QStringLiteral(".align"), "h v");
    return kHorizontalFlags[o.choice("h", kHorizontal)] | kVerticalFlags[o.choice("v", kVertical)];
}

ReportBox readBox(const QJsonValue& value, const QString& where) {
    // The box's name goes into every message about it.
    const QString name = value.toObject().value(QLatin1StringView("name")).toString();
    const Object o(value, name.isEmpty() ? where : QStringLiteral("%1 (%2)").arg(where, name),
                   "name left top width height font align wordWrap autoWidth text");
    ReportBox box;
    box.name = o.string("name");
    if (box.name.isEmpty()) fail(where, QStringLiteral("\"name\" is empty"));
    // All four values are required and range-checked by size(); nothing here checks that the box
    // lies inside its band.
    box.rect = QRectF(o.size("left"), o.size("top"), o.size("width"), o.size("height"));
    box.font = readFont(o);
    box.align = readAlign(o);
    box.wordWrap = o.flag("wordWrap", false);
    box.autoWidth = o.flag("autoWidth", false);
    box.text = o.string("text", QString());
    return box;
}

// "kind" is required, with no default. "boxes" may be absent, which gives a band with no boxes,
// but if present it must be a list.
ReportBand readBand(const QJsonValue& value, const QString& where) {
    const Object o(value, where, "kind height boxes");
    ReportBand band;
    band.kind = ReportBand::Kind(o.choice("kind", kKinds, true));
    band.height = o.size("height");
    if (!o.has("boxes")) return band;
    const QJsonArray boxes = o.list("boxes");
    for (qsizetype i = 0; i < boxes.size(); ++i)
        band.boxes.append(readBox(boxes.at(i), QStringLiteral("%1.boxes[%2]").arg(where).arg(i)));
    return band;
}

// "name" may be absent and then becomes empty. "page" and both of its sizes are required, and
// "bands" must be a list. An absent "marginsMm" leaves the margins of a default ReportTemplate.
// Within it, each missing side counts as 0.
ReportTemplate read(const QJsonValue& root) {
    const Object o(root, QStringLiteral("template"), "name page marginsMm bands");
    ReportTemplate t;
    t.name = o.string("name", QString());

    const Object page(o.value("page"), QStringLiteral("page"), "widthMm heightMm");
    t.pageMm = QSizeF(page.size("widthMm"), page.size("heightMm"));
    if (o.has("marginsMm")) {
        const Object m(o.value("marginsMm"), QStringLiteral("marginsMm"), "left top right bottom");
        t.marginsMm = QMarginsF(m.size("left", 0), m.size("top", 0), m.size("right", 0), m.size("bottom", 0));
    }

    const QJsonArray bands = o.list("bands");
    for (qsizetype i = 0; i < bands.size(); ++i)
        t.bands.append(readBand(bands.at(i), QStringLiteral("bands[%1]").arg(i)));
    return t;
}

QString lineAndColumn(const QByteArray& json, int offset) {
    const QByteArray before = json.left(offset);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = offset - (before.lastIndexOf('\n') + 1) + 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// Returns the index of the first flag set in align, or 0 when none is set, so a box with no
// horizontal flag is written as "left".
template <std::size_t N>
int indexOf(Qt::Alignment align, const Qt::AlignmentFlag (&flags)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (align & flags[i]) return int(i);
    return 0;
}

}  // namespace

// Checks that span several values, run after the strict read. It returns the first problem found,
// or an empty string when the template can be used.
QString ReportTemplate::problem() const {
    if (bands.isEmpty()) return QStringLiteral("the template has no bands");
    if (pageMm.width() <= 0 || pageMm.height() <= 0) return QStringLiteral("the page has no size");
    // Only the height is converted to band units, because only it is compared with band heights;
    // for the width, only the sign matters.
    const double printableHeight = (pageMm.height() - marginsMm.top() - marginsMm.bottom()) * kUnitsPerMm;
    if (pageMm.width() - marginsMm.left() - marginsMm.right() <= 0 || printableHeight <= 0)
        return QStringLiteral("the margins leave no printable area");

    // Indexed by int(kind) in kKinds order: page, pageHeader, data. header and data hold the
    // height of the last band of that kind, which is the only one once the count check passes.
    int count[3] = {0, 0, 0};
    double header = 0;
    double data = 0;
    // Box names must be unique across the whole template, not just within one band.
    QSet<QString> names;
    for (const ReportBand& band : bands) {
        ++count[int(band.kind)];
        if (band.kind == ReportBand::Kind::PageHeader) header = band.height;
        if (band.kind == ReportBand::Kind::Data) data = band.height;
        for (const ReportBox& box : band.boxes) {
            if (names.contains(box.name)) return QStringLiteral("two boxes are named \"%1\"").arg(box.name);
            names.insert(box.name);
        }
    }
    if (count[0] > 1 || count[1] > 1 || count[2] > 1)
        return QStringLiteral("a template has at most one band of each kind");
    // The combinations left are a page band alone, a data band alone, or a pageHeader band with a
    // data band. For example, page plus data fails here, and pageHeader alone fails on the next
    // line.
    if (count[0] == 1 && count[1] + count[2] > 0)
        return QStringLiteral("a \"page\" band stands alone; lists use \"pageHeader\" and \"data\"");
    if (count[0] == 0 && count[2] == 0) return QStringLiteral("a \"pageHeader\" band needs a \"data\" band");
    // On the 277 mm printable height above (≈ 1046.9 units), a 100-unit header and a 1000-unit
    // data band give 1100, so the template is rejected.
    if (count[2] == 1 && header + data > printableHeight)
        return QStringLiteral("the page header and one data band (%1) do not fit the printable height (%2)")
            .arg(header + data)
            .arg(printableHeight);
    return QString();
}

// Any failure returns a default ReportTemplate and puts the reason in *error; on success, *error
// is set empty.
ReportTemplate ReportTemplate::fromJson(const QByteArray& json, QString* error) {
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    QString why;
    ReportTemplate t;
    if (parse.error != QJsonParseError::NoError) {
        why = QStringLiteral("not valid JSON at %1: %2")
                  .arg(lineAndColumn(json, parse.offset), parse.errorString());
    } else {
        try {
            // A top-level array is handed on as it is, so the Object constructor rejects it with
            // "expected an object".
            t = read(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
            why = t.problem();
        } catch (const BadTemplate& bad) {
            why = bad.text;
        }
    }
    if (error) *error = why;
    return why.isEmpty() ? t : ReportTemplate();
}

// A file that cannot be opened gets its own message. Read and check errors get the path as a
// prefix, and on success *error is cleared.
ReportTemplate ReportTemplate::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return ReportTemplate();
    }
    QString why;
    ReportTemplate t = fromJson(file.readAll(), &why);
    if (error) *error = why.isEmpty() ? QString() : path + QStringLiteral(": ") + why;
    return t;
}

// Writes every field, defaults included, using only the keys the reader knows. Alignment goes
// through indexOf, so a missing flag is written as "left" or "top".
QByteArray ReportTemplate::toJson() const {
    QJsonArray bandList;
    for (const ReportBand& band : bands) {
        QJsonArray boxList;
        for (const ReportBox& box : band.boxes) {
            boxList.append(QJsonObject{
                {QStringLiteral("name"), box.name},
                {QStringLiteral("left"), box.rect.left()},
                {QStringLiteral("top"), box.rect.top()},
                {QStringLiteral("width"), box.rect.width()},
                {QStringLiteral("height"), box.rect.height()},
                {QStringLiteral("font"), QJsonObject{{QStringLiteral("family"), box.font.family},
                                                     {QStringLiteral("px"), box.font.px},
                                                     {QStringLiteral("bold"), box.font.bold}}},
                {QStringLiteral("align"),
                 QJsonObject{{QStringLiteral("h"), kHorizontal[indexOf(box.align, kHorizontalFlags)]},
                             {QStringLiteral("v"), kVertical[indexOf(box.align, kVerticalFlags)]}}},
                {QStringLiteral("wordWrap"), box.wordWrap},
                {QStringLiteral("autoWidth"), box.autoWidth},
                {QStringLiteral("text"), box.text},
            });
        }
        // Relies on kKinds having the same order as ReportBand::Kind.
        bandList.append(QJsonObject{{QStringLiteral("kind"), kKinds[int(band.kind)]},
                                    {QStringLiteral("height"), band.height},
                                    {QStringLiteral("boxes"), boxList}});
    }
    const QJsonObject root{
        {QStringLiteral("name"), name},
        {QStringLiteral("page"), QJsonObject{{QStringLiteral("widthMm"), pageMm.width()},
                                             {QStringLiteral("heightMm"), pageMm.height()}}},
        {QStringLiteral("marginsMm"), QJsonObject{{QStringLiteral("left"), marginsMm.left()},
                                                  {QStringLiteral("top"), marginsMm.top()},
                                                  {QStringLiteral("right"), marginsMm.right()},
                                                  {QStringLiteral("bottom"), marginsMm.bottom()}}},
        {QStringLiteral("bands"), bandList},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

}  // namespace dolvera
