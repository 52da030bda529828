// A long text (a large report file) goes into the report pane by parts while
// the event loop runs: the pane shows its beginning at once, its text is the
// whole text from the start, and nothing the user or the program does in the
// meantime mixes with the parts still to come.

#include <gtest/gtest.h>

#include <QTextBlock>
#include <string>

#include "app/recorder/report_pane.h"
#include "tests/qt/widgets_test_support.h"

namespace kalorvis {
namespace {

using widget_testing::pumpUntil;

// About 1 MiB of report lines, CR LF each, with Polish letters, degree signs
// and no-break spaces on the way.
std::string longText() {
    std::string text;
    for (int row = 0; text.size() < 1024 * 1024; ++row)
        text += "         " + std::to_string(row % 24) + ".10\u00a0\u00a0  " + std::to_string(row) +
                " \u00b0C, pa\u017adziernik\r\n";
    text += "last line without a break";
    return text;
}

class ReportPaneLongText : public ::testing::Test {
  protected:
    void SetUp() override {
        pane_.resize(185, 233);
        pane_.show();
    }
    bool loaded() {
        return pumpUntil([&] { return !pane_.isLoading(); }, 30000);
    }
    ReportPane pane_;
};

TEST_F(ReportPaneLongText, IsWholeFromTheStartAndReadOnlyUntilIn) {
    const std::string text = longText();
    pane_.setPaneText(text);
    ASSERT_TRUE(pane_.isLoading()) << "a text this long should go in by parts";
    EXPECT_TRUE(pane_.isReadOnly());
    EXPECT_GT(pane_.document()->blockCount(), 1);  // its beginning is shown
    EXPECT_EQ(pane_.paneText(), text);

    ASSERT_TRUE(loaded());
    EXPECT_FALSE(pane_.isReadOnly());
    EXPECT_EQ(pane_.paneText(), text);
    EXPECT_EQ(pane_.document()->lastBlock().text().toStdString(), "last line without a break");
}

// Parts end at line breaks, and a line longer than a part comes whole; no
// character and no CR LF is cut in two.
TEST_F(ReportPaneLongText, LinesLongerThanAPartAndEveryKindOfLineBreak) {
    struct Case {
        const char* name;
        std::string given;
        std::string expected;
    };
    std::string letters;
    for (int i = 0; i < 70000; ++i) letters += "\u017a";  // two bytes each
    std::string spaces(131071, ' ');  // puts a CR LF across the first part's end
    const Case cases[] = {
        {"one line of two-byte letters", letters + "\r\nend", letters + "\r\nend"},
        {"CR LF at a part's end", spaces + "\r\n" + letters, spaces + "\r\n" + letters},
        {"lone CR and LF", "a\rb\n" + letters + "\n", "a\r\nb\r\n" + letters + "\r\n"},
    };
    for (const Case& c : cases) {
        pane_.setPaneText(c.given);
        EXPECT_TRUE(pane_.isLoading()) << c.name;
        EXPECT_TRUE(pane_.paneText() == c.expected) << c.name << " while loading";
        ASSERT_TRUE(loaded()) << c.name;
        EXPECT_TRUE(pane_.paneText() == c.expected) << c.name << " once in";
    }
}

TEST_F(ReportPaneLongText, WhateverComesNextReplacesItWhole) {
    const std::string text = longText();
    struct Case {
        const char* name;
        void (*next)(ReportPane&);
        std::string expected;
    } cases[] = {
        {"clear", [](ReportPane& pane) { pane.clearPane(); }, ""},
        {"another text", [](ReportPane& pane) { pane.setPaneText("short\r\n"); }, "short\r\n"},
        {"a rendered report",
         [](ReportPane& pane) {
             pane.replaceLines({"Data pobrania: ", "07 pa\u017adziernik 2024"});
         },
         "Data pobrania: \r\n07 pa\u017adziernik 2024\r\n"},
    };
    for (const Case& c : cases) {
        pane_.setPaneText(text);
        ASSERT_TRUE(pane_.isLoading()) << c.name;
        c.next(pane_);
        EXPECT_FALSE(pane_.isLoading()) << c.name;
        widget_testing::pumpFor(50);  // no part of the old text comes after
        EXPECT_EQ(pane_.paneText(), c.expected) << c.name;
        EXPECT_FALSE(pane_.isReadOnly()) << c.name;
    }
}

}  // namespace
}  // namespace kalorvis
