// Walkers of legacy structures whose layout the data decides: tokenized
// language lines, procedures, help documents, menu items and menu bars. Each reads its counts and
// lengths in the platform's order (after the swap towards it, before the
// swap away from it), checks every step against the size, and reports
// running out through the rules' failure flag.
#include <cstdlib>
#include <cstring>

#include "language/tokens/TokenSwap.h"
#include "resources/VSwapMgr.h"
#include "resources/VSwapResource.h"

namespace ovak {

namespace {

// Bounded view of the bytes being converted.
struct Walk {
    uint8_t* fData;
    int64_t fSize;
    bool fToNative;

    bool Has(int64_t inAt, int64_t inBytes) const { return inAt >= 0 && inBytes >= 0 && inAt <= fSize - inBytes; }
    // Swaps a 16-bit value and gives it in the platform's order; -1 when
    // it lies outside.
    int32_t Word(int64_t inAt, bool inSigned = false)
    {
        if (!Has(inAt, 2))
            return -1;
        uint16_t before;
        std::memcpy(&before, fData + inAt, 2);
        const uint16_t after = __builtin_bswap16(before);
        std::memcpy(fData + inAt, &after, 2);
        const uint16_t native = fToNative ? after : before;
        return inSigned ? int32_t(int16_t(native)) : int32_t(native);
    }
    // The size of a length byte and its characters, rounded up to even; -1
    // when the length byte lies outside.
    int64_t PaddedName(int64_t inAt) const
    {
        if (!Has(inAt, 1))
            return -1;
        return (int64_t(1) + fData[inAt] + 1) & ~int64_t(1);
    }
    int64_t Long(int64_t inAt)
    {
        if (!Has(inAt, 4))
            return -1;
        uint32_t before;
        std::memcpy(&before, fData + inAt, 4);
        const uint32_t after = __builtin_bswap32(before);
        std::memcpy(fData + inAt, &after, 4);
        return int32_t(fToNative ? after : before);
    }
};

bool Fail()
{
    VSwapMgr::SetErrSwap(true);
    return false;
}

int64_t Even(int64_t inLength) { return (inLength + 1) & ~int64_t(1); }

}   // namespace

int32_t SwapLine(bool inToNative, int32_t inLength, void* ioTokens)
{
    // The token walk is the language's own, which its code streams use too;
    // here a failure also raises the flag the other walkers test.
    if (::SwapLine(inToNative, inLength, ioTokens) == 0)
        return 0;
    if (!VSwapMgr::GetErrSwap())
        VSwapMgr::SetErrSwap(true);
    return 1;
}

int32_t SwapDoc(bool inToNative, int32_t inSize, void* ioData)
{
    VSwapMgr::SetErrSwap(false);
    if (inSize <= 0 || ioData == nullptr)
        return 0;
    Walk w{static_cast<uint8_t*>(ioData), inSize, inToNative};
    if (!w.Has(0, 4))
        return Fail(), -1;
    const uint8_t layout = w.fData[3];
    (void)w.Long(0);
    if (layout == 'O' || layout == 'H') {
        if (!w.Has(0, 18))
            return Fail(), -1;
        (void)w.Long(4);
        (void)w.Long(8);
        const int32_t count = w.Word(12);
        (void)w.Long(14);
        if (!w.Has(18, 20 * int64_t(count)))
            return Fail(), -1;
        for (int32_t i = 0; i < count; ++i) {
            const int64_t at = 18 + 20 * int64_t(i);
            for (int k = 0; k < 8; ++k)
                (void)w.Word(at + 2 * k);
            (void)w.Long(at + 16);
        }
        return 18 + 20 * count;
    }
    // Three parts, each after its 32-bit length.
    const int64_t l1 = w.Long(4);
    if (l1 < 0 || !w.Has(8, Even(l1)))
        return Fail(), -1;
    int64_t at = 8 + Even(l1);
    const int64_t l2 = w.Long(at);
    if (l2 < 0 || !w.Has(at + 4, Even(l2)) || l2 < 20)
        return Fail(), -1;
    const int64_t part2 = at + 4;
    const int32_t entries = w.Word(part2);
    const int32_t records = w.Word(part2 + 2);
    for (int k = 0; k < 4; ++k)
        (void)w.Long(part2 + 4 + 4 * k);
    if (20 + 4 * int64_t(entries) > l2)
        return Fail(), -1;
    for (int32_t i = 0; i < entries; ++i) {
        (void)w.Word(part2 + 20 + 4 * int64_t(i));
        (void)w.Word(part2 + 22 + 4 * int64_t(i));
    }
    at = part2 + Even(l2);
    const int64_t l3 = w.Long(at);
    if (l3 < 0 || !w.Has(at + 4, Even(l3)) || 18 * int64_t(records) > l3)
        return Fail(), -1;
    const int64_t part3 = at + 4;
    for (int32_t i = 0; i < records; ++i) {
        const int64_t record = part3 + 18 * int64_t(i);
        for (int k = 0; k < 4; ++k) {
            (void)w.Word(record + 2 * k);
            (void)w.Word(record + 10 + 2 * k);
        }
    }
    return int32_t(part3 + Even(l3));
}

// A procedure: five 16-bit values (the last the line count), then its lines,
// each a 16-bit byte count h, the 16-byte line header of rules definition
// 31 (its 16-bit value at 2 the tokens' length) and the tokens. Every line
// must hold its header and its tokens.
int32_t SwapProc8Z(bool inToNative, int32_t inSize, void* ioData)
{
    constexpr int64_t kLineHeader = 16;
    constexpr int32_t kLineDefinition = 31;
    if (inSize <= 9 || ioData == nullptr || VSwapMgr::Get()->GetDefinition(kLineDefinition) == nullptr)
        return Fail(), 1;
    Walk w{static_cast<uint8_t*>(ioData), inSize, inToNative};
    for (int k = 0; k < 4; ++k)
        (void)w.Word(2 * k);
    const int32_t count = std::abs(w.Word(8, true));
    int64_t at = 10;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t h = w.Word(at, true);
        if (h < kLineHeader || !w.Has(at + 2, h))
            return Fail(), 1;
        uint8_t* header = w.fData + at + 2;
        int16_t length = 0;
        if (!inToNative)
            std::memcpy(&length, header + 2, 2);
        const int32_t swapped = inToNative ? SwapBytes2(kLineDefinition, header, 0, nullptr, size_t(kLineHeader))
                                           : SwapBytesEnvoi2(kLineDefinition, header, 0, nullptr, size_t(kLineHeader));
        if (swapped != 0)
            return Fail(), 1;
        if (inToNative)
            std::memcpy(&length, header + 2, 2);
        if (length < 0 || length > h - kLineHeader)
            return Fail(), 1;
        if (SwapLine(inToNative, length, header + kLineHeader) != 0)
            return 1;
        at += 2 + h;
    }
    return 0;
}

