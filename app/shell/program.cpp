#include "app/shell/program.h"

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
#include "app/watch/desktop_notifier.h"
#include "app/watch/live_alarms.h"
#include "app/watch/settings_dialog.h"
#include "app/watch/settings_store.h"
#include "app/watch/tray_icon.h"
#include "platform/com_port.h"
#include "platform/error_log.h"
#include "platform/widgets/qt_timer.h"
#include "watch/program_settings.h"

#include <QTimer>

namespace kalorvis {

std::string portNotRememberedText(const std::string& port, const std::string& place) {
    return "Nie można zapamiętać wybranego portu " + port +
           (place.empty() ? std::string() : ": nie da się zapisać pliku " + place) + ".\nPort " +
           port +
           " jest używany teraz, ale przy następnym uruchomieniu trzeba go wybrać ponownie "
           "albo podać w wierszu poleceń (kalorvis PORT).";
}

Program::Program(Options options)
    : options_(std::move(options)),
      archive_(std::make_unique<ArchiveAccess>(
          options_.archivePath.empty() ? Archive::defaultPath() : options_.archivePath)) {}

Program::~Program() {
    autoBackup_.reset();
    autoDownload_.reset();
    // The watch first: it points at the main window and the tray.
    liveAlarms_.reset();
    trayIcon_.reset();
    // The line first, so no line event can reach a window that is already
    // gone; the session itself goes after the windows that show it.
    if (session_) session_->shutDown();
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
    session_ = std::make_unique<RecorderSession>(RecorderSessionServices{
        errorBox(),
        clock,
        options_.locale,
        makeLine,
        &serialPorts(),
    });
    Form1Services services{
        title_,
        errorBox(),
        options_.dialogs ? *options_.dialogs : static_cast<ReportFileDialogs&>(qtDialogs_),
        clock,
        options_.locale,
        *session_,
        &serialPorts(),
        [this] { choosePort(); },
    };
    form1_ = std::make_unique<TForm1>(std::move(services));
    qtErrorBox_.setParentWindow(form1_.get());
    qtDialogs_.setParentWindow(form1_.get());
    qtPortPicker_.setParentWindow(form1_.get());
    // Form1's create handler: the link start-up. Timer4's first tick can only
    // be handled once the event loop runs, when all seven windows exist.
    form1_->FormCreate();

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
    autoDownload_ = std::make_unique<AutoDownload>(
        *archive_, clock, [this] { return session_->fetchLogQuietly(); },
        [this] { return session_->line().portName(); }, DownloadSchedule::kDefaultHours);
    if (options_.autoDownloadEverySeconds > 0) {
        autoDownload_->setIntervalSeconds(options_.autoDownloadEverySeconds);
    }
    session_->setDownloadKeeper(
        [this](const LogTransfer& transfer, std::span<const std::uint8_t> raw, bool quiet) {
            return autoDownload_->keep(transfer, raw, quiet);
        });
    session_->setQuietFailureHandler([this](QuietDownloadFailure why, const std::string& detail) {
        autoDownload_->quietFailed(why, detail);
    });
    autoBackup_ = std::make_unique<AutoBackup>(
        archive_->path(), clock, [this](const QString& summary, const QString& body) {
            notifier().notify(summary, body, DesktopNotifier::Urgency::Normal);
        });
}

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

void Program::startAutoDownload() {
    if (!autoDownload_) return;
    if (options_.autoDownloadEverySeconds <= 0) {
        autoDownload_->setIntervalHours(settings().settings().firstRoom().downloadEveryHours);
        // "Ustawienia" changes the interval while the program runs.
        QObject::connect(settingsStore_.get(), &SettingsStore::changed, autoDownload_.get(),
                         [this] {
                             autoDownload_->setIntervalHours(
                                 settingsStore_->settings().firstRoom().downloadEveryHours);
                         });
    }
    autoDownload_->start();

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
    form1_->show();
    if (!autoDownload_) return;
    // The archive opens once the window is up and the link start-up has had
    // its first reading, so neither start-up nor the first fetch waits.
    QTimer::singleShot(kAutoDownloadStartDelayMs, form1_.get(), [this] { startAutoDownload(); });
}

const SerialPortList& Program::serialPorts() const {
    return options_.serialPorts ? *options_.serialPorts : systemPorts_;
}

void Program::choosePort() {
    PortPicker& picker = options_.portPicker ? *options_.portPicker : qtPortPicker_;
    // The device the line uses now, so the picker can select it.
    SerialLine& line = session_->line();
    const std::string current = ComPort::devicePathFor(line.portName());
    // A line that is open and working: the picker offers to keep it.
    const bool inUse = line.connected() && !line.failed();
    picker.setPortInUse(inUse ? current : std::string());
    const std::optional<std::string> chosen = picker.pick(serialPorts(), current);
    if (!chosen) return;
    PortMemory* memory = options_.portMemory;
    if (!memory) {
        if (!settingsMemory_) settingsMemory_ = std::make_unique<SettingsPortMemory>();
        memory = settingsMemory_.get();
    }
    // Kept even when it cannot be opened right now: once the cause is dealt
    // with (a group joined, another program closed), the next start finds it.
    memory->save(*chosen);
    session_->switchPort(*chosen);
    if (!memory->lastSaveKept()) {
        ErrorBox& box = options_.errorBox ? *options_.errorBox : qtErrorBox_;
        box.show(portNotRememberedText(*chosen, memory->place()));
    }
}

bool Program::offerPortChoice() {
    if (!session_ || session_->line().connected() || serialPorts().ports().empty()) return false;
    choosePort();
    return true;
}

void Program::startWatch() {
    if (!form1_ || liveAlarms_) return;
    settings();
    DesktopNotifier* notifier = &this->notifier();

    TrayHandlers handlers;
    handlers.showWindow = [this] {
        form1_->showNormal();
        form1_->raise();
        form1_->activateWindow();
    };
    handlers.readNow = [this] { session_->BitBtn1Click(); };
    handlers.toggleCyclic = [this] { session_->BitBtn8Click(); };
    handlers.showArchive = [this] {
        if (openArchiveWindow_) openArchiveWindow_();
    };
    handlers.showSettings = [this] { showSettings(); };
    // As the close button does: the line, then the main window, which ends the program.
    handlers.quit = [this] { form1_->BitBtn3Click(); };
    trayIcon_ = std::make_unique<TrayIcon>(std::move(handlers), options_.locale.decimalSeparator);
    trayIcon_->setCyclic(session_->cyclicOn());

    LiveAlarms::Channels channels;
    channels.notifier = notifier;
    channels.tray = trayIcon_.get();
    channels.archive = [this] { return archiveAccess().archive(); };
    channels.archiveError = [this] { return archiveAccess().error(); };
    channels.nowUtc = options_.nowUtc;
    if (!channels.nowUtc) channels.nowUtc = [this] { return clock().utcSeconds(); };
    channels.commandTimeout = options_.alarmCommandTimeout;
    liveAlarms_ = std::make_unique<LiveAlarms>(settingsStore_->settings(),
                                               options_.locale.decimalSeparator, channels);
    liveAlarms_->cyclic(session_->cyclicOn());

    QObject::connect(session_.get(), &RecorderSession::readingCompleted, liveAlarms_.get(),
                     [this](qint64 value) { liveAlarms_->reading(value); });
    QObject::connect(session_.get(), &RecorderSession::cyclicSwitched, liveAlarms_.get(),
                     [this](bool on) { liveAlarms_->cyclic(on); });
    QObject::connect(liveAlarms_.get(), &LiveAlarms::alarmShown, form1_.get(),
                     [this](const QString& text) { form1_->showAlarm(text); });
    QObject::connect(settingsStore_.get(), &SettingsStore::changed, liveAlarms_.get(),
                     [this] { liveAlarms_->settingsChanged(settingsStore_->settings()); });
    // A failing alarm command is told in the archive window's status too.
    QObject::connect(liveAlarms_.get(), &LiveAlarms::commandStatusChanged, liveAlarms_.get(),
                     [this] {
                         if (ArchiveWindow* window = archiveWindows_->window())
                             window->setAutoDownloadStatus(archiveStatusText());
                     });
    // What a download showed that no live alarm saw: raised once.
    if (autoDownload_) {
        QObject::connect(autoDownload_.get(), &AutoDownload::merged, liveAlarms_.get(),
                         [this](qint64 source, bool hasNewest, qint64 newest) {
                             if (Archive* archive = archiveAccess().archive())
                                 liveAlarms_->logMerged(
                                     *archive, source,
                                     hasNewest ? std::optional<WallMinute>(newest) : std::nullopt,
                                     true);
                         });
    }

    // Bad values in a hand-edited file: told once, not as a box in the way
    // of the start-up; "Ustawienia" names them until the settings are saved.
    if (!settingsStore_->problems().empty()) {
        QStringList lines;
        for (const std::string& problem : settingsStore_->problems()) {
            lines << QString::fromStdString(problem);
            logError(problem);
        }
        notifier->notify(
            QStringLiteral("Kalorvis: błędne ustawienia"),
            lines.join('\n') + QStringLiteral("\nPopraw je w oknie „Ustawienia” (menu ikony w "
                                              "zasobniku)."),
            DesktopNotifier::Urgency::Normal);
    }
}

void Program::showSettings() {
    if (!form1_) return;
    settings();
    if (!settingsDialog_) {
        settingsDialog_ = new SettingsDialog(*settingsStore_, form1_.get());
        settingsDialog_->setWindowFlag(Qt::Window);
    }
    if (!settingsDialog_->isVisible()) settingsDialog_->load();
    settingsDialog_->show();
    settingsDialog_->raise();
    settingsDialog_->activateWindow();
}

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
    parts << (autoDownload_ ? autoDownload_->statusText()
                            : QStringLiteral("Automatyczne pobieranie jest wyłączone."));
    if (autoBackup_) {
        if (const QString backup = autoBackup_->statusText(); !backup.isEmpty()) parts << backup;
    }
    if (liveAlarms_) {
        if (const QString command = liveAlarms_->commandStatusText(); !command.isEmpty())
            parts << command;
    }
    return parts.join(QLatin1Char('\n'));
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
            return ReportSurroundings{settings().settings(), session_->line().portName(),
                                      settings().problems()};
        });
    }
    window.addAction(ReportActions::kSaveText,
                     [this, &window] { reportActions_->saveAsPdf(&window, window.shownPeriod()); });
    window.addAction(ReportActions::kPrintText,
                     [this, &window] { reportActions_->print(&window, window.shownPeriod()); });

    window.setLimits(settings().settings().firstRoom().limits);
    QObject::connect(settingsStore_.get(), &SettingsStore::changed, &window, [this, &window] {
        window.setLimits(settingsStore_->settings().firstRoom().limits);
    });
    window.setAutoDownloadStatus(archiveStatusText());
    const auto showStatus = [this, &window] { window.setAutoDownloadStatus(archiveStatusText()); };
    if (autoDownload_)
        QObject::connect(autoDownload_.get(), &AutoDownload::statusChanged, &window, showStatus);
    if (autoBackup_)
        QObject::connect(autoBackup_.get(), &AutoBackup::statusChanged, &window, showStatus);
}

}  // namespace kalorvis
