// The calls of project methods by a method token's name, inline both in the
// context's own source and in the decoded lines' calls, so that a call from
// a decoded line is one function from its arguments to the callee's lines:
// the slot of the name (the method's tokens and form), the frame, and the
// callee run from its flat program when it has one.
// Thread rule: that of the context.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VInterpreterDebug.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "interpreter/run/VMethodForm.h"
#include "language/tokens/V8ZTokens.h"
#include "values/context/VLanguageErrors.h"

namespace interp_calls {

// Whether the first inSize bytes of two names are the same. Names are
// short: compared here rather than through memcmp, by words of 8 and 4
// bytes, then bytes, never reading past inSize.
[[gnu::always_inline]] inline bool ctx_SameName(const unsigned char* inA, const unsigned char* inB, size_t inSize)
{
    size_t i = 0;
    for (; i + 8 <= inSize; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, inA + i, 8);
        std::memcpy(&b, inB + i, 8);
        if (a != b)
            return false;
    }
    if (i + 4 <= inSize) {
        uint32_t a, b;
        std::memcpy(&a, inA + i, 4);
        std::memcpy(&b, inB + i, 4);
        if (a != b)
            return false;
        i += 4;
    }
    for (; i < inSize; ++i) {
        if (inA[i] != inB[i])
            return false;
    }
    return true;
}

}   // namespace interp_calls

[[gnu::always_inline]] inline void VDBLanguageContext_interpreted::PushFrameInline(cctLink* inLink,
                                                                                   const ovak::VString& inName,
                                                                                   ovak::VCodeDescriptor* inDescriptor)
{
    if (fDepth == fStackFrames) [[unlikely]] {
        fStack.emplace_back();
        fStackFrames = fStack.size();
    }
    AStackDesc& d = fStack[fDepth++];
    d.fDescriptor = inDescriptor;
    if (inDescriptor != nullptr)
        inDescriptor->Retain();
    d.fLink = inLink;
    d.fFrameID = NextFrameID();
    d.fBorrowedName = &inName;
    fTopLocals = d.fLocals.get();
}

[[gnu::always_inline]] inline void VDBLanguageContext_interpreted::PopFrameInline()
{
    if (fDepth == 0)
        return;
    AStackDesc& d = fStack[--fDepth];
    // The caller's frame is the top again, before anything of this one goes.
    fTopLocals = fDepth != 0 ? fStack[fDepth - 1].fLocals.get() : nullptr;
    if (ovak::VCodeDescriptor* descriptor = d.fDescriptor) {
        d.fDescriptor = nullptr;
        descriptor->Release();
    }
    d.fLink = nullptr;
    d.fBorrowedName = nullptr;
    if (!d.fMethodName.IsEmpty())
        d.fMethodName.Clear();
    // The values of the frame go now, as before; the first frames keep
    // their emptied tables for the next calls, deeper ones free them.
    if (d.fLocals != nullptr) {
        // Taken out while its values go (their disposal may run code).
        std::unique_ptr<V8ZVariables> locals = std::move(d.fLocals);
        locals->Clear();
        if (fDepth < kKeptLocalTables && fDepth < fStack.size() && fStack[fDepth].fLocals == nullptr)
            fStack[fDepth].fLocals = std::move(locals);
    }
}

// The hit is inlined in the calls by name; the refill is out of line.
[[gnu::always_inline]] inline VDBLanguageContext_interpreted::CalledMethod*
VDBLanguageContext_interpreted::FindCalledMethod(const unsigned char* inName, uint32_t inHash)
{
    if (fRoot == nullptr || inName == nullptr)
        return nullptr;
    const uint32_t generation = fRoot->GetMethodsGeneration();
    const size_t size = size_t(inName[0]) + 1;
    CalledMethod& slot = fCalledMethods[inHash % fCalledMethods.size()];
    if (slot.fTokens && slot.fGeneration == generation && interp_calls::ctx_SameName(slot.fName, inName, size))
        return &slot;
    return RefillCalledMethod(inName, slot, generation);
}

