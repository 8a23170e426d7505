/*
 * Runs a web area inside a form by turning the engine's notifications into queued events that the
 * form serves later. The viewer calls VWebDocument, which wraps load, link, focus and bridge
 * reports in VWebViewEvent objects and queues them under a lock; Idle takes them out in order, so
 * form events and bridge methods run there and not inside the engine's callback. The URL travels
 * both ways through a data source, and its stamp, compared with fURLStamp, tells a change made by
 * the form from one the area wrote back. DoFormLoaded must have made the viewer ready first: the
 * calls guarded by fViewerReady are skipped until then. On destruction the document is detached
 * before the viewer is released, so late callbacks find no owner.
 */
#include "forms/objects/framed/VFormObject_WebView.h"

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include <cstring>

#include "database/V8ZDatabase.h"
#include "database/VDatabaseCodeRunner.h"
#include "forms/actions/detail/StdActionURL.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/records/VFormRecords.h"
#include "forms/objects/IObjectForm.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "platform/core/VLog.h"
#include "platform/core/VError.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VProxyManager.h"
#include "values/JSONMapping.h"
#include "values/context/VMethodInfo.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

// Compares just the name that StdActionURL extracts, so anything else the action string carries
// plays no part in the match.
bool IsAction(const VString& inAction, const char* inName)
{
    return StdActionURL::GetActionName(inAction).EqualToString(VString(inName), false);
}

// Keeps the language error of the form's process as it was before a bridge
// call: an error of the called method is the page's answer, and left in
// the context it would be shown to the user as an error of the form.
class StLanguageErrorKept {
public:
    // Without an interpreted context fContext stays null, and neither end of the guard does
    // anything. The error is read through fContext, so that field has to stay declared before
    // fError.
    explicit StLanguageErrorKept(VDBLanguageContext* inContext)
        : fContext(VDBLanguageContext_interpreted::From(inContext)),
          fError(fContext != nullptr ? fContext->GetError() : 0)
    {}
    ~StLanguageErrorKept()
    {
        if (fContext != nullptr)
            fContext->SetError(fError);
    }
    // A copy would write the kept error back a second time, at the end of its own scope.
    StLanguageErrorKept(const StLanguageErrorKept&) = delete;
    StLanguageErrorKept& operator=(const StLanguageErrorKept&) = delete;

private:
    VDBLanguageContext_interpreted* fContext;
    int32_t fError;
};

}   // namespace

// ---------------------------------------------------------------------------
// Events

void VWebViewEvent::Process(VFormObject_WebView* inObject) { inObject->OnWebViewEvent(fNumber, this); }

void VWebViewEvent_TookFocus::Process(VFormObject_WebView* inObject) { inObject->EngineTookFocus(); }

// Serves one call of the page: ProcessCallJSBridge is asked first, then a project method of that
// name. Whatever goes wrong on the way (no access, no such method, a parameter that does not
// convert, an error of the run) leaves the result undefined, and the callback at the end is still
// answered, so the page does not wait for a reply that never comes.
void VWebViewEvent_CallJSBridge::Process(VFormObject_WebView* inObject)
{
    // Errors of the call stay in it; the page gets undefined for them.
    StErrorDrop drop;
    VJSONValue result;
    VString method;
    const VJSONObject* message = fMessage.GetObject();
    // A message that is not an object gives default values here; the method name then stays empty
    // and the call is not served.
    const VJSONValue name = message != nullptr ? message->GetProperty(VString("method")) : VJSONValue();
    const VJSONValue parameters = message != nullptr ? message->GetProperty(VString("parameters")) : VJSONValue();
    if (name.IsString())
        name.GetString(method);
    VJSONArray* list = parameters.GetArray();
    // Method access is read when the event is served, not when it was queued, so a change in
    // between counts. The limit on the parameters also bounds the cells allocated below.
    const bool served = inObject->IsMethodAccessAllowed() && list != nullptr && !method.IsEmpty() &&
                        list->GetCount() <= kWebBridgeMaxParameters;
    VFormContext* form = inObject->GetFormContext();
    V8ZDatabase* database = form != nullptr ? form->GetDatabase() : nullptr;
    VDBLanguageContext* language = form != nullptr ? form->GetLanguageContext() : nullptr;
    // Has to exist before any method runs. It puts the error back at the end of the function,
    // after the callback was answered.
    StLanguageErrorKept kept(language);
    if (served && !inObject->ProcessCallJSBridge(method, list, result) && database != nullptr && language != nullptr) {
        // The database's own method or a component's exported one; a
        // database whose methods live in its language root has them there.
        IDatabaseCodeRunner* runner = db_GetCodeRunner();
        VRefPtr<VMethodInfo> info = AdoptRef(database->RetainRunnableMethodInfo(method));
        if (!info && runner != nullptr)
            info = AdoptRef(runner->RetainContextMethodInfo(language, method));
        if (info && runner != nullptr) {
            const size_t count = list->GetCount();
            // Cell 0 receives the method's result and the parameters start at cell 1: a call with
            // two parameters takes three cells, list items 0 and 1 going to cells 1 and 2.
            std::vector<champvar_template<256>> cells(count + 1);
            for (auto& cell : cells) {
                // The cells are given a defined state first because the loop at the end disposes
                // of all of them, including those that no conversion reached.
                std::memset(&cell, 0, sizeof cell);
                cell.fKind = CV_Undefined;
            }
            bool converted = true;
            // Stops at the first parameter that does not convert; the method is then not run at
            // all rather than run with part of its parameters.
            for (size_t i = 0; i < count && converted; ++i)
                converted = VJSONValueToCV_uninitialized(list->GetAt(i), cells[i + 1], 0) == 0;
            if (converted) {
                auto* runtime = IObjectForm::From(form);
                const int32_t run =
                    runner->ExecuteProjectMethod(language, info.Get(), int32_t(count), cells.data(),
                                                 runtime != nullptr ? runtime->GetTable() : nullptr, form, 0, 0);
                // A method that returns nothing leaves cell 0 undefined, so there is nothing to
                // convert and the page gets undefined.
                if (run == 0 && cells[0].fKind != CV_Undefined)
                    (void)CVToVJSONValue(cells[0], result, 0);
            }
            for (auto& cell : cells)
                DisposeCV(&cell);
        }
    }
    if (fCallback != nullptr)
        fCallback->DoCallback(result);
}

