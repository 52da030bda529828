#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "archive/archive_types.h"
#include "watch/log_findings.h"

namespace kalorvis {

// Imports report files into the archive on a thread of its own, with its own
// connection to the archive file, so the window stays responsive. Each file
// goes in whole or not at all; a failing file is reported and the rest go on.
// The results arrive on the owner's thread, one per file, then the end.
class ArchiveImport final : public QObject {
    Q_OBJECT
  public:
    // fileResult(index, text, ok) for each file in order, then
    // finished(notImported, before): the files left out by a cancel, and
    // where the room stood before the first file went in (none when the
    // archive could not be opened), for what the files brought to be
    // judged once for all of them.
    using FileResult = std::function<void(int index, const QString& text, bool ok)>;
    using Finished = std::function<void(int notImported, std::optional<MergePosition> before)>;

    ArchiveImport(std::string archivePath, FileResult fileResult, Finished finished,
                  QObject* parent = nullptr);
    // Stops after the file being imported and waits for it.
    ~ArchiveImport() override;

    // Starts importing files into room; false while an import still runs.
    bool start(const QStringList& files, RoomId room = kFirstRoom);
    bool running() const { return running_; }
    // The room of the import under way, or of the last one.
    RoomId room() const { return room_; }
    // Stops after the file under way: every file is in whole or not at all.
    void cancel() { stop_ = true; }

  private:
    void run(QStringList files, RoomId room);

    std::string archivePath_;
    FileResult fileResult_;
    Finished finished_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    bool running_ = false;      // owner's thread only
    RoomId room_ = kFirstRoom;  // owner's thread only
};

// What importing one file brought, as the window's list shows it.
QString importResultText(const QString& fileName, const MergeCounts& counts);

}  // namespace kalorvis
