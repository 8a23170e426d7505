// The filters one at a time over memory: block layouts, exact multiples,
// repair of one damaged record, refusal of damage beyond repair, and
// sizes read back out of bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "maintenance/archive/VArchiveErrors.h"
#include "maintenance/archive/VArchiveFilters.h"
#include "maintenance/archive/detail/VArchiveRecordDigests.h"
#include "platform/core/VChecksum.h"
#include "values/VCompression.h"
#include "tests/maintenance/support/RandomBytes.h"

using namespace ovak;
using maintenancetest::RandomBytes;

namespace {

// The kinds the helpers below can build. A test picks one, Encode and Decode each put that filter
// over a memory stream through Make, so both directions run with the same settings.
enum Kind { kCompressLZ3A, kCompressAR, kRedundancy, kInterlacing };

// Fixes the settings the tests count on: compression methods 1 and 2 with checksums, three data
// records per redundancy group, and interlacing step 2. The filter writes to or reads from
// inLower, which has to outlive it.
std::unique_ptr<VArchiveFilter> Make(Kind inKind, VStream* inLower)
{
    switch (inKind) {
        case kCompressLZ3A:
            return std::make_unique<VCompressStream>(inLower, false, 1, true);
        case kCompressAR:
            return std::make_unique<VCompressStream>(inLower, false, 2, true);
        case kRedundancy:
            return std::make_unique<VRedundancyStream>(inLower, 3);
        case kInterlacing:
            return std::make_unique<VInterlacingStream>(inLower, 2);
    }
    return nullptr;
}

// Runs the data through one filter and returns the bytes it left in memory. They are copied after
// CloseWriting, when a last block or group that is only partly filled has been written too. The
// checks are EXPECT because ASSERT needs a function returning void.
std::string Encode(Kind inKind, const std::string& inData)
{
    VPtrStream memory;
    auto filter = Make(inKind, &memory);
    EXPECT_EQ(filter->OpenWriting(), VE_OK);
    EXPECT_EQ(filter->PutData(inData.data(), inData.size()), VE_OK);
    EXPECT_EQ(filter->CloseWriting(), VE_OK);
    return std::string(static_cast<const char*>(memory.GetDataPtr()), memory.GetDataSize());
}

// Asks for inSize bytes and returns the first error, of opening or of reading. outData is cut to
// what really arrived, so a failed read may leave a part there; when opening fails it keeps its
// former content.
VError Decode(Kind inKind, const std::string& inBytes, size_t inSize, std::string& outData)
{
    VConstPtrStream memory(inBytes.data(), inBytes.size());
    auto filter = Make(inKind, &memory);
    if (VError err = filter->OpenReading(); err != VE_OK)
        return err;
    outData.assign(inSize, '\0');
    VSize got = 0;
    VError err = filter->GetData(outData.data(), inSize, &got);
    outData.resize(got);
    (void)filter->CloseReading();
    return err;
}

// Reads a word in the machine's own byte order, which is the order the filters write when no swap
// is asked for. The copy allows an unaligned offset; the caller must leave four bytes after
// inOffset.
uint32_t U32(const std::string& inBytes, size_t inOffset)
{
    uint32_t v;
    std::memcpy(&v, inBytes.data() + inOffset, 4);
    return v;
}

}   // namespace

TEST(ArchiveFilters, EveryFilterReadsBackEdgeSizes)
{
    // Sizes at the edges of each layout: 2024 fills one record, 2024 * 3 one group, 2048 * 7 one
    // interlacing block, 32768 one compression block. One byte more starts the next unit, and
    // 100000 is three compression blocks and 1696 bytes.
    const size_t sizes[] = {1, 2024, 2024 * 3, 2024 * 3 + 1, 2048 * 7, 2048 * 7 * 2, 32768, 32769, 100000};
    for (Kind kind : {kCompressLZ3A, kCompressAR, kRedundancy, kInterlacing})
        for (size_t size : sizes) {
            SCOPED_TRACE(::testing::Message() << "filter " << kind << " size " << size);
            // Odd sizes get random bytes, even ones a run of one letter, so the compressors meet
            // both data they must store raw and data they can shrink.
            std::string data = size % 2 ? RandomBytes(size, uint32_t(size)) : std::string(size, 'z');
            std::string encoded = Encode(kind, data);
            std::string back;
            ASSERT_EQ(Decode(kind, encoded, data.size(), back), VE_OK);
            EXPECT_EQ(back, data);
        }
}

