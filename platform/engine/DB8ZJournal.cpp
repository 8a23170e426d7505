// The journal of a data file: the record format, the writer each base keeps
// while its journal is open, the reader and the integration of a journal
// into a base, and the base's journal and backup-copy operations.
#include "platform/engine/DB8ZJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/detail/DB8ZJournalFile.h"

namespace ovak {
namespace db8z {

namespace {

// A journal is a header followed by frames. The header holds this magic at byte 0, the version at
// 4, the link UUID of the data file at 8 to 23 and the first operation number at 24. A frame is a
// 4-byte payload length, the payload and a 4-byte checksum of the payload, so a payload of 100
// bytes takes 108 bytes of the file.
constexpr char kJournalMagic[4] = {'D', 'B', '8', 'J'};
// Compared for equality by ReadJournalHeader: raising it makes the journals already on disk answer
// DB8Z_ERR_JOURNAL_DAMAGED.
constexpr uint32_t kJournalVersion = 1;
// Bytes 24 to 31 of the header: the number of the journal's first operation.
constexpr size_t kJournalFirstNumberOffset = 24;

// Appends the bare bytes of a value, without tag or padding, so the reader has to take the same
// types in the same order. Put<uint32_t> of 258 appends 02 01 00 00.
template <class T>
void Put(std::string& ioOut, T inValue)
{
    // Little-endian on every supported machine.
    char bytes[sizeof(T)];
    std::memcpy(bytes, &inValue, sizeof(T));
    ioOut.append(bytes, sizeof(T));
}

// Bounds-checked reading of a payload that stays owned by the caller. A call that fails moves
// nothing and leaves its output as it was; the pointers handed out by Bytes point into the
// caller's data and live no longer than it.
class Cursor {
public:
    Cursor(const uint8_t* inData, size_t inSize) : fData(inData), fSize(inSize) {}
    template <class T>
    bool Get(T& outValue)
    {
        // fPos never passes fSize, so the subtraction cannot wrap.
        if (fSize - fPos < sizeof(T))
            return false;
        std::memcpy(&outValue, fData + fPos, sizeof(T));
        fPos += sizeof(T);
        return true;
    }
    bool Bytes(size_t inCount, const uint8_t*& outBytes)
    {
        // Compares with what is left instead of adding inCount to fPos: the count comes from the
        // file and can be close to 4 GiB.
        if (fSize - fPos < inCount)
            return false;
        outBytes = fData + fPos;
        fPos += inCount;
        return true;
    }
    bool AtEnd() const { return fPos == fSize; }

private:
    const uint8_t* fData;
    size_t fSize;
    size_t fPos = 0;
};

// Writes at the descriptor's current position, which the callers place behind the last sound
// record beforehand. The loop is needed because write may take fewer bytes than asked or be
// interrupted by a signal.
bool WriteAll(int inFD, const char* inData, size_t inSize)
{
    while (inSize > 0) {
        ssize_t n = ::write(inFD, inData, inSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        inData += n;
        inSize -= size_t(n);
    }
    return true;
}

// Reads at a given offset without moving the descriptor's position, so reading a journal does not
// disturb where the next append goes. Reaching the end of the file before inSize bytes counts as a
// failure.
bool ReadAt(int inFD, uint64_t inOffset, void* outData, size_t inSize)
{
    auto* p = static_cast<char*>(outData);
    while (inSize > 0) {
        ssize_t n = ::pread(inFD, p, inSize, off_t(inOffset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        inSize -= size_t(n);
        inOffset += uint64_t(n);
    }
    return true;
}

// Scans the records after the header: their offsets, and where the sound
// part ends. A torn last record ends the journal; damage before it fails.
VError ScanRecords(int inFD, uint64_t inFileSize, std::vector<std::pair<uint64_t, uint32_t>>& outOffsets,
                   uint64_t& outEnd, int64_t& outLastNumber)
{
    // Each pair put in outOffsets is the offset of a payload, just behind its length field, and
    // the payload's length. Callers that want the whole frame go back 4 bytes.
    outOffsets.clear();
    outLastNumber = 0;
    uint64_t pos = kJournalHeaderSize;
    std::string payload;
    // Records are read through a window of the file, refilled from the
    // record that does not fit: a few reads for a whole journal.
    constexpr uint64_t kWindow = 1 << 20;
    std::string window;
    uint64_t windowStart = 0;
    // Serves a read from the window when it lies wholly inside, and otherwise refills the window
    // from inPos on. The window starts out empty, so the first read always fills it.
    auto readAt = [&](uint64_t inPos, void* outData, size_t inSize) {
        if (inPos < windowStart || inPos + inSize > windowStart + window.size()) {
            // A payload larger than the window is read directly into the caller's buffer, and the
            // window keeps what it held.
            if (inSize > kWindow)
                return ReadAt(inFD, inPos, outData, inSize);
            // Cut at the end of the file, because ReadAt fails on a short read. The loop below
            // asks only for positions before inFileSize, so the subtraction does not wrap.
            window.resize(size_t(std::min<uint64_t>(kWindow, inFileSize - inPos)));
            windowStart = inPos;
            if (window.size() < inSize || !ReadAt(inFD, inPos, window.data(), window.size())) {
                // An emptied window makes the next read miss instead of copying bytes that were
                // not read.
                window.clear();
                return false;
            }
        }
        std::memcpy(outData, window.data() + (inPos - windowStart), inSize);
        return true;
    };
    // One turn per frame. A frame at 1000 with a length of 100 gives the pair (1004, 100), and the
    // scan goes on at 1108.
    while (pos < inFileSize) {
        uint32_t length = 0;
        // Fewer than 8 bytes cannot hold even the length and the checksum of a frame.
        if (inFileSize - pos < 8 || !readAt(pos, &length, 4))
            break;   // torn
        // A length of zero or above the maximum is damage wherever it stands. A plausible length
        // that runs past the end of the file is a record cut short: a length of 100 with 60 bytes
        // left needs 108 and ends the scan. The widening to 64 bits keeps length + 8 from
        // wrapping.
        if (length == 0 || length > CDB8ZJournalReader::kMaxRecordSize || uint64_t(length) + 8 > inFileSize - pos) {
            if (uint64_t(length) + 8 > inFileSize - pos && length <= CDB8ZJournalReader::kMaxRecordSize)
                break;   // the last record, cut short
            return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED);
        }
        payload.resize(length);
        uint32_t sum = 0;
        if (!readAt(pos + 4, payload.data(), length) || !readAt(pos + 4 + length, &sum, 4))
            return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED);
        // A wrong checksum is forgiven only in the frame that ends exactly at the end of the file,
        // where it is taken for an unfinished write. With anything behind the frame it is damage.
        bool last = pos + 8 + length == inFileSize;
        if (sum != JournalChecksum(payload.data(), length)) {
            if (last)
                break;
            return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED);
        }
        int64_t number = 0;
        // The operation number is the first field of a payload, so it is read without decoding the
        // rest. The minimum keeps a payload shorter than 8 bytes from being read past its end.
        std::memcpy(&number, payload.data(), std::min<size_t>(8, length));
        // The highest number, not the one of the last record: records carried over from a previous
        // journal keep their old numbers, so the order in the file need not be ascending. With no
        // record it stays 0.
        outLastNumber = std::max(outLastNumber, number);
        outOffsets.emplace_back(pos + 4, length);
        pos += 8 + uint64_t(length);
    }
    // The size of the file when it is whole, else the start of the torn frame, which is where a
    // writer cuts and appends.
    outEnd = pos;
    return VE_OK;
}

}   // namespace

// The sums are stored in the files, and AppendJournal also compares them to recognise a record it
// has already copied. Another algorithm would make existing records look damaged.
uint32_t JournalChecksum(const void* inData, size_t inSize)
{
    // FNV-1a: enough to tell a torn or damaged record from a sound one.
    uint32_t h = 2166136261u;
    auto* p = static_cast<const uint8_t*>(inData);
    for (size_t i = 0; i < inSize; ++i) {
        h ^= p[i];
        h *= 16777619u;
    }
    return h;
}

// The bytes from 24 on stay zero here. JournalWriter::Open then puts the first operation number
// there, and reads a zero as a number that was not kept.
void MakeJournalHeader(const VUUID& inLink, uint8_t outHeader[kJournalHeaderSize])
{
    std::memset(outHeader, 0, kJournalHeaderSize);
    std::memcpy(outHeader, kJournalMagic, 4);
    std::memcpy(outHeader + 4, &kJournalVersion, 4);
    std::memcpy(outHeader + 8, inLink.GetBuffer(), 16);
}

// outLink is set only when the magic and the version fit. The first operation number is left to
// the caller, which finds it in the same bytes.
bool ReadJournalHeader(const uint8_t inHeader[kJournalHeaderSize], VUUID& outLink)
{
    uint32_t version = 0;
    std::memcpy(&version, inHeader + 4, 4);
    if (std::memcmp(inHeader, kJournalMagic, 4) != 0 || version != kJournalVersion)
        return false;
    outLink.FromBuffer(inHeader + 8);
    return true;
}

// Writes the layout that DecodeJournalRecord reads back field for field; a change here needs the
// same change there. The number has to stay first, since ScanRecords and AppendJournal take it
// from the first 8 bytes. Fields and cells come from the arguments, not from those held in
// inRecord. Without user name and cells a payload is 66 bytes, 74 with its frame.
void EncodeJournalRecord(const JournalRecord& inRecord, const std::vector<int16_t>& inFields,
                         const std::vector<Cell>& inCells, std::string& outPayload)
{
    outPayload.clear();
    Put<int64_t>(outPayload, inRecord.fNumber);
    Put<uint8_t>(outPayload, uint8_t(inRecord.fKind));
    Put<int64_t>(outPayload, inRecord.fTimeStamp);
    Put<int64_t>(outPayload, inRecord.fProcess);
    Put<uint8_t>(outPayload, inRecord.fHasTable ? 1 : 0);
    // Written even when the flag before it is 0, so that the fields behind it keep their places.
    outPayload.append(reinterpret_cast<const char*>(inRecord.fTable.GetBuffer()), 16);
    Put<int32_t>(outPayload, inRecord.fRecord);
    Put<int32_t>(outPayload, inRecord.fStamp);
    Put<int64_t>(outPayload, inRecord.fValue);
    Put<uint32_t>(outPayload, uint32_t(inRecord.fUser.size()));
    outPayload.append(inRecord.fUser);
    Put<uint32_t>(outPayload, uint32_t(inCells.size()));
    for (size_t i = 0; i < inCells.size(); ++i) {
        const Cell& c = inCells[i];
        // A cell with no matching entry in inFields gets field number 0.
        Put<int16_t>(outPayload, i < inFields.size() ? inFields[i] : int16_t(0));
        Put<uint8_t>(outPayload, uint8_t(c.fKind));
        // A cell takes 2 bytes for its field, 1 for its kind, then its value: 3 bytes in all for a
        // null, 11 for an integer or a real, and 7 plus the data for text and blobs. Sizes are in
        // bytes, so a text of two UTF-16 units stores 4.
        switch (c.fKind) {
            case Cell::kNull:
                break;
            case Cell::kInt:
                Put<int64_t>(outPayload, c.fInt);
                break;
            case Cell::kReal:
                Put<double>(outPayload, c.fReal);
                break;
            case Cell::kText16:
            case Cell::kBlob:
                Put<uint32_t>(outPayload, uint32_t(c.fSize));
                if (c.fSize > 0)
                    outPayload.append(static_cast<const char*>(c.Data()), c.fSize);
                break;
        }
    }
}

// Checks every read against the end of the payload and answers false at the first that does not
// fit. outRecord may then be half filled and is of no use to the caller.
bool DecodeJournalRecord(const uint8_t* inData, size_t inSize, JournalRecord& outRecord)
{
    Cursor in(inData, inSize);
    uint8_t kind = 0, hasTable = 0;
    const uint8_t* bytes = nullptr;
    uint32_t userSize = 0, count = 0;
    if (!in.Get(outRecord.fNumber) || !in.Get(kind) || !in.Get(outRecord.fTimeStamp) || !in.Get(outRecord.fProcess) ||
        !in.Get(hasTable) || !in.Bytes(16, bytes))
        return false;
    // The kind is kept as found. An operation of a kind that cannot be applied is refused later,
    // when Integrate comes to it.
    outRecord.fKind = kind;
    outRecord.fHasTable = hasTable != 0;
    outRecord.fTable.FromBuffer(bytes);
    if (!in.Get(outRecord.fRecord) || !in.Get(outRecord.fStamp) || !in.Get(outRecord.fValue) || !in.Get(userSize) ||
        !in.Bytes(userSize, bytes))
        return false;
    outRecord.fUser.assign(reinterpret_cast<const char*>(bytes), userSize);
    // Each cell takes at least three bytes: a count beyond that is damage.
    if (!in.Get(count) || count > inSize / 3)
        return false;
    // The bound above comes before these allocations, so a damaged count cannot ask for gigabytes:
    // a payload of 66 bytes lets through at most 22. A count that passes and is still too high
    // fails in the loop when the bytes run out.
    outRecord.fFields.resize(count);
    outRecord.fCells.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        Cell& c = outRecord.fCells[i];
        uint8_t cellKind = 0;
        // The kind is checked as a plain number before it is cast to the enumeration.
        if (!in.Get(outRecord.fFields[i]) || !in.Get(cellKind) || cellKind > Cell::kBlob)
            return false;
        c.fKind = Cell::Kind(cellKind);
        if (c.fKind == Cell::kInt && !in.Get(c.fInt))
            return false;
        if (c.fKind == Cell::kReal && !in.Get(c.fReal))
            return false;
        if (c.fKind == Cell::kText16 || c.fKind == Cell::kBlob) {
            uint32_t size = 0;
            // Text is made of 2-byte units and CreateFieldValue halves the size, so an odd one is
            // damage.
            if (!in.Get(size) || !in.Bytes(size, bytes) || (c.fKind == Cell::kText16 && size % 2 != 0))
                return false;
            c.Own(bytes, size);
        }
    }
    // Bytes left over mean that the payload does not have this layout, and it is refused as well.
    return in.AtEnd();
}

// ---------------------------------------------------------------------------
// Writer

std::unique_ptr<JournalWriter> JournalWriter::Open(const std::string& inPath, const VUUID& inLink,
                                                   int64_t inFirstNumber, VError& outError, bool inRefuseTornEnd)
{
    // Gives a writer placed behind the last sound record, or null with outError set. The file is
    // checked in the order header, link, records, and only then altered.
    outError = VE_OK;
    VString path(std::string_view(inPath.data(), inPath.size()));
    // Creates the file when it is missing. A new file and an existing empty one both have size 0
    // and are given a header below.
    int fd = ::open(inPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        outError = db8z_ThrowError(DB8Z_ERR_JOURNAL_NOT_FOUND, &path);
        return nullptr;
    }
    std::unique_ptr<JournalWriter> w(new JournalWriter());
    // From here the writer owns the descriptor: a return of null below destroys it, which closes
    // the file.
    w->fFD = fd;
    w->fPath = inPath;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        outError = db8z_ThrowError(DB8Z_ERR_JOURNAL_NOT_FOUND, &path);
        return nullptr;
    }
    if (st.st_size == 0) {
        uint8_t header[kJournalHeaderSize];
        MakeJournalHeader(inLink, header);
        // The number its first operation gets, kept for a journal reopened
        // before it records one (a process killed right after a backup
        // switched journals): numbering goes on instead of starting again.
        const int64_t firstNumber = std::max<int64_t>(inFirstNumber, 1);
        std::memcpy(header + kJournalFirstNumberOffset, &firstNumber, sizeof firstNumber);
        // The header is on the disk before the writer is handed out. Writing it also leaves the
        // file position where the first record goes.
        if (!WriteAll(fd, reinterpret_cast<const char*>(header), sizeof header) || ::fdatasync(fd) != 0) {
            outError = db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED, &path);
            return nullptr;
        }
        w->fNext = std::max<int64_t>(inFirstNumber, 1);
        return w;
    }
    uint8_t header[kJournalHeaderSize];
    VUUID link;
    if (uint64_t(st.st_size) < kJournalHeaderSize || !ReadAt(fd, 0, header, sizeof header) ||
        !ReadJournalHeader(header, link)) {
        outError = db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED, &path);
        return nullptr;
    }
    // Tested before the scan and the cut below, so the journal of another data file is refused
    // without being altered.
    if (link != inLink) {
        outError = db8z_ThrowError(DB8Z_ERR_JOURNAL_NOT_MATCHING, &path);
        return nullptr;
    }
    std::vector<std::pair<uint64_t, uint32_t>> offsets;
    uint64_t end = 0;
    int64_t last = 0;
    if ((outError = ScanRecords(fd, uint64_t(st.st_size), offsets, end, last)) != VE_OK)
        return nullptr;
    // A caller that asks for it gets an error for a torn end, and the file stays as it was found.
    if (end < uint64_t(st.st_size) && inRefuseTornEnd) {
        outError = db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED, &path);
        return nullptr;
    }
    // A torn last record is cut off: the next record follows the sound ones.
    if (end < uint64_t(st.st_size) && ::ftruncate(fd, off_t(end)) != 0) {
        outError = db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED, &path);
        return nullptr;
    }
    ::lseek(fd, off_t(end), SEEK_SET);
    int64_t headerFirst = 0;   // 0 in journals written before it was kept
    std::memcpy(&headerFirst, header + kJournalFirstNumberOffset, sizeof headerFirst);
    // The next number is above all that the journal holds and not below either first number. With
    // last 41, inFirstNumber 1 and 30 in the header it is 42; with no record and 57 in the header
    // it is 57.
    w->fNext = std::max({last + 1, inFirstNumber, headerFirst, int64_t(1)});
    return w;
}

