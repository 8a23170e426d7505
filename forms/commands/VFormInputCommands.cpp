// The input commands of methods: keys, clicks and mouse events posted to a
// process's queue, the modifier keys that are down, the mouse event the
// method reacts to (right or contextual click, click count) and the drag of
// the window it starts, the mouse position and buttons, the mouse cursor,
// the colour picker and how the client was authenticated by its server.
#include <algorithm>
#include "forms/objects/VFormEventCodes.h"
#include "forms/commands/detail/VFormCommandTarget.h"
#include <iterator>

#include "Sources/CoreRuntime/V8ZFileManager.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "Sources/CoreRuntime/params/VWindowParams.h"
#include "forms/drawing/detail/CocoaPlatformServices.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/core/VFolder.h"
#include "platform/gui/VFileDialog.h"
#include "values/VLocalizedStrings.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/commands/VFormLanguageCommands.h"
#include "forms/model/V8ZColor.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZWindows.h"
#include "forms/model/VKeyNames.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/gui/VTickClock.h"
#include "database/V8ZDatabase.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "values/ProcessNumbers8Z.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VCursor.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"
#include "platform/gui/XMacEvent.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"

using namespace ovak;
using formcmd::CommandDataEntry;
using formcmd::CommandForm;
using formcmd::CurrentEventCode;

