// The interpreted language bridge of the processes (see
// V8ZTaskLanguageBridge.h): contexts made over the root named in the start-up
// options, project-method calls with their parameter blocks, aborts and the
// current method of a process.
#include "interpreter/V8ZTaskLanguageBridge.h"
#include "interpreter/VInterpretedDatabaseRunner.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>

#include "database/V8ZDatabase.h"
#include "interpreter/V8ZTask.h"
#include "interpreter/VDBLanguageContext_interpreted.h"
#include "interpreter/VDBLanguageRoot.h"
#include "interpreter/VErrorDisplay.h"
#include "interpreter/VInterpreterLoop.h"
#include "interpreter/VLanguageErrors.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VStorageLocker.h"
#include "toolbox/VRefPtr.h"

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

bool tlb_IsShared(const champvar_template<256>& inValue)
{
    if (inValue.fKind == CV_Object) {
        const VJSONObject* object = cv_Get<VJSONObject*>(inValue, kCVOffPayload);
        return object != nullptr && object->IsShared();
    }
    if (inValue.fKind == CV_Collection) {
        const VJSONArray* array = cv_Get<VJSONArray*>(inValue, kCVOffPayload);
        return array != nullptr && array->IsShared();
    }
    return false;
}

// The copy of a value handed to another process: unshared objects and
// collections are copied, at any depth, but a shared one met inside them
// (a Signal among them) stays itself, since both processes reach it only
// under Use. A node met twice is copied once, so cycles keep their shape.
class tlb_ParameterCloner {
public:
    bool CloneObject(const VJSONObject* inSource, VJSONValue& outClone) { return _Object(inSource, outClone, 0); }
    bool CloneArray(const VJSONArray* inSource, VJSONValue& outClone) { return _Array(inSource, outClone, 0); }

private:
    static constexpr int kMaxDepth = 1000;

    bool _Value(const VJSONValue& inSource, VJSONValue& outClone, int inDepth)
    {
        switch (inSource.GetType()) {
            case JSON_object:
                return _Object(inSource.GetObject(), outClone, inDepth);
            case JSON_array:
                return _Array(inSource.GetArray(), outClone, inDepth);
            default:
                outClone = inSource;
                return true;
        }
    }

    bool _Object(const VJSONObject* inSource, VJSONValue& outClone, int inDepth)
    {
        if (inSource == nullptr) {
            outClone.SetNull();
            return true;
        }
        if (inSource->IsShared()) {
            outClone.SetObject(const_cast<VJSONObject*>(inSource));
            return true;
        }
        if (auto it = fMet.find(inSource); it != fMet.end()) {
            outClone = it->second;
            return true;
        }
        if (inDepth >= kMaxDepth)
            return false;
        IJSONObject* impl = inSource->GetImpl();
        VRefPtr<VJSONObject> target(impl != nullptr ? new (std::nothrow) VJSONObject(impl)
                                                    : new (std::nothrow) VJSONObject(),
                                    false);
        if (!target)
            return false;
        fMet.emplace(inSource, VJSONValue(target.Get()));
        StStorageLockerUse use(inSource->GetStorage());
        for (VIndex i = 0; i < inSource->GetCount(); ++i) {
            VJSONValue clone;
            if (!_Value(*inSource->GetNthValue(i), clone, inDepth + 1))
                return false;
            if (!target->SetProperty(*inSource->GetNthName(i), clone))
                return false;
        }
        outClone.SetObject(target.Get());
        return true;
    }

    bool _Array(const VJSONArray* inSource, VJSONValue& outClone, int inDepth)
    {
        if (inSource == nullptr) {
            outClone.SetNull();
            return true;
        }
        if (inSource->IsShared()) {
            outClone.SetArray(const_cast<VJSONArray*>(inSource));
            return true;
        }
        if (auto it = fMet.find(inSource); it != fMet.end()) {
            outClone = it->second;
            return true;
        }
        if (inDepth >= kMaxDepth)
            return false;
        VRefPtr<VJSONArray> target(new (std::nothrow) VJSONArray(), false);
        if (!target)
            return false;
        fMet.emplace(inSource, VJSONValue(target.Get()));
        StStorageLockerUse use(inSource->GetStorage());
        if (!target->Reserve(inSource->GetCount()))
            return false;
        for (size_t i = 0; i < inSource->GetCount(); ++i) {
            VJSONValue clone;
            if (!_Value(*inSource->GetAtPtr(i), clone, inDepth + 1) || !target->Push(clone))
                return false;
        }
        outClone.SetArray(target.Get());
        return true;
    }