// A call that found its slot last finds it again from its site, while the
// methods' generation stays; another compares names (and takes the slot).
[[gnu::always_inline]] inline VDBLanguageContext_interpreted::CalledMethod*
VDBLanguageContext_interpreted::FindSiteMethod(const unsigned char* inName, uint32_t inHash, uint64_t inSite)
{
    // (A slot takes a site only from a root, which the context keeps.)
    CalledMethod& slot = fCalledMethods[inHash % fCalledMethods.size()];
    if (slot.fSite == inSite && slot.fGeneration == fRoot->GetMethodsGeneration() && slot.fTokens) [[likely]]
        return &slot;
    return FindSiteMethodAgain(inName, inHash, inSite);
}

namespace interp_calls {

// The line of the base case of the flat program inFlat (null: none) that a
// call decides on its one real argument: an If and a move that read $1, the
// move writing $0; 0 for another shape or a line past a slot's field.
inline int16_t ctx_DecidedBaseCaseLine(const void* inFlat)
{
    if (inFlat == nullptr)
        return 0;
    const auto* const steps = static_cast<const VMethodForm::FlatStep*>(inFlat);
    const int32_t at = VMethodForm::BaseCaseLine(steps);
    if (at <= 0 || at > INT16_MAX || steps[at - 1].fTest.fParameter != 1 || steps[at].fTest.fParameter != 1 ||
        steps[at].fMoveTo != 0)
        return 0;
    return int16_t(at);
}

}   // namespace interp_calls

// The flat program of tokens run with their form, or null (another shape,
// a form of other lines).
inline const void* VDBLanguageContext_interpreted::FlatProgramOf(V8ZTokens* inTokens, VMethodForm* inForm)
{
    calcrec**** const lines = inTokens->GetLines();
    const int32_t count = inTokens->GetCount();
    if (inForm == nullptr || count <= 0 || lines == nullptr || inForm->GetLineCount() != count)
        return nullptr;
    return inForm->FlatProgram(lines);
}

[[gnu::always_inline]] inline int32_t
VDBLanguageContext_interpreted::RunTokens(V8ZTokens* inTokens, VMethodForm* inForm, const ovak::VString& inName,
                                          int32_t inCount, champvar_template<256>* ioCells,
                                          ovak::VCodeDescriptor* inDescriptor, const void* inFlat)
{
    if (const uint32_t compiled = CompiledNumberOf(inTokens)) [[unlikely]]
        return RunCompiled(compiled, inName, inCount, ioCells);
    calcblock block(this);
    block.fParameters = ioCells;
    block.fParameterCount = inCount;
    block.fCode = nullptr;
    cctLink link;
    link.fContext = this;
    link.fBlock = &block;
    link.fLines = inTokens->GetLines();
    link.fLineCount = inTokens->GetCount();
    link.fVersion = inTokens->GetVersion();
    link.fValue.fKind = CV_Undefined;
    link.fForm = inForm;
    // A method without loops called inside a run goes straight to its flat
    // program; cct_interpreted checks the rest.
    const void* const flat = fRunChecksKnown ? inFlat : nullptr;
    // The name outlives the frame: it is popped before this returns.
    // $0 is typed only by the callee's own declaration.
    if (ioCells != nullptr)
        ioCells[0].fSpare = 0;
    PushFrameInline(&link, inName, inDescriptor);
    int32_t err = flat != nullptr ? cct_interpretedFlat(link, flat) : cct_interpreted(link);
    PopFrameInline();
    if (ioCells != nullptr)
        ioCells[0].fSpare = 0;
    return err;
}

[[gnu::always_inline]] inline uint32_t VDBLanguageContext_interpreted::CompiledNumberOf(const V8ZTokens* inTokens) const
{
    if (fRoot == nullptr || fRoot->GetRoot_compiled() == nullptr) [[likely]]
        return 0;
    return fRoot->CompiledNumberOf(inTokens);
}