// ---------------------------------------------------------------------------
// Document

VWebDocument::~VWebDocument()
{
    // The viewer is still set here only when Detach has not run; it must then lose its pointer to
    // the document about to go.
    if (fViewer != nullptr)
        fViewer->SetCallback(nullptr);
}

// Cuts the document off from its object. The document is reference counted and may live on, so
// this happens under the lock: a callback that comes afterwards finds no owner, and _Push drops
// its event.
void VWebDocument::Detach()
{
    std::lock_guard<std::mutex> lock(fLock);
    fOwner = nullptr;
    fQueue.clear();
    if (fViewer != nullptr)
        fViewer->SetCallback(nullptr);
    fViewer = nullptr;
}

void VWebDocument::_Push(VWebViewEvent* inEvent)
{
    // The reference is taken over before the owner is tested, so an event that is not queued is
    // released and not leaked. Being declared before the lock, a dropped event is also destroyed
    // after the mutex is free again.
    VRefPtr<VWebViewEvent> event = AdoptRef(inEvent);
    std::lock_guard<std::mutex> lock(fLock);
    if (fOwner != nullptr)
        fQueue.push_back(std::move(event));
}

// Hands the queue's own reference to the caller, who must adopt it as Idle does; null when the
// queue is empty. The lock ends on return, so serving an event may push further ones without
// blocking.
VWebViewEvent* VWebDocument::RetainNextEvent()
{
    std::lock_guard<std::mutex> lock(fLock);
    if (fQueue.empty())
        return nullptr;
    VWebViewEvent* event = fQueue.front().Forget();
    fQueue.pop_front();
    return event;
}

// Lets the request go out with its URL unchanged and reports no redirection.
void VWebDocument::WillSendRequest(std::string& ioURL, bool* outRedirected)
{
    (void)ioURL;
    if (outRedirected != nullptr)
        *outRedirected = false;
}

void VWebDocument::WillLoadURL() { _Push(new VWebViewEvent(kWebEvent_BeginURLLoading)); }

void VWebDocument::DidLoadURL() { _Push(new VWebViewEvent(kWebEvent_EndURLLoading)); }

void VWebDocument::DidLoadResource(double inProgress)
{
    auto* event = new VWebViewEvent(kWebEvent_URLResourceLoading);
    // Kept as the engine gives it; OnWebViewEvent multiplies it by 100 for the progress variable.
    event->fProgress = inProgress;
    _Push(event);
}

void VWebDocument::DidFailLoad(const std::string* inURL, const std::string& inMessage, int inCode)
{
    auto* event = new VWebViewEvent(kWebEvent_URLLoadingError);
    // fHasURL keeps a missing URL apart from an empty one, as fURL is an empty string in both
    // cases.
    if (inURL != nullptr) {
        event->fURL = *inURL;
        event->fHasURL = true;
    }
    event->fErrorMessage = inMessage;
    event->fErrorCode = inCode;
    _Push(event);
}

