// The test driver: user actions turned into events on the window server's
// road, menu-title presses, scripted answers and clock ticks.
#include "tests/support/VGuiDriver.h"

#include "platform/gui/VEvent.h"
#include "platform/gui/VIdleable.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VWindowServer.h"

namespace ovak {

// The answer queue and the idle registry are reached through static calls, not held by the driver,
// so what an earlier test left there would reach this one. A second driver made while one is in
// use empties the first one's answers too.
VGuiDriver::VGuiDriver(uint32_t inStartTicks) : fClock(inStartTicks)
{
    VScriptedAnswers::Get().Reset();
    VIdleManager::Reset();
}

VGuiDriver::~VGuiDriver()
{
    VScriptedAnswers::Get().Reset();
    VIdleManager::Reset();
    // A test may end between a press and its release; the button is let go where the mouse stands,
    // so that the next test doesn't start with it held.
    VWindowServer::Get().SetMouse(VWindowServer::Get().GetMousePosition(), false);
}

// Adds the content's origin: with content at (100, 50), local (10, 5) becomes (110, 55). The
// rectangle is read again for each event, so a window that moved between press and release is
// followed.
VPoint VGuiDriver::_Global(const VWindow& inWindow, const VPoint& inLocal)
{
    VRect content = inWindow.GetContentRect();
    return VPoint{content.x + inLocal.x, content.y + inLocal.y};
}

// Posts without moving the clock: a MouseUp called right after carries no added tick, unlike in
// Click.
bool VGuiDriver::MouseDown(const VWindow& inWindow, const VPoint& inLocal, uint32_t inModifiers)
{
    return VWindowServer::Get().PostMouse(kEventSub_MouseDown, _Global(inWindow, inLocal), inModifiers, inWindow);
}

bool VGuiDriver::MouseUp(const VWindow& inWindow, const VPoint& inLocal, uint32_t inModifiers)
{
    return VWindowServer::Get().PostMouse(kEventSub_MouseUp, _Global(inWindow, inLocal), inModifiers, inWindow);
}

bool VGuiDriver::MouseMove(const VWindow& inWindow, const VPoint& inLocal, uint32_t inModifiers)
{
    return VWindowServer::Get().PostMouse(kEventSub_MouseMoved, _Global(inWindow, inLocal), inModifiers, inWindow);
}

bool VGuiDriver::Click(const VWindow& inWindow, const VPoint& inLocal, uint32_t inModifiers)
{
    // Both results are kept in variables because joining the calls with || would skip the release
    // once the press was handled.
    bool down = MouseDown(inWindow, inLocal, inModifiers);
    fClock.Advance(1);
    bool up = MouseUp(inWindow, inLocal, inModifiers);
    return down || up;
}

bool VGuiDriver::DoubleClick(const VWindow& inWindow, const VPoint& inLocal, uint32_t inModifiers,
                             uint32_t inGapTicks)
{
    // With the default gap and a clock at 1000, the press and release fall at 1000 and 1001, then
    // at 1006 and 1007. The gap thus runs from release to press, and the two presses are six ticks
    // apart.
    bool first = Click(inWindow, inLocal, inModifiers);
    fClock.Advance(inGapTicks);
    bool second = Click(inWindow, inLocal, inModifiers);
    return first || second;
}

bool VGuiDriver::Drag(const VWindow& inWindow, const VPoint& inFrom, const VPoint& inTo, int inSteps,
                      uint32_t inModifiers)
{
    bool handled = MouseDown(inWindow, inFrom, inModifiers);
    // Zero or negative steps count as one, which also keeps the division below from dividing by
    // zero.
    const int steps = inSteps < 1 ? 1 : inSteps;
    for (int i = 1; i <= steps; ++i) {
        // Each point is reckoned from inFrom, so rounding doesn't add up: x from 10 to 50 in four
        // steps gives 20, 30, 40, 50.
        VPoint local{inFrom.x + (inTo.x - inFrom.x) * i / steps, inFrom.y + (inTo.y - inFrom.y) * i / steps};
        // This sets the mouse's state and posts no moved event. It must come before Idle, whose
        // turn is when the new position is read.
        VWindowServer::Get().SetMouse(_Global(inWindow, local), true);
        Idle(1);
    }
    // MouseUp stands first so that the release is posted even when the press was handled.
    return MouseUp(inWindow, inTo, inModifiers) || handled;
}

bool VGuiDriver::Wheel(const VWindow& inWindow, const VPoint& inLocal, double inDeltaX, double inDeltaY)
{
    return VWindowServer::Get().PostWheel(_Global(inWindow, inLocal), inDeltaX, inDeltaY, inWindow);
}

bool VGuiDriver::Type(const VString& inText, const VWindow& inWindow)
{
    bool handled = false;
    // Press and release of a character share one tick, and the clock moves after them: "abc" takes
    // three ticks. Empty text posts nothing and returns false.
    for (VIndex i = 0; i < inText.GetLength(); ++i) {
        VString one(inText[i]);
        handled |= VWindowServer::Get().PostKey(kEventSub_KeyDown, one, 0, kModifier_TextInput, inWindow);
        (void)VWindowServer::Get().PostKey(kEventSub_KeyUp, one, 0, kModifier_TextInput, inWindow);
        fClock.Advance(1);
    }
    return handled;
}

bool VGuiDriver::Key(uint16_t inKeyCode, uint32_t inModifiers, const VString& inText, const VWindow& inWindow)
{
    bool handled = VWindowServer::Get().PostKey(kEventSub_KeyDown, inText, inKeyCode, inModifiers, inWindow);
    fClock.Advance(1);
    (void)VWindowServer::Get().PostKey(kEventSub_KeyUp, inText, inKeyCode, inModifiers, inWindow);
    return handled;
}

bool VGuiDriver::ChooseMenuItem(std::initializer_list<const char*> inPath)
{
    std::vector<VString> path;
    for (const char* step : inPath)
        path.emplace_back(step);
    return ChooseMenuItem(path);
}

bool VGuiDriver::ChooseMenuItem(const std::vector<VString>& inPath)
{
    // A path needs a menu title and at least one item; a lone title presses nothing.
    if (inPath.size() < 2)
        return false;
    VRefPtr<VMenuBar> bar = AdoptRef(VMenuBar::GetInstalled());
    if (!bar)
        return false;
    size_t index = 0;
    // Titles must match exactly, and the first of two equal ones is taken.
    while (index < bar->GetCount() && bar->GetMenu(index)->GetTitle().ToStdString() != inPath[0].ToStdString())
        ++index;
    if (index == bar->GetCount())
        return false;
    // The steps go before any answer queued earlier: those are for what
    // the chosen command itself may ask.
    std::vector<VScriptedAnswer> steps;
    // Element 0 was used to find the menu, so {"File", "Export", "PDF"} queues two steps, "Export"
    // then "PDF".
    for (size_t i = 1; i < inPath.size(); ++i)
        steps.push_back(VScriptedAnswer::MenuItemTitled(inPath[i]));
    VScriptedAnswers::Get().PushFront(steps);
    bool chosen = bar->TrackMenu(index) != nullptr;
    // A path that ended early (a missing item) leaves its later steps at
    // the front; they belong to this call only.
    if (!chosen)
        (void)VScriptedAnswers::Get().DropFront(EQuestionKind::kMenu, steps.size());
    return chosen;
}

void VGuiDriver::AnswerNextMenuItem(const VString& inTitle)
{
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemTitled(inTitle));
}

