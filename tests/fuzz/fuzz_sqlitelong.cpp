// The SQLite translation of long statements: the input "A|B|C" becomes A repeated, B, C repeated
// (about 256 KB), so that long runs, many members and deep nesting are tried at a size where work
// growing with the square of the text shows as a time-out.
#include "SqlTranslation.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString spec = QString::fromUtf8(fuzz::bytes(data, size));
    fuzz::checkTranslation(grown(spec), spec);
    return 0;
}
