// Copies in rows and columns in the binary form editor, the alignment,
// scale, rename-variables and ruler-unit dialogs and the layer palette,
// through the application's built-in dialogs answered by a scripted user. Copies: positions, the numbering of names and variables in row
// and column order, the confirmation of a large grid, a stop in the
// progress window undoing everything, a matrix's cells, and the dialog's
// OK refused for a single cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/layoutDialogs/detail/AlignDelegate.h"
#include "formeditor/layoutDialogs/detail/DuplicateManyDelegate.h"
#include "formeditor/layoutDialogs/detail/RenameVariablesDelegate.h"
#include "formeditor/layout/detail/LayerPalette.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/gui/VEvent.h"
#include "tests/app/dialogs/DialogScript.h"
#include "tests/support/ApplicationStrings.h"
#include "values/VLocalizedStrings.h"

using namespace ovak;

namespace {

// A progress window whose user stops at once.
class StoppedAtOnce : public VProgressIndicator {
protected:
    // Raises the stop request as the session begins, so the work is already cancelled when it
    // first looks. The previous value that comes back is of no interest.
    void DoBeginSession(int) override { (void)ExchangeStopRequest(1); }
};
// How many progress windows the editor has asked for since SetUp, counted by both makers below.
int gProgressWindows = 0;
VProgressIndicator* CountedProgress()
{
    ++gProgressWindows;
    return new VProgressIndicator();
}
// Counts like CountedProgress but hands out a window that is stopped from the start; a test puts
// it in place of the other one just before the run it wants interrupted.
VProgressIndicator* StoppingProgress()
{
    ++gProgressWindows;
    return new StoppedAtOnce();
}

// What the tests compare of an object: its name, its variable (empty if it has none) and its top
// left corner. The defaulted comparison covers all four, so whole pages can be compared as
// vectors.
struct Placed {
    std::string fName, fVariable;
    int16_t fTop, fLeft;
    bool operator==(const Placed&) const = default;
};
// googletest finds this by its name and parameters and uses it in failure messages, where a copy
// reads as Field2/vCount2@100,150.
void PrintTo(const Placed& inPlaced, std::ostream* outStream)
{
    *outStream << inPlaced.fName << "/" << inPlaced.fVariable << "@" << inPlaced.fTop << "," << inPlaced.fLeft;
}

// A form with nothing on it and an editor whose dialogs are answered by fUser. A test makes its
// objects, queues an answer, sends the command that opens the dialog and then compares Page(), the
// undo list and the dialog's remembered settings.
class BinaryEditorDuplicate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These settings are static and outlast a dialog and a test; without the reset, one test's
        // grid would be the next one's starting value.
        DuplicateManyDelegate::sHCopies = DuplicateManyDelegate::sVCopies = 1;
        DuplicateManyDelegate::sHOffset = DuplicateManyDelegate::sVOffset = 50;
        DuplicateManyDelegate::sNumMode = 1;
        gProgressWindows = 0;
        // The maker is static as well, which is why TearDown takes it out again.
        LayoutEditor::SetProgressMaker(&CountedProgress);
        fEditor = std::make_unique<LayoutEditor>(&fDoc, nullptr, 1, 1, fPrefs.Get());
    }
    void TearDown() override { LayoutEditor::SetProgressMaker(nullptr); }

    ::LayoutObject* Make(int inKind, const Rect& inBounds, const char* inName, const char* inVariable = nullptr)
    {
        ::LayoutObject* o = fDoc.CreateNewObject(inKind, Point{inBounds.top, inBounds.left}, true, true);
        // Creation takes only the top left corner, so the size is given here.
        o->SetBounds(inBounds);
        o->SetName(VString(inName));
        // The cast is to a reference and throws std::bad_cast when a variable is asked for on a
        // kind of object that has none.
        if (inVariable != nullptr)
            dynamic_cast<VarObject&>(*o).fVariable = VString(inVariable);
        // Every object made this way leaves the form without selection or undo steps. So a test
        // has to select after its last Make, and steps recorded before a Make are gone.
        fDoc.DeselectAll();
        fDoc.GetUndo().Reset();
        return o;
    }
    // The user's answer to the dialog: the grid, the numbering (0 none, 1
    // row by row, 2 column by column), then OK.
    void Answer(int inColumns, int inRows, int inHOffset, int inVOffset, int inNumbering)
    {
        // The answer runs later, when the command opens the dialog, so it captures the numbers by
        // value; references to the parameters would dangle by then.
        fUser.Then("DuplicateMany", [=](V8ZDialog* d) {
            d->SetLong(VString("HCopies"), inColumns);
            d->SetLong(VString("VCopies"), inRows);
            d->SetLong(VString("HOffset"), inHOffset);
            d->SetLong(VString("VOffset"), inVOffset);
            // SetLong only puts the value in place. The action is what the dialog runs after an
            // entry, and it is where things such as the state of the OK button are brought up to
            // date.
            d->DoObjectAction(VString("HCopies"));
            d->DoObjectAction(VString("VCopies"));
            d->SetLong(VString("chkNum"), inNumbering != 0 ? 1 : 0);
            d->DoObjectAction(VString("chkNum"));
            // The radio buttons are touched only when numbering is on: 1 picks N1 and 2 picks N2.
            if (inNumbering != 0) {
                const VString radio(inNumbering == 2 ? "N2" : "N1");
                d->SetLong(radio, 1);
                d->DoObjectAction(radio);
            }
            d->DoObjectAction(VString("bOK"));
        });
    }
    // The objects of page 1 in list order, front of the list first. That order is part of what the
    // tests check, so it is not sorted here.
    std::vector<Placed> Page() const
    {
        std::vector<Placed> out;
        for (::LayoutObject* o = fDoc.GetFirstObject(1); o != nullptr; o = o->GetNextObject()) {
            const auto* var = dynamic_cast<const VarObject*>(o);
            out.push_back(Placed{o->GetName().ToStdString(), var != nullptr ? var->fVariable.ToStdString() : "",
                                 o->GetBounds().top, o->GetBounds().left});
        }
        return out;
    }
    size_t Count() const { return Page().size(); }

    ApplicationStrings fStrings;
    dialogtest::ScriptedUser fUser;
    VIFFLayoutContent fDoc;
    // The preferences and the document are declared before the editor, which is given the address
    // of both, and are therefore destroyed after it.
    VRefPtr<VFormEditorPref> fPrefs = AdoptRef(new VFormEditorPref());
    std::unique_ptr<LayoutEditor> fEditor;
};

