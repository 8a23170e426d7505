// The editor object's common slots and its geometry over a real JSON
// object: the rectangle from the geometry keys and back, resets, the slot
// registry and the text-angle swap, with a minimal widget made for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formeditor/VJsonLayoutObject.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "tests/formeditor/support/TestWidgets.h"

using namespace ovak;
using testwidgets::Parse;

namespace {

// A widget with only the common slots and its events.
class TestWidget : public VJsonLayoutObject {
public:
    explicit TestWidget(const std::string& inJSON, const std::string& inDefaults = "{}")
        : VJsonLayoutObject(nullptr, Parse(inJSON).Get(), Parse(inDefaults).Get())
    {
        _InitProperties();
        ReadFromJson();
    }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    std::string JSON()
    {
        VString text;
        VJSONWriter writer;
        EXPECT_EQ(writer.StringifyValue(GetJson(), text), VE_OK);
        return text.ToStdString();
    }
    std::string Bounds() const
    {
        const Rect& r = GetBounds();
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }

protected:
    void _InitProperties() override
    {
        VJsonLayoutObject::_InitProperties();
        InitProp(fEvents, VJSONValue(), &VJSONFormKeys::events, false);
    }

private:
    VJSONLayoutProp_ScriptFlags fEvents;
};

}   // namespace

TEST(LayoutObject, GeometryKeysToTheRectangleAndBack)
{
    struct Case {
        const char* json;
        const char* defaults;
        const char* bounds;    // left,top,right,bottom after reading
        const char* written;   // the JSON after a move by (10, 5) and UpdateJsonObject
    } cases[] = {
        // The width stays the width: no "right" appears.
        {R"({"type":"input","left":10,"top":0,"width":100,"height":20})", "{}", "10,0,110,20",
         R"({"type":"input","left":20,"top":5,"width":100,"height":20})"},
        // Both the far edge and the extent are rewritten.
        {R"({"type":"input","left":10,"top":0,"right":60,"width":50,"bottom":30})", "{}", "10,0,60,30",
         R"({"type":"input","left":20,"top":5,"right":70,"width":50,"bottom":35})"},
        // Neither: 20 pixels, and the far edge is written.
        {R"({"type":"text","left":0,"top":0})", "{}", "0,0,20,20",
         R"({"type":"text","left":10,"top":5,"right":30,"bottom":25})"},
        // The type's default extent.
        {R"({"type":"button","left":0,"top":0})", R"({"width":80,"height":24})", "0,0,80,24",
         R"({"type":"button","left":10,"top":5,"width":80,"height":24})"},
    };
    for (const Case& c : cases) {
        TestWidget w(c.json, c.defaults);
        EXPECT_EQ(w.Bounds(), c.bounds) << c.json;
        w.Move(10, 5);
        EXPECT_EQ(w.JSON(), c.written) << c.json;
    }
    // One side at a time.
    TestWidget w(R"({"type":"input","left":10,"top":0,"width":100,"height":20})");
    w.SetRight(150, true);
    w.SetLeft(0, false);
    EXPECT_EQ(w.Bounds(), "0,0,150,20");
    VString type;
    w.GetObjectType(type);
    EXPECT_EQ(type.ToStdString(), "input");
}

TEST(LayoutObject, SlotsByKeyResetsAndTheRegistry)
{
    TestWidget w(R"({"type":"input","left":5,"top":5,"width":30,"height":10,"visibility":"hidden",
                     "class":"big","sizingX":"grow"})");
    EXPECT_EQ(w.GetAutoProps().size(), 4u);   // class, visibility, sizingX, sizingY
    EXPECT_EQ(w.GetAutoProps().at(216).flags, 0x8DFu);
    VJSONValue value;
    EXPECT_TRUE(w.GetJSONProperty(VString("visibility"), value, false));
    EXPECT_EQ(value.GetStringPtr()->ToStdString(), "hidden");
    EXPECT_TRUE(w.GetJSONProperty(VString("sizingY"), value, false));
    EXPECT_TRUE(value.IsUndefined());   // a default value, not asked for
    EXPECT_FALSE(w.GetJSONProperty(VString("nothing"), value, true));
    EXPECT_FALSE(w.ResetProperty(VString("nothing")));
    EXPECT_FALSE(w.ReloadProperty(VString("nothing")));

    w.Move(5, 0);
    EXPECT_TRUE(w.ResetProperty(VString("width")));   // the moved left is written before
    EXPECT_EQ(w.Bounds(), "10,5,30,15");
    EXPECT_TRUE(w.ResetProperty(VString("visibility")));
    VJSONArray* keys = nullptr;
    w.DumpProps(keys);
    VRefPtr<VJSONArray> owned(keys, false);
    ASSERT_EQ(keys->GetCount(), 12u);
    EXPECT_EQ(keys->GetAtPtr(0)->GetStringPtr()->ToStdString(), "class");
    EXPECT_EQ(keys->GetAtPtr(11)->GetStringPtr()->ToStdString(), "events");
    // Every key goes; the geometry written back is that of the defaults.
    w.ResetAllProps();
    EXPECT_EQ(w.Bounds(), "0,0,20,20");
    EXPECT_EQ(w.JSON(), R"({"left":0,"top":0,"right":20,"bottom":20})");
}

