// External windows of plug-ins: the one-object form, the window opened as
// a modeless dialog of the calling process, and the callbacks that open and
// close them, and the help tips plug-ins show.
#include "pluginhost/windows/V8ZPluginExternalWindows.h"

#include "platform/gui/VToolTip.h"
#include "platform/gui/VWindowServer.h"
#include "platform/gui/gtk/VGtkWindowBackend.h"

#include "plugins/detail/SystemCallbacks.h"

#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "forms/model/VJSONForm.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/mac/MacRoman.h"
#include "opening/windows/V8ZExternalWindows.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "platform/core/VJSONImporter.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "pluginhost/area/VFormObject_Plugin.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "values/ProcessNumbers8Z.h"
#include "values/context/VApplicationDatabases.h"

namespace ovak {

namespace {

constexpr const char* kExternalWindowForm =
    R"({"pages": [null, {"objects": {"zone": {"type": "plugin", "left": 0, "top": 0, "width": 400, "height": 400,
       "sizingX": "grow", "sizingY": "grow", "dragging": "automatic", "dropping": "automatic"}}}]})";
constexpr uint32_t kExternalWindowOptions = 0x0E;   // shown and selected, close box, form window

// The language context of the plug-in call the task is in.
VDBLanguageContext* CallerLanguageContext()
{
    const V8ZPluginContext* context = V8ZPluginContext::GetCurrent();
    return context != nullptr ? context->fLanguageContext : nullptr;
}

VFormObject_Plugin* FirstPluginArea(const saisierec_runtime& inEntry)
{
    for (VFormObject_runtime* object : inEntry.GetChain())
        if (auto* area = dynamic_cast<VFormObject_Plugin*>(object))
            return area;
    for (int32_t i = 0; i < inEntry.GetObjectCount(); ++i)
        if (auto* area = dynamic_cast<VFormObject_Plugin*>(inEntry.GetObjectAt(i)))
            return area;
    return nullptr;
}

// The calling process's external window of a reference and its entry.
saisierec_runtime* ExternalWindowEntry(int32_t inReference)
{
    const VWindow window = findextwindarea(processid(), inReference);
    return window.IsNull() ? nullptr : dynamic_cast<saisierec_runtime*>(GetZFromWindow(window));
}

int64_t OpenForCallback(const VString& inKind, const int16_t inRect[4], const VString& inTitle)
{
    const V8ZLegacyRect rect{inRect[0], inRect[1], inRect[2], inRect[3]};
    VFormObject_Plugin* area = addextwind(inKind, rect, inTitle, 8, 1, 0);
    return area != nullptr ? area->GetPrivateData() : 0;
}

bool CloseForCallback(int64_t inReference) { return plugins_CloseExternalWindow(int32_t(inReference)); }

}   // namespace

VJSONForm* CreateExternalWindowForm(V8ZDatabase* inDatabase, const VString& inKind)
{
    VJSONValue form;
    if (VJSONImporter::ParseString(VString(kExternalWindowForm), form) != VE_OK || form.GetObject() == nullptr)
        return nullptr;
    VJSONValue pages = form.GetObject()->GetProperty(VString("pages"));
    VJSONArray* list = pages.GetArray();
    VJSONValue page = list != nullptr ? list->GetAt(1) : VJSONValue();
    VJSONObject* objects =
        page.GetObject() != nullptr ? page.GetObject()->GetProperty(VString("objects")).GetObject() : nullptr;
    VJSONObject* zone = objects != nullptr ? objects->GetProperty(VString("zone")).GetObject() : nullptr;
    if (zone == nullptr || !zone->SetPropertyAsString(VString("pluginAreaKind"), inKind))
        return nullptr;
    return new VJSONForm(inDatabase, nullptr, VString("ExternalWindow"), nullptr, form.GetObject());
}

VFormObject_Plugin* addextwind(const VString& inKind, const V8ZLegacyRect& inRect, const VString& inTitle,
                               int32_t inWindowKind, uint32_t inOptions, int32_t inLevel)
{
    if (FindPluginCommandByName(inKind) < 1)
        return nullptr;
    V8ZDatabase* database = GetApplicationDatabase();
    VRefPtr<VJSONForm> form = AdoptRef(CreateExternalWindowForm(database, inKind));
    if (!form)
        return nullptr;
    VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(processid()));
    const VWindow window = NewWindowFromLanguage(stack.Get(), inRect, inWindowKind, inLevel, false, inTitle, VString(),
                                                 true, false, nullptr, VWindow(), inOptions | kExternalWindowOptions);
    if (window.IsNull())
        return nullptr;
    int32_t error = 0;
    VFormObject_Plugin::SetNextExternalWindowArea();
    const bool opened = RunModelessDialog(CallerLanguageContext(), database, form.Get(), &error);
    VFormObject_Plugin::SetNextExternalWindowArea(false);
    if (!opened)
        return nullptr;
    // The window keeps the rectangle asked for: the form's area grows or
    // shrinks with it.
    if (inRect.right > inRect.left && inRect.bottom > inRect.top)
        VWindowServer::Get().ResizeTo(window, double(inRect.right - inRect.left), double(inRect.bottom - inRect.top));
    auto* entry = dynamic_cast<saisierec_runtime*>(GetZFromWindow(window));
    VFormObject_Plugin* area = entry != nullptr ? FirstPluginArea(*entry) : nullptr;
    V8ZWindowManager* manager = V8ZWindowManager::GetApplicationManager();
    V8ZWindowState* state = manager != nullptr ? manager->FindState(window) : nullptr;
    // A plug-in keeps its window only by giving its area a private value.
    if (area == nullptr || area->GetPrivateData() == 0 || state == nullptr) {
        if (entry != nullptr)
            CloseModelessDialog(entry);
        return nullptr;
    }
    state->fExternalAreaRef = int32_t(area->GetPrivateData());
    return area;
}

