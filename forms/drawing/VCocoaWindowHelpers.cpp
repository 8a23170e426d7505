// The window factory and the delegate of its windows.
#include "forms/drawing/detail/VCocoaWindowHelpers.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "forms/drawing/detail/V8ZNSView.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/menus/V8ZToolbar.h"
#include "opening/windows/V8ZLanguageWindows.h"
#include "opening/windows/V8ZWindowPlacement.h"
#include "opening/windows/V8ZWindowServices.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VIdleable.h"
#include "platform/gui/VWindowServer.h"
#include "platform/ipc/VTask.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

// Builds windows from a kind, a level and a set of flags, and reacts to what the window server
// reports about them. NewWindow settles the level, has GetWindowClass turn it into style bits,
// creates the window, attaches a delegate and records the window's state before showing it. The
// delegate passes focus, activation and full-screen changes on to the window manager and applies
// the form's size limits. Modal sessions live in one shared list: a delegate adds its window after
// it becomes main and removes it when the session ends, and GetModalWindow reads the last entry.
constexpr OsType kCommand_Close = FourCC("CLOS");

// The windows of the modal sessions begun, the last one current.
std::vector<VWindow> sModalSessions;
// Set from outside through SetCurrentMouseDownNumber; a delegate copies it when its window becomes
// main.
uint32_t sCurrentMouseDown = 0;

// May be null, so the delegate methods test the result before using it.
V8ZWindowManager* Manager() { return V8ZWindowManager::GetApplicationManager(); }

bool IsSheet(const VWindow& inWindow) { return !VWindowServer::Get().GetSheetParent(inWindow).IsNull(); }

bool InRange(int16_t inKind, int16_t inFirst, int16_t inLast) { return inKind >= inFirst && inKind <= inLast; }

// The owning process's hidden flag (the main task and unknown processes are
// never hidden).
bool IsProcessHidden(int32_t inProcess)
{
    // AdoptRef takes over the reference Get8ZTask added, so it is given back when this function
    // returns.
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(inProcess));   // Get8ZTask retains
    return process && process->IsHidden();
}

// An empty rectangle means there is no toolbar to avoid: none is visible, the window is the
// toolbar itself, or the two are on different screens. Callers test IsEmpty before using the
// result.
VRect ToolbarFrameOnScreenOf(const VWindow& inWindow)
{
    VWindow toolbar = FindVisibleToolbarWindow();
    if (toolbar.IsNull() || toolbar == inWindow)
        return {};
    VWindowServer& server = VWindowServer::Get();
    if (server.FindScreenForRect(toolbar.GetFrame()) != server.FindScreenForRect(inWindow.GetFrame()))
        return {};
    return toolbar.GetFrame();
}

}   // namespace

