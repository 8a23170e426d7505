// The parameters block of a database: its validity and typed access, the
// reload-check-write cycle of V8ZDatabase (the stored block is always kept
// as the previous version before a new one is written) and the edit scope.
#include "database/V8ZDatabaseParameters.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "database/V8ZDatabase.h"
#include "platform/core/VBlob.h"
#include "database/IDBResourceStore.h"

namespace ovak {

bool db_IsValidParamBlock(const uint8_t* inBytes, size_t inSize)
{
    // The size is tested before the signature is read, so an empty vector, whose data pointer may
    // be null, is refused without being touched.
    if (inBytes == nullptr || inSize < kParamHeaderSize)
        return false;
    int16_t signature = 0;
    // Copied rather than cast: the bytes need not be aligned for an int16.
    std::memcpy(&signature, inBytes + kParamOffset_Signature, sizeof signature);
    return signature == kParamSignature;
}

bool db_IsValidParamBlock(const std::vector<uint8_t>& inBlock)
{
    return db_IsValidParamBlock(inBlock.data(), inBlock.size());
}

std::vector<uint8_t> db_NewParamBlock(int16_t inTables)
{
    // A negative count is treated as zero. With 2 tables the block is 94 + 24 * 2 = 142 bytes,
    // with none just the 94 of the header.
    size_t tables = inTables > 0 ? size_t(inTables) : 0;
    // The zero fill is what makes the table entries empty; header fields not set below stay zero
    // as well.
    std::vector<uint8_t> block(kParamHeaderSize + kParamTableEntrySize * tables, 0);
    std::memcpy(&block[kParamOffset_Signature], &kParamSignature, 2);
    int16_t count = int16_t(tables);
    std::memcpy(&block[kParamOffset_TableCount], &count, 2);
    (void)db_SetParamLong(block, kParamOffset_StructureVersion, kParamCurrentStructureVersion);
    (void)db_SetParamLong(block, kParamOffset_CreationVersion, kParamCurrentStructureVersion);
    return block;
}

int16_t db_GetParamWord(const std::vector<uint8_t>& inBlock, size_t inOffset)
{
    int16_t value = 0;
    // The offset is compared with the size first because the subtraction is unsigned and would
    // wrap. In a 94-byte block, offset 92 reads the last two bytes, while 93 leaves one byte and
    // gives 0.
    if (inOffset <= inBlock.size() && inBlock.size() - inOffset >= sizeof value)
        std::memcpy(&value, inBlock.data() + inOffset, sizeof value);
    return value;
}

int32_t db_GetParamLong(const std::vector<uint8_t>& inBlock, size_t inOffset)
{
    int32_t value = 0;
    if (inOffset <= inBlock.size() && inBlock.size() - inOffset >= sizeof value)
        std::memcpy(&value, inBlock.data() + inOffset, sizeof value);
    return value;
}

bool db_SetParamLong(std::vector<uint8_t>& ioBlock, size_t inOffset, int32_t inValue)
{
    // Tested as in the getters, so a write can neither run past the end nor grow the block: in 94
    // bytes, 90 is the last offset accepted.
    if (inOffset > ioBlock.size() || ioBlock.size() - inOffset < sizeof inValue)
        return false;
    std::memcpy(ioBlock.data() + inOffset, &inValue, sizeof inValue);
    return true;
}

size_t db_GetParamTableEntryOffset(const std::vector<uint8_t>& inBlock, int16_t inTable)
{
    // A block too short to hold the count reads as 0 tables, so any table number is refused here.
    if (inTable < 1 || inTable > db_GetParamWord(inBlock, kParamOffset_TableCount))
        return 0;
    // Table 1 starts right after the header at 94, table 3 at 94 + 24 * 2 = 142. No entry can
    // start at 0, which leaves 0 free to mean "none".
    size_t offset = kParamHeaderSize + kParamTableEntrySize * size_t(inTable - 1);
    // A count that claims more entries than the block holds.
    return offset + kParamTableEntrySize <= inBlock.size() ? offset : 0;
}

namespace dbparam_detail {

const char* const kAlertDamagedInMemory = "PR8Z resource has been damaged in memory! Please quit as soon as possible.";
const char* const kAlertNoPreviousVersion = "PR8Z resource damaged and no previous version available!";
const char* const kAlertBothDamaged = "Both PR8Z resource and its previous version are damaged!";
const char* const kAskDamaged = "PR8Z resource damaged!";
const char* const kAskUsePrevious = "Do you want to use its previous version?";

namespace {
void DefaultAlert(const std::string& inText) { std::fprintf(stderr, "%s\n", inText.c_str()); }
bool DefaultAsk(const std::string& inText, const std::string& inQuestion)
{
    std::fprintf(stderr, "%s %s (no)\n", inText.c_str(), inQuestion.c_str());
    // Answering no makes _CheckPR8Z fail and leave both stored blocks as they are.
    return false;
}
// Atomic, so a hook can be replaced while another task raises an alert. Neither pointer is ever
// null, which lets ShowAlert and Ask call them unchecked.
std::atomic<AlertProc> sAlert{&DefaultAlert};
std::atomic<AskProc> sAsk{&DefaultAsk};
}  // namespace

void SetAlertProcs(AlertProc inAlert, AskProc inAsk)
{
    sAlert.store(inAlert != nullptr ? inAlert : &DefaultAlert);
    sAsk.store(inAsk != nullptr ? inAsk : &DefaultAsk);
}
void ShowAlert(const std::string& inText) { sAlert.load()(inText); }
bool Ask(const std::string& inText, const std::string& inQuestion) { return sAsk.load()(inText, inQuestion); }

}  // namespace dbparam_detail

namespace {

// Reads a stored block; false when there is none or it cannot be read.
bool dbparam_Read(IDBResourceStore* inContainer, int32_t inID, std::vector<uint8_t>& outBlock)
{
    // Emptied first, so a failed read leaves a block that db_IsValidParamBlock refuses; callers
    // that ignore the result depend on it.
    outBlock.clear();
    VBlobWithPtr blob;
    bool swap = false;
    if (inContainer->GetResBlob(kParamResourceType, inID, false, blob, &swap) != 0)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(blob.GetDataPtr());
    // Copied out because the blob ends with this function; the swap below then works on the copy.
    outBlock.assign(bytes, bytes + blob.GetSize());
    // A record written big-endian by an older version is read in the machine's order.
    if (swap && !outBlock.empty() && outBlock.size() <= 0x7FFFFFFF)
        inContainer->SwapToMachineOrder(kParamResourceType, outBlock.data(), int32_t(outBlock.size()));
    return true;
}

bool dbparam_Write(IDBResourceStore* inContainer, int32_t inID, const std::vector<uint8_t>& inBlock)
{
    // The store takes the size as an int32; a larger one would not survive the cast.
    if (inBlock.size() > 0x7FFFFFFF)
        return false;
    return inContainer->AddResData(inBlock.data(), int32_t(inBlock.size()), kParamResourceType, inID, nullptr,
                                   nullptr, true) == 0;
}

}  // namespace

void V8ZDatabase::ReloadParam()
{
    IDBResourceStore* container = GetFirstResourceStore();
    // When the structure may not be written, the block in memory stays as it is and no check is
    // made.
    if (!fStructureWritable || container == nullptr)
        return;
    std::vector<uint8_t> block;
    (void)dbparam_Read(container, kParamLiveID, block);
    // Installed even when empty, since _CheckPR8Z examines fParam and repairs it in place.
    fParam = std::move(block);
    (void)_CheckPR8Z();
}

bool db_ReadStoredParam(V8ZDatabase& ioDatabase)
{
    IDBResourceStore* container = ioDatabase.GetFirstResourceStore();
    std::vector<uint8_t> block;
    if (container != nullptr)
        (void)dbparam_Read(container, kParamLiveID, block);
    // Unlike ReloadParam, a missing container does not end the call early: an empty block is
    // handed over and the check reports the failure.
    ioDatabase.SetParamBlock(std::move(block));
    return ioDatabase._CheckPR8Z();
}

bool V8ZDatabase::_CheckPR8Z()
{
    if (db_IsValidParamBlock(fParam))
        return true;
    IDBResourceStore* container = GetFirstResourceStore();
    std::vector<uint8_t> previous;
    if (container == nullptr || !dbparam_Read(container, kParamPreviousID, previous)) {
        dbparam_detail::ShowAlert(dbparam_detail::kAlertNoPreviousVersion);
        return false;
    }
    if (!db_IsValidParamBlock(previous)) {
        dbparam_detail::ShowAlert(dbparam_detail::kAlertBothDamaged);
        return false;
    }
    // Asked only once the previous version is known to be good. On a no, fParam keeps the damaged
    // block.
    if (!dbparam_detail::Ask(dbparam_detail::kAskDamaged, dbparam_detail::kAskUsePrevious))
        return false;
    fParam = std::move(previous);
    // The previous version is written back as the live block as it stands:
    // ID 1 keeps the same good bytes.
    return dbparam_Write(container, kParamLiveID, fParam);
}

bool V8ZDatabase::_WriteParam()
{
    IDBResourceStore* container = GetFirstResourceStore();
    if (container == nullptr)
        return false;
    // Checked before either stored block is touched, so damage in memory cannot reach the store.
    if (!db_IsValidParamBlock(fParam)) {
        dbparam_detail::ShowAlert(dbparam_detail::kAlertDamagedInMemory);
        return false;
    }
    // The previous version is the block stored now. A stored block that is
    // itself damaged never replaces a good previous version; with no
    // previous version at all, the new block starts as one.
    std::vector<uint8_t> stored, previous;
    // With A stored and B in memory, ID 1 becomes A, then ID 0 becomes B. If saving A fails, the
    // function stops with A still live.
    if (dbparam_Read(container, kParamLiveID, stored) && db_IsValidParamBlock(stored)) {
        if (!dbparam_Write(container, kParamPreviousID, stored))
            return false;
    } else if (!dbparam_Read(container, kParamPreviousID, previous) || !db_IsValidParamBlock(previous)) {
        if (!dbparam_Write(container, kParamPreviousID, fParam))
            return false;
    }
    return dbparam_Write(container, kParamLiveID, fParam);
}

std::vector<uint8_t>* V8ZDatabase::BeginEditParam()
{
    // Does not wait: null tells the caller that another edit is under way.
    if (!fParamEditLock.TryToLock())
        return nullptr;
    // The lock is re-entrant for its holder; one edit at a time all the same.
    if (fParamEditHeld) {
        // Gives back just the extra hold taken above; the edit already open keeps its own.
        fParamEditLock.Unlock();
        return nullptr;
    }
    fParamEditHeld = true;
    // Done under the lock, so the edit starts from what the last one stored. The reload's outcome
    // is not reported, and the block returned may be empty.
    ReloadParam();
    return &fParam;
}

bool V8ZDatabase::EndEditParam(bool inWrite)
{
    if (!fParamEditHeld)
        return false;
    // Written before the lock is released, so the next edit cannot reload the older block. A
    // failed write still ends the edit. Without inWrite, fParam keeps its changes until it is next
    // replaced.
    bool ok = !inWrite || _WriteParam();
    fParamEditHeld = false;
    fParamEditLock.Unlock();
    return ok;
}

void V8ZDatabase::_RemoveStructureExtension(VString& ioName)
{
    for (const char* extension : {".8ZB", ".8ZC"}) {
        VString suffix(extension);
        if (ioName.GetLength() >= suffix.GetLength() && ioName.EndsWith(suffix)) {
            ioName.Truncate(ioName.GetLength() - suffix.GetLength());
            // At most one extension goes: "A.8ZC.8ZB" becomes "A.8ZC".
            return;
        }
    }
}

StParamEdit::StParamEdit(V8ZDatabase* inDatabase)
    : fDatabase(inDatabase), fBlock(inDatabase != nullptr ? inDatabase->BeginEditParam() : nullptr)
{
}

StParamEdit::~StParamEdit()
{
    // An edit not ended by Flush is written here and its result dropped; a caller that must know
    // the outcome, or wants no write, calls Flush.
    if (fBlock != nullptr)
        (void)fDatabase->EndEditParam(true);
}

bool StParamEdit::Flush(bool inWrite)
{
    if (fBlock == nullptr)
        return false;
    // Cleared first, so the destructor or a second Flush does not end the edit again.
    fBlock = nullptr;
    return fDatabase->EndEditParam(inWrite);
}

}  // namespace ovak
