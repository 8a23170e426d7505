// Begin SQL/End SQL blocks run locally on the engine's SQL server
// component: the three command handlers, the statement loop, the worker and
// executor of a statement with the values of its language references bound
// (arrays repeat the statement once per element), EXECUTE IMMEDIATE, the
// loaders of INTO variables and arrays, and the two error routes.
#include "sql/VSQLBlocks.h"
#include "sql/detail/VSQLCommandLinks.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "database/VDBBaseContext.h"
#include "database/VDBDatabaseContext.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/run/VSQLErrors.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "language/formulas/FormulaTokenize.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/chain/V8ZServerConnection.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "platform/ipc/VTask.h"
#include "sql/detail/VBeginEndSQLSession.h"
#include "sql/VODBCCommands.h"
#include "sql/detail/VSQLBindings.h"
#include "sql/detail/VSQLLoginSession.h"
#include "sql/VSQLServerCommands.h"
#include "sql/odbc/detail/VODBCConnection.h"
#include "sql/detail/VSQLReplication.h"
#include "sql/remote/detail/SQL8ZConnector.h"
#include "sql/remote/detail/SQLTokenizerINTO.h"
#include "Sources/CoreRuntime/VSQLListBoxLoader.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/DataSourcesFromCalc8Z.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/V8ZPointer.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"
#include "values/tokens/TokenFormat.h"

using namespace ovak;

CSQLServer* sql_GetSQLServer()
{
    // Retained once for the life of the program, as the application holds it.
    static CSQLServer* sServer = CSQLServer::RetainComponent(kSQLServerSignature);
    return sServer;
}

namespace {

constexpr VError kNested = MakeSQLSError(SQLS_ERR_NESTED);
constexpr VError kNotAvailable = MakeSQLSError(SQLS_ERR_NOT_AVAILABLE);
constexpr VError kParsingFailed = MakeSQLSError(SQLS_ERR_SYNTAX);
using sqlcmd::Code;

using sqlcmd::ContextOf;

// Parameter 2 is the operator "*": the one call stands for the whole block.
bool IsOneCall(runtime8zLink* inLink)
{
    if (inLink == nullptr || inLink->fParameterCount < 2 || inLink->fParameters[1] == nullptr)
        return false;
    const champvar_template<256>* cell = inLink->fParameters[1];
    if (cell->fSpare == kParamMode_Reference)
        return cell->fKind == operation && cell->fPayload[0] == stmultiplie;
    return cell->fKind == CV_Undefined;
}

using sqlcmd::SetOK;

}   // namespace

namespace sqlbind {

// The process's engine base context on the application's base.
CDB8ZBaseContext* ProcessBaseContext(runtime8zLink* inLink)
{
    VDBLanguageContext* context = ContextOf(inLink);
    VDBBaseContext* base = context != nullptr ? db_GetBaseContext(context->GetParentOwner()) : nullptr;
    return base != nullptr ? base->GetDB8ZBaseContext() : nullptr;
}

void Raise(runtime8zLink* inLink, VError inCode, const VString& inText, const VString* inStatement = nullptr,
           int32_t inLine = 0, int32_t inColumn = 0)
{
    (void)procerrBeginEndSQL(inLink != nullptr ? inLink->fBlock : nullptr, inCode, inText, inStatement, inLine,
                             inColumn, true);
}

// --- Names of the language ------------------------------------------------

VString Texts(const char* inBefore, const VString& inName, const char* inAfter)
{
    VString s(inBefore);
    s += inName;
    s += VString(inAfter);
    return s;
}

bool IsInterprocessName(const VString& inName)
{
    return (inName.GetLength() >= 2 && inName.GetUniChar(1) == '<' && inName.GetUniChar(2) == '>') ||
           (inName.GetLength() >= 1 && inName.GetUniChar(1) == 0x00D7);
}

// "[Table]Field": the table and field numbers of the application's base.
VError BindField(runtime8zLink* inLink, const VString& inName, Bound& outBound, VString& ioText)
{
    VIndex close = 0;
    for (VIndex k = 2; k <= inName.GetLength() && close == 0; ++k)
        close = inName.GetUniChar(k) == ']' ? k : 0;
    if (close == 0) {
        ioText += Texts("Field '", inName, "' cannot be used here.");
        return Code(1413);
    }
    const VString tableName(inName.GetCPointer() + 1, close - 2);
    const VString fieldName(inName.GetCPointer() + close, inName.GetLength() - close);
    CDB8ZBaseContext* own = ProcessBaseContext(inLink);
    VRefPtr<CDB8ZTable> table(own != nullptr ? own->GetBase()->RetainTableByName(tableName) : nullptr, false);
    if (!table)
        return Code(SQLS_ERR_TABLE_NOT_FOUND);
    VRefPtr<CDB8ZField> field(table->RetainFieldByName(fieldName), false);
    if (!field)
        return Code(SQLS_ERR_FIELD_NOT_FOUND);
    outBound.fTable = table->GetNum();
    outBound.fField = field->GetPosInRec();
    return VE_OK;
}

bool IsPointerKind(uint8_t inKind) { return inKind == CV_LegacyPtr || inKind == CV_Pointer; }

VError BindName(runtime8zLink* inLink, const VString& inName, bool inInto, Bound& outBound, VString& ioText)
{
    VDBLanguageContext* context = ContextOf(inLink);
    auto* interpreted = VDBLanguageContext_interpreted::From(context);
    if (interpreted != nullptr && interpreted->IsPreemptive() && IsInterprocessName(inName)) {
        ioText += Texts("Cannot use interprocess variable '", inName, "' method from ThreadSafe method.");
        return Code(1433);
    }
    if (inName.GetLength() > 0 && inName.GetUniChar(1) == '[')
        return BindField(inLink, inName, outBound, ioText);
    calcrec** formula = wTokenize(nullptr, inName, tableparams::Database(inLink), false, false);
    VDataSource* source = formula != nullptr ? CreateDataSourceFromCalc(context, formula, false, 0) : nullptr;
    DisposeFormula(formula);
    if (source == nullptr) {
        ioText += Texts("Variable '", inName, "' does not exist.");
        return Code(1430);
    }
    outBound.fSource = VRefPtr<VDataSource>(source, false);
    outBound.fKind = source->GetValueKind(outBound.fLength);
    if (IsPointerKind(outBound.fKind)) {
        // A pointer stands for the variable (or field) it points to.
        VRefPtr<V8ZPointer> pointer;
        VRefPtr<VDataSource> target;
        if (source->GetPointer(pointer) == kDS_OK && pointer)
            target = VRefPtr<VDataSource>(CreateDataSourceFromPointer(pointer.Get(), context, kDSOpt_Convert), false);
        if (!target) {
            ioText += Texts("Pointer '", inName, "' is not pointing to a variable.");
            return Code(1432);
        }
        outBound.fSource = target;
        outBound.fKind = target->GetValueKind(outBound.fLength);
        if (IsPointerKind(outBound.fKind)) {
            if (inInto)
                return Code(1431);
            ioText += Texts("Pointer '", inName, "' is not pointing to a variable.");
            return Code(1432);
        }
    }
    if (!inInto && outBound.fKind == CV_Undefined) {
        ioText += Texts("Variable '", inName, "' does not exist.");
        return Code(1430);
    }
    outBound.fArray = IsArrayKind(outBound.fKind);
    if (outBound.fArray) {
        VDataSource_array array(outBound.fSource.Get());
        outBound.fCount = array.GetCount();
    }
    return VE_OK;
}

// Checks the names of one side: arrays of one size (INTO keeps the first),
// never arrays with scalars, fields of one table and nothing else.
VError Validate(runtime8zLink* inLink, const std::vector<VString>& inNames, bool inInto, Binding& outBinding,
                VString& ioText)
{
    bool columns = false;
    for (const VString& name : inNames) {
        Bound b;
        VError err = BindName(inLink, name, inInto, b, ioText);
        if (err != VE_OK)
            return err;
        // The variable of an array list box of the running form, alone:
        // the rows go into the list box, and nothing else is checked.
        if (inInto && inNames.size() == 1 && b.fKind == CV_BoolArray && b.fSource) {
            outBinding.fListBox = FindSQLListBoxLoader(inLink, b.fSource.Get());
            if (outBinding.fListBox)
                return VE_OK;
        }
        if (b.fField >= 0) {
            if (columns && b.fTable != outBinding.fTable)
                return Code(1414);
            columns = true;
            outBinding.fTable = b.fTable;
        } else if (b.fArray) {
            if (outBinding.fArraySize < 0)
                outBinding.fArraySize = b.fCount;
            else if (b.fCount != outBinding.fArraySize && !inInto)
                return Code(1414);
            outBinding.fArrays = true;
        } else {
            outBinding.fScalars = true;
        }
        outBinding.fBound.push_back(std::move(b));
    }
    if ((outBinding.fArrays && outBinding.fScalars) || (columns && (outBinding.fArrays || outBinding.fScalars)))
        return Code(1414);
    return VE_OK;
}

namespace {

// The value of one name for execution row inRow: element inRow + 1 of an
// array, the field of inRecord for a field name.
VError GatherOne(const Bound& inBound, int32_t inRow, const CDB8ZRecord* inRecord,
                 std::unique_ptr<VValueSingle>& outValue)
{
    if (inBound.fValue) {
        outValue.reset(inBound.fValue->Clone());
        return VE_OK;
    }
    if (inBound.fField >= 0) {
        const VValueSingle* field = inRecord != nullptr ? inRecord->GetFieldValue(inBound.fField) : nullptr;
        if (field == nullptr)
            return Code(1413);
        outValue.reset(field->Clone());
        return VE_OK;
    }
    if (!inBound.fArray) {
        VValueSingle* owned = nullptr;
        if (inBound.fSource->GetVValue(owned) != kDS_OK)
            return Code(1413);
        outValue.reset(owned);
        return VE_OK;
    }
    VDataSource_array array(inBound.fSource.Get());
    VDSCell cell;
    bool mustFree = false;
    if (array.GetElementValue(inRow + 1, cell, mustFree) != kDS_OK)
        return Code(1413);
    const VValueSingle* v = nullptr;
    const int rc = CVToVValue(cell, &v);
    if (mustFree)
        effcv(&cell);
    if (rc != 0)
        return Code(1413);
    outValue.reset(const_cast<VValueSingle*>(v));
    return VE_OK;
}

// The elements of the array names of a binding, read column by column in
// one pass over each array (one accessor per array, not one per value),
// for the executions to take row by row. A row whose value cannot be read
// keeps its failure for the execution of that row, so that the rows before
// it still run as they did when each row was read in its turn. Longint,
// real, 64-bit and text arrays keep their elements' numbers and characters
// side by side, and make each row's value of the column's kind from them
// when the row is taken (the values are those their elements' cells give);
// other kinds keep one value object an element.
struct ArrayColumns {
    struct Column {
        uint8_t fKind = CV_Undefined;             // CV_Undefined for names that are not arrays
        std::vector<const VValueSingle*> fRows;   // other kinds of arrays
        std::vector<std::unique_ptr<VValueSingle>> fOwned;
        std::vector<int32_t> fLongs;
        std::vector<double> fReals;
        std::vector<int64_t> fLong8s;
        std::vector<UniChar> fUnits;   // the texts one after another
        std::vector<size_t> fEnds;     // where each text's units end
        VLong fLong;
        VReal fReal;
        VLong8 fLong8;
        VString fText;