TEST(ArchiveFilters, CompressionBlockLayout)
{
    // An empty input writes no block; 32,768 bytes make one full block.
    EXPECT_EQ(Encode(kCompressLZ3A, std::string()).size(), 0u);
    std::string text(32768, 'a');
    std::string one = Encode(kCompressLZ3A, text);
    // A block starts with four words: tag at 0, method at 4, stored size at 8, raw size at 12. Two
    // 16-byte digests follow, so the payload starts at 48.
    EXPECT_EQ(U32(one, 0), ArchiveTag("Comp"));
    EXPECT_EQ(U32(one, 4), 1u);
    EXPECT_EQ(U32(one, 12), 32768u);
    // Strictly less, because a stored size equal to the raw size is how a block kept raw looks.
    EXPECT_LT(U32(one, 8), 32768u);
    EXPECT_EQ(one.size(), 48u + U32(one, 8));

    // Random bytes are stored: stored size = raw size, the raw MD5 twice.
    std::string random = RandomBytes(5000, 7);
    std::string stored = Encode(kCompressAR, random);
    EXPECT_EQ(U32(stored, 4), 2u);
    EXPECT_EQ(U32(stored, 8), 5000u);
    EXPECT_EQ(U32(stored, 12), 5000u);
    // The digest at 16 is of the raw bytes, the one at 32 of the payload. For a stored block these
    // are the same bytes.
    EXPECT_EQ(stored.substr(16, 16), stored.substr(32, 16));
    EXPECT_EQ(stored.substr(48), random);
}

