// Whole-selection operations of engine table contexts. The engine answers
// distinct values, statistics and plain criteria; lists of values (arrays,
// the keys of a related selection) become chunks of OR-ed equality criteria
// whose found sets are united, and attribute paths of object fields are
// walked here over the records' JSON objects.
#include "database/VDBTableContextData.h"

#include <algorithm>
#include <map>
#include <set>

#include "database/VDB8ZTableProxy.h"
#include "database/detail/VDBArrayDataSource.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBNamedSets.h"
#include "database/detail/DBErrorScope.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONObjectValue.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"

using namespace ovak;

namespace {

// Criteria per engine statement when a list of values is looked up: each
// OR nests the statement one parenthesis deeper, and SQLite's parser stack
// refuses a statement nested about a hundred deep.
constexpr size_t kDBD_ValuesPerQuery = 40;

// Takes over a reference that the caller already owns, as handed out by the New, Retain, Clone,
// Load and Execute calls below. The false keeps the pointer from adding a second reference, which
// nobody would release. Borrowed pointers use the one-argument constructor instead, as in
// dbd_InstallFound.
template <class T>
VRefPtr<T> dbd_Adopt(T* inObject)
{
    return VRefPtr<T>(inObject, false);
}

// Language field kinds of the proxy that hold numbers and times.
bool dbd_IsNumericFieldKind(uint8_t inKind)
{
    return inKind == CV_Real || inKind == CV_Word || inKind == CV_Long || inKind == CV_Long8 || inKind == CV_Float;
}

// Replaces what outResult holds, so outResult must already be an initialised variable: its old
// content is disposed of here. A value that cannot be converted leaves the result undefined, and
// the caller is not told.
void dbd_SetResult(champvar_template<256>* outResult, const VValueSingle& inValue)
{
    champvar_template<256> cell{};
    BuildEmptyCV(CV_Undefined, 0, &cell);
    // A failed conversion may leave the cell half built, so it is disposed of and built again as
    // undefined before it is handed over.
    if (VValueToCV(inValue, &cell) != 0) {
        DisposeCV(&cell);
        BuildEmptyCV(CV_Undefined, 0, &cell);
    }
    // The old content goes after the new cell is complete. The plain copy that follows passes on
    // whatever the cell owns, so the cell must not be disposed of afterwards.
    DisposeCV(outResult);
    *outResult = cell;
}

void dbd_SetUndefined(champvar_template<256>* outResult)
{
    DisposeCV(outResult);
    BuildEmptyCV(CV_Undefined, 0, outResult);
}

// The path "a.b.c" as its names; empty names are kept (they match nothing).
std::vector<VString> dbd_SplitPath(const VString& inPath)
{
    std::vector<VString> names;
    VString current;
    for (VIndex i = 0; i < inPath.GetLength(); ++i) {
        // Characters are numbered from 1 while the loop counts from 0.
        UniChar c = inPath.GetUniChar(i + 1);
        if (c == '.') {
            names.push_back(current);
            current.Clear();
        } else {
            current.AppendUniChar(c);
        }
    }
    // The last name has no dot behind it and is added here. So "a.b" gives two names, "a." gives
    // "a" and an empty name, and an empty text gives one empty name.
    names.push_back(current);
    return names;
}

// The value at the path of an object, undefined when the path leads nowhere.
VJSONValue dbd_ValueAtPath(const VJSONObject* inObject, const std::vector<VString>& inPath)
{
    VJSONValue value;
    const VJSONObject* object = inObject;
    for (size_t i = 0; i < inPath.size(); ++i) {
        if (object == nullptr)
            return VJSONValue();
        value = object->GetProperty(inPath[i]);
        // An object is needed just while another name follows; the value at the last name may be
        // of any kind. With the path "a.b" and a number at "a", object becomes null here and the
        // next turn returns undefined. An array in the middle of the path ends the walk in the
        // same way.
        object = i + 1 < inPath.size() ? value.GetObject() : nullptr;
    }
    return value;
}

// A scalar JSON value as a toolbox value (null for objects, arrays, nulls).
std::unique_ptr<VValueSingle> dbd_ScalarValue(const VJSONValue& inValue)
{
    // Whole numbers become reals too, so 3 and 3.0 from different records count as the same
    // distinct value.
    if (inValue.IsNumber())
        return std::make_unique<VReal>(inValue.GetNumber());
    if (inValue.IsBool())
        return std::make_unique<VBoolean>(inValue.GetBool());
    // Dates are passed on as their text and are therefore sorted and compared among the strings.
    if (inValue.IsString() || inValue.IsDate()) {
        VString text;
        inValue.GetString(text);
        return std::make_unique<VString>(text);
    }
    // Callers use the null as a filter: a value without a scalar form is left out of their lists.
    return nullptr;
}

// The object of a record's object field, or null.
const VJSONObject* dbd_RecordObject(CDB8ZRecord* inRecord, int16_t inField)
{
    const VValueSingle* value = inRecord != nullptr ? inRecord->GetFieldValue(inField) : nullptr;
    // The kind must be tested before the static_cast below, which checks nothing itself.
    if (value == nullptr || value->IsNull() || value->GetValueKind() != VK_OBJECT)
        return nullptr;
    // The object is borrowed from the record's field value; nothing is retained for the caller, so
    // it may be used only while the record is loaded.
    return static_cast<const VJSONObjectValue*>(value)->GetObject();
}

// Visits each selected record read-only.
template <class F>
[[nodiscard]] bool dbd_ForEachRecord(VDBTableContext_db8z_Table* inTable, const CDB8ZSelection* inSelection, F&& inVisit)
{
    // False means that there is no table or engine context to read from. A record that cannot be
    // loaded is skipped and does not make the walk fail.
    CDB8ZTable* table = inTable->GetDB8ZTable();
    CDB8ZBaseContext* context = inTable->GetDB8ZBaseContext();
    if (table == nullptr || context == nullptr)
        return false;
    for (int32_t id : inSelection->GetIDs()) {
        VError err = VE_OK;
        // The record is released at the end of each turn, so a visitor has to copy out what it
        // wants to keep.
        VRefPtr<CDB8ZRecord> record = dbd_Adopt(table->LoadRecord(id, DB8Z_ReadOnly, context, err));
        if (!record)
            continue;   // deleted since the selection was made
        inVisit(record.Get());
    }
    return true;
}

// Orders values for the distinct lists: booleans, numbers, then texts.
int dbd_KindRank(const VValueSingle& inValue)
{
    // Whatever is neither a boolean nor a text gets the middle rank and is compared as a number by
    // dbd_ValueLess.
    switch (inValue.GetValueKind()) {
        case VK_BOOLEAN: return 0;
        case VK_STRING: return 2;
        default: return 1;
    }
}

// Serves both to sort the values and to tell equal ones apart: two values of which neither is less
// than the other are one distinct value. Both pointers must be non-null.
struct dbd_ValueLess {
    bool operator()(const std::unique_ptr<VValueSingle>& a, const std::unique_ptr<VValueSingle>& b) const
    {
        int ra = dbd_KindRank(*a), rb = dbd_KindRank(*b);
        // Different kinds never compare by content, which keeps the order consistent for the sort.
        // The list 10, "1", true, 2 becomes true, 2, 10, "1".
        if (ra != rb)
            return ra < rb;
        if (ra == 2) {
            VString sa, sb;
            a->GetString(sa);
            b->GetString(sb);
            return sa.CompareToString(sb, false) == CR_SMALLER;
        }
        return a->GetReal() < b->GetReal();
    }
};

// Writes values into a one-column language array of the table and field.
[[nodiscard]] bool dbd_FillArray(VDBTableContext_db8z_Table* inTable, int16_t inField, champvar_template<256>* ioArray,
                                 const std::vector<const VValueSingle*>& inValues)
{
    // A null array means that the caller does not want these values, which is a success.
    if (ioArray == nullptr)
        return true;
    std::vector<FieldAndSourceArray> columns(1);
    columns[0].fArray = ioArray;
    // Table and field tie the array to the field it is filled from; the counts and path arrays
    // further down leave both unset.
    columns[0].fTable = inTable->GetTableProxy();
    columns[0].fField = inField;
    VCollection_ArraySources collection(columns, kCVSetConvert);
    // The array gets its size first, because the elements are then written by position, from 1 up.
    // If a later element fails, those already written stay in the array.
    if (collection.SetCollectionSize(int32_t(inValues.size())) != VE_OK)
        return false;
    for (size_t i = 0; i < inValues.size(); ++i) {
        if (collection.SetNthElement(int32_t(i + 1), 1, *inValues[i]) != VE_OK)
            return false;
    }
    return true;
}

// The records of the table whose field matches one of the values, united
// over chunks of criteria, with the records another process holds.
[[nodiscard]] bool dbd_FindValues(VDBTableContext_db8z_Table* inTable, CDB8ZField* inField,
                                  const std::vector<const VValueSingle*>& inValues, int16_t inComparison,
                                  const DB8ZQueryOptions& inOptions, VRefPtr<CDB8ZSet>& outFound,
                                  VRefPtr<CDB8ZSet>& outLocked)
{
    CDB8ZTable* table = inTable->GetDB8ZTable();
    CDB8ZBaseContext* context = inTable->GetDB8ZBaseContext();
    // Both sets start empty and grow by one chunk at a time. After a failure outFound may hold
    // part of the union, so a caller must not use it when false is returned.
    outFound = table != nullptr ? dbd_Adopt(table->NewSet()) : nullptr;
    // Locked records are collected just when the options ask for them; otherwise outLocked stays
    // null, which the callers pass on as it is.
    outLocked = inOptions.fWantsLockedSet && table != nullptr ? dbd_Adopt(table->NewSet()) : nullptr;
    if (!outFound || context == nullptr)
        return false;
    // The options are changed in a copy, so that a filter set by the caller still restricts each
    // chunk.
    DB8ZQueryOptions options = inOptions;
    // Cut per chunk, a limit of 10 could let 10 records through from each statement. The callers
    // that have a limit leave it to dbq_InstallQueryResult, which receives the settings unchanged.
    options.fLimit = 0;   // the limit applies to the union
    options.fWantsSelection = false;
    options.fWantsSet = true;
    options.fWantsFirstRecord = false;
    // Null values are dropped before the chunks are cut. A list that is empty or holds nothing but
    // nulls runs no statement and succeeds with an empty set.
    std::vector<const VValueSingle*> values;
    for (const VValueSingle* v : inValues)
        if (v != nullptr && !v->IsNull())
            values.push_back(v);
    // 90 values make three statements, for the positions 0 to 39, 40 to 79 and 80 to 89.
    for (size_t start = 0; start < values.size(); start += kDBD_ValuesPerQuery) {
        const size_t end = std::min(values.size(), start + kDBD_ValuesPerQuery);
        VRefPtr<CDB8ZQuery> query = dbd_Adopt(table->NewQuery());
        if (!query)
            return false;
        for (size_t i = start; i < end; ++i) {
            // The operator stands between two criteria, so the first one of a chunk gets none; a
            // leading OR would have no left side.
            if (i > start && !query->AddLogicalOperator(DB8Z_Or))
                return false;
            if (!query->AddCriterion(inField, inComparison, values[i]))
                return false;
        }
        VError err = VE_OK;
        VRefPtr<CDB8ZQueryResult> result;
        {
            dbctx::ErrorScope scope;
            result = dbd_Adopt(table->ExecuteQuery(query.Get(), context, options, err));
            scope.FilterEngineErrors({DB8Z_ERR_RECORD_LOCKED, DB8Z_ERR_INTERRUPTED});
        }
        // The filter above is not given err, so a statement that ended with one of the listed
        // errors still fails here, and the whole lookup with it.
        if (err != VE_OK || !result)
            return false;
        // Uniting sets keeps a record once even when it was found by several chunks, for example
        // because a value occurs twice in the list.
        if (result->GetSet() != nullptr && !outFound->Or(*result->GetSet()))
            return false;
        if (outLocked && result->GetLockedSet() != nullptr && !outLocked->Or(*result->GetLockedSet()))
            return false;
    }
    return true;
}

// Installs found records as a query result (the selection in record order).
[[nodiscard]] int16_t dbd_InstallFound(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                                       const VDBQuerySettings& inSettings, CDB8ZSet* inFound, CDB8ZSet* inLocked,
                                       VDBQueryOutcome* outOutcome)
{
    // Stays null when inFound is null, and that is what gets installed: callers use this after an
    // error, and pass an empty set when the answer is simply no records.
    VRefPtr<CDB8ZQueryResult> result;
    if (inFound != nullptr) {
        result = dbd_Adopt(new CDB8ZQueryResult);
        // The caller keeps its own reference to the set, so the result has to add one here rather
        // than adopt it.
        result->fSet = VRefPtr<CDB8ZSet>(inFound);
        result->fSelection = dbd_Adopt(inFound->NewSelection());
        result->fCount = inFound->CountRecords();
        if (inLocked != nullptr)
            result->fLocked = VRefPtr<CDB8ZSet>(inLocked);
    }
    return dbq_InstallQueryResult(inTable, inContext, inSettings, result.Get(), outOutcome);
}

// The first many-to-one relation from a table to another.
VRefPtr<CDB8ZRelation> dbd_RelationBetween(CDB8ZTable* inMany, CDB8ZTable* inOne, CDB8ZField* inSourceField)
{
    if (inMany == nullptr || inOne == nullptr)
        return nullptr;
    std::vector<VRefPtr<CDB8ZRelation>> relations;
    // The list may hold relations in either direction, so the owners of both ends are compared
    // below. If several relations fit, the first in the engine's order is taken.
    inMany->GetRelations(relations);
    for (VRefPtr<CDB8ZRelation>& r : relations) {
        CDB8ZField* source = r->GetSource();
        CDB8ZField* destination = r->GetDestination();
        if (source == nullptr || destination == nullptr || source->GetOwner() != inMany ||
            destination->GetOwner() != inOne)
            continue;
        // A null inSourceField accepts a relation from any field of the many table;
        // dbd_RelateOneSelection calls it that way, while dbd_RelateManySelection names the field.
        if (inSourceField != nullptr && source != inSourceField)
            continue;
        return r;
    }
    return nullptr;
}

// The distinct values of a field over a selection (engine order).
[[nodiscard]] bool dbd_EngineDistinct(CDB8ZSelection* inSelection, CDB8ZField* inField, CDB8ZBaseContext* inContext,
                                      std::vector<std::unique_ptr<VValueSingle>>& outValues)
{
    dbctx::ErrorScope scope;
    VError err = inSelection->GetDistinctValues(inField, inContext, outValues);
    scope.FilterEngineErrors({DB8Z_ERR_INTERRUPTED});
    // On failure outValues may be partly filled; the callers leave without using it.
    return err == VE_OK;
}

// The pointers are borrowed: inValues must stay alive and unchanged as long as the returned list
// is in use. Order and count are the same in both lists.
std::vector<const VValueSingle*> dbd_Pointers(const std::vector<std::unique_ptr<VValueSingle>>& inValues)
{
    std::vector<const VValueSingle*> pointers;
    pointers.reserve(inValues.size());
    for (const auto& v : inValues)
        pointers.push_back(v.get());
    return pointers;
}

// Looks the values up in this table's field and installs what is found.
[[nodiscard]] bool dbd_QueryValuesAndInstall(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                                             CDB8ZField* inField, const std::vector<const VValueSingle*>& inValues,
                                             int16_t inComparison, const VDBQuerySettings& inSettings,
                                             VDBQueryOutcome* outOutcome)
{
    VRefPtr<CDB8ZSet> found, locked;
    bool ran = true;
    // When the settings already rule out a match, the engine is not asked; ran stays true and the
    // empty set made below is installed as a regular answer.
    if (!dbq_QueryProducesEmptySelection(inSettings, inTable->GetDB8ZSelection())) {
        DB8ZQueryOptions options =
            ConvertQuerySettingsToQueryOptions(inSettings, inTable->GetDB8ZSelection(), inTable->IsReadOnly());
        // The options passed here come from the settings and the current selection, so the lookup
        // is already restricted as the query asks.
        ran = dbd_FindValues(inTable, inField, inValues, inComparison, options, found, locked);
        if (!ran)
            found = locked = nullptr;
    }
    // Reached with no set when the query was not run or failed. Either way an empty set is
    // installed, so a failed lookup does not leave a part of its records behind as if it were the
    // answer.
    if (!found && inTable->GetDB8ZTable() != nullptr)
        found = dbd_Adopt(inTable->GetDB8ZTable()->NewSet());
    int16_t installed = dbd_InstallFound(inTable, inContext, inSettings, found.Get(), locked.Get(), outOutcome);
    // Installing also happens after a failed lookup, so both steps have to succeed for a true
    // result.
    return ran && installed == kDBQuery_OK;
}

// Collects the attribute paths under a prefix: every property of an
// object, and the properties of objects inside arrays under the array's path.
void dbd_CollectPaths(const VJSONValue& inValue, const std::string& inPrefix, std::set<std::string>& ioPaths,
                      int inDepth)
{
    // The depth grows with objects and arrays alike; the value passed in by the caller has depth
    // 0.
    if (inDepth > 64)
        return;   // deeper objects are not walked (a runaway structure)
    if (const VJSONObject* object = inValue.GetObject()) {
        for (VIndex i = 0; i < object->GetCount(); ++i) {
            const VString* name = object->GetNthName(i);
            const VJSONValue* value = object->GetNthValue(i);
            if (name == nullptr || value == nullptr)
                continue;
            std::string path = inPrefix.empty() ? name->ToStdString() : inPrefix + "." + name->ToStdString();
            // The path is added before its value is walked, so containers are listed as well. An
            // object {"a":{"b":1},"c":[{"d":2},{"d":3}]} gives a, a.b, c and c.d; the set keeps
            // c.d once.
            ioPaths.insert(path);
            dbd_CollectPaths(*value, path, ioPaths, inDepth + 1);
        }
    } else if (const VJSONArray* array = inValue.GetArray()) {
        // Elements get the prefix unchanged, without an index, which is why all elements of an
        // array share their paths.
        for (size_t i = 0; i < array->GetCount(); ++i)
            if (const VJSONValue* element = array->GetAtPtr(i))
                dbd_CollectPaths(*element, inPrefix, ioPaths, inDepth + 1);
    }
}

}  // namespace

