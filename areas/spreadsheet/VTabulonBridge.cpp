// The messages of the spreadsheet page: its start-up object, four language
// commands, field reads, project and component methods, page events as
// form events and the component's callbacks.

#include <cstring>
#include <new>

#include "areas/spreadsheet/detail/VFormObject_Tabulon.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBVirtualNames.h"
#include "database/VDBVirtualStructure.h"
#include "database/VDatabaseCodeRunner.h"
#include "database/dbdefinition.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/formulas/FormulaTokenize.h"
#include "language/tokenizer/VCommandFilter.h"
#include "language/tokenizer/detail/TokenizerLiterals.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VErrorContextInstaller.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VTime.h"
#include "values/calling/VLanguageParameterList.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageServices.h"
#include "values/context/VMethodInfo.h"
#include "values/tokens/TokenFormat.h"

using namespace ovak;

namespace {

using Cell = champvar_template<256>;

VString BridgeKey(const char* inText) { return VString(inText); }

bool Same(const VString& inName, const char* inText) { return inName.EqualToString(VString(inText), false); }

// Zeroes the whole cell and then sets its kind, so that DisposeCV can be called on it even when no
// value was ever stored.
void Blank(Cell& outCell)
{
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
}

// Value cells that are released with the call.
class CallCells {
public:
    bool Allocate(size_t inCount)
    {
        // When memory runs out the vector stays empty and the destructor has nothing to dispose
        // of; the callers then report error -108.
        try {
            fCells.resize(inCount);
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (Cell& c : fCells)
            Blank(c);
        return true;
    }
    ~CallCells()
    {
        for (Cell& c : fCells)
            DisposeCV(&c);
    }
    Cell* Data() { return fCells.data(); }
    Cell& operator[](size_t inIndex) { return fCells[inIndex]; }
    size_t Size() const { return fCells.size(); }

private:
    std::vector<Cell> fCells;
};

// Gives the text at an index, or an empty text when the array is null, the index is past its end
// or the value is not a string. Numbers are not converted: the parameters [5] give an empty text
// at index 0.
VString ParameterText(VJSONArray* inParameters, size_t inIndex)
{
    VString text;
    if (inParameters != nullptr && inIndex < inParameters->GetCount()) {
        const VJSONValue value = inParameters->GetAt(inIndex);
        if (value.IsString())
            value.GetString(text);
    }
    return text;
}

// The page events that become form events: the form event, and whether
// the form method runs too.
struct PageEvent {
    const char* fName;
    int32_t fEvent;
    bool fFormMethod;
};
constexpr PageEvent kPageEvents[] = {
    {"onColumnResize", 33, false}, {"OnRowResize", 60, false},   {"OnClick", 4, true},
    {"OnDoubleClick", 13, true},   {"OnHeaderClick", 42, false}, {"OnSelectionChange", 31, true},
    {"OnAfterEdit", 45, true},
};

// The locale's names of months (1 to 12) and days (0 Sunday to 6), full or
// abbreviated.
VJSONArray* NewNames(const VIntlMgr* inIntl, bool inMonths, bool inFull)
{
    auto* names = new VJSONArray();
    const int count = inMonths ? 12 : 7;
    for (int i = 0; i < count; ++i) {
        VTime day;
        // 1 January 2023 was a Sunday.
        if (inMonths)
            day.FromUTCTime(2023, i + 1, 1, 12);
        else
            day.FromUTCTime(2023, 1, 1 + i, 12);
        VString text;
        // Without a locale manager the names are empty texts, but the array still has its 12 or 7
        // entries, so indexes stay valid.
        if (inIntl != nullptr)
            inIntl->FormatDateTimeWithPattern(
                day, VString(inMonths ? (inFull ? "LLLL" : "LLL") : (inFull ? "cccc" : "ccc")), true, VString(), text);
        (void)names->Push(VJSONValue(text));
    }
    return names;
}

}   // namespace

// Rewrites a locale date pattern with the letters the page uses: day names are written with "d"
// instead of "E", and literal text stands in double quotes instead of single ones. For example
// "EEEE d MMMM y" becomes "dddd d MMMM yyyy".
VString VFormObject_Tabulon::ConvertDatePattern(const VString& inPattern)
{
    std::string pattern = inPattern.ToStdString();
    for (char& c : pattern) {
        if (c == 'E')
            c = 'd';
        else if (c == '\'')
            c = '"';
    }
    // A lone "y" means the full year and is widened to "yyyy". A pattern that already has "yy" in
    // it, such as "dd/MM/yy" or "dd/MM/yyyy", is left as it is, because widening each letter would
    // give eight or sixteen of them.
    if (pattern.find("yy") == std::string::npos && pattern.find('y') != std::string::npos) {
        std::string out;
        for (char c : pattern)
            out += c == 'y' ? std::string("yyyy") : std::string(1, c);
        pattern = out;
    }
    VString text;
    text.FromStdString(pattern);
    return text;
}

// Sends each page message to its handler by name. True means only that the name is known; a
// handler that fails says so through outResult. False leaves outResult untouched and tells the
// caller that the message is not one of these.
bool VFormObject_Tabulon::ProcessCallJSBridge(const VString& inMethod, VJSONArray* inParameters, VJSONValue& outResult)
{
    if (Same(inMethod, "_tl_call8zCommand"))
        _CallCommand(inParameters, outResult);
    else if (Same(inMethod, "_tl_getTableField"))
        _GetTableField(inParameters, outResult);
    else if (Same(inMethod, "_tl_call8zMethod"))
        _CallMethod(inParameters, false, outResult);
    else if (Same(inMethod, "_tl_callComponentMethod"))
        _CallMethod(inParameters, true, outResult);
    else if (Same(inMethod, "_tl_sendEvent"))
        _SendEvent(inParameters);
    else if (Same(inMethod, "_tl_init"))
        _Init(outResult);
    else if (Same(inMethod, "_tl_callback"))
        _RunWithJSON("tl_callback", inParameters, 1, true, false, nullptr);
    else if (Same(inMethod, "_tl_eventsCallback"))
        _RunWithJSON("tl_eventsCallback", inParameters, 2, false, false, nullptr);
    else if (Same(inMethod, "_tl_saveFile"))
        _RunWithJSON("tl_saveFile", inParameters, 2, false, true, &outResult);
    else if (Same(inMethod, "_tl_computeFonts"))
        _RunWithJSON("tl_computeFonts", inParameters, 1, true, false, &outResult);
    else
        return false;
    return true;
}

// Runs a language command for the page: the first parameter is the command number and the rest are
// its arguments.
void VFormObject_Tabulon::_CallCommand(VJSONArray* inParameters, VJSONValue& outResult)
{
    if (inParameters == nullptr || inParameters->IsEmpty()) {
        ReturnError(-1, outResult);
        return;
    }
    const VJSONValue first = inParameters->GetAt(0);
    const double number = first.IsNumber() ? first.GetNumber() : 0;
    // The range test comes before the conversion because turning a double that does not fit into
    // an integer is undefined. NaN fails both comparisons and becomes 0, as does a value that is
    // not a number, and 0 is not an accepted command.
    const int32_t command = number > -1.0e9 && number < 1.0e9 ? int32_t(number) : 0;
    // Only the four commands the page formats its cells with.
    if (command != 10 && command != 102 && command != 178 && command != 179)
        return;
    VFormContext* form = GetFormContext();
    auto* language = VDBLanguageContext_interpreted::From(form != nullptr ? form->GetLanguageContext() : nullptr);
    if (language == nullptr) {
        ReturnError(-1, outResult);
        return;
    }
    // The count leaves out the command number. For [10, a, b] it is 2, and 3 cells are allocated:
    // cell 0 for the result, cells 1 and 2 for a and b.
    const size_t count = inParameters->GetCount() - 1;
    CallCells cells;
    std::vector<Cell*> arguments;
    try {
        arguments.resize(count);
    } catch (const std::bad_alloc&) {
        ReturnError(-108, outResult);
        return;
    }
    if (!cells.Allocate(count + 1)) {
        ReturnError(-108, outResult);
        return;
    }
    // The command receives pointers to its arguments, so the cells must not be resized from here
    // on; growing the vector could move them and leave the pointers dangling.
    for (size_t i = 0; i < count; ++i) {
        VJsonValueToCV(inParameters->GetAt(i + 1), cells[i + 1], false, false);
        arguments[i] = &cells[i + 1];
    }
    int32_t code = 0;
    {
        StErrorContextInstaller errors(false, true);
        calcblock block(language);
        block.fFormContext = form;
        runtime8zLink link;
        // The link only points to the cells, the block and the argument table, so all three have
        // to outlive ExecuteCommand. The cells are declared outside this scope because the result
        // is encoded after it ends.
        link.fResult = &cells[0];
        link.fBlock = &block;
        link.fParameters = arguments.data();
        link.fParameterCount = int32_t(count);
        link.fCommandNumber = command;
        code = language->ExecuteCommand(link);
        // Clears the context's error, so that a failed formatting command does not leave it set
        // for the code that runs next. The page still learns of the failure from the code returned
        // above.
        language->SetError(0);
    }
    if (code != 0)
        ReturnError(int16_t(code), outResult);
    else
        EncodeResult(cells[0], outResult);
}

// Reads one field for the page. The text is tokenized as a formula, but it is executed only if it
// is a single field reference to a valid field of the virtual structure.
void VFormObject_Tabulon::_GetTableField(VJSONArray* inParameters, VJSONValue& outResult)
{
    if (inParameters == nullptr || inParameters->GetCount() != 1)
        return;
    const VString formula = ParameterText(inParameters, 0);
    VFormContext* form = GetFormContext();
    VFormContext_runtime* runtime = VFormContext_runtime::From(form);
    VDB8ZTableProxy* table = runtime != nullptr ? runtime->GetTable() : nullptr;
    VDBLanguageContext* language = form != nullptr ? form->GetLanguageContext() : nullptr;
    V8ZDatabase* database = GetDatabase();
    calcrec** tokens = wTokenize(table, formula, database, false, true);
    // Tokenizing can succeed while the context or its services are missing, so the tokens are
    // disposed of here too. Once wTokenize has returned a handle, each way out of this method has
    // to release it.
    if (tokens == nullptr || language == nullptr || language->GetServices() == nullptr) {
        if (tokens != nullptr)
            DisposeFormula(tokens);
        ReturnError(-1, outResult);
        return;
    }
    champoper first{}, second{};
    short position = 0;
    // Each call moves the position on by one token, so the second call reads what follows the
    // field.
    getchamp(tokens, &first, &position);
    getchamp(tokens, &second, &position);
    int16_t field = 0, tableNumber = 0;
    // The field number is in the first two bytes of the payload and the table number in the next
    // two. Copying the bytes avoids reading them through a misaligned pointer. For a token of
    // another kind these numbers mean nothing, which is why they are used only after the kind
    // test.
    std::memcpy(&field, first.payload, 2);
    std::memcpy(&tableNumber, first.payload + 2, 2);
    // The end token has to come directly after the field: "[T]F" passes, while "[T]F+1" has
    // another token in second place and is refused, so no calculation or method call gets through.
    bool valid = first.kind == xcritere && second.kind == plusrien;
    if (valid) {
        // Uses the same choice of structure as _Init, the area's database and then the host, so
        // the fields are checked against the structure from which the page received its list.
        const VVirtualStructure* structure = database != nullptr ? database->GetVirtualStructure(false) : nullptr;
        if (structure == nullptr)
            structure = db_GetHostVirtualStructure(false);
        VDB8ZTableProxy* proxy = GetCritHandle(tableNumber);
        valid = structure != nullptr && structure->IsDefinedForTablesOrFields() && proxy != nullptr &&
                structure->IsFieldValid(proxy, field);
    }
    if (!valid) {
        DisposeFormula(tokens);
        ReturnError(-1, outResult);
        return;
    }
    Cell result;
    Blank(result);
    int code = 0;
    {
        StErrorContextInstaller errors(false, true);
        code = language->GetServices()->ExecuteFormula(tokens, &result);
    }
    // The tokens are no longer needed once the formula has run, whereas the result cell has to
    // live until EncodeResult has read it.
    DisposeFormula(tokens);
    if (code != 0)
        ReturnError(int16_t(code), outResult);
    else
        EncodeResult(result, outResult);
    DisposeCV(&result);
}

// Runs a project or component method for the page. Parameter 0 is the method's name, and the
// others are its arguments. Errors tell the cases apart: -1 for a project method that is not
// allowed, -2 when the method or what is needed to run it cannot be found, and -108 when memory
// runs out.
void VFormObject_Tabulon::_CallMethod(VJSONArray* inParameters, bool inComponent, VJSONValue& outResult)
{
    if (inParameters == nullptr || inParameters->IsEmpty())
        return;
    const VString name = ParameterText(inParameters, 0);
    VFormContext* form = GetFormContext();
    VDBLanguageContext* language = form != nullptr ? form->GetLanguageContext() : nullptr;
    IDatabaseCodeRunner* runner = db_GetCodeRunner();
    VRefPtr<VMethodInfo> method;
    if (inComponent) {
        if (fComponent == nullptr) {
            ReturnError(-2, outResult);
            return;
        }
        method = AdoptRef(fComponent->RetainRunnableMethodInfo(name));
        if (method && runner != nullptr && language != nullptr)
            if (VDBLanguageContext* own = runner->GetLanguageContextForDatabase(language, fComponent))
                language = own;
    } else {
        // The page may run the methods the component allowed, else those
        // the command enabler allows.
        bool allowed = false;
        // A received list replaces the command enabler completely, so an empty list forbids every
        // project method. With neither a list nor an enabler, nothing is allowed.
        if (fAllowedListReceived)
            allowed = fAllowedMethods.count(name.ToStdString()) != 0;
        else if (ACommandEnabler* enabler = ACommandEnabler::GetEnabler())
            allowed = enabler->IsMethodEnabled(name);
        if (!allowed) {
            ReturnError(-1, outResult);
            return;
        }
        if (V8ZDatabase* database = GetDatabase())
            method = AdoptRef(database->RetainRunnableMethodInfo(name));
        // A database whose methods live in its language root has them there.
        if (!method && runner != nullptr && language != nullptr)
            method = AdoptRef(runner->RetainContextMethodInfo(language, name));
    }
    if (!method || runner == nullptr || language == nullptr) {
        ReturnError(-2, outResult);
        return;
    }
    // The name's position doubles as the result cell, so parameter i goes to cell i without a
    // shift. For ["Compute", 3, "x"] the count is 3: cell 0 awaits the result, cells 1 and 2 hold
    // the arguments, and 2 is passed as the argument count.
    const size_t count = inParameters->GetCount();
    CallCells cells;
    if (!cells.Allocate(count)) {
        ReturnError(-108, outResult);
        return;
    }
    for (size_t i = 1; i < count; ++i)
        VJsonValueToCV(inParameters->GetAt(i), cells[i], true, inComponent);
    VFormContext_runtime* runtime = VFormContext_runtime::From(form);
    int32_t code = 0;
    {
        StErrorContextInstaller errors(false, true);
        // Push and pop have to be paired on the same language context, so the method's error code
        // is kept and handled only after the pop.
        runner->PushSelfPointer(language, this, GetScript(), 0);
        code = runner->ExecuteProjectMethod(language, method.Get(), int32_t(count) - 1, cells.Data(),
                                            runtime != nullptr ? runtime->GetTable() : nullptr, form, 0, 0);
        runner->PopSelfPointer(language);
    }
    if (code != 0)
        ReturnError(int16_t(code), outResult);
    else
        EncodeResult(cells[0], outResult);
}

// Turns a page event into a form event. A name that is neither the start-up event nor in the table
// is ignored.
void VFormObject_Tabulon::_SendEvent(VJSONArray* inParameters)
{
    if (inParameters == nullptr || inParameters->IsEmpty())
        return;
    const VString name = ParameterText(inParameters, 0);
    if (Same(name, "onTabulonInit")) {
        // Four cells make three arguments: the area's name, the interface and the formula bar
        // setting, with cell 0 left for the result.
        VLanguageParameterList parameters(4, CV_Undefined);
        parameters.SetText(1, GetName());
        parameters.SetText(2, fUserInterface);
        parameters.SetBool(3, fWithFormulaBar);
        RunInComponentContext(VString("tl_endInit"), parameters);
        // The flag is set after the component has finished its start-up and before the form hears
        // of it, so a synchronization caused by the form's own code already flushes the page.
        fInitDone = true;
        (void)CallCycle(9);
        return;
    }
    const PageEvent* event = nullptr;
    for (const PageEvent& e : kPageEvents)
        if (Same(name, e.fName))
            event = &e;
    if (event == nullptr)
        return;
    VFormContext_runtime* runtime = VFormContext_runtime::From(GetFormContext());
    VJSONObject* information = inParameters->GetCount() > 1 ? inParameters->GetAt(1).GetObject() : nullptr;
    // The details sent by the page are available to the form only while the event runs. The pop
    // repeats the same condition as the push, so the two stay balanced when the page sends no
    // details.
    if (runtime != nullptr && information != nullptr)
        runtime->PushAndRetainFormEventExtraInformations(information);
    (void)CallCycle(event->fEvent);
    if (runtime != nullptr && information != nullptr)
        runtime->PopFormEventExtraInformations();
}

// Builds the object the page starts from: grid options, locale texts, callable methods and
// readable fields. It also refreshes the list of allowed methods that _CallMethod checks, so it
// has to run before the page calls project methods.
void VFormObject_Tabulon::_Init(VJSONValue& outResult)
{
    VRefPtr<VJSONObject> start = AdoptRef(new VJSONObject());
    VRefPtr<VJSONObject> options = AdoptRef(new VJSONObject());
    (void)options->SetProperty(BridgeKey("numberOfColumns"), VJSONValue(100.0));
    (void)options->SetProperty(BridgeKey("numberOfRows"), VJSONValue(1000.0));
    (void)options->SetProperty(BridgeKey("userInterface"), VJSONValue(fUserInterface));
    (void)options->SetProperty(BridgeKey("withFormulaBar"), VJSONValue::Bool(fWithFormulaBar));
    (void)start->SetProperty(BridgeKey("options"), VJSONValue(options.Get()));

    const VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
    VRefPtr<VJSONObject> locale = AdoptRef(new VJSONObject());
    auto text = [&](const char* inKey, const VString& inText) {
        (void)locale->SetProperty(BridgeKey(inKey), VJSONValue(inText));
    };
    text("currency", intl != nullptr ? intl->GetCurrencySymbol() : VString());
    text("decimalSeparator", intl != nullptr ? intl->GetDecimalSeparator() : VString("."));
    text("thousandSeparator", intl != nullptr ? intl->GetThousandSeparator() : VString(","));
    text("amString", intl != nullptr ? intl->GetDayPeriodLabel(false) : VString("AM"));
    text("pmString", intl != nullptr ? intl->GetDayPeriodLabel(true) : VString("PM"));
    for (const auto& [key, months, full] :
         {std::tuple{"abbreviatedMonthNames", true, false}, std::tuple{"monthNames", true, true},
          std::tuple{"abbreviatedDayNames", false, false}, std::tuple{"dayNames", false, true}}) {
        VRefPtr<VJSONArray> names = AdoptRef(NewNames(intl, months, full));
        (void)locale->SetProperty(BridgeKey(key), VJSONValue(names.Get()));
    }
    // Without a locale manager the pattern is empty, and the conversion leaves it empty.
    text("longDatePattern", ConvertDatePattern(intl != nullptr ? intl->GetDatePattern(2) : VString()));
    text("shortDatePattern", ConvertDatePattern(intl != nullptr ? intl->GetDatePattern(0) : VString()));
    V8ZLocalizationManager* strings = fComponent != nullptr ? fComponent->GetLocalizationManager() : nullptr;
    for (const auto& [key, name] :
         {std::pair{"shortTimePattern", "SHORT_TIME_PATTERN"}, std::pair{"longTimePattern", "LONG_TIME_PATTERN"},
          std::pair{"monthDayPattern", "MONTH_DAY_PATTERN"}, std::pair{"yearMonthPattern", "YEAR_MONTH_PATTERN"}}) {
        VString pattern;
        // The output is cleared when the lookup fails, so the page receives an empty pattern and
        // not whatever the failed call may have left in it.
        if (strings == nullptr || !strings->LocalizeStringWithKey(VString(name), pattern))
            pattern.Clear();
        text(key, pattern);
    }
    (void)start->SetProperty(BridgeKey("intl"), VJSONValue(locale.Get()));
    (void)start->SetProperty(BridgeKey("areaName"), VJSONValue(GetName()));

    // The methods the page may call: the component's list when it gives
    // one, else the command enabler's.
    fAllowedListReceived = false;
    VLanguageParameterList allowed(1, CV_Undefined);
    RunInComponentContext(VString("tl_getAllowedMethods"), allowed);
    VJSONValue list;
    // The method's answer is in cell 0. If the component or its method is missing, the cell is
    // still undefined, the value is not an array and the enabler's list is used.
    allowed.GetJSONValue(0, list, _JSONOptions());
    if (VJSONArray* given = list.GetArray()) {
        fAllowedListReceived = true;
        fAllowedMethods.clear();
        for (size_t i = 0; i < given->GetCount(); ++i) {
            const VJSONObject* entry = given->GetAt(i).GetObject();
            VString method;
            // An entry that is not an object or has no method name allows nothing, though the list
            // is passed on to the page whole.
            if (entry != nullptr && entry->GetPropertyAsString(BridgeKey("method"), method))
                fAllowedMethods.insert(method.ToStdString());
        }
        (void)start->SetProperty(BridgeKey("methods"), list);
    } else {
        VRefPtr<VJSONArray> methods = AdoptRef(new VJSONArray());
        std::vector<VString> names;
        if (ACommandEnabler* enabler = ACommandEnabler::GetEnabler())
            enabler->GetAllowedMethods(names);
        for (const VString& method : names) {
            // Names that are not script identifiers are not offered to the page. The list built
            // here only informs the page: without a component list, _CallMethod asks the enabler
            // itself.
            if (!tokz_detail::IsECMAIdentifier(method))
                continue;
            VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject());
            (void)entry->SetProperty(BridgeKey("method"), VJSONValue(method));
            (void)entry->SetProperty(BridgeKey("spreadJSMethod"), VJSONValue(method));
            (void)methods->Push(VJSONValue(entry.Get()));
        }
        (void)start->SetProperty(BridgeKey("methods"), VJSONValue(methods.Get()));
    }

