// Command parameters and results: readers by kind over value and reference
// cells, optional readers, writers, results and the mapping of data-source
// failures to numbered language errors.
#include <gtest/gtest.h>

#include <functional>

#include "LinkBuilder.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VVariableEntry.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/mac/MacHandles.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSource.h"
#include "values/detail/CellSlots.h"

using namespace dstest;
using namespace ovak;
using Errors = std::vector<int>;

TEST(CommandParams, LongAndShortReadersConvertValuesAndRaiseByKind)
{
    struct Case {
        Cell value;
        int32_t expected;
        Errors errors;
    } cases[] = {
        {Real(2.5), 2, {}},
        {Real(3.5), 4, {}},
        {Real(-2.5), -2, {}},
        {Real(210), 210, {}},
        {Real(-0.0), 0, {}},
        {Real(2147483647.0), 2147483647, {}},
        {Real(-2147483648.0), -2147483647 - 1, {}},
        {Real(2147483647.4), 2147483647, {}},
        {Long8(4294967297LL), 1, {}},
        {Bool(true), 0, {7}},
        {Date(1, 2, 2000), 0, {7}},
    };
    for (auto& c : cases) {
        LinkBuilder b;
        b.Value(c.value);
        ErrorWatch w;
        EXPECT_EQ(GetLongParam(b.Link(), 1), c.expected);
        EXPECT_EQ(w.Numbers(), c.errors);
    }
    LinkBuilder text;
    text.Value(Text("12"));
    ErrorWatch w;
    EXPECT_EQ(GetLongParam(text.Link(), 1), 0);
    EXPECT_EQ(w.Numbers(), Errors{7});
    w.Reset();

    LinkBuilder shorts;
    shorts.Value(Long(40000)).Value(Long(-32768));
    EXPECT_EQ(GetShortParam(shorts.Link(), 1), 0);
    EXPECT_EQ(w.Numbers(), Errors{53});
    w.Reset();
    EXPECT_EQ(GetShortParam(shorts.Link(), 2), -32768);
    EXPECT_TRUE(w.Numbers().empty());
}

TEST(CommandParams, ReadersThroughReferencesAndMissingParameters)
{
    LinkBuilder b;
    b.fServices.Define(1, "vCount", Long(2));
    b.fServices.Define(1, "vText", Text("hello"));
    b.Variable("vCount").Variable("vText").Variable("vNothing").Operator(stmultiplie);
    ErrorWatch w;
    EXPECT_TRUE(GetBoolParam(b.Link(), 1));
    EXPECT_EQ(GetLongParam(b.Link(), 1), 2);
    VString s;
    EXPECT_TRUE(GetStringParam(b.Link(), 2, s));
    EXPECT_EQ(s.ToStdString(), "hello");
    EXPECT_TRUE(w.Numbers().empty());

    // A variable that does not exist: no target.
    EXPECT_EQ(GetLongParam(b.Link(), 3), 0);
    EXPECT_EQ(w.Numbers(), Errors{48});
    w.Reset();

    // An operator written as an argument binds nothing: neutral, no error.
    EXPECT_EQ(GetLongParam(b.Link(), 4), 0);
    // Missing: the string stays as it was.
    s = VString("kept");
    EXPECT_FALSE(GetStringParam(b.Link(), 9, s));
    EXPECT_EQ(s.ToStdString(), "kept");
    EXPECT_TRUE(w.Numbers().empty());
}

