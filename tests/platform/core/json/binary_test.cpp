// The binary JSON form: round trips of every type, refusal of damaged
// bytes, and the memory form of the JSON object value (kind 21).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/VError.h"
#include "platform/core/VJSONBinary.h"
#include "platform/core/VJSONObjectValue.h"
#include "platform/core/VJSONWriter.h"

using namespace ovak;

namespace {

// A failed write is reported by the EXPECT, but the string is still returned, so callers go on
// with whatever it holds.
std::string Encode(const VJSONValue& inValue)
{
    VJSONBinaryWriter writer;
    std::string bytes;
    EXPECT_EQ(writer.StreamValue(inValue, bytes), VE_OK);
    return bytes;
}

// The importer gets a bare pointer and a length and ends with this call, so a temporary string can
// be passed in. The explicit length lets the bytes contain zeros.
VError Decode(const std::string& inBytes, VJSONValue& outValue)
{
    VJSONBinaryImporter importer(inBytes.data(), inBytes.size());
    return importer.GetValue(outValue);
}

// One value of every type, nested: an object holding an array of them.
VJSONValue MakeEveryType()
{
    VRefPtr<VJSONObject> o = AdoptRef(new VJSONObject());
    VRefPtr<VJSONArray> a = AdoptRef(new VJSONArray());
    VTime t;
    // A leap day, with seven fields that all differ, so swapped or dropped fields would show up in
    // the comparison.
    t.FromUTCTime(2020, 2, 29, 13, 14, 15, 16);
    // An unpaired high surrogate has no valid UTF-8 form, so it survives only if strings are
    // stored as UTF-16 units.
    const UniChar lone[] = {0xD800, u'x'};
    EXPECT_TRUE(a->Push(VJSONValue(JSON_null)));
    EXPECT_TRUE(a->Push(VJSONValue::Bool(false)));
    EXPECT_TRUE(a->Push(VJSONValue::Bool(true)));
    EXPECT_TRUE(a->Push(VJSONValue(VString("h\xC3\xA9llo"))));
    EXPECT_TRUE(a->Push(VJSONValue(VString(lone, 2))));   // kept unit for unit
    EXPECT_TRUE(a->Push(VJSONValue(-0.5)));
    // Infinity has no JSON number literal, but the binary form must carry it.
    EXPECT_TRUE(a->Push(VJSONValue(HUGE_VAL)));
    EXPECT_TRUE(a->Push(VJSONValue()));   // undefined
    EXPECT_TRUE(a->Push(VJSONValue(t)));
    EXPECT_TRUE(a->Push(VJSONValue(VTime())));   // the null date
    EXPECT_TRUE(o->SetProperty("all", VJSONValue(a.Get())));
    // Covers an empty name and an empty object together. The value takes its own count, so the
    // temporary reference may end with the statement.
    EXPECT_TRUE(o->SetProperty("", VJSONValue(AdoptRef(new VJSONObject()).Get())));
    // An undefined value still makes a property, which the round trip must count and find again.
    EXPECT_TRUE(o->SetProperty("gone", VJSONValue()));
    // The returned value holds its own count on the object, which therefore outlives the local
    // references.
    return VJSONValue(o.Get());
}

}  // namespace

