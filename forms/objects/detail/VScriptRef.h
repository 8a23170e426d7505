// A reference to the method of a form or of a form object: the name it is
// registered under in the language root (its method path; empty when the
// object has no method), the events it runs for, the database's number of
// its method file and the integer result of its last run.
// Thread rule: owned by the form context of one process.
#pragma once

#include <cstdint>

#include "platform/core/VBitField.h"
#include "platform/core/VString.h"

class V8ZPointer;

// Form events the reference decides about by name.
enum : int32_t {
    kScriptEvent_Click = 4,
    kScriptEvent_DoubleClick = 13,
    kScriptEvent_LastFlagged = 60,
};

class VScriptRef {
public:
    VScriptRef(const ovak::VString& inPath, const ovak::VBitField<64>& inEvents) : fPath(inPath), fEvents(inEvents) {}
    virtual ~VScriptRef() = default;

    const ovak::VString& GetPath() const { return fPath; }
    bool HasScript() const { return !fPath.IsEmpty(); }

    // Whether the method runs for inEvent, and the event it then runs with:
    // never without a method; always for events outside 1 to 60; else by
    // the event's flag, a double click running as a click when only the
    // click is asked for.
    bool IsScriptOk(int32_t inEvent, int32_t* outEffectiveEvent) const
    {
        if (outEffectiveEvent != nullptr)
            *outEffectiveEvent = inEvent;
        if (!HasScript())
            return false;
        if (inEvent < 1 || inEvent > kScriptEvent_LastFlagged)
            return true;
        if (fEvents.IsSet(size_t(inEvent)))
            return true;
        if (inEvent == kScriptEvent_DoubleClick && fEvents.IsSet(size_t(kScriptEvent_Click))) {
            if (outEffectiveEvent != nullptr)
                *outEffectiveEvent = kScriptEvent_Click;
            return true;
        }
        return false;
    }
    bool HandlesEvent(int32_t inEvent) const { return IsScriptOk(inEvent, nullptr); }

    const ovak::VBitField<64>& GetScriptFlags() const { return fEvents; }
    // Stores the flags only when there is a method; says whether it did.
    bool SetScriptFlags(const ovak::VBitField<64>& inEvents)
    {
        if (!HasScript())
            return false;
        fEvents = inEvents;
        return true;
    }

    // The self pointer the method runs with for an event (retained), or
    // null: the object's own then.
    virtual V8ZPointer* RetainSelfPointer(int32_t inEvent)
    {
        (void)inEvent;
        return nullptr;
    }

    int32_t GetLastResult() const { return fLastResult; }
    void SetLastResult(int32_t inResult) { fLastResult = inResult; }

    // The database's identifier of the method file the reference runs (0:
    // none, as for a project method the form names): the debugger keys
    // break points on it.
    int32_t GetMethodID() const { return fMethodID; }
    void SetMethodID(int32_t inMethodID) { fMethodID = inMethodID; }

private:
    ovak::VString fPath;
    ovak::VBitField<64> fEvents;
    int32_t fLastResult = 0;
    int32_t fMethodID = 0;
};
