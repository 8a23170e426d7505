// The list registry: hierarchical lists by the reference number that form
// variables and list box columns hold. A reference is a number given by
// the registry, never an address, so a stale or forged number finds no
// list instead of reading freed memory.
#include <atomic>
#include <climits>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "values/VTree.h"

namespace ovak {

namespace {

struct Registry {
    std::mutex fMutex;
    std::map<int32_t, VTree*> fLists;
    int32_t fLast = 0;
};

Registry& GetRegistry()
{
    static Registry* sRegistry = new Registry();   // lives until exit, after the last list
    return *sRegistry;
}

std::atomic<uint64_t> sItemSerial{0};
std::atomic<uint64_t> sChangeStamp{1};

}   // namespace

uint64_t VTreeItemSerial::Next() { return sItemSerial.fetch_add(1, std::memory_order_relaxed) + 1; }

uint64_t VTree::GetChangeStamp() { return sChangeStamp.load(std::memory_order_acquire); }

void VTree::Touch() { sChangeStamp.fetch_add(1, std::memory_order_acq_rel); }

int32_t VTree::GetTreeRef() const
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.fMutex);
    if (fReference == 0) {
        do {
            registry.fLast = registry.fLast == INT32_MAX ? 1 : registry.fLast + 1;
        } while (registry.fLists.count(registry.fLast) != 0);
        fReference = registry.fLast;
        registry.fLists[fReference] = const_cast<VTree*>(this);
    }
    return fReference;
}

VTree* VTree::GetVTree(int32_t inReference, V8ZDatabase* inDatabase)
{
    if (inReference <= 0)
        return nullptr;
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.fMutex);
    auto it = registry.fLists.find(inReference);
    if (it == registry.fLists.end())
        return nullptr;
    if (inDatabase != nullptr && it->second->GetDatabase() != nullptr && it->second->GetDatabase() != inDatabase)
        return nullptr;
    it->second->Retain();
    return it->second;
}

VTree::Item* VTree::GetLastAddedItem() const
{
    if (fLastAddedListRef == 0)
        return nullptr;
    VTree* list = const_cast<VTree*>(this);
    if (fLastAddedListRef != fReference) {
        list = GetVTree(fLastAddedListRef, nullptr);
        if (list == nullptr)
            return nullptr;
        list->Release();   // held by the item that has it as its sublist
    }
    Touch();   // the caller may change the item
    return fLastAddedIndex < list->fItems.size() ? &list->fItems[fLastAddedIndex] : nullptr;
}

void VTree::MakeEmpty()
{
    Touch();
    fLastAddedListRef = 0;
    if (!fLinks.empty())
        SourceModified(nullptr, kTreeMod_WillEmpty);
    std::vector<VTree*> pending;
    for (Item& item : fItems)
        if (item.fSublist != nullptr)
            pending.push_back(std::exchange(item.fSublist, nullptr));
    fItems.clear();
    while (!pending.empty()) {
        VTree* list = pending.back();
        pending.pop_back();
        if (list->GetRefCount() == 1) {
            // This count is the last: its own sublists wait here instead of
            // in its destructor.
            for (Item& item : list->fItems)
                if (item.fSublist != nullptr)
                    pending.push_back(std::exchange(item.fSublist, nullptr));
            list->fItems.clear();
        }
        list->Release();
    }
    if (!fLinks.empty())
        SourceModified(nullptr, kTreeMod_Emptied, true);
}

void VTree::Unregister()
{
    if (fReference == 0)
        return;
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.fMutex);
    registry.fLists.erase(fReference);
    fReference = 0;
}

}   // namespace ovak