JournalWriter::~JournalWriter()
{
    if (fFD >= 0) {
        if (!fPending.empty())
            (void)_Append(std::string(), true);
        ::close(fFD);
    }
}

// The mutex is recursive, so a task that already holds it can ask for the number and rely on it
// until it lets go.
int64_t JournalWriter::GetNextNumber() const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    return fNext;
}

// Called with fMutex held, apart from the destructor. All bytes on their way to the file after the
// header pass here, which keeps fWrites in step with what SyncRecorded has to cover.
VError JournalWriter::_Append(const std::string& inBytes, bool inSync)
{
    // While the journal is held nothing reaches the file: inSync has no effect and success is
    // answered for bytes that are only in memory.
    if (fHeld) {
        fPending.append(inBytes);
        return VE_OK;
    }
    // Bytes kept back go out in front of the new ones, so the file keeps the order in which the
    // records were numbered.
    std::string bytes;
    const std::string* out = &inBytes;
    if (!fPending.empty()) {
        bytes = std::move(fPending);
        // A string that was moved from has an unspecified value, so it is emptied explicitly.
        fPending.clear();
        bytes.append(inBytes);
        out = &bytes;
    }
    VString path(std::string_view(fPath.data(), fPath.size()));
    if (!WriteAll(fFD, out->data(), out->size()))
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED, &path);
    // Counts appends, not records. The number this one gets tells a later sync whether it covers
    // it.
    const uint64_t written = fWrites.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (inSync && ::fdatasync(fFD) != 0)
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED, &path);
    if (inSync)
        _NoteSynced(written);
    return VE_OK;
}

