#pragma once

#include <QDateTime>

namespace dolvera {

// The one source of "now" for the desk. The embedded database answers GETDATE() from it too, so a
// test that fixes the time makes desk and server agree.
class Clock {
  public:
    static QDateTime now();     // local time
    static QDateTime nowUtc();  // the same moment in UTC

    // Tests: freeze the clock at a local time, or let it run from that time on.
    static void setFixed(const QDateTime& local);
    static void setRunningFrom(const QDateTime& local);
    static void reset();
    // False while a test has fixed or set the clock.
    static bool isSystem();
};

}  // namespace dolvera
