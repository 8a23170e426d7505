// The project form editor's dialogs, the application's built-in ones
// answered by a scripted user. Copies in rows and columns: positions, the
// data sources numbered when they are plain variables, the whole as one
// undo step, a large grid confirmed and a stop in its progress window
// leaving nothing, a cancel or a single cell making nothing. Alignment: Apply
// taken back before OK, and nothing left by a cancel; the preview of each
// choice drawn into the dialog's picture. Renamed variables:
// only plain variables numbered, one undo step, nothing on a cancel. The
// ruler unit chosen. The whole form scaled: widgets of every page and the
// break markers, one undo step, a ratio out of range refused. Lists typed
// one value a line: a static choice list from the context menu, and what
// the dialog gives back.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "formeditor/layoutDialogs/detail/AlignDelegate.h"
#include "formeditor/layoutDialogs/detail/DuplicateManyDelegate.h"
#include "formeditor/layoutDialogs/detail/RenameVariablesDelegate.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "tests/app/dialogs/DialogScript.h"
#include "tests/formeditor/layout_jsonform/EditorFixture.h"
#include "tests/support/ApplicationStrings.h"

using namespace editortests;

namespace {

// Packs a four-letter command name into one number, first letter in the highest byte: "oDMy" gives
// 0x6F444D79. The parameter is a reference to five chars, so a literal that is not four letters
// plus its terminator does not compile.
constexpr uint32_t Code(const char (&inText)[5])
{
    // The bytes go through uint8_t first: where char is signed, a letter above 127 would otherwise
    // spread its sign bits over the higher bytes.
    return (uint32_t(uint8_t(inText[0])) << 24) | (uint32_t(uint8_t(inText[1])) << 16) |
           (uint32_t(uint8_t(inText[2])) << 8) | uint32_t(uint8_t(inText[3]));
}
constexpr uint32_t kDuplicateMany = Code("oDMy");

// A progress window whose user stops at once.
class StoppedAtOnce : public VProgressIndicator {
protected:
    // The stop is requested as the session opens, before any work is counted, so the result does
    // not depend on how fast the copies are made.
    void DoBeginSession(int) override { (void)ExchangeStopRequest(1); }
};
// Shared by the whole program and not reset by SetUp: a test that counts windows sets it to 0
// itself first.
int gProgressWindows = 0;
// Has the form of a plain function because SetProgressMaker takes a function pointer, which cannot
// carry state; hence the global counter. A call makes a new window and keeps no pointer to it.
VProgressIndicator* StoppingProgress()
{
    ++gProgressWindows;
    return new StoppedAtOnce();
}

// A variable input, an expression input and a rectangle on page 1.
constexpr const char* kInputsForm =
    R"({"width":400,"height":300,"pages":[null,{"objects":{)"
    R"("Count":{"type":"input","left":10,"top":20,"width":80,"height":16,"dataSource":"vCount"},)"
    R"("Sum":{"type":"input","left":200,"top":20,"width":80,"height":16,"dataSource":"vCount+1"},)"
    R"("Box":{"type":"rectangle","left":300,"top":200,"width":20,"height":20}}}]})";

// Shared ground of the dialog tests. A test queues the user's answer in fUser first, then sends
// the command that opens the dialog; the queued function runs while the dialog is up and must end
// by pressing OK or Cancel.
class EditorDialogs : public ::testing::Test {
protected:
    // The dialogs keep the last choices in static members, which outlive a dialog and a test.
    // Without this reset a test would start from what the one before it left: the align test, for
    // one, ends with sVDist true.
    void SetUp() override
    {
        DuplicateManyDelegate::sHCopies = DuplicateManyDelegate::sVCopies = 1;
        DuplicateManyDelegate::sHOffset = DuplicateManyDelegate::sVOffset = 50;
        DuplicateManyDelegate::sNumMode = 1;
        AlignDelegate::sHAlign = AlignDelegate::sVAlign = 0;
        AlignDelegate::sHDist = AlignDelegate::sVDist = false;
    }
    // Replaces the selection: what was selected is dropped first, then the named widgets add up.
    // The names must exist in fForm, since the object found is used without a check.
    void Select(std::initializer_list<const char*> inNames)
    {
        fForm.fDocument.DeselectAll();
        for (const char* name : inNames)
            fForm.Object(name)->SelectObject(nullptr, true);
    }
    // The user's answer: the grid, the numbering (0 none, 1 row by row, 2
    // column by column), then OK.
    void Answer(int inColumns, int inRows, int inHOffset, int inVOffset, int inNumbering)
    {
        // The numbers are captured by value because the function runs later, when the command
        // opens the dialog and Answer has already returned.
        fUser.Then("DuplicateMany", [=](V8ZDialog* d) {
            d->SetLong(VString("HCopies"), inColumns);
            d->SetLong(VString("VCopies"), inRows);
            d->SetLong(VString("HOffset"), inHOffset);
            d->SetLong(VString("VOffset"), inVOffset);
            // One action after the four values are in lets the dialog judge the final grid. It
            // must come before bOK, whose state depends on the grid: a 1 by 1 grid disables it.
            d->DoObjectAction(VString("HCopies"));
            d->SetLong(VString("chkNum"), inNumbering != 0 ? 1 : 0);
            d->DoObjectAction(VString("chkNum"));
            // Without numbering the radio buttons are left as they are. With it, 2 picks N2 and
            // another non-zero value picks N1.
            if (inNumbering != 0) {
                const VString radio(inNumbering == 2 ? "N2" : "N1");
                d->SetLong(radio, 1);
                d->DoObjectAction(radio);
            }
            d->DoObjectAction(VString("bOK"));
        });
    }
    // Each widget of the page as "data source@left,top", in z-order.
    std::vector<std::string> Page() const
    {
        std::vector<std::string> out;
        for (::LayoutObject* o = fForm.fDocument.GetFirstObject(); o != nullptr; o = o->GetNextObject()) {
            // An object of another class, or a widget without a data source, keeps an empty text,
            // so the rectangle of the form reads "@300,200".
            auto* json = dynamic_cast<VJsonLayoutObject*>(o);
            VString source;
            if (json != nullptr)
                json->GetFormula(0, source);
            out.push_back(source.ToStdString() + "@" + std::to_string(o->GetBounds().left) + "," +
                          std::to_string(o->GetBounds().top));
        }
        return out;
    }