TEST(JSONBinary, RoundTripKeepsEveryTypeExactly)
{
    VJSONValue source = MakeEveryType();
    std::string bytes = Encode(source);
    // Asserted first because the version byte is read at index 4: the header is four magic bytes
    // and one version byte.
    ASSERT_GE(bytes.size(), 5u);
    EXPECT_EQ(bytes.substr(0, 4), "JSNB");
    EXPECT_EQ(uint8_t(bytes[4]), kJSONBinaryVersion);

    VJSONValue back;
    ASSERT_EQ(Decode(bytes, back), VE_OK);
    ASSERT_TRUE(back.IsObject());
    EXPECT_EQ(back.GetObject()->GetCount(), 3);   // the undefined property too
    EXPECT_TRUE(back.GetObject()->HasProperty("gone"));
    // A bare pointer to an array that back keeps alive, so it must not be used once back is
    // decoded into again.
    const VJSONArray* a = back.GetObject()->GetProperty("all").GetArray();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->GetCount(), 10u);
    // In the order MakeEveryType pushes them. A type added there needs an entry here and a new
    // count in the checks around it.
    const JSONType types[] = {JSON_null, JSON_false,     JSON_true, JSON_string, JSON_string,
                              JSON_number, JSON_number, JSON_undefined, JSON_date, JSON_date};
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(a->GetAtPtr(i)->GetType(), types[i]) << i;
    EXPECT_EQ(ToUTF8(*a->GetAtPtr(3)->GetStringPtr()), "h\xC3\xA9llo");
    EXPECT_EQ(a->GetAtPtr(4)->GetStringPtr()->GetLength(), 2);
    EXPECT_EQ((*a->GetAtPtr(4)->GetStringPtr())[0], 0xD800);
    EXPECT_TRUE(std::signbit(a->GetAtPtr(5)->GetNumber()));
    EXPECT_EQ(a->GetAtPtr(6)->GetNumber(), HUGE_VAL);
    VTime t, expected;
    a->GetAtPtr(8)->GetTime(t);
    expected.FromUTCTime(2020, 2, 29, 13, 14, 15, 16);
    EXPECT_EQ(t, expected);
    a->GetAtPtr(9)->GetTime(t);
    EXPECT_TRUE(t.IsNullDate());
    // Encoding the decoded value gives the same bytes.
    EXPECT_EQ(Encode(back), bytes);

    // A NaN keeps its bits.
    VJSONValue nan(std::nan(""));
    ASSERT_EQ(Decode(Encode(nan), back), VE_OK);
    EXPECT_TRUE(std::isnan(back.GetNumber()));
}

TEST(JSONBinary, SharedNodesAreWrittenOnceCyclesAreRefused)
{
    VRefPtr<VJSONArray> leaf = AdoptRef(new VJSONArray());
    ASSERT_TRUE(leaf->Push(VJSONValue(1.0)));
    VRefPtr<VJSONArray> root = AdoptRef(new VJSONArray());
    ASSERT_TRUE(root->Push(VJSONValue(leaf.Get())));
    // The same array sits in two places without forming a cycle, which the writer must accept.
    ASSERT_TRUE(root->Push(VJSONValue(leaf.Get())));
    VJSONValue back;
    ASSERT_EQ(Decode(Encode(VJSONValue(root.Get())), back), VE_OK);
    VJSONWriter writer;
    VString text;
    ASSERT_EQ(writer.StringifyValue(back, text), VE_OK);
    EXPECT_EQ(ToUTF8(text), "[[1],[1]]");

    // Now root holds leaf and leaf holds root, a true cycle that cannot be written out.
    ASSERT_TRUE(leaf->Push(VJSONValue(root.Get())));
    VJSONBinaryWriter binary;
    // A marker: a refused write must leave the caller's string as it was.
    std::string bytes = "kept";
    VErrorContext::Current().Clear();
    EXPECT_EQ(binary.StreamValue(VJSONValue(root.Get()), bytes), VE_INVALID_PARAMETER);
    EXPECT_EQ(bytes, "kept");
    // Breaks the cycle. Otherwise the two arrays would keep each other's count above zero and
    // never be freed.
    leaf->ReleaseDependencies();
    VErrorContext::Current().Clear();
}

TEST(JSONBinary, EveryTruncationIsRefused)
{
    std::string bytes = Encode(MakeEveryType());
    // Runs from the empty input through cuts inside the five-byte header to the form short of its
    // last byte.
    for (size_t n = 0; n < bytes.size(); ++n) {
        // Starts as a number, so finding it undefined afterwards proves that the refusal reset it.
        VJSONValue v(1.0);
        EXPECT_EQ(Decode(bytes.substr(0, n), v), VE_STREAM_BAD_DATA) << n;
        EXPECT_TRUE(v.IsUndefined()) << n;
    }
    VJSONValue v;
    // One extra zero byte after a complete value is enough for refusal: the value must end exactly
    // where the data does.
    EXPECT_EQ(Decode(bytes + '\0', v), VE_STREAM_BAD_DATA);   // bytes after the value
    VErrorContext::Current().Clear();
}

