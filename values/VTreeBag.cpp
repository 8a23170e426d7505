// The value-bag form of hierarchical lists (see VTree.h): the current form
// with its keys in TreeBagKeys_11, the older form (read only), and the
// current form's stream written and read without a bag.
#include <cstring>

#include "platform/core/VStream.h"
#include "platform/core/VValues.h"
#include "platform/gui/MacLegacyTypes.h"
#include "values/VTree.h"

namespace ovak {

namespace TreeBagKeys_11 {
// These spellings are the stored format: both writers put them out and both readers look them up,
// so a changed spelling makes that value in existing lists read as absent. Two of them matter
// mostly on reading: Font is taken but not written here, and CustomData serves lists and items
// alike.
const VValueBag::StKey ListLineHeight{"ListLineHeight"};
const VValueBag::StKey EditableByUser{"EditableByUser"};
const VValueBag::StKey CustomDataLong{"CustomDataLong"};
const VValueBag::StKey CustomData{"CustomData"};
const VValueBag::StKey TreeItem{"TreeItem"};
const VValueBag::StKey String{"String"};
const VValueBag::StKey FontName{"FontName"};
const VValueBag::StKey FontSize{"FontSize"};
const VValueBag::StKey FontStyle{"FontStyle"};
const VValueBag::StKey FontDefined{"FontDefined"};
const VValueBag::StKey FontSizeDefined{"FontSizeDefined"};
const VValueBag::StKey FontStyleDefined{"FontStyleDefined"};
const VValueBag::StKey IconURL{"IconURL"};
const VValueBag::StKey IconID{"IconID"};
const VValueBag::StKey TreeItemRef{"TreeItemRef"};
const VValueBag::StKey IsSelectable{"IsSelectable"};
const VValueBag::StKey IsEditable{"IsEditable"};
const VValueBag::StKey IsCollapsedByDefault{"IsCollapsedByDefault"};
const VValueBag::StKey IsFakeParenthood{"IsFakeParenthood"};
const VValueBag::StKey IsExclusiveExpandable{"IsExclusiveExpandable"};
const VValueBag::StKey IsHideCollapseExpand{"IsHideCollapseExpand"};
const VValueBag::StKey IsCollapseExpandOnFullItem{"IsCollapseExpandOnFullItem"};
const VValueBag::StKey IsSelectOnCollapseExpand{"IsSelectOnCollapseExpand"};
const VValueBag::StKey IsCollapsed{"IsCollapsed"};
const VValueBag::StKey Tree{"Tree"};
const VValueBag::StKey Font{"Font"};
}   // namespace TreeBagKeys_11

namespace {

namespace K = TreeBagKeys_11;

// Bounds the nesting of lists, with the top list at depth 0, so a cyclic or very deep tree can't
// recurse without end. The current form covers depths 0 to 255.
constexpr int kMaxBagDepth = 256;
// Written when the list has no line height of its own. Since 18 isn't 0, such a list comes back
// from ApplyListProperties with its line height marked as set.
constexpr int32_t kDefaultLineHeight = 18;
const VValueBag::StKey kDistantChildren{"DistantChildrenID"};

// The flag attributes of an item, in the order they are written after the
// reference (bits 3 to 10).
struct FlagKey {
    const VValueBag::StKey* fKey;
    uint16_t fFlag;
};
// BagStreamReader also finds a flag by its place in this table, as key id minus kKey_FirstFlag, so
// the order must match the eight flag entries of kKeys. Key id 15, IsCollapsedByDefault, gives 15
// - 13 = 2, the third row.
const FlagKey kFlagKeys[] = {
    {&K::IsSelectable, VTree::kItemFlag_Selectable},
    {&K::IsEditable, VTree::kItemFlag_Editable},
    {&K::IsCollapsedByDefault, VTree::kItemFlag_CollapsedByDefault},
    {&K::IsFakeParenthood, VTree::kItemFlag_FakeParenthood},
    {&K::IsExclusiveExpandable, VTree::kItemFlag_ExclusiveExpandable},
    {&K::IsHideCollapseExpand, VTree::kItemFlag_HideCollapseExpand},
    {&K::IsCollapseExpandOnFullItem, VTree::kItemFlag_CollapseExpandOnFullItem},
    {&K::IsSelectOnCollapseExpand, VTree::kItemFlag_SelectOnCollapseExpand},
};

// What an item bag holds, whichever road read it; absent longs are 0 and
// absent bools false.
struct ItemFields {
    VString fText;
    VString fFontName;
    // Keeps a missing name apart from an empty one: a stored empty name still stops the legacy
    // font number from being used.
    bool fHasFontName = false;
    int32_t fLegacyFont = 0;
    int32_t fFontSize = 0, fFontStyle = 0;
    bool fFontDefined = false, fSizeDefined = false, fStyleDefined = false;
    // A stored path, even an empty one, makes ApplyItem ignore fIconID.
    bool fHasIconURL = false;
    VString fIconURL;
    int32_t fIconID = 0;
    int32_t fReference = 0;
    uint16_t fFlags = 0;   // bits 3 to 10 as stored
    // When present, this state overrides the IsCollapsedByDefault bit in fFlags.
    bool fHasCollapsed = false, fCollapsed = false;
};

// Gives the item what the bag held.
void ApplyItem(VTreeItem& ioItem, ItemFields& ioFields, V8ZDatabase* inDatabase)
{
    // The strings are moved out, so ioFields is spent after this call. Both readers end here,
    // which keeps the rules for fonts, flags and icons the same for a bag and for a stream.
    ioItem.fText = std::move(ioFields.fText);
    ioItem.fFontSize = ioFields.fFontSize;
    ioItem.fFontStyle = ioFields.fFontStyle;
    if (ioFields.fHasFontName) {
        ioItem.fFontName = std::move(ioFields.fFontName);
    } else {
        ioItem.fFontName.Clear();
        // Without a stored name, the font is looked up by its old number. Number 0 means there is
        // none, and the name stays empty.
        if (ioFields.fLegacyFont != 0)
            VOldFontUtils::GetQuickDrawFontName(int16_t(ioFields.fLegacyFont), int16_t(ioFields.fFontSize),
                                                int16_t(ioFields.fFontStyle), ioItem.fFontName);
    }
    // Of the flags the item already has, just bit 11 survives; the others are rebuilt from the
    // fields.
    uint16_t flags = uint16_t(ioItem.GetFlags() & VTree::kItemFlag_Bit11);
    // The font counts as defined only when a name came out, so this test has to follow the lookup
    // above. A legacy number that yields no name leaves the bit off.
    if (ioFields.fFontDefined && !ioItem.fFontName.IsEmpty())
        flags |= VTree::kItemFlag_FontDefined;
    if (ioFields.fSizeDefined)
        flags |= VTree::kItemFlag_FontSizeDefined;
    if (ioFields.fStyleDefined)
        flags |= VTree::kItemFlag_FontStyleDefined;
    flags |= ioFields.fFlags;
    // The state a view showed at saving wins over the default. With IsCollapsedByDefault true and
    // IsCollapsed false, the bit set by fFlags is cleared again; without an IsCollapsed key it
    // stays.
    if (ioFields.fHasCollapsed)
        flags = uint16_t(ioFields.fCollapsed ? flags | VTree::kItemFlag_CollapsedByDefault
                                             : flags & ~VTree::kItemFlag_CollapsedByDefault);
    // No key in kFlagKeys carries this flag, so an item gets it whatever its bag held.
    flags |= VTree::kItemFlag_ExpandOnDoubleClick;
    ioItem.fFlags = flags;
    // These two members repeat bits of fFlags and are taken from the final value, after
    // IsCollapsed had its say, so that the two forms agree.
    ioItem.fEditable = (flags & VTree::kItemFlag_Editable) != 0;
    ioItem.fCollapsedByDefault = (flags & VTree::kItemFlag_CollapsedByDefault) != 0;
    if (ioFields.fHasIconURL) {
        // The icon is reset first, so an empty path, or no function to turn paths into pictures,
        // doesn't leave an earlier icon in place. The cast picks the overload that takes a number.
        ioItem.SetPictureIcon(int32_t(0));
        const VTree::IconSources& sources = VTree::GetIconSources();
        if (!ioFields.fIconURL.IsEmpty() && sources.fPictureOfPath != nullptr)
            ioItem.SetPictureIcon(sources.fPictureOfPath(ioFields.fIconURL, inDatabase), ioFields.fIconURL);
    } else {
        ioItem.SetIconID(ioFields.fIconID, inDatabase);
    }
    ioItem.fReference = ioFields.fReference;
}

// The item's collapsed state as inLink shows it, when it is a list view.
bool ShownCollapsed(const IDisplayLink* inLink, const VTreeItem& inItem, bool& outCollapsed)
{
    // The kind is tested before the state is asked for. On false the callers write no IsCollapsed
    // key, and the item later loads with its default state instead.
    return inLink != nullptr && inLink->GetDisplayLinkKind() == kDisplayLink_TreeView &&
           inLink->GetDisplayLinkItemCollapsed(&inItem, outCollapsed);
}

// An item past the bound is still written, just without its children, and saving reports nothing.
// An item in a list at depth 254 writes its sublist (255 < 256); one at depth 255 doesn't.
// SaveItem and WriteList share this test so that they cut at the same level.
bool WritesSublist(const VTreeItem& inItem, int inDepth) { return inItem.HasChildren() && inDepth + 1 < kMaxBagDepth; }

// An empty bag counts as no bag, so an item or list with empty named values is stored without a
// CustomData element.
bool HasNamedValues(const VValueBag* inBag) { return inBag != nullptr && !inBag->IsEmpty(); }

// ---------------------------------------------------------------------------
// The current form through a bag.

void SaveList(const VTree& inTree, VValueBag& ioBag, const IDisplayLink* inLink, int inDepth);

// WriteList puts out the same keys in the same order. A key added, dropped or moved here needs the
// same change there, and a new one also needs a place in ItemFields, KeyId, kKeys and both item
// readers.
void SaveItem(const VTreeItem& inItem, VValueBag& ioBag, const IDisplayLink* inLink, int inDepth)
{
    const uint16_t flags = inItem.GetFlags();
    (void)ioBag.SetString(K::String, inItem.fText);
    (void)ioBag.SetString(K::FontName, inItem.fFontName);
    (void)ioBag.SetLong(K::FontSize, inItem.fFontSize);
    (void)ioBag.SetLong(K::FontStyle, inItem.fFontStyle);
    (void)ioBag.SetBool(K::FontDefined, (flags & VTree::kItemFlag_FontDefined) != 0);
    (void)ioBag.SetBool(K::FontSizeDefined, (flags & VTree::kItemFlag_FontSizeDefined) != 0);
    (void)ioBag.SetBool(K::FontStyleDefined, (flags & VTree::kItemFlag_FontStyleDefined) != 0);
    const VString url = inItem.GetIconReference();
    // The path wins over the number, and at most one of them is stored. An icon number of 0 is
    // left out because an absent long reads as 0 anyway.
    if (!url.IsEmpty())
        (void)ioBag.SetString(K::IconURL, url);
    else if (inItem.fPictureIcon != 0)
        (void)ioBag.SetLong(K::IconID, inItem.fPictureIcon);
    (void)ioBag.SetLong(K::TreeItemRef, inItem.fReference);
    // False flags are written too, so an item's bag has all eight keys.
    for (const FlagKey& f : kFlagKeys)
        (void)ioBag.SetBool(*f.fKey, (flags & f.fFlag) != 0);
    // A clone goes in, so the saved bag doesn't share the item's own values.
    if (HasNamedValues(inItem.GetCustomData()))
        (void)ioBag.AddElement(K::CustomData, VRefPtr<VValueBag>(inItem.GetCustomData()->Clone(), false).Get());
    bool collapsed = false;
    if (ShownCollapsed(inLink, inItem, collapsed))
        (void)ioBag.SetBool(K::IsCollapsed, collapsed);
    // The link goes down with the recursion, so nested items get their shown state stored as well.
    if (WritesSublist(inItem, inDepth)) {
        VRefPtr<VValueBag> sub(new VValueBag, false);
        SaveList(*inItem.fSublist, *sub, inLink, inDepth + 1);
        (void)ioBag.AddElement(K::Tree, sub.Get());
    }
}

// Calls SaveItem for each item, and SaveItem calls back for a sublist. An item is passed the depth
// of the list it stands in; the depth grows by one only on the step into a Tree element. Items
// become repeated TreeItem elements in list order, which is how LoadList gets the order back.
void SaveList(const VTree& inTree, VValueBag& ioBag, const IDisplayLink* inLink, int inDepth)
{
    const VTree::Properties& p = inTree.GetProperties();
    (void)ioBag.SetLong(K::ListLineHeight, p.fLineHeightSet ? p.fLineHeight : kDefaultLineHeight);
    (void)ioBag.SetBool(K::EditableByUser, p.fEditable);
    // The key is written whether or not the list has a number. A 0 is passed over on loading, so a
    // list without a number doesn't gain one.
    int32_t number = 0;
    (void)inTree.GetCustomData(number);
    (void)ioBag.SetLong(K::CustomDataLong, number);
    if (HasNamedValues(inTree.GetListCustomData()))
        (void)ioBag.AddElement(K::CustomData, VRefPtr<VValueBag>(inTree.GetListCustomData()->Clone(), false).Get());
    for (const VTreeItem& item : inTree.GetItems()) {
        VRefPtr<VValueBag> element(new VValueBag, false);
        SaveItem(item, *element, inLink, inDepth);
        (void)ioBag.AddElement(K::TreeItem, element.Get());
    }
}

// The list-level keys, which the bag road and the stream road share.
void ApplyListProperties(VTree& ioTree, const int32_t* inLineHeight, const bool* inEditable, int32_t inNumber)
{
    // Each property taken is announced on its own.
    VTree::Properties& p = ioTree.GetProperties();
    // A stored height of 0 is treated as an absent one: the property and its set mark stay as they
    // were. A height of 24 is taken and marked.
    if (inLineHeight != nullptr && *inLineHeight != 0) {
        p.fLineHeight = *inLineHeight;
        p.fLineHeightSet = true;
        // Runs after both the value and its mark are in place, so whatever reacts to it finds them
        // in agreement.
        ioTree.DoSetPropertiesDone();
    }
    // Null stands for an absent key, which differs from a stored false: false is taken and marked
    // as set.
    if (inEditable != nullptr) {
        p.fEditable = *inEditable;
        p.fEditableSet = true;
        ioTree.DoSetPropertiesDone();
    }
    if (inNumber != 0)
        ioTree.SetCustomData(inNumber);
}

bool LoadList(VTree& ioTree, const VValueBag& inBag, int inDepth);

// Adds one item to ioTree and returns false only when nesting reaches the bound, here or further
// down. The item itself stays in the tree in that case.
bool LoadItem(VTree& ioTree, const VValueBag& inBag, int inDepth)
{
    ItemFields f;
    (void)inBag.GetString(K::String, f.fText);
    (void)inBag.GetLong(K::FontSize, f.fFontSize);
    (void)inBag.GetLong(K::FontStyle, f.fFontStyle);
    // The result is kept, not just the text, because ApplyItem turns to the legacy Font number
    // only when there is no FontName key at all.
    f.fHasFontName = inBag.GetString(K::FontName, f.fFontName);
    (void)inBag.GetLong(K::Font, f.fLegacyFont);
    (void)inBag.GetBool(K::FontDefined, f.fFontDefined);
    (void)inBag.GetBool(K::FontSizeDefined, f.fSizeDefined);
    (void)inBag.GetBool(K::FontStyleDefined, f.fStyleDefined);
    f.fHasIconURL = inBag.GetString(K::IconURL, f.fIconURL);
    (void)inBag.GetLong(K::IconID, f.fIconID);
    (void)inBag.GetLong(K::TreeItemRef, f.fReference);
    for (const FlagKey& k : kFlagKeys) {
        bool on = false;
        // A missing flag key and a stored false both leave the bit clear.
        if (inBag.GetBool(*k.fKey, on) && on)
            f.fFlags |= k.fFlag;
    }
    f.fHasCollapsed = inBag.GetBool(K::IsCollapsed, f.fCollapsed);
    // The item is added blank and then filled by ApplyItem. Its identifier is 0, since the current
    // form stores none.
    VTreeItem* item = ioTree.NewChild(VString(), 0, nullptr);
    ApplyItem(*item, f, ioTree.GetDatabase());
    // When there is no single CustomData element but several, the first is taken. Positions in a
    // bag array count from 1.
    const VValueBag* data = inBag.GetUniqueElement(K::CustomData);
    if (data == nullptr)
        if (const VBagArray* all = inBag.GetElements(K::CustomData); all != nullptr && all->GetCount() > 0)
            data = all->GetNth(1);
    // Cloned so that the item doesn't hold on to the caller's bag. This must come before the
    // DistantChildrenID test below, which asks the item for its custom data.
    item->fCustomData = data != nullptr ? VRefPtr<VValueBag>(data->Clone(), false) : VRefPtr<VValueBag>();
    const VBagArray* trees = inBag.GetElements(K::Tree);
    // Just the first Tree element is read; further ones are ignored.
    if (trees == nullptr || trees->GetCount() == 0 || trees->GetNth(1) == nullptr)
        return true;
    // An item whose children are another menu's items gets no sublist.
    if (VTreeCustomData::GetCustomDataLong(item, "DistantChildrenID") > 0)
        return true;
    // The counterpart of WritesSublist: a Tree found under an item at depth 255 would be a list at
    // depth 256, so the reading fails. An item without a Tree at that depth is fine, having
    // returned above.
    if (inDepth + 1 >= kMaxBagDepth)
        return false;
    VRefPtr<VTree> sub(new VTree(ioTree.GetDatabase()), false);
    // The sublist is attached even when it is incomplete, so what was read before the bound stays
    // in the tree. Nothing in between adds to ioTree, so back() is still the item made above.
    const bool complete = LoadList(*sub, *trees->GetNth(1), inDepth + 1);
    (void)ioTree.GetItems().back().SetChildren(sub.Get());
    return complete;
}

// Items are added to those ioTree already has; the tree isn't emptied here or in LoadFromBag_v11.
// The properties and the list's named values are handled before the first item is made.
bool LoadList(VTree& ioTree, const VValueBag& inBag, int inDepth)
{
    int32_t lineHeight = 0, number = 0;
    bool editable = false;
    // These two results become null pointers for absent keys, so ApplyListProperties can tell a
    // missing key from a stored 0 or false.
    const bool hasLineHeight = inBag.GetLong(K::ListLineHeight, lineHeight);
    const bool hasEditable = inBag.GetBool(K::EditableByUser, editable);
    (void)inBag.GetLong(K::CustomDataLong, number);
    ApplyListProperties(ioTree, hasLineHeight ? &lineHeight : nullptr, hasEditable ? &editable : nullptr, number);
    // The list's named values are replaced as a whole: by a clone of the first element, or by
    // nothing when the bag holds none.
    const VBagArray* data = inBag.GetElements(K::CustomData);
    if (data != nullptr && data->GetCount() > 0 && data->GetNth(1) != nullptr)
        ioTree.ResetListCustomData(VRefPtr<VValueBag>(data->GetNth(1)->Clone(), false));
    else
        ioTree.ResetListCustomData();
    // No TreeItem element simply means an empty list, which is a success.
    const VBagArray* items = inBag.GetElements(K::TreeItem);
    if (items == nullptr)
        return true;
    // A null element is skipped, while the first item that fails ends the walk, so the items after
    // it are not read.
    for (VIndex i = 1; i <= items->GetCount(); ++i)
        if (const VValueBag* element = items->GetNth(i); element != nullptr && !LoadItem(ioTree, *element, inDepth))
            return false;
    return true;
}

// One of these keys is enough. SaveList writes the three attributes even for an empty list, so a
// list without items is recognized too. CustomData alone doesn't count, and a bag with none of the
// four keys, an empty one included, goes to LoadOldList.
bool IsCurrentForm(const VValueBag& inBag)
{
    int32_t n = 0;
    bool b = false;
    return inBag.GetElements(K::TreeItem) != nullptr || inBag.GetLong(K::ListLineHeight, n) ||
           inBag.GetBool(K::EditableByUser, b) || inBag.GetLong(K::CustomDataLong, n);
}

// ---------------------------------------------------------------------------
// The older form: the set properties as attributes, "item" elements with
// "text", "ref", "id", "style", "icon", "collapsed", "editable", named
// values as "data" and sublists as "children".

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

// Reads just the items of inBag. List properties in a "children" bag are not looked at, as
// LoadOldList reads those for the top list alone.
bool LoadOldItems(VTree& ioTree, const VValueBag& inBag, int inDepth)
{
    // Tested on entry with a plain greater-than, so lists at depths 0 to 256 are read and 257
    // fails. That is one level more than the current form reads.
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
        // The older form does store an identifier, unlike the current one, so it is passed on here
        // in place of the 0 that LoadItem gives.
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
            // The recursive call stands to the left of && so that it runs whatever complete holds.
            // The sublist is attached next even if it was cut short, and only then does the loop
            // stop.
            complete = LoadOldItems(*sublist, *children, inDepth + 1) && complete;
            (void)ioTree.GetItems().back().SetChildren(sublist.Get());
        }
        if (!complete)
            return false;
    }
    return complete;
}

