#include "app/shell/program.h"

#include <algorithm>
#include <cstdio>

#include "app/archive/archive_access.h"
#include "app/archive/archive_window.h"
#include "app/archive/archive_window_host.h"
#include "app/archive/report_actions.h"
#include "app/recorder/form2_busy.h"
#include "app/recorder/form3_statistics.h"
#include "app/recorder/form4_no_data.h"
#include "app/recorder/form5_about.h"
#include "app/recorder/form6_no_device.h"
#include "app/recorder/form7_help.h"
#include "app/recorder/log_view_actions.h"
#include "app/shared/timing.h"
#include "app/shell/closing_download.h"
#include "app/watch/desktop_notifier.h"
#include "app/watch/live_alarms.h"
#include "app/watch/rooms_overview.h"
#include "app/watch/settings_dialog.h"
#include "app/watch/settings_store.h"
#include "app/watch/tray_icon.h"
#include "platform/com_port.h"
#include "platform/error_log.h"
#include "platform/widgets/qt_timer.h"
#include "watch/autostart_entry.h"
#include "watch/heartbeat.h"
#include "watch/program_settings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QSystemTrayIcon>
#include <QTimer>

namespace kalorvis {

// An empty place leaves out the clause about the file, so the sentence ends right after the port's
// name.
std::string portNotRememberedText(const std::string& port, const std::string& place) {
    return "Nie można zapamiętać wybranego portu " + port +
           (place.empty() ? std::string() : ": nie da się zapisać pliku " + place) + ".\nPort " +
           port +
           " jest używany teraz, ale przy następnym uruchomieniu trzeba go wybrać ponownie "
           "albo podać w wierszu poleceń (kalorvis PORT).";
}

// Members are initialised in the order they are declared, so options_ is filled before archive_
// takes its path from it. The parameter has been moved from by then and must not be read here.
Program::Program(Options options)
    : options_(std::move(options)),
      archive_(std::make_unique<ArchiveAccess>(
          options_.archivePath.empty() ? Archive::defaultPath() : options_.archivePath)) {}

Program::~Program() {
    heartbeat_.reset();
    closingDownload_.reset();
    heartbeatTimer_.reset();
    autoBackup_.reset();
    for (auto& room : rooms_) room->autoDownload.reset();
    // The watch first: it points at the main window and the tray. Its
    // lasting alarms end in the archive when it stopped.
    for (auto& room : rooms_)
        if (room->liveAlarms) room->liveAlarms->stopWatch();
    for (auto& room : rooms_) room->liveAlarms.reset();
    trayIcon_.reset();
    // The lines first, so no line event can reach a window that is already
    // gone; the sessions themselves go after the windows that show them.
    for (auto& room : rooms_) room->session->shutDown();
    form1_.reset();
    form7_.reset();
    form6_.reset();
    form5_.reset();
    form4_.reset();
    form3_.reset();
    form2_.reset();
}

void Program::createWindows() {
    title_.setText("");

    auto makeLine = options_.makeLine;
    if (!makeLine) {
        makeLine = [port = options_.portName](UiDispatcher& dispatcher) {
            return std::unique_ptr<SerialLine>(std::make_unique<ComPort>(port, dispatcher));
        };
    }
    const Clock& clock = this->clock();
    clock_ = &clock;
    auto first = std::make_unique<ProgramRoom>();
    first->session = std::make_unique<RecorderSession>(RecorderSessionServices{
        errorBox(),
        clock,
        options_.locale,
        makeLine,
        &serialPorts(),
    });
    RecorderSession& session = *first->session;
    rooms_.push_back(std::move(first));
    Form1Services services{
        title_,
        errorBox(),
        options_.dialogs ? *options_.dialogs : static_cast<ReportFileDialogs&>(qtDialogs_),
        clock,
        options_.locale,
        session,
        &serialPorts(),
        [this] { choosePort(); },
        // Started for the tray, the window stays hidden (showMainWindow).
        options_.startedForTray && trayPresent(),
    };
    form1_ = std::make_unique<TForm1>(std::move(services));
    qtErrorBox_.setParentWindow(form1_.get());
    qtDialogs_.setParentWindow(form1_.get());
    qtPortPicker_.setParentWindow(form1_.get());
    watchForService(*rooms_.front());
    // Form1's create handler: the link start-up. Timer4's first tick can only
    // be handled once the event loop runs, when all seven windows exist.
    form1_->FormCreate();
    // Ended another way meanwhile (a second close): nothing more is awaited.
    QObject::connect(form1_.get(), &TForm1::closed, form1_.get(), [this] {
        if (closingDownload_) closingDownload_->cancel();
        form1_->unsetCursor();
    });

    // The secondary windows are needed after the main window is up, not
    // before it: each is made on its first use.
    windowsMadeMs_ = clock.monotonicMs();
    form1_->attachSecondaryWindows({
        [this](Making m) { return m == Making::OnFirstUse || form2_ ? &form2() : nullptr; },
        [this](Making m) { return m == Making::OnFirstUse || form3_ ? &form3() : nullptr; },
        [this](Making m) { return m == Making::OnFirstUse || form4_ ? &form4() : nullptr; },
        [this](Making m) { return m == Making::OnFirstUse || form5_ ? &form5() : nullptr; },
        [this](Making m) { return m == Making::OnFirstUse || form6_ ? &form6() : nullptr; },
        [this](Making m) { return m == Making::OnFirstUse || form7_ ? &form7() : nullptr; },
    });

    // "Archiwum pomiarów" shares the program's archive and gets its buttons,
    // limits and status when it is first opened.
    archiveWindows_ =
        std::make_unique<ArchiveWindowHost>(errorBox(), options_.locale, form1_.get());
    archiveWindows_->setArchiveAccess(archive_.get());
    archiveWindows_->setWindowReady([this](ArchiveWindow& window) { wireArchiveWindow(window); });
    form1_->logViewActions().setArchiveOpener([this] { archiveWindows_->show(); });
    form1_->logViewActions().setSettingsOpener([this] { showSettings(); });
    if (!openArchiveWindow_) openArchiveWindow_ = [this] { archiveWindows_->show(); };

    if (!options_.useArchive) return;
    startRoomDownloads(*rooms_.front());
    autoBackup_ = std::make_unique<AutoBackup>(
        archive_->path(), clock, [this](const QString& summary, const QString& body) {
            notifier().notify(summary, body, DesktopNotifier::Urgency::Normal);
        });
}

// Call it after createWindows(), which sets clock_ and windowsMadeMs_; earlier, the window would
// get the system clock and a start time of 0.
TForm2& Program::form2() {
    if (!form2_) form2_ = std::make_unique<TForm2>(nullptr, clock_, windowsMadeMs_);
    return *form2_;
}

TForm3& Program::form3() {
    if (!form3_) form3_ = std::make_unique<TForm3>();
    return *form3_;
}

TForm4& Program::form4() {
    if (!form4_) form4_ = std::make_unique<TForm4>();
    return *form4_;
}

TForm5& Program::form5() {
    if (!form5_) form5_ = std::make_unique<TForm5>();
    return *form5_;
}

TForm6& Program::form6() {
    if (!form6_) form6_ = std::make_unique<TForm6>();
    return *form6_;
}

TForm7& Program::form7() {
    if (!form7_) form7_ = std::make_unique<TForm7>();
    return *form7_;
}

void Program::startRoomDownloads(ProgramRoom& room) {
    RecorderSession* session = room.session.get();
    room.autoDownload = std::make_unique<AutoDownload>(
        *archive_, clock(), [session] { return session->fetchLogQuietly(); },
        [session] { return session->line().portName(); }, DownloadSchedule::kDefaultHours);
    AutoDownload* download = room.autoDownload.get();
    ProgramRoom* bound = &room;
    download->setRoom([this, bound](Archive& archive) { return archiveRoomOf(*bound, archive); });
    download->setDownloadedElsewhere([bound] { return serviceDownloads(*bound); });
    if (options_.autoDownloadEverySeconds > 0) {
        download->setIntervalSeconds(options_.autoDownloadEverySeconds);
    }
    session->setDownloadKeeper(
        [download](const LogTransfer& transfer, std::span<const std::uint8_t> raw, bool quiet) {
            return download->keep(transfer, raw, quiet);
        });
    session->setQuietFailureHandler(
        [download](QuietDownloadFailure why, const std::string& detail) {
            download->quietFailed(why, detail);
        });
    const bool further = !rooms_.empty() && rooms_.front().get() != &room;
    if (further) download->setRoomName(room.name);
    QObject::connect(download, &AutoDownload::clockDiffers, download, [this](const QString& text) {
        logError(text.toStdString());
        notifier().notify(QStringLiteral("Kalorvis: zegar rejestratora"), text,
                          DesktopNotifier::Urgency::Normal);
    });
    QObject::connect(download, &AutoDownload::statusChanged, download, [this, further] {
        // The first room's status reaches the archive window through its wiring.
        if (further) refreshArchiveStatus();
        roomsChanged();
    });
}

void Program::startRoomSchedule(ProgramRoom& room) {
    AutoDownload* download = room.autoDownload.get();
    if (!download) return;
    if (options_.autoDownloadEverySeconds <= 0) {
        ProgramRoom* bound = &room;
        const auto interval = [this, download, bound] {
            download->setIntervalHours(roomDownloadHours(settingsStore_->settings(), bound->index));
        };
        interval();
        // "Ustawienia" changes the interval while the program runs.
        QObject::connect(settingsStore_.get(), &SettingsStore::changed, download, interval);
    }
    download->start();
}

void Program::startAutoDownload() {
    if (rooms_.empty() || !rooms_.front()->autoDownload) return;
    startRooms();
    autoDownloadStarted_ = true;
    for (auto& room : rooms_) startRoomSchedule(*room);

    settings();
    const auto backupFolder = [this] {
        const ProgramSettings& s = settingsStore_->settings();
        autoBackup_->setFolder(s.backupFolder, s.backupKeep);
    };
    backupFolder();
    QObject::connect(settingsStore_.get(), &SettingsStore::changed, autoBackup_.get(),
                     backupFolder);
    autoBackup_->start();
}

void Program::showMainWindow() {
    form1_->setCloseHides([this] { return closesToTray(); });
    form1_->setBeforeEnd([this](std::function<void()> end) { return downloadBeforeEnd(end); });
    if (!(options_.startedForTray && trayPresent())) form1_->show();
    if (!rooms_.front()->autoDownload) return;
    // The archive opens once the window is up and the link start-up has had
    // its first reading, so neither start-up nor the first fetch waits.
    QTimer::singleShot(kAutoDownloadStartDelayMs, form1_.get(), [this] { startAutoDownload(); });
}

bool Program::trayPresent() const {
    return options_.trayPresent ? options_.trayPresent() : QSystemTrayIcon::isSystemTrayAvailable();
}

bool Program::closesToTray() const {
    if (!trayIcon_ || !trayIcon_->available() || !settingsStore_) return false;
    return settingsStore_->settings().closeToTray.value_or(options_.startedForTray);
}

bool Program::downloadBeforeEnd(std::function<void()> end) {
    // Before the downloads have started (and without any) the end is as before.
    if (!autoDownloadStarted_ || !settingsStore_) return false;
    const ProgramSettings& site = settingsStore_->settings();
    std::vector<AutoDownload*> downloads;
    for (auto& room : rooms_) {
        if (!room->autoDownload || !roomLimits(site, room->index).any()) continue;
        // One that does not answer is not waited for; one already under way is.
        if (!room->autoDownload->fetching() && !room->session->recorderAnswers()) continue;
        downloads.push_back(room->autoDownload.get());
    }
    if (downloads.empty()) return false;
    if (!closingDownload_) closingDownload_ = std::make_unique<ClosingDownload>();
    const auto telling = [this] {
        for (auto& room : rooms_)
            if (room->liveAlarms && room->liveAlarms->commandsRunning()) return true;
        return false;
    };
    if (!closingDownload_->start(downloads, options_.closingDownloadLimit, std::move(end), telling))
        return false;
    form1_->setCursor(Qt::BusyCursor);
    return true;
}

void Program::endOnSignal() {
    // A modal box (an error box at start-up, a file dialog) runs its own
    // loop, which quit() does not end before the main loop runs.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal) break;
    }
    if (closingDownload_) closingDownload_->cancel();
    if (form1_) form1_->endAtOnce();
    QCoreApplication::quit();
}

