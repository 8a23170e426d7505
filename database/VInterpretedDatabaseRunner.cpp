// The database object's code runner over interpreted contexts. A project
// method runs by name in the context (its language root holds the tokens);
// a database method runs as the root's method of its path name ("onExit"),
// so a database method the root does not hold runs nothing.
#include "database/VInterpretedDatabaseRunner.h"

#include <cstring>

#include "project/VMethodPath.h"
#include "database/VDatabaseCodeRunner.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/run/V8ZTaskLanguageBridge.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/tokens/V8ZTokens.h"
#include "interpreter/processes/VErrorDisplay.h"
#include "values/context/VLanguageErrors.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/context/VMethodInfo.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VFormObject.h"

namespace ovak {

namespace {

// Stores ioValue under inName and takes the value over in either case: SetVariable receives it
// with kCVSetHandOver, and on a nonzero result it is disposed here. Callers must not dispose or
// reuse the cell afterwards.
void dbrun_SetProcessVariable(VDBLanguageContext_interpreted* inContext, const char* inName,
                              champvar_template<256>& ioValue)
{
    // The name goes in as a length byte followed by its characters, with no terminator: "Error
    // line" becomes 10 and then ten characters. A name must therefore fit in 255 bytes.
    unsigned char name[256];
    const size_t length = std::strlen(inName);
    name[0] = uint8_t(length);
    std::memcpy(name + 1, inName, length);
    if (inContext->SetVariable(1, name, 0, &ioValue, kCVSetHandOver | kCVSetConvert, nullptr, nullptr) != 0)
        DisposeCV(&ioValue);
}

// Holds no fields, so one instance can serve all contexts. Methods that need the interpreted
// context narrow it with From and treat null as "not ours": they do nothing, or give a neutral
// answer.
class VInterpretedDatabaseRunner : public IDatabaseCodeRunner {
public:
    // Unlike Execute, this reports a missing context or method as an error instead of returning 0.
    // The unnamed parameters (table, form context and numbers) play no part in an interpreted run.
    int32_t ExecuteProjectMethod(VDBLanguageContext* inContext, VMethodInfo* inMethod, int32_t inCount,
                                 champvar_template<256>* ioCells, VDB8ZTableProxy*, VFormContext*, short,
                                 int32_t) override
    {
        VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
        if (context == nullptr || inMethod == nullptr)
            return kLangErr_NoSuchMethod;
        // Only the name is taken from inMethod. The context finds the code by it, so the method
        // that runs is the one this context knows under that name.
        VString name;
        inMethod->GetName(name);
        // A negative count means no arguments: -1 is passed on as 0.
        return context->ExecuteProjectMethod(name, inCount < 0 ? 0 : inCount, ioCells);
    }

    // Chooses how to find the code by the descriptor's type: a database method goes by its kind's
    // path name, anything else through ExecuteByPath. A result of 0 means either a run without
    // error or nothing to run, and the caller cannot tell which.
    int32_t Execute(VDBLanguageContext* inContext, VDB8ZTableProxy*, VFormContext*, short, int32_t,
                    int32_t inCount, champvar_template<256>* ioCells, VCodeDescriptor* inCode) override
    {
        VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
        // The root is tested here for ExecuteByPath too, which uses it without a test of its own.
        if (context == nullptr || context->GetRoot() == nullptr)
            return 0;
        // The cast of a null descriptor is null as well, so a null inCode also goes to
        // ExecuteByPath, which answers 0.
        auto* method = dynamic_cast<VDatabaseMethodDesc*>(inCode);
        if (method == nullptr)
            return ExecuteByPath(context, inCount, ioCells, inCode);
        VString name;
        // The order matters: GetDatabaseMethodPathName fills the name that HasMethod then looks
        // up. Having no such method is an ordinary case, not an error.
        if (
            !VMethodPath::GetDatabaseMethodPathName(method->GetDatabaseMethodKind(), name) ||
            !context->GetRoot()->HasMethod(name))
            return 0;
        champvar_template<256> result;
        // The kind is set before the run so that DisposeCV finds a defined cell even when the
        // method returns no value.
        result.fKind = CV_Undefined;
        const bool own = ioCells == nullptr;
        // The condition reads as (own || inCount < 0) ? 0 : inCount. With null ioCells there are
        // no arguments to read, so a count of 2 is passed as 0 and the local cell takes the
        // result.
        const int32_t err = context->ExecuteProjectMethod(name, own || inCount < 0 ? 0 : inCount,
                                                          own ? &result : ioCells);
        // Only the local cell is disposed; cells passed in, with whatever the method left in them,
        // stay the caller's.
        if (own)
            DisposeCV(&result);
        return err;
    }

