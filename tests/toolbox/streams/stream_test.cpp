// Typed reads and writes in both byte orders, the sticky end-of-stream
// error, strings with hostile lengths, and the memory and file streams.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VStream.h"

namespace ovak {
namespace {

// Copies the stream's bytes into a vector, so that gtest can compare and print them and the result
// no longer depends on the stream's buffer.
std::vector<uint8_t> StreamBytes(const VPtrStream& s)
{
    const auto* p = static_cast<const uint8_t*>(s.GetDataPtr());
    return std::vector<uint8_t>(p, p + s.GetDataSize());
}

TEST(Stream, IntBytesFollowTheSwapFlag)
{
    for (bool swap : {false, true}) {
        VPtrStream out;
        out.SetNeedSwap(swap);
        ASSERT_EQ(out.OpenWriting(), VE_OK);
        ASSERT_EQ(out.Put<int>(0x01020304), VE_OK);
        ASSERT_EQ(out.CloseWriting(), VE_OK);
        // The swap flag is relative to the machine: big-endian output comes from a big-endian
        // machine without swap or a little-endian one with it. On a little-endian machine, swap
        // false gives 4, 3, 2, 1.
        bool big = (std::endian::native == std::endian::big) != swap;
        std::vector<uint8_t> expected = big ? std::vector<uint8_t>{1, 2, 3, 4} : std::vector<uint8_t>{4, 3, 2, 1};
        EXPECT_EQ(StreamBytes(out), expected) << "swap " << swap;

        // The reader works directly on the memory of the writing stream, so that stream has to
        // stay alive and unchanged meanwhile. It needs the same swap flag to get the number back.
        VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
        in.SetNeedSwap(swap);
        ASSERT_EQ(in.OpenReading(), VE_OK);
        EXPECT_EQ(in.GetLong(), 0x01020304);
    }
}

TEST(Stream, ChosenByteOrderWritesTheSameBytesOnAnyMachine)
{
    VPtrStream big;
    // The order is chosen before the first write, since it decides how each number is laid out as
    // it is put.
    big.SetBigEndian();
    ASSERT_EQ(big.OpenWriting(), VE_OK);
    big.Put<unsigned short>(0xA1B2);
    big.PutLong8(0x0102030405060708LL);
    big.PutReal(1.0);
    big.Put<char>('Q');
    // The results of the single puts are ignored above. Because the first error stays in the
    // stream, this one check covers the four of them.
    ASSERT_EQ(big.GetLastError(), VE_OK);
    // The layout is 2 + 8 + 8 + 1 bytes without padding. The double 1.0 is 0x3FF0000000000000 in
    // IEEE 754, and the single char has no order to swap.
    EXPECT_EQ(StreamBytes(big),
              (std::vector<uint8_t>{0xA1, 0xB2, 1, 2, 3, 4, 5, 6, 7, 8, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 'Q'}));

    VPtrStream little;
    little.SetLittleEndian();
    EXPECT_TRUE(little.IsLittleEndian());
    ASSERT_EQ(little.OpenWriting(), VE_OK);
    little.Put<unsigned short>(0xA1B2);
    EXPECT_EQ(StreamBytes(little), (std::vector<uint8_t>{0xB2, 0xA1}));
}

TEST(Stream, EveryTypedReadRoundTripsInBothOrders)
{
    for (bool swap : {false, true}) {
        VPtrStream s;
        s.SetNeedSwap(swap);
        ASSERT_EQ(s.OpenWriting(), VE_OK);
        // The values are picked so that a wrong width or sign shows: 65000 does not fit a signed
        // 16-bit number, 4000000000 a signed 32-bit one, -5000000000 any 32-bit one and
        // 18000000000000000000 a signed 64-bit one.
        s.Put<short>(-2);
        s.Put<unsigned short>(65000);
        s.Put<int>(-70000);
        s.Put<unsigned int>(4000000000u);
        s.PutLong8(-5000000000LL);
        s.Put<unsigned long long>(18000000000000000000ull);
        s.PutReal(-2.5);
        s.Put<float>(0.25f);
        s.PutLong8(77);
        s.PutReal(3.0);
        ASSERT_EQ(s.CloseWriting(), VE_OK);

        // Opening for reading starts again at the first byte, so the reads below must follow the
        // order of the writes above, type by type.
        ASSERT_EQ(s.OpenReading(), VE_OK);
        EXPECT_EQ(s.GetWord(), -2);
        EXPECT_EQ(s.GetUWord(), 65000);
        EXPECT_EQ(s.GetLong(), -70000);
        EXPECT_EQ(s.GetULong(), 4000000000u);
        EXPECT_EQ(s.GetLong8(), -5000000000LL);
        unsigned long long u = 0;
        EXPECT_EQ(s.Get(&u), VE_OK);
        EXPECT_EQ(u, 18000000000000000000ull);
        EXPECT_EQ(s.GetReal(), -2.5);
        EXPECT_EQ(s.GetFloat(), 0.25f);
        int64_t l8 = 0;
        EXPECT_EQ(s.GetLong8(l8), VE_OK);
        EXPECT_EQ(l8, 77);
        double r = 0;
        EXPECT_EQ(s.GetReal(r), VE_OK);
        EXPECT_EQ(r, 3.0);
        // Nothing left over shows that the reads together consumed just as many bytes as the
        // writes produced.
        EXPECT_EQ(s.GetRemaining(), 0);
    }
}

TEST(Stream, ReadingPastTheEndGivesZeroAndSticks)
{
    const uint8_t data[] = {1, 2};
    VConstPtrStream s(data, sizeof data);
    ASSERT_EQ(s.OpenReading(), VE_OK);
    EXPECT_EQ(s.GetLong(), 0);   // two bytes are not a long
    EXPECT_EQ(s.GetLastError(), VE_STREAM_EOF);
    // The first error stays; later reads deliver nothing.
    EXPECT_EQ(s.GetByte(), 0);
    EXPECT_EQ(s.GetLastError(), VE_STREAM_EOF);

    // A null pointer with length zero can be opened; only the first read reports the end.
    VConstPtrStream empty(nullptr, 0);
    ASSERT_EQ(empty.OpenReading(), VE_OK);
    // The forms that fill a variable leave it alone on failure, unlike GetLong and GetByte, which
    // have only their return value and give 0. The starting value 42 makes the difference visible.
    int64_t kept = 42;
    EXPECT_EQ(empty.Get(&kept), VE_STREAM_EOF);
    EXPECT_EQ(kept, 42);   // not zeroed, not half-filled
    double real = 1.5;
    EXPECT_EQ(empty.GetReal(real), VE_STREAM_EOF);
    EXPECT_EQ(real, 1.5);

    // A raw read gives what remains and says how much.
    VConstPtrStream part(data, sizeof data);
    ASSERT_EQ(part.OpenReading(), VE_OK);
    uint8_t out[4] = {};
    // The odd starting value shows that the count is written even when the call returns an error.
    VSize count = 99;
    EXPECT_EQ(part.GetData(out, 4, &count), VE_STREAM_EOF);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(out[1], 2);
}

TEST(Stream, ConstPointerStreamReadsInPlaceAndRefusesWrites)
{
    std::string caller = "hello";
    VConstPtrStream s(caller.data(), caller.size());
    EXPECT_TRUE(s.IsReadOnly());
    EXPECT_EQ(s.GetDataPtr(), caller.data());   // nothing copied
    EXPECT_EQ(s.OpenWriting(), VE_STREAM_READ_ONLY);
    EXPECT_EQ(s.PutLong(1), VE_STREAM_READ_ONLY);
    EXPECT_EQ(caller, "hello");
    // The refused write left its error in the stream, and with an error kept the reads would
    // deliver nothing.
    s.ResetLastError();
    ASSERT_EQ(s.OpenReading(), VE_OK);
    caller[0] = 'j';   // the stream sees the caller's bytes as they are now
    EXPECT_EQ(s.GetByte(), 'j');
}

TEST(Stream, TransfersNeedAnOpenStream)
{
    VPtrStream s;
    EXPECT_EQ(s.PutLong(1), VE_STREAM_NOT_OPENED);
    // A second stream is used because the first already holds an error, which would hide the one
    // this read sets.
    VPtrStream t;
    EXPECT_EQ(t.GetLong(), 0);
    EXPECT_EQ(t.GetLastError(), VE_STREAM_NOT_OPENED);
}

TEST(Stream, StringsRoundTripAndRefuseLengthsBeyondTheData)
{
    for (bool swap : {false, true}) {
        VPtrStream s;
        s.SetNeedSwap(swap);
        ASSERT_EQ(s.OpenWriting(), VE_OK);
        ASSERT_EQ(s.PutString(VString(u"h\u00e9llo w\u00f6rld, long enough for the heap")), VE_OK);
        ASSERT_EQ(s.PutString(VString()), VE_OK);
        ASSERT_EQ(s.CloseWriting(), VE_OK);
        ASSERT_EQ(s.OpenReading(), VE_OK);
        // The second target starts with a text, so that reading the empty string has to replace it
        // rather than merely leave it empty.
        VString a, b("x");
        ASSERT_EQ(s.GetString(a), VE_OK);
        EXPECT_TRUE(a.EqualToStringRaw(VString(u"h\u00e9llo w\u00f6rld, long enough for the heap")));
        ASSERT_EQ(s.GetString(b), VE_OK);
        EXPECT_TRUE(b.IsEmpty());
    }

    struct Case {
        const char* fName;
        std::vector<uint8_t> fBytes;   // little-endian count, then units
    };
    // The first count announces 16 units with one present. Four 0xFF bytes are -1 as a signed
    // count. 0x7FFFFFFF units would take twice as many bytes, more than a signed 32-bit number
    // holds. The last record has one byte of a two-byte unit.
    const Case hostile[] = {
        {"count beyond the data", {0x10, 0, 0, 0, 'a', 0}},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"huge count", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}},
        {"odd byte left", {1, 0, 0, 0, 'a'}},
    };
    for (const Case& c : hostile) {
        VConstPtrStream s(c.fBytes.data(), c.fBytes.size());
        s.SetLittleEndian();
        ASSERT_EQ(s.OpenReading(), VE_OK);
        // The target starts with "old" because a refused string must come back empty, not with its
        // former text.
        VString out("old");
        EXPECT_EQ(s.GetString(out), VE_STREAM_BAD_DATA) << c.fName;
        EXPECT_TRUE(out.IsEmpty()) << c.fName;
    }
    // Only two of the four count bytes are there, so the failure is an ordinary end of stream: bad
    // data is reported once a count could be read and does not fit.
    VConstPtrStream shortCount(hostile[0].fBytes.data(), 2);
    ASSERT_EQ(shortCount.OpenReading(), VE_OK);
    VString out;
    EXPECT_EQ(shortCount.GetString(out), VE_STREAM_EOF);
}