// The grid is 3 columns by 2 rows, 50 across and 30 down, from 100, 100. Counting rows r and
// columns c from 0, row order gives a cell the number 3r + c + 1: r 1, c 0 is number 4 at 130,
// 100. The original is cell 1: its variable becomes vCount1, but its name stays Field.
TEST_F(BinaryEditorDuplicate, CopiesAreNumberedByCellInRowOrColumnOrder)
{
    // Copies go right after their original, so the latest made comes
    // first: the page reads the original, then the cells backwards.
    const std::vector<Placed> byRows = {
        {"Field", "vCount1", 100, 100},  {"Field6", "vCount6", 130, 200}, {"Field5", "vCount5", 130, 150},
        {"Field4", "vCount4", 130, 100}, {"Field3", "vCount3", 100, 200}, {"Field2", "vCount2", 100, 150},
    };
    // In column order the number is 2c + r + 1, so the cell at 130, 100 (r 1, c 0) is now number 2
    // and the one at 100, 150 (r 0, c 1) is number 3.
    const std::vector<Placed> byColumns = {
        {"Field", "vCount1", 100, 100},  {"Field6", "vCount6", 130, 200}, {"Field5", "vCount5", 100, 200},
        {"Field4", "vCount4", 130, 150}, {"Field3", "vCount3", 100, 150}, {"Field2", "vCount2", 130, 100},
    };
    Make(14, Rect{100, 100, 120, 140}, "Field", "vCount");
    for (int order : {1, 2}) {
        SCOPED_TRACE(order == 1 ? "row by row" : "column by column");
        fDoc.GetFirstObject(1)->SelectObject();
        Answer(3, 2, 50, 30, order);
        ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("oDMy"), 0, 0));
        EXPECT_EQ(Page(), order == 1 ? byRows : byColumns);
        // The original and its five copies are all left selected.
        EXPECT_EQ(fDoc.GetSelection().size(), 6u);
        EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), 1u);
        EXPECT_EQ(fDoc.GetUndo().GetUndoID(), 9);
        // The dialog remembers the chosen order for the next time it opens.
        EXPECT_EQ(DuplicateManyDelegate::sNumMode, order);
        EXPECT_TRUE(fUser.fAlerts.empty()) << "six copies are made unasked";
        ASSERT_TRUE(fDoc.Undo());
        // Undo has to do more than remove the copies: the original gets its variable back without
        // the number.
        EXPECT_EQ(Page(), (std::vector<Placed>{{"Field", "vCount", 100, 100}}));
        // The second pass selects for itself and expects exactly one step, so nothing of the first
        // may remain.
        fDoc.DeselectAll();
        fDoc.GetUndo().Reset();
    }
}

