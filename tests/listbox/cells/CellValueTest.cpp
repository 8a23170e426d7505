// Cell values: object cells and scalars, their typing, reading, writing,
// validity and its message, converting copies, language values and
// comparisons; and the row value cache that keeps them.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "listbox/IGridDataCache.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridFormat.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "values/Conversions.h"
#include "values/VLocalizedStrings.h"

using ovak::VJSONObject;
using ovak::VJSONValue;
using ovak::VString;

namespace {

// An object cell over the JSON text.
std::unique_ptr<VGridCellValue> ObjectValue(const char* inJSON)
{
    // A parse failure is recorded but does not stop the helper, so a bad literal shows up as a
    // failed expectation that names its text. The returned cell outlives this local value, so the
    // tests rely on the cell keeping the object alive by itself.
    VJSONValue v;
    EXPECT_EQ(ovak::VJSONImporter::ParseString(VString(inJSON), v), ovak::VE_OK) << inJSON;
    EXPECT_TRUE(v.IsObject()) << inJSON;
    return std::make_unique<VGridCellValue>(v.GetObject());
}

std::string Text(const VString& inText) { return inText.ToStdString(); }

// Reads a property straight from the JSON object, past the cell's typed getters, so a test can see
// what a write really stored. The object pointer is used unchecked, so call it for object cells
// only. For an absent property the text stays as it was constructed, empty.
std::string Prop(const VGridCellValue& inCell, const char* inName)
{
    VString text;
    inCell.GetJSONObject()->GetProperty(VString(inName)).GetString(text);
    return Text(text);
}

// Stands in for the localized texts so that the expected messages are fixed. Lookup by number
// always fails, which leaves the key as the only way to a text. The map is open to the tests:
// emptying it makes each later lookup miss.
class Strings : public ovak::VLocalizedStringSource {
public:
    bool LocalizeStrSharpCode(int, int, VString&) const override { return false; }
    bool LocalizeStringWithKey(const VString& inKey, VString& outText) const override
    {
        auto it = fTexts.find(Text(inKey));
        if (it == fTexts.end())
            return false;
        outText = VString(it->second.c_str());
        return true;
    }
    // The range text holds $1 twice on purpose. With bounds 1 and 10 the expected message is "from
    // 1 to 10 ($1)", which pins down that only the first occurrence of a placeholder is replaced.
    std::map<std::string, std::string> fTexts{{"ERR_LB_outOfRange", "from $1 to $2 ($1)"},
                                              {"ERR_LB_tooLow", "at least $1"},
                                              {"ERR_LB_tooHigh", "at most $1"}};
};

TEST(GridCellValue, MappingTables)
{
    struct Row {
        int32_t in;
        // The same input number is read as a value kind by the first two functions, as a value
        // type by the third and as a typ kind by the fourth, so the four columns of a row are
        // independent of each other.
        int32_t kindToType, kindToTyp, typeToTyp, typToType;
    };
    // Kind 8 gives type 7 and kind 10 gives type 1, the pairs that date and text cells report in
    // the next test. The rows for 40 and -1 pin the results for numbers without a mapping: 0, 5, 5
    // and 0.
    const Row rows[] = {
        {0, 0, 5, 5, 1},    {1, 2, 6, 33, 6},  {3, 3, 9, 5, 9},  {4, 4, 9, 9, 7},  {8, 7, 4, 11, 3},
        {10, 1, 33, 30, 9}, {12, 9, 10, 5, 0}, {16, 0, 9, 5, 4}, {17, 0, 5, 5, 7}, {38, 0, 5, 5, 13},
        {39, 0, 5, 5, 13},  {40, 0, 5, 5, 0},  {-1, 0, 5, 5, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(ValueKindToValueType(r.in), r.kindToType);
        EXPECT_EQ(ValueKindTotypKind(r.in), r.kindToTyp);
        EXPECT_EQ(ValueTypeTotypKind(r.in), r.typeToTyp);
        EXPECT_EQ(TypKindToValueType(r.in), r.typToType);
    }
}

TEST(GridCellValue, TypesOfObjectCellsScalarsAndEmptyCells)
{
    struct Row {
        const char* json;
        int32_t type, kind;
        bool numeric, editable;
    };
    // The type comes from the "valueType" string alone, so most rows need no "value". An unknown
    // name, a number in its place and a missing property all give type 0, which is not editable.
    // Color, event and linedash have a type but report kind 0, and event is the one typed row here
    // that cannot be edited.
    const Row rows[] = {
        {R"({"valueType":"integer","value":5})", 4, 4, true, true},
        {R"({"valueType":"REAL"})", 6, 6, true, true},   // matched without case
        {R"({"valueType":"text"})", 1, 10, false, true},
        {R"({"valueType":"boolean"})", 2, 1, false, true},
        {R"({"valueType":"date"})", 7, 8, false, true},
        {R"({"valueType":"time"})", 8, 9, false, true},
        {R"({"valueType":"color"})", 11, 0, false, true},
        {R"({"valueType":"event"})", 12, 0, false, false},
        {R"({"valueType":"linedash"})", 14, 0, false, true},
        {R"({"valueType":"picture"})", 0, 0, false, false},
        {R"({"valueType":4})", 0, 0, false, false},
        {R"({})", 0, 0, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.json);
        auto cell = ObjectValue(r.json);
        EXPECT_EQ(cell->GetValueType(), r.type);
        EXPECT_EQ(cell->GetValueKind(), r.kind);
        EXPECT_EQ(cell->IsNumeric(), r.numeric);
        EXPECT_EQ(cell->IsEditable(), r.editable);
    }
    const ovak::VLong8 big(7);
    // The cell gets the address of a constant local, so it cannot take ownership of it; contrast
    // SetVValue, which is handed a heap value further down.
    VGridCellValue scalar(&big);
    EXPECT_EQ(scalar.GetValueType(), 5);
    EXPECT_FALSE(scalar.IsNumeric());   // 64-bit integers are not numeric cells
    VGridCellValue empty;
    EXPECT_EQ(empty.GetValueType(), 0);
    EXPECT_TRUE(empty.IsNull());
    EXPECT_FALSE(empty.IsEditable());
}

TEST(GridCellValue, ReadingObjectValuesByJSONType)
{
    // -7.9 becomes -7, so integer reads cut toward zero; rounding down or to nearest would give
    // -8. The boolean read stays false even though the number is not zero.
    auto number = ObjectValue(R"({"valueType":"integer","value":-7.9})");
    EXPECT_EQ(number->GetLong(), -7);
    EXPECT_EQ(number->GetLong8(), -7);
    EXPECT_DOUBLE_EQ(number->GetReal(), -7.9);
    EXPECT_FALSE(number->GetBoolean());
    VString text("kept");
    number->GetStringStrict(text);
    EXPECT_EQ(Text(text), "kept");   // not a JSON string: left alone
    number->GetString(text);
    EXPECT_EQ(Text(text), "-7.9");

    auto flag = ObjectValue(R"({"value":true})");
    EXPECT_TRUE(flag->GetBoolean());
    EXPECT_EQ(flag->GetLong(), 0);   // a boolean is not a number here
    // 1e30 fits neither integer width. The expected result is 0 for both, not the largest or
    // smallest value of the type.
    auto huge = ObjectValue(R"({"value":1e30})");
    EXPECT_EQ(huge->GetLong(), 0);
    EXPECT_EQ(huge->GetLong8(), 0);

    EXPECT_FALSE(ObjectValue(R"({"valueType":"text"})")->IsNull());   // no "value": not null
    EXPECT_TRUE(ObjectValue(R"({"valueType":"text","value":null})")->IsNull());
}

TEST(GridCellValue, WritingIntoTheLanguageObject)
{
    auto cell = ObjectValue(R"({"valueType":"integer","value":1})");
    VJSONObject* object = cell->GetJSONObject();
    // For an object cell, Clone makes a second cell over the same JSON object, so a write through
    // either one is seen by both. A separate object takes the converting copy constructor, tested
    // below.
    std::unique_ptr<VGridCellValue> clone(cell->Clone());
    clone->FromLong(42);
    EXPECT_EQ(cell->GetLong(), 42);   // the clone shares the object
    EXPECT_EQ(object->GetProperty(VString("value")).GetNumber(), 42);

    // FromValue changes the cell's type along with its value. A null text still turns the integer
    // cell into a "text" cell, whose value then reads as null.
    ovak::VString nullText;
    nullText.SetNull(true);
    cell->FromValue(nullText);
    EXPECT_EQ(Prop(*cell, "valueType"), "text");
    EXPECT_TRUE(cell->IsNull());

    cell->FromValue(ovak::VBoolean(true));
    EXPECT_EQ(Prop(*cell, "valueType"), "boolean");
    EXPECT_TRUE(cell->GetBoolean());
    cell->FromValue(ovak::VLong8(3));   // no object form: nothing changes
    EXPECT_EQ(Prop(*cell, "valueType"), "boolean");

    VGridCellValue empty;
    empty.FromLong(3);   // an empty cell is only filled through SetVValue
    EXPECT_EQ(empty.GetVValue(), nullptr);
    // The heap value is handed over and the test does not delete it: releasing it is left to the
    // cell.
    empty.SetVValue(new ovak::VLong(9));
    EXPECT_EQ(empty.GetLong(), 9);
}

TEST(GridCellValue, ValidityAndItsMessage)
{
    Strings strings;
    // The source is registered by address and lives on this test's stack, so it has to be
    // unregistered before the test ends.
    ovak::SetLocalizedStringSource(&strings);
    struct Row {
        const char* json;
        bool valid;
        bool hasMessage;
        const char* message;
    };
    // Bounds are inclusive: 10 with max 10 is valid, 11 is not. The message depends on which
    // numeric or date bounds exist, not on whether the value breaks them, so valid rows have one
    // too. The text row shows that a max does not limit a text value, though its message is still
    // built.
    const Row rows[] = {
        {R"({"valueType":"integer","value":5,"min":1,"max":10})", true, true, "from 1 to 10 ($1)"},
        {R"({"valueType":"integer","value":11,"min":1,"max":10})", false, true, "from 1 to 10 ($1)"},
        {R"({"valueType":"integer","value":10,"min":1,"max":10})", true, true, "from 1 to 10 ($1)"},
        {R"({"valueType":"integer","value":4,"max":3})", false, true, "at most 3"},
        {R"({"valueType":"integer","value":3,"max":3})", true, true, "at most 3"},
        {R"({"valueType":"real","value":0.5,"min":1.5})", false, true, "at least 1.5"},
        {R"({"valueType":"real","value":2,"min":1.5})", true, true, "at least 1.5"},
        {R"({"valueType":"text","value":"z","max":1})", true, true, "at most 1"},
        {R"({"valueType":"integer","value":4,"max":"3"})", true, false, ""},   // a text bound is no bound
        {R"({"valueType":"date","min":"2020-01-01T00:00:00.000Z"})", true, true, "at least 2020-01-01T00:00:00.000Z"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.json);
        auto cell = ObjectValue(r.json);
        EXPECT_EQ(cell->IsValid(), r.valid);
        // The starting text works as a marker: where no message is reported, the output must come
        // back unchanged.
        VString message("untouched");
        EXPECT_EQ(cell->GetValidityMsg(message), r.hasMessage);
        EXPECT_EQ(Text(message), r.hasMessage ? r.message : "untouched");
    }
    strings.fTexts.clear();
    VString message("x");
    EXPECT_TRUE(ObjectValue(R"({"valueType":"integer","max":3})")->GetValidityMsg(message));
    EXPECT_EQ(Text(message), "");   // a missing string: empty message
    // Without this, later tests would look up texts through a pointer to a destroyed object. The
    // checks above are all EXPECT and not ASSERT, so a failed one does not return before this
    // line.
    ovak::SetLocalizedStringSource(nullptr);

    // A scalar cell has no properties to hold bounds, so any value, such as 100 here, passes.
    const ovak::VLong scalar(100);
    EXPECT_TRUE(VGridCellValue(&scalar).IsValid());
}

TEST(GridCellValue, AttributesOfObjectCells)
{
    auto event = ObjectValue(R"({"valueType":"event"})");
    // The text is preset so that the check below proves the call empties it when the event has no
    // "label". A label on a text cell is not reported at all.
    VString label("x");
    EXPECT_TRUE(event->GetLabel(label));   // also without "label"
    EXPECT_EQ(Text(label), "");
    EXPECT_FALSE(ObjectValue(R"({"valueType":"text","label":"a"})")->GetLabel(label));
    auto units = ObjectValue(R"({"valueType":"real"})");
    EXPECT_EQ(units->GetUnit(), 0);
    units->SetUnit(2);
    EXPECT_EQ(units->GetUnit(), 2);
    ovak::VLong bound;
    // The bound is written into the type the caller passes: -5.5 read into a VLong is cut toward
    // zero and gives -5.
    EXPECT_TRUE(ObjectValue(R"({"valueType":"integer","min":-5.5})")->GetMin(bound));
    EXPECT_EQ(bound.GetLong(), -5);
}

TEST(GridCellValue, ConvertingCopies)
{
    ovak::VTime stamp;
    stamp.FromUTCTime(2024, 2, 29);
    const ovak::VDuration duration(90000);
    struct Row {
        const ovak::VValueSingle* value;
        const char* valueType;
    };
    const ovak::VBoolean yes(true);
    const ovak::VLong five(5);
    const ovak::VReal half(0.5);
    const ovak::VString word("w");
    const ovak::VLong8 wide(1);
    // Each scalar is copied twice: kGCV_Object wraps it into a new JSON object with a matching
    // "valueType", while kGCV_Keep leaves it a scalar. Both copies must still compare equal to the
    // source where an object form exists.
    const Row rows[] = {{&yes, "boolean"},   {&five, "integer"}, {&half, "real"}, {&stamp, "date"},
                        {&duration, "time"}, {&word, "text"},    {&wide, ""}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.valueType);
        VGridCellValue scalar(r.value);
        VGridCellValue object(scalar, VGridCellValue::kGCV_Object);
        // An ASSERT, because the lines after it use the JSON object pointer without a check.
        ASSERT_TRUE(object.IsObject());
        EXPECT_EQ(Prop(object, "valueType"), r.valueType);
        if (*r.valueType != 0) {
            EXPECT_EQ(object.CompareToSameKind(scalar, false), 0);
            EXPECT_EQ(object.GetValueKind(), int32_t(r.value->GetValueKind()));
        } else {
            // A VLong8 has no object form, yet the copy still becomes an object cell; its object
            // simply has no properties.
            EXPECT_EQ(object.GetJSONObject()->GetCount(), 0);
        }
        VGridCellValue kept(scalar, VGridCellValue::kGCV_Keep);
        EXPECT_FALSE(kept.IsObject());
        EXPECT_EQ(kept.CompareTo(scalar, false), 0);
    }
    // An object copied as an object is deep-copied: nothing is shared.
    auto source = ObjectValue(R"({"valueType":"integer","value":1,"choiceList":[1,2]})");
    VGridCellValue copy(*source, VGridCellValue::kGCV_Keep);
    ASSERT_TRUE(copy.IsObject());
    EXPECT_NE(copy.GetJSONObject(), source->GetJSONObject());
    copy.FromLong(8);
    EXPECT_EQ(source->GetLong(), 1);
    // With no value to wrap, asking for the object form creates no object, and the copy is not an
    // object cell.
    VGridCellValue fromEmpty(VGridCellValue(), VGridCellValue::kGCV_Object);
    EXPECT_FALSE(fromEmpty.IsObject());
}

TEST(GridCellValue, LanguageValues)
{
    struct Row {
        const char* json;
        int result;
        uint8_t kind;
    };
    // Result 0 means the value was converted. Color, event and linedash give -2 but still set the
    // kind to 5, unlike an empty cell, which gives -4 and leaves the target as it was.
    const Row rows[] = {
        {R"({"valueType":"boolean","value":true})", 0, 6},
        {R"({"valueType":"integer","value":3})", 0, 9},
        {R"({"valueType":"real","value":3.5})", 0, 1},
        {R"({"valueType":"time","value":61000})", 0, 11},
        {R"({"valueType":"text","value":"a"})", 0, 33},
        {R"({"valueType":"color","value":"#FF0000"})", -2, 5},
        {R"({"valueType":"event"})", -2, 5},
        {R"({"valueType":"linedash"})", -2, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.json);
        // Declared inside the loop so that a kind left by the previous row cannot satisfy this
        // row's check.
        champvar_template<256> cell{};
        EXPECT_EQ(ObjectValue(r.json)->ToCV(cell), r.result);
        EXPECT_EQ(cell.fKind, r.kind);
        DisposeCV(&cell);
    }
    champvar_template<256> cell{};
    // A marker kind that no row above produces, so any write by the failing call would show.
    cell.fKind = 77;
    EXPECT_EQ(VGridCellValue().ToCV(cell), -4);
    EXPECT_EQ(cell.fKind, 77);   // nothing written
    EXPECT_EQ(ObjectValue(R"({"valueType":"time","value":61000})")->ToCV(cell), 0);
    // The payload is the cell's time divided by 1000: 61000 is stored as 61.
    EXPECT_EQ(cv_Get<int32_t>(cell, kCVOffPayload), 61);
}

TEST(GridCellValue, Comparisons)
{
    struct Row {
        const char* a;
        const char* b;
        int sameKind, general;
    };
    // -1000 means that the two cells cannot be compared, and must not be taken for "less", which
    // is -1. Integer 2 against real 3 shows the split: the same-kind comparison refuses the pair,
    // the general one converts and answers -1. Two equal colors are refused by both.
    const Row rows[] = {
        {R"({"valueType":"integer","value":2})", R"({"valueType":"integer","value":3})", -1, -1},
        {R"({"valueType":"boolean","value":true})", R"({"valueType":"boolean","value":false})", 1, 1},
        {R"({"valueType":"real","value":1.5})", R"({"valueType":"real","value":1.5})", 0, 0},
        {R"({"valueType":"text","value":"b"})", R"({"valueType":"text","value":"a"})", 1, 1},
        {R"({"valueType":"integer","value":2})", R"({"valueType":"real","value":3})", -1000, -1},
        {R"({"valueType":"color","value":"a"})", R"({"valueType":"color","value":"a"})", -1000, -1000},
        {R"({"valueType":"event"})", R"({"valueType":"event"})", -1000, -1000},
        {R"({"valueType":"integer"})", R"({"valueType":"integer","value":0})", 0, 0},   // absent reads 0
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.a) + " " + r.b);
        auto a = ObjectValue(r.a);
        auto b = ObjectValue(r.b);
        EXPECT_EQ(a->CompareToSameKind(*b, false), r.sameKind);
        EXPECT_EQ(a->CompareTo(*b, false), r.general);
    }
    // A text scalar compared with an integer cell is read as a number.
    auto integer = ObjectValue(R"({"valueType":"integer","value":10})");
    // 10 against "9" tells the two readings apart: as numbers 10 is greater, giving 1, while as
    // text "10" would sort before "9".
    const VString nine("9");
    VGridCellValue text(&nine);
    EXPECT_EQ(integer->CompareTo(text, false), 1);
    EXPECT_EQ(integer->CompareToSameKind(text, false), -1000);
    // Two scalars of different kinds: the same-kind comparison refuses them.
    const ovak::VLong one(1);
    VGridCellValue number(&one);
    EXPECT_EQ(number.CompareToSameKind(text, false), -1000);
    EXPECT_EQ(number.CompareTo(text, false), -1);
}

