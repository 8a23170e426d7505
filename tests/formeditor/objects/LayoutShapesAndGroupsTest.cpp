// The shapes and groups of binary forms in the editor's document: a group
// places its members in proportion when resized and takes the geometry
// ids for all of them, answers the combined font size, face and line width
// of its members and connects the scroll bars of its scrollable areas; a
// line's geometry works on its ordered ends and its hit test on its width;
// a matrix refuses a single cell and sizes itself to whole cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/binary/VIFFDescriptionBags.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"

namespace {

Rect R(int inTop, int inLeft, int inBottom, int inRight)
{
    return Rect{int16_t(inTop), int16_t(inLeft), int16_t(inBottom), int16_t(inRight)};
}

std::string Text(const Rect& inRect)
{
    return std::to_string(inRect.top) + ',' + std::to_string(inRect.left) + ',' + std::to_string(inRect.bottom) + ',' +
           std::to_string(inRect.right);
}

template <class T>
T* At(const Rect& inBounds)
{
    T* o = new T();
    o->SetBounds(inBounds);
    return o;
}

// A group of the members, in that order, at the union of their bounds.
GroupObject* GroupOf(std::initializer_list<LayoutObject*> inMembers)
{
    LayoutObject* previous = nullptr;
    for (LayoutObject* o : inMembers) {
        o->SetPreviousObject(previous);
        if (previous != nullptr)
            previous->SetNextObject(o);
        previous = o;
    }
    auto* group = new GroupObject();
    group->SetFirst(*inMembers.begin());
    group->UpdateGroupBounds();
    return group;
}

std::vector<std::string> MemberBounds(const GroupObject& inGroup)
{
    std::vector<std::string> out;
    for (LayoutObject* o = inGroup.GetFirst(); o != nullptr; o = o->GetNextObject())
        out.push_back(Text(o->GetBounds()));
    return out;
}

// A text with a font description of that size and face.
TextObject* TextWithFont(int inSize, int inFace, const char* inName = "Arial")
{
    auto* text = At<TextObject>(R(0, 0, 10, 10));
    auto* bag = new ovak::VValueBag();
    EXPECT_TRUE(bag->SetLong(ovak::VValueBag::StKey("font_size"), inSize));
    EXPECT_TRUE(bag->SetLong(ovak::VValueBag::StKey("font_face"), inFace));
    EXPECT_TRUE(bag->SetString(ovak::VValueBag::StKey("font_name"), ovak::VString(inName)));
    text->fDescriptions.font = ovak::VRefPtr<ovak::VValueBag>(bag, false);
    return text;
}

// Sets a numeric property as the property list does; the answer.
bool SetNumber(LayoutObject& ioObject, int32_t inID, int32_t inValue, ovak::VJSONLayoutCommand* outCommand = nullptr)
{
    ovak::VJSONLayoutCommand local;
    ovak::VJSONLayoutCommand& command = outCommand != nullptr ? *outCommand : local;
    command.SetLong(inValue, false);
    bool refresh = false, relayout = false;
    return ioObject.SetProperty(inID, &command, refresh, relayout);
}

}   // namespace

TEST(LayoutGroups, ResizingPlacesMembersInProportionAndAnEmptyWidthCountsAsOne)
{
    GroupObject* group = GroupOf({At<RectObject>(R(0, 0, 10, 10)), At<OvalObject>(R(10, 10, 20, 20))});
    EXPECT_EQ(Text(group->GetBounds()), "0,0,20,20");
    group->SetBounds(R(0, 0, 40, 40));
    EXPECT_EQ(MemberBounds(*group), (std::vector<std::string>{"0,0,20,20", "20,20,40,40"}));
    // The same size moves the members only.
    group->SetBounds(R(5, 7, 45, 47));
    EXPECT_EQ(MemberBounds(*group), (std::vector<std::string>{"5,7,25,27", "25,27,45,47"}));
    delete group;

    // A vertical rule and a dot: the group is 0 wide, resized as if 1 wide.
    GroupObject* thin = GroupOf({At<LineObject>(R(0, 10, 30, 10)), At<RectObject>(R(30, 10, 40, 10))});
    thin->SetBounds(R(0, 10, 80, 13));
    EXPECT_EQ(MemberBounds(*thin), (std::vector<std::string>{"0,10,60,10", "60,10,80,10"}));
    delete thin;

    // A nested group resizes its own members in turn.
    GroupObject* inner = GroupOf({At<RectObject>(R(10, 10, 20, 20))});
    GroupObject* outer = GroupOf({At<RectObject>(R(0, 0, 10, 10)), inner});
    outer->SetBounds(R(0, 0, 40, 40));
    EXPECT_EQ(Text(inner->GetFirst()->GetBounds()), "20,20,40,40");
    outer->Move(5, -5);
    EXPECT_EQ(Text(outer->GetBounds()), "-5,5,35,45");
    EXPECT_EQ(Text(inner->GetFirst()->GetBounds()), "15,25,35,45");
    delete outer;
}

