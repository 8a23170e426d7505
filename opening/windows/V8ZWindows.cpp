// The application's window functions over the window manager and the
// window server: registry queries and changes, the windows of a process,
// palettes that follow the front document window, focus, mouse capture and
// update regions.
#include "opening/windows/V8ZWindows.h"

#include <algorithm>
#include <atomic>
#include <map>

#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/VWindowStack.h"
#include "platform/gui/VWindowServer.h"

namespace ovak {

namespace {

// Joins two sources about windows: the window manager's state for each registered window, and the
// window server that shows, orders and closes them. Lookups go through Manager and State, and
// without a manager or a registered window queries give a neutral answer and registry changes do
// nothing. Showing and hiding run mainly through myShowWindow and DoHideWindow, which advance a
// shared visibility stamp. The state's fMustStayHidden flag ties these to the process functions
// and to IdleWindows, which shows and hides palettes as the front document changes. Server calls
// can close windows, so some code looks a state up again after them.
int32_t sVisibilityStamp = 0;
// The one window delwstateproc leaves open when it removes the states of a process.
VWindow sApplicationModeWindow;
// Per process: the front document window seen by the last IdleWindows.
std::map<int32_t, std::pair<VWindow, bool>> sLastFrontDocument;

V8ZWindowManager* Manager() { return V8ZWindowManager::GetApplicationManager(); }

// The result is null without a manager as well as for an unregistered window, so callers test it
// before use. Look it up again after a call that may close the window.
V8ZWindowState* State(const VWindow& inWindow)
{
    V8ZWindowManager* m = Manager();
    return m != nullptr ? m->FindState(inWindow) : nullptr;
}

bool IsOwnerHidden(const VWindow& inWindow)
{
    V8ZWindowState* s = State(inWindow);
    if (s == nullptr)
        return false;
    // Adopting takes over the reference already counted, so it is given up when this function
    // returns. A process that no longer exists counts as not hidden.
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(s->fProcess));   // Get8ZTask retains
    return process && process->IsHidden();
}

// Returns a copy, not a view of the slots, because callers show, hide or close windows while they
// walk it and the table may change under them. Empty slots are skipped.
std::vector<VWindow> WindowsOfProcess(int32_t inProcess)
{
    std::vector<VWindow> windows;
    if (V8ZWindowManager* m = Manager())
        for (V8ZWindowState* s : m->GetSlots())
            if (s != nullptr && s->fProcess == inProcess)
                windows.push_back(s->fWindow);
    return windows;
}

}  // namespace

// ---------------------------------------------------------------------------
// Queries

WindowLevel GetWindowLevel(const VWindow& inWindow)
{
    V8ZWindowState* s = State(inWindow);
    return s != nullptr ? s->fLevel : kWindowLevel_None;
}

bool IsFloatingWindow(const VWindow& inWindow)
{
    // Modal and document windows are not floating, and neither is an unregistered window, whose
    // level is kWindowLevel_None.
    WindowLevel level = GetWindowLevel(inWindow);
    return level == kWindowLevel_Toolbar || level == kWindowLevel_Floating || level == kWindowLevel_Popup;
}

bool IsToolbarWindow(const VWindow& inWindow) { return GetWindowLevel(inWindow) == kWindowLevel_Toolbar; }

bool IsSheetWindow(const VWindow& inWindow) { return !GetSheetWindowParent(inWindow).IsNull(); }

VWindow GetSheetWindowParent(const VWindow& inWindow)
{
    V8ZWindowState* s = State(inWindow);
    return s != nullptr ? s->fParent : VWindow();
}

bool IsMenuHandler(const VWindow& inWindow)
{
    V8ZWindowManager* m = Manager();
    return m != nullptr && m->IsMenuHandler(inWindow);
}

int32_t Get8ZWindowID(const VWindow& inWindow)
{
    V8ZWindowManager* m = Manager();
    return m != nullptr ? m->Get8ZWindowID(inWindow) : 0;
}

