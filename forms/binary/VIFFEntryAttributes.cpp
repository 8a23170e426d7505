// Reading and writing the "SATT" chunk. Words and longs go through the
// chunk layer's byte-order rule; the flag bytes are plain bytes; a bound of
// a real or a time is an 80-bit real of five words, a date three words and
// four plain bytes. Every length is checked against what the chunk holds.
#include "forms/binary/VIFFEntryAttributes.h"

#include <algorithm>
#include <cstring>

#include "platform/mac/IFFChunks.h"
#include "platform/mac/MacRoman.h"
#include "values/LegacyForms.h"

namespace ovak::binaryform {

namespace {

constexpr int32_t kSatt_Tag = IFF_MakeID("SATT");
constexpr int32_t kSatt_NoMemory = -36;
// Older forms keep at most this much of a default value.
constexpr int kSatt_MaxDefault = 31;
// Where the two bounds lie in the record.
constexpr size_t kSatt_Bounds[2] = {10, 22};

// Kinds whose value is 80 bits wide in the chunk but is kept in the record in the 8-byte form.
bool satt_IsExtended(uint8_t inKind) { return inKind == 1 || inKind == 11; }

// For fields at the end of the chunk that may be absent. When nothing remains ioValue is left
// alone, so it has to hold a usable value already.
int32_t satt_ReadByteIfAny(_GroupContext* ioContext, uint8_t& ioValue)
{
    return ioContext->Remaining() > 0 ? IFF_ReadInt8(ioContext, ioValue) : kIFFOkay;
}

// Fills a record in strict chunk order, as there are no tags or offsets inside the chunk. Words
// are read separately from flag bytes because only words follow the writer's byte order. From the
// multiple selection pair onwards each part is optional, and a shorter chunk leaves what newsatt
// put there.
int32_t satt_ReadBody(_GroupContext* ioContext, saisieatt& a, VString& outDefault, VString& outFilter)
{
    auto* bytes = reinterpret_cast<uint8_t*>(&a);
    int32_t err = IFF_ReadInt16(ioContext, a.choiceList);
    if (err == kIFFOkay)
        err = IFFReadBytes(ioContext, bytes + 2, 2);
    if (err == kIFFOkay)
        err = IFF_ReadInt16(ioContext, a.requiredList);
    if (err == kIFFOkay)
        err = IFFReadBytes(ioContext, bytes + 6, 2);
    if (err == kIFFOkay)
        err = IFF_ReadInt16(ioContext, a.excludedList);
    // The two bounds: a kind, a byte, then ten bytes of value.
    for (size_t at : kSatt_Bounds) {
        if (err == kIFFOkay)
            err = IFFReadBytes(ioContext, bytes + at, 2);
        if (err != kIFFOkay)
            return err;
        const uint8_t kind = bytes[at];
        uint8_t* value = bytes + at + 2;
        if (satt_IsExtended(kind)) {
            uint8_t extended[10];
            // Read into a separate buffer, since the value has to be converted on its way into the
            // record. The slot is zeroed first so that bytes the conversion does not fill hold no
            // leftovers.
            if ((err = IFFReadWords(ioContext, extended, 10)) == kIFFOkay) {
                std::memset(value, 0, 10);
                Convert10To8(extended, value);
            }
        } else if (kind == 4) {
            // Six bytes as three words, then four as they stand, making up the same ten bytes as
            // the other kinds.
            if ((err = IFFReadWords(ioContext, value, 6)) == kIFFOkay)
                err = IFFReadBytes(ioContext, value + 6, 4);
        } else {
            err = IFFReadBytes(ioContext, value, 10);
        }
    }
    if (err == kIFFOkay)
        err = IFFReadBytes(ioContext, bytes + 34, 2);
    // The default value (its first 31 bytes kept) and the entry filter.
    for (VString* text : {&outDefault, &outFilter}) {
        uint8_t length = 0;
        if (err == kIFFOkay)
            err = IFF_ReadInt8(ioContext, length);
        if (err != kIFFOkay)
            return err;
        // The length byte is checked against the chunk before reading; at most 255, it always fits
        // the buffer.
        if (length > ioContext->Remaining())
            return kIFFShortChunk;
        uint8_t chars[255];
        if (length > 0 && (err = IFFReadBytes(ioContext, chars, length)) != kIFFOkay)
            return err;
        // All the bytes are consumed even when fewer are kept, so that the next field starts in
        // the right place. A default of 40 bytes is read whole and its first 31 kept, while a
        // filter of 40 keeps all 40.
        const int kept = text == &outDefault ? std::min<int>(length, kSatt_MaxDefault) : length;
        if (kept > 0 && !MacStringToVString(chars, kept, *text))
            text->Clear();
    }
    if (ioContext->Remaining() >= 2) {
        uint8_t pair[2];
        if ((err = IFFReadBytes(ioContext, pair, 2)) != kIFFOkay)
            return err;
        // The second byte of the pair is read only to step over it.
        a.multipleSelection = pair[0];
    }
    if (ioContext->Remaining() >= 2) {
        int16_t mode = 0;
        if ((err = IFF_ReadInt16(ioContext, mode)) != kIFFOkay)
            return err;
        // Replaces the low 16 bits and keeps the high ones: 0x00010002 with a mode of 3 gives
        // 0x00010003. The cast to uint16_t stops a negative mode from spreading its sign into the
        // high half.
        a.choiceSaveMode = int32_t((uint32_t(a.choiceSaveMode) & 0xFFFF0000u) | uint16_t(mode));
    }
    // This string is not used, but it must be read because the two flag bytes come after it.
    if (ioContext->Remaining() > 0) {
        VString ignored;
        if ((err = ReadVStringFromIFF(ioContext, ignored)) != kIFFOkay)
            return err;
    }
    if ((err = satt_ReadByteIfAny(ioContext, a.automaticInsertion)) != kIFFOkay)
        return err;
    if ((err = satt_ReadByteIfAny(ioContext, a.deletionAllowed)) != kIFFOkay)
        return err;
    // Done last, when the flag has been read: without a choice list, the number the chunk held is
    // replaced by -1.
    if (a.hasChoiceList == 0)
        a.choiceList = -1;
    return kIFFOkay;
}

}   // namespace

int32_t ReadSaisieAtt(_GroupContext* ioContext, saisieatt**& outAttributes, VString& outDefault, VString& outFilter)
{
    outAttributes = nullptr;
    outDefault.Clear();
    outFilter.Clear();
    saisieatt** handle = newsatt();
    if (handle == nullptr)
        return kSatt_NoMemory;
    // The record reaches the caller only after a complete read; on failure it is freed here. The
    // two strings may already be filled by then, so the result code has to be checked before using
    // them.
    const int32_t err = satt_ReadBody(ioContext, **handle, outDefault, outFilter);
    if (err != kIFFOkay) {
        delsatt(&handle);
        return err;
    }
    outAttributes = handle;
    return kIFFOkay;
}

// Mirrors satt_ReadBody field by field, and any change of order must be made in both. The record
// is written as it lies in memory, so words and dates need no special handling; only the 80-bit
// kinds are converted.
int32_t WriteSaisieAtt(_GroupContext* ioContext, const saisieatt& inAttributes)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&inAttributes);
    int32_t err = PutCkHdr(ioContext, kSatt_Tag, kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, bytes, 10);
    for (size_t at : kSatt_Bounds) {
        if (err != kIFFOkay)
            return err;
        err = IFFWriteBytes(ioContext, bytes + at, 2);
        if (err == kIFFOkay && satt_IsExtended(bytes[at])) {
            uint8_t extended[10];
            Convert8To10(bytes + at + 2, extended);
            err = IFFWriteBytes(ioContext, extended, 10);
        } else if (err == kIFFOkay) {
            err = IFFWriteBytes(ioContext, bytes + at + 2, 10);
        }
    }
    // No default value nor entry filter of older forms.
    const uint8_t tail[4] = {bytes[34], bytes[35], 0, 0};
    const int16_t multiple = inAttributes.multipleSelection;
    const uint16_t mode = uint16_t(uint32_t(inAttributes.choiceSaveMode) & 0xFFFFu);
    // The last two of these four bytes are zero lengths, standing for an empty default value and
    // an empty filter.
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, tail, sizeof tail);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &multiple, 2);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &mode, 2);
    // An empty string fills the place the reader skips, so that the two flag bytes land where it
    // looks for them.
    if (err == kIFFOkay)
        err = WriteVStringToIFF(ioContext, VString(), false);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &inAttributes.automaticInsertion, 1);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &inAttributes.deletionAllowed, 1);
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    return err;
}

}   // namespace ovak::binaryform
