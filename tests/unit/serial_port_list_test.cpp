// The serial ports the machine has, read from fixture folders laid out as
// the kernel and udev lay out /dev and /sys.

#include "platform/serial_port_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace kalorvis {
namespace {

namespace fs = std::filesystem;

// A folder standing for "/", removed with the fixture.
class FixtureRoot {
  public:
    // mkdtemp replaces the X characters in the buffer it is given, so the pattern has to be a
    // modifiable string and not a literal. Only dev exists at first; the other folders are made
    // when a case needs them.
    FixtureRoot() {
        std::string pattern = (fs::temp_directory_path() / "kalorvis-ports-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        fs::create_directories(root_ / "dev");
    }
    ~FixtureRoot() {
        // The overload with an error code does not throw for file system errors, which matters in
        // a destructor.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const fs::path& path() const { return root_; }

    // A device node (a plain file does: the list only looks for names).
    void device(const std::string& name) { std::ofstream(root_ / "dev" / name).put('\0'); }
    // A udev link in /dev/serial/by-id, relative as udev writes it.
    void byId(const std::string& link, const std::string& device) {
        fs::create_directories(root_ / "dev/serial/by-id");
        // From dev/serial/by-id the two steps up lead to dev, so the link resolves inside the
        // fixture. The target need not exist, which is how a case leaves a dangling link.
        fs::create_symlink("../../" + device, root_ / "dev/serial/by-id" / link);
    }
    // /sys/class/tty/<name>: a driver bound to its device or not, and the port type.
    void sysTty(const std::string& name, bool driver, const char* type) {
        const fs::path tty = root_ / "sys/class/tty" / name;
        // The device folder is made even without a driver, so such a port lacks only the driver
        // link.
        fs::create_directories(tty / "device");
        if (driver) {
            // The driver link is relative: four steps up from tty/device end at sys, where this
            // folder lies.
            fs::create_directories(root_ / "sys/bus/serial-base/drivers/port");
            fs::create_directory_symlink("../../../../bus/serial-base/drivers/port",
                                         tty / "device/driver");
        }
        // A null type leaves the file out altogether, which differs from a file holding "0".
        if (type) std::ofstream(tty / "type") << type << "\n";
    }

  private:
    fs::path root_;
};

struct ListCase {
    const char* what;
    // Fills the empty fixture before the ports are listed.
    std::function<void(FixtureRoot&)> lay;
    std::vector<SerialPort> expected;
};

class SerialPortListing : public ::testing::TestWithParam<ListCase> {};

TEST_P(SerialPortListing, ShowsTheRealPortsInOrder) {
    FixtureRoot root;
    GetParam().lay(root);
    // Vectors compare in order, so the sequence is checked too. The expected paths begin with /dev
    // and not with the fixture's folder.
    EXPECT_EQ(SystemSerialPorts(root.path().string()).ports(), GetParam().expected);
}

// A port without a by-id link carries its device path in both fields; with a link, the first field
// holds the link.
SerialPort plain(const std::string& device) {
    return {"/dev/" + device, "/dev/" + device};
}

const std::string kFtdi = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
const std::string kArduino = "usb-Arduino__www.arduino.cc__0043_7523230313535161B0F1-if00";

INSTANTIATE_TEST_SUITE_P(
    Table, SerialPortListing,
    ::testing::Values(
        ListCase{"nothing", [](FixtureRoot&) {}, {}},
        ListCase{"USB and ACM adapters without links, in number order",
                 [](FixtureRoot& r) {
                     // Numbers are compared as numbers, so ttyUSB2 comes before ttyUSB10, and USB
                     // adapters come before ACM ones despite the alphabet.
                     for (const char* d : {"ttyACM0", "ttyUSB10", "ttyUSB2", "ttyUSB0"})
                         r.device(d);
                 },
                 {plain("ttyUSB0"), plain("ttyUSB2"), plain("ttyUSB10"), plain("ttyACM0")}},
        ListCase{"by-id links name their devices and come first",
                 [](FixtureRoot& r) {
                     for (const char* d : {"ttyUSB0", "ttyUSB1", "ttyACM0"}) r.device(d);
                     // Linked ports follow the order of their devices, not of their link names:
                     // FTDI on ttyUSB1 precedes Arduino on ttyACM0. A linked device is not listed
                     // a second time under its plain name.
                     r.byId(kFtdi, "ttyUSB1");
                     r.byId(kArduino, "ttyACM0");
                 },
                 {{"/dev/serial/by-id/" + kFtdi, "/dev/ttyUSB1"},
                  {"/dev/serial/by-id/" + kArduino, "/dev/ttyACM0"},
                  plain("ttyUSB0")}},
        ListCase{"a link left behind by a pulled adapter is not a port",
                 [](FixtureRoot& r) {
                     r.device("ttyUSB0");
                     r.byId(kFtdi, "ttyUSB3");
                 },
                 {plain("ttyUSB0")}},
        ListCase{"ttyS only with a UART behind it",
                 [](FixtureRoot& r) {
                     for (const char* d : {"ttyS0", "ttyS1", "ttyS2", "ttyS3", "ttyS4"})
                         r.device(d);
                     r.sysTty("ttyS0", true, "4");   // 16550A
                     r.sysTty("ttyS1", true, "0");   // a slot, no UART found
                     r.sysTty("ttyS2", false, "4");  // no driver bound
                     // A bound driver is not enough when the type file is absent.
                     r.sysTty("ttyS3", true, nullptr);
                     // ttyS4: nothing in /sys at all
                 },
                 {plain("ttyS0")}},
        ListCase{
            "all kinds together",
            [](FixtureRoot& r) {
                // A name counts only if digits alone follow a known prefix, which rules out tty0,
                // ttyUSB, console and ttyUSBx1.
                for (const char* d : {"ttyS0", "ttyS1", "ttyACM1", "ttyUSB0", "tty0", "ttyUSB",
                                      "console", "ttyUSBx1"})
                    r.device(d);
                r.sysTty("ttyS0", true, "0");
                r.sysTty("ttyS1", true, "4");
                r.byId(kFtdi, "ttyUSB0");
            },
            {{"/dev/serial/by-id/" + kFtdi, "/dev/ttyUSB0"}, plain("ttyACM1"), plain("ttyS1")}}),
    [](const ::testing::TestParamInfo<ListCase>& param) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so everything else becomes an
        // underscore. Descriptions must still differ after that.
        for (const char c : std::string(param.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(SerialPortListingRoot, AMissingRootGivesNoPortsAndNoError) {
    EXPECT_TRUE(SystemSerialPorts("/nonexistent/kalorvis-root").ports().empty());
}

// The name kept for a room's port: the by-id link to the same device where
// udev made one, however the port was named.
TEST(StablePortName, IsTheByIdLinkOfTheSameDeviceWhereThereIsOne) {
    FixtureRoot r;
    for (const char* d : {"ttyUSB0", "ttyUSB1", "ttyACM0"}) r.device(d);
    r.byId(kFtdi, "ttyUSB1");
    r.byId("usb-FTDI_second_name-if00-port0", "ttyUSB1");  // two links: the first by name
    r.byId(kArduino, "ttyACM0");
    r.byId("usb-pulled-if00-port0", "ttyUSB3");                // left behind by a pulled adapter
    fs::create_symlink("ttyUSB1", r.path() / "dev/recorder");  // a link of the user's own
    const std::string root = r.path().string();
    const std::pair<std::string, std::string> rows[] = {
        {"/dev/ttyUSB1", "/dev/serial/by-id/" + kFtdi},
        {"/dev/ttyACM0", "/dev/serial/by-id/" + kArduino},
        {"/dev/recorder", "/dev/serial/by-id/" + kFtdi},
        {"/dev/serial/by-id/usb-FTDI_second_name-if00-port0", "/dev/serial/by-id/" + kFtdi},
        {"/dev/serial/by-id/" + kFtdi, "/dev/serial/by-id/" + kFtdi},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},  // no link
        {"/dev/ttyUSB3", "/dev/ttyUSB3"},  // not there now
        {"/dev/serial/by-id/usb-pulled-if00-port0", "/dev/serial/by-id/usb-pulled-if00-port0"},
        {"", ""},
    };
    for (const auto& [port, stable] : rows) EXPECT_EQ(stablePortName(port, root), stable) << port;
}

TEST(StablePortName, SamePortFollowsTheLinks) {
    FixtureRoot r;
    for (const char* d : {"ttyUSB0", "ttyUSB1"}) r.device(d);
    r.byId(kFtdi, "ttyUSB1");
    const std::string root = r.path().string();
    struct Row {
        std::string a, b;
        bool same;
    };
    const Row rows[] = {
        {"/dev/ttyUSB1", "/dev/serial/by-id/" + kFtdi, true},
        {"/dev/ttyUSB1", "/dev/ttyUSB1", true},
        {"/dev/ttyUSB3", "/dev/ttyUSB3", true},  // the same name, there or not
        {"/dev/ttyUSB0", "/dev/ttyUSB1", false},
        {"/dev/ttyUSB0", "/dev/serial/by-id/" + kFtdi, false},
        {"/dev/ttyUSB3", "/dev/ttyUSB4", false},  // neither there
        {"/dev/ttyUSB3", "/dev/ttyUSB1", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(samePort(row.a, row.b, root), row.same) << row.a << " " << row.b;
        EXPECT_EQ(samePort(row.b, row.a, root), row.same) << row.b << " " << row.a;
    }
}

}  // namespace
}  // namespace kalorvis
