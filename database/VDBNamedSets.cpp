// Named sets over engine sets: creation, stamps, records, conversions to and
// from selections, range sets, the in-place combinations, and the lists of
// named sets of a process or a language root.
#include "database/VDBNamedSets.h"

#include <cstring>

#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8Z.h"

using namespace ovak;

namespace {

// Wraps an engine set with a name, a remembered record and position, and a stamp, and keeps such
// sets in lists by name. Changes are made on the engine set in place or by putting a new one in
// its place through one reference that the object owns. Locking is optional: a thread-safe list
// gives a lock to each set stored in it, and without a lock the same code runs unlocked. Changing
// operations raise the stamp, often even when they fail, so a new stamp means that content may
// differ, not that it does.
std::atomic<uint32_t> gSetSequence{0};

// The caller owns the returned reference and must release it or hand it on.
CDB8ZSet* dbset_NewEmptySet(short inTable)
{
    return VDB8ZTableProxy::CreateSet(GetCritHandle(inTable));
}

// Holds an optional lock for a scope.
class dbset_Hold {
public:
    // A null lock is allowed and makes the holder do nothing, which is how sets without a lock go
    // through the same code.
    explicit dbset_Hold(VCriticalSection* inLock) : fLock(inLock)
    {
        if (fLock != nullptr)
            fLock->Lock();
    }
    ~dbset_Hold()
    {
        if (fLock != nullptr)
            (void)fLock->Unlock();
    }
    dbset_Hold(const dbset_Hold&) = delete;
    dbset_Hold& operator=(const dbset_Hold&) = delete;

private:
    VCriticalSection* fLock;
};

}  // namespace

class VNamedSet::Locker : public dbset_Hold {
public:
    // Accepts a null set, so that _Combine can skip the second lock when a set is combined with
    // itself.
    explicit Locker(const VNamedSet* inSet) : dbset_Hold(inSet != nullptr ? inSet->fLock.get() : nullptr) {}
};

class VNamedSetList::Locker : public dbset_Hold {
public:
    explicit Locker(const VNamedSetList* inList) : dbset_Hold(inList->fLock.get()) {}
};

// Gives each new set its own block of 65536 stamps: the first starts at 65536, the second at
// 131072. A set can thus be changed 65535 times before its stamp reaches the next block.
unsigned VNamedSet::_NewStamp()
{
    return (gSetSequence.fetch_add(1) + 1) * 65536u;
}

VNamedSet::VNamedSet(short inTable, const VString& inName, CDB8ZSet* inSet, int inRecord, int inPosition)
    : fTable(inTable), fName(inName), fSet(inSet), fRecord(inRecord), fPosition(inPosition), fStamp(_NewStamp())
{
    if (fSet != nullptr)
        fSet->Retain();
}

VNamedSet::~VNamedSet()
{
    if (fSet != nullptr)
        fSet->Release();
}

VRefPtr<VNamedSet> VNamedSet::Create(short inTable, const VString& inName)
{
    CDB8ZSet* set = dbset_NewEmptySet(inTable);
    if (set == nullptr)
        return nullptr;
    // The named set retains the engine set for itself, so the reference from the creation is
    // released right after, leaving one.
    VRefPtr<VNamedSet> result = Create(inTable, inName, set, -1, -1);
    set->Release();
    return result;
}

VRefPtr<VNamedSet> VNamedSet::Create(short inTable, const VString& inName, CDB8ZSet* inSet, int inRecord,
                                     int inPosition)
{
    if (inSet == nullptr)
        return nullptr;
    return VRefPtr<VNamedSet>(new VNamedSet(inTable, inName, inSet, inRecord, inPosition), false);
}

VRefPtr<VNamedSet> VNamedSet::Create(short inTable, const VString& inName, CDB8ZSet* inSet, int inRecord,
                                     int inPosition, unsigned inStamp)
{
    VRefPtr<VNamedSet> result = Create(inTable, inName, inSet, inRecord, inPosition);
    // Replaces the stamp drawn by the constructor, for callers that bring their own.
    if (result)
        result->fStamp = inStamp;
    return result;
}

// The remembered record and position go along with the records. The copy starts without a lock,
// even when this set has one.
VRefPtr<VNamedSet> VNamedSet::Clone(const VString& inName) const
{
    Locker lock(this);
    CDB8ZSet* copy = fSet != nullptr ? fSet->Clone() : nullptr;
    if (copy == nullptr)
        return nullptr;
    VRefPtr<VNamedSet> result(new VNamedSet(fTable, inName, copy, fRecord, fPosition), false);
    copy->Release();
    return result;
}

// Must run before other threads can reach the set, as nothing guards the creation of the lock
// itself. An existing lock is kept, since it may be in use.
void VNamedSet::MakeThreadSafe()
{
    if (fLock == nullptr)
        fLock = std::make_unique<VCriticalSection>();
}

