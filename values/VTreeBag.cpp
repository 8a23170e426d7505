// The value-bag form of hierarchical lists (see VTree.h).
#include <cstring>

#include "platform/core/VStream.h"
#include "platform/core/VValues.h"
#include "values/VTree.h"

namespace ovak {

namespace {

constexpr int kMaxBagDepth = 256;

const VValueBag::StKey kItem{"item"};
const VValueBag::StKey kChildren{"children"};
const VValueBag::StKey kData{"data"};
const VValueBag::StKey kText{"text"};
const VValueBag::StKey kRef{"ref"};
const VValueBag::StKey kIdentifier{"id"};
const VValueBag::StKey kStyle{"style"};
const VValueBag::StKey kIcon{"icon"};
const VValueBag::StKey kCollapsed{"collapsed"};
const VValueBag::StKey kEditable{"editable"};
const VValueBag::StKey kAppearance{"appearance"};
const VValueBag::StKey kListIcon{"expandIcon"};
const VValueBag::StKey kLineHeight{"lineHeight"};
const VValueBag::StKey kDoubleClick{"doubleClickExpands"};
const VValueBag::StKey kMultiple{"multipleSelection"};
const VValueBag::StKey kListEditable{"listEditable"};

void SaveItems(const VTree& inTree, VValueBag& ioBag, int inDepth)
{
    for (const VTreeItem& item : inTree.GetItems()) {
        VRefPtr<VValueBag> element(new VValueBag, false);
        (void)element->SetString(kText, item.fText);
        (void)element->SetLong(kRef, item.fReference);
        if (item.fIdentifier != 0)
            (void)element->SetLong(kIdentifier, item.fIdentifier);
        if (item.fFontStyle != 0)
            (void)element->SetLong(kStyle, item.fFontStyle);
        if (item.fPictureIcon != 0)
            (void)element->SetLong(kIcon, item.fPictureIcon);
        if (item.fCollapsedByDefault)
            (void)element->SetBool(kCollapsed, true);
        if (item.fEditable)
            (void)element->SetBool(kEditable, true);
        if (item.fCustomData)
            (void)element->AddElement(kData, VRefPtr<VValueBag>(item.fCustomData->Clone(), false).Get());
        if (item.fSublist != nullptr && inDepth < kMaxBagDepth) {
            VRefPtr<VValueBag> children(new VValueBag, false);
            SaveItems(*item.fSublist, *children, inDepth + 1);
            (void)element->AddElement(kChildren, children.Get());
        }
        (void)ioBag.AddElement(kItem, element.Get());
    }
}

bool LoadItems(VTree& ioTree, const VValueBag& inBag, int inDepth)
{
    if (inDepth > kMaxBagDepth)
        return false;
    const VBagArray* items = inBag.GetElements(kItem);
    if (items == nullptr)
        return true;
    bool complete = true;
    for (VIndex i = 1; i <= items->GetCount(); ++i) {
        const VValueBag* element = items->GetNth(i);
        if (element == nullptr)
            continue;
        VString text;
        (void)element->GetString(kText, text);
        int32_t identifier = 0, ref = 0, style = 0, icon = 0;
        (void)element->GetLong(kIdentifier, identifier);
        (void)element->GetLong(kRef, ref);
        (void)element->GetLong(kStyle, style);
        (void)element->GetLong(kIcon, icon);
        bool collapsed = false, editable = false;
        (void)element->GetBool(kCollapsed, collapsed);
        (void)element->GetBool(kEditable, editable);
        VTreeItem* item = ioTree.NewChild(text, identifier, nullptr);
        item->fReference = ref;
        item->fFontStyle = style;
        item->SetIconID(icon, ioTree.GetDatabase());
        item->fCollapsedByDefault = collapsed;
        item->fEditable = editable;
        if (const VValueBag* data = element->GetUniqueElement(kData))
            item->fCustomData = VRefPtr<VValueBag>(data->Clone(), false);
        if (const VValueBag* children = element->GetUniqueElement(kChildren)) {
            VRefPtr<VTree> sublist(new VTree(ioTree.GetDatabase()), false);
            complete = LoadItems(*sublist, *children, inDepth + 1) && complete;
            // NewChild may have moved the items: the item is found again.
            ioTree.GetItems().back().SetChildren(sublist.Get());
        }
        if (!complete)
            return false;
    }
    return complete;
}

}   // namespace

void VTree::SaveToBag_v11(VValueBag& ioBag) const
{
    const Properties& p = fProperties;
    if (p.fAppearanceSet)
        (void)ioBag.SetLong(kAppearance, p.fAppearance);
    if (p.fIconSet)
        (void)ioBag.SetLong(kListIcon, p.fIcon);
    if (p.fLineHeightSet)
        (void)ioBag.SetLong(kLineHeight, p.fLineHeight);
    if (p.fDoubleClickSet)
        (void)ioBag.SetBool(kDoubleClick, p.fDoubleClickExpands);
    if (p.fMultipleSet)
        (void)ioBag.SetBool(kMultiple, p.fMultipleSelection);
    if (p.fEditableSet)
        (void)ioBag.SetBool(kListEditable, p.fEditable);
    SaveItems(*this, ioBag, 0);
}

bool VTree::LoadFromBag_v11(const VValueBag& inBag)
{
    MakeEmpty();
    fProperties = Properties();
    Properties& p = fProperties;
    p.fAppearanceSet = inBag.GetLong(kAppearance, p.fAppearance);
    p.fIconSet = inBag.GetLong(kListIcon, p.fIcon);
    p.fLineHeightSet = inBag.GetLong(kLineHeight, p.fLineHeight);
    p.fDoubleClickSet = inBag.GetBool(kDoubleClick, p.fDoubleClickExpands);
    p.fMultipleSet = inBag.GetBool(kMultiple, p.fMultipleSelection);
    p.fEditableSet = inBag.GetBool(kListEditable, p.fEditable);
    return LoadItems(*this, inBag, 0);
}

// ---------------------------------------------------------------------------
// The bag's stream form, written and read without building the bag: the
// same bytes as VValueBag::WriteToStream gives for the bag of SaveToBag_v11
// (machine order, no key map), and the same list as LoadFromBag_v11 makes
// from the bag that ReadFromStream reads from them.

namespace {

constexpr uint32_t kBagTag = 0x56424147;   // 'VBAG', as the bag streams it

void PutU32(std::vector<uint8_t>& ioBytes, uint32_t inValue)
{
    const size_t at = ioBytes.size();
    ioBytes.resize(at + 4);
    std::memcpy(ioBytes.data() + at, &inValue, 4);
}

void PutBytes(std::vector<uint8_t>& ioBytes, const void* inBytes, size_t inCount)
{
    const auto* p = static_cast<const uint8_t*>(inBytes);
    ioBytes.insert(ioBytes.end(), p, p + inCount);
}

// The attributes of one bag, collected in the order they are set and
// written as the packed dictionary streams them.
struct AttributeWriter {
    std::vector<uint8_t> fKeys;
    std::vector<uint8_t> fStore;
    uint32_t fCount = 0;

