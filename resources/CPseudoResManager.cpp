// The pseudo-resource manager: chain and open-list walks, the registry of
// stores, opening the table store, and the change listeners with their
// per-process message queues.
#include "resources/CPseudoResManager.h"

#include <algorithm>
#include <mutex>

#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZProcessClosedHook.h"
#include "platform/engine/DB8Z.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/CPseudoResFile.h"

namespace ovak {

// Null until InitManager has run. Further calls of InitManager keep the manager that is already
// there.
CPseudoResManager* g_resManager = nullptr;
// Guarded by sListenerLock, which every function here that reads or changes the list takes.
VResListenerArray VResListenerArray::sListeners;

namespace {

std::mutex sRegistryLock;   // CPseudoResManager::slock
// A container's registry number is its index here plus 1. Slots are emptied and reused but never
// erased, so the numbers of the other containers stay valid.
std::vector<CPseudoResContainer*> sFiles;

// Queues by process number; the mutex stands for each process's own lock.
std::mutex sQueueLock;
// The message queues, owned here, by process number.
std::map<int32_t, std::unique_ptr<VResMessageArray>> sQueues;
// The listener list has no lock of its own in the design; a small one
// keeps preemptive threads that register listeners safe.
std::recursive_mutex sListenerLock;

bool DefaultProcessExists(int32_t inProcess) { return bool(AdoptRef(Get8ZTask(inProcess))); }
// Atomic because SetProcessExistsProc may replace it while another thread is in NotifyResChanged.
std::atomic<resdetail::ProcessExistsProc> sProcessExists{&DefaultProcessExists};

// Gives 0 on a thread that runs no task; a listener added there is registered under process 0.
int32_t CurrentProcessNumber()
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    return task != nullptr ? task->GetNumber() : 0;
}

// Holds a lock for the length of a scope, so that every return path unlocks it. Manager methods
// call one another while holding fLock, as GetResConnect does with FindID, so the same thread must
// be able to take the lock again.
struct StLock {
    explicit StLock(VCriticalSection& inLock) : fLock(inLock) { fLock.Lock(); }
    ~StLock() { fLock.Unlock(); }
    VCriticalSection& fLock;
};

}  // namespace

void CPseudoResManager::InitManager()
{
    if (g_resManager == nullptr)
        g_resManager = new CPseudoResManager;
}

// ---- chain walks

char** CPseudoResManager::GetRes(uint32_t inType, int32_t inID, int16_t* outError)
{
    // Set before the walk for the case of an empty chain. After that each container asked may
    // overwrite it, so on failure it carries what the last one reported.
    if (outError != nullptr)
        *outError = kPseudoRes_NotFound;
    StLock lock(fLock);
    // The walk starts at the current container, not the first. In a chain A, B, C with B current,
    // A isn't searched. The other chain walks below start at the same point.
    for (CPseudoResContainer* c = fCurrent; c != nullptr; c = c->_GetNext()) {
        char** handle = c->GetRes(inType, inID, outError);
        if (handle != nullptr)
            return handle;
    }
    return nullptr;
}

int32_t CPseudoResManager::GetResID(uint32_t inType, const VString& inName)
{
    StLock lock(fLock);
    for (CPseudoResContainer* c = fCurrent; c != nullptr; c = c->_GetNext()) {
        int32_t id = c->GetResID(inType, inName);
        // 0 stands for no match, both from a container and from this method.
        if (id != 0)
            return id;
    }
    return 0;
}

int16_t CPseudoResManager::GetResName(uint32_t inType, int32_t inID, VString& outName)
{
    outName.Clear();
    StLock lock(fLock);
    for (CPseudoResContainer* c = fCurrent; c != nullptr; c = c->_GetNext()) {
        // Any answer other than kPseudoRes_NotFound ends the walk and is reported as 0.
        if (c->GetResName(inType, inID, outName) != kPseudoRes_NotFound)
            return 0;
    }
    return kPseudoRes_NotFound;
}

int16_t CPseudoResManager::SetResName(uint32_t inType, int32_t inID, const VString& inName)
{
    CPseudoResContainer* holder = nullptr;
    {
        StLock lock(fLock);
        for (CPseudoResContainer* c = fCurrent; c != nullptr && holder == nullptr; c = c->_GetNext()) {
            // The holder is the first container that can deliver the resource's handle, the same
            // one GetRes would take it from, so the name goes to the resource that a lookup finds.
            if (c->GetRes(inType, inID, nullptr) != nullptr)
                holder = c;
        }
        if (holder == nullptr)
            return kPseudoRes_NotFound;
        return holder->SetResName(inType, inID, inName);
    }
}