TEST(Stream, PointerStreamOverwritesGrowsAndGivesItsBuffer)
{
    VPtrStream s;
    ASSERT_EQ(s.OpenWriting(), VE_OK);
    ASSERT_EQ(s.PutData("abcdef", 6), VE_OK);
    // Writing five bytes from position 2 overwrites the four bytes "cdef" and extends the data by
    // one, which gives 2 + 5 = 7 bytes.
    ASSERT_EQ(s.SetPos(2), VE_OK);
    ASSERT_EQ(s.PutData("XYZWV", 5), VE_OK);
    EXPECT_EQ(s.GetPos(), 7);
    ASSERT_EQ(s.CloseWriting(), VE_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(s.GetDataPtr()), s.GetDataSize()), "abXYZWV");
    // A negative position is refused and the error is kept like any other, hence the reset before
    // the stream is used further.
    EXPECT_EQ(s.SetPos(-1), VE_INVALID_PARAMETER);
    s.ResetLastError();

    // The receiving buffer already has content, which the stolen one must replace, not extend. The
    // stream ends up empty.
    VMemoryBuffer<> taken;
    ASSERT_TRUE(taken.AddData("old", 3));
    s.StealBuffer(taken);
    EXPECT_EQ(std::string(static_cast<const char*>(taken.GetDataPtr()), taken.GetDataSize()), "abXYZWV");
    EXPECT_EQ(s.GetDataSize(), 0u);
    EXPECT_EQ(s.GetSize(), 0);
}

