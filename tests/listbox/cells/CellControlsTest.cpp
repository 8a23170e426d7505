// In-cell controls: the value messages they send through the grid view to
// its controller, the new values they compute, their keys, and the pop-up
// list's open list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/RecordingController.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridControl.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VValues.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VEvent.h"

using namespace gridtest;
using ovak::VKeyEvent;
using ovak::VPoint;
using ovak::VRect;
using ovak::VScriptedAnswer;
using ovak::VScriptedAnswers;
using ovak::VString;

namespace {

// Drives the cell controls with made-up clicks and keys and checks what reaches the controller. A
// control sends its message through the grid view to MessageController, which asks the view for
// the sender and records id, sender and payload. The cell changes in a separate step, when a test
// calls UpdateValue. Pop-up choices come from a shared queue of scripted answers, emptied before
// and after each test. The last tests work one level higher, where a displayer picks the controls
// from its settings and passes presses on to them.
constexpr uint16_t kTab = 48, kDown = 125, kUp = 126;

// A message as the controller saw it: its id, its sender and the payload's
// kind and text ("" without one).
struct Seen {
    int32_t fID;
    // Compared by address with the control that was clicked.
    const ovak::VFrame* fSender;
    std::string fPayload;
};

class MessageController : public ArrayController {
public:
    // The sender is read while the message is being handled, as the view no longer knows it after
    // the call. The payload's text gets its kind in front, so true becomes "boolean 1"; whatever
    // is not a VBoolean is labelled long.
    int32_t DoFrameMessage(const ovak::VFrameMessage& inMessage) override
    {
        const auto* control = dynamic_cast<const VGridControl*>(fView->GetFrameMessageSender());
        std::string payload;
        if (control != nullptr && control->GetPayload() != nullptr) {
            VString text;
            control->GetPayload()->GetString(text);
            const bool flag = dynamic_cast<const ovak::VBoolean*>(control->GetPayload()) != nullptr;
            payload = (flag ? "boolean " : "long ") + text.ToStdString();
        }
        fSeen.push_back(Seen{int32_t(inMessage), fView->GetFrameMessageSender(), payload});
        return 0;
    }
    // Null is recorded too: an opening list leaves the control's address here and a closing one
    // leaves null, so the order of the entries tells the story.
    int32_t SetActiveDropdownControl(VGridDropDown* inControl) override
    {
        fActive.push_back(inControl);
        return 0;
    }

    // Has to be set before the first message arrives, because DoFrameMessage asks it for the
    // sender.
    VGridView* fView = nullptr;
    std::vector<Seen> fSeen;
    std::vector<VGridDropDown*> fActive;
};

// Code and text are separate arguments, so a test can pair a typed space with the wrong key code
// or send text with no code at all.
VKeyEvent Key(uint16_t inCode, const char* inText, uint32_t inModifiers = 0)
{
    return VKeyEvent(0, ovak::VWindow(), 0, VString(inText), inCode, inModifiers);
}

class CellControls : public ::testing::Test {
protected:
    // Members are built in the order they are declared: the controller first, then the model, the
    // view and the displayer, which take pointers to earlier ones. The links back from the
    // controller to the model and the view are made in the body.
    CellControls() : fModel(&fController), fView(&fController, &fModel), fDisplayer(true, &fView)
    {
        fController.SetGridModel(&fModel);
        fController.fView = &fView;
        // The answer queue is shared by the whole process and outlives the fixture, so an answer
        // left unused by one test would otherwise be taken by the next.
        VScriptedAnswers::Get().Reset();
    }
    ~CellControls() override { VScriptedAnswers::Get().Reset(); }

    // A click on the control at a point of a 60 x 20 cell, the grid view
    // hosting it as the displayer does.
    bool Click(VGridControl& ioControl, const VPoint& inWhere, int32_t inRow, uint32_t inModifiers = 0)
    {
        // The view is the parent for this one click and is taken away again, so a test that calls
        // HandleClic directly sees a control without this host.
        ioControl.SetParentFrame(&fView);
        const bool taken = ioControl.HandleClic(inWhere, kCell, inRow, inModifiers);
        ioControl.SetParentFrame(nullptr);
        return taken;
    }

