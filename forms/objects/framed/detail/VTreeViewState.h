// The state one view keeps of a hierarchical list it shows: which items
// are collapsed (only where that differs from the item's own default) and
// which are selected, in selection order; and an iterator over the
// selection of a list object. Several views of one list each keep their
// own. Items are known by their serial (their address moves when their
// list grows); CheckConsistency drops what left the list and gives the
// selection the items' current addresses.
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include "values/VTree.h"

class VTreeViewArea;

class VTreeViewItemState {
public:
    VTreeViewItemState(uint64_t inSerial, bool inCollapsed) : fSerial(inSerial), fCollapsed(inCollapsed) {}
    virtual ~VTreeViewItemState() = default;
    uint64_t GetSerial() const { return fSerial; }
    bool IsCollapsed() const { return fCollapsed; }
    void SetCollapsed(bool inCollapsed) { fCollapsed = inCollapsed; }

private:
    uint64_t fSerial;
    bool fCollapsed;
};

class VTreeViewStateManager {
public:
    VTreeViewStateManager() = default;
    virtual ~VTreeViewStateManager() = default;
    VTreeViewStateManager(const VTreeViewStateManager&) = delete;
    VTreeViewStateManager& operator=(const VTreeViewStateManager&) = delete;

    bool IsItemCollapsed(const ovak::VTreeItem* inItem) const;
    // An entry exists only while the state differs from the item's default.
    void SetItemCollapsed(const ovak::VTreeItem* inItem, bool inCollapsed);
    // Drops the entries of items that are not in inList at any depth (all
    // of them for a null list).
    void CheckConsistency(const ovak::VTree* inList);
    void CopyItemStateFrom(const VTreeViewStateManager& inOther);
    size_t GetEntryCount() const { return fEntries.size(); }

private:
    std::map<uint64_t, std::unique_ptr<VTreeViewItemState>> fEntries;
};

class VTreeViewSelectionManager {
public:
    bool IsMultiSelection() const { return fMulti; }
    void SetMultiSelection(bool inMulti) { fMulti = inMulti; }

    bool IsItemSelected(const ovak::VTreeItem* inItem) const;
    // Selecting moves an already selected item to the end of the order;
    // without multi-selection the others are deselected first.
    void SetItemSelected(const ovak::VTreeItem* inItem, bool inSelected);
    void ToggleItemSelection(const ovak::VTreeItem* inItem);
    void DeSelectAll() { fItems.clear(); }

    int32_t GetSelectedItemCount() const { return int32_t(fItems.size()); }
    // 1-based; null out of range.
    ovak::VTreeItem* GetSelectedTreeItem(int32_t inIndex) const;
    ovak::VTreeItem* GetLastSelectedTreeItem() const { return GetSelectedTreeItem(GetSelectedItemCount()); }
    int32_t GetSelectedItemRef(int32_t inIndex) const;
    int32_t GetLastSelectedItemRef() const { return GetSelectedItemRef(GetSelectedItemCount()); }

    // Drops the items that are not in inList at any depth (all for a null
    // list), keeping the order of the others, and takes the current
    // address of each item kept.
    void CheckConsistency(const ovak::VTree* inList);
    void CopySelectionStateFrom(const VTreeViewSelectionManager* inOther);

private:
    struct Entry {
        uint64_t fSerial;
        const ovak::VTreeItem* fItem;
    };
    std::deque<Entry> fItems;
    bool fMulti = false;
};

// Walks the selection of a list area in selection order. Without an area
// it counts 0 and answers its fallback item.
class VTreeViewSelectionIterator {
public:
    explicit VTreeViewSelectionIterator(VTreeViewArea* inArea);
    VTreeViewSelectionIterator(const VTreeViewSelectionIterator&) = default;
    virtual ~VTreeViewSelectionIterator() = default;

    ovak::VTreeItem* First() { return ReturnAndPointTo(1); }
    ovak::VTreeItem* Last() { return ReturnAndPointTo(GetSelectedItemCount()); }
    ovak::VTreeItem* Current() const;
    ovak::VTreeItem* Next() { return ReturnAndPointTo(fIndex + 1); }
    VTreeViewSelectionIterator& operator++()
    {
        (void)Next();
        return *this;
    }
    VTreeViewSelectionIterator operator++(int)
    {
        VTreeViewSelectionIterator before(*this);
        (void)Next();
        return before;
    }
    ovak::VTreeItem* operator->() const { return Current(); }
    bool operator!=(const VTreeViewSelectionIterator& inOther) const { return Current() != inOther.Current(); }
    VTreeViewSelectionIterator End() const;
    int32_t GetSelectedItemCount() const;

private:
    ovak::VTreeItem* ReturnAndPointTo(int32_t inIndex);

    VTreeViewArea* fArea = nullptr;
    int32_t fIndex = 1;
    ovak::VTreeItem* fFallback = nullptr;
};

// The walk every per-view operation uses: every item of a list at any
// depth, in list order (pre-order), without recursion, so lists nested
// deeper than any stack allows are walked whole. inVisit(item, level)
// answers whether to go into the item's children.
namespace treeview_detail {
template <class Visit>
void WalkItems(const ovak::VTree* inList, Visit&& inVisit);
}   // namespace treeview_detail

#include "forms/objects/framed/detail/VTreeViewWalk.h"
