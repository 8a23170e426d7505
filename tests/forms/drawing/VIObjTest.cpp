// The drawing description: defaults, the rectangle setters, colours and
// fonts from the editors' font descriptions, the texts of ranges and booleans,
// justification, the grey ramp, the handler choice of the entry points and
// the graphic context bracket with its font rules.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "DrawingTestHandler.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "forms/drawing/VI_InfoBlocks.h"
#include "forms/drawing/VI_TabInfoBlock.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/records/VDisplayFormat.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VRecordingGraphicContext.h"

using ovak::V8ZColor;
using ovak::VColor;
using ovak::VRect;
using ovak::VString;

namespace {

// A recording context that prints at a given resolution.
class PrintingContext : public ovak::VRecordingGraphicContext {
public:
    // The print scale is dots per point: 300 dpi gives 300 / 72, about 4.17, on both axes.
    explicit PrintingContext(double inDpi, bool inScalesFonts = false) : fScalesFonts(inScalesFonts)
    {
        SetPrinting(true, inDpi / 72, inDpi / 72);
    }
    // Tells the font code whether the context enlarges fonts itself; if it does, the caller must
    // not scale the size as well.
    bool IsFontScaledByContext() const override { return fScalesFonts; }

private:
    bool fScalesFonts;
};

TEST(VIObj, Defaults)
{
    VIObj obj;
    EXPECT_EQ(obj.fDrawState, 0);
    EXPECT_EQ(obj.fScaleFactor, 1.0);
    EXPECT_EQ(obj.fValueKind, 5);
    EXPECT_EQ(obj.fObjectType, -1);
    EXPECT_EQ(obj.fFlags, 0);
    EXPECT_EQ(obj.fLineWidth, 1);
    EXPECT_EQ(obj.fCornerRadius, 5);
    // Both sides have an automatic kind, so this compares kinds and not stored colours; the
    // concrete colours used for drawing are the separate fDraw fields below.
    EXPECT_EQ(obj.fForeColor, V8ZColor::sAutomaticLineColor);
    EXPECT_EQ(obj.fBackColor, V8ZColor::sAutomaticFillColor);
    EXPECT_EQ(obj.fDrawForeColor, VColor(0, 0, 0, 255));
    EXPECT_EQ(obj.fDrawBackColor, VColor(255, 255, 255, 255));
    EXPECT_EQ(obj.fVRect, VRect{});
    EXPECT_FALSE(obj.fOwnsTabBlock);
    EXPECT_EQ(obj.fTabBlock, nullptr);
    EXPECT_EQ(obj.fHandler, nullptr);

    // _Init resets what has a default and keeps texts, rectangles and the
    // draw state.
    obj.fFormat = "1;2";
    obj.SetVRect(VRect{1, 2, 3, 4});
    obj.fDrawState = 3;
    obj.fLineWidth = 7;
    // Flags and line width get values other than their defaults, so that their reset by _Init can
    // be seen.
    obj.fFlags = 0x41;
    obj._Init();
    EXPECT_EQ(obj.fFormat, VString("1;2"));
    EXPECT_EQ(obj.fVRect, (VRect{1, 2, 3, 4}));
    EXPECT_EQ(obj.fDrawState, 3);
    EXPECT_EQ(obj.fLineWidth, 1);
    EXPECT_EQ(obj.fFlags, 0);
}

// A description holds its place three times: integer edges in fRect, origin and size in fVRect,
// and fWidth with fHeight. Each setter must update them all, or drawing code reading one form
// would disagree with code reading another.
TEST(VIObj, RectangleSettersKeepBothRectanglesInStep)
{
    VIObj obj;
    obj.SetRect(Rect{10, 20, 50, 120});   // top, left, bottom, right
    // VRect is x, y, width, height, so left 20 and top 10 come first, then 120 - 20 = 100 and 50 -
    // 10 = 40.
    EXPECT_EQ(obj.fVRect, (VRect{20, 10, 100, 40}));
    EXPECT_EQ(obj.fWidth, 100);
    EXPECT_EQ(obj.fHeight, 40);

    // An inverted rectangle is neither swapped nor clamped: the width is 20 - 30 = -10 in both
    // forms.
    obj.SetRect(Rect{0, 30, 10, 20});   // right < left
    EXPECT_EQ(obj.fWidth, -10);
    EXPECT_EQ(obj.fVRect.width, -10);

    obj.SetVRect(VRect{10.7, 20.2, 30.9, 40.5});
    EXPECT_EQ(obj.fRect.left, 10);
    EXPECT_EQ(obj.fRect.top, 20);
    // Origin and size lose their fractions separately before they are added: 10 + 30 = 40. Adding
    // first would give 10.7 + 30.9 = 41.6 and an edge at 41.
    EXPECT_EQ(obj.fRect.right, 40);
    EXPECT_EQ(obj.fRect.bottom, 60);
    EXPECT_EQ(obj.fWidth, 30);
    EXPECT_EQ(obj.fHeight, 40);
    // The fractional rectangle keeps its exact values; the truncation touches the integer form
    // alone.
    EXPECT_EQ(obj.fVRect.x, 10.7);

    obj.SetRect(Rect{10, 10, 50, 110});
    // The inset applies to both sides, so the width shrinks by twice the amount: 100 - 2 * 5 = 90,
    // and the height 40 - 2 * 3 = 34.
    obj.InsetRect(5, 3);
    EXPECT_EQ(obj.fRect.left, 15);
    EXPECT_EQ(obj.fRect.right, 105);
    EXPECT_EQ(obj.fRect.top, 13);
    EXPECT_EQ(obj.fRect.bottom, 47);
    EXPECT_EQ(obj.fVRect, (VRect{15, 13, 90, 34}));
    EXPECT_EQ(obj.fWidth, 90);
    EXPECT_EQ(obj.fHeight, 34);
    // Negative amounts grow the rectangle and undo the inset exactly.
    obj.InsetRect(-5, -3);
    EXPECT_EQ(obj.fVRect, (VRect{10, 10, 100, 40}));
}

TEST(VIObj, ColoursFontFormatAndObjectType)
{
    VIObj obj;
    ovak::VLayoutObjectDrawingSpec spec;
    spec.SetLineColor(V8ZColor(VColor(1, 2, 3), 0));
    spec.SetFillColor(V8ZColor(VColor(9, 9, 9), -16));
    obj.SetColors(spec);
    EXPECT_EQ(obj.fForeColor.GetColor(), VColor(1, 2, 3));
    // The fill colour arrives with its kind, so -16 still has to be resolved when drawing.
    EXPECT_EQ(obj.fBackColor.GetAutomaticColor(), -16);

    ovak::VLayoutObjectFontSpec font;
    font.SetFontName("DejaVu Serif");
    font.SetFace(1);
    font.SetSize(0);
    font.SetAutomatic(kAutoStyleSheet_Main);
    obj.SetFont(font);
    EXPECT_TRUE(obj.fHasFont);
    EXPECT_TRUE(obj.fAutomaticFont);
    // A size of 0 is carried over unchanged, not replaced by a default.
    EXPECT_EQ(obj.fFontSize, 0);
    EXPECT_EQ(obj.fFontName, VString("DejaVu Serif"));
    // fAutomaticFont depends on the style sheet type: the main sheet sets it, while type 4 clears
    // it again on the same description.
    font.SetAutomatic(EAutoStyleSheetType(4));
    obj.SetFont(font);
    EXPECT_FALSE(obj.fAutomaticFont);

    BinaryUnion format{};
    // The first byte is the length and the text follows without a terminator: 5, then the five
    // characters of "###.0".
    format.bytes[0] = 5;
    std::memcpy(format.bytes + 1, "###.0", 5);
    obj.SetFormat(&format);
    EXPECT_EQ(obj.fFormat, VString("###.0"));
    // One call fills both the format and the title, and a null format empties both.
    EXPECT_EQ(obj.fTitle, VString("###.0"));
    obj.SetFormat(nullptr);
    EXPECT_TRUE(obj.fFormat.IsEmpty());
    EXPECT_TRUE(obj.fTitle.IsEmpty());

    // Several object types share a kind, for example 2 and 28 both give 4, so the type cannot be
    // worked out from the kind.
    struct Case {
        char type;
        uint16_t kind;
    } cases[] = {{2, 4}, {28, 4}, {3, 5}, {4, 6}, {5, 25}, {8, 21}, {12, 11}, {13, 12}, {14, 13}, {16, 18},
                 {18, 15}, {20, 15}, {22, 16}, {24, 14}, {26, 14}, {25, 19}, {29, 17}, {9, 8}, {27, 8}, {32, 8}};
    for (const Case& c : cases) {
        // No row maps to 99, so finding it after the call with false proves that the kind was left
        // alone.
        obj.fKind = 99;
        obj.Set8ZObjectType(c.type, false);
        EXPECT_EQ(obj.fKind, 99);
        obj.Set8ZObjectType(c.type, true);
        EXPECT_EQ(obj.fObjectType, c.type);
        EXPECT_EQ(obj.fKind, c.kind) << int(c.type);
    }
}

TEST(VIObj, TextHelpers)
{
    VIObj obj;
    // The format reads as "min;max": a missing or non-numeric part gives 0, and a third part, as
    // in "-2.5;10;3", is ignored.
    struct MinMax {
        const char* format;
        double min, max;
    } ranges[] = {{"5", 5, 0}, {";9", 0, 9}, {"", 0, 0}, {"-2.5;10;3", -2.5, 10}, {"x;", 0, 0}};
    for (const MinMax& r : ranges) {
        obj.fFormat = r.format;
        // Starting at -1 shows that both outputs are written even when the format is empty.
        double min = -1, max = -1;
        obj.GetMinMax(min, max);
        EXPECT_EQ(min, r.min) << r.format;
        EXPECT_EQ(max, r.max) << r.format;
    }

    // The whole format must be a single "!"; "!!" does not count.
    struct Invisible {
        const char* format;
        bool invisible;
    } formats[] = {{"!", true}, {"!!", false}, {"", false}, {"?", false}};
    for (const Invisible& f : formats) {
        obj.fFormat = f.format;
        EXPECT_EQ(obj.IsInvisibleFormat(), f.invisible) << f.format;
    }

    // With a single label the call answers false, leaves the first string as it was and puts the
    // label in the second, so callers must check the result before using the first.
    VString first = "kept", second;
    obj.fTitle = "Only";
    EXPECT_FALSE(obj.GetBoolObjectString(first, second));
    EXPECT_EQ(first, VString("kept"));
    EXPECT_EQ(second, VString("Only"));
    obj.fTitle = "Yes;No;Maybe";
    EXPECT_TRUE(obj.GetBoolObjectString(first, second));
    EXPECT_EQ(first, VString("Yes"));   // the true label first, as the format orders them
    EXPECT_EQ(second, VString("No"));
    // Separators with nothing between them answer false, unlike an entirely empty title, which
    // falls back to default labels and answers true.
    obj.fTitle = ";;";
    EXPECT_FALSE(obj.GetBoolObjectString(first, second));
    obj.fTitle = "";
    EXPECT_TRUE(obj.GetBoolObjectString(first, second));   // the localized default labels

    // Codes outside 8 to 11 fall back to 7, the same alignment that code 10 gives.
    struct Just {
        int32_t code;
        ovak::AlignStyle align;
    } justs[] = {{8, 0}, {9, 2}, {10, 7}, {11, 1}, {0, 7}, {12, 7}};
    for (const Just& j : justs) {
        obj.fJustification = j.code;
        EXPECT_EQ(obj.GetOVAKJustification(), j.align) << j.code;
    }
}

TEST(VIObj, GreyRamp)
{
    VColor c;
    GetGray(0, c);
    EXPECT_EQ(c, VColor(0, 0, 0, 255));
    GetGray(1, c);
    EXPECT_EQ(c, VColor(255, 255, 255, 255));
    for (short level = 2; level <= 15; ++level) {
        GetGray(level, c);
        // The ramp runs from light to dark: level 2 gives 17 * 14 = 238 and level 15 gives 17.
        // Levels 0 and 1, black and white, do not follow the formula.
        const uint8_t grey = uint8_t(17 * (16 - level));
        EXPECT_EQ(c, VColor(grey, grey, grey, 255)) << level;
        // The table holds 16-bit channels: level 2 is 0x1111 * 14 = 0xEEEE, whose high byte 0xEE
        // is the 238 above.
        EXPECT_EQ(sPlatinumGrayRamp[level][0], 0x1111 * (16 - level));
    }
    GetGray(16, c);   // outside the ramp: black
    EXPECT_EQ(c, VColor(0, 0, 0, 255));
}

TEST(VIObj, HandlerChoice)
{
    // Each handler keeps its own call list, so the list sizes show which one an entry point chose.
    drawtest::RecordingHandler screen, caller, own;
    ovak::VRecordingGraphicContext gc;
    VIObj obj;
    obj.fKind = kVI_Rect;
    obj.VIDraw(&gc, 1);   // no manager, no handler: nothing
    {
        // The manager supplies the fallback handler while it exists; once this block ends, the
        // screen handler is null again.
        VI_Manager manager(&screen, nullptr);
        obj.VIDraw(&gc, 1);
        EXPECT_EQ(screen.fCalls.size(), 1u);
        obj.VIDraw(&gc, 1, &caller);
        EXPECT_EQ(caller.fCalls.size(), 1u);
        obj.fHandler = &own;
        obj.VIDraw(&gc, 1, &caller);   // the description's own handler wins
        EXPECT_EQ(own.fCalls.size(), 1u);
        EXPECT_EQ(caller.fCalls.size(), 1u);
        EXPECT_EQ(GetLookFromVIProc(nullptr), 5);
        EXPECT_EQ(GetLookFromVIProc(VI_Manager::kMarkerHandler), 6);
    }
    EXPECT_EQ(VI_Manager::GetScreenHandler(), nullptr);

    obj.fKind = kVI_PushButton;
    // The description's own handler, set above, still takes precedence here; clearing fHandler
    // afterwards lets the passed one answer. The answer is left in fData.
    obj.VITestFocus(&caller);
    EXPECT_EQ(obj.fData, 1);   // kinds 4 to 7 take the focus
    obj.fHandler = nullptr;
    obj.fKind = kVI_Rect;
    obj.VITestFocus(&caller);
    EXPECT_EQ(obj.fData, 0);
    obj.fKind = kVI_Bool;
    obj.VITestFocus(&caller);
    EXPECT_EQ(obj.fData, 1);

    RGBColor fore{0, 0, 0}, back{0, 0, 0};
    obj.fKind = kVI_CheckBox;
    obj.VIGetColor(fore, back, &caller);   // disabled check box: grey text, grey control
    // RGBColor has 16-bit channels: 0x8888 is 0x1111 * 8, the value of ramp level 8, and 0xDDDD is
    // 0x1111 * 13, that of level 3.
    EXPECT_EQ(fore.red, 0x8888);
    EXPECT_EQ(back.blue, 0xDDDD);
}

TEST(VIObj, BracketSetsAndRestoresTheTextOptions)
{
    ovak::VRecordingGraphicContext gc;
    // The start value has a bit inside the 0x30 field and others outside it: clearing 0x30 from
    // 0x2F leaves 0x0F, and setting 0x10 gives 0x1F.
    gc.SetTextRenderingMode(0x2F);
    // Drops the line logged by the call above, which would otherwise count among the four expected
    // below.
    gc.ClearLog();
    VIObj obj;
    obj.InitGC(&gc, 1, false);
    EXPECT_TRUE(obj.fGC.IsSetUp());
    EXPECT_EQ(gc.GetTextRenderingMode(), 0x1Fu);   // 0x30 cleared, 0x10 set
    EXPECT_EQ(gc.GetStateDepth(), 1);
    EXPECT_EQ(gc.GetContextUseCount(), 1);
    // The bracket holds a reference to the context from InitGC to DeinitGC, so each InitGC needs
    // its DeinitGC.
    EXPECT_EQ(gc.GetRefCount(), 2);
    obj.DeinitGC(true);
    EXPECT_FALSE(obj.fGC.IsSetUp());
    EXPECT_EQ(gc.GetTextRenderingMode(), 0x2Fu);
    EXPECT_EQ(gc.GetStateDepth(), 0);
    EXPECT_EQ(gc.GetContextUseCount(), 0);
    EXPECT_EQ(gc.GetRefCount(), 1);
    const std::vector<std::string>& lines = gc.GetLines();
    ASSERT_EQ(lines.size(), 4u);
    // Searching backwards from position 0 tests for a prefix, so whatever follows on a log line
    // does not matter. The order matters: the state is saved before the mode changes (31 is 0x1F),
    // and the old mode (47 is 0x2F) returns before the restore.
    EXPECT_EQ(lines[0].rfind("save", 0), 0u);
    EXPECT_EQ(lines[1].rfind("text-rendering-mode 31", 0), 0u);
    EXPECT_EQ(lines[2].rfind("text-rendering-mode 47", 0), 0u);
    EXPECT_EQ(lines[3].rfind("restore", 0), 0u);

    // Without a context, a measuring one is made for the description.
    obj.InitGC(nullptr, 0, true);
    EXPECT_NE(obj.fGC.GetGraphicContext(), nullptr);
    EXPECT_FALSE(obj.IsPrinting());
    obj.DeinitGC(true);
}

TEST(VIObj, FontsAndPrintScaling)
{
    PrintingContext printer(300);
    VIObj obj;
    obj.fHasFont = true;
    obj.fFontSize = 12;
    obj.fKind = kVI_PushButton;
    obj.InitGC(&printer, 1, false);
    EXPECT_TRUE(obj.IsPrinting());
    obj.ApplyFontSettings(true);
    EXPECT_EQ(printer.GetFont()->GetPixelSize(), 50);   // 300 dpi: 12 points are 50 dots
    EXPECT_EQ(printer.GetFont()->GetName(), ovak::VFontMgr::GetStdFontName());   // empty name: font 2
    obj.ApplyFontSettings(false);
    // Without print scaling the size stays at 12 even though the context is printing.
    EXPECT_EQ(printer.GetFont()->GetPixelSize(), 12);
    obj.DeinitGC(true);

    PrintingContext scaling(300, true);   // the context scales fonts itself
    obj.InitGC(&scaling, 1, false);
    obj.ApplyFontSettings(true);
    // Scaling here as well would enlarge the text twice, so the font keeps its 12.
    EXPECT_EQ(scaling.GetFont()->GetPixelSize(), 12);
    obj.DeinitGC(true);

    ovak::VRecordingGraphicContext screen;
    obj.fKind = kVI_Rect;   // rectangles take no font
    obj.InitGC(&screen, 1, false);
    // Removes what InitGC logged, so an empty log speaks for ApplyFontSettings alone.
    screen.ClearLog();
    obj.ApplyFontSettings(true);
    EXPECT_TRUE(screen.GetLines().empty());
    obj.DeinitGC(true);
}

TEST(VIObj, NativeDrawingNests)
{
    ovak::VRecordingGraphicContext gc;
    VIObj obj;
    obj.InitGC(&gc, 1, false);
    // Two begins need two ends; the third end below must not upset the nesting.
    obj.fGC.BeginNatifDraw();
    obj.fGC.BeginNatifDraw();
    EXPECT_EQ(obj.fGC.GetCGContext(), nullptr);   // a recording context has no native one
    obj.fGC.EndNatifDraw();
    obj.fGC.EndNatifDraw();
    obj.fGC.EndNatifDraw();   // unbalanced end: ignored
    // The caller owns the metrics returned, so they go straight into a smart pointer.
    std::unique_ptr<ovak::VFontMetrics> metrics(obj.fGC.GetFontMetrics());
    ASSERT_NE(metrics, nullptr);
    EXPECT_GT(metrics->GetLineHeight(), 0);
    obj.DeinitGC(true);
}

}  // namespace

