// Named semaphores and the per-root table of them. A waiting toolbox task
// keeps executing its messages and is woken through its message-queue
// event; a thread that is no toolbox task waits on a condition variable.
#include "interpreter/processes/V8ZSemaphore.h"

#include <atomic>

#include <algorithm>
#include <chrono>

#include "platform/core/VIntlMgr.h"
#include "platform/ipc/VTask.h"

using namespace ovak;

// ---------------------------------------------------------------- semaphore

bool V8ZSemaphore::IsSignaled() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fSignaled;
}

// Drops the waiters without waking them, so it is only for a semaphore nobody waits on.
// _AllocateNewSemaphore ensures this by reusing the spare only while the list holds its sole
// reference.
void V8ZSemaphore::Reset(int32_t inOwner)
{
    std::lock_guard<std::mutex> lock(fLock);
    fOwner = inOwner;
    fSignaled = false;
    fWaiters.clear();
}

bool V8ZSemaphore::WaitSignaled(int32_t inMs)
{
    VTask* task = VTask::GetCurrent();
    VRefPtr<VTask> self(task);
    const int64_t start = VTaskMgr::GetMilliseconds();
    bool timedOut = false;
    // The lock is held from each test of fSignaled until the wait starts or the loop ends. A
    // Signal on another thread therefore either shows in the test or finds this waiter registered.
    std::unique_lock<std::mutex> lock(fLock);
    if (task != nullptr)
        fWaiters.push_back(self);
    while (!fSignaled) {
        const int64_t elapsed = VTaskMgr::GetMilliseconds() - start;
        // With inMs 0 the elapsed time already reaches the limit on the first pass, so the call
        // only tests the flag.
        if (elapsed >= inMs) {
            timedOut = true;
            break;
        }
        if (task != nullptr && task->IsDying())
            break;
        // Messages can end a wait early, so each pass waits only for the rest: with inMs 500 and
        // 200 ms gone, 300 ms are left.
        const int32_t left = int32_t(inMs - elapsed);
        if (task != nullptr) {
            // Messages run here may use this same semaphore, and fLock is not recursive, so it
            // must be free meanwhile.
            lock.unlock();
            (void)VTask::WaitAndExecuteMessages(left);
            lock.lock();
        } else {
            fChanged.wait_for(lock, std::chrono::milliseconds(left));
        }
    }
    if (task != nullptr) {
        // The entry is gone already when Signal swapped the list out; after a time-out or a dying
        // task it is still there and must be removed.
        auto it = std::find(fWaiters.begin(), fWaiters.end(), self);
        if (it != fWaiters.end())
            fWaiters.erase(it);
    }
    const bool signaled = fSignaled;
    lock.unlock();
    if (timedOut && !signaled)
        return false;
    // A dying task gets false even when the signal came, so it does not go on to take the
    // semaphore.
    return signaled && (task == nullptr || !task->IsDying());
}

// The flag stays set until Reset, so a wait that begins after the signal returns at once. The
// swapped-out list keeps the tasks referenced while they are woken outside the lock.
void V8ZSemaphore::Signal()
{
    std::vector<VRefPtr<VTask>> waiters;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fSignaled = true;
        waiters.swap(fWaiters);
    }
    fChanged.notify_all();
    for (auto& task : waiters)
        task->SetMessageQueueEvent();
}

// ---------------------------------------------------------------- list

namespace {

std::mutex sRootListsLock;
std::map<VDBLanguageRoot*, VRefPtr<V8ZSemaphoreList>>& sema_RootLists()
{
    // Allocated once and never freed, so the table stays usable while other static objects are
    // destroyed at exit.
    static auto* sLists = new std::map<VDBLanguageRoot*, VRefPtr<V8ZSemaphoreList>>;
    return *sLists;
}

}   // namespace

