// Values shown as text and typed back: display texts by kind and element,
// type names, sizes, ratios, the hexadecimal dump, escaping, the pasteboard
// copy, and typed text stored into cells and elements. The words come from
// the application's English string lists and its prototype file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "language/definition/VLegacyLanguage.h"
#include "opening/VXliffLocalizationManager.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/gui/VPasteboard.h"
#include "platform/mac/MacHandles.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/ValueText8Z.h"
#include "tests/values/support/HandleLeakCheck.h"

using ovak::VLegacyLanguage;
using ovak::VString;
using Cell = champvar_template<256>;

namespace {

std::string Str(const VString& s) { return s.ToStdString(); }

// Shares one string manager and one language among all tests of the suite, because both are
// installed process-wide and loaded from files. The expected words in the tests depend on them.
class ValueText : public values_test::HandleLeakCheck {
protected:
    static void SetUpTestSuite()
    {
        sManager = ovak::VXliffLocalizationManager::Create(std::string(OVAK_SOURCE_DIR) + "/app_resources/en.lproj");
        ASSERT_NE(sManager, nullptr);
        ovak::SetApplicationLocalizationManager(sManager);
        std::ifstream in(std::string(OVAK_SOURCE_DIR) + "/app_resources/gram.8zsyntax");
        std::stringstream text;
        text << in.rdbuf();
        sLanguage = new VLegacyLanguage();
        sLanguage->LoadCommandPrototypesFromText(text.str(), nullptr);
        // The language that was current is remembered before it is replaced, so that the teardown
        // can put it back for other suites in the same process.
        sSaved = VLegacyLanguage::GetCurrent();
        VLegacyLanguage::SetCurrent(sLanguage);
    }
    static void TearDownTestSuite()
    {
        // Undoes the setup in an order that leaves no dangling global: the saved language becomes
        // current before the loaded one is deleted, and the manager is unregistered before its
        // reference is released.
        VLegacyLanguage::SetCurrent(sSaved);
        delete sLanguage;
        ovak::SetApplicationLocalizationManager(nullptr);
        sManager->Release();
    }
    static inline ovak::VXliffLocalizationManager* sManager = nullptr;
    static inline VLegacyLanguage* sLanguage = nullptr;
    static inline VLegacyLanguage* sSaved = nullptr;
};

// Makes an empty cell of a kind. The cell is zeroed first, so bytes that BuildEmptyCV does not
// write are 0 rather than stack contents.
Cell Scalar(uint8_t inKind)
{
    Cell c;
    std::memset(&c, 0, sizeof c);
    BuildEmptyCV(inKind, 0, &c);
    return c;
}

// Makes a cell holding a number. T decides how many bytes are written to the payload, so it has to
// match the kind: int16_t for CV_Word, int32_t for CV_Long and CV_Time, int64_t for CV_Long8,
// double for CV_Real.
template <class T>
Cell Scalar(uint8_t inKind, T inValue)
{
    Cell c = Scalar(inKind);
    cv_Set(c, kCVOffPayload, inValue);
    return c;
}

// Makes a text cell; the caller disposes of it with DisposeCV.
Cell Text(const char* inText)
{
    Cell c;
    (void)VStringToCV(VString(inText), &c);
    return c;
}

// Makes a BLOB cell from literal bytes. Size and handle are separate fields of the cell and must
// agree; the handle then belongs to the cell and goes with DisposeCV.
Cell Blob(std::initializer_list<uint8_t> inBytes)
{
    Cell c = Scalar(CV_Blob);
    char** h = nouvhandle(int32_t(inBytes.size()));
    std::copy(inBytes.begin(), inBytes.end(), reinterpret_cast<uint8_t*>(*h));
    cv_Set<int32_t>(c, kCVOffBlobSize, int32_t(inBytes.size()));
    cv_Set<char**>(c, kCVOffBlobHandle, h);
    return c;
}

// Display text of a cell. Position -1 means the whole value, -2 an array's current index, and
// other positions an element or a byte. The string starts filled, so an expected "" proves that
// the conversion cleared it and did not merely skip it.
std::string Shown(const Cell& inCell, int32_t inPosition = -1, uint32_t inFlags = 0)
{
    VString t("left over");
    wChampVarToString(&inCell, inPosition, t, inFlags, nullptr);
    return Str(t);
}

// Reads the object pointer from the payload without taking a reference, so it is good only while
// the cell holds that object. The tests use it to compare identity.
ovak::VJSONObject* cvdetail_ObjectOf(const Cell& inCell) { return cv_Get<ovak::VJSONObject*>(inCell, kCVOffPayload); }

// The string starts as "unchanged", which makes a kind without a name visible: TypeKindToString
// leaves the text alone for it instead of clearing it.
std::string TypeName(uint8_t inKind, int32_t inSize = 0)
{
    VString t("unchanged");
    TypeKindToString(inKind, inSize, t);
    return Str(t);
}

}  // namespace

