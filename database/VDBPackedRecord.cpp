// The packed record buffer over engine records: the value-with-kind stream
// form, the writer, and the reader that checks the whole block before it
// changes the record (a hostile or truncated block never reaches it).
#include "database/VDBPackedRecord.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "database/VDB8ZTableProxy.h"
#include "database/conversion/Legacy8ZRecord.h"
#include "database/VDBTableContext_db8z.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

// The writer and the reader share this test, so a kind one of them refuses to write is also
// refused on reading. The range form relies on the kinds from VK_BOOLEAN to VK_UUID having
// consecutive values; VK_OBJECT lies apart and is tested on its own.
bool dbpack_IsKnownKind(uint16_t inKind)
{
    return (inKind >= VK_BOOLEAN && inKind <= VK_UUID) || inKind == VK_OBJECT;
}

}  // namespace

VError db_PutValueWithKind(VStream* ioStream, const VValueSingle& inValue)
{
    if (ioStream == nullptr || inValue.IsNull())
        return VE_INVALID_PARAMETER;
    uint16_t kind = inValue.GetValueKind();
    // The kind is checked before the first byte goes out, so a refused value leaves nothing of
    // itself in the stream.
    if (!dbpack_IsKnownKind(kind))
        return ioStream->SetError(VE_INVALID_PARAMETER);
    VError err = ioStream->Put(kind);
    if (err != VE_OK)
        return err;
    if (kind != VK_OBJECT)
        return inValue.WriteToStream(ioStream);
    // Objects have a memory form of any size: count it first.
    VSize size = inValue.GetSpace(0);
    // The tag is already in the stream here, so a failure from now on leaves half a value behind.
    // db_PackDB8ZRecord copes with this by emptying its whole buffer.
    if (size > 0x7FFFFFFF)
        return ioStream->SetError(VE_STREAM_CANNOT_WRITE);
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return ioStream->SetError(VE_MEMORY_FULL);
    }
    if (size != 0 && inValue.WriteToPtr(bytes.data(), false, size) == nullptr)
        return ioStream->SetError(VE_STREAM_CANNOT_WRITE);
    // The count goes before the bytes so that the reader can compare it with what remains before
    // it allocates anything.
    err = ioStream->Put(uint32_t(size));
    if (err == VE_OK && size != 0)
        err = ioStream->PutData(bytes.data(), size);
    return err;
}

VValueSingle* db_GetValueWithKind(VStream* ioStream)
{
    if (ioStream == nullptr)
        return nullptr;
    uint16_t kind = 0;
    if (ioStream->Get(&kind) != VE_OK)
        return nullptr;
    // The raw number is tested before it is cast to ValueKind, so an arbitrary tag from the data
    // never reaches the lookup. An unknown tag and a kind without a VValueInfo fail alike.
    const VValueInfo* info = dbpack_IsKnownKind(kind) ? VValueInfo::Get(ValueKind(kind)) : nullptr;
    if (info == nullptr) {
        ioStream->SetError(VE_STREAM_BAD_DATA);
        return nullptr;
    }
    std::unique_ptr<VValueSingle> value(info->Generate());
    if (!value) {
        ioStream->SetError(VE_MEMORY_FULL);
        return nullptr;
    }
    if (kind != VK_OBJECT) {
        if (value->ReadFromStream(ioStream) != VE_OK || ioStream->GetLastError() != VE_OK) {
            // The caller learns the reason from the stream, so a kind that failed without setting
            // an error gets one here; an error already set is kept.
            if (ioStream->GetLastError() == VE_OK)
                ioStream->SetError(VE_STREAM_BAD_DATA);
            return nullptr;
        }
        // Null values are not written, so a value found in the stream counts as present and its
        // null flag is cleared.
        value->SetNull(false);
        return value.release();
    }
    uint32_t size = 0;
    if (ioStream->Get(&size) != VE_OK)
        return nullptr;
    // The comparison is made in 64 bits: a count of 4000000000 with 100 bytes left stays a large
    // positive number and is refused before the resize below asks for that memory.
    if (size == 0 || int64_t(size) > ioStream->GetRemaining()) {
        ioStream->SetError(VE_STREAM_BAD_DATA);
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        ioStream->SetError(VE_MEMORY_FULL);
        return nullptr;
    }
    VSize count = 0;
    if (ioStream->GetData(bytes.data(), size, &count) != VE_OK || count != size)
        return nullptr;
    const void* end = value->LoadFromPtr(bytes.data(), false, size);
    // The object must use up exactly the counted bytes. With a count of 40, a form that ends after
    // 36 bytes is refused, because count and content disagree.
    if (end != bytes.data() + size || value->IsNull()) {
        ioStream->SetError(VE_STREAM_BAD_DATA);
        return nullptr;
    }
    return value.release();
}

