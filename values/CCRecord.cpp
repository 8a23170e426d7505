// Text records and Pascal strings. Records grow and shrink their handle
// through the handle service; a failure leaves the record as it was and the
// handle service's last error tells why.
#include "values/detail/CCRecord.h"

#include <cstdarg>
#include <cstring>

#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"

int ccrecord_GetLength(const ccrecord& inRecord)
{
    if (inRecord.handle == nullptr)
        return 0;
    return inRecord.len < 0 ? GetHandleSize(inRecord.handle) : inRecord.len;
}

bool ccrecord_FromHandle(char** inHandle, ccrecord* outRecord)
{
    outRecord->handle = inHandle;
    if (inHandle == nullptr) {
        outRecord->len = 0;
        return true;
    }
    int32_t size = GetHandleSize(inHandle);
    if (size <= kCCRecordMaxLength) {
        outRecord->len = int16_t(size);
        return true;
    }
    if (scriptmanager) {
        // A multi-byte set: re-convert so that the cut falls between characters.
        ovak::VString text;
        if (!MacStringToVString(reinterpret_cast<unsigned char*>(*inHandle), size, text) ||
            VStringTo8ZTextHandle(text, inHandle) != 0)
            return false;
        outRecord->len = -1;
        return true;
    }
    // Shrinking cannot fail.
    (void)sethsize(inHandle, kCCRecordMaxLength);
    outRecord->len = kCCRecordMaxLength;
    return true;
}

bool ccrecord_From_ccrecord(const ccrecord& inSource, ccrecord* outRecord)
{
    outRecord->len = 0;
    outRecord->handle = nullptr;
    if (inSource.handle == nullptr)
        return true;
    char** copy = nullptr;
    if (handletohandle(inSource.handle, &copy) != 0)
        return false;
    outRecord->handle = copy;
    int32_t size = GetHandleSize(copy);
    outRecord->len = inSource.len < 0 || size > kCCRecordMaxLength ? int16_t(-1) : int16_t(size);
    if (inSource.len >= 0 && inSource.len < size)
        outRecord->len = inSource.len;
    return true;
}

namespace {

// The kept sizes of a concatenation: a first run above the limit is cut to it
// and the second dropped; otherwise the second is cut to what remains.
void ConcatSizes(int& ioFirst, int& ioSecond)
{
    if (ioFirst < 0)
        ioFirst = 0;
    if (ioSecond < 0)
        ioSecond = 0;
    if (ioFirst + int64_t(ioSecond) <= kCCRecordMaxLength)
        return;
    if (ioFirst > kCCRecordMaxLength) {
        ioFirst = kCCRecordMaxLength;
        ioSecond = 0;
    } else {
        ioSecond = kCCRecordMaxLength - ioFirst;
    }
}

}  // namespace

bool ccrecord_FromConcat(const unsigned char* inFirst, const unsigned char* inSecond, int inFirstLength,
                         int inSecondLength, ccrecord* outRecord)
{
    outRecord->len = 0;
    outRecord->handle = nullptr;
    ConcatSizes(inFirstLength, inSecondLength);
    int total = inFirstLength + inSecondLength;
    if (total == 0)
        return true;
    char** h = nouvhandle(total);
    if (h == nullptr)
        return false;
    if (inFirstLength > 0)
        std::memcpy(*h, inFirst, size_t(inFirstLength));
    if (inSecondLength > 0)
        std::memcpy(*h + inFirstLength, inSecond, size_t(inSecondLength));
    return ccrecord_FromHandle(h, outRecord);
}

bool ccrecord_Allocate(ccrecord& ioRecord, int inSize)
{
    if (inSize <= 0) {
        effhandle(ioRecord.handle);
        ioRecord.handle = nullptr;
        ioRecord.len = 0;
        return true;
    }
    if (ioRecord.handle == nullptr) {
        char** h = nouvhandle(inSize);
        if (h == nullptr)
            return false;
        ioRecord.handle = h;
    } else if (sethsize(ioRecord.handle, inSize) != 0) {
        return false;
    }
    ioRecord.len = inSize <= kCCRecordMaxLength ? int16_t(inSize) : int16_t(-1);
    return true;
}

bool ccrecord::Assign(const ccrecord& inOther)
{
    if (inOther.handle == handle)
        return true;
    if (inOther.handle == nullptr)
        return ccrecord_Allocate(*this, 0);
    int size = ccrecord_GetLength(inOther);
    if (!ccrecord_Allocate(*this, size))
        return false;
    if (size > 0)
        std::memcpy(*handle, *inOther.handle, size_t(size));
    if (inOther.len < 0)
        len = -1;
    return true;
}

