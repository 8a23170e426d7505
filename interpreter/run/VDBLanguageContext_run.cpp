// The interpreted context's part that runs code: its end (which lets go of
// the call frames and executable forms its slots keep), the frames of the
// call stack, and the entry points that run formulas, project methods,
// tokens, commands and compiled code. It lives with the statement loop it
// calls into; the rest of the context is its language state.
#include "interpreter/context/VDBLanguageContext_interpreted.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

#include "interpreter/context/V8ZFileManagerHold.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VContextDatabaseCalls.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDBLanguageRoot_compiled.h"
#include "interpreter/context/VDebugLogger.h"
#include "interpreter/context/VInterpreterDebug.h"
#include "interpreter/run/detail/VContextCalls.h"
#include "interpreter/run/VExpressionEvaluator.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "interpreter/run/detail/VLineCode.h"
#include "interpreter/run/VMethodForm.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VTokensToText.h"
#include "platform/core/VError.h"
#include "platform/core/VHotCode.h"
#include "platform/ipc/VSliceWatch.h"
#include "platform/ipc/VTask.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/calling/VTableParams.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDatabaseAccess.h"
#include "values/context/VLanguageErrors.h"

VDBLanguageContext_interpreted::VDBLanguageContext_interpreted(VDBLanguageRoot* inRoot) : fRoot(inRoot)
{
    fProcess.ShareRemovalCount(&fVariableRemovals);
    SetServices(this);
    InitSystemVariables();
    if (fRoot != nullptr) {
        fAssertionsEnabled.store(fRoot->GetAssertEnabled(), std::memory_order_release);
        fRoot->RegisterLanguageContext(this, &fContextID);
        ResetHasActiveDebugLogger();
    }
}

VDBLanguageContext_interpreted::VDBLanguageContext_interpreted(VDBLanguageRoot* inRoot,
                                                               VDBLanguageContext_interpreted* inOwner)
    : VDBLanguageContext(inOwner), fRoot(inRoot), fOwnerContext(inOwner),
      fDebugHome(inOwner != nullptr ? &inOwner->fDebug : &fDebug)
{
    // A component's context made while its process aborts aborts as well.
    SetAborting(inOwner != nullptr && inOwner->IsAborting());
    SetNotice(kNoticeDebugContext, GetDebugContext() != nullptr);
    fProcess.ShareRemovalCount(&fVariableRemovals);
    SetServices(this);
    InitSystemVariables();
    if (fRoot != nullptr) {
        fAssertionsEnabled.store(fRoot->GetAssertEnabled(), std::memory_order_release);
        fRoot->RegisterLanguageContext(this, &fContextID);
        ResetHasActiveDebugLogger();
    }
}

void VDBLanguageContext_interpreted::Retire()
{
    if (fRetired)
        return;
    fRetired = true;
    // The debug context goes first: it forgets the runs it registered.
    fDebug.reset();
    NoteDebugContext();
    // The nested contexts of the components end before the process's own.
    fComponentContexts.clear();
    if (fRoot != nullptr)
        fRoot->UnregisterLanguageContext(this);
}

VDBLanguageContext_interpreted::~VDBLanguageContext_interpreted()
{
    Retire();
    for (VDebugLoggerInfo* entry : fDebugLogEntries) {
        if (entry != nullptr)
            entry->Release();
    }
    if (VDebugLogger* logger = fDebugLogger.exchange(nullptr))
        logger->Release();
    // The registry of database contexts names this context: let it go with it.
    ctxdb_ContextEnds(this);
    // So do the process's named sets and selections (those of the process
    // that owns this context go with that one).
    if (GetParentOwner() == this) {
        ctxdb_ForgetProcessLists(this);
        // A preemptive process's open documents close with it.
        Forget8ZFileManagerOfProcess(this);
    }
}

void VDBLanguageContext_interpreted::PushFrame(cctLink* inLink, const ovak::VString& inName,
                                               ovak::VCodeDescriptor* inDescriptor)
{
    PushFrameNamed(inLink, inName, inDescriptor);
    AStackDesc& d = fStack[fDepth - 1];
    d.fMethodName = inName;
    d.fBorrowedName = nullptr;
}

void VDBLanguageContext_interpreted::PushFrameNamed(cctLink* inLink, const ovak::VString& inName,
                                                    ovak::VCodeDescriptor* inDescriptor)
{
    PushFrameInline(inLink, inName, inDescriptor);
}

