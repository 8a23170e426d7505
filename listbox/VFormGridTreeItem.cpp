// The break rows of a hierarchical array list box (see the header).
#include "listbox/VFormGridTreeItem.h"

#include <algorithm>

using namespace ovak;

VFormGridTreeItem::VFormGridTreeItem(const VString& inKey) : fKey(inKey) {}

void VFormGridTreeItem::Reset(bool inRecursive)
{
    // Iterative, so that a deep or wide tree costs no stack.
    std::vector<VFormGridTreeItem*> pending{this};
    while (!pending.empty()) {
        VFormGridTreeItem* node = pending.back();
        pending.pop_back();
        node->fChildRowCount = 0;
        node->fGridRow = -1;
        node->fBreakIndex = 0;
        node->fLastMatched = nullptr;
        node->fFirstDataRow = -1;
        node->fLastDataRow = 1;
        if (inRecursive)
            for (const auto& child : node->fChildren)
                pending.push_back(child.get());
    }
}

VFormGridTreeItem* VFormGridTreeItem::GetTreeItem(const VString& inKey)
{
    VFormGridTreeItem* found = nullptr;
    if (fLastMatched != nullptr && fLastMatched->fKey.EqualToString(inKey, true)) {
        found = fLastMatched;
    } else {
        for (const auto& child : fChildren) {
            if (child->fGridRow == -1 && child->fKey.EqualToString(inKey, true)) {
                found = child.get();
                break;
            }
        }
        if (found == nullptr) {
            fChildren.push_back(std::make_unique<VFormGridTreeItem>(inKey));
            found = fChildren.back().get();
            found->fLevel = fLevel + 1;
        }
        fLastMatched = found;
    }
    if (found->fGridRow == -1)
        ++fChildRowCount;
    return found;
}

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
    std::vector<VFormGridTreeItem*> pending{this};
    while (!pending.empty()) {
        VFormGridTreeItem* node = pending.back();
        pending.pop_back();
        node->fSelected = inSelected;
        if (inRecursive)
            for (const auto& child : node->fChildren)
                pending.push_back(child.get());
    }
}
