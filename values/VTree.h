// The hierarchical list model (choice lists, hierarchical lists, menus and
// the structure lists of dialogs): a counted list of items
// (text, item reference, optional sublist of children) that can be copied
// deeply. Items also carry an identifier, an object, a font style and a bag
// of custom data ("X", "Xl" and named longs), which the structure lists of
// the dialogs and the list editors read.
// Thread rule: a tree is used by one task at a time; counting is atomic.
#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"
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

// The state a list hands to the form objects that come to show it: its
// display properties, each with whether it was given, and the selection
// asked for while no form object showed it (item references or positions).
// A view takes both when it attaches.
class VTreeSynchronizableData {
public:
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

    virtual ~VTreeSynchronizableData() = default;

    Properties& GetProperties() { return fProperties; }
    const Properties& GetProperties() const { return fProperties; }
    // Properties and their flags back to the defaults, no pending selection.
    void Reset()
    {
        fProperties = Properties();
        ResetCurrentBeforeAttach();
    }
    // The properties and their flags of the other, not its selection.
    void CopySynchronizableDataFrom(const VTreeSynchronizableData& inOther) { fProperties = inOther.fProperties; }

    std::vector<int32_t>& GetPendingSelectionByRef() { return fPendingRefs; }
    const std::vector<int32_t>& GetPendingSelectionByRef() const { return fPendingRefs; }
    std::vector<int32_t>& GetPendingSelectionByPosition() { return fPendingPositions; }
    const std::vector<int32_t>& GetPendingSelectionByPosition() const { return fPendingPositions; }
    void ResetCurrentBeforeAttach()
    {
        fPendingRefs.clear();
        fPendingPositions.clear();
    }
    void ResetPendingSelection() { ResetCurrentBeforeAttach(); }
    // With multiple selection given and on, the reference (position) joins
    // the others unless present; otherwise it replaces the whole pending
    // selection. Positions below 1 are ignored.
    void AddCurrentRefBeforeAttach(int32_t inRef) { Add(fPendingRefs, inRef); }
    void AddCurrentPosBeforeAttach(int32_t inPosition)
    {
        if (inPosition > 0)
            Add(fPendingPositions, inPosition);
    }
    // From 1; false and 0 outside the range.
    bool GetCurrentRefBeforeAttachNth(int32_t& outRef, size_t inNumber) const
    {
        return Nth(fPendingRefs, outRef, inNumber);
    }
    bool GetCurrentPosBeforeAttachNth(int32_t& outPosition, size_t inNumber) const
    {
        return Nth(fPendingPositions, outPosition, inNumber);
    }
    // Called after each change of a property; the list tells its views.
    virtual void DoSetPropertiesDone() {}

private:
    void Add(std::vector<int32_t>& ioValues, int32_t inValue)
    {
        if (!(fProperties.fMultipleSet && fProperties.fMultipleSelection))
            ResetCurrentBeforeAttach();
        if (std::find(ioValues.begin(), ioValues.end(), inValue) == ioValues.end())
            ioValues.push_back(inValue);
    }
    static bool Nth(const std::vector<int32_t>& inValues, int32_t& outValue, size_t inNumber)
    {
        const bool in = inNumber >= 1 && inNumber <= inValues.size();
        outValue = in ? inValues[inNumber - 1] : 0;
        return in;
    }

    Properties fProperties;
    std::vector<int32_t> fPendingRefs;
    std::vector<int32_t> fPendingPositions;
};