namespace {

TEST(VIObj, InfoBlockRefBorrowsOrOwns)
{
    VFormObject_ThermoRuler ruler;
    ruler.SetViewRect(VRect{0, 0, 200, 20});
    VIObj fromObject(ruler);
    // The description points at the form object and does not copy it, so the object must outlive
    // it; the rectangle is taken from its view rectangle.
    EXPECT_EQ(fromObject.fFormObject, &ruler);
    EXPECT_EQ(fromObject.fVRect, (VRect{0, 0, 200, 20}));
    fromObject.fKind = kVI_Dial;
    // The block reads its range from the title; the second field, 10, becomes fMaximum.
    fromObject.fTitle = "0;10;1;1;0";
    {
        VI_InfoBlockRef<VI_ThermoRulerInfoBlock> ref(fromObject);
        EXPECT_TRUE(ref.OwnsBlock());   // the object keeps none yet
        EXPECT_EQ(ref->fVariant, 1);    // a dial
        EXPECT_EQ(ref->fMaximum, 10);
    }
    VI_ThermoRulerInfoBlock kept(fromObject);
    // The object now lends a block from the stack. The reference picks borrowing or owning when it
    // is constructed, so a new one is needed to see the change.
    ruler.SetInfoBlock(&kept);
    {
        VI_InfoBlockRef<VI_ThermoRulerInfoBlock> ref(fromObject);
        EXPECT_FALSE(ref.OwnsBlock());
        EXPECT_EQ(ref.Get(), &kept);
    }
    // Takes the block back before kept is destroyed; it goes before ruler does, which would
    // otherwise be left with a dangling pointer.
    ruler.SetInfoBlock(nullptr);
    VIObj plain;   // no form object: a block of its own, variant 2
    plain.fKind = kVI_Ruler;
    VI_InfoBlockRef<VI_ThermoRulerInfoBlock> own(plain);
    EXPECT_TRUE(own.OwnsBlock());
    EXPECT_EQ(own->fVariant, 2);
    // A bevel object is not a range control: nothing to borrow.
    VFormObject_BevelButton bevel;
    VIObj other(bevel);
    VI_InfoBlockRef<VI_ThermoRulerInfoBlock> none(other);
    EXPECT_TRUE(none.OwnsBlock());
}

}  // namespace

