// The interpreted context: variables by scope, the call stack, the error
// state read back from the task's error stack, the free-stack guard and the
// entry points that run project methods and commands.
#include "interpreter/VDBLanguageContext_interpreted.h"
#include "interpreter/VDebugLogger.h"
#include "interpreter/VInterpreterDebug.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "interpreter/V8ZScheduler.h"
#include "interpreter/V8ZTask.h"
#include "interpreter/VCodeDescriptor.h"
#include "interpreter/VContextDatabaseCalls.h"
#include "interpreter/VContextCalls.h"
#include "interpreter/V8ZFileManagerHold.h"
#include "interpreter/VDBLanguageRoot.h"
#include "interpreter/VDBLanguageRoot_compiled.h"
#include "interpreter/VExpressionEvaluator.h"
#include "interpreter/VInterpreterLoop.h"
#include "interpreter/VMethodForm.h"
#include "values/context/VLanguageErrors.h"
#include "language/definition/VLegacyLanguage.h"
#include "platform/core/VError.h"
#include "platform/ipc/VSliceWatch.h"
#include "platform/ipc/VTask.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/calling/VTableParams.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDatabaseAccess.h"

namespace {

// The lowest address of the calling thread's stack (0 when unknown).
[[gnu::noinline]] uintptr_t ctx_ReadStackLow()
{
    // The attribute object is filled for the calling thread, so the answer holds for that thread
    // alone and must not be handed to another one.
    pthread_attr_t attr;
    uintptr_t result = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* addr = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &addr, &size) == 0)
            result = reinterpret_cast<uintptr_t>(addr);
        // Destroyed whenever the attributes were obtained, even if the stack query failed; result
        // then stays 0, which the free-stack guard takes as "unknown".
        pthread_attr_destroy(&attr);
    }
    return result;
}

}  // namespace

// A process's own context. A null root is allowed: the system variables exist then, but nothing is
// registered and the assertion flag keeps its default.
VDBLanguageContext_interpreted::VDBLanguageContext_interpreted(VDBLanguageRoot* inRoot) : fRoot(inRoot)
{
    // Shared before the first variable is created, so that the process table and the locals tables
    // made later report removals to one counter. FindOKEntrySlow stores that counter with the
    // entry it caches.
    fProcess.ShareRemovalCount(&fVariableRemovals);
    SetServices(this);
    InitSystemVariables();
    if (fRoot != nullptr) {
        fAssertionsEnabled.store(fRoot->GetAssertEnabled(), std::memory_order_release);
        fRoot->RegisterLanguageContext(this, &fContextID);
        ResetHasActiveDebugLogger();
    }
}

// A component's context inside a process. It has variables and a registration of its own, while
// the debug log states, the process slots and the abort state are reached through the owner.
VDBLanguageContext_interpreted::VDBLanguageContext_interpreted(VDBLanguageRoot* inRoot,
                                                               VDBLanguageContext_interpreted* inOwner)
    : VDBLanguageContext(inOwner), fRoot(inRoot), fOwnerContext(inOwner)
{
    // A component's context made while its process aborts aborts as well.
    fAborting = inOwner != nullptr && inOwner->fAborting;
    fProcess.ShareRemovalCount(&fVariableRemovals);
    SetServices(this);
    InitSystemVariables();
    if (fRoot != nullptr) {
        fAssertionsEnabled.store(fRoot->GetAssertEnabled(), std::memory_order_release);
        fRoot->RegisterLanguageContext(this, &fContextID);
        ResetHasActiveDebugLogger();
    }
}

void VDBLanguageContext_interpreted::SetDebugLogger(VDebugLogger* inLogger)
{
    // The first logger stays: a later call with another one is ignored, as is null. The reference
    // taken below is given back by the destructor.
    if (inLogger == nullptr || fDebugLogger.load(std::memory_order_acquire) != nullptr)
        return;
    inLogger->Retain();
    // Published with release order after Retain, so a reader that loads the pointer with acquire
    // order sees a logger that is already held.
    fDebugLogger.store(inLogger, std::memory_order_release);
    ResetHasActiveDebugLogger();
}

VDebugLogger* VDBLanguageContext_interpreted::GetActiveDebugLogger() const
{
    // The nearest open log wins: this context's own, then its owner's, then the one of the root's
    // owner. A logger that is set but closed is passed over in the first two steps.
    if (VDebugLogger* own = GetDebugLogger(); own != nullptr && own->IsOpen())
        return own;
    if (fOwnerContext != nullptr) {
        if (VDebugLogger* outer = fOwnerContext->GetDebugLogger(); outer != nullptr && outer->IsOpen())
            return outer;
    }
    // This last candidate is returned without a test that it is open, which is why
    // ResetHasActiveDebugLogger asks IsOpen once more.
    return fRoot != nullptr ? fRoot->GetParentOwner()->GetDebugLogger() : nullptr;
}

void VDBLanguageContext_interpreted::ResetHasActiveDebugLogger()
{
    const VDebugLogger* active = GetActiveDebugLogger();
    // A snapshot for the cheap test made before commands and methods are logged. It does not
    // follow a logger that opens or closes later; this method has to run again for that.
    fHasActiveDebugLogger.store(active != nullptr && active->IsOpen(), std::memory_order_relaxed);
}

void VDBLanguageContext_interpreted::PushDebugLoggerState(VDebugLoggerInfo* inEntry)
{
    // The states of a process form one stack, kept in the owner, so a push made in a component's
    // context can be popped from the process's own.
    VDBLanguageContext_interpreted* owner = fOwnerContext != nullptr ? fOwnerContext : this;
    // A null entry is pushed as well, so that each push has its pop; it just carries no reference.
    if (inEntry != nullptr)
        inEntry->Retain();
    owner->fDebugLogEntries.push_back(inEntry);
}