void Find8ZWindowByID(int32_t inNumber, VWindow& outWindow)
{
    V8ZWindowManager* m = Manager();
    outWindow = m != nullptr ? m->Find8ZWindowByID(inNumber) : VWindow();
}

OsType Get8ZWindowKind(const VWindow& inWindow)
{
    V8ZWindowState* s = State(inWindow);
    return s != nullptr ? s->fKind : 0;
}

int32_t getprocessid(const VWindow& inWindow)
{
    V8ZWindowManager* m = Manager();
    // Without a manager the answer is -1 rather than 0, as 0 is a process number in use.
    return m != nullptr ? m->GetProcess8ZID(inWindow) : -1;
}

saisierec* GetZFromWindow(const VWindow& inWindow)
{
    V8ZWindowState* s = State(inWindow);
    return s != nullptr ? s->fContext : nullptr;
}

bool IsWindowHilited(const VWindow& inWindow)
{
    VWindowServer& server = VWindowServer::Get();
    return !inWindow.IsNull() && (server.GetMainWindow() == inWindow || server.GetKeyWindow() == inWindow);
}

bool HasCompositingAttribute(const VWindow& inWindow)
{
    return !inWindow.IsNull() && inWindow.GetData()->fCompositing;
}

VWindow GetCurActiveWindow() { return VWindowServer::Get().GetMainWindow(); }

VWindow GetFrontDocument8ZWindow()
{
    VWindowServer& server = VWindowServer::Get();
    VWindow main = server.GetMainWindow();
    if (main.IsNull())
        return main;
    // A sheet on the main window stands in for it, so callers compare and test the sheet, not the
    // window beneath.
    VWindow sheet = server.GetSheet(main);
    return sheet.IsNull() ? main : sheet;
}

VWindow GetFront8ZWindow(bool inIncludeToolbar)
{
    // The server lists windows front to back, so the first one that is visible and registered is
    // the answer. Windows the manager does not know are passed over even when they are in front.
    for (const VWindow& w : VWindowServer::Get().GetWindows()) {
        if (!w.IsVisible())
            continue;
        V8ZWindowState* s = State(w);
        if (s == nullptr || (!inIncludeToolbar && s->fLevel == kWindowLevel_Toolbar))
            continue;
        return w;
    }
    return VWindow();
}

WindowLevel GetHighestLevel(VWindow* outWindow)
{
    VWindow front = GetFront8ZWindow(false);
    if (outWindow != nullptr)
        *outWindow = front;
    WindowLevel level = GetWindowLevel(front);
    // With no front window the level falls back to kWindowLevel_Document, while outWindow still
    // receives the null window.
    return level == kWindowLevel_None ? kWindowLevel_Document : level;
}

void GetAllWindowsInCurrentProcess(std::vector<VWindow>& outWindows) { outWindows = WindowsOfProcess(theprocessid); }

void GetAllFormsInCurrentProcess(std::vector<saisierec*>& outForms)
{
    outForms.clear();
    for (const VWindow& w : WindowsOfProcess(theprocessid))
        if (saisierec* z = GetZFromWindow(w))
            outForms.push_back(z);
}

WindowLevel ComputeWindowLevel(int32_t inType, WindowLevel inLevel)
{
    // An explicit level wins over the type. Otherwise type 1 gives Modal, 724 and 1990 give
    // Floating, 255 gives Popup, and a type outside the lists, such as 8, gives Document.
    if (inLevel != kWindowLevel_None)
        return inLevel;
    if (inType == 1 || inType == 5)
        return kWindowLevel_Modal;
    if (inType == 255)
        return kWindowLevel_Popup;
    if ((inType >= 720 && inType <= 735) || (inType >= 1984 && inType <= 1999))
        return kWindowLevel_Floating;
    return kWindowLevel_Document;
}

namespace {
// Atomic, so the setter and getter need no lock.
std::atomic<bool> sNewWindowsArePalettes{false};
}   // namespace

