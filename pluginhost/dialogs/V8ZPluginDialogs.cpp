// The dialog services of the plug-in callback entries over the internal
// dialog interface (forms/runtime/VDial8Z.h). A plug-in names a dialog by
// the reference the service that made it answered; only references of
// dialogs made this way and not yet closed are served, so that a stale or
// made-up value answers -1 instead of reaching memory it does not name.
// Object and variable names come as NUL-terminated strings of the legacy
// encoding in shortString (the extended entry converts its uniName2 there);
// strings as Pascal strings in name, or UTF-16 in uniName for the extended
// variants.
#include "pluginhost/dialogs/V8ZPluginDialogs.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBVirtualNames.h"
#include "database/VDBFieldLists.h"
#include "database/VDBVirtualStructure.h"
#include "forms/objects/framed/VTreeTools.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/runtime/VDial8Z.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/core/VError.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "platform/mac/ShellServices.h"
#include "platform/network/VServerNetTools.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "plugins/callbacks/detail/DataCallbacks.h"
#include "plugins/callbacks/PluginCV_GarbageCollector.h"
#include "plugins/callbacks/detail/VariableCallbacks.h"
#include "plugins/detail/SystemCallbacks.h"
#include "values/JSONMapping.h"
#include "values/PluginPictures.h"
#include "values/VTree.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "Sources/CoreRuntime/detail/QueryEditors.h"

namespace ovak {

namespace {

constexpr int16_t kErrNoDialog = -1;
constexpr int16_t kIdleEventWhat = 18;
constexpr size_t kUniNameUnits = 256;
constexpr int64_t kUrlMark = 0x55524C20;       // 'URL '
constexpr int64_t kStrListKind = 0x53545223;   // 'STR#'
constexpr int32_t kWindowOptionMark = 0x36353635;
constexpr int64_t kVirtualNumbering = 911;
constexpr size_t kLongestVariableName = 31;

// The dialogs made through these services and not yet closed.
std::mutex& LiveMutex()
{
    static std::mutex sMutex;
    return sMutex;
}
std::set<const Dial8ZRec*>& LiveDialogs()
{
    static std::set<const Dial8ZRec*>* sLive = new std::set<const Dial8ZRec*>;
    return *sLive;
}
void Remember(const Dial8ZRec* inRecord)
{
    std::lock_guard<std::mutex> lock(LiveMutex());
    LiveDialogs().insert(inRecord);
}
void Forget(const Dial8ZRec* inRecord)
{
    std::lock_guard<std::mutex> lock(LiveMutex());
    LiveDialogs().erase(inRecord);
}
Dial8ZRec* Known(int64_t inReference)
{
    auto* record = reinterpret_cast<Dial8ZRec*>(static_cast<intptr_t>(inReference));
    std::lock_guard<std::mutex> lock(LiveMutex());
    return record != nullptr && LiveDialogs().count(record) != 0 ? record : nullptr;
}
int64_t ReferenceOf(const Dial8ZRec* inRecord) { return int64_t(reinterpret_cast<intptr_t>(inRecord)); }

// The dialog of value1, or null with -1 in error.
Dial8ZRec* DialogOf(parm& ioBlock)
{
    Dial8ZRec* record = Known(ioBlock.value1);
    if (record == nullptr)
        ioBlock.error = kErrNoDialog;
    return record;
}

VString LegacyText(const unsigned char* inBytes, size_t inLength)
{
    VString text;
    if (inLength > 0 && !MacStringToVString(inBytes, int(inLength), text))
        text.Clear();
    return text;
}
VString CText(const unsigned char* inBytes, size_t inCapacity)
{
    const void* end = std::memchr(inBytes, 0, inCapacity);
    const size_t length = end != nullptr ? size_t(static_cast<const unsigned char*>(end) - inBytes) : inCapacity;
    return LegacyText(inBytes, length);
}
VString PascalText(const unsigned char* inPascal, size_t inCapacity)
{
    return LegacyText(inPascal + 1, std::min<size_t>(inPascal[0], inCapacity - 1));
}
void SetPascal(const VString& inText, unsigned char* outPascal, size_t inCapacity)
{
    if (!VStringToMacPString(inText, outPascal, (unsigned long)inCapacity))
        outPascal[0] = 0;
}
// The object or variable a service names.
VString NameOf(const parm& inBlock) { return CText(inBlock.shortString, sizeof inBlock.shortString); }

double RealOf(const parm& inBlock)
{
    double value = 0;
    std::memcpy(&value, inBlock.realValue, sizeof value);
    return value;
}
void SetReal(parm& ioBlock, double inValue) { std::memcpy(ioBlock.realValue, &inValue, sizeof inValue); }

// The database a new dialog of the calling plug-in opens on: the plug-in's
// own, else the built-in dialogs' base.
V8ZDatabase* DatabaseOfCaller()
{
    const V8ZPluginContext* context = V8ZPluginContext::GetCurrent();
    if (context != nullptr && context->fPluginIndex >= 1)
        if (V8ZDatabase* own = GetPluginDatabase(context->fPluginIndex, true))
            return own;
    return gDatabase_dial8z;
}

// The value of a dialog variable as a JSON value (null when none).
VJSONValue VariableOf(Dial8ZRec* inRecord, const VString& inName)
{
    VJSONValue value;
    if (!Dial8ZGetVar(inRecord, inName, value))
        return VJSONValue();
    return value;
}
int64_t ArraySize(Dial8ZRec* inRecord, const VString& inName)
{
    const VJSONValue value = VariableOf(inRecord, inName);
    const VJSONArray* array = value.GetArray();
    return array != nullptr ? int64_t(array->GetCount()) : 0;
}

// ---------------------------------------------------------------------------
// Making, running and closing

// 200: a new empty dialog on the caller's database, into value1.
void ServeNewEmpty(int, parm& ioBlock)
{
    Dial8ZRec* record = NewEmptyDial8Z(DatabaseOfCaller(), nullptr);
    if (record != nullptr)
        Remember(record);
    ioBlock.value1 = ReferenceOf(record);
}

// 201: a dialog of the form named in name (a NUL-terminated string), titled
// with the Pascal string shortString, on the given record (value4) or a new
// one; 0 in value1 when no form of that name is found.
void ServeNew(int, parm& ioBlock)
{
    const VString form = CText(ioBlock.name, sizeof ioBlock.name);
    const VString title = PascalText(ioBlock.shortString, sizeof ioBlock.shortString);
    Dial8ZRec* reused = Known(ioBlock.value4);
    V8ZDatabase* database =
        reused != nullptr && reused->GetDatabase() != nullptr ? reused->GetDatabase() : DatabaseOfCaller();
    ioBlock.value1 = 0;
    if (form.IsEmpty() || database == nullptr)
        return;
    // A component of the database that has the form provides it.
    for (int32_t i = 1; reused == nullptr; ++i) {
        V8ZDatabase* component = database->GetNthComponent(i);
        if (component == nullptr)
            break;
        auto* forms = dynamic_cast<VDialogFormsComponent*>(component);
        if (forms != nullptr && VRefPtr<VDialogFormInfo>(forms->RetainForm(form), false)) {
            database = component;
            break;
        }
    }
    VRect rect;
    if (ioBlock.value2 != 0) {
        int16_t classic[4];   // top, left, bottom, right
        std::memcpy(classic, reinterpret_cast<const void*>(static_cast<intptr_t>(ioBlock.value2)), sizeof classic);
        rect = VRect{double(classic[1]), double(classic[0]), double(classic[3] - classic[1]),
                     double(classic[2] - classic[0])};
    }
    const int32_t windowOption = ioBlock.longValue == kWindowOptionMark ? ioBlock.flagB : 0;
    const bool made = reused == nullptr;
    Dial8ZRec* record = made ? NewEmptyDial8Z(database, nullptr) : reused;
    if (record == nullptr)
        return;
    Dial8ZRec* opened = NewDial8ZStrWithTitle(form, title, rect, ioBlock.wordValue, int32_t(ioBlock.value3),
                                              ioBlock.flagA != 0 ? 4u : 0u, nullptr, record, false, windowOption);
    if (opened == nullptr || opened->GetDialog() == nullptr || opened->GetFormName().IsEmpty()) {
        if (made)
            CloseDial8Z(record, false);
        return;
    }
    Remember(opened);
    ioBlock.value1 = ReferenceOf(opened);
}

// 202: closes the dialog and its window; its reference is no longer served.
void ServeClose(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock)) {
        Forget(record);
        CloseDial8Z(record, false);
    }
}

// 448: the dialog ends; its window stays open.
void ServeCloseKeepWindow(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock)) {
        Forget(record);
        CloseDial8Z(record, true);
    }
}

// The palette procedures plug-ins gave their dialogs, by dialog.
std::mutex& PaletteMutex()
{
    static std::mutex* sMutex = new std::mutex;
    return *sMutex;
}
std::map<const Dial8ZRec*, EightZPaletteProc>& PaletteProcs()
{
    static auto* sProcs = new std::map<const Dial8ZRec*, EightZPaletteProc>;
    return *sProcs;
}
EightZPaletteProc PaletteProcOf(const Dial8ZRec* inRecord)
{
    std::lock_guard<std::mutex> lock(PaletteMutex());
    auto found = PaletteProcs().find(inRecord);
    return found != PaletteProcs().end() ? found->second : nullptr;
}

// The event procedure of a plug-in's palette: the plug-in's procedure is
// handed the dialog and a copy of the event, or of an idle record (what
// 18) for an idle turn; it answers whether it took the event.
int32_t PluginDial8ZEventProc(Dial8ZRec* inRecord, Event8ZRecord* inEvent)
{
    const EightZPaletteProc proc = PaletteProcOf(inRecord);
    if (proc == nullptr)
        return 0;
    static_assert(sizeof(EightZEventRecord) == sizeof(Event8ZRecord), "event records");
    EightZEventRecord record{};
    if (inEvent != nullptr)
        std::memcpy(&record, inEvent, sizeof record);
    else
        record.what = kIdleEventWhat;
    return proc(ReferenceOf(inRecord), &record) != 0 ? 1 : 0;
}