// For a table of three fields where only field 3 has a value, the block is the marker 2, the
// number 3, the kind tag and data of the value, then 0. Null fields leave no trace, which is why
// unpacking has to clear the fields first.
int32_t db_PackDB8ZRecord(const CDB8ZRecord* inRecord, VMemoryBuffer<>& outBuffer)
{
    outBuffer.Clear();
    if (inRecord == nullptr || inRecord->GetTable() == nullptr)
        return kPackRecord_NoRecord;
    VPtrStream stream;
    if (stream.OpenWriting() != VE_OK)
        return kPackRecord_NoRecord;
    int32_t result = 0;
    if (stream.Put(kPackedRecordMarker) != VE_OK) {
        result = kPackRecord_NoRecord;
    } else {
        CDB8ZTable* table = inRecord->GetTable();
        for (int16_t n = 1; n <= table->CountFields(); ++n) {
            // Field numbers may have gaps; a number without a field is passed over and does not
            // end the loop.
            if (table->GetField(n) == nullptr)
                continue;
            const VValueSingle* value = inRecord->GetFieldValue(n);
            if (value == nullptr || value->IsNull())
                continue;
            if (stream.Put(n) != VE_OK || db_PutValueWithKind(&stream, *value) != VE_OK) {
                result = kPackRecord_NoRecord;
                break;
            }
        }
    }
    // The end mark is written after an error too, so that a reader of a
    // partial block still finds its end.
    (void)stream.Put(int16_t(0));
    (void)stream.CloseWriting();
    stream.StealBuffer(outBuffer);
    if (result != 0)
        outBuffer.Clear();
    return result;
}

bool db_ReadPackedRecordFields(const void* inData, VSize inLength, std::vector<VDBPackedField>& outFields)
{
    outFields.clear();
    if (inData == nullptr || inLength < 2)
        return false;
    int16_t marker = 0;
    // The marker is copied out byte by byte because the caller's block need not be aligned for an
    // int16.
    std::memcpy(&marker, inData, sizeof marker);
    if (marker != kPackedRecordMarker && marker != kPackedRecordMarkerSwapped)
        return false;
    VConstPtrStream stream(inData, inLength);
    if (stream.OpenReading() != VE_OK)
        return false;
    // The value 2 is 0x0002 and reads as 0x0200, that is 512, on a machine of the other order. The
    // swap must be set before the loop, since field numbers, tags and values are all read through
    // this stream.
    stream.SetNeedSwap(marker == kPackedRecordMarkerSwapped);
    (void)stream.GetWord();   // the marker
    for (;;) {
        int16_t field = 0;
        if (stream.Get(&field) != VE_OK) {
            outFields.clear();   // no end mark: truncated
            return false;
        }
        // The end mark is the only way to succeed. Bytes that follow it are not looked at.
        if (field == 0)
            return true;
        std::unique_ptr<VValueSingle> value(db_GetValueWithKind(&stream));
        if (!value || stream.GetLastError() != VE_OK) {
            outFields.clear();
            return false;
        }
        // A field number met twice gives two entries in block order, so the later one is stored
        // last when the record is filled.
        outFields.push_back(VDBPackedField{field, std::move(value)});
    }
}

