// excursions: the runs outside the limits of the settings file, with the
// latest acknowledgement of each, as CSV.
#include <vector>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/csv_field.h"
#include "model/tenths.h"
#include "watch/excursions.h"
#include "watch/program_settings.h"

namespace kalorvis {

namespace {

// Matches on both the start minute and the side of the limit. The result points into entries,
// which must outlive it; null means nobody has acknowledged the excursion.
const Acknowledgement* latestAcknowledgement(const std::vector<Acknowledgement>& entries,
                                             const Excursion& excursion) {
    const Acknowledgement* latest = nullptr;
    // No early exit: with two matching entries, the later one overwrites the earlier and is
    // returned.
    for (const Acknowledgement& entry : entries) {  // oldest first
        if (entry.excursionStart == excursion.start && entry.above == excursion.above) {
            latest = &entry;
        }
    }
    return latest;
}

}  // namespace

int runExcursionsCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, kPeriodOptions);
    expectOperands(options, 0, 0);
    const Period period = readPeriod(options);

    const std::string settingsPath = defaultSettingsPath();
    const LoadedSettings loaded = loadSettings(settingsPath);
    // Problems in the settings are reported but do not stop the command; it goes on with the
    // limits that were loaded.
    for (const std::string& problem : loaded.problems) {
        context.err << "kalorvis-archive: " << problem << "\n";
    }
    const Limits& limits = loaded.settings.limits;
    // Checked before the archive is opened, so missing limits are reported even when the archive
    // could not be read.
    if (!limits.any()) {
        throw CommandError("nie ustawiono granic temperatury (grupa [limits] pliku " +
                           settingsPath + ")");
    }

    const Archive archive(context.archivePath, Archive::Mode::ReadOnly);
    const std::vector<ArchivedSample> samples = archive.samples(period);
    // Fetched without the period; the matching by start picks out the entries that apply.
    const std::vector<Acknowledgement> acknowledgements = archive.acknowledgements();
    std::string text = "start,end,minutes,extreme_c,limit_c,acknowledged_by,comment,action";
    text += kCsvRecordEnd;
    for (const Excursion& excursion : findExcursions(samples, limits)) {
        const Acknowledgement* ack = latestAcknowledgement(acknowledgements, excursion);
        // Eight fields to match the header: five from the excursion and three from the
        // acknowledgement. The free text goes through csvField, since a comma in a comment would
        // otherwise shift the columns.
        text += isoMinute(excursion.start) + "," + isoMinute(excursion.end) + "," +
                std::to_string(excursion.minutes) + "," + tenthsText(excursion.extremeTenths) +
                "," + tenthsText(excursion.limitTenths) + "," +
                (ack ? csvField(ack->initials) + "," + csvField(ack->comment) + "," +
                           csvField(ack->action)
                     : std::string(",,"));  // three empty fields
        text += kCsvRecordEnd;
    }
    // Written only once complete, so an exception on the way leaves no partial CSV. Without
    // excursions the header alone is written, and that counts as success.
    context.out << text;
    return kExitOk;
}

}  // namespace kalorvis
