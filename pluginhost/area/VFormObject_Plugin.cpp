// The plug-in area object: the call protocol (the record, the six
// parameters, the answers), initialisation by form mode, focus, mouse,
// keys, wheel, idle, drawing and the editing actions.
#include "pluginhost/area/VFormObject_Plugin.h"

#include "platform/graphics/VPrintSettings.h"

#include "platform/graphics/VPrintJob.h"

#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "values/context/V8ZPointer.h"
#include "interpreter/processes/V8ZTask.h"

#include <algorithm>
#include <cstddef>
#include <vector>
#include <cstring>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>

#include "database/V8ZDatabase.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormEventCodes.h"
#include "forms/objects/VFormPluginAreaAnswers.h"
#include "forms/runtime/VDataEntry.h"
#include "opening/windows/V8ZWindows.h"
#include "forms/runtime/VFormDragDrop.h"
#include "forms/printing/VPrintingFormContext.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/runtime/VEntryCycleMarks.h"
#include "forms/model/V8ZActionNames.h"
#include "forms/model/VJSONForm.h"
#include "database/VDBTableContext.h"
#include "database/VDB8ZTableProxy.h"
#include "platform/mac/MacHandles.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/gtk/VGtkWindowBackend.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindow.h"
#include "platform/gui/VWindowServer.h"
#include "platform/mac/MacRoman.h"
#include "plugins/detail/V8ZPlugInNotifiers.h"
#include "plugins/detail/SystemCallbacks.h"
#include "plugins/callbacks/PluginCV_GarbageCollector.h"
#include "pluginhost/dialogs/V8ZPluginDialogs.h"
#include "pluginhost/windows/V8ZPluginExternalWindows.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VFormContext.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"

using namespace ovak;

// The record plug-ins read through the SDK is the application's event record.
static_assert(sizeof(Event8ZRecord) == sizeof(EightZEventRecord));
static_assert(offsetof(Event8ZRecord, message) == offsetof(EightZEventRecord, message));
static_assert(offsetof(Event8ZRecord, when) == offsetof(EightZEventRecord, when));
static_assert(offsetof(Event8ZRecord, wherev) == offsetof(EightZEventRecord, whereV));
static_assert(offsetof(Event8ZRecord, whereh) == offsetof(EightZEventRecord, whereH));
static_assert(offsetof(Event8ZRecord, modifiers) == offsetof(EightZEventRecord, modifiers));

namespace {

// The form event a plug-in's answer 301 raises.
constexpr int32_t kEvent_PluginArea = 19;

// The standard action names and the editing events they send.
struct AreaAction {
    const char* fName;
    int16_t fWhat;
};
constexpr AreaAction kAreaActions[] = {{"undo", areaUndo},   {"cut", areaCut},     {"copy", areaCopy},
                                       {"paste", areaPaste}, {"clear", areaClear}, {"selectAll", areaSelectAll},
                                       {"redo", areaRedo}};

Event8ZRecord ZeroEvent(int16_t inWhat)
{
    Event8ZRecord event;
    event.what = uint16_t(inWhat);
    return event;
}

int16_t Clamp16(double inValue)
{
    if (inValue > 32767)
        return 32767;
    if (inValue < -32768)
        return -32768;
    return int16_t(inValue);
}

// The area a full-screen run copies, while its form is being made.
thread_local const VFormObject_Plugin* tNextFullScreenSource = nullptr;
// The next area made fills an external window.
thread_local bool tNextExternalWindowArea = false;

VFormObject_runtime* MakePluginArea(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                    const VJSONObject* inDefinition)
{
    auto* area = new VFormObject_Plugin(inContext, inRecord, inPage, inDefinition);
    if (const VFormObject_Plugin* source = tNextFullScreenSource) {
        tNextFullScreenSource = nullptr;
        area->InitForFullScreen(*source);
    }
    return area;
}

// The areas alive, each with the task that made it: a plug-in's call finds
// the areas of its own task. One list for the application, under a lock:
// a form closed on another task than the one that made it (a process's
// forms end with its contexts) takes its areas out of the list they are
// in, never leaving them behind in a list of their task's own.
class LiveAreas {
public:
    static void Add(VFormObject_Plugin* inArea)
    {
        std::lock_guard<std::mutex> lock(Get().fMutex);
        Get().fAreas.push_back({inArea, std::this_thread::get_id()});
    }
    static void Remove(const VFormObject_Plugin* inArea)
    {
        std::lock_guard<std::mutex> lock(Get().fMutex);
        auto& areas = Get().fAreas;
        areas.erase(std::remove_if(areas.begin(), areas.end(), [&](const Entry& e) { return e.fArea == inArea; }),
                    areas.end());
    }
    // The last area of this task that inTakes takes over the one found
    // before it (null for none), walked under the lock.
    template <typename Takes>
    static VFormObject_Plugin* FindOfThisTask(Takes inTakes)
    {
        std::lock_guard<std::mutex> lock(Get().fMutex);
        VFormObject_Plugin* found = nullptr;
        for (const Entry& e : Get().fAreas)
            if (e.fTask == std::this_thread::get_id() && inTakes(*e.fArea, found))
                found = e.fArea;
        return found;
    }

private:
    struct Entry {
        VFormObject_Plugin* fArea;
        std::thread::id fTask;
    };
    static LiveAreas& Get()
    {
        static LiveAreas* sLive = new LiveAreas;   // lives to the end of the process
        return *sLive;
    }
    std::mutex fMutex;
    std::vector<Entry> fAreas;
};

}   // namespace

VFormObject_Plugin::VFormObject_Plugin(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                       const VJSONObject* inDefinition)
    : VFormObject_runtime(inContext, inRecord, inPage, inDefinition)
{
    // The variable the record names, else a temporary one of its kind.
    VRefPtr<VDataSource> source = AdoptRef(VFormObject_Control::CreateDataSource(inContext, inRecord));
    if (source)
        SetDataSource(source.Get());
    fVariableName = GetDataSourceName();
    fInterprocessVariable = fVariableName.BeginsWith(VString("<>"));
    fExternalWindowArea = std::exchange(tNextExternalWindowArea, false);
    LiveAreas::Add(this);
}

VFormObject_runtime* VFormObject_Plugin::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    auto* copy = new VFormObject_Plugin(GetFormContext(), inRecord, GetPage(), GetDefinition());
    if (ioParams.fDataSource) {
        copy->SetDataSource(ioParams.fDataSource.Get());
        copy->fVariableName = copy->GetDataSourceName();
    }
    if (fInitialised)
        copy->CallInit(fMode);
    return copy;
}

VFormObject_Plugin::~VFormObject_Plugin() { LiveAreas::Remove(this); }

VFormObject_Plugin* VFormObject_Plugin::FindByPrivateData(calcblock* inBlock, int64_t inAreaData, bool inPreferCopy)
{
    // The areas of the calling block's form first, then any area of this
    // task (a plug-in that registers while its area is called has no block).
    VFormContext* form = inBlock != nullptr ? inBlock->GetFormContext() : nullptr;
    for (int32_t i = 0; form != nullptr && i < form->GetObjectCount(); ++i) {
        auto* area = dynamic_cast<VFormObject_Plugin*>(form->GetObjectAt(i));
        if (area != nullptr && area->fPrivateData == inAreaData)
            return area;
    }
    return LiveAreas::FindOfThisTask([&](const VFormObject_Plugin& inArea, const VFormObject_Plugin* inFound) {
        return inArea.fPrivateData == inAreaData && (inFound == nullptr || (inPreferCopy && inArea.fFullScreenCopy));
    });
}

VFormObject_Plugin* VFormObject_Plugin::GetAreaInCall()
{
    return static_cast<VFormObject_Plugin*>(V8ZPluginContext::GetAreaInCall());
}

void VFormObject_Plugin::SetNextFullScreenSource(const VFormObject_Plugin* inSource)
{
    tNextFullScreenSource = inSource;
}

void VFormObject_Plugin::SetNextExternalWindowArea(bool inOn) { tNextExternalWindowArea = inOn; }

VJSONObject* VFormObject_Plugin::RetainOwnJSONDescription() const
{
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return nullptr;
    VRefPtr<VJSONObject> description = AdoptRef(RetainBaseJSONDescription());
    VJSONForm::ConvertDataSourceToJSON(GetDatabase(), record->dataSource.IsEmpty() ? nullptr : &record->dataSource,
                                       record->valueKind, description.Get());
    (void)description->SetProperty(VString("focusable"), VJSONValue::Bool(fFocusable || record->focusable != 0));
    (void)description->SetProperty(VString("pluginAreaKind"), VJSONValue(GetExternalName()));
    return description.Forget();
}

void VFormObject_Plugin::InitForFullScreen(const VFormObject_Plugin& inSource)
{
    fMode = inSource.fMode;
    fCommand = inSource.fCommand;
    fCommandLookedUp = inSource.fCommandLookedUp;
    fPluginList = inSource.fPluginList;
    fExtendedEntry = inSource.fExtendedEntry;
    fPrivateData = inSource.fPrivateData;
    fPageZeroEvents = inSource.fPageZeroEvents;
    fCapture = inSource.fCapture;
    fCaptureIdle = inSource.fCaptureIdle;
    fDrawingMode = inSource.fDrawingMode;
    fFocusable = inSource.fFocusable;
    if (VDataSource* source = inSource.GetDataSource())
        SetDataSource(source);
    fVariableName = inSource.fVariableName;
    SetExternalName(inSource.GetExternalName());
    fFullScreenCopy = true;
    fInitialised = true;
    fIdleAsked = true;
}

