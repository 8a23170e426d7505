// Array and BLOB parameters of commands, whole-array writes, BLOB copies for
// the caller, legacy string parameters and results, and the numbered
// language errors their failures raise.
#include <gtest/gtest.h>

#include <cstring>

#include "LinkBuilder.h"
#include "platform/mac/MacHandles.h"
#include "values/ArrayElements.h"
#include "values/calling/VCommandParamLinks.h"

using namespace dstest;
using namespace ovak;

namespace {
// The cell owns the new handle and stores the byte count next to it. Both have to be kept in step,
// which the resize in the BLOB test relies on.
Cell Blob(const char* inBytes, int32_t inCount)
{
    Cell c = Undefined();
    c.fKind = CV_Blob;
    char** h = nouvhandle(inCount);
    std::memcpy(*h, inBytes, size_t(inCount));
    cv_Set<int32_t>(c, kCVOffBlobSize, inCount);
    cv_Set(c, kCVOffBlobHandle, h);
    return c;
}
// Differs from the base in its IsUnicode answer alone, which makes returnMacPString choose the
// legacy string form.
class LegacyServices : public FakeServices {
public:
    bool IsUnicode() const override { return false; }
};
}  // namespace

TEST(ParamLinks, SetParamArrayLongReplacesTheArray)
{
    LinkBuilder b;
    Cell text = Undefined();
    ASSERT_EQ(NewStrUnicodeArray(&text, 4), 0);
    b.fServices.Define(1, "arr", text);
    b.Variable("arr").Value(Long(1));
    // Kind and size change together: a text array of 4 elements becomes a longint array of 3.
    // Elements are numbered from 1, so element 3 is 9.
    EXPECT_TRUE(SetParam_ArrayLong(b.Link(), 1, {7, 8, 9}));
    const Cell& arr = b.fServices.Find(1, "arr")->fValue;
    ASSERT_EQ(arr.fKind, CV_LongArray);
    ASSERT_EQ(cv_ArrayCount(arr), 3);
    EXPECT_EQ(GetLongFromArray(arr, 3), 9);
    // An empty list leaves an array with no elements.
    EXPECT_TRUE(SetParam_ArrayLong(b.Link(), 1, {}));
    EXPECT_EQ(cv_ArrayCount(b.fServices.Find(1, "arr")->fValue), 0);

    ErrorWatch w;
    EXPECT_FALSE(SetParam_ArrayLong(b.Link(), 2, {1}));   // a plain value cannot be written
    EXPECT_EQ(w.Numbers(), std::vector<int>{45});
}

TEST(ParamLinks, ArrayLinkReportsKindsAndIndexes)
{
    LinkBuilder b;
    Cell reals = Undefined();
    ASSERT_EQ(NewRealArray(&reals, 2), 0);
    // The attribute fixes the kind but not the size: below, turning the array into a text array is
    // refused, while growing it from 2 to 5 elements works.
    b.fServices.Define(1, "r", reals, kVarAttr_KindFixed);
    b.Variable("r");
    VDataSource_array_link a(b.Link(), 1, false);
    struct Case {
        uint8_t fKind;
        // Pointer arrays have an error of their own, 72. Other kinds that do not fit, including
        // the unknown kind 200, give 52.
        int fError;
    } cases[] = {{CV_Date, 52}, {CV_PointerArray, 72}, {CV_LegacyPtrArray, 72}, {200, 52}};
    for (const Case& c : cases) {
        // A new watch per case, so that the list compared holds the error of that case alone.
        ErrorWatch w;
        EXPECT_FALSE(a.CompatibleKindAndReport(c.fKind));
        EXPECT_EQ(w.Numbers(), std::vector<int>{c.fError}) << int(c.fKind);
    }
    EXPECT_TRUE(a.CompatibleKindAndReport(CV_Long));
    {
        ErrorWatch w;
        int32_t l = 0;
        // Index 3 lies past the two elements. GetLong just returns a status, and
        // ReportDataSourceError turns it into the numbered error 53.
        EXPECT_FALSE(ReportDataSourceError(b.Link()->fBlock, a.GetLong(3, l), CV_Long));
        EXPECT_EQ(w.Numbers(), std::vector<int>{53});
    }
    {   // a fixed real array cannot become a text array
        ErrorWatch w;
        EXPECT_FALSE(a.ResizeForKindAndReport(3, CV_Text, 0, false));
        EXPECT_EQ(w.Numbers(), std::vector<int>{52});
    }
    // CV_Undefined asks for no particular kind, so the fixed kind is no obstacle to the new size.
    EXPECT_TRUE(a.ResizeForKindAndReport(5, CV_Undefined, 0, false));
    // The new size is looked up in the variable store after Flush, once the link has written its
    // pending change back.
    EXPECT_EQ(a.Flush(), kDS_OK);
    EXPECT_EQ(cv_ArrayCount(b.fServices.Find(1, "r")->fValue), 5);
}

