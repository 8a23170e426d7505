// The legacy packed record decoder: byte-order conversion of a big-endian
// block, parsing into directory entries with their fixed values, variable
// data and subrecords, the conversions between legacy field types, and the
// writing of the values into an engine record by the kinds of its fields.
#include "database/conversion/Legacy8ZRecord.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "database/VDB8ZTableProxy.h"
#include "database/conversion/detail/VImportLog.h"
#include "platform/core/VBlob.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "platform/core/VPictureValue.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSubTable.h"
#include "platform/gui/VSystemInfo.h"
#include "platform/mac/MacScriptConverter.h"
#include "platform/mac/X80Real.h"

namespace ovak {

namespace {

// A record starts with a 16-bit marker, the 16-bit length of the fixed values at byte 2, the
// 16-bit field count at 4, and one byte each at 6 and 7 telling whether variable data and
// subrecords follow.
constexpr size_t kHeaderSize = 8;
// One directory entry per field: a type byte, a flag byte and the 16-bit offset of the value
// within the fixed part.
constexpr size_t kEntrySize = 4;
// Counts must stay below this, so 511 fields is the most a record may have.
constexpr int16_t kMaxFields = 512;
constexpr size_t kAlphaMax = 80;
// Bounds the recursion into subrecords, whose depth is dictated by the data being read.
constexpr int kMaxNesting = 16;
// The field type, as GetTyp gives it, at which the data fields of a subtable end when a subrecord
// is written.
constexpr uint8_t kEngineSubtableLink = 16;

// Copies instead of casting the pointer, since values may lie at odd addresses. The bytes are
// taken in the machine's order, so they must have been converted before.
template <typename T>
T Get(const uint8_t* inBytes)
{
    T v;
    std::memcpy(&v, inBytes, sizeof v);
    return v;
}

void Swap16(uint8_t* p) { std::swap(p[0], p[1]); }
void Swap32(uint8_t* p)
{
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}
void Swap64(uint8_t* p)
{
    for (int i = 0; i < 4; ++i)
        std::swap(p[i], p[7 - i]);
}

// The size of a fixed value by type (0: none).
size_t FixedSize(uint8_t inType)
{
    switch (inType) {
        case kLegacy_Alpha:
            return 1;   // at least its length byte
        case kLegacy_Real:
            return 10;
        case kLegacy_Date:
            return 6;
        case kLegacy_Boolean:
        case kLegacy_Integer:
            return 2;
        case kLegacy_Longint:
        case kLegacy_Time:
            return 4;
        case kLegacy_Long8:
            return 8;
        default:
            return 0;
    }
}

// The types whose data lies behind the fixed part, each block led by a 32-bit length.
bool IsVariable(uint8_t inType)
{
    return inType == kLegacy_Text || inType == kLegacy_Picture || inType == kLegacy_Blob;
}

// Converts one record in place; the position after it (or the length when
// the data ran out).
size_t SwapOne(uint8_t* ioBytes, size_t inLength, int inDepth)
{
    if (inLength < 2)
        return inLength;
    // Put together by hand from the big-endian bytes, before they are swapped: 00 05 reads as 5. A
    // value of 0 or less is no record but the end of a list and takes just its two bytes.
    const int16_t markerBefore = int16_t(uint16_t(ioBytes[0]) << 8 | ioBytes[1]);
    Swap16(ioBytes);
    if (markerBefore <= 0)
        return 2;
    // Returning the whole length tells the caller that nothing usable is left; what has been
    // swapped so far stays swapped.
    if (inLength < kHeaderSize || inDepth > kMaxNesting)
        return inLength;
    Swap16(ioBytes + 2);
    const int16_t fixedLength = Get<int16_t>(ioBytes + 2);
    if (fixedLength < 0)
        return inLength;
    Swap16(ioBytes + 4);
    const int16_t count = Get<int16_t>(ioBytes + 4);
    if (count < 0 || count >= kMaxFields)
        return inLength;
    const bool variable = ioBytes[6] != 0, subrecords = ioBytes[7] != 0;
    // With three fields the directory takes 12 bytes and the fixed values start at byte 20. It
    // must fit as a whole before any entry is touched.
    const size_t fixedAt = kHeaderSize + kEntrySize * size_t(count);
    if (fixedAt > inLength)
        return inLength;
    // Only the offset word is swapped; type and flag are single bytes.
    for (int16_t i = 0; i < count; ++i)
        Swap16(ioBytes + kHeaderSize + kEntrySize * size_t(i) + 2);
    const size_t end = fixedAt + size_t(fixedLength);
    for (int16_t i = 0; i < count; ++i) {
        const uint8_t* entry = ioBytes + kHeaderSize + kEntrySize * size_t(i);
        const int16_t offset = Get<int16_t>(entry + 2);
        // An alpha is bytes with a length byte and has no order to convert, so it takes the size 0
        // path like the types without a fixed value.
        const size_t size = entry[0] == kLegacy_Alpha ? 0 : FixedSize(entry[0]);
        // A value that does not fit is skipped without ending the record: in a fixed part of 20
        // bytes, a longint at offset 18 would need 22.
        if (size == 0 || offset < 0 || size_t(offset) + size > size_t(fixedLength) ||
            fixedAt + size_t(offset) + size > inLength)
            continue;
        uint8_t* value = ioBytes + fixedAt + size_t(offset);
        switch (entry[0]) {
            case kLegacy_Date:
                for (int w = 0; w < 3; ++w)
                    Swap16(value + 2 * w);
                break;
            case kLegacy_Real:
                // Stored as five big-endian 16-bit words: each becomes the
                // machine's word, which is the layout the real reader takes.
                for (int w = 0; w < 5; ++w)
                    Swap16(value + 2 * w);
                break;
            case kLegacy_Long8:
                Swap64(value);
                break;
            case kLegacy_Boolean:
            case kLegacy_Integer:
                Swap16(value);
                break;
            // Of the types with a fixed size, longint and time are left here, both four bytes.
            default:
                Swap32(value);
                break;
        }
    }
    // Tested only after the values are swapped, so that a record cut off inside its fixed part
    // still has the values that fit converted.
    if (end > inLength)
        return inLength;
    size_t pos = end;
    // Subrecords lie between the fixed part and the variable data; _Fill walks the block in the
    // same order, and the two must stay in step.
    if (subrecords) {
        for (int16_t i = 0; i < count; ++i) {
            if (ioBytes[kHeaderSize + kEntrySize * size_t(i)] != kLegacy_Subtable)
                continue;
            // Each subtable field has its own run of subrecords, closed by a marker of 0 or less.
            // pos never passes inLength, so the unsigned differences here cannot wrap.
            for (;;) {
                if (inLength - pos < 2)
                    return inLength;
                // The marker has to be read before the recursive call, which swaps these very
                // bytes.
                const int16_t next = int16_t(uint16_t(ioBytes[pos]) << 8 | ioBytes[pos + 1]);
                const size_t used = SwapOne(ioBytes + pos, inLength - pos, inDepth + 1);
                pos += used;
                if (next <= 0)
                    break;
                if (pos >= inLength)
                    return inLength;
            }
        }
    }
    if (variable) {
        for (int16_t i = 0; i < count; ++i) {
            const uint8_t* entry = ioBytes + kHeaderSize + kEntrySize * size_t(i);
            // A flag of 0 means that no block, not even a length, was stored for the field, so
            // there is nothing to step over.
            if (entry[1] == 0 || !IsVariable(entry[0]))
                continue;
            if (inLength - pos < 4)
                return inLength;
            Swap32(ioBytes + pos);
            const int32_t length = Get<int32_t>(ioBytes + pos);
            // The four length bytes are known to be there, so the subtraction cannot wrap, and
            // comparing this way avoids adding an unchecked length to pos.
            if (length < 0 || size_t(length) > inLength - pos - 4)
                return inLength;
            if (entry[0] == kLegacy_Picture) {
                // Only whole words inside the block are swapped: a picture of 7 bytes has three of
                // its five words converted. NewDB8ZRecordAux undoes this step before it hands the
                // picture on.
                for (size_t w = 0; w < 5 && 2 * w + 2 <= size_t(length); ++w)
                    Swap16(ioBytes + pos + 4 + 2 * w);
            }
            pos += 4 + size_t(length);
        }
    }
    return pos;
}

// Fifteen significant digits, so a stored 0.1 comes out as 0.1 and not with the tail of its binary
// form.
std::string FormatReal(double inValue)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", inValue);
    return text;
}

// Takes the day first but writes the month first: day 5, month 3, year 1998 gives 03/05/1998, the
// order in which GetNthField reads a date back from text.
std::string FormatDate(int16_t inDay, int16_t inMonth, int16_t inYear)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", inMonth, inDay, inYear);
    return text;
}