// Keeps the highest count, since syncs may end in another order than they began: with fSynced at
// 9, a late 7 changes nothing.
void JournalWriter::_NoteSynced(uint64_t inWrites)
{
    std::lock_guard<std::mutex> lock(fSyncMutex);
    fSynced = std::max(fSynced, inWrites);
}

// Makes durable the appends written before the call, sharing one fdatasync among the tasks that
// ask together. If two tasks wrote appends 5 and 6 and the first syncs when the count is 6, the
// second waits, finds fSynced at 6 and returns without a sync of its own.
VError JournalWriter::SyncRecorded()
{
    std::shared_ptr<JournalWriter> successor;
    {
        // fMutex is held only to copy the pointer, so other tasks can go on recording while the
        // disk works.
        std::lock_guard<std::recursive_mutex> lock(fMutex);
        successor = fSuccessor;
    }
    // The appends this sync must cover: those written when it was asked.
    const uint64_t wanted = fWrites.load(std::memory_order_acquire);
    bool covered = false;
    {
        std::unique_lock<std::mutex> lock(fSyncMutex);
        // Ends when the wanted appends are covered or when no sync is running. A sync that began
        // at count 5 does not cover append 6: its task wakes with fSynced at 5 and fSyncing false,
        // and takes the next turn itself.
        while (!(covered = fSynced >= wanted) && fSyncing)
            fSyncEnded.wait(lock);
        // Set under the lock that tested it, so one task at a time becomes the one that syncs.
        if (!covered)
            fSyncing = true;
    }
    if (!covered) {
        // Covers every append written before it begins, those of the tasks
        // now waiting for it too.
        const uint64_t writes = fWrites.load(std::memory_order_acquire);
        // Runs without fSyncMutex, so that tasks arriving meanwhile can queue up for the result.
        const bool synced = ::fdatasync(fFD) == 0;
        {
            std::lock_guard<std::mutex> lock(fSyncMutex);
            // Cleared after a failure too; otherwise the waiting tasks would sleep for good. As
            // fSynced then stays where it was, one of them tries again for itself.
            fSyncing = false;
            if (synced)
                fSynced = std::max(fSynced, writes);
        }
        // Wakes all of them, as they may wait for different counts.
        fSyncEnded.notify_all();
        if (!synced) {
            VString path(std::string_view(fPath.data(), fPath.size()));
            return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED, &path);
        }
    }
    // The caller's record may have gone to the journal that replaced this one, so that one is
    // synced as well, and in turn its own successor.
    return successor ? successor->SyncRecorded() : VE_OK;
}

