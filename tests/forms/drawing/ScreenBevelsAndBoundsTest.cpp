// The screen handler's bevel buttons (frames by style, content and arrow
// rectangles, icons by state), dials, the blended box of group boxes and
// tab panes, invalidation rectangles by record type, ruler bounds with
// labels, the printed grey pattern, and greyed titles in dark.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "forms/drawing/detail/GCVI_Handler_Printer.h"
#include "forms/drawing/GCVI_Handler_Screen.h"
#include "forms/drawing/VI_InfoBlocks.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/records/VFormRecords.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/forms/drawing/FlatDrawingSupport.h"

namespace fs = std::filesystem;
using ovak::VColor;
using ovak::VRect;
using ovak::VString;

namespace {

class ScreenExtras : public testing::Test {
protected:
    void SetUp() override
    {
        GCVI_Handler_Screen::SetRequestedAppearance(VString("light"));
        fScreen.Init();
        fPrinter.Init();
    }
    void TearDown() override
    {
        fScreen.Deinit();
        fPrinter.Deinit();
        GCVI_Handler_Screen::SetRequestedAppearance(VString("light"));
    }
    void SetDark(bool inDark)
    {
        GCVI_Handler_Screen::SetRequestedAppearance(VString(inDark ? "dark" : "light"));
        fScreen.DoSystemAppearanceChanged();
    }
    GCVI_Handler_Screen fScreen;
    GCVI_Handler_Printer fPrinter;
};

void Bevel(VIObj& ioObj, const char* inParameters, const VRect& inRect)
{
    ioObj.fKind = kVI_Bevel;
    ioObj.fObjectType = 2;
    ioObj.fFlags = kVI_FlagEnabled;
    ioObj.fFormat = VString(inParameters);
    ioObj.SetVRect(inRect);
}

}   // namespace

// Each frame style draws its own shape or nothing.
TEST_F(ScreenExtras, BevelFramesByStyle)
{
    struct Case {
        const char* parameters;
        VI_DrawState state;
        bool draws;
        const char* mark;   // a line the drawing must hold (empty: none)
    };
    const Case cases[] = {
        {"Go;;;4;1;0;8", 0, true, ""},                         // bevel
        {"Go;;;4;1;0;2", 0, true, ""},                         // push button
        {"Go;;;4;1;0;4", 0, false, ""},                        // picture strips only
        {"Go;;;4;1;0;1971", 0, true, "blend-mode multiply"},   // a group box
        {"Go;;;4;1;0;2020", 0, true, "line-width 3"},          // a focus ring
        {"Go;;;4;1;0;999", 0, false, ""},                      // no such style
        {"Go;;;4;1;0;1969", 1, true, ""},                      // a pressed bevel with an arrow part
        {"Go;;;4;1;0;1969", 0, false, ""},                     // off and at rest: no bevel
    };
    for (const Case& c : cases) {
        VIObj obj;
        Bevel(obj, c.parameters, VRect{10, 10, 80, 24});
        ovak::VRecordingGraphicContext gc;
        obj.InitGC(&gc, 1, false);
        fScreen._DrawButtonFrame(obj, obj.fVRect, c.state, true, VI_BevelInfoBlock(obj).fStyle, 0);
        obj.DeinitGC(true);
        EXPECT_EQ(flattest::CountDrawing(gc) > 0, c.draws) << c.parameters << "\n" << gc.GetLog();
        if (*c.mark != 0) {
            EXPECT_FALSE(flattest::LinesWith(gc, c.mark).empty()) << c.parameters;
        }
    }
}

