// The document layout of the older spreadsheet plug-in and its section
// readers (see VGridoraConverter.h). Formulas are in VGridoraFormula.cpp and
// VGridoraAST.cpp.

#include "areas/gridora/detail/VGridoraConverter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "areas/gridora/detail/VGridoraKeys.h"
#include "platform/core/VJSONPicture.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureCodec.h"

namespace ovak {

namespace K = VGridoraKeys;

namespace {

// Packs a four-letter tag with its first letter in the highest byte, so "DYNR" becomes 0x44594E52.
// GetULong gives the same number for a tag whatever the document's byte order, so one constant
// serves both. The parameter takes exactly four characters and the terminator, and constexpr lets
// the result stand as a case label.
constexpr uint32_t Code4(const char (&inCode)[5])
{
    return (uint32_t(uint8_t(inCode[0])) << 24) | (uint32_t(uint8_t(inCode[1])) << 16) |
           (uint32_t(uint8_t(inCode[2])) << 8) | uint32_t(uint8_t(inCode[3]));
}

// The largest column or row index an entry of the columns and rows lists
// may name: the array is grown to it, and a damaged index must not make it
// grow beyond what a spreadsheet holds.
constexpr int32_t kMaxLineIndex = 1 << 20;
// Panes that a flag list may add past those whose sizes were read.
constexpr size_t kMaxExtraPanes = 64;
// Takes the place of a null inStructure in the constructor, so the readers can call through
// fStructure without testing it.
const IGridoraStructure kNoStructure;

void SetNumber(VJSONObject& ioTarget, const VString& inKey, double inValue)
{
    (void)ioTarget.SetProperty(inKey, VJSONValue(inValue));
}

void SetBool(VJSONObject& ioTarget, const VString& inKey, bool inValue)
{
    (void)ioTarget.SetProperty(inKey, VJSONValue::Bool(inValue));
}

void SetString(VJSONObject& ioTarget, const VString& inKey, const VString& inValue)
{
    (void)ioTarget.SetProperty(inKey, VJSONValue(inValue));
}

// A new object set under the key (the target keeps the one reference).
VJSONObject* SetNewObject(VJSONObject& ioTarget, const VString& inKey)
{
    VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject);
    (void)ioTarget.SetProperty(inKey, VJSONValue(object.Get()));
    // The local reference ends here and the property's own reference keeps the object alive. The
    // pointer is borrowed: a caller must not release it, nor use it after the key is overwritten.
    return object.Get();
}

VJSONArray* SetNewArray(VJSONObject& ioTarget, const VString& inKey)
{
    VRefPtr<VJSONArray> array = AdoptRef(new VJSONArray);
    (void)ioTarget.SetProperty(inKey, VJSONValue(array.Get()));
    return array.Get();
}

// Appends a new object and lends it to the caller. Null means that the array did not take it; the
// section readers then stop their loop.
VJSONObject* PushNewObject(VJSONArray& ioArray)
{
    VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject);
    if (!ioArray.Push(VJSONValue(object.Get())))
        return nullptr;
    return object.Get();
}

// 0x00RRGGBB written as 0x00BBGGRR.
double ExchangedColor(uint32_t inColor)
{
    // For example 0x00112233 gives 0x00332211: the low byte moves up, the middle byte stays and
    // the high byte moves down. The top byte is dropped, so the result fits in 24 bits.
    return double(((inColor & 0xFF) << 16) | (inColor & 0xFF00) | ((inColor >> 16) & 0xFF));
}

// A three-state field of two bits: 2 is not set, 0 false, 1 and 3 true.
void SetTwoBits(VJSONObject& ioTarget, const VString& inKey, unsigned inBits)
{
    if (inBits == 2)
        return;
    SetBool(ioTarget, inKey, inBits != 0);
}

}   // namespace

// ---------------------------------------------------------------------------
// The byte reader

template <class T>
T VGridoraStream::_Get()
{
    // A read that does not fit returns zero, takes no partial value and leaves the position at the
    // end, so the reads after it give zeros too. Callers therefore read a whole record first and
    // test IsExhausted afterwards, before they store it.
    T value{};
    if (GetRemaining() < sizeof(T)) {
        fExhausted = true;
        fPos = int64_t(fSize);
        return T{};
    }
    // Copied rather than read through a cast pointer, because fields in the document follow each
    // other without regard to alignment.
    std::memcpy(&value, fData + fPos, sizeof(T));
    fPos += int64_t(sizeof(T));
    // Reverses the bytes in place. The big-endian bytes 00 00 00 05 load as 0x05000000 on a
    // little-endian machine and come out as 5. Single bytes have no order and skip this.
    if constexpr (sizeof(T) > 1) {
        if (fSwap) {
            auto* p = reinterpret_cast<unsigned char*>(&value);
            for (size_t i = 0, j = sizeof(T) - 1; i < j; ++i, --j) {
                const unsigned char t = p[i];
                p[i] = p[j];
                p[j] = t;
            }
        }
    }
    return value;
}

// Copies raw bytes without swapping them. When too few are left the whole buffer is zeroed, so the
// caller does not work with uninitialised bytes even if it ignores the result.
bool VGridoraStream::GetData(void* outBuffer, size_t inLength)
{
    const uint8_t* p = Take(inLength);
    if (p == nullptr) {
        std::memset(outBuffer, 0, inLength);
        return false;
    }
    if (inLength != 0)
        std::memcpy(outBuffer, p, inLength);
    return true;
}

// Returns a pointer into the document's own buffer, not a copy, so it lives only as long as that
// buffer. The bytes are in the document's order, and a caller that reads wider units from them
// must swap them itself. A block that does not fit gives null, sets the exhausted flag and moves
// to the end.
const uint8_t* VGridoraStream::Take(size_t inLength)
{
    if (GetRemaining() < inLength) {
        fExhausted = true;
        fPos = int64_t(fSize);
        return nullptr;
    }
    const uint8_t* p = fData + fPos;
    fPos += int64_t(inLength);
    return p;
}

bool VGridoraStream::Skip(size_t inLength) { return Take(inLength) != nullptr; }

// ---------------------------------------------------------------------------
// Entry point

VGridoraConverter::VGridoraConverter(VGridoraStream& inStream, VJSONObject& inOutput,
                                     const IGridoraStructure* inStructure)
    : fStream(inStream), fOutput(inOutput), fStructure(inStructure != nullptr ? inStructure : &kNoStructure)
{}

VGridoraConverter::~VGridoraConverter() = default;

VJSONObject* VGridoraConverter::CreateJSONDocument(const VMemoryBuffer<>& inBuffer,
                                                   const IGridoraStructure* inStructure)
{
    return CreateJSONDocument(inBuffer.GetDataPtr(), inBuffer.GetDataSize(), inStructure);
}

