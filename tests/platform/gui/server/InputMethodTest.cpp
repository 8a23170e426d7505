// The input method manager of a content view over a plain delegate: what
// it composes, the ranges it gives, the keys its commits and commands type
// into the delegate's window, and the road the window server gives the
// display's input method.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/VContentView.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VFocusable.h"
#include "platform/gui/VIMEManager.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"

using namespace ovak;

namespace {

// A one-line text: ten points a character, the line at y 5, 12 high, a
// second line from position 8 on.
struct Line : IIMEManagerDelegate {
    VWindow fWindow;
    VString fText{"hello world"};
    int32_t fStart = 5, fEnd = 5;
    int fChanges = 0;
    VWindow IME_GetWindow() const override { return fWindow; }
    bool IME_GetText(VString& outText, int32_t& outStart, int32_t& outEnd) const override
    {
        outText = fText;
        outStart = fStart;
        outEnd = fEnd;
        return true;
    }
    void IME_Select(int32_t inStart, int32_t inEnd) override
    {
        fStart = inStart;
        fEnd = inEnd;
    }
    void IME_MarkedTextChanged() override { ++fChanges; }
    void IME_GetCaretCoords(int32_t inPosition, double& outX, double& outY, double& outHeight) const override
    {
        outX = 10.0 * (inPosition % 8);
        outY = inPosition < 8 ? 5 : 17;
        outHeight = 12;
    }
    int32_t IME_GetTextOffsetFromLocalPos(const VPoint& inLocal) const override { return int32_t(inLocal.x / 10); }
    bool IME_IsTextWrappable() const override { return false; }
};

struct Keys : IEventDispatcher {
    std::vector<std::string> fTyped;   // text or key code of each key-down
    bool DispatchKeyEvent(const VWindow&, VKeyEvent* inEvent) override
    {
        if (inEvent->GetSubKind() == kEventSub_KeyDown)
            fTyped.push_back(inEvent->GetKeyCode() != 0 ? "#" + std::to_string(inEvent->GetKeyCode())
                                                        : inEvent->GetText().ToStdString());
        return true;
    }
    bool DispatchMouseEvent(const VWindow&, VMouseEvent*) override { return false; }
    bool DispatchWheelEvent(const VWindow&, VWheelEvent*) override { return false; }
};

class InputMethodTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Reset();
        server.SetEventDispatcher(&keys);
        window = VWindowMgr::Get().CreateWindow({100, 200, 300, 100}, VString("w"));
        server.Show(window);
        line.fWindow = window;
        ime = &window.GetContentView()->GetIMEManager();
    }
    void TearDown() override { server.Reset(); }

    VWindowServer& server = VWindowServer::Get();
    Keys keys;
    Line line;
    VWindow window;
    VIMEManager* ime = nullptr;
};

TEST_F(InputMethodTest, MarkedTextTakesThePlaceOfTheSelectionOrOfTheRangeGiven)
{
    // Without a delegate the window has no client: committed text is typed.
    EXPECT_EQ(server.GetTextInputClient(window), nullptr);
    EXPECT_FALSE(server.PostMarkedText(VString("x"), 1, window));
    server.PostCommittedText(VString("ab"), window);
    EXPECT_EQ(keys.fTyped, (std::vector<std::string>{"a", "b"}));
    keys.fTyped.clear();

    ime->SetDelegate(&line);
    ASSERT_EQ(server.GetTextInputClient(window), ime);
    // A composition over a given range selects it first.
    ime->setMarkedText(VString("XY"), VTextRange{5, 0}, VTextRange{0, 5});
    EXPECT_EQ(line.fStart, 0);
    EXPECT_EQ(line.fEnd, 5);
    EXPECT_EQ(ime->markedRange(), (VTextRange{0, 2}));
    VString composed;
    int32_t start = -1;
    ASSERT_TRUE(ime->GetComposedText(composed, start));
    EXPECT_EQ(composed.ToStdString(), "XY world");
    EXPECT_EQ(start, 0);
    // The selection inside the marked text is clipped to it.
    EXPECT_EQ(ime->selectedRange(), (VTextRange{2, 0}));
    // The next change replaces the marked text, not the range given.
    ime->setMarkedText(VString("XYZ"), VTextRange{1, 1}, VTextRange{6, 5});
    EXPECT_EQ(line.fStart, 0);
    EXPECT_EQ(ime->selectedRange(), (VTextRange{1, 1}));
    VTextRange actual;
    EXPECT_EQ(ime->attributedSubstringForProposedRange({2, 3}, &actual).ToStdString(), "Z w");
    EXPECT_EQ(ime->attributedSubstringForProposedRange({20, 3}, &actual).ToStdString(), "");
    EXPECT_TRUE(actual.IsNotFound());
    EXPECT_TRUE(keys.fTyped.empty());

    // Switched off, the composition ends and nothing more composes.
    const int changes = line.fChanges;
    ime->DisableIME();
    EXPECT_FALSE(ime->hasMarkedText());
    EXPECT_EQ(line.fChanges, changes + 1);
    ime->setMarkedText(VString("Q"), VTextRange{}, VTextRange{});
    EXPECT_FALSE(ime->hasMarkedText());
    ime->EnableIME();

    // Another delegate ends a composition without typing it.
    ime->setMarkedText(VString("Q"), VTextRange{}, VTextRange{});
    Line other;
    other.fWindow = window;
    ime->SetDelegate(&other);
    EXPECT_FALSE(ime->hasMarkedText());
    EXPECT_EQ(line.fChanges, changes + 2);
    EXPECT_TRUE(keys.fTyped.empty());
    ime->SetDelegate(nullptr);
}

