// The shared value coder of the variable buffer and the variable stream (see
// values/detail/FormatCodec.h). Readers check every length against what
// remains before allocating, build arrays cleared so that a failure part way
// can dispose of them, and never let a row of a two-dimensional array hold
// anything but a one-dimensional array.
#include "values/detail/FormatCodec.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "values/context/V8ZPointer.h"
#include "values/context/VDBLanguageContext.h"
#include "platform/core/VJSONBinary.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VPictureValue.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/X80Real.h"
#include "values/Conversions.h"
#include "values/detail/ArrayReading.h"
#include "values/detail/CellSlots.h"

namespace vfmt {

namespace {

using cvdetail::LoadAt;
using cvdetail::StoreAt;

// Encodes one value cell as a kind byte followed by its data, and decodes it again, over a Sink or
// Source that knows whether numbers need their bytes swapped. WriteValue picks the writer by kind;
// WriteArray reuses those writers for elements and returns to WriteValue for the rows of a
// two-dimensional array. Reading mirrors this through ReadKindData, which also releases a
// half-read cell. The data carries no end marks, so the reader and writer of a kind must agree
// field by field and change together. Rules carries the language context for naming variables and
// the differences between buffer and stream.
constexpr char kBinMarker[5] = {'"', 'b', 'i', 'n', '"'};
constexpr uint8_t kPictureMagic[4] = {'V', 'P', 'I', 'C'};
// Longest flattened variable name, applied when writing and when reading. The fixed name buffers
// are sized from it, so the reader has to test the length before it fills one.
constexpr int kMaxFlattened = 511;

template <class T>
T SwapT(T inValue)
{
    return ovak::ByteSwapValue(inValue);
}

// Swaps every inUnit-byte number of a run in place.
void SwapRun(uint8_t* ioBytes, size_t inLength, size_t inUnit)
{
    // Bytes that do not fill a whole unit at the end stay as they are. With unit 2, the bytes 1 2
    // 3 4 5 become 2 1 4 3 5.
    for (size_t i = 0; i + inUnit <= inLength; i += inUnit)
        for (size_t a = i, b = i + inUnit - 1; a < b; ++a, --b) {
            uint8_t t = ioBytes[a];
            ioBytes[a] = ioBytes[b];
            ioBytes[b] = t;
        }
}

St PutOK(bool inOK) { return inOK ? St::OK : St::IO; }

// A run of fixed-size numbers written in one piece (swapped on a copy).
St PutNumbers(Sink& ioSink, const uint8_t* inBytes, size_t inLength, size_t inUnit)
{
    if (inLength == 0)
        return St::OK;
    if (!ioSink.Swaps() || inUnit < 2)
        return PutOK(ioSink.PutBytes(inBytes, inLength));
    // The input is usually the memory of a live value, so the swap is done on a copy; swapping in
    // place would corrupt the value being saved.
    std::vector<uint8_t> copy;
    try {
        copy.assign(inBytes, inBytes + inLength);
    } catch (...) {
        return St::NoMemory;
    }
    SwapRun(copy.data(), copy.size(), inUnit);
    return PutOK(ioSink.PutBytes(copy.data(), copy.size()));
}

St GetNumbers(Source& ioSource, uint8_t* outBytes, size_t inLength, size_t inUnit)
{
    if (inLength == 0)
        return St::OK;
    if (!ioSource.GetBytes(outBytes, inLength))
        return St::Truncated;
    if (ioSource.Swaps() && inUnit >= 2)
        SwapRun(outBytes, inLength, inUnit);
    return St::OK;
}

St PutReal(Sink& ioSink, double inValue)
{
    // Reals travel as ten-byte extended numbers. Their bytes go out as dtox80 laid them, whatever
    // the sink says about swapping, and GetReal likewise takes them unswapped.
    extended80 x;
    dtox80(&inValue, &x);
    return PutOK(ioSink.PutBytes(x.fBytes, 10));
}

St GetReal(Source& ioSource, double& outValue)
{
    extended80 x;
    if (!ioSource.GetBytes(x.fBytes, 10))
        return St::Truncated;
    outValue = x80tod(&x);
    return St::OK;
}

// Bytes a count claims before anything is allocated for it.
bool Fits(Source& ioSource, int64_t inCount, int64_t inEach, int64_t inExtra = 0)
{
    if (inCount < 0 || inEach < 0)
        return false;
    // Divides first, so that the product below cannot overflow 64 bits. With ten bytes each, 5
    // elements need 50 remaining bytes. A size of 0 per element leaves only the extra bytes to be
    // tested.
    if (inEach != 0 && inCount > (INT64_MAX - inExtra) / inEach)
        return false;
    return inCount * inEach + inExtra <= ioSource.Remaining();
}

St WriteBlobBytes(Sink& ioSink, int32_t inSize, char** inHandle)
{
    int32_t size = inSize;
    int32_t room = GetHandleSize(inHandle);
    // The size written must describe exactly the bytes that follow. A negative size or a missing
    // handle is stored as 0, and a size beyond the handle is cut to what the handle holds.
    if (size < 0 || inHandle == nullptr)
        size = 0;
    if (size > room)
        size = room;
    if (!ioSink.PutI32(size))
        return St::IO;
    if (size > 0 && !ioSink.PutBytes(*inHandle, size_t(size)))
        return St::IO;
    return St::OK;
}

// A new handle with the next inSize bytes; null for size 0.
St ReadHandleBytes(Source& ioSource, int64_t inSize, char*** outHandle)
{
    *outHandle = nullptr;
    if (inSize < 0)
        return St::BadData;
    if (inSize == 0)
        return St::OK;
    // Compared with the remaining data before allocating, so a damaged size cannot cause a huge
    // allocation. On success the caller owns the handle; on any failure the output stays null and
    // nothing is left to free.
    if (inSize > ioSource.Remaining())
        return St::Truncated;
    if (inSize > INT32_MAX)
        return St::NoMemory;
    char** h = nouvhandle(int32_t(inSize));
    if (h == nullptr)
        return St::NoMemory;
    if (!ioSource.GetBytes(*h, size_t(inSize))) {
        effhandle(h);
        return St::Truncated;
    }
    *outHandle = h;
    return St::OK;
}

St ReadBlob(Source& ioSource, int32_t* outSize, char*** outHandle)
{
    int32_t size = 0;
    if (!ioSource.GetI32(size))
        return St::Truncated;
    // On failure the size goes back to 0, so it never disagrees with the null handle.
    St st = ReadHandleBytes(ioSource, size, outHandle);
    *outSize = st == St::OK ? size : 0;
    return st;
}

// The one-dimensional array kinds. CV_Array2D is left out on purpose: ReadArray uses this test on
// its rows, which limits nesting to one level, and ReadKindData adds the two-dimensional kind
// itself.
bool IsRowKind(uint8_t inKind)
{
    switch (inKind) {
        case CV_RealArray:
        case CV_ShortArray:
        case CV_LongArray:
        case CV_DateArray:
        case CV_StrArray:
        case CV_PictArray:
        case CV_StrFixArray:
        case CV_BoolArray:
        case CV_BlobArray:
        case CV_TimeArray:
        case CV_StrUnicodeArray:
        case CV_ObjectArray:
            return true;
        default:
            return false;
    }
}

St WriteArray(Sink& ioSink, const Cell& inCell, const Rules& inRules)
{
    const uint8_t kind = inCell.fKind;
    int32_t count = cv_ArrayCount(inCell);
    // The stored count may exceed what the array's memory really holds, so the last readable
    // element replaces it. When not even element 0 can be read, the array is written with count -1
    // and no elements.
    int32_t last = count < 0 ? -1 : cvarray::LastReadable(inCell);
    // The elements written always match the count written.
    if (count >= 0)
        count = last;
    if (count < 0 && cv_ArrayCount(inCell) >= 0)
        count = -1;
    if (!ioSink.PutI32(count) || !ioSink.PutI32(int32_t(cv_Get<int16_t>(inCell, kCVOffArrayCurrent))))
        return St::IO;
    if (count < 0) {
        if (kind == CV_StrFixArray)
            return PutOK(ioSink.PutI16(int16_t(cv_ElementSize(inCell))));
        return St::OK;
    }
    // Arrays have an element 0 besides the counted ones, and it is stored too: a count of 3 writes
    // four elements.
    const int64_t slots = int64_t(count) + 1;
    switch (kind) {
        case CV_RealArray:
            for (int32_t i = 0; i <= count; ++i) {
                St st = PutReal(ioSink, LoadAt<double>(cvarray::Slot(inCell, i)));
                if (st != St::OK)
                    return st;
            }
            return St::OK;
        case CV_ShortArray:
            return PutNumbers(ioSink, cvarray::Slot(inCell, 0), size_t(slots) * 2, 2);
        case CV_LongArray:
        case CV_TimeArray:
            return PutNumbers(ioSink, cvarray::Slot(inCell, 0), size_t(slots) * 4, 4);
        case CV_DateArray:
            // A date is three 16-bit numbers, so its six bytes are swapped in pairs and not as one
            // unit.
            return PutNumbers(ioSink, cvarray::Slot(inCell, 0), size_t(slots) * 6, 2);
        case CV_StrArray:
            for (int32_t i = 0; i <= count; ++i) {
                St st = WriteText(ioSink, LoadAt<ccrecord>(cvarray::Slot(inCell, i)));
                if (st != St::OK)
                    return st;
            }
            return St::OK;
        case CV_PictArray:
            for (int32_t i = 0; i <= count; ++i) {
                St st = WritePicture(ioSink, LoadAt<ovak::VPicture*>(cvarray::Slot(inCell, i)));
                if (st != St::OK)
                    return st;
            }
            return St::OK;
        case CV_StrFixArray: {
            int e = cv_ElementSize(inCell);
            // The element size goes ahead of the elements because the reader cannot work out the
            // length of the run without it.
            if (!ioSink.PutI16(int16_t(e)))
                return St::IO;
            return PutOK(ioSink.PutBytes(cvarray::Slot(inCell, 0), size_t(slots) * size_t(e)));
        }
        case CV_BoolArray:
            // One bit per element, element 0 included, rounded up to whole bytes: a count of 7 is
            // eight bits and gives 15 / 8 = 1 byte, a count of 8 needs 2.
            return PutOK(ioSink.PutBytes(*cv_ArrayHandle(inCell), size_t((int64_t(count) + 8) / 8)));
        case CV_BlobArray:
            for (int32_t i = 0; i <= count; ++i) {
                // A blob element is its 32-bit size followed at once by its handle, so the handle
                // is loaded from offset 4 without regard to alignment.
                const uint8_t* s = cvarray::Slot(inCell, i);
                St st = WriteBlobBytes(ioSink, LoadAt<int32_t>(s), LoadAt<char**>(s + 4));
                if (st != St::OK)
                    return st;
            }
            return St::OK;
        case CV_StrUnicodeArray:
            for (int32_t i = 0; i <= count; ++i) {
                const auto* s = reinterpret_cast<const ovak::VInlineString*>(cvarray::Slot(inCell, i));
                St st = WriteUnicode(ioSink, s->GetCPointer(), s->GetLength());
                if (st != St::OK)
                    return st;
            }
            return St::OK;
        case CV_ObjectArray:
            for (int32_t i = 0; i <= count; ++i) {
                ovak::VJSONValue v(LoadAt<ovak::VJSONObject*>(cvarray::Slot(inCell, i)));
                St st = WriteJSON(ioSink, v, inRules.buffer);
                if (st != St::OK)
                    return st;
            }
            return St::OK;
        case CV_Array2D:
            for (int32_t i = 0; i <= count; ++i) {
                Cell row;
                // The row is presented as an ordinary cell, so WriteValue stores it with its own
                // kind byte, count and current element.
                cvdetail::RowToCell(cvarray::Slot(inCell, i), row);
                St st = WriteValue(ioSink, row, inRules);
                if (st != St::OK)
                    return st;
            }
            return St::OK;
        default:
            return St::Unsupported;
    }
}

// Least bytes one element of an array kind takes in the data.
int64_t MinElementBytes(uint8_t inKind)
{
    // These minimums let ReadArray refuse a count the data cannot hold before it allocates.
    // Variable-length elements count with their length word alone, which an empty element still
    // has.
    switch (inKind) {
        case CV_RealArray: return 10;
        case CV_ShortArray: return 2;
        case CV_LongArray:
        case CV_TimeArray: return 4;
        case CV_DateArray: return 6;
        case CV_StrArray: return 2;
        case CV_PictArray:
        case CV_BlobArray:
        case CV_StrUnicodeArray:
        case CV_ObjectArray: return 4;
        // A row has at least its kind byte, its count and its current element: 1 + 4 + 4 bytes.
        case CV_Array2D: return 9;
        default: return 0;
    }
}

// Declared ahead because reading is recursive: the rows of a two-dimensional array go back through
// the same entry as whole values.
St ReadKindData(Source& ioSource, uint8_t inKind, Cell& outCell, const Rules& inRules);

St ReadArray(Source& ioSource, uint8_t inKind, Cell& outCell, const Rules& inRules)
{
    int32_t count = 0, current = 0;
    if (!ioSource.GetI32(count) || !ioSource.GetI32(current))
        return St::Truncated;
    if (count < 0)
        return St::NoMemory;
    // Computed in 64 bits, since the largest 32-bit count plus element 0 would overflow.
    const int64_t slots = int64_t(count) + 1;
    // Allocation follows the data that is really there.
    if (inKind == CV_StrFixArray) {
        int16_t e = 0;
        if (!ioSource.GetI16(e))
            return St::Truncated;
        if (e < 1)
            return St::BadData;
        if (!Fits(ioSource, slots, e))
            return St::Truncated;
        // The handle starts with the element size in two bytes and the elements follow. A count of
        // 3 with 11-byte elements takes 2 + 4 * 11 = 46 bytes.
        int64_t bytes = 2 + slots * e;
        if (bytes > INT32_MAX)
            return St::NoMemory;
        char** h = nouvhandle(int32_t(bytes), 0);
        if (h == nullptr)
            return St::NoMemory;
        StoreAt<int16_t>(reinterpret_cast<uint8_t*>(*h), e);
        // Kind, count and handle are set before the bytes are read. If the read then fails, the
        // cell describes what it owns and ReadKindData can dispose of it.
        outCell.fKind = CV_StrFixArray;
        cv_SetArrayCount(outCell, count);
        cv_SetArrayHandle(outCell, h);
        cv_Set<int16_t>(outCell, kCVOffArrayCurrent, int16_t(current));
        if (!ioSource.GetBytes(*h + 2, size_t(slots * e)))
            return St::Truncated;
        return St::OK;
    }
    if (inKind == CV_BoolArray) {
        // The same rounding as in WriteArray, so that the size tested is the size read further
        // down.
        if (!Fits(ioSource, (int64_t(count) + 8) / 8, 1))
            return St::Truncated;
    } else if (!Fits(ioSource, slots, MinElementBytes(inKind))) {
        return St::Truncated;
    }
    if (inKind == CV_Array2D) {
        if (slots * kCVRowSize > INT32_MAX)
            return St::NoMemory;
        char** h = nouvhandle(int32_t(slots * kCVRowSize), 0);
        if (h == nullptr)
            return St::NoMemory;
        // The cell takes over the handle before the first row is read, so a failure in a later row
        // also frees the rows already stored.
        outCell.fKind = CV_Array2D;
        cv_SetArrayCount(outCell, count);
        cv_SetArrayHandle(outCell, h);
    } else if (NewArray(&outCell, inKind, 0, count) != kCV_OK) {
        // Nothing was built, so the kind is reset; otherwise ReadKindData would try to dispose of
        // an array that does not exist.
        outCell.fKind = CV_Undefined;
        return St::NoMemory;
    }
    cv_Set<int16_t>(outCell, kCVOffArrayCurrent, int16_t(current));
    switch (inKind) {
        case CV_RealArray:
            for (int32_t i = 0; i < slots; ++i) {
                double d = 0;
                if (GetReal(ioSource, d) != St::OK)
                    return St::Truncated;
                StoreAt(cvarray::Slot(outCell, i), d);
            }
            return St::OK;
        case CV_ShortArray:
            return GetNumbers(ioSource, cvarray::Slot(outCell, 0), size_t(slots) * 2, 2);
        case CV_LongArray:
        case CV_TimeArray:
            return GetNumbers(ioSource, cvarray::Slot(outCell, 0), size_t(slots) * 4, 4);
        case CV_DateArray:
            return GetNumbers(ioSource, cvarray::Slot(outCell, 0), size_t(slots) * 6, 2);
        case CV_BoolArray:
            return ioSource.GetBytes(*cv_ArrayHandle(outCell), size_t((int64_t(count) + 8) / 8)) ? St::OK
                                                                                                 : St::Truncated;
        case CV_StrArray:
            for (int32_t i = 0; i < slots; ++i) {
                ccrecord r{0, nullptr};
                St st = ReadText(ioSource, r);
                if (st != St::OK)
                    return st;
                // The slot becomes the owner of the text's handle. If a later element fails, the
                // handle is released together with the whole array.
                StoreAt(cvarray::Slot(outCell, i), r);
            }
            return St::OK;
        case CV_PictArray:
            for (int32_t i = 0; i < slots; ++i) {
                ovak::VPicture* p = nullptr;
                // The true marks an array element, which in buffer data follows a different
                // swapping rule for legacy pictures.
                St st = ReadPicture(ioSource, &p, true, inRules);
                if (st != St::OK)
                    return st;
                StoreAt(cvarray::Slot(outCell, i), p);
            }
            return St::OK;
        case CV_BlobArray:
            for (int32_t i = 0; i < slots; ++i) {
                int32_t size = 0;
                char** h = nullptr;
                St st = ReadBlob(ioSource, &size, &h);
                if (st != St::OK)
                    return st;
                uint8_t* s = cvarray::Slot(outCell, i);
                // Size and handle are stored only after both were read, so a slot never has a size
                // without its bytes.
                StoreAt(s, size);
                StoreAt(s + 4, h);
            }
            return St::OK;
        case CV_StrUnicodeArray:
            for (int32_t i = 0; i < slots; ++i) {
                auto* s = cvdetail::InlineAt(cvarray::Slot(outCell, i));
                St st = ReadUnicode(ioSource, *s, false);
                if (st != St::OK)
                    return st;
            }
            return St::OK;
        case CV_ObjectArray:
            for (int32_t i = 0; i < slots; ++i) {
                ovak::VJSONValue v;
                St st = ReadJSON(ioSource, v);
                if (st != St::OK)
                    return st;
                if (ovak::VJSONObject* o = v.GetObject()) {
                    // The slot needs a reference of its own, because v gives up its hold at the
                    // end of this pass. A value that is not an object leaves the slot as NewArray
                    // made it.
                    o->Retain();
                    StoreAt(cvarray::Slot(outCell, i), o);
                }
            }
            return St::OK;
        case CV_Array2D:
            for (int32_t i = 0; i < slots; ++i) {
                Cell row;
                uint8_t rowKind = 0;
                // The kind is checked before the row is read, so that a row
                // never holds a scalar or another two-dimensional array.
                if (!ioSource.GetU8(rowKind))
                    return St::Truncated;
                if (!IsRowKind(rowKind))
                    return St::BadData;
                // A row that fails has already been released by ReadKindData, so returning at once
                // loses nothing.
                St st = ReadKindData(ioSource, rowKind, row, inRules);
                if (st != St::OK)
                    return st;
                // Moves the row into its slot once it is complete; from here on the array owns the
                // row's contents.
                cvdetail::CellToRow(row, cvarray::Slot(outCell, i));
            }
            return St::OK;
        default:
            return St::Unsupported;
    }
}

}  // namespace

// The swapped number is stored back into the parameter, which is this call's own copy, so that its
// address can be passed on; the caller's variable does not change.
bool Sink::PutI16(int16_t inValue) { return PutBytes(&(inValue = fSwap ? SwapT(inValue) : inValue), 2); }
bool Sink::PutI32(int32_t inValue) { return PutBytes(&(inValue = fSwap ? SwapT(inValue) : inValue), 4); }
bool Sink::PutI64(int64_t inValue) { return PutBytes(&(inValue = fSwap ? SwapT(inValue) : inValue), 8); }

// The output is set only when both bytes were there, so a caller's initial value survives a failed
// read. The 32-bit and 64-bit readers behave the same way.
bool Source::GetI16(int16_t& outValue)
{
    int16_t v;
    if (!GetBytes(&v, 2))
        return false;
    outValue = fSwap ? SwapT(v) : v;
    return true;
}
bool Source::GetI32(int32_t& outValue)
{
    int32_t v;
    if (!GetBytes(&v, 4))
        return false;
    outValue = fSwap ? SwapT(v) : v;
    return true;
}
bool Source::GetI64(int64_t& outValue)
{
    int64_t v;
    if (!GetBytes(&v, 8))
        return false;
    outValue = fSwap ? SwapT(v) : v;
    return true;
}

St WriteText(Sink& ioSink, const ccrecord& inText)
{
    // The length is held between 0 and the handle's real size, so a record whose length has gone
    // wrong never makes the writer read past its text.
    int32_t length = inText.handle != nullptr ? ccrecord_GetLength(inText) : 0;
    int32_t room = GetHandleSize(inText.handle);
    if (length < 0)
        length = 0;
    if (length > room)
        length = room;
    // Lengths up to 32767 take one 16-bit word. Longer ones are announced by -1 and follow in 32
    // bits, so 40000 takes six bytes of length.
    bool ok = length < 32768 ? ioSink.PutI16(int16_t(length)) : ioSink.PutI16(-1) && ioSink.PutI32(length);
    if (!ok)
        return St::IO;
    if (length > 0 && !ioSink.PutBytes(*inText.handle, size_t(length)))
        return St::IO;
    return St::OK;
}

St ReadText(Source& ioSource, ccrecord& outText)
{
    outText.len = 0;
    outText.handle = nullptr;
    int16_t word = 0;
    if (!ioSource.GetI16(word))
        return St::Truncated;
    int32_t length = word;
    // Any word with the top bit set announces the long form, not just the -1 that WriteText
    // produces. A negative long length is then refused by ReadHandleBytes.
    if ((uint16_t(word) & 0x8000) != 0 && !ioSource.GetI32(length))
        return St::Truncated;
    char** h = nullptr;
    St st = ReadHandleBytes(ioSource, length, &h);
    if (st != St::OK)
        return st;
    ccrecord r{0, nullptr};
    // If the record cannot take the handle, exactly one handle is freed: the one r holds or, when
    // it holds none, the one just read.
    if (!ccrecord_FromHandle(h, &r)) {
        effhandle(r.handle != nullptr ? r.handle : h);
        return St::NoMemory;
    }
    outText = r;
    return St::OK;
}

bool IsPictureContainer(const uint8_t* inBytes, int64_t inLength)
{
    // Twelve bytes are the magic, the kind's length and the data's length with nothing between
    // them. The length is tested first, so a short legacy picture is not compared past its end.
    return inLength >= 12 && std::memcmp(inBytes, kPictureMagic, 4) == 0;
}

St WritePicture(Sink& ioSink, const ovak::VPicture* inPicture)
{
    // A missing picture and an empty one are both stored as size 0, and both come back as a null
    // pointer.
    if (inPicture == nullptr || inPicture->IsPictEmpty())
        return PutOK(ioSink.PutI32(0));
    std::string kind = ovak::ToUTF8(inPicture->GetKindText());
    // Magic, two length words, the kind text and the data: a 9-byte kind with 100 bytes of data
    // makes 121. It is checked against the signed 32-bit size word before any byte of the picture
    // is written.
    uint64_t total = 12 + uint64_t(kind.size()) + uint64_t(inPicture->GetDataSize());
    if (total > uint64_t(INT32_MAX))
        return St::Unsupported;
    // The container's own numbers are little-endian whatever the order.
    auto le32 = [](uint32_t v) {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        return std::string(reinterpret_cast<char*>(b), 4);
    };
    std::string head(reinterpret_cast<const char*>(kPictureMagic), 4);
    head += le32(uint32_t(kind.size()));
    head += kind;
    head += le32(uint32_t(inPicture->GetDataSize()));
    bool ok = ioSink.PutI32(int32_t(total)) && ioSink.PutBytes(head.data(), head.size()) &&
              ioSink.PutBytes(inPicture->GetDataPtr(), inPicture->GetDataSize());
    return PutOK(ok);
}

St ReadPicture(Source& ioSource, ovak::VPicture** outPicture, bool inArrayElement, const Rules& inRules)
{
    *outPicture = nullptr;
    int32_t size = 0;
    if (!ioSource.GetI32(size))
        return St::Truncated;
    if (size < 1)
        return St::OK;
    if (size > ioSource.Remaining())
        return St::Truncated;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(size));
    } catch (...) {
        return St::NoMemory;
    }
    if (!ioSource.GetBytes(bytes.data(), bytes.size()))
        return St::Truncated;
    auto* picture = new (std::nothrow) ovak::VPicture;
    if (picture == nullptr)
        return St::NoMemory;
    ovak::VError err = ovak::VE_OK;
    if (IsPictureContainer(bytes.data(), size)) {
        auto le32 = [&](size_t at) {
            return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                   uint32_t(bytes[at + 3]) << 24;
        };
        uint64_t kindLength = le32(4);
        // The sum is made in 64 bits so that a large kind length cannot wrap around. It must pass
        // before the second length word is read, because the kind length decides where that word
        // lies.
        if (8 + kindLength + 4 > uint64_t(size)) {
            delete picture;
            return St::BadData;
        }
        uint64_t dataSize = le32(size_t(8 + kindLength));
        // The parts must fill the stored size exactly; missing or surplus bytes are refused.
        if (12 + kindLength + dataSize != uint64_t(size)) {
            delete picture;
            return St::BadData;
        }
        ovak::VString kind;
        kind.FromUTF8(reinterpret_cast<const char*>(bytes.data() + 8), kindLength);
        err = picture->FromPtr(bytes.data() + 12 + kindLength, dataSize, kind);
    } else {
        // Legacy picture data is big-endian: its size word and frame are put
        // in this machine's order when the data was not swapped on the way.
        size_t words = 0;
        // How many 16-bit words at the front to swap. Array elements in a buffer swap just the
        // size word, and only when the source swaps; everywhere else the size word and the four
        // frame words, ten bytes, are swapped when the source does not.
        if (inRules.buffer && inArrayElement)
            words = ioSource.Swaps() ? 1 : 0;
        else
            words = ioSource.Swaps() ? 0 : 5;
        // Data shorter than the header limits the swap to the whole words it has.
        size_t limit = bytes.size() / 2;
        SwapRun(bytes.data(), (words < limit ? words : limit) * 2, 2);
        err = picture->FromPtr(bytes.data(), bytes.size(), ovak::VString("image/pict"));
    }
    if (err != ovak::VE_OK) {
        delete picture;
        return St::NoMemory;
    }
    *outPicture = picture;
    return St::OK;
}