// The run keeps the tokens and the form it starts with (the slot may change
// meanwhile, by a call of another method or a method replaced): the slot's
// references hold them, and a change of the slot while runs are under way
// retires them until the last run from a slot ends.
[[gnu::always_inline]] inline bool VDBLanguageContext_interpreted::ReadySlotForm(CalledMethod& ioSlot)
{
    V8ZTokens* const tokens = ioSlot.fTokens.Get();
    if (!ioSlot.fForm || tokens->PeekForm() != ioSlot.fForm.Get()) [[unlikely]] {
        RetireSlotReferences(ioSlot);
        ioSlot.fForm = ovak::VRefPtr<VMethodForm>(VMethodForm::RetainFor(*tokens), false);
        ioSlot.fFlat = FlatProgramOf(tokens, ioSlot.fForm.Get());
        ioSlot.fInPlace =
            VMethodForm::RunsWhollyInPlace(static_cast<const VMethodForm::FlatStep*>(ioSlot.fFlat), tokens->GetCount());
        ioSlot.fBaseCaseLine = interp_calls::ctx_DecidedBaseCaseLine(ioSlot.fFlat);
    }
    if (!ioSlot.fForm && tokens->GetCount() > 0) [[unlikely]] {
        ovak::RaiseLanguageError(-108);
        (void)CheckErrorStack();
        return false;
    }
    return true;
}

[[gnu::always_inline]] inline int32_t
VDBLanguageContext_interpreted::CallDecodedMethod(const unsigned char* inName, const ovak::VString& inFrameName,
                                                  int32_t inCount, champvar_template<256>* ioCells, uint32_t inNameHash)
{
    if (inNameHash == 0 && inName != nullptr)
        inNameHash = CalledMethodHash(inName);
    CalledMethod* slot = FindCalledMethod(inName, inNameHash);
    if (slot == nullptr) {
        int32_t patched = 0;
        if (RunMethodPatch(inFrameName, inCount, ioCells, patched))
            return patched;
        return ExecuteLinkedMethod(inFrameName, inFrameName, inCount, ioCells);
    }
    if (!CheckFreeStack())
        return fError;
    if (!ReadySlotForm(*slot))
        return fError;
    const SlotRun run(*this, *slot);
    return RunTokens(slot->fTokens.Get(), slot->fForm.Get(), inFrameName, inCount, ioCells, nullptr, slot->fFlat);
}

namespace interp_calls {

// The frame of a call from a decoded line at one depth of a context: its
// link and block, set up for each call as RunTokens sets up its own (the
// link's context and block, and the block's context, once), and the cells
// of $0 and the arguments. Defined here, beside the calls, so that the
// context's header needs no interpreter loop types.
struct CallFrame {
    explicit CallFrame(VDBLanguageContext_interpreted* inContext) : fBlock(inContext)
    {
        for (champvar_template<256>& cell : fCells) {
            cell.fKind = CV_Undefined;
            cell.fSpare = 0;
        }
        fLink.fContext = inContext;
        fLink.fBlock = &fBlock;
        fLink.fValue.fKind = CV_Undefined;
        fLink.fValue.fSpare = 0;
    }
    // The link points at the frame's own block: a copy would run in the
    // block of the frame it was copied from.
    CallFrame(const CallFrame&) = delete;
    CallFrame& operator=(const CallFrame&) = delete;
    calcblock fBlock;
    cctLink fLink;
    champvar_template<256> fCells[VDBLanguageContext_interpreted::kFrameArguments + 1];
};

// The frame's block and link set up for a run of the slot's tokens (the
// lines run in place read the cells as the frame holds them); the link.
[[gnu::always_inline]] inline cctLink& ctx_StartFrameRun(CallFrame& ioFrame,
                                                         VDBLanguageContext_interpreted::CalledMethod& ioSlot,
                                                         V8ZTokens* inTokens, int32_t inCount)
{
    calcblock& block = ioFrame.fBlock;
    block.fParameters = ioFrame.fCells;
    block.fParameterCount = inCount;
    block.fCode = nullptr;
    block.fTable = 0;
    block.fFormContext = nullptr;
    block.fFormEvent = 0;
    cctLink& link = ioFrame.fLink;
    link.fCurrentLine = 0;
    link.fPosition = 0;
    link.fLine = nullptr;
    link.fValue.fKind = CV_Undefined;
    link.fToken = nullptr;
    link.fLines = inTokens->GetLines();
    link.fLineCount = inTokens->GetCount();
    link.fVersion = inTokens->GetVersion();
    link.fTable = 0;
    link.fEndMark = 0;
    link.fForm = ioSlot.fForm.Get();
    return link;
}

}   // namespace interp_calls