namespace VCocoaWindowHelpers {

// Works as a table from level and kind to style bits, panel flag and backend level. A pair without
// a row returns false, and NewWindow then makes no window.
bool GetWindowClass(WindowLevel inLevel, int16_t inKind, uint32_t inFlags, bool inHasParent,
                    VCocoaWindowClass& outClass)
{
    // The close bit where a row allows it: flag 0x4 without 0x200.
    const uint32_t close = (inFlags & kCocoaWindow_CloseBox) && !(inFlags & kCocoaWindow_Borderless) ? 2 : 0;
    VCocoaWindowClass c;
    switch (inLevel) {
        case kWindowLevel_Document:
            // With the close bit, kind 0 gets 13 | 2 = 15, kind 4 gets 7, and kinds 2 and 3 get
            // just 2.
            if (inKind == 0 || inKind == 8 || inKind == 12 || InRange(inKind, 1984, 1999))
                c.fStyle = 13 | close;
            else if (inKind == 2 || inKind == 3)
                c.fStyle = close;
            else if (inKind == 4)
                c.fStyle = 5 | close;
            else
                return false;
            c.fBackendLevel = kBackendLevel_Normal;
            break;
        case kWindowLevel_Toolbar:
            if (inKind != 2 && inKind != 35)
                return false;
            c.fPanel = true;
            c.fStyle = 0x10 | close;
            c.fBackendLevel = kBackendLevel_Floating;
            break;
        case kWindowLevel_Floating:
            c.fPanel = true;
            // The low bits of the kind select style bits, and the two ranges use different ones.
            // Before the close bit, 720 gives 0x11, 724 gives 0x19 and 728 gives 0x15; in the
            // other range 1986 gives 0x19 and 1988 gives 0x15.
            if (InRange(inKind, 720, 735))
                c.fStyle = 0x11 | ((inKind & 4) ? 8 : 0) | ((inKind & 8) ? 4 : 0) | close;
            else if (InRange(inKind, 1984, 1999))
                c.fStyle = 0x11 | ((inKind & 2) ? 8 : 0) | ((inKind & 4) ? 4 : 0) | close;
            else if (inKind == 2 || inKind == 3)
                c.fStyle = 0x10 | close;
            else
                return false;
            c.fBackendLevel = kBackendLevel_Floating;
            break;
        case kWindowLevel_Modal:
            // Kinds 1 and 5 leave the close bit out even when the flags ask for a close box. Kind
            // 1 also depends on the parent: style 1 with one, 0 without.
            if (inKind == 0 || inKind == 8)
                c.fStyle = 9 | close;
            else if (inKind == 1)
                c.fStyle = inHasParent ? 1 : 0;
            else if (inKind == 5)
                c.fStyle = 1;
            else
                return false;
            c.fBackendLevel = kBackendLevel_ModalPanel;
            break;
        case kWindowLevel_Popup:
            if (inKind != 32)
                return false;
            c.fStyle = close;
            c.fBackendLevel = kBackendLevel_PopUpMenu;
            break;
        default:
            return false;   // levels 5 and 6 make no window
    }
    // Written only on success, so a refused pair leaves the caller's object as it was.
    outClass = c;
    return true;
}

// No coordinates are converted: the rectangle goes to the server as it is, and the result is a
// screen number, which WindowWillUseStandardFrame treats as missing when negative.
int32_t NSScreenFromQ2DCoords(const VRect& inGlobal) { return VWindowServer::Get().FindScreenForRect(inGlobal); }

// Reading also prunes the list, so the window returned is the most recent one still open.
VWindow GetModalWindow()
{
    // Windows closed without their delegate hearing it (a reset server) end their sessions.
    std::erase_if(sModalSessions, [](const VWindow& inWindow) { return inWindow.IsClosed(); });
    // The empty test must come first, because back() on an empty vector is undefined.
    return sModalSessions.empty() ? VWindow() : sModalSessions.back();
}

void SetCurrentMouseDownNumber(uint32_t inNumber) { sCurrentMouseDown = inNumber; }
uint32_t GetCurrentMouseDownNumber() { return sCurrentMouseDown; }

// Returns a null window when the request to the main task fails or the level and kind have no
// window class, so callers must test the result.
VWindow NewWindow(const VRect& inRect, const VString& inTitle, int16_t inKind, WindowLevel inLevel,
                  const VWindow& inParent, uint32_t inFlags, int32_t inProcess)
{
    // Windows are made on the main task or a cooperative process (which
    // runs only while the main task waits); any other task asks the main
    // task and waits for the window.
    VTask* current = VTask::GetCurrent();
    if (!VTask::IsCurrentMain() && (current == nullptr || !current->IsCooperative())) {
        // DoExecute calls NewWindow again with the same arguments on the main task, where the test
        // above is false, so the second call builds the window instead of posting another message.
        auto message =
            AdoptRef(new VCreateCocoaWindowMessage(inRect, inTitle, inKind, inLevel, inParent, inFlags, inProcess));
        if (!message->PostToAndWaitExecutingMessages(VTask::GetMain()))
            return VWindow();
        return message->GetWindow();
    }
    WindowLevel level = ComputeWindowLevel(inKind, inLevel);
    // A window of a hidden process is still created and registered; it is just not shown or
    // selected.
    bool show = (inFlags & kCocoaWindow_ShowAndSelect) && !IsProcessHidden(inProcess);
    VCocoaWindowClass c;
    if (!GetWindowClass(level, inKind, inFlags, !inParent.IsNull(), c))
        return VWindow();
    // In palette mode a document window keeps its look but floats, as a
    // palette does.
    if (inLevel == kWindowLevel_None && level == kWindowLevel_Document && inParent.IsNull() &&
        GetNewWindowsArePalettes()) {
        // Only a window without a parent whose level the caller left open gets here. The new level
        // also feeds the registered level and fHidesOnDeactivate below, and the panel flag keeps
        // the window from getting the CanBecomeMain option.
        level = kWindowLevel_Floating;
        c.fPanel = true;
        c.fBackendLevel = kBackendLevel_Floating;
    }
    uint32_t style = c.fStyle;
    if (inFlags & (kCocoaWindow_Textured | kCocoaWindow_TexturedToo))
        style |= kWindowStyle_TexturedBackground;
    // Keeps bits 4 to 7 only: style 13 becomes 0 and 0x1D becomes 0x10. Since this runs last, the
    // options computed below already see the reduced style.
    if (inFlags & kCocoaWindow_Borderless)
        style &= 0xF0;
    // A child window is registered at its parent's level, while its style and backend level still
    // come from its own. A parent whose level is None changes nothing.
    WindowLevel registered = level;
    if (!inParent.IsNull() && GetWindowLevel(inParent) != kWindowLevel_None)
        registered = GetWindowLevel(inParent);

    VWindowAttributes a;
    a.fPanel = c.fPanel;
    a.fStyle = style;
    a.fBackendLevel = c.fBackendLevel;
    a.fOneShot = true;
    a.fHasShadow = !(inFlags & kCocoaWindow_Borderless) &&
                   (inKind == 1 || inKind == 2 || inKind == 3 || inKind == 32 || level == kWindowLevel_Toolbar);
    a.fOpaque = !(inFlags & kCocoaWindow_Borderless);
    a.fIgnoresMouse = false;
    if (inFlags & kCocoaWindow_FullScreenPrimary)
        a.fCollectionBehavior |= 0x80;
    a.fHidesOnDeactivate = level == kWindowLevel_Toolbar || level == kWindowLevel_Floating;
    a.fMovableByBackground = false;
    if (inFlags & kCocoaWindow_AlertAnimation)
        a.fAnimationBehavior = 5;
    a.fReleasedWhenClosed = true;
    a.fTabbingMode = 2;
    a.fRegisteredLevel = registered;
    // The parent is recorded by serial number, with 0 for a window that has none.
    a.fParentSerial = inParent.IsNull() ? 0 : inParent.GetData()->GetSerial();

    // The options follow the final style, not the flags: a borderless document window of kind 0
    // ends with style 0, so it gets NoFrame and no CloseBox.
    uint32_t options = 0;
    if (!(style & kWindowStyle_Titled))
        options |= kWindowOpt_NoFrame;
    if (style & kWindowStyle_Closable)
        options |= kWindowOpt_CloseBox;
    if (!c.fPanel && (registered == kWindowLevel_Document || registered == kWindowLevel_Modal))
        options |= kWindowOpt_CanBecomeMain;

    VWindowServer& server = VWindowServer::Get();
    VWindow window = server.CreateWindow(inRect, inTitle, inKind, options, &a);
    // The window data takes ownership of the delegate. It is attached before the window is shown,
    // so the focus and activation events that showing causes reach it.
    window.GetData()->SetDelegate(std::make_unique<V8ZNSWindowDelegate>());
    // Every window has a content view, in which the data-entry view goes.
    if (window.GetContentView() == nullptr)
        window.GetData()->SetContentView(MakeWindowContentView(window.GetLocalContentRect()));
    // Must come before the window is shown, because WindowCanBecomeKey refuses a window that has
    // no state yet.
    addstatewindow(window, inProcess, registered, inParent, true);
    // Done while the window is still waiting to be shown, so its first appearance is already at
    // the corrected place.
    if (inFlags & kCocoaWindow_KeepOnScreen) {
        if (style & kWindowStyle_Resizable)
            ConstrainWindowCoordsToScreen(window, false, true);
        ConstrainWindowCoordsToScreen(window, true, false);
    }
    if (show)
        myShowAndSelectWindow(window);
    return window;
}

// Run this before windows are requested through the factory, which does not know NewWindow until
// then.
void Install() { SetWindowFactory(&NewWindow); }

}   // namespace VCocoaWindowHelpers