TEST(CommandParams, TypedReadersRaiseTheirWrongKindErrors)
{
    LinkBuilder b;
    b.Value(Real(0.4)).Value(Real(0.6)).Value(Text("x")).Value(Long(5)).Value(Date(3, 4, 2001)).Value(Time(75));
    ErrorWatch w;
    EXPECT_FALSE(GetBoolParam(b.Link(), 1));
    EXPECT_TRUE(GetBoolParam(b.Link(), 2));
    EXPECT_TRUE(w.Numbers().empty());

    VString s("before");
    EXPECT_FALSE(GetStringParam(b.Link(), 4, s));
    EXPECT_TRUE(s.GetLength() == 0);
    EXPECT_EQ(w.Numbers(), Errors{8});
    w.Reset();

    EXPECT_EQ(GetTimeParam(b.Link(), 3), 0);
    EXPECT_EQ(w.Numbers(), Errors{54});
    w.Reset();
    EXPECT_EQ(GetRealParam(b.Link(), 3), 0.0);
    EXPECT_EQ(w.Numbers(), Errors{7});
    w.Reset();
    datum d{9, 9, 9};
    GetDateParam(b.Link(), 4, d);
    EXPECT_EQ(d.year, 0);
    EXPECT_EQ(w.Numbers(), Errors{32});
    w.Reset();
    EXPECT_FALSE(GetBoolParam(b.Link(), 3));
    EXPECT_EQ(w.Numbers(), Errors{55});
    w.Reset();

    GetDateParam(b.Link(), 5, d);
    EXPECT_EQ(d.year, 2001);
    EXPECT_EQ(GetTimeParam(b.Link(), 6), 75);
    EXPECT_EQ(GetRealParam(b.Link(), 4), 5.0);
    EXPECT_TRUE(w.Numbers().empty());
}

TEST(CommandParams, OptionalReadersTellAbsentFromFailed)
{
    LinkBuilder b;
    b.Value(Long(7)).Value(Text("t")).Value(Long(70000));
    ErrorWatch w;
    VString s("default");
    EXPECT_FALSE(GetStringOptParam(b.Link(), 1, s));
    EXPECT_EQ(s.ToStdString(), "default");
    double r = -1;
    EXPECT_FALSE(GetRealOptParam(b.Link(), 2, r));
    EXPECT_EQ(r, -1);
    int32_t l = -1;
    EXPECT_FALSE(GetLongOptParam(b.Link(), 2, l));
    EXPECT_EQ(l, -1);
    EXPECT_FALSE(GetLongOptParam(b.Link(), 4, l));
    EXPECT_TRUE(w.Numbers().empty());

    EXPECT_TRUE(GetLongOptParam(b.Link(), 1, l));
    EXPECT_EQ(l, 7);
    bool flag = false;
    EXPECT_TRUE(GetBoolOptParam(b.Link(), 1, flag));
    EXPECT_TRUE(flag);
    // A present value that cannot be read is a failed read, not a value:
    // the reader's error alone, the output untouched.
    int16_t sh = 99;
    const VOptParam shortRead = GetShortOptParam(b.Link(), 3, sh);
    EXPECT_FALSE(shortRead);
    EXPECT_TRUE(shortRead.Failed());
    EXPECT_EQ(sh, 99);
    EXPECT_EQ(w.Numbers(), Errors{53});
    EXPECT_FALSE(GetShortOptParam(b.Link(), 4, sh).Failed()) << "an absent parameter is no failure";
}

TEST(CommandParams, WritersReachReferencesAndRefuseValues)
{
    LinkBuilder b;
    b.fServices.Define(1, "vOut", Long(0));
    b.MethodParameters({Undefined(), Long(1)});
    b.Variable("vOut").Value(Long(3)).Value(Long(4), kParamMode_Overwritable).Parameter(1).Parameter(5);
    ErrorWatch w;
    SetLongParam(b.Link(), 1, 42);
    EXPECT_EQ(cv_Get<int32_t>(b.fServices.Find(1, "vOut")->fValue, kCVOffPayload), 42);

    SetLongParam(b.Link(), 2, 1);   // by value
    SetLongParam(b.Link(), 9, 1);   // missing
    EXPECT_EQ(w.Numbers(), (Errors{45, 45}));
    w.Reset();

    // A value the caller lets the command overwrite: once, then it is a value.
    SetLongParam(b.Link(), 3, 8);
    EXPECT_EQ(cv_Get<int32_t>(b.Param(3), kCVOffPayload), 8);
    EXPECT_EQ(b.Param(3).fSpare, kParamMode_Value);
    SetLongParam(b.Link(), 3, 1);
    EXPECT_EQ(w.Numbers(), Errors{45});
    w.Reset();

    // A method parameter; one above the method's count binds nothing.
    SetLongParam(b.Link(), 4, 77);
    EXPECT_EQ(cv_Get<int32_t>(b.fMethodParameters[1], kCVOffPayload), 77);
    SetLongParam(b.Link(), 5, 1);
    EXPECT_EQ(GetLongParam(b.Link(), 5), 0);
    EXPECT_EQ(w.Numbers(), Errors{45});
}