void VGuiDriver::AnswerNextMenuIndex(int32_t inIndex) { VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(inIndex)); }

void VGuiDriver::AnswerNextAlert(int32_t inButton) { VScriptedAnswers::Get().Push(VScriptedAnswer::Button(inButton)); }

void VGuiDriver::AnswerNextOpenFile(const VString& inPath, int32_t inFilter)
{
    VScriptedAnswer answer = VScriptedAnswer::Path(EQuestionKind::kFileOpen, inPath);
    // The filter travels in fIndex beside the path, and has to be set before the push.
    answer.fIndex = inFilter;
    VScriptedAnswers::Get().Push(answer);
}

void VGuiDriver::AnswerNextSaveFile(const VString& inPath, int32_t inFilter)
{
    VScriptedAnswer answer = VScriptedAnswer::Path(EQuestionKind::kFileSave, inPath);
    answer.fIndex = inFilter;
    VScriptedAnswers::Get().Push(answer);
}

void VGuiDriver::AnswerNextFolder(const VString& inPath)
{
    VScriptedAnswers::Get().Push(VScriptedAnswer::Path(EQuestionKind::kFolder, inPath));
}

void VGuiDriver::AnswerNextColor(const VColor& inColor) { VScriptedAnswers::Get().Push(VScriptedAnswer::Color(inColor)); }

void VGuiDriver::AnswerNextPrint(const std::map<std::string, VString>& inFields)
{
    VScriptedAnswers::Get().Push(VScriptedAnswer::Fields(EQuestionKind::kPrint, inFields));
}

void VGuiDriver::AnswerNextPageSetup(const std::map<std::string, VString>& inFields)
{
    VScriptedAnswers::Get().Push(VScriptedAnswer::Fields(EQuestionKind::kPageSetup, inFields));
}

void VGuiDriver::CancelNext(EQuestionKind inKind) { VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(inKind)); }

std::vector<VScriptedQuestion> VGuiDriver::GetQuestions() const { return VScriptedAnswers::Get().GetQuestions(); }

size_t VGuiDriver::GetPendingAnswers() const { return VScriptedAnswers::Get().GetPendingCount(); }

void VGuiDriver::Idle(uint32_t inTicks)
{
    for (uint32_t i = 0; i < inTicks; ++i) {
        // The clock moves first, so Idle(3) from 1000 runs idle work at 1001, 1002 and 1003. One
        // jump of three ticks would give a single turn.
        fClock.Advance(1);
        VIdleManager::RunIdle();
    }
}

}  // namespace ovak