// Numbers, encodes, frames and appends one operation under the mutex, so the order in the file
// follows the numbers given here. The number, and the time when it was 0, are written back into
// ioRecord.
VError JournalWriter::Record(JournalRecord& ioRecord, const std::vector<int16_t>& inFields,
                             const std::vector<Cell>& inCells, bool inSync)
{
    std::unique_lock<std::recursive_mutex> lock(fMutex);
    // A task may still hold this writer after SwitchJournal replaced it; its records go on to the
    // new one.
    if (fSuccessor) {
        auto successor = fSuccessor;
        // Released before the call, so that this path does not hold the mutexes of two writers at
        // once. The copied pointer keeps the successor alive.
        lock.unlock();
        return successor->Record(ioRecord, inFields, inCells, inSync);
    }
    ioRecord.fNumber = fNext++;
    if (ioRecord.fTimeStamp == 0)
        ioRecord.fTimeStamp = VTime::Now().GetStamp();
    std::string payload;
    EncodeJournalRecord(ioRecord, inFields, inCells, payload);
    std::string framed;
    // The 8 bytes are the length in front and the checksum behind.
    framed.reserve(payload.size() + 8);
    Put<uint32_t>(framed, uint32_t(payload.size()));
    framed.append(payload);
    Put<uint32_t>(framed, JournalChecksum(payload.data(), payload.size()));
    // The records of open transactions are kept until they end.
    auto it = fOpen.find(ioRecord.fProcess);
    // Framed records are kept byte for byte, because SwitchJournal writes them again into the next
    // journal with their numbers and checksums unchanged.
    if (ioRecord.fKind == DB8Z_Journal_StartTransaction) {
        OpenTransaction& o = fOpen[ioRecord.fProcess];
        // Only the outermost start finds level 0 and begins an empty list. Nested starts raise the
        // level and add to the same list: two starts give level 2, the inner commit brings it to
        // 1, and the outer one to 0, which drops the list.
        if (o.fLevel++ == 0)
            o.fRecords.clear();
        o.fRecords.append(framed);
    } else if (it != fOpen.end()) {
        // An operation outside a transaction has no entry in fOpen and is not kept.
        it->second.fRecords.append(framed);
        if ((ioRecord.fKind == DB8Z_Journal_Commit || ioRecord.fKind == DB8Z_Journal_RollBack) &&
            --it->second.fLevel <= 0)
            fOpen.erase(it);
    }
    return _Append(framed, inSync);
}

// Sends later records to the successor. What was held back was numbered by this journal and is
// written to this file.
void JournalWriter::Retire(std::shared_ptr<JournalWriter> inSuccessor)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    fSuccessor = std::move(inSuccessor);
    if (!fPending.empty()) {
        // _Append would only queue the bytes again while this is set.
        fHeld = false;
        (void)_Append(std::string(), true);
    }
}

// Compares device and inode instead of names, so another path, a symbolic link or a hard link to
// the same file is recognised. A path that does not exist answers false.
bool JournalWriter::IsFile(const std::string& inPath) const
{
    struct stat mine, other;
    return ::fstat(fFD, &mine) == 0 && ::stat(inPath.c_str(), &other) == 0 && mine.st_dev == other.st_dev &&
           mine.st_ino == other.st_ino;
}

// Records made from now on get their numbers as usual but gather in memory until Release.
void JournalWriter::Hold()
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    fHeld = true;
}

VError JournalWriter::Release()
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    // Has to come before the append, which would otherwise put the bytes back in fPending. What
    // gathered goes out in one write and one sync.
    fHeld = false;
    return fPending.empty() ? VE_OK : _Append(std::string(), true);
}

bool JournalWriter::IsHeld() const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    return fHeld;
}

// One string per process with a transaction open, made of whole frames in the order they were
// recorded, nested levels included: the form WriteRaw takes.
void JournalWriter::GetOpenTransactions(std::vector<std::string>& outRecords) const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    outRecords.clear();
    for (const auto& [process, open] : fOpen)
        outRecords.push_back(open.fRecords);
}

// Expects whole frames, which keep the numbers they have; fNext does not move. An empty string
// neither writes nor syncs.
VError JournalWriter::WriteRaw(const std::string& inRecords)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    return inRecords.empty() ? VE_OK : _Append(inRecords, true);
}

// With the open transactions known here, their commit or rollback ends them in the new journal,
// and another switch before that can carry them over again.
void JournalWriter::AdoptOpenTransactions(const JournalWriter& inPrevious)
{
    // Takes both mutexes together without risk of deadlock, whichever order another task takes
    // them in.
    std::scoped_lock lock(fMutex, inPrevious.fMutex);
    fOpen = inPrevious.fOpen;
}

}   // namespace db8z

// ---------------------------------------------------------------------------
// Operations as read back

CDB8ZJournalData::CDB8ZJournalData(std::shared_ptr<const db8z::JournalRecord> inRecord) : fRecord(std::move(inRecord))
{
    // An operation recorded without a user leaves the key out instead of holding an empty name.
    if (!fRecord->fUser.empty())
        fUser.SetString(StPackedDictionaryKey("user_name"), VString(std::string_view(fRecord->fUser)));
}

CDB8ZJournalData::~CDB8ZJournalData() = default;

int64_t CDB8ZJournalData::GetGlobalOperationNumber() const { return fRecord->fNumber; }
int32_t CDB8ZJournalData::GetKind() const { return fRecord->fKind; }
int64_t CDB8ZJournalData::GetTimeStamp() const { return fRecord->fTimeStamp; }

// False, with outTable untouched, for an operation that concerns no table.
bool CDB8ZJournalData::GetTableID(VUUID& outTable) const
{
    if (!fRecord->fHasTable)
        return false;
    outTable = fRecord->fTable;
    return true;
}

namespace {
// The kinds that concern a single record. A table truncation is not among them, so GetRecords and
// GetDataSize answer false for it.
bool IsRecordKind(int32_t inKind)
{
    return inKind == DB8Z_Journal_CreateRecord || inKind == DB8Z_Journal_ModifyRecord ||
           inKind == DB8Z_Journal_DeleteRecord;
}
}   // namespace

bool CDB8ZJournalData::GetRecords(int32_t& outRecord) const
{
    if (!IsRecordKind(fRecord->fKind))
        return false;
    outRecord = fRecord->fRecord;
    return true;
}

bool CDB8ZJournalData::GetProcess(int64_t& outProcess) const
{
    outProcess = fRecord->fProcess;
    return true;
}

bool CDB8ZJournalData::GetDataSize(int32_t& outSize) const
{
    if (!IsRecordKind(fRecord->fKind))
        return false;
    size_t size = 0;
    // Numbers count 8 bytes, other cells the size of their data: an integer and a text of five
    // UTF-16 units give 8 + 10 = 18. The total is capped at INT32_MAX to fit the result.
    for (const db8z::Cell& c : fRecord->fCells)
        size += c.fKind == db8z::Cell::kInt || c.fKind == db8z::Cell::kReal ? 8 : c.fSize;
    outSize = int32_t(std::min<size_t>(size, INT32_MAX));
    return true;
}

bool CDB8ZJournalData::GetValue64(int64_t& outValue) const
{
    // Only the two sequence kinds use the value; for others the output is left as it was.
    if (fRecord->fKind != DB8Z_Journal_SequenceNumber && fRecord->fKind != DB8Z_Journal_SetSequence)
        return false;
    outValue = fRecord->fValue;
    return true;
}

int32_t CDB8ZJournalData::CountFields() const { return int32_t(fRecord->fCells.size()); }

int16_t CDB8ZJournalData::GetFieldNumber(int32_t inIndex) const
{
    // Indexes start at 1. One out of range answers 0, so a caller cannot tell it from a cell
    // stored without a field number.
    return inIndex >= 1 && inIndex <= CountFields() ? fRecord->fFields[size_t(inIndex - 1)] : int16_t(0);
}