// 358: the dialog becomes a palette of its process, served by the
// plug-in's procedure at value2 (none: it takes no event).
void ServeOpenPalette(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(PaletteMutex());
        PaletteProcs()[record] = reinterpret_cast<EightZPaletteProc>(static_cast<intptr_t>(ioBlock.value2));
    }
    AddDial8ZPalette(record, &PluginDial8ZEventProc);
}

// 359: the palette leaves the list and its window closes; the dialog
// stays served.
void ServeClosePalette(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    DelDial8ZPalette(record);
    {
        std::lock_guard<std::mutex> lock(PaletteMutex());
        PaletteProcs().erase(record);
    }
    CloseDial8ZWindow(record);
}

// 360: the event record at handle offered to the palettes of the process;
// value2 tells whether one took it (an address of 0 offers nothing).
void ServePaletteEvent(int, parm& ioBlock)
{
    ioBlock.value2 = 0;
    const auto* given = static_cast<const unsigned char*>(ioBlock.handle);
    if (given == nullptr) {
        ioBlock.error = kErrNoDialog;
        return;
    }
    Event8ZRecord event;
    std::memcpy(&event, given, sizeof event);
    ioBlock.value2 = EventDial8ZPalette(&event) ? 1 : 0;
}

// 363: the dialog's window closes; the dialog stays served.
void ServeCloseWindow(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        CloseDial8ZWindow(record);
}

// 449: a new empty dialog for the language context at handle (the calling
// plug-in's when none is given), with no window.
void ServeNewEmptyInContext(int, parm& ioBlock)
{
    auto* context = static_cast<VDBLanguageContext*>(ioBlock.handle);
    if (context == nullptr)
        if (const V8ZPluginContext* call = V8ZPluginContext::GetCurrent())
            context = call->fLanguageContext;
    Dial8ZRec* record = NewEmptyDial8Z(DatabaseOfCaller(), context);
    if (record != nullptr)
        Remember(record);
    ioBlock.value1 = ReferenceOf(record);
}

// 262: the number of the dialog's window into value2: its number among the
// application's windows once it has one, else the dialog's own (0 before
// it shows).
void ServeWindowFromDialog(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    V8ZDialog* dialog = record != nullptr ? record->GetDialog() : nullptr;
    ioBlock.value2 = 0;
    if (dialog == nullptr)
        return;
    const VWindow& window = dialog->GetAttachedWindow();
    const int32_t number = window.IsNull() ? 0 : Get8ZWindowID(window);
    ioBlock.value2 = number != 0 ? number : dialog->GetWindowNumber();
}

// 261: the dialog whose window has the number in value2 (the window's
// number among the application's windows, or the one 262 answered), into
// value1; 0 when no dialog the plug-ins made shows in it.
void ServeDialogFromWindow(int, parm& ioBlock)
{
    ioBlock.value1 = 0;
    if (ioBlock.value2 == 0 || ioBlock.value2 < INT32_MIN || ioBlock.value2 > INT32_MAX)
        return;
    VWindow window;
    Find8ZWindowByID(int32_t(ioBlock.value2), window);
    if (Dial8ZRec* record = window.IsNull() ? nullptr : Dial8ZFromWindow(window)) {
        ioBlock.value1 = Known(ReferenceOf(record)) != nullptr ? ReferenceOf(record) : 0;
        return;
    }
    std::lock_guard<std::mutex> lock(LiveMutex());
    for (const Dial8ZRec* record : LiveDialogs())
        if (record->GetDialog() != nullptr && record->GetDialog()->GetWindowNumber() == ioBlock.value2) {
            ioBlock.value1 = ReferenceOf(record);
            return;
        }
}

// 396: the limits of the dialog's window: minimum and maximum width into
// value1 and value2, minimum and maximum height into value3 and value4;
// all 0 for a dialog without a window.
void ServeWindowLimits(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    int16_t minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    if (record != nullptr)
        (void)Dial8ZGetWindowLimits(record, minWidth, maxWidth, minHeight, maxHeight);
    ioBlock.value1 = minWidth;
    ioBlock.value2 = maxWidth;
    ioBlock.value3 = minHeight;
    ioBlock.value4 = maxHeight;
}

// A classic rectangle: top, left, bottom, right as 16-bit numbers.
struct ClassicRect {
    int16_t fTop, fLeft, fBottom, fRight;
};
int16_t Clamped16(double inValue) { return int16_t(std::clamp(inValue, -32768.0, 32767.0)); }

// 222: the rectangle of the object showing the variable of shortString,
// else of the object of that name, as a classic rectangle at the address
// in value2 (all 0 when there is none).
void ServeGetVariableRect(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr || ioBlock.value2 == 0)
        return;
    VRect rect = Dial8ZGetVarRect(record, NameOf(ioBlock));
    if (rect.IsEmpty())
        rect = Dial8ZGetObjRect(record, NameOf(ioBlock));
    const ClassicRect classic{Clamped16(rect.y), Clamped16(rect.x), Clamped16(rect.y + rect.height),
                              Clamped16(rect.x + rect.width)};
    std::memcpy(reinterpret_cast<void*>(static_cast<intptr_t>(ioBlock.value2)), &classic, sizeof classic);
}

// 393: the objects showing the variable of shortString moved to the
// classic rectangle at the address in value2 (an inside-out one moves
// nothing).
void ServeSetVariableRect(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr || ioBlock.value2 == 0)
        return;
    ClassicRect classic{};
    std::memcpy(&classic, reinterpret_cast<const void*>(static_cast<intptr_t>(ioBlock.value2)), sizeof classic);
    if (classic.fRight < classic.fLeft || classic.fBottom < classic.fTop)
        return;
    Dial8ZSetVarRect(record, NameOf(ioBlock),
                     VRect{double(classic.fLeft), double(classic.fTop), double(classic.fRight - classic.fLeft),
                           double(classic.fBottom - classic.fTop)});
}

// 221: the area handler of the plug-in area shortString: the routine at
// value4, with the handle in handle as its private data when value2 is
// 6642; a Unicode handler for the extended entry, a Pascal one for the
// short entry. The routine is kept, never called.
constexpr int64_t kAreaDataMark = 6642;
void ServeSetExternalArea(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr || ioBlock.value4 == 0)
        return;
    auto* routine = reinterpret_cast<Dial8ZAreaProcPtr>(static_cast<intptr_t>(ioBlock.value4));
    void* data = ioBlock.value2 == kAreaDataMark ? ioBlock.handle : nullptr;
    (void)Dial8ZSetExternalArea(record, NameOf(ioBlock), routine, data, plugins_detail::data_IsExtendedCall() ? 1 : 0);
}

// 244: the object of shortString drawn again.
void ServeRedrawArea(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (VFormObject_runtime* object = record != nullptr ? Dial8ZGetObjectByName(record, NameOf(ioBlock)) : nullptr)
        object->RequestInval();
}

// 397: the dialog's window resized to width value2 and height value3, its
// form laid out again for it.
void ServeSetWindowSize(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZSetWindowSize(record, int32_t(ioBlock.value2), int32_t(ioBlock.value3));
}

// 409: the form's timer: a period of value2 ticks counted from the tick
// count value3 (0: now); a period of 0 stops it.
void ServeStartTimer(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZStartTimer(record, int32_t(ioBlock.value2), uint32_t(ioBlock.value3));
}

// 203: one turn of the modal loop: the name of the object hit into
// shortString (a Pascal string), the accepted mark into flagA, the closed
// mark into flagB. The plug-in's own calls stay aside while the dialog's
// code runs. A filter procedure cannot be given (the interface declares
// none): value2 must be 0.
void ServeModal(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    if (ioBlock.value2 != 0) {
        ioBlock.error = -2;
        return;
    }
    VString last;
    bool cancelled = true;
    bool done = false;
    {
        // Callbacks the dialog's own code makes are not the plug-in's.
        V8ZPluginContext aside(0, record->GetLanguageContext());
        done = ModalDial8ZWithProcPtr(record, last, cancelled, nullptr);
    }
    SetPascal(last, ioBlock.shortString, sizeof ioBlock.shortString);
    ioBlock.flagA = done && !cancelled ? 1 : 0;
    ioBlock.flagB = done ? 1 : 0;
}

// 381 and 385: one event for the dialog, from the 20-byte record at value3
// (none: the dialog's idle time). As in the modal run, a filter procedure
// (value2) is refused with -2. 381 answers the dialog's end in flagA and
// whether it took the event in flagB; 385 whether it took it in longValue,
// the last object hit (81 characters at most) in shortString, whether one
// was hit in wordValue, and the dialog's accepted and ended marks in flagB
// and flagA.
void ServeDialogEvent(int inSelector, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    if (ioBlock.value2 != 0) {
        ioBlock.error = -2;
        return;
    }
    Event8ZRecord event;
    const auto* given = reinterpret_cast<const unsigned char*>(static_cast<intptr_t>(ioBlock.value3));
    if (given != nullptr)
        std::memcpy(&event, given, sizeof event);
    VString last;
    bool hit = false;
    bool handled = false;
    {
        V8ZPluginContext aside(0, record->GetLanguageContext());
        handled = Dial8ZEventComplet(record, given != nullptr ? &event : nullptr, last, hit, nullptr);
    }
    const V8ZDialog* dialog = record->GetDialog();
    const bool done = dialog != nullptr && dialog->IsDone();
    ioBlock.flagA = done ? 1 : 0;
    if (inSelector == cbDialEventWithProc) {
        ioBlock.flagB = handled ? 1 : 0;
        return;
    }
    ioBlock.longValue = handled ? 1 : 0;
    if (last.GetLength() > 81)
        last.Truncate(81);
    SetPascal(last, ioBlock.shortString, sizeof ioBlock.shortString);
    ioBlock.wordValue = hit ? 1 : 0;
    ioBlock.flagB = dialog != nullptr && dialog->IsValidated() ? 1 : 0;
}

