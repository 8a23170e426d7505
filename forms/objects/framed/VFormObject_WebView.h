// The web area of a running form: a plug-in area whose viewer shows web
// pages. It binds three variables of the form's process (the URL, kept in
// step with the page shown; the loading progress in percent; the area's
// own), loads the URL variable's page when that variable changes, turns
// the viewer's reports into form events of the object in the form's own
// process, serves the standard history actions, and carries the script
// bridge through which page scripts call project methods.
// VWebDocument is the viewer's callback: it queues the reports, from any
// task, under its lock; the object takes them out at its idle step.
// Thread rule: the object on the process that runs its form; the
// document's callbacks from any task.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/framed/detail/VFormObject_CPlugin.h"
#include "platform/core/VJSONValue.h"
#include "platform/ipc/VMessage.h"
#include "platform/core/VRefPtr.h"

class VFormObject_WebView;

// Web area form events.
enum : int32_t {
    kWebEvent_BeginURLLoading = 47,
    kWebEvent_URLResourceLoading = 48,
    kWebEvent_EndURLLoading = 49,
    kWebEvent_URLLoadingError = 50,
    kWebEvent_URLFiltering = 51,
    kWebEvent_OpenExternalLink = 52,
    kWebEvent_WindowOpeningDenied = 53,
};

// One report of the viewer: the form event (0 for a bridge call) and its
// data.
class VWebViewEvent : public ovak::VObject, public ovak::IRefCountable {
public:
    explicit VWebViewEvent(int32_t inNumber) : fNumber(inNumber) {}
    virtual void Process(VFormObject_WebView* inObject);

    int32_t fNumber;
    double fProgress = 0;
    std::string fURL;
    bool fHasURL = false;
    int32_t fErrorCode = 0;
    std::string fErrorMessage;
};

// A page script's call of a project method.
class VWebViewEvent_CallJSBridge : public VWebViewEvent {
public:
    VWebViewEvent_CallJSBridge(const ovak::VJSONValue& inMessage, VWebViewJSBridgeCallback* inCallback)
        : VWebViewEvent(0), fMessage(inMessage), fCallback(inCallback)
    {}
    // Runs the method named by the message with its parameters and gives
    // the callback the result (undefined unless the method ran and
    // returned a value).
    void Process(VFormObject_WebView* inObject) override;

    ovak::VJSONValue fMessage;
    VWebViewJSBridgeCallback* fCallback;
};

// The engine took the keyboard focus by itself (a click in the page): the
// form's focus follows, in the form's own process.
class VWebViewEvent_TookFocus : public VWebViewEvent {
public:
    VWebViewEvent_TookFocus() : VWebViewEvent(0) {}
    void Process(VFormObject_WebView* inObject) override;
};

class VWebDocument : public ovak::VObject, public ovak::IRefCountable, public CWebViewCallback {
public:
    // inProcess: the number of the form's process, woken when a bridge call
    // is queued from the main task (0: none).
    VWebDocument(CWebViewerBase* inViewer, VFormObject_WebView* inOwner, int32_t inProcess)
        : fViewer(inViewer), fOwner(inOwner), fProcess(inProcess)
    {}
    ~VWebDocument() override;

    void WillSendRequest(std::string& ioURL, bool* outRedirected) override;
    void WillLoadURL() override;
    void DidLoadURL() override;
    void DidLoadResource(double inProgress) override;
    void DidFailLoad(const std::string* inURL, const std::string& inMessage, int inCode) override;
    void DidFilterURL(const std::string* inURL) override;
    void DidOpenExternalLink(const std::string* inURL) override;
    void DidBlockWindow(const std::string* inURL) override;
    // Queued, and the form's process woken from the main task, like a
    // bridge call.
    void DidTakeFocus() override;
    bool IsTabulonArea() override { return false; }
    bool IsJSBridgeEnabled() override;
    // Queues the call; a call from a page whose origin may not call the
    // bridge is refused (logged) and answered undefined at once.
    void DoCallJSBridge(const ovak::VJSONValue& inMessage, VWebViewJSBridgeCallback* inCallback) override;

