// Table, field and sort parameters (see VTableParams.h): the field token of
// a reference cell resolved against the calling code's database, the
// process's default table and the sort criteria of the sort commands.
// The default table lives in the outermost language context of the
// process, so it ends with the process.
#include "values/calling/VTableParams.h"

#include <cstring>

#include "values/context/V8ZPointer.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDatabaseAccess.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/tokens/TokenFormat.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

namespace {

using Cell = champvar_template<256>;

// The longest subtable path a field token carries.
constexpr int16_t tp_kMaxPath = 5;
// The limit covers the lines already in the list handed to ParseSortLines, not only those that one
// call adds.
constexpr int tp_kMaxSortLevels = 30;

// The base context of the process whose code runs in inContext (null:
// none).
VDBBaseContext* tp_BaseContextOf(VDBLanguageContext* inContext)
{
    return inContext != nullptr ? inContext->GetParentOwner()->GetAttachedBaseContext() : nullptr;
}

VDBBaseContext* tp_BaseContext(runtime8zLink* inLink)
{
    return tp_BaseContextOf(runtime8zLink::LanguageContextOf(inLink));
}

// Parameter numbers start at 1, so parameter 1 is fParameters[0]. A null link or a number outside
// 1 to fParameterCount gives null, which lets callers probe past the last parameter, as
// ParseSortLines does with i + 1 and i + 2.
const Cell* tp_Cell(runtime8zLink* inLink, int inNumber)
{
    if (inLink == nullptr || inNumber < 1 || inNumber > inLink->fParameterCount)
        return nullptr;
    return inLink->fParameters[inNumber - 1];
}

// The kind counts only together with the reference mode; a cell in another mode is no token,
// whatever its kind. The payload of a token is read as 16-bit words: the field at offset 2, the
// table at 4, the number of path steps at 6 and the fields of the path from 8 on.
bool tp_IsFieldToken(const Cell* inCell)
{
    return inCell != nullptr && inCell->fSpare == kParamMode_Reference && inCell->fKind == xcritere;
}

// Gives 0 when there is no block, the same value a token holds when its table was omitted, so
// callers test both alike.
int16_t tp_BlockTable(runtime8zLink* inLink)
{
    return inLink != nullptr && inLink->fBlock != nullptr ? inLink->fBlock->fTable : 0;
}

// The operator code of a reference to an operator, or -1.
int tp_Operator(runtime8zLink* inLink, int inNumber)
{
    const Cell* cell = tp_Cell(inLink, inNumber);
    if (cell == nullptr || cell->fSpare != kParamMode_Reference || cell->fKind != operation)
        return -1;
    return cell->fPayload[0];
}

// Resolves a field or table argument: the table (or the block's), then the
// field, then each step of the subtable path.
bool tp_Resolve(runtime8zLink* inLink, int inNumber, VDB8ZTableProxy*& outProxy, int16_t& outField)
{
    outProxy = nullptr;
    outField = 0;
    const Cell* cell = tp_Cell(inLink, inNumber);
    if (!tp_IsFieldToken(cell))
        return false;
    int16_t table = cv_Get<int16_t>(*cell, 4);
    // An omitted table comes from the block here, whereas ParseTableParam takes the process's
    // default table for it.
    if (table == 0)
        table = tp_BlockTable(inLink);
    VDB8ZTableProxy* proxy = table >= 1 ? tableparams::TableProxy(inLink, table) : nullptr;
    if (proxy == nullptr)
        return false;
    // The outputs are set before the path is checked, so a false return from here on leaves the
    // table and field reached so far. Callers must go by the result and not by a non-null proxy.
    outProxy = proxy;
    outField = cv_Get<int16_t>(*cell, 2);
    if (outField == 0)
        return true;
    const int16_t steps = cv_Get<int16_t>(*cell, 6);
    // The step count is read from the cell, so it is bounded before it serves as an offset. With
    // the limit of 5 steps, the last word read lies at 8 + 2 * 4 = 16.
    if (steps < 0 || steps > tp_kMaxPath)
        return false;
    for (int16_t i = 0; i < steps; ++i) {
        // Every field that is stepped through must itself be a subtable. With field 3, two steps
        // and the path 4, 7, field 3 is entered and the field becomes 4, then field 4 is entered
        // and the field becomes 7: the result is field 7 of the inner subtable.
        if (!VDatabaseAccess::Get().IsFieldSubTable(outProxy, outField))
            return false;
        VDB8ZTableProxy* sub = VDatabaseAccess::Get().GetSubTable(outProxy, outField);
        if (sub == nullptr)
            return false;
        outProxy = sub;
        outField = cv_Get<int16_t>(*cell, 8 + 2 * i);
    }
    return true;
}

// Decides between the two forms that the by-reference parsers accept: these kinds mean a table
// number, anything else is read as a pointer.
bool tp_IsNumericKind(uint8_t inKind)
{
    switch (inKind) {
        case CV_Real:
        case CV_Word:
        case CV_Long:
        case CV_Long8:
        case CV_Float:
            return true;
        default:
            return false;
    }
}

// The table and field a field pointer designates; false for a variable
// pointer or none.
bool tp_FieldPointer(const V8ZPointer* inPointer, int16_t& outTable, int16_t& outField)
{
    outTable = 0;
    outField = 0;
    // This test has to come first, because a variable pointer uses the same fName bytes for the
    // length and characters of its name, which would otherwise be taken for numbers.
    if (inPointer == nullptr || inPointer->IsVariablePointer())
        return false;
    pointeurrec record;
    inPointer->GetLegacyPointer(record);
    // A field pointer keeps the field number in the first two bytes of fName and the table number
    // in the next two. They are copied out because a byte array promises no alignment for a 16-bit
    // read.
    std::memcpy(&outField, record.fName, sizeof outField);
    std::memcpy(&outTable, record.fName + 2, sizeof outTable);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- tables

int ParseTableParam(runtime8zLink* inLink, int inNumber, int16_t& outTable, bool inRequired)
{
    int next = inNumber;
    const Cell* cell = tp_Cell(inLink, inNumber);
    // Only a token with field 0 is consumed. With default table 3 and inNumber 1, a reference to
    // table 7 gives 7 and returns 2, while a field reference or a plain value gives 3 and returns
    // 1, so that the caller reads that parameter itself.
    if (tp_IsFieldToken(cell) && cv_Get<int16_t>(*cell, 2) == 0) {
        outTable = cv_Get<int16_t>(*cell, 4);
        if (outTable == 0)
            outTable = tableparams::GetDefaultTable(inLink);
        next = inNumber + 1;
    } else {
        outTable = tableparams::GetDefaultTable(inLink);
    }
    // The check comes after next is settled: a table argument with an invalid number still counts
    // as read, and its table becomes 0. The default table goes through the same check.
    if (!tableparams::IsValidTable(inLink, outTable))
        outTable = 0;
    if (inRequired && outTable == 0)
        SyntaxError(inLink != nullptr ? inLink->fBlock : nullptr, 5);
    return next;
}

int ParseFirstTableParam(runtime8zLink* inLink, int16_t& outTable, bool inRequired)
{
    return ParseTableParam(inLink, 1, outTable, inRequired);
}

// Unlike ParseTableParam, this neither falls back on the default table nor looks the number up in
// the database, so true only means that the number is above 0.
bool GetTableParam(runtime8zLink* inLink, int inNumber, int16_t& outTable, bool inRequired)
{
    outTable = 0;
    bool ok = false;
    const Cell* cell = tp_Cell(inLink, inNumber);
    if (tp_IsFieldToken(cell)) {
        outTable = cv_Get<int16_t>(*cell, 4);
        if (outTable == 0)
            outTable = tp_BlockTable(inLink);
        // A field reference fails here but leaves its table in outTable, so a caller can still use
        // that number after a false result.
        ok = cv_Get<int16_t>(*cell, 2) == 0 && outTable > 0;
    }
    if (!ok && inRequired)
        SyntaxError(inLink != nullptr ? inLink->fBlock : nullptr, 17);
    return ok;
}

// ---------------------------------------------------------------- fields

bool GetFieldOrTableParam(runtime8zLink* inLink, int inNumber, VDB8ZTableProxy*& outProxy, int16_t& outField,
                          bool inRequired)
{
    const bool ok = tp_Resolve(inLink, inNumber, outProxy, outField);
    if (!ok && inRequired)
        SyntaxError(inLink != nullptr ? inLink->fBlock : nullptr, 5);
    return ok;
}

bool GetFieldParam(runtime8zLink* inLink, int inNumber, VDB8ZTableProxy*& outProxy, int16_t& outField,
                   bool inRequired)
{
    // A table resolves with field 0, so the extra test is what turns a table argument away. In
    // that case outProxy still holds the table although the result is false.
    const bool ok = tp_Resolve(inLink, inNumber, outProxy, outField) && outField != 0;
    if (!ok && inRequired)
        SyntaxError(inLink != nullptr ? inLink->fBlock : nullptr, 2);
    return ok;
}

bool GetTableOrSubTableParam(runtime8zLink* inLink, int inNumber, VDB8ZTableProxy*& outProxy, bool inRequired)
{
    int16_t field = 0;
    if (!tp_Resolve(inLink, inNumber, outProxy, field)) {
        if (inRequired)
            SyntaxError(inLink != nullptr ? inLink->fBlock : nullptr, 5);
        return false;
    }
    if (field == 0)
        return true;
    VDB8ZTableProxy* sub =
        VDatabaseAccess::Get().IsFieldSubTable(outProxy, field) ? VDatabaseAccess::Get().GetSubTable(outProxy, field) : nullptr;
    // The proxy is overwritten even when the field is no subtable, so the caller gets null and not
    // the parent table. A failure inside tp_Resolve, by contrast, may leave the proxy it had
    // reached.
    outProxy = sub;
    if (sub == nullptr && inRequired)
        SyntaxError(inLink != nullptr ? inLink->fBlock : nullptr, 6);
    return sub != nullptr;
}

// There is no flag to make the argument optional: every failure, from a cell that is no token to a
// subtable that cannot be obtained, ends in error 6.
VDB8ZTableProxy* GetSubTableParam(runtime8zLink* inLink, int inNumber)
{
    VDB8ZTableProxy* proxy = nullptr;
    int16_t field = 0;
    if (tp_Resolve(inLink, inNumber, proxy, field) && field != 0 && VDatabaseAccess::Get().IsFieldSubTable(proxy, field))
        if (VDB8ZTableProxy* sub = VDatabaseAccess::Get().GetSubTable(proxy, field))
            return sub;
    SyntaxError(inLink != nullptr ? inLink->fBlock : nullptr, 6);
    return nullptr;
}

VDBTableContext* GetSubTableContextParam(runtime8zLink* inLink, int inNumber)
{
    VDB8ZTableProxy* sub = GetSubTableParam(inLink, inNumber);
    // When the subtable is null, GetSubTableParam has already raised its error. A missing base
    // context gives null without raising one here.
    VDBBaseContext* base = sub != nullptr ? tp_BaseContext(inLink) : nullptr;
    return base != nullptr ? VDatabaseAccess::Get().GetTableContext(base, sub, true) : nullptr;
}

int ParseFieldByRefParam(runtime8zLink* inLink, int inNumber, VDB8ZTableProxy*& outProxy, int16_t& outField)
{
    outProxy = nullptr;
    outField = 0;
    // The kind of the first parameter fixes how many are consumed. For parameters 2 and 3 holding
    // 5 and 8, this looks up table 5, gives field 8 and returns 4; a pointer at parameter 2
    // returns 3. The count does not depend on whether the table was found.
    if (tp_IsNumericKind(GetParamKind(inLink, inNumber))) {
        const int16_t table = GetShortParam(inLink, inNumber);
        outField = GetShortParam(inLink, inNumber + 1);
        outProxy = tableparams::TableProxy(inLink, table);
        // The field is cleared along with a table that was not found, so the caller never gets a
        // field number without its proxy. The field number itself is not checked against the
        // table.
        if (outProxy == nullptr)
            outField = 0;
        return inNumber + 2;
    }
    VRefPtr<V8ZPointer> pointer;
    GetPointerParam(inLink, inNumber, pointer);
    int16_t table = 0, field = 0;
    if (tp_FieldPointer(pointer.Get(), table, field)) {
        outProxy = tableparams::TableProxy(inLink, table);
        outField = outProxy != nullptr ? field : 0;
    }
    return inNumber + 1;
}

int ParseTableByRefParam(runtime8zLink* inLink, int inNumber, VDB8ZTableProxy*& outProxy)
{
    outProxy = nullptr;
    if (tp_IsNumericKind(GetParamKind(inLink, inNumber))) {
        outProxy = tableparams::TableProxy(inLink, GetShortParam(inLink, inNumber));
        return inNumber + 1;
    }
    VRefPtr<V8ZPointer> pointer;
    GetPointerParam(inLink, inNumber, pointer);
    // A pointer to a field is accepted too: its table is used and the field number is dropped.
    int16_t table = 0, field = 0;
    if (tp_FieldPointer(pointer.Get(), table, field))
        outProxy = tableparams::TableProxy(inLink, table);
    return inNumber + 1;
}

uint8_t GetCVKindForField(VDBLanguageContext* inContext, VDB8ZTableProxy* inProxy, int16_t inField,
                          int16_t& outLength)
{
    int16_t length = 0;
    uint8_t kind = VDatabaseAccess::Get().GetFieldKind(inProxy, inField, &length);
    outLength = length;
    // Without a context or its services the language is taken to be Unicode, so the string kinds
    // then become CV_StrUnicode with length 0.
    bool unicode = true;
    if (VDBLanguageServices* services = inContext != nullptr ? inContext->GetServices() : nullptr)
        unicode = services->IsUnicode();
    switch (kind) {
        case CV_Alpha:
        case CV_Text:
        case CV_StrVar:
        case CV_StrUnicode:
            if (unicode) {
                outLength = 0;
                return CV_StrUnicode;
            }
            if (kind == CV_Alpha) {
                // Outside Unicode, an alpha field with no declared length gets 32, while a
                // declared length of, say, 20 is kept. The other string kinds keep both their kind
                // and the length that was read.
                if (outLength == 0)
                    outLength = 32;
                return CV_StrVar;
            }
            return kind;
        case CV_Real:
        case CV_Float:
            outLength = 0;
            return CV_Real;
        default:
            return kind;
    }
}

// ---------------------------------------------------------------- sorts

bool ParseSortLines(runtime8zLink* inLink, int inNumber, VSortLines& ioSortLines, bool* outAsterisk)
{
    calcblock* block = inLink != nullptr ? inLink->fBlock : nullptr;
    if (outAsterisk != nullptr)
        *outAsterisk = false;
    // A null link gives a count of 0, so the loop is skipped; that is why the body can use inLink
    // without a test. The call also returns true with nothing added when inNumber lies past the
    // last parameter.
    const int count = inLink != nullptr ? inLink->fParameterCount : 0;
    int i = inNumber;
    while (i <= count) {
        VDB8ZTableProxy* proxy = nullptr;
        int16_t field = 0;
        if (!tp_Resolve(inLink, i, proxy, field) || field == 0) {
            // The asterisk is accepted only as the very last parameter and only from a caller that
            // passed outAsterisk; elsewhere it raises error 48 like any other parameter that is
            // not a field.
            if (outAsterisk != nullptr && i == count && tp_Operator(inLink, i) == stmultiplie) {
                *outAsterisk = true;
                return true;
            }
            SyntaxError(block, 48);
            return false;
        }
        bool ascending = true;
        VString path;
        int next = i + 1;
        const int op = tp_Operator(inLink, i + 1);
        if (op >= 0) {
            // Another operator is left unread, so the next round meets it at i + 1. For field,
            // '>', field, '*' the index goes 1, 3, 4: the second field sees '*' but does not
            // consume it, and the round at 4 accepts it as the end.
            if (op == stinf || op == stsup) {
                ascending = op == stsup;
                next = i + 2;
            }
        } else if (inLink->fCommandNumber != 49 && i + 1 <= count) {
            const VOptParam pathRead = GetStringOptParam(inLink, i + 1, path);
            if (pathRead.Failed())
                return false;
            // If no path was read and nothing failed, next stays at i + 1 and the same parameter
            // is tried as a field in the next round. For field, path, '<' the direction is found
            // at i + 2 and the index moves on by 3.
            if (pathRead) {
                const int after = tp_Operator(inLink, i + 2);
                next = i + 2;
                if (after == stinf || after == stsup) {
                    ascending = after == stsup;
                    next = i + 3;
                }
            }
        }
        // Counted before adding, so a list of 30 lines is allowed and the next one raises error
        // 25. Lines added before any error stay in ioSortLines.
        if (VDatabaseAccess::Get().CountSortLines(ioSortLines) >= tp_kMaxSortLevels) {
            SyntaxError(block, 25);
            return false;
        }
        if (!VDatabaseAccess::Get().AddSortLine(ioSortLines, proxy, field, ascending, path, -1)) {
            SyntaxError(block, 18);
            return false;
        }
        i = next;
    }
    return true;
}

}  // namespace ovak

namespace ovak {

void returnTablePointer(runtime8zLink* inLink, VDB8ZTableProxy* inTable)
{
    returnFieldPointer(inLink, inTable, 0);
}
void returnFieldPointer(runtime8zLink* inLink, VDB8ZTableProxy* inTable, int16_t inField)
{
    // AdoptRef takes over the reference that the creation returned, so it is released when this
    // function ends, after returnPointer has run. A null table is written as table number 0.
    VRefPtr<V8ZPointer> pointer =
        AdoptRef(V8ZPointer::CreateFieldPointer(inTable != nullptr ? VDatabaseAccess::Get().GetTableNumber(inTable) : 0, inField));
    returnPointer(inLink, pointer.Get());
}

}  // namespace ovak

// ---------------------------------------------------------------- helpers

namespace ovak::tableparams {

V8ZDatabase* Database(runtime8zLink* inLink) { return DatabaseOf(runtime8zLink::LanguageContextOf(inLink)); }

// The host database serves both when the context has no base context and when that base context
// has no database.
V8ZDatabase* DatabaseOf(VDBLanguageContext* inContext)
{
    VDBBaseContext* base = tp_BaseContextOf(inContext);
    const VDatabaseAccess& access = VDatabaseAccess::Get();
    if (V8ZDatabase* database = base != nullptr ? access.GetContextDatabase(base) : nullptr)
        return database;
    return access.GetHostDatabase();
}

VDB8ZTableProxy* TableProxy(runtime8zLink* inLink, int16_t inTable)
{
    return VDatabaseAccess::Get().GetTable(Database(inLink), inTable);
}

bool IsValidTable(runtime8zLink* inLink, int16_t inTable) { return TableProxy(inLink, inTable) != nullptr; }

// The outputs are left untouched on false. For a field with a subtable path the number given is
// the outermost field, since the path is not followed.
bool PeekFieldToken(runtime8zLink* inLink, int inNumber, int16_t& outTable, int16_t& outField)
{
    const Cell* cell = tp_Cell(inLink, inNumber);
    if (!tp_IsFieldToken(cell))
        return false;
    outField = cv_Get<int16_t>(*cell, 2);
    outTable = cv_Get<int16_t>(*cell, 4);
    return true;
}

bool IsTableParam(runtime8zLink* inLink, int inNumber, int16_t* outTable)
{
    int16_t table = 0, field = 0;
    if (!PeekFieldToken(inLink, inNumber, table, field) || field != 0)
        return false;
    *outTable = table;
    return true;
}

bool IsFieldParam(runtime8zLink* inLink, int inNumber, int16_t* outTable, int16_t* outField)
{
    int16_t table = 0, field = 0;
    if (!PeekFieldToken(inLink, inNumber, table, field) || field <= 0)
        return false;
    *outTable = table != 0 ? table : tp_BlockTable(inLink);
    *outField = field;
    return true;
}

bool GetTableFieldParam(runtime8zLink* inLink, int inNumber, bool inRequired, int16_t* outTable, int16_t* outField)
{
    VDB8ZTableProxy* proxy = nullptr;
    int16_t field = 0;
    // The flag is false so that GetFieldParam stays silent; error 2 is then raised once below,
    // whether the field did not resolve or lies in a subtable.
    if (GetFieldParam(inLink, inNumber, proxy, field, false) && !VDatabaseAccess::Get().IsSubTableProxy(proxy)) {
        *outTable = VDatabaseAccess::Get().GetTableNumber(proxy);
        *outField = field;
        return true;
    }
    *outTable = 0;
    *outField = 0;
    if (inRequired)
        SyntaxError(inLink != nullptr ? inLink->fBlock : nullptr, 2);
    return false;
}

int16_t GetDefaultTable(runtime8zLink* inLink)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    return context != nullptr ? context->GetDefaultTable(tp_BaseContext(inLink)) : 0;
}

// Without a language context the call does nothing, and GetDefaultTable then gives 0. Both pass
// the current base context along with the request, so the two calls must agree on it for the table
// to be found again.
void SetDefaultTable(runtime8zLink* inLink, int16_t inTable)
{
    if (VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink))
        context->SetDefaultTable(inTable, tp_BaseContext(inLink));
}

}  // namespace ovak::tableparams
