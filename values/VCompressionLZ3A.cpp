// The LZ3A codec ("LZ3a" in the BLOB container): a 4096-entry table of byte
// sequence addresses, seen as 512 sets of 8, filled the same way by the
// compressor and the expander so that a copy item names an entry instead of
// an offset. Streams are groups of a 16-bit control word and up to 16
// literal or copy items; a stream that does not pay is a stored copy.
#include "values/VCompression.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t kLZ3AFlagSize = 4;
constexpr int32_t kLZ3AMaxCopy = 18;
constexpr int32_t kLZ3AMinCopy = 3;
constexpr int32_t kLZ3AGroupItems = 16;
constexpr int32_t kLZ3AFastCompress = kLZ3AGroupItems * kLZ3AMaxCopy;   // 288
constexpr int32_t kLZ3ASets = 512;
constexpr int32_t kLZ3AWays = 8;

const uint8_t kLZ3AStartString[kLZ3AMaxCopy + 1] = "123456789012345678";

// The table sits at the first pointer-aligned address of the work area.
struct LZ3ATable {
    const uint8_t* fEntries[kLZ3ASets * kLZ3AWays];
};
static_assert(sizeof(LZ3ATable) + alignof(LZ3ATable) <= size_t(kLZ3AWorkSize), "the work area holds the table");

LZ3ATable* lz3a_Table(void* ioWork)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(ioWork);
    a = (a + alignof(LZ3ATable) - 1) & ~uintptr_t(alignof(LZ3ATable) - 1);
    LZ3ATable* table = reinterpret_cast<LZ3ATable*>(a);
    for (const uint8_t*& entry : table->fEntries)
        entry = kLZ3AStartString;
    return table;
}

inline uint32_t lz3a_Set(const uint8_t* p)
{
    uint32_t v = (uint32_t(p[0]) << 8) ^ (uint32_t(p[1]) << 4) ^ uint32_t(p[2]);
    return ((40543u * v) >> 4) & (kLZ3ASets - 1);
}

struct LZ3ACycle {
    uint32_t fCycle = 0;
    void Insert(LZ3ATable* ioTable, uint32_t inSet, const uint8_t* inPos)
    {
        ioTable->fEntries[inSet * kLZ3AWays + fCycle] = inPos;
        fCycle = (fCycle + 1) & (kLZ3AWays - 1);
    }
};

inline void lz3a_PutWord(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

int32_t lz3a_StoredCopy(const uint8_t* inSource, int32_t inLength, uint8_t* ioDestination)
{
    ioDestination[0] = 1;
    ioDestination[1] = ioDestination[2] = ioDestination[3] = 0;
    if (inLength > 0)
        std::memmove(ioDestination + kLZ3AFlagSize, inSource, size_t(inLength));
    return inLength + kLZ3AFlagSize;
}

// The first three bytes at a position, read one by one: an entry may sit
// three bytes before the end of its input.
inline uint32_t lz3a_Tag(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16); }

// One bit per way of a set (bit 0 for the first) whose tag is inTag.
inline uint32_t lz3a_MatchingWays(const uint32_t* inTags, uint32_t inTag)
{
    static_assert(kLZ3AWays == 8, "two vectors of four tags");
#if defined(__SSE2__)
    const __m128i tag = _mm_set1_epi32(int(inTag));
    const __m128i low = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(inTags)), tag);
    const __m128i high = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(inTags + 4)), tag);
    return uint32_t(_mm_movemask_ps(_mm_castsi128_ps(low))) | (uint32_t(_mm_movemask_ps(_mm_castsi128_ps(high))) << 4);
#else
    uint32_t ways = 0;
    for (uint32_t slot = 0; slot < uint32_t(kLZ3AWays); slot++)
        ways |= uint32_t(inTags[slot] == inTag) << slot;
    return ways;
#endif
}

template <typename T>
inline T lz3a_Load(const uint8_t* inBytes)
{
    T v;
    std::memcpy(&v, inBytes, sizeof v);
    return v;
}

// Length of the common start of inEntry and inAt, up to the longest copy,
// from three loads each: the first differing byte is the lowest set byte of
// the difference on a little-endian machine and the highest on a big-endian
// one. Both areas hold at least kLZ3AMaxCopy bytes.
inline int32_t lz3a_MatchLength(const uint8_t* inEntry, uint64_t inAt0, uint64_t inAt8, uint16_t inAt16)
{
    static_assert(kLZ3AMaxCopy == 18, "three loads cover the longest copy");
    auto firstDifference = [](uint64_t inDifference) {
        if constexpr (std::endian::native == std::endian::little)
            return int32_t(std::countr_zero(inDifference) >> 3);
        else
            return int32_t(std::countl_zero(inDifference) >> 3);
    };
    const uint64_t d0 = lz3a_Load<uint64_t>(inEntry) ^ inAt0;
    if (d0 != 0)
        return firstDifference(d0);
    const uint64_t d8 = lz3a_Load<uint64_t>(inEntry + 8) ^ inAt8;
    if (d8 != 0)
        return 8 + firstDifference(d8);
    const uint8_t* tail = inEntry + 16;
    const uint8_t* at = reinterpret_cast<const uint8_t*>(&inAt16);
    if (tail[0] != at[0])
        return 16;
    return tail[1] != at[1] ? 17 : 18;
}

}   // namespace