VPluginNotifierArea VFormObject_Plugin::FindNotifierArea(calcblock* inBlock, int64_t inAreaData)
{
    VFormObject_Plugin* found = FindByPrivateData(inBlock, inAreaData);
    VPluginNotifierArea answer;
    if (found != nullptr) {
        answer.fList = &found->fNotifiers;
        answer.fForm = found->GetFormContext();
    }
    return answer;
}

VString VFormObject_Plugin::GetExternalName() const
{
    VString name;
    if (const lienobj* record = GetActiveRecord())
        FormatTextOf(*record, name);
    return name;
}

void VFormObject_Plugin::SetExternalName(const VString& inName)
{
    lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return;
    unsigned char name[sizeof record->format];
    // A name that does not fit keeps the old one.
    if (!VStringToMacPString(inName, name, sizeof name))
        return;
    std::memcpy(record->format, name, sizeof name);
    fCommand = 0;
    fCommandLookedUp = false;
}

const V8ZLoadedPluginList* VFormObject_Plugin::GetPluginList() const
{
    const V8ZDatabase* database = GetDatabase();
    if (database != nullptr)
        if (auto* list = dynamic_cast<const V8ZLoadedPluginList*>(database->GetPluginList()))
            return list;
    return GetApplicationPluginList();
}

int16_t VFormObject_Plugin::GetObjectIndex() const
{
    // Its place among the objects of the form, from 1.
    const auto* form = dynamic_cast<const VFormContext_runtime*>(GetFormContext());
    if (form == nullptr)
        return 0;
    int16_t index = 0;
    for (VFormObject_runtime* object : form->GetChain()) {
        ++index;
        if (object == this)
            return index;
    }
    return 0;
}

void VFormObject_Plugin::LookUpHandler()
{
    fCommandLookedUp = true;
    const V8ZLoadedPluginList* list = GetPluginList();
    fPluginList = list;
    const int command = list != nullptr ? list->FindPluginCommandByName(GetExternalName()) : 0;
    const V8ZPluginCommand* row = list != nullptr ? list->GetCommand(command) : nullptr;
    // Only an area command draws and takes events.
    fCommand = row != nullptr && row->fIsArea ? int16_t(command) : int16_t(0);
}

void VFormObject_Plugin::TakePluginFlags()
{
    const V8ZLoadedPluginList* list = GetPluginList();
    const V8ZPluginCommand* row = list != nullptr ? list->GetCommand(fCommand) : nullptr;
    const V8ZPlugin* plugin = row != nullptr ? list->GetNthPlugin(row->fPluginIndex) : nullptr;
    if (plugin == nullptr)
        return;
    fExtendedEntry = plugin->HasExtendedEntry();
    fPageZeroEvents = plugin->fVersion1180;
    fDrawingMode = plugin->fVersion1400Ex;
    fCapture = fCaptureIdle = plugin->fVersion1610Ex;
    if (fDrawingMode == 0 && plugin->fInitSent)
        plugin->NoteAreasLeftUncalled();
}

Rect VFormObject_Plugin::ComputeWindowRect() const
{
    const VRect view = GetViewRect(-1);
    Rect rect;
    rect.top = Clamp16(view.y);
    rect.left = Clamp16(view.x);
    rect.bottom = Clamp16(view.y + view.height);
    rect.right = Clamp16(view.x + view.width);
    // Kept until the area hears that its view rectangle changed (a move,
    // a new size, a scroll of its form) or its page opens or closes; the
    // rows of a list place the area again for each row and keep nothing.
    const VFormContext* form = GetFormContext();
    if (form == nullptr || form->GetListContext() == nullptr) {
        fWindowRect = rect;
        fWindowRectKnown = true;
    }
    return rect;
}

// The call proper with the two names given: the hold on purges, a fresh
// execution block, the call depth and the area in call around the command,
// then the write-back of the int32 and the private value.
[[gnu::always_inline]] inline void VFormObject_Plugin::_CallPlugin(Event8ZRecord& ioEvent, Rect inRect,
                                                                   void* inVariable, void* inName)
{
    int64_t privateData = fPrivateData;
    int32_t value = 0;
    void* parameters[6] = {&ioEvent, &inRect, inVariable, &privateData, &value, inName};
    int64_t result = -1;
    // Values handed to the plug-in survive the call (its plug-in context
    // names the area); its callbacks run on a fresh execution block of the
    // form's language context.
    {
        const PluginCV_GarbageCollector::AreaCallHold purgeHold;
        if (!fFormLanguageKnown) [[unlikely]]
            TakeFormLanguage();
        calcblock block{};
        block.fContext = fFormLanguage;
        block.fFormContext = GetFormContext();
        ++fCallDepth;
        // The command is known to exist; a disabled plug-in is simply not called.
        (void)fPrepared.Call(block.GetLanguageContext() != nullptr ? &block : nullptr, parameters, &result, true, this);
        --fCallDepth;
    }
    if (fRefreshAfterCall && fCallDepth == 0) [[unlikely]]
        RefreshFormNow();
    if (value == 0)
        value = int32_t(uint32_t(uint64_t(privateData)));
    if (privateData != fPrivateData) [[unlikely]] {
        fPrivateData = privateData;
        (void)SetLongValue(value);
    }
}

void VFormObject_Plugin::TakeFormLanguage()
{
    const VFormContext* form = GetFormContext();
    fFormLanguage = form != nullptr ? form->GetLanguageContext() : nullptr;
    fFormLanguageKnown = true;
}

void VFormObject_Plugin::RefreshFormNow()
{
    fRefreshAfterCall = false;
    if (saisierec* entry = GetZ())
        entry->Reaffecte();
}

// A legacy entry point reads the two names as Pascal strings.
void VFormObject_Plugin::CallLegacyPlugin(Event8ZRecord& ioEvent, const Rect& inRect)
{
    unsigned char variablePascal[256], namePascal[256];
    variablePascal[0] = namePascal[0] = 0;
    (void)VStringToMacPString(fVariableName, variablePascal, sizeof variablePascal);
    (void)VStringToMacPString(GetName(), namePascal, sizeof namePascal);
    _CallPlugin(ioEvent, inRect, variablePascal, namePascal);
}

bool VFormObject_Plugin::CallPlugin(Event8ZRecord& ioEvent, bool inRedisplay, const Rect* inRect)
{
    (void)inRedisplay;
    if (!CheckHandler()) {
        ioEvent.message = areaAnswerNoHandler;
        return false;
    }
    if (fDrawingMode == 0)
        return true;
    // The command's row and plug-in, found again only when the plug-ins
    // changed.
    if (fPluginList == nullptr || !fPrepared.Prepare(*fPluginList, fCommand)) [[unlikely]]
        return true;
    const Rect rect = inRect != nullptr ? *inRect : GetWindowRect();
    if (!fExtendedEntry) [[unlikely]] {
        CallLegacyPlugin(ioEvent, rect);
        return true;
    }
    // The two names as Unicode records over the strings' own buffers.
    const VString& variable = fVariableName;
    const VString& name = GetName();
    EightZInlineString variableText, nameText;
    variableText.fLength = variableText.fMaxLength = int32_t(variable.GetLength());
    variableText.fString = const_cast<uint16_t*>(reinterpret_cast<const uint16_t*>(variable.GetCPointer()));
    variableText.fTag = 0;
    nameText.fLength = nameText.fMaxLength = int32_t(name.GetLength());
    nameText.fString = const_cast<uint16_t*>(reinterpret_cast<const uint16_t*>(name.GetCPointer()));
    nameText.fTag = 0;
    _CallPlugin(ioEvent, rect, &variableText, &nameText);
    return true;
}

void VFormObject_Plugin::FillExtStruct(InitExternalStruct& outRecord, int32_t inSubMode, int32_t inMode,
                                       int16_t inObjectIndex, int16_t inTable) const
{
    std::memset(&outRecord, 0, sizeof outRecord);
    outRecord.version = 0x0606;
    const lienobj* record = GetActiveRecord();
    if (record != nullptr) {
        outRecord.fontNumber = record->font.GetLegacyFontNumber();
        outRecord.justification = int16_t(record->font.GetJustification());
        outRecord.fontSize = uint8_t(record->font.GetSize());
        outRecord.fontStyle = uint8_t(record->font.GetFace());
        if (record->customProperties != nullptr) {
            outRecord.properties = *record->customProperties;
            outRecord.propertiesSize = GetHandleSize(record->customProperties);
        }
        if (record->dragDrop) {
            outRecord.draggable = record->dragDrop->fDraggable;
            outRecord.droppable = record->dragDrop->fDroppable;
        }
    }
    outRecord.subMode = uint8_t(inSubMode);
    outRecord.mode = int8_t(inMode);
    outRecord.objectIndex = inObjectIndex;
    outRecord.table = inTable;
    // The X11 window of the form under a display; headless, or printing,
    // there is none to give.
    const VFormContext* form = GetFormContext();
    const saisierec* entry = GetZ();
    const uint64_t xid = fDrawingMode != 0 && entry != nullptr && (form == nullptr || !form->IsPrinting())
                             ? GetGtkWindowXID(entry->GetWindow())
                             : 0;
    outRecord.window = reinterpret_cast<void*>(uintptr_t(xid));
}

