// The field of the current record as the language reads and writes it (see
// VDBFieldAccess.h): a field reference resolved against the structure, then
// the process's table context of that table and its current record.
#include "database/VDBFieldAccess.h"

#include <cstring>

#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBTableContext.h"
#include "values/context/VDBLanguageContext.h"
#include "values/Conversions.h"

using ovak::V8ZDatabase;
using ovak::VDB8ZTableProxy;

namespace {

using Cell = champvar_template<256>;

// Kept in step with the record layer: the value is converted to the field's
// kind; the record takes the value's storage (hand-over).
constexpr uint32_t fa_kConvert = 4;
constexpr uint32_t fa_kHandOver = 2;

VDBRecord* fa_CurrentRecord(VDB8ZTableProxy* inTable, VDBLanguageContext* inContext)
{
    if (inTable == nullptr || inContext == nullptr)
        return nullptr;
    // Looked up on the parent owner, just as DatabaseOf does, so records and structure come from
    // the same base context.
    VDBBaseContext* base = db_GetBaseContext(inContext->GetParentOwner());
    if (base == nullptr)
        return nullptr;
    VDBTableContext* table = base->GetTableContext(inTable, true);
    return table != nullptr ? table->GetCurrentRecord() : nullptr;
}

// Copied byte by byte because a token gives no alignment guarantee; the bytes are taken in the
// machine's own order.
int16_t fa_Get16(const uint8_t* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

}  // namespace

// Walks down from a table through its subtables. With inField 3, inLevel 2 and inSubfields {4, 1},
// field 3 leads to a subtable, its field 4 to the next one, and the result is that table with
// field 1. If a step finds no table, the outputs are null and 0.
void convcrit2(short inTable, short inField, short inLevel, const short (&inSubfields)[5],
               VDB8ZTableProxy** outTable, short* outField, VDB8ZTableProxy* inDefaultTable, V8ZDatabase* inDatabase)
{
    VDB8ZTableProxy* table = inTable == 0 ? inDefaultTable
                                          : ovak::GetCritHandle(inDatabase != nullptr ? inDatabase
                                                                                     : ovak::db_GetHostDatabase(),
                                                                inTable);
    short field = table != nullptr ? inField : 0;
    // The clamp keeps the index inside the five subfields: 7 counts as 5, -1 as 0.
    const short levels = inLevel < 0 ? 0 : inLevel > 5 ? 5 : inLevel;
    for (short i = 0; i < levels && table != nullptr; ++i) {
        // The step down needs the old field number, so the table is replaced before the field.
        table = ovak::GetCritHandle(table, field);
        field = table != nullptr ? inSubfields[i] : 0;
    }
    *outTable = table;
    *outField = field;
}

// ioCell must already be a built cell, since its old content is disposed. With inKeepKind the
// value is converted to the cell's present kind; otherwise numbers come back as Real, and Alpha or
// StrVar as Text.
int movecrit(VDB8ZTableProxy* inTable, short inField, Cell* ioCell, VDBLanguageContext* inContext, bool inKeepKind)
{
    VDBRecord* record = fa_CurrentRecord(inTable, inContext);
    if (record == nullptr) {
        DisposeCV(ioCell);
        BuildEmptyCV(CV_Undefined, 0, ioCell);
        return kDBRec_NullRecord;
    }
    Cell value;
    BuildEmptyCV(CV_Undefined, 0, &value);
    const int err = record->GetFieldValue(inField, false, &value);
    if (err != kDBRec_OK) {
        DisposeCV(&value);
        // With inKeepKind a failed read leaves the caller's cell as it was, whereas a missing
        // record empties it in both modes.
        if (!inKeepKind) {
            DisposeCV(ioCell);
            BuildEmptyCV(CV_Undefined, 0, ioCell);
        }
        return err;
    }
    if (inKeepKind) {
        // If this conversion fails, the value is stored in its own kind and the result is still
        // kDBRec_OK.
        if (ioCell->fKind != CV_Undefined && ioCell->fKind != 12 && ioCell->fKind != value.fKind) {
            Cell converted;
            BuildEmptyCV(CV_Undefined, 0, &converted);
            if (copycv_adjustetype_uninitialized(&value, &converted, ioCell->fKind, 0, 0)) {
                DisposeCV(&value);
                // The old content goes first; the assignment then passes the storage on, so the
                // local cell is not disposed.
                DisposeCV(ioCell);
                *ioCell = converted;
                return kDBRec_OK;
            }
            DisposeCV(&converted);
        }
        DisposeCV(ioCell);
        *ioCell = value;
        return kDBRec_OK;
    }
    DisposeCV(ioCell);
    if (value.fKind != CV_Real && IsNumericalKind(value.fKind)) {
        double d = 0;
        (void)CVToReal(value, &d, false);
        DisposeCV(&value);
        BuildEmptyCV(CV_Real, 0, ioCell);
        cv_Set(*ioCell, kCVOffPayload, d);
        return kDBRec_OK;
    }
    if (value.fKind == CV_Alpha || value.fKind == CV_StrVar) {
        Cell text;
        BuildEmptyCV(CV_Undefined, 0, &text);
        if (copycv_adjustetype_uninitialized(&value, &text, CV_Text, 0, 0)) {
            DisposeCV(&value);
            *ioCell = text;
            return kDBRec_OK;
        }
        // A failed conversion to Text falls through, and the value is returned in its original
        // kind.
        DisposeCV(&text);
    }
    *ioCell = value;
    return kDBRec_OK;
}

int setcrit(VDB8ZTableProxy* inTable, short inField, const Cell* inCell, VDBLanguageContext* inContext)
{
    // Tested before the record, so field 0 succeeds even without a current record; setcritchar
    // refuses it instead.
    if (inField == 0)
        return kDBRec_OK;
    VDBRecord* record = fa_CurrentRecord(inTable, inContext);
    if (record == nullptr || inCell == nullptr)
        return kDBRec_NoSuchField;
    // The record gets a copy of its own: the caller keeps its cell.
    Cell copy;
    BuildEmptyCV(CV_Undefined, 0, &copy);
    if (!copycv(inCell, &copy))
        return kDBRec_NoValue;
    // The record takes over the copy's storage, hence no DisposeCV here.
    return record->SetFieldValue(inField, &copy, fa_kConvert | fa_kHandOver);
}

int setcritchar(VDB8ZTableProxy* inTable, short inField, int32_t inPosition, const Cell& inValue,
                VDBLanguageContext* inContext)
{
    VDBRecord* record = fa_CurrentRecord(inTable, inContext);
    if (record == nullptr || inField == 0)
        return kDBRec_NoSuchField;
    return record->SetFieldIndexedValue(inField, inPosition, inValue, true);
}

namespace ovak::dbfield {

V8ZDatabase* DatabaseOf(VDBLanguageContext* inContext)
{
    VDBBaseContext* base = inContext != nullptr ? db_GetBaseContext(inContext->GetParentOwner()) : nullptr;
    if (base != nullptr && base->GetDatabase() != nullptr)
        return base->GetDatabase();
    return db_GetHostDatabase();
}

// Reads 16-bit numbers from the token: field at byte 2, table at 4, level at 6, subfields from 8.
// The token must therefore hold 8 + 2 * level bytes, at most 18.
bool ResolveFieldToken(const uint8_t* inToken, int16_t inDefaultTable, VDBLanguageContext* inContext,
                       VDB8ZTableProxy** outTable, short* outField)
{
    *outTable = nullptr;
    *outField = 0;
    V8ZDatabase* db = DatabaseOf(inContext);
    const int16_t field = fa_Get16(inToken + 2);
    const int16_t table = fa_Get16(inToken + 4);
    int16_t level = fa_Get16(inToken + 6);
    // Refused here, before the level can drive reads past the path, rather than clamped as in
    // convcrit2.
    if (level < 0 || level > 5)
        return false;
    short path[5] = {0, 0, 0, 0, 0};
    for (int16_t i = 0; i < level; ++i)
        path[i] = fa_Get16(inToken + 8 + 2 * i);
    // Without a positive default table, a token whose table is 0 resolves to nothing and the call
    // returns false.
    VDB8ZTableProxy* defaultTable = inDefaultTable > 0 ? GetCritHandle(db, inDefaultTable) : nullptr;
    convcrit2(table, field, level, path, outTable, outField, defaultTable, db);
    return *outTable != nullptr;
}

}  // namespace ovak::dbfield