    // Members are built in this order and destroyed in reverse: the strings and the scripted user
    // exist before the form and its editor, and outlive them.
    ApplicationStrings fStrings;
    dialogtest::ScriptedUser fUser;
    EditorForm fForm{kInputsForm};
};

TEST_F(EditorDialogs, DuplicatePlainVariablesAreNumberedByCellAndOneUndoTakesAllBack)
{
    const std::vector<std::string> before = Page();
    // Copies go right after their original, the latest made first.
    struct Case {
        // The numbering as Answer takes it: 0 none, 1 row by row, 2 column by column.
        int fColumns, fRows, fNumbering;
        std::vector<std::string> fPage;
    };
    // The offset runs from one left or top edge to the next, not between the widgets: with 30, the
    // copy of a widget 80 wide at x 10 stands at x 40. In the 2 by 2 grid numbered by columns, 1
    // and 2 go down the first column (10,20 and 10,50), 3 and 4 down the second (40,20 and 40,50).
    // The original takes part as number 1.
    const Case cases[] = {
        {1, 3, 1, {"vCount1@10,20", "vCount3@10,80", "vCount2@10,50", "vCount+1@200,20", "@300,200"}},
        {2, 2, 2, {"vCount1@10,20", "vCount4@40,50", "vCount3@40,20", "vCount2@10,50", "vCount+1@200,20", "@300,200"}},
        {2, 1, 0, {"vCount@10,20", "vCount@40,20", "vCount+1@200,20", "@300,200"}},
    };
    // The cases share one form, so the undo at the end of a case is also what prepares the next
    // one.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fColumns) + " x " + std::to_string(c.fRows));
        Select({"Count"});
        Answer(c.fColumns, c.fRows, 30, 30, c.fNumbering);
        ASSERT_TRUE(fForm.fEditor->Handle8ZCommand(kDuplicateMany, nullptr, 0, 0));
        EXPECT_EQ(Page(), c.fPage);
        // The original stays selected along with its copies, so the count is that of the cells: 3,
        // 4 and 2.
        EXPECT_EQ(fForm.fDocument.CountSelectedObjects(), c.fColumns * c.fRows);
        EXPECT_EQ(fForm.fDocument.GetUndoLayout().CountUndoSteps(), 1u);
        EXPECT_EQ(fForm.fDocument.GetUndoLayout().GetUndoID(), 9);
        EXPECT_TRUE(fForm.fDocument.IsDirty());
        ASSERT_TRUE(fForm.fDocument.Undo());
        EXPECT_EQ(Page(), before);
        // Undo leaves a step that could be redone; dropping the history lets the next case count
        // from zero.
        fForm.fDocument.GetUndoLayout().Reset();
    }
}

TEST_F(EditorDialogs, DuplicateOtherDataSourcesAndWidgetsWithoutOneAreCopiedAsTheyAre)
{
    // Numbering is asked for here too, but "vCount+1" is an expression and the rectangle has no
    // source, so neither gets a number.
    Select({"Sum", "Box"});
    Answer(1, 2, 0, 25, 1);
    ASSERT_TRUE(fForm.fEditor->Handle8ZCommand(kDuplicateMany, nullptr, 0, 0));
    // One column and two rows 25 apart: tops 20 and 45 for the input, 200 and 225 for the
    // rectangle. Both widgets are copied in one step, and a copy follows its own original in
    // z-order.
    EXPECT_EQ(Page(),
              (std::vector<std::string>{"vCount@10,20", "vCount+1@200,20", "vCount+1@200,45", "@300,200", "@300,225"}));
    EXPECT_EQ(fForm.fDocument.GetUndoLayout().CountUndoSteps(), 1u);
}