        bool IsRead() const { return fKind != CV_Undefined; }
        // Row i's value (a row read), valid until the next row is taken.
        const VValueSingle* Row(int32_t inRow)
        {
            const size_t i = size_t(inRow);
            switch (fKind) {
                case CV_LongArray:
                    fLong.Set(fLongs[i]);
                    return &fLong;
                case CV_RealArray:
                    fReal.Set(fReals[i]);
                    return &fReal;
                case CV_Long8Array:
                    fLong8.Set(fLong8s[i]);
                    return &fLong8;
                case CV_StrUnicodeArray: {
                    const size_t begin = i == 0 ? 0 : fEnds[i - 1];
                    if (fEnds[i] == begin)
                        fText.Clear();
                    else
                        fText.FromUniString(fUnits.data() + begin, VIndex(fEnds[i] - begin));
                    return &fText;
                }
                default:
                    return fRows[i];
            }
        }
    };
    std::vector<Column> fColumns;   // by bound
    int32_t fFailedRow = -1;
    VError fFailure = VE_OK;

    void Read(const Binding& inBinding, int32_t inRows)
    {
        fColumns.resize(inBinding.fBound.size());
        for (size_t c = 0; c < inBinding.fBound.size(); ++c) {
            const Bound& b = inBinding.fBound[c];
            if (!b.fArray || b.fValue || b.fField >= 0)
                continue;
            Column& column = fColumns[c];
            VDataSource_array array(b.fSource.Get());
            const int32_t end = std::max(fFailedRow < 0 ? inRows : std::min(inRows, fFailedRow), 0);
            int32_t r = 0;
            column.fKind = b.fKind;
            switch (b.fKind) {
                case CV_LongArray:
                    r = ReadSideBySide<int32_t>(
                        column.fLongs, end, [&](int32_t i, int32_t n, int32_t* v) { return array.ReadLongs(i, n, v); },
                        [&](int32_t i, int32_t& v) { return array.GetLong(i, v); });
                    break;
                case CV_RealArray:
                    r = ReadSideBySide<double>(
                        column.fReals, end, [&](int32_t i, int32_t n, double* v) { return array.ReadReals(i, n, v); },
                        [&](int32_t i, double& v) { return array.GetReal(i, v); });
                    break;
                case CV_Long8Array:
                    r = ReadSideBySide<int64_t>(
                        column.fLong8s, end,
                        [&](int32_t i, int32_t n, int64_t* v) { return array.ReadLong8s(i, n, v); },
                        [&](int32_t i, int64_t& v) { return array.GetLong8(i, v); });
                    break;
                case CV_StrUnicodeArray:
                    // Every element in one pass when the array holds them
                    // all, else one by one up to the first that fails.
                    column.fEnds.reserve(size_t(end));
                    if (end > 0 && array.ReadTexts(1, end, column.fUnits, column.fEnds)) {
                        r = end;
                        break;
                    }
                    for (; r < end; ++r) {
                        if (array.GetString(r + 1, column.fText) != kDS_OK)
                            break;
                        column.fUnits.insert(column.fUnits.end(), column.fText.GetCPointer(),
                                             column.fText.GetCPointer() + column.fText.GetLength());
                        column.fEnds.push_back(column.fUnits.size());
                    }
                    break;
                default:
                    column.fRows.assign(size_t(end), nullptr);
                    for (; r < end; ++r) {
                        VDSCell cell;
                        bool mustFree = false;
                        const VValueSingle* v = nullptr;
                        int rc = -1;
                        if (array.GetElementValue(r + 1, cell, mustFree) == kDS_OK) {
                            rc = CVToVValue(cell, &v);
                            if (mustFree)
                                effcv(&cell);
                        }
                        if (rc != 0)
                            break;
                        column.fOwned.emplace_back(const_cast<VValueSingle*>(v));
                        column.fRows[size_t(r)] = v;
                    }
                    break;
            }
            if (r < end) {
                fFailedRow = r;
                fFailure = Code(1413);
            }
        }
    }

private:
    // Rows [0, inEnd) of one number column into ioStore: a run of elements
    // at a time with inGetRun (first element, count, values) while the
    // array holds them, then one by one with inGet; the first row that
    // fails is returned (inEnd when none).
    template <class T, class GetRun, class Get>
    static int32_t ReadSideBySide(std::vector<T>& ioStore, int32_t inEnd, GetRun inGetRun, Get inGet)
    {
        ioStore.resize(size_t(inEnd));
        int32_t r = 0;
        constexpr int32_t kRun = 4096;
        while (r < inEnd) {
            const int32_t n = std::min(kRun, inEnd - r);
            if (!inGetRun(r + 1, n, ioStore.data() + r))
                break;
            r += n;
        }
        for (; r < inEnd; ++r) {
            if (inGet(r + 1, ioStore[size_t(r)]) != kDS_OK)
                break;
        }
        return r;
    }
};

}   // namespace

// The values of one execution row: element row + 1 of arrays, the fields of
// inRecord for field names.
VError Gather(const Binding& inBinding, int32_t inRow, std::vector<std::unique_ptr<VValueSingle>>& outValues,
              const CDB8ZRecord* inRecord)
{
    outValues.clear();
    for (const Bound& b : inBinding.fBound) {
        std::unique_ptr<VValueSingle> v;
        if (VError err = GatherOne(b, inRow, inRecord, v); err != VE_OK)
            return err;
        outValues.push_back(std::move(v));
    }
    return VE_OK;
}

// A result value in the form its target keeps: a date and time loaded into
// a time keeps the time of day.
const VValueSingle* ForTarget(const VValueSingle* inValue, uint8_t inTargetKind, VDuration& ioScratch)
{
    if (inValue == nullptr || inValue->GetValueKind() != VK_TIME)
        return inValue;
    if (inTargetKind != CV_Time && inTargetKind != CV_TimeArray)
        return inValue;
    constexpr int64_t kDay = 86400000;
    int64_t ms = static_cast<const VTime*>(inValue)->GetStamp() % kDay;
    if (ms < 0)
        ms += kDay;
    ioScratch.FromNbMilliseconds(ms);
    return &ioScratch;
}

ValueAt FromServer(CSQLServer* inServer, int64_t inSession, int32_t inIndex)
{
    return [=](int32_t inRow, int32_t inColumn, std::unique_ptr<VValueSingle>& outValue) {
        VValueSingle* v = nullptr;
        VError err = inServer->GetValue(inSession, inIndex, inRow, inColumn, v);
        outValue.reset(v);
        return err;
    };
}

ValueAt FromResultSet(const VSQL8ZResultSet& inResult)
{
    return [&inResult](int32_t inRow, int32_t inColumn, std::unique_ptr<VValueSingle>& outValue) {
        const VValueSingle* v = inResult.GetValue(inRow, inColumn);
        outValue.reset(v != nullptr ? v->Clone() : nullptr);
        return VError(VE_OK);
    };
}

VError LoadScalars(const ValueAt& inValueAt, const Binding& inInto, int32_t inColumns)
{
    for (size_t c = 0; c < inInto.fBound.size() && int32_t(c) < inColumns; ++c) {
        const Bound& b = inInto.fBound[c];
        std::unique_ptr<VValueSingle> owned;
        if (inValueAt(0, int32_t(c), owned) != VE_OK)
            return Code(1413);
        VValueSingle* v = owned.get();
        // A value the variable cannot take is the write error.
        if (v == nullptr) {
            if (b.fKind != CV_Undefined && b.fSource->Clear() != kDS_OK)
                return Code(1418);
            continue;
        }
        VDuration scratch;
        const VValueSingle* value = ForTarget(v, b.fKind, scratch);
        std::unique_ptr<VValueSingle> copy(value->Clone());
        if (b.fSource->SetVValue(copy.release(), kDSOpt_HandOver | kDSOpt_Convert) != kDS_OK)
            return Code(1418);
    }
    return VE_OK;
}

namespace {

// The values of one result column, row 0 first, handed to the sink.
using ColumnSink = CSQLServer::IColumnSink;
using ColumnRead = std::function<VError(int32_t inColumn, ColumnSink& ioSink)>;

// One column's values into the elements of an array from element 1. A
// value the element cannot take is the write error. Texts go into a text
// array straight from their units; numbers into an array that keeps them
// as they are, or as reals, in runs of rows written side by side (each
// element stored as the element's value road stores it); any other value
// through the value road. Finish writes the last run.
class ArrayColumnSink : public ColumnSink {
public:
    ArrayColumnSink(VDataSource_array& ioArray, uint8_t inKind, int32_t inRows)
        : fArray(ioArray), fKind(inKind), fRows(inRows)
    {}
    bool Refused() const { return fRefused; }