void SetNewWindowsArePalettes(bool inPalettes) { sNewWindowsArePalettes = inPalettes; }

bool GetNewWindowsArePalettes() { return sNewWindowsArePalettes.load(); }

// ---------------------------------------------------------------------------
// Changes

void addstatewindow(const VWindow& inWindow, int32_t inProcess, WindowLevel inLevel, const VWindow& inParent, bool)
{
    V8ZWindowManager* m = Manager();
    if (m == nullptr || inWindow.IsNull())
        return;
    VError error = VE_OK;
    (void)m->AddState(error, inWindow, inProcess, inLevel, inParent);
}

void delstatewindow(const VWindow& inWindow)
{
    if (V8ZWindowManager* m = Manager())
        m->WindowWillClose(inWindow);
}

void changePID(const VWindow& inWindow, int32_t inProcess)
{
    if (V8ZWindowManager* m = Manager())
        m->SetProcess8ZID(inWindow, inProcess);
}

saisierec* AssociateZwithWindow(saisierec* inContext, const VWindow& inWindow)
{
    V8ZWindowManager* m = Manager();
    return m != nullptr ? m->AssociateZwithWindow(inContext, inWindow) : nullptr;
}

void Set8ZWindowKind(const VWindow& inWindow, OsType inKind)
{
    if (V8ZWindowState* s = State(inWindow))
        s->fKind = inKind;
}

void SetPaletteParentWindowKind(const VWindow& inWindow, OsType inKind)
{
    if (V8ZWindowState* s = State(inWindow))
        s->fPaletteParentKind = inKind;
}

void SwapAssociatedWindowKinds(OsType inKind, OsType inReplacement, bool inRestore)
{
    // Goes through the windows of all processes, not just the current one.
    if (V8ZWindowManager* m = Manager())
        for (V8ZWindowState* s : m->GetSlots())
            if (s != nullptr)
                s->SwapKinds(inKind, inReplacement, inRestore);
}

void SetWindowHidden(const VWindow& inWindow, bool inHidden)
{
    if (V8ZWindowManager* m = Manager())
        m->SetWindowHidden(inWindow, inHidden);
}

void CallAllFormsInProcess(int32_t inProcess)
{
    // Windows without a form are skipped; for the others the call is only marked as pending
    // through the context services.
    for (const VWindow& w : WindowsOfProcess(inProcess))
        if (saisierec* z = GetZFromWindow(w))
            GetWindowContextServices()->SetPendingCall(z);
}

void CheckWindowStates() {}
void ResizeMDIForToolbar() {}
void myCascadeWindows() {}

void myCollapseAllWindows(bool inCollapse) { VWindowServer::Get().CollapseAll(inCollapse); }

void mySetWindowPos(const VWindow& inWindow, int32_t inX, int32_t inY, bool)
{
    VWindowServer::Get().MoveTo(inWindow, inX, inY);
}

void mySetWindowSize(const VWindow& inWindow, int32_t inWidth, int32_t inHeight, bool inRedraw)
{
    VWindowServer::Get().ResizeTo(inWindow, inWidth, inHeight);
    // Must follow the resize: myInvalWindow reads the content rectangle at that moment, so the
    // area marked is that of the new size.
    if (inRedraw)
        myInvalWindow(inWindow);
}

void myBringWindowToFront(const VWindow& inWindow) { VWindowServer::Get().BringToFront(inWindow); }

void myShowWindow(const VWindow& inWindow)
{
    if (inWindow.IsNull())
        return;
    // Cleared even when the owner is hidden and nothing can be shown yet, so that
    // ShowProcessWindows will show this window later.
    if (V8ZWindowState* s = State(inWindow))
        s->fMustStayHidden = false;
    // A hidden process keeps its windows off the screen. Otherwise a window with a parent has to
    // be attached to it as a sheet, and the rest are shown on their own.
    if (!IsOwnerHidden(inWindow)) {
        VWindow parent = GetSheetWindowParent(inWindow);
        if (!parent.IsNull())
            VWindowServer::Get().ShowAsSheet(inWindow, parent);
        else
            VWindowServer::Get().Show(inWindow);
    }
    // Also advances when the hidden owner kept the window off the screen: a new stamp means
    // visibility may have changed, not that it did.
    ++sVisibilityStamp;
}