// The answers of the server connection dialog once the user accepts it.
class ServerDialogAnswers : public I8ZDialogDelegate {
public:
    void DoDialogValidated(V8ZDialog* inDialog) override
    {
        (void)inDialog->GetString(VString("vServerName"), fName);
        (void)inDialog->GetString(VString("vServerAddress"), fAddress);
    }
    VString fName;
    VString fAddress;
};

// 552: the server connection dialog, shown again until the user cancels
// it or gives an address whose host resolves; the server's name into name
// and, in a new 256-byte handle the plug-in owns, the address as a Pascal
// string (null when cancelled).
void ServeServerDialog(int, parm& ioBlock)
{
    ioBlock.handle = nullptr;
    for (;;) {
        ServerDialogAnswers answers;
        if (V8ZDialog::RunModal(VString("ServerConnect"), &answers) != V8ZDialog::kModal_Validated)
            return;
        VString host;
        int32_t port = 0;
        if (answers.fAddress.IsEmpty() || !ServerNetTools::ParseTransportAddress(answers.fAddress, host, port, 1) ||
            ServerNetTools::GetFirstResolvedAddress(host).IsEmpty())
            continue;
        char** address = nouvhandle(256, 0);
        if (address == nullptr) {
            ioBlock.error = -108;
            return;
        }
        SetPascal(answers.fAddress, reinterpret_cast<unsigned char*>(*address), 256);
        SetPascal(answers.fName, ioBlock.name, sizeof ioBlock.name);
        ioBlock.handle = address;
        return;
    }
}

// 405: the last object hit, as a Pascal string in name.
void ServeLastObject(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        SetPascal(Dial8ZGetLastObject(record), ioBlock.name, sizeof ioBlock.name);
}

// 214: whether the last object (name) is the variable of shortString.
void ServeVariableSelected(int, parm& ioBlock)
{
    ioBlock.flagA = VarSelected(PascalText(ioBlock.name, sizeof ioBlock.name), NameOf(ioBlock)) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Values

void ServeGetLong(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        ioBlock.longValue = Dial8ZGetLong(record, NameOf(ioBlock));
}
void ServeSetLong(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZSetLong(record, NameOf(ioBlock), ioBlock.longValue);
}
void ServeGetReal(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        SetReal(ioBlock, Dial8ZGetReal(record, NameOf(ioBlock)));
}
void ServeSetReal(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZSetReal(record, NameOf(ioBlock), RealOf(ioBlock));
}
// 211, 212: strings as Pascal strings in name (255 characters at most).
void ServeGetString(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        SetPascal(Dial8ZGetStr(record, NameOf(ioBlock)), ioBlock.name, sizeof ioBlock.name);
}
void ServeSetString(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZSetStr(record, NameOf(ioBlock), PascalText(ioBlock.name, sizeof ioBlock.name));
}
// The extended forms: the object named by uniName2, the value in uniName.
void ServeGetStringEx(int, parmex& ioBlock, bool)
{
    if (Dial8ZRec* record = DialogOf(ioBlock.shortBlock))
        plugins_detail::sys_SetUniField(
            Dial8ZGetString(record, plugins_detail::sys_UniField(ioBlock.uniName2, kUniNameUnits)), ioBlock.uniName,
            kUniNameUnits);
}
void ServeSetStringEx(int, parmex& ioBlock, bool)
{
    if (Dial8ZRec* record = DialogOf(ioBlock.shortBlock))
        Dial8ZSetString(record, plugins_detail::sys_UniField(ioBlock.uniName2, kUniNameUnits),
                        plugins_detail::sys_UniField(ioBlock.uniName, kUniNameUnits));
}

// 230, 231: dates in dateValue (day, month, year); 338, 339: times, in
// seconds, in longValue.
void ServeSetDate(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZSetDate(record, NameOf(ioBlock), datum{ioBlock.dateValue[0], ioBlock.dateValue[1], ioBlock.dateValue[2]});
}
void ServeGetDate(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock)) {
        const datum date = Dial8ZGetDate(record, NameOf(ioBlock));
        ioBlock.dateValue[0] = date.day;
        ioBlock.dateValue[1] = date.month;
        ioBlock.dateValue[2] = date.year;
    }
}
void ServeSetTime(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZSetTime(record, NameOf(ioBlock), ioBlock.longValue);
}
void ServeGetTime(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        ioBlock.longValue = Dial8ZGetTime(record, NameOf(ioBlock));
}

// 205: the variable into the plug-in's value cell at handle, in the
// caller's form (legacy texts and picture handles for the short entry,
// Unicode texts for the extended one, BLOBs in a new handle for both);
// the cell's payload is then the
// plug-in's, to give back with the clearing service. A variable the
// dialog does not have comes as an undefined value.
void ServeGetVariable(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    auto* cell = static_cast<champvar_template<256>*>(ioBlock.handle);
    if (cell == nullptr) {
        ioBlock.error = -2;
        return;
    }
    // A BLOB comes in a new handle of the plug-in's.
    if (char** blob = Dial8ZGetBlob(record, NameOf(ioBlock))) {
        std::memset(cell, 0, sizeof *cell);
        cell->fKind = CV_Blob;
        cv_Set<int32_t>(*cell, kCVOffBlobSize, GetHandleSize(blob));
        cv_Set<char**>(*cell, kCVOffBlobHandle, blob);
        return;
    }
    const VJSONValue value = VariableOf(record, NameOf(ioBlock));
    if (value.IsUndefined() || VJSONValueToCV_uninitialized(value, *cell, 0) != 0) {
        BuildEmptyCV(CV_Undefined, 0, cell);
        return;
    }
    bool converted = false;
    champvar_template<256> held = *cell;
    if (plugins_detail::var_ConvertForPlugin(*cell, plugins_detail::data_IsExtendedCall(), ioBlock.nativeReals == 0,
                                             converted) != 0) {
        effcv(&held);
        BuildEmptyCV(CV_Undefined, 0, cell);
        ioBlock.error = -108;
        return;
    }
    if (converted)
        effcv(&held);   // the cell holds the converted copy
}

// The dialog's variable set from a value cell in the plug-in's form.
void SetVariableFromCell(Dial8ZRec* inRecord, const VString& inName, const champvar_template<256>& inCell,
                         bool inExtended, parm& ioBlock)
{
    // A BLOB's bytes are copied; its handle stays the plug-in's.
    if (inCell.fKind == CV_Blob) {
        char** handle = cv_Get<char**>(inCell, kCVOffBlobHandle);
        const int32_t size = cv_Get<int32_t>(inCell, kCVOffBlobSize);
        if (handle != nullptr && (size < 0 || size > GetHandleSize(handle))) {
            ioBlock.error = -2;
            return;
        }
        char** copy = nouvhandle(handle != nullptr ? size : 0);
        if (copy == nullptr) {
            ioBlock.error = -108;
            return;
        }
        if (handle != nullptr && size > 0)
            std::memcpy(*copy, *handle, size_t(size));
        Dial8ZSetBlob(inRecord, inName, copy);
        effhandle(copy);
        return;
    }
    champvar_template<256> cell = inCell;
    bool converted = false;
    if (plugins_detail::var_ConvertFromPlugin(cell, inExtended, ioBlock.nativeReals == 0, true, converted, false) !=
        0) {
        ioBlock.error = -108;
        return;
    }
    VJSONValue value;
    const int result = CVToVJSONValue(cell, value, 0);
    if (converted)
        effcv(&cell);
    if (result != 0) {
        ioBlock.error = -2;
        return;
    }
    Dial8ZSetVar(inRecord, inName, value, true);
}
// 206: the short entry names the variable by shortString, the extended
// one by uniName (31 bytes of the legacy encoding at most); the value cell
// stays the plug-in's.
void ServeSetVariable(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    const auto* cell = static_cast<const champvar_template<256>*>(ioBlock.handle);
    if (cell == nullptr) {
        ioBlock.error = -2;
        return;
    }
    SetVariableFromCell(record, NameOf(ioBlock), *cell, false, ioBlock);
}
void ServeSetVariableEx(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    Dial8ZRec* record = DialogOf(block);
    if (record == nullptr)
        return;
    const auto* cell = static_cast<const champvar_template<256>*>(block.handle);
    if (cell == nullptr) {
        block.error = -2;
        return;
    }
    std::string bytes;
    if (!VStringToMacBytes(plugins_detail::sys_UniField(ioBlock.uniName, kUniNameUnits), bytes))
        bytes.clear();
    bytes.resize(std::min<size_t>(bytes.size(), kLongestVariableName));
    SetVariableFromCell(record, LegacyText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), *cell,
                        true, block);
}

// 410: the payload of the plug-in's value cell at the address in value1
// freed, unless the process's keeper of converted values holds it (it
// frees it itself).
void ServeClearVariable(int, parm& ioBlock)
{
    auto* cell = reinterpret_cast<champvar_template<256>*>(static_cast<intptr_t>(ioBlock.value1));
    if (cell == nullptr)
        return;
    PluginCV_GarbageCollector* keeper = PluginCV_GarbageCollector::GetGarbageCollector(1);
    PluginCV_GarbageCollector::_PluginCV* entry = nullptr;
    if (keeper != nullptr && keeper->Find(*cell, &entry))
        return;
    PluginCV_GarbageCollector::EffaceChampVar_Now(cell, plugins_detail::data_IsExtendedCall());
}

// Texts of the short form travel in legacy text handles.
VString HandleText(char** inHandle)
{
    const int32_t size = inHandle != nullptr ? GetHandleSize(inHandle) : 0;
    return size > 0 ? LegacyText(reinterpret_cast<const unsigned char*>(*inHandle), size_t(size)) : VString();
}
// The text into the handle (a new one when none is given); null when the
// memory is missing.
char** PutHandleText(const VString& inText, char** ioHandle)
{
    std::string bytes;
    if (!VStringToMacBytes(inText, bytes))
        bytes.clear();
    char** handle = ioHandle != nullptr ? ioHandle : nouvhandle(0);
    if (handle == nullptr)
        return nullptr;
    if (sethsize(handle, int32_t(bytes.size())) != 0) {
        if (ioHandle == nullptr)
            effhandle(handle);
        return nullptr;
    }
    if (!bytes.empty())
        std::memcpy(*handle, bytes.data(), bytes.size());
    return handle;
}
VString InlineText(const EightZInlineString& inText)
{
    return inText.fString != nullptr && inText.fLength > 0
               ? VString(reinterpret_cast<const UniChar*>(inText.fString), VIndex(inText.fLength))
               : VString();
}

