// The commands about errors and code run by name: the error-catching
// method, throwing errors of the database's own code, assertions and their
// switch, aborting, tracing, running a project method (or a language command) by
// name (also in a subform), running a formula given as text and the name of
// a language command.
// The error machinery itself is the interpreter's; these handlers feed it.
#include <cstring>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "values/context/VCalcBlock.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VInterpreterDebug.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "values/context/VLanguageErrors.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "language/definition/VLegacyLanguage.h"
#include "values/tokens/TokenFormat.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "language/formulas/FormulaTokenize.h"
#include "values/JSONMapping.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace coreruntime {

namespace {

using Cell = champvar_template<256>;

constexpr OsType err_kHostSignature = FourCC("host");
constexpr int32_t err_kAssertionFailed = -10518;

void err_Undefined(Cell& outCell)
{
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
}

VDBLanguageContext_interpreted* err_Context(runtime8zLink* inLink)
{
    return VDBLanguageContext_interpreted::From(inLink->GetLanguageContext());
}

// Parameter n written as `*` (the operator token, or the empty slot the
// evaluator leaves for an operator).
bool err_IsStar(runtime8zLink* inLink, int inNumber)
{
    if (inNumber < 1 || inNumber > inLink->fParameterCount || inLink->fParameters[inNumber - 1] == nullptr)
        return false;
    const Cell* cell = inLink->fParameters[inNumber - 1];
    if (cell->fSpare == kParamMode_Reference)
        return cell->fKind == operation && cell->fPayload[0] == stmultiplie;
    return cell->fKind == CV_Undefined;
}

// The four-character code of a text (blank-padded, longer texts cut).
OsType err_FourCharCode(const VString& inText)
{
    std::string text = inText.ToStdString();
    text.resize(4, ' ');
    return (OsType(uint8_t(text[0])) << 24) | (OsType(uint8_t(text[1])) << 16) | (OsType(uint8_t(text[2])) << 8) |
           OsType(uint8_t(text[3]));
}

void do_OnErrorCall(runtime8zLink* inLink)
{
    VString name;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, name))
        return;
    if (VDBLanguageContext_interpreted* context = err_Context(inLink))
        context->SetOnErrorMethod(name);
}

void do_GetOnErrorCall(runtime8zLink* inLink)
{
    VDBLanguageContext_interpreted* context = err_Context(inLink);
    returnString(inLink, context != nullptr ? context->GetOnErrorMethod() : VString());
}

// Pushes an error made of a signature and number, with its bag values.
void err_Push(OsType inSignature, int32_t inNumber, const VString& inDescription, const VJSONObject* inProperties)
{
    VErrorBase* error = new (std::nothrow) VErrorBase(MakeError(inSignature, uint32_t(inNumber)));
    if (error == nullptr)
        return;
    if (!inDescription.IsEmpty()) {
        error->SetString("error_description", inDescription);
        error->SetMessage(inDescription);
    }
    if (inProperties != nullptr) {
        for (VIndex i = 0; i < inProperties->GetCount(); ++i) {
            const VString* name = inProperties->GetNthName(i);
            if (name == nullptr || *name == VString("description"))
                continue;
            const VJSONValue value = inProperties->GetProperty(*name);
            const std::string key = name->ToStdString();
            if (value.IsString()) {
                VString text;
                value.GetString(text);
                error->SetString(key.c_str(), text);
            } else if (value.IsNumber()) {
                (void)error->GetBag().SetReal(VValueBag::StKey(key.c_str()), value.GetNumber());
            } else if (value.IsBool()) {
                (void)error->GetBag().SetBool(VValueBag::StKey(key.c_str()), value.GetBool());
            }
        }
    }
    VErrorContext::Current().Push(error);
}

void do_ThrowError(runtime8zLink* inLink)
{
    VDBLanguageContext_interpreted* context = err_Context(inLink);
    if (inLink->fParameterCount < 1) {
        // Re-throws what the error-catching method is handling; nothing elsewhere.
        if (context != nullptr && context->IsInOnErrorCallback() && context->GetCaughtError() != 0)
            (void)vThrowError(LanguageErrorCode(context->GetCaughtError()));
        return;
    }
    const uint8_t kind = GetParamKind(inLink, 1);
    if (IsNumericalKind(kind)) {
        const int32_t number = GetLongParam(inLink, 1);
        VString description;
        if (GetStringOptParam(inLink, 2, description).Failed())
            return;
        err_Push(err_kHostSignature, number, description, nullptr);
        return;
    }
    if (kind != CV_Object)
        return;
    VJSONValue value;
    GetParamJSONValue(inLink, 1, value);
    const VJSONObject* object = value.GetObject();
    if (object == nullptr)
        return;
    OsType signature = err_kHostSignature;
    const VJSONValue component = object->GetProperty(VString("component"));
    if (component.IsString()) {
        VString text;
        component.GetString(text);
        if (!text.IsEmpty())
            signature = err_FourCharCode(text);
    }
    const VJSONValue code = object->GetProperty(VString("code"));
    const int32_t number = code.IsNumber() ? int32_t(code.GetNumber()) : -1;
    VString description;
    const VJSONValue text = object->GetProperty(VString("description"));
    if (text.IsString())
        text.GetString(description);
    err_Push(signature, number, description, object);
}

