// The form editor's property slots over a real JSON object and its type's
// defaults: loading with and without defaults, the initial value, writes
// and the default mark, wrong kinds refused, event flags, enumerations and
// clones.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "formeditor/detail/VJSONFormPropsAccessor.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/detail/VJSONLayoutProp.h"
#include "formeditor/VJsonLayoutObject.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "tests/formeditor/support/TestWidgets.h"

using namespace ovak;
using testwidgets::Parse;
using testwidgets::Text;
namespace K = VJSONFormKeys;

namespace {

VJSONValue Value(const std::string& inText)
{
    VJSONValue v;
    EXPECT_EQ(VJSONImporter::ParseUTF8(inText.data(), inText.size(), v), VE_OK) << inText;
    return v;
}

// An object's JSON with the defaults of its type.
struct Props {
    Props(const std::string& inJSON, const std::string& inDefaults)
        : fJSON(Parse(inJSON)), fDefaults(Parse(inDefaults)), fAccessor(fJSON.Get(), fDefaults.Get())
    {}
    std::string JSON() const { return Text(fJSON.Get()); }

    VRefPtr<VJSONObject> fJSON, fDefaults;
    VJSONFormPropsAccessor fAccessor;
};

using Sizing = VJSONLayoutProp_StringEnum<VJsonLayoutObject::e_sizing, VJsonLayoutObject>;

}   // namespace

TEST(LayoutProps, LoadingFromTheObjectTheDefaultsOrTheInitialValue)
{
    Props p(R"({"left":10,"text":"A","focusable":"yes"})", R"({"height":20,"enterable":true})");
    VJSONLayoutProp_sLONG left, height, right, noInitial;
    left.Init(0, &K::left, true);
    height.Init(0, &K::height, true);
    right.Init(7, &K::right, true);
    noInitial.Init(7, &K::bottom, false);
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&left, (VJSONLayoutProp*)&height, (VJSONLayoutProp*)&right, (VJSONLayoutProp*)&noInitial})
        slot->Load(p.fAccessor);
    EXPECT_EQ(left.Get(), 10);
    EXPECT_FALSE(left.IsDefault());
    EXPECT_EQ(height.Get(), 20);   // from the type's defaults
    EXPECT_TRUE(height.IsDefault());
    EXPECT_FALSE(height.IsUndefined());
    // Absent everywhere: the initial value with the flag, an error without.
    EXPECT_EQ(right.Get(), 7);
    EXPECT_EQ(right.GetError(), 0);
    EXPECT_TRUE(right.IsUndefined());
    EXPECT_EQ(noInitial.Get(), 0);
    EXPECT_EQ(noInitial.GetError(), 1);
    EXPECT_TRUE(noInitial.IsUndefined());

    // A value of the wrong kind in the file: an error, the JSON untouched.
    VJSONLayoutProp_bool focusable;
    focusable.Init(true, &K::focusable, true);
    focusable.Load(p.fAccessor);
    EXPECT_EQ(focusable.GetError(), 1);
    VJSONValue raw;
    focusable.GetKeyValue(raw);
    EXPECT_EQ(raw.GetStringPtr()->ToStdString(), "yes");
    VJSONLayoutCommand shown;
    shown.SetValue(focusable);
    EXPECT_EQ(shown.GetString().ToStdString(), "yes");   // the list shows the raw value
    EXPECT_EQ(shown.GetError(), 1);

    // Setting the default's own value makes the slot explicit.
    VJSONLayoutCommand command;
    height.Set(20, p.fAccessor, &command);
    EXPECT_FALSE(height.IsDefault());
    EXPECT_FALSE(command.IsDefault());
    EXPECT_EQ(p.JSON(), R"({"left":10,"text":"A","focusable":"yes","height":20})");
    height.Default(p.fAccessor);
    EXPECT_TRUE(height.IsDefault());
    EXPECT_EQ(p.JSON(), R"({"left":10,"text":"A","focusable":"yes"})");
}

