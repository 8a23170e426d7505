// Field access of the records of table contexts: conversions between the
// engine's value objects and the language's value cells, the marks of the
// entry cycle and the field stamps, and the null record's empty answers.
#include "database/detail/VDBRecord_db8z.h"

#include <memory>
#include <vector>

#include "database/VDB8ZTableProxy.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VTime.h"
#include "platform/engine/DB8Z.h"
#include "values/Conversions.h"

using namespace ovak;

namespace {

// Flag bit by which a caller gives up the value it passes to a setter. Cells are then emptied
// through dbrec_Dispose and value objects are deleted, on failure as well as on success. Without
// the bit the caller keeps the value.
constexpr uint32_t kDBRec_HandOver = 2;

// The field is one the proxy of the context defines (engine field count
// when the context has no proxy).
bool dbrec_IsValidField(const VDBTableContext* inContext, const CDB8ZRecord* inRecord, int16_t inField)
{
    // With a proxy, a number inside 1..GetFieldCount can still be refused, because FieldExists has
    // the last word. The range is tested first, so FieldExists is not asked about numbers outside
    // it.
    VDB8ZTableProxy* proxy = inContext != nullptr ? inContext->GetTableProxy() : nullptr;
    if (proxy != nullptr)
        return inField >= 1 && inField <= proxy->GetFieldCount() && proxy->FieldExists(inField);
    return inRecord != nullptr && inField >= 1 && inField <= inRecord->GetTable()->CountFields();
}

unsigned char dbrec_FieldKind(const VDBTableContext* inContext, int16_t inField, short* outLength)
{
    VDB8ZTableProxy* proxy = inContext != nullptr ? inContext->GetTableProxy() : nullptr;
    return VDB8ZTableProxy::GetFieldKind(proxy, inField, outLength, true);
}

void dbrec_Dispose(champvar_template<256>* ioValue, uint32_t inFlags)
{
    // The cell is rebuilt as an empty undefined one after effcv, so the caller is left with a
    // well-formed cell that can be cleared again or reused.
    if ((inFlags & kDBRec_HandOver) != 0 && ioValue != nullptr) {
        effcv(ioValue);
        BuildEmptyCV(CV_Undefined, 0, ioValue);
    }
}

}  // namespace

// ====================================================================== engine record

VDBRecord_db8z::VDBRecord_db8z(VDBTableContext* inTableContext, CDB8ZRecord* inRecord)
    : VDBRecord(inTableContext), fRecord(inRecord), fIsOrWasNew(inRecord != nullptr && inRecord->IsNew())
{
}

VDBRecord_db8z::~VDBRecord_db8z() = default;

// Points this object at another engine record. The cycle marks and touch counts belong to the
// previous record and must go with it, so a stamp read before a rebind can't be compared with one
// read after. fIsOrWasNew is a snapshot taken here, whereas IsNewRecord asks the engine each time.
void VDBRecord_db8z::Rebind(CDB8ZRecord* inRecord)
{
    fRecord = VRefPtr<CDB8ZRecord>(inRecord);
    fIsOrWasNew = inRecord != nullptr && inRecord->IsNew();
    fModifiedInCycle.clear();
    fTouches.clear();
}

// Common entry of the field accessors: checks the field number, then fetches the engine's value
// object. The pointer is borrowed from the record and must be neither deleted nor changed, which
// is why the writers below work on a clone. A valid field for which the engine gives no object
// answers kDBRec_NoValue, which differs from an object whose IsNull is true.
int VDBRecord_db8z::_GetFieldValue(int16_t inField, const VValueSingle** outValue) const
{
    *outValue = nullptr;
    if (!dbrec_IsValidField(GetOwnerTableContext(), fRecord.Get(), inField))
        return kDBRec_NoSuchField;
    *outValue = fRecord->GetFieldValue(inField);
    return *outValue != nullptr ? kDBRec_OK : kDBRec_NoValue;
}

