// The drawing shared by every handler: patterns to colours and dashes,
// blending and middle colours, texts with the option bits and rotation,
// arrows and diagonal lines, and the controls the base draws (bevel
// buttons, booleans, invertible and radio picture buttons, invisible
// pop-ups, dials, ruler graduations) as recorded operations, each also
// drawn into an image saved as a PNG under the test's temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "DrawingTestHandler.h"
#include "forms/model/V8ZColor.h"
#include "forms/drawing/VI_InfoBlocks.h"
#include "forms/objects/detail/VFormObject.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"

using ovak::V8ZColor;
using ovak::VColor;
using ovak::VRect;
using ovak::VString;

namespace {

const VColor kBlack(0, 0, 0);
const VColor kWhite(255, 255, 255);

// Lines of the log that start with a prefix.
std::vector<std::string> Lines(const ovak::VRecordingGraphicContext& inGC, const char* inPrefix)
{
    // rfind with a start position of 0 can match just at the very beginning, so this is a prefix
    // test that does not scan the line. A caller that wants drawn lines passes "line " with the
    // trailing space, because "line-color" entries would match "line" too.
    std::vector<std::string> found;
    for (const std::string& line : inGC.GetLines())
        if (line.rfind(inPrefix, 0) == 0)
            found.push_back(line);
    // The lines are copied out, so a result stays valid after the caller clears the log.
    return found;
}

// Draws a description through the handler into a recording context and
// into a PNG named after the control.
void DrawBoth(drawtest::RecordingHandler& ioHandler, ovak::VRecordingGraphicContext& ioGC,
              const std::function<void(VIObj&)>& inSetUp, const char* inName)
{
    {
        // A drawing writes into its description (the resolved colours, for one), so this one ends
        // with its scope and the image pass starts from a fresh one. inSetUp therefore runs twice
        // and has to give the same description both times. Whatever the handler itself records,
        // such as fCalls or fTitles, also piles up twice per DrawBoth, with the recording pass
        // first.
        VIObj obj;
        inSetUp(obj);
        ioHandler.Draw(&ioGC, obj, 1);
    }
    ovak::VImageGraphicContext image(160, 60);
    // A fatal assertion leaves just this helper, not the test that called it, and it compiles
    // because the helper returns void. The calling test goes on with the recorded log even when
    // the image could not be made.
    ASSERT_TRUE(image.IsValid());
    // The white ground goes in before the control, so that half-transparent veils have a known
    // colour to blend with in the PNG.
    image.SetFillColor(kWhite);
    image.FillRect(VRect{0, 0, 160, 60});
    VIObj obj;
    inSetUp(obj);
    ioHandler.Draw(&image, obj, 1);
    // The name becomes the file name, so two cases with the same name would aim at the same
    // picture. create_directories is content with a folder that is already there.
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "control-drawing";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(image.SaveAsPNG(folder / (std::string(inName) + ".png")));
}

TEST(HandlerDrawing, PatternsToColoursAndDashes)
{
    // Half of the rows are set, and the table below gives this pattern an alpha of 128. Red over
    // white then keeps 255 in the red channel, while green and blue come to 0 * 128 / 255 + 255 *
    // 127 / 255 = 127.
    const QDPattern stripes{{0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}};   // row 9
    VColor out;
    GCVI_Handler::MakeFillColor(stripes, VColor(255, 0, 0), kWhite, out);
    EXPECT_EQ(out, VColor(255, 127, 127));
    // The merge alpha further down is 0 for solid black, solid white and an unknown pattern alike,
    // so it cannot tell them apart. The fill has to: black and unknown patterns give the
    // foreground, white gives the background.
    GCVI_Handler::MakeFillColor(GCVI_Handler::QDGetPatBlack(), VColor(255, 0, 0), kWhite, out);
    EXPECT_EQ(out, VColor(255, 0, 0));
    GCVI_Handler::MakeFillColor(GCVI_Handler::QDGetPatWhite(), VColor(255, 0, 0), kWhite, out);
    EXPECT_EQ(out, kWhite);
    const QDPattern unknown{{1, 2, 3, 4, 5, 6, 7, 8}};
    GCVI_Handler::MakeFillColor(unknown, VColor(9, 9, 9), kWhite, out);
    EXPECT_EQ(out, VColor(9, 9, 9));
    // The cast picks the overload that takes a blend amount instead of a pattern. White at 128
    // over black gives 255 * 128 / 255 = 128 in each channel.
    GCVI_Handler::MakeFillColor(short(128), kWhite, kBlack, out);
    EXPECT_EQ(out, VColor(128, 128, 128));

    struct Case {
        QDPattern pattern;
        // Zero in both columns stands for a pattern without a dash or a merge alpha of its own.
        int dash, alpha;
    } cases[] = {
        {GCVI_Handler::QDGetPatBlack(), 0, 0},   // row 12 is never found
        {GCVI_Handler::QDGetPatWhite(), 0, 0},
        {unknown, 0, 0},
        {{{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}}, 1, 32},
        {{{0x00, 0x08, 0x1C, 0x3E, 0x7F, 0x3E, 0x1C, 0x08}}, 6, 99},
        {stripes, 4, 128},
        {{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}}, 7, 127},
        {{{0x44, 0x22, 0x00, 0x88, 0x44, 0x22, 0x00, 0x88}}, 8, 63},
        {{{0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}}, 6, 127},   // the last row
    };
    for (const Case& c : cases) {
        // The cast prints the first pattern byte as a number; streamed as it is, it would come out
        // as a character.
        EXPECT_EQ(GCVI_Handler::GetLineDashPatternIndex(c.pattern), c.dash) << int(c.pattern.pat[0]);
        EXPECT_EQ(GCVI_Handler::GetFillColorMergeAlpha(c.pattern), c.alpha) << int(c.pattern.pat[0]);
    }

