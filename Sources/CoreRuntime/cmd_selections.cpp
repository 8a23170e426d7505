// The commands that move data between a table's current selection and
// language arrays (pairs accumulate while a call ends with "*"), list the
// distinct values or attribute paths of a field, and turn the selection
// into JSON text and back. The records are the process's table context's
// work (database/VDBSelectionArrays.h, VDBTableContextData.h,
// VDBSelectionJSON.h); these handlers check and bind the parameters.
#include <cstring>
#include <memory>
#include <vector>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/DataCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBSelectionArrays.h"
#include "database/VDBSelectionJSON.h"
#include "database/VDBTableContextData.h"
#include "database/VDBTableContext_db8z.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VDBLanguageContext.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/tokens/TokenFormat.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VRefPtr.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/datasources/VDataSource.h"

namespace ovak::coreruntime {

namespace {

using Cell = champvar_template<256>;

// Raising this error does not by itself end a command: 261 and 1234 go on to their next parameter,
// while 260 and 368 stop reading and drop the pairs they hold.
constexpr int16_t sel_kErrFieldExpected = 2;
constexpr int16_t sel_kErrNotIndexed = 19;
constexpr int16_t sel_kErrBlobField = 59;

// One waiting pair: the bound array and its field (0: record numbers).
struct sel_Pair {
    // The counted reference keeps the data source alive between "*" calls, after the call that
    // created it has ended.
    VRefPtr<VDataSource> fSource;
    VDB8ZTableProxy* fTable = nullptr;
    // Only the direction to arrays stores 0 here; 261 refuses such a pair because it needs a field
    // to write to.
    int16_t fField = 0;
};

// What a process keeps between "*" calls of 261 and 260, in its database
// context.
struct sel_ProcessState : public IRefCountable {
    // Two lists, so that pairs waiting for 261 and pairs waiting for 260 can build up side by side
    // without mixing.
    std::vector<sel_Pair> fToSelection;
    std::vector<sel_Pair> fToArrays;
};

sel_ProcessState* sel_State(runtime8zLink* inLink)
{
    // The handlers take a null state as a reason to return without raising anything.
    return datacmds::ProcessCommandState<sel_ProcessState>(inLink, datacmds::kSelectionCommandState);
}

VDBTableContext_db8z_Table* sel_Table(runtime8zLink* inLink, int16_t inTable)
{
    // The cast gives null both for a missing context and for one of another class, so callers need
    // a single test.
    return dynamic_cast<VDBTableContext_db8z_Table*>(inLink->GetTableContext(inTable));
}

VDB8ZTableProxy* sel_Proxy(runtime8zLink* inLink, int16_t inTable)
{
    V8ZDatabase* database = tableparams::Database(inLink);
    return database != nullptr ? db_GetTableProxy(database, inTable) : nullptr;
}

bool sel_IsStar(runtime8zLink* inLink, int inNumber)
{
    if (inNumber < 1 || inNumber > inLink->fParameterCount)
        return false;
    const Cell* c = inLink->fParameters[inNumber - 1];
    // All three conditions are needed: the payload byte names an operator only when the cell is an
    // operator token passed by reference. A text or number parameter that happens to hold the same
    // byte is not a star.
    return c->fSpare == kParamMode_Reference && c->fKind == operation && c->fPayload[0] == stmultiplie;
}

VRefPtr<VDataSource> sel_Source(runtime8zLink* inLink, int inNumber, bool inReadOnly)
{
    VRefPtr<VDataSource> ds;
    // A null result means that the parameter gives no usable target; each caller tests for it and
    // reports it or gives up.
    ds.Adopt(CreateDataSource(inLink, inNumber, inReadOnly));
    return ds;
}

// A new empty array of the kind for a data source to receive; false (reported
// through the data-source error report) when it cannot be made.
bool sel_NewEmptyArray(runtime8zLink* inLink, VDataSource* inSource, uint8_t inKind, Cell& outCell)
{
    // The cell is a raw buffer, so it is cleared and marked undefined before NewArray sees it.
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
    // An undefined kind is how a caller passes on that no array kind fits the field; it is refused
    // here, before any array is made.
    EDataSourceError err = inKind == CV_Undefined ? kDS_WrongKind : kDS_OK;
    if (err == kDS_OK && NewArray(&outCell, inKind, 0, 0) != kCV_OK)
        err = kDS_WrongKind;
    if (err != kDS_OK) {
        (void)ReportDataSourceError(inLink->fBlock, err, inKind);
        return false;
    }
    return true;
}

// Hands a filled array cell to its data source (which takes it over).
bool sel_Deliver(runtime8zLink* inLink, VDataSource* inSource, Cell& ioCell)
{
    // The kind is saved first, because the cell is given away by SetValue and the report below
    // still needs it.
    const uint8_t kind = ioCell.fKind;
    const EDataSourceError err = inSource->SetValue(ioCell, kDSOpt_HandOver);
    return ReportDataSourceError(inLink->fBlock, err, kind);
}

// ---------------------------------------------------------------- arrays

// 261: the arrays' elements written into the records of the selection.
void do_arrtosel(runtime8zLink* inLink)
{
    sel_ProcessState* state = sel_State(inLink);
    if (state == nullptr)
        return;
    const bool keep = sel_IsStar(inLink, inLink->fParameterCount);
    // The star is not part of a pair, so it is taken off the count before the loop.
    const int last = keep ? inLink->fParameterCount - 1 : inLink->fParameterCount;
    // The array stands at i - 1 and its field at i. With four parameters and a star, last is 4 and
    // the pairs are (1, 2) and (3, 4). An array left without a field at the end is not looked at.
    for (int i = 2; i <= last; i += 2) {
        int16_t table = 0, field = 0;
        if (!tableparams::IsFieldParam(inLink, i, &table, &field) || field == 0) {
            datacmds::RaiseError(inLink, sel_kErrFieldExpected);
            // Only this pair is skipped. The others are still stored, and the final call still
            // writes them.
            continue;
        }
        // Opened read-only, since this direction only takes values out of the array.
        VRefPtr<VDataSource> ds = sel_Source(inLink, i - 1, true);
        if (!ds) {
            (void)ReportDataSourceError(inLink->fBlock, kDS_NoTarget, CV_Undefined);
            continue;
        }
        state->fToSelection.push_back({ds, sel_Proxy(inLink, table), field});
    }
    if (keep)
        return;
    std::vector<sel_Pair> pairs;
    // The swap empties the process's list before any work, so an early return below leaves no old
    // pairs for the next 261. The local vector releases the sources at the end of the call.
    pairs.swap(state->fToSelection);
    if (pairs.empty())
        return;
    // The sources keep the array cells they hand out until released.
    std::vector<Cell> cells(pairs.size());
    // The list holds pointers into cells, which already has its final size; growing cells after
    // this point would leave them dangling.
    std::vector<VDBArrayFieldPair> list;
    for (size_t i = 0; i < pairs.size(); ++i) {
        std::memset(&cells[i], 0, sizeof cells[i]);
        cells[i].fKind = CV_Undefined;
        // Every source is checked before the records are touched, so one value that is not an
        // array stops the whole command with nothing written.
        if (pairs[i].fSource->GetValue(cells[i]) != kDS_OK || !IsArrayKind(cells[i].fKind)) {
            (void)ReportDataSourceError(inLink->fBlock, kDS_WrongKind, cells[i].fKind);
            return;
        }
        list.push_back({&cells[i], pairs[i].fTable, pairs[i].fField});
    }
    (void)dbarr_ArraysToSelection(datacmds::BaseContext(inLink), list);
}

// 260 (every record) and 368 (a range of positions): arrays filled from the
// selection's field values, or record numbers for a table.
void do_seltoarray(runtime8zLink* inLink)
{
    sel_ProcessState* state = sel_State(inLink);
    if (state == nullptr)
        return;
    const bool range = inLink->fCommandNumber == kCmd_SelectionRangeToArrays;
    // These values stand for the whole selection and are passed on unchanged by 260.
    int32_t from = 0, to = -1;
    int first = 1;
    if (range) {
        const int32_t start = GetLongParam(inLink, 1);
        const int32_t end = GetLongParam(inLink, 2);
        // The language counts positions from 1, the selection from 0. Start 3 and end 5 become 2
        // and 4. A start of 0 becomes position 0, and an end before the start gives one position:
        // start 5 and end 2 become 4 and 4.
        from = start - 1 > 0 ? start - 1 : 0;
        to = end - 1 > from ? end - 1 : from;
        first = 3;
    }
    // The range form never waits for more pairs, so a star is looked for only in 260.
    const bool keep = !range && sel_IsStar(inLink, inLink->fParameterCount);
    const int last = keep ? inLink->fParameterCount - 1 : inLink->fParameterCount;
    bool accepted = true;
    // The order is the reverse of 261: field or table at i, array at i + 1. The strict comparison
    // makes sure that the array exists; with three parameters only the pair (1, 2) is read.
    for (int i = first; i < last; i += 2) {
        int16_t table = 0, field = 0;
        if (!tableparams::IsFieldParam(inLink, i, &table, &field) &&
            !(tableparams::IsTableParam(inLink, i, &table) && tableparams::IsValidTable(inLink, table))) {
            datacmds::RaiseError(inLink, sel_kErrFieldExpected);
            accepted = false;
            break;
        }
        // Not read-only, because the source receives a new array at the end.
        VRefPtr<VDataSource> ds = sel_Source(inLink, i + 1, false);
        if (!ds) {
            (void)ReportDataSourceError(inLink->fBlock, kDS_NoTarget, CV_Undefined);
            accepted = false;
            break;
        }
        state->fToArrays.push_back({ds, sel_Proxy(inLink, table), field});
    }
    // A refused call falls through even when it ends with a star, so that the pairs from earlier
    // calls are dropped too.
    if (keep && accepted)
        return;
    std::vector<sel_Pair> pairs;
    pairs.swap(state->fToArrays);   // cleared in any case
    if (!accepted || pairs.empty())
        return;
    std::vector<Cell> cells(pairs.size());
    std::vector<VDBArrayFieldPair> list;
    for (size_t i = 0; i < pairs.size(); ++i) {
        short length = 0;
        // Record numbers go into a long integer array; for a field, both its kind and its declared
        // length decide the array.
        const uint8_t kind =
            pairs[i].fField == 0
                ? uint8_t(CV_LongArray)
                : dbarr_ArrayKindForField(
                      VDB8ZTableProxy::GetFieldKind(pairs[i].fTable, pairs[i].fField, &length, false), length, false);
        if (!sel_NewEmptyArray(inLink, pairs[i].fSource.Get(), kind, cells[i])) {
            // No source owns the arrays yet, so those already made are freed here. If the third
            // pair fails, i is 2 and cells 0 and 1 are disposed; cell 2 got no array.
            for (size_t j = 0; j < i; ++j)
                DisposeCV(&cells[j]);
            return;
        }
        list.push_back({&cells[i], pairs[i].fTable, pairs[i].fField});
    }
    const bool filled = dbarr_SelectionToArrays(datacmds::BaseContext(inLink), list, from, to);
    // Each cell leaves this loop exactly one way, handed to its source or disposed. A failed
    // delivery is reported and does not keep the remaining arrays from being delivered.
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (filled)
            (void)sel_Deliver(inLink, pairs[i].fSource.Get(), cells[i]);
        else
            DisposeCV(&cells[i]);
    }
}

// ---------------------------------------------------------------- distinct values

// 339: the distinct values of a field, optionally with their counts.
void do_builddistinct(runtime8zLink* inLink)
{
    // OK starts at 0, so each early return below counts as a failure without setting it again.
    valuecmds::SetOK(inLink, false);
    int16_t table = 0, field = 0;
    if (!tableparams::GetTableFieldParam(inLink, 1, true, &table, &field))
        return;
    VDB8ZTableProxy* proxy = sel_Proxy(inLink, table);
    // The index is demanded only for a field of a subtable; fields of other tables pass without
    // one.
    if (proxy != nullptr && proxy->IsSubTableProxy() && !VDB8ZTableProxy::IsFieldIndexed(proxy, field)) {
        datacmds::RaiseError(inLink, sel_kErrNotIndexed);
        return;
    }
    short length = 0;
    const unsigned char fieldKind = VDB8ZTableProxy::GetFieldKind(proxy, field, &length, false);
    if (fieldKind == CV_Blob) {
        datacmds::RaiseError(inLink, sel_kErrBlobField);
        return;
    }
    VRefPtr<VDataSource> values = sel_Source(inLink, 2, false);
    VRefPtr<VDataSource> counts = inLink->fParameterCount >= 3 ? sel_Source(inLink, 3, false) : nullptr;
    // A null counts source is normal when only two parameters were given, and an error when a
    // third was.
    if (!values || (inLink->fParameterCount >= 3 && !counts)) {
        (void)ReportDataSourceError(inLink->fBlock, kDS_NoTarget, CV_Undefined);
        return;
    }
    VDBTableContext_db8z_Table* context = sel_Table(inLink, table);
    if (context == nullptr)
        return;
    Cell valueCell, countCell;
    if (!sel_NewEmptyArray(inLink, values.Get(), dbarr_ArrayKindForField(fieldKind, length, true), valueCell))
        return;
    if (counts && !sel_NewEmptyArray(inLink, counts.Get(), CV_LongArray, countCell)) {
        // The values array has not reached its source yet, so it would leak without this.
        DisposeCV(&valueCell);
        return;
    }
    const bool ok = dbd_GetDistinctValues(context, inLink->GetOwnerContext(), field, &valueCell,
                                          counts ? &countCell : nullptr, nullptr);
    bool delivered = sel_Deliver(inLink, values.Get(), valueCell);
    if (counts)
        delivered = sel_Deliver(inLink, counts.Get(), countCell) && delivered;
    valuecmds::SetOK(inLink, ok && delivered);
}

// 1395: the distinct attribute paths of an object field.
void do_DistinctAttributePaths(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    int16_t table = 0, field = 0;
    if (!tableparams::GetTableFieldParam(inLink, 1, true, &table, &field))
        return;
    VRefPtr<VDataSource> paths = sel_Source(inLink, 2, false);
    VDBTableContext_db8z_Table* context = sel_Table(inLink, table);
    Cell cell;
    // The array is made last in this chain, so a return for either of the other reasons has
    // nothing to free.
    if (!paths || context == nullptr || !sel_NewEmptyArray(inLink, paths.Get(), CV_StrUnicodeArray, cell))
        return;
    const bool ok = dbd_GetDistinctAttributePaths(context, field, &cell);
    // Delivery comes before the test of ok: the array is handed over even after a failed search,
    // and OK is 1 only if both succeeded.
    valuecmds::SetOK(inLink, sel_Deliver(inLink, paths.Get(), cell) && ok);
}

// 1397: the distinct values found at an attribute path; an array keeps its
// kind (emptied), anything else becomes a text array.
void do_DistinctAttributeValues(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    int16_t table = 0, field = 0;
    if (!tableparams::GetTableFieldParam(inLink, 1, true, &table, &field))
        return;
    VString path;
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, path))
        return;
    VRefPtr<VDataSource> values = sel_Source(inLink, 3, false);
    VDBTableContext_db8z_Table* context = sel_Table(inLink, table);
    if (!values || context == nullptr)
        return;
    int16_t length = 0;
    // The target's present kind is read before it is replaced, since it chooses the kind of the
    // new array. A long integer array stays one; a two-dimensional array is treated like a
    // non-array and becomes text.
    uint8_t kind = values->GetValueKind(length);
    if (!IsArrayKind(kind) || kind == CV_Array2D)
        kind = CV_StrUnicodeArray;
    Cell cell;
    if (!sel_NewEmptyArray(inLink, values.Get(), kind, cell))
        return;
    // The path argument is what sets this call apart from the one in 339, which passes null there
    // and asks for counts instead.
    const bool ok = dbd_GetDistinctValues(context, inLink->GetOwnerContext(), field, &cell, nullptr, &path);
    valuecmds::SetOK(inLink, sel_Deliver(inLink, values.Get(), cell) && ok);
}

