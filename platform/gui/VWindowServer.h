// The headless window server: the screens with their working areas, the
// front-to-back list of platform windows, the key (focus) and main
// windows, the mouse, and the road of synthetic events (input builds a
// toolbox event with the tick clock's time and hands it to the installed
// dispatcher, as a real window system would). One listener (the
// application's window manager) hears focus, activation and closing.
// Under it a window backend (VWindowBackend.h) keeps each window's pixels
// and dirty region and redraws that region through the window's views.
// Thread rule: main task and cooperative processes (one at a time); no lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/gui/VEvent.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/VWindow.h"
#include "platform/gui/detail/VWindowBackend.h"

namespace ovak {

class IWindowServerListener {
public:
    virtual ~IWindowServerListener() = default;
    virtual void WindowDidBecomeKey(const VWindow&) {}
    virtual void WindowDidResignKey(const VWindow&) {}
    virtual void WindowDidBecomeMain(const VWindow&) {}
    virtual void WindowDidResignMain(const VWindow&) {}
    // Before the window leaves the list; it is still valid.
    virtual void WindowWillClose(const VWindow&) {}
};

class VWindowServer {
public:
    static VWindowServer& Get();
    // Closes every window and restores one 1440 × 900 screen with a
    // 22-point menu bar, no listener and no dispatcher, and a new backend
    // from MakeWindowBackend (tests start here).
    void Reset();
    IWindowBackend& GetBackend() const { return *fBackend; }

    // Screens; index 0 is the main screen.
    void SetScreens(const std::vector<VScreenInfo>& inScreens) { fScreens = inScreens; }
    size_t GetScreenCount() const { return fScreens.size(); }
    int32_t GetMainScreenIndex() const { return 0; }
    bool GetScreenWorkingArea(int32_t inIndex, VRect& outRect) const;
    bool GetScreenFrame(int32_t inIndex, VRect& outRect) const;

    // Windows. A new window is hidden and put in front of the others; its
    // content rectangle is inContent (global).
    // inAttributes (when given) are the platform attributes the window is
    // made with.
    VWindow CreateWindow(const VRect& inContent, const VString& inTitle, int32_t inType, uint32_t inOptions,
                         const VWindowAttributes* inAttributes = nullptr);
    void SetWindowAttributes(const VWindow& inWindow, const VWindowAttributes& inAttributes);
    void SetTitle(const VWindow& inWindow, const VString& inTitle);
    // Marks the window's document as holding unsaved changes, or not: the
    // display shows the title after a "*".
    void SetModified(const VWindow& inWindow, bool inModified);
    void Close(const VWindow& inWindow);
    void Show(const VWindow& inWindow);
    void ShowAsSheet(const VWindow& inWindow, const VWindow& inParent);
    void Hide(const VWindow& inWindow);
    void BringToFront(const VWindow& inWindow);   // order only
    // Front and main (when it may be main): what a click on the title does.
    void Select(const VWindow& inWindow);
    void MakeKey(const VWindow& inWindow);
    void MoveTo(const VWindow& inWindow, double inX, double inY);   // content origin
    void ResizeTo(const VWindow& inWindow, double inWidth, double inHeight);   // content size
    void CollapseAll(bool inCollapse);
    void DisableScreenUpdatesUntilFlush(const VWindow& inWindow);
    // Ends the hold on screen updates and redraws what is dirty.
    void Flush(const VWindow& inWindow);
    // The region is in local content coordinates; it is recorded as asked
    // of the platform and goes into the window's dirty region.
    void Invalidate(const VWindow& inWindow, const VRegion& inRegion);
    // What is still to be redrawn (local content coordinates).
    VRegion GetDirtyRegion(const VWindow& inWindow) const;
    // Redraws the dirty region of a visible window whose updates are not held.
    void Update(const VWindow& inWindow);
    // A round of the application's loop: the flush that ends every hold on
    // screen updates (a form swapped in its window shows whole, once), then
    // the redraw of each window.
    void UpdateAll();
    // The context drawing into the window's content (retained), or null.
    [[nodiscard]] VGraphicContext* RetainDrawingContext(const VWindow& inWindow);
    [[nodiscard]] bool SaveContentAsPNG(const VWindow& inWindow, const std::filesystem::path& inPath);
    // The window's content as the screen shows it, as a PNG file: its
    // backing image on every backend.
    [[nodiscard]] bool TakeScreenshot(const VWindow& inWindow, const std::filesystem::path& inPath)
    {
        return SaveContentAsPNG(inWindow, inPath);
    }