    VError Null(int32_t inRow) override
    {
        // SQL NULL: the element's empty value (0, an empty text...).
        return inRow >= fRows ? VError(VE_OK) : Done(fArray.ClearElement(inRow + 1));
    }
    VError Value(int32_t inRow, const VValueSingle& inValue) override
    {
        if (inRow >= fRows)
            return VE_OK;
        return Done(fArray.SetVValue(inRow + 1, *ForTarget(&inValue, fKind, fScratch), kDSOpt_Convert));
    }
    VError Long(int32_t inRow, int32_t inValue) override
    {
        if (fKind == CV_LongArray)
            return Add(fLongs, inRow, inValue);
        if (fKind == CV_RealArray)
            return Add(fReals, inRow, double(inValue));
        return Value(inRow, VLong(inValue));
    }
    VError Long8(int32_t inRow, int64_t inValue) override
    {
        if (fKind == CV_Long8Array)
            return Add(fLong8s, inRow, inValue);
        if (fKind == CV_RealArray)
            return Add(fReals, inRow, double(inValue));
        return Value(inRow, VLong8(inValue));
    }
    VError Real(int32_t inRow, double inValue) override
    {
        if (fKind == CV_RealArray)
            return Add(fReals, inRow, inValue);
        return Value(inRow, VReal(inValue));
    }
    VError Text(int32_t inRow, const UniChar* inUnits, VIndex inCount) override
    {
        if (fKind != CV_StrUnicodeArray)
            return Value(inRow, VString(inUnits, inCount));
        if (inRow >= fRows)
            return VE_OK;
        return Done(fArray.SetUniChars(inRow + 1, reinterpret_cast<const char16_t*>(inUnits), inCount));
    }
    VError Finish() { return WriteRun(); }

private:
    VError Done(EDataSourceError inSet)
    {
        fRefused = inSet != kDS_OK;
        return fRefused ? Code(1418) : VError(VE_OK);
    }
    // Row inRow's number joins the run when it follows it; a run that does
    // not go on, or is full, is written first.
    template <class T>
    VError Add(std::vector<T>& ioRun, int32_t inRow, T inValue)
    {
        constexpr size_t kRun = 4096;
        if (inRow >= fRows)
            return VE_OK;
        if (!ioRun.empty() && (inRow != fRunFirst + int32_t(ioRun.size()) || ioRun.size() == kRun)) {
            if (VError err = WriteRun(); err != VE_OK)
                return err;
        }
        if (ioRun.empty())
            fRunFirst = inRow;
        ioRun.push_back(inValue);
        return VE_OK;
    }
    // The run into its elements in one pass, else (an array without the
    // run's slots) one element at a time, which reports the failure.
    template <class T, class WriteAll, class WriteOne>
    VError WriteRun(std::vector<T>& ioRun, WriteAll inWriteAll, WriteOne inWriteOne)
    {
        const int32_t first = fRunFirst + 1;
        const int32_t count = int32_t(ioRun.size());
        VError err = VE_OK;
        if (!inWriteAll(first, count, ioRun.data())) {
            for (int32_t i = 0; i < count && err == VE_OK; ++i)
                err = Done(inWriteOne(first + i, ioRun[size_t(i)]));
        }
        ioRun.clear();
        return err;
    }
    VError WriteRun()
    {
        if (!fLongs.empty())
            return WriteRun(
                fLongs, [&](int32_t f, int32_t n, const int32_t* v) { return fArray.WriteLongs(f, n, v); },
                [&](int32_t i, int32_t v) { return fArray.SetLong(i, v); });
        if (!fReals.empty())
            return WriteRun(
                fReals, [&](int32_t f, int32_t n, const double* v) { return fArray.WriteReals(f, n, v); },
                [&](int32_t i, double v) { return fArray.SetReal(i, v); });
        if (!fLong8s.empty())
            return WriteRun(
                fLong8s, [&](int32_t f, int32_t n, const int64_t* v) { return fArray.WriteLong8s(f, n, v); },
                [&](int32_t i, int64_t v) { return fArray.SetLong8(i, v); });
        return VE_OK;
    }

