// The interpreted context's language state: variables by scope, the
// process's slots, the error state read back from the task's error stack,
// the free-stack guard and the task checks. Its making and end, its call
// frames and the entry points that run code live with the statement loop
// (run/VDBLanguageContext_run.cpp).
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDebugLogger.h"
#include "interpreter/context/VInterpreterDebug.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VContextDatabaseCalls.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDBLanguageRoot_compiled.h"
#include "values/context/VLanguageErrors.h"
#include "language/definition/VLegacyLanguage.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/ipc/VSliceWatch.h"
#include "platform/ipc/VTask.h"
#include "values/ArrayElements.h"
#include "values/CellBytes.h"
#include "values/Conversions.h"
#include "values/calling/VTableParams.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDatabaseAccess.h"

namespace {

// The lowest address of the calling thread's stack (0 when unknown).
[[gnu::noinline]] uintptr_t ctx_ReadStackLow()
{
    pthread_attr_t attr;
    uintptr_t result = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* addr = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &addr, &size) == 0)
            result = reinterpret_cast<uintptr_t>(addr);
        // The attributes filled by pthread_getattr_np are destroyed even when the stack address
        // could not be read, since they may own memory.
        pthread_attr_destroy(&attr);
    }
    return result;
}

}   // namespace

void VDBLanguageContext_interpreted::SetDebugLogger(VDebugLogger* inLogger)
{
    // The first logger stays: a null one or a second one is ignored and not retained. The
    // reference is taken before the pointer is published, so a reader that sees the logger finds
    // it already held.
    if (inLogger == nullptr || fDebugLogger.load(std::memory_order_acquire) != nullptr)
        return;
    inLogger->Retain();
    fDebugLogger.store(inLogger, std::memory_order_release);
    ResetHasActiveDebugLogger();
}

// Looks for an open logger in the context itself, then in its owner, and last takes the one of the
// root's parent. That last one is returned without asking whether it is open, which is why
// ResetHasActiveDebugLogger tests IsOpen again.
VDebugLogger* VDBLanguageContext_interpreted::GetActiveDebugLogger() const
{
    if (VDebugLogger* own = GetDebugLogger(); own != nullptr && own->IsOpen())
        return own;
    if (fOwnerContext != nullptr) {
        if (VDebugLogger* outer = fOwnerContext->GetDebugLogger(); outer != nullptr && outer->IsOpen())
            return outer;
    }
    return fRoot != nullptr ? fRoot->GetParentOwner()->GetDebugLogger() : nullptr;
}

void VDBLanguageContext_interpreted::ResetHasActiveDebugLogger()
{
    const VDebugLogger* active = GetActiveDebugLogger();
    SetNotice(kNoticeDebugLog, active != nullptr && active->IsOpen());
}

void VDBLanguageContext_interpreted::PushDebugLoggerState(VDebugLoggerInfo* inEntry)
{
    // A component context uses its owner's stack, so entries pushed in one context can be popped
    // in another of the same process. A null entry takes a place too, so a null from
    // PopDebugLoggerState may be a pushed null as well as an empty stack.
    VDBLanguageContext_interpreted* owner = fOwnerContext != nullptr ? fOwnerContext : this;
    if (inEntry != nullptr)
        inEntry->Retain();
    owner->fDebugLogEntries.push_back(inEntry);
}

VDebugLoggerInfo* VDBLanguageContext_interpreted::PopDebugLoggerState()
{
    VDBLanguageContext_interpreted* owner = fOwnerContext != nullptr ? fOwnerContext : this;
    if (owner->fDebugLogEntries.empty())
        return nullptr;
    // The reference taken by the push is not released here: it passes to the caller with the
    // entry.
    VDebugLoggerInfo* entry = owner->fDebugLogEntries.back();
    owner->fDebugLogEntries.pop_back();
    return entry;
}

size_t VDBLanguageContext_interpreted::CountDebugLoggerStates() const
{
    const VDBLanguageContext_interpreted* owner = fOwnerContext != nullptr ? fOwnerContext : this;
    return owner->fDebugLogEntries.size();
}

bool VDBLanguageContext_interpreted::AttachDebugContext(ovak::V8ZTaskConcrete* inProcess)
{
    if (fDebug)
        return true;
    // Only an owning, cooperative context whose root has a debugger gets a debug context of its
    // own; component contexts are refused.
    if (fOwnerContext != nullptr || fPreemptive || fRoot == nullptr || fRoot->GetDebugger() == nullptr)
        return false;
    fDebug.reset(fRoot->GetDebugger()->CreateDebugContext(this));
    if (fDebug)
        fDebug->SetProcess(inProcess);
    // Called even when the debugger made no context, so that the notices agree with the actual
    // state either way.
    NoteDebugContext();
    return fDebug != nullptr;
}