void Program::followHeartbeat() {
    if (!heartbeat_) {
        heartbeatTimer_ = std::make_unique<QtTimer>(0, false, [this] { heartbeat_->tick(); });
        heartbeat_ =
            std::make_unique<Heartbeat>(*heartbeatTimer_, clock(), [this] { sendHeartbeat(); });
    }
    // A changed interval counts from now; another setting saved changes nothing.
    heartbeat_->follow(heartbeatIntervalMs(settingsStore_->settings().heartbeatHours));
}

void Program::sendHeartbeat() {
    if (rooms_.empty() || !rooms_.front()->liveAlarms) return;
    std::vector<HeartbeatRoom> rooms;
    for (const RoomStatus& status : roomStatuses())
        rooms.push_back({status.name, status.latestTenths, status.latestAtUtc});
    rooms_.front()->liveAlarms->runSiteCommand(heartbeatEnvironment(rooms, nowUtc()));
}

void Program::startReadingWhereWatched() {
    const ProgramSettings& site = settingsStore_->settings();
    if (!site.readAtStart) return;
    for (auto& room : rooms_) {
        if (room->index >= site.rooms.size() || !site.rooms[room->index].limits.any()) continue;
        // The service reads it meanwhile: read once the room is taken back.
        if (room->servicePid) {
            room->readAfterService = true;
            continue;
        }
        if (!room->session->cyclicOn()) room->session->BitBtn8Click();
    }
}

