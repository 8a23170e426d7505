// Shapes read back from the recording context: the corner rule of rounded
// rectangles, lines made exact along an axis, dashes and line settings by
// appearance, colours from the language, redraw rectangles of thin lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/objects/VFormObject_Shape.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

class ShapeTest : public ::testing::Test {
protected:
    ~ShapeTest() override
    {
        fShapes.clear();
        for (obj** r : fRecords)
            DisposeObjHandle(r);
    }
    VFormObject_Shape& Make(uint8_t inType, Rect inBounds)
    {
        obj** r = newrect();
        (*r)->type = inType;
        (*r)->bounds = inBounds;
        (*r)->name = VString("s");
        fRecords.push_back(r);
        fShapes.push_back(std::make_unique<VFormObject_Shape>(&fForm, r, 1));
        return *fShapes.back();
    }
    static rectobj& PartOf(VFormObject_Shape& inShape) { return *ObjRecord<rectobj>(inShape.GetRecord()); }
    // The lines of the log that draw (no settings, no state).
    static std::vector<std::string> Drawn(VFormObject_Shape& inShape)
    {
        VRecordingGraphicContext gc;
        inShape.DoPaint(gc, false);
        std::vector<std::string> lines;
        for (const std::string& line : gc.GetLines())
            if (line.rfind("fill-", 0) == 0 || line.rfind("frame-", 0) == 0 || line.rfind("line ", 0) == 0)
                if (line.rfind("fill-color", 0) != 0)
                    lines.push_back(line);
        return lines;
    }
    static bool Has(const std::vector<std::string>& inLines, const std::string& inPart)
    {
        for (const std::string& line : inLines)
            if (line.find(inPart) != std::string::npos)
                return true;
        return false;
    }

    VI_Manager fManager;
    VFormContext fForm;
    std::vector<obj**> fRecords;
    std::vector<std::unique_ptr<VFormObject_Shape>> fShapes;
};

}   // namespace

TEST_F(ShapeTest, CornerRadiusIsCappedAtHalfTheSmallerSide)
{
    EXPECT_EQ(VFormObject_Shape::AjustCornerRadius(VRect{0, 0, 40, 6}, 10, 0), 3);
    EXPECT_EQ(VFormObject_Shape::AjustCornerRadius(VRect{0, 0, 40, 7}, 10, 0), 3);   // fraction dropped
    EXPECT_EQ(VFormObject_Shape::AjustCornerRadius(VRect{0, 0, 40, 40}, 5, 0), 5);
    EXPECT_EQ(VFormObject_Shape::AjustCornerRadius(VRect{0, 0, 40, 40}, 1, 4), 4);   // raised to the minimum

    VFormObject_Shape& low = Make(kObjType_RoundRect, Rect{10, 10, 16, 50});   // 40 wide, 6 high
    PartOf(low).drawing.SetCornerRadius(10);
    const std::vector<std::string> drawn = Drawn(low);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].rfind("fill-round-rect 10,10,40,6 oval=6,6 color=#FFFFFFFF", 0), 0u) << drawn[0];
    EXPECT_EQ(drawn[1].rfind("frame-round-rect 10,10,40,6 oval=6,6 color=#000000FF width=1", 0), 0u) << drawn[1];

    // A smaller side of 1 point leaves no corner: a plain rectangle.
    VFormObject_Shape& flat = Make(kObjType_RoundRect, Rect{0, 0, 1, 40});
    EXPECT_TRUE(Has(Drawn(flat), "frame-rect 0,0,40,1"));
    EXPECT_FALSE(Has(Drawn(flat), "round-rect"));
}

TEST_F(ShapeTest, LinesByDirectionAndThickness)
{
    struct Case {
        Rect bounds;
        int16_t width;
        uint8_t direction;
        const char* line;
    } cases[] = {
        // 40 wide and as high as the line: exactly horizontal, no antialiasing.
        {Rect{10, 10, 12, 50}, 2, 0, "line 10,10 50,10 color=#000000FF width=2 aa=off"},
        // A slanting line keeps its antialiasing, from top left...
        {Rect{0, 0, 30, 40}, 1, 0, "line 0,0 40,30 color=#000000FF width=1"},
        // ... or from bottom left.
        {Rect{0, 0, 30, 40}, 1, 1, "line 0,30 40,0 color=#000000FF width=1"},
        // As wide as the line: exactly vertical.
        {Rect{0, 5, 40, 8}, 3, 0, "line 5,0 5,40 color=#000000FF width=3 aa=off"},
    };
    for (const Case& c : cases) {
        VFormObject_Shape& line = Make(kObjType_Line, c.bounds);
        PartOf(line).drawing.SetLineWidth(c.width);
        PartOf(line).lineDirection = c.direction;
        const std::vector<std::string> drawn = Drawn(line);
        ASSERT_EQ(drawn.size(), 1u) << c.line;
        EXPECT_EQ(drawn[0].rfind(std::string(c.line) + " clip=", 0), 0u) << drawn[0];
    }
    // A line without line mode draws nothing.
    VFormObject_Shape& none = Make(kObjType_Line, Rect{0, 0, 10, 10});
    PartOf(none).drawing.SetLineMode(0);
    EXPECT_TRUE(Drawn(none).empty());
}

