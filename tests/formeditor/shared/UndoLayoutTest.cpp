// The undo stack of form documents: steps run their records backwards,
// give back the steps that redo them, and find the saved position again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formeditor/shared/detail/VUndoLayout.h"

namespace {

using ovak::VString;
using ovak::VUndoCmd;
using ovak::VUndoLayout;

// A change of one text: the record puts back the text it saw before the
// change and gives the record that puts the changed text back.
struct UndoLayoutText {
    std::string fValue;
    std::vector<std::string> fRuns;   // the values records put back, in order
    int fKilled = 0;
    std::string fKilledSides;   // 'u' or 'r' per record told, in order
    int fDeletedFromRedo = 0;
};

class UndoLayoutSetText : public VUndoCmd {
public:
    UndoLayoutSetText(UndoLayoutText& ioText, std::string inBefore, bool inReversible = true)
        : fText(ioText), fBefore(std::move(inBefore)), fReversible(inReversible)
    {}
    VUndoCmd* Run() override
    {
        std::string now = fText.fValue;
        fText.fValue = fBefore;
        fText.fRuns.push_back(fBefore);
        return fReversible ? new UndoLayoutSetText(fText, now) : nullptr;
    }
    ~UndoLayoutSetText() override
    {
        if (IsDestroyedFromRedo())
            ++fText.fDeletedFromRedo;
    }
    void KillDeferred(bool inKill, bool inOnUndoSide) override
    {
        fText.fKilled += inKill ? 1 : 0;
        fText.fKilledSides.push_back(inOnUndoSide ? 'u' : 'r');
    }

private:
    UndoLayoutText& fText;
    std::string fBefore;
    bool fReversible;
};

// Sets the text as a user action does: one step of one record.
void UndoLayoutChange(VUndoLayout& ioUndo, UndoLayoutText& ioText, const std::string& inValue, int inID = 1)
{
    ioUndo.StartCmd(inID);
    ioUndo.AddCmd(new UndoLayoutSetText(ioText, ioText.fValue));
    ioText.fValue = inValue;
}

TEST(UndoLayout, UndoAndRedoWalkTheStepsBothWays)
{
    VUndoLayout undo;
    UndoLayoutText text{"a"};
    EXPECT_FALSE(undo.Undo());
    EXPECT_FALSE(undo.Redo());
    UndoLayoutChange(undo, text, "b", 7);
    UndoLayoutChange(undo, text, "c", 8);
    EXPECT_EQ(undo.GetUndoID(), 8);

    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(text.fValue, "b");
    EXPECT_EQ(undo.GetRedoID(), 8);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(text.fValue, "a");
    EXPECT_FALSE(undo.CanUndo());
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(text.fValue, "b");
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(text.fValue, "c");
    EXPECT_FALSE(undo.CanRedo());
    // The redone steps undo again.
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(text.fValue, "b");
}

TEST(UndoLayout, AStepRunsItsRecordsFromTheLastAndRedoesInTheFirstOrder)
{
    VUndoLayout undo;
    UndoLayoutText text{"a"};
    undo.StartCmd(1);
    undo.AddCmd(new UndoLayoutSetText(text, "a"));
    text.fValue = "b";
    undo.AddCmd(new UndoLayoutSetText(text, "b"));
    undo.AddCmd(nullptr);   // ignored
    text.fValue = "c";

    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(text.fValue, "a");
    EXPECT_EQ(text.fRuns, (std::vector<std::string>{"b", "a"}));
    text.fRuns.clear();
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(text.fValue, "c");
    EXPECT_EQ(text.fRuns, (std::vector<std::string>{"b", "c"}));
}

// A record that swaps the text it keeps with the text now: its own
// reverse. It counts the records of its kind alive.
class UndoLayoutSwapText : public VUndoCmd {
public:
    UndoLayoutSwapText(UndoLayoutText& ioText, std::string inBefore, int& ioAlive)
        : fText(ioText), fKept(std::move(inBefore)), fAlive(ioAlive)
    {
        ++fAlive;
    }
    ~UndoLayoutSwapText() override { --fAlive; }
    VUndoCmd* Run() override
    {
        ADD_FAILURE() << "the stack asks a swapping record to run in place";
        return nullptr;
    }
    bool RunInPlace() override
    {
        std::swap(fText.fValue, fKept);
        fText.fRuns.push_back(fText.fValue);
        return true;
    }

private:
    UndoLayoutText& fText;
    std::string fKept;
    int& fAlive;
};

TEST(UndoLayout, ARecordRunInPlaceStaysInItsStepAmongRecordsThatGiveReverses)
{
    // One step of three changes: a swapping record between two that give
    // new reverses; every round runs them from the last, redoes them from
    // the first, and the swapping record is the same one throughout.
    VUndoLayout undo;
    UndoLayoutText text{"a"};
    int alive = 0;
    undo.StartCmd(1);
    undo.AddCmd(new UndoLayoutSetText(text, "a"));
    text.fValue = "b";
    undo.AddCmd(new UndoLayoutSwapText(text, "b", alive));
    text.fValue = "c";
    undo.AddCmd(new UndoLayoutSetText(text, "c"));
    text.fValue = "d";
    const VUndoCmd* swapping = undo.GetUndoGroup()->fCommands[1].GetCommand();
    for (int round = 0; round < 3; ++round) {
        text.fRuns.clear();
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(text.fValue, "a");
        EXPECT_EQ(text.fRuns, (std::vector<std::string>{"c", "b", "a"})) << round;
        text.fRuns.clear();
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(text.fValue, "d");
        EXPECT_EQ(text.fRuns, (std::vector<std::string>{"b", "c", "d"})) << round;
        ASSERT_EQ(undo.GetUndoGroup()->fCommands.size(), 3u);
        EXPECT_EQ(undo.GetUndoGroup()->fCommands[1].GetCommand(), swapping) << round;
        EXPECT_EQ(alive, 1);
    }
    undo.Reset();
    EXPECT_EQ(alive, 0);
}

TEST(UndoLayout, AStepOfOneSwappingRecordCrossesAsTheSameRecord)
{
    // Two steps of one swapping record each, among steps of records that
    // give reverses: each round trip keeps the same records, and an undo
    // that keeps no redo step disposes of the record.
    VUndoLayout undo;
    UndoLayoutText text{"a"};
    int alive = 0;
    undo.StartCmd(1);
    undo.AddCmd(new UndoLayoutSwapText(text, "a", alive));
    text.fValue = "b";
    UndoLayoutChange(undo, text, "c", 2);
    undo.StartCmd(3);
    undo.AddCmd(new UndoLayoutSwapText(text, "c", alive));
    text.fValue = "d";
    const VUndoCmd* top = undo.GetUndoGroup()->fCommands[0].GetCommand();
    for (int round = 0; round < 2; ++round) {
        for (const char* value : {"c", "b", "a"}) {
            ASSERT_TRUE(undo.Undo());
            EXPECT_EQ(text.fValue, value) << round;
        }
        EXPECT_EQ(undo.GetRedoID(), 1);
        for (const char* value : {"b", "c", "d"}) {
            ASSERT_TRUE(undo.Redo());
            EXPECT_EQ(text.fValue, value) << round;
        }
        EXPECT_FALSE(undo.CanRedo());
        EXPECT_EQ(undo.GetUndoID(), 3);
        ASSERT_EQ(undo.GetUndoGroup()->fCommands.size(), 1u);
        EXPECT_EQ(undo.GetUndoGroup()->fCommands[0].GetCommand(), top) << round;
        EXPECT_EQ(alive, 2);
    }
    ASSERT_TRUE(undo.Undo(false));
    EXPECT_EQ(text.fValue, "c");
    EXPECT_EQ(alive, 1);
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_EQ(undo.CountUndoSteps(), 2u);
}

TEST(UndoLayout, ANewChangeOrAnIrreversibleStepDropsTheRedoSteps)
{
    VUndoLayout undo;
    UndoLayoutText text{"a"};
    UndoLayoutChange(undo, text, "b");
    ASSERT_TRUE(undo.Undo());
    ASSERT_TRUE(undo.CanRedo());
    UndoLayoutChange(undo, text, "x");
    EXPECT_FALSE(undo.CanRedo());

    // A record without a reverse: the step undoes, nothing can redo it.
    undo.StartCmd(2);
    undo.AddCmd(new UndoLayoutSetText(text, "x", false));
    text.fValue = "y";
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(text.fValue, "x");
    EXPECT_FALSE(undo.CanRedo());
    // Undone without keeping the redo step.
    ASSERT_TRUE(undo.Undo(false));
    EXPECT_EQ(text.fValue, "a");
    EXPECT_FALSE(undo.CanRedo());
    // No group is open any more: a record added now joins no action (and
    // is disposed of, not leaked).
    EXPECT_FALSE(undo.HasOpenGroup());
    EXPECT_FALSE(undo.AddCmd(new UndoLayoutSetText(text, "a")));
    EXPECT_EQ(undo.CountUndoSteps(), 0u);
}

TEST(UndoLayout, AnUndoneGroupIsNoLongerOpen)
{
    VUndoLayout undo;
    UndoLayoutText text{"a"};
    UndoLayoutChange(undo, text, "b", 1);
    UndoLayoutChange(undo, text, "c", 2);
    ASSERT_TRUE(undo.Undo());
    // Without a new group the record must not slip into the action "b".
    EXPECT_FALSE(undo.AddCmd(new UndoLayoutSetText(text, "zzz")));
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(text.fValue, "a");
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(text.fValue, "b");
}

TEST(UndoLayout, GroupsAreNamedByIdOrByText)
{
    VUndoLayout undo;
    UndoLayoutText text{"a"};
    VString name;
    EXPECT_EQ(undo.GetUndoAct(), 0);
    EXPECT_EQ(undo.GetRedoAct(), 0);
    undo.GetUndoString(name);
    EXPECT_TRUE(name.IsEmpty());
    undo.StartCmd(VString("Align left"));
    undo.AddCmd(new UndoLayoutSetText(text, "a"));
    EXPECT_EQ(undo.GetUndoAct(), -1);
    undo.GetUndoString(name);
    EXPECT_EQ(name.ToStdString(), "Align left");
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(undo.GetRedoAct(), -1);
    undo.GetRedoString(name);
    EXPECT_EQ(name.ToStdString(), "Align left");
    // Ids are read as the menus' 16-bit numbers.
    UndoLayoutChange(undo, text, "b", 0x10005);
    EXPECT_EQ(undo.GetUndoAct(), 5);
    undo.GetUndoString(name);
    EXPECT_TRUE(name.IsEmpty());
}

TEST(UndoLayout, DroppedRedoGroupsCancelTheirDeferredWorkAndSaySo)
{
    VUndoLayout undo;
    UndoLayoutText text{"a"};
    UndoLayoutChange(undo, text, "b");
    UndoLayoutChange(undo, text, "c");
    ASSERT_TRUE(undo.Undo());
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(text.fDeletedFromRedo, 0);
    UndoLayoutChange(undo, text, "x");
    EXPECT_EQ(text.fKilled, 2);
    EXPECT_EQ(text.fKilledSides, "rr");
    EXPECT_EQ(text.fDeletedFromRedo, 2);
    // Records of the undo side die without the mark.
    undo.Reset();
    EXPECT_EQ(text.fDeletedFromRedo, 2);
    // Undone without keeping a redo group: nothing reaches the redo side.
    UndoLayoutChange(undo, text, "y");
    ASSERT_TRUE(undo.Undo(false));
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_EQ(text.fDeletedFromRedo, 2);
}

TEST(UndoLayout, RevertToSavedWalksBackOrForthToTheSavedStep)
{
    struct Case {
        const char* name;
        int undoneAfterSave;   // > 0: steps undone after the save; < 0: steps added after it
        std::string expected;
    };
    const Case cases[] = {
        {"changes after the save are undone", -2, "b"},
        {"steps undone after the save are redone", 2, "d"},
        {"at the saved step nothing moves", 0, "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VUndoLayout undo;
        UndoLayoutText text{"a"};
        UndoLayoutChange(undo, text, "b");
        if (c.undoneAfterSave < 0) {
            undo.Save();
            UndoLayoutChange(undo, text, "c");
            UndoLayoutChange(undo, text, "d");
        } else {
            UndoLayoutChange(undo, text, "c");
            UndoLayoutChange(undo, text, "d");
            undo.Save();
            for (int i = 0; i < c.undoneAfterSave; ++i)
                ASSERT_TRUE(undo.Undo());
        }
        ASSERT_TRUE(undo.RevertToSaved());
        EXPECT_EQ(text.fValue, c.expected);
        EXPECT_TRUE(undo.IsAtSavedPosition());
    }
}

// A step that recorded nothing leaves the history when it is undone; a
// save made after it is still the state reached, and reverting to it
// redoes exactly the steps undone after it.
TEST(UndoLayout, UndoingAStepOfNothingKeepsTheSavedState)
{
    struct Case {
        const char* name;
        bool changeAfterEmpty;   // a change "c" after the empty step
        int undone;              // steps undone after the save
        std::string valueThen;   // the text after those undos
    };
    const Case cases[] = {
        {"saved on the empty step, the empty step undone", false, 1, "b"},
        {"saved after a change past the empty step, both undone", true, 2, "b"},
        {"saved after a change past the empty step, all undone", true, 3, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VUndoLayout undo;
        UndoLayoutText text{"a"};
        UndoLayoutChange(undo, text, "b");
        undo.StartCmd(VString("nothing"));
        if (c.changeAfterEmpty)
            UndoLayoutChange(undo, text, "c");
        undo.Save();
        const std::string saved = text.fValue;
        for (int i = 0; i < c.undone; ++i)
            ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(text.fValue, c.valueThen);
        EXPECT_EQ(undo.IsAtSavedPosition(), text.fValue == saved && !c.changeAfterEmpty);
        ASSERT_TRUE(undo.RevertToSaved());
        EXPECT_EQ(text.fValue, saved);
        EXPECT_TRUE(undo.IsAtSavedPosition());
        EXPECT_FALSE(undo.CanRedo());
    }
}

TEST(UndoLayout, ASavedStateOnADroppedBranchCannotBeReached)
{
    VUndoLayout undo;
    UndoLayoutText text{"a"};
    EXPECT_FALSE(undo.RevertToSaved());   // never saved
    UndoLayoutChange(undo, text, "b");
    undo.Save();
    ASSERT_TRUE(undo.Undo());
    UndoLayoutChange(undo, text, "x");   // the saved "b" is gone
    EXPECT_FALSE(undo.RevertToSaved());
    EXPECT_EQ(text.fValue, "x");

    undo.Save();
    undo.Reset();
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(undo.RevertToSaved());
}

TEST(UndoLayout, KillDeferredReachesTheRecordsOfUndoAndRedoSteps)
{
    VUndoLayout undo;
    UndoLayoutText text{"a"};
    UndoLayoutChange(undo, text, "b");
    UndoLayoutChange(undo, text, "c");
    ASSERT_TRUE(undo.Undo());
    undo.KillDeferred(true);
    EXPECT_EQ(text.fKilled, 2);
    EXPECT_EQ(text.fKilledSides, "ur");
    undo.KillDeferred(false);
    EXPECT_EQ(text.fKilled, 2);
}

}   // namespace

namespace {

TEST(UndoLayout, SavedWithNothingToUndoRevertsEveryAction)
{
    VUndoLayout undo;
    UndoLayoutText text{"a"};
    undo.Save();
    UndoLayoutChange(undo, text, "b");
    UndoLayoutChange(undo, text, "c");
    ASSERT_TRUE(undo.RevertToSaved());
    EXPECT_EQ(text.fValue, "a");
    EXPECT_EQ(undo.CountRedoSteps(), 2u);
}

}   // namespace

namespace {

// Steps of several records and steps of none: each step's records stay its
// own through undo, redo and undo again, and each step keeps its text.
TEST(UndoLayout, StepsOfManyRecordsAndStepsOfNoneKeepTheirRecordsApart)
{
    // The text outlives the stack: the redo records left at the end tell it
    // they are killed when the stack goes.
    UndoLayoutText text{"0"};
    VUndoLayout undo;
    // Step n (1..12) records n % 4 changes, none for every fourth step.
    std::vector<std::string> after{"0"};
    for (int step = 1; step <= 12; ++step) {
        undo.StartCmd(VString(("step " + std::to_string(step)).c_str()));
        for (int i = 0; i < step % 4; ++i) {
            undo.AddCmd(new UndoLayoutSetText(text, text.fValue));
            text.fValue = std::to_string(step) + "." + std::to_string(i);
        }
        after.push_back(text.fValue);
    }
    ASSERT_EQ(undo.CountUndoSteps(), 12u);
    const auto undoText = [&undo]() {
        VString shown;
        undo.GetUndoString(shown);
        return shown.ToStdString();
    };
    for (int step = 12; step >= 1; --step) {
        EXPECT_EQ(undoText(), "step " + std::to_string(step));
        const ovak::VUndoCmdContainer* group = undo.GetUndoGroup();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->fCommands.size(), size_t(step % 4));
        text.fRuns.clear();
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(text.fValue, after[size_t(step - 1)]) << "undo " << step;
        EXPECT_EQ(text.fRuns.size(), size_t(step % 4)) << "undo " << step;
    }
    // The steps that recorded nothing have no redo.
    ASSERT_EQ(undo.CountRedoSteps(), 9u);
    std::vector<int> redone;
    for (int step = 1; step <= 12; ++step) {
        if (step % 4 == 0)
            continue;
        text.fRuns.clear();
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(text.fValue, after[size_t(step)]) << "redo " << step;
        EXPECT_EQ(text.fRuns.size(), size_t(step % 4)) << "redo " << step;
        EXPECT_EQ(undoText(), "step " + std::to_string(step));
        redone.push_back(step);
    }
    EXPECT_FALSE(undo.CanRedo());
    for (auto it = redone.rbegin(); it != redone.rend(); ++it) {
        ASSERT_EQ(undo.GetUndoGroup()->fCommands.size(), size_t(*it % 4));
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(text.fValue, after[size_t(*it - 1)]) << "undo again " << *it;
    }
    EXPECT_EQ(text.fValue, "0");
}

}   // namespace

namespace {

// A record that reverses itself a given number of times: run once more,
// it gives no reverse. It counts the records of its kind alive.
class UndoLayoutLimited : public VUndoCmd {
public:
    UndoLayoutLimited(UndoLayoutText& ioText, std::string inBefore, int inRuns, int& ioAlive)
        : fText(ioText), fBefore(std::move(inBefore)), fRuns(inRuns), fAlive(ioAlive)
    {
        ++fAlive;
    }
    ~UndoLayoutLimited() override { --fAlive; }
    VUndoCmd* Run() override
    {
        std::string now = fText.fValue;
        fText.fValue = fBefore;
        return fRuns > 1 ? new UndoLayoutLimited(fText, now, fRuns - 1, fAlive) : nullptr;
    }

private:
    UndoLayoutText& fText;
    std::string fBefore;
    int fRuns;
    int& fAlive;
};

// A step that cannot come back while other steps wait on either side: an
// undo that gives no reverse drops the redo side past it and keeps the undo
// side below; a redo that gives none loses the whole history. No record is
// left behind either way.
TEST(UndoLayout, AStepThatCannotComeBackDropsWhatLiesPastIt)
{
    int alive = 0;
    UndoLayoutText text{"a"};
    {
        VUndoLayout undo;
        const auto change = [&](const std::string& inValue, int inRuns) {
            undo.StartCmd(1);
            undo.AddCmd(new UndoLayoutLimited(text, text.fValue, inRuns, alive));
            text.fValue = inValue;
        };
        change("b", 9);
        change("c", 1);   // undone once, it is gone
        change("d", 9);
        undo.Save();
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(text.fValue, "c");
        ASSERT_EQ(undo.CountRedoSteps(), 1u);
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(text.fValue, "b");
        EXPECT_EQ(undo.CountUndoSteps(), 1u);
        EXPECT_EQ(undo.CountRedoSteps(), 0u);
        EXPECT_FALSE(undo.RevertToSaved());
        EXPECT_EQ(alive, 1);
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(text.fValue, "a");
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(text.fValue, "b");

        // Redone once, undone, then redone again with no reverse left: the
        // change stays, nothing can be undone or redone.
        change("x", 9);
        change("y", 4);
        change("z", 9);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(text.fValue, "b");
        ASSERT_TRUE(undo.Redo());
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(text.fValue, "y");
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(text.fValue, "x");
        EXPECT_EQ(undo.CountUndoSteps(), 2u);
        EXPECT_EQ(undo.CountRedoSteps(), 2u);
        ASSERT_TRUE(undo.Redo());
        EXPECT_EQ(text.fValue, "y");
        EXPECT_FALSE(undo.CanUndo());
        EXPECT_FALSE(undo.CanRedo());
        EXPECT_FALSE(undo.Undo());
        EXPECT_EQ(alive, 0);

        change("w", 9);
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(text.fValue, "y");
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

// A record that calls back into the stack while its group runs: to open
// and fill a group, drop the redo groups, forget everything, undo or redo.
// Each call is refused, and the group it runs in crosses over whole.
class UndoLayoutReentrant : public VUndoCmd {
public:
    UndoLayoutReentrant(VUndoLayout& ioUndo, UndoLayoutText& ioText, std::string inBefore, int& ioRefused)
        : fUndo(ioUndo), fText(ioText), fBefore(std::move(inBefore)), fRefused(ioRefused)
    {}
    VUndoCmd* Run() override
    {
        fUndo.StartCmd(99);
        fRefused += fUndo.AddCmd(new UndoLayoutSetText(fText, "inner")) ? 0 : 1;
        fRefused += fUndo.Undo() ? 0 : 1;
        fRefused += fUndo.Redo() ? 0 : 1;
        fUndo.ClearRedo();
        fUndo.Reset();
        std::string now = fText.fValue;
        fText.fValue = fBefore;
        return new UndoLayoutReentrant(fUndo, fText, now, fRefused);
    }

private:
    VUndoLayout& fUndo;
    UndoLayoutText& fText;
    std::string fBefore;
    int& fRefused;
};

TEST(UndoLayout, ARecordThatCallsBackIntoTheStackWhileItRunsIsRefused)
{
    VUndoLayout undo;
    UndoLayoutText text{"a"};
    int refused = 0;
    UndoLayoutChange(undo, text, "b", 1);
    undo.StartCmd(2);
    undo.AddCmd(new UndoLayoutSetText(text, text.fValue));
    undo.AddCmd(new UndoLayoutReentrant(undo, text, "b", refused));
    text.fValue = "c";
    UndoLayoutChange(undo, text, "d", 3);
    ASSERT_TRUE(undo.Undo());
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(text.fValue, "b");
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(undo.CountUndoSteps(), 1u);
    EXPECT_EQ(undo.CountRedoSteps(), 2u);
    EXPECT_EQ(undo.GetRedoID(), 2);
    EXPECT_FALSE(undo.HasOpenGroup());
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(text.fValue, "c");
    EXPECT_EQ(refused, 6);
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(text.fValue, "d");
    ASSERT_TRUE(undo.Undo());
    ASSERT_TRUE(undo.Undo());
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(text.fValue, "a");
    EXPECT_EQ(undo.CountRedoSteps(), 3u);
}

}   // namespace