TEST(LayoutGroups, GeometryIdsGoToEveryMemberAndTheGroupFollows)
{
    struct Case {
        int32_t id, value;
        bool accepted;
        std::vector<std::string> members;
        const char* group;
    };
    // Members at (0, 0, 10, 10) and (20, 30, 40, 60).
    const Case cases[] = {
        {210, 100, true, {"0,100,10,110", "20,100,40,130"}, "0,100,40,130"},
        {211, 50, true, {"50,0,60,10", "50,30,70,60"}, "50,0,70,60"},
        // Right before the left edge: the members refuse and so does the group.
        {212, 0, false, {"0,0,10,10", "20,30,40,60"}, "0,0,40,60"},
    };
    for (const Case& c : cases) {
        GroupObject* group = GroupOf({At<RectObject>(R(0, 0, 10, 10)), At<TextObject>(R(20, 30, 40, 60))});
        EXPECT_EQ(SetNumber(*group, c.id, c.value), c.accepted) << c.id;
        EXPECT_EQ(MemberBounds(*group), c.members) << c.id;
        EXPECT_EQ(Text(group->GetBounds()), c.group) << c.id;
        delete group;
    }
    // Layers: above 9 nothing changes; otherwise the members follow.
    GroupObject* group = GroupOf({At<RectObject>(R(0, 0, 10, 10))});
    group->SetLayer(4);
    group->SetLayer(12);
    EXPECT_EQ(group->GetLayer(), 4);
    EXPECT_EQ(group->GetFirst()->GetLayer(), 4);
    delete group;
}

TEST(LayoutGroups, CombinedQueriesOfTheMembers)
{
    GroupObject* same = GroupOf({TextWithFont(12, 1), TextWithFont(12, 3)});
    EXPECT_EQ(same->GetSize(), 12);
    // Bold and bold italic: both bits, italic marked mixed.
    EXPECT_EQ(same->GetFace(), 0x4000 | 3 | 0x200);
    EXPECT_EQ(same->GetFont().ToStdString(), "Arial");
    delete same;

    GroupObject* mixed =
        GroupOf({TextWithFont(12, 0, "Arial"), At<RectObject>(R(0, 0, 5, 5)), TextWithFont(14, 0, "Courier")});
    EXPECT_EQ(mixed->GetSize(), 0);
    EXPECT_TRUE(mixed->GetFont().IsEmpty());
    EXPECT_EQ(mixed->GetFace(), 0x4000);
    delete mixed;

    // Objects without a font answer none; shapes give a line width.
    GroupObject* shapes = GroupOf({At<RectObject>(R(0, 0, 5, 5)), At<OvalObject>(R(5, 5, 9, 9))});
    EXPECT_EQ(shapes->GetSize(), 32000);
    EXPECT_EQ(shapes->GetJust(), 32000);
    EXPECT_EQ(shapes->GetFace(), -1);
    EXPECT_EQ(shapes->GetLineWidth(), 1);
    auto* wide = new ovak::VValueBag();
    EXPECT_TRUE(wide->SetLong(ovak::VValueBag::StKey("line_width"), 3));
    static_cast<RectObject*>(shapes->GetFirst())->fDescriptions.drawing = ovak::VRefPtr<ovak::VValueBag>(wide, false);
    EXPECT_EQ(shapes->GetLineWidth(), -1);
    delete shapes;
}

