// Silent evaluation: the caller's errors are taken off the task's error
// stack for the time of the evaluation (the interpreter empties the stack
// when it collects a formula's errors) and put back afterwards, so that the
// evaluation's errors are dropped and the caller's are kept; the interpreted
// context's error-catching method is emptied meanwhile, and the current
// process neither traces nor shows the error dialog (its silent sections).
#include "interpreter/run/FormulaEval8Z.h"

#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "values/context/VDBLanguageServices.h"
#include "platform/core/VError.h"

StLanguageContextErrorDisabler::StLanguageContextErrorDisabler(VDBLanguageContext* inContext)
    : fContext(inContext), fInterpreted(VDBLanguageContext_interpreted::From(inContext))
{
    ovak::VErrorContext& errors = ovak::VErrorContext::Current();
    for (size_t i = 1; i <= errors.GetCount(); ++i) {
        ovak::VErrorBase* e = errors.GetNth(i);
        e->Retain();
        fSavedErrors.push_back(e);
    }
    errors.Clear();
    fProcess = ovak::GetCurrent8ZTask();
    if (fProcess != nullptr) {
        fProcess->Retain();
        fSavedTrace = fProcess->GetTraceFlag() != 0;
        fProcess->SetTraceFlag(0);
        fProcess->EnterSilentSection();
    }
    if (VDBLanguageServices* services = inContext != nullptr ? inContext->GetServices() : nullptr)
        services->SetErrorReportingDisabled(true);
    if (fInterpreted != nullptr) {
        fSavedHandlerName = fInterpreted->GetOnErrorMethod();
        fInterpreted->SetOnErrorMethod(ovak::VString());
        fInterpreted->SetError(0);
    }
}

StLanguageContextErrorDisabler::~StLanguageContextErrorDisabler()
{
    if (fInterpreted != nullptr) {
        fInterpreted->SetError(0);
        fInterpreted->SetOnErrorMethod(fSavedHandlerName);
    }
    if (VDBLanguageServices* services = fContext != nullptr ? fContext->GetServices() : nullptr)
        services->SetErrorReportingDisabled(false);
    if (fProcess != nullptr) {
        fProcess->SetTraceFlag(fSavedTrace ? 1 : 0);
        fProcess->LeaveSilentSection();
        fProcess->Release();
    }
    ovak::VErrorContext& errors = ovak::VErrorContext::Current();
    errors.Clear();
    for (ovak::VErrorBase* e : fSavedErrors)
        errors.Push(e);   // takes over the count taken above
}

int wEvalExpression(VDBLanguageContext* inContext, void*, calcrec** inFormula, champvar_template<256>* outResult)
{
    if (outResult != nullptr)
        outResult->fKind = CV_Undefined;
    VDBLanguageServices* services = inContext != nullptr ? inContext->GetServices() : nullptr;
    if (services == nullptr)
        return -1;
    if (inFormula == nullptr)
        return 0;
    StLanguageContextErrorDisabler silence(inContext);
    return services->ExecuteFormula(inFormula, outResult);
}
