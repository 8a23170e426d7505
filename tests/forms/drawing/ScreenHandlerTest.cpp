// The screen handler: draw states and button draw information of chosen
// descriptions, colours in light and dark, the focus ring exactly when
// asked, bounds from the metric table, appearance changes, scroll bar
// parts, and bad input drawn safely.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "forms/drawing/detail/GCVI_Handler_Printer.h"
#include "forms/drawing/GCVI_Handler_Screen.h"
#include "forms/drawing/VI_InfoBlocks.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/forms/drawing/FlatDrawingSupport.h"

using ovak::V8ZColor;
using ovak::VColor;
using ovak::VRect;

namespace {

// A recording context that says it prints.
class PrintingRecorder : public ovak::VRecordingGraphicContext {
public:
    // The flag is set in the constructor, so the context already says it prints when a test hands
    // it to the handler. The tests below rely on that: they pass it straight to DrawInWindow and
    // set nothing on the object.
    PrintingRecorder() { SetPrinting(true); }
};

// Fixture with a handler of its own for each test, since googletest builds a new fixture object
// every time. The requested appearance is different: it is set through the class, not through
// fHandler, so it outlives the handler and has to be put back by hand.
class ScreenHandler : public testing::Test {
protected:
    void SetUp() override
    {
        // The request for light comes before Init so that the handler starts out light.
        // AppearanceChangesStampOnlyOnARealChange depends on this start: not dark, with a stamp of
        // -1.
        GCVI_Handler_Screen::SetRequestedAppearance(ovak::VString("light"));
        fHandler.Init();
    }
    void TearDown() override
    {
        fHandler.Deinit();
        // Several tests end with dark requested. Without this reset the request would stay in
        // force for whatever runs next in the same process, also for tests that do not use this
        // fixture.
        GCVI_Handler_Screen::SetRequestedAppearance(ovak::VString("light"));
    }
    GCVI_Handler_Screen fHandler;
};

// Fills in only what nearly every case needs. It writes fObjectType = 2 each time, so a test that
// wants another type must assign it after this call, or the value is lost. Draw state, active
// state, value and title keep the defaults of VIObj.
void DescribeObject(VIObj& ioObj, uint16_t inKind, const VRect& inRect, uint16_t inFlags = kVI_FlagEnabled)
{
    ioObj.fKind = inKind;
    ioObj.fFlags = inFlags;
    ioObj.fObjectType = 2;
    ioObj.SetVRect(inRect);
}

// Gives "#RRGGBBAA" with capital digits and the alpha last, the form in which the recording
// context logs colours, so the result can be searched for in a log. Black at alpha 200 becomes
// "#000000C8". The text takes 10 bytes with its end mark, well within the buffer.
std::string Hex(const VColor& inColor)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", inColor.GetRed(), inColor.GetGreen(), inColor.GetBlue(),
                  inColor.GetAlpha());
    return buf;
}

}  // namespace

// Looks are numbers here: 5 answers with the screen handler and 7 with the printer handler, and
// the way back from handler to look gives the same numbers.
TEST_F(ScreenHandler, ManagerBuildsBothHandlersAndAnswersTheirLooks)
{
    // Built for its effect alone: the calls that follow are static and do not name this object, so
    // it has to exist before them and stay until the end of the test.
    VI_Manager manager;
    GCVI_Handler* screen = VI_Manager::GetScreenHandler();
    GCVI_Handler* printer = VI_Manager::GetHandler(7);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(printer, nullptr);
    EXPECT_NE(dynamic_cast<GCVI_Handler_Screen*>(screen), nullptr);
    EXPECT_NE(dynamic_cast<GCVI_Handler_Printer*>(printer), nullptr);
    EXPECT_EQ(VI_Manager::GetHandler(5), screen);
    // No handler at all counts as the screen look.
    EXPECT_EQ(VI_Manager::GetLookFromHandler(nullptr), 5);
    EXPECT_EQ(VI_Manager::GetLookFromHandler(printer), 7);
    // Init ran on both: the set-up filled the members and settings.
    EXPECT_EQ(static_cast<GCVI_Handler_Screen*>(screen)->fPushButtonHeight, 20);
    EXPECT_EQ(static_cast<GCVI_Handler_Printer*>(printer)->GetDarkGrey(), VColor(0xA3, 0xA3, 0xA3));
}

// Pins the sizes that Init takes over, both the members of the handler and the Theme values that
// are read without it. Other tests calculate with these numbers, such as the 16 wide arrows of the
// scroll bar and the focus outset of 4, so a change here moves their expected values too.
TEST_F(ScreenHandler, SetUpTakesTheMetricTable)
{
    EXPECT_EQ(fHandler.fScrollBarWidth, vitheme::GetScrollBarSize());
    EXPECT_EQ(fHandler.fScrollBarWidth, 16);
    EXPECT_EQ(fHandler.fFocusRectOutset, 4);
    EXPECT_EQ(fHandler.fImageWellThickness, 4);
    EXPECT_EQ(fHandler.fSmallPushButtonHeight, 17);
    EXPECT_EQ(fHandler.fMiniPushButtonHeight, 14);
    EXPECT_EQ(fHandler.fComboHeight, 23);
    EXPECT_EQ(fHandler.fSmallComboHeight, 20);
    EXPECT_EQ(ThemeLargeTabHeight, 22);
    EXPECT_EQ(ThemeLargeTabContentHeight, 20);
    EXPECT_EQ(ThemeSmallTabContentHeight, 17);
    EXPECT_EQ(ThemeMiniTabContentHeight, 15);
    EXPECT_EQ(ThemeMetricHSliderHeight, 22);
    EXPECT_EQ(ThemeMetricMiniVSliderWidth, 15);
    EXPECT_EQ(ThemeMetricNormalProgressBarThickness, 14);
    // 77 is only a marker. A metric that is not in the table must return false and leave the
    // output as it was, so a caller can put a default there beforehand.
    int32_t unknown = 77;
    EXPECT_FALSE(vitheme::GetThemeMetric(9999, unknown));
    EXPECT_EQ(unknown, 77);
}

