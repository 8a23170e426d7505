// The window and screen commands of methods: titles, showing and hiding,
// the window list and the front-most window, finding a window under a
// point, window rectangles in 16-bit global coordinates, the window's
// process and kind, the screens, the window of the current form and its
// resizing by a difference.
#include <algorithm>
#include "forms/objects/VFormEventCodes.h"
#include "forms/commands/detail/VFormCommandTarget.h"
#include <cstdint>
#include <vector>

#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "Sources/CoreRuntime/params/VWindowParams.h"
#include "forms/commands/VFormLanguageCommands.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/runtime/detail/VFormListContext.h"
#include "platform/core/VJSONValue.h"
#include "values/context/VLanguageErrors.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "designlists/VTreeMenu.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/gui/VDisplay.h"
#include "platform/gui/VWindowServer.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"

using namespace ovak;
using formcmd::CommandDataEntry;
using formcmd::CurrentEventCode;

namespace {

// The window of an optional reference at parameter n (the front-most
// window of the caller when absent).
VWindow WindowAt(runtime8zLink* inLink, int inNumber)
{
    VWindow window;
    int32_t reference = 0;
    GetWindowParam(inLink, inNumber, window, reference);
    return window;
}

void do_SetWindowTitle(runtime8zLink* inLink)
{
    VString title;
    if (!GetStringParam(inLink, 1, title))
        return;
    if (VWindow window = WindowAt(inLink, 2); !window.IsNull())
        VWindowServer::Get().SetTitle(window, title);
}

void do_GetWindowTitle(runtime8zLink* inLink)
{
    const VWindow window = WindowAt(inLink, 1);
    returnString(inLink, window.IsNull() ? VString() : window.GetTitle());
}

// A pop-up window shown takes the mouse.
void do_ShowWindow(runtime8zLink* inLink)
{
    const VWindow window = WindowAt(inLink, 1);
    if (window.IsNull())
        return;
    myShowWindow(window);
    if (GetWindowLevel(window) == 7)
        Capture8ZMouse(window);
}

void do_HideWindow(runtime8zLink* inLink)
{
    if (VWindow window = WindowAt(inLink, 1); !window.IsNull())
        myHideWindow(window);
}

void do_RedrawWindow(runtime8zLink* inLink)
{
    if (VWindow window = WindowAt(inLink, 1); !window.IsNull())
        VWindowServer::Get().Invalidate(window, VRegion(window.GetLocalContentRect()));
}

// ---------------------------------------------------------------------------
// The window list, front-most first

// Windows the list commands show: visible, known to the application, not
// the toolbar window, and floating ones only when asked for.
bool IsListed(const VWindow& inWindow, bool inWithFloating)
{
    if (!inWindow.IsVisible() || IsToolbarWindow(inWindow))
        return false;
    const V8ZWindowManager* manager = V8ZWindowManager::GetApplicationManager();
    if (manager == nullptr || manager->FindState(inWindow) == nullptr)
        return false;
    return inWithFloating || !IsFloatingWindow(inWindow);
}

void do_WindowList(runtime8zLink* inLink)
{
    const bool withFloating = inLink->fParameterCount >= 2 && IsStarParam(inLink, 2);
    VDataSource_array_link array(inLink, 1, false);
    if (!array.ResizeForKindAndReport(0, CV_LongArray, 0, true))
        return;
    for (const VWindow& window : VWindowServer::Get().GetWindows()) {
        const int32_t reference = WindowToLanguageWindowID(window);
        if (reference != 0 && IsListed(window, withFloating) && array.AddLong(reference) != 0)
            return;
    }
}

void do_FrontMostWindow(runtime8zLink* inLink)
{
    const bool withFloating = inLink->fParameterCount >= 1 && IsStarParam(inLink, 1);
    for (const VWindow& window : VWindowServer::Get().GetWindows())
        if (IsListed(window, withFloating)) {
            returnWindowRef(inLink, window);
            return;
        }
    returnLong(inLink, 0);
}

// The first window behind the given one (floating palettes count).
void do_NextWindow(runtime8zLink* inLink)
{
    const VWindow from = WindowAt(inLink, 1);
    const std::vector<VWindow>& windows = VWindowServer::Get().GetWindows();
    auto it = std::find(windows.begin(), windows.end(), from);
    if (it != windows.end())
        for (++it; it != windows.end(); ++it)
            if (IsListed(*it, true)) {
                returnWindowRef(inLink, *it);
                return;
            }
    returnLong(inLink, 0);
}

// Find window(x; y; part): the window under the global point; part 3 on a
// window, 0 on none.
void do_FindWindow(runtime8zLink* inLink)
{
    const VPoint point{double(GetLongParam(inLink, 1)), double(GetLongParam(inLink, 2))};
    const VWindow window = VWindowServer::Get().FindWindowAt(point);
    if (inLink->fParameterCount >= 3)
        SetLongParam(inLink, 3, window.IsNull() ? 0 : 3);
    if (window.IsNull())
        returnLong(inLink, 0);
    else
        returnWindowRef(inLink, window);
}

// 8 documents, 14 the toolbar and palettes, 9 modal windows, 0 otherwise.
void do_WindowKind(runtime8zLink* inLink)
{
    const VWindow window = WindowAt(inLink, 1);
    int32_t kind = 0;
    if (!window.IsNull()) {
        switch (GetWindowLevel(window)) {
            case 1:
                kind = 8;
                break;
            case 2:
            case 3:
                kind = 14;
                break;
            case 4:
            case 5:
                kind = 9;
                break;
            default:
                kind = 0;
                break;
        }
    }
    returnLong(inLink, kind);
}

void do_WindowProcess(runtime8zLink* inLink)
{
    const VWindow window = WindowAt(inLink, 1);
    returnLong(inLink, window.IsNull() ? 0 : getprocessid(window));
}

// ---------------------------------------------------------------------------
// Rectangles: the content in global coordinates, left, top, right, bottom

void do_GetWindowRect(runtime8zLink* inLink)
{
    const VWindow window = WindowAt(inLink, 5);
    const VRect rect = window.IsNull() ? VRect() : window.GetContentRect();
    SetLongParam(inLink, 1, window.IsNull() ? 0 : int32_t(rect.x));
    SetLongParam(inLink, 2, window.IsNull() ? 0 : int32_t(rect.y));
    SetLongParam(inLink, 3, window.IsNull() ? 0 : int32_t(rect.x + rect.width));
    SetLongParam(inLink, 4, window.IsNull() ? 0 : int32_t(rect.y + rect.height));
}

// Set window rect(left; top; right; bottom {; window} {; *}): 16-bit
// coordinates; the window comes to the front unless the star ends the
// call; it moves and resizes only where the rectangle differs, and a form
// shown in it follows the new size.
void do_SetWindowRect(runtime8zLink* inLink)
{
    const int32_t count = inLink->fParameterCount;
    const bool star = count >= 5 && IsStarParam(inLink, count);
    const int windowParam = count >= 5 && !IsStarParam(inLink, 5) ? 5 : count + 1;
    VWindow window;
    int32_t reference = 0;
    GetWindowParam(inLink, windowParam, window, reference);
    if (window.IsNull())
        return;
    const int16_t left = int16_t(GetLongParam(inLink, 1)), top = int16_t(GetLongParam(inLink, 2));
    const int16_t right = int16_t(GetLongParam(inLink, 3)), bottom = int16_t(GetLongParam(inLink, 4));
    const VRect current = window.GetContentRect();
    const bool moves = left != int32_t(current.x) || top != int32_t(current.y);
    const bool sizes = right - left != int32_t(current.width) || bottom - top != int32_t(current.height);
    if (!star)
        mySelectWindow(window);
    if (moves)
        mySetWindowPos(window, left, top, false);
    if (sizes) {
        mySetWindowSize(window, right - left, bottom - top, true);
        if (auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(window)))
            entry->Resize(right - left, bottom - top);
    }
}

