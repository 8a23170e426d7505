// The test driver of the headless graphical layer: it plays a user. Every
// call becomes what a window system would produce: mouse, key and wheel
// events posted on the window server's road, presses on menu titles with
// scripted choices, scripted answers for alerts, file dialogs, the colour
// panel and print dialogs, and ticks of its own clock with idle time.
// Nothing calls an application's handler directly.
// Thread rule: main task only (tests).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/core/VString.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindow.h"

namespace ovak {

class VGuiDriver {
public:
    // Installs its own tick clock (starting at inStartTicks) and empties the
    // scripted answers, the idle registry and the menu services.
    explicit VGuiDriver(uint32_t inStartTicks = 1000);
    ~VGuiDriver();
    VGuiDriver(const VGuiDriver&) = delete;
    VGuiDriver& operator=(const VGuiDriver&) = delete;

    VManualTickClock& GetClock() { return fClock; }
    uint32_t GetTicks() const { return fClock.Get(); }

    // Mouse, at a point of the window's content (local coordinates); the
    // answers say whether the dispatcher handled the events. A click is a
    // press and a release one tick apart; a double click is two clicks
    // inGapTicks apart.
    bool Click(const VWindow& inWindow, const VPoint& inLocal, uint32_t inModifiers = 0);
    bool DoubleClick(const VWindow& inWindow, const VPoint& inLocal, uint32_t inModifiers = 0, uint32_t inGapTicks = 5);
    bool MouseDown(const VWindow& inWindow, const VPoint& inLocal, uint32_t inModifiers = 0);
    bool MouseUp(const VWindow& inWindow, const VPoint& inLocal, uint32_t inModifiers = 0);
    // The mouse moved to a point with no button down.
    bool MouseMove(const VWindow& inWindow, const VPoint& inLocal, uint32_t inModifiers = 0);
    // Press at inFrom, move the held mouse to inTo in inSteps equal steps,
    // one tick and one idle turn each (trackers read the mouse then), release.
    bool Drag(const VWindow& inWindow, const VPoint& inFrom, const VPoint& inTo, int inSteps = 4,
              uint32_t inModifiers = 0);
    bool Wheel(const VWindow& inWindow, const VPoint& inLocal, double inDeltaX, double inDeltaY);

    // Keys, to the key window (or inWindow). Type sends each character as a
    // key press and release; Key sends one key by code with its modifiers.
    bool Type(const VString& inText, const VWindow& inWindow = {});
    bool Key(uint16_t inKeyCode, uint32_t inModifiers = 0, const VString& inText = VString(),
             const VWindow& inWindow = {});

    // Presses the title of the installed menu bar's menu inPath[0] and
    // chooses down the path by titles (submenus in turn). False when the bar,
    // the menu or an item is missing or disabled (the menu is then cancelled).
    bool ChooseMenuItem(std::initializer_list<const char*> inPath);
    bool ChooseMenuItem(const std::vector<VString>& inPath);

    // The next answers, queued in order.
    void AnswerNextMenuItem(const VString& inTitle);
    void AnswerNextMenuIndex(int32_t inIndex);
    void AnswerNextAlert(int32_t inButton);
    void AnswerNextOpenFile(const VString& inPath, int32_t inFilter = 0);
    void AnswerNextSaveFile(const VString& inPath, int32_t inFilter = 0);
    void AnswerNextFolder(const VString& inPath);
    void AnswerNextColor(const VColor& inColor);
    void AnswerNextPrint(const std::map<std::string, VString>& inFields = {});
    void AnswerNextPageSetup(const std::map<std::string, VString>& inFields = {});
    void CancelNext(EQuestionKind inKind);

    // The questions asked so far, and the answers not used yet.
    std::vector<VScriptedQuestion> GetQuestions() const;
    size_t GetPendingAnswers() const;

    // Advances the clock one tick at a time, with an idle turn after each.
    void Idle(uint32_t inTicks);

private:
    static VPoint _Global(const VWindow& inWindow, const VPoint& inLocal);

    VManualTickClock fClock;
};

}  // namespace ovak
