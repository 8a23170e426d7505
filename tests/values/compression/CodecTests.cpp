// The two byte codecs on their own: round trips, the exact LZ3A stream forms
// (stored copies, groups, the start string), and expanders that stay inside
// their buffers on streams that are not sound.
#include "values/VCompression.h"

#include "CompressionFixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace codectest;

namespace {

const std::string kStart = "123456789012345678";

std::vector<char> LZ3ACompress(const std::vector<char>& inData)
{
    std::vector<char> out(size_t(LZ3ACompressRoom(int32_t(inData.size()))));
    int32_t n = compLZ3A(inData.data(), out.data(), int32_t(inData.size()), 0);
    EXPECT_GE(n, 0);
    out.resize(size_t(n));
    return out;
}

std::vector<char> LZ3AExpand(const std::vector<char>& inStream, size_t inRoom, int32_t* outResult = nullptr)
{
    std::vector<char> out(inRoom + 1, char(0x5A));
    int32_t n = decompLZ3A(inStream.data(), out.data(), int32_t(inRoom), int32_t(inStream.size()));
    if (outResult != nullptr)
        *outResult = n;
    EXPECT_EQ(out[inRoom], char(0x5A)) << "wrote past its room";
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

std::vector<char> LZSSCompress(const std::vector<char>& inData)
{
    std::vector<char> out(size_t(ARCompacteRoom(int32_t(inData.size()))));
    int32_t n = ARCOMPACTE(inData.data(), out.data(), int32_t(inData.size()), 0);
    EXPECT_GT(n, 0);
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

std::vector<char> Repeat(const std::string& inPiece, int inTimes, const std::string& inTail = "")
{
    std::string s;
    for (int i = 0; i < inTimes; i++)
        s += inPiece;
    s += inTail;
    return std::vector<char>(s.begin(), s.end());
}

uint32_t Word(const std::vector<char>& inStream, size_t inAt)
{
    return uint32_t(uint8_t(inStream[inAt])) | (uint32_t(uint8_t(inStream[inAt + 1])) << 8);
}

}   // namespace

TEST(LZ3A, ShortInputsAreStoredCopies)
{
    std::vector<char> five = {'a', 'b', 'c', 'd', 'e'};
    std::vector<char> s5 = LZ3ACompress(five);
    ASSERT_EQ(s5.size(), 9u);
    EXPECT_EQ(std::vector<char>(s5.begin(), s5.begin() + 4), (std::vector<char>{1, 0, 0, 0}));
    EXPECT_EQ(std::vector<char>(s5.begin() + 4, s5.end()), five);

    // 4 + 2 + 1 bytes after the first literal already exceed 6.
    std::vector<char> six = {'a', 'b', 'c', 'd', 'e', 'f'};
    std::vector<char> s6 = LZ3ACompress(six);
    ASSERT_EQ(s6.size(), 10u);
    EXPECT_EQ(s6[0], 1);
    EXPECT_EQ(LZ3AExpand(s6, 6), six);

    std::vector<char> random = MakeRandom(5000);
    std::vector<char> sr = LZ3ACompress(random);
    EXPECT_EQ(sr.size(), 5004u);
    EXPECT_EQ(LZ3AExpand(sr, 5000), random);
}

TEST(LZ3A, RepeatedValueIsMostlyLongCopies)
{
    std::vector<char> data(1000, 'q');
    std::vector<char> s = LZ3ACompress(data);
    EXPECT_EQ(s[0], 0);
    EXPECT_LT(s.size(), 200u);
    EXPECT_EQ(LZ3AExpand(s, 1000), data);
}

TEST(LZ3A, StartStringAndGroupBoundaries)
{
    // An input of the start string is one copy from the start string itself.
    std::vector<char> one = Repeat(kStart, 1, "abcdefghij");
    std::vector<char> s1 = LZ3ACompress(one);
    ASSERT_GE(s1.size(), 8u);
    EXPECT_EQ(Word(s1, 4) & 1u, 1u);
    EXPECT_EQ(uint8_t(s1[6]) & 0x0F, 15);   // length 18
    EXPECT_EQ(LZ3AExpand(s1, one.size()), one);

    // 32 copies: two full groups and no empty third group.
    std::vector<char> thirtyTwo = Repeat(kStart, 32);
    std::vector<char> s32 = LZ3ACompress(thirtyTwo);
    EXPECT_EQ(s32.size(), size_t(4 + 2 * (2 + 16 * 2)));
    EXPECT_EQ(Word(s32, 4), 0xFFFFu);
    EXPECT_EQ(LZ3AExpand(s32, thirtyTwo.size()), thirtyTwo);

    // 16 copies and a 17th item, a literal: its last control word has bit 0
    // clear and the bits of the missing items set.
    std::vector<char> seventeen = Repeat(kStart, 16, "X");
    std::vector<char> s17 = LZ3ACompress(seventeen);
    ASSERT_EQ(s17.size(), size_t(4 + 2 + 32 + 2 + 1));
    EXPECT_EQ(Word(s17, 4 + 2 + 32), 0xFFFEu);
    EXPECT_EQ(s17.back(), 'X');
    EXPECT_EQ(LZ3AExpand(s17, seventeen.size()), seventeen);
}

TEST(LZ3A, RoundTripsText)
{
    for (size_t size : {size_t(7), size_t(100), size_t(289), size_t(32000), size_t(100000)}) {
        std::vector<char> text = MakeText(size, uint32_t(size));
        std::vector<char> s = LZ3ACompress(text);
        EXPECT_LE(s.size(), size + 4);
        EXPECT_EQ(LZ3AExpand(s, size), text) << size;
    }
}

TEST(LZ3A, ExpanderStaysInItsRoomAndStream)
{
    std::vector<char> text = MakeText(3000);
    std::vector<char> s = LZ3ACompress(text);
    ASSERT_EQ(s[0], 0);

    int32_t result = 0;
    LZ3AExpand(s, 1000, &result);   // the stream holds more than the room
    EXPECT_EQ(result, kCodecOutputFull);

    std::vector<char> cut(s.begin(), s.end() - 1);   // ends inside an item or early
    std::vector<char> produced = LZ3AExpand(cut, 3000, &result);
    EXPECT_NE(result, 3000);

    std::vector<char> stored = {1, 0, 0, 0, 'a', 'b', 'c'};
    LZ3AExpand(stored, 2, &result);
    EXPECT_EQ(result, kCodecOutputFull);
    LZ3AExpand(std::vector<char>{1, 0}, 10, &result);
    EXPECT_EQ(result, kCodecOutputFull);

    // Every copy item with the largest length, from any entry.
    std::vector<char> copies = {0, 0, 0, 0, char(0xFF), char(0xFF)};
    for (int i = 0; i < 16; i++) {
        copies.push_back(char(0xFF));
        copies.push_back(char(i * 17));
    }
    std::vector<char> out = LZ3AExpand(copies, 16 * 18, &result);
    EXPECT_EQ(result, 16 * 18);
}

TEST(LZSS, RoundTripsTextRandomAndRuns)
{
    struct Case {
        const char* name;
        std::vector<char> data;
    };
    std::vector<Case> cases = {
        {"one byte", {'z'}},
        {"short text", MakeText(300)},
        {"text block", MakeText(32000)},
        {"long text across window slides", MakeText(70000, 3)},
        {"random", MakeRandom(32000)},
        {"single repeated byte", std::vector<char>(32000, '\x07')},
        {"two alternating runs", Repeat(std::string(300, 'a') + std::string(700, 'b'), 40)},
    };
    for (const Case& c : cases) {
        std::vector<char> s = LZSSCompress(c.data);
        ASSERT_LE(s.size(), size_t(ARCompacteRoom(int32_t(c.data.size())))) << c.name;
        std::vector<char> out(c.data.size() + 1, char(0x5A));
        int32_t n = ARDECOMPACTE(s.data(), out.data(), int32_t(c.data.size()), int32_t(s.size()));
        EXPECT_EQ(n, int32_t(c.data.size())) << c.name;
        EXPECT_EQ(out.back(), char(0x5A)) << c.name;
        out.pop_back();
        EXPECT_EQ(out, c.data) << c.name;
    }
}

TEST(LZSS, SingleSymbolBlocksUseTheShortTableForm)
{
    // A run of one byte codes as that literal and matches: a block whose
    // character code has one or two symbols, and a tiny stream.
    std::vector<char> s = LZSSCompress(std::vector<char>(1000, 'A'));
    EXPECT_LT(s.size(), 40u);
    std::vector<char> one = LZSSCompress({'A', 'A'});
    // 16-bit count 2, then 0 and 0 in 5 bits, 0 and 'A' in 9 bits.
    ASSERT_GE(one.size(), 4u);
    EXPECT_EQ(uint8_t(one[0]), 0);
    EXPECT_EQ(uint8_t(one[1]), 2);
    EXPECT_EQ(uint8_t(one[2]), 0);
}

TEST(LZSS, AskingMoreThanTheStreamHoldsStillProducesTheCount)
{
    std::vector<char> data = MakeText(5000);
    std::vector<char> s = LZSSCompress(data);
    std::vector<char> out(9000);
    int32_t n = ARDECOMPACTE(s.data(), out.data(), 9000, int32_t(s.size()));
    EXPECT_EQ(n, 9000);
    EXPECT_EQ(std::vector<char>(out.begin(), out.begin() + 5000), data);
}

TEST(LZSS, BadTablesStopShortOfTheCount)
{
    // A block whose code-length table is all 7s cannot fill the code space.
    std::vector<char> bad = {0, 10, char(0x9F), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF)};
    std::vector<char> out(100, 0);
    EXPECT_LT(ARDECOMPACTE(bad.data(), out.data(), 100, int32_t(bad.size())), 100);

    // A damaged stream never runs past its output, whatever it names.
    std::vector<char> text = MakeText(20000);
    std::vector<char> s = LZSSCompress(text);
    for (size_t at = 0; at < s.size(); at += 97) {
        std::vector<char> damaged = s;
        damaged[at] = char(damaged[at] ^ 0x5B);
        std::vector<char> buf(20001, char(0x5A));
        int32_t n = ARDECOMPACTE(damaged.data(), buf.data(), 20000, int32_t(damaged.size()));
        EXPECT_LE(n, 20000);
        EXPECT_EQ(buf[20000], char(0x5A));
    }
}

TEST(LZSS, OneSymbolBlocksAfterAFullBufferKeepTheirBits)
{
    // Blocks whose tables name one symbol read codes of no bits. With these
    // header sizes the second block's first code comes right after a refill
    // that fills all 64 bits of the reader: the third block must still be read
    // from the bits that follow, not from a buffer emptied by the mask.
    std::vector<uint8_t> bytes;
    uint64_t acc = 0;
    int bits = 0;
    auto put = [&](uint32_t inValue, int inBits) {
        for (int i = inBits - 1; i >= 0; --i) {
            acc = (acc << 1) | ((inValue >> i) & 1);
            if (++bits == 8) {
                bytes.push_back(uint8_t(acc));
                acc = 0;
                bits = 0;
            }
        }
    };
    auto block = [&](uint32_t inCount, uint32_t inSymbol) {
        put(inCount, 16);
        put(0, 5), put(0, 5);         // the length-code table: one symbol
        put(0, 9), put(inSymbol, 9);  // the symbol table: one symbol
        put(0, 4), put(0, 4);         // the distance table: one symbol
    };
    block(1, 'A');
    block(3, 'B');
    block(2, 'C');
    put(0, 8 - bits);
    std::vector<char> out(6, 0);
    ASSERT_EQ(ARDECOMPACTE(reinterpret_cast<const char*>(bytes.data()), out.data(), 6, int32_t(bytes.size())), 6);
    EXPECT_EQ(std::string(out.begin(), out.end()), "ABBBCC");
}

namespace {

// FNV-1a over a stream: a stand-in for the stream's exact bytes.
uint64_t Digest(const std::vector<char>& inBytes)
{
    uint64_t h = 14695981039346656037ull;
    for (char c : inBytes)
        h = (h ^ uint8_t(c)) * 1099511628211ull;
    return h;
}

// Pieces of a small pool of random strings, cut at every length from 1 to
// 24 and now and then with one byte changed: copies of every length, ties
// between the ways of a set, and matches that end at any byte of a word.
std::vector<char> MakePieces(size_t inSize, uint32_t inSeed)
{
    std::mt19937 rng(inSeed);
    std::vector<std::vector<char>> pool(16, std::vector<char>(24));
    for (auto& piece : pool)
        for (char& c : piece)
            c = char('a' + rng() % 6);
    std::vector<char> out;
    while (out.size() < inSize) {
        const std::vector<char>& piece = pool[rng() % pool.size()];
        const size_t length = 1 + rng() % 24;
        const size_t from = out.size();
        out.insert(out.end(), piece.begin(), piece.begin() + std::ptrdiff_t(length));
        if (rng() % 4 == 0)
            out[from + rng() % length] ^= char(1 + rng() % 3);
    }
    out.resize(inSize);
    return out;
}

// Text and random bytes by turns of 4 KiB, as in a folder of resources.
std::vector<char> MakeMixed(size_t inSize)
{
    std::vector<char> text = MakeText(inSize, 3);
    std::vector<char> random = MakeRandom(inSize, 5);
    std::vector<char> out(inSize);
    for (size_t i = 0; i < inSize; i++)
        out[i] = ((i >> 12) & 1) ? random[i] : text[i];
    return out;
}

}   // namespace

// Other installations expand these streams: the compressor's output for a
// given input never changes. The digests were taken from the first form of
// the compressor; a faster search must find the same copies.
TEST(LZ3A, StreamsKeepTheirExactBytes)
{
    struct Case {
        const char* fName;
        std::vector<char> fData;
        uint64_t fDigest;
    };
    const Case cases[] = {
        {"text 32K", MakeText(32768, 1), 0x843c073b53f37b6eull},
        {"random 32K", MakeRandom(32768, 2), 0xcc0924983f9ec980ull},
        {"mixed 32K", MakeMixed(32768), 0xc8d59719c7be338aull},
        {"pieces 32K", MakePieces(32768, 4), 0x44ae9a50a5cba59bull},
        {"pieces 100K", MakePieces(100000, 9), 0x0f6d733d1f9d9878ull},
        {"runs", Repeat("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", 300, "aaa"), 0xa4c0c00b02b6067eull},
        {"pieces 18", MakePieces(18, 6), 0x37a7e1571c29d94full},
        {"pieces 19", MakePieces(19, 6), 0xbc1d1104db1c025eull},
        {"pieces 287", MakePieces(287, 8), 0x59dedbe53be2041aull},
        {"pieces 288", MakePieces(288, 8), 0xe92f1d6e2b42461bull},
        {"pieces 289", MakePieces(289, 8), 0x1bde0141dc7d32c1ull},
        {"pieces 305", MakePieces(305, 8), 0x482489c2cafa00a0ull},
    };
    for (const Case& c : cases) {
        const std::vector<char> stream = LZ3ACompress(c.fData);
        EXPECT_EQ(Digest(stream), c.fDigest) << c.fName;
        EXPECT_EQ(LZ3AExpand(stream, c.fData.size()), c.fData) << c.fName;
    }
}
