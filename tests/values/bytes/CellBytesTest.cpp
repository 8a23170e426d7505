// Characters of texts in both character modes, BLOB bytes and sizes, and
// the value assignment with its kind and ownership rules.
#include <gtest/gtest.h>

#include "platform/core/VString.h"
#include "platform/mac/MacHandles.h"
#include "toolbox/VInlineString.h"
#include "values/ArrayElements.h"
#include "values/detail/CCRecord.h"
#include "values/CellBytes.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "tests/values/support/HandleLeakCheck.h"

namespace {

using Cell = champvar_template<256>;

// Zeroing the whole cell first gives each builder below a known start: a field it leaves unset
// reads as zero, as with the payload of the real target in the assignment test.
Cell BytesUndefined()
{
    Cell c;
    std::memset(&c, 0, sizeof c);
    c.fKind = CV_Undefined;
    return c;
}

// The helpers check with EXPECT, since a fatal ASSERT cannot be used in a function that returns a
// value. The caller releases the returned cell with effcv.
Cell Unicode(const char* s)
{
    Cell c = BytesUndefined();
    EXPECT_EQ(VStringToCV(ovak::VString(s), &c), kCV_OK);
    return c;
}

// The characters sit in the cell itself, behind a length byte and without a terminator: "abc" is
// stored as 3, 'a', 'b', 'c'. The length must fit that one byte, so s may have at most 255
// characters. No handle is involved, so the tests do not release these cells.
Cell BytesAlpha(const char* s)
{
    Cell c = BytesUndefined();
    c.fKind = CV_Alpha;
    c.fPayload[0] = uint8_t(std::strlen(s));
    std::memcpy(c.fPayload + 1, s, std::strlen(s));
    return c;
}

// Builds the text record in place inside the cell, as a concatenation of s with an empty second
// part. The cell then owns a handle, which must be released with effcv or handed over.
Cell BytesText(const char* s)
{
    Cell c = BytesUndefined();
    c.fKind = CV_Text;
    EXPECT_TRUE(ccrecord_FromConcat(reinterpret_cast<const unsigned char*>(s), nullptr, int(std::strlen(s)), 0,
                                    reinterpret_cast<ccrecord*>(cv_Bytes(c) + kCVOffTextLength)));
    return c;
}

Cell BytesLong(int32_t v)
{
    Cell c = BytesUndefined();
    c.fKind = CV_Long;
    cv_Set(c, kCVOffPayload, v);
    return c;
}

// Narrows each character to one char, so the result is only meaningful for ASCII texts.
std::string Str(const Cell& c)
{
    ovak::VString s;
    EXPECT_TRUE(CVToString(c, s));
    std::string out;
    for (ovak::VIndex i = 0; i < s.GetLength(); ++i)
        out += char(s.GetCPointer()[i]);
    return out;
}

using BytesTest = values_test::HandleLeakCheck;

TEST_F(BytesTest, CharactersOfEveryTextKindInBothModes)
{
    Cell strvar = BytesUndefined();
    BuildEmptyCV(CV_StrVar, 10, &strvar);
    // The literal is split because a hex escape takes in as many hex digits as follow, and a, b
    // and c are hex digits too.
    transhandle(reinterpret_cast<const unsigned char*>("\x03" "abc"), &strvar);
    Cell values[] = {BytesAlpha("abc"), BytesText("abc"), strvar, Unicode("abc")};
    for (Cell& v : values) {
        SCOPED_TRACE(int(v.fKind));
        for (bool unicode : {true, false}) {
            int length = -1;
            ASSERT_EQ(GetCVCharLength(v, &length, unicode), kCV_OK);
            EXPECT_EQ(length, 3);
            Cell c;
            // Character positions count from 1: in "abc" position 3 is the last, and both 4 and 0
            // are refused.
            ASSERT_EQ(GetCVIndexedChar(v, 3, &c, unicode), kCV_OK);
            EXPECT_EQ(c.fKind, unicode ? CV_StrUnicode : CV_Alpha);
            EXPECT_EQ(Str(c), "c");
            effcv(&c);
            EXPECT_EQ(GetCVIndexedChar(v, 4, &c, unicode), kCV_OutOfRange);
            EXPECT_EQ(GetCVIndexedChar(v, 0, &c, unicode), kCV_OutOfRange);
            // A refused read still sets the output's kind, and differently in each mode, so a
            // caller must go by the returned code.
            EXPECT_EQ(c.fKind, unicode ? CV_Undefined : CV_Alpha);

            // In Unicode mode the replacement has three characters, of which only the first is
            // used: "abc" becomes "aXc", not "aXyzc".
            Cell x = Unicode(unicode ? "Xyz" : "Q");
            ASSERT_EQ(SetCVIndexedChar(&v, 2, x, unicode), kCV_OK);
            EXPECT_EQ(Str(v), unicode ? "aXc" : "aQc");
            Cell empty = Unicode("");
            EXPECT_EQ(SetCVIndexedChar(&v, 2, empty, unicode), kCV_EmptyChar);
            EXPECT_EQ(SetCVIndexedChar(&v, 4, x, unicode), kCV_OutOfRange);
            EXPECT_EQ(Str(v), unicode ? "aXc" : "aQc") << "refusals change nothing";
            effcv(&x);
            effcv(&empty);
            // Puts "abc" back, because the second mode runs on the same cell and expects the same
            // characters.
            Cell undo = BytesAlpha("b");
            ASSERT_EQ(SetCVIndexedChar(&v, 2, undo, unicode), kCV_OK);
        }
    }
    // A shared Unicode buffer is not changed behind the other holder's back.
    Cell shared = BytesUndefined();
    ASSERT_TRUE(copycv(&values[3], &shared));
    Cell z = BytesAlpha("z");
    ASSERT_EQ(SetCVIndexedChar(&values[3], 1, z, true), kCV_OK);
    EXPECT_EQ(Str(values[3]), "zbc");
    EXPECT_EQ(Str(shared), "abc");
    effcv(&shared);
    for (Cell& v : values)
        effcv(&v);
    Cell n = BytesLong(1);
    int length = -1;
    EXPECT_EQ(GetCVCharLength(n, &length, true), kCV_BadKind);
    // The length was -1 before the call, so the 0 shows that a refusal writes the output too.
    EXPECT_EQ(length, 0);
    Cell c;
    EXPECT_EQ(GetCVIndexedChar(n, 1, &c, true), kCV_BadKind);
    EXPECT_EQ(SetCVIndexedChar(&n, 1, z, true), kCV_BadKind);
}

TEST_F(BytesTest, BlobBytesAndSizes)
{
    Cell b = BytesUndefined();
    BuildEmptyCV(CV_Blob, 0, &b);
    ASSERT_EQ(SetBlobSize(&b, 0, false, 0), kCV_OK);
    EXPECT_EQ(cv_Get<char**>(b, kCVOffBlobHandle), nullptr) << "size 0 keeps it without handle";
    ASSERT_EQ(SetBlobSize(&b, 10, true, 7), kCV_OK);
    EXPECT_EQ(cv_Get<int32_t>(b, kCVOffBlobSize), 10);
    Cell out;
    // Byte offsets count from 0, unlike character positions: with size 10, offset 9 is the last
    // byte and holds the fill value 7.
    ASSERT_EQ(GetByteInBlob(b, 9, &out), kCV_OK);
    EXPECT_EQ(out.fKind, CV_Long);
    EXPECT_EQ(cv_Get<int32_t>(out, kCVOffPayload), 7);
    EXPECT_EQ(GetByteInBlob(b, 10, &out), kCV_OutOfRange);
    EXPECT_EQ(cv_Get<int32_t>(out, kCVOffPayload), 0);
    EXPECT_EQ(GetByteInBlob(b, -1, &out), kCV_OutOfRange);
    Cell v = BytesLong(300);
    ASSERT_EQ(SetByteInBlob(&b, 0, v), kCV_OK);
    ASSERT_EQ(GetByteInBlob(b, 0, &out), kCV_OK);
    // Only the low eight bits of the longint are stored: 300 - 256 = 44.
    EXPECT_EQ(cv_Get<int32_t>(out, kCVOffPayload), 44);
    EXPECT_EQ(SetByteInBlob(&b, 10, v), kCV_OutOfRange);
    Cell t = BytesText("x");
    EXPECT_EQ(SetByteInBlob(&b, 0, t), kCV_BadKind);
    ASSERT_EQ(SetBlobSize(&b, 12, false, 0), kCV_OK);
    ASSERT_EQ(GetByteInBlob(b, 11, &out), kCV_OK);
    EXPECT_EQ(cv_Get<int32_t>(out, kCVOffPayload), 0) << "bytes added without filling are zero";
    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(SetBlobSize(&b, 100000, false, 0), kCV_NoMemory);
    // The recorded size changes only if the handle could grow; otherwise it would promise bytes
    // that are not there.
    EXPECT_EQ(cv_Get<int32_t>(b, kCVOffBlobSize), 12);
    EXPECT_EQ(SetBlobSize(&b, -1, false, 0), kCV_BadCount);
    // A recorded size larger than the handle is never read past.
    cv_Set<int32_t>(b, kCVOffBlobSize, 1 << 20);
    // Offset 5000 lies below the recorded 1048576 but beyond the 12 bytes that were allocated, so
    // checking against the recorded size alone would let it through.
    EXPECT_EQ(GetByteInBlob(b, 5000, &out), kCV_OutOfRange);
    effcv(&b);
    EXPECT_EQ(GetByteInBlob(t, 0, &out), kCV_BadKind);
    EXPECT_EQ(out.fKind, CV_Undefined);
    EXPECT_EQ(SetBlobSize(&t, 1, false, 0), kCV_BadKind);
    effcv(&t);

    Cell fresh = BytesUndefined();
    BuildEmptyCV(CV_Blob, 0, &fresh);
    // Here the very first handle cannot be allocated. The BLOB stays at size 0, so there is
    // nothing to release at the end.
    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(SetBlobSize(&fresh, 5, false, 0), kCV_NoMemory);
    EXPECT_EQ(cv_Get<int32_t>(fresh, kCVOffBlobSize), 0);
}

TEST_F(BytesTest, AssignmentByKindAndOwnership)
{
    // A text into a longint variable: refused, unless the kind may change.
    Cell target = BytesLong(5);
    Cell text = BytesText("abc");
    EXPECT_EQ(DataSourceSetValue(&target, &text, false, 0), kCV_BadKind);
    EXPECT_EQ(cv_Get<int32_t>(target, kCVOffPayload), 5);
    // Permission to convert does not help here: "abc" is still refused for a longint. Only the
    // third argument, which lets the target change its kind, makes the next call succeed.
    EXPECT_EQ(DataSourceSetValue(&target, &text, false, kCVSetConvert), kCV_BadKind);
    ASSERT_EQ(DataSourceSetValue(&target, &text, true, 0), kCV_OK);
    EXPECT_EQ(target.fKind, CV_Text);
    EXPECT_EQ(Str(target), "abc");
    EXPECT_FALSE(EqualCVReferences(target, text)) << "a deep copy";
    // Same kind, handed over: the target takes the value's handle.
    char** h = cv_Get<char**>(text, kCVOffTextHandle);
    // The target already owns the handle of its deep copy, which has to go when it takes the new
    // one. The source becomes undefined, so the handle keeps a single owner and is released once,
    // through target.
    ASSERT_EQ(DataSourceSetValue(&target, &text, false, kCVSetHandOver), kCV_OK);
    EXPECT_EQ(cv_Get<char**>(target, kCVOffTextHandle), h);
    EXPECT_EQ(text.fKind, CV_Undefined);
    // Converted into the target's kind.
    Cell number = BytesLong(12);
    Cell real = BytesUndefined();
    real.fKind = CV_Real;
    ASSERT_EQ(DataSourceSetValue(&real, &number, false, kCVSetConvert), kCV_OK);
    EXPECT_EQ(cv_Get<double>(real, kCVOffPayload), 12.0);
    // A handed-over value that is converted is disposed of here.
    Cell other = BytesText("zz");
    Cell alpha = BytesAlpha("");
    // An alpha keeps its characters inline and cannot take over the handle, so the text is copied
    // out and the source consumed.
    ASSERT_EQ(DataSourceSetValue(&alpha, &other, false, kCVSetConvert | kCVSetHandOver), kCV_OK);
    EXPECT_EQ(Str(alpha), "zz");
    Cell refused = BytesText("no");
    // Handing over holds even when the assignment is refused: the test does not release this value
    // afterwards.
    EXPECT_EQ(DataSourceSetValue(&number, &refused, false, kCVSetHandOver), kCV_BadKind);
    // The copy fails for want of memory: the target keeps its value.
    Cell big = BytesText("payload");
    // Set only after the source text is built, so that the allocation that fails is the one made
    // for the copy.
    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(DataSourceSetValue(&number, &big, true, 0), kCV_NoMemory);
    EXPECT_EQ(number.fKind, CV_Long);
    // This value was passed without the hand-over flag, so it still belongs to the test after the
    // failure.
    effcv(&big);
    effcv(&target);
}

TEST_F(BytesTest, StoredTextLengthsNeverReachPastTheHandle)
{
    Cell t = BytesText("abc");
    cv_Set<int16_t>(t, kCVOffTextLength, 30000);   // a length that the handle does not hold
    int length = 0;
    // The handle holds 3 bytes, so the length is cut from the stored 30000 to 3. The string
    // conversions below must apply the same limit.
    ASSERT_EQ(GetCVCharLength(t, &length, false), kCV_OK);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(Str(t), "abc");
    unsigned char p[256];
    ASSERT_TRUE(CVToMacPString(t, p, sizeof p, false));
    EXPECT_EQ(p[0], 3);
    Cell c;
    // Position 4 would pass a check against the stored 30000; it is refused because the limited
    // length counts.
    EXPECT_EQ(GetCVIndexedChar(t, 4, &c, false), kCV_OutOfRange);
    cv_Set<int16_t>(t, kCVOffTextLength, -1);   // the handle's size is the length
    ASSERT_EQ(GetCVCharLength(t, &length, true), kCV_OK);
    EXPECT_EQ(length, 3);
    effcv(&t);
}

}  // namespace
