// Printing a prepared report, with a PDF in place of the printout when no printer takes it.
#include "Clock.h"
#include "Report.h"

#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace dolvera {
namespace {

PrintResult failed(const QString& why) {
    PrintResult r;
    r.outcome = PrintResult::Outcome::Failed;
    r.error = why;
    return r;
}

// Letters and digits of the report's name, so any name makes a valid file name on every system.
QString fileStem(const QString& name) {
    QString stem;
    for (const QChar c : name) stem += c.isLetterOrNumber() || c == u'-' || c == u'_' ? c : u'_';
    return stem.isEmpty() ? QStringLiteral("rapor") : stem;
}

PrintResult saveAsPdf(const Report& report, const QString& folder, const QString& why) {
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("%1; the folder %2 cannot be created").arg(why, folder));
    const QString stem =
        Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss-")) + fileStem(report.reportTemplate().name);
    // NewOnly makes the check and the creation one step: two desks never write the same file.
    for (int n = 1; n <= 1000; ++n) {
        const QString path = QDir(folder).absoluteFilePath(
            n == 1 ? stem + QStringLiteral(".pdf") : QStringLiteral("%1-%2.pdf").arg(stem).arg(n));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists()) continue;
            return failed(QStringLiteral("%1; cannot write %2: %3").arg(why, path, file.errorString()));
        }
        QString error;
        if (!report.writePdf(&file, &error)) {
            file.remove();
            return failed(QStringLiteral("%1; %2: %3").arg(why, path, error));
        }
        PrintResult r;
        r.outcome = PrintResult::Outcome::SavedAsPdf;
        r.pdfPath = path;
        r.error = why;
        return r;
    }
    return failed(QStringLiteral("%1; no free file name for %2 in %3").arg(why, stem, folder));
}

}  // namespace

QString PrintResult::message() const {
    switch (outcome) {
        case Outcome::SavedAsPdf:
            return QStringLiteral("Yazıcıya gönderilemedi, çıktı PDF olarak kaydedildi:\n") +
                   QDir::toNativeSeparators(pdfPath);
        case Outcome::Failed:
            return QStringLiteral("Hata:") + error;
        case Outcome::Printed:
        case Outcome::Cancelled:
            break;
    }
    return QString();
}

// The system's default printer, or the one DOLVERA_PRINTER names; "none" means no printer at all (a
// desk without one, and the tests, which must not depend on the machine's printers).
static QPrinterInfo deskPrinter() {
    const QString name = qEnvironmentVariable("DOLVERA_PRINTER");
    if (name.isEmpty()) return QPrinterInfo::defaultPrinter();
    if (name == QLatin1String("none")) return QPrinterInfo();
    return QPrinterInfo::printerInfo(name);
}

PrintResult printReport(const Report& report, bool withDialog, const QString& pdfFolder, QWidget* parent) {
    if (report.pageCount() == 0) return failed(QStringLiteral("the report is not prepared"));

    const QPrinterInfo info = deskPrinter();
    if (info.isNull()) return saveAsPdf(report, pdfFolder, QStringLiteral("no printer is installed"));

    QPrinter printer(info, QPrinter::HighResolution);
    printer.setFullPage(true);  // the template carries its own margins
    printer.setPageLayout(report.pageLayout());
    printer.setCopyCount(1);
    printer.setDocName(report.reportTemplate().name);
    if (withDialog) {
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted) {
            PrintResult r;
            r.outcome = PrintResult::Outcome::Cancelled;
            return r;
        }
    }
    if (!report.print(printer))
        return saveAsPdf(report, pdfFolder,
                         QStringLiteral("the printer %1 refused the job").arg(printer.printerName()));
    PrintResult r;
    r.outcome = PrintResult::Outcome::Printed;
    return r;
}

}  // namespace dolvera