    // What the user does to a window's frame, through its delegate. The
    // close box asks the delegate (which may keep the window open).
    void RequestClose(const VWindow& inWindow);
    // A move or resize by the user; it ends with the next mouse-up
    // (EndUserDrag). A resize is limited by the delegate.
    void UserMoveTo(const VWindow& inWindow, double inX, double inY);
    void UserResizeTo(const VWindow& inWindow, double inWidth, double inHeight);
    void EndUserDrag();
    // The display took the window into full screen (inOn) or out of it:
    // the delegate hears that it will and that it did; nothing when the
    // window is already so.
    void UserSetFullScreen(const VWindow& inWindow, bool inOn);
    // The zoom box: the visible frame of the window's screen (less the
    // title bar), as the delegate changes it.
    void Zoom(const VWindow& inWindow);
    // False when the delegate refuses.
    bool Miniaturize(const VWindow& inWindow);
    void SetBackingScale(const VWindow& inWindow, double inScale);
    // The index of the screen the rectangle mostly lies on, -1 for none.
    int32_t FindScreenForRect(const VRect& inGlobal) const;

    // The platform's pending events, served without waiting (the main
    // task's loop calls it each round); true when some were served.
    bool ServePlatformEvents();
    bool IsOnDisplay() const { return fBackend->IsOnDisplay(); }
    // The display connection was lost: every window is marked closed and
    // the handler runs (the application quits).
    void DisplayLost();
    using DisplayLostHandler = void (*)();
    void SetDisplayLostHandler(DisplayLostHandler inHandler) { fDisplayLost = inHandler; }
    // The application was told to end (SIGTERM, SIGINT): every modal loop
    // of the display (pop-ups, alerts, file choosers) closes as cancelled
    // within a tenth of a second and none opens after, so the quit is never
    // held behind a question nobody answers. Safe in a signal handler.
    static void RequestModalLoopsEnd() noexcept;
    static bool IsModalLoopsEndRequested() noexcept;

    // Front first, hidden ones included.
    const std::vector<VWindow>& GetWindows() const { return fWindows; }
    VWindow GetKeyWindow() const { return fKey; }
    VWindow GetMainWindow() const { return fMain; }
    VWindow GetSheet(const VWindow& inParent) const;
    VWindow GetSheetParent(const VWindow& inSheet) const;
    VWindow FindWindowAt(const VPoint& inGlobal) const;   // front-most visible window under the point

    // Mouse state.
    VPoint GetMousePosition() const { return fMouse; }
    bool IsMouseButtonDown() const { return fButtonDown; }
    // The buttons down: 1 the primary, 2 the secondary, 3 both.
    int32_t GetMouseButtons() const
    {
        if (!fButtonDown)
            return 0;
        return fButtons == 0 ? 1 : fButtons & 3;
    }
    void SetMouse(const VPoint& inGlobal, bool inButtonDown)
    {
        fMouse = inGlobal;
        fButtonDown = inButtonDown;
        if (!inButtonDown)
            fButtons = 0;
    }

    // Whether the application is in front (false: background).
    bool IsApplicationActive() const { return fActive; }
    void SetApplicationActive(bool inActive) { fActive = inActive; }

