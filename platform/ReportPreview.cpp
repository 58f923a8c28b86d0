// The modal preview of a prepared report. Qt's own preview dialog would ask for a file name when no
// printer is installed; this one prints through printReport, so the PDF lands where every other
// printout lands.
#include "Messages.h"
#include "Report.h"

#include <QAction>
#include <QDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

namespace dolvera {

void previewReport(const Report& report, const QString& pdfFolder, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(report.pageLayout());

    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ReportPreview"));
    dialog.setWindowTitle(QStringLiteral("Önizleme"));
    auto* preview = new QPrintPreviewWidget(&printer, &dialog);
    preview->setObjectName(QStringLiteral("preview"));
    QObject::connect(preview, &QPrintPreviewWidget::paintRequested, &dialog,
                     [&report](QPrinter* p) { report.print(*p); });

    auto* tools = new QToolBar(&dialog);
    const auto add = [&](const char* name, const QString& text, const QKeySequence& key, auto slot) {
        QAction* action = tools->addAction(text);
        action->setObjectName(QLatin1StringView(name));
        action->setShortcut(key);
        QObject::connect(action, &QAction::triggered, &dialog, slot);
    };
    add("actPrint", QStringLiteral("Yazdır"), QKeySequence::Print, [&] {
        const PrintResult result = printReport(report, false, pdfFolder, &dialog);
        if (result.outcome == PrintResult::Outcome::SavedAsPdf) Messages::information(result.message());
        if (result.outcome == PrintResult::Outcome::Failed) Messages::error(result.message());
    });
    tools->addSeparator();
    add("actZoomIn", QStringLiteral("Yakınlaştır"), QKeySequence::ZoomIn, [preview] { preview->zoomIn(); });
    add("actZoomOut", QStringLiteral("Uzaklaştır"), QKeySequence::ZoomOut, [preview] { preview->zoomOut(); });
    add("actZoom100", QStringLiteral("%100"), QKeySequence(Qt::CTRL | Qt::Key_0),
        [preview] { preview->setZoomFactor(1.0); });
    add("actFitWidth", QStringLiteral("Sayfa Genişliği"), QKeySequence(),
        [preview] { preview->fitToWidth(); });
    tools->addSeparator();
    add("actClose", QStringLiteral("Kapat"), QKeySequence(), [&dialog] { dialog.accept(); });

    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tools);
    layout->addWidget(preview);

    // Real size: 100 % shows the paper as large as it is printed.
    preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    preview->setZoomFactor(1.0);
    dialog.resize(640, 720);
    dialog.exec();
}

}  // namespace dolvera
