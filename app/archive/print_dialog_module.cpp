// The printing module (libkalorvis-print.so): the print dialog and the
// printer, the only code of the program that uses Qt Print Support. The
// program loads it on the first print (print_module.cpp).
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

#include "app/archive/print_job.h"
#include "app/archive/report_printing.h"

extern "C" __attribute__((visibility("default"))) void kalorvis_print_job(
    const kalorvis::PrintJob& job, kalorvis::PrintOutcome& outcome) {
    using Kind = kalorvis::PrintOutcome::Kind;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setDocName(job.documentName);
    QPrintDialog dialog(&printer, job.parent);
    dialog.setWindowTitle(job.dialogTitle);
    // The range offered: the document's pages, as their footers number them.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setMinMax(1, std::max(1, job.pageCount(printer)));
    if (dialog.exec() != QDialog::Accepted) {
        outcome.kind = Kind::Cancelled;
        return;
    }
    outcome.printer = printer.printerName().toStdString();
    outcome.kind = job.paint(printer, kalorvis::pagesChosen(printer)) == 0 ? Kind::PrinterRefused
                                                                           : Kind::Printed;
}