void DoHideWindow(const VWindow& inWindow)
{
    // The form's object capture is released first, even if the window turns out to be hidden
    // already.
    if (saisierec* z = GetZFromWindow(inWindow))
        GetWindowContextServices()->ReleaseObjectCapture(z);
    // The stamp moves only when a visible window is really hidden. Keyboard focus is left to the
    // caller; myHideWindow and the loops over windows check it afterwards.
    if (!inWindow.IsNull() && inWindow.IsVisible()) {
        VWindowServer::Get().Hide(inWindow);
        ++sVisibilityStamp;
    }
}

void myHideWindow(const VWindow& inWindow)
{
    DoHideWindow(inWindow);
    CheckKeyboardFocus8Z(true);
}

void mySelectWindow(const VWindow& inWindow, bool inShow)
{
    if (inWindow.IsNull())
        return;
    V8ZWindowState* s = State(inWindow);
    // As in myShowWindow, the flag is cleared before the owner is tested, so the request survives
    // a hidden process.
    if (inShow && s != nullptr)
        s->fMustStayHidden = false;
    // With inShow false a hidden window stays hidden; this lets BringProcessWindowsToFront reorder
    // windows without revealing any.
    if (!(inWindow.IsVisible() || inShow) || IsOwnerHidden(inWindow))
        return;
    VWindowServer& server = VWindowServer::Get();
    VWindow parent = GetSheetWindowParent(inWindow);
    // A sheet is only shown on its parent; it is neither selected nor made key here.
    if (!parent.IsNull()) {
        server.ShowAsSheet(inWindow, parent);
        return;
    }
    server.Show(inWindow);
    server.Select(inWindow);
    WindowLevel level = GetWindowLevel(inWindow);
    // An unregistered window counts as focusable. Toolbar and floating windows come forward
    // without taking the keyboard from the document, while a popup may take it.
    bool focusable = s == nullptr || s->fFocusable;
    if (focusable && level != kWindowLevel_Toolbar && level != kWindowLevel_Floating)
        server.MakeKey(inWindow);
}

void myShowAndSelectWindow(const VWindow& inWindow) { mySelectWindow(inWindow, true); }

void myDisposeWindow(const VWindow& inWindow)
{
    if (inWindow.IsNull())
        return;
    // Hiding first releases the form's capture and advances the stamp while the state is still
    // registered; after the close the form could no longer be found.
    if (inWindow.IsVisible())
        DoHideWindow(inWindow);
    VWindowServer::Get().Close(inWindow);
    // Without a listening manager the closing did not reach the registry.
    if (State(inWindow) != nullptr)
        delstatewindow(inWindow);
}

int32_t HideProcessWindows(int32_t inProcess)
{
    // Processes 0 and 1 never have their windows hidden by this call. The result is 0 in either
    // case.
    if (inProcess == 0 || inProcess == 1)
        return 0;
    for (const VWindow& w : WindowsOfProcess(inProcess)) {
        DoHideWindow(w);
        // Checked after each window, so the focus does not rest on one just hidden while the next
        // is handled.
        CheckKeyboardFocus8Z(true);
    }
    return 0;
}

void ShowProcessWindows(int32_t inProcess)
{
    for (const VWindow& w : WindowsOfProcess(inProcess)) {
        // Looked up for each window in turn, as showing an earlier one may have removed it.
        // Windows flagged to stay hidden, such as palettes IdleWindows put away, are left out.
        V8ZWindowState* s = State(w);
        if (s != nullptr && !s->fMustStayHidden)
            myShowWindow(w);
    }
}