bool LoadOldList(VTree& ioTree, const VValueBag& inBag)
{
    // Each property taken is announced on its own.
    VTree::Properties& p = ioTree.GetProperties();
    // Sets the mark before the announcement, so DoSetPropertiesDone finds value and mark together.
    // A bag with all six properties causes six announcements.
    const auto taken = [&ioTree](bool& outSet) {
        outSet = true;
        ioTree.DoSetPropertiesDone();
    };
    // Each value is read straight into the live properties, and its mark is set only when the key
    // was there. Unlike the current form, a stored line height of 0 is taken here and marked as
    // set.
    if (inBag.GetLong(kAppearance, p.fAppearance))
        taken(p.fAppearanceSet);
    if (inBag.GetLong(kListIcon, p.fIcon))
        taken(p.fIconSet);
    if (inBag.GetLong(kLineHeight, p.fLineHeight))
        taken(p.fLineHeightSet);
    if (inBag.GetBool(kDoubleClick, p.fDoubleClickExpands))
        taken(p.fDoubleClickSet);
    if (inBag.GetBool(kMultiple, p.fMultipleSelection))
        taken(p.fMultipleSet);
    if (inBag.GetBool(kListEditable, p.fEditable))
        taken(p.fEditableSet);
    return LoadOldItems(ioTree, inBag, 0);
}

}   // namespace