    // The vector starts with an element, so the check for emptiness shows that a refused index
    // clears the caller's old dashes instead of leaving them in place.
    std::vector<double> dashes{5};
    for (short index : {0, 11, -1}) {
        EXPECT_FALSE(GCVI_Handler::GetLineDashPattern(index, dashes)) << index;
        EXPECT_TRUE(dashes.empty());
    }
    struct Dash {
        short index;
        std::vector<double> pattern;
    } dashTable[] = {{1, {1, 7}}, {2, {1, 3}}, {3, {2, 6}}, {4, {2, 2}}, {5, {6, 2}},
                     {6, {3, 5}}, {7, {1, 1, 1, 1, 1, 1}}, {8, {1, 2}}, {10, {1, 2}}};
    // The same vector serves all the rows. Comparing it whole proves that a call replaces the
    // previous dashes and does not append to them.
    for (const Dash& d : dashTable) {
        EXPECT_TRUE(GCVI_Handler::GetLineDashPattern(d.index, dashes));
        EXPECT_EQ(dashes, d.pattern) << d.index;
    }
}

TEST(HandlerDrawing, BlendingAndMiddleColours)
{
    // The third argument weighs the first colour against the second, out of 255. White at 128 over
    // black gives 128; with the colours swapped, white keeps the remaining 127. When the last
    // argument is true there is no blending, and the first colour comes back with its own alpha of
    // 9.
    EXPECT_EQ(GCVI_Handler::xCalculateOfficeHiliteColor(kWhite, kBlack, 128, false), VColor(128, 128, 128));
    EXPECT_EQ(GCVI_Handler::xCalculateOfficeHiliteColor(kBlack, kWhite, 128, false), VColor(127, 127, 127));
    EXPECT_EQ(GCVI_Handler::xCalculateOfficeHiliteColor(VColor(1, 2, 3, 9), kWhite, 128, true), VColor(1, 2, 3, 9));
    // Each channel is the halved sum, rounded down: (0 + 255) / 2 = 127 and (10 + 11) / 2 = 10.
    // The alphas 7 and 9 are not averaged; the result is opaque.
    EXPECT_EQ(GCVI_Handler::_GetMiddleColor(VColor(0, 10, 255, 7), VColor(255, 11, 0, 9)), VColor(127, 10, 127, 255));
    VIObj obj;
    obj.fDrawForeColor = VColor(100, 100, 100, 50);
    obj.fDrawBackColor = VColor(200, 201, 0);
    // The overload for a description averages its two drawing colours in the same way, (100 + 201)
    // / 2 = 150, but keeps the alpha of the foreground, here 50.
    EXPECT_EQ(GCVI_Handler::_GetMiddleColor(obj), VColor(150, 150, 50, 50));
    // The office colours blend the highlight over the dialog background.
    VColor light, dark;
    GCVI_Handler::GetOfficeHiliteColor(light, 45);
    GCVI_Handler::GetOfficeHiliteColor(dark, 130);
    // The expected values are compared with each other instead of with constants, so the test
    // fixes just the direction: a larger amount gives a darker colour.
    EXPECT_GT(light.GetRed(), dark.GetRed());
}

