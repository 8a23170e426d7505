// The tokenizer's string: shared empty text, copy on write, the size rule,
// edits held to the text, searches and tags, and replacement.
#include <gtest/gtest.h>

#include <string>

#include "values/BGString.h"

namespace {

// Only the pointer type changes, since both are 16-bit units; the text must end with a 0 unit.
BGString S(const char16_t* inText) { return BGString(reinterpret_cast<const unsigned short*>(inText)); }

std::u16string U(const BGString& inString)
{
    // Built from the stored length and not up to a terminator, so embedded 0 units survive.
    return std::u16string(reinterpret_cast<const char16_t*>(inString.GetText()), size_t(inString.GetLength()));
}

}  // namespace

TEST(BGString, EmptyStringsShareTheStaticTextAndCopiesShareUntilWritten)
{
    BGString empty;
    BGString copy(empty);
    BGString assigned;
    assigned = empty;
    EXPECT_EQ(copy.GetText(), BGString::_afxPchNil);
    EXPECT_EQ(assigned.GetText(), BGString::_afxPchNil);
    // The count of -1 marks the static text, which is shared without being counted.
    EXPECT_EQ(empty.GetRefCount(), -1);

    BGString a = S(u"abc");
    BGString b(a);
    EXPECT_EQ(a.GetText(), b.GetText());
    EXPECT_EQ(a.GetRefCount(), 2);
    // The text has two owners here, so appending must first give b its own block, which takes a's
    // count back to 1.
    b += u'd';
    EXPECT_EQ(U(a), u"abc");
    EXPECT_EQ(U(b), u"abcd");
    EXPECT_EQ(a.GetRefCount(), 1);
    BGString c(a);
    c.Delete(0, 1);
    c.Insert(0, u'X');
    EXPECT_EQ(U(a), u"abc");
    EXPECT_EQ(U(c), u"Xbc");
}

TEST(BGString, BlocksGrowInFixedSteps)
{
    struct Case {
        int fLength, fCapacity;
    };
    // Length 63 still fits a capacity of 64 but 64 needs 128, which leaves a unit for the
    // terminator. Length 600 gets 719, which is not one of those steps.
    for (Case c : {Case{1, 64}, Case{63, 64}, Case{64, 128}, Case{255, 256}, Case{511, 512}, Case{600, 719}}) {
        unsigned short* text = BGString::AllocBuffer(c.fLength);
        // The header sits directly before the text, so index -1 reaches it, and the block is freed
        // from the header's address.
        EXPECT_EQ(reinterpret_cast<BGString::Data*>(text)[-1].fCapacity, c.fCapacity) << c.fLength;
        ::operator delete(reinterpret_cast<BGString::Data*>(text) - 1);
    }
    EXPECT_EQ(BGString::AllocBuffer(0), BGString::_afxPchNil);
}

TEST(BGString, EditsAndExtractionsAreHeldToTheText)
{
    struct Case {
        int fIndex, fCount;
        const char16_t* fResult;
    };
    // A negative index is moved to 0 without shortening the count: Delete(-3, 2) removes "ab". A
    // count past the end is cut, and an index at the end removes nothing.
    for (Case c : {Case{2, 100, u"ab"}, Case{-3, 2, u"cdef"}, Case{6, 1, u"abcdef"}, Case{1, 0, u"abcdef"}}) {
        BGString s = S(u"abcdef");
        s.Delete(c.fIndex, c.fCount);
        EXPECT_EQ(U(s), c.fResult) << c.fIndex << "," << c.fCount;
    }
    BGString s = S(u"abc");
    s.Insert(99, u'x');
    s.Insert(-1, u'y');
    EXPECT_EQ(U(s), u"yabcx");

    BGString t = S(u"abcdef");
    EXPECT_EQ(U(t.Mid(2, 100)), u"cdef");
    EXPECT_TRUE(t.Mid(7, 1).IsEmpty());
    // An extraction that covers the whole string shares the text instead of copying it, so the
    // pointers are equal.
    EXPECT_EQ(t.Mid(0, 6).GetText(), t.GetText());
    EXPECT_EQ(U(t.Left(2)), u"ab");
    EXPECT_EQ(U(t.Right(2)), u"ef");
    EXPECT_EQ(t.Left(10).GetText(), t.GetText());
    EXPECT_EQ(t.Find(u'd'), 3);
    EXPECT_EQ(t.Find(u'a', 1), -1);
    EXPECT_EQ(t.Find(u'a', 9), -1);

    BGString blank = S(u" \t ");
    blank.TrimLeft();
    EXPECT_TRUE(blank.IsEmpty());
    BGString grown;
    // Appending one unit at a time forces the block to be replaced repeatedly, with the earlier
    // text carried over.
    for (int i = 0; i < 700; ++i)
        grown += u'z';
    EXPECT_EQ(grown.GetLength(), 700);
    EXPECT_EQ(U(S(u"ab") + S(u"cd")), u"abcd");
}