// Single way into the engine for the value writers. It does not mark the field; the callers do
// that, since they also mark after failures that never reach this call.
int VDBRecord_db8z::_Store(int16_t inField, const VValueSingle& inValue)
{
    // Must stay in scope across the engine call, so that an error raised by a refused write is
    // dropped and the caller sees only the returned code.
    StErrorDrop dropped;
    VError err = fRecord->SetFieldValue(inField, inValue);
    // A refused kind is this layer's -2, not an engine failure to report.
    return err == VE_OK ? kDBRec_OK : kDBRec_BadKind;
}

// Records a write attempt in two places with different lifetimes: the cycle mark can be taken back
// by SetFieldModifiedInCycle, while the touch count only grows until Rebind.
void VDBRecord_db8z::_MarkAndTouch(int16_t inField)
{
    fModifiedInCycle.insert(inField);
    TouchField(inField);
}

void VDBRecord_db8z::TouchField(int16_t inField) { ++fTouches[inField]; }

// The cell is filled in every case: with the converted value, or with an empty undefined cell on
// failure. Conversion codes are returned as they are, so kCV_OK and kDBRec_OK have to remain the
// same number.
int VDBRecord_db8z::GetFieldValue(int16_t inField, bool /*inForUpdate*/, champvar_template<256>* outValue)
{
    const VValueSingle* value = nullptr;
    int err = _GetFieldValue(inField, &value);
    if (err == kDBRec_OK)
        err = VValueToCV(*value, outValue);
    if (err != kDBRec_OK)
        BuildEmptyCV(CV_Undefined, 0, outValue);
    return err;
}

int VDBRecord_db8z::GetOldFieldValue(int16_t inField, champvar_template<256>* outValue)
{
    // The current value is fetched only to check the field. The pointer is then replaced by the
    // old value, which may be null on its own and then answers kDBRec_NoValue.
    const VValueSingle* value = nullptr;
    int err = _GetFieldValue(inField, &value);
    if (err == kDBRec_OK)
        value = fRecord->GetOldFieldValue(inField);
    if (err == kDBRec_OK)
        err = value != nullptr ? VValueToCV(*value, outValue) : kDBRec_NoValue;
    if (err != kDBRec_OK)
        BuildEmptyCV(CV_Undefined, 0, outValue);
    return err;
}

// Writes a cell in up to two conversions: directly into a clone of the field's value, then, if the
// kinds don't fit, through a cell adjusted to the field's kind and length. An unknown field leaves
// no mark. Past that check the field is marked and touched whatever the outcome, so a moved stamp
// does not prove that the value changed.
int VDBRecord_db8z::SetFieldValue(int16_t inField, champvar_template<256>* ioValue, uint32_t inFlags)
{
    const VValueSingle* current = nullptr;
    int err = _GetFieldValue(inField, &current);
    if (err != kDBRec_OK) {
        dbrec_Dispose(ioValue, inFlags);
        return err;
    }
    // No cell given: nothing is stored, yet the field counts as touched.
    if (ioValue == nullptr) {
        _MarkAndTouch(inField);
        return kDBRec_NoValueGiven;
    }
    // The clone supplies an object of the field's own kind to convert into. As the engine's object
    // is left alone, a failed conversion keeps the stored value intact.
    std::unique_ptr<VValueSingle> target(current->Clone());
    err = target != nullptr ? CVToVValue(*ioValue, *target) : kCV_NoMemory;
    if (err == kCV_BadKind && target != nullptr) {
        // Another kind: convert the cell to the field's kind first.
        short length = 0;
        unsigned char kind = dbrec_FieldKind(GetOwnerTableContext(), inField, &length);
        champvar_template<256> adjusted;
        BuildEmptyCV(CV_Undefined, 0, &adjusted);
        // If the adjustment fails, err keeps kCV_BadKind from the first attempt. The adjusted cell
        // was built empty beforehand, so clearing it afterwards is valid in both cases.
        if (copycv_adjustetype_uninitialized(ioValue, &adjusted, kind, length, inFlags))
            err = CVToVValue(adjusted, *target);
        effcv(&adjusted);
    }
    if (err == kCV_OK) {
        // The clone of a null field starts out null; the flag is cleared so that the new content
        // is stored as a value.
        target->SetNull(false);
        err = _Store(inField, *target);
    }
    _MarkAndTouch(inField);
    dbrec_Dispose(ioValue, inFlags);
    return err;
}

