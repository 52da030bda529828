// The second line under a port that cannot be opened: the permission advice
// names the device's own group, and the program's own terminal is refused
// in words the user understands.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/device_group.h"
#include "platform/open_failure_text.h"
#include "platform/serial_port_list.h"

namespace kalorvis {
namespace {

// One row: the device's group, the errno of the failed open and the whole advice, word for word,
// so a change of wording has to be made here too.
struct GroupCase {
    std::string group;
    int code;
    std::string expected;
};

TEST(PortPermissionAdvice, NamesTheDevicesOwnGroup) {
    const GroupCase cases[] = {
        {"dialout", EACCES,
         "Brak uprawnień do urządzenia /dev/ttyUSB0: dodaj swoje konto do grupy dialout (sudo "
         "usermod -aG dialout $USER), potem wyloguj się i zaloguj ponownie."},
        {"uucp", EACCES,
         "Brak uprawnień do urządzenia /dev/ttyUSB0: dodaj swoje konto do grupy uucp (sudo "
         "usermod -aG uucp $USER), potem wyloguj się i zaloguj ponownie."},
        {"tty", EPERM,
         "Brak uprawnień do urządzenia /dev/ttyUSB0: dodaj swoje konto do grupy tty (sudo "
         "usermod -aG tty $USER), potem wyloguj się i zaloguj ponownie."},
        // Nobody should join root: only the administrator can help.
        {"root", EACCES,
         "Brak uprawnień do urządzenia /dev/ttyUSB0 (należy do grupy root): poproś "
         "administratora o dostęp do niego albo wybierz port rejestratora klawiszami Ctrl+P."},
        // Unknown: the serial ports' group on Debian.
        {"", EACCES,
         "Brak uprawnień do urządzenia /dev/ttyUSB0: dodaj swoje konto do grupy dialout (sudo "
         "usermod -aG dialout $USER), potem wyloguj się i zaloguj ponownie."},
    };
    // The path is the same in every row, so only the group and the code can change the text.
    // EACCES and EPERM lead to the same kind of advice.
    for (const GroupCase& c : cases)
        EXPECT_EQ(openFailureExplanation("/dev/ttyUSB0", c.code, {}, c.group), c.expected)
            << "group '" << c.group << "'";
}

TEST(PortPermissionAdvice, TheGroupIsReadFromTheDevice) {
    // /dev/null belongs to root on every Linux system.
    EXPECT_EQ(deviceGroupName("/dev/null"), "root");
    // A device that cannot be looked up gives an empty name, which the table above turns into the
    // advice for dialout.
    EXPECT_EQ(deviceGroupName("/dev/kalorvis-no-such-port"), "");

    // An empty list keeps the message independent of the serial ports of the machine that runs the
    // test.
    class NoPorts final : public SerialPortList {
      public:
        std::vector<SerialPort> ports() const override { return {}; }
    } ports;
    // The error is made by hand, so /dev/null does not have to refuse anything. No group is passed
    // in: the root wording appears only if lineErrorMessage looks up the group of the path in the
    // error.
    const std::string text =
        lineErrorMessage(ComError(com_message::kOpen, EACCES, "/dev/null"), ports);
    EXPECT_EQ(text,
              "Unable to open com port (win error code: " + std::to_string(EACCES) +
                  ")\n"
                  "Brak uprawnień do urządzenia /dev/null (należy do grupy root): poproś "
                  "administratora o dostęp do niego albo wybierz port rejestratora klawiszami "
                  "Ctrl+P.");
}

TEST(ControllingTerminalRefusal, SaysItIsTheTerminalTheProgramWasStartedFrom) {
    class NoPorts final : public SerialPortList {
      public:
        std::vector<SerialPort> ports() const override { return {}; }
    } ports;
    // The error carries the cause beside ENOTTY. The second line must then explain the terminal
    // and say nothing of groups or permissions.
    const ComError error(com_message::kOpen, ENOTTY, "/dev/tty",
                         ComError::Cause::kControllingTerminal);
    EXPECT_EQ(lineErrorMessage(error, ports),
              "Unable to open com port (win error code: " + std::to_string(ENOTTY) +
                  ")\n"
                  "/dev/tty to terminal, z którego uruchomiono program, a nie port szeregowy: "
                  "wybierz port rejestratora klawiszami Ctrl+P.");
}

}  // namespace
}  // namespace kalorvis