// Menu items: two padded names, 8 bytes, three 16-bit values (the third a
// count), then that many 16-bit values.
int32_t SwapMITM(bool inToNative, void* ioData, int32_t inSize)
{
    if (ioData == nullptr || inSize <= 0)
        return Fail(), 1;
    Walk w{static_cast<uint8_t*>(ioData), inSize, inToNative};
    const int64_t first = w.PaddedName(0);
    const int64_t second = first < 0 ? -1 : w.PaddedName(first);
    if (second < 0)
        return Fail(), 1;
    const int64_t at = first + second + 8;
    if (!w.Has(at, 6))
        return Fail(), 1;
    (void)w.Word(at);
    (void)w.Word(at + 2);
    const int32_t count = w.Word(at + 4, true);
    if (count < 0 || !w.Has(at + 6, 2 * int64_t(count)))
        return Fail(), 1;
    for (int32_t i = 0; i < count; ++i)
        (void)w.Word(at + 6 + 2 * int64_t(i));
    return 0;
}

// A menu bar: a 16-bit value and a count of menus, then per menu a 16-bit
// value, a padded name, a count and that many 16-bit values.
int32_t SwapMMBR(bool inToNative, void* ioData, int32_t inSize)
{
    if (ioData == nullptr || inSize < 4)
        return Fail(), 1;
    Walk w{static_cast<uint8_t*>(ioData), inSize, inToNative};
    (void)w.Word(0);
    const int32_t menus = w.Word(2, true);
    if (menus < 0)
        return Fail(), 1;
    int64_t at = 4;
    for (int32_t i = 0; i < menus; ++i) {
        if (!w.Has(at, 2))
            return Fail(), 1;
        (void)w.Word(at);
        const int64_t name = w.PaddedName(at + 2);
        if (name < 0 || !w.Has(at + 2 + name, 2))
            return Fail(), 1;
        at += 2 + name;
        const int32_t items = w.Word(at, true);
        if (items < 0 || !w.Has(at + 2, 2 * int64_t(items)))
            return Fail(), 1;
        for (int32_t k = 0; k < items; ++k)
            (void)w.Word(at + 2 + 2 * int64_t(k));
        at += 2 + 2 * int64_t(items);
    }
    return 0;
}

}   // namespace ovak