// Pop-up arrows by the bounds' height, and the round bevels' content.
TEST_F(ScreenExtras, BevelContentAndArrowRectangles)
{
    struct Case {
        const char* parameters;
        double height;
        VRect arrow;
    };
    const Case cases[] = {
        {"Go;;;4;1;0;3;;;;1", 48, VRect{100 - 7 - 2, 48 - 2 - 4, 7, 7}},
        {"Go;;;4;1;0;8;;;;1", 48, VRect{100 - 9 - 2, 48 - 2 - 5, 9, 9}},
        {"Go;;;4;1;0;8;;;;1", 40, VRect{100 - 7 - 2, 40 - 2 - 4, 7, 7}},
        {"Go;;;4;1;0;8;;;;1", 20, VRect{100 - 5 - 2, 20 - 2 - 3, 5, 5}},
        {"Go;;;4;1;0;8;;;;1", 12, VRect{100 - 3 - 2, 12 - 2 - 2, 3, 3}},
        {"Go;;;4;1;0;2", 20, VRect{}},   // no pop-up: no arrow
    };
    for (const Case& c : cases) {
        VIObj obj;
        Bevel(obj, c.parameters, VRect{0, 0, 100, c.height});
        VI_BevelInfoBlock block(obj);
        fScreen._BevelGetContentVRect(obj, block);
        EXPECT_EQ(block.fPopupArrowRect, c.arrow) << c.parameters << " " << c.height;
    }
    // Style 4 takes its margins; style 12 a round bevel of 17 or 21.
    VIObj margins;
    Bevel(margins, "Go;;;4;1;0;4;6;3", VRect{0, 0, 100, 30});
    VI_BevelInfoBlock m(margins);
    fScreen._BevelGetContentVRect(margins, m);
    EXPECT_EQ(m.fContentRect, (VRect{6, 3, 88, 24}));
    for (double height : {20.0, 24.0}) {
        VIObj round;
        Bevel(round, "Go;;;4;1;0;12", VRect{0, 0, 100, height});
        VI_BevelInfoBlock r(round);
        fScreen._BevelGetContentVRect(round, r);
        EXPECT_EQ(r.fBounds.height, height < 21 ? 17 : 21);
    }
}

