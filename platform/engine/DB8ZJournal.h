// The journal of a data file, read back: one CDB8ZJournalData per recorded
// operation, and the reader that opens a journal file, counts and reads
// its operations and integrates a range of them into a base.
//
// A journal file belongs to one data file: its header holds the data
// file's UUID (the link identifier), and the engine refuses to write or
// integrate the journal of another data file (DB8Z_ERR_JOURNAL_NOT_MATCHING).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValue.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class CDB8ZBase;
class VJSONArray;
class VProgressIndicator;
namespace db8z {
struct JournalRecord;
}

// Kinds of journal operations.
enum DB8Z_JournalKind : int32_t {
    DB8Z_Journal_CreateRecord = 1,
    DB8Z_Journal_ModifyRecord = 2,
    DB8Z_Journal_DeleteRecord = 3,
    DB8Z_Journal_StartTransaction = 4,
    DB8Z_Journal_Commit = 5,
    DB8Z_Journal_RollBack = 6,
    DB8Z_Journal_TruncateTable = 7,
    DB8Z_Journal_SequenceNumber = 8,   // a sequence number handed out (its value)
    DB8Z_Journal_SetSequence = 9       // a table's sequence counter set (its value)
};

// One operation as recorded. Thread rule: read by one task at a time.
class CDB8ZJournalData : public VObject, public IRefCountable {
public:
    explicit CDB8ZJournalData(std::shared_ptr<const db8z::JournalRecord> inRecord);
    ~CDB8ZJournalData() override;

    int64_t GetGlobalOperationNumber() const;
    int32_t GetKind() const;
    // The toolbox's time stamp of the operation.
    int64_t GetTimeStamp() const;
    bool GetTableID(VUUID& outTable) const;
    // The record number, for record operations.
    bool GetRecords(int32_t& outRecord) const;
    bool GetProcess(int64_t& outProcess) const;
    // Bytes of the field values, for record operations.
    bool GetDataSize(int32_t& outSize) const;
    // The single 64-bit value of sequence operations.
    bool GetValue64(int64_t& outValue) const;
    int32_t CountFields() const;
    // Field number and value of field inIndex (1-based); the value is the
    // caller's (a long8, real, string or BLOB; null for a null cell).
    int16_t GetFieldNumber(int32_t inIndex) const;
    VValueSingle* CreateFieldValue(int32_t inIndex) const;
    // "user_name" of the process that made the change.
    const VValueBag& GetUserBag() const { return fUser; }

    const db8z::JournalRecord& _GetRecord() const { return *fRecord; }

private:
    std::shared_ptr<const db8z::JournalRecord> fRecord;
    VValueBag fUser;
};

class CDB8ZJournalReader : public VObject, public IRefCountable {
public:
    // Bound of one recorded operation: a length above it is damage.
    static constexpr uint32_t kMaxRecordSize = 1u << 30;

    CDB8ZJournalReader();
    ~CDB8ZJournalReader() override;

    // Opens a journal file and counts its operations. A torn last record
    // (a write cut short) ends the journal; damage before it, a bad
    // header or a length out of bounds is DB8Z_ERR_JOURNAL_DAMAGED.
    [[nodiscard]] VError Open(const VString& inPath, int64_t& outCount, VProgressIndicator* inProgress = nullptr);
    void Close();
    const VUUID& GetLinkUUID() const { return fLink; }
    bool MatchesLink(const VUUID& inLink) const { return fOpen && fLink == inLink; }
    // The operation of index inIndex (1-based), retained for the caller.
    [[nodiscard]] VError ReadOperation(int64_t inIndex, CDB8ZJournalData** outData);
    // Integrates the operations numbered inFirst to inLast (0: no bound)
    // into the base's data file, in one transaction: changes of a
    // transaction count when it was committed, those rolled back or never
    // ended are left out, and operations the data file already holds (it
    // notes the journal's next number when a backup copies it) are skipped.
    // Refused with DB8Z_ERR_JOURNAL_NOT_MATCHING for another data file.
    [[nodiscard]] VError Integrate(CDB8ZBase* inBase, int64_t inFirst, int64_t inLast, int64_t& outDone,
                                   VProgressIndicator* inProgress = nullptr);
    // Cuts the journal file after the operation numbered inLast: the
    // operations after it are removed (a rollback to it leaves the journal
    // as the data is). The reader is closed first.
    [[nodiscard]] static VError TruncateAfter(const VString& inPath, int64_t inLast);
    // Appends to the journal file inTarget the sound records of the journal
    // file inSource that inTarget does not hold already (a journal a stopped
    // backup moved aside, then the one the base went on in, whose first
    // records repeat the transactions that were open: same number, same
    // bytes). A torn end of
    // inTarget is cut off first, so that appending again after an
    // interruption gives the same file; the result is synced. Both belong
    // to one data file, else DB8Z_ERR_JOURNAL_NOT_MATCHING.
    [[nodiscard]] static VError AppendJournal(const VString& inTarget, const VString& inSource);
    // The last operation integrated (kept for the caller's next run).
    void SetLastOperation(int64_t inNumber) { fLastOperation = inNumber; }
    int64_t GetLastOperation() const { return fLastOperation; }
    // The operations as a JSON array of objects ("operationNumber",
    // "operationType", "timeStamp", "tableID", "recordNumber",
    // "processID", "dataLength", "value", "fields", "userName").
    [[nodiscard]] VError ExportToJSON(VJSONArray* ioArray);

private:
    bool fOpen = false;
    std::string fPath;
    VUUID fLink;
    std::vector<std::pair<uint64_t, uint32_t>> fOffsets;   // payload offset and length
    int64_t fLastOperation = 0;
    // The file stays open while the reader is; operations are read through
    // a window of the file, so a journal read in order costs few reads.
    int fFD = -1;
    std::string fWindow;
    uint64_t fWindowStart = 0;
};

}   // namespace ovak