// Only names are made unique here: both Entry and Entry1 keep the variable vEntry, and the
// originals keep their names. Each copy stands right behind its own original, not at the end of
// the page.
TEST_F(BinaryEditorDuplicate, WithoutNumberingEachCopyTakesANameOfItsOwn)
{
    ::LayoutObject* box = Make(1, Rect{0, 0, 10, 10}, "Box");
    Make(14, Rect{0, 100, 10, 110}, "Entry", "vEntry")->SelectObject();
    // Selected only now, because the Make on the line above deselects everything.
    box->SelectObject();
    Answer(2, 1, 20, 0, 0);
    ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("oDMy"), 0, 0));
    std::vector<std::string> names;
    for (const Placed& p : Page())
        names.push_back(p.fName + "/" + p.fVariable);
    EXPECT_EQ(names, (std::vector<std::string>{"Box/", "Box1/", "Entry/vEntry", "Entry1/vEntry"}));
    EXPECT_EQ(DuplicateManyDelegate::sNumMode, 0);
}

// Runs the same 10 by 10 grid three times: with one object, with two, and with two and a stopped
// progress window. 100 objects pass without a question and 200 do not, so the limit lies somewhere
// between.
TEST_F(BinaryEditorDuplicate, ALargeGridIsConfirmedAndAStopLeavesNothing)
{
    Make(1, Rect{0, 0, 10, 10}, "A")->SelectObject();
    // 10 by 10 of one object: 100 copies, unasked.
    Answer(10, 10, 12, 12, 0);
    ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("oDMy"), 0, 0));
    // The original fills the first of the 100 cells, so 99 objects are new.
    EXPECT_EQ(Count(), 100u);
    EXPECT_TRUE(fUser.fAlerts.empty());
    EXPECT_EQ(gProgressWindows, 0);
    ASSERT_TRUE(fDoc.Undo());
    // Two objects: 200 copies, asked with the number of cells, with a
    // progress window.
    Make(1, Rect{0, 20, 10, 30}, "B");
    // Both objects have to be selected again, since making B cleared the selection.
    for (::LayoutObject* o = fDoc.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
        o->SelectObject();
    Answer(10, 10, 12, 12, 0);
    ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("oDMy"), 0, 0));
    // Two objects in each of 100 cells, with the two originals among them.
    EXPECT_EQ(Count(), 200u);
    ASSERT_EQ(fUser.fAlerts.size(), 1u);
    // The expected text is read from the same string list as the alert, with its $ replaced by the
    // number, so the check does not depend on the wording. The number is that of the cells, 100,
    // not of the 200 objects.
    VString question;
    gs(question, 679, 4);
    const std::string expected = question.ToStdString();
    const size_t dollar = expected.find('$');
    ASSERT_NE(dollar, std::string::npos);
    EXPECT_EQ(fUser.fAlerts.front(), expected.substr(0, dollar) + "100" + expected.substr(dollar + 1));
    EXPECT_EQ(gProgressWindows, 1);
    ASSERT_TRUE(fDoc.Undo());
    // Stopped in its progress window: nothing made, nothing to undo or redo.
    LayoutEditor::SetProgressMaker(&StoppingProgress);
    for (::LayoutObject* o = fDoc.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
        o->SelectObject();
    // Taken after the Undo above and before the stopped run, which must leave the count as it
    // found it.
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    Answer(10, 10, 12, 12, 0);
    // A stopped run still counts as a handled command; only the page shows that nothing came of
    // it.
    ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("oDMy"), 0, 0));
    EXPECT_EQ(Count(), 2u);
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps);
    // Taking back the partial grid must not turn it into something to redo, and the grid undone
    // above cannot be redone any more either.
    EXPECT_FALSE(fDoc.GetUndo().CanRedo());
}