// Answers for a table without a selection, from the kind of the field alone. The return value
// tells whether the function has a meaning for that kind.
bool dbd_EmptySelectionStatistics(VDBTableContext* inTable, int16_t inField, EStatisticalFunction inFunction,
                                  champvar_template<256>* outResult)
{
    if (outResult == nullptr)
        return false;
    // Counting does not depend on the field, so it comes before the kind is looked up and answers
    // 0 even without a table.
    if (inFunction == eStatCount) {
        dbd_SetResult(outResult, VLong(0));
        return true;
    }
    int16_t length = 0;
    const uint8_t kind = inTable != nullptr ? inTable->GetFieldKind(inField, &length) : uint8_t(CV_Undefined);
    if (dbd_IsNumericFieldKind(kind)) {
        // The test relies on the order of the enumeration: a function outside this range leaves
        // outResult as it was, although true is returned.
        if (inFunction >= eStatSum && inFunction <= eStatSumSquares)
            dbd_SetResult(outResult, VReal(0.0));
        return true;
    }
    // Times give a zero duration for whatever function is left, including the sum of squares.
    if (kind == CV_Time) {
        dbd_SetResult(outResult, VDuration(0));
        return true;
    }
    dbd_SetUndefined(outResult);
    return false;
}

bool dbd_ComputeStatisticsOnSelection(VDBTableContext_db8z_Table* inTable, int16_t inField,
                                      EStatisticalFunction inFunction, const CDB8ZSelection* inSelection,
                                      champvar_template<256>* outResult, const VString* inPath)
{
    if (inTable == nullptr || outResult == nullptr)
        return false;
    // No selection at all is not an error here; the answer then depends on the field kind and not
    // on inPath.
    if (inSelection == nullptr)
        return dbd_EmptySelectionStatistics(inTable, inField, inFunction, outResult);
    // Unsupported functions are turned away before any record is read. This also lets the last
    // switch treat its default case as the sum of squares.
    switch (inFunction) {
        case eStatSum: case eStatAverage: case eStatMax: case eStatMin: case eStatSumSquares: case eStatCount: break;
        default:
            dbd_SetUndefined(outResult);
            return false;
    }
    DB8ZStatistics stats;
    bool isTime = false;
    if (inPath != nullptr && !inPath->IsEmpty()) {
        // Numbers found at the path of an object field.
        const std::vector<VString> path = dbd_SplitPath(*inPath);
        std::vector<double> numbers;
        bool ok = dbd_ForEachRecord(inTable, inSelection, [&](CDB8ZRecord* inRecord) {
            VJSONValue v = dbd_ValueAtPath(dbd_RecordObject(inRecord, inField), path);
            // Records without a number at the path are passed over, so the count is one of numbers
            // and not of records. The values 2, "x" and 4 give count 2, sum 6, average 3 and sum
            // of squares 20.
            if (v.IsNumber())
                numbers.push_back(v.GetNumber());
        });
        if (!ok) {
            dbd_SetUndefined(outResult);
            return false;
        }
        for (double x : numbers) {
            // The first number becomes both minimum and maximum, whatever the fields held before.
            // For this the count may be raised only after both tests.
            if (stats.fCount == 0 || x < stats.fMin)
                stats.fMin = x;
            if (stats.fCount == 0 || x > stats.fMax)
                stats.fMax = x;
            ++stats.fCount;
            stats.fSum += x;
            stats.fSumSquares += x * x;
        }
        // Without any number the division would be by zero, so the average keeps its initial
        // value.
        if (stats.fCount > 0)
            stats.fAverage = stats.fSum / double(stats.fCount);
    } else {
        VDB8ZTableProxy* proxy = inTable->GetTableProxy();
        // The table proxy supplies the field when there is one; otherwise the engine table is
        // asked directly.
        VRefPtr<CDB8ZField> field =
            proxy != nullptr ? dbd_Adopt(proxy->RetainDB8ZField(inField))
                             : (inTable->GetDB8ZTable() != nullptr
                                    ? dbd_Adopt(inTable->GetDB8ZTable()->RetainField(inField))
                                    : VRefPtr<CDB8ZField>());
        if (!field) {
            dbd_SetUndefined(outResult);
            return false;
        }
        // Set in this branch alone: statistics over an attribute path are always returned as reals
        // or a count.
        isTime = field->GetTyp() == DB8Z_Duration;
        VError err = VE_OK;
        {
            dbctx::ErrorScope scope;
            err = inSelection->ComputeStatistics(field.Get(), inTable->GetDB8ZBaseContext(), stats);
            scope.FilterEngineErrors({DB8Z_ERR_INTERRUPTED});
        }
        if (err != VE_OK) {
            dbd_SetUndefined(outResult);
            return false;
        }
    }
    double x = 0;
    switch (inFunction) {
        case eStatCount:
            // The engine's count is wider than the language's long integer; larger counts are held
            // at the maximum instead of wrapping to a negative number.
            dbd_SetResult(outResult, VLong(int32_t(std::min<int64_t>(stats.fCount, INT32_MAX))));
            return true;
        case eStatSum: x = stats.fSum; break;
        case eStatAverage: x = stats.fAverage; break;
        case eStatMax: x = stats.fMax; break;
        case eStatMin: x = stats.fMin; break;
        default: x = stats.fSumSquares; break;
    }
    // A sum of squared times is no longer a time and stays a real. For the others the cast drops
    // the fraction: times 1 and 2 have the average 1.5 and give a duration of 1.
    if (isTime && inFunction != eStatSumSquares)
        dbd_SetResult(outResult, VDuration(int64_t(x)));
    else
        dbd_SetResult(outResult, VReal(x));
    return true;
}

