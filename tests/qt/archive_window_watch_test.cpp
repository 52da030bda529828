// The archive window's figures with the live watch's share, the same figure
// `stats` and the report give.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/archive/archive_access.h"
#include "app/archive/archive_window.h"
#include "model/wall_time.h"
#include "tests/qt/main_window_fixture.h"
#include "tests/qt/widgets_test_support.h"
#include "tests/support/archive_fixtures.h"

namespace kalorvis::testing_support {
namespace {

using widget_testing::pumpUntil;

TEST(ArchiveWindowWatch, ShowsTheLiveWatchsShareBesideCoverage) {
    // Local minutes are UTC's here: the watch period reads plainly.
    const char* zone = std::getenv("TZ");
    const std::optional<std::string> saved = zone ? std::optional<std::string>(zone) : std::nullopt;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string path = dir.filePath(QStringLiteral("archive.sqlite3")).toStdString();
        {
            Archive archive(path);
            // Samples from 9:00 to 10:50, a watch from 9:00 to 9:30.
            archive.importReportFile(
                "raport.txt",
                reportFileBytes("9 marzec 2026",
                                reportRows(9, 0, std::vector<std::int32_t>(12, 50))),
                1773057600);
            const WallMinute nine = minutesSinceEpoch({2026, 3, 9, 9, 0});
            const std::int64_t watch = archive.startWatchPeriod(kFirstRoom, nine * 60);
            archive.endWatchPeriod(watch, (nine + 30) * 60);
        }
        ArchiveAccess access(path);
        RecordingErrorBox errors;
        ArchiveWindow window(access, errors, LocaleInfo::polish());
        window.reload();
        window.resize(1100, 640);
        window.show();
        ASSERT_TRUE(pumpUntil([&] { return window.isVisible(); }));
        // "Wszystko" ends at the newest sample: 30 of the 111 minutes from
        // 9:00 to 10:50, the span coverage is counted over.
        window.showPreset(ArchiveWindow::Preset::All);
        EXPECT_TRUE(window.figuresText().contains(
            QStringLiteral("Pokrycie: 100,00 %\nNadzór na żywo: 27,02 % okresu")))
            << window.figuresText().toStdString();
    }
    if (saved)
        ::setenv("TZ", saved->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
}  // namespace kalorvis::testing_support