    // The fields of the virtual structure the page may read.
    VRefPtr<VJSONArray> fields = AdoptRef(new VJSONArray());
    V8ZDatabase* database = GetDatabase();
    const VVirtualStructure* structure = database != nullptr ? database->GetVirtualStructure(false) : nullptr;
    if (structure == nullptr)
        structure = db_GetHostVirtualStructure(false);
    // If the structure defines no tables or fields the page gets an empty array, which agrees with
    // _GetTableField, where every read is then refused.
    if (structure != nullptr && structure->IsDefinedForTablesOrFields()) {
        for (VVirtualTableIterator t(structure); t.GetTable() != nullptr; ++t) {
            VDB8ZTableProxy* table = t.GetTable();
            VString tableName;
            t.GetTableName(tableName);
            // Both the table and the field name have to be script identifiers, so that joining
            // them with an underscore gives an identifier too.
            if (!IsVirtualTableVisible(table, false) || !tokz_detail::IsECMAIdentifier(tableName))
                continue;
            for (VVirtualFieldIterator f(table, structure); f.GetField() != 0; ++f) {
                VString fieldName;
                f.GetFieldName(fieldName);
                if (!IsFieldVisible(table, f.GetField()) || !tokz_detail::IsECMAIdentifier(fieldName))
                    continue;
                VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject());
                // Each field gets two names. Table "Clients" and field "City" give the name
                // "Clients_City" and the reference "[Clients]City", which has the form of formula
                // that _GetTableField accepts.
                VString joined = tableName, reference("[");
                joined.AppendString(VString("_"));
                joined.AppendString(fieldName);
                reference.AppendString(tableName);
                reference.AppendString(VString("]"));
                reference.AppendString(fieldName);
                (void)entry->SetProperty(BridgeKey("name"), VJSONValue(joined));
                (void)entry->SetProperty(BridgeKey("ref"), VJSONValue(reference));
                (void)fields->Push(VJSONValue(entry.Get()));
            }
        }
    }
    (void)start->SetProperty(BridgeKey("virtualStructure"), VJSONValue(fields.Get()));
    outResult.SetObject(start.Get());
}

