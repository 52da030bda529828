// Merging downloads and report files into the archive: the same minute and
// value is one sample, another value is a conflict kept beside it, and the
// value added last is the one shown.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using namespace testing_support;

// The transfer carries month, day, hour and minute of its first sample but no year; the year is
// worked out from the download date in the context.
struct Download {
    LogTransfer transfer;
    DownloadContext context;
};
// The bytes, not the name, decide whether a file was seen before: "kopia a.txt" with the bytes of
// "a.txt" is skipped.
struct ReportFile {
    std::string name;
    std::string bytes;
};
using Step = std::variant<Download, ReportFile>;

// What one step should report: counts, or nothing for a file seen before.
using Outcome = std::optional<MergeCounts>;

// The minute is text so that the tables stay readable, and it must be a valid time because the
// test dereferences the parsed result. The value is in tenths of a degree: 215 is 21.5 °C.
struct Expected {
    std::string minute;  // "2026-03-09T09:40"
    std::int32_t tenths;
};

// outcomes[i] belongs to steps[i], so both lists need the same length. samples is the state after
// the last step, in order of time.
struct MergeCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<Outcome> outcomes;
    std::vector<Expected> samples;
    // Conflicting minutes with their values, in the order they became latest.
    std::vector<std::pair<std::string, std::vector<std::int32_t>>> conflicts;
};

// In the cases below the four counts of a step add up to the samples it brought. undated comes
// last with a default because few steps have a start that is no real time.
MergeCounts counts(int added, int same, int conflicting, int undated = 0) {
    MergeCounts result;
    result.added = added;
    result.same = same;
    result.conflicting = conflicting;
    result.undated = undated;
    return result;
}

// A download that starts on 9 March at the given time, one value every ten minutes, taken on 10
// March 2026. For example, march(9, 20, {212, 213}) covers 9:20 and 9:30.
Download march(int hour, int minute, std::vector<std::int16_t> tenths) {
    return {transferFrom(3, 9, hour, minute, std::move(tenths)), downloadedOn(2026, 3, 10)};
}

// Three rows: 9:20, 9:30 and 9:40 with 215, 216 and 217. Several tests rely on these exact minutes
// and values, so a change here shifts their expected counts.
const std::string kFileA = reportFileBytes("9 marzec 2026", reportRows(9, 20, {215, 216, 217}));