TEST_F(EditorDialogs, DuplicateACancelOrASingleCellMakesNothing)
{
    const std::vector<std::string> before = Page();
    Select({"Count"});
    // Both start at the opposite of what is expected, so the checks below fail if the dialog never
    // runs its script.
    bool okEnabled = true, numberingEnabled = false;
    fUser.Then("DuplicateMany", [&](V8ZDialog* d) {
        numberingEnabled = d->GetEnabled(VString("chkNum"), false);
        d->SetLong(VString("HCopies"), 1);
        d->SetLong(VString("VCopies"), 1);
        d->DoObjectAction(VString("HCopies"));
        okEnabled = d->GetEnabled(VString("bOK"), false);
        d->DoObjectAction(VString("bOK"));   // refused while disabled
        // The refused OK leaves the dialog open, so the script still has to close it.
        d->DoObjectAction(VString("bCancel"));
    });
    // The command answers true although nothing was made: the result says that it was handled, not
    // that the form changed.
    ASSERT_TRUE(fForm.fEditor->Handle8ZCommand(kDuplicateMany, nullptr, 0, 0));
    EXPECT_TRUE(numberingEnabled) << "the form has variables";
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(Page(), before);
    EXPECT_EQ(fForm.fDocument.GetUndoLayout().CountUndoSteps(), 0u);
    // The second round cancels at once, with no value touched: a cancel alone must leave no step
    // either.
    fUser.Then("DuplicateMany", [](V8ZDialog* d) { d->DoObjectAction(VString("bCancel")); });
    ASSERT_TRUE(fForm.fEditor->Handle8ZCommand(kDuplicateMany, nullptr, 0, 0));
    EXPECT_EQ(Page(), before);
    EXPECT_EQ(fForm.fDocument.GetUndoLayout().CountUndoSteps(), 0u);
}

TEST_F(EditorDialogs, DuplicateALargeGridIsConfirmedAndAStopLeavesNothing)
{
    const std::vector<std::string> before = Page();
    gProgressWindows = 0;
    // Set on the class and not on one editor, so it stays in force until it is set back to null
    // below.
    LayoutEditor_JSONForm::SetProgressMaker(&StoppingProgress);
    // 11 by 10 of one widget: 110 copies, asked, then stopped at once.
    Select({"Box"});
    Answer(11, 10, 5, 5, 0);
    ASSERT_TRUE(fForm.fEditor->Handle8ZCommand(kDuplicateMany, nullptr, 0, 0));
    // Back to the ordinary progress before the second grid, which has to run to its end.
    LayoutEditor_JSONForm::SetProgressMaker(nullptr);
    // One alert is the question about the size. That a progress window was then made shows the
    // question was answered with going on, so the stop, and not a refusal, is what leaves the form
    // unchanged.
    EXPECT_EQ(fUser.fAlerts.size(), 1u);
    EXPECT_EQ(gProgressWindows, 1);
    EXPECT_EQ(Page(), before);
    // The stopped work is gone from both directions of the history: a step merely undone would
    // still be offered to redo.
    EXPECT_FALSE(fForm.fDocument.GetUndoLayout().CanUndo());
    EXPECT_FALSE(fForm.fDocument.GetUndoLayout().CanRedo());
    // 10 by 10: 100 copies, unasked.
    Select({"Box"});
    Answer(10, 10, 5, 5, 0);
    ASSERT_TRUE(fForm.fEditor->Handle8ZCommand(kDuplicateMany, nullptr, 0, 0));
    // The alerts add up over the test, so a count still at 1 means that this grid raised none.
    EXPECT_EQ(fUser.fAlerts.size(), 1u);
    // The original fills one of the 100 cells, so 99 widgets are new.
    EXPECT_EQ(Page().size(), before.size() + 99);
}

TEST_F(EditorDialogs, AlignAppliesOnceAndACancelTakesTheApplyBack)
{
    const std::vector<std::string> before = Page();
    VJSONLayoutDocument& document = fForm.fDocument;
    // Left edges on Sum, applied and then confirmed: one arrangement.
    Select({"Count", "Sum", "Box"});
    // Apply arranges the form while the dialog stays open; the OK after it must not record the
    // same arrangement a second time.
    fUser.Then("Align", [](V8ZDialog* d) {
        d->SetLong(VString("h1"), 1);
        d->DoObjectAction(VString("h1"));
        d->SetLong(VString("chkObj"), 1);
        // Rows count from 1: the list holds Count, Sum and Box, so 2 is Sum, whose left edge is at
        // 200.
        d->SetArraySelection(VString("ObjList"), 2);
        // The action comes after the row is chosen, so the dialog sees the box checked and its
        // reference together.
        d->DoObjectAction(VString("chkObj"));
        d->DoObjectAction(VString("bApply"));
        d->DoObjectAction(VString("bOK"));
    });
    ASSERT_TRUE(fForm.fEditor->Handle8ZCommand(Code("oAli"), nullptr, 0, 0));
    // The tops stay at 20, 20 and 200, as no vertical choice was made.
    EXPECT_EQ(Page(), (std::vector<std::string>{"vCount@200,20", "vCount+1@200,20", "@200,200"}));
    EXPECT_EQ(document.GetUndoLayout().CountUndoSteps(), 1u);
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(Page(), before);
    document.GetUndoLayout().Reset();
    // Spread vertically by tops, applied, then cancelled: the form as it was.
    Select({"Count", "Sum", "Box"});
    fUser.Then("Align", [](V8ZDialog* d) {
        d->SetLong(VString("v1"), 1);
        d->DoObjectAction(VString("v1"));
        d->SetLong(VString("chkVDist"), 1);
        d->DoObjectAction(VString("chkVDist"));
        d->DoObjectAction(VString("bApply"));
        d->DoObjectAction(VString("bCancel"));
    });
    ASSERT_TRUE(fForm.fEditor->Handle8ZCommand(Code("oAli"), nullptr, 0, 0));
    EXPECT_EQ(Page(), before);
    // The applied arrangement is taken out of the history as well, not just reversed by a further
    // step.
    EXPECT_FALSE(document.CanUndo());
    EXPECT_TRUE(AlignDelegate::sVDist) << "the choice is kept for the next time";
}

