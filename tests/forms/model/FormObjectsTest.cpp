// Form objects of a JSON form: bounds of each axis, common attributes, the
// type dispatch, the shapes and their looks (colours, widths, dashes,
// border styles).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "forms/model/VJSONForm.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VJSONImporter.h"
#include "tests/forms/support/FormJSON.h"

using namespace ovak;
using formstest::Parse;

namespace {

// Owns the list made by Build. The destructor hands it to ClearForm, so the records are released
// also when a failed ASSERT leaves the test early. Header and Page dereference the handle, so they
// need a list that Build has filled.
struct BuiltList {
    obj** header = nullptr;
    ~BuiltList() { ClearForm(&header, false); }
    debut* Header() const { return ObjRecord<debut>(header); }
    // The records of a page in chain order.
    std::vector<obj*> Page(int inPage) const
    {
        // The chain links handles, not records: r is an obj**, *r is the record and (*r)->next is
        // the next handle. The returned pointers still belong to the list and are valid only while
        // the BuiltList lives.
        std::vector<obj*> out;
        for (obj** r = Header()->pages[size_t(inPage)].first; r != nullptr; r = (*r)->next)
            out.push_back(*r);
        return out;
    }
};

// Returns its result through a parameter because the fatal gtest assertion at the end works only
// in a function returning void. The JSON and the form are local references that end here, while
// the list lives on in outBuilt.
void Build(const std::string& inJSON, BuiltList& outBuilt)
{
    VRefPtr<VJSONObject> json = Parse(inJSON);
    VRefPtr<VJSONForm> form(new VJSONForm(nullptr, nullptr, VString("F"), nullptr, json.Get()), false);
    outBuilt.header = form->CreateObjectList();
    ASSERT_NE(outBuilt.header, nullptr);
}

}  // namespace

TEST(FormObjects, BoundsOfEachAxis)
{
    // Stands for a raw bound that the JSON does not determine; the integer rectangle has 0 or the
    // opposite edge in that place.
    const double N = std::nan("");
    // Two of left, right and width fix the axis, and left with right wins over width (999 is
    // ignored). Fractions widen the rectangle: 1.5 + 2 gives raw 1.5 to 3.5 and integers 1 to 4.
    // Raw values keep 40010 where the 16-bit edge is pinned to 32767. A string such as "10" is not
    // taken as a number, so its width has no edge to start from.
    struct Case {
        const char* json;
        Rect rect;              // top, left, bottom, right
        double rawLeft, rawRight, rawTop, rawBottom;
    } cases[] = {
        {R"({"left":10,"width":100})", {0, 10, 0, 110}, 10, 110, N, N},
        {R"({"right":110,"width":100})", {0, 10, 0, 110}, 10, 110, N, N},
        {R"({"right":110})", {0, 110, 0, 110}, N, 110, N, N},
        {R"({"left":10,"right":50,"width":999})", {0, 10, 0, 50}, 10, 50, N, N},
        {R"({"top":5,"height":20,"left":1.5,"width":2})", {5, 1, 25, 4}, 1.5, 3.5, 5, 25},
        {R"({})", {0, 0, 0, 0}, N, N, N, N},
        {R"({"left":"10","width":100})", {0, 0, 0, 0}, N, N, N, N},
        {R"({"top":40000,"height":10,"left":-40000,"width":5})", {32767, -32768, 32767, -32768}, -40000, -39995, 40000,
         40010},
    };
    for (const Case& c : cases) {
        Rect r{};
        VJSONForm::RawBounds raw{};
        VJSONForm::GetBounds(Parse(c.json).Get(), r, &raw);
        EXPECT_EQ(r.top, c.rect.top) << c.json;
        EXPECT_EQ(r.left, c.rect.left) << c.json;
        EXPECT_EQ(r.bottom, c.rect.bottom) << c.json;
        EXPECT_EQ(r.right, c.rect.right) << c.json;
        // NaN compares unequal even to itself, so undetermined bounds need their own test before
        // the plain comparison.
        auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
        EXPECT_TRUE(same(raw.left, c.rawLeft)) << c.json << " raw left " << raw.left;
        EXPECT_TRUE(same(raw.right, c.rawRight)) << c.json << " raw right " << raw.right;
        EXPECT_TRUE(same(raw.top, c.rawTop)) << c.json << " raw top " << raw.top;
        EXPECT_TRUE(same(raw.bottom, c.rawBottom)) << c.json << " raw bottom " << raw.bottom;
    }
}

