// The link between a list and a display of it: the kinds of change a list
// announces, and the display's side of the link.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

class VFormContext;

namespace ovak {

class VTree;

// What kind of form object a display of a list is.
enum DisplayLinkKind : int32_t {
    kDisplayLink_Other = 0,
    kDisplayLink_TreeView = 1,   // a hierarchical list's view area
    kDisplayLink_PopUpMenu = 2,
    kDisplayLink_TabControl = 3,
};

// The kinds of change a list announces to the displays linked to it.
enum TreeModificationKind : int32_t {
    kTreeMod_WillAddItem = 0,
    kTreeMod_ItemAdded = 1,
    kTreeMod_WillRemoveItem = 2,
    kTreeMod_ItemRemoved = 3,
    kTreeMod_PropertiesChanged = 5,   // an item's, or the list's own (a sort)
    kTreeMod_LinkAttached = 6,        // told to that link only
    kTreeMod_LinkDetached = 7,        // told to that link only
    kTreeMod_WillEmpty = 8,
    kTreeMod_Emptied = 9,
};

// A display of a list (a tab control, a pop-up menu, a list view): it holds
// the list it shows, its source (one count), and the list tells it of each
// change it announces. No source until one is set. The list keeps no count
// on its links: a link leaves its source when it goes.
// Thread rule: the task that shows the list.
class IDisplayLink {
public:
    IDisplayLink() = default;
    IDisplayLink(const IDisplayLink&) = delete;
    IDisplayLink& operator=(const IDisplayLink&) = delete;
    virtual ~IDisplayLink();

    VTree* GetTreeSource() const { return fSource; }
    // Nothing when inList is the source already. Otherwise the old source
    // forgets the link, which is told kind 7 with it; the new one (retained)
    // attaches the link; the old one is released; the link is told kind 6
    // with the new one (none allowed).
    void SetTreeSource(VTree* inList);
    // What the list's lookups ask of a display: its kind, the name of its
    // form object, the form context that object belongs to, and the name
    // of the variable the object is bound to (false when none).
    virtual DisplayLinkKind GetDisplayLinkKind() const { return kDisplayLink_Other; }
    virtual VString GetDisplayLinkObjectName() const { return VString(); }
    virtual VFormContext* GetDisplayLinkFormContext() const { return nullptr; }
    virtual bool GetDisplayLinkVariableName(VString& outName) const
    {
        (void)outName;
        return false;
    }
    // Whether the display shows the item (of its source) collapsed now;
    // false when it keeps no such state.
    virtual bool GetDisplayLinkItemCollapsed(const void* inItem, bool& outCollapsed) const
    {
        (void)inItem;
        (void)outCollapsed;
        return false;
    }
    // A change of the source (inItem: the item concerned, or none).
    virtual void DoSourceModified(VTree* inList, const void* inItem, TreeModificationKind inKind, bool inFlag)
    {
        (void)inList;
        (void)inItem;
        (void)inKind;
        (void)inFlag;
    }

private:
    friend class VTree;
    VTree* fSource = nullptr;
};

}   // namespace ovak