std::string FormatTime(int64_t inSeconds)
{
    char text[48];
    // The sign is written apart from the digits, so -3661 gives -01:01:01. Hours are not limited
    // to a day: 360000 seconds give 100:00:00.
    const int64_t s = std::llabs(inSeconds);
    std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld", inSeconds < 0 ? "-" : "", (long long)(s / 3600),
                  (long long)(s / 60 % 60), (long long)(s % 60));
    return text;
}

// Reads the leading number and ignores the rest: "12abc" gives 12, and a text without a leading
// number gives 0.
int64_t ParseInteger(const std::string& inText) { return std::strtoll(inText.c_str(), nullptr, 10); }

// Legacy text bytes as UTF-16 units with the converter (one unit per byte
// at most).
std::u16string UnitsOf(const VUniToMacConverter& inConverter, const uint8_t* inBytes, size_t inLength)
{
    std::u16string units;
    // The converter takes its count as a 32-bit integer, so longer input gives an empty text
    // rather than a wrong count.
    if (inBytes == nullptr || inLength == 0 || inLength > size_t(INT32_MAX))
        return units;
    units.resize(inLength);
    const uint8_t* in = inBytes;
    UniChar* begin = reinterpret_cast<UniChar*>(units.data());
    UniChar* out = begin;
    (void)inConverter.Mac2Uni(in, out, begin + inLength, int32_t(inLength));
    // The room was made for one unit per byte; fewer are used when two bytes make one character,
    // and the unused end is cut off.
    units.resize(size_t(out - begin));
    return units;
}

