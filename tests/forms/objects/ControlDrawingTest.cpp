// The controls' own drawing: what each kind paints into the recording
// context, the default-button mark by look, the redraw rectangles by kind
// and handler, the splitter's wider click area and the sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "forms/drawing/VIObj.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VDisplayFormat.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VCursor.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

// The tests build control records by hand, turn them into live objects through the factory and
// compare what those objects paint, measure or answer with fixed expectations. The form and its
// entry stand in for a running dialog: the objects ask them whether the form prints and which
// object has the focus, so a test changes those two fields and asks the same object again. Other
// settings are changed straight in the object's record after it is built. Painting goes into a
// recording context, whose lines are compared as text.
class DrawingEntry : public saisierec {
public:
    VWindow GetWindow() const override { return VWindow(); }
    VFormObject* GetFocusedObject() const override { return fFocus; }
    void SetFocusedObject(VFormObject* inObject) override { fFocus = inObject; }
    VFormObject* fFocus = nullptr;
};

class DrawingForm : public VFormContext {
public:
    // The entry is a member of the form, so a focus set through fForm.fEntry is what the objects
    // see. The cast is needed because this const method has to hand out a pointer that can be
    // written through.
    saisierec* GetZ() const override { return const_cast<DrawingEntry*>(&fEntry); }
    bool IsPrinting() const override { return fPrinting; }
    DrawingEntry fEntry;
    // Shared by all objects of a test, so a test that sets it has to put it back before checks
    // that expect the screen.
    bool fPrinting = false;
};

class ControlDrawingTest : public ::testing::Test {
protected:
    ~ControlDrawingTest() override
    {
        // The objects go first because they still refer to their records, which are plain handles
        // that nothing else frees.
        fObjects.clear();
        for (obj** r : fRecords)
            DisposeObjHandle(r);
    }
    // Fills a new record, builds the object from it and opens its page. The Rect is given as top,
    // left, bottom, right, so {0, 0, 20, 80} is 80 wide and 20 high. The returned reference stays
    // good when more objects are made, because the vector moves only the owning pointers.
    VFormObject_Control& Make(uint8_t inKind, Rect inBounds, const char* inFormat = "")
    {
        obj** r = newlien();
        (*r)->type = kObjType_Active;
        (*r)->bounds = inBounds;
        (*r)->name = VString("o");
        lienobj* record = ObjRecord<lienobj>(r);
        record->controlKind = inKind;
        BinaryUnion format;
        // The text form of the format is turned into its stored bytes first, and these are then
        // copied whole into the record.
        VStringToDisplayFormat(VString(inFormat), format);
        std::memcpy(record->format, format.bytes, sizeof format.bytes);
        fRecords.push_back(r);
        // The cast is unchecked, so inKind must be one for which the factory builds a
        // VFormObject_Control or a class derived from it.
        fObjects.emplace_back(
            static_cast<VFormObject_Control*>(VFormObject_Control::Instantiate(&fForm, r, 1, nullptr)));
        fObjects.back()->PageOpened(1);
        return *fObjects.back();
    }
    // Gives the live record, not a copy: a change made here shows in the object's next call
    // without building it again.
    static lienobj& RecordOf(VFormObject_Control& inObject) { return *inObject.GetActiveRecord(); }
    // Uses a new context for each call, so the results of two calls can be compared line by line.
    // It calls DoPaint, which leaves out the text mode changes that the object's Paint method adds
    // around it.
    static std::vector<std::string> Paint(VFormObject_Control& inObject, bool inPrinting = false)
    {
        VRecordingGraphicContext gc;
        inObject.DoPaint(&gc, inPrinting);
        return gc.GetLines();
    }

    // Declared before the form and the objects, so it exists before the first object is built and
    // outlives the last one.
    VI_Manager fManager;
    DrawingForm fForm;
    std::vector<obj**> fRecords;
    std::vector<std::unique_ptr<VFormObject_Control>> fObjects;
};

