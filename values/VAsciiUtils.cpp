// ASCII folding comparisons and search, the legacy byte-to-text encoding and
// the allocation bitmap page search.
#include "values/detail/VAsciiUtils.h"

#include <cstring>
#include <memory>
#include <new>

using ovak::UniChar;

namespace {

inline uint32_t ascii_Fold(uint32_t inUnit) { return (inUnit >= 'A' && inUnit <= 'Z') ? inUnit + 32 : inUnit; }

inline uint32_t ascii_Unit(UniChar inUnit) { return inUnit; }
inline uint32_t ascii_Unit(char inUnit) { return uint8_t(inUnit); }

int32_t ascii_UniLength(const unsigned short* inU)
{
    int32_t n = 0;
    while (inU[n] != 0)
        n++;
    return n;
}

template <typename Unit>
bool ascii_Equal(const UniChar* inA, int32_t inLength, const Unit* inB, int32_t inBLength)
{
    if (inA == nullptr || inB == nullptr || inLength != inBLength || inLength == 0)
        return false;
    for (int32_t i = 0; i < inLength; i++) {
        if (ascii_Fold(inA[i]) != ascii_Fold(ascii_Unit(inB[i])))
            return false;
    }
    return true;
}

}   // namespace

template <typename PatternUnit>
int32_t _FindASCIIUniCString(const UniChar* inText, int32_t inTextLength, const PatternUnit* inPattern,
                             int32_t inPatternLength, bool inCaseSensitive)
{
    if (inTextLength < inPatternLength)
        return 0;
    if (inPatternLength <= 0)
        return 1;
    auto unit = [inCaseSensitive](uint32_t u) { return inCaseSensitive ? u : ascii_Fold(u); };
    std::unique_ptr<int32_t[]> failure(new (std::nothrow) int32_t[size_t(inPatternLength) + 1]);
    if (!failure)
        return 0;
    failure[0] = -1;
    int32_t k = -1;
    for (int32_t i = 0; i < inPatternLength; i++) {
        while (k >= 0 && unit(ascii_Unit(inPattern[k])) != unit(ascii_Unit(inPattern[i])))
            k = failure[k];
        k++;
        failure[i + 1] = k;
    }
    int32_t matched = 0;
    for (int32_t i = 0; i < inTextLength; i++) {
        while (matched >= 0 && unit(ascii_Unit(inPattern[matched])) != unit(inText[i]))
            matched = failure[matched];
        matched++;
        if (matched == inPatternLength)
            return i - inPatternLength + 2;
    }
    return 0;
}

template int32_t _FindASCIIUniCString<UniChar>(const UniChar*, int32_t, const UniChar*, int32_t, bool);
template int32_t _FindASCIIUniCString<char>(const UniChar*, int32_t, const char*, int32_t, bool);

bool EqualASCIIString(const ovak::VString& inA, const ovak::VString& inB)
{
    return ascii_Equal(inA.GetCPointer(), inA.GetLength(), inB.GetCPointer(), inB.GetLength());
}

bool EqualASCIIString(const ovak::VString& inS, const char* inC)
{
    if (inC == nullptr)
        return false;
    return ascii_Equal(inS.GetCPointer(), inS.GetLength(), inC, int32_t(std::strlen(inC)));
}

bool EqualASCIIString(const unsigned short* inU, const char* inC)
{
    if (inU == nullptr || inC == nullptr)
        return false;
    return ascii_Equal(reinterpret_cast<const UniChar*>(inU), ascii_UniLength(inU), inC, int32_t(std::strlen(inC)));
}

int32_t FindASCIIString(const ovak::VString& inText, const ovak::VString& inPattern)
{
    if (inText.GetCPointer() == nullptr || inPattern.GetCPointer() == nullptr)
        return 0;
    return _FindASCIIUniCString(inText.GetCPointer(), inText.GetLength(), inPattern.GetCPointer(),
                                inPattern.GetLength(), false);
}

int32_t FindASCIIString(const ovak::VString& inText, const char* inPattern)
{
    if (inText.GetCPointer() == nullptr || inPattern == nullptr)
        return 0;
    return _FindASCIIUniCString(inText.GetCPointer(), inText.GetLength(), inPattern,
                                int32_t(std::strlen(inPattern)), false);
}

int32_t FindASCIIString(const unsigned short* inText, const char* inPattern)
{
    if (inText == nullptr || inPattern == nullptr)
        return 0;
    return _FindASCIIUniCString(reinterpret_cast<const UniChar*>(inText), ascii_UniLength(inText), inPattern,
                                int32_t(std::strlen(inPattern)), false);
}

void xtranstab(const void* inBytes, int inCount, void* outText)
{
    const uint8_t* in = static_cast<const uint8_t*>(inBytes);
    uint8_t* out = static_cast<uint8_t*>(outText);
    for (int i = 0; i < inCount; i++) {
        *out++ = uint8_t(0x40 | (in[i] >> 4));
        *out++ = uint8_t(0x40 | (in[i] & 0x0F));
    }
}

void xdetranstab(const void* inText, int inCount, void* outBytes)
{
    const uint8_t* in = static_cast<const uint8_t*>(inText);
    uint8_t* out = static_cast<uint8_t*>(outBytes);
    for (int i = 0; i < inCount; i++, in += 2)
        out[i] = uint8_t((in[0] << 4) | uint8_t(in[1] - 0x40));
}

int findplace_findbitrange(unsigned char* inPage, int* ioRun, int inNeeded)
{
    constexpr int kWords = 512 / 4;
    int run = *ioRun;
    int start = -1;   // -1 while the run is the incoming one
    for (int w = 0; w < kWords; w++) {
        const unsigned char* p = inPage + 4 * w;
        uint32_t word = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        if (word == 0xFFFFFFFFu) {
            if (run > 0 && run >= inNeeded) {
                *ioRun = run;
                return start;
            }
            run = 0;
            continue;
        }
        if (word == 0) {
            if (run == 0)
                start = w * 32;
            run += 32;
            if (run >= inNeeded) {
                *ioRun = run;
                return start;
            }
            continue;
        }
        for (int b = 0; b < 32; b++) {
            if ((word >> b) & 1u) {
                if (run > 0 && run >= inNeeded) {
                    *ioRun = run;
                    return start;
                }
                run = 0;
                continue;
            }
            if (run == 0)
                start = w * 32 + b;
            run++;
        }
        if (run > 0 && run >= inNeeded) {
            *ioRun = run;
            return start;
        }
    }
    *ioRun = run;
    return run > 0 ? start : -1;
}