// inLink may be null; no IsCollapsed keys are written then.
void VTree::SaveToBag_v11(VValueBag& ioBag, const IDisplayLink* inLink) const { SaveList(*this, ioBag, inLink, 0); }

bool VTree::LoadFromBag_v11(const VValueBag& inBag)
{
    // Only nesting past the bound makes a reading fail.
    const bool complete = IsCurrentForm(inBag) ? LoadList(*this, inBag, 0) : LoadOldList(*this, inBag);
    // What was read before the bound stays in the tree, so a caller that gets false may hold a
    // partial list. LoadFromBagStream_v11 differs here: it leaves an empty one.
    if (!complete)
        ReportDamaged("bag");
    return complete;
}

// ---------------------------------------------------------------------------
// The bag's stream form, written and read without building the bag: the
// same bytes as VValueBag::WriteToStream gives for the bag of SaveToBag_v11
// (machine order, no key map), and the same list as LoadFromBag_v11 makes
// from the bag that ReadFromStream reads from them.

namespace {

constexpr uint32_t kBagTag = 0x56424147;   // 'VBAG', as the bag streams it
// The writer puts at most 18 attributes in an item's bag and 3 in a list's. The bound rejects
// absurd counts before any key is looked at.
constexpr uint32_t kMaxAttributes = 32;

// Copied in machine order, as BagStreamReader::U32 reads it; memcpy is used because the position
// in the bytes needn't be aligned.
void PutU32(std::vector<uint8_t>& ioBytes, uint32_t inValue)
{
    const size_t at = ioBytes.size();
    ioBytes.resize(at + 4);
    std::memcpy(ioBytes.data() + at, &inValue, 4);
}

// inBytes must not point into ioBytes, since the insertion may move its storage.
void PutBytes(std::vector<uint8_t>& ioBytes, const void* inBytes, size_t inCount)
{
    const auto* p = static_cast<const uint8_t*>(inBytes);
    ioBytes.insert(ioBytes.end(), p, p + inCount);
}

// The attributes of one bag, collected in the order they are set and
// written as the packed dictionary streams them.
struct AttributeWriter {
    // For each key, one length byte and then its UTF-8 bytes, with no terminator.
    std::vector<uint8_t> fKeys;
    // The values in the order of their keys, each starting on a 2-byte unit. No offsets are
    // stored, so a value belongs to its key by position alone.
    std::vector<uint8_t> fStore;
    uint32_t fCount = 0;