// The caller owns the returned reference, as do_ConvertGridora shows by adopting it. Null data,
// fewer than four bytes or an unknown signature give an empty object without an error property. A
// damaged document gives what could be read, with error set to -1 beside it.
VJSONObject* VGridoraConverter::CreateJSONDocument(const void* inData, size_t inSize,
                                                   const IGridoraStructure* inStructure)
{
    VJSONObject* output = new VJSONObject;
    // The signature settles the byte order before the first field: "GRDA"
    // as it reads in the big-endian order, "ADRG" when the document was
    // written little-endian. Positions count from the byte after it.
    if (inData == nullptr || inSize < 4)
        return output;
    const auto* bytes = static_cast<const uint8_t*>(inData);
    bool bigEndian;
    if (std::memcmp(bytes, "GRDA", 4) == 0)
        bigEndian = true;
    else if (std::memcmp(bytes, "ADRG", 4) == 0)
        bigEndian = false;
    else
        return output;
    // Swapping depends on both orders: on a little-endian machine a "GRDA" document is swapped and
    // an "ADRG" one is not, and on a big-endian machine it is the other way round.
    const bool machineBig = std::endian::native == std::endian::big;
    VGridoraStream stream(bytes + 4, inSize - 4, bigEndian != machineBig);
    VGridoraConverter converter(stream, *output, inStructure);
    converter.Convert();
    // Asked once after the whole conversion, because many readers mark a fault and let the
    // following sections carry on.
    if (converter.HasError())
        SetNumber(*output, K::error, -1);
    return output;
}

// ---------------------------------------------------------------------------
// Shared field readers

bool VGridoraConverter::_ReadText(VString& outText)
{
    // A text is stored as its length, its encoding and then length + 1 characters, the last one a
    // terminator that the length does not count. A negative length means no text: nothing more is
    // read and no fault is marked.
    const int32_t length = fStream.GetLong();
    if (length < 0)
        return false;
    const int32_t encoding = fStream.GetLong();
    // A failed read also gives 0, so the exhausted flag tells a text that is missing from one that
    // is there and empty. An empty text returns true, and its key is written.
    if (length == 0 && fStream.IsExhausted())
        return false;
    if (encoding == 2) {
        // Widened before the addition, so the largest length cannot overflow. Comparing with half
        // of the remaining bytes also avoids multiplying an unchecked count. A length of 3 needs 4
        // units, which is 8 bytes.
        const size_t units = size_t(length) + 1;
        if (fStream.GetRemaining() / 2 < units) {
            (void)fStream.Skip(fStream.GetRemaining() + 1);
            // Asking for one byte more than is left fails on purpose: it sets the exhausted flag
            // and moves to the end, so the loops of the callers stop.
            return false;
        }
        const uint8_t* p = fStream.Take(units * 2);
        UniChar* target = outText.GetCPointerForWrite(length);
        // A null pointer counts as a failure only when there are characters to write; an empty
        // text has none.
        if (target == nullptr && length > 0) {
            _MarkFaulty();
            return false;
        }
        // Take gives unaligned bytes in the document's order, so each unit is copied out and
        // swapped here. The terminator is left out because the loop stops at length.
        for (int32_t i = 0; i < length; ++i) {
            uint16_t unit;
            std::memcpy(&unit, p + 2 * size_t(i), 2);
            if (fStream.NeedSwap())
                unit = uint16_t((unit >> 8) | (unit << 8));
            target[i] = UniChar(unit);
        }
        (void)outText.Validate(length);
        return true;
    }
    if (encoding == 0 || encoding == 1) {
        const size_t count = size_t(length) + 1;
        if (fStream.GetRemaining() < count) {
            (void)fStream.Skip(fStream.GetRemaining() + 1);
            return false;
        }
        const uint8_t* p = fStream.Take(count);
        // The terminator was taken from the stream with the text but is kept out of the string by
        // passing length rather than count.
        outText = VString(reinterpret_cast<const char*>(p), VSize(length), VTC_MacOSAnsi);
        return true;
    }
    // With an unknown encoding the size of a character is unknown, so the text cannot be stepped
    // over.
    _MarkFaulty();
    return false;
}

// Leaves the key out when there is no text, so a reader of the result can tell a missing text from
// an empty one.
void VGridoraConverter::_ReadTextInto(VJSONObject& ioTarget, const VString& inKey)
{
    VString text;
    if (_ReadText(text))
        SetString(ioTarget, inKey, text);
}

// Reads three words in the order year, month, day and writes them without checking their ranges:
// 2004, 3, 9 becomes "2004-03-09", and a date past the end of the data becomes "0000-00-00". The
// buffer has room for three words of any value, signs included.
void VGridoraConverter::_ReadDate(VJSONObject& ioTarget, const VString& inKey)
{
    const int year = fStream.GetWord();
    const int month = fStream.GetWord();
    const int day = fStream.GetWord();
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    SetString(ioTarget, inKey, VString(buf));
}

void VGridoraConverter::_ReadColorInto(VJSONObject& ioTarget, const VString& inKey, bool inAlways)
{
    const uint32_t color = fStream.GetULong();
    // 0xFFFFFFFF stands for a colour that is not set, and the key is left out. With inAlways it is
    // written like any other value and comes out as 0x00FFFFFF, since the exchange drops the top
    // byte.
    if (!inAlways && color == 0xFFFFFFFFu)
        return;
    SetNumber(ioTarget, inKey, ExchangedColor(color));
}

// Reads a type number and then as many bytes as that type needs. The result goes under inKey,
// except for a picture, which goes under the picture key. With inWithType the name of the type is
// added as valueType. An unknown type reads nothing further and writes null.
void VGridoraConverter::_ReadValue(VJSONObject& ioTarget, const VString& inKey, bool inWithType)
{
    const int32_t type = fStream.GetLong();
    const VString* typeName = &K::empty;
    VJSONValue value(JSON_null);
    switch (type) {
        case 1:
            typeName = &K::_bool;
            value = VJSONValue::Bool(fStream.GetWord() != 0);
            break;
        case 2:
            typeName = &K::word;
            value = VJSONValue(double(fStream.GetWord()));
            break;
        case 3:
            typeName = &K::_long;
            value = VJSONValue(double(fStream.GetLong()));
            break;
        case 5:
            typeName = &K::real;
            value = VJSONValue(fStream.GetReal());
            break;
        case 6:
            typeName = &K::hour;
            // Stored as a count and written as a fraction of 86400, so 43200 becomes 0.5.
            value = VJSONValue(double(fStream.GetLong()) / 86400.0);
            break;
        case 7: {
            typeName = &K::date;
            // _ReadDate writes the property itself, so this case returns early; going on to the
            // common end would overwrite the date with the null that value still holds.
            _ReadDate(ioTarget, inKey);
            if (inWithType)
                SetString(ioTarget, K::valueType, *typeName);
            return;
        }
        case 8: {
            // A long stands before the text's own length and must be consumed, or _ReadText would
            // take it for the length. If the text cannot be read the value stays null.
            typeName = &K::string;
            (void)fStream.GetLong();
            VString text;
            if (_ReadText(text))
                value = VJSONValue(text);
            break;
        }
        case 10: {
            typeName = &K::picture;
            (void)fStream.GetLong();
            const int32_t size = fStream.GetLong();
            // Written here because this case does not reach the common end.
            if (inWithType)
                SetString(ioTarget, K::valueType, *typeName);
            // The sign is tested before the cast, since a negative size would turn into a huge
            // unsigned one.
            if (size < 0 || size_t(size) > fStream.GetRemaining()) {
                // Not there: the document is damaged, nothing is written.
                _MarkFaulty();
                (void)fStream.Skip(fStream.GetRemaining());
                return;
            }
            // The bytes are consumed before they are decoded, so a picture that fails to decode
            // marks a fault but leaves the stream at the field after it.
            const uint8_t* data = fStream.Take(size_t(size));
            VPicture picture;
            const VPictureCodec* codec = VPictureCodecFactory::Get().FindByData(data, size_t(size));
            const VString kind = codec != nullptr ? codec->GetIdentifier() : VString();
            if (picture.FromPtr(data, VSize(size), kind) != VE_OK) {
                _MarkFaulty();
                return;
            }
            VRefPtr<VJSONObject> object = AdoptRef(VJSONPicture::CreateJSONObject(picture));
            if (!object) {
                _MarkFaulty();
                return;
            }
            (void)ioTarget.SetProperty(K::picture, VJSONValue(object.Get()));
            return;
        }
        case 12:
            typeName = &K::long8;
            // JSON numbers are doubles here, so whole numbers are exact up to 2 to the power of 53
            // and rounded beyond it.
            value = VJSONValue(double(fStream.GetLong8()));
            break;
        default:
            break;
    }
    (void)ioTarget.SetProperty(inKey, std::move(value));
    if (inWithType)
        SetString(ioTarget, K::valueType, *typeName);
}