namespace {

// ---------------------------------------------------------------------------
// Posting keys and events

// The key event code of a language character code that names a special
// key, 0 for a character: the language's key code of the key (a named
// key's), in the numbering of the display's key events, so that a posted
// key is the key a typed one is.
uint16_t SpecialKeyCode(int32_t inCode)
{
    static constexpr std::pair<int32_t, uint16_t> kKeys[] = {
        {1, 36},     {3, 43},     {4, 35},     {5, 47},     {8, 8},      {9, 9},      {11, 33},    {12, 34},
        {13, 13},    {27, 27},    {28, 37},    {29, 39},    {30, 38},    {31, 40},    {127, 46},   {-122, 112},
        {-120, 113}, {-118, 115}, {-113, 126}, {-111, 123}, {-109, 121}, {-107, 125}, {-105, 124}, {-103, 122},
        {-101, 120}, {-100, 119}, {-99, 114},  {-98, 118},  {-97, 117},  {-96, 116},
    };
    for (const auto& [code, key] : kKeys)
        if (code == inCode)
            return KeyCodeToEventKeyCode(key);
    return 0;
}

// A key event of a language character code: a special key by its key code
// (the control characters 8, 9, 13 and 27 also type themselves), else the
// character (UTF-16 in the Unicode mode, Mac Roman otherwise); null for a
// code that gives no character.
VKeyEvent* CreateKeyEventFrom8ZCharCode(runtime8zLink* inLink, int32_t inCode, uint32_t inModifiers, OsType inKind)
{
    if (const uint16_t key = SpecialKeyCode(inCode); key != 0) {
        VString text;
        if (inCode == 8 || inCode == 9 || inCode == 13 || inCode == 27)
            text.AppendChar(UniChar(inCode));
        return new VKeyEvent(inKind, VWindow(), VTickClock::GetTicks(), text, key, inModifiers);
    }
    const V8ZDatabase* database = inLink->GetHostDatabase();
    const bool unicode = database != nullptr && database->WithUnicodeLanguage();
    VString text;
    if (unicode && inCode >= 1 && inCode <= 65535) {
        text.AppendChar(UniChar(inCode));
    } else if (!unicode && inCode >= 1 && inCode <= 255) {
        const char byte = char(inCode);
        (void)text.FromBlock(&byte, 1, VTC_MacOSAnsi);
    }
    if (text.IsEmpty())
        return nullptr;
    auto* event = new VKeyEvent(inKind, VWindow(), VTickClock::GetTicks(), text, 0, inModifiers);
    // A capital letter types its small letter without the modifiers.
    if (inCode >= 'A' && inCode <= 'Z') {
        VString lower;
        lower.AppendChar(UniChar(inCode - 'A' + 'a'));
        event->SetAlternateText(lower);
    }
    return event;
}

// Post key(code {; modifiers {; process}}): a process of 0 is the one
// that takes priority events, else the process of the window that has the
// system focus, else the calling one. Process -1 would reach the system and
// the user's other applications: nothing is posted then.
void do_PostKey(runtime8zLink* inLink)
{
    const int32_t code = GetLongParam(inLink, 1);
    const int32_t modifiers = inLink->fParameterCount >= 2 ? GetLongParam(inLink, 2) : 0;
    int32_t process = inLink->fParameterCount >= 3 ? GetLongParam(inLink, 3) : 0;
    if (process == -1)
        return;
    if (process == 0) {
        VWindow focus;
        if (getpriorityevent() != -1)
            process = getpriorityevent();
        else if (GetSystemFocus8Z(&focus) && !focus.IsNull())
            process = getprocessid(focus);
        else
            process = processid();
    }
    VRefPtr<VKeyEvent> event = AdoptRef(
        CreateKeyEventFrom8ZCharCode(inLink, code, MacModifiersToKeyModifiers(uint16_t(modifiers)), kEventSub_KeyDown));
    if (event)
        ProcessPostVEvent(event.Get(), process);
}

// Post event(type; code; unused; x; y {; modifiers {; process}}): 1 a
// mouse-down and 2 a mouse-up at the global point, 3 and 5 a key-down, 4 a
// key-up; any other type posts nothing. A process of 0 is the one that
// owns the window under the point, else the calling one.
void do_PostEvent(runtime8zLink* inLink)
{
    const int32_t type = GetLongParam(inLink, 1);
    const int32_t code = GetLongParam(inLink, 2);
    const VPoint point{GetRealParam(inLink, 4), GetRealParam(inLink, 5)};
    const int32_t modifiers = inLink->fParameterCount >= 6 ? GetLongParam(inLink, 6) : 0;
    int32_t process = inLink->fParameterCount >= 7 ? GetLongParam(inLink, 7) : 0;
    const VWindow window = VWindowServer::Get().FindWindowAt(point);
    if (process == 0)
        process = !window.IsNull() ? getprocessid(window) : processid();
    VRefPtr<VEvent> event;
    if (type == 1 || type == 2)
        event = AdoptRef<VEvent>(new VMouseEvent(type == 1 ? kEventSub_MouseDown : kEventSub_MouseUp, window,
                                                 VTickClock::GetTicks(), point, 0));
    else if (type == 3 || type == 5 || type == 4)
        event =
            AdoptRef<VEvent>(CreateKeyEventFrom8ZCharCode(inLink, code, MacModifiersToKeyModifiers(uint16_t(modifiers)),
                                                          type == 4 ? kEventSub_KeyUp : kEventSub_KeyDown));
    if (event)
        ProcessPostVEvent(event.Get(), process);
}

// Where and when the last click was posted: a click at the same point
// within the double-click interval is its second click.
struct PostedClick {
    uint32_t fTicks = 0;   // 0 after a second click, so that a third one is a first one again
    VPoint fPoint;
};
PostedClick sPostedClick;

// Post click(x; y {; process {; *}}): the point is local to the target
// window unless the star is given (three parameters: the star alone, or
// the process; four: the process, and global coordinates). The click goes
// to the process of the window under the point; it must be the window the
// coordinates are taken in, or, for a given process, one of its own.
void do_PostClick(runtime8zLink* inLink)
{
    VPoint point{GetRealParam(inLink, 1), GetRealParam(inLink, 2)};
    int32_t process = 0;
    bool global = false;
    if (inLink->fParameterCount >= 4) {
        process = GetLongParam(inLink, 3);
        global = true;
    } else if (inLink->fParameterCount == 3) {
        if (IsStarParam(inLink, 3))
            global = true;
        else
            process = GetLongParam(inLink, 3);
    }
    VWindowServer& server = VWindowServer::Get();
    VWindow window;
    if (global) {
        window = server.FindWindowAt(point);
        if (window.IsNull() || (process != 0 && getprocessid(window) != process))
            return;
        process = getprocessid(window);
    } else {
        VWindow local;
        if (process == 0) {
            process = processid();
            if (saisierec_runtime* entry = CommandDataEntry(inLink))
                local = entry->GetWindow();
        } else {
            for (const VWindow& each : server.GetWindows())
                if (each.IsVisible() && getprocessid(each) == process) {
                    local = each;
                    break;
                }
        }
        if (local.IsNull())
            return;
        point = local.LocalToGlobal(point);
        window = server.FindWindowAt(point);
        if (!(window == local))
            return;
    }
    // Ticks to milliseconds: 1 ms at least (not the same instant) and the
    // double-click interval at most.
    const uint32_t now = VTickClock::GetTicks();
    const uint64_t elapsedMs = uint64_t(now - sPostedClick.fTicks) * 1000 / 60;
    const uint64_t intervalMs = uint64_t(VWindowMgr::Get().GetDoubleClickTicks()) * 1000 / 60;
    const bool second = sPostedClick.fTicks != 0 && elapsedMs >= 1 && elapsedMs <= intervalMs &&
                        point.x == sPostedClick.fPoint.x && point.y == sPostedClick.fPoint.y;
    auto event = AdoptRef(new VMouseEvent(kEventSub_MouseDown, window, now, point, 0));
    event->SetClickCount(second ? 2 : 1);
    ProcessPostVEvent(event.Get(), process);
    sPostedClick.fTicks = second ? 0 : now;
    sPostedClick.fPoint = point;
}

// ---------------------------------------------------------------------------
// Modifier keys

bool IsDown(uint32_t inModifier) { return (XMacEvent::GetCurrentModifiers() & inModifier) != 0; }

void do_ShiftDown(runtime8zLink* inLink) { returnBool(inLink, IsDown(kModifier_Shift)); }
void do_ControlDown(runtime8zLink* inLink) { returnBool(inLink, IsDown(kModifier_Control)); }
void do_OptionDown(runtime8zLink* inLink) { returnBool(inLink, IsDown(kModifier_Option)); }
void do_CommandDown(runtime8zLink* inLink) { returnBool(inLink, IsDown(kModifier_Command)); }
void do_CapsLockDown(runtime8zLink* inLink) { returnBool(inLink, IsDown(kModifier_CapsLock)); }

// ---------------------------------------------------------------------------
// The mouse event the method reacts to

// The mouse event the method reacts to: the data entry's pending one, else
// the calling process's current event when it is a mouse event; null
// otherwise.
const VMouseEvent* GetCurrentMouseEvent(runtime8zLink* inLink)
{
    if (saisierec_runtime* entry = CommandDataEntry(inLink); entry != nullptr && entry->GetPendingMouseEvent())
        return entry->GetPendingMouseEvent();
    auto* current = dynamic_cast<V8ZApplicationEvent*>(GetCurrent8ZEvent());
    return current != nullptr ? dynamic_cast<const VMouseEvent*>(current->GetToolboxEvent()) : nullptr;
}

// A click of the secondary button.
void do_RightClick(runtime8zLink* inLink)
{
    const VMouseEvent* mouse = GetCurrentMouseEvent(inLink);
    returnBool(inLink, mouse != nullptr && mouse->GetButton() == 2);
}

// A click that opens a contextual menu: the secondary button or a click
// with the control key.
void do_ContextualClick(runtime8zLink* inLink)
{
    const VMouseEvent* mouse = GetCurrentMouseEvent(inLink);
    returnBool(inLink, mouse != nullptr && mouse->IsContextualClick());
}

// Drag window: the data entry's window follows the mouse from the press
// the method reacts to, until the release.
void do_DragWindow(runtime8zLink* inLink)
{
    if (saisierec_runtime* entry = CommandDataEntry(inLink))
        entry->StartDragingWindow(GetCurrentMouseEvent(inLink));
}

using formevent::kEvent_Click;
using formevent::kEvent_DoubleClick;

// The clicks of the current mouse event; without one, 2 in onDoubleClick,
// 1 in onClick and 0 otherwise.
void do_GetClickCount(runtime8zLink* inLink)
{
    int32_t count = 0;
    if (const VMouseEvent* mouse = GetCurrentMouseEvent(inLink)) {
        count = mouse->GetClickCount();
    } else {
        const int32_t event = CurrentEventCode(inLink);
        count = event == kEvent_DoubleClick ? 2 : event == kEvent_Click ? 1 : 0;
    }
    returnLong(inLink, count);
}

// Get mouse(x; y; buttons {; *}): the mouse in the data entry's window, or
// global with the star or outside a data entry; the buttons are 1 the
// left one, 2 the right one, 3 both.
void do_GetMouse(runtime8zLink* inLink)
{
    const VWindowServer& server = VWindowServer::Get();
    VPoint mouse = server.GetMousePosition();
    const bool global = inLink->fParameterCount >= 4 && IsStarParam(inLink, 4);
    if (saisierec_runtime* entry = CommandDataEntry(inLink); entry != nullptr && !global)
        mouse = entry->GetWindow().GlobalToLocal(mouse);
    SetRealParam(inLink, 1, mouse.x);
    SetRealParam(inLink, 2, mouse.y);
    SetLongParam(inLink, 3, server.GetMouseButtons());
}

// ---------------------------------------------------------------------------
// Cursors: the language's numbers to the toolbox's cursor styles, and the
// styles to the kinds of cursor the window layer draws.

int32_t CursorStyleOf(int32_t inNumber)
{
    struct Style {
        int32_t fNumbers[4];   // 0 ends a shorter list
        int32_t fStyle;
    };
    static constexpr Style kStyles[] = {
        {{1, 256}, 1},
        {{2, 552, 1302}, 2},
        {{4, 259, 260}, 4},
        {{300, 1304, 9001, 9002}, 6},
        {{355, 1303}, 0},
        {{1300, 9000}, 5},
        {{9003}, 8},
        {{9004}, 9},
        {{9005}, 10},
        {{9006}, 11},
        {{9008, 9021}, 13},
        {{351, 9009}, 14},
        {{500, 9010}, 15},
        {{352, 9011}, 16},
        {{555, 803, 1301, 9013}, 18},
        {{556, 9014}, 19},
        {{550, 9015}, 20},
        {{602, 9016}, 21},
        {{9017}, 22},
        {{9018}, 23},
        {{9019}, 24},
        {{9020}, 25},
        {{560}, 27},
        {{559}, 28},
        {{502}, 29},
        {{305}, 30},
        {{804}, 31},
        {{601}, 32},
    };
    if (inNumber == 0)
        return 26;
    for (const Style& style : kStyles)
        if (std::find(std::begin(style.fNumbers), std::end(style.fNumbers), inNumber) != std::end(style.fNumbers))
            return style.fStyle;
    return 26;
}

// The kind of cursor that draws a style (the arrow for the styles that
// have no drawing of their own here).
VCursorKind CursorKindOfStyle(int32_t inStyle)
{
    switch (inStyle) {
        case 1:
            return VCursorKind::kIBeam;
        case 2:
            return VCursorKind::kCrosshair;
        case 4:
            return VCursorKind::kWait;
        case 5:
            return VCursorKind::kHand;
        case 13:
            return VCursorKind::kResizeLeftRight;
        case 14:
            return VCursorKind::kResizeUpDown;
        case 18:
            return VCursorKind::kNotAllowed;
        default:
            return VCursorKind::kArrow;
    }
}

void do_SetCursor(runtime8zLink* inLink)
{
    const int32_t number = inLink->fParameterCount >= 1 ? GetLongParam(inLink, 1) : 0;
    const int32_t style = CursorStyleOf(number);
    VCursorManager::Get().SetStyle(style, CursorKindOfStyle(style));
}

// ---------------------------------------------------------------------------
// The colour picker: the chosen colour as 0x00RRGGBB, -1 (OK 0) when
// cancelled.

void do_ColorPicker(runtime8zLink* inLink)
{
    V8ZColor initial;
    initial.From8ZLongColor(inLink->fParameterCount >= 1 ? GetLongParam(inLink, 1) : 0);
    VString title;
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, title))
        return;
    VColor color = initial.GetColor();
    const bool chosen = VColorPanel::RunModal(color, title);
    valuecmds::SetOK(inLink, chosen);
    returnLong(inLink, chosen ? int32_t((uint32_t(color.GetRed()) << 16) | (uint32_t(color.GetGreen()) << 8) |
                                        uint32_t(color.GetBlue()))
                              : -1);
}

