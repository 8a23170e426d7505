// The execution entry points of the database object: object and form
// methods for form events, the process's error-handling method, project
// methods by name and database methods. Each builds what its run needs
// (the method found, the descriptor, the result cell) and hands the run to
// the language context through the installed code runner.
#include <atomic>

#include "database/V8ZDatabase.h"
#include "database/VDatabaseCodeRunner.h"
#include "values/context/VCalcBlock.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "values/context/VMethodInfo.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VError.h"
#include "values/Conversions.h"

namespace ovak {

namespace {
// The runners are plain pointers that nothing here frees, so whoever installs one must keep it
// alive while it is in use. Setting one returns the former pointer, which lets a caller put it
// back later. Each entry point below loads the pointer once into a local, so a run that pushed
// state on one runner pops it from the same one.
std::atomic<IDatabaseCodeRunner*> sCodeRunner{nullptr};
std::atomic<IDatabaseFormRunner*> sFormRunner{nullptr};

constexpr int32_t kDBExec_Aborted = -1000;
constexpr int32_t kDBExec_OnErrorFailed = -10532;

void dbexec_ThrowNamed(int32_t inError, const char* inKey, const VString& inName)
{
    auto* e = new VErrorBase(LanguageErrorCode(inError));
    e->SetString(inKey, inName);
    _PushRetainedError(e);
}
}  // namespace

IDatabaseCodeRunner* db_SetCodeRunner(IDatabaseCodeRunner* inRunner) { return sCodeRunner.exchange(inRunner); }
IDatabaseCodeRunner* db_GetCodeRunner() { return sCodeRunner.load(); }
IDatabaseFormRunner* db_SetFormRunner(IDatabaseFormRunner* inRunner) { return sFormRunner.exchange(inRunner); }
IDatabaseFormRunner* db_GetFormRunner() { return sFormRunner.load(); }

void V8ZDatabase::FlushData(bool inWait)
{
    if (CDB8ZBase* base = GetDB8ZBase())
        base->Flush(inWait);
}

// A method number of 0 means that the database does not define the method itself.
bool V8ZDatabase::IsDatabaseMethodDefined(short inIndex) const { return GetDatabaseMethodID(inIndex) != 0; }

int32_t V8ZDatabase::ExecuteScript(VFormObject* inObject, VScriptRef* inScript, int32_t inEvent, int32_t* outResult)
{
    // Cleared before the first exit, so a caller that ignores the error code still reads 0 and not
    // an old value.
    if (outResult != nullptr)
        *outResult = 0;
    IDatabaseCodeRunner* runner = db_GetCodeRunner();
    IDatabaseFormRunner* forms = db_GetFormRunner();
    // The lookups form a chain: without a form runner there is no form, and without a form no
    // language context. The single test on context below therefore also covers forms and form
    // being null.
    VFormContext* form = forms != nullptr ? forms->GetFormContext(inObject) : nullptr;
    VDBLanguageContext* context = form != nullptr ? forms->GetLanguageContext(form) : nullptr;
    if (runner == nullptr || context == nullptr)
        return kDBExec_NoRunner;

    runner->PushSelfPointer(context, inObject, inScript, inEvent);
    forms->PushFormEvent(form, inEvent, inObject);
    champvar_template<256> result;
    result.fKind = CV_Undefined;
    VCodeDescriptor* code = forms->CreateObjectMethodDesc(inObject, inScript);
    const int32_t err = runner->Execute(context, forms->GetTable(form), form, forms->GetRootTableNo(form), inEvent, 0,
                                        &result, code);
    // The method's value is read whatever err says. A result that does not convert to a long, such
    // as a cell still undefined, counts as 0. The number is taken before DisposeCV because the
    // cell has no value to read afterwards.
    int32_t value = 0;
    if (!CVToLong(result, &value, true, nullptr))
        value = 0;
    DisposeCV(&result);
    if (outResult != nullptr)
        *outResult = value;
    // The form event was pushed after the self pointer, so it is popped first. There is no return
    // between the pushes and these pops; one added there would leave both stacks out of step.
    forms->PopFormEvent(form);
    forms->SetScriptLastResult(inScript, value);
    runner->PopSelfPointer(context);
    if (code != nullptr)
        code->Release();
    return err;
}

int32_t V8ZDatabase::ExecuteFormMethod(VFormContext* inForm, VScriptRef* inScript, int32_t inEvent,
                                       VFormObject* inObject)
{
    IDatabaseCodeRunner* runner = db_GetCodeRunner();
    IDatabaseFormRunner* forms = db_GetFormRunner();
    VDBLanguageContext* context = forms != nullptr && inForm != nullptr ? forms->GetLanguageContext(inForm) : nullptr;
    if (runner == nullptr || context == nullptr)
        return kDBExec_NoRunner;
    // A form method has no object of its own, so the self pointer is pushed empty, while inObject
    // still goes into the form event. Even the empty push needs its matching pop at the end.
    runner->PushSelfPointer(context, nullptr, nullptr, 0);
    forms->PushFormEvent(inForm, inEvent, inObject);
    VCodeDescriptor* code = forms->CreateFormMethodDesc(inForm);
    const int32_t err =
        runner->Execute(context, forms->GetTable(inForm), inForm, forms->GetRootTableNo(inForm), inEvent, -1,
                        nullptr, code);
    if (code != nullptr)
        code->Release();
    forms->PopFormEvent(inForm);
    runner->PopSelfPointer(context);
    return err;
}

// Runs the error method named in the context. An empty name means that none is installed and the
// error is left as it is.
void V8ZDatabase::ExecuteOnErrorCallback(VDBLanguageContext* inContext, short inError)
{
    IDatabaseCodeRunner* runner = db_GetCodeRunner();
    if (runner == nullptr || inContext == nullptr)
        return;
    VString name;
    runner->GetOnErrorCallback(inContext, name);
    if (name.IsEmpty())
        return;
    // The flag is raised before the method runs and lowered as the last step. An early return
    // between the two would leave the context marked as still handling an error.
    runner->SetExecutingOnErrorCallback(inContext, true, inError);
    VString method, formula;
    int32_t line = 0;
    // Method name, line and formula are read before the error method starts, so that they describe
    // the place of the error and not the handler itself.
    runner->GetCurrentMethodName(inContext, method, line);
    runner->GetCurrentFormula(inContext, formula);
    runner->SetErrorVariables(inContext, inError, line, method, formula);
    const int32_t err = ExecuteRunnableProjectMethod(inContext, name, -1, nullptr, nullptr, nullptr, 0, 0);
    // An aborted run is not reported as a failure of the error method. With err 0 or -1000 nothing
    // is pushed; any other code pushes -10532 with the method's name.
    if (err != 0 && err != kDBExec_Aborted)
        dbexec_ThrowNamed(kDBExec_OnErrorFailed, "method", name);
    runner->DisplayErrors(inContext);
    runner->SetExecutingOnErrorCallback(inContext, false, 0);
}

int32_t V8ZDatabase::ExecuteRunnableProjectMethod(VDBLanguageContext* inContext, const VString& inName,
                                                  int32_t inCount, champvar_template<256>* ioCells,
                                                  VDB8ZTableProxy* inTable, VFormContext* inForm, short inTableNo,
                                                  int32_t inEvent)
{
    IDatabaseCodeRunner* runner = db_GetCodeRunner();
    if (runner == nullptr)
        return kDBExec_NoRunner;
    // The database's own method, else a component's exported one; a
    // database whose methods live only in its language root has them there.
    VMethodInfo* info = RetainRunnableMethodInfo(inName);
    if (info == nullptr && inContext != nullptr)
        info = runner->RetainContextMethodInfo(inContext, inName);
    if (info == nullptr) {
        dbexec_ThrowNamed(kDBExec_NoRunner, "method", inName);
        return kDBExec_NoRunner;
    }
    champvar_template<256> result;
    result.fKind = CV_Undefined;
    // Without cells from the caller, a local cell stands in and the count passed is 0. That local
    // cell is disposed of here, while cells given by the caller are left for the caller to dispose
    // of.
    champvar_template<256>* cells = ioCells != nullptr ? ioCells : &result;
    const int32_t err = runner->ExecuteProjectMethod(inContext, info, ioCells != nullptr ? inCount : 0, cells,
                                                     inTable, inForm, inTableNo, inEvent);
    if (ioCells == nullptr)
        DisposeCV(&result);
    // Balances the retain made by whichever of the two lookups found the method, once the run no
    // longer needs it.
    info->Release();
    return err;
}

int32_t V8ZDatabase::ExecuteDatabaseMethod(VDBLanguageContext* inContext, short inIndex, int32_t inCount,
                                           champvar_template<256>* ioCells)
{
    // An absent runner, context or method gives 0 here, the same as a successful run. Callers
    // cannot tell from the return value whether a method ran.
    IDatabaseCodeRunner* runner = db_GetCodeRunner();
    if (runner == nullptr || inContext == nullptr)
        return 0;
    runner->SetError(inContext, 0);
    // A project's database methods may live in the language root only; a
    // component runs only the methods it defines itself, never the host's.
    if (!IsDatabaseMethodDefined(inIndex) && (IsComponent() || !runner->HasDatabaseMethod(inContext, inIndex)))
        return 0;
    runner->PushSelfPointer(inContext, nullptr, nullptr, 0);
    runner->SetExecutingDatabaseMethod(inContext, inIndex);
    VCodeDescriptor* code = new VDatabaseMethodDesc(this, inIndex);
    int32_t err = 0;
    // The method runs in the context that belongs to this database, which may differ from
    // inContext. The pushed state and the executing index stay on inContext and are undone there.
    // If no such context is found, err keeps its 0.
    if (VDBLanguageContext* target = runner->GetLanguageContextForDatabase(inContext, this))
        err = runner->Execute(target, nullptr, nullptr, 0, 0, inCount, ioCells, code);
    code->Release();
    runner->SetExecutingDatabaseMethod(inContext, 0);
    runner->PopSelfPointer(inContext);
    return err;
}

}  // namespace ovak
