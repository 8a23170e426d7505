// The call chain of a process as the debugger reads it: the frames of the
// interpreted runs of its context, oldest first, each with its run (the
// cctLink), frame identifier, locals, code and method name, and the lookups
// the debugger's views and stepping use. Clone keeps a copy of the frames
// up to a caller's frame, for evaluating an expression in that frame.
// Thread rule: read by the process that owns the context (the frames change
// as it runs).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"

struct cctLink;
class V8ZVariables;
class VDBLanguageContext_interpreted;
namespace ovak {
class VCodeDescriptor;
}

// One frame: not owned pointers, valid while the frame is on the chain.
struct AStackFrame {
    cctLink* fLink = nullptr;
    uint32_t fFrameID = 0;
    V8ZVariables* fLocals = nullptr;
    ovak::VCodeDescriptor* fCode = nullptr;
    ovak::VString fMethodName;
};

class AStack {
public:
    AStack() = default;
    // The frames of the context now.
    explicit AStack(const VDBLanguageContext_interpreted& inContext);

    size_t GetCount() const { return fFrames.size(); }
    // A copy of frame inIndex (0 the oldest); false and an empty frame
    // outside the chain.
    bool GetStackDesc(int32_t inIndex, AStackFrame* outFrame) const;
    // The oldest frame of the run; false, the frame untouched, when none.
    bool GetStackDescByLink(const cctLink* inLink, AStackFrame* outFrame) const;
    // The identifier of the newest frame of the run, 0 when none.
    uint32_t GetStackFrameIDByLink(const cctLink* inLink) const;
    V8ZVariables* GetLocals(const cctLink* inLink) const;
    V8ZVariables* GetLocals() const { return fFrames.empty() ? nullptr : fFrames.back().fLocals; }
    V8ZVariables* GetLocalsOfFrame(uint32_t inFrameID) const;
    cctLink* GetCurrentLink() const { return fFrames.empty() ? nullptr : fFrames.back().fLink; }
    uint32_t GetCurrentStackFrameID() const { return fFrames.empty() ? 0 : fFrames.back().fFrameID; }
    // For 0 the newest frame's run; else the run of the newest frame with
    // that identifier, null when none.
    cctLink* GetLinkByStackFrameID(uint32_t inFrameID) const;
    // The frames from the oldest up to the oldest frame of the run; false,
    // outClone untouched, when no frame has that run.
    bool Clone(const cctLink* inLink, AStack& outClone) const;

private:
    std::vector<AStackFrame> fFrames;
};
