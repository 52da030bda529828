#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/archive/archive_access.h"
#include "app/archive/auto_backup.h"
#include "app/archive/auto_download.h"
#include "app/recorder/form1_main_window.h"
#include "app/recorder/port_memory.h"
#include "app/recorder/port_picker.h"
#include "app/recorder/recorder_session.h"
#include "app/recorder/report_file_dialogs.h"
#include "app/shared/application_title.h"
#include "app/shared/error_box.h"
#include "app/shared/timing.h"
#include "app/shell/program_room.h"
#include "platform/clock.h"
#include "platform/locale_info.h"
#include "platform/serial_port_list.h"
#include "watch/room_status.h"

namespace kalorvis {

// The box shown when the port chosen in the picker cannot be remembered.
std::string portNotRememberedText(const std::string& port, const std::string& place);
class ArchiveAccess;
class ArchiveWindow;
class ArchiveWindowHost;
class ClosingDownload;
class DesktopNotifier;
class Heartbeat;
class ReportActions;
class LiveAlarms;
class QtTimer;
class RoomsOverview;
class SettingsDialog;
class SettingsStore;
class TrayIcon;

// The program's windows and what they share, from start-up to the end:
// the application title, the error box, the file dialogs, the recorder's
// session and the seven windows Form1 to Form7 that show it; the archive,
// its automatic downloads and the watch, which listen to the session. The
// QApplication must exist first.
class Program {
  public:
    struct Options {
        LocaleInfo locale = LocaleInfo::fromCurrentLocale();
        // The serial line ComPort1; when empty, the real port named portName.
        std::function<std::unique_ptr<SerialLine>(UiDispatcher&)> makeLine;
        std::string portName = "COM1";
        // The further rooms' lines, given their ports; when empty, the real
        // ports of the settings.
        std::function<std::unique_ptr<SerialLine>(UiDispatcher&, const std::string& port)>
            makeRoomLine;
        // The ports present, the port picker and where the chosen port is
        // kept, instead of the system's, the dialog and the settings file.
        const SerialPortList* serialPorts = nullptr;
        PortPicker* portPicker = nullptr;
        PortMemory* portMemory = nullptr;
        // Error box and dialogs to use instead of the on-screen ones (tests).
        ErrorBox* errorBox = nullptr;
        ReportFileDialogs* dialogs = nullptr;
        const Clock* clock = nullptr;
        // Every download kept in the archive and automatic downloads (main()
        // turns them on; tests that want them give their own files).
        bool useArchive = false;
        // The archive and the settings file; empty: the user's own.
        std::string archivePath;
        std::string settingsPath;
        // Tests only: automatic downloads every this many seconds instead of
        // the settings' hours (0: the settings decide); needs useArchive.
        std::int64_t autoDownloadEverySeconds = 0;
        // The watch (startWatch): the settings file and the archive, when not
        // the user's own; the notifier (tests: one on a private bus); the
        // alarms' clock (UTC seconds) and how long an alarm command may run.
        DesktopNotifier* notifier = nullptr;
        std::function<std::int64_t()> nowUtc;
        std::chrono::milliseconds alarmCommandTimeout = std::chrono::seconds(30);
        // Started with --tray (the autostart entry): the main window starts
        // hidden where a tray exists, and closing it hides it unless the
        // settings say otherwise.
        bool startedForTray = false;
        // Whether the desktop has a tray (tests: their own); empty: Qt's answer.
        std::function<bool()> trayPresent;
        // The autostart entry "Ustawienia" writes, and the program it starts;
        // empty: the user's own entry and this program.
        std::string autostartPath;
        std::string programPath;
        // The longest the end waits for the rooms' last downloads.
        std::chrono::milliseconds closingDownloadLimit{kClosingDownloadLimitMs};
        // How often a room whose port the watch service holds is read again
        // from the archive.
        std::chrono::milliseconds serviceFollowInterval = std::chrono::minutes(1);
    };

    explicit Program(Options options);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Start-up: title empty, then the recorder's session and Form1 showing
    // it (its create handler runs the link start-up; a failure is shown in
    // the error box right then, before the main window is shown). Form2 to
    // Form7 are made hidden on their first use, as they were at start-up.
    void createWindows();
    // Shows the main window; started for the tray where a tray exists, it
    // stays hidden there (the rest of the start-up as with the window shown).
    void showMainWindow();
    // Closing the main window now hides it to the tray instead of ending.
    bool closesToTray() const;
    // Ending from the window or the tray: every watched room (limits set)
    // whose automatic download is on and whose recorder answers, and whose
    // archive's newest sample is at least its interval old, is downloaded
    // quietly first, all at once, then end runs (at most
    // Options::closingDownloadLimit later). Returns false when nothing is
    // awaited: the program ends now, as it always did.
    bool downloadBeforeEnd(std::function<void()> end);
    // SIGTERM and SIGINT: any modal box ends, and the program ends at once,
    // never waiting for the downloads of the end.
    void endOnSignal();