// 308: the text of the object from the handle, which is then the
// dialog's to dispose of (no handle: an empty text).
void ServeSetText(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    auto** handle = static_cast<char**>(ioBlock.handle);
    Dial8ZSetString(record, NameOf(ioBlock), HandleText(handle));
    if (handle != nullptr) {
        effhandle(handle);
        ioBlock.handle = nullptr;
    }
}
// 309: the text as a new legacy text handle.
void ServeGetText(int, parm& ioBlock)
{
    ioBlock.handle = nullptr;
    if (Dial8ZRec* record = DialogOf(ioBlock))
        ioBlock.handle = PutHandleText(Dial8ZGetString(record, NameOf(ioBlock)), nullptr);
}
// The extended forms: the object named by uniName2, the text in uniText.
void ServeSetTextEx(int, parmex& ioBlock, bool)
{
    if (Dial8ZRec* record = DialogOf(ioBlock.shortBlock))
        Dial8ZSetString(record, plugins_detail::sys_UniField(ioBlock.uniName2, kUniNameUnits),
                        InlineText(ioBlock.uniText));
}
void ServeGetTextEx(int, parmex& ioBlock, bool)
{
    if (Dial8ZRec* record = DialogOf(ioBlock.shortBlock))
        plugins_detail::sys_SetUniText(
            Dial8ZGetString(record, plugins_detail::sys_UniField(ioBlock.uniName2, kUniNameUnits)), ioBlock.uniText);
}

// ---------------------------------------------------------------------------
// Arrays

void ServeArraySize(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        ioBlock.value2 = ArraySize(record, NameOf(ioBlock));
}
// Element value2 (from 1) of an array.
const VJSONValue* ElementOf(const VJSONValue& inArray, int64_t inIndex)
{
    const VJSONArray* array = inArray.GetArray();
    return array != nullptr && inIndex >= 1 ? array->GetAtPtr(size_t(inIndex - 1)) : nullptr;
}
void ServeGetArrayString(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        SetPascal(Dial8ZGetArrayString(record, NameOf(ioBlock), int32_t(ioBlock.value2)), ioBlock.name,
                  sizeof ioBlock.name);
}
void ServeGetArrayStringEx(int, parmex& ioBlock, bool)
{
    if (Dial8ZRec* record = DialogOf(ioBlock.shortBlock))
        plugins_detail::sys_SetUniField(
            Dial8ZGetArrayString(record, plugins_detail::sys_UniField(ioBlock.uniName2, kUniNameUnits),
                                 int32_t(ioBlock.shortBlock.value2)),
            ioBlock.uniName, kUniNameUnits);
}
void ServeGetArrayLong(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    const VJSONValue array = VariableOf(record, NameOf(ioBlock));
    const VJSONValue* element = ElementOf(array, ioBlock.value2);
    ioBlock.value3 = element != nullptr ? int64_t(int32_t(element->GetNumber())) : 0;
}
void ServeGetArrayReal(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    const VJSONValue array = VariableOf(record, NameOf(ioBlock));
    const VJSONValue* element = ElementOf(array, ioBlock.value2);
    SetReal(ioBlock, element != nullptr ? element->GetNumber() : 0);
}
void ServeGetArrayBoolean(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    const VJSONValue array = VariableOf(record, NameOf(ioBlock));
    const VJSONValue* element = ElementOf(array, ioBlock.value2);
    ioBlock.value3 = element != nullptr && element->GetBool() ? 1 : 0;
}
void ServeNewLongArray(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZNewArrayLong(record, NameOf(ioBlock));
}
void ServeSetArrayLong(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZSetArrayLong(record, NameOf(ioBlock), int32_t(ioBlock.value2), int32_t(ioBlock.value3));
}
// 229 (short form): element value2 of the array of shortString to name.
void ServeSetArrayString(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZSetArrayStr(record, NameOf(ioBlock), int32_t(ioBlock.value2),
                          PascalText(ioBlock.name, sizeof ioBlock.name));
}
void ServeSetArrayStringEx(int, parmex& ioBlock, bool)
{
    if (Dial8ZRec* record = DialogOf(ioBlock.shortBlock))
        Dial8ZSetArrayString(record, plugins_detail::sys_UniField(ioBlock.uniName2, kUniNameUnits),
                             int32_t(ioBlock.shortBlock.value2),
                             plugins_detail::sys_UniField(ioBlock.uniName, kUniNameUnits));
}
// 228: a new string array named by uniName2.
void ServeNewStringArrayEx(int, parmex& ioBlock, bool)
{
    if (Dial8ZRec* record = DialogOf(ioBlock.shortBlock))
        Dial8ZNewArrayUnicode(record, plugins_detail::sys_UniField(ioBlock.uniName2, kUniNameUnits));
}
void ServeDeleteArrayElements(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZDeleteArrayElems(record, NameOf(ioBlock), int32_t(ioBlock.value2), int16_t(ioBlock.value3));
}

void ServeNewRealArray(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZNewArrayReal(record, NameOf(ioBlock));
}
void ServeSetArrayReal(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZSetArrayReal(record, NameOf(ioBlock), int32_t(ioBlock.value2), RealOf(ioBlock));
}
void ServeNewBooleanArray(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZNewArrayBoolean(record, NameOf(ioBlock));
}
void ServeSetArrayBoolean(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZSetArrayBoolean(record, NameOf(ioBlock), int32_t(ioBlock.value2), ioBlock.flagC != 0);
}
// 332: element value2 of a text array to the text of the handle (an
// index outside the array appends it); the handle stays the plug-in's.
void ServeSetArrayText(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZSetArrayString(record, NameOf(ioBlock), int32_t(ioBlock.value2),
                             HandleText(static_cast<char**>(ioBlock.handle)));
}
void ServeSetArrayTextEx(int, parmex& ioBlock, bool)
{
    if (Dial8ZRec* record = DialogOf(ioBlock.shortBlock))
        Dial8ZSetArrayString(record, plugins_detail::sys_UniField(ioBlock.uniName2, kUniNameUnits),
                             int32_t(ioBlock.shortBlock.value2), InlineText(ioBlock.uniText));
}
// 333: element value2 into the plug-in's handle, or uniText.
void ServeGetArrayText(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    auto** handle = static_cast<char**>(ioBlock.handle);
    if (record == nullptr)
        return;
    if (handle == nullptr) {
        ioBlock.error = -2;
        return;
    }
    if (PutHandleText(Dial8ZGetArrayString(record, NameOf(ioBlock), int32_t(ioBlock.value2)), handle) == nullptr)
        ioBlock.error = -108;   // no memory for the text
}
void ServeGetArrayTextEx(int, parmex& ioBlock, bool)
{
    if (Dial8ZRec* record = DialogOf(ioBlock.shortBlock))
        plugins_detail::sys_SetUniText(
            Dial8ZGetArrayString(record, plugins_detail::sys_UniField(ioBlock.uniName2, kUniNameUnits),
                                 int32_t(ioBlock.shortBlock.value2)),
            ioBlock.uniText);
}
// 587, 588: date arrays, their elements in dateValue.
void ServeNewDateArray(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZNewArrayDate(record, NameOf(ioBlock));
}
void ServeSetArrayDate(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZSetArrayDate(record, NameOf(ioBlock), int32_t(ioBlock.value2),
                           datum{ioBlock.dateValue[0], ioBlock.dateValue[1], ioBlock.dateValue[2]});
}
// ---------------------------------------------------------------------------
// Pictures

// The picture of a legacy picture handle (a picture file's bytes); an
// empty picture for no handle or bytes no codec reads.
VPicture PictureOfHandle(char** inHandle)
{
    VPicture picture;
    const int32_t size = inHandle != nullptr ? GetHandleSize(inHandle) : 0;
    if (size <= 0)
        return picture;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*inHandle);
    const VPictureCodec* codec = VPictureCodecFactory::Get().FindByData(bytes, size_t(size));
    if (codec == nullptr)
        return picture;
    const StErrorDrop quiet;
    if (picture.FromPtr(bytes, VSize(size), codec->GetIdentifier()) != VE_OK)
        picture = VPicture();
    return picture;
}

// The picture of the extended block's slot: one lent to plug-ins or one a
// variable it read still holds; null (with -1 in error) for any other
// pointer, an empty picture for none.
bool SlotPicture(parmex& ioBlock, VPicture& outPicture)
{
    outPicture = VPicture();
    if (ioBlock.picture == nullptr)
        return true;
    const VPicture* picture = FindPluginPicture(ioBlock.picture);
    if (picture == nullptr)
        picture = plugins_detail::var_FindVariablePicture(ioBlock.picture);
    if (picture == nullptr) {
        ioBlock.shortBlock.error = kErrNoDialog;
        return false;
    }
    outPicture = *picture;
    return true;
}

// The object named by uniName2 for the extended picture services, cut to
// 31 bytes of the legacy encoding for array elements.
VString ExtendedName(const parmex& inBlock, size_t inMostBytes)
{
    std::string bytes;
    if (!VStringToMacBytes(plugins_detail::sys_UniField(inBlock.uniName2, kUniNameUnits), bytes))
        bytes.clear();
    bytes.resize(std::min(bytes.size(), inMostBytes));
    return LegacyText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// 213: the picture variable of shortString set from the legacy picture
// handle in handle (the handle stays the plug-in's); extended, that of
// uniName2 from the picture slot.
void ServeSetPicture(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock)) {
        const VPicture picture = PictureOfHandle(static_cast<char**>(ioBlock.handle));
        Dial8ZSetPict(record, NameOf(ioBlock), &picture);
    }
}
void ServeSetPictureEx(int, parmex& ioBlock, bool)
{
    Dial8ZRec* record = DialogOf(ioBlock.shortBlock);
    VPicture picture;
    if (record != nullptr && SlotPicture(ioBlock, picture))
        Dial8ZSetPict(record, ExtendedName(ioBlock, 255), &picture);
}

