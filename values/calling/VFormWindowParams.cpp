// Form object targets and the objects they designate, window parameters
// and the windows dialogs attach to, the command and modal-dialog guards,
// the engine synchronisation and the clipboard: built on the parameter
// readers, the running form, the window functions of the application and
// the headless pasteboard.
#include "values/calling/VFormWindowParams.h"

#include <atomic>
#include <mutex>

#include "database/V8ZDatabase.h"
#include "database/VDBBaseContext.h"
#include "database/VDBDatabaseContext.h"
#include "design/VDebuggerWindow.h"
#include "forms/objects/VFormObject.h"
#include "forms/runtime/VDragContext.h"
#include "forms/runtime/VFormContext.h"
#include "values/context/V8ZPointer.h"
#include "interpreter/V8ZTask.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokens/TokenFormat.h"
#include "opening/V8ZDialog.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VPasteboard.h"
#include "plugins/V8ZExternalWindows.h"
#include "values/ProcessNumbers8Z.h"
#include "values/TextCollation.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/datasources/VDataSource.h"

VFormObjectRef::VFormObjectRef(const ovak::VString& inName) : fName(inName) {}

VFormObjectRef::VFormObjectRef(V8ZPointer* inPointer) : fPointer(inPointer)
{
    if (fPointer != nullptr)
        fPointer->Retain();
}

VFormObjectRef::~VFormObjectRef()
{
    if (fPointer != nullptr)
        fPointer->Release();
}

bool VFormObjectRef::MatchForReference(VDBLanguageContext* inContext, const ovak::VIntlMgr* inCollator,
                                       const ovak::VString& inObjectName, const V8ZPointer* inObjectSource) const
{
    if (fPointer != nullptr)
        return inObjectSource != nullptr && V8ZPointer::Equal(inContext, fPointer, inObjectSource);
    if (fName.IsEmpty())
        return false;
    return cvtext_EqualLike(inCollator, inObjectName.GetCPointer(), inObjectName.GetLength(), fName.GetCPointer(),
                            fName.GetLength());
}

