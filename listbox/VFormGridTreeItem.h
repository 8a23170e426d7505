// One break row of a hierarchical array list box, and the root that stands
// for the whole list box: the tree built from the arrays of column 1 (one
// array per level, then the array the data rows show). Every node owns its
// children. Nodes are matched again by their key on each rebuild, so a
// break keeps its collapsed and selected marks as long as its value stays
// under the same parent in the same order of first appearance.
// Thread rule: used by the process that runs the list box's form.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VString.h"

class VFormGridTreeItem {
public:
    explicit VFormGridTreeItem(const ovak::VString& inKey);
    ~VFormGridTreeItem() = default;
    VFormGridTreeItem(const VFormGridTreeItem&) = delete;
    VFormGridTreeItem& operator=(const VFormGridTreeItem&) = delete;

    // Forgets the placement of the last build (the node, and with the flag
    // its descendants first); the collapsed and selected marks stay.
    void Reset(bool inRecursive);
    // The child for a key in this build: the last one matched when it has
    // that key, else the first child not placed yet with that key, else a
    // new child. A child not placed yet counts one more row under the node.
    VFormGridTreeItem* GetTreeItem(const ovak::VString& inKey)
    {
        return GetTreeItem(inKey.GetCPointer(), inKey.GetLength());
    }
    // The same for a key given as its UTF-16 units (compared unit by unit:
    // diacritics and case count).
    VFormGridTreeItem* GetTreeItem(const ovak::UniChar* inKey, int32_t inLength);
    // Computes the last grid and data rows of the node (with the flag, of
    // its subtree) and deletes the children no row used in this build;
    // answers the number of grid rows below the node's own row.
    int32_t Clean(bool inRecursive);
    // The break at that level (from 0; -1: the deepest) that contains the
    // data row, or null.
    VFormGridTreeItem* GetDataRowParent(int32_t inDataRow, int32_t inLevel);
    // Selects (or deselects, for remove) the node, and with the flag all
    // its descendants.
    void Select(bool inSelected, bool inRecursive);

    const ovak::VString& GetKey() const { return fKey; }
    int32_t GetLevel() const { return fLevel; }
    void SetLevel(int32_t inLevel) { fLevel = inLevel; }
    bool IsCollapsed() const { return fCollapsed; }
    void SetCollapsed(bool inOn) { fCollapsed = inOn; }
    bool IsSelected() const { return fSelected; }
    int32_t GetChildRowCount() const { return fChildRowCount; }
    void AddChildRow() { ++fChildRowCount; }
    int32_t GetGridRow() const { return fGridRow; }
    int32_t GetLastGridRow() const { return fLastGridRow; }
    int32_t GetFirstDataRow() const { return fFirstDataRow; }
    int32_t GetLastDataRow() const { return fLastDataRow; }
    int32_t GetBreakIndex() const { return fBreakIndex; }
    // Places the break in the current build.
    void Place(int32_t inBreakIndex, int32_t inGridRow, int32_t inFirstDataRow)
    {
        fBreakIndex = inBreakIndex;
        fGridRow = inGridRow;
        fFirstDataRow = inFirstDataRow;
    }
    size_t GetChildCount() const { return fChildren.size(); }
    VFormGridTreeItem* GetChild(size_t inIndex) const { return fChildren[inIndex].get(); }

    // Whether the key has these units.
    bool HasKey(const ovak::UniChar* inKey, int32_t inLength) const
    {
        if (fKey.GetLength() != inLength)
            return false;
        const ovak::UniChar* mine = fKey.GetCPointer();
        for (int32_t i = 0; i < inLength; ++i)
            if (mine[i] != inKey[i])
                return false;
        return true;
    }

private:
    int32_t fLevel = -1;
    bool fCollapsed = false;
    bool fSelected = false;
    std::vector<std::unique_ptr<VFormGridTreeItem>> fChildren;
    int32_t fChildRowCount = 0;
    int32_t fGridRow = -1;
    int32_t fLastGridRow = 1;
    int32_t fFirstDataRow = -1;
    int32_t fLastDataRow = 1;
    int32_t fBreakIndex = 0;
    ovak::VString fKey;
    VFormGridTreeItem* fLastMatched = nullptr;
    // Taken by a row of the current build (the placement that follows).
    bool fClaimed = false;
    // The children not taken yet in this build, and the first of them.
    size_t fFirstUnclaimed = 0;
    size_t fUnclaimedCount = 0;
};