// Legacy text bytes as a string value, read with the converter; with a
// limit above 0, cut to the characters whose bytes fit in it (a two-byte
// character is never split).
std::unique_ptr<VValueSingle> UnicodeOf(const VUniToMacConverter& inConverter, const uint8_t* inBytes, size_t inLength,
                                        size_t inLimit = 0)
{
    std::u16string units = UnitsOf(inConverter, inBytes, inLength);
    // The limit counts legacy bytes while the string counts units, so the text is converted back
    // into a buffer of that many bytes and cut where the converter stopped. With a limit of 5 and
    // three two-byte characters, two fit and the third is dropped.
    if (inLimit > 0 && inLength > inLimit) {
        std::vector<uint8_t> room(inLimit);
        const UniChar* in = reinterpret_cast<const UniChar*>(units.data());
        uint8_t* out = room.data();
        (void)inConverter.Uni2Mac(in, out, room.data() + room.size(), int32_t(units.size()));
        units.resize(size_t(in - reinterpret_cast<const UniChar*>(units.data())));
    }
    return std::make_unique<VString>(reinterpret_cast<const UniChar*>(units.data()), VIndex(units.size()));
}

std::unique_ptr<VValueSingle> UnicodeOf(const VUniToMacConverter& inConverter, const std::string& inBytes,
                                        size_t inLimit = 0)
{
    return UnicodeOf(inConverter, reinterpret_cast<const uint8_t*>(inBytes.data()), inBytes.size(), inLimit);
}

}   // namespace

// Gives the number of bytes left behind the record: a record of 60 bytes in a buffer of 100 gives
// 40. Data that ran out gives 0, the same as a record that fills the buffer exactly.
int32_t Swap_Record(unsigned char* ioBuffer, int32_t inLength, unsigned char inAlreadySwapped)
{
    if (ioBuffer == nullptr || inLength <= 0)
        return inLength < 0 ? 0 : inLength;
    // The swap works in place, so a buffer already converted must be left alone; its whole length
    // is then returned.
    if (inAlreadySwapped != 0)
        return inLength;
    return inLength - int32_t(SwapOne(ioBuffer, size_t(inLength), 0));
}

Legacy8ZRecord::Legacy8ZRecord(int32_t inTableOrFieldNumber, int64_t inRecordNumber, std::vector<CDB8ZField*>* inFields,
                               bool inIsSubrecord, int64_t inParentRecordNumber)
    : fTableOrField(inTableOrFieldNumber), fRecordNumber(inRecordNumber), fIsSubrecord(inIsSubrecord),
      fParentRecordNumber(inParentRecordNumber), fFieldList(inFields)
{}

Legacy8ZRecord::~Legacy8ZRecord() = default;

// Empties the record before a fill, and again when a picture or BLOB turns out to be cut off, so
// that GetNthField cannot read half a record.
void Legacy8ZRecord::_Release()
{
    fHasData = false;
    fFixed.clear();
    fEntries.clear();
}

size_t Legacy8ZRecord::CountSubrecords(int16_t inFieldNumber) const
{
    // Fields count from 1, and a field the record does not have simply has no subrecords.
    if (inFieldNumber < 1 || size_t(inFieldNumber) > fEntries.size())
        return 0;
    return fEntries[size_t(inFieldNumber) - 1].fSubrecords.size();
}

// Reads one record from ioPosition and moves that past it, so records that follow each other can
// be read in turn. The log is kept for the later writing. Subrecords report their errors while
// they are read; only the record's own error is reported here.
int32_t Legacy8ZRecord::FillLegacyZoneMem(const char* inBuffer, int32_t inLength, int32_t& ioPosition, bool inOption1,
                                          bool inOption2, VImportLog* inLog)
{
    fLog = inLog;
    const int32_t error = _Fill(inBuffer, inLength, ioPosition, inOption1, inOption2, 0);
    if (error != 0)
        _Report(error);
    return error;
}

// A subrecord error names the subrecord, its parent record and its field;
// any other error of a subrecord is one of its parent record.
void Legacy8ZRecord::_Report(int32_t inError) const
{
    if (fLog == nullptr)
        return;
    if (IsImportSubrecordError(inError))
        (void)ImportError(fLog, false, uint64_t(inError), fIsSubrecord ? fRecordNumber : 0,
                          fIsSubrecord ? fParentRecordNumber : fRecordNumber, fIsSubrecord ? fTableOrField : 0);
    else
        (void)ImportError(fLog, false, uint64_t(inError), fIsSubrecord ? fParentRecordNumber : fRecordNumber, 0, 0);
}