    VDataSource_array& fArray;
    uint8_t fKind;
    int32_t fRows;
    VDuration fScratch;
    bool fRefused = false;
    // The pending run: rows fRunFirst... of the array's own kind of number.
    int32_t fRunFirst = 0;
    std::vector<int32_t> fLongs;
    std::vector<double> fReals;
    std::vector<int64_t> fLong8s;
};

// Each column into a new array of its target's kind, sized to inRows, in
// one pass over the column. The variables take their new arrays only once
// every column is in: a value an element cannot take (a number for a text
// array...) is the write error, and every variable keeps what it held.
VError LoadArrayColumns(const ColumnRead& inRead, const Binding& inInto, int32_t inRows, int32_t inColumns)
{
    std::vector<std::unique_ptr<VDataSource_array>> arrays;
    VError failure = VE_OK;
    bool built = false;   // the last array was sized: it is the accessor's own
    for (size_t c = 0; c < inInto.fBound.size() && int32_t(c) < inColumns; ++c) {
        const Bound& b = inInto.fBound[c];
        arrays.push_back(std::make_unique<VDataSource_array>(b.fSource.Get()));
        VDataSource_array& array = *arrays.back();
        built = array.ResizeForKind(inRows, b.fKind, b.fLength, true) == kDS_OK;
        if (!built) {
            failure = Code(1418);
            break;
        }
        ArrayColumnSink sink(array, b.fKind, inRows);
        VError err = inRead(int32_t(c), sink);
        if (err == VE_OK)
            err = sink.Finish();
        if (err != VE_OK) {
            failure = sink.Refused() ? Code(1418) : Code(1413);
            break;
        }
    }
    if (failure != VE_OK) {
        for (size_t i = 0; i < arrays.size(); ++i)
            arrays[i]->Abandon(i + 1 < arrays.size() || built);
        return failure;
    }
    for (const auto& array : arrays)
        if (array->Flush() != kDS_OK)
            failure = Code(1418);
    return failure;
}

// The INTO arrays of a statement run on the component, column by column.
VError LoadArraysFromServer(CSQLServer* inServer, int64_t inSession, int32_t inIndex, const Binding& inInto,
                            int32_t inRows, int32_t inColumns)
{
    return LoadArrayColumns(
        [=](int32_t inColumn, ColumnSink& ioSink) {
            return inServer->ReadColumn(inSession, inIndex, inColumn, ioSink);
        },
        inInto, inRows, inColumns);
}

}   // namespace

VError LoadArrays(const ValueAt& inValueAt, const Binding& inInto, int32_t inRows, int32_t inColumns)
{
    return LoadArrayColumns(
        [&](int32_t inColumn, ColumnSink& ioSink) {
            for (int32_t r = 0; r < inRows; ++r) {
                std::unique_ptr<VValueSingle> owned;
                if (inValueAt(r, inColumn, owned) != VE_OK)
                    return Code(1413);
                if (VError err = owned ? ioSink.Value(r, *owned) : ioSink.Null(r); err != VE_OK)
                    return err;
            }
            return VError(VE_OK);
        },
        inInto, inRows, inColumns);
}

VError ResizeArrays(const Binding& inInto, int32_t inSize)
{
    for (const Bound& b : inInto.fBound) {
        VDataSource_array array(b.fSource.Get());
        if (array.ResizeForKind(inSize < 0 ? 0 : inSize, b.fKind, b.fLength, true) != kDS_OK ||
            array.Flush() != kDS_OK)
            return Code(1413);
    }
    return VE_OK;
}

// The rows into the list box: one column per result column, titled with the
// result's column names; the process yields every 1000 rows.
VError LoadListBox(const ValueAt& inValueAt, ISQLListBoxLoader& ioListBox, int32_t inRows, int32_t inColumns,
                   const std::vector<VString>& inTitles)
{
    ioListBox.SetColumnsAndRowsCount(inColumns, inRows, inTitles);
    for (int32_t r = 0; r < inRows; ++r) {
        for (int32_t c = 0; c < inColumns; ++c) {
            std::unique_ptr<VValueSingle> value;
            if (inValueAt(r, c, value) != VE_OK)
                return Code(1413);
            ioListBox.SetRowValue(c + 1, r + 1, value.get());
        }
        if ((r + 1) % 1000 == 0)
            VTaskMgr::Yield();
    }
    ioListBox.Finish();
    return VE_OK;
}

// --- Executing one statement --------------------------------------------

// Runs a statement once, once per array element, or once per record of the
// table of field parameters (its records at the start); hands back the
// counts of the last execution.
VError Execute(runtime8zLink* inLink, CSQLServer* inServer, int64_t inSession, int32_t inIndex,
               const Binding& inParameters, bool inQueryBySQL, int32_t& outRows, int32_t& outColumns, VString& ioText,
               std::vector<VString>* outColumnNames)
{
    outRows = 0;
    outColumns = 0;
    VRefPtr<CDB8ZTable> table;
    VRefPtr<CDB8ZSelection> records;
    CDB8ZBaseContext* own = ProcessBaseContext(inLink);
    if (inParameters.fTable >= 1) {
        VError err = VE_OK;
        table = VRefPtr<CDB8ZTable>(own != nullptr ? own->GetBase()->RetainTable(inParameters.fTable) : nullptr, false);
        if (table)
            records = VRefPtr<CDB8ZSelection>(table->AllRecords(own, err), false);
        if (!records)
            return err != VE_OK ? err : Code(SQLS_ERR_TABLE_NOT_FOUND);
    }
    const int32_t n = records ? records->CountRecords() : inParameters.fArrays ? inParameters.fArraySize : 1;
    // One indicator for the statement's executions: a window shows only when
    // an execution over many records lasts.
    VRefPtr<V8ZProgressIndicator> progress(V8ZProgressIndicator::CreateStdProgress(7, kProgress_Delayed), false);
    if (progress)
        progress->SetTitle(VString("SQL Statement"));
    // Array names: their elements read once, column by column, before the
    // executions.
    ArrayColumns arrays;
    if (inParameters.fArrays && !records)
        arrays.Read(inParameters, n);
    std::vector<std::unique_ptr<VValueSingle>> values(inParameters.fBound.size());
    VDBLanguageContext* context = ContextOf(inLink);
    // Row i's values: its record's fields (the record let go before the
    // execution), else its elements and the other names' values.
    auto rowValues = [&](int32_t i, std::vector<const VValueSingle*>& ioRow) -> VError {
        ioRow.resize(inParameters.fBound.size());
        VRefPtr<CDB8ZRecord> record;
        if (records) {
            VError loadErr = VE_OK;
            record = VRefPtr<CDB8ZRecord>(table->LoadRecord(records->GetRecordID(i + 1), DB8Z_ReadOnly, own, loadErr),
                                          false);
            if (!record)
                return Code(SQLS_ERR_RECORD_NOT_LOADED);
        }
        if (i == arrays.fFailedRow)
            return arrays.fFailure;
        for (size_t c = 0; c < inParameters.fBound.size(); ++c) {
            if (c < arrays.fColumns.size() && arrays.fColumns[c].IsRead()) {
                ioRow[c] = arrays.fColumns[c].Row(i);
                continue;
            }
            if (VError err = GatherOne(inParameters.fBound[c], i, record.Get(), values[c]); err != VE_OK)
                return err;
            ioRow[c] = values[c].get();
        }
        if (outColumnNames != nullptr)
            outColumnNames->clear();
        return VE_OK;
    };
    // What each execution gave: its counts, and the current SQL base when
    // the statement changed it; a cooperative process yields every ten
    // executions (a preemptive one, or a thread outside the scheduler,
    // shares the cores without it: its yield would only ask the system).
    VTask* task = VTask::GetCurrent();
    const bool yields = task != nullptr && !task->IsPreemptive();
    auto rowDone = [&](int32_t i, SQLSExecution& ioExecution) -> VError {
        outRows = ioExecution.fRowCount;
        outColumns = ioExecution.fColumnCount;
        if (ioExecution.fNewBase != nullptr) {
            // Back on the application's own base: no current SQL base.
            if (own != nullptr && own->GetBase() == ioExecution.fNewBase)
                sql_SetCurrentSQLBase(context, nullptr, nullptr);
            else
                sql_SetCurrentSQLBase(context, ioExecution.fNewBase, ioExecution.fNewContext);
            ioExecution.fNewBase->Release(nullptr);
            if (ioExecution.fNewContext != nullptr)
                ioExecution.fNewContext->Release(nullptr);
            ioExecution.fNewBase = nullptr;
            ioExecution.fNewContext = nullptr;
        }
        if (yields && i % 10 == 0)
            VTaskMgr::Yield();
        return VE_OK;
    };
    // The statement runs once per row, the session and statement found once.
    SQLSExecution x;
    x.fColumnNames = outColumnNames;
    const VError err =
        inServer->ExecuteStatementRows(inSession, inIndex, n, rowValues, rowDone, inServer->GetDefaultExecutionFlag(),
                                       inQueryBySQL, progress.Get(), x);
    if (err != VE_OK)
        ioText += x.fErrorText;
    return err;
}

VError Worker(runtime8zLink* inLink, CSQLServer* inServer, int64_t inSession, int32_t inIndex,
              const SQLSDescription& inDescription, VString& ioText)
{
    Binding parameters;
    VError err = VE_OK;
    if (!inDescription.fParameterNames.empty() &&
        (err = Validate(inLink, inDescription.fParameterNames, false, parameters, ioText)) != VE_OK)
        return err;
    Binding into;
    if (inDescription.fIntoTable == -1 && !inDescription.fIntoNames.empty() &&
        (err = Validate(inLink, inDescription.fIntoNames, true, into, ioText)) != VE_OK)
        return err;
    int32_t rows = 0, columns = 0;
    std::vector<VString> titles;
    if ((err = Execute(inLink, inServer, inSession, inIndex, parameters, false, rows, columns, ioText,
                       into.fListBox ? &titles : nullptr)) != VE_OK)
        return err;
    if (into.fListBox)
        return LoadListBox(FromServer(inServer, inSession, inIndex), *into.fListBox, std::max(rows, 0), columns,
                           titles);
    if (inDescription.fIntoTable != -1) {
        // Fields of one table as targets: each row becomes a new record.
        CDB8ZBaseContext* own = ProcessBaseContext(inLink);
        VRefPtr<CDB8ZTable> table(own != nullptr ? own->GetBase()->RetainTable(inDescription.fIntoTable) : nullptr);
        std::vector<int16_t> fields;
        for (const VString& name : inDescription.fIntoNames) {
            VIndex close = 0;
            for (VIndex k = 1; k <= name.GetLength() && close == 0; ++k)
                close = name.GetUniChar(k) == ']' ? k : 0;
            VString field(name.GetCPointer() + close, name.GetLength() - close);
            VRefPtr<CDB8ZField> f(table ? table->RetainFieldByName(field) : nullptr, false);
            if (!f)
                return Code(SQLS_ERR_FIELD_NOT_FOUND);
            fields.push_back(f->GetPosInRec());
        }
        return rows > 0 ? inServer->LoadRowsIntoNewRecords(inSession, inIndex, table.Get(), fields, ioText) : VE_OK;
    }
    if (into.fBound.empty())
        return VE_OK;
    if (rows <= 0)
        return into.fArrays ? ResizeArrays(into, 0) : VE_OK;
    if (into.fArrays)
        return LoadArraysFromServer(inServer, inSession, inIndex, into, rows, columns);
    return LoadScalars(FromServer(inServer, inSession, inIndex), into, columns);
}

VError ExpandExecuteImmediate(runtime8zLink* inLink, CSQLServer* inServer, int64_t inSession, int32_t inIndex,
                              const SQLSDescription& inDescription, int32_t& outCount, VString& ioText,
                              int32_t& outLine, int32_t& outColumn)
{
    Binding b;
    VError err = Validate(inLink, inDescription.fParameterNames, false, b, ioText);
    if (err != VE_OK) {
        ioText += VString("Failed to validate EXECUTE IMMEDIATE parameter.");
        return err;
    }
    if (b.fArrays) {
        ioText += VString("Array variable is not allowed as EXECUTE IMMEDIATE parameter.");
        return Code(1425);
    }
    if (inDescription.fParameterTable >= 1) {
        ioText += VString("Column reference is not allowed as EXECUTE IMMEDIATE parameter.");
        return Code(1426);
    }
    std::vector<std::unique_ptr<VValueSingle>> values;
    if ((err = Gather(b, 0, values)) != VE_OK || values.empty()) {
        ioText += VString("Failed to calculate EXECUTE IMMEDIATE parameter.");
        return err != VE_OK ? err : Code(1413);
    }
    VString text;
    values[0]->GetString(text);
    SQLSDescription d;
    err = inServer->ReplaceStatement(inSession, inIndex, text, outCount, d, nullptr);
    outLine = d.fLine;
    outColumn = d.fColumn;
    if (err == Code(SQLS_ERR_NOTHING_TO_RUN) || err == Code(SQLS_ERR_NOTHING_TO_RUN_EMPTY))
        return VE_OK;
    if (err != VE_OK)
        ioText += d.fErrorText;
    return err;
}

// --- Remote and pass-through statements -------------------------------

// The parameters of a remote execution: values of row 0, or with arrays one
// toolbox array per parameter holding every element (SQLS 1111 for a kind
// that has none).
VError RemoteParameters(const Binding& inBinding, std::vector<sqlremote::Parameter>& outParameters)
{
    outParameters.clear();
    std::vector<std::unique_ptr<VValueSingle>> values;
    if (!inBinding.fArrays) {
        VError err = Gather(inBinding, 0, values);
        if (err != VE_OK)
            return err;
        for (auto& v : values) {
            sqlremote::Parameter p;
            p.fValue = std::move(v);
            outParameters.push_back(std::move(p));
        }
        return VE_OK;
    }
    for (int32_t r = 0; r < inBinding.fArraySize; ++r) {
        VError err = Gather(inBinding, r, values);
        if (err != VE_OK)
            return err;
        if (r == 0) {
            outParameters.resize(values.size());
            for (size_t k = 0; k < values.size(); ++k) {
                const uint8_t kind = values[k] ? uint8_t(values[k]->GetValueKind()) : uint8_t(VK_EMPTY);
                if ((err = sqlremote::CreateVArray(kind, inBinding.fArraySize, outParameters[k])) != VE_OK)
                    return err;
            }
        }
        for (size_t k = 0; k < values.size(); ++k)
            outParameters[k].fElements[size_t(r)] = std::move(values[k]);
    }
    return VE_OK;
}

}   // namespace sqlbind