// Makes a new object that the caller has to dispose of, or answers null for an index outside 1 to
// CountFields.
VValueSingle* CDB8ZJournalData::CreateFieldValue(int32_t inIndex) const
{
    if (inIndex < 1 || inIndex > CountFields())
        return nullptr;
    const db8z::Cell& c = fRecord->fCells[size_t(inIndex - 1)];
    switch (c.fKind) {
        case db8z::Cell::kNull: {
            // The journal does not keep the type of a null field, so a null string stands for it.
            auto* v = new VString();
            v->SetNull(true);
            return v;
        }
        case db8z::Cell::kInt:
            return new VLong8(c.fInt);
        case db8z::Cell::kReal:
            return new VReal(c.fReal);
        case db8z::Cell::kText16: {
            auto* v = new VString();
            // The size is in bytes and the call takes units: 10 bytes are 5 characters.
            v->FromUniString(static_cast<const UniChar*>(c.Data()), VIndex(c.fSize / 2));
            return v;
        }
        case db8z::Cell::kBlob: {
            auto* v = new VBlobWithPtr();
            (void)v->PutData(c.Data(), c.fSize, 0);
            return v;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Reader

CDB8ZJournalReader::CDB8ZJournalReader() = default;
CDB8ZJournalReader::~CDB8ZJournalReader() { Close(); }

// Cuts the journal in front of the first operation numbered above inLast. All that follows in the
// file goes with it, whatever its number. When no operation is above inLast the file is left
// alone.
VError CDB8ZJournalReader::TruncateAfter(const VString& inPath, int64_t inLast)
{
    // 0 can mean "nothing to cut", since the header occupies the start of the file and no record
    // begins there.
    uint64_t cut = 0;
    {
        // The inner block ends the reader's life, and closes its descriptor, before the file is
        // cut.
        CDB8ZJournalReader reader;
        int64_t count = 0;
        if (VError err = reader.Open(inPath, count); err != VE_OK)
            return err;
        for (int64_t i = 1; i <= count && cut == 0; ++i) {
            CDB8ZJournalData* data = nullptr;
            if (VError err = reader.ReadOperation(i, &data); err != VE_OK)
                return err;
            const int64_t number = data->GetGlobalOperationNumber();
            data->Release();
            // The record begins with its length, before the payload.
            if (number > inLast)
                cut = reader.fOffsets[size_t(i - 1)].first - 4;
        }
    }
    if (cut == 0)
        return VE_OK;
    if (::truncate(inPath.ToStdString().c_str(), off_t(cut)) != 0)
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED, &inPath);
    return VE_OK;
}

// Adds to the target the records of the source that it lacks. Both files are opened, scanned and
// compared first, so a missing, damaged or foreign source leaves the target as it was.
VError CDB8ZJournalReader::AppendJournal(const VString& inTarget, const VString& inSource)
{
    const std::string target = inTarget.ToStdString(), source = inSource.ToStdString();
    // Closes its descriptor on whichever return leaves the method.
    struct Fd {
        int fFD = -1;
        ~Fd()
        {
            if (fFD >= 0)
                ::close(fFD);
        }
    } out, in;
    // Opens one journal and scans its sound records.
    auto scan = [](Fd& ioFile, const std::string& inPath, const VString& inName, int inFlags, VUUID& outLink,
                   std::vector<std::pair<uint64_t, uint32_t>>& outOffsets, uint64_t& outEnd, int64_t& outLast) {
        ioFile.fFD = ::open(inPath.c_str(), inFlags | O_CLOEXEC);
        if (ioFile.fFD < 0)
            return db8z_ThrowError(DB8Z_ERR_JOURNAL_NOT_FOUND, &inName);
        struct stat st;
        uint8_t header[db8z::kJournalHeaderSize];
        if (::fstat(ioFile.fFD, &st) != 0 || uint64_t(st.st_size) < db8z::kJournalHeaderSize ||
            !db8z::ReadAt(ioFile.fFD, 0, header, sizeof header) || !db8z::ReadJournalHeader(header, outLink))
            return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED, &inName);
        return db8z::ScanRecords(ioFile.fFD, uint64_t(st.st_size), outOffsets, outEnd, outLast);
    };
    VUUID targetLink, sourceLink;
    std::vector<std::pair<uint64_t, uint32_t>> targetOffsets, sourceOffsets;
    uint64_t targetEnd = 0, sourceEnd = 0;
    int64_t targetLast = 0, sourceLast = 0;
    if (VError err = scan(out, target, inTarget, O_RDWR, targetLink, targetOffsets, targetEnd, targetLast);
        err != VE_OK)
        return err;
    if (VError err = scan(in, source, inSource, O_RDONLY, sourceLink, sourceOffsets, sourceEnd, sourceLast);
        err != VE_OK)
        return err;
    // Journals with different links belong to different data files, and their operations cannot be
    // mixed.
    if (targetLink != sourceLink)
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_NOT_MATCHING, &inSource);
    // Drops a torn last record of the target and places the position behind the sound ones, where
    // WriteAll continues.
    if (::ftruncate(out.fFD, off_t(targetEnd)) != 0 || ::lseek(out.fFD, off_t(targetEnd), SEEK_SET) < 0)
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED, &inTarget);
    // The target's records by number, with their checksums: a record of the
    // source with the same number and bytes is one carried over; one with a
    // number the target holds but other bytes (numbering that started again)
    // is another operation and is kept.
    std::map<int64_t, uint32_t> held;
    std::string bytes;
    for (const auto& [offset, length] : targetOffsets) {
        // The payload and the 4 bytes of checksum behind it, read together.
        bytes.resize(size_t(length) + 4);
        if (!db8z::ReadAt(out.fFD, offset, bytes.data(), bytes.size()))
            return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED, &inTarget);
        int64_t number = 0;
        uint32_t sum = 0;
        std::memcpy(&number, bytes.data(), std::min<size_t>(8, length));
        std::memcpy(&sum, bytes.data() + length, 4);
        held[number] = sum;
    }
    for (const auto& [offset, length] : sourceOffsets) {
        // A frame: its length, the payload (the operation's number first), its checksum.
        bytes.resize(size_t(length) + 8);
        // Goes back to the length field, so the frame is copied as it stands and keeps its number
        // and checksum.
        if (!db8z::ReadAt(in.fFD, offset - 4, bytes.data(), bytes.size()))
            return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED, &inSource);
        int64_t number = 0;
        uint32_t sum = 0;
        std::memcpy(&number, bytes.data() + 4, std::min<size_t>(8, length));
        std::memcpy(&sum, bytes.data() + 4 + length, 4);
        if (const auto it = held.find(number); it != held.end() && it->second == sum)
            continue;   // held already: the records of a transaction carried over
        if (!db8z::WriteAll(out.fFD, bytes.data(), bytes.size()))
            return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED, &inTarget);
    }
    // One sync for all the records added. After a failure on the way, the records already added
    // stay in the target; a repeated call knows them by number and checksum.
    if (::fdatasync(out.fFD) != 0)
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED, &inTarget);
    return VE_OK;
}