const SerialPortList& Program::serialPorts() const {
    return options_.serialPorts ? *options_.serialPorts : systemPorts_;
}

void Program::choosePort() {
    PortPicker& picker = options_.portPicker ? *options_.portPicker : qtPortPicker_;
    // The device the line uses now, so the picker can select it.
    SerialLine& line = session().line();
    const std::string current = ComPort::devicePathFor(line.portName());
    // A line that is open and working: the picker offers to keep it.
    const bool inUse = line.connected() && !line.failed();
    picker.setPortInUse(inUse ? current : std::string());
    const std::optional<std::string> chosen = picker.pick(serialPorts(), current);
    if (!chosen) return;
    if (shown_ > 0) {
        // A further room's port is its own key of the settings: written as
        // "Ustawienia" writes it (two rooms on one port refused there), and
        // the room then runs on the new port (followRooms).
        ProgramSettings changed = settings().settings();
        const std::size_t index = shown().index;
        if (index >= changed.rooms.size()) return;
        changed.rooms[index].port = *chosen;
        if (const std::string error = settingsStore_->save(changed); !error.empty())
            errorBox().show(error);
        return;
    }
    PortMemory* memory = options_.portMemory;
    if (!memory) {
        if (!settingsMemory_) settingsMemory_ = std::make_unique<SettingsPortMemory>();
        memory = settingsMemory_.get();
    }
    // Kept even when it cannot be opened right now: once the cause is dealt
    // with (a group joined, another program closed), the next start finds it.
    memory->save(*chosen);
    // Another port is the window's own again (one the service holds comes
    // back through serviceHolds), with the reading the service held up.
    const bool wasService = shown().servicePid.has_value();
    if (wasService) endServiceRoom(shown());
    session().switchPort(*chosen);
    if (wasService) resumeRoom(shown());
    if (!memory->lastSaveKept()) {
        ErrorBox& box = options_.errorBox ? *options_.errorBox : qtErrorBox_;
        box.show(portNotRememberedText(*chosen, memory->place()));
    }
}