TEST(LayoutProps, ValuesOfEachKindSetThroughJSONAndCommands)
{
    Props p("{}", R"({"borderStyle":"solid","events":["onLoad"]})");
    struct Case {
        const char* value;
        bool accepted;
        const char* written;   // the object's JSON after the set
    };
    {
        VJSONLayoutProp_bool slot;
        slot.Init(false, &K::enterable, true);
        slot.Load(p.fAccessor);
        for (const Case& c : {Case{"0", true, R"({"enterable":false})"}, Case{"true", true, R"({"enterable":true})"},
                              Case{"\"yes\"", false, R"({"enterable":true})"}}) {
            VJSONLayoutCommand command;
            slot.Set(Value(c.value), p.fAccessor, &command);
            EXPECT_EQ(command.GetError() == 0, c.accepted) << c.value;
            EXPECT_EQ(slot.GetError() == 0, c.accepted) << c.value;
            EXPECT_EQ(p.JSON(), c.written) << c.value;
        }
        slot.Default(p.fAccessor);
    }
    {
        VJSONLayoutProp_Number slot;
        slot.Init(0, &K::step, true);
        slot.Set(Value("2.5"), p.fAccessor, nullptr);
        EXPECT_EQ(slot.Get(), 2.5);
        slot.Reload(p.fAccessor);   // a fraction is dropped on load
        EXPECT_EQ(slot.Get(), 2);
        VJSONLayoutCommand command;
        slot.Set(Value("[1]"), p.fAccessor, &command);
        EXPECT_EQ(command.GetError(), 1);
        EXPECT_EQ(p.JSON(), R"({"step":2.5})");
        slot.Default(p.fAccessor);
    }
    {
        VJSONLayoutProp_VString slot;
        slot.Init(VString(), &K::text, false);
        VJSONLayoutCommand command;
        command.SetLong(12, false);
        slot.Set(command, p.fAccessor);   // through the command's own conversion
        EXPECT_EQ(slot.Get().ToStdString(), "12");
        EXPECT_EQ(p.JSON(), R"({"text":"12"})");
        slot.Set(Value("12"), p.fAccessor, nullptr);
        EXPECT_EQ(slot.GetError(), 1);
        slot.Default(p.fAccessor);
    }
    {
        // An undefined value removes the key; the command's default mark says so.
        VJSONLayoutProp_VJSONValue slot;
        slot.Init(VJSONValue(), &K::borderStyle, false);
        slot.Set(Value(R"("double")"), p.fAccessor, nullptr);
        EXPECT_EQ(p.JSON(), R"({"borderStyle":"double"})");
        VJSONLayoutCommand command;
        slot.Set(VJSONValue(), p.fAccessor, &command);
        EXPECT_TRUE(command.IsDefault());
        EXPECT_TRUE(slot.IsDefault());
        EXPECT_EQ(p.JSON(), "{}");
        EXPECT_EQ(slot.Get().GetStringPtr()->ToStdString(), "solid");
    }
}

// A number read as a whole one: truncated toward zero and held in the
// 32-bit range at both ends, whatever its size; NaN gives 0.
TEST(LayoutProps, NumbersTruncateTowardZeroIntoTheLongRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int32_t expected;
    } cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {2.9, 2},
        {-2.9, -2},
        {2147483647.0, INT32_MAX},
        {2147483647.9, INT32_MAX},
        {2147483648.0, INT32_MAX},
        {1e300, INT32_MAX},
        {inf, INT32_MAX},
        {-2147483648.0, INT32_MIN},
        {-2147483648.9, INT32_MIN},
        {-2147483649.0, INT32_MIN},
        {-1e300, INT32_MIN},
        {-inf, INT32_MIN},
        {nan, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formeditor::ToLong(c.value), c.expected) << c.value;
}

// Key texts compared in words of four units and then unit by unit: a
// difference in any unit of any length is seen, at a word's end too.
TEST(LayoutProps, KeyTextsDifferByAnyUnit)
{
    for (int length = 1; length <= 13; ++length) {
        const std::string text = std::string("geometryStamp").substr(0, size_t(length));
        EXPECT_TRUE(formeditor::SameKeyText(VString(text.c_str()), VString(text.c_str()))) << text;
        for (int at = 0; at < length; ++at) {
            std::string other = text;
            other[size_t(at)] = '_';
            EXPECT_FALSE(formeditor::SameKeyText(VString(text.c_str()), VString(other.c_str()))) << text << " " << at;
        }
        EXPECT_FALSE(formeditor::SameKeyText(VString(text.c_str()), VString((text + "s").c_str()))) << text;
    }
    EXPECT_TRUE(formeditor::SameKeyText(VString(), VString("")));
    EXPECT_FALSE(formeditor::SameKeyText(VString(), VString("a")));
}