void BringProcessWindowsToFront(int32_t inProcess, VWindowStack* inStack)
{
    std::vector<VWindow> stackWindows;
    if (inStack != nullptr)
        for (const St8ZWindowInfo& info : inStack->GetEntries())
            stackWindows.push_back(info.fWindow);
    std::vector<VWindow> others;   // back to front
    for (const VWindow& w : VWindowServer::Get().GetWindows()) {
        V8ZWindowState* s = State(w);
        if (s == nullptr || s->fProcess != inProcess)
            continue;
        if (std::find(stackWindows.begin(), stackWindows.end(), w) != stackWindows.end())
            continue;
        // Inserting at the start reverses the server's order. Front to back A, B, C becomes C, B,
        // A; selecting them in that sequence leaves A in front again, so the windows keep their
        // order among themselves.
        others.insert(others.begin(), w);
    }
    // Each selection puts its window in front of those before it, so the stack's windows end up
    // behind the process's other windows.
    for (const VWindow& w : stackWindows)
        mySelectWindow(w, false);
    for (const VWindow& w : others)
        mySelectWindow(w, false);
}

void delwstateproc(int32_t inProcess)
{
    V8ZWindowManager* m = Manager();
    if (m == nullptr)
        return;
    // Direct updates are off while states and windows go, and are switched on again at the end.
    // Keep the two calls paired if you add a return in between.
    V8ZScheduler* scheduler = V8ZScheduler::Get();
    if (scheduler != nullptr)
        scheduler->SetDirectUpdate(false);
    bool removed = true;
    while (removed) {
        removed = false;
        for (V8ZWindowState* s : m->GetSlots()) {
            if (s == nullptr || s->fProcess != inProcess)
                continue;
            // Copied because the state is not to be used once it has been removed.
            VWindow w = s->fWindow;
            // The state goes before the window is closed, so myDisposeWindow finds none and does
            // not remove it a second time. The walk ends because each pass takes out one state of
            // the process.
            m->RemoveState(s);
            removed = true;
            // The application mode window loses its state but stays open.
            if (!(w == sApplicationModeWindow))
                myDisposeWindow(w);
            break;   // the table changed: walk again from the first window
        }
    }
    if (scheduler != nullptr)
        scheduler->SetDirectUpdate(true);
}

void IdleWindows()
{
    // Whatever the palettes do, the process's modeless dialogs get their
    // idle time.
    struct IdleDialogsAtEnd {
        // A destructor does this so that the early return below, the usual case, also reaches it.
        ~IdleDialogsAtEnd()
        {
            if (IV8ZWindowContextServices* services = GetWindowContextServices())
                services->IdleModelessDialogs();
        }
    } idleDialogs;
    VWindowServer& server = VWindowServer::Get();
    VWindow front = GetFrontDocument8ZWindow();
    bool active = server.IsApplicationActive();
    auto seen = sLastFrontDocument.find(theprocessid);
    // Palettes are looked at again only when the front window or the active state differs from the
    // last pass of this process. A new kind on the same front window therefore has no effect until
    // one of them changes.
    if (seen != sLastFrontDocument.end() && seen->second.first == front && seen->second.second == active)
        return;
    sLastFrontDocument[theprocessid] = {front, active};
    // In the background, or with no front document, the kind is 0. Windows with parent kind 0 are
    // skipped below, so nothing matches it and the visible palettes are hidden.
    OsType frontKind = (active && !front.IsNull()) ? Get8ZWindowKind(front) : 0;
    for (const VWindow& w : WindowsOfProcess(theprocessid)) {
        V8ZWindowState* s = State(w);
        if (s == nullptr || s->fPaletteParentKind == 0)
            continue;
        if (s->fPaletteParentKind == frontKind) {
            if (!w.IsVisible())
                myShowWindow(w);
            s->fMustStayHidden = false;
        } else if (w.IsVisible()) {
            // Only a palette that was visible is hidden and flagged; one already hidden keeps its
            // flag as it was.
            DoHideWindow(w);
            CheckKeyboardFocus8Z(true);
            // Hiding and the focus check may have closed the window, so the earlier pointer is not
            // reused. The flag keeps ShowProcessWindows from bringing the palette back; showing it
            // for a matching document clears it.
            if (V8ZWindowState* again = State(w))
                again->fMustStayHidden = true;
        }
    }
}