    // The row is passed separately, so one rectangle at the origin serves for all rows.
    const VRect kCell{0, 0, 60, 20};
    MessageController fController;
    VGridModel fModel;
    VGridView fView;
    VGridCellDisplayer fDisplayer;
};

}   // namespace

TEST_F(CellControls, ClicksSendTheValueMessageOfTheKindWithItsPayloadToTheController)
{
    VGridCheckBox two(&fDisplayer, false, true);
    VGridCheckBox three(&fDisplayer, true, true);
    VGridToggleButton toggle(&fView, &fDisplayer, nullptr);
    VGridAlternateButton alternate(&fDisplayer);
    VGridTreeItem triangle(&fDisplayer);
    ovak::VBoolean yes(true);
    ovak::VLong two7(2);
    const VGridCellValue yesCell(&yes), twoCell(&two7);
    two.SetValue(&yesCell, true);
    three.SetValue(&twoCell, true);
    // Both check boxes get the same placement, so the point 5, 10 hits either of them.
    three.SetPlacement(0, 1);
    two.SetPlacement(0, 1);

    // A check box sends the value it was given and not the next one: true gives "boolean 1" and 2
    // gives "long 2". The toggle has no value yet and sends 0, the alternate button has no
    // payload, and the triangle's boolean tells whether modifier 0x08 was down.
    struct Case {
        VGridControl* control;
        VPoint where;
        uint32_t modifiers;
        int32_t id;
        std::string payload;
    } cases[] = {
        {&two, {5, 10}, 0, 20001, "boolean 1"},      {&three, {5, 10}, 0, 20001, "long 2"},
        {&toggle, {40, 10}, 0, 20004, "long 0"},     {&alternate, {55, 10}, 0, 20005, ""},
        {&triangle, {5, 10}, 0, 20002, "boolean 0"}, {&triangle, {5, 10}, 0x08, 20002, "boolean 1"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a size of 1 means that this click sent exactly one message.
        fController.fSeen.clear();
        ASSERT_TRUE(Click(*c.control, c.where, 3, c.modifiers)) << c.id;
        ASSERT_EQ(fController.fSeen.size(), 1u) << c.id;
        EXPECT_EQ(fController.fSeen[0].fID, c.id);
        EXPECT_EQ(fController.fSeen[0].fSender, c.control);
        EXPECT_EQ(fController.fSeen[0].fPayload, c.payload) << c.id;
    }
    // Outside the control, or disabled: no click, no message.
    fController.fSeen.clear();
    // The button lies at the right of the cell: x 55 hit it above, and x 5 misses it.
    EXPECT_FALSE(Click(alternate, VPoint{5, 10}, 3));
    two.SetControlEnabled(false);
    EXPECT_FALSE(Click(two, VPoint{5, 10}, 3));
    EXPECT_TRUE(fController.fSeen.empty());
    // Without a host nothing is sent, and the sender is forgotten after the call.
    EXPECT_TRUE(alternate.HandleClic(VPoint{55, 10}, kCell, 3));
    // The click was still taken: the return value tells that the control was hit, not that a
    // message went out.
    EXPECT_TRUE(fController.fSeen.empty());
    EXPECT_EQ(fView.GetFrameMessageSender(), nullptr);
}

TEST_F(CellControls, CheckBoxesComputeTheNextValueFromTheCell)
{
    // Two states negate; three states step, -1 to -4 stay and report no
    // change, others go back to unchecked.
    struct Case {
        // mixed decides whether a three-state box passes through 2. With it 0 goes to 1, 1 to 2
        // and 2 to 0; without it 1 goes straight back to 0.
        bool three, mixed;
        int32_t before, after;
        bool changed;
    } cases[] = {
        {false, true, 0, 1, true},   {false, true, 1, 0, true},   {true, true, 0, 1, true}, {true, true, 1, 2, true},
        {true, false, 1, 0, true},   {true, true, 2, 0, true},    {true, true, 5, 0, true}, {true, true, -1, -1, false},
        {true, true, -3, -3, false}, {true, true, -4, -4, false},
    };
    for (const Case& c : cases) {
        VGridCheckBox box(&fDisplayer, c.three, c.mixed);
        // A three-state box is tested on a long and a two-state box on a boolean, so before and
        // after are compared as numbers here and as zero or non-zero in the other branch.
        if (c.three) {
            ovak::VLong number(c.before);
            VGridCellValue cell(&number);
            EXPECT_EQ(box.UpdateValue(cell), c.changed) << c.before;
            EXPECT_EQ(cell.GetLong(), c.after) << c.before;
        } else {
            ovak::VBoolean flag(c.before != 0);
            VGridCellValue cell(&flag);
            EXPECT_EQ(box.UpdateValue(cell), c.changed);
            EXPECT_EQ(cell.GetBoolean(), c.after != 0);
        }
    }
}

TEST_F(CellControls, ACheckBoxTitleTakesTheClickAndTheSpaceKeyToggles)
{
    VGridCheckBox box(&fDisplayer, false, true);
    box.SetTitle(VString("Paid"));
    box.SetPlacement(0, 1);
    VRect title;
    ASSERT_TRUE(box.GetTextRect(kCell, title));
    // GetTextRect answers whether there is room and fills the rectangle. The title has to start
    // beyond the right edge of the box, or the next click would hit the box itself.
    EXPECT_GT(title.x, box.GetCtrlRect(kCell).x + box.GetCtrlRect(kCell).width);
    // The point is worked out from the rectangle just returned, one unit in and halfway down, so
    // it doesn't depend on the title's measured size.
    EXPECT_TRUE(Click(box, VPoint{title.x + 1, title.y + title.height / 2}, 1));
    EXPECT_EQ(fController.fSeen.size(), 1u);
    // Right of the title: nothing.
    EXPECT_FALSE(Click(box, VPoint{59, 10}, 1));
    // A box as wide as the cell leaves no room for a title.
    EXPECT_FALSE(box.GetTextRect(VRect{0, 0, 16, 20}, title));

    // Keys: a space typed (no key code, or the space bar's) does what a
    // click does; other keys, and a space with another key code, are left.
    box.SetParentFrame(&fView);
    // Drops the message of the title click, so the count at the end covers the keys alone.
    fController.fSeen.clear();
    // A result of 0 means that the box used the key, 1 that it left it to the caller.
    struct KeyCase {
        uint16_t code;
        const char* text;
        int32_t result;
    } keys[] = {{0, " ", 0}, {49, " ", 0}, {0, "x", 1}, {36, " ", 1}, {kTab, "\t", 1}};
    for (const KeyCase& k : keys)
        EXPECT_EQ(box.HandleKeyDown(Key(k.code, k.text)), k.result) << k.code;
    // Two of the five keys return 0, and each of those sent one message.
    EXPECT_EQ(fController.fSeen.size(), 2u);
}

// A click either completes a scripted choice or leaves the list open. Opening announces the pop-up
// as the active control and closing announces null, whether an item was chosen or not; a value
// message goes out for a choice alone.
TEST_F(CellControls, APopUpListSendsTheChosenIndexAndClosesItsList)
{
    VGridDropDown popUp(&fView, &fDisplayer, {VString("Yes"), VString("No")}, true, VGridDropDown::kMode_Boolean);
    ovak::VBoolean no(false);
    VGridCellValue cell(&no);
    popUp.SetValue(&cell, true);
    // The value false shows the item at index 1, because index 0 stands for true.
    EXPECT_EQ(popUp.GetShownText().ToStdString(), "No");
    // Sized before the first click, as the Click helper doesn't lay the control out.
    popUp.AdjustControlSize(60, 19);

    // A scripted choice: 700 puts the index in the payload, the value
    // message goes to the controller, the list closes at the idle turn.
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(0));
    // The queued answer is used up inside the click, so the choice is complete when the call
    // returns.
    ASSERT_TRUE(Click(popUp, VPoint{30, 10}, 2));
    ASSERT_EQ(fController.fSeen.size(), 1u);
    EXPECT_EQ(fController.fSeen[0].fID, 20000);
    EXPECT_EQ(fController.fSeen[0].fPayload, "long 0");
    EXPECT_FALSE(popUp.IsListOpen());
    // One entry for the opening and one for the closing, in that order.
    ASSERT_EQ(fController.fActive.size(), 2u);
    EXPECT_EQ(fController.fActive[0], &popUp);
    EXPECT_EQ(fController.fActive[1], nullptr);
    // The first item of a boolean pop-up is true.
    EXPECT_TRUE(popUp.UpdateValue(cell));
    EXPECT_TRUE(cell.GetBoolean());
    // The chosen index is still 0, but the cell became true in the first call, so there is nothing
    // left to change.
    EXPECT_FALSE(popUp.UpdateValue(cell)) << "the value already stored";

    // Unanswered, the list stays open: a click in its row closes it, a
    // click in another row opens one there; a cancel sends nothing.
    fController.fSeen.clear();
    ASSERT_TRUE(Click(popUp, VPoint{30, 10}, 2));
    EXPECT_TRUE(popUp.IsListOpen());
    ASSERT_TRUE(Click(popUp, VPoint{30, 10}, 2));
    EXPECT_FALSE(popUp.IsListOpen());
    ASSERT_TRUE(Click(popUp, VPoint{30, 10}, 2));
    // The list is open for row 2 when the click arrives for row 4. The pop-up doesn't just close,
    // as it did for its own row: it ends up open with row 4 as its row.
    ASSERT_TRUE(Click(popUp, VPoint{30, 10}, 4));
    EXPECT_TRUE(popUp.IsListOpen());
    EXPECT_EQ(popUp.GetRow(), 4);
    popUp.GetList()->Cancel();
    // The idle turn has to run between the cancel and the checks, since that is where the pop-up
    // deals with a list that has ended.
    popUp.DoFrameIdle();
    EXPECT_FALSE(popUp.IsListOpen());
    EXPECT_TRUE(fController.fSeen.empty());
    EXPECT_EQ(fController.fActive.back(), nullptr);
}