TEST(LayoutProps, EnumerationsByWordOrNumber)
{
    Props p(R"({"sizingX":"grow","sizingY":"sideways"})", "{}");
    Sizing x, y;
    x.Init(VJsonLayoutObject::e_fixed, &K::sizingX, false);
    y.Init(VJsonLayoutObject::e_fixed, &K::sizingY, false);
    x.Load(p.fAccessor);
    y.Load(p.fAccessor);
    EXPECT_EQ(x.Get(), VJsonLayoutObject::e_grow);
    EXPECT_EQ(y.Get(), VJsonLayoutObject::e_fixed);   // unknown word: the default, an error
    EXPECT_EQ(y.GetError(), 1);

    struct Case {
        const char* value;
        int error;
        const char* sizingX;
    } cases[] = {{"3", 0, "move"},     {"7", 1, "move"},    {R"("grow")", 0, "grow"}, {R"("Grow")", 1, "grow"},
                 {"true", 0, "fixed"}, {"null", 1, "fixed"}};   // a boolean is taken as a number
    for (const Case& c : cases) {
        VJSONLayoutCommand command;
        command.SetValue(Value(c.value), false);
        x.Set(command, p.fAccessor);
        EXPECT_EQ(command.GetError(), c.error) << c.value;
        VString word;
        EXPECT_TRUE(p.fJSON->GetPropertyAsString(K::sizingX, word));
        EXPECT_EQ(word.ToStdString(), c.sizingX) << c.value;
    }

    // The tables: words both ways, the default and the fallback.
    int error = 0;
    VJsonLayoutObject::e_scrollbarmode mode{};
    EXPECT_FALSE(VJsonLayoutObject::Prop2Enum(VString("sometimes"), mode, error));
    EXPECT_EQ(mode, VJsonLayoutObject::e_sb_automatic);
    EXPECT_EQ(error, 1);
    EXPECT_STREQ(VJsonLayoutObject::Enum2Prop(VJsonLayoutObject::e_visibility(9), error), "visible");
    EXPECT_EQ(error, 1);
    unsigned char kind = 0;
    EXPECT_TRUE(VJsonLayoutObject::Prop2Enum(VString(), kind, error));
    EXPECT_EQ(kind, 5);
    EXPECT_TRUE(VJsonLayoutObject::Prop2Enum(VString("string"), kind, error));
    EXPECT_EQ(kind, 33);
    EXPECT_STREQ(VJsonLayoutObject::Enum2Prop(kind, error), "text");
    EXPECT_STREQ(VJsonLayoutObject::Enum2Prop((unsigned char)12, error), "undefined");
    EXPECT_EQ(error, 1);
    EXPECT_EQ(VJsonLayoutObject::e_textalign2ObjTextJust(VJsonLayoutObject::e_center), 11);
    EXPECT_EQ(VJsonLayoutObject::e_textalign2AlignStyle(VJsonLayoutObject::e_center), 1);
    EXPECT_EQ(VJsonLayoutObject::e_textalign2AlignStyle(0), 7);
}

TEST(LayoutProps, EventFlagsKeepTheEventsArray)
{
    Props p(R"({"events":["onClick","onNothing","onLoad"]})", "{}");
    VJSONLayoutProp_ScriptFlags events;
    events.Init(VJSONValue(), &K::events, false);
    events.Load(p.fAccessor);
    EXPECT_TRUE(events.TestFlag(1));   // onLoad
    EXPECT_TRUE(events.TestFlag(4));   // onClick
    EXPECT_FALSE(events.TestFlag(64));
    EXPECT_FALSE(events.IsDefaultFlag(4));
    EXPECT_TRUE(events.IsDefaultFlag(2));
    VBitField<64> defaults;
    defaults.Set(3);   // onValidate
    events.SetDefaultFlags(defaults);
    events.ClearFlag(p.fAccessor, 4);   // the unknown name is dropped when written
    EXPECT_EQ(p.JSON(), R"({"events":["onLoad"]})");
    events.ResetFlag(p.fAccessor, 3);
    EXPECT_EQ(p.JSON(), R"({"events":["onLoad","onValidate"]})");
    EXPECT_TRUE(events.IsDefaultFlag(3));
    events.SetFlag(p.fAccessor, 99);   // out of range: no flag, "events" written again
    EXPECT_EQ(p.JSON(), R"({"events":["onLoad","onValidate"]})");
    events.ClearFlag(p.fAccessor, 1);
    events.ClearFlag(p.fAccessor, 3);
    EXPECT_EQ(p.JSON(), R"({"events":[]})");
}