// Covers the two ways out of the dialog that change nothing, and the controls it disables: OK when
// the grid has a single cell, and numbering when there is nothing to number.
TEST_F(BinaryEditorDuplicate, ASingleCellOrACancelMakesNothing)
{
    Make(1, Rect{0, 0, 10, 10}, "A")->SelectObject();
    // Starts at the value the test does not want, so a dialog that never opened would fail the
    // check as well.
    bool okEnabled = true;
    fUser.Then("DuplicateMany", [&](V8ZDialog* d) {
        d->SetLong(VString("HCopies"), 1);
        d->SetLong(VString("VCopies"), 1);
        d->DoObjectAction(VString("HCopies"));
        okEnabled = d->GetEnabled(VString("bOK"), false);
        d->DoObjectAction(VString("bOK"));   // refused while disabled
        // Needed to end the dialog, since the OK above has no effect.
        d->DoObjectAction(VString("bCancel"));
    });
    ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("oDMy"), 0, 0));
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), 0u);
    // Without variables in the form, no numbering is offered.
    bool numberingEnabled = true;
    fUser.Then("DuplicateMany", [&](V8ZDialog* d) {
        numberingEnabled = d->GetEnabled(VString("chkNum"), false);
        d->DoObjectAction(VString("bCancel"));
    });
    ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("oDMy"), 0, 0));
    // The only object, A, was made without a variable.
    EXPECT_FALSE(numberingEnabled);
    EXPECT_EQ(Count(), 1u);
}

// Renames through all three ways in: the direct call, the command and a click with modifiers. The
// plain object between the two fields shows that an object without a variable is passed over and
// uses up no number.
TEST_F(BinaryEditorDuplicate, RenamedVariablesAreNumberedInARowAsOneUndoStep)
{
    Make(14, Rect{0, 0, 10, 40}, "A", "vA");
    Make(1, Rect{20, 0, 30, 40}, "Box");
    Make(14, Rect{40, 0, 50, 40}, "B", "vB");
    // One entry per object, each ended by a semicolon, so the Box in the middle shows as the empty
    // entry in "vA;;vB;".
    auto variables = [this]() {
        std::string out;
        for (const Placed& p : Page())
            out += p.fVariable + ";";
        return out;
    };
    for (::LayoutObject* o = fDoc.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
        o->SelectObject();
    fUser.Then("Increm_Var", [](V8ZDialog* d) { d->DoObjectAction(VString("bCancel")); });
    // True although the user cancelled: the result tells that the dialog was shown. The last check
    // of this test gets false because there was nothing to ask about.
    EXPECT_TRUE(fEditor->RenameVariables());
    EXPECT_EQ(variables(), "vA;;vB;");
    EXPECT_FALSE(fDoc.GetUndo().CanUndo());
    // From 32767 by 1: the numbers go on past 16 bits, never negative.
    fUser.Then("Increm_Var", [](V8ZDialog* d) {
        d->SetLong(VString("vFirst"), 32767);
        d->DoObjectAction(VString("bOK"));
    });
    ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("oIVN"), 0, 0));
    // The second number is 32768, which in a signed 16-bit variable would turn into -32768.
    EXPECT_EQ(variables(), "vA32767;;vB32768;");
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), 1u);
    ASSERT_TRUE(fDoc.Undo());
    EXPECT_EQ(variables(), "vA;;vB;");
    // A click with Command and Option on a selected object asks too.
    fDoc.GetUndo().Reset();
    // Nothing is entered before OK, and the result is 1 and 2: the 32767 of the run before is not
    // remembered.
    fUser.Then("Increm_Var", [](V8ZDialog* d) { d->DoObjectAction(VString("bOK")); });
    // The fixture gives the editor no view rectangle, so it is set before a form point is
    // converted for the click.
    fEditor->SetViewRect(VRect{0, 0, 500, 400});
    // 5 down and 20 across, inside A, which spans 0 to 10 and 0 to 40.
    Point at{5, 20};
    fEditor->FormToScreen(&at);
    fEditor->DoMouseDown(VMouseEvent(kEventSub_MouseDown, VWindow(), 1000, VPoint{double(at.h), double(at.v)},
                                     kModifier_Command | kModifier_Option));
    EXPECT_EQ(variables(), "vA1;;vB2;");
    EXPECT_EQ(fDoc.GetSelection().size(), 3u) << "the click selects nothing else";
    // Only objects without a variable: no dialog.
    fDoc.DeselectAll();
    // The second object of the page is the Box, the one without a variable.
    fDoc.GetFirstObject(1)->GetNextObject()->SelectObject();
    EXPECT_FALSE(fEditor->RenameVariables());
}