bool Program::offerPortChoice() {
    if (rooms_.empty() || session().line().connected() || serialPorts().ports().empty())
        return false;
    // The port is there, only the watch service has it: no other port to choose.
    if (shown().servicePid) return false;
    choosePort();
    return true;
}

void Program::startWatch() {
    if (!form1_ || watchStarted_) return;
    watchStarted_ = true;
    settings();
    startRooms();

    TrayHandlers handlers;
    handlers.showWindow = [this] {
        form1_->showNormal();
        form1_->raise();
        form1_->activateWindow();
    };
    handlers.readNow = [this] { session().BitBtn1Click(); };
    handlers.toggleCyclic = [this] { session().BitBtn8Click(); };
    handlers.showArchive = [this] {
        if (openArchiveWindow_) openArchiveWindow_();
    };
    handlers.showSettings = [this] { showSettings(); };
    handlers.showRooms = [this] { showRoomsOverview(); };
    handlers.showRoom = [this](std::size_t index) { showRoom(index); };
    // As the close button does: the line, then the main window, which ends the program.
    handlers.quit = [this] { form1_->BitBtn3Click(); };
    trayIcon_ = std::make_unique<TrayIcon>(std::move(handlers), options_.locale.decimalSeparator,
                                           nullptr, options_.trayPresent);
    trayIcon_->setCyclic(session().cyclicOn());

    for (auto& room : rooms_) startRoomWatch(*room);
    startReadingWhereWatched();
    followHeartbeat();
    QObject::connect(settingsStore_.get(), &SettingsStore::changed, form1_.get(),
                     [this] { followHeartbeat(); });
    if (rooms_.size() > 1) {
        QStringList names;
        for (const auto& room : rooms_) names << QString::fromStdString(room->name);
        trayIcon_->setRoomChoice(names, shown_);
    }
    // Also a room the service was found holding before the tray was made.
    roomsChanged();

    // Bad values in a hand-edited file: told once, not as a box in the way
    // of the start-up; "Ustawienia" names them until the settings are saved.
    if (!settingsStore_->problems().empty()) {
        QStringList lines;
        for (const std::string& problem : settingsStore_->problems()) {
            lines << QString::fromStdString(problem);
            logError(problem);
        }
        notifier().notify(
            QStringLiteral("Kalorvis: błędne ustawienia"),
            lines.join('\n') + QStringLiteral("\nPopraw je w oknie „Ustawienia” (menu ikony w "
                                              "zasobniku)."),
            DesktopNotifier::Urgency::Normal);
    }
}