    // The oldest queued event (retained), null when none.
    VWebViewEvent* RetainNextEvent();
    bool GetEditCommands() const { return fEditCommands; }
    void SetEditCommands(bool inOn) { fEditCommands = inOn; }
    // The object is going: reports after this are dropped.
    void Detach();
    // Gives the owner, if it is still there, its new view rectangle (in the
    // main task, for a change made in another task).
    void ViewRectChangedInMainTask(const ovak::VRect& inOld, const ovak::VRect& inNew);

private:
    void _Push(VWebViewEvent* inEvent);   // takes the caller's count
    void _WakeFromMainTask();

    CWebViewerBase* fViewer;
    VFormObject_WebView* fOwner;
    std::mutex fLock;
    std::deque<ovak::VRefPtr<VWebViewEvent>> fQueue;
    int32_t fProcess;
    bool fEditCommands = true;
};

// A web area's view rectangle changed in a task other than the main one:
// the main task gives the viewer's frame the new rectangle.
class VMessage_MacViewRectChanged : public ovak::VMessage {
public:
    VMessage_MacViewRectChanged(VWebDocument* inDocument, const ovak::VRect& inOld, const ovak::VRect& inNew)
        : fDocument(inDocument), fOld(inOld), fNew(inNew)
    {}

protected:
    void DoExecute() override;

private:
    ovak::VRefPtr<VWebDocument> fDocument;
    ovak::VRect fOld;
    ovak::VRect fNew;
};

class VFormObject_WebView : public VFormObject_CPlugin {
public:
    VFormObject_WebView(VFormContext* inContext, obj** inRecord, int16_t inPage,
                        const ovak::VJSONObject* inDefinition = nullptr);
    ~VFormObject_WebView() override;
    static VFormObject_runtime* Instantiate(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                            const ovak::VJSONObject* inDefinition);

    int32_t GetUserType() const override { return 40; }
    CWebViewerBase* GetWebAreaView() override { return fViewerReady ? GetViewer() : nullptr; }
    void GetWebAreaLastError(std::string& outURL, std::string& outMessage, int32_t& outCode) override
    {
        LastWebError(outURL, outMessage, &outCode);
    }
    std::string GetWebAreaLastBlockedURL() override { return LastBlockedURL(); }
    void LoadWebAreaURL(const std::string& inURL) override { LoadURL(inURL, fLoadFlag); }
    void SetWebAreaContent(const std::string& inHTML, const std::string& inBaseURL) override
    {
        SetContent(inHTML, inBaseURL);
    }
    bool UsesIntegratedEngine() const { return fUseIntegratedEngine; }
    bool IsMethodAccessAllowed() const { return fAllowMethodAccess; }
    bool IsViewerReady() const { return fViewerReady; }
    VWebDocument* GetDocument() const { return fDocument.Get(); }

    // Completes and checks a typed URL (see CWebViewerBase).
    static bool CheckAndNormalizeURL(ovak::VString& ioURL, bool inEncoded, bool inTryLocalFile, bool inValidate);

    void GoBack();
    void GoForward();
    void StopLoading();
    void Reload();
    bool CanGoBack() const;
    bool CanGoForward() const;
    // Loads at the next synchronisation before the first one, else at once;
    // the URL variable receives the URL.
    void LoadURL(const std::string& inURL, bool inFlag);
    void SetContent(const std::string& inHTML, const std::string& inBaseURL);
    // During an event 50 its data, otherwise the viewer's last error.
    void LastWebError(std::string& outURL, std::string& outMessage, int32_t* outCode) const;
    // During an event 51, 52 or 53 its URL, otherwise the viewer's last
    // blocked URL.
    std::string LastBlockedURL() const;
    void SetPreferences(int32_t inID, bool inValue);
    bool GetPreferences(int32_t inID) const;
    void EnableContextMenu(bool inOn);