// Runs the dialog four times on one editor, each run starting from the unit the last one left: 0,
// still 0 after the cancel, then 2, 1 and 0 again.
TEST_F(BinaryEditorDuplicate, TheRulerUnitIsChosenInItsDialog)
{
    // The current unit is checked; a cancel keeps it, OK takes the clicked one.
    struct Case {
        const char* fClick;
        bool fConfirm;
        int fUnit;
    };
    const Case cases[] = {{"rinches", false, 0}, {"rinches", true, 2}, {"rcentimeters", true, 1}, {"rpoints", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fClick);
        const int before = int(fEditor->GetRulerUnit());
        // Stays at -1 if no button is checked, which no unit equals.
        int checked = -1;
        fUser.Then("defechelle", [&](V8ZDialog* d) {
            int unit = 0;
            // The names stand in the order of the unit numbers, so the position in this list is
            // the unit: points 0, centimeters 1, inches 2.
            for (const char* name : {"rpoints", "rcentimeters", "rinches"}) {
                if (d->GetLong(VString(name)) == 1)
                    checked = unit;
                ++unit;
            }
            d->SetLong(VString(c.fClick), 1);
            d->DoObjectAction(VString(c.fClick));
            d->DoObjectAction(VString(c.fConfirm ? "bOK" : "bCancel"));
        });
        ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("foRD"), 0, 0));
        // Read before the click was made, so this is the unit the dialog opened with.
        EXPECT_EQ(checked, before);
        EXPECT_EQ(int(fEditor->GetRulerUnit()), c.fUnit);
    }
}

// The box lies 5, 5 inside the first cell and has to appear at the same offset in each of the
// other cells. No dialog is answered here: the grid comes from the matrix alone.
TEST_F(BinaryEditorDuplicate, AMatrixGivesItsCellsToTheOtherSelectedObjects)
{
    ::LayoutObject* matrix = Make(9, Rect{0, 0, 90, 200}, "Grid");
    auto& cells = dynamic_cast<MatrixObject&>(*matrix);
    ASSERT_TRUE(cells.SetCount(353, 4));
    ASSERT_TRUE(cells.SetCount(354, 3));
    // Given again once the counts are set, so that 4 columns share a width of 200 and 3 rows a
    // height of 90: cells 50 wide and 30 high.
    matrix->SetBounds(Rect{0, 0, 90, 200});
    ::LayoutObject* box = Make(1, Rect{5, 5, 25, 45}, "Box");
    matrix->SelectObject();
    box->SelectObject();
    ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("oDMx"), 0, 0));
    const std::vector<Placed> page = Page();
    // The matrix, the original box and 11 copies.
    ASSERT_EQ(page.size(), 13u) << "11 copies, the matrix not copied";
    std::vector<std::pair<int16_t, int16_t>> places;
    for (const Placed& p : page)
        if (p.fName != "Grid")
            places.emplace_back(p.fTop, p.fLeft);
    // The page lists copies in the order they were inserted, not by place. The loops below produce
    // rows, then columns in rising order, which is already the sorted order; the last pair is 65,
    // 155.
    std::sort(places.begin(), places.end());
    std::vector<std::pair<int16_t, int16_t>> expected;
    for (int16_t r = 0; r < 3; ++r)
        for (int16_t c = 0; c < 4; ++c)
            expected.emplace_back(int16_t(5 + 30 * r), int16_t(5 + 50 * c));
    EXPECT_EQ(places, expected);
    // This is a different undo number from the 9 that the dialog's own grid records.
    EXPECT_EQ(fDoc.GetUndo().GetUndoID(), 18);
    // The dialog's settings are as they were.
    EXPECT_EQ(DuplicateManyDelegate::sHCopies, 1);
    EXPECT_EQ(DuplicateManyDelegate::sHOffset, 50);
}