St WriteJSON(Sink& ioSink, const ovak::VJSONValue& inValue, bool inUndefinedAsBinary)
{
    // A length of 0 stands for null. An undefined value is also stored that way unless the caller
    // wants it kept in binary form, which the array and value writers ask for in buffer data.
    if (inValue.IsNull() || (inValue.IsUndefined() && !inUndefinedAsBinary))
        return PutOK(ioSink.PutI32(0));
    // The marker takes the place of JSON text and is itself a valid JSON string, quotes included.
    // ReadJSON can therefore parse whatever it finds and recognise the binary form by the
    // resulting string.
    if (!ioSink.PutI32(5) || !ioSink.PutBytes(kBinMarker, 5))
        return St::IO;
    std::string bytes;
    ovak::VError err = ovak::VE_OK;
    try {
        ovak::VJSONBinaryWriter writer(64);
        err = writer.StreamValue(inValue, bytes);
    } catch (...) {
        err = ovak::VE_MEMORY_FULL;
    }
    // The marker has already been written, so a size of 0 follows it to keep the layout complete
    // before the error is reported.
    if (err != ovak::VE_OK) {
        (void)ioSink.PutI64(0);
        return St::BadData;
    }
    if (!ioSink.PutI64(int64_t(bytes.size())) || !ioSink.PutBytes(bytes.data(), bytes.size()))
        return St::IO;
    return St::OK;
}