TEST(LayoutObject, TextAngleSwapsWidthAndHeight)
{
    TestWidget w(R"({"type":"text","left":3,"top":5,"width":100,"height":20})");
    EXPECT_FALSE(w.AdjustBoundsForTextAngle(0, 45));
    EXPECT_FALSE(w.AdjustBoundsForTextAngle(90, 90));
    EXPECT_FALSE(w.AdjustBoundsForTextAngle(90, 0));   // already wider than high
    EXPECT_TRUE(w.AdjustBoundsForTextAngle(0, 90));
    EXPECT_EQ(w.Bounds(), "3,0,23,100");   // the top clamped at 0
    EXPECT_FALSE(w.AdjustBoundsForTextAngle(180, 270));
    EXPECT_TRUE(w.AdjustBoundsForTextAngle(270, 180));
    EXPECT_EQ(w.Bounds(), "3,80,103,100");
    short width = 0, height = 0;
    w.BestSize(width, height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 20);
}

// The height a text keeps when its line height changes: whole lines take
// the new height, the rest stays; a font that measures no line keeps it.
TEST(LayoutObject, RecomputeHeightCarriesWholeLinesAndKeepsTheRest)
{
    struct Case {
        int16_t oldLine, newLine, height, expected;
    };
    for (const Case& c : {Case{12, 16, 40, 52}, Case{12, 16, 8, 8}, Case{16, 12, 52, 40}, Case{12, 12, 37, 37},
                          Case{0, 16, 40, 40}, Case{-3, 16, 40, 40}, Case{1, 1000, 1000, 32767}})
        EXPECT_EQ(::LayoutObject::_RecomputeHeight(c.oldLine, c.newLine, c.height), c.expected)
            << c.oldLine << " to " << c.newLine << " of " << c.height;
}

namespace {

// An editor whose view shows the form moved by (100, 200) and that notes
// what it is asked to redraw.
class RecordingEditor : public ILayoutEditor {
public:
    void InvalObject(::LayoutObject*, int) override { ++invalidations; }
    void FormToScreen(Rect& ioRect) const override
    {
        ioRect = Rect{int16_t(ioRect.top + 200), int16_t(ioRect.left + 100), int16_t(ioRect.bottom + 200),
                      int16_t(ioRect.right + 100)};
    }
    void RedrawWindow(const Rect& inViewRect, bool) override { redrawn.push_back(inViewRect); }
    std::vector<Rect> redrawn;
    int invalidations = 0;
};

std::string RectText(const Rect& inRect)
{
    return std::to_string(inRect.top) + "," + std::to_string(inRect.left) + "," + std::to_string(inRect.bottom) + "," +
           std::to_string(inRect.right);
}

}   // namespace

TEST(LayoutObject, AnUpdaterRedrawsTheUnionOfItsAreasOnceWhenItEnds)
{
    RecordingEditor editor;
    {
        ObjectUpdater nothing(editor);
    }
    EXPECT_TRUE(editor.redrawn.empty()) << "no area added, nothing redrawn";

    {
        ObjectUpdater one(editor);
        one.AddRect(Rect{10, 10, 20, 20});
        Rect area;
        ASSERT_TRUE(one.GetArea(area));
        EXPECT_EQ(RectText(area), "5,5,25,25");
    }
    ASSERT_EQ(editor.redrawn.size(), 1u);
    // (-11, -11, 41, 41) in the form, then moved to the view.
    EXPECT_EQ(RectText(editor.redrawn[0]), "189,89,241,141");

    editor.redrawn.clear();
    {
        ObjectUpdater many(editor);
        many.AddRect(Rect{40, 30, 10, 20});    // reversed: made positive first
        many.AddRect(VRect{100, 50, 10, 5});   // x, y, width, height
        Rect area;
        ASSERT_TRUE(many.GetArea(area));
        EXPECT_EQ(RectText(area), "5,15,60,115");
    }
    ASSERT_EQ(editor.redrawn.size(), 1u) << "one redraw for every area added";
    EXPECT_EQ(RectText(editor.redrawn[0]), "189,99,276,231");
    EXPECT_EQ(editor.invalidations, 0);
}