// A font change given to a group reaches every member, nested ones
// included; texts that grow with their new size take the group's
// rectangle with them, a group box keeps its frame.
TEST(LayoutGroups, FontChangesReachTheMembersAndTheRectangleFollows)
{
    TextObject* text = TextWithFont(10, 0);
    text->SetBounds(R(0, 0, 60, 100));
    auto* box = new GroupBoxObj();
    box->SetBounds(R(0, 120, 40, 200));
    GroupObject* inner = GroupOf({TextWithFont(10, 0)});
    inner->GetFirst()->SetBounds(R(70, 0, 80, 50));
    inner->UpdateGroupBounds();
    GroupObject* group = GroupOf({text, box, inner});
    const int16_t lineBefore = text->GetFontHeight();
    EXPECT_EQ(Text(group->GetBounds()), "0,0,80,200");

    ovak::VJSONLayoutCommand size;
    size.SetLong(30, false);
    bool refresh = false, relayout = false;
    (void)group->SetProperty(232, &size, refresh, relayout);
    EXPECT_EQ(text->GetSize(), 30);
    EXPECT_EQ(box->GetSize(), 30);
    EXPECT_EQ(static_cast<TextObject*>(inner->GetFirst())->GetSize(), 30);
    ASSERT_GT(text->GetFontHeight(), lineBefore);
    EXPECT_GT(text->GetHeight(), 60);
    EXPECT_EQ(Text(box->GetBounds()), "0,120,40,200");
    // Each rectangle is its members' union again.
    Rect expected = text->GetBounds();
    for (LayoutObject* o : {static_cast<LayoutObject*>(box), inner->GetFirst()}) {
        const Rect& b = o->GetBounds();
        expected = Rect{std::min(expected.top, b.top), std::min(expected.left, b.left),
                        std::max(expected.bottom, b.bottom), std::max(expected.right, b.right)};
    }
    EXPECT_EQ(Text(inner->GetBounds()), Text(inner->GetFirst()->GetBounds()));
    EXPECT_EQ(Text(group->GetBounds()), Text(expected));
    EXPECT_TRUE(relayout);

    // Name, face and justification go to each member as well.
    ovak::VJSONLayoutCommand name;
    name.SetString(ovak::VString("Courier"), false);
    (void)group->SetProperty(231, &name, refresh, relayout);
    ovak::VJSONLayoutCommand bold;
    bold.SetLong(1, false);
    (void)group->SetProperty(233, &bold, refresh, relayout);
    EXPECT_EQ(group->GetFont().ToStdString(), "Courier");
    EXPECT_EQ(group->GetFace() & 0xFF, 1);
    delete group;
}

TEST(LayoutGroups, OnlyTheAreaFurthestRightKeepsItsScrollBars)
{
    auto area = [](int inRight) {
        auto* v = At<VarObject>(R(0, inRight - 50, 100, inRight));
        v->fSubType = 6;
        return v;
    };
    VarObject *a = area(100), *b = area(300), *c = area(300);
    auto* entry = At<VarObject>(R(0, 0, 20, 400));   // not a scrollable area
    GroupObject* group = GroupOf({a, b, entry, c});
    group->ConnectScrollBars();
    EXPECT_EQ(int(a->fNoScrollBars), 1);
    EXPECT_EQ(int(b->fNoScrollBars), 0);
    EXPECT_EQ(int(c->fNoScrollBars), 1);
    EXPECT_EQ(int(entry->fNoScrollBars), 0);
    group->DeconnectScrollBars();
    EXPECT_EQ(int(a->fNoScrollBars) + int(c->fNoScrollBars), 0);
    delete group;
}

TEST(LayoutGroups, TheGroupIteratorWalksTheGroupOnly)
{
    GroupObject* inner = GroupOf({At<RectObject>(R(0, 0, 1, 1))});
    GroupObject* group = GroupOf({At<OvalObject>(R(0, 0, 1, 1)), inner});
    auto* after = At<RectObject>(R(5, 5, 6, 6));
    group->SetNextObject(after);
    after->SetPreviousObject(group);
    for (bool deep : {false, true}) {
        std::vector<int16_t> types;
        for (LayoutGroupIterator it(group, deep, false); it.GetCurrent() != nullptr; it.Advance())
            types.push_back(it.GetCurrent()->GetObjectType());
        const std::vector<int16_t> expected = deep ? std::vector<int16_t>{4, 18, 2} : std::vector<int16_t>{4, 18};
        EXPECT_EQ(types, expected);
    }
    delete after;
    delete group;
}