namespace {

class CountedTabBlock : public VI_TabInfoBlock {
public:
    explicit CountedTabBlock(int& ioCount) : fCount(ioCount) {}
    // The count rises when a block is deleted through a VI_TabInfoBlock pointer too, because the
    // destructor overrides a virtual one.
    ~CountedTabBlock() override { ++fCount; }

private:
    // A reference to the test's counter, which must therefore be declared before the blocks and
    // outlive them.
    int& fCount;
};

TEST(VIObj, OwnedTabBlockGoesWithTheDescription)
{
    int deleted = 0;
    // This block lives on the stack, so a description deleting it would be an error. Its own
    // destructor raises the count after the last check.
    CountedTabBlock borrowed(deleted);
    {
        VIObj tab;
        tab.fKind = kVI_TabControl;
        tab.fTabBlock = new CountedTabBlock(deleted);
        tab.fOwnsTabBlock = true;
    }
    EXPECT_EQ(deleted, 1);
    {
        VIObj changed;
        changed.fKind = kVI_TabControl;
        changed.fTabBlock = new CountedTabBlock(deleted);
        changed.fOwnsTabBlock = true;
        // Deletion has to follow the ownership flag and not the current kind, or this block would
        // leak.
        changed.fKind = kVI_Area;   // the kind changed after the block was made
    }
    EXPECT_EQ(deleted, 2);
    {
        VIObj notOwned;
        notOwned.fKind = kVI_TabControl;
        // fOwnsTabBlock keeps its default of false, so the description leaves the block alone and
        // the count stays at 2.
        notOwned.fTabBlock = &borrowed;
    }
    EXPECT_EQ(deleted, 2);
}

}  // namespace
