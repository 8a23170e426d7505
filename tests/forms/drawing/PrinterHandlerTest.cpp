// The printing handler: print colours, best sizes, rectangles for editing
// and combo texts, frames by border style and the flat controls, checked
// on the recording context.
#include <gtest/gtest.h>

#include <string>

#include "forms/drawing/detail/GCVI_Handler_Printer.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/forms/drawing/FlatDrawingSupport.h"

using ovak::V8ZColor;
using ovak::VColor;
using ovak::VRect;
using ovak::VString;

namespace {

// Calls the printing handler's colour, size and rectangle methods directly, and checks its drawing
// by searching the log of a recording context. The fixture initialises the handler before a test
// and releases it afterwards. Draw uses a new context for each call, so a search sees just that
// one drawing. It takes the description by reference, because drawing also writes results back
// into it, such as the shrunken rectangle or the mark for an unknown style.
class PrinterHandler : public testing::Test {
protected:
    void SetUp() override { fHandler.Init(); }
    void TearDown() override { fHandler.Deinit(); }

    // The description drawn into a new recording context.
    std::string Draw(VIObj& ioObj)
    {
        ovak::VRecordingGraphicContext gc;
        flattest::DrawInWindow(fHandler, &gc, ioObj, 1);
        return gc.GetLog();
    }

    GCVI_Handler_Printer fHandler;
};

// Sets kind, flags and rectangle and leaves the other fields alone, so style, value, title and
// draw state have to be set on the object separately.
void Describe(VIObj& ioObj, uint16_t inKind, const VRect& inRect, uint16_t inFlags = kVI_FlagEnabled)
{
    ioObj.fKind = inKind;
    ioObj.fFlags = inFlags;
    ioObj.SetVRect(inRect);
}

size_t Count(const std::string& inLog, const std::string& inPart)
{
    size_t count = 0;
    // The search resumes one character after the last hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = inLog.find(inPart); at != std::string::npos; at = inLog.find(inPart, at + 1))
        ++count;
    return count;
}

}  // namespace

TEST_F(PrinterHandler, PrintColours)
{
    struct Case {
        int kind;
        VColor color;
    } cases[] = {
        {-1, VColor(0, 0, 0)},          {-14, VColor(0, 0, 0)},         {-2, VColor(255, 255, 255)},
        {-11, VColor(255, 255, 255)},   {-3, VColor(0x77, 0x77, 0x77)}, {-5, VColor(0xDD, 0xDD, 0xDD)},
        {-6, VColor(0xEE, 0xEE, 0xEE)}, {-7, VColor(0xCC, 0xCC, 0xCC)}, {-62, VColor(0xCC, 0xCC, 0xCC)},
        {-63, VColor(0x0C, 0x0C, 0x0C)},
    };
    for (const Case& c : cases) {
        VColor color;
        // An assertion, because the colour means nothing to compare when the kind was not
        // resolved.
        ASSERT_TRUE(fHandler.DoResolveAutomaticColor(c.kind, color, kAutoStyleSheet_None)) << c.kind;
        EXPECT_EQ(color, c.color) << c.kind;
    }
    VColor color;
    // Kinds without a print colour, here -40 and the positive 3, are reported as unresolved.
    EXPECT_FALSE(fHandler.DoResolveAutomaticColor(-40, color, kAutoStyleSheet_None));
    EXPECT_FALSE(fHandler.DoResolveAutomaticColor(3, color, kAutoStyleSheet_None));

    // Automatic colours print black on white for the kinds up to 19 and
    // leave the caller's colours for higher kinds.
    VIObj button;
    Describe(button, kVI_PushButton, VRect{0, 0, 80, 20});
    // Unusual start colours make it visible whether the call wrote to them or left them alone.
    VColor fore(1, 2, 3), back(4, 5, 6);
    fHandler.DoGetCol(button, fore, back);
    EXPECT_EQ(fore, VColor(0, 0, 0));
    EXPECT_EQ(back, VColor(255, 255, 255));
    VIObj scroll;
    Describe(scroll, kVI_ScrollBar, VRect{0, 0, 80, 16});
    // The push button call overwrote both colours, so they are set again before the scroll bar.
    fore = VColor(1, 2, 3);
    back = VColor(4, 5, 6);
    fHandler.DoGetCol(scroll, fore, back);
    EXPECT_EQ(fore, VColor(1, 2, 3));
    EXPECT_EQ(back, VColor(4, 5, 6));
    VIObj red;
    Describe(red, kVI_Rect, VRect{0, 0, 80, 16});
    red.fForeColor = V8ZColor(VColor(200, 0, 0), 0);
    red.fBackColor = V8ZColor(VColor(0, 0, 200), 0);
    // Colours set in the description win over the automatic black on white.
    fHandler.DoGetCol(red, fore, back);
    EXPECT_EQ(fore, VColor(200, 0, 0));
    EXPECT_EQ(back, VColor(0, 0, 200));
}

