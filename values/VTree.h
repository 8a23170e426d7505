// The hierarchical list model (choice lists, hierarchical lists, menus and
// the structure lists of dialogs): a counted list of items
// (text, item reference, optional sublist of children) that can be copied
// deeply. Items also carry an identifier, an object, a font style and a bag
// of custom data ("X", "Xl" and named longs), which the structure lists of
// the dialogs and the list editors read.
// Thread rule: a tree is used by one task at a time; counting is atomic.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "toolbox/VRefPtr.h"
#include "values/IDisplayLink.h"

namespace ovak {

class V8ZDatabase;
class VJSONValue;
class VPicture;

// The identity of an item while it lives: kept when the item moves inside
// its list's storage (insertions, sorts), new for a copy. Views key their
// own per-item state (collapsed, selected) by it, since item addresses move.
class VTreeItemSerial {
public:
    VTreeItemSerial() : fValue(Next()) {}
    VTreeItemSerial(const VTreeItemSerial&) : fValue(Next()) {}
    VTreeItemSerial(VTreeItemSerial&& inOther) noexcept : fValue(inOther.fValue) {}
    VTreeItemSerial& operator=(const VTreeItemSerial&)
    {
        fValue = Next();
        return *this;
    }
    VTreeItemSerial& operator=(VTreeItemSerial&& inOther) noexcept
    {
        fValue = inOther.fValue;
        return *this;
    }
    uint64_t Get() const { return fValue; }

private:
    static uint64_t Next();
    uint64_t fValue;
};

class VTree : public VObject, public IRefCountable {
public:
    // A number that grows whenever any list may have changed: every access
    // that can change items (non-const item access, appends, sorts,
    // emptying, sublists set) raises it. Views compare it with the number
    // they laid their rows out at, so no change goes unseen.
    static uint64_t GetChangeStamp();
    static void Touch();

    // The flag bits of an item.
    enum : uint16_t {
        kItemFlag_FontDefined = 0x1,
        kItemFlag_FontStyleDefined = 0x2,
        kItemFlag_FontSizeDefined = 0x4,
        kItemFlag_Selectable = 0x8,
        kItemFlag_Editable = 0x10,
        kItemFlag_CollapsedByDefault = 0x20,
        kItemFlag_FakeParenthood = 0x40,
        kItemFlag_ExclusiveExpandable = 0x80,
        kItemFlag_HideCollapseExpand = 0x100,
        kItemFlag_CollapseExpandOnFullItem = 0x200,
        kItemFlag_SelectOnCollapseExpand = 0x400,
        kItemFlag_Bit11 = 0x800,
        kItemFlag_ExpandOnDoubleClick = 0x1000,
        // A new item: selectable, selected on collapse or expand, expanded
        // by a double click (and not collapsed by default, so that a new
        // item shows its children).
        kItemFlags_Default = 0x1C08,
    };

    struct Item {
        VString fText;
        int32_t fReference = 0;      // the tree item reference
        VTree* fSublist = nullptr;   // owned: one count held by the item
        int32_t fIdentifier = 0;     // the caller's identifier (e.g. table * 65536 + field)
        void* fObject = nullptr;     // not owned (e.g. a table proxy)
        int32_t fFontStyle = 0;      // font style bits (1 bold, 2 italic...)
        int32_t fPictureIcon = 0;    // icon number, 0 for none
        std::shared_ptr<const VPicture> fIconPicture;   // icon given as a picture, or null
        VRefPtr<VValueBag> fCustomData;   // created on first use
        bool fCollapsedByDefault = false;   // its children are hidden until it is expanded
        bool fEditable = false;             // the user may edit its text
        int32_t fColor = 0;                 // its text colour as a colour code
        VString fFontName;                  // empty for the list's font
        int32_t fFontSize = 0;              // in points, 0 for the list's size
        // The item's flag bits but 4 (editable) and 5 (collapsed by
        // default), which are the two fields above.
        uint16_t fFlags = kItemFlags_Default;
        VTreeItemSerial fSerial;            // last, so items still initialise from {text, reference, sublist}