void VGridoraConverter::_ReadFont(VJSONObject& ioTarget)
{
    // The two words have different marks for "not set": 0xFFFF for the font and 0x00FF for the
    // size. In both cases the key is left out.
    const uint16_t font = fStream.GetUWord();
    if (font != 0xFFFF)
        SetNumber(ioTarget, K::fontID, font);
    const uint16_t size = fStream.GetUWord();
    if (size != 0x00FF)
        SetNumber(ioTarget, K::fontSize, size);
    // Seven two-bit states are packed from the top bit down, and the lowest two bits are not used.
    // For example 0x6AA8 starts with 01, so bold is true, and the six pairs after it are 10, so
    // the other attributes are left out.
    const unsigned bits = fStream.GetUWord();
    SetTwoBits(ioTarget, K::bold, (bits >> 14) & 3);
    SetTwoBits(ioTarget, K::italic, (bits >> 12) & 3);
    SetTwoBits(ioTarget, K::underline, (bits >> 10) & 3);
    SetTwoBits(ioTarget, K::outline, (bits >> 8) & 3);
    SetTwoBits(ioTarget, K::shadow, (bits >> 6) & 3);
    SetTwoBits(ioTarget, K::condensed, (bits >> 4) & 3);
    SetTwoBits(ioTarget, K::extended, (bits >> 2) & 3);
    _ReadColorInto(ioTarget, K::normalColorEven, false);
    _ReadColorInto(ioTarget, K::normalColorOdd, false);
    _ReadColorInto(ioTarget, K::zeroColorEven, false);
    _ReadColorInto(ioTarget, K::zeroColorOdd, false);
    _ReadColorInto(ioTarget, K::minusColorEven, false);
    _ReadColorInto(ioTarget, K::minusColorOdd, false);
}

// Reads one style record, whose fields have a fixed order and no tags, so even the fields that are
// not kept must be read. Keys are left out for values that are not set. The style object is
// created first and stays empty if the version is wrong. Styles of style ranges and style sheets
// have no version word, and their readers pass false.
void VGridoraConverter::_ReadStyle(VJSONObject& ioParent, const VString& inKey, bool inWithVersion)
{
    VJSONObject& style = *SetNewObject(ioParent, inKey);
    if (inWithVersion && fStream.GetWord() != 1) {
        _MarkFaulty();
        return;
    }
    // A byte of 2 means not set. The inverted flags are stored as their opposite: for visible, a
    // byte of 0 gives true and 1 gives false.
    auto flag = [&](const VString& inFlagKey, bool inInverted) {
        const uint8_t b = fStream.GetByte();
        if (b != 2)
            SetBool(style, inFlagKey, inInverted ? b == 0 : b != 0);
    };
    flag(K::locked, false);
    flag(K::visible, true);
    flag(K::showGrid, true);
    flag(K::spellCheck, false);
    flag(K::pictHeights, false);
    (void)fStream.GetByte();
    auto optionalWord = [&](const VString& inWordKey) {
        const uint16_t w = fStream.GetUWord();
        if (w != 0xFFFF)
            SetNumber(style, inWordKey, w);
    };
    optionalWord(K::baseStyle);
    optionalWord(K::inputFilter);
    _ReadColorInto(style, K::backColorEven, false);
    _ReadColorInto(style, K::backColorOdd, false);
    _ReadFont(style);
    const uint8_t hAlign = fStream.GetByte();
    if (hAlign != 0xFF)
        SetNumber(style, K::hAlign, hAlign);
    const uint8_t vAlign = fStream.GetByte();
    if (vAlign != 0xFF)
        SetNumber(style, K::vAlign, vAlign);
    const uint8_t rotation = fStream.GetByte();
    // Only the values 0 to 3 are rotations; anything else leaves the key out.
    if (rotation <= 3)
        SetNumber(style, K::rotation, rotation);
    const uint8_t flags = fStream.GetByte();
    // The top two bits are wordWrap and the next two forceTextFormat. For example 0x60 is 01 10 00
    // 00: wordWrap is true and forceTextFormat is left out.
    SetTwoBits(style, K::wordWrap, (flags >> 6) & 3);
    SetTwoBits(style, K::forceTextFormat, (flags >> 4) & 3);
    optionalWord(K::numericFormat);
    optionalWord(K::stringFormat);
    optionalWord(K::boolFormat);
    optionalWord(K::dateTimeFormat);
    optionalWord(K::pictureFormat);
}

// Reads a count and then four longs for each range. The array is set before anything is checked,
// so the key exists even when there are no ranges or the version is wrong. A negative count reads
// none.
void VGridoraConverter::_ReadRanges(VJSONObject& ioParent, const VString& inKey, bool inWithVersion)
{
    VJSONArray& ranges = *SetNewArray(ioParent, inKey);
    if (inWithVersion && fStream.GetWord() != 1) {
        _MarkFaulty();
        return;
    }
    const int32_t count = fStream.GetLong();
    for (int32_t i = 0; i < count && !fStream.IsExhausted(); ++i) {
        const int32_t left = fStream.GetLong();
        const int32_t top = fStream.GetLong();
        const int32_t right = fStream.GetLong();
        const int32_t bottom = fStream.GetLong();
        // Tested before the push, so a range cut off by the end of the data is not stored with
        // zeros for its missing sides.
        if (fStream.IsExhausted())
            break;
        VJSONObject* range = PushNewObject(ranges);
        if (range == nullptr)
            break;
        SetNumber(*range, K::left, left);
        SetNumber(*range, K::top, top);
        SetNumber(*range, K::right, right);
        SetNumber(*range, K::bottom, bottom);
    }
}

// An entry has a fixed size: an id word and a block of inWidth 16-bit units, of which the first is
// the length and the rest hold the name. A width of 42 makes 2 + 84 = 86 bytes and a name of up to
// 41 units. The whole block is taken however short the name is, so the next entry starts in the
// right place. outID is set even when false is returned.
bool VGridoraConverter::_ReadNameEntry(int inWidth, int16_t& outID, VString& outName)
{
    outID = fStream.GetWord();
    const uint8_t* block = fStream.Take(size_t(inWidth) * 2);
    if (block == nullptr)
        return false;
    auto unitAt = [&](int inIndex) {
        uint16_t unit;
        std::memcpy(&unit, block + 2 * inIndex, 2);
        if (fStream.NeedSwap())
            unit = uint16_t((unit >> 8) | (unit << 8));
        return unit;
    };
    const int length = unitAt(0);
    if (length > inWidth - 1) {
        // Damaged: the name would run past its block.
        _MarkFaulty();
        return false;
    }
    UniChar* target = outName.GetCPointerForWrite(length);
    if (target == nullptr && length > 0)
        return false;
    for (int i = 0; i < length; ++i)
        target[i] = UniChar(unitAt(i + 1));
    (void)outName.Validate(length);
    return true;
}