void VDBLanguageContext_interpreted::NoteDebugContext()
{
    // The notice is a stored copy of whether a debug context exists, so it has to be refreshed in
    // the owner and in each component context already made. Empty slots are skipped.
    const bool has = GetDebugContext() != nullptr;
    SetNotice(kNoticeDebugContext, has);
    for (const auto& component : fComponentContexts)
        if (component)
            component->SetNotice(kNoticeDebugContext, has);
}

const std::atomic<int32_t>* VDBLanguageContext_interpreted::DebugWord() const
{
    // The result is never null: without a debug context it points to the shared kNoRequests word,
    // so a caller can load through it without a test.
    const IInterpDebugContext* debug = GetDebugContext();
    return debug != nullptr ? &debug->fCheckWord : &TaskChecks::kNoRequests;
}

VDBLanguageContext_interpreted* VDBLanguageContext_interpreted::GetContextForRoot(VDBLanguageRoot* inRoot)
{
    // Component contexts hang on the owner only, so the search starts there whichever context is
    // asked. The owner's own root gives the owner, a root that is not linked gives null, and a
    // linked one gets its context on first use.
    VDBLanguageContext_interpreted* owner = From(GetParentOwner());
    if (owner == nullptr || inRoot == nullptr || owner->fRoot == nullptr)
        return nullptr;
    if (inRoot == owner->fRoot)
        return owner;
    const std::vector<VDBLanguageRoot*>& components = owner->fRoot->GetLinkedComponents();
    auto it = std::find(components.begin(), components.end(), inRoot);
    if (it == components.end())
        return nullptr;
    const size_t index = size_t(it - components.begin());
    // Slots follow the order of the linked components: the third component uses index 2, and the
    // vector grows to the full component count when it is too short.
    if (owner->fComponentContexts.size() <= index)
        owner->fComponentContexts.resize(components.size());
    std::unique_ptr<VDBLanguageContext_interpreted>& slot = owner->fComponentContexts[index];
    // If the component list has changed and another root now stands at this index, the old context
    // is destroyed and replaced. A pointer from an earlier call is therefore good only while the
    // list stays the same.
    if (!slot || slot->fRoot != inRoot)
        slot = std::make_unique<VDBLanguageContext_interpreted>(inRoot, owner);
    return slot.get();
}

int32_t VDBLanguageContext_interpreted::ExecuteLinkedMethod(const ovak::VString& inName,
                                                            const ovak::VString& inFrameName, int32_t inCount,
                                                            champvar_template<256>* ioCells)
{
    VDBLanguageRoot* owner = nullptr;
    // The tokens come back retained and owner receives the root they belong to. Both ways out of
    // this method must release them, including the one where the method exists but no context can
    // be had for its root.
    V8ZTokens* tokens = fRoot != nullptr ? fRoot->RetainLinkedMethod(inName, &owner) : nullptr;
    VDBLanguageContext_interpreted* target = tokens != nullptr ? GetContextForRoot(owner) : nullptr;
    if (target == nullptr) {
        if (tokens != nullptr)
            tokens->Release();
        ovak::RaiseLanguageError(ovak::kLangErr_NoSuchMethod);
        return CheckErrorStack();
    }
    // The other database's context starts each call clean; its error comes
    // back to the caller as the call's result.
    target->SetError(0);
    const int32_t err = target->ExecuteTokens(tokens, inFrameName, inCount, ioCells);
    target->SetError(0);
    tokens->Release();
    return err;
}

namespace {

// A process variable set to a value and given a frozen kind.
void ctx_SetFrozen(V8ZVariables& ioTable, const char* inName, const champvar_template<256>& inValue)
{
    // Variable names are length-prefixed, without a terminating zero: "OK" becomes the bytes 2,
    // 'O', 'K'. The length byte limits a name to 255 characters.
    unsigned char name[256];
    name[0] = uint8_t(std::strlen(inName));
    std::memcpy(name + 1, inName, name[0]);
    V8ZVariables::Entry* e = ioTable.FindOrCreate(name);
    if (e == nullptr)
        return;
    // The old storage is freed first, then the cell is copied as it is, so the entry takes over
    // whatever inValue refers to and the caller must not dispose of it.
    DisposeCV(&e->fValue);
    e->fValue = inValue;
    // From here on StoreVariable treats the variable as declared: with kCVSetConvert, a value that
    // does not convert to its kind is refused instead of changing the kind.
    e->fAttributes |= kVarAttr_KindFixed;
    ++e->fStamp;
}

champvar_template<256> ctx_Long(int32_t inValue)
{
    champvar_template<256> c{};
    c.fKind = CV_Long;
    cv_Set(c, kCVOffPayload, inValue);
    return c;
}

V8ZVariables::Entry* ctx_Find(V8ZVariables& ioTable, const char* inName)
{
    unsigned char name[256];
    name[0] = uint8_t(std::strlen(inName));
    std::memcpy(name + 1, inName, name[0]);
    return ioTable.Find(name);
}

}   // namespace

