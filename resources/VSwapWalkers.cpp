// Walkers of legacy structures whose layout the data decides: tokenized
// language lines, procedures and help documents. Each reads its counts and lengths in
// the platform's order (after the swap towards it, before the swap away
// from it), checks every step against the size, and reports running out
// through the rules' failure flag.
#include <cstdlib>
#include <cstring>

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
    // The size of a length byte and its characters, rounded up to even; -1
    // when the length byte lies outside.
    int64_t PaddedName(int64_t inAt) const
    {
        if (!Has(inAt, 1))
            return -1;
        return (int64_t(1) + fData[inAt] + 1) & ~int64_t(1);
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
    if (inLength <= 0)
        return inLength == 0 ? 0 : (Fail(), 1);
    Walk w{static_cast<uint8_t*>(ioTokens), inLength, inToNative};
    int64_t pos = 0, previous = -1;
    while (pos < w.fSize) {
        const uint8_t kind = w.fData[pos];
        int64_t size = -1;
        switch (kind) {
            case 0:
                size = 4;
                break;
            case 1:
            case 13:
                size = 4;
                break;
            case 2:
                if (!w.Has(pos, 3))
                    break;
                switch (w.fData[pos + 2]) {
                    case 0: {
                        const int64_t name = w.PaddedName(pos + 4);
                        size = name < 0 ? -1 : 4 + name;
                        break;
                    }
                    case 1:
                        size = 14;
                        break;
                    case 4:
                        size = 10;
                        break;
                    case 9:
                    case 11:
                        size = 8;
                        break;
                    case 25:
                        size = 12;
                        break;
                    default:
                        break;
                }
                break;
            case 3:
                if (w.Has(pos, 8)) {
                    uint16_t stored;
                    std::memcpy(&stored, w.fData + pos + 6, 2);
                    const uint16_t n = inToNative ? __builtin_bswap16(stored) : stored;
                    size = 8 + 2 * int64_t(n);
                }
                break;
            case 9:
            case 11:
            case 22:
            case 26:
            case 35:
            case 36: {
                const int64_t name = w.PaddedName(pos + 2);
                size = name < 0 ? -1 : 2 + name;
                break;
            }
            case 23:
            case 27:
            case 39: {
                const int64_t name = w.PaddedName(pos + 4);
                size = name < 0 ? -1 : 4 + name;
                break;
            }
            case 10:
                size = previous;
                break;
            default:
                if ((kind >= 4 && kind <= 8) || kind == 12 || (kind >= 14 && kind <= 21) || kind == 24 || kind == 25 ||
                    (kind >= 28 && kind <= 34) || kind == 37 || kind == 38 || kind == 46 || kind == 47 || kind == 49 ||
                    kind == 50)
                    size = 2;
                break;
        }
        if (size <= 0 || !w.Has(pos, size)) {
            if (!VSwapMgr::GetErrSwap())
                VSwapMgr::SetErrSwap(true);
            return 1;
        }
        switch (kind) {
            case 1:
            case 13:
                (void)w.Word(pos + 2);
                break;
            case 2:
                if (w.fData[pos + 2] == 4) {
                    (void)w.Word(pos + 4);
                    (void)w.Word(pos + 6);
                    (void)w.Word(pos + 8);
                } else if (w.fData[pos + 2] == 9 || w.fData[pos + 2] == 11) {
                    (void)w.Long(pos + 4);
                }
                break;
            case 3:
                for (int64_t at = pos + 2; at < pos + size; at += 2)
                    (void)w.Word(at);
                break;
            case 22:
            case 36: {
                const uint8_t chars = w.fData[pos + 2];
                if ((chars == 5 || chars == 7) && w.fData[pos + 3] == 2) {
                    (void)w.Word(pos + 4);
                    (void)w.Word(pos + 6);
                }
                break;
            }
            default:
                break;
        }
        previous = size;
        pos += size;
    }
    return 0;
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

}   // namespace ovak