// 245: a new picture array named by shortString; 246: its element value2
// (an index outside the array appends) from the legacy picture handle in
// handle, or, extended, from the picture slot.
void ServeNewPictureArray(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZNewArrayPict(record, NameOf(ioBlock));
}
void ServeSetArrayPicture(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock)) {
        const VPicture picture = PictureOfHandle(static_cast<char**>(ioBlock.handle));
        Dial8ZSetArrayPict(record, NameOf(ioBlock), int32_t(ioBlock.value2), &picture);
    }
}
void ServeSetArrayPictureEx(int, parmex& ioBlock, bool)
{
    Dial8ZRec* record = DialogOf(ioBlock.shortBlock);
    VPicture picture;
    if (record != nullptr && SlotPicture(ioBlock, picture))
        Dial8ZSetArrayPict(record, ExtendedName(ioBlock, kLongestVariableName), int32_t(ioBlock.shortBlock.value2),
                           &picture);
}

// 237: the drag and drop the dialog's form is in: the target variable
// (a Pascal string of 81 characters at most) into shortString, the mouse
// as a classic point (vertical, horizontal) in the first four bytes of
// value2, the drop position into value3, the source variable into name,
// its row into longValue and its dialog into value4 (0 when it is none
// the plug-ins made); empty, -1 and 0 outside a drag.
void ServeDragInfo(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    Dial8ZDragInfos infos;
    (void)Dial8ZGetDragInfos(record, infos);
    VString target = infos.fTarget;
    if (target.GetLength() > 81)
        target.Truncate(81);
    std::memset(ioBlock.shortString, 0, sizeof ioBlock.shortString);
    SetPascal(target, ioBlock.shortString, 82);
    const int16_t point[2] = {Clamped16(infos.fMouse.y), Clamped16(infos.fMouse.x)};
    ioBlock.value2 = 0;
    std::memcpy(&ioBlock.value2, point, sizeof point);
    ioBlock.value3 = infos.fDropPosition;
    SetPascal(infos.fSourceName, ioBlock.name, sizeof ioBlock.name);
    ioBlock.longValue = infos.fSourceRow;
    ioBlock.value4 =
        infos.fSource != nullptr && Known(ReferenceOf(infos.fSource)) != nullptr ? ReferenceOf(infos.fSource) : 0;
}

// 331 (short form): a new array of strings (255 characters at most) named
// by shortString.
void ServeNewStringArray(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZNewArrayStr(record, NameOf(ioBlock));
}

// The first element from value2 on (from 1) that the test accepts, into
// value2; 0 when none does.
template <typename Test>
void FindInArray(parm& ioBlock, const VString& inName, Test&& inTest)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    const VJSONValue value = VariableOf(record, inName);
    const VJSONArray* array = value.GetArray();
    const int64_t from = std::max<int64_t>(int64_t(ioBlock.value2), 1);
    ioBlock.value2 = 0;
    for (int64_t i = from; array != nullptr && i <= int64_t(array->GetCount()); ++i)
        if (const VJSONValue* element = array->GetAtPtr(size_t(i - 1)); element != nullptr && inTest(*element)) {
            ioBlock.value2 = i;
            return;
        }
}
void ServeFindArrayLong(int, parm& ioBlock)
{
    const int32_t wanted = ioBlock.longValue;
    FindInArray(ioBlock, NameOf(ioBlock),
                [wanted](const VJSONValue& inElement) { return int32_t(inElement.GetNumber()) == wanted; });
}
void ServeFindArrayReal(int, parm& ioBlock)
{
    const double wanted = RealOf(ioBlock);
    FindInArray(ioBlock, NameOf(ioBlock),
                [wanted](const VJSONValue& inElement) { return inElement.GetNumber() == wanted; });
}
// 516: strings compared as the language compares them (no case, no accents).
bool SameText(const VJSONValue& inElement, const VString& inWanted)
{
    if (!inElement.IsString())
        return false;
    VString text;
    inElement.GetString(text);
    return text.EqualToString(inWanted, false);
}
void ServeFindArrayString(int, parm& ioBlock)
{
    const VString wanted = PascalText(ioBlock.name, sizeof ioBlock.name);
    FindInArray(ioBlock, NameOf(ioBlock),
                [&wanted](const VJSONValue& inElement) { return SameText(inElement, wanted); });
}
void ServeFindArrayStringEx(int, parmex& ioBlock, bool)
{
    const VString wanted = plugins_detail::sys_UniField(ioBlock.uniName, kUniNameUnits);
    FindInArray(ioBlock.shortBlock, plugins_detail::sys_UniField(ioBlock.uniName2, kUniNameUnits),
                [&wanted](const VJSONValue& inElement) { return SameText(inElement, wanted); });
}

// Makes the array of shortString a text array holding the elements.
void FillTextArray(Dial8ZRec* inRecord, const VString& inName, const std::vector<std::string>& inElements)
{
    Dial8ZNewArrayString(inRecord, inName);
    for (const std::string& element : inElements)
        Dial8ZSetArrayString(inRecord, inName, -1,
                             LegacyText(reinterpret_cast<const unsigned char*>(element.data()), element.size()));
}

// 241: the array from the legacy text handle at handle, cut by the mode of
// value2.
void ServeArrayFromText(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    auto** handle = static_cast<char**>(ioBlock.handle);
    const int32_t size = handle != nullptr ? GetHandleSize(handle) : 0;
    const auto* bytes = size > 0 ? reinterpret_cast<const unsigned char*>(*handle) : nullptr;
    FillTextArray(record, NameOf(ioBlock),
                  plugins_CutDialogText(bytes, size_t(std::max(size, 0)), int(ioBlock.value2)));
}

// 223: the array from a numbered string list ('STR#' in value2, its number
// in value3); other kinds leave it as it is.
void ServeArrayFromResource(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr || ioBlock.value2 != kStrListKind)
        return;
    VString list;
    list.FromStdString(std::to_string(ioBlock.value3));
    Dial8ZSetArrayTextFromStrList(record, NameOf(ioBlock), list, false);
}

// 224: the array of the names of the host's tables in table order; with
// 911 in value4 those of the virtual structure it shows. Trashed tables
// are left out.
void ServeArrayFromTableList(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    const bool useVirtual = ioBlock.value4 == kVirtualNumbering;
    const VVirtualStructure* structure = useVirtual ? db_GetHostVirtualStructure(false) : nullptr;
    const VString name = NameOf(ioBlock);
    Dial8ZNewArrayString(record, name);
    for (VVirtualTableIterator it(structure); it.GetTable() != nullptr; ++it) {
        VDB8ZTableProxy* table = it.GetTable();
        if (table->IsTrashed() || (useVirtual && !IsVirtualTableVisible(table, false)))
            continue;
        VString tableName;
        it.GetTableName(tableName);
        Dial8ZSetArrayString(record, name, -1, tableName);
    }
}

// 225: the array of the names of the fields of table tableNum (a virtual
// position with 911, listing the fields the virtual structure shows), in
// field order, leaving out the kinds of the NUL-terminated byte list at
// the address in value2.
void ServeArrayFromFieldList(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    const bool useVirtual = ioBlock.value4 == kVirtualNumbering;
    const VVirtualStructure* structure = useVirtual ? db_GetHostVirtualStructure(false) : nullptr;
    short tableNumber = ioBlock.tableNum;
    if (useVirtual && structure != nullptr && structure->AreTablesDefined()) {
        if (const int16_t error = _ConvertFromVirtualFieldNum(structure, tableNumber, nullptr); error != 0) {
            ioBlock.error = error;
            return;
        }
    }
    std::string skipped;
    if (ioBlock.value2 != 0)
        skipped = reinterpret_cast<const char*>(static_cast<intptr_t>(ioBlock.value2));
    const VString name = NameOf(ioBlock);
    Dial8ZNewArrayString(record, name);
    VDB8ZTableProxy* table = tableNumber >= 1 && tableNumber <= GetLastTableNo() ? GetCritHandle(tableNumber) : nullptr;
    if (table == nullptr)
        return;
    for (VVirtualFieldIterator it(table, structure); it.GetField() != 0; ++it) {
        const short field = it.GetField();
        if (useVirtual && !IsVirtualFieldValid(table, field))
            continue;
        short length = 0;
        const unsigned char kind = VDB8ZTableProxy::GetFieldKind(table, field, &length, false);
        if (skipped.find(char(kind)) != std::string::npos)
            continue;
        VString fieldName;
        it.GetFieldName(fieldName);
        Dial8ZSetArrayString(record, name, -1, fieldName);
    }
}

// ---------------------------------------------------------------------------
// Hierarchical lists of tables and fields

constexpr int32_t kTableIcon = 600;
constexpr int16_t kErrBadTable = 4001;
constexpr int16_t kErrBadField = 4003;

// The lists made here, each with the count this layer holds until the
// plug-in disposes of it.
std::mutex& ListsMutex()
{
    static std::mutex sMutex;
    return sMutex;
}
std::set<int32_t>& MadeLists()
{
    static auto* sMade = new std::set<int32_t>;
    return *sMade;
}

// The list whose reference the dialog object's long value holds (retained),
// or null.
VRefPtr<VTree> ListOf(Dial8ZRec* inRecord, const parm& inBlock)
{
    const int32_t reference = Dial8ZGetLong(inRecord, NameOf(inBlock));
    return AdoptRef(VTree::GetVTree(reference, inRecord->GetDatabase()));
}