TEST(BGString, SearchesAndTags)
{
    BGString ten = S(u"abcdefghij");
    // An empty search text is found at 0, not at the start index 5; a start past the end still
    // gives -1.
    EXPECT_EQ(ten.FindNoCase(BGString(), 5), 0);
    EXPECT_EQ(ten.FindNoCase(S(u"a"), 10), -1);
    EXPECT_EQ(ten.FindNoCase(BGString(), 11), -1);
    EXPECT_EQ(ten.FindNoCase(S(u"DEF"), 1), 3);

    int length = -1, number = -1;
    // The tag <x5> at 1 is passed over and <X;12> matches at 5. The length 6 includes both
    // brackets, and the number is the 12 after the semicolon.
    EXPECT_EQ(S(u"a<x5><X;12>").FindTag(0, S(u"X"), &length, false, &number, false), 5);
    EXPECT_EQ(length, 6);
    EXPECT_EQ(number, 12);
    // A space before the semicolon prevents a match, and a failed search sets the length to 0.
    EXPECT_EQ(S(u"<X ;1>").FindTag(0, S(u"X"), &length, false, &number, false), -1);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(S(u"<!--X-->").FindTag(0, S(u"X"), &length, false, &number, true), 0);
    EXPECT_EQ(S(u"<!--X->").FindTag(0, S(u"X"), &length, false, &number, true), -1);

    BGString content;
    // The result is the index just past the closing tag: </T> ends at 10, so 11. A missing closing
    // tag gives -2.
    EXPECT_EQ(S(u"<T>body</T>!").FindTagContent(0, S(u"t"), &number, &content, false), 11);
    EXPECT_EQ(U(content), u"body");
    EXPECT_EQ(S(u"<T>body").FindTagContent(0, S(u"T"), &number, &content, false), -2);
}

TEST(BGString, ReplaceNeverRematchesReplacedText)
{
    struct Case {
        const char16_t *fText, *fOld, *fNew, *fResult;
        int fCount;
    };
    // In "aaaaa" two pairs become "bb" and the odd "a" stays. An empty search text replaces
    // nothing.
    for (Case c : {Case{u"aaaaa", u"aa", u"b", u"bba", 2}, Case{u"aba", u"a", u"aa", u"aabaa", 2},
                   Case{u"abc", u"x", u"y", u"abc", 0}, Case{u"abc", u"", u"y", u"abc", 0}}) {
        BGString s = S(c.fText);
        // A second owner of the text, which Replace must leave untouched.
        BGString shared(s);
        EXPECT_EQ(s.Replace(reinterpret_cast<const unsigned short*>(c.fOld),
                            reinterpret_cast<const unsigned short*>(c.fNew)),
                  c.fCount);
        EXPECT_EQ(U(s), c.fResult);
        EXPECT_EQ(U(shared), c.fText);
    }
    // Text after an embedded 0 unit is replaced too.
    const unsigned short units[] = {'a', 0, 'a'};
    BGString z;
    z.FromUniBlock(units, 3);
    EXPECT_EQ(z.Replace(reinterpret_cast<const unsigned short*>(u"a"), reinterpret_cast<const unsigned short*>(u"bb")), 2);
    EXPECT_EQ(z.GetLength(), 5);
}

TEST(BGString, LegacyBytesConvertThroughTheCurrentConverter)
{
    BGString s("caf\x8E");   // Mac Roman
    EXPECT_EQ(U(s), u"caf\u00E9");
    unsigned char p[8];
    // The size counts the length byte, so 4 leaves room for "caf" only.
    s.ToMacPString(p, 4);   // room for 3 bytes
    EXPECT_EQ(p[0], 3);
    s.ToMacPString(p, 255);
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(p[4], 0x8E);
    // Appended bytes are read differently from the constructor's: 0xE9 here and 0x8E there both
    // become the same accented letter.
    s += "\xE9";   // ANSI (Windows) bytes
    EXPECT_EQ(U(s), u"caf\u00E9\u00E9");
    EXPECT_EQ(BGstrcmp(S(u"abc").GetText(), S(u"abd").GetText()), -1);
    EXPECT_EQ(BGstrcmp(S(u"abc").GetText(), S(u"abc").GetText()), 0);
}