    // Clearing a vector keeps its capacity, so one writer used for the whole tree soon stops
    // allocating.
    void Begin()
    {
        fKeys.clear();
        fStore.clear();
        fCount = 0;
    }
    void Add(const VValueBag::StKey& inKey, const VValueSingle& inValue)
    {
        // The length takes one byte, so a key can have at most 255 bytes of UTF-8.
        fKeys.push_back(uint8_t(inKey.GetKeyLength()));
        PutBytes(fKeys, inKey.GetKeyUTF8(), inKey.GetKeyLength());
        const size_t bytes = VPackedValue_VValueSingle::GetPackedSize(inValue);
        const size_t at = fStore.size();
        // Rounds up to whole units and fills the padding with 0: 7 bytes take (7 + 1) / 2 * 2 = 8,
        // and 8 bytes stay 8.
        fStore.resize(at + (bytes + 1) / 2 * 2, 0);
        VPackedValue_VValueSingle::Write(fStore.data() + at, inValue);
        ++fCount;
    }
    // Longs and bools packed here as the values pack themselves: their
    // kind, then their 4 bytes, or their byte and a zero of padding.
    void AddLong(const VValueBag::StKey& inKey, int32_t inValue)
    {
        AddKey(inKey);
        const uint16_t kind = VK_LONG;
        const size_t at = fStore.size();
        // Two bytes of kind and four of value make three full units, so a long needs no padding.
        fStore.resize(at + 6);
        std::memcpy(fStore.data() + at, &kind, 2);
        std::memcpy(fStore.data() + at + 2, &inValue, 4);
    }
    void AddBool(const VValueBag::StKey& inKey, bool inValue)
    {
        AddKey(inKey);
        const uint16_t kind = VK_BOOLEAN;
        const size_t at = fStore.size();
        fStore.resize(at + 4);
        std::memcpy(fStore.data() + at, &kind, 2);
        fStore[at + 2] = inValue ? 1 : 0;
        fStore[at + 3] = 0;
    }
    // Exactly one value must be put into fStore after this, or all later values shift against
    // their keys.
    void AddKey(const VValueBag::StKey& inKey)
    {
        fKeys.push_back(uint8_t(inKey.GetKeyLength()));
        PutBytes(fKeys, inKey.GetKeyUTF8(), inKey.GetKeyLength());
        ++fCount;
    }
    // Order: tag, attribute count, key bytes' length, keys, a zero byte, the store's size in
    // units, the store. A list's three attributes have keys of 14 letters, so 45 key bytes, and
    // values of 6 + 4 + 6 = 16 bytes, written as 8 units; the whole takes 4 + 4 + 4 + 45 + 1 + 4 +
    // 16 = 78 bytes. The count of element lists must follow, and the caller writes it.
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

// Opens one list of elements: its key, then how many elements it has. That many bags have to be
// written directly after it.
void PutListName(std::vector<uint8_t>& ioBytes, const VValueBag::StKey& inKey, uint32_t inChildren)
{
    ioBytes.push_back(uint8_t(inKey.GetKeyLength()));
    PutBytes(ioBytes, inKey.GetKeyUTF8(), inKey.GetKeyLength());
    PutU32(ioBytes, inChildren);
}

void PutNamedValues(std::vector<uint8_t>& ioBytes, const VValueBag& inBag)
{
    // The keys and kinds in custom data are open, so the bag streams itself here instead of going
    // through AttributeWriter.
    VPtrStream stream;
    if (stream.OpenWriting() == VE_OK) {
        (void)inBag.WriteToStream(&stream);
        (void)stream.CloseWriting();
        PutBytes(ioBytes, stream.GetDataPtr(), stream.GetDataSize());
    }
}

// One scratch serves the whole recursion: End copies a bag's attributes to ioBytes before a
// sublist starts over with Begin. Each bag is laid out as attributes, number of element lists,
// then the lists, so every count has to be known before its content is written.
void WriteList(const VTree& inTree, AttributeWriter& ioScratch, std::vector<uint8_t>& ioBytes,
               const IDisplayLink* inLink, int inDepth)
{
    const VTree::Properties& p = inTree.GetProperties();
    int32_t number = 0;
    (void)inTree.GetCustomData(number);
    ioScratch.Begin();
    ioScratch.AddLong(K::ListLineHeight, p.fLineHeightSet ? p.fLineHeight : kDefaultLineHeight);
    ioScratch.AddBool(K::EditableByUser, p.fEditable);
    ioScratch.AddLong(K::CustomDataLong, number);
    ioScratch.End(ioBytes);
    const auto& items = inTree.GetItems();
    const bool withData = HasNamedValues(inTree.GetListCustomData());
    // Counts the kinds of element, not the elements: a list with named values and five items
    // writes 2, one with five items alone writes 1.
    PutU32(ioBytes, uint32_t((withData ? 1 : 0) + (items.empty() ? 0 : 1)));
    if (withData) {
        PutListName(ioBytes, K::CustomData, 1);
        PutNamedValues(ioBytes, *inTree.GetListCustomData());
    }
    // An empty list has no TreeItem entry at all, in line with the 0 counted for it above.
    if (items.empty())
        return;
    PutListName(ioBytes, K::TreeItem, uint32_t(items.size()));
    for (const VTreeItem& item : items) {
        const uint16_t flags = item.GetFlags();
        ioScratch.Begin();
        ioScratch.Add(K::String, item.fText);
        ioScratch.Add(K::FontName, item.fFontName);
        ioScratch.AddLong(K::FontSize, item.fFontSize);
        ioScratch.AddLong(K::FontStyle, item.fFontStyle);
        ioScratch.AddBool(K::FontDefined, (flags & VTree::kItemFlag_FontDefined) != 0);
        ioScratch.AddBool(K::FontSizeDefined, (flags & VTree::kItemFlag_FontSizeDefined) != 0);
        ioScratch.AddBool(K::FontStyleDefined, (flags & VTree::kItemFlag_FontStyleDefined) != 0);
        if (item.GetIconPicture() != nullptr && !item.GetIconReference().IsEmpty())
            ioScratch.Add(K::IconURL, item.GetIconReference());
        else if (item.fPictureIcon != 0)
            ioScratch.AddLong(K::IconID, item.fPictureIcon);
        ioScratch.AddLong(K::TreeItemRef, item.fReference);
        for (const FlagKey& f : kFlagKeys)
            ioScratch.AddBool(*f.fKey, (flags & f.fFlag) != 0);
        bool collapsed = false;
        if (ShownCollapsed(inLink, item, collapsed))
            ioScratch.AddBool(K::IsCollapsed, collapsed);
        ioScratch.End(ioBytes);
        const bool itemData = HasNamedValues(item.GetCustomData());
        const bool withChildren = WritesSublist(item, inDepth);
        // Must agree with the two blocks below, which is why both conditions are worked out once
        // and reused.
        PutU32(ioBytes, uint32_t((itemData ? 1 : 0) + (withChildren ? 1 : 0)));
        if (itemData) {
            PutListName(ioBytes, K::CustomData, 1);
            PutNamedValues(ioBytes, *item.GetCustomData());
        }
        if (withChildren) {
            PutListName(ioBytes, K::Tree, 1);
            // The depth counts lists, as in SaveItem, so both writers stop at the same nesting.
            WriteList(*item.fSublist, ioScratch, ioBytes, inLink, inDepth + 1);
        }
    }
}

// Feeds the reservation in AppendBagStream_v11 and nothing else, so the result may be rough; it
// can include items below the level that WriteList reaches. The depth test keeps the recursion
// bounded.
size_t CountItems(const VTree& inTree, int inDepth)
{
    size_t count = inTree.GetChildCount();
    if (inDepth < kMaxBagDepth)
        for (const VTreeItem& item : inTree.GetItems())
            if (item.fSublist != nullptr)
                count += CountItems(*item.fSublist, inDepth + 1);
    return count;
}

// The keys the stream reader takes, in the order the writer writes them.
enum KeyId : uint8_t {
    // The values index kKeys, so the two must be changed together.
    kKey_ListLineHeight,
    kKey_EditableByUser,
    kKey_CustomDataLong,
    kKey_String,
    kKey_FontName,
    kKey_FontSize,
    kKey_FontStyle,
    kKey_FontDefined,
    kKey_FontSizeDefined,
    kKey_FontStyleDefined,
    kKey_IconURL,
    kKey_IconID,
    kKey_TreeItemRef,
    kKey_FirstFlag,
    // Reserves the ids 13 to 20 for the eight rows of kFlagKeys; kKey_IsCollapsed goes on with 21.
    kKey_LastFlag = kKey_FirstFlag + 7,
    kKey_IsCollapsed,
    // The writer doesn't put this key out, but the reader accepts it and fills fLegacyFont.
    kKey_Font,
    // Now 23. Attributes keeps one bit per id in a 32-bit mask, so the count must not pass 32.
    kKey_Count
};
// Must have an entry for every id: a missing one would be a null pointer at the end of the table,
// and Identify calls through each pointer it tries.
const VValueBag::StKey* const kKeys[kKey_Count] = {
    &K::ListLineHeight,
    &K::EditableByUser,
    &K::CustomDataLong,
    &K::String,
    &K::FontName,
    &K::FontSize,
    &K::FontStyle,
    &K::FontDefined,
    &K::FontSizeDefined,
    &K::FontStyleDefined,
    &K::IconURL,
    &K::IconID,
    &K::TreeItemRef,
    &K::IsSelectable,
    &K::IsEditable,
    &K::IsCollapsedByDefault,
    &K::IsFakeParenthood,
    &K::IsExclusiveExpandable,
    &K::IsHideCollapseExpand,
    &K::IsCollapseExpandOnFullItem,
    &K::IsSelectOnCollapseExpand,
    &K::IsCollapsed,
    &K::Font,
};

// A reader of the stream form that gives up (false) on anything but what
// the writer above makes; the caller then reads through a bag.
class BagStreamReader {
public:
    // The bytes are borrowed and must outlive the reader, because the attributes point into them.
    BagStreamReader(const uint8_t* inBytes, size_t inSize) : fBytes(inBytes), fSize(inSize) {}

