// The drop-down list window: items, the current item, keys and clicks,
// the scripted answer when shown (a pop-up window of the display when
// one shows it), and the drawing of the open list.
#include "platform/gui/VDropDown.h"

#include <algorithm>

#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VPopUpList.h"
#include "platform/gui/VWindow.h"

namespace ovak {

namespace {

// Takes a list of texts from opening to one outcome. Show opens it, and the choice then comes from
// the pop-up tracker, from a scripted answer, or from later keys and clicks if the list stays
// open. These paths end in Select or Cancel, which close the list and tell the listener. They
// share fCurrent, the index that the keys move, Draw highlights and Return chooses, with -1 for
// none.
constexpr uint16_t kCode_Return = 36, kCode_Enter = 76, kCode_Escape = 53, kCode_Up = 126, kCode_Down = 125,
                   kCode_Home = 115, kCode_End = 119;
constexpr double kRowInset = 4;

// While this is null TrackPopUpList returns false, and Show goes on to the scripted answers.
VPopUpListTracker sPopUpListTracker = nullptr;

}   // namespace

void SetPopUpListTracker(VPopUpListTracker inTracker) { sPopUpListTracker = inTracker; }

bool TrackPopUpList(const VWindow& inWindow, const VRect& inAnchor, const std::vector<VPopUpListItem>& inItems,
                    int32_t inCurrent, int32_t& outChosen)
{
    // Set before the tests, so the caller reads -1 even when no tracker runs.
    outChosen = -1;
    return sPopUpListTracker != nullptr && !inWindow.IsNull() &&
           sPopUpListTracker(inWindow, inAnchor, inItems, inCurrent, outChosen);
}

VDropDown::VDropDown(IDropDownListener* inListener, const std::vector<VString>& inItems, const VString& inCurrent,
                     const VRect& inBounds, bool inListMode, bool /*inFlag*/)
    : fListener(inListener), fItems(inItems), fBounds(inBounds), fListMode(inListMode)
{
    SetCurrentValue(inCurrent);
}

VDropDown::~VDropDown() = default;

void VDropDown::SetFont(VFont* inFont) { fFont = inFont; }

void VDropDown::SetCurrentValue(const VString& inText)
{
    // Cleared first, so a text that matches nothing leaves no current item; among equal items the
    // first wins.
    fCurrent = -1;
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].EqualToString(inText, false)) {
            fCurrent = int32_t(i);
            return;
        }
}

void VDropDown::SetValueList(const std::vector<VString>& inItems)
{
    // A copy, because the next line replaces the items the text comes from.
    const VString current = fCurrent >= 0 && size_t(fCurrent) < fItems.size() ? fItems[size_t(fCurrent)] : VString();
    fItems = inItems;
    SetCurrentValue(current);
}

