// Typing into the styled text edit view: keystrokes and deletions, caret
// moves, the change stamp, the text limit with surrogate pairs, what the
// view hands its filter delegate, and the password view that never gives
// its text out while paste stays allowed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/VEvent.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VStyledTextEditView.h"

namespace ovak {
namespace {

constexpr uint16_t kBackspace = 51, kForwardDelete = 117, kLeft = 123, kRight = 124, kHome = 115, kEnd = 119;

std::string S(const VString& inText) { return inText.ToStdString(); }

std::string State(const VStyledTextEditView& inView)
{
    int32_t start = 0, end = 0;
    inView.GetSelection(start, end);
    return S(inView.GetText()) + "|" + std::to_string(start) + "," + std::to_string(end);
}

VKeyEvent Key(uint16_t inCode, uint32_t inModifiers = 0, const char* inText = "")
{
    return VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString(inText), inCode, inModifiers);
}

VKeyEvent Typed(const char* inText) { return Key(0, kModifier_TextInput, inText); }

// Records the calls; upper-cases what it is given and keeps the selection
// where the call leaves it.
class RecordingFilter : public ITextFilterDelegate {
public:
    int32_t Analyse(const VString& inText, VString& outRaw) override
    {
        outRaw = inText;
        return int32_t(outRaw.GetLength());
    }
    void Format(VString& ioText, int32_t& ioStart, int32_t& ioEnd, const VString& inTyped,
                int32_t inAdjustment) override
    {
        fCalls.push_back(std::to_string(ioStart) + "," + std::to_string(ioEnd) + ":" + S(inTyped) + ":" +
                         std::to_string(inAdjustment));
        VString typed = inTyped;
        typed.ToUpperCase();
        ioText.Replace(typed, ioStart + 1, ioEnd - ioStart);
        ioStart = ioEnd = ioStart + int32_t(typed.GetLength());
    }
    void AdjustSelection(int32_t&, int32_t&, int32_t) override {}
    bool IsFilterEmpty() const override { return fEmpty; }
    bool IsMaskByCharacter() const override { return false; }

