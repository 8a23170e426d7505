// The items of hierarchical lists: counted items that know their list, the
// container that holds them, and the list operations that move items.
#include <algorithm>
#include <utility>
#include <vector>

#include "values/VTree.h"

namespace ovak {

namespace {

// Removes one entry and keeps the order of the others; an item that is not there is ignored.
void ForgetParent(VTree::Item* inItem, std::vector<VTree::Item*>& ioParents)
{
    const auto found = std::find(ioParents.begin(), ioParents.end(), inItem);
    if (found != ioParents.end())
        ioParents.erase(found);
}

}   // namespace

// ---------------------------------------------------------------------------
// Items

VTree::Item::Item(const Item& inSource) : IRefCountable(), ItemFields(inSource)
{
    // The copy shares the source's sublist instead of duplicating it: the list gains a count and a
    // further parent item, and changes to it show under both items. CopyChildrenFrom is the way to
    // get separate sublists.
    if (inSource.fSublist != nullptr) {
        fSublist = inSource.fSublist;
        fSublist->Retain();
        fSublist->fParentItems.push_back(this);
    }
}

VTree::Item::Item(Item&& inSource) noexcept : IRefCountable(), ItemFields(std::move(inSource))
{
    // The source's count passes to this item, so there is no Retain. The parent entry is replaced
    // in place, as the old address would otherwise stay in the sublist.
    fSublist = std::exchange(inSource.fSublist, nullptr);
    if (fSublist != nullptr)
        std::replace(fSublist->fParentItems.begin(), fSublist->fParentItems.end(), &inSource, this);
}

VTree::Item& VTree::Item::operator=(const Item& inSource)
{
    // Without this test, assigning an item to itself would drop its sublist before it could be
    // taken from the source.
    if (this != &inSource) {
        ItemFields::operator=(inSource);
        (void)SetChildren(nullptr);
        if (inSource.fSublist != nullptr) {
            fSublist = inSource.fSublist;
            fSublist->Retain();
            fSublist->fParentItems.push_back(this);
        }
    }
    return *this;
}

VTree::Item& VTree::Item::operator=(Item&& inSource) noexcept
{
    if (this != &inSource) {
        ItemFields::operator=(std::move(inSource));
        // TakeChildren unlinks this item before the Release, which may delete the old sublist.
        if (fSublist != nullptr)
            TakeChildren()->Release();
        fSublist = std::exchange(inSource.fSublist, nullptr);
        if (fSublist != nullptr)
            std::replace(fSublist->fParentItems.begin(), fSublist->fParentItems.end(), &inSource, this);
    }
    return *this;
}

VTree::Item::~Item()
{
    // The sublist may live on through other holders, so this item must leave its parent entries
    // before its address goes stale.
    if (fSublist != nullptr)
        TakeChildren()->Release();
}

bool VTree::Item::SetChildren(VTree* inChildren)
{
    VTree::Touch();
    if (inChildren == fSublist)
        return true;
    // A list that holds this item at any depth would end up containing itself, and its counts
    // could never fall to zero. The refusal leaves the item as it was.
    if (inChildren != nullptr && VTree::HoldsItem(*inChildren, this))
        return false;
    // The new list is retained before the old one is released, because the old one may be its only
    // holder. If the item has list A and A contains B, setting B would otherwise delete B along
    // with A.
    if (inChildren != nullptr) {
        inChildren->Retain();
        inChildren->fParentItems.push_back(this);
    }
    if (fSublist != nullptr)
        TakeChildren()->Release();
    fSublist = inChildren;
    return true;
}

// Hands the item's count to the caller, who must release it or pass it on. Null when there was no
// sublist.
VTree* VTree::Item::TakeChildren()
{
    VTree* sublist = std::exchange(fSublist, nullptr);
    if (sublist != nullptr)
        ForgetParent(this, sublist->fParentItems);
    return sublist;
}

size_t VTree::Item::GetIndexInParent() const { return fParentList != nullptr ? fParentList->GetIndexOf(this) : 0; }

VTree::Item* VTree::Item::GetNext() const
{
    // The position counts from 1 and At from 0, so the position is already the index of the next
    // item: the item at index 2 has position 3. Position 0 means the item is in no list.
    const size_t position = GetIndexInParent();
    return position != 0 ? fParentList->fItems.At(position) : nullptr;
}

VTree::Item* VTree::Item::GetItemParent() const
{
    return fParentList != nullptr ? fParentList->GetParentNth(1) : nullptr;
}

// ---------------------------------------------------------------------------
// The container

VTree::Items::iterator VTree::Items::erase(const_iterator inFirst, const_iterator inLast)
{
    const size_t first = IndexOf(inFirst);
    const size_t last = IndexOf(inLast);
    std::vector<Item*> gone(fStore.begin() + std::ptrdiff_t(first), fStore.begin() + std::ptrdiff_t(last));
    fStore.erase(fStore.begin() + std::ptrdiff_t(first), fStore.begin() + std::ptrdiff_t(last));
    // Released once out of the list, so an item's going never sees the list
    // in between.
    for (Item* item : gone) {
        // An item that someone else still holds survives the Release and must not point back to
        // this list.
        item->fParentList = nullptr;
        item->Release();
    }
    // Built anew from the index, since erasing from the store invalidates the iterators passed in.
    return begin() + std::ptrdiff_t(first);
}

// Takes over the caller's count without a Retain. An index past the end appends.
VTree::Item& VTree::Items::Adopt(size_t inIndex, Item* inItem)
{
    inItem->fParentList = fOwner;
    fStore.insert(fStore.begin() + std::ptrdiff_t(std::min(inIndex, fStore.size())), inItem);
    return *inItem;
}

// The counterpart of Adopt: the list's count goes to the caller along with the item.
VTree::Item* VTree::Items::Detach(size_t inIndex)
{
    if (inIndex >= fStore.size())
        return nullptr;
    Item* item = fStore[inIndex];
    fStore.erase(fStore.begin() + std::ptrdiff_t(inIndex));
    item->fParentList = nullptr;
    return item;
}

size_t VTree::Items::Find(const Item* inItem) const
{
    // By address alone: the item is not read, so a pointer to an item of
    // another list, or to one gone, is simply not found.
    if (inItem == nullptr)
        return fStore.size();
    return size_t(std::find(fStore.begin(), fStore.end(), inItem) - fStore.begin());
}

// ---------------------------------------------------------------------------
// Lists

VTree::VTree(const VTree& inSource, V8ZDatabase* inDatabase) : fDatabase(inDatabase)
{
    (void)GetTreeRef();
    CopySynchronizableDataFrom(inSource);
    // Sublists are duplicated here, so the new list shares none with the source.
    CopyChildrenFrom(inSource);
}

VTree::~VTree()
{
    Unregister();
    MakeEmpty();
}

void VTree::CopyChildrenFrom(const VTree& inSource)
{
    // The copies of sublists are made level by level, so any depth is
    // copied without recursion.
    std::vector<std::pair<const VTree*, VTree*>> pending{{&inSource, this}};
    while (!pending.empty()) {
        // Copied by value, since the entry is gone after pop_back and the vector grows again
        // below.
        const auto [from, to] = pending.back();
        pending.pop_back();
        for (const Item& item : from->fItems) {
            Item& copy = to->fItems.emplace_back();
            // Only the plain fields are assigned. Assigning the whole item would share the
            // source's sublist.
            static_cast<ItemFields&>(copy) = item;
            // The clone gives the copy a bag of its own, so a later change to one item's custom
            // data does not reach the other.
            if (item.fCustomData)
                copy.fCustomData = VRefPtr<VValueBag>(item.fCustomData->Clone(), false);
            if (item.fSublist != nullptr) {
                auto* sublist = new VTree(to->fDatabase);
                sublist->CopySynchronizableDataFrom(*item.fSublist);
                (void)copy.SetChildren(sublist);
                // SetChildren added the item's count, so the one from construction is given up and
                // the item alone keeps the sublist alive while it waits in pending. A sublist
                // shared by two source items becomes two separate lists.
                sublist->Release();
                pending.emplace_back(item.fSublist, sublist);
            }
        }
    }
}

void VTree::AddChild(Item* inItem, int32_t inPosition)
{
    if (inItem == nullptr)
        return;
    Touch();
    // An item is in one list at a time. Detaching without release lets its count move along to
    // this list; for an item in no list, the caller's count is taken over.
    if (inItem->fParentList != nullptr)
        inItem->fParentList->DetachChild(inItem, false);
    SourceModified(inItem, kTreeMod_WillAddItem);
    // Inserts before the item at that 1-based position; 0, negative and too large positions
    // append. Within the same list the position counts after the removal: moving A to 2 in A, B, C
    // gives B, A, C.
    const size_t at = inPosition >= 1 && size_t(inPosition) <= fItems.size() ? size_t(inPosition - 1) : fItems.size();
    (void)fItems.Adopt(at, inItem);
    SourceModified(inItem, kTreeMod_ItemAdded);
}

void VTree::DetachChild(Item* inItem, bool inRelease)
{
    const size_t at = fItems.Find(inItem);
    // Find answers the size when the item is not in this list, and then nothing happens.
    if (at < fItems.size())
        DetachChildAt(int32_t(at + 1), inRelease);
}

void VTree::DetachChildAt(int32_t inPosition, bool inRelease)
{
    if (inPosition < 1 || size_t(inPosition) > fItems.size())
        return;
    Touch();
    Item* item = fItems.At(size_t(inPosition - 1));
    // Announced while the item is still in its place; the second notice passes null because the
    // item may be deleted by then.
    SourceModified(item, kTreeMod_WillRemoveItem);
    (void)fItems.Detach(size_t(inPosition - 1));
    // Without the release, the list's count belongs to the caller, as AddChild needs for a move.
    if (inRelease)
        item->Release();
    SourceModified(nullptr, kTreeMod_ItemRemoved);
}

void VTree::RemoveMarkedItems(const std::vector<bool>& inRemove)
{
    // From the last, so the marks keep their positions.
    bool removed = false;
    // The test comes before the decrement, so three items are visited as 2, 1, 0 and an empty list
    // not at all. Items beyond the marks stay, and surplus marks are ignored.
    for (size_t i = std::min(fItems.size(), inRemove.size()); i-- > 0;)
        if (inRemove[i]) {
            (void)fItems.erase(fItems.begin() + std::ptrdiff_t(i));
            removed = true;
        }
    // One notice covers all the removals, and none is sent when nothing was marked.
    if (removed)
        SourceModified(nullptr, kTreeMod_PropertiesChanged);
}

void VTree::DoSetPropertiesDone() { SourceModified(nullptr, kTreeMod_PropertiesChanged); }

bool VTree::HoldsItem(const VTree& inList, const Item* inItem)
{
    // Uses a list of pending sublists instead of recursion, so depth costs no stack. The walk ends
    // because SetChildren refuses loops; a sublist shared by several items is searched once for
    // each.
    std::vector<const VTree*> pending{&inList};
    while (!pending.empty()) {
        const VTree* list = pending.back();
        pending.pop_back();
        for (const Item* item : list->fItems.GetStore()) {
            if (item == inItem)
                return true;
            if (item->fSublist != nullptr)
                pending.push_back(item->fSublist);
        }
    }
    return false;
}

}   // namespace ovak