unsigned VNamedSet::GetStamp() const
{
    Locker lock(this);
    return fStamp;
}

int VNamedSet::Count() const
{
    Locker lock(this);
    return fSet != nullptr ? fSet->CountRecords() : 0;
}

bool VNamedSet::IsSelected(int inRecord) const
{
    Locker lock(this);
    return fSet != nullptr && fSet->IsOn(inRecord);
}

// The stamp moves even when the record was already in the set.
void VNamedSet::Set(int inRecord)
{
    Locker lock(this);
    if (fSet != nullptr)
        (void)fSet->Set(inRecord, true);
    ++fStamp;
}

void VNamedSet::Unset(int inRecord)
{
    Locker lock(this);
    if (fSet != nullptr)
        (void)fSet->Set(inRecord, false);
    ++fStamp;
}

void VNamedSet::UnsetAll()
{
    Locker lock(this);
    if (fSet != nullptr)
        fSet->ClearAll();
    ++fStamp;
}

// Takes over the caller's reference and drops the one held before. When both are the same set, one
// of its two references is surplus and is released. The caller holds the lock.
void VNamedSet::_ReplaceSet(CDB8ZSet* inSet)
{
    if (inSet == fSet) {
        if (inSet != nullptr)
            inSet->Release();
        return;
    }
    CDB8ZSet* old = fSet;
    fSet = inSet;
    if (old != nullptr)
        old->Release();
}

void VNamedSet::DeAllocate()
{
    Locker lock(this);
    CDB8ZSet* fresh = dbset_NewEmptySet(fTable);
    if (fresh != nullptr)
        _ReplaceSet(fresh);
    else if (fSet != nullptr)
        fSet->ClearAll();
    ++fStamp;
}

CDB8ZSet* VNamedSet::ForgetDB8ZSet()
{
    Locker lock(this);
    CDB8ZSet* fresh = dbset_NewEmptySet(fTable);
    // Raised before the test, so the stamp also changes when no new set can be made and the old
    // one is kept.
    ++fStamp;
    if (fresh == nullptr)
        return nullptr;
    CDB8ZSet* given = fSet;
    fSet = fresh;
    return given;
}

CDB8ZSet* VNamedSet::CloneDB8ZSet(unsigned long long* outError) const
{
    Locker lock(this);
    CDB8ZSet* copy = fSet != nullptr ? fSet->Clone() : nullptr;
    if (outError != nullptr)
        *outError = copy != nullptr ? 0 : VE_UNKNOWN_ERROR;
    return copy;
}

// Suppose the set remembers record 17 at position 4. Engine position 5 is tested first; if another
// record is there, a search follows, and a hit at engine position 8 gives 7. A record no longer in
// a non-empty selection gives 0, the first position. The context is not used.
CDB8ZSelection* VNamedSet::CreateSelection(CDB8ZBaseContext* /*inContext*/, int* outPosition) const
{
    Locker lock(this);
    CDB8ZSelection* selection = fSet != nullptr ? fSet->NewSelection() : nullptr;
    if (outPosition == nullptr)
        return selection;
    *outPosition = -1;
    if (selection == nullptr || fRecord < 0)
        return selection;
    // The remembered position is tried first: a set made from a selection
    // usually gives back the same order.
    if (fPosition >= 0 && selection->GetRecordID(fPosition + 1) == fRecord) {
        *outPosition = fPosition;
        return selection;
    }
    int32_t found = selection->FindRecordPos(fRecord);
    if (found >= 1)
        *outPosition = found - 1;
    else
        *outPosition = selection->IsEmpty() ? -1 : 0;
    return selection;
}

// Without a context, table context or current selection, the set becomes empty. If the engine
// makes no set, the old records stay, yet the stamp moves. The remembered record and position are
// not updated.
void VNamedSet::SetAllFromCurrentSelection(VDBBaseContext* inContext)
{
    Locker lock(this);
    VDBTableContext* table = inContext != nullptr ? inContext->GetTableContext(fTable, true) : nullptr;
    CDB8ZSelection* selection = table != nullptr ? table->GetDB8ZSelection() : nullptr;
    CDB8ZSet* set = selection != nullptr ? selection->NewSet() : dbset_NewEmptySet(fTable);
    if (set != nullptr)
        _ReplaceSet(set);
    ++fStamp;
}

// Takes no lock itself, because CreateSelection does, so the calls on the table run outside the
// set's lock. Both failure exits come before the current record is unloaded, so a false result
// leaves the table's selection as it was.
bool VNamedSet::CopyToCurrentSelection(VDBBaseContext* inContext) const
{
    VDBTableContext* table = inContext != nullptr ? inContext->GetTableContext(fTable, true) : nullptr;
    if (table == nullptr)
        return false;
    CDB8ZSelection* selection = CreateSelection(table->GetDB8ZBaseContext(), nullptr);
    if (selection == nullptr)
        return false;
    (void)table->UnloadCurrentRecord(false);
    table->SetDB8ZSelection(selection);
    selection->Release();
    return true;
}