int VDBRecord_db8z::GetFieldString(int16_t inField, bool /*inForUpdate*/, VString& outText)
{
    outText.Clear();
    const VValueSingle* value = nullptr;
    int err = _GetFieldValue(inField, &value);
    if (err != kDBRec_OK)
        return err;
    // No conversion takes place here: a number or date field answers kDBRec_BadKind. The null
    // record's version differs, as it converts its empty cell to text.
    if (value->GetValueKind() != VK_STRING)
        return kDBRec_BadKind;
    outText = static_cast<const VString&>(*value);
    return kDBRec_OK;
}

int VDBRecord_db8z::SetFieldString(int16_t inField, const VString& inText)
{
    const VValueSingle* value = nullptr;
    int err = _GetFieldValue(inField, &value);
    if (err != kDBRec_OK)
        return err;
    if (value->GetValueKind() != VK_STRING)
        return kDBRec_BadKind;
    err = _Store(inField, inText);
    _MarkAndTouch(inField);
    return err;
}

int VDBRecord_db8z::GetFieldStringLength(int16_t inField, int32_t* outLength, bool /*inByUnit*/)
{
    *outLength = 0;
    const VValueSingle* value = nullptr;
    int err = _GetFieldValue(inField, &value);
    if (err != kDBRec_OK)
        return err;
    if (value->GetValueKind() != VK_STRING)
        return kDBRec_BadKind;
    // Texts are UTF-16 throughout: the language counts the same units.
    *outLength = int32_t(static_cast<const VString&>(*value).GetLength());
    return kDBRec_OK;
}

// Narrows _GetFieldValue to blob fields. The kind test is what makes the static cast valid, and
// the blob stays borrowed from the record.
int VDBRecord_db8z::_GetBlobValue(int16_t inField, const VBlob** outBlob) const
{
    *outBlob = nullptr;
    const VValueSingle* value = nullptr;
    int err = _GetFieldValue(inField, &value);
    if (err != kDBRec_OK)
        return err;
    if (value->GetValueKind() != VK_BLOB)
        return kDBRec_BadKind;
    *outBlob = static_cast<const VBlob*>(value);
    return kDBRec_OK;
}

// Common end of the two whole-blob writers. They pass in the error of their own preparation: a
// failed one skips the store but still marks the field, and an engine refusal is reported as
// kDBRec_BlobRefused instead of the kind error _Store gives.
int VDBRecord_db8z::_StoreBlob(int16_t inField, VBlob& ioBlob, int inErr)
{
    if (inErr == kDBRec_OK) {
        ioBlob.SetNull(false);
        inErr = _Store(inField, ioBlob) == kDBRec_OK ? kDBRec_OK : kDBRec_BlobRefused;
    }
    _MarkAndTouch(inField);
    return inErr;
}

int VDBRecord_db8z::GetFieldBlobSize(int16_t inField, int32_t* outSize)
{
    *outSize = 0;
    const VBlob* blob = nullptr;
    int err = _GetBlobValue(inField, &blob);
    if (err != kDBRec_OK)
        return err;
    // Sizes beyond the signed 32-bit range are capped, not wrapped: a blob of 3,000,000,000 bytes
    // is reported as 2,147,483,647.
    VSize size = blob->GetSize();
    *outSize = size > VSize(INT32_MAX) ? INT32_MAX : int32_t(size);
    return kDBRec_OK;
}

int VDBRecord_db8z::SetFieldBlobSize(int16_t inField, int32_t inSize, bool inFill, uint8_t inFillByte)
{
    const VBlob* value = nullptr;
    int err = _GetBlobValue(inField, &value);
    if (err != kDBRec_OK)
        return err;
    if (inSize < 0) {
        _MarkAndTouch(inField);
        return kDBRec_BlobRefused;
    }
    std::unique_ptr<VValueSingle> copy(value->Clone());
    VBlob& blob = static_cast<VBlob&>(*copy);
    VSize oldSize = blob.GetSize();
    err = blob.SetSize(VSize(inSize)) == VE_OK ? kDBRec_OK : kDBRec_BlobRefused;
    // Only growth is filled, and only the added tail. Going from 10 to 16 bytes writes 6 fill
    // bytes at offset 10; shrinking, or keeping the size, writes none.
    if (err == kDBRec_OK && inFill && VSize(inSize) > oldSize) {
        std::vector<uint8_t> fill(VSize(inSize) - oldSize, inFillByte);
        if (blob.PutData(fill.data(), fill.size(), oldSize) != VE_OK)
            err = kDBRec_BlobRefused;
    }
    return _StoreBlob(inField, blob, err);
}

