#include "app/archive/report_actions.h"

#include "app/archive/print_job.h"
#include "graphics/report_inputs.h"
#include "graphics/report_period.h"
#include "graphics/report_texts.h"
#include "graphics/report_writing.h"
#include "model/wall_time.h"

namespace kalorvis {

namespace {

QString proposedName(const ReportData& data) {
    const SampleTime from = timeAtMinutes(data.from);
    const SampleTime to = timeAtMinutes(data.to);
    return QString::asprintf("raport-%04d-%02d-%02d--%04d-%02d-%02d.pdf", from.year, from.month,
                             from.day, to.year, to.month, to.day);
}

}  // namespace

ReportActions::ReportActions(ArchiveAccess& archive, ErrorBox& errors, const Clock& clock,
                             std::function<ReportSurroundings()> surroundings)
    : archive_(archive),
      errors_(errors),
      clock_(clock),
      surroundings_(std::move(surroundings)),
      saveDialog_(QStringLiteral("ReportPdfDialog"), QStringLiteral("Zapisz raport PDF"),
                  QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf")) {}

std::optional<ReportData> ReportActions::dataFor(const Period& shown) {
    Archive* archive = archive_.archive();
    if (archive == nullptr) {
        errors_.show(archive_.error());
        return std::nullopt;
    }
    try {
        const std::optional<WallMinute> oldest = archive->oldestMinute();
        const std::optional<WallMinute> newest = archive->newestMinute();
        const WallMinute now = localWallMinuteNow(clock_);
        const Period preset = reportPeriod(ReportPreset::LastFullWeek, now);
        const WallMinute from = shown.from ? *shown.from : oldest.value_or(*preset.from);
        const WallMinute to = shown.to ? *shown.to : newest.value_or(*preset.to);
        const ReportSurroundings around = surroundings_();
        ReportData data = gatherReportData(*archive, from, to, around.settings, around.port, now);
        data.settingsProblems = around.settingsProblems;
        if (data.samples.empty()) {
            errors_.show(reportNoSamplesMessage(from, to));
            return std::nullopt;
        }
        return data;
    } catch (const ArchiveError& error) {
        showError(errors_, error);
        return std::nullopt;
    }
}

void ReportActions::saveAsPdf(QWidget* parent, const Period& shown) {
    const std::optional<ReportData> data = dataFor(shown);
    if (!data) return;
    const std::optional<std::string> path = saveDialog_.ask(parent, proposedName(*data));
    if (!path) return;
    const ReportWritten written = writeReportPdf(*path, *data);
    if (!written.error.empty()) showError(errors_, UserError(written.error, written.explanation));
}

void ReportActions::print(QWidget* parent, const Period& shown) {
    const std::optional<ReportData> data = dataFor(shown);
    if (!data) return;
    PrintJob job;
    job.parent = parent;
    job.documentName = QStringLiteral("Raport temperatur");
    job.dialogTitle = QStringLiteral("Drukuj raport");
    job.pageCount = [&data](QPagedPaintDevice& device) { return reportPageCount(device, *data); };
    job.paint = [&data](QPagedPaintDevice& device, const QPageRanges& only) {
        return paintReport(device, *data, only);
    };
    const PrintOutcome outcome = printThroughDialog(job);
    if (outcome.kind == PrintOutcome::Kind::PrinterRefused)
        errors_.show("Nie udało się wydrukować raportu na drukarce " + outcome.printer + ".");
    if (outcome.kind == PrintOutcome::Kind::NoPrintModule)
        showError(errors_, UserError("Nie udało się wydrukować raportu: brak modułu drukowania "
                                     "programu.",
                                     outcome.detail));
}

}  // namespace kalorvis
