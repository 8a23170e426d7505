// The call chain's lookups over the frames of a context.
#include "design/debugger/detail/AStack.h"

#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"

// Copies the frames of a context once, in the order GetFrames gives them, and the lookups below
// search that copy, so frames the context gains later are not seen. Locals are kept as a bare
// pointer taken with get(), which keeps nothing alive, so they must not be used after their owner
// is gone. Some searches run from the front and others from the back, which matters when a link
// occurs twice.
AStack::AStack(const VDBLanguageContext_interpreted& inContext)
{
    for (const AStackDesc& desc : inContext.GetFrames()) {
        AStackFrame frame;
        frame.fLink = desc.fLink;
        frame.fFrameID = desc.fFrameID;
        frame.fLocals = desc.fLocals.get();
        frame.fCode = desc.fDescriptor;
        frame.fMethodName = desc.MethodName();
        fFrames.push_back(frame);
    }
}

bool AStack::GetStackDesc(int32_t inIndex, AStackFrame* outFrame) const
{
    if (inIndex < 0 || size_t(inIndex) >= fFrames.size()) {
        *outFrame = AStackFrame();
        return false;
    }
    *outFrame = fFrames[size_t(inIndex)];
    // The code is asked to resolve itself; the answer is not needed here.
    if (outFrame->fCode != nullptr)
        (void)outFrame->fCode->Validate();
    return true;
}

// The first match from the front wins. On a miss outFrame is left as it was, whereas GetStackDesc
// resets it.
bool AStack::GetStackDescByLink(const cctLink* inLink, AStackFrame* outFrame) const
{
    for (const AStackFrame& frame : fFrames) {
        if (frame.fLink == inLink) {
            *outFrame = frame;
            if (outFrame->fCode != nullptr)
                (void)outFrame->fCode->Validate();
            return true;
        }
    }
    return false;
}

uint32_t AStack::GetStackFrameIDByLink(const cctLink* inLink) const
{
    for (size_t i = fFrames.size(); i-- > 0;)
        if (fFrames[i].fLink == inLink)
            return fFrames[i].fFrameID;
    return 0;
}

V8ZVariables* AStack::GetLocals(const cctLink* inLink) const
{
    AStackFrame frame;
    return GetStackDescByLink(inLink, &frame) ? frame.fLocals : nullptr;
}

V8ZVariables* AStack::GetLocalsOfFrame(uint32_t inFrameID) const
{
    for (size_t i = fFrames.size(); i-- > 0;)
        if (fFrames[i].fFrameID == inFrameID)
            return fFrames[i].fLocals;
    return nullptr;
}

cctLink* AStack::GetLinkByStackFrameID(uint32_t inFrameID) const
{
    // Here 0 asks for the current link, so a 0 that GetStackFrameIDByLink returned for an unknown
    // link must not be passed on unchecked.
    if (inFrameID == 0)
        return GetCurrentLink();
    for (size_t i = fFrames.size(); i-- > 0;)
        if (fFrames[i].fFrameID == inFrameID)
            return fFrames[i].fLink;
    return nullptr;
}

bool AStack::Clone(const cctLink* inLink, AStack& outClone) const
{
    for (size_t i = 0; i < fFrames.size(); ++i) {
        if (fFrames[i].fLink == inLink) {
            // The end is exclusive: a match at index 2 copies frames 0 to 2. Without a match
            // outClone keeps its content.
            outClone.fFrames.assign(fFrames.begin(), fFrames.begin() + ptrdiff_t(i + 1));
            return true;
        }
    }
    return false;
}
