// The journal file of a data file: a 64-byte header ("DB8J", version, the
// data file's UUID), then one record per operation: a 32-bit payload
// length, the payload and a 32-bit checksum of the payload, every integer
// little-endian. A payload holds the operation number, its kind, time
// stamp, process, table UUID, record number, stamp, a 64-bit value, the
// user name and the SQLite cells of the fields it wrote.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VUUID.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak {
namespace db8z {

constexpr size_t kJournalHeaderSize = 64;

struct JournalRecord {
    int64_t fNumber = 0;
    int32_t fKind = 0;
    int64_t fTimeStamp = 0;
    int64_t fProcess = 0;
    bool fHasTable = false;
    VUUID fTable;
    int32_t fRecord = -1;
    int32_t fStamp = 0;
    int64_t fValue = 0;
    std::string fUser;   // UTF-8
    std::vector<int16_t> fFields;
    std::vector<Cell> fCells;   // owned
};

// Encodes a record's payload; parses one (false when it does not fit).
// The fields and cells are given apart: a change records the cells it bound.
void EncodeJournalRecord(const JournalRecord& inRecord, const std::vector<int16_t>& inFields,
                         const std::vector<Cell>& inCells, std::string& outPayload);
bool DecodeJournalRecord(const uint8_t* inData, size_t inSize, JournalRecord& outRecord);
uint32_t JournalChecksum(const void* inData, size_t inSize);
// Header bytes for a link UUID; the link of header bytes (false: not a journal).
void MakeJournalHeader(const VUUID& inLink, uint8_t outHeader[kJournalHeaderSize]);
bool ReadJournalHeader(const uint8_t inHeader[kJournalHeaderSize], VUUID& outLink);

// The open journal of a base. Thread rule: any context's task records
// through it; one mutex orders the records.
class JournalWriter {
public:
    // Opens or creates the journal file; refused when it belongs to another
    // data file (DB8Z_ERR_JOURNAL_NOT_MATCHING) or is damaged. A last record
    // cut short is cut off, unless inRefuseTornEnd: then the file is refused
    // as damaged and left as it is.
    static std::unique_ptr<JournalWriter> Open(const std::string& inPath, const VUUID& inLink, int64_t inFirstNumber,
                                               VError& outError, bool inRefuseTornEnd = false);
    ~JournalWriter();

    const std::string& GetPath() const { return fPath; }
    // The number the next operation gets.
    int64_t GetNextNumber() const;
    // Records an operation (its number is given here). With inSync the
    // file is synced before the call returns.
    [[nodiscard]] VError Record(JournalRecord& ioRecord, const std::vector<int16_t>& inFields,
                                const std::vector<Cell>& inCells, bool inSync);
    // Syncs every record written to the file so far (and to the journal
    // that took over, after a switch), for a caller that recorded without
    // inSync and let the mutex go first: the tasks that sync meanwhile
    // share one sync. Records held in memory wait for their release.
    [[nodiscard]] VError SyncRecorded();
    // While held, records wait in memory (a backup copies the file);
    // releasing writes them.
    void Hold();
    [[nodiscard]] VError Release();
    bool IsHeld() const;
    // The records of the transactions still open, by process (carried into
    // a journal that takes over).
    void GetOpenTransactions(std::vector<std::string>& outRecords) const;
    [[nodiscard]] VError WriteRaw(const std::string& inRecords);
    // Takes over the open transactions of the journal this one follows.
    void AdoptOpenTransactions(const JournalWriter& inPrevious);
    // After a switch: a change that reached this journal late is recorded
    // in the one that took over.
    void Retire(std::shared_ptr<JournalWriter> inSuccessor);
    // True when inPath names this journal's file.
    bool IsFile(const std::string& inPath) const;
    // The mutex that orders changes of the data file with their records.
    std::recursive_mutex& GetMutex() { return fMutex; }

private:
    JournalWriter() = default;
    [[nodiscard]] VError _Append(const std::string& inBytes, bool inSync);

    mutable std::recursive_mutex fMutex;
    std::string fPath;
    int fFD = -1;
    // Appends written to the file (counted once written), and how many of
    // them the last sync covered; one task syncs at a time, the others
    // wait for its end on fSyncEnded.
    std::atomic<uint64_t> fWrites{0};
    std::mutex fSyncMutex;
    std::condition_variable fSyncEnded;
    bool fSyncing = false;   // guarded by fSyncMutex
    uint64_t fSynced = 0;    // guarded by fSyncMutex
    void _NoteSynced(uint64_t inWrites);
    int64_t fNext = 1;
    bool fHeld = false;
    std::string fPending;
    std::shared_ptr<JournalWriter> fSuccessor;
    // Per process: the nesting level and the framed records since its
    // outermost start.
    struct OpenTransaction {
        int fLevel = 0;
        std::string fRecords;
    };
    std::map<int64_t, OpenTransaction> fOpen;
};

}   // namespace db8z
}   // namespace ovak