// Returns a new event with one reference that the caller owns; _Push takes it over.
static VWebViewEvent* URLEvent(int32_t inNumber, const std::string* inURL)
{
    auto* event = new VWebViewEvent(inNumber);
    if (inURL != nullptr) {
        event->fURL = *inURL;
        event->fHasURL = true;
    }
    return event;
}

void VWebDocument::DidFilterURL(const std::string* inURL) { _Push(URLEvent(kWebEvent_URLFiltering, inURL)); }

void VWebDocument::DidOpenExternalLink(const std::string* inURL) { _Push(URLEvent(kWebEvent_OpenExternalLink, inURL)); }

void VWebDocument::DidBlockWindow(const std::string* inURL) { _Push(URLEvent(kWebEvent_WindowOpeningDenied, inURL)); }

// Answers no once the document is detached, so a late question of the engine does not reach a
// destroyed object.
bool VWebDocument::IsJSBridgeEnabled()
{
    std::lock_guard<std::mutex> lock(fLock);
    return fOwner != nullptr && fOwner->IsMethodAccessAllowed();
}

// Checks the origin of the page at the moment of the call, while the viewer still shows the page
// that asks. A refused call is logged and answered at once with undefined; an accepted one is
// answered later, when its event is processed.
void VWebDocument::DoCallJSBridge(const VJSONValue& inMessage, VWebViewJSBridgeCallback* inCallback)
{
    bool allowed = false;
    std::string shown;
    {
        // The lock covers just this look at owner and viewer. It must be released before _Push,
        // which takes the same non-recursive mutex and would otherwise block on itself.
        std::lock_guard<std::mutex> lock(fLock);
        allowed = fOwner != nullptr && fViewer != nullptr && fViewer->IsBridgeOriginAllowed();
        if (fViewer != nullptr)
            shown = fViewer->CurrentURL();
    }
    if (!allowed) {
        // A page of an origin that the area does not trust calls no method.
        if (ILogger* logger = GetApplicationLogger()) {
            VLogEntry entry;
            entry.fLevel = kLOG_WARNING;
            entry.fMessage = VString("web area bridge call refused");
            entry.AddValue("url", VString(shown));
            logger->Log(entry);
        }
        if (inCallback != nullptr)
            inCallback->DoCallback(VJSONValue());
        return;
    }
    // Queued before the wake-up, so that the woken process finds the event.
    _Push(new VWebViewEvent_CallJSBridge(inMessage, inCallback));
    _WakeFromMainTask();
}

void VWebDocument::DidTakeFocus()
{
    _Push(new VWebViewEvent_TookFocus());
    _WakeFromMainTask();
}

void VWebDocument::_WakeFromMainTask()
{
    // From the main task the form's process is woken so that it serves the
    // event at once rather than at its next periodic idle pass.
    VTask* current = VTask::GetCurrent();
    // fProcess is 0 when the form had no entry record at load time; no process is woken then, and
    // the event waits for the next Idle.
    if (current != nullptr && current->IsMain() && fProcess > 0)
        if (V8ZScheduler* scheduler = V8ZScheduler::Get())
            scheduler->WakeUpFiberEventQueue(fProcess);
}

// ---------------------------------------------------------------------------
// Object

VFormObject_WebView::VFormObject_WebView(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                         const VJSONObject* inDefinition)
    : VFormObject_CPlugin(inContext, inRecord, inPage, inDefinition)
{
    int32_t integrated = 0;
    const pcplugin* record = inRecord != nullptr && *inRecord != nullptr ? ObjRecord<pcplugin>(inRecord) : nullptr;
    if (record != nullptr && record->areaBag != nullptr) {
        // A key the bag does not hold leaves the member's default in force; the same goes for an
        // area without record or bag.
        if (record->areaBag->GetLong(VValueBag::StKey("useIntegratedWebkit"), integrated))
            fUseIntegratedEngine = integrated != 0;
        bool allow = true;
        if (record->areaBag->GetBool(VValueBag::StKey("allowMethodAccess"), allow))
            fAllowMethodAccess = allow;
    }
}

VFormObject_WebView::~VFormObject_WebView()
{
    fCurrentEvent = nullptr;
    fURLSource = nullptr;
    fProgressSource = nullptr;
    // Detach clears the viewer's callback through the document's own pointer to it, so it has to
    // come before ReleaseViewer.
    if (fDocument)
        fDocument->Detach();
    fDocument = nullptr;
    ReleaseViewer();
}

VFormObject_runtime* VFormObject_WebView::Instantiate(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                                      const VJSONObject* inDefinition)
{
    return new VFormObject_WebView(inContext, inRecord, inPage, inDefinition);
}

