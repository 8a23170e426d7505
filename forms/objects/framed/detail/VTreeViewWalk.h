// The iterative pre-order walk of a hierarchical list (see VTreeViewState.h).
#pragma once

#include <unordered_set>
#include <utility>
#include <vector>

#include "values/VTree.h"

namespace treeview_detail {

template <class Visit>
void WalkItems(const ovak::VTree* inList, Visit&& inVisit)
{
    if (inList == nullptr)
        return;
    struct Level {
        const ovak::VTree* fList;
        size_t fNext;
    };
    std::vector<Level> stack;
    // The lists on the path: a list met again inside itself is not entered.
    std::unordered_set<const ovak::VTree*> onPath;
    stack.push_back({inList, 0});
    onPath.insert(inList);
    while (!stack.empty()) {
        Level& top = stack.back();
        const auto& items = std::as_const(*top.fList).GetItems();
        if (top.fNext >= items.size()) {
            onPath.erase(top.fList);
            stack.pop_back();
            continue;
        }
        const ovak::VTreeItem& item = items[top.fNext++];
        const int32_t level = int32_t(stack.size()) - 1;
        if (inVisit(item, level) && item.HasChildren() && onPath.insert(item.GetChildren()).second)
            stack.push_back({item.GetChildren(), 0});
    }
}

// The items above inItem in inList, from the top level down (false when
// the item is not in the list).
inline bool AncestorsOf(const ovak::VTree* inList, const ovak::VTreeItem* inItem,
                        std::vector<const ovak::VTreeItem*>& outPath)
{
    outPath.clear();
    bool found = false;
    WalkItems(inList, [&](const ovak::VTreeItem& inVisited, int32_t inLevel) {
        if (found)
            return false;
        outPath.resize(size_t(inLevel));
        if (&inVisited == inItem) {
            found = true;
            return false;
        }
        outPath.push_back(&inVisited);
        return true;
    });
    return found;
}

}   // namespace treeview_detail