// Meant for comparing with an earlier value: an unchanged stamp means neither myShowWindow nor
// DoHideWindow has altered anything since.
int32_t GetWindowVisibilityStamp() { return sVisibilityStamp; }

void SetApplicationModeWindow(const VWindow& inWindow) { sApplicationModeWindow = inWindow; }

VWindow GetApplicationModeWindow() { return sApplicationModeWindow; }

// ---------------------------------------------------------------------------
// Focus and mouse

VWindow GetKeyboardFocus8Z()
{
    V8ZWindowManager* m = Manager();
    return m != nullptr ? m->GetKeyboardFocus8Z() : VWindow();
}

bool HasKeyboardFocus8Z(const VWindow& inWindow)
{
    V8ZWindowManager* m = Manager();
    return m != nullptr && m->HasKeyboardFocus8Z(inWindow);
}

bool GetSystemFocus8Z(VWindow* outWindow)
{
    V8ZWindowManager* m = Manager();
    if (m == nullptr) {
        // The out window is reset here too, so a caller that ignores the result does not read an
        // old value.
        if (outWindow != nullptr)
            *outWindow = VWindow();
        return false;
    }
    return m->GetSystemFocus8Z(outWindow);
}

bool SetKeyboardFocus8Z(const VWindow& inWindow, bool inImmediate)
{
    V8ZWindowManager* m = Manager();
    return m != nullptr && m->SetKeyboardFocus8Z(inWindow, inImmediate);
}

void CheckKeyboardFocus8Z(bool inDocumentsOnly)
{
    if (V8ZWindowManager* m = Manager())
        m->CheckKeyboardFocus8Z(inDocumentsOnly);
}

void SetKeyboardFocusable8Z(const VWindow& inWindow, bool inFocusable)
{
    if (V8ZWindowManager* m = Manager())
        m->SetKeyboardFocusable8Z(inWindow, inFocusable);
}

bool GetKeyboardFocusable8Z(const VWindow& inWindow)
{
    V8ZWindowManager* m = Manager();
    return m != nullptr && m->GetKeyboardFocusable8Z(inWindow);
}

void Capture8ZMouse(const VWindow& inWindow)
{
    if (V8ZWindowManager* m = Manager())
        m->Capture8ZMouse(inWindow);
}

VWindow GetCapture8ZMouse()
{
    V8ZWindowManager* m = Manager();
    return m != nullptr ? m->GetCapture8ZMouse() : VWindow();
}

bool IsMouseCaptureWindow(const VWindow& inWindow)
{
    V8ZWindowManager* m = Manager();
    return m != nullptr && m->IsMouseCaptureWindow(inWindow);
}

void PostCloseWindowCommand(const VWindow& inWindow)
{
    // The command carries the window's number, and nothing here closes the window itself.
    if (inWindow.IsNull())
        return;
    (void)Post8ZCommandTargetingWindow(Get8ZWindowID(inWindow), FourCC("CLOS"), 0, 0, VString());
}

void CloseCapture8ZMouse()
{
    VWindow capture = GetCapture8ZMouse();
    if (!capture.IsNull())
        PostCloseWindowCommand(capture);
}

void CloseCapture8ZMouseIfDifferent(const VWindow& inWindow)
{
    VWindow capture = GetCapture8ZMouse();
    // A null window posts nothing. With the capture on A, passing B sends the close command to A,
    // and passing A sends none.
    if (!inWindow.IsNull() && !capture.IsNull() && !(capture == inWindow))
        PostCloseWindowCommand(capture);
}

bool WantsMouseUp(const VWindow& inWindow, uint32_t inTicks)
{
    V8ZWindowManager* m = Manager();
    return m != nullptr && m->WantsMouseUp(inWindow, inTicks);
}