[[gnu::always_inline]] inline VDBLanguageContext_interpreted::CallFrame* VDBLanguageContext_interpreted::NextCallFrame()
{
    CallFrame* frame = fDepth < fCallFrames.size() ? fCallFrames[fDepth].get() : nullptr;
    if (frame == nullptr) [[unlikely]]
        frame = MakeCallFrame();
    return frame;
}

[[gnu::always_inline]] inline champvar_template<256>* VDBLanguageContext_interpreted::FrameCells(CallFrame& ioFrame)
{
    return ioFrame.fCells;
}

[[gnu::always_inline]] inline bool VDBLanguageContext_interpreted::InPlaceRunsUnseen() const
{
    // With windows every cooperative process has a debug context: while it
    // is idle its calls run in place as they do without one.
    if (const uint32_t notices = Notices(); notices != 0) [[unlikely]] {
        if (notices != kNoticeDebugContext || !DebugContextIdle())
            return false;
    }
    return !fRunChecks.Due();
}

[[gnu::always_inline]] inline bool VDBLanguageContext_interpreted::DebugContextIdle() const
{
    const IInterpDebugContext* debug = GetDebugContext();
    return debug == nullptr || debug->IsIdle();
}

[[gnu::always_inline]] inline bool VDBLanguageContext_interpreted::SlotRunsInPlaceUnseen(CalledMethod& ioSlot) const
{
    V8ZTokens* const tokens = ioSlot.fTokens.Get();
    return tokens->PeekForm() == ioSlot.fForm.Get() && CompiledNumberOf(tokens) == 0 && InPlaceRunsUnseen();
}

[[gnu::always_inline]] inline int32_t
VDBLanguageContext_interpreted::DecideSiteBaseCase(CalledMethod& ioSlot, double inArgument,
                                                   champvar_template<256>* outValue)
{
    // A callee of another shape first, by the line its slot found with its
    // flat program (the slot's form, which it keeps, holds that program: a
    // form no longer current still holds it).
    const int32_t at = ioSlot.fBaseCaseLine;
    if (at == 0) [[unlikely]]
        return 0;
    const auto* const steps = static_cast<const VMethodForm::FlatStep*>(ioSlot.fFlat);
    // Then RunSiteMethod's way to its base case's test, with nothing to
    // ready: the slot's form current, no compiled code and nothing to tell
    // (any other call goes that way).
    if (!SlotRunsInPlaceUnseen(ioSlot)) [[unlikely]]
        return 0;
    const int32_t next = steps[at - 1].TestReal(
        inArgument, at, [this] { return fRoot != nullptr ? fRoot->GetEpsilon() : kDefaultRealTolerance; });
    if (next == at + 1) {
        // MoveInPlace from a real into the untyped, undefined $0; $0 moved
        // into the result.
        outValue->fKind = CV_Real;
        outValue->fSpare = 0;
        cv_Set(*outValue, kCVOffPayload, steps[at].MovedReal(inArgument));
        return -1;
    }
    return next > at + 1 ? next : 0;
}

