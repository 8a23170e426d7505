// The backup history of a database and the backup journal text.
//
// The history is kept in "backupHistory.json" of the backup destination
// folder: a JSON object with one property per database, named by the full
// path of its structure file, holding that database's array of entries.
// "lastBackupHistory.json" in the product's user folder names, per
// structure path, the history file last written, so that the history is
// found after the destination has changed. A file that is not a JSON
// object is replaced on saving by one holding this database's property.
//
// The backup journal is a text file in the database's logs folder, one
// entry per backup, abort or integration, lines ended by CR LF.
// Thread rule: the history is changed under its own lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"

namespace ovak {

struct VBackupHistoryEntry {
    VString fBackupPath;
    VString fStructurePath;
    VString fDataPath;
    VString fLogPath;   // the journal backup, or empty
    VTime fStarting;
    VTime fEnding;
    VTime fScheduled;
    int32_t fStatus = 0;
    int32_t fBackupNumber = 0;
    int64_t fDuration = 0;                                // milliseconds
    std::vector<std::pair<VString, bool>> fAttachments;   // path, found
};

class VBackupHistory {
public:
    // The history of the database whose structure file is inStructurePath;
    // inUserFolder holds "lastBackupHistory.json".
    VBackupHistory(const VString& inStructurePath, const VFilePath& inUserFolder);

    // Reads the entries from the history file last written (else the one of
    // the destination folder). A missing file is an empty history.
    [[nodiscard]] VError Load(const VFilePath& inDestinationFolder);
    // Writes the entries into the destination folder's history file and
    // points "lastBackupHistory.json" at it.
    [[nodiscard]] VError Save(const VFilePath& inDestinationFolder);
    void AddEntry(const VBackupHistoryEntry& inEntry);
    // The number of the last backup, 0 when there is none.
    int32_t GetCurrentBackupNumber() const;
    // The start of the last backup (null without one) and the size of its
    // archive in bytes (0 without one, or when the archive is gone).
    VTime GetLastBackupTime() const;
    int64_t GetLastBackupSize() const;
    std::vector<VBackupHistoryEntry> GetEntries() const;
    // The entries as one JSON array text (what a server sends its client),
    // and a client's copy from such a text: a text that is not an array
    // leaves the entries as they were (false).
    VString ToJSONText() const;
    bool FromJSONText(const VString& inText);
    // The history file to read: the one last written, else the destination's.
    VFilePath GetHistoryFile(const VFilePath& inDestinationFolder) const;

    static constexpr const char* kHistoryName = "backupHistory.json";
    static constexpr const char* kLastHistoryName = "lastBackupHistory.json";

private:
    mutable std::mutex fMutex;
    VString fStructurePath;
    VFilePath fUserFolder;
    std::vector<VBackupHistoryEntry> fEntries;
};

// The backup journal text of one database.
class VBackupJournal {
public:
    // The journal file in the logs folder: "Backup journal[NNN].txt", the
    // highest number found there (at least 1).
    explicit VBackupJournal(const VFilePath& inLogsFolder);
    const VFilePath& GetFile() const { return fFile; }

    // "*** Full Backup" and its lines.
    void LogFullBackup(const VString& inArchive, const std::vector<VString>& inRemovedArchives,
                       const VString& inJournalBackup, const std::vector<VString>& inRemovedJournals,
                       const std::vector<VString>& inAttachmentResults, const VTime& inScheduled,
                       const VTime& inStarting, const VTime& inEnding);
    // "*** Full Backup aborted" with the error's text.
    void LogAbortBackup(const VString& inText, const VTime& inScheduled, const VTime& inStarting);
    // "*** Manual log integration" (or automatic) with the result line.
    void LogIntegration(bool inAutomatic, const VString& inDataFile, const VString& inJournal, const VTime& inStarting,
                        const VTime& inEnding, VError inResult);

    // "*** Full backup postponed to next scheduled time" (data unchanged).
    void LogPostponed(const VTime& inFirstScheduled, const VTime& inNow, const VTime& inNextScheduled);
    // "*** Backup scheduler started." and the stop after too many tries.
    void LogStartScheduler(const VTime& inNow);
    void LogStopScheduler(const VTime& inNow);

    // The mark of one attachment result ("path,code"): the path followed by
    // " [OK]", " [NOT FOUND]", " [ALIAS NOT RESOLVED]" or " [UNKNOWN ERROR]".
    static VString AttachmentMark(const VString& inResult);
    static VString ResultLine(VError inCode);

private:
    void _Write(const std::vector<VString>& inLines);

    VFilePath fFile;
};

// The time of an entry: "2024-05-01 09:03:07".
VString BackupTimeText(const VTime& inTime);

}   // namespace ovak