class VTree : public VTreeSynchronizableData, public VObject, public IRefCountable {
public:
    using Properties = VTreeSynchronizableData::Properties;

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
        // A new item: selectable, collapsed by default, selected on
        // collapse or expand, its text localizable, expanded by a double
        // click. Whoever fills a list and wants a sublist shown at first
        // says so (SetCollapsedByDefault(false)); the stored forms say it
        // for each item.
        kItemFlags_Default = 0x1C28,
    };

    class Items;

    // What an item is besides its place: copied with it.
    struct ItemFields {
        VString fText;
        int32_t fReference = 0;      // the tree item reference
        int32_t fIdentifier = 0;     // the caller's identifier (e.g. table * 65536 + field)
        void* fObject = nullptr;     // not owned (e.g. a table proxy)
        int32_t fFontStyle = 0;      // font style bits (1 bold, 2 italic...)
        int32_t fPictureIcon = 0;    // icon number, 0 for none
        std::shared_ptr<const VPicture> fIconPicture;   // icon given as a picture, or null
        VRefPtr<VValueBag> fCustomData;   // created on first use
        bool fCollapsedByDefault = true;    // its children are hidden until it is expanded
        bool fEditable = false;             // the user may edit its text
        int32_t fColor = 0;                 // its text colour as a colour code
        VString fFontName;                  // empty for the list's font
        int32_t fFontSize = 0;              // in points, 0 for the list's size
        // The item's flag bits but 4 (editable) and 5 (collapsed by
        // default), which are the two fields above.
        uint16_t fFlags = kItemFlags_Default;
        VTreeItemSerial fSerial;
    };

    // An item lives on its own (counted; its list holds one count) so that
    // a pointer to it names the same item while it is in its list, whatever
    // is inserted, removed or sorted around it, and after it is moved to
    // another place with DetachChild and AddChild. It knows the list that
    // holds it; that list knows the items whose sublist it is.
    struct Item : public IRefCountable, public ItemFields {
        Item() = default;
        // A copy is in no list; it shares the source's sublist (one count
        // more on it) until it is given another, and gets a serial of its own.
        Item(const Item& inSource);
        Item(Item&& inSource) noexcept;
        Item& operator=(const Item& inSource);
        Item& operator=(Item&& inSource) noexcept;
        // Drops its sublist (one count).
        ~Item() override;

        VTree* fSublist = nullptr;      // one count held by the item; set with SetChildren
        VTree* fParentList = nullptr;   // the list that holds it (not counted), none when in none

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
        // The new sublist counts this item among its parent items; the
        // former one no longer does.
        bool SetChildren(VTree* inChildren);
        // The sublist without its count going: the caller takes that count
        // over, and the list no longer has this item as a parent item.
        VTree* TakeChildren();

        // The list that holds the item (not retained), none when it is in no
        // list; its position there, from 1 (0 when in none); the item after
        // it there (none after the last); the item whose sublist holds it
        // (the first parent item of its list), none at the top.
        VTree* GetParent() const { return fParentList; }
        size_t GetIndexInParent() const;
        Item* GetNext() const;
        Item* GetItemParent() const;
        const VValueBag* GetCustomData() const { return fCustomData.Get(); }
        VValueBag* GetOrCreateCustomData()
        {
            if (!fCustomData)
                fCustomData = VRefPtr<VValueBag>(new VValueBag, false);
            return fCustomData.Get();
        }
    };

    // The items of a list: a double-ended queue of counted items, read as
    // items (an iterator gives the item, not its address). Adding a value
    // makes a new item in the list; removing one releases it. Insert and
    // Detach move an item itself, so it stays the same item.
    class Items {
    public:
        template <class Base, class Value>
        class Iterator {
        public:
            using iterator_category = std::random_access_iterator_tag;
            using value_type = Item;
            using difference_type = std::ptrdiff_t;
            using pointer = Value*;
            using reference = Value&;

            Iterator() = default;
            explicit Iterator(Base inIt) : fIt(inIt) {}
            template <class B, class V, class = std::enable_if_t<std::is_convertible_v<B, Base>>>
            Iterator(const Iterator<B, V>& inOther) : fIt(inOther.Base_())
            {}
            reference operator*() const { return **fIt; }
            pointer operator->() const { return *fIt; }
            reference operator[](difference_type inN) const { return *fIt[inN]; }
            Iterator& operator++()
            {
                ++fIt;
                return *this;
            }
            Iterator operator++(int) { return Iterator(fIt++); }
            Iterator& operator--()
            {
                --fIt;
                return *this;
            }
            Iterator operator--(int) { return Iterator(fIt--); }
            Iterator& operator+=(difference_type inN)
            {
                fIt += inN;
                return *this;
            }
            Iterator& operator-=(difference_type inN)
            {
                fIt -= inN;
                return *this;
            }
            friend Iterator operator+(Iterator inIt, difference_type inN) { return inIt += inN; }
            friend Iterator operator+(difference_type inN, Iterator inIt) { return inIt += inN; }
            friend Iterator operator-(Iterator inIt, difference_type inN) { return inIt -= inN; }
            friend difference_type operator-(const Iterator& a, const Iterator& b) { return a.fIt - b.fIt; }
            friend bool operator==(const Iterator& a, const Iterator& b) { return a.fIt == b.fIt; }
            friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.fIt <=> b.fIt; }
            const Base& Base_() const { return fIt; }

        private:
            Base fIt{};
        };
        using Store = std::deque<Item*>;
        using iterator = Iterator<Store::iterator, Item>;
        using const_iterator = Iterator<Store::const_iterator, const Item>;
        using reverse_iterator = std::reverse_iterator<iterator>;
        using const_reverse_iterator = std::reverse_iterator<const_iterator>;
        using value_type = Item;
        using size_type = size_t;

        explicit Items(VTree* inOwner) : fOwner(inOwner) {}
        Items(const Items&) = delete;
        Items& operator=(const Items&) = delete;
        ~Items() { clear(); }

        size_t size() const { return fStore.size(); }
        bool empty() const { return fStore.empty(); }
        Item& operator[](size_t inIndex) { return *fStore[inIndex]; }
        const Item& operator[](size_t inIndex) const { return *fStore[inIndex]; }
        Item& front() { return *fStore.front(); }
        const Item& front() const { return *fStore.front(); }
        Item& back() { return *fStore.back(); }
        const Item& back() const { return *fStore.back(); }
        iterator begin() { return iterator(fStore.begin()); }
        iterator end() { return iterator(fStore.end()); }
        const_iterator begin() const { return const_iterator(fStore.begin()); }
        const_iterator end() const { return const_iterator(fStore.end()); }
        const_iterator cbegin() const { return begin(); }
        const_iterator cend() const { return end(); }
        reverse_iterator rbegin() { return reverse_iterator(end()); }
        reverse_iterator rend() { return reverse_iterator(begin()); }
        const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
        const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
        void reserve(size_t) {}

        // A new item made from the value, in the list at the end or before
        // inWhere.
        Item& push_back(const Item& inItem) { return Adopt(fStore.size(), new Item(inItem)); }
        Item& push_back(Item&& inItem) { return Adopt(fStore.size(), new Item(std::move(inItem))); }
        template <class... Args>
        Item& emplace_back(Args&&... inArgs)
        {
            return Adopt(fStore.size(), new Item(std::forward<Args>(inArgs)...));
        }
        iterator insert(const_iterator inWhere, const Item& inItem)
        {
            const size_t at = IndexOf(inWhere);
            (void)Adopt(at, new Item(inItem));
            return begin() + std::ptrdiff_t(at);
        }
        iterator insert(const_iterator inWhere, Item&& inItem)
        {
            const size_t at = IndexOf(inWhere);
            (void)Adopt(at, new Item(std::move(inItem)));
            return begin() + std::ptrdiff_t(at);
        }
        // Removes and releases the items.
        iterator erase(const_iterator inWhere) { return erase(inWhere, inWhere + 1); }
        iterator erase(const_iterator inFirst, const_iterator inLast);
        void pop_back() { (void)erase(end() - 1); }
        void clear() { (void)erase(begin(), end()); }

        // The item itself at a 0-based index (clamped to the end): the list
        // takes over the caller's count.
        Item& Adopt(size_t inIndex, Item* inItem);
        // Takes the item at the index out of the list; the caller gets the
        // list's count.
        Item* Detach(size_t inIndex);
        // The 0-based index of the item, size() when it is not here.
        size_t Find(const Item* inItem) const;
        Item* At(size_t inIndex) const { return inIndex < fStore.size() ? fStore[inIndex] : nullptr; }
        // The item addresses in their order (for sorting).
        Store& GetStore() { return fStore; }
        const Store& GetStore() const { return fStore; }

    private:
        size_t IndexOf(const_iterator inWhere) const { return size_t(inWhere - begin()); }

        VTree* fOwner;
        Store fStore;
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
    // Where a reader tells that a list it read is damaged (sublists nested
    // deeper than it reads; inForm names the stored form): the application
    // installs its log here at start-up. Without one nothing is told.
    using DamageReporter = void (*)(const char* inForm);
    static void SetDamageReporter(DamageReporter inReporter);
    static void ReportDamaged(const char* inForm);
    // Icon numbers 0x20000 to 0x2FFFF name the picture of the library whose
    // number is their low 16 bits.
    static bool IsLibraryIconNumber(int32_t inIcon) { return inIcon >= 0x20000 && inIcon <= 0x2FFFF; }

    // Every list has its registry reference from its construction.
    VTree() { (void)GetTreeRef(); }
    explicit VTree(V8ZDatabase* inDatabase) : fDatabase(inDatabase) { (void)GetTreeRef(); }
    // A deep copy: every sublist and custom-data bag is copied too, and the
    // display properties (not the pending selection); the copy has no
    // links and no parent items (the database the list belongs to is kept
    // for the list editors; the copy does not use it).
    VTree(const VTree& inSource, V8ZDatabase* inDatabase);
    VTree(const VTree&) = delete;
    VTree& operator=(const VTree&) = delete;
    ~VTree() override;

    // Whether the item is one of the list's, at any depth (walked without
    // recursion, so any depth is safe).
    static bool HoldsItem(const VTree& inList, const Item* inItem);

    Items& GetItems()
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
    const Items& GetItems() const { return fItems; }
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
    size_t GetChildrenCount() const { return fItems.size(); }
    // 0-based; null outside the list.
    Item* GetChildAt(size_t inIndex)
    {
        Touch();
        return fItems.At(inIndex);
    }
    const Item* GetChildAt(size_t inIndex) const { return fItems.At(inIndex); }
    // The item's position from 1, 0 when it is not in this list.
    size_t GetIndexOf(const Item* inItem) const
    {
        const size_t at = fItems.Find(inItem);
        return at < fItems.size() ? at + 1 : 0;
    }
    // Whether the item is in this list, or (inDeep) in a sublist below it.
    bool HasChild(const Item* inItem, bool inDeep) const
    {
        return inDeep ? HoldsItem(*this, inItem) : fItems.Find(inItem) < fItems.size();
    }

    // Appends an item. The answer names that item while it is in the list.
    Item* NewChild(const VString& inText, int32_t inIdentifier, void* inObject)
    {
        Touch();
        Item item;
        item.fText = inText;
        item.fIdentifier = inIdentifier;
        item.fObject = inObject;
        if (fLinks.empty() && fParentItems.empty())
            return &fItems.push_back(std::move(item));
        auto* made = new Item(std::move(item));
        SourceModified(made, kTreeMod_WillAddItem);
        (void)fItems.Adopt(fItems.size(), made);
        SourceModified(made, kTreeMod_ItemAdded);
        return made;
    }
    // Puts an item made by the caller into the list, taking over the
    // caller's count: position 1 to the count inserts before the item now
    // there, any other position appends. Announces kinds 0 and 1. An item
    // still in a list leaves it first (moved, not copied).
    void AddChild(Item* inItem, int32_t inPosition);
    // Takes the item out of the list (kinds 2 and 3); released when
    // inRelease, else the caller gets the list's count. Nothing for an item
    // of another list, or a position outside 1 to the count.
    void DetachChild(Item* inItem, bool inRelease);
    void DetachChildAt(int32_t inPosition, bool inRelease);
    // Removes (and releases) the items whose position is marked, from 1;
    // the others stay the same items in their order. One announcement of
    // changed properties when any went.
    void RemoveMarkedItems(const std::vector<bool>& inRemove);
    // Appends a copy of each item of the other list, in order.
    void CopyChildrenFrom(const VTree& inSource);

    // The items whose sublist this list is (not counted), in the order they
    // took it; from 1, none outside 1 to the count.
    size_t GetParentsCount() const { return fParentItems.size(); }
    Item* GetParentNth(size_t inNumber) const
    {
        return inNumber >= 1 && inNumber <= fParentItems.size() ? fParentItems[inNumber - 1] : nullptr;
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
    // level of children below it. Items keep their identity: only their
    // order changes.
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
        std::stable_sort(fItems.GetStore().begin(), fItems.GetStore().end(),
                         [inAscending](const Item* a, const Item* b) {
                             CompareResult r = a->fText.CompareToString(b->fText, false);
                             return inAscending ? r == CR_SMALLER : r == CR_BIGGER;
                         });
        if (!fLinks.empty() || !fParentItems.empty())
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

    // The item the language added last (by append or insert), kept with a
    // count; none when none, or once it is in no list.
    Item* GetLastAddedItem() const
    {
        Touch();   // the caller may change the item
        return fLastAdded && fLastAdded->fParentList != nullptr ? fLastAdded.Get() : nullptr;
    }
    void SetLastAddedItem(Item* inItem) { fLastAdded = VRefPtr<Item>(inItem); }
    void ClearLastAddedItem() { fLastAdded = nullptr; }

    // The announcement of a change of the list's display properties: each
    // setter of a property calls it once (kind 5, no item).
    void DoSetPropertiesDone() override;

private:
    void Unregister();
    friend struct Item;
    friend class Items;

    Items fItems{this};
    std::vector<Item*> fParentItems;   // not counted
    bool fLanguageOwned = false;
    bool fMenu = false;
    VRefPtr<Item> fLastAdded;
    int32_t fCustomNumber = 0;
    bool fHasCustomNumber = false;
    VRefPtr<VValueBag> fListCustomData;
    V8ZDatabase* fDatabase = nullptr;
    mutable int32_t fReference = 0;
    std::vector<IDisplayLink*> fLinks;   // not counted
};