// The text is written back whether or not the check succeeds, so on false ioURL holds whatever the
// check left in it. DoSynchronize reports that text in its error.
bool VFormObject_WebView::CheckAndNormalizeURL(VString& ioURL, bool inEncoded, bool inTryLocalFile, bool inValidate)
{
    std::string text = ioURL.ToStdString();
    const bool ok = CWebViewerBase::CheckAndNormalizeURL(text, inEncoded, inTryLocalFile, inValidate);
    ioURL.FromStdString(text);
    return ok;
}

// Empty when the record, its bag or the key is missing; _MakeVariable turns an empty name into a
// temporary variable.
VString VFormObject_WebView::_BagString(const char* inKey) const
{
    VString text;
    obj** record = GetRecord();
    const pcplugin* area = record != nullptr && *record != nullptr ? ObjRecord<pcplugin>(record) : nullptr;
    if (area != nullptr && area->areaBag != nullptr)
        (void)area->areaBag->GetString(VValueBag::StKey(inKey), text);
    return text;
}

// Returns a source the caller must adopt. An empty name gives a temporary variable of inKind; for
// a named variable inKind is not used. Null when a name is given but the form has no language
// context, so callers test the result.
VDataSource* VFormObject_WebView::_MakeVariable(const VString& inName, bool inInterprocessAllowed, uint8_t inKind)
{
    VFormContext* form = GetFormContext();
    if (inName.IsEmpty())
        return CreateDataSourceForTemporaryVariable(form, inKind, false);
    VDBLanguageContext* language = form != nullptr ? form->GetLanguageContext() : nullptr;
    if (language == nullptr)
        return nullptr;
    VString name = inName;
    uint8_t scope = 1;
    // Only the URL variable is made with this allowed: its name may carry a prefix that selects
    // another scope than the default 1. The other names are taken literally.
    if (inInterprocessAllowed)
        RemoveLozengeFromVariableName(inName, name, scope);
    return new VDataSource_variable(language, scope, name, kDSOpt_Convert);
}

VDataSource* VFormObject_WebView::CreateDataSource()
{
    return CreateDataSourceForTemporaryVariable(GetFormContext(), CV_StrUnicode, false);
}

void VFormObject_WebView::InitializeUndefinedValue(VDataSource* ioSource) { (void)ioSource->SetString(VString()); }

void VFormObject_WebView::DoFormLoaded(bool inReloading)
{
    (void)inReloading;
    // The integrated engine runs only where its component is present.
    if (GetAreaKind().EqualToString(VString("!webc"), false) && !CWebViewerBase::IsViewerKindAvailable("webc"))
        SetAreaKind(VString("!webv"));
    // A viewer that cannot be loaded or used leaves the object without document and sources, and
    // the false flag makes the rest of the class skip the viewer.
    if (!LoadArea() || !GetViewer()->IsUsable()) {
        fViewerReady = false;
        return;
    }
    fViewerReady = true;
    // The system's proxy settings for the viewer's loads.
    GetViewer()->SetProxyInfos(VProxyManager::CreateProxyInfos());
    // A repeated load keeps the existing document and its queued events, while the data sources
    // below are made anew.
    if (!fDocument) {
        saisierec* entry = GetZ();
        fDocument = AdoptRef(new VWebDocument(GetViewer(), this, entry != nullptr ? entry->GetProcess8ZID() : 0));
        GetViewer()->SetCallback(fDocument.Get());
    }
    fURLSource = AdoptRef(_MakeVariable(_BagString("url"), true, CV_StrUnicode));
    fProgressSource = AdoptRef(_MakeVariable(_BagString("progression"), false, CV_Real));
    obj** record = GetRecord();
    const pcplugin* area = ObjRecord<pcplugin>(record);
    VRefPtr<VDataSource> own =
        AdoptRef(area->dataSource.IsEmpty() ? CreateDataSource() : _MakeVariable(area->dataSource, false, 0));
    if (own) {
        SetDataSource(own.Get());
        int16_t length = 0;
        // A variable that already holds a value keeps it; just an undefined one gets the initial
        // empty text.
        if (own->GetValueKind(length) == CV_Undefined)
            InitializeUndefinedValue(own.Get());
    }
    // Preference 4 is the context menu, the same number EnableContextMenu sets.
    GetViewer()->SetPreferences(4, area->contextMenu != 0);
    GetViewer()->SetPreferences(101, false);
}

void VWebDocument::ViewRectChangedInMainTask(const VRect& inOld, const VRect& inNew)
{
    // Held while the owner is told, so that it cannot go meanwhile.
    std::lock_guard<std::mutex> lock(fLock);
    if (fOwner != nullptr)
        fOwner->_DoViewRectChanged(inOld, inNew);
}

