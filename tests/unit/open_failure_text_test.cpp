// The error box of a line that cannot be opened: the error's own text first,
// then one Polish line naming the device, the cause and the way out.

#include "platform/open_failure_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace kalorvis {
namespace {

// One errno value with the port names found on the system, and the full text expected for them.
// The first field only serves to name the test.
struct ExplanationCase {
    const char* what;
    int code;
    std::vector<std::string> present;
    std::string expected;
};

class OpenFailureExplanation : public ::testing::TestWithParam<ExplanationCase> {};

// Calls the function with three arguments, so the advice is the default one with the Ctrl+P key;
// the command line wording has its own test below.
TEST_P(OpenFailureExplanation, NamesTheDeviceTheCauseAndTheWayOut) {
    const ExplanationCase& c = GetParam();
    EXPECT_EQ(openFailureExplanation("/dev/ttyUSB0", c.code, c.present), c.expected);
}

// ENOENT has two texts, chosen by whether other ports are present. ENXIO shares the text of a
// missing device, and EBUSY and EWOULDBLOCK share the one for a port in use. ENOMEM has no text of
// its own here and gets the general advice. Texts are compared whole, so any change of wording has
// to be made here as well.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenFailureExplanation,
    ::testing::Values(
        ExplanationCase{"missing, others present",
                        ENOENT,
                        {"/dev/ttyUSB1", "/dev/ttyACM0"},
                        "Nie ma urządzenia /dev/ttyUSB0. Porty szeregowe w systemie: /dev/ttyUSB1, "
                        "/dev/ttyACM0; wybierz port rejestratora klawiszami Ctrl+P."},
        ExplanationCase{"missing, none present",
                        ENOENT,
                        {},
                        "Nie ma urządzenia /dev/ttyUSB0 ani żadnego innego portu szeregowego: "
                        "podłącz rejestrator, potem wybierz port rejestratora klawiszami Ctrl+P."},
        ExplanationCase{"node without a device behind it",
                        ENXIO,
                        {"/dev/ttyS0"},
                        "Nie ma urządzenia /dev/ttyUSB0. Porty szeregowe w systemie: /dev/ttyS0; "
                        "wybierz port rejestratora klawiszami Ctrl+P."},
        ExplanationCase{"permission denied",
                        EACCES,
                        {},
                        "Brak uprawnień do urządzenia /dev/ttyUSB0: dodaj swoje konto do grupy "
                        "dialout (sudo usermod -aG dialout $USER), potem wyloguj się i zaloguj "
                        "ponownie."},
        ExplanationCase{"busy",
                        EBUSY,
                        {},
                        "Urządzenie /dev/ttyUSB0 jest zajęte przez inny program: zamknij ten "
                        "program albo wybierz port rejestratora klawiszami Ctrl+P."},
        ExplanationCase{"held by another program's lock",
                        EWOULDBLOCK,
                        {},
                        "Urządzenie /dev/ttyUSB0 jest zajęte przez inny program: zamknij ten "
                        "program albo wybierz port rejestratora klawiszami Ctrl+P."},
        ExplanationCase{"no UART answers",
                        EIO,
                        {},
                        "Urządzenie /dev/ttyUSB0 nie odpowiada (port bez układu UART albo "
                        "odłączony adapter): wybierz port rejestratora klawiszami Ctrl+P."},
        ExplanationCase{"not a terminal",
                        ENOTTY,
                        {},
                        "/dev/ttyUSB0 nie jest portem szeregowym: wybierz port rejestratora "
                        "klawiszami Ctrl+P."},
        ExplanationCase{"anything else",
                        ENOMEM,
                        {},
                        "Nie udało się otworzyć urządzenia /dev/ttyUSB0: sprawdź podłączenie "
                        "rejestratora albo wybierz port rejestratora klawiszami Ctrl+P."}),
    [](const ::testing::TestParamInfo<ExplanationCase>& param) {
        // Each character that GoogleTest does not accept becomes an underscore, so "missing,
        // others present" turns into "missing__others_present". Two descriptions that differ only
        // in punctuation would collide.
        std::string name;
        for (const char c : std::string(param.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Ports the test sets; counts how often it is asked.
class CountingPorts final : public SerialPortList {
  public:
    // The interface makes this const, which is why the counter is mutable.
    std::vector<SerialPort> ports() const override {
        ++asked;
        return list;
    }
    std::vector<SerialPort> list;
    mutable int asked = 0;
};

TEST(LineErrorMessage, AnOpenFailureKeepsItsTextAsFirstLineAndExplainsBelow) {
    CountingPorts ports;
    // Each port has two strings here, a by-id path and a device node. The message must list the
    // node, /dev/ttyUSB1, and not the longer path.
    ports.list = {{"/dev/serial/by-id/usb-FTDI-if00-port0", "/dev/ttyUSB1"}};
    const ComError error(com_message::kOpen, ENOENT, "/dev/ttyUSB0");
    // The number in the first line is the errno value itself, 2 for ENOENT on Linux. A newline
    // parts it from the explanation.
    EXPECT_EQ(lineErrorMessage(error, ports),
              "Unable to open com port (win error code: 2)\n"
              "Nie ma urządzenia /dev/ttyUSB0. Porty szeregowe w systemie: /dev/ttyUSB1; "
              "wybierz port rejestratora klawiszami Ctrl+P.");
    EXPECT_EQ(ports.asked, 1);
}

// Looking for ports is of use only when the message lists them, so a refused permission must leave
// the counter at 0.
TEST(LineErrorMessage, ThePortsAreListedOnlyForAMissingDevice) {
    CountingPorts ports;
    const ComError error(com_message::kOpen, EACCES, "/dev/ttyUSB0");
    const std::string text = lineErrorMessage(error, ports);
    // Cuts the text at the first newline to compare the error's own line alone; EACCES is 13 on
    // Linux. The explanation below it is only searched for the group name, as its full wording is
    // checked in the table above.
    EXPECT_EQ(text.substr(0, text.find('\n')), "Unable to open com port (win error code: 13)");
    EXPECT_NE(text.find("dialout"), std::string::npos);
    EXPECT_EQ(ports.asked, 0);
}

// The message here is kSetCommState rather than kOpen, and still the explanation follows.
// /dev/null shows the case: it can be opened, but terminal settings on it fail with ENOTTY, 25 on
// Linux.
TEST(LineErrorMessage, ASettingRefusedAfterOpeningIsExplainedToo) {
    CountingPorts ports;
    const ComError error(com_message::kSetCommState, ENOTTY, "/dev/null");
    EXPECT_EQ(lineErrorMessage(error, ports),
              "SetCommState function failed (win error code: 25)\n"
              "/dev/null nie jest portem szeregowym: wybierz port rejestratora klawiszami Ctrl+P.");
}

// On the command line (cron) there is no picker to point at: the advice
// names the command's argument, never a key.
TEST(OpenFailureExplanation, OnTheCommandLineNamesTheArgumentNotAKey) {
    // The cause matters beside the code: ENOTTY with kControllingTerminal says that the device is
    // the terminal the program was started from, where the table above expects the plain "not a
    // serial port" text for ENOTTY.
    const struct {
        int code;
        std::vector<std::string> present;
        ComError::Cause cause;
        const char* text;
    } cases[] = {
        {ENOENT,
         {"/dev/ttyS0"},
         ComError::Cause::kSystem,
         "Nie ma urządzenia /dev/ttyUSB0. Porty szeregowe w systemie: /dev/ttyS0; podaj port w "
         "wierszu poleceń (kalorvis-archive download PORT)."},
        {EBUSY,
         {},
         ComError::Cause::kSystem,
         "Urządzenie /dev/ttyUSB0 jest zajęte przez inny program: zamknij ten program albo "
         "podaj port w wierszu poleceń (kalorvis-archive download PORT)."},
        {ENOTTY,
         {},
         ComError::Cause::kControllingTerminal,
         "/dev/ttyUSB0 to terminal, z którego uruchomiono program, a nie port szeregowy: podaj "
         "port w wierszu poleceń (kalorvis-archive download PORT)."},
    };
    for (const auto& c : cases) {
        // The arguments are positional, so the fourth is given as {} just to reach the cause and
        // PortChoice::CommandLine.
        const std::string text = openFailureExplanation("/dev/ttyUSB0", c.code, c.present, {},
                                                        c.cause, PortChoice::CommandLine);
        EXPECT_EQ(text, c.text);
        // Holds for each row apart from its expected text, so a new row that mentions the key by
        // mistake fails too.
        EXPECT_EQ(text.find("Ctrl"), std::string::npos);
    }
}

// The message decides here, not the code: EIO has an explanation in the table above, but for a
// failed write, read or purge the result is what() unchanged.
TEST(LineErrorMessage, ErrorsOfAnOpenLineKeepTheirTextAlone) {
    CountingPorts ports;
    for (const char* message : {com_message::kWrite, com_message::kRead, com_message::kPurge}) {
        const ComError error(message, EIO);
        EXPECT_EQ(lineErrorMessage(error, ports), error.what());
    }
    // One port list serves all three messages, so this covers the whole loop.
    EXPECT_EQ(ports.asked, 0);
}

}  // namespace
}  // namespace kalorvis
