// The headless window server: window list, key and main windows, screens
// and the synthetic event road.
#include "platform/gui/VWindowServer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <cstdio>

#include "platform/gui/VContentView.h"
#include "platform/gui/VIMEManager.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/XMacEvent.h"

namespace ovak {

namespace {
// Once true it stays true: nothing in this file sets it back, Reset included.
std::atomic<bool> sModalLoopsEnd{false};   // lock-free: set from a signal handler
// A platform whose atomic bool needs a lock fails to build here: a signal handler that interrupts
// the lock's holder would wait on it forever.
static_assert(std::atomic<bool>::is_always_lock_free);
}   // namespace

void VWindowServer::RequestModalLoopsEnd() noexcept { sModalLoopsEnd.store(true); }

bool VWindowServer::IsModalLoopsEndRequested() noexcept { return sModalLoopsEnd.load(); }

VWindowServer& VWindowServer::Get()
{
    // Built on the first call, and the constructor runs Reset, so the first Get() also makes the
    // backend and reads the platform's screens and held modifiers.
    static VWindowServer sServer;
    return sServer;
}

VWindowServer::VWindowServer() { Reset(); }

// Windows are marked closed directly, not through Close, so no delegate or listener hears of it.
// The display-lost handler and fNextSerial are kept. Handles held elsewhere stay usable and answer
// IsClosed from the flag set here.
void VWindowServer::Reset()
{
    fListener = nullptr;
    fDispatcher = nullptr;
    for (VWindow& w : fWindows) {
        w.GetData()->fClosed = true;
        if (fBackend != nullptr)
            fBackend->DestroyPlatformWindow(w);
    }
    fWindows.clear();
    // Assigning the new backend straight over the old one would construct the second before the
    // first is destroyed; the null step forces the other order.
    fBackend = nullptr;   // one display connection at a time
    fBackend = MakeWindowBackend();
    fMouseGrab = VWindow();
    fUserDrag = VWindow();
    fLiveResize = false;
    fSheets.clear();
    fKey = VWindow();
    fMain = VWindow();
    fScreens = {{{0, 0, 1440, 900}, {0, 22, 1440, 878}}};
    std::vector<VScreenInfo> platformScreens;
    // The single default screen set above stays unless the backend both reports success and gives
    // at least one screen, so index 0 exists after a reset.
    if (fBackend->GetPlatformScreens(platformScreens) && !platformScreens.empty())
        fScreens = platformScreens;
    fMouse = {};
    fButtonDown = false;
    fButtons = 0;
    // Serials start at 1, so 0 stands for no window. As fNextSerial goes on counting over a reset,
    // a new window cannot be taken for one that was pressed before.
    fLastPressWindow = 0;
    fLastPressTicks = 0;
    fLastPressButton = 0;
    // Zero makes the next press count as 1, whatever its time and place.
    fClickCount = 0;
    fActive = true;
    // Keys already held when the display opens (Option while the
    // application starts) count before any event of its windows comes.
    uint32_t held = 0;
    XMacEvent::SetCurrentModifiers(fBackend->GetPlatformModifiers(held) ? held : 0);
}

bool VWindowServer::GetScreenWorkingArea(int32_t inIndex, VRect& outRect) const
{
    // The sign is tested before the cast, as a negative index would turn into a huge size_t. On
    // failure outRect is left as it was.
    if (inIndex < 0 || size_t(inIndex) >= fScreens.size())
        return false;
    outRect = fScreens[inIndex].fWorkingArea;
    return true;
}

bool VWindowServer::GetScreenFrame(int32_t inIndex, VRect& outRect) const
{
    if (inIndex < 0 || size_t(inIndex) >= fScreens.size())
        return false;
    outRect = fScreens[inIndex].fFrame;
    return true;
}

VWindow VWindowServer::CreateWindow(const VRect& inContent, const VString& inTitle, int32_t inType, uint32_t inOptions,
                                    const VWindowAttributes* inAttributes)
{
    // The temporary reference owns the new data only until the end of this statement; from then on
    // the window handle w keeps it alive.
    VWindow w(AdoptRef(new VWindowData(fNextSerial++, inContent, inTitle, inType, inOptions)).Get());
    if (inAttributes != nullptr)
        w.GetData()->fAttributes = *inAttributes;
    // The front of the vector is the front of the screen order. The main window needs no new
    // choice here, because a hidden window cannot be main.
    fWindows.insert(fWindows.begin(), w);
    fBackend->CreatePlatformWindow(w);
    return w;
}

void VWindowServer::SetWindowAttributes(const VWindow& inWindow, const VWindowAttributes& inAttributes)
{
    if (inWindow.IsClosed())
        return;
    inWindow.GetData()->fAttributes = inAttributes;
    fBackend->ApplyWindowAttributes(inWindow);
}

void VWindowServer::SetTitle(const VWindow& inWindow, const VString& inTitle)
{
    if (inWindow.IsClosed())
        return;
    inWindow.GetData()->SetTitle(inTitle);
    fBackend->SetPlatformWindowTitle(inWindow);
}

// The mark is shown as part of the title, so a change goes to the backend as a title update, while
// the stored title text stays the same. Setting the same state again does nothing.
void VWindowServer::SetModified(const VWindow& inWindow, bool inModified)
{
    if (inWindow.IsClosed() || inWindow.GetData()->fModified == inModified)
        return;
    inWindow.GetData()->fModified = inModified;
    fBackend->SetPlatformWindowTitle(inWindow);
}

// Without a delegate the window closes at once. Close itself asks nobody, so code that must let
// the delegate refuse has to come through here.
void VWindowServer::RequestClose(const VWindow& inWindow)
{
    if (inWindow.IsClosed())
        return;
    IWindowDelegate* d = inWindow.GetData()->GetDelegate();
    if (d == nullptr || d->WindowShouldClose(inWindow))
        Close(inWindow);
}

// Called for each step of a move, with the will and did calls around each one. fUserDrag remembers
// the window so that the release of the last button can end the drag. The local handle keeps the
// window alive if a delegate closes it, and MoveTo then does nothing.
void VWindowServer::UserMoveTo(const VWindow& inWindow, double inX, double inY)
{
    if (inWindow.IsClosed())
        return;
    VWindow keep = inWindow;
    IWindowDelegate* d = keep.GetData()->GetDelegate();
    if (d != nullptr)
        d->WindowWillMove(keep);
    fUserDrag = keep;
    MoveTo(keep, inX, inY);
    if (d != nullptr && !keep.IsClosed())
        d->WindowDidMove(keep);
}

void VWindowServer::UserResizeTo(const VWindow& inWindow, double inWidth, double inHeight)
{
    if (inWindow.IsClosed())
        return;
    VWindow keep = inWindow;
    IWindowDelegate* d = keep.GetData()->GetDelegate();
    // The start of a live resize is told once per drag, not per step: three calls during one drag
    // give one start, three will-resize and did-resize pairs, and one end from EndUserDrag. A
    // resize after a plain move of the same window still gets its start, since fLiveResize is
    // false then.
    if (d != nullptr && !(fLiveResize && fUserDrag == keep))
        d->WindowWillStartLiveResize(keep);
    fUserDrag = keep;
    fLiveResize = true;
    double width = inWidth, height = inHeight;
    // The delegate may change the two local values; what it leaves in them is the size applied.
    if (d != nullptr)
        d->WindowWillResize(keep, width, height);
    ResizeTo(keep, width, height);
    if (d != nullptr && !keep.IsClosed())
        d->WindowDidResize(keep);
}

// Records a change the display has already made, so the backend is not called. The flag changes
// between the two delegate calls: the first still sees the old state, the second the new one.
void VWindowServer::UserSetFullScreen(const VWindow& inWindow, bool inOn)
{
    if (inWindow.IsClosed() || inWindow.GetData()->fFullScreen == inOn)
        return;
    VWindow w = inWindow;   // a delegate may close it
    IWindowDelegate* d = w.GetData()->GetDelegate();
    if (d != nullptr)
        inOn ? d->WindowWillEnterFullScreen(w) : d->WindowWillExitFullScreen(w);
    w.GetData()->fFullScreen = inOn;
    // The delegate is read again because the first call may have closed the window or replaced its
    // delegate.
    d = w.IsClosed() ? nullptr : w.GetData()->GetDelegate();
    if (d != nullptr)
        inOn ? d->WindowDidEnterFullScreen(w) : d->WindowDidExitFullScreen(w);
}

void VWindowServer::EndUserDrag()
{
    // The drag state is copied and cleared before the delegate is called, so a call back into the
    // server finds no drag under way, and a drag the delegate starts is not wiped afterwards.
    VWindow w = fUserDrag;
    bool live = fLiveResize;
    fUserDrag = VWindow();
    fLiveResize = false;
    if (w.IsClosed())
        return;
    if (IWindowDelegate* d = w.GetData()->GetDelegate()) {
        // The end of a live resize is told before the end of the drag; a plain move gets the
        // second call alone.
        if (live)
            d->WindowDidEndLiveResize(w);
        d->WindowDidEndUserDrag(w);
    }
}

// Compares the overlap areas. With screens 1440 wide side by side, a rectangle at x 1000, 800 wide
// and 100 high, covers 440 × 100 on the first and 360 × 100 on the second, so index 0 is returned.
// A rectangle that overlaps no screen gives -1.
int32_t VWindowServer::FindScreenForRect(const VRect& inGlobal) const
{
    int32_t best = -1;
    double bestArea = 0;
    for (size_t i = 0; i < fScreens.size(); ++i) {
        VRect r = fScreens[i].fFrame.Intersection(inGlobal);
        double area = r.width * r.height;
        if (!r.IsEmpty() && area > bestArea) {   // a later screen wins only when strictly larger
            best = int32_t(i);
            bestArea = area;
        }
    }
    return best;
}

void VWindowServer::Zoom(const VWindow& inWindow)
{
    if (inWindow.IsClosed())
        return;
    VWindow keep = inWindow;
    int32_t screen = FindScreenForRect(keep.GetFrame());
    VRect visible;
    if (screen >= 0)
        visible = fScreens[size_t(screen)].fWorkingArea;
    double bar = keep.GetData()->GetTitleBarHeight();
    // The stored rectangle is the content, so the title bar is taken off the top. On a working
    // area of {0, 22, 1440, 878} with a 22-point bar the content becomes {0, 44, 1440, 856}. The
    // height stops at 0 when the bar is taller than the area.
    VRect content{visible.x, visible.y + bar, visible.width, std::max(0.0, visible.height - bar)};
    if (IWindowDelegate* d = keep.GetData()->GetDelegate())
        content = d->WindowWillUseStandardFrame(keep, content);
    MoveTo(keep, content.x, content.y);
    ResizeTo(keep, content.width, content.height);
}

bool VWindowServer::Miniaturize(const VWindow& inWindow)
{
    if (inWindow.IsClosed())
        return false;
    IWindowDelegate* d = inWindow.GetData()->GetDelegate();
    if (d != nullptr && !d->WindowCanMiniaturize(inWindow))
        return false;
    inWindow.GetData()->fMiniaturized = true;
    return true;
}

void VWindowServer::SetBackingScale(const VWindow& inWindow, double inScale)
{
    if (inWindow.IsClosed() || inWindow.GetData()->fBackingScale == inScale)
        return;
    // The old scale is saved because the delegate receives it, while the window already answers
    // with the new one. An unchanged scale returned above, so the delegate hears real changes
    // only.
    double old = inWindow.GetData()->fBackingScale;
    inWindow.GetData()->fBackingScale = inScale;
    if (IWindowDelegate* d = inWindow.GetData()->GetDelegate())
        d->WindowDidChangeBackingProperties(inWindow, old);
}

bool VWindowServer::ServePlatformEvents() { return fBackend->ServePendingEvents(); }

// Unlike Close, this tells no delegate or listener and asks the old backend to destroy nothing.
// The headless backend is in place before the handler runs, because the other methods use fBackend
// without a null test and the handler may call them.
void VWindowServer::DisplayLost()
{
    std::fprintf(stderr, "8Z: the display connection was lost: every window is closed\n");
    for (VWindow& w : fWindows) {
        w.GetData()->fClosed = true;
        w.GetData()->fVisible = false;
    }
    fWindows.clear();
    fSheets.clear();
    fKey = VWindow();
    fMain = VWindow();
    fMouseGrab = VWindow();
    fUserDrag = VWindow();
    // The backend's windows are gone with the display; a headless one
    // serves from now on.
    fBackend = std::make_unique<VHeadlessWindowBackend>();
    if (fDisplayLost != nullptr)
        fDisplayLost();
}

// Drops the pairs in which the window is the sheet as well as those in which it is the parent. The
// argument must not refer to an element of fWindows: std::remove moves elements while it compares
// with it. Close passes its own local handle.
void VWindowServer::_Remove(const VWindow& inWindow)
{
    fWindows.erase(std::remove(fWindows.begin(), fWindows.end(), inWindow), fWindows.end());
    fSheets.erase(std::remove_if(fSheets.begin(), fSheets.end(),
                                 [&](const auto& p) { return p.first == inWindow || p.second == inWindow; }),
                  fSheets.end());
}

// The order matters: the delegate is told while the window is still open, then key status is given
// up, then the window is marked closed and leaves the backend and the list, then the sheet's
// parent is told, and last a new main window is chosen.
void VWindowServer::Close(const VWindow& inWindow)
{
    if (inWindow.IsNull() || inWindow.IsClosed())
        return;
    // The window is held here: the list may hold the last reference, and
    // the caller's may go with a delegate that deletes itself as it closes.
    VWindow keep = inWindow;
    // The listener stands in for a missing delegate; a window that has a delegate is not reported
    // to the listener.
    if (IWindowDelegate* d = keep.GetData()->GetDelegate())
        d->WindowWillClose(keep);
    else if (fListener != nullptr)
        fListener->WindowWillClose(keep);
    // The callback may itself have closed the window. That inner call did the whole job, so going
    // on would destroy the platform window twice.
    if (keep.IsClosed())
        return;
    if (fKey == keep)
        _SetKey(VWindow());
    // Read now because _Remove deletes the pair that holds the answer.
    VWindow sheetParent = GetSheetParent(keep);
    keep.GetData()->fClosed = true;
    keep.GetData()->fVisible = false;
    if (fMouseGrab == keep)
        fMouseGrab = VWindow();
    fBackend->DestroyPlatformWindow(keep);
    _Remove(keep);
    // The parent hears of the end after the sheet has left the list, so a GetSheet call from its
    // delegate no longer finds that sheet.
    if (!sheetParent.IsClosed())
        if (IWindowDelegate* d = sheetParent.GetData()->GetDelegate())
            d->WindowDidEndSheet(sheetParent);
    _UpdateMain();
}

void VWindowServer::Show(const VWindow& inWindow)
{
    if (inWindow.IsNull() || inWindow.IsClosed())
        return;
    bool wasVisible = inWindow.GetData()->fVisible;
    inWindow.GetData()->fVisible = true;
    // The backend is asked only when the window goes from hidden to visible. Showing changes
    // neither the order nor the key window.
    if (!wasVisible)
        fBackend->ShowPlatformWindow(inWindow);
    _UpdateMain();
}

void VWindowServer::ShowAsSheet(const VWindow& inWindow, const VWindow& inParent)
{
    if (inWindow.IsNull() || inWindow.IsClosed())
        return;
    // A window already paired with a parent keeps that pair, and showing it again does not
    // announce a new sheet. The pair outlives Hide and goes when either window closes. With a null
    // parent the window is shown as an ordinary one.
    bool newSheet = !inParent.IsNull() && GetSheetParent(inWindow).IsNull();
    if (newSheet)
        fSheets.emplace_back(inWindow, inParent);
    inWindow.GetData()->fSheet = !inParent.IsNull();
    // The parent's delegate is told before the sheet becomes visible.
    if (newSheet && !inParent.IsClosed())
        if (IWindowDelegate* d = inParent.GetData()->GetDelegate())
            d->WindowWillBeginSheet(inParent);
    Show(inWindow);
}

void VWindowServer::Hide(const VWindow& inWindow)
{
    if (inWindow.IsNull() || !inWindow.IsVisible())
        return;
    // Cleared before _UpdateMain runs, since that picks among visible windows. If the hidden
    // window was key, no window is key afterwards; the key status is not handed on.
    inWindow.GetData()->fVisible = false;
    fBackend->HidePlatformWindow(inWindow);
    if (fKey == inWindow)
        _SetKey(VWindow());
    _UpdateMain();
}

void VWindowServer::BringToFront(const VWindow& inWindow)
{
    auto it = std::find(fWindows.begin(), fWindows.end(), inWindow);
    if (it == fWindows.end())
        return;
    // Moves one element to the front and keeps the order of the rest: [A, B, C] with C chosen
    // becomes [C, A, B]. A closed window is no longer in the list and was turned away above.
    std::rotate(fWindows.begin(), it, it + 1);
    fBackend->RaisePlatformWindow(inWindow);
    _UpdateMain();
}

// Main status follows from the _UpdateMain call in BringToFront. The key window is not touched;
// that takes MakeKey.
void VWindowServer::Select(const VWindow& inWindow) { BringToFront(inWindow); }

// A hidden window is ignored and a delegate may refuse. For a window that is already key, _SetKey
// returns early without notifications, but the backend is still asked.
void VWindowServer::MakeKey(const VWindow& inWindow)
{
    if (inWindow.IsNull() || !inWindow.IsVisible())
        return;
    if (IWindowDelegate* d = inWindow.GetData()->GetDelegate())
        if (!d->WindowCanBecomeKey(inWindow))
            return;
    _SetKey(inWindow);
    fBackend->MakePlatformWindowKey(inWindow);
}

void VWindowServer::_SetKey(const VWindow& inWindow)
{
    if (fKey == inWindow)
        return;
    VWindow old = fKey;
    // Set before the callbacks, so the window that resigns already sees its successor from
    // GetKeyWindow. A null window means that none is key.
    fKey = inWindow;
    if (!old.IsNull()) {
        if (IWindowDelegate* d = old.GetData()->GetDelegate())
            d->WindowDidResignKey(old);
        else if (fListener != nullptr)
            fListener->WindowDidResignKey(old);
    }
    if (!inWindow.IsNull()) {
        if (IWindowDelegate* d = inWindow.GetData()->GetDelegate())
            d->WindowDidBecomeKey(inWindow);
        else if (fListener != nullptr)
            fListener->WindowDidBecomeKey(inWindow);
    }
}

// Main is derived from the list, not set directly: the first window from the front that is
// visible, has the option and is not refused by its delegate. Anything that changes order or
// visibility must therefore call this. A delegate must not add, remove or reorder windows while it
// answers WindowCanBecomeMain, as the loop is walking the list.
void VWindowServer::_UpdateMain()
{
    VWindow main;
    for (const VWindow& w : fWindows) {
        if (w.IsVisible() && (w.GetData()->GetOptions() & kWindowOpt_CanBecomeMain)) {
            IWindowDelegate* d = w.GetData()->GetDelegate();
            if (d != nullptr && !d->WindowCanBecomeMain(w))
                continue;
            main = w;
            break;
        }
    }
    // Most calls end here; without this test each show or raise would repeat the notifications.
    if (main == fMain)
        return;
    VWindow old = fMain;
    fMain = main;
    // A closed window is not told that it resigned main. Close marks it closed before calling
    // here, so its delegate has WindowWillClose as the sign.
    if (!old.IsNull() && !old.IsClosed()) {
        if (IWindowDelegate* d = old.GetData()->GetDelegate())
            d->WindowDidResignMain(old);
        else if (fListener != nullptr)
            fListener->WindowDidResignMain(old);
    }
    if (!main.IsNull()) {
        if (IWindowDelegate* d = main.GetData()->GetDelegate())
            d->WindowDidBecomeMain(main);
        else if (fListener != nullptr)
            fListener->WindowDidBecomeMain(main);
    }
}

// The plain move tells no delegate; UserMoveTo adds the notifications around it.
void VWindowServer::MoveTo(const VWindow& inWindow, double inX, double inY)
{
    if (inWindow.IsNull() || inWindow.IsClosed())
        return;
    inWindow.GetData()->fContent.x = inX;
    inWindow.GetData()->fContent.y = inY;
    fBackend->MovePlatformWindow(inWindow);
}

void VWindowServer::ResizeTo(const VWindow& inWindow, double inWidth, double inHeight)
{
    if (inWindow.IsNull() || inWindow.IsClosed())
        return;
    // A negative size is stored as 0. The backend is called after the views have their new bounds,
    // so whatever it draws from then on uses the new layout.
    inWindow.GetData()->fContent.width = std::max(0.0, inWidth);
    inWindow.GetData()->fContent.height = std::max(0.0, inHeight);
    if (VContentView* content = inWindow.GetContentView()) {
        VRect bounds = inWindow.GetLocalContentRect();
        content->SetBounds(bounds, false);
    }
    fBackend->ResizePlatformWindow(inWindow);
}

void VWindowServer::CollapseAll(bool inCollapse)
{
    for (VWindow& w : fWindows)
        w.GetData()->fCollapsed = inCollapse;
}

// Holds are counted, but Flush ends them all: after three calls here a single Flush brings the
// count to 0 and redraws.
void VWindowServer::DisableScreenUpdatesUntilFlush(const VWindow& inWindow)
{
    if (!inWindow.IsNull())
        ++inWindow.GetData()->fScreenUpdatesHeld;
}

void VWindowServer::Flush(const VWindow& inWindow)
{
    if (inWindow.IsNull())
        return;
    inWindow.GetData()->fScreenUpdatesHeld = 0;
    Update(inWindow);
}

void VWindowServer::Invalidate(const VWindow& inWindow, const VRegion& inRegion)
{
    if (inWindow.IsNull() || inWindow.IsClosed())
        return;
    inWindow.GetData()->fPlatformInval.Add(inRegion);
    fBackend->InvalidateRegion(inWindow, inRegion);
}

VRegion VWindowServer::GetDirtyRegion(const VWindow& inWindow) const
{
    return fBackend->GetDirtyRegion(inWindow);
}

void VWindowServer::Update(const VWindow& inWindow)
{
    if (inWindow.IsVisible() && inWindow.GetData()->fScreenUpdatesHeld == 0)
        fBackend->Update(inWindow);
}

void VWindowServer::UpdateAll()
{
    std::vector<VWindow> windows = fWindows;   // a redraw may close a window
    // The copied handles keep the windows alive during the pass, and the test skips those closed
    // by an earlier redraw. A window created meanwhile waits for the next round.
    for (const VWindow& w : windows)
        if (!w.IsClosed())
            Flush(w);
}

VGraphicContext* VWindowServer::RetainDrawingContext(const VWindow& inWindow)
{
    return inWindow.IsClosed() ? nullptr : fBackend->RetainDrawingContext(inWindow);
}

bool VWindowServer::SaveContentAsPNG(const VWindow& inWindow, const std::filesystem::path& inPath)
{
    return !inWindow.IsClosed() && fBackend->SaveContentAsPNG(inWindow, inPath);
}

VWindow VWindowServer::GetSheet(const VWindow& inParent) const
{
    // Only a visible sheet counts here, because a hidden one keeps its pair. GetSheetParent below
    // has no such test and answers for hidden sheets too.
    for (const auto& [sheet, parent] : fSheets)
        if (parent == inParent && sheet.IsVisible())
            return sheet;
    return {};
}

VWindow VWindowServer::GetSheetParent(const VWindow& inSheet) const
{
    for (const auto& [sheet, parent] : fSheets)
        if (sheet == inSheet)
            return parent;
    return {};
}

VWindow VWindowServer::FindWindowAt(const VPoint& inGlobal) const
{
    // A window the mouse passes through (a drag image) is found by no point.
    for (const VWindow& w : fWindows)
        if (w.IsVisible() && !w.GetData()->fAttributes.fIgnoresMouse && w.GetFrame().Contains(inGlobal))
            return w;
    return {};
}

// Every input event tells which modifier keys are down while it happens;
// the last one posted is the keyboard state until the next (the text-input
// mark is not a key).
void VWindowServer::_RecordModifiers(uint32_t inModifiers)
{
    // Replaces the whole state instead of adding to it, so typed text, which carries the
    // text-input mark alone, leaves no modifier down.
    XMacEvent::SetCurrentModifiers(inModifiers & ~uint32_t(kModifier_TextInput));
}

bool VWindowServer::PostMouse(OsType inSubKind, const VPoint& inGlobal, uint32_t inModifiers, const VWindow& inWindow,
                              uint16_t inButton)
{
    return PostMouseAt(inSubKind, inGlobal, inModifiers, inWindow, VTickClock::GetTicks(), inButton);
}

bool VWindowServer::PostMouseAt(OsType inSubKind, const VPoint& inGlobal, uint32_t inModifiers, const VWindow& inWindow,
                                uint32_t inTicks, uint16_t inButton)
{
    // Mouse position, modifiers, buttons and click count are all updated before a dispatcher is
    // looked for, so they stay right even when the method returns false.
    fMouse = inGlobal;
    _RecordModifiers(inModifiers);
    VWindow target = inWindow.IsNull() ? FindWindowAt(inGlobal) : inWindow;
    // Outside every window, moves and the up after a mouse-down go to the
    // window of the mouse-down (whose views may be tracking the mouse).
    if (target.IsNull() && inSubKind != kEventSub_MouseDown && !fMouseGrab.IsClosed())
        target = fMouseGrab;
    // Buttons 1, 2 and 3 become bits 1, 2 and 4, and another number counts as the primary. Primary
    // and middle held together give 5.
    const int32_t buttonBit = inButton == 2 ? 2 : inButton == 3 ? 4 : 1;
    if (inSubKind == kEventSub_MouseDown) {
        const double threshold = VWindowMgr::Get().GetDragThreshold();
        const uint32_t serial = target.IsNull() ? 0 : target.GetData()->GetSerial();
        // The tick difference is unsigned, so it holds when the clock wraps: a press at 0xFFFFFFF0
        // and one at 10 are 26 ticks apart, within the default 30. A press with an earlier time
        // gives a huge difference and counts as 1. Distance is measured per axis from the previous
        // press, not the first of the series. Two presses outside all windows share serial 0 and
        // can also count on.
        const bool again = fClickCount > 0 && serial == fLastPressWindow && inButton == fLastPressButton &&
                           inTicks - fLastPressTicks <= VWindowMgr::Get().GetDoubleClickTicks() &&
                           std::abs(inGlobal.x - fLastPress.x) <= threshold &&
                           std::abs(inGlobal.y - fLastPress.y) <= threshold;
        fClickCount = again ? fClickCount + 1 : 1;
        fLastPressWindow = serial;
        fLastPress = inGlobal;
        fLastPressTicks = inTicks;
        fLastPressButton = inButton;
        fButtonDown = true;
        fButtons |= buttonBit;
        // A second button pressed while the first is held moves the grab to its own window, or
        // clears it when pressed outside all windows.
        fMouseGrab = target;
    } else if (inSubKind == kEventSub_MouseUp) {
        fButtons &= ~buttonBit;
        // With two buttons held, fButtons is 3; releasing the secondary leaves 1, so the button
        // still counts as down and the grab stays until the last release.
        fButtonDown = fButtons != 0;
        if (!fButtonDown) {
            // The target was chosen above, so this release still reaches the grabbing window. A
            // user drag ends here too, before the release itself is dispatched.
            fMouseGrab = VWindow();
            if (!fUserDrag.IsNull())
                EndUserDrag();
        }
    }
    IEventDispatcher* dispatcher = _InputTarget(target);
    if (dispatcher == nullptr)
        return false;
    auto event = AdoptRef(new VMouseEvent(inSubKind, target, inTicks, inGlobal, inModifiers,
                                          inButton == 2 || (inModifiers & kModifier_Control) != 0));
    event->SetButton(inButton);
    // A move with no button down carries 1; moves during a press and the release carry the count
    // of the press, so the release of a double click says 2.
    event->SetClickCount(inSubKind == kEventSub_MouseMoved && !fButtonDown ? 1 : fClickCount);
    return dispatcher->DispatchMouseEvent(target, event.Get());
}

bool VWindowServer::PostKey(OsType inSubKind, const VString& inText, uint16_t inKeyCode, uint32_t inModifiers,
                            const VWindow& inWindow, bool inBlocking)
{
    _RecordModifiers(inModifiers);
    // With neither a given window nor a key window the target is null, _InputTarget returns null
    // and the key is reported as not handled.
    VWindow target = inWindow.IsNull() ? fKey : inWindow;
    IEventDispatcher* dispatcher = _InputTarget(target);
    if (dispatcher == nullptr)
        return false;
    auto event = AdoptRef(new VKeyEvent(inSubKind, target, VTickClock::GetTicks(), inText, inKeyCode, inModifiers));
    event->SetBlocking(inBlocking);
    return dispatcher->DispatchKeyEvent(target, event.Get());
}

bool VWindowServer::PostWheel(const VPoint& inGlobal, double inDeltaX, double inDeltaY, const VWindow& inWindow)
{
    // The wheel follows the point alone: it does not use the mouse grab, and it changes neither
    // the stored mouse position nor the modifiers.
    VWindow target = inWindow.IsNull() ? FindWindowAt(inGlobal) : inWindow;
    IEventDispatcher* dispatcher = _InputTarget(target);
    if (dispatcher == nullptr)
        return false;
    auto event = AdoptRef(new VWheelEvent(target, VTickClock::GetTicks(), inGlobal, inDeltaX, inDeltaY));
    return dispatcher->DispatchWheelEvent(target, event.Get());
}

void VWindowServer::PostTypedText(const VString& inText, const VWindow& inWindow)
{
    // The key window is taken once, so the text keeps going to it even if one of the keys makes
    // another window key.
    const VWindow target = inWindow.IsNull() ? fKey : inWindow;
    // Works in UTF-16 units: an A followed by the pair 0xD83D 0xDE00 is three units but two
    // key-downs, since the first half of a pair takes the next unit with it. A first half at the
    // very end is sent alone.
    for (VIndex i = 0; i < inText.GetLength(); ++i) {
        VString one;
        one.AppendUniChar(inText[i]);
        // A character outside the basic plane stays one key.
        if (inText[i] >= 0xD800 && inText[i] <= 0xDBFF && i + 1 < inText.GetLength())
            one.AppendUniChar(inText[++i]);
        (void)PostKey(kEventSub_KeyDown, one, 0, kModifier_TextInput, target);
    }
}

bool VWindowServer::PostMarkedText(const VString& inText, int32_t inCursor, const VWindow& inWindow)
{
    ITextInputClient* client = GetTextInputClient(inWindow.IsNull() ? fKey : inWindow);
    if (client == nullptr)
        return false;
    // The caret is a range of length 0, and a negative cursor is moved to the start.
    client->setMarkedText(inText, VTextRange{std::max(0, inCursor), 0}, VTextRange{});
    return true;
}

void VWindowServer::PostCommittedText(const VString& inText, const VWindow& inWindow)
{
    const VWindow target = inWindow.IsNull() ? fKey : inWindow;
    // A client gets the text in one call; without one it is split into key-downs.
    if (ITextInputClient* client = GetTextInputClient(target))
        client->insertText(inText, VTextRange{});
    else
        PostTypedText(inText, target);
}

ITextInputClient* VWindowServer::GetTextInputClient(const VWindow& inWindow) const
{
    if (inWindow.IsNull() || inWindow.IsClosed())
        return nullptr;
    // An event view decides alone: when it returns null, the content view's manager is not asked.
    if (IEventDispatcher* view = inWindow.GetData()->fEventView)
        return view->GetTextInputClient();
    VContentView* content = inWindow.GetContentView();
    if (content == nullptr || content->GetIMEManager().GetDelegate() == nullptr)
        return nullptr;
    return &content->GetIMEManager();
}

// A window's own event view (the data-entry view) takes its input before
// the application's dispatcher, to which it forwards what it lets through.
IEventDispatcher* VWindowServer::_InputTarget(const VWindow& inWindow) const
{
    if (inWindow.IsNull())
        return nullptr;
    // The event view is returned even when no dispatcher is installed, so such a window can take
    // input without one.
    if (IEventDispatcher* view = inWindow.GetData()->fEventView)
        return view;
    return fDispatcher;
}

}  // namespace ovak
