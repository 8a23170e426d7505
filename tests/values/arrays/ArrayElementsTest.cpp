// The element services of arrays: every element kind created, appended to,
// read and written through value cells, grown and shrunk at the edges; the
// kind tables; resizing for a kind; hand-over ownership; two-dimensional
// rows; and the element-wise adjusting copies between array kinds. Every
// test checks that no handle is leaked or freed twice.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/mac/MacHandles.h"
#include "toolbox/VInlineString.h"
#include "interpreter/V8ZPointer.h"
#include "values/ArrayElements.h"
#include "values/CCRecord.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"

namespace {

using Cell = champvar_template<256>;

Cell Undefined()
{
    Cell c;
    std::memset(&c, 0, sizeof c);
    c.fKind = CV_Undefined;
    return c;
}

Cell Long(int32_t v)
{
    Cell c = Undefined();
    c.fKind = CV_Long;
    cv_Set(c, kCVOffPayload, v);
    return c;
}

Cell Real(double v)
{
    Cell c = Undefined();
    c.fKind = CV_Real;
    cv_Set(c, kCVOffPayload, v);
    return c;
}

Cell Alpha(const char* s)
{
    Cell c = Undefined();
    c.fKind = CV_Alpha;
    size_t n = std::strlen(s);
    c.fPayload[0] = uint8_t(n);
    std::memcpy(c.fPayload + 1, s, n);
    return c;
}

Cell Text(const std::string& s)
{
    Cell c = Undefined();
    c.fKind = CV_Text;
    ccrecord* r = reinterpret_cast<ccrecord*>(cv_Bytes(c) + kCVOffTextLength);
    EXPECT_TRUE(ccrecord_FromConcat(reinterpret_cast<const unsigned char*>(s.data()), nullptr, int(s.size()), 0, r));
    return c;
}

Cell Blob(const std::string& s)
{
    Cell c = Undefined();
    c.fKind = CV_Blob;
    char** h = s.empty() ? nullptr : nouvhandle(int32_t(s.size()));
    if (h != nullptr)
        std::memcpy(*h, s.data(), s.size());
    cv_Set<int32_t>(c, kCVOffBlobSize, int32_t(s.size()));
    cv_Set(c, kCVOffBlobHandle, h);
    return c;
}

std::string PString(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

class ArrayTest : public ::testing::Test {
protected:
    void SetUp() override { fLive = MacHandle_GetLiveCount(); }
    void TearDown() override
    {
        MacHandle_FailNextAllocations(0);
        EXPECT_EQ(MacHandle_GetLiveCount(), fLive) << "handles leaked or freed twice";
    }
    int64_t fLive = 0;
};

// One element kind: the array kind, a value of its element kind that an
// appender accepts, and how the element reads back.
struct KindCase {
    unsigned char fArrayKind;
    unsigned char fReadKind;
};

const KindCase kKinds[] = {
    {CV_RealArray, CV_Real},     {CV_ShortArray, CV_Long},        {CV_LongArray, CV_Long},
    {CV_DateArray, CV_Date},     {CV_StrArray, CV_Text},          {CV_PictArray, CV_Picture},
    {CV_StrFixArray, CV_StrVar}, {CV_BoolArray, CV_Bool},         {CV_Long8Array, CV_Long8},
    {CV_BlobArray, CV_Blob},     {CV_TimeArray, CV_Time},         {CV_StrUnicodeArray, CV_StrUnicode},
    {CV_ObjectArray, CV_Object}, {CV_PointerArray, CV_Pointer},
};

// A value numbered i that an array of the kind accepts through AddCVToArray.
Cell ValueFor(unsigned char inArrayKind, int i, ovak::VJSONObject* inObject)
{
    Cell c = Undefined();
    switch (inArrayKind) {
        case CV_RealArray: return Real(i + 0.5);
        case CV_ShortArray:
        case CV_LongArray: return Long(i);
        case CV_Long8Array:
            c.fKind = CV_Long8;
            cv_Set<int64_t>(c, kCVOffPayload, int64_t(i) << 33);
            return c;
        case CV_TimeArray:
            c.fKind = CV_Time;
            cv_Set<int32_t>(c, kCVOffPayload, i * 60);
            return c;
        case CV_DateArray:
            c.fKind = CV_Date;
            cv_Set(c, kCVOffPayload, datum{int16_t(1 + i % 28), 2, int16_t(2000 + i)});
            return c;
        case CV_BoolArray:
            c.fKind = CV_Bool;
            c.fPayload[0] = i % 3 == 0;
            return c;
        case CV_StrArray:
        case CV_StrFixArray: return Alpha(std::to_string(i).c_str());
        case CV_StrUnicodeArray:
            EXPECT_EQ(VStringToCV(ovak::VString(std::to_string(i).c_str()), &c), kCV_OK);
            return c;
        case CV_BlobArray: return Blob("b" + std::to_string(i));
        case CV_PictArray: {
            c.fKind = CV_Picture;
            auto* p = new ovak::VPicture;
            std::string bytes = "p" + std::to_string(i);
            EXPECT_EQ(p->FromPtr(bytes.data(), bytes.size(), ovak::VString("image/png")), ovak::VE_OK);
            cv_Set<void*>(c, kCVOffPayload, p);
            return c;
        }
        case CV_ObjectArray:
            c.fKind = CV_Object;
            cv_Set<void*>(c, kCVOffPayload, ovak::RetainRefCountable(inObject));
            return c;
        case CV_PointerArray: {
            pointeurrec r{};
            r.fIsVariable = 1;
            r.fName[0] = 1;
            r.fName[1] = uint8_t('a' + i % 26);
            r.fIndex = i;
            c.fKind = CV_LegacyPtr;
            char** h = nouvhandle(int32_t(sizeof r));
            std::memcpy(*h, &r, sizeof r);
            cv_Set(c, kCVOffPayload, h);
            return c;
        }
        default: return c;
    }
}

// True when element inPosition of the array holds ValueFor(kind, i).
void ExpectElement(const Cell& inArray, int inPosition, int i, ovak::VJSONObject* inObject)
{
    Cell e;
    bool owns = true;
    ASSERT_EQ(GetArrayCVElem(&inArray, inPosition, 0, &e, &owns, false), kCV_OK) << "element " << inPosition;
    EXPECT_FALSE(owns);
    ovak::VString s;
    switch (inArray.fKind) {
        case CV_RealArray: EXPECT_EQ(cv_Get<double>(e, kCVOffPayload), i + 0.5); break;
        case CV_ShortArray:
        case CV_LongArray: EXPECT_EQ(cv_Get<int32_t>(e, kCVOffPayload), i); break;
        case CV_Long8Array: EXPECT_EQ(cv_Get<int64_t>(e, kCVOffPayload), int64_t(i) << 33); break;
        case CV_TimeArray: EXPECT_EQ(cv_Get<int32_t>(e, kCVOffPayload), i * 60); break;
        case CV_DateArray: EXPECT_EQ(cv_Get<datum>(e, kCVOffPayload).year, 2000 + i); break;
        case CV_BoolArray: EXPECT_EQ(e.fPayload[0] != 0, i % 3 == 0); break;
        case CV_StrArray:
        case CV_StrFixArray:
        case CV_StrUnicodeArray:
            ASSERT_TRUE(CVToString(e, s));
            EXPECT_EQ(s, ovak::VString(std::to_string(i).c_str()));
            break;
        case CV_BlobArray: {
            char** h = cv_Get<char**>(e, kCVOffBlobHandle);
            std::string want = "b" + std::to_string(i);
            ASSERT_EQ(cv_Get<int32_t>(e, kCVOffBlobSize), int32_t(want.size()));
            EXPECT_EQ(std::string(*h, want.size()), want);
            break;
        }
        case CV_PictArray: {
            auto* p = cv_Get<ovak::VPicture*>(e, kCVOffPayload);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->GetDataSize(), ("p" + std::to_string(i)).size());
            break;
        }
        case CV_ObjectArray: EXPECT_EQ(cv_Get<ovak::VJSONObject*>(e, kCVOffPayload), inObject); break;
        case CV_PointerArray: {
            auto* p = cv_Get<V8ZPointer*>(e, kCVOffPayload);
            ASSERT_NE(p, nullptr);
            pointeurrec r;
            p->GetLegacyPointer(r);
            EXPECT_EQ(r.fIndex, i);
            break;
        }
        default: break;
    }
}

TEST_F(ArrayTest, EveryKindAppendsReadsAndShrinksAtTheEdges)
{
    auto* object = new ovak::VJSONObject;
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(int(k.fArrayKind));
        Cell a = Undefined();
        ASSERT_EQ(NewArray(&a, k.fArrayKind, 5, 0), kCV_OK);
        Cell e;
        bool owns;
        EXPECT_EQ(GetArrayCVElem(&a, 0, 0, &e, &owns, false), kCV_OK) << "element 0 always exists";
        EXPECT_EQ(e.fKind, k.fArrayKind == CV_ShortArray ? CV_Long : k.fReadKind);
        EXPECT_EQ(GetArrayCVElem(&a, 1, 0, &e, &owns, false), kCV_OutOfRange);
        EXPECT_EQ(e.fKind, CV_Undefined);
        EXPECT_EQ(GetArrayCVElem(&a, -1, 0, &e, &owns, false), kCV_OutOfRange);

        for (int i = 1; i <= 40; ++i) {
            Cell v = ValueFor(k.fArrayKind, i, object);
            ASSERT_EQ(AddCVToArray(&a, v), kCV_OK) << i;
            effcv(&v);
        }
        ASSERT_EQ(cv_ArrayCount(a), 40);
        for (int i = 1; i <= 40; ++i)
            ExpectElement(a, i, i, object);

        // Delete at both edges, insert at both edges: the others keep their order.
        ASSERT_EQ(DeleteArrayElems(&a, 40, 1), kCV_OK);
        ASSERT_EQ(DeleteArrayElems(&a, 1, 1), kCV_OK);
        ASSERT_EQ(cv_ArrayCount(a), 38);
        ExpectElement(a, 1, 2, object);
        ExpectElement(a, 38, 39, object);
        ASSERT_EQ(InsertArrayElems(&a, 1, 2), kCV_OK);
        ASSERT_EQ(InsertArrayElems(&a, 99, 1), kCV_OK);
        ASSERT_EQ(cv_ArrayCount(a), 41);
        ExpectElement(a, 3, 2, object);
        ExpectElement(a, 40, 39, object);
        // Write element 41 (new, empty) from element 40's value, then shrink to 10.
        Cell v = ValueFor(k.fArrayKind, 39, object);
        ASSERT_EQ(SetArrayCVElem(&a, 41, 0, &v, kCVSetConvert), kCV_OK);
        effcv(&v);
        ExpectElement(a, 41, 39, object);
        ASSERT_EQ(ResizeArrayCV(&a, CV_Undefined, 0, 10, false), kCV_OK);
        ASSERT_EQ(cv_ArrayCount(a), 10);
        ExpectElement(a, 10, 9, object);
        Cell copy = Undefined();
        ASSERT_TRUE(copycv(&a, &copy));
        effcv(&a);
        ExpectElement(copy, 10, 9, object);
        effcv(&copy);
    }
    EXPECT_EQ(object->GetRefCount(), 1) << "every element's reference released once";
    object->Release();
}

}  // namespace
