// download: greets the recorder, fetches its log and archives it.
#include <cerrno>
#include <cstdlib>

#include "archive/archive.h"
#include "archive/archive_messages.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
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

}  // namespace

int runDownloadCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, {});
    expectOperands(options, 0, 1);
    const std::string argument = options.operands.empty() ? "" : options.operands.front();
    const std::string remembered = rememberedPort(defaultSettingsPath());
    const ChosenPort port = choosePort(argument, environmentPort(), remembered);

    // The archive first: a download that could not be kept is not taken.
    Archive archive(context.archivePath);

    InlineDispatcher dispatcher;
    ComPort line(port.name, dispatcher);
    try {
        line.open();
    } catch (const ComError& error) {
        // The window's explanation, with the way out of a command line.
        const std::string device = error.devicePath().empty() ? port.name : error.devicePath();
        const bool refused = error.code() == EACCES || error.code() == EPERM;
        throw CommandError(openFailureExplanation(device, error.code(), presentPorts(),
                                                  refused ? deviceGroupName(device) : std::string(),
                                                  error.cause(), PortChoice::CommandLine));
    }
    SystemFetchTime time;
    const FetchedLog log = fetchLog(line, time);
    line.close();

    const MergeCounts counts =
        archive.addDownload(log.transfer, log.rawBytes, downloadContext(port.name, SystemClock{}));
    context.say("Pobrano dziennik z portu " + port.name + " (pomiarów: " +
                std::to_string(log.transfer.samples.size()) + "): " + mergeCountsText(counts));
    return kExitOk;
}

}  // namespace kalorvis