namespace {

using namespace sqlbind;

// One statement on the server's SQL engine: its own text with the values
// of its references, the rows loaded into the INTO targets.
VError RemoteWorker(runtime8zLink* inLink, CSQL8ZConnection* inConnection, const SQLSDescription& inDescription,
                    VString& ioText)
{
    // A replication's INTO names may be fields of the table its records go
    // to or come from.
    const bool replication =
        inDescription.fKind == SQLS_Kind_ReplicateSelect || inDescription.fKind == SQLS_Kind_Synchronize;
    if (inDescription.fParameterTable != -1 || (inDescription.fIntoTable != -1 && !replication)) {
        ioText += VString("Fields cannot be used in a statement run on the server.");
        return Code(1413);
    }
    Binding parameters;
    VError err = VE_OK;
    if (!inDescription.fParameterNames.empty() &&
        (err = Validate(inLink, inDescription.fParameterNames, false, parameters, ioText)) != VE_OK)
        return err;
    Binding into;
    if (!inDescription.fIntoNames.empty() &&
        (err = Validate(inLink, inDescription.fIntoNames, true, into, ioText)) != VE_OK)
        return err;
    if (replication && !into.fArrays && into.fTable < 0) {
        ioText += VString("Replication targets must be arrays or fields of a table.");
        return Code(kSQLSReplicationTargets);
    }
    std::vector<sqlremote::Parameter> values;
    if ((err = RemoteParameters(parameters, values)) != VE_OK) {
        if (err == Code(sqlremote::kNoToolboxArray))
            ioText += VString("This kind of array cannot be sent to the server.");
        return err;
    }
    std::unique_ptr<VSQL8ZResultSet> result;
    if ((err = inConnection->Execute(inDescription.fText, values, result, ioText)) != VE_OK)
        return err;
    if (replication)
        return result ? SQL_RunReplication(inLink, inDescription, into, *result) : VE_OK;
    if (into.fListBox) {
        std::vector<VString> titles;
        for (int32_t c = 0; c < result->GetColumnCount(); ++c)
            titles.push_back(result->GetColumnName(c));
        return LoadListBox(FromResultSet(*result), *into.fListBox, std::max(result->GetRowCount(), 0),
                           result->GetColumnCount(), titles);
    }
    if (into.fBound.empty())
        return VE_OK;
    const int32_t rows = result->GetRowCount();
    if (rows <= 0)
        return into.fArrays ? ResizeArrays(into, 0) : VE_OK;
    if (into.fArrays)
        return LoadArrays(FromResultSet(*result), into, rows, result->GetColumnCount());
    return LoadScalars(FromResultSet(*result), into, result->GetColumnCount());
}

// A pass-through block: each statement of the text, in order, through the
// process's ODBC connection; the first failure ends the block.
VError PassThrough(runtime8zLink* inLink, const VString& inText, VString& ioText)
{
    std::vector<VString> statements;
    VError err = sqlremote::SQLTokenizerINTO::TokenizeBySemiColon(inText, statements);
    if (err != VE_OK) {
        ioText += VString("Failed to extract pass-through statements.");
        return err;
    }
    for (VString& statement : statements) {
        std::vector<VString> names;
        if ((err = sqlremote::SQLTokenizerINTO::Tokenize(statement, names)) != VE_OK) {
            ioText += VString("Failed to tokenize pass-through statement.");
            return err;
        }
        std::vector<ODBCCommands::Target> targets;
        for (const VString& name : names) {
            Bound b;
            if ((err = BindName(inLink, name, true, b, ioText)) == VE_OK && b.fField >= 0) {
                // The ODBC route loads variables only.
                ioText += Texts("Field '", name, "' cannot be used here.");
                err = Code(1413);
            }
            if (err != VE_OK) {
                ioText += VString(" Failed to extract INTO items.");
                return err;
            }
            ODBCCommands::Target t;
            t.fSource = b.fSource;
            targets.push_back(std::move(t));
        }
        // The ODBC commands raise their own failures.
        if (sql_ODBCPassThroughStatement(inLink, statement, targets) != 0)
            return Code(SQLS_ERR_EXECUTION);
    }
    return VE_OK;
}

// --- The block's steps --------------------------------------------------

void EndStep(runtime8zLink* inLink);

// Error route A: raise, OK 0, close the component session when given, and
// end the block in the one-call form.
void HandleBeginEndSQLError(runtime8zLink* inLink, VError inCode, const VString& inText, CSQLServer* inServer,
                            const int64_t* inSession, bool inEnd)
{
    Raise(inLink, inCode, inText);
    SetOK(inLink, false);
    if (inServer != nullptr && inSession != nullptr)
        inServer->CloseSession(*inSession);
    if (inEnd)
        EndStep(inLink);
}

// Error route B: the engine's text, else the first error on the task's
// stack, else the fallback; the statement and place when known. Closes the
// component session and, with inClear, empties the process's slot.
void ProcessBeginEndSQLError(runtime8zLink* inLink, VError inCode, const VString& inEngineText,
                             const char* inFallback, CSQLServer* inServer, int64_t inSession,
                             const VString* inStatement, int32_t inLine, int32_t inColumn, bool inClear)
{
    VString text = inEngineText;
    if (text.GetLength() == 0) {
        VErrorContext& stack = VErrorContext::Current();
        if (VErrorBase* first = stack.GetNth(1))
            first->GetErrorDescription(text);
    }
    if (text.GetLength() == 0)
        text = VString(inFallback);
    Raise(inLink, inCode, text, inStatement, inLine, inColumn);
    if (inServer != nullptr)
        inServer->CloseSession(inSession);
    if (inClear)
        sql_SetBeginEndSQLSession(ContextOf(inLink), nullptr);
}

// The remote connection of the process's SQL login to another server made
// for blocks (the operator "*"), or null.
CSQL8ZConnection* RemoteLoginConnection(VDBLanguageContext* inContext)
{
    VODBC_SQL_BindingsForExecute* login = sql_GetSQLLoginSession(inContext);
    return login != nullptr && login->fNotLocal ? login->GetConnection() : nullptr;
}

// The process's ODBC connection when its login asked that blocks use it.
VODBCConnection* ODBCForBlocks(VDBLanguageContext* inContext)
{
    ODBCCommands* odbc = ODBCCommands::Get(inContext, false);
    return odbc != nullptr && odbc->IsEmbedded() ? odbc->GetConnection() : nullptr;
}

void BeginStep(runtime8zLink* inLink)
{
    VDBLanguageContext* context = ContextOf(inLink);
    VRefPtr<VBeginEndSQLSession> session(sql_RetainBeginEndSQLSession(context), false);
    // An ODBC login made for blocks: they pass through to its source.
    if (VODBCConnection* odbc = ODBCForBlocks(context)) {
        auto* interpreted = VDBLanguageContext_interpreted::From(context);
        if (interpreted != nullptr && interpreted->IsPreemptive()) {
            Raise(inLink, MakeError(FourCC("sqps"), 1003), VString("SQL Passthrough forbiden in preemptive process"));
            SetOK(inLink, false);
            return;
        }
        if (!session) {
            session =
                VRefPtr<VBeginEndSQLSession>(new VBeginEndSQLSession(VBeginEndSQLSession::kRemoteOrPassThrough), false);
            sql_SetBeginEndSQLSession(context, session.Get());
        }
        VString text;
        odbc->GetConnStr(text);
        session->SetPassThroughDNS(text);
        return;
    }
    // An SQL login to another server made for blocks: they run there.
    if (VODBC_SQL_BindingsForExecute* login = sql_GetSQLLoginSession(context); login != nullptr && login->fNotLocal) {
        auto* interpreted = VDBLanguageContext_interpreted::From(context);
        if (interpreted != nullptr && interpreted->IsPreemptive()) {
            Raise(inLink, MakeError(FourCC("sqps"), 1003), VString("SQL Passthrough forbiden in preemptive process"));
            SetOK(inLink, false);
            return;
        }
        if (!session) {
            session =
                VRefPtr<VBeginEndSQLSession>(new VBeginEndSQLSession(VBeginEndSQLSession::kRemoteOrPassThrough), false);
            sql_SetBeginEndSQLSession(context, session.Get());
        }
        return;
    }
    // A block in progress on a local host; pass-through sessions and the
    // session that holds a remote client's connection stay for the process.
    if (session && !session->IsPassThrough() && session->GetSessionID() != VBeginEndSQLSession::kRemoteOrPassThrough) {
        session->SetPendingError(kNested);
        Raise(inLink, kNested, VString("Nested Begin/End SQL not allowed."));
        SetOK(inLink, false);
    }
}

void EndStep(runtime8zLink* inLink)
{
    VDBLanguageContext* context = ContextOf(inLink);
    VRefPtr<VBeginEndSQLSession> session(sql_RetainBeginEndSQLSession(context), false);
    if (!session || session->IsPassThrough() || session->GetSessionID() == VBeginEndSQLSession::kRemoteOrPassThrough)
        return;
    if (session->GetPendingError() == kNested) {
        // The session belongs to the block that is still running.
        SetOK(inLink, false);
        return;
    }
    if (CSQLServer* server = sql_GetSQLServer())
        server->CloseSession(session->GetSessionID());
    sql_SetBeginEndSQLSession(context, nullptr);
}

void StartCooperativeTwinForSQL()
{
    if (IV8ZServerConnector* connector = opening_GetServerConnector())
        connector->StartCooperativeTwin();
}

// A remote client's block: parsed here, each statement run on its server's
// SQL engine; the first failure ends the block and is raised once.
void RemoteTextStep(runtime8zLink* inLink, bool inOneCall)
{
    VString text;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, text))
        return;
    CSQLServer* server = sql_GetSQLServer();
    if (server == nullptr) {
        HandleBeginEndSQLError(inLink, kNotAvailable, VString("SQL Server is not available."), nullptr, nullptr,
                               inOneCall);
        return;
    }
    VError err = VE_OK;
    // An SQL login to another server made for blocks: its connection; else
    // the process's road to its own server.
    CSQL8ZConnection* connection = RemoteLoginConnection(ContextOf(inLink));
    if (connection == nullptr)
        connection = sql_GetRemote8ZSQLConnection(inLink, err);
    if (connection == nullptr) {
        HandleBeginEndSQLError(inLink, Code(1009), VString("Remote SQL Server is not available."), nullptr, nullptr,
                               inOneCall);
        return;
    }
    // A session of the component that parses and describes only.
    int64_t id = -1;
    if ((err = server->OpenSession(nullptr, nullptr, false, 0, id)) != VE_OK) {
        HandleBeginEndSQLError(inLink, err, VString("Failed to create SQL session"), nullptr, nullptr, inOneCall);
        return;
    }
    SQLSDescription parsed;
    err = server->ParseStatements(id, text, parsed);
    if (err == Code(SQLS_ERR_NOTHING_TO_RUN) || err == Code(SQLS_ERR_NOTHING_TO_RUN_EMPTY)) {
        server->CloseSession(id);
        if (inOneCall)
            EndStep(inLink);
        return;
    }
    if (err != VE_OK) {
        ProcessBeginEndSQLError(inLink, err, parsed.fErrorText, "Parsing failed.", server, id, &text, parsed.fLine,
                                parsed.fColumn, false);
        SetOK(inLink, false);
        if (inOneCall)
            EndStep(inLink);
        return;
    }
    sql_StartCooperativeTwinIfNeeded(inLink);
    int32_t count = parsed.fCount;
    VString errorText;
    SQLSDescription d;
    bool structureChanged = false;
    for (int32_t i = 0; i < count && err == VE_OK;) {
        if ((err = server->DescribeStatement(id, i, d)) != VE_OK)
            break;
        if (d.fKind == SQLS_Kind_StructureChange)
            structureChanged = true;
        if (d.fKind == SQLS_Kind_ExecuteImmediate) {
            int32_t n = 0, line = 0, column = 0;
            err = ExpandExecuteImmediate(inLink, server, id, i, d, n, errorText, line, column);
            if (err == VE_OK)
                count += n - 1;
            continue;
        }
        err = RemoteWorker(inLink, connection, d, errorText);
        ++i;
    }
    // What the server's SQL changed of the structure reaches this client
    // (a remote client asks its server).
    if (structureChanged)
        db_CheckForStructureUpdate();
    if (err != VE_OK) {
        if (err == kParsingFailed)
            ProcessBeginEndSQLError(inLink, err, errorText, "Parsing failed.", server, id, &d.fText, d.fLine, d.fColumn,
                                    false);
        else
            ProcessBeginEndSQLError(inLink, err, errorText, "Execution failed.", server, id, nullptr, 0, 0, false);
        SetOK(inLink, false);
    } else {
        server->CloseSession(id);
    }
    if (inOneCall)
        EndStep(inLink);
}