TEST(FormObjects, ColoursAndDrawingSpecs)
{
    // With found false the colour passed in must come back untouched. The alpha 0.5 becomes 0x80,
    // the upper rounding of 127.5.
    struct Case {
        const char* json;
        bool found;
        int16_t kind;
        uint32_t argb;
    } colours[] = {
        {R"({"c":"automatic"})", true, V8ZColor::kKind_AutomaticLine, V8ZColor::sAutomaticLineColor.GetARGB()},
        {R"({"c":"transparent"})", true, V8ZColor::kKind_Transparent, 0xFF123456u},   // keeps its colour part
        {R"({"c":"#00ff00"})", true, 0, 0xFF00FF00u},
        {R"j({"c":"rgba(0,0,255,0.5)"})j", true, 0, 0x800000FFu},
        {R"({"c":"nonsense"})", false, 0, 0xFF123456u},
        {R"({"c":12})", false, 0, 0xFF123456u},
    };
    for (const Case& c : colours) {
        V8ZColor colour;
        // Seeds a recognisable colour, 0xFF123456 as ARGB, so that the cases show which parts
        // GetColor overwrites and which it leaves.
        colour.From8ZLongColor(0x123456);
        EXPECT_EQ(VJSONForm::GetColor(Parse(c.json).Get(), VString("c"), true, colour), c.found) << c.json;
        EXPECT_EQ(colour.GetKind(), c.kind) << c.json;
        EXPECT_EQ(colour.GetARGB(), c.argb) << c.json;
    }
    // The third argument chooses the meaning of "automatic": true gave the automatic line colour
    // above, false gives the automatic fill colour.
    V8ZColor fill;
    EXPECT_TRUE(VJSONForm::GetColor(Parse(R"({"c":"automatic"})").Get(), VString("c"), false, fill));
    EXPECT_EQ(fill, V8ZColor::sAutomaticFillColor);

    // Zero and negative widths become a hairline whose stored width is still 1, so the width alone
    // cannot tell it from a normal line of 1. Fractions are cut (2.7 gives 2), and a string is
    // ignored in favour of the default 1.
    struct Width {
        const char* json;
        int16_t width;
        bool hairline;
    } widths[] = {
        {R"({"strokeWidth":0})", 1, true},   {R"({"strokeWidth":-3})", 1, true},
        {R"({"strokeWidth":2.7})", 2, false}, {R"({"strokeWidth":"4"})", 1, false},
        {R"({})", 1, false},
    };
    for (const Width& w : widths) {
        VLayoutObjectDrawingSpec spec =
            VJSONForm::CreateDrawingSpec(Parse(w.json).Get(), V8ZColor::sTransparentColor, V8ZColor::sBlackColor);
        EXPECT_EQ(spec.GetLineWidth(), w.width) << w.json;
        EXPECT_EQ(spec.IsHairline(), w.hairline) << w.json;
        EXPECT_EQ(spec.GetFillColor(), V8ZColor::sTransparentColor) << w.json;
    }
    // A fill that cannot be parsed falls back to the second argument, here white, while the valid
    // stroke replaces the default line colour with opaque red.
    VLayoutObjectDrawingSpec spec = VJSONForm::CreateDrawingSpec(
        Parse(R"({"stroke":"red","fill":"bogus"})").Get(), V8ZColor::sWhiteColor, V8ZColor::sAutomaticLineColor);
    EXPECT_EQ(spec.GetLineColor().GetARGB(), 0xFFFF0000u);
    EXPECT_EQ(spec.GetFillColor(), V8ZColor::sWhiteColor);
}

TEST(FormObjects, DashesAndBorderStyles)
{
    // The mode is 1 without the key and 3 as soon as it is present, even with the value true,
    // which gets index 1. Numbers may come as an array or as a string separated by a space.
    struct Dash {
        const char* json;
        int16_t mode, index;
    } dashes[] = {
        {R"({})", 1, 1},
        {R"({"strokeDashArray":[2,6]})", 3, 3},
        {R"({"strokeDashArray":[1.9,1.2]})", 3, 7},
        {R"({"strokeDashArray":"1 2"})", 3, 8},
        {R"({"strokeDashArray":"4 4"})", 3, 1},
        {R"({"strokeDashArray":true})", 3, 1},
    };
    for (const Dash& d : dashes) {
        // A new spec for each case keeps the mode and index of the previous one from leaking into
        // the row without a key.
        VLayoutObjectDrawingSpec spec;
        VJSONForm::GetDashArray(Parse(d.json).Get(), spec);
        EXPECT_EQ(spec.GetLineMode(), d.mode) << d.json;
        EXPECT_EQ(spec.GetDashIndex(), d.index) << d.json;
    }
    // Two kinds of failure differ: a missing key or a value that is not a string returns the
    // caller's default 9, while an unknown string returns 0. Names are case-sensitive, so "Solid"
    // counts as unknown.
    struct Border {
        const char* json;
        int style;
    } borders[] = {
        {R"({"borderStyle":"none"})", 0},   {R"({"borderStyle":"solid"})", 1},
        {R"({"borderStyle":"system"})", 6}, {R"({"borderStyle":"Solid"})", 0},
        {R"({"borderStyle":3})", 9},        {R"({})", 9},
    };
    for (const Border& b : borders)
        EXPECT_EQ(VJSONForm::GetBorderStyle(Parse(b.json).Get(), 9), b.style) << b.json;
    // Round trip of the styles 0 to 6. The default -1 is no style, so a key that was not written
    // would show up as a mismatch.
    for (int style = 0; style <= 6; ++style) {
        VRefPtr<VJSONObject> out(new VJSONObject, false);
        VJSONForm::ConvertAppearanceToJSON(style, out.Get());
        EXPECT_EQ(VJSONForm::GetBorderStyle(out.Get(), -1), style);
    }
    VRefPtr<VJSONObject> out(new VJSONObject, false);
    // A style past the last one writes no key at all, rather than a wrong name.
    VJSONForm::ConvertAppearanceToJSON(7, out.Get());
    EXPECT_TRUE(out->IsEmpty());
}

TEST(FormObjects, ShapesOnTheirPages)
{
    BuiltList b;
    Build(R"({"pages":[
        {"objects":{"r0":{"type":"rectangle","left":1,"top":2,"width":10,"height":20}}},
        {"objects":{
            "r1":{"type":"rectangle","borderRadius":0,"strokeDashArray":[1,3],"visibility":"hidden"},
            "skip1":{"type":"Rectangle"},
            "skip2":{"left":4},
            "skip3":"not an object",
            "o":{"type":"oval","fill":"transparent","sizingX":"grow","sizingY":"move"},
            "l":{"type":"line","startPoint":"bottomLeft","strokeWidth":0,"visibility":"selectedRows"},
            "l2":{"type":"line","startPoint":"middle"},
            "u":{"type":"nothingKnown"}
        }}]})",
          b);
    // The vectors borrow the records from b. Index 0 is the first entry of the JSON's pages array.
    std::vector<obj*> page0 = b.Page(0), page1 = b.Page(1);
    ASSERT_EQ(page0.size(), 1u);
    EXPECT_EQ(page0[0]->type, kObjType_Rect);
    EXPECT_EQ(page0[0]->name.ToStdString(), "r0");
    // Far edges are derived from position and size: top 2 + height 20 = 22, left 1 + width 10 =
    // 11.
    EXPECT_EQ(page0[0]->bounds.bottom, 22);
    EXPECT_EQ(page0[0]->bounds.right, 11);
    // Eight entries give four records: r1, o, l and l2. The wrongly cased type, the missing type,
    // the entry that is not an object and the unknown type are passed over without ending the
    // page.
    ASSERT_EQ(page1.size(), 4u);

    // The cast is unchecked and the index follows the order of the JSON entries, so an entry
    // inserted before r1 shifts the tests below.
    auto* r1 = static_cast<rectobj*>(page1[0]);
    // The presence of borderRadius makes it a round rectangle, even with radius 0; r0 has no such
    // key and stays a plain one.
    EXPECT_EQ(r1->type, kObjType_RoundRect);
    EXPECT_EQ(r1->drawing.GetCornerRadius(), 0);
    EXPECT_EQ(r1->drawing.GetDashIndex(), 2);
    EXPECT_EQ(r1->drawing.GetLineMode(), 3);
    EXPECT_TRUE(r1->flags & kObjFlag_Hidden);
    // No fill or stroke is given, so these are the defaults of a shape: white inside, black line.
    EXPECT_EQ(r1->drawing.GetFillColor(), V8ZColor::sWhiteColor);
    EXPECT_EQ(r1->drawing.GetLineColor(), V8ZColor::sBlackColor);

    auto* o = static_cast<rectobj*>(page1[1]);
    EXPECT_EQ(o->name.ToStdString(), "o");
    EXPECT_EQ(o->type, kObjType_Oval);
    EXPECT_TRUE(o->drawing.GetFillColor().IsTransparent());
    // Both axes share one field of flags, so the horizontal and vertical choices must combine
    // without overwriting each other.
    EXPECT_EQ(o->resizeFlags, kObjResize_GrowX | kObjResize_MoveY);
    EXPECT_EQ(o->drawing.GetLineMode(), 1);

    auto* l = static_cast<rectobj*>(page1[2]);
    EXPECT_EQ(l->type, kObjType_Line);
    EXPECT_EQ(l->lineDirection, 1);
    EXPECT_TRUE(l->drawing.IsHairline());
    EXPECT_EQ(l->drawing.GetLineWidth(), 1);
    // "selectedRows" goes to a field of its own and must not set the hidden flag, unlike "hidden"
    // on r1.
    EXPECT_EQ(l->listRowVisibility, 1);
    EXPECT_FALSE(l->flags & kObjFlag_Hidden);
    // An unknown start point falls back to direction 0 and the line is still created.
    EXPECT_EQ(static_cast<rectobj*>(page1[3])->lineDirection, 0);
    // The page's last is a handle too, hence one dereference. It must name l2, the end of the
    // chain, although the skipped entry u follows it in the JSON.
    EXPECT_EQ(*b.Header()->pages[1].last, page1[3]);
}
