// Characters of texts, bytes of BLOBs and the value assignment. Changing a
// character of a Unicode text never writes into a buffer that other strings
// may share: the text is rebuilt and the cell takes the new content.
#include "values/CellBytes.h"

#include "values/context/VarDef.h"
#include "platform/core/VString.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/detail/CellSlots.h"

using cvdetail::Cell;
using cvdetail::ForgetStorage;

namespace {

// The legacy bytes of a kind 0, 2 or 24 value, writable, never past the handle.
bool LegacyRun(Cell& ioValue, uint8_t*& outBytes, int& outLength)
{
    uint8_t* b = cv_Bytes(ioValue);
    switch (ioValue.fKind) {
        case CV_Alpha:
            outBytes = b + 3;
            outLength = b[2];
            return true;
        case CV_StrVar:
            outBytes = b + kCVOffStrVarString + 1;
            outLength = b[kCVOffStrVarString];
            return true;
        case CV_Text: {
            const ccrecord* r = cvdetail::CellText(ioValue);
            int32_t size = GetHandleSize(r->handle);
            outLength = r->len < 0 || r->len > size ? size : r->len;
            outBytes = r->handle != nullptr ? reinterpret_cast<uint8_t*>(*r->handle) : nullptr;
            if (outBytes == nullptr)
                outLength = 0;
            return true;
        }
        default:
            return false;
    }
}

bool IsLegacyText(unsigned char inKind) { return inKind == CV_Alpha || inKind == CV_Text || inKind == CV_StrVar; }

// The inline string's units in a legacy text handle (null for an empty string).
int UnicodeToLegacy(const Cell& inValue, char*** outHandle)
{
    *outHandle = nullptr;
    const ovak::VInlineString* s = cvdetail::CellInline(inValue);
    if (s->fString == nullptr || s->fLength <= 0)
        return kCV_OK;
    return UniCharsTo8ZTextHandle(s->fString, s->fLength, outHandle) == 0 ? kCV_OK : kCV_NoMemory;
}

// The first character of a value as a Pascal string of at most 15 bytes.
int LegacyChar(const Cell& inChar, unsigned char& outByte)
{
    unsigned char p[16];
    p[0] = 0;
    (void)CVToMacPString(inChar, p, sizeof p, true);
    if (p[0] == 0)
        return kCV_EmptyChar;
    outByte = p[1];
    return kCV_OK;
}

// Stores a string back into a legacy text value of its own kind.
int StoreLegacy(Cell& ioValue, const ovak::VString& inText)
{
    uint8_t* b = cv_Bytes(ioValue);
    switch (ioValue.fKind) {
        case CV_Alpha:
            (void)VStringToMacPString(inText, b + 2, 256);
            return kCV_OK;
        case CV_StrVar: {
            int16_t declared = cv_Get<int16_t>(ioValue, kCVOffStrVarLength);
            int room = declared < 0 ? 0 : declared > 255 ? 255 : declared;
            (void)VStringToMacPString(inText, b + kCVOffStrVarString, unsigned(room) + 1);
            return kCV_OK;
        }
        case CV_Text: {
            ccrecord* r = cvdetail::CellText(ioValue);
            char** h = nullptr;
            if (VStringTo8ZTextHandle(inText, &h) != 0)
                return kCV_NoMemory;
            effhandle(r->handle);
            r->handle = nullptr;
            r->len = 0;
            return ccrecord_FromHandle(h, r) ? kCV_OK : kCV_NoMemory;
        }
        default:
            return kCV_BadKind;
    }
}

}  // namespace

int GetCVCharLength(const Cell& inValue, int* outLength, bool inUnicode)
{
    int length = 0;
    int result = kCV_OK;
    if (IsLegacyText(inValue.fKind)) {
        if (inUnicode) {
            ovak::VString s;
            if (CVToString(inValue, s))
                length = s.GetLength();
            else
                result = kCV_NoMemory;
        } else {
            uint8_t* bytes;
            (void)LegacyRun(const_cast<Cell&>(inValue), bytes, length);
        }
    } else if (inValue.fKind == CV_StrUnicode) {
        if (inUnicode) {
            const ovak::VInlineString* s = cvdetail::CellInline(inValue);
            length = s->fString != nullptr && s->fLength > 0 ? s->fLength : 0;
        } else {
            char** h = nullptr;
            result = UnicodeToLegacy(inValue, &h);
            length = GetHandleSize(h);
            effhandle(h);
        }
    } else {
        result = kCV_BadKind;
    }
    if (outLength != nullptr)
        *outLength = length;
    return result;
}