namespace {

// The colour (0xRRGGBB) of a preview picture at a point; -1 when it does not
// decode as a 200 by 200 PNG.
struct PngReader {
    // Borrowed bytes: the picture they belong to must live as long as the reader. fAt is how far
    // ReadPng has got and carries over from one call to the next.
    const uint8_t* fData;
    size_t fSize, fAt = 0;
};
// Cairo calls this repeatedly while decoding and expects exactly inLength bytes or an error. A
// request past the end is therefore refused whole instead of being filled in part.
cairo_status_t ReadPng(void* ioClosure, unsigned char* outData, unsigned int inLength)
{
    auto* r = static_cast<PngReader*>(ioClosure);
    if (r->fAt + inLength > r->fSize)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(outData, r->fData + r->fAt, inLength);
    r->fAt += inLength;
    return CAIRO_STATUS_SUCCESS;
}
std::vector<int> Colors(const VPicture& inPicture, const std::vector<std::pair<int, int>>& inPoints)
{
    PngReader reader{inPicture.GetDataPtr(), size_t(inPicture.GetDataSize())};
    // On failure cairo gives back a surface in an error state, not null, so the status can be
    // asked and the surface destroyed in either case.
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(&ReadPng, &reader);
    std::vector<int> out;
    const bool ok = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
                    cairo_image_surface_get_width(image) == 200 && cairo_image_surface_get_height(image) == 200;
    // Cairo requires a flush before the pixels are read directly from its memory.
    if (ok)
        cairo_surface_flush(image);
    for (const auto& [x, y] : inPoints) {
        // A picture that failed gives one -1 for a point asked, so the result keeps its length and
        // the mismatch shows up as wrong colours instead of a crash.
        if (!ok) {
            out.push_back(-1);
            continue;
        }
        // Rows are a stride apart, which cairo may make larger than 4 bytes times the width.
        const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
        // Copied as one 32-bit number, in the machine's own byte order as cairo stores it; the
        // mask then drops the top byte, which is not part of the colour.
        uint32_t pixel = 0;
        std::memcpy(&pixel, row + 4 * x, 4);
        out.push_back(int(pixel & 0xFFFFFF));
    }
    cairo_surface_destroy(image);
    return out;
}

// The four samples in the preview, named by their order. With nothing chosen they cover (20,15),
// (80,80), (120,140) and (170,160); kWhite is the background that shows where a sample has moved
// away.
constexpr int kWhite = 0xFFFFFF, kFirst = 0xFF0456, kReference = 0x000000, kThird = 0x444444, kLast = 0xDDDDDD;

}   // namespace