void err_RaiseAssertion(const VString& inText)
{
    VErrorBase* error = new (std::nothrow) VErrorBase(LanguageErrorCode(err_kAssertionFailed));
    if (error == nullptr)
        return;
    error->SetString("assertion", inText);
    error->SetMessage(inText);
    VErrorContext::Current().Push(error);
}

void do_Assert(runtime8zLink* inLink)
{
    // The interpreter skips this command while assertions are off; code that
    // calls the handler anyway gets the same answer.
    VDBLanguageContext_interpreted* context = err_Context(inLink);
    if (context != nullptr && !context->AreAssertionsEnabled())
        return;
    const bool condition = GetBoolParam(inLink, 1);
    if (condition)
        return;
    VString text;
    if (GetStringOptParam(inLink, 2, text).Failed())
        return;
    err_RaiseAssertion(text);
}

void do_Asserted(runtime8zLink* inLink)
{
    const bool condition = GetBoolParam(inLink, 1);
    VDBLanguageContext_interpreted* context = err_Context(inLink);
    if (!condition && context != nullptr && context->AreAssertionsEnabled()) {
        VString text;
        if (GetStringOptParam(inLink, 2, text).Failed())
            return;
        err_RaiseAssertion(text);
    }
    returnBool(inLink, condition);
}

void do_GetAssertEnabled(runtime8zLink* inLink)
{
    VDBLanguageContext_interpreted* context = err_Context(inLink);
    returnBool(inLink, context == nullptr || context->AreAssertionsEnabled());
}

// With "*" the switch of this process only; without, the switch of every
// process of the database and of the processes started later.
void do_SetAssertEnabled(runtime8zLink* inLink)
{
    const bool enabled = GetBoolParam(inLink, 1);
    VDBLanguageContext_interpreted* context = err_Context(inLink);
    if (context == nullptr)
        return;
    if (inLink->fParameterCount >= 2 || context->GetRoot() == nullptr)
        context->SetAssertionsEnabled(enabled);
    else
        context->GetRoot()->SetAssertEnabledAllContexts(enabled);
}

void do_Abort(runtime8zLink* inLink)
{
    if (VDBLanguageContext_interpreted* context = err_Context(inLink))
        context->Abort();
}

// Tracing shows the process's code in the debugger. The runtime has no
// debugger, so a process has no debug context: starting and stopping a
// trace change nothing and the method goes on, as it does where the
// debugger is not allowed.
// The process stops at its next statement when it has a debug context
// (never headless); no trace turns that off again.
void do_Trace(runtime8zLink* inLink)
{
    VDBLanguageContext_interpreted* context = err_Context(inLink);
    if (IInterpDebugContext* debug = context != nullptr ? context->GetDebugContext() : nullptr)
        debug->Trace(1);
}

void do_NoTrace(runtime8zLink* inLink)
{
    VDBLanguageContext_interpreted* context = err_Context(inLink);
    if (IInterpDebugContext* debug = context != nullptr ? context->GetDebugContext() : nullptr)
        debug->NoTrace();
}

// Stores a result into the receiver parameter (nothing for an undefined result).
void err_StoreResult(runtime8zLink* inLink, int inReceiver, Cell& ioResult)
{
    if (ioResult.fKind == CV_Undefined || inReceiver < 1 || inReceiver > inLink->fParameterCount ||
        err_IsStar(inLink, inReceiver))
        return;
    VDataSource* ds = CreateDataSource(inLink, inReceiver, false);
    if (ds == nullptr)
        return;
    Cell copy;
    err_Undefined(copy);
    EDataSourceError err = copycv(&ioResult, &copy) ? ds->SetValue(copy, kDSOpt_HandOver | kDSOpt_Convert)
                                                    : kDS_NoMemory;
    ds->Release();
    (void)ReportDataSourceError(inLink->fBlock, err, CV_Undefined);
}

