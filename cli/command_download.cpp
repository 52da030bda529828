// download: greets the recorder, fetches its log and archives it.
#include <cerrno>
#include <cstdlib>

#include "archive/archive.h"
#include "archive/archive_messages.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/room_choice.h"
#include "device/log_fetch.h"
#include "platform/clock.h"
#include "platform/com_error.h"
#include "platform/com_port.h"
#include "platform/command_line.h"
#include "platform/device_group.h"
#include "platform/open_failure_text.h"
#include "platform/serial_port_list.h"
#include "platform/ui_dispatcher.h"
#include "watch/program_settings.h"
#include "watch/room_rules.h"

namespace kalorvis {

namespace {

// No event loop here: the line's hand-overs run at once on its monitor
// thread. The fetch sets no received-flag handler, so none has work to do.
class InlineDispatcher final : public UiDispatcher {
  public:
    void post(std::function<void()> task) override { task(); }
};

std::string environmentPort() {
    const char* value = std::getenv("KALORVIS_COM1");
    return value ? value : "";
}

DownloadContext downloadContext(const std::string& port, const Clock& clock) {
    DownloadContext context;
    const LocalDateTime local = clock.localNow();
    context.takenAtUtc = clock.utcSeconds();
    context.localYear = local.year;
    context.localMonth = local.month;
    context.localDay = local.day;
    context.port = port;
    context.automatic = false;
    return context;
}

std::vector<std::string> presentPorts() {
    std::vector<std::string> paths;
    for (const SerialPort& port : SystemSerialPorts().ports()) paths.push_back(port.devicePath);
    return paths;
}

// Where a download comes from and which room it goes to.
struct DownloadTarget {
    std::string port;
    ChosenRoom room;
};

std::string roomPortsText(const ProgramSettings& settings) {
    std::string text;
    for (std::size_t i = 0; i < settings.rooms.size(); ++i) {
        const RoomSettings& room = settings.rooms[i];
        text += (i == 0 ? "„" : ", „") + roomDisplayName(room, i) + "” " +
                (room.port.empty() ? std::string("bez portu") : room.port);
    }
    return text;
}

// The port given goes to the room it belongs to (on a site of one room, to
// that room whatever its name, as before rooms); --room names the room
// itself. Without a port, the room's own; the first room's is chosen as the
// program chooses it (KALORVIS_COM1, the remembered port, /dev/ttyS0).
DownloadTarget downloadTarget(const CommandContext& context, const ProgramSettings& settings,
                              const Archive& archive, const std::string& argument) {
    if (!argument.empty()) {
        if (context.room) return {argument, chooseRoom(context, settings, archive)};
        if (const auto index = roomOfPort(settings.rooms, argument))
            return {argument, settingsRoom(settings, *index)};
        if (settings.rooms.size() == 1) return {argument, settingsRoom(settings, 0)};
        throw CommandError(
            "port " + argument +
            " nie należy do żadnego pomieszczenia; porty pomieszczeń: " + roomPortsText(settings) +
            " (z opcją --room NAZWA dziennik trafi do podanego pomieszczenia)");
    }
    ChosenRoom room = chooseRoom(context, settings, archive);
    if (room.index == 0u)
        return {choosePort("", environmentPort(), room.settings.port).name, std::move(room)};
    if (room.settings.port.empty())
        throw CommandError("pomieszczenie „" + room.shown +
                           "” nie ma portu; podaj PORT albo ustaw go poleceniem „rooms set”");
    std::string port = room.settings.port;
    return {std::move(port), std::move(room)};
}

}  // namespace

int runDownloadCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, {});
    expectOperands(options, 0, 1);
    const std::string argument = options.operands.empty() ? "" : options.operands.front();
    const ProgramSettings settings = readSettings(context).settings;

    // The archive first: a download that could not be kept is not taken.
    Archive archive(context.archivePath);
    tellMigration(context, archive);
    const DownloadTarget target = downloadTarget(context, settings, archive, argument);
    const std::string& portName = target.port;

    InlineDispatcher dispatcher;
    ComPort line(portName, dispatcher);
    try {
        line.open();
    } catch (const ComError& error) {
        // The window's explanation, with the way out of a command line.
        const std::string device = error.devicePath().empty() ? portName : error.devicePath();
        const bool refused = error.code() == EACCES || error.code() == EPERM;
        throw CommandError(openFailureExplanation(device, error.code(), presentPorts(),
                                                  refused ? deviceGroupName(device) : std::string(),
                                                  error.cause(), PortChoice::CommandLine));
    }
    SystemFetchTime time;
    const FetchedLog log = fetchLog(line, time);
    line.close();

    DownloadContext download = downloadContext(portName, SystemClock{});
    download.room = writableRoomOf(archive, target.room);
    const MergeCounts counts = archive.addDownload(log.transfer, log.rawBytes, download);
    if (counts.heldAside) throw heldAsideError(archive, settings, portName);
    context.say("Pobrano dziennik z portu " + portName +
                " (pomiarów: " + std::to_string(log.transfer.samples.size()) + ")" +
                (settings.rooms.size() > 1 ? " do pomieszczenia „" + target.room.shown + "”" : "") +
                ": " + mergeCountsText(counts));
    return kExitOk;
}

}  // namespace kalorvis