void Program::startRoomWatch(ProgramRoom& room) {
    // One room: the tray follows its alarms as it always did; several: the
    // tray shows the worst room (roomsChanged).
    const bool one = rooms_.size() == 1;
    LiveAlarms::Channels channels;
    channels.notifier = &notifier();
    channels.tray = one ? trayIcon_.get() : nullptr;
    channels.archive = [this] { return archiveAccess().archive(); };
    channels.archiveError = [this] { return archiveAccess().error(); };
    ProgramRoom* bound = &room;
    channels.archiveRoom = [this, bound](Archive& archive) {
        return archiveRoomOf(*bound, archive);
    };
    channels.nowUtc = options_.nowUtc;
    if (!channels.nowUtc) channels.nowUtc = [this] { return clock().utcSeconds(); };
    channels.commandTimeout = options_.alarmCommandTimeout;
    room.liveAlarms = std::make_unique<LiveAlarms>(
        settingsStore_->settings(), options_.locale.decimalSeparator, channels, room.index);
    LiveAlarms* alarms = room.liveAlarms.get();
    // The service watches a room whose port it holds: the window does not.
    alarms->cyclic(room.session->cyclicOn() && !room.servicePid);

    ProgramRoom* watched = &room;
    QObject::connect(room.session.get(), &RecorderSession::readingCompleted, alarms,
                     [this, watched, alarms](qint64 value) {
                         watched->latestAtUtc = nowUtc();
                         alarms->reading(value);
                         roomsChanged();
                     });
    QObject::connect(room.session.get(), &RecorderSession::cyclicSwitched, alarms,
                     [this, watched, alarms](bool on) {
                         alarms->cyclic(on && !watched->servicePid);
                         if (trayIcon_ && &shown() == watched) trayIcon_->setCyclic(on);
                         roomsChanged();
                     });
    QObject::connect(alarms, &LiveAlarms::alarmShown, form1_.get(),
                     [this, watched](const QString& text) {
                         if (&shown() == watched) form1_->showAlarm(text);
                         roomsChanged();
                     });
    QObject::connect(settingsStore_.get(), &SettingsStore::changed, alarms,
                     [this, alarms] { alarms->settingsChanged(settingsStore_->settings()); });
    // A failing alarm command is told in the archive window's status too.
    QObject::connect(alarms, &LiveAlarms::commandStatusChanged, alarms,
                     [this] { refreshArchiveStatus(); });
    // What a download showed that no live alarm saw: raised once.
    if (room.autoDownload) {
        QObject::connect(
            room.autoDownload.get(), &AutoDownload::merged, alarms,
            [this, alarms](qint64 archiveRoom, qint64 source, bool hasNewest, qint64 newest) {
                if (Archive* archive = archiveAccess().archive())
                    alarms->logMerged(*archive, archiveRoom, source,
                                      hasNewest ? std::optional<WallMinute>(newest) : std::nullopt,
                                      true);
                refreshArchiveStatus();
            });
    }
}

void Program::startRooms() {
    if (roomsStarted_ || rooms_.empty()) return;
    roomsStarted_ = true;
    const ProgramSettings& site = settings().settings();
    const std::vector<RoomPlan> plans = roomPlans(site);
    // Connected before any room's alarms follow the settings, so they find
    // their room at its new place.
    QObject::connect(settingsStore_.get(), &SettingsStore::changed, form1_.get(),
                     [this] { followRooms(); });
    rooms_.front()->name = plans.front().name;
    if (plans.size() < 2) return;
    for (std::size_t i = 1; i < plans.size(); ++i) addRoom(i, plans[i].name, plans[i].port);
    roomChoicesChanged();
}

void Program::roomChoicesChanged() {
    const bool several = rooms_.size() > 1;
    // The caption, the alarm line and the tray's choice of the room shown.
    showRoom(shown_);
    if (several)
        form1_->logViewActions().setRoomsOpener([this] { showRoomsOverview(); });
    else
        form1_->logViewActions().setRoomsOpener({});
    if (trayIcon_ && !several) trayIcon_->showRooms({}, nowUtc());
    roomsChanged();
    if (roomsOverview_ && roomsOverview_->isVisible())
        roomsOverview_->showRooms(roomStatuses(), nowUtc());
}