int32_t CPseudoResManager::GetResSize(uint32_t inType, int32_t inID)
{
    StLock lock(fLock);
    // An empty chain gives 0, while a resource that no container holds gives -1.
    if (fCurrent == nullptr)
        return 0;
    for (CPseudoResContainer* c = fCurrent; c != nullptr; c = c->_GetNext()) {
        int32_t size = c->GetResSize(inType, inID);
        // A container answers with a negative size for a resource it doesn't have, so 0 is a real
        // size and ends the walk.
        if (size >= 0)
            return size;
    }
    return -1;
}

// Gives the container and not the resource. A caller that goes on to use the result should hold
// fLock around both steps, as the methods below do, so that RemoveFile can't unlink it in between.
CPseudoResContainer* CPseudoResManager::FindID(uint32_t inType, int32_t inID)
{
    StLock lock(fLock);
    for (CPseudoResContainer* c = fCurrent; c != nullptr; c = c->_GetNext()) {
        if (c->FindID(inType, inID))
            return c;
    }
    return nullptr;
}

char** CPseudoResManager::GetResConnect(uint32_t inType, int32_t inID)
{
    StLock lock(fLock);
    CPseudoResContainer* c = FindID(inType, inID);
    return c != nullptr ? c->GetResConnect(inType, inID) : nullptr;
}

int16_t CPseudoResManager::RemoveResource(uint32_t inType, int32_t inID)
{
    // Taken here as well as inside FindID, so that the lookup and the removal happen as one step.
    // Only the first container with the resource is changed; one further along the chain with the
    // same type and ID then becomes visible.
    StLock lock(fLock);
    CPseudoResContainer* c = FindID(inType, inID);
    return c != nullptr ? c->RemoveResource(inType, inID) : int16_t(kPseudoRes_NotFound);
}

int16_t CPseudoResManager::GetResStamp(uint32_t inType, int32_t inID, uint32_t& outStamp)
{
    StLock lock(fLock);
    CPseudoResContainer* c = FindID(inType, inID);
    if (c == nullptr) {
        // The stamp is always set, so a caller that ignores the error reads 0 and not an old
        // value.
        outStamp = 0;
        return kPseudoRes_UnknownHandle;
    }
    return c->GetResStamp(inType, inID, outStamp);
}

bool CPseudoResManager::GetResModificationTime(uint32_t inType, int32_t inID, VTime& outTime)
{
    StLock lock(fLock);
    CPseudoResContainer* c = FindID(inType, inID);
    return c != nullptr && c->GetResModificationTime(inType, inID, outTime);
}

int16_t CPseudoResManager::AddRes(char** inHandle, uint32_t inType, int32_t inID, bool inChanged)
{
    StLock lock(fLock);
    // New resources go only to the current container, with no walk along the chain. Without one
    // the handle isn't passed on and remains the caller's.
    if (fCurrent == nullptr)
        return kPseudoRes_NoCurrent;
    return fCurrent->AddResHandle(inHandle, inType, inID, nullptr, inChanged);
}

std::vector<int32_t>* CPseudoResManager::GetResIDList(uint32_t inType)
{
    StLock lock(fLock);
    // Answers for the current container alone, unlike the lookups above; CountRes does the same.
    return fCurrent != nullptr ? fCurrent->GetResIDList(inType) : nullptr;
}

int32_t CPseudoResManager::CountRes(uint32_t inType)
{
    StLock lock(fLock);
    return fCurrent != nullptr ? fCurrent->CountRes(inType) : 0;
}

// ---- open-list walks

CPseudoResContainer* CPseudoResManager::FindRes(char** inHandle)
{
    if (inHandle == nullptr)
        return nullptr;
    StLock lock(fLock);
    // Goes through the open list and not the chain, so it also finds handles of containers that
    // were never chained or that come before the current one.
    for (CPseudoResContainer* c : fOpen) {
        if (c->FindRes(inHandle))
            return c;
    }
    return nullptr;
}

