// Named selections over engine selections and their lists.
#include "database/VDBNamedSelections.h"

#include <atomic>
#include <mutex>

#include "database/VDB8ZTableProxy.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8Z.h"

using namespace ovak;

namespace {

// Keeps an engine selection under a name, hands it out as a copy, a set or the original itself,
// and files such objects in a list sorted by name. The selection object holds one engine reference
// from construction to destruction, and the operations that touch it take the object's lock. The
// list has a lock of its own and returns counted references, so a selection fetched from it stays
// alive after its entry is removed. This sequence number feeds the stamps, which tell readers that
// the content has changed.
std::atomic<uint32_t> gSelectionSequence{0};

// The engine's kind of the empty selection left behind by a hand-over.
constexpr int16_t kEmptySelectionKind = 4;

// Locks for the length of a scope, so early returns also unlock. Copying is forbidden because a
// copy would unlock a second time.
class dbsel_Hold {
public:
    explicit dbsel_Hold(VCriticalSection& inLock) : fLock(inLock) { fLock.Lock(); }
    ~dbsel_Hold() { (void)fLock.Unlock(); }
    dbsel_Hold(const dbsel_Hold&) = delete;
    dbsel_Hold& operator=(const dbsel_Hold&) = delete;

private:
    VCriticalSection& fLock;
};

}  // namespace

// The selection must not be null, since it is retained without a test; Create filters that case.
// The stamp takes the sequence number into its upper 16 bits: the first object starts at 65536,
// the second at 131072. Later changes count up in the lower 16 bits.
VNamedSelection::VNamedSelection(short inTable, const VString& inName, CDB8ZSelection* inSelection, int inPosition,
                                 bool inMoved)
    : fTable(GetCritHandle(inTable)),
      fTableNumber(inTable),
      fName(inName),
      fSelection(inSelection),
      fPosition(inPosition),
      fStamp((gSelectionSequence.fetch_add(1) + 1) * 65536u),
      fMoved(inMoved)
{
    // This reference belongs to the object; the caller keeps its own and still has to release it.
    fSelection->Retain();
}

VNamedSelection::~VNamedSelection()
{
    if (fSelection != nullptr)
        fSelection->Release();
}

VRefPtr<VNamedSelection> VNamedSelection::Create(short inTable, const VString& inName, CDB8ZSelection* inSelection,
                                                 int inPosition, bool inMoved)
{
    if (inSelection == nullptr)
        return nullptr;
    return VRefPtr<VNamedSelection>(new VNamedSelection(inTable, inName, inSelection, inPosition, inMoved), false);
}

unsigned VNamedSelection::GetStamp() const
{
    dbsel_Hold lock(fLock);
    return fStamp;
}

void VNamedSelection::_SetStamp(unsigned inStamp)
{
    dbsel_Hold lock(fLock);
    fStamp = inStamp;
}

int VNamedSelection::Count() const
{
    dbsel_Hold lock(fLock);
    return fSelection != nullptr ? fSelection->CountRecords() : 0;
}

// A null context also gives -1, although the lookup itself does not use it. With three records,
// positions 0 to 2 become engine positions 1 to 3, and position 3 gives -1.
int VNamedSelection::GetRecordNumber(int inPosition, VDBBaseContext* inContext) const
{
    dbsel_Hold lock(fLock);
    if (inPosition < 0 || inContext == nullptr || fSelection == nullptr || inPosition >= fSelection->CountRecords())
        return -1;
    // Record IDs of the engine are the record numbers of the language.
    return fSelection->GetRecordID(inPosition + 1);
}

// Afterwards the caller owns the reference this object held, and Count works on the empty
// replacement. Position and moved flag stay as they were.
CDB8ZSelection* VNamedSelection::ForgetDB8ZSelection()
{
    dbsel_Hold lock(fLock);
    // The replacement is made before anything is given away, so a failure leaves both selection
    // and stamp untouched. The empty set only serves to build it and is released at once.
    CDB8ZSet* empty = fTable != nullptr ? VDB8ZTableProxy::CreateSet(fTable) : nullptr;
    CDB8ZSelection* fresh = empty != nullptr ? empty->NewSelection(kEmptySelectionKind) : nullptr;
    if (empty != nullptr)
        empty->Release();
    if (fresh == nullptr)
        return nullptr;
    CDB8ZSelection* given = fSelection;
    fSelection = fresh;
    ++fStamp;
    return given;
}

