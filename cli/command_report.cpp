// report: the inspector's report of a period as a PDF, made without a
// display (for a cron job that mails the week's report).
#include <vector>

#include "archive/archive.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "graphics/offscreen_gui.h"
#include "graphics/report_inputs.h"
#include "graphics/report_period.h"
#include "graphics/report_writing.h"
#include "model/wall_time.h"
#include "watch/ini_file.h"
#include "watch/program_settings.h"

namespace kalorvis {

namespace {

constexpr OptionRule kReportOptions[] = {{"--from", 0}, {"--to", 0}, {"--output", 'o'}};

}  // namespace

int runReportCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, kReportOptions);
    expectOperands(options, 0, 0);
    const std::string* output = options.value("--output");
    if (output == nullptr || output->empty()) throw UsageError("podaj plik raportu: -o PLIK.pdf");
    const Period given = readPeriod(options);
    // Without --from and --to: the last full week, Monday to Sunday.
    const WallMinute now = localWallMinuteNow();
    const Period week = reportPeriod(ReportPreset::LastFullWeek, now);
    const Archive archive(context.archivePath, Archive::Mode::ReadOnly);
    WallMinute from = given.from.value_or(*week.from);
    WallMinute to = given.to.value_or(*week.to);
    if (given.from && !given.to) to = archive.newestMinute().value_or(*given.from);
    if (given.to && !given.from) from = archive.oldestMinute().value_or(*given.to);

    const std::string settingsPath = defaultSettingsPath();
    const LoadedSettings loaded = loadSettings(settingsPath);
    for (const std::string& problem : loaded.problems) {
        context.err << "kalorvis-archive: " << problem << "\n";
    }
    const std::string port = iniValue(settingsPath, "General", "port").value_or("");
    const ReportData data = gatherReportData(archive, from, to, loaded.settings, port, now);

    const OffscreenGui gui;
    const ReportWritten written = writeReportPdf(*output, data);
    if (!written.error.empty()) throw CommandError(written.error);
    context.out << written.path << "\n";
    return kExitOk;
}

}  // namespace kalorvis
