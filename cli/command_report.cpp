// report: the inspector's report of a period as a PDF, made without a
// display (for a cron job that mails the week's report).
#include <algorithm>
#include <vector>

#include "archive/archive.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "graphics/offscreen_gui.h"
#include "graphics/report_inputs.h"
#include "graphics/report_period.h"
#include "graphics/report_writing.h"
#include "model/wall_time.h"
#include "platform/clock.h"
#include "watch/program_settings.h"

namespace kalorvis {

int runReportCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, kPeriodOutputOptions);
    expectOperands(options, 0, 0);
    const std::string* output = options.value("--output");
    if (output == nullptr || output->empty()) {
        throw UsageError("podaj plik raportu: -o PLIK.pdf (albo -o - dla standardowego wyjścia)");
    }
    const Period given = readPeriod(options);
    // Without --from and --to: the last full week, Monday to Sunday.
    const WallMinute now = localWallMinuteNow(SystemClock{});
    const Period week = reportPeriod(ReportPreset::LastFullWeek, now);
    const Archive archive(context.archivePath, Archive::Mode::ReadOnly);
    WallMinute from = given.from.value_or(*week.from);
    WallMinute to = given.to.value_or(*week.to);
    // One end given: the other is the archive's newest or oldest sample, but
    // never past the given end (a start after the data is a period of its
    // own, empty, and is named the right way round).
    if (given.from && !given.to) to = std::max(*given.from, archive.newestMinute().value_or(0));
    if (given.to && !given.from) {
        from = std::min(*given.to, archive.oldestMinute().value_or(*given.to));
    }

    const std::string settingsPath = defaultSettingsPath();
    const LoadedSettings loaded = loadSettings(settingsPath);
    for (const std::string& problem : loaded.problems) {
        context.err << "kalorvis-archive: " << problem << "\n";
    }
    const std::string port = rememberedPort(settingsPath);
    ReportData data = gatherReportData(archive, from, to, loaded.settings, port, now);
    data.settingsProblems = loaded.problems;

    const OffscreenGui gui;
    if (*output == "-") {
        const ReportPdf pdf = renderReportPdf(data);
        if (!pdf.error.empty()) throw CommandError(pdf.error);
        context.out << pdf.bytes;
        return kExitOk;
    }
    const ReportWritten written = writeReportPdf(*output, data);
    if (!written.error.empty()) throw CommandError(written.error, written.explanation);
    context.say("Raport zapisany w " + written.path + ".");
    return kExitOk;
}

}  // namespace kalorvis