// Runs a project method, or a language command written ":C<number>", with the
// parameters after position inReceiver; the run's code (0 on success).
int32_t err_ExecuteMethod(runtime8zLink* inLink, const VString& inName, int inReceiver)
{
    VDBLanguageContext_interpreted* context = err_Context(inLink);
    if (context == nullptr)
        return -1;
    const int first = inReceiver + 1;   // first parameter handed on (1-based)
    const int count = inLink->fParameterCount >= first ? inLink->fParameterCount - first + 1 : 0;
    const std::string name = inName.ToStdString();
    if (name.size() >= 3 && name.compare(0, 2, ":C") == 0) {
        bool digits = true;
        int64_t number = 0;
        for (size_t i = 2; i < name.size() && digits; ++i) {
            digits = name[i] >= '0' && name[i] <= '9';
            number = number * 10 + (name[i] - '0');
            if (number > INT32_MAX)
                digits = false;
        }
        VDBLanguageRoot* root = context->GetRoot();
        VLegacyLanguage* language = root != nullptr ? root->GetLanguage() : nullptr;
        if (digits && number > 0 && language != nullptr && number <= language->GetCommandCount()) {
            Cell result;
            err_Undefined(result);
            runtime8zLink link;
            link.fResult = &result;
            link.fBlock = inLink->fBlock;
            link.fParameters = count > 0 ? inLink->fParameters + (first - 1) : nullptr;
            link.fParameterCount = count;
            link.fCommandNumber = int32_t(number);
            const int32_t code = context->ExecuteCommand(link);
            if (code == 0)
                err_StoreResult(inLink, inReceiver, result);
            DisposeCV(&result);
            return 0;
        }
    }
    std::vector<Cell> cells(size_t(count) + 1);
    for (Cell& c : cells)
        err_Undefined(c);
    for (int i = 0; i < count; ++i)
        GetParamCV(inLink, first + i, cells[size_t(i) + 1]);
    const int32_t code = context->ExecuteProjectMethod(inName, count, cells.data());
    if (code == 0)
        err_StoreResult(inLink, inReceiver, cells[0]);
    for (Cell& c : cells)
        DisposeCV(&c);
    return code;
}

void do_ExecuteMethod(runtime8zLink* inLink)
{
    VString name;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, name))
        return;
    const int32_t code = err_ExecuteMethod(inLink, name, 2);
    if (VDBLanguageContext_interpreted* context = err_Context(inLink))
        context->SetOKVariable(code == 0);
}

void do_exec(runtime8zLink* inLink)
{
    VString text;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, text))
        return;
    VDBLanguageContext_interpreted* context = err_Context(inLink);
    if (text.IsEmpty() || context == nullptr)
        return;
    calcrec** formula = wTokenize(nullptr, text, nullptr, false, false);
    if (formula == nullptr)
        return;
    Cell result;
    err_Undefined(result);
    (void)context->ExecuteFormula(formula, &result);
    DisposeCV(&result);
    DisposeFormula(formula);
}

void do_CommandName(runtime8zLink* inLink)
{
    const int32_t number = GetLongParam(inLink, 1);
    VDBLanguageContext_interpreted* context = err_Context(inLink);
    VDBLanguageRoot* root = context != nullptr ? context->GetRoot() : nullptr;
    VLegacyLanguage* language = root != nullptr ? root->GetLanguage() : nullptr;
    V8ZLanguageCommand* command = language != nullptr ? language->GetCommand(number) : nullptr;
    const bool exists = command != nullptr && command != V8ZLanguageCommand::GetUndefined() &&
                        command->fNumber == number;
    VString name;
    int32_t properties = 0;
    VString theme;
    if (exists && (command->fFlags & 4) == 0) {
        if ((command->fFlags & 1) == 0)
            name = command->fName;
        properties = (command->fFlags & 2) != 0 ? 1 : 0;
        language->GetThemaNameByID(int(command->fTheme), theme);
    }
    if (inLink->fParameterCount >= 2)
        SetLongParam(inLink, 2, properties);
    if (inLink->fParameterCount >= 3)
        SetStringParam(inLink, 3, theme);
    if (context != nullptr)
        context->SetOKVariable(exists);
    returnString(inLink, name);
}

// A method run in the form context of a subform object of the current
// form. Forms do not run in this application, so no subform object is ever
// found: nothing runs and OK is false, as for a missing object.
void do_CallMethodInSubform(runtime8zLink* inLink) { valuecmds::SetOK(inLink, false); }

}  // namespace

void InstallCommands_errors()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_OnErrorCall, &do_OnErrorCall},
        {kCmd_GetOnErrorCall, &do_GetOnErrorCall},
        {kPrivateCmd_ThrowError, &do_ThrowError},
        {kCmd_CheckAssertion, &do_Assert},
        {kCmd_AssertedValue, &do_Asserted},
        {kCmd_GetAssertEnabled, &do_GetAssertEnabled},
        {kCmd_SetAssertEnabled, &do_SetAssertEnabled},
        {kCmd_AbortCode, &do_Abort},
        {kCmd_ExecuteMethod, &do_ExecuteMethod},
        {kCmd_RunFormulaText, &do_exec},
        {kCmd_CommandName, &do_CommandName},
        {kCmd_StartTracing, &do_Trace},
        {kCmd_NoTrace, &do_NoTrace},
        {kCmd_CallMethodInSubform, &do_CallMethodInSubform},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
