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

void VTree::MakeEmpty()
{
    Touch();
    fLastAdded = nullptr;
    const bool announce = !fLinks.empty() || !fParentItems.empty();
    if (announce)
        SourceModified(nullptr, kTreeMod_WillEmpty);
    // The sublists of items that go only with the item's count, and whose
    // own items go with them, are emptied here one after the other rather
    // than from their destructors, so any depth is freed without recursion.
    std::vector<VTree*> pending;
    const auto takeSublists = [&pending](Items& ioItems) {
        for (Item* item : ioItems.GetStore())
            if (item->fSublist != nullptr && item->GetRefCount() == 1)
                pending.push_back(item->TakeChildren());
        ioItems.clear();
    };
    takeSublists(fItems);
    while (!pending.empty()) {
        VTree* list = pending.back();
        pending.pop_back();
        if (list->GetRefCount() == 1)
            takeSublists(list->fItems);
        list->Release();
    }
    if (announce)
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