// The cases fix an order of precedence. Disabled comes first and gives 8 or 7 depending on the
// window; then an inactive window gives 0, even for a pressed button; only after that do the kind
// of object and its own draw state count.
TEST_F(ScreenHandler, DrawStates)
{
    struct Case {
        const char* what;
        uint16_t kind;
        int8_t objectType;
        uint16_t flags;
        int window;   // 1 active, 2 inactive
        // Input and result use different scales. For an enabled push button in an active window, 0
        // and 3 become 1, 1 becomes 2, and 9 becomes 7; a stepper turns 5 into 2 and 8 into 3.
        int drawState;
        int expected;
    } cases[] = {
        {"disabled, inactive window", kVI_PushButton, 2, 0, 2, 0, 8},
        {"disabled, active window", kVI_PushButton, 2, 0, 1, 0, 7},
        {"enabled, inactive window, pressed", kVI_PushButton, 2, kVI_FlagEnabled, 2, 1, 0},
        {"stepper upper half", kVI_Stepper, 2, kVI_FlagEnabled, 1, 5, 2},
        {"stepper lower half", kVI_Stepper, 2, kVI_FlagEnabled, 1, 8, 3},
        {"stepper otherwise", kVI_Stepper, 2, kVI_FlagEnabled, 1, 1, 1},
        {"enterable field", kVI_Area, 0, kVI_FlagEnabled | kVI_FlagEnterable, 1, 0, 1},
        {"field not enterable", kVI_Area, 0, kVI_FlagEnabled, 1, 0, 7},
        {"variable", kVI_Area, 1, kVI_FlagEnabled | kVI_FlagEnterable, 1, 0, 7},
        {"button up", kVI_PushButton, 2, kVI_FlagEnabled, 1, 0, 1},
        {"button pressed", kVI_PushButton, 2, kVI_FlagEnabled, 1, 1, 2},
        {"button state 3", kVI_PushButton, 2, kVI_FlagEnabled, 1, 3, 1},
        {"button state 9", kVI_PushButton, 2, kVI_FlagEnabled, 1, 9, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VIObj obj;
        DescribeObject(obj, c.kind, VRect{0, 0, 80, 20}, c.flags);
        // Replaces the type 2 that DescribeObject has just written, so the order of these two
        // statements matters. The type decides the field cases: type 0 with the enterable flag
        // gives 1, while type 1 with the same flags gives 7.
        obj.fObjectType = c.objectType;
        obj.fDrawState = c.drawState;
        obj.fActiveState = c.window;
        EXPECT_EQ(fHandler._GetDrawState(obj), c.expected);
    }
}

// The sizes sit on both sides of each limit. A push button is kind 27 at 16 high, 26 from 17,
// still 25 at 22, and 9 at 23. A drop-down changes by width: up to 23 it is an arrow button with
// adornment 256, at 24 a pop-up whose kind follows the height. A stepper needs both sides: 12 wide
// is kind 21 at 24 high but 22 at 20 high.
TEST_F(ScreenHandler, ButtonKindsBySize)
{
    struct Case {
        short kind;
        VRect rect;
        uint16_t themeKind;
        uint32_t adornment;
    } cases[] = {
        {kVI_PushButton, {0, 0, 80, 16}, 27, 0},   {kVI_PushButton, {0, 0, 80, 17}, 26, 0},
        {kVI_PushButton, {0, 0, 80, 22}, 25, 0},   {kVI_PushButton, {0, 0, 80, 23}, 9, 0},
        {kVI_Radio, {0, 0, 80, 11}, 20, 0},        {kVI_Radio, {0, 0, 80, 15}, 14, 0},
        {kVI_Radio, {0, 0, 80, 16}, 2, 0},         {kVI_CheckBox, {0, 0, 80, 15}, 19, 0},
        {kVI_CheckBox, {0, 0, 80, 16}, 13, 0},     {kVI_CheckBox, {0, 0, 80, 17}, 1, 0},
        {kVI_DropDown, {0, 0, 23, 20}, 4, 256},    {kVI_DropDown, {0, 0, 16, 20}, 24, 256},
        {kVI_DropDown, {0, 0, 20, 20}, 23, 256},   {kVI_DropDown, {0, 0, 24, 20}, 28, 0},
        {kVI_DropDown, {0, 0, 24, 16}, 30, 0},     {kVI_DropDown, {0, 0, 24, 24}, 5, 0},
        {kVI_Combo, {0, 0, 90, 15}, 18, 0},        {kVI_Combo, {0, 0, 90, 20}, 17, 0},
        {kVI_Combo, {0, 0, 90, 23}, 16, 0},        {kVI_Combo, {0, 0, 90, 24}, 5, 0},
        {kVI_Stepper, {0, 0, 14, 24}, 7, 0},       {kVI_Stepper, {0, 0, 12, 24}, 21, 0},
        {kVI_Stepper, {0, 0, 11, 24}, 22, 0},      {kVI_Stepper, {0, 0, 12, 20}, 22, 0},
        {kVI_Stepper, {0, 0, 13, 20}, 21, 0},      {kVI_Stepper, {0, 0, 20, 17}, 22, 0},
        {kVI_Bevel, {0, 0, 50, 50}, 3, 0},         {kVI_ButtonGrid, {0, 0, 50, 50}, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.rect.width) + "x" + std::to_string(c.rect.height));
        VI_ButtonDrawInfo info;
        VRect rect = c.rect;
        ASSERT_TRUE(fHandler._GetInf(c.kind, &rect, info));
        EXPECT_EQ(info.kind, c.themeKind);
        EXPECT_EQ(info.adornment, c.adornment);
    }
    VI_ButtonDrawInfo info;
    // Without a rectangle there is no size to choose by, and a push button gets kind 25, the same
    // as at 22 high.
    EXPECT_TRUE(fHandler._GetInf(kVI_PushButton, nullptr, info));
    EXPECT_EQ(info.kind, 25);
    EXPECT_FALSE(fHandler._GetInf(kVI_Line, nullptr, info));
    // info still held 25 from the call before, so this shows that a failed lookup overwrites the
    // kind with 0xFFFF and does not leave an old one behind.
    EXPECT_EQ(info.kind, 0xFFFF);
    EXPECT_FALSE(fHandler._GetInf(99, nullptr, info));
}