St ReadJSON(Source& ioSource, ovak::VJSONValue& outValue)
{
    int32_t textLength = 0;
    if (!ioSource.GetI32(textLength))
        return St::Truncated;
    if (textLength < 1) {
        outValue.SetNull();
        return St::OK;
    }
    if (textLength > ioSource.Remaining())
        return St::Truncated;
    std::string text;
    try {
        text.resize(size_t(textLength));
    } catch (...) {
        return St::NoMemory;
    }
    if (!ioSource.GetBytes(text.data(), text.size()))
        return St::Truncated;
    ovak::VJSONValue parsed;
    // Text that does not parse leaves the value as the importer left it.
    (void)ovak::VJSONImporter::ParseUTF8(text.data(), text.size(), parsed, 131);
    const ovak::VString* s = parsed.GetStringPtr();
    // Any text other than the marker is the value itself in plain JSON, and nothing further
    // belongs to it.
    if (s == nullptr || !(*s == "bin")) {
        outValue = std::move(parsed);
        return St::OK;
    }
    int64_t size = 0;
    if (!ioSource.GetI64(size))
        return St::Truncated;
    if (size < 0 || size > ioSource.Remaining())
        return St::Truncated;
    std::string bytes;
    try {
        bytes.resize(size_t(size));
    } catch (...) {
        return St::NoMemory;
    }
    if (!ioSource.GetBytes(bytes.data(), bytes.size()))
        return St::Truncated;
    // Decoded into a separate value, so the caller's value stays as it was when the binary form
    // turns out to be damaged.
    ovak::VJSONValue value;
    ovak::VJSONBinaryImporter importer(bytes.data(), bytes.size());
    if (importer.GetValue(value) != ovak::VE_OK)
        return St::BadData;
    outValue = std::move(value);
    return St::OK;
}