void MAC_WindowDisableScreenUpdatesUntilFlush(const VWindow& inWindow)
{
    VWindowServer::Get().DisableScreenUpdatesUntilFlush(inWindow);
}

// ---------------------------------------------------------------------------
// The creation message

VCreateCocoaWindowMessage::VCreateCocoaWindowMessage(const VRect& inRect, const VString& inTitle, int16_t inKind,
                                                     WindowLevel inLevel, const VWindow& inParent, uint32_t inFlags,
                                                     int32_t inProcess)
    : fRect(inRect), fTitle(inTitle), fKind(inKind), fLevel(inLevel), fParent(inParent), fFlags(inFlags),
      fProcess(inProcess)
{}

VCreateCocoaWindowMessage::~VCreateCocoaWindowMessage() = default;

void VCreateCocoaWindowMessage::DoExecute()
{
    // The result stays in the message, where the waiting NewWindow call picks it up with
    // GetWindow.
    fWindow = VCocoaWindowHelpers::NewWindow(fRect, fTitle, fKind, fLevel, fParent, fFlags, fProcess);
}

// ---------------------------------------------------------------------------
// The delegate

void V8ZNSWindowDelegate::WindowDidBecomeKey(const VWindow& inWindow)
{
    V8ZWindowManager* m = Manager();
    if (m == nullptr)
        return;
    // Floating windows and sheets are activated together with the key focus; for other windows
    // activation comes from WindowDidBecomeMain. Activation is reported before focus here, and
    // WindowDidResignKey reports the two in the reverse order.
    if (GetWindowLevel(inWindow) == kWindowLevel_Floating || IsSheet(inWindow))
        m->WindowDidSystemActivate(inWindow);
    m->WindowDidTakeSystemFocus(inWindow);
}

