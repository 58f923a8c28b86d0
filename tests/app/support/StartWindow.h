#pragma once

#include "AnaSayfa.h"

#include <QSignalSpy>

namespace fixture {

// Shows the main window and waits for its start-up to end: true when the desk started.
inline bool startWindow(TFrm_main& w) {
    QSignalSpy finished(&w, &TFrm_main::startupFinished);
    w.show();
    return (!finished.isEmpty() || finished.wait(30000)) && finished.first().first().toBool();
}

}  // namespace fixture
