// Text records and Pascal strings: the 32000-byte limit of legacy texts in
// every builder, and the Pascal helpers at their 255-byte edge.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/mac/MacHandles.h"
#include "values/detail/CCRecord.h"

namespace {

// Feeds the legacy text builders inputs past their size limit, then the Pascal helpers inputs at
// their one-byte length edge. The record test carries one ccrecord through the builders in turn
// and frees handles by hand, so the order of builds and releases matters. The Pascal test works on
// stack buffers whose byte 0 holds the length.
std::string P(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// The length byte keeps only the low 8 bits while the copy takes the whole text, so t must be at
// most 255 bytes and s must hold one byte more.
void SetP(unsigned char* s, const std::string& t)
{
    s[0] = uint8_t(t.size());
    std::memcpy(s + 1, t.data(), t.size());
}

TEST(CCRecord, LargeTextsAreCutAtTheLimit)
{
    ccrecord r{0, nullptr};
    ASSERT_TRUE(ccrecord_FromHandle(nouvhandle(40000, 'a'), &r));
    EXPECT_EQ(int(r.len), 32000);
    EXPECT_EQ(GetHandleSize(r.handle), 32000);
    ASSERT_TRUE(ccrecord_Allocate(r, 40000));
    // Allocation is not cut at 32000: len holds -1 for this size, so the length must be asked
    // through ccrecord_GetLength.
    EXPECT_EQ(int(r.len), -1);
    EXPECT_EQ(ccrecord_GetLength(r), 40000);
    ASSERT_TRUE(ccrecord_Allocate(r, 0));
    EXPECT_EQ(ccrecord_GetLength(r), 0);

    std::string a(33000, 'x'), b(5000, 'y');
    // 31000 + 5000 is over the limit, so 1000 bytes of b remain and the seam lies between indexes
    // 30999 and 31000.
    ASSERT_TRUE(ccrecord_FromConcat(reinterpret_cast<const unsigned char*>(a.data()),
                                    reinterpret_cast<const unsigned char*>(b.data()), 31000, 5000, &r));
    EXPECT_EQ(int(r.len), 32000);
    char** h = r.handle;
    EXPECT_EQ((*h)[30999], 'x');
    EXPECT_EQ((*h)[31000], 'y');
    effhandle(h);
    ASSERT_TRUE(ccrecord_FromConcat(reinterpret_cast<const unsigned char*>(a.data()),
                                    reinterpret_cast<const unsigned char*>(b.data()), 33000, 10, &r));
    EXPECT_EQ(int(r.len), 32000);
    h = r.handle;
    EXPECT_EQ((*h)[31999], 'x');

    ccrecord copy{0, nullptr};
    ASSERT_TRUE(copy.Assign(r));
    char** copied = copy.handle;
    EXPECT_NE(copied, h);
    MacHandle_FailNextAllocations(1);
    // Starts at 7 so that the 0 below proves the failed copy reset the record.
    ccrecord failed{7, nullptr};
    EXPECT_FALSE(ccrecord_From_ccrecord(r, &failed));
    EXPECT_EQ(int(failed.len), 0);
    char** none = failed.handle;
    EXPECT_EQ(none, nullptr);
    effhandle(copy.handle);
    effhandle(r.handle);
}

TEST(PascalStrings, ConcatenationComparisonSearchAndDeletion)
{
    unsigned char a[256], b[256], d[256];
    SetP(a, std::string(200, 'a'));
    SetP(b, std::string(100, 'b'));
    pstrconcat(d, a, b);
    EXPECT_EQ(P(d), std::string(200, 'a') + std::string(55, 'b'));
    // Here the first string gives way: 255 - 100 leaves 155 of its bytes, and the second stays
    // whole.
    pstrconcat(b, a, b);   // the destination is the second string
    EXPECT_EQ(P(b), std::string(155, 'a') + std::string(100, 'b'));

    unsigned char lo[] = {2, 'l', 'o'}, hello[] = {5, 'h', 'e', 'l', 'l', 'o'}, xyz[] = {3, 'x', 'y', 'z'};
    unsigned char empty[] = {0};
    EXPECT_EQ(pstrpos(lo, hello), 4);
    EXPECT_EQ(pstrpos(xyz, hello), 0);
    EXPECT_EQ(pstrpos(empty, hello), 1);

    unsigned char abc[] = {3, 'a', 'b', 'c'}, abd[] = {3, 'a', 'b', 'd'}, ab[] = {2, 'a', 'b'};
    unsigned char high[] = {1, 0xE9};
    EXPECT_LT(pstrcmp(abc, abd), 0);
    EXPECT_LT(pstrcmp(ab, abc), 0);
    EXPECT_EQ(pstrcmp(abc, abc), 0);
    EXPECT_GT(pstrcmp(high, abc), 0) << "bytes compare unsigned";

    unsigned char s[] = {5, 'h', 'e', 'l', 'l', 'o'};
    pstrdelete(s, 2, 100);
    EXPECT_EQ(P(s), "h");

    unsigned char six1[] = {6, '1', '2', '3', '4', '5', '6'}, six2[] = {6, 'a', 'b', 'c', 'd', 'e', 'f'};
    unsigned char out[10];
    // Nine bytes fit after the length byte: six digits, character 33 ('!') and two letters; -1
    // ends the list.
    p2cConcat(out, 10, intptr_t(six1), intptr_t(33), intptr_t(six2), intptr_t(-1));
    EXPECT_EQ(P(out), "123456!ab");

    unsigned char c[16] = "hello";
    c2pStr(c);
    EXPECT_EQ(P(c), "hello");
    p2cStr(c);
    EXPECT_STREQ(reinterpret_cast<char*>(c), "hello");
}

}  // namespace