// ---------------------------------------------------------------- JSON

// The field kinds a table-only JSON template takes.
bool sel_KindGoesToJSON(unsigned char inKind)
{
    switch (inKind) {
        case 0: case 1: case 2: case 4: case 6: case 8: case 9: case 11: case 24: case 25: case 33: case 35: case 38:
            return true;
        default:
            // Fields of other kinds are left out silently when the template is built from the
            // table alone. Fields named as parameters do not go through this test.
            return false;
    }
}

// Adds a property named by the field whose value points to it.
bool sel_AddFieldProperty(VJSONObject* ioTemplate, VDB8ZTableProxy* inProxy, int16_t inTable, int16_t inField)
{
    VString name;
    VDB8ZTableProxy::GetFieldName(inProxy, inField, name);
    V8ZPointer* pointer = V8ZPointer::CreateFieldPointer(inTable, inField);
    if (pointer == nullptr)
        return false;
    VJSONObject* object = pointer->NewJSONObject();
    pointer->Release();
    if (object == nullptr)
        return false;
    // The result is kept in a variable so that the local reference is released whether or not the
    // property was set.
    const bool set = ioTemplate->SetProperty(name, VJSONValue(object));
    object->Release();
    return set;
}

// 1234: the current selection as JSON text, through a template.
void do_SelectionToJSON(runtime8zLink* inLink)
{
    // The empty text is returned first, so every early exit has a defined result; it is replaced
    // only on success.
    returnString(inLink, VString());
    valuecmds::SetOK(inLink, false);
    int16_t table = 0;
    if (!tableparams::IsTableParam(inLink, 1, &table) || !tableparams::IsValidTable(inLink, table)) {
        datacmds::RaiseError(inLink, 5);
        return;
    }
    VDB8ZTableProxy* proxy = sel_Proxy(inLink, table);
    VDBTableContext_db8z_Table* context = sel_Table(inLink, table);
    if (proxy == nullptr || context == nullptr)
        return;
    VRefPtr<VJSONObject> model;
    int16_t ignoredTable = 0, ignoredField = 0;
    // The object is the caller's own template only if it is the sole extra parameter and not a
    // field. A field that holds an object goes to the other branch and is listed by name.
    if (inLink->fParameterCount == 2 && GetParamKind(inLink, 2) == CV_Object &&
        !tableparams::IsFieldParam(inLink, 2, &ignoredTable, &ignoredField)) {
        VJSONValue value;
        GetParamJSONValue(inLink, 2, value);
        model = VRefPtr<VJSONObject>(value.GetObject());
        if (!model)
            return;
    } else {
        model.Adopt(new (std::nothrow) VJSONObject());
        if (!model)
            return;
        if (inLink->fParameterCount <= 1) {
            for (short f = 1; f <= proxy->GetFieldCount(); ++f) {
                short length = 0;
                if (sel_KindGoesToJSON(VDB8ZTableProxy::GetFieldKind(proxy, f, &length, false)) &&
                    !sel_AddFieldProperty(model.Get(), proxy, table, f))
                    return;
            }
        } else {
            // Each further parameter a field of the table; the last one
            // decides whether the command goes on.
            bool lastValid = false;
            for (int i = 2; i <= inLink->fParameterCount; ++i) {
                int16_t fieldTable = 0, field = 0;
                lastValid = tableparams::IsFieldParam(inLink, i, &fieldTable, &field) && field != 0 &&
                            fieldTable == table;
                // A bad parameter raises its error but the loop goes on. A bad one followed by a
                // good field still produces JSON, with the good field only; a good one followed by
                // a bad one ends without text.
                if (!lastValid) {
                    datacmds::RaiseError(inLink, sel_kErrFieldExpected);
                    continue;
                }
                if (!sel_AddFieldProperty(model.Get(), proxy, table, field))
                    return;
            }
            if (!lastValid)
                return;
        }
    }
    VString text;
    const bool ok = dbjson_SelectionToJSON(context, inLink->GetOwnerContext(), model.Get(), text);
    valuecmds::SetOK(inLink, ok);
    if (ok)
        returnString(inLink, text);
}

