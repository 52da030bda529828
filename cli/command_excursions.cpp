// excursions: the runs outside the limits of the settings file touching the
// period, each whole, with the latest acknowledgement of each, then the
// acknowledgements that belong to none, as CSV.
#include <vector>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/csv_field.h"
#include "cli/room_choice.h"
#include "model/tenths.h"
#include "platform/clock.h"
#include "watch/acknowledged_excursions.h"
#include "watch/excursions.h"
#include "watch/live_excursions.h"
#include "watch/program_settings.h"

namespace kalorvis {

namespace {

// What a row is: an excursion within the period, one the period cuts (its
// start, end, length and extreme are still the whole excursion's), or an
// acknowledgement that belongs to no excursion found now.
std::string statusOf(const BeyondPeriod& beyond) {
    if (beyond.before && beyond.after) return "cut_both";
    if (beyond.before) return "cut_start";
    if (beyond.after) return "cut_end";
    return "inside";
}

std::string acknowledgementFields(const Acknowledgement* ack) {
    if (!ack) return ",,";  // three empty fields
    return csvField(ack->initials) + "," + csvField(ack->comment) + "," + csvField(ack->action);
}

}  // namespace

int runExcursionsCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, kPeriodOptions);
    expectOperands(options, 0, 0);
    const Period period = readPeriod(options);

    const ProgramSettings settings = readSettings(context).settings;
    Archive archive(context.archivePath, Archive::Mode::ReadOnly);
    const RoomToRead room = roomToRead(context, settings, archive);
    const Limits& limits = room.chosen.settings.limits;
    if (!limits.any()) {
        throw CommandError(room.chosen.index == 0u
                               ? "nie ustawiono granic temperatury (grupa [limits] pliku " +
                                     context.settingsPath + ")"
                               : "nie ustawiono granic temperatury pomieszczenia „" +
                                     room.chosen.shown + "” (plik " + context.settingsPath + ")");
    }

    // With the live alarms: one entry where the samples show the same one.
    const std::vector<Excursion> excursions = withLiveAlarms(
        excursionsOfPeriod([&](const Period& p) { return archive.samples(p, room.id); }, period,
                           limits),
        archive.alarms(room.id), period, localMinuteOfUtc(SystemClock{}.utcSeconds()));
    const std::vector<Acknowledgement> acknowledgements = archive.acknowledgements(room.id);
    const ExcursionListing listing = listExcursions(excursions, acknowledgements, period);
    std::string text =
        "start,end,minutes,extreme_c,limit_c,acknowledged_by,comment,action,status,corrected";
    text += kCsvRecordEnd;
    for (const AcknowledgedExcursion& row : listing.excursions) {
        const Excursion& excursion = row.excursion;
        text += isoMinute(excursion.start) + "," + isoMinute(excursion.end) + "," +
                std::to_string(excursion.minutes) + "," + tenthsText(excursion.extremeTenths) +
                "," + tenthsText(excursion.limitTenths) + "," + acknowledgementFields(row.latest) +
                "," + (excursion.liveOnly ? std::string("live") : statusOf(row.beyond)) + "," +
                (row.corrected() ? "yes" : "");
        text += kCsvRecordEnd;
    }
    for (const Acknowledgement* ack : listing.unmatched) {
        const auto& limit = ack->above ? ack->upperTenths : ack->lowerTenths;
        text += isoMinute(ack->excursionStart) + "," +
                (ack->excursionEnd ? isoMinute(*ack->excursionEnd) : std::string()) + ",,," +
                (limit ? tenthsText(*limit) : std::string()) + "," + acknowledgementFields(ack) +
                ",unmatched_acknowledgement,";
        text += kCsvRecordEnd;
    }
    context.out << text;
    return kExitOk;
}

}  // namespace kalorvis