void compress_compress4(void* ioWork, const char* inSourceChars, int32_t inLength, char* ioDestinationChars,
                        int32_t* outLength)
{
    const uint8_t* src = reinterpret_cast<const uint8_t*>(inSourceChars);
    uint8_t* dst = reinterpret_cast<uint8_t*>(ioDestinationChars);
    if (inLength < 0)
        inLength = 0;
    LZ3ATable* table = lz3a_Table(ioWork);
    if (inLength < 6) {
        *outLength = lz3a_StoredCopy(src, inLength, dst);
        return;
    }
    dst[0] = dst[1] = dst[2] = dst[3] = 0;
    int32_t out = kLZ3AFlagSize;
    int32_t control = out;   // place of the current control word
    out += 2;
    uint32_t bits = 0;       // control bits of the current group
    int32_t items = 0;       // items in the current group
    // Beside each table entry, its first three bytes: a set's ways are
    // screened from one line of memory before any entry is read.
    uint32_t tags[kLZ3ASets * kLZ3AWays];
    const uint32_t startTag = lz3a_Tag(kLZ3AStartString);
    std::fill(std::begin(tags), std::end(tags), startTag);
    uint32_t cycleWay = 0;
    auto insert = [&](uint32_t inSet, const uint8_t* inPos) {
        const uint32_t entry = inSet * kLZ3AWays + cycleWay;
        table->fEntries[entry] = inPos;
        tags[entry] = lz3a_Tag(inPos);
        cycleWay = (cycleWay + 1) & (kLZ3AWays - 1);
    };
    int32_t h1 = -1, h2 = -1;   // sets of pending literal positions P-1 and P-2
    int32_t p = 0;
    const int32_t end = inLength;

    while (p < end) {
        // A whole group at once when it cannot reach the last bytes: its 16
        // items take at most 34 bytes, which the destination's room allows.
        const int32_t run = (items == 0 && end - p >= kLZ3AFastCompress) ? kLZ3AGroupItems : 1;
        for (int32_t k = 0; k < run; k++) {
            const uint8_t* at = src + p;
            if (end - p >= kLZ3AMaxCopy) {
                const uint32_t set = lz3a_Set(at);
                const uint8_t* const* entries = &table->fEntries[set * kLZ3AWays];
                const uint32_t* setTags = &tags[set * kLZ3AWays];
                const uint32_t atTag = lz3a_Tag(at);
                // The ways that share the shortest copy's three bytes; any
                // other way can never be the copy taken.
                uint32_t ways = lz3a_MatchingWays(setTags, atTag);
                int32_t bestLen = 0;
                uint32_t bestSlot = 0;
                if (ways != 0) {
                    const uint64_t at0 = lz3a_Load<uint64_t>(at);
                    const uint64_t at8 = lz3a_Load<uint64_t>(at + 8);
                    const uint16_t at16 = lz3a_Load<uint16_t>(at + 16);
                    // The first way with the longest match wins.
                    for (; ways != 0; ways &= ways - 1) {
                        const uint32_t slot = uint32_t(std::countr_zero(ways));
                        const int32_t len = lz3a_MatchLength(entries[slot], at0, at8, at16);
                        if (len > bestLen) {
                            bestLen = len;
                            bestSlot = slot;
                            if (len == kLZ3AMaxCopy)
                                break;   // no later way can be longer
                        }
                    }
                }
                if (bestLen >= kLZ3AMinCopy) {
                    const uint32_t index = set * kLZ3AWays + bestSlot;
                    dst[out++] = uint8_t(((index >> 8) << 4) | uint32_t(bestLen - kLZ3AMinCopy));
                    dst[out++] = uint8_t(index);
                    bits |= 1u << items;
                    if (h2 >= 0)
                        insert(uint32_t(h2), at - 2);
                    if (h1 >= 0)
                        insert(uint32_t(h1), at - 1);
                    insert(set, at);
                    h1 = h2 = -1;
                    p += bestLen;
                    items++;
                    continue;
                }
                dst[out++] = *at;
                if (h2 >= 0)
                    insert(uint32_t(h2), at - 2);
                h2 = h1;
                h1 = int32_t(set);
                p++;
                items++;
                continue;
            }
            // Within the last bytes no search is made; their entries go to
            // set 0 and are never referenced again.
            dst[out++] = *at;
            if (h2 >= 0)
                insert(uint32_t(h2), at - 2);
            h2 = h1;
            h1 = 0;
            p++;
            items++;
        }
        if (items == kLZ3AGroupItems) {
            lz3a_PutWord(dst + control, bits);
            control = out;
            out += 2;
            bits = 0;
            items = 0;
        }
        if (out > inLength) {
            *outLength = lz3a_StoredCopy(src, inLength, dst);
            return;
        }
    }
    if (items == 0) {
        out -= 2;   // the reserved word of an empty last group is not written
    } else {
        bits |= (0xFFFFu << items) & 0xFFFFu;
        lz3a_PutWord(dst + control, bits);
    }
    *outLength = out;
}