// ---------------------------------------------------------------------------
// Single sign-on: the login, domain and protocol the server answered with.

// ---------------------------------------------------------------------------
// Documents and notifications

// Select document({folder number or path {; types {; title {; options {;
// paths}}}}}): the file dialog, an open dialog unless option 0x20 asks to
// save under the default name; option 2 chooses several documents, 0x10
// attaches the dialog to the front window. A folder number starts in the
// folder remembered under it (and remembers the chosen one's); a path to a
// folder starts there, a path to a file in its folder with its name. The
// Document variable gets the first document's full path and the result its
// name; cancelled, both are "" and OK is 0.
void do_SelectDocument(runtime8zLink* inLink)
{
    const int count = inLink->fParameterCount;
    VFilePath folder;
    VString defaultName;
    int32_t folderID = 0;
    if (count >= 1) {
        if (IsNumericalKind(GetParamKind(inLink, 1))) {
            folderID = GetLongParam(inLink, 1);
            if (V8ZFileManager* manager = V8ZFileManager::Of(inLink))
                if (VRefPtr<VFolder> remembered = AdoptRef(manager->RetainFolderByID(folderID)))
                    folder = remembered->GetPath();
            gs(defaultName, 163, 2);
        } else {
            VString text;
            if (!GetStringParam(inLink, 1, text))
                return;
            VFilePath path;
            if (!text.IsEmpty())
                GetVFilePathFromLanguagePath(nullptr, text, path, false);
            if (text.IsEmpty()) {
                gs(defaultName, 163, 2);
            } else if (path.IsValid()) {
                VFilePath asFolder = path;
                asFolder.ToFolder();
                if (path.IsFolder() || VFolder(asFolder).Exists()) {
                    folder = asFolder;
                    gs(defaultName, 163, 2);
                } else if (path.GetParent(folder)) {
                    path.GetName(defaultName);
                }
            }
        }
    }
    VString types, title;
    int32_t options = 0;
    if (count >= 2 && !GetStringParam(inLink, 2, types))
        return;
    if (count >= 3 && !GetStringParam(inLink, 3, title))
        return;
    if (count >= 4)
        options = GetLongParam(inLink, 4);

    std::unique_ptr<VFileDialog> dialog;
    if ((options & 0x20) != 0) {
        dialog = std::make_unique<VPutFileDialog>();
        dialog->SetDefaultFileName(defaultName);
    } else {
        dialog = std::make_unique<VGetFileDialog>();
        if ((options & 2) != 0)
            dialog->SetOptions(kFileDialog_MultipleSelection);
    }
    // The language's options 1 and 8 are the file dialog's options of the
    // same numbers.
    dialog->SetOptions(dialog->GetOptions() | uint32_t(options & (1 | 8)));
    dialog->SetTitle(title);
    if (folder.IsValid())
        dialog->SetStartFolder(folder);
    VRefPtr<VFileDialogFilter> filter = AdoptRef(new VFileDialogFilter);
    SetFileDialogFilterFrom8ZLanguageKind(*filter, types);
    if (filter->GetCount() > 0)
        dialog->SetFilter(filter.Get());
    if ((options & 0x10) != 0)
        dialog->SetParentWindow(GetParentWindowForSystemDialog(inLink->GetLanguageContext()));
    // The focused object of the form gives the focus up while the dialog
    // shows, and takes it back after.
    saisierec_runtime* entry = CommandDataEntry(inLink);
    VFormObject_runtime* focused = entry != nullptr ? entry->GetFocus() : nullptr;
    if (focused != nullptr)
        (void)entry->MoveFocus(nullptr);
    std::vector<VFilePath> paths;
    const bool chosen = dialog->RunAndGetFilePaths(paths) && !paths.empty();
    if (!chosen)
        paths.clear();
    if (focused != nullptr && entry->GetFocus() == nullptr && !entry->IsDone())
        (void)entry->MoveFocus(focused);

    bool ok = chosen;
    if (count >= 5) {
        VDataSource_array_link array(inLink, 5, false);
        bool filled = array.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true);
        for (size_t i = 0; filled && i < paths.size(); ++i)
            filled = array.AddString(paths[i].GetPath()) == 0;
        filled = filled && array.Flush() == 0;
        ok = ok && filled;
    }
    VString document, name;
    if (chosen) {
        document = paths.front().GetPath();
        paths.front().GetName(name);
        VFilePath parent;
        if (folderID != 0 && paths.front().GetParent(parent))
            if (V8ZFileManager* manager = V8ZFileManager::Of(inLink))
                manager->UpdatePath(folderID, parent);
    }
    if (auto* context = VDBLanguageContext_interpreted::From(inLink->GetLanguageContext()))
        context->SetDocumentVariable(document);
    returnString(inLink, name);
    valuecmds::SetOK(inLink, ok);
}