bool dbd_GetDistinctValues(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* /*inContext*/, int16_t inField,
                           champvar_template<256>* ioValues, champvar_template<256>* ioCounts, const VString* inPath)
{
    if (inTable == nullptr)
        return false;
    CDB8ZSelection* selection = inTable->GetDB8ZSelection();
    // Without a selection the call succeeds and leaves both arrays as they were; they are not
    // emptied.
    if (selection == nullptr)
        return true;
    VDB8ZTableProxy* proxy = inTable->GetTableProxy();
    VRefPtr<CDB8ZField> field = proxy != nullptr ? dbd_Adopt(proxy->RetainDB8ZField(inField)) : nullptr;
    if (!field)
        return false;

    // Owns the values until both arrays are written; dbd_Pointers hands out mere pointers into
    // this list. countValues runs parallel to it, with the count of a value at the same position.
    std::vector<std::unique_ptr<VValueSingle>> values;
    std::vector<const VValueSingle*> counts;
    std::vector<std::unique_ptr<VValueSingle>> countValues;
    if (inPath != nullptr && !inPath->IsEmpty()) {
        // Attribute paths exist in object fields alone, so a path on another field is refused.
        if (field->GetTyp() != DB8Z_Object)
            return false;
        const std::vector<VString> path = dbd_SplitPath(*inPath);
        std::vector<std::unique_ptr<VValueSingle>> found;
        bool ok = dbd_ForEachRecord(inTable, selection, [&](CDB8ZRecord* inRecord) {
            VJSONValue v = dbd_ValueAtPath(dbd_RecordObject(inRecord, inField), path);
            // The elements of an array at the path count one by one.
            if (const VJSONArray* array = v.GetArray()) {
                // An array ["a","b","a"] adds three values, so the counts of this branch are
                // occurrences and can exceed the number of records. Objects and arrays inside the
                // array are left out.
                for (size_t i = 0; i < array->GetCount(); ++i)
                    if (auto scalar = dbd_ScalarValue(array->GetAt(i)))
                        found.push_back(std::move(scalar));
            } else if (auto scalar = dbd_ScalarValue(v)) {
                found.push_back(std::move(scalar));
            }
        });
        if (!ok)
            return false;
        // Equal values must be neighbours for the tally below. The stable sort also keeps them in
        // record order, so the form met first stands for texts that compare as equal.
        std::stable_sort(found.begin(), found.end(), dbd_ValueLess());
        std::vector<int32_t> tally;
        for (auto& v : found) {
            // In a sorted list the previous value is never greater, so "not less" means equal
            // here. Found values 3, 1, 3 become 1, 3, 3 and then the values 1, 3 with the tally 1,
            // 2.
            if (!values.empty() && !dbd_ValueLess()(values.back(), v)) {
                ++tally.back();
                continue;
            }
            values.push_back(std::move(v));
            tally.push_back(1);
        }
        for (int32_t n : tally)
            countValues.push_back(std::make_unique<VLong>(n));
    } else {
        if (!dbd_EngineDistinct(selection, field.Get(), inTable->GetDB8ZBaseContext(), values))
            return false;
        // The counts cost one statement for each distinct value, so they are worked out only on
        // request.
        if (ioCounts != nullptr) {
            // Each value counted by the engine's own equality, within the selection.
            DB8ZQueryOptions options = CreateStandardQueryOptions(true);
            // Without this filter the records of the whole table would be counted rather than
            // those of the selection.
            options.fFilter = selection;
            for (auto& v : values) {
                VRefPtr<CDB8ZSet> found, locked;
                if (!dbd_FindValues(inTable, field.Get(), {v.get()}, DB8Z_EqualStrict, options, found, locked))
                    return false;
                // Here the count is one of records. A null value runs no statement in
                // dbd_FindValues and is therefore counted as 0.
                countValues.push_back(std::make_unique<VLong>(found->CountRecords()));
            }
        }
    }
    if (!dbd_FillArray(inTable, inField, ioValues, dbd_Pointers(values)))
        return false;
    // The values array is already written at this point, so a failure from here on leaves it
    // filled while false is returned.
    if (ioCounts != nullptr) {
        // The counts array is not tied to the field: plain long integers.
        std::vector<FieldAndSourceArray> columns(1);
        columns[0].fArray = ioCounts;
        VCollection_ArraySources collection(columns, kCVSetConvert);
        if (collection.SetCollectionSize(int32_t(countValues.size())) != VE_OK)
            return false;
        for (size_t i = 0; i < countValues.size(); ++i)
            if (collection.SetNthElement(int32_t(i + 1), 1, *countValues[i]) != VE_OK)
                return false;
    }
    return true;
}