VDebugLoggerInfo* VDBLanguageContext_interpreted::PopDebugLoggerState()
{
    VDBLanguageContext_interpreted* owner = fOwnerContext != nullptr ? fOwnerContext : this;
    // Null comes back both for an empty stack and for a null entry; CountDebugLoggerStates tells
    // the two apart.
    if (owner->fDebugLogEntries.empty())
        return nullptr;
    // The reference taken by the push passes to the caller, who has to release it.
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
    // Asking again is harmless: the existing debug context is kept, along with the process it was
    // given first.
    if (fDebug)
        return true;
    // Component contexts, preemptive processes and roots without a debugger get no debug context,
    // so callers must accept false as a normal answer.
    if (fOwnerContext != nullptr || fPreemptive || fRoot == nullptr || fRoot->GetDebugger() == nullptr)
        return false;
    fDebug.reset(fRoot->GetDebugger()->CreateDebugContext(this));
    if (fDebug)
        fDebug->SetProcess(inProcess);
    return fDebug != nullptr;
}

const std::atomic<int32_t>* VDBLanguageContext_interpreted::DebugWord() const
{
    const IInterpDebugContext* debug = GetDebugContext();
    // Without a debug context the address of a constant idle word is returned, so the caller can
    // read through the pointer without a null test. The other address lies inside the debug
    // context and ends with it.
    return debug != nullptr ? &debug->fCheckWord : &TaskChecks::kNoRequests;
}

VDBLanguageContext_interpreted* VDBLanguageContext_interpreted::GetContextForRoot(VDBLanguageRoot* inRoot)
{
    // The search starts from the owner even when called on a component's context, so contexts are
    // not nested deeper than one level and a component shares the same siblings.
    VDBLanguageContext_interpreted* owner = From(GetParentOwner());
    if (owner == nullptr || inRoot == nullptr || owner->fRoot == nullptr)
        return nullptr;
    // A component calling back into the host gets the process's own context, with its process
    // variables, rather than a second one.
    if (inRoot == owner->fRoot)
        return owner;
    const std::vector<VDBLanguageRoot*>& components = owner->fRoot->GetLinkedComponents();
    auto it = std::find(components.begin(), components.end(), inRoot);
    if (it == components.end())
        return nullptr;
    // The contexts run parallel to the list of linked components: the component at index 2 has its
    // context in slot 2, made at the first call that needs it.
    const size_t index = size_t(it - components.begin());
    if (owner->fComponentContexts.size() <= index)
        owner->fComponentContexts.resize(components.size());
    std::unique_ptr<VDBLanguageContext_interpreted>& slot = owner->fComponentContexts[index];
    // The root is compared because the list may have changed. If it was A, B and is now B alone,
    // slot 0 still holds A's context; it is replaced by a new one for B, and A's variables in this
    // process end with it.
    if (!slot || slot->fRoot != inRoot)
        slot = std::make_unique<VDBLanguageContext_interpreted>(inRoot, owner);
    return slot.get();
}

int32_t VDBLanguageContext_interpreted::ExecuteLinkedMethod(const ovak::VString& inName,
                                                            const ovak::VString& inFrameName, int32_t inCount,
                                                            champvar_template<256>* ioCells)
{
    // inName finds the method, inFrameName is what the call stack shows. The look-up returns
    // retained tokens and the root they belong to, hence a Release on both ways out.
    VDBLanguageRoot* owner = nullptr;
    V8ZTokens* tokens = fRoot != nullptr ? fRoot->RetainLinkedMethod(inName, &owner) : nullptr;
    VDBLanguageContext_interpreted* target = tokens != nullptr ? GetContextForRoot(owner) : nullptr;
    // An unknown method and a root for which no context can be had end the same way, with the
    // error raised in the calling context.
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
    // Cleared once the result is safe in err, so the failure is held by the caller and does not
    // linger in the component's context.
    target->SetError(0);
    tokens->Release();
    return err;
}

namespace {

// A process variable set to a value and given a frozen kind.
void ctx_SetFrozen(V8ZVariables& ioTable, const char* inName, const champvar_template<256>& inValue)
{
    // The tables take names as a length byte followed by the characters: "OK" becomes 2, 'O', 'K'.
    // The names passed here must be shorter than 256 bytes for the length to fit.
    unsigned char name[256];
    name[0] = uint8_t(std::strlen(inName));
    std::memcpy(name + 1, inName, name[0]);
    V8ZVariables::Entry* e = ioTable.FindOrCreate(name);
    if (e == nullptr)
        return;
    DisposeCV(&e->fValue);
    // The entry takes over the storage of inValue, a plain copy of the cell; the caller must not
    // dispose of it afterwards.
    e->fValue = inValue;
    e->fAttributes |= kVarAttr_KindFixed;
    // The stamp moves with each new value, so whoever remembered the old one can tell that the
    // variable changed.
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

}  // namespace

void VDBLanguageContext_interpreted::InitSystemVariables()
{
    // The system variables exist from the start and have a fixed kind, so later code can look them
    // up and convert to that kind. The setters still cope with a missing one, since a process
    // variable can be removed.
    ctx_SetFrozen(fProcess, "OK", ctx_Long(0));
    champvar_template<256> empty{};
    empty.fKind = CV_Undefined;
    (void)VStringToCV(ovak::VString(), &empty);
    ctx_SetFrozen(fProcess, "Document", empty);
    // The same 9 and 13 are the fallbacks in GetImportDelimiters; change them together.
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
    // Computed at the first call and shared by all contexts, since the ID is derived from the name
    // and not from a table.
    static const uint32_t kID = V8ZVariables::NameID(kName);
    return ioTable.FindByID(kID, kName, false);
}

}   // namespace

V8ZVariables::Entry* VDBLanguageContext_interpreted::FindOKEntrySlow()
{
    V8ZVariables::Entry* e = ctx_FindOK(fProcess);
    // The pointer is cached with the removal count of this moment. A different count later means
    // that a variable went away and the pointer may be stale.
    fOKEntry = e;
    fOKSeen = fVariableRemovals;
    return e;
}