// The work goes in passes: decode the block, pick the values that fit the table, copy the record's
// values, then store. No call that changes ioRecord may move ahead of the copies in saved, or a
// refusal could not be undone.
int32_t db_UnpackIntoDB8ZRecord(CDB8ZRecord* ioRecord, const void* inData, VSize inLength, uint8_t* outFieldKind)
{
    if (outFieldKind != nullptr)
        *outFieldKind = 12;
    if (ioRecord == nullptr || ioRecord->GetTable() == nullptr || (inData == nullptr && inLength != 0))
        return kUnpackRecord_Failed;
    // A block too short for its marker holds nothing that can be read.
    if (inLength < 2)
        return kUnpackRecord_Failed;
    int16_t marker = 0;
    std::memcpy(&marker, inData, sizeof marker);
    CDB8ZTable* table = ioRecord->GetTable();
    // A legacy block is decoded whole, from a copy converted to the
    // machine's order, before the record changes.
    std::unique_ptr<Legacy8ZRecord> legacy;
    // From here on, a non-null legacy selects the legacy path. With a marker of neither form, both
    // decoders are skipped and values stays empty, so the clearing loop below is all that happens
    // to the record.
    if (marker == kLegacyRecordMarker || marker == kLegacyRecordMarkerSwapped) {
        // The swap and the decoder take int32 lengths, so a longer block is refused before the
        // casts.
        if (inLength > VSize(INT32_MAX))
            return kUnpackRecord_Failed;
        // Only a block of the other order needs a copy to turn; the decoder
        // keeps copies of what it reads.
        std::vector<unsigned char> copy;
        const char* bytes = static_cast<const char*>(inData);
        if (marker == kLegacyRecordMarkerSwapped) {
            copy.assign(static_cast<const unsigned char*>(inData),
                        static_cast<const unsigned char*>(inData) + inLength);
            (void)Swap_Record(copy.data(), int32_t(copy.size()), 0);
            bytes = reinterpret_cast<const char*>(copy.data());
        }
        legacy = std::make_unique<Legacy8ZRecord>(table->GetNum(), -3, nullptr, false, 0);
        int32_t position = 0;
        if (legacy->FillLegacyZoneMem(bytes, int32_t(inLength), position, true, true) != 0)
            return kUnpackRecord_Failed;
    }

    std::vector<VDBPackedField> read;
    if ((marker == kPackedRecordMarker || marker == kPackedRecordMarkerSwapped) &&
        !db_ReadPackedRecordFields(inData, inLength, read))
        return kUnpackRecord_Failed;
    // Values for fields the table does not have are skipped.
    std::vector<std::pair<int16_t, VValueSingle*>> values;
    // The pairs borrow their values from read, which must stay alive and unchanged until the
    // storing loop is done.
    for (VDBPackedField& f : read)
        if (f.fField >= 1 && f.fField <= table->CountFields() && table->GetField(f.fField) != nullptr)
            values.emplace_back(f.fField, f.fValue.get());

    // The block is sound: now the record changes, with its values kept
    // aside so that a refused value puts everything back.
    std::vector<std::unique_ptr<VValueSingle>> saved;
    for (int16_t n = 1; n <= table->CountFields(); ++n) {
        const VValueSingle* v = ioRecord->GetFieldValue(n);
        // A field without a value still gets an entry, so that the copy of field n is found at
        // index n - 1.
        saved.emplace_back(v != nullptr ? v->Clone() : nullptr);
    }
    int32_t result = 0;
    if (legacy && legacy->NewDB8ZRecordAux(table, ioRecord) != 0)
        result = kUnpackRecord_Failed;
    // Fields already null are left alone. The legacy path skips this loop because NewDB8ZRecordAux
    // has filled the record by then.
    for (int16_t n = 1; !legacy && n <= table->CountFields() && result == 0; ++n)
        if (table->GetField(n) != nullptr && !ioRecord->IsFieldNull(n) && ioRecord->SetFieldToNull(n) != VE_OK)
            result = kUnpackRecord_Failed;
    for (auto& [field, value] : values) {
        if (result != 0)
            break;
        if (ioRecord->SetFieldValue(field, *value) != VE_OK) {
            // Only a refused value reports a field kind; a failure while clearing or in the legacy
            // path keeps the 12 set at the start.
            if (outFieldKind != nullptr)
                *outFieldKind = GetFieldKind(table->GetField(field), nullptr, false);
            result = kUnpackRecord_Failed;
        }
    }
    if (result != 0) {
        for (int16_t n = 1; n <= table->CountFields(); ++n) {
            const std::unique_ptr<VValueSingle>& v = saved[size_t(n) - 1];
            // The answer is already a failure, so the results of putting values back are dropped.
            // Fields that had no value object are not touched.
            if (v != nullptr)
                (void)(v->IsNull() ? ioRecord->SetFieldToNull(n) : ioRecord->SetFieldValue(n, *v));
        }
    }
    return result;
}

int32_t PackRecord(VDBTableContext* inTable, VMemoryBuffer<>& outBuffer)
{
    VDBRecord* record = inTable != nullptr ? inTable->GetCurrentRecord() : nullptr;
    CDB8ZRecord* engineRecord = record != nullptr ? record->GetDB8ZRecord() : nullptr;
    if (engineRecord == nullptr) {
        // db_PackDB8ZRecord is not reached on this path, so the buffer is emptied here to keep old
        // bytes from passing for a block.
        outBuffer.Clear();
        return kPackRecord_NoRecord;
    }
    return db_PackDB8ZRecord(engineRecord, outBuffer);
}

int32_t UnpackRecord(VDBTableContext* inTable, const void* inData, VSize inLength, bool inNewRecord,
                     uint8_t* outFieldKind)
{
    if (outFieldKind != nullptr)
        *outFieldKind = 12;
    // The cast gives null both for a null inTable and for a context of another type, so one test
    // covers both.
    auto* table = dynamic_cast<VDBTableContext_db8z*>(inTable);
    if (table == nullptr)
        return kUnpackRecord_Failed;
    if (!inNewRecord) {
        CDB8ZRecord* current = table->GetCurrentDB8ZRecord();
        if (current == nullptr)
            return kUnpackRecord_Failed;
        return db_UnpackIntoDB8ZRecord(current, inData, inLength, outFieldKind);
    }
    CDB8ZTable* engineTable = table->GetDB8ZTable();
    CDB8ZBaseContext* context = table->GetDB8ZBaseContext();
    if (engineTable == nullptr || context == nullptr)
        return kUnpackRecord_Failed;
    VError err = VE_OK;
    VRefPtr<CDB8ZRecord> fresh(engineTable->NewRecord(context, err), false);
    if (!fresh)
        return kUnpackRecord_Failed;
    int32_t result = db_UnpackIntoDB8ZRecord(fresh.Get(), inData, inLength, outFieldKind);
    // The context sees the new record only after complete success, at the position it already had.
    // On failure fresh goes out of scope and the context has not been touched.
    if (result == 0)
        table->_SetCurrentRecord(table->GetPosition(), fresh.Get());
    return result;
}

}  // namespace ovak
