#include "watch/program_settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/analysis.h"
#include "model/tenths.h"
#include "platform/user_error.h"
#include "report/bounded_file_reader.h"
#include "report/file_failure_text.h"
#include "watch/ini_file.h"
#include "watch/room_rules.h"
#include "watch/settings_ranges.h"

namespace kalorvis {

namespace {

// Where each setting lives, and what it may hold.
constexpr std::string_view kArchive = "archive", kLimits = "limits", kSite = "site",
                           kAlarm = "alarm", kBackup = "backup", kGeneral = "General",
                           kWatch = "watch";
constexpr std::string_view kDownloadEvery = "download_every_hours", kLower = "lower",
                           kUpper = "upper", kDelay = "delay_minutes", kHysteresis = "hysteresis",
                           kName = "name", kRoom = "room", kCommand = "command",
                           kSilent = "silent_minutes", kFolder = "folder", kKeep = "keep",
                           kPort = "port", kReadEvery = "read_every_seconds",
                           kReadAtStart = "read_at_start", kCloseToTray = "close_to_tray",
                           kHeartbeat = "heartbeat_hours";

// Longer values are cut in messages: a hand-edited file may hold anything.
constexpr std::size_t kShownValueBytes = 40;

// A whole number within [low, high], nothing else (no sign for positives,
// no spaces, no fraction).
std::optional<int> wholeNumber(std::string_view text, int low, int high) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    // A lone "-" ends here, as no digits are left. Nine digits at most keep value below
    // 1,000,000,000, so the sum cannot overflow even a 32-bit long; the range is checked
    // afterwards.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    long value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    if (value < low || value > high) return std::nullopt;
    return static_cast<int>(value);
}

// Degrees with a full stop ("8", "-18", "2.5", "0.50") to tenths exactly,
// within [low, high]; finer digits must be zeros.
std::optional<std::int32_t> degreesInTenths(std::string_view text, std::int32_t low,
                                            std::int32_t high) {
    // Works in whole tenths, so no rounding takes place: "-2.5" splits into "-2" and "5", 2
    // becomes 20, then 25, and the sign makes it -25. Without a point, find gives npos and whole
    // is the entire text.
    const auto point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    // "8." is refused though "8" is accepted; ".5" fails below for want of digits before the
    // point.
    if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
    const bool negative = !whole.empty() && whole.front() == '-';
    const std::string_view wholeDigits = negative ? whole.substr(1) : whole;
    // Six digits before the point give at most 9,999,999 tenths, which fits a long. The same cap
    // on the fraction bounds how many trailing zeros may follow.
    if (wholeDigits.empty() || wholeDigits.size() > 6 || fraction.size() > 6) return std::nullopt;
    long tenths = 0;
    for (const char c : wholeDigits) {
        if (c < '0' || c > '9') return std::nullopt;
        tenths = tenths * 10 + (c - '0');
    }
    tenths *= 10;
    for (std::size_t i = 0; i < fraction.size(); ++i) {
        const char c = fraction[i];
        if (c < '0' || c > '9') return std::nullopt;
        if (i == 0)
            tenths += c - '0';
        else if (c != '0')
            return std::nullopt;  // finer than a tenth
    }
    // The sign comes last, after the fraction is added: "-0.5" has a whole part of 0, which could
    // not carry the sign, yet still gives -5.
    if (negative) tenths = -tenths;
    if (tenths < low || tenths > high) return std::nullopt;
    return static_cast<std::int32_t>(tenths);
}

// Shortens a value for a message. Here value[cut] is the first byte left out; while it is a UTF-8
// continuation byte the cut moves back. A two-byte letter at bytes 39 and 40 is thus dropped
// whole, leaving 39 bytes and the ellipsis.
std::string shown(std::string_view value) {
    if (value.size() <= kShownValueBytes) return std::string(value);
    std::size_t cut = kShownValueBytes;
    // Not in the middle of a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    return std::string(value.substr(0, cut)) + "…";
}

// defaultText comes ready for display, since a default may be a number, degrees or words such as
// "brak granicy".
std::string badValue(std::string_view group, std::string_view key, std::string_view value,
                     const std::string& defaultText) {
    return "Zła wartość „" + shown(value) + "” klucza [" + std::string(group) + "] " +
           std::string(key) + " w pliku ustawień; przyjęto wartość domyślną: " + defaultText + ".";
}

class Reader {
  public:
    Reader(const IniFile& file, std::vector<std::string>& problems)
        : file_(file), problems_(problems) {}