        // The item's flags as one number (bits 0 to 12, kItemFlag_...).
        uint16_t GetFlags() const
        {
            return uint16_t((fFlags & ~(kItemFlag_Editable | kItemFlag_CollapsedByDefault)) |
                            (fEditable ? kItemFlag_Editable : 0) |
                            (fCollapsedByDefault ? kItemFlag_CollapsedByDefault : 0));
        }
        bool GetFlag(uint16_t inFlag) const { return (GetFlags() & inFlag) != 0; }
        void SetFlag(uint16_t inFlag, bool inOn)
        {
            if ((inFlag & kItemFlag_Editable) != 0)
                fEditable = inOn;
            if ((inFlag & kItemFlag_CollapsedByDefault) != 0)
                fCollapsedByDefault = inOn;
            fFlags = uint16_t(inOn ? fFlags | inFlag : fFlags & ~inFlag);
        }

        bool IsCollapsedByDefault() const { return fCollapsedByDefault; }
        void SetCollapsedByDefault(bool inOn) { fCollapsedByDefault = inOn; }

        const VString& GetText() const { return fText; }
        int32_t GetIdentifier() const { return fIdentifier; }
        void* GetObject() const { return fObject; }
        int32_t GetTreeItemRef() const { return fReference; }
        void SetTreeItemRef(int32_t inRef) { fReference = inRef; }
        int32_t GetFontStyle() const { return fFontStyle; }
        void SetFontStyle(int32_t inStyle) { fFontStyle = inStyle; }
        int32_t GetPictureIcon() const { return fPictureIcon; }
        // The icon as a picture: one icon at a time, so a picture takes the
        // place of an icon number and a number that of a picture.
        void SetPictureIcon(std::shared_ptr<const VPicture> inPicture)
        {
            fIconPicture = std::move(inPicture);
            fPictureIcon = 0;
        }
        // The icon as a picture and the reference it was made from (a
        // project's picture path as the JSON form writes it), kept with the
        // picture so that items stay small; empty for a picture given as
        // such, or none.
        void SetPictureIcon(const std::shared_ptr<const VPicture>& inPicture, const VString& inReference);
        VString GetIconReference() const;
        // Null when the item has no icon picture.
        const VPicture* GetIconPicture() const { return fIconPicture.get(); }
        void SetPictureIcon(int32_t inIcon)
        {
            fPictureIcon = inIcon;
            fIconPicture.reset();
        }
        // The icon by number: numbers of the picture library's range also
        // give the item that picture of inDatabase's library (none when
        // the library has no such picture); other numbers no picture.
        void SetIconID(int32_t inIcon, V8ZDatabase* inDatabase);
        VTree* GetChildren() const { return fSublist; }
        bool HasChildren() const { return fSublist != nullptr && !fSublist->fItems.empty(); }
        // Takes a count of its own on inChildren and releases the former
        // children. False, with nothing changed, when inChildren holds this
        // item at some depth (it is the item's list or one above it): a
        // list never becomes its own sublist.
        bool SetChildren(VTree* inChildren)
        {
            VTree::Touch();
            if (inChildren == fSublist)
                return true;
            if (inChildren != nullptr && VTree::HoldsItem(*inChildren, this))
                return false;
            if (inChildren != nullptr)
                inChildren->Retain();
            if (fSublist != nullptr)
                fSublist->Release();
            fSublist = inChildren;
            return true;
        }
        const VValueBag* GetCustomData() const { return fCustomData.Get(); }
        VValueBag* GetOrCreateCustomData()
        {
            if (!fCustomData)
                fCustomData = VRefPtr<VValueBag>(new VValueBag, false);
            return fCustomData.Get();
        }
    };

    // Where the pictures of item icons come from; installed by the layers
    // that know pictures (none installed: icons read as numbers alone, and
    // a picture path of the JSON form gives no picture).
    struct IconSources {
        // The picture of a project's picture path (the JSON form's
        // notation), null when it names none.
        std::shared_ptr<const VPicture> (*fPictureOfPath)(const VString& inPath, V8ZDatabase* inDatabase) = nullptr;
        // The picture of the database's picture library of that number,
        // null when the library has none.
        std::shared_ptr<const VPicture> (*fLibraryPicture)(int32_t inNumber, V8ZDatabase* inDatabase) = nullptr;
    };
    static IconSources& GetIconSources();
    // Icon numbers 0x20000 to 0x2FFFF name the picture of the library whose
    // number is their low 16 bits.
    static bool IsLibraryIconNumber(int32_t inIcon) { return inIcon >= 0x20000 && inIcon <= 0x2FFFF; }