int16_t CPseudoResManager::WriteResource(char** inHandle)
{
    // The handle alone decides which store is meant, so the current container plays no part here
    // or in the other methods that take a handle.
    CPseudoResContainer* holder = FindRes(inHandle);
    if (holder == nullptr)
        return kPseudoRes_UnknownHandle;
    return holder->WriteResource(inHandle);
}

bool CPseudoResManager::GetResInfo(char** inHandle, int32_t* outID, uint32_t* outType)
{
    CPseudoResContainer* holder = FindRes(inHandle);
    if (holder == nullptr) {
        // An unknown handle gives these fixed values along with false, so the outputs are set on
        // this path too. Either pointer may be null.
        if (outType != nullptr)
            *outType = 0x21212121;   // "!!!!"
        if (outID != nullptr)
            *outID = -10000;
        return false;
    }
    return holder->GetResInfo(inHandle, outID, outType);
}

bool CPseudoResManager::ReloadRes(char** inHandle)
{
    CPseudoResContainer* holder = FindRes(inHandle);
    return holder != nullptr && holder->ReloadRes(inHandle);
}

bool CPseudoResManager::_Action(char** inHandle, int16_t inAction)
{
    CPseudoResContainer* holder = FindRes(inHandle);
    return holder != nullptr && holder->ActionRes(inHandle, inAction);
}

// ---- the chain and the open list

void CPseudoResManager::AddResFile(CPseudoResContainer* inContainer)
{
    if (inContainer == nullptr)
        return;
    StLock lock(fLock);
    // Goes in at the head and becomes current, so it is searched first and the whole chain after
    // it. The container must not be in the chain already: setting its link again would cut the
    // chain or close it into a loop.
    inContainer->_SetNext(fFirst);
    fFirst = inContainer;
    fCurrent = inContainer;
}

void CPseudoResManager::SetCurFile(CPseudoResContainer* inContainer)
{
    StLock lock(fLock);
    // Only a container already in the chain can become current. Anything else, null included,
    // leaves the current one as it was.
    for (CPseudoResContainer* c = fFirst; c != nullptr; c = c->_GetNext()) {
        if (c == inContainer) {
            fCurrent = c;
            return;
        }
    }
}

// Takes the container out of the chain without deleting it or removing it from the open list,
// which ResFileClosed does.
void CPseudoResManager::RemoveFile(CPseudoResContainer* inContainer)
{
    if (inContainer == nullptr)
        return;
    StLock lock(fLock);
    CPseudoResContainer* previous = nullptr;
    CPseudoResContainer* c = fFirst;
    while (c != nullptr && c != inContainer) {
        previous = c;
        c = c->_GetNext();
    }
    if (c != nullptr) {
        CPseudoResContainer* next = c->_GetNext();
        if (previous == nullptr)
            fFirst = next;
        else
            previous->_SetNext(next);
        // The search moves on to the next container, or back to the previous one if the last was
        // removed. With A, B, C and C current, removing C makes B current; removing the only
        // container leaves no current one.
        if (fCurrent == c)
            fCurrent = next != nullptr ? next : previous;
        c->_SetNext(nullptr);
    }
    // Done even if the container wasn't in the chain, so that fDatabase doesn't go on pointing to
    // one that has been taken away.
    if (fDatabase == inContainer)
        fDatabase = nullptr;
}

void CPseudoResManager::SetDBResFalse(CPseudoResContainer* inContainer)
{
    // Null just clears the database container; the kind of the earlier one isn't changed back.
    StLock lock(fLock);
    fDatabase = inContainer;
    if (inContainer != nullptr)
        inContainer->SetKind(kResKind_Database);
}

// FindRes calls every container in this list, so each one put in must be taken out with
// ResFileClosed before it is destroyed.
void CPseudoResManager::ResFileCreated(CPseudoResContainer* inContainer)
{
    StLock lock(fLock);
    fOpen.push_back(inContainer);
}

void CPseudoResManager::ResFileClosed(CPseudoResContainer* inContainer)
{
    StLock lock(fLock);
    // Removes every occurrence; a container that isn't in the list changes nothing.
    fOpen.erase(std::remove(fOpen.begin(), fOpen.end(), inContainer), fOpen.end());
}

size_t CPseudoResManager::CountOpenFiles() const
{
    StLock lock(fLock);
    return fOpen.size();
}

// ---- the registry

