// The language parameter list: typed setters and getters with their
// conversions and index checks, and its stream forms (whole list, call
// parameters with pointers resolved, call result, values written back
// through pointer parameters) in both byte orders, with hostile counts.
#include <gtest/gtest.h>

#include "LinkBuilder.h"
#include "values/context/V8ZPointer.h"
#include "platform/core/VStream.h"
#include "platform/core/VValues.h"
#include "platform/mac/MacHandles.h"
#include "values/VariableBuffer.h"
#include "values/calling/VLanguageParameterList.h"
#include "values/context/VMethodInfo.h"

using namespace dstest;
using namespace ovak;

namespace {

// A stream holding what was written, reopened for reading.
class Bytes {
public:
    // Opens the stream for writing at once, so a test writes first, then calls Read() and checks
    // what comes back. The byte order chosen here holds for both directions.
    explicit Bytes(bool inSwap) : fSwap(inSwap)
    {
        (void)fStream.OpenWriting();
        fStream.SetNeedSwap(inSwap);
    }
    VPtrStream& Write() { return fStream; }
    VPtrStream& Read()
    {
        (void)fStream.CloseWriting();
        (void)fStream.OpenReading();
        // The stream has just been closed and opened again, so the swap flag is set once more;
        // longs are then read in the same byte order as they were written.
        fStream.SetNeedSwap(fSwap);
        return fStream;
    }
    // Copies the bytes as they lie in the stream, without any swapping, so a test can look at the
    // byte order itself. The tests call it both before and after Read().
    std::vector<uint8_t> Data() const
    {
        auto* p = static_cast<const uint8_t*>(fStream.GetDataPtr());
        return std::vector<uint8_t>(p, p + fStream.GetDataSize());
    }

private:
    VPtrStream fStream;
    bool fSwap;
};

// Makes a pointer cell that names a variable, going through a legacy record. The cell starts
// undefined and becomes a pointer only once both its kind and its payload are set. The name is
// stored as a Pascal string, a length byte followed by the characters.
Cell PointerTo(const char* inVariable)
{
    pointeurrec r{};
    r.fIsVariable = 1;
    r.fKind = 1;
    PascalName(inVariable, r.fName);
    r.fIndex = -1;
    r.fExtra = -1;
    Cell c = Undefined();
    c.fKind = CV_Pointer;
    cv_Set<void*>(c, kCVOffPayload, V8ZPointer::CreateFromLegacy(r));
    return c;
}

}  // namespace

