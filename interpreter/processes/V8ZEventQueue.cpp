// The queuing and taking rules of the per-process event queues.
#include "interpreter/processes/V8ZEventQueue.h"

#include <algorithm>

namespace ovak {

V8ZEventQueue::~V8ZEventQueue()
{
    // Each queued pointer carries one reference taken in Add, so it is given back here.
    for (V8ZEvent* e : fEvents)
        e->Release();
}

bool V8ZEventQueue::Add(V8ZEvent* inEvent)
{
    if (inEvent == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(fMutex);
    if (inEvent->GetWhat() != kWhat_Drop) {
        // At most one wheel event waits at a time; a further one is refused until that one is
        // taken or removed.
        if (inEvent->GetWhat() == kWhat_Wheel &&
            std::any_of(fEvents.begin(), fEvents.end(), [](V8ZEvent* e) { return e->GetWhat() == kWhat_Wheel; }))
            return false;
        bool isKey = inEvent->GetWhat() == kWhat_KeyDown || inEvent->GetWhat() == kWhat_AutoKey;
        // One waiting key event that reports itself as blocking shuts out later key-downs and
        // auto-repeats.
        if (isKey && std::any_of(fEvents.begin(), fEvents.end(), [](V8ZEvent* e) {
                return (e->GetWhat() == kWhat_KeyDown || e->GetWhat() == kWhat_AutoKey) && e->IsBlockingKey();
            }))
            return false;
    }
    // The queue takes its own reference, so the caller still owns the one it came with, whether or
    // not the event is accepted.
    inEvent->Retain();
    inEvent->fQueuedAs = ++fQueued;
    fEvents.push_back(inEvent);
    // Past the limit the oldest user event gives way, possibly the one just added, and the result
    // is still true. With no user event queued, nothing is dropped and the queue grows beyond
    // kMaxEvents.
    if (fEvents.size() > kMaxEvents) {
        auto it = std::find_if(fEvents.begin(), fEvents.end(), [](V8ZEvent* e) { return e->IsUserEvent(); });
        if (it != fEvents.end()) {
            (*it)->Release();
            fEvents.erase(it);
        }
    }
    return true;
}

// The caller owns one reference to any event returned, taken or merely peeked at. inWindowExists
// runs with fMutex held, so it must not call back into this queue.
V8ZEvent* V8ZEventQueue::Get(bool inTake, V8ZEvent* inPendingUpdate, bool (*inWindowExists)(int32_t))
{
    std::lock_guard<std::mutex> lock(fMutex);
    for (;;) {
        V8ZEvent* result = nullptr;
        bool fromQueue = false;
        if (fEvents.empty()) {
            result = inPendingUpdate;
        } else if (inPendingUpdate != nullptr && fEvents.front()->IsMouseOrKey() && !fLastWasUpdate) {
            result = inPendingUpdate;   // updates alternate with user events
        } else {
            result = fEvents.front();
            fromQueue = true;
        }
        if (result == nullptr)
            return nullptr;
        // A peek leaves fLastWasUpdate alone, so peeking does not disturb the alternation.
        if (!inTake) {
            result->Retain();
            return result;
        }
        if (fromQueue) {
            fEvents.pop_front();   // the queue's reference goes to the caller
            if (result->GetWhat() == kWhat_WindowEvent && inWindowExists != nullptr &&
                !inWindowExists(result->GetMessage())) {
                // The event's window is gone: drop the reference and choose again from the new
                // front.
                result->Release();
                continue;
            }
        } else {
            result->Retain();
        }
        fLastWasUpdate = result->GetWhat() == kWhat_Update;
        return result;
    }
}

bool V8ZEventQueue::IsEmpty() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fEvents.empty();
}

size_t V8ZEventQueue::GetCount() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fEvents.size();
}

uint64_t V8ZEventQueue::GetQueuedCount() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fQueued;
}

// inMark is an earlier GetQueuedCount: with a mark of 7, events numbered 1 to 7 count and the 8th
// does not.
bool V8ZEventQueue::HoldsMouseOrKeyQueuedBy(uint64_t inMark) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return std::any_of(fEvents.begin(), fEvents.end(),
                       [inMark](const V8ZEvent* e) { return e->fQueuedAs <= inMark && e->IsMouseOrKey(); });
}

void V8ZEventQueue::FlushMouseAndKeyEvents()
{
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = std::remove_if(fEvents.begin(), fEvents.end(), [](V8ZEvent* e) {
        if (!e->IsUserEvent())
            return false;
        // remove_if tests each element once, so each dropped event is released once; erase then
        // discards only leftover pointers.
        e->Release();
        return true;
    });
    fEvents.erase(it, fEvents.end());
}

bool addevent(V8ZEventQueue* inQueue, V8ZEvent* inEvent) { return inQueue != nullptr && inQueue->Add(inEvent); }

}   // namespace ovak