    void Begin()
    {
        fKeys.clear();
        fStore.clear();
        fCount = 0;
    }
    void Add(const VValueBag::StKey& inKey, const VValueSingle& inValue)
    {
        fKeys.push_back(uint8_t(inKey.GetKeyLength()));
        PutBytes(fKeys, inKey.GetKeyUTF8(), inKey.GetKeyLength());
        const size_t bytes = VPackedValue_VValueSingle::GetPackedSize(inValue);
        const size_t at = fStore.size();
        fStore.resize(at + (bytes + 1) / 2 * 2, 0);
        VPackedValue_VValueSingle::Write(fStore.data() + at, inValue);
        ++fCount;
    }
    void AddLong(const VValueBag::StKey& inKey, int32_t inValue) { Add(inKey, VLong(inValue)); }
    void AddBool(const VValueBag::StKey& inKey, bool inValue) { Add(inKey, VBoolean(inValue)); }
    void End(std::vector<uint8_t>& ioBytes) const
    {
        PutU32(ioBytes, kBagTag);
        PutU32(ioBytes, fCount);
        PutU32(ioBytes, uint32_t(fKeys.size()));
        PutBytes(ioBytes, fKeys.data(), fKeys.size());
        ioBytes.push_back(0);   // no key map
        PutU32(ioBytes, uint32_t(fStore.size() / 2));
        PutBytes(ioBytes, fStore.data(), fStore.size());
    }
};

void PutListName(std::vector<uint8_t>& ioBytes, const VValueBag::StKey& inKey, uint32_t inChildren)
{
    ioBytes.push_back(uint8_t(inKey.GetKeyLength()));
    PutBytes(ioBytes, inKey.GetKeyUTF8(), inKey.GetKeyLength());
    PutU32(ioBytes, inChildren);
}

void WriteItems(const VTree& inTree, AttributeWriter& ioScratch, std::vector<uint8_t>& ioBytes, int inDepth)
{
    const auto& items = inTree.GetItems();
    PutU32(ioBytes, items.empty() ? 0 : 1);
    if (items.empty())
        return;
    PutListName(ioBytes, kItem, uint32_t(items.size()));
    for (const VTreeItem& item : items) {
        ioScratch.Begin();
        ioScratch.Add(kText, item.fText);
        ioScratch.AddLong(kRef, item.fReference);
        if (item.fIdentifier != 0)
            ioScratch.AddLong(kIdentifier, item.fIdentifier);
        if (item.fFontStyle != 0)
            ioScratch.AddLong(kStyle, item.fFontStyle);
        if (item.fPictureIcon != 0)
            ioScratch.AddLong(kIcon, item.fPictureIcon);
        if (item.fCollapsedByDefault)
            ioScratch.AddBool(kCollapsed, true);
        if (item.fEditable)
            ioScratch.AddBool(kEditable, true);
        ioScratch.End(ioBytes);
        const bool withChildren = item.fSublist != nullptr && inDepth < kMaxBagDepth;
        PutU32(ioBytes, uint32_t((item.fCustomData ? 1 : 0) + (withChildren ? 1 : 0)));
        if (item.fCustomData) {
            PutListName(ioBytes, kData, 1);
            VPtrStream stream;
            if (stream.OpenWriting() == VE_OK) {
                (void)item.fCustomData->WriteToStream(&stream);
                (void)stream.CloseWriting();
                PutBytes(ioBytes, stream.GetDataPtr(), stream.GetDataSize());
            }
        }
        if (withChildren) {
            PutListName(ioBytes, kChildren, 1);
            ioScratch.Begin();
            ioScratch.End(ioBytes);
            WriteItems(*item.fSublist, ioScratch, ioBytes, inDepth + 1);
        }
    }
}

size_t CountItems(const VTree& inTree, int inDepth)
{
    size_t count = inTree.GetChildCount();
    if (inDepth < kMaxBagDepth)
        for (const VTreeItem& item : inTree.GetItems())
            if (item.fSublist != nullptr)
                count += CountItems(*item.fSublist, inDepth + 1);
    return count;
}

// A reader of the stream form that gives up (false) on anything but what
// the writer above makes; the caller then reads through a bag.
class BagStreamReader {
public:
    BagStreamReader(const uint8_t* inBytes, size_t inSize) : fBytes(inBytes), fSize(inSize) {}

