// What the editor's objects draw and share on screen, checked through the
// recording context: colours from CSS texts, the cached font rebuilt once
// after many changes, the badges with their resizing icon and entry order
// number, layer, localization and dynamic field badges, the selection
// knobs, and the in-place text editor: its frame, opening in the
// document's view and closing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formeditor/detail/VEditInPlace.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "forms/model/V8ZColor.h"
#include "forms/drawing/VIObj.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VView.h"
#include "tests/formeditor/support/TestWidgets.h"

using namespace ovak;
using namespace testwidgets;

namespace {

// Supplies the description flags given at construction, which choose the badges
// DrawExtraInformation draws. Redraw requests are dropped; a test that needs them overrides
// InvalObject, as Counting does further down.
class Editor : public ILayoutEditor {
public:
    explicit Editor(uint32_t inFlags) : fFlags(inFlags) {}
    void InvalObject(::LayoutObject*, int) override {}
    uint32_t ExtraDescription() const override { return fFlags; }
    uint32_t fFlags;
};

// A button that counts how often its font is built and edits a one-line
// text in place.
class TextButton : public TestButton {
public:
    using TestButton::TestButton;
    // Counts real builds only: a font served from the cache by RetainCachedFont does not pass
    // through here. The base class still makes the font, so the caller gets what it would get
    // without the counter.
    VFont* RetainVFont(double inZoom) override
    {
        ++fFontBuilds;
        return TestButton::RetainVFont(inZoom);
    }
    void EditInPlace_GetText(VString& outText) const override { outText = VString("Name"); }
    void EditInPlace_GetJustification(short& outHorizontal, short& outVertical) const override
    {
        outHorizontal = 0;
        // With this value the frame test expects the single line of text centred in the object's
        // height.
        outVertical = 11;
    }
    void EditInPlace_GetEditBounds(VRect& outBounds, bool& outFixedSize) const override
    {
        TestButton::EditInPlace_GetEditBounds(outBounds, outFixedSize);
        // Set after the base call, which is handed the same output and could otherwise overwrite
        // the test's choice.
        outFixedSize = fFixed;
    }
    int fFontBuilds = 0;
    // Switched on between two EditInPlace_GetFrame calls to compare a frame fitted to the text
    // with one of the whole height.
    bool fFixed = false;
};

// Packs a colour into one number so a mismatch shows all four channels at once. The channels are
// widened before the shift, since an alpha of 255 moved up 24 bits does not fit a signed int.
uint32_t ARGB(const VColor& inColor)
{
    return (uint32_t(inColor.GetAlpha()) << 24) | (uint32_t(inColor.GetRed()) << 16) |
           (uint32_t(inColor.GetGreen()) << 8) | inColor.GetBlue();
}

// Counts the recorded lines that contain the text, not its occurrences. A bare "fill-round-rect"
// therefore counts every badge wherever it lies, while one with coordinates pins a single badge.
int CountLines(const VRecordingGraphicContext& inContext, const std::string& inPart)
{
    int count = 0;
    for (const std::string& line : inContext.GetLines())
        count += line.find(inPart) != std::string::npos ? 1 : 0;
    return count;
}

}   // namespace