    // On false, ioTree may already hold properties and items; LoadFromBagStream_v11 clears them
    // away. Here the depth counts bags, not lists: the top list is 0, its items 1, their sublists
    // 2, so a list nested n levels down is read at depth 2n.
    bool ReadList(VTree& ioTree, int inDepth)
    {
        if (inDepth > VValueBag::kMaxReadDepth || !Attributes())
            return false;
        int32_t lineHeight = 0, number = 0;
        bool editable = false, hasLineHeight = false, hasEditable = false;
        for (const Attribute& a : fAttributes) {
            switch (a.fId) {
                case kKey_ListLineHeight:
                    hasLineHeight = Long(a, lineHeight);
                    break;
                case kKey_EditableByUser:
                    hasEditable = Bool(a, editable);
                    break;
                case kKey_CustomDataLong:
                    (void)Long(a, number);
                    break;
                default:
                    // A key that is known but belongs to items, such as String, also makes the
                    // reader give up.
                    return false;
            }
            if (fFailed)
                return false;
        }
        uint32_t lists = 0;
        if (!U32(lists) || lists > 1)
            return false;   // named values go through the bag
        ApplyListProperties(ioTree, hasLineHeight ? &lineHeight : nullptr, hasEditable ? &editable : nullptr, number);
        if (lists == 0)
            return true;
        uint32_t count = 0;
        // A single element list that isn't TreeItem, for instance the CustomData of a list without
        // items, is turned away here.
        if (!ListName(K::TreeItem, count))
            return false;
        // The count comes from the bytes and nothing is allocated by it. One that is too large
        // ends in false as soon as ReadItem runs out of bytes.
        for (uint32_t i = 0; i < count; ++i)
            if (!ReadItem(ioTree, inDepth + 1))
                return false;
        return true;
    }

private:
    struct Attribute {
        uint8_t fId;
        // Points into the reader's bytes, at the two bytes of kind in front of the value.
        const uint8_t* fPacked;
        // The value's extent with its kind and padding, so 6 for a long and 4 for a bool that
        // another value follows.
        size_t fBytes;
    };