TEST(LayoutLines, GeometryWorksOnTheOrderedEnds)
{
    LineObject line;
    line.SetBounds(R(10, 50, 30, 20));
    const std::vector<int32_t> got = {line.GetGeometry(210), line.GetGeometry(211), line.GetGeometry(212),
                                      line.GetGeometry(213), line.GetGeometry(214), line.GetGeometry(215)};
    EXPECT_EQ(got, (std::vector<int32_t>{20, 10, 50, 30, 30, 20}));

    struct Case {
        int32_t id, value;
        bool accepted;
        const char* bounds;
    };
    const Case cases[] = {
        {210, 0, true, "10,30,30,0"},      // both ends move left by 20
        {211, 0, true, "0,50,20,20"},      // and up by 10
        {212, 15, false, "10,50,30,20"},   // 15 is not right of 20
        {212, 70, true, "10,70,30,20"},    // the end with the larger h
        {213, 40, true, "10,50,40,20"},  {213, 10, false, "10,50,30,20"},
        {214, 5, true, "10,25,30,20"},   {215, 5, true, "10,50,15,20"},
    };
    for (const Case& c : cases) {
        line.SetBounds(R(10, 50, 30, 20));
        EXPECT_EQ(SetNumber(line, c.id, c.value), c.accepted) << c.id << ' ' << c.value;
        EXPECT_EQ(Text(line.GetBounds()), c.bounds) << c.id << ' ' << c.value;
    }
}

TEST(LayoutLines, HitTestFollowsTheLineAndItsWidth)
{
    LineObject horizontal;
    horizontal.SetBounds(R(100, 10, 100, 200));
    for (int dv : {-4, 0, 4})
        EXPECT_TRUE(horizontal.PtInObject(Point{int16_t(100 + dv), 50}, 4)) << dv;
    for (int dv : {-5, 5})
        EXPECT_FALSE(horizontal.PtInObject(Point{int16_t(100 + dv), 50}, 4)) << dv;
    EXPECT_FALSE(horizontal.PtInObject(Point{100, 205}, 4));

    // A slanted line from (0, 0) to (100, 100): on and near the diagonal.
    LineObject slanted;
    slanted.SetBounds(R(0, 0, 100, 100));
    EXPECT_TRUE(slanted.PtInObject(Point{50, 50}, 1));
    EXPECT_TRUE(slanted.PtInObject(Point{54, 50}, 1));
    EXPECT_FALSE(slanted.PtInObject(Point{80, 20}, 1));
}

TEST(LayoutMatrices, ASingleCellIsRefusedAndTheBestSizeHasWholeCells)
{
    MatrixObject matrix;
    matrix.SetBounds(R(0, 0, 50, 101));
    ASSERT_TRUE(matrix.SetCount(354, 1));   // one row, two columns
    ovak::VJSONLayoutCommand command;
    EXPECT_TRUE(SetNumber(matrix, 353, 1, &command));
    EXPECT_EQ(matrix.GetColumns(), 2);
    EXPECT_EQ(command.GetLong(), 2) << "the command gets the count kept";
    EXPECT_FALSE(matrix.SetCount(353, 0));
    EXPECT_FALSE(matrix.SetCount(353, -3));
    ASSERT_TRUE(matrix.SetCount(354, 2));
    EXPECT_TRUE(SetNumber(matrix, 353, 1));
    EXPECT_EQ(matrix.GetColumns(), 1);

    ASSERT_TRUE(matrix.SetCount(353, 4));
    int16_t width = 0, height = 0;
    matrix.BestSize(1, width, height);
    EXPECT_EQ(width, 101);
    EXPECT_EQ(height, 51);
    matrix.SetBounds(R(0, 0, 50, 102));
    matrix.BestSize(1, width, height);
    EXPECT_EQ(width, 101);
}