TEST(Stream, FileStreamWritesAndReadsBack)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "ovak-streams-XXXXXX").string();
    // mkdtemp writes the generated name over the six X characters, so it needs the string's own
    // writable memory, and the name must end with them.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    VFolder folder{VFilePath(VString(tmpl.c_str()))};
    VFile file(folder, VString("data.bin"));
    {
        // The inner block destroys the writing stream before the file is measured and opened
        // again.
        VFileStream out(&file, FSO_Truncate);
        out.SetBigEndian();
        ASSERT_EQ(out.OpenWriting(), VE_OK);
        out.PutLong(0x11223344);
        out.PutString(VString("file"));
        ASSERT_EQ(out.CloseWriting(), VE_OK);
    }
    int64_t size = 0;
    ASSERT_EQ(file.GetSize(size), VE_OK);
    // Four bytes for the number, four for the count of units and two for each of the four units of
    // "file".
    EXPECT_EQ(size, 4 + 4 + 8);
    {
        VFileStream in(&file);
        in.SetBigEndian();
        ASSERT_EQ(in.OpenReading(), VE_OK);
        EXPECT_EQ(in.GetSize(), 16);
        EXPECT_EQ(in.GetLong(), 0x11223344);
        VString text;
        ASSERT_EQ(in.GetString(text), VE_OK);
        EXPECT_EQ(text.ToStdString(), "file");
        EXPECT_EQ(in.GetByte(), 0);
        EXPECT_EQ(in.GetLastError(), VE_STREAM_EOF);
        // Closing reports the error kept from the read past the end, so a caller that checks only
        // the close still learns of it.
        ASSERT_EQ(in.CloseReading(), VE_STREAM_EOF);
    }
    VFile missing(folder, VString("missing.bin"));
    VFileStream none(&missing);
    // A missing file is reported when the stream is opened, not when it is constructed.
    EXPECT_EQ(none.OpenReading(), VE_FILE_NOT_FOUND);
    // The folder still contains data.bin at this point, and the deletion has to succeed all the
    // same.
    ASSERT_EQ(folder.Delete(true), VE_OK);
}

}  // namespace
}  // namespace ovak