    bool ReadItem(VTree& ioTree, int inDepth)
    {
        if (inDepth > VValueBag::kMaxReadDepth || !Attributes())
            return false;
        // All attributes are gathered in here before a sublist is read, because fAttributes is
        // shared by the whole recursion and the next call of Attributes clears it.
        ItemFields f;
        for (const Attribute& a : fAttributes) {
            switch (a.fId) {
                case kKey_String:
                    (void)Load(a, f.fText);
                    break;
                case kKey_FontName:
                    f.fHasFontName = Load(a, f.fFontName);
                    break;
                case kKey_FontSize:
                    (void)Long(a, f.fFontSize);
                    break;
                case kKey_FontStyle:
                    (void)Long(a, f.fFontStyle);
                    break;
                case kKey_FontDefined:
                    (void)Bool(a, f.fFontDefined);
                    break;
                case kKey_FontSizeDefined:
                    (void)Bool(a, f.fSizeDefined);
                    break;
                case kKey_FontStyleDefined:
                    (void)Bool(a, f.fStyleDefined);
                    break;
                case kKey_IconURL:
                    f.fHasIconURL = Load(a, f.fIconURL);
                    break;
                case kKey_IconID:
                    (void)Long(a, f.fIconID);
                    break;
                case kKey_TreeItemRef:
                    (void)Long(a, f.fReference);
                    break;
                case kKey_IsCollapsed:
                    f.fHasCollapsed = Bool(a, f.fCollapsed);
                    break;
                case kKey_Font:
                    (void)Long(a, f.fLegacyFont);
                    break;
                default:
                    // What is left besides the flags are the three list keys, which an item's bag
                    // must not have.
                    if (a.fId < kKey_FirstFlag || a.fId > kKey_LastFlag)
                        return false;
                    bool on = false;
                    if (Bool(a, on) && on)
                        f.fFlags |= kFlagKeys[a.fId - kKey_FirstFlag].fFlag;
                    break;
            }
            if (fFailed)
                return false;
        }
        uint32_t lists = 0;
        if (!U32(lists) || lists > 1)
            return false;   // named values go through the bag
        // The item is made only after its attributes were accepted and the list count was checked.
        VTreeItem* item = ioTree.NewChild(VString(), 0, nullptr);
        ApplyItem(*item, f, ioTree.GetDatabase());
        if (lists == 0)
            return true;
        uint32_t count = 0;
        // An item with named values fails here or at the count above, so fCustomData needs no
        // handling on this road.
        if (!ListName(K::Tree, count) || count != 1)
            return false;
        VRefPtr<VTree> sublist(new VTree(ioTree.GetDatabase()), false);
        // Unlike LoadItem, a sublist that fails isn't attached, since the whole reading is thrown
        // away then.
        if (!ReadList(*sublist, inDepth + 1))
            return false;
        (void)ioTree.GetItems().back().SetChildren(sublist.Get());
        return true;
    }