// Every typed writer: into a variable free to take the kind, the value of
// its kind; into a value the caller did not let it write, 45; into a
// variable fixed to a kind that cannot take it, the wrong-kind error of the
// writer's own kind.
TEST(CommandParams, EachWriterStoresItsKindOrRaisesByItsKind)
{
    VRefPtr<V8ZPointer> pointer;
    {
        pointeurrec r{};
        r.fIsVariable = 1;
        r.fKind = 1;
        PascalName("vTarget", r.fName);
        r.fIndex = -1;
        pointer = AdoptRef(V8ZPointer::CreateFromLegacy(r));
    }
    const datum day{1, 2, 2003};
    struct Case {
        const char* fName;
        std::function<void(runtime8zLink*, int)> fWrite;
        uint8_t fKind;
        int fWrongKindError;
    };
    const Case cases[] = {
        {"bool", [](runtime8zLink* l, int n) { SetBoolParam(l, n, true); }, CV_Bool, 55},
        {"time", [](runtime8zLink* l, int n) { SetTimeParam(l, n, 3600); }, CV_Time, 54},
        {"date", [&](runtime8zLink* l, int n) { SetDateParam(l, n, day); }, CV_Date, 32},
        {"real", [](runtime8zLink* l, int n) { SetRealParam(l, n, 2.5); }, CV_Real, 7},
        {"text", [](runtime8zLink* l, int n) { SetStringParam(l, n, VString("abc")); }, CV_StrUnicode, 8},
        {"pointer", [&](runtime8zLink* l, int n) { SetPointerParam(l, n, pointer.Get()); }, CV_Pointer, 54},
    };
    for (const Case& c : cases) {
        LinkBuilder b;
        b.fServices.Define(1, "vFree", Undefined());
        b.fServices.Define(1, "vFixed", Undefined(), kVarAttr_KindFixed);
        BuildEmptyCV(CV_Blob, 0, &b.fServices.Find(1, "vFixed")->fValue);
        b.Variable("vFree").Value(Long(1)).Variable("vFixed");
        ErrorWatch w;
        c.fWrite(b.Link(), 1);
        EXPECT_EQ(b.fServices.Find(1, "vFree")->fValue.fKind, c.fKind) << c.fName;
        EXPECT_TRUE(w.Numbers().empty()) << c.fName;
        c.fWrite(b.Link(), 2);
        c.fWrite(b.Link(), 7);
        EXPECT_EQ(w.Numbers(), (Errors{45, 45})) << c.fName;
        w.Reset();
        c.fWrite(b.Link(), 3);
        EXPECT_EQ(b.fServices.Find(1, "vFixed")->fValue.fKind, CV_Blob) << c.fName;
        EXPECT_EQ(w.Numbers(), Errors{c.fWrongKindError}) << c.fName;
    }
}

