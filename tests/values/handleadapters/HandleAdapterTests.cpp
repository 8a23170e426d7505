// The handle adapters: the growth rule and short reads of the handle stream,
// BLOB values stored in handles, the counting allocator, the string-or-BLOB
// holder, Base64 on handles and zero-filled objects.
#include "values/VHandleAdapters.h"

#include "platform/core/VError.h"
#include "platform/mac/MacHandles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace ovak;

namespace {

// The length comes from the string and not from a terminator, so zero bytes inside the input are
// copied too. The caller owns the handle: it must dispose of it or pass it to an object that takes
// it over.
char** HandleOf(const std::string& inBytes)
{
    char** h = nouvhandle(int32_t(inBytes.size()));
    std::memcpy(*h, inBytes.data(), inBytes.size());
    return h;
}

// A null handle and an empty one both give an empty string, so a test that must tell them apart
// checks the pointer as well. The handle stays with the caller.
std::string BytesOf(char** inHandle)
{
    return inHandle == nullptr ? std::string() : std::string(*inHandle, size_t(GetHandleSize(inHandle)));
}

// The length counts 16-bit units, not visible characters: an e followed by a combining acute
// counts as two.
VString V(const char16_t* inText)
{
    return VString(reinterpret_cast<const UniChar*>(inText), VIndex(std::char_traits<char16_t>::length(inText)));
}

}   // namespace

TEST(MacHandleStream, GrowsByHalfAndTrimsOnClose)
{
    VMacHandleStream stream;
    ASSERT_EQ(stream.OpenWriting(), VE_OK);
    // Opening for writing already allocates 256 bytes, so the 300 bytes below cannot fit and force
    // one growth step.
    EXPECT_EQ(stream.GetAllocatedSize(), 256);
    std::vector<char> data(300);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = char(i);
    ASSERT_EQ(stream.PutData(data.data(), data.size()), VE_OK);
    EXPECT_EQ(stream.GetAllocatedSize(), 464);   // (300 + 150 + 15) with the low 4 bits cleared
    EXPECT_EQ(stream.GetSize(), 300);
    ASSERT_EQ(stream.CloseWriting(), VE_OK);

    // Ownership passes to the test here, which is why the stream then reports size 0 and the
    // handle is disposed of by hand. The 300 bytes show that closing trimmed the 464 allocated
    // ones.
    char** h = stream.ForgetHandle();
    EXPECT_EQ(stream.GetSize(), 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 300);
    EXPECT_EQ(std::memcmp(*h, data.data(), 300), 0);
    effhandle(h);
}

TEST(MacHandleStream, ShortReadsAndMissingHandle)
{
    VMacHandleStream empty;
    VErrorContext context;
    EXPECT_EQ(empty.OpenReading(), VE_STREAM_READ_ONLY);   // error 205: nothing to read

    VMacHandleStream stream;
    ASSERT_EQ(stream.OpenWriting(), VE_OK);
    std::string hundred(100, 'x');
    // Distinct last bytes prove that the short read starts at the right place; a run of x would
    // look the same at any position.
    hundred.replace(95, 5, "ABCDE");
    ASSERT_EQ(stream.PutData(hundred.data(), hundred.size()), VE_OK);
    ASSERT_EQ(stream.CloseWriting(), VE_OK);
    ASSERT_EQ(stream.OpenReading(), VE_OK);
    ASSERT_EQ(stream.SetPos(95), VE_OK);
    char buf[10] = {};
    VSize got = 0;
    // Ten bytes are asked for at position 95 of 100, so five are left. The end-of-stream error
    // still comes with the bytes that could be read and their count.
    EXPECT_EQ(stream.GetData(buf, 10, &got), VE_STREAM_EOF);
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(std::string(buf, 5), "ABCDE");
}