bool dbd_GetDistinctAttributePaths(VDBTableContext_db8z_Table* inTable, int16_t inField,
                                   champvar_template<256>* ioPaths)
{
    if (inTable == nullptr)
        return false;
    CDB8ZSelection* selection = inTable->GetDB8ZSelection();
    if (selection == nullptr)
        return true;
    VDB8ZTableProxy* proxy = inTable->GetTableProxy();
    VRefPtr<CDB8ZField> field = proxy != nullptr ? dbd_Adopt(proxy->RetainDB8ZField(inField)) : nullptr;
    if (!field || field->GetTyp() != DB8Z_Object)
        return false;
    // Merges the paths of all records and keeps them in byte order, which becomes the order of the
    // array: "B" comes before "a".
    std::set<std::string> paths;
    bool ok = dbd_ForEachRecord(inTable, selection, [&](CDB8ZRecord* inRecord) {
        // The constructor takes a non-const pointer, but dbd_CollectPaths only reads the object.
        if (const VJSONObject* object = dbd_RecordObject(inRecord, inField))
            dbd_CollectPaths(VJSONValue(const_cast<VJSONObject*>(object)), std::string(), paths, 0);
    });
    if (!ok)
        return false;
    std::vector<std::unique_ptr<VValueSingle>> texts;
    for (const std::string& p : paths)
    {
        auto text = std::make_unique<VString>();
        // The length is passed along, so the text does not depend on a terminating zero.
        text->FromUTF8(p.data(), VSize(p.size()));
        texts.push_back(std::move(text));
    }
    std::vector<FieldAndSourceArray> columns(1);
    columns[0].fArray = ioPaths;
    VCollection_ArraySources collection(columns, kCVSetConvert);
    if (collection.SetCollectionSize(int32_t(texts.size())) != VE_OK)
        return false;
    for (size_t i = 0; i < texts.size(); ++i)
        if (collection.SetNthElement(int32_t(i + 1), 1, *texts[i]) != VE_OK)
            return false;
    return true;
}