int16_t CPseudoResManager::RegisterResContainer(CPseudoResContainer* inContainer)
{
    std::lock_guard<std::mutex> lock(sRegistryLock);
    for (size_t i = 0; i < sFiles.size(); ++i) {
        // The first empty slot is reused before the list grows. With A, empty, C in the list, the
        // new container gets number 2, so a number can later stand for a different container.
        if (sFiles[i] == nullptr) {
            sFiles[i] = inContainer;
            return int16_t(i + 1);
        }
    }
    sFiles.push_back(inContainer);
    return int16_t(sFiles.size());
}

void CPseudoResManager::UnregisterResContainer(CPseudoResContainer* inContainer)
{
    std::lock_guard<std::mutex> lock(sRegistryLock);
    int16_t number = inContainer != nullptr ? inContainer->GetRegistryNumber() : 0;
    // The slot is emptied only if it still holds this very container, so a stale or repeated call
    // can't remove another that has since been given the number.
    if (number > 0 && size_t(number) <= sFiles.size() && sFiles[size_t(number) - 1] == inContainer)
        sFiles[size_t(number) - 1] = nullptr;
}

CPseudoResContainer* CPseudoResManager::FindFileByID(int16_t inNumber)
{
    std::lock_guard<std::mutex> lock(sRegistryLock);
    // Numbers count from 1, so 0 and negative ones find nothing. An emptied slot gives null as
    // well.
    if (inNumber <= 0 || size_t(inNumber) > sFiles.size())
        return nullptr;
    return sFiles[size_t(inNumber) - 1];
}

// ---- opening

CPseudoResDB8Z* CPseudoResManager::OpenDB8Z(VFile* inFile, CDB8ZBase* inBase, bool inReadOnly)
{
    auto* store = new CPseudoResDB8Z(inFile, inReadOnly, this, inBase, false);
    // A store that fails to initialize is deleted here and the caller gets null without the error
    // code. One that succeeds is handed over as a plain pointer and isn't added to the chain here.
    if (store->Init(true, true, true) != 0) {
        delete store;
        return nullptr;
    }
    return store;
}

int16_t CPseudoResManager::OpenLegacyFile(VFile* inFile, CPseudoResFile** outStore)
{
    *outStore = nullptr;
    auto* store = new CPseudoResFile(inFile, true, this);
    int16_t err = store->Init(true, true);
    // Unlike OpenDB8Z, this passes the error code on, and *outStore stays null whenever the result
    // isn't 0.
    if (err != 0) {
        delete store;
        return err;
    }
    *outStore = store;
    return 0;
}

// ---- listeners and messages

void VResMessageArray::AddMessage(ResChangeCallback inCallback, uint32_t inType, int32_t inID, int16_t inKind)
{
    // Takes no lock itself; NotifyResChanged holds sQueueLock around the call.
    fMessages.push_back({inCallback, inType, inID, inKind});
}

void VResMessageArray::CheckMessages()
{
    while (!fMessages.empty()) {
        // The message is copied and removed before its callback runs, so a callback that adds to
        // this same array can't disturb it. The loop runs until the array is empty and so would
        // also deliver such additions.
        Message m = fMessages.front();
        fMessages.pop_front();
        if (m.fCallback != nullptr)
            m.fCallback(m.fType, m.fID, m.fKind);
    }
}

namespace {

// A process's queue and listeners go when it ends: a later process given
// the same number must not receive the messages it asked for.
void ForgetEndedProcess(int32_t inProcess) { DeinitResMessages(nullptr, inProcess); }

}   // namespace

void resdetail::AddListenerForProcess(uint32_t inType, ResChangeCallback inCallback, int32_t inProcess)
{
    // Queues are made only for processes that listen: hearing of process
    // ends from the first listener on covers every queue.
    static std::once_flag sHooked;
    std::call_once(sHooked, [] { AddProcessClosedHook(&ForgetEndedProcess); });
    std::lock_guard<std::recursive_mutex> lock(sListenerLock);
    // There is at most one listener for a pair of type and callback. Adding the pair again from
    // another process moves it there, and only that process gets the later messages.
    for (auto& l : VResListenerArray::sListeners.fListeners) {
        if (l.fType == inType && l.fCallback == inCallback) {
            l.fProcess = inProcess;
            return;
        }
    }
    VResListenerArray::sListeners.fListeners.push_back({inType, inCallback, inProcess});
}

