/*
 * Keeps one process-wide clock state in a function-local static that now() reads: the system time
 * by default, a frozen local time, or a base time advanced by an elapsed timer. The setters switch
 * mode and base together; reset() only returns to system mode.
 */
#include "Clock.h"

#include <QElapsedTimer>

namespace dolvera {
namespace {

enum class Mode { System, Fixed, Running };

struct ClockState {
    Mode mode = Mode::System;
    QDateTime base;
    QElapsedTimer since;
};

ClockState& state() {
    static ClockState s;
    return s;
}

}  // namespace

QDateTime Clock::now() {
    const ClockState& s = state();
    switch (s.mode) {
        case Mode::Fixed:
            return s.base;
        case Mode::Running:
            // Base 09:00:00 with 1500 ms elapsed since setRunningFrom gives 09:00:01.500.
            return s.base.addMSecs(s.since.elapsed());
        case Mode::System:
            break;
    }
    return QDateTime::currentDateTime();
}

QDateTime Clock::nowUtc() {
    return now().toUTC();
}

void Clock::setFixed(const QDateTime& local) {
    state().mode = Mode::Fixed;
    state().base = local;
}

void Clock::setRunningFrom(const QDateTime& local) {
    state().mode = Mode::Running;
    state().base = local;
    state().since.start();
}

void Clock::reset() {
    state().mode = Mode::System;
}

bool Clock::isSystem() {
    return state().mode == Mode::System;
}

}  // namespace dolvera
