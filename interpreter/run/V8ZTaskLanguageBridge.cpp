// The interpreted language bridge of the processes (see
// V8ZTaskLanguageBridge.h): contexts made over the root named in the start-up
// options, project-method calls with their parameter blocks, aborts and the
// current method of a process.
#include "interpreter/run/V8ZTaskLanguageBridge.h"
#include "interpreter/context/VInterpreterDebug.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>

#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDebugLogger.h"
#include "interpreter/context/V8ZFileManagerHold.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDatabaseCalls.h"
#include "interpreter/processes/VErrorDisplay.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "values/context/VLanguageErrors.h"
#include "interpreter/processes/VProcessSecurity.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VStorageLocker.h"
#include "platform/core/VRefPtr.h"
#include "values/CellCopy.h"

namespace ovak {

namespace {

// Read by any process's task, written at start-up and by the opening.
std::atomic<void (*)(VDBLanguageContext*)> sDidCreateContext{nullptr};
std::atomic<void (*)(VDBLanguageContext*)> sWillReleaseContext{nullptr};

void tlb_Undefined(champvar_template<256>& outCell)
{
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
}

class InterpretedBridge : public IV8ZLanguageBridge {
public:
    VDBLanguageContext* CreateContexts(V8ZTaskConcrete* inProcess, VTaskStartupOptions* inOptions) override
    {
        VDBLanguageRoot* root = inOptions != nullptr ? inOptions->GetLanguageRoot() : nullptr;
        if (root == nullptr)
            return nullptr;
        auto* context = new (std::nothrow) VDBLanguageContext_interpreted(root);
        if (context == nullptr)
            return nullptr;
        context->SetPreemptive((inOptions->GetFlags() & kTaskOpt_Preemptive) != 0);
        // A host context compares with the process's current rules, or with
        // English ones where the current language's would split or merge
        // variable names (null keeps following the current manager).
        if (const VIntlMgr* current = VIntlMgr::GetDefaultMgr();
            VDBLanguageRoot::ChooseVariableNameCollator(current) != current)
            context->SetCollator(VDBLanguageRoot::ChooseVariableNameCollator(current));
        // Only cooperative processes of a system that may use the desktop
        // can stop in the debugger; headless runs never get a debug context.
        // A process started while the debugger asked to step into the next
        // one starts tracing (reason 0).
        if (IsDesktopInteractionAllowed() && context->AttachDebugContext(inProcess) &&
            (inOptions->GetFlags() & kTaskOpt_Trace) != 0)
            context->GetDebugContext()->Trace(0);
        {
            std::lock_guard<std::mutex> lock(fMutex);
            fMade.insert(context);
        }
        if (auto hook = sDidCreateContext.load())
            hook(context);
        return context;
    }

    // Only the contexts made here end with their process; a context that
    // somebody else handed to the process stays theirs.
    void ReleaseContexts(V8ZTaskConcrete* inTask, VDBLanguageContext* inContext) override
    {
        FreeRetiredContexts(RetireContexts(inTask, inContext));
    }

    VDBLanguageContext* RetireContexts(V8ZTaskConcrete*, VDBLanguageContext* inContext) override
    {
        {
            std::lock_guard<std::mutex> lock(fMutex);
            if (fMade.erase(inContext) == 0)
                return nullptr;
        }
        if (auto hook = sWillReleaseContext.load())
            hook(inContext);
        // The documents the process left open close now, as at its end,
        // not when the memory goes.
        // Nor can anybody reach it through its root from now on: a
        // cooperative context is otherwise deleted only with the run token
        // held, which those who look it up hold.
        if (VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext)) {
            if (context->GetParentOwner() == context)
                Forget8ZFileManagerOfProcess(context);
            context->Retire();
        }
        return inContext;
    }

    void FreeRetiredContexts(VDBLanguageContext* inRetired) override
    {
        delete VDBLanguageContext_interpreted::From(inRetired);
    }

    void LogProcess(V8ZTaskConcrete* inProcess, bool inStarting) override
    {
        if (inStarting)
            VDebugLogger::GlobalLogTaskDidStart(inProcess);
        else
            VDebugLogger::GlobalLogTaskWillDie(inProcess);
    }

    void Abort(VDBLanguageContext* inContext, bool inWithError) override
    {
        // Another process or the client stops this one: the abort is kept,
        // so that code cancelling an abort of its own cannot resume it.
        if (VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext))
            context->Abort(true);
        IV8ZLanguageBridge::Abort(inContext, inWithError);
    }

    // A process can be traced when it has a debug context (cooperative,
    // on a system that may use the desktop) and the database allows
    // debugging the code of its newest frame (0 without one).
    bool CanTrace(VDBLanguageContext* inContext) override
    {
        VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
        return context != nullptr && context->GetDebugContext() != nullptr && context->GetDebugContext()->CanTrace();
    }

    void Trace(VDBLanguageContext* inContext, int32_t inReason) override
    {
        VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
        if (context != nullptr && context->GetDebugContext() != nullptr)
            context->GetDebugContext()->Trace(inReason);
    }

    bool IsAborting(VDBLanguageContext* inContext) override
    {
        VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
        return context != nullptr && context->IsAborting();
    }