// The answers of HandleKeyDown steer the caller: 0 means handled, 1 means left alone, 2 asks for
// the next cell and 3 for the previous one. Tab gives 2 or 3 whether the list is open or not; an
// open list also makes it choose.
TEST_F(CellControls, TabOnAnOpenPopUpListChoosesItsItemAndMovesOn)
{
    VGridDropDown popUp(&fView, &fDisplayer, {VString("Yes"), VString("No")}, true, VGridDropDown::kMode_Boolean);
    ovak::VBoolean yes(true);
    VGridCellValue cell(&yes);
    popUp.SetValue(&cell, true);
    // A key event carries no row, unlike a click, so the row is set beforehand.
    popUp.SetRow(3);
    // A closed list: the down arrow opens it (handled), other keys are left.
    EXPECT_EQ(popUp.HandleKeyDown(Key(0, "a")), 1);
    EXPECT_EQ(popUp.HandleKeyDown(Key(kDown, "")), 0);
    ASSERT_TRUE(popUp.IsListOpen());
    // Read while the list is open. The payload expected after Tab is built from it, so the test
    // doesn't rely on which item starts as the current one.
    const int32_t current = popUp.GetList()->GetCurrentIndex();
    // -1 would mean no current item, and Tab would then have nothing to choose.
    ASSERT_NE(current, -1);
    // Tab chooses the current item and answers the next cell.
    EXPECT_EQ(popUp.HandleKeyDown(Key(kTab, "\t")), 2);
    ASSERT_EQ(fController.fSeen.size(), 1u);
    EXPECT_EQ(fController.fSeen[0].fPayload, "long " + std::to_string(current));
    EXPECT_FALSE(popUp.IsListOpen());
    // Shift-Tab: the previous cell; the up arrow opens the list too.
    EXPECT_EQ(popUp.HandleKeyDown(Key(kUp, "")), 0);
    EXPECT_EQ(popUp.HandleKeyDown(Key(kTab, "\t", ovak::kModifier_Shift)), 3);
    // The up arrow had opened the list again, so Shift-Tab made a choice as well, which is the
    // second message.
    EXPECT_EQ(fController.fSeen.size(), 2u);
    // On a closed list Tab still moves on, choosing nothing.
    EXPECT_EQ(popUp.HandleKeyDown(Key(kTab, "\t")), 2);
    EXPECT_EQ(fController.fSeen.size(), 2u);
}