void VFormObject_Plugin::_CallInit(int32_t inMode, int32_t inSubMode, int16_t inTable, int16_t inObjectIndex)
{
    TakePluginFlags();
    const V8ZLoadedPluginList* list = GetPluginList();
    const V8ZPluginCommand* row = list != nullptr ? list->GetCommand(fCommand) : nullptr;
    const V8ZPlugin* plugin = row != nullptr ? list->GetNthPlugin(row->fPluginIndex) : nullptr;
    if (plugin != nullptr && plugin->fVersion600) {
        InitExternalStruct init;
        FillExtStruct(init, inSubMode, inMode, inObjectIndex, inTable);
        Event8ZRecord event = ZeroEvent(areaAdvancedInit);
        event.message = uint64_t(reinterpret_cast<uintptr_t>(&init));
        (void)CallPlugin(event, false);
        if (event.modifiers == areaAnswerInit2) {
            event = ZeroEvent(areaAdvancedInit2);
            event.message = uint64_t(reinterpret_cast<uintptr_t>(&init));
            (void)CallPlugin(event, false);
        }
        if (event.modifiers == areaAnswerNoInit)
            return;
    }
    Event8ZRecord event = ZeroEvent(areaInit);
    event.message = uint64_t(uint32_t(inMode));
    event.when = uint32_t(int32_t(inTable));
    event.wherev = fInterprocessVariable ? 1 : 0;
    event.whereh = inObjectIndex;
    event.modifiers = uint16_t(inSubMode);
    (void)CallPlugin(event, false);
}

void VFormObject_Plugin::CallInit(int32_t inMode)
{
    if (fInitialised)
        return;
    (void)CheckHandler();
    fRecordChangePending = fMenuInstalled = fSelected = false;
    fMode = inMode;
    const bool inBody = IsInBody(true);
    if (inMode == kMode_ListRows) {
        if (!IsInBody(false))
            return;
        fInitialised = true;
        TakePluginFlags();
        InitExternalStruct init;
        FillExtStruct(init, 0, 0, 0, 0);
        Event8ZRecord event = ZeroEvent(areaInit);
        event.message = uint64_t(reinterpret_cast<uintptr_t>(&init));
        event.when = uint32_t(int32_t(InitTableNumber()));
        event.whereh = 1;
        (void)CallPlugin(event, false);
        fIdleAsked = true;
        return;
    }
    if (inMode == kMode_Printing) {
        fInitialised = true;
        _CallInit(-1, 0, InitTableNumber(), GetObjectIndex());
        fRecordStamp = CurrentRecordStamp();
        // Asked once for the run: an area that prints by bands grows with
        // its content in every detail.
        fPrintByBands = TestPrintSize();
        return;
    }
    if (inBody)
        return;
    fInitialised = true;
    fFocusable = false;
    int32_t subMode = 0;
    if (inMode == kMode_DataEntry) {
        const VFormContext* form = GetFormContext();
        // A dialog shows no record of its own (its loaded record is -1).
        const saisierec* entry = GetZ();
        const auto* runtime = dynamic_cast<const saisierec_runtime*>(entry);
        const bool dialog = entry == nullptr || entry->IsDialogWindow() ||
                            (form != nullptr && form->IsInternalDialog()) || runtime == nullptr ||
                            runtime->GetLoadedRecordNumber() == -1;
        subMode = dialog ? 1 : 2;
    }
    _CallInit(0, subMode, InitTableNumber(), GetObjectIndex());
    fRecordStamp = CurrentRecordStamp();
    Event8ZRecord event = ZeroEvent(areaIsFocusable);
    if (CallPlugin(event, false) && (event.message & 0xFF) == areaAnswerFocusable)
        fFocusable = true;
    fIdleAsked = true;
}

void VFormObject_Plugin::CallDeInit(int32_t inMode)
{
    // A full-screen copy ends without the plug-in hearing it: the area it
    // copies goes on.
    if (!fInitialised || fFullScreenCopy)
        return;
    // Body areas of a list end with their row; printed areas end with the
    // print run, wherever they lie.
    if (inMode == kMode_ListRows ? !IsInBody(false) : inMode != kMode_Printing && IsInBody(true))
        return;
    fInitialised = false;
    fIdleAsked = false;
    Event8ZRecord event = ZeroEvent(areaDeInit);
    event.message = 130;
    (void)CallPlugin(event, false);
    fNotifiers.reset();
}

bool VFormObject_Plugin::SendSimple(int16_t inWhat)
{
    Event8ZRecord event = ZeroEvent(inWhat);
    return CallPlugin(event, true);
}

void VFormObject_Plugin::RaisePluginAreaEvent() { (void)CallCycle(kEvent_PluginArea); }

int16_t VFormObject_Plugin::InitTableNumber() const
{
    if (fExternalWindowArea)
        return -1;
    const auto* form = dynamic_cast<const VFormContext_runtime*>(GetFormContext());
    const VDB8ZTableProxy* table = form != nullptr ? form->GetTable() : nullptr;
    return table != nullptr ? int16_t(table->GetTableNumber()) : int16_t(0);
}

uint16_t VFormObject_Plugin::CurrentRecordStamp() const
{
    const auto* form = dynamic_cast<const VFormContext_runtime*>(GetFormContext());
    const VDBTableContext* table = form != nullptr ? GetFormTableContext(*form, form->GetTable()) : nullptr;
    return table != nullptr ? table->GetCurrentRecordStamp() : uint16_t(0);
}

bool VFormObject_Plugin::NotifyIfRecordChanged()
{
    const uint16_t current = CurrentRecordStamp();
    if (current == fRecordStamp)
        return false;
    if (fInitialised) {
        const VFormContext* form = GetFormContext();
        Event8ZRecord event = ZeroEvent(areaRecordChanged);
        event.message = uint64_t(uint32_t(form != nullptr ? form->GetCurrentPage() : 0));
        event.when = uint32_t(GetObjectIndex());
        if (CallPlugin(event, true) && event.modifiers == 1) {
            fRecordStamp = current;
            fRecordChangePending = false;
        }
    }
    // Unacknowledged: the next update tells the plug-in with "when" 2.
    if (fRecordStamp != current) {
        fRecordStamp = current;
        fRecordChangePending = true;
    }
    return true;
}

void VFormObject_Plugin::SaveIntoField(bool inFlag)
{
    if (!fInitialised || fRecordChangePending || CurrentRecordStamp() != fRecordStamp)
        return;
    Event8ZRecord event = ZeroEvent(areaSave);
    event.when = inFlag ? 1 : 0;
    (void)CallPlugin(event, true);
}

// ---------------------------------------------------------------------------
// Focus, selection and menus

bool VFormObject_Plugin::DoIsFocusable(int32_t inMode) const
{
    (void)inMode;
    return fInitialised && fFocusable;
}

void VFormObject_Plugin::AreaSelect(uint32_t inWhen, uint64_t inMessage)
{
    if (fSelected)
        return;
    Event8ZRecord event = ZeroEvent(areaSelect);
    event.message = inMessage;
    event.when = inWhen;
    (void)CallPlugin(event, true);
    fSelected = true;
}

bool VFormObject_Plugin::AreaDeSelect(uint32_t inWhen, uint64_t inMessage)
{
    if (!fSelected)
        return true;
    Event8ZRecord event = ZeroEvent(areaDeselect);
    event.message = inMessage;
    event.when = inWhen;
    (void)CallPlugin(event, true);
    if (event.message == areaAnswerRefuse)
        return false;
    fSelected = false;
    return true;
}

void VFormObject_Plugin::InstallMenu()
{
    if (fMenuInstalled)
        return;
    fMenuInstalled = true;
    (void)SendSimple(areaInstallMenu);
}

void VFormObject_Plugin::UninstallMenu()
{
    if (!fMenuInstalled)
        return;
    fMenuInstalled = false;
    (void)SendSimple(areaRemoveMenu);
}

void VFormObject_Plugin::MenuCommand(int32_t inItem)
{
    Event8ZRecord event = ZeroEvent(areaMenuChoice);
    event.message = uint64_t(int64_t(inItem));
    (void)CallPlugin(event, true);
}

bool VFormObject_Plugin::DoTakeFocus()
{
    const bool taken = VFormObject_runtime::DoTakeFocus();
    if (fSelectedMark == 0) {
        fSelectedMark = 1;
        AreaSelect(0, 0);
        InstallMenu();
    }
    return taken;
}

bool VFormObject_Plugin::DoLoseFocus(bool inValidate) { return VFormObject_runtime::DoLoseFocus(inValidate); }

bool VFormObject_Plugin::DoValidateInput()
{
    if (fSelectedMark == 0)
        return true;
    // The focus leaves for good: the plug-in may refuse.
    if (!AreaDeSelect(0, 0))
        return false;
    fSelectedMark = 0;
    UninstallMenu();
    return true;
}

// ---------------------------------------------------------------------------
// Synchronisation, pages and visibility