namespace {

// A null pointer is stored as a field pointer with table 0 and field 0, five bytes in all, so it
// needs no flag value of its own.
St PutNilPointer(Sink& ioSink) { return PutOK(ioSink.PutU8(0) && ioSink.PutI16(0) && ioSink.PutI16(0)); }

// When the record is not a variable, its name bytes hold numbers instead: the field first and the
// table after it. The data has them the other way round, table first, so readers and writers must
// not copy the four bytes as one piece.
int16_t RecordField(const pointeurrec& inRecord) { return LoadAt<int16_t>(inRecord.fName); }
int16_t RecordTable(const pointeurrec& inRecord) { return LoadAt<int16_t>(inRecord.fName + 2); }

}  // namespace

St WritePointer(Sink& ioSink, V8ZPointer* inPointer, const Rules& inRules)
{
    if (inPointer == nullptr)
        return PutNilPointer(ioSink);
    pointeurrec r;
    inPointer->GetLegacyPointer(r);
    if (r.fIsVariable != 0) {
        // The null pointer keeps the data readable for what follows, while the status tells the
        // caller that the pointer was lost: Unsupported in a buffer, Unresolved in a stream.
        if (inRules.context == nullptr) {
            // Without a context the variable cannot be named.
            St st = PutNilPointer(ioSink);
            return st != St::OK ? st : inRules.buffer ? St::Unsupported : St::Unresolved;
        }
        unsigned char name[256];
        // The record's name is a length byte and up to 31 characters, so 32 bytes are copied and a
        // larger length byte is cut to match.
        std::memcpy(name, r.fName, 32);
        if (name[0] > 31)
            name[0] = 31;
        unsigned char flat[kMaxFlattened + 1];
        // The context is told about swapping because the flattened name is afterwards written as
        // plain bytes, which the sink does not reorder.
        int length = inRules.context->FlattenVariableName(r.fKind, name, ioSink.Swaps(), flat, kMaxFlattened);
        if (length < 0 || length > kMaxFlattened) {
            St st = PutNilPointer(ioSink);
            return st != St::OK ? st : St::Unsupported;
        }
        bool ok = ioSink.PutU8(1) && ioSink.PutI32(r.fIndex) && ioSink.PutI32(r.fExtra) && ioSink.PutI32(length) &&
                  ioSink.PutBytes(flat, size_t(length));
        return PutOK(ok);
    }
    int16_t table = RecordTable(r), field = RecordField(r);
    // Table 0 with field 0 names nothing and would read back as a null pointer, so it is written
    // as one.
    if (table == 0 && field == 0)
        return PutNilPointer(ioSink);
    return PutOK(ioSink.PutU8(0) && ioSink.PutI16(table) && ioSink.PutI16(field));
}