bool dbd_ScanIndex(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext, int16_t inField,
                   bool inAscending, const VDBQuerySettings& inSettings, VDBQueryOutcome* outOutcome)
{
    VDB8ZTableProxy* proxy = inTable != nullptr ? inTable->GetTableProxy() : nullptr;
    VRefPtr<CDB8ZField> field = proxy != nullptr ? dbd_Adopt(proxy->RetainDB8ZField(inField)) : nullptr;
    // A missing field or, below, a missing index counts as success with nothing installed:
    // selection and outcome stay as they are.
    if (!field)
        return true;
    // Only the existence of the index matters here. The walk itself is done by sorting the records
    // on the field.
    VRefPtr<CDB8ZIndex> index = dbd_Adopt(field->RetainIndex());
    if (!index)
        return true;
    if (dbq_QueryProducesEmptySelection(inSettings, inTable->GetDB8ZSelection()))
        return true;
    CDB8ZTable* table = inTable->GetDB8ZTable();
    CDB8ZBaseContext* context = inTable->GetDB8ZBaseContext();
    if (table == nullptr || context == nullptr)
        return false;
    // The records the scan walks: the current selection for modes 1 and 2.
    VRefPtr<CDB8ZSelection> scanned;
    VError err = VE_OK;
    {
        dbctx::ErrorScope scope;
        // The copy is needed because the sort and the cut below would otherwise change the current
        // selection itself.
        if (inSettings.fScope == 1 || inSettings.fScope == 2)
            scanned = dbd_Adopt(inTable->GetDB8ZSelection()->Clone());
        else
            scanned = dbd_Adopt(table->AllRecords(context, err));
        VRefPtr<CDB8ZSortingCriteria> order = dbd_Adopt(table->NewSortingCriteria());
        // A selection or sorting criteria that could not be created, without an error from the
        // engine, is reported as a lack of memory, so that no unsorted records get installed.
        if (scanned && order && order->AddCriterion(field.Get(), inAscending))
            (void)scanned->SortSelection(order.Get(), context, err);
        else if (err == VE_OK)
            err = VE_MEMORY_FULL;
        scope.FilterEngineErrors({DB8Z_ERR_INTERRUPTED});
    }
    VRefPtr<CDB8ZQueryResult> result;
    if (err == VE_OK && scanned) {
        // The limit is the number of index entries scanned; modes 2 and 3
        // then combine those records with the selection as a whole.
        if (inSettings.fLimit > 0 && scanned->CountRecords() > inSettings.fLimit)
            scanned = dbd_Adopt(scanned->NewRange(1, inSettings.fLimit));
        // The cut above follows the sort, so it keeps the first records in field order: a limit of
        // 10 with inAscending false leaves the ten with the highest values.
        result = dbd_Adopt(new CDB8ZQueryResult);
        result->fSelection = scanned;
        // The set is made after the cut, so that set, selection and count describe the same
        // records.
        result->fSet = dbd_Adopt(scanned->NewSet());
        result->fCount = scanned->CountRecords();
    }
    VDBQuerySettings installing = inSettings;
    // The limit was already used on the scanned records; left in place, it would be applied a
    // second time, to the combined selection.
    if (inSettings.fScope == 2 || inSettings.fScope == 3)
        installing.fLimit = 0;
    // After an error the result is null and is still passed on, so the installer handles the
    // failure too.
    int16_t installed = dbq_InstallQueryResult(inTable, inContext, installing, result.Get(), outOutcome);
    return err == VE_OK && installed == kDBQuery_OK;
}