int VDBRecord_db8z::SetFieldBlobData(int16_t inField, const void* inBytes, int32_t inSize)
{
    const VBlob* value = nullptr;
    int err = _GetBlobValue(inField, &value);
    if (err != kDBRec_OK)
        return err;
    std::unique_ptr<VValueSingle> copy(value->Clone());
    VBlob& blob = static_cast<VBlob&>(*copy);
    // A null pointer is accepted with a size of 0, which empties the blob. A negative size, or a
    // null pointer with a positive size, is refused before the copy is changed.
    err = inSize >= 0 && (inSize == 0 || inBytes != nullptr) ? kDBRec_OK : kDBRec_BlobRefused;
    // Old content is dropped first, so that 10 bytes written over a 100-byte blob don't leave the
    // other 90 behind them.
    if (err == kDBRec_OK && blob.SetSize(0) != VE_OK)
        err = kDBRec_BlobRefused;
    if (err == kDBRec_OK && inSize > 0 && blob.PutData(inBytes, VSize(inSize), 0) != VE_OK)
        err = kDBRec_BlobRefused;
    return _StoreBlob(inField, blob, err);
}

// Lends the engine's own object, hence outCallerOwns false. The null record answers true for the
// objects it creates, so callers must test the flag before deleting.
int VDBRecord_db8z::GetFieldVValue(int16_t inField, bool /*inForUpdate*/, const VValueSingle** outValue,
                                   bool* outCallerOwns)
{
    *outCallerOwns = false;
    return _GetFieldValue(inField, outValue);
}

int VDBRecord_db8z::SetFieldVValue(int16_t inField, const VValueSingle* inValue, uint32_t inFlags)
{
    // Takes ownership before the first return, so a handed-over value is deleted on each path,
    // including an unknown field. The value must not be used by the caller afterwards.
    std::unique_ptr<const VValueSingle> handedOver((inFlags & kDBRec_HandOver) != 0 ? inValue : nullptr);
    if (inValue == nullptr)
        return kDBRec_NoValueGiven;
    const VValueSingle* current = nullptr;
    int err = _GetFieldValue(inField, &current);
    if (err != kDBRec_OK)
        return err;
    if (current->GetValueKind() == inValue->GetValueKind()) {
        err = _Store(inField, *inValue);
    } else {
        champvar_template<256> cell;
        BuildEmptyCV(CV_Undefined, 0, &cell);
        err = VValueToCV(*inValue, &cell);
        if (err == kCV_OK) {
            // SetFieldValue converts, marks and touches.
            return SetFieldValue(inField, &cell, kDBRec_HandOver | (inFlags & ~kDBRec_HandOver));
        }
        effcv(&cell);
    }
    _MarkAndTouch(inField);
    return err;
}

// Reads one byte or one character; indexes start at 1, so index 1 is blob offset 0. Out of range,
// the cell is still typed: an empty long for a blob, an empty string for a text.
int VDBRecord_db8z::GetFieldIndexedValue(int16_t inField, int32_t inIndex, champvar_template<256>* outValue,
                                         bool inByUnit)
{
    BuildEmptyCV(CV_Undefined, 0, outValue);
    const VValueSingle* value = nullptr;
    int err = _GetFieldValue(inField, &value);
    if (err != kDBRec_OK)
        return err;
    if (value->GetValueKind() == VK_BLOB) {
        BuildEmptyCV(CV_Long, 0, outValue);
        const VBlob& blob = static_cast<const VBlob&>(*value);
        if (inIndex < 1 || VSize(inIndex) > blob.GetSize())
            return kDBRec_OutOfRange;
        uint8_t byte = 0;
        if (blob.GetData(&byte, 1, VSize(inIndex) - 1) != VE_OK)
            return kDBRec_NoValue;
        cv_Set<int32_t>(*outValue, kCVOffPayload, byte);
        return kDBRec_OK;
    }
    if (value->GetValueKind() != VK_STRING)
        return kDBRec_BadKind;
    const VString& text = static_cast<const VString&>(*value);
    // Strings are UTF-16 here: a character and a unit are the same index.
    (void)inByUnit;
    if (inIndex < 1 || inIndex > text.GetLength()) {
        (void)VStringToCV(VString(), outValue);
        return kDBRec_OutOfRange;
    }
    VString one;
    one.AppendUniChar(text.GetUniChar(inIndex));
    return VStringToCV(one, outValue);
}