void VGridoraConverter::_ReadNameList(const VString& inKey, const VString& inNameKey, int inWidth)
{
    VJSONArray& list = *SetNewArray(fOutput, inKey);
    if (fStream.GetWord() != 1) {
        _MarkFaulty();
        return;
    }
    (void)fStream.GetWord();
    const int32_t count = fStream.GetLong();
    for (int32_t i = 0; i < count && !fStream.IsExhausted(); ++i) {
        int16_t id = 0;
        VString name;
        // A bad name drops this entry only, since its block has been consumed. If the data ended
        // instead, the loop condition stops the loop.
        if (!_ReadNameEntry(inWidth, id, name))
            continue;
        VJSONObject* entry = PushNewObject(list);
        if (entry == nullptr)
            break;
        SetNumber(*entry, K::id, id);
        SetString(*entry, inNameKey, name);
    }
}

// Puts the scope's prefix before the name: "total" becomes "$total" for scope 0 and "<>total" for
// scope 2. Any other scope leaves the name as it is.
VString VGridoraConverter::_ScopedName(int16_t inScope, const VString& inName) const
{
    VString name;
    if (inScope == 0)
        name = "$";
    else if (inScope == 2)
        name = "<>";
    name += inName;
    return name;
}

// Returns the object at the index, or puts a new one there, replacing any value that is not an
// object. Several lists can thus add their properties to the same line or pane. The array grows to
// the index, so callers must bound it first. The pointer is borrowed from the array, and null
// means that the array could not take the object.
VJSONObject* VGridoraConverter::GetObjectAt(VJSONArray& ioArray, size_t inIndex)
{
    const VJSONValue* current = ioArray.GetAtPtr(inIndex);
    if (current != nullptr && current->IsObject())
        return current->GetObject();
    VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject);
    if (!ioArray.SetAt(inIndex, VJSONValue(object.Get())))
        return nullptr;
    return object.Get();
}

// ---------------------------------------------------------------------------
// The document

void VGridoraConverter::Convert()
{
    // The sections follow each other without a directory, so the order of the reads below is the
    // layout itself: moving, adding or leaving out one read shifts everything after it. fVersion
    // must be read first, because _ReadLines and _ReadCells use it to decide which parts are
    // there.
    fVersion = fStream.GetLong();
    SetNumber(fOutput, K::version, fVersion);
    (void)fStream.GetWord();
    _ReadTextInto(fOutput, K::title);
    _ReadTextInto(fOutput, K::subject);
    _ReadTextInto(fOutput, K::author);
    _ReadTextInto(fOutput, K::company);
    _ReadTextInto(fOutput, K::note);
    _ReadDate(fOutput, K::creationDate);
    SetNumber(fOutput, K::creationTime, fStream.GetLong());
    _ReadDate(fOutput, K::modificationDate);
    SetNumber(fOutput, K::modificationTime, fStream.GetLong());
    // Kept as members as well as written out: they bound the indexes accepted by _ReadLines and
    // the cells kept by _ReadCells.
    fColumnCount = fStream.GetLong();
    fRowCount = fStream.GetLong();
    SetNumber(fOutput, K::columnCount, fColumnCount);
    SetNumber(fOutput, K::rowCount, fRowCount);
    SetNumber(fOutput, K::columnHeaderHeight, fStream.GetWord());
    SetNumber(fOutput, K::rowHeaderWidth, fStream.GetWord());
    SetNumber(fOutput, K::columnWidth, fStream.GetLong());
    SetNumber(fOutput, K::rowHeight, fStream.GetLong());
    SetBool(fOutput, K::noExternalCall, fStream.GetLong() != 0);

    _ReadColumnsAndRows();
    // These four bytes are consumed whether or not the tag matches; without linked ranges the
    // cells follow directly.
    if (fStream.GetULong() == Code4("DYNR"))
        _ReadLinkedRanges();
    _ReadCells();
    _ReadCellNames();
    _ReadCustomFormats();
    _ReadEdges();
    _ReadStyle(fOutput, K::defaultStyle, true);
    _ReadRanges(fOutput, K::exportRanges, true);
    // The width counts the length unit too, so these names have at most 61 units.
    _ReadNameList(K::fontNames, K::name, 62);
    _ReadNameList(K::inputFilters, K::filter, 62);
    _ReadPictures();
    _ReadPrintSession();
    _ReadPrintSettings();
    _ReadStyleRanges();
    _ReadStyleSheets();

    SetBool(fOutput, K::showGrid, fStream.GetByte() != 0);
    (void)fStream.GetByte();
    SetBool(fOutput, K::hGridVisible, fStream.GetByte() != 0);
    SetBool(fOutput, K::vGridVisible, fStream.GetByte() != 0);
    // The byte is taken as signed, so 0xFF is written as -1.
    SetNumber(fOutput, K::hGridPattern, int8_t(fStream.GetByte()));
    SetNumber(fOutput, K::vGridPattern, int8_t(fStream.GetByte()));
    _ReadColorInto(fOutput, K::hGridColor, true);
    _ReadColorInto(fOutput, K::vGridColor, true);
    SetBool(fOutput, K::showGraphics, fStream.GetByte() != 0);
    SetBool(fOutput, K::showPageBreaks, fStream.GetByte() != 0);
    SetBool(fOutput, K::showColumnHeaders, fStream.GetByte() != 0);
    SetBool(fOutput, K::showRowHeaders, fStream.GetByte() != 0);
    SetBool(fOutput, K::showHScrollbar, fStream.GetByte() != 0);
    SetBool(fOutput, K::showVScrollbar, fStream.GetByte() != 0);
    _ReadStyle(fOutput, K::headerStyle, true);
    // This list has no version word, unlike the export ranges and the print ranges.
    _ReadRanges(fOutput, K::selectedRanges, false);
    SetNumber(fOutput, K::currentCellColumn, fStream.GetLong());
    SetNumber(fOutput, K::currentCellRow, fStream.GetLong());
    _ReadTaggedBlocks();
}

// Fills one array from two lists that both name lines by index: first sizes and visibility, then,
// from version 2 on, titles. A line may appear in either list, so it can have a title without a
// size. Lines that neither list names are not filled in.
void VGridoraConverter::_ReadLines(VJSONArray& ioLines, const VString& inSizeKey, int32_t inBound)
{
    const int32_t bound = inBound < kMaxLineIndex ? inBound : kMaxLineIndex;
    auto lineAt = [&](int32_t inIndex) -> VJSONObject* {
        // The bound itself is accepted: with 10 columns the indexes 0 to 10 pass and 11 marks a
        // fault. The entry's bytes are already read by then, so the list goes on with the next
        // entry.
        if (inIndex < 0 || inIndex > bound) {
            _MarkFaulty();
            return nullptr;
        }
        return GetObjectAt(ioLines, size_t(inIndex));
    };
    int32_t count = fStream.GetLong();
    for (int32_t i = 0; i < count && !fStream.IsExhausted(); ++i) {
        const int32_t index = fStream.GetLong();
        const int32_t size = fStream.GetLong();
        const uint8_t visible = fStream.GetByte();
        if (fStream.IsExhausted())
            break;
        if (VJSONObject* line = lineAt(index)) {
            SetNumber(*line, inSizeKey, size);
            SetBool(*line, K::visible, visible != 0);
        }
    }
    if (fVersion < 2)
        return;
    count = fStream.GetLong();
    for (int32_t i = 0; i < count && !fStream.IsExhausted(); ++i) {
        const int32_t index = fStream.GetLong();
        VString title;
        // The title is read before the index is judged, because its bytes must be consumed even
        // when the line is refused.
        const bool haveTitle = _ReadText(title);
        if (fStream.IsExhausted())
            break;
        VJSONObject* line = lineAt(index);
        if (line != nullptr && haveTitle)
            SetString(*line, K::title, title);
    }
}