// Positions count the items as the list's view shows them; a list no view
// shows yet counts its items as they open (the fields of a table once it
// is expanded).
VTreeViewArea* ViewOf(const VTree* inList) { return VTreeTools::GetDefaultDisplayLink(inList, false, nullptr); }
int32_t CountShown(const VTree* inList)
{
    return ViewOf(inList) != nullptr ? VTreeTools::DD_UsingState_GetItemCount(inList, false, nullptr)
                                     : VTreeTools::ND_CountItems(inList, false);
}
VTreeItem* ItemAtPosition(const VTree* inList, int32_t inPosition)
{
    return ViewOf(inList) != nullptr ? VTreeTools::DD_UsingState_GetItemByPosition(inList, inPosition, false, nullptr)
                                     : VTreeTools::ND_GetItemByPosition(inList, inPosition, true);
}
int32_t PositionOf(const VTree* inList, const VTreeItem* inItem)
{
    return ViewOf(inList) != nullptr ? VTreeTools::DD_UsingState_GetItemPosition(inList, inItem, false, nullptr)
                                     : VTreeTools::ND_GetItemPosition(inList, inItem, true);
}
void SelectOnly(VTree* inList, const VTreeItem* inItem)
{
    if (ViewOf(inList) != nullptr)
        VTreeTools::DD_DeSelectAllItems(inList, false, nullptr);
    else
        inList->ResetPendingSelection();
    VTreeTools::DD_SelectItem(inList, inItem, false, nullptr, true);
}

// 235: the list of the visible tables (every one, or the one at position
// tableNum), each bold with the table icon and its fields as children,
// stored as the long value of the object shortString. value2 addresses the
// NUL-terminated kinds left out (each kind + 1), value3 1 sorts the tables,
// value4 911 uses the virtual structure's names and visibility; flagA
// follows many-to-one relations.
void ServeNewFieldList(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    const bool useVirtual = ioBlock.value4 == kVirtualNumbering;
    const VVirtualStructure* structure = useVirtual ? db_GetHostVirtualStructure(false) : nullptr;
    std::string excluded;
    if (ioBlock.value2 != 0)
        excluded = reinterpret_cast<const char*>(static_cast<intptr_t>(ioBlock.value2));
    const bool expandSubtables = excluded.find(char(8)) == std::string::npos;

    std::vector<std::pair<VDB8ZTableProxy*, VString>> tables;
    for (VVirtualTableIterator it(structure); it.GetTable() != nullptr; ++it) {
        VDB8ZTableProxy* table = it.GetTable();
        if (table->IsTrashed() || (useVirtual && !IsVirtualTableVisible(table, false)))
            continue;
        VString name;
        it.GetTableName(name);
        tables.emplace_back(table, name);
    }
    if (ioBlock.tableNum >= 1) {
        // Only that table; a position past the visible tables names none.
        if (size_t(ioBlock.tableNum) <= tables.size())
            tables = {tables[size_t(ioBlock.tableNum) - 1]};
        else
            tables.clear();
    }

    V8ZDatabase* database = record->GetDatabase();
    VTree* list = new VTree(database);
    VTree::Properties& properties = list->GetProperties();
    properties.fLineHeight = 16;
    properties.fLineHeightSet = true;
    properties.fDoubleClickExpands = true;
    properties.fDoubleClickSet = true;
    int counter = 1;
    for (const auto& [table, name] : tables) {
        VTreeItem* item = list->NewChild(name, int32_t(table->GetTableNumber()) * 65536, table);
        VTreeCustomData::SetCustomDataX(item, 0);
        VTreeCustomData::SetCustomDataLong(item, "table_id", table->GetTableNumber());
        item->SetPictureIcon(kTableIcon);
        item->SetFontStyle(1);
        item->SetTreeItemRef(counter++);
        item->SetCollapsedByDefault(true);
        VRefPtr<VTree> fields(new VTree(database), false);
        RemplisFields(table, fields.Get(), expandSubtables ? 1 : 0, ioBlock.fieldNum > 0 ? 1 : 0,
                      ioBlock.flagA != 0 ? 1 : 0, useVirtual ? 1 : 0, ioBlock.flagB != 0 ? 1 : 0,
                      excluded.empty() ? nullptr : excluded.data(), counter, false);
        (void)item->SetChildren(fields.Get());
    }
    if (ioBlock.value3 == 1)
        list->SortFirstLevelChildren(true);
    const int32_t reference = list->GetTreeRef();
    {
        std::lock_guard<std::mutex> lock(ListsMutex());
        MadeLists().insert(reference);
    }
    Dial8ZSetLong(record, NameOf(ioBlock), reference);
}

// 236: a list made by 235 given up (the dialog object keeps its number,
// which then names no list); any other number is left alone.
void ServeDisposeHList(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    VRefPtr<VTree> list = ListOf(record, ioBlock);
    if (!list)
        return;
    bool made = false;
    {
        std::lock_guard<std::mutex> lock(ListsMutex());
        made = MadeLists().erase(list->GetTreeRef()) != 0;
    }
    if (made)
        list->Release();
}

// 517: the number of items shown; 528: the position of the first selected
// one (0 when none); 529: the item at position value2 selected.
void ServeHListPosition(int inSelector, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    VRefPtr<VTree> list = ListOf(record, ioBlock);
    if (inSelector == cbDialHListCount) {
        ioBlock.value2 = list ? CountShown(list.Get()) : 0;
    } else if (inSelector == cbDialHListCurrent) {
        const VTreeItem* item = list ? VTreeTools::GetFirstSelectedItem(list.Get()) : nullptr;
        ioBlock.value2 = item != nullptr ? PositionOf(list.Get(), item) : 0;
    } else if (list) {
        if (ioBlock.value2 >= 1 && ioBlock.value2 <= INT32_MAX)
            if (const VTreeItem* item = ItemAtPosition(list.Get(), int32_t(ioBlock.value2)))
                SelectOnly(list.Get(), item);
    }
}

// The table item of a table among the list's own items.
VTreeItem* TableItem(VTree& ioList, const VDB8ZTableProxy* inTable)
{
    for (size_t i = 0; i < ioList.GetChildCount(); ++i) {
        VTreeItem* item = ioList.GetChildAt(i);
        if (item->GetObject() == inTable)
            return item;
    }
    return nullptr;
}

// 263: the item of table tableNum (field 0) or of its field fieldNum
// selected and expanded; 4001 for a bad table, 4003 for a bad field or a
// table and field the list does not hold.
void ServeSetFieldListItem(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    short table = ioBlock.tableNum;
    short field = ioBlock.fieldNum;
    if (ioBlock.value4 == kVirtualNumbering) {
        const VVirtualStructure* structure = db_GetHostVirtualStructure(false);
        if (structure != nullptr && structure->AreTablesDefined())
            if (const int16_t error = _ConvertFromVirtualFieldNum(structure, table, &field); error != 0) {
                ioBlock.error = error;
                return;
            }
    }
    VDB8ZTableProxy* proxy = table >= 1 && table <= GetLastTableNo() ? GetCritHandle(table) : nullptr;
    if (proxy == nullptr) {
        ioBlock.error = kErrBadTable;
        return;
    }
    VRefPtr<VTree> list = ListOf(record, ioBlock);
    VTreeItem* tableItem = list ? TableItem(*list, proxy) : nullptr;
    VTreeItem* item = nullptr;
    if (field == 0) {
        item = tableItem;
    } else if (proxy->FieldExists(field) && list) {
        // The field among its table's children first, else wherever a
        // relation put it.
        if (tableItem != nullptr && tableItem->GetChildren() != nullptr)
            item = VTreeTools::ND_GetItemByXAndData(tableItem->GetChildren(), proxy, field, false);
        if (item == nullptr)
            item = VTreeTools::ND_GetItemByXAndData(list.Get(), proxy, field, false);
    }
    if (item == nullptr) {
        ioBlock.error = kErrBadField;
        return;
    }
    VTreeTools::ND_MakeItemVisible(list.Get(), item);
    VTreeTools::DD_SetItemCollapsed(list.Get(), item, false, false, nullptr);
    SelectOnly(list.Get(), item);
    ioBlock.error = 0;
}

// 238: the table and field of the first selected item (0 and 0 when none;
// the field 0 for a table item); a subtable's item gives -1 and the
// subtable in handle.
void ServeGetFieldListItem(int, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    if (record == nullptr)
        return;
    ioBlock.tableNum = 0;
    ioBlock.fieldNum = 0;
    ioBlock.handle = nullptr;
    Dial8ZListItem item;
    if (!Dial8ZGetListHrefEx(record, NameOf(ioBlock), item))
        return;
    auto* proxy = static_cast<VDB8ZTableProxy*>(item.fData);
    short table = proxy != nullptr ? proxy->GetTableNumber() : 0;
    short field = short(item.fCustomData);
    if (table == 0 && proxy != nullptr) {
        ioBlock.tableNum = -1;
        ioBlock.fieldNum = field;
        ioBlock.handle = proxy;
        return;
    }
    if (ioBlock.value4 == kVirtualNumbering) {
        const VVirtualStructure* structure = db_GetHostVirtualStructure(false);
        if (structure != nullptr && structure->AreTablesDefined())
            if (const int16_t error = _ConvertToVirtualFieldNum(structure, table, field != 0 ? &field : nullptr);
                error != 0)
                ioBlock.error = error;
    }
    ioBlock.tableNum = table;
    ioBlock.fieldNum = field;
}

// ---------------------------------------------------------------------------
// Objects

