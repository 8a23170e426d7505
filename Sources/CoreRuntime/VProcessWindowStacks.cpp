// The window stacks of the language processes (see VProcessWindowStacks.h),
// kept by process number with the process's unique ID, so a number given
// again to a new process never finds the stack of the one that ended.
#include "Sources/CoreRuntime/VProcessWindowStacks.h"

#include <map>
#include <mutex>
#include <new>

#include "interpreter/processes/V8ZTask.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

struct pws_Entry {
    uint32_t fUniqueID = 0;
    VRefPtr<VWindowStack> fStack;
};

std::mutex sStacksMutex;
std::map<int32_t, pws_Entry> sStacks;

// The unique ID of the live process of that number, 0 when none.
uint32_t pws_LiveID(int32_t inProcess)
{
    VRefPtr<V8ZTaskConcrete> task = AdoptRef(Get8ZTask(inProcess));
    return task && task->IsAlive() ? task->GetUniqueID() : 0;
}

// Drops the stacks of processes that ended (under sStacksMutex).
void pws_Purge()
{
    for (auto it = sStacks.begin(); it != sStacks.end();) {
        if (pws_LiveID(it->first) != it->second.fUniqueID)
            it = sStacks.erase(it);
        else
            ++it;
    }
}

VWindowStack* pws_Find(int32_t inProcess, bool inCreate)
{
    const uint32_t id = pws_LiveID(inProcess);
    std::lock_guard<std::mutex> lock(sStacksMutex);
    pws_Purge();
    if (id == 0)
        return nullptr;
    auto it = sStacks.find(inProcess);
    if (it == sStacks.end()) {
        if (!inCreate)
            return nullptr;
        VRefPtr<VWindowStack> stack(new (std::nothrow) VWindowStack, false);
        if (!stack)
            return nullptr;
        it = sStacks.emplace(inProcess, pws_Entry{id, stack}).first;
    }
    VWindowStack* stack = it->second.fStack.Get();
    stack->Retain();
    return stack;
}

}  // namespace

VWindowStack* RetainProcessWindowStack(int32_t inProcess) { return pws_Find(inProcess, true); }

void Bring8ZTaskToFront(int32_t inProcess)
{
    {
        VRefPtr<V8ZTaskConcrete> task = AdoptRef(Get8ZTask(inProcess));
        if (task && task->IsHidden())
            return;
    }
    VRefPtr<VWindowStack> stack(pws_Find(inProcess, false), false);
    BringProcessWindowsToFront(inProcess, stack.Get());
}

}  // namespace ovak