void VGridoraConverter::_ReadColumnsAndRows()
{
    VJSONArray& columns = *SetNewArray(fOutput, K::columns);
    VJSONArray& rows = *SetNewArray(fOutput, K::rows);
    _ReadLines(columns, K::width, fColumnCount);
    _ReadLines(rows, K::height, fRowCount);
}

// Works in two passes. The first reads the cells, adds them to the output and collects their
// formula tokens in the map. The second builds the formulas once the map is complete and sorted,
// so a formula can be built with cells that come later in the document.
void VGridoraConverter::_ReadCells()
{
    VJSONArray& cells = *SetNewArray(fOutput, K::cells);
    CellMap cellMap;
    const int32_t count = fStream.GetLong();
    for (int32_t i = 0; i < count && !fStream.IsExhausted(); ++i) {
        const int64_t start = fStream.GetPos();
        const int32_t size = fStream.GetLong();
        const int32_t column = fStream.GetLong();
        const int32_t row = fStream.GetLong();
        const uint32_t kind = fStream.GetULong();
        if (fStream.IsExhausted())
            break;
        std::vector<uint8_t> tokens;
        VRefPtr<VJSONObject> cell = AdoptRef(_ReadCellBody(kind, column, row, tokens));
        // The size counts from its own field: a cell that starts at 100 with size 40 ends at 140.
        // This steps over data the body reader did not use, including a kind it does not know. The
        // position is only moved forward.
        if (fStream.GetPos() < start + size)
            fStream.SetPos(start + size);
        // From version 4 on a byte tells whether a style follows. The style has a size of its own,
        // also counted from the size field.
        if (fVersion >= 4 && fStream.GetByte() != 0) {
            const int64_t styleStart = fStream.GetPos();
            const int32_t styleSize = fStream.GetLong();
            VJSONObject scratch;
            // A cell that could not be read still has its style read, into an object that is then
            // thrown away, so that the stream moves on.
            _ReadStyle(cell ? *cell : scratch, K::style, true);
            if (fStream.GetPos() < styleStart + styleSize)
                fStream.SetPos(styleStart + styleSize);
        }
        // Judged only after the body and the style are consumed, so dropping a cell does not
        // disturb the next one. It also comes before the test for a missing cell, so an unreadable
        // cell outside the document marks no fault.
        if (column < 0 || row < 0 || column > fColumnCount || row > fRowCount)
            continue;   // outside the document: dropped without fault
        if (!cell) {
            _MarkFaulty();
            continue;
        }
        SetNumber(*cell, K::column, column);
        SetNumber(*cell, K::row, row);
        if (!cells.Push(VJSONValue(cell.Get())))
            break;
        // The reference is valid only until the next Add, which may move the entries. fCell is a
        // plain pointer; the cells array, which took the cell just above, keeps it alive.
        CellEntry& entry = cellMap.Add(column, row);
        entry.fCell = cell.Get();
        entry.fTokens = std::move(tokens);
    }
    // Must come before the loop below, because Find searches by halves and needs the order made
    // here. Where two cells share a position both stay in the output, but only the last one has an
    // entry and gets its formula built.
    cellMap.Sort();
    for (CellEntry& entry : cellMap.Entries()) {
        if (!entry.fTokens.empty())
            BuildCellFormulaPro(*entry.fCell, entry.fColumn, entry.fRow, entry.fTokens, cellMap);
    }
}

// Appends without looking for an entry at the same position and without keeping the order; Sort
// settles both.
VGridoraConverter::CellEntry& VGridoraConverter::CellMap::Add(int32_t inColumn, int32_t inRow)
{
    CellEntry& entry = fEntries.emplace_back();
    entry.fColumn = inColumn;
    entry.fRow = inRow;
    return entry;
}

void VGridoraConverter::CellMap::Sort()
{
    auto before = [](const CellEntry& inA, const CellEntry& inB) {
        return inA.fColumn != inB.fColumn ? inA.fColumn < inB.fColumn : inA.fRow < inB.fRow;
    };
    // The sort must be stable: entries at one position keep the order in which they were read, and
    // the loop below relies on that to keep the last.
    std::stable_sort(fEntries.begin(), fEntries.end(), before);
    // One cell a position: the last one read there.
    size_t kept = 0;
    for (size_t i = 0; i < fEntries.size(); ++i) {
        // An entry is passed over when the next one has the same position. With A and B both at
        // column 2, row 5, A is skipped and B moves to index 0.
        if (i + 1 < fEntries.size() && fEntries[i + 1].fColumn == fEntries[i].fColumn &&
            fEntries[i + 1].fRow == fEntries[i].fRow)
            continue;
        // Avoids moving an entry onto itself, which could empty its token vector.
        if (kept != i)
            fEntries[kept] = std::move(fEntries[i]);
        ++kept;
    }
    fEntries.resize(kept);
}

// Works only after Sort, since the comparison must match the order used there: column first, then
// row. The returned pointer is valid until the map changes.
const VGridoraConverter::CellEntry* VGridoraConverter::CellMap::Find(int32_t inColumn, int32_t inRow) const
{
    auto it = std::lower_bound(fEntries.begin(), fEntries.end(), std::make_pair(inColumn, inRow),
                               [](const CellEntry& inEntry, const std::pair<int32_t, int32_t>& inAt) {
                                   return inEntry.fColumn != inAt.first ? inEntry.fColumn < inAt.first
                                                                        : inEntry.fRow < inAt.second;
                               });
    // lower_bound gives the first entry that is not before the position, which may be a different
    // cell or the end, so the match is checked.
    if (it == fEntries.end() || it->fColumn != inColumn || it->fRow != inRow)
        return nullptr;
    return &*it;
}