// In OverlappingDownloads the second download starts at 9:20. Its 212 and 213 are already there
// for 9:20 and 9:30, so two are the same, while 9:40 and 9:50 are new: counts(2, 2, 0). In
// ConflictKeepsBothAndShowsTheLatest 9:10 holds 211 and gets 999, one conflict, and 9:20 is new:
// counts(1, 0, 1).
std::vector<MergeCase> mergeCases() {
    // A value is compared with the one its minute shows now, not with all it ever had. In
    // WholeDownloadBroughtBackCountsItsReturningConflicts the third step finds 210 and 212 shown
    // but 999 in place of 211, so it counts two the same and one conflict; the fourth turns 9:10
    // back to 999. A returning value moves to the end of the conflict's list and is not listed
    // twice. Month 13, hour 24 and minute 60 give no real start, so all samples of such a download
    // are undated.
    return {
        {"OverlappingDownloads",
         {march(9, 0, {210, 211, 212, 213}), march(9, 20, {212, 213, 214, 215})},
         {counts(4, 0, 0), counts(2, 2, 0)},
         {{"2026-03-09T09:00", 210},
          {"2026-03-09T09:10", 211},
          {"2026-03-09T09:20", 212},
          {"2026-03-09T09:30", 213},
          {"2026-03-09T09:40", 214},
          {"2026-03-09T09:50", 215}},
         {}},
        {"IdenticalDownloadTwice",
         {march(9, 0, {210, 211}), march(9, 0, {210, 211})},
         {counts(2, 0, 0), counts(0, 2, 0)},
         {{"2026-03-09T09:00", 210}, {"2026-03-09T09:10", 211}},
         {}},
        {"ConflictKeepsBothAndShowsTheLatest",
         {march(9, 0, {210, 211}), march(9, 10, {999, 212})},
         {counts(2, 0, 0), counts(1, 0, 1)},
         {{"2026-03-09T09:00", 210}, {"2026-03-09T09:10", 999}, {"2026-03-09T09:20", 212}},
         {{"2026-03-09T09:10", {211, 999}}}},
        // A value brought back changes what the minute shows: a conflict,
        // not the same sample; once shown, bringing it again is the same.
        {"ValueBroughtAgainBecomesTheLatest",
         {march(9, 10, {211}), march(9, 10, {999}), march(9, 10, {211}), march(9, 10, {211})},
         {counts(1, 0, 0), counts(0, 0, 1), counts(0, 0, 1), counts(0, 1, 0)},
         {{"2026-03-09T09:10", 211}},
         {{"2026-03-09T09:10", {999, 211}}}},
        {"WholeDownloadBroughtBackCountsItsReturningConflicts",
         {march(9, 0, {210, 211, 212}), march(9, 10, {999, 212}), march(9, 0, {210, 211, 212}),
          march(9, 10, {999, 212})},
         {counts(3, 0, 0), counts(0, 1, 1), counts(0, 2, 1), counts(0, 1, 1)},
         {{"2026-03-09T09:00", 210}, {"2026-03-09T09:10", 999}, {"2026-03-09T09:20", 212}},
         {{"2026-03-09T09:10", {211, 999}}}},
        {"GapLeftAsItIs",
         {march(9, 0, {210, 211}), march(11, 0, {230, 231})},
         {counts(2, 0, 0), counts(2, 0, 0)},
         {{"2026-03-09T09:00", 210},
          {"2026-03-09T09:10", 211},
          {"2026-03-09T11:00", 230},
          {"2026-03-09T11:10", 231}},
         {}},
        {"DownloadAcrossNewYear",
         {Download{transferFrom(12, 31, 23, 40, {-180, -181, -182}), downloadedOn(2027, 1, 2)}},
         {counts(3, 0, 0)},
         {{"2026-12-31T23:40", -180}, {"2026-12-31T23:50", -181}, {"2027-01-01T00:00", -182}},
         {}},
        {"LeapDayStartInALeapYear",
         {Download{transferFrom(2, 29, 23, 50, {40, 41}), downloadedOn(2028, 3, 1)}},
         {counts(2, 0, 0)},
         {{"2028-02-29T23:50", 40}, {"2028-03-01T00:00", 41}},
         {}},
        {"StartThatIsNoRealTimeKeepsOnlyTheRecord",
         {Download{transferFrom(13, 1, 9, 0, {210, 211}), downloadedOn(2026, 3, 10)},
          Download{transferFrom(3, 9, 24, 0, {210}), downloadedOn(2026, 3, 10)},
          Download{transferFrom(3, 9, 9, 60, {210}), downloadedOn(2026, 3, 10)},
          // 29 February, downloaded in a year without one: the latest leap year.
          Download{transferFrom(2, 29, 9, 0, {210}), downloadedOn(2026, 3, 10)}},
         {counts(0, 0, 0, 2), counts(0, 0, 0, 1), counts(0, 0, 0, 1), counts(1, 0, 0)},
         {{"2024-02-29T09:00", 210}},
         {}},
        {"ReportFileWithTheMonthAsANumber",
         {ReportFile{"raport.txt", reportFileBytes("9 3 2026", reportRows(23, 50, {50, -5}))}},
         {counts(2, 0, 0)},
         {{"2026-03-09T23:50", 50}, {"2026-03-10T00:00", -5}},
         {}},
        {"SameFileImportedTwiceIsSkipped",
         {ReportFile{"a.txt", kFileA}, ReportFile{"kopia a.txt", kFileA}},
         {counts(3, 0, 0), std::nullopt},
         {{"2026-03-09T09:20", 215}, {"2026-03-09T09:30", 216}, {"2026-03-09T09:40", 217}},
         {}},
        {"FileAndDownloadMerge",
         {march(9, 0, {210, 211, 215}), ReportFile{"a.txt", kFileA}},
         {counts(3, 0, 0), counts(2, 1, 0)},
         {{"2026-03-09T09:00", 210},
          {"2026-03-09T09:10", 211},
          {"2026-03-09T09:20", 215},
          {"2026-03-09T09:30", 216},
          {"2026-03-09T09:40", 217}},
         {}},
    };
}

