// The data-entry attributes record (see EntryAttributes8Z.h): creation with
// its defaults, deep copies and disposal. A copy that cannot get its memory
// is given up whole, so no record ever shares a tree with another.
#include "values/EntryAttributes8Z.h"

#include <cstring>

#include "values/VTree.h"
#include "platform/mac/MacHandles.h"

namespace {

// Creates, copies and frees the handle-based record of entry attributes. Fresh and copied records
// come from the same allocator; a copy starts from the raw bytes and then gets trees of its own,
// since each record releases its trees when deleted. Deletion clears the caller's handle first,
// and the conditional form deletes only a record whose tested fields are all at their defaults.
saisieatt** ea_Allocate() { return reinterpret_cast<saisieatt**>(nouvhandle(int32_t(sizeof(saisieatt)), 0)); }

ovak::VTree* ea_CopyTree(const ovak::VTree* inTree)
{
    return inTree != nullptr ? new ovak::VTree(*inTree, inTree->GetDatabase()) : nullptr;
}

void ea_ReleaseTree(ovak::VTree*& ioTree)
{
    if (ioTree != nullptr)
        ioTree->Release();
    ioTree = nullptr;
}

bool ea_HoldsOnlyDefaults(const saisieatt& r)
{
    // Bounds are judged by their kind alone. Fields not tested here, such as spellCheck,
    // multipleSelection and the trees, do not keep delchecksatt from freeing the record.
    return r.enterable != 0 && r.minimum.kind == kBorneNone && r.maximum.kind == kBorneNone && r.choiceList == -1 &&
           r.requiredList == -1 && r.excludedList == -1 && r.hasChoiceList == 0 && r.editorFlag == 0 &&
           r.verticalScrollBar == 0 && r.horizontalScrollBar == 0;
}

}  // namespace

saisieatt** newsatt()
{
    saisieatt** h = ea_Allocate();
    if (h == nullptr)
        return nullptr;
    saisieatt& r = **h;
    r.choiceList = -1;
    r.requiredList = -1;
    r.excludedList = -1;
    r.maximum.kind = kBorneNone;
    r.minimum.kind = kBorneNone;
    r.enterable = 1;
    r.choiceSaveMode = 1;
    return h;
}

saisieatt** newsatt(saisieatt** inRecord)
{
    if (inRecord == nullptr || *inRecord == nullptr)
        return nullptr;
    saisieatt** h = ea_Allocate();
    if (h == nullptr)
        return nullptr;
    std::memcpy(*h, *inRecord, sizeof(saisieatt));
    saisieatt& r = **h;
    // After the byte copy the new record still points at the source's trees. Each pointer must be
    // replaced, or deleting both records would release the same tree twice.
    r.choiceTree = ea_CopyTree((*inRecord)->choiceTree);
    r.requiredTree = ea_CopyTree((*inRecord)->requiredTree);
    r.excludedTree = ea_CopyTree((*inRecord)->excludedTree);
    return h;
}

void delsatt(saisieatt*** ioRecord)
{
    if (ioRecord == nullptr)
        return;
    saisieatt** h = *ioRecord;
    *ioRecord = nullptr;
    if (h != nullptr && *h != nullptr) {
        ea_ReleaseTree((*h)->choiceTree);
        ea_ReleaseTree((*h)->requiredTree);
        ea_ReleaseTree((*h)->excludedTree);
    }
    effhandle(reinterpret_cast<char**>(h));
}

void delchecksatt(saisieatt*** ioRecord, bool)
{
    if (ioRecord == nullptr || *ioRecord == nullptr || **ioRecord == nullptr)
        return;
    if (ea_HoldsOnlyDefaults(***ioRecord))
        delsatt(ioRecord);
}