St ReadPointer(Source& ioSource, V8ZPointer** outPointer, const Rules& inRules)
{
    *outPointer = nullptr;
    uint8_t flag = 0;
    if (!ioSource.GetU8(flag))
        return St::Truncated;
    pointeurrec r;
    std::memset(&r, 0, sizeof r);
    if (flag != 0) {
        int32_t first = 0, second = 0, length = 0;
        if (!ioSource.GetI32(first) || !ioSource.GetI32(second) || !ioSource.GetI32(length))
            return St::Truncated;
        if (length < 0)
            return St::BadData;
        // Must come before the read below, which fills a buffer of fixed size.
        if (length > kMaxFlattened)
            return St::NameTooLong;
        unsigned char flat[kMaxFlattened + 1];
        if (!ioSource.GetBytes(flat, size_t(length)))
            return St::Truncated;
        uint8_t scope = 0;
        unsigned char name[256] = {0};
        int used = 0;
        // All the pointer's bytes have been consumed by this point. A name that cannot be resolved
        // therefore gives a null pointer with an OK status, and the next value is still read from
        // the right place.
        bool named = false;
        if (inRules.context != nullptr)
            named = inRules.context->UnflattenVariableName(flat, length, ioSource.Swaps(), &used, &scope, name);
        else if (inRules.buffer && length >= 3) {
            // The base form: the scope byte and a Pascal name.
            VDBLanguageContext base;
            named = base.UnflattenVariableName(flat, length, ioSource.Swaps(), &used, &scope, name);
        }
        // The record holds names of up to 31 bytes.
        if (!named || name[0] == 0 || name[0] > 31)
            return St::OK;
        r.fIsVariable = 1;
        r.fKind = scope;
        // Copies the length byte with its characters; the rest of the name stays zero from the
        // clearing above.
        std::memcpy(r.fName, name, size_t(name[0]) + 1);
        r.fIndex = first;
        r.fExtra = second;
    } else {
        int16_t table = 0, field = 0;
        if (!ioSource.GetI16(table) || !ioSource.GetI16(field))
            return St::Truncated;
        StoreAt<int16_t>(r.fName, field);
        StoreAt<int16_t>(r.fName + 2, table);
    }
    // Catches table 0 with field 0, the stored form of a null pointer, before an object is created
    // for it.
    if (V8ZPointer::IsNil(r))
        return St::OK;
    *outPointer = V8ZPointer::CreateFromLegacy(r);
    return *outPointer != nullptr ? St::OK : St::NoMemory;
}

