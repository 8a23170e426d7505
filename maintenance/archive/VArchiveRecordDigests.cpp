// MD5 digests side by side. A record's message is always 2,028 bytes, 32
// blocks of 64 bytes once padded, so the messages go block by block
// together: lane l of every vector holds record l's state and message
// word, and each MD5 step is a handful of vector operations. The loop is
// written with the compiler's vector types, eight lanes wide; on x86-64 it
// is also compiled for AVX2, and sixteen lanes wide for AVX-512 (whose
// rotations and three-input logic are single instructions), the widest the
// processor has being used.
#include "maintenance/archive/detail/VArchiveRecordDigests.h"

#include <bit>
#include <cstring>

#include "platform/core/VChecksum.h"

namespace ovak {

namespace {

// The most lanes of a digest function.
constexpr size_t kMaxDigestLanes = 16;
using EightLanes = uint32_t __attribute__((vector_size(4 * 8)));
using SixteenLanes = uint32_t __attribute__((vector_size(4 * 16)));

// Record layout: used count at 4, payload at 8.
constexpr size_t kRecordUsedAt = 4;
constexpr size_t kRecordPayloadAt = 8;
constexpr size_t kRecordPayload = 2024;
// The message: payload then used count, 2,028 bytes; the last block holds
// its 40 last payload bytes, the used count, the end mark and the length.
constexpr size_t kMessageBlocks = 32;
constexpr size_t kLastBlockPayloadWords = (kRecordPayload - (kMessageBlocks - 1) * 64) / 4;
constexpr uint32_t kMessageBits = (kRecordPayload + 4) * 8;

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

inline uint32_t LoadWord(const uint8_t* inBytes)
{
    uint32_t v;
    std::memcpy(&v, inBytes, 4);
    return v;
}

// outLanes = the word at byte offset at of each lane's bytes p[l], one
// lane per record (a statement: no vector crosses a call).
#define OVAK_LOAD_LANES(outLanes, p, at)                                                                               \
    do {                                                                                                               \
        if constexpr (kLanes == 16)                                                                                    \
            outLanes =                                                                                                 \
                Lanes{LoadWord(p[0] + (at)),  LoadWord(p[1] + (at)),  LoadWord(p[2] + (at)),  LoadWord(p[3] + (at)),   \
                      LoadWord(p[4] + (at)),  LoadWord(p[5] + (at)),  LoadWord(p[6] + (at)),  LoadWord(p[7] + (at)),   \
                      LoadWord(p[8] + (at)),  LoadWord(p[9] + (at)),  LoadWord(p[10] + (at)), LoadWord(p[11] + (at)),  \
                      LoadWord(p[12] + (at)), LoadWord(p[13] + (at)), LoadWord(p[14] + (at)), LoadWord(p[15] + (at))}; \
        else                                                                                                           \
            outLanes =                                                                                                 \
                Lanes{LoadWord(p[0] + (at)), LoadWord(p[1] + (at)), LoadWord(p[2] + (at)), LoadWord(p[3] + (at)),      \
                      LoadWord(p[4] + (at)), LoadWord(p[5] + (at)), LoadWord(p[6] + (at)), LoadWord(p[7] + (at))};     \
    } while (false)

#define OVAK_ROTATE(x, s) (((x) << (s)) | ((x) >> (32 - (s))))
#define OVAK_MD5_STEP(f, a, b, w, k, s) a = (b) + OVAK_ROTATE((a) + (f) + (w) + (k), s)
#define OVAK_MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define OVAK_MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define OVAK_MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define OVAK_MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// The 64 steps over one block of message words inM, the state in a..d.
#define OVAK_MD5_BLOCK(inM)                                                                                            \
    do {                                                                                                               \
        const Lanes a0 = a, b0 = b, c0 = c, d0 = d;                                                                    \
        for (int i = 0; i < 16; i += 4) {                                                                              \
            OVAK_MD5_STEP(OVAK_MD5_F(b, c, d), a, b, inM[i], kSine[i], 7);                                             \
            OVAK_MD5_STEP(OVAK_MD5_F(a, b, c), d, a, inM[i + 1], kSine[i + 1], 12);                                    \
            OVAK_MD5_STEP(OVAK_MD5_F(d, a, b), c, d, inM[i + 2], kSine[i + 2], 17);                                    \
            OVAK_MD5_STEP(OVAK_MD5_F(c, d, a), b, c, inM[i + 3], kSine[i + 3], 22);                                    \
        }                                                                                                              \
        for (int i = 0; i < 16; i += 4) {                                                                              \
            OVAK_MD5_STEP(OVAK_MD5_G(b, c, d), a, b, inM[(5 * i + 1) & 15], kSine[16 + i], 5);                         \
            OVAK_MD5_STEP(OVAK_MD5_G(a, b, c), d, a, inM[(5 * i + 6) & 15], kSine[17 + i], 9);                         \
            OVAK_MD5_STEP(OVAK_MD5_G(d, a, b), c, d, inM[(5 * i + 11) & 15], kSine[18 + i], 14);                       \
            OVAK_MD5_STEP(OVAK_MD5_G(c, d, a), b, c, inM[(5 * i + 16) & 15], kSine[19 + i], 20);                       \
        }                                                                                                              \
        for (int i = 0; i < 16; i += 4) {                                                                              \
            OVAK_MD5_STEP(OVAK_MD5_H(b, c, d), a, b, inM[(3 * i + 5) & 15], kSine[32 + i], 4);                         \
            OVAK_MD5_STEP(OVAK_MD5_H(a, b, c), d, a, inM[(3 * i + 8) & 15], kSine[33 + i], 11);                        \
            OVAK_MD5_STEP(OVAK_MD5_H(d, a, b), c, d, inM[(3 * i + 11) & 15], kSine[34 + i], 16);                       \
            OVAK_MD5_STEP(OVAK_MD5_H(c, d, a), b, c, inM[(3 * i + 14) & 15], kSine[35 + i], 23);                       \
        }                                                                                                              \
        for (int i = 0; i < 16; i += 4) {                                                                              \
            OVAK_MD5_STEP(OVAK_MD5_I(b, c, d), a, b, inM[(7 * i) & 15], kSine[48 + i], 6);                             \
            OVAK_MD5_STEP(OVAK_MD5_I(a, b, c), d, a, inM[(7 * i + 7) & 15], kSine[49 + i], 10);                        \
            OVAK_MD5_STEP(OVAK_MD5_I(d, a, b), c, d, inM[(7 * i + 14) & 15], kSine[50 + i], 15);                       \
            OVAK_MD5_STEP(OVAK_MD5_I(c, d, a), b, c, inM[(7 * i + 21) & 15], kSine[51 + i], 21);                       \
        }                                                                                                              \
        a += a0;                                                                                                       \
        b += b0;                                                                                                       \
        c += c0;                                                                                                       \
        d += d0;                                                                                                       \
    } while (false)

// The digests of kLanes (8 or 16) records into outDigests[l] (16 bytes
// each). The vectors stay inside the function, so no vector crosses a call.
template <class Lanes, size_t kLanes>
[[gnu::always_inline]] inline void DigestBody(const uint8_t* const* inRecords, uint8_t* const* outDigests)
{
    const uint8_t* p[kLanes];
    for (size_t l = 0; l < kLanes; ++l)
        p[l] = inRecords[l] + kRecordPayloadAt;
    Lanes a = Lanes{} + 0x67452301u, b = Lanes{} + 0xefcdab89u, c = Lanes{} + 0x98badcfeu, d = Lanes{} + 0x10325476u;
    Lanes m[16];
    for (size_t block = 0; block + 1 < kMessageBlocks; ++block) {
        for (size_t w = 0; w < 16; ++w)
            OVAK_LOAD_LANES(m[w], p, block * 64 + w * 4);
        OVAK_MD5_BLOCK(m);
    }
    const size_t lastAt = (kMessageBlocks - 1) * 64;
    for (size_t w = 0; w < kLastBlockPayloadWords; ++w)
        OVAK_LOAD_LANES(m[w], p, lastAt + w * 4);
    const uint8_t* used[kLanes];
    for (size_t l = 0; l < kLanes; ++l)
        used[l] = inRecords[l] + kRecordUsedAt;
    OVAK_LOAD_LANES(m[kLastBlockPayloadWords], used, 0);
    m[kLastBlockPayloadWords + 1] = Lanes{} + 0x80u;
    for (size_t w = kLastBlockPayloadWords + 2; w < 16; ++w)
        m[w] = Lanes{};
    m[14] = Lanes{} + kMessageBits;
    OVAK_MD5_BLOCK(m);
    for (size_t l = 0; l < kLanes; ++l) {
        const uint32_t words[4] = {a[l], b[l], c[l], d[l]};
        std::memcpy(outDigests[l], words, 16);
    }
}

#undef OVAK_MD5_BLOCK
#undef OVAK_LOAD_LANES
#undef OVAK_MD5_I
#undef OVAK_MD5_H
#undef OVAK_MD5_G
#undef OVAK_MD5_F
#undef OVAK_MD5_STEP
#undef OVAK_ROTATE

void DigestEightPlain(const uint8_t* const* inRecords, uint8_t* const* outDigests)
{
    DigestBody<EightLanes, 8>(inRecords, outDigests);
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void DigestEightAVX2(const uint8_t* const* inRecords, uint8_t* const* outDigests)
{
    DigestBody<EightLanes, 8>(inRecords, outDigests);
}

[[gnu::target("avx2,avx512f,avx512vl")]] void DigestSixteenAVX512(const uint8_t* const* inRecords,
                                                                  uint8_t* const* outDigests)
{
    DigestBody<SixteenLanes, 16>(inRecords, outDigests);
}
#endif

// A digest function and how many records it takes at a time.
struct DigestLanesFunction {
    void (*fDigest)(const uint8_t* const*, uint8_t* const*);
    size_t fLanes;
};

// The widest function the processor runs, of at most inMaxLanes lanes
// (eight at the least).
DigestLanesFunction ChosenDigestFunction(size_t inMaxLanes)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (inMaxLanes >= 16 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl"))
        return {DigestSixteenAVX512, 16};
    if (__builtin_cpu_supports("avx2"))
        return {DigestEightAVX2, 8};
#endif
    (void)inMaxLanes;
    return {DigestEightPlain, 8};
}

}   // namespace

void DigestArchiveRecords(const uint8_t* const* inRecords, uint8_t* const* outDigests, size_t inCount,
                          size_t inMaxLanes)
{
    if constexpr (std::endian::native != std::endian::little) {
        // The lanes read the message words in the machine's order, MD5's is little-endian.
        for (size_t i = 0; i < inCount; ++i)
            VChecksumMD5::GetChecksumFromTwoRuns(inRecords[i] + kRecordPayloadAt, kRecordPayload,
                                                 inRecords[i] + kRecordUsedAt, 4, outDigests[i]);
        return;
    }
    static const DigestLanesFunction sWidest = ChosenDigestFunction(kMaxDigestLanes);
    static const DigestLanesFunction sEight = ChosenDigestFunction(8);
    const DigestLanesFunction& chosen = inMaxLanes >= sWidest.fLanes ? sWidest : sEight;
    for (size_t at = 0; at < inCount; at += chosen.fLanes) {
        const uint8_t* records[kMaxDigestLanes];
        uint8_t* digests[kMaxDigestLanes];
        // A last group of fewer than the lanes fills its lanes with its
        // first record, whose digest goes to a scratch place for those lanes.
        uint8_t scratch[16];
        for (size_t l = 0; l < chosen.fLanes; ++l) {
            const bool real = at + l < inCount;
            records[l] = real ? inRecords[at + l] : inRecords[at];
            digests[l] = real ? outDigests[at + l] : scratch;
        }
        chosen.fDigest(records, digests);
    }
}

}   // namespace ovak
