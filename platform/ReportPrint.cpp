// Printing a prepared report, with a PDF in place of the printout when no printer takes it.
#include "Clock.h"
#include "Journal.h"
#include "PrinterState.h"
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
        return failed(QStringLiteral("%1 Çıktı PDF olarak da kaydedilemedi: %2 klasörü oluşturulamıyor.")
                          .arg(why, QDir::toNativeSeparators(folder)));
    const QString stem =
        Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss-")) + fileStem(report.reportTemplate().name);
    // NewOnly makes the check and the creation one step: two desks never write the same file.
    for (int n = 1; n <= 1000; ++n) {
        const QString path = QDir(folder).absoluteFilePath(
            n == 1 ? stem + QStringLiteral(".pdf") : QStringLiteral("%1-%2.pdf").arg(stem).arg(n));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists()) continue;
            return failed(QStringLiteral("%1 Çıktı PDF olarak da kaydedilemedi: %2 yazılamıyor: %3")
                              .arg(why, QDir::toNativeSeparators(path), file.errorString()));
        }
        QString error;
        if (!report.writePdf(&file, &error)) {
            file.remove();
            return failed(QStringLiteral("%1 Çıktı PDF olarak da kaydedilemedi: %2: %3")
                              .arg(why, QDir::toNativeSeparators(path), error));
        }
        PrintResult r;
        r.outcome = PrintResult::Outcome::SavedAsPdf;
        r.pdfPath = path;
        r.error = why;
        return r;
    }
    return failed(
        QStringLiteral("%1 Çıktı PDF olarak da kaydedilemedi: %2 klasöründe %3 için boş dosya adı kalmadı.")
            .arg(why, QDir::toNativeSeparators(folder), stem));
}

}  // namespace

QString PrintResult::message() const {
    switch (outcome) {
        case Outcome::SavedAsPdf:
            return error + QStringLiteral(" Çıktı PDF olarak kaydedildi:\n") +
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
// desk without one, and the tests, which must not depend on the machine's printers). A null printer
// comes with the reason in *missing.
static QPrinterInfo deskPrinter(QString* missing) {
    const QString name = qEnvironmentVariable("DOLVERA_PRINTER");
    const QPrinterInfo info = name.isEmpty()                  ? QPrinterInfo::defaultPrinter()
                              : name == QLatin1String("none") ? QPrinterInfo()
                                                              : QPrinterInfo::printerInfo(name);
    if (info.isNull())
        *missing = name.isEmpty() || name == QLatin1String("none")
                       ? QStringLiteral("Yazıcı kurulu değil.")
                       : QStringLiteral("\"%1\" yazıcısı bulunamadı.").arg(name);
    return info;
}

static PrintResult printOrKeep(const Report& report, bool withDialog, const QString& pdfFolder,
                               QWidget* parent);

PrintResult printReport(const Report& report, bool withDialog, const QString& pdfFolder, QWidget* parent) {
    const PrintResult result = printOrKeep(report, withDialog, pdfFolder, parent);
    if (result.outcome == PrintResult::Outcome::SavedAsPdf || result.outcome == PrintResult::Outcome::Failed)
        Journal::write(QStringLiteral("Yazdırma: ") + result.message());
    return result;
}

static PrintResult printOrKeep(const Report& report, bool withDialog, const QString& pdfFolder,
                               QWidget* parent) {
    if (report.pageCount() == 0) return failed(QStringLiteral("Rapor hazırlanmamış."));

    QString missing;
    const QPrinterInfo info = deskPrinter(&missing);
    if (info.isNull()) return saveAsPdf(report, pdfFolder, missing);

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
        // The dialog puts the printer's default paper in place of the template's: a list on an 80 mm
        // roll would come out cut to a ticket's length.
        printer.setPageLayout(report.pageLayout());
    }
    // A queue that cannot print would hold the job and print it later, out of order; the PDF keeps it
    // instead. A file chosen in the dialog needs no printer.
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        const QString problem = printerProblem(printer.printerName(), printerState(printer.printerName()));
        if (!problem.isEmpty()) return saveAsPdf(report, pdfFolder, problem);
    }
    if (!report.print(printer))
        return saveAsPdf(report, pdfFolder,
                         QStringLiteral("\"%1\" yazıcısı işi almadı.").arg(printer.printerName()));
    PrintResult r;
    r.outcome = PrintResult::Outcome::Printed;
    return r;
}

}  // namespace dolvera