// The whole-value readers: a copy of the value (a reference's target's),
// the pointer of a pointer value, and the value as JSON; a missing
// parameter gives undefined and none, and leaves the JSON value as it was,
// without error.
TEST(CommandParams, WholeValuePointerAndJSONReaders)
{
    VRefPtr<V8ZPointer> pointer;
    {
        pointeurrec r{};
        r.fIsVariable = 1;
        r.fKind = 1;
        PascalName("vTarget", r.fName);
        r.fIndex = -1;
        pointer = AdoptRef(V8ZPointer::CreateFromLegacy(r));
    }
    LinkBuilder b;
    b.fServices.Define(1, "vCity", Text("Paris"));
    b.fServices.Define(1, "vPointer", Undefined());
    b.Variable("vCity").Value(Long(7)).Variable("vPointer");
    ErrorWatch w;
    SetPointerParam(b.Link(), 3, pointer.Get());

    Cell copy = Undefined();
    GetParamCV(b.Link(), 1, copy);
    EXPECT_EQ(AsText(copy), "Paris");
    effcv(&copy);
    GetParamCV(b.Link(), 9, copy);
    EXPECT_EQ(copy.fKind, CV_Undefined);

    VRefPtr<V8ZPointer> read;
    GetPointerParam(b.Link(), 3, read);
    ASSERT_TRUE(read);
    EXPECT_TRUE(V8ZPointer::Equal(&b.fContext, read.Get(), pointer.Get()));
    GetPointerParam(b.Link(), 9, read);
    EXPECT_FALSE(read);

    VJSONValue json;
    GetParamJSONValue(b.Link(), 2, json);
    EXPECT_EQ(json.GetNumber(), 7);
    GetParamJSONValue(b.Link(), 1, json);
    ASSERT_NE(json.GetStringPtr(), nullptr);
    EXPECT_EQ(json.GetStringPtr()->ToStdString(), "Paris");
    GetParamJSONValue(b.Link(), 9, json);
    ASSERT_NE(json.GetStringPtr(), nullptr);
    EXPECT_TRUE(w.Numbers().empty());
}

TEST(CommandParams, BlobWritersAndReaders)
{
    LinkBuilder b;
    b.fServices.Define(1, "vBlob", Undefined());
    b.Variable("vBlob").Value(Long(1));
    ErrorWatch w;
    const char bytes[] = "abc";
    EXPECT_TRUE(SetBlobParam(b.Link(), 1, bytes, 3));
    VMemoryBuffer<> buffer;
    EXPECT_TRUE(GetBlobParam(b.Link(), 1, buffer));
    ASSERT_EQ(buffer.GetDataSize(), 3u);
    EXPECT_EQ(std::memcmp(buffer.GetDataPtr(), "abc", 3), 0);
    EXPECT_FALSE(GetBlobParam(b.Link(), 2, buffer));
    EXPECT_EQ(w.Numbers(), Errors{54});
    w.Reset();
    // A handle handed to a parameter that cannot take it is disposed of.
    char** h = nouvhandle(4);
    EXPECT_FALSE(SetBlobParam(b.Link(), 2, h));
    EXPECT_EQ(w.Numbers(), Errors{45});
}

TEST(CommandParams, PictureWritersReadersAndResults)
{
    VPicture picture;
    ASSERT_EQ(picture.FromPtr("\x89PNG", 4, VString("image/png")), VE_OK);
    LinkBuilder b;
    b.fServices.Define(1, "vPicture", Undefined());
    b.Variable("vPicture").Value(Long(1)).Variable("vPicture", tokenVariable);
    ErrorWatch w;
    // Written into a variable, read back sharing the same bytes.
    EXPECT_TRUE(SetVPictureParam(b.Link(), 1, picture));
    EXPECT_EQ(b.fServices.Find(1, "vPicture")->fValue.fKind, CV_Picture);
    VPicture read;
    EXPECT_TRUE(GetVPictureParam(b.Link(), 1, read));
    EXPECT_TRUE(read.SharesDataWith(picture));
    EXPECT_EQ(read.GetKindText().ToStdString(), "image/png");
    // A number is no picture: 64 and a cleared output; a value cannot be
    // written (45); a missing parameter gives false without error.
    EXPECT_FALSE(GetVPictureParam(b.Link(), 2, read));
    EXPECT_TRUE(read.IsPictEmpty());
    EXPECT_FALSE(SetVPictureParam(b.Link(), 2, picture));
    EXPECT_FALSE(GetVPictureParam(b.Link(), 9, read));
    EXPECT_EQ(w.Numbers(), (Errors{64, 45}));

    // The result cell becomes a picture.
    returnVPicture(b.Link(), picture);
    ASSERT_EQ(b.fResult.fKind, CV_Picture);
    b.fLink.fParameterCount = 0;
    LinkBuilder c;
    c.Value(b.fResult);
    b.fResult = Undefined();
    EXPECT_TRUE(GetVPictureParam(c.Link(), 1, read));
    EXPECT_TRUE(read.SharesDataWith(picture));
}

