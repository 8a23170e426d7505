// Walkers of legacy structures whose layout the data decides: tokenized
// language lines, procedures, help documents, menu items and menu bars, and
// forms of the oldest layout. Each reads its counts and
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
struct BoundedWalk {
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
    BoundedWalk w{static_cast<uint8_t*>(ioData), inSize, inToNative};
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
    BoundedWalk w{static_cast<uint8_t*>(ioData), inSize, inToNative};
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
    BoundedWalk w{static_cast<uint8_t*>(ioData), inSize, inToNative};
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
    BoundedWalk w{static_cast<uint8_t*>(ioData), inSize, inToNative};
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

// ---- forms of the oldest layout ----------------------------------------------

namespace {

// The rules definitions of the records of old-form objects, each applied
// from the object's third byte.
constexpr int32_t kOldMatrix = 24, kOldVariable = 25, kOldEntryAttributes = 27, kOldText = 28, kOldField = 29,
                  kOldSubform = 30, kOldShape = 32;
// Groups nest pages; deeper nesting than this is taken as damage.
constexpr int kMaxOldGroupDepth = 64;

bool HasOldFormRules()
{
    for (int32_t number : {kOldMatrix, kOldVariable, kOldEntryAttributes, kOldText, kOldField, kOldSubform, kOldShape})
        if (VSwapMgr::Get()->GetDefinition(number) == nullptr)
            return false;
    return true;
}

// A definition over a record that must hold inNeeds bytes, bounded by the
// data.
bool ApplyRecord(BoundedWalk& ioWalk, int32_t inDefinition, int64_t inAt, int64_t inNeeds)
{
    if (!ioWalk.Has(inAt, inNeeds))
        return Fail();
    const size_t bound = size_t(ioWalk.fSize - inAt);
    const int32_t result = ioWalk.fToNative ? SwapBytes2(inDefinition, ioWalk.fData + inAt, 0, nullptr, bound)
                                            : SwapBytesEnvoi2(inDefinition, ioWalk.fData + inAt, 0, nullptr, bound);
    return result == 0 || Fail();
}

// What follows the display format of a field or variable: the old tip
// reference (a 0xFFFE mark and its number, or nothing), a 16-bit value, and
// when that value is not 0 the entry attributes and the entry filter. The
// position after it, or -1.
int64_t OldObjectTail(BoundedWalk& ioWalk, int64_t inAt)
{
    if (!ioWalk.Has(inAt, 2))
        return Fail(), -1;
    int64_t at = inAt;
    int32_t value = ioWalk.Word(at);
    if (value == 0xFFFE) {
        if (!ioWalk.Has(at + 2, 4))
            return Fail(), -1;
        (void)ioWalk.Word(at + 2);
        at += 4;
        value = ioWalk.Word(at);
    }
    at += 2;
    if (value == 0)
        return at;
    if (!ApplyRecord(ioWalk, kOldEntryAttributes, at, 68))
        return -1;
    const int64_t filter = ioWalk.PaddedName(at + 68);
    if (filter < 0 || !ioWalk.Has(at + 68, filter))
        return Fail(), -1;
    return at + 68 + filter;
}

// A length-prefixed name at inAt and the tail after it; the position after
// them, or -1.
int64_t NameAndTail(BoundedWalk& ioWalk, int64_t inAt)
{
    const int64_t name = ioWalk.PaddedName(inAt);
    if (name < 0 || !ioWalk.Has(inAt, name))
        return Fail(), -1;
    return OldObjectTail(ioWalk, inAt + name);
}

int64_t SwapOldPage(BoundedWalk& ioWalk, int64_t inAt, int inDepth)
{
    if (inDepth > kMaxOldGroupDepth)
        return Fail(), -1;
    int64_t at = inAt;
    for (;;) {
        if (VSwapMgr::GetErrSwap() || !ioWalk.Has(at, 2))
            return Fail(), -1;
        int64_t next = -1;
        switch (ioWalk.fData[at]) {
            case 2:
            case 3:
            case 4:
            case 6:
                next = ApplyRecord(ioWalk, kOldShape, at + 2, 34) ? at + 36 : -1;
                break;
            case 19:
                next = ApplyRecord(ioWalk, kOldMatrix, at + 2, 38) ? at + 40 : -1;
                break;
            case 11:
                next = ApplyRecord(ioWalk, kOldSubform, at + 2, 48) ? at + 50 : -1;
                break;
            case 5:
            case 20: {
                if (!ApplyRecord(ioWalk, kOldText, at + 2, 28))
                    return -1;
                const int32_t length = ioWalk.Word(at + 30, true);
                if (length < 0 || !ioWalk.Has(at + 32, Even(length)))
                    return Fail(), -1;
                next = at + 32 + Even(length);
                break;
            }
            case 10: {
                // The bounds, the picture's length, then the picture's own
                // size and frame.
                if (!ioWalk.Has(at + 2, 22))
                    return Fail(), -1;
                for (int k = 0; k < 4; ++k)
                    (void)ioWalk.Word(at + 2 + 2 * k);
                const int64_t length = ioWalk.Long(at + 10);
                if (length < 10)
                    return Fail(), -1;
                for (int k = 0; k < 5; ++k)
                    (void)ioWalk.Word(at + 14 + 2 * k);
                next = at + 10 + ((length + 5) & ~int64_t(1));
                if (!ioWalk.Has(at, next - at))
                    return Fail(), -1;
                break;
            }
            case 18: {
                if (!ioWalk.Has(at + 2, 8))
                    return Fail(), -1;
                for (int k = 0; k < 4; ++k)
                    (void)ioWalk.Word(at + 2 + 2 * k);
                next = SwapOldPage(ioWalk, at + 10, inDepth + 1);
                break;
            }
            case 1:
                next = ApplyRecord(ioWalk, kOldField, at + 2, 28) ? NameAndTail(ioWalk, at + 30) : -1;
                break;
            case 9: {
                // A variable named by a number keeps it in the name's bytes.
                if (!ioWalk.Has(at, 16))
                    return Fail(), -1;
                if (ioWalk.fData[at + 10] == 5 && (ioWalk.fData[at + 11] == 1 || ioWalk.fData[at + 11] == 7))
                    (void)ioWalk.Long(at + 12);
                next = ApplyRecord(ioWalk, kOldVariable, at + 2, 42) ? NameAndTail(ioWalk, at + 44) : -1;
                break;
            }
            default:
                // The object that ends the page.
                return at + 2;
        }
        if (next < 0)
            return -1;
        at = next;
    }
}

}   // namespace

int32_t SwapPage(bool inToNative, int32_t inSize, void* ioData)
{
    if (ioData == nullptr || inSize < 2 || !HasOldFormRules())
        return Fail(), -1;
    BoundedWalk w{static_cast<uint8_t*>(ioData), inSize, inToNative};
    const int64_t end = SwapOldPage(w, 0, 0);
    return end < 0 ? -1 : int32_t(end);
}

int32_t SwapFormat(bool inToNative, int32_t inSize, void* ioData)
{
    auto* data = static_cast<uint8_t*>(ioData);
    // A form of chunks converts as it is read.
    if (data != nullptr && inSize >= 4 && (std::memcmp(data, "FORM", 4) == 0 || std::memcmp(data, "MROF", 4) == 0))
        return 0;
    if (data == nullptr || inSize < 4 || !HasOldFormRules())
        return Fail(), 1;
    BoundedWalk w{data, inSize, inToNative};
    data[1] = data[0];
    const int32_t pages = w.Word(2, true);
    if (pages < 0)
        return Fail(), 1;
    int64_t at = 4;
    for (int32_t page = 0; page < pages; ++page) {
        const int64_t end = SwapOldPage(w, at, 0);
        if (end < 0)
            return 1;
        at = end;
    }
    return 0;
}

}   // namespace ovak