    // The key's id; the writer's order is tried first.
    bool Identify(const char* inName, size_t inLength, uint8_t& outId)
    {
        // Starts at the id after the last match and wraps around. After String (3) the first try
        // is FontName (4); after IconURL (10), IconID is tried in vain and TreeItemRef (12)
        // matches on the second try. Keys in another order are still found, with more comparisons.
        for (uint8_t n = 0; n < kKey_Count; ++n) {
            const uint8_t id = uint8_t((fHint + n) % kKey_Count);
            if (kKeys[id]->EqualToBytes(inName, inLength)) {
                outId = id;
                fHint = uint8_t(id + 1);
                return true;
            }
        }
        return false;
    }

    // One bag's tag (when there) and attributes, checked as the bag's reader
    // checks them; their values stay in the bytes.
    bool Attributes()
    {
        fAttributes.clear();
        fHint = 0;
        uint32_t tag = 0;
        // The tag is optional: if the next four bytes are something else, the position stays put
        // and they are read as the attribute count.
        if (fSize - fPos >= 4) {
            std::memcpy(&tag, fBytes + fPos, 4);
            if (tag == kBagTag)
                fPos += 4;
        }
        uint32_t count = 0, keysLength = 0;
        // Every key takes at least its length byte, so a count larger than the key bytes can't be
        // right.
        if (!U32(count) || !U32(keysLength) || count > keysLength || count > kMaxAttributes || !Has(keysLength))
            return false;
        const uint8_t* keys = fBytes + fPos;
        fPos += keysLength;
        size_t offset = 0;
        uint32_t seen = 0;   // one bit per key id: a key twice is left to the bag
        for (uint32_t i = 0; i < count; ++i) {
            // Both the length byte and the name must lie within the key block. With 45 key bytes,
            // a key at offset 30 may have 14 letters (30 + 1 + 14 = 45) but not 15.
            if (offset >= keysLength || offset + 1 + keys[offset] > keysLength)
                return false;
            uint8_t id = 0;
            if (!Identify(reinterpret_cast<const char*>(keys + offset + 1), keys[offset], id) ||
                (seen & (1u << id)) != 0)
                return false;
            seen |= 1u << id;
            // Pointer and size are filled in below, because the values come after all of the keys.
            fAttributes.push_back({id, nullptr, 0});
            offset += size_t(keys[offset]) + 1;
        }
        // The keys must use up their block exactly; leftover bytes mean another layout.
        if (offset != keysLength)
            return false;
        uint32_t units = 0;
        // The order of these tests matters: the byte that must be 0 is checked for and stepped
        // over before the number of units is read behind it.
        if (!Has(1) || fBytes[fPos++] != 0 || !U32(units) || !Has(size_t(units) * 2))
            return false;
        const uint8_t* store = fBytes + fPos;
        fPos += size_t(units) * 2;
        size_t at = 0;   // in units
        for (Attribute& a : fAttributes) {
            // Checked before the kind is read, which needs two bytes. This is an even number, so
            // rounding a value up to whole units below can't run past the store.
            const size_t remaining = (size_t(units) - at) * 2;
            if (remaining < 2)
                return false;
            const uint8_t* p = store + at * 2;
            const ValueKind kind = VPackedValue_VValueSingle::GetKind(p);
            // Longs and bools have their fixed sizes; other kinds are asked.
            const size_t allocated = kind == VK_LONG      ? 6
                                     : kind == VK_BOOLEAN ? 3
                                                          : VPackedValue_VValueSingle::GetAllocatedBytes(p, remaining);
            // A size of 2 or less would be a kind without a value; that, a value reaching past the
            // store and an unknown kind are all left to the bag.
            if (allocated <= 2 || allocated > remaining ||
                (kind != VK_LONG && kind != VK_BOOLEAN && VValueInfo::Get(kind) == nullptr))
                return false;
            a.fPacked = p;
            // A bool's 3 bytes move on by (3 + 1) / 2 = 2 units, a long's 6 by 3.
            at += (allocated + 1) / 2;
        }
        // A value spans the units up to the next one's (the last, to the store's end).
        for (size_t i = 0; i < fAttributes.size(); ++i) {
            const uint8_t* end = i + 1 < fAttributes.size() ? fAttributes[i + 1].fPacked : store + size_t(units) * 2;
            fAttributes[i].fBytes = size_t(end - fAttributes[i].fPacked);
        }
        return true;
    }