// Goes through the dialog's ways to end: OK after Apply, Cancel after Apply, Cancel at once and a
// plain OK. The alignment settings are static and carry over from one opening to the next, so the
// order of the parts matters.
TEST_F(BinaryEditorDuplicate, TheAlignDialogAppliesOnceAndItsApplyIsTakenBack)
{
    Make(1, Rect{0, 10, 10, 30}, "A");
    Make(1, Rect{20, 50, 30, 70}, "B");
    Make(1, Rect{40, 200, 50, 220}, "C");
    auto selectAll = [&] {
        for (::LayoutObject* o = fDoc.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
            o->SelectObject();
    };
    auto lefts = [&] {
        std::vector<int16_t> out;
        for (const Placed& p : Page())
            out.push_back(p.fLeft);
        return out;
    };
    // The fixture resets only the settings for copies, so these are cleared here.
    AlignDelegate::sHAlign = AlignDelegate::sVAlign = 0;
    AlignDelegate::sHDist = AlignDelegate::sVDist = false;
    // Left edges, applied, then OK: one arrangement, one step.
    selectAll();
    fUser.Then("Align", [](V8ZDialog* d) {
        d->SetLong(VString("h1"), 1);
        d->DoObjectAction(VString("h1"));
        d->DoObjectAction(VString("bApply"));
        d->DoObjectAction(VString("bOK"));
    });
    ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("oAli"), 0, 0));
    // All three take the leftmost edge, that of A at 10.
    EXPECT_EQ(lefts(), (std::vector<int16_t>{10, 10, 10}));
    // Apply has already arranged the objects, and the OK after it must not add a second step for
    // the same arrangement.
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), 1u);
    ASSERT_TRUE(fDoc.Undo());
    EXPECT_EQ(lefts(), (std::vector<int16_t>{10, 50, 200}));
    fDoc.GetUndo().Reset();
    // Spread by left edges, applied, then cancelled: the form as it was.
    selectAll();
    fUser.Then("Align", [](V8ZDialog* d) {
        d->SetLong(VString("h1"), 1);
        d->DoObjectAction(VString("h1"));
        d->SetLong(VString("chkHDist"), 1);
        d->DoObjectAction(VString("chkHDist"));
        d->DoObjectAction(VString("bApply"));
        d->DoObjectAction(VString("bCancel"));
    });
    ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("oAli"), 0, 0));
    EXPECT_EQ(lefts(), (std::vector<int16_t>{10, 50, 200}));
    // Cancel takes the applied arrangement back without leaving a step behind, not even one to
    // undo.
    EXPECT_FALSE(fDoc.GetUndo().CanUndo());
    EXPECT_TRUE(AlignDelegate::sHDist) << "the choice is kept for the next time";
    // Two objects: no distribution offered, and the kept one is dropped.
    fDoc.DeselectAll();
    fDoc.GetFirstObject(1)->SelectObject();
    fDoc.GetFirstObject(1)->GetNextObject()->SelectObject();
    bool spreadOffered = true, equalGapsOffered = true;
    fUser.Then("Align", [&](V8ZDialog* d) {
        spreadOffered = d->GetEnabled(VString("chkHDist"), false);
        equalGapsOffered = d->GetEnabled(VString("h4"), false);
        d->DoObjectAction(VString("bCancel"));
    });
    ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("oAli"), 0, 0));
    EXPECT_FALSE(spreadOffered);
    // Equal gaps, like the spread, need a third object between two outer ones.
    EXPECT_FALSE(equalGapsOffered);
    // The kept choice is cleared although this dialog was cancelled: it could not have been
    // carried out with two objects.
    EXPECT_FALSE(AlignDelegate::sHDist);
    EXPECT_EQ(AlignDelegate::sHAlign, 0);
    // On a reference object: the right edges of the others meet B's.
    selectAll();
    fUser.Then("Align", [](V8ZDialog* d) {
        d->SetLong(VString("h3"), 1);
        d->DoObjectAction(VString("h3"));
        d->SetLong(VString("chkObj"), 1);
        // The list counts from 1, so 2 is B. It is set before the action of chkObj runs, which
        // then finds the reference object already chosen.
        d->SetArraySelection(VString("ObjList"), 2);
        d->DoObjectAction(VString("chkObj"));
        d->DoObjectAction(VString("bOK"));
    });
    ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("oAli"), 0, 0));
    // B's right edge is at 70 and each object is 20 wide, so every left edge comes to 50. B itself
    // does not move.
    EXPECT_EQ(lefts(), (std::vector<int16_t>{50, 50, 50}));
}