// Expects the block in the machine's byte order. A zero result does not mean that a record was
// found: HasData tells that.
int32_t Legacy8ZRecord::_Fill(const char* inBuffer, int32_t inLength, int32_t& ioPosition, bool inOption1,
                              bool inOption2, int inDepth)
{
    _Release();
    fOption1 = inOption1;
    fOption2 = inOption2;
    const auto* bytes = reinterpret_cast<const uint8_t*>(inBuffer);
    // A null buffer counts as length 0, so it ends as a truncated record. Positions are kept in 64
    // bits so that the sums below cannot overflow.
    const int64_t length = inBuffer != nullptr && inLength > 0 ? inLength : 0;
    const int64_t a = ioPosition;
    if (a < 0 || a > length)
        return kLegacyRec_Truncated;
    // An int16 below 1 is no record (the end of a subrecord list).
    if (length - a >= 2 && Get<int16_t>(bytes + a) < 1) {
        // The two marker bytes are consumed, which puts the position behind the end of a subrecord
        // list.
        ioPosition = int32_t(a + 2);
        return 0;
    }
    // A record whose header does not fit is truncated, not absent.
    if (length - a < int64_t(kHeaderSize))
        return kLegacyRec_Truncated;
    const uint8_t* header = bytes + a;
    const int16_t fixedLength = Get<int16_t>(header + 2);
    const int16_t count = Get<int16_t>(header + 4);
    // Up to this point and through the length checks below, an error leaves ioPosition where it
    // was.
    if (count < 0 || count >= kMaxFields)
        return fIsSubrecord ? kLegacyRec_SubrecordTooManyFields : kLegacyRec_TooManyFields;
    if (fixedLength < 0)
        return kLegacyRec_Truncated;
    const int64_t fixedAt = a + int64_t(kHeaderSize) + int64_t(kEntrySize) * count;
    // Read from position 0 with three fields and 20 bytes of fixed values, the values start at 20
    // and the subrecords or variable data at 40.
    int64_t pos = fixedAt + fixedLength;
    if (pos > length)
        return kLegacyRec_Truncated;
    fVariableData = header[6] != 0;
    fSubrecordFlag = header[7] != 0;
    fFixed.assign(bytes + fixedAt, bytes + pos);
    fEntries.resize(size_t(count));
    for (int16_t i = 0; i < count; ++i) {
        // Offsets are taken as they are; _Fixed checks them when a value is read, so one bad
        // offset costs only its own field.
        const uint8_t* entry = header + kHeaderSize + kEntrySize * size_t(i);
        fEntries[size_t(i)].fType = entry[0];
        fEntries[size_t(i)].fFlag = entry[1];
        fEntries[size_t(i)].fOffset = Get<int16_t>(entry + 2);
    }
    fHasData = true;
    // Set before the subrecords because it is their reading position; pos is taken back from it
    // afterwards.
    ioPosition = int32_t(pos);
    if (fSubrecordFlag) {
        for (int16_t i = 0; i < count; ++i) {
            Entry& entry = fEntries[size_t(i)];
            if (entry.fType != kLegacy_Subtable)
                continue;
            // Subtables inside subrecords are not kept: their subrecords are
            // read past and dropped.
            if (inDepth >= kMaxNesting)
                return kLegacyRec_NestedSubtable;
            for (int64_t ordinal = 1;; ++ordinal) {
                // The ordinal, counted from 1 within the field, serves as the subrecord's number,
                // and i + 1 as its field number, in the messages of _Report.
                auto sub = std::make_unique<Legacy8ZRecord>(i + 1, ordinal, nullptr, true, fRecordNumber);
                // A subrecord does not pass through FillLegacyZoneMem, which would set its log,
                // yet it reports its own errors.
                sub->fLog = fLog;
                int32_t at = ioPosition;
                if (const int32_t error = sub->_Fill(inBuffer, inLength, at, inOption1, inOption2, inDepth + 1);
                    error != 0) {
                    // The error is reported by the subrecord and not returned: this field keeps
                    // the subrecords read before it, and the parent goes on from the position that
                    // was reached.
                    sub->_Report(error);
                    ioPosition = at;
                    break;
                }
                ioPosition = at;
                // The end marker gives a subrecord without data, which closes the list of this
                // field.
                if (!sub->HasData())
                    break;
                // Inside a subrecord the nested ones are parsed only to move the position past
                // them.
                if (!fIsSubrecord)
                    entry.fSubrecords.push_back(std::move(sub));
            }
        }
        pos = ioPosition;
    }
    if (fVariableData) {
        // The header's flag is replaced by what the directory shows: it stays true only if some
        // field has a type with variable data.
        fVariableData = false;
        for (Entry& entry : fEntries) {
            if (!IsVariable(entry.fType))
                continue;
            fVariableData = true;
            if (entry.fFlag == 0)
                continue;
            // A block whose length is missing leaves this field, and the variable fields after it,
            // empty without failing the record.
            if (length - pos < 4)
                continue;
            const int32_t size = Get<int32_t>(bytes + pos);
            pos += 4;
            if (size < 0 || (entry.fType == kLegacy_Text && size > length))
                continue;   // reported as a bad length; the field stays empty
            // A block that reaches past the buffer costs a text only its own value, while for a
            // picture or BLOB the whole record is given up.
            if (int64_t(size) > length - pos) {
                if (entry.fType == kLegacy_Text)
                    continue;
                ioPosition = int32_t(pos);
                _Release();
                return kLegacyRec_Truncated;
            }
            entry.fBlock.assign(bytes + pos, bytes + pos + size);
            // Set for a block of length 0 too, which keeps a stored empty value apart from one
            // never stored.
            entry.fHasBlock = true;
            pos += size;
        }
        ioPosition = int32_t(pos);
    }
    return 0;
}

// Gives a pointer into the fixed part when inSize bytes lie inside it. The offset is checked first
// so that the subtraction cannot wrap: with 20 bytes and offset 18, only 2 remain and a size of 4
// is refused. The pointer is good until the record is filled again.
bool Legacy8ZRecord::_Fixed(const Entry& inEntry, size_t inSize, const uint8_t*& outBytes) const
{
    if (inEntry.fOffset < 0 || size_t(inEntry.fOffset) > fFixed.size() ||
        fFixed.size() - size_t(inEntry.fOffset) < inSize)
        return false;
    outBytes = fFixed.data() + inEntry.fOffset;
    return true;
}