    // Works for the kind ioValue already is, here strings. A stored value of another kind isn't
    // treated as absent but ends the whole reading.
    bool Load(const Attribute& inAttribute, VValueSingle& ioValue)
    {
        if (VPackedValue_VValueSingle::GetKind(inAttribute.fPacked) != ioValue.GetValueKind()) {
            fFailed = true;   // a converted kind goes through the bag
            return false;
        }
        (void)ioValue.LoadFromPtr(inAttribute.fPacked + 2, false, inAttribute.fBytes - 2);
        return true;
    }
    // Longs and bools read as their values load themselves (the store
    // holds at least their bytes: Attributes checked their sizes).
    bool Long(const Attribute& inAttribute, int32_t& outValue)
    {
        // A mismatch sets fFailed as well as returning false, because callers that ignore the
        // result still test fFailed after each attribute.
        if (VPackedValue_VValueSingle::GetKind(inAttribute.fPacked) != VK_LONG || inAttribute.fBytes < 6) {
            fFailed = true;
            return false;
        }
        std::memcpy(&outValue, inAttribute.fPacked + 2, 4);
        return true;
    }
    bool Bool(const Attribute& inAttribute, bool& outValue)
    {
        if (VPackedValue_VValueSingle::GetKind(inAttribute.fPacked) != VK_BOOLEAN || inAttribute.fBytes < 3) {
            fFailed = true;
            return false;
        }
        // Byte 2 is the first after the kind; anything but 0 counts as true.
        outValue = inAttribute.fPacked[2] != 0;
        return true;
    }

    // Takes the key and the element count in one step, leaving the position at the first element.
    // Since a false ends the reading, the position isn't put back.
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
    // Compares with what is left instead of adding to fPos, so a huge count can't overflow. This
    // relies on fPos never passing fSize, which holds because each advance is checked first.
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
    // Isn't reset, so one value of the wrong kind ends the reading at every level.
    bool fFailed = false;
    // The id Identify tries first. It may equal kKey_Count after a match on the last key; the
    // modulo there brings it back to 0.
    uint8_t fHint = 0;
    std::vector<Attribute> fAttributes;
};

}   // namespace

// Adds to the end of ioBytes and leaves what is already there untouched.
void VTree::AppendBagStream_v11(std::vector<uint8_t>& ioBytes, const IDisplayLink* inLink) const
{
    // Room for the whole stream at once: an item takes some 400 bytes.
    ioBytes.reserve(ioBytes.size() + 64 + CountItems(*this, 0) * 400);
    AttributeWriter scratch;
    WriteList(*this, scratch, ioBytes, inLink, 0);
}

// Replaces the list's items and properties. False means that this reader doesn't take the bytes,
// not that they are damaged, so nothing is reported, and the caller can go on to read them through
// a bag.
bool VTree::LoadFromBagStream_v11(const uint8_t* inBytes, size_t inSize)
{
    MakeEmpty();
    // Needed because ReadList sets just the properties it finds; without this, earlier values and
    // set marks would remain.
    GetProperties() = Properties();
    BagStreamReader reader(inBytes, inSize);
    if (reader.ReadList(*this, 0))
        return true;
    // The reader may have added items and taken properties and a number before it gave up, so
    // these are cleared again and a second reading doesn't add to a partial list.
    MakeEmpty();
    GetProperties() = Properties();
    fCustomNumber = 0;
    fHasCustomNumber = false;
    return false;
}

}   // namespace ovak