VError CDB8ZJournalReader::Open(const VString& inPath, int64_t& outCount, VProgressIndicator*)
{
    // Lets one reader be opened on several journals in turn.
    Close();
    outCount = 0;
    std::string path = inPath.ToStdString();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_NOT_FOUND, &inPath);
    struct stat st;
    uint8_t header[db8z::kJournalHeaderSize];
    VError err = VE_OK;
    if (::fstat(fd, &st) != 0 || uint64_t(st.st_size) < db8z::kJournalHeaderSize ||
        !db8z::ReadAt(fd, 0, header, sizeof header) || !db8z::ReadJournalHeader(header, fLink))
        err = db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED, &inPath);
    uint64_t end = 0;
    int64_t last = 0;
    if (err == VE_OK)
        err = db8z::ScanRecords(fd, uint64_t(st.st_size), fOffsets, end, last);
    // The descriptor becomes the reader's only after the whole scan succeeded, so a failed Open
    // closes it here and leaves the reader closed.
    if (err != VE_OK) {
        ::close(fd);
        fOffsets.clear();
        return err;
    }
    fFD = fd;
    fPath = path;
    fOpen = true;
    // Counts the sound records only, not a torn last one. ReadOperation takes indexes from 1 to
    // this count, which are positions in the file and not operation numbers.
    outCount = int64_t(fOffsets.size());
    return VE_OK;
}

// May be called again on a closed reader: the descriptor is then -1 and is not closed twice.
void CDB8ZJournalReader::Close()
{
    fOpen = false;
    fOffsets.clear();
    fPath.clear();
    if (fFD >= 0)
        ::close(fFD);
    fFD = -1;
    fWindow.clear();
    // Gives the memory back, since the window can have grown to the size of the largest record
    // read.
    fWindow.shrink_to_fit();
    fWindowStart = 0;
}

VError CDB8ZJournalReader::ReadOperation(int64_t inIndex, CDB8ZJournalData** outData)
{
    *outData = nullptr;
    if (!fOpen)
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_NOT_FOUND);
    // An index beyond the last record answers DB8Z_ERR_JOURNAL_NEXT, unlike the error for a reader
    // that is not open.
    if (inIndex < 1 || inIndex > int64_t(fOffsets.size()))
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_NEXT);
    auto [offset, length] = fOffsets[size_t(inIndex - 1)];
    // The window holds the record, or is read again from it on: at least
    // 256 KiB, the record's size when larger (lengths were bounded at Open).
    constexpr size_t kWindow = 256 * 1024;
    // Reading forward is served mostly from memory. A window from 1000 of 262144 bytes ends at
    // 263144: a record at 263100 of 100 bytes ends at 263200 and makes the window start again at
    // 263100.
    if (offset < fWindowStart || offset + length > fWindowStart + fWindow.size()) {
        // The size is asked again because the file may have been cut since Open. Without the test,
        // the subtraction below could wrap.
        struct stat st;
        if (::fstat(fFD, &st) != 0 || uint64_t(st.st_size) < offset + length)
            return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED);
        const size_t size =
            size_t(std::min<uint64_t>(std::max<uint64_t>(kWindow, length), uint64_t(st.st_size) - offset));
        fWindow.resize(size);
        fWindowStart = offset;
        if (!db8z::ReadAt(fFD, offset, fWindow.data(), size)) {
            // Otherwise the next call could take the unread bytes for a valid window.
            fWindow.clear();
            return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED);
        }
    }
    const auto* payload = reinterpret_cast<const uint8_t*>(fWindow.data()) + (offset - fWindowStart);
    auto record = std::make_shared<db8z::JournalRecord>();
    if (!db8z::DecodeJournalRecord(payload, length, *record))
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED);
    *outData = new CDB8ZJournalData(std::move(record));
    return VE_OK;
}

namespace {

// The number of the first operation a data file does not hold (0: none noted).
int64_t ReadJournalMark(db8z::Connection* inConn)
{
    VError err;
    sqlite3_stmt* st = inConn->Prepare("SELECT value FROM db8z_info WHERE key = 'journal_next'", err);
    if (st == nullptr)
        return 0;
    int64_t mark = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    // A statement left on its row would keep its read transaction open.
    sqlite3_reset(st);
    return mark;
}

// Writes through the connection given: inside Integrate's transaction the mark commits with the
// changes it stands for, and for a backup it goes into the copy alone.
VError WriteJournalMark(db8z::Connection* inConn, int64_t inMark)
{
    VError err;
    sqlite3_stmt* st = inConn->Prepare("INSERT OR REPLACE INTO db8z_info(key, value) VALUES('journal_next', ?)", err);
    if (st == nullptr)
        return err;
    sqlite3_bind_int64(st, 1, inMark);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? VE_OK : inConn->ThrowLast(rc);
}

VError ApplySequence(CDB8ZBase* inBase, db8z::Connection* inConn, const db8z::JournalRecord& inRecord)
{
    VString uuid;
    inRecord.fTable.GetString(uuid);
    std::string u = uuid.ToStdString();
    // A recorded sequence number only raises the stored one, while a set sequence replaces it.
    // With 10 stored, a record of 7 leaves 10 in the first case and gives 7 in the second.
    const char* sql = inRecord.fKind == DB8Z_Journal_SequenceNumber
                          ? "INSERT INTO db8z_sequence(table_uuid, next) VALUES(?1, ?2) "
                            "ON CONFLICT(table_uuid) DO UPDATE SET next = max(next, ?2)"
                          : "INSERT INTO db8z_sequence(table_uuid, next) VALUES(?1, ?2) "
                            "ON CONFLICT(table_uuid) DO UPDATE SET next = ?2";
    VError err;
    sqlite3_stmt* st = inConn->Prepare(sql, err);
    if (st == nullptr)
        return err;
    sqlite3_bind_text(st, 1, u.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, inRecord.fValue);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        return inConn->ThrowLast(rc);
    // The base is told the same value through the call that fits the kind, after the table was
    // changed.
    if (inRecord.fKind == DB8Z_Journal_SequenceNumber)
        inBase->_NoteSequenceHigh(u, inRecord.fValue);
    else
        inBase->_ResetSequenceHigh(u, inRecord.fValue);
    return VE_OK;
}

}   // namespace