bool RunPluginFullScreen(VFormObject_Plugin* inArea)
{
    auto* owner = inArea != nullptr ? dynamic_cast<saisierec_runtime*>(inArea->GetZ()) : nullptr;
    if (owner == nullptr || owner->GetWindow().IsNull() || owner->GetWindow().IsClosed())
        return false;
    V8ZDatabase* database = owner->GetDatabase();
    VRefPtr<VJSONForm> form = AdoptRef(CreateExternalWindowForm(database, inArea->GetExternalName()));
    if (!form)
        return false;
    saisierec_runtime fullScreen(database, nullptr, owner->GetLanguageContext(), owner->GetWindow());
    fullScreen.SetLoadedRecord(-1, true);
    // The one area the form makes is the copy.
    VFormObject_Plugin::SetNextFullScreenSource(inArea);
    int32_t error = 0;
    (void)RunDataEntryModally(fullScreen, form.Get(), &error);
    VFormObject_Plugin::SetNextFullScreenSource(nullptr);
    // The form is back: the area it ran for takes the focus.
    (void)owner->MoveFocus(inArea);
    return true;
}

namespace {

// 661 (extended): for the area whose private data is in object, a
// full-screen copy ends its run with 0 in value1; another area asks with a
// nonzero value1 for a full-screen run, made once the call has returned.
void ServeAreaFullScreen(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    block.error = -1;
    const V8ZPluginContext* call = V8ZPluginContext::GetCurrent();
    const auto data = int64_t(reinterpret_cast<intptr_t>(ioBlock.object));
    VFormObject_Plugin* area =
        VFormObject_Plugin::FindByPrivateData(call != nullptr ? call->fBlock : nullptr, data, block.value1 == 0);
    auto* entry = area != nullptr ? dynamic_cast<saisierec_runtime*>(area->GetZ()) : nullptr;
    if (entry == nullptr)
        return;
    if (area->IsFullScreenCopy()) {
        if (block.value1 == 0)
            entry->Cancel();
    } else if (block.value1 != 0) {
        // Run from the form's next idle pass, on the area found again by
        // name: gone with its form, the request is dropped.
        const VString name = area->GetName();
        entry->PostDeferredPluginRun([entry, name] {
            for (VFormObject_runtime* object : entry->GetChain())
                if (auto* found = dynamic_cast<VFormObject_Plugin*>(object);
                    found != nullptr && object->GetName().EqualToStringRaw(name)) {
                    (void)RunPluginFullScreen(found);
                    return;
                }
        });
    }
    block.error = 0;
}

// 66: the title uniName (one space for an empty one) given to the calling
// process's external window of the area reference in handle; nothing when
// there is none.
void ServeSetWindowTitle(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    block.wordValue = 0;
    const VWindow window = findextwindarea(processid(), int32_t(reinterpret_cast<intptr_t>(block.handle)));
    if (window.IsNull())
        return;
    VString title = plugins_detail::sys_UniField(ioBlock.uniName, 256);
    if (title.IsEmpty())
        title = VString(" ");
    VWindowServer::Get().SetTitle(window, title);
}

// 161: the native window of the window whose number is in the low 32 bits
// of handle: its X11 window under a display, null headless or for a number
// that names no window.
void ServeNativeWindow(int, parm& ioBlock)
{
    const auto number = int32_t(uint32_t(uint64_t(reinterpret_cast<uintptr_t>(ioBlock.handle))));
    const V8ZWindowManager* manager = V8ZWindowManager::GetApplicationManager();
    const VWindow window = manager != nullptr ? manager->Find8ZWindowByID(number) : VWindow();
    const uint64_t xid = window.IsNull() ? 0 : GetGtkWindowXID(window);
    ioBlock.handle = reinterpret_cast<void*>(uintptr_t(xid));
    ioBlock.value1 = 0;
}

// The tips plug-ins show stand for this one item with the tip manager.
const char sPluginTipItem = 0;
constexpr int64_t kTipWhere = 0x57484552;   // 'WHER'
constexpr int32_t kTipText = 0x54495053;    // 'TIPS'

// The window of the call's form, else the frontmost one; null when none.
VWindow TipWindow()
{
    const V8ZPluginContext* call = V8ZPluginContext::GetCurrent();
    VFormContext* form = call != nullptr && call->fBlock != nullptr ? call->fBlock->GetFormContext() : nullptr;
    VFormContext_runtime* runtime = form != nullptr ? VFormContext_runtime::From(form) : nullptr;
    if (runtime != nullptr && runtime->GetZ() != nullptr && !runtime->GetZ()->GetWindow().IsNull())
        return runtime->GetZ()->GetWindow();
    const std::vector<VWindow>& windows = VWindowServer::Get().GetWindows();
    return windows.empty() ? VWindow() : windows.front();
}

// The tip of the text over the classic rectangle at value1 (local to the
// window), shown at the explicit point value3, value4 when value2 is WHER,
// else under the rectangle's left corner; an empty text hides the tip.
void ShowPluginTip(const parm& inBlock, const VString& inText)
{
    VPoint anchor{0, 0};
    if (const auto* classic = reinterpret_cast<const int16_t*>(static_cast<intptr_t>(inBlock.value1)))
        anchor = VPoint{double(classic[1]), double(classic[2])};   // left, bottom
    if (inBlock.value2 == kTipWhere)
        anchor = VPoint{double(inBlock.value3), double(inBlock.value4)};
    const VWindow window = TipWindow();
    if (!window.IsNull())
        anchor = window.LocalToGlobal(anchor);
    VToolTipManager::Get().RelaunchTip(&sPluginTipItem, inText, anchor);
}

// 305, short form: the text is name when longValue is TIPS, else the
// Pascal string shortString.
void ServeCreateTip(int, parm& ioBlock)
{
    const unsigned char* pascal = ioBlock.longValue == kTipText ? ioBlock.name : ioBlock.shortString;
    const size_t capacity = ioBlock.longValue == kTipText ? sizeof ioBlock.name : sizeof ioBlock.shortString;
    VString text;
    const size_t length = std::min<size_t>(pascal[0], capacity - 1);
    if (length > 0 && !MacStringToVString(pascal + 1, int(length), text))
        text.Clear();
    ShowPluginTip(ioBlock, text);
}

// 305, extended form: the text of uniText.
void ServeCreateTipEx(int, parmex& ioBlock, bool)
{
    const VString text =
        ioBlock.uniText.fString != nullptr && ioBlock.uniText.fLength > 0
            ? VString(reinterpret_cast<const UniChar*>(ioBlock.uniText.fString), VIndex(ioBlock.uniText.fLength))
            : VString();
    ShowPluginTip(ioBlock.shortBlock, text);
}

}   // namespace