// The slot's method run in the frame of this depth (NextCallFrame), whose
// cells hold $0 and the arguments. The caller checked the free stack before
// the call's arguments (the expression of the call checks it, a few hundred
// bytes above this frame): it is not checked again here.
[[gnu::always_inline]] inline int32_t VDBLanguageContext_interpreted::RunSiteMethod(CallFrame& ioFrame,
                                                                                    CalledMethod& ioSlot,
                                                                                    const ovak::VString& inFrameName,
                                                                                    int32_t inCount)
{
    if (!ReadySlotForm(ioSlot))
        return fError;
    V8ZTokens* const tokens = ioSlot.fTokens.Get();
    if (const uint32_t compiled = CompiledNumberOf(tokens)) [[unlikely]] {
        const SlotRun run(*this, ioSlot);
        return RunCompiled(compiled, inFrameName, inCount, ioFrame.fCells);
    }
    CallFrame& frame = ioFrame;
    const void* const flat = fRunChecksKnown ? ioSlot.fFlat : nullptr;
    // The first lines of the callee that can be computed in place on its
    // parameters (VMethodForm::RunInPlace) are computed so, before its frame
    // is pushed, when nothing could tell: they run no code and raise
    // nothing, no debugger or debug log follows the run, no turn or request
    // is due, and the run is not failing or aborted. A callee they take to
    // its end is not run at all; another runs from the line where they
    // stopped.
    int32_t firstLine = 1;
    if (flat != nullptr && InPlaceRunsUnseen()) {
        // (The cells read where the frame holds them: the same cells as the
        // block's, without reading its fields back.)
        const VMethodForm::FrameParameters parameters{frame.fCells, uint32_t(inCount)};
        const int32_t lineCount = tokens->GetCount();
        const auto* const steps = static_cast<const VMethodForm::FlatStep*>(flat);
        // A callee of the base case's shape decided at its If: the base
        // case moved and done, or its last statement run; the If or the
        // move not computed in place, the run goes on at their line.
        if (const int32_t at = VMethodForm::BaseCaseLine(steps); at > 0) [[unlikely]] {
            const int32_t next = steps[at - 1].TestInPlace(
                parameters, at, [this] { return fRoot != nullptr ? fRoot->GetEpsilon() : kDefaultRealTolerance; });
            if (next > at + 1)
                return RunSiteLastStatement(frame, ioSlot, inFrameName, inCount, next);
            if (next == at + 1 && steps[at].MoveInPlace(parameters))
                return 0;
            firstLine = next == at + 1 ? at + 1 : 1;
        } else {
            firstLine = VMethodForm::RunInPlace(steps, lineCount, parameters, fRoot);
        }
        if (firstLine > lineCount)
            return 0;
        // Their last line that does something, a statement with its code
        // ("$0:=fib($1-1)+fib($1-2)" after its If).
        if (const VMethodForm::FlatStep& step = steps[firstLine - 1];
            step.fKind == VMethodForm::FlatStep::kCode && step.fTarget > lineCount)
            return RunSiteLastStatement(frame, ioSlot, inFrameName, inCount, firstLine);
    }
    const SlotRun run(*this, ioSlot);
    cctLink& link = interp_calls::ctx_StartFrameRun(frame, ioSlot, tokens, inCount);
    PushFrameInline(&link, inFrameName, nullptr);
    const int32_t err = flat != nullptr ? cct_interpretedFlat(link, flat, firstLine) : cct_interpreted(link);
    PopFrameInline();
    frame.fCells[0].fSpare = 0;   // a declaration of $0 types it for the callee only
    return err;
}

[[gnu::always_inline]] inline bool
VDBLanguageContext_interpreted::RunSiteMethodInPlace(CallFrame& ioFrame, CalledMethod& ioSlot, int32_t inCount)
{
    // The slot's form is the tokens' own still (fInPlace, which the caller
    // tested, is set with it and cleared when the slot takes other tokens),
    // the method is not compiled and the run would go to its flat program.
    if (!SlotRunsInPlaceUnseen(ioSlot)) [[unlikely]]
        return false;
    const int32_t lineCount = ioSlot.fTokens.Get()->GetCount();
    // (A declaration of the cells by its mask only: any other runs in full.)
    const VMethodForm::FrameMaskParameters parameters{{ioFrame.fCells, uint32_t(inCount)}};
    return VMethodForm::RunInPlace(static_cast<const VMethodForm::FlatStep*>(ioSlot.fFlat), lineCount, parameters,
                                   fRoot) > lineCount;
}