TEST(CommandParams, ObjectAndCollectionParameters)
{
    auto* object = new VJSONObject();
    auto* array = new VJSONArray();
    Cell objectCell = Undefined(), arrayCell = Undefined(), emptyObject = Undefined();
    objectCell.fKind = CV_Object;
    cv_Set<void*>(objectCell, kCVOffPayload, object);
    arrayCell.fKind = CV_Collection;
    cv_Set<void*>(arrayCell, kCVOffPayload, array);
    emptyObject.fKind = CV_Object;
    LinkBuilder b;
    b.fServices.Define(1, "vObject", objectCell);
    object->Retain();
    b.Value(objectCell).Value(arrayCell).Value(emptyObject).Value(Text("x")).Variable("vObject");
    ErrorWatch w;
    VRefPtr<VJSONObject> o(RetainJSONObjectParam(b.Link(), 1, false), false);
    EXPECT_EQ(o.Get(), object);
    VRefPtr<VJSONArray> a(RetainJSONArrayParam(b.Link(), 2, false), false);
    EXPECT_EQ(a.Get(), array);
    VRefPtr<VJSONObject> through(RetainJSONObjectParam(b.Link(), 5, false), false);
    EXPECT_EQ(through.Get(), object);
    // An object cell holding nothing: none without error.
    EXPECT_EQ(RetainJSONObjectParam(b.Link(), 3, false), nullptr);
    EXPECT_TRUE(w.Numbers().empty());
    // Wrong kinds and a missing parameter, quiet or not.
    EXPECT_EQ(RetainJSONObjectParam(b.Link(), 4, true), nullptr);
    EXPECT_EQ(RetainJSONArrayParam(b.Link(), 1, true), nullptr);
    EXPECT_EQ(RetainJSONObjectParam(b.Link(), 9, true), nullptr);
    EXPECT_TRUE(w.Numbers().empty());
    EXPECT_EQ(RetainJSONObjectParam(b.Link(), 4, false), nullptr);
    EXPECT_EQ(RetainJSONArrayParam(b.Link(), 5, false), nullptr);
    EXPECT_EQ(RetainJSONArrayParam(b.Link(), 9, false), nullptr);
    EXPECT_EQ(w.Numbers(), (Errors{54, 54, 54}));
}

TEST(CommandParams, ByteOrderMarksOfUnicodeCharacterSets)
{
    const unsigned char utf8[] = {0xEF, 0xBB, 0xBF, 'a'};
    const unsigned char utf16be[] = {0xFE, 0xFF, 0, 'a'};
    struct Case {
        CharSet fSet;
        const unsigned char* fBytes;
        VSize fSize;
        CharSet fAfter;
    } cases[] = {
        {VTC_UTF_8, utf8, 3, VTC_UTF_8},
        {VTC_UTF_16, utf16be, 2, VTC_UTF_16_BigEndian},
        {VTC_UTF_8, utf16be, 2, VTC_UTF_16_BigEndian},
        {VTC_UTF_16, reinterpret_cast<const unsigned char*>("ab"), 0, VTC_UTF_16},
        {VTC_ISO_8859_1, utf8, 0, VTC_ISO_8859_1},   // not a Unicode set: the mark is text
        {VTC_UTF_32_BigEndian, utf16be, 0, VTC_UTF_32_BigEndian},
    };
    for (const Case& c : cases) {
        CharSet set = c.fSet;
        EXPECT_EQ(GetBOMSizeIfUnicodeAndAdjustCharSet(set, c.fBytes, 4), c.fSize) << int(c.fSet);
        EXPECT_EQ(set, c.fAfter) << int(c.fSet);
    }
}