void Program::followRooms() {
    const std::vector<RoomPlan> plans = roomPlans(settingsStore_->settings());
    bool same = plans.size() == rooms_.size();
    for (std::size_t i = 0; same && i < plans.size(); ++i) {
        same = plans[i].name == rooms_[i]->name && (i == 0 || plans[i].port == rooms_[i]->port);
    }
    if (same) return;
    ProgramRoom* shownBefore = &shown();
    const std::string shownName = shownBefore->name;
    // The further rooms that stay, by name and port; the rest are let go.
    std::vector<std::unique_ptr<ProgramRoom>> old;
    for (std::size_t i = 1; i < rooms_.size(); ++i) old.push_back(std::move(rooms_[i]));
    rooms_.resize(1);
    rooms_.front()->name = plans.front().name;
    shown_ = 0;
    std::vector<std::unique_ptr<ProgramRoom>> kept;
    for (std::size_t i = 1; i < plans.size(); ++i) {
        const auto same_room = std::find_if(old.begin(), old.end(), [&](const auto& room) {
            return room && room->name == plans[i].name && room->port == plans[i].port;
        });
        if (same_room == old.end()) {
            addRoom(i, plans[i].name, plans[i].port);
            continue;
        }
        std::unique_ptr<ProgramRoom> room = std::move(*same_room);
        room->index = i;
        if (room->liveAlarms) room->liveAlarms->setRoomIndex(i);
        if (room.get() == shownBefore) shown_ = rooms_.size();
        rooms_.push_back(std::move(room));
    }
    // A room moved to another port is shown again on its new one.
    if (shown_ == 0 && shownBefore != rooms_.front().get()) {
        for (std::size_t i = 1; i < rooms_.size(); ++i)
            if (rooms_[i]->name == shownName) shown_ = i;
    }
    // The main window leaves a room let go before it goes.
    roomChoicesChanged();
    for (auto& room : old) {
        if (!room) continue;
        room->autoDownload.reset();
        room->liveAlarms.reset();
        room->session->shutDown();
    }
}

void Program::addRoom(std::size_t index, const std::string& name, const std::string& port) {
    auto room = std::make_unique<ProgramRoom>();
    room->index = index;
    room->name = name;
    room->port = port;
    room->hasPort = !port.empty();
    auto makeLine = [this, port](UiDispatcher& dispatcher) {
        if (options_.makeRoomLine) return options_.makeRoomLine(dispatcher, port);
        return std::unique_ptr<SerialLine>(std::make_unique<ComPort>(port, dispatcher));
    };
    room->session = std::make_unique<RecorderSession>(RecorderSessionServices{
        errorBox(),
        clock(),
        options_.locale,
        makeLine,
        &serialPorts(),
    });
    if (rooms_.front()->autoDownload) {
        startRoomDownloads(*room);
        // Started with the others, or at once when they already are.
        if (autoDownloadStarted_) startRoomSchedule(*room);
    }
    ProgramRoom& added = *room;
    rooms_.push_back(std::move(room));
    watchForService(added);
    // Its link start-up, as the main window's create handler runs the first
    // room's; a room without a port is shown, never opened.
    if (added.hasPort) added.session->FormCreate();
    if (watchStarted_ && trayIcon_) startRoomWatch(added);
}

void Program::showRoom(std::size_t index) {
    if (index >= rooms_.size() || !form1_) return;
    shown_ = index;
    ProgramRoom& room = shown();
    form1_->showSession(*room.session,
                        rooms_.size() > 1 ? QString::fromStdString(room.name) : QString());
    form1_->showAlarm(room.servicePid   ? serviceRoomLine(room)
                      : room.liveAlarms ? room.liveAlarms->shownAlarmText()
                                        : QString());
    if (trayIcon_) {
        trayIcon_->setCyclic(room.session->cyclicOn());
        QStringList names;
        for (const auto& each : rooms_) names << QString::fromStdString(each->name);
        trayIcon_->setRoomChoice(names, shown_);
    }
    refreshArchiveStatus();
}

std::optional<RoomId> Program::archiveRoomOf(ProgramRoom& room, Archive& archive) {
    if (room.archiveRoom) return room.archiveRoom;
    const std::vector<RoomSettings>& rooms = settings().settings().rooms;
    const std::string name = room.index < rooms.size() ? rooms[room.index].name : room.name;
    room.archiveRoom = archive.roomFor(name, room.index == 0);
    return room.archiveRoom;
}

std::int64_t Program::nowUtc() const {
    return options_.nowUtc ? options_.nowUtc() : clock().utcSeconds();
}