    void SetListener(IWindowServerListener* inListener) { fListener = inListener; }
    IWindowServerListener* GetListener() const { return fListener; }
    void SetEventDispatcher(IEventDispatcher* inDispatcher) { fDispatcher = inDispatcher; }
    IEventDispatcher* GetEventDispatcher() const { return fDispatcher; }

    // Synthetic input through the normal road; false when nothing handled it.
    // The modifiers of each posted key or mouse event become the modifier
    // keys down now (XMacEvent), whether or not a window takes the event.
    // Mouse input targets the window under the point (or inWindow when not
    // null); moves and the up outside every window go to the window of the
    // last mouse-down while the button is down. inButton is 1 for the
    // primary button, 2 the secondary (a contextual click, as is the primary
    // with the control key), 3 the middle one. A press counts its clicks: the
    // next of the last press when it is in the same window with the same
    // button, within the double-click interval and the drag threshold of it,
    // else 1; the release and the moves carry the count of their press.
    bool PostMouse(OsType inSubKind, const VPoint& inGlobal, uint32_t inModifiers = 0, const VWindow& inWindow = {},
                   uint16_t inButton = 1);
    // The same for input that happened at inTicks (a display's event served
    // late keeps the time it was made, so that clicks count by it).
    bool PostMouseAt(OsType inSubKind, const VPoint& inGlobal, uint32_t inModifiers, const VWindow& inWindow,
                     uint32_t inTicks, uint16_t inButton = 1);
    // Key input targets the key window (or inWindow when not null).
    bool PostKey(OsType inSubKind, const VString& inText, uint16_t inKeyCode = 0, uint32_t inModifiers = 0,
                 const VWindow& inWindow = {}, bool inBlocking = false);
    bool PostWheel(const VPoint& inGlobal, double inDeltaX, double inDeltaY, const VWindow& inWindow = {});
    // Text as typed: each character a key-down of text input, to the key
    // window (or inWindow when not null).
    void PostTypedText(const VString& inText, const VWindow& inWindow = {});
    // The input method of the key window (or inWindow): it composes inText
    // with the caret at inCursor within it (an empty text ends the
    // composition), or commits inText, which its client types (without a
    // client, it is typed). False when the window has no client to compose.
    bool PostMarkedText(const VString& inText, int32_t inCursor, const VWindow& inWindow = {});
    void PostCommittedText(const VString& inText, const VWindow& inWindow = {});
    // The window's input method client: its event view's, else its content
    // view's manager while that has a delegate; null for none.
    ITextInputClient* GetTextInputClient(const VWindow& inWindow) const;

private:
    VWindowServer();
    void _Remove(const VWindow& inWindow);
    void _UpdateMain();
    void _SetKey(const VWindow& inWindow);
    void _RecordModifiers(uint32_t inModifiers);
    IEventDispatcher* _InputTarget(const VWindow& inWindow) const;

    std::vector<VScreenInfo> fScreens;
    std::vector<VWindow> fWindows;
    std::vector<std::pair<VWindow, VWindow>> fSheets;   // sheet, parent
    VWindow fKey;
    VWindow fMain;
    VWindow fMouseGrab;   // the window of the last mouse-down while the button is down
    VPoint fMouse;
    bool fButtonDown = false;
    int32_t fButtons = 0;   // the buttons down: 1 the primary, 2 the secondary, 4 the middle one
    // The last press, from which the next one counts its clicks.
    uint32_t fLastPressWindow = 0;   // its window's serial (no reference: closed windows go)
    VPoint fLastPress;
    uint32_t fLastPressTicks = 0;
    uint16_t fLastPressButton = 0;
    int32_t fClickCount = 0;
    bool fActive = true;
    uint32_t fNextSerial = 1;
    IWindowServerListener* fListener = nullptr;
    IEventDispatcher* fDispatcher = nullptr;
    std::unique_ptr<IWindowBackend> fBackend;
    VWindow fUserDrag;   // the window the user moves or resizes
    bool fLiveResize = false;
    DisplayLostHandler fDisplayLost = nullptr;
};

}  // namespace ovak