    // Form and form object methods run as the root's method of their
    // method path (the form runtime registers their tokens under it).
    static int32_t ExecuteByPath(VDBLanguageContext_interpreted* inContext, int32_t inCount,
                                 champvar_template<256>* ioCells, VCodeDescriptor* inCode)
    {
        // Needs a non-null context with a root, which Execute has checked.
        VMethodPath path;
        if (inCode == nullptr || !inCode->GetMethodPath(path))
            return 0;
        VString name;
        path.GetPath(name);
        // RetainMethod's reference is adopted and held until return, so the tokens outlive the run
        // even if the root drops or replaces the method meanwhile.
        VRefPtr<V8ZTokens> tokens = AdoptRef(inContext->GetRoot()->RetainMethod(name));
        if (!tokens)
            return 0;
        champvar_template<256> result;
        result.fKind = CV_Undefined;
        const bool own = ioCells == nullptr;
        const int32_t err =
            inContext->ExecuteTokens(tokens.Get(), name, own || inCount < 0 ? 0 : inCount, own ? &result : ioCells, inCode);
        if (own)
            DisposeCV(&result);
        return err;
    }

    VMethodInfo* RetainContextMethodInfo(VDBLanguageContext* inContext, const VString& inName) override
    {
        VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
        return context != nullptr ? RetainRootMethodInfo(context->GetRoot(), inName) : nullptr;
    }

    // Makes the same two lookups as Execute, so a true answer means Execute would find a method to
    // run for this kind.
    bool HasDatabaseMethod(VDBLanguageContext* inContext, short inIndex) override
    {
        VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
        VString name;
        return context != nullptr && context->GetRoot() != nullptr &&
               VMethodPath::GetDatabaseMethodPathName(inIndex, name) && context->GetRoot()->HasMethod(name);
    }

    VDBLanguageContext* GetLanguageContextForDatabase(VDBLanguageContext* inContext, V8ZDatabase* inDatabase) override
    {
        // A component linked with the process's root runs its code in the
        // process's nested context of that component, where its own
        // methods (exported or not) are found. Any other database runs in
        // the given context.
        VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
        // The root's own database needs no switch. Each failed step below also falls back to
        // inContext, so the result is null only when inContext is.
        if (context == nullptr || inDatabase == nullptr || context->GetRoot() == nullptr ||
            context->GetRoot()->GetDatabase() == inDatabase)
            return inContext;
        // The linked components are listed by the process's root, reached through the parent
        // owner, while the nested context is requested from the given context.
        VDBLanguageContext_interpreted* process = VDBLanguageContext_interpreted::From(context->GetParentOwner());
        if (process == nullptr || process->GetRoot() == nullptr)
            return inContext;
        for (VDBLanguageRoot* component : process->GetRoot()->GetLinkedComponents()) {
            if (component->GetDatabase() != inDatabase)
                continue;
            if (VDBLanguageContext_interpreted* nested = context->GetContextForRoot(component))
                return nested;
            // The component has been found but gave no context, so searching the other components
            // is pointless.
            break;
        }
        return inContext;
    }

    void SetError(VDBLanguageContext* inContext, int32_t inError) override
    {
        if (VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext))
            context->SetError(inError);
    }