// Each block is its header words in the lower stream's byte order, the two
// digests when the stream has checksums, and the codec's output or the raw
// bytes; blocks of text and of random bytes by turns, in both byte orders.
TEST(ArchiveFilters, CompressedBlocksAreHeaderDigestsAndPayload)
{
    std::string data;
    for (int block = 0; block < 4; ++block) {
        // Blocks 1 and 3 are random and already full, so the loop below adds nothing to them;
        // blocks 0 and 2 are filled with text and cut to 32768.
        std::string part = block % 2 ? RandomBytes(32768, uint32_t(block)) : std::string();
        for (int i = 0; part.size() < 32768; ++i)
            part += "field " + std::to_string(i % 97) + " of the table ";
        data += part.substr(0, 32768);
    }
    // 64 bytes as a fifth block. The phrase is there twice so that even this short block can
    // shrink, as the check on kept below expects of even blocks.
    data += "the last bytes of a short block, the last bytes of a short block";
    for (bool swapped : {false, true})
        for (bool checksums : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "swapped " << swapped << " checksums " << checksums);
            VPtrStream memory;
            memory.SetNeedSwap(swapped);
            VCompressStream filter(&memory, false, 1, checksums);
            ASSERT_EQ(filter.OpenWriting(), VE_OK);
            for (size_t at = 0; at < data.size(); at += 1000)   // writes that straddle the blocks
                ASSERT_EQ(filter.PutData(data.data() + at, std::min<size_t>(1000, data.size() - at)), VE_OK);
            ASSERT_EQ(filter.CloseWriting(), VE_OK);
            const std::string written(static_cast<const char*>(memory.GetDataPtr()), memory.GetDataSize());

            std::string expected;
            // Only the header words are turned round for a swapped stream; the digests and the
            // payload are appended as they are in both orders.
            auto word = [&](uint32_t inValue) {
                if (swapped)
                    inValue = __builtin_bswap32(inValue);
                expected.append(reinterpret_cast<const char*>(&inValue), 4);
            };
            for (size_t at = 0; at < data.size(); at += 32768) {
                const std::string raw = data.substr(at, 32768);
                std::string codec(size_t(LZ3ACompressRoom(int32_t(raw.size()))), '\0');
                const int32_t n = compLZ3A(raw.data(), codec.data(), int32_t(raw.size()), 0);
                // The raw bytes are kept when the codec gives nothing, does not get shorter, or
                // starts its output with 1. For a full block a result of 32768 bytes is kept raw,
                // while 32767 not starting with 1 is used.
                const bool kept = n <= 0 || n >= int32_t(raw.size()) || codec[0] == 1;
                const std::string payload = kept ? raw : codec.substr(0, size_t(n));
                // Checks the input rather than the filter: blocks 0, 2 and 4 must compress and 1
                // and 3 must not, or the comparison would no longer cover both kinds of payload.
                EXPECT_EQ(kept, at / 32768 % 2 == 1) << at;
                word(ArchiveTag("Comp"));
                // Without digests the method word is 1 with 0x100 added, and the payload follows
                // the four words directly, at 16 instead of 48.
                word(checksums ? 1u : 0x101u);
                word(uint32_t(payload.size()));
                word(uint32_t(raw.size()));
                if (checksums) {
                    uint8_t digest[16];
                    VChecksumMD5::GetChecksumFromBytes(raw.data(), raw.size(), digest);
                    expected.append(reinterpret_cast<const char*>(digest), 16);
                    VChecksumMD5::GetChecksumFromBytes(payload.data(), payload.size(), digest);
                    expected.append(reinterpret_cast<const char*>(digest), 16);
                }
                expected += payload;
            }
            // Compared as a bool, since EXPECT_EQ would print both long binary strings on a
            // mismatch.
            EXPECT_TRUE(written == expected);
            std::string back;
            VConstPtrStream input(written.data(), written.size());
            // Neither the input stream nor the reader is told about the swap. In the swapped
            // rounds the byte order has to be found from the written bytes themselves.
            VCompressStream reader(&input, false, 1, checksums);
            ASSERT_EQ(reader.OpenReading(), VE_OK);
            back.assign(data.size(), '\0');
            EXPECT_EQ(reader.GetData(back.data(), back.size()), VE_OK);
            EXPECT_TRUE(back == data);
        }
}

TEST(ArchiveFilters, CompressionRefusesDamageAndOversizedBlocks)
{
    std::string text(20000, 'q');
    std::string encoded = Encode(kCompressLZ3A, text);
    std::string back;
    // Each row overwrites one header word of a sound block, except the last, which only marks the
    // first payload byte by its offset; its value is not used.
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    } cases[] = {{"tag", 0, 0x12345678},
                 {"method", 4, 7},
                 {"stored size past the buffer", 8, 70000},
                 {"raw size past the block", 12, 40000},
                 {"payload byte", 48, 0xFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = encoded;
        // A flipped byte is sure to differ from the original, which an overwritten one might not.
        // The header stays sound, so the damage shows only in the payload.
        if (c.offset == 48)
            bad[48] = char(bad[48] ^ 0x5A);
        else
            std::memcpy(bad.data() + c.offset, &c.value, 4);
        EXPECT_EQ(Decode(kCompressLZ3A, bad, text.size(), back), VE_ARCHIVE_FORMAT);
    }
    // Cut inside a block header: the end of the data.
    EXPECT_EQ(Decode(kCompressLZ3A, encoded.substr(0, 10), text.size(), back), VE_STREAM_EOF);
}