St WriteLegacyPointer(Sink& ioSink, char** inRecord)
{
    pointeurrec r;
    // A handle too small for the record is treated as no pointer, since the copy below reads the
    // full record size.
    if (inRecord == nullptr || GetHandleSize(inRecord) < int32_t(sizeof r))
        return PutNilPointer(ioSink);
    std::memcpy(&r, *inRecord, sizeof r);
    if (IsPointerNull(r))
        return PutNilPointer(ioSink);
    if (r.fIsVariable != 0) {
        // The legacy form has the kind, the index and the plain name, with no flattened name and
        // no fExtra, so it needs no language context.
        uint8_t length = r.fName[0] > 31 ? 31 : r.fName[0];
        bool ok = ioSink.PutU8(1) && ioSink.PutU8(r.fKind) && ioSink.PutI32(r.fIndex) && ioSink.PutU8(length) &&
                  ioSink.PutBytes(r.fName + 1, length);
        return PutOK(ok);
    }
    return PutOK(ioSink.PutU8(0) && ioSink.PutI16(RecordTable(r)) && ioSink.PutI16(RecordField(r)));
}

St ReadLegacyPointer(Source& ioSource, char*** outRecord)
{
    *outRecord = nullptr;
    uint8_t flag = 0;
    if (!ioSource.GetU8(flag))
        return St::Truncated;
    pointeurrec r;
    std::memset(&r, 0, sizeof r);
    if (flag != 0) {
        uint8_t scope = 0, length = 0;
        int32_t index = 0;
        unsigned char name[256];
        // The length is a single byte, so at most 255 characters arrive and the 256-byte buffer
        // always holds them.
        if (!ioSource.GetU8(scope) || !ioSource.GetI32(index) || !ioSource.GetU8(length) ||
            !ioSource.GetBytes(name, length))
            return St::Truncated;
        // The name was read before its length is judged, so an unusable one gives a null record
        // without putting the following values out of step.
        if (length < 1 || length > 31)
            return St::OK;
        r.fIsVariable = 1;
        r.fKind = scope;
        r.fName[0] = length;
        std::memcpy(r.fName + 1, name, length);
        r.fIndex = index;
    } else {
        int16_t table = 0, field = 0;
        if (!ioSource.GetI16(table) || !ioSource.GetI16(field))
            return St::Truncated;
        StoreAt<int16_t>(r.fName, field);
        StoreAt<int16_t>(r.fName + 2, table);
    }
    // Made for table 0 and field 0 as well: a null legacy pointer comes back as a cleared record
    // and not as a null handle.
    char** h = nouvhandle(int32_t(sizeof r), 0);
    if (h == nullptr)
        return St::NoMemory;
    std::memcpy(*h, &r, sizeof r);
    *outRecord = h;
    return St::OK;
}