TEST(LayoutGroups, AGroupWithoutMembersWritesNoChunk)
{
    VIFFLayoutContent withEmpty, without;
    auto* empty = At<GroupObject>(R(0, 0, 10, 10));
    empty->GetThemes().AllowEdition(475, true);
    withEmpty.AppendObject(0, At<RectObject>(R(1, 2, 3, 4)));
    withEmpty.AppendObject(0, empty);
    without.AppendObject(0, At<RectObject>(R(1, 2, 3, 4)));
    std::vector<uint8_t> a, b;
    ASSERT_EQ(withEmpty.PackFormat(a), kIFFOkay);
    ASSERT_EQ(without.PackFormat(b), kIFFOkay);
    EXPECT_EQ(a, b) << "neither the group's chunk nor its themes are written";
}

// The fill and line ids of a drawn shape: what is set reads back, an
// automatic colour stays automatic, a dash dashes the line, a width of 0
// is a hairline and a negative one is at least 1; the list offers the line
// ids by border style. A group gives them to its shapes and answers for
// them.
TEST(LayoutShapes, FillAndLinePropertiesReadBackAndFollowTheBorderStyle)
{
    struct Case {
        int32_t id;
        uint32_t value, readBack;
    };
    const Case cases[] = {
        {222, 0x00336699u, 0x00336699u},
        {222, 0xFF000001u, 0xFF000001u},
        {222, 0xFF000002u, 0xFF000002u},
        {224, 0x000000FFu, 0x000000FFu},
        {224, 0xFF000001u, 0xFF000001u},
        {225, 4, 4},
        {226, 3, 3},
        {226, 0, 0},
        {226, uint32_t(-5), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << std::hex << c.value);
        OvalObject oval, other;
        ASSERT_TRUE(SetNumber(oval, 221, 1));
        other.fDescriptions.drawing = oval.fDescriptions.drawing;
        ovak::VJSONLayoutCommand command;
        command.SetLong(int32_t(c.value), false);
        bool refresh = false, relayout = false;
        EXPECT_TRUE(oval.SetProperty(c.id, &command, refresh, relayout));
        EXPECT_TRUE(relayout);
        ovak::VJSONLayoutCommand got;
        ASSERT_TRUE(oval.GetProperty(c.id, &got));
        EXPECT_EQ(uint32_t(got.GetLong()), c.readBack);
        ovak::VJSONLayoutCommand shared;
        ASSERT_TRUE(other.GetProperty(c.id, &shared));
        if (c.id != 226 || c.readBack != 1) {   // 1 is the width the other has
            EXPECT_NE(uint32_t(shared.GetLong()), c.readBack) << "the object that shared the description keeps it";
        }
    }

    // A filled colour fills; the line width reads 0 again after a hairline.
    RectObject rect;
    ASSERT_TRUE(SetNumber(rect, 222, int32_t(0xFF000002u)));
    ASSERT_TRUE(SetNumber(rect, 222, 0x00FF00));
    EXPECT_FALSE(rect.HasNoFill());
    // Solid: no dash until one is given.
    ovak::VJSONLayoutCommand dash;
    ASSERT_TRUE(rect.GetProperty(225, &dash));
    EXPECT_EQ(dash.GetLong(), 0);

    struct Offer {
        int style;
        int color, dashed, width;
    };
    for (const Offer& o : {Offer{0, 0, 0, 0}, Offer{1, 1, 0, 1}, Offer{2, 1, 1, 1}, Offer{3, 0, 0, 0}}) {
        RoundRectObject shape;
        ASSERT_TRUE(SetNumber(shape, 221, o.style));
        EXPECT_EQ(shape.CanHandleProperty(224), o.color) << o.style;
        EXPECT_EQ(shape.CanHandleProperty(225), o.dashed) << o.style;
        EXPECT_EQ(shape.CanHandleProperty(226), o.width) << o.style;
        EXPECT_EQ(shape.CanHandleProperty(227), 0);
        EXPECT_EQ(shape.CanHandleProperty(222), 1);
    }

    GroupObject* group = GroupOf({At<RectObject>(R(0, 0, 10, 10)), At<OvalObject>(R(10, 10, 20, 20))});
    EXPECT_TRUE(SetNumber(*group, 226, 4)) << "taken by its members, the change is the group's";
    EXPECT_EQ(group->GetLineWidth(), 4);
    delete group;
}

