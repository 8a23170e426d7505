// The journal of a data file read for people: each operation made into a
// display-ready record (VParsedJournalOp), a task that parses a journal in
// the background and hands its operations over in batches
// (VParseJournalTask), and a task that exports a journal as a
// semicolon-separated text file (VExportJournalTask). The centre's activity
// analysis and rollback pages show and export these.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VFile.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/engine/DB8ZJournal.h"
#include "platform/ipc/VTask.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class CDB8ZBase;
class VProgressIndicator;

// One operation of a journal as it is shown and exported.
class VParsedJournalOp : public VObject, public IRefCountable {
public:
    // A new operation (reference count 1) from the engine's journal data;
    // the base (may be null) names the tables.
    static VParsedJournalOp* Create(const CDB8ZJournalData& inData, CDB8ZBase* inBase);
    void Init(const CDB8ZJournalData& inData, CDB8ZBase* inBase);

    VString fOperation;
    VString fAction;
    VString fTable;
    VString fRecords;
    int64_t fProcess = -1;
    int32_t fSize = -1;
    int16_t fDay = 0;
    int16_t fMonth = 0;
    int16_t fYear = 0;
    VString fTime;
    VString fUser;
    VString fValues;
    VString fPrimaryKey;
    int32_t fKind = 0;

    // The item of the action list (3039) for an operation kind (0 outside 1
    // to 31); whether a kind opens or closes a nesting level.
    static int32_t ActionItem(int32_t inKind);
    static bool OpensLevel(int32_t inKind) { return inKind == 4 || inKind == 30; }
    static bool ClosesLevel(int32_t inKind) { return inKind == 5 || inKind == 6 || inKind == 31; }

private:
    VParsedJournalOp() = default;
};

// The header line of a journal export, and one operation's line (without
// the line end), the level giving its leading tabs.
extern const char* const kJournalExportHeader;
std::string FormatJournalExportLine(const VParsedJournalOp& inOp, int32_t inLevel);

// Parses a journal in a task of its own. Thread rule: the owner calls
// GetOperations and the accessors from any task; the pending list and the
// count are guarded by the task's mutex; the rest is the task's own.
class VParseJournalTask : public VTask {
public:
    VParseJournalTask(VFile* inJournal, CDB8ZBase* inBase, VProgressIndicator* inProgress);
    ~VParseJournalTask() override;

    // Every operation parsed since the previous call (ioOperations is
    // emptied first) and the journal's operation count.
    void GetOperations(std::vector<VRefPtr<VParsedJournalOp>>& ioOperations, int64_t& outCount);
    void GetParsedJournalPath(VString& outPath) const;
    bool IsDone() const { return fDone.load(); }
    [[nodiscard]] VError GetError() const { return fError.load(); }
    int32_t GetBatchLimit() const;
    // The batch limit for a journal of a number of operations.
    static int32_t BatchLimitFor(int64_t inCount);

private:
    int32_t _Body();
    void DoInit();
    bool DoRun();
    void DoDeInit();

    VRefPtr<VFile> fJournal;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<VProgressIndicator> fProgress;
    VRefPtr<CDB8ZJournalReader> fReader;
    mutable std::mutex fMutex;
    std::vector<VRefPtr<VParsedJournalOp>> fPending;   // guarded by fMutex
    int64_t fCount = 0;                                // guarded by fMutex
    int32_t fBatchLimit = 1024;                        // guarded by fMutex
    int64_t fNext = 0;
    bool fSessionBegun = false;
    std::atomic<bool> fDone{false};
    std::atomic<VError> fError{VE_OK};
};

// Exports a journal as text in a task of its own; a failed export removes
// the file it was writing. Thread rule: as VParseJournalTask.
class VExportJournalTask : public VTask {
public:
    VExportJournalTask(VFile* inJournal, VFile* inDestination, CDB8ZBase* inBase, VProgressIndicator* inProgress);
    ~VExportJournalTask() override;
    bool IsDone() const { return fDone.load(); }
    [[nodiscard]] VError GetError() const { return fError.load(); }

private:
    int32_t _Body();
    void DoInit();
    bool DoRun();
    void DoDeInit();

    VRefPtr<VFile> fJournal;
    VRefPtr<VFile> fDestination;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<VProgressIndicator> fProgress;
    VRefPtr<CDB8ZJournalReader> fReader;
    FILE* fStream = nullptr;
    bool fCreated = false;   // the destination was opened by this task
    int32_t fLevel = 0;
    int64_t fCount = 0;
    int64_t fNext = 0;
    bool fSessionBegun = false;
    std::atomic<bool> fDone{false};
    std::atomic<VError> fError{VE_OK};
};

}   // namespace ovak