bool VFormObject_Plugin::NotifySynchronize()
{
    if (!fInitialised)
        return false;
    const VFormContext* form = GetFormContext();
    Event8ZRecord event = ZeroEvent(areaSynchronize);
    event.message = uint64_t(uint32_t(form != nullptr ? form->GetCurrentPage() : 0));
    event.when = uint32_t(GetObjectIndex());
    return CallPlugin(event, true) && event.modifiers == 1;
}

bool VFormObject_Plugin::DoSynchronize(bool inPending)
{
    (void)inPending;
    if (fNotifiers && fInitialised) {
        VFormContext* form = GetFormContext();
        fNotifiers->_Notify(form != nullptr ? form->GetLanguageContext() : nullptr, form, fPrivateData);
    }
    const bool dirty = IsDirty(true);
    const bool changed = NotifyIfRecordChanged();
    const bool asked = NotifySynchronize();
    if (!dirty && !changed && !asked)
        return false;
    Inval(false, true);
    return true;
}

void VFormObject_Plugin::DoSynchronizeOffPage()
{
    (void)NotifyIfRecordChanged();
    (void)NotifySynchronize();
}

void VFormObject_Plugin::SendPageEvent(bool inOpened, int32_t inPage)
{
    // Page 0 (the objects on every page) only for plug-ins that ask for it;
    // areas of list rows never.
    if (!fInitialised || IsInBody(true) || inPage < 0 || (inPage == 0 && !fPageZeroEvents))
        return;
    const VFormContext* form = GetFormContext();
    const int32_t current = form != nullptr ? form->GetCurrentPage() : 0;
    Event8ZRecord event = ZeroEvent(areaPageChanged);
    event.wherev = IsVisible() ? 1 : 0;
    if (inOpened) {
        event.whereh = int16_t(inPage);
        event.when = uint32_t(current);
    } else {
        event.when = uint32_t(inPage);
        event.whereh = int16_t(current);
    }
    (void)CallPlugin(event, true);
}

void VFormObject_Plugin::DoPageOpened(int32_t inPage)
{
    fWindowRectKnown = false;
    SendPageEvent(true, inPage);
}

void VFormObject_Plugin::DoPageClosed(int32_t inPage)
{
    fWindowRectKnown = false;
    SendPageEvent(false, inPage);
}

void VFormObject_Plugin::DoSetHidden(bool inHidden)
{
    if (!fInitialised)
        return;
    Event8ZRecord event = ZeroEvent(areaShown);
    event.wherev = inHidden ? 0 : 1;
    (void)CallPlugin(event, true);
}

// ---------------------------------------------------------------------------
// Mouse, keys, wheel and idle

namespace {

Event8ZRecord MouseEventRecord(const VMouseEvent& inEvent)
{
    Event8ZRecord event = ZeroEvent(inEvent.GetSubKind() == kEventSub_MouseUp ? areaMouseUp : areaMouseDown);
    event.when = inEvent.GetTicks();
    const VPoint local = inEvent.GetWindow().GlobalToLocal(inEvent.GetPosition());
    event.wherev = Clamp16(local.y);
    event.whereh = Clamp16(local.x);
    event.modifiers = GetMouseEventMacModifiers(inEvent);
    return event;
}

}   // namespace

void VFormObject_Plugin::DoMouseDown(const VMouseEvent& inEvent)
{
    Event8ZRecord event = MouseEventRecord(inEvent);
    const uint16_t stamp = CurrentRecordStamp();
    // An area that captures the mouse gets its moves and its release
    // wherever the mouse goes until the button comes up.
    saisierec* entry = GetZ();
    if (fCapture && entry != nullptr) {
        entry->SetCapture(this);
        fCapturePoint = VPoint{double(event.whereh), double(event.wherev)};
    }
    (void)CallPlugin(event, true);
    if (!fCapture)
        ReleaseCapture();
    if (CurrentRecordStamp() != stamp)
        fRecordStamp = CurrentRecordStamp();
    if (!IsFocusable())
        (void)CallCycle(formevent::kEvent_Click);
    else if (uint32_t(event.message) == areaAnswerEvent)
        RaisePluginAreaEvent();
}

void VFormObject_Plugin::DoMouseEnter(const VPoint& inLocal, int32_t inRow)
{
    SendMouseMoved(inLocal);
    VFormObject_runtime::DoMouseEnter(inLocal, inRow);
}

void VFormObject_Plugin::DoMouseMoveOver(const VPoint& inLocal)
{
    SendMouseMoved(inLocal);
    VFormObject_runtime::DoMouseMoveOver(inLocal);
}

void VFormObject_Plugin::SendMouseMoved(const VPoint& inLocal)
{
    if (fInitialised) {
        Event8ZRecord event = ZeroEvent(areaMouseMoved);
        event.when = VTickClock::GetTicks();
        event.wherev = Clamp16(inLocal.y);
        event.whereh = Clamp16(inLocal.x);
        if (CallPlugin(event, true) && uint32_t(event.message) == areaAnswerEvent)
            RaisePluginAreaEvent();
    }
}

void VFormObject_Plugin::DoViewRectChanged(const VRect& inOld, const VRect& inNew, int32_t inReason)
{
    fWindowRectKnown = false;
    VFormObject_runtime::DoViewRectChanged(inOld, inNew, inReason);
    if (fInitialised && IsPageOpened() && GetZ() != nullptr)
        (void)SendSimple(areaResized);
}

void VFormObject_Plugin::DoMouseUp(const VMouseEvent& inEvent)
{
    Event8ZRecord event = MouseEventRecord(inEvent);
    (void)CallPlugin(event, true);
    if (fCapture) {
        const saisierec* entry = GetZ();
        const bool held = entry != nullptr && entry->GetCapture() == this;
        ReleaseCapture();
        // The capture is over: a plug-in of capture idle calls hears it.
        if (held && fCaptureIdle) {
            Event8ZRecord released = ZeroEvent(areaIdle);
            (void)CallPlugin(released, true);
        }
    }
    if (fCaptureIdle && uint32_t(event.message) == areaAnswerEvent)
        RaisePluginAreaEvent();
}

void VFormObject_Plugin::DoCapturedMouseMove(const VMouseEvent& inEvent)
{
    SendCapturedMove(inEvent.GetWindow().GlobalToLocal(inEvent.GetPosition()), inEvent.GetTicks(),
                     GetMouseEventMacModifiers(inEvent));
}

void VFormObject_Plugin::SendCapturedMove(const VPoint& inWindowLocal, uint32_t inTicks, uint16_t inModifiers)
{
    if (!fInitialised)
        return;
    fCapturePoint = inWindowLocal;
    Event8ZRecord event = ZeroEvent(areaMouseMoved);
    event.when = inTicks;
    event.wherev = Clamp16(inWindowLocal.y);
    event.whereh = Clamp16(inWindowLocal.x);
    event.modifiers = inModifiers;
    // With capture idle calls, the plug-in's answers during the capture
    // come through those calls.
    if (CallPlugin(event, true) && uint32_t(event.message) == areaAnswerEvent && !fCaptureIdle)
        RaisePluginAreaEvent();
}

void VFormObject_Plugin::DoMouseCaptureIdle(const VPoint& inWindowLocal)
{
    if (!fInitialised)
        return;
    if (inWindowLocal.x != fCapturePoint.x || inWindowLocal.y != fCapturePoint.y)
        SendCapturedMove(inWindowLocal, VTickClock::GetTicks(), 0);
    if (!fCaptureIdle)
        return;
    Event8ZRecord event = ZeroEvent(areaIdle);
    event.message = 1;
    if (CallPlugin(event, true) && uint32_t(event.message) == areaAnswerEvent)
        RaisePluginAreaEvent();
}

int32_t VFormObject_Plugin::_DoKey(Event8ZRecord& ioEvent)
{
    const uint16_t stamp = CurrentRecordStamp();
    (void)CallPlugin(ioEvent, true);
    if (CurrentRecordStamp() != stamp)
        fRecordStamp = CurrentRecordStamp();
    const int32_t result = int32_t(uint32_t(ioEvent.message));
    if (result == areaAnswerEvent)
        RaisePluginAreaEvent();
    return result;
}

VFormObject_runtime::EFormKeyAnswer VFormObject_Plugin::DoFormKey(EFormKeyStage inStage, const VKeyEvent& inKey)
{
    return PluginAreaFormKey(*this, inStage, inKey);
}

bool VFormObject_Plugin::DoFormMouse(EFormMouseStage inStage, const VMouseEvent& inMouse, const VPoint& inWindowLocal,
                                     const VPoint& inFormPoint)
{
    (void)inWindowLocal;
    (void)inFormPoint;
    return PluginAreaFormMouse(*this, *this, inStage, inMouse);
}

