// The SQLite translation of T-SQL statements, on arbitrary text: it must never touch a string literal
// (fuzz_sqlitelong tries long statements).
#include "SqlTranslation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString sql = QString::fromUtf8(fuzz::bytes(data, size));
    fuzz::checkTranslation(sql, sql);
    return 0;
}