bool StartsWith(const std::vector<std::string>& inLines, const std::vector<std::string>& inPrefix)
{
    // The size is compared first because std::equal would otherwise read past the end of a shorter
    // list. An empty prefix matches anything, so callers check that theirs has lines.
    return inLines.size() >= inPrefix.size() && std::equal(inPrefix.begin(), inPrefix.end(), inLines.begin());
}

}   // namespace

TEST_F(ControlDrawingTest, EachKindPaintsItsDescriptionThenItsAppearance)
{
    VFormObject_Control& button = Make(2, Rect{0, 0, 20, 80}, "OK");
    VRecordingGraphicContext alone;
    // Draws the button's description directly, without the object's DoPaint, to have something to
    // compare the full painting with.
    VIObj(button).VIDraw(&alone, 0);
    const std::vector<std::string> plain = Paint(button);
    EXPECT_FALSE(plain.empty());
    EXPECT_EQ(plain, alone.GetLines());   // no border style, no focus: the description only
    RecordOf(button).borderStyle = 1;
    const std::vector<std::string> framed = Paint(button);
    EXPECT_TRUE(StartsWith(framed, plain));
    EXPECT_GT(framed.size(), plain.size());   // the appearance after the control

    VFormObject_Control& invisible = Make(7, Rect{30, 0, 50, 80}, "I");
    EXPECT_TRUE(Paint(invisible).empty());
    RecordOf(invisible).borderStyle = 1;
    EXPECT_FALSE(Paint(invisible).empty());   // its appearance only

    // Entry areas drawn here fill their background on screen, never on paper.
    VFormObject_Control& area = Make(1, Rect{60, 0, 80, 80});
    EXPECT_FALSE(Paint(area).empty());
    // Printing is passed as the argument here; the form's own flag stays false.
    EXPECT_TRUE(Paint(area, true).empty());
    // A scroll bar draws its own description.
    EXPECT_FALSE(Paint(Make(32, Rect{90, 0, 110, 80}, "0;100;1;10;10;0")).empty());
}

TEST_F(ControlDrawingTest, DefaultButtonMarkByLookAndFocus)
{
    // The three objects share one form: a default button (kind 28), an ordinary button and an
    // entry area, which can have the focus without being a button.
    VFormObject_Control& defaultButton = Make(28, Rect{0, 0, 20, 80}, "OK");
    VFormObject_Control& plain = Make(2, Rect{30, 0, 50, 80}, "Other");
    VFormObject_Control& entry = Make(0, Rect{60, 0, 80, 80});
    struct Case {
        bool printing;   // look 7 while the form prints, else look 5
        VFormObject* focus;
        bool defaultMark, plainMark;
    };
    // While printing, a focused ordinary button takes the mark from the default one, as in the
    // second case. Focus on the entry, on the default button itself or on nothing leaves it where
    // it was. With the other look the default button keeps the mark even when the ordinary button
    // has the focus.
    const Case cases[] = {
        {false, &plain, true, false}, {true, &plain, false, true},         {true, &entry, true, false},
        {true, nullptr, true, false}, {true, &defaultButton, true, false}, {false, nullptr, true, false},
    };
    for (const Case& c : cases) {
        // Both fields are set before either button is asked, since the answer depends on the two
        // together.
        fForm.fPrinting = c.printing;
        fForm.fEntry.fFocus = c.focus;
        EXPECT_EQ(defaultButton.HasDefaultMark(), c.defaultMark) << c.printing << " " << (c.focus != nullptr);
        EXPECT_EQ(plain.HasDefaultMark(), c.plainMark) << c.printing << " " << (c.focus != nullptr);
    }
}