TEST(ArchiveFilters, RedundancyRepairsOneRecordAndRefusesTwo)
{
    std::string data = RandomBytes(2024 * 3 * 2 + 500, 11);   // two full groups and a partial one
    std::string encoded = Encode(kRedundancy, data);
    // The group tag, then three data records and one parity record of 2048 bytes: 8196 in all. A
    // record is its tag, its used count at 4, 2024 payload bytes at 8 and a 16-byte digest.
    const size_t group = 4 + 2048 * 4;
    ASSERT_EQ(encoded.size(), group * 3);
    EXPECT_EQ(U32(encoded, 0), ArchiveTag("RDCY"));
    EXPECT_EQ(U32(encoded, 4), ArchiveTag("SCB2"));
    EXPECT_EQ(U32(encoded, 8), 2024u);
    // The last group: the 500 bytes, then records with used count 0.
    EXPECT_EQ(U32(encoded, 2 * group + 8), 500u);
    // Past the last group's tag and its first record, then past the second record's tag. A partial
    // group is still written at full length, which is why the size above is exactly three groups.
    EXPECT_EQ(U32(encoded, 2 * group + 4 + 2048 + 4), 0u);

    std::string back;
    for (size_t record : {0, 1, 2}) {
        SCOPED_TRACE(record);
        std::string damaged = encoded;
        damaged[group + 4 + record * 2048 + 100] ^= 0x01;   // payload
        // The two damages are in different groups, so each group has one bad record and can be
        // repaired. A little-endian 2024 becomes 18408 here, so the count has to come back from
        // the parity as well as the payload.
        damaged[4 + record * 2048 + 5] ^= 0x40;             // used count
        ASSERT_EQ(Decode(kRedundancy, damaged, data.size(), back), VE_OK);
        EXPECT_EQ(back, data);
    }
    // Both in the first group: one XOR parity can give back one missing record, not two.
    std::string twice = encoded;
    twice[4 + 100] ^= 0x01;
    twice[4 + 2048 + 100] ^= 0x01;
    EXPECT_EQ(Decode(kRedundancy, twice, data.size(), back), VE_ARCHIVE_FORMAT);
    // A damaged parity record is not used to rebuild a damaged record; alone,
    // it does not keep the group's sound records from being read.
    std::string parityToo = encoded;
    parityToo[4 + 100] ^= 0x01;
    // The parity record is the fourth of the group, hence 3 * 2048.
    parityToo[4 + 3 * 2048 + 100] ^= 0x01;
    EXPECT_EQ(Decode(kRedundancy, parityToo, data.size(), back), VE_ARCHIVE_FORMAT);
    std::string parityOnly = encoded;
    parityOnly[4 + 3 * 2048 + 100] ^= 0x01;
    ASSERT_EQ(Decode(kRedundancy, parityOnly, data.size(), back), VE_OK);
    EXPECT_EQ(back, data);
    // A group cut short ends with the end of the data.
    EXPECT_EQ(Decode(kRedundancy, encoded.substr(0, group - 1), data.size(), back), VE_STREAM_EOF);
}

TEST(ArchiveFilters, InterlacingPlacesSlotsAndBoundsTheLength)
{
    VPtrStream memory;
    VInterlacingStream two(&memory, 2);
    ASSERT_EQ(two.GetSlotCount(), 7u);
    // Where the k-th slot put in ends up, going up by the step and starting again one further on:
    // 0, 2, 4, 6, then 1, 3, 5.
    const uint32_t expected[] = {0, 2, 4, 6, 1, 3, 5};
    for (uint32_t k = 0; k < 7; ++k)
        EXPECT_EQ(two.GetPosition(k), expected[k]);
    // Every step uses every position once.
    for (uint32_t step = 1; step <= 40; ++step) {
        VInterlacingStream s(&memory, step);
        // Counts the hits on each position. One hit each means that no slot overwrites another and
        // no gap is left in the block.
        std::vector<int> seen(s.GetSlotCount(), 0);
        for (uint32_t k = 0; k < s.GetSlotCount(); ++k)
            seen[s.GetPosition(k)]++;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), int(s.GetSlotCount())) << step;
    }

    std::string data;
    // A different letter for each slot shows where it went: slot 4, all 'E', must begin at
    // position 1, byte 12 + 2048 of the output.
    for (int slot = 0; slot < 7; ++slot)
        data += std::string(2048, char('A' + slot));
    std::string encoded = Encode(kInterlacing, data);
    ASSERT_EQ(encoded.size(), 12u + 7 * 2048);
    EXPECT_EQ(U32(encoded, 0), ArchiveTag("INTR"));
    EXPECT_EQ(U32(encoded, 4), 1u);
    EXPECT_EQ(U32(encoded, 8), 7u * 2048);
    for (uint32_t k = 0; k < 7; ++k)
        EXPECT_EQ(encoded[12 + expected[k] * 2048], char('A' + k));

    std::string bad = encoded;
    // 14337, one byte more than seven slots hold. The length read back must be refused before it
    // is used to hand out bytes.
    uint32_t huge = 7 * 2048 + 1;
    std::memcpy(bad.data() + 8, &huge, 4);
    std::string back;
    EXPECT_EQ(Decode(kInterlacing, bad, data.size(), back), VE_ARCHIVE_FORMAT);
}