    // Every list has its registry reference from its construction.
    VTree() { (void)GetTreeRef(); }
    explicit VTree(V8ZDatabase* inDatabase) : fDatabase(inDatabase) { (void)GetTreeRef(); }
    // A deep copy: every sublist and custom-data bag is copied too (the
    // database the list belongs to is kept for the list editors; the copy
    // does not use it).
    VTree(const VTree& inSource, V8ZDatabase* inDatabase) : fDatabase(inDatabase)
    {
        (void)GetTreeRef();
        fProperties = inSource.fProperties;
        fItems.reserve(inSource.fItems.size());
        for (const Item& item : inSource.fItems) {
            Item copy = item;
            copy.fSublist = item.fSublist != nullptr ? new VTree(*item.fSublist, inDatabase) : nullptr;
            if (item.fCustomData)
                copy.fCustomData = VRefPtr<VValueBag>(item.fCustomData->Clone(), false);
            fItems.push_back(std::move(copy));
        }
    }
    VTree(const VTree&) = delete;
    VTree& operator=(const VTree&) = delete;
    ~VTree() override
    {
        Unregister();
        MakeEmpty();
    }

    // Whether the item is one of the list's, at any depth (walked without
    // recursion, so any depth is safe).
    static bool HoldsItem(const VTree& inList, const Item* inItem);

    std::vector<Item>& GetItems()
    {
        Touch();
        return fItems;
    }

    // The displays linked to the list, in the order they attached.
    // Attaches a link (nothing for none): it leaves the list it showed and
    // is given this one as its source.
    void AddDisplayLink(IDisplayLink* inLink);
    // Forgets a link; the link is not told.
    void RemoveDisplayLink(IDisplayLink* inLink);
    size_t GetDisplayLinkCount() const { return fLinks.size(); }
    // From 1; none outside 1 to the count.
    IDisplayLink* GetDisplayLinkNth(size_t inNumber) const
    {
        return inNumber >= 1 && inNumber <= fLinks.size() ? fLinks[inNumber - 1] : nullptr;
    }
    // The display of the list that a command naming an object means: the
    // first hierarchical list view, pop-up menu or tab control whose form
    // object has that name (compared without regard to case), in
    // inContext (any form when null). None when no display has the name.
    IDisplayLink* GetDisplayLinkByObjectName(const VString& inName, VFormContext* inContext) const;
    // The same among the hierarchical list views only, by the name of the
    // variable their form object is bound to.
    IDisplayLink* GetDisplayLinkByVariableName(const VString& inName, VFormContext* inContext) const;
    // Tells each link of a change of the list; a link that leaves during
    // the round is skipped. The operations of the list announce their own
    // changes; whoever changes items through GetItems announces them.
    void SourceModified(const void* inItem, TreeModificationKind inKind, bool inFlag = false);
    const std::vector<Item>& GetItems() const { return fItems; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }
    // The reference a form variable holds for this list: a number (from 1)
    // in the list registry, given on the first call and kept while the
    // list lives.
    int32_t GetTreeRef() const;
    // The live list registered under the reference (retained), or null.
    // A list of another database is not answered (any database when null).
    static VTree* GetVTree(int32_t inReference, V8ZDatabase* inDatabase);

    bool HasChildren() const { return !fItems.empty(); }
    size_t GetChildCount() const { return fItems.size(); }
    // 0-based; null outside the list.
    Item* GetChildAt(size_t inIndex)
    {
        Touch();
        return inIndex < fItems.size() ? &fItems[inIndex] : nullptr;
    }
    const Item* GetChildAt(size_t inIndex) const { return inIndex < fItems.size() ? &fItems[inIndex] : nullptr; }

    // Appends an item. The answer stays valid until the next item is added
    // to this list or the list is sorted or emptied.
    Item* NewChild(const VString& inText, int32_t inIdentifier, void* inObject)
    {
        Touch();
        Item item;
        item.fText = inText;
        item.fIdentifier = inIdentifier;
        item.fObject = inObject;
        fItems.push_back(std::move(item));
        if (!fLinks.empty())
            SourceModified(&fItems.back(), kTreeMod_ItemAdded);
        return &fItems.back();
    }

    // The JSON form of a list, the form of projects: an object with
    // "lineHeight" and "editable" (when set), "customDataInteger" (when not
    // 0) and "items", each item an object with "text", "ref", "editable",
    // "collapsed" (only true), "action" (its standard action), "fontWeight",
    // "fontStyle", "textDecoration", "stroke" (its colour: "automatic" or
    // "#RRGGBB"), "icon" (the picture path its icon was read from, when it
    // shows that picture) and its sublist as "subTree". The reader appends the items
    // to the list's and also takes a bare array of items, a plain value as
    // an editable item of that text, and the older lists ({"values": [...]},
    // items {"value", "children"}); a key of another JSON type reads as
    // absent. False when the value is no list (nothing read), or when
    // sublists nest deeper than 256 levels: the levels above are kept and
    // the list is damaged.
    [[nodiscard]] bool LoadFromJSON(const VJSONValue& inValue);
    // Writes the list in that form (an object).
    void SaveToJSON(VJSONValue& outValue) const;