int32_t VFormObject_Plugin::DoKey(const VKeyEvent& inEvent)
{
    // The key stays readable by the plug-in's services during its events.
    struct KeyInCall {
        const VKeyEvent*& fSlot;
        const VKeyEvent* fPrevious;
        ~KeyInCall() { fSlot = fPrevious; }
    } current{fCurrentKeyEvent, std::exchange(fCurrentKeyEvent, &inEvent)};
    const int16_t what = inEvent.GetSubKind() == kEventSub_KeyUp ? areaKeyUp : areaKeyDown;
    const uint32_t now = VTickClock::GetTicks();
    const uint16_t modifiers = GetKeyEventMacModifiers(inEvent);
    if ((inEvent.GetModifiers() & kModifier_TextInput) != 0) {
        // Typed text: one event per UTF-16 unit, whereH 1 while more follow.
        const VString& text = inEvent.GetText();
        const VIndex count = text.GetLength();
        if (count == 0)
            return areaAnswerDrawAgain;
        int32_t result = 0;
        for (VIndex i = 0; i < count; ++i) {
            Event8ZRecord event = ZeroEvent(what);
            event.message = uint64_t(uint16_t(text[i])) << 16;
            event.when = now;
            event.whereh = i + 1 < count ? 1 : 0;
            event.modifiers = modifiers;
            result = _DoKey(event);
        }
        return result;
    }
    Event8ZRecord event = ZeroEvent(what);
    event.message = GetKeyEventMacMessage(inEvent);
    event.when = now;
    event.modifiers = modifiers;
    return _DoKey(event);
}

bool VFormObject_Plugin::DoScrollWheel(const VWheelEvent& inEvent)
{
    Event8ZRecord event = ZeroEvent(areaScrollWheel);
    event.when = VTickClock::GetTicks();
    const double horizontal = inEvent.GetDeltaX();
    const int64_t delta = horizontal != 0 ? int64_t(horizontal) : int64_t(inEvent.GetDeltaY());
    event.message = uint64_t(delta);
    event.modifiers = horizontal != 0 ? 0x0200 : 0;
    const VPoint local = inEvent.GetWindow().GlobalToLocal(inEvent.GetPosition());
    event.wherev = Clamp16(local.y);
    event.whereh = Clamp16(local.x);
    (void)CallPlugin(event, true);
    return true;
}

void VFormObject_Plugin::DoIdle()
{
    if (!fIdleAsked || !fInitialised)
        return;
    Event8ZRecord event = ZeroEvent(areaIdle);
    (void)CallPlugin(event, true);
    if (uint32_t(event.message) == areaAnswerEvent)
        RaisePluginAreaEvent();
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

// Whether the area paints into a page of a print run: its form is a
// printing context and the process prints (a run or Print form).
bool plugin_PaintsForPrint(const VFormContext* inForm)
{
    if (inForm == nullptr || !inForm->IsPrinting())
        return false;
    const V8ZTaskPrinting& printing = GetCurrentTaskPrinting();
    return printing.fPrinting || printing.fPagePrinting;
}

}   // namespace

void VFormObject_Plugin::DoPaint(VGraphicContext& ioContext, bool inPrinting)
{
    (void)inPrinting;
    if (fDrawingMode == 0 || !fInitialised)
        return;
    // On a page, the area prints the part of its height that its frame
    // holds, as one band.
    if (plugin_PaintsForPrint(GetFormContext())) {
        fPainting = true;
        const VRect view = GetViewRect(-1);
        const int16_t wanted = GetPrintSize(&ioContext);
        VRect band = view;
        band.height = std::min<double>(view.height, std::max<int16_t>(wanted, 0));
        PrintBand(band, &ioContext);
        fPainting = false;
        return;
    }
    if (fPrintByBands)
        return;
    fPainting = true;
    ioContext.SaveContext();
    void* native = ioContext.BeginNativeContext();
    const bool pending = fCallDepth == 0 && fRecordChangePending;
    Event8ZRecord event = ZeroEvent(areaUpdate);
    event.message = uint64_t(reinterpret_cast<uintptr_t>(native));
    event.when = pending ? 2 : 0;
    if (pending)
        fRecordChangePending = false;
    (void)CallPlugin(event, false);
    if (pending && uint32_t(event.message) == areaAnswerDrawAgain) {
        event = ZeroEvent(areaUpdate);
        event.message = uint64_t(reinterpret_cast<uintptr_t>(native));
        (void)CallPlugin(event, false);
    }
    ioContext.EndNativeContext(native);
    (void)ioContext.RestoreContext();   // saved above: nothing to restore otherwise
    fPainting = false;
}

// ---------------------------------------------------------------------------
// Printing by bands

bool VFormObject_Plugin::TestPrintSize()
{
    Event8ZRecord event = ZeroEvent(areaPrintTest);
    return CallPlugin(event, false) && uint32_t(event.message) == areaAnswerPrintBands;
}

int16_t VFormObject_Plugin::GetPrintSize(VGraphicContext* inContext)
{
    const int16_t own = Clamp16(GetViewRect(-1).height);
    Event8ZRecord event = ZeroEvent(areaPrintSize);
    void* native = nullptr;
    if (inContext != nullptr) {
        inContext->SaveContext();
        native = inContext->BeginNativeContext();
    }
    const uint64_t given = uint64_t(reinterpret_cast<uintptr_t>(native));
    event.message = given;
    const bool called = CallPlugin(event, false);
    if (inContext != nullptr) {
        inContext->EndNativeContext(native);
        (void)inContext->RestoreContext();
    }
    // Without a plug-in the area wants nothing more; an answer left as it
    // was means the area's own height.
    if (!called)
        return 0;
    return event.message == given ? own : int16_t(std::clamp<int64_t>(int64_t(event.message), -32768, 32767));
}

void VFormObject_Plugin::PrintBand(const VRect& inBand, VGraphicContext* inContext)
{
    Rect band;
    band.left = Clamp16(inBand.x);
    band.top = Clamp16(inBand.y);
    band.right = Clamp16(inBand.x + inBand.width);
    band.bottom = Clamp16(inBand.y + inBand.height);
    Event8ZRecord event = ZeroEvent(areaPrintBand);
    void* native = nullptr;
    if (inContext != nullptr) {
        inContext->SaveContext();
        native = inContext->BeginNativeContext();
    }
    event.message = uint64_t(reinterpret_cast<uintptr_t>(native));
    (void)CallPlugin(event, false, &band);
    if (inContext != nullptr) {
        inContext->EndNativeContext(native);
        (void)inContext->RestoreContext();
    }
}

// ---------------------------------------------------------------------------
// Drag and drop

namespace {

int16_t DropPoint(const VDropInfo& inInfo, size_t inOffset)
{
    int16_t value = 0;
    std::memcpy(&value, inInfo.fBytes + inOffset, sizeof value);
    return value;
}

// The event of a drag question or of the drop: the drop information of the
// drag (cleared without one) in message, its point in where.
Event8ZRecord DropEvent(int16_t inWhat, VFormDragContext* inContext, VDropInfo& outInfo)
{
    if (inContext != nullptr)
        inContext->UpdateDropInfoStruct(outInfo);
    else
        ClearDropInfoStruct(outInfo);
    Event8ZRecord event = ZeroEvent(inWhat);
    event.message = uint64_t(reinterpret_cast<uintptr_t>(&outInfo));
    event.wherev = DropPoint(outInfo, VDropInfo::kPointV);
    event.whereh = DropPoint(outInfo, VDropInfo::kPointH);
    return event;
}

}   // namespace

bool VFormObject_Plugin::DragCanAccept(VFormDragContext* inContext)
{
    VDropInfo info;
    Event8ZRecord event = DropEvent(areaCanAcceptDrag, inContext, info);
    if (!CallPlugin(event, false))
        return false;
    return event.modifiers == 0 || event.modifiers == areaAnswerOK;
}

bool VFormObject_Plugin::DragPassOver(VFormDragContext* inContext, int16_t inHighlight, bool& outHilite)
{
    outHilite = false;
    if (!CheckHandler())
        return false;
    int32_t x = 0, y = 0;
    if (inContext != nullptr)
        inContext->GetMouseLocation(&x, &y);
    if (!fExtendedEntry) {
        // A legacy command hears the drag as a new question and is
        // highlighted in every case.
        outHilite = true;
        return inHighlight == 1 || DragCanAccept(inContext);
    }
    EightZDragInfo drag{};
    if (inContext != nullptr) {
        uint32_t content = 0;
        GetDragContent(&inContext->GetScrap(), &content, nullptr);
        drag.contentKinds = content;
    }
    drag.mouseV = Clamp16(y);
    drag.mouseH = Clamp16(x);
    drag.highlight = inHighlight;
    drag.dragContext = inContext;
    Event8ZRecord info = ZeroEvent(areaDragInfo);
    info.message = uint64_t(reinterpret_cast<uintptr_t>(&drag));
    (void)CallPlugin(info, false);
    if (info.modifiers == areaAnswerOK)
        return true;   // the plug-in shows its own feedback
    Rect view = GetWindowRect();
    Event8ZRecord over = ZeroEvent(areaDragOver);
    over.message = uint64_t(reinterpret_cast<uintptr_t>(&view));
    over.wherev = Clamp16(y);
    over.whereh = Clamp16(x);
    (void)CallPlugin(over, false);
    outHilite = over.modifiers == 0;
    return true;
}

void VFormObject_Plugin::DragReceive(VFormDragContext* inContext)
{
    VDropInfo info;
    Event8ZRecord event = DropEvent(areaDrop, inContext, info);
    (void)CallPlugin(event, true);
}

void VFormObject_Plugin::DoBeforeDrag(VScrap& ioScrap, uint32_t& ioAction)
{
    // The plug-in may change the drag's action through the context.
    const VPoint mouse = VWindowServer::Get().GetMousePosition();
    StDragContextInstaller installer(mouse, &ioScrap, ioAction, this);
    Event8ZRecord event = ZeroEvent(areaBeforeDrag);
    event.message = uint64_t(reinterpret_cast<uintptr_t>(&installer.GetContext()));
    event.wherev = Clamp16(mouse.y);
    event.whereh = Clamp16(mouse.x);
    if (CallPlugin(event, false))
        ioAction = installer.GetContext().GetDragAndDropAction();
}

