// Tests of the string family of the toolbox layer: VStr<N> inline room,
// VInlineString sharing and export, and StStringConverter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/core/VString.h"
#include "toolbox/StStringConverter.h"
#include "toolbox/VInlineString.h"
#include "toolbox/VStr.h"

namespace ovak {
namespace {

int32_t CountOf(const VInlineString& s)
{
    // The reference count lies behind the text, at a place computed from fMaxLength. The field
    // must therefore give the true room of the buffer, not the present length, or the count is
    // read from the wrong place.
    return VStringBuffer::GetCount(s.fString, s.fMaxLength);
}

std::string Repeat(char c, size_t n)
{
    return std::string(n, c);
}

template <VIndex N>
void ExpectRoomOf()
{
    // A VStr<N> adds N units to the room a plain VString has inside the object. A text of exactly
    // this length is the longest that stays inline, and one more unit sends it to the heap.
    const VIndex room = VString::kInlineCapacity + N;
    VStr<N> s(Repeat('x', size_t(room)).c_str());
    EXPECT_TRUE(s.UsesInlineBuffer()) << N;
    EXPECT_EQ(s.GetInlineCapacity(), room);
    EXPECT_EQ(s.GetLength(), room);
    // The terminator sits after the last counted unit, so the inline storage holds room + 1 units.
    EXPECT_EQ(s.GetCPointer()[room], 0);
    s.AppendUniChar('y');
    EXPECT_FALSE(s.UsesInlineBuffer()) << N;
    // Back to a short text: into the object again.
    s.Truncate(3);
    // Truncating need not bring s itself back inline. The copy may either hold the three units
    // itself or share the heap buffer of s, and both are accepted.
    VStr<N> t(s);
    EXPECT_TRUE(t.UsesInlineBuffer() || t.GetCPointer() == s.GetCPointer());
    EXPECT_EQ(t.ToStdString(), "xxx");
}

TEST(VStr, KeepsTextsInlineUpToItsRoom)
{
    ExpectRoomOf<4>();
    ExpectRoomOf<8>();
    ExpectRoomOf<15>();
    ExpectRoomOf<31>();
    ExpectRoomOf<63>();
    ExpectRoomOf<80>();
    ExpectRoomOf<255>();
    ExpectRoomOf<1000>();
}

TEST(VStr, ConstructorsAndAssignment)
{
    VStr<8> fromChar(UniChar('Q'));
    EXPECT_EQ(fromChar.ToStdString(), "Q");
    VStr<255> fromUni(reinterpret_cast<const UniChar*>(u"wide text"));
    EXPECT_EQ(fromUni.ToStdString(), "wide text");
    VString longText(Repeat('a', 100).c_str());
    VStr<15> fromString(longText);
    EXPECT_EQ(fromString.GetLength(), 100);
    VStr<255> big;
    // The 200 units fit inside the object, so there is no heap buffer to hand over. A move that
    // took the pointer would leave the new string pointing into big.
    big = VString(Repeat('b', 200).c_str());
    EXPECT_EQ(big.GetLength(), 200);
    // A string built in another VStr moves into a plain string by copy.
    VString plain(std::move(big));
    EXPECT_EQ(plain.GetLength(), 200);
    VStr<63> inl("abc");
    VString moved(std::move(inl));
    EXPECT_EQ(moved.ToStdString(), "abc");
}

TEST(VInlineString, InitWithUniCharsLayout)
{
    VInlineString s{};
    // The shared tag value is read before the call, to show that even initializing with an empty
    // text gives the record a different one.
    uint32_t tag0 = __VInlineString_tag;
    ASSERT_TRUE(s.InitWithUniChars(nullptr, 0));
    // The unary plus turns the packed field into a temporary value. gtest takes its arguments by
    // reference, and a reference must not be bound to a field that may be misaligned.
    EXPECT_EQ(+s.fString, nullptr);
    EXPECT_EQ(+s.fLength, 0);
    EXPECT_NE(+s.fTag, tag0);

    const UniChar one = 'z';
    ASSERT_TRUE(s.InitWithUniChars(&one, 1));
    EXPECT_EQ(+s.fLength, 1);
    EXPECT_EQ(+s.fMaxLength, 1);
    EXPECT_EQ(s.fString[0], 'z');
    EXPECT_EQ(s.fString[1], 0);
    // With room for one unit the buffer holds 'z' at 0, the terminator at 1 and the count from
    // unit 2 on, that is at fMaxLength + 1.
    EXPECT_EQ(reinterpret_cast<UniChar*>(VStringBuffer::CountOf(+s.fString, 1)), +s.fString + 2);
    EXPECT_EQ(CountOf(s), 1);
    // The reference is given back by hand here, as in the other tests that leave a record holding
    // a buffer.
    s.ReleaseBuffer();
}

// A packed record inside another packed record stays usable.
#pragma pack(push, 1)
struct PackedHolder {
    // This single byte puts the record at an odd offset, so the tests below work on truly
    // misaligned fields.
    uint8_t fKind;
    VInlineString fText;
};
#pragma pack(pop)

TEST(VInlineString, SharingFromStringAndExport)
{
    static_assert(sizeof(PackedHolder) == 1 + sizeof(VInlineString));
    PackedHolder a{}, b{};
    const char16_t text[] = u"shared text";
    ASSERT_TRUE(a.fText.InitWithUniChars(reinterpret_cast<const UniChar*>(text), 11));
    // Sharing copies the pointer and raises the count to two, but the second record gets a tag of
    // its own.
    b.fText.InitWithString(a.fText);
    EXPECT_EQ(+b.fText.fString, +a.fText.fString);
    EXPECT_NE(+b.fText.fTag, +a.fText.fTag);
    EXPECT_EQ(CountOf(a.fText), 2);

    // Same buffer: nothing changes, not even the count.
    uint32_t tag = b.fText.fTag;
    b.fText.FromString(a.fText);
    EXPECT_EQ(CountOf(a.fText), 2);
    EXPECT_EQ(+b.fText.fTag, tag);

    // Export of a shared buffer: a private exact copy, the other untouched.
    UniChar* before = a.fText.fString;
    // The copy gives up this record's reference to the shared buffer, which is why the count of
    // the other record falls from 2 to 1.
    ASSERT_TRUE(b.fText.PrepareForExport());
    EXPECT_NE(+b.fText.fString, before);
    EXPECT_EQ(+a.fText.fString, before);
    EXPECT_EQ(CountOf(a.fText), 1);
    EXPECT_EQ(CountOf(b.fText), 1);
    EXPECT_EQ(+b.fText.fMaxLength, 11);
    // Eleven units and the terminator, two bytes each, are compared.
    EXPECT_EQ(std::memcmp(+b.fText.fString, text, 12 * 2), 0);
    // Private and exact: nothing to do.
    UniChar* mine = b.fText.fString;
    ASSERT_TRUE(b.fText.PrepareForExport());
    EXPECT_EQ(+b.fText.fString, mine);

    a.fText.ReleaseBuffer();
    b.fText.ReleaseBuffer();
}

TEST(VInlineString, SharesWithVString)
{
    VString s("a text that lives on the heap");
    VInlineString in{};
    ASSERT_TRUE(in.InitWithUniChars(nullptr, 0));
    // The record retains the buffer of the string itself: two holders, one text, nothing copied.
    in.FromString(s);
    EXPECT_EQ(+in.fString, s.GetCPointer());
    EXPECT_EQ(+in.fLength, s.GetLength());
    EXPECT_EQ(VStringBuffer::GetCount(+in.fString, +in.fMaxLength), 2);
    in.FromString(s);   // already this very buffer
    EXPECT_EQ(VStringBuffer::GetCount(+in.fString, +in.fMaxLength), 2);

    // An inline VString moves to the heap to share.
    VString shortOne("tiny");
    // Text kept inside the object cannot be shared, since it would vanish with the object. The
    // source string is therefore changed by this call, though its text is not. The record also
    // lets go of the buffer it had before.
    in.FromString(shortOne);
    EXPECT_FALSE(shortOne.UsesInlineBuffer());
    EXPECT_EQ(+in.fString, shortOne.GetCPointer());
    // With the record gone from the first buffer, s is its only holder again. The capacity is
    // passed, not the length, because it locates the count.
    EXPECT_EQ(VStringBuffer::GetCount(const_cast<UniChar*>(s.GetCPointer()), s.GetCapacity()), 1);

    // The heap buffer that VString grew has spare room: export makes it exact.
    VString grown("x");
    for (int i = 0; i < 40; ++i)
        grown.AppendUniChar('x');
    // The grown string has 1 + 40 units. Exporting from this record has two reasons to copy: the
    // buffer is shared with the string, and its room may exceed the 41 units.
    VInlineString g{};
    ASSERT_TRUE(g.InitWithUniChars(nullptr, 0));
    g.FromString(grown);
    ASSERT_TRUE(g.PrepareForExport());
    EXPECT_EQ(+g.fMaxLength, 41);
    EXPECT_NE(+g.fString, grown.GetCPointer());
    EXPECT_EQ(grown.GetLength(), 41);

    // One unit replaces the shared text, so the reference to shortOne's buffer is dropped; its
    // count is checked to be 1 below.
    in.FromUniChar('k');
    EXPECT_EQ(+in.fLength, 1);
    EXPECT_EQ(in.fString[0], 'k');
    EXPECT_EQ(VStringBuffer::GetCount(const_cast<UniChar*>(shortOne.GetCPointer()), shortOne.GetCapacity()), 1);
    // This adds a reference without a second record to hold it. The same record must then be
    // released twice, as the two calls further down do.
    in.RetainInPlace();
    EXPECT_EQ(CountOf(in), 2);
    in.ReleaseBuffer();
    in.ReleaseBuffer();
    g.ReleaseBuffer();
}

// Units go into the record's own buffer only when no one shares it and it
// has room; otherwise nothing changes and the caller makes a new buffer.
TEST(VInlineString, AssignsUnitsInPlaceOnlyIntoItsOwnRoomyBuffer)
{
    const char16_t longText[] = u"a longer first text";
    const char16_t shortText[] = u"short";
    VInlineString s{};
    ASSERT_TRUE(s.InitWithUniChars(reinterpret_cast<const UniChar*>(longText), 19));
    UniChar* buffer = s.fString;
    uint32_t tag = s.fTag;
    // The length falls to 5 while the room stays 19. The room must not shrink with the text,
    // because the count is found through it.
    ASSERT_TRUE(s.AssignUnitsInPlace(reinterpret_cast<const UniChar*>(shortText), 5));
    EXPECT_EQ(+s.fString, buffer);
    EXPECT_EQ(+s.fLength, 5);
    EXPECT_EQ(+s.fMaxLength, 19);
    EXPECT_EQ(std::memcmp(+s.fString, shortText, 6 * 2), 0) << "with its terminator";
    EXPECT_NE(+s.fTag, tag) << "a changed text has a new tag";
    // Back up to the whole room.
    ASSERT_TRUE(s.AssignUnitsInPlace(reinterpret_cast<const UniChar*>(longText), 19));
    EXPECT_EQ(std::memcmp(+s.fString, longText, 20 * 2), 0);

    struct Case {
        const char* what;
        VIndex count;
        bool shared;
    };
    // The first text has 19 units, so 20 is just one too many. In the shared case five units would
    // fit, but writing them would also change the text seen by the other holder.
    for (const Case& c : {Case{"more units than the room", 20, false}, Case{"no units", 0, false},
                          Case{"a buffer shared with another holder", 5, true}}) {
        SCOPED_TRACE(c.what);
        const char16_t wide[] = u"twenty units of text";
        VInlineString other{};
        if (c.shared)
            other.InitWithString(s);
        tag = s.fTag;
        // A refusal returns false and leaves text, length and tag as they were, so the caller can
        // still go on from the old state.
        EXPECT_FALSE(s.AssignUnitsInPlace(reinterpret_cast<const UniChar*>(wide), c.count));
        EXPECT_EQ(+s.fLength, 19);
        EXPECT_EQ(+s.fTag, tag);
        EXPECT_EQ(std::memcmp(+s.fString, longText, 20 * 2), 0) << "the text is left alone";
        if (c.shared)
            other.ReleaseBuffer();
    }
    VInlineString empty{};
    ASSERT_TRUE(empty.InitWithUniChars(nullptr, 0));
    EXPECT_FALSE(empty.AssignUnitsInPlace(reinterpret_cast<const UniChar*>(shortText), 5)) << "no buffer";
    s.ReleaseBuffer();
}

TEST(StStringConverter, ConvertsWithTerminatorAndLeavesSourceAlone)
{
    VString source(u"caf\u00E9\rline\r\n");
    // The lone CR and the CR LF pair each become one LF, and the accented letter takes two bytes
    // in UTF-8: 3 + 2 + 1 + 4 + 1 = 11 bytes. The size leaves out the terminator.
    StStringConverter<char> utf8(source, VTC_UTF_8, eCRM_LF);
    ASSERT_TRUE(utf8.IsOK());
    EXPECT_EQ(std::string(utf8.GetCPointer()), "caf\xC3\xA9\nline\n");
    EXPECT_EQ(utf8.GetSize(), 11u);
    EXPECT_EQ(source.ToU16String(), u"caf\u00E9\rline\r\n");

    StStringConverter<char> mac(source, VTC_MacOSAnsi, eCRM_NONE);
    // Without line-end conversion CR and CR LF stay as they are, and the accented letter is the
    // single byte 0x8E: 11 bytes again. The twelfth byte compared is the terminator.
    EXPECT_EQ(std::string(mac.GetCPointer(), mac.GetSize() + 1), std::string("caf\x8E\rline\r\n\0", 12));

    // The source is a temporary that is gone after this statement, while the result is read below,
    // so the converter has to hold its own output.
    StStringConverter<unsigned short> wide(VString("ab"), VTC_UTF_16, eCRM_NONE);
    ASSERT_TRUE(wide.IsOK());
    // The size counts bytes even when the element type is wider: two units are 4 bytes, and index
    // 2 is the terminator.
    EXPECT_EQ(wide.GetSize(), 4u);
    EXPECT_EQ(wide.GetCPointer()[0], 'a');
    EXPECT_EQ(wide.GetCPointer()[2], 0);

    VInlineString in{};
    ASSERT_TRUE(in.InitWithUniChars(reinterpret_cast<const UniChar*>(u"x\ny"), 3));
    StStringConverter<char> fromInline(in, VTC_US_ASCII, eCRM_CRLF);
    EXPECT_EQ(std::string(fromInline.GetCPointer()), "x\r\ny");
    EXPECT_EQ(in.fString[1], '\n');
    in.ReleaseBuffer();

    StStringConverter<char> unknown(source, CharSet(999), eCRM_NONE);
    EXPECT_FALSE(unknown.IsOK());
    // Even after a failure the pointer leads to a terminated empty string, so it can be read
    // without checking IsOK first.
    EXPECT_EQ(unknown.GetCPointer()[0], 0);
}

TEST(VString, MacRomanRoundTripOfEveryByte)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(char(b));
    // The size is passed explicitly because the block begins with a zero byte. 256 units from 256
    // bytes, and the same bytes back, show that each byte maps to one unit and that no two bytes
    // share one.
    VString s(all.data(), all.size(), VTC_MacOSAnsi);
    EXPECT_EQ(s.GetLength(), 256);
    std::string back;
    ASSERT_TRUE(s.ToBlock(back, VTC_MacOSAnsi));
    EXPECT_EQ(back, all);
}

}  // namespace
}  // namespace ovak
