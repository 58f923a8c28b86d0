#pragma once

#include <QByteArray>
#include <QtGlobal>

// Forces the desk's printer choice (DOLVERA_PRINTER) for one test and restores it afterwards, so the
// test runs the same whatever printers the machine has: "none" keeps every printout as a PDF.
class PrinterChoice {
  public:
    explicit PrinterChoice(const char* printer)
        : saved_(qgetenv("DOLVERA_PRINTER")), wasSet_(qEnvironmentVariableIsSet("DOLVERA_PRINTER")) {
        qputenv("DOLVERA_PRINTER", printer);
    }
    ~PrinterChoice() {
        if (wasSet_)
            qputenv("DOLVERA_PRINTER", saved_);
        else
            qunsetenv("DOLVERA_PRINTER");
    }
    PrinterChoice(const PrinterChoice&) = delete;
    PrinterChoice& operator=(const PrinterChoice&) = delete;

  private:
    QByteArray saved_;
    bool wasSet_;
};