TEST(LayoutProps, ClonesAndComputedDefaults)
{
    Props p(R"({"width":8})", R"({"height":3})");
    VJSONLayoutProp_sLONG width;
    width.Init(5, &K::width, true);
    width.Load(p.fAccessor);
    std::unique_ptr<VJSONLayoutProp> clone(width.Clone());
    auto* copy = static_cast<VJSONLayoutProp_sLONG*>(clone.get());
    EXPECT_EQ(copy->Get(), 8);
    EXPECT_EQ(copy->GetInitValue(), 8);
    EXPECT_EQ(copy->GetKey(), &K::width);

    Props q(R"({"sizingX":"grow"})", "{}");
    Sizing sizing;
    sizing.Init(VJsonLayoutObject::e_fixed, &K::sizingX, false);
    sizing.Load(q.fAccessor);
    std::unique_ptr<VJSONLayoutProp> enumClone(sizing.Clone());
    EXPECT_EQ(static_cast<Sizing*>(enumClone.get())->Get(), VJsonLayoutObject::e_grow);
    EXPECT_EQ(static_cast<Sizing*>(enumClone.get())->GetInitValue(), VJsonLayoutObject::e_fixed);

    VJSONLayoutProp_sLONG height;
    height.Init(0, &K::height, true);
    height.Load(p.fAccessor);
    int32_t value = 0;
    EXPECT_TRUE(height.GetDefaultValue(p.fAccessor, value));
    EXPECT_EQ(value, 3);
    height.SetComputedDefault(true);
    height.SetInitValue(40);
    EXPECT_EQ(height.Get(), 40);   // a slot showing its default follows the initial value
    EXPECT_TRUE(height.GetDefaultValue(p.fAccessor, value));
    EXPECT_EQ(value, 40);
}

// The accessor never shares a container with what it is given or gives.
TEST(LayoutProps, AccessorStoresAndClonesDeepCopies)
{
    Props p(R"({"list":["a"]})", R"({"text":"T"})");
    VJSONValue value;
    EXPECT_TRUE(p.fAccessor.GetValue(K::width, value, true));   // looked for in the defaults
    EXPECT_TRUE(value.IsUndefined());
    EXPECT_FALSE(p.fAccessor.GetValue(K::text, value, false));
    EXPECT_TRUE(value.IsUndefined());
    EXPECT_TRUE(p.fAccessor.GetValue(K::text, value, true));
    EXPECT_EQ(value.GetStringPtr()->ToStdString(), "T");

    VJSONValue array = Value(R"([1,2])");
    p.fAccessor.SetValue(VString("values"), array, nullptr);
    ASSERT_TRUE(array.GetArray()->Push(VJSONValue(3.0)));
    VRefPtr<VJSONObject> clone = AdoptRef(p.fAccessor.CloneLoadedSettings());
    ASSERT_TRUE(clone);
    ASSERT_TRUE(clone->SetProperty(VString("list"), VJSONValue(VString("changed"))));
    EXPECT_EQ(p.JSON(), R"({"list":["a"],"values":[1,2]})");
    EXPECT_EQ(Text(clone.Get()), R"({"list":"changed","values":[1,2]})");

    p.fAccessor.SetLoadedSettings(clone.Get());
    EXPECT_TRUE(p.fAccessor.IsDefined(VString("values")));
    EXPECT_EQ(p.fAccessor.GetJSONObject(), clone.Get());
    p.fAccessor.SetLoadedSettings(nullptr);
    EXPECT_EQ(p.fAccessor.GetJSONObject(), clone.Get());
}

// A slot writes its key again where the key lay at its last write; when the
// keys moved since (a key before it removed, the key itself removed and
// added again at the end), the write still lands on its own key.
TEST(LayoutProps, WritesFollowTheirKeyWhereverItMoved)
{
    Props p(R"({"type":"button","left":10,"top":5})", R"({})");
    VJSONLayoutProp_sLONG left;
    left.Init(0, &K::left, true);
    left.Load(p.fAccessor);
    left.Set(11, p.fAccessor, nullptr);
    left.Set(12, p.fAccessor, nullptr);
    EXPECT_EQ(p.JSON(), R"({"type":"button","left":12,"top":5})");
    (void)p.fJSON->RemoveProperty(VString("type"));
    left.Set(13, p.fAccessor, nullptr);
    EXPECT_EQ(p.JSON(), R"({"left":13,"top":5})");
    (void)p.fJSON->RemoveProperty(VString("left"));
    ASSERT_TRUE(p.fJSON->SetProperty(VString("width"), VJSONValue(50.0)));
    left.Set(14, p.fAccessor, nullptr);
    EXPECT_EQ(p.JSON(), R"({"top":5,"width":50,"left":14})");
    left.Set(15, p.fAccessor, nullptr);
    EXPECT_EQ(p.JSON(), R"({"top":5,"width":50,"left":15})");
    EXPECT_FALSE(left.IsDefault());
    EXPECT_EQ(left.Get(), 15);
}