TEST_F(ValueText, ScalarsByKindAndFlags)
{
    Cell text = Text("abc");
    EXPECT_EQ(Shown(text), "abc");
    EXPECT_EQ(Shown(text, -1, kCVText_Quoted), "\"abc\"");
    EXPECT_EQ(Shown(text, -1, kCVText_WithTypeName | kCVText_Quoted), "Text: \"abc\"");
    DisposeCV(&text);

    Cell alpha = Scalar(CV_Alpha);
    // The payload is a length byte followed by the characters, so 2, 'h', 'i' reads as "hi". The
    // 255 in the expected text comes from the kind's size, not from this length.
    alpha.fPayload[0] = 2;
    alpha.fPayload[1] = 'h';
    alpha.fPayload[2] = 'i';
    EXPECT_EQ(Shown(alpha, -1, kCVText_WithTypeName), "Alpha(255): hi");

    EXPECT_EQ(Shown(Scalar<double>(CV_Real, 2.5)), "2.5");
    EXPECT_EQ(Shown(Scalar(CV_Undefined)), "Undefined");
    Cell yes = Scalar(CV_Bool);
    yes.fPayload[0] = 1;
    EXPECT_EQ(Shown(yes), "True");
    EXPECT_EQ(Shown(Scalar(CV_Bool)), "False");
    EXPECT_EQ(Shown(Scalar<int16_t>(CV_Word, -3)), "-3");
    EXPECT_EQ(Shown(Scalar<int32_t>(CV_Long, 31), -1, kCVText_Hexadecimal), "0x1F");
    EXPECT_EQ(Shown(Scalar<int32_t>(CV_Long, 31), -1, kCVText_Hexadecimal | kCVText_WithTypeName),
              "Long integer: 0x1F");
    EXPECT_EQ(Shown(Scalar<int16_t>(CV_Word, 255), -1, kCVText_Hexadecimal), "0xFF");
    // The value does not fit in 32 bits, so a conversion that narrowed it on the way would show
    // another number.
    EXPECT_EQ(Shown(Scalar<int64_t>(CV_Long8, -9000000000LL)), "-9000000000");
    // 3725 seconds are 1 x 3600 + 2 x 60 + 5, shown as 01:02:05.
    EXPECT_EQ(Shown(Scalar<int32_t>(CV_Time, 3725)), "01:02:05");
    EXPECT_EQ(Shown(Scalar(CV_Null)), "null");
    // Kinds with no display text.
    EXPECT_EQ(Shown(Scalar(CV_Subtable)), "");
    EXPECT_EQ(Shown(Scalar(CV_Float)), "");
}

TEST_F(ValueText, BlobBytesAndSizes)
{
    Cell b = Blob({7, 0xFF, 16});
    EXPECT_EQ(Shown(b), "3 bytes");
    // Positions in a BLOB count from 0: position 1 is the second byte, 0xFF, and position 3 is
    // already past the end of three bytes.
    EXPECT_EQ(Shown(b, 1), "255");
    // Hexadecimal bytes are shown as signed bytes widened to 32 bits.
    EXPECT_EQ(Shown(b, 1, kCVText_Hexadecimal), "0xFFFFFFFF");
    EXPECT_EQ(Shown(b, 2, kCVText_Hexadecimal), "0x10");
    EXPECT_EQ(Shown(b, 3), "");
    DisposeCV(&b);

    struct {
        int64_t fSize;
        // Kilobytes start at 10240 bytes, one more than the last size shown in bytes. The division
        // drops the remainder: 5 x 1024 x 1024 + 1023 bytes are just under 5121 KB and show as
        // 5120 KB.
        const char* fText;
    } sizes[] = {{0, "0 bytes"}, {10239, "10239 bytes"}, {10240, "10 KB"}, {5 * 1024 * 1024 + 1023, "5120 KB"}};
    for (const auto& c : sizes) {
        VString t;
        MemSizeToString(c.fSize, t);
        EXPECT_EQ(Str(t), c.fText) << c.fSize;
    }
}