int GetCVIndexedChar(const Cell& inValue, int inPosition, Cell* outChar, bool inUnicode)
{
    std::memset(outChar, 0, sizeof(Cell));
    outChar->fKind = CV_Undefined;
    const unsigned char kind = inValue.fKind;
    if (!IsLegacyText(kind) && kind != CV_StrUnicode)
        return kCV_BadKind;
    if (inUnicode) {
        ovak::VString s;
        if (!CVToString(inValue, s))
            return kCV_NoMemory;
        if (inPosition < 1 || inPosition > s.GetLength())
            return kCV_OutOfRange;
        ovak::VString one;
        one.FromUniString(s.GetCPointer() + inPosition - 1, 1);
        return VStringToCV(one, outChar);
    }
    outChar->fKind = CV_Alpha;   // an empty alpha value unless the byte is found
    unsigned char byte = 0;
    if (kind == CV_StrUnicode) {
        char** h = nullptr;
        int result = UnicodeToLegacy(inValue, &h);
        if (result != kCV_OK)
            return result;
        if (inPosition >= 1 && inPosition <= GetHandleSize(h))
            byte = uint8_t((*h)[inPosition - 1]);
        effhandle(h);
    } else {
        uint8_t* bytes;
        int length;
        (void)LegacyRun(const_cast<Cell&>(inValue), bytes, length);
        if (inPosition >= 1 && inPosition <= length)
            byte = bytes[inPosition - 1];
    }
    if (byte == 0)
        return kCV_OutOfRange;
    outChar->fPayload[0] = 1;
    outChar->fPayload[1] = byte;
    return kCV_OK;
}

int SetCVIndexedChar(Cell* ioValue, int inPosition, const Cell& inChar, bool inUnicode)
{
    const unsigned char kind = ioValue->fKind;
    if (IsLegacyText(kind) && inUnicode) {
        ovak::VString text, character;
        if (!CVToString(*ioValue, text))
            return kCV_NoMemory;
        if (inPosition < 1 || inPosition > text.GetLength())
            return kCV_OutOfRange;
        (void)CVToString(inChar, character);
        if (character.GetLength() == 0)
            return kCV_EmptyChar;
        ovak::UniChar* units = text.GetCPointerForWrite(text.GetLength());
        if (units == nullptr)
            return kCV_NoMemory;
        units[inPosition - 1] = character.GetCPointer()[0];
        (void)text.Validate(text.GetLength());
        return StoreLegacy(*ioValue, text);
    }
    if (IsLegacyText(kind)) {
        unsigned char byte;
        int result = LegacyChar(inChar, byte);
        if (result != kCV_OK)
            return result;
        uint8_t* bytes;
        int length;
        (void)LegacyRun(*ioValue, bytes, length);
        if (inPosition < 1 || inPosition > length)
            return kCV_OutOfRange;
        bytes[inPosition - 1] = byte;
        return kCV_OK;
    }
    if (kind != CV_StrUnicode)
        return kCV_BadKind;
    ovak::VInlineString* s = cvdetail::CellInline(*ioValue);
    if (!inUnicode) {
        unsigned char byte;
        int result = LegacyChar(inChar, byte);
        if (result != kCV_OK)
            return result;
        char** h = nullptr;
        result = UnicodeToLegacy(*ioValue, &h);
        if (result != kCV_OK)
            return result;
        if (inPosition < 1 || inPosition > GetHandleSize(h)) {
            effhandle(h);
            return kCV_OutOfRange;
        }
        (*h)[inPosition - 1] = char(byte);
        ovak::VString back;
        bool ok = MacStringToVString(reinterpret_cast<unsigned char*>(*h), GetHandleSize(h), back);
        effhandle(h);
        if (!ok)
            return kCV_NoMemory;
        s->FromString(back);
        return kCV_OK;
    }
    int length = s->fString != nullptr && s->fLength > 0 ? s->fLength : 0;
    if (inPosition < 1 || inPosition > length)
        return kCV_OutOfRange;
    ovak::UniChar unit = 0;
    if (inChar.fKind == CV_StrUnicode) {
        const ovak::VInlineString* c = cvdetail::CellInline(inChar);
        if (c->fString != nullptr && c->fLength > 0)
            unit = c->fString[0];
    } else {
        ovak::VString character;
        (void)CVToString(inChar, character);
        if (character.GetLength() > 0)
            unit = character.GetCPointer()[0];
    }
    if (unit == 0)
        return kCV_EmptyChar;
    ovak::VString text;
    text.FromUniString(s->fString, length);
    ovak::UniChar* units = text.GetCPointerForWrite(length);
    if (units == nullptr)
        return kCV_NoMemory;
    units[inPosition - 1] = unit;
    (void)text.Validate(length);
    s->FromString(text);
    return kCV_OK;
}