void UnregisterMouseUpWindow()
{
    if (V8ZWindowManager* m = Manager())
        m->UnregisterMouseUpWindow();
}

VWindow GetWantsMouseUpWindow()
{
    V8ZWindowManager* m = Manager();
    return m != nullptr ? m->GetWantsMouseUpWindow() : VWindow();
}

void SetLastMouseUpTicksCount(uint32_t inTicks)
{
    if (V8ZWindowManager* m = Manager())
        m->SetLastMouseUpTicksCount(inTicks);
}

// ---------------------------------------------------------------------------
// Updates

void SetUpdateEventsEnabled(const VWindow& inWindow, bool inEnable)
{
    if (V8ZWindowManager* m = Manager())
        m->SetUpdateEventsEnabled(inWindow, inEnable);
}

bool IsUpdateEventsEnabled(const VWindow& inWindow)
{
    V8ZWindowManager* m = Manager();
    // No manager counts as enabled, the opposite of the other yes or no queries here, so drawing
    // is not held back.
    return m == nullptr || m->IsUpdateEventsEnabled(inWindow);
}

int32_t SetUpdateEventsEnabledCounter(const VWindow& inWindow, int32_t inValue, bool inAdd)
{
    V8ZWindowManager* m = Manager();
    return m != nullptr ? m->SetUpdateEventsEnabledCounter(inWindow, inValue, inAdd) : 0;
}

void myInvalWindowRgn(const VWindow& inWindow, const VRegion& inRegion)
{
    // The region goes to the window's state, not to the server; UpdateSystemUpdateRegion passes it
    // on later. It is in the window's local coordinates, as myInvalWindow shows.
    if (V8ZWindowState* s = State(inWindow))
        s->InvalRegion(inRegion);
}

void myInvalWindowRect(const VWindow& inWindow, const VRect& inRect) { myInvalWindowRgn(inWindow, VRegion(inRect)); }

void myInvalWindow(const VWindow& inWindow) { myInvalWindowRect(inWindow, inWindow.GetLocalContentRect()); }

void AskUpdateEvent(const VWindow& inWindow)
{
    // Tells the manager about the dirty region without adding to it or clearing it.
    if (V8ZWindowState* s = State(inWindow))
        s->fManager->WindowGotDirtyRegion(s);
}

void TrashUpdateRegion(const VWindow& inWindow)
{
    if (V8ZWindowState* s = State(inWindow))
        s->ClearDirtyRegion();
}

void Get8ZWindowInvalRegion(const VWindow& inWindow, VRegion& outRegion)
{
    V8ZWindowState* s = State(inWindow);
    // Hands out a copy and leaves the state's region as it is. An unregistered window gives an
    // empty region, so outRegion is overwritten either way.
    outRegion = s != nullptr ? s->fDirtyRegion : VRegion();
}

bool Fetch8ZWindowInvalRegion(const VWindow& inWindow, VRegion& outRegion)
{
    // Copy first, then clear: the other way round the caller would receive an empty region and the
    // pending update would be lost.
    Get8ZWindowInvalRegion(inWindow, outRegion);
    TrashUpdateRegion(inWindow);
    return !outRegion.IsEmpty();
}

void UpdateSystemUpdateRegion(const VWindow& inWindow)
{
    VRegion region;
    // Fetching clears the state's region, so the same area is handed to the server once; a second
    // call does nothing until something is invalidated again.
    if (Fetch8ZWindowInvalRegion(inWindow, region))
        VWindowServer::Get().Invalidate(inWindow, region);
}

bool IsUpdatePending(const VWindow& inWindow)
{
    V8ZWindowState* s = State(inWindow);
    // Only looks at the region, so it can be asked repeatedly without using up the update, unlike
    // Fetch8ZWindowInvalRegion.
    return s != nullptr && !s->fDirtyRegion.IsEmpty();
}

}  // namespace ovak