TEST_F(ControlDrawingTest, RedrawRectanglesByKind)
{
    VFormObject_Control& ruler = Make(13, Rect{100, 100, 120, 300}, "0;100;0;1;0;;0");
    // The bounds give x 100, y 100, width 200 and height 20; the ruler adds 6 below, hence 26.
    EXPECT_EQ(ruler.GetInvalRect(false), (VRect{100, 100, 200, 26}));
    // Passing true adds room for the focus ring, 5 on each side: 100 - 5 = 95, 200 + 10 = 210 and
    // 26 + 10 = 36. Hiding the ring in the record takes this away again.
    EXPECT_EQ(ruler.GetInvalRect(true), (VRect{95, 95, 210, 36}));
    RecordOf(ruler).hideFocusRing = 1;
    EXPECT_EQ(ruler.GetInvalRect(true), (VRect{100, 100, 200, 26}));
    VFormObject_Control& tabs = Make(16, Rect{100, 100, 200, 300});
    // The tabs reach 7 to the left, 9 to the right and 10 below their bounds: 200 + 7 + 9 = 216
    // and 100 + 10 = 110. The top does not move.
    EXPECT_EQ(tabs.GetInvalRect(false), (VRect{93, 100, 216, 110}));
    VFormObject_Control& progress = Make(12, Rect{0, 0, 10, 100}, "0;100;0;1;0");
    EXPECT_EQ(progress.GetInvalRect(false).height, 25);

    // An entry with both scroll bars covers them, and more when focused.
    VFormObject_Control& entry = Make(0, Rect{10, 10, 30, 110});
    RecordOf(entry).entryAttributes = newsatt();
    (*RecordOf(entry).entryAttributes)->verticalScrollBar = 1;
    (*RecordOf(entry).entryAttributes)->horizontalScrollBar = 1;
    // Read from the theme tables, so the expectations follow the bar size instead of fixing a
    // number.
    const double bar = vitheme::GetScrollBarSize();
    EXPECT_EQ(entry.GetInvalRect(false), (VRect{10, 10, 100 + bar, 20 + bar}));
    fForm.fEntry.fFocus = &entry;
    // The argument is still false: here the form's focus alone adds the 5 on each side, around the
    // scroll bars as well.
    EXPECT_EQ(entry.GetInvalRect(false), (VRect{5, 5, 110 + bar, 30 + bar}));
    fForm.fEntry.fFocus = nullptr;

    // On paper a default button grows by 4, a check box by 2.
    fForm.fPrinting = true;
    EXPECT_EQ(Make(28, Rect{10, 10, 30, 110}, "OK").GetInvalRect(false), (VRect{6, 6, 108, 28}));
    EXPECT_EQ(Make(4, Rect{10, 10, 30, 110}, "C").GetInvalRect(false), (VRect{8, 8, 104, 24}));
    fForm.fPrinting = false;
    // On screen a check box covers at least its own rectangle and 2 more.
    const VRect box = Make(4, Rect{10, 10, 30, 110}, "C").GetInvalRect(false);
    // The limits come from the bounds, 10 - 2 = 8 on the left and 110 + 2 = 112 on the right. Only
    // a minimum is checked, so a larger rectangle passes too.
    EXPECT_LE(box.x, 8);
    EXPECT_GE(box.x + box.width, 112);
}