// Replaces one byte or one character and never changes the length. Values and indexes rejected by
// the checks leave the field unmarked; marks are set only once a write has been tried.
int VDBRecord_db8z::SetFieldIndexedValue(int16_t inField, int32_t inIndex, const champvar_template<256>& inValue,
                                         bool /*inByUnit*/)
{
    const VValueSingle* value = nullptr;
    int err = _GetFieldValue(inField, &value);
    if (err != kDBRec_OK)
        return err;
    if (value->GetValueKind() == VK_BLOB) {
        short word = 0;
        if (!CVToWord(inValue, &word, false))
            return kDBRec_BadKind;
        std::unique_ptr<VValueSingle> copy(value->Clone());
        VBlob& blob = static_cast<VBlob&>(*copy);
        if (inIndex < 1 || VSize(inIndex) > blob.GetSize())
            return kDBRec_OutOfRange;
        // Only the low byte is kept: 300 is stored as 44 and -1 as 255.
        uint8_t byte = uint8_t(word & 0xFF);
        err = blob.PutData(&byte, 1, VSize(inIndex) - 1) == VE_OK ? _Store(inField, blob) : kDBRec_NoValue;
        if (err != kDBRec_OK)
            err = kDBRec_NoValue;
        _MarkAndTouch(inField);
        return err;
    }
    if (value->GetValueKind() != VK_STRING)
        return kDBRec_BadKind;
    VString text = static_cast<const VString&>(*value);
    if (inIndex < 1 || inIndex > text.GetLength())
        return kDBRec_OutOfRange;
    VString replacement;
    if (!CVToString(inValue, replacement))
        return kDBRec_BadKind;
    if (replacement.GetLength() == 0)
        return kDBRec_OutOfRange;
    // Only the first character of the replacement is used: writing "abc" at index 2 of "xyz" gives
    // "xaz". An empty replacement was turned away above, since there would be no first character
    // to take.
    text.SetUniChar(inIndex, replacement.GetUniChar(1));
    err = _Store(inField, text);
    _MarkAndTouch(inField);
    return err;
}

VDBRecord* VDBRecord_db8z::Clone() const
{
    // The engine gives no copies of records: none, as for a refused copy.
    return nullptr;
}

int32_t VDBRecord_db8z::GetRecordNumber() const { return fRecord->GetID(); }

// This is the engine's own mark. It is separate from the cycle marks, which this class keeps and
// callers can clear.
bool VDBRecord_db8z::IsFieldModified(int16_t inField) const { return fRecord->IsFieldModified(inField); }

void VDBRecord_db8z::SetFieldModified(int16_t inField)
{
    if (!dbrec_IsValidField(GetOwnerTableContext(), fRecord.Get(), inField))
        return;
    // The engine marks a field when it is written: write it back unchanged.
    if (const VValueSingle* value = fRecord->GetFieldValue(inField)) {
        // Written from a copy, because the value is the record's own storage for the very field
        // being set.
        std::unique_ptr<VValueSingle> copy(value->Clone());
        (void)_Store(inField, *copy);
    }
    _MarkAndTouch(inField);
}

bool VDBRecord_db8z::IsAnyFieldModified() const { return fRecord->IsModified(); }

bool VDBRecord_db8z::IsFieldModifiedInCycle(int16_t inField) const { return fModifiedInCycle.count(inField) != 0; }

void VDBRecord_db8z::SetFieldModifiedInCycle(int16_t inField, bool inOn)
{
    if (inOn)
        fModifiedInCycle.insert(inField);
    else
        fModifiedInCycle.erase(inField);
}

