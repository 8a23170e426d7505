// Readers, token strings and conversions of tokenized code. Every reader
// bounds itself by the smaller of tokenLength and the handle's real size,
// and a token that would run past that bound ends the formula, so damaged
// stored code is never read past its end.
#include "values/tokens/TokenFormat.h"

#include <cstring>
#include <string>

#include "values/tokens/V8ZFormulaBuilder.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacScriptConverter.h"
#include "platform/mac/X80Real.h"

// Steps through a formula token by token, changes the encoding of the strings inside its tokens,
// and rebuilds formulas from the older packed form. The readers take their bound from TokenLimit
// and their step from BoundedTokenSize, and report the end as kind 8; the readers that return
// addresses hand out this record for it. String conversion works in place, so it moves the tail of
// the formula, updates tokenLength and shifts the caller's position. The older form has its own
// size function, passes through a builder and has its strings converted last. Addresses into a
// formula hold only until its handle is resized.
const champoper sNullToken = {plusrien, 0, {}};

namespace {

// Length byte plus text, rounded up to an even size so that the next token starts at an even
// offset: length 3 takes 4 bytes, length 4 takes 6 with one pad byte, an empty string takes 2.
inline int32_t PackedStringSize(uint8_t inLength) { return (int32_t(inLength) + 2) & ~1; }

// Address of the header, not of the first token: callers add kCalcHeaderSize. It must be fetched
// again after sethsize, which may move the block.
inline uint8_t* TokenBase(calcrec** inFormula) { return reinterpret_cast<uint8_t*>(*inFormula); }

inline int16_t GetI16(const uint8_t* p)
{
    // Copied bytewise, so p needs no alignment; the value is in the machine's own byte order.
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void SetI16(uint8_t* p, int16_t v) { std::memcpy(p, &v, 2); }

void SetEnd(champoper* outToken)
{
    // The payload keeps its former bytes, so callers must test the kind before they look further.
    outToken->kind = plusrien;
    outToken->subKind = 0;
}

// Takes the address of the length byte. A five-byte string that starts with the byte 2 is not
// text, and an encoding change would corrupt it.
bool IsBinaryReference(const uint8_t* inTokenString) { return inTokenString[0] == 5 && inTokenString[1] == 2; }

// UTF-16 to UTF-8, at most inRoom bytes and whole code points only; the
// number of units used goes to outUsed.
std::string UnitsToUTF8(const char16_t* inUnits, size_t inCount, size_t inRoom, size_t* outUsed)
{
    std::string out;
    size_t i = 0;
    while (i < inCount) {
        uint32_t cp = inUnits[i];
        size_t units = 1;
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < inCount && inUnits[i + 1] >= 0xDC00 && inUnits[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
            // which takes four bytes below.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (inUnits[i + 1] - 0xDC00);
            units = 2;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate without its partner becomes the replacement character, so the output
            // stays valid UTF-8 and the unit still counts as used.
            cp = 0xFFFD;
        }
        char buf[4];
        size_t n;
        if (cp < 0x80) {
            buf[0] = char(cp);
            n = 1;
        } else if (cp < 0x800) {
            buf[0] = char(0xC0 | (cp >> 6));
            buf[1] = char(0x80 | (cp & 0x3F));
            n = 2;
        } else if (cp < 0x10000) {
            buf[0] = char(0xE0 | (cp >> 12));
            buf[1] = char(0x80 | ((cp >> 6) & 0x3F));
            buf[2] = char(0x80 | (cp & 0x3F));
            n = 3;
        } else {
            buf[0] = char(0xF0 | (cp >> 18));
            buf[1] = char(0x80 | ((cp >> 12) & 0x3F));
            buf[2] = char(0x80 | ((cp >> 6) & 0x3F));
            buf[3] = char(0x80 | (cp & 0x3F));
            n = 4;
        }
        // Tested before the append, so i stays on the first code point that did not fit. With room
        // for 4 bytes, characters of 1, 2 and 3 bytes give 3 bytes of output and 2 units used.
        if (out.size() + n > inRoom)
            break;
        out.append(buf, n);
        i += units;
    }
    if (outUsed != nullptr)
        *outUsed = i;
    return out;
}

}  // namespace

namespace tok_detail {

int32_t TokenLimit(calcrec** inFormula)
{
    if (inFormula == nullptr || *inFormula == nullptr)
        return 0;
    int32_t size = GetHandleSize(reinterpret_cast<char**>(inFormula));
    // The header must be complete before tokenLength can be read from it.
    if (size < kCalcHeaderSize)
        return 0;
    int32_t length = (*inFormula)->tokenLength;
    if (length <= 0)
        return 0;
    // A 32-byte handle that claims a tokenLength of 40 gives 16, the bytes really present after
    // the header.
    return length < size - kCalcHeaderSize ? length : size - kCalcHeaderSize;
}

int32_t BoundedTokenSize(const uint8_t* p, int32_t inAvailable)
{
    // Each case first makes sure that the bytes which determine the size are available, then the
    // last line checks the whole token. Sizes returned are even, and at most 260, so a token fits
    // in a champoper.
    if (inAvailable < 2)
        return 0;
    int32_t size = 2;
    switch (p[0]) {
        case operation:
        case fonction:
        case parametre:
            size = 4;
            break;
        case constante:
            if (inAvailable < 4)
                return 0;
            switch (p[2]) {
                case kConstText:
                    if (inAvailable < 5)
                        return 0;
                    // The text starts at offset 4 with its length byte: a text of 3 characters
                    // makes a token of 4 + 4 = 8 bytes.
                    size = 4 + PackedStringSize(p[4]);
                    break;
                case kConstReal: size = 14; break;
                case kConstDate: size = 10; break;
                case kConstLong:
                case kConstTime: size = 8; break;
                case kConstLong8: size = 12; break;
                default: return 0;   // a type with no stored form: the formula ends here
            }
            break;
        case xcritere: {
            if (inAvailable < 8)
                return 0;
            int16_t count = GetI16(p + 6);
            // A count outside 0 to 5 marks damage; accepted counts give sizes from 8 to 18 bytes.
            if (count < 0 || count > 5)
                return 0;
            size = 8 + 2 * count;
            break;
        }
        case variab:
        case xproc:
        case extern8z:
        case localvar:
        case globglobvar:
        case xconstant:
        case tokenMember:
            if (inAvailable < 3)
                return 0;
            size = 2 + PackedStringSize(p[2]);
            break;
        case comment:
        case errchar:
        case codeSQL:
            if (inAvailable < 5)
                return 0;
            size = 4 + PackedStringSize(p[4]);
            break;
        default:
            // The remaining stored kinds, such as parentheses and keywords, are just kind and
            // sub-kind, the 2 bytes set at the start.
            if (TokenKindIsNeverStored(p[0]))
                return 0;
            break;
    }
    return size <= inAvailable ? size : 0;
}

}  // namespace tok_detail

using tok_detail::BoundedTokenSize;
using tok_detail::TokenLimit;

bool TokenKindIsNeverStored(uint8_t inKind)
{
    // The last test also covers every byte value above 50, so an unknown kind is treated like one
    // that exists only in memory.
    return inKind == ordre || inKind == unused || inKind == tokenVariable || inKind == tokenObjectCall ||
           inKind == tokenSequence || inKind > tokenEndUse;
}

calcrec** CreateFormula()
{
    // 32 bytes are the size of calcrec: the header and 16 bytes of token room.
    calcrec** f = reinterpret_cast<calcrec**>(nouvhandle(32, 0));
    if (f == nullptr)
        return nullptr;
    std::memcpy((*f)->stamp, kTokenStamp, sizeof kTokenStamp);
    (*f)->version = kTokenVersion;
    return f;
}

void DisposeFormula(calcrec**& ioFormula)
{
    // The caller's variable is cleared through the reference, so a second call with it does
    // nothing.
    if (ioFormula != nullptr)
        effhandle(reinterpret_cast<char**>(ioFormula));
    ioFormula = nullptr;
}

short GetTokenSize(const champoper* inPacked)
{
    if (inPacked == nullptr)
        return 0;
    // The real remaining length is unknown here, so the size of a full record serves as the bound.
    // A real constant counts 14 bytes, its packed size, even when the record already holds a
    // double.
    return short(BoundedTokenSize(reinterpret_cast<const uint8_t*>(inPacked), int32_t(sizeof(champoper))));
}

void getchampWithComment(calcrec** inFormula, champoper* outToken, short* ioPosition)
{
    int32_t limit = TokenLimit(inFormula);
    int32_t pos = *ioPosition;
    // The position is left alone at the end, so calling again gives the end again.
    if (pos < 0 || pos >= limit) {
        SetEnd(outToken);
        return;
    }
    const uint8_t* p = TokenBase(inFormula) + kCalcHeaderSize + pos;
    int32_t avail = limit - pos;
    // Such a kind reads as kind 8 but, unlike the real end, keeps its sub-kind byte and moves the
    // position on by 2.
    if (avail >= 2 && TokenKindIsNeverStored(p[0])) {
        outToken->kind = plusrien;
        outToken->subKind = p[1];
        *ioPosition = short(pos + 2);
        return;
    }
    int32_t size = BoundedTokenSize(p, avail);
    if (size == 0) {
        SetEnd(outToken);   // damaged: the formula ends here
        return;
    }
    uint8_t* out = reinterpret_cast<uint8_t*>(outToken);
    // The packed real has 10 bytes and the record a double of 8, so the record is filled up to
    // byte 12 while the position still advances by the packed 14.
    if (p[0] == constante && p[2] == kConstReal) {
        std::memcpy(out, p, 4);
        TokenReal10To8(p + 4, out + 4);
    } else {
        std::memcpy(out, p, size_t(size));
    }
    *ioPosition = short(pos + size);
}

void getchamp(calcrec** inFormula, champoper* outToken, short* ioPosition)
{
    // Block comment markers and their text are passed over; other comments are returned. The loop
    // ends because each skipped token moves the position forward and the end has kind 8.
    do {
        getchampWithComment(inFormula, outToken, ioPosition);
    } while (outToken->kind == comment && (outToken->subKind == kCommentBlockOpen ||
                                           outToken->subKind == kCommentBlockClose ||
                                           outToken->subKind == kCommentBlockText));
}

void get2champWithComment(calcrec** inFormula, const champoper** outToken, short* ioPosition)
{
    // No copy is made: the result points into the handle and a real constant there is still in its
    // 10-byte form. Callers that need a double must use getchampWithComment or TokenReal10To8.
    int32_t limit = TokenLimit(inFormula);
    int32_t pos = *ioPosition;
    *outToken = &sNullToken;
    if (pos < 0 || pos >= limit)
        return;
    const uint8_t* p = TokenBase(inFormula) + kCalcHeaderSize + pos;
    int32_t avail = limit - pos;
    // The position steps over the 2 bytes, but the token is the shared end record, so the sub-kind
    // found here is not passed on as it is in getchampWithComment.
    if (avail >= 2 && TokenKindIsNeverStored(p[0])) {
        *ioPosition = short(pos + 2);
        return;
    }
    int32_t size = BoundedTokenSize(p, avail);
    if (size == 0)
        return;
    *outToken = reinterpret_cast<const champoper*>(p);
    *ioPosition = short(pos + size);
}

void get2champ(calcrec** inFormula, const champoper** outToken, short* ioPosition)
{
    do {
        get2champWithComment(inFormula, outToken, ioPosition);
    } while ((*outToken)->kind == comment && ((*outToken)->subKind == kCommentBlockOpen ||
                                              (*outToken)->subKind == kCommentBlockClose ||
                                              (*outToken)->subKind == kCommentBlockText));
}

void clearfilfield(calcrec** ioFormula, short inPosition)
{
    // Clears the sub-kind, byte 1 of the token at inPosition. That byte must lie within the limit:
    // with a limit of 4, position 2 is accepted and position 3 is ignored.
    if (inPosition >= 0 && inPosition + 1 < TokenLimit(ioFormula))
        TokenBase(ioFormula)[kCalcHeaderSize + inPosition + 1] = 0;
}

bool VStringToTokenString(const ovak::VString& inText, uchar* outTokenString, size_t inSize)
{
    // With no target the result still tells whether nothing was lost, which is true only for an
    // empty text.
    if (outTokenString == nullptr || inSize == 0)
        return inText.IsEmpty();
    // One byte goes to the length, and the length byte itself cannot express more than 255.
    size_t room = inSize - 1 > 255 ? 255 : inSize - 1;
    size_t used = 0;
    std::string utf8 = UnitsToUTF8(reinterpret_cast<const char16_t*>(inText.GetCPointer()), size_t(inText.GetLength()),
                                   room, &used);
    std::memcpy(outTokenString + 1, utf8.data(), utf8.size());
    outTokenString[0] = uchar(utf8.size());
    // False means the text was cut, at a code point boundary; the target then holds a valid
    // shorter string.
    return used == size_t(inText.GetLength());
}

void TokenStringToVString(const uchar* inTokenString, ovak::VString& outText)
{
    // A null string reads as empty, so outText never keeps its old content.
    if (inTokenString == nullptr) {
        outText.Clear();
        return;
    }
    outText.FromUTF8(reinterpret_cast<const char*>(inTokenString + 1), inTokenString[0]);
}

bool MacPStringToUTF8(const uchar* inSource, uchar* outTarget, size_t inSize, uchar* outCut)
{
    if (outCut != nullptr)
        *outCut = 0;
    VUniToMacConverter* conv = MacScript_GetCurrentConverter();
    // On failure the target is untouched and the cut is 0, so a caller must check the result
    // before using the target.
    if (inSource == nullptr || outTarget == nullptr || inSize == 0 || conv == nullptr)
        return false;
    const int32_t length = inSource[0];
    std::u16string units = MacScript_ToUnicode(inSource + 1, length);
    size_t room = inSize - 1 > 255 ? 255 : inSize - 1;
    size_t used = 0;
    std::string utf8 = UnitsToUTF8(units.data(), units.size(), room, &used);
    // UTF-8 output can outgrow the room. If 200 source bytes each become a two-byte character, 127
    // of them fill 254 of 255 bytes; the second conversion stops after 127 units and the cut is
    // 200 - 127 = 73.
    if (outCut != nullptr && used < units.size()) {
        // The source bytes behind the units that fitted: convert again,
        // stopping the output after those units.
        std::u16string scratch(used + 1, u'\0');
        const uint8_t* in = inSource + 1;
        ovak::UniChar* out = reinterpret_cast<ovak::UniChar*>(scratch.data());
        (void)conv->Mac2Uni(in, out, out + used, length);
        *outCut = uchar(length - int32_t(in - (inSource + 1)));
    }
    // The target is written only after the source has been read for the last time, so both may be
    // the same buffer.
    std::memcpy(outTarget + 1, utf8.data(), utf8.size());
    outTarget[0] = uchar(utf8.size());
    return true;
}

bool MacPStringFromUTF8(const uchar* inSource, uchar* outTarget, size_t inSize, uchar* outCut)
{
    if (outCut != nullptr)
        *outCut = 0;
    if (inSource == nullptr || outTarget == nullptr || inSize == 0)
        return false;
    ovak::VString text;
    text.FromUTF8(reinterpret_cast<const char*>(inSource + 1), inSource[0]);
    int32_t count = text.GetLength() > 512 ? 512 : text.GetLength();
    int32_t room = inSize - 1 > 255 ? 255 : int32_t(inSize - 1);
    int32_t consumed = 0;
    uchar buffer[256];
    // The room is counted in bytes of the legacy encoding, while consumed counts UTF-16 units,
    // hence the way back to UTF-8 below to find the cut.
    int32_t n = MacScript_FromUnicode(text.GetCPointer(), count, buffer, room, &consumed);
    if (outCut != nullptr && consumed < text.GetLength()) {
        // The UTF-8 bytes of the units that were written.
        size_t used = 0;
        // With room for 2 bytes, a source of characters taking 1, 2 and 1 UTF-8 bytes has 2 units
        // consumed; their UTF-8 form is 3 bytes long, so the cut is 4 - 3 = 1.
        std::string head = UnitsToUTF8(reinterpret_cast<const char16_t*>(text.GetCPointer()), size_t(consumed),
                                       1024, &used);
        *outCut = uchar(inSource[0] - int32_t(head.size()));
    }
    std::memcpy(outTarget + 1, buffer, size_t(n));
    outTarget[0] = uchar(n);
    return true;
}

void ConvertTokenString(calcrec** ioFormula, short* ioPosition, uchar* ioTokenString,
                        TokenStringConverter inConverter, uchar* outRest)
{
    // ioTokenString must point into the formula's own handle, and ioPosition must already be past
    // the token, because both are adjusted on that footing.
    if (outRest != nullptr)
        outRest[0] = 0;
    if (ioFormula == nullptr || *ioFormula == nullptr || ioTokenString == nullptr)
        return;
    const uint8_t length = ioTokenString[0];
    bool allAscii = true;
    for (int i = 1; i <= length; ++i)
        allAscii = allAscii && ioTokenString[i] < 0x80;
    // ASCII bytes are the same in both encodings, so such a string needs neither conversion nor a
    // move of the tail.
    if (length == 0 || allAscii)
        return;
    uchar converted[256];
    uchar cut = 0;
    if (!inConverter(ioTokenString, converted, sizeof converted, &cut))
        return;
    // The unconverted end of the source is saved now, because the token it lies in is overwritten
    // further down. For 200 bytes with a cut of 73 the copy starts after the first 127.
    if (outRest != nullptr && cut > 0) {
        outRest[0] = cut;
        std::memcpy(outRest + 1, ioTokenString + 1 + length - cut, cut);
    }
    uint8_t* base = TokenBase(ioFormula);
    // Kept as an offset because growing the handle may move the block and leave ioTokenString
    // pointing at the old place.
    const int32_t stringOffset = int32_t(ioTokenString - base);
    const int32_t oldSize = PackedStringSize(length);
    const int32_t newSize = PackedStringSize(converted[0]);
    // Both sizes include padding, so the tail moves by an even amount: a string going from 3 to 4
    // bytes goes from size 4 to size 6, a difference of 2.
    const int32_t diff = newSize - oldSize;
    const int32_t end = kCalcHeaderSize + (*ioFormula)->tokenLength;
    const int32_t tailStart = stringOffset + oldSize;
    // The string must end within the token area, and the new length must still fit the 16-bit
    // tokenLength.
    if (tailStart > end || (*ioFormula)->tokenLength + diff > 32767)
        return;
    // Room is made before anything moves, so a failed resize leaves the formula intact. A shorter
    // string leaves the handle's size as it is and only tokenLength drops.
    if (diff > 0) {
        int32_t handleSize = GetHandleSize(reinterpret_cast<char**>(ioFormula));
        if (sethsize(reinterpret_cast<char**>(ioFormula), handleSize + diff) != 0)
            return;
        base = TokenBase(ioFormula);
    }
    if (diff != 0)
        std::memmove(base + tailStart + diff, base + tailStart, size_t(end - tailStart));
    std::memcpy(base + stringOffset, converted, size_t(converted[0]) + 1);
    // Sets the pad byte to zero when the string and its length byte take an odd number of bytes:
    // length 4 needs 5 of 6, so the byte at index 5 is cleared.
    if (newSize > converted[0] + 1)
        base[stringOffset + newSize - 1] = 0;
    (*ioFormula)->tokenLength = int16_t((*ioFormula)->tokenLength + diff);
    *ioPosition = short(*ioPosition + diff);
}

void InsertPlusStringTokens(calcrec** ioFormula, short* ioPosition, uchar* ioRest, TokenStringConverter inConverter)
{
    if (ioRest == nullptr)
        return;
    // Each round turns as much of the rest as fits one text constant into a plus operator followed
    // by that constant, so the expression still yields the whole text.
    while (ioRest[0] > 0 && ioFormula != nullptr && *ioFormula != nullptr) {
        uchar converted[256];
        uchar cut = 0;
        if (!inConverter(ioRest, converted, sizeof converted, &cut) || cut >= ioRest[0])
            break;   // no progress: stop rather than loop
        const int32_t stringSize = PackedStringSize(converted[0]);
        // 4 bytes of operator, 4 of constant head and the string: a converted text of 146 bytes
        // takes 148, so 156 bytes are inserted.
        const int32_t insert = 4 + 4 + stringSize;
        const int32_t end = kCalcHeaderSize + (*ioFormula)->tokenLength;
        const int32_t at = kCalcHeaderSize + *ioPosition;
        if (at > end || (*ioFormula)->tokenLength + insert > 32767)
            break;
        int32_t handleSize = GetHandleSize(reinterpret_cast<char**>(ioFormula));
        if (sethsize(reinterpret_cast<char**>(ioFormula), handleSize + insert) != 0)
            break;
        uint8_t* base = TokenBase(ioFormula);
        std::memmove(base + at + insert, base + at, size_t(end - at));
        // Zeroing the gap after the tail has moved away sets the sub-kinds, the unused bytes and a
        // possible pad byte at once.
        std::memset(base + at, 0, size_t(insert));
        base[at] = operation;   // "+", then the text constant
        base[at + 2] = stplus;
        base[at + 4] = constante;
        base[at + 6] = kConstText;
        std::memcpy(base + at + 8, converted, size_t(converted[0]) + 1);
        (*ioFormula)->tokenLength = int16_t((*ioFormula)->tokenLength + insert);
        *ioPosition = short(*ioPosition + insert);
        // The remaining source bytes go through a second buffer because their old and new places
        // in ioRest can overlap.
        uchar rest[256];
        rest[0] = cut;
        std::memcpy(rest + 1, ioRest + 1 + ioRest[0] - cut, cut);
        std::memcpy(ioRest, rest, size_t(cut) + 1);
    }
}

void ConvertTokenStrings(calcrec** ioFormula, TokenStringConverter inConverter)
{
    if (ioFormula == nullptr || *ioFormula == nullptr || inConverter == nullptr)
        return;
    int32_t size = GetHandleSize(reinterpret_cast<char**>(ioFormula));
    // Stricter than the readers, which merely clamp: conversion moves the tail by tokenLength
    // itself, so a length beyond the handle would make it move memory outside the block.
    if (size < kCalcHeaderSize || (*ioFormula)->tokenLength < 0 || (*ioFormula)->tokenLength > size - kCalcHeaderSize)
        return;   // a damaged header: nothing is moved
    short pos = 0;
    for (;;) {
        // The start is remembered because the reader moves pos to the next token, where the
        // conversions expect it. After inserted constants pos lies behind them, so they are not
        // converted a second time.
        const short start = pos;
        const champoper* token = nullptr;
        get2champWithComment(ioFormula, &token, &pos);
        if (token->kind == plusrien)
            break;
        // Computed anew each round, since the previous conversion may have moved the handle.
        uint8_t* at = TokenBase(ioFormula) + kCalcHeaderSize + start;
        switch (token->kind) {
            case constante:
                if (token->payload[0] == kConstText) {
                    uchar rest[256];
                    // Only text constants pass a rest buffer: an overlong one can continue in
                    // further constants, whereas a name or comment is cut to what fits in 255
                    // bytes.
                    ConvertTokenString(ioFormula, &pos, TokenBase(ioFormula) + kCalcHeaderSize + start + 4, inConverter,
                                       rest);
                    InsertPlusStringTokens(ioFormula, &pos, rest, inConverter);
                }
                break;
            case variab:
            case xproc:
            case localvar:
            case globglobvar:
                ConvertTokenString(ioFormula, &pos, at + 2, inConverter, nullptr);
                break;
            case extern8z:
            case xconstant:
                if (!IsBinaryReference(at + 2))
                    ConvertTokenString(ioFormula, &pos, at + 2, inConverter, nullptr);
                break;
            case comment:
                if (at[1] >= 3)
                    at[1] = 0;
                ConvertTokenString(ioFormula, &pos, at + 4, inConverter, nullptr);
                break;
            case errchar:
            case codeSQL:
                ConvertTokenString(ioFormula, &pos, at + 4, inConverter, nullptr);
                break;
            default:
                break;
        }
    }
}

// To be run once per formula: nothing in it records the encoding, and a second pass would read the
// UTF-8 bytes as legacy characters.
void ConvertAsciiFormulaToUnicode(calcrec** ioFormula) { ConvertTokenStrings(ioFormula, MacPStringToUTF8); }

void ConvertUnicodeFormulaToAscii(calcrec** ioFormula) { ConvertTokenStrings(ioFormula, MacPStringFromUTF8); }

namespace {

// The size of a token of the older packed form; 0 at a kind that ends it.
int32_t OldTokenSize(const uint8_t* p, int32_t inAvailable)
{
    if (inAvailable < 2)
        return 0;
    int32_t size = 2;
    switch (p[0]) {
        case operation:
        case fonction:
        case parametre: size = 4; break;
        case constante:
            if (inAvailable < 5)
                return 0;
            switch (p[2]) {
                case kConstText: size = 4 + PackedStringSize(p[4]); break;
                case kConstReal: size = 14; break;
                case kConstDate: size = 10; break;
                case kConstLong:
                case kConstTime: size = 8; break;
                // Here an unknown constant type has a size, so the conversion can step over it and
                // go on, where the current form would end.
                default: size = 12; break;
            }
            break;
        case xcritere: {
            if (inAvailable < 8)
                return 0;
            int16_t count = GetI16(p + 6);
            if (count < 0)
                return 0;
            // The stored count may exceed five, but space is taken for five at most: a count of 9
            // gives 8 + 10 = 18 bytes.
            size = 8 + 2 * (count > 5 ? 5 : count);
            break;
        }
        case variab:
        case localvar:
        case globglobvar:
            if (inAvailable < 3)
                return 0;
            // Names lie in fixed slots after the 2 leading bytes: up to 5 characters use the
            // 6-byte slot, longer ones the 12-byte slot, so a name of 7 gives a token of 14 bytes.
            size = p[2] <= 5 ? 8 : 14;
            break;
        case xproc:
        case extern8z: size = 18; break;
        case comment:
        case errchar:
        case codeSQL:
            if (inAvailable < 5)
                return 0;
            size = 4 + PackedStringSize(p[4]);
            break;
        case plusrien:
        case ordre:
        case xconstant:
        case tokenSequence: return 0;
        default:
            // Kinds 40 to 45 end the older form, although the current form stores some of them,
            // such as tokenMember.
            if (p[0] >= unused && p[0] <= tokenObjectCall)
                return 0;
            if (p[0] >= tokenErrorRange)
                return 0;
            break;
    }
    return size <= inAvailable ? size : 0;
}

}  // namespace

calcrec** ConvertFormulaFrom55(calcrec** inOld)
{
    V8ZFormulaBuilder builder;
    const int32_t limit = TokenLimit(inOld);
    int32_t pos = 0;
    while (pos < limit) {
        const uint8_t* p = TokenBase(inOld) + kCalcHeaderSize + pos;
        int32_t size = OldTokenSize(p, limit - pos);
        // What was read before the unreadable token is kept and still makes a formula.
        if (size == 0)
            break;
        champoper token;
        // The record is larger than the token copied into it; clearing it first keeps bytes of the
        // previous token or the stack out of it.
        std::memset(&token, 0, sizeof token);
        uint8_t* rec = reinterpret_cast<uint8_t*>(&token);
        if (p[0] == constante && p[2] == kConstReal) {
            std::memcpy(rec, p, 4);
            TokenReal10To8(p + 4, rec + 4);
        } else {
            std::memcpy(rec, p, size_t(size));
        }
        switch (p[0]) {
            case xcritere:
                // OldTokenSize took in five entries at most, so the count is lowered to match what
                // was copied.
                if (GetI16(rec + 6) > 5)
                    SetI16(rec + 6, 5);
                break;
            case variab:
            case localvar:
            case globglobvar:
                // The name lies in a fixed slot of 6 or 12 bytes.
                if (rec[2] > size - 3)
                    rec[2] = uint8_t(size - 3);
                break;
            case xproc:
            case extern8z:
                // The 18-byte token leaves a slot of 16 after its first two bytes, one for the
                // length and 15 for the name.
                if (rec[2] > 15)
                    rec[2] = 15;
                break;
            case constante:
                if (p[2] != kConstText && p[2] != kConstReal && p[2] != kConstDate && p[2] != kConstLong &&
                    p[2] != kConstTime)
                    rec[2] = 0xFF;   // no current form: the builder stores nothing for it
                break;
            default:
                break;
        }
        pos += size;
        if (!builder.Put(token))
            return nullptr;
    }
    calcrec** formula = builder.Create();
    // Strings are converted after the build because they may grow, which the fixed slots of the
    // older form could not take.
    if (formula != nullptr)
        ConvertTokenStrings(formula, MacPStringToUTF8);
    return formula;
}

void effcalc(calcrec***** ioLines, int* ioCount)
{
    if (ioLines == nullptr)
        return;
    calcrec**** lines = *ioLines;
    if (lines != nullptr) {
        int32_t capacity = GetHandleSize(reinterpret_cast<char**>(lines)) / int32_t(sizeof(calcrec**));
        // Without a count no line is disposed of and just the array is freed. A count larger than
        // the array's real capacity is lowered, so no slot outside the handle is read.
        int count = ioCount != nullptr ? *ioCount : 0;
        if (count > capacity)
            count = capacity;
        for (int i = 0; i < count; ++i) {
            calcrec** line = (*lines)[i];
            // Clears the local copy and not the slot, which does not matter since the array is
            // freed next.
            DisposeFormula(line);
        }
        effhandle(reinterpret_cast<char**>(lines));
    }
    *ioLines = nullptr;
    if (ioCount != nullptr)
        *ioCount = 0;
}

void TokenReal10To8(const void* inPacked, void* outDouble)
{
    x87extended x;
    // The copies through locals allow unaligned addresses, which packed tokens can have. Going to
    // a double may round, as it holds 53 significant bits against 64.
    std::memcpy(x.fBytes, inPacked, sizeof x.fBytes);
    const double d = x87tod(&x);
    std::memcpy(outDouble, &d, sizeof d);
}

void TokenReal8To10(const void* inDouble, void* outPacked)
{
    double d;
    std::memcpy(&d, inDouble, sizeof d);
    x87extended x;
    // Widening loses nothing: the 80-bit layout can represent each finite double exactly.
    dtox87(&d, &x);
    std::memcpy(outPacked, x.fBytes, sizeof x.fBytes);
}