TEST_F(ControlDrawingTest, SplittersTakeClicksBesideThemAndSizes)
{
    // The splitter spans x 100 to 104 and y 0 to 200. It takes clicks 2 to the left of it (98) and
    // 1.5 to the right (105.5), but not 3 to the left (97).
    VFormObject_Control& vertical = Make(29, Rect{0, 100, 200, 104});
    EXPECT_TRUE(vertical.DoHitTest(VPoint{98, 50}, -1));
    EXPECT_TRUE(vertical.DoHitTest(VPoint{105.5, 50}, -1));
    EXPECT_FALSE(vertical.DoHitTest(VPoint{97, 50}, -1));
    EXPECT_FALSE(vertical.DoHitTest(VPoint{102, 201}, -1));   // not along it
    VFormObject_Control& button = Make(2, Rect{0, 0, 20, 80}, "OK");
    // One past the right edge at 80 already misses: a button has no such margin.
    EXPECT_FALSE(button.DoHitTest(VPoint{81, 10}, -1));
    // Over a splitter the cursor shows the direction it moves in.
    VCursorManager::Get().Reset();
    EXPECT_TRUE(vertical.DoAdjustCursor(VPoint{102, 50}));
    EXPECT_EQ(VCursorManager::Get().GetCurrent(), VCursorKind::kResizeLeftRight);
    // This one is wider than high, 200 by 4, so it moves up and down.
    EXPECT_TRUE(Make(29, Rect{300, 0, 304, 200}).DoAdjustCursor(VPoint{10, 302}));
    EXPECT_EQ(VCursorManager::Get().GetCurrent(), VCursorKind::kResizeUpDown);
    EXPECT_FALSE(button.DoAdjustCursor(VPoint{10, 10}));
    // The cursor manager is shared by the whole process, so it is left reset for the tests that
    // follow.
    VCursorManager::Get().Reset();

    struct Case {
        uint8_t kind;
        Rect bounds;
        int32_t minimalWidth;
    };
    // For the button the minimum is 10 or its own width if that is smaller: a width of 80 gives
    // 10, a width of 6 gives 6. The splitter of width 4 gives 4 in the same way, while the entry
    // and the scroll bar give 0.
    for (Case c : {Case{2, {0, 0, 20, 80}, 10}, Case{2, {0, 0, 20, 6}, 6}, Case{13, {0, 0, 20, 80}, 10},
                   Case{29, {0, 0, 20, 4}, 4}, Case{0, {0, 0, 20, 80}, 0}, Case{32, {0, 0, 20, 80}, 0}}) {
        VFormObject_Control& object = Make(c.kind, c.bounds);
        EXPECT_EQ(object.GetMinimalWidth(), c.minimalWidth) << int(c.kind);
        EXPECT_EQ(object.GetMinimalHeight(), 10);
        EXPECT_EQ(object.GetExtraRight(), 0);
    }

    // Best sizes come from the deterministic font metrics: the same twice.
    VFormObject_Control& titled = Make(2, Rect{0, 0, 20, 300}, "A rather long title");
    int32_t width = 0, height = 0, again = 0, againHeight = 0;
    titled.GetBestSize(nullptr, width, height, 0);
    titled.GetBestSize(nullptr, again, againHeight, 0);
    EXPECT_GT(width, 40);
    EXPECT_GT(height, 0);
    EXPECT_EQ(width, again);
    EXPECT_EQ(height, againHeight);
    VFormObject_Control& grid = Make(22, Rect{0, 0, 50, 70}, "3;2");
    // The variables still hold the title's size, so the checks below show that the call writes
    // both.
    grid.GetBestSize(nullptr, width, height, 0);
    EXPECT_EQ(width, 70);   // measures nothing: its view size
    EXPECT_EQ(height, 50);
}

TEST_F(ControlDrawingTest, TextEdgesAreColouredOnlyWhereTheKindAllowsIt)
{
    struct Case {
        uint8_t kind;
        bool subpixel;
    };
    // The listed kinds are asked with fill mode 0 throughout, so the difference between the
    // answers comes from the kind alone.
    const Case cases[] = {{2, true},  {5, true},  {21, true},  {24, true},  {25, true},  {26, true},  {28, true},
                          {3, false}, {4, false}, {13, false}, {18, false}, {19, false}, {20, false}, {22, false}};
    for (const Case& c : cases) {
        VFormObject_Control& object = Make(c.kind, Rect{0, 0, 20, 80});
        RecordOf(object).drawing.SetFillMode(0);   // transparency does not count for these kinds
        EXPECT_EQ(object.ShouldEnableSubPixelAntialiasInLayer(), c.subpixel) << int(c.kind);
    }
    // The other kinds may when they are opaque.
    VFormObject_Control& area = Make(1, Rect{0, 0, 20, 80});
    // The same object is asked twice and only the fill mode in its record changes, from 1 to 0,
    // which turns the answer round.
    RecordOf(area).drawing.SetFillMode(1);
    EXPECT_TRUE(area.ShouldEnableSubPixelAntialiasInLayer());
    RecordOf(area).drawing.SetFillMode(0);
    EXPECT_FALSE(area.ShouldEnableSubPixelAntialiasInLayer());
}