// ---------------------------------------------------------------------------
// Editing and standard actions

bool VFormObject_Plugin::DoUndo() { return SendSimple(areaUndo); }
bool VFormObject_Plugin::DoCut() { return SendSimple(areaCut); }
bool VFormObject_Plugin::DoCopy() { return SendSimple(areaCopy); }
bool VFormObject_Plugin::DoPaste() { return SendSimple(areaPaste); }
bool VFormObject_Plugin::DoClear() { return SendSimple(areaClear); }
bool VFormObject_Plugin::DoRedo() { return SendSimple(areaRedo); }

bool VFormObject_Plugin::DoSelectAll() { return SendSimple(areaSelectAll); }

bool VFormObject_Plugin::IAH_InvokeAction(const VString& inAction)
{
    for (const AreaAction& action : kAreaActions)
        if (inAction.EqualToString(VString(action.fName), true)) {
            (void)SendSimple(action.fWhat);
            return true;
        }
    return false;
}

void VFormObject_Plugin::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioActions)
{
    if (!IsFocused())
        return;
    Event8ZRecord event = ZeroEvent(areaActionStates);
    event.when = 0x80000000u;
    ovak::V8ZActionUIStateCollection* const outer = fAskedActions;
    fAskedActions = &ioActions;
    const bool called = CallPlugin(event, false);
    fAskedActions = outer;
    if (called && event.when != 0x80000000u)
        (void)V8ZPlugin::ConvertActionStates(event.when, ioActions);
}