// Replays the journal into a base inside one transaction. Records are gathered per process and
// reach the base when their outermost commit is read; those rolled back, or still open at the
// journal's end, are not applied. Bounds of 0 set no limit. On an error the transaction is rolled
// back and outDone is 0.
VError CDB8ZJournalReader::Integrate(CDB8ZBase* inBase, int64_t inFirst, int64_t inLast, int64_t& outDone,
                                     VProgressIndicator*)
{
    outDone = 0;
    if (!fOpen)
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_NOT_FOUND);
    if (inBase == nullptr || !inBase->IsDataFileOpen())
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    if (inBase->GetJournalLinkUUID() != fLink)
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_NOT_MATCHING);
    VRefPtr<CDB8ZBaseContext> context(inBase->NewContext(), false);
    db8z::Connection* conn = context->_GetConnection();
    if (conn == nullptr)
        return vGetLastError();
    const int64_t mark = ReadJournalMark(conn);
    int fd = ::open(fPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_NOT_FOUND);
    if (VError err = context->StartTransaction(); err != VE_OK) {
        ::close(fd);
        return err;
    }
    using Record = std::shared_ptr<db8z::JournalRecord>;
    // A stack of levels for each process, because the records of concurrent transactions are
    // interleaved in the journal.
    std::map<int64_t, std::vector<std::vector<Record>>> open;   // per process, per level
    int64_t highest = 0;
    VError err = VE_OK;
    // Takes or skips a group as a whole by the number of its commit. With a mark of 50 and a range
    // of 1 to 80, operations 45 to 51 committed at 52 are all applied, and a group committed at 49
    // or at 81 is left out.
    auto apply = [&](const std::vector<Record>& inGroup, int64_t inCommit) -> VError {
        // A change counts at its commit: the data file holds what committed
        // before its mark, and the caller's range bounds the rest.
        if (inCommit < mark || (inFirst > 0 && inCommit < inFirst) || (inLast > 0 && inCommit > inLast))
            return VE_OK;
        // Only applied groups raise it, so the mark written at the end does not run ahead of what
        // the base received.
        highest = std::max(highest, inCommit);
        for (const Record& r : inGroup) {
            if (r->fKind == DB8Z_Journal_SequenceNumber || r->fKind == DB8Z_Journal_SetSequence) {
                if (VError e = ApplySequence(inBase, context->_GetConnection(), *r); e != VE_OK)
                    return e;
                // Operations are counted one by one, not by transaction.
                ++outDone;
                continue;
            }
            VRefPtr<CDB8ZTable> table(inBase->RetainTableByUUID(r->fTable), false);
            if (!table)
                return db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
            // Fields are checked against the table before the operation is built, so a record
            // naming a field the structure lacks stops the integration.
            for (int16_t field : r->fFields)
                if (table->GetField(field) == nullptr)
                    return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED);
            db8z::DataOperation op;
            op.fTable = table.Get();
            op.fRecordID = r->fRecord;
            op.fStamp = r->fStamp;
            op.fFields = r->fFields;
            // Points into the journal record instead of copying; the group keeps that record alive
            // during _Apply.
            op.fCells = &r->fCells;
            switch (r->fKind) {
                case DB8Z_Journal_CreateRecord:
                    op.fKind = db8z::DataOperation::kInsert;
                    break;
                case DB8Z_Journal_ModifyRecord:
                    op.fKind = db8z::DataOperation::kUpdate;
                    break;
                case DB8Z_Journal_DeleteRecord:
                    op.fKind = db8z::DataOperation::kDelete;
                    break;
                case DB8Z_Journal_TruncateTable:
                    op.fKind = db8z::DataOperation::kTruncate;
                    break;
                default:
                    // An unknown kind is an error and not skipped, since leaving it out would
                    // integrate only part of the journal.
                    return db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED);
            }
            if (VError e = context->_Apply(op); e != VE_OK)
                return e;
            ++outDone;
        }
        return VE_OK;
    };
    std::string payload;
    for (size_t i = 0; err == VE_OK && i < fOffsets.size(); ++i) {
        auto [offset, length] = fOffsets[i];
        payload.resize(length);
        auto r = std::make_shared<db8z::JournalRecord>();
        if (!db8z::ReadAt(fd, offset, payload.data(), length) ||
            !db8z::DecodeJournalRecord(reinterpret_cast<const uint8_t*>(payload.data()), length, *r)) {
            err = db8z_ThrowError(DB8Z_ERR_JOURNAL_DAMAGED);
            break;
        }
        // Makes an empty stack for a process met for the first time.
        auto& levels = open[r->fProcess];
        switch (r->fKind) {
            case DB8Z_Journal_StartTransaction:
                levels.emplace_back();
                break;
            case DB8Z_Journal_Commit:
                // Without an open level there is no group to apply.
                if (levels.empty())
                    break;
                // An inner commit is not final: its records join the enclosing level and share its
                // fate. They are applied, or dropped, with the outermost transaction and under the
                // number of its commit.
                if (levels.size() > 1) {
                    auto& parent = levels[levels.size() - 2];
                    parent.insert(parent.end(), levels.back().begin(), levels.back().end());
                    levels.pop_back();
                } else {
                    // Taken off the stack before it is applied, so the next transaction of the
                    // process begins from an empty stack.
                    std::vector<Record> group = std::move(levels.back());
                    levels.pop_back();
                    err = apply(group, r->fNumber);
                }
                break;
            case DB8Z_Journal_RollBack:
                // Drops the innermost level, including what nested transactions had committed into
                // it.
                if (!levels.empty())
                    levels.pop_back();
                break;
            default:
                // Outside a transaction an operation is its own commit and is applied at once
                // under its own number.
                if (levels.empty())
                    err = apply({r}, r->fNumber);
                else
                    levels.back().push_back(r);
                break;
        }
    }
    ::close(fd);
    // Integrating the same operations again does nothing: the data file
    // notes the first number it does not hold.
    if (err == VE_OK && highest + 1 > mark)
        err = WriteJournalMark(context->_GetConnection(), highest + 1);
    // The mark is part of the same transaction, so changes and mark reach the file together or not
    // at all. If 52 was the last commit applied, the mark is 53.
    if (err == VE_OK)
        err = context->CommitTransaction();
    if (err != VE_OK) {
        StErrorDrop drop;
        (void)context->RollBackTransaction();
        outDone = 0;
    }
    if (err == VE_OK && inLast > 0)
        fLastOperation = inLast;
    return err;
}

// ---------------------------------------------------------------------------
// The base's journal

namespace {

// Looks for one record in any table and stops at the first found.
bool DataFileHoldsRecords(CDB8ZBase& inBase)
{
    std::lock_guard<std::recursive_mutex> lock(inBase._GetMutex());
    db8z::Connection* conn = inBase._GetDataConnection();
    if (conn == nullptr)
        return false;
    for (int16_t n = 1; n <= inBase.CountTables(); ++n) {
        VRefPtr<CDB8ZTable> table(inBase.RetainTable(n), false);
        if (!table)
            continue;
        StErrorMark errorMark;
        VError err;
        // EXISTS ends at the first row, so the cost does not grow with the size of the table.
        sqlite3_stmt* st = conn->Prepare("SELECT EXISTS(SELECT 1 FROM " + table->_GetSQLName() + ")", err);
        // A table that cannot be queried counts as holding nothing, and its error is dropped.
        if (st == nullptr) {
            errorMark.Drop();
            continue;
        }
        const bool any = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) != 0;
        sqlite3_reset(st);
        if (any)
            return true;
    }
    return false;
}

}   // namespace

// Opens or creates the journal at the path and makes it the base's own. When that fails, the
// journal in use before stays in place.
VError CDB8ZBase::OpenJournal(const VString& inPath, bool inRefuseTornEnd)
{
    if (!IsDataFileOpen())
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    VError err;
    // A journal's operation 1 is the first of its data file: a new journal
    // of a data file that already holds records begins at 2, so that it is
    // never taken for the data file's whole history.
    const int64_t first = DataFileHoldsRecords(*this) ? 2 : 1;
    std::shared_ptr<db8z::JournalWriter> writer(
        db8z::JournalWriter::Open(inPath.ToStdString(), fDataUUID, first, err, inRefuseTornEnd).release());
    if (!writer)
        return err;
    // Taken only for the exchange: opening and scanning the file above does not hold up tasks that
    // ask for the journal.
    std::lock_guard<std::mutex> lock(fJournalMutex);
    fJournal = std::move(writer);
    fHasJournal.store(true, std::memory_order_release);
    return VE_OK;
}