class ArchiveMerge : public ::testing::TestWithParam<MergeCase> {};

// Each case gets a fresh archive and runs its steps in order, since the order decides which value
// is shown. The counts are checked after each step, the samples and conflicts once at the end.
TEST_P(ArchiveMerge, GivesTheUnionWithConflictsListed) {
    const MergeCase& c = GetParam();
    TempFolder folder("archive-merge");
    Archive archive(folder.path("archive.sqlite3"));
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        Outcome outcome;
        if (const auto* download = std::get_if<Download>(&c.steps[i])) {
            outcome = archive.addDownload(download->transfer, rawBytesOf(download->transfer),
                                          download->context);
        } else {
            const auto& file = std::get<ReportFile>(c.steps[i]);
            // The result is empty when the same bytes were imported before, which the table writes
            // as std::nullopt. The import time is fixed, so the test does not depend on the clock.
            outcome = archive.importReportFile(file.name, file.bytes, 1'700'000'000);
        }
        // A wrong count does not stop the case: the later steps still run, and the step number
        // tells which one failed.
        EXPECT_EQ(outcome, c.outcomes[i]) << "step " << i;
    }

    std::vector<ArchivedSample> expected;
    for (const Expected& e : c.samples) expected.push_back({*parseIsoMinute(e.minute), e.tenths});
    EXPECT_EQ(archive.samples(), expected);

    const auto conflicts = archive.conflicts();
    // The loop below indexes both lists with the same i, so a difference in length has to end the
    // test here.
    ASSERT_EQ(conflicts.size(), c.conflicts.size());
    for (std::size_t i = 0; i < conflicts.size(); ++i) {
        EXPECT_EQ(isoMinute(conflicts[i].minute), c.conflicts[i].first);
        // The order of the values matters: the last one is the value samples() gives for that
        // minute, as in {999, 211} where 211 is shown.
        std::vector<std::int32_t> values;
        for (const ConflictValue& v : conflicts[i].values) values.push_back(v.tenths);
        EXPECT_EQ(values, c.conflicts[i].second);
    }
    EXPECT_TRUE(archive.check().ok());
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveMerge, ::testing::ValuesIn(mergeCases()),
                         [](const ::testing::TestParamInfo<MergeCase>& p) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // no name twice.
                             return std::string(p.param.name);
                         });