// 1235: JSON text written into the records of the table's selection.
void do_JSONToSelection(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    int16_t table = 0;
    // Unlike 1234, a wrong table raises nothing here; OK at 0 is the only sign.
    if (!tableparams::IsTableParam(inLink, 1, &table) || !tableparams::IsValidTable(inLink, table))
        return;
    VString text;
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, text))
        return;
    VDBTableContext_db8z_Table* context = sel_Table(inLink, table);
    if (context == nullptr)
        return;
    valuecmds::SetOK(inLink, dbjson_JSONToSelection(context, inLink->GetOwnerContext(), text));
}

}  // namespace

// Binds eight command numbers to seven handlers. do_seltoarray serves two of them and tells them
// apart by the link's command number; any number but the range one runs as the whole-selection
// form.
void InstallCommands_selections()
{
    // Checklist: each number here has its line in "gram.8zsyntax".
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_ArraysToSelection, &do_arrtosel},
        {kCmd_SelectionToArrays, &do_seltoarray},
        {kCmd_SelectionRangeToArrays, &do_seltoarray},
        {kCmd_DistinctValues, &do_builddistinct},
        {kCmd_DistinctAttributePaths, &do_DistinctAttributePaths},
        {kCmd_DistinctAttributeValues, &do_DistinctAttributeValues},
        {kCmd_SelectionToJson, &do_SelectionToJSON},
        {kCmd_JsonToSelection, &do_JSONToSelection},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace ovak::coreruntime