void AddListener(uint32_t inType, ResChangeCallback inCallback)
{
    resdetail::AddListenerForProcess(inType, inCallback, CurrentProcessNumber());
}

// Matches on type and callback whatever process added them. Messages already queued for the
// callback are still delivered.
void DelListener(uint32_t inType, ResChangeCallback inCallback)
{
    std::lock_guard<std::recursive_mutex> lock(sListenerLock);
    auto& list = VResListenerArray::sListeners.fListeners;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->fType == inType && it->fCallback == inCallback) {
            list.erase(it);
            return;
        }
    }
}

void NotifyResChanged(uint32_t inType, int32_t inID, int16_t inKind)
{
    // The matching listeners are copied so that sListenerLock is released before the process check
    // and before sQueueLock is taken; the two locks are never held together here.
    std::vector<VResListenerArray::ResListener> targets;
    {
        std::lock_guard<std::recursive_mutex> lock(sListenerLock);
        for (const auto& l : VResListenerArray::sListeners.fListeners) {
            if (l.fType == inType)
                targets.push_back(l);
        }
    }
    resdetail::ProcessExistsProc exists = sProcessExists.load();
    for (const auto& l : targets) {
        // A process that no longer exists would never empty its queue, so none is made or filled
        // for it.
        if (exists == nullptr || !exists(l.fProcess))
            continue;
        std::lock_guard<std::mutex> lock(sQueueLock);
        // The first message for a process creates its queue. The callback runs later, when that
        // process calls CheckResMessages, and not in the thread that made the change.
        std::unique_ptr<VResMessageArray>& queue = sQueues[l.fProcess];
        if (queue == nullptr)
            queue = std::make_unique<VResMessageArray>();
        queue->AddMessage(l.fCallback, inType, inID, inKind);
    }
}

void resdetail::CheckResMessagesOfProcess(int32_t inProcess)
{
    // The queue is swapped out under the lock and run outside it, so that a
    // callback's own notifications wait for the next pass.
    VResMessageArray pass;
    {
        std::lock_guard<std::mutex> lock(sQueueLock);
        auto it = sQueues.find(inProcess);
        if (it == sQueues.end() || it->second == nullptr)
            return;
        // The swap leaves an empty queue in the map for new messages. The batch is now local, so
        // it is delivered in full even if a callback causes this process's queue to be removed.
        pass.fMessages.swap(it->second->fMessages);
    }
    pass.CheckMessages();
}

void CheckResMessages()
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    // A thread without a task has no process number and so no queue to look at.
    if (task == nullptr)
        return;
    resdetail::CheckResMessagesOfProcess(task->GetNumber());
}

size_t resdetail::CountPendingMessages(int32_t inProcess)
{
    std::lock_guard<std::mutex> lock(sQueueLock);
    auto it = sQueues.find(inProcess);
    return it == sQueues.end() || it->second == nullptr ? 0 : it->second->CountMessages();
}

void resdetail::SetProcessExistsProc(ProcessExistsProc inProc)
{
    // Null brings back the default check, so the stored pointer is never null.
    sProcessExists.store(inProc != nullptr ? inProc : &DefaultProcessExists);
}

// Drops the queue with its undelivered messages, and every listener of the process.
// ForgetEndedProcess passes null for ioQueue; the map then deletes the queue when its entry is
// erased.
void DeinitResMessages(VResMessageArray** ioQueue, int32_t inProcess)
{
    {
        std::lock_guard<std::mutex> lock(sQueueLock);
        auto it = sQueues.find(inProcess);
        if (it != sQueues.end()) {
            // The caller's queue, when it is this one, is deleted once below.
            if (ioQueue != nullptr && *ioQueue == it->second.get())
                (void)it->second.release();
            sQueues.erase(it);
        }
    }
    if (ioQueue != nullptr) {
        // Deletes the caller's queue, whether or not it was the one in the map; null is fine for
        // delete. The pointer is then cleared so that a second call finds nothing to delete.
        delete *ioQueue;
        *ioQueue = nullptr;
    }
    // Taken only after sQueueLock has been released, so this function never holds both locks at
    // once either.
    std::lock_guard<std::recursive_mutex> lock(sListenerLock);
    auto& list = VResListenerArray::sListeners.fListeners;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [inProcess](const VResListenerArray::ResListener& l) { return l.fProcess == inProcess; }),
               list.end());
}

}  // namespace ovak