TEST_F(InputMethodTest, CommitsAndCommandsAreTypedIntoTheDelegatesWindow)
{
    ime->SetDelegate(&line);
    ASSERT_TRUE(server.PostMarkedText(VString("ka"), 2, window));
    // A character outside the basic plane stays one key.
    server.PostCommittedText(VString("\xE3\x81\x8B\xF0\x9F\x98\x80"), window);
    EXPECT_FALSE(ime->hasMarkedText());
    ime->setMarkedText(VString("zz"), VTextRange{}, VTextRange{});
    ime->unmarkText();                              // typed as it stands
    ime->insertText(VString(), VTextRange{2, 3});   // a deletion of the range
    EXPECT_EQ(line.fStart, 2);
    EXPECT_EQ(line.fEnd, 5);
    ime->insertText(VString(), VTextRange{2, 0});   // an empty range deletes nothing
    EXPECT_EQ(keys.fTyped, (std::vector<std::string>{"\xE3\x81\x8B", "\xF0\x9F\x98\x80", "z", "z", "#51"}));
    keys.fTyped.clear();

    const struct {
        const char* fCommand;
        const char* fKey;
    } cases[] = {
        {"insertNewline", "#36"},  {"insertTab", "#48"}, {"deleteBackward", "#51"},
        {"deleteForward", "#117"}, {"moveLeft", "#123"}, {"moveRight", "#124"},
        {"moveUp", "#126"},        {"moveDown", "#125"}, {"cancelOperation", "#53"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fCommand);
        keys.fTyped.clear();
        EXPECT_TRUE(ime->doCommandBySelector(VString(c.fCommand)));
        EXPECT_EQ(keys.fTyped, (std::vector<std::string>{c.fKey}));
    }
    keys.fTyped.clear();
    EXPECT_FALSE(ime->doCommandBySelector(VString("insertNewline:")));
    EXPECT_FALSE(ime->doCommandBySelector(VString("moveleft")));
    EXPECT_TRUE(keys.fTyped.empty());
    ime->SetDelegate(nullptr);
}

TEST_F(InputMethodTest, RectanglesAndPointsAreOnTheScreen)
{
    ime->SetDelegate(&line);
    VTextRange actual;
    // The caret of position 2, in the window at (100, 200).
    EXPECT_EQ(ime->firstRectForCharacterRange({2, 0}, &actual), (VRect{120, 205, 0, 12}));
    EXPECT_EQ(ime->firstRectForCharacterRange({2, 3}, &actual), (VRect{120, 205, 30, 12}));
    EXPECT_EQ(actual, (VTextRange{2, 3}));
    // A range onto the next line gives its first line's start only.
    EXPECT_EQ(ime->firstRectForCharacterRange({6, 4}, &actual), (VRect{160, 205, 0, 12}));
    // Clipped to the text; none past its end.
    (void)ime->firstRectForCharacterRange({9, 50}, &actual);
    EXPECT_EQ(actual, (VTextRange{9, 2}));
    EXPECT_EQ(ime->firstRectForCharacterRange({12, 1}, &actual), VRect{});
    EXPECT_TRUE(actual.IsNotFound());
    EXPECT_EQ(ime->characterIndexForPoint({135, 210}), 3);
    ime->SetDelegate(nullptr);
    EXPECT_EQ(ime->characterIndexForPoint({135, 210}), VTextRange::kNotFound);
    EXPECT_EQ(ime->firstRectForCharacterRange({2, 0}, &actual), VRect{});
}

}   // namespace
