// The daily copy from the program: made at start into the chosen folder,
// named by the date, told in the status; a failure told in the status every
// time and as a notification once, until a copy goes through again.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringList>
#include <filesystem>

#include "app/archive/auto_backup.h"
#include "archive/archive.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using namespace testing_support;

class FixedClock final : public Clock {
  public:
    std::int64_t monotonicMs() const override { return 0; }
    LocalDateTime localNow() const override { return now; }
    std::int64_t utcSeconds() const override { return 1'797'456'600; }  // 16.12.2026 20:30 UTC
    LocalDateTime now{2026, 12, 16, 21, 30, 0};
};

class AutoBackupTest : public ::testing::Test {
  protected:
    AutoBackupTest() {
        Archive archive(archivePath_);
        const auto transfer = transferFrom(12, 14, 9, 0, std::vector<std::int16_t>(399, 40));
        archive.addDownload(transfer, rawBytesOf(transfer), downloadedOn(2026, 12, 16));
    }
    // Runs until the copy under way ends.
    void waitForCopy(AutoBackup& backup) {
        QSignalSpy ended(&backup, &AutoBackup::copyEnded);
        ASSERT_TRUE(ended.wait(20000));
        EXPECT_FALSE(backup.copying());
    }

    TempFolder home_{"auto-backup"};
    TempFolder stick_{"auto-backup-stick"};
    std::string archivePath_ = home_.path("archive.sqlite3");
    FixedClock clock_;
    QStringList notified_;
    AutoBackup backup_{archivePath_, clock_, [this](const QString& summary, const QString& body) {
                           notified_ << summary + QLatin1Char('|') + body;
                       }};
};

TEST_F(AutoBackupTest, NoFolderNoCopyAndNoStatus) {
    backup_.setFolder("", 7);
    backup_.start();
    EXPECT_FALSE(backup_.nextDue());
    EXPECT_TRUE(backup_.statusText().isEmpty());
}

TEST_F(AutoBackupTest, CopiesAtStartThenAtMidnight) {
    const std::string folder = stick_.dir().string();
    backup_.setFolder(folder, 7);
    backup_.start();
    waitForCopy(backup_);
    const std::string copy = stick_.path("kalorvis-archiwum-2026-12-16.sqlite3");
    ASSERT_TRUE(std::filesystem::exists(copy));
    EXPECT_TRUE(Archive(copy, Archive::Mode::ReadOnly).check().ok());
    EXPECT_EQ(backup_.statusText(),
              QString::fromStdString("Kopia archiwum: codziennie do " + folder +
                                     " (zachowywanych kopii: 7).\nOstatnia kopia: 16.12.2026 "
                                     "21:30, " +
                                     copy + ".\nNastępna kopia: 17.12.2026 00:00."));
    EXPECT_TRUE(notified_.isEmpty());
}

TEST_F(AutoBackupTest, AFailureIsToldOnceUntilACopyGoesThrough) {
    const std::string unplugged = stick_.path("PENDRIVE");
    backup_.setFolder(unplugged, 7);
    backup_.start();
    waitForCopy(backup_);
    const QString why = QString::fromStdString("Nie zapisano kopii archiwum " + unplugged +
                                               ": nie ma takiego folderu.");
    EXPECT_TRUE(backup_.statusText().contains(
        QStringLiteral("Błąd kopii archiwum: 16.12.2026 21:30, ") + why))
        << backup_.statusText().toStdString();
    EXPECT_TRUE(backup_.statusText().endsWith(QStringLiteral("Następna kopia: 16.12.2026 22:30.")));
    ASSERT_EQ(notified_.size(), 1);
    EXPECT_TRUE(notified_.front().startsWith(
        QStringLiteral("Kalorvis: nie zapisano kopii archiwum|") + why));

    // An hour on, the stick is still away: the status changes, no second
    // notification.
    clock_.now.hour = 22;
    clock_.now.minute = 31;
    backup_.setFolder(unplugged, 7);
    waitForCopy(backup_);
    EXPECT_TRUE(backup_.statusText().contains(QStringLiteral("16.12.2026 22:31, ") + why));
    EXPECT_EQ(notified_.size(), 1);

    // Plugged in: the copy goes through, and a later failure is told again.
    std::filesystem::create_directory(unplugged);
    clock_.now.hour = 23;
    clock_.now.minute = 40;
    backup_.setFolder(unplugged, 7);
    waitForCopy(backup_);
    EXPECT_FALSE(backup_.statusText().contains(QStringLiteral("Błąd")));
    EXPECT_TRUE(std::filesystem::exists(unplugged + "/kalorvis-archiwum-2026-12-16.sqlite3"));
    EXPECT_EQ(notified_.size(), 1);
}

}  // namespace
}  // namespace kalorvis