void TextStep(runtime8zLink* inLink)
{
    VDBLanguageContext* context = ContextOf(inLink);
    const bool oneCall = IsOneCall(inLink);
    if (oneCall)
        BeginStep(inLink);
    VRefPtr<VBeginEndSQLSession> session(sql_RetainBeginEndSQLSession(context), false);
    SetOK(inLink, true);
    // An SQL login to another server made for blocks sends them there,
    // unless an ODBC login made for blocks came too.
    if (RemoteLoginConnection(context) != nullptr && ODBCForBlocks(context) == nullptr &&
        (!inLink->IsHostDatabaseRemote() || (session && session->IsPassThrough()))) {
        RemoteTextStep(inLink, oneCall);
        return;
    }
    if (session && session->IsPassThrough()) {
        VString text, errorText;
        if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, text))
            return;
        // The ODBC commands raise their own failures; the block's own are raised here.
        const VError err = PassThrough(inLink, text, errorText);
        if (err != VE_OK)
            SetOK(inLink, false);
        if (err != VE_OK && errorText.GetLength() > 0)
            Raise(inLink, err, errorText);
        if (oneCall)
            EndStep(inLink);
        return;
    }
    if (inLink->IsHostDatabaseRemote() && sql_GetCurrentSQLBase(context) == nullptr) {
        RemoteTextStep(inLink, oneCall);
        return;
    }
    if (session && session->GetPendingError() == kNested) {
        SetOK(inLink, false);
        return;
    }
    VString text;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, text))
        return;
    CSQLServer* server = sql_GetSQLServer();
    if (server == nullptr) {
        HandleBeginEndSQLError(inLink, kNotAvailable, VString("SQL Server is not available."), nullptr, nullptr,
                               oneCall);
        return;
    }
    if (!session) {
        CDB8ZBaseContext* own = ProcessBaseContext(inLink);
        CDB8ZBase* base = sql_GetCurrentSQLBase(context);
        CDB8ZBaseContext* baseContext = sql_GetCurrentSQLBaseContext(context);
        if (base == nullptr || baseContext == nullptr) {
            baseContext = own;
            base = own != nullptr ? own->GetBase() : nullptr;
        }
        int64_t id = -1;
        VError err = base != nullptr ? server->OpenSession(base, baseContext, own != nullptr && base == own->GetBase(),
                                                            0, id)
                                     : Code(SQLS_ERR_NO_SESSION);
        if (err != VE_OK) {
            HandleBeginEndSQLError(inLink, err, VString("Failed to create SQL session"), nullptr, nullptr, oneCall);
            return;
        }
        session = VRefPtr<VBeginEndSQLSession>(new VBeginEndSQLSession(id), false);
        sql_SetBeginEndSQLSession(context, session.Get());
    }
    const int64_t id = session->GetSessionID();
    SQLSDescription parsed;
    parsed.fParameterNames.reserve(100);
    parsed.fIntoNames.reserve(100);
    VError err = server->ParseStatements(id, text, parsed);
    if (err == Code(SQLS_ERR_NOTHING_TO_RUN) || err == Code(SQLS_ERR_NOTHING_TO_RUN_EMPTY)) {
        if (oneCall)
            EndStep(inLink);
        return;
    }
    if (err != VE_OK) {
        ProcessBeginEndSQLError(inLink, err, parsed.fErrorText, "Parsing failed.", server, id, &text, parsed.fLine,
                                parsed.fColumn, true);
        SetOK(inLink, false);
        if (oneCall)
            EndStep(inLink);
        return;
    }
    bool structureChanged = false;
    int32_t count = parsed.fCount;
    VString errorText;
    SQLSDescription d;
    d.fParameterNames.reserve(100);
    d.fIntoNames.reserve(100);
    for (int32_t i = 0; i < count && err == VE_OK;) {
        if ((err = server->DescribeStatement(id, i, d)) != VE_OK)
            break;
        if (d.fKind == SQLS_Kind_StructureChange)
            structureChanged = true;
        if (d.fKind == SQLS_Kind_ExecuteImmediate) {
            int32_t n = 0, line = 0, column = 0;
            err = ExpandExecuteImmediate(inLink, server, id, i, d, n, errorText, line, column);
            if (err == VE_OK)
                count += n - 1;
            continue;   // the same index again: the first statement of the expansion
        }
        err = Worker(inLink, server, id, i, d, errorText);
        ++i;
    }
    // The application takes up what the statements changed of the structure.
    if (structureChanged)
        db_CheckForStructureUpdate();
    if (err != VE_OK) {
        if (err == kParsingFailed) {
            ProcessBeginEndSQLError(inLink, err, errorText, "Parsing failed.", server, id, &text, d.fLine,
                                    d.fColumn, true);
        } else {
            ProcessBeginEndSQLError(inLink, err, errorText, "Execution failed.", server, id, nullptr, 0, 0, true);
        }
        SetOK(inLink, false);
    }
    if (oneCall)
        EndStep(inLink);
}

