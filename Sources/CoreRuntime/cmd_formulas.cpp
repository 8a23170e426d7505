// The Formula commands: a Formula object from a formula written in the code
// (its local variables captured when it is made) or from a text, and the
// This object of the running code (the object a formula was called on).
// The objects themselves live in interpreter/run/VFormulaObject.
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageContext.h"
#include "interpreter/run/VFormulaObject.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VJSONValue.h"
#include "values/JSONMapping.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VFormulaParams.h"

namespace ovak {

namespace coreruntime {

namespace {

// The object (null when none) as the command's result.
void fml_ReturnObject(runtime8zLink* inLink, VJSONObject* inObject)
{
    if (inLink->fResult == nullptr)
        return;
    VJSONValue value;
    if (inObject != nullptr)
        value.SetObject(inObject);
    else
        value.SetNull();
    returnJSONValue(inLink, value, CV_Object);
}

void do_NewFormula(runtime8zLink* inLink)
{
    calcrec** formula = ParseFormula(inLink, 1, nullptr);
    VJSONObject* object =
        formula != nullptr ? VFormulaObject::CreateFromInterpretedFormula(nullptr, formula, inLink->fBlock) : nullptr;
    if (formula != nullptr)
        DisposeFormula(formula);
    fml_ReturnObject(inLink, object);
    ReleaseRefCountable(&object);
}

void do_NewFormulaFromString(runtime8zLink* inLink)
{
    VString text;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, text))
        return;
    VJSONObject* object = VFormulaObject::CreateFromFormulaString(nullptr, text, inLink->fBlock);
    fml_ReturnObject(inLink, object);
    ReleaseRefCountable(&object);
}

void do_this(runtime8zLink* inLink)
{
    const VJSONValue self = GetThisObject(inLink->GetLanguageContext());
    if (self.IsArray()) {
        returnJSONValue(inLink, self, CV_Collection);
        return;
    }
    fml_ReturnObject(inLink, self.GetObject());
}

}  // namespace

void InstallCommands_formulas()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_NewFormula, &do_NewFormula},
        {kCmd_NewFormulaFromString, &do_NewFormulaFromString},
        {kCmd_ThisObject, &do_this},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