// Compares the number of the journal's last record with the mark. With a mark of 53, a last
// operation of 60 means that 53 to 60 are missing from the data file, and 52 that none is. A last
// operation of 40 is refused, as 41 to 52 are not in the journal.
VError CDB8ZBase::JournalHoldsMissingOperations(const VString& inPath, bool& outMissing)
{
    outMissing = false;
    if (!IsDataFileOpen())
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    VRefPtr<CDB8ZBaseContext> context(NewContext(), false);
    db8z::Connection* conn = context->_GetConnection();
    if (conn == nullptr)
        return vGetLastError();
    const int64_t mark = ReadJournalMark(conn);
    CDB8ZJournalReader reader;
    int64_t count = 0;
    if (VError err = reader.Open(inPath, count); err != VE_OK)
        return err;
    if (!reader.MatchesLink(fDataUUID))
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_NOT_MATCHING, &inPath);
    // Without a mark or without records there is nothing to compare, and nothing is reported
    // missing.
    if (mark <= 0 || count == 0)
        return VE_OK;
    CDB8ZJournalData* last = nullptr;
    if (VError err = reader.ReadOperation(count, &last); err != VE_OK)
        return err;
    const int64_t number = last->GetGlobalOperationNumber();
    last->Release();
    // Operations between the journal's end and the mark are in the data
    // file only: writing on in this journal would leave a gap in it.
    if (number + 1 < mark)
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_NEXT, &inPath);
    outMissing = number >= mark;
    return VE_OK;
}

// Afterwards the mark reads as 0: Integrate then skips no operation on its account, and
// JournalHoldsMissingOperations finds none missing.
VError CDB8ZBase::ForgetJournalMark()
{
    if (!IsDataFileOpen())
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    VRefPtr<CDB8ZBaseContext> context(NewContext(), false);
    db8z::Connection* conn = context->_GetConnection();
    if (conn == nullptr)
        return vGetLastError();
    VError err;
    sqlite3_stmt* st = conn->Prepare("DELETE FROM db8z_info WHERE key = 'journal_next'", err);
    if (st == nullptr)
        return err;
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? VE_OK : conn->ThrowLast(rc);
}

void CDB8ZBase::CloseJournal()
{
    std::lock_guard<std::mutex> lock(fJournalMutex);
    // Tasks that obtained the writer earlier still share it; the file closes when the last of them
    // lets go.
    fJournal.reset();
    fHasJournal.store(false, std::memory_order_release);
}

bool CDB8ZBase::HasJournal() const { return _GetJournal() != nullptr; }

VString CDB8ZBase::GetJournalPath() const
{
    auto journal = _GetJournal();
    return journal ? VString(std::string_view(journal->GetPath())) : VString();
}

// Hands out a shared pointer, so the writer outlives a close or a switch made by another task
// meanwhile. A task that still sees the flag set during a close gets null from the pointer.
std::shared_ptr<db8z::JournalWriter> CDB8ZBase::_GetJournal() const
{
    // Most bases keep no journal: each change asks, without the mutex.
    if (!fHasJournal.load(std::memory_order_acquire))
        return nullptr;
    std::lock_guard<std::mutex> lock(fJournalMutex);
    return fJournal;
}

int64_t CDB8ZBase::GetJournalNextOperation() const
{
    auto journal = _GetJournal();
    // 0 is no operation number, as a writer's numbers start at 1 or above.
    return journal ? journal->GetNextNumber() : 0;
}

void CDB8ZBase::HoldJournal()
{
    if (auto journal = _GetJournal())
        journal->Hold();
}

VError CDB8ZBase::ReleaseJournal()
{
    auto journal = _GetJournal();
    return journal ? journal->Release() : VE_OK;
}

// Replaces the journal without losing or reordering an operation. Until Retire is reached, a
// failure leaves the old journal in use.
VError CDB8ZBase::SwitchJournal(const VString& inNewPath, bool inRefuseTornEnd)
{
    auto old = _GetJournal();
    if (!old)
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_NOT_FOUND);
    // Held to the end, so no task can record between the copy of the open transactions and the
    // redirection to the new journal.
    std::lock_guard<std::recursive_mutex> order(old->GetMutex());
    std::string path = inNewPath.ToStdString();
    // Two writers on one file would each append at their own position.
    if (old->IsFile(path))
        return db8z_ThrowError(DB8Z_ERR_FILE_EXISTS, &inNewPath);
    VError err;
    // Numbering goes on: when the next operation is 120, a new file starts at 120, and an existing
    // one at 120 or behind its own last number.
    std::shared_ptr<db8z::JournalWriter> writer(
        db8z::JournalWriter::Open(path, fDataUUID, old->GetNextNumber(), err, inRefuseTornEnd).release());
    if (!writer)
        return err;
    // Transactions still open go on in the new journal: their records so far
    // come first there.
    std::vector<std::string> open;
    old->GetOpenTransactions(open);
    for (const std::string& records : open)
        if ((err = writer->WriteRaw(records)) != VE_OK)
            return err;
    // Has to be done before Retire, after which the commits of these transactions arrive at the
    // new writer.
    writer->AdoptOpenTransactions(*old);
    old->Retire(writer);
    // Taken while the old journal's mutex is held. _GetJournal lets go of this one before its
    // callers use the writer, so the two are not taken in the opposite order there.
    std::lock_guard<std::mutex> lock(fJournalMutex);
    fJournal = std::move(writer);
    fHasJournal.store(true, std::memory_order_release);
    return VE_OK;
}

// Copies the data file as it stood at one moment, and gives the number of the first operation that
// the copy does not hold, or 0 without a journal.
VError CDB8ZBase::CopyDataFileForBackup(const VString& inDestination, int64_t& outNextOperation)
{
    outNextOperation = 0;
    if (!IsDataFileOpen())
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    VError err;
    // A connection of its own, so the long read transaction does not involve those of the base.
    std::unique_ptr<db8z::Connection> source = db8z::Connection::Open(fDataPath, false, false, err);
    if (!source)
        return err;
    std::string dest = inDestination.ToStdString();
    ::unlink(dest.c_str());
    std::unique_ptr<db8z::Connection> target = db8z::Connection::Open(dest, true, true, err);
    if (!target)
        return err;
    // The snapshot and the journal's number are taken together: every change
    // commits with its record under the journal's mutex.
    auto journal = _GetJournal();
    {
        // Held only while the snapshot is taken; changes can be recorded again during the copy
        // itself.
        std::unique_lock<std::recursive_mutex> order;
        if (journal)
            order = std::unique_lock<std::recursive_mutex>(journal->GetMutex());
        // BEGIN alone does not read anything yet. The query makes SQLite take its snapshot now,
        // while the mutex is held.
        if ((err = source->Exec("BEGIN; SELECT count(*) FROM sqlite_master")) != VE_OK)
            return err;
        outNextOperation = journal ? journal->GetNextNumber() : 0;
    }
    sqlite3_backup* backup = sqlite3_backup_init(target->Get(), "main", source->Get(), "main");
    if (backup == nullptr)
        return target->ThrowLast(sqlite3_errcode(target->Get()));
    // A negative count copies all the remaining pages in one call.
    int rc = sqlite3_backup_step(backup, -1);
    // Finished before the result is tested, so the backup object is freed on failure too and the
    // target is released for the mark written next.
    sqlite3_backup_finish(backup);
    (void)source->Exec("COMMIT");
    if (rc != SQLITE_DONE)
        return target->ThrowLast(rc);
    // With 120 as the next operation, integrating the journal into this copy skips what was
    // committed below 120.
    if (journal && (err = WriteJournalMark(target.get(), outNextOperation)) != VE_OK)
        return err;
    (void)sqlite3_wal_checkpoint_v2(target->Get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // Takes the copy out of write-ahead logging, so that it is a single file without a log beside
    // it.
    return target->Exec("PRAGMA journal_mode=DELETE");
}

}   // namespace ovak