// Passes page parameters to a component method, as texts or as JSON values, and can return its
// result. The method is given inCount arguments whatever the page sent: missing ones stay
// undefined, or become empty texts when inAsTexts is set, and extra ones are dropped.
void VFormObject_Tabulon::_RunWithJSON(const char* inMethod, VJSONArray* inParameters, size_t inCount,
                                       bool inFirstIsObject, bool inAsTexts, VJSONValue* outResult)
{
    // When the method needs an object first, anything else ends the call before the component runs
    // and leaves the result untouched.
    if (inFirstIsObject && (inParameters == nullptr || inParameters->IsEmpty() || !inParameters->GetAt(0).IsObject()))
        return;
    // One cell more than the arguments, for the result: tl_saveFile has a count of 2, so it uses 3
    // cells, with its texts in cells 1 and 2.
    VLanguageParameterList parameters(int(inCount) + 1, CV_Undefined);
    const unsigned int options = _JSONOptions();
    for (size_t i = 0; i < inCount; ++i) {
        if (inAsTexts)
            parameters.SetText(int(i) + 1, ParameterText(inParameters, i));
        else if (inParameters != nullptr && i < inParameters->GetCount())
            parameters.SetJSONValue(int(i) + 1, inParameters->GetAt(i), options);
    }
    RunInComponentContext(VString(inMethod), parameters);
    // Has to follow the call, since cell 0 is filled by the component's method. If the method
    // could not run, the cell is still undefined and that is what gets converted.
    if (outResult != nullptr)
        parameters.GetJSONValue(0, *outResult, options);
}
