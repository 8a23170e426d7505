// The break rows of a hierarchical array list box (see the header).
#include "listbox/VFormGridTreeItem.h"

#include <algorithm>

using namespace ovak;

VFormGridTreeItem::VFormGridTreeItem(const VString& inKey) : fKey(inKey) {}

// Children are kept with their marks, ready to be matched again. A row count of zero marks a node
// as unused, and Clean deletes children still at zero.
void VFormGridTreeItem::Reset(bool inRecursive)
{
    // The depth is the number of levels, so recursion stays shallow.
    if (inRecursive)
        for (const auto& child : fChildren)
            child->Reset(true);
    fChildRowCount = 0;
    fGridRow = -1;
    fBreakIndex = 0;
    fLastMatched = nullptr;
    fFirstDataRow = -1;
    fLastDataRow = 1;
    fClaimed = false;
    fFirstUnclaimed = 0;
    fUnclaimedCount = fChildren.size();
}

// A run of equal keys stays on the last match, while a key that comes back after another one gets
// a node of its own. With keys A, B, A the second A finds B as the last match and the first A
// claimed, so it takes a later unclaimed A or a new child.
VFormGridTreeItem* VFormGridTreeItem::GetTreeItem(const UniChar* inKey, int32_t inLength)
{
    VFormGridTreeItem* found = nullptr;
    if (fLastMatched != nullptr && fLastMatched->HasKey(inKey, inLength)) {
        found = fLastMatched;
    } else {
        // The first child not claimed in this build: children before the
        // first unclaimed one are all claimed, so the scan starts there.
        for (size_t i = fFirstUnclaimed; fUnclaimedCount > 0 && i < fChildren.size(); ++i) {
            VFormGridTreeItem* child = fChildren[i].get();
            if (!child->fClaimed && child->HasKey(inKey, inLength)) {
                found = child;
                break;
            }
        }
        if (found == nullptr) {
            VString key;
            if (inLength > 0)
                key.AppendUniChars(inKey, inLength);
            fChildren.push_back(std::make_unique<VFormGridTreeItem>(key));
            found = fChildren.back().get();
            found->fLevel = fLevel + 1;
        } else {
            --fUnclaimedCount;
        }
        fLastMatched = found;
    }
    if (!found->fClaimed) {
        found->fClaimed = true;
        ++fChildRowCount;
        while (fFirstUnclaimed < fChildren.size() && fChildren[fFirstUnclaimed]->fClaimed)
            ++fFirstUnclaimed;
    }
    return found;
}

// Needs the placement and row counts of the finished build. A leaf at grid row 4 with first data
// row 10 and 3 rows ends at grid row 7 and data row 12, and answers 3.
int32_t VFormGridTreeItem::Clean(bool inRecursive)
{
    fLastGridRow = fGridRow;
    fLastDataRow = fFirstDataRow;
    if (fChildren.empty()) {
        fLastGridRow += fChildRowCount;
        fLastDataRow = fFirstDataRow + fChildRowCount - 1;
        return fLastGridRow - fGridRow;
    }
    for (auto it = fChildren.begin(); it != fChildren.end();) {
        VFormGridTreeItem* child = it->get();
        // The last match is cleared before the erase, which deletes the child with its subtree and
        // would leave that pointer dangling.
        if (child->fChildRowCount == 0) {
            // No row of this build uses it.
            if (fLastMatched == child)
                fLastMatched = nullptr;
            it = fChildren.erase(it);
            continue;
        }
        if (inRecursive) {
            fLastGridRow += child->Clean(true);
            fLastDataRow = std::max(fLastDataRow, child->fLastDataRow);
        }
        ++it;
    }
    // The loop added the rows below each child; this adds the children's own rows. A node at grid
    // row 1 with two children of 2 and 3 rows ends at 1 + 2 + 3 + 2 = 8.
    fLastGridRow += fChildRowCount;
    if (fLastDataRow == fFirstDataRow)
        fLastDataRow = fFirstDataRow + fChildRowCount - 1;
    return fLastGridRow - fGridRow;
}

VFormGridTreeItem* VFormGridTreeItem::GetDataRowParent(int32_t inDataRow, int32_t inLevel)
{
    VFormGridTreeItem* node = this;
    while (true) {
        if (inDataRow < 1 || inDataRow < node->fFirstDataRow || inDataRow > node->fLastDataRow)
            return nullptr;
        // The test against -1 keeps a search for the deepest break from stopping at a node whose
        // own level is still the initial -1.
        if ((inLevel != -1 && inLevel == node->fLevel) || node->fChildren.empty())
            return node;
        VFormGridTreeItem* next = nullptr;
        for (const auto& child : node->fChildren) {
            if (inDataRow >= child->fFirstDataRow && inDataRow <= child->fLastDataRow) {
                next = child.get();
                break;
            }
        }
        if (next == nullptr)
            return node;
        node = next;
    }
}

void VFormGridTreeItem::Select(bool inSelected, bool inRecursive)
{
    fSelected = inSelected;
    if (inRecursive)
        for (const auto& child : fChildren)
            child->Select(inSelected, true);
}