// Needs no form and no dialog: DrawPreview is static and gets the whole choice as arguments, so
// the saved choices play no part.
TEST(AlignPreview, SamplesMoveAsTheChoiceSays)
{
    // The choices in numbers, as the cases use them: h is 1 for left edges, 3 for right edges and
    // 4 for equal gaps, v is 2 for vertical centres, and 0 leaves that direction alone.
    struct Case {
        const char* label;
        int16_t h;
        bool hSpread;
        int16_t v;
        bool vSpread, onReference;
        std::vector<std::pair<int, int>> points;
        std::vector<int> colors;
    };
    // The moving cases pair a point the sample now covers with one it has left or must not reach.
    // With equal gaps the reference goes from 60-100 to 76-116, so x 110 turns black and x 65
    // white. Left edges spread over four samples stand (150 - 10) / 3 = 46.7 apart, which puts the
    // third at 10 + 2 * 46.7 = 103.3.
    const Case cases[] = {
        {"nothing chosen",
         0,
         false,
         0,
         false,
         false,
         {{20, 15}, {80, 80}, {120, 140}, {170, 160}},
         {kFirst, kReference, kThird, kLast}},
        // Left edges on x 10: the last sample leaves x 150-190.
        {"left edges", 1, false, 0, false, false, {{12, 160}, {170, 160}}, {kLast, kWhite}},
        // Right edges on the reference's (x 100): the first runs 41-100.
        {"right edges on the reference", 3, false, 0, false, true, {{95, 15}, {20, 15}}, {kFirst, kWhite}},
        // Vertical centres on y 100: the first runs y 90-110.
        {"vertical centres", 0, false, 2, false, false, {{20, 95}, {20, 15}}, {kFirst, kWhite}},
        // Equal gaps of 7 between x 10 and 190: the reference at 76-116.
        {"equal gaps", 4, true, 0, false, false, {{110, 80}, {65, 80}}, {kReference, kWhite}},
        // Left edges spread from 10 to 150: the third at 103.3.
        {"left edges spread", 1, true, 0, false, false, {{105, 130}, {128, 130}}, {kThird, kWhite}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VPicture picture;
        ASSERT_TRUE(AlignDelegate::DrawPreview(c.h, c.hSpread, c.v, c.vSpread, c.onReference, picture));
        EXPECT_EQ(picture.GetKindText().ToStdString(), "image/png");
        EXPECT_EQ(Colors(picture, c.points), c.colors);
    }
}

TEST_F(EditorDialogs, AlignPreviewFollowsTheChoice)
{
    Select({"Count", "Sum", "Box"});
    // Filled inside the script and compared after the dialog has closed; had the script not run,
    // they would be empty and the checks would fail.
    std::vector<int> shown, chosen;
    fUser.Then("Align", [&](V8ZDialog* d) {
        VPicture picture;
        EXPECT_TRUE(d->GetPicture(VString("vDisplay"), picture)) << "the preview is drawn when the dialog shows";
        shown = Colors(picture, {{20, 15}, {170, 160}});
        // Choosing the radio button redraws the picture by itself; Apply is not pressed, so the
        // form is not touched.
        d->SetLong(VString("h1"), 1);
        d->DoObjectAction(VString("h1"));
        EXPECT_TRUE(d->GetPicture(VString("vDisplay"), picture));
        chosen = Colors(picture, {{12, 160}, {170, 160}});
        d->DoObjectAction(VString("bCancel"));
    });
    ASSERT_TRUE(fForm.fEditor->Handle8ZCommand(Code("oAli"), nullptr, 0, 0));
    EXPECT_EQ(shown, (std::vector<int>{kFirst, kLast}));
    EXPECT_EQ(chosen, (std::vector<int>{kLast, kWhite})) << "left edges move the last sample to x 10";
}

TEST_F(EditorDialogs, RenamedVariablesAreNumberedInARowAsOneUndoStep)
{
    // A form of its own, with an expression between two plain variables. The scripted user of the
    // fixture answers its dialogs too.
    EditorForm form{R"({"width":400,"height":300,"pages":[null,{"objects":{)"
                    R"("A":{"type":"input","left":10,"top":20,"width":80,"height":16,"dataSource":"vA"},)"
                    R"("S":{"type":"input","left":10,"top":50,"width":80,"height":16,"dataSource":"vA+1"},)"
                    R"("B":{"type":"input","left":10,"top":80,"width":80,"height":16,"dataSource":"vB"},)"
                    R"("R":{"type":"rectangle","left":300,"top":200,"width":20,"height":20}}}]})"};
    // Read by name in a fixed order, so the text does not depend on the z-order. The rectangle R
    // is left out, having no source to read.
    auto sources = [&form]() {
        std::string out;
        for (const char* name : {"A", "S", "B"}) {
            VString text;
            form.Object(name)->GetFormula(0, text);
            out += text.ToStdString() + ";";
        }
        return out;
    };
    for (const char* name : {"A", "S", "B", "R"})
        form.Object(name)->SelectObject(nullptr, true);
    // Cancelled: nothing changes.
    fUser.Then("Increm_Var", [](V8ZDialog* d) { d->DoObjectAction(VString("bCancel")); });
    // True although cancelled: the result says that there was something to number and the dialog
    // was shown. With nothing to number it is false, as at the end of this test.
    EXPECT_TRUE(form.fEditor->RenameVariables());
    EXPECT_EQ(sources(), "vA;vA+1;vB;");
    EXPECT_FALSE(form.fDocument.CanUndo());
    // From 5 by 10: the two plain variables, the expression left alone.
    fUser.Then("Increm_Var", [](V8ZDialog* d) {
        // The cancel above has not changed what the dialog opens with: start 1, step 1.
        EXPECT_EQ(d->GetLong(VString("vFirst")), 1);
        EXPECT_EQ(d->GetLong(VString("vInc")), 1);
        d->SetLong(VString("vFirst"), 5);
        d->SetLong(VString("vInc"), 10);
        d->DoObjectAction(VString("bOK"));
    });
    ASSERT_TRUE(form.fEditor->Handle8ZCommand(Code("oIVN"), nullptr, 0, 0));
    // The expression uses up no number: vA gets 5 and vB gets 5 + 10 = 15, not 25.
    EXPECT_EQ(sources(), "vA5;vA+1;vB15;");
    EXPECT_EQ(form.fDocument.GetUndoLayout().CountUndoSteps(), 1u);
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(sources(), "vA;vA+1;vB;");
    // Redone, the numbers come back, and go again with the next undo.
    ASSERT_TRUE(form.fDocument.Redo());
    EXPECT_EQ(sources(), "vA5;vA+1;vB15;");
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(sources(), "vA;vA+1;vB;");
    // Nothing to number: no dialog.
    form.fDocument.DeselectAll();
    // S alone holds "vA+1", an expression. No answer is queued for this call, since no dialog is
    // to open.
    form.Object("S")->SelectObject(nullptr, true);
    EXPECT_FALSE(form.fEditor->RenameVariables());
    EXPECT_TRUE(fUser.fAlerts.empty());
}

TEST_F(EditorDialogs, TheRulerUnitIsChosenInItsDialog)
{
    // The current unit is checked; a cancel keeps it, OK takes the clicked one.
    struct Case {
        // fUnit is the unit expected afterwards, as its position in points, centimeters, inches:
        // 0, 1, 2.
        const char* fClick;
        bool fConfirm;
        int fUnit;
    };
    // The cases build on each other: the first must leave the initial points alone, and each later
    // one starts from the unit the one before it confirmed.
    const Case cases[] = {{"rinches", false, 0}, {"rinches", true, 2}, {"rcentimeters", true, 1}, {"rpoints", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fClick);
        const int before = int(fForm.fEditor->GetRulerUnit());
        // Stays -1 if no radio button is on, which matches no unit and fails the check.
        int checked = -1;
        fUser.Then("defechelle", [&](V8ZDialog* d) {
            int unit = 0;
            // Looked at before the click, so it is the editor's current unit that is seen. The
            // names stand in the order of the unit numbers, which lets the counter serve as the
            // unit.
            for (const char* name : {"rpoints", "rcentimeters", "rinches"}) {
                if (d->GetLong(VString(name)) == 1)
                    checked = unit;
                ++unit;
            }
            d->SetLong(VString(c.fClick), 1);
            d->DoObjectAction(VString(c.fClick));
            d->DoObjectAction(VString(c.fConfirm ? "bOK" : "bCancel"));
        });
        ASSERT_TRUE(fForm.fEditor->Handle8ZCommand(Code("foRD"), nullptr, 0, 0));
        EXPECT_EQ(checked, before);
        EXPECT_EQ(int(fForm.fEditor->GetRulerUnit()), c.fUnit);
    }
}

TEST_F(EditorDialogs, ScalingTheFormScalesEveryPageTheBreaksAndThePicturesWhenAskedAsOneUndoStep)
{
    EditorForm form{R"({"width":400,"height":300,"markerBody":100,"markerBreak":200,"markerFooter":300,)"
                    R"("pages":[{"objects":{"Top":{"type":"rectangle","left":0,"top":0,"width":40,"height":20}}},)"
                    R"({"objects":{"Box":{"type":"rectangle","left":40,"top":100,"width":40,"height":20},)"
                    R"("Pic":{"type":"picture","left":100,"top":40,"width":60,"height":40}}}]})"};
    // A reference to the markers within the document, so state() reads them as they are after a
    // scaling or an undo.
    VFormMarkers& markers = form.fDocument.GetProps().fMarkers;
    auto state = [&]() {
        return EditorForm::Bounds(form.Object("Top")) + " " + EditorForm::Bounds(form.Object("Box")) + " " +
               EditorForm::Bounds(form.Object("Pic")) + " " + std::to_string(markers.GetBody()) + "/" +
               std::to_string(markers.GetBreak(0)) + "/" + std::to_string(markers.GetFooter());
    };
    const std::string before = state();
    // The expected texts below are worked out from this start, so the test ends here if the form
    // was read otherwise.
    ASSERT_EQ(before, "0,0,40,20 40,100,80,120 100,40,160,80 100/200/300");
    struct Row {
        const char* fWhat;
        const char* fRadio;
        // Counts with the radio button r3 alone: the rows for r1 and r2 leave it at 0 and still
        // scale.
        int fRatio;
        bool fPictures;       // the pictures scaled too: else they keep their size
        const char* fAfter;   // null: refused
    };
    // Reducing is by 75 percent: a left of 40 becomes 30, the break 200 becomes 150. Enlarging is
    // by 134 percent with the fraction cut off: 20 becomes 26.8, so 26, and the break 268. Edges
    // are scaled, not sizes. A picture that keeps its size moves with its corner: enlarged, it
    // starts at 134,53 and is still 60 by 40, ending at 194,93. Body and footer stay at 100 and
    // 300.
    const Row rows[] = {
        {"reduce", "r2", 0, false, "0,0,30,15 30,75,60,90 75,30,135,70 100/150/300"},
        {"reduce the pictures too", "r2", 0, true, "0,0,30,15 30,75,60,90 75,30,120,60 100/150/300"},
        {"enlarge", "r1", 0, false, "0,0,53,26 53,134,107,160 134,53,194,93 100/268/300"},
        {"enlarge the pictures too", "r1", 0, true, "0,0,53,26 53,134,107,160 134,53,214,107 100/268/300"},
        {"a ratio of 0 is refused", "r3", 0, true, nullptr},
        {"a ratio past 1000 is refused", "r3", 1001, false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fWhat);
        fUser.Then("Scale", [&](V8ZDialog* d) {
            d->SetLong(VString(row.fRadio), 1);
            d->DoObjectAction(VString(row.fRadio));
            d->SetLong(VString("vRatio"), row.fRatio);
            d->SetLong(VString("cb4"), row.fPictures ? 1 : 0);
            d->DoObjectAction(VString("bOK"));
        });
        ASSERT_TRUE(form.fEditor->Handle8ZCommand(Code("foFS"), nullptr, 0, 0));
        // A refused ratio must leave the pages and the break as they were, and record no step.
        EXPECT_EQ(state(), row.fAfter != nullptr ? row.fAfter : before);
        EXPECT_EQ(form.fDocument.GetUndoLayout().CountUndoSteps(), row.fAfter != nullptr ? 1u : 0u);
        if (row.fAfter != nullptr) {
            EXPECT_EQ(form.fDocument.GetUndoLayout().GetUndoID(), 6);
            ASSERT_TRUE(form.fDocument.Undo());
            EXPECT_EQ(state(), before);
            form.fDocument.GetUndoLayout().Reset();
        }
    }
    fUser.Then("Scale", [](V8ZDialog* d) { d->DoObjectAction(VString("bCancel")); });
    ASSERT_TRUE(form.fEditor->Handle8ZCommand(Code("foFS"), nullptr, 0, 0));
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(form.fDocument.CanUndo());
}

}   // namespace