void ServeSetEnable(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZSetEnable(record, NameOf(ioBlock), ioBlock.flagA != 0);
}
void ServeGetEnable(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        ioBlock.flagA = Dial8ZGetEnable(record, NameOf(ioBlock)) ? 1 : 0;
}
void ServeSetEnterable(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZSetEnterable(record, NameOf(ioBlock), ioBlock.flagA != 0);
}
// 252, 253: a limit of kind 1 or 11 (a real); the other kinds set nothing
// the dialogs keep.
void ServeSetLimit(int inSelector, parm& ioBlock)
{
    Dial8ZRec* record = DialogOf(ioBlock);
    const int kind = int(ioBlock.value2 & 0xFF);
    if (record != nullptr && (kind == 1 || kind == 11))
        Dial8ZSetMinMaxLimit(record, NameOf(ioBlock), RealOf(ioBlock), inSelector == cbDialSetMin);
}
void ServeShowHide(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZShowHideVar(record, NameOf(ioBlock), (ioBlock.value2 & 0xFF) != 0);
}
void ServeThreeState(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZSet3StateCheckBox(record, NameOf(ioBlock), (ioBlock.value2 & 0xFF) != 0);
}
void ServeSetObjectParms(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZSetObjectParms(record, NameOf(ioBlock), int16_t(ioBlock.value2), int16_t(ioBlock.value3));
}
// 329, 330: the entry filter or display format, the Pascal string name.
void ServeSetEntryFilter(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZSetEntryFilter(record, NameOf(ioBlock), PascalText(ioBlock.name, sizeof ioBlock.name));
}
void ServeSetDisplayFormat(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZSetDisplayFormat(record, NameOf(ioBlock), PascalText(ioBlock.name, sizeof ioBlock.name));
}
// 337: an object, by its own name, shown or hidden (low byte of value2).
void ServeShowHideObject(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZShowHideObj(record, NameOf(ioBlock), (ioBlock.value2 & 0xFF) != 0);
}
// 340 (extended): the title uniName of the object named by uniName2, by
// its variable when flagA is set.
void ServeSetObjectTitleEx(int, parmex& ioBlock, bool)
{
    if (Dial8ZRec* record = DialogOf(ioBlock.shortBlock))
        Dial8ZSetObjectTitle(record, plugins_detail::sys_UniField(ioBlock.uniName2, kUniNameUnits),
                             ioBlock.shortBlock.flagA != 0,
                             plugins_detail::sys_UniField(ioBlock.uniName, kUniNameUnits));
}
// 226, 227: the variables' values kept, then put back.
void ServeMarkVariables(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZMarkVar(record);
}
void ServeRestoreVariables(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZRestoreVar(record);
}

void ServeGotoPage(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZGotoPage(record, int32_t(ioBlock.value2));
}
// 416: the focus to the object showing the variable named by
// shortString; 428: characters value2 to value3 (from 0, the end
// excluded) of the focused object's text selected; 515: the text being
// edited, as a new text handle in handle (none when no object has the
// focus) or, extended, in uniText.
void ServeGotoVariable(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZGotoVar(record, NameOf(ioBlock));
}
void ServeHighlightText(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        Dial8ZHiliteText(record, int32_t(ioBlock.value2), int32_t(ioBlock.value3));
}
void ServeEditedText(int, parm& ioBlock)
{
    ioBlock.handle = nullptr;
    if (Dial8ZRec* record = DialogOf(ioBlock))
        ioBlock.handle = Dial8ZGetEditedText(record);
}
void ServeEditedTextEx(int, parmex& ioBlock, bool)
{
    VString text;
    if (Dial8ZRec* record = DialogOf(ioBlock.shortBlock))
        (void)Dial8ZGetEditedText(record, text);
    plugins_detail::sys_SetUniText(text, ioBlock.uniText);
}
void ServeCurrentPage(int, parm& ioBlock)
{
    if (Dial8ZRec* record = DialogOf(ioBlock))
        ioBlock.value2 = Dial8ZGetCurrentPage(record);
}

// ---------------------------------------------------------------------------
// Standard dialogs and the rest

// 249: the short form shows the Pascal string at the address in value1;
// the extended one the text of uniName.
void ServeAlert(int, parm& ioBlock)
{
    if (ioBlock.value1 == 0)
        return;
    const auto* pascal = reinterpret_cast<const unsigned char*>(static_cast<intptr_t>(ioBlock.value1));
    attention(PascalText(pascal, 256), nullptr);
}
void ServeAlertEx(int, parmex& ioBlock, bool)
{
    attention(plugins_detail::sys_UniField(ioBlock.uniName, kUniNameUnits), nullptr);
}
// 250: whether the user confirms uniName, into value2.
void ServeConfirmEx(int, parmex& ioBlock, bool)
{
    ioBlock.shortBlock.value2 =
        daccord(nullptr, plugins_detail::sys_UniField(ioBlock.uniName, kUniNameUnits), VString()) ? 1 : 0;
}

// A Pascal string at a plug-in's address; empty for 0.
VString PascalAt(int64_t inAddress)
{
    return inAddress != 0 ? PascalText(reinterpret_cast<const unsigned char*>(static_cast<intptr_t>(inAddress)), 256)
                          : VString();
}
// A NUL-terminated UTF-16 string at a plug-in's address (255 units at most).
VString UnitsAt(int64_t inAddress)
{
    return inAddress != 0
               ? plugins_detail::sys_UniField(reinterpret_cast<const uint16_t*>(static_cast<intptr_t>(inAddress)), 255)
               : VString();
}
// 407: a request: the message (value1), the default answer (value2, which
// receives the answer), the two button titles (value3, value4: 0 keeps the
// standard ones); flagA receives whether the user accepted.
void ServeRequest(int, parm& ioBlock)
{
    VString answer = PascalAt(ioBlock.value2);
    const bool accepted =
        Ask(PascalAt(ioBlock.value1), answer, PascalAt(ioBlock.value3), PascalAt(ioBlock.value4), nullptr);
    if (accepted && ioBlock.value2 != 0)
        SetPascal(answer, reinterpret_cast<unsigned char*>(static_cast<intptr_t>(ioBlock.value2)), 256);
    ioBlock.flagA = accepted ? 1 : 0;
}
void ServeRequestEx(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    VString answer = UnitsAt(block.value2);
    const bool accepted = Ask(UnitsAt(block.value1), answer, UnitsAt(block.value3), UnitsAt(block.value4), nullptr);
    if (accepted && block.value2 != 0)
        plugins_detail::sys_SetUniField(answer, reinterpret_cast<uint16_t*>(static_cast<intptr_t>(block.value2)), 255);
    block.flagA = accepted ? 1 : 0;
}

// 264: opens the address (with 'URL ' in value1, encoded as value2 asks)
// or the document the text names. Only when someone can see it.
void OpenText(const VString& inText, bool inURL, bool inEncode)
{
    if (inText.IsEmpty())
        return;
    if (!inURL && inText.GetLength() > 0 && inText.GetCPointer()[0] == '/')
        (void)DoOpenFileInBrowser(VFilePath(inText), nullptr);
    else
        (void)DoOpenURL(inText, inURL && inEncode, nullptr);
}
// 248: the formula editor on a formula given as text, for table tableNum:
// the text of uniText (extended form) or of the legacy text handle at
// handle (short form, nothing without a handle) is replaced by the edited
// formula when the user accepts; value1 1 when accepted, else 0.
void ServeFormulaEditorEx(int, parmex& ioBlock, bool inExtended)
{
    parm& block = ioBlock.shortBlock;
    block.value1 = 0;
    auto** handle = static_cast<char**>(block.handle);
    if (!inExtended && handle == nullptr)
        return;
    VString text = inExtended ? InlineText(ioBlock.uniText) : HandleText(handle);
    if (!coreruntime::qed::EditFormula(block.tableNum, text))
        return;
    block.value1 = 1;
    if (inExtended)
        plugins_detail::sys_SetUniText(text, ioBlock.uniText);
    else if (PutHandleText(text, handle) == nullptr)
        block.error = -108;
}

// 425: the dialog named by the second pointer of the record at handle
// ends, cancelled when value1 is not 0, else accepted; a record naming no
// dialog of these services changes nothing.
void ServeDialogValidate(int, parm& ioBlock)
{
    const auto* record = static_cast<const unsigned char*>(ioBlock.handle);
    if (record == nullptr)
        return;
    int64_t reference = 0;
    std::memcpy(&reference, record + sizeof(void*), sizeof reference);
    Dial8ZRec* dialog = Known(reference);
    if (dialog == nullptr || dialog->GetDialog() == nullptr)
        return;
    if (ioBlock.value1 != 0)
        dialog->GetDialog()->Cancel();
    else
        dialog->GetDialog()->Validate();
}

void ServeOpenUrl(int, parm& ioBlock)
{
    auto** handle = static_cast<char**>(ioBlock.handle);
    const int32_t size = handle != nullptr ? GetHandleSize(handle) : 0;
    if (size > 0)
        OpenText(LegacyText(reinterpret_cast<const unsigned char*>(*handle), size_t(size)), ioBlock.value1 == kUrlMark,
                 ioBlock.value2 != 0);
}
void ServeOpenUrlEx(int, parmex& ioBlock, bool)
{
    const EightZInlineString& text = ioBlock.uniText;
    if (text.fString == nullptr || text.fLength <= 0)
        return;
    OpenText(VString(reinterpret_cast<const UniChar*>(text.fString), VIndex(text.fLength)),
             ioBlock.shortBlock.value1 == kUrlMark, ioBlock.shortBlock.value2 != 0);
}

}   // namespace