VLegacyValue Legacy8ZRecord::_Stored(const Entry& inEntry, int32_t* outError) const
{
    // Holds just the type at first; a fixed value that does not fit leaves it so, without an
    // error.
    VLegacyValue v;
    v.fType = inEntry.fType;
    const uint8_t* p = nullptr;
    switch (inEntry.fType) {
        case kLegacy_Alpha:
            if (inEntry.fHasBlock) {
                v.fText.assign(inEntry.fBlock.begin(), inEntry.fBlock.end());
            } else if (_Fixed(inEntry, 1, p) && _Fixed(inEntry, size_t(1) + p[0], p)) {
                // The condition makes sure of the length byte first, then of that byte and the
                // characters it announces: with a length of 5, six bytes must lie inside the fixed
                // part.
                v.fText.assign(reinterpret_cast<const char*>(p) + 1, p[0]);
            }
            if (v.fText.size() > kAlphaMax)
                v.fText.resize(kAlphaMax);
            break;
        case kLegacy_Real:
            if (_Fixed(inEntry, 10, p)) {
                // The ten bytes are copied out because the value may lie at any address.
                extended80 x;
                std::memcpy(x.fBytes, p, 10);
                v.fReal = x80tod(&x);
            }
            break;
        case kLegacy_Date:
            if (_Fixed(inEntry, 6, p)) {
                // Stored as three words: day, month, year.
                v.fDay = Get<int16_t>(p);
                v.fMonth = Get<int16_t>(p + 2);
                v.fYear = Get<int16_t>(p + 4);
            }
            break;
        case kLegacy_Boolean:
            // Any stored value other than 0 becomes 1, so later conversions see only 0 or 1.
            if (_Fixed(inEntry, 2, p))
                v.fInteger = Get<int16_t>(p) != 0 ? 1 : 0;
            break;
        case kLegacy_Integer:
            if (_Fixed(inEntry, 2, p))
                v.fInteger = Get<int16_t>(p);
            break;
        case kLegacy_Longint:
        case kLegacy_Time:
            if (_Fixed(inEntry, 4, p))
                v.fInteger = Get<int32_t>(p);
            break;
        case kLegacy_Long8:
            if (_Fixed(inEntry, 8, p))
                v.fInteger = Get<int64_t>(p);
            break;
        case kLegacy_Text:
            v.fText.assign(inEntry.fBlock.begin(), inEntry.fBlock.end());
            v.fHasBlock = inEntry.fHasBlock;
            break;
        case kLegacy_Picture:
            // For a picture the offset can also act as a mark: at -30001 or below the value stays
            // empty and the caller gets an error, while higher offsets go on to the block.
            if (inEntry.fOffset <= -30001) {
                if (outError != nullptr)
                    *outError = kLegacyRec_PictureOutOfLine;
                break;
            }
            [[fallthrough]];
        case kLegacy_Blob:
            v.fBytes = inEntry.fBlock;
            v.fHasBlock = inEntry.fHasBlock;
            break;
        default:
            break;
    }
    return v;
}