// Many batches of records, put in uneven pieces with a flush between: the
// bytes are the groups record by record (tag, records with their digests,
// parity), and the group tag follows the lower stream's byte order.
TEST(ArchiveFilters, RedundancyBatchesGiveTheGroupsRecordByRecord)
{
    const uint32_t kGroup = 5;
    const std::string data = RandomBytes(2024 * 1700 + 77, 5);
    // 640 records are 128 full groups of five, so the flush comes 13 bytes into group 129 and
    // closes it early.
    const size_t flushAt = 2024 * 640 + 13;
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        VPtrStream memory;
        memory.SetNeedSwap(swapped);
        VRedundancyStream filter(&memory, kGroup);
        ASSERT_EQ(filter.OpenWriting(), VE_OK);
        // Pieces of 1, 8, 57, 400, 2801, 1606 and so on, never 0. The position moves on by the old
        // piece before the next one is worked out.
        for (size_t at = 0, piece = 1; at < data.size(); at += piece, piece = piece * 7 % 9001 + 1) {
            const size_t n = std::min(piece, data.size() - at);
            // The half-open range holds for exactly one piece, so there is one flush. That piece
            // is put in two parts around it.
            if (at <= flushAt && flushAt < at + n) {
                ASSERT_EQ(filter.PutData(data.data() + at, flushAt - at), VE_OK);
                ASSERT_EQ(filter.Flush(), VE_OK);
                ASSERT_EQ(filter.PutData(data.data() + flushAt, at + n - flushAt), VE_OK);
            } else {
                ASSERT_EQ(filter.PutData(data.data() + at, n), VE_OK);
            }
        }
        ASSERT_EQ(filter.CloseWriting(), VE_OK);
        const std::string encoded(static_cast<const char*>(memory.GetDataPtr()), memory.GetDataSize());

        // The same groups made one record at a time.
        std::string expected;
        // Builds the expected groups without the filter's batching; only MakeRecord is shared with
        // it. Past the end of the part, a record is all zeros with used count 0, until the group
        // has its five.
        auto addGroups = [&](const std::string& inPart) {
            for (size_t at = 0; at < inPart.size();) {
                uint32_t tag = ArchiveTag("RDCY");
                // Only the group tag follows the byte order; the records are the same bytes in
                // both rounds.
                if (swapped)
                    tag = __builtin_bswap32(tag);
                expected.append(reinterpret_cast<const char*>(&tag), 4);
                uint8_t parity[2024] = {};
                uint32_t parityUsed = 0;
                for (uint32_t r = 0; r < kGroup; ++r) {
                    uint8_t payload[2024] = {};
                    const uint32_t used = uint32_t(std::min<size_t>(2024, inPart.size() - std::min(at, inPart.size())));
                    std::memcpy(payload, inPart.data() + std::min(at, inPart.size()), used);
                    at += 2024;
                    for (int k = 0; k < 2024; ++k)
                        parity[k] ^= payload[k];
                    // The used counts are XORed like the payloads, so a lost count can be rebuilt
                    // too. Five full records give 2024; the flushed group, with counts 13, 0, 0,
                    // 0, 0, gives 13.
                    parityUsed ^= used;
                    uint8_t record[2048];
                    VRedundancyStream::MakeRecord(payload, used, record);
                    expected.append(reinterpret_cast<const char*>(record), 2048);
                }
                uint8_t record[2048];
                VRedundancyStream::MakeRecord(parity, parityUsed, record);
                expected.append(reinterpret_cast<const char*>(record), 2048);
            }
        };
        addGroups(data.substr(0, flushAt));   // a flush ends the group it is in
        addGroups(data.substr(flushAt));
        ASSERT_EQ(encoded.size(), expected.size());
        EXPECT_TRUE(encoded == expected);
        if (!swapped) {
            std::string back;
            // What a reader gives back is the data (the flush's empty records give nothing).
            VConstPtrStream in(encoded.data(), encoded.size());
            VRedundancyStream reader(&in, kGroup);
            ASSERT_EQ(reader.OpenReading(), VE_OK);
            back.assign(data.size(), '\0');
            VSize got = 0;
            // A used count of 0 must not be taken for the end of the data: after the flush's 13
            // bytes come four empty records, and then the next group goes on.
            EXPECT_EQ(reader.GetData(back.data(), data.size(), &got), VE_OK);
            EXPECT_EQ(got, data.size());
            EXPECT_TRUE(back == data);
            (void)reader.CloseReading();
        }
    }
}

