// Windows opened by the language and the toolbar windows.
#include "opening/windows/V8ZLanguageWindows.h"

#include <cmath>

#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/menus/V8ZToolbar.h"
#include "opening/windows/V8ZWindowPlacement.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "platform/gui/VWindowServer.h"

namespace ovak {

namespace {

VWindow sApplicationToolbarWindow;
V8ZWindowFactory sWindowFactory = nullptr;

constexpr int32_t kToolbarWindowType = 35;

}  // namespace

void SetWindowFactory(V8ZWindowFactory inFactory) { sWindowFactory = inFactory; }
V8ZWindowFactory GetWindowFactory() { return sWindowFactory; }

VWindow NewxWindow(const V8ZLegacyRect& inRect, const VString& inTitle, int32_t inType, int32_t inLevel,
                   const VWindow& inParent, uint32_t inOptions)
{
    if (V8ZWindowManager::GetApplicationManager() == nullptr || sWindowFactory == nullptr)
        return VWindow();
    // The legacy rectangle holds edges and the factory takes an origin and a size: left 10 and
    // right 210 give x 10 and width 200.
    VRect content{double(inRect.left), double(inRect.top), double(int32_t(inRect.right) - inRect.left),
                  double(int32_t(inRect.bottom) - inRect.top)};
    VWindow window = sWindowFactory(content, inTitle, int16_t(inType), inLevel, inParent, inOptions, theprocessid);
    // A window that was made hidden does not take the keyboard focus.
    if (window.IsVisible())
        (void)SetKeyboardFocus8Z(window, false);
    return window;
}

VWindow NewWindowFromLanguage(VWindowStack* inStack, const V8ZLegacyRect& inRect, int32_t inType, int32_t inLevel,
                              bool, const VString& inTitle, const VString& inCloseMethod, bool inCloseBox,
                              bool inRememberGeometry, IRefCountable* inGeometry, const VWindow& inParent,
                              uint32_t inOptions)
{
    // Refused before anything is changed: neither the stack nor the screen is touched when a user
    // toolbar window exists already. The application's own toolbar window does not count.
    if (inType == kToolbarWindowType && !FindUserDefinedToolbarWindow().IsNull()) {
        vThrowError(Make8ZLanguageError(k8ZErrorSecondToolbarWindow));
        return VWindow();
    }
    // Has to come before the window is made, because NewxWindow may move the keyboard focus to the
    // new one.
    if (inStack != nullptr)
        inStack->SaveTopWindowFocusableState();
    // A close method brings a close box with it, even when inCloseBox is false.
    uint32_t options = inOptions;
    if (inCloseBox || inCloseMethod.GetLength() != 0)
        options |= kNewWindowOpt_CloseBox;
    VWindow window = NewxWindow(inRect, inTitle, inType, inLevel, inParent, options);
    if (window.IsNull())
        return window;
    // A window that the platform did not make the size asked for cannot
    // take the remembered geometry.
    VRect content = window.GetContentRect();
    IRefCountable* geometry = inGeometry;
    if (content.width != double(int32_t(inRect.right) - inRect.left) ||
        content.height != double(int32_t(inRect.bottom) - inRect.top))
        geometry = nullptr;
    // The window is pushed even when its size did not match; only the geometry is withheld.
    if (inStack != nullptr)
        inStack->PushWindow(window, inCloseMethod, inRememberGeometry, geometry);
    // The application toolbar looks at itself again once a toolbar window is there.
    if (inType == kToolbarWindowType)
        V8ZToolbar::Get()->CheckToolBar();
    return window;
}

void SetApplicationToolbarWindow(const VWindow& inWindow) { sApplicationToolbarWindow = inWindow; }

VWindow FindUserDefinedToolbarWindow()
{
    V8ZWindowManager* m = V8ZWindowManager::GetApplicationManager();
    if (m == nullptr)
        return VWindow();
    // Empty slots are null and are passed over. While no application toolbar window is set, the
    // first window of the toolbar level is taken.
    for (V8ZWindowState* s : m->GetSlots())
        if (s != nullptr && s->fLevel == kWindowLevel_Toolbar && !(s->fWindow == sApplicationToolbarWindow))
            return s->fWindow;
    return VWindow();
}

VWindow FindVisibleToolbarWindow()
{
    V8ZWindowManager* m = V8ZWindowManager::GetApplicationManager();
    if (m == nullptr)
        return VWindow();
    // Unlike the search for the user's toolbar window, this one accepts the application's own too,
    // provided that it is visible.
    for (V8ZWindowState* s : m->GetSlots())
        if (s != nullptr && s->fLevel == kWindowLevel_Toolbar && s->fWindow.IsVisible())
            return s->fWindow;
    return VWindow();
}

double GetVisibleToolbarHeight()
{
    VWindow toolbar = FindVisibleToolbarWindow();
    return toolbar.IsNull() ? 0 : toolbar.GetFrame().height;
}

VRect GetToolbarWindowPlacement(double inHeight)
{
    VWindowServer& server = VWindowServer::Get();
    VRect r;
    if (!server.GetScreenWorkingArea(server.GetMainScreenIndex(), r))
        return {};
    r.height = inHeight;
    // Widened by the left coordinate on each side.
    double inset = -r.x;
    // Moves the left edge to 0 and adds twice the old left coordinate to the width: a working area
    // with x 80 and width 1840 becomes x 0 and width 2000. With x 0 nothing changes.
    r.x += inset;
    r.width -= 2 * inset;
    return r;
}

void RefreshToolbarWindow(const VWindow& inWindow)
{
    if (!inWindow.IsVisible())
        return;
    VRect frame = inWindow.GetFrame();
    VRect target = GetToolbarWindowPlacement(frame.height);
    VWindowServer& server = VWindowServer::Get();
    // The frame counts the title bar, whereas the size and position passed on below leave it out:
    // with a bar of 20 and a target of height 60 at y 0, ResizeTo gets height 40 and MoveTo gets y
    // 20.
    double bar = inWindow.GetData()->GetTitleBarHeight();
    if (frame.width != target.width || frame.height != target.height)
        server.ResizeTo(inWindow, std::trunc(target.width), std::trunc(target.height - bar));
    if (frame.x != target.x || frame.y != target.y)
        server.MoveTo(inWindow, std::trunc(target.x), std::trunc(target.y + bar));
}

void RefreshUserToolbarWindow() { RefreshToolbarWindow(FindUserDefinedToolbarWindow()); }

}  // namespace ovak