TEST(MacHandleStream, SetPosPastTheEndGrowsWithZerosAndMemoryFailureWritesNothing)
{
    VMacHandleStream stream;
    ASSERT_EQ(stream.OpenWriting(), VE_OK);
    ASSERT_EQ(stream.PutData("ab", 2), VE_OK);
    // Moving past the end while writing extends the size at once. Bytes 2 to 999, 998 of them,
    // must read as zeros.
    ASSERT_EQ(stream.SetPos(1000), VE_OK);
    EXPECT_EQ(stream.GetSize(), 1000);
    EXPECT_GE(stream.GetAllocatedSize(), 1000);
    ASSERT_EQ(stream.PutData("z", 1), VE_OK);

    VErrorContext context;
    // The block has to be larger than any spare room: 1001 + 4000 = 5001 bytes need a growth, and
    // the injected failure can strike only when an allocation is attempted.
    std::vector<char> big(4000, 'q');
    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(stream.PutData(big.data(), big.size()), VE_MEMORY_FULL);
    // Clears the failure counter so that it cannot hit a later allocation.
    MacHandle_FailNextAllocations(0);
    // A failed write is all or nothing: the size stays at 1000 + 1, with no part of the large
    // block added.
    EXPECT_EQ(stream.GetSize(), 1001);
    EXPECT_EQ(stream.CloseWriting(), VE_MEMORY_FULL);   // the stream's first error sticks

    // The handle with the earlier bytes can still be taken after the failed close, and it has to
    // be disposed of as usual.
    char** h = stream.ForgetHandle();
    std::string bytes = BytesOf(h);
    ASSERT_EQ(bytes.size(), 1001u);
    EXPECT_EQ(bytes.substr(0, 2), "ab");
    EXPECT_EQ(bytes.substr(2, 998), std::string(998, '\0'));
    EXPECT_EQ(bytes[1000], 'z');
    effhandle(h);
}

TEST(BlobWithMacHandle, DataAccessAndCopies)
{
    VErrorContext context;
    // The blob takes over the handle, so the test does not dispose of it.
    VBlobWithMacHandle blob(HandleOf("0123456789AB"));
    EXPECT_FALSE(blob.IsNull());
    char buf[10] = {};
    VSize got = 0;
    // Offset 8 of 12 bytes leaves four to read, reported together with the end-of-stream error.
    EXPECT_EQ(blob.GetData(buf, 10, 8, &got), VE_STREAM_EOF);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::string(buf, 4), "89AB");
    // An offset equal to the size is already the end: the count must be reset to 0 rather than
    // keep the 4 of the call before.
    EXPECT_EQ(blob.GetData(buf, 1, 12, &got), VE_STREAM_EOF);
    EXPECT_EQ(got, 0u);

    // Writing at 14 in a 12-byte blob fills the gap of two bytes with zeros, and the size becomes
    // 14 + 3 = 17.
    ASSERT_EQ(blob.PutData("xyz", 3, 14), VE_OK);
    EXPECT_EQ(blob.GetSize(), 17u);
    EXPECT_EQ(BytesOf(blob.GetHandle()), std::string("0123456789AB\0\0xyz", 17));

    // The clone belongs to the caller. It must hold a handle of its own, as both blobs are
    // destroyed at the end of the test.
    std::unique_ptr<VValueSingle> clone(blob.Clone());
    auto* copy = dynamic_cast<VBlobWithMacHandle*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetHandle(), blob.GetHandle());
    EXPECT_EQ(BytesOf(copy->GetHandle()), BytesOf(blob.GetHandle()));
    EXPECT_EQ(blob.GetValueKind(), VK_BLOB);

    VBlobWithMacHandle none;
    EXPECT_EQ(none.GetSize(), 0u);
    // Setting size 0 on a null blob succeeds without creating an empty handle.
    ASSERT_EQ(none.SetSize(0), VE_OK);
    EXPECT_EQ(none.GetHandle(), nullptr);
    // The first write creates the handle; offset 1 leaves one zero byte in front, 3 bytes in all.
    ASSERT_EQ(none.PutData("hi", 2, 1), VE_OK);
    EXPECT_EQ(BytesOf(none.GetHandle()), std::string("\0hi", 3));
}

