// report: the inspector's report of a period as a PDF, made without a
// display (for a cron job that mails the week's report). Without --room on
// a site of several rooms: the site's report, every room in it.
#include <algorithm>
#include <vector>

#include "archive/archive.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/room_choice.h"
#include "graphics/offscreen_gui.h"
#include "graphics/report_inputs.h"
#include "graphics/report_period.h"
#include "graphics/report_writing.h"
#include "model/wall_time.h"
#include "platform/clock.h"
#include "watch/program_settings.h"

namespace kalorvis {

namespace {

// The rooms the report holds: the one --room names, else every room of the
// settings and then those the archive alone keeps (removed from the
// settings, their records still there).
std::vector<SiteRoom> reportRooms(const CommandContext& context, const ProgramSettings& settings,
                                  Archive& archive) {
    // The first room's recorder is the port the program remembers.
    const std::string firstPort = rememberedPort(context.settingsPath);
    const auto siteRoom = [&](const ChosenRoom& chosen) {
        SiteRoom room;
        room.shown = chosen.shown;
        room.settings = chosen.settings;
        // Named as the user calls it where there are several rooms (an
        // unnamed first room "Pomieszczenie 1"); one room: as it is named.
        room.settings.name = settings.rooms.size() > 1 ? chosen.shown : chosen.name;
        room.port =
            chosen.index == std::optional<std::size_t>(0) ? firstPort : chosen.settings.port;
        room.archiveRoom = archiveRoomOf(archive, chosen).value_or(kNoArchivedRoom);
        return room;
    };
    if (context.room) return {siteRoom(chooseRoom(context, settings, archive))};
    std::vector<SiteRoom> rooms;
    std::vector<RoomId> bound;
    for (std::size_t i = 0; i < settings.rooms.size(); ++i) {
        rooms.push_back(siteRoom(settingsRoom(settings, i)));
        bound.push_back(rooms.back().archiveRoom);
    }
    for (const RoomRecord& record : archive.rooms()) {
        if (std::find(bound.begin(), bound.end(), record.id) != bound.end()) continue;
        SiteRoom room;
        room.shown = archiveRoomShownName(record, settings);
        room.settings.name = record.name;
        room.archiveRoom = record.id;
        rooms.push_back(room);
    }
    return rooms;
}

}  // namespace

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

    const LoadedSettings loaded = readSettings(context);
    Archive archive(context.archivePath, Archive::Mode::ReadOnly);
    tellMigration(context, archive);
    const std::vector<SiteRoom> rooms = reportRooms(context, loaded.settings, archive);

    WallMinute from = given.from.value_or(*week.from);
    WallMinute to = given.to.value_or(*week.to);
    // One end given: the other is the newest or oldest sample of the rooms
    // reported, but never past the given end (a start after the data is a
    // period of its own, empty, and is named the right way round).
    std::optional<WallMinute> newest, oldest;
    for (const SiteRoom& room : rooms) {
        if (const auto minute = archive.newestMinute(room.archiveRoom))
            newest = std::max(newest.value_or(*minute), *minute);
        if (const auto minute = archive.oldestMinute(room.archiveRoom))
            oldest = std::min(oldest.value_or(*minute), *minute);
    }
    if (given.from && !given.to) to = std::max(*given.from, newest.value_or(0));
    if (given.to && !given.from) from = std::min(*given.to, oldest.value_or(*given.to));

    SiteReportData site = gatherSiteReportData(archive, from, to, loaded.settings, rooms, now);
    site.settingsProblems = loaded.problems;
    for (SiteRoomReport& room : site.rooms) room.data.settingsProblems = loaded.problems;

    const OffscreenGui gui;
    if (*output == "-") {
        const ReportPdf pdf = renderSiteReportPdf(site);
        if (!pdf.error.empty()) throw CommandError(pdf.error);
        context.out << pdf.bytes;
        return kExitOk;
    }
    const ReportWritten written = writeSiteReportPdf(*output, site);
    if (!written.error.empty()) throw CommandError(written.error, written.explanation);
    context.say("Raport zapisany w " + written.path + ".");
    return kExitOk;
}

}  // namespace kalorvis