RoomStatus Program::roomStatus(const ProgramRoom& room) const {
    RoomStatus status;
    status.name = room.name;
    status.limits =
        roomLimits(settingsStore_ ? settingsStore_->settings() : ProgramSettings{}, room.index);
    if (const auto value = room.session->latestReading())
        status.latestTenths = static_cast<std::int32_t>(*value / kTenThousandthsPerTenth);
    status.latestAtUtc = room.latestAtUtc;
    SerialLine& line = room.session->line();
    if (!room.hasPort || !line.connected() || line.failed()) {
        status.condition = RoomCondition::PortMissing;
    } else if (room.liveAlarms && !room.liveAlarms->lasting().empty()) {
        const std::vector<AlarmEvent> lasting = room.liveAlarms->lasting();
        const bool silent = lasting.front().kind == AlarmEvent::Kind::Silent;
        status.condition = silent ? RoomCondition::Silent : RoomCondition::Alarm;
        status.alarmSinceUtc = lasting.front().sinceUtc;
    } else if (room.liveAlarms && room.liveAlarms->cyclicOn()) {
        status.condition = RoomCondition::InRange;
    } else {
        status.condition = RoomCondition::NotWatched;
    }
    if (room.servicePid) serviceRoomStatus(room, status);
    if (room.autoDownload) {
        status.lastDownloadUtc = room.autoDownload->lastDownloadUtc();
        const std::optional<std::int64_t> newest = room.autoDownload->newestSample();
        // Counted on the recorder's own clock: one ahead fills up later by
        // the computer's.
        const std::int64_t recorderNow =
            wallSecondsNow(clock()) + room.autoDownload->recorderAheadSeconds();
        status.hoursUntilMemoryFull = hoursUntilMemoryFull(
            newest ? std::optional<WallMinute>(*newest / 60) : std::nullopt, recorderNow / 60);
    }
    return status;
}

std::vector<RoomStatus> Program::roomStatuses() const {
    std::vector<RoomStatus> statuses;
    statuses.reserve(rooms_.size());
    for (const auto& room : rooms_) statuses.push_back(roomStatus(*room));
    return statuses;
}

void Program::roomsChanged() {
    if (rooms_.size() < 2) {
        // One room's tray follows its live alarms, unless the service holds
        // the room: then it shows the room's status as a room of several.
        if (trayIcon_ && !rooms_.empty() && rooms_.front()->servicePid)
            trayIcon_->showRooms(roomStatuses(), nowUtc());
        return;
    }
    const bool overviewShown = roomsOverview_ && roomsOverview_->isVisible();
    if (!trayIcon_ && !overviewShown) return;
    const std::vector<RoomStatus> statuses = roomStatuses();
    const std::int64_t now = nowUtc();
    if (trayIcon_) trayIcon_->showRooms(statuses, now);
    if (overviewShown) roomsOverview_->showRooms(statuses, now);
}

void Program::showRoomsOverview() {
    if (!form1_) return;
    if (!roomsOverview_) {
        roomsOverview_ = new RoomsOverview(options_.locale.decimalSeparator, form1_.get());
        QObject::connect(roomsOverview_, &RoomsOverview::roomChosen, form1_.get(), [this](int row) {
            showRoom(static_cast<std::size_t>(row));
            form1_->showNormal();
            form1_->raise();
            form1_->activateWindow();
        });
    }
    roomsOverview_->showRooms(roomStatuses(), nowUtc());
    roomsOverview_->show();
    roomsOverview_->raise();
    roomsOverview_->activateWindow();
}

void Program::showSettings() {
    if (!form1_) return;
    settings();
    if (!settingsDialog_) {
        settingsDialog_ = new SettingsDialog(*settingsStore_, form1_.get());
        settingsDialog_->setWindowFlag(Qt::Window);
        // A room's port through the port picker of Ctrl+P; a renamed room's
        // records follow it in the program's archive.
        settingsDialog_->setPortChooser([this](const std::string& current) {
            PortPicker& picker = options_.portPicker ? *options_.portPicker : qtPortPicker_;
            picker.setPortInUse({});
            return picker.pick(serialPorts(), current);
        });
        settingsDialog_->setArchive([this] { return archive_->archive(); });
        settingsDialog_->setAutostart(
            options_.autostartPath.empty() ? autostartEntryPath() : options_.autostartPath,
            options_.programPath.empty() ? QCoreApplication::applicationFilePath().toStdString()
                                         : options_.programPath,
            options_.startedForTray);
    }
    if (!settingsDialog_->isVisible()) settingsDialog_->load();
    settingsDialog_->show();
    settingsDialog_->raise();
    settingsDialog_->activateWindow();
}

// Other code uses settingsStore_ directly, which works only after this has been called once. An
// empty path means the store's default file.
SettingsStore& Program::settings() {
    if (!settingsStore_) {
        settingsStore_ = options_.settingsPath.empty()
                             ? std::make_unique<SettingsStore>()
                             : std::make_unique<SettingsStore>(options_.settingsPath);
    }
    return *settingsStore_;
}