TEST_F(PrinterHandler, BestSizes)
{
    ovak::VRecordingGraphicContext gc;
    auto best = [&](uint16_t inKind, const char* inTitle, short inLimit, ovak::VPointOf<double>& outSize) {
        VIObj obj;
        // The odd size 55 by 33 matches none of the computed sizes, so a result taken from the
        // object's own rectangle stands out, as for the dial below.
        Describe(obj, inKind, VRect{0, 0, 55, 33});
        obj.fTitle = VString(inTitle);
        return fHandler.GetBestSize(&gc, obj, outSize, inLimit);
    };
    VIObj measure;
    // The expected sizes are this measured text plus fixed margins, so they hold for whatever font
    // is configured. The font settings have to be applied before measuring, or the reference could
    // come from another font than the handler uses.
    measure.InitGC(&gc, 1, true);
    measure.ApplyFontSettings(true);
    double w = 0, h = 0;
    fHandler.MeasureText(measure, VString("Print"), w, h, 0);
    measure.DeinitGC(true);
    ASSERT_GT(w, 0);

    ovak::VPointOf<double> size;
    EXPECT_EQ(best(kVI_PushButton, "Print", 0, size), 1);
    EXPECT_DOUBLE_EQ(size.x, w + 8);
    EXPECT_DOUBLE_EQ(size.y, h + 8);
    // A limit of 20 sets the width to 20 in place of w + 8; the limit 0 in the other calls means
    // none.
    EXPECT_EQ(best(kVI_PushButton, "Print", 20, size), 1);
    EXPECT_DOUBLE_EQ(size.x, 20);
    EXPECT_EQ(best(kVI_DropDown, "Print", 0, size), 1);
    EXPECT_DOUBLE_EQ(size.x, w + 16);
    EXPECT_DOUBLE_EQ(size.y, h + 4);
    EXPECT_EQ(best(kVI_Combo, "Print", 0, size), 1);
    EXPECT_DOUBLE_EQ(size.x, w + 24);
    EXPECT_EQ(best(kVI_Stepper, "", 0, size), 1);
    // The stepper's size is fixed and takes nothing from the 55 by 33 rectangle.
    EXPECT_EQ(size.x, 17);
    EXPECT_EQ(size.y, 23);
    EXPECT_EQ(best(kVI_Radio, "", 0, size), 1);
    // Without a title, the circle alone gives the size.
    EXPECT_EQ(size.x, 12);
    EXPECT_EQ(size.y, 12);
    EXPECT_EQ(best(kVI_CheckBox, "Print", 0, size), 1);
    // The text width is rounded up before the 19 for box and gap is added: a width of 27.3 would
    // give 28 + 19 = 47.
    EXPECT_EQ(size.x, std::ceil(w) + 19);
    EXPECT_GE(size.y, 12);
    // A dial has no best size: the result is 0 and the object's own size comes back.
    EXPECT_EQ(best(kVI_Dial, "Print", 0, size), 0);
    EXPECT_EQ(size.x, 55);
    EXPECT_EQ(size.y, 33);
}