// The click fixes an index and UpdateValue turns it into a value. In text mode the target cell
// decides the kind: the same pop-up stores "3.5" as a real, "12" as a long and "abc" as text.
TEST_F(CellControls, APopUpListTurnsTheChosenItemIntoTheCellsKind)
{
    // Mode 0 converts the item's text to the cell's kind; mode 1 without a
    // list stores the position from 1.
    VGridDropDown text(&fView, &fDisplayer, {VString("12"), VString("3.5"), VString("abc")}, false,
                       VGridDropDown::kMode_Text);
    // Queues the answer, sizes the pop-up and clicks at x 55, where the arrow is, since neither
    // pop-up here is exclusive. A failed ASSERT inside the lambda leaves the lambda but not the
    // test that called it.
    auto choose = [&](VGridDropDown& ioPopUp, int32_t inIndex) {
        VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(inIndex));
        ioPopUp.AdjustControlSize(60, 19);
        ASSERT_TRUE(Click(ioPopUp, VPoint{55, 10}, 1));
    };
    // The numbers start at 0, so neither 3.5 nor 12 can pass for a value already stored.
    ovak::VReal real(0);
    VGridCellValue realCell(&real);
    choose(text, 1);
    EXPECT_TRUE(text.UpdateValue(realCell));
    EXPECT_DOUBLE_EQ(realCell.GetReal(), 3.5);
    ovak::VLong number(0);
    VGridCellValue longCell(&number);
    choose(text, 0);
    EXPECT_TRUE(text.UpdateValue(longCell));
    EXPECT_EQ(longCell.GetLong(), 12);
    VString word;
    VGridCellValue textCell(&word);
    choose(text, 2);
    EXPECT_TRUE(text.UpdateValue(textCell));
    VString stored;
    textCell.GetString(stored);
    EXPECT_EQ(stored.ToStdString(), "abc");

    VGridDropDown byPosition(&fView, &fDisplayer, {VString("a"), VString("b")}, false, VGridDropDown::kMode_Reference);
    ovak::VLong position(2);
    VGridCellValue positionCell(&position);
    byPosition.SetValue(&positionCell, false);
    EXPECT_EQ(byPosition.GetShownText().ToStdString(), "b");
    // Index 1 is position 2, which the cell already holds, so the update reports no change. Index
    // 0 is position 1, and that one is written.
    choose(byPosition, 1);
    EXPECT_FALSE(byPosition.UpdateValue(positionCell)) << "the item already stored";
    choose(byPosition, 0);
    EXPECT_TRUE(byPosition.UpdateValue(positionCell));
    EXPECT_EQ(positionCell.GetLong(), 1);
    // A narrow (not exclusive) pop-up reacts on its arrow only.
    byPosition.AdjustControlSize(60, 19);
    EXPECT_FALSE(byPosition.HitTest(VPoint{5, 10}, kCell));
}