void V8ZNSWindowDelegate::WindowDidResignKey(const VWindow& inWindow)
{
    V8ZWindowManager* m = Manager();
    if (m == nullptr)
        return;
    m->WindowDidLoseSystemFocus(inWindow);
    if (GetWindowLevel(inWindow) == kWindowLevel_Floating || IsSheet(inWindow))
        m->WindowDidSystemDeactivate(inWindow);
}

void V8ZNSWindowDelegate::WindowDidBecomeMain(const VWindow& inWindow)
{
    // Taken before the deferred session start, so it is the number current when the window became
    // main; it is 0 if none was ever set.
    fDidBecomeMainEventNumber = VCocoaWindowHelpers::GetCurrentMouseDownNumber();
    // A modal window begins its session a turn of the main loop after it
    // first became main, when it still has this delegate and no session.
    if (GetWindowLevel(inWindow) == kWindowLevel_Modal && !fModalSession) {
        VWindow window = inWindow;
        V8ZNSWindowDelegate* self = this;
        // The delegate may be gone when the timer fires, so self is not touched until the window
        // is known to be open and still to have this delegate; the order of the tests matters.
        // Testing fModalSession again keeps two timers queued by two activations from adding the
        // window twice.
        VIdleManager::AddTimer(0, false, [window, self] {
            if (window.IsClosed() || window.GetData()->GetDelegate() != self || self->fModalSession)
                return;
            self->fModalSession = true;
            sModalSessions.push_back(window);
        });
    }
    if (V8ZWindowManager* m = Manager())
        m->WindowDidSystemActivate(inWindow);
    MainWindowHasChanged(inWindow);
}

void V8ZNSWindowDelegate::WindowDidResignMain(const VWindow& inWindow)
{
    // A modal window that loses main while still visible, for instance to a second modal window,
    // keeps its session; one that was hidden gives it up.
    if (fModalSession && !inWindow.IsVisible())
        EndModalSession();
    if (V8ZWindowManager* m = Manager())
        m->WindowDidSystemDeactivate(inWindow);
    // The successor is not known at this point, so null is reported; the next WindowDidBecomeMain
    // names it.
    MainWindowHasChanged(VWindow());
}

void V8ZNSWindowDelegate::WindowWillBeginSheet(const VWindow& inWindow)
{
    // While its sheet is up, the window counts as inactive for the manager; WindowDidEndSheet
    // reverses this.
    if (V8ZWindowManager* m = Manager())
        m->WindowDidSystemDeactivate(inWindow);
}

void V8ZNSWindowDelegate::WindowDidEndSheet(const VWindow& inWindow)
{
    if (V8ZWindowManager* m = Manager())
        m->WindowDidSystemActivate(inWindow);
}

bool V8ZNSWindowDelegate::WindowShouldClose(const VWindow& inWindow)
{
    // Closing is the process's decision: it gets the close command.
    if (Get8ZWindowState(inWindow) != nullptr)
        (void)Post8ZCommandTargetingWindow(Get8ZWindowID(inWindow), kCommand_Close, 0, 0, VString());
    // The answer is no in every case, so the close box by itself does not close the window. A
    // window without state gets no command either.
    return false;
}