TEST_F(PrinterHandler, RectanglesForEditingAndBounds)
{
    struct Case {
        uint16_t kind;
        bool handled;
        // The object spans x 10 to 110. The check box text starts 14 in and the radio text 15 in,
        // and both keep the right edge: 24 + 86 = 25 + 85 = 110. The push button is inset by 2 at
        // the sides and by 4 above and below.
        VRect expected;
    } cases[] = {
        {kVI_CheckBox, true, {24, 20, 86, 20}},
        {kVI_Radio, true, {25, 20, 85, 20}},
        {kVI_PushButton, true, {12, 24, 96, 12}},
        {kVI_Area, false, {}},
    };
    for (const Case& c : cases) {
        VIObj obj;
        Describe(obj, c.kind, VRect{10, 20, 100, 20});
        VRect r;
        EXPECT_EQ(fHandler.GetTextRectForEditInPlace(obj, ovak::VPointOf<double>{0, 0}, r), c.handled) << c.kind;
        if (c.handled) {
            EXPECT_EQ(r.x, c.expected.x);
            EXPECT_EQ(r.y, c.expected.y);
            EXPECT_EQ(r.width, c.expected.width);
            EXPECT_EQ(r.height, c.expected.height);
        }
    }
    VIObj combo;
    Describe(combo, kVI_Combo, VRect{10, 20, 100, 20});
    VRect text;
    fHandler.DoGetComboTERect(combo, text);
    EXPECT_EQ(text.x, 12);
    // The text is inset by 2 on both sides and leaves another 16 free at the right end.
    EXPECT_EQ(text.width, 100 - 4 - 16);
    VIObj button;
    Describe(button, kVI_PushButton, VRect{10, 20, 100, 20}, kVI_FlagEnabled | kVI_FlagDefaultButton);
    VRect bounds;
    fHandler.DoGetBackgroundBounds(button, bounds);
    // A default button needs 5 more on each side for its ring: 10 - 5 = 5 and 100 + 10 = 110.
    EXPECT_EQ(bounds.x, 5);
    EXPECT_EQ(bounds.width, 110);
    // The system border style: solid for fields and lists, none for others.
    VIObj field;
    field.fStyle = 6;
    field.fObjectType = 0;
    EXPECT_EQ(fHandler._TryDrawSystemAppearance(field), 1);
    field.fObjectType = 12;
    EXPECT_EQ(fHandler._TryDrawSystemAppearance(field), -1);
    field.fStyle = 4;
    // Just style 6 is looked up by object type; style 4 comes back unchanged.
    EXPECT_EQ(fHandler._TryDrawSystemAppearance(field), 4);
}

// A sunken rectangle: grey 191 on its top and left, grey 163 on its right
// and bottom; the description's rectangle then shrinks by 1.
TEST_F(PrinterHandler, SunkenAndRaisedRectangles)
{
    VIObj obj;
    Describe(obj, kVI_Rect, VRect{10, 10, 50, 20});
    obj.fStyle = 4;
    const std::string log = Draw(obj);
    // Lines run on pixel positions: the last column is 10 + 50 - 1 = 59 and the last row 10 + 20 -
    // 1 = 29.
    EXPECT_NE(log.find("line 10,29 10,10 color=#BFBFBFFF"), std::string::npos) << log;
    EXPECT_NE(log.find("line 10,10 59,10 color=#BFBFBFFF"), std::string::npos) << log;
    EXPECT_NE(log.find("line 59,10 59,29 color=#A3A3A3FF"), std::string::npos) << log;
    EXPECT_NE(log.find("line 59,29 9,29 color=#A3A3A3FF"), std::string::npos) << log;
    EXPECT_EQ(obj.fVRect.x, 11);
    // One pixel goes on each side: 50 - 2 = 48. What is drawn next with this description lies
    // inside the frame.
    EXPECT_EQ(obj.fVRect.width, 48);

    VIObj raised;
    Describe(raised, kVI_Rect, VRect{10, 10, 50, 20});
    raised.fStyle = 3;
    const std::string up = Draw(raised);
    // Raised swaps the two greys: 163 is now at the left and 191 at the right.
    EXPECT_NE(up.find("line 10,29 10,10 color=#A3A3A3FF"), std::string::npos) << up;
    EXPECT_NE(up.find("line 59,10 59,29 color=#BFBFBFFF"), std::string::npos) << up;

    for (uint16_t kind : {kVI_Rect, kVI_RoundRect, kVI_Oval, kVI_Line}) {
        // A new description for each kind, so that a mark set by one shape cannot pass for the
        // next.
        VIObj odd;
        Describe(odd, kind, VRect{10, 10, 50, 20});
        odd.fStyle = 42;
        (void)Draw(odd);
        EXPECT_EQ(odd.fUnhandledStyle, 1) << kind;
    }
}

