// The commands about the values the language handles rather than records:
// the parameter count of the running method, undefined and kind tests,
// pointers built from text and taken apart again, clearing a variable, the
// boolean constants, null, conversion to boolean and choosing a value by
// index; the Self, focused-object and form-event objects of the running
// form. Declarations by kind live with the declaration commands.
#include <cstring>
#include <string>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VCalcBlock.h"
#include "interpreter/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "values/tokens/TokenFormat.h"
#include "values/Conversions.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace coreruntime {

namespace {

using Cell = champvar_template<256>;

VDBLanguageContext_interpreted* var_Context(runtime8zLink* inLink)
{
    return VDBLanguageContext_interpreted::From(inLink->GetLanguageContext());
}

// The kind number the language reports for a cell kind.
int32_t var_ReportedKind(uint8_t inKind)
{
    switch (inKind) {
        case CV_Picture: return 3;
        case CV_StrUnicode: return 2;
        case CV_StrUnicodeArray: return 18;
        case CV_Pointer: return 23;
        case CV_PointerArray: return 20;
        default: return inKind;
    }
}

bool var_IsValueParam(runtime8zLink* inLink, int inNumber)
{
    return inNumber >= 1 && inNumber <= inLink->fParameterCount && inLink->fParameters[inNumber - 1] != nullptr &&
           inLink->fParameters[inNumber - 1]->fSpare != kParamMode_Reference;
}

void do_countparams(runtime8zLink* inLink)
{
    const calcblock* block = inLink->fBlock;
    const int32_t count = block != nullptr && block->HasParameters() ? block->fParameterCount : 0;
    returnLong(inLink, count < 0 ? 0 : count);
}

void do_indefini(runtime8zLink* inLink)
{
    const uint8_t kind = GetParamKind(inLink, 1);
    returnBool(inLink, kind == CV_Undefined || kind == CV_Variant);
}

void do_isavar(runtime8zLink* inLink)
{
    VRefPtr<V8ZPointer> pointer;
    GetPointerParam(inLink, 1, pointer);
    bool isVariable = false;
    if (pointer != nullptr) {
        pointeurrec record{};
        pointer->GetLegacyPointer(record);
        isVariable = !V8ZPointer::IsNil(record) && record.fIsVariable != 0;
    }
    returnBool(inLink, isVariable);
}

void do_isnil(runtime8zLink* inLink)
{
    VRefPtr<V8ZPointer> pointer;
    GetPointerParam(inLink, 1, pointer);
    bool nil = true;
    if (pointer != nullptr) {
        pointeurrec record{};
        pointer->GetLegacyPointer(record);
        nil = V8ZPointer::IsNil(record);
    }
    returnBool(inLink, nil);
}

void do_type(runtime8zLink* inLink) { returnLong(inLink, var_ReportedKind(GetDefinedParamKind(inLink, 1))); }

void do_ValueType(runtime8zLink* inLink) { returnLong(inLink, var_ReportedKind(GetParamKind(inLink, 1))); }

// Reads a decimal index written between braces at ioPos; false when malformed.
bool var_ReadBracedIndex(const std::string& inText, size_t& ioPos, int32_t& outIndex)
{
    if (ioPos >= inText.size() || inText[ioPos] != '{')
        return false;
    size_t p = ioPos + 1;
    bool negative = false;
    if (p < inText.size() && inText[p] == '-') {
        negative = true;
        ++p;
    }
    int64_t value = 0;
    const size_t digits = p;
    while (p < inText.size() && inText[p] >= '0' && inText[p] <= '9') {
        value = value * 10 + (inText[p] - '0');
        if (value > INT32_MAX)
            return false;
        ++p;
    }
    if (p == digits || p >= inText.size() || inText[p] != '}')
        return false;
    outIndex = int32_t(negative ? -value : value);
    ioPos = p + 1;
    return true;
}

// A variable pointer from its text form: "<>name" (interprocess), "$name"
// (local to the running method), "name" (process), each optionally
// followed by an element index in braces. Nil when the text names nothing.
V8ZPointer* var_PointerFromText(VDBLanguageContext_interpreted* inContext, const VString& inText)
{
    std::string text = inText.ToStdString();
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    pointeurrec record{};
    record.fIsVariable = 1;
    record.fKind = 1;
    if (text.compare(start, 2, "<>") == 0) {
        record.fKind = 2;
        start += 2;
    } else if (text.compare(start, 1, "$") == 0) {
        record.fKind = 0;
        start += 1;
    }
    size_t end = text.find('{', start);
    if (end == std::string::npos)
        end = text.size();
    std::string name = text.substr(start, end - start);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    if (name.empty() || name.size() > 31)
        return nullptr;
    record.fName[0] = uint8_t(name.size());
    std::memcpy(record.fName + 1, name.data(), name.size());
    record.fIndex = -1;
    if (end < text.size()) {
        int32_t index = 0;
        size_t pos = end;
        if (!var_ReadBracedIndex(text, pos, index) || pos != text.size())
            return nullptr;
        record.fIndex = index;
    }
    record.fExtra = record.fKind == 0 && inContext != nullptr ? int32_t(inContext->GetCurrentFrameID()) : 0;
    return V8ZPointer::CreateFromLegacy(record);
}

void do_stringtoptr(runtime8zLink* inLink)
{
    VString text;
    if (!GetStringParam(inLink, 1, text))
        return;
    VRefPtr<V8ZPointer> pointer;
    pointer.Adopt(var_PointerFromText(var_Context(inLink), text));
    returnPointer(inLink, pointer.Get());
}

void do_ResolvePointer(runtime8zLink* inLink)
{
    VRefPtr<V8ZPointer> pointer;
    GetPointerParam(inLink, 1, pointer);
    VString name;
    int32_t number1 = 0;
    int32_t number2 = 0;
    pointeurrec record{};
    if (pointer != nullptr)
        pointer->GetLegacyPointer(record);
    if (pointer != nullptr && !V8ZPointer::IsNil(record)) {
        VDBLanguageContext_interpreted* context = var_Context(inLink);
        if (record.fIsVariable != 0) {
            number1 = -1;
            number2 = -1;
            V8ZVariables::Entry* entry = nullptr;
            if (context != nullptr)
                entry = record.fKind == 0
                            ? context->FindVariableInFrame(0, record.fName, uint32_t(record.fExtra), false)
                            : context->FindVariable(record.fKind, record.fName, false);
            if (entry != nullptr) {
                const char* prefix = record.fKind == 2 ? "<>" : record.fKind == 0 ? "$" : "";
                std::string text = prefix;
                text.append(reinterpret_cast<const char*>(record.fName + 1), record.fName[0]);
                name = VString(text.c_str());
                number1 = record.fIndex < 0 ? 0 : record.fIndex;
                number2 = 0;
            }
        } else {
            int16_t field = 0;
            int16_t table = 0;
            std::memcpy(&field, reinterpret_cast<const uint8_t*>(&record) + 2, 2);
            std::memcpy(&table, reinterpret_cast<const uint8_t*>(&record) + 4, 2);
            number1 = table;
            number2 = field;
        }
    }
    if (inLink->fParameterCount >= 2)
        SetStringParam(inLink, 2, name);
    if (inLink->fParameterCount >= 3)
        SetLongParam(inLink, 3, number1);
    if (inLink->fParameterCount >= 4)
        SetLongParam(inLink, 4, number2);
}

void do_efface(runtime8zLink* inLink)
{
    VDataSource* ds = CreateDataSource(inLink, 1, false);
    if (ds == nullptr) {
        zsyntax(45, inLink);
        return;
    }
    const EDataSourceError err = ds->Clear();
    ds->Release();
    (void)ReportDataSourceError(inLink->fBlock, err, CV_Undefined);
}

void do_TrueFalse(runtime8zLink* inLink) { returnBool(inLink, inLink->fCommandNumber == 214); }

void do_Null(runtime8zLink* inLink)
{
    if (inLink->fResult == nullptr)
        return;
    DisposeCV(inLink->fResult);
    inLink->fResult->fKind = CV_Null;
}

void do_Bool(runtime8zLink* inLink)
{
    Cell value;
    GetParamCV(inLink, 1, value);
    bool result = false;
    switch (value.fKind) {
        case CV_Real: result = cv_Get<double>(value, kCVOffPayload) != 0; break;
        case CV_Bool: result = cv_Get<uint8_t>(value, kCVOffPayload) != 0; break;
        case CV_Word: result = cv_Get<int16_t>(value, kCVOffPayload) != 0; break;
        case CV_Long: result = cv_Get<int32_t>(value, kCVOffPayload) != 0; break;
        case CV_Long8: result = cv_Get<int64_t>(value, kCVOffPayload) != 0; break;
        default: break;
    }
    DisposeCV(&value);
    returnBool(inLink, result);
}

void do_Select(runtime8zLink* inLink)
{
    const int count = inLink->fParameterCount;
    if (count < 1 || inLink->fResult == nullptr)
        return;
    Cell selector;
    GetParamCV(inLink, 1, selector);
    int64_t index = 0;   // 0: nothing selected
    if (selector.fKind == CV_Bool) {
        index = cv_Get<uint8_t>(selector, kCVOffPayload) != 0 ? 2 : 3;
    } else if (IsNumericalKind(selector.fKind)) {
        int32_t value = 0;
        if (CVToLong(selector, &value, false, nullptr) && uint32_t(value) <= 0x7FFFFFFDu)
            index = int64_t(value) + 2;
    }
    DisposeCV(&selector);
    if (index >= 2 && index <= count) {
        if (!var_IsValueParam(inLink, int(index)))
            return;   // a reference leaves the result unchanged
        VDataSource_value result(inLink->fResult, true, kDSOpt_Convert);
        Cell copy;
        std::memset(&copy, 0, sizeof copy);
        copy.fKind = CV_Undefined;
        if (!copycv(inLink->fParameters[index - 1], &copy)) {
            zsyntax(-108, inLink);
            return;
        }
        const EDataSourceError err = result.SetValue(copy, kDSOpt_Convert | kDSOpt_HandOver);
        (void)ReportDataSourceError(inLink->fBlock, err, CV_Variant);
        return;
    }
    if (count >= 2 && var_IsValueParam(inLink, 2)) {
        short length = 0;
        const uint8_t kind = GetCVKind(*inLink->fParameters[1], &length);
        DisposeCV(inLink->fResult);
        BuildEmptyCV(kind, length, inLink->fResult);
    }
}

// The objects of the running form. Forms do not run in this application
// (it runs without a form context and no object method sets a Self), so
// there is never such an object: the pointers are nil, the name is empty
// and the form event is null, the answers the commands give outside a form.
void do_self(runtime8zLink* inLink) { returnPointer(inLink, nullptr); }
void do_selfname(runtime8zLink* inLink) { returnString(inLink, VString()); }
void do_Event(runtime8zLink* inLink) { returnJSONObject(inLink, nullptr); }

}  // namespace

void InstallCommands_variables()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {308, &do_self},        {1124, &do_self},    {1087, &do_selfname},       {1606, &do_Event},
        {259, &do_countparams}, {82, &do_indefini},  {294, &do_isavar},         {315, &do_isnil},
        {295, &do_type},        {1509, &do_ValueType}, {304, &do_stringtoptr},  {394, &do_ResolvePointer},
        {89, &do_efface},       {214, &do_TrueFalse}, {215, &do_TrueFalse},     {1517, &do_Null},
        {1537, &do_Bool},       {955, &do_Select},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
