// rooms: the site's rooms, one a line (name, port, samples archived), and
// adding, re-porting and removing them in the settings file for a computer
// without a screen. Removing a room leaves its records in the archive.
#include <string>

#include "archive/archive.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/room_choice.h"
#include "platform/clock.h"
#include "platform/process_probe.h"
#include "platform/serial_port_list.h"
#include "watch/program_settings.h"
#include "watch/room_rules.h"
#include "watch/room_watcher_texts.h"
#include "watch/watch_liveness.h"

namespace kalorvis {

namespace {

std::size_t roomOf(const ProgramSettings& settings, const std::string& name) {
    const auto index = roomNamed(settings.rooms, name);
    if (!index) throw CommandError(noSuchRoomText(name, settings));
    return *index;
}

void save(const CommandContext& context, const ProgramSettings& settings) {
    saveSettings(context.settingsPath, settings, EmptyFirstPort::IsWritten);
}

// The room taking the first place would be bound to an archive's unnamed
// room (its records from before rooms): the first room's records are named
// for it first, so they stay its own.
void keepFirstRoomsRecords(const CommandContext& context, const RoomSettings& first) {
    if (!archiveFileExists(context.archivePath)) return;
    Archive archive(context.archivePath);
    tellMigration(context, archive);
    const auto id = archive.roomFor(first.name, true);
    if (id && first.name.empty()) archive.renameRoom(*id, roomDisplayName(first, 0));
}

// A room whose watch recorded a live reading gets two more columns: the
// reading and who took it; one the watch service still keeps, the service's
// sentence besides. A room the program's window watches now gets the
// window's sentence after them (the two left empty where no reading was
// recorded).
int listRooms(const CommandContext& context, const ProgramSettings& settings) {
    std::string text;
    const std::int64_t now = SystemClock().utcSeconds();
    for (const RoomLine& line : roomLines(context, settings)) {
        text += line.name + "\t" + line.port + "\t" + std::to_string(line.samples);
        const std::optional<WatchPeriod> window =
            runningWindowWatch(line.watches, now, &processRuns);
        if (line.latest) {
            const WatchPeriod& period = line.latest->period;
            const bool runs = watchRuns(period, now, &processRuns);
            text += "\t" + latestReadingText(*line.latest, ",") + "\t" + watcherText(period, runs);
            if (runs && period.watcher->kind == Watcher::Kind::Service)
                text += "\t" + serviceWatchesRoomText(period.watcher->pid);
        } else if (window) {
            text += "\t\t";
        }
        if (window) text += "\t" + windowHoldsRoomText(window->watcher->pid, window->startUtc);
        text += "\n";
    }
    context.out << text;
    return kExitOk;
}

}  // namespace

int runRoomsCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, kRoomsOptions);
    if (context.room) throw UsageError("polecenie „rooms” nie przyjmuje opcji „--room”");
    const std::string* port = options.value("--port");
    const std::string action = options.operands.empty() ? "" : options.operands.front();
    if (action.empty()) {
        expectOperands(options, 0, 0);
        if (port) throw UsageError("opcja „--port” należy do „rooms add” i „rooms set”");
        return listRooms(context, readSettings(context).settings);
    }
    if (action != "add" && action != "set" && action != "remove")
        throw UsageError("nieznane polecenie „rooms " + action + "”");
    expectOperands(options, 2, 2);
    const std::string& name = options.operands[1];
    if (name.empty()) throw UsageError("pusta nazwa pomieszczenia");
    // The name a room is kept by: the one given for the port, stable where
    // udev gives the device a link of its own.
    const std::string stablePort = port ? stablePortName(*port) : std::string();

    ProgramSettings settings = readSettings(context).settings;
    if (action == "add") {
        RoomSettings room;
        room.name = name;
        room.port = stablePort;
        settings.rooms.push_back(room);
        save(context, settings);
        context.say("Dodano pomieszczenie „" + name + "”" +
                    (stablePort.empty() ? " bez portu." : " na porcie " + stablePort + "."));
    } else if (action == "set") {
        if (!port) throw UsageError("podaj port: rooms set NAZWA --port PORT");
        const std::size_t index = roomOf(settings, name);
        settings.rooms[index].port = stablePort;
        save(context, settings);
        context.say("Pomieszczenie „" + roomDisplayName(settings.rooms[index], index) +
                    "”: " + (stablePort.empty() ? "bez portu." : "port " + stablePort + "."));
    } else {
        if (port) throw UsageError("opcja „--port” należy do „rooms add” i „rooms set”");
        const std::size_t index = roomOf(settings, name);
        if (settings.rooms.size() == 1)
            throw CommandError("nie można usunąć jedynego pomieszczenia „" +
                               roomDisplayName(settings.rooms[index], index) + "”");
        const std::string shown = roomDisplayName(settings.rooms[index], index);
        if (index == 0) keepFirstRoomsRecords(context, settings.firstRoom());
        settings.rooms.erase(settings.rooms.begin() + static_cast<std::ptrdiff_t>(index));
        save(context, settings);
        context.say("Usunięto pomieszczenie „" + shown +
                    "” z ustawień; jego pomiary zostają w archiwum.");
    }
    return kExitOk;
}

}  // namespace kalorvis