namespace {

// The area of the private data in handle that the calling process is
// calling now, or null.
VFormObject_Plugin* CalledAreaOf(const parm& inBlock)
{
    const V8ZPluginContext* call = V8ZPluginContext::GetCurrent();
    VFormObject_Plugin* area = VFormObject_Plugin::FindByPrivateData(
        call != nullptr ? call->fBlock : nullptr, int64_t(reinterpret_cast<intptr_t>(inBlock.handle)));
    return area != nullptr && area->IsBeingCalled() ? area : nullptr;
}

// The area's redraw requests made into the window's, and the window drawn.
void UpdateAreaNow(VFormObject_Plugin& ioArea)
{
    ioArea.Synchronize();
    const auto* runtime = dynamic_cast<const saisierec_runtime*>(ioArea.GetZ());
    if (runtime != nullptr && !runtime->GetWindow().IsNull())
        VWindowServer::Get().Update(runtime->GetWindow());
}

// 714: the area redrawn, or the part of it a classic rectangle at value2
// gives in window coordinates; with 1 in value1 the window is updated at
// once.
void ServeAreaInvalidate(int, parm& ioBlock)
{
    VFormObject_Plugin* area = CalledAreaOf(ioBlock);
    if (area == nullptr)
        return;
    if (ioBlock.value2 != 0) {
        int16_t classic[4];   // top, left, bottom, right
        std::memcpy(classic, reinterpret_cast<const void*>(static_cast<intptr_t>(ioBlock.value2)), sizeof classic);
        const VRect view = area->GetViewRect(-1);
        area->InvalRect(VRect{classic[1] - view.x, classic[0] - view.y, double(classic[3] - classic[1]),
                              double(classic[2] - classic[0])});
    } else {
        area->Inval(false, true);
    }
    if (ioBlock.value1 == 1)
        UpdateAreaNow(*area);
}

// 715: (0, 0, height, width) of the area's window into the classic
// rectangle at value1, cleared first.
void ServeAreaWindowSize(int, parm& ioBlock)
{
    auto* rect = reinterpret_cast<int16_t*>(static_cast<intptr_t>(ioBlock.value1));
    if (rect == nullptr)
        return;
    std::memset(rect, 0, 4 * sizeof(int16_t));
    VFormObject_Plugin* area = CalledAreaOf(ioBlock);
    const saisierec* entry = area != nullptr ? area->GetZ() : nullptr;
    const auto* runtime = dynamic_cast<const saisierec_runtime*>(entry);
    if (runtime == nullptr || runtime->GetWindow().IsNull())
        return;
    const VRect content = runtime->GetWindow().GetLocalContentRect();
    rect[2] = Clamp16(content.height);
    rect[3] = Clamp16(content.width);
}

// 716: the area's waiting redraws made at once.
void ServeAreaUpdate(int, parm& ioBlock)
{
    if (VFormObject_Plugin* area = CalledAreaOf(ioBlock))
        UpdateAreaNow(*area);
}

// 307: the eight editing actions (undo, redo, cut, copy, paste, clear,
// select all, duplicate) enabled or disabled from the bits of value1.
// Inside an area's answer to the action states question (43) they are its
// answer; at any other time the menus of the calling process show them at
// once, until the states are asked again.
void ServeEditActions(int, parm& ioBlock)
{
    const auto mask = uint32_t(uint64_t(ioBlock.value1) & 0xFFu);
    if (VFormObject_Plugin* area = VFormObject_Plugin::GetAreaInCall())
        if (V8ZActionUIStateCollection* asked = area->GetAskedActionStates()) {
            (void)V8ZPlugin::ConvertActionStates(mask, *asked);
            return;
        }
    V8ZActionUIStateCollection states;
    for (const char* action :
         {V8ZActionNames::undo, V8ZActionNames::redo, V8ZActionNames::cut, V8ZActionNames::copy, V8ZActionNames::paste,
          V8ZActionNames::clear, V8ZActionNames::selectAll, V8ZActionNames::duplicate})
        (void)states.Insert(VString(action));
    (void)V8ZPlugin::ConvertActionStates(mask, states);
    (void)V8ZActionManager::Get().UpdateExposedActions(states);
}

// 220: the About box (the About command the application installed).
void ServeAboutBox(int, parm&) { (void)saisierec_runtime::RunAboutCommand(); }

// 394 and 395: the form in the second 8-byte word of the record at value1
// made horizontally (394) or vertically (395) resizable when value2 is not
// 0, else fixed in that direction. The word is taken only when it is a form
// the calling process shows: any other address changes nothing.
void ServeFormResizable(int inSelector, parm& ioBlock)
{
    const auto* record = reinterpret_cast<const unsigned char*>(static_cast<intptr_t>(ioBlock.value1));
    if (record == nullptr)
        return;
    uint64_t word = 0;
    std::memcpy(&word, record + 8, sizeof word);
    std::vector<saisierec*> forms;
    GetAllFormsInCurrentProcess(forms);
    for (saisierec* form : forms) {
        auto* entry = dynamic_cast<saisierec_runtime*>(form);
        if (entry == nullptr || uint64_t(reinterpret_cast<uintptr_t>(form)) != word)
            continue;
        if (inSelector == cbAreaResizableH)
            entry->SetResizableHorizontally(ioBlock.value2 != 0);
        else
            entry->SetResizableVertically(ioBlock.value2 != 0);
        return;
    }
}

// 693: the current print settings back to their defaults, unless a
// printing job is under way.
void ServeDefaultPrintSettings(int, parm&) { (void)V8ZPrintManager_OVAK::Get().ResetPrintSettings(); }

// 65: inside a call of an area with a form, the form's objects show their
// values again when the call returns.
void ServeRequestFormRefresh(int, parm&)
{
    if (VFormObject_Plugin* area = VFormObject_Plugin::GetAreaInCall())
        if (area->GetFormContext() != nullptr)
            area->RefreshFormAfterCall();
}

// 135: the forms of process value1 called (their outside-call event), or
// with -1 every data entry of every process asked to show its values again.
void ServeCallForms(int, parm& ioBlock)
{
    const auto process = int32_t(ioBlock.value1 & 0xFFFFFFFF);
    if (process == -1)
        saisierec_runtime::ForceSynchronizeAll();
    else
        CallAllFormsInProcess(process);
}

// 512: the objects of the form of the call drawn again. While the form
// draws the rows of its list, only those bound to field fieldNum of table
// tableNum; at any other time every object of the form.
void ServeRedrawFieldObjects(int, parm& ioBlock)
{
    const V8ZPluginContext* call = V8ZPluginContext::GetCurrent();
    VFormContext* form = call != nullptr && call->fBlock != nullptr ? call->fBlock->GetFormContext() : nullptr;
    if (form == nullptr)
        if (const VFormObject_Plugin* area = VFormObject_Plugin::GetAreaInCall())
            form = area->GetFormContext();
    const VFormContext_runtime* runtime = form != nullptr ? VFormContext_runtime::From(form) : nullptr;
    if (runtime == nullptr)
        return;
    const IListContext* list = form->GetListContext();
    const bool onlyTheField = list != nullptr && list->IsDrawingRows();
    for (VFormObject_runtime* object : runtime->GetChain()) {
        if (onlyTheField) {
            VDB8ZTableProxy* table = nullptr;
            int16_t field = 0;
            if (!object->GetCrit(&table, &field) || table == nullptr || table->GetTableNumber() != ioBlock.tableNum ||
                field != ioBlock.fieldNum)
                continue;
        }
        object->Inval(false, true);
    }
}

// 546: the four flags the area took from its command's plug-in record
// (page 0 events, drawing mode, capture, idle during a capture) into
// value1 to value4; zeros and -1 without an area.
// The legacy key codes of keys that type no character (platform key code:
// legacy code); Tab, Return and Space keep their character.
constexpr std::pair<uint16_t, int32_t> kLegacyKeyCodes[] = {
    {48, 9},    {36, 13},   {49, 32},  {115, 138}, {119, 139}, {116, 140}, {121, 141}, {123, 142}, {126, 144},
    {124, 143}, {125, 145}, {51, 149}, {117, 150}, {114, 151}, {53, 153},  {122, 158}, {120, 159}, {99, 160},
    {118, 161}, {96, 162},  {97, 163}, {98, 164},  {100, 165}, {101, 166}, {109, 167}, {103, 168}, {111, 169}};

// 180: the area of the event under way starts a drag from the press at
// (value3, value4) in window coordinates, with longValue as the extra value
// of its reference on the drag's pasteboard. The drag goes on after the
// call, as the mouse moves (the area hears 85 when it starts): recordNum 0.
// -1 outside an area's event or without the button down.
void ServeDragAndDrop(int, parm& ioBlock)
{
    ioBlock.error = -1;
    VFormObject_Plugin* area = VFormObject_Plugin::GetAreaInCall();
    auto* entry = area != nullptr ? dynamic_cast<saisierec_runtime*>(area->GetZ()) : nullptr;
    if (entry == nullptr || !VWindowServer::Get().IsMouseButtonDown())
        return;
    if (!entry->BeginObjectDrag(area, VPoint{double(ioBlock.value3), double(ioBlock.value4)}, ioBlock.longValue))
        return;
    ioBlock.recordNum = 0;
    ioBlock.error = 0;
}

// 616: the key of the area event under way: its first character, its
// option, control and shift bits, its legacy key code (-1 for a key not
// in the table) and flagA 1; flagA 0 outside a key event of an area.
void ServeAreaKeyEvent(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    block.flagA = 0;
    const VFormObject_Plugin* area = VFormObject_Plugin::GetAreaInCall();
    const VKeyEvent* key = area != nullptr ? area->GetCurrentKeyEvent() : nullptr;
    if (key == nullptr)
        return;
    const VString& text = key->GetText();
    const uint32_t modifiers = key->GetModifiers();
    block.value1 = text.IsEmpty() ? 0 : int64_t(uint16_t(text[0]));
    block.value2 = (modifiers & kModifier_Option) != 0 ? 1 : 0;
    block.value3 = (modifiers & kModifier_Control) != 0 ? 1 : 0;
    block.value4 = (modifiers & kModifier_Shift) != 0 ? 1 : 0;
    block.longValue = -1;
    for (const auto& [platform, legacy] : kLegacyKeyCodes)
        if (platform == key->GetKeyCode())
            block.longValue = legacy;
    block.flagA = 1;
}

// 718: an option of the area whose private data is in object (nonzero
// value1 sets it); the answer stays -1, as the plug-in expects.
void ServeAreaOption(int, parmex& ioBlock, bool)
{
    ioBlock.shortBlock.error = -1;
    const V8ZPluginContext* call = V8ZPluginContext::GetCurrent();
    if (VFormObject_Plugin* area = VFormObject_Plugin::FindByPrivateData(
            call != nullptr ? call->fBlock : nullptr, int64_t(reinterpret_cast<intptr_t>(ioBlock.object))))
        area->SetAreaOption(ioBlock.shortBlock.value1 != 0);
}

// 653: the web area named in uniName on the form of the call: its viewer
// as an opaque reference in object; -3 for an object of another kind, -2
// for no such object, -1 without a form.
void ServeWebAreaReference(int, parmex& ioBlock, bool)
{
    ioBlock.object = nullptr;
    const V8ZPluginContext* call = V8ZPluginContext::GetCurrent();
    VFormContext* form = call != nullptr && call->fBlock != nullptr ? call->fBlock->GetFormContext() : nullptr;
    const VFormContext_runtime* runtime = form != nullptr ? VFormContext_runtime::From(form) : nullptr;
    if (runtime == nullptr) {
        ioBlock.shortBlock.error = -1;
        return;
    }
    VFormObject_runtime* object =
        runtime->FindObjectByName(plugins_detail::sys_UniField(ioBlock.uniName, std::size(ioBlock.uniName)));
    if (object == nullptr) {
        ioBlock.shortBlock.error = -2;
        return;
    }
    CWebViewerBase* viewer = object->IsWebArea() ? object->GetWebAreaView() : nullptr;
    if (viewer == nullptr) {
        ioBlock.shortBlock.error = -3;
        return;
    }
    ioBlock.object = viewer;
    ioBlock.shortBlock.error = 0;
}

void ServeAreaCapabilities(int, parm& ioBlock)
{
    ioBlock.value1 = ioBlock.value2 = ioBlock.value3 = ioBlock.value4 = 0;
    ioBlock.error = -1;
    const V8ZPluginContext* call = V8ZPluginContext::GetCurrent();
    const VFormObject_Plugin* area = VFormObject_Plugin::FindByPrivateData(
        call != nullptr ? call->fBlock : nullptr, int64_t(reinterpret_cast<intptr_t>(ioBlock.handle)));
    if (area == nullptr)
        return;
    ioBlock.value1 = area->GetsPageZeroEvents() ? 1 : 0;
    ioBlock.value2 = area->GetDrawingMode();
    ioBlock.value3 = area->CapturesMouse() ? 1 : 0;
    ioBlock.value4 = area->WantsCaptureIdle() ? 1 : 0;
    ioBlock.error = 0;
}

// 597: the area takes the focus (flagA set) or not; -1 without an area.
void ServeAreaFlag(int, parm& ioBlock)
{
    const V8ZPluginContext* call = V8ZPluginContext::GetCurrent();
    VFormObject_Plugin* area = VFormObject_Plugin::FindByPrivateData(
        call != nullptr ? call->fBlock : nullptr, int64_t(reinterpret_cast<intptr_t>(ioBlock.handle)));
    if (area == nullptr) {
        ioBlock.error = -1;
        return;
    }
    area->SetFocusable(ioBlock.flagA != 0);
    ioBlock.error = 0;
}

// 545: the pointer to the variable of the area whose private data is in
// value1, as a legacy pointer record at the address in handle (the null
// pointer for an area without a variable); nothing without an area or an
// address.
void ServeAreaPointer(int, parm& ioBlock)
{
    ioBlock.error = 0;
    const V8ZPluginContext* call = V8ZPluginContext::GetCurrent();
    VFormObject_Plugin* area =
        VFormObject_Plugin::FindByPrivateData(call != nullptr ? call->fBlock : nullptr, ioBlock.value1);
    if (area == nullptr || ioBlock.handle == nullptr)
        return;
    pointeurrec record{};
    const VString name = area->GetDataSourceName();
    VDBLanguageContext* language = call != nullptr ? call->fLanguageContext : nullptr;
    if (language == nullptr)
        if (V8ZTaskConcrete* task = GetCurrent8ZTask())
            language = task->GetLanguageContext();
    int16_t error = 0;
    V8ZPointer* pointer = name.IsEmpty() ? nullptr : V8ZPointer::CreateFromString(language, name, error);
    if (pointer != nullptr) {
        pointer->GetLegacyPointer(record);
        pointer->Release();
    }
    std::memcpy(ioBlock.handle, &record, sizeof record);
}

// 130: the print job under way, as opaque objects that stay the job's: its
// print settings in value1, their paper in value2 and the job in value3;
// all 0 without a job.
void ServePrintData(int, parm& ioBlock)
{
    ioBlock.handle = nullptr;
    ioBlock.value1 = ioBlock.value2 = ioBlock.value3 = ioBlock.value4 = 0;
    const VRefPtr<VPrintJob> job = V8ZPrintManager_OVAK::Get().RetainPrintJob();
    if (!job)
        return;
    const VPrintSettings& settings = job->GetSettings();
    ioBlock.value1 = int64_t(reinterpret_cast<intptr_t>(&settings));
    ioBlock.value2 = int64_t(reinterpret_cast<intptr_t>(settings.GetPaper()));
    ioBlock.value3 = int64_t(reinterpret_cast<intptr_t>(job.Get()));
}

// ---------------------------------------------------------------------------
// Drag and drop services

// The drag context a plug-in names, when it is the one its drag event
// handed it (the drag context installed for the event); null otherwise,
// so that a stale or foreign address is never used.
VFormDragContext* PluginDragContext(const void* inObject)
{
    VFormDragContext* current = GetCurrentFormDragContext();
    return inObject != nullptr && inObject == static_cast<const void*>(current) ? current : nullptr;
}

VFormObject_Plugin* AreaOfValue1(const parm& inBlock)
{
    const V8ZPluginContext* call = V8ZPluginContext::GetCurrent();
    return VFormObject_Plugin::FindByPrivateData(call != nullptr ? call->fBlock : nullptr, inBlock.value1);
}

bool IsTextArrayCell(const champvar_template<256>& inCell)
{
    return inCell.fKind == CV_StrArray || inCell.fKind == CV_StrFixArray || inCell.fKind == CV_StrUnicodeArray;
}

// The cell made an empty array of 255-character strings holding the
// texts; a failure's result code otherwise.
int FillSignatureArray(champvar_template<256>* ioCell, const std::vector<VString>& inTexts)
{
    int result = NewStrFixArray(ioCell, 255, 0);
    for (size_t i = 0; result == 0 && i < inTexts.size(); ++i)
        result = AddStringToArray(ioCell, inTexts[i]);
    return result;
}

// 540: the drag (value2 1) or drop (2) signatures of the area whose data is
// in value1 replaced by the strings of the text array at handle.
void ServeSetDragSignatures(int, parm& ioBlock)
{
    ioBlock.error = -1;
    auto* cell = static_cast<champvar_template<256>*>(ioBlock.handle);
    VFormObject_Plugin* area = AreaOfValue1(ioBlock);
    VDragDropSettings* settings = area != nullptr ? area->GetAreaDragSettings(true) : nullptr;
    if (settings == nullptr || cell == nullptr || !IsTextArrayCell(*cell) ||
        (ioBlock.value2 != 1 && ioBlock.value2 != 2))
        return;
    // Every element is read before the list changes: a bad array leaves it
    // as it was.
    std::vector<VString> signatures;
    for (int32_t i = 1; i <= cv_ArrayCount(*cell); ++i) {
        champvar_template<256> element;
        bool owns = false;
        VString text;
        if (GetArrayCVElem(cell, i, 0, &element, &owns, false) != 0 || !CVToString(element, text))
            return;
        signatures.push_back(text);
    }
    if (ioBlock.value2 == 1) {
        settings->ClearDragSignatures();
        for (const VString& signature : signatures)
            settings->AddDragSignature(signature);
    } else {
        settings->ClearDropSignatures();
        for (const VString& signature : signatures)
            settings->AddDropSignature(signature);
    }
    ioBlock.error = 0;
}

// 541: the drag (value2 1) or drop (2) signatures of the area into the
// cell at handle, made a text array first.
void ServeGetDragSignatures(int, parm& ioBlock)
{
    ioBlock.error = -1;
    auto* cell = static_cast<champvar_template<256>*>(ioBlock.handle);
    VFormObject_Plugin* area = AreaOfValue1(ioBlock);
    if (area == nullptr || cell == nullptr || (ioBlock.value2 != 1 && ioBlock.value2 != 2))
        return;
    std::vector<VString> signatures;
    if (const VDragDropSettings* settings = area->GetAreaDragSettings(false)) {
        if (ioBlock.value2 == 1)
            settings->GetDragSignatures(signatures);
        else
            settings->GetDropSignatures(signatures);
    }
    if (FillSignatureArray(cell, signatures) == 0)
        ioBlock.error = 0;
}

// 542 and 543: the drag action the area keeps, set from and read into
// value2.
void ServeAreaDragAction(int inSelector, parm& ioBlock)
{
    ioBlock.error = -1;
    VFormObject_Plugin* area = AreaOfValue1(ioBlock);
    if (area == nullptr)
        return;
    if (inSelector == cbSetAreaDragAction) {
        if (VDragDropSettings* settings = area->GetAreaDragSettings(true)) {
            settings->fDragAction = int32_t(ioBlock.value2);
            ioBlock.error = 0;
        }
        return;
    }
    if (const VDragDropSettings* settings = area->GetAreaDragSettings(false)) {
        ioBlock.value2 = settings->fDragAction;
        ioBlock.error = 0;
    }
}

// 544: value3 1 when the area takes the content kind of the drag in
// value2 and at least one of its signatures.
void ServeCanAcceptDrag(int, parm& ioBlock)
{
    ioBlock.error = -1;
    ioBlock.value3 = 0;
    VFormDragContext* context = PluginDragContext(reinterpret_cast<const void*>(static_cast<intptr_t>(ioBlock.value2)));
    VFormObject_Plugin* area = AreaOfValue1(ioBlock);
    const VDragDropSettings* settings = area != nullptr ? area->GetAreaDragSettings(false) : nullptr;
    if (context == nullptr || settings == nullptr)
        return;
    uint32_t content = 0;
    std::vector<VString> signatures;
    GetDragContent(&context->GetScrap(), &content, &signatures);
    if (!settings->CanAcceptDragContent(content))
        return;
    for (const VString& signature : signatures)
        if (settings->CanAcceptDragSignature(signature)) {
            ioBlock.value3 = 1;
            return;
        }
}

// 631: the pasteboard of the drag context in object into object2.
void ServeDragPasteboard(int, parmex& ioBlock, bool)
{
    ioBlock.object2 = nullptr;
    ioBlock.shortBlock.error = -1;
    if (VFormDragContext* context = PluginDragContext(ioBlock.object)) {
        ioBlock.object2 = static_cast<VScrap*>(&context->GetScrap());
        ioBlock.shortBlock.error = 0;
    }
}

// 632: the signatures of the dragged content into the cell at handle (an
// array of 255-character strings), its kind mask into value2.
void ServeDragContent(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    block.error = -1;
    VFormDragContext* context = PluginDragContext(ioBlock.object);
    auto* cell = static_cast<champvar_template<256>*>(block.handle);
    if (context == nullptr || cell == nullptr)
        return;
    uint32_t content = 0;
    std::vector<VString> signatures;
    GetDragContent(&context->GetScrap(), &content, &signatures);
    if (FillSignatureArray(cell, signatures) != 0)
        return;
    block.value2 = int64_t(content);
    block.error = 0;
}

// 633 and 634: the drag context's action read into and set from value2.
// Plug-ins number the actions as the toolbox does in the low two bits
// (1 move, 2 copy); the higher bits are not theirs.
void ServeDragAction(int inSelector, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    VFormDragContext* context = PluginDragContext(ioBlock.object);
    if (inSelector == cbGetDragAction)
        block.value2 = 0;
    block.error = -1;
    if (context == nullptr)
        return;
    if (inSelector == cbGetDragAction)
        block.value2 = int64_t(context->GetDragAndDropAction() & 3u);
    else
        context->SetDragAndDropAction(uint32_t(block.value2) & 3u);
    block.error = 0;
}

}   // namespace