void VMessage_MacViewRectChanged::DoExecute()
{
    if (fDocument)
        fDocument->ViewRectChangedInMainTask(fOld, fNew);
}

void VFormObject_WebView::DoPageOpened(int32_t inPage)
{
    (void)inPage;
    CWebViewerBase* viewer = fViewerReady ? GetViewer() : nullptr;
    if (viewer == nullptr)
        return;
    // The viewer's frame takes the area's place in the window.
    if (saisierec* entry = GetZ())
        viewer->SetFrameWindow(entry->GetWindow());
    viewer->SetFrameRect(GetViewRect(), false);
    viewer->PageOpened();
    // DoPageClosed hides the frame whatever the state of the object; on opening, IsHidden decides.
    DoSetHidden(IsHidden());
}

void VFormObject_WebView::AfterFormResized()
{
    if (CWebViewerBase* viewer = fViewerReady ? GetViewer() : nullptr)
        viewer->AfterFormResized();
}

void VFormObject_WebView::DoPageClosed(int32_t inPage)
{
    (void)inPage;
    if (CWebViewerBase* viewer = fViewerReady ? GetViewer() : nullptr)
        viewer->PageClosed();
    DoSetHidden(true);
}

// The frame is moved on the main task. From another task the change is posted as a message holding
// the document and not the object, because the object may be gone when the message runs; the
// document then checks its owner under the lock. Without a document or a main task the change is
// applied directly.
void VFormObject_WebView::DoViewRectChanged(const VRect& inOld, const VRect& inNew, int32_t inReason)
{
    (void)inReason;
    VTask* current = VTask::GetCurrent();
    if (current == nullptr || current->IsMain() || !fDocument) {
        _DoViewRectChanged(inOld, inNew);
        return;
    }
    VTask* main = VTask::GetMain();
    if (main == nullptr) {
        _DoViewRectChanged(inOld, inNew);
        return;
    }
    VRefPtr<VMessage_MacViewRectChanged> message =
        AdoptRef(new VMessage_MacViewRectChanged(fDocument.Get(), inOld, inNew));
    (void)message->PostTo(main);
}

void VFormObject_WebView::_DoViewRectChanged(const VRect& inOld, const VRect& inNew)
{
    (void)inOld;
    // A change on a page that is not open can be ignored, since DoPageOpened sets the frame from
    // the current view rectangle.
    if (!IsPageOpened())
        return;
    if (CWebViewerBase* viewer = fViewerReady ? GetViewer() : nullptr)
        viewer->SetFrameRect(inNew, true);
}

bool VFormObject_WebView::DoTakeFocus()
{
    if (CWebViewerBase* viewer = fViewerReady ? GetViewer() : nullptr)
        viewer->FrameTakeFocus();
    return VFormObject_CPlugin::DoTakeFocus();
}

bool VFormObject_WebView::DoLoseFocus(bool inValidate)
{
    // When the base class refuses to give up the focus, the viewer keeps the keyboard too, so the
    // two do not disagree.
    if (!VFormObject_CPlugin::DoLoseFocus(inValidate))
        return false;
    if (CWebViewerBase* viewer = fViewerReady ? GetViewer() : nullptr)
        viewer->FrameReleaseFocus();
    return true;
}

void VFormObject_WebView::DoActivate(bool inActive, bool inFlag)
{
    CWebViewerBase* viewer = fViewerReady ? GetViewer() : nullptr;
    if (viewer == nullptr)
        return;
    saisierec* entry = GetZ();
    if (entry != nullptr)
        entry->Reaffecte();
    // An area that is not the focused object must not take the keyboard when its window becomes
    // active.
    if (inFlag || !IsFocused())
        return;
    if (inActive)
        viewer->FrameTakeFocus();
    else if (viewer->FrameHasFocus())
        viewer->FrameReleaseFocus();
}

void VFormObject_WebView::DoMouseDown(const VPoint& inLocal)
{
    CWebViewerBase* viewer = fViewerReady ? GetViewer() : nullptr;
    if (viewer == nullptr)
        return;
    viewer->FrameMouseDown(inLocal);
    // Paired with ReleaseCapture in DoMouseUp.
    if (saisierec* entry = GetZ())
        entry->SetCapture(this);
}

void VFormObject_WebView::DoMouseUp(const VPoint& inLocal)
{
    if (CWebViewerBase* viewer = fViewerReady ? GetViewer() : nullptr)
        viewer->FrameMouseUp(inLocal);
    ReleaseCapture();
    Inval(false, false);
    if (saisierec* entry = GetZ())
        entry->Reaffecte();
}