// A three-state icon shows the frame of the draw state: pressed moves the
// picture up one frame, disabled three.
TEST_F(ScreenExtras, BevelIconsByState)
{
    const fs::path folder = fs::path(testing::TempDir()) / ("bevel-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    {
        ovak::VImageGraphicContext strip(20, 60);
        strip.SetFillColor(VColor(200, 0, 0));
        strip.FillRect(VRect{0, 0, 20, 60});
        ASSERT_TRUE(strip.SaveAsPNG(folder / "states.png"));
    }
    const std::string path = "path:" + (folder / "states.png").string();
    const std::string parameters = "Go;" + path + ";;4;0;1;8;;;;;;3";
    struct Case {
        VI_DrawState state;
        bool enabled;
        double up;
    };
    for (const Case& c : {Case{0, true, 0}, Case{1, true, 20}, Case{3, true, 40}, Case{0, false, 60}}) {
        VIObj obj;
        Bevel(obj, parameters.c_str(), VRect{0, 0, 60, 40});
        obj.fDrawState = c.state;
        if (!c.enabled)
            obj.fFlags = 0;
        ovak::VRecordingGraphicContext gc;
        flattest::DrawInWindow(fScreen, &gc, obj, 1);
        VI_BevelInfoBlock block(obj);
        ASSERT_TRUE(block.HasIcon());
        EXPECT_EQ(block.fIconRect, (VRect{20, 10, 20, 20}));
        EXPECT_EQ(block.fIconSourceRect, (VRect{20, 10 - c.up, 20, 60})) << c.state;
        EXPECT_EQ(flattest::LinesWith(gc, "image").size(), 1u) << gc.GetLog();
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// A dial at its minimum fills only the background half; at its maximum
// only the value's sector, which is then the whole half.
TEST_F(ScreenExtras, DialSectors)
{
    for (double value : {0.0, 50.0, 100.0}) {
        VIObj obj;
        obj.fKind = kVI_Dial;
        obj.fFlags = kVI_FlagEnabled;
        obj.fTitle = VString("0;100;10;1;0;;0");
        obj.fFormat = obj.fTitle;
        obj.fRealValue = value;
        obj.SetVRect(VRect{0, 0, 40, 20});
        ovak::VRecordingGraphicContext gc;
        flattest::DrawInWindow(fScreen, &gc, obj, 1);
        EXPECT_EQ(flattest::LinesWith(gc, "fill-path").size(), value == 50 ? 2u : 1u) << value << gc.GetLog();
        EXPECT_EQ(flattest::LinesWith(gc, "frame-path").size(), 1u);
        EXPECT_FALSE(flattest::LinesWith(gc, "antialias off").empty());
    }
}

// Group boxes and tab panes darken the form in light and lighten it in dark.
TEST_F(ScreenExtras, BoxesBlendWithTheForm)
{
    for (bool dark : {false, true}) {
        SetDark(dark);
        VIObj obj;
        obj.fKind = kVI_GroupBox;
        obj.fFlags = kVI_FlagEnabled;
        obj.SetVRect(VRect{0, 0, 100, 50});
        ovak::VRecordingGraphicContext gc;
        flattest::DrawInWindow(fScreen, &gc, obj, 1);
        EXPECT_EQ(flattest::LinesWith(gc, dark ? "blend-mode screen" : "blend-mode multiply").size(), 1u)
            << gc.GetLog();
        ovak::VImageGraphicContext image(100, 50);
        image.SetFillColor(dark ? VColor(40, 40, 40) : VColor(255, 255, 255));
        image.FillRect(VRect{0, 0, 100, 50});
        flattest::DrawInWindow(fScreen, &image, obj, 1);
        const VColor inside = image.GetPixel(50, 25);
        if (dark)
            EXPECT_GT(inside.GetRed(), 40);
        else
            EXPECT_LT(inside.GetRed(), 255);
    }
}

// Active objects grow to the natural size of their theme kind; combo boxes
// move first; other objects only by their focus ring.
TEST_F(ScreenExtras, InvalidationRectanglesByRecordType)
{
    struct Case {
        int type;   // 0: not an active object
        uint8_t controlKind;
        bool focus;
        VRect expected;
    };
    double w = 0, h = 0;
    ASSERT_TRUE(fScreen._DoGetBackgroundBounds(14, w, h));
    double bw = 0, bh = 0;
    ASSERT_TRUE(fScreen._DoGetBackgroundBounds(4, bw, bh));
    double cw = 0, ch = 0;
    ASSERT_TRUE(fScreen._DoGetBackgroundBounds(19, cw, ch));
    const VRect r{10, 10, 60, 10};
    const auto grown = [&](const VRect& inRect, double inW, double inH) {
        const double dx = inW > inRect.width ? std::trunc(inW - inRect.width) : 0;
        const double dy = inH > inRect.height ? std::trunc(inH - inRect.height) : 0;
        return VRect{inRect.x - std::trunc(dx / 2), inRect.y - std::trunc(dy / 2), inRect.width + dx,
                     inRect.height + dy};
    };
    const double ring = fScreen.fFocusRectOutset + 2;
    const Case cases[] = {
        {kObjType_Active, 21, false, grown(r, w, h)},
        {kObjType_Active, 2, false, grown(r, bw, bh)},
        {kObjType_Active, 2, true, grown(r, bw, bh).Inset(-4, -4)},
        {kObjType_Active, 25, false, grown(VRect{8, 10, 64, 14}, cw, ch)},
        {kObjType_Active, 0, true, r.Inset(-ring, -ring)},
        {0, 0, false, r},
    };
    for (const Case& c : cases) {
        obj** record = c.type == kObjType_Active ? newlien() : newrect();
        ASSERT_NE(record, nullptr);
        if (c.type == kObjType_Active)
            ObjRecord<lienobj>(record)->controlKind = c.controlKind;
        VFormObject_runtime object(nullptr, record, 1, nullptr);
        (void)object.SetDesignRect(r, false, kDesignRectReason_User);
        VRect out;
        fScreen.DoGetInvalRect(object, out, c.focus, nullptr);
        EXPECT_EQ(out, c.expected) << int(c.controlKind) << " focus " << c.focus;
        DisposeObjHandle(record);
    }
}

// Labels widen a horizontal ruler's bounds by half of each end label and
// heighten it by the text line; a dial keeps its bounds.
TEST_F(ScreenExtras, RulerBoundsWithLabels)
{
    VIObj obj;
    obj.fKind = kVI_Ruler;
    obj.fFlags = kVI_FlagEnabled;
    obj.fTitle = VString("0;100;10;1;18;;0");   // options 0x10 graduations, 0x02 labels
    obj.fFormat = obj.fTitle;
    obj.SetVRect(VRect{20, 20, 200, 10});
    ovak::VRecordingGraphicContext gc;
    obj.InitGC(&gc, 1, false);
    VI_ThermoRulerInfoBlock block(obj);
    VRect bounds = obj.fVRect;
    fScreen.DoGetThermoRulerBackgroundBounds(obj, bounds, 18);
    if (block.fShowLabels) {
        double minWidth = 0, maxWidth = 0, hh = 0;
        GCVI_Handler::MeasureText(gc, VString("0"), minWidth, hh, kVI_TextSingleLine);
        GCVI_Handler::MeasureText(gc, VString("100"), maxWidth, hh, kVI_TextSingleLine);
        EXPECT_EQ(bounds.x, std::trunc(20 - minWidth / 2));
        EXPECT_EQ(bounds.GetRight(), std::trunc(220 + maxWidth / 2));
        const ovak::VFontMetrics metrics = gc.GetFontMetrics();
        double needed = 18 + metrics.GetAscent() + metrics.GetDescent() + metrics.GetLeading();
        if (block.fShowGraduations)
            needed += 8;
        EXPECT_EQ(bounds.height, std::trunc(needed));
    } else {
        ADD_FAILURE() << "the parameters show no labels";
    }
    obj.DeinitGC(true);

    VIObj dial;
    dial.fKind = kVI_Dial;
    dial.fTitle = VString("0;100;10;1;0;;0;1;1");
    dial.fFormat = dial.fTitle;
    dial.SetVRect(VRect{0, 0, 40, 20});
    VRect kept{1, 2, 3, 4};
    fScreen.DoGetThermoRulerBackgroundBounds(dial, kept, 18);
    EXPECT_EQ(kept, (VRect{1, 2, 3, 4}));
}

// The printed progress bar with a colour of its own fills its unfilled
// part with the grey pattern, every other pixel.
TEST_F(ScreenExtras, PrintedProgressBarUsesTheGreyPattern)
{
    VIObj obj;
    obj.fKind = kVI_ProgressBar;
    obj.fFlags = kVI_FlagEnabled;
    obj.fTitle = VString("0;100;10;1;0;;0");
    obj.fFormat = obj.fTitle;
    obj.fRealValue = 0;
    obj.fForeColor = ovak::V8ZColor(VColor(0, 0, 0), 0);
    obj.SetVRect(VRect{0, 0, 80, 16});
    ovak::VRecordingGraphicContext gc;
    flattest::DrawInWindow(fPrinter, &gc, obj, 1);
    const std::string log = gc.GetLog();
    const size_t grey = log.find("fill-std-pattern 2");
    ASSERT_NE(grey, std::string::npos) << log;
    EXPECT_NE(log.find("fill-std-pattern 0", grey), std::string::npos);

    ovak::VImageGraphicContext image(8, 8);
    image.SetFillColor(VColor(0, 0, 0));
    ASSERT_TRUE(image.SetFillStdPattern(ovak::VGraphicContext::kFillStdPatternGray));
    image.FillRect(VRect{0, 0, 8, 8});
    EXPECT_EQ(image.GetPixel(0, 0).GetAlpha(), 255);
    EXPECT_EQ(image.GetPixel(1, 0).GetAlpha(), 0);
    EXPECT_EQ(image.GetPixel(1, 1).GetAlpha(), 255);
    EXPECT_FALSE(image.SetFillStdPattern(7));
}

// In dark, greyed titles stay apart from the face of an inactive window.
TEST_F(ScreenExtras, GreyedDarkTitlesShowOnInactiveFaces)
{
    SetDark(true);
    VColor greyed;
    ASSERT_TRUE(vitheme::GetThemeTextColor(13, true, greyed));
    const vitheme::FlatPalette& palette = vitheme::GetFlatPalette(true);
    for (const VColor& text :
         {greyed, vitheme::GetSystemColor(vitheme::ESystemColor::kDisabledControlTextColor, true)}) {
        const VColor opaque = fScreen._ConvertAlphaToColor(text, nullptr);
        for (const VColor& face : {palette.faceInactive, palette.faceDisabled})
            EXPECT_GE(std::abs(int(opaque.GetRed()) - int(face.GetRed())), 30);
    }
}

// A pop-up menu bound to an array shows on screen as a drop-down list of
// its current element, and keeps its own kind afterwards.
TEST_F(ScreenExtras, ArrayPopupsDrawAsDropDownLists)
{
    std::string logs[2];
    for (int i = 0; i < 2; ++i) {
        VIObj obj;
        obj.fKind = i == 0 ? kVI_DropDown : kVI_ArrayPopup;
        obj.fObjectType = i == 0 ? 21 : 5;
        obj.fFlags = kVI_FlagEnabled;
        obj.fTitle = VString("Row");
        obj.SetVRect(VRect{0, 0, 72, 20});
        ovak::VRecordingGraphicContext gc;
        flattest::DrawInWindow(fScreen, &gc, obj, 1);
        EXPECT_GT(flattest::CountDrawing(gc), 0) << gc.GetLog();
        EXPECT_FALSE(flattest::LinesWith(gc, "Row").empty()) << gc.GetLog();
        EXPECT_EQ(obj.fKind, i == 0 ? kVI_DropDown : kVI_ArrayPopup);
        logs[i] = gc.GetLog();
    }
    EXPECT_EQ(logs[0], logs[1]);
}