    // The port picker: the user chooses one of the serial ports present; the
    // line is switched to it (closed, then the link start-up runs on it) and
    // it is remembered for the next start. A cancel changes nothing.
    void choosePort();
    // After a start-up that could not open the line: the port picker, when
    // the machine has serial ports at all. Returns whether it was shown.
    bool offerPortChoice();

    // The archive's automatic downloads of the room the main window shows
    // and their status; null without the archive.
    AutoDownload* autoDownload() { return rooms_.empty() ? nullptr : shown().autoDownload.get(); }
    // The daily copy of the archive (settings' [backup]); null as above.
    AutoBackup* autoBackup() { return autoBackup_.get(); }
    ArchiveAccess& archiveAccess() { return *archive_; }
    // "Archiwum pomiarów" (after createWindows).
    ArchiveWindowHost& archiveWindows() { return *archiveWindows_; }
    // The watch of the room, after createWindows: the settings, the tray icon
    // (where the desktop has a tray) and the live alarms on every completed
    // reading. Bad values in the settings file are told once, as a
    // notification (and on stderr), and named in "Ustawienia".
    void startWatch();
    // The heartbeat now: the site's alarm command with every room's latest
    // reading (KALORVIS_EVENT=heartbeat); the heartbeat's timer calls it
    // when [alarm] heartbeat_hours says it is due.
    void sendHeartbeat();
    // "Ustawienia" (from the tray menu, and for the archive window's button).
    void showSettings();
    // What the tray's "Archiwum pomiarów..." opens.
    void setArchiveWindowOpener(std::function<void()> open) {
        openArchiveWindow_ = std::move(open);
    }
    SettingsStore* settingsStore() { return settingsStore_.get(); }
    // The live alarms of the room the main window shows; null before startWatch.
    LiveAlarms* liveAlarms() { return rooms_.empty() ? nullptr : shown().liveAlarms.get(); }
    TrayIcon* trayIcon() { return trayIcon_.get(); }
    SettingsDialog* settingsDialog() { return settingsDialog_; }

    ApplicationTitle& title() { return title_; }
    QtErrorBox& qtErrorBox() { return qtErrorBox_; }
    QtPortPicker& qtPortPicker() { return qtPortPicker_; }
    // The recorder's session of the room the main window shows, after
    // createWindows.
    RecorderSession& session() { return *shown().session; }

    // The rooms of the site, after createWindows: the first room at once
    // (the one recorder of a one-room site), the others once the settings
    // have been read (startRooms, which startWatch and the automatic
    // download's start run). Each is read, downloaded and watched on its own.
    void startRooms();
    std::size_t roomCount() const { return rooms_.size(); }
    ProgramRoom& room(std::size_t index) { return *rooms_.at(index); }
    // The room the main window shows, and switching it (its name then in
    // the caption; the others keep being read and watched).
    std::size_t shownRoom() const { return shown_; }
    void showRoom(std::size_t index);
    // Every room as it stands now, in the settings' order.
    std::vector<RoomStatus> roomStatuses() const;
    // "Pomieszczenia" (the tray, the pane's menu, the archive window).
    void showRoomsOverview();
    RoomsOverview* roomsOverview() { return roomsOverview_; }
    bool hasMainWindow() const { return form1_ != nullptr; }
    TForm1& form1() { return *form1_; }
    // The secondary windows, each made (hidden) on its first use.
    TForm2& form2();
    TForm3& form3();
    TForm4& form4();
    TForm5& form5();
    TForm6& form6();
    TForm7& form7();