TEST_F(CellControls, TheUnitsToggleStepsThroughTheUnitsAndTheAlternateButtonFitsItsTitle)
{
    fDisplayer.AddDefaultValue(VString("cm"));
    fDisplayer.AddDefaultValue(VString("inch"));
    fDisplayer.AddDefaultValue(VString("pt"));
    // Names added as default values become units through this usage; without it the toggle would
    // have no unit list to read.
    fDisplayer.SetDefaultValuesUsage(VGridListDataProvider::kUsage_UnitsList);
    VGridToggleButton toggle(&fView, &fDisplayer, fDisplayer.GetListDataProvider());
    // Called after the names are in the provider, since the toggle takes its units from there:
    // three added, three expected.
    toggle.UpdateUnits();
    ASSERT_EQ(toggle.GetUnits().size(), 3u);

    // Units count from 1, and all five rows fit unit % 3 + 1: 1 gives 2, 3 wraps to 1, 0 gives 1,
    // and 5, past the end, gives 3. A unit outside 1 to 3 has an empty label but still steps to a
    // real one.
    struct Case {
        int32_t unit, next;
        const char* label;
    } cases[] = {{1, 2, "cm"}, {2, 3, "inch"}, {3, 1, "pt"}, {0, 1, ""}, {5, 3, ""}};
    for (const Case& c : cases) {
        ovak::VJSONValue json;
        // The unit is stored in the object beside the number. Each case parses a new object
        // because UpdateValue writes the next unit into the cell.
        ASSERT_EQ(ovak::VJSONImporter::ParseString(
                      VString(("{\"value\":4,\"unitReference\":" + std::to_string(c.unit) + "}").c_str()), json),
                  ovak::VE_OK);
        VGridCellValue cell(json.GetObject());
        toggle.SetValue(&cell, false);
        EXPECT_EQ(toggle.GetLabel().ToStdString(), c.label) << c.unit;
        EXPECT_TRUE(toggle.UpdateValue(cell));
        EXPECT_EQ(cell.GetUnit(), c.next) << c.unit;
    }
    // No units: the value stays.
    VGridToggleButton none(&fView, &fDisplayer, nullptr);
    ovak::VJSONValue json;
    ASSERT_EQ(ovak::VJSONImporter::ParseString(VString("{\"value\":4,\"unitReference\":2}"), json), ovak::VE_OK);
    VGridCellValue cell(json.GetObject());
    EXPECT_FALSE(none.UpdateValue(cell));
    EXPECT_EQ(cell.GetUnit(), 2);

    // The alternate button is at least 20 wide, else its title + 6.
    VGridAlternateButton alternate(&fDisplayer);
    int32_t w = 0, h = 0;
    alternate.AdjustControlSize(60, 20);
    alternate.GetControlSize(w, h);
    EXPECT_EQ(w, 20);
    alternate.SetTitle(VString("Choose a file"));
    // Sized again after the title is set, because the width is worked out from the title at this
    // point.
    alternate.AdjustControlSize(60, 20);
    alternate.GetControlSize(w, h);
    // Just a lower bound, as the width of the text depends on how the font is measured.
    EXPECT_GT(w, 20);
    EXPECT_EQ(h, 20);
    // The rest of the cell left of the button is the value's.
    VRect rest = kCell;
    alternate.GetAvailableHorizontalRect(rest);
    EXPECT_EQ(rest.x, 0);
    // rest goes in as the whole cell and is cut in place, so its width has to end exactly where
    // the button begins.
    EXPECT_EQ(rest.width, alternate.GetCtrlRect(kCell).x);
}

