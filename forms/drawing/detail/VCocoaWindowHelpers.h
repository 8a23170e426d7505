// The window factory of the application: every window (form windows,
// dialogs, palettes, the toolbar, pop-up windows) is made here from its
// kind, level and option flags with the class, style bits and backend
// level its kind asks for, registered with the window registry and given a
// delegate (`V8ZNSWindowDelegate`) that turns what happens to the window
// into calls of the window manager: key, main and activation changes,
// modal sessions of modal windows, the close box as the "CLOS" command,
// size limits from the form, the zoom frame, windows kept below the
// toolbar. Windows are made on the main task; another task posts a
// `VCreateCocoaWindowMessage` there and waits.
// Thread rule: main task and cooperative processes (one at a time).
#pragma once

#include <cstdint>

#include "opening/windows/V8ZWindowManager.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/VWindow.h"
#include "platform/ipc/VMessage.h"

// Option flags of the factory.
enum : uint32_t {
    kCocoaWindow_KeepOnScreen = 0x1,
    kCocoaWindow_ShowAndSelect = 0x2,
    kCocoaWindow_CloseBox = 0x4,
    kCocoaWindow_Textured = 0x10,
    kCocoaWindow_Borderless = 0x200,
    kCocoaWindow_FullScreenPrimary = 0x400,
    kCocoaWindow_TexturedToo = 0x800,
    kCocoaWindow_AlertAnimation = 0x20000,
};

// The class, style bits and backend level of a kind at a computed level;
// false when that combination makes no window.
struct VCocoaWindowClass {
    bool fPanel = false;
    uint32_t fStyle = 0;
    int32_t fBackendLevel = 0;
};

namespace VCocoaWindowHelpers {

// inRect: the content rectangle (global, top-left origin). The null window
// when the kind and level make no window (nothing is registered then).
ovak::VWindow NewWindow(const ovak::VRect& inRect, const ovak::VString& inTitle, int16_t inKind,
                        ovak::WindowLevel inLevel, const ovak::VWindow& inParent, uint32_t inFlags, int32_t inProcess);
// The row of the factory's table for a computed level.
bool GetWindowClass(ovak::WindowLevel inLevel, int16_t inKind, uint32_t inFlags, bool inHasParent,
                    VCocoaWindowClass& outClass);
// The screen (window server index) the rectangle mostly lies on; -1 when
// it meets no screen.
int32_t NSScreenFromQ2DCoords(const ovak::VRect& inGlobal);
// The window of the application's current modal session (the last begun),
// or the null window.
ovak::VWindow GetModalWindow();
// The number of the left mouse-down being handled (0 outside one): a
// window made main by it records it.
void SetCurrentMouseDownNumber(uint32_t inNumber);
uint32_t GetCurrentMouseDownNumber();
// Installs NewWindow as the registry's window factory (idempotent).
void Install();

}   // namespace VCocoaWindowHelpers

// Holds the window's screen updates until its next flush.
void MAC_WindowDisableScreenUpdatesUntilFlush(const ovak::VWindow& inWindow);

// A window creation asked of the main task.
class VCreateCocoaWindowMessage : public ovak::VMessage {
public:
    VCreateCocoaWindowMessage(const ovak::VRect& inRect, const ovak::VString& inTitle, int16_t inKind,
                              ovak::WindowLevel inLevel, const ovak::VWindow& inParent, uint32_t inFlags,
                              int32_t inProcess);
    ~VCreateCocoaWindowMessage() override;
    const ovak::VWindow& GetWindow() const { return fWindow; }

protected:
    void DoExecute() override;

private:
    ovak::VRect fRect;
    ovak::VString fTitle;
    int16_t fKind;
    ovak::WindowLevel fLevel;
    ovak::VWindow fParent;
    uint32_t fFlags;
    int32_t fProcess;
    ovak::VWindow fWindow;
};

// The delegate of one window made by the factory.
class V8ZNSWindowDelegate : public ovak::IWindowDelegate {
public:
    V8ZNSWindowDelegate() = default;

    bool HasModalSession() const { return fModalSession; }
    // The number of the left mouse-down that made the window main; 0 when
    // it became main otherwise.
    uint32_t didBecomeMainEventNumber() const { return fDidBecomeMainEventNumber; }
    bool windowBeingResizedByUser() const
    {
        return fGotWindowWillResize || fGotWillStartLiveResize || fGotWillEnterFullScreen || fGotWillExitFullScreen;
    }
    // The toolbar slide-back waits this many ticks after the mouse-up.
    static constexpr uint32_t kSlideBackTicks = 6;

    void WindowDidBecomeKey(const ovak::VWindow& inWindow) override;
    void WindowDidResignKey(const ovak::VWindow& inWindow) override;
    void WindowDidBecomeMain(const ovak::VWindow& inWindow) override;
    void WindowDidResignMain(const ovak::VWindow& inWindow) override;
    void WindowWillBeginSheet(const ovak::VWindow& inWindow) override;
    void WindowDidEndSheet(const ovak::VWindow& inWindow) override;
    bool WindowShouldClose(const ovak::VWindow& inWindow) override;
    void WindowWillClose(const ovak::VWindow& inWindow) override;
    void WindowWillStartLiveResize(const ovak::VWindow& inWindow) override;
    void WindowDidEndLiveResize(const ovak::VWindow& inWindow) override;
    void WindowWillResize(const ovak::VWindow& inWindow, double& ioWidth, double& ioHeight) override;
    void WindowDidResize(const ovak::VWindow& inWindow) override;
    void WindowWillMove(const ovak::VWindow& inWindow) override;
    void WindowDidEndUserDrag(const ovak::VWindow& inWindow) override;
    ovak::VRect WindowWillUseStandardFrame(const ovak::VWindow& inWindow, const ovak::VRect& inDefault) override;
    void WindowDidChangeBackingProperties(const ovak::VWindow& inWindow, double inOldScale) override;
    void WindowWillEnterFullScreen(const ovak::VWindow& inWindow) override;
    void WindowDidEnterFullScreen(const ovak::VWindow& inWindow) override;
    void WindowWillExitFullScreen(const ovak::VWindow& inWindow) override;
    void WindowDidExitFullScreen(const ovak::VWindow& inWindow) override;
    bool WindowCanBecomeMainOrKey(const ovak::VWindow& inWindow) override;
    bool WindowCanBecomeMain(const ovak::VWindow& inWindow) override;
    bool WindowCanBecomeKey(const ovak::VWindow& inWindow) override;
    bool WindowCanMiniaturize(const ovak::VWindow& inWindow) override;

private:
    void EndModalSession();

    bool fModalSession = false;
    bool fGotWindowWillResize = false;
    bool fGotWillStartLiveResize = false;
    bool fGotWillEnterFullScreen = false;
    bool fGotWillExitFullScreen = false;
    bool fWatchingToolbar = false;   // a move or live resize under way near the toolbar
    uint32_t fDidBecomeMainEventNumber = 0;
};
