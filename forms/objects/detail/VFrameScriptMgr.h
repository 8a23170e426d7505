// The further methods (sub-scripts) that a framed object runs in its own
// event cycles, before its object method: a list box's column methods.
// A one-shot script context lets the owner say, before it starts a cycle,
// which event runs (255: the event of the cycle that takes the context),
// which self pointer the methods see and which sub-scripts may run: all
// (scope 0), only one (scope 1) or none, the object method alone (scope 2).
// Thread rule: used by the process that shows the form.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "forms/objects/detail/VScriptRef.h"
#include "platform/core/VRefPtr.h"

class V8ZPointer;
class VFormObject_runtime;

// A sub-script: the method of a named part of its owner (a list box
// column), which runs under that part's name.
class VSubScriptRef : public VScriptRef {
public:
    VSubScriptRef(const ovak::VString& inName, const ovak::VString& inPath, const ovak::VBitField<64>& inEvents)
        : VScriptRef(inPath, inEvents), fName(inName)
    {}
    const ovak::VString& GetName() const { return fName; }

private:
    ovak::VString fName;
};

class VFrameScriptContext {
public:
    enum : uint8_t { kScope_All = 0, kScope_One = 1, kScope_None = 2 };
    static constexpr int32_t kEvent_OfTheCycle = 255;

    VFrameScriptContext(int32_t inEvent, V8ZPointer* inSelf, uint8_t inScope, VScriptRef* inSubScript);
    ~VFrameScriptContext();

    int32_t GetEvent() const { return fEvent; }
    V8ZPointer* GetSelfPointer() const { return fSelf.Get(); }
    uint8_t GetScope() const { return fScope; }
    VScriptRef* GetSubScript() const { return fSubScript; }

private:
    friend class VFrameScriptMgr;
    int32_t fEvent;
    ovak::VRefPtr<V8ZPointer> fSelf;
    uint8_t fScope;
    VScriptRef* fSubScript;   // not owned
    int32_t fDepth = 0;
    bool fInUse = false;
};

class VFrameScriptMgr {
public:
    explicit VFrameScriptMgr(VFormObject_runtime* inOwner) : fOwner(inOwner) {}

    // Appends a sub-script (a null one is ignored); the manager owns it.
    void AddSubScriptRef(std::unique_ptr<VScriptRef> inRef);
    const std::vector<std::unique_ptr<VScriptRef>>& GetSubScripts() const { return fSubScripts; }
    // The context of the next cycle (replaces the one waiting; null none).
    void SetNextScriptContext(std::unique_ptr<VFrameScriptContext> inContext);
    bool HasNextScriptContext() const { return fNext != nullptr; }
    void SetEnabled(bool inEnabled) { fEnabled = inEnabled; }
    int32_t GetDepth() const { return fDepth; }

    // One event cycle of the owner, under the waiting context when there is
    // one (event 255 without one runs nothing); the cycle's result.
    int32_t CallCycle(int32_t inEvent, bool inFlag);
    // The sub-scripts allowed now that accept inEvent, in order while they
    // return 0: the last result; outResult the last non-zero one.
    int32_t ExecuteSubScripts(int32_t inEvent, int32_t* outResult);
    int32_t ExecuteSubScript(int32_t inEvent, VScriptRef* inRef, int32_t* outResult);
    // Whether a sub-script accepts the event.
    bool AcceptsEvent(int32_t inEvent) const;
    // The self pointer of the context in use at the current depth (retained).
    V8ZPointer* RetainSelfPointer() const;

private:
    bool IsAllowed(const VScriptRef* inRef) const;
    bool CanRun() const;
    int32_t Run(int32_t inEvent, size_t inIndex, int32_t* ioReturned);

    VFormObject_runtime* fOwner;
    std::vector<std::unique_ptr<VScriptRef>> fSubScripts;
    std::vector<int32_t> fLastResults;
    std::unique_ptr<VFrameScriptContext> fNext;
    int32_t fDepth = 0;
    bool fEnabled = true;
};