    // The idle step: the queued events, oldest first, in this process.
    void Idle();
    // A click in the area goes to the viewer's frame at the form-local
    // point; the area holds the mouse until the release, which marks the
    // form for redrawing and synchronising.
    void DoMouseDown(const ovak::VPoint& inLocal) override;
    void DoMouseUp(const ovak::VPoint& inLocal) override;
    // The window (in)activated: the viewer's frame takes the keyboard
    // focus back, or gives it up, when the area holds the form's focus.
    void DoActivate(bool inActive, bool inFlag) override;
    // A derived area serves a bridge call itself: false here.
    virtual bool ProcessCallJSBridge(const ovak::VString& inMethod, ovak::VJSONArray* inParameters,
                                     ovak::VJSONValue& outResult);
    virtual void OnWebViewEvent(int32_t inNumber, VWebViewEvent* inEvent);

    // The editing actions: the area's own while preference 103 is on,
    // otherwise the web view's (false here).
    bool DoUndo() override;
    bool DoRedo() override;
    bool DoCut() override;
    bool DoCopy() override;
    bool DoPaste() override;
    bool DoClear() override;
    bool DoSelectAll() override;

    bool IAH_InvokeAction(const ovak::VString& inAction) override;
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioActions) override;

    // The description every object gives (its definition and current
    // state) plus the web area's own keys; the language's description of
    // the object.
    virtual ovak::VJSONObject* RetainJSONDescription() const;
    ovak::VJSONObject* RetainOwnJSONDescription() const override { return RetainJSONDescription(); }
    // The engine took the keyboard focus: with the integrated engine, an
    // area without the form's focus takes it as a click gives it.
    void EngineTookFocus();
    // The viewer is told that the form was laid out again.
    void AfterFormResized() override;

protected:
    void DoFormLoaded(bool inReloading) override;
    void DoPageOpened(int32_t inPage) override;
    void DoPageClosed(int32_t inPage) override;
    void DoViewRectChanged(const ovak::VRect& inOld, const ovak::VRect& inNew, int32_t inReason) override;
    bool DoSynchronize(bool inPending) override;
    // The viewer's frame takes the keyboard focus with the area, and gives
    // it up with it.
    bool DoTakeFocus() override;
    bool DoLoseFocus(bool inValidate) override;
    // A click (or the viewer itself) gives a web area with a viewer the
    // focus; opening the form and Tab pass it by.
    bool DoIsFocusable(int32_t inMode) const override { return fViewerReady && inMode == kFocusMode_Click; }
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;
    virtual VDataSource* CreateDataSource();
    // The area's own variable is undefined when the form loads: an empty
    // text here.
    virtual void InitializeUndefinedValue(VDataSource* ioSource);
    // A derived area that fixes the engine and the bridge whatever its
    // record says.
    void ForceWebSettings(bool inIntegratedEngine, bool inMethodAccess)
    {
        fUseIntegratedEngine = inIntegratedEngine;
        fAllowMethodAccess = inMethodAccess;
    }
    // While the page is open the viewer's frame takes the new rectangle.
    virtual void _DoViewRectChanged(const ovak::VRect& inOld, const ovak::VRect& inNew);
    friend class VWebDocument;

private:
    VDataSource* _MakeVariable(const ovak::VString& inName, bool inInterprocessAllowed, uint8_t inKind);
    void _UpdateURLDataSource();
    ovak::VString _BagString(const char* inKey) const;

    bool fUseIntegratedEngine = false;
    bool fAllowMethodAccess = true;
    ovak::VRefPtr<VWebDocument> fDocument;
    ovak::VRefPtr<VWebViewEvent> fCurrentEvent;
    ovak::VRefPtr<VDataSource> fURLSource;
    ovak::VRefPtr<VDataSource> fProgressSource;
    uint32_t fURLStamp = 0;
    bool fLoadFlag = true;
    bool fViewerReady = true;
};