    int16_t ExecuteProjectMethod(VDBLanguageContext* inContext, VMethodInfo* inMethod,
                                 IRefCountable* inParameters) override
    {
        VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
        if (context == nullptr || inMethod == nullptr)
            return 0;
        VString name;
        inMethod->GetName(name);
        auto* block = dynamic_cast<V8ZMethodCallParameters*>(inParameters);
        champvar_template<256> none;
        tlb_Undefined(none);
        // Each call starts clean: an error of an earlier call of the same
        // process has been reported already.
        context->SetError(0);
        context->ClearErrorSite();
        const int32_t err = block != nullptr ? context->ExecuteProjectMethod(name, block->GetCount(), block->GetCells())
                                             : context->ExecuteProjectMethod(name, 0, &none);
        DisposeCV(&none);
        // A method that stops on an error is reported like any other (the
        // error log, the intercepted-dialog log when headless); a process
        // being ended is not an error of its method.
        if (err != 0 && !context->IsAborting()) {
            _PushRetainedError(context->NewErrorReport(err, name));
            (void)DisplayErrorDialog(nullptr);
        }
        return int16_t(err);
    }

    int16_t CheckErrorStack(VDBLanguageContext* inContext) override
    {
        if (VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext))
            return int16_t(context->CheckErrorStack());
        return IV8ZLanguageBridge::CheckErrorStack(inContext);
    }

    void GetCurrentMethodName(VDBLanguageContext* inContext, VString& outName, int32_t& outLine) override
    {
        outName.Clear();
        outLine = 0;
        VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
        if (context == nullptr)
            return;
        const auto& frames = context->GetFrames();
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
            if (it->fLink == nullptr)
                continue;
            outName = it->MethodName();
            outLine = it->fLink->fCurrentLine;
            return;
        }
    }

    size_t CountContexts()
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fMade.size();
    }

private:
    std::mutex fMutex;
    // Looked up at each context's end (a web session's, under load one a
    // request): a hash set, where a tree of hundreds would be walked.
    std::unordered_set<VDBLanguageContext*> fMade;
};

InterpretedBridge sInterpretedBridge;

std::atomic<int32_t> sLiveCallParameters{0};

}   // namespace

int32_t CountInterpretedBridgeContexts() { return int32_t(sInterpretedBridge.CountContexts()); }

int32_t V8ZMethodCallParameters::CountLive() { return sLiveCallParameters.load(); }

V8ZMethodCallParameters::V8ZMethodCallParameters()
{
    sLiveCallParameters.fetch_add(1);
    fCells.resize(1);
    tlb_Undefined(fCells[0]);
}

V8ZMethodCallParameters::~V8ZMethodCallParameters()
{
    sLiveCallParameters.fetch_sub(1);
    for (auto& cell : fCells)
        DisposeCV(&cell);
}

bool V8ZMethodCallParameters::AddCopy(const champvar_template<256>& inValue, bool inClone)
{
    champvar_template<256> copy;
    tlb_Undefined(copy);
    // A shared object or collection (a Signal among them), alone or nested
    // in a copied value, reaches the other process as itself: that is what
    // sharing is for, and both processes change it only under Use.
    const bool copied = inClone ? cv_CloneForProcess(&inValue, &copy) : copycv(&inValue, &copy);
    if (!copied) {
        DisposeCV(&copy);
        return false;
    }
    try {
        fCells.push_back(copy);
    } catch (const std::bad_alloc&) {
        DisposeCV(&copy);
        return false;
    }
    return true;
}

bool V8ZRootMethodInfo::IsAllowed(VSecurityToken* inToken) const
{
    // The host database's entry (none without a host database).
    const V8ZDatabaseCalls& db = GetDatabaseCalls();
    VRefPtr<VMethodInfo> entry(db.fRetainHostMethodInfo != nullptr ? db.fRetainHostMethodInfo(fName) : nullptr, false);
    if (!entry)
        return true;
    if (!entry->IsAllowed(inToken))
        return false;
    // The entry's access group: the user of the token (none: the current
    // user) must belong to it, as the security layer answers it.
    const int32_t group = entry->GetCodePass();
    if (group == 0)
        return true;
    return IsUserInGroup(group, inToken);
}

VMethodInfo* RetainRootMethodInfo(VDBLanguageRoot* inRoot, const VString& inName)
{
    if (inRoot == nullptr || inName.IsEmpty() || !inRoot->HasMethod(inName))
        return nullptr;
    return new V8ZRootMethodInfo(inRoot, inName);
}

void InstallInterpretedLanguageBridge()
{
    IV8ZLanguageBridge* previous = SetLanguageBridge(nullptr);
    IV8ZLanguageBridge* defaults = GetLanguageBridge();
    (void)SetLanguageBridge(previous == defaults ? &sInterpretedBridge : previous);
}

void SetProcessContextHooks(const V8ZProcessContextHooks& inHooks)
{
    sDidCreateContext = inHooks.fDidCreateContext;
    sWillReleaseContext = inHooks.fWillReleaseContext;
}

V8ZProcessContextHooks GetProcessContextHooks()
{
    V8ZProcessContextHooks hooks;
    hooks.fDidCreateContext = sDidCreateContext.load();
    hooks.fWillReleaseContext = sWillReleaseContext.load();
    return hooks;
}

}   // namespace ovak