TEST_F(ValueText, ArraySummariesAndElements)
{
    Cell longs;
    ASSERT_EQ(NewLongArray(&longs, 5), kCV_OK);
    int32_t* slots = reinterpret_cast<int32_t*>(*cv_ArrayHandle(longs));
    // Slots are numbered like elements, with slot 0 for element zero, so slots[3] is what position
    // 3 shows. An array of 5 therefore has valid positions 0 to 5, and 6 gives an empty text.
    slots[3] = 42;
    SetArrayCurrentIndex(longs, 2);
    EXPECT_EQ(Shown(longs), "5 elements");
    EXPECT_EQ(Shown(longs, -1, kCVText_CurrentFirst), "2 (5 elements)");
    // Position -2 shows the index itself, 2, and not the value of element 2, which is 0.
    EXPECT_EQ(Shown(longs, -2), "2");
    EXPECT_EQ(Shown(longs, 3), "42");
    EXPECT_EQ(Shown(longs, 3, kCVText_Hexadecimal), "0x2A");
    EXPECT_EQ(Shown(longs, 5), "0");
    EXPECT_EQ(Shown(longs, 6), "");
    EXPECT_EQ(Shown(longs, -1, kCVText_WithTypeName), "Declare longint array: 5 elements");
    DisposeCV(&longs);

    Cell bools;
    ASSERT_EQ(NewBoolArray(&bools, 3), kCV_OK);
    // Typed text goes through the boolean conversion, and "1" counts as true. Element 1 is read
    // afterwards to show that the write touched its own element only.
    StringToChampVar(VString("1"), &bools, 2, 0);
    EXPECT_EQ(Shown(bools, 2), "True");
    EXPECT_EQ(Shown(bools, 1), "False");
    DisposeCV(&bools);

    Cell texts;
    ASSERT_EQ(NewStrUnicodeArray(&texts, 2), kCV_OK);
    ASSERT_TRUE(SetStringInArray(&texts, 1, VString("x")));
    EXPECT_EQ(Shown(texts, 1, kCVText_Quoted), "\"x\"");
    DisposeCV(&texts);

    Cell grid;
    ASSERT_EQ(New2DArray(&grid, CV_LongArray, 0), kCV_OK);
    EXPECT_EQ(Shown(grid), "0 x 0 elements");
    DisposeCV(&grid);
}

TEST_F(ValueText, ObjectsAndCollections)
{
    Cell o = Scalar(CV_Object);
    StringToChampVar(VString("{\"a\":1,\"b\":\"x\"}"), &o, -1, 0);
    // Kept to check below that later typing changes this same instance, which other holders of the
    // object would rely on.
    ovak::VJSONObject* first = cvdetail_ObjectOf(o);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Shown(o), "{\"a\":1,\"b\":\"x\"}");
    EXPECT_EQ(Shown(o, -1, kCVText_WithTypeName), "Object: {\"a\":1,\"b\":\"x\"}");
    // Typing into an object keeps the instance and drops what the text lacks.
    StringToChampVar(VString("{\"b\":2,\"c\":true}"), &o, -1, 0);
    EXPECT_EQ(cvdetail_ObjectOf(o), first);
    EXPECT_EQ(Shown(o), "{\"b\":2,\"c\":true}");
    // Text that is no object changes nothing; an empty text releases it.
    StringToChampVar(VString("[1]"), &o, -1, 0);
    StringToChampVar(VString("{bad"), &o, -1, 0);
    EXPECT_EQ(Shown(o), "{\"b\":2,\"c\":true}");
    StringToChampVar(VString(""), &o, -1, 0);
    EXPECT_EQ(cvdetail_ObjectOf(o), nullptr);
    EXPECT_EQ(Shown(o), "null");
    DisposeCV(&o);

    Cell c = Scalar(CV_Collection);
    StringToChampVar(VString("[1,\"two\"]"), &c, -1, 0);
    EXPECT_EQ(Shown(c), "[1,\"two\"]");
    StringToChampVar(VString("{\"not\":\"an array\"}"), &c, -1, 0);
    EXPECT_EQ(Shown(c, -1, kCVText_WithTypeName), "Collection: [1,\"two\"]");
    DisposeCV(&c);

    VString t;
    GetJSONValueDescription(ovak::VJSONValue(), false, t);
    EXPECT_EQ(Str(t), "undefined");
    // The flag decides what an undefined value becomes: the word with false, an empty text with
    // true. The string still holds "undefined" from the call before, so this also shows that it is
    // cleared.
    GetJSONValueDescription(ovak::VJSONValue(), true, t);
    EXPECT_EQ(Str(t), "");
}

