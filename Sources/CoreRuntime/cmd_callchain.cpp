// The commands that read where code runs and what went wrong: the errors
// the process met last (number, component signature and description), the
// name of the running method and the call stack of the process. They read
// the interpreted context's frames and the errors it took from the task's
// error stack.
#include <string>
#include <vector>

#include "Sources/CoreRuntime/VCallChain.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "interpreter/run/VSQLErrors.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace coreruntime {

namespace {

// The component signature of an error as four characters, most significant
// byte first.
VString chain_Signature(const VErrorBase& inError)
{
    const uint32_t component = inError.GetComponent();
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text.push_back(char((component >> shift) & 0xFF));
    return VString(text.c_str());
}

// The description an error carries: the one given when it was thrown by
// the language; for the language's generic and SQL command errors the
// description they make (the text of the number with its detail, such as
// a driver's message; the failed statement command's reason); else its
// message.
VString chain_OwnDescription(const VErrorBase& inError)
{
    VString text;
    if (inError.GetString("error_description", text) && !text.IsEmpty())
        return text;
    if (dynamic_cast<const VError8Z_generic*>(&inError) != nullptr ||
        dynamic_cast<const VError8Z_odbc*>(&inError) != nullptr) {
        inError.GetErrorDescription(text);
        return text;
    }
    return inError.GetMessage();
}

// The description, after the place of the line that failed on the error
// when the interpreter noted one ("method, line n: statement: "); an error
// that says nothing of its own takes the words of its number.
VString chain_Description(const VErrorBase& inError)
{
    VString text = chain_OwnDescription(inError);
    VString method, line, statement;
    if (!inError.GetString("statement", statement) || !inError.GetString("line", line) ||
        !inError.GetString("method", method))
        return text;
    if (text.IsEmpty())
        (void)LanguageErrorWords(LanguageErrorNumber(inError.GetError()), text);
    VString placed(method);
    placed += ", line ";
    placed += line;
    if (!statement.IsEmpty()) {
        placed += ": ";
        placed += statement;
    }
    if (!text.IsEmpty()) {
        placed += ": ";
        placed += text;
    }
    // The calls that led to the line, when it was reached through calls.
    VString callers;
    if (inError.GetString("callers", callers) && !callers.IsEmpty()) {
        placed += " (";
        placed += callers;
        placed += ")";
    }
    return placed;
}

// Parameter n becomes an empty array of the kind and is then filled.
template <typename Fill>
bool chain_FillArray(runtime8zLink* inLink, int inNumber, uint8_t inKind, int32_t inCount, Fill inFill)
{
    VDataSource_array_link array(inLink, inNumber, false);
    if (array.GetTarget() == nullptr || !array.ResizeForKindAndReport(0, inKind, 0, true))
        return false;
    if (inCount == 0)
        return true;
    if (!array.ResizeForKindAndReport(inCount, inKind, 0, true))
        return false;
    EDataSourceError err = kDS_OK;
    for (int32_t i = 1; i <= inCount && err == kDS_OK; ++i)
        err = inFill(array, i);
    if (err == kDS_OK)
        err = array.Flush();
    return ReportDataSourceError(inLink->fBlock, err, inKind, false, 62);
}

void do_GetLastError(runtime8zLink* inLink)
{
    VDBLanguageContext_interpreted* context = valuecmds::Interpreted(inLink);
    std::vector<VRefPtr<VErrorBase>> errors;
    if (context != nullptr)
        errors = context->GetLastErrors();
    const int32_t count = int32_t(errors.size());
    if (!chain_FillArray(inLink, 1, CV_LongArray, count, [&](VDataSource_array& a, int32_t i) {
            return a.SetLong(i, int32_t(errors[size_t(i) - 1]->GetNumber()));
        }))
        return;
    if (!chain_FillArray(inLink, 2, CV_StrUnicodeArray, count, [&](VDataSource_array& a, int32_t i) {
            return a.SetString(i, chain_Signature(*errors[size_t(i) - 1]));
        }))
        return;
    (void)chain_FillArray(inLink, 3, CV_StrUnicodeArray, count, [&](VDataSource_array& a, int32_t i) {
        return a.SetString(i, chain_Description(*errors[size_t(i) - 1]));
    });
}

// The frames that run code (a frame without a run only marks the place
// where code was entered from outside), newest first.
std::vector<const AStackDesc*> chain_RunningFrames(VDBLanguageContext_interpreted* inContext)
{
    std::vector<const AStackDesc*> frames;
    if (inContext == nullptr)
        return frames;
    const auto& stack = inContext->GetFrames();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (it->fLink != nullptr)
            frames.push_back(&*it);
    return frames;
}

void do_GetCurrentMethodName(runtime8zLink* inLink)
{
    const auto frames = chain_RunningFrames(valuecmds::Interpreted(inLink));
    returnString(inLink, frames.empty() ? VString() : frames.front()->MethodName());
}

// The "type" of a frame from the kind of the code it runs.
VString chain_FrameType(int16_t inKind)
{
    static const struct {
        int16_t fKind;
        const char* fType;
    } kTypes[] = {
        {1, "projectMethod"}, {2, "formObjectMethod"}, {3, "formMethod"},     {5, "databaseMethod"},
        {6, "executeOnServer"}, {7, "triggerMethod"},  {9, "executeFormula"},
    };
    for (const auto& t : kTypes)
        if (t.fKind == inKind)
            return VString(t.fType);
    return VString();
}

void do_GetCallStack(runtime8zLink* inLink)
{
    auto list = AdoptRef(new VJSONArray);
    CollectStackFrames(runtime8zLink::LanguageContextOf(inLink), *list);
    returnJSONArray(inLink, list.Get());
}

}  // namespace

}  // namespace coreruntime

// A frame runs the code its descriptor names, or else the host database's
// project method of its name. The database is named without the structure
// file's extension.
void CollectStackFrames(VDBLanguageContext* inContext, VJSONArray& ioFrames)
{
    using namespace coreruntime;
    VDBLanguageContext_interpreted* context =
        inContext != nullptr ? VDBLanguageContext_interpreted::From(inContext) : nullptr;
    VString host;
    if (V8ZDatabase* database = db_GetHostDatabase())
        db_GetName(database, host, true);
    for (const AStackDesc* frame : chain_RunningFrames(context)) {
        auto element = AdoptRef(new VJSONObject);
        VCodeDescriptor* descriptor = frame->fDescriptor;
        VString name = frame->MethodName();
        VString database = host;
        if (descriptor != nullptr) {
            descriptor->GetLabelString(name, false);
            if (V8ZDatabase* own = descriptor->GetDatabase())
                db_GetName(own, database, true);
        }
        (void)element->SetPropertyAsString("type", chain_FrameType(descriptor != nullptr ? descriptor->GetKind() : 1));
        (void)element->SetPropertyAsString("name", name);
        (void)element->SetProperty("line", VJSONValue(double(frame->fLink->fCurrentLine)));
        (void)element->SetPropertyAsString("database", database);
        (void)ioFrames.Push(VJSONValue(element.Get()));
    }
}

namespace coreruntime {

void InstallCommands_callchain()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_GetLastError, &do_GetLastError},
        {kCmd_GetCurrentMethodName, &do_GetCurrentMethodName},
        {kCmd_GetCallStack, &do_GetCallStack},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