    bool ReadList(VTree& ioTree, bool inRoot, int inDepth)
    {
        if (inDepth > VValueBag::kMaxReadDepth || !Attributes())
            return false;
        for (const Attribute& a : fAttributes) {
            if (!inRoot)
                return false;   // a sublist's bag holds only items
            VTree::Properties& p = ioTree.GetProperties();
            if (a.Is(kAppearance))
                p.fAppearanceSet = Long(a, p.fAppearance);
            else if (a.Is(kListIcon))
                p.fIconSet = Long(a, p.fIcon);
            else if (a.Is(kLineHeight))
                p.fLineHeightSet = Long(a, p.fLineHeight);
            else if (a.Is(kDoubleClick))
                p.fDoubleClickSet = Bool(a, p.fDoubleClickExpands);
            else if (a.Is(kMultiple))
                p.fMultipleSet = Bool(a, p.fMultipleSelection);
            else if (a.Is(kListEditable))
                p.fEditableSet = Bool(a, p.fEditable);
            else
                return false;
            if (fFailed)
                return false;
        }
        uint32_t lists = 0;
        if (!U32(lists) || lists > 1)
            return false;
        if (lists == 0)
            return true;
        uint32_t count = 0;
        if (!ListName(kItem, count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
            if (!ReadItem(ioTree, inDepth + 1))
                return false;
        return true;
    }

private:
    struct Attribute {
        const char* fName;
        size_t fLength;
        const uint8_t* fPacked;
        size_t fBytes;

        bool Is(const VValueBag::StKey& inKey) const { return inKey.EqualToBytes(fName, fLength); }
    };

    bool ReadItem(VTree& ioTree, int inDepth)
    {
        if (inDepth > VValueBag::kMaxReadDepth || !Attributes())
            return false;
        const Attribute* text = nullptr;
        int32_t identifier = 0, ref = 0, style = 0, icon = 0;
        bool collapsed = false, editable = false;
        for (const Attribute& a : fAttributes) {
            if (a.Is(kText))
                text = &a;
            else if (a.Is(kRef))
                Long(a, ref);
            else if (a.Is(kIdentifier))
                Long(a, identifier);
            else if (a.Is(kStyle))
                Long(a, style);
            else if (a.Is(kIcon))
                Long(a, icon);
            else if (a.Is(kCollapsed))
                Bool(a, collapsed);
            else if (a.Is(kEditable))
                Bool(a, editable);
            else
                return false;
            if (fFailed)
                return false;
        }
        uint32_t lists = 0;
        if (!U32(lists) || lists > 1)
            return false;   // custom data goes through the bag
        VTreeItem* item = ioTree.NewChild(VString(), identifier, nullptr);
        if (text != nullptr && !String(*text, item->fText))
            return false;
        item->fReference = ref;
        item->fFontStyle = style;
        item->SetIconID(icon, ioTree.GetDatabase());
        item->fCollapsedByDefault = collapsed;
        item->fEditable = editable;
        if (lists == 0)
            return true;
        uint32_t count = 0;
        if (!ListName(kChildren, count) || count != 1)
            return false;
        VRefPtr<VTree> sublist(new VTree(ioTree.GetDatabase()), false);
        if (!ReadList(*sublist, false, inDepth + 1))
            return false;
        ioTree.GetItems().back().SetChildren(sublist.Get());
        return true;
    }

    // One bag's tag (when there) and attributes, checked as the bag's reader
    // checks them; their values stay in the bytes.
    bool Attributes()
    {
        fAttributes.clear();
        uint32_t tag = 0;
        if (fSize - fPos >= 4) {
            std::memcpy(&tag, fBytes + fPos, 4);
            if (tag == kBagTag)
                fPos += 4;
        }
        uint32_t count = 0, keysLength = 0;
        if (!U32(count) || !U32(keysLength) || count > keysLength || count > 16 || !Has(keysLength))
            return false;
        const uint8_t* keys = fBytes + fPos;
        fPos += keysLength;
        size_t offset = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (offset >= keysLength || offset + 1 + keys[offset] > keysLength)
                return false;
            fAttributes.push_back({reinterpret_cast<const char*>(keys + offset + 1), keys[offset], nullptr, 0});
            offset += size_t(keys[offset]) + 1;
        }
        if (offset != keysLength)
            return false;
        for (size_t i = 0; i < fAttributes.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (fAttributes[i].fLength == fAttributes[j].fLength &&
                    std::memcmp(fAttributes[i].fName, fAttributes[j].fName, fAttributes[i].fLength) == 0)
                    return false;
        uint32_t units = 0;
        if (!Has(1) || fBytes[fPos++] != 0 || !U32(units) || !Has(size_t(units) * 2))
            return false;
        const uint8_t* store = fBytes + fPos;
        fPos += size_t(units) * 2;
        size_t at = 0;   // in units
        for (Attribute& a : fAttributes) {
            const size_t remaining = (size_t(units) - at) * 2;
            if (remaining < 2)
                return false;
            const uint8_t* p = store + at * 2;
            const size_t allocated = VPackedValue_VValueSingle::GetAllocatedBytes(p, remaining);
            const ValueKind kind = VPackedValue_VValueSingle::GetKind(p);
            if (allocated <= 2 || allocated > remaining || VValueInfo::Get(kind) == nullptr)
                return false;
            a.fPacked = p;
            at += (allocated + 1) / 2;
        }
        // A value spans the units up to the next one's (the last, to the store's end).
        for (size_t i = 0; i < fAttributes.size(); ++i) {
            const uint8_t* end = i + 1 < fAttributes.size() ? fAttributes[i + 1].fPacked : store + size_t(units) * 2;
            fAttributes[i].fBytes = size_t(end - fAttributes[i].fPacked);
        }
        return true;
    }

    bool Load(const Attribute& inAttribute, VValueSingle& ioValue)
    {
        if (VPackedValue_VValueSingle::GetKind(inAttribute.fPacked) != ioValue.GetValueKind()) {
            fFailed = true;   // a converted kind goes through the bag
            return false;
        }
        (void)ioValue.LoadFromPtr(inAttribute.fPacked + 2, false, inAttribute.fBytes - 2);
        return true;
    }
    bool String(const Attribute& inAttribute, VString& outText) { return Load(inAttribute, outText); }
    bool Long(const Attribute& inAttribute, int32_t& outValue)
    {
        VLong value;
        if (!Load(inAttribute, value))
            return false;
        outValue = value.Get();
        return true;
    }
    bool Bool(const Attribute& inAttribute, bool& outValue)
    {
        VBoolean value;
        if (!Load(inAttribute, value))
            return false;
        outValue = value.Get();
        return true;
    }

    bool ListName(const VValueBag::StKey& inKey, uint32_t& outCount)
    {
        if (!Has(1))
            return false;
        const size_t length = fBytes[fPos++];
        if (!Has(length) || !inKey.EqualToBytes(reinterpret_cast<const char*>(fBytes + fPos), length))
            return false;
        fPos += length;
        return U32(outCount);
    }
    bool Has(size_t inCount) const { return inCount <= fSize - fPos; }
    bool U32(uint32_t& outValue)
    {
        if (!Has(4))
            return false;
        std::memcpy(&outValue, fBytes + fPos, 4);
        fPos += 4;
        return true;
    }

    const uint8_t* fBytes;
    size_t fSize;
    size_t fPos = 0;
    bool fFailed = false;
    std::vector<Attribute> fAttributes;
};

}   // namespace

void VTree::AppendBagStream_v11(std::vector<uint8_t>& ioBytes) const
{
    // Room for the whole stream at once: a short item takes some 90 bytes.
    ioBytes.reserve(ioBytes.size() + 64 + CountItems(*this, 0) * 96);
    const Properties& p = fProperties;
    AttributeWriter scratch;
    if (p.fAppearanceSet)
        scratch.AddLong(kAppearance, p.fAppearance);
    if (p.fIconSet)
        scratch.AddLong(kListIcon, p.fIcon);
    if (p.fLineHeightSet)
        scratch.AddLong(kLineHeight, p.fLineHeight);
    if (p.fDoubleClickSet)
        scratch.AddBool(kDoubleClick, p.fDoubleClickExpands);
    if (p.fMultipleSet)
        scratch.AddBool(kMultiple, p.fMultipleSelection);
    if (p.fEditableSet)
        scratch.AddBool(kListEditable, p.fEditable);
    scratch.End(ioBytes);
    WriteItems(*this, scratch, ioBytes, 0);
}

bool VTree::LoadFromBagStream_v11(const uint8_t* inBytes, size_t inSize)
{
    MakeEmpty();
    fProperties = Properties();
    BagStreamReader reader(inBytes, inSize);
    if (reader.ReadList(*this, true, 0))
        return true;
    MakeEmpty();
    fProperties = Properties();
    return false;
}

}   // namespace ovak