void VDBLanguageContext_interpreted::InitSystemVariables()
{
    ctx_SetFrozen(fProcess, "OK", ctx_Long(0));
    champvar_template<256> empty{};
    empty.fKind = CV_Undefined;
    (void)VStringToCV(ovak::VString(), &empty);
    ctx_SetFrozen(fProcess, "Document", empty);
    // These two defaults match the fallbacks in GetImportDelimiters, so a missing variable and an
    // untouched one give the same delimiters.
    ctx_SetFrozen(fProcess, "FldDelimit", ctx_Long(9));
    ctx_SetFrozen(fProcess, "RecDelimit", ctx_Long(13));
    ctx_SetFrozen(fProcess, "Error", ctx_Long(0));
}

namespace {

// OK, which nearly every command sets, found by its number (one look-up in
// the table's index once found) rather than by its name.
V8ZVariables::Entry* ctx_FindOK(V8ZVariables& ioTable)
{
    static const unsigned char kName[] = {2, 'O', 'K'};
    // Worked out at the first call and then shared by all contexts, so later look-ups skip the
    // hashing or comparing of the name.
    static const uint32_t kID = V8ZVariables::NameID(kName);
    return ioTable.FindByID(kID, kName, false);
}

}   // namespace

V8ZVariables::Entry* VDBLanguageContext_interpreted::FindOKEntrySlow()
{
    V8ZVariables::Entry* e = ctx_FindOK(fProcess);
    fOKEntry = e;
    // The entry is remembered together with the removal count at which it was found. The tables
    // share that count, so a different value later means the remembered pointer can no longer be
    // relied on.
    fOKSeen = fVariableRemovals;
    return e;
}

void VDBLanguageContext_interpreted::SetOKVariableSlow(V8ZVariables::Entry* e, bool inOK)
{
    champvar_template<256> value = ctx_Long(inOK ? 1 : 0);
    if (e == nullptr) {
        ctx_SetFrozen(fProcess, "OK", value);
        return;
    }
    champvar_template<256> converted{};
    converted.fKind = CV_Undefined;
    // OK keeps the kind it has now: the 1 or 0 is converted to that kind, and only when the
    // conversion fails does the long itself replace the value, kind included.
    if (copycv_adjustetype_uninitialized(&value, &converted, e->fValue.fKind, 0, 0))
        value = converted;
    DisposeCV(&e->fValue);
    e->fValue = value;
    ++e->fStamp;
}

bool VDBLanguageContext_interpreted::GetOKVariable()
{
    V8ZVariables::Entry* e = FindOKEntry();
    int32_t v = 0;
    // A missing OK, a value that does not convert to a number, zero and negative numbers all count
    // as false; 1 or 5 counts as true.
    return e != nullptr && CVToLong(e->fValue, &v, true, nullptr) && v > 0;
}

void VDBLanguageContext_interpreted::SetDocumentVariable(const ovak::VString& inPath)
{
    champvar_template<256> text{};
    text.fKind = CV_Undefined;
    // The text is made before the variable is touched, so a failed conversion leaves the old
    // Document value in place.
    if (VStringToCV(inPath, &text) != 0)
        return;
    V8ZVariables::Entry* e = ctx_Find(fProcess, "Document");
    if (e == nullptr) {
        ctx_SetFrozen(fProcess, "Document", text);
        return;
    }
    DisposeCV(&e->fValue);
    // The variable takes over the storage of text, so text is not disposed of afterwards.
    e->fValue = text;
    ++e->fStamp;
}

void VDBLanguageContext_interpreted::GetImportDelimiters(unsigned short* outField, unsigned short* outRecord)
{
    auto read = [&](const char* inName, int32_t inDefault) {
        V8ZVariables::Entry* e = ctx_Find(fProcess, inName);
        int32_t v = inDefault;
        // The default is set again because a failed conversion may have written to v.
        if (e == nullptr || !CVToLong(e->fValue, &v, false, nullptr))
            v = inDefault;
        // Only the low byte is kept: a variable holding 300 gives 44, and one holding 265 gives 9.
        return (unsigned short)(uint32_t(v) & 0xFFu);
    };
    if (outField != nullptr)
        *outField = read("FldDelimit", 9);
    if (outRecord != nullptr)
        *outRecord = read("RecDelimit", 13);
}