St WriteUnicode(Sink& ioSink, const uint16_t* inUnits, int32_t inCount)
{
    // Null text or a negative count is stored as an empty string. The count is in 16-bit units and
    // not in bytes, so the reader has to double it.
    if (inUnits == nullptr || inCount < 0)
        inCount = 0;
    if (!ioSink.PutI32(inCount))
        return St::IO;
    return PutNumbers(ioSink, reinterpret_cast<const uint8_t*>(inUnits), size_t(inCount) * 2, 2);
}

St ReadUnicode(Source& ioSource, ovak::VInlineString& outString, bool /*inValidate*/)
{
    int32_t count = 0;
    if (!ioSource.GetI32(count))
        return St::Truncated;
    // An empty string leaves the output untouched, so callers must pass one that is already
    // initialised and empty.
    if (count < 1)
        return St::OK;
    if (!Fits(ioSource, count, 2))
        return St::Truncated;
    std::vector<uint16_t> units;
    try {
        units.resize(size_t(count));
    } catch (...) {
        return St::NoMemory;
    }
    St st = GetNumbers(ioSource, reinterpret_cast<uint8_t*>(units.data()), size_t(count) * 2, 2);
    if (st != St::OK)
        return st;
    // The string is built apart and assigned at the end, so running out of memory leaves the
    // output as it was.
    ovak::VInlineString fresh;
    cvdetail::InitEmptyInline(&fresh);
    if (!fresh.InitWithUniChars(units.data(), count))
        return St::NoMemory;
    outString = fresh;
    return St::OK;
}

St WriteValue(Sink& ioSink, const Cell& inCell, const Rules& inRules)
{
    const uint8_t kind = inCell.fKind;
    // The kind goes out before it is known to have a stored form. An Unsupported result therefore
    // leaves that one byte behind, and the caller must not take the output as complete.
    if (!ioSink.PutU8(kind))
        return St::IO;
    const uint8_t* p = cv_Bytes(inCell) + kCVOffPayload;
    switch (kind) {
        case CV_Real:
            return PutReal(ioSink, LoadAt<double>(p));
        case CV_Text:
            return WriteText(ioSink, *cvdetail::CellText(inCell));
        case CV_LegacyPicture:
        // Both picture kinds share one stored form, and ReadScalar turns both into CV_Picture, so
        // the legacy kind does not survive a round trip.
        case CV_Picture:
            return WritePicture(ioSink, cvdetail::CellPtr<ovak::VPicture>(inCell));
        case CV_Date:
            return PutNumbers(ioSink, p, 6, 2);
        case CV_Undefined:
            return St::OK;
        case CV_Null:
            // A null value is its kind byte alone, and only buffer data may hold it.
            return inRules.buffer ? St::OK : St::Unsupported;
        case CV_Bool:
            return PutOK(ioSink.PutU8(p[0]));
        case CV_Word:
            return PutOK(ioSink.PutI16(LoadAt<int16_t>(p)));
        case CV_Long:
        case CV_Time:
            return PutOK(ioSink.PutI32(LoadAt<int32_t>(p)));
        case CV_Long8:
            return PutOK(ioSink.PutI64(LoadAt<int64_t>(p)));
        case CV_LegacyPtr:
            return WriteLegacyPointer(ioSink, cvdetail::CellPtr<char*>(inCell));
        case CV_StrVar: {
            // The payload is a 16-bit number, a length byte and the characters. Only the
            // characters in use are stored, not the whole room of the string.
            uint8_t length = p[2];
            return PutOK(ioSink.PutI16(LoadAt<int16_t>(p)) && ioSink.PutU8(length) &&
                         ioSink.PutBytes(p + 3, length));
        }
        case CV_Blob:
            return WriteBlobBytes(ioSink, cv_Get<int32_t>(inCell, kCVOffBlobSize),
                                  cv_Get<char**>(inCell, kCVOffBlobHandle));
        case CV_StrUnicode: {
            const ovak::VInlineString* s = cvdetail::CellInline(inCell);
            return WriteUnicode(ioSink, s->GetCPointer(), s->GetLength());
        }
        case CV_Object:
            return WriteJSON(ioSink, ovak::VJSONValue(cvdetail::CellPtr<ovak::VJSONObject>(inCell)), inRules.buffer);
        case CV_Collection:
            return WriteJSON(ioSink, ovak::VJSONValue(cvdetail::CellPtr<ovak::VJSONArray>(inCell)), inRules.buffer);
        case CV_Pointer:
            return WritePointer(ioSink, cvdetail::CellPtr<V8ZPointer>(inCell), inRules);
        case CV_Array2D:
        case CV_RealArray:
        case CV_ShortArray:
        case CV_LongArray:
        case CV_DateArray:
        case CV_StrArray:
        case CV_PictArray:
        case CV_StrFixArray:
        case CV_BoolArray:
        case CV_BlobArray:
        case CV_TimeArray:
        case CV_StrUnicodeArray:
        case CV_ObjectArray:
            return WriteArray(ioSink, inCell, inRules);
        default:
            return St::Unsupported;
    }
}