// A matrix of three columns and two rows: filled, framed, then divided by
// lines that share the remaining width and height evenly and stop short of
// the far edge by the line width.
TEST_F(ShapeTest, MatricesDrawTheirColumnsAndRows)
{
    obj** r = newgrille();
    (*r)->bounds = Rect{0, 0, 40, 100};
    (*r)->name = VString("m");
    fRecords.push_back(r);
    grillobj& part = *ObjRecord<grillobj>(r);
    part.rows = 2;
    part.columns = 3;
    fShapes.push_back(std::make_unique<VFormObject_Shape>(&fForm, r, 1));
    std::vector<std::string> drawn = Drawn(*fShapes.back());
    std::vector<std::string> heads;
    for (const std::string& line : drawn)
        heads.push_back(
            line.substr(0, line.find(" color=") != std::string::npos ? line.find(" color=") : line.find(" clip=")));
    EXPECT_EQ(heads, (std::vector<std::string>{"fill-rect 0,0,100,40", "frame-rect 0,0,100,40", "line 33,0 33,39",
                                               "line 66,0 66,39", "line 0,20 99,20"}))
        << ::testing::PrintToString(drawn);
    // Without a fill it is only framed and divided.
    part.drawing.SetFillMode(0);
    drawn = Drawn(*fShapes.back());
    EXPECT_FALSE(Has(drawn, "fill-rect"));
    EXPECT_TRUE(Has(drawn, "frame-rect"));
}

TEST_F(ShapeTest, AppearancesSetTheLineSettings)
{
    VFormObject_Shape& box = Make(kObjType_Rect, Rect{0, 0, 20, 30});
    box.SetAppearance(2);
    EXPECT_EQ(PartOf(box).drawing.GetLineMode(), VLayoutObjectDrawingSpec::kLine_Dashed);
    EXPECT_EQ(PartOf(box).drawing.GetDashIndex(), 7);
    EXPECT_TRUE(Has(Drawn(box), "frame-rect 0,0,30,20 color=#000000FF width=1 dash="));
    box.SetAppearance(7);   // out of range: ignored
    EXPECT_EQ(box.GetAppearance(), 2);
    box.SetAppearance(0);
    EXPECT_EQ(PartOf(box).drawing.GetLineMode(), 0);
    EXPECT_FALSE(Has(Drawn(box), "frame-"));
    PartOf(box).drawing.SetLineWidth(4);
    PartOf(box).drawing.SetHairline(true);
    box.SetAppearance(4);
    EXPECT_EQ(PartOf(box).drawing.GetLineMode(), 1);
    EXPECT_EQ(PartOf(box).drawing.GetLineWidth(), 1);
    EXPECT_FALSE(PartOf(box).drawing.IsHairline());
}

TEST_F(ShapeTest, ColoursFromTheLanguageAndTransparency)
{
    VFormObject_Shape& disc = Make(kObjType_Oval, Rect{0, 0, 20, 20});
    EXPECT_FALSE(disc.IsTransparent());
    V8ZColor notGiven;
    notGiven.SetKind(V8ZColor::kKind_NotGiven);
    V8ZColor red;
    red.FromARGB(0xFFFF0000u);
    disc.SetColors(red, notGiven);
    EXPECT_TRUE(Has(Drawn(disc), "frame-oval 0,0,20,20 color=#FF0000FF"));
    EXPECT_TRUE(Has(Drawn(disc), "fill-oval 0,0,20,20 color=#FFFFFFFF"));   // the fill is kept
    // A transparent line removes the frame, a transparent fill the filling.
    disc.SetColors(V8ZColor::sTransparentColor, notGiven);
    EXPECT_EQ(PartOf(disc).drawing.GetLineMode(), 0);
    EXPECT_FALSE(Has(Drawn(disc), "frame-"));
    disc.SetColors(notGiven, V8ZColor::sTransparentColor);
    EXPECT_TRUE(disc.IsTransparent());
    EXPECT_TRUE(Drawn(disc).empty());
    // A line colour brings the frame back only on an object with an appearance.
    disc.SetColors(red, notGiven);
    EXPECT_EQ(PartOf(disc).drawing.GetLineMode(), 0);
    disc.SetAppearance(1);
    disc.SetColors(V8ZColor::sBlackColor, notGiven);
    EXPECT_EQ(PartOf(disc).drawing.GetLineMode(), 1);
}

TEST_F(ShapeTest, UserTypesCornerRadiusAndThinLineRedraws)
{
    EXPECT_EQ(Make(kObjType_Rect, Rect{0, 0, 1, 1}).GetUserType(), 31);
    EXPECT_EQ(Make(kObjType_Line, Rect{0, 0, 1, 1}).GetUserType(), 32);
    EXPECT_EQ(Make(kObjType_Oval, Rect{0, 0, 1, 1}).GetUserType(), 34);
    VFormObject_Shape& round = Make(kObjType_RoundRect, Rect{0, 0, 1, 1});
    EXPECT_EQ(round.GetUserType(), 33);
    round.SetCornerRadius(9);
    EXPECT_EQ(round.GetCornerRadius(), 9);
    VFormObject_Shape& box = Make(kObjType_Rect, Rect{0, 0, 1, 1});
    box.SetCornerRadius(9);
    EXPECT_EQ(box.GetCornerRadius(), 0);

    // A horizontal line with no height covers its line width, from its top
    // or (drawn from the other end) up to its bottom.
    VFormObject_Shape& line = Make(kObjType_Line, Rect{20, 10, 20, 60});
    PartOf(line).drawing.SetLineWidth(3);
    EXPECT_EQ(line.GetInvalRect(), (VRect{10, 20, 50, 3}));
    PartOf(line).lineDirection = 1;
    EXPECT_EQ(line.GetInvalRect(), (VRect{10, 17, 50, 3}));
    // An appearance grows the rectangle by its inset.
    VFormObject_Shape& framed = Make(kObjType_Rect, Rect{10, 10, 30, 30});
    framed.SetAppearance(5);
    EXPECT_EQ(framed.GetInvalRect(), (VRect{6, 6, 28, 28}));
}
