// The archive window on a small archive made for each test: presets, zoom
// and pan, the period's figures, importing several files with a bad one,
// acknowledging an excursion and correcting it, an archive that cannot be
// opened, the CSV of the period shown. Also writes docs/archive.png when
// KALORVIS_SCREENSHOT_DIR names a directory.
#include "app/archive/archive_window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>
#include <cerrno>
#include <cmath>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/archive/archive_access.h"
#include "app/archive/archive_chart_view.h"
#include "app/archive/archive_texts.h"
#include "model/wall_time.h"
#include "report/chart_data.h"
#include "report/file_failure_text.h"
#include "tests/qt/main_window_fixture.h"
#include "tests/qt/widgets_test_support.h"
#include "tests/support/archive_fixtures.h"

namespace kalorvis::testing_support {
namespace {

using widget_testing::pumpFor;
using widget_testing::pumpUntil;

// WallMinute counts minutes, so a day is 1440.
constexpr WallMinute kDay = 24 * 60;

// Days of ten-minute rows from 0.00, a cold room about 4 °C; on day 20 from
// 14.00 half an hour at 9,5 °C.
std::vector<std::int32_t> coldRoomDays(int days) {
    std::vector<std::int32_t> tenths;
    for (int i = 0; i < days * 144; ++i) {
        // A day has 144 rows and 84 rows lead to 14.00, so the warm ones are i = 2964 to 2966:
        // 14.00, 14.10 and 14.20. Days count from 0, which makes day 20 of a file starting on 1
        // August the 21st. The other rows run from 3,8 to 4,4 °C, and a one-day file has no warm
        // rows.
        const bool warm = i >= 20 * 144 + 84 && i < 20 * 144 + 87;
        tenths.push_back(warm ? 95 : 38 + i % 7);
    }
    return tenths;
}

// With the default parent this reads a top-level row; given a row's index, it reads the rows below
// it.
QString cellText(const QAbstractItemModel& model, int row, int column,
                 const QModelIndex& parent = {}) {
    return model.index(row, column, parent).data().toString();
}

// False when the file cannot be opened or takes fewer bytes than given. The QFile closes on
// return, so the window can read the file afterwards.
bool writeFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

// Gives each test its own directory and an archive holding two imported reports, then a window on
// it through open(). Tests that change the archive from outside use a second connection to the
// same path.
class ArchiveWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // 40 days from 1 August 2024, then after a gap a day in October (the
        // files say they were downloaded on 7 October 2024).
        Archive archive(path_.toStdString());
        // Forty days from 1 August end on 9 September at 23.50, and the next file starts on 5
        // October at 0.00. That leaves one gap and 40 * 144 + 144 = 5904 samples, figures that
        // later tests count on.
        archive.importReportFile(
            "sierpien.txt", reportFileBytes("1 sierpień 2024", reportRows(0, 0, coldRoomDays(40))),
            1'730'000'000);
        archive.importReportFile(
            "pazdziernik.txt",
            reportFileBytes("5 październik 2024", reportRows(0, 0, coldRoomDays(1))),
            1'731'000'000);
    }

    // Call it once SetUp has filled the archive, since reload reads what is there. The fixed size
    // gives the chart tests a plot wide enough to measure in pixels. It returns a reference, so it
    // can only EXPECT: a fatal assertion needs a void function.
    ArchiveWindow& open() {
        window_ = std::make_unique<ArchiveWindow>(access_, errors_, LocaleInfo::polish());
        window_->reload();
        window_->resize(1100, 640);
        window_->show();
        EXPECT_TRUE(pumpUntil([&] { return window_->isVisible(); }));
        return *window_;
    }
    WallMinute minute(int year, int month, int day, int hour = 0, int min = 0) {
        return minutesSinceEpoch({year, month, day, hour, min});
    }

    // The order matters: path_ is built from dir_ and access_ from path_. Destruction runs
    // backwards, so the window goes before the access and error box it refers to, and the
    // directory is deleted last.
    QTemporaryDir dir_;
    QString path_ = dir_.filePath(QStringLiteral("archive.sqlite3"));
    ArchiveAccess access_{path_.toStdString()};
    RecordingErrorBox errors_;
    std::unique_ptr<ArchiveWindow> window_;
};

TEST_F(ArchiveWindowTest, PresetsEndAtTheNewestSample) {
    ArchiveWindow& window = open();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Archiwum pomiarów"));
    // The last row of 5 October. Presets count back from this sample and not from today's date.
    const WallMinute newest = minute(2024, 10, 5, 23, 50);
    // Opened on the last month.
    EXPECT_EQ(window.shownPeriod().to, newest);
    EXPECT_EQ(window.shownPeriod().from, newest - 30 * kDay);
    // Month and Year are fixed lengths of 30 and 365 days, not calendar steps. Year therefore
    // starts well before the first sample, while All starts exactly at it.
    const struct {
        ArchiveWindow::Preset preset;
        WallMinute from;
    } cases[] = {
        {ArchiveWindow::Preset::Day, newest - kDay},
        {ArchiveWindow::Preset::Week, newest - 7 * kDay},
        {ArchiveWindow::Preset::Month, newest - 30 * kDay},
        {ArchiveWindow::Preset::Year, newest - 365 * kDay},
        {ArchiveWindow::Preset::All, minute(2024, 8, 1)},
    };
    for (const auto& c : cases) {
        window.showPreset(c.preset);
        EXPECT_EQ(window.shownPeriod().from, c.from) << static_cast<int>(c.preset);
        EXPECT_EQ(window.shownPeriod().to, newest) << static_cast<int>(c.preset);
    }
    // "Dzień": the figures of that day only.
    window.showPreset(ArchiveWindow::Preset::Day);
    // Both ends of the span count, which makes 145 ten-minute places from 23.50 to 23.50. The
    // first lies in the hole, so 144 samples remain.
    EXPECT_TRUE(window.figuresText().startsWith(QStringLiteral("Pomiary: 144\n")))
        << window.figuresText().toStdString();
    // The day shown starts at 4 October 23:50, inside the hole before 5
    // October: the sample missing at its start is a gap.
    EXPECT_TRUE(window.figuresText().contains(QStringLiteral("Przerwy: 1")));
    window.showPreset(ArchiveWindow::Preset::All);
    // 5760 samples from the August file and 144 from October.
    EXPECT_TRUE(window.figuresText().startsWith(QStringLiteral("Pomiary: 5904\n")));
    EXPECT_TRUE(window.figuresText().contains(QStringLiteral("Przerwy: 1")));
    EXPECT_TRUE(window.figuresText().contains(QStringLiteral("Maksymalna: 9,5 °C")));
    EXPECT_EQ(window.gapList().model()->rowCount(), 1);
}

// Each step starts from the span the previous one left, so the order of the gestures matters. With
// the Week preset the span goes from 10080 minutes to 8064 by the wheel, stays so under the keys,
// and halves with the left-button drag.
TEST_F(ArchiveWindowTest, ZoomAndPanByWheelDragAndKeys) {
    ArchiveWindow& window = open();
    ArchiveChartView& chart = window.chart();
    window.showPreset(ArchiveWindow::Preset::Week);
    const WallMinute from = *window.shownPeriod().from, to = *window.shownPeriod().to;
    const QRectF plot = chart.plotArea();

    // Minutes as doubles, for comparing within a pixel's worth.
    const auto shownFrom = [&] { return static_cast<double>(*window.shownPeriod().from); };
    const auto shownTo = [&] { return static_cast<double>(*window.shownPeriod().to); };
    // The minutes one pixel covers, plus one for rounding to whole minutes. It is worked out once
    // for the full week, so it stays a wide enough tolerance after the span has been narrowed.
    const double pixel = [&] { return (shownTo() - shownFrom()) / plot.width() + 1; }();

    // A wheel notch forward about the middle: 80 % of the span, same middle.
    const QPointF middle = plot.center();
    // An angle delta of 120 is one notch of an ordinary wheel. sendEvent delivers it at once, so
    // the new span can be read on the next line.
    QWheelEvent wheel(middle, chart.mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &wheel);
    const double span = shownTo() - shownFrom();
    EXPECT_NEAR(span, 0.8 * static_cast<double>(to - from), 2);
    EXPECT_NEAR(shownFrom() + span / 2,
                static_cast<double>(from) + static_cast<double>(to - from) / 2, 3);

    // Right: a quarter of the span later; Left back.
    const double before = shownFrom();
    QTest::keyClick(&chart, Qt::Key_Right);
    // A quarter of 8064 is 2016 minutes.
    EXPECT_NEAR(shownFrom() - before, span / 4, 1);
    QTest::keyClick(&chart, Qt::Key_Left);
    // Compared exactly: whole minutes are held without loss in a double, and a step there and back
    // must not drift.
    EXPECT_EQ(shownFrom(), before);

    // Dragging with the left button over the middle half: that span.
    const double x1 = plot.left() + plot.width() / 4, x3 = plot.left() + plot.width() * 3 / 4;
    // Taken before the drag, because the expected ends are fractions of the span in which the drag
    // was made.
    const double f = shownFrom(), s = shownTo() - shownFrom();
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(int(x1), int(middle.y())));
    QTest::mouseMove(&chart, QPoint(int(x3), int(middle.y())));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(int(x3), int(middle.y())));
    EXPECT_NEAR(shownFrom(), f + s / 4, pixel);
    EXPECT_NEAR(shownTo(), f + s * 3 / 4, pixel);