void VDBLanguageContext_interpreted::PopFrame() { PopFrameInline(); }

calcblock* VDBLanguageContext_interpreted::GetExecutingBlock() const
{
    return fDepth != 0 && fStack[fDepth - 1].fLink != nullptr ? fStack[fDepth - 1].fLink->fBlock : nullptr;
}

calcblock* VDBLanguageContext_interpreted::GetFrameBlock(uint32_t inFrameID) const
{
    for (const AStackDesc& frame : GetFrames()) {
        if (frame.fFrameID == inFrameID)
            return frame.fLink != nullptr ? frame.fLink->fBlock : nullptr;
    }
    return nullptr;
}

int VDBLanguageContext_interpreted::ExecuteFormula(calcrec** inFormula, champvar_template<256>* outResult)
{
    return ExecuteFormulaWithParameters(inFormula, outResult, 0, nullptr);
}

int VDBLanguageContext_interpreted::ExecuteFormulaWithParameters(calcrec** inFormula, champvar_template<256>* outResult,
                                                                 int32_t inCount, champvar_template<256>* inCells)
{
    if (inFormula == nullptr)
        return 0;
    calcblock block(this);
    if (inCount > 0 && inCells != nullptr) {
        block.fParameters = inCells;
        block.fParameterCount = inCount;
    }
    champvar_template<256> value;
    value.fKind = CV_Undefined;
    const std::shared_ptr<const VLineCode> code = outResult != nullptr ? DecodedFormulaFor(inFormula) : nullptr;
    if (code) {
        cctLink link;
        link.fContext = this;
        link.fBlock = &block;
        link.fLine = inFormula;
        (void)code->EvaluateCondition(link, &value);
    } else {
        calculLink link(this, &block, inFormula);
        link.Execute(&value);
    }
    if (outResult != nullptr) {
        DisposeCV(outResult);
        *outResult = value;
    } else {
        DisposeCV(&value);
    }
    return CheckErrorStack();
}

std::shared_ptr<const VLineCode> VDBLanguageContext_interpreted::DecodedFormulaFor(calcrec** inFormula)
{
    const int32_t limit = tok_detail::TokenLimit(inFormula);
    if (limit <= 0)
        return nullptr;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*inFormula);
    const size_t size = size_t(kCalcHeaderSize) + size_t(limit);
    DecodedFormula& slot = fDecodedFormula;
    if (slot.fBytes.size() != size || std::memcmp(slot.fBytes.data(), bytes, size) != 0) {
        // Another formula: it is only kept, a formula run once costs no decoding.
        try {
            slot.fBytes.assign(bytes, bytes + size);
        } catch (const std::bad_alloc&) {
            slot.fBytes.clear();
        }
        slot.fCode = nullptr;
        slot.fTried = false;
        return nullptr;
    }
    if (!slot.fTried) {
        slot.fTried = true;
        try {
            slot.fCode = std::shared_ptr<const VLineCode>(VLineCode::DecodeFormula(inFormula));
        } catch (const std::bad_alloc&) {
            slot.fCode = nullptr;
        }
    }
    return slot.fCode;
}

int32_t VDBLanguageContext_interpreted::ExecuteProjectMethod(const ovak::VString& inName, int32_t inCount,
                                                             champvar_template<256>* ioCells)
{
    V8ZTokens* tokens = RetainMethodByName(inName);
    if (tokens == nullptr) {
        int32_t patched = 0;
        if (RunMethodPatch(inName, inCount, ioCells, patched))
            return patched;
        return ExecuteLinkedMethod(inName, inName, inCount, ioCells);
    }
    int32_t err = ExecuteTokens(tokens, inName, inCount, ioCells);
    tokens->Release();
    return err;
}

VDBLanguageContext_interpreted::ResolvedMethod::ResolvedMethod(const ovak::VString& inName) : fName(inName) {}

VDBLanguageContext_interpreted::ResolvedMethod::~ResolvedMethod() = default;