    // A key present with an empty value counts as bad here and is reported, unlike in limit. The
    // fallback is returned without a range check, so the caller must pass one that fits.
    int whole(std::string_view group, std::string_view key, int fallback, int low, int high) {
        const auto text = file_.value(group, key);
        if (!text) return fallback;
        if (const auto value = wholeNumber(*text, low, high)) return *value;
        problems_.push_back(badValue(group, key, *text, std::to_string(fallback)));
        return fallback;
    }

    // A room's limits, written under names of one group (the first room's
    // in [limits]).
    Limits limits(std::string_view limitsGroup) {
        Limits limits;
        const Limits defaults;
        limits.lowerTenths = limit(limitsGroup, kLower);
        limits.upperTenths = limit(limitsGroup, kUpper);
        if (limitsOutOfOrder(limits)) {
            problems_.push_back("Dolna granica [" + std::string(limitsGroup) + "] lower „" +
                                tenthsText(*limits.lowerTenths) + "” leży powyżej górnej [" +
                                std::string(limitsGroup) + "] upper „" +
                                tenthsText(*limits.upperTenths) +
                                "” w pliku ustawień; przyjęto wartość domyślną: brak granic.");
            limits.lowerTenths.reset();
            limits.upperTenths.reset();
        }
        limits.delayMinutes =
            whole(limitsGroup, kDelay, defaults.delayMinutes, 0, kMaxDelayMinutes);
        // No wider than half the band: the default, or the widest allowed where
        // even the default is too wide.
        const std::int32_t widest = widestHysteresisTenths(limits);
        limits.hysteresisTenths = degrees(limitsGroup, kHysteresis,
                                          std::min(defaults.hysteresisTenths, widest), 0, widest);
        return limits;
    }

    // "true" or "false" as QSettings writes them (and 1 or 0); absent: none.
    std::optional<bool> truth(std::string_view group, std::string_view key, bool fallback) {
        const auto text = file_.value(group, key);
        if (!text) return std::nullopt;
        if (*text == "true" || *text == "1") return true;
        if (*text == "false" || *text == "0") return false;
        problems_.push_back(badValue(group, key, *text, fallback ? "true" : "false"));
        return fallback;
    }

    // All values here are in tenths: fallback, low and high as well as the result. tenthsText
    // turns the fallback back into degrees for the message.
    std::int32_t degrees(std::string_view group, std::string_view key, std::int32_t fallback,
                         std::int32_t low, std::int32_t high) {
        const auto text = file_.value(group, key);
        if (!text) return fallback;
        if (const auto value = degreesInTenths(*text, low, high)) return *value;
        problems_.push_back(badValue(group, key, *text, tenthsText(fallback)));
        return fallback;
    }

    // Absent or empty: no limit.
    std::optional<std::int32_t> limit(std::string_view group, std::string_view key) {
        const auto text = file_.value(group, key);
        if (!text || text->empty()) return std::nullopt;
        if (const auto value = degreesInTenths(*text, kLowestLimitTenths, kHighestLimitTenths))
            return value;
        problems_.push_back(badValue(group, key, *text, "brak granicy"));
        return std::nullopt;
    }

    // Written by hand as it is meant (quotes and backslashes its own).
    std::string text(std::string_view group, std::string_view key) {
        return file_.verbatim(group, key).value_or(std::string());
    }