TEST_F(ValueText, TypeNamesFollowTheTable)
{
    // The size matters only for the string kinds that print it in parentheses: 20 with CV_StrVar
    // gives "Alpha(20)". Several kinds share one name, so a name cannot be turned back into a
    // kind.
    struct {
        uint8_t fKind;
        int32_t fSize;
        const char* fName;
    } rows[] = {
        {CV_Alpha, 255, "Alpha(255)"},
        {CV_StrVar, 20, "Alpha(20)"},
        {CV_Real, 0, "Real"},
        {28, 0, "Real"},
        {CV_Text, 0, "Text"},
        {CV_StrUnicode, 0, "Text"},
        {CV_LegacyPicture, 0, "Picture"},
        {CV_Picture, 0, "Picture"},
        {CV_Date, 0, "Date"},
        {CV_Undefined, 0, "Undefined"},
        {CV_Bool, 0, "Boolean"},
        {CV_Subtable, 0, "Subtable"},
        {CV_Word, 0, "Integer"},
        {CV_Long, 0, "Long integer"},
        {CV_Time, 0, "Time"},
        {CV_LegacyPtr, 0, "Pointer"},
        {CV_Pointer, 0, "Pointer"},
        {CV_Long8, 0, "Integer 64 bits"},
        {CV_Blob, 0, "BLOB"},
        {CV_Object, 0, "Object"},
        {CV_Collection, 0, "Collection"},
        {CV_RealArray, 0, "Declare real array"},
        {29, 0, "Declare real array"},
        {CV_ShortArray, 0, "Declare integer array"},
        {CV_LongArray, 0, "Declare longint array"},
        {CV_Long8Array, 0, "Declare longint array"},
        {CV_DateArray, 0, "Declare date array"},
        {CV_StrArray, 0, "Declare text array"},
        {CV_StrUnicodeArray, 0, "Declare text array"},
        {CV_PictArray, 0, "Declare picture array"},
        {CV_LegacyPtrArray, 0, "Declare pointer array"},
        {CV_PointerArray, 0, "Declare pointer array"},
        {CV_StrFixArray, 12, "Declare string array(12)"},
        {CV_BoolArray, 0, "Declare boolean array"},
        {CV_BlobArray, 0, "Declare blob array"},
        {CV_TimeArray, 0, "Declare time array"},
        {CV_ObjectArray, 0, "Declare object array"},
        {CV_Null, 0, "null"},
        {CV_Float, 0, "unchanged"},
        {CV_Variant, 0, "unchanged"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(TypeName(r.fKind, r.fSize), r.fName) << int(r.fKind);
}

TEST_F(ValueText, PercentagesDumpsAndEscapes)
{
    VString t;
    // 100 / 3 is 33.3 and gives 33; the negative case below gives -33 and not -34. A zero divisor
    // answers 0 instead of dividing, and the text argument may be left out.
    EXPECT_EQ(Percentage(1, 3, &t), 33);
    EXPECT_EQ(Str(t), "33");
    EXPECT_EQ(Percentage(5, 0, &t), 0);
    EXPECT_EQ(Percentage(-1, 3), -33);

    uint8_t bytes[17];
    for (int i = 0; i < 17; ++i)
        bytes[i] = uint8_t(i * 16 + 1);
    ASSERT_TRUE(EncodeAscii(bytes, 17, t));
    // Seventeen bytes are one more than a line holds: a line feed replaces the space after the
    // sixteenth byte, and no separator follows the last one.
    EXPECT_EQ(Str(t), "01 11 21 31 41 51 61 71 81 91 A1 B1 C1 D1 E1 F1\n01");
    // No bytes still count as success, and the dump left in the string by the previous call is
    // cleared.
    ASSERT_TRUE(EncodeAscii(bytes, 0, t));
    EXPECT_EQ(Str(t), "");

    // The backslash is escaped along with the control characters and must not be treated after
    // them: the backslashes added for those would then be doubled as well.
    VString e("a\\b\nc\rd\te\ff\vg");
    EscapeControlChars(e);
    EXPECT_EQ(Str(e), "a\\\\b\\nc\\rd\\te\\ff\\vg");
}

TEST_F(ValueText, TypedTextIntoScalars)
{
    Cell l = Scalar<int32_t>(CV_Long, 0);
    struct {
        const char* fText;
        int32_t fValue;
    } longs[] = {{"0x1F", 31}, {"0X1f", 31}, {"31", 31}, {"-7", -7}, {"0x", 0}, {"x1", 0}};
    for (const auto& c : longs) {
        StringToChampVar(VString(c.fText), &l, -1, 0);
        EXPECT_EQ(cv_Get<int32_t>(l, kCVOffPayload), c.fValue) << c.fText;
    }

    Cell b = Blob({1, 2, 3});
    StringToChampVar(VString("0xFF"), &b, 1, 0);
    StringToChampVar(VString("300"), &b, 2, 0);   // no byte value: unchanged
    StringToChampVar(VString("9"), &b, 3, 0);     // past the end: unchanged
    // Position -1 stands for the whole BLOB, which typed text does not replace: the three bytes
    // and the handle size below stay as they are.
    StringToChampVar(VString("9"), &b, -1, 0);
    char** h = cv_Get<char**>(b, kCVOffBlobHandle);
    EXPECT_EQ(uint8_t((*h)[0]), 1);
    EXPECT_EQ(uint8_t((*h)[1]), 255);
    EXPECT_EQ(uint8_t((*h)[2]), 3);
    EXPECT_EQ(GetHandleSize(h), 3);
    DisposeCV(&b);

    Cell r = Scalar<double>(CV_Real, 0);
    StringToChampVar(VString("2.25"), &r, -1, 0);
    EXPECT_EQ(cv_Get<double>(r, kCVOffPayload), 2.25);

    Cell text = Text("old");
    StringToChampVar(VString("new text"), &text, -1, 0);
    EXPECT_EQ(Shown(text), "new text");
    DisposeCV(&text);

    Cell alpha = Scalar(CV_StrVar);
    // The capacity of a string variable is kept in its cell. With 3 set here, "abcdef" is cut to
    // "abc" when it is stored.
    cv_Set<int16_t>(alpha, kCVOffStrVarLength, 3);
    StringToChampVar(VString("abcdef"), &alpha, -1, 0);
    EXPECT_EQ(Shown(alpha), "abc");
}

TEST_F(ValueText, TypedTextIntoArrayElements)
{
    Cell longs;
    ASSERT_EQ(NewLongArray(&longs, 3), kCV_OK);
    StringToChampVar(VString("0x10"), &longs, 2, 0);
    // Position -2 writes the current index, so this selects element 3 and stores no 3 in any
    // element.
    StringToChampVar(VString("3"), &longs, -2, 0);
    StringToChampVar(VString("9"), &longs, -1, 0);   // the whole array: nothing
    StringToChampVar(VString("9"), &longs, 4, 0);    // past the count: nothing
    EXPECT_EQ(GetLongFromArray(longs, 2), 16);
    EXPECT_EQ(GetArrayCurrentIndex(longs), 3);
    EXPECT_EQ(Shown(longs, -1), "3 elements");
    DisposeCV(&longs);

    Cell objects;
    ASSERT_EQ(NewObjectArray(&objects, 1), kCV_OK);
    StringToChampVar(VString("{\"k\":1}"), &objects, 1, 0);
    EXPECT_EQ(Shown(objects, 1), "{\"k\":1}");
    DisposeCV(&objects);
}

TEST_F(ValueText, PasteboardCopies)
{
    // One pasteboard serves the whole test, so each copy has to replace the content of the
    // previous one, and the object case at the end can check that nothing was put.
    ovak::VPasteboard& scrap = ovak::VPasteboard::Get();
    VString t;
    Cell text = Text("hello");
    CopyChampVarToScrap(&text, -1, 0, scrap);
    ASSERT_TRUE(scrap.GetText(t));
    EXPECT_EQ(Str(t), "\"hello\"");
    DisposeCV(&text);
    // All three line endings occur once: CR, CR LF and LF. The pair must become one line feed,
    // since converting its two characters separately would add an empty line.
    Cell lines = Text("a\rb\r\nc\n");
    CopyChampVarToScrap(&lines, -1, 0, scrap);
    ASSERT_TRUE(scrap.GetText(t));
    EXPECT_EQ(Str(t), "\"a\nb\nc\n\"");   // line feeds as line ends
    DisposeCV(&lines);

    Cell b = Blob({0xAB, 0x01});
    CopyChampVarToScrap(&b, -1, 0, scrap);
    ASSERT_TRUE(scrap.GetText(t));
    EXPECT_EQ(Str(t), "AB 01");
    DisposeCV(&b);

    Cell r = Scalar<double>(CV_Real, 1.5);
    CopyChampVarToScrap(&r, -1, 0, scrap);
    ASSERT_TRUE(scrap.GetText(t));
    EXPECT_EQ(Str(t), "1.5");

    // Objects put nothing: the last content stays.
    int32_t count = scrap.GetChangeCount();
    Cell o = Scalar(CV_Object);
    CopyChampVarToScrap(&o, -1, 0, scrap);
    EXPECT_EQ(scrap.GetChangeCount(), count);
}
