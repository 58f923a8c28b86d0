// The SQLite translation of T-SQL statements, on arbitrary text. It must finish in time linear in the
// length of the text and never touch a string literal. An input that starts with the byte 0xFF is
// grown to a long statement: "A|B|C" becomes A repeated, B, C repeated (about 256 KB), so nesting and
// long runs are tried at a size where quadratic work shows as a time-out.
#include "FuzzSupport.h"
#include "SqliteDialect.h"

#include <QRegularExpression>

using namespace dolvera;

namespace {

constexpr qsizetype kLong = 256 * 1024;

QString grown(const QString& spec) {
    const QStringList parts = spec.split(u'|');
    const QString head = parts.value(0);
    const QString middle = parts.value(1);
    const QString tail = parts.value(2);
    const qsizetype unit = head.size() + tail.size();
    if (unit == 0) return middle;
    const qsizetype times = kLong / unit + 1;
    return head.repeated(times) + middle + tail.repeated(times);
}

// The closed string literals of a statement, in order ('' inside a literal stands for one quote).
QStringList literals(const QString& sql) {
    QStringList out;
    qsizetype i = 0;
    while (i < sql.size()) {
        if (sql[i] != u'\'') {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < sql.size() && !(sql[j] == u'\'' && (j + 1 == sql.size() || sql[j + 1] != u'\''))) {
            j += sql[j] == u'\'' ? 2 : 1;
        }
        if (j < sql.size()) out << sql.mid(i, j - i + 1);
        i = j + 1;
    }
    return out;
}

// The literals of the statement come out unchanged and in order; the only new ones are the date
// units the translation quotes (DATEADD(MINUTE, ...) as DATEADD('MINUTE', ...)).
bool literalsKept(const QStringList& in, const QStringList& out) {
    static const QRegularExpression unit(QStringLiteral("^'[A-Za-z]+'$"));
    qsizetype k = 0;
    for (const QString& literal : out) {
        if (k < in.size() && literal == in[k])
            ++k;
        else if (!unit.match(literal).hasMatch())
            return false;
    }
    return k == in.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool grow = size > 0 && data[0] == 0xFF;
    QString sql = QString::fromUtf8(fuzz::bytes(data + (grow ? 1 : 0), size - (grow ? 1 : 0)));
    if (grow) sql = grown(sql);

    const QString out = SqliteDialect().translate(sql);
    fuzz::check(literalsKept(literals(sql), literals(out)), "a string literal changed",
                grow ? QString::fromUtf8(fuzz::bytes(data, size)) : sql);
    return 0;
}