// The bytes the redundancy and interlacing filters write for a fixed input
// stay those of the first implementation: each case's stream (input put in
// uneven pieces, flushed or not partway) has the MD5 pinned from it.
TEST(ArchiveFilters, ParityAndInterlacingWriteThePinnedBytes)
{
    std::string data = RandomBytes(2024 * 8 * 37 + 1001, 11);
    // Text goes to multiples of 14000 and zeros to the other multiples of 7000. Each run replaces
    // as many bytes as it has, so the random bytes around it do not move.
    for (size_t at = 0; at < data.size(); at += 7000)   // runs of zeros and of text
        data.replace(at, 1500, at % 14000 ? std::string(1500, '\0') : std::string(1500, 't'));
    data.resize(2024 * 8 * 37 + 1001);
    // A 0 leaves that filter out, but at least one of the two must be set in each row, because the
    // test drives the top of the chain as a filter.
    struct Case {
        uint32_t redundancy, interlacing;
        bool swapped, flush;
        const char* md5;
    };
    const Case cases[] = {
        {8, 16, false, false, "8c7a9ca63bce0da8b70af85bd7886fff"},
        {8, 16, false, true, "c5bd3196d75609f196ba02abd7e39bd8"},
        {8, 16, true, true, "8a10501a8c1c18e7d43d206f6103cf66"},
        {1, 1, false, true, "cfad9da73d0b83cf84ef414e6bccc505"},
        {3, 0, true, false, "86f2b759dcd3b3903616aba995ce85ad"},
        {5, 0, false, true, "c80a0e5a8e1ba056d79951f4a7581a82"},
        {0, 16, false, true, "5e56bbb237b38b247a561eaacd6621d3"},
        {0, 2, true, false, "29e96a8a60c563b51c85221b25e681ca"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "parity " << c.redundancy << " interlacing " << c.interlacing
                                          << " swapped " << c.swapped << " flush " << c.flush);
        VPtrStream memory;
        memory.SetNeedSwap(c.swapped);
        // The chain is built from the bottom: redundancy writes into interlacing, and interlacing
        // into memory. The owners are declared in that order too, so each filter is destroyed
        // before the stream it points to.
        VStream* top = &memory;
        std::unique_ptr<VInterlacingStream> interlacing;
        std::unique_ptr<VRedundancyStream> redundancy;
        if (c.interlacing > 0) {
            interlacing = std::make_unique<VInterlacingStream>(top, c.interlacing);
            // Each filter gets the flag as well, because a filter follows the order of the stream
            // directly below it, and for redundancy that may be interlacing instead of memory.
            interlacing->SetNeedSwap(c.swapped);
            top = interlacing.get();
        }
        if (c.redundancy > 0) {
            redundancy = std::make_unique<VRedundancyStream>(top, c.redundancy);
            redundancy->SetNeedSwap(c.swapped);
            top = redundancy.get();
        }
        auto* filter = static_cast<VArchiveFilter*>(top);
        // Opening, flushing and closing are called on the top filter alone; a filter beneath it is
        // reached only through it.
        ASSERT_EQ(filter->OpenWriting(), VE_OK);
        // With eight records per group this is 11 full groups and 333 bytes, so the flush falls
        // inside a record.
        const size_t flushAt = 2024 * 8 * 11 + 333;
        for (size_t at = 0, piece = 5; at < data.size(); at += piece, piece = piece * 11 % 30011 + 1) {
            // Shortens the last piece itself, not a copy, so the step of the loop lands exactly on
            // the end of the data.
            piece = std::min(piece, data.size() - at);
            if (c.flush && at <= flushAt && flushAt < at + piece) {
                ASSERT_EQ(filter->PutData(data.data() + at, flushAt - at), VE_OK);
                ASSERT_EQ(filter->Flush(), VE_OK);
                ASSERT_EQ(filter->PutData(data.data() + flushAt, at + piece - flushAt), VE_OK);
            } else {
                ASSERT_EQ(filter->PutData(data.data() + at, piece), VE_OK);
            }
        }
        ASSERT_EQ(filter->CloseWriting(), VE_OK);
        // This pins the written format, not just the round trip: a change that still reads back
        // correctly but writes other bytes fails here.
        EXPECT_EQ(VChecksumMD5::GetChecksumFromBytesHexa(memory.GetDataPtr(), memory.GetDataSize()).ToStdString(),
                  c.md5);
    }
}