int32_t VDBLanguageContext_interpreted::ExecuteResolvedMethod(ResolvedMethod& ioMethod, int32_t inCount,
                                                              champvar_template<256>* ioCells)
{
    if (fRoot == nullptr)
        return ExecuteProjectMethod(ioMethod.fName, inCount, ioCells);
    const uint32_t generation = fRoot->GetMethodsGeneration();
    if (!ioMethod.fTokens || ioMethod.fGeneration != generation ||
        ioMethod.fTokens->PeekForm() != ioMethod.fForm.Get()) {
        ioMethod.fForm = nullptr;
        ioMethod.fFlat = nullptr;
        ioMethod.fTokens = ovak::VRefPtr<V8ZTokens>(RetainMethodByName(ioMethod.fName), false);
        // No such method here: a native handler or a linked database's
        // method, found by name on each call.
        if (!ioMethod.fTokens)
            return ExecuteProjectMethod(ioMethod.fName, inCount, ioCells);
        ioMethod.fGeneration = generation;
        ioMethod.fForm = ovak::VRefPtr<VMethodForm>(VMethodForm::RetainFor(*ioMethod.fTokens), false);
        ioMethod.fFlat = FlatProgramOf(ioMethod.fTokens.Get(), ioMethod.fForm.Get());
    }
    if (!CheckFreeStack())
        return fError;
    V8ZTokens* const tokens = ioMethod.fTokens.Get();
    if (!ioMethod.fForm && tokens->GetCount() > 0) {
        ovak::RaiseLanguageError(-108);
        return CheckErrorStack();
    }
    // ioMethod keeps the tokens and the form for the run: its caller makes
    // its next call only after this one, so a method edited meanwhile
    // leaves the run the form it started with.
    return RunTokens(tokens, ioMethod.fForm.Get(), ioMethod.fName, inCount, ioCells, nullptr, ioMethod.fFlat);
}

V8ZTokens* VDBLanguageContext_interpreted::RetainMethodByName(const ovak::VString& inName)
{
    if (fRoot == nullptr)
        return nullptr;
    const uint32_t generation = fRoot->GetMethodsGeneration();
    CalledByName& slot = fCalledByName;
    if (slot.fTokens && slot.fGeneration == generation && slot.fName.EqualToStringRaw(inName)) {
        slot.fTokens->Retain();
        return slot.fTokens.Get();
    }
    V8ZTokens* tokens = fRoot->RetainMethod(inName);
    if (tokens != nullptr) {
        slot.fTokens = ovak::VRefPtr<V8ZTokens>(tokens);
        slot.fGeneration = generation;
        slot.fName = inName;
    }
    return tokens;
}

ovak::VString VDBLanguageContext_interpreted::FrameNameOfToken(const unsigned char* inName)
{
    // ASCII names (nearly all) are widened directly, the others go through
    // the UTF-8 decoder.
    ovak::VString name;
    ovak::UniChar wide[256];
    const int length = inName[0];
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i) {
        ascii = inName[i + 1] < 0x80;
        wide[i] = inName[i + 1];
    }
    if (ascii)
        name = ovak::VString(wide, ovak::VIndex(length));
    else
        TokenStringToVString(inName, name);
    return name;
}

namespace {
std::atomic<uint32_t> gFrameIDs{1};
}

void VDBLanguageContext_interpreted::TakeFrameIDs()
{
    // A block at a time, so that a call costs no shared counter.
    constexpr uint32_t kBlock = 4096;
    fNextFrameID = gFrameIDs.fetch_add(kBlock, std::memory_order_relaxed);
    fFrameIDsEnd = fNextFrameID + kBlock;
}