TEST_F(ControlDrawingTest, PaintingSetsTheTextEdgesAroundTheDrawingAndGivesTheModeBack)
{
    struct Case {
        uint8_t kind;
        const char* during;
    };
    // Starting from coloured edges on a grey request (1 + 8): a button
    // takes off grey, a check box sets grey and takes off colour; the
    // drawing itself comes between, and the mode comes back after it.
    for (const Case& c : {Case{2, "text-rendering-mode 1"}, Case{4, "text-rendering-mode 8"}}) {
        VFormObject_Control& object = Make(c.kind, Rect{0, 0, 20, 80}, "OK");
        // The number of lines the drawing alone takes, measured through DoPaint in a context of
        // its own.
        const size_t drawn = Paint(object).size();
        VRecordingGraphicContext gc;
        gc.SetTextRenderingMode(kTextRenderingSubpixel | kTextRenderingGrayscale);
        // Drops what the setup has logged, so the first line left is one that painting wrote. The
        // mode itself stays at 9.
        gc.ClearLog();
        object.Paint(&gc, false);
        const std::vector<std::string>& lines = gc.GetLines();
        // One mode line before the drawing and one after it make the two extra lines. This is an
        // ASSERT because front and back need a list that is not empty.
        ASSERT_EQ(lines.size(), drawn + 2) << int(c.kind);
        EXPECT_EQ(lines.front(), std::string(c.during) + " clip=none depth=0");
        EXPECT_EQ(lines.back(), "text-rendering-mode 9 clip=none depth=0");
        // Checks the context's actual state as well as its log.
        EXPECT_EQ(gc.GetTextRenderingMode(), uint32_t(kTextRenderingSubpixel | kTextRenderingGrayscale));
    }
}

TEST_F(ControlDrawingTest, MetricsAreOfTheGivenFontElseOfTheObjectsOwn)
{
    VFormObject_Control& button = Make(2, Rect{0, 0, 20, 80}, "OK");
    RecordOf(button).font.SetSize(30);
    // RetainFont hands over a reference of its own; AdoptRef takes it without adding another, so
    // the font is released once. The face comes from the record so that only the choice of font is
    // compared.
    VRefPtr<VFont> big = AdoptRef(
        VFontMgr::RetainFont(VFontMgr::GetStdFontName(), VFontFace(RecordOf(button).font.GetVFontFace()), 30, 72));
    VRefPtr<VFont> small = AdoptRef(VFontMgr::RetainFont(VFontMgr::GetStdFontName(), VFontFace(0), 9, 72));
    ASSERT_NE(big.Get(), nullptr);
    ASSERT_NE(small.Get(), nullptr);
    const std::unique_ptr<VFontMetrics> own = button._CreateMetrics(nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_DOUBLE_EQ(own->GetLineHeight(), VFontMetrics(big.Get()).GetLineHeight());
    // A font passed in wins over the object's 30 points. The comparison with the object's own
    // metrics below makes sure the two fonts really measure differently.
    const std::unique_ptr<VFontMetrics> given = button._CreateMetrics(nullptr, small.Get());
    EXPECT_DOUBLE_EQ(given->GetLineHeight(), VFontMetrics(small.Get()).GetLineHeight());
    EXPECT_LT(given->GetLineHeight(), own->GetLineHeight());
    // Without a size of its own, the object measures at 12 points.
    RecordOf(button).font.SetSize(0);
    VRefPtr<VFont> twelve = AdoptRef(
        VFontMgr::RetainFont(VFontMgr::GetStdFontName(), VFontFace(RecordOf(button).font.GetVFontFace()), 12, 72));
    EXPECT_DOUBLE_EQ(button._CreateMetrics(nullptr, nullptr)->GetLineHeight(),
                     VFontMetrics(twelve.Get()).GetLineHeight());
}