// Resize form window(width change; height change): within the form's
// limits; nothing when the change comes to nothing.
void do_ResizeForm(runtime8zLink* inLink)
{
    const int32_t dx = GetLongParam(inLink, 1), dy = GetLongParam(inLink, 2);
    saisierec_runtime* entry = CommandDataEntry(inLink);
    if (entry == nullptr || entry->GetWindow().IsNull())
        return;
    const VWindow window = entry->GetWindow();
    const VRect content = window.GetLocalContentRect();
    int16_t minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    entry->GetMinMaxWindowBounds(minWidth, maxWidth, minHeight, maxHeight);
    const int32_t width = std::clamp<int32_t>(int32_t(content.width) + dx, minWidth, std::max(minWidth, maxWidth));
    const int32_t height = std::clamp<int32_t>(int32_t(content.height) + dy, minHeight, std::max(minHeight, maxHeight));
    if (width == int32_t(content.width) && height == int32_t(content.height))
        return;
    mySetWindowSize(window, width, height, true);
    entry->Resize(width, height);
}

void do_CurrentFormWindow(runtime8zLink* inLink)
{
    saisierec_runtime* entry = CommandDataEntry(inLink);
    if (entry == nullptr || entry->GetWindow().IsNull())
        returnLong(inLink, 0);
    else
        returnWindowRef(inLink, entry->GetWindow());
}