  private:
    const IniFile& file_;
    std::vector<std::string>& problems_;
};

constexpr std::string_view kRoomGroupPrefix = "room ";

// "room 2", "room 3", ...: the group of the room at index (1 and up).
std::string roomGroupName(std::size_t index) {
    return std::string(kRoomGroupPrefix) + std::to_string(index + 1);
}

// The file's groups of further rooms ("room N", N from 2, no leading zero)
// with their numbers, in the order of the numbers.
std::vector<std::pair<int, std::string>> roomGroups(const IniFile& file) {
    std::vector<std::pair<int, std::string>> found;
    for (const std::string& group : file.groups()) {
        if (group.rfind(kRoomGroupPrefix, 0) != 0) continue;
        const std::string_view digits = std::string_view(group).substr(kRoomGroupPrefix.size());
        if (digits.empty() || digits.front() == '0') continue;
        if (const auto number = wholeNumber(digits, 2, 999999)) found.emplace_back(*number, group);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Groups that look meant for a room ("room ..." without a number from 2, no
// leading zero) but that no room is read from: each one is said, not passed
// over in silence.
std::vector<std::string> strayRoomGroups(const IniFile& file) {
    const auto rooms = roomGroups(file);
    std::vector<std::string> stray;
    for (const std::string& group : file.groups()) {
        if (group.rfind(kRoomGroupPrefix, 0) != 0) continue;
        const bool read = std::any_of(rooms.begin(), rooms.end(),
                                      [&group](const auto& room) { return room.second == group; });
        if (!read) stray.push_back(group);
    }
    return stray;
}

// Takes a further room read from group into rooms, or leaves it out, with
// one sentence for each problem: without a name or of a name already taken
// it is left out; on the port of a room before it, it keeps no port; without
// a port it is kept, unwatched.
void admitRoom(std::vector<RoomSettings>& rooms, RoomSettings room, const std::string& group,
               std::vector<std::string>& problems) {
    const std::size_t index = rooms.size();
    const std::string where = "[" + group + "]";
    if (room.name.empty()) {
        problems.push_back("Pomieszczenie z grupy " + where +
                           " pliku ustawień nie ma nazwy (klucz name); pominięto je.");
        return;
    }
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        if (sameRoomName(rooms[i], i, room, index)) {
            problems.push_back("Pomieszczenie z grupy " + where +
                               " pliku ustawień nosi tę samą nazwę „" + room.name +
                               "” co pomieszczenie przed nim; pominięto je.");
            return;
        }
    }
    if (room.port.empty()) {
        problems.push_back("Pomieszczenie „" + room.name + "” z grupy " + where +
                           " pliku ustawień nie ma portu rejestratora (klucz port); nie będzie "
                           "odczytywane.");
    } else if (const auto other = roomOfPort(rooms, room.port)) {
        problems.push_back(
            sharedPortText(roomDisplayName(rooms[*other], *other), room.name, room.port) +
            " w pliku ustawień; pomieszczenie „" + room.name + "” zostaje bez portu.");
        room.port.clear();
    }
    rooms.push_back(std::move(room));
}

// Other stat failures, such as a folder that may not be searched, do not count as missing. The
// caller then goes on to read and reports the failure instead of quietly taking the file for
// absent.
bool fileMissing(const std::string& path) {
    struct stat info {};
    // Under a plain file (ENOTDIR) there is no file either; making it says why.
    return ::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// The search starts at 1 to skip the root's slash, and the part after the last slash is not made:
// "/a/b/c.conf" makes "/a", then "/a/b". A folder that already exists makes mkdir fail harmlessly.
// New ones are open to their owner alone.
void makeFolders(const std::string& path) {
    // Each folder above the file, as mkdir -p does; failures show when writing.
    for (auto slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
}

// Sets key to value where it differs from what the file reads: a line a
// person wrote stays as written while its meaning is the same.
void setVerbatimIfChanged(IniFile& file, std::string_view group, std::string_view key,
                          const std::string& value) {
    if (file.verbatim(group, key) != value) file.setVerbatim(group, key, value);
}

void setLimits(IniFile& file, std::string_view group, const Limits& limits) {
    auto setLimit = [&](std::string_view key, const std::optional<std::int32_t>& tenths) {
        if (tenths)
            file.set(group, key, tenthsText(*tenths));
        else
            file.remove(group, key);
    };
    setLimit(kLower, limits.lowerTenths);
    setLimit(kUpper, limits.upperTenths);
    file.set(group, kDelay, std::to_string(limits.delayMinutes));
    file.set(group, kHysteresis, tenthsText(limits.hysteresisTenths));
}

void setFurtherRoom(IniFile& file, const std::string& group, const RoomSettings& room) {
    setVerbatimIfChanged(file, group, kName, room.name);
    setVerbatimIfChanged(file, group, kPort, room.port);
    setLimits(file, group, room.limits);
    file.set(group, kSilent, std::to_string(room.silentMinutes));
    file.set(group, kDownloadEvery, std::to_string(room.downloadEveryHours));
    if (room.alarmCommand.empty())
        file.remove(group, kCommand);
    else
        setVerbatimIfChanged(file, group, kCommand, room.alarmCommand);
}

void setSettings(IniFile& file, const ProgramSettings& settings, EmptyFirstPort emptyFirstPort) {
    const RoomSettings& first = settings.firstRoom();
    file.set(kArchive, kDownloadEvery, std::to_string(first.downloadEveryHours));
    setLimits(file, kLimits, first.limits);
    file.setVerbatim(kSite, kName, settings.siteName);
    file.setVerbatim(kSite, kRoom, first.name);
    file.setVerbatim(kAlarm, kCommand, settings.alarmCommand);
    file.set(kAlarm, kSilent, std::to_string(first.silentMinutes));
    file.setVerbatim(kBackup, kFolder, settings.backupFolder);
    file.set(kBackup, kKeep, std::to_string(settings.backupKeep));
    // Set by hand; written back only where it was.
    if (file.value(kAlarm, kHeartbeat))
        file.set(kAlarm, kHeartbeat, std::to_string(settings.heartbeatHours));
    // Written once it is not the default, or was written before.
    if (!settings.readAtStart || file.value(kWatch, kReadAtStart))
        file.set(kWatch, kReadAtStart, settings.readAtStart ? "true" : "false");
    if (settings.closeToTray)
        file.set(kWatch, kCloseToTray, *settings.closeToTray ? "true" : "false");
    else
        file.remove(kWatch, kCloseToTray);
    // The port picker keeps its own form of the port; only a new one is written.
    if (!first.port.empty() && file.value(kGeneral, kPort) != first.port)
        file.set(kGeneral, kPort, first.port);
    else if (first.port.empty() && emptyFirstPort == EmptyFirstPort::IsWritten)
        file.remove(kGeneral, kPort);

    // The further rooms in order into [room 2], [room 3], ...: each keeps the
    // group it was read from (found by its name, else the next group left),
    // renumbered in place with its comments and other keys; groups no room
    // keeps (one left out when read) go.
    const auto existing = roomGroups(file);
    std::vector<bool> taken(existing.size(), false);
    std::vector<std::optional<std::size_t>> groupOf(settings.rooms.size());
    for (std::size_t i = 1; i < settings.rooms.size(); ++i) {
        for (std::size_t j = 0; j < existing.size() && !groupOf[i]; ++j) {
            if (!taken[j] && file.verbatim(existing[j].second, kName) == settings.rooms[i].name) {
                groupOf[i] = j;
                taken[j] = true;
            }
        }
    }
    for (std::size_t i = 1; i < settings.rooms.size(); ++i) {
        for (std::size_t j = 0; j < existing.size() && !groupOf[i]; ++j) {
            if (!taken[j]) {
                groupOf[i] = j;
                taken[j] = true;
            }
        }
    }
    for (std::size_t j = 0; j < existing.size(); ++j)
        if (!taken[j]) file.removeGroup(existing[j].second);
    // Renamed through names no file holds, so that no group is renamed onto
    // another; a group already of its right name stays as written.
    const auto moves = [&](std::size_t i) {
        return groupOf[i] && existing[*groupOf[i]].second != roomGroupName(i);
    };
    const auto passing = [](std::size_t i) { return "\x01" + roomGroupName(i); };
    for (std::size_t i = 1; i < settings.rooms.size(); ++i)
        if (moves(i)) file.renameGroup(existing[*groupOf[i]].second, passing(i));
    for (std::size_t i = 1; i < settings.rooms.size(); ++i) {
        if (moves(i)) file.renameGroup(passing(i), roomGroupName(i));
        setFurtherRoom(file, roomGroupName(i), settings.rooms[i]);
    }
}

}  // namespace

// A relative XDG_CONFIG_HOME is ignored like an unset one, since it would make the path depend on
// the working directory.
std::string defaultSettingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home ? home : "") + "/.config";
    }
    return folder + "/kalorvis/kalorvis.conf";
}

LoadedSettings loadSettings(const std::string& path) {
    LoadedSettings loaded;
    if (fileMissing(path)) return loaded;
    const BoundedRead read = readFileBounded(path, kIniFileLimitBytes);
    if (read.status == BoundedRead::Status::TooLarge) {
        loaded.problems.push_back("Plik ustawień „" + path +
                                  "” jest za duży, by był plikiem ustawień; przyjęto "
                                  "ustawienia domyślne.");
        return loaded;
    }
    if (read.status != BoundedRead::Status::Ok) {
        loaded.problems.push_back("Nie można odczytać pliku ustawień „" + path +
                                  "”; przyjęto ustawienia domyślne.");
        return loaded;
    }
    if (read.bytes.find('\0') != std::string::npos) {
        loaded.problems.push_back("Plik ustawień „" + path +
                                  "” nie jest plikiem tekstowym; przyjęto ustawienia domyślne.");
        return loaded;
    }
    const IniFile file = IniFile::parse(read.bytes);
    Reader reader(file, loaded.problems);
    ProgramSettings& s = loaded.settings;
    const ProgramSettings defaults;
    const RoomSettings defaultRoom;

    RoomSettings& first = s.firstRoom();
    first.downloadEveryHours = reader.whole(
        kArchive, kDownloadEvery, defaultRoom.downloadEveryHours, 0, kMaxDownloadEveryHours);
    first.limits = reader.limits(kLimits);
    s.siteName = reader.text(kSite, kName);
    first.name = reader.text(kSite, kRoom);
    first.port = file.value(kGeneral, kPort).value_or(std::string());
    s.alarmCommand = reader.text(kAlarm, kCommand);
    first.silentMinutes = reader.whole(kAlarm, kSilent, defaultRoom.silentMinutes,
                                       kMinSilentMinutes, kMaxSilentMinutes);
    // Only a full path: a relative one would depend on where the program started.
    s.backupFolder = reader.text(kBackup, kFolder);
    if (!s.backupFolder.empty() && s.backupFolder.front() != '/') {
        loaded.problems.push_back(badValue(kBackup, kFolder, s.backupFolder, "brak kopii"));
        s.backupFolder.clear();
    }
    s.backupKeep = reader.whole(kBackup, kKeep, defaults.backupKeep, 1, kMaxBackupKeep);
    s.readEverySeconds = reader.whole(kWatch, kReadEvery, defaults.readEverySeconds,
                                      kMinReadEverySeconds, kMaxReadEverySeconds);
    s.readAtStart =
        reader.truth(kWatch, kReadAtStart, defaults.readAtStart).value_or(defaults.readAtStart);
    s.closeToTray = reader.truth(kWatch, kCloseToTray, false);
    s.heartbeatHours = reader.whole(kAlarm, kHeartbeat, 0, 0, kMaxHeartbeatHours);
    for (const auto& [number, group] : roomGroups(file)) {
        RoomSettings room;
        room.name = reader.text(group, kName);
        room.port = reader.text(group, kPort);
        room.limits = reader.limits(group);
        room.silentMinutes = reader.whole(group, kSilent, defaultRoom.silentMinutes,
                                          kMinSilentMinutes, kMaxSilentMinutes);
        room.downloadEveryHours = reader.whole(
            group, kDownloadEvery, defaultRoom.downloadEveryHours, 0, kMaxDownloadEveryHours);
        room.alarmCommand = reader.text(group, kCommand);
        admitRoom(s.rooms, std::move(room), group, loaded.problems);
    }
    for (const std::string& group : strayRoomGroups(file))
        loaded.problems.push_back("Grupa [" + group +
                                  "] pliku ustawień nie opisuje pomieszczenia: po „room” ma "
                                  "stać jego numer, od 2, bez zera na początku; pominięto ją.");
    return loaded;
}

// Nothing on disk changes until change has returned, so an exception from it, or from the checks
// before it, leaves the file and its folders as they were.
void editSettingsFile(const std::string& path, const std::function<void(IniFile&)>& change) {
    std::string existing;
    if (!fileMissing(path)) {
        // A FIFO or a device would block or swallow the write: only a
        // regular file (or a link to one) holds settings.
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            throw UserError("„" + path +
                            "” nie jest zwykłym plikiem, więc ustawienia nie zostały w nim "
                            "zapisane.");
        // The kind of file is asked for again here because the path could come to name something
        // else between the stat and the read.
        const BoundedRead read =
            readFileBounded(path, kIniFileLimitBytes, BoundedRead::Accept::RegularFilesOnly);
        // What cannot be read whole is not overwritten: it may hold more than ours.
        if (read.status != BoundedRead::Status::Ok)
            throw UserError("Nie można odczytać pliku ustawień „" + path +
                            "”, więc ustawienia nie zostały w nim zapisane.");
        // Nor is a file that is not text (a NUL byte): it is not ours to edit.
        if (read.bytes.find('\0') != std::string::npos)
            throw UserError("Plik ustawień „" + path +
                            "” nie jest plikiem tekstowym, więc ustawienia nie zostały w nim "
                            "zapisane.");
        existing = read.bytes;
    }
    // For a missing file existing is still empty, so the edit starts from no lines and the write
    // creates the file.
    IniFile file = IniFile::parse(existing);
    change(file);
    makeFolders(path);
    writeWholeFileOrFail(path, file.text());
}

void saveSettings(const std::string& path, const ProgramSettings& settings,
                  EmptyFirstPort emptyFirstPort) {
    if (const auto refusal = roomsRefusal(settings.rooms))
        throw UserError("Ustawienia nie zostały zapisane w pliku „" + path + "”.", *refusal);
    editSettingsFile(path, [&](IniFile& file) { setSettings(file, settings, emptyFirstPort); });
}

std::string rememberedPort(const std::string& path) {
    // Regular files only: a FIFO someone writes into is not read from, and a
    // device (a serial port raises its lines when opened) is not even opened.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    const BoundedRead read =
        readFileBounded(path, kIniFileLimitBytes, BoundedRead::Accept::RegularFilesOnly);
    // Every failure reads as no remembered port and is not reported here; loadSettings reports an
    // unreadable file on its own.
    if (read.status != BoundedRead::Status::Ok) return {};
    return IniFile::parse(read.bytes).value(kGeneral, kPort).value_or(std::string());
}

// Uses set, the counterpart of value in rememberedPort, so a port holding characters that need
// escaping reads back the same.
void rememberPort(const std::string& path, const std::string& port) {
    editSettingsFile(path, [&port](IniFile& file) { file.set(kGeneral, kPort, port); });
}

}  // namespace kalorvis
