// The query and order commands of the language: queries by criteria lines
// (lines accumulate while a call ends with "*"), by formula, and the single
// record search by key; orders of the current selection by fields (lines
// accumulate the same way) and by formulas. The pending query and sort lines
// of a table live in its table context; the query settings of a process are
// kept here per language process; the engine work is the table context's
// (database/VDBTableContextQueries.h). Called without criteria, the commands
// open their editors, which no one answers when headless: they read as
// cancelled and OK is 0.
#include <cstring>
#include <memory>
#include <vector>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/DataCmdsSupport.h"
#include "Sources/CoreRuntime/VQueryState.h"
#include "Sources/CoreRuntime/detail/QueryEditors.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBAttributePathCriterion.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContextData.h"
#include "database/VDBTableContextQueries.h"
#include "database/VDBTableContext_db8z.h"
#include "database/VQueryLines.h"
#include "database/VSortLines.h"
#include "database/dbdefinition.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VDBLanguageContext.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/tokens/TokenFormat.h"
#include "platform/core/VValue.h"
#include "platform/core/VValues.h"
#include "values/Conversions.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VFormulaParams.h"
#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "language/formulas/FormulaTokenize.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "values/calling/VTableParams.h"
#include "values/datasources/VDataSources.h"

namespace ovak::coreruntime {

namespace {

using Cell = champvar_template<256>;

constexpr int16_t qry_kErrFieldExpected = 2;
constexpr int16_t qry_kErrNoTable = 5;
constexpr int16_t qry_kErrNotSortable = 18;
constexpr int16_t qry_kErrTooManySorts = 25;
constexpr int16_t qry_kErrStrayParameter = 48;
constexpr int16_t qry_kErrValueKind = 54;
constexpr size_t qry_kMaxSortLines = 30;

// The pending query settings of a process, kept by its base context of the
// database, so that they go with the process.
struct qry_ProcessState : public IRefCountable {
    // Destination (with the variable of destination 3, which receives the
    // number found), record limit and lock report.
    VQuerySettings fSettings;
};

qry_ProcessState* qry_State(runtime8zLink* inLink)
{
    return datacmds::ProcessCommandState<qry_ProcessState>(inLink, datacmds::kQueryCommandState);
}

VDBTableContext_db8z_Table* qry_Table(runtime8zLink* inLink, int16_t inTable)
{
    return dynamic_cast<VDBTableContext_db8z_Table*>(inLink->GetTableContext(inTable));
}

// After a query run for destination 3: the number found goes to the
// destination variable (nothing when it no longer exists).
void qry_Deliver(runtime8zLink* inLink, const qry_ProcessState* inState, const VDBQueryOutcome& inOutcome)
{
    V8ZPointer* variable = nullptr;
    if (inState->fSettings.GetDestination(&variable, nullptr) != 3 || variable == nullptr)
        return;
    VRefPtr<VDataSource> ds;
    ds.Adopt(CreateDataSourceFromPointer(variable, runtime8zLink::LanguageContextOf(inLink), 0));
    if (ds)
        (void)ds->SetLong(inOutcome.fCount);
}

const Cell* qry_Cell(runtime8zLink* inLink, int inNumber)
{
    if (inNumber < 1 || inNumber > inLink->fParameterCount)
        return nullptr;
    return inLink->fParameters[inNumber - 1];
}

// The operator code of a literal operator parameter, or -1.
int qry_Operator(runtime8zLink* inLink, int inNumber)
{
    const Cell* c = qry_Cell(inLink, inNumber);
    if (c == nullptr || c->fSpare != kParamMode_Reference || c->fKind != operation)
        return -1;
    return c->fPayload[0];
}

// An optional logical operator ("&", "|", "#") at inNumber: its code in
// ioLogical; the number of the parameter after it.
int ParseLogicalOperator(runtime8zLink* inLink, int inNumber, uint8_t* ioLogical)
{
    switch (qry_Operator(inLink, inNumber)) {
        case stet: *ioLogical = 1; return inNumber + 1;
        case stou: *ioLogical = 2; return inNumber + 1;
        case stdif: *ioLogical = 3; return inNumber + 1;
        default: return inNumber;
    }
}

// The comparison at inNumber, as an operator token or as a text (equal when
// absent); false when the text could not be read (the read raised its error).
bool ParseComparisonOperator(runtime8zLink* inLink, int inNumber, uint8_t* outComparison)
{
    const int op = qry_Operator(inLink, inNumber);
    if (op >= 0) {
        switch (op) {
            case stdif: *outComparison = kQueryLine_NotEqual; break;
            case stsup: *outComparison = kQueryLine_Greater; break;
            case stsupegal: *outComparison = kQueryLine_GreaterOrEqual; break;
            case stinf: *outComparison = kQueryLine_Less; break;
            case stinfegal: *outComparison = kQueryLine_LessOrEqual; break;
            case stmodulo: *outComparison = kQueryLine_Keyword; break;
            default: *outComparison = kQueryLine_Equal; break;
        }
        return true;
    }
    VString text;
    if (inNumber <= inLink->fParameterCount && !GetStringParam(inLink, inNumber, text))
        return false;
    const struct {
        const char* fText;
        uint8_t fCode;
    } kTexts[] = {{"#", kQueryLine_NotEqual},      {">=", kQueryLine_GreaterOrEqual}, {"<=", kQueryLine_LessOrEqual},
                  {">", kQueryLine_Greater},       {"<", kQueryLine_Less},            {"%", kQueryLine_Keyword}};
    *outComparison = kQueryLine_Equal;
    for (const auto& t : kTexts) {
        if (text.EqualToString(VString(t.fText), true)) {
            *outComparison = t.fCode;
            break;
        }
    }
    return true;
}

// The value of a query line in the field's kind; null when it converts to
// nothing.
std::unique_ptr<VValueSingle> qry_ValueForField(const Cell& inValue, VDB8ZTableProxy* inTable, int16_t inField)
{
    short length = 0;
    const unsigned char kind = VDB8ZTableProxy::GetFieldKind(inTable, inField, &length, true);
    Cell converted;
    BuildEmptyCV(CV_Undefined, 0, &converted);
    if (inValue.fKind == CV_Null) {
        return nullptr;
    }
    bool ok = copycv_adjustetype_uninitialized(&inValue, &converted, kind, 0, 0) && converted.fKind != CV_Undefined;
    if (!ok && IsAlphaKind(inValue.fKind) && IsNumericalKind(kind)) {
        // A text queried against a number is read as that number.
        DisposeCV(&converted);
        VString text;
        (void)CVToString(inValue, text);
        Cell number;
        BuildEmptyCV(CV_Real, 0, &number);
        cv_Set(number, kCVOffPayload, text.GetReal());
        BuildEmptyCV(CV_Undefined, 0, &converted);
        ok = copycv_adjustetype_uninitialized(&number, &converted, kind, 0, 0) && converted.fKind != CV_Undefined;
    }
    if (!ok) {
        DisposeCV(&converted);
        return nullptr;
    }
    const VValueSingle* value = nullptr;
    const int err = CVToVValue(converted, &value);
    DisposeCV(&converted);
    if (err != kCV_OK)
        return nullptr;
    return std::unique_ptr<VValueSingle>(const_cast<VValueSingle*>(value));
}

// The start of every query command: OK cleared, the table (the default
// table when the first parameter is not one), its context and the
// process's query state. False when one of them is missing.
struct qry_Call {
    int16_t fTable = 0;
    int fNext = 1;   // the first parameter after the table
    VDBTableContext_db8z_Table* fContext = nullptr;
    qry_ProcessState* fState = nullptr;
};

bool qry_Begin(runtime8zLink* inLink, qry_Call& outCall)
{
    valuecmds::SetOK(inLink, false);
    outCall.fNext = ParseFirstTableParam(inLink, outCall.fTable, true);
    if (outCall.fTable == 0)
        return false;
    outCall.fContext = qry_Table(inLink, outCall.fTable);
    outCall.fState = qry_State(inLink);
    return outCall.fContext != nullptr && outCall.fState != nullptr;
}

// Editor option: table and field names in their virtual-structure form.
constexpr uint32_t qry_kEditorVirtualNames = 8;

// The query editor (the dialog "Query") on the table: true when it was
// validated; the query typed comes back as a formula of the table (null when
// its text does not tokenize) and the mode chosen in ioScope. Headless,
// nobody answers the dialog: it reads cancelled.
bool EditQuery(runtime8zLink* inLink, int16_t inTable, bool inRestrictToSelection, int16_t* ioScope,
               calcrec*** outFormula)
{
    return qed::EditQuery(GetCritHandle(tableparams::Database(inLink), inTable), outFormula, ioScope,
                          inRestrictToSelection, qry_kEditorVirtualNames, nullptr);
}

// Runs a formula the query editor gave, with the settings of the call.
bool qry_RunEditorFormula(runtime8zLink* inLink, const qry_Call& inCall, calcrec** inFormula,
                          const VDBQuerySettings& inSettings)
{
    VDBQueryOutcome outcome;
    const bool ok =
        dbq_QueryByFormula(inCall.fContext, inLink->GetOwnerContext(), inFormula, 0, nullptr, inSettings, &outcome);
    if (ok)
        qry_Deliver(inLink, inCall.fState, outcome);
    return ok;
}

// 277 and 341: one criteria line, run unless the call ends with "*".
void do_Query(runtime8zLink* inLink)
{
    qry_Call call;
    if (!qry_Begin(inLink, call))
        return;
    const int16_t table = call.fTable;
    const int next = call.fNext;
    VDBTableContext_db8z_Table* context = call.fContext;
    qry_ProcessState* state = call.fState;
    VQueryLines& pending = context->GetPendingLines().fQueryLines;
    uint8_t logical = 1;
    const int e = ParseLogicalOperator(inLink, next, &logical);
    const int count = inLink->fParameterCount;
    if (count == e || count == e + 1) {
        datacmds::RaiseError(inLink, qry_kErrStrayParameter);
        return;
    }
    bool accumulate = false;
    if (count >= e + 2) {
        int16_t fieldTable = 0, field = 0;
        if (!tableparams::GetTableFieldParam(inLink, e, true, &fieldTable, &field))
            return;
        uint8_t comparison = kQueryLine_Equal;
        if (!ParseComparisonOperator(inLink, e + 1, &comparison))
            return;
        accumulate = count >= e + 3 && qry_Operator(inLink, e + 3) == stmultiplie;
        const Cell* value = qry_Cell(inLink, e + 2);
        VDB8ZTableProxy* proxy = GetCritHandle(tableparams::Database(inLink), fieldTable);
        std::unique_ptr<VValueSingle> converted =
            value != nullptr ? qry_ValueForField(*value, proxy, field) : nullptr;
        if (!converted) {
            datacmds::RaiseError(inLink, qry_kErrValueKind);
            return;   // lines of earlier "*" calls stay pending
        }
        VDBQueryLine line;
        line.fTable = proxy;
        line.fField = field;
        line.fComparison = comparison;
        line.fConjunction = pending.Count() == 0 ? 0 : logical;
        line.fValue = std::move(converted);
        pending.Add(std::move(line));
    }
    if (accumulate) {
        valuecmds::SetOK(inLink, true);
        return;
    }
    VDBQuerySettings settings = state->fSettings.ToQuerySettings();
    settings.fScope = inLink->fCommandNumber == kCmd_QueryWithinSelection ? 1 : 0;
    VDBQueryOutcome outcome;
    bool ok = false;
    bool run = true;
    if (pending.IsEmpty()) {
        // No criteria: the query editor; a validated editor gives a formula,
        // which replaces the (empty) lines.
        calcrec** formula = nullptr;
        run = EditQuery(inLink, table, inLink->fCommandNumber == kCmd_QueryWithinSelection, &settings.fScope, &formula);
        if (run && inLink->fCommandNumber == kCmd_QueryWithinSelection &&
            (settings.fScope == 0 || settings.fScope == 3))
            settings.fScope = 1;
        pending.SetFormula(formula);
        ok = run;
    }
    if (run && pending.GetFormula() != nullptr) {
        ok = qry_RunEditorFormula(inLink, call, pending.GetFormula(), settings);
    } else if (run && pending.Count() != 0) {
        ok = dbq_Query(context, inLink->GetOwnerContext(), pending.GetLines(), settings, &outcome);
        if (ok)
            qry_Deliver(inLink, state, outcome);
    }
    pending.Kill();
    valuecmds::SetOK(inLink, ok);
}

// 1331 and 1424: one line on an attribute path of an object field, run
// unless the call ends with "*". No editor is ever opened.
void do_QueryByAttribute(runtime8zLink* inLink)
{
    qry_Call call;
    if (!qry_Begin(inLink, call))
        return;
    const int next = call.fNext;
    VDBTableContext_db8z_Table* context = call.fContext;
    qry_ProcessState* state = call.fState;
    VQueryLines& pending = context->GetPendingLines().fQueryLines;
    uint8_t logical = 1;
    const int e = ParseLogicalOperator(inLink, next, &logical);
    int16_t fieldTable = 0, field = 0;
    if (!tableparams::GetTableFieldParam(inLink, e, true, &fieldTable, &field))
        return;
    VString pathText;
    if (inLink->fParameterCount >= e + 1 && !GetStringParam(inLink, e + 1, pathText))
        return;
    uint8_t comparison = kQueryLine_Equal;
    if (!ParseComparisonOperator(inLink, e + 2, &comparison))
        return;
    const Cell* value = qry_Cell(inLink, e + 3);
    const bool accumulate = qry_Operator(inLink, e + 4) == stmultiplie;
    VDB8ZTableProxy* proxy = GetCritHandle(tableparams::Database(inLink), fieldTable);
    short length = 0;
    std::vector<VString> path = SplitAttributePath(pathText);
    if (VDB8ZTableProxy::GetFieldKind(proxy, field, &length, true) != CV_Object || path.empty() || value == nullptr) {
        datacmds::RaiseError(inLink, qry_kErrValueKind);
        return;
    }
    VDBQueryLine line;
    line.fTable = proxy;
    line.fField = field;
    line.fComparison = comparison;
    line.fConjunction = pending.Count() == 0 ? 0 : logical;
    line.fPath = std::move(path);
    const VValueSingle* unconverted = nullptr;
    if (value->fKind != CV_Null && CVToVValue(*value, &unconverted) == kCV_OK)
        line.fValue.reset(const_cast<VValueSingle*>(unconverted));
    pending.Add(std::move(line));
    if (accumulate) {
        valuecmds::SetOK(inLink, true);
        return;
    }
    VDBQuerySettings settings = state->fSettings.ToQuerySettings();
    settings.fScope = inLink->fCommandNumber == kCmd_QuerySelectionByAttribute ? 1 : 0;
    VDBQueryOutcome outcome;
    const bool ok = dbq_Query(context, inLink->GetOwnerContext(), pending.GetLines(), settings, &outcome);
    if (ok)
        qry_Deliver(inLink, state, outcome);
    pending.Kill();
    valuecmds::SetOK(inLink, ok);
}

// 48 and 207: the records for which a formula is true.
void do_QueryByFormula(runtime8zLink* inLink)
{
    qry_Call call;
    if (!qry_Begin(inLink, call))
        return;
    const int next = call.fNext;
    VDBTableContext_db8z_Table* context = call.fContext;
    qry_ProcessState* state = call.fState;
    bool compiled = false;
    calcrec** formula = ParseFormula(inLink, next, &compiled);
    VDBQuerySettings settings = state->fSettings.ToQuerySettings();
    settings.fScope = inLink->fCommandNumber == kCmd_QuerySelectionByFormula ? 1 : 0;
    if (formula == nullptr) {
        // No formula: the query editor; a text that does not tokenize leaves
        // OK at the editor's answer with no query run.
        calcrec** edited = nullptr;
        bool ok = EditQuery(inLink, call.fTable, inLink->fCommandNumber == kCmd_QuerySelectionByFormula,
                            &settings.fScope, &edited);
        if (ok && edited != nullptr)
            ok = qry_RunEditorFormula(inLink, call, edited, settings);
        DisposeFormula(edited);
        valuecmds::SetOK(inLink, ok);
        return;
    }
    // The formula reads the parameters of the method that runs the query.
    const calcblock* block = inLink->GetCalcBlock();
    const bool parameters = !compiled && block != nullptr && block->HasParameters();
    VDBQueryOutcome outcome;
    const bool ok =
        dbq_QueryByFormula(context, inLink->GetOwnerContext(), formula, parameters ? block->fParameterCount : 0,
                           parameters ? block->fParameters : nullptr, settings, &outcome);
    if (ok)
        qry_Deliver(inLink, state, outcome);
    DisposeFormula(formula);
    valuecmds::SetOK(inLink, ok);
}

// 292: the criteria typed into the table's input form, run as a query.
void do_QueryByExample(runtime8zLink* inLink)
{
    qry_Call call;
    if (!qry_Begin(inLink, call))
        return;
    // "*" opens the form window without scroll bars.
    const bool withScrollBars = qry_Operator(inLink, call.fNext) != stmultiplie;
    std::vector<VDBQueryLine> lines;
    if (!qed::QueryByExample(runtime8zLink::LanguageContextOf(inLink), inLink->GetHostDatabase(), call.fTable, lines,
                             withScrollBars))
        return;   // OK stays 0
    // A form validated with no criterion asks for no restriction: every
    // record of the table.
    if (lines.empty()) {
        call.fContext->AllRecords(0);
        valuecmds::SetOK(inLink, true);
        return;
    }
    VDBQuerySettings settings = call.fState->fSettings.ToQuerySettings();
    settings.fScope = 0;
    VDBQueryOutcome outcome;
    const bool ok = dbq_Query(call.fContext, inLink->GetOwnerContext(), lines, settings, &outcome);
    if (ok)
        qry_Deliver(inLink, call.fState, outcome);
    valuecmds::SetOK(inLink, ok);
}

// Whether an array of this kind may be compared with a field of this
// (engine) kind.
bool qry_ArrayFitsField(uint8_t inArrayKind, unsigned char inFieldKind)
{
    switch (inArrayKind) {
        case 14: return inFieldKind == 1;
        case 15: return inFieldKind == 8;
        case 16: return inFieldKind == 9 || inFieldKind == 11;
        case 17: return inFieldKind == 4;
        case 18:
        case 21:
        case 34: return inFieldKind == 0 || inFieldKind == 2;
        case 22: return inFieldKind == 6;
        case 26: return inFieldKind == 25;
        case 32: return inFieldKind == 11;
        default: return false;
    }
}

// 644 and 1050: the records whose field equals one of the array's elements.
void do_QueryWithArray(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    int16_t table = 0, field = 0;
    if (!tableparams::GetTableFieldParam(inLink, 1, true, &table, &field))
        return;
    VDataSource* ds = CreateDataSource(inLink, 2, true);
    if (ds == nullptr) {
        datacmds::RaiseError(inLink, qry_kErrValueKind);
        return;
    }
    Cell array;
    BuildEmptyCV(CV_Undefined, 0, &array);
    const bool read = ds->GetValue(array) == kDS_OK;
    VDB8ZTableProxy* proxy = GetCritHandle(tableparams::Database(inLink), table);
    short length = 0;
    const unsigned char kind = VDB8ZTableProxy::GetFieldKind(proxy, field, &length, false);
    if (!read || !qry_ArrayFitsField(array.fKind, kind)) {
        ds->Release();
        datacmds::RaiseError(inLink, qry_kErrValueKind);
        return;
    }
    VDBTableContext_db8z_Table* context = qry_Table(inLink, table);
    qry_ProcessState* state = qry_State(inLink);
    if (context == nullptr || state == nullptr) {
        ds->Release();
        valuecmds::SetOK(inLink, true);
        return;
    }
    VDBQuerySettings settings = state->fSettings.ToQuerySettings();
    settings.fScope = inLink->fCommandNumber == kCmd_QuerySelectionWithArray ? 1 : 0;
    // The source keeps the array cell it handed out until it is released.
    VDBQueryOutcome outcome;
    const bool ok = dbd_QueryWithArray(context, inLink->GetOwnerContext(), field, array, settings, &outcome);
    if (ok)
        qry_Deliver(inLink, state, outcome);
    ds->Release();
    valuecmds::SetOK(inLink, ok);
}

// 653: the record whose field equals the value; the variable receives the
// stored value of an alpha field.
void do_FindKey(runtime8zLink* inLink)
{
    returnLong(inLink, -1);
    int16_t table = 0, field = 0;
    if (!tableparams::GetTableFieldParam(inLink, 1, true, &table, &field))
        return;
    VDBTableContext_db8z_Table* context = qry_Table(inLink, table);
    const Cell* source = qry_Cell(inLink, 2);
    if (context == nullptr || source == nullptr)
        return;
    Cell value;
    BuildEmptyCV(CV_Undefined, 0, &value);
    VDataSource* ds = CreateDataSource(inLink, 2, true);
    if (ds != nullptr) {
        (void)ds->GetValue(value);
        Cell copy;
        BuildEmptyCV(CV_Undefined, 0, &copy);
        if (!copycv(&value, &copy))
            BuildEmptyCV(CV_Undefined, 0, &copy);
        ds->Release();
        value = copy;
    }
    VDB8ZTableProxy* proxy = GetCritHandle(tableparams::Database(inLink), table);
    std::unique_ptr<VValueSingle> key = qry_ValueForField(value, proxy, field);
    DisposeCV(&value);
    if (!key) {
        datacmds::RaiseError(inLink, qry_kErrNotSortable);
        return;
    }
    VValueSingle* stored = nullptr;
    int32_t record = -1;
    if (!dbq_QuerySingle(context, field, *key, false, &stored, &record))
        record = -1;
    std::unique_ptr<VValueSingle> owned(stored);
    short length = 0;
    const unsigned char kind = VDB8ZTableProxy::GetFieldKind(proxy, field, &length, false);
    if (record >= 0 && owned && kind == 0 && owned->GetValueKind() == VK_STRING)
        SetStringParam(inLink, 2, static_cast<const VString&>(*owned));
    returnLong(inLink, record);
}

// ---------------------------------------------------------------- orders

// The field at inNumber added as a sort line; false with the error raised.
bool qry_AddSortField(runtime8zLink* inLink, std::vector<VDBSortLine>& ioLines, int16_t inTable, int16_t inField)
{
    if (ioLines.size() >= qry_kMaxSortLines) {
        datacmds::RaiseError(inLink, qry_kErrTooManySorts);
        return false;
    }
    VDB8ZTableProxy* proxy = GetCritHandle(tableparams::Database(inLink), inTable);
    short length = 0;
    const unsigned char kind = VDB8ZTableProxy::GetFieldKind(proxy, inField, &length, false);
    // Pictures, subtables and BLOBs cannot be sort criteria.
    if (proxy == nullptr || kind == 3 || kind == 7 || kind == 10 || kind == 30) {
        datacmds::RaiseError(inLink, qry_kErrNotSortable);
        return false;
    }
    VDBSortLine line;
    line.fTable = proxy;
    line.fField = inField;
    ioLines.push_back(line);
    return true;
}

// 49 and 1407: the current selection ordered by fields.
void do_tri(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    int next = 1;
    int16_t table = 0;
    next = ParseFirstTableParam(inLink, table, false);
    if (table == 0) {
        int16_t field = 0;
        if (!tableparams::GetTableFieldParam(inLink, 1, false, &table, &field)) {
            datacmds::RaiseError(inLink, qry_kErrNoTable);
            return;
        }
        next = 1;
    }
    VDBTableContext_db8z_Table* context = qry_Table(inLink, table);
    qry_ProcessState* state = qry_State(inLink);
    if (context == nullptr || state == nullptr)
        return;
    VDBPendingLines& tableState = context->GetPendingLines();
    if (tableState.fSortsConsumed) {
        tableState.fSortLines.clear();
        tableState.fSortsConsumed = false;
    }
    bool accumulate = false;
    const int count = inLink->fParameterCount;
    for (int i = next; i <= count; ++i) {
        int16_t fieldTable = 0, field = 0;
        if (!tableparams::IsFieldParam(inLink, i, &fieldTable, &field)) {
            if (qry_Operator(inLink, i) == stmultiplie && i == count) {
                accumulate = true;
                break;
            }
            datacmds::RaiseError(inLink, qry_kErrStrayParameter);
            return;
        }
        if (!qry_AddSortField(inLink, tableState.fSortLines, fieldTable, field))
            return;
        const int op = qry_Operator(inLink, i + 1);
        if (op == stsup || op == stinf) {
            tableState.fSortLines.back().fAscending = op == stsup;
            ++i;
        } else if (op < 0 && inLink->fCommandNumber == kCmd_OrderSelectionByAttribute && i + 1 <= count) {
            // An attribute path of an object field: the value at the path
            // is the criterion.
            VString path;
            const VOptParam pathRead = GetStringOptParam(inLink, i + 1, path);
            if (pathRead.Failed())
                return;
            if (pathRead) {
                ++i;
                tableState.fSortLines.back().fPath = SplitAttributePath(path);
                const int after = qry_Operator(inLink, i + 1);
                if (after == stsup || after == stinf) {
                    tableState.fSortLines.back().fAscending = after == stsup;
                    ++i;
                }
            }
        }
    }
    if (accumulate) {
        valuecmds::SetOK(inLink, true);
        return;
    }
    bool ok = true;
    // The order-by editor's lines (fields and formulas) live only for this
    // run: the pending lines are consumed by it anyway.
    VSortLines edited;
    if (tableState.fSortLines.empty() && inLink->fCommandNumber == kCmd_OrderSelectionBy) {
        ok = qed::EditSorts(GetCritHandle(tableparams::Database(inLink), table), edited, qry_kEditorVirtualNames,
                            nullptr);
        if (ok && edited.Count() > 0)
            ok = dbq_SortCurrentSelection(context, inLink->GetOwnerContext(), edited.ToSortLines());
    }
    if (ok && !tableState.fSortLines.empty())
        ok = dbq_SortCurrentSelection(context, inLink->GetOwnerContext(), tableState.fSortLines);
    if (ok)
        (void)context->FirstRecord(0);
    tableState.fSortsConsumed = true;
    valuecmds::SetOK(inLink, ok);
}

// 300: the current selection ordered by formulas, fields and directions,
// each argument a formula of its own.
void do_triparformule(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    int next = 1;
    int16_t table = 0;
    next = ParseFirstTableParam(inLink, table, true);
    if (table == 0)
        return;
    VDBTableContext_db8z_Table* context = qry_Table(inLink, table);
    if (context == nullptr)
        return;
    if (inLink->fParameterCount < 2) {
        datacmds::RaiseError(inLink, qry_kErrFieldExpected);
        return;
    }
    std::vector<VDBSortLine> lines;
    struct Formulas {
        std::vector<calcrec**> fList;
        ~Formulas()
        {
            for (calcrec** f : fList)
                DisposeFormula(f);
        }
    } owned;
    bool failed = false;
    // Each formula argument takes three positions.
    for (int i = next; i <= inLink->fParameterCount; i += 3) {
        calcrec** formula = ParseFormula(inLink, i, nullptr);
        if (formula == nullptr)
            continue;
        owned.fList.push_back(formula);
        short position = 0;
        const champoper* first = nullptr;
        get2champ(formula, &first, &position);
        const champoper* second = nullptr;
        short after = position;
        get2champ(formula, &second, &after);
        const bool single = second->kind == plusrien;
        if (single && first->kind == operation) {
            if (first->payload[0] == stsup || first->payload[0] == stinf) {
                if (!lines.empty())
                    lines.back().fAscending = first->payload[0] == stsup;
            } else {
                datacmds::RaiseError(inLink, qry_kErrStrayParameter);
                failed = true;
            }
            continue;
        }
        if (lines.size() >= qry_kMaxSortLines) {
            datacmds::RaiseError(inLink, qry_kErrTooManySorts);
            failed = true;
            break;
        }
        VDBSortLine line;
        if (single && first->kind == xcritere) {
            int16_t field = 0, fieldTable = 0;
            std::memcpy(&field, first->payload, 2);
            std::memcpy(&fieldTable, first->payload + 2, 2);
            line.fTable = GetCritHandle(tableparams::Database(inLink), fieldTable != 0 ? fieldTable : table);
            line.fField = field;
        } else {
            line.fFormula = formula;
            // The formula reads the parameters of the method that sorts.
            const calcblock* block = inLink->GetCalcBlock();
            if (block != nullptr && block->HasParameters()) {
                line.fCount = block->fParameterCount;
                line.fCells = block->fParameters;
            }
        }
        lines.push_back(line);
    }
    if (failed)
        return;
    bool ok = true;
    if (!lines.empty()) {
        ok = dbq_SortCurrentSelection(context, inLink->GetOwnerContext(), lines);
        (void)context->FirstRecord(0);
    }
    valuecmds::SetOK(inLink, ok);
}

// ------------------------------------------------- query destination, limit, lock

constexpr int16_t qry_kErrNoVariable = 30;

// 395 and 1156: the record limit of the process's queries (0: none).
void do_SetQueryLimit(runtime8zLink* inLink)
{
    qry_ProcessState* state = qry_State(inLink);
    const int32_t limit = GetLongParam(inLink, 1);
    if (state != nullptr)
        state->fSettings.SetRecordLimit(limit < 0 ? 0 : limit);
}

void do_GetQueryLimit(runtime8zLink* inLink)
{
    const qry_ProcessState* state = qry_State(inLink);
    returnLong(inLink, state != nullptr ? state->fSettings.GetRecordLimit() : 0);
}

// 661: records found are loaded locked and those held elsewhere reported.
void do_SetQueryAndLock(runtime8zLink* inLink)
{
    qry_ProcessState* state = qry_State(inLink);
    const bool lock = GetBoolParam(inLink, 1);
    if (state != nullptr)
        state->fSettings.SetLockReport(lock);
}

// 396: 0 the current selection, 1 a named set, 2 a named selection, 3 a
// variable that receives the number found.
void do_SetQueryDestination(runtime8zLink* inLink)
{
    qry_ProcessState* state = qry_State(inLink);
    const int32_t mode = GetLongParam(inLink, 1);
    if (state == nullptr)
        return;
    switch (mode) {
        case 0:
            state->fSettings.SetContainerCurrentSelection();
            break;
        case 1:
        case 2: {
            VString name;
            if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, name))
                return;
            if (mode == 1)
                state->fSettings.SetContainerSet(name);
            else
                state->fSettings.SetContainerSelection(name);
            break;
        }
        case 3: {
            VRefPtr<V8ZPointer> pointer;
            if (inLink->fParameterCount >= 3) {
                GetPointerParam(inLink, 3, pointer);
            } else if (inLink->fParameterCount == 2) {
                VRefPtr<VDataSource> ds;
                ds.Adopt(CreateDataSource(inLink, 2, false));
                if (ds)
                    pointer.Adopt(ds->RetainSourcePointer());
            }
            if (!pointer) {
                datacmds::RaiseError(inLink, qry_kErrNoVariable);
                return;
            }
            state->fSettings.SetContainerVariable(pointer.Get());
            break;
        }
        default:
            datacmds::RaiseError(inLink, qry_kErrStrayParameter);
            return;
    }
}