TEST(ParameterList, SettersConvertToTheCellKindAndIgnoreBadIndexes)
{
    // The kind passed to the constructor goes to cell 0 only; cells 1 and 2 start undefined.
    VLanguageParameterList list(3, CV_Real);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetCells()[0].fKind, CV_Real);
    EXPECT_EQ(list.GetCells()[1].fKind, CV_Undefined);
    EXPECT_EQ(list.GetCells()[2].fKind, CV_Undefined);

    // An undefined cell takes the kind of the value stored in it, so cell 1 becomes a longint.
    // Cell 0 already has a kind and keeps it: the longint 5 is converted and stored as the real
    // 5.0.
    list.SetLong(1, 7);
    EXPECT_EQ(list.GetCells()[1].fKind, CV_Long);
    EXPECT_EQ(list.GetLong(1), 7);
    list.SetLong(0, 5);
    EXPECT_EQ(list.GetCells()[0].fKind, CV_Real);
    EXPECT_EQ(cv_Get<double>(list.GetCells()[0], kCVOffPayload), 5.0);
    list.SetText(2, VString("hello"));
    EXPECT_EQ(AsText(list.GetCells()[2]), "hello");
    list.SetText(2, VString("again"));   // the old text is freed (checked by the sanitizer runs)
    EXPECT_EQ(AsText(list.GetCells()[2]), "again");

    // With three cells the valid indexes are 0 to 2. Outside them the getters answer false or 0
    // and SetLong does nothing, while SetVValue reports the bad index through its return value.
    EXPECT_FALSE(list.GetBool(5));
    EXPECT_EQ(list.GetLong(-1), 0);
    list.SetLong(3, 1);   // ignored
    EXPECT_EQ(list.SetVValue(5, VLong(1)), VE_UNIMPLEMENTED);
    EXPECT_EQ(list.SetVValue(1, VLong(42)), VE_OK);
    EXPECT_EQ(list.GetLong(1), 42);

    VJSONValue json;
    list.GetJSONValue(1, json, 0);
    EXPECT_TRUE(json.IsNumber());
    EXPECT_EQ(json.GetNumber(), 42.0);
    // The variable still holds 42 from the call before, so an undefined result shows that a bad
    // index clears the output instead of leaving the old value in it.
    list.GetJSONValue(9, json, 0);
    EXPECT_TRUE(json.IsUndefined());
    // The JSON setter follows the same rule as SetLong: the number lands in the real cell 0 as a
    // real.
    list.SetJSONValue(0, VJSONValue(2.5), 0);
    EXPECT_EQ(cv_Get<double>(list.GetCells()[0], kCVOffPayload), 2.5);

    // A list of no cells has a null cell pointer, so the count must be looked at before the cells.
    // The swap moves the three cells over and leaves the other list with none.
    VLanguageParameterList empty(0, CV_Long);
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(empty.GetCells(), nullptr);
    empty.swap(list);
    EXPECT_EQ(empty.GetCount(), 3);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(ParameterList, WholeListAndCallParameterForms)
{
    for (bool swap : {false, true}) {
        Bytes none(swap);
        VLanguageParameterList empty(0, CV_Long);
        EXPECT_EQ(empty.WriteToStream(&none.Write(), nullptr), VE_OK);
        EXPECT_EQ(empty.WriteParamsToStream(&none.Write(), nullptr), VE_OK);
        // Each of the two empty forms writes a zero count and a zero length, 4 bytes each, so both
        // together make 16 zero bytes whatever the byte order.
        EXPECT_EQ(none.Data(), std::vector<uint8_t>(16, 0));

        VLanguageParameterList list(2, CV_Long);
        list.SetLong(0, 3);
        list.SetText(1, VString("abc"));
        Bytes whole(swap);
        ASSERT_EQ(list.WriteToStream(&whole.Write(), nullptr), VE_OK);
        // The list starts with one cell, so a count of 2 after reading shows that the cells were
        // replaced and not filled in place.
        VLanguageParameterList back(1, CV_Undefined);
        ASSERT_EQ(back.ReadFromStream(&whole.Read()), VE_OK);
        ASSERT_EQ(back.GetCount(), 2);
        EXPECT_EQ(back.GetCells()[0].fKind, CV_Long);
        EXPECT_EQ(back.GetLong(0), 3);
        EXPECT_EQ(AsText(back.GetCells()[1]), "abc");
        // The count is written in the stream's byte order.
        std::vector<uint8_t> data = whole.Data();
        // The count 2 is stored in 4 bytes: 02 00 00 00 without swapping, 00 00 00 02 with it, so
        // the byte to check is number 0 or number 3.
        EXPECT_EQ(data[swap ? 3 : 0], 2);
    }

    // Call parameters: the whole count, the values of cells 1 to 3, each
    // pointer replaced by a placeholder "p<n>" and its target's value the
    // first time the target is met.
    LinkBuilder b;
    b.fServices.Define(1, "vTarget", Text("far"));   // storage of its own: sent, never freed by the list
    VLanguageParameterList call(4, CV_Long);
    call.SetLong(1, 4);
    // Cells 2 and 3 point to the same variable through two pointer cells built separately, so the
    // writer has to recognise the target by what is pointed to.
    call.SetValue(2, PointerTo("vTarget"));
    call.SetValue(3, PointerTo("vTarget"));
    Bytes params(false);
    ASSERT_EQ(call.WriteParamsToStream(&params.Write(), &b.fContext), VE_OK);
    VStream& in = params.Read();
    // The count covers all four cells, although cell 0 is not among the values that follow.
    EXPECT_EQ(in.GetLong(), 4);
    const int32_t length = in.GetLong();
    ASSERT_GT(length, 0);
    std::vector<char> bytes(size_t(length), 0);
    ASSERT_EQ(in.GetData(bytes.data(), VSize(length)), VE_OK);
    // The buffer reader works on a handle, so the bytes taken from the stream are copied into one
    // first. The test owns this handle and releases it at the end.
    char** h = nouvhandle(length);
    std::memcpy(*h, bytes.data(), size_t(length));
    buffertemp buffer;
    InitBufTempForRead(&buffer, 0, h);
    Cell first, placeholder, target, again, none;
    ASSERT_EQ(GetChampVarFromBuff(&buffer, &first, nullptr), 0);
    EXPECT_EQ(cv_Get<int32_t>(first, kCVOffPayload), 4);
    // The placeholder: kind 40, a variable pointer to the local "p2" (the
    // number counts every value written, the longint included).
    const int position = GetBuffPos(&buffer);
    const uint8_t expected[] = {CV_Pointer, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0, 0, 2, 'p', '2'};
    ASSERT_GE(length, position + int(sizeof expected));
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*h) + position,
                                   reinterpret_cast<uint8_t*>(*h) + position + sizeof expected),
              std::vector<uint8_t>(expected, expected + sizeof expected));
    ASSERT_EQ(GetChampVarFromBuff(&buffer, &placeholder, nullptr), 0);
    EXPECT_EQ(placeholder.fKind, CV_Pointer);
    ASSERT_EQ(GetChampVarFromBuff(&buffer, &target, nullptr), 0);
    EXPECT_EQ(AsText(target), "far");
    // The same variable again: the same placeholder, no second copy.
    const int secondPosition = GetBuffPos(&buffer);
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*h) + secondPosition,
                                   reinterpret_cast<uint8_t*>(*h) + secondPosition + sizeof expected),
              std::vector<uint8_t>(expected, expected + sizeof expected));
    ASSERT_EQ(GetChampVarFromBuff(&buffer, &again, nullptr), 0);
    // Where the value of a repeated target would stand there is an undefined value, so a
    // placeholder is followed by a value both times. The position then equals the length, which
    // shows that nothing else was written.
    ASSERT_EQ(GetChampVarFromBuff(&buffer, &none, nullptr), 0);
    EXPECT_EQ(none.fKind, CV_Undefined);
    EXPECT_EQ(GetBuffPos(&buffer), length);
    // Sending the target's value leaves the variable itself as it was.
    EXPECT_EQ(AsText(b.fServices.Find(1, "vTarget")->fValue), "far");
    DisposeCV(&placeholder);
    DisposeCV(&target);
    DisposeCV(&again);
    effhandle(h);
}