TEST_F(EditorDialogs, AStaticChoiceListIsTypedOneValueALine)
{
    EditorForm form(R"({"pages":[null,{"objects":{)"
                    R"("L":{"type":"dropdown","left":10,"top":20,"width":80,"height":20}}}]})");
    ASSERT_EQ(form.Object("L")->CanHandleProperty(630), 1);
    // Tells a missing list from an empty one: "none" for the first, an empty text for the second.
    // An empty value still shows as a lone ";".
    auto listOf = [&](const char* inName) {
        std::string out;
        VJSONArray* list = form.Object(inName)->GetEmbeddedChoiceList();
        for (size_t i = 0; list != nullptr && i < list->GetCount(); ++i) {
            VString value;
            list->GetAtPtr(i)->GetString(value);
            out += value.ToStdString() + ";";
        }
        return list != nullptr ? out : std::string("none");
    };
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    auto chooseStaticList = [&] {
        // The two menu answers, the submenu and then its entry, must be queued before the click
        // that opens the menu. The answers are shared by the whole program, so leftovers are
        // cleared before and after.
        answers.Reset();
        answers.Push(VScriptedAnswer::MenuCommand(VString("layouteditorSubMenuChoiceList")));
        answers.Push(VScriptedAnswer::MenuCommand(VString("layoutEditorChoiceStaticList")));
        // The click falls on the dropdown, which spans 10 to 90 across and 20 to 40 down, so the
        // menu is the one for that widget.
        EXPECT_TRUE(form.fEditor->DoMouseDown(Point{25, 20}, 0, 1, true));
        answers.Reset();
    };
    // Cancelled: no list and no step.
    fUser.Then("Dflt Strings", [](V8ZDialog* d) {
        VString text;
        EXPECT_TRUE(d->GetString(VString("vTexte"), text));
        EXPECT_TRUE(text.IsEmpty());
        d->DoObjectAction(VString("bCancel"));
    });
    chooseStaticList();
    // A cancel must not leave an empty list on the widget, which would read as an empty text here.
    EXPECT_EQ(listOf("L"), "none");
    EXPECT_FALSE(form.fDocument.CanUndo());
    // Two lines, an empty one between them kept: three values, one step.
    fUser.Then("Dflt Strings", [](V8ZDialog* d) {
        // The "\r\n" is one line end, not two; the "\n" after it closes an empty line. Hence
        // "red", an empty value and "green".
        d->SetString(VString("vTexte"), VString("red\r\n\ngreen"), false);
        d->DoObjectAction(VString("bOK"));
    });
    chooseStaticList();
    EXPECT_EQ(listOf("L"), "red;;green;");
    EXPECT_EQ(form.fDocument.GetUndoLayout().CountUndoSteps(), 1u);
    ASSERT_TRUE(form.fDocument.Undo());
    // Undo takes away the list itself, not just its values.
    EXPECT_EQ(listOf("L"), "none");
}