bool VDropDown::Show(const VPoint& inGlobal, int32_t inCurrentIndex, VView* /*inView*/)
{
    if (fDropped)
        return false;
    // An index outside the items, such as the default -1, keeps the current item instead of
    // clearing it.
    if (inCurrentIndex >= 0 && size_t(inCurrentIndex) < fItems.size())
        fCurrent = inCurrentIndex;
    fShownAt = inGlobal;
    // Must come before the tracker and the script: Select and Cancel clear the flag, and setting
    // it after them would leave an answered list marked as open.
    fDropped = true;
    // On a display the list is a real pop-up window that takes the mouse
    // and the keys until the user chooses or cancels.
    const VWindow parent = fListener != nullptr ? fListener->IDDL_GetParentWindow() : VWindow();
    if (!parent.IsNull()) {
        std::vector<VPopUpListItem> lines(fItems.size());
        for (size_t i = 0; i < fItems.size(); ++i)
            lines[i].fTitle = fItems[i];
        // fBounds is global but the anchor is passed in the parent's local coordinates; only the
        // origin needs converting.
        const VPoint origin = parent.GlobalToLocal({fBounds.x, fBounds.y});
        int32_t chosen = -1;
        if (TrackPopUpList(parent, VRect{origin.x, origin.y, fBounds.width, fBounds.height}, lines, fCurrent, chosen)) {
            Select(chosen);   // -1 cancels
            return true;
        }
    }
    // No user headless: the script answers, or the list waits open.
    VScriptedQuestion question;
    question.fKind = EQuestionKind::kMenu;
    question.fTitle = VString("drop-down list");
    question.fChoices = fItems;
    const VScriptedAnswer answer = VScriptedAnswers::Get().Ask(question);
    VScriptedQuestion asked;
    // The flag on the last question, not the answer itself, tells whether a script replied.
    // Without a scripted reply the answer is ignored and the list stays open.
    const bool scripted = VScriptedAnswers::Get().GetLastQuestion(asked) && asked.fScripted;
    if (!scripted)
        return true;
    if (answer.fCancel) {
        Cancel();
        return true;
    }
    // Stays -1 when no item has the answered title, which Select turns into a cancel.
    int32_t index = -1;
    switch (answer.fMenuChoice) {
        case VScriptedAnswer::EMenuChoice::kIndex:
            index = answer.fIndex;
            break;
        case VScriptedAnswer::EMenuChoice::kTitle:
        case VScriptedAnswer::EMenuChoice::kCommand:
            // The test on index ends the search at the first match, so repeated titles give the
            // lowest index.
            for (size_t i = 0; i < fItems.size() && index < 0; ++i)
                if (fItems[i].EqualToStringRaw(answer.fText))
                    index = int32_t(i);
            break;
    }
    Select(index);
    return true;
}

void VDropDown::OnUpArrow()
{
    if (fItems.empty())
        return;
    // Stops at the top without wrapping; with no current item, -1, it goes to the first.
    fCurrent = fCurrent <= 0 ? 0 : fCurrent - 1;
}

void VDropDown::OnDownArrow()
{
    if (fItems.empty())
        return;
    // Stops at the last item: with 3 items and 2 current, min(3, 2) stays 2. From -1 it goes to 0.
    fCurrent = std::min(fCurrent + 1, int32_t(fItems.size()) - 1);
}

void VDropDown::Select(int32_t inIndex)
{
    if (inIndex < 0 || size_t(inIndex) >= fItems.size()) {
        Cancel();
        return;
    }
    fCurrent = inIndex;
    // Closes before the call, so the listener already finds the list closed and may show it again.
    Close();
    if (fListener != nullptr)
        fListener->IDDL_Select(inIndex);   // the listener may destroy the list at idle, never here
}

void VDropDown::Cancel()
{
    Close();
    if (fListener != nullptr)
        fListener->IDDL_Cancel();
}

// False leaves the key to the owner. That includes a movement key that changes nothing, such as Up
// on the first item, and Return or Escape while the list is closed.
bool VDropDown::HandleKey(uint16_t inKeyCode, const VString& inText)
{
    // Text of any other length gives 0, which the later test against a space turns away.
    const UniChar c = inText.GetLength() == 1 ? inText[0] : 0;
    const int32_t before = fCurrent;
    if (inKeyCode == kCode_Up) {
        OnUpArrow();
        return fCurrent != before;
    }
    if (inKeyCode == kCode_Down) {
        OnDownArrow();
        return fCurrent != before;
    }
    if (inKeyCode == kCode_Home || inKeyCode == kCode_End) {
        if (!fItems.empty())
            fCurrent = inKeyCode == kCode_Home ? 0 : int32_t(fItems.size()) - 1;
        return fCurrent != before;
    }
    // The characters count as well as the key codes, so a return or code 3 confirms whatever key
    // code comes with it.
    if (inKeyCode == kCode_Return || inKeyCode == kCode_Enter || c == '\r' || c == 3) {
        if (!fDropped)
            return false;
        if (fCurrent >= 0)
            Select(fCurrent);
        else
            Cancel();
        return true;
    }
    if (inKeyCode == kCode_Escape || c == 0x1B) {
        if (!fDropped)
            return false;
        Cancel();
        return true;
    }
    if (c <= ' ' || fItems.empty())
        return false;
    // The next item after the current one that begins with the letter.
    const int32_t count = int32_t(fItems.size());
    // Starts after the current item, wraps, and tries the current one last. With 4 items and 2
    // current the order is 3, 0, 1, 2; with none current it is 0 to 3. A match on the current item
    // alone returns false, as nothing moved.
    for (int32_t step = 1; step <= count; ++step) {
        const int32_t i = (std::max(fCurrent, int32_t(-1)) + step + count) % count;
        if (fItems[size_t(i)].BeginsWith(inText, false)) {
            fCurrent = i;
            return fCurrent != before;
        }
    }
    return false;
}