// Loads the URL when the stamp of its source differs from the last one seen. If stamp 5 was seen
// and the form's assignment makes it 6, the URL is loaded; if the area then writes its own address
// and the stamp becomes 7, _UpdateURLDataSource records 7 and the next pass loads nothing. True
// means that a change was taken up.
bool VFormObject_WebView::DoSynchronize(bool inPending)
{
    (void)inPending;
    CWebViewerBase* viewer = GetWebAreaView();
    if (viewer == nullptr || !fURLSource)
        return false;
    const uint32_t stamp = fURLSource->GetStamp();
    if (stamp == fURLStamp)
        return false;
    // Recorded before the load, so that a rejected URL is reported once and not at each pass. An
    // empty text also counts as seen: the page shown stays.
    fURLStamp = stamp;
    VString text;
    (void)fURLSource->GetString(text);
    if (!text.IsEmpty()) {
        if (CheckAndNormalizeURL(text, true, false, false)) {
            viewer->PrepareLoad(text.ToStdString(), fLoadFlag);
            viewer->LoadURL(text.ToStdString());
        } else {
            const std::string url = text.ToStdString();
            // A rejected URL takes the same queue as a failure of the engine, so the form gets its
            // error event at a later Idle, with code 400 for LastWebError.
            fDocument->DidFailLoad(&url, "bad request", 400);
        }
    }
    RequestInval();
    return true;
}

// Until the first synchronisation fURLStamp is 0: the URL is then just prepared and written to the
// source, and DoSynchronize starts the load with the flag kept here. Afterwards the load starts at
// once.
void VFormObject_WebView::LoadURL(const std::string& inURL, bool inFlag)
{
    CWebViewerBase* viewer = GetWebAreaView();
    if (viewer == nullptr)
        return;
    viewer->PrepareLoad(inURL, inFlag);
    if (fURLStamp != 0)
        viewer->LoadURL(inURL);
    fLoadFlag = inFlag;
    if (fURLSource) {
        VString text;
        text.FromStdString(inURL);
        (void)fURLSource->SetString(text);
        // Takes the stamp of the area's own write, otherwise DoSynchronize would load the same URL
        // a second time.
        if (fURLStamp != 0)
            fURLStamp = fURLSource->GetStamp();
    }
}

void VFormObject_WebView::_UpdateURLDataSource()
{
    CWebViewerBase* viewer = GetWebAreaView();
    if (viewer == nullptr || !fURLSource)
        return;
    VString shown, current;
    shown.FromStdString(viewer->CurrentURL());
    (void)fURLSource->GetString(current);
    // Writes only a differing address, so an unchanged one does not count as a change of the
    // variable. The stamp is taken in both cases.
    if (!shown.EqualToStringRaw(current))
        (void)fURLSource->SetString(shown);
    RequestInval();
    fURLStamp = fURLSource->GetStamp();
}

void VFormObject_WebView::SetContent(const std::string& inHTML, const std::string& inBaseURL)
{
    if (CWebViewerBase* viewer = GetWebAreaView()) {
        viewer->SetContent(inHTML, inBaseURL);
        // Marks the URL in the source as seen; otherwise a pending change of it would replace this
        // content at the next synchronisation.
        if (fURLSource)
            fURLStamp = fURLSource->GetStamp();
    }
}

void VFormObject_WebView::GoBack()
{
    if (CWebViewerBase* viewer = GetWebAreaView())
        viewer->GoBack();
}

void VFormObject_WebView::GoForward()
{
    if (CWebViewerBase* viewer = GetWebAreaView())
        viewer->GoForward();
}

void VFormObject_WebView::StopLoading()
{
    if (CWebViewerBase* viewer = GetWebAreaView())
        viewer->StopLoading();
}

void VFormObject_WebView::Reload()
{
    if (CWebViewerBase* viewer = GetWebAreaView())
        viewer->Reload();
}

bool VFormObject_WebView::CanGoBack() const
{
    CWebViewerBase* viewer = fViewerReady ? GetViewer() : nullptr;
    return viewer != nullptr && viewer->CanGoBack();
}

bool VFormObject_WebView::CanGoForward() const
{
    CWebViewerBase* viewer = fViewerReady ? GetViewer() : nullptr;
    return viewer != nullptr && viewer->CanGoForward();
}

void VFormObject_WebView::LastWebError(std::string& outURL, std::string& outMessage, int32_t* outCode) const
{
    int32_t code = 0;
    outURL.clear();
    outMessage.clear();
    // While a loading error is being served, its own data answers, since the viewer may have gone
    // on to another load by then. At other times the viewer's last error is given.
    if (fCurrentEvent && fCurrentEvent->fNumber == kWebEvent_URLLoadingError) {
        outURL = fCurrentEvent->fURL;
        outMessage = fCurrentEvent->fErrorMessage;
        code = fCurrentEvent->fErrorCode;
    } else if (CWebViewerBase* viewer = fViewerReady ? GetViewer() : nullptr) {
        viewer->LastWebError(outURL, outMessage, code);
    }
    if (outCode != nullptr)
        *outCode = code;
}