VDBLanguageContext_interpreted::ProcessSlots& VDBLanguageContext_interpreted::GetProcessSlots()
{
    // All contexts of a process share the slots of their parent owner, so an object made while a
    // component runs is found again by the host. Without an owner the context uses its own.
    VDBLanguageContext_interpreted* owner = From(GetParentOwner());
    return owner != nullptr ? owner->fProcessSlots : fProcessSlots;
}

VDBLanguageContext_interpreted::ProcessSlots::XMLManagerSlot::~XMLManagerSlot()
{
    // The pointer is taken out of the slot in one step, so the slot's reference is released once.
    if (ovak::IRefCountable* manager = fManager.exchange(nullptr, std::memory_order_acq_rel))
        manager->Release();
}

ovak::IRefCountable* VDBLanguageContext_interpreted::GetXMLManager(ovak::IRefCountable* (*inCreate)())
{
    std::atomic<ovak::IRefCountable*>& slot = GetProcessSlots().fXMLManager.fManager;
    ovak::IRefCountable* manager = slot.load(std::memory_order_acquire);
    // With a null inCreate this is a plain query that makes nothing. The slot keeps the reference
    // in every case, so callers must not release the result.
    if (manager != nullptr || inCreate == nullptr)
        return manager;
    ovak::IRefCountable* made = inCreate();
    if (made == nullptr)
        return nullptr;
    ovak::IRefCountable* expected = nullptr;
    // Two callers may both have made a manager. The first to publish wins; for the other, the
    // failed exchange writes the winner's pointer into expected, and its own object is released.
    if (slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
        return made;
    made->Release();   // another caller published first
    return expected;
}

ovak::VObject* VDBLanguageContext_interpreted::GetXMLSettings(ovak::VObject* (*inCreate)())
{
    ProcessSlots& slots = GetProcessSlots();
    // Made on first demand and kept by the slot, so the returned pointer is borrowed. There is no
    // atomic publishing here, unlike for the XML manager, so calls must not overlap.
    if (!slots.fXMLSettings && inCreate != nullptr)
        slots.fXMLSettings.reset(inCreate());
    return slots.fXMLSettings.get();
}

ovak::VEnvironmentVariables* VDBLanguageContext_interpreted::GetEnvironmentVariables()
{
    ProcessSlots& slots = GetProcessSlots();
    // AdoptRef takes over the reference the new object starts with, and the slot holds it; the
    // caller gets a borrowed pointer.
    if (!slots.fEnvironment)
        slots.fEnvironment = ovak::AdoptRef(new ovak::VEnvironmentVariables);
    return slots.fEnvironment.Get();
}

IFieldTable* VDBLanguageContext_interpreted::GetFieldTable(int16_t inTable)
{
    return ctxdb_GetTableContext(this, inTable);
}

void VDBLanguageContext_interpreted::Abort(bool inKeep)
{
    VDBLanguageContext_interpreted* owner = From(GetParentOwner());
    if (owner == nullptr)
        owner = this;
    // Once an abort is marked as kept, a later call with inKeep false does not weaken it, and
    // CancelAbort then leaves the aborting flags raised.
    owner->fAbortKept = owner->fAbortKept || inKeep;
    owner->SetAborting(true);
    for (const auto& component : owner->fComponentContexts)
        if (component)
            component->SetAborting(true);
    // Compiled code under way leaves its loops too.
    if (owner->fCompiled)
        owner->fCompiled->AbortContext(true);
    // Only the context that was called gets the error number, and an error already pending is not
    // overwritten, so the first cause stays visible.
    if (fError == 0)
        StoreError(ovak::kLangErr_Aborted);
}

void VDBLanguageContext_interpreted::CancelAbort()
{
    VDBLanguageContext_interpreted* owner = From(GetParentOwner());
    if (owner == nullptr)
        owner = this;
    // Only the abort error is cleared; another pending error stays. For a kept abort the error
    // number goes but the aborting flag remains, so the code still stops.
    const auto cancel = [owner](VDBLanguageContext_interpreted& ioContext) {
        if (ioContext.fError == ovak::kLangErr_Aborted)
            ioContext.StoreError(0);
        if (!owner->fAbortKept)
            ioContext.SetAborting(false);
    };
    cancel(*owner);
    for (const auto& component : owner->fComponentContexts)
        if (component)
            cancel(*component);
    // If this context was already handled as one of the owner's components, the second pass
    // changes nothing.
    if (this != owner)
        cancel(*this);
    // Compiled code is let go on only when the flag was really lowered above; after a kept abort
    // it stays aborted.
    if (owner->fCompiled && !owner->IsAborting())
        owner->fCompiled->AbortContext(false);
}

VDBLanguageContext_interpreted* VDBLanguageContext_interpreted::FromOtherServices(VDBLanguageServices* inServices)
{
    // The cast is checked at run time: services of another class, or a null pointer, give null.
    return dynamic_cast<VDBLanguageContext_interpreted*>(inServices);
}

int32_t VDBLanguageContext_interpreted::MoveErrorStack()
{
    ovak::VErrorContext& errors = ovak::VErrorContext::Current();
    // With nothing new on the task's stack, the earlier error number and fLastErrors stay as they
    // are.
    if (errors.IsEmpty())
        return fError;
    fLastErrors.clear();
    // GetNth counts from 1. The log gains a number for each error and keeps growing, while
    // fLastErrors holds just this batch. With three errors on the stack all three are logged, and
    // the third becomes the context's error.
    for (size_t i = 1; i <= errors.GetCount(); ++i) {
        fErrorLog.push_back(ovak::LanguageErrorNumberOf(*errors.GetNth(i)));
        fLastErrors.emplace_back(errors.GetNth(i));
    }
    // An SQL command's error carries the engine's code and names the
    // language error of the command: that is the number the code sees.
    StoreError(ovak::LanguageErrorNumberOf(*errors.GetNth(errors.GetCount())));
    // Emptied only after the errors were copied out. Left on the stack, they would be moved and
    // logged again at the next call.
    errors.Clear();
    return fError;
}

void VDBLanguageContext_interpreted::NoteFailedLine(const ovak::VString& inMethod, int32_t inLine,
                                                    const ovak::VString& inStatement, const ovak::VString& inCallers)
{
    if (!WouldNoteFailedLine())
        return;   // none, or the callee's line that failed first
    // The error number is stored with the place so that NewErrorReport can tell whether the place
    // belongs to the error it is asked about.
    fErrorSite.fError = fError;
    fErrorSite.fDepth = fDepth;
    fErrorSite.fMethod = inMethod;
    fErrorSite.fLine = inLine;
    fErrorSite.fStatement = inStatement;
    fErrorSite.fCallers = inCallers;
    for (const auto& error : fLastErrors) {
        // An error that already has a line was placed by an earlier, inner call, so its own place
        // is kept and only errors without one get this line.
        const ovak::VValueBag* bag = error->GetBagIfAny();
        if (bag != nullptr && bag->AttributeExists(ovak::VValueBag::StKey("line")))
            continue;
        error->SetString("method", inMethod);
        error->SetLong("line", inLine);
        error->SetString("statement", inStatement);
        if (!inCallers.IsEmpty())
            error->SetString("callers", inCallers);
    }
}

ovak::VErrorBase* VDBLanguageContext_interpreted::NewErrorReport(int32_t inError, const ovak::VString& inMethod) const
{
    const bool placed = fErrorSite.fError == inError && fErrorSite.fLine > 0;
    const ovak::VString& method = placed ? fErrorSite.fMethod : inMethod;
    const int32_t line = placed ? fErrorSite.fLine : 0;
    const ovak::VString statement = placed ? fErrorSite.fStatement : ovak::VString();
    auto* error = new ovak::VErrorBase(LanguageErrorCode(inError));
    ovak::VString message =
        ovak::MethodErrorReport(inError, method, line, statement, ovak::MethodErrorWords(inError, fLastErrors));
    if (placed && !fErrorSite.fCallers.IsEmpty()) {
        // "..., the words (called by the method "onStartup" at line 2)."
        if (message.GetLength() > 0 && message[message.GetLength() - 1] == '.')
            message.Truncate(message.GetLength() - 1);
        message += " (";
        message += fErrorSite.fCallers;
        message += ").";
    }
    // Both the readable message and the separate entries are filled in, so the place can be read
    // without parsing the text. The caller owns the new error.
    error->SetMessage(message);
    error->SetString("method", method);
    if (placed) {
        error->SetLong("line", line);
        error->SetString("statement", statement);
        if (!fErrorSite.fCallers.IsEmpty())
            error->SetString("callers", fErrorSite.fCallers);
    }
    return error;
}

void VDBLanguageContext_interpreted::ExecuteOnErrorCallback(int32_t inError)
{
    // While this is set, CheckFreeStackSlow accepts less free stack, so the error method can still
    // run after a stack-full error.
    fInOnError = true;
    fCaughtError = inError;
    // The pending error is cleared first so that the method starts clean, and its number stays
    // available in fCaughtError until the method has ended.
    StoreError(0);
    champvar_template<256> result;
    result.fKind = CV_Undefined;
    (void)ExecuteProjectMethod(fOnErrorMethod, 0, &result);
    // The method's result is not used, but it may own storage and has to be freed.
    DisposeCV(&result);
    fCaughtError = 0;
    fInOnError = false;
}

// Read once per thread; a plain value (1 until read), so that each check
// costs a load, not a call through the thread's initialisation guard.
constinit thread_local uintptr_t VDBLanguageContext_interpreted::sStackLow = 1;
// Starts at the highest address, so any stack address lies below it until CheckFreeStackSlow has
// put in the real floor for this thread.
constinit thread_local uintptr_t VDBLanguageContext_interpreted::sStackFloor = UINTPTR_MAX;
constinit thread_local ovak::VErrorContext* VDBLanguageContext_interpreted::sErrors = nullptr;

bool VDBLanguageContext_interpreted::CheckFreeStackSlow()
{
    uintptr_t low = sStackLow;
    if (low == 1) [[unlikely]] {
        low = sStackLow = ctx_ReadStackLow();
        // The floor is 65536 bytes above the lowest stack address. When that address is unknown
        // the floor is 0, which no address lies below, and the check then lets everything pass.
        sStackFloor = low == 0 ? 0 : low + 65536;
    }
    if (low == 0)
        return true;
    char here;
    // The address of a local variable stands for the current stack position. The stack grows
    // downward, so its distance to the lowest address is what remains.
    const uintptr_t free = reinterpret_cast<uintptr_t>(&here) - low;
    // With 50000 bytes left, ordinary code is refused while the error method may still run, since
    // it needs only 40960.
    const uintptr_t needed = fInOnError ? 40960 : 65536;
    if (free >= needed)
        return true;
    // The error is raised only when none is pending, so running out of stack does not hide an
    // earlier error; the answer is false in both cases.
    if (fError == 0) {
        ovak::RaiseLanguageError(ovak::kLangErr_StackFull);
        (void)CheckErrorStack();
    }
    return false;
}

void VDBLanguageContext_interpreted::CheckTaskThingsToDo()
{
    // Cooperative processes offer the run token once per line; the
    // scheduler hands it on only when the process's time slice is over, so
    // a line costs a clock read, not a switch. Preemptive processes never
    // yield here. Then the process serves what other processes asked of it
    // (pause, delay, abort).
    CheckTaskThingsToDo(CurrentTaskChecks());
}

// Collects the task, the process and the words to watch in one go, so a caller can use them for
// many lines without looking them up again. Preemptive tasks get no yielding task and so never
// yield in the check.
VDBLanguageContext_interpreted::TaskChecks VDBLanguageContext_interpreted::CurrentTaskChecks()
{
    TaskChecks checks;
    if (ovak::VTask* task = ovak::VTask::GetCurrent(); task != nullptr && !task->IsPreemptive()) {
        checks.fYieldingTask = task;
        checks.fSliceWord = &ovak::VSliceWatch::StateWord();
    }
    checks.fProcess = ovak::GetCurrent8ZTask();
    if (checks.fProcess != nullptr)
        checks.fRequestWord = &checks.fProcess->RequestWord();
    return checks;
}

void VDBLanguageContext_interpreted::CheckTaskThingsToDo(const TaskChecks& inChecks)
{
    // The scheduler hands the token on only once the time slice it set is
    // over: before then the line does not call it at all, and learns that
    // from the slice watch rather than from a clock.
    if (inChecks.fYieldingTask != nullptr && ovak::VSliceWatch::IsOver())
        ovak::VTaskMgr::Yield();
    // Served after the yield, so that a pause, delay or abort asked for by a process that ran
    // meanwhile takes effect at this same line.
    if (inChecks.fProcess != nullptr)
        inChecks.fProcess->CheckThingsToDo();
}

V8ZVariables* VDBLanguageContext_interpreted::MakeLocalsOfTop()
{
    // Needs at least one frame on the stack. A table the top frame already had is replaced, and
    // entries pointing into it are gone.
    std::unique_ptr<V8ZVariables>& locals = fStack[fDepth - 1].fLocals;
    locals = std::make_unique<V8ZVariables>();
    // Removals in every table must raise the context's one count, because remembered entry
    // pointers are checked against it.
    locals->ShareRemovalCount(&fVariableRemovals);
    fTopLocals = locals.get();
    return locals.get();
}

V8ZVariables* VDBLanguageContext_interpreted::GetCurrentLocals() const { return fTopLocals; }

V8ZVariables::Entry* VDBLanguageContext_interpreted::FindVariable(uint8_t inScope, const unsigned char* inName,
                                                                  bool inCreate)
{
    V8ZVariables* table = nullptr;
    switch (inScope) {
        case 0:
            table = LocalsOfTop(inCreate);
            break;
        case 1:
            table = &fProcess;
            break;
        case 2:
            table = InterprocessVariables(2);
            break;
        default:
            break;
    }
    // Reached for an unknown scope, for locals when no table is available, and for interprocess
    // variables in a preemptive process. In these cases nothing is created even when inCreate is
    // set.
    if (table == nullptr)
        return nullptr;
    return inCreate ? table->FindOrCreate(inName) : table->Find(inName);
}

V8ZVariables* VDBLanguageContext_interpreted::InterprocessVariables(uint8_t inScope) const
{
    // The interprocess variables belong to the cooperative processes, which
    // use them holding the run token: a preemptive process, on a thread of
    // its own, has none (it reads undefined and cannot assign one).
    return inScope == 2 && fRoot != nullptr && !fPreemptive ? &fRoot->GetInterprocessVariables() : nullptr;
}

V8ZVariables::Entry* VDBLanguageContext_interpreted::FindVariableInFrame(uint8_t inScope, const unsigned char* inName,
                                                                         uint32_t inFrameID, bool inCreate)
{
    // A frame ID matters only for locals. For other scopes, or with ID 0, the ordinary look-up in
    // the running frame's view is used.
    if (inScope != 0 || inFrameID == 0)
        return FindVariable(inScope, inName, inCreate);
    // Runs from the innermost frame outward: at depth 3 it visits 2, 1, 0, and at depth 0 it does
    // not run at all.
    for (size_t i = fDepth; i-- > 0;) {
        AStackDesc& frame = fStack[i];
        if (frame.fFrameID != inFrameID)
            continue;
        if (frame.fLocals == nullptr) {
            if (!inCreate)
                return nullptr;
            frame.fLocals = std::make_unique<V8ZVariables>();
            frame.fLocals->ShareRemovalCount(&fVariableRemovals);
            // fTopLocals mirrors the table of the top frame, so it has to follow when that frame
            // gets its first table here; a table made for an outer frame must not change it.
            if (i + 1 == fDepth)
                fTopLocals = frame.fLocals.get();
        }
        return inCreate ? frame.fLocals->FindOrCreate(inName) : frame.fLocals->Find(inName);
    }
    // The frame has ended, so a pointer to one of its locals finds nothing, and no variable is
    // created in some other frame instead.
    return nullptr;
}

bool VDBLanguageContext_interpreted::RemoveVariable(uint8_t inScope, const unsigned char* inName)
{
    // Only process variables can be removed this way; any other scope answers false and nothing
    // changes.
    return inScope == 1 && fProcess.Remove(inName);
}

bool VDBLanguageContext_interpreted::GetVariable(uint8_t inScope, const unsigned char* inName, uint32_t inOwnerID,
                                                 champvar_template<256>* outValue, uint16_t* outAttributes,
                                                 uint32_t* outStamp)
{
    // The owner of a local is the frame a pointer to it was made in (0:
    // the running frame).
    V8ZVariables::Entry* e = FindVariableInFrame(inScope, inName, inOwnerID, false);
    if (e == nullptr) {
        // A missing variable still fills the outputs the caller asked for: undefined kind,
        // fixed-kind attribute and stamp 0. The false result tells it apart from an existing
        // variable that is undefined.
        if (outValue != nullptr)
            outValue->fKind = CV_Undefined;
        if (outAttributes != nullptr)
            *outAttributes = kVarAttr_KindFixed;
        if (outStamp != nullptr)
            *outStamp = 0;
        return false;
    }
    if (outValue != nullptr)
        *outValue = e->fValue;   // shallow: the table keeps the storage
    // The dimmed state is kept apart from the attributes in the entry and is merged in only for
    // the caller.
    if (outAttributes != nullptr)
        *outAttributes = uint16_t(e->fAttributes | (e->fDimmed ? kVarAttr_Dimmed : 0));
    if (outStamp != nullptr)
        *outStamp = e->fStamp;
    return true;
}

int VDBLanguageContext_interpreted::SetVariable(uint8_t inScope, const unsigned char* inName, uint32_t inOwnerID,
                                                champvar_template<256>* ioValue, uint32_t inFlags, const bool* inDimmed,
                                                const uint32_t* inStamp)
{
    V8ZVariables::Entry* e = FindVariableInFrame(inScope, inName, inOwnerID, true);
    // There is no place for the variable, for instance because the frame has ended or a preemptive
    // process named an interprocess one. The value was not taken and still belongs to the caller.
    if (e == nullptr)
        return -1;
    return StoreVariable(e, ioValue, inFlags, inDimmed, inStamp);
}

int VDBLanguageContext_interpreted::AssignVariable(uint8_t inScope, const unsigned char* inName, uint32_t inOwnerID,
                                                   champvar_template<256>* ioValue, uint32_t inFlags)
{
    // One look-up serves the test for an array and the store.
    V8ZVariables::Entry* e = FindVariableInFrame(inScope, inName, inOwnerID, true);
    if (e == nullptr)
        return -1;
    if (IsNumericalKind(ioValue->fKind) && IsArrayKind(e->fValue.fKind)) {
        // A number given to an array variable selects that element.
        champvar_template<256> var = e->fValue;   // shallow: the array's own storage
        SetArrayCurrentIndex(var, int16_t(cv2long(ioValue)));
        // var shares the array's storage with the entry, so handing it over makes StoreVariable
        // take only the changed cell. Assigning 3 to an array thus selects element 3 and keeps the
        // elements.
        return StoreVariable(e, &var, inFlags | kCVSetHandOver, nullptr, nullptr);
    }
    return StoreVariable(e, ioValue, inFlags, nullptr, nullptr);
}

bool VDBLanguageContext_interpreted::ChangeVariableInPlace(uint8_t inScope, const unsigned char* inName,
                                                           uint32_t inOwnerID,
                                                           int32_t (*inChange)(champvar_template<256>&, void*, bool&),
                                                           void* inUserData, int32_t& outResult)
{
    // The entry is found once and changed where it lies: nothing runs
    // between the look-up and the change that could move it.
    V8ZVariables::Entry* e = FindVariableInFrame(inScope, inName, inOwnerID, false);
    if (e == nullptr)
        return false;
    // The return value only says whether the variable exists; the outcome of the change itself is
    // in outResult, which stays untouched when there is no variable.
    outResult = e->ChangeInPlace(inChange, inUserData);
    return true;
}

int VDBLanguageContext_interpreted::StoreVariable(V8ZVariables::Entry* e, champvar_template<256>* ioValue,
                                                  uint32_t inFlags, const bool* inDimmed, const uint32_t* inStamp)
{
    // The lowest flag bit counts as a change by itself, so the stamp goes up even when no value is
    // given.
    bool changed = (inFlags & 1u) != 0;
    if (ioValue != nullptr) {
        const uint8_t current = e->fValue.fKind;
        // Conversion needs a variable that already has a kind, a value of a different kind, and no
        // array on either side. An undefined variable simply takes the kind of the value.
        const bool convert = (inFlags & kCVSetConvert) != 0 && current != CV_Undefined && current != ioValue->fKind &&
                             !IsArrayKind(current) && !IsArrayKind(ioValue->fKind);
        // A handed-over value may be the variable's own storage changed in
        // place (a shallow copy from GetVariable whose array grew): then
        // only the cell is taken, the storage must not be freed first.
        const bool shared = EqualCVReferences(e->fValue, *ioValue);
        if (convert) {
            // The common assignment: a value of another kind goes into the
            // variable's kind when it converts; one that does not (a number
            // for a text) is refused by a declared variable and taken with
            // its own kind by any other.
            const bool declared = (e->fAttributes & kVarAttr_KindFixed) != 0;
            // A refused value returns before the dimmed state and the stamp are touched.
            if (const int err = DataSourceSetValue(&e->fValue, ioValue, !declared, inFlags); err != kCV_OK)
                return err;
        } else if ((inFlags & kCVSetHandOver) != 0) {
            if (!shared)
                DisposeCV(&e->fValue);
            e->fValue = *ioValue;
            // The variable owns the storage now. Marking the source undefined keeps the caller
            // from freeing it a second time when it disposes of its cell.
            ioValue->fKind = CV_Undefined;
        } else if (!copycv(ioValue, &e->fValue)) {
            return kCV_NoMemory;
        }
        e->fValue.fSpare = 0;
        changed = true;
    }
    if (inDimmed != nullptr && *inDimmed != e->fDimmed) {
        e->fDimmed = *inDimmed;
        changed = true;
    }
    // A stamp given by the caller is stored as it is, changed or not. Otherwise the stamp rises
    // once per call: from 4 to 5 even when both value and dimmed state changed.
    if (inStamp != nullptr)
        e->fStamp = *inStamp;
    else if (changed)
        ++e->fStamp;
    return 0;
}
