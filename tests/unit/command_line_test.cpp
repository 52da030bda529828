// The program's command line: what it prints, its exit code and the port it
// opens, and the order in which the port is chosen.

#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kalorvis {
namespace {

// The second line of a usage error. It ends with a newline, and usageError relies on that to close
// the message.
const std::string kTryHelp = "Polecenie „kalorvis --help” opisuje sposób użycia.\n";

// One row of the table: the arguments given and the whole outcome expected. For a row that does
// not run, port is left empty and is not compared.
struct CommandLineCase {
    // Shown as part of the test's name, where characters other than letters and digits become
    // underscores.
    const char* what;
    std::vector<std::string> args;
    bool run;
    int exitCode;
    // Compared whole with the standard output text, as err is with the error text. In this table
    // help and version fill out with exit code 0, usage errors fill err with exit code 2, and a
    // run fills neither.
    std::string out;
    std::string err;
    std::string port;  // for a run
};

class ProgramCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

// The environment and the remembered port are passed empty, so the arguments alone decide. With no
// arguments either, the port falls to /dev/ttyS0.
TEST_P(ProgramCommandLine, PrintsExitsOrRunsOnThePort) {
    const CommandLineCase& c = GetParam();
    const StartRequest request = readCommandLine(c.args, "", "");
    EXPECT_EQ(request.run, c.run);
    EXPECT_EQ(request.exitCode, c.exitCode);
    EXPECT_EQ(request.out, c.out);
    EXPECT_EQ(request.err, c.err);
    // The port has a meaning only when the program is to run, so a refusal or a help text is not
    // judged by it.
    if (c.run) {
        EXPECT_EQ(request.port.name, c.port);
    }
}

const std::string kHelp = helpText();
const std::string kVersion = versionText();

// Builds the exact text expected, so the wording and both newlines count. With "pusta nazwa portu"
// it gives "kalorvis: pusta nazwa portu" on one line and the hint about --help on the next.
std::string usageError(const std::string& what) {
    return "kalorvis: " + what + "\n" + kTryHelp;
}

// Arguments are taken from left to right and the first outcome stands: "-hx" prints help without
// reaching x, while "--bogus --help" is an error. An option that needs a value takes the next
// argument even if it starts with a dash, and after "--" even "-p" is a port. A second port is
// refused however the two were given, and both are named in order. "--port=" gives an empty name,
// which differs from "--port" with no value. "-ż" takes two bytes in UTF-8, and the message must
// show the letter whole.
INSTANTIATE_TEST_SUITE_P(
    Table, ProgramCommandLine,
    ::testing::Values(
        CommandLineCase{"none", {}, true, 0, "", "", "/dev/ttyS0"},
        CommandLineCase{"positional", {"/dev/ttyUSB0"}, true, 0, "", "", "/dev/ttyUSB0"},
        CommandLineCase{"long option", {"--port", "/dev/ttyACM0"}, true, 0, "", "", "/dev/ttyACM0"},
        CommandLineCase{
            "long option with =", {"--port=/dev/ttyACM1"}, true, 0, "", "", "/dev/ttyACM1"},
        CommandLineCase{"short option", {"-p", "/dev/ttyUSB1"}, true, 0, "", "", "/dev/ttyUSB1"},
        CommandLineCase{"short option joined", {"-p/dev/ttyUSB2"}, true, 0, "", "", "/dev/ttyUSB2"},
        CommandLineCase{
            "a value that starts with a dash", {"--port", "-odd"}, true, 0, "", "", "-odd"},
        CommandLineCase{"port after --", {"--", "-p"}, true, 0, "", "", "-p"},
        CommandLineCase{
            "both positional and --port",
            {"/dev/ttyUSB0", "--port", "/dev/ttyUSB1"},
            false,
            2,
            "",
            usageError("podano więcej niż jeden port („/dev/ttyUSB0” i „/dev/ttyUSB1”)"),
            ""},
        CommandLineCase{
            "two positionals",
            {"/dev/ttyUSB0", "/dev/ttyUSB1"},
            false,
            2,
            "",
            usageError("podano więcej niż jeden port („/dev/ttyUSB0” i „/dev/ttyUSB1”)"),
            ""},
        CommandLineCase{"--port twice",
                        {"-p", "A", "--port=B"},
                        false,
                        2,
                        "",
                        usageError("podano więcej niż jeden port („A” i „B”)"),
                        ""},
        CommandLineCase{"unknown long option",
                        {"--baud", "9600"},
                        false,
                        2,
                        "",
                        usageError("nieznana opcja „--baud”"),
                        ""},
        CommandLineCase{"unknown long option with a value",
                        {"--baud=9600"},
                        false,
                        2,
                        "",
                        usageError("nieznana opcja „--baud”"),
                        ""},
        CommandLineCase{
            "unknown short option", {"-x"}, false, 2, "", usageError("nieznana opcja „-x”"), ""},
        CommandLineCase{"unknown short option after a known one", {"-hx"}, false, 0, kHelp, "", ""},
        CommandLineCase{"unknown short letter outside ASCII",
                        {"-ż"},
                        false,
                        2,
                        "",
                        usageError("nieznana opcja „-ż”"),
                        ""},
        CommandLineCase{"--port without its value",
                        {"--port"},
                        false,
                        2,
                        "",
                        usageError("opcja „--port” wymaga argumentu"),
                        ""},
        CommandLineCase{"-p without its value",
                        {"-p"},
                        false,
                        2,
                        "",
                        usageError("opcja „-p” wymaga argumentu"),
                        ""},
        CommandLineCase{
            "empty port", {"--port="}, false, 2, "", usageError("pusta nazwa portu"), ""},
        CommandLineCase{
            "empty positional port", {""}, false, 2, "", usageError("pusta nazwa portu"), ""},
        CommandLineCase{"--help", {"--help"}, false, 0, kHelp, "", ""},
        CommandLineCase{"-h", {"-h"}, false, 0, kHelp, "", ""},
        CommandLineCase{"--help after a port", {"/dev/ttyUSB0", "--help"}, false, 0, kHelp, "", ""},
        CommandLineCase{"--help=x",
                        {"--help=x"},
                        false,
                        2,
                        "",
                        usageError("opcja „--help” nie przyjmuje argumentu"),
                        ""},
        CommandLineCase{"an error before --help wins",
                        {"--bogus", "--help"},
                        false,
                        2,
                        "",
                        usageError("nieznana opcja „--bogus”"),
                        ""},
        CommandLineCase{"--version", {"--version"}, false, 0, kVersion, "", ""},
        CommandLineCase{"-v", {"-v"}, false, 0, kVersion, "", ""}),
    [](const ::testing::TestParamInfo<CommandLineCase>& param) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them to
        // be distinct. The index settles the second point: "none" becomes "none_0" and "-h"
        // becomes "_h_21".
        std::string name;
        // The cast keeps isalnum defined, since a plain char may be negative for bytes outside
        // ASCII.
        for (const char c : std::string(param.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name + "_" + std::to_string(param.index);
    });

TEST(ProgramCommandLineTexts, HelpNamesEveryOptionThePortOrderAndTheSettingsFile) {
    for (const char* part : {"Użycie: kalorvis [OPCJA]... [PORT]", "-p, --port=PORT", "-h, --help",
                             "-v, --version", "KALORVIS_COM1", "/dev/serial/by-id/",
                             "~/.config/kalorvis/kalorvis.conf", "dialout", "Ctrl+P"}) {
        EXPECT_NE(helpText().find(part), std::string::npos) << part;
    }
    // Every line fits a terminal 80 columns wide.
    std::size_t start = 0;
    // Each pass measures the text from start up to the next newline, then steps over that newline.
    // The loop ends when no newline is left.
    for (std::size_t end; (end = kHelp.find('\n', start)) != std::string::npos; start = end + 1) {
        std::size_t columns = 0;
        // Counts characters, not bytes: in UTF-8 a continuation byte has 10 as its top two bits
        // and is skipped. The letter "ż" is two bytes long and adds one column, so Polish text is
        // not judged wider than it looks.
        for (std::size_t i = start; i < end; ++i)
            columns += (static_cast<unsigned char>(kHelp[i]) & 0xC0) != 0x80;
        EXPECT_LE(columns, 79u) << kHelp.substr(start, end - start);
    }
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves the rest of the version free to change.
    EXPECT_EQ(versionText().rfind("Kalorvis 1.", 0), 0u) << versionText();
}

// The three places a port may come from, then the port and source expected. An empty string means
// that the place offers nothing.
struct PortOrderCase {
    const char* argument;
    const char* environment;
    const char* remembered;
    const char* port;
    PortSource source;
};

class PortOrder : public ::testing::TestWithParam<PortOrderCase> {};

// The order is argument, environment, remembered port, built-in default. Each row is checked
// twice, through readCommandLine and through choosePort directly, so the two cannot drift apart.
TEST_P(PortOrder, FirstGivenWins) {
    const PortOrderCase& c = GetParam();
    std::vector<std::string> args;
    // An empty argument has to be left out, not passed on: readCommandLine takes "" as an empty
    // port name and refuses it with exit code 2.
    if (*c.argument) args.push_back(c.argument);
    const StartRequest request = readCommandLine(args, c.environment, c.remembered);
    ASSERT_TRUE(request.run);
    // Compares the source together with the name, since the right port reported from the wrong
    // place is also a failure.
    EXPECT_EQ(request.port, (ChosenPort{c.port, c.source}));
    EXPECT_EQ(choosePort(c.argument, c.environment, c.remembered), (ChosenPort{c.port, c.source}));
}

// The rows leave gaps as well as full lists. With an argument and a remembered port but no
// environment, for example, the argument must still win.
INSTANTIATE_TEST_SUITE_P(
    Table, PortOrder,
    ::testing::Values(
        PortOrderCase{"/dev/ttyUSB0", "/dev/pts/3", "/dev/ttyACM0", "/dev/ttyUSB0",
                      PortSource::Argument},
        PortOrderCase{"", "/dev/pts/3", "/dev/ttyACM0", "/dev/pts/3", PortSource::Environment},
        PortOrderCase{"", "", "/dev/ttyACM0", "/dev/ttyACM0", PortSource::Remembered},
        PortOrderCase{"", "", "", "/dev/ttyS0", PortSource::Default},
        PortOrderCase{"/dev/ttyUSB0", "", "", "/dev/ttyUSB0", PortSource::Argument},
        PortOrderCase{"/dev/ttyUSB0", "", "/dev/ttyACM0", "/dev/ttyUSB0", PortSource::Argument},
        PortOrderCase{"", "/dev/pts/3", "", "/dev/pts/3", PortSource::Environment}));

}  // namespace
}  // namespace kalorvis

namespace kalorvis {
namespace {

// The option only sets toTray and leaves the choice of port alone, so the port given after it is
// still used.
TEST(CommandLineTray, TrayIsAnOptionWithoutAValueBesideAPort) {
    EXPECT_FALSE(readCommandLine({}, "", "").toTray);
    const StartRequest tray = readCommandLine({"--tray", "/dev/ttyUSB0"}, "", "");
    EXPECT_TRUE(tray.run);
    EXPECT_TRUE(tray.toTray);
    EXPECT_EQ(tray.port.name, "/dev/ttyUSB0");
    // A value joined to an option that takes none is a usage error, not a way to switch it on. The
    // message is checked only for the option's name, so its wording may change.
    const StartRequest refused = readCommandLine({"--tray=1"}, "", "");
    EXPECT_FALSE(refused.run);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("--tray"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace kalorvis
