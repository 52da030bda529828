// The three file buttons: save the pane, open a file into it, clear it.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/recorder/report_pane.h"
#include "tests/qt/main_window_fixture.h"

namespace kalorvis::testing_support {
namespace {

// Returns the text "<missing>" when the file cannot be opened, so a file that was never written
// differs from an empty one, which gives "". Without the Text flag, CR LF pairs arrive unchanged.
std::string fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll().toStdString();
}

// Opening with WriteOnly truncates, so a loop can reuse one name without bytes left over from the
// round before. A failed ASSERT_TRUE leaves only this helper; the calling test carries on.
void writeFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

class MainWindowFilesTest : public MainWindowTest {
  protected:
    // An invalid folder ends the set-up before any window exists, and the fatal failure keeps the
    // test body from running.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        createWindows();
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    ReportPane& pane() { return form1().reportPane(); }

    QTemporaryDir dir_;
};

TEST_F(MainWindowFilesTest, SavingAFreshPaneWritesOneLineBreak) {
    // The scripted dialog answers at once, so the path must be set before the click.
    dialogs_.saveAnswer = path("fresh.txt").toStdString();
    form1().BitBtn4Click();
    EXPECT_EQ(fileBytes(path("fresh.txt")), "\r\n");
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(MainWindowFilesTest, SavingAfterClearingWritesAnEmptyFile) {
    form1().BitBtn9Click();
    EXPECT_EQ(pane().paneText(), "");
    dialogs_.saveAnswer = path("empty").toStdString();
    form1().BitBtn4Click();
    EXPECT_EQ(fileBytes(path("empty")), "");
}

TEST_F(MainWindowFilesTest, CancellingEitherDialogTouchesNothing) {
    pane().setPaneText("kept\r\n");
    writeFile(path("existing.txt"), "old");
    dialogs_.saveAnswer.reset();
    dialogs_.openAnswer.reset();
    form1().BitBtn4Click();
    form1().BitBtn5Click();
    // The run counts show that both buttons did ask; otherwise an unchanged pane could just mean
    // that the clicks did nothing.
    EXPECT_EQ(dialogs_.saveRuns, 1);
    EXPECT_EQ(dialogs_.openRuns, 1);
    EXPECT_EQ(pane().paneText(), "kept\r\n");
    EXPECT_EQ(fileBytes(path("existing.txt")), "old");
    // Counting the files also catches one created under another name.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(MainWindowFilesTest, OpeningAMissingFileShowsItsFullNameAndKeepsThePane) {
    pane().setPaneText("kept\r\n");
    const std::string missing = path("no such report").toStdString();
    dialogs_.openAnswer = missing;
    form1().BitBtn5Click();
    ASSERT_EQ(errors_.texts.size(), 1u);
    // The recorded text has already passed through errorBoxText; the message ends in a full stop,
    // so no second one is added.
    EXPECT_EQ(errors_.texts[0], "Cannot open file " + missing + ".\n" +
                                    "Nie ma takiego pliku ani folderu: sprawdź nazwę.");
    EXPECT_EQ(pane().paneText(), "kept\r\n");
}

TEST_F(MainWindowFilesTest, SavingIntoAMissingFolderFailsAndKeepsThePane) {
    pane().setPaneText("kept\r\n");
    const std::string bad = path("no-folder/report.txt").toStdString();
    dialogs_.saveAnswer = bad;
    form1().BitBtn4Click();
    ASSERT_EQ(errors_.texts.size(), 1u);
    EXPECT_EQ(errors_.texts[0], "Cannot create file " + bad + ".\n" +
                                    "Nie ma takiego folderu: wybierz folder, który istnieje.");
    EXPECT_EQ(pane().paneText(), "kept\r\n");
}

TEST_F(MainWindowFilesTest, OpenedLineBreaksBecomeCrLfAndSaveBackByteForByte) {
    // A CR directly followed by LF is one break, and any other CR or LF is a break of its own. So
    // CR CR LF gives two breaks, and so does LF CR.
    const struct {
        const char* file;
        const char* pane;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\r\nb", "a\r\n\r\nb"},
        {"a\n\rb", "a\r\n\r\nb"},
        {"no break at the end", "no break at the end"},
        {"", ""},
    };
    for (const auto& c : cases) {
        writeFile(path("in.txt"), c.file);
        dialogs_.openAnswer = path("in.txt").toStdString();
        form1().BitBtn5Click();
        EXPECT_EQ(pane().paneText(), c.pane) << c.file;
        dialogs_.saveAnswer = path("out.txt").toStdString();
        form1().BitBtn4Click();
        // The saved file is compared with the pane's form, not the input: the four bytes of
        // "a\nb\n" come back as six.
        EXPECT_EQ(fileBytes(path("out.txt")), c.pane) << c.file;
    }
    EXPECT_TRUE(errors_.texts.empty());
}

// Every byte but zero goes from a file through the pane into a saved file
// unchanged; a line break byte becomes CR LF. The no-break space 0xA0 is the
// one the widget's plain-text reading would turn into a space.
TEST_F(MainWindowFilesTest, EveryNonZeroByteSurvivesThePane) {
    // The counter is an int because an eight-bit one could not pass 255 to end the loop.
    for (int b = 1; b <= 255; ++b) {
        const char byte = static_cast<char>(b);
        // The letters keep the byte away from both ends of the text; for 0xA0 the file is 41 A0
        // 42.
        const std::string file = std::string("A") + byte + "B";
        const std::string expected = (b == '\r' || b == '\n') ? "A\r\nB" : file;
        writeFile(path("in.txt"), file);
        dialogs_.openAnswer = path("in.txt").toStdString();
        form1().BitBtn5Click();
        dialogs_.saveAnswer = path("out.txt").toStdString();
        form1().BitBtn4Click();
        EXPECT_EQ(fileBytes(path("out.txt")), expected) << "byte 0x" << std::hex << b;
    }
    EXPECT_TRUE(errors_.texts.empty());
}

// A large file is shown while the pane still takes it in; saving right away
// writes all of it.
TEST_F(MainWindowFilesTest, ALargeFileSavedBeforeThePaneHasTakenItAllIn) {
    std::string bytes;
    // Rows are added until the text reaches 4 MiB, each ending in CR LF so that the copy can equal
    // the source exactly. The degree byte stands in its own literal because the C after it is a
    // hex digit and would be read as part of the escape.
    for (int row = 0; bytes.size() < 4 * 1024 * 1024; ++row)
        bytes += "         " + std::to_string(row % 24) + ".40                 21,5 \xB0" + "C\r\n";
    writeFile(path("large.txt"), bytes);
    dialogs_.openAnswer = path("large.txt").toStdString();
    form1().BitBtn5Click();
    // Checks that the save below really starts during loading; events processed before this point
    // could let the pane finish.
    EXPECT_TRUE(pane().isLoading());
    dialogs_.saveAnswer = path("large copy.txt").toStdString();
    form1().BitBtn4Click();
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of text.
    EXPECT_TRUE(fileBytes(path("large copy.txt")) == bytes);
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(MainWindowFilesTest, ARenderedReportRoundTripsThroughAFile) {
    form1().replaceReportLines(
        {"Temperatura zapisana przez rejestrator", "", "14:40   22,7 °C", "14:50   -3,2 °C"});
    const std::string rendered = pane().paneText();
    EXPECT_EQ(rendered.substr(rendered.size() - 2), "\r\n");
    dialogs_.saveAnswer = path("report.txt").toStdString();
    form1().BitBtn4Click();
    const std::string saved = fileBytes(path("report.txt"));
    // The degree sign must be the single byte B0 in the file, not the two bytes it takes in UTF-8.
    EXPECT_NE(saved.find("22,7 \xB0"
                         "C\r\n"),
              std::string::npos);  // Windows-1250 degree sign

    // The pane is emptied first, so the match below can only come from the opened file and not
    // from text left behind.
    form1().BitBtn9Click();
    dialogs_.openAnswer = path("report.txt").toStdString();
    form1().BitBtn5Click();
    EXPECT_EQ(pane().paneText(), rendered);
    dialogs_.saveAnswer = path("again.txt").toStdString();
    form1().BitBtn4Click();
    EXPECT_EQ(fileBytes(path("again.txt")), saved);
}

TEST_F(MainWindowFilesTest, FileButtonsLeaveTheDeviceStateAlone) {
    // One acknowledged greeting is processed first, so the file buttons are tried on a session
    // that has already handled device input.
    line().deliver({0x03, 0x00});
    form1().session().Timer4Timer();
    // This is a reference to the live state, so the three values are copied before the clicks;
    // comparing through the reference alone would compare the state with itself.
    const DeviceState& state = form1().session().deviceState();
    const bool present = state.DevicePresent;
    const bool ready = state.LogReady;
    const auto end = state.SampleEnd;
    form1().BitBtn9Click();
    dialogs_.saveAnswer = path("s.txt").toStdString();
    form1().BitBtn4Click();
    dialogs_.openAnswer = path("s.txt").toStdString();
    form1().BitBtn5Click();
    EXPECT_EQ(state.DevicePresent, present);
    EXPECT_EQ(state.LogReady, ready);
    EXPECT_EQ(state.SampleEnd, end);
}

}  // namespace
}  // namespace kalorvis::testing_support