void do_BeginEndSQL(runtime8zLink* inLink) { TextStep(inLink); }
void do_BeginEndSQL_Begin(runtime8zLink* inLink) { BeginStep(inLink); }
void do_BeginEndSQL_End(runtime8zLink* inLink) { EndStep(inLink); }

}   // namespace

using namespace sqlbind;

VError sql_ValidateNames(runtime8zLink* inLink, const std::vector<VString>& inNames, bool inInto, int16_t inTable,
                         SQLBindingCheck& outCheck, VString& ioErrorText)
{
    Binding b;
    VError err = Validate(inLink, inNames, inInto, b, ioErrorText);
    if (err != VE_OK)
        return err;
    outCheck.fArraySize = b.fArraySize;
    outCheck.fArrays = b.fArrays;
    outCheck.fParameterTable = inTable;
    return VE_OK;
}

VError sql_GatherRow(runtime8zLink* inLink, const std::vector<VString>& inNames,
                     std::vector<std::unique_ptr<VValueSingle>>& outValues)
{
    Binding b;
    VString ignored;
    VError err = Validate(inLink, inNames, false, b, ignored);
    return err != VE_OK ? err : Gather(b, 0, outValues);
}

void sql_StartCooperativeTwinIfNeeded(runtime8zLink* inLink)
{
    if (inLink == nullptr || !inLink->IsHostDatabaseRemote() ||
        sql_GetCurrentSQLBase(runtime8zLink::LanguageContextOf(inLink)) != nullptr)
        return;
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    if (task != nullptr && task->GetClientConnectionID() != nullptr)
        return;
    StartCooperativeTwinForSQL();
}

void sql_InstallCommands()
{
    // Checklist: the numbers are those of the command table's rows 942 and
    // 947-949.
    static const VCommandHandlerEntry kHandlers[] = {{kCmd_QueryBySql, &sql_DoQueryBySQL},
                                                     {kCmd_BeginEndSql, &do_BeginEndSQL},
                                                     {kCmd_OpenSqlBlock, &do_BeginEndSQL_Begin},
                                                     {kCmd_CloseSqlBlock, &do_BeginEndSQL_End}};
    AddCommandHandlers(kHandlers);
}

void sql_Install()
{
    sql_InstallCommands();
    sql_InstallODBCCommands();
    sql_InstallServerCommands();
}
