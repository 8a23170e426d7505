// Loading a constant list from where constants are written: the "x-8ZK#"
// groups of the XLIFF files that a localization manager read, and the
// legacy "8ZK#" resources of a resource chain. The list itself (values,
// ids, lookups) lives with the language definition.
#include <algorithm>
#include <cstring>

#include "language/definition/V8ZConstantsManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VBlob.h"
#include "platform/core/VValueBag.h"
#include "resources/CPseudoResContainer.h"

namespace ovak {

namespace {

constexpr uint32_t kConstantResourceType = ('8' << 24) | ('Z' << 16) | ('K' << 8) | '#';

bool LocalizeKey(const void* inManager, const VString& inKey, VString& outText)
{
    return static_cast<const V8ZLocalizationManager*>(inManager)->LocalizeStringWithKey(inKey, outText);
}

// The strings of one "8ZK#" resource: a 16-bit count, then as many
// length-prefixed strings of legacy 8-bit text. A count or a length that
// runs past the end stops the reading at the last whole string.
void SplitResource(const uint8_t* inBytes, size_t inSize, bool inBigEndian, std::vector<VString>& outStrings)
{
    if (inSize < 2)
        return;
    uint16_t count = inBigEndian ? uint16_t(inBytes[0] << 8 | inBytes[1]) : uint16_t(inBytes[1] << 8 | inBytes[0]);
    size_t at = 2;
    for (uint16_t i = 0; i < count && at < inSize; ++i) {
        const size_t length = inBytes[at++];
        if (length > inSize - at)
            return;
        VString text;
        (void)text.FromBlock(inBytes + at, length, VTC_MacOSAnsi);
        outStrings.push_back(text);
        at += length;
    }
}

void LoadFromXliff(V8ZConstantList& ioList, const V8ZLocalizationManager* inLocalization,
                   const V8ZLocalizationManager* inGroupsLocalization)
{
    if (inLocalization == nullptr)
        return;
    const V8ZLocalizationManager* groups = inGroupsLocalization != nullptr ? inGroupsLocalization : inLocalization;
    std::vector<VRefPtr<VValueBag>> bags;
    (void)groups->GetGroupBags(VString("x-8ZK#"), bags);   // none: nothing to load
    for (const auto& bag : bags)
        ioList._LoadFromBag(&LocalizeKey, inLocalization, *bag);
}

void LoadFromResources(V8ZConstantList& ioList, CPseudoResContainer* inChain)
{
    std::vector<int32_t> ids;
    if (inChain->GetResIDList(kConstantResourceType, ids) != 0)
        return;
    std::sort(ids.begin(), ids.end());
    for (int32_t id : ids) {
        VBlobWithPtr blob;
        bool swap = false;
        if (inChain->GetResBlob(kConstantResourceType, id, true, blob, &swap) != 0)
            continue;
        std::vector<VString> strings;
        SplitResource(static_cast<const uint8_t*>(blob.GetDataPtr()), size_t(blob.GetSize()), swap, strings);
        VString name;
        (void)inChain->GetResName(kConstantResourceType, id, name);   // unnamed: an empty group name
        ioList._LoadFromResourceStrings(int16_t(id), name, strings);
    }
}

}  // namespace

V8ZConstantList* V8ZConstantList::Create(const V8ZLocalizationManager* inLocalization,
                                         const V8ZLocalizationManager* inGroupsLocalization,
                                         CPseudoResContainer* inResourceChain)
{
    auto* list = new V8ZConstantList;
    LoadFromXliff(*list, inLocalization, inGroupsLocalization);
    if (inResourceChain != nullptr)
        LoadFromResources(*list, inResourceChain);
    if (!list->HasGroups()) {
        list->Release();
        return nullptr;
    }
    return list;
}

}  // namespace ovak