double VDropDown::GetRowHeight() const
{
    // Without a font the size counts as 12, so rows are 18 high; a size of 8 would give 14 and is
    // raised to 16.
    const double size = fFont ? fFont->GetPixelSize() : 12;
    return std::max(16.0, size + 6);
}

VRect VDropDown::GetListBounds() const
{
    return VRect{fBounds.x, fBounds.y + fBounds.height, std::max(fBounds.width, 40.0),
                 GetRowHeight() * double(fItems.size())};
}

int32_t VDropDown::GetItemAt(const VPoint& inGlobal) const
{
    const VRect list = GetListBounds();
    // The left and top edges belong to the list, the right and bottom edges do not, so a point on
    // the bottom edge gives no item.
    if (!fDropped || inGlobal.x < list.x || inGlobal.x >= list.x + list.width || inGlobal.y < list.y ||
        inGlobal.y >= list.y + list.height)
        return -1;
    // With rows 18 high, a point 40 below the list's top gives 40 / 18, cut to index 2.
    const int32_t index = int32_t((inGlobal.y - list.y) / GetRowHeight());
    return index >= 0 && size_t(index) < fItems.size() ? index : -1;
}

void VDropDown::HandleClick(const VPoint& inGlobal)
{
    if (!fDropped)
        return;
    const int32_t index = GetItemAt(inGlobal);
    if (index >= 0)
        Select(index);
    else
        Cancel();
}

void VDropDown::Draw(VGraphicContext& ioContext) const
{
    const VRect list = GetListBounds();
    const VRect local{0, 0, list.width, list.height};
    const double row = GetRowHeight();
    ioContext.SaveContext();
    ioContext.SetFillColor(VColor(255, 255, 255, 255));
    ioContext.FillRect(local);
    ioContext.SetLineColor(VColor(128, 128, 128, 255));
    ioContext.FrameRect(local);
    VRefPtr<VFont> font = fFont;
    // Only a local fallback: fFont stays null, so the row height still comes from the default
    // size. AdoptRef takes over the reference that RetainStdFont hands out.
    if (!font)
        font = AdoptRef(VFontMgr::RetainStdFont(2));
    ioContext.SetFont(font.Get());
    const AlignStyle align = fAlignment == 2 ? AL_RIGHT : fAlignment == 1 ? AL_CENTER : AL_LEFT;
    for (size_t i = 0; i < fItems.size(); ++i) {
        const VRect box{0, row * double(i), list.width, row};
        const bool current = int32_t(i) == fCurrent;
        // Filled before the text is drawn, or the highlight would cover it.
        if (current) {
            ioContext.SetFillColor(VColor(56, 117, 215, 255));
            ioContext.FillRect(box);
        }
        ioContext.SetTextColor(current ? VColor(255, 255, 255, 255) : fTextColor);
        ioContext.DrawTextBox(fItems[i], box.Inset(kRowInset, 0), align, false, AL_CENTER);
    }
    (void)ioContext.RestoreContext();
}

}   // namespace ovak