TEST(BlobWithMacHandle, MemoryAndStreamForms)
{
    VBlobWithMacHandle blob(HandleOf("some bytes"));
    // The memory form is a 4-byte length followed by the data: 4 + 10 = 14 bytes.
    std::vector<char> memory(blob.GetSpace());
    EXPECT_EQ(memory.size(), 14u);
    // Writing and loading both return the address just after the last byte they handled, so that
    // values can be laid one after another.
    void* end = blob.WriteToPtr(memory.data(), true);
    EXPECT_EQ(end, memory.data() + memory.size());
    int32_t length = 0;
    std::memcpy(&length, memory.data(), 4);
    EXPECT_EQ(length, 10);   // the processor's order, even when asked to swap

    VBlobWithMacHandle loaded(HandleOf("old"));
    EXPECT_EQ(loaded.LoadFromPtr(memory.data(), true), memory.data() + memory.size());
    EXPECT_EQ(BytesOf(loaded.GetHandle()), "some bytes");

    // The stream form has to read back whether or not the stream swaps bytes.
    for (bool swap : {false, true}) {
        VPtrStream stream;
        stream.SetNeedSwap(swap);
        ASSERT_EQ(stream.OpenWriting(), VE_OK);
        ASSERT_EQ(blob.WriteToStream(&stream), VE_OK);
        ASSERT_EQ(stream.CloseWriting(), VE_OK);
        ASSERT_EQ(stream.OpenReading(), VE_OK);
        VBlobWithMacHandle read;
        ASSERT_EQ(read.ReadFromStream(&stream), VE_OK);
        EXPECT_EQ(BytesOf(read.GetHandle()), "some bytes") << swap;
    }

    // A length that the stream cannot hold is refused before allocating.
    VErrorContext context;
    // On a little-endian processor the first four bytes read as the length 0x7FFFFFFF, or
    // 2147483647, while two bytes follow.
    const char hostile[] = {char(0xFF), char(0xFF), char(0xFF), char(0x7F), 'a', 'b'};
    VConstPtrStream in(hostile, sizeof(hostile));
    ASSERT_EQ(in.OpenReading(), VE_OK);
    VBlobWithMacHandle refused;
    EXPECT_EQ(refused.ReadFromStream(&in), VE_STREAM_BAD_DATA);
    EXPECT_EQ(refused.GetHandle(), nullptr);
}

TEST(MacHandleAllocator, CountsAndCopies)
{
    VMacHandleAllocator alloc;
    char** a = alloc.AllocateFromBuffer("pict", 4);
    char** b = alloc.Duplicate(a);
    EXPECT_EQ(alloc.GetCount(), 2);
    // Duplicating null gives null and must leave the count at 2, since no handle was made.
    EXPECT_EQ(alloc.Duplicate(nullptr), nullptr);
    EXPECT_EQ(alloc.GetCount(), 2);
    EXPECT_TRUE(alloc.SetSize(b, 8));
    EXPECT_FALSE(alloc.SetSize(nullptr, 8));
    EXPECT_EQ(alloc.GetSize(b), 8);
    EXPECT_EQ(alloc.GetSize(nullptr), 0);
    EXPECT_FALSE(alloc.CheckBlock(nullptr));
    EXPECT_FALSE(alloc.IsLocked(a));

    // The buffer is a copy: the handle is converted a second time below and is still freed through
    // the allocator.
    std::unique_ptr<VMemoryBuffer<>> buffer(alloc.ToMemoryBuffer(a));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(buffer->GetDataPtr()), buffer->GetDataSize()), "pict");
    int32_t size = 0;
    // The block is released with std::free, so it is neither a handle nor part of the allocator's
    // count.
    void* block = alloc.ToVPtr(a, size);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(std::memcmp(block, "pict", 4), 0);
    std::free(block);

    // Freeing null must not lower the count; otherwise the two real frees would end at -1 instead
    // of 0.
    alloc.Free(nullptr);
    alloc.Free(a);
    alloc.Free(b);
    EXPECT_EQ(alloc.GetCount(), 0);
}