bool VDBRecord_db8z::IsNewRecord() const { return fRecord->IsNew(); }

// A null value is missing, and so is the zero or empty value of the kinds listed. Kinds that fall
// to the default count as filled once they are not null. A field that can't be read is not
// reported as missing.
bool VDBRecord_db8z::IsValueMissingForMandatoryField(int16_t inField) const
{
    const VValueSingle* value = nullptr;
    if (_GetFieldValue(inField, &value) != kDBRec_OK)
        return false;
    if (value->IsNull())
        return true;
    switch (value->GetValueKind()) {
        case VK_WORD:
        case VK_LONG: return value->GetLong8() == 0;
        case VK_REAL: return value->GetReal() == 0.0;
        case VK_TIME: return static_cast<const VTime&>(*value).IsNullDate();
        // Compares whole seconds: 999 ms divides to 0 and is missing, 1000 ms gives 1 and is
        // present.
        case VK_DURATION: return static_cast<const VDuration&>(*value).ConvertToMilliseconds() / 1000 == 0;
        case VK_STRING: return static_cast<const VString&>(*value).GetLength() == 0;
        case VK_BLOB: return static_cast<const VBlob&>(*value).GetSize() == 0;
        default: return false;
    }
}

// The stamp is a count of touches, not a time. It is 0 for a field untouched since the record was
// bound; callers detect a change by comparing two readings.
uint32_t VDBRecord_db8z::GetFieldModificationStamp(int16_t inField) const
{
    auto it = fTouches.find(inField);
    return it != fTouches.end() ? it->second : 0;
}

// Only a new record qualifies. The sequence number is requested for its effect on the engine, and
// the number itself is not passed back.
bool VDBRecord_db8z::ReserveRecordNumber()
{
    if (!fRecord->IsNew())
        return false;
    // The engine numbers a record when it is written; the sequence number is
    // what it can hand out before.
    VError err = VE_OK;
    (void)fRecord->GetSequenceNumber(err);
    return err == VE_OK;
}

// Runs over the engine's field count, not the proxy's. A field that refuses null is skipped and
// stays unmarked; the others get the cycle mark, without a touch.
void VDBRecord_db8z::NullifyAllFields()
{
    int16_t count = fRecord->GetTable()->CountFields();
    for (int16_t f = 1; f <= count; ++f) {
        if (fRecord->SetFieldToNull(f) == VE_OK)
            fModifiedInCycle.insert(f);
    }
}

// ====================================================================== null record

int VDBRecord_null::_FieldKind(int16_t inField, int16_t* outLength) const
{
    *outLength = 0;
    VDBTableContext* context = GetOwnerTableContext();
    VDB8ZTableProxy* proxy = context != nullptr ? context->GetTableProxy() : nullptr;
    if (proxy == nullptr || inField < 1 || inField > proxy->GetFieldCount() || !proxy->FieldExists(inField))
        return -1;
    short length = 0;
    // The kind is returned as an int so that -1, meaning no such field, can't be mistaken for a
    // kind byte.
    unsigned char kind = VDB8ZTableProxy::GetFieldKind(proxy, inField, &length, false);
    *outLength = length;
    return kind;
}

int VDBRecord_null::GetFieldValue(int16_t inField, bool /*inForUpdate*/, champvar_template<256>* outValue)
{
    int16_t length = 0;
    int kind = _FieldKind(inField, &length);
    if (kind < 0) {
        BuildEmptyCV(CV_Undefined, 0, outValue);
        return kDBRec_NoSuchField;
    }
    // Two field kinds are answered with another cell type: 8 becomes a long and 0 a Unicode
    // string. Any other kind byte is used directly as the type of the empty cell.
    if (kind == 8)
        kind = CV_Long;
    else if (kind == 0)
        kind = CV_StrUnicode;
    BuildEmptyCV(uint8_t(kind), length, outValue);
    return kDBRec_OK;
}

// Writing to the null record succeeds without effect, but a handed-over cell must still be
// cleared. The blob setters differ: they answer kDBRec_NullRecord.
int VDBRecord_null::SetFieldValue(int16_t /*inField*/, champvar_template<256>* ioValue, uint32_t inFlags)
{
    dbrec_Dispose(ioValue, inFlags);
    return kDBRec_OK;
}