CDB8ZSelection* VNamedSelection::CloneDB8ZSelection(unsigned long long* outError) const
{
    dbsel_Hold lock(fLock);
    CDB8ZSelection* copy = fSelection != nullptr ? fSelection->Clone() : nullptr;
    if (outError != nullptr)
        *outError = copy != nullptr ? 0 : VE_UNKNOWN_ERROR;
    return copy;
}

// The set is built through a temporary range selection, which is released once the set exists.
// Positions 2 to 4 here ask the engine for 3 to 5.
CDB8ZSet* VNamedSelection::GenerateSetFromRecordID(VDBBaseContext* /*inContext*/, int inFrom, int inTo,
                                                   unsigned long long* outError) const
{
    dbsel_Hold lock(fLock);
    CDB8ZSet* set = nullptr;
    if (fSelection != nullptr) {
        // Positions count from 0 here, from 1 in the engine; a reversed
        // range gives an empty set.
        CDB8ZSelection* range = fSelection->NewRange(inFrom + 1, inTo + 1);
        set = range->NewSet();
        range->Release();
    }
    if (outError != nullptr)
        *outError = set != nullptr ? 0 : VE_UNKNOWN_ERROR;
    return set;
}

CDB8ZSet* VNamedSelection::ConvertToSet(unsigned long long* outError) const
{
    dbsel_Hold lock(fLock);
    CDB8ZSet* set = fSelection != nullptr ? fSelection->NewSet() : nullptr;
    if (outError != nullptr)
        *outError = set != nullptr ? 0 : VE_UNKNOWN_ERROR;
    return set;
}

// Stops at the smaller of inCount and the number of records: with room for 5 and 3 records, only
// the first three elements are written and the rest keep their values.
void VNamedSelection::FillArray(VDBBaseContext* /*inContext*/, int* outArray, int inCount) const
{
    dbsel_Hold lock(fLock);
    if (outArray == nullptr || fSelection == nullptr)
        return;
    const std::vector<int32_t>& ids = fSelection->GetIDs();
    for (int i = 0; i < inCount && size_t(i) < ids.size(); ++i)
        outArray[i] = ids[size_t(i)];
}

VError VNamedSelection::ToServer(VStream* ioStream, VDBBaseContext* /*inContext*/) const
{
    if (ioStream == nullptr)
        return vThrowError(VE_INVALID_PARAMETER);
    // Held during the whole write, so that ForgetDB8ZSelection cannot swap the selection halfway.
    dbsel_Hold lock(fLock);
    if (fSelection == nullptr)
        return vThrowError(VE_UNKNOWN_ERROR);
    return fSelection->WriteToStream(ioStream);
}

VRefPtr<VNamedSelection> VNamedSelectionList::GetNamedSelection(const VString& inName) const
{
    dbsel_Hold lock(fLock);
    auto it = fSelections.find(inName);
    return it != fSelections.end() ? it->second : nullptr;
}

void VNamedSelectionList::SetNamedSelection(const VRefPtr<VNamedSelection>& inSelection)
{
    if (!inSelection)
        return;
    VRefPtr<VNamedSelection> replaced;   // released outside the lock
    // Taken after the pointer above is declared: locals are destroyed in reverse order, so the
    // lock is gone before the old selection can be destroyed.
    dbsel_Hold lock(fLock);
    auto it = fSelections.find(inSelection->GetName());
    if (it == fSelections.end()) {
        fSelections.emplace(inSelection->GetName(), inSelection);
        ++fChanges;
        return;
    }
    // Storing the same object again is no change, so the counter stays still.
    if (it->second.Get() == inSelection.Get())
        return;
    // Without this extra reference the assignment below could destroy the old selection while the
    // list is locked.
    replaced = it->second;
    it->second = inSelection;
    ++fChanges;
}

// The counter moves only when an entry was really removed. The removed selection lives on for as
// long as others hold references to it.
bool VNamedSelectionList::DeleteNamedSelection(const VString& inName, bool /*inFlag*/)
{
    VRefPtr<VNamedSelection> removed;
    dbsel_Hold lock(fLock);
    auto it = fSelections.find(inName);
    if (it == fSelections.end())
        return false;
    removed = it->second;
    fSelections.erase(it);
    ++fChanges;
    return true;
}

void VNamedSelectionList::GetNames(std::vector<VString>& ioNames) const
{
    dbsel_Hold lock(fLock);
    for (const auto& entry : fSelections)
        ioNames.push_back(entry.first);
}

uint32_t VNamedSelectionList::GetChangeCounter() const
{
    dbsel_Hold lock(fLock);
    return fChanges;
}
