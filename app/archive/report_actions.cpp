/*
 * Turns a period and a choice of rooms into report data, then writes it to a PDF or passes it to
 * the print dialog. Each route goes through gather(), which reads the archive, settles the open
 * ends of the period and shows its own failures in the error box, so a caller that gets nothing
 * back simply returns. A report of one room is gathered as a site of one room, and dataFor() takes
 * that room's data out of it.
 */
#include "app/archive/report_actions.h"

#include <algorithm>

#include "app/archive/print_job.h"
#include "graphics/report_inputs.h"
#include "graphics/report_period.h"
#include "graphics/report_texts.h"
#include "graphics/report_writing.h"
#include "graphics/site_report_document.h"
#include "model/wall_time.h"

namespace kalorvis {

namespace {

// Builds the file name from the dates alone: 4 to 10 March 2024 gives
// "raport-2024-03-04--2024-03-10.pdf". The times of day are dropped, so two reports over the same
// days propose the same name.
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

// Resolves the rooms first, then the period, because an open end depends on which rooms are
// reported. Only an ArchiveError is turned into a message here; any other exception passes on to
// the caller.
std::optional<SiteReportData> ReportActions::gather(const Period& shown,
                                                    const std::vector<RoomChoice>& rooms) {
    Archive* archive = archive_.archive();
    if (archive == nullptr) {
        errors_.show(archive_.error());
        return std::nullopt;
    }
    try {
        // Asked once per report, so all rooms are built from the same settings and the same port.
        const ReportSurroundings around = surroundings_();
        std::vector<SiteRoom> siteRooms;
        if (rooms.empty()) {
            // No choice: the first room, as a site of one room has it.
            siteRooms.push_back({around.settings.firstRoom().name, around.settings.firstRoom(),
                                 around.port, kFirstRoom});
        }
        for (const RoomChoice& choice : rooms) {
            SiteRoom room;
            room.shown = choice.reportName;
            // A choice without settings starts from default ones. The name is set afterwards, so
            // it is the choice's report name in either case.
            room.settings = choice.settings.value_or(RoomSettings{});
            room.settings.name = choice.reportName;
            // The first room's recorder is on the line the program has open.
            room.port = choice.settingsIndex == std::optional<std::size_t>(0) ? around.port
                                                                              : room.settings.port;
            room.archiveRoom = choice.id;
            siteRooms.push_back(std::move(room));
        }
        // An open end: the oldest or newest sample of the rooms reported.
        std::optional<WallMinute> oldest, newest;
        // A room without samples leaves both ends as they were. value_or makes the first minute
        // found compare with itself: with oldest minutes 500 and then 300, oldest becomes 500 and
        // then min(500, 300) = 300.
        for (const SiteRoom& room : siteRooms) {
            if (const auto minute = archive->oldestMinute(room.archiveRoom))
                oldest = std::min(oldest.value_or(*minute), *minute);
            if (const auto minute = archive->newestMinute(room.archiveRoom))
                newest = std::max(newest.value_or(*minute), *minute);
        }
        const WallMinute now = localWallMinuteNow(clock_);
        // The last resort for an open end when none of the rooms has a sample. Both ends of this
        // preset are dereferenced below, so it must be one that sets them both.
        const Period preset = reportPeriod(ReportPreset::LastFullWeek, now);
        const WallMinute from = shown.from ? *shown.from : oldest.value_or(*preset.from);
        const WallMinute to = shown.to ? *shown.to : newest.value_or(*preset.to);
        SiteReportData site =
            gatherSiteReportData(*archive, from, to, around.settings, siteRooms, now);
        // Stored on the site and again in each room's data, since dataFor() keeps only the room's
        // part and would otherwise lose the problems.
        site.settingsProblems = around.settingsProblems;
        for (SiteRoomReport& room : site.rooms)
            room.data.settingsProblems = around.settingsProblems;
        // Checked after gathering, when both ends are settled, so the message can name the actual
        // period even if the caller left it open.
        if (!siteHasSamples(site)) {
            errors_.show(reportNoSamplesMessage(from, to));
            return std::nullopt;
        }
        return site;
    } catch (const ArchiveError& error) {
        showError(errors_, error);
        return std::nullopt;
    }
}

// A null room leaves the list empty, which gather() reads as the first room of the settings. It
// always passes on at least one room, and front() below relies on the result holding one.
std::optional<ReportData> ReportActions::dataFor(const Period& shown, const RoomChoice* room) {
    std::vector<RoomChoice> rooms;
    if (room) rooms.push_back(*room);
    std::optional<SiteReportData> site = gather(shown, rooms);
    if (!site) return std::nullopt;
    return std::move(site->rooms.front().data);
}

std::optional<SiteReportData> ReportActions::siteDataFor(const Period& shown,
                                                         const std::vector<RoomChoice>& rooms) {
    return gather(shown, rooms);
}

// The data is gathered before the dialog opens: the proposed name needs the settled dates, and
// with nothing to report no dialog appears. Cancelling the dialog writes nothing.
void ReportActions::saveAsPdf(QWidget* parent, const Period& shown, const RoomChoice* room) {
    const std::optional<ReportData> data = dataFor(shown, room);
    if (!data) return;
    const std::optional<std::string> path = saveDialog_.ask(parent, proposedName(*data));
    if (!path) return;
    const ReportWritten written = writeReportPdf(*path, *data);
    if (!written.error.empty()) showError(errors_, UserError(written.error, written.explanation));
}

void ReportActions::saveSiteAsPdf(QWidget* parent, const Period& shown,
                                  const std::vector<RoomChoice>& rooms) {
    const std::optional<SiteReportData> site = siteDataFor(shown, rooms);
    if (!site) return;
    // The first room's data can supply the dates because gather() asks for all rooms over the same
    // from and to.
    const std::optional<std::string> path =
        saveDialog_.ask(parent, proposedName(site->rooms.front().data));
    if (!path) return;
    const ReportWritten written = writeSiteReportPdf(*path, *site);
    if (!written.error.empty()) showError(errors_, UserError(written.error, written.explanation));
}

void ReportActions::print(QWidget* parent, const Period& shown, const RoomChoice* room) {
    const std::optional<ReportData> data = dataFor(shown, room);
    if (!data) return;
    PrintJob job;
    job.parent = parent;
    job.documentName = QStringLiteral("Raport temperatur");
    job.dialogTitle = QStringLiteral("Drukuj raport");
    // Both functions hold a reference to the local data, so they may be called only until this
    // method returns.
    job.pageCount = [&data](QPagedPaintDevice& device) { return reportPageCount(device, *data); };
    job.paint = [&data](QPagedPaintDevice& device, const QPageRanges& only) {
        return paintReport(device, *data, only);
    };
    // Printed and Cancelled need no message; the two other outcomes are told apart below.
    const PrintOutcome outcome = printThroughDialog(job);
    if (outcome.kind == PrintOutcome::Kind::PrinterRefused)
        errors_.show("Nie udało się wydrukować raportu na drukarce " + outcome.printer + ".");
    if (outcome.kind == PrintOutcome::Kind::NoPrintModule)
        showError(errors_, UserError("Nie udało się wydrukować raportu: brak modułu drukowania "
                                     "programu.",
                                     outcome.detail));
}

}  // namespace kalorvis