// Reads the part of a cell that depends on its kind. It returns a new reference that the caller
// adopts, or null for an unknown kind or a version it does not read. It marks no fault for null
// itself; _ReadCells does so if the cell lies inside the document. Only a formula cell fills
// outTokens.
VJSONObject* VGridoraConverter::_ReadCellBody(uint32_t inKind, int32_t inColumn, int32_t inRow,
                                              std::vector<uint8_t>& outTokens)
{
    VRefPtr<VJSONObject> cell = AdoptRef(new VJSONObject);
    switch (inKind) {
        case Code4("EMPT"):
            if (fStream.GetWord() != 1)
                return nullptr;
            SetString(*cell, K::kind, K::empty);
            break;
        case Code4("FILD"):
            if (fStream.GetWord() != 1)
                return nullptr;
            SetString(*cell, K::kind, K::field);
            SetNumber(*cell, K::table, fStream.GetWord());
            SetNumber(*cell, K::field, fStream.GetWord());
            break;
        case Code4("FORM"):
            SetString(*cell, K::kind, K::formula);
            _StoreCellFormula(*cell, inColumn, inRow, outTokens);
            break;
        case Code4("GRCC"): {
            SetString(*cell, K::kind, K::control);
            SetNumber(*cell, K::controlType, fStream.GetLong());
            const int16_t version = fStream.GetWord();
            // The cell is still returned, with its kind and control type; the rest of its bytes is
            // stepped over by the size that _ReadCells knows.
            if (version > 2) {
                _MarkFaulty();
                break;
            }
            const int16_t scope = fStream.GetWord();
            VString text;
            if (_ReadText(text))
                SetString(*cell, K::variableName, _ScopedName(scope, text));
            if (_ReadText(text))
                SetString(*cell, K::method, text);
            SetNumber(*cell, K::command, fStream.GetLong());
            // The letter T announces a title. The order of the two tests matters: the text must
            // not be read when the letter is something else.
            if (fStream.GetByte() == 'T' && _ReadText(text))
                SetString(*cell, K::title, text);
            break;
        }
        case Code4("VAR4"): {
            if (fStream.GetWord() != 1)
                return nullptr;
            SetString(*cell, K::kind, K::variable);
            const int16_t scope = fStream.GetWord();
            VString name;
            if (_ReadText(name))
                SetString(*cell, K::variableName, _ScopedName(scope, name));
            break;
        }
        case Code4("VVAL"):
            if (fStream.GetWord() != 1)
                return nullptr;
            SetString(*cell, K::kind, K::value);
            _ReadValue(*cell, K::value, true);
            break;
        default:
            return nullptr;
    }
    // Hands the reference over to the caller; without Forget the cell would be released on return.
    return cell.Forget();
}

// Reads the value and the tokens of a formula cell and writes the formula's text. Most early
// returns leave outTokens empty, and _ReadCells then builds no formula for the cell.
void VGridoraConverter::_StoreCellFormula(VJSONObject& ioCell, int32_t inColumn, int32_t inRow,
                                          std::vector<uint8_t>& outTokens)
{
    const int16_t version = fStream.GetWord();
    if (version >= 4) {
        _MarkFaulty();
        return;
    }
    (void)fStream.GetLong();
    if (version == 3)
        (void)fStream.GetLong();
    const int32_t valueFlag = fStream.GetLong();
    // Versions 2 and 3 store a value and then the tokens. Earlier versions store one or the other:
    // a non-zero flag means a value and no tokens, and zero means tokens only.
    if (version > 1 || valueFlag != 0) {
        _ReadValue(ioCell, K::value, true);
        if (version <= 1)
            return;
    }
    const int32_t length = fStream.GetLong();
    if (length <= 0)
        return;
    if (size_t(length) > fStream.GetRemaining()) {
        // The block is not all there: nothing is allocated for it.
        (void)fStream.Skip(fStream.GetRemaining() + 1);
        return;
    }
    const uint8_t* bytes = fStream.Take(size_t(length));
    // The length comes from the document, so a failed allocation is turned into a fault instead of
    // leaving the converter as an exception.
    try {
        outTokens.assign(bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        _MarkFaulty();
        return;
    }
    if (HasError())
        return;
    // Swapped in place before decoding. _ReadCells later passes this same vector to
    // BuildCellFormulaPro, so it must not be swapped a second time there.
    if (fStream.NeedSwap())
        SwapTokens(outTokens);
    VString text;
    DecodeFormula(outTokens, text, inColumn, inRow);
    SetString(ioCell, K::formula, text);
}

void VGridoraConverter::_ReadCellNames()
{
    VJSONArray& names = *SetNewArray(fOutput, K::cellNames);
    if (fStream.GetWord() > 2) {
        _MarkFaulty();
        return;
    }
    const int32_t count = fStream.GetLong();
    for (int32_t i = 0; i < count && !fStream.IsExhausted(); ++i) {
        const int32_t column = fStream.GetLong();
        const int32_t row = fStream.GetLong();
        VString name;
        const bool haveName = _ReadText(name);
        if (fStream.IsExhausted())
            break;
        VJSONObject* entry = PushNewObject(names);
        if (entry == nullptr)
            break;
        SetNumber(*entry, K::column, column);
        SetNumber(*entry, K::row, row);
        // A name that cannot be read leaves an entry with its position only.
        if (haveName)
            SetString(*entry, K::name, name);
    }
}

void VGridoraConverter::_ReadCustomFormats() { _ReadNameList(K::customFormats, K::format, 42); }

void VGridoraConverter::_ReadEdges()
{
    if (fStream.GetWord() != 1) {
        _MarkFaulty();
        return;
    }
    // The two lists follow each other in the same layout, row edges first.
    for (const VString* key : {&K::rowEdges, &K::columnEdges}) {
        VJSONArray& edges = *SetNewArray(fOutput, *key);
        const int32_t count = fStream.GetLong();
        for (int32_t i = 0; i < count && !fStream.IsExhausted(); ++i) {
            const uint8_t style = fStream.GetByte();
            uint8_t c[3];
            (void)fStream.GetData(c, 3);
            const int32_t left = fStream.GetLong();
            const int32_t top = fStream.GetLong();
            const int32_t right = fStream.GetLong();
            const int32_t bottom = fStream.GetLong();
            if (fStream.IsExhausted())
                break;
            VJSONObject* edge = PushNewObject(edges);
            if (edge == nullptr)
                break;
            SetNumber(*edge, K::style, style);
            // The colour is three single bytes, highest first, so neither the document's byte
            // order nor ExchangedColor applies: 0x11, 0x22, 0x33 gives 0x112233, which is 1122867.
            SetNumber(*edge, K::color, double(c[0]) * 65536 + double(c[1]) * 256 + double(c[2]));
            SetNumber(*edge, K::left, left);
            SetNumber(*edge, K::top, top);
            SetNumber(*edge, K::right, right);
            SetNumber(*edge, K::bottom, bottom);
        }
    }
}

void VGridoraConverter::_ReadPictures()
{
    VJSONArray& pictures = *SetNewArray(fOutput, K::pictures);
    if (fStream.GetWord() != 1) {
        _MarkFaulty();
        return;
    }
    const int32_t count = fStream.GetLong();
    for (int32_t i = 0; i < count && !fStream.IsExhausted(); ++i) {
        if (fStream.GetWord() > 2) {
            _MarkFaulty();
            continue;
        }
        // The entry is filled before it joins the array, so one that the end of the data cuts
        // short can be dropped whole.
        VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject);
        SetNumber(*entry, K::column, fStream.GetLong());
        SetNumber(*entry, K::row, fStream.GetLong());
        SetNumber(*entry, K::width, fStream.GetLong());
        SetNumber(*entry, K::height, fStream.GetLong());
        SetNumber(*entry, K::drawingMode, int8_t(fStream.GetByte()));
        SetBool(*entry, K::behind, fStream.GetByte() != 0);
        SetBool(*entry, K::fixedSize, fStream.GetByte() != 0);
        SetBool(*entry, K::locked, fStream.GetByte() != 0);
        SetNumber(*entry, K::hOffset, fStream.GetLong());
        SetNumber(*entry, K::vOffset, fStream.GetLong());
        // Zero means that the picture's value is stored in place. Otherwise a tag says what
        // follows; for the two tags known here that is a table and a field, a format and formula
        // tokens.
        if (fStream.GetLong() == 0) {
            _ReadValue(*entry, K::value, false);
        } else {
            const uint32_t kind = fStream.GetULong();
            if (kind == Code4("4OBJ") || kind == Code4("5OBJ")) {
                SetNumber(*entry, K::table, fStream.GetWord());
                SetNumber(*entry, K::field, fStream.GetWord());
                (void)fStream.Skip(2);
                _ReadTextInto(*entry, K::format);
                const int32_t length = fStream.GetLong();
                if (length > 0) {
                    const uint8_t* tokens = fStream.Take(size_t(length));
                    VString text;
                    // The tokens are passed on as they stand in the document, without swapping.
                    // The formula is left out when the block runs past the end or the structure
                    // gives no text.
                    if (tokens != nullptr && fStructure->Detokenize(tokens, size_t(length), text))
                        SetString(*entry, K::formula, text);
                }
            }
        }
        if (fStream.IsExhausted())
            break;
        if (!pictures.Push(VJSONValue(entry.Get())))
            break;
    }
}