bool ccrecord::Assign(const unsigned char* inBytes, int inLength)
{
    if (!ccrecord_Allocate(*this, inLength))
        return false;
    if (inLength > 0)
        std::memmove(*handle, inBytes, size_t(inLength));
    return true;
}

bool ccrecord::Concat(const unsigned char* inFirst, const unsigned char* inSecond, int inFirstLength,
                      int inSecondLength)
{
    ConcatSizes(inFirstLength, inSecondLength);
    ccrecord fresh{0, nullptr};
    if (!ccrecord_FromConcat(inFirst, inSecond, inFirstLength, inSecondLength, &fresh))
        return false;
    // Built apart so that either run may lie in this record's own handle.
    effhandle(handle);
    *this = fresh;
    return true;
}

void pstrdelete(unsigned char* ioString, short inPosition, short inCount)
{
    int length = ioString[0];
    if (inCount <= 0 || inPosition < 1 || inPosition > length)
        return;
    int count = inCount > length - inPosition + 1 ? length - inPosition + 1 : inCount;
    std::memmove(ioString + inPosition, ioString + inPosition + count, size_t(length - inPosition - count + 1));
    ioString[0] = uint8_t(length - count);
}

int pstrcmp(const unsigned char* inA, const unsigned char* inB)
{
    int common = inA[0] < inB[0] ? inA[0] : inB[0];
    for (int i = 1; i <= common; ++i) {
        if (inA[i] != inB[i])
            return int(inA[i]) - int(inB[i]);
    }
    return int(inA[0]) - int(inB[0]);
}

void pstrconcat(unsigned char* outDest, const unsigned char* inFirst, const unsigned char* inSecond)
{
    int a = inFirst[0];
    int b = inSecond[0];
    if (outDest == inSecond && outDest != inFirst) {
        // The second string stays in place: the first is cut to the room in front.
        if (a > 255 - b)
            a = 255 - b;
        std::memmove(outDest + 1 + a, inSecond + 1, size_t(b));
        std::memmove(outDest + 1, inFirst + 1, size_t(a));
        outDest[0] = uint8_t(a + b);
        return;
    }
    if (b > 255 - a)
        b = 255 - a;
    unsigned char second[256];
    std::memcpy(second, inSecond + 1, size_t(b));
    if (outDest != inFirst)
        std::memmove(outDest + 1, inFirst + 1, size_t(a));
    std::memcpy(outDest + 1 + a, second, size_t(b));
    outDest[0] = uint8_t(a + b);
}

int pstrpos(const unsigned char* inPattern, const unsigned char* inString)
{
    int p = inPattern[0];
    int s = inString[0];
    if (p == 0)
        return 1;
    for (int i = 1; i + p - 1 <= s; ++i) {
        if (std::memcmp(inString + i, inPattern + 1, size_t(p)) == 0)
            return i;
    }
    return 0;
}

void p2cConcat(unsigned char* outDest, int inSize, ...)
{
    if (inSize > 256)
        inSize = 256;
    if (inSize < 1)
        return;
    unsigned char buffer[256];
    int used = 0;
    va_list items;
    va_start(items, inSize);
    for (;;) {
        intptr_t item = va_arg(items, intptr_t);
        if (item == -1)
            break;
        if (item >= 0 && item <= 255) {
            if (used < inSize - 1)
                buffer[1 + used++] = uint8_t(item);
            continue;
        }
        const unsigned char* s = reinterpret_cast<const unsigned char*>(item);
        int n = s[0];
        if (n > inSize - 1 - used)
            n = inSize - 1 - used;
        if (n > 0)
            std::memcpy(buffer + 1 + used, s + 1, size_t(n));
        used += n;
    }
    va_end(items);
    buffer[0] = uint8_t(used);
    std::memcpy(outDest, buffer, size_t(used) + 1);
}

void p2cStr(void* ioString)
{
    unsigned char* s = static_cast<unsigned char*>(ioString);
    int n = s[0];
    std::memmove(s, s + 1, size_t(n));
    s[n] = 0;
}

void c2pStr(void* ioString)
{
    unsigned char* s = static_cast<unsigned char*>(ioString);
    size_t n = strnlen(reinterpret_cast<char*>(s), 255);
    std::memmove(s + 1, s, n);
    s[0] = uint8_t(n);
}

void c2pStrCopy(const unsigned char* inCString, unsigned char* outPString)
{
    size_t n = strnlen(reinterpret_cast<const char*>(inCString), 255);
    std::memmove(outPString + 1, inCString, n);
    outPString[0] = uint8_t(n);
}