TEST(StringOrBlob, HoldsOneOrTheOther)
{
    VStringOrBlob holder;
    VString s;
    holder.GetString(s);
    EXPECT_TRUE(s.IsEmpty());

    // Canonically composed: e + combining acute becomes one unit.
    holder.SetString(V(u"caf" u"e\u0301"));
    holder.AppendString(V(u"!"));
    holder.GetString(s);
    // Six units went in and five are expected, because composition replaces the e and its accent
    // by one unit.
    EXPECT_EQ(s, V(u"caf\u00E9!"));

    char** grabbed = nouvhandle(3);
    holder.GrabBlob(grabbed);   // holds a string: the caller's handle is disposed of and left null
    EXPECT_EQ(grabbed, nullptr);

    // A null blob does not switch the holder away from its string state.
    holder.SetBlob(nullptr);
    EXPECT_TRUE(holder.IsString());

    char** source = HandleOf("body");
    // The holder copies the handle: the source remains the test's own and is disposed of at the
    // end.
    holder.SetBlob(source);
    EXPECT_FALSE(holder.IsString());
    char** held = nullptr;
    // This handle is lent, not given: it still belongs to the holder and must not be disposed of
    // here.
    holder.GetBlob(held);
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, source);
    EXPECT_EQ(BytesOf(held), "body");
    VString unchanged = V(u"keep");
    // Asking for the string while a blob is held leaves the output as it was, instead of emptying
    // it.
    holder.GetString(unchanged);
    EXPECT_EQ(unchanged, V(u"keep"));

    // Now that a blob is held, grabbing moves its handle to the caller and turns the holder back
    // into a string.
    holder.GrabBlob(grabbed);
    EXPECT_EQ(BytesOf(grabbed), "body");
    EXPECT_TRUE(holder.IsString());
    effhandle(grabbed);
    effhandle(source);
}

TEST(HandleBase64, EncodeAndDecode)
{
    char** empty = nouvhandle(0);
    char** encodedEmpty = Base64Encode(empty);
    ASSERT_NE(encodedEmpty, nullptr);
    EXPECT_EQ(GetHandleSize(encodedEmpty), 0);
    char** fromNull = Base64Encode(nullptr);
    ASSERT_NE(fromNull, nullptr);

    struct Case {
        std::string plain;
        std::string encoded;
    };
    // Three, two and one input bytes give zero, one and two padding signs. The bytes 00 FF 10
    // split into the 6-bit values 0, 15, 60 and 16, which are A, P, 8 and Q.
    const Case cases[] = {{"Man", "TWFu"}, {"Ma", "TWE="}, {"M", "TQ=="}, {std::string("\0\xFF\x10", 3), "AP8Q"}};
    for (const Case& c : cases) {
        char** in = HandleOf(c.plain);
        char** enc = Base64Encode(in);
        EXPECT_EQ(BytesOf(enc), c.encoded);
        char** dec = Base64Decode(enc);
        EXPECT_EQ(BytesOf(dec), c.plain);
        effhandle(in);
        effhandle(enc);
        effhandle(dec);
    }
    // The asterisk is outside the Base64 alphabet, so the result is null rather than a partly
    // decoded handle.
    char** bad = HandleOf("T*Fu");
    EXPECT_EQ(Base64Decode(bad), nullptr);
    effhandle(bad);
    effhandle(empty);
    effhandle(encodedEmpty);
    effhandle(fromNull);
}

namespace {
// The constructor is empty and sets neither member, so any zeros must come from the base type.
struct ClearedSample : VObjectCleared {
    int fLeftAlone;
    char fBytes[64];
    ClearedSample() {}
};
}   // namespace

TEST(ObjectCleared, MembersStartAtZero)
{
    for (int i = 0; i < 3; i++) {
        // A block of the same size is filled with 0x55 and freed just before, since the heap is
        // likely to hand it out again. Without clearing, the members would then show 0x55. Reuse
        // is not guaranteed, hence several rounds.
        auto* dirty = new std::array<char, sizeof(ClearedSample)>();
        dirty->fill('\x55');
        delete dirty;
        std::unique_ptr<ClearedSample> sample(new ClearedSample);
        EXPECT_EQ(sample->fLeftAlone, 0);
        EXPECT_EQ(std::string(sample->fBytes, 64), std::string(64, '\0'));
    }
}