    // Dragging with the right button moves the span the other way.
    const double dragFrom = shownFrom(), dragSpan = shownTo() - shownFrom();
    // The pointer goes from three quarters of the plot back to one quarter, half its width to the
    // left, so the period shown moves half a span later.
    QTest::mousePress(&chart, Qt::RightButton, {}, QPoint(int(x3), int(middle.y())));
    QTest::mouseMove(&chart, QPoint(int(x1), int(middle.y())));
    QTest::mouseRelease(&chart, Qt::RightButton, {}, QPoint(int(x1), int(middle.y())));
    // The tolerance is worked out anew, as a pixel now covers fewer minutes than at the start.
    EXPECT_NEAR(shownFrom() - dragFrom, dragSpan / 2, dragSpan / plot.width() + 1);
    // Panning must keep the length to the minute; rounding the two ends separately could change
    // it.
    EXPECT_EQ(shownTo() - shownFrom(), dragSpan);

    // The figures follow the span once it settles.
    window.refreshNow();
    EXPECT_TRUE(window.figuresText().startsWith(QStringLiteral("Pomiary: ")));
}

TEST_F(ArchiveWindowTest, PointerNamesTheSampleUnderIt) {
    ArchiveWindow& window = open();
    ArchiveChartView& chart = window.chart();
    chart.showSpan(minute(2024, 8, 21, 13, 0), minute(2024, 8, 21, 16, 0));
    const QRectF plot = chart.plotArea();
    // The span is 180 minutes long, so its middle is 90 minutes after 13.00. The row there is i =
    // 2967, the first after the warm ones, with 38 + 2967 % 7 = 44 tenths, hence 4,4 °C.
    const double x = plot.left() + plot.width() * (90.0 / 180.0);  // 14.30
    EXPECT_EQ(chart.pointedText(QPointF(x, plot.center().y())),
              QStringLiteral("21.08.2024 14:30: 4,4 °C"));
    // Left of the plot there is no time to point at, and the text is empty.
    EXPECT_EQ(chart.pointedText(QPointF(plot.left() - 30, plot.center().y())), QString());
}

