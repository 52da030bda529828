// Finds the printing module on first use: beside the program (the build
// tree), in the installed program's folder of libraries (lib/<arch>/kalorvis,
// found from the program's own folder), or by its name alone (the tests,
// whose run path names the module's build folder).
#include <dlfcn.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include "app/archive/print_job.h"

#ifndef KALORVIS_PRINT_MODULE_DIR
#define KALORVIS_PRINT_MODULE_DIR ""
#endif

namespace kalorvis {

namespace {

struct Found {
    PrintEntry entry = nullptr;
    std::string why;
};

Found findEntry() {
    Found found;
    QStringList places;
    if (QCoreApplication::instance()) {
        const QString program = QCoreApplication::applicationDirPath();
        places << program;
        // The installed program's own folder of libraries, from where it is.
        const QString installed = QStringLiteral(KALORVIS_PRINT_MODULE_DIR);
        if (!installed.isEmpty()) places << program + QLatin1Char('/') + installed;
    }
    QStringList files;
    for (const QString& place : places)
        files << place + QLatin1Char('/') + QLatin1String(kPrintModuleFile);
    files << QLatin1String(kPrintModuleFile);
    for (const QString& file : files) {
        // Called from the program's own code, so that a bare name is looked
        // for on the program's run path; the module stays loaded.
        void* module = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            if (const char* error = dlerror()) found.why = error;
            continue;
        }
        found.entry = reinterpret_cast<PrintEntry>(dlsym(module, kPrintEntryName));
        if (found.entry) return found;
        if (const char* error = dlerror()) found.why = error;
    }
    return found;
}

}  // namespace

PrintOutcome printThroughDialog(const PrintJob& job) {
    static const Found found = findEntry();
    PrintOutcome outcome;
    if (!found.entry) {
        outcome.kind = PrintOutcome::Kind::NoPrintModule;
        outcome.detail = found.why;
        return outcome;
    }
    found.entry(job, outcome);
    return outcome;
}

}  // namespace kalorvis
