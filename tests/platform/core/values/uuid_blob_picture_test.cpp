// VUUID text and generation, the VBlob data operations and the picture
// value's sharing of its bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VStream.h"
#include "platform/core/VString.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValue.h"

using namespace ovak;

namespace {

std::string Text(const VValueSingle& inValue)
{
    VString s;
    inValue.GetString(s);
    return ToUTF8(s);
}

}  // namespace

TEST(VUUID, GeneratedIdentifiersAreRandomVersion4)
{
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        VUUID u(true);
        EXPECT_FALSE(u.IsNull());
        EXPECT_EQ(u.GetBuffer()[6] >> 4, 4);
        EXPECT_EQ(u.GetBuffer()[8] & 0xC0, 0x80);
        std::string text = Text(u);
        EXPECT_EQ(text.size(), 32u);
        EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(VUUID, TextBothWays)
{
    const char* canonical = "00112233445566778899AABBCCDDEEFF";
    const char* accepted[] = {
        "00112233445566778899AABBCCDDEEFF",
        "00112233445566778899aabbccddeeff",
        "00112233-4455-6677-8899-AABBCCDDEEFF",
        "{00112233-4455-6677-8899-aabbccddeeff}",
        "{00112233445566778899AABBCCDDEEFF}",
    };
    for (const char* a : accepted) {
        SCOPED_TRACE(a);
        VUUID u;
        ASSERT_TRUE(u.FromHexString(VString(a)));
        EXPECT_EQ(Text(u), canonical);
        EXPECT_EQ(u.GetBuffer()[0], 0x00);
        EXPECT_EQ(u.GetBuffer()[15], 0xFF);
    }
    const char* refused[] = {
        "00112233445566778899AABBCCDDEEF",     // 31 digits
        "00112233445566778899AABBCCDDEEFF0",   // 33 digits
        "0011223344556677889GAABBCCDDEEFF",    // not hexadecimal
        "001122334-455-6677-8899-AABBCCDDEEFF",  // dashes misplaced
        "{00112233445566778899AABBCCDDEEFF",
    };
    for (const char* r : refused) {
        SCOPED_TRACE(r);
        VUUID u(true);
        EXPECT_FALSE(u.FromHexString(VString(r)));
        EXPECT_TRUE(u.IsNullUUID());
    }
    VUUID null;
    EXPECT_EQ(Text(null), "00000000000000000000000000000000");
    EXPECT_TRUE(null.IsNull());

    // Through the string class and back.
    VUUID u(true);
    VString s;
    s.FromUUID(u);
    VUUID back;
    s.GetUUID(back);
    EXPECT_EQ(back, u);
    EXPECT_TRUE(back.EqualToSameKind(u));
    EXPECT_EQ(back.GetHashValue(), u.GetHashValue());
}

TEST(VBlob, ReadsWritesAndGrows)
{
    VErrorContext::Current().Clear();
    VBlobWithPtr blob("abcdef", 6);
    char buf[8] = {};

    EXPECT_EQ(blob.GetData(buf, 3, 2), VE_OK);
    EXPECT_EQ(std::string(buf, 3), "cde");

    // Past the end: an error without a count, a short copy with one.
    EXPECT_EQ(blob.GetData(buf, 4, 4), VE_STREAM_EOF);
    VSize copied = 99;
    EXPECT_EQ(blob.GetData(buf, 4, 4, &copied), VE_OK);
    EXPECT_EQ(copied, 2u);
    EXPECT_EQ(blob.GetData(buf, 4, 100, &copied), VE_OK);
    EXPECT_EQ(copied, 0u);

    // Writing after the end fills the gap with zeros.
    ASSERT_EQ(blob.PutData("XY", 2, 8), VE_OK);
    ASSERT_EQ(blob.GetSize(), 10u);
    ASSERT_EQ(blob.GetData(buf, 4, 6), VE_OK);
    EXPECT_EQ(std::string(buf, 4), std::string("\0\0XY", 4));

    // Sizes the memory form cannot carry are refused.
    EXPECT_EQ(blob.SetSize(VBlob::kMaxSize + 1), VE_INVALID_PARAMETER);
    EXPECT_EQ(blob.PutData("z", 1, VBlob::kMaxSize), VE_INVALID_PARAMETER);
    EXPECT_EQ(blob.PutData("z", 1, VSize(-1)), VE_INVALID_PARAMETER);
    EXPECT_EQ(blob.GetSize(), 10u);

    ASSERT_EQ(blob.SetSize(2), VE_OK);
    EXPECT_EQ(blob.GetSize(), 2u);

    // The size on disk is the BLOB's size; the out size is not written.
    VSize untouched = 12345;
    EXPECT_EQ(blob.GetFullSpaceOnDisk(untouched), 2u);
    EXPECT_EQ(untouched, 12345u);
    VErrorContext::Current().Clear();
}

TEST(VBlob, CopyCompareAndClear)
{
    VBlobWithPtr a("abc", 3), b("abd", 3), c("ab", 2);
    EXPECT_EQ(a.CompareToSameKind(b), CR_SMALLER);
    EXPECT_EQ(c.CompareToSameKind(a), CR_SMALLER);
    EXPECT_EQ(a.CompareToSameKind(a), CR_EQUAL);

    std::unique_ptr<VValueSingle> copy(a.Clone());
    EXPECT_TRUE(copy->EqualToSameKind(a));
    c.FromValueSameKind(b);
    EXPECT_TRUE(c.EqualToSameKind(b));

    c.Clear();
    EXPECT_EQ(c.GetSize(), 0u);
    EXPECT_FALSE(c.IsNull());
    c.SetNull(true);
    EXPECT_TRUE(c.IsNull());
}

TEST(VPicture, CopiesShareTheEncodedBytes)
{
    VPicture p;
    EXPECT_TRUE(p.IsPictEmpty());
    ASSERT_EQ(p.FromPtr("GIF89a", 6, VString("image/gif")), VE_OK);
    VPicture q(p);
    EXPECT_TRUE(q.SharesDataWith(p));
    EXPECT_TRUE(q.EqualToSameKind(p));
    EXPECT_EQ(ToUTF8(q.GetKindText()), "image/gif");

    VPicture r;
    r.FromValueSameKind(p);
    EXPECT_TRUE(r.SharesDataWith(p));

    // Same bytes under another kind text are another picture.
    VPicture s;
    ASSERT_EQ(s.FromPtr("GIF89a", 6, VString("image/png")), VE_OK);
    EXPECT_FALSE(s.EqualToSameKind(p));

    // Changing one copy leaves the other as it was.
    ASSERT_EQ(q.FromPtr("x", 1, VString()), VE_OK);
    EXPECT_EQ(p.GetDataSize(), 6u);
    q.Clear();
    EXPECT_TRUE(q.IsPictEmpty());
    EXPECT_EQ(p.GetDataSize(), 6u);
}

// AssignChanged leaves a picture as the copy would, whatever it held
// before; the bytes it already shares keep their count of holders.
TEST(VPicture, AssignChangedEndsAsACopy)
{
    VPicture source;
    ASSERT_EQ(source.FromPtr("GIF89a", 6, VString("image/gif")), VE_OK);
    source.SetOffset(3, -2);
    source.SetSourceFileName(VString("a picture file with a long name.gif"));
    source.SetSplitInfo(true, 2, 5);
    VPicture shortName(source);
    shortName.SetSourceFileName(VString("b.gif"));

    const auto sameAs = [](const VPicture& a, const VPicture& b) {
        int16_t ar = 0, ac = 0, br = 0, bc = 0;
        return a.GetDataPtr() == b.GetDataPtr() && a.IsNull() == b.IsNull() && a.GetOffsetX() == b.GetOffsetX() &&
               a.GetOffsetY() == b.GetOffsetY() && a.IsSplited(ar, ac) == b.IsSplited(br, bc) && ar == br && ac == bc &&
               a.GetKindText().EqualToStringRaw(b.GetKindText()) &&
               a.GetKindText().IsNull() == b.GetKindText().IsNull() &&
               a.GetSourceFileName().EqualToStringRaw(b.GetSourceFileName());
    };
    struct Case {
        const char* what;
        VPicture target;
    };
    VPicture otherBytes;
    ASSERT_EQ(otherBytes.FromPtr("\x89PNG", 4, VString("image/png")), VE_OK);
    std::vector<Case> cases;
    cases.push_back({"empty", VPicture()});
    cases.push_back({"the same picture", VPicture(source)});
    cases.push_back({"other bytes of another kind", otherBytes});
    cases.push_back({"a shorter file name", shortName});
    VPicture sameLength(shortName);
    sameLength.SetSourceFileName(VString("c.gif"));
    cases.push_back({"a file name of the same length", sameLength});
    VPicture null;
    null.SetNull(true);
    cases.push_back({"null", null});
    for (Case& c : cases) {
        for (const VPicture* from : {&source, &shortName, &null, &otherBytes}) {
            VPicture target(c.target);
            target.AssignChanged(*from);
            EXPECT_TRUE(sameAs(target, *from)) << c.what;
        }
    }

    // A part that already holds the same is left as it is: a file name of
    // the same units in a room of its own keeps that room (a copy would
    // share the source's).
    VPicture held(source);
    held.SetSourceFileName(VString("a picture file with a long name.gif"));
    const UniChar* ownRoom = held.GetSourceFileName().GetCPointer();
    ASSERT_NE(ownRoom, source.GetSourceFileName().GetCPointer());
    held.AssignChanged(source);
    EXPECT_EQ(held.GetSourceFileName().GetCPointer(), ownRoom);
    EXPECT_TRUE(sameAs(held, source));
}

// A split into cells goes with copies and through both stored forms; an
// unsplit picture's forms have no split block, and a damaged block is
// refused.
TEST(VPicture, TheSplitIntoCellsIsStoredAndReadBack)
{
    VPicture p;
    ASSERT_EQ(p.FromPtr("GIF89a", 6, VString("image/gif")), VE_OK);
    int16_t rows = 0, columns = 0;
    EXPECT_FALSE(p.IsSplited(rows, columns));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns, 1);
    const VSize plain = p.GetSpace();
    p.SetSplitInfo(true, 3, 4);
    EXPECT_EQ(p.GetSpace(), plain + 5);
    VPicture copy(p);
    EXPECT_TRUE(copy.IsSplited(rows, columns));
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(columns, 4);

    struct Case {
        bool split;
        int16_t rows, columns;
    };
    for (const Case& c : {Case{true, 3, 4}, Case{true, 1, 7}, Case{false, 1, 1}}) {
        VPicture source;
        ASSERT_EQ(source.FromPtr("GIF89a", 6, VString("image/gif")), VE_OK);
        source.SetSplitInfo(c.split, c.rows, c.columns);
        // Memory form, in this machine's order and after a swap both ways.
        std::vector<uint8_t> memory(source.GetSpace());
        ASSERT_EQ(source.WriteToPtr(memory.data(), false, memory.size()), memory.data() + memory.size());
        EXPECT_EQ(VValueInfo::Get(VK_IMAGE)->GetSizeOfValueDataPtr(memory.data(), memory.size()), memory.size());
        VValueInfo::Get(VK_IMAGE)->ByteSwapPtr(memory.data(), memory.size(), true);
        VValueInfo::Get(VK_IMAGE)->ByteSwapPtr(memory.data(), memory.size(), false);
        VPicture fromMemory;
        ASSERT_NE(fromMemory.LoadFromPtr(memory.data(), false, memory.size()), nullptr);
        // Stream form.
        VPtrStream out;
        ASSERT_EQ(out.OpenWriting(), VE_OK);
        ASSERT_EQ(source.WriteToStream(&out), VE_OK);
        ASSERT_EQ(out.CloseWriting(), VE_OK);
        VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
        ASSERT_EQ(in.OpenReading(), VE_OK);
        VPicture fromStream;
        ASSERT_EQ(fromStream.ReadFromStream(&in), VE_OK);
        EXPECT_EQ(in.GetRemaining(), 0);
        for (const VPicture* back : {&fromMemory, &fromStream}) {
            EXPECT_EQ(back->IsSplited(rows, columns), c.split) << c.rows << "x" << c.columns;
            EXPECT_EQ(rows, c.rows);
            EXPECT_EQ(columns, c.columns);
            EXPECT_TRUE(back->EqualToSameKind(source));
        }
        // Without a split the size word is the bytes' size alone.
        uint32_t size = 0;
        std::memcpy(&size, memory.data() + 4 + 9, 4);
        EXPECT_EQ(size, c.split ? 0x80000006u : 6u);
    }

    // A split block whose mark or counts are wrong is bad data.
    std::vector<uint8_t> memory(p.GetSpace());
    ASSERT_NE(p.WriteToPtr(memory.data(), false, memory.size()), nullptr);
    for (size_t at : {size_t(4 + 9 + 4), size_t(4 + 9 + 4 + 1)}) {
        std::vector<uint8_t> damaged = memory;
        damaged[at] = 0;
        if (at != 4 + 9 + 4)
            damaged[at + 1] = 0;   // rows 0
        VPicture back;
        EXPECT_EQ(back.LoadFromPtr(damaged.data(), false, damaged.size()), nullptr) << at;
    }
    // A form cut inside the split block is refused too.
    VPicture cut;
    EXPECT_EQ(cut.LoadFromPtr(memory.data(), false, 4 + 9 + 4 + 3), nullptr);
}