void VDBLanguageContext_interpreted::SetOKVariableSlow(V8ZVariables::Entry* e, bool inOK)
{
    // OK is 1 or 0, stored as a long unless the variable holds another kind by now.
    champvar_template<256> value = ctx_Long(inOK ? 1 : 0);
    // The variable was removed: it is made again with its fixed kind.
    if (e == nullptr) {
        ctx_SetFrozen(fProcess, "OK", value);
        return;
    }
    champvar_template<256> converted{};
    converted.fKind = CV_Undefined;
    // The value follows the kind the variable has. If it cannot be converted, the long itself is
    // stored, so the outcome of the command is not lost.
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
    // Greater than zero counts as true: 1 and 5 do, 0 and -1 do not. A missing variable or a value
    // that does not convert to a number reads as false.
    return e != nullptr && CVToLong(e->fValue, &v, true, nullptr) && v > 0;
}

void VDBLanguageContext_interpreted::SetDocumentVariable(const ovak::VString& inPath)
{
    champvar_template<256> text{};
    text.fKind = CV_Undefined;
    // The text is built before the variable is touched, so a failure leaves the previous path in
    // place.
    if (VStringToCV(inPath, &text) != 0)
        return;
    V8ZVariables::Entry* e = ctx_Find(fProcess, "Document");
    if (e == nullptr) {
        ctx_SetFrozen(fProcess, "Document", text);
        return;
    }
    DisposeCV(&e->fValue);
    // The entry takes over the text's storage. No conversion is made here, unlike for OK: the
    // variable becomes a text whatever it held before.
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
        // One byte of the number is used: 265 gives 9, and -1 gives 255.
        return (unsigned short)(uint32_t(v) & 0xFFu);
    };
    if (outField != nullptr)
        *outField = read("FldDelimit", 9);
    if (outRecord != nullptr)
        *outRecord = read("RecDelimit", 13);
}

VDBLanguageContext_interpreted::~VDBLanguageContext_interpreted()
{
    // The debug context goes first: it forgets the runs it registered.
    fDebug.reset();
    // The nested contexts of the components end before the process's own.
    fComponentContexts.clear();
    // Unregistered after the nested contexts are gone, since their own destructors do the same
    // with their roots. A context made without a root was not registered.
    if (fRoot != nullptr)
        fRoot->UnregisterLanguageContext(this);
    // States still on the stack were pushed without a matching pop; their references are given
    // back here.
    for (VDebugLoggerInfo* entry : fDebugLogEntries) {
        if (entry != nullptr)
            entry->Release();
    }
    // The exchange empties the pointer before the release, so the logger is released once and a
    // later load finds null.
    if (VDebugLogger* logger = fDebugLogger.exchange(nullptr))
        logger->Release();
    // The registry of database contexts names this context: let it go with it.
    ctxdb_ContextEnds(this);
    // So do the process's named sets and selections (those of the process
    // that owns this context go with that one).
    if (GetParentOwner() == this) {
        // For a component's context this is skipped: the process goes on, and its lists and open
        // documents with it.
        ctxdb_ForgetProcessLists(this);
        // A preemptive process's open documents close with it.
        Forget8ZFileManagerOfProcess(this);
    }
}

VDBLanguageContext_interpreted::ProcessSlots& VDBLanguageContext_interpreted::GetProcessSlots()
{
    // A process has one set of slots, held by its owner, so a component sees the same XML manager,
    // settings and environment variables as the host. If the owner is no interpreted context, the
    // context's own slots serve.
    VDBLanguageContext_interpreted* owner = From(GetParentOwner());
    return owner != nullptr ? owner->fProcessSlots : fProcessSlots;
}

VDBLanguageContext_interpreted::ProcessSlots::XMLManagerSlot::~XMLManagerSlot()
{
    if (ovak::IRefCountable* manager = fManager.exchange(nullptr, std::memory_order_acq_rel))
        manager->Release();
}

