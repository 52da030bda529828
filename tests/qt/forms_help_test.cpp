// The Help window's text and the keyboard on the About and Help windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

#include "app/recorder/form5_about.h"
#include "app/recorder/form7_help.h"
#include "app/recorder/help_text.h"
#include "tests/qt/widgets_test_support.h"

namespace kalorvis {
namespace {

using widget_testing::pumpUntil;

// The help text as it must read, every blank included.
const char* const kExpectedHelp[] = {
    "",
    "1. Informacje ogólne",
    "",
    "   Program służy do odbioru i zobrazowania ",
    "danych pobranych z układu ",
    "Velquista.",
    "Po pobraniu danych są one wyświetlone w ",
    "ekranie po prawej stronie.",
    "Program umożliwia podgląd temperatur : ",
    "- maksymalnej,",
    "- minimalnej, ",
    "- średniej,  ",
    "",
    "2. Wymagania programu",
    "",
    "- wolny port COM1,",
    "- system operacyjny Windows,",
    "",
    "3. Obsługa programu. ",
    "     ",
    "  Do obsługi służy rząd przycisków w górnym ",
    "pasku. Szerszy opis wydaje się być zbędny :) ",
    "",
    "",
    "",
};

// split() keeps empty parts, so the blank lines at the end of the text count too: 24 line breaks
// give 25 lines.
QStringList boxLines(const TForm7& form) {
    return form.RichEdit1->toPlainText().split(QLatin1Char('\n'));
}

TEST(HelpText, IsTheTwentyFiveLinesByteForByte) {
    // Fatal, because the loop runs to the size of kHelpLines and would read past the end of the
    // expected table if that were shorter.
    ASSERT_EQ(kHelpLines.size(), std::size(kExpectedHelp));
    for (std::size_t i = 0; i < kHelpLines.size(); ++i)
        EXPECT_EQ(kHelpLines[i], std::string_view(kExpectedHelp[i])) << "line " << i + 1;
}

TEST(HelpWindow, BoxHoldsTheLinesUnchanged) {
    TForm7 form;
    const QStringList lines = boxLines(form);
    ASSERT_EQ(lines.size(), 25);
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].toStdString(), kExpectedHelp[i]) << "line " << i + 1;
    // The box accepts typing, which is why the keyboard tests below also look at its text.
    EXPECT_FALSE(form.RichEdit1->isReadOnly());
    EXPECT_EQ(form.RichEdit1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(form.RichEdit1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(HelpWindow, TextIsLongerThanTheBoxSoItScrolls) {
    TForm7 form;
    // The scroll bar gets its range from the layout, so the window must be shown before maximum()
    // means anything.
    form.show();
    ASSERT_TRUE(pumpUntil([&] { return form.isVisible(); }));
    QScrollBar* bar = form.RichEdit1->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);  // opens at the top, on the empty first line
    form.hide();
}

TEST(HelpWindow, AnEditSurvivesHideAndShow) {
    TForm7 form;
    form.show();
    QTextCursor cursor(form.RichEdit1->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("notatka użytkownika"));
    // OK hides the window and leaves the form alive, so the document and the edit in it are still
    // there for the next show().
    form.Button1->click();
    EXPECT_FALSE(form.isVisible());
    form.show();
    const QStringList lines = boxLines(form);
    ASSERT_EQ(lines.size(), 25);
    EXPECT_EQ(lines.last(), QStringLiteral("notatka użytkownika"));
    EXPECT_EQ(lines[1], QStringLiteral("1. Informacje ogólne"));
    form.hide();
}

// Sends both halves of the key stroke, since a button acts on Return at the press but on Space at
// the release. sendEvent() delivers at once and straight to target, whichever window is active.
// The text goes along because a text box inserts it.
void pressKey(QWidget* target, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Opens the window for the first time and returns the widget that then has
// the keyboard focus.
QWidget* openAndFocus(QWidget& window) {
    window.show();
    window.activateWindow();
    // The result is not checked: focusWidget() names the window's own focus child even when the
    // window has not become active.
    pumpUntil([&] { return QApplication::activeWindow() == &window; });
    return window.focusWidget();
}

struct KeyCase {
    const char* name;
    int key;
    const char* text;
};

// Takes any parameter type with a name member; the name must suit a test name.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

// Both tests below take their keys from this one suite, so three keys make six tests.
class FirstFocusOnOk : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FirstFocusOnOk, AboutWindowKeyClicksOk) {
    TForm5 form;
    QWidget* focused = openAndFocus(form);
    ASSERT_EQ(focused, form.Button1);
    pressKey(focused, GetParam().key, QString::fromLatin1(GetParam().text));
    EXPECT_TRUE(pumpUntil([&] { return !form.isVisible(); }));
}

// The help text is editable, so a key that reached it would change it: Return there would make 26
// lines and leave the window open.
TEST_P(FirstFocusOnOk, HelpWindowKeyClicksOkNotTheText) {
    TForm7 form;
    QWidget* focused = openAndFocus(form);
    ASSERT_EQ(focused, form.Button1);
    pressKey(focused, GetParam().key, QString::fromLatin1(GetParam().text));
    EXPECT_TRUE(pumpUntil([&] { return !form.isVisible(); }));
    EXPECT_EQ(boxLines(form).size(), 25);  // nothing typed into the text
}

// Return and the keypad's Enter are different key codes with the same text, so each has a row.
INSTANTIATE_TEST_SUITE_P(Keys, FirstFocusOnOk,
                         ::testing::Values(KeyCase{"Return", Qt::Key_Return, "\r"},
                                           KeyCase{"Enter", Qt::Key_Enter, "\r"},
                                           KeyCase{"Space", Qt::Key_Space, " "}),
                         caseName<KeyCase>);

TEST(HelpWindow, TabGoesFromOkToTheText) {
    TForm7 form;
    QWidget* focused = openAndFocus(form);
    ASSERT_EQ(focused, form.Button1);
    // Sent to the button, which does not use Tab itself, so Qt moves the focus to the next widget.
    pressKey(form.Button1, Qt::Key_Tab, QStringLiteral("\t"));
    // Asks for the focus of the whole application, so unlike openAndFocus() this needs the window
    // to be active.
    EXPECT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == form.RichEdit1; }));
    EXPECT_EQ(boxLines(form).size(), 25);  // Tab moved the focus, typed nothing
    form.hide();
}

}  // namespace
}  // namespace kalorvis