TEST(CommandParams, ResultsWriteInPlaceOrThroughTheValueSource)
{
    LinkBuilder b;
    ErrorWatch w;
    returnLong(b.Link(), 12);
    EXPECT_EQ(b.fResult.fKind, CV_Long);
    EXPECT_EQ(cv_Get<int32_t>(b.fResult, kCVOffPayload), 12);

    b.fResult = Real(0);
    returnLong(b.Link(), 3);
    EXPECT_EQ(b.fResult.fKind, CV_Real);
    EXPECT_EQ(cv_Get<double>(b.fResult, kCVOffPayload), 3.0);

    effcv(&b.fResult);
    b.fResult = Undefined();
    returnString(b.Link(), VString("one"));
    EXPECT_EQ(b.fResult.fKind, CV_StrUnicode);
    returnString(b.Link(), VString("two"));
    EXPECT_EQ(AsText(b.fResult), "two");

    effcv(&b.fResult);
    b.fResult = Undefined();
    returnBool(b.Link(), true);
    EXPECT_EQ(b.fResult.fKind, CV_Bool);

    // A typed result that cannot take the value raises by the result's kind.
    b.fResult = Long(0);
    returnString(b.Link(), VString("x"));
    EXPECT_EQ(w.Numbers(), Errors{8});
    w.Reset();

    b.fResult = Undefined();
    returnJSONValue(b.Link(), VJSONValue(VString("text")), CV_Text);
    EXPECT_EQ(b.fResult.fKind, CV_StrUnicode);
    EXPECT_TRUE(w.Numbers().empty());
}

// A flag returned into a result of no kind, or of the boolean kind, leaves
// the very cell the value source writes (every byte); a result of another
// kind is left as the value source leaves it, with an error when the
// source refuses the flag.
TEST(CommandParams, FlagResultsMatchTheValueSourceWrite)
{
    Cell garbage = Undefined();
    std::memset(garbage.fPayload, 0xAB, sizeof garbage.fPayload);
    struct Case {
        const char* fName;
        Cell fTarget;
    };
    const Case cases[] = {
        {"undefined", Undefined()}, {"undefined over old bytes", garbage},
        {"false", Bool(false)},     {"true", Bool(true)},
        {"long", Long(7)},          {"real", Real(2.5)},
    };
    for (const Case& c : cases)
        for (const bool flag : {false, true}) {
            LinkBuilder b;
            ErrorWatch w;
            b.fResult = c.fTarget;
            returnBool(b.Link(), flag);
            Cell expected = c.fTarget;
            VDataSource_value source(&expected, false, kDSOpt_Convert);
            const bool refused = source.SetBool(flag) != kDS_OK;
            EXPECT_EQ(b.fResult.fKind, expected.fKind) << c.fName << " " << flag;
            EXPECT_EQ(std::memcmp(&b.fResult, &expected, sizeof expected), 0) << c.fName << " " << flag;
            EXPECT_EQ(w.Numbers().empty(), !refused) << c.fName;
            EXPECT_EQ(refused, c.fTarget.fKind != CV_Undefined && c.fTarget.fKind != CV_Bool) << c.fName;
        }
}