void compress_decompress4(void* ioWork, const char* inSourceChars, int32_t inLength, char* ioDestinationChars,
                          int32_t* ioLength)
{
    const uint8_t* src = reinterpret_cast<const uint8_t*>(inSourceChars);
    uint8_t* dst = reinterpret_cast<uint8_t*>(ioDestinationChars);
    const int32_t room = *ioLength;
    if (inLength < kLZ3AFlagSize || room < 0) {
        *ioLength = kCodecOutputFull;
        return;
    }
    if (src[0] == 1) {
        int32_t n = inLength - kLZ3AFlagSize;
        if (n > room) {
            *ioLength = kCodecOutputFull;
            return;
        }
        std::memmove(dst, src + kLZ3AFlagSize, size_t(n));
        *ioLength = n;
        return;
    }
    LZ3ATable* table = lz3a_Table(ioWork);
    LZ3ACycle cycle;
    int32_t pending = 0;
    int32_t in = kLZ3AFlagSize;
    int32_t out = 0;
    while (in < inLength) {
        if (inLength - in < 2) {
            *ioLength = kCodecOutputFull;   // a control word cut short
            return;
        }
        uint32_t bits = uint32_t(src[in]) | (uint32_t(src[in + 1]) << 8);
        in += 2;
        for (int item = 0; item < kLZ3AGroupItems && in < inLength; item++, bits >>= 1) {
            if ((bits & 1) == 0) {
                if (out >= room) {
                    *ioLength = kCodecOutputFull;
                    return;
                }
                dst[out] = src[in++];
                if (++pending == 3) {
                    cycle.Insert(table, lz3a_Set(dst + out - 2), dst + out - 2);
                    pending = 2;
                }
                out++;
                continue;
            }
            if (inLength - in < 2) {
                *ioLength = kCodecOutputFull;
                return;
            }
            uint32_t index = (uint32_t(src[in] >> 4) << 8) | src[in + 1];
            int32_t len = int32_t(src[in] & 0x0F) + kLZ3AMinCopy;
            in += 2;
            if (room - out < len) {
                *ioLength = kCodecOutputFull;
                return;
            }
            // Entries hold the start string or earlier output positions, so
            // a byte-by-byte copy reads only bytes already written.
            const uint8_t* from = table->fEntries[index];
            for (int32_t i = 0; i < len; i++)
                dst[out + i] = from[i];
            if (pending == 2) {
                cycle.Insert(table, lz3a_Set(dst + out - 2), dst + out - 2);
                cycle.Insert(table, lz3a_Set(dst + out - 1), dst + out - 1);
            } else if (pending == 1)
                cycle.Insert(table, lz3a_Set(dst + out - 1), dst + out - 1);
            cycle.Insert(table, index / kLZ3AWays, dst + out);
            pending = 0;
            out += len;
        }
    }
    *ioLength = out;
}

int32_t compLZ3A(const char* inSource, char* ioDestination, int32_t inLength, int32_t)
{
    std::unique_ptr<uint8_t[]> work(new (std::nothrow) uint8_t[kLZ3AWorkSize]());
    if (!work)
        return -108;
    int32_t length = 0;
    compress_compress4(work.get(), inSource, inLength, ioDestination, &length);
    return length;
}

int32_t decompLZ3A(const char* inSource, char* ioDestination, int32_t inRoom, int32_t inCompressedLength)
{
    if (inSource == nullptr)
        return kCodecOutputFull;
    std::unique_ptr<uint8_t[]> work(new (std::nothrow) uint8_t[kLZ3AWorkSize]());
    if (!work)
        return -108;
    int32_t length = inRoom;
    compress_decompress4(work.get(), inSource, inCompressedLength, ioDestination, &length);
    return length;
}