namespace {

// Hands back no list and nothing to own. It is enough for the displayer tests, which depend on a
// callback being set and look at the kinds of controls made, not at their items.
void NoValues(int32_t, std::vector<VString>*& ioValues, bool& ioOwned)
{
    ioValues = nullptr;
    ioOwned = false;
}

// What the displayer made: the cell control's kind, the extra control's
// and whether there is a disclosure triangle.
std::string Made(const VGridCellDisplayer& inDisplayer)
{
    // The casts are tried in turn and the first match names the control. "-" stands for no control
    // and "?" for a kind that the casts don't cover, so an unexpected control fails the comparison
    // instead of passing for none.
    auto kind = [](const VGridControl* inControl) -> std::string {
        if (inControl == nullptr)
            return "-";
        if (const auto* box = dynamic_cast<const VGridCheckBox*>(inControl))
            return box->IsThreeStates() ? "box3" : "box2";
        if (dynamic_cast<const VGridDropDown*>(inControl) != nullptr)
            return "popup";
        if (dynamic_cast<const VGridToggleButton*>(inControl) != nullptr)
            return "units";
        if (dynamic_cast<const VGridAlternateButton*>(inControl) != nullptr)
            return "alt:" + inControl->GetTitle().ToStdString();
        return "?";
    };
    // The cell control comes first, then the extra control, and " tree" is added if there is a
    // triangle, as in "popup units tree".
    return kind(inDisplayer.GetCellControl()) + " " + kind(inDisplayer.GetExtraControl()) +
           (inDisplayer.GetTreeControl() != nullptr ? " tree" : "");
}

}   // namespace