ovak::IRefCountable* VDBLanguageContext_interpreted::GetXMLManager(ovak::IRefCountable* (*inCreate)())
{
    // The pointer returned belongs to the slot: the caller gets no reference of its own and must
    // retain it to keep it beyond the process's context.
    std::atomic<ovak::IRefCountable*>& slot = GetProcessSlots().fXMLManager.fManager;
    ovak::IRefCountable* manager = slot.load(std::memory_order_acquire);
    // A null inCreate makes this a plain query, which may answer null.
    if (manager != nullptr || inCreate == nullptr)
        return manager;
    ovak::IRefCountable* made = inCreate();
    if (made == nullptr)
        return nullptr;
    ovak::IRefCountable* expected = nullptr;
    // Two callers may both find the slot empty and both create a manager. The exchange lets one
    // in; for the other it fails and writes the winner into expected.
    if (slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
        return made;
    made->Release();   // another caller published first
    return expected;
}

ovak::VObject* VDBLanguageContext_interpreted::GetXMLSettings(ovak::VObject* (*inCreate)())
{
    ProcessSlots& slots = GetProcessSlots();
    // Plain ownership without atomics, unlike the manager above, so this is for the process's own
    // task. When inCreate returns null the slot stays empty and the next call tries again.
    if (!slots.fXMLSettings && inCreate != nullptr)
        slots.fXMLSettings.reset(inCreate());
    return slots.fXMLSettings.get();
}

ovak::VEnvironmentVariables* VDBLanguageContext_interpreted::GetEnvironmentVariables()
{
    ProcessSlots& slots = GetProcessSlots();
    // Made at first use and adopted, so the slot holds the single initial reference; the pointer
    // returned is not retained for the caller.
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
    // An abort concerns the whole process, so it is recorded in the owner and spread from there,
    // whichever context received it.
    VDBLanguageContext_interpreted* owner = From(GetParentOwner());
    if (owner == nullptr)
        owner = this;
    // Once an abort is to be kept, a later call with false does not weaken it.
    owner->fAbortKept = owner->fAbortKept || inKeep;
    owner->fAborting = true;
    // Each context has its own flag, so a component that is running must be marked too or its code
    // would carry on.
    for (const auto& component : owner->fComponentContexts)
        if (component)
            component->fAborting = true;
    // Compiled code under way leaves its loops too.
    if (owner->fCompiled)
        owner->fCompiled->AbortContext(true);
    // An error already present stays, since it tells more than the abort does. The other contexts
    // get the flag alone.
    if (fError == 0)
        fError = ovak::kLangErr_Aborted;
}

void VDBLanguageContext_interpreted::CancelAbort()
{
    VDBLanguageContext_interpreted* owner = From(GetParentOwner());
    if (owner == nullptr)
        owner = this;
    // Takes back the abort's error number and leaves any other error. The flag itself is cleared
    // unless the abort is kept: after Abort(true), a cancel resets the error to 0 and the context
    // is still aborting.
    const auto cancel = [owner](VDBLanguageContext_interpreted& ioContext) {
        if (ioContext.fError == ovak::kLangErr_Aborted)
            ioContext.fError = 0;
        if (!owner->fAbortKept)
            ioContext.fAborting = false;
    };
    cancel(*owner);
    for (const auto& component : owner->fComponentContexts)
        if (component)
            cancel(*component);
    // Covers a context that is not in the owner's list. For one that is, the second pass changes
    // nothing.
    if (this != owner)
        cancel(*this);
    // Tested after the owner was handled: compiled code is released only if the abort is really
    // over, and goes on leaving its loops when it is kept.
    if (owner->fCompiled && !owner->fAborting)
        owner->fCompiled->AbortContext(false);
}

VDBLanguageContext_interpreted* VDBLanguageContext_interpreted::FromOtherServices(VDBLanguageServices* inServices)
{
    // Null when the services are not those of an interpreted context, or when inServices is null.
    return dynamic_cast<VDBLanguageContext_interpreted*>(inServices);
}

int32_t VDBLanguageContext_interpreted::MoveErrorStack()
{
    ovak::VErrorContext& errors = ovak::VErrorContext::Current();
    // An empty stack does not mean success: an error taken over earlier, or set directly as Abort
    // does, stays until SetError clears it.
    if (errors.IsEmpty())
        return fError;
    // The last errors are replaced by this batch, while the error log keeps growing across
    // batches.
    fLastErrors.clear();
    // The stack counts from 1, so the loop includes GetCount().
    for (size_t i = 1; i <= errors.GetCount(); ++i) {
        fErrorLog.push_back(ovak::LanguageErrorNumber(errors.GetNth(i)->GetError()));
        fLastErrors.emplace_back(errors.GetNth(i));
    }
    // The most recent error gives the context's number; with 54 and then 59 on the stack, fError
    // becomes 59 and both are logged. It has to be read before the stack is cleared.
    fError = ovak::LanguageErrorNumber(errors.GetLastErrorCode());
    errors.Clear();
    return fError;
}

void VDBLanguageContext_interpreted::ExecuteOnErrorCallback(int32_t inError)
{
    // While this is set, CheckFreeStackSlow asks for less free stack, so the handler can still run
    // after a stack-full error.
    fInOnError = true;
    fCaughtError = inError;
    // The handler's code needs a clean error state to run. The number it was called for stays
    // readable in fCaughtError until it returns.
    fError = 0;
    champvar_template<256> result;
    result.fKind = CV_Undefined;
    (void)ExecuteProjectMethod(fOnErrorMethod, 0, &result);
    DisposeCV(&result);
    fCaughtError = 0;
    // fError is left as the handler's run ended, so an error inside the handler is still there for
    // the caller to deal with.
    fInOnError = false;
}

// Read once per thread; a plain value (1 until read), so that each check
// costs a load, not a call through the thread's initialisation guard.
constinit thread_local uintptr_t VDBLanguageContext_interpreted::sStackLow = 1;
// Starts at the highest address, which no stack address exceeds. The slow check replaces it with
// the lowest address plus 65536, or with 0 when the stack's bounds are unknown.
constinit thread_local uintptr_t VDBLanguageContext_interpreted::sStackFloor = UINTPTR_MAX;
constinit thread_local ovak::VErrorContext* VDBLanguageContext_interpreted::sErrors = nullptr;

bool VDBLanguageContext_interpreted::CheckFreeStackSlow()
{
    uintptr_t low = sStackLow;
    // 1 marks a thread that has not read its bounds yet; 0 means they could not be read, and then
    // the guard lets every call through.
    if (low == 1) [[unlikely]] {
        low = sStackLow = ctx_ReadStackLow();
        sStackFloor = low == 0 ? 0 : low + 65536;
    }
    if (low == 0)
        return true;
    // The address of a local stands for the current stack position. The stack grows downwards, so
    // the distance to the lowest address is what is left.
    char here;
    const uintptr_t free = reinterpret_cast<uintptr_t>(&here) - low;
    // With 49152 bytes left an ordinary call is refused, while one made inside the error handler
    // still passes, its limit being 40960.
    const uintptr_t needed = fInOnError ? 40960 : 65536;
    if (free >= needed)
        return true;
    // Raised if no error is pending, so deeper calls unwinding do not pile up more. Either way
    // fError is not zero afterwards, and the callers return it.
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

VDBLanguageContext_interpreted::TaskChecks VDBLanguageContext_interpreted::CurrentTaskChecks()
{
    // Gathered once so that a loop over many lines need not look up the task and process each
    // time. It holds for the calling task and must not be used by another.
    TaskChecks checks;
    // Left null for a preemptive task, or outside any task, and that null is what keeps
    // CheckTaskThingsToDo from yielding.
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
    // Done after the yield, so a request that another process made during its turn is served
    // before the next line runs.
    if (inChecks.fProcess != nullptr)
        inChecks.fProcess->CheckThingsToDo();
}

void VDBLanguageContext_interpreted::PushFrame(cctLink* inLink, const ovak::VString& inName,
                                              ovak::VCodeDescriptor* inDescriptor)
{
    // The frame pushed becomes fStack[fDepth - 1], which is the top frame throughout this class.
    PushFrameNamed(inLink, inName, inDescriptor);
    AStackDesc& d = fStack[fDepth - 1];
    // The frame gets its own copy of the name and no borrowed pointer, so inName may end before
    // the frame does.
    d.fMethodName = inName;
    d.fBorrowedName = nullptr;
}

void VDBLanguageContext_interpreted::PushFrameNamed(cctLink* inLink, const ovak::VString& inName,
                                                    ovak::VCodeDescriptor* inDescriptor)
{
    PushFrameInline(inLink, inName, inDescriptor);
}

void VDBLanguageContext_interpreted::PopFrame() { PopFrameInline(); }

V8ZVariables* VDBLanguageContext_interpreted::MakeLocalsOfTop()
{
    // Needs at least one frame. A table already there is replaced, and its variables and the
    // pointers to its entries end with it.
    std::unique_ptr<V8ZVariables>& locals = fStack[fDepth - 1].fLocals;
    locals = std::make_unique<V8ZVariables>();
    // A table left out of the shared count could lose a variable without the cached entries being
    // checked again.
    locals->ShareRemovalCount(&fVariableRemovals);
    return locals.get();
}

V8ZVariables* VDBLanguageContext_interpreted::GetCurrentLocals() const
{
    // Null has two meanings: no method is running, or the top frame has not needed any local so
    // far.
    return fDepth == 0 ? nullptr : fStack[fDepth - 1].fLocals.get();
}

V8ZVariables::Entry* VDBLanguageContext_interpreted::FindVariable(uint8_t inScope, const unsigned char* inName,
                                                                  bool inCreate)
{
    V8ZVariables* table = nullptr;
    // 0 is the top frame's locals, 1 the process's variables, 2 the interprocess variables of the
    // root. Any other scope, or 2 without a root, gives null even when creation is asked for.
    switch (inScope) {
        case 0:
            table = LocalsOfTop(inCreate);
            break;
        case 1: table = &fProcess; break;
        case 2: table = fRoot != nullptr ? &fRoot->GetInterprocessVariables() : nullptr; break;
        default: break;
    }
    if (table == nullptr)
        return nullptr;
    return inCreate ? table->FindOrCreate(inName) : table->Find(inName);
}

V8ZVariables* VDBLanguageContext_interpreted::InterprocessVariables(uint8_t inScope) const
{
    return inScope == 2 && fRoot != nullptr ? &fRoot->GetInterprocessVariables() : nullptr;
}

V8ZVariables::Entry* VDBLanguageContext_interpreted::FindVariableInFrame(uint8_t inScope, const unsigned char* inName,
                                                                         uint32_t inFrameID, bool inCreate)
{
    // A frame ID matters for locals alone, and 0 stands for the top frame; both cases take the
    // ordinary look-up.
    if (inScope != 0 || inFrameID == 0)
        return FindVariable(inScope, inName, inCreate);
    // From the top frame down, since the one wanted is usually near. The decrement inside the test
    // lets the unsigned index stop after 0: with a depth of 3 it visits 2, 1, 0.
    for (size_t i = fDepth; i-- > 0;) {
        AStackDesc& frame = fStack[i];
        if (frame.fFrameID != inFrameID)
            continue;
        if (frame.fLocals == nullptr) {
            // A mere query does not create a table; a frame without locals simply has no such
            // variable.
            if (!inCreate)
                return nullptr;
            frame.fLocals = std::make_unique<V8ZVariables>();
            frame.fLocals->ShareRemovalCount(&fVariableRemovals);
        }
        return inCreate ? frame.fLocals->FindOrCreate(inName) : frame.fLocals->Find(inName);
    }
    // The frame has ended. Null is returned even with inCreate, so the variable is not made in
    // some other frame by mistake.
    return nullptr;
}

bool VDBLanguageContext_interpreted::RemoveVariable(uint8_t inScope, const unsigned char* inName)
{
    // Process variables are the one scope from which a name can be removed; for the others this
    // reports false and changes nothing.
    return inScope == 1 && fProcess.Remove(inName);
}

bool VDBLanguageContext_interpreted::GetVariable(uint8_t inScope, const unsigned char* inName, uint32_t,
                                                 champvar_template<256>* outValue, uint16_t* outAttributes,
                                                 uint32_t* outStamp)
{
    V8ZVariables::Entry* e = FindVariable(inScope, inName, false);
    // The outputs are filled in for a missing variable too, so a caller that ignores the result
    // still reads an undefined value and a stamp of 0.
    if (e == nullptr) {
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
    // The dimmed state is a field of its own in the entry and is merged into the bits on the way
    // out.
    if (outAttributes != nullptr)
        *outAttributes = uint16_t(e->fAttributes | (e->fDimmed ? kVarAttr_Dimmed : 0));
    if (outStamp != nullptr)
        *outStamp = e->fStamp;
    return true;
}

int VDBLanguageContext_interpreted::SetVariable(uint8_t inScope, const unsigned char* inName, uint32_t,
                                                champvar_template<256>* ioValue, uint32_t inFlags,
                                                const bool* inDimmed, const uint32_t* inStamp)
{
    V8ZVariables::Entry* e = FindVariable(inScope, inName, true);
    // -1 when there is no table for the scope or the entry could not be made. An unknown name is
    // not an error here, since it is created.
    if (e == nullptr)
        return -1;
    return StoreVariable(e, ioValue, inFlags, inDimmed, inStamp);
}

int VDBLanguageContext_interpreted::AssignVariable(uint8_t inScope, const unsigned char* inName, uint32_t,
                                                   champvar_template<256>* ioValue, uint32_t inFlags)
{
    // One look-up serves the test for an array and the store.
    V8ZVariables::Entry* e = FindVariable(inScope, inName, true);
    if (e == nullptr)
        return -1;
    if (IsNumericalKind(ioValue->fKind) && IsArrayKind(e->fValue.fKind)) {
        // A number given to an array variable selects that element.
        champvar_template<256> var = e->fValue;   // shallow: the array's own storage
        SetArrayCurrentIndex(var, int16_t(cv2long(ioValue)));
        // The hand-over gives the changed cell back. StoreVariable sees that it refers to the
        // variable's own storage and so takes the cell without freeing the array.
        return StoreVariable(e, &var, inFlags | kCVSetHandOver, nullptr, nullptr);
    }
    return StoreVariable(e, ioValue, inFlags, nullptr, nullptr);
}

bool VDBLanguageContext_interpreted::ChangeVariableInPlace(uint8_t inScope, const unsigned char* inName, uint32_t,
                                                           int32_t (*inChange)(champvar_template<256>&, void*, bool&),
                                                           void* inUserData, int32_t& outResult)
{
    // The entry is found once and changed where it lies: nothing runs
    // between the look-up and the change that could move it.
    V8ZVariables::Entry* e = FindVariable(inScope, inName, false);
    // False means that the variable does not exist, and it is not created. How the change itself
    // went is reported in outResult.
    if (e == nullptr)
        return false;
    outResult = e->ChangeInPlace(inChange, inUserData);
    return true;
}

int VDBLanguageContext_interpreted::StoreVariable(V8ZVariables::Entry* e, champvar_template<256>* ioValue,
                                                  uint32_t inFlags, const bool* inDimmed, const uint32_t* inStamp)
{
    // The lowest flag bit asks for a new stamp even if neither a value nor a dimmed state is
    // stored.
    bool changed = (inFlags & 1u) != 0;
    if (ioValue != nullptr) {
        const uint8_t current = e->fValue.fKind;
        // A conversion is made when asked for and when the variable already has another kind. An
        // undefined variable takes the new kind as it is, and arrays are not converted in either
        // direction.
        const bool convert = (inFlags & kCVSetConvert) != 0 && current != CV_Undefined && current != ioValue->fKind &&
                             !IsArrayKind(current) && !IsArrayKind(ioValue->fKind);
        // A handed-over value may be the variable's own storage changed in
        // place (a shallow copy from GetVariable whose array grew): then
        // only the cell is taken, the storage must not be freed first.
        const bool shared = EqualCVReferences(e->fValue, *ioValue);
        if (convert) {
            champvar_template<256> converted;
            // Converted into a cell of its own before anything is disposed of, so a refusal leaves
            // both the variable and the given value intact.
            if (!copycv_adjustetype_uninitialized(ioValue, &converted, current, 0, 0))
                return kCV_BadKind;
            // The handed-over source is no longer needed once converted. If it shares the
            // variable's storage, the next line frees that storage, and freeing it here as well
            // would do so twice.
            if ((inFlags & kCVSetHandOver) != 0 && !shared)
                DisposeCV(ioValue);
            DisposeCV(&e->fValue);
            e->fValue = converted;
        } else if ((inFlags & kCVSetHandOver) != 0) {
            if (!shared)
                DisposeCV(&e->fValue);
            e->fValue = *ioValue;
            // The variable owns the storage from here on; emptying the source cell keeps the
            // caller's later DisposeCV from freeing it.
            ioValue->fKind = CV_Undefined;
        } else if (!copycv(ioValue, &e->fValue)) {
            return kCV_NoMemory;
        }
        // Cleared so that nothing the source cell carried in this field stays with the variable.
        e->fValue.fSpare = 0;
        changed = true;
    }
    // A null pointer leaves the dimmed state alone; an equal state does not count as a change.
    if (inDimmed != nullptr && *inDimmed != e->fDimmed) {
        e->fDimmed = *inDimmed;
        changed = true;
    }
    // A stamp given by the caller is stored as it is, even for a changed value. Otherwise 7
    // becomes 8 on a change and stays 7 without one.
    if (inStamp != nullptr)
        e->fStamp = *inStamp;
    else if (changed)
        ++e->fStamp;
    return 0;
}

calcblock* VDBLanguageContext_interpreted::GetExecutingBlock() const
{
    // Null when nothing runs or when the top frame has no link, so callers must test the result.
    return fDepth != 0 && fStack[fDepth - 1].fLink != nullptr ? fStack[fDepth - 1].fLink->fBlock : nullptr;
}

calcblock* VDBLanguageContext_interpreted::GetFrameBlock(uint32_t inFrameID) const
{
    for (const AStackDesc& frame : GetFrames()) {
        // The search ends at the frame with this ID even if it has no link; the block of another
        // frame would be the wrong one.
        if (frame.fFrameID == inFrameID)
            return frame.fLink != nullptr ? frame.fLink->fBlock : nullptr;
    }
    return nullptr;
}

int VDBLanguageContext_interpreted::ExecuteFormula(calcrec** inFormula, champvar_template<256>* outResult)
{
    return ExecuteFormulaWithParameters(inFormula, outResult, 0, nullptr);
}

int VDBLanguageContext_interpreted::ExecuteFormulaWithParameters(calcrec** inFormula,
                                                                 champvar_template<256>* outResult, int32_t inCount,
                                                                 champvar_template<256>* inCells)
{
    // No formula is no error: 0 is returned and outResult keeps what it held.
    if (inFormula == nullptr)
        return 0;
    calcblock block(this);
    if (inCount > 0 && inCells != nullptr) {
        // The cells are borrowed: the block does not copy them, so they must stay valid until the
        // formula has run.
        block.fParameters = inCells;
        block.fParameterCount = inCount;
    }
    calculLink link(this, &block, inFormula);
    champvar_template<256> value;
    value.fKind = CV_Undefined;
    link.Execute(&value);
    if (outResult != nullptr) {
        // outResult must hold a valid cell on entry, because its old value is disposed of before
        // the new one moves in. This happens even if the formula failed; the error is the return
        // value.
        DisposeCV(outResult);
        *outResult = value;
    } else {
        DisposeCV(&value);
    }
    return CheckErrorStack();
}

int32_t VDBLanguageContext_interpreted::ExecuteProjectMethod(const ovak::VString& inName, int32_t inCount,
                                                             champvar_template<256>* ioCells)
{
    // Three places are tried in order: the methods of this root, a native handler bound to the
    // name, then the linked databases. The last raises the error when none of them knows the name.
    V8ZTokens* tokens = RetainMethodByName(inName);
    if (tokens == nullptr) {
        int32_t patched = 0;
        if (RunMethodPatch(inName, inCount, ioCells, patched))
            return patched;
        return ExecuteLinkedMethod(inName, inName, inCount, ioCells);
    }
    int32_t err = ExecuteTokens(tokens, inName, inCount, ioCells);
    // The tokens were retained for the whole run, so a method that is replaced while it runs does
    // not free them under itself.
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
    // The caller keeps the resolved method between calls, and this path skips the look-up while
    // nothing changed. Without a root there is no generation to compare, hence the call by name
    // above.
    const uint32_t generation = fRoot->GetMethodsGeneration();
    // Resolved again if it was not yet, if the root's set of methods changed, or if the tokens
    // have been given another form since.
    if (!ioMethod.fTokens || ioMethod.fGeneration != generation ||
        ioMethod.fTokens->PeekForm() != ioMethod.fForm.Get()) {
        // Form, program and tokens belong together. They are dropped before the new look-up, so a
        // failure leaves nothing half valid and the next call starts over.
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
    // Tokens without a form cannot run, except when there are none: an empty method goes on and
    // simply does nothing.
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
    // Read before the look-up. If the methods change in between, the slot carries the older number
    // and is looked up afresh next time.
    const uint32_t generation = fRoot->GetMethodsGeneration();
    CalledByName& slot = fCalledByName;
    // One slot for the last method called by name, which pays off for repeated calls. A name that
    // fails the raw comparison merely costs the look-up in the root.
    if (slot.fTokens && slot.fGeneration == generation && slot.fName.EqualToStringRaw(inName)) {
        slot.fTokens->Retain();
        return slot.fTokens.Get();
    }
    V8ZTokens* tokens = fRoot->RetainMethod(inName);
    if (tokens != nullptr) {
        // The slot takes a reference of its own; the one from the look-up goes to the caller. A
        // name that is not found leaves the slot's earlier method in place.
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
    // The length is one byte, so at most 255 characters are written into the 256 places.
    const int length = inName[0];
    bool ascii = true;
    // Stops at the first byte from 0x80 upwards; what was widened until then is discarded and the
    // decoder starts from the beginning.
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
// Starts at 1 because FindVariableInFrame reads 0 as "the top frame".
std::atomic<uint32_t> gFrameIDs{1};
}

void VDBLanguageContext_interpreted::TakeFrameIDs()
{
    // A block at a time, so that a call costs no shared counter.
    constexpr uint32_t kBlock = 4096;
    // The first context gets 1 to 4096 with 4097 as its end, which is also where the next block
    // begins. Relaxed order suffices, since the numbers just have to differ.
    fNextFrameID = gFrameIDs.fetch_add(kBlock, std::memory_order_relaxed);
    fFrameIDsEnd = fNextFrameID + kBlock;
}

VDBLanguageContext_interpreted::CallFrame* VDBLanguageContext_interpreted::MakeCallFrame()
{
    try {
        // The index is fDepth, the place of the frame about to be pushed, so this must run before
        // the push. The frames are allocated one by one, so growing the list does not move those
        // in use.
        if (fCallFrames.size() <= fDepth)
            fCallFrames.resize(fDepth + 1);
        fCallFrames[fDepth] = std::make_unique<CallFrame>(this);
        return fCallFrames[fDepth].get();
    } catch (const std::bad_alloc&) {
        // Null tells the caller that memory ran out; no error is raised here.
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
    // 0 is turned into 1, so a computed hash is distinct from 0.
    return h != 0 ? h : 1;
}

VDBLanguageContext_interpreted::CalledMethod*
VDBLanguageContext_interpreted::RefillCalledMethod(const unsigned char* inName, CalledMethod& ioSlot,
                                                   uint32_t inGeneration)
{
    // Looked up before the slot is touched, so an unknown name leaves it usable for the method it
    // holds. The root must not be null here.
    V8ZTokens* tokens = fRoot->RetainMethodByTokenName(inName);
    if (tokens == nullptr)
        return nullptr;
    // Has to come before the assignments below: they drop the slot's references, which runs still
    // under way may depend on.
    RetireSlotReferences(ioSlot);
    ioSlot.fTokens = ovak::VRefPtr<V8ZTokens>(tokens, false);   // the slot takes the reference
    // The old form belongs to the old tokens and must not be paired with the new ones.
    ioSlot.fForm = nullptr;
    ioSlot.fGeneration = inGeneration;
    ioSlot.fSite = 0;   // the site that found the name before no longer finds it here
    std::memcpy(ioSlot.fName, inName, size_t(inName[0]) + 1);
    return &ioSlot;
}

int32_t VDBLanguageContext_interpreted::ExecuteProjectMethodByTokenName(const unsigned char* inName,
                                                                        int32_t inCount,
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

void VDBLanguageContext_interpreted::RetireSlotReferences(CalledMethod& ioSlot)
{
    // Without a run started from the slot nobody depends on its references, and they can simply be
    // replaced.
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
        // The extra reference is taken first and then handed to the list. If the list cannot grow,
        // that reference stays behind and keeps the object alive.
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
// $0 as its result.
bool VDBLanguageContext_interpreted::RunMethodPatch(const ovak::VString& inName, int32_t inCount,
                                                    champvar_template<256>* ioCells, int32_t& outError)
{
    calcblock block(this);
    ovak::runtime8zLink link;
    link.fBlock = &block;
    // A link with just a block is enough to find the calling database; the same link is completed
    // below if there is a handler to run.
    ovak::V8ZDatabase* database = ovak::tableparams::Database(&link);
    const VDatabaseAccess::MethodPatch patch =
        database != nullptr ? VDatabaseAccess::Get().GetProjectMethodPatch(database, inName) : nullptr;
    // False means "no handler", and outError is untouched; the caller then goes on to the linked
    // databases.
    if (patch == nullptr)
        return false;
    std::vector<champvar_template<256>*> parameters;
    // Cell 0 is the result, so the parameters start at 1: with two of them, ioCells[1] and
    // ioCells[2] become the first and second. The handler gets the addresses and works on the
    // caller's own cells.
    for (int32_t i = 1; i <= inCount; ++i)
        parameters.push_back(&ioCells[i]);
    link.fResult = &ioCells[0];
    link.fParameters = parameters.data();
    link.fParameterCount = inCount;
    patch(&link);
    outError = CheckErrorStack();
    // True even if the handler failed, since the name was served; its error is in outError.
    return true;
}

int32_t VDBLanguageContext_interpreted::ExecuteTokens(V8ZTokens* inTokens, const ovak::VString& inName,
                                                      int32_t inCount, champvar_template<256>* ioCells)
{
    return ExecuteTokens(inTokens, inName, inCount, ioCells, nullptr);
}

int32_t VDBLanguageContext_interpreted::ExecuteTokens(V8ZTokens* inTokens, const ovak::VString& inName,
                                                      int32_t inCount, champvar_template<256>* ioCells,
                                                      ovak::VCodeDescriptor* inDescriptor)
{
    // The check has already put the stack-full error, or an earlier one, into fError.
    if (!CheckFreeStack())
        return fError;
    // The run keeps the form it starts with: a method replaced meanwhile
    // runs anew only from its next call.
    ovak::VRefPtr<VMethodForm> form(VMethodForm::RetainFor(*inTokens), false);
    if (!form && inTokens->GetCount() > 0) {
        ovak::RaiseLanguageError(-108);
        return CheckErrorStack();
    }
    // The local reference to the form lasts until this call returns, and so covers the program
    // derived from it.
    return RunTokens(inTokens, form.Get(), inName, inCount, ioCells, inDescriptor, FlatProgramOf(inTokens, form.Get()));
}

int32_t VDBLanguageContext_interpreted::ExecuteCommand(ovak::runtime8zLink& ioLink)
{
    ovak::VLegacyLanguage* language = fRoot != nullptr ? fRoot->GetLanguage() : nullptr;
    const ovak::V8ZCommandHandler handler =
        language != nullptr ? language->GetCooperativeHandler(ioLink.fCommandNumber) : nullptr;
    // A missing root, a root without a language and an unknown number all end here with the same
    // error.
    if (handler == nullptr) {
        ovak::RaiseLanguageError(ovak::kLangErr_UnknownCommand);
        return CheckErrorStack();
    }
    if (HasActiveDebugLogger()) [[unlikely]]
        VDebugLogger::RunLoggedCommand(handler, ioLink);
    else
        handler(&ioLink);
    // Handlers return nothing; a failure is known from the task's error stack, which this reads
    // into the context.
    return CheckErrorStack();
}

int32_t VDBLanguageContext_interpreted::RunCompiled(uint32_t inNumber, const ovak::VString& inName, int32_t inCount,
                                                    champvar_template<256>* ioCells)
{
    VDBLanguageRoot_compiled* compiledRoot = fRoot->GetRoot_compiled();
    // The compiled context is kept between calls, along with the root it came from, and made anew
    // when that root is another one. If making it fails, fCompiled stays empty and the next call
    // tries again.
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
    // The block borrows the caller's cells, the result in cell 0 and the parameters after it.
    block.fParameters = ioCells;
    block.fParameterCount = inCount;
    block.fCode = nullptr;
    cctLink link;
    link.fContext = this;
    link.fBlock = &block;
    link.fValue.fKind = CV_Undefined;
    // The frame points to link and block, which live in this call, so it must be popped before
    // they end. It gets its own copy of the name, which HandleCompiledError may replace.
    PushFrame(&link, inName, nullptr);
    // An error left by an earlier call must not be taken for one of this run, since
    // HandleCompiledError decides by fError.
    fError = 0;
    // The debug log takes the compiled method as it takes an interpreted
    // one, under its frame's name.
    const bool logged = HasActiveDebugLogger() && VDebugLogger::GlobalLogBeginMethod(this);
    const int32_t err = fCompiled->DoExecute(inNumber, inCount, ioCells);
    if (logged)
        VDebugLogger::GlobalEndLog(this);
    PopFrame();
    return err;
}

bool VDBLanguageContext_interpreted::RaiseCompiledFault(int32_t inError, const ovak::VString& inMethod, int32_t inLine)
{
    // The error names where the code was, as the process's reports do; a
    // fault before the code ran (its parameters refused) is the called
    // method's, the frame's.
    const ovak::VString method =
        !inMethod.IsEmpty() || fDepth == 0 ? inMethod : ovak::VString(fStack[fDepth - 1].MethodName());
    auto* error = new ovak::VErrorBase(LanguageErrorCode(inError));
    const std::string message = "Error " + std::to_string(inError) + " in the method \"" + method.ToStdString() +
                                "\" at line " + std::to_string(inLine) + ".";
    error->SetMessage(ovak::VString(message.c_str()));
    error->SetString("method", method);
    error->SetLong("line", inLine);
    // The error is handed over with its reference, so it is not released here.
    ovak::_PushRetainedError(error);
    (void)CheckErrorStack();
    // inMethod is passed as it came: when it is empty, the frame already has the right name and
    // keeps it.
    return HandleCompiledError(inMethod, inLine);
}

bool VDBLanguageContext_interpreted::HandleCompiledError(const ovak::VString& inMethod, int32_t inLine)
{
    // True tells the compiled code to go on, false to stop. Without an error there is nothing to
    // handle.
    if (fError == 0)
        return true;
    AStackDesc* frame = fDepth != 0 ? &fStack[fDepth - 1] : nullptr;
    // A link without lines marks the frame of a compiled run. Any other frame on top is left as it
    // is, since it keeps its own line.
    if (frame != nullptr && frame->fLink != nullptr && frame->fLink->fLines == nullptr) {
        // The frame of the compiled run names the method the code was in
        // (a compiled method called from compiled code has no frame).
        frame->fLink->fCurrentLine = inLine;
        if (!inMethod.IsEmpty()) {
            frame->fMethodName = inMethod;
            frame->fBorrowedName = nullptr;
        }
    }
    // An abort must not be caught by the error handler, or the process could not be ended; without
    // an enabled handler the code stops as well.
    if (!IsOnErrorCallbackEnabled() || IsAborting())
        return false;
    lp_RunOnErrorCallback(this, fError);
    // The handler has dealt with the error, and clearing it lets the compiled code continue; this
    // also drops an error the handler itself left.
    SetError(0);
    return true;
}