// Scales a box and four line markers with each of the dialog's choices, taking the result back
// after each row, so that every row starts from the same form.
TEST_F(BinaryEditorDuplicate, ScalingTheFormScalesObjectsAndMarkersWithinTheirRange)
{
    Make(1, Rect{100, 40, 120, 80}, "Box");
    VIFFFormProperties& props = fDoc.GetHeader().properties;
    props.breakCount = 1;
    props.lineArray[0] = 100;     // footer
    props.lineArray[2] = 99;      // body
    props.lineArray[3] = 20000;   // the break
    props.lineArray[13] = 50;     // an extra header: not scaled
    struct Row {
        const char* fWhat;
        const char* fRadio;
        int fRatio;
        bool fScaled;
        std::vector<int16_t> fLines;   // 0, 2, 3, 13 after
        Rect fBox;
    };
    // Results are cut, not rounded: enlarging by 1.34 makes 99 into 132.66, stored as 132, and 40
    // into 53.6, stored as 53. Reducing by 0.75 makes 99 into 74.25, stored as 74. A ratio of 1000
    // multiplies by 10, and 20000 would become 200000, so that marker stops at 32767, the 16-bit
    // limit.
    const std::vector<Row> rows = {
        {"enlarge", "r1", 0, true, {134, 132, 26800, 50}, Rect{134, 53, 160, 107}},
        {"reduce: 99 becomes 74", "r2", 0, true, {75, 74, 15000, 50}, Rect{75, 30, 90, 60}},
        {"a ratio of one's own saturates the markers",
         "r3",
         1000,
         true,
         {1000, 990, 32767, 50},
         Rect{1000, 400, 1200, 800}},
        {"a ratio of 0 is refused", "r3", 0, false, {100, 99, 20000, 50}, Rect{100, 40, 120, 80}},
        {"a ratio past 1000 is refused", "r3", 1001, false, {100, 99, 20000, 50}, Rect{100, 40, 120, 80}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fWhat);
        fUser.Then("Scale", [&](V8ZDialog* d) {
            d->SetLong(VString(row.fRadio), 1);
            d->DoObjectAction(VString(row.fRadio));
            // The ratio field is filled only for r3. The second half of the condition is there for
            // the row whose ratio is 0, which has to be typed in to be refused.
            if (row.fRatio != 0 || std::string(row.fRadio) == "r3")
                d->SetLong(VString("vRatio"), row.fRatio);
            d->DoObjectAction(VString("bOK"));
        });
        ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("foFS"), 0, 0));
        const VIFFFormProperties& now = fDoc.GetHeader().properties;
        EXPECT_EQ((std::vector<int16_t>{now.lineArray[0], now.lineArray[2], now.lineArray[3], now.lineArray[13]}),
                  row.fLines);
        const Rect b = fDoc.GetFirstObject(1)->GetBounds();
        EXPECT_EQ((std::vector<int16_t>{b.top, b.left, b.bottom, b.right}),
                  (std::vector<int16_t>{row.fBox.top, row.fBox.left, row.fBox.bottom, row.fBox.right}));
        // A refused ratio leaves no step, not even an empty one.
        EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), row.fScaled ? 1u : 0u);
        if (row.fScaled) {
            EXPECT_EQ(fDoc.GetUndo().GetUndoID(), 6);
            ASSERT_TRUE(fDoc.Undo());
            // Dividing back would not do after saturation: 32767 by 10 is 3276. The old value has
            // to come from the undo step itself.
            EXPECT_EQ(fDoc.GetHeader().properties.lineArray[3], 20000);
            fDoc.GetUndo().Reset();
        }
    }
    // Cancelled: nothing.
    fUser.Then("Scale", [](V8ZDialog* d) { d->DoObjectAction(VString("bCancel")); });
    ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("foFS"), 0, 0));
    EXPECT_FALSE(fDoc.GetUndo().CanUndo());
}