TEST(HandlerDrawing, TextsWithOptions)
{
    drawtest::RecordingHandler handler;
    ovak::VRecordingGraphicContext gc;
    VIObj obj;
    obj.fFlags = kVI_FlagEnabled;
    // DrawText is called directly here, without Draw around it, so the test has to attach the
    // context itself. The log is cleared afterwards because only the output of the text calls is
    // to be examined, and DeinitGC at the end closes what this opens.
    obj.InitGC(&gc, 1, false);
    gc.ClearLog();
    // An empty text, a negative width and a zero height each have to return before the clip and
    // the rotation are set up. Two of the calls ask for 90 degrees, so a late check would leave
    // entries in the log.
    handler.DrawText(obj, VString(), VRect{0, 0, 50, 20}, 0, 0, 0, 90, nullptr);
    handler.DrawText(obj, "x", VRect{0, 0, -1, 20}, 0, 0, 0, 90, nullptr);
    handler.DrawText(obj, "x", VRect{0, 0, 20, 0}, 0, 0, 0, 0, nullptr);
    EXPECT_TRUE(gc.GetLines().empty()) << gc.GetLog();   // no text, no rotation

    const VColor red(255, 0, 0);
    // A colour passed by pointer is used for the text at full alpha, here FF. The calls below pass
    // null and leave the choice to the option bits and the context.
    handler.DrawText(obj, "Label", VRect{10, 10, 100, 20}, 1, 1, kVI_TextSingleLine, 0, &red);
    std::vector<std::string> texts = Lines(gc, "text-box");
    ASSERT_EQ(texts.size(), 1u) << gc.GetLog();
    EXPECT_NE(texts[0].find("text-box 10,10,100,20 align=1,1"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("color=#FF0000FF"), std::string::npos) << texts[0];

    gc.ClearLog();
    // Without a colour of its own the text comes out black, and the disabled bit lowers its alpha
    // to 7F, which is 127 or about half of 255.
    handler.DrawText(obj, "Label", VRect{10, 10, 100, 20}, 2, 2, kVI_TextDisabled | kVI_TextContextColor, 0, nullptr);
    texts = Lines(gc, "text-box");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("align=2,2"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("color=#0000007F"), std::string::npos) << texts[0];   // dimmed

    // Rotated by 90: laid out 20 x 100 from (110, 10), turned about it.
    gc.ClearLog();
    handler.DrawText(obj, "Up", VRect{10, 10, 100, 20}, 0, 0, 0, 90, nullptr);
    // The clip is the box as the caller gave it, not the one with swapped sides, so turned text
    // still cannot leave the control.
    EXPECT_EQ(Lines(gc, "clip-rect 10,10,100,20").size(), 1u) << gc.GetLog();
    ASSERT_EQ(Lines(gc, "text-box").size(), 1u);
    EXPECT_EQ(gc.GetTransform(), ovak::VAffineTransform{});   // given back
    {
        // StTextRotate keeps its transform for as long as it lives, hence the inner scopes: the
        // transform is read before the closing brace takes it back. For 90 degrees the origin
        // moves to the right edge, 10 + 100 = 110, and the sides are swapped.
        StTextRotate rotate(gc, 90, VRect{10, 10, 100, 20});
        EXPECT_EQ(rotate.GetTextRect(), (VRect{110, 10, 20, 100}));
        const ovak::VPoint centre = gc.GetTransform().Apply(ovak::VPoint{110, 10});
        // The corner used as the pivot has to map onto itself. The tolerance allows for rounding
        // in the rotation's sine and cosine.
        EXPECT_NEAR(centre.x, 110, 1e-9);
        EXPECT_NEAR(centre.y, 10, 1e-9);
    }
    {
        StTextRotate rotate(gc, 270, VRect{10, 10, 100, 20});
        // For 270 degrees the pivot is the lower left corner instead, at y = 10 + 20 = 30, again
        // with width and height swapped.
        EXPECT_EQ(rotate.GetTextRect(), (VRect{10, 30, 20, 100}));
    }
    {
        StTextRotate rotate(gc, 45, VRect{10, 10, 100, 20});
        // At 45 degrees the rectangle is handed back unchanged, with neither the origin moved nor
        // the sides swapped.
        EXPECT_EQ(rotate.GetTextRect(), (VRect{10, 10, 100, 20}));
    }
    // All three scopes have ended, so no clip may remain from them or from the DrawText calls
    // before.
    EXPECT_FALSE(gc.GetClip().has_value());

    // Both start at 1, so the zeros below prove that measuring an empty text writes its results
    // and does not just return early.
    double w = 1, h = 1;
    handler.MeasureText(obj, VString(), w, h, 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    handler.MeasureText(obj, "Label", w, h, kVI_TextSingleLine);
    // The limits are loose on purpose of portability: exact text sizes depend on the font that is
    // found.
    EXPECT_GT(w, 20);
    EXPECT_GT(h, 10);
    double w2 = 0, h2 = 0;
    handler.MeasureText(obj, "Label\nLabel", w2, h2, 0);
    EXPECT_GT(h2, h * 1.5);   // two lines

    // UpdateTextOption adds the disabled bit when the description lacks its enabled flag. For an
    // enabled one it leaves the options as they were.
    unsigned options = 0;
    handler.UpdateTextOption(obj, options);
    EXPECT_EQ(options, 0u);
    obj.fFlags = 0;
    handler.UpdateTextOption(obj, options);
    EXPECT_EQ(options, unsigned(kVI_TextDisabled));
    obj.DeinitGC(true);
}

TEST(HandlerDrawing, ArrowsAndLines)
{
    ovak::VRecordingGraphicContext gc;
    // An arrow of size 8 is centred in the box: x runs from (20 - 8) / 2 = 6 to 14. Each row below
    // is one pixel shorter at both ends, 6-14, 7-13, 8-12 and 9-11, which makes four rows from y =
    // 8 to 11.
    GCVI_Handler::DrawPopupArrow(gc, VRect{0, 0, 20, 20}, 8, false);
    std::vector<std::string> lines = Lines(gc, "line ");
    ASSERT_EQ(lines.size(), 4u) << gc.GetLog();
    EXPECT_EQ(lines[0].rfind("line 6,8 14,8", 0), 0u) << lines[0];
    EXPECT_EQ(lines[3].rfind("line 9,11 11,11", 0), 0u) << lines[3];
    EXPECT_EQ(lines[0].find("aa=off"), std::string::npos);   // size 8 keeps anti-aliasing
    gc.ClearLog();
    GCVI_Handler::DrawPopupArrow(gc, VRect{0, 0, 20, 20}, 5, false);
    lines = Lines(gc, "line ");
    // An odd size rounds its number of rows up, so 5 gives 3. In contrast to size 8, these rows
    // are drawn without anti-aliasing, and the state depth shows that the switch is undone.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("aa=off"), std::string::npos);
    EXPECT_EQ(gc.GetStateDepth(), 0);
    gc.ClearLog();
    // A box without width has to draw nothing at all.
    GCVI_Handler::DrawPopupArrow(gc, VRect{0, 0, 0, 20}, 8, false);
    EXPECT_TRUE(gc.GetLines().empty());

    // The box's centre lies at 5 + 10.5 / 2 = 10.25 and is brought to the whole pixel 10. With y
    // growing downwards, the tip, which is the first point of each path, faces up for 0, down for
    // 1, right for 2 and left for 3.
    struct Arrow {
        short direction;
        const char* path;
    } arrows[] = {{0, "fill-path M10,8 L8,12 L12,12 Z"},
                  {1, "fill-path M10,12 L6,8 L14,8 Z"},
                  {2, "fill-path M12,10 L8,6 L8,14 Z"},
                  {3, "fill-path M8,10 L12,6 L12,14 Z"}};
    for (const Arrow& a : arrows) {
        gc.ClearLog();
        GCVI_Handler::_DrawPetiteFleche(&gc, VRect{5, 5, 10.5, 10.5}, a.direction);
        ASSERT_EQ(gc.GetLines().size(), 1u);
        EXPECT_EQ(gc.GetLines()[0].rfind(a.path, 0), 0u) << gc.GetLines()[0];
    }

    // The box spans x 10 to 40 and y 20 to 60. Bits 1 and 4 each swap top and bottom, and bit 2
    // swaps left and right. With 1 and 4 both set the swaps cancel, so 5 gives the same line as 0.
    // The start and end are compared in order, not just the slope.
    struct Diagonal {
        unsigned char options;
        const char* line;
    } diagonals[] = {{0, "line 10,20 40,60"}, {1, "line 10,60 40,20"}, {2, "line 40,20 10,60"},
                     {4, "line 10,60 40,20"}, {5, "line 10,20 40,60"}, {6, "line 40,60 10,20"}};
    for (const Diagonal& d : diagonals) {
        gc.ClearLog();
        GCVI_Handler::_DrawLine(&gc, VRect{10, 20, 30, 40}, 0, 0, d.options);
        lines = Lines(gc, "line ");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(d.line, 0), 0u) << int(d.options) << ": " << lines[0];
        EXPECT_NE(lines[0].find("aa=off"), std::string::npos);
    }
}

TEST(HandlerDrawing, InvertibleAndRadioPictureButtons)
{
    drawtest::RecordingHandler handler;
    // The recording handler answers colour code -7 with blue, so a veil in that colour can be told
    // from the black one. The veil's alpha is 7D, or 125.
    handler.fResolved[-7] = VColor(0, 0, 255);
    struct Case {
        uint16_t kind;
        bool enabled;
        VI_DrawState state;
        int32_t value;
        // An invertible button is veiled when pressed (state 1) or disabled, and its value alone
        // does nothing. A radio picture is also veiled when its value is 1, in states 0 and 3 but
        // not in 2.
        const char* fill;   // null: nothing drawn
    } cases[] = {
        {kVI_Inversable, false, 0, 0, "fill-rect 10,10,40,30 color=#0000007D"},
        {kVI_Inversable, true, 1, 0, "fill-rect 10,10,40,30 color=#0000FF7D"},
        {kVI_Inversable, true, 0, 1, nullptr},
        {kVI_Inversable, true, 3, 0, nullptr},
        {kVI_RadioPicture, true, 1, 0, "fill-rect 10,10,40,30 color=#0000FF7D"},
        {kVI_RadioPicture, true, 0, 1, "fill-rect 10,10,40,30 color=#0000FF7D"},
        {kVI_RadioPicture, true, 3, 1, "fill-rect 10,10,40,30 color=#0000FF7D"},
        {kVI_RadioPicture, true, 0, 0, nullptr},
        {kVI_RadioPicture, true, 2, 1, nullptr},
        {kVI_RadioPicture, false, 0, 0, "fill-rect 10,10,40,30 color=#0000FF7D"},
    };
    // The counter runs across both kinds and keeps the names of the pictures distinct.
    int n = 0;
    for (const Case& c : cases) {
        ovak::VRecordingGraphicContext gc;
        const std::string name = std::string(c.kind == kVI_Inversable ? "invertible-" : "radio-picture-") +
                                 std::to_string(n++);
        DrawBoth(
            handler, gc,
            [&](VIObj& obj) {
                obj.fKind = c.kind;
                obj.fFlags = c.enabled ? kVI_FlagEnabled : 0;
                obj.fDrawState = c.state;
                obj.fValue = c.value;
                obj.SetVRect(VRect{10, 10, 40, 30});
            },
            name.c_str());
        // The image pass writes to its own context, so one veil gives one line here although the
        // control was drawn twice.
        const std::vector<std::string> fills = Lines(gc, "fill-rect");
        if (c.fill == nullptr) {
            EXPECT_TRUE(fills.empty()) << name << ": " << gc.GetLog();
        } else {
            ASSERT_EQ(fills.size(), 1u) << name;
            EXPECT_EQ(fills[0].rfind(c.fill, 0), 0u) << name << ": " << fills[0];
        }
    }
    // Without a colour for -7, a disabled radio picture is veiled in black.
    drawtest::RecordingHandler bare;
    ovak::VRecordingGraphicContext gc;
    VIObj obj;
    // The enabled flag is left unset, and this handler has no entry for -7, so the veil falls back
    // to black with the same alpha of 7D.
    obj.fKind = kVI_RadioPicture;
    obj.SetVRect(VRect{0, 0, 5, 5});
    bare.Draw(&gc, obj, 1);
    ASSERT_EQ(Lines(gc, "fill-rect").size(), 1u);
    EXPECT_NE(Lines(gc, "fill-rect")[0].find("#0000007D"), std::string::npos);
}

TEST(HandlerDrawing, InvisiblePopup)
{
    drawtest::RecordingHandler handler;
    ovak::VRecordingGraphicContext gc;
    VIObj obj;
    // Type 26 and the format "!" are needed together. Further down, "!!" with the right type and
    // "!" with type 24 each return false, meaning that the function did not take charge of the
    // control.
    obj.fObjectType = 26;
    obj.fFormat = "!";
    obj.SetVRect(VRect{0, 0, 40, 20});
    obj.InitGC(&gc, 1, false);
    gc.ClearLog();
    EXPECT_TRUE(handler._DrawInvisiblePopup(obj));   // at run time: nothing drawn, handled
    EXPECT_TRUE(gc.GetLines().empty());
    // In the form editor the control has to be visible to be selected, so it gets a
    // half-transparent black veil and an opaque dotted frame.
    obj.fInEditor = true;
    EXPECT_TRUE(handler._DrawInvisiblePopup(obj));
    EXPECT_EQ(Lines(gc, "fill-rect 0,0,40,20 color=#0000007D").size(), 1u) << gc.GetLog();
    const std::vector<std::string> frames = Lines(gc, "frame-rect 0,0,40,20 color=#000000FF width=1 dash=1,1");
    EXPECT_EQ(frames.size(), 1u) << gc.GetLog();
    obj.fFormat = "!!";
    EXPECT_FALSE(handler._DrawInvisiblePopup(obj));
    obj.fFormat = "!";
    obj.fObjectType = 24;
    EXPECT_FALSE(handler._DrawInvisiblePopup(obj));
    obj.DeinitGC(true);
    // The dotted frame changes the dash pattern, and this checks that it is gone once the context
    // has been detached.
    EXPECT_EQ(gc.GetLineDashPattern().size(), 0u);
}

TEST(HandlerDrawing, Booleans)
{
    drawtest::RecordingHandler handler;
    // The first label (the true one) is selected exactly when the value is
    // true, the second exactly when it is false; in a query by example 1
    // selects the first, 2 the second and 0 neither.
    struct Case {
        int32_t value;
        bool threeState;
        const char* first;
        const char* second;
    } cases[] = {
        {1, false, "Yes=1", "No=0"}, {0, false, "Yes=0", "No=1"}, {1, true, "Yes=1", "No=0"},
        {2, true, "Yes=0", "No=1"},  {0, true, "Yes=0", "No=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + (c.threeState ? " query" : ""));
        // The handler outlives the loop's turns, so the titles of the case before have to go;
        // otherwise the indices below would point at old entries.
        handler.fTitles.clear();
        ovak::VRecordingGraphicContext gc;
        DrawBoth(
            handler, gc,
            [&](VIObj& obj) {
                obj.fKind = kVI_Bool;
                // Combining the flags with | yields an int, hence the cast back to the 16-bit
                // field.
                obj.fFlags = uint16_t(kVI_FlagEnabled | (c.threeState ? kVI_FlagThreeState : 0));
                obj.fTitle = "Yes;No";
                obj.fValue = c.value;
                obj.SetVRect(VRect{5, 10, 150, 30});
            },
            (std::string("boolean-two-labels-") + std::to_string(c.value) + (c.threeState ? "-query" : "")).c_str());
        // Two labels times two passes make four titles. Entries 0 and 1 belong to the recording
        // pass, each in the form label=selected.
        ASSERT_EQ(handler.fTitles.size(), 4u);   // the recording drawing, then the image
        EXPECT_EQ(handler.fTitles[0], c.first);
        EXPECT_EQ(handler.fTitles[1], c.second);
        // A boolean with two labels is drawn as two radio buttons, one oval each.
        const std::vector<std::string> ovals = Lines(gc, "frame-oval");
        ASSERT_EQ(ovals.size(), 2u) << gc.GetLog();
    }

    handler.fTitles.clear();
    ovak::VRecordingGraphicContext single;
    DrawBoth(
        handler, single,
        [](VIObj& obj) {
            obj.fKind = kVI_Bool;
            obj.fFlags = kVI_FlagEnabled;
            obj.fTitle = "Agree";
            obj.SetVRect(VRect{5, 10, 150, 30});
        },
        "boolean-one-label");
    // One label times two passes. The value was not set, and the label is recorded as unselected.
    ASSERT_EQ(handler.fTitles.size(), 2u);
    EXPECT_EQ(handler.fTitles[0], "Agree=0");
    EXPECT_EQ(Lines(single, "frame-oval").size(), 0u);
    EXPECT_EQ(Lines(single, "frame-rect").size(), 1u);   // one check box
}

TEST(HandlerDrawing, Dials)
{
    drawtest::RecordingHandler handler;
    // The dial asks the handler for both of its colours: -2 for the empty part, where 220 is DC in
    // the log, and -9 for the part up to the value, where 128 is 80.
    handler.fResolved[-2] = VColor(220, 220, 220);
    handler.fResolved[-9] = VColor(0, 128, 0);
    struct Case {
        const char* name;
        double value;
        // At either end of the range one of the two sectors is empty and is left out; in between
        // both are filled.
        size_t fills;
    } cases[] = {{"dial-minimum", 0, 1}, {"dial-maximum", 100, 1}, {"dial-middle", 50, 2}};
    for (const Case& c : cases) {
        ovak::VRecordingGraphicContext gc;
        DrawBoth(
            handler, gc,
            [&](VIObj& obj) {
                obj.fKind = kVI_Dial;
                obj.fFlags = kVI_FlagEnabled;
                obj.fTitle = "0;100;10;1;0";
                // A dial takes its position from fRealValue, not from the integer fValue.
                obj.fRealValue = c.value;
                obj.SetVRect(VRect{10, 5, 100, 50});
            },
            c.name);
        const std::vector<std::string> fills = Lines(gc, "fill-path");
        ASSERT_EQ(fills.size(), c.fills) << c.name << ": " << gc.GetLog();
        EXPECT_EQ(Lines(gc, "frame-path").size(), 1u) << c.name;
        if (c.value == 0) {
            EXPECT_NE(fills[0].find("#DCDCDCFF"), std::string::npos) << fills[0];
        }
        if (c.value == 100) {
            EXPECT_NE(fills[0].find("#008000FF"), std::string::npos) << fills[0];
        }
        // The paths start at x = 10 + 100 / 2 = 60 and y = 5 + 50 = 55.
        for (const std::string& f : fills)
            EXPECT_EQ(f.rfind("fill-path M60,55", 0), 0u) << f;   // from the middle of the bottom edge
    }
}

TEST(HandlerDrawing, RulerGraduations)
{
    // A horizontal bar of 100 pixels from 0 to 100 every 20: six
    // graduations 20 pixels apart, below the bar, with labels.
    class RulerHandler : public drawtest::RecordingHandler {
    public:
        void xDraw_Ruler(VIObj& ioObj) override
        {
            // The marks have to be calculated before the drawing call that uses them. The override
            // is needed because the plain recording handler notes the ruler call without drawing
            // graduations.
            VI_InfoBlockRef<VI_ThermoRulerInfoBlock> block(ioObj);
            block->_CalcTicksMark();
            _DrawRulerUnit(ioObj, *block, -1, false, false);
        }
    } handler;
    ovak::VRecordingGraphicContext gc;
    DrawBoth(
        handler, gc,
        [](VIObj& obj) {
            obj.fKind = kVI_Ruler;
            obj.fFlags = kVI_FlagEnabled;
            obj.fTitle = "0;100;20;1;18";
            obj.SetVRect(VRect{10, 10, 100, 11});
        },
        "ruler");
    const std::vector<std::string> ticks = Lines(gc, "line ");
    // A range of 100 in steps of 20 has five intervals and, with both ends counted, six marks. The
    // last is at x = 10 + 5 * 20 = 110. The bar covers y 10 to 20, so the marks start on its last
    // row and reach 24.
    ASSERT_EQ(ticks.size(), 6u) << gc.GetLog();
    EXPECT_EQ(ticks[0].rfind("line 10,20 10,24", 0), 0u) << ticks[0];
    EXPECT_EQ(ticks[5].rfind("line 110,20 110,24", 0), 0u) << ticks[5];
    const std::vector<std::string> labels = Lines(gc, "text-box");
    ASSERT_EQ(labels.size(), 6u);
    EXPECT_NE(labels[5].find("\"100\""), std::string::npos) << labels[5];
    EXPECT_EQ(gc.GetStateDepth(), 0);

    VIObj obj;
    obj.fKind = kVI_Ruler;
    obj.fTitle = "0;100000;1;1;18";   // too many graduations
    obj.SetVRect(VRect{0, 0, 100, 10});
    // The block is built straight from the description here and needs no graphic context. A step
    // of 1 would put 100000 intervals on 100 pixels, so the calculation turns the flag off
    // instead.
    VI_ThermoRulerInfoBlock block(obj);
    block._CalcTicksMark();
    EXPECT_FALSE(block.fGraduationsDrawable);
}

TEST(HandlerDrawing, BevelButtons)
{
    drawtest::RecordingHandler handler;
    ovak::VRecordingGraphicContext plain;
    handler.fCalls.clear();
    DrawBoth(
        handler, plain,
        [](VIObj& obj) {
            obj.fKind = kVI_Bevel;
            obj.fFlags = kVI_FlagEnabled;
            obj.fFormat = "Save;;;4;1;0;1";   // style 1
            obj.SetVRect(VRect{10, 10, 100, 30});
        },
        "bevel-style-1");
    // One call per pass. Style 1 hands the frame to the handler, and no text box is recorded for
    // the title.
    ASSERT_EQ(handler.fCalls.size(), 2u);
    EXPECT_EQ(handler.fCalls[0], "xDraw_3DFrameButton");
    EXPECT_EQ(Lines(plain, "text-box").size(), 0u);

    ovak::VRecordingGraphicContext disabled;
    DrawBoth(
        handler, disabled,
        [](VIObj& obj) {
            obj.fKind = kVI_Bevel;
            obj.fFormat = "Save;;;4;1;0;1";
            obj.SetVRect(VRect{10, 10, 100, 30});
        },
        "bevel-disabled");
    // Without the enabled flag the button gets one grey veil, again with an alpha of 7D.
    ASSERT_EQ(Lines(disabled, "fill-rect").size(), 1u);
    EXPECT_NE(Lines(disabled, "fill-rect")[0].find("#BEBEBE7D"), std::string::npos);

    // The office look (style 7) with its title and pop-up arrow.
    ovak::VRecordingGraphicContext office;
    handler.fCalls.clear();
    DrawBoth(
        handler, office,
        [](VIObj& obj) {
            obj.fKind = kVI_Bevel;
            obj.fFlags = kVI_FlagEnabled;
            obj.fFormat = "Open;;;4;1;0;7;0;0;0;2";
            obj.SetVRect(VRect{10, 10, 100, 30});
        },
        "bevel-office");
    // The office look is drawn by the base itself, so none of the handler's own operations may be
    // called.
    EXPECT_TRUE(handler.fCalls.empty());
    VColor a;
    // The expected fill is worked out with the same function as the drawing, so the test holds
    // whatever the highlight colour is. The text needs nine characters and a terminator, which fit
    // in the buffer.
    GCVI_Handler::GetOfficeHiliteColor(a, 75);
    char colour[16];
    std::snprintf(colour, sizeof colour, "#%02X%02X%02XFF", a.GetRed(), a.GetGreen(), a.GetBlue());
    const std::vector<std::string> fills = Lines(office, "fill-rect 10,10,100,30");
    ASSERT_EQ(fills.size(), 1u) << office.GetLog();
    EXPECT_NE(fills[0].find(colour), std::string::npos) << fills[0];
    EXPECT_EQ(Lines(office, "frame-rect 10,10,100,30").size(), 1u);
    // The separator stands 11 pixels inside the right edge, 110 - 11 = 99, and ends on the last
    // row, 10 + 30 - 1 = 39.
    EXPECT_EQ(Lines(office, "line 99,10 99,39").size(), 1u) << office.GetLog();   // the separator
    EXPECT_GE(Lines(office, "line ").size(), 4u);                                 // and the arrow
    const std::vector<std::string> titles = Lines(office, "text-box");
    ASSERT_EQ(titles.size(), 1u) << office.GetLog();
    EXPECT_NE(titles[0].find("\"Open\""), std::string::npos);

    VI_BevelInfoBlock block;
    bool icon = false, background = false;
    // With nothing but a title in the parameters, the other fields take their defaults: 4 for the
    // title position and the number of states, 0 for the rest checked here.
    block.ReadParam("Save", icon, background);
    EXPECT_EQ(block.fTitle, VString("Save"));
    EXPECT_EQ(block.fTitlePosition, 4);
    EXPECT_EQ(block.fStates, 4);
    EXPECT_EQ(block.fStyle, 0);
    EXPECT_EQ(block.fHorizontalMargin, 0);
    EXPECT_EQ(block.fPopupMode, 0);
    // The C++ literal holds one real backslash followed by n. The parser turns a single backslash
    // into a carriage return, keeps the character after it and marks the title as multi-line.
    block.fTitle = "One\\nTwo";
    block._ParseTitle();
    EXPECT_EQ(block.fTitle, VString("One\rnTwo"));
    EXPECT_TRUE(block.fMultiLine);
    // Here the title holds two backslashes, which stand for one literal backslash. The same block
    // is used again, so this also shows that the multi-line mark is reset by each parse.
    block.fTitle = "a\\\\b";
    block._ParseTitle();
    EXPECT_EQ(block.fTitle, VString("a\\b"));
    EXPECT_FALSE(block.fMultiLine);
}

}  // namespace