TEST(ParamLinks, BlobParameters)
{
    LinkBuilder b;
    b.fServices.Define(1, "blob", Blob("hello", 5));
    b.Variable("blob").Value(Blob("abc", 3)).Value(Long(4));
    char** h = GetBlobParam(b.Link(), 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 5);
    char** own = cv_Get<char**>(b.fServices.Find(1, "blob")->fValue, kCVOffBlobHandle);
    EXPECT_NE(h, own);   // a copy owned by the caller
    effhandle(h);
    h = GetBlobParam(b.Link(), 2);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::memcmp(*h, "abc", 3), 0);
    // The copy is freed here while the builder later frees the parameter's own handle, so the two
    // must be distinct for a plain value as well.
    effhandle(h);
    {
        ErrorWatch w;
        EXPECT_EQ(GetBlobParam(b.Link(), 3), nullptr);
        EXPECT_EQ(w.Numbers(), std::vector<int>{54});
    }
    EXPECT_EQ(GetBlobParam(b.Link(), 9), nullptr);   // missing: nothing raised

    {
        VDataSource_blob_link link(b.Link(), 1, false);
        char** bound = link.GetBlobAndReport();
        // Unlike GetBlobParam, the link gives the variable's own handle, so the caller may resize
        // it but must not free it.
        ASSERT_EQ(bound, own);
        ASSERT_EQ(sethsize(bound, 2, 0), 0);   // resized in place by the caller
        // The cell keeps its size apart from the handle. Handing the same handle back brings that
        // size from 5 down to 2.
        EXPECT_TRUE(link.SetBlobAndReport(bound, false));
    }
    EXPECT_EQ(cv_Get<int32_t>(b.fServices.Find(1, "blob")->fValue, kCVOffBlobSize), 2);

}

TEST(ParamLinks, BlobLinkValidityClearsWhenAsked)
{
    LinkBuilder b;
    b.fServices.Define(1, "v", Undefined());
    // k has a fixed kind, so it cannot be cleared into a BLOB: even when clearing is asked for,
    // the check fails with one error.
    b.fServices.Define(1, "k", Long(1), kVarAttr_KindFixed);
    b.Variable("v").Variable("k");
    {
        VDataSource_blob_link v(b.Link(), 1, false);
        ErrorWatch w;
        EXPECT_FALSE(v.IsValidAndReport(false));
        EXPECT_EQ(w.Numbers(), std::vector<int>{54});
        EXPECT_TRUE(v.IsValidAndReport(true));   // cleared into an empty BLOB
        // Still the one error from the first check: the successful clearing added none.
        EXPECT_EQ(w.Numbers().size(), 1u);
    }
    EXPECT_EQ(b.fServices.Find(1, "v")->fValue.fKind, CV_Blob);
    {
        VDataSource_blob_link k(b.Link(), 2, false);
        ErrorWatch w;
        EXPECT_FALSE(k.IsValidAndReport(true));
        EXPECT_EQ(w.Numbers().size(), 1u);
    }
}

TEST(ParamLinks, LegacyStringParametersAndResult)
{
    LinkBuilder b;
    b.Value(Text("Grüße")).Value(Long(3));
    // Room for the length byte and three characters, so the five-character text is cut to a length
    // of 3. The comparison covers just the two plain letters.
    unsigned char p[4];
    EXPECT_TRUE(GetMacPStringParam(b.Link(), 1, p, sizeof p));
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(std::memcmp(p + 1, "Gr", 2), 0);
    char** text = GetTextParam(b.Link(), 1);
    ASSERT_NE(text, nullptr);
    // Five bytes for five characters: the legacy text uses one byte per character, where UTF-8
    // would need seven.
    EXPECT_EQ(GetHandleSize(text), 5);
    effhandle(text);
    {
        ErrorWatch w;
        EXPECT_FALSE(GetMacPStringParam(b.Link(), 2, p, sizeof p));
        EXPECT_EQ(GetTextParam(b.Link(), 2), nullptr);
        EXPECT_EQ(w.Numbers(), (std::vector<int>{8, 8}));
    }

    // The literal is split because a hexadecimal escape would otherwise swallow the letters that
    // follow, which are hex digits too. 0x14 is the length, 20.
    const unsigned char twenty[] = "\x14" "abcdefghijklmnopqrst";
    returnMacPString(b.Link(), twenty);   // unicode database: unicode text
    EXPECT_EQ(b.fResult.fKind, CV_StrUnicode);
    EXPECT_EQ(AsText(b.fResult), "abcdefghijklmnopqrst");

    LegacyServices legacy;
    b.fContext.SetServices(&legacy);
    effcv(&b.fResult);
    b.fResult = Undefined();
    returnMacPString(b.Link(), twenty);
    EXPECT_EQ(b.fResult.fKind, CV_StrVar);
    // An undefined result gets the maximum length of 255, so the 20 characters fit whole.
    EXPECT_EQ(cv_Get<int16_t>(b.fResult, kCVOffStrVarLength), 255);
    EXPECT_EQ(cv_Bytes(b.fResult)[kCVOffStrVarString], 20);

    b.fResult = Undefined();
    b.fResult.fKind = CV_StrVar;
    // A result that is already a legacy string keeps its declared maximum: with 10, the 20
    // characters are cut to "abcdefghij".
    cv_Set<int16_t>(b.fResult, kCVOffStrVarLength, 10);
    returnMacPString(b.Link(), twenty);
    EXPECT_EQ(cv_Bytes(b.fResult)[kCVOffStrVarString], 10);
    EXPECT_EQ(std::memcmp(cv_Bytes(b.fResult) + kCVOffStrVarString + 1, "abcdefghij", 10), 0);
    // The legacy services are destroyed before the builder, so the context is pointed back at the
    // builder's own services first.
    b.fContext.SetServices(&b.fServices);
}