VDBLanguageContext_interpreted::CallFrame* VDBLanguageContext_interpreted::MakeCallFrame()
{
    try {
        if (fCallFrames.size() <= fDepth)
            fCallFrames.resize(fDepth + 1);
        fCallFrames[fDepth] = std::make_unique<CallFrame>(this);
        return fCallFrames[fDepth].get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

uint32_t VDBLanguageContext_interpreted::CalledMethodHash(const unsigned char* inName)
{
    // From the name's bytes, so that every copy of the name finds the same
    // slot.
    const size_t size = size_t(inName[0]) + 1;
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ inName[i]) * 16777619u;
    return h != 0 ? h : 1;
}

VDBLanguageContext_interpreted::CalledMethod*
VDBLanguageContext_interpreted::RefillCalledMethod(const unsigned char* inName, CalledMethod& ioSlot,
                                                   uint32_t inGeneration)
{
    V8ZTokens* tokens = fRoot->RetainMethodByTokenName(inName);
    if (tokens == nullptr)
        return nullptr;
    RetireSlotReferences(ioSlot);
    ioSlot.fTokens = ovak::VRefPtr<V8ZTokens>(tokens, false);   // the slot takes the reference
    ioSlot.fForm = nullptr;
    ioSlot.fInPlace = false;
    ioSlot.fBaseCaseLine = 0;
    ioSlot.fGeneration = inGeneration;
    ioSlot.fSite = 0;   // the site that found the name before no longer finds it here
    std::memcpy(ioSlot.fName, inName, size_t(inName[0]) + 1);
    return &ioSlot;
}

VDBLanguageContext_interpreted::CalledMethod*
VDBLanguageContext_interpreted::FindSiteMethodAgain(const unsigned char* inName, uint32_t inHash, uint64_t inSite)
{
    CalledMethod* found = FindCalledMethod(inName, inHash);
    if (found != nullptr)
        found->fSite = inSite;
    return found;
}

int32_t VDBLanguageContext_interpreted::ExecuteProjectMethodByTokenName(const unsigned char* inName, int32_t inCount,
                                                                        champvar_template<256>* ioCells)
{
    return ExecuteProjectMethodByTokenName(inName, FrameNameOfToken(inName), inCount, ioCells);
}

int32_t VDBLanguageContext_interpreted::ExecuteProjectMethodByTokenName(const unsigned char* inName,
                                                                        const ovak::VString& inFrameName,
                                                                        int32_t inCount,
                                                                        champvar_template<256>* ioCells,
                                                                        uint32_t inNameHash)
{
    return CallDecodedMethod(inName, inFrameName, inCount, ioCells, inNameHash);
}

// RunSiteMethod's callee whose lines computed in place reached its last
// line that does something: that line run in the callee's frame.
OVAK_HOT_CODE int32_t VDBLanguageContext_interpreted::RunSiteLastStatement(CallFrame& ioFrame, CalledMethod& ioSlot,
                                                                           const ovak::VString& inFrameName,
                                                                           int32_t inCount, int32_t inLine)
{
    // (Read now: the slot may take another method while the line runs.)
    const void* const flat = ioSlot.fFlat;
    const auto& step = static_cast<const VMethodForm::FlatStep*>(flat)[inLine - 1];
    const SlotRun run(*this, ioSlot);
    cctLink& link = interp_calls::ctx_StartFrameRun(ioFrame, ioSlot, ioSlot.fTokens.Get(), inCount);
    PushFrameInline(&link, inFrameName, nullptr);
    // The run started as cct_interpretedFlat starts it (no debug log, no
    // debugger that could stop it, hence nothing to register with; the
    // error 0 already), its line run as its loop runs a statement; a clean
    // end with nothing due and the debugger still idle ends the run as the
    // loop would (the lines after it do nothing), any other goes on in the
    // loop.
    link.fEndStamp = 0;
    link.fArmed = 0;
    link.fStepOver = 0;
    link.fCodeID = 0;
    link.fValue.fSpare = 0;
    link.fCurrentLine = inLine;
    link.fLine = (*link.fLines)[inLine - 1];
    if (!step.fCode->RunStatement(link))
        (void)CheckErrorStack();
    ++link.fCurrentLine;
    int32_t err = 0;
    const uint32_t notices = Notices() & ~kNoticeDebugLog;
    if (link.fCurrentLine == inLine + 1 && !fRunChecks.Due() &&
        (notices == 0 || (notices == kNoticeDebugContext && DebugContextIdle()))) [[likely]] {
        link.fCurrentLine = step.fTarget;
        if (!interp_cells::cell_IsScalar(link.fValue.fKind)) [[unlikely]]
            DisposeCV(&link.fValue);
        link.fValue.fKind = CV_Undefined;
    } else {
        // A debug context registers the rest of the run first, as it does
        // any run it follows: a break point, a trace, a step or an error
        // come during the line then stops the rest as it would any run.
        if (IInterpDebugContext* debug = GetDebugContext(); debug != nullptr && debug->fSuspension == 0) [[unlikely]]
            debug->EnterCode(link);
        err = cct_interpretedFlat(link, flat, inLine, inLine);
    }
    PopFrameInline();
    ioFrame.fCells[0].fSpare = 0;   // a declaration of $0 types it for the callee only
    return err;
}

void VDBLanguageContext_interpreted::RetireSlotReferences(CalledMethod& ioSlot)
{
    if (ioSlot.fRuns == 0)
        return;
    // The runs started from the slot hold its tokens and form through the
    // retired list from now on; the slot starts a new count.
    ++ioSlot.fChanges;
    ioSlot.fRuns = 0;
    ovak::IRefCountable* const refs[] = {ioSlot.fForm.Get(), ioSlot.fTokens.Get()};
    for (ovak::IRefCountable* ref : refs) {
        if (ref == nullptr)
            continue;
        ref->Retain();
        try {
            fRetiredRefs.emplace_back(ref, false);
        } catch (const std::bad_alloc&) {
            // Then kept for good rather than freed under a run.
        }
    }
}

// A method no code defines that the calling database binds to a native
// handler: the handler runs with the call's values as its parameters and
// $0 as its result. The code's own database (a component's) is asked
// first, then the database of the process's data.
bool VDBLanguageContext_interpreted::RunMethodPatch(const ovak::VString& inName, int32_t inCount,
                                                    champvar_template<256>* ioCells, int32_t& outError)
{
    calcblock block(this);
    ovak::runtime8zLink link;
    link.fBlock = &block;
    const VDatabaseAccess& access = VDatabaseAccess::Get();
    ovak::V8ZDatabase* own = GetRoot() != nullptr ? GetRoot()->GetDatabase() : nullptr;
    VDatabaseAccess::MethodPatch patch = own != nullptr ? access.GetProjectMethodPatch(own, inName) : nullptr;
    ovak::V8ZDatabase* database = ovak::tableparams::Database(&link);
    if (patch == nullptr && database != nullptr)
        patch = access.GetProjectMethodPatch(database, inName);
    if (patch == nullptr)
        return false;
    std::vector<champvar_template<256>*> parameters;
    for (int32_t i = 1; i <= inCount; ++i)
        parameters.push_back(&ioCells[i]);
    link.fResult = &ioCells[0];
    link.fParameters = parameters.data();
    link.fParameterCount = inCount;
    patch(&link);
    outError = CheckErrorStack();
    return true;
}

int32_t VDBLanguageContext_interpreted::ExecuteTokens(V8ZTokens* inTokens, const ovak::VString& inName, int32_t inCount,
                                                      champvar_template<256>* ioCells)
{
    return ExecuteTokens(inTokens, inName, inCount, ioCells, nullptr);
}

int32_t VDBLanguageContext_interpreted::ExecuteTokens(V8ZTokens* inTokens, const ovak::VString& inName, int32_t inCount,
                                                      champvar_template<256>* ioCells,
                                                      ovak::VCodeDescriptor* inDescriptor)
{
    if (!CheckFreeStack())
        return fError;
    // The run keeps the form it starts with: a method replaced meanwhile
    // runs anew only from its next call.
    ovak::VRefPtr<VMethodForm> form(VMethodForm::RetainFor(*inTokens), false);
    if (!form && inTokens->GetCount() > 0) {
        ovak::RaiseLanguageError(-108);
        return CheckErrorStack();
    }
    return RunTokens(inTokens, form.Get(), inName, inCount, ioCells, inDescriptor, FlatProgramOf(inTokens, form.Get()));
}

int32_t VDBLanguageContext_interpreted::ExecuteCommand(ovak::runtime8zLink& ioLink)
{
    ovak::VLegacyLanguage* language = fRoot != nullptr ? fRoot->GetLanguage() : nullptr;
    const ovak::V8ZCommandHandler handler =
        language != nullptr ? language->GetCooperativeHandler(ioLink.fCommandNumber) : nullptr;
    if (handler == nullptr) {
        ovak::RaiseLanguageError(ovak::kLangErr_UnknownCommand);
        return CheckErrorStack();
    }
    if (HasActiveDebugLogger()) [[unlikely]]
        VDebugLogger::RunLoggedCommand(handler, ioLink);
    else
        handler(&ioLink);
    return CheckErrorStack();
}

int32_t VDBLanguageContext_interpreted::RunCompiled(uint32_t inNumber, const ovak::VString& inName, int32_t inCount,
                                                    champvar_template<256>* ioCells)
{
    VDBLanguageRoot_compiled* compiledRoot = fRoot->GetRoot_compiled();
    if (!fCompiled || fCompiledOf != compiledRoot) {
        fCompiled.reset();
        fCompiledOf = compiledRoot;
        fCompiled = compiledRoot->DoCreateContext(*this);
        if (!fCompiled) {
            ovak::RaiseLanguageError(-108);
            return CheckErrorStack();
        }
    }
    // The compiled run has a frame of its own, without lines, so that the
    // call stack, the current method and the errors name it; its line is
    // the one a fault gives.
    calcblock block(this);
    block.fParameters = ioCells;
    block.fParameterCount = inCount;
    block.fCode = nullptr;
    cctLink link;
    link.fContext = this;
    link.fBlock = &block;
    link.fValue.fKind = CV_Undefined;
    PushFrame(&link, inName, nullptr);
    StoreError(0);
    // The debug log takes the compiled method as it takes an interpreted
    // one, under its frame's name.
    const bool logged = HasActiveDebugLogger() && VDebugLogger::GlobalLogBeginMethod(this);
    const int32_t err = fCompiled->DoExecute(inNumber, inCount, ioCells);
    if (logged)
        VDebugLogger::GlobalEndLog(this);
    PopFrame();
    return err;
}

bool VDBLanguageContext_interpreted::RaiseCompiledFault(int32_t inError, const ovak::VString& inMethod, int32_t inLine,
                                                        const ovak::VString& inCallers)
{
    // The error names where the code was, as the process's reports do; a
    // fault before the code ran (its parameters refused) is the called
    // method's, the frame's.
    const ovak::VString method =
        !inMethod.IsEmpty() || fDepth == 0 ? inMethod : ovak::VString(fStack[fDepth - 1].MethodName());
    auto* error = new ovak::VErrorBase(LanguageErrorCode(inError));
    ovak::VString words;
    (void)ovak::LanguageErrorWords(inError, words);
    if (inLine > 0 && !method.IsEmpty()) {
        // Its words alone: the line noted below places it, with the calls
        // that led there, as an interpreted line's error is placed.
        error->SetMessage(words);
    } else {
        error->SetMessage(ovak::MethodErrorReport(inError, method, inLine, ovak::VString(), words));
        error->SetString("method", method);
        error->SetLong("line", inLine);
    }
    ovak::_PushRetainedError(error);
    (void)CheckErrorStack();
    return HandleCompiledError(method, inLine, inCallers);
}

void VDBLanguageContext_interpreted::NoteCompiledFailedLine(const ovak::VString& inMethod, int32_t inLine,
                                                            const ovak::VString& inCallers)
{
    if (inLine < 1 || inMethod.IsEmpty() || !WouldNoteFailedLine())
        return;
    ovak::VString statement;
    if (fRoot != nullptr) {
        const ovak::VRefPtr<V8ZTokens> tokens = ovak::AdoptRef(fRoot->RetainMethod(inMethod));
        if (calcrec** line = tokens ? tokens->GetLine(inLine) : nullptr; line != nullptr && *line != nullptr) {
            CTokens2Text renderer(line, nullptr, false, false, false, fRoot->GetLanguage());
            renderer.GetText(statement);
            std::string utf8 = statement.ToStdString();
            const size_t first = utf8.find_first_not_of(" \t");
            const size_t last = utf8.find_last_not_of(" \t\r\n");
            statement = first == std::string::npos ? ovak::VString()
                                                   : ovak::VString(utf8.substr(first, last - first + 1).c_str());
        }
    }
    // The interpreted frames below the compiled run (frames of compiled
    // runs have no lines: their calls are the compiled ones).
    ovak::VString callers = inCallers;
    for (size_t i = fDepth; i-- > 0;) {
        const cctLink* link = fStack[i].fLink;
        if (link == nullptr || link->fLines == nullptr || link->fCurrentLine < 1)
            continue;
        if (!callers.IsEmpty())
            callers += ", ";
        callers += lp_CalledBy(fStack[i].MethodName(), link->fCurrentLine);
    }
    NoteFailedLine(inMethod, inLine, statement, callers);
}

bool VDBLanguageContext_interpreted::HandleCompiledError(const ovak::VString& inMethod, int32_t inLine,
                                                         const ovak::VString& inCallers)
{
    if (fError == 0)
        return true;
    NoteCompiledFailedLine(inMethod, inLine, inCallers);
    AStackDesc* frame = fDepth != 0 ? &fStack[fDepth - 1] : nullptr;
    if (frame != nullptr && frame->fLink != nullptr && frame->fLink->fLines == nullptr) {
        // The frame of the compiled run names the method the code was in
        // (a compiled method called from compiled code has no frame).
        frame->fLink->fCurrentLine = inLine;
        if (!inMethod.IsEmpty()) {
            frame->fMethodName = inMethod;
            frame->fBorrowedName = nullptr;
        }
    }
    if (!IsOnErrorCallbackEnabled() || IsAborting())
        return false;
    lp_RunOnErrorCallback(this, fError);
    SetError(0);
    return true;
}
