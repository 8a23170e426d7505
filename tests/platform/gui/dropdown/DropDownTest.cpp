// The drop-down list window: the current item by text, keys open and
// closed, the scripted answer when shown, clicks on the open list, and the
// drawing of the list (logged by the recording context).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VDropDown.h"

using namespace ovak;

namespace {

struct Listener : IDropDownListener {
    void IDDL_Select(int32_t inIndex) override { fLog += "select " + std::to_string(inIndex) + ";"; }
    void IDDL_Cancel() override { fLog += "cancel;"; }
    VWindow IDDL_GetParentWindow() override { return {}; }
    std::string fLog;
};

std::vector<VString> Items() { return {VString("apple"), VString("banana"), VString("blueberry"), VString("cherry")}; }

class DropDownTest : public ::testing::Test {
protected:
    void SetUp() override { VScriptedAnswers::Get().Reset(); }
    void TearDown() override { VScriptedAnswers::Get().Reset(); }
    Listener fListener;
    VDropDown fList{&fListener, Items(), VString("Banana"), VRect{100, 50, 120, 22}, true};
};

TEST_F(DropDownTest, TheCurrentItemFollowsTheTextAndTheKeys)
{
    EXPECT_EQ(fList.GetCurrentIndex(), 1);   // "Banana" matches "banana" whatever the case
    fList.SetCurrentValue(VString("kiwi"));
    EXPECT_EQ(fList.GetCurrentIndex(), -1);
    struct Case {
        uint16_t fCode;
        const char* fText;
        bool fUsed;
        int32_t fCurrent;
    };
    // Closed: arrows move and stop at the ends, letters move to the next item
    // beginning with them (wrapping), Return and Escape are not the list's.
    const Case cases[] = {{125, "", true, 0}, {126, "", false, 0},  {0, "b", true, 1},     {0, "b", true, 2},
                          {0, "b", true, 1},  {0, "z", false, 1},   {119, "", true, 3},    {125, "", false, 3},
                          {115, "", true, 0}, {36, "\r", false, 0}, {53, "\x1B", false, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(fList.HandleKey(c.fCode, VString(c.fText)), c.fUsed) << c.fCode << " " << c.fText;
        EXPECT_EQ(fList.GetCurrentIndex(), c.fCurrent) << c.fCode << " " << c.fText;
    }
    EXPECT_EQ(fListener.fLog, "");
}

TEST_F(DropDownTest, ShownWithoutAnAnswerItWaitsForKeysAndClicks)
{
    EXPECT_TRUE(fList.Show(VPoint{100, 72}, 2));
    EXPECT_TRUE(fList.IsDropped());
    EXPECT_FALSE(fList.Show(VPoint{100, 72}, 0));   // already shown
    EXPECT_EQ(fList.GetCurrentIndex(), 2);
    EXPECT_TRUE(fList.HandleKey(36, VString("\r")));   // Return chooses the current item
    EXPECT_FALSE(fList.IsDropped());
    (void)fList.Show(VPoint{100, 72});
    EXPECT_TRUE(fList.HandleKey(53, VString("\x1B")));
    // Rows below the owner's rectangle: a press on the fourth row chooses
    // it, a press outside the list cancels it.
    (void)fList.Show(VPoint{100, 72});
    const double row = fList.GetRowHeight();
    EXPECT_EQ(fList.GetItemAt(VPoint{110, 72 + 3 * row + 1}), 3);
    EXPECT_EQ(fList.GetItemAt(VPoint{110, 72 + 4 * row + 1}), -1);
    fList.HandleClick(VPoint{110, 72 + 3 * row + 1});
    (void)fList.Show(VPoint{100, 72});
    fList.HandleClick(VPoint{10, 10});
    EXPECT_EQ(fListener.fLog, "select 2;cancel;select 3;cancel;");
}

TEST_F(DropDownTest, AScriptedAnswerChoosesOrCancelsBeforeShowReturns)
{
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemTitled(VString("cherry")));
    VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(7));   // no such item: cancelled
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(fList.Show(VPoint{100, 72}));
        EXPECT_FALSE(fList.IsDropped());
    }
    EXPECT_EQ(fListener.fLog, "select 3;cancel;cancel;");
    VScriptedQuestion question;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(question));
    ASSERT_EQ(question.fChoices.size(), 4u);
    EXPECT_EQ(question.fChoices[3].ToStdString(), "cherry");
}

TEST_F(DropDownTest, TheOpenListDrawsEveryItemWithTheCurrentOneHighlighted)
{
    fList.SetTextColor(VColor(10, 20, 30, 255));
    fList.SetValueList({VString("one"), VString("banana")});
    EXPECT_EQ(fList.GetCurrentIndex(), 1);   // looked up again by its text
    VRecordingGraphicContext gc;
    fList.Draw(gc);
    // The list as wide as its owner, a row per item: the plain row in the
    // list's colour, the current one white on the highlight.
    const std::vector<std::string> wanted = {
        "fill-rect 0,0,120,36 color=#FFFFFFFF clip=none depth=1",
        "text-box 4,0,112,18 align=0,1 wrap=0 font=\"DejaVu Sans\"/13/0 color=#0A141EFF \"one\" clip=none depth=1",
        "fill-rect 0,18,120,18 color=#3875D7FF clip=none depth=1",
        "text-box 4,18,112,18 align=0,1 wrap=0 font=\"DejaVu Sans\"/13/0 color=#FFFFFFFF \"banana\" clip=none "
        "depth=1",
    };
    size_t next = 0;
    for (const std::string& line : gc.GetLines())
        if (next < wanted.size() && line == wanted[next])
            ++next;
    EXPECT_EQ(next, wanted.size()) << gc.GetLog();
    const double row = fList.GetRowHeight();
    EXPECT_EQ(fList.GetListBounds().height, 2 * row);
}

}   // namespace