// Reads a field as the wanted type, converting when it was stored as another. Pairs without a
// conversion, such as a date read as a number, and fields the record lacks give an empty value of
// the wanted type without an error.
VLegacyValue Legacy8ZRecord::GetNthField(uint8_t inWantedType, int16_t inFieldNumber, int32_t* outError) const
{
    if (outError != nullptr)
        *outError = 0;
    VLegacyValue out;
    out.fType = inWantedType;
    if (!fHasData || inFieldNumber < 1 || size_t(inFieldNumber) > fEntries.size())
        return out;
    const VLegacyValue v = _Stored(fEntries[size_t(inFieldNumber) - 1], outError);
    // Without a conversion the value is complete; a text keeps all its bytes here and is not cut
    // to 80.
    if (v.fType == inWantedType)
        return v;
    const bool fromText = v.fType == kLegacy_Alpha || v.fType == kLegacy_Text;
    // A text takes part through its first 80 bytes, as an alpha would.
    const std::string text = fromText ? v.fText.substr(0, kAlphaMax) : std::string();
    // These types all keep their value in fInteger. Where one of them needs a treatment of its
    // own, the branches below must test it before this flag.
    const bool numeric = v.fType == kLegacy_Boolean || v.fType == kLegacy_Integer || v.fType == kLegacy_Longint ||
                         v.fType == kLegacy_Time || v.fType == kLegacy_Long8;
    switch (inWantedType) {
        case kLegacy_Alpha:
        case kLegacy_Text:
            if (fromText)
                out.fText = text;
            else if (v.fType == kLegacy_Real)
                out.fText = FormatReal(v.fReal);
            else if (v.fType == kLegacy_Date)
                out.fText = FormatDate(v.fDay, v.fMonth, v.fYear);
            else if (v.fType == kLegacy_Boolean)
                out.fText = v.fInteger != 0 ? "True" : "False";
            else if (v.fType == kLegacy_Time)
                out.fText = FormatTime(v.fInteger);
            else if (numeric)
                out.fText = std::to_string(v.fInteger);
            break;
        case kLegacy_Real:
            // Takes the leading number, so "3.5 kg" gives 3.5 and a text without one gives 0.
            if (fromText)
                out.fReal = std::strtod(text.c_str(), nullptr);
            else if (numeric)
                out.fReal = double(v.fInteger);
            break;
        case kLegacy_Date:
            if (fromText) {
                int m = 0, d = 0, y = 0;
                // The month comes first, and all three numbers must be there: "03/05/1998" is 5
                // March, while "12/25" leaves the date empty. The numbers are not checked against
                // the calendar.
                if (std::sscanf(text.c_str(), "%d/%d/%d", &m, &d, &y) == 3) {
                    out.fMonth = int16_t(m);
                    out.fDay = int16_t(d);
                    out.fYear = int16_t(y);
                }
            }
            break;
        case kLegacy_Boolean:
            // Text and real differ for fractions: the text "0.5" is false because only its whole
            // part is read, a real 0.5 is true. Only the two spellings shown count as words, so
            // "TRUE" is false.
            if (fromText)
                out.fInteger = (text == "True" || text == "true" || ParseInteger(text) != 0) ? 1 : 0;
            else if (v.fType == kLegacy_Real)
                out.fInteger = v.fReal != 0 ? 1 : 0;
            else if (v.fType != kLegacy_Date)
                out.fInteger = numeric && v.fInteger != 0 ? 1 : 0;
            break;
        case kLegacy_Integer:
            // The source type decides what happens outside 16 bits: 70000 becomes 4464 from a text
            // or a Long8, which keep the low 16 bits, but 0 from a longint or time. Reals are
            // rounded, so 2.5 gives 3.
            if (fromText)
                out.fInteger = int16_t(ParseInteger(text));
            else if (v.fType == kLegacy_Real)
                out.fInteger = int16_t(std::llround(v.fReal));
            else if (v.fType == kLegacy_Longint || v.fType == kLegacy_Time)
                out.fInteger = (v.fInteger >= -32767 && v.fInteger <= 32767) ? v.fInteger : 0;
            else if (v.fType == kLegacy_Long8)
                out.fInteger = int16_t(v.fInteger);
            else if (numeric)
                out.fInteger = v.fInteger;
            break;
        case kLegacy_Longint:
        case kLegacy_Time:
            // A Long8 keeps its low 32 bits, so 4294967301 gives 5. A boolean carries over as 0 or
            // 1 to a longint, but to a time it always gives 0.
            if (fromText)
                out.fInteger = int32_t(ParseInteger(text));
            else if (v.fType == kLegacy_Real)
                out.fInteger = int32_t(std::llround(v.fReal));
            else if (v.fType == kLegacy_Long8)
                out.fInteger = int32_t(v.fInteger);
            else if (v.fType == kLegacy_Boolean)
                out.fInteger = inWantedType == kLegacy_Time ? 0 : v.fInteger;
            else if (numeric)
                out.fInteger = v.fInteger;
            break;
        case kLegacy_Long8:
            // A real loses its fraction here, unlike in the shorter integers: 2.7 gives 2 as a
            // Long8 and 3 as a longint.
            if (fromText)
                out.fInteger = ParseInteger(text);
            else if (v.fType == kLegacy_Real)
                // Truncated, saturating at the ends; a NaN gives 0 (a stored
                // infinity or NaN must not make the conversion undefined).
                out.fInteger = detail::JSONTruncToInt64(v.fReal);
            else if (numeric)
                out.fInteger = v.fInteger;
            break;
        default:   // pictures, BLOBs and subtables convert from nothing
            break;
    }
    return out;
}

// Each entry holds the one reference that SetConverter took for it.
Legacy8ZDataMultiLangConverter::~Legacy8ZDataMultiLangConverter()
{
    for (auto& [key, fields] : fTables)
        for (auto& [field, converter] : fields)
            converter->Release();
}

// Sets the converter of one field under a table key; null removes it. The new one is retained
// before the old is released, so setting the same converter again cannot free it in between.
void Legacy8ZDataMultiLangConverter::SetConverter(int32_t inKey, int32_t inField, VUniToMacConverter* inConverter)
{
    FieldMap& fields = fTables[inKey];
    if (inConverter != nullptr)
        inConverter->Retain();
    if (auto found = fields.find(inField); found != fields.end()) {
        found->second->Release();
        fields.erase(found);
    }
    if (inConverter != nullptr)
        fields.emplace(inField, inConverter);
    // The current table's map may have just been filled or emptied.
    (void)UseTable(fKey);
}

// Without a current table map the application's converter is given. A map that lacks the field
// gives null instead, and NewDB8ZRecordAux then falls back to the application's. No reference is
// added for the caller.
VUniToMacConverter* Legacy8ZDataMultiLangConverter::GetConverter(int32_t inField) const
{
    if (fCurrent == nullptr)
        return MacScript_GetCurrentConverter();
    const auto found = fCurrent->find(inField);
    return found != fCurrent->end() ? found->second : nullptr;
}

// True only for a converter set for this very field, so it tells apart what GetConverter covers
// with its fallback.
bool Legacy8ZDataMultiLangConverter::FindField(int32_t inField) const
{
    return fCurrent != nullptr && fCurrent->find(inField) != fCurrent->end();
}

int32_t Legacy8ZDataMultiLangConverter::UseSubTable(int32_t inField)
{
    // The field number goes into the upper 16 bits: field 2 of table 3 gives 3 + 131072 = 131075,
    // the key under which SetConverter must have stored the subtable's converters. The sum is
    // unsigned so that it cannot overflow.
    return UseTable(int32_t(uint32_t(fKey) + uint32_t(inField) * 65536u));
}

