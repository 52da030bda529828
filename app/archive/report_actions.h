#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/archive/archive_access.h"
#include "app/archive/archive_rooms.h"
#include "app/shared/error_box.h"
#include "app/shared/save_as_dialog.h"
#include "graphics/report_document.h"
#include "graphics/report_inputs.h"
#include "platform/clock.h"

namespace kalorvis {

// What the report takes from outside the archive: the settings (site, room,
// limits) and the first room's recorder's port, read anew for each report.
struct ReportSurroundings {
    ProgramSettings settings;
    std::string port;
    std::vector<std::string> settingsProblems;  // said on the page
};

// The archive window's "Raport PDF..." and "Drukuj...": the inspector's
// report of the shown period, saved as a PDF the safe way or printed through
// Qt's print dialog. An open end of the period is the archive's first or last
// sample. Problems go to the error box in Polish. The printing itself is a
// module loaded on the first print (print_job.h, report_printing.h).
class ReportActions {
  public:
    static inline const QString kSaveText = QStringLiteral("Raport PDF...");
    static inline const QString kPrintText = QStringLiteral("Drukuj...");
    static inline const QString kSiteSaveText = QStringLiteral("Raport PDF zakładu...");

    // clock says when "now" is (the report's date, a preset's end).
    ReportActions(ArchiveAccess& archive, ErrorBox& errors, const Clock& clock,
                  std::function<ReportSurroundings()> surroundings);

    // The report of room (the archive window's choice; null: the first room,
    // as on a site of one room).
    void saveAsPdf(QWidget* parent, const Period& shown, const RoomChoice* room = nullptr);
    void print(QWidget* parent, const Period& shown, const RoomChoice* room = nullptr);
    // "Raport PDF zakładu...": every room of rooms in one document.
    void saveSiteAsPdf(QWidget* parent, const Period& shown, const std::vector<RoomChoice>& rooms);

    // The report's data for the period, or nothing when there is no report
    // to make (the reason was shown).
    std::optional<ReportData> dataFor(const Period& shown, const RoomChoice* room = nullptr);
    std::optional<SiteReportData> siteDataFor(const Period& shown,
                                              const std::vector<RoomChoice>& rooms);

  private:
    // The site's report of rooms (a report of one room: one of them).
    std::optional<SiteReportData> gather(const Period& shown, const std::vector<RoomChoice>& rooms);

    ArchiveAccess& archive_;
    ErrorBox& errors_;
    const Clock& clock_;
    std::function<ReportSurroundings()> surroundings_;
    SaveAsDialog saveDialog_;
};

}  // namespace kalorvis
