// The form event table and "events" arrays: names and numbers read into
// flags, unknown entries ignored, flags written back in code order.
#include <gtest/gtest.h>

#include <string>

#include "forms/model/VJSONForm.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "tests/forms/support/FormJSON.h"

using namespace ovak;
using formstest::Value;

namespace {

// Comparing the written text, rather than the values, also pins the order of the array's entries.
std::string Text(const VJSONValue& inValue)
{
    VJSONWriter writer;
    VString s;
    EXPECT_EQ(writer.StringifyValue(inValue, s), VE_OK);
    return s.ToStdString();
}

}  // namespace

// Valid codes run from 1 to 60. Code 55 is valid but has no name, so the result and an empty name
// must be judged separately.
TEST(FormEvents, NamesByCode)
{
    struct Case {
        int code;
        bool ok;
        const char* name;
    } cases[] = {
        {1, true, "onLoad"},      {4, true, "onClick"},      {9, true, "onTLReady"},
        {27, true, "onTimer"},    {29, true, "onResize"},    {54, true, "onBoundVariableChange"},
        {55, true, ""},           {56, true, "onPageChange"}, {60, true, "onRowResize"},
        {0, false, ""},           {61, false, ""},           {-1, false, ""},
    };
    for (const Case& c : cases) {
        // The old content shows that the name is overwritten even when the call returns false.
        VString name("stale");
        EXPECT_EQ(VJSONForm::GetFormEventName(c.code, name), c.ok) << c.code;
        EXPECT_EQ(name.ToStdString(), c.name) << c.code;
        // Code 55 is left out because its empty name cannot lead back to it.
        if (c.ok && c.name[0] != 0) {
            EXPECT_EQ(VJSONForm::GetFormEventCode(name), c.code);
        }
    }
    EXPECT_EQ(VJSONForm::GetFormEventCode(VString("onclick")), 0);   // case-sensitive
    // The empty string must give 0 although it is what code 55 has for a name; a plain search by
    // name could stop there.
    EXPECT_EQ(VJSONForm::GetFormEventCode(VString("")), 0);
}

// The result tells whether "events" is an array, not whether it held anything usable. Names and
// whole numbers from 1 to 60 set the bit of their code: onLoad (1) and onClick (4) make 0x12, and
// 60 is bit 28 of the second word. 4.0 counts as 4, 2.5 is ignored, and a repeated event changes
// nothing.
TEST(FormEvents, ReadingAnEventsArray)
{
    struct Case {
        const char* json;
        bool result;
        uint32_t word0, word1;
    } cases[] = {
        {R"({"events":["onLoad","onClick"]})", true, 0x12, 0},
        {R"({"events":["onLoad", 4, 4.0, 33, 60, "onLoad"]})", true, 0x12, (1u << 1) | (1u << 28)},
        {R"({"events":[0, 61, 2.5, -3, "onNothing", "ONLOAD", null, true, {}, []]})", true, 0x1, 0},
        {R"({"events":[]})", true, 0x1, 0},
        {R"({"events":"onLoad"})", false, 0x1, 0},
        {R"({"events":{"0":"onLoad"}})", false, 0x1, 0},
        {R"({})", false, 0x1, 0},
    };
    for (const Case& c : cases) {
        VJSONValue v = Value(c.json);
        VBitField<64> flags;
        flags.Set(0);   // already set: stays set
        EXPECT_EQ(VJSONForm::GetScriptFlags(v.GetObject(), flags), c.result) << c.json;
        // Flags are added to those already set, so bit 0 must survive a successful read, and a
        // failed read must leave the word at 1.
        EXPECT_EQ(flags.GetWord(0), c.result ? (c.word0 | 1u) : 1u) << c.json;
        EXPECT_EQ(flags.GetWord(1), c.word1) << c.json;
    }
    VBitField<64> flags;
    EXPECT_FALSE(VJSONForm::GetScriptFlags(nullptr, flags));
}

TEST(FormEvents, WritingRoundTrips)
{
    VBitField<64> flags;
    // Set out of order, so that the ascending order of the written names comes from the writer.
    for (int code : {60, 1, 29, 4, 32})
        flags.Set(size_t(code));
    flags.Set(0);    // never written
    flags.Set(55);   // no name: nothing written
    // Beyond 60, the last code, so this flag has no name either.
    flags.Set(63);
    VRefPtr<VJSONObject> json(new VJSONObject, false);
    VJSONForm::ConvertScriptFlagsToJSON(flags, json.Get());
    EXPECT_EQ(Text(VJSONValue(json.Get())),
              R"({"events":["onLoad","onClick","onResize","onColumnMove","onRowResize"]})");

    VBitField<64> back;
    EXPECT_TRUE(VJSONForm::GetScriptFlags(json.Get(), back));
    // The flags that cannot be written are removed first; what remains must equal what was read
    // back.
    for (int code : {0, 55, 63})
        flags.Clear(size_t(code));
    EXPECT_EQ(back, flags);

    VRefPtr<VJSONObject> empty(new VJSONObject, false);
    VBitField<64> none;
    // When no set flag has a name, the "events" key itself is left out, rather than written as an
    // empty array.
    none.Set(55);
    VJSONForm::ConvertScriptFlagsToJSON(none, empty.Get());
    EXPECT_TRUE(empty->IsEmpty());
}