void VGridoraConverter::_ReadStyleSheets()
{
    // Tested before the array is made, so a wrong version leaves the key out altogether, where the
    // picture and name lists leave an empty array.
    if (fStream.GetWord() != 1) {
        _MarkFaulty();
        return;
    }
    VJSONArray& sheets = *SetNewArray(fOutput, K::styleSheets);
    (void)fStream.GetWord();
    const int32_t count = fStream.GetLong();
    for (int32_t i = 0; i < count && !fStream.IsExhausted(); ++i) {
        int16_t id = 0;
        VString name;
        // A damaged name does not drop the sheet: its id is already known, and its style follows
        // in the stream and must be read in any case.
        const bool haveName = _ReadNameEntry(42, id, name);
        VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject);
        SetNumber(*entry, K::id, id);
        if (haveName)
            SetString(*entry, K::name, name);
        _ReadStyle(*entry, K::style, false);
        if (fStream.IsExhausted())
            break;
        if (!sheets.Push(VJSONValue(entry.Get())))
            break;
    }
}

// ---------------------------------------------------------------------------
// Links, print settings, panes and preferences

void VGridoraConverter::_ReadLinkedRanges()
{
    if (fStream.GetWord() != 1) {
        _MarkFaulty();
        return;
    }
    VJSONObject& linked = *SetNewObject(fOutput, K::linkedRanges);
    SetNumber(linked, K::firstRow, fStream.GetLong());
    SetNumber(linked, K::rowCount, fStream.GetLong());
    SetNumber(linked, K::masterTable, fStream.GetLong());
    VJSONArray& ranges = *SetNewArray(linked, K::ranges);
    const int32_t count = fStream.GetLong();
    for (int32_t i = 0; i < count && !fStream.IsExhausted(); ++i) {
        const uint32_t kind = fStream.GetULong();
        if (fStream.GetWord() != 1) {
            _MarkFaulty();
            break;
        }
        // Pushed before the kind is looked at, so an unknown kind leaves an empty object in the
        // list and marks a fault.
        VJSONObject* entry = PushNewObject(ranges);
        if (entry == nullptr)
            break;
        switch (kind) {
            case Code4("DYNA"): {
                SetString(*entry, K::kind, K::variable);
                SetNumber(*entry, K::column, fStream.GetLong());
                const int16_t scope = fStream.GetWord();
                VString name;
                if (_ReadText(name))
                    SetString(*entry, K::variableName, _ScopedName(scope, name));
                break;
            }
            case Code4("DYNF"):
                SetString(*entry, K::kind, K::field);
                SetNumber(*entry, K::column, fStream.GetLong());
                SetNumber(*entry, K::masterTable, fStream.GetWord());
                SetNumber(*entry, K::table, fStream.GetWord());
                SetNumber(*entry, K::field, fStream.GetWord());
                SetNumber(*entry, K::index, fStream.GetWord());
                break;
            case Code4("DYNK"): {
                SetString(*entry, K::kind, K::method);
                SetNumber(*entry, K::column, fStream.GetLong());
                SetNumber(*entry, K::dataKind, fStream.GetLong());
                VString name;
                if (_ReadText(name))
                    SetString(*entry, K::method, name);
                break;
            }
            default:
                _MarkFaulty();
                break;
        }
    }
}

// Reads the optional print session: a run of tagged parts with no count and no end mark, which
// ends at the first tag it does not know. Each pass consumes a tag or returns, so the loop cannot
// stand still.
void VGridoraConverter::_ReadPrintSession()
{
    if (fStream.GetULong() != Code4("XPRI"))
        return;
    (void)fStream.GetULong();
    const int32_t version = fStream.GetLong();
    if (version < 1 || version > 3) {
        _MarkFaulty();
        return;
    }
    while (!HasError()) {
        const uint32_t tag = fStream.GetULong();
        if (tag == Code4("CPRI") || tag == Code4("MPRI") || tag == Code4("WPRI")) {
            // These parts carry their own length and are stepped over unread. The UPRI part has no
            // length, so its fields must be read in full.
            const int32_t length = fStream.GetLong();
            if (length > 0)
                (void)fStream.Skip(size_t(length));
        } else if (tag == Code4("UPRI")) {
            VJSONObject& paper = *SetNewObject(fOutput, K::paperSettings);
            SetNumber(paper, K::kind, fStream.GetWord());
            SetNumber(paper, K::landscape, fStream.GetWord());
            SetNumber(paper, K::width, fStream.GetLong());
            SetNumber(paper, K::height, fStream.GetLong());
            SetNumber(paper, K::userLeftMargin, fStream.GetLong());
            SetNumber(paper, K::userRightMargin, fStream.GetLong());
            SetNumber(paper, K::userTopMargin, fStream.GetLong());
            SetNumber(paper, K::userBottomMargin, fStream.GetLong());
            SetNumber(paper, K::scale, fStream.GetWord());
            SetNumber(paper, K::resX, fStream.GetWord());
            SetNumber(paper, K::resY, fStream.GetWord());
        } else {
            // Not a part of the session: given back to the next section.
            if (!fStream.IsExhausted())
                fStream.SetPos(fStream.GetPos() - 4);
            return;
        }
    }
}

void VGridoraConverter::_ReadPrintSettings()
{
    if (fStream.GetWord() != 1) {
        _MarkFaulty();
        return;
    }
    VJSONObject& settings = *SetNewObject(fOutput, K::printSettings);
    SetNumber(settings, K::leftMargin, fStream.GetWord());
    SetNumber(settings, K::topMargin, fStream.GetWord());
    SetNumber(settings, K::rightMargin, fStream.GetWord());
    SetNumber(settings, K::bottomMargin, fStream.GetWord());
    SetBool(settings, K::borders, fStream.GetByte() != 0);
    SetBool(settings, K::headers, fStream.GetByte() != 0);
    SetBool(settings, K::grid, fStream.GetByte() != 0);
    SetBool(settings, K::centered, fStream.GetByte() != 0);
    SetBool(settings, K::compact, fStream.GetByte() != 0);
    SetNumber(settings, K::firstRow, fStream.GetLong());
    SetNumber(settings, K::lastRow, fStream.GetLong());
    SetNumber(settings, K::firstColumn, fStream.GetLong());
    SetNumber(settings, K::lastColumn, fStream.GetLong());
    _ReadRanges(settings, K::ranges, true);
    _ReadStyle(settings, K::style, true);
    // Six values in a fixed order, written without their types.
    for (const VString* key :
         {&K::topLeft, &K::topCenter, &K::topRight, &K::bottomLeft, &K::bottomCenter, &K::bottomRight})
        _ReadValue(settings, *key, false);
}