std::vector<std::string> plugins_CutDialogText(const unsigned char* inText, size_t inLength, int inMode)
{
    constexpr unsigned char kReturn = 13, kTab = 9;
    constexpr size_t kMost = 255;
    std::vector<std::string> elements;
    if (inText == nullptr)
        return elements;
    auto at = [&](size_t i) { return inText[i]; };
    auto skipControls = [&](size_t& ioPos) {
        while (ioPos < inLength && at(ioPos) < 0x20)
            ++ioPos;
    };
    auto nextReturn = [&](size_t inFrom) {
        size_t i = inFrom;
        while (i < inLength && at(i) != kReturn)
            ++i;
        return i;
    };
    size_t pos = 0;
    switch (inMode) {
        case 0:   // lines
            while (pos < inLength) {
                std::string element;
                while (pos < inLength && at(pos) != kReturn && element.size() < kMost)
                    element.push_back(char(at(pos++)));
                elements.push_back(element);
                skipControls(pos);
            }
            break;
        case 1:   // the first field of each line
            while (pos < inLength) {
                std::string element;
                while (pos < inLength && at(pos) != kTab && element.size() < kMost)
                    element.push_back(char(at(pos++)));
                elements.push_back(element);
                pos = nextReturn(pos);
                skipControls(pos);
            }
            break;
        case 2: {   // columns
            size_t columns = 1;
            for (size_t i = 0; i < inLength && at(i) != kReturn; ++i)
                columns += at(i) == kTab ? 1 : 0;
            for (size_t column = 0; column < columns; ++column) {
                std::string element;
                pos = 0;
                while (pos < inLength && element.size() < kMost) {
                    // The column's field: past that many tabs, running on
                    // into the next lines when a line has fewer.
                    for (size_t skipped = 0; skipped < column && pos < inLength; ++pos)
                        skipped += at(pos) == kTab ? 1 : 0;
                    while (pos < inLength && at(pos) >= 0x20 && element.size() < kMost)
                        element.push_back(char(at(pos++)));
                    if (element.size() < kMost)
                        element.push_back(char(kTab));
                    pos = nextReturn(pos);
                    skipControls(pos);
                }
                elements.push_back(element);
            }
            break;
        }
        case 3:   // the fields of the first line
            while (pos < inLength && at(pos) != kReturn) {
                std::string element;
                while (pos < inLength && at(pos) != kTab && at(pos) != kReturn && element.size() < kMost)
                    element.push_back(char(at(pos++)));
                elements.push_back(element);
                if (pos < inLength && at(pos) == kTab)
                    ++pos;
            }
            break;
        default:
            break;
    }
    return elements;
}

void plugins_InstallDialogCallbacks()
{
    struct Row {
        const char* fName;
        VPluginShortService fShort;
        VPluginExtendedService fExtended;
    };
    static constexpr Row kRows[] = {
        {"cbDialNewEmpty", &ServeNewEmpty, nullptr},
        {"cbDialNew", &ServeNew, nullptr},
        {"cbDialClose", &ServeClose, nullptr},
        {"cbDialCloseKeepWindow", &ServeCloseKeepWindow, nullptr},
        {"cbDialCloseAlt", &ServeClose, nullptr},
        {"cbDialCloseWindow", &ServeCloseWindow, nullptr},
        {"cbDialOpenPalette", &ServeOpenPalette, nullptr},
        {"cbDialClosePalette", &ServeClosePalette, nullptr},
        {"cbPaletteEvent", &ServePaletteEvent, nullptr},
        {"cbDialNewEmptyInContext", &ServeNewEmptyInContext, nullptr},
        {"cbDialFromWindow", &ServeDialogFromWindow, nullptr},
        {"cbWindowFromDial", &ServeWindowFromDialog, nullptr},
        {"cbDialSetWindowSize", &ServeSetWindowSize, nullptr},
        {"cbDialWindowLimits", &ServeWindowLimits, nullptr},
        {"cbDialGetVariableRect", &ServeGetVariableRect, nullptr},
        {"cbDialSetVariableRect", &ServeSetVariableRect, nullptr},
        {"cbDialRedrawArea", &ServeRedrawArea, nullptr},
        {"cbDialSetExternalArea", &ServeSetExternalArea, nullptr},
        {"cbDialSetPicture", &ServeSetPicture, &ServeSetPictureEx},
        {"cbDialNewPictureArray", &ServeNewPictureArray, nullptr},
        {"cbDialSetArrayPicture", &ServeSetArrayPicture, &ServeSetArrayPictureEx},
        {"cbDialDragInfo", &ServeDragInfo, nullptr},
        {"cbDialStartTimer", &ServeStartTimer, nullptr},
        {"cbDialModal", &ServeModal, nullptr},
        {"cbDialEventWithProc", &ServeDialogEvent, nullptr},
        {"cbDialEventComplete", &ServeDialogEvent, nullptr},
        {"cbDialLastObject", &ServeLastObject, nullptr},
        {"cbDialVariableSelected", &ServeVariableSelected, nullptr},
        {"cbDialGetLong", &ServeGetLong, nullptr},
        {"cbDialSetLong", &ServeSetLong, nullptr},
        {"cbDialGetReal", &ServeGetReal, nullptr},
        {"cbDialSetReal", &ServeSetReal, nullptr},
        {"cbDialGetString", &ServeGetString, &ServeGetStringEx},
        {"cbDialSetString", &ServeSetString, &ServeSetStringEx},
        {"cbDialGetVariable", &ServeGetVariable, nullptr},
        {"cbDialSetVariable", &ServeSetVariable, &ServeSetVariableEx},
        {"cbClearVariable", &ServeClearVariable, nullptr},
        {"cbDialSetDate", &ServeSetDate, nullptr},
        {"cbDialGetDate", &ServeGetDate, nullptr},
        {"cbDialSetTime", &ServeSetTime, nullptr},
        {"cbDialGetTime", &ServeGetTime, nullptr},
        {"cbDialSetText", &ServeSetText, &ServeSetTextEx},
        {"cbDialGetText", &ServeGetText, &ServeGetTextEx},
        {"cbDialSetArrayText", &ServeSetArrayText, &ServeSetArrayTextEx},
        {"cbDialGetArrayText", &ServeGetArrayText, &ServeGetArrayTextEx},
        {"cbDialNewDateArray", &ServeNewDateArray, nullptr},
        {"cbDialSetArrayDate", &ServeSetArrayDate, nullptr},
        {"cbDialArraySize", &ServeArraySize, nullptr},
        {"cbDialGetArrayString", &ServeGetArrayString, &ServeGetArrayStringEx},
        {"cbDialGetArrayLong", &ServeGetArrayLong, nullptr},
        {"cbDialGetArrayReal", &ServeGetArrayReal, nullptr},
        {"cbDialGetArrayBoolean", &ServeGetArrayBoolean, nullptr},
        {"cbDialNewLongArray", &ServeNewLongArray, nullptr},
        {"cbDialSetArrayLong", &ServeSetArrayLong, nullptr},
        {"cbDialNewStringArray80", nullptr, &ServeNewStringArrayEx},
        {"cbDialSetArrayString", &ServeSetArrayString, &ServeSetArrayStringEx},
        {"cbDialDeleteArrayElements", &ServeDeleteArrayElements, nullptr},
        {"cbDialNewRealArray", &ServeNewRealArray, nullptr},
        {"cbDialSetArrayReal", &ServeSetArrayReal, nullptr},
        {"cbDialNewBooleanArray", &ServeNewBooleanArray, nullptr},
        {"cbDialSetArrayBoolean", &ServeSetArrayBoolean, nullptr},
        {"cbDialNewStringArray", &ServeNewStringArray, &ServeNewStringArrayEx},
        {"cbDialFindArrayLong", &ServeFindArrayLong, nullptr},
        {"cbDialFindArrayReal", &ServeFindArrayReal, nullptr},
        {"cbDialFindArrayString", &ServeFindArrayString, &ServeFindArrayStringEx},
        {"cbDialSetEntryFilter", &ServeSetEntryFilter, nullptr},
        {"cbDialSetDisplayFormat", &ServeSetDisplayFormat, nullptr},
        {"cbDialShowHideObject", &ServeShowHideObject, nullptr},
        {"cbDialSetObjectTitle", nullptr, &ServeSetObjectTitleEx},
        {"cbDialMarkVariables", &ServeMarkVariables, nullptr},
        {"cbDialRestoreVariables", &ServeRestoreVariables, nullptr},
        {"cbDialArrayFromText", &ServeArrayFromText, nullptr},
        {"cbDialArrayFromResource", &ServeArrayFromResource, nullptr},
        {"cbDialArrayFromFileList", &ServeArrayFromTableList, nullptr},
        {"cbDialArrayFromFieldList", &ServeArrayFromFieldList, nullptr},
        {"cbDialNewFieldList", &ServeNewFieldList, nullptr},
        {"cbDialDisposeHList", &ServeDisposeHList, nullptr},
        {"cbDialHListCount", &ServeHListPosition, nullptr},
        {"cbDialHListCurrent", &ServeHListPosition, nullptr},
        {"cbDialSetHListCurrent", &ServeHListPosition, nullptr},
        {"cbDialSetFieldListItem", &ServeSetFieldListItem, nullptr},
        {"cbDialGetFieldListItem", &ServeGetFieldListItem, nullptr},
        {"cbDialSetEnable", &ServeSetEnable, nullptr},
        {"cbDialGetEnable", &ServeGetEnable, nullptr},
        {"cbDialSetEnterable", &ServeSetEnterable, nullptr},
        {"cbDialSetMin", &ServeSetLimit, nullptr},
        {"cbDialSetMax", &ServeSetLimit, nullptr},
        {"cbDialShowHideVariable", &ServeShowHide, nullptr},
        {"cbDialSetThreeState", &ServeThreeState, nullptr},
        {"cbDialSetObjectParms", &ServeSetObjectParms, nullptr},
        {"cbDialGotoPage", &ServeGotoPage, nullptr},
        {"cbDialCurrentPage", &ServeCurrentPage, nullptr},
        {"cbDialGotoVariable", &ServeGotoVariable, nullptr},
        {"cbDialHighlightText", &ServeHighlightText, nullptr},
        {"cbDialEditedText", &ServeEditedText, &ServeEditedTextEx},
        {"cbAlert", &ServeAlert, &ServeAlertEx},
        {"cbConfirm", nullptr, &ServeConfirmEx},
        {"cbRequest", &ServeRequest, &ServeRequestEx},
        {"cbOpenUrl", &ServeOpenUrl, &ServeOpenUrlEx},
        {"cbFormulaEditor", nullptr, &ServeFormulaEditorEx},
        {"cbDialogValidate", &ServeDialogValidate, nullptr},
        {"cbServerDialog", &ServeServerDialog, nullptr},
    };
    for (const Row& row : kRows)
        plugins_AddCallbackService(row.fName, row.fShort, row.fExtended);
}

}   // namespace ovak
