// Per-view collapsed and selected states of a hierarchical list, and the
// selection iterator (see the header).
#include "forms/objects/framed/detail/VTreeViewState.h"

#include <unordered_map>
#include <unordered_set>

#include "forms/objects/framed/VTreeViewArea.h"

using namespace ovak;

namespace {

// Indexes the list by item serial, so the consistency checks below can look up each stored serial
// without walking the list again. The pointers are the items' present addresses and hold only
// while those items exist; if a serial occurs twice, emplace keeps the first one met.
std::unordered_map<uint64_t, const VTreeItem*> ItemsBySerial(const VTree* inList)
{
    std::unordered_map<uint64_t, const VTreeItem*> items;
    treeview_detail::WalkItems(inList, [&](const VTreeItem& inItem, int32_t) {
        items.emplace(inItem.fSerial.Get(), &inItem);
        return true;
    });
    return items;
}

}   // namespace

// ---------------------------------------------------------------------------

bool VTreeViewStateManager::IsItemCollapsed(const VTreeItem* inItem) const
{
    // A stored entry overrides the item's own default; an item without one follows its default.
    if (inItem == nullptr)
        return false;
    auto found = fEntries.find(inItem->fSerial.Get());
    return found != fEntries.end() ? found->second->IsCollapsed() : inItem->IsCollapsedByDefault();
}

// Keeps an entry only where the view differs from the item's default. For an item collapsed by
// default, passing false adds an entry, and passing true later erases it again.
void VTreeViewStateManager::SetItemCollapsed(const VTreeItem* inItem, bool inCollapsed)
{
    if (inItem == nullptr)
        return;
    const uint64_t serial = inItem->fSerial.Get();
    auto found = fEntries.find(serial);
    if (found != fEntries.end()) {
        if (inCollapsed == inItem->IsCollapsedByDefault())
            fEntries.erase(found);
        else
            found->second->SetCollapsed(inCollapsed);
        return;
    }
    if (inCollapsed != inItem->IsCollapsedByDefault())
        fEntries.emplace(serial, std::make_unique<VTreeViewItemState>(serial, inCollapsed));
}

// Drops the states of items no longer in the list; a null list drops them all.
void VTreeViewStateManager::CheckConsistency(const VTree* inList)
{
    if (inList == nullptr || fEntries.empty()) {
        fEntries.clear();
        return;
    }
    const auto items = ItemsBySerial(inList);
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns and
    // advances by itself only when the entry stays.
    for (auto it = fEntries.begin(); it != fEntries.end();)
        it = items.count(it->first) == 0 ? fEntries.erase(it) : std::next(it);
}

void VTreeViewStateManager::CopyItemStateFrom(const VTreeViewStateManager& inOther)
{
    fEntries.clear();
    // The states are held through unique_ptr, so each is built anew and later changes in one
    // manager don't reach the other.
    for (const auto& [serial, state] : inOther.fEntries)
        fEntries.emplace(serial, std::make_unique<VTreeViewItemState>(serial, state->IsCollapsed()));
}

// ---------------------------------------------------------------------------

bool VTreeViewSelectionManager::IsItemSelected(const VTreeItem* inItem) const
{
    if (inItem == nullptr)
        return false;
    const uint64_t serial = inItem->fSerial.Get();
    for (const Entry& entry : fItems)
        if (entry.fSerial == serial)
            return true;
    return false;
}

// Any earlier entry of the item is removed first, so selecting it again moves it to the end and
// stores its current address. With several allowed, selecting 4 in 4, 7, 9 gives 7, 9, 4.
void VTreeViewSelectionManager::SetItemSelected(const VTreeItem* inItem, bool inSelected)
{
    if (inItem == nullptr)
        return;
    const uint64_t serial = inItem->fSerial.Get();
    bool found = false;
    for (auto it = fItems.begin(); it != fItems.end(); ++it)
        if (it->fSerial == serial) {
            fItems.erase(it);
            found = true;
            // The erase has invalidated the iterator, so the loop must stop here.
            break;
        }
    if (!inSelected)
        return;
    // In single selection a newly selected item replaces the previous one.
    if (!found && !fMulti)
        fItems.clear();
    fItems.push_back({serial, inItem});
}

void VTreeViewSelectionManager::ToggleItemSelection(const VTreeItem* inItem)
{
    if (inItem != nullptr)
        SetItemSelected(inItem, !IsItemSelected(inItem));
}

VTreeItem* VTreeViewSelectionManager::GetSelectedTreeItem(int32_t inIndex) const
{
    // Indexes count from 1: with three items, 3 reads slot 2, while 0 and 4 give null.
    if (inIndex < 1 || inIndex > int32_t(fItems.size()))
        return nullptr;
    return const_cast<VTreeItem*>(fItems[size_t(inIndex - 1)].fItem);
}

int32_t VTreeViewSelectionManager::GetSelectedItemRef(int32_t inIndex) const
{
    const VTreeItem* item = GetSelectedTreeItem(inIndex);
    return item != nullptr ? item->GetTreeItemRef() : 0;
}

// Matches entries by serial and rebuilds them with the addresses the items have now, keeping the
// selection order and dropping items that are gone.
void VTreeViewSelectionManager::CheckConsistency(const VTree* inList)
{
    if (inList == nullptr || fItems.empty()) {
        fItems.clear();
        return;
    }
    const auto items = ItemsBySerial(inList);
    std::deque<Entry> kept;
    for (const Entry& entry : fItems) {
        auto found = items.find(entry.fSerial);
        if (found != items.end())
            kept.push_back({entry.fSerial, found->second});
    }
    fItems.swap(kept);
}

void VTreeViewSelectionManager::CopySelectionStateFrom(const VTreeViewSelectionManager* inOther)
{
    if (inOther == nullptr)
        return;
    fMulti = inOther->fMulti;
    // The item pointers are copied along with the serials, so they still point at the other
    // manager's items until CheckConsistency runs against this view's list.
    fItems = inOther->fItems;
}

// ---------------------------------------------------------------------------

VTreeViewSelectionIterator::VTreeViewSelectionIterator(VTreeViewArea* inArea) : fArea(inArea) {}

int32_t VTreeViewSelectionIterator::GetSelectedItemCount() const
{
    if (fArea == nullptr)
        return 0;
    return fArea->GetSelection().GetSelectedItemCount();
}

// An index outside the selection, or a missing area, gives the fallback item.
VTreeItem* VTreeViewSelectionIterator::Current() const
{
    if (fArea != nullptr && fIndex >= 1 && fIndex <= GetSelectedItemCount())
        return fArea->GetSelection().GetSelectedTreeItem(fIndex);
    return fFallback;
}

VTreeItem* VTreeViewSelectionIterator::ReturnAndPointTo(int32_t inIndex)
{
    if (fArea != nullptr)
        fArea->Validate();   // the selection holds the items' current addresses
    // The index is stored unchecked; Current does the range test.
    fIndex = inIndex;
    return Current();
}

VTreeViewSelectionIterator VTreeViewSelectionIterator::End() const
{
    VTreeViewSelectionIterator end(*this);
    // One past the last item: 1 for an empty selection, 4 for three items.
    end.fIndex = GetSelectedItemCount() + 1;
    return end;
}