// 1155: the mode, the name and the variable's pointer, each where given.
void do_GetQueryDestination(runtime8zLink* inLink)
{
    const qry_ProcessState* state = qry_State(inLink);
    if (state == nullptr)
        return;
    V8ZPointer* variable = nullptr;
    VString name;
    const uint8_t destination = state->fSettings.GetDestination(&variable, &name);
    if (inLink->fParameterCount >= 1)
        SetLongParam(inLink, 1, destination);
    if (inLink->fParameterCount >= 2)
        SetStringParam(inLink, 2, name);
    if (inLink->fParameterCount >= 3)
        SetPointerParam(inLink, 3, variable);
}

// ------------------------------------------------- relations and index scans

constexpr int16_t qry_kErrNoRelation = -9951;

// Fresh settings for the relation and index commands: the current selection
// as destination, the process's lock report kept.
VDBQuerySettings qry_FreshSettings(const qry_ProcessState* inState)
{
    VDBQuerySettings settings;
    if (inState != nullptr)
        settings.fLock = inState->fSettings.GetLockReport();
    return settings;
}

// 340: in the field's table, the records related through the field's
// relation to the current selection of the related table.
void do_groupselect(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    int16_t table = 0, field = 0;
    if (!tableparams::GetTableFieldParam(inLink, 1, true, &table, &field))
        return;
    VDB8ZTableProxy* proxy = GetCritHandle(tableparams::Database(inLink), table);
    VDB8ZTableProxy* oneTable = nullptr;
    short oneField = 0;
    if (proxy == nullptr || !GetFieldLinkDestination(proxy, field, &oneTable, &oneField) || oneTable == nullptr) {
        datacmds::RaiseError(inLink, qry_kErrNoRelation);
        return;
    }
    VDBTableContext_db8z_Table* context = qry_Table(inLink, table);
    if (context == nullptr)
        return;
    const VDBQuerySettings settings = qry_FreshSettings(qry_State(inLink));
    valuecmds::SetOK(inLink, dbd_RelateManySelection(context, inLink->GetOwnerContext(), field, oneTable, settings));
}

