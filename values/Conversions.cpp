// Conversions of value cells. Legacy texts pass to and from UTF-16 through
// the Mac Roman services of platform/mac; reals become integers by rounding
// half to even (16 and 32 bits) or truncation (64 bits). The adjusting copies
// build the converted value in a scratch cell first, so that a refused or
// failed conversion leaves the target as it was.
#include "values/Conversions.h"

#include <cmath>
#include <new>

#include "platform/core/VTime.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "values/detail/CellSlots.h"

using cvdetail::Cell;

namespace {

// The low 64 bits of a rounded or truncated real; values outside the 64-bit
// range (and NaN) give the x86 "indefinite" integer, as a cast would there.
int64_t RealToInt64(double inValue)
{
    if (!(inValue >= -9223372036854775808.0 && inValue < 9223372036854775808.0))
        return INT64_MIN;
    return int64_t(inValue);
}

// The 8-bit text of a legacy text kind (0, 2, 24) without copying.
bool LegacyBytes(const Cell& inCell, const unsigned char*& outBytes, int& outLength)
{
    const uint8_t* b = cv_Bytes(inCell);
    switch (inCell.fKind) {
        case CV_Alpha:
            outBytes = b + 3;
            outLength = b[2];
            return true;
        case CV_StrVar:
            outBytes = b + 5;
            outLength = b[4];
            return true;
        case CV_Text: {
            const ccrecord* r = cvdetail::CellText(inCell);
            outLength = ccrecord_GetLength(*r);
            if (outLength > GetHandleSize(r->handle))
                outLength = GetHandleSize(r->handle);   // a stored length never reaches past the handle
            outBytes = r->handle != nullptr ? reinterpret_cast<const unsigned char*>(*r->handle) : nullptr;
            if (outBytes == nullptr)
                outLength = 0;
            return true;
        }
        default:
            outBytes = nullptr;
            outLength = 0;
            return false;
    }
}

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

}  // namespace

int32_t Num2Longint(double inValue)
{
    // A whole number within the longint range is itself: no rounding call.
    if (inValue >= -2147483648.0 && inValue <= 2147483647.0) {
        const int32_t whole = int32_t(inValue);
        if (double(whole) == inValue)
            return whole;
    }
    return int32_t(uint64_t(RealToInt64(std::nearbyint(inValue))));
}
int16_t Num2Integer(double inValue) { return int16_t(uint64_t(RealToInt64(std::nearbyint(inValue)))); }

double ConvertDateToDays(const datum& inDate)
{
    if (inDate.day == 0 && inDate.month == 0 && inDate.year == 0)
        return 0;
    // Months outside 1 to 12 carry into the year, as the calendar fields do.
    int64_t y = inDate.year;
    int64_t m = inDate.month - 1;
    y += m >= 0 ? m / 12 : -((11 - m) / 12);
    m = ((m % 12) + 12) % 12;
    int64_t days = DaysFromCivil(y, unsigned(m + 1), 1) + inDate.day - 1;
    return double(days - DaysFromCivil(1904, 1, 1));
}

int32_t cv2long(const Cell* inCell)
{
    switch (inCell->fKind) {
        case CV_Real: return Num2Longint(cv_Get<double>(*inCell, kCVOffPayload));
        case CV_Long: return cv_Get<int32_t>(*inCell, kCVOffPayload);
        case CV_Long8: return int32_t(uint64_t(cv_Get<int64_t>(*inCell, kCVOffPayload)));
        default: return 0;
    }
}

bool CVToLong(const Cell& inCell, int32_t* outValue, bool inBooleansAsNumbers, bool* outOverflow)
{
    int32_t v = 0;
    bool ok = true;
    bool overflow = false;
    switch (inCell.fKind) {
        case CV_Real: {
            // A whole number within the longint range (nearly every number
            // a command takes) is itself: no rounding call.
            const double raw = cv_Get<double>(inCell, kCVOffPayload);
            if (raw >= -2147483648.0 && raw <= 2147483647.0) {
                const int32_t whole = int32_t(raw);
                if (double(whole) == raw) {
                    v = whole;
                    break;
                }
            }
            double r = std::nearbyint(raw);
            v = Num2Longint(r);
            overflow = double(v) != r;
            break;
        }
        case CV_Bool:
            ok = inBooleansAsNumbers;
            v = ok && inCell.fPayload[0] != 0 ? 1 : 0;
            break;
        case CV_Word: v = cv_Get<int16_t>(inCell, kCVOffPayload); break;
        case CV_Long:
        case CV_Time: v = cv_Get<int32_t>(inCell, kCVOffPayload); break;
        case CV_Long8: {
            int64_t l = cv_Get<int64_t>(inCell, kCVOffPayload);
            v = int32_t(uint64_t(l));
            overflow = int64_t(v) != l;
            break;
        }
        default: ok = false; break;
    }
    if (outValue != nullptr)
        *outValue = v;
    if (outOverflow != nullptr)
        *outOverflow = overflow;
    return ok;
}