int32_t Legacy8ZDataMultiLangConverter::UseTable(int32_t inKey)
{
    const int32_t previous = fKey;
    fKey = inKey;
    const auto found = fTables.find(inKey);
    // An empty map counts as none, since SetConverter leaves one behind when the last field is
    // removed. The key is kept even if nothing is stored under it.
    fCurrent = found != fTables.end() && !found->second.empty() ? &found->second : nullptr;
    // The former key lets the caller go back to its table after a subtable.
    return previous;
}

// Writes the values into ioRecord by the kinds of the table's fields, not by the stored types. An
// error does not stop the work: the remaining fields are still written, and the first error, its
// own or a subrecord's, is returned.
int32_t Legacy8ZRecord::NewDB8ZRecordAux(CDB8ZTable* inTable, CDB8ZRecord* ioRecord, VImportLog* inLog,
                                         Legacy8ZDataMultiLangConverter* inConverters)
{
    // A null log keeps the one given when the record was filled.
    if (inLog != nullptr)
        fLog = inLog;
    if (inTable == nullptr || ioRecord == nullptr)
        return kLegacyRec_Truncated;
    const int16_t count = CountFields();
    const int16_t fields = inTable->CountFields();
    int32_t result = 0;
    // Too many fields is only noted: the loop runs over the table's fields, so the extra values
    // are left out. A subrecord must have fewer fields than its table, which also holds a link
    // field: 3 values fit a table of 4 fields, not one of 3.
    if (!fIsSubrecord && count > fields)
        result = kLegacyRec_MoreFieldsThanTable;
    else if (fIsSubrecord && count >= fields)
        result = kLegacyRec_SubrecordFields;
    // The record's own first error is reported once; its subrecords report
    // their own.
    int32_t own = result;
    auto note = [&result, &own](int32_t inError, bool inOwn = true) {
        // Both variables keep the first error only. A subrecord's error reaches the result but not
        // own, or it would be logged a second time for the parent.
        if (result == 0)
            result = inError;
        if (inOwn && own == 0)
            own = inError;
    };
    for (int16_t i = 1; i <= fields; ++i) {
        CDB8ZField* field = nullptr;
        if (fFieldList != nullptr) {
            // A field list replaces the table's own order. Places it leaves empty or does not
            // reach are skipped, so those fields of the record are not touched, not even set to
            // null.
            if (size_t(i) <= fFieldList->size())
                field = (*fFieldList)[size_t(i) - 1];
        } else {
            field = inTable->GetField(i);
        }
        if (field == nullptr)
            continue;
        // The link comes after the data fields of a subtable and takes no value from the legacy
        // record.
        if (fIsSubrecord && field->GetTyp() == kEngineSubtableLink)
            break;
        short declared = 0;
        const uint8_t kind = GetFieldKind(field, &declared, false);
        std::unique_ptr<VValueSingle> value;
        int32_t error = 0;
        // The field's text converter; a field its table gives none reads
        // with the application's.
        const VUniToMacConverter* converter = inConverters != nullptr ? inConverters->GetConverter(i) : nullptr;
        if (converter == nullptr)
            converter = MacScript_GetCurrentConverter();
        switch (kind) {
            case kLegacy_Alpha:
                // The declared width limits the bytes of the legacy text; a width of 0 sets no
                // limit.
                value = UnicodeOf(*converter, GetNthField(kLegacy_Alpha, i, &error).fText,
                                  declared > 0 ? size_t(declared) : 0);
                break;
            case kLegacy_Text:
                // A stored text goes straight from its block.
                if (size_t(i) <= fEntries.size() && fEntries[size_t(i) - 1].fType == kLegacy_Text) {
                    const std::vector<uint8_t>& block = fEntries[size_t(i) - 1].fBlock;
                    value = UnicodeOf(*converter, block.data(), block.size());
                } else {
                    value = UnicodeOf(*converter, GetNthField(kLegacy_Text, i, &error).fText);
                }
                break;
            case kLegacy_Real:
                value = std::make_unique<VReal>(GetNthField(kLegacy_Real, i, &error).fReal);
                break;
            case kLegacy_Date: {
                const VLegacyValue d = GetNthField(kLegacy_Date, i, &error);
                // A date of all zeros is the empty date and becomes null. Numbers and booleans
                // have no such case: a missing one is written as 0 or false.
                if (d.fYear != 0 || d.fMonth != 0 || d.fDay != 0) {
                    auto t = std::make_unique<VTime>();
                    t->FromUTCTime(d.fYear, d.fMonth, d.fDay);
                    value = std::move(t);
                }
                break;
            }
            case kLegacy_Boolean:
                value = std::make_unique<VBoolean>(GetNthField(kLegacy_Boolean, i, &error).fInteger != 0);
                break;
            case kLegacy_Integer:
            case kLegacy_Longint:
                value = std::make_unique<VLong>(int32_t(GetNthField(kind, i, &error).fInteger));
                break;
            case kLegacy_Time: {
                auto d = std::make_unique<VDuration>();
                d->FromNbSeconds(GetNthField(kLegacy_Time, i, &error).fInteger);
                value = std::move(d);
                break;
            }
            case kLegacy_Long8:
                value = std::make_unique<VLong8>(GetNthField(kLegacy_Long8, i, &error).fInteger);
                break;
            case kLegacy_Blob: {
                // A stored BLOB goes straight from its block.
                if (size_t(i) <= fEntries.size() && fEntries[size_t(i) - 1].fType == kLegacy_Blob) {
                    const std::vector<uint8_t>& block = fEntries[size_t(i) - 1].fBlock;
                    // An empty block leaves value unset, so the field becomes null and not a BLOB
                    // of length 0.
                    if (!block.empty())
                        value = std::make_unique<VBlobWithPtr>(block.data(), block.size());
                    break;
                }
                const VLegacyValue b = GetNthField(kLegacy_Blob, i, &error);
                if (!b.fBytes.empty())
                    value = std::make_unique<VBlobWithPtr>(b.fBytes.data(), b.fBytes.size());
                break;
            }
            case kLegacy_Picture: {
                const VLegacyValue b = GetNthField(kLegacy_Picture, i, &error);
                // This also takes in the out-of-line picture, whose error is still noted behind
                // the switch.
                if (b.fBytes.empty())
                    break;
                // The picture's five leading words go back to their stored
                // (big-endian) order: the picture keeps its older form, of
                // its own kind.
                std::vector<uint8_t> bytes = b.fBytes;
                // Undoes the swap made by SwapOne, and on the same words: at most ten bytes and
                // only whole pairs, so a block of 7 bytes has three words turned back.
                if (std::endian::native == std::endian::little)
                    for (size_t at = 0; at + 1 < bytes.size() && at < 10; at += 2)
                        std::swap(bytes[at], bytes[at + 1]);
                auto picture = std::make_unique<VPicture>();
                // Data the picture class does not accept leaves the field null, and no error is
                // noted for it.
                if (picture->FromPtr(bytes.data(), bytes.size(), VString("image/x-pict")) == VE_OK)
                    value = std::move(picture);
                break;
            }
            case kLegacy_Subtable: {
                // Each subrecord becomes a subrecord of the field's subtable.
                if (fIsSubrecord || size_t(i) > fEntries.size())
                    continue;
                CDB8ZSubTable* subtable = ioRecord->GetSubTable(i);
                CDB8ZTable* table = subtable != nullptr ? subtable->GetSubTable() : nullptr;
                // The subrecords read with the subtable's converters.
                const int32_t tableKey = inConverters != nullptr ? inConverters->UseSubTable(i) : 0;
                for (const auto& subrecord : fEntries[size_t(i) - 1].fSubrecords) {
                    VError made = VE_OK;
                    CDB8ZRecord* record = table != nullptr ? subtable->AddSubRecord(made) : nullptr;
                    if (record == nullptr) {
                        // Without a subtable, or once a subrecord cannot be added, the rest of
                        // this field's subrecords are given up with a single error.
                        note(kLegacyRec_NoSubrecord);
                        break;
                    }
                    note(subrecord->NewDB8ZRecordAux(table, record, fLog, inConverters), false);
                }
                // The parent's converters must be back before the next field, or its text would be
                // read with those of the subtable.
                if (inConverters != nullptr)
                    (void)inConverters->UseTable(tableKey);
                continue;
            }
            default:   // objects
                break;
        }
        note(error);
        // Every case that made no value ends here as a null field, object fields included.
        const VError err = value ? ioRecord->SetFieldValue(i, *value) : ioRecord->SetFieldToNull(i);
        if (err != VE_OK)
            note(kLegacyRec_Truncated);
    }
    // Logged once at the end, however many fields failed; the subrecords have logged theirs by
    // now.
    if (own != 0)
        _Report(own);
    return result;
}