  private:
    ProgramRoom& shown() const { return *rooms_[shown_]; }
    // A further room's session on its own port, its downloads and, once the
    // watch runs, its alarms.
    void addRoom(std::size_t index, const std::string& name, const std::string& port);
    // "Ustawienia" saved: the rooms follow the settings' rooms. A further
    // room whose name and port stay goes on as it was (its cyclic reading,
    // its alarms); one added starts, one removed or changed is let go.
    void followRooms();
    // The tray's and the pane's room choices, after the rooms changed.
    void roomChoicesChanged();
    void startRoomDownloads(ProgramRoom& room);
    // Its schedule, on the room's own interval, following "Ustawienia".
    void startRoomSchedule(ProgramRoom& room);
    void startRoomWatch(ProgramRoom& room);
    // Where limits are set (and the settings do not say no), cyclic reading
    // starts with the watch; a recorder that does not answer is then a silence.
    void startReadingWhereWatched();
    bool trayPresent() const;
    // Something of a room changed: the tray's worst room and the overview.
    void roomsChanged();
    RoomStatus roomStatus(const ProgramRoom& room) const;
    // The archive room of a settings room: bound once per run, by the
    // archive's one rule (roomFor), so a rename while it runs moves nothing.
    std::optional<RoomId> archiveRoomOf(ProgramRoom& room, Archive& archive);
    // The rooms whose port the watch service holds (app/shell/service_rooms.cpp).
    void watchForService(ProgramRoom& room);
    bool serviceHolds(ProgramRoom& room);
    void followService(ProgramRoom& room);
    void showServiceRoom(ProgramRoom& room);
    void takeRoomBack(ProgramRoom& room);
    void endServiceRoom(ProgramRoom& room);
    void resumeRoom(ProgramRoom& room);
    QString serviceRoomLine(const ProgramRoom& room) const;
    void serviceRoomStatus(const ProgramRoom& room, RoomStatus& status) const;
    // The service's downloads of a room it holds, for the room's AutoDownload.
    static std::optional<AutoDownload::DownloadsElsewhere> serviceDownloads(
        const ProgramRoom& room);
    std::int64_t nowUtc() const;
    const SerialPortList& serialPorts() const;
    // Off the start-up path: opens the archive, reads the settings and
    // starts the automatic downloads.
    void startAutoDownload();
    // The settings, read from the file on first use.
    SettingsStore& settings();
    // The archive window's buttons, limits and status, once it is made.
    void wireArchiveWindow(ArchiveWindow& window);
    ErrorBox& errorBox();
    // The tests' notifier, or the program's own, made on first use.
    DesktopNotifier& notifier();
    // The archive window's status line: the automatic download's and the
    // daily copy's.
    QString archiveStatusText() const;
    // That text into the archive window's status, when the window is made.
    void refreshArchiveStatus() const;
    // The injected clock, or the system's.
    const Clock& clock() const;

    Options options_;
    SystemClock systemClock_;
    ApplicationTitle title_;
    QtErrorBox qtErrorBox_{title_};
    QtReportFileDialogs qtDialogs_;
    SystemSerialPorts systemPorts_;
    QtPortPicker qtPortPicker_;
    std::unique_ptr<SettingsPortMemory> settingsMemory_;
    std::function<void()> openArchiveWindow_;

    // The rooms, each with its recorder; they outlive the windows that show them.
    std::vector<std::unique_ptr<ProgramRoom>> rooms_;
    std::size_t shown_ = 0;
    bool roomsStarted_ = false;
    bool watchStarted_ = false;
    // Every [alarm] heartbeat_hours (watch/heartbeat.h); stopped while that is 0.
    std::unique_ptr<QtTimer> heartbeatTimer_;
    std::unique_ptr<Heartbeat> heartbeat_;
    void followHeartbeat();
    bool autoDownloadStarted_ = false;
    RoomsOverview* roomsOverview_ = nullptr;  // a child of Form1, made on first use
    // Destroyed in reverse: the secondary windows first, the main window last.
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<TForm4> form4_;
    std::unique_ptr<TForm5> form5_;
    std::unique_ptr<TForm6> form6_;
    std::unique_ptr<TForm7> form7_;
    // When the window set was made (the clock's monotonic time): Form2's
    // animation runs from then, whenever the window itself is made.
    std::int64_t windowsMadeMs_ = 0;
    const Clock* clock_ = &systemClock_;

    // Every download goes into the archive, opened on first use.
    std::unique_ptr<ArchiveAccess> archive_;
    // "Archiwum pomiarów", made when first opened; gone before the archive.
    std::unique_ptr<ArchiveWindowHost> archiveWindows_;
    std::unique_ptr<AutoBackup> autoBackup_;
    // The watch; gone before the windows it points at.
    std::unique_ptr<SettingsStore> settingsStore_;
    std::unique_ptr<DesktopNotifier> ownNotifier_;
    std::unique_ptr<TrayIcon> trayIcon_;
    SettingsDialog* settingsDialog_ = nullptr;  // a child of Form1
    // The archive window's "Raport PDF..." and "Drukuj...".
    std::unique_ptr<ReportActions> reportActions_;
    // The rooms' downloads before the end, made when the end is asked for.
    std::unique_ptr<ClosingDownload> closingDownload_;
};

}  // namespace kalorvis