int GetByteInBlob(const Cell& inBlob, int inPosition, Cell* outByte)
{
    std::memset(outByte, 0, sizeof(Cell));
    outByte->fKind = CV_Undefined;
    if (inBlob.fKind != CV_Blob)
        return kCV_BadKind;
    outByte->fKind = CV_Long;
    char** h = cv_Get<char**>(inBlob, kCVOffBlobHandle);
    int32_t size = cv_Get<int32_t>(inBlob, kCVOffBlobSize);
    if (size > GetHandleSize(h))
        size = GetHandleSize(h);   // the recorded size never reaches past the handle
    if (inPosition < 0 || inPosition >= size)
        return kCV_OutOfRange;
    cv_Set<int32_t>(*outByte, kCVOffPayload, uint8_t((*h)[inPosition]));
    return kCV_OK;
}

int SetByteInBlob(Cell* ioBlob, int inPosition, const Cell& inValue)
{
    int32_t v;
    if (ioBlob->fKind != CV_Blob || !CVToLong(inValue, &v, false, nullptr))
        return kCV_BadKind;
    char** h = cv_Get<char**>(*ioBlob, kCVOffBlobHandle);
    int32_t size = cv_Get<int32_t>(*ioBlob, kCVOffBlobSize);
    if (size > GetHandleSize(h))
        size = GetHandleSize(h);
    if (inPosition < 0 || inPosition >= size)
        return kCV_OutOfRange;
    (*h)[inPosition] = char(uint8_t(v));
    return kCV_OK;
}

int SetBlobSize(Cell* ioBlob, int inSize, bool inFill, uint8_t inFillByte)
{
    if (ioBlob->fKind != CV_Blob)
        return kCV_BadKind;
    if (inSize < 0)
        return kCV_BadCount;
    char** h = cv_Get<char**>(*ioBlob, kCVOffBlobHandle);
    if (h == nullptr) {
        if (inSize == 0) {
            cv_Set<int32_t>(*ioBlob, kCVOffBlobSize, 0);
            return kCV_OK;
        }
        h = inFill ? nouvhandle(inSize, inFillByte) : nouvhandle(inSize, 0);
        if (h == nullptr) {
            cv_Set<int32_t>(*ioBlob, kCVOffBlobSize, 0);
            return kCV_NoMemory;
        }
        cv_Set(*ioBlob, kCVOffBlobHandle, h);
        cv_Set<int32_t>(*ioBlob, kCVOffBlobSize, inSize);
        return kCV_OK;
    }
    // Bytes added without filling are zero, never what the allocator left.
    if (sethsize(h, inSize, inFill ? inFillByte : uint8_t(0)) != 0)
        return kCV_NoMemory;
    cv_Set<int32_t>(*ioBlob, kCVOffBlobSize, inSize);
    return kCV_OK;
}

int DataSourceSetValue(Cell* ioTarget, Cell* ioValue, bool inAllowKindChange, unsigned int inFlags)
{
    if (ioTarget == ioValue)
        return kCV_OK;
    const bool handOver = (inFlags & kCVSetHandOver) != 0;
    bool taken = false;
    int result;
    if (SameCVKind(*ioTarget, *ioValue)) {
        if (!handOver) {
            result = copycv_update(ioValue, ioTarget) ? kCV_OK : kCV_NoMemory;
        } else {
            if (!EqualCVReferences(*ioTarget, *ioValue))
                DisposeCV(ioTarget);
            copy2cv(ioValue, ioTarget);
            taken = true;
            result = kCV_OK;
        }
    } else if ((inFlags & kCVSetConvert) != 0 &&
               copycv_adjustetype(ioValue, ioTarget, (inFlags & kCVSetBoolsAsNumbers) != 0, !inAllowKindChange)) {
        result = kCV_OK;
    } else if (!inAllowKindChange) {
        result = kCV_BadKind;
    } else if (handOver) {
        effcv(ioTarget);
        std::memcpy(ioTarget, ioValue, sizeof(Cell));
        taken = true;
        result = kCV_OK;
    } else {
        Cell copy;
        std::memset(&copy, 0, sizeof copy);
        copy.fKind = CV_Undefined;
        if (copycv(ioValue, &copy)) {
            effcv(ioTarget);
            std::memcpy(ioTarget, &copy, sizeof(Cell));
            result = kCV_OK;
        } else {
            effcv(&copy);
            result = kCV_NoMemory;
        }
    }
    if (handOver) {
        if (!taken)
            effcv(ioValue);
        ForgetStorage(*ioValue);
    }
    return result;
}

void copy_vardef(const vardef& inFrom, vardef& outTo) { std::memcpy(&outTo, &inFrom, sizeof(vardef)); }