bool ImportCacheFor(int64_t inPhysicalMemory, uint64_t& outCache, uint64_t& outReserve)
{
    constexpr int64_t kMiB = 1024 * 1024;
    outCache = outReserve = 0;
    // Also keeps the difference below positive. On false both outputs are 0.
    if (inPhysicalMemory <= 256 * kMiB)
        return false;
    // Memory is counted up to 2 GiB less a byte, and 256 MiB of it are left aside, so larger
    // machines all get the same cache of nearly 448 MiB.
    const int64_t spare = std::min<int64_t>(inPhysicalMemory, 0x7FFFFFFF) - 256 * kMiB;
    // A machine with exactly 320 MiB has 64 MiB to spare and is still refused.
    if (spare < 64 * kMiB + 4)
        return false;
    outCache = uint64_t(std::min<int64_t>(spare / 4, 0x7FFFFFFF));
    // A twentieth of the cache, at most 10 MiB. With 1 GiB of memory, 768 MiB are spare, the cache
    // is 192 MiB and the reserve about 9.6 MiB; from a cache of 200 MiB on, the limit applies.
    outReserve = std::min<uint64_t>(outCache / 20, uint64_t(10 * kMiB));
    return true;
}

// The setting is made for the manager class as a whole, so the argument is not needed. With too
// little memory the current cache setting stays as it is.
void BoostCacheSizeForImport(CDB8ZManager*)
{
    uint64_t cache = 0, reserve = 0;
    if (ImportCacheFor(VSystemInfo::GetPhysicalMemorySize(), cache, reserve))
        CDB8ZManager::SetCacheSetting(cache, reserve);
}

}   // namespace ovak