void V8ZNSWindowDelegate::WindowWillClose(const VWindow& inWindow)
{
    // Comes first because EndModalSession finds its list entry through the delegate still attached
    // to the window.
    EndModalSession();
    // Asked before delstatewindow, so the answer describes the situation before the window's state
    // is removed.
    bool wasMain = VWindowServer::Get().GetMainWindow() == inWindow;
    delstatewindow(inWindow);
    if (wasMain)
        MainWindowHasChanged(VWindow());
    // Once the window has left the list.
    VIdleManager::AddTimer(1, false, [] { CheckKeyboardFocus8Z(true); });
}

void V8ZNSWindowDelegate::WindowWillStartLiveResize(const VWindow& inWindow)
{
    CloseCapture8ZMouseIfDifferent(inWindow);
    fGotWillStartLiveResize = true;
    fWatchingToolbar = !FindVisibleToolbarWindow().IsNull();
}

void V8ZNSWindowDelegate::WindowDidEndLiveResize(const VWindow&)
{
    fGotWillStartLiveResize = false;
    fGotWindowWillResize = false;
    fWatchingToolbar = false;
}

void V8ZNSWindowDelegate::WindowWillResize(const VWindow& inWindow, double& ioWidth, double& ioHeight)
{
    fGotWindowWillResize = true;
    saisierec* z = GetZFromWindow(inWindow);
    if (z == nullptr)
        return;
    int16_t minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    z->GetMinMaxWindowBounds(minWidth, maxWidth, minHeight, maxHeight);
    // std::clamp needs a lower bound no greater than the upper one, so the maximum is raised to
    // the minimum if needed: limits of 200 and 100 fix the width at 200. A window without a form
    // keeps the proposed size.
    ioWidth = std::clamp(ioWidth, double(minWidth), double(std::max(minWidth, maxWidth)));
    ioHeight = std::clamp(ioHeight, double(minHeight), double(std::max(minHeight, maxHeight)));
}

void V8ZNSWindowDelegate::WindowDidResize(const VWindow& inWindow)
{
    // Cleared before DirectGrowForWindow, so code reached from there no longer sees a resize as
    // pending.
    fGotWindowWillResize = false;
    DirectGrowForWindow(inWindow);
}

void V8ZNSWindowDelegate::WindowWillMove(const VWindow& inWindow)
{
    CloseCapture8ZMouseIfDifferent(inWindow);
    // Remembers whether a toolbar was visible when the move began; without one,
    // WindowDidEndUserDrag has nothing to do.
    fWatchingToolbar = !FindVisibleToolbarWindow().IsNull();
}

// After the mouse-up that ends a move, a window whose top went under the
// toolbar slides back below it.
void V8ZNSWindowDelegate::WindowDidEndUserDrag(const VWindow& inWindow)
{
    if (!fWatchingToolbar)
        return;
    // Cleared at once, so one move leads to at most one slide back.
    fWatchingToolbar = false;
    VWindow window = inWindow;
    // The timer captures a copy of the window and not the delegate, and looks up the toolbar again
    // when it fires, since either may have changed during the delay.
    VIdleManager::AddTimer(kSlideBackTicks, false, [window] {
        if (window.IsClosed())
            return;
        VRect toolbar = ToolbarFrameOnScreenOf(window);
        if (toolbar.IsEmpty())
            return;
        VRect frame = window.GetFrame();
        if (frame.y < toolbar.GetBottom()) {
            // MoveTo is given the content's corner, so the title bar height is added. With the
            // toolbar's bottom at 60, a frame top at 40 and content at 62, bar is 22 and the
            // content goes to 82, which puts the frame top at 60.
            double bar = window.GetContentRect().y - frame.y;
            VWindowServer::Get().MoveTo(window, window.GetContentRect().x, toolbar.GetBottom() + bar);
        }
    });
}

VRect V8ZNSWindowDelegate::WindowWillUseStandardFrame(const VWindow& inWindow, const VRect&)
{
    VWindowServer& server = VWindowServer::Get();
    VRect visible;
    int32_t screen = server.FindScreenForRect(inWindow.GetFrame());
    if (screen >= 0)
        (void)server.GetScreenWorkingArea(screen, visible);
    VRect toolbar = ToolbarFrameOnScreenOf(inWindow);
    // The toolbar's height comes off the top of the working area. An area at y 25 with height 875
    // and a toolbar of 40 leaves y 65 and height 835; a title bar of 22 then puts the content at y
    // 87 with height 813.
    if (!toolbar.IsEmpty()) {
        visible.y += toolbar.height;
        visible.height -= toolbar.height;
    }
    double bar = inWindow.GetData()->GetTitleBarHeight();
    VRect content{visible.x, visible.y + bar, visible.width, std::max(0.0, visible.height - bar)};
    // The form's limits win over the screen, so a minimum larger than the visible area gives
    // content that extends past it.
    if (saisierec* z = GetZFromWindow(inWindow)) {
        int16_t minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
        z->GetMinMaxWindowBounds(minWidth, maxWidth, minHeight, maxHeight);
        content.width = std::clamp(content.width, double(minWidth), double(std::max(minWidth, maxWidth)));
        // The top stays at the top of the visible area.
        content.height = std::clamp(content.height, double(minHeight), double(std::max(minHeight, maxHeight)));
    }
    // This is the content rectangle, not the frame; the title bar has already been subtracted.
    return content;
}