// Every typed result: an undefined result cell takes the result's kind; a
// result cell fixed to a kind that cannot take it raises the wrong-kind
// error of the result's kind.
TEST(CommandParams, EachResultGivesItsKindOrRaisesByItsKind)
{
    VRefPtr<V8ZPointer> pointer;
    {
        pointeurrec r{};
        r.fIsVariable = 1;
        r.fKind = 1;
        PascalName("vTarget", r.fName);
        r.fIndex = -1;
        pointer = AdoptRef(V8ZPointer::CreateFromLegacy(r));
    }
    VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject());
    VRefPtr<VJSONArray> array = AdoptRef(new VJSONArray());
    const datum day{1, 2, 2003};
    struct Case {
        const char* fName;
        std::function<void(runtime8zLink*)> fReturn;
        uint8_t fKind;
        int fWrongKindError;
    };
    const Case cases[] = {
        {"real", [](runtime8zLink* l) { returnReal(l, 1.5); }, CV_Real, 7},
        {"date", [&](runtime8zLink* l) { returnDate(l, day); }, CV_Date, 32},
        {"time", [](runtime8zLink* l) { returnTime(l, 60); }, CV_Time, 54},
        {"pointer", [&](runtime8zLink* l) { returnPointer(l, pointer.Get()); }, CV_Pointer, 54},
        {"blob", [](runtime8zLink* l) { returnBlob(l, "abc", 3); }, CV_Blob, 54},
        {"object", [&](runtime8zLink* l) { returnJSONObject(l, object.Get()); }, CV_Object, 54},
        {"collection", [&](runtime8zLink* l) { returnJSONArray(l, array.Get()); }, CV_Collection, 54},
    };
    for (const Case& c : cases) {
        LinkBuilder b;
        ErrorWatch w;
        c.fReturn(b.Link());
        EXPECT_EQ(b.fResult.fKind, c.fKind) << c.fName;
        EXPECT_TRUE(w.Numbers().empty()) << c.fName;
        effcv(&b.fResult);
        BuildEmptyCV(CV_Picture, 0, &b.fResult);
        c.fReturn(b.Link());
        EXPECT_EQ(b.fResult.fKind, CV_Picture) << c.fName;
        EXPECT_EQ(w.Numbers(), Errors{c.fWrongKindError}) << c.fName;
    }
}

// An object or collection returned is the result's own reference: the
// result holds the same object with one reference more, an empty result as
// a result of the same kind that held another one, and disposing of the
// result gives that reference back.
TEST(CommandParams, ObjectsAndCollectionsReturnedHoldOneReferenceMore)
{
    VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject());
    VRefPtr<VJSONObject> other = AdoptRef(new VJSONObject());
    VRefPtr<VJSONArray> array = AdoptRef(new VJSONArray());
    VRefPtr<VJSONArray> otherArray = AdoptRef(new VJSONArray());
    for (const bool filled : {false, true}) {
        LinkBuilder b;
        if (filled) {
            b.fResult.fKind = CV_Object;
            cvdetail::SetCellPtr(b.fResult, RetainRefCountable(other.Get()));
        }
        returnJSONObject(b.Link(), object.Get());
        ASSERT_EQ(b.fResult.fKind, CV_Object) << filled;
        EXPECT_EQ(cvdetail::CellPtr<VJSONObject>(b.fResult), object.Get()) << filled;
        EXPECT_EQ(object->GetRefCount(), 2) << filled;
        EXPECT_EQ(other->GetRefCount(), 1) << filled;
        effcv(&b.fResult);
        EXPECT_EQ(object->GetRefCount(), 1) << filled;
        b.fResult = Undefined();
        if (filled) {
            b.fResult.fKind = CV_Collection;
            cvdetail::SetCellPtr(b.fResult, RetainRefCountable(otherArray.Get()));
        }
        returnJSONArray(b.Link(), array.Get());
        ASSERT_EQ(b.fResult.fKind, CV_Collection) << filled;
        EXPECT_EQ(cvdetail::CellPtr<VJSONArray>(b.fResult), array.Get()) << filled;
        EXPECT_EQ(array->GetRefCount(), 2) << filled;
        EXPECT_EQ(otherArray->GetRefCount(), 1) << filled;
        effcv(&b.fResult);
        EXPECT_EQ(array->GetRefCount(), 1) << filled;
        b.fResult = Undefined();
    }
}