TEST(JSONBinary, DamagedBytesAreRefused)
{
    auto header = [](uint8_t inVersion = kJSONBinaryVersion) { return std::string("JSNB") + char(inVersion); };
    // Lengths and counts are four bytes, lowest first: 1000000 is 0x000F4240 and becomes 40 42 0F
    // 00.
    auto u32 = [](uint32_t v) {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s.push_back(char(uint8_t(v >> (8 * i))));
        return s;
    };
    // After the header comes a tag byte, the JSONType number. A string then has its length, an
    // array its element count, and an object its property count followed by a name length, name
    // and value for each. The last row is thus one property with an empty name and the unknown tag
    // 12.
    const std::string cases[] = {
        "JSNA" + std::string(1, char(1)) + char(JSON_null),   // bad magic
        header(2) + char(JSON_null),                          // unknown version
        header() + char(9),                                   // unknown tag
        header() + char(0xFF),
        header() + char(JSON_string) + u32(0xFFFFFFFF) + "ab",              // length beyond the data
        header() + char(JSON_array) + u32(0x7FFFFFFF) + char(JSON_null),   // count beyond the data
        header() + char(JSON_object) + u32(1000000) + u32(0) + char(JSON_null),
        header() + char(JSON_object) + u32(1) + u32(0) + char(12),         // bad tag inside
    };
    for (const std::string& bytes : cases) {
        VJSONValue v;
        EXPECT_EQ(Decode(bytes, v), VE_STREAM_BAD_DATA);
        EXPECT_TRUE(v.IsUndefined());
    }
    // Nesting deeper than the text reader accepts is refused too.
    std::string deep = header();
    // Each level is an array of one element and the innermost holds null, so the bytes are well
    // formed and depth is the sole reason to refuse. 512 levels is the text reader's limit.
    for (int i = 0; i < 513; ++i)
        deep += char(JSON_array) + u32(1);
    deep += char(JSON_null);
    VJSONValue v;
    EXPECT_EQ(Decode(deep, v), VE_STREAM_BAD_DATA);
    VErrorContext::Current().Clear();
}

TEST(JSONObjectValue, MemoryFormRoundTripAndRegistry)
{
    // Looking up the kind must find this class's own info, the same pointer and not an equal copy.
    EXPECT_EQ(VValueInfo::Get(VK_OBJECT), VJSONObjectValue::GetInfo());

    VJSONValue source = MakeEveryType();
    VJSONObjectValue value(source.GetObject());
    EXPECT_FALSE(value.IsNull());
    EXPECT_EQ(value.GetValueKind(), VK_OBJECT);
    // The buffer is exactly GetSpace() bytes, so the end pointer checked below also proves that
    // the announced size is the size written.
    std::vector<uint8_t> memory(value.GetSpace());
    void* end = value.WriteToPtr(memory.data(), false, memory.size());
    EXPECT_EQ(end, memory.data() + memory.size());
    // The size is worked out from the stored bytes alone, without building the object.
    EXPECT_EQ(VJSONObjectValue::GetInfo()->GetSizeOfValueDataPtr(memory.data(), memory.size()), memory.size());

    VJSONObjectValue back;
    EXPECT_TRUE(back.IsNull());
    // On success the result points just past the bytes read. On refusal, as further down, it is
    // the start pointer again.
    EXPECT_EQ(back.LoadFromPtr(memory.data(), false, memory.size()), memory.data() + memory.size());
    ASSERT_NE(back.GetObject(), nullptr);
    // Loading builds a new object instead of finding the one that was written, so the texts are
    // compared below.
    EXPECT_NE(back.GetObject(), source.GetObject());
    VString a, b;
    value.GetString(a);
    back.GetString(b);
    EXPECT_EQ(ToUTF8(a), ToUTF8(b));

    // A short bound refuses the data and leaves the value null.
    VJSONObjectValue refused(source.GetObject());
    EXPECT_EQ(refused.LoadFromPtr(memory.data(), false, memory.size() - 1), memory.data());
    EXPECT_TRUE(refused.IsNull());

    // Copies share the object; a null value has an empty form.
    VJSONObjectValue* clone = static_cast<VJSONObjectValue*>(value.Clone());
    // The same pointer: Clone does not copy the object's contents, so a change made through one
    // value is seen through the other.
    EXPECT_EQ(clone->GetObject(), value.GetObject());
    EXPECT_EQ(clone->CompareToSameKind(value), CR_EQUAL);
    // Clone hands ownership to the caller.
    delete clone;
    VJSONObjectValue empty;
    // Even with no object, the stored form takes eight bytes.
    EXPECT_EQ(empty.GetSpace(), 8u);
    VErrorContext::Current().Clear();
}
