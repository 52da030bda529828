// Texts of the locale in its own code set: month names and the decimal
// separator arrive from the C library in the locale's code set and are shown
// and saved as the characters they stand for.

#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/code_set_text.h"
#include "platform/locale_info.h"
#include "report/report_file.h"
#include "report/report_renderer.h"

namespace kalorvis {
namespace {

struct ConversionCase {
    const char* bytes;
    const char* codeSet;
    const char* utf8;
};

TEST(CodeSetText, BecomesUtf8) {
    const ConversionCase cases[] = {
        {"pa\xBC"
         "dziernik",
         "ISO-8859-2", "październik"},
        {"grudzie\xF1", "ISO-8859-2", "grudzień"},
        {"pa\x9F"
         "dziernik",
         "CP1250", "październik"},
        {"\xB3", "ISO-8859-2", "ł"},
        {",", "ISO-8859-2", ","},
        {"październik", "UTF-8", "październik"},
        {"", "ISO-8859-2", ""},
        // A code set the system does not know: nothing unreadable gets through.
        {"pa\xBC", "NO-SUCH-CODE-SET", "pa?"},
        // A byte outside the code set's range.
        {"a\x80z", "ASCII", "a?z"},
        // A cut-off multi-byte sequence at the end.
        {"ab\xE6", "SHIFT_JIS", "ab?"},
    };
    for (const ConversionCase& c : cases) {
        EXPECT_EQ(codeSetTextToUtf8(c.bytes, c.codeSet), c.utf8) << c.codeSet << " " << c.utf8;
    }
}

// The way back, for messages on a terminal whose locale is not UTF-8.
TEST(CodeSetText, FromUtf8ForTheTerminal) {
    const ConversionCase cases[] = {
        {"Nie mo\xBF"
         "na \xB3\xB1"
         "czy\xE6",
         "ISO-8859-2", "Nie można łączyć"},
        // Quotes the code set lacks take their nearest form.
        {"polecenie ,,x\"", "ISO-8859-2", "polecenie „x”"},
        {"b\xB3\xB9"
         "d",
         "CP1250", "błąd"},
        {"błąd", "UTF-8", "błąd"},
        // The C locale names no code set: UTF-8 is written as it is.
        {"błąd", "ANSI_X3.4-1968", "błąd"},
        {"abc", "ISO-8859-2", "abc"},
    };
    for (const ConversionCase& c : cases) {
        EXPECT_EQ(utf8ToCodeSetText(c.utf8, c.codeSet), c.bytes) << c.codeSet << " " << c.utf8;
    }
}

// Sets a locale for the life of the object and restores the previous one.
class ScopedLocale {
  public:
    explicit ScopedLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
        ok_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    bool ok() const { return ok_; }

  private:
    std::string previous_;
    bool ok_ = false;
};

TEST(LocaleInEightBitCodeSet, MonthNamesAndSeparatorComeOutRight) {
    LocaleInfo locale;
    {
        ScopedLocale iso("pl_PL.ISO-8859-2");
        if (!iso.ok())
            GTEST_SKIP() << "pl_PL.ISO-8859-2 is not installed (scripts/setup.sh generates it)";
        locale = LocaleInfo::fromCurrentLocale();
    }
    EXPECT_EQ(locale.codeSet, "ISO-8859-2");
    EXPECT_EQ(locale.decimalSeparator, ",");
    EXPECT_EQ(locale.longMonthNames, LocaleInfo::polish().longMonthNames);
    EXPECT_EQ(locale.formatLongTime({2024, 10, 7, 9, 5, 7}), "09:05:07");

    // Rendered and saved, "październik" holds the Windows-1250 ź (0x9F).
    DeviceState state;
    state.StartDay = 6, state.StartMonth = 10, state.LogHour = 9, state.LogMinute = 40;
    state.Samples[1] = wordToTemperature(215);
    state.Samples[2] = wordToTemperature(LogTerminator);
    state.SampleEnd = 2;
    std::string pane;
    for (const std::string& line : RenderLogReport(state, {2024, 10, 7, 12, 0, 0}, locale))
        pane += line + "\r\n";
    std::string file = (std::filesystem::temp_directory_path() / "kalorvis-locale-XXXXXX").string();
    const int fd = ::mkstemp(file.data());
    ASSERT_GE(fd, 0);
    ::close(fd);
    saveReportFile(file, pane);
    std::ifstream in(file, std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(file);
    EXPECT_NE(saved.find("07 pa\x9F"
                         "dziernik 2024\r\n"),
              std::string::npos);
    EXPECT_NE(saved.find("21,5 \xB0"
                         "C\r\n"),
              std::string::npos);
    EXPECT_EQ(saved.find('?'), std::string::npos);
}

}  // namespace
}  // namespace kalorvis