    // The value-bag form of a list (keys in TreeBagKeys_11): the line
    // height (18 when not set), editable-by-user, the custom number, the
    // list's named values as "CustomData" and one "TreeItem" element per
    // item: text, font name, size and style with their defined flags, the
    // icon (the picture path its picture was read from as "IconURL", else
    // its number as "IconID"), the reference, the flags, named values and
    // the sublist as "Tree" (when it holds items). inLink, when it is a
    // hierarchical list view, adds each item's "IsCollapsed" as it shows.
    void SaveToBag_v11(VValueBag& ioBag, const IDisplayLink* inLink = nullptr) const;
    // Appends the items of a list bag to the list's and takes the list's
    // stored properties; bags of the older form ("item" elements) still
    // read. False when sublists nest deeper than 256 levels: the levels
    // above are kept and the list is damaged.
    bool LoadFromBag_v11(const VValueBag& inBag);
    // The same bag's stream form (VValueBag::WriteToStream's bytes) appended
    // to ioBytes, written without building the bag.
    void AppendBagStream_v11(std::vector<uint8_t>& ioBytes, const IDisplayLink* inLink = nullptr) const;
    // The list from such bytes, as LoadFromBag_v11 makes it from the bag
    // read back into an empty list. False (the list empty) for bytes this
    // reader does not take on itself (named values, the older form, other
    // attributes or kinds, damage): the caller then reads them through a
    // bag, which decides.
    bool LoadFromBagStream_v11(const uint8_t* inBytes, size_t inSize);

    // Sublists that go with their last count are emptied here first, one
    // after the other, so a list nested deeper than the stack allows is
    // freed without recursion.
    void MakeEmpty();

    // Sorts by text (ascending when inAscending), this level and every
    // level of children below it.
    void SortChildren(bool inAscending)
    {
        SortFirstLevelChildren(inAscending);
        for (Item& item : fItems)
            if (item.fSublist != nullptr)
                item.fSublist->SortChildren(inAscending);
    }

    // Sorts this level only; items of equal text keep their order.
    void SortFirstLevelChildren(bool inAscending)
    {
        Touch();
        std::stable_sort(fItems.begin(), fItems.end(), [inAscending](const Item& a, const Item& b) {
            CompareResult r = a.fText.CompareToString(b.fText, false);
            return inAscending ? r == CR_SMALLER : r == CR_BIGGER;
        });
        if (!fLinks.empty())
            SourceModified(nullptr, kTreeMod_PropertiesChanged);
    }

    // The list's own number: the choice list it was loaded from by number.
    // False, with outNumber unchanged, when it was never given.
    void SetCustomData(int32_t inNumber)
    {
        fCustomNumber = inNumber;
        fHasCustomNumber = true;
    }
    bool GetCustomData(int32_t& outNumber) const
    {
        if (!fHasCustomNumber)
            return false;
        outNumber = fCustomNumber;
        return true;
    }
    // Named values of the list itself (a generated list's "name"), made on
    // first use; a copy of the list starts without them.
    const VValueBag* GetListCustomData() const { return fListCustomData.Get(); }
    void ResetListCustomData(VRefPtr<VValueBag> inData = {}) { fListCustomData = std::move(inData); }
    VValueBag* GetOrCreateListCustomData()
    {
        if (!fListCustomData)
            fListCustomData = VRefPtr<VValueBag>(new VValueBag, false);
        return fListCustomData.Get();
    }

    // The language holds one count of the list (a list that a command made).
    bool IsLanguageOwned() const { return fLanguageOwned; }
    void SetLanguageOwned(bool inOn) { fLanguageOwned = inOn; }
    // The list belongs to a menu: its reference is no list for the language.
    bool IsMenu() const { return fMenu; }
    void SetMenu(bool inOn) { fMenu = inOn; }

