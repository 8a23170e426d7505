// Fields of the current record in interpreted code: a field token read as an
// operand, a field as an assignment target (whole value, element index in
// braces or character index), field and table tokens bound as reference
// arguments of commands, and pointers to fields. The table and the record
// come from the process's table contexts, through the database calls.
#include <cstring>

#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDatabaseCalls.h"
#include "interpreter/run/VExpressionEvaluator.h"
#include "language/definition/VSyntTable.h"
#include "values/context/VLanguageErrors.h"
#include "values/calling/VCommandParams.h"
#include "values/context/V8ZPointer.h"

namespace {

using Cell = champvar_template<256>;
using ovak::GetDatabaseCalls;

// Errors of a field store: position outside, field not assignable, any
// other failure of the record.
constexpr int fa_kErrOutOfRange = 53;
constexpr int fa_kErrNotAssignable = 18;
constexpr int fa_kErrStore = 54;
constexpr int fa_kErrNoMemory = -108;
constexpr int fa_kErrPointerToMember = -10717;

int16_t fa_Get16(const uint8_t* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void fa_Undefined(Cell* c)
{
    c->fKind = CV_Undefined;
    c->fSpare = 0;
}

// The bytes of a field token: kind, sub-kind, field, table, path count and
// the path (at most five entries, as the token reader bounds it).
size_t fa_TokenBytes(const uint8_t* inToken)
{
    int16_t count = fa_Get16(inToken + 6);
    if (count < 0)
        count = 0;
    if (count > 5)
        count = 5;
    return 8 + 2 * size_t(count);
}

}   // namespace

void calculLink::ReadField(const champoper* inToken, Cell* outValue)
{
    fa_Undefined(outValue);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(inToken);
    const ovak::V8ZDatabaseCalls& db = GetDatabaseCalls();
    ovak::VDB8ZTableProxy* table = nullptr;
    short field = 0;
    if (db.fResolveFieldToken != nullptr &&
        db.fResolveFieldToken(bytes, fBlock != nullptr ? fBlock->fTable : 0, fContext, &table, &field) && field != 0) {
        if (db.fReadField(table, field, outValue, fContext) == ovak::kFieldCall_BlobRefused) {
            syntax(fa_kErrNoMemory);
            return;
        }
        outValue->fSpare = 0;
    }
    ApplyMembers(outValue);
    ApplyCharacterReference(outValue);
}

void calculLink::AssignField()
{
    // The target token is current: resolve it now, its bytes stay in the formula.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(fToken);
    const int16_t field = fa_Get16(bytes + 2);
    int16_t table = fa_Get16(bytes + 4);
    if (table == 0 && fBlock != nullptr)
        table = fBlock->fTable;
    AssignFieldTarget(table, field, bytes);
}

void calculLink::AssignFieldTarget(int16_t inTable, int16_t inField, const uint8_t* inToken)
{
    fTargetIsField = false;
    int32_t element = -1, charIndex = -1;
    if (PeekKind() == leftbracket) {
        Next();
        if (!ReadIndex(&element))
            return;
    }
    Cell value;
    if (!ReadAssignedValue(&charIndex, &value))
        return;
    const ovak::V8ZDatabaseCalls& db = GetDatabaseCalls();
    ovak::VDB8ZTableProxy* proxy = nullptr;
    short field = 0;
    bool resolved = false;
    if (inToken != nullptr) {
        resolved =
            db.fResolveFieldToken != nullptr && db.fResolveFieldToken(inToken, inTable, fContext, &proxy, &field);
    } else {
        proxy = db.fTableOfContext != nullptr ? db.fTableOfContext(fContext, inTable) : nullptr;
        field = inField;
        resolved = proxy != nullptr;
    }
    if (!resolved || field == 0) {
        DisposeCV(&value);   // a table, or a table that no longer exists: nothing is stored
        return;
    }
    int err = 0;
    if (element != -1)
        err = db.fWriteFieldCharacter(proxy, field, element + 1, value, fContext);
    else if (charIndex != -1)
        err = db.fWriteFieldCharacter(proxy, field, charIndex, value, fContext);
    else
        err = db.fWriteField(proxy, field, &value, fContext);
    DisposeCV(&value);
    if (err == ovak::kFieldCall_OK)
        return;
    syntax(err == ovak::kFieldCall_OutOfRange ? fa_kErrOutOfRange
           : err == ovak::kFieldCall_BadKind  ? fa_kErrNotAssignable
                                              : fa_kErrStore);
}

bool calculLink::BindFieldArgument(uint8_t inType, const champoper* inToken, Cell* outSlot)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(inToken);
    const bool isTable = fa_Get16(bytes + 2) == 0;
    bool fits = false;
    switch (inType) {
        case ovak::kSynt_Field:
        case ovak::kSynt_FieldOnly:
        case ovak::kSynt_VariableOrField:
        case ovak::kSynt_VariableFieldOrParam:
            fits = !isTable;
            break;
        case ovak::kSynt_TableOrField:
            fits = true;
            break;
        case ovak::kSynt_Table:
            fits = isTable;
            break;
        default:
            fits = false;
            break;
    }
    if (!fits)
        return false;
    // The reference cell holds the token's bytes after its kind byte: the
    // field at +2, the table at +4, the subtable path from +6.
    std::memset(outSlot, 0, 16);
    outSlot->fKind = xcritere;
    std::memcpy(reinterpret_cast<uint8_t*>(outSlot) + 2, bytes + 2, fa_TokenBytes(bytes) - 2);
    return true;
}

void calculLink::MakeFieldPointer(const champoper* inToken, Cell* outValue)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(inToken);
    int16_t field = fa_Get16(bytes + 2);
    int16_t table = fa_Get16(bytes + 4);
    if (table == 0 && fBlock != nullptr)
        table = fBlock->fTable;
    const uint8_t next = PeekKind();
    if (next == tokenMember || next == tokenLeftSubscript) {
        syntax(fa_kErrPointerToMember);
        return;
    }
    // A field pointer: field number at offset 2, table number at offset 4.
    pointeurrec record{};
    record.fIsVariable = 0;
    std::memcpy(record.fName, &field, 2);
    std::memcpy(record.fName + 2, &table, 2);
    V8ZPointer* pointer = V8ZPointer::CreateFromLegacy(record);
    if (pointer == nullptr) {
        fa_Undefined(outValue);   // a pointer to no table is the nil pointer
        return;
    }
    outValue->fKind = CV_Pointer;
    outValue->fSpare = 0;
    cv_Set(*outValue, kCVOffPayload, pointer);   // the cell owns the count
}

void calculLink::ReadThroughFieldPointer(const unsigned char* inRecordName, Cell* ioValue)
{
    const int16_t field = fa_Get16(inRecordName);
    const int16_t table = fa_Get16(inRecordName + 2);
    if (field == 0)
        return;   // a table pointer is not dereferenced by an operand
    const ovak::V8ZDatabaseCalls& db = GetDatabaseCalls();
    ovak::VDB8ZTableProxy* proxy = db.fTableOfContext != nullptr ? db.fTableOfContext(fContext, table) : nullptr;
    Cell value;
    fa_Undefined(&value);
    if (proxy != nullptr && db.fReadField(proxy, field, &value, fContext) == ovak::kFieldCall_BlobRefused) {
        syntax(fa_kErrNoMemory);
        return;
    }
    value.fSpare = 0;
    DisposeCV(ioValue);
    *ioValue = value;
}