// 349: in table 2, the records related to the current selection of table 1.
void do_joinsel(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    int16_t from = 0, to = 0;
    if (!tableparams::IsTableParam(inLink, 1, &from) || !tableparams::IsValidTable(inLink, from) ||
        !tableparams::IsTableParam(inLink, 2, &to) || !tableparams::IsValidTable(inLink, to)) {
        datacmds::RaiseError(inLink, qry_kErrNoTable);
        return;
    }
    VDBTableContext_db8z_Table* context = qry_Table(inLink, to);
    if (context == nullptr || inLink->GetTableContext(from) == nullptr)
        return;
    const VDBQuerySettings settings = qry_FreshSettings(qry_State(inLink));
    valuecmds::SetOK(inLink, dbd_RelateOneSelection(context, inLink->GetOwnerContext(), from, settings));
}

// 350: the first (or with "<" the last) records in the field's index order.
void do_scanindex(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    int16_t table = 0, field = 0;
    if (!tableparams::GetTableFieldParam(inLink, 1, true, &table, &field))
        return;
    const int32_t count = GetLongParam(inLink, 2);
    const bool ascending = qry_Operator(inLink, 3) != stinf;
    VDBTableContext_db8z_Table* context = qry_Table(inLink, table);
    if (context == nullptr)
        return;
    VDBQuerySettings settings = qry_FreshSettings(qry_State(inLink));
    settings.fLimit = count < 0 ? 0 : count;
    valuecmds::SetOK(inLink, dbd_ScanIndex(context, inLink->GetOwnerContext(), field, ascending, settings));
}

}  // namespace