TEST(LayoutDrawing, CSSColoursOfTheDrawingSpecification)
{
    struct Case {
        const char* css;
        bool result;
        int16_t kind;
        uint32_t argb;   // checked for kind 0
    } cases[] = {
        {"transparent", false, V8ZColor::kKind_Transparent, 0},
        {"automatic", false, -1, 0},
        {"#FF0000", true, 0, 0xFFFF0000},
        {"rgba(0,0,255,0.5)", true, 0, 0x800000FF},
        {"not a colour", false, 0, 0xFF000000},
    };
    for (const Case& c : cases) {
        // Starts from a colour none of the cases expects, so an output left untouched is noticed.
        // A false result does not mean unchanged: "transparent" and "automatic" set the kind, and
        // unreadable text gives opaque black.
        V8ZColor color(VColor(1, 2, 3), 0);
        EXPECT_EQ(VJsonLayoutObject::CSSColorTo8ZColor(VString(c.css), color), c.result) << c.css;
        EXPECT_EQ(color.GetKind(), c.kind) << c.css;
        if (c.kind == 0) {
            // For "rgba(0,0,255,0.5)" half of 255 is 127.5, rounded to 128 or 0x80; with full blue
            // that makes 0x800000FF.
            EXPECT_EQ(ARGB(color.GetColor()), c.argb) << c.css;
        }
    }

    std::unique_ptr<TestButton> button(MakeButton(R"({"type":"button","stroke":"#00FF00","fill":"automatic"})"));
    VJSONLayoutProp_VString stroke, fill;
    // Ties the property to its JSON key, through which the load, set and reset calls below reach
    // the value in the object's JSON.
    stroke.Init(VString(), &VJSONFormKeys::stroke, false);
    fill.Init(VString(), &VJSONFormKeys::fill, false);
    VJsonLayoutObject::LoadStrokeColor(*button, stroke);
    VJsonLayoutObject::LoadFillColor(*button, fill);
    EXPECT_EQ(ARGB(button->GetDrawingSpec().GetLineColor().GetColor()), 0xFF00FF00u);
    EXPECT_EQ(button->GetDrawingSpec().GetFillColor().GetKind(), V8ZColor::sAutomaticFillColor.GetKind());
    VJsonLayoutObject::Set_FillColor(*button, fill, VString("transparent"), nullptr);
    EXPECT_EQ(button->GetDrawingSpec().GetFillColor().GetKind(), V8ZColor::kKind_Transparent);
    // Setting changes the JSON as well as the drawing specification, and the key keeps its place,
    // so the whole text can be compared.
    EXPECT_EQ(Text(button->GetAccessor().GetJSONObject()),
              R"({"type":"button","stroke":"#00FF00","fill":"transparent"})");
    VJsonLayoutObject::Reset_StrokeColor(*button, stroke);   // no default: a new default colour
    EXPECT_EQ(button->GetDrawingSpec().GetLineColor().GetKind(), 0);
    // The reset removes the "stroke" key instead of writing a default, and leaves "fill" alone.
    EXPECT_EQ(Text(button->GetAccessor().GetJSONObject()), R"({"type":"button","fill":"transparent"})");
}

TEST(LayoutDrawing, TheCachedFontIsRebuiltOnceAfterManyChanges)
{
    RegisterTestWidgets();
    // Made directly because MakeButton returns a plain TestButton without the counter; the JSON
    // therefore has to be read by the explicit call that follows.
    TextButton button(nullptr, Parse(R"({"type":"button"})").Get());
    button.ReadFromJson();
    VRefPtr<VFont> first(button.RetainCachedFont(), false);
    VRefPtr<VFont> again(button.RetainCachedFont(), false);
    EXPECT_EQ(button.fFontBuilds, 1);
    ASSERT_TRUE(first);
    // Marking the font dirty builds nothing; the work waits for the next RetainCachedFont. Two
    // marks in a row thus take the count from 1 to 2, not to 3.
    button.SetCachedFontDirty();
    button.SetCachedFontDirty();
    VRefPtr<VFont> rebuilt(button.RetainCachedFont(), false);
    VRefPtr<VFont> kept(button.RetainCachedFont(), false);
    EXPECT_EQ(button.fFontBuilds, 2);
    EXPECT_EQ(rebuilt.Get(), kept.Get());
}

TEST(LayoutDrawing, BadgesResizingIconsAndTheEntryOrderNumber)
{
    // The icon belongs to the ordered pair, so all nine are listed: "grow" with "fixed" gives 433,
    // "fixed" with "grow" gives 434. Only two fixed directions give 0, no icon.
    struct Sizing {
        const char* x;
        const char* y;
        int icon;
    } sizings[] = {
        {"fixed", "fixed", 0},  {"fixed", "grow", 434}, {"fixed", "move", 432},
        {"grow", "fixed", 433}, {"grow", "grow", 436},  {"grow", "move", 438},
        {"move", "fixed", 431}, {"move", "grow", 437},  {"move", "move", 435},
    };
    for (const Sizing& s : sizings) {
        std::unique_ptr<TestButton> button(
            MakeButton(std::string(R"({"type":"button","sizingX":")") + s.x + R"(","sizingY":")" + s.y + R"("})"));
        EXPECT_EQ(button->GetResizingIcon(), s.icon) << s.x << " " << s.y;
    }

    VJSONLayoutDocument document(nullptr, VFilePath(VString("/nowhere/F/form.8ZForm")));
    TestButton* target = nullptr;
    // Twelve buttons, so that the last one, kept in target, has a two-digit number and needs the
    // wider badge.
    for (int i = 1; i <= 12; ++i) {
        TestButton* button = MakeButton(R"({"type":"button","left":100,"top":50,"method":"Go","sizingX":"grow"})",
                                        &document, ("B" + std::to_string(i)).c_str());
        document.AddObject(button);
        target = button;
    }
    // The page's list, as the entry-order tool makes it.
    document.BeginEditEntryOrder();
    // Without an editor only the method badge is drawn.
    VRecordingGraphicContext plain;
    // Point takes the vertical value first: {60, 100} puts the first badge at x 100, y 60. Both
    // drawing calls start there, so the caller's point is not moved although its address is
    // passed.
    Point origin{60, 100};
    // The result packs the width in the upper 16 bits and the height in the lower, here one badge
    // of 12 by 12. The button's "grow" sizing shows nothing yet, as the flags come from the
    // editor.
    EXPECT_EQ(target->DrawExtraInformation(plain, nullptr, target->GetBounds(), &origin, false, false),
              (12u << 16) | 12u);
    EXPECT_EQ(CountLines(plain, "fill-round-rect 100,60,12,12"), 1) << plain.GetLog();
    EXPECT_EQ(CountLines(plain, "fill-round-rect"), 1) << plain.GetLog();

    // Resizing, method and entry order: two badges side by side, then the
    // number 12 in white in its wider badge.
    Editor editor(ILayoutEditor::kExtra_Resizing | ILayoutEditor::kExtra_Method | ILayoutEditor::kExtra_EntryOrder |
                  ILayoutEditor::kExtra_HelpTip);
    VRecordingGraphicContext gc;
    const uint32_t size = target->DrawExtraInformation(gc, &editor, target->GetBounds(), &origin, false, false);
    // With the entry order shown, the result covers the whole object instead of the row of badges.
    EXPECT_EQ(size, (80u << 16) | 22u);   // the bounds' size
    const std::string log = gc.GetLog();
    EXPECT_EQ(CountLines(gc, "fill-round-rect 100,60,12,12"), 1) << log;   // resizing
    EXPECT_EQ(CountLines(gc, "fill-round-rect 112,60,12,12"), 1) << log;   // method
    // The two-digit badge at the bounds moved by the point less 12.
    EXPECT_EQ(CountLines(gc, "fill-round-rect 212,98,18,12"), 1) << log;
    EXPECT_EQ(CountLines(gc, R"(text-box 212,98,18,12 align=1,0 wrap=0 font="DejaVu Sans"/9/0 color=#FFFFFFFF "12")"),
              1)
        << log;
    // Three badges for four flags: the help tip flag adds none, because the button has no help
    // tip.
    EXPECT_EQ(CountLines(gc, "fill-round-rect"), 3) << log;
    // An object outside the entry order shows no number.
    TestButton* outside = MakeButton(R"({"type":"button"})", &document, "Outside");
    // Added after BeginEditEntryOrder made the list, so the document holds this object but the
    // list does not.
    document.AddObject(outside);
    VRecordingGraphicContext none;
    EXPECT_EQ(outside->DrawEntryOrder(none, &editor, outside->GetBounds(), origin, false, false), 0u);
    EXPECT_TRUE(none.GetLines().empty());
}

TEST(LayoutDrawing, TheInPlaceEditorFrame)
{
    RegisterTestWidgets();
    TextButton button(nullptr, Parse(R"({"type":"button","left":10,"top":20,"width":200,"height":40})").Get());
    button.ReadFromJson();
    VRect frame;
    short maxWidth = 0, maxHeight = 0;
    button.EditInPlace_GetFrame(1, frame, maxWidth, maxHeight);
    EXPECT_EQ(maxWidth, 200);
    EXPECT_EQ(maxHeight, 40);
    EXPECT_EQ(frame.x, 10);
    // A frame that is not fixed keeps the object's left edge and width; only its top and height
    // follow the text.
    EXPECT_EQ(frame.width, 200);
    // One line of text, centred in the 40 pixels.
    EXPECT_GT(frame.height, 5);
    EXPECT_LT(frame.height, 40);
    // The object's middle is 20 + 40 / 2 = 40. The tolerance leaves room for rounding, as the line
    // height depends on the font.
    EXPECT_NEAR(frame.y + frame.height / 2, 40, 1.5);
    // A fixed size keeps the whole height; a zoom scales the frame.
    button.fFixed = true;
    button.EditInPlace_GetFrame(2, frame, maxWidth, maxHeight);
    // At zoom 2 the top 20 becomes 40, the height 40 becomes 80 and the greatest width 200 becomes
    // 400. Being fixed, the frame starts at the object's top and is not centred.
    EXPECT_EQ(frame.y, 40);
    EXPECT_EQ(frame.height, 80);
    EXPECT_EQ(maxWidth, 400);
}

TEST(LayoutDrawing, TheDragHighlightFramesTheObjectWhileSomethingIsOverIt)
{
    std::unique_ptr<TestButton> button(MakeButton(R"({"type":"button","left":10,"top":20,"width":30,"height":40})"));
    const Rect bounds = button->GetBounds();
    VRecordingGraphicContext before;
    button->DrawDragHilite(before, nullptr, bounds);
    EXPECT_TRUE(before.GetLines().empty());
    // The highlight is state kept by the object: entering and moving turn it on, leaving turns it
    // off. DrawDragHilite only reads it, so the same call records nothing, then one frame, then
    // nothing.
    button->DragEnter();
    EXPECT_TRUE(button->DragMove(Point{0, 0}, false));
    VRecordingGraphicContext over;
    button->DrawDragHilite(over, nullptr, bounds);
    EXPECT_EQ(CountLines(over, "frame-rect 10,20,30,40"), 1) << over.GetLog();
    // Every state saved while drawing has been restored, so later drawing in the same context is
    // not affected.
    EXPECT_EQ(over.GetStateDepth(), 0);
    button->DragLeave();
    VRecordingGraphicContext after;
    button->DrawDragHilite(after, nullptr, bounds);
    EXPECT_TRUE(after.GetLines().empty());
}

TEST(LayoutDrawing, LayerLocalizationAndDynamicFieldBadgesAndTheSelectionKnobs)
{
    std::unique_ptr<TestButton> button(MakeButton(R"({"type":"button","left":10,"top":20,"width":40,"height":20})"));
    button->SetLayer(3);
    // The localization and dynamic field flags are on from the start, which shows that a flag
    // alone draws no badge; the object must carry the mark too.
    Editor editor(ILayoutEditor::kExtra_Layer | ILayoutEditor::kExtra_Localization |
                  ILayoutEditor::kExtra_DynamicField);
    Point origin{0, 0};
    // Unmarked: only the layer number.
    VRecordingGraphicContext plain;
    EXPECT_EQ(button->DrawExtraInformation(plain, &editor, button->GetBounds(), &origin, false, false),
              (12u << 16) | 12u);
    EXPECT_EQ(CountLines(plain, "fill-round-rect"), 1) << plain.GetLog();
    // The quotes are part of the search, so only the drawn text matches and not a digit 3 in some
    // coordinate.
    EXPECT_EQ(CountLines(plain, R"("3")"), 1) << plain.GetLog();
    // Marked: the two badges follow the layer number side by side.
    button->SetLocalized(true);
    button->SetDynamicField(true);
    VRecordingGraphicContext marked;
    (void)button->DrawExtraInformation(marked, &editor, button->GetBounds(), &origin, false, false);
    EXPECT_EQ(CountLines(marked, "fill-round-rect 0,0,12,12"), 1) << marked.GetLog();
    EXPECT_EQ(CountLines(marked, "fill-round-rect 12,0,12,12"), 1) << marked.GetLog();
    EXPECT_EQ(CountLines(marked, "fill-round-rect 24,0,12,12"), 1) << marked.GetLog();

    // Knobs only around a selected object: the corners and the middles of
    // the sides longer than four knobs (40 wide, 20 high: six of them).
    struct Counting : Editor {
        using Editor::Editor;
        void InvalObject(::LayoutObject*, int inMargin) override { fMargin = inMargin; }
        // Starts at -1 to tell a redraw never asked for from one with a margin of 0.
        int fMargin = -1;
    } counting(0);
    VRecordingGraphicContext unselected;
    button->DrawSelection(unselected, &counting, true);
    EXPECT_TRUE(unselected.GetLines().empty());
    button->SelectObject();
    VRecordingGraphicContext knobs;
    button->DrawSelection(knobs, &counting, true);
    // A knob is 6 wide, so a side needs more than 24 for a middle knob. The 40 wide top and bottom
    // have one, the 20 high sides do not: 4 + 2 = 6.
    EXPECT_EQ(CountLines(knobs, "fill-rect"), 6) << knobs.GetLog();
    // The knob is centred on the corner 10,20, so it starts 3 before it in each direction. That
    // overhang is the margin of 3 expected below.
    EXPECT_EQ(CountLines(knobs, "fill-rect 7,17,6,6"), 1) << knobs.GetLog();   // top left corner
    // Hiding clears the mark and asks for the knobs' margin to be redrawn.
    button->DrawSelection(knobs, &counting, false);
    // Hiding the knobs also deselects the object, so it is more than a drawing call.
    EXPECT_FALSE(button->IsSelected());
    EXPECT_EQ(counting.fMargin, 3);
}

TEST(LayoutDrawing, TheInPlaceEditorOpensInTheDocumentsViewAndCloses)
{
    RegisterTestWidgets();
    VJSONLayoutDocument document(nullptr, VFilePath(VString("/nowhere/F/form.8ZForm")));
    auto* button =
        new TextButton(&document, Parse(R"({"type":"button","left":10,"top":20,"width":200,"height":40})").Get());
    button->ReadFromJson();
    document.AddObject(button);
    // Without a view nothing opens.
    button->EditInPlace_Begin(Point{0, 0});
    EXPECT_FALSE(button->IsEditingInPlace());
    EXPECT_EQ(button->GetEditInPlaceControl(), nullptr);

    VView view(VRect{0, 0, 500, 300});
    document.SetDocumentView(&view);
    // The earlier attempt without a view left nothing behind, so the same call now succeeds.
    button->EditInPlace_Begin(Point{0, 0});
    ASSERT_TRUE(button->IsEditingInPlace());
    VEditInPlace* control = button->GetEditInPlaceControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(view.GetChildCount(), 1u);
    EXPECT_EQ(control->GetText().ToStdString(), "Name");
    EXPECT_EQ(control->GetMaxWidth(), 200);
    EXPECT_EQ(control->GetMaxHeight(), 40);
    EXPECT_FALSE(control->IsFixedSize());
    ASSERT_NE(control->GetFont(), nullptr);
    VRect frame;
    short maxWidth = 0, maxHeight = 0;
    // Compared with a freshly computed frame, not with fixed numbers, because the height depends
    // on the font in use.
    button->EditInPlace_GetFrame(1, frame, maxWidth, maxHeight);
    EXPECT_EQ(control->GetBounds().y, frame.y);
    EXPECT_EQ(control->GetBounds().height, frame.height);

    int start = -1, end = -1;
    button->EditInPlace_SetSelection(1, 3);
    button->EditInPlace_GetSelection(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    button->EditInPlace_SelectAll();
    // The result tells whether anything was removed. Clearing also empties the selection, so the
    // second call has nothing to do and returns false.
    EXPECT_TRUE(button->EditInPlace_DoClear());
    EXPECT_TRUE(control->GetText().IsEmpty());
    EXPECT_FALSE(button->EditInPlace_DoClear());   // nothing selected
    button->EditInPlace_SetText(VString("Total"));
    EXPECT_EQ(control->GetText().ToStdString(), "Total");

    button->EditInPlace_End(VString(), false);
    EXPECT_FALSE(button->IsEditingInPlace());
    EXPECT_EQ(view.GetChildCount(), 0u);
    // With the control gone the outputs are still written: both become 0 and do not keep the 1 and
    // 3 read earlier.
    button->EditInPlace_GetSelection(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    EXPECT_FALSE(button->EditInPlace_DoCopy());
}

TEST(LayoutDrawing, TheFlatDrawingDescriptionOfAControl)
{
    std::unique_ptr<TestButton> button(MakeButton(R"({"type":"button","left":10,"top":20,"width":40,"height":20})"));
    VIObj vi;
    const VString title("OK");
    // No editor is needed to fill the description: size and title come from the bounds and the
    // text passed in, and with null as fourth argument the scale stays 1.0.
    button->InitVIParms(vi, 3, button->GetBounds(), nullptr, &title);
    EXPECT_EQ(vi.fKind, 3);
    EXPECT_EQ(vi.fTitle.ToStdString(), "OK");
    EXPECT_EQ(vi.fWidth, 40);
    EXPECT_EQ(vi.fHeight, 20);
    EXPECT_EQ(vi.fScaleFactor, 1.0);
    EXPECT_TRUE(vi.fInEditor);
    EXPECT_EQ(vi.fVarDrawingMode, 0);
    // Compared with the manager's own answer, so the test does not depend on which handler is
    // installed.
    EXPECT_EQ(vi.fHandler, VI_Manager::GetScreenHandler());
}