TEST_F(EditorDialogs, AListEditedInTheDefaultValuesDialogSaysWhetherItChanged)
{
    struct Case {
        const char* fWhat;
        std::vector<VJSONValue> fBefore;
        const char* fTyped;   // null: cancelled
        bool fChanged;
        const char* fAfter;
    };
    // The type counts for a change, not just the look: the number 5 confirmed as "5" is now a
    // text. An empty text means no values at all, not one empty value, so the emptied list ends
    // with none and the empty one is unchanged.
    const Case cases[] = {
        {"texts kept", {VJSONValue(VString("a")), VJSONValue(VString("b"))}, "a\nb", false, "a;b;"},
        {"a line added", {VJSONValue(VString("a"))}, "a\nb", true, "a;b;"},
        {"numbers become texts", {VJSONValue(5.0)}, "5", true, "5;"},
        {"emptied", {VJSONValue(VString("a"))}, "", true, ""},
        {"empty and left so", {}, "", false, ""},
        {"cancelled", {VJSONValue(VString("a"))}, nullptr, false, "a;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        VRefPtr<VJSONArray> values(new VJSONArray, false);
        for (const VJSONValue& v : c.fBefore)
            ASSERT_TRUE(values->Push(v));
        const char* typed = c.fTyped;
        fUser.Then("Dflt Strings", [typed](V8ZDialog* d) {
            if (typed == nullptr) {
                d->DoObjectAction(VString("bCancel"));
                return;
            }
            d->SetString(VString("vTexte"), VString(typed), false);
            d->DoObjectAction(VString("bOK"));
        });
        // The array is edited in place; the result tells the caller whether there is something to
        // record.
        EXPECT_EQ(fForm.fEditor->EditDfltArray(*values), c.fChanged);
        std::string after;
        for (size_t i = 0; i < values->GetCount(); ++i) {
            // After an OK the values are texts, whatever they were before. A cancelled edit is not
            // held to that, as it leaves the old values.
            EXPECT_TRUE(c.fTyped == nullptr || values->GetAtPtr(i)->IsString());
            VString value;
            values->GetAtPtr(i)->GetString(value);
            after += value.ToStdString() + ";";
        }
        EXPECT_EQ(after, c.fAfter);
    }
}

// The formula rows of the property list: the formula editor opens on the
// selection's common formula (empty when they differ); the validated text
// goes to every selected object that holds one, as one undo step; a cancel
// changes nothing, and an object without a data source has no such row.
TEST_F(EditorDialogs, TheFormulaRowEditsTheSelectionsFormulaInTheFormulaEditor)
{
    constexpr ::LayoutObject::ObjectProperty kDataSourceFormulaRow = 530;
    const std::vector<std::string> before = Page();
    struct Case {
        const char* fWhat;
        std::vector<const char*> fSelected;
        const char* fShown;   // what the editor opens on
        const char* fTyped;   // null: cancelled
        std::vector<std::string> fPage;
    };
    // Count and Sum hold different formulas, so the editor opens empty, and the typed one replaces
    // both. With Count alone, Sum keeps its own.
    const Case cases[] = {
        {"two formulas", {"Count", "Sum"}, "", "vBoth", {"vBoth@10,20", "vBoth@200,20", "@300,200"}},
        {"one formula", {"Count"}, "vCount", "vOther", {"vOther@10,20", "vCount+1@200,20", "@300,200"}},
        {"cancelled", {"Sum"}, "vCount+1", nullptr, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        fForm.fDocument.DeselectAll();
        for (const char* name : c.fSelected)
            fForm.Object(name)->SelectObject(nullptr, true);
        EXPECT_EQ(fForm.fEditor->CanHandleProperty(kDataSourceFormulaRow), 1);
        // Not empty on purpose: the first case expects an empty text, which an editor that never
        // opened would otherwise satisfy.
        std::string shown = "(not opened)";
        const char* typed = c.fTyped;
        fUser.Then("Calc Editor", [&shown, typed](V8ZDialog* d) {
            VString text;
            (void)d->GetString(VString("vFormula"), text);
            shown = text.ToStdString();
            if (typed == nullptr) {
                d->DoObjectAction(VString("bCancel"));
                return;
            }
            d->SetString(VString("vFormula"), VString(typed), false);
            d->DoObjectAction(VString("bOK"));
        });
        // Carries the number of the row and no value; the new formula comes from the editor that
        // SetProperty opens.
        VJSONLayoutCommand row(kDataSourceFormulaRow);
        bool refresh = false;
        // Unlike the menu commands, this answers false on a cancel: true means that a formula was
        // set.
        EXPECT_EQ(fForm.fEditor->SetProperty(kDataSourceFormulaRow, &row, refresh), typed != nullptr);
        EXPECT_EQ(shown, c.fShown);
        EXPECT_EQ(Page(), c.fPage);
        EXPECT_EQ(fForm.fDocument.GetUndoLayout().CountUndoSteps(), typed != nullptr ? 1u : 0u);
        if (typed != nullptr) {
            ASSERT_TRUE(fForm.fDocument.Undo());
            EXPECT_EQ(Page(), before);
        }
        // Clears the step that the undo above left to redo, so the next case counts its own.
        fForm.fDocument.GetUndoLayout().Reset();
    }
    Select({"Box"});
    EXPECT_EQ(fForm.fEditor->CanHandleProperty(kDataSourceFormulaRow), 0) << "a rectangle has no data source";
}

// A group among the selection is listed once, under its name, and chosen as
// the reference it aligns the others on its master object (its first
// member); the group selected alone lists its members.
TEST_F(EditorDialogs, AlignListsAGroupOnceAndAlignsOnItsMasterObject)
{
    EditorForm grouped;   // B and C form the group "G"
    // The fixture's Select works on fForm; this one does the same for the form with the group.
    const auto select = [&](std::initializer_list<const char*> inNames) {
        grouped.fDocument.DeselectAll();
        for (const char* name : inNames)
            grouped.Object(name)->SelectObject(nullptr, true);
    };
    // Copies the texts out, as the dialog and its arrays are gone when the checks run.
    const auto texts = [](V8ZDialog* inDialog, const char* inArray) {
        std::vector<VString> values;
        (void)inDialog->GetTextArray(VString(inArray), values);
        std::vector<std::string> out;
        for (const VString& v : values)
            out.push_back(v.ToStdString());
        return out;
    };
    std::vector<std::string> listed, masters;
    select({"A", "B", "C"});
    fUser.Then("Align", [&](V8ZDialog* d) {
        listed = texts(d, "ObjList");
        masters = texts(d, "GroupMasterList");
        d->SetLong(VString("h1"), 1);
        d->DoObjectAction(VString("h1"));
        d->SetLong(VString("chkObj"), 1);
        // Row 2 is "G": the three selected objects give two rows, as B and C share the group's.
        d->SetArraySelection(VString("ObjList"), 2);
        d->DoObjectAction(VString("chkObj"));
        d->DoObjectAction(VString("bOK"));
    });
    ASSERT_TRUE(grouped.fEditor->Handle8ZCommand(Code("oAli"), nullptr, 0, 0));
    EXPECT_EQ(listed, (std::vector<std::string>{"A", "G"}));
    // Runs parallel to the list of objects: empty for A, which is in no group, and the master's
    // name for the group's row.
    EXPECT_EQ(masters, (std::vector<std::string>{"", "B"}));
    EXPECT_EQ(grouped.Object("A")->GetBounds().left, 120) << "aligned on the group's master";

    // With nothing selected outside the group, its members are what can be arranged, so they get a
    // row each and the name "G" is not listed.
    select({"B", "C"});
    fUser.Then("Align", [&](V8ZDialog* d) {
        listed = texts(d, "ObjList");
        d->DoObjectAction(VString("bCancel"));
    });
    ASSERT_TRUE(grouped.fEditor->Handle8ZCommand(Code("oAli"), nullptr, 0, 0));
    EXPECT_EQ(listed, (std::vector<std::string>{"B", "C"}));
}
