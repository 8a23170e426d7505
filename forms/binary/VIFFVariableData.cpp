// The subtypes of variable objects and the data chunks that follow their
// "VAR " chunk in a binary form.
#include "forms/binary/VIFFVariableData.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>

#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "forms/records/VDisplayFormat.h"
#include "language/streams/TokenStreams.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/mac/IFFChunks.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"

namespace ovak::binaryform {

namespace {

// Turns the numbers and chunks stored for variable objects into values the form readers can use.
// VariableKind looks a subtype up in a table, and DataTypeOfKind builds on that kind to keep,
// replace or clear a stored data type. The chunk functions read or write through memory streams,
// hand their result back in an out parameter and tell success by the return value. Nothing is kept
// between calls, so no order of calls is needed.
constexpr int32_t kVarData_NoMemory = -36;

}   // namespace

int16_t VariableKind(int32_t inSubtype)
{
    // The index is the subtype: 2 gives 14 and 39 gives 42. A 0 entry, as at 15, marks a subtype
    // without a kind, so the positions must not shift.
    static const int16_t kKinds[] = {13, 13, 14, 22, 20, 28, 25, 16, 17, 24, 35, 100, 33, 34, 32, 0, 31, 29, 15, 21,
                                     23, 28, 19, 26, 30, 27, 28, 18, 14, 36, 38, 0,   40, 0,  0,  0, 0,  0,  0,  42};
    return inSubtype >= 0 && size_t(inSubtype) < std::size(kKinds) ? kKinds[inSubtype] : 0;
}

uint8_t GuessDataType(const uint8_t (&inFormat)[256], uint8_t inCurrent, bool inVerticalBar)
{
    const uint8_t length = inFormat[0];
    if (length == 0)
        return inVerticalBar ? 2 : 0;
    BinaryUnion format;
    std::memcpy(format.bytes, inFormat, sizeof format.bytes);
    if (!DisplayFormatIsString(format))
        return inCurrent;   // a coded format keeps the type it was made for
    // A single control character keeps the current type. A single printable one gives 0, even "0",
    // because the digit test below is not reached.
    if (length == 1)
        return inFormat[1] < 32 ? inCurrent : 0;
    // One digit anywhere is enough: "##0" gives 1, while "###" gives 0.
    for (int i = 1; i <= length; ++i)
        if (inFormat[i] >= '0' && inFormat[i] <= '9')
            return 1;
    return 0;
}

uint8_t DataTypeOfKind(int32_t inSubtype, uint8_t inType)
{
    const int16_t kind = VariableKind(inSubtype);
    auto keep = [inType](std::initializer_list<uint8_t> inAllowed) {
        return std::find(inAllowed.begin(), inAllowed.end(), inType) != inAllowed.end() ? inType : uint8_t(0);
    };
    // A type outside the list falls to 0: 4 stays 4, but 5, 7 and 10 become 0.
    if (kind == 13 || kind == 25 || kind == 27 || kind == 28)
        return keep({0, 1, 2, 3, 4, 6, 8, 9, 11, 12});
    if (kind == 31)
        return keep({0, 2, 12});
    if (kind == 29)
        return 12;
    if (kind == 35)
        return 10;
    // Must stand before the range test below, which takes in 42 and would return inType unchanged.
    if (kind == 42)
        return 38;
    // Kind 0 falls in here, so a subtype without a kind keeps its type. Kind 100 lies outside the
    // range and gets 9.
    if (kind < 14 || (kind >= 41 && kind < 100) || kind == 37 || kind == 38 || kind == 39)
        return inType;
    return 9;
}

uint8_t LegacyShortcutModifiers(uint16_t inModifiers)
{
    // 0x0900 gives 9; a bit not tested here, such as 0x0400, is dropped.
    uint8_t out = 0;
    if (inModifiers & 0x0100)
        out |= 1;
    if (inModifiers & 0x0200)
        out |= 2;
    if (inModifiers & 0x0800)
        out |= 8;
    if (inModifiers & 0x1000)
        out |= 16;
    return out;
}

bool ReadDefaultValues(const uint8_t* inData, size_t inSize, bool inSwapped, VString& outText)
{
    outText.Clear();
    if (inSize >= 6 && (std::memcmp(inData, "STR#", 4) == 0 || std::memcmp(inData, "#RTS", 4) == 0)) {
        // The tag alone decides the byte order of a list; inSwapped plays no part. The count is
        // signed, so 0xFFFF is -1 and the loop does not run.
        const bool big = inData[0] == 'S';
        const int16_t count = int16_t(big ? (inData[4] << 8) | inData[5] : (inData[5] << 8) | inData[4]);
        size_t at = 6;
        for (int16_t i = 0; i < count; ++i) {
            // The length byte must lie inside the data before it is read, hence the order of the
            // two tests. With two items of one byte each, the position goes 6, 8, 10.
            if (at >= inSize || at + 1 + inData[at] > inSize) {
                outText.Clear();
                return false;   // a string past the data
            }
            VString item;
            // An item that does not convert stays as an empty one, so the items after it keep
            // their places.
            if (inData[at] > 0 && !MacStringToVString(inData + at + 1, inData[at], item))
                item.Clear();
            if (i > 0)
                outText.AppendChar(13);
            outText.AppendString(item);
            at += 1 + inData[at];
        }
        return true;
    }
    VConstPtrStream stream(inData, VSize(inSize));
    // The stream's counts and code units are in the byte order of the
    // machine that wrote the form.
    stream.SetNeedSwap(inSwapped);
    const bool read = stream.OpenReading() == VE_OK && outText.ReadFromStream(&stream) == VE_OK;
    (void)stream.CloseReading();
    if (!read) {
        outText.Clear();
        VErrorContext::Current().Clear();
    }
    return read;
}

bool WriteDefaultValues(const VString& inText, std::vector<uint8_t>& outData)
{
    outData.clear();
    VPtrStream stream;
    bool written = stream.OpenWriting() == VE_OK && inText.WriteToStream(&stream) == VE_OK;
    (void)stream.CloseWriting();
    if (written) {
        try {
            // The bytes belong to the stream, so they are copied out before it goes out of scope.
            const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
            outData.assign(bytes, bytes + stream.GetDataSize());
        } catch (const std::bad_alloc&) {
            written = false;
        }
    }
    if (!written)
        VErrorContext::Current().Clear();
    return written;
}

int32_t ReadFormulaText(_GroupContext* ioContext, int16_t inFormVersion, VDB8ZTableProxy* inTable, VString& outText)
{
    const int32_t size = ioContext->Remaining();
    if (size < kCalcHeaderSize)
        return kIFFOkay;
    // The chunk as a stored formula: its size, then its bytes, in the
    // form's byte order.
    std::vector<uint8_t> stored;
    try {
        stored.resize(size_t(size) + 4);
    } catch (const std::bad_alloc&) {
        return kVarData_NoMemory;
    }
    uint32_t length = uint32_t(size);
    // The stream below swaps each number it reads in a swapped chunk, so this added length must be
    // stored swapped too: 0x0000001C goes in as 0x1C000000.
    if (ioContext->swapped)
        length = (length >> 24) | ((length >> 8) & 0xFF00u) | ((length << 8) & 0xFF0000u) | (length << 24);
    std::memcpy(stored.data(), &length, 4);
    // All that remains of the chunk is read before parsing, so a formula that does not parse still
    // leaves the chunk consumed.
    if (int32_t err = IFFReadBytes(ioContext, stored.data() + 4, size); err != kIFFOkay)
        return err;
    VConstPtrStream stream(stored.data(), VSize(stored.size()));
    if (stream.OpenReading() != VE_OK)
        return kIFFOkay;
    stream.SetNeedSwap(ioContext->swapped);
    calcrec** formula = nullptr;
    const VError read = wReadCalcFromStream(&stream, 0, &formula);
    (void)stream.CloseReading();
    if (read != VE_OK || formula == nullptr) {
        VErrorContext::Current().Clear();
        return kIFFOkay;
    }
    if (inFormVersion <= 5)
        ConvertAsciiFormulaToUnicode(formula);
    VString text;
    (void)wDetokenize(inTable, formula, text, false);
    DisposeFormula(formula);
    if (!text.IsEmpty())
        outText = text;
    return kIFFOkay;
}

}   // namespace ovak::binaryform