// The palette numbers its controls from 1 and the document its layers from 0, so fe_calque2 shows
// layer 1. The test sets a control, runs its action as a click would, and then looks for the
// effect in the document.
TEST_F(BinaryEditorDuplicate, TheLayerPaletteShowsAndChangesTheLayersOfTheFormInFront)
{
    ::LayoutObject* a = Make(1, Rect{0, 0, 10, 10}, "A");
    ::LayoutObject* b = Make(1, Rect{0, 20, 10, 30}, "B");
    // B stays in layer 0, so the two objects can be told apart by layer below.
    a->SetLayer(1);
    fDoc.GetHeader().layerNames[1] = VString("Frames");
    ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("foVL"), 0, 0));
    ASSERT_TRUE(LayerPalette::IsActive());
    V8ZDialog* palette = LayerPalette::GetDialog();
    ASSERT_NE(palette, nullptr);
    VString name;
    ASSERT_TRUE(palette->GetString(VString("fe_calque2"), name));
    EXPECT_EQ(name.ToStdString(), "Frames");
    ASSERT_TRUE(palette->GetString(VString("fe_calque3"), name));
    VString unnamed;
    gs(unnamed, 374, 88);
    // A layer without a name shows a stock text with its number in place of %i. Layer 2 is the
    // third, so the number is 3.
    EXPECT_EQ(name.ToStdString(), unnamed.ToStdString().replace(unnamed.ToStdString().find("%i"), 2, "3"));
    EXPECT_EQ(palette->GetLong(VString("fe_calquen1")), 1) << "layer 0 is active";
    // Selected objects show in their layer's indicator.
    a->SelectObject();
    // Handing over the same editor again makes the palette read the selection anew before the
    // indicator is checked.
    LayerPalette::SetCurrentLayout(fEditor.get());
    EXPECT_EQ(palette->GetLong(VString("fe_calques2")), 1);
    // Hiding layer 1 deselects its objects.
    palette->SetLong(VString("fe_calquev2"), 0);
    palette->DoObjectAction(VString("fe_calquev2"));
    EXPECT_EQ(fDoc.GetHeader().layerVisible[1], 0);
    EXPECT_FALSE(a->IsSelected());
    // Layer 2 made active, then the selection sent to it and selected
    // again from it.
    palette->SetLong(VString("fe_calquen1"), 0);
    palette->SetLong(VString("fe_calquen3"), 1);
    palette->DoObjectAction(VString("fe_calquen3"));
    // The third control stands for layer 2.
    EXPECT_EQ(fDoc.GetHeader().activeLayer, 2);
    b->SelectObject();
    palette->DoObjectAction(VString("bMove"));
    // B came from layer 0; bMove sends the selected objects to the active layer.
    EXPECT_EQ(b->GetLayer(), 2);
    fDoc.DeselectAll();
    palette->DoObjectAction(VString("bSelect"));
    // Only B is in the active layer; A is still in layer 1 and stays unselected.
    EXPECT_EQ(fDoc.GetSelection(), std::vector<::LayoutObject*>{b});
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), 0u) << "layers take no undo step";
    // The command again closes it.
    ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("foVL"), 0, 0));
    // The same command opens and closes the palette, depending on whether it is showing.
    EXPECT_FALSE(LayerPalette::IsActive());
    // An editor that goes is no longer shown.
    ASSERT_TRUE(fEditor->Handle8ZCommand(FourCC("foVL"), 0, 0));
    // The editor is destroyed while the palette is open, and the palette is then told that there
    // is no layout to show.
    fEditor.reset();
    LayerPalette::SetCurrentLayout(nullptr);
    EXPECT_TRUE(LayerPalette::ShowHide(nullptr) == false);
}

// Calls ChoosePenSize directly with the current width and notes what the dialog shows before
// anything is typed.
TEST_F(BinaryEditorDuplicate, TheLineWidthDialogStartsWithinItsRange)
{
    struct Row {
        int16_t fCurrent, fShown;
    };
    // A width outside the range opens as 1 instead of the nearest limit: 40 shows 1, while 33 is
    // still accepted as it is.
    for (const Row& row : {Row{0, 1}, Row{40, 1}, Row{33, 33}, Row{5, 5}}) {
        SCOPED_TRACE(row.fCurrent);
        int32_t shown = -1;
        fUser.Then("ChooseLineSize", [&](V8ZDialog* d) {
            shown = d->GetLong(VString("Size"));
            d->SetLong(VString("Size"), 7);
            d->DoObjectAction(VString("bOK"));
        });
        EXPECT_EQ(LayoutEditor::ChoosePenSize(row.fCurrent), 7);
        EXPECT_EQ(shown, row.fShown);
    }
    fUser.Then("ChooseLineSize", [](V8ZDialog* d) { d->DoObjectAction(VString("bCancel")); });
    // A cancel gives -1000, which no line width can be, so a caller can tell it from a chosen
    // size; the current width 3 is not returned.
    EXPECT_EQ(LayoutEditor::ChoosePenSize(3), -1000);
}

}   // namespace