    std::map<const VObject*, VJSONValue> fMet;
};

// An unshared object or collection cell made a copy of its own (the cell
// already holds a plain copy of the reference).
bool tlb_CloneCell(champvar_template<256>& ioCell)
{
    tlb_ParameterCloner cloner;
    VJSONValue clone;
    try {
        if (ioCell.fKind == CV_Object) {
            VJSONObject* object = cv_Get<VJSONObject*>(ioCell, kCVOffPayload);
            if (object == nullptr)
                return true;
            if (!cloner.CloneObject(object, clone))
                return false;
            CopyRefCountable(&object, clone.GetObject());
            cv_Set(ioCell, kCVOffPayload, object);
        } else {
            VJSONArray* array = cv_Get<VJSONArray*>(ioCell, kCVOffPayload);
            if (array == nullptr)
                return true;
            if (!cloner.CloneArray(array, clone))
                return false;
            CopyRefCountable(&array, clone.GetArray());
            cv_Set(ioCell, kCVOffPayload, array);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

class InterpretedBridge : public IV8ZLanguageBridge {
public:
    VDBLanguageContext* CreateContexts(V8ZTaskConcrete*, VTaskStartupOptions* inOptions) override
    {
        VDBLanguageRoot* root = inOptions != nullptr ? inOptions->GetLanguageRoot() : nullptr;
        if (root == nullptr)
            return nullptr;
        auto* context = new (std::nothrow) VDBLanguageContext_interpreted(root);
        if (context == nullptr)
            return nullptr;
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
    void ReleaseContexts(V8ZTaskConcrete*, VDBLanguageContext* inContext) override
    {
        {
            std::lock_guard<std::mutex> lock(fMutex);
            if (fMade.erase(inContext) == 0)
                return;
        }
        if (auto hook = sWillReleaseContext.load())
            hook(inContext);
        delete VDBLanguageContext_interpreted::From(inContext);
    }

    void Abort(VDBLanguageContext* inContext, bool inWithError) override
    {
        if (VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext))
            context->Abort();
        IV8ZLanguageBridge::Abort(inContext, inWithError);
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
        const int32_t err = block != nullptr ? context->ExecuteProjectMethod(name, block->GetCount(), block->GetCells())
                                             : context->ExecuteProjectMethod(name, 0, &none);
        DisposeCV(&none);
        // A method that stops on an error is reported like any other (the
        // error log, the intercepted-dialog log when headless); a process
        // being ended is not an error of its method.
        if (err != 0 && !context->IsAborting()) {
            auto* e = new VErrorBase(LanguageErrorCode(err));
            const std::string message =
                "Error " + std::to_string(err) + " in the method \"" + name.ToStdString() + "\".";
            e->SetMessage(VString(message.c_str()));
            e->SetString("method", name);
            _PushRetainedError(e);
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
            outName = it->fMethodName;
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
    std::set<VDBLanguageContext*> fMade;
};

InterpretedBridge sInterpretedBridge;

std::atomic<int32_t> sLiveCallParameters{0};

}  // namespace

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
    // A shared object or collection (a Signal among them) reaches the other
    // process as itself: that is what sharing is for, and both processes
    // change it only under Use. Only unshared values are cloned.
    // Objects and collections are copied here so that the shared ones
    // nested in them stay shared; the other kinds (object arrays) take
    // the value cloner.
    bool copied;
    if (!inClone || tlb_IsShared(inValue))
        copied = copycv(&inValue, &copy);
    else if (inValue.fKind == CV_Object || inValue.fKind == CV_Collection)
        copied = copycv(&inValue, &copy) && tlb_CloneCell(copy);
    else
        copied = copycv_clone(&inValue, &copy, false);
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
    V8ZDatabase* host = db_GetHostDatabase();
    if (host == nullptr)
        return true;
    VRefPtr<VMethodInfo> entry(host->RetainRunnableMethodInfo(fName), false);
    return !entry || entry->IsAllowed(inToken);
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
    InstallInterpretedDatabaseRunner();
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

}  // namespace ovak