DesktopNotifier& Program::notifier() {
    if (options_.notifier) return *options_.notifier;
    if (!ownNotifier_) ownNotifier_ = std::make_unique<DesktopNotifier>();
    return *ownNotifier_;
}

QString Program::archiveStatusText() const {
    QStringList parts;
    if (rooms_.size() > 1) {
        // Every room's downloads, each under its name.
        for (const auto& room : rooms_) {
            parts << QString::fromStdString(room->name) + ':';
            parts << (room->autoDownload
                          ? room->autoDownload->statusText()
                          : QStringLiteral("Automatyczne pobieranie jest wyłączone."));
        }
    } else {
        AutoDownload* download = rooms_.empty() ? nullptr : rooms_.front()->autoDownload.get();
        parts << (download ? download->statusText()
                           : QStringLiteral("Automatyczne pobieranie jest wyłączone."));
    }
    if (autoBackup_) {
        if (const QString backup = autoBackup_->statusText(); !backup.isEmpty()) parts << backup;
    }
    for (const auto& room : rooms_) {
        if (!room->liveAlarms) continue;
        if (const QString command = room->liveAlarms->commandStatusText(); !command.isEmpty())
            parts << command;
        if (const QString found = room->liveAlarms->findingsText(); !found.isEmpty())
            parts << found;
    }
    return parts.join(QLatin1Char('\n'));
}

void Program::refreshArchiveStatus() const {
    if (ArchiveWindow* window = archiveWindows_ ? archiveWindows_->window() : nullptr)
        window->setAutoDownloadStatus(archiveStatusText());
}

const Clock& Program::clock() const {
    return options_.clock ? *options_.clock : static_cast<const Clock&>(systemClock_);
}

ErrorBox& Program::errorBox() {
    return options_.errorBox ? *options_.errorBox : static_cast<ErrorBox&>(qtErrorBox_);
}

void Program::wireArchiveWindow(ArchiveWindow& window) {
    window.addAction(QStringLiteral("Ustawienia..."), [this] { showSettings(); });
    if (!reportActions_) {
        reportActions_ = std::make_unique<ReportActions>(*archive_, errorBox(), clock(), [this] {
            return ReportSurroundings{settings().settings(),
                                      rooms_.front()->session->line().portName(),
                                      settings().problems()};
        });
    }
    // The report of the room shown; with several rooms also the site's.
    window.addAction(ReportActions::kSaveText, [this, &window] {
        reportActions_->saveAsPdf(&window, window.shownPeriod(), window.shownRoomChoice());
    });
    window.addAction(ReportActions::kPrintText, [this, &window] {
        reportActions_->print(&window, window.shownPeriod(), window.shownRoomChoice());
    });
    window.addAction(
        ReportActions::kSiteSaveText,
        [this, &window] {
            reportActions_->saveSiteAsPdf(&window, window.shownPeriod(), window.rooms());
        },
        true);

    // The site's rooms: the window shows one of them, judged by its limits.
    window.setRooms(settings().settings().rooms);
    QObject::connect(settingsStore_.get(), &SettingsStore::changed, &window,
                     [this, &window] { window.setRooms(settingsStore_->settings().rooms); });
    // "Pomieszczenia..." of the archive window.
    QObject::connect(&window, &ArchiveWindow::roomsOverviewRequested, &window,
                     [this] { showRoomsOverview(); });
    window.setAutoDownloadStatus(archiveStatusText());
    const auto showStatus = [this, &window] { window.setAutoDownloadStatus(archiveStatusText()); };
    for (auto& room : rooms_) {
        if (room->autoDownload)
            QObject::connect(room->autoDownload.get(), &AutoDownload::statusChanged, &window,
                             showStatus);
    }
    if (autoBackup_)
        QObject::connect(autoBackup_.get(), &AutoBackup::statusChanged, &window, showStatus);
    // What the window's import brought that no live alarm saw: raised once
    // by the live alarms of the room it went into, as a download's is.
    QObject::connect(
        &window, &ArchiveWindow::filesMerged, &window,
        [this, showStatus](qint64 archiveRoom, qint64 source, bool hasNewest, qint64 newest) {
            Archive* archive = archiveAccess().archive();
            if (!archive) return;
            for (auto& room : rooms_) {
                if (!room->liveAlarms || archiveRoomOf(*room, *archive) != archiveRoom) continue;
                room->liveAlarms->logMerged(
                    *archive, archiveRoom, source,
                    hasNewest ? std::optional<WallMinute>(newest) : std::nullopt, false);
            }
            showStatus();
        });
}

}  // namespace kalorvis