bool CVToWord(const Cell& inCell, short* outValue, bool inBooleansAsNumbers)
{
    int16_t v = 0;
    bool ok = true;
    switch (inCell.fKind) {
        case CV_Real: v = Num2Integer(cv_Get<double>(inCell, kCVOffPayload)); break;
        case CV_Bool:
            ok = inBooleansAsNumbers;
            v = ok && inCell.fPayload[0] != 0 ? 1 : 0;
            break;
        case CV_Word: v = cv_Get<int16_t>(inCell, kCVOffPayload); break;
        case CV_Long: v = int16_t(cv_Get<int32_t>(inCell, kCVOffPayload)); break;
        case CV_Long8: v = int16_t(cv_Get<int64_t>(inCell, kCVOffPayload)); break;
        default: ok = false; break;
    }
    if (outValue != nullptr)
        *outValue = v;
    return ok;
}

bool CVToReal(const Cell& inCell, double* outValue, bool inBooleansAsNumbers)
{
    double v = 0;
    bool ok = true;
    switch (inCell.fKind) {
        case CV_Real: v = cv_Get<double>(inCell, kCVOffPayload); break;
        case CV_Bool:
            ok = inBooleansAsNumbers;
            v = ok && inCell.fPayload[0] != 0 ? 1.0 : 0.0;
            break;
        case CV_Word: v = cv_Get<int16_t>(inCell, kCVOffPayload); break;
        case CV_Long:
        case CV_Time: v = cv_Get<int32_t>(inCell, kCVOffPayload); break;
        case CV_Long8: v = double(cv_Get<int64_t>(inCell, kCVOffPayload)); break;
        case CV_Date: v = ConvertDateToDays(cv_Get<datum>(inCell, kCVOffPayload)); break;
        default: ok = false; break;
    }
    if (outValue != nullptr)
        *outValue = v;
    return ok;
}

bool CVToLong8(const Cell& inCell, long long* outValue, bool inBooleansAsNumbers)
{
    int64_t v = 0;
    bool ok = true;
    switch (inCell.fKind) {
        case CV_Real: v = RealToInt64(std::trunc(cv_Get<double>(inCell, kCVOffPayload))); break;
        case CV_Bool:
            ok = inBooleansAsNumbers;
            v = ok && inCell.fPayload[0] != 0 ? 1 : 0;
            break;
        case CV_Word: v = cv_Get<int16_t>(inCell, kCVOffPayload); break;
        case CV_Long: v = cv_Get<int32_t>(inCell, kCVOffPayload); break;
        case CV_Long8: v = cv_Get<int64_t>(inCell, kCVOffPayload); break;
        default: ok = false; break;
    }
    if (outValue != nullptr)
        *outValue = v;
    return ok;
}

bool CVToBool(const Cell& inCell, bool* outValue, bool inNumbersAsBooleans)
{
    bool v = false;
    bool ok = true;
    if (inCell.fKind == CV_Bool) {
        v = inCell.fPayload[0] != 0;
    } else if (!inNumbersAsBooleans) {
        ok = false;
    } else {
        switch (inCell.fKind) {
            case CV_Real: v = std::nearbyint(cv_Get<double>(inCell, kCVOffPayload)) != 0; break;
            case CV_Word: v = cv_Get<int16_t>(inCell, kCVOffPayload) != 0; break;
            case CV_Long: v = cv_Get<int32_t>(inCell, kCVOffPayload) != 0; break;
            case CV_Long8: v = uint32_t(cv_Get<int64_t>(inCell, kCVOffPayload)) != 0; break;
            default: ok = false; break;
        }
    }
    if (outValue != nullptr)
        *outValue = v;
    return ok;
}

bool CVToString(const Cell& inCell, ovak::VString& outString)
{
    if (inCell.fKind == CV_StrUnicode) {
        const ovak::VInlineString* s = cvdetail::CellInline(inCell);
        if (s->fString == nullptr || s->fLength <= 0)
            outString.Clear();
        else
            outString.FromUniString(s->fString, s->fLength);
        return true;
    }
    const unsigned char* bytes;
    int length;
    if (!LegacyBytes(inCell, bytes, length)) {
        outString.Clear();
        return false;
    }
    if (length == 0) {
        outString.Clear();
        return true;
    }
    return MacStringToVString(bytes, length, outString);
}