TEST(ParameterList, HostileCountsAreRefused)
{
    // Each stream holds the count, the length and 4 more bytes. The counts are negative, far too
    // large for the data, or, with 3 values in 2 bytes, more than one value to a byte.
    struct {
        int32_t count, length;
    } cases[] = {{-1, 10}, {1000000000, 4}, {3, 2}};
    for (auto& c : cases) {
        ErrorWatch w;
        Bytes bad(false);
        (void)bad.Write().PutLong(c.count);
        (void)bad.Write().PutLong(c.length);
        (void)bad.Write().PutLong(0);
        VLanguageParameterList list(2, CV_Long);
        EXPECT_NE(list.ReadFromStream(&bad.Read()), VE_OK) << c.count;
        // The list began with two cells, so a count of 0 shows that a refused read empties it
        // instead of keeping the old cells.
        EXPECT_EQ(list.GetCount(), 0);
    }
    // A length past the end of the stream: a stream error, nothing made.
    Bytes shortStream(false);
    (void)shortStream.Write().PutLong(1);
    (void)shortStream.Write().PutLong(50);
    VLanguageParameterList list(2, CV_Long);
    EXPECT_NE(list.ReadFromStream(&shortStream.Read()), VE_OK);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(ParameterList, ResultAndPointedValues)
{
    // Writes a result in the form ReadResultFromStream expects: the length of the encoded value,
    // then its bytes, with no count in front.
    auto resultBytes = [](Bytes& ioBytes, Cell inValue) {
        CBufferTemp buffer(0, 1);
        ASSERT_EQ(AddChampVarToBuff(buffer.GetBuffer(), &inValue, nullptr), 0);
        (void)ioBytes.Write().PutLong(GetBuffLen(buffer.GetBuffer()));
        (void)ioBytes.Write().PutData(GetBuffPtr(buffer.GetBuffer()), VSize(GetBuffLen(buffer.GetBuffer())));
    };
    Bytes intoReal(false);
    resultBytes(intoReal, Long(12));
    // Cell 0 decides how a result is stored. A real cell turns the longint 12 into 12.0; an
    // undefined one, as in the next case, takes the longint unchanged.
    VLanguageParameterList real(1, CV_Real);
    ASSERT_EQ(real.ReadResultFromStream(&intoReal.Read()), VE_OK);
    EXPECT_EQ(real.GetCells()[0].fKind, CV_Real);
    EXPECT_EQ(cv_Get<double>(real.GetCells()[0], kCVOffPayload), 12.0);

    Bytes intoUndefined(false);
    resultBytes(intoUndefined, Long(12));
    VLanguageParameterList undefinedResult(1, CV_Undefined);
    ASSERT_EQ(undefinedResult.ReadResultFromStream(&intoUndefined.Read()), VE_OK);
    EXPECT_EQ(undefinedResult.GetCells()[0].fKind, CV_Long);

    // Pointed values: "1" targets the pointer parameter; "0" and "2" (no
    // pointer) change nothing.
    LinkBuilder b;
    b.fServices.Define(1, "vOut", Long(0));
    b.fServices.Define(1, "vOther", Long(5));
    VLanguageParameterList call(3, CV_Undefined);
    call.SetValue(1, PointerTo("vOut"));
    call.SetLong(2, 8);
    CBufferTemp buffer(0, 1);
    // Each entry is a parameter number as Pascal text followed by a value. The entry that matters
    // comes last, so the values for "0" and "2" must be read past correctly before 77 can reach
    // vOut.
    for (auto [number, value] : {std::pair{"0", 1}, std::pair{"2", 2}, std::pair{"1", 77}}) {
        unsigned char text[256];
        PascalName(number, text);
        (void)AddToBuff(buffer.GetBuffer(), text, text[0] + 1);
        Cell v = Long(value);
        ASSERT_EQ(AddChampVarToBuff(buffer.GetBuffer(), &v, nullptr), 0);
    }
    Bytes pointed(false);
    (void)pointed.Write().PutLong(3);
    (void)pointed.Write().PutLong(GetBuffLen(buffer.GetBuffer()));
    (void)pointed.Write().PutData(GetBuffPtr(buffer.GetBuffer()), VSize(GetBuffLen(buffer.GetBuffer())));
    EXPECT_EQ(call.ReadPointerValuesFromStream(&pointed.Read(), &b.fContext), VE_OK);
    EXPECT_EQ(cv_Get<int32_t>(b.fServices.Find(1, "vOut")->fValue, kCVOffPayload), 77);
    EXPECT_EQ(cv_Get<int32_t>(b.fServices.Find(1, "vOther")->fValue, kCVOffPayload), 5);
    // Parameter 2 is a plain longint, so the value 2 sent for it is dropped and the cell keeps its
    // 8.
    EXPECT_EQ(call.GetLong(2), 8);
}