std::string VFormObject_WebView::LastBlockedURL() const
{
    // The range test depends on the numbering of the events: those that carry a blocked or
    // filtered URL must stay between these two.
    if (fCurrentEvent && fCurrentEvent->fNumber >= kWebEvent_URLFiltering &&
        fCurrentEvent->fNumber <= kWebEvent_WindowOpeningDenied)
        return fCurrentEvent->fURL;
    CWebViewerBase* viewer = fViewerReady ? GetViewer() : nullptr;
    return viewer != nullptr ? viewer->LastBlockedURL() : std::string();
}

void VFormObject_WebView::SetPreferences(int32_t inID, bool inValue)
{
    if (CWebViewerBase* viewer = GetWebAreaView()) {
        viewer->SetPreferences(inID, inValue);
        // Preference 103 also decides who serves the edit actions: with it on, DoCut and its
        // siblings pass to the base class; with it off they return false.
        if (inID == 103 && fDocument)
            fDocument->SetEditCommands(inValue);
    }
}

bool VFormObject_WebView::GetPreferences(int32_t inID) const
{
    CWebViewerBase* viewer = fViewerReady ? GetViewer() : nullptr;
    return viewer != nullptr && viewer->GetPreferences(inID);
}

void VFormObject_WebView::EnableContextMenu(bool inOn)
{
    // The record is kept in step because DoFormLoaded and RetainJSONDescription read the setting
    // from there.
    if (obj** record = GetRecord(); record != nullptr && *record != nullptr)
        ObjRecord<pcplugin>(record)->contextMenu = inOn ? 1 : 0;
    SetPreferences(4, inOn);
}

void VFormObject_WebView::Idle()
{
    if (!fDocument)
        return;
    saisierec* entry = GetZ();
    // Enter and leave are counted on the form's entry, so that with nested or several areas the
    // refresh below waits until the count is back to 0.
    if (entry != nullptr)
        entry->EnterWebEvents();
    bool processed = false;
    while (VWebViewEvent* next = fDocument->RetainNextEvent()) {
        // Held during Process, so that LastWebError and LastBlockedURL, called from the form's
        // method, answer for the event being served.
        fCurrentEvent = AdoptRef(next);
        next->Process(this);
        fCurrentEvent = nullptr;
        processed = true;
    }
    // What the events' methods changed is shown once all were served.
    if (entry != nullptr && entry->LeaveWebEvents() == 0 && processed)
        entry->Reaffecte();
}

void VFormObject_WebView::EngineTookFocus()
{
    // A report the form has overtaken since (its focus moved on, the
    // frame gave the keyboard up) moves nothing.
    CWebViewerBase* viewer = GetWebAreaView();
    // A report caused by the form's own DoTakeFocus finds the object already focused and ends
    // here, which keeps the two from answering each other.
    if (!fUseIntegratedEngine || IsFocused() || viewer == nullptr || !viewer->FrameHasFocus())
        return;
    if (saisierec* entry = GetZ())
        (void)entry->GotoObject(this, kFocusMode_Click);
}

// Serves no method itself. False sends the call on to the project methods; true would end it with
// outResult as the answer.
bool VFormObject_WebView::ProcessCallJSBridge(const VString& inMethod, VJSONArray* inParameters, VJSONValue& outResult)
{
    (void)inMethod;
    (void)inParameters;
    (void)outResult;
    return false;
}

void VFormObject_WebView::OnWebViewEvent(int32_t inNumber, VWebViewEvent* inEvent)
{
    // Number 0 stands for no form event, so no method is called.
    if (inNumber == 0)
        return;
    // Scales the engine's fraction to percent: 0.42 becomes 42. This and the URL update below come
    // before CallCycle, so that the form's method reads the new values.
    if (inNumber == kWebEvent_URLResourceLoading && fProgressSource) {
        (void)fProgressSource->SetReal(inEvent->fProgress * 100);
        RequestInval();
    }
    if (inNumber == kWebEvent_BeginURLLoading)
        _UpdateURLDataSource();
    (void)CallCycle(inNumber);
}

