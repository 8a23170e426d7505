// The "DiZe" container: byte-exact round trips with both methods, the block
// layout, the checksum, and the error codes for every refused handle.
#include "values/VBlobContainer.h"

#include "CompressionFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace codectest;

namespace {

// Reads a big-endian number. The bytes are taken as unsigned because a negative char would spread
// its sign bits over the higher bytes. The bounds are the caller's duty: inAt + 4 must not pass
// the end.
uint32_t BE32(const std::vector<char>& inBytes, size_t inAt)
{
    const uint8_t* b = reinterpret_cast<const uint8_t*>(inBytes.data() + inAt);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

struct BlockInfo {
    // Count of data bytes after the 16-byte block header, as held in the container.
    uint32_t stored;
    // 1 when the block's data is compressed, 0 when it is kept as it was.
    uint32_t flag;
};

// Walks the container from the first block, behind the 12-byte container header. Each block has a
// 16-byte header, with the stored length at offset 0 and the flag at offset 12, followed by the
// data.
std::vector<BlockInfo> Blocks(const std::vector<char>& inContainer)
{
    std::vector<BlockInfo> blocks;
    size_t at = 12;
    // A whole block header must remain, which keeps both BE32 reads inside the vector.
    while (at + 16 <= inContainer.size()) {
        BlockInfo b{BE32(inContainer, at), BE32(inContainer, at + 12)};
        blocks.push_back(b);
        at += 16 + b.stored;
    }
    // Leftover bytes, or a stored length that runs past the end, leave the position unequal to the
    // size. The failure is recorded, but the list is still returned.
    EXPECT_EQ(at, inContainer.size());
    return blocks;
}

}   // namespace

TEST(ChecksumPacket, KnownValues)
{
    struct Case {
        std::string data;
        uint32_t seed;
        uint32_t sum;
    };
    // The sums agree with xor followed by a rotation left by one bit, over big-endian groups of
    // four bytes and then over single leftover bytes. "abcd" is 0x61626364, which rotates to
    // 0xC2C4C6C8; xor with 'e' (0x65) gives 0xC2C4C6AD, which rotates to 0x85898D5B. With no data
    // the seed comes back unchanged.
    const Case cases[] = {
        {"abc", 0, 0x246u},
        {"abcd", 0, 0xC2C4C6C8u},
        {"abcde", 0, 0x85898D5Bu},
        {"", 0, 0u},
        {"", 0x12345678u, 0x12345678u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChecksumPacket(c.seed, c.data.data(), int32_t(c.data.size())), c.sum) << c.data;
}

TEST(BlobContainer, RoundTripsBothMethodsOnTextAndRandom)
{
    struct Case {
        const char* name;
        std::vector<char> data;
    };
    // 255 bytes is the shortest input accepted; CompressionRefusals shows 254 being turned down.
    const Case cases[] = {
        {"text", MakeText(100000)},
        {"random", MakeRandom(70000)},
        {"smallest", MakeText(255)},
    };
    for (short method : {short(1), short(2)}) {
        for (const Case& c : cases) {
            StHandle h(MakeHandle(c.data));
            // The handle is rewritten in place, and the result is the size of the whole container,
            // headers included. Refusals come back as other values, so the assertion stops the
            // test before a header is read that may not exist.
            int32_t packed = CompacteHandle(method, h.fHandle);
            ASSERT_GT(packed, 0) << c.name;
            EXPECT_EQ(packed, GetHandleSize(h.fHandle));

            // Starting at -1 means an output that is never written cannot pass.
            int m = -1, compressedSize = -1, uncompressedSize = -1;
            EXPECT_EQ(GetVarudeInfo(h.fHandle, &m, &compressedSize, &uncompressedSize), int32_t(c.data.size()));
            EXPECT_EQ(m, method) << c.name;
            EXPECT_EQ(compressedSize, packed);
            EXPECT_EQ(uncompressedSize, int32_t(c.data.size()));
            std::vector<char> container = HandleBytes(h.fHandle);
            EXPECT_EQ(std::string(container.data(), 8), method == 2 ? "DiZeLZ3a" : "DiZeLZSS");

            EXPECT_EQ(DeCompacteHandle(h.fHandle), int32_t(c.data.size())) << c.name;
            EXPECT_EQ(HandleBytes(h.fHandle), c.data) << c.name;
        }
    }
}

TEST(BlobContainer, BlockLayout)
{
    // Text shrinks: compressed blocks, and no empty block after a full one.
    StHandle exact(MakeHandle(MakeText(32000)));
    // 32000 bytes fill exactly one block, so a packer that closes with an empty block would show
    // two here.
    ASSERT_GT(CompacteHandle(1, exact.fHandle), 0);
    std::vector<BlockInfo> b1 = Blocks(HandleBytes(exact.fHandle));
    ASSERT_EQ(b1.size(), 1u);
    EXPECT_EQ(b1[0].flag, 1u);

    // Random bytes are stored: the container is 12 + 16 per block longer.
    std::vector<char> random = MakeRandom(64001);
    for (short method : {short(1), short(2)}) {
        StHandle h(MakeHandle(random));
        // 64001 bytes split into 32000 + 32000 + 1. With 12 bytes of container header and three
        // block headers of 16, the total is 64061.
        EXPECT_EQ(CompacteHandle(method, h.fHandle), 64001 + 12 + 3 * 16);
        std::vector<BlockInfo> b = Blocks(HandleBytes(h.fHandle));
        ASSERT_EQ(b.size(), 3u);
        EXPECT_EQ(b[0].stored, 32000u);
        EXPECT_EQ(b[1].stored, 32000u);
        EXPECT_EQ(b[2].stored, 1u);
        for (const BlockInfo& info : b)
            EXPECT_EQ(info.flag, 0u);
        EXPECT_EQ(DeCompacteHandle(h.fHandle), 64001);
        EXPECT_EQ(HandleBytes(h.fHandle), random);
    }

    // Stored and compressed blocks mixed: random, then text, then random.
    std::vector<char> mixed = MakeRandom(32000, 1);
    // The input is 92000 bytes, and its parts do not line up with the blocks: the second block is
    // all text, while the third holds the last 8000 bytes of text and 20000 random ones. Only the
    // first two flags are therefore checked.
    std::vector<char> text = MakeText(40000);
    std::vector<char> tail = MakeRandom(20000, 2);
    mixed.insert(mixed.end(), text.begin(), text.end());
    mixed.insert(mixed.end(), tail.begin(), tail.end());
    for (short method : {short(1), short(2)}) {
        StHandle h(MakeHandle(mixed));
        ASSERT_GT(CompacteHandle(method, h.fHandle), 0);
        std::vector<BlockInfo> b = Blocks(HandleBytes(h.fHandle));
        ASSERT_EQ(b.size(), 3u);
        EXPECT_EQ(b[0].flag, 0u);
        EXPECT_EQ(b[1].flag, 1u);
        EXPECT_EQ(DeCompacteHandle(h.fHandle), int32_t(mixed.size()));
        EXPECT_EQ(HandleBytes(h.fHandle), mixed);
    }
}

TEST(BlobContainer, CompressionRefusals)
{
    EXPECT_EQ(CompacteHandle(1, nullptr), 0);

    std::vector<char> small = MakeText(254);
    StHandle h254(MakeHandle(small));
    EXPECT_EQ(CompacteHandle(1, h254.fHandle), kBlobTooSmall);
    EXPECT_EQ(HandleBytes(h254.fHandle), small);

    // Only the first four bytes imitate a container; what follows is ordinary text. The mark alone
    // is enough for the refusal.
    std::vector<char> already = MakeText(1000);
    std::memcpy(already.data(), "DiZe", 4);
    StHandle hd(MakeHandle(already));
    EXPECT_EQ(CompacteHandle(2, hd.fHandle), kBlobAlreadyCompressed);
    EXPECT_EQ(HandleBytes(hd.fHandle), already);

    std::vector<char> text = MakeText(5000);
    StHandle hm(MakeHandle(text));
    // Armed only after MakeHandle, whose own allocation would otherwise use up the failure.
    // Setting it back to 0 keeps it from reaching later allocations.
    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(CompacteHandle(1, hm.fHandle), kMacMemFullErr);
    MacHandle_FailNextAllocations(0);
    EXPECT_EQ(HandleBytes(hm.fHandle), text);
}

TEST(BlobContainer, ExpansionRefusals)
{
    EXPECT_EQ(DeCompacteHandle(nullptr), 0);
    // Starting at 9 lets the zero sum show that the outputs are cleared even for a null handle.
    int m = 9, c = 9, u = 9;
    EXPECT_EQ(GetVarudeInfo(nullptr, &m, &c, &u), 0);
    EXPECT_EQ(m + c + u, 0);

    // 28 bytes are the container header plus one block header, with no data. The size field at
    // bytes 8 to 11 is zero here, so the 28 reported as the uncompressed size is the handle's own
    // size, and method 0 means it was not taken as compressed.
    std::vector<char> header28(28, 0);
    std::memcpy(header28.data(), "DiZeLZSS", 8);
    StHandle h28(MakeHandle(header28));
    EXPECT_EQ(GetVarudeInfo(h28.fHandle, &m, &c, &u), 28);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(c, 28);
    EXPECT_EQ(u, 28);

    std::vector<char> header27(header28.begin(), header28.end() - 1);
    StHandle h27(MakeHandle(header27));
    EXPECT_EQ(DeCompacteHandle(h27.fHandle), kBlobNotAContainer);
    EXPECT_EQ(HandleBytes(h27.fHandle), header27);

    std::vector<char> plain = MakeText(1000);
    StHandle hp(MakeHandle(plain));
    EXPECT_EQ(DeCompacteHandle(hp.fHandle), kBlobNotAContainer);

    StHandle hu(MakeHandle(MakeText(2000)));
    ASSERT_GT(CompacteHandle(1, hu.fHandle), 0);
    // Overwrites the method part of the mark and leaves "DiZe" in place. The handle still counts
    // as a container, so the error is the unknown method, and GetVarudeInfo still gives the
    // original 2000 bytes.
    std::memcpy(*hu.fHandle + 4, "ABCD", 4);
    std::vector<char> unknown = HandleBytes(hu.fHandle);
    EXPECT_EQ(DeCompacteHandle(hu.fHandle), kBlobUnknownMethod);
    EXPECT_EQ(HandleBytes(hu.fHandle), unknown);
    EXPECT_EQ(GetVarudeInfo(hu.fHandle, &m, &c, &u), 2000);
    EXPECT_EQ(m, 0);
}

TEST(BlobContainer, DamageIsRefused)
{
    std::vector<char> text = MakeText(40000);
    std::vector<char> random = MakeRandom(1000);
    struct Case {
        const char* name;
        const std::vector<char>* data;
        short method;
        size_t offset;      // of the byte changed, from the start of the first block
        int32_t expected;
        bool lengthDamage;   // refused before the handle is resized
    };
    // Offsets count from the block header, so 16 + 40 lies in the data. Flipping 0x40 in byte 2 of
    // the big-endian stored length changes it by 0x4000, or 16384; in byte 0 it adds 0x40000000,
    // far past the end.
    const Case cases[] = {
        {"compressed data byte LZSS", &text, 1, 16 + 40, kBlobDamagedBlock, false},
        {"compressed data byte LZ3a", &text, 2, 16 + 40, kBlobDamagedBlock, false},
        {"stored data byte", &random, 1, 16 + 500, kBlobDamagedBlock, false},
        {"uncompressed checksum of a compressed block", &text, 1, 4, kBlobBadExpansion, false},
        {"uncompressed checksum of a compressed block LZ3a", &text, 2, 7, kBlobBadExpansion, false},
        {"stored length of the first block", &text, 1, 2, kBlobDamagedBlock, true},
        {"stored length past the end", &random, 2, 0, kBlobDamagedBlock, true},
    };
    for (const Case& c : cases) {
        StHandle h(MakeHandle(*c.data));
        ASSERT_GT(CompacteHandle(c.method, h.fHandle), 0);
        (*h.fHandle)[12 + c.offset] ^= 0x40;
        // Taken after the byte is changed, since a refusal must leave the damaged container as it
        // stood.
        std::vector<char> damaged = HandleBytes(h.fHandle);
        EXPECT_EQ(DeCompacteHandle(h.fHandle), c.expected) << c.name;
        // Length damage is found before resizing, so every byte must survive. In the other cases
        // the handle already has its expanded size when the error is returned, and only that size
        // is checked.
        if (c.lengthDamage) {
            EXPECT_EQ(HandleBytes(h.fHandle), damaged) << c.name;
        } else {
            EXPECT_EQ(GetHandleSize(h.fHandle), int32_t(c.data->size())) << c.name;
        }
    }

    // A size claim that its blocks cannot cover is refused before resizing.
    StHandle big(MakeHandle(MakeText(3000)));
    ASSERT_GT(CompacteHandle(1, big.fHandle), 0);
    std::vector<char> before = HandleBytes(big.fHandle);
    (*big.fHandle)[8] = 0x7F;
    // The size field now claims 0x7F000BB8 bytes, over two billion, with blocks for only 3000.
    EXPECT_EQ(DeCompacteHandle(big.fHandle), kBlobDamagedBlock);
    EXPECT_EQ(GetHandleSize(big.fHandle), int32_t(before.size()));
    // Three blocks claimed, one there: refused before the handle grows.
    std::memcpy(*big.fHandle, before.data(), 12);
    (*big.fHandle)[9] = 0x01;
    (*big.fHandle)[10] = 0x11;
    (*big.fHandle)[11] = 0x70;   // 70000 bytes
    // The header was restored first, so byte 8 is zero again and the field reads 0x00011170, which
    // is 70000. At 32000 bytes a block that needs three blocks.
    EXPECT_EQ(DeCompacteHandle(big.fHandle), kBlobDamagedBlock);
    EXPECT_EQ(GetHandleSize(big.fHandle), int32_t(before.size()));
    (*big.fHandle)[8] = char(0x80);   // negative
    EXPECT_EQ(DeCompacteHandle(big.fHandle), kBlobDamagedBlock);
}

TEST(BlobContainer, ExpansionMemoryFailureKeepsTheContainer)
{
    StHandle h(MakeHandle(MakeText(50000)));
    ASSERT_GT(CompacteHandle(2, h.fHandle), 0);
    std::vector<char> container = HandleBytes(h.fHandle);
    // Armed after packing, so the failure falls on the allocation made for expanding. The
    // container must then remain byte for byte, as it is the only copy of the data.
    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(DeCompacteHandle(h.fHandle), kMacMemFullErr);
    MacHandle_FailNextAllocations(0);
    EXPECT_EQ(HandleBytes(h.fHandle), container);
}