using VTreeItem = VTree::Item;
using VTreeItems = VTree::Items;

// Walks the items of one list (not its sublists) from the first to the
// last: each Next() gives the following item, none after the last. It
// holds a position only: the list must not gain or lose items meanwhile.
class VTreeItemIterator {
public:
    explicit VTreeItemIterator(const VTree* inList) : fList(inList) {}
    VTreeItem* Next()
    {
        fCurrent = fList != nullptr ? fList->GetItems().At(fNext) : nullptr;
        if (fCurrent != nullptr)
            ++fNext;
        return fCurrent;
    }
    VTreeItem* Current() const { return fCurrent; }

private:
    const VTree* fList;
    size_t fNext = 0;
    VTreeItem* fCurrent = nullptr;
};

// The same from the last item to the first.
class VTreeItemReverseIterator {
public:
    explicit VTreeItemReverseIterator(const VTree* inList)
        : fList(inList), fNext(inList != nullptr ? inList->GetChildCount() : 0)
    {}
    VTreeItem* Next()
    {
        fCurrent = fNext > 0 && fList != nullptr ? fList->GetItems().At(fNext - 1) : nullptr;
        if (fCurrent != nullptr)
            --fNext;
        return fCurrent;
    }
    VTreeItem* Current() const { return fCurrent; }

private:
    const VTree* fList;
    size_t fNext;
    VTreeItem* fCurrent = nullptr;
};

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
