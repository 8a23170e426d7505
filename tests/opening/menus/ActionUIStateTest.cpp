// Action UI states: counting answers through the dirty-flag chain,
// insertion rules, unknown defaults and actions for the focus.
#include <gtest/gtest.h>

#include "opening/menus/V8ZActionUIState.h"

using namespace ovak;

// A collection maps action names to UI states and counts how many have been answered. Setting a
// state through its entry raises a dirty flag that travels up the parent chain, and the count
// follows from that notification, so the route by which a state is set matters. GotAllStatuses
// compares answers with entries. The tests take the chain apart: counting in a collection, a bare
// action with an observer on top, copies without a parent, and the merging of one collection into
// another.
TEST(ActionUIState, CollectionCompleteOnlyWhenEveryStateAnswered)
{
    V8ZActionUIStateCollection states;
    for (const char* a : {"cut", "copy", "paste"})
        ASSERT_TRUE(states.Insert(VString(a)));
    EXPECT_FALSE(states.GotAllStatuses());

    states.Find(VString("cut"))->second.State().SetEnabled(true);
    // Disabled is an answer too: what counts is that the state is no longer unknown. Two of three
    // entries are answered after this line.
    states.Find(VString("copy"))->second.State().SetEnabled(false);
    EXPECT_FALSE(states.GotAllStatuses());
    // Answering the same entry again, even with another bit, counts once.
    states.Find(VString("copy"))->second.State().SetChecked(true);
    states.Find(VString("cut"))->second.State().SetEnabled(true);
    EXPECT_EQ(states.GetAnsweredCount(), 2);
    states.SetActionStateEnabled(VString("paste"), true);
    EXPECT_TRUE(states.GotAllStatuses());
    EXPECT_TRUE(states.GetActionState(VString("cut")).IsEnabled());
    EXPECT_FALSE(states.GetActionState(VString("copy")).IsEnabled());
}

TEST(ActionUIState, InsertRulesAndDefaults)
{
    V8ZActionUIStateCollection states;
    V8ZUIState known;
    known.SetEnabled(true);
    ASSERT_TRUE(states.Insert(VString("quit"), known));
    EXPECT_TRUE(states.GotAllStatuses());   // a known state counts on insertion

    V8ZUIState other;
    other.SetEnabled(false);
    // A single insertion never overwrites: the entry keeps its enabled state and the refusal shows
    // only in the result.
    EXPECT_FALSE(states.Insert(VString("quit"), other));
    EXPECT_TRUE(states.GetActionState(VString("quit")).IsEnabled());
    EXPECT_EQ(states.GetCount(), 1u);

    V8ZUIState absent = states.GetActionState(VString("nothing"));
    EXPECT_TRUE(absent.IsUnknownState());
    EXPECT_TRUE(absent.IsVisible());
    // Comparing the whole word also catches an extra bit that the two questions above would not
    // notice.
    EXPECT_EQ(absent.GetStateWord(), 0x21u);

    // Unknown actions are not created by enabling them.
    states.SetActionStateEnabled(VString("nothing"), true);
    EXPECT_EQ(states.Find(VString("nothing")), states.End());

    states.Clear();
    EXPECT_TRUE(states.Empty());
    // The count must fall with the entries. Left at 1, it would match a new collection holding one
    // unanswered entry.
    EXPECT_EQ(states.GetAnsweredCount(), 0);
}

// Counts the notifications that reach the top of a chain.
class CountingObserver : public IDirtyFlagObserver {
public:
    void OnNotifyFlag(IDirtyFlagObserver*) override { ++fCount; }
    int fCount = 0;
};

TEST(ActionUIState, SameValueTwiceNotifiesOnceAndResetClears)
{
    CountingObserver top;
    V8ZActionUIState action(VString("selectAll"));
    // top is declared before action and so is destroyed after it, which keeps the parent valid for
    // as long as action lives.
    action.SetParent(&top);
    action.State().SetEnabled(true);
    action.State().SetEnabled(true);
    EXPECT_EQ(top.fCount, 1);
    EXPECT_TRUE(action.State().HasDirtyFlagSet());

    action.State().Reset();
    EXPECT_TRUE(action.State().IsUnknownState());
    EXPECT_FALSE(action.State().GetOwnDirtyFlag());

    // A copy carries the word only.
    action.State().SetChecked(true);
    V8ZUIState copy(action.State());
    EXPECT_TRUE(copy.IsChecked());
    // Without a parent, a change to the copy notifies nobody and cannot add to a collection's
    // count.
    EXPECT_EQ(copy.GetParent(), nullptr);
    EXPECT_FALSE(copy.GetOwnDirtyFlag());
}

TEST(ActionUIState, AnswerBySetStateIsNotCounted)
{
    V8ZActionUIStateCollection states;
    ASSERT_TRUE(states.Insert(VString("undo")));
    V8ZUIState on;
    on.SetEnabled(true);
    // The value is stored but the answered count stays at 0. Code that waits for GotAllStatuses
    // has to answer through the entry's State() or SetActionStateEnabled.
    states.SetActionState(VString("undo"), on);
    EXPECT_TRUE(states.GetActionState(VString("undo")).IsEnabled());
    EXPECT_FALSE(states.GotAllStatuses());
}

TEST(ActionUIState, RangeInsertMergesIntoExistingEntries)
{
    V8ZActionUIStateCollection mine, theirs;
    ASSERT_TRUE(mine.Insert(VString("copy")));
    V8ZUIState on;
    on.SetEnabled(true);
    ASSERT_TRUE(theirs.Insert(VString("copy"), on));
    ASSERT_TRUE(theirs.Insert(VString("paste"), on));
    theirs.Find(VString("copy"))->second.SetDisplayName(VString("Copy All"));

    // Unlike the single insertion, a range updates an entry that exists: "copy" is merged and
    // "paste" added, so the result is 2. The display name travels with the state.
    EXPECT_EQ(mine.Insert(theirs.Begin(), theirs.End()), 2);
    EXPECT_EQ(mine.GetCount(), 2u);
    EXPECT_TRUE(mine.GetActionState(VString("copy")).IsEnabled());
    VString name;
    mine.GetActionDisplayName(VString("copy"), name);
    EXPECT_EQ(name.ToStdString(), "Copy All");
    // Entries that already belong to the collection are skipped.
    EXPECT_EQ(mine.Insert(mine.Begin(), mine.End()), 0);
}

TEST(ActionUIState, ActionForFocusAndName)
{
    struct Row {
        const char* fAction;
        const char* fName;
        bool fForFocus;
    };
    // In these rows the name stops at the slash or the question mark, so "fontSize/12" gives
    // "fontSize". "quit" has neither and is its own name.
    for (const Row& r : std::initializer_list<Row>{{"fontSize/12", "fontSize", true},
                                                  {"gotoPage?page=2", "gotoPage", true},
                                                  {"quit", "quit", false}}) {
        V8ZActionUIState s{VString(r.fAction)};
        EXPECT_EQ(s.ActionName().ToStdString(), r.fName) << r.fAction;
        EXPECT_EQ(s.IsActionForFocus(), r.fForFocus) << r.fAction;
    }
}
