// Per-process queues of application events: an event (`V8ZEvent`) with its
// four-character kind and legacy what code, and the queue of one process
// with the queuing rules (drag and drop always, one wheel event at a time,
// no key event behind a blocking one, at most 200 events with the oldest
// user event dropped) and the alternation of updates with user events.
// Thread rule: a queue may be posted to from any task (its mutex guards it)
// and is taken only by its process.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/core/VObject.h"
#include "platform/core/VTypes.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

// Legacy what codes.
enum : int16_t {
    kWhat_MouseDown = 1,
    kWhat_MouseUp = 2,
    kWhat_KeyDown = 3,
    kWhat_AutoKey = 5,
    kWhat_Update = 6,
    kWhat_WindowEvent = 38,
    kWhat_Wheel = 39,
    kWhat_Command = 40,
    kWhat_Drop = 45,
    kWhat_NextMouseUp = 47,
};

class V8ZEvent : public VObject, public IRefCountable {
public:
    V8ZEvent(OsType inKind, int16_t inWhat, int32_t inMessage = 0) : fKind(inKind), fWhat(inWhat), fMessage(inMessage)
    {}
    OsType GetKind() const { return fKind; }
    int16_t GetWhat() const { return fWhat; }
    int32_t GetMessage() const { return fMessage; }
    // The key event's toolbox property that blocks further key events.
    bool IsBlockingKey() const { return fBlockingKey; }
    void SetBlockingKey(bool inOn) { fBlockingKey = inOn; }
    bool IsUserEvent() const
    {
        return fWhat == kWhat_MouseDown || fWhat == kWhat_MouseUp || fWhat == kWhat_KeyDown || fWhat == kWhat_AutoKey ||
               fWhat == kWhat_WindowEvent;
    }
    // Its number in the queue that held it (0: never queued); the events
    // of a queue are numbered in the order they came.
    uint64_t GetQueuedNumber() const { return fQueuedAs; }
    bool IsMouseOrKey() const
    {
        return fWhat == kWhat_MouseDown || fWhat == kWhat_MouseUp || fWhat == kWhat_KeyDown || fWhat == kWhat_AutoKey;
    }

private:
    friend class V8ZEventQueue;
    OsType fKind;
    int16_t fWhat;
    int32_t fMessage;
    bool fBlockingKey = false;
    uint64_t fQueuedAs = 0;   // its number in the queue that holds it
};

class V8ZEventQueue {
public:
    static constexpr size_t kMaxEvents = 200;
    ~V8ZEventQueue();

    // Queues by the rules above; false when the event was not queued.
    bool Add(V8ZEvent* inEvent);
    // The next event, retained, or null. inPendingUpdate is an update event
    // the caller may give (retained by the queue when used; may be null);
    // inWindowExists tells whether a what-38 event's window still exists.
    V8ZEvent* Get(bool inTake, V8ZEvent* inPendingUpdate, bool (*inWindowExists)(int32_t) = nullptr);
    bool IsEmpty() const;
    size_t GetCount() const;
    // How many events were queued so far: a mark that the events queued
    // after it pass.
    uint64_t GetQueuedCount() const;
    // Whether a click or a key queued up to inMark (a GetQueuedCount) still
    // waits in the queue; those queued after it do not count.
    bool HoldsMouseOrKeyQueuedBy(uint64_t inMark) const;
    void FlushMouseAndKeyEvents();

private:
    mutable std::mutex fMutex;
    std::deque<V8ZEvent*> fEvents;   // retained
    bool fLastWasUpdate = false;
    uint64_t fQueued = 0;   // events queued so far, the last one's number
};

bool addevent(V8ZEventQueue* inQueue, V8ZEvent* inEvent);

}   // namespace ovak