// The search starts one past the given record, so -1 finds the first record of the set. A negative
// result ends the walk.
int VNamedSet::Next(int inRecord) const
{
    Locker lock(this);
    return fSet != nullptr ? fSet->FindNext(inRecord + 1) : -1;
}

void VNamedSet::SetRange(VDBBaseContext* inContext, int inFrom, int inTo)
{
    VDBTableContext* table = inContext != nullptr ? inContext->GetTableContext(fTable, true) : nullptr;
    SetRange(inContext, table != nullptr ? table->GetDB8ZSelection() : nullptr, inFrom, inTo);
}

// Adds the range to the records already present instead of replacing them. A null selection adds
// nothing but still raises the stamp.
void VNamedSet::SetRange(VDBBaseContext* /*inContext*/, CDB8ZSelection* inSelection, int inFrom, int inTo)
{
    Locker lock(this);
    if (inSelection != nullptr) {
        // Positions count from 0 here, from 1 in the engine.
        CDB8ZSelection* range = inSelection->NewRange(inFrom + 1, inTo + 1);
        CDB8ZSet* rangeSet = range != nullptr ? range->NewSet() : nullptr;
        if (range != nullptr)
            range->Release();
        if (rangeSet != nullptr) {
            // With no set held, the range set and its reference are kept as they are; otherwise it
            // is merged in and released.
            if (fSet == nullptr) {
                fSet = rangeSet;
            } else {
                (void)fSet->Or(*rangeSet);
                rangeSet->Release();
            }
        }
    }
    ++fStamp;
}

// With {1, 2, 3} here and {2, 3, 4} as the argument, And leaves {2, 3}, Or {1, 2, 3, 4}, Minus {1}
// and InvertedMinus {4}. The argument is not changed. Once past the null test, the stamp moves
// even on an error.
VError VNamedSet::_Combine(Combination inOperation, const VNamedSet* inOther)
{
    if (inOther == nullptr)
        return vThrowError(VE_INVALID_PARAMETER);
    Locker lock(this);
    Locker otherLock(inOther != this ? inOther : nullptr);
    VError err = VE_OK;
    if (fSet == nullptr || inOther->fSet == nullptr) {
        err = vThrowError(VE_UNKNOWN_ERROR);
    } else {
        bool ok = false;
        switch (inOperation) {
            case Combination::kAnd:
                ok = fSet->And(*inOther->fSet);
                break;
            case Combination::kOr:
                ok = fSet->Or(*inOther->fSet);
                // The remembered position no longer fits the new records, so it is dropped and
                // CreateSelection searches for the record instead.
                fPosition = -1;
                break;
            case Combination::kMinus:
                ok = fSet->Minus(*inOther->fSet);
                fPosition = -1;
                break;
            case Combination::kInvertedMinus: {
                // Minus works in place, so it runs on a copy of the argument, which then replaces
                // this set's records. On failure the copy is released and the old records stay.
                CDB8ZSet* result = inOther->fSet->Clone();
                ok = result != nullptr && result->Minus(*fSet);
                if (ok)
                    _ReplaceSet(result);
                else if (result != nullptr)
                    result->Release();
                fPosition = -1;
                break;
            }
        }
        if (!ok)
            err = vThrowError(VE_UNKNOWN_ERROR);
    }
    ++fStamp;
    return err;
}

VError VNamedSet::And(const VNamedSet* inOther) { return _Combine(Combination::kAnd, inOther); }
VError VNamedSet::Or(const VNamedSet* inOther) { return _Combine(Combination::kOr, inOther); }
VError VNamedSet::Minus(const VNamedSet* inOther) { return _Combine(Combination::kMinus, inOther); }
VError VNamedSet::InvertedMinus(const VNamedSet* inOther) { return _Combine(Combination::kInvertedMinus, inOther); }

// The engine set stays the caller's: it is neither kept nor released here, and no lock is taken
// for it.
VError VNamedSet::Or(CDB8ZSet* inOther)
{
    if (inOther == nullptr)
        return vThrowError(VE_INVALID_PARAMETER);
    Locker lock(this);
    VError err = fSet != nullptr && fSet->Or(*inOther) ? VE_OK : vThrowError(VE_UNKNOWN_ERROR);
    fPosition = -1;
    ++fStamp;
    return err;
}

bool VNamedSet::CopyFromNamedSet(VNamedSet* inOther)
{
    if (inOther == nullptr)
        return false;
    // Copied under the other set's lock before this one's is taken, so the two are not held
    // together. Only the records are taken over; name, remembered record and position stay.
    CDB8ZSet* copy = inOther->CloneDB8ZSet(nullptr);
    Locker lock(this);
    ++fStamp;
    if (copy == nullptr)
        return false;
    _ReplaceSet(copy);
    return true;
}