// This form of _GetInf starts from a whole object and joins three things: the theme kind by size,
// the state as in DrawStates, and the value with its adornments. The focus flag adds 4. The
// default button adds 1 only while it is enabled and up; pressed or disabled it gets 0. A bevel
// reports value 0 although the object holds 1.
TEST_F(ScreenHandler, DrawInformationOfDescriptions)
{
    struct Case {
        const char* what;
        uint16_t kind;
        uint16_t flags;
        int drawState;
        int value;
        uint16_t themeKind;
        int state;
        int infoValue;
        uint32_t adornment;
    } cases[] = {
        {"check box on", kVI_CheckBox, kVI_FlagEnabled, 0, 1, 1, 1, 1, 0},
        {"check box mixed, focused", kVI_CheckBox, kVI_FlagEnabled | kVI_FlagFocusRing, 0, 2, 1, 1, 2, 4},
        {"radio off, disabled", kVI_Radio, 0, 0, 0, 2, 7, 0, 0},
        {"default button", kVI_PushButton, kVI_FlagEnabled | kVI_FlagDefaultButton, 0, 0, 25, 1, 0, 1},
        {"default button held down", kVI_PushButton, kVI_FlagEnabled | kVI_FlagDefaultButton, 1, 0, 25, 2, 0, 0},
        {"disabled default button", kVI_PushButton, kVI_FlagDefaultButton, 0, 0, 25, 7, 0, 0},
        {"bevel", kVI_Bevel, kVI_FlagEnabled, 0, 1, 3, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VIObj obj;
        // At 20 high the kinds come out as the regular ones of ButtonKindsBySize: 1 for the check
        // box, 2 for the radio button and 25 for the push button. Another height would change the
        // expected themeKind.
        DescribeObject(obj, c.kind, VRect{0, 0, 90, 20}, c.flags);
        obj.fActiveState = 1;
        obj.fDrawState = c.drawState;
        obj.fValue = c.value;
        VI_ButtonDrawInfo info;
        ASSERT_TRUE(fHandler._GetInf(obj, info));
        EXPECT_EQ(info.kind, c.themeKind);
        EXPECT_EQ(info.state, c.state);
        EXPECT_EQ(info.value, c.infoValue);
        EXPECT_EQ(info.adornment, c.adornment);
    }
    VIObj line;
    DescribeObject(line, kVI_Line, VRect{0, 0, 90, 1});
    VI_ButtonDrawInfo info;
    EXPECT_FALSE(fHandler._GetInf(line, info));
}

TEST_F(ScreenHandler, AutomaticColoursLightAndDark)
{
    struct Case {
        int kind;
        vitheme::ESystemColor name;
    } named[] = {
        {-1, vitheme::ESystemColor::kTextColor},
        {-2, vitheme::ESystemColor::kTextBackgroundColor},
        {-3, vitheme::ESystemColor::kSecondaryLabelColor},
        {-7, vitheme::ESystemColor::kSelectedTextBackgroundColor},
        {-10, vitheme::ESystemColor::kSelectedMenuItemTextColor},
        {-13, vitheme::ESystemColor::kSelectedContentBackgroundColor},
        {-61, vitheme::ESystemColor::kDisabledControlTextColor},
    };
    for (bool dark : {false, true}) {
        GCVI_Handler_Screen::SetRequestedAppearance(ovak::VString(dark ? "dark" : "light"));
        // The request is shared by the class, and this call makes the handler take it up. The
        // assertion after it stops the test if that failed, because the expected colours are
        // looked up with dark and not with the handler's own mode.
        fHandler.DoSystemAppearanceChanged();
        ASSERT_EQ(fHandler.IsDarkMode(), dark);
        for (const Case& c : named) {
            SCOPED_TRACE(std::to_string(c.kind) + (dark ? " dark" : " light"));
            VColor color;
            ASSERT_TRUE(fHandler.DoResolveAutomaticColor(c.kind, color, kAutoStyleSheet_None));
            EXPECT_EQ(color, vitheme::GetSystemColor(c.name, dark));
        }
        VColor color;
        // Kind -5 is one fixed grey, the same in light and in dark, unlike the named colours
        // above.
        ASSERT_TRUE(fHandler.DoResolveAutomaticColor(-5, color, kAutoStyleSheet_None));
        EXPECT_EQ(color, VColor(0xDD, 0xDD, 0xDD));
        // -11 is made opaque: over white in light, over black in dark.
        ASSERT_TRUE(fHandler.DoResolveAutomaticColor(-11, color, kAutoStyleSheet_None));
        EXPECT_EQ(color.GetAlpha(), 255);
        // Truncated: 25/255 of black over white leaves 229.99.
        EXPECT_EQ(color, dark ? VColor(63, 63, 63) : VColor(229, 229, 229));
        // A fully transparent colour is still a valid answer, so the call returns true. Kinds 0
        // and -99 are not automatic colours and return false, which is how a caller tells the two
        // apart.
        ASSERT_TRUE(fHandler.DoResolveAutomaticColor(-16, color, kAutoStyleSheet_None));
        EXPECT_EQ(color.GetAlpha(), 0);
        EXPECT_FALSE(fHandler.DoResolveAutomaticColor(0, color, kAutoStyleSheet_None));
        EXPECT_FALSE(fHandler.DoResolveAutomaticColor(-99, color, kAutoStyleSheet_None));
    }
}

TEST_F(ScreenHandler, ColoursOfControls)
{
    struct Case {
        const char* what;
        uint16_t kind;
        int8_t objectType;
        uint16_t flags;
        int drawState;
        bool printing;
        std::string fore, back;
    } cases[] = {
        // Text colours are made opaque over the background: control text
        // (black at 216/255) over the window (236) gives 36, over the control
        // background (255) 38; disabled text (63/255) over the window 177.
        {"check box", kVI_CheckBox, 4, kVI_FlagEnabled, 0, false, "#242424FF", "#ECECECFF"},
        {"disabled check box", kVI_CheckBox, 4, 0, 0, false, "#B1B1B1FF", "#ECECECFF"},
        {"pressed button", kVI_PushButton, 2, kVI_FlagEnabled, 1, false, "#FFFFFFFF", "#ECECECFF"},
        {"tall button", kVI_PushButton, 2, kVI_FlagEnabled, 1, false, "#242424FF", "#ECECECFF"},
        {"field", kVI_Area, 0, kVI_FlagEnabled, 0, false, "#FFFFFFFF", "#FFFFFFFF"},
        {"line", kVI_Line, 0, 0, 0, false, "#262626FF", "#FFFFFFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VIObj obj;
        // The height is what separates the two pressed buttons. At 20 high the button is kind 25
        // and its pressed title turns white; at 30 it is beyond the 22 where that kind ends, and
        // the title keeps the normal control text colour.
        DescribeObject(obj, c.kind, VRect{0, 0, 90, std::string(c.what) == "tall button" ? 30.0 : 20.0}, c.flags);
        obj.fObjectType = c.objectType;
        obj.fDrawState = c.drawState;
        obj.fActiveState = 1;
        VColor fore, back;
        fHandler.DoGetCol(obj, fore, back);
        // Only the background of the field is compared; the foreground in its row of the table
        // plays no part.
        if (std::string(c.what) != "field") {
            EXPECT_EQ(Hex(fore), c.fore);
        }
        EXPECT_EQ(Hex(back), c.back);
    }
    // An explicit foreground of a disabled button is replaced; of a line kept.
    VIObj explicitFore;
    // Flags of 0 make the button disabled, so the red set below gives way to the disabled text
    // colour, the same #B1B1B1 as for the disabled check box.
    DescribeObject(explicitFore, kVI_PushButton, VRect{0, 0, 90, 20}, 0);
    explicitFore.fActiveState = 1;
    explicitFore.fForeColor = V8ZColor(VColor(200, 0, 0), 0);
    VColor fore, back;
    fHandler.DoGetCol(explicitFore, fore, back);
    EXPECT_EQ(Hex(fore), "#B1B1B1FF");
    // Only the kind changes: the object is still disabled and still red, so the difference in the
    // result comes from the kind alone.
    explicitFore.fKind = kVI_Line;
    fHandler.DoGetCol(explicitFore, fore, back);
    EXPECT_EQ(fore, VColor(200, 0, 0));

    // A dark field: the dark area colour behind, except when printed.
    GCVI_Handler_Screen::SetRequestedAppearance(ovak::VString("dark"));
    fHandler.DoSystemAppearanceChanged();
    VIObj field;
    DescribeObject(field, kVI_Area, VRect{0, 0, 90, 20});
    field.fObjectType = 0;
    field.fActiveState = 1;
    fHandler.DoGetCol(field, fore, back);
    // The dark field background comes back with its alpha of 0x1A, not made opaque as the text
    // colours are.
    EXPECT_EQ(Hex(back), "#3B3B3B1A");
    // Here the object itself is marked as printing while the handler stays dark. The white result
    // shows that printing wins over the appearance.
    field.SetPrinting(true);
    fHandler.DoGetCol(field, fore, back);
    EXPECT_EQ(back, VColor(255, 255, 255));
}

// Checks the blend (colour - background) * alpha + background for each channel, cut off and not
// rounded. An opaque colour comes back unchanged. Without a background the blend is over white in
// light and over black in dark.
TEST_F(ScreenHandler, OpaqueConversion)
{
    const VColor half(0, 0, 0, 128);
    EXPECT_EQ(fHandler._ConvertAlphaToColor(VColor(10, 20, 30), nullptr), VColor(10, 20, 30));
    // (0 - 255) * 128/255 + 255 = 126.99..., truncated.
    EXPECT_EQ(fHandler._ConvertAlphaToColor(half, nullptr), VColor(126, 126, 126));
    const VColor back(100, 0, 200);
    // Each channel is blended with its own background: 100 * 127 / 255 = 49.8 gives 49, 0 stays 0,
    // and 200 * 127 / 255 = 99.6 gives 99.
    EXPECT_EQ(fHandler._ConvertAlphaToColor(half, &back), VColor(49, 0, 99));
    GCVI_Handler_Screen::SetRequestedAppearance(ovak::VString("dark"));
    fHandler.DoSystemAppearanceChanged();
    // Dark: f = (1 - a) * 0.12 + a over the background scaled by its own factor.
    const VColor white(255, 255, 255, 128);
    // With no background given, dark blends plainly over black and the factor of 0.12 does not
    // come in: 255 * 128 / 255 = 128.
    EXPECT_EQ(fHandler._ConvertAlphaToColor(white, nullptr), VColor(128, 128, 128));
    const VColor translucentBack(100, 100, 100, 0);
    const VColor converted = fHandler._ConvertAlphaToColor(white, &translucentBack);
    // g = 0.12: base 12; f = 0.5627...: (255 - 12) * f + 12 = 148.
    EXPECT_EQ(converted, VColor(148, 148, 148));
}

// The stamp is -1 until the appearance really changes. Being told of a change while the requested
// appearance is still the current one must leave it alone, so the test makes that call both before
// and after the switch to dark.
TEST_F(ScreenHandler, AppearanceChangesStampOnlyOnARealChange)
{
    EXPECT_EQ(fHandler.GetStampAppearance(), -1);
    EXPECT_FALSE(fHandler.IsDarkMode());
    fHandler.DoSystemAppearanceChanged();   // nothing changed
    EXPECT_EQ(fHandler.GetStampAppearance(), -1);
    GCVI_Handler_Screen::SetRequestedAppearance(ovak::VString("dark"));
    fHandler.DoSystemAppearanceChanged();
    EXPECT_TRUE(fHandler.IsDarkMode());
    EXPECT_EQ(fHandler.GetStampAppearance(), 0);
    fHandler.DoSystemAppearanceChanged();
    EXPECT_EQ(fHandler.GetStampAppearance(), 0);
    EXPECT_EQ(fHandler.GetFocusRingColor().GetAlpha(), 150);
    GCVI_Handler_Screen::SetRequestedAppearance(ovak::VString("light"));
    // UpdateWanted takes up the new request as well, without a call to DoSystemAppearanceChanged.
    fHandler.UpdateWanted();
    EXPECT_FALSE(fHandler.IsDarkMode());
    EXPECT_EQ(fHandler.GetStampAppearance(), 0);
}

// The focus ring (the only stroke of width 3 in the focus colour) is drawn
// exactly when the description asks for it, and never when printed.
TEST_F(ScreenHandler, FocusRingExactlyWhenAsked)
{
    // Built once, while the handler is light, and valid for all cases because the appearance does
    // not change in this test. The text must match the log in order and spacing, colour first and
    // then width.
    const std::string ring = "color=" + Hex(fHandler.GetFocusRingColor()) + " width=3";
    struct Case {
        uint16_t kind;
        int8_t objectType;
        uint16_t style;
    } cases[] = {
        {kVI_PushButton, 2, 0}, {kVI_CheckBox, 4, 0}, {kVI_Radio, 3, 0},
        {kVI_Combo, 25, 0},     {kVI_Area, 0, 6},     {kVI_Area, 23, 6},
    };
    for (const Case& c : cases) {
        for (int variant = 0; variant < 3; ++variant) {
            SCOPED_TRACE(std::to_string(c.kind) + " variant " + std::to_string(variant));
            // Variant 0 has no focus flag, 1 has it, and 2 has it and also draws on paper.
            const bool focused = variant != 0, printing = variant == 2;
            ovak::VRecordingGraphicContext gc;
            VIObj obj;
            DescribeObject(obj, c.kind, VRect{10, 10, 120, 20},
                           uint16_t(kVI_FlagEnabled | kVI_FlagEnterable | (focused ? kVI_FlagFocusRing : 0)));
            obj.fObjectType = c.objectType;
            obj.fStyle = c.style;
            obj.fTitle = ovak::VString("Title");
            flattest::DrawInWindow(fHandler, &gc, obj, 1);
            if (printing) {
                // A second object with its own context, so nothing from the screen drawing above
                // carries over. It has the focus flag set, which means that a missing ring can
                // only be due to printing.
                PrintingRecorder paper;
                VIObj printed;
                DescribeObject(printed, c.kind, VRect{10, 10, 120, 20},
                               uint16_t(kVI_FlagEnabled | kVI_FlagEnterable | kVI_FlagFocusRing));
                printed.fObjectType = c.objectType;
                printed.fStyle = c.style;
                flattest::DrawInWindow(fHandler, &paper, printed, 1);
                EXPECT_EQ(flattest::LinesWith(paper, ring).size(), 0u) << paper.GetLog();
                continue;
            }
            const size_t rings = flattest::LinesWith(gc, ring).size();
            // Areas must show at least one stroke like the ring, the other kinds exactly one.
            if (focused && !printing && c.kind != kVI_Area) {
                EXPECT_EQ(rings, 1u) << gc.GetLog();
            } else if (focused && !printing) {
                EXPECT_GE(rings, 1u) << gc.GetLog();
            } else if (!printing) {
                EXPECT_EQ(rings, 0u) << gc.GetLog();
            }
            // Keeps the checks for no ring meaningful: a handler that drew nothing at all would
            // pass them too.
            EXPECT_GT(flattest::CountDrawing(gc), 0u);
        }
    }
}

TEST_F(ScreenHandler, FocusRingIsNotPrintedOnButtons)
{
    PrintingRecorder gc;
    VIObj obj;
    DescribeObject(obj, kVI_PushButton, VRect{10, 10, 120, 20}, kVI_FlagEnabled | kVI_FlagFocusRing);
    // Dark is needed for the test to prove anything. In light, the light face colour would be in
    // the log whether or not the handler treats printing differently.
    GCVI_Handler_Screen::SetRequestedAppearance(ovak::VString("dark"));
    fHandler.DoSystemAppearanceChanged();
    flattest::DrawInWindow(fHandler, &gc, obj, 1);
    // Printed in the light palette: the light face colour, never the dark one.
    EXPECT_FALSE(flattest::LinesWith(gc, "color=#FCFCFCFF").empty()) << gc.GetLog();
    EXPECT_TRUE(flattest::LinesWith(gc, "color=#656565FF").empty()) << gc.GetLog();
}

// Background bounds grow to the natural size of the table, half the
// difference on each side, and by 2 with the focus adornment.
TEST_F(ScreenHandler, BackgroundBoundsFollowTheTable)
{
    double w = 0, h = 0;
    ASSERT_TRUE(vitheme::GetNaturalCellSize(13, w, h));   // regular radio button
    struct Case {
        const char* what;
        uint16_t kind;
        VRect rect;
        uint16_t flags;
        VRect expected;
    } cases[] = {
        // A radio 16 high: natural height 18, one more above and below.
        {"short radio", kVI_Radio, {10, 10, 80, 16}, kVI_FlagEnabled, {10, 9, 80, 18}},
        // A titled check box taller than natural keeps its bounds.
        {"tall check box", kVI_CheckBox, {10, 10, 80, 30}, kVI_FlagEnabled, {10, 10, 80, 30}},
        // A small check box (16) whose natural height (16) equals its own.
        {"small check box", kVI_CheckBox, {10, 10, 80, 16}, kVI_FlagEnabled, {10, 10, 80, 16}},
        // A push button 20 high: the natural 21 rounds down to no growth.
        {"push button", kVI_PushButton, {10, 10, 80, 20}, kVI_FlagEnabled, {10, 10, 80, 20}},
        {"focused push button", kVI_PushButton, {10, 10, 80, 20}, kVI_FlagEnabled | kVI_FlagFocusRing,
         {8, 8, 84, 24}},
        // A stepper 10 x 15: mini (kind 22), natural 11 x 15.
        {"mini stepper", kVI_Stepper, {10, 10, 9, 15}, kVI_FlagEnabled, {9, 10, 11, 15}},
        {"tab control", kVI_TabControl, {10, 10, 80, 60}, kVI_FlagEnabled, {5, 5, 90, 70}},
        {"progress bar", kVI_ProgressBar, {10, 10, 100, 20}, kVI_FlagEnabled, {6, 6, 108, 28}},
        {"chasing arrows", kVI_ProgressBar, {10, 10, 32, 32}, kVI_FlagEnabled, {10, 10, 32, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VIObj obj;
        DescribeObject(obj, c.kind, c.rect, c.flags);
        obj.fActiveState = 1;
        VRect bounds;
        // Two kinds of growth show in the table. Natural sizes are centred: a stepper 9 wide with
        // a natural 11 gets 1 on each side, so x goes from 10 to 9. Others grow by a fixed margin:
        // a tab control by 5 on each side (80 to 90 wide), a progress bar by 4 (100 to 108).
        fHandler.DoGetBackgroundBounds(obj, bounds);
        EXPECT_EQ(bounds.x, c.expected.x);
        EXPECT_EQ(bounds.y, c.expected.y);
        EXPECT_EQ(bounds.width, c.expected.width);
        EXPECT_EQ(bounds.height, c.expected.height);
    }
    // The short radio button rests on this height: (18 - 16) / 2 = 1, which moves its top from 10
    // to 9.
    EXPECT_EQ(h, 18);
    VIObj picture;
    DescribeObject(picture, kVI_Area, VRect{10, 10, 50, 50}, kVI_FlagEnabled | kVI_FlagFocusRing);
    // A focused field of type 0 with value kind 3 grows by more than the ring's outset of 4:
    // another 4 is added on each side, so x is 10 - 8 = 2 and the width 50 + 16 = 66.
    picture.fObjectType = 0;
    picture.fValueKind = 3;
    VRect bounds;
    fHandler.DoGetBackgroundBounds(picture, bounds);
    EXPECT_EQ(bounds.x, 10 - 4 - 4);
    EXPECT_EQ(bounds.width, 50 + 16);
}

// Kinds, styles and rectangles the handler does not draw: nothing, or the
// unhandled mark where the shape objects draw themselves; never a crash.
TEST_F(ScreenHandler, BadInputDrawsNothingOrMarksTheStyle)
{
    // 26 lies just above the highest kind that the loop further down goes through, and 0xFFFF is
    // the largest value the field can hold.
    for (uint16_t kind : {uint16_t(26), uint16_t(99), uint16_t(0xFFFF)}) {
        ovak::VRecordingGraphicContext gc;
        VIObj obj;
        DescribeObject(obj, kind, VRect{0, 0, 50, 20});
        flattest::DrawInWindow(fHandler, &gc, obj, 1);
        EXPECT_EQ(flattest::CountDrawing(gc), 0u) << kind << gc.GetLog();
    }
    for (uint16_t kind : {kVI_Oval, kVI_RoundRect, kVI_Line}) {
        ovak::VRecordingGraphicContext gc;
        VIObj obj;
        DescribeObject(obj, kind, VRect{0, 0, 50, 20});
        obj.fStyle = 77;
        flattest::DrawInWindow(fHandler, &gc, obj, 1);
        // An unknown style is not passed over in silence: the handler sets this mark on the object
        // and draws nothing, so the caller can see that the style was not handled.
        EXPECT_EQ(obj.fUnhandledStyle, 1) << kind;
        EXPECT_EQ(flattest::CountDrawing(gc), 0u) << kind;
    }
    // An empty rectangle, one with negative sides and one far too large for any form. For the
    // kinds that are checked, all three must draw nothing, the huge one as well.
    const VRect bad[] = {{0, 0, 0, 0}, {10, 10, -30, -5}, {0, 0, 1e9, 1e9}};
    for (const VRect& r : bad) {
        for (uint16_t kind = 0; kind <= 25; ++kind) {
            ovak::VRecordingGraphicContext gc;
            VIObj obj;
            DescribeObject(obj, kind, r);
            obj.fTitle = ovak::VString("x");
            flattest::DrawInWindow(fHandler, &gc, obj, 1);
            // The kinds listed here may draw something even in such rectangles. For them the test
            // asks only that the call returns.
            if (kind != kVI_Line && kind != kVI_Splitter && kind != kVI_Dial && kind != kVI_Bevel &&
                kind != kVI_Inversable && kind != kVI_RadioPicture) {
                EXPECT_EQ(flattest::CountDrawing(gc), 0u) << kind << " " << r.width;
            }
        }
    }
}

TEST_F(ScreenHandler, LongTitlesAndOddRangesDrawSafely)
{
    ovak::VImageGraphicContext image(200, 40);
    // 100,000 letters in a button 190 wide, drawn into real pixels, so the title has to get
    // through measuring and shortening and not just into a log.
    const std::string longTitle(100000, 'W');
    for (uint16_t kind : {kVI_PushButton, kVI_CheckBox, kVI_Radio, kVI_DropDown, kVI_Combo, kVI_GroupBox}) {
        VIObj obj;
        DescribeObject(obj, kind, VRect{2, 2, 190, 30});
        obj.fTitle = ovak::VString(longTitle.c_str());
        flattest::DrawInWindow(fHandler, &image, obj, 1);
    }
    // The first and the last range are empty, with the minimum equal to the maximum, so a bar that
    // divides by maximum - minimum would divide by zero.
    for (const char* format : {"5;5;1;1;0;0", "0;100;1;1;0;63", "0;0;0;0;0;0"}) {
        ovak::VRecordingGraphicContext gc;
        VIObj obj;
        DescribeObject(obj, kVI_ProgressBar, VRect{2, 2, 150, 16});
        obj.fFormat = ovak::VString(format);
        obj.fTitle = obj.fFormat;
        flattest::DrawInWindow(fHandler, &gc, obj, 1);
    }
    // Button grids saturate their columns and rows.
    ovak::VRecordingGraphicContext grid;
    VIObj obj;
    DescribeObject(obj, kVI_ButtonGrid, VRect{0, 0, 60, 60});
    obj.fFormat = ovak::VString("99999999;3");
    obj.fTitle = obj.fFormat;
    // Too large for 16 bits (at most 65535), next to a column count that is far out of range as
    // well.
    obj.fValue = 70000;
    flattest::DrawInWindow(fHandler, &grid, obj, 1);
    // There is nothing to compare in this test: it passes when all the drawing calls return.
    SUCCEED();
}

// The knob stands at the value's place over maximum - minimum - page; the
// click parts are 3-7, and the tracker pages and drags within minimum ...
// maximum - page.
TEST_F(ScreenHandler, ScrollBarKnobClickPartsAndTracking)
{
    // 200 x 16: arrows of 16 at both ends, a track of 168, a knob of
    // 168 * 10 / 100 = 16, moving over 152 for the span 100 - 10 = 90.
    struct Case {
        double value;
        double knobX;
    } cases[] = {{0, 16}, {45, 16 + 76}, {90, 16 + 152}, {500, 16 + 152}, {-20, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ovak::VRecordingGraphicContext gc;
        VIObj obj;
        DescribeObject(obj, kVI_ScrollBar, VRect{0, 0, 200, 16});
        // The parameters begin with the minimum, the maximum and the step of the arrows. The fifth
        // is the page that sets the size of the knob, as the case further down shows by raising it
        // to 100.
        obj.fTitle = ovak::VString("0;100;1;10;10;0");
        obj.fRealValue = c.value;
        flattest::DrawInWindow(fHandler, &gc, obj, 1);
        // The knob is drawn 2 inside its 16 x 16 place, hence 12 x 12. For the value 45 the place
        // starts at 16 + 152 * 45 / 90 = 92 and the log shows 94. Values outside the span are held
        // at its ends: 500 stands where 90 does, -20 where 0 does.
        const std::string knob = "fill-round-rect " + std::to_string(int(c.knobX) + 2) + ",2,12,12";
        EXPECT_EQ(flattest::LinesWith(gc, knob).size(), 1u) << gc.GetLog();
        VRect part;
        // The point is the middle of the knob. The rectangle handed back is the whole place of the
        // knob, without the inset of 2 used in drawing.
        EXPECT_EQ(fHandler.GetClickPart(obj, ovak::VPoint{c.knobX + 8, 8}, &part), 7);
        EXPECT_EQ(part.x, c.knobX);
    }
    VIObj obj;
    DescribeObject(obj, kVI_ScrollBar, VRect{0, 0, 200, 16});
    obj.fTitle = ovak::VString("0;100;1;10;10;0");
    obj.fRealValue = 45;
    // At 45 the knob covers 92 to 108. So 5 hits the first arrow, 195 the last one, 40 the track
    // before the knob and 150 the track after it, while a point at y = 30 is below the bar and
    // hits nothing. The rectangle may be null when only the part is wanted.
    EXPECT_EQ(fHandler.GetClickPart(obj, ovak::VPoint{5, 8}, nullptr), 3);
    EXPECT_EQ(fHandler.GetClickPart(obj, ovak::VPoint{195, 8}, nullptr), 4);
    EXPECT_EQ(fHandler.GetClickPart(obj, ovak::VPoint{40, 8}, nullptr), 5);
    EXPECT_EQ(fHandler.GetClickPart(obj, ovak::VPoint{150, 8}, nullptr), 6);
    EXPECT_EQ(fHandler.GetClickPart(obj, ovak::VPoint{100, 30}, nullptr), 0);

    const ovak::VPoint at{100, 8};
    // Tracking starts from the value passed last, not from the one in the object: the object holds
    // 45 throughout, yet 3 pages back to 0 and 85 pages on to 90. Arrows and track ignore
    // movement, so both points are the same here.
    EXPECT_EQ(fHandler.TrackScrollBar(obj, 5, at, at, 45), 35);
    EXPECT_EQ(fHandler.TrackScrollBar(obj, 6, at, at, 45), 55);
    EXPECT_EQ(fHandler.TrackScrollBar(obj, 5, at, at, 3), 0);
    EXPECT_EQ(fHandler.TrackScrollBar(obj, 6, at, at, 85), 90);
    EXPECT_EQ(fHandler.TrackScrollBar(obj, 3, at, at, 45), 44);
    EXPECT_EQ(fHandler.TrackScrollBar(obj, 4, at, at, 90), 90);
    // Dragging the thumb by 76 pixels moves half the span.
    EXPECT_EQ(fHandler.TrackScrollBar(obj, 7, at, ovak::VPoint{176, 8}, 0), 45);
    // A drag far beyond either end stops at 90 or 0, so the value cannot leave the span even when
    // the pointer leaves the bar.
    EXPECT_EQ(fHandler.TrackScrollBar(obj, 7, at, ovak::VPoint{900, 8}, 0), 90);
    EXPECT_EQ(fHandler.TrackScrollBar(obj, 7, at, ovak::VPoint{-900, 8}, 45), 0);
    // A page as large as the range: nothing to scroll, no division by zero.
    VIObj full;
    DescribeObject(full, kVI_ScrollBar, VRect{0, 0, 200, 16});
    full.fTitle = ovak::VString("0;100;1;10;100;0");
    EXPECT_EQ(fHandler.TrackScrollBar(full, 7, at, ovak::VPoint{150, 8}, 0), 0);
    VIObj empty;
    DescribeObject(empty, kVI_ScrollBar, VRect{0, 0, 200, 16});
    // With minimum and maximum both 5 there is only one possible value, and paging forward has to
    // stay on it.
    empty.fTitle = ovak::VString("5;5;1;10;0;0");
    EXPECT_EQ(fHandler.TrackScrollBar(empty, 6, at, at, 5), 5);
}

// Best sizes from the metric table and the content insets, with the
// title measured in the same font.
TEST_F(ScreenHandler, BestSizesFollowTheTable)
{
    ovak::VRecordingGraphicContext gc;
    VIObj probe;
    // The order matters: the object gets its context, then the font is set on it, and only then is
    // the title measured. The object is released again before gc is used for the sizes below.
    probe.InitGC(&gc, 1, true);
    probe.ApplyFontSettings(true);
    double tw = 0, th = 0;
    fHandler.MeasureText(probe, ovak::VString("Title"), tw, th, 0);
    probe.DeinitGC(true);
    ASSERT_GT(tw, 0);
    // The bundled font's line is 15 or 16 high: too tall for a mini or
    // small button's content (14 - 4, 17 - 4), it fits a regular one.
    ASSERT_GT(th, 13);
    ASSERT_LE(th, 16);
    // Hands back the result code of GetBestSize: 1 when a size was worked out, 0 when the kind has
    // none. A limit of 0 means no limit; any other value caps the width.
    auto best = [&](uint16_t inKind, VRect inRect, short inLimit, ovak::VPointOf<double>& outSize) {
        VIObj obj;
        DescribeObject(obj, inKind, inRect);
        obj.fTitle = ovak::VString("Title");
        return fHandler.GetBestSize(&gc, obj, outSize, inLimit);
    };
    ovak::VPointOf<double> size;
    // A push button 20 wide (at most 31) is measured 256 wide: its content
    // is 256 - 4 - 4, so the width is 8 + the title's.
    ASSERT_EQ(best(kVI_PushButton, VRect{0, 0, 20, 20}, 0, size), 1);
    // Push buttons and drop-down lists cut their width to whole units. Check boxes, radio buttons
    // and combo boxes keep the fraction, which is why those are compared as doubles and without
    // trunc.
    EXPECT_EQ(size.x, std::trunc(8 + tw));
    EXPECT_EQ(size.y, 20);
    ASSERT_EQ(best(kVI_PushButton, VRect{0, 0, 20, 20}, 30, size), 1);
    EXPECT_EQ(size.x, 30);
    // A check box: box 11, gap 3, then the title and 2; height metric 2.
    ASSERT_EQ(best(kVI_CheckBox, VRect{0, 0, 100, 18}, 0, size), 1);
    EXPECT_DOUBLE_EQ(size.x, 11 + 3 + tw + 2);
    EXPECT_EQ(size.y, 18);
    // A mini radio (11 high): box 9, height at least metric 99 (11).
    ASSERT_EQ(best(kVI_Radio, VRect{0, 0, 100, 11}, 0, size), 1);
    EXPECT_DOUBLE_EQ(size.x, 9 + 3 + tw + 2);
    EXPECT_EQ(size.y, std::max(th, 11.0));
    // A combo box: title height + 4 fits the small height (20), arrow
    // width metric 75 (17).
    ASSERT_EQ(best(kVI_Combo, VRect{0, 0, 100, 20}, 0, size), 1);
    EXPECT_DOUBLE_EQ(size.x, 17 + 1 + tw + 2 + 2 + 3);
    EXPECT_EQ(size.y, 20);
    // A drop-down list: the small pop-up (19, content 15) when the title
    // fits it, else the regular one (23); content left 6.
    ASSERT_EQ(best(kVI_DropDown, VRect{0, 0, 100, 20}, 0, size), 1);
    // Both branches are possible, because the height was only held above 13 and up to 16. A line
    // of 15 still fits the small list; with 16 the regular one is taken, and its arrow part is 20
    // wide instead of 17.
    if (th <= 15) {
        EXPECT_EQ(size.y, 19);
        EXPECT_EQ(size.x, std::trunc(17 + 6 + tw + 3));
    } else {
        EXPECT_EQ(size.y, 23);
        EXPECT_EQ(size.x, std::trunc(20 + 6 + tw + 3));
    }
    // A ruler has no best size: the result is 0 and the width is the object's own.
    ASSERT_EQ(best(kVI_Ruler, VRect{0, 0, 100, 20}, 0, size), 0);
    EXPECT_EQ(size.x, 100);
}

// A centred title is centred in its button (a layout that both truncates
// and centres used to be moved twice).
TEST_F(ScreenHandler, ButtonTitlesAreCentred)
{
    ovak::VImageGraphicContext image(120, 30);
    image.SetFillColor(VColor(255, 255, 255));
    image.FillRect(VRect{0, 0, 120, 30});
    VIObj obj;
    DescribeObject(obj, kVI_PushButton, VRect{10, 5, 100, 20});
    obj.fTitle = ovak::VString("Save");
    flattest::DrawInWindow(fHandler, &image, obj, 1);
    // Start values that no pixel can produce. If no dark pixel is found, left stays above right
    // and the assertion below fails, so an undrawn title cannot pass as centred.
    int left = 1000, right = -1;
    // The search stays a little inside the button, which runs from 10 to 110 and from 5 to 25, so
    // that its outline is not taken for part of the title.
    for (int x = 12; x < 108; ++x) {
        for (int y = 8; y < 22; ++y) {
            if (image.GetPixel(x, y).GetRed() < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_LT(left, right);
    // The 1 is added because the last pixel reaches to right + 1. Dark pixels from 47 to 72 give
    // (47 + 72 + 1) / 2 = 60, the middle of the button at 10 + 100 / 2. The tolerance of 2 leaves
    // room for the empty space beside the letters.
    EXPECT_NEAR((left + right + 1) / 2.0, 60, 2.0) << left << ".." << right;
}

TEST_F(ScreenHandler, TextRectangleForEditing)
{
    VIObj check;
    DescribeObject(check, kVI_CheckBox, VRect{10, 10, 100, 18});
    VRect r;
    EXPECT_TRUE(fHandler.GetTextRectForEditInPlace(check, ovak::VPointOf<double>{0, 0}, r));
    // The text starts after the box and the gap, the same 11 and 3 that the best width of a check
    // box counts.
    EXPECT_EQ(r.x, 10 + 11 + 3);
    VIObj button;
    DescribeObject(button, kVI_PushButton, VRect{10, 10, 100, 22});
    EXPECT_TRUE(fHandler.GetTextRectForEditInPlace(button, ovak::VPointOf<double>{0, 0}, r));
    EXPECT_EQ(r.y, 12);
    EXPECT_EQ(r.height, 20 - 4);   // drawn 20 high, less the insets
    VIObj area;
    DescribeObject(area, kVI_Area, VRect{10, 10, 100, 22});
    // An area offers no title to edit in place, so the call refuses.
    EXPECT_FALSE(fHandler.GetTextRectForEditInPlace(area, ovak::VPointOf<double>{0, 0}, r));
}

namespace {

// The fill-path line of the filled part of a progress bar (accent at
// alpha 200, or the given colour), or "".
std::string FilledPart(const ovak::VRecordingGraphicContext& inGC, const std::string& inColor)
{
    // Searching backwards from position 0 tests only the start of the line. Both conditions must
    // hold on the same line, and the first match in drawing order is the one returned.
    for (const std::string& line : inGC.GetLines())
        if (line.rfind("fill-path", 0) == 0 && line.find("color=" + inColor) != std::string::npos)
            return line;
    return "";
}

// Counts the curve commands in a logged path. The space before the C matters: an alpha of 200 is
// logged as C8, but it follows other hex digits and so is not counted.
size_t Curves(const std::string& inLine)
{
    size_t count = 0;
    for (size_t at = inLine.find(" C"); at != std::string::npos; at = inLine.find(" C", at + 1))
        ++count;
    return count;
}

}  // namespace

// The filled part is square at its leading end up to 95 %, rounded by
// (1 - f) / -0.05 * 6 + 6 beyond, fully at 100 %; disabled bars fill with
// the tertiary label colour.
TEST_F(ScreenHandler, RoundedProgressBar)
{
    const VColor accent = vitheme::GetSystemColor(vitheme::ESystemColor::kAccentColor, false);
    const std::string accentText = Hex(VColor(accent.GetRed(), accent.GetGreen(), accent.GetBlue(), 200));
    struct Case {
        double value;
        size_t curves;   // of the filled part: 2 at its start, 2 more when its end is round
    } cases[] = {{50, 2}, {95, 2}, {97.5, 4}, {100, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ovak::VRecordingGraphicContext gc;
        VIObj obj;
        DescribeObject(obj, kVI_ProgressBar, VRect{10, 10, 200, 20});
        obj.fTitle = ovak::VString("0;100;10;1;0;;0");
        obj.fRealValue = c.value;
        flattest::DrawInWindow(fHandler, &gc, obj, 1);
        // With the range 0 to 100, 97.5 gives a radius of 0.025 / -0.05 * 6 + 6 = 3, which is
        // enough for two more curves. At 95 the same formula gives 0 and the end stays square; at
        // 100 it gives the full 6.
        const std::string part = FilledPart(gc, accentText);
        ASSERT_FALSE(part.empty()) << gc.GetLog();
        EXPECT_EQ(Curves(part), c.curves) << part;
    }
    ovak::VRecordingGraphicContext disabled;
    VIObj obj;
    DescribeObject(obj, kVI_ProgressBar, VRect{10, 10, 200, 20}, 0);
    obj.fTitle = ovak::VString("0;100;10;1;0;;0");
    obj.fRealValue = 50;
    flattest::DrawInWindow(fHandler, &disabled, obj, 1);
    EXPECT_FALSE(FilledPart(disabled, Hex(vitheme::GetSystemColor(vitheme::ESystemColor::kTertiaryLabelColor, false)))
                     .empty())
        << disabled.GetLog();
}

// Chasing arrows: the small animation below 32 in either side, the large
// one from 32; a missing animation draws nothing.
TEST_F(ScreenHandler, ChasingArrowsBySize)
{
    // The process number keeps test runs going on at the same time out of each other's folders.
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("chasing-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "Images" / "Common");
    {
        // Three frames of 16: red, green, blue.
        ovak::VImageGraphicContext frames(48, 16);
        const VColor colors[3] = {VColor(255, 0, 0), VColor(0, 255, 0), VColor(0, 0, 255)};
        for (int i = 0; i < 3; ++i) {
            frames.SetFillColor(colors[i]);
            frames.FillRect(VRect{double(16 * i), 0, 16, 16});
        }
        ASSERT_TRUE(frames.SaveAsPNG(folder / "Images" / "Common" / "chasing16.png"));
    }
    // The folder is only a setting of the class; InitPictures is what reads it. A new folder
    // therefore has no effect on the frames until InitPictures runs again.
    GCVI_Handler_Screen::SetPicturesFolder(folder);
    fHandler.InitPictures();
    // The strip is 48 wide and 16 high, which makes 48 / 16 = 3 square frames. Index 1 is the
    // small animation and 0 the large one; an index outside the two, such as 3, gives 0 frames.
    EXPECT_EQ(fHandler.GetChasingArrowFrames(1), 3);
    EXPECT_EQ(fHandler.GetChasingArrowFrames(0), 0);   // no chasing32.png
    EXPECT_EQ(fHandler.GetChasingArrowFrames(3), 0);

    auto draw = [&](const VRect& inRect, ovak::VGraphicContext& ioContext) {
        VIObj obj;
        DescribeObject(obj, kVI_ProgressBar, inRect);
        obj.fTitle = ovak::VString("0;100;1;1;128;;1");   // barber pole, stepper option 1
        flattest::DrawInWindow(fHandler, &ioContext, obj, 1);
    };
    ovak::VRecordingGraphicContext small;
    draw(VRect{0, 0, 20, 40}, small);
    // 20 wide but 40 high still takes the small animation, since one side below 32 is enough. The
    // first frame is stretched over the whole rectangle, without keeping its proportions.
    EXPECT_EQ(flattest::LinesWith(small, "image src=0,0,16,16 dst=0,0,20,40").size(), 1u) << small.GetLog();
    EXPECT_EQ(flattest::CountDrawing(small), 1u);
    ovak::VRecordingGraphicContext large;
    draw(VRect{0, 0, 40, 40}, large);
    EXPECT_EQ(flattest::CountDrawing(large), 0u) << large.GetLog();
    ovak::VImageGraphicContext image(16, 16);
    draw(VRect{0, 0, 16, 16}, image);
    // Red is the first of the three frames; green or blue here would mean that the wrong part of
    // the strip was taken.
    EXPECT_EQ(image.GetPixel(8, 8), VColor(255, 0, 0));

    GCVI_Handler_Screen::SetPicturesFolder(folder / "nowhere");
    // Loading again from a folder that does not exist must drop the three frames loaded before,
    // not keep them.
    fHandler.InitPictures();
    EXPECT_EQ(fHandler.GetChasingArrowFrames(1), 0);
    // The folder belongs to the class and would outlast this test, so it is cleared before the
    // files are deleted.
    GCVI_Handler_Screen::SetPicturesFolder({});
    std::error_code ignored;
    // With an error code passed in, a failed removal is reported there and not thrown, so leftover
    // files cannot fail the test.
    std::filesystem::remove_all(folder, ignored);
}