int VDBRecord_null::GetFieldString(int16_t inField, bool inForUpdate, VString& outText)
{
    outText.Clear();
    champvar_template<256> cell;
    int err = GetFieldValue(inField, inForUpdate, &cell);
    if (err == kDBRec_OK && !CVToString(cell, outText)) {
        outText.Clear();
        err = kDBRec_BadKind;
    }
    // GetFieldValue builds the cell even when it fails, so it can be cleared here without a test.
    effcv(&cell);
    return err;
}

int VDBRecord_null::SetFieldString(int16_t inField, const VString& inText)
{
    champvar_template<256> cell;
    BuildEmptyCV(CV_Undefined, 0, &cell);
    int err = VStringToCV(inText, &cell);
    if (err != kCV_OK) {
        effcv(&cell);
        return err;
    }
    // The cell is handed over, so SetFieldValue clears it. Only a failed text conversion can make
    // this method report an error.
    return SetFieldValue(inField, &cell, kDBRec_HandOver);
}

int VDBRecord_null::GetFieldBlobSize(int16_t inField, int32_t* outSize)
{
    *outSize = 0;
    int16_t length = 0;
    int kind = _FieldKind(inField, &length);
    if (kind < 0)
        return kDBRec_NoSuchField;
    return kind == CV_Blob ? kDBRec_OK : kDBRec_BadKind;
}

int VDBRecord_null::SetFieldBlobData(int16_t, const void*, int32_t) { return kDBRec_NullRecord; }

int VDBRecord_null::SetFieldBlobSize(int16_t, int32_t, bool, uint8_t) { return kDBRec_NullRecord; }

int VDBRecord_null::GetFieldStringLength(int16_t inField, int32_t* outLength, bool /*inByUnit*/)
{
    *outLength = 0;
    int16_t length = 0;
    int kind = _FieldKind(inField, &length);
    if (kind < 0)
        return kDBRec_NoSuchField;
    return kind == CV_Alpha || kind == CV_Text ? kDBRec_OK : kDBRec_BadKind;
}

int VDBRecord_null::GetFieldIndexedValue(int16_t inField, int32_t /*inIndex*/, champvar_template<256>* outValue,
                                         bool /*inByUnit*/)
{
    BuildEmptyCV(CV_Undefined, 0, outValue);
    int16_t length = 0;
    int kind = _FieldKind(inField, &length);
    if (kind < 0)
        return kDBRec_NoSuchField;
    // Texts and blobs are empty here, so every index is out of range; other kinds can't be indexed
    // at all.
    return kind == CV_Alpha || kind == CV_Text || kind == CV_Blob ? kDBRec_OutOfRange : kDBRec_BadKind;
}

int VDBRecord_null::GetFieldVValue(int16_t inField, bool inForUpdate, const VValueSingle** outValue,
                                   bool* outCallerOwns)
{
    *outValue = nullptr;
    *outCallerOwns = false;
    champvar_template<256> cell;
    int err = GetFieldValue(inField, inForUpdate, &cell);
    if (err == kDBRec_OK) {
        // The null record holds no value objects, so a new one is made from the empty cell and
        // belongs to the caller.
        err = CVToVValue(cell, outValue);
        *outCallerOwns = err == kCV_OK && *outValue != nullptr;
    }
    effcv(&cell);
    return err;
}

int VDBRecord_null::SetFieldVValue(int16_t /*inField*/, const VValueSingle* inValue, uint32_t inFlags)
{
    if ((inFlags & kDBRec_HandOver) != 0)
        delete inValue;
    return kDBRec_OK;
}

// Makes no copy: the answer is the context's default null record or, without a context, this same
// object with one more reference. The explicit Retain gives the caller a reference of its own to
// release.
VDBRecord* VDBRecord_null::Clone() const
{
    VDBTableContext* context = GetOwnerTableContext();
    if (context != nullptr)
        return static_cast<VDBRecord*>(context->RetainDefaultNullRecord());
    Retain();
    return const_cast<VDBRecord_null*>(this);
}