// The bad and the missing file stand between two good ones, so the last result shows that a
// failure does not end the run. Results keep the order in which the files were given.
TEST_F(ArchiveWindowTest, ImportsSeveralFilesAndReportsTheBadOne) {
    ArchiveWindow& window = open();
    const QString good1 = dir_.filePath(QStringLiteral("a.txt"));
    const QString bad = dir_.filePath(QStringLiteral("b.txt"));
    const QString good2 = dir_.filePath(QStringLiteral("c.txt"));
    const QString missing = dir_.filePath(QStringLiteral("nie-ma.txt"));
    ASSERT_TRUE(
        writeFile(good1, reportFileBytes("6 październik 2024", reportRows(0, 0, {40, 41}))));
    ASSERT_TRUE(writeFile(bad, "to nie jest raport\r\n"));
    ASSERT_TRUE(writeFile(good2, reportFileBytes("7 październik 2024", reportRows(0, 0, {42}))));
    // Returns while the import is still under way, so the test has to process events until it has
    // finished before reading the results.
    window.importFiles({good1, bad, missing, good2});
    ASSERT_TRUE(pumpUntil([&] { return !window.importRunning(); }, 20000));
    pumpFor(20);

    QListWidget& results = window.importResults();
    ASSERT_EQ(results.count(), 4);
    EXPECT_EQ(results.item(0)->text(), QStringLiteral("a.txt: nowe: 2, te same: 0, sprzeczne: 0"));
    EXPECT_TRUE(results.item(1)->text().startsWith(QStringLiteral("Błąd: b.txt: ")));
    EXPECT_TRUE(results.item(2)->text().startsWith(QStringLiteral("Błąd: nie-ma.txt: ")));
    EXPECT_EQ(results.item(3)->text(), QStringLiteral("c.txt: nowe: 1, te same: 0, sprzeczne: 0"));
    // The window shows the new samples: the newest is now 7 October, 0.00.
    window.showPreset(ArchiveWindow::Preset::Day);
    EXPECT_EQ(window.shownPeriod().to, minute(2024, 10, 7));
    // Failures of single files are told in the results list; no error box opens for them.
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(ArchiveWindowTest, ImportRefusesFilesThatAreNoRegularFiles) {
    // A FIFO no program writes to would block the import (and the window's
    // closing, which waits for it); a device would never end.
    ArchiveWindow& window = open();
    const QString fifo = dir_.filePath(QStringLiteral("kolejka"));
    // Makes a real FIFO in the test's directory. No program ever opens it for writing, so an
    // import that simply opened and read it would not finish within the wait below.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString good = dir_.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(writeFile(good, reportFileBytes("6 październik 2024", reportRows(0, 0, {40}))));
    // The regular file comes last, so its result proves that the import got past the FIFO, the
    // endless device and the directory.
    window.importFiles({fifo, QStringLiteral("/dev/zero"), dir_.path(), good});
    ASSERT_TRUE(pumpUntil([&] { return !window.importRunning(); }, 20000));
    pumpFor(20);

    QListWidget& results = window.importResults();
    ASSERT_EQ(results.count(), 4);
    // The same wording as the command line's import, with the reason.
    const QString why = QStringLiteral(
        "nie można odczytać pliku. To nie jest zwykły plik (potok, urządzenie albo plik systemu "
        "z /proc): wybierz plik raportu.");
    EXPECT_EQ(results.item(0)->text(), QStringLiteral("Błąd: kolejka: ") + why);
    EXPECT_EQ(results.item(1)->text(), QStringLiteral("Błąd: zero: ") + why);
    // For the directory only the error mark is checked, not the reason given.
    EXPECT_TRUE(results.item(2)->text().startsWith(QStringLiteral("Błąd: ")));
    EXPECT_EQ(results.item(3)->text(), QStringLiteral("a.txt: nowe: 1, te same: 0, sprzeczne: 0"));
}

TEST_F(ArchiveWindowTest, AcknowledgementsAreAddedNeverEditedTheLatestShown) {
    ArchiveWindow& window = open();
    Limits limits;
    // From 2,0 to 8,0 °C. The usual 3,8 to 4,4 lies inside and the three rows at 9,5 lie above, so
    // the whole archive gives exactly one excursion.
    limits.lowerTenths = 20;
    limits.upperTenths = 80;
    window.setLimits(limits);
    window.showPreset(ArchiveWindow::Preset::All);
    ASSERT_EQ(window.shownExcursions().size(), 1u);
    const Excursion excursion = window.shownExcursions()[0];
    EXPECT_EQ(excursion.start, minute(2024, 8, 21, 14, 0));
    EXPECT_EQ(excursion.extremeTenths, 95);
    const QAbstractItemModel& list = *window.excursionList().model();
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(cellText(list, 0, 4), QStringLiteral("niepotwierdzone"));

    // Stands in for the modal form, which would block the test. The inner lambda captures by copy,
    // because the two strings are parameters that are gone once answer returns.
    const auto answer = [](std::string initials, std::string comment) {
        return [=](const Excursion& e) {
            Acknowledgement a;
            a.excursionStart = e.start;
            a.above = e.above;
            a.initials = initials;
            a.comment = comment;
            a.action = "drzwi zamknięte";
            a.writtenAtUtc = 1'733'000'000;
            return std::optional<Acknowledgement>(a);
        };
    };
    window.setAcknowledgementAsker(answer("AK", "drzwi otwarte"));
    window.acknowledgeExcursion(0);
    window.setAcknowledgementAsker(answer("AK", "poprawka: dostawa towaru"));
    // The same excursion again: a second entry is written beside the first, which stays as it was.
    window.acknowledgeExcursion(0);
    // Cancelling the form adds nothing.
    window.setAcknowledgementAsker([](const Excursion&) { return std::nullopt; });
    window.acknowledgeExcursion(0);

    // Reads the entries through a connection of its own, so the test sees what is stored in the
    // file and not just what the window shows.
    Archive archive(path_.toStdString(), Archive::Mode::ReadOnly);
    const auto entries = archive.acknowledgements();
    // Three calls but two entries, as the last call was cancelled. They come back in the order
    // written.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].comment, "drzwi otwarte");
    EXPECT_EQ(entries[1].comment, "poprawka: dostawa towaru");
    const QModelIndex item = list.index(0, 0);
    EXPECT_TRUE(cellText(list, 0, 4).contains(QStringLiteral("poprawka: dostawa towaru")));
    // The row itself shows the latest entry; below it are both, the corrected one included, oldest
    // first.
    ASSERT_EQ(list.rowCount(item), 2);
    EXPECT_TRUE(cellText(list, 0, 4, item).contains(QStringLiteral("drzwi otwarte")));
    EXPECT_TRUE(cellText(list, 1, 4, item).contains(QStringLiteral("poprawka")));
}

TEST_F(ArchiveWindowTest, ExportsThePeriodShown) {
    ArchiveWindow& window = open();
    window.chart().showSpan(minute(2024, 9, 2, 0, 0), minute(2024, 9, 2, 1, 0));
    const QString csv = dir_.filePath(QStringLiteral("okres.csv"));
    QString proposed;
    // Takes the place of the file dialog: it notes the name the window proposes and answers with a
    // path in the test's directory.
    window.setCsvPathAsker([&](const QString& name) {
        proposed = name;
        return std::optional<std::string>(csv.toStdString());
    });
    window.exportCsv();
    EXPECT_EQ(proposed, QStringLiteral("archiwum-2024-09-02.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Both ends of the hour are exported: 0.00, 0.10 and so on to 1.00 make seven rows.
    ASSERT_EQ(lines.size(), 1 + 7);  // header, 0.00 to 1.00
    EXPECT_EQ(lines[0], QStringLiteral("time,temperature_c"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2024-09-02")));
}

// A day of 6 October 2024 from 0.00 with an hour at 9,1 °C from 12.00.
std::vector<std::int16_t> downloadedDay() {
    // Row 72 is 720 minutes after midnight, so rows 72 to 77 cover 12.00 to 12.50. Nothing else in
    // the day comes near the upper limit of 8,0 °C used with it.
    std::vector<std::int16_t> tenths(144, 41);
    for (int i = 72; i < 78; ++i) tenths[static_cast<std::size_t>(i)] = 91;
    return tenths;
}

TEST_F(ArchiveWindowTest, FollowsADownloadOfAnotherConnectionAndItsExcursionIsAcknowledged) {
    ArchiveWindow& window = open();
    Limits limits;
    limits.lowerTenths = 20;
    limits.upperTenths = 80;
    window.setLimits(limits);
    window.showPreset(ArchiveWindow::Preset::Day);
    const WallMinute newest = minute(2024, 10, 6, 23, 50);
    {
        // Another connection, as the automatic download or the command line.
        Archive other(path_.toStdString());
        // The transfer is given a month, day and time but no year; the download date supplies
        // 2024.
        const LogTransfer transfer = transferFrom(10, 6, 0, 0, downloadedDay());
        other.addDownload(transfer, rawBytesOf(transfer), downloadedOn(2024, 10, 7));
    }
    // The new day is already stored, but the window keeps its old end until followArchive is
    // called.
    EXPECT_EQ(window.shownPeriod().to, minute(2024, 10, 5, 23, 50));
    window.followArchive();

    // The span that ended at the newest sample moved on with it; chart,
    // figures, lists and the CSV have the new day.
    EXPECT_EQ(window.shownPeriod().to, newest);
    EXPECT_EQ(window.shownPeriod().from, newest - kDay);
    EXPECT_EQ(window.chart().content().samples.back().minute, newest);
    EXPECT_TRUE(window.figuresText().contains(QStringLiteral("Maksymalna: 9,1 °C")))
        << window.figuresText().toStdString();
    const QAbstractItemModel& downloads = *window.downloadList().model();
    // The download just added stands above the two reports imported in SetUp.
    ASSERT_EQ(downloads.rowCount(), 3);
    EXPECT_EQ(cellText(downloads, 0, 2), QStringLiteral("ręczne"));
    EXPECT_EQ(cellText(downloads, 0, 3), QStringLiteral("144"));
    // Only the shown day is searched, so the excursion of 21 August does not appear here.
    ASSERT_EQ(window.shownExcursions().size(), 1u);
    EXPECT_EQ(window.shownExcursions()[0].start, minute(2024, 10, 6, 12, 0));
    const QString csv = dir_.filePath(QStringLiteral("nowe.csv"));
    window.setCsvPathAsker(
        [&](const QString&) { return std::optional<std::string>(csv.toStdString()); });
    // Narrowed to the warm hour, so the export depends on the new day's samples: before the
    // download this span was empty.
    window.chart().showSpan(minute(2024, 10, 6, 12, 0), minute(2024, 10, 6, 13, 0));
    window.exportCsv();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("2024-10-06")));

    // The new excursion is acknowledged at once; the list says so.
    window.refreshNow();
    // The list was rebuilt for the narrower span, so its size is checked again before index 0 is
    // used.
    ASSERT_EQ(window.shownExcursions().size(), 1u);
    window.setAcknowledgementAsker([](const Excursion& e) {
        Acknowledgement a;
        a.excursionStart = e.start;
        a.above = e.above;
        a.initials = "JN";
        a.comment = "dostawa";
        a.writtenAtUtc = 1'728'300'000;
        return std::optional<Acknowledgement>(a);
    });
    window.acknowledgeExcursion(0);
    // The temporary connection closes at the end of this statement; entries has its own copy of
    // the result.
    const auto entries = Archive(path_.toStdString(), Archive::Mode::ReadOnly).acknowledgements();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].excursionStart, minute(2024, 10, 6, 12, 0));
    EXPECT_TRUE(cellText(*window.excursionList().model(), 0, 4).startsWith(QStringLiteral("JN, ")));
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(ArchiveWindowTest, FollowsAnImportOfAnotherProcessKeepingTheListsSelection) {
    ArchiveWindow& window = open();
    window.showPreset(ArchiveWindow::Preset::All);
    QTreeView& gaps = window.gapList();
    ASSERT_EQ(gaps.model()->rowCount(), 1);
    gaps.setCurrentIndex(gaps.model()->index(0, 0));
    const QString gapText = cellText(*gaps.model(), 0, 0);
    // Made before the fork, so the child needs nothing from the fixture's Qt objects.
    const std::string path = path_.toStdString();
    // A day of 20 July, before the rest with a gap of its own, imported by a
    // child process (kalorvis-archive import run by cron).
    const pid_t child = ::fork();
    if (child == 0) {
        int status = 0;
        try {
            Archive archive(path);
            archive.importReportFile(
                "nowy.txt", reportFileBytes("20 lipiec 2024", reportRows(0, 0, coldRoomDays(1))),
                1'732'000'000);
        } catch (...) {
            // The exit status is the child's only report; the parent asserts on it below.
            status = 1;
        }
        ::_exit(status);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    // Waiting here makes sure the import is finished before the window looks for changes.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    window.followArchive();
    EXPECT_EQ(window.chart().content().samples.front().minute, minute(2024, 7, 20));
    // No newer sample: the span stays.
    EXPECT_EQ(window.shownPeriod().from, minute(2024, 8, 1));
    // The All preset was chosen before the July day existed. Older samples do not stretch the span
    // by themselves; choosing All again below does.
    EXPECT_EQ(window.shownPeriod().to, minute(2024, 10, 5, 23, 50));
    // The new gap comes first; the one selected before is still selected.
    ASSERT_EQ(gaps.model()->rowCount(), 2);
    // A gap is listed by the last sample before it, here 20 July at 23.50. It lasts until the
    // August file begins.
    EXPECT_EQ(cellText(*gaps.model(), 0, 0), archiveMinuteText(minute(2024, 7, 20, 23, 50)));
    // The selection followed its gap from row 0 to row 1 instead of staying on the first row.
    EXPECT_EQ(gaps.currentIndex().row(), 1);
    EXPECT_EQ(cellText(*gaps.model(), 1, 0), gapText);
    EXPECT_EQ(cellText(*window.downloadList().model(), 0, 1), QStringLiteral("nowy.txt"));
    window.showPreset(ArchiveWindow::Preset::All);
    // 5904 samples and the 144 of 20 July.
    EXPECT_TRUE(window.figuresText().startsWith(QStringLiteral("Pomiary: 6048\n")))
        << window.figuresText().toStdString();
}

// A file that cannot be written says why on the second line, as every
// file error box does.
TEST_F(ArchiveWindowTest, AnExportThatCannotBeWrittenSaysWhy) {
    ArchiveWindow& window = open();
    window.chart().showSpan(minute(2024, 9, 2, 0, 0), minute(2024, 9, 2, 1, 0));
    // The directory "brak" is never made, so creating the file fails with ENOENT, the reason
    // expected in the message.
    const std::string csv = dir_.filePath(QStringLiteral("brak/okres.csv")).toStdString();
    window.setCsvPathAsker([&](const QString&) { return std::optional<std::string>(csv); });
    window.exportCsv();
    ASSERT_EQ(errors_.texts.size(), 1u);
    EXPECT_EQ(errors_.texts[0], "Cannot create file " + csv + ".\n" +
                                    fileFailureExplanation(FileAction::Create, ENOENT));
}

// Uses no fixture, since SetUp would put a valid archive in place. The file here has no SQLite
// header and cannot be opened as a database.
TEST(ArchiveWindowOnABadFile, ShowsTheErrorAndNothingElseBreaks) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite3"));
    ASSERT_TRUE(writeFile(path, std::string(4096, 'x')));
    ArchiveAccess access(path.toStdString());
    RecordingErrorBox errors;
    ArchiveWindow window(access, errors, LocaleInfo::polish());
    window.reload();
    window.show();
    ASSERT_TRUE(pumpUntil([&] { return window.isVisible(); }));
    // The failure is shown inside the window and names the file; the error box stays unused, as
    // checked further down.
    EXPECT_TRUE(window.errorText().contains(path)) << window.errorText().toStdString();
    window.showPreset(ArchiveWindow::Preset::Week);
    // Without an open archive no import may start. Choosing a preset above must likewise do no
    // harm.
    window.importFiles({dir.filePath(QStringLiteral("x.txt"))});
    EXPECT_FALSE(window.importRunning());
    EXPECT_TRUE(errors.texts.empty());
    // The file was left as it was.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte for byte: the failed opening must neither replace the file with a new archive
    // nor write to it.
    EXPECT_EQ(file.readAll(), QByteArray(4096, 'x'));
}

TEST_F(ArchiveWindowTest, Screenshot) {
    const QString dir = qEnvironmentVariable("KALORVIS_SCREENSHOT_DIR");
    // An ordinary run skips this test, so the picture is made only on request.
    if (dir.isEmpty()) GTEST_SKIP() << "KALORVIS_SCREENSHOT_DIR not set";
    ArchiveWindow& window = open();
    Limits limits;
    limits.lowerTenths = 20;
    limits.upperTenths = 80;
    window.setLimits(limits);
    window.setAutoDownloadStatus(
        QStringLiteral("Pobieranie samoczynne co 12 h; ostatnie: 5.10.2024 23:55, udane."));
    window.resize(1100, 600);
    // A month of August with its excursion.
    window.chart().showSpan(minute(2024, 8, 5), minute(2024, 9, 4));
    // Brings figures and lists up to the span just set without waiting for it to settle; the
    // events processed next let the window finish its updates before it is grabbed.
    window.refreshNow();
    pumpFor(200);
    QDir().mkpath(dir);
    EXPECT_TRUE(window.grab().save(QDir(dir).filePath(QStringLiteral("archive.png"))));
}

}  // namespace
}  // namespace kalorvis::testing_support

namespace kalorvis::testing_support {
namespace {

// At its smallest the window still shows every button, the whole hint and
// the side lists; given more room, the lists take their share of it.
TEST_F(ArchiveWindowTest, AtItsSmallestNothingIsCutAndTheListsWiden) {
    ArchiveWindow& window = open();
    // Added before the measuring, so that their room counts towards the smallest size. The
    // handlers are empty because nothing is pressed.
    for (const char* text : {"Ustawienia...", "Raport PDF...", "Drukuj..."})
        window.addAction(QString::fromUtf8(text), [] {});
    Limits limits;
    limits.lowerTenths = 20;
    limits.upperTenths = 80;
    window.setLimits(limits);
    window.showPreset(ArchiveWindow::Preset::All);
    window.resize(1, 1);  // clamped to the smallest the layout allows
    pumpFor(100);
    const QSize smallest = window.size();
    auto* hint = window.findChild<QLabel*>(QStringLiteral("chartHint"));
    ASSERT_NE(hint, nullptr);
    // The hint wraps within its width rather than running past it.
    EXPECT_LE(hint->heightForWidth(hint->width()), hint->height());
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
        if (!b->isVisible()) continue;
        // The size hint is the width a button asks for with its text; anything narrower could cut
        // the text off.
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    }
    // Measured at the smallest size, before the window grows, as the base for the last comparison.
    const int listWidth = window.excursionList().width();

    const QString dir = qEnvironmentVariable("KALORVIS_SCREENSHOT_DIR");
    // The picture is optional here, and unlike in the screenshot test the checks go on without it.
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(window.grab().save(QDir(dir).filePath(QStringLiteral("archive-smallest.png"))));
    }
    window.resize(smallest.width() + 400, smallest.height() + 200);
    pumpFor(100);
    // Of the 400 pixels added, the lists must gain more than 100; the rest may go to the chart.
    EXPECT_GT(window.excursionList().width(), listWidth + 100);
}

}  // namespace
}  // namespace kalorvis::testing_support