bool dbd_RelateOneSelection(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext, int16_t inManyTable,
                            const VDBQuerySettings& inSettings, VDBQueryOutcome* outOutcome)
{
    if (inTable == nullptr)
        return false;
    VDBBaseContext_db8z* base = inTable->GetDB8ZBaseContextObject();
    // The cast gives null for a table context of another kind, which is then treated like a
    // missing many table.
    auto* many = base != nullptr ? dynamic_cast<VDBTableContext_db8z_Table*>(base->GetTableContext(inManyTable, true))
                                 : nullptr;
    CDB8ZSelection* manySelection = many != nullptr ? many->GetDB8ZSelection() : nullptr;
    VRefPtr<CDB8ZRelation> relation =
        many != nullptr ? dbd_RelationBetween(many->GetDB8ZTable(), inTable->GetDB8ZTable(), nullptr) : nullptr;
    // Nothing to relate from, or no relation: this table gets an empty result in both cases.
    if (manySelection == nullptr || !relation) {
        VRefPtr<CDB8ZSet> none = inTable->GetDB8ZTable() != nullptr ? dbd_Adopt(inTable->GetDB8ZTable()->NewSet())
                                                                     : nullptr;
        int16_t installed = dbd_InstallFound(inTable, inContext, inSettings, none.Get(), nullptr, outOutcome);
        // A many table without a selection is a regular empty answer, while a selection without a
        // relation to follow is a failure.
        return installed == kDBQuery_OK && (manySelection == nullptr || relation);
    }
    std::vector<std::unique_ptr<VValueSingle>> keys;
    // Each key is looked up once, however many records share it: 1000 records with 90 different
    // keys make 90 criteria in three statements.
    if (!dbd_EngineDistinct(manySelection, relation->GetSource(), inTable->GetDB8ZBaseContext(), keys)) {
        (void)dbd_InstallFound(inTable, inContext, inSettings, nullptr, nullptr, outOutcome);
        return false;
    }
    return dbd_QueryValuesAndInstall(inTable, inContext, relation->GetDestination(), dbd_Pointers(keys),
                                     DB8Z_EqualStrict, inSettings, outOutcome);
}