VFormObject_Plugin* plugins_OpenToolWindow(int32_t inCommand)
{
    constexpr double kToolWidth = 350, kToolHeight = 220, kCascade = 20, kFirstOffset = 10;
    const V8ZLoadedPluginList* list = GetApplicationPluginList();
    const V8ZPluginCommand* command = list != nullptr ? list->GetCommand(inCommand) : nullptr;
    if (command == nullptr)
        return nullptr;
    VRect screen{0, 0, 1024, 768};
    VWindowServer& server = VWindowServer::Get();
    (void)server.GetScreenWorkingArea(server.GetMainScreenIndex(), screen);
    // Each side: at the offset from the start, or against the far edge when
    // the window would not fit there.
    const double offset = double(plugins_GetToolWindowCount()) * kCascade + kFirstOffset;
    const double left = kToolWidth + offset > screen.width ? screen.x + screen.width - kToolWidth : screen.x + offset;
    const double top =
        kToolHeight + offset > screen.height ? screen.y + screen.height - kToolHeight : screen.y + offset;
    const V8ZLegacyRect rect{int16_t(top), int16_t(left), int16_t(top + kToolHeight), int16_t(left + kToolWidth)};
    VFormObject_Plugin* area = addextwind(command->fName, rect, command->fName, 8, 1, 0);
    if (area != nullptr)
        plugins_CountToolWindow();
    return area;
}

bool plugins_CloseExternalWindow(int32_t inReference)
{
    saisierec_runtime* entry = inReference != 0 ? ExternalWindowEntry(inReference) : nullptr;
    if (entry == nullptr)
        return false;
    CloseModelessDialog(entry);
    return true;
}

void plugins_InstallExternalWindows()
{
    V8ZPluginWindowServices services;
    services.fOpen = &OpenForCallback;
    services.fClose = &CloseForCallback;
    plugins_SetWindowServices(services);
    plugins_AddCallbackService("cbAreaFullScreen", nullptr, &ServeAreaFullScreen);
    plugins_AddCallbackService("cbSetWindowTitle", nullptr, &ServeSetWindowTitle);
    plugins_AddCallbackService("cbNativeWindow", &ServeNativeWindow, nullptr);
    plugins_AddCallbackService("cbCreateTip", &ServeCreateTip, &ServeCreateTipEx);
}

}   // namespace ovak