namespace ovak {

namespace {

std::atomic<VProcessWindowStackFinder> gWindowStackFinder{nullptr};

constexpr int32_t kErrForbiddenInComponent = -10511;
constexpr int32_t kErrForbiddenOnRemote = -10513;
constexpr OsType kClipboardCommand = FourCC("CLIP");
constexpr uint32_t kClipboardDialogOptions = 0x48;
constexpr int16_t kErrModalDialogRefused = 79;

champvar_template<256>* fw_Cell(runtime8zLink* inLink, int inPosition)
{
    if (inLink == nullptr || inPosition < 0 || inPosition >= inLink->fParameterCount)
        return nullptr;
    return inLink->fParameters[inPosition];
}

// Pushes a language error naming the command of the call.
void fw_RaiseWithCommandName(runtime8zLink* inLink, int32_t inError)
{
    VString name;
    if (VLegacyLanguage* language = VLegacyLanguage::GetCurrent())
        language->GetCommandName(inLink->GetCommandNumber(), name);
    auto* error = new VErrorBase(LanguageErrorCode(inError));
    error->SetString("command_name", name);
    VErrorContext::Current().Push(error);
}

// The window of a block's data entry, or the null window.
VWindow fw_DataEntryWindow(const calcblock* inBlock)
{
    VFormContext* form = inBlock != nullptr ? inBlock->GetFormContext() : nullptr;
    saisierec* entry = form != nullptr ? form->GetZ() : nullptr;
    return entry != nullptr ? entry->GetWindow() : VWindow();
}

}  // namespace

void GetActionTarget(runtime8zLink* inLink, int& ioPosition, champvar_template<256>*& outToken, VString& outName)
{
    outToken = nullptr;
    outName.Clear();
    champvar_template<256>* cell = fw_Cell(inLink, ioPosition);
    if (cell != nullptr && cell->fKind != operation) {
        outToken = cell;
        ioPosition += 1;
        return;
    }
    if (!GetStringParam(inLink, ioPosition + 2, outName))
        outName.Clear();
    ioPosition += 2;
}

VFormObjectRef* CreateFormObjectRefFromToken(runtime8zLink* inLink, int inNumber)
{
    VRefPtr<VDataSource> source = AdoptRef(CreateDataSource(inLink, inNumber, true));
    if (!source)
        return nullptr;
    V8ZPointer* pointer = source->RetainSourcePointer();
    auto* ref = new VFormObjectRef(pointer);
    if (pointer != nullptr)
        pointer->Release();
    return ref;
}

VFormObjectRef* ParseFirstFormObjectRefParam(runtime8zLink* inLink, int& outNext)
{
    outNext = 1;
    champvar_template<256>* first = fw_Cell(inLink, 0);
    if (first == nullptr)
        return nullptr;
    if (first->fKind != operation) {
        outNext = 2;
        return CreateFormObjectRefFromToken(inLink, 1);
    }
    VString name;
    if (!GetStringParam(inLink, 2, name))
        name.Clear();
    outNext = 3;
    return new VFormObjectRef(name);
}

VFormObjectRef* RetainFindFirstFormObjectRef(runtime8zLink* inLink, VFormObject*& outObject, int& ioPosition)
{
    outObject = nullptr;
    champvar_template<256>* token = nullptr;
    VString name;
    GetActionTarget(inLink, ioPosition, token, name);
    VFormContext* form = inLink != nullptr && inLink->fBlock != nullptr ? inLink->fBlock->GetFormContext() : nullptr;
    if (form == nullptr)
        return nullptr;
    // A token target was the cell just before the new position.
    VFormObjectRef* ref = token != nullptr ? CreateFormObjectRefFromToken(inLink, ioPosition) : new VFormObjectRef(name);
    if (ref == nullptr)
        return nullptr;
    VFormObjectIterator objects(form);
    while (VFormObject* object = objects.Next()) {
        if (object->MatchForReference(*ref)) {
            outObject = object;
            break;
        }
    }
    return ref;
}

VFormObject* FindFirstFormObject(runtime8zLink* inLink, int& ioPosition)
{
    VFormObject* object = nullptr;
    if (VFormObjectRef* ref = RetainFindFirstFormObjectRef(inLink, object, ioPosition))
        ref->Release();
    return object;
}

int32_t WindowToLanguageWindowID(const VWindow& inWindow)
{
    return Get8ZWindowID(inWindow);
}

VWindow LanguageWindowIDToWindow(int32_t inReference)
{
    VWindow window;
    if (inReference != 0)
        Find8ZWindowByID(inReference, window);
    return window;
}

void returnWindowRef(runtime8zLink* inLink, const VWindow& inWindow)
{
    returnLong(inLink, WindowToLanguageWindowID(inWindow));
}

void SetProcessWindowStackFinder(VProcessWindowStackFinder inFinder)
{
    gWindowStackFinder.store(inFinder);
}

VWindow GetFrontMost8ZWindow(runtime8zLink* inLink)
{
    // The built-in dialogs run without window stacks of their own.
    if (inLink != nullptr && inLink->IsDial8Z())
        return fw_DataEntryWindow(inLink != nullptr ? inLink->fBlock : nullptr);
    VProcessWindowStackFinder finder = gWindowStackFinder.load();
    VWindowStack* stack = finder != nullptr ? finder(inLink) : nullptr;
    return stack != nullptr ? stack->GetTopWindow() : VWindow();
}

void GetWindowParam(runtime8zLink* inLink, int inNumber, VWindow& outWindow, int32_t& outReference)
{
    outWindow = VWindow();
    outReference = 0;
    int32_t reference = 0;
    if (GetLongOptParam(inLink, inNumber, reference)) {
        outReference = reference;
        outWindow = LanguageWindowIDToWindow(reference);
        if (outWindow.IsNull())
            outWindow = findextwindarea(processid(), reference);
        return;
    }
    closetrace();
    outWindow = GetFrontMost8ZWindow(inLink);
}

VWindow GetParentWindowForSheetWindow(VDBLanguageContext* inContext)
{
    VDBLanguageServices* services = inContext != nullptr ? inContext->GetParentOwner()->GetServices() : nullptr;
    VWindow window = fw_DataEntryWindow(services != nullptr ? services->GetExecutingBlock() : nullptr);
    V8ZWindowManager* manager = V8ZWindowManager::GetApplicationManager();
    if (window.IsNull() || manager == nullptr || manager->GetWindowLevel(window) != kWindowLevel_Document)
        return VWindow();
    return window;
}

VWindow GetParentWindowForSystemDialog(VDBLanguageContext* inContext)
{
    return GetParentWindowForSheetWindow(inContext);
}

bool IsModalDialogOK(runtime8zLink* inLink)
{
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    if (process == nullptr)
        return true;
    calcblock* block = inLink != nullptr ? inLink->fBlock : nullptr;
    if (block != nullptr && block->fFormEvent == kFormEvent_DragOver) {
        VDragContext* drag = GetApplicationDragContext();
        if (drag != nullptr && !drag->GetCanOpenWindowOnDragOver())
            return false;
    }
    VDBLanguageContext* context = block != nullptr && block->GetLanguageContext() != nullptr
                                      ? block->GetLanguageContext()
                                      : process->GetLanguageContext();
    if (process->IsDrawingListForm() || (context != nullptr && context->GetFormulaEvaluationCounter() > 0)) {
        SyntaxError(block, kErrModalDialogRefused);
        return false;
    }
    return true;
}

void SyncThingsToForget(runtime8zLink* inLink)
{
    VDBLanguageContext* context =
        inLink != nullptr && inLink->fBlock != nullptr ? inLink->fBlock->GetLanguageContext() : nullptr;
    VDBBaseContext* base = context != nullptr ? db_GetBaseContext(context->GetParentOwner()) : nullptr;
    CDB8ZBaseContext* engine = base != nullptr ? base->GetDB8ZBaseContext() : nullptr;
    if (engine != nullptr && engine->GetBase() != nullptr)
        engine->GetBase()->SyncThingsToForget(engine);
}

bool CheckForbiddenCommandFromComponent(runtime8zLink* inLink)
{
    V8ZDatabase* database = tableparams::Database(inLink);
    if (database == nullptr || !database->IsComponent() || database->IsUnrestrictedAccessToHostFromCommands())
        return true;
    fw_RaiseWithCommandName(inLink, kErrForbiddenInComponent);
    return false;
}

bool CheckForbiddenCommandFromRemote(runtime8zLink* inLink)
{
    if (inLink == nullptr || !inLink->IsHostDatabaseRemote())
        return true;
    fw_RaiseWithCommandName(inLink, kErrForbiddenOnRemote);
    return false;
}

VPasteboard& GetScrap()
{
    if (VDragContext* drag = GetApplicationDragContext())
        return drag->GetScrap();
    return VPasteboard::Get();
}

void openscrap()
{
    (void)Post8ZCommandTargetingProcess(-1, kClipboardCommand, 0, 0, VString());
}

void ShowClipboardDialog()
{
    // The clipboard dialog stays open until the user closes it; the one
    // that is shown is kept, so that a second request brings it forward.
    static std::mutex sMutex;
    static V8ZDialog* sDialog = nullptr;
    std::lock_guard<std::mutex> lock(sMutex);
    if (sDialog != nullptr) {
        if (sDialog->IsVisible()) {
            (void)sDialog->Show();
            return;
        }
        sDialog->Release();
        sDialog = nullptr;
    }
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    if (presenter == nullptr)
        return;
    if (presenter->IsHeadless()) {
        // Logged and done as cancelled: a headless run never waits.
        (void)presenter->InterceptDialog(VString("CLIPBOARD"));
        return;
    }
    V8ZDialog* dialog = presenter->Create(VString("CLIPBOARD"), nullptr, nullptr, false);
    if (dialog == nullptr)
        return;
    dialog->Show(0, nullptr, kClipboardDialogOptions);
    if (dialog->IsVisible())
        sDialog = dialog;
    else
        dialog->Release();
}

}  // namespace ovak
