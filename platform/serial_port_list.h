#pragma once

#include <string>
#include <vector>

namespace kalorvis {

// A serial port the machine has.
struct SerialPort {
    // The name to open and to remember: the stable /dev/serial/by-id/ link
    // where udev made one, else the device path.
    std::string name;
    // The device node behind it, e.g. /dev/ttyUSB0.
    std::string devicePath;

    bool operator==(const SerialPort&) const = default;
};

// The serial ports present right now.
class SerialPortList {
  public:
    virtual ~SerialPortList() = default;
    virtual std::vector<SerialPort> ports() const = 0;
};

// The serial ports as the kernel shows them: first the devices that have a
// /dev/serial/by-id/ link (named by it), then the other /dev/ttyUSB* and
// /dev/ttyACM*, then each /dev/ttyS* that has a real UART behind it. Most PCs
// have device nodes ttyS0 to ttyS31 whatever the hardware; a port is real when
// /sys/class/tty/ttySn has a driver bound to its device and a port type other
// than 0 (unknown). Within each group, ttyUSB2 comes before ttyUSB10.
class SystemSerialPorts final : public SerialPortList {
  public:
    // root stands for "/": /dev and /sys are read below it (tests pass a
    // folder of their own). The names returned are the system's, without it.
    explicit SystemSerialPorts(std::string root = "/");
    std::vector<SerialPort> ports() const override;

  private:
    std::string root_;
};

// The name to keep for port: the /dev/serial/by-id/ link to the same device
// node where udev made one (the first by name, as the port list gives it), so
// that the name survives the adapter coming back as another ttyUSB; else
// port as given (also where it does not exist now). root as above.
std::string stablePortName(const std::string& port, const std::string& root = "/");

// Whether two port names open the same device: equal, or both existing and
// leading (through their links) to the same device node.
bool samePort(const std::string& a, const std::string& b, const std::string& root = "/");

}  // namespace kalorvis