// The editor draws a shape as the running form does: its own fill colour
// and line width, no frame for border style 0 and no filling when it has
// no fill.
TEST(LayoutShapes, TheEditorDrawsShapesWithTheirFillAndLine)
{
    auto draw = [](LayoutObject& inShape) {
        ovak::VRecordingGraphicContext context;
        VIFFDrawLayoutObject(context, &inShape, 0, 0);
        return context.GetLog();
    };
    RectObject rect;
    rect.SetBounds(R(10, 20, 30, 60));
    ASSERT_TRUE(SetNumber(rect, 221, 1));
    ASSERT_TRUE(SetNumber(rect, 222, 0x0000FF));   // red
    ASSERT_TRUE(SetNumber(rect, 226, 3));
    const std::string framed = draw(rect);
    EXPECT_NE(framed.find("fill-rect 20,10,40,20 color=#FF0000FF"), std::string::npos) << framed;
    EXPECT_NE(framed.find("frame-rect 20,10,40,20 color=#000000FF width=3"), std::string::npos) << framed;

    ASSERT_TRUE(SetNumber(rect, 221, 0));
    ASSERT_TRUE(SetNumber(rect, 222, int32_t(0xFF000002u)));
    const std::string bare = draw(rect);
    EXPECT_EQ(bare.find("fill-rect"), std::string::npos) << bare;
    EXPECT_EQ(bare.find("frame-rect"), std::string::npos) << bare;

    // A line whose end points were stored the other way about still runs
    // between them: from the bottom left to the top right here.
    LineObject line;
    line.SetBounds(R(40, 0, 10, 30));
    ASSERT_TRUE(SetNumber(line, 221, 1));
    ASSERT_TRUE(SetNumber(line, 224, 0x00FF00));   // green
    const std::string drawn = draw(line);
    EXPECT_NE(drawn.find("line 0,40 30,10 color=#00FF00FF width=1"), std::string::npos) << drawn;
}

// A matrix, a static text and a group box drawn by the editor as the
// running form draws them: the matrix divided into its cells, the text in
// its own colours, justification and rotation over its fill, the group box
// by the look handler with its title.
TEST(LayoutShapes, TheEditorDrawsMatricesTextsAndGroupBoxesWithTheirLooks)
{
    auto draw = [](LayoutObject& inObject) {
        ovak::VRecordingGraphicContext context;
        VIFFDrawLayoutObject(context, &inObject, 0, 0);
        return context.GetLog();
    };
    auto colours = [](VIFFDescriptions& ioDescriptions, const ovak::VColor& inLine, const ovak::VColor& inFill) {
        ovak::VLayoutObjectDrawingSpec spec;
        ovak::V8ZColor line, fill;
        line.SetColor(inLine);
        fill.SetColor(inFill);
        spec.SetLineColor(line);
        spec.SetFillColor(fill);
        spec.SetFillMode(1);
        ioDescriptions.drawing = ovak::AdoptRef(new ovak::VValueBag());
        ovak::binaryform::DrawingSpecToBag(spec, *ioDescriptions.drawing);
    };

    MatrixObject matrix;
    matrix.SetBounds(R(0, 0, 40, 60));
    ASSERT_TRUE(matrix.SetCount(353, 3));
    const std::string cells = draw(matrix);
    for (const char* line : {"line 20,0 20,", "line 40,0 40,", "line 0,20 "})
        EXPECT_NE(cells.find(line), std::string::npos) << line << '\n' << cells;
    EXPECT_EQ(cells.find("line 0,10 "), std::string::npos) << "two rows: one separator";

    TextObject text;
    text.SetBounds(R(0, 0, 20, 100));
    text._SetText(ovak::VString("Total"));
    colours(text.fDescriptions, ovak::VColor(0, 0, 255), ovak::VColor(255, 0, 0));
    text.fDescriptions.font = ovak::AdoptRef(new ovak::VValueBag());
    ovak::binaryform::PlainFontToBag(ovak::VString(), 12, 0, 9, *text.fDescriptions.font);
    const std::string filled = draw(text);
    EXPECT_NE(filled.find("fill-rect 0,0,100,20 color=#FF0000FF"), std::string::npos) << filled;
    EXPECT_NE(filled.find("font=\"DejaVu Sans\"/12/0 color=#0000FFFF \"Total\""), std::string::npos) << filled;
    EXPECT_EQ(filled.find("transform"), std::string::npos) << filled;
    // Right-justified: the text's pixels are at the right end.
    {
        ovak::VImageGraphicContext image(100, 20);
        VIFFDrawLayoutObject(image, &text, 0, 0);
        auto blueIn = [&](int inFrom, int inTo) {
            for (int x = inFrom; x < inTo; ++x)
                for (int y = 0; y < 20; ++y)
                    if (const ovak::VColor c = image.GetPixel(x, y); c.GetBlue() > 128 && c.GetRed() < 128)
                        return true;
            return false;
        };
        EXPECT_TRUE(blueIn(70, 100));
        EXPECT_FALSE(blueIn(0, 40));
    }
    text.SetTransparent(true);
    text.SetRotation(90);
    const std::string turned = draw(text);
    EXPECT_EQ(turned.find("fill-rect"), std::string::npos) << turned;
    EXPECT_NE(turned.find("transform"), std::string::npos) << turned;

    (void)VI_Manager::Init();
    GroupBoxObj box;
    box.SetBounds(R(10, 10, 60, 110));
    box._SetText(ovak::VString("Address"));
    const std::string framed = draw(box);
    EXPECT_NE(framed.find("Address"), std::string::npos) << framed;
    EXPECT_EQ(framed.find("frame-rect 10,10,100,50"), std::string::npos)
        << "the look handler's frame, not a plain rectangle\n"
        << framed;
}