namespace qed {

uint8_t TakeExampleOperator(VString& ioText)
{
    // The operator typed in front of the value.
    static const struct {
        const char* fPrefix;
        uint8_t fComparison;
    } kPrefixes[] = {{"#", kQueryLine_NotEqual}, {"<=", kQueryLine_LessOrEqual},    {"<", kQueryLine_Less},
                     {"=", kQueryLine_Equal},    {">=", kQueryLine_GreaterOrEqual}, {">", kQueryLine_Greater}};
    for (const auto& p : kPrefixes) {
        const VString prefix(p.fPrefix);
        if (ioText.BeginsWith(prefix)) {
            ioText.Remove(1, prefix.GetLength());
            return p.fComparison;
        }
    }
    return kQueryLine_Equal;
}

namespace {
VQueryByExampleRunner sQueryByExampleRunner = nullptr;
}   // namespace

void SetQueryByExampleRunner(VQueryByExampleRunner inRunner) { sQueryByExampleRunner = inRunner; }

bool QueryByExample(VDBLanguageContext* inContext, V8ZDatabase* inDatabase, int16_t inTable,
                    std::vector<VDBQueryLine>& ioLines, bool inWithScrollBars)
{
    return sQueryByExampleRunner != nullptr && inContext != nullptr &&
           sQueryByExampleRunner(inContext, inDatabase, inTable, ioLines, inWithScrollBars);
}

bool AddExampleLines(VDB8ZTableProxy* inTable, const std::vector<ExampleValue>& inValues,
                     std::vector<VDBQueryLine>& ioLines)
{
    for (const ExampleValue& example : inValues) {
        short length = 0;
        const unsigned char kind = VDB8ZTableProxy::GetFieldKind(inTable, example.fField, &length, false);
        VDBQueryLine line;
        line.fTable = inTable;
        line.fField = example.fField;
        line.fConjunction = ioLines.empty() ? 0 : 1;
        if (kind == 6) {
            if (example.fBooleanState == 2)
                continue;   // no criterion
            line.fValue = std::make_unique<VBoolean>(example.fBooleanState != 0);
            ioLines.push_back(std::move(line));
            continue;
        }
        if (example.fText.IsEmpty())
            continue;
        VString rest = example.fText;
        line.fComparison = TakeExampleOperator(rest);
        Cell typed;
        BuildEmptyCV(CV_Undefined, 0, &typed);
        if (VStringToCV(rest, &typed) != 0)
            return false;
        line.fValue = qry_ValueForField(typed, inTable, example.fField);
        DisposeCV(&typed);
        if (!line.fValue)
            return false;
        ioLines.push_back(std::move(line));
    }
    return true;
}

}  // namespace qed

}   // namespace ovak::coreruntime