bool dbd_RelateManySelection(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext, int16_t inField,
                             VDB8ZTableProxy* inOneTable, const VDBQuerySettings& inSettings,
                             VDBQueryOutcome* outOutcome)
{
    if (inTable == nullptr)
        return false;
    VDB8ZTableProxy* proxy = inTable->GetTableProxy();
    VRefPtr<CDB8ZField> field = proxy != nullptr ? dbd_Adopt(proxy->RetainDB8ZField(inField)) : nullptr;
    VDBBaseContext_db8z* base = inTable->GetDB8ZBaseContextObject();
    auto* one = base != nullptr && inOneTable != nullptr
                    ? dynamic_cast<VDBTableContext_db8z_Table*>(base->GetTableContext(inOneTable, true))
                    : nullptr;
    // The relation has to start at the very field given; another relation between the same two
    // tables does not serve.
    VRefPtr<CDB8ZRelation> relation =
        field && one != nullptr ? dbd_RelationBetween(inTable->GetDB8ZTable(), one->GetDB8ZTable(), field.Get())
                                : nullptr;
    if (!relation) {
        (void)dbd_InstallFound(inTable, inContext, inSettings, nullptr, nullptr, outOutcome);
        return false;
    }
    CDB8ZSelection* oneSelection = one->GetDB8ZSelection();
    std::vector<std::unique_ptr<VValueSingle>> keys;
    // The reverse of dbd_RelateOneSelection: keys come from the relation's destination field and
    // are looked up in its source field. With no selection in the one table the keys stay empty,
    // and so does the result.
    if (oneSelection != nullptr &&
        !dbd_EngineDistinct(oneSelection, relation->GetDestination(), inTable->GetDB8ZBaseContext(), keys)) {
        (void)dbd_InstallFound(inTable, inContext, inSettings, nullptr, nullptr, outOutcome);
        return false;
    }
    return dbd_QueryValuesAndInstall(inTable, inContext, field.Get(), dbd_Pointers(keys), DB8Z_EqualStrict,
                                     inSettings, outOutcome);
}