TEST_F(PrinterHandler, CheckBoxesRadiosAndButtons)
{
    VIObj mixed;
    Describe(mixed, kVI_CheckBox, VRect{10, 10, 80, 18}, kVI_FlagEnabled | kVI_FlagThreeState);
    mixed.fValue = 2;
    mixed.fTitle = VString("Mixed");
    std::string log = Draw(mixed);
    // The box is 11 wide, centred: (10, 14); the grey square inset 2.
    EXPECT_NE(log.find("fill-rect 12,16,7,7 color=#808080FF"), std::string::npos) << log;
    // The mixed mark is a filled square, so neither diagonal of the checked mark may appear.
    EXPECT_EQ(Count(log, "line "), 0u);

    VIObj on;
    Describe(on, kVI_CheckBox, VRect{10, 10, 80, 18});
    on.fValue = 1;
    log = Draw(on);
    // The box covers 10 to 20 and 14 to 24. The diagonals start 2 inside it, at 12 = 10 + 2 and 16
    // = 14 + 2.
    EXPECT_NE(log.find("line 12,16 20,24"), std::string::npos) << log;
    EXPECT_NE(log.find("line 19,16 11,24"), std::string::npos) << log;

    VIObj radio;
    Describe(radio, kVI_Radio, VRect{10, 10, 80, 18});
    radio.fValue = 1;
    log = Draw(radio);
    // The circle is 12 wide and centred in the height: 10 + (18 - 12) / 2 = 13. The dot is inset
    // by 3, which leaves 12 - 6 = 6.
    EXPECT_NE(log.find("frame-oval 10,13,12,12"), std::string::npos) << log;
    EXPECT_NE(log.find("fill-oval 13,16,6,6 color=#808080FF"), std::string::npos) << log;

    // No focus ring on paper: only the dotted label frame of a focused box.
    VIObj focused;
    Describe(focused, kVI_CheckBox, VRect{10, 10, 80, 18}, kVI_FlagEnabled | kVI_FlagFocus | kVI_FlagFocusRing);
    // The dotted frame goes around the label, so the box needs a title here.
    focused.fTitle = VString("Focus");
    log = Draw(focused);
    EXPECT_EQ(Count(log, "width=3"), 0u);
    EXPECT_EQ(Count(log, "dash="), 1u) << log;

    // A pressed button is filled with the foreground, its title in the
    // background; the default ring is 3 wide, 4 outside.
    VIObj pressed;
    Describe(pressed, kVI_PushButton, VRect{10, 10, 80, 20}, kVI_FlagEnabled | kVI_FlagDefaultButton);
    pressed.fDrawState = 1;
    pressed.fTitle = VString("OK");
    log = Draw(pressed);
    // The ring grows by 4 on each side: 10 - 4 = 6, 80 + 8 = 88 and 20 + 8 = 28; its corner ovals
    // grow from 10 to 14.
    EXPECT_NE(log.find("frame-round-rect 6,6,88,28 oval=14,14"), std::string::npos) << log;
    EXPECT_NE(log.find("fill-round-rect 10,10,80,20 oval=10,10 color=#000000FF"), std::string::npos) << log;
    EXPECT_NE(log.find("text-color #FFFFFFFF"), std::string::npos) << log;
}

TEST_F(PrinterHandler, SteppersAndRangeControls)
{
    // In these draw states the printed stepper must leave no mark at all. The context is kept here
    // and not hidden in Draw, because CountDrawing needs it.
    for (int state : {1, 2, 4, 11}) {
        VIObj stepper;
        Describe(stepper, kVI_Stepper, VRect{10, 10, 15, 22});
        stepper.fDrawState = state;
        ovak::VRecordingGraphicContext gc;
        flattest::DrawInWindow(fHandler, &gc, stepper, 1);
        EXPECT_EQ(flattest::CountDrawing(gc), 0u) << state;
    }
    VIObj upper;
    Describe(upper, kVI_Stepper, VRect{10, 10, 15, 22});
    upper.fDrawState = 5;
    const std::string log = Draw(upper);
    // The height 22 splits into two halves of 11. State 5 fills the upper one black and leaves the
    // lower one, from 10 + 11 = 21, white.
    EXPECT_NE(log.find("fill-rect 10,10,15,11 color=#000000FF"), std::string::npos) << log;
    EXPECT_NE(log.find("fill-rect 10,21,15,11 color=#FFFFFFFF"), std::string::npos) << log;

    VIObj bar;
    Describe(bar, kVI_ProgressBar, VRect{10, 10, 100, 16});
    bar.fTitle = VString("0;100;10;1;0;;0");
    // Range controls take their value from fRealValue, while check boxes and radios use fValue.
    // Half of the range is set, and both blues must then show.
    bar.fRealValue = 50;
    const std::string printed = Draw(bar);
    EXPECT_NE(printed.find("color=#001BB0FF"), std::string::npos) << printed;
    EXPECT_NE(printed.find("color=#C0CAFFFF"), std::string::npos) << printed;
    // The flags 63 make the bar invisible. The range from 5 to 5 has length 0, and for it the test
    // asks no more than that drawing comes to an end.
    for (const char* params : {"0;100;10;1;63;;0", "5;5;1;1;0;;0"}) {
        VIObj odd;
        Describe(odd, kVI_ProgressBar, VRect{10, 10, 100, 16});
        odd.fTitle = VString(params);
        odd.fRealValue = 5;
        ovak::VRecordingGraphicContext gc;
        flattest::DrawInWindow(fHandler, &gc, odd, 1);
        if (std::string(params).find(";63;") != std::string::npos) {
            EXPECT_EQ(flattest::CountDrawing(gc), 0u);
        }
    }
}