void VGridoraConverter::_ReadStyleRanges()
{
    if (fStream.GetWord() != 1) {
        _MarkFaulty();
        return;
    }
    VJSONArray& ranges = *SetNewArray(fOutput, K::styleRanges);
    const int32_t count = fStream.GetLong();
    for (int32_t i = 0; i < count && !fStream.IsExhausted(); ++i) {
        VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject);
        SetNumber(*entry, K::left, fStream.GetLong());
        SetNumber(*entry, K::top, fStream.GetLong());
        SetNumber(*entry, K::right, fStream.GetLong());
        SetNumber(*entry, K::bottom, fStream.GetLong());
        // No version word stands before this style.
        _ReadStyle(*entry, K::style, false);
        if (fStream.IsExhausted())
            break;
        if (!ranges.Push(VJSONValue(entry.Get())))
            break;
    }
}

// Reads blocks made of a tag, an end position and data. A zero tag ends the list, and so does the
// end of the data, because a failed read gives zero.
void VGridoraConverter::_ReadTaggedBlocks()
{
    for (;;) {
        const uint32_t tag = fStream.GetULong();
        if (tag == 0)
            return;
        // This is a position, not a length. It counts from the byte after the signature, as GetPos
        // does, and can be compared with it directly.
        const int32_t end = fStream.GetLong();
        if (fStream.IsExhausted())
            return;
        if (end < fStream.GetPos()) {
            // An end before the block's own data would read the same
            // blocks again without end.
            _MarkFaulty();
            return;
        }
        switch (tag) {
            case Code4("COLB"):
                _ReadPageBreaks(K::columnPageBreaks);
                break;
            case Code4("ROWB"):
                _ReadPageBreaks(K::rowPageBreaks);
                break;
            case Code4("FSPI"):
                _ReadFrozenPanes();
                break;
            case Code4("HSPI"):
                _ReadPanes(K::horizontalPanes, end);
                break;
            case Code4("VSPI"):
                _ReadPanes(K::verticalPanes, end);
                break;
            case Code4("PRFS"):
                _ReadPreferences(end);
                break;
            default:
                break;
        }
        // Puts the stream at the block's end whether its reader stopped short, read too far or did
        // not run at all, so unknown tags are stepped over and a bad block does not shift the next
        // one.
        if (fStream.GetPos() != end)
            fStream.SetPos(end);
    }
}

void VGridoraConverter::_ReadPageBreaks(const VString& inKey)
{
    const int32_t count = fStream.GetLong();
    // With no breaks the key is left out rather than set to an empty array.
    if (count <= 0)
        return;
    VJSONArray& breaks = *SetNewArray(fOutput, inKey);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t at = fStream.GetLong();
        if (fStream.IsExhausted())
            break;
        if (!breaks.Push(VJSONValue(double(at))))
            break;
    }
}

void VGridoraConverter::_ReadFrozenPanes()
{
    // Zero means that there are no frozen panes: the key is left out and the rest of the block is
    // stepped over by _ReadTaggedBlocks.
    if (fStream.GetByte() == 0)
        return;
    VJSONObject& panes = *SetNewObject(fOutput, K::frozenPanes);
    SetBool(panes, K::fullFreezeMode, fStream.GetByte() != 0);
    SetNumber(panes, K::minVScroll, fStream.GetLong());
    SetNumber(panes, K::maxVScroll, fStream.GetLong());
    SetNumber(panes, K::minHScroll, fStream.GetLong());
    SetNumber(panes, K::maxHScroll, fStream.GetLong());
    (void)fStream.GetLong();
    for (const VString* key : {&K::virtualX, &K::virtualY}) {
        VJSONArray& list = *SetNewArray(panes, *key);
        const int32_t count = fStream.GetLong();
        for (int32_t i = 0; i < count; ++i) {
            const int32_t at = fStream.GetLong();
            if (fStream.IsExhausted())
                break;
            if (!list.Push(VJSONValue(double(at))))
                break;
        }
    }
}

// Appends flags that are packed eight to a byte, lowest bit first. Ten flags take (10 + 7) / 8 = 2
// bytes, and flag 9 is bit 1 of the second byte. False means that the data ended.
bool VGridoraConverter::_ReadOldBooleanArray(std::vector<bool>& ioFlags)
{
    const int32_t count = fStream.GetLong();
    // An empty list is a success, unless the zero came from reading past the end.
    if (count <= 0)
        return !fStream.IsExhausted();
    const size_t bytes = (size_t(count) + 7) / 8;
    // Taken before any flag is added, so a damaged count fails here instead of growing the vector.
    const uint8_t* packed = fStream.Take(bytes);
    if (packed == nullptr)
        return false;
    for (int32_t i = 0; i < count; ++i)
        ioFlags.push_back(((packed[i / 8] >> (i % 8)) & 1) != 0);
    return true;
}

// Reads the sizes and then up to three flag lists, and joins them by index into one object per
// pane.
void VGridoraConverter::_ReadPanes(const VString& inKey, int64_t inEndPosition)
{
    if (fStream.GetLong() <= 0)
        return;
    VJSONArray& panes = *SetNewArray(fOutput, inKey);
    const int32_t count = fStream.GetLong();
    for (int32_t i = 0; i < count; ++i) {
        const int16_t size = fStream.GetWord();
        if (fStream.IsExhausted())
            return;
        if (VJSONObject* pane = GetObjectAt(panes, size_t(i)))
            SetNumber(*pane, K::size, size);
    }
    // A flag list may name panes past the sizes, but not without bound: a
    // damaged count would make objects by the thousand from a few bytes.
    const size_t paneCount = panes.GetCount();
    // paneCount is fixed before the first list, so panes added by one list do not raise the limit
    // for the next. With 3 sized panes, 67 flags are accepted; 68 mark a fault and only the first
    // 3 are used.
    auto readFlags = [&](const VString& inFlagKey) {
        std::vector<bool> flags;
        if (!_ReadOldBooleanArray(flags))
            return false;
        if (flags.size() > paneCount + kMaxExtraPanes) {
            _MarkFaulty();
            flags.resize(paneCount);
        }
        for (size_t i = 0; i < flags.size(); ++i) {
            if (VJSONObject* pane = GetObjectAt(panes, i))
                SetBool(*pane, inFlagKey, flags[i]);
        }
        return true;
    };
    if (!readFlags(K::locked))
        return;
    // The block may end after the first list. The later lists are read only while the position is
    // before the block's end, and the third only if the second was read; otherwise the next
    // block's bytes would be taken for flags.
    if (fStream.GetPos() < inEndPosition && readFlags(K::lockedScrollbar))
        (void)readFlags(K::showSplitter);
}

void VGridoraConverter::_ReadPreferences(int64_t inEndPosition)
{
    SetBool(fOutput, K::autoColumnWidth, fStream.GetByte() != 0);
    SetBool(fOutput, K::autoRowHeight, fStream.GetByte() != 0);
    SetBool(fOutput, K::computeNow, fStream.GetByte() != 0);
    SetBool(fOutput, K::showReferences, fStream.GetByte() != 0);
    // The zoom is optional: it is there only if the block goes on after the four flags. Without
    // this test the next block's tag would be read as the zoom.
    if (fStream.GetPos() < inEndPosition)
        SetNumber(fOutput, K::zoom, fStream.GetLong());
}

}   // namespace ovak