    // Self of the method about to run: the object's variable and name (a
    // form method runs with none).
    void PushSelfPointer(VDBLanguageContext* inContext, VFormObject* inObject, VScriptRef* inScript,
                         int32_t inEvent) override
    {
        if (inContext == nullptr)
            return;
        V8ZPointer* pointer = inObject != nullptr ? inObject->RetainSelfPointer(inScript, inEvent) : nullptr;
        VString name;
        if (inObject != nullptr)
            inObject->GetSelfName(name);
        // The push is made even without an object or pointer, so that each call with a context is
        // balanced by one PopSelfPointer. Skipping it for null would make the later pop remove an
        // outer method's self.
        inContext->PushSelf(pointer, name);
        // Drops the reference from RetainSelfPointer; this method keeps none after the push.
        if (pointer != nullptr)
            pointer->Release();
    }
    // Pops without checking what is on top, so call it exactly once for each PushSelfPointer on
    // the same context.
    void PopSelfPointer(VDBLanguageContext* inContext) override
    {
        if (inContext != nullptr)
            inContext->PopSelf();
    }
    void SetExecutingDatabaseMethod(VDBLanguageContext*, short) override {}

    // An empty name means no callback is to run. A method that is installed but currently disabled
    // also gives an empty name, and clearing keeps an old value in outName from being taken for
    // one.
    void GetOnErrorCallback(VDBLanguageContext* inContext, VString& outName) override
    {
        VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
        if (context != nullptr && context->IsOnErrorCallbackEnabled())
            outName = context->GetOnErrorMethod();
        else
            outName.Clear();
    }

    void SetExecutingOnErrorCallback(VDBLanguageContext* inContext, bool inExecuting, int32_t inError) override
    {
        VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
        if (context == nullptr)
            return;
        // The context receives the caught error here, before the pending one is reset. The
        // error-catching method thus starts with no error pending; on leaving, the error is not
        // touched, so one the method set itself remains.
        context->SetInOnErrorCallback(inExecuting, inError);
        if (inExecuting)
            context->SetError(0);
    }

    void GetCurrentMethodName(VDBLanguageContext* inContext, VString& outName, int32_t& outLine) override
    {
        GetLanguageBridge()->GetCurrentMethodName(inContext, outName, outLine);
    }

    // The text of the statement whose error the error-catching method is
    // called for (the lines keep no formula text of their own).
    void GetCurrentFormula(VDBLanguageContext* inContext, VString& outFormula) override
    {
        outFormula.Clear();
        VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
        if (context == nullptr)
            return;
        const auto& site = context->GetErrorSite();
        // The statement is given only while its error is still the caught or the pending one. If
        // the site holds 9, the caught error is 9 and the pending one was reset to 0, the text is
        // returned; with 12 in both places it is stale and the result stays empty.
        if (site.fError != 0 && (site.fError == context->GetCaughtError() || site.fError == context->GetError()))
            outFormula = site.fStatement;
    }

    // Each cell built below is handed over exactly once by dbrun_SetProcessVariable, so nothing is
    // disposed here.
    void SetErrorVariables(VDBLanguageContext* inContext, int32_t inError, int32_t inLine, const VString& inMethod,
                           const VString& inFormula) override
    {
        VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
        if (context == nullptr)
            return;
        auto number = [](int32_t inValue) {
            champvar_template<256> c{};
            c.fKind = CV_Long;
            cv_Set(c, kCVOffPayload, inValue);
            return c;
        };
        auto text = [](const VString& inValue) {
            champvar_template<256> c{};
            c.fKind = CV_Undefined;
            // A failed conversion leaves an undefined cell, so the variable is still overwritten
            // and does not keep the text of an earlier error.
            if (VStringToCV(inValue, &c) != 0)
                c.fKind = CV_Undefined;
            return c;
        };
        champvar_template<256> error = number(inError), line = number(inLine);
        champvar_template<256> method = text(inMethod), formula = text(inFormula);
        dbrun_SetProcessVariable(context, "Error", error);
        dbrun_SetProcessVariable(context, "Error line", line);
        dbrun_SetProcessVariable(context, "Error method", method);
        dbrun_SetProcessVariable(context, "Error formula", formula);
    }

    void DisplayErrors(VDBLanguageContext* inContext) override { (void)DisplayErrorDialog(inContext); }
};

// Static storage keeps the installed pointer valid after the installing call returns.
VInterpretedDatabaseRunner sRunner;

}  // namespace

void InstallInterpretedDatabaseRunner()
{
    // The first runner installed stays, so repeated calls change nothing; the on-error path calls
    // this before each callback.
    if (db_GetCodeRunner() == nullptr)
        (void)db_SetCodeRunner(&sRunner);
}

}  // namespace ovak