    // The item added last (by append or insert) as a list and an index in
    // it; null when none or after it went.
    // (The list is kept by its reference, so a sublist that went meanwhile
    // gives none.)
    Item* GetLastAddedItem() const;
    void SetLastAddedItem(const VTree* inList, size_t inIndex)
    {
        fLastAddedListRef = inList != nullptr ? inList->GetTreeRef() : 0;
        fLastAddedIndex = inIndex;
    }
    void ClearLastAddedItem() { fLastAddedListRef = 0; }
    int32_t GetLastAddedListRef() const { return fLastAddedListRef; }
    size_t GetLastAddedIndex() const { return fLastAddedIndex; }

    // The display properties of a list, each with whether it was set, and
    // the selection asked for while no form shows the list.
    struct Properties {
        int32_t fAppearance = 0;
        int32_t fIcon = 0;
        int32_t fLineHeight = 0;
        bool fDoubleClickExpands = false;
        bool fMultipleSelection = false;
        bool fEditable = false;
        bool fAppearanceSet = false, fIconSet = false, fLineHeightSet = false;
        bool fDoubleClickSet = false, fMultipleSet = false, fEditableSet = false;
    };
    Properties& GetProperties() { return fProperties; }
    const Properties& GetProperties() const { return fProperties; }
    std::vector<int32_t>& GetPendingSelectionByRef() { return fPendingRefs; }
    const std::vector<int32_t>& GetPendingSelectionByRef() const { return fPendingRefs; }
    std::vector<int32_t>& GetPendingSelectionByPosition() { return fPendingPositions; }
    void ResetPendingSelection()
    {
        fPendingRefs.clear();
        fPendingPositions.clear();
    }

private:
    void Unregister();

    std::vector<Item> fItems;
    bool fLanguageOwned = false;
    bool fMenu = false;
    int32_t fLastAddedListRef = 0;   // this list or one of its sublists
    size_t fLastAddedIndex = 0;
    Properties fProperties;
    std::vector<int32_t> fPendingRefs;
    std::vector<int32_t> fPendingPositions;
    int32_t fCustomNumber = 0;
    bool fHasCustomNumber = false;
    VRefPtr<VValueBag> fListCustomData;
    V8ZDatabase* fDatabase = nullptr;
    mutable int32_t fReference = 0;
    std::vector<IDisplayLink*> fLinks;   // not counted
};

using VTreeItem = VTree::Item;
static_assert(std::is_nothrow_move_constructible_v<VTreeItem>, "items must keep their serial when their list grows");

// The keys of the value-bag form of lists.
namespace TreeBagKeys_11 {
extern const VValueBag::StKey ListLineHeight, EditableByUser, CustomDataLong, CustomData, TreeItem;
extern const VValueBag::StKey String, FontName, FontSize, FontStyle, FontDefined, FontSizeDefined, FontStyleDefined,
    IconURL, IconID, TreeItemRef, IsSelectable, IsEditable, IsCollapsedByDefault, IsFakeParenthood,
    IsExclusiveExpandable, IsHideCollapseExpand, IsCollapseExpandOnFullItem, IsSelectOnCollapseExpand, IsCollapsed,
    Tree, Font;
}   // namespace TreeBagKeys_11

namespace TreeCustomData {
inline constexpr const char* X = "X";
inline constexpr const char* Xl = "Xl";
}  // namespace TreeCustomData

// The custom data of tree items: 32-bit integers in the item's bag, which
// is created on first use.
class VTreeCustomData {
public:
    static void SetCustomDataLong(VTreeItem* inItem, const char* inKey, int32_t inValue)
    {
        if (inItem != nullptr)
            (void)inItem->GetOrCreateCustomData()->SetLong(VValueBag::StKey(inKey), inValue);
    }
    // 0 when the item has no such value.
    static int32_t GetCustomDataLong(const VTreeItem* inItem, const char* inKey)
    {
        int32_t value = 0;
        if (inItem != nullptr && inItem->GetCustomData() != nullptr)
            (void)inItem->GetCustomData()->GetLong(VValueBag::StKey(inKey), value);
        return value;
    }
    static void SetCustomDataX(VTreeItem* inItem, int32_t inValue) { SetCustomDataLong(inItem, TreeCustomData::X, inValue); }
    static int32_t GetCustomDataX(const VTreeItem* inItem) { return GetCustomDataLong(inItem, TreeCustomData::X); }
    static void SetCustomDataXl(VTreeItem* inItem, int32_t inValue) { SetCustomDataLong(inItem, TreeCustomData::Xl, inValue); }
    static int32_t GetCustomDataXl(const VTreeItem* inItem) { return GetCustomDataLong(inItem, TreeCustomData::Xl); }
};

}  // namespace ovak