bool dbd_QueryWithValues(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext, int16_t inField,
                         const std::vector<const VValueSingle*>& inValues, const VDBQuerySettings& inSettings,
                         VDBQueryOutcome* outOutcome)
{
    if (inTable == nullptr)
        return false;
    VDB8ZTableProxy* proxy = inTable->GetTableProxy();
    VRefPtr<CDB8ZField> field = proxy != nullptr ? dbd_Adopt(proxy->RetainDB8ZField(inField)) : nullptr;
    // An unknown field still goes through the installer, with a null result, before false is
    // returned.
    if (!field) {
        (void)dbd_InstallFound(inTable, inContext, inSettings, nullptr, nullptr, outOutcome);
        return false;
    }
    // This is not the strict comparison of the relation lookups: with DB8Z_Equal, a value that
    // ends with the wildcard matches whatever begins with it.
    return dbd_QueryValuesAndInstall(inTable, inContext, field.Get(), inValues, DB8Z_Equal, inSettings, outOutcome);
}

bool dbd_QueryWithArray(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext, int16_t inField,
                        const champvar_template<256>& inArray, const VDBQuerySettings& inSettings,
                        VDBQueryOutcome* outOutcome)
{
    if (inTable == nullptr)
        return false;
    // The elements as toolbox values (1 to n; element 0 never takes part).
    std::vector<FieldAndSourceArray> columns(1);
    columns[0].fArray = const_cast<champvar_template<256>*>(&inArray);   // only read
    VCollection_ArraySources collection(columns, kCVSetConvert);
    std::vector<std::unique_ptr<VValueSingle>> values;
    // An array without elements gives an empty list, which ends as an empty result rather than as
    // an error.
    const int32_t n = collection.GetCollectionSize();
    for (int32_t i = 1; i <= n; ++i) {
        VValueSingle* element = nullptr;
        if (collection.GetNthElement(i, 1, &element) != VE_OK) {
            // The element belongs to this method once the call returns, even a failed one;
            // deleting a null pointer does nothing.
            delete element;
            (void)dbd_InstallFound(inTable, inContext, inSettings, nullptr, nullptr, outOutcome);
            return false;
        }
        // Ownership moves to the list, which has to outlive the query below because that works on
        // borrowed pointers. Null elements are kept here and dropped by dbd_FindValues.
        values.emplace_back(element);
    }
    return dbd_QueryWithValues(inTable, inContext, inField, dbd_Pointers(values), inSettings, outOutcome);
}

bool dbd_DeleteRecordsInSet(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext, VNamedSet* ioSet,
                            int32_t* outNotDeleted)
{
    // Set before the first return, so the caller reads 0 whenever the deletion is not carried out.
    if (outNotDeleted != nullptr)
        *outNotDeleted = 0;
    if (inTable == nullptr || ioSet == nullptr)
        return false;
    CDB8ZTable* table = inTable->GetDB8ZTable();
    CDB8ZBaseContext* context = inTable->GetDB8ZBaseContext();
    // Record numbers mean something just within their own table, so a set of another table is
    // refused.
    if (table == nullptr || context == nullptr || ioSet->GetTableNumber() != inTable->GetTableNumber())
        return false;
    (void)inTable->UnloadCurrentRecord(false);
    // Takes the records out of the named set, which is filled again at the end with another
    // content. The failure exits before the deletion's result is known to be good put the records
    // back with Or.
    VRefPtr<CDB8ZSet> records = dbd_Adopt(ioSet->ForgetDB8ZSet());
    VRefPtr<CDB8ZSelection> doomed = records ? dbd_Adopt(records->NewSelection()) : nullptr;
    // A named set without records to delete is a success with nothing done.
    if (!doomed)
        return true;
    VRefPtr<CDB8ZSet> locked = dbd_Adopt(table->NewSet());
    if (!locked) {
        (void)ioSet->Or(records.Get());
        return false;
    }
    VError err = VE_OK;
    if (inTable->IsReadOnly()) {
        // Nothing can be deleted: every record stays and is reported.
        locked = dbd_Adopt(records->Clone());
    } else {
        dbctx::ErrorScope scope;
        err = table->DeleteRecords(doomed.Get(), context, locked.Get());
        scope.FilterEngineErrors({DB8Z_ERR_RECORD_LOCKED, DB8Z_ERR_INTERRUPTED, DB8Z_ERR_SOME_RECORDS_LOCKED});
        // Locked records are a partial success: they are listed in the locked set, and the rest
        // has been deleted.
        if (err == MakeDB8ZError(DB8Z_ERR_SOME_RECORDS_LOCKED))
            err = VE_OK;
    }
    if (!locked || err != VE_OK) {
        (void)ioSet->Or(records.Get());
        return false;
    }
    // With 10 records of which 3 are locked, this reports 3; the named set then ends with the 7
    // deleted ones. In a read-only table all 10 are reported and the named set ends empty.
    if (outNotDeleted != nullptr)
        *outNotDeleted = locked->CountRecords();
    // The named set keeps the records really deleted.
    if (!records->Minus(*locked) || ioSet->Or(records.Get()) != VE_OK)
        return false;
    // The records that stayed become the locked set of the language context, replacing what an
    // earlier operation may have left there.
    inTable->_SetLockedSet(inContext, locked.Get());
    // By now records has lost the locked ones, so it names exactly the deleted records. They are
    // taken out of the current selection, and the others keep their order.
    if (CDB8ZSelection* current = inTable->GetDB8ZSelection()) {
        std::vector<int32_t> kept;
        for (int32_t id : current->GetIDs())
            if (!records->IsOn(id))
                kept.push_back(id);
        // The selection is written back only when it lost a record.
        if (kept.size() != size_t(current->CountRecords()))
            current->SetIDs(std::move(kept));
    }
    return true;
}