// The returned pointer carries no reference of its own: the table's reference keeps the list alive
// until ForgetRoot.
V8ZSemaphoreList* V8ZSemaphoreList::GetForRoot(VDBLanguageRoot* inRoot)
{
    if (inRoot == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(sRootListsLock);
    auto& lists = sema_RootLists();
    auto it = lists.find(inRoot);
    if (it != lists.end())
        return it->second.Get();
    VRefPtr<V8ZSemaphoreList> list;
    list.Adopt(new (std::nothrow) V8ZSemaphoreList);
    if (list == nullptr)
        return nullptr;
    lists.emplace(inRoot, list);
    return list.Get();
}

void V8ZSemaphoreList::ForgetRoot(VDBLanguageRoot* inRoot)
{
    std::lock_guard<std::mutex> lock(sRootListsLock);
    sema_RootLists().erase(inRoot);
}

namespace {
std::atomic<V8ZSemaphoreList::OwnerEndHandler> sOwnerEndHandler{nullptr};
}

void V8ZSemaphoreList::SetOwnerEndHandler(OwnerEndHandler inHandler) { sOwnerEndHandler = inHandler; }

void V8ZSemaphoreList::AbortSemaphoresByOwnerInAllRoots(int32_t inOwner)
{
    // One load serves both the test and the call, so a handler set to null in between cannot be
    // called.
    if (OwnerEndHandler handler = sOwnerEndHandler.load())
        handler(inOwner);
    std::vector<VRefPtr<V8ZSemaphoreList>> lists;
    {
        std::lock_guard<std::mutex> lock(sRootListsLock);
        // The copied references keep each list alive if ForgetRoot drops its entry during the loop
        // below.
        for (auto& entry : sema_RootLists())
            lists.push_back(entry.second);
    }
    // Outside the lock of the lists: aborting wakes the waiters.
    for (auto& list : lists)
        list->AbortSemaphoresByOwner(inOwner);
}

bool V8ZSemaphoreList::VStringLess_strict::operator()(const VString& inA, const VString& inB) const
{
    return inA.CompareToString(inB, true) == CR_SMALLER;
}

V8ZSemaphore* V8ZSemaphoreList::_AllocateNewSemaphore(int32_t inOwner)
{
    // A count of 1 means only fSpare refers to it. A waiter in SetSemaphoreWithTimeout or a
    // ClearSemaphore still signalling holds another reference, and then a new semaphore is made
    // instead.
    if (fSpare != nullptr && fSpare->GetRefCount() == 1) {
        V8ZSemaphore* reused = fSpare.Get();
        // Taken before fSpare lets go, so the count goes 1, 2, 1 and the caller adopts the
        // remaining reference.
        reused->Retain();
        fSpare = nullptr;
        reused->Reset(inOwner);
        return reused;
    }
    return new (std::nothrow) V8ZSemaphore(inOwner);
}

bool V8ZSemaphoreList::SetSemaphore(const VString& inName, int32_t inOwner)
{
    std::lock_guard<std::mutex> lock(fLock);
    auto it = fSemaphores.find(inName);
    // Ownership is not counted: a process that sets the same name twice frees it with one
    // ClearSemaphore.
    if (it != fSemaphores.end())
        return it->second->GetOwner() == inOwner;
    VRefPtr<V8ZSemaphore> semaphore;
    semaphore.Adopt(_AllocateNewSemaphore(inOwner));
    if (semaphore == nullptr)
        return false;
    fSemaphores.emplace(inName, semaphore);
    ++fChangeCounter;
    return true;
}

bool V8ZSemaphoreList::SetSemaphoreWithTimeout(const VString& inName, int32_t inOwner, int32_t inMs)
{
    const int64_t start = VTaskMgr::GetMilliseconds();
    // Being woken does not hand over the name: another process may take it first, and the loop
    // then waits on that new semaphore.
    for (;;) {
        VRefPtr<V8ZSemaphore> held;
        {
            std::lock_guard<std::mutex> lock(fLock);
            auto it = fSemaphores.find(inName);
            if (it == fSemaphores.end()) {
                VRefPtr<V8ZSemaphore> semaphore;
                semaphore.Adopt(_AllocateNewSemaphore(inOwner));
                if (semaphore == nullptr)
                    return false;
                fSemaphores.emplace(inName, semaphore);
                ++fChangeCounter;
                return true;
            }
            if (it->second->GetOwner() == inOwner)
                return true;
            // This reference keeps the semaphore alive after its removal from the table and keeps
            // it from being reset as the spare during the wait.
            held = it->second;
        }
        // The limit covers all rounds together: with inMs 1000 and a first wait of 400 ms, the
        // next lasts at most 600.
        const int64_t left = start + inMs - VTaskMgr::GetMilliseconds();
        if (left < 1)
            return false;
        if (!held->WaitSignaled(int32_t(left)))
            return false;
    }
}

bool V8ZSemaphoreList::ClearSemaphore(const VString& inName, int32_t inOwner)
{
    VRefPtr<V8ZSemaphore> removed;
    {
        std::lock_guard<std::mutex> lock(fLock);
        auto it = fSemaphores.find(inName);
        if (it != fSemaphores.end() && it->second->GetOwner() == inOwner) {
            removed = it->second;
            fSemaphores.erase(it);
            fSpare = removed;
        }
        ++fChangeCounter;
    }
    if (removed == nullptr)
        return false;
    // The name is already out of the table, so a woken waiter that looks it up can find it free.
    removed->Signal();
    return true;
}

bool V8ZSemaphoreList::GetSemaphoreOwner(const VString& inName, int32_t& outOwner) const
{
    std::lock_guard<std::mutex> lock(fLock);
    auto it = fSemaphores.find(inName);
    outOwner = it != fSemaphores.end() ? it->second->GetOwner() : 0;
    return it != fSemaphores.end();
}

void V8ZSemaphoreList::AbortSemaphoresByOwner(int32_t inOwner)
{
    std::vector<VRefPtr<V8ZSemaphore>> removed;
    {
        std::lock_guard<std::mutex> lock(fLock);
        // One pass under the lock takes out all of the owner's names before any waiter wakes;
        // erase returns the next entry, so the iterator stays valid.
        for (auto it = fSemaphores.begin(); it != fSemaphores.end();) {
            if (it->second->GetOwner() == inOwner) {
                removed.push_back(it->second);
                it = fSemaphores.erase(it);
            } else {
                ++it;
            }
        }
        ++fChangeCounter;
    }
    for (auto& semaphore : removed)
        semaphore->Signal();
}

void V8ZSemaphoreList::GetSemaphoreNames(std::vector<VString>& outNames) const
{
    std::lock_guard<std::mutex> lock(fLock);
    outNames.clear();
    for (const auto& entry : fSemaphores)
        outNames.push_back(entry.first);
}

int32_t V8ZSemaphoreList::GetChangeCounter() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fChangeCounter;
}

ENamedSemaphoreRange sema_GetRangeFromDecoratedName(const VString& inName, VString& outStoredName)
{
    // Character positions start at 1: "$abc" gives "abc" as local, while "a$b" stays whole and
    // global. The length test comes first, so an empty name is global.
    if (inName.GetLength() > 0 && inName.GetUniChar(1) == u'$') {
        inName.GetSubString(2, inName.GetLength() - 1, outStoredName);
        return eSemaphoreRange_Local;
    }
    outStoredName = inName;
    return eSemaphoreRange_Global;
}