bool VFormObject_WebView::DoUndo()
{
    // With the edit commands off, false tells the caller that the object did not serve the action;
    // the other edit methods below follow the same rule.
    return fDocument && fDocument->GetEditCommands() && VFormObject_CPlugin::DoUndo();
}
bool VFormObject_WebView::DoRedo()
{
    return fDocument && fDocument->GetEditCommands() && VFormObject_CPlugin::DoRedo();
}
bool VFormObject_WebView::DoCut() { return fDocument && fDocument->GetEditCommands() && VFormObject_CPlugin::DoCut(); }
bool VFormObject_WebView::DoCopy()
{
    return fDocument && fDocument->GetEditCommands() && VFormObject_CPlugin::DoCopy();
}
bool VFormObject_WebView::DoPaste()
{
    return fDocument && fDocument->GetEditCommands() && VFormObject_CPlugin::DoPaste();
}
bool VFormObject_WebView::DoClear()
{
    return fDocument && fDocument->GetEditCommands() && VFormObject_CPlugin::DoClear();
}
bool VFormObject_WebView::DoSelectAll()
{
    return fDocument && fDocument->GetEditCommands() && VFormObject_CPlugin::DoSelectAll();
}

bool VFormObject_WebView::IAH_InvokeAction(const VString& inAction)
{
    // The editing actions first: the area's own (through the viewer) while
    // it serves them, none otherwise (the page serves them itself).
    if (VFormObject_CPlugin::IAH_InvokeAction(inAction))
        return true;
    if (IsAction(inAction, "openBackURL"))
        GoBack();
    else if (IsAction(inAction, "openForwardURL"))
        GoForward();
    else if (IsAction(inAction, "stopLoadingURL"))
        StopLoading();
    else if (IsAction(inAction, "refreshCurrentURL"))
        Reload();
    else
        return false;
    // True says that the action was recognised, not that the viewer had a page to go to.
    return true;
}

void VFormObject_WebView::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioActions)
{
    if (!IsFocused())
        return;
    const bool own = fDocument && fDocument->GetEditCommands();
    if (own)
        VFormObject_CPlugin::IAH_GetActionsStatus(ioActions);
    CWebViewerBase* viewer = GetWebAreaView();
    for (auto it = ioActions.Begin(); it != ioActions.End(); ++it) {
        const VString& action = it->second.Action();
        // Here the page handles editing itself and its state is not known to the object, so these
        // actions are simply enabled.
        if (!own) {
            for (const char* name : {"cut", "copy", "paste", "selectAll", "clear", "undo", "redo"})
                if (IsAction(action, name))
                    it->second.State().SetEnabled(true);
        }
        // The navigation actions follow the viewer's state: back and forward need a page to go to,
        // and stopping needs a load in progress.
        if (IsAction(action, "openBackURL"))
            it->second.State().SetEnabled(CanGoBack());
        else if (IsAction(action, "openForwardURL"))
            it->second.State().SetEnabled(CanGoForward());
        else if (IsAction(action, "stopLoadingURL"))
            it->second.State().SetEnabled(viewer != nullptr && viewer->IsLoading());
        else if (IsAction(action, "refreshCurrentURL"))
            it->second.SetState(V8ZUIState());
    }
}

// The caller owns the returned object. Without a record the context menu reads "none" and both
// source names are empty.
VJSONObject* VFormObject_WebView::RetainJSONDescription() const
{
    VJSONObject* description = RetainBaseJSONDescription();
    obj** record = GetRecord();
    const pcplugin* area = record != nullptr && *record != nullptr ? ObjRecord<pcplugin>(record) : nullptr;
    auto text = [](const char* inText) { return VJSONValue(VString(inText)); };
    (void)description->SetProperty(VString("webEngine"), text(fUseIntegratedEngine ? "embedded" : "system"));
    (void)description->SetProperty(VString("methodsAccessibility"), text(fAllowMethodAccess ? "all" : "none"));
    (void)description->SetProperty(VString("contextMenu"),
                                   text(area != nullptr && area->contextMenu != 0 ? "automatic" : "none"));
    (void)description->SetProperty(VString("urlSource"), VJSONValue(_BagString("url")));
    (void)description->SetProperty(VString("progressSource"), VJSONValue(_BagString("progression")));
    return description;
}

VFormObject_runtime* VFormObject_WebView::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    auto* copy = new VFormObject_WebView(GetFormContext(), inRecord, GetPage(), GetDefinition());
    // With stamp 0 the copy has seen no URL yet, so its first synchronisation loads the page into
    // its own viewer.
    copy->fURLStamp = 0;
    if (ioParams.fDataSource)
        copy->SetDataSource(ioParams.fDataSource.Get());
    // The copy of a loaded area is loaded at once, with a viewer and document of its own;
    // otherwise it waits for its own form load.
    if (fViewerReady)
        copy->DoFormLoaded(false);
    return copy;
}
