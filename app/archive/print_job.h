#pragma once

#include <QPageRanges>
#include <QPagedPaintDevice>
#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace kalorvis {

// One document to print through Qt's print dialog: what the dialog offers
// and how the pages are drawn. It names no type of Qt Print Support, so the
// program can leave that library unloaded until the first print.
struct PrintJob {
    QWidget* parent = nullptr;
    QString documentName;
    QString dialogTitle;
    // The number of pages on the printer as set up, and the drawing of the
    // pages chosen (all when empty); it returns 0 when the printer refused.
    std::function<int(QPagedPaintDevice&)> pageCount;
    std::function<int(QPagedPaintDevice&, const QPageRanges&)> paint;
};

struct PrintOutcome {
    enum class Kind { Printed, Cancelled, PrinterRefused, NoPrintModule };
    Kind kind = Kind::Cancelled;
    std::string printer;  // the printer chosen (PrinterRefused)
    std::string detail;   // why the module could not be loaded (NoPrintModule)
};

// Shows the print dialog for the job on an A4 page in portrait, the whole
// sheet (the document keeps its own margins), and prints what it is told.
// The printing code is a module of its own (libkalorvis-print.so), loaded on
// the first call: linked into the program, Qt Print Support would be loaded
// and relocated at every start and cost 300 kB of memory for the whole run.
PrintOutcome printThroughDialog(const PrintJob& job);

// The module's entry, and the file it is in.
inline constexpr char kPrintEntryName[] = "kalorvis_print_job";
inline constexpr char kPrintModuleFile[] = "libkalorvis-print.so";
using PrintEntry = void (*)(const PrintJob&, PrintOutcome&);

}  // namespace kalorvis
