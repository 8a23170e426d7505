// Bag and stream forms of the structure change notices.
#include "database/VDBStructureNotices.h"

#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"

using namespace ovak;

namespace VStructInfoBagKeys {
const StPackedDictionaryKey kind("kind");
const StPackedDictionaryKey action("action");
const StPackedDictionaryKey id("id");
const StPackedDictionaryKey group_id("group_id");
const StPackedDictionaryKey table_id("table_id");
const StPackedDictionaryKey parameter("parameter");
}  // namespace VStructInfoBagKeys

namespace {
// One pointer shared by every notice in the program. It stays null until SetSender installs a
// function, and a later call replaces the earlier sender.
VStructInfo::Sender sStructInfoSender = nullptr;
}   // namespace

void VStructInfo::SetSender(Sender inSender) { sStructInfoSender = inSender; }

// The null test must come first: it stops the evaluation before a call through an empty pointer.
bool VStructInfo::Send() const { return sStructInfoSender != nullptr && sStructInfoSender(*this); }

void VStructInfo::ToValueBag(VValueBag& outBag) const
{
    (void)outBag.SetString(VStructInfoBagKeys::kind, VString("info_struct"));
    (void)outBag.SetLong(VStructInfoBagKeys::action, fAction);
    (void)outBag.SetLong(VStructInfoBagKeys::id, fID);
    (void)outBag.SetLong(VStructInfoBagKeys::group_id, fGroupID);
    (void)outBag.SetLong(VStructInfoBagKeys::table_id, fTableID);
    (void)outBag.SetLong(VStructInfoBagKeys::parameter, fParameter);
}

void VStructInfo::FromValueBag(const VValueBag& inBag)
{
    // A failed read yields 0 rather than keeping the member's old value, so a reused notice
    // carries nothing over from its previous content.
    auto read = [&inBag](const StPackedDictionaryKey& inKey) {
        int32_t value = 0;
        return inBag.GetLong(inKey, value) ? value : 0;
    };
    fAction = read(VStructInfoBagKeys::action);
    fID = read(VStructInfoBagKeys::id);
    fGroupID = read(VStructInfoBagKeys::group_id);
    fTableID = read(VStructInfoBagKeys::table_id);
    fParameter = read(VStructInfoBagKeys::parameter);
}

VError VStructInfo::WriteToStream(VStream& ioStream) const
{
    // The stream gets no tag or count, so this order is the format: it must stay the same as in
    // ReadFromStream.
    for (int32_t value : {fAction, fID, fGroupID, fTableID, fParameter}) {
        VError err = ioStream.Put(value);
        if (err != VE_OK)
            return err;
    }
    return VE_OK;
}

VError VStructInfo::ReadFromStream(VStream& ioStream)
{
    // Going through pointers lets the loop fill the members directly. A failure on the third value
    // leaves fAction and fID already replaced and the other three as they were.
    for (int32_t* value : {&fAction, &fID, &fGroupID, &fTableID, &fParameter}) {
        VError err = ioStream.Get(value);
        if (err != VE_OK)
            return err;
    }
    return VE_OK;
}