TEST(LayoutShapes, BorderStylesSetTheLineAndNoFillReadsBack)
{
    using Key = ovak::VValueBag::StKey;
    struct Case {
        int style, mode, width, dash;
        bool colorKept;
    };
    // Each starts from a shared description: a red dashed hairline 4 wide.
    const Case cases[] = {
        {0, 0, 4, 2, true},  {1, 1, 4, 2, true},  {2, 3, 4, 7, true},
        {3, 1, 1, 2, false}, {5, 1, 1, 2, false}, {6, 1, 4, 2, true},
    };
    for (const Case& c : cases) {
        auto* shared = new ovak::VValueBag();
        ASSERT_TRUE(shared->SetLong(Key("line_mode"), 3) && shared->SetLong(Key("line_width"), 4) &&
                    shared->SetLong(Key("line_dashindex"), 2) && shared->SetBool(Key("line_hairlined"), true));
        ovak::VRefPtr<ovak::VValueBag> red(new ovak::VValueBag(), false);
        ASSERT_TRUE(shared->AddElement(Key("line_color"), red.Get()));
        RectObject rect, other;
        rect.fDescriptions.drawing = ovak::VRefPtr<ovak::VValueBag>(shared, false);
        other.fDescriptions.drawing = rect.fDescriptions.drawing;
        EXPECT_TRUE(SetNumber(rect, 221, c.style)) << c.style;
        EXPECT_EQ(rect.GetAppearance(), c.style);
        const ovak::VValueBag& bag = *rect.fDescriptions.drawing;
        int32_t mode = -1, width = -1, dash = -1;
        EXPECT_TRUE(bag.GetLong(Key("line_mode"), mode) && bag.GetLong(Key("line_width"), width) &&
                    bag.GetLong(Key("line_dashindex"), dash));
        EXPECT_EQ(mode, c.mode) << c.style;
        EXPECT_EQ(width, c.width) << c.style;
        EXPECT_EQ(dash, c.dash) << c.style;
        EXPECT_EQ(bag.GetUniqueElement(Key("line_color")) != nullptr, c.colorKept) << c.style;
        int32_t sharedMode = 0;
        EXPECT_TRUE(other.fDescriptions.drawing->GetLong(Key("line_mode"), sharedMode) && sharedMode == 3)
            << "the other object keeps the description it shared";
    }
    OvalObject oval;
    EXPECT_FALSE(oval.HasNoFill());
    EXPECT_TRUE(SetNumber(oval, 222, int32_t(0xFF000002u)));
    EXPECT_TRUE(oval.HasNoFill());
    // A line takes border styles as the other shapes do.
    LineObject line;
    EXPECT_TRUE(SetNumber(line, 221, 2));
    int32_t mode = 0;
    EXPECT_TRUE(line.fDescriptions.drawing->GetLong(Key("line_mode"), mode) && mode == 3);
}
