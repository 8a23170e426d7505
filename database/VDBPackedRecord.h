// The packed record buffer: the field values of one record as one block of
// bytes, for the commands that send a record to a document or a port and
// read it back, and for plug-ins. Layout: an int16 marker 2 in the writer's
// byte order (512 read by a machine of the other order), then pairs of an
// int16 field number and the value with its kind tag, ended by an int16 0.
// Thread rule: the record belongs to the calling process.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VStream.h"
#include "platform/core/VValue.h"
#include "platform/core/VMemoryBuffer.h"

class VDBTableContext;

namespace ovak {

class CDB8ZRecord;

// Markers of a record block.
constexpr int16_t kPackedRecordMarker = 2;
constexpr int16_t kPackedRecordMarkerSwapped = 512;
constexpr int16_t kLegacyRecordMarker = 1;
constexpr int16_t kLegacyRecordMarkerSwapped = 256;

// Result codes of packing and unpacking.
constexpr int32_t kPackRecord_NoRecord = -3;    // no record, or a stream error
constexpr int32_t kUnpackRecord_Failed = -4;    // no record, a broken or refused buffer

// A value with its kind tag, in the stream's byte order. The tag is an
// uint16 value kind (1 to 13, or 21); each kind's data is the toolbox's
// stream form of that kind, except objects (21), written as an uint32 byte
// count followed by the object value's memory form. Null values are not
// written (VE_INVALID_PARAMETER).
[[nodiscard]] VError db_PutValueWithKind(VStream* ioStream, const VValueSingle& inValue);
// Reads what db_PutValueWithKind wrote: a new value (caller owns it), or
// null with the error set on the stream (an unknown kind, a length beyond
// what remains, malformed data).
VValueSingle* db_GetValueWithKind(VStream* ioStream);

// One field value of a packed block.
struct VDBPackedField {
    int16_t fField = 0;
    std::unique_ptr<VValueSingle> fValue;
};
// Reads a block with marker 2 or 512 into its field values, in the order
// met (every field number but 0 is kept, checked by the caller). False for
// a block that is truncated, that claims more than it holds, that has an
// unknown kind or no end mark, or another marker; outFields is then empty.
[[nodiscard]] bool db_ReadPackedRecordFields(const void* inData, VSize inLength, std::vector<VDBPackedField>& outFields);

// Packs the fields of an engine record: every existing field of its table in
// increasing number, null fields left out. 0, or kPackRecord_NoRecord
// without a record or on a stream error (outBuffer then emptied).
[[nodiscard]] int32_t db_PackDB8ZRecord(const CDB8ZRecord* inRecord, VMemoryBuffer<>& outBuffer);

// Reads a packed block into an engine record. The whole block is read and
// checked before the record changes: a truncated block, one whose lengths
// claim more than it holds, an unknown kind or a missing end leave the
// record as it was and answer kUnpackRecord_Failed. Then every field is set
// to null and the values of existing fields are stored (values for other
// field numbers are skipped). A value the field refuses puts the record
// back as it was, answers kUnpackRecord_Failed and gives the field's
// language kind in outFieldKind (12 otherwise). A block of the legacy
// format (marker 1, or 256 big-endian) is decoded by Legacy8ZRecord and its
// values converted to the fields' kinds; a block the decoder refuses leaves
// the record as it was. A block with any other marker leaves the record
// empty and succeeds.
[[nodiscard]] int32_t db_UnpackIntoDB8ZRecord(CDB8ZRecord* ioRecord, const void* inData, VSize inLength,
                                              uint8_t* outFieldKind);

// The same for the current record of a table context. PackRecord answers
// kPackRecord_NoRecord when the context has no engine record. UnpackRecord
// reads into a new record of the table (inNewRecord) that becomes the
// current record only when the whole block was stored, or into the current
// record itself; on failure the context keeps the record it had (a reused
// current record has lost its values, as db_UnpackIntoDB8ZRecord leaves it).
[[nodiscard]] int32_t PackRecord(VDBTableContext* inTable, VMemoryBuffer<>& outBuffer);
[[nodiscard]] int32_t UnpackRecord(VDBTableContext* inTable, const void* inData, VSize inLength, bool inNewRecord,
                                   uint8_t* outFieldKind);

}  // namespace ovak