TEST(ArchiveRecords, DownloadKeepsItsContextRangeAndCounts) {
    TempFolder folder("archive-records");
    Archive archive(folder.path("a/b/archive.sqlite3"));  // folders made as needed
    const auto first = transferFrom(3, 9, 9, 0, {210, 211, 212});
    DownloadContext context = downloadedOn(2026, 3, 10, 1'773'100'000, "/dev/ttyS0");
    context.automatic = true;
    archive.addDownload(first, rawBytesOf(first), context);
    // Month 13 makes both samples undated. The download still gets its record, but without a first
    // minute and without samples in the archive.
    const auto undated = transferFrom(13, 9, 9, 0, {1, 2});
    archive.addDownload(undated, rawBytesOf(undated), downloadedOn(2026, 3, 10));

    const auto downloads = archive.downloads();
    ASSERT_EQ(downloads.size(), 2u);
    EXPECT_FALSE(downloads[0].firstMinute);  // newest first: the undated one
    EXPECT_EQ(downloads[0].counts, counts(0, 0, 0, 2));
    // The raw bytes are two for each sample and four more: 2 * 2 + 4 = 8 here, and 2 * 3 + 4 = 10
    // for the first download.
    EXPECT_EQ(downloads[0].byteCount, 8);
    const DownloadRecord& kept = downloads[1];
    EXPECT_EQ(kept.takenAtUtc, 1'773'100'000);
    EXPECT_EQ(kept.port, "/dev/ttyS0");
    EXPECT_TRUE(kept.automatic);
    EXPECT_EQ(kept.byteCount, 10);
    EXPECT_EQ(kept.sampleCount, 3);
    EXPECT_EQ(isoMinute(*kept.firstMinute), "2026-03-09T09:00");
    // The range ends at the last sample's own minute, so three samples from 9:00 end at 9:20 and
    // not at 9:30.
    EXPECT_EQ(isoMinute(*kept.lastMinute), "2026-03-09T09:20");
    EXPECT_EQ(kept.counts, counts(3, 0, 0));
    // The oldest and newest minutes come from dated samples only, so the undated download does not
    // move them.
    EXPECT_EQ(*archive.oldestMinute(), *parseIsoMinute("2026-03-09T09:00"));
    EXPECT_EQ(*archive.newestMinute(), *parseIsoMinute("2026-03-09T09:20"));
    EXPECT_TRUE(archive.check().ok());
}

TEST(ArchiveRecords, ImportKeepsNameHashTimeAndCounts) {
    TempFolder folder("archive-records");
    Archive archive(folder.path("archive.sqlite3"));
    ASSERT_TRUE(archive.importReportFile("/home/ala/chłodnia.txt", kFileA, 1'773'200'000));
    const auto imports = archive.imports();
    ASSERT_EQ(imports.size(), 1u);
    // The file's own name, as from the window: one form however it was given.
    EXPECT_EQ(imports[0].fileName, "chłodnia.txt");
    EXPECT_EQ(imports[0].importedAtUtc, 1'773'200'000);
    // SHA-256 gives 32 bytes, written as 64 hexadecimal digits.
    EXPECT_EQ(imports[0].sha256.size(), 64u);
    EXPECT_EQ(imports[0].sampleCount, 3);
    EXPECT_EQ(imports[0].counts, counts(3, 0, 0));
}

TEST(ArchiveRecords, FileWithoutDatedRowsIsRefusedByName) {
    TempFolder folder("archive-records");
    Archive archive(folder.path("archive.sqlite3"));
    // Three ways to have no dated row: no bytes at all, text without rows, and rows under a date
    // whose month is 13.
    for (const std::string& bytes : {std::string(), std::string("zakupy: mleko\r\n"),
                                     reportFileBytes("9 13 2026", reportRows(9, 0, {1}))}) {
        try {
            archive.importReportFile("lista.txt", bytes, 0);
            // Reached only when the import did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const ArchiveError& error) {
            EXPECT_NE(std::string(error.what()).find("lista.txt"), std::string::npos);
        }
    }
    EXPECT_TRUE(archive.imports().empty());
}

TEST(ArchiveRecords, SeveralFilesInOneCallReportEachFile) {
    TempFolder folder("archive-records");
    Archive archive(folder.path("archive.sqlite3"));
    // Overlaps kFileA at 9:40, where both have 217, and adds 300 at 9:50. That gives counts(1, 1,
    // 0) and, with the three minutes of a.txt, four samples in all.
    const std::string later = reportFileBytes("9 marzec 2026", reportRows(9, 40, {217, 300}));
    const std::vector<Archive::ReportFileInput> files = {
        {"a.txt", kFileA}, {"lista.txt", "zakupy\r\n"}, {"kopia a.txt", kFileA}, {"b.txt", later}};
    // A refused file does not stop the call as it does in importReportFile: it gets an error in
    // its own result, and the files after it are still imported.
    const auto results = archive.importReportFiles(files, 1'773'200'000);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].counts, counts(3, 0, 0));
    // Missing counts alone do not tell a refusal from a repeated file. Only the refused one has an
    // error text; for the repeated one it is empty.
    EXPECT_FALSE(results[1].counts);
    EXPECT_NE(results[1].error.find("lista.txt"), std::string::npos);
    EXPECT_FALSE(results[2].counts);  // the same bytes as a.txt
    EXPECT_TRUE(results[2].error.empty());
    EXPECT_EQ(results[3].counts, counts(1, 1, 0));
    EXPECT_EQ(archive.imports().size(), 2u);
    EXPECT_EQ(archive.samples().size(), 4u);
    EXPECT_TRUE(archive.check().ok());
}

TEST(ArchiveRecords, SeveralFilesGoInAllOrNoneOnAFullDisk) {
    TempFolder folder("archive-records");
    const std::string path = folder.path("archive.sqlite3");
    Archive archive(path);
    std::vector<std::string> bytes;
    // 28 files, each a whole day of February with 144 rows, 4032 samples together, are meant to
    // outgrow the limit of 20 pages set below.
    for (int day = 1; day <= 28; ++day) {
        bytes.push_back(reportFileBytes(std::to_string(day) + " 2 2026",
                                        reportRows(0, 0, std::vector<std::int32_t>(144, day))));
    }
    std::vector<Archive::ReportFileInput> files;
    for (const std::string& b : bytes) files.push_back({"raport.txt", b});
    archive.limitPages(20);
    try {
        archive.importReportFiles(files, 0);
        ADD_FAILURE() << "fitted";
    } catch (const ArchiveError& error) {
        // The error names the archive and not one of the report files, as the space ran out there.
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos);
    }
    // Files that went in before the space ran out must be gone too, so the whole call has to be a
    // single transaction.
    EXPECT_TRUE(archive.imports().empty());
    EXPECT_TRUE(archive.samples().empty());
    EXPECT_TRUE(archive.check().ok());
}

TEST(ArchiveRecords, PeriodLimitsSamplesAndConflicts) {
    TempFolder folder("archive-records");
    Archive archive(folder.path("archive.sqlite3"));
    const auto a = transferFrom(3, 9, 9, 0, {1, 2, 3, 4});
    const auto b = transferFrom(3, 9, 9, 0, {9, 2, 8, 4});
    archive.addDownload(a, rawBytesOf(a), downloadedOn(2026, 3, 10));
    archive.addDownload(b, rawBytesOf(b), downloadedOn(2026, 3, 10));
    // Both ends belong to the period. The downloads differ at 9:00 (1 and 9) and at 9:20 (3 and
    // 8), so 9:10 to 9:20 gives the samples 2 and 8 and only the second conflict.
    const Period period{parseIsoMinute("2026-03-09T09:10"), parseIsoMinute("2026-03-09T09:20")};
    EXPECT_EQ(archive.samples(period),
              (std::vector<ArchivedSample>{{*period.from, 2}, {*period.to, 8}}));
    const auto conflicts = archive.conflicts(period);
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].minute, *period.to);
    // values[1] is the later of the two, the 8 from the second download.
    EXPECT_EQ(conflicts[0].values[1].kind, SourceKind::Download);
    EXPECT_EQ(conflicts[0].values[1].sourceName, "/dev/ttyUSB0");
}

TEST(ArchiveNotes, AcknowledgementsAndAlarmsComeBackAsWritten) {
    TempFolder folder("archive-notes");
    Archive archive(folder.path("archive.sqlite3"));
    Acknowledgement first{0, 100, true, "AK", "drzwi otwarte", "zamknięto", 5};
    // A correction is a new entry for the same excursion start, 100. The first entry stays as it
    // was written, and the order of the ids tells which came later.
    Acknowledgement correction{0, 100, true, "AK", "drzwi otwarte 20 min", "zamknięto", 9};
    archive.addAcknowledgement(first);
    archive.addAcknowledgement(correction);
    const auto entries = archive.acknowledgements();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].comment, "drzwi otwarte");
    EXPECT_EQ(entries[1].comment, "drzwi otwarte 20 min");
    EXPECT_LT(entries[0].id, entries[1].id);

    AlarmRecord alarm;
    alarm.kind = AlarmRecord::Kind::Below;
    alarm.startUtc = 1000;
    alarm.limitTenths = 20;
    alarm.extremeTenths = 15;
    const auto id = archive.addAlarm(alarm);
    AlarmRecord silence;
    silence.kind = AlarmRecord::Kind::Silence;
    silence.startUtc = 1100;
    archive.addAlarm(silence);
    // Ending an alarm touches only the record with this id: it sets the end and replaces the
    // extreme 15 with 12, while the limit stays 20.
    archive.endAlarm(id, 2000, 12);
    const auto alarms = archive.alarms();
    ASSERT_EQ(alarms.size(), 2u);
    EXPECT_EQ(alarms[0].kind, AlarmRecord::Kind::Below);
    EXPECT_EQ(alarms[0].endUtc, 2000);
    EXPECT_EQ(alarms[0].extremeTenths, 12);
    EXPECT_EQ(alarms[0].limitTenths, 20);
    EXPECT_EQ(alarms[1].kind, AlarmRecord::Kind::Silence);
    // The silence was never ended, so its end stays empty, as does the extreme it was never given.
    EXPECT_FALSE(alarms[1].endUtc);
    EXPECT_FALSE(alarms[1].extremeTenths);
}

}  // namespace
}  // namespace kalorvis