// The record digests side by side, eight or sixteen lanes wide, are each
// record's MD5 of its payload and used count, for every count of records
// (lanes left over at the end included) and records that differ only in
// their used count or their last payload byte.
TEST(ArchiveFilters, RecordDigestsOfEveryLaneWidthAreTheRecordsMD5)
{
    // 35 leaves three records over for both widths: four rounds of 8 and 3, or two rounds of 16
    // and 3.
    const size_t kMost = 35;
    std::string bytes = RandomBytes(2048 * kMost, 3);
    for (size_t i = 0; i < kMost; ++i) {
        // Every fifth record is full; the others have different counts, at most 34 * 57 = 1938,
        // which stays below 2024.
        const uint32_t used = i % 5 == 0 ? 2024 : uint32_t(i * 57);
        std::memcpy(bytes.data() + 2048 * i + 4, &used, 4);
    }
    std::memcpy(bytes.data() + 2048 * 1 + 8, bytes.data() + 2048 * 0 + 8, 2024);   // same payload, other count
    // 2027 bytes from offset 4 are the used count and the first 2023 payload bytes. The last
    // payload byte, at 2031, is left as record 2 had it.
    std::memcpy(bytes.data() + 2048 * 2 + 4, bytes.data() + 2048 * 0 + 4, 2027);
    bytes[2048 * 2 + 2031] ^= 1;   // same count, last payload byte differs
    for (size_t lanes : {size_t(8), size_t(16)})
        for (size_t count : std::vector<size_t>{1, 2, 7, 8, 9, 15, 16, 17, 31, 32, kMost}) {
            SCOPED_TRACE(::testing::Message() << lanes << " lanes, " << count << " records");
            std::vector<const uint8_t*> records(count);
            std::vector<std::array<uint8_t, 16>> digests(count);
            // Pointers into digests, which therefore has its full size from the start; growing it
            // later would leave them dangling.
            std::vector<uint8_t*> into(count);
            for (size_t i = 0; i < count; ++i) {
                records[i] = reinterpret_cast<const uint8_t*>(bytes.data()) + 2048 * i;
                into[i] = digests[i].data();
            }
            DigestArchiveRecords(records.data(), into.data(), count, lanes);
            for (size_t i = 0; i < count; ++i) {
                uint8_t expected[16];
                // The payload is hashed before the used count, though the count comes first in the
                // record. The record's tag and its stored digest are left out.
                VChecksumMD5::GetChecksumFromTwoRuns(records[i] + 8, 2024, records[i] + 4, 4, expected);
                EXPECT_EQ(std::memcmp(digests[i].data(), expected, 16), 0) << "record " << i;
            }
        }
}
