// Form event masks and the small tests of object records beside them.
#include "forms/runtime/detail/VFormEventMasks.h"

#include "forms/records/VFormRecords.h"
#include "values/EntryAttributes8Z.h"
#include "values/VTree.h"

namespace {

constexpr int kClick = 4, kDoubleClick = 13, kLastMaskedEvent = 63;

// Null stands for a missing record and for a record of another type alike.
const debut* Header(obj** inRecord)
{
    return (inRecord != nullptr && *inRecord != nullptr && (*inRecord)->type == kObjType_Header)
               ? static_cast<const debut*>(*inRecord)
               : nullptr;
}

}  // namespace

// Event 0 passes before the record is looked at, even a null one. A record that is not a header
// has no mask and lets events through, while a header accepts 1 to 63 by their bit.
bool okscriptForm(obj** inFormRecord, int inEvent)
{
    if (inEvent == 0)
        return true;
    if (inFormRecord == nullptr || *inFormRecord == nullptr)
        return false;
    const debut* header = Header(inFormRecord);
    if (header == nullptr)
        return true;
    if (inEvent < 0 || inEvent > kLastMaskedEvent)
        return false;
    if (header->events.IsSet(size_t(inEvent)))
        return true;
    // With bit 13 clear, a double click is decided by bit 4, the click.
    return inEvent == kDoubleClick && header->events.IsSet(size_t(kClick));
}

// Stricter than okscriptForm: from event 1 up, a record that is not a header refuses.
bool okscript(obj** inFormRecord, int inEvent, int* outDeliveredEvent)
{
    if (outDeliveredEvent != nullptr)
        *outDeliveredEvent = inEvent;
    if (inEvent < 1)
        return true;
    const debut* header = Header(inFormRecord);
    if (header == nullptr || inEvent > kLastMaskedEvent)
        return false;
    if (header->events.IsSet(size_t(inEvent)))
        return true;
    if (inEvent != kDoubleClick)
        return false;
    // The caller reads 4 in place of 13 from here on, even when the click bit is clear and the
    // result is false.
    if (outDeliveredEvent != nullptr)
        *outDeliveredEvent = kClick;
    return header->events.IsSet(size_t(kClick));
}

bool okZoneExt(obj** inRecord)
{
    if (inRecord == nullptr || *inRecord == nullptr || (*inRecord)->type != kObjType_Active)
        return false;
    uint8_t kind = static_cast<const lienobj*>(*inRecord)->controlKind;
    return kind == 10 || kind == 11;
}

// Gives 0 as soon as one link between the record and its choice tree is missing.
intptr_t GetTreeRefFromObj(obj** inRecord)
{
    if (inRecord == nullptr || *inRecord == nullptr || (*inRecord)->type != kObjType_Active)
        return 0;
    saisieatt** attributes = static_cast<const lienobj*>(*inRecord)->entryAttributes;
    if (attributes == nullptr || *attributes == nullptr || (*attributes)->choiceTree == nullptr)
        return 0;
    return (*attributes)->choiceTree->GetTreeRef();
}