// Display notification(title; message): the desktop's notification; OK
// tells whether it was handed over.
void do_ShowBubbleMessage(runtime8zLink* inLink)
{
    VString title, message;
    if (!GetStringParam(inLink, 1, title))
        return;
    if (!GetStringParam(inLink, 2, message))
        return;
    valuecmds::SetOK(inLink, DeliverNSUserNotification(title, message));
}

void do_CurrentClientAuthentication(runtime8zLink* inLink)
{
    VString login, domain, protocol;
    const VValueBag* info = gDatabase_application != nullptr ? gDatabase_application->GetServerInformation() : nullptr;
    if (info != nullptr) {
        (void)info->GetString(VValueBag::StKey("sso_login"), login);
        (void)info->GetString(VValueBag::StKey("sso_domain"), domain);
        bool kerberos = false;
        (void)info->GetBool(VValueBag::StKey("sso_kerberos"), kerberos);
        if (!login.IsEmpty())
            protocol = VString(kerberos ? "Kerberos" : "NTLM");
    }
    if (inLink->fParameterCount >= 1)
        SetStringParam(inLink, 1, domain);
    if (inLink->fParameterCount >= 2)
        SetStringParam(inLink, 2, protocol);
    returnString(inLink, login);
}

}   // namespace

void InstallFormInputCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_ShiftDown, &do_ShiftDown},
        {kCmd_ControlDown, &do_ControlDown},
        {kCmd_OptionDown, &do_OptionDown},
        {kCmd_OptionKeyDown, &do_OptionDown},
        {kCmd_CommandDown, &do_CommandDown},
        {kCmd_CommandKeyDown, &do_CommandDown},
        {kCmd_CapsLockDown, &do_CapsLockDown},
        {kCmd_RightClick, &do_RightClick},
        {kCmd_ContextualClick, &do_ContextualClick},
        {kCmd_GetClickCount, &do_GetClickCount},
        {kCmd_PostClick, &do_PostClick},
        {kCmd_DragWindow, &do_DragWindow},
        {kCmd_GetMouse, &do_GetMouse},
        {kCmd_SetCursor, &do_SetCursor},
        {kCmd_ColorPicker, &do_ColorPicker},
        {kCmd_CurrentClientAuthentication, &do_CurrentClientAuthentication},
        {kCmd_PostKey, &do_PostKey},
        {kCmd_PostEvent, &do_PostEvent},
        {kCmd_SelectDocument, &do_SelectDocument},
        {kCmd_ShowBubbleMessage, &do_ShowBubbleMessage},
    };
    AddCommandHandlers(kHandlers);
}