namespace {

// Each case sets the cell's kind only after its data has been read in full. A failed scalar thus
// leaves the cell undefined with nothing to release, unlike ReadArray, which fills a cell step by
// step.
St ReadScalar(Source& ioSource, uint8_t inKind, Cell& outCell, const Rules& inRules)
{
    uint8_t* p = cv_Bytes(outCell) + kCVOffPayload;
    switch (inKind) {
        case CV_Real: {
            double d = 0;
            St st = GetReal(ioSource, d);
            if (st == St::OK) {
                outCell.fKind = CV_Real;
                StoreAt(p, d);
            }
            return st;
        }
        case CV_Text: {
            ccrecord r{0, nullptr};
            St st = ReadText(ioSource, r);
            if (st == St::OK) {
                outCell.fKind = CV_Text;
                *cvdetail::CellText(outCell) = r;
            }
            return st;
        }
        case CV_LegacyPicture:
        case CV_Picture: {
            ovak::VPicture* picture = nullptr;
            St st = ReadPicture(ioSource, &picture, false, inRules);
            // The picture may be null here, for an empty one; the cell is still a picture.
            if (st == St::OK) {
                outCell.fKind = CV_Picture;
                cvdetail::SetCellPtr(outCell, picture);
            }
            return st;
        }
        case CV_Date: {
            uint8_t d[6];
            St st = GetNumbers(ioSource, d, 6, 2);
            if (st == St::OK) {
                outCell.fKind = CV_Date;
                std::memcpy(p, d, 6);
            }
            return st;
        }
        case CV_Undefined:
        case CV_Null:
            outCell.fKind = inKind;
            return St::OK;
        case CV_Bool: {
            uint8_t b = 0;
            if (!ioSource.GetU8(b))
                return St::Truncated;
            outCell.fKind = CV_Bool;
            p[0] = b;
            return St::OK;
        }
        case CV_Word: {
            int16_t v = 0;
            if (!ioSource.GetI16(v))
                return St::Truncated;
            outCell.fKind = CV_Word;
            StoreAt(p, v);
            return St::OK;
        }
        case CV_Long:
        case CV_Time: {
            int32_t v = 0;
            if (!ioSource.GetI32(v))
                return St::Truncated;
            outCell.fKind = inKind;
            StoreAt(p, v);
            return St::OK;
        }
        case CV_Long8: {
            int64_t v = 0;
            if (!ioSource.GetI64(v))
                return St::Truncated;
            outCell.fKind = CV_Long8;
            StoreAt(p, v);
            return St::OK;
        }
        case CV_LegacyPtr: {
            char** h = nullptr;
            St st = ReadLegacyPointer(ioSource, &h);
            if (st == St::OK) {
                outCell.fKind = CV_LegacyPtr;
                cvdetail::SetCellPtr(outCell, h);
            }
            return st;
        }
        case CV_StrVar: {
            int16_t declared = 0;
            uint8_t length = 0;
            // Holds the longest string a one-byte length can announce, so the read needs no
            // further limit.
            uint8_t bytes[256];
            if (!ioSource.GetI16(declared) || !ioSource.GetU8(length) || !ioSource.GetBytes(bytes, length))
                return St::Truncated;
            outCell.fKind = CV_StrVar;
            StoreAt(p, declared);
            p[2] = length;
            std::memcpy(p + 3, bytes, length);
            return St::OK;
        }
        case CV_Blob: {
            int32_t size = 0;
            char** h = nullptr;
            St st = ReadBlob(ioSource, &size, &h);
            if (st == St::OK) {
                outCell.fKind = CV_Blob;
                // The cell takes over the handle, which is null when the size is 0.
                cv_Set(outCell, kCVOffBlobSize, size);
                cv_Set(outCell, kCVOffBlobHandle, h);
            }
            return st;
        }
        case CV_StrUnicode: {
            ovak::VInlineString s;
            cvdetail::InitEmptyInline(&s);
            St st = ReadUnicode(ioSource, s, false);
            if (st == St::OK) {
                outCell.fKind = CV_StrUnicode;
                *cvdetail::CellInline(outCell) = s;
            }
            return st;
        }
        case CV_Object:
        case CV_Collection: {
            ovak::VJSONValue v;
            St st = ReadJSON(ioSource, v);
            if (st != St::OK)
                return st;
            // The kind comes from the data even when the JSON holds something else; the cell is
            // then an object or collection with a null pointer.
            outCell.fKind = inKind;
            if (inKind == CV_Object) {
                ovak::VJSONObject* o = v.GetObject();
                if (o != nullptr)
                    o->Retain();
                cvdetail::SetCellPtr(outCell, o);
            } else {
                ovak::VJSONArray* a = v.GetArray();
                if (a != nullptr)
                    a->Retain();
                cvdetail::SetCellPtr(outCell, a);
            }
            return St::OK;
        }
        case CV_Pointer: {
            V8ZPointer* pointer = nullptr;
            St st = ReadPointer(ioSource, &pointer, inRules);
            // An unresolved variable also arrives here as OK, giving a pointer cell whose pointer
            // is null.
            if (st == St::OK) {
                outCell.fKind = CV_Pointer;
                cvdetail::SetCellPtr(outCell, pointer);
            }
            return st;
        }
        default:
            // No stored form: an undefined value, nothing more is read.
            outCell.fKind = CV_Undefined;
            return St::OK;
    }
}

}  // namespace

namespace {

// The data of a value whose kind byte was read; on failure the cell owns
// nothing and is undefined.
St ReadKindData(Source& ioSource, uint8_t inKind, Cell& outCell, const Rules& inRules)
{
    // Set first, so that the kind can tell after a failure whether the reader had already given
    // the cell something to own.
    outCell.fKind = CV_Undefined;
    outCell.fSpare = 0;
    St st = IsRowKind(inKind) || inKind == CV_Array2D ? ReadArray(ioSource, inKind, outCell, inRules)
                                                      : ReadScalar(ioSource, inKind, outCell, inRules);
    if (st != St::OK) {
        // Only a partly read array still has a kind here. Disposing of it frees the elements
        // stored so far along with the handle.
        if (outCell.fKind != CV_Undefined)
            effcv(&outCell);
        outCell.fKind = CV_Undefined;
    }
    return st;
}

}  // namespace

St ReadValue(Source& ioSource, Cell& outCell, const Rules& inRules)
{
    // Overwrites the kind without releasing anything, so the caller must pass a cell that owns
    // nothing. It is done before the first read so that even empty input leaves a defined cell.
    outCell.fKind = CV_Undefined;
    uint8_t kind = 0;
    if (!ioSource.GetU8(kind))
        return St::Truncated;
    return ReadKindData(ioSource, kind, outCell, inRules);
}

}  // namespace vfmt
