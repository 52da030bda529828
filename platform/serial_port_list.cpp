#include "platform/serial_port_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

namespace kalorvis {

namespace fs = std::filesystem;

namespace {

// Sort key of a device name: its kind (ttyUSB, ttyACM, others, ttyS), its
// letters, then its number as a number.
std::tuple<int, std::string, unsigned long> deviceOrder(const std::string& name) {
    std::size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    const std::string stem = name.substr(0, digits);
    const std::string number = name.substr(digits);
    const unsigned long n = number.empty() || number.size() > 9 ? 0 : std::stoul(number);
    const int kind = stem == "ttyUSB" ? 0 : stem == "ttyACM" ? 1 : stem == "ttyS" ? 3 : 2;
    return {kind, stem, n};
}

bool byDevice(const std::string& a, const std::string& b) {
    return deviceOrder(a) < deviceOrder(b);
}

// "ttyUSB" followed by at least one digit and nothing else.
bool isNumbered(const std::string& name, const std::string& stem) {
    if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

bool present(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// A ttyS node is a real port when the kernel bound a driver to its device and
// knows the UART's type; type 0 is a port slot with no UART found.
bool hasUart(const fs::path& root, const std::string& name) {
    const fs::path tty = root / "sys/class/tty" / name;
    if (!present(tty / "device/driver")) return false;
    std::ifstream typeFile(tty / "type");
    long type = 0;
    if (!(typeFile >> type)) return false;
    return type != 0;
}

// Device name -> the first (by name) /dev/serial/by-id link to it.
std::map<std::string, std::string> stableNames(const fs::path& root) {
    std::map<std::string, std::string> names;
    std::error_code error;
    fs::directory_iterator it(root / "dev/serial/by-id", error);
    if (error) return names;
    std::vector<std::string> links;
    for (const fs::directory_entry& entry : it) {
        std::error_code e;
        if (entry.is_symlink(e)) links.push_back(entry.path().filename().string());
    }
    std::sort(links.begin(), links.end());
    for (const std::string& link : links) {
        std::error_code e;
        // udev writes "../../ttyUSB0"; the device node is what matters.
        const fs::path target = fs::read_symlink(root / "dev/serial/by-id" / link, e);
        if (e || target.filename().empty()) continue;
        const std::string device = target.filename().string();
        if (!present(root / "dev" / device)) continue;  // a link left behind
        names.emplace(device, link);
    }
    return names;
}

// The device node a name leads to under root, links resolved; empty when
// there is none.
fs::path deviceNode(const fs::path& root, const std::string& port) {
    if (port.empty()) return {};
    std::error_code error;
    fs::path node = fs::canonical(root / fs::path(port).relative_path(), error);
    if (error) return {};
    return node;
}

}  // namespace

std::string stablePortName(const std::string& port, const std::string& root) {
    const fs::path node = deviceNode(root, port);
    if (node.empty()) return port;
    const std::map<std::string, std::string> stable = stableNames(root);
    const auto found = stable.find(node.filename().string());
    if (found == stable.end() || deviceNode(root, "/dev/" + found->first) != node) return port;
    return "/dev/serial/by-id/" + found->second;
}

bool samePort(const std::string& a, const std::string& b, const std::string& root) {
    if (a == b) return true;
    const fs::path first = deviceNode(root, a);
    return !first.empty() && first == deviceNode(root, b);
}

SystemSerialPorts::SystemSerialPorts(std::string root) : root_(std::move(root)) {}

std::vector<SerialPort> SystemSerialPorts::ports() const {
    const fs::path root(root_);
    const std::map<std::string, std::string> stable = stableNames(root);

    std::vector<std::string> withLink;
    for (const auto& [device, link] : stable) withLink.push_back(device);
    std::vector<std::string> plain;
    std::error_code error;
    fs::directory_iterator it(root / "dev", error);
    if (!error) {
        for (const fs::directory_entry& entry : it) {
            const std::string name = entry.path().filename().string();
            if (stable.count(name) > 0) continue;
            if (isNumbered(name, "ttyUSB") || isNumbered(name, "ttyACM") ||
                (isNumbered(name, "ttyS") && hasUart(root, name))) {
                plain.push_back(name);
            }
        }
    }
    std::sort(withLink.begin(), withLink.end(), byDevice);
    std::sort(plain.begin(), plain.end(), byDevice);

    std::vector<SerialPort> result;
    for (const std::string& device : withLink) {
        result.push_back({"/dev/serial/by-id/" + stable.at(device), "/dev/" + device});
    }
    for (const std::string& device : plain) result.push_back({"/dev/" + device, "/dev/" + device});
    return result;
}

}  // namespace kalorvis