    bool fEmpty = false;
    std::vector<std::string> fCalls;
};

TEST(StyledTextTyping, KeysTypeDeleteAndMoveTheCaret)
{
    VStyledTextEditView view;
    view.SetText(VString("abc"));
    EXPECT_EQ(view.GetChangeStamp(), 0u);   // set by program: no user change
    view.Select(1, 2);
    struct Step {
        VKeyEvent key;
        const char* state;
    };
    const Step steps[] = {
        {Typed("XY"), "aXYc|3,3"},
        {Key(kBackspace), "aXc|2,2"},
        {Key(kForwardDelete), "aX|2,2"},
        {Key(kForwardDelete), "aX|2,2"},   // nothing after the caret
        {Key(kLeft, kModifier_Shift), "aX|1,2"},
        {Key(kHome, kModifier_Shift), "aX|0,2"},
        {Key(kRight), "aX|2,2"},   // a selection collapses to its end
        {Key(kHome), "aX|0,0"},
        {Key(kBackspace), "aX|0,0"},   // nothing before the caret
        {Key(kEnd), "aX|2,2"},
        {Key(0, kModifier_Command, "a"), "aX|0,2"},
        {Typed("z"), "z|1,1"},
    };
    uint32_t stamp = view.GetChangeStamp();
    for (const Step& step : steps) {
        const std::string before = S(view.GetText());
        EXPECT_TRUE(view.HandleKey(step.key));
        EXPECT_EQ(State(view), step.state);
        // Only a change of the text moves the stamp.
        EXPECT_EQ(view.GetChangeStamp(), before == S(view.GetText()) ? stamp : stamp + 1) << step.state;
        stamp = view.GetChangeStamp();
    }
    EXPECT_FALSE(view.HandleKey(Key(0, 0, "")));   // neither text nor an editing key

    view.SetReadOnly(true);
    EXPECT_TRUE(view.HandleKey(Typed("q")));
    EXPECT_TRUE(view.HandleKey(Key(kBackspace)));
    EXPECT_EQ(S(view.GetText()), "z");
}

TEST(StyledTextTyping, SurrogatePairsAreOneCharacterAndTheTextLimitNeverSplitsOne)
{
    const UniChar pair[] = {0xD83D, 0xDE00};   // one character outside the basic plane
    VString smiley(pair, 2);
    VStyledTextEditView view;
    VString text("a");
    text.AppendString(smiley);
    view.SetText(text);
    view.Select(3, 3);
    EXPECT_TRUE(view.DeleteBackward());
    EXPECT_EQ(State(view), "a|1,1");
    view.SetText(text);
    view.Select(1, 1);
    EXPECT_TRUE(view.DeleteForward());
    EXPECT_EQ(State(view), "a|1,1");

    view.SetTextLimit(2);
    VString typed("b");
    typed.AppendString(smiley);
    EXPECT_TRUE(view.TypeText(typed));   // room for one unit: the pair is left out
    EXPECT_EQ(State(view), "ab|2,2");
    EXPECT_FALSE(view.TypeText(VString("c")));
    EXPECT_EQ(S(view.GetText()), "ab");
    view.Select(0, 2);
    EXPECT_TRUE(view.TypeText(smiley));   // replacing makes room
    EXPECT_EQ(view.GetTextLength(), 2u);

    view.SetFontName(VString("%password"));
    view.SetText(text);
    EXPECT_EQ(view.GetDisplayedText().GetLength(), 2);   // two bullets for two characters
    EXPECT_EQ(view.GetDisplayedText()[0], 0x2022);
}

TEST(StyledTextTyping, TheFilterDelegateShapesTypingAndDeletionInItsDirections)
{
    VStyledTextEditView view;
    RecordingFilter filter;
    view.SetTextFilterDelegate(&filter);
    view.SetText(VString("abcd"));
    view.Select(1, 1);
    EXPECT_TRUE(view.HandleKey(Typed("x")));
    EXPECT_TRUE(view.HandleKey(Key(kBackspace)));
    view.Select(2, 2);
    EXPECT_TRUE(view.HandleKey(Key(kForwardDelete)));
    view.Select(0, 2);
    EXPECT_TRUE(view.HandleKey(Key(kBackspace)));
    const std::vector<std::string> expected = {"1,1:x:1", "1,2::2", "2,3::0", "0,2::2"};
    EXPECT_EQ(filter.fCalls, expected);
    EXPECT_EQ(State(view), "d|0,0");

    // An empty filter is not consulted.
    filter.fEmpty = true;
    filter.fCalls.clear();
    EXPECT_TRUE(view.TypeText(VString("q")));
    EXPECT_TRUE(filter.fCalls.empty());
    EXPECT_EQ(S(view.GetText()), "qd");   // typed as it is, at the caret
}

TEST(StyledTextTyping, APasswordViewNeverGivesItsTextOutButTakesPaste)
{
    VPasteboard& pasteboard = VPasteboard::Get();
    VStyledTextEditView plain;
    plain.SetText(VString("visible"));
    plain.Select(0, 3);
    EXPECT_TRUE(plain.IsDragAllowed());
    EXPECT_TRUE(plain.HandleKey(Key(0, kModifier_Command, "c")));
    VString copied;
    ASSERT_TRUE(pasteboard.GetText(copied));
    EXPECT_EQ(S(copied), "vis");

    VStyledTextEditView secret;
    secret.SetFontName(VString("%password"));
    secret.SetText(VString("hunter2"));
    (void)secret.SelectAll();
    EXPECT_FALSE(secret.CanCopy());
    EXPECT_FALSE(secret.IsDragAllowed());
    EXPECT_TRUE(secret.GetSelectedText().IsEmpty());
    EXPECT_FALSE(secret.HandleKey(Key(0, kModifier_Command, "c")));
    EXPECT_FALSE(secret.HandleKey(Key(0, kModifier_Command, "x")));
    EXPECT_FALSE(secret.DoCopy());
    EXPECT_FALSE(secret.DoCut());
    EXPECT_EQ(S(secret.GetText()), "hunter2");   // a refused cut deletes nothing
    ASSERT_TRUE(pasteboard.GetText(copied));
    EXPECT_EQ(S(copied), "vis");   // the pasteboard still holds what it held
    EXPECT_EQ(S(secret.GetDisplayedText()), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"
                                            "\xE2\x80\xA2\xE2\x80\xA2");

    EXPECT_TRUE(secret.HandleKey(Key(0, kModifier_Command, "v")));   // paste stays allowed
    EXPECT_EQ(State(secret), "vis|3,3");

    // A cut from a plain view: copied, then deleted.
    plain.Select(3, 7);
    EXPECT_TRUE(plain.DoCut());
    EXPECT_EQ(State(plain), "vis|3,3");
    ASSERT_TRUE(pasteboard.GetText(copied));
    EXPECT_EQ(S(copied), "ible");
    plain.SetReadOnly(true);
    plain.Select(0, 3);
    EXPECT_FALSE(plain.DoCut());
    EXPECT_FALSE(plain.DoPaste());
    EXPECT_TRUE(plain.DoCopy());   // copying a read-only text is fine
}

// Undo: every user change is a step (a group is one), programs' texts are
// the start, undo and redo walk the steps and a new change drops the redo.
TEST(StyledTextTyping, UndoWalksTheUsersChangesAndARedoEndsWithANewOne)
{
    VStyledTextEditView view;
    view.SetText(VString("ab"));
    view.Select(2, 2, false);
    EXPECT_FALSE(view.CanUndo());
    EXPECT_TRUE(view.TypeText(VString("c")));
    EXPECT_TRUE(view.TypeText(VString("d")));
    view.Select(0, 1, false);
    view.SetBold(true);   // a style is a step too
    EXPECT_TRUE(view.DoUndo());
    uint32_t mixed = 0;
    EXPECT_FALSE(view.GetAttributes(0, 1, mixed).fBold);
    EXPECT_TRUE(view.DoUndo());
    EXPECT_EQ(view.GetText().ToStdString(), "abc");
    int32_t start = 0, end = 0;
    view.GetSelection(start, end);
    EXPECT_EQ(start, 3) << "the selection the step had";
    EXPECT_TRUE(view.DoRedo());
    EXPECT_EQ(view.GetText().ToStdString(), "abcd");
    EXPECT_TRUE(view.CanRedo());
    view.Select(4, 4, false);
    EXPECT_TRUE(view.TypeText(VString("e")));
    EXPECT_FALSE(view.CanRedo()) << "a new change drops what was undone";
    // A group is one step.
    view.BeginGroupUndo();
    EXPECT_TRUE(view.TypeText(VString("f")));
    EXPECT_TRUE(view.TypeText(VString("g")));
    view.EndGroupUndo();
    EXPECT_TRUE(view.DoUndo());
    EXPECT_EQ(view.GetText().ToStdString(), "abcde");
    // Forgotten steps: nothing to undo; the text set by the program stays.
    view.ResetUndoRedo();
    EXPECT_FALSE(view.CanUndo());
    EXPECT_FALSE(view.DoUndo());
    EXPECT_EQ(view.GetText().ToStdString(), "abcde");
}

}   // namespace
}   // namespace ovak