// ---------------------------------------------------------------------------
// Converting coordinates between the form (1), its window (2) and the
// screen (3 and 4)

constexpr int16_t kErr_BadCoordinates = 48;
using formevent::kEvent_DisplayDetail;

// Convert coordinates(x; y; from; to): a system outside 1 to 4, a screen
// system without a data entry or the form's without a form raise error 48
// and leave the variables as they were.
void do_ConvertCoordinates(runtime8zLink* inLink)
{
    VPoint point{GetRealParam(inLink, 1), GetRealParam(inLink, 2)};
    const int32_t from = GetLongParam(inLink, 3), to = GetLongParam(inLink, 4);
    VFormContext_runtime* form = VFormContext_runtime::From(GetCommandFormContext(inLink));
    saisierec_runtime* entry = CommandDataEntry(inLink);
    auto usable = [&](int32_t inSystem) {
        return inSystem == 2 || (inSystem == 1 && form != nullptr) || ((inSystem == 3 || inSystem == 4) && entry);
    };
    if (from < 1 || from > 4 || to < 1 || to > 4 || !usable(from) || !usable(to)) {
        SyntaxError(inLink->fBlock, kErr_BadCoordinates);
        return;
    }
    auto* list = form != nullptr ? dynamic_cast<VFormListContext*>(form->GetListContext()) : nullptr;
    if (from == 3 || from == 4) {
        point = entry->GetWindow().GlobalToLocal(point);
    } else if (from == 1) {
        // In a list form: the row being displayed, else the row edited.
        int32_t row = -1;
        if (list != nullptr)
            row = std::max(CurrentEventCode(form) == kEvent_DisplayDetail ? list->GetCurrentRow() : 0, 0);
        const VRect view = form->GetObjectViewRect(VRect{point.x, point.y, 1, 1}, row);
        point = VPoint{view.x, view.y};
    }
    if (to == 3 || to == 4) {
        point = entry->GetWindow().LocalToGlobal(point);
    } else if (to == 1) {
        point = list != nullptr ? list->GetDesignPointFromViewPoint(point)
                                : VPoint{point.x + form->GetHorizontalScroll(), point.y + form->GetVerticalScroll()};
    }
    SetRealParam(inLink, 1, point.x);
    SetRealParam(inLink, 2, point.y);
}

// ---------------------------------------------------------------------------
// Screens: 1-based in the language, 0 or absent the main screen

VDisplay ScreenAt(runtime8zLink* inLink, int inNumber)
{
    const int32_t index = inLink->fParameterCount >= inNumber ? GetLongParam(inLink, inNumber) : 0;
    return index <= 0 ? VDisplay::GetMain() : VDisplay::Get(index - 1);
}

void do_CountScreens(runtime8zLink* inLink) { returnLong(inLink, VDisplay::GetCount()); }

void do_ScreenRect(runtime8zLink* inLink)
{
    const VDisplay screen = ScreenAt(inLink, 5);
    if (!screen.IsValid())
        return;
    const VRect rect = screen.GetScreenRect();
    SetLongParam(inLink, 1, int32_t(rect.x));
    SetLongParam(inLink, 2, int32_t(rect.y));
    SetLongParam(inLink, 3, int32_t(rect.x + rect.width));
    SetLongParam(inLink, 4, int32_t(rect.y + rect.height));
}

// The screens of the window server draw in 32-bit colour.
constexpr int32_t kScreenDepth = 32;

void do_ScreenDepth(runtime8zLink* inLink)
{
    const VDisplay screen = ScreenAt(inLink, 3);
    SetLongParam(inLink, 1, screen.IsValid() ? kScreenDepth : 0);
    if (inLink->fParameterCount >= 2)
        SetLongParam(inLink, 2, !screen.IsValid() ? -1 : kScreenDepth > 1 ? 1 : 0);
}