void plugins_InstallPluginAreas()
{
    forms_SetPluginAreaMaker(&MakePluginArea);
    plugins_SetNotifierAreaFinder(&VFormObject_Plugin::FindNotifierArea);
    plugins_InstallExternalWindows();
    plugins_InstallDialogCallbacks();
    plugins_AddCallbackService("cbAreaInvalidate", &ServeAreaInvalidate, nullptr);
    plugins_AddCallbackService("cbEditActions", &ServeEditActions, nullptr);
    plugins_AddCallbackService("cbAboutBox", &ServeAboutBox, nullptr);
    plugins_AddCallbackService("cbAreaResizableH", &ServeFormResizable, nullptr);
    plugins_AddCallbackService("cbAreaResizableV", &ServeFormResizable, nullptr);
    plugins_AddCallbackService("cbAreaWindowSize", &ServeAreaWindowSize, nullptr);
    plugins_AddCallbackService("cbAreaUpdate", &ServeAreaUpdate, nullptr);
    plugins_AddCallbackService("cbPrintData", &ServePrintData, nullptr);
    plugins_AddCallbackService("cbAreaPointer", &ServeAreaPointer, nullptr);
    plugins_AddCallbackService("cbAreaCapabilities", &ServeAreaCapabilities, nullptr);
    plugins_AddCallbackService("cbAreaFlag", &ServeAreaFlag, nullptr);
    plugins_AddCallbackService("cbCallForms", &ServeCallForms, nullptr);
    plugins_AddCallbackService("cbRedrawFieldObjects", &ServeRedrawFieldObjects, nullptr);
    plugins_AddCallbackService("cbRequestFormRefresh", &ServeRequestFormRefresh, nullptr);
    plugins_AddCallbackService("cbDefaultPrintSettings", &ServeDefaultPrintSettings, nullptr);
    plugins_AddCallbackService("cbSetDragSignatures", &ServeSetDragSignatures, nullptr);
    plugins_AddCallbackService("cbGetDragSignatures", &ServeGetDragSignatures, nullptr);
    plugins_AddCallbackService("cbSetAreaDragAction", &ServeAreaDragAction, nullptr);
    plugins_AddCallbackService("cbGetAreaDragAction", &ServeAreaDragAction, nullptr);
    plugins_AddCallbackService("cbCanAcceptDrag", &ServeCanAcceptDrag, nullptr);
    plugins_AddCallbackService("cbDragPasteboard", nullptr, &ServeDragPasteboard);
    plugins_AddCallbackService("cbDragContent", nullptr, &ServeDragContent);
    plugins_AddCallbackService("cbGetDragAction", nullptr, &ServeDragAction);
    plugins_AddCallbackService("cbSetDragAction", nullptr, &ServeDragAction);
    plugins_AddCallbackService("cbAreaKeyEvent", nullptr, &ServeAreaKeyEvent);
    plugins_AddCallbackService("cbDragAndDrop", &ServeDragAndDrop, nullptr);
    plugins_AddCallbackService("cbAreaOption", nullptr, &ServeAreaOption);
    plugins_AddCallbackService("cbWebAreaReference", nullptr, &ServeWebAreaReference);
}

bool VFormObject_Plugin::DoFormScrollWheel(const VWheelEvent& inWheel, const VPoint& inFormPoint)
{
    (void)inFormPoint;
    return DoScrollWheel(inWheel);
}
