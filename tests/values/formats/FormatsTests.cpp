// The byte formats of values: the variable buffer and the variable stream,
// checked against hand-built bytes in both byte orders, read back, and fed
// truncated or lying data that must be refused without leaking handles.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "values/context/V8ZPointer.h"
#include "values/context/VDBLanguageContext.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/mac/MacHandles.h"
#include "values/ArrayElements.h"
#include "values/ValueStream.h"
#include "values/VariableBuffer.h"
#include "values/detail/CellSlots.h"

using Cell = champvar_template<256>;
using Bytes = std::vector<uint8_t>;

namespace {

// Returns whatever bytes were written even when the write fails, as some tests check how much went
// out before a refusal. The bytes are copied before KillBuff because they live in the buffer.
Bytes BufWrite(const Cell& inCell, bool inSwap, short* outResult = nullptr, VDBLanguageContext* inContext = nullptr)
{
    buffertemp b;
    InitBufTempForWrite(&b, inSwap, 1);
    short r = AddChampVarToBuff(&b, &inCell, inContext);
    if (outResult != nullptr)
        *outResult = r;
    Bytes out(GetBuffPtr(&b), GetBuffPtr(&b) + GetBuffLen(&b));
    KillBuff(&b);
    return out;
}

// The caller owns what outCell holds afterwards and must release it. The handle is disposed of
// before returning, so the cell cannot lean on the input bytes.
short BufRead(const Bytes& inBytes, bool inSwap, Cell& outCell, VDBLanguageContext* inContext = nullptr)
{
    // An empty input still gets a handle of size 0. The copy is skipped then, as an empty vector
    // may give a null pointer, which memcpy must not receive.
    char** h = nouvhandle(int32_t(inBytes.size()));
    if (!inBytes.empty())
        std::memcpy(*h, inBytes.data(), inBytes.size());
    buffertemp b;
    InitBufTempForRead(&b, inSwap, h);
    short r = GetChampVarFromBuff(&b, &outCell, inContext);
    effhandle(h);
    return r;
}

// The stream counterpart of BufWrite, so a test can compare the two results directly. Here too the
// bytes come back along with an error.
Bytes StreamWrite(const Cell& inCell, bool inSwap, ovak::VError* outResult = nullptr,
                  VDBLanguageContext* inContext = nullptr)
{
    ovak::VPtrStream s;
    (void)s.OpenWriting();
    // The byte order has to be set before the first write, since it applies to values as they go
    // out.
    s.SetNeedSwap(inSwap);
    ovak::VError r = WriteChampVarToStream(&s, inCell, inContext);
    if (outResult != nullptr)
        *outResult = r;
    auto* p = static_cast<const uint8_t*>(s.GetDataPtr());
    Bytes out(p, p + s.GetDataSize());
    // A refused value may leave an error in the current context. It is cleared so that it cannot
    // reach a later check; the result has already been copied out.
    ovak::VErrorContext::Current().Clear();
    return out;
}

// The result code is returned and the error context emptied, so tests can feed bad data many times
// over without errors piling up.
ovak::VError StreamRead(const Bytes& inBytes, bool inSwap, Cell& outCell, VDBLanguageContext* inContext = nullptr)
{
    ovak::VConstPtrStream s(inBytes.data(), inBytes.size());
    (void)s.OpenReading();
    s.SetNeedSwap(inSwap);
    ovak::VError r = ReadChampVarFromStream(&s, &outCell, inContext);
    ovak::VErrorContext::Current().Clear();
    return r;
}

// A long keeps its value inside the cell, so the result needs no release.
Cell LongCell(int32_t inValue)
{
    Cell c{};
    c.fKind = CV_Long;
    cv_Set(c, kCVOffPayload, inValue);
    return c;
}

// The cell owns the new handle, and the caller has to release it with effcv.
Cell TextCell(int inLength, char inFill)
{
    Cell c{};
    c.fKind = CV_Text;
    char** h = nouvhandle(inLength, uint8_t(inFill));
    // The length taken from the handle, so that longer texts can be built.
    *cvdetail::CellText(c) = ccrecord{-1, h};
    return c;
}

// Joins a hand-written header, such as a kind byte and a length, to a body that comes from
// elsewhere.
Bytes Concat(std::initializer_list<Bytes> inParts)
{
    Bytes out;
    for (const Bytes& p : inParts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

// Both formats share the bytes of every scalar; the table gives them in
// machine order and in swapped order.
TEST(ValueFormats, ScalarsAreByteExactInBothOrders)
{
    // The column little is what writing without a swap gives, so the table describes a
    // little-endian machine.
    struct Case {
        const char* name;
        Cell cell;
        Bytes little;
        Bytes big;
    };
    Cell real{};
    real.fKind = CV_Real;
    // Both formats write ten bytes for this value: FF 3F is the exponent word 0x3FFF with its low
    // byte first, and 00 80 is the top word of the mantissa, 0x8000.
    cv_Set(real, kCVOffPayload, 1.0);
    Cell word{};
    word.fKind = CV_Word;
    // The two bytes differ, so a missing swap cannot go unnoticed.
    cv_Set<int16_t>(word, kCVOffPayload, 0x0102);
    Cell date{};
    date.fKind = CV_Date;
    // A date travels as three words, each swapped on its own while their order stays. The year
    // 2021 is 0x07E5 and so gives E5 07 in machine order.
    cv_Set(date, kCVOffPayload, datum{3, 4, 2021});
    Cell boolean{};
    boolean.fKind = CV_Bool;
    cv_Bytes(boolean)[2] = 1;
    Cell long8{};
    long8.fKind = CV_Long8;
    cv_Set<int64_t>(long8, kCVOffPayload, 0x0102030405060708);
    Cell undefined{};
    undefined.fKind = CV_Undefined;
    Cell strvar{};
    strvar.fKind = CV_StrVar;
    // The word 10 is the declared length, and the byte 2 that follows is the length in use. Both
    // are stored, but just the two characters in use travel, not ten.
    cv_Set<int16_t>(strvar, kCVOffStrVarLength, 10);
    cv_Bytes(strvar)[4] = 2;
    cv_Bytes(strvar)[5] = 'h';
    cv_Bytes(strvar)[6] = 'i';
    const Case cases[] = {
        {"long 258", LongCell(258), {9, 2, 1, 0, 0}, {9, 0, 0, 1, 2}},
        // The 80-bit real is never swapped.
        {"real 1.0", real, {1, 0xFF, 0x3F, 0, 0x80, 0, 0, 0, 0, 0, 0}, {1, 0xFF, 0x3F, 0, 0x80, 0, 0, 0, 0, 0, 0}},
        {"word", word, {8, 2, 1}, {8, 1, 2}},
        {"date", date, {4, 3, 0, 4, 0, 0xE5, 0x07}, {4, 0, 3, 0, 4, 0x07, 0xE5}},
        {"bool", boolean, {6, 1}, {6, 1}},
        {"long8", long8, {25, 8, 7, 6, 5, 4, 3, 2, 1}, {25, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"undefined", undefined, {5}, {5}},
        {"string var", strvar, {24, 10, 0, 2, 'h', 'i'}, {24, 0, 10, 2, 'h', 'i'}},
    };
    for (const Case& c : cases) {
        for (bool swap : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (swap ? " swapped" : ""));
            const Bytes& expected = swap ? c.big : c.little;
            EXPECT_EQ(BufWrite(c.cell, swap), expected);
            EXPECT_EQ(StreamWrite(c.cell, swap), expected);
            Cell back{};
            ASSERT_EQ(BufRead(expected, swap, back), 0);
            EXPECT_EQ(back.fKind, c.cell.fKind);
            // Writing the cell again compares its whole content with the table, without a separate
            // check for the payload of each kind.
            EXPECT_EQ(BufWrite(back, swap), expected);
            Cell back2{};
            ASSERT_EQ(StreamRead(expected, swap, back2), ovak::VE_OK);
            EXPECT_EQ(StreamWrite(back2, swap), expected);
        }
    }
}

// Covers the two length forms of a text, a plain word and a marker followed by 32 bits, and counts
// handles to see that each one is released.
TEST(ValueFormats, TextsShortAndLong)
{
    int64_t live = MacHandle_GetLiveCount();
    {
        Cell shortText = TextCell(3, 'a');
        EXPECT_EQ(BufWrite(shortText, true), (Bytes{2, 0, 3, 'a', 'a', 'a'}));
        effcv(&shortText);
    }
    {
        // 32767 is 0x7FFF, and this length still goes out as a plain word, FF 7F with the low byte
        // first.
        Cell text32767 = TextCell(32767, 'b');
        Bytes b = StreamWrite(text32767, false);
        ASSERT_EQ(b.size(), 1u + 2 + 32767);
        EXPECT_EQ(b[1], 0xFF);
        EXPECT_EQ(b[2], 0x7F);
        effcv(&text32767);
    }
    {
        // Longer texts: the word 0xFFFF and a 32-bit length; the record
        // read back is cut to what a text record holds.
        Cell longText = TextCell(40000, 'c');
        for (bool swap : {false, true}) {
            Bytes b = BufWrite(longText, swap);
            // One kind byte, two marker bytes and four length bytes come before the text. 40000 is
            // 0x9C40, which gives 40 9C 00 00 in machine order; the marker reads the same either
            // way.
            ASSERT_EQ(b.size(), 1u + 2 + 4 + 40000);
            Bytes head(b.begin(), b.begin() + 7);
            EXPECT_EQ(head, swap ? (Bytes{2, 0xFF, 0xFF, 0, 0, 0x9C, 0x40}) : (Bytes{2, 0xFF, 0xFF, 0x40, 0x9C, 0, 0}));
            EXPECT_EQ(StreamWrite(longText, swap), b);
            Cell back{};
            ASSERT_EQ(BufRead(b, swap, back), 0);
            EXPECT_EQ(back.fKind, CV_Text);
            // The bytes keep all 40000 characters, so the cut happens on reading and the value
            // does not survive the round trip whole.
            EXPECT_EQ(ccrecord_GetLength(*cvdetail::CellText(back)), kCCRecordMaxLength);
            effcv(&back);
        }
        effcv(&longText);
    }
    EXPECT_EQ(MacHandle_GetLiveCount(), live);
}

// Both kinds have a 32-bit length, but a text counts characters and swaps each one, while a BLOB
// counts bytes and leaves them alone.
TEST(ValueFormats, UnicodeTextAndBlob)
{
    Cell u{};
    u.fKind = CV_StrUnicode;
    // The string lives inside the cell, so it is set up as an empty string before characters are
    // put into it.
    cvdetail::InitEmptyInline(cvdetail::CellInline(u));
    const ovak::UniChar ab[2] = {'a', 'b'};
    ASSERT_TRUE(cvdetail::CellInline(u)->InitWithUniChars(ab, 2));
    // The length is 2, the number of characters, although four bytes follow. With a swap the
    // length turns round as one unit and each character as another.
    EXPECT_EQ(StreamWrite(u, false), (Bytes{33, 2, 0, 0, 0, 'a', 0, 'b', 0}));
    EXPECT_EQ(BufWrite(u, true), (Bytes{33, 0, 0, 0, 2, 0, 'a', 0, 'b'}));
    Cell back{};
    ASSERT_EQ(StreamRead(Bytes{33, 0, 0, 0, 2, 0, 'a', 0, 'b'}, true, back), ovak::VE_OK);
    ASSERT_EQ(back.fKind, CV_StrUnicode);
    ASSERT_EQ(cvdetail::CellInline(back)->GetLength(), 2);
    EXPECT_EQ(cvdetail::CellInline(back)->GetCPointer()[1], 'b');
    effcv(&back);
    effcv(&u);

    Cell empty{};
    empty.fKind = CV_StrUnicode;
    cvdetail::InitEmptyInline(cvdetail::CellInline(empty));
    // An empty text is a length of 0 with nothing after it.
    EXPECT_EQ(StreamWrite(empty, true), (Bytes{33, 0, 0, 0, 0}));

    // BLOB bytes are never swapped.
    Cell blob{};
    blob.fKind = CV_Blob;
    char** h = nouvhandle(3);
    std::memcpy(*h, "xyz", 3);
    // The cell keeps the size apart from the handle, so both have to be set for the BLOB to be
    // complete.
    cv_Set(blob, kCVOffBlobSize, int32_t(3));
    cv_Set(blob, kCVOffBlobHandle, h);
    EXPECT_EQ(BufWrite(blob, true), (Bytes{30, 0, 0, 0, 3, 'x', 'y', 'z'}));
    effcv(&blob);
}

// Arrays carry elements 0 to n; the table pins the count, current index and
// element bytes of each kind in machine order, and every one reads back to
// the same bytes in both orders.
TEST(ValueFormats, ArraysOfEachKind)
{
    int64_t live = MacHandle_GetLiveCount();
    // Room reserved up front: the cells are used through pointers.
    std::vector<Cell> arrays;
    // A vector that regrows would leave the pointers returned by add dangling. Thirteen arrays are
    // pushed in this test, which fits in the 32 reserved.
    arrays.reserve(32);
    // The cell is copied into the vector as it stands and the local one is not released, so the
    // vector's copy becomes the owner. The final loop releases them all.
    auto add = [&](unsigned char kind, int n) {
        Cell c{};
        EXPECT_EQ(NewArray(&c, kind, 0, n), kCV_OK);
        arrays.push_back(c);
        return &arrays.back();
    };
    Cell* shorts = add(CV_ShortArray, 0);
    // An array of count 0 still has element 0: the kind byte, a four-byte count, a four-byte
    // current index and one two-byte element make 11 bytes.
    EXPECT_EQ(BufWrite(*shorts, false), (Bytes{15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    Cell* longs = add(CV_LongArray, 2);
    // The cell named zero is meant for element 0 and holds 7, so that a skipped or cleared element
    // 0 would show in the bytes.
    Cell zero = LongCell(7), one = LongCell(1), two = LongCell(0x10203);
    ASSERT_EQ(SetArrayCVElem(longs, 0, -1, &zero, 0), kCV_OK);
    ASSERT_EQ(SetArrayCVElem(longs, 1, -1, &one, 0), kCV_OK);
    ASSERT_EQ(SetArrayCVElem(longs, 2, -1, &two, 0), kCV_OK);
    SetArrayCurrentIndex(*longs, 2);
    EXPECT_EQ(BufWrite(*longs, true),
              (Bytes{16, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 1, 0, 1, 2, 3}));
    Cell* bools7 = add(CV_BoolArray, 7);
    // Bools are packed eight to a byte. Count 7 means elements 0 to 7, which just fill one byte.
    EXPECT_EQ(StreamWrite(*bools7, false).size(), 1u + 8 + 1);
    Cell* bools8 = add(CV_BoolArray, 8);
    ASSERT_EQ(AddBoolToArray(bools8, true), kCV_OK);   // element 9
    // Elements 0 to 9 need ten bits and so two bytes. Element 9 is bit 1 of the second byte, which
    // gives the value 2.
    EXPECT_EQ(StreamWrite(*bools8, false), (Bytes{22, 9, 0, 0, 0, 0, 0, 0, 0, 0, 2}));
    Cell* reals = add(CV_RealArray, 1);
    ASSERT_EQ(AddRealToArray(reals, 1.0), kCV_OK);
    // The array began with count 1 and one real was added, so elements 0 to 2 are written at ten
    // bytes each.
    EXPECT_EQ(BufWrite(*reals, true).size(), 1u + 8 + 3 * 10);
    add(CV_DateArray, 1);
    Cell* texts = add(CV_StrArray, 0);
    ASSERT_EQ(AddMacStringToArray(texts, reinterpret_cast<const unsigned char*>("abc"), 3), kCV_OK);
    Cell* fixed = nullptr;
    {
        Cell c{};
        ASSERT_EQ(NewStrFixArray(&c, 3, 1), kCV_OK);
        arrays.push_back(c);
        fixed = &arrays.back();
    }
    // The word 4 is the size of one element for strings of 3, so elements 0 and 1 take the eight
    // zero bytes at the end. That word is swapped like any other number.
    EXPECT_EQ(BufWrite(*fixed, true), (Bytes{21, 0, 0, 0, 1, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
    Cell* blobs = add(CV_BlobArray, 1);
    char** bh = nouvhandle(2, 'q');
    ASSERT_EQ(AddBlobToArray(blobs, bh), kCV_OK);
    // The BLOB handle is disposed of while the array is still to be written, so the array must
    // hold a copy of its own.
    effhandle(bh);
    add(CV_TimeArray, 3);
    Cell* unis = add(CV_StrUnicodeArray, 0);
    ASSERT_EQ(AddStringToArray(unis, ovak::VString("héllo")), kCV_OK);
    Cell* objects = add(CV_ObjectArray, 1);
    ovak::VJSONObject* o = new ovak::VJSONObject;
    (void)o->SetProperty("k", ovak::VJSONValue(2.0));
    ASSERT_EQ(AddObjectToArray(objects, o), kCV_OK);
    // The test gives up its own reference here; the object lives on through the one the array
    // holds.
    o->Release();
    add(CV_PictArray, 1);

    for (const Cell& c : arrays) {
        for (bool swap : {false, true}) {
            // The trace number joins the kind and the order: 161 stands for kind 16 with a swap.
            SCOPED_TRACE(int(c.fKind) * 10 + swap);
            // The result starts at 1 so that a write that failed to report anything would not pass
            // for success.
            short r = 1;
            Bytes b = BufWrite(c, swap, &r);
            EXPECT_EQ(r, 0);
            EXPECT_EQ(StreamWrite(c, swap), b);
            Cell back{};
            ASSERT_EQ(BufRead(b, swap, back), 0);
            EXPECT_EQ(back.fKind, c.fKind);
            EXPECT_EQ(cv_ArrayCount(back), cv_ArrayCount(c));
            EXPECT_EQ(GetArrayCurrentIndex(back), GetArrayCurrentIndex(c));
            EXPECT_EQ(BufWrite(back, swap), b);
            // The cell is emptied before the stream reads into it; otherwise the handles from the
            // first read would be lost and the final count would be off.
            effcv(&back);
            ASSERT_EQ(StreamRead(b, swap, back), ovak::VE_OK);
            EXPECT_EQ(StreamWrite(back, swap), b);
            effcv(&back);
        }
    }
    // A two-dimensional array of two of them.
    Cell rows{};
    ASSERT_EQ(New2DArray(&rows, CV_LongArray, 0), kCV_OK);
    ASSERT_EQ(InsertArrayElems(&rows, 1, 1), kCV_OK);
    Cell rowCopy{};
    // A copy is made because the next call hands the row over to rows, while longs still belongs
    // to the vector. Handing over the original would release it twice.
    ASSERT_TRUE(copycv(longs, &rowCopy));
    ASSERT_EQ(SetArrayCVElem(&rows, 1, -1, &rowCopy, kCVSetHandOver), kCV_OK);
    for (bool swap : {false, true}) {
        Bytes b = BufWrite(rows, swap);
        Cell back{};
        ASSERT_EQ(BufRead(b, swap, back), 0);
        EXPECT_EQ(back.fKind, CV_Array2D);
        // The rows are compared through their bytes, which covers the nested counts and indexes as
        // well as the elements.
        EXPECT_EQ(BufWrite(back, swap), b);
        effcv(&back);
    }
    effcv(&rows);
    for (Cell& c : arrays)
        effcv(&c);
    EXPECT_EQ(MacHandle_GetLiveCount(), live);
}

// Writing such a kind reports an error, while reading one does not, so the two directions are
// checked apart.
TEST(ValueFormats, KindsWithoutStoredForm)
{
    Cell long8s{};
    long8s.fKind = CV_Long8Array;
    short r = 0;
    // The kind byte goes out before the refusal, so a failed write still leaves one byte behind.
    EXPECT_EQ(BufWrite(long8s, false, &r), (Bytes{26}));
    EXPECT_EQ(r, kBuffCannotWrite);
    ovak::VError e = ovak::VE_OK;
    EXPECT_EQ(StreamWrite(long8s, false, &e), (Bytes{26}));
    EXPECT_EQ(e, ovak::VE_UNIMPLEMENTED);
    Cell null{};
    null.fKind = CV_Null;
    EXPECT_EQ(StreamWrite(null, false, &e), (Bytes{255}));
    EXPECT_EQ(e, ovak::VE_UNIMPLEMENTED);

    // Reading such a byte gives undefined and success; nothing more is read.
    for (uint8_t kind : {uint8_t(7), uint8_t(26), uint8_t(41), uint8_t(200)}) {
        Cell back{};
        EXPECT_EQ(BufRead(Bytes{kind, 9, 9}, false, back), 0);
        EXPECT_EQ(back.fKind, CV_Undefined);
        EXPECT_EQ(StreamRead(Bytes{kind}, false, back), ovak::VE_OK);
        EXPECT_EQ(back.fKind, CV_Undefined);
    }
    Cell back{};
    EXPECT_EQ(StreamRead(Bytes{255}, false, back), ovak::VE_OK);
    // The byte 255 reads back as null with success, even though writing a null reports that it is
    // not implemented.
    EXPECT_EQ(back.fKind, CV_Null);
}

// Checks the two kinds of body a reader accepts, the tagged form the writers produce and plain
// JSON text, as well as the null object.
TEST(ValueFormats, ObjectsCollectionsAndPlainJSONText)
{
    Cell obj{};
    obj.fKind = CV_Object;
    auto* o = new ovak::VJSONObject;
    (void)o->SetProperty("a", ovak::VJSONValue(ovak::VString("x")));
    // The cell takes over the reference from new, and effcv releases it at the end.
    cvdetail::SetCellPtr(obj, o);
    for (bool swap : {false, true}) {
        Bytes b = StreamWrite(obj, swap);
        ASSERT_GE(b.size(), 18u);
        Bytes head(b.begin(), b.begin() + 10);
        // The body opens with a length of 5 and the quoted tag, five characters with its quotes.
        // The bytes after it are not pinned; reading the property back checks them instead.
        EXPECT_EQ(head, swap ? (Bytes{38, 0, 0, 0, 5, '"', 'b', 'i', 'n', '"'})
                             : (Bytes{38, 5, 0, 0, 0, '"', 'b', 'i', 'n', '"'}));
        Cell back{};
        ASSERT_EQ(BufRead(b, swap, back), 0);
        ASSERT_EQ(back.fKind, CV_Object);
        auto* r = cvdetail::CellPtr<ovak::VJSONObject>(back);
        ASSERT_NE(r, nullptr);
        ovak::VString s;
        r->GetProperty("a").GetString(s);
        EXPECT_TRUE(s == "x");
        effcv(&back);
    }
    effcv(&obj);

    Cell nullObj{};
    nullObj.fKind = CV_Object;
    // A null object is a length of 0. It reads back as an object cell with a null pointer, which
    // is not the same as undefined.
    EXPECT_EQ(BufWrite(nullObj, false), (Bytes{38, 0, 0, 0, 0}));
    Cell back{};
    ASSERT_EQ(StreamRead(Bytes{38, 0, 0, 0, 0}, false, back), ovak::VE_OK);
    EXPECT_EQ(back.fKind, CV_Object);
    EXPECT_EQ(cvdetail::CellPtr<ovak::VJSONObject>(back), nullptr);

    // A body holding plain JSON text is the value itself; a collection only
    // keeps an array.
    const char text[] = "{\"n\":1}";
    // The text is 7 characters long, so the length is 7 and the closing zero of the C string is
    // left out.
    Bytes plain = Concat({{38, 7, 0, 0, 0}, Bytes(text, text + 7)});
    ASSERT_EQ(BufRead(plain, false, back), 0);
    ASSERT_NE(cvdetail::CellPtr<ovak::VJSONObject>(back), nullptr);
    EXPECT_EQ(cvdetail::CellPtr<ovak::VJSONObject>(back)->GetProperty("n").GetNumber(), 1.0);
    effcv(&back);
    Bytes notArray = Concat({{42, 7, 0, 0, 0}, Bytes(text, text + 7)});
    ASSERT_EQ(StreamRead(notArray, false, back), ovak::VE_OK);
    EXPECT_EQ(back.fKind, CV_Collection);
    // An object's text in a collection is no error: the kind stays a collection, but with a null
    // pointer, so callers must test for that.
    EXPECT_EQ(cvdetail::CellPtr<ovak::VJSONArray>(back), nullptr);
}

// Writing a variable pointer needs a language context, and reading without one differs between the
// two formats. Each case is tried with the same pointer.
TEST(ValueFormats, Pointers)
{
    VDBLanguageContext context;
    pointeurrec var{};
    var.fIsVariable = 1;
    var.fKind = 1;
    // The name carries its length in its first byte, so 'v' and 'x' start at position 1.
    var.fName[0] = 2;
    var.fName[1] = 'v';
    var.fName[2] = 'x';
    var.fIndex = 3;
    var.fExtra = -1;
    Cell ptr{};
    ptr.fKind = CV_Pointer;
    cvdetail::SetCellPtr(ptr, V8ZPointer::CreateFromLegacy(var));
    for (bool swap : {false, true}) {
        Bytes b = StreamWrite(ptr, swap, nullptr, &context);
        // After the kind and a byte 1 come the index 3, the extra value -1 as four FF bytes and a
        // length of 4. That length covers the last four bytes, 1, 2, 'v' and 'x', which no swap
        // touches.
        Bytes expected = swap ? Bytes{40, 1, 0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 4, 1, 2, 'v', 'x'}
                              : Bytes{40, 1, 3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0, 1, 2, 'v', 'x'};
        EXPECT_EQ(b, expected);
        EXPECT_EQ(BufWrite(ptr, swap, nullptr, &context), expected);
        Cell back{};
        ASSERT_EQ(StreamRead(b, swap, back, &context), ovak::VE_OK);
        ASSERT_EQ(back.fKind, CV_Pointer);
        // Reading makes a new pointer object, so the two are compared by what they designate and
        // not by address.
        EXPECT_TRUE(V8ZPointer::Equal(&context, cvdetail::CellPtr<V8ZPointer>(back), cvdetail::CellPtr<V8ZPointer>(ptr)));
        effcv(&back);
        // Without a context the stream gives an empty pointer, the buffer
        // reads the base form.
        ASSERT_EQ(StreamRead(b, swap, back), ovak::VE_OK);
        EXPECT_EQ(cvdetail::CellPtr<V8ZPointer>(back), nullptr);
        ASSERT_EQ(BufRead(b, swap, back), 0);
        EXPECT_NE(cvdetail::CellPtr<V8ZPointer>(back), nullptr);
        effcv(&back);
    }
    // Without a context a variable pointer cannot be written.
    short r = 0;
    // The refused write still puts out the kind and five zero bytes, and both formats put out the
    // same ones.
    EXPECT_EQ(BufWrite(ptr, false, &r), (Bytes{40, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r, kBuffCannotWrite);
    ovak::VError e = ovak::VE_OK;
    EXPECT_EQ(StreamWrite(ptr, false, &e), (Bytes{40, 0, 0, 0, 0, 0}));
    EXPECT_EQ(e, ovak::VE_UNKNOWN_ERROR);
    effcv(&ptr);

    // A flattened name of 512 bytes or more is refused.
    Bytes tooLong = {40, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x58, 0x02, 0, 0};
    // The length 58 02 is 0x258, or 600. All 600 bytes are supplied, so the refusal is due to the
    // size and not to missing data.
    tooLong.resize(tooLong.size() + 600, 'a');
    Cell back{};
    EXPECT_EQ(StreamRead(tooLong, false, back, &context), ovak::MakeError(ovak::kCOMPONENT_TOOLBOX, 203));
    EXPECT_EQ(back.fKind, CV_Undefined);
    // The stream has an error of its own for this case, but the buffer reports it with the same
    // code as data that ends too early.
    EXPECT_EQ(BufRead(tooLong, false, back, &context), kBuffNoData);

    // Legacy records: a field record, and a variable name of 32 bytes that
    // gives no record.
    Cell legacy{};
    ASSERT_EQ(BufRead(Bytes{23, 0, 0, 2, 0, 5}, true, legacy), 0);
    ASSERT_EQ(legacy.fKind, CV_LegacyPtr);
    // After two single bytes the record holds the words 2 and 5. Without a swap they come out as
    // 2, 0 and 5, 0, as the stream check below shows.
    EXPECT_EQ(BufWrite(legacy, true), (Bytes{23, 0, 0, 2, 0, 5}));
    EXPECT_EQ(StreamWrite(legacy, false), (Bytes{23, 0, 2, 0, 5, 0}));
    effcv(&legacy);
    Bytes longName = {23, 1, 1, 0, 0, 0, 0, 32};
    longName.resize(longName.size() + 32, 'n');
    ASSERT_EQ(StreamRead(longName, false, legacy), ovak::VE_OK);
    EXPECT_EQ(legacy.fKind, CV_LegacyPtr);
    // The read succeeds and the kind is kept, but the record is null, so success alone does not
    // mean there is a record to use.
    EXPECT_EQ(cvdetail::CellPtr<char*>(legacy), nullptr);
}

// Every prefix of a valid value is refused, the cell left undefined and no
// handle left behind; lying counts are refused before any allocation.
TEST(ValueFormats, TruncatedAndLyingData)
{
    Cell arr{};
    ASSERT_EQ(NewStrArray(&arr, 2), kCV_OK);
    ASSERT_EQ(AddMacStringToArray(&arr, reinterpret_cast<const unsigned char*>("hello"), 5), kCV_OK);
    Bytes full = BufWrite(arr, false);
    effcv(&arr);
    // The count is taken after the array is released, so the baseline holds nothing that belongs
    // to this test.
    int64_t live = MacHandle_GetLiveCount();
    // The cut starts at 0, so the empty input is tried too, and stops one byte short of the full
    // value, which would be valid.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        Bytes part(full.begin(), full.begin() + cut);
        Cell back{};
        EXPECT_EQ(BufRead(part, false, back), kBuffNoData) << cut;
        EXPECT_EQ(back.fKind, CV_Undefined);
        // The stream is just required to fail, as its code may depend on where the cut falls. The
        // buffer gives one code for every cut.
        EXPECT_NE(StreamRead(part, false, back), ovak::VE_OK) << cut;
        EXPECT_EQ(back.fKind, CV_Undefined);
    }
    EXPECT_EQ(MacHandle_GetLiveCount(), live);

    struct Lie {
        const char* name;
        Bytes bytes;
        short bufferResult;
        ovak::VError streamResult;
    };
    // FF FF FF 7F is 0x7FFFFFFF, far more than the bytes that follow, so both formats report
    // missing data. FF FF FF FF is -1 as a count and is reported as a lack of memory. The last
    // three rows have enough bytes but an impossible shape, which the stream calls bad data and
    // the buffer reports as no data.
    const Lie lies[] = {
        {"huge long array", {16, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}, kBuffNoData, ovak::VE_STREAM_EOF},
        {"negative count", {16, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, kMacMemFullErr, ovak::VE_MEMORY_FULL},
        {"huge blob", {30, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2}, kBuffNoData, ovak::VE_STREAM_EOF},
        {"huge text", {2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, kBuffNoData, ovak::VE_STREAM_EOF},
        {"huge unicode", {33, 0xFF, 0xFF, 0xFF, 0x7F}, kBuffNoData, ovak::VE_STREAM_EOF},
        {"huge json", {38, 0xFF, 0xFF, 0xFF, 0x7F}, kBuffNoData, ovak::VE_STREAM_EOF},
        {"fixed strings of width 0", {21, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kBuffNoData, ovak::VE_STREAM_BAD_DATA},
        {"row that is a scalar", {13, 0, 0, 0, 0, 0, 0, 0, 0, 9, 1, 0, 0, 0, 0, 0, 0, 0}, kBuffNoData, ovak::VE_STREAM_BAD_DATA},
        {"row that is a 2D array", {13, 0, 0, 0, 0, 0, 0, 0, 0, 13, 0, 0, 0, 0, 0, 0, 0, 0}, kBuffNoData,
         ovak::VE_STREAM_BAD_DATA},
    };
    for (const Lie& l : lies) {
        SCOPED_TRACE(l.name);
        Cell back{};
        EXPECT_EQ(BufRead(l.bytes, false, back), l.bufferResult);
        EXPECT_EQ(back.fKind, CV_Undefined);
        EXPECT_EQ(StreamRead(l.bytes, false, back), l.streamResult);
        EXPECT_EQ(back.fKind, CV_Undefined);
    }
    EXPECT_EQ(MacHandle_GetLiveCount(), live);

    // Memory running out part way leaves nothing allocated.
    live = MacHandle_GetLiveCount();
    // Count 1 with elements 0 and 1, each a length word of 1 and one letter. More than one handle
    // is needed to build this array.
    Bytes twoTexts = {18, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 'a', 1, 0, 'b'};
    // The bytes are read once without trouble, so the failure further down can come from memory
    // alone.
    ASSERT_EQ(BufRead(twoTexts, false, arr), 0);
    effcv(&arr);
    // The input handle is made by hand and before the failure is armed. With BufRead, its own
    // allocation would be the one to fail.
    char** h = nouvhandle(int32_t(twoTexts.size()));
    std::memcpy(*h, twoTexts.data(), twoTexts.size());
    buffertemp b;
    InitBufTempForRead(&b, 0, h);
    Cell back{};
    MacHandle_FailNextAllocations(1);
    EXPECT_EQ(GetChampVarFromBuff(&b, &back, nullptr), kMacMemFullErr);
    // The failure is switched off again at once, so it cannot reach later allocations.
    MacHandle_FailNextAllocations(0);
    effhandle(h);
    EXPECT_EQ(back.fKind, CV_Undefined);
    EXPECT_EQ(MacHandle_GetLiveCount(), live);
}

TEST(ValueFormats, MarkedValuesInBlobs)
{
    ovak::VPtrStream s;
    (void)s.OpenWriting();
    ASSERT_EQ(WriteMarkedChampVarToStream(&s, LongCell(258), nullptr), ovak::VE_OK);
    auto* p = static_cast<const uint8_t*>(s.GetDataPtr());
    // The marker is the text BLVR written as one number in machine order, so it appears backwards:
    // 52 56 4C 42 is R, V, L, B. The plain long follows it.
    EXPECT_EQ(Bytes(p, p + s.GetDataSize()), (Bytes{0x52, 0x56, 0x4C, 0x42, 9, 2, 1, 0, 0}));
    // Big-endian data announces itself with "BLVR".
    Bytes big = {'B', 'L', 'V', 'R', 9, 0, 0, 1, 2, 'B', 'L', 'V', 'R', 8, 0, 5};
    // No byte order is set on this stream; the marker in front of each value decides it. Two
    // marked values follow each other, so the second read also shows that the first stopped
    // exactly at its end.
    ovak::VConstPtrStream r(big.data(), big.size());
    (void)r.OpenReading();
    Cell v{};
    ASSERT_EQ(ReadMarkedChampVarFromStream(&r, &v, nullptr), ovak::VE_OK);
    EXPECT_EQ(cv_Get<int32_t>(v, kCVOffPayload), 258);
    ASSERT_EQ(ReadMarkedChampVarFromStream(&r, &v, nullptr), ovak::VE_OK);
    EXPECT_EQ(cv_Get<int16_t>(v, kCVOffPayload), 5);
    // A proper long follows the wrong marker, so the marker alone is what gets refused.
    Bytes bad = {'X', 'X', 'X', 'X', 9, 0, 0, 0, 0};
    ovak::VConstPtrStream rb(bad.data(), bad.size());
    (void)rb.OpenReading();
    EXPECT_EQ(ReadMarkedChampVarFromStream(&rb, &v, nullptr), ovak::VE_STREAM_BAD_DATA);
    ovak::VErrorContext::Current().Clear();
}

// Takes the buffer through its life: growing, handing over its handle, being read to the end and
// past it, and starting again with a second variable.
TEST(VariableBuffer, GrowthStickyErrorAndVariables)
{
    buffertemp b;
    InitBufTempForWrite(&b, 1, 0);
    EXPECT_EQ(b.capacity, 4096u);
    std::vector<char> big(5000, 'z');
    EXPECT_EQ(AddToBuff(&b, big.data(), int(big.size())), 0);
    // 4096 + 5000 is 9096, which does not fit in two blocks of 4096, so the capacity goes up to
    // three.
    EXPECT_EQ(b.capacity, 12288u);   // (4096 + 5000) rounded up
    KillBuff(&b);

    InitBufTempForWrite(&b, 1, 1);
    vardef v{};
    v.index1 = 2;
    v.index2 = -1;
    v.scope = 1;
    v.flags = 7;
    v.name[0] = 1;
    v.name[1] = 'q';
    Cell value = LongCell(1);
    ASSERT_EQ(AddVarToBuff(&b, &v, &value, nullptr), 0);
    // The handle passes from the buffer to the test, which reads from it and disposes of it
    // itself; KillBuff is not called on this buffer.
    char** h = GrabHandle(&b);
    // That makes 17 bytes. The value takes 5, a kind byte and four bytes for the long, and the
    // other 12 hold the scope, flags, both indexes and the one-letter name.
    EXPECT_EQ(GetHandleSize(h), 3 + 1 + 8 + 5);
    buffertemp r;
    InitBufTempForRead(&r, 1, h);
    vardef back{};
    Cell backValue{};
    ASSERT_EQ(GetVarFromBuff(&r, &back, &backValue, nullptr), 0);
    EXPECT_EQ(back.scope, 1);
    EXPECT_EQ(back.flags, 7);
    EXPECT_EQ(back.index1, 2);
    EXPECT_EQ(back.index2, -1);
    EXPECT_EQ(back.name[1], 'q');
    EXPECT_EQ(cv_Get<int32_t>(backValue, kCVOffPayload), 1);
    // Past the end the error sticks.
    short err = 0;
    EXPECT_EQ(GetShortFromBuf(&r, &err), 0);
    EXPECT_EQ(err, kBuffNoData);
    // Even an add is turned away, because the failed read left its error in the buffer. A caller
    // can therefore make several calls and look at the result once.
    EXPECT_EQ(AddLongToBuff(&r, 1), kBuffNoData);
    effhandle(h);

    // An anonymous value (scope 3, no name) travels too; a scope byte above
    // 3 is refused when read back.
    InitBufTempForWrite(&b, 0, 1);
    vardef anonymous{};
    anonymous.index1 = -1;
    anonymous.index2 = -1;
    anonymous.scope = 3;
    Cell seven = LongCell(7);
    ASSERT_EQ(AddVarToBuff(&b, &anonymous, &seven, nullptr), 0);
    h = GrabHandle(&b);
    InitBufTempForRead(&r, 0, h);
    vardef anonymousBack{};
    Cell sevenBack{};
    ASSERT_EQ(GetVarFromBuff(&r, &anonymousBack, &sevenBack, nullptr), 0);
    EXPECT_EQ(anonymousBack.scope, 3);
    // An empty name is valid and comes back as length 0, so the reader must accept a variable
    // without a name.
    EXPECT_EQ(anonymousBack.name[0], 0);
    EXPECT_EQ(cv_Get<int32_t>(sevenBack, kCVOffPayload), 7);
    (*h)[0] = 4;
    // The first byte of the data is the scope, now changed to 4. The buffer is set up again to
    // read from the start, as the first pass used up the data.
    InitBufTempForRead(&r, 0, h);
    EXPECT_NE(GetVarFromBuff(&r, &anonymousBack, nullptr, nullptr), 0);
    effhandle(h);
}