TEST(CommandParams, DataSourceErrorsMapToLanguageErrors)
{
    struct Case {
        EDataSourceError code;
        uint8_t kind;
        int expected;
    } cases[] = {
        {kDS_NoTarget, CV_Long, 48},      {kDS_WrongKind, CV_Blob, 54},       {kDS_WrongKind, CV_PointerArray, 72},
        {kDS_WrongKind, CV_DateArray, 52}, {kDS_WrongKind, CV_LongArray, 73}, {kDS_WrongKind, CV_StrVar, 8},
        {kDS_WrongKind, CV_Picture, 64},  {kDS_WrongKind, CV_Date, 32},       {kDS_WrongKind, CV_Bool, 55},
        {kDS_WrongKind, CV_Word, 7},      {kDS_NotAllowed, CV_Long, 59},      {kDS_ReadOnly, CV_Long, 45},
        {kDS_OutOfRange, CV_Long, 53},    {kDS_NoMemory, CV_Long, -108},      {kDS_NoValue, CV_Long, -50},
    };
    for (const Case& c : cases) {
        ErrorWatch w;
        EXPECT_FALSE(ReportDataSourceError(nullptr, c.code, c.kind));
        EXPECT_EQ(w.Numbers(), Errors{c.expected}) << c.code << " " << int(c.kind);
    }
    ErrorWatch w;
    EXPECT_TRUE(ReportDataSourceError(nullptr, kDS_OK, CV_Long));
    SyntaxError(nullptr, 7);
    // No value while an error is already on the stack: nothing more.
    EXPECT_FALSE(ReportDataSourceError(nullptr, kDS_NoValue, CV_Long));
    EXPECT_EQ(w.Numbers(), Errors{7});
}

TEST(CommandParams, ParamKindsAndLineEndings)
{
    LinkBuilder b;
    b.fServices.Define(1, "vVariant", Long(1), kVarAttr_DeclaredVariant);
    b.Variable("vVariant").Value(Long(0)).Value(Long(1)).Value(Long(5)).Value(Long(-1));
    EXPECT_EQ(GetParamKind(b.Link(), 1), CV_Long);
    EXPECT_EQ(GetDefinedParamKind(b.Link(), 1), CV_Variant);
    EXPECT_EQ(GetParamKind(b.Link(), 9), CV_Undefined);
    EXPECT_EQ(GetCarriageReturnModeParameter(b.Link(), 2), 1);
    EXPECT_EQ(GetCarriageReturnModeParameter(b.Link(), 3), 3);
    EXPECT_EQ(GetCarriageReturnModeParameter(b.Link(), 4), 1);
    EXPECT_EQ(GetCarriageReturnModeParameter(b.Link(), 5), 1);
}

// A variable passed by reference with its entry handed by the caller: its
// kind and real are read in the entry's cell while no entry was removed
// since, and through the variable's name (the services here, holding
// another value) once one was, or for a kind the entry does not answer.
TEST(CommandParams, HandedEntriesAnswerKindsAndRealsWhileTheyHold)
{
    const struct {
        Cell fEntry;
        uint16_t fAttributes;
        bool fStale;   // an entry was removed since the call was bound
        uint8_t fKind, fDefinedKind;
        double fReal;
    } cases[] = {
        {Real(2.5), 0, false, CV_Real, CV_Real, 2.5},
        {Real(2.5), kVarAttr_DeclaredVariant, false, CV_Real, CV_Variant, 2.5},
        {Long(4), 0, false, CV_Long, CV_Long, 4},
        // By name: the services' longint 7, declared a variant there.
        {Real(2.5), 0, true, CV_Long, CV_Variant, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.fEntry.fKind) * 10 + int(c.fStale));
        LinkBuilder b;
        b.fServices.Define(1, "vHanded", Long(7), kVarAttr_DeclaredVariant);
        b.Variable("vHanded");
        VVariableEntry entry;
        entry.fValue = c.fEntry;
        entry.fAttributes = c.fAttributes;
        uint32_t removals = c.fStale ? 1 : 0;
        VBoundVariable bound[1] = {VBoundVariable{&entry, &removals, 0}};
        runtime8zLink* link = b.Link();
        link->fBound = bound;
        link->fBoundMask = 1;
        EXPECT_EQ(GetParamKind(link, 1), c.fKind);
        EXPECT_EQ(GetDefinedParamKind(link, 1), c.fDefinedKind);
        EXPECT_EQ(GetRealParam(link, 1), c.fReal);
    }
}
