#pragma once

#include <QString>
#include <QStringList>

namespace dolvera {

// What the print system says about one queue, asked right before a job would be sent to it: a job
// sent to a stopped queue, or to a printer without paper, would wait there and come out later, out of
// order, while the desk believed it printed.
struct PrinterState {
    enum class Answer { Known, NoSuchQueue, NoAnswer };
    Answer answer = Answer::NoAnswer;
    bool stopped = false;   // printer-state "stopped": jobs are held until someone starts it
    bool accepting = true;  // printer-is-accepting-jobs
    QStringList reasons;    // printer-state-reasons with their suffixes, "none" left out
    QString message;        // printer-state-message, the print system's own words (often English)
    QString error;          // NoAnswer: why the print system could not be asked
};

// Asks the print system (CUPS, the server CUPS_SERVER names when set) about the queue.
PrinterState printerState(const QString& queue);

// Why the queue cannot print now, as one Turkish sentence for the dispatcher (the print system's own
// English words may follow it); empty when a job can go. Paper out, lid open, offline and a paused
// queue stop a job whatever severity the printer gives them; any other reason stops it only as an
// "-error".
QString printerProblem(const QString& queue, const PrinterState& state);

}  // namespace dolvera
