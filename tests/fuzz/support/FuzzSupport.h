#pragma once

// Shared set-up of the fuzz targets: one application object for the whole run (Qt's event loop,
// network and SQL need it), a scratch folder, and a way to report a finding.
#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* const instance =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *instance;
}

// Removed when the run ends normally; a crashed run leaves it in the system's temp folder.
inline const QTemporaryDir& scratch() {
    static const QTemporaryDir dir;
    return dir;
}

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A finding: says what was wrong and aborts, so libFuzzer keeps the input as a crash file and the
// replay fails.
[[noreturn]] inline void finding(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "FINDING: %s\n%s\n", what, detail.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

inline void check(bool ok, const char* what, const QString& detail = QString()) {
    if (!ok) finding(what, detail);
}

}  // namespace fuzz