TEST_F(CellControls, TheDisplayerMakesTheControlsOfItsTypeFormatListsAndHierarchy)
{
    enum Lists { kNone, kChoice, kRequired, kUnits, kChoiceAndUnits };
    struct Case {
        const char* what;
        int32_t type;
        uint8_t formatKind;
        Lists lists;
        const char* alternate;
        bool hierarchical;
        const char* made;
    };
    // Neighbouring rows mostly differ in one setting, which shows what wins. With the same choice
    // list a real gives a three-state box for format kind 2 and a pop-up for kind 1, and the title
    // "Pick" gives way to units but appears once they are gone.
    const Case cases[] = {
        {"plain text", kLBValue_Text, 1, kNone, "", false, "- -"},
        {"text over a choice list", kLBValue_Text, 1, kChoice, "", false, "popup -"},
        {"date over a required list", kLBValue_Date, 1, kRequired, "", false, "popup -"},
        {"real, three states", kLBValue_Real, 2, kChoice, "", false, "box3 -"},
        {"real over a choice list", kLBValue_Real, 1, kChoice, "", false, "popup -"},
        {"units beside a number", kLBValue_Long, 1, kUnits, "", false, "- units"},
        {"units win over the alternate button", kLBValue_Text, 1, kUnits, "Pick", false, "- units"},
        {"alternate button", kLBValue_Text, 1, kNone, "Pick", false, "- alt:Pick"},
        {"alternate beside a BLOB, nothing else", kLBValue_Blob, 1, kChoice, "Pick", false, "- alt:Pick"},
        {"colour: nothing", kLBValue_Color, 1, kChoice, "", true, "- -"},
        {"hierarchical text: the triangle", kLBValue_Text, 1, kNone, "", true, "- - tree"},
        {"hierarchical boolean: its pop-up, no triangle", kLBValue_Boolean, 1, kNone, "", true, "popup -"},
        {"hierarchical text over a list", kLBValue_Text, 1, kChoiceAndUnits, "", true, "popup units tree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new displayer for each row, so the callbacks and default values of one row can't
        // affect the next.
        VGridCellDisplayer displayer(true, &fView);
        // kChoiceAndUnits passes this test and the units test below, so that row gets both.
        if (c.lists == kChoice || c.lists == kChoiceAndUnits)
            displayer.SetChoiceListCallback(&fView, NoValues);
        if (c.lists == kRequired)
            displayer.SetRequiredListCallback(&fView, NoValues);
        if (c.lists == kUnits || c.lists == kChoiceAndUnits) {
            displayer.AddDefaultValue(VString("cm"));
            displayer.SetDefaultValuesUsage(VGridListDataProvider::kUsage_UnitsList);
        }
        displayer.SetAltButtonTitle(VString(c.alternate));
        displayer.SetValueType(c.type);
        displayer.SetHierarchical(c.hierarchical);
        displayer.SetFormatKind(c.formatKind);
        // Comes last because the controls are made here from the settings above.
        displayer.SetControlVisible(&fView, true, 0, true);
        EXPECT_EQ(Made(displayer), c.made);
        // The first three characters leave the triangle out: "- - tree" expects false, while "-
        // units" starts with "- u" and expects true.
        EXPECT_EQ(displayer.AreControlsCreated(), std::string(c.made).substr(0, 3) != "- -");
    }
    // Hiding the controls deletes all three.
    VGridCellDisplayer displayer(true, &fView);
    // The same settings as the last row above, which gave "popup units tree", so there is a
    // control of each sort to delete.
    displayer.AddDefaultValue(VString("cm"));
    displayer.SetDefaultValuesUsage(VGridListDataProvider::kUsage_UnitsList);
    displayer.SetChoiceListCallback(&fView, NoValues);
    displayer.SetValueType(kLBValue_Text);
    displayer.SetHierarchical(true);
    displayer.SetControlVisible(&fView, true, 0, true);
    displayer.SetControlVisible(&fView, false, 0, false);
    EXPECT_EQ(Made(displayer), "- -");
}

TEST_F(CellControls, PressesGoToTheButtonBesideTheValueThenToTheCellControlInTheRoomLeft)
{
    fDisplayer.SetAltButtonTitle(VString("Pick"));
    fDisplayer.SetValueType(kLBValue_Real);
    fDisplayer.SetFormatKind(2);
    fDisplayer.SetControlVisible(&fView, true, 0, true);
    ASSERT_EQ(Made(fDisplayer), "box3 alt:Pick");
    ovak::VLong one(1);
    const VGridCellValue cell(&one);
    // The button at the right, the check box at the left of the room left.
    const VRect button = fDisplayer.GetExtraControl()->GetCtrlRect(kCell);
    // room starts as the whole cell and is cut down to what the button leaves. Its right end gives
    // a point that lies on neither the button nor the check box.
    VRect room = kCell;
    fDisplayer.GetExtraControl()->GetAvailableHorizontalRect(room);
    // Taken from the button's own rectangle, since its width follows its title.
    const VPoint onButton{button.x + 2, 10};
    struct Case {
        VPoint where;
        bool withCellControl;
        bool taken;
        int32_t id;
    };
    const Case cases[] = {
        {onButton, true, true, 20005},
        {{5, 10}, true, true, 20001},
        {{5, 10}, false, false, 0},   // only the extra control asked
        {{room.x + room.width - 1, 3}, true, false, 0},
    };
    for (const Case& c : cases) {
        fController.fSeen.clear();
        // IsControlClic takes no flag for leaving out the cell control, so it says yes at x 5 in
        // the third row although HandleControlClic refuses that press. The second half of the
        // expectation covers just that row.
        EXPECT_EQ(fDisplayer.IsControlClic(c.where, kCell), c.taken || (!c.withCellControl && c.where.x == 5))
            << c.where.x;
        EXPECT_EQ(fDisplayer.HandleControlClic(&fView, 2, &cell, c.where, kCell, 0, c.withCellControl), c.taken)
            << c.where.x;
        ASSERT_EQ(fController.fSeen.size(), c.taken ? 1u : 0u);
        if (c.taken) {
            EXPECT_EQ(fController.fSeen[0].fID, c.id);
        }
    }
    // The displayer also gives the control a host for the length of the press and takes it away
    // afterwards.
    EXPECT_EQ(fDisplayer.GetExtraControl()->GetParentFrame(), nullptr);

    // A colour cell without a cell control: any press is a colour click.
    VGridCellDisplayer colour(true, &fView);
    colour.SetValueType(kLBValue_Color);
    colour.SetControlVisible(&fView, true, 0, true);
    ovak::VJSONValue json;
    ASSERT_EQ(ovak::VJSONImporter::ParseString(VString(R"({"valueType":"color","value":16711680})"), json),
              ovak::VE_OK);
    VGridCellValue colourCell(json.GetObject());
    fController.fSeen.clear();
    EXPECT_TRUE(colour.IsControlClic({30, 10}, kCell, &colourCell));
    // Same displayer and same point, but this cell holds a plain long: the value has to be a
    // colour for the press to count.
    EXPECT_FALSE(colour.IsControlClic({30, 10}, kCell, &cell));
    EXPECT_TRUE(colour.HandleControlClic(&fView, 1, &colourCell, {30, 10}, kCell));
    ASSERT_EQ(fController.fSeen.size(), 1u);
    EXPECT_EQ(fController.fSeen[0].fID, 20003);

    // The disclosure triangle answers only its own presses.
    VGridCellDisplayer tree(true, &fView);
    tree.SetValueType(kLBValue_Text);
    tree.SetHierarchical(true);
    tree.SetControlVisible(&fView, true, 0, true);
    fController.fSeen.clear();
    // The triangle has a call of its own, apart from HandleControlClic. Modifier 0x08 arrives as
    // "boolean 1", as it did when the triangle was clicked directly.
    EXPECT_TRUE(tree.HandleExpandCollapseControlClic(&fView, 4, kCell, {5, 10}, 0x08));
    ASSERT_EQ(fController.fSeen.size(), 1u);
    EXPECT_EQ(fController.fSeen[0].fID, 20002);
    EXPECT_EQ(fController.fSeen[0].fPayload, "boolean 1");
    // fDisplayer was not made hierarchical, so it has no triangle and leaves the same press alone.
    EXPECT_FALSE(fDisplayer.HandleExpandCollapseControlClic(&fView, 4, kCell, {5, 10}));
}