// The depth is the window server's own: asking for another changes nothing.
void do_SetScreenDepth(runtime8zLink* inLink)
{
    (void)GetLongParam(inLink, 1);
    (void)ScreenAt(inLink, 3);
}

void do_MenuBarScreen(runtime8zLink* inLink) { returnLong(inLink, VWindowServer::Get().GetMainScreenIndex() + 1); }

// Single-document mode is not kept: the answer is always 0.
void do_EnableSDI(runtime8zLink* inLink)
{
    (void)GetLongParam(inLink, 1);
    returnLong(inLink, 0);
}

// Maximize window({window}) (453) zooms a window that shows a data entry
// and has a zoom box to its screen, Minimize window({window}) (454) puts
// a zoomed one back; either brings it to the front and draws it again.
void do_MinimizeMaximize(runtime8zLink* inLink)
{
    const VWindow window = WindowAt(inLink, 1);
    V8ZWindowState* state = window.IsNull() ? nullptr : Get8ZWindowState(window);
    auto* entry = state != nullptr ? dynamic_cast<saisierec_runtime*>(state->fContext) : nullptr;
    if (entry == nullptr || window.GetData() == nullptr ||
        (window.GetData()->fAttributes.fStyle & kWindowStyle_Resizable) == 0)
        return;
    mySelectWindow(window);
    VWindowServer& server = VWindowServer::Get();
    if (inLink->fCommandNumber == kCmd_MaximizeWindow && !state->fUnzoomedContent) {
        state->fUnzoomedContent = window.GetContentRect();
        server.Zoom(window);
    } else if (inLink->fCommandNumber == kCmd_MinimizeWindow && state->fUnzoomedContent) {
        const VRect before = *state->fUnzoomedContent;
        state->fUnzoomedContent.reset();
        server.MoveTo(window, before.x, before.y);
        server.ResizeTo(window, before.width, before.height);
    }
    const VRect content = window.GetLocalContentRect();
    server.Invalidate(window, VRegion(content));
    entry->Resize(int32_t(content.width), int32_t(content.height));
}

// Menu bar height: the height of the process's menu bar, 0 without menu
// bars.
void do_MenuBarHeight(runtime8zLink* inLink)
{
    returnLong(inLink, VTreeMenuManager::GetTreeMenuManager() != nullptr ? int32_t(VDisplay::kMenuBarHeight) : 0);
}

}   // namespace

void InstallWindowCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_SetWindowTitle, &do_SetWindowTitle},
        {kCmd_ShowWindow, &do_ShowWindow},
        {kCmd_HideWindow, &do_HideWindow},
        {kCmd_CountScreens, &do_CountScreens},
        {kCmd_ScreenRectangle, &do_ScreenRect},
        {kCmd_ScreenDepth, &do_ScreenDepth},
        {kCmd_MenuBarScreen, &do_MenuBarScreen},
        {kCmd_WindowList, &do_WindowList},
        {kCmd_GetWindowRectangle, &do_GetWindowRect},
        {kCmd_SetWindowRectangle, &do_SetWindowRect},
        {kCmd_WindowKind, &do_WindowKind},
        {kCmd_WindowProcess, &do_WindowProcess},
        {kCmd_FrontMostWindow, &do_FrontMostWindow},
        {kCmd_NextWindow, &do_NextWindow},
        {kCmd_FindWindow, &do_FindWindow},
        {kCmd_GetWindowTitle, &do_GetWindowTitle},
        {kCmd_RedrawWindow, &do_RedrawWindow},
        {kCmd_SetScreenDepth, &do_SetScreenDepth},
        {kCmd_CurrentFormWindow, &do_CurrentFormWindow},
        {kCmd_ResizeForm, &do_ResizeForm},
        {kCmd_ConvertCoordinates, &do_ConvertCoordinates},
        {kCmd_MenuBarHeight, &do_MenuBarHeight},
        {kCmd_MaximizeWindow, &do_MinimizeMaximize},
        {kCmd_MinimizeWindow, &do_MinimizeMaximize},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivateHandlers[] = {
        {kPrivateCmd_EnableSdi, &do_EnableSDI},
    };
    AddPrivateCommandHandlers(kPrivateHandlers);
}