bool CVToMacPString(const Cell& inCell, unsigned char* outBuffer, unsigned long inSize, bool inTruncate)
{
    if (outBuffer == nullptr || inSize == 0)
        return false;
    if (inCell.fKind == CV_StrUnicode) {
        const ovak::VInlineString* s = cvdetail::CellInline(inCell);
        bool whole = UniCharsToMacPString(s->fString, s->fString != nullptr ? s->fLength : 0, outBuffer, inSize);
        return whole || inTruncate;
    }
    const unsigned char* bytes;
    int length;
    if (!LegacyBytes(inCell, bytes, length)) {
        outBuffer[0] = 0;
        return false;
    }
    unsigned long room = inSize - 1 > 255 ? 255 : inSize - 1;
    if (static_cast<unsigned long>(length) <= room) {
        if (length > 0)   // a text cell without a handle has no bytes to move
            std::memmove(outBuffer + 1, bytes, size_t(length));
        outBuffer[0] = uint8_t(length);
        return true;
    }
    if (!inTruncate)
        return false;
    std::memmove(outBuffer + 1, bytes, room);
    outBuffer[0] = uint8_t(room);
    _truncate(outBuffer, short(room));
    return true;
}

bool CVToMacTextHandle(const Cell& inCell, char*** outHandle)
{
    if (outHandle == nullptr)
        return false;
    *outHandle = nullptr;
    if (inCell.fKind == CV_StrUnicode) {
        const ovak::VInlineString* s = cvdetail::CellInline(inCell);
        if (s->fString == nullptr) {
            *outHandle = nouvhandle(0);
            return *outHandle != nullptr;
        }
        return UniCharsTo8ZTextHandle(s->fString, s->fLength, outHandle) == 0 && *outHandle != nullptr;
    }
    const unsigned char* bytes;
    int length;
    if (!LegacyBytes(inCell, bytes, length))
        return false;
    char** h = nouvhandle(length);
    if (h == nullptr)
        return false;
    if (length > 0)
        std::memcpy(*h, bytes, size_t(length));
    *outHandle = h;
    return true;
}

int VStringToCV(const ovak::VString& inString, Cell* outCell)
{
    outCell->fKind = CV_StrUnicode;
    ovak::VInlineString* s = cvdetail::CellInline(*outCell);
    // A share of the text's buffer; without memory for one (the error
    // thrown), the empty text.
    ovak::VIndex length = 0;
    ovak::VIndex capacity = 0;
    ovak::UniChar* buffer = inString.RetainBuffer(length, capacity);
    s->fLength = buffer != nullptr ? length : 0;
    s->fString = buffer;
    s->fMaxLength = buffer != nullptr ? capacity : 0;
    s->fTag = ovak::VInlineString::NextTag();
    return kCV_OK;
}

int ReplaceCVWithVString(const ovak::VString& inString, Cell* ioCell)
{
    if (ioCell->fKind == CV_StrUnicode &&
        cvdetail::CellInline(*ioCell)->AssignUnitsInPlace(inString.GetCPointer(), inString.GetLength()))
        return kCV_OK;
    DisposeCV(ioCell);
    return VStringToCV(inString, ioCell);
}

void transhandle(const unsigned char* inPString, Cell* ioCell)
{
    if (ioCell->fKind == CV_StrVar) {
        int16_t declared = cv_Get<int16_t>(*ioCell, kCVOffStrVarLength);
        uint8_t* s = cv_Bytes(*ioCell) + kCVOffStrVarString;
        int n = inPString[0];
        std::memmove(s + 1, inPString + 1, size_t(n));
        s[0] = uint8_t(n);
        if (declared >= 0 && n > declared)
            _truncate(s, declared);
        return;
    }
    ioCell->fKind = CV_Text;
    ccrecord* r = cvdetail::CellText(*ioCell);
    if (!ccrecord_FromConcat(inPString + 1, nullptr, inPString[0], 0, r)) {
        r->len = 0;
        r->handle = nullptr;
    }
}

void GetNullPointer(pointeurrec* outRecord)
{
    uint8_t* b = reinterpret_cast<uint8_t*>(outRecord);
    b[0] = 0;
    std::memset(b + 2, 0, 6);
}

bool IsPointerNull(const pointeurrec& inRecord) { return V8ZPointer::IsNil(inRecord); }

bool CVToPointer(const Cell& inCell, ovak::VRefPtr<V8ZPointer>& outPointer)
{
    if (inCell.fKind == CV_LegacyPtr) {
        char** h = cvdetail::CellPtr<char*>(inCell);
        V8ZPointer* p = nullptr;
        if (h != nullptr && GetHandleSize(h) >= int32_t(sizeof(pointeurrec))) {
            pointeurrec record;
            std::memcpy(&record, *h, sizeof record);
            p = V8ZPointer::CreateFromLegacy(record);
        }
        outPointer = ovak::VRefPtr<V8ZPointer>(p, false);
        return true;
    }
    if (inCell.fKind == CV_Pointer) {
        outPointer = ovak::VRefPtr<V8ZPointer>(cvdetail::CellPtr<V8ZPointer>(inCell));
        return true;
    }
    outPointer = ovak::VRefPtr<V8ZPointer>();
    return false;
}