void V8ZNSWindowDelegate::WindowDidChangeBackingProperties(const VWindow& inWindow, double inOldScale)
{
    // An unchanged scale leaves what is drawn valid; after a real change the whole content is
    // invalidated.
    if (inWindow.GetData()->fBackingScale == inOldScale)
        return;
    if (V8ZWindowState* s = Get8ZWindowState(inWindow))
        s->InvalRegion(VRegion(inWindow.GetLocalContentRect()));
}

void V8ZNSWindowDelegate::WindowWillEnterFullScreen(const VWindow&)
{
    // This flag belongs to the one window, while fFullScreenTransition on the manager is shared by
    // all; both stay set until WindowDidEnterFullScreen.
    fGotWillEnterFullScreen = true;
    CloseCapture8ZMouse();
    if (V8ZWindowManager* m = Manager())
        m->fFullScreenTransition = true;
    V8ZToolbar::Get()->SignalEnteringFullscreen();
}

void V8ZNSWindowDelegate::WindowDidEnterFullScreen(const VWindow&)
{
    fGotWillEnterFullScreen = false;
    if (V8ZWindowManager* m = Manager())
        m->fFullScreenTransition = false;
}

void V8ZNSWindowDelegate::WindowWillExitFullScreen(const VWindow&)
{
    fGotWillExitFullScreen = true;
    if (V8ZWindowManager* m = Manager())
        m->fFullScreenTransition = true;
}

void V8ZNSWindowDelegate::WindowDidExitFullScreen(const VWindow&)
{
    fGotWillExitFullScreen = false;
    if (V8ZWindowManager* m = Manager())
        m->fFullScreenTransition = false;
}

bool V8ZNSWindowDelegate::WindowCanBecomeMainOrKey(const VWindow& inWindow)
{
    VWindow modal = VCocoaWindowHelpers::GetModalWindow();
    // While another window's session is visible, only a modal window without a session of its own
    // may come forward. That lets a new modal window become main and start its session on top, and
    // holds back one whose session is already lower in the list.
    if (modal.IsVisible() && !(modal == inWindow))
        return GetWindowLevel(inWindow) == kWindowLevel_Modal && !fModalSession;
    return true;
}

bool V8ZNSWindowDelegate::WindowCanBecomeMain(const VWindow& inWindow) { return WindowCanBecomeMainOrKey(inWindow); }

bool V8ZNSWindowDelegate::WindowCanBecomeKey(const VWindow& inWindow)
{
    V8ZWindowState* s = Get8ZWindowState(inWindow);
    if (s == nullptr || !s->fFocusable)
        return false;
    // Panels skip the modal test, so a focusable palette can still take the keyboard during a
    // modal session.
    return inWindow.GetData()->fAttributes.fPanel || WindowCanBecomeMainOrKey(inWindow);
}

bool V8ZNSWindowDelegate::WindowCanMiniaturize(const VWindow& inWindow)
{
    return !(inWindow.GetData()->fAttributes.fPanel && GetWindowLevel(inWindow) == kWindowLevel_Toolbar);
}

void V8ZNSWindowDelegate::EndModalSession()
{
    // Makes a second call harmless: a window hidden before it closes ends its session in
    // WindowDidResignMain and comes here again from WindowWillClose.
    if (!fModalSession)
        return;
    fModalSession = false;
    // This delegate's window is the one whose session ends.
    for (auto it = sModalSessions.begin(); it != sModalSessions.end(); ++it) {
        if (!it->IsNull() && it->GetData()->GetDelegate() == this) {
            // erase invalidates the iterator, so the loop must stop here; a delegate has at most
            // one entry.
            sModalSessions.erase(it);
            break;
        }
    }
}
