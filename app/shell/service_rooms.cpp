// The rooms whose port the watch service holds: the window says so in the
// room's place, shows the room's latest reading and alarms from the archive
// (read again about once a minute), runs no watch, alarms or downloads of
// its own there, and takes the room back once the service no longer runs.
#include <QTimer>
#include <exception>

#include "app/shell/program.h"
#include "app/watch/alarm_texts.h"
#include "app/watch/live_alarms.h"
#include "app/watch/tray_icon.h"
#include "archive/archive.h"
#include "platform/error_log.h"
#include "platform/process_probe.h"
#include "watch/room_watcher_texts.h"
#include "watch/watch_liveness.h"

namespace kalorvis {

void Program::watchForService(ProgramRoom& room) {
    if (!options_.useArchive) return;
    ProgramRoom* bound = &room;
    room.session->setPortHeldCheck([this, bound] { return serviceHolds(*bound); });
}

// Asked from a session's handler whose opening found the port held: the
// archive tells whether the service keeps a running watch of the room.
bool Program::serviceHolds(ProgramRoom& room) {
    if (room.servicePid) return true;
    Archive* archive = archive_->archive();
    if (!archive) return false;
    try {
        const std::optional<RoomId> id = archiveRoomOf(room, *archive);
        if (!id) return false;
        const std::optional<WatchPeriod> service =
            runningServiceWatch(archive->watchPeriods(*id), nowUtc(), &processRuns);
        if (!service) return false;
        room.servicePid = service->watcher->pid;
    } catch (const std::exception& e) {
        logError(e.what());
        return false;
    }
    logError((rooms_.size() > 1 ? room.name + ": " : std::string()) +
             serviceWatchesRoomText(*room.servicePid));
    RecorderSession* session = room.session.get();
    room.readAfterService = room.readAfterService || session->cyclicOn();
    if (room.liveAlarms) room.liveAlarms->cyclic(false);
    if (!room.serviceFollow) {
        ProgramRoom* bound = &room;
        room.serviceFollow =
            std::make_unique<QtTimer>(static_cast<int>(options_.serviceFollowInterval.count()),
                                      false, [this, bound] { followService(*bound); });
    }
    room.serviceFollow->setEnabled(true);
    // After the handler under way: cyclic reading would only knock on the
    // held port, and the room is shown from the archive at once.
    ProgramRoom* bound = &room;
    QTimer::singleShot(0, session, [this, bound, session] {
        if (!bound->servicePid) return;
        if (session->cyclicOn()) session->BitBtn8Click();
        followService(*bound);
    });
    return true;
}

void Program::followService(ProgramRoom& room) {
    if (!room.servicePid) return;
    Archive* archive = archive_->archive();
    if (!archive) return;  // nothing known either way: asked again on the next tick
    std::optional<WatchPeriod> service;
    try {
        const std::optional<RoomId> id = archiveRoomOf(room, *archive);
        if (id) {
            service = runningServiceWatch(archive->watchPeriods(*id), nowUtc(), &processRuns);
            if (service) {
                room.serviceReading = archive->latestReading(*id);
                room.serviceLastDownloadUtc = archive->lastReceivedUtc(*id);
                room.serviceNewestMinute = archive->newestMinute(*id);
                room.serviceAlarms.clear();
                for (const AlarmRecord& alarm : archive->alarms(*id))
                    if (!alarm.endUtc) room.serviceAlarms.push_back(alarm);
            }
        }
    } catch (const std::exception& e) {
        logError(e.what());
        return;
    }
    if (!service) {
        takeRoomBack(room);
        return;
    }
    room.servicePid = service->watcher->pid;
    showServiceRoom(room);
}

void Program::showServiceRoom(ProgramRoom& room) {
    std::optional<TempValue> value;
    room.latestAtUtc.reset();
    if (room.serviceReading) {
        room.latestAtUtc = room.serviceReading->readUtc;
        if (room.serviceReading->tenths)
            value = TempValue{*room.serviceReading->tenths} * kTenThousandthsPerTenth;
    }
    room.session->showReadingTakenElsewhere(value);
    if (form1_ && &shown() == &room) form1_->showAlarm(serviceRoomLine(room));
    if (trayIcon_ && rooms_.size() == 1) trayIcon_->setCyclic(false);
    // The service's newest download in the archive window's status.
    refreshArchiveStatus();
    roomsChanged();
}

void Program::endServiceRoom(ProgramRoom& room) {
    // The window's memory estimate goes on from what the service archived.
    if (room.autoDownload && room.serviceNewestMinute)
        room.autoDownload->keepNewestSample(*room.serviceNewestMinute * 60);
    // The service's latest reading stays shown (the display, the meter, the
    // title and the tray) until the window's own first: never an older one.
    std::optional<TempValue> latest;
    room.latestAtUtc.reset();
    if (room.serviceReading && room.serviceReading->tenths) {
        latest = TempValue{*room.serviceReading->tenths} * kTenThousandthsPerTenth;
        room.latestAtUtc = room.serviceReading->readUtc;
    }
    room.servicePid.reset();
    room.serviceReading.reset();
    room.serviceAlarms.clear();
    room.serviceLastDownloadUtc.reset();
    room.serviceNewestMinute.reset();
    if (room.serviceFollow) room.serviceFollow->setEnabled(false);
    room.session->showReadingTakenElsewhere(latest);
    // One room's tray follows its live alarms again, the status its own downloads.
    if (trayIcon_ && rooms_.size() == 1) {
        const std::int64_t now = nowUtc();
        trayIcon_->showReading(latest, latest ? momentText(*room.latestAtUtc, now) : QString());
        trayIcon_->showRooms({}, now);
    }
    refreshArchiveStatus();
    if (form1_ && &shown() == &room)
        form1_->showAlarm(room.liveAlarms ? room.liveAlarms->shownAlarmText() : QString());
}

void Program::takeRoomBack(ProgramRoom& room) {
    endServiceRoom(room);
    logError((rooms_.size() > 1 ? room.name + ": " : std::string()) +
             "usługa nadzoru nie ma już portu pomieszczenia; okno znów czyta rejestrator");
    // The link start-up on the same port, as at the start; a port still held
    // comes back here through serviceHolds.
    room.session->FormCreate();
    resumeRoom(room);
}

void Program::resumeRoom(ProgramRoom& room) {
    if (room.servicePid) return;
    if (room.readAfterService && !room.session->cyclicOn()) room.session->BitBtn8Click();
    room.readAfterService = false;
    if (room.liveAlarms) room.liveAlarms->cyclic(room.session->cyclicOn());
    roomsChanged();
}

QString Program::serviceRoomLine(const ProgramRoom& room) const {
    RoomStatus status = roomStatus(room);
    return QString::fromStdString(status.watchedBy + " Stan: " + roomConditionText(status) + ".");
}

void Program::serviceRoomStatus(const ProgramRoom& room, RoomStatus& status) const {
    status.latestTenths.reset();
    status.latestAtUtc.reset();
    status.alarmSinceUtc.reset();
    if (room.serviceReading) {
        status.latestTenths = room.serviceReading->tenths;
        status.latestAtUtc = room.serviceReading->readUtc;
    }
    const AlarmRecord* excursion = nullptr;
    const AlarmRecord* silence = nullptr;
    for (const AlarmRecord& alarm : room.serviceAlarms) {
        if (alarm.kind == AlarmRecord::Kind::Silence) {
            if (!silence) silence = &alarm;
        } else if (!excursion) {
            excursion = &alarm;
        }
    }
    if (excursion) {
        status.condition = RoomCondition::Alarm;
        status.alarmSinceUtc = excursion->startUtc;
    } else if (silence || (room.serviceReading && !room.serviceReading->tenths)) {
        status.condition = RoomCondition::Silent;
        if (silence) status.alarmSinceUtc = silence->startUtc;
    } else {
        status.condition = RoomCondition::InRange;
    }
    status.watchedBy = serviceWatchesRoomText(*room.servicePid);
}

std::optional<AutoDownload::DownloadsElsewhere> Program::serviceDownloads(const ProgramRoom& room) {
    if (!room.servicePid) return std::nullopt;
    std::optional<std::int64_t> newestSample;
    if (room.serviceNewestMinute) newestSample = *room.serviceNewestMinute * 60;
    return AutoDownload::DownloadsElsewhere{serviceWatchesRoomText(*room.servicePid),
                                            room.serviceLastDownloadUtc, newestSample};
}

}  // namespace kalorvis