namespace ovak {

const VQuerySettings* qry_GetProcessQuerySettings(const VDBBaseContext* inBase)
{
    if (inBase == nullptr)
        return nullptr;
    auto* state = static_cast<coreruntime::qry_ProcessState*>(inBase->GetCommandState(datacmds::kQueryCommandState));
    return state != nullptr ? &state->fSettings : nullptr;
}

}   // namespace ovak

namespace ovak::coreruntime {

void InstallCommands_queries()
{
    // Checklist: each number here has its line in "gram.8zsyntax".
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_QueryRecords, &do_Query},
        {kCmd_QueryWithinSelection, &do_Query},
        {kCmd_QueryByFormula, &do_QueryByFormula},
        {kCmd_QuerySelectionByFormula, &do_QueryByFormula},
        {kCmd_FindKey, &do_FindKey},
        {kCmd_QueryByExample, &do_QueryByExample},
        {kCmd_QueryWithArray, &do_QueryWithArray},
        {kCmd_QueryByAttribute, &do_QueryByAttribute},
        {kCmd_QuerySelectionByAttribute, &do_QueryByAttribute},
        {kCmd_QuerySelectionWithArray, &do_QueryWithArray},
        {kCmd_OrderSelectionBy, &do_tri},
        {kCmd_OrderSelectionByAttribute, &do_tri},
        {kCmd_OrderSelectionByFormula, &do_triparformule},
        {kCmd_SetQueryLimit, &do_SetQueryLimit},
        {kCmd_GetQueryLimit, &do_GetQueryLimit},
        {kCmd_SetQueryAndLock, &do_SetQueryAndLock},
        {kCmd_SetQueryDestination, &do_SetQueryDestination},
        {kCmd_GetQueryDestination, &do_GetQueryDestination},
        {kCmd_SelectRelatedByField, &do_groupselect},
        {kCmd_JoinSelection, &do_joinsel},
        {kCmd_ScanIndex, &do_scanindex},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak::coreruntime