TEST(GridCellValue, FormattedText)
{
    VGridFormat format;
    format.SetNumericFormat(VString("###0.00"));
    format.SetTrueBooleanString(VString("Yes"));
    format.SetFalseBooleanString(VString("No"));
    struct Row {
        const char* json;
        const char* text;
    };
    // The numeric format applies to integers and reals alike, so 7 becomes "7.00". A color is
    // passed through as its string; when it holds a number there is no text to give. In that case,
    // and for a null date or an event, the output keeps what the caller had in it.
    const Row rows[] = {
        {R"({"valueType":"integer","value":7})", "7.00"},          {R"({"valueType":"real","value":2.5})", "2.50"},
        {R"({"valueType":"boolean","value":true})", "Yes"},        {R"({"valueType":"text","value":"abc"})", "abc"},
        {R"({"valueType":"color","value":"#00FF00"})", "#00FF00"}, {R"({"valueType":"color","value":5})", "kept"},
        {R"({"valueType":"date","value":null})", "kept"},          {R"({"valueType":"event","value":"x"})", "kept"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.json);
        VString out("kept");
        ObjectValue(r.json)->GetFormatedString(out, format);
        EXPECT_EQ(Text(out), r.text);
    }
}

// A cache of five slots holding A B C D E (as the numbers 1 to 5).
void Fill(IGridDataCache& ioCache)
{
    // The size has to be set first, since writes outside the slots are ignored. Both the number
    // and the cell around it are gone after each pass, so the cache must keep its own copy.
    ioCache.SetSize(5);
    for (int32_t i = 0; i < 5; ++i) {
        const ovak::VLong v(i + 1);
        ioCache.SetNthValue(i, VGridCellValue(&v));
    }
}

// Shows the cache as one character per slot, "-" for an empty one, as long as the values are
// single digits. GetNthValue hands out a cell that the caller owns, hence the delete on each pass;
// for an empty slot the pointer is null and the delete does nothing.
std::string Slots(const IGridDataCache& inCache)
{
    std::string out;
    for (int32_t i = 0; i < inCache.GetSize(); ++i) {
        VGridCellValue* v = nullptr;
        inCache.GetNthValue(i, v);
        out += v == nullptr ? "-" : std::to_string(v->GetLong());
        delete v;
    }
    return out;
}

TEST(GridDataCache, ScrollingResizingAndRowSlots)
{
    struct Row {
        int32_t delta;
        const char* slots;
    };
    // A negative delta moves values toward slot 0: with -2, slot 0 receives what slot 2 held,
    // giving "345--". A positive one moves them toward the end. Values pushed out are lost, so a
    // delta of 5 or more in either direction empties all five slots, while the size stays the
    // same.
    const Row rows[] = {{-2, "345--"}, {2, "--123"}, {6, "-----"}, {-6, "-----"}, {5, "-----"}, {0, "12345"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.delta);
        IGridDataCache cache;
        Fill(cache);
        cache.Scroll(r.delta);
        EXPECT_EQ(Slots(cache), r.slots);
        EXPECT_EQ(cache.GetSize(), 5);
    }

    IGridDataCache cache;
    Fill(cache);
    // A negative size is ignored and the old one stays.
    cache.SetSize(-1);
    EXPECT_EQ(cache.GetSize(), 5);
    // Shrinking to 3 drops the values 4 and 5 for good; growing back to 4 adds an empty slot and
    // does not bring 4 back.
    cache.SetSize(3);
    cache.SetSize(4);
    EXPECT_EQ(Slots(cache), "123-");

    const ovak::VLong seven(7);
    // The slot of a row is the row minus the first record index minus 1. With index 5, row 7 lands
    // in slot 1 and replaces the 2, giving "173-".
    cache.SetFirstRecordIndex(5);
    cache.SetNthRowValue(7, VGridCellValue(&seven));
    EXPECT_EQ(Slots(cache), "173-");
    // Changing the index moves no values, it only changes which row each slot stands for. Row 7
    // now maps to 7 - 7 - 1 = -1 and row 12 to 4, one past the last slot; both writes are dropped.
    cache.SetFirstRecordIndex(7);
    cache.SetNthRowValue(7, VGridCellValue(&seven));    // slot -1
    cache.SetNthRowValue(12, VGridCellValue(&seven));   // past the end
    EXPECT_EQ(Slots(cache), "173-");
    VGridCellValue* out = nullptr;
    // Row 8 maps to slot 0, which still holds 1.
    cache.GetNthRowValue(8, out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetLong(), 1);
    delete out;
}

TEST(GridDataCache, CopiesOfScalarsAreIndependentObjectCellsShared)
{
    IGridDataCache cache;
    cache.SetSize(2);
    const ovak::VLong one(1);
    cache.SetNthValue(0, VGridCellValue(&one));
    auto object = ObjectValue(R"({"valueType":"integer","value":1})");
    cache.SetNthValue(1, *object);

    VGridCellValue* scalar = nullptr;
    cache.GetNthValue(0, scalar);
    // The write goes to the caller's own copy, so fetching the slot again still gives 1.
    scalar->FromLong(50);
    delete scalar;
    cache.GetNthValue(0, scalar);
    EXPECT_EQ(scalar->GetLong(), 1);
    delete scalar;

    VGridCellValue* shared = nullptr;
    cache.GetNthValue(1, shared);
    shared->FromLong(50);
    delete shared;
    // The write through the fetched cell reaches the original one, so both storing into the cache
    // and fetching from it pass on the same JSON object. Code that needs a private value has to
    // make a converting copy first.
    EXPECT_EQ(object->GetLong(), 50);
}

}   // namespace