VError VNamedSet::WriteToStream(VStream& ioStream) const
{
    Locker lock(this);
    if (fSet == nullptr)
        return vThrowError(VE_UNKNOWN_ERROR);
    return fSet->WriteToStream(&ioStream);
}

// The context and the flag have no effect. The lock is left to WriteToStream.
VError VNamedSet::ToServer(VStream* ioStream, VDBBaseContext* /*inContext*/, bool /*inWithRecords*/) const
{
    if (ioStream == nullptr)
        return vThrowError(VE_INVALID_PARAMETER);
    return WriteToStream(*ioStream);
}

// Elements beyond the last record found are not written, so a caller with a larger array needs the
// record count to know where the data ends.
void VNamedSet::FillArrayOfLongs(int* outArray, int inCount) const
{
    Locker lock(this);
    if (outArray == nullptr || fSet == nullptr)
        return;
    int i = 0;
    for (int32_t id = fSet->FindNext(0); id >= 0 && i < inCount; id = fSet->FindNext(id + 1))
        outArray[i++] = id;
}

// The buffer must hold inCount bits rounded up to whole bytes: 10 bits need (10 + 7) / 8 = 2.
// Record 9 goes to byte 9 >> 3 = 1, bit 9 & 7 = 1. Records from inCount on are left out.
void VNamedSet::FillArrayOfBits(void* outBits, int inCount) const
{
    // inCount bits: one per record number from 0.
    Locker lock(this);
    if (outBits == nullptr || inCount <= 0)
        return;
    auto* bytes = static_cast<unsigned char*>(outBits);
    // Cleared before the test for a set, so a missing set reads as no records at all.
    std::memset(bytes, 0, size_t(inCount + 7) / 8);
    if (fSet == nullptr)
        return;
    for (int32_t id = fSet->FindNext(0); id >= 0 && id < inCount; id = fSet->FindNext(id + 1))
        bytes[id >> 3] |= static_cast<unsigned char>(1u << (id & 7));
}

const VString& VUserSet::Name()
{
    // Never deleted, so the name stays valid while other static objects are being destroyed.
    static const VString* name = new VString("UserSet");
    return *name;
}

VRefPtr<VUserSet> VUserSet::Create(short inTable)
{
    CDB8ZSet* set = dbset_NewEmptySet(inTable);
    if (set == nullptr)
        return nullptr;
    // Built directly, since the inherited Create would make a plain VNamedSet.
    VRefPtr<VUserSet> result(new VUserSet(inTable, set), false);
    set->Release();
    return result;
}

VNamedSetList::VNamedSetList(bool inThreadSafe)
{
    if (inThreadSafe)
        fLock = std::make_unique<VCriticalSection>();
}

VRefPtr<VNamedSet> VNamedSetList::GetNamedSet(const VString& inName) const
{
    Locker lock(this);
    auto it = fSets.find(inName);
    return it != fSets.end() ? it->second : nullptr;
}

void VNamedSetList::SetNamedSet(const VRefPtr<VNamedSet>& inSet)
{
    if (!inSet)
        return;
    // Done before the set enters the list, because from then on other threads may fetch it.
    if (fLock != nullptr)
        inSet->MakeThreadSafe();
    Locker lock(this);
    fSets[inSet->GetName()] = inSet;
    ++fChanges;
}

// The counter moves even when the name is not found, so a reader may see a change where nothing
// was removed.
bool VNamedSetList::DeleteNamedSet(const VString& inName)
{
    VRefPtr<VNamedSet> removed;   // released outside the lock
    Locker lock(this);
    ++fChanges;
    auto it = fSets.find(inName);
    if (it == fSets.end())
        return false;
    removed = it->second;
    fSets.erase(it);
    return true;
}

short VNamedSetList::GetServerSetTableNo(const VString& inName) const
{
    Locker lock(this);
    auto it = fServerTables.find(inName);
    return it != fServerTables.end() ? it->second : 0;
}

// Kept apart from the sets themselves: the change counter does not move, and DeleteNamedSet leaves
// the entry. GetServerSetTableNo gives 0 for a name without one.
void VNamedSetList::SetServerSetTableNo(const VString& inName, short inTable)
{
    Locker lock(this);
    fServerTables[inName] = inTable;
}

// Replaces what the vector held, unlike the list of named selections, which appends.
void VNamedSetList::GetNames(std::vector<VString>& outNames) const
{
    Locker lock(this);
    outNames.clear();
    for (const auto& entry : fSets)
        outNames.push_back(entry.first);
}

uint32_t VNamedSetList::GetChangeCounter() const
{
    Locker lock(this);
    return fChanges;
}
