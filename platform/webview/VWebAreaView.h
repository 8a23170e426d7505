// The web viewer of a web area (CWebViewerBase): what the web area object
// and the web area commands ask of it (loading, history, filters, content,
// text size, preferences, JavaScript), and the callback (CWebViewCallback)
// through which it reports loads, errors, filtered URLs and the page
// scripts' bridge messages. A form object that is a web area answers
// VFormObject::GetWebAreaView with its viewer.
// CreateViewer is the one place that chooses the viewer: on a display (the
// windows shown by GTK) a WebKitGTK web view (gtk/VWebKitView.h) serves
// both kinds, "webv" and "webc" (the integrated engine); headless runs
// keep VHeadlessWebView.
// VHeadlessWebView is the stand-in viewer: it loads file: URLs from disk and http(s): URLs with libcurl, keeps
// their history, applies the URL filters and reports through the callback,
// but renders nothing and runs no page script (JavaScript answers
// undefined, or what a test gave it beforehand); bridge messages reach it
// through PostBridgeMessage.
// Thread rule: a viewer belongs to the process that shows its form; its
// callback may be called from any task (the web area queues the reports).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VJSONValue.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/VWindow.h"
#include "platform/network/VProxyManager.h"

namespace ovak {
class VKeyEvent;
class VScrap;
class VString;
class VUUID;
}   // namespace ovak

struct VURLHistoryItem {
    std::string fURL;
    std::string fTitle;
};

// Receives the result of one bridge call (undefined when nothing ran).
class VWebViewJSBridgeCallback {
public:
    virtual ~VWebViewJSBridgeCallback() = default;
    virtual void DoCallback(const ovak::VJSONValue& inResult) = 0;
};

// What a viewer reports to the web area that shows it; URLs may be null.
class CWebViewCallback {
public:
    virtual ~CWebViewCallback() = default;
    virtual void WillSendRequest(std::string& ioURL, bool* outRedirected) = 0;
    virtual void WillLoadURL() = 0;
    virtual void DidLoadURL() = 0;
    virtual void DidLoadResource(double inProgress) = 0;
    virtual void DidFailLoad(const std::string* inURL, const std::string& inMessage, int inCode) = 0;
    virtual void DidFilterURL(const std::string* inURL) = 0;
    virtual void DidOpenExternalLink(const std::string* inURL) = 0;
    virtual void DidBlockWindow(const std::string* inURL) = 0;
    virtual void DidTakeFocus() = 0;
    virtual bool IsTabulonArea() = 0;
    virtual bool IsJSBridgeEnabled() = 0;
    virtual void DoCallJSBridge(const ovak::VJSONValue& inMessage, VWebViewJSBridgeCallback* inCallback) = 0;
};

// The most bytes of one bridge message and the most parameters it may pass.
constexpr size_t kWebBridgeMaxMessageBytes = 1024 * 1024;
constexpr size_t kWebBridgeMaxParameters = 256;

class CWebViewerBase {
public:
    virtual ~CWebViewerBase() = default;

    // The callback that receives the viewer's reports (not owned; null:
    // none).
    virtual void SetCallback(CWebViewCallback* inCallback) { (void)inCallback; }
    // False for a viewer that cannot show pages on this machine.
    virtual bool IsUsable() const { return true; }
    // The first of the two load operations of a web area: told the URL and
    // the load flag before any load.
    virtual void PrepareLoad(const std::string& inURL, bool inFlag)
    {
        (void)inURL;
        (void)inFlag;
    }
    virtual bool IsLoading() const { return false; }
    // Whether a bridge message of the page shown may be served: a page from
    // a file: URL, content the area set itself, or a URL that a URL filter
    // explicitly allows.
    virtual bool IsBridgeOriginAllowed() const { return false; }
    // The window the viewer's frame shows in, given before its page opens.
    virtual void SetFrameWindow(const ovak::VWindow& inWindow) { (void)inWindow; }
    // The viewer's frame in the window (form-local rectangle): the web area
    // gives it when its page opens and whenever its rectangle changes;
    // inRedraw asks the frame to repaint. Closing the page detaches it.
    virtual void SetFrameRect(const ovak::VRect& inRect, bool inRedraw)
    {
        (void)inRect;
        (void)inRedraw;
    }
    virtual void PageOpened() {}
    virtual void PageClosed() {}
    // The form showing the viewer was laid out again after a new size.
    virtual void AfterFormResized() {}
    // The proxies the viewer's loads go through (the system's settings,
    // given by the web area when it loads).
    virtual void SetProxyInfos(const ovak::VProxyInfos& inInfos) { (void)inInfos; }
    // The viewer's frame and the keyboard focus, and the clicks the web
    // area passes on to it (form-local points).
    virtual void FrameTakeFocus() {}
    virtual void FrameReleaseFocus() {}
    virtual bool FrameHasFocus() const { return false; }
    virtual void FrameMouseDown(const ovak::VPoint& inLocal) { (void)inLocal; }
    virtual void FrameMouseUp(const ovak::VPoint& inLocal) { (void)inLocal; }

    // What a component area asks of its viewer beyond the web area's
    // needs. Whether the viewer has a frame at all (an area whose viewer
    // has none places nothing and passes no input on).
    virtual bool HasFrame() const { return true; }
    virtual void SetFrameHidden(bool inHidden) { (void)inHidden; }
    // The mouse moving over the frame, the wheel over it (true when it
    // took it), and a key for the frame's focused view (true when handled;
    // the form takes the keys its frame leaves).
    virtual void FrameMouseMoved(const ovak::VPoint& inLocal) { (void)inLocal; }
    virtual bool FrameScrollWheel(const ovak::VPoint& inLocal, double inDeltaX, double inDeltaY)
    {
        (void)inLocal;
        (void)inDeltaX;
        (void)inDeltaY;
        return false;
    }
    virtual bool FrameKey(const ovak::VKeyEvent& inEvent)
    {
        (void)inEvent;
        return false;
    }
    // Brings the frame up to date; false when it must be drawn again.
    virtual bool Synchronize(bool inRedraw)
    {
        (void)inRedraw;
        return true;
    }
    // The editing actions, cut, copy and paste through the given pasteboard.
    virtual void Undo() {}
    virtual void Redo() {}
    virtual void Cut(ovak::VScrap& ioScrap) { (void)ioScrap; }
    virtual void Copy(ovak::VScrap& ioScrap) { (void)ioScrap; }
    virtual void Paste(const ovak::VScrap& inScrap) { (void)inScrap; }
    virtual void SelectAll() {}
    virtual void Clear() {}
    // The states of the seven editing actions, one byte each (1 enabled),
    // in the order cut, copy, paste, select all, clear, undo, redo.
    virtual void GetActionStates(uint8_t outStates[7]) const
    {
        for (int i = 0; i < 7; ++i)
            outStates[i] = 0;
    }
    // The tip at a point of the frame (relative to its top-left corner):
    // its text (empty: none) and the rectangle it is about.
    virtual void GetTipAt(const ovak::VPoint& inLocal, std::string& outText, ovak::VRect& outRect) const
    {
        (void)inLocal;
        outText.clear();
        outRect = ovak::VRect{};
    }
    // An application command; true when the viewer handled it.
    virtual bool ProcessCommand(uint32_t inCommand, int32_t inParam1, int32_t inParam2)
    {
        (void)inCommand;
        (void)inParam1;
        (void)inParam2;
        return false;
    }
    // Viewer kinds present on this machine ("webv"; "webc", the integrated
    // engine, on a display, or headless once its component is declared
    // present, when the stand-in viewer serves it) and a new viewer of a
    // kind (owned by the caller; null for a kind not present).
    static bool IsViewerKindAvailable(const std::string& inKind);
    static CWebViewerBase* CreateViewer(const std::string& inKind);

    // The URL filters: the last pattern that matches the URL decides ("*"
    // and "@" are wildcards); a URL none matches is allowed, unless it
    // must be allowed explicitly.
    static bool IsURLAllowedByFilters(const std::string& inURL, const std::vector<std::string>& inFilters,
                                      const std::vector<bool>& inAllow);
    static bool IsURLExplicitlyAllowed(const std::string& inURL, const std::vector<std::string>& inFilters,
                                       const std::vector<bool>& inAllow);
    // Reads a bridge message a page posted (its JSON text): false for a
    // text over kWebBridgeMaxMessageBytes, one that is not a JSON object,
    // or no callback or one that refuses the bridge.
    static bool ReadBridgeMessage(const std::string& inText, CWebViewCallback* inCallback,
                                  ovak::VJSONValue& outMessage);

    // Completes a URL typed by a user or a method before it is loaded:
    // two backslashes, a server and a share become a file URL, "www." and "mail." host
    // names get "http://" (false when no dot follows their first part);
    // with inTryLocalFile or inValidate a URL with a scheme gets a path, and
    // with inTryLocalFile the path of an existing file becomes its file URL
    // ("javascript:", "data:", "mailto:" and "about:" are never paths); with
    // inValidate a text with a scheme must be a well-formed URL. inEncoded:
    // the text is percent-encoded (and file URLs are made so).
    static bool CheckAndNormalizeURL(std::string& ioURL, bool inEncoded, bool inTryLocalFile, bool inValidate);

    virtual void LoadURL(const std::string& inURL) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Reload() = 0;
    virtual void StopLoading() = 0;
    virtual std::string CurrentURL() const = 0;
    virtual std::string LastBlockedURL() const = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    virtual void ExecuteJavaScript(const std::string& inCode, ovak::VJSONValue& outResult) = 0;
    virtual void ExecuteJavaScriptFunction(const std::string& inName, const std::vector<ovak::VJSONValue>& inArguments,
                                           ovak::VJSONValue& outResult) = 0;
    virtual void SetURLFilters(const std::vector<std::string>& inFilters, const std::vector<bool>& inAllow) = 0;
    virtual void URLFilters(std::vector<std::string>& outFilters, std::vector<bool>& outAllow) const = 0;
    virtual void SetExternalLinksFilters(const std::vector<std::string>& inFilters,
                                         const std::vector<bool>& inAllow) = 0;
    virtual void ExternalLinksFilters(std::vector<std::string>& outFilters, std::vector<bool>& outAllow) const = 0;
    virtual void LastWebError(std::string& outURL, std::string& outDescription, int32_t& outCode) const = 0;
    virtual std::string PageTitle() const = 0;
    virtual void SetContent(const std::string& inContent, const std::string& inBaseURL) = 0;
    virtual std::string GetContent() const = 0;
    virtual void MakeTextLarger() = 0;
    virtual void MakeTextSmaller() = 0;
    virtual void SetPreferences(int32_t inSelector, bool inValue) = 0;
    virtual bool GetPreferences(int32_t inSelector) const = 0;
    // The history the selection asks for: 16 the whole list, 32 the pages
    // before the current one (nearest first), 49 the pages after it.
    virtual void GetSessionHistory(std::vector<VURLHistoryItem>& outList, int32_t inSelection) const = 0;
};

// A component of kind 'area': the toolbox piece that makes the viewers of
// component areas ("!" and its four-letter kind). Begin is called once it
// is retained for an area, End before the area lets it go. Its area kinds
// are numbered from 0; the area's kind index picks one.
class IAreaComponent {
public:
    virtual ~IAreaComponent() = default;
    virtual void Begin() {}
    virtual void End() {}
    virtual int32_t CountAreaKinds() const = 0;
    virtual std::string GetAreaKindName(int32_t inIndex) const = 0;
    // A new viewer (owned by the caller; null when none can be made) for
    // the kind name, with a new identifier and the host database's
    // identifier (empty without a database).
    virtual CWebViewerBase* CreateViewer(const std::string& inKindName, const ovak::VUUID& inID,
                                         const std::string& inDatabaseID) = 0;
};

// The area components present, by their four-letter kind: "webv" (the web
// viewer of this platform) always, "webc" once its component is declared
// present (the stand-in viewer serves both), and any a caller registers.
// Null for a kind with no component. Any thread.
std::shared_ptr<IAreaComponent> RetainAreaComponent(const std::string& inKind);
// Registers (or with null removes) a component of a kind.
void RegisterAreaComponent(const std::string& inKind, std::shared_ptr<IAreaComponent> inComponent);

class VHeadlessWebView : public CWebViewerBase {
public:
    void SetCallback(CWebViewCallback* inCallback) override { fCallback = inCallback; }
    bool IsBridgeOriginAllowed() const override;
    void SetFrameRect(const ovak::VRect& inRect, bool inRedraw) override
    {
        fFrame = inRect;
        fFrameRedraws += inRedraw ? 1 : 0;
    }
    void PageOpened() override { fAttached = true; }
    void AfterFormResized() override { ++fFormResizes; }
    void PageClosed() override
    {
        fAttached = false;
        fFocused = false;
    }
    void SetProxyInfos(const ovak::VProxyInfos& inInfos) override { fProxies = inInfos; }
    void FrameTakeFocus() override { fFocused = fAttached; }
    void FrameReleaseFocus() override { fFocused = false; }
    bool FrameHasFocus() const override { return fFocused; }
    void FrameMouseDown(const ovak::VPoint& inLocal) override { fClicks.push_back({inLocal, true}); }
    void FrameMouseUp(const ovak::VPoint& inLocal) override { fClicks.push_back({inLocal, false}); }
    // The frame's editing: text typed while it has the focus goes to the
    // end of its text (Return, Enter, Escape and Tab are left to the
    // form); select all selects the whole text; cut, copy and clear act
    // on the selection; paste replaces it with the pasteboard's text; one
    // change can be undone and redone.
    void SetFrameHidden(bool inHidden) override { fFrameHidden = inHidden; }
    bool FrameKey(const ovak::VKeyEvent& inEvent) override;
    void Undo() override;
    void Redo() override;
    void Cut(ovak::VScrap& ioScrap) override;
    void Copy(ovak::VScrap& ioScrap) override;
    void Paste(const ovak::VScrap& inScrap) override;
    void SelectAll() override { fSelected = !fTyped.empty(); }
    void Clear() override;
    void GetActionStates(uint8_t outStates[7]) const override;
    bool Synchronize(bool inRedraw) override
    {
        (void)inRedraw;
        fSynchronizations += 1;
        return true;
    }
    // The frame's tip over a rectangle of it (relative to its corner).
    void SetFrameTip(const std::string& inText, const ovak::VRect& inRect)
    {
        fTip = inText;
        fTipRect = inRect;
    }
    void GetTipAt(const ovak::VPoint& inLocal, std::string& outText, ovak::VRect& outRect) const override
    {
        const bool inside = inLocal.x >= fTipRect.x && inLocal.y >= fTipRect.y &&
                            inLocal.x < fTipRect.x + fTipRect.width && inLocal.y < fTipRect.y + fTipRect.height;
        outText = inside ? fTip : std::string();
        outRect = inside ? fTipRect : ovak::VRect{};
    }
    const std::string& GetTypedText() const { return fTyped; }
    bool IsFrameHidden() const { return fFrameHidden; }
    int32_t GetSynchronizations() const { return fSynchronizations; }
    void LoadURL(const std::string& inURL) override;
    void GoBack() override;
    void GoForward() override;
    void Reload() override;
    void StopLoading() override { ++fStops; }
    std::string CurrentURL() const override;
    std::string LastBlockedURL() const override { return fLastBlocked; }
    bool CanGoBack() const override { return fCurrent > 0; }
    bool CanGoForward() const override { return fCurrent + 1 < int32_t(fHistory.size()); }
    void ExecuteJavaScript(const std::string& inCode, ovak::VJSONValue& outResult) override;
    void ExecuteJavaScriptFunction(const std::string& inName, const std::vector<ovak::VJSONValue>& inArguments,
                                   ovak::VJSONValue& outResult) override;
    void SetURLFilters(const std::vector<std::string>& inFilters, const std::vector<bool>& inAllow) override;
    void URLFilters(std::vector<std::string>& outFilters, std::vector<bool>& outAllow) const override;
    void SetExternalLinksFilters(const std::vector<std::string>& inFilters, const std::vector<bool>& inAllow) override;
    void ExternalLinksFilters(std::vector<std::string>& outFilters, std::vector<bool>& outAllow) const override;
    void LastWebError(std::string& outURL, std::string& outDescription, int32_t& outCode) const override;
    std::string PageTitle() const override;
    void SetContent(const std::string& inContent, const std::string& inBaseURL) override;
    std::string GetContent() const override { return fContent; }
    void MakeTextLarger() override { ++fTextSize; }
    void MakeTextSmaller() override { --fTextSize; }
    void SetPreferences(int32_t inSelector, bool inValue) override { fPreferences[inSelector] = inValue; }
    bool GetPreferences(int32_t inSelector) const override;
    void GetSessionHistory(std::vector<VURLHistoryItem>& outList, int32_t inSelection) const override;

    // The scripted side: what a code or a function answers, the title and
    // content of a URL, a load that fails.
    void SetScriptResult(const std::string& inCodeOrFunction, const ovak::VJSONValue& inResult)
    {
        fScripted[inCodeOrFunction] = inResult;
    }
    void SetPage(const std::string& inURL, const std::string& inTitle, const std::string& inContent);
    void SetLoadError(const std::string& inURL, const std::string& inDescription, int32_t inCode);
    // A message a page script posts to the bridge (its JSON text): a text
    // over kWebBridgeMaxMessageBytes, one that is not a JSON object, or a
    // viewer without callback or whose callback refuses the bridge gives
    // the result callback undefined at once; otherwise the web area gets
    // it. Made on the task that owns the viewer (it reads the page shown);
    // the web area's queue then takes the call to the form's process.
    void PostBridgeMessage(const std::string& inText, VWebViewJSBridgeCallback* inResult);
    // Seconds before an http(s) load gives up (connecting, and in all).
    void SetLoadTimeouts(int inConnectSeconds, int inTotalSeconds)
    {
        fConnectTimeout = inConnectSeconds;
        fTotalTimeout = inTotalSeconds;
    }

    // What it was asked (tests).
    const std::vector<std::string>& GetLoads() const { return fLoads; }
    const std::vector<std::string>& GetScripts() const { return fScripts; }
    const std::vector<std::vector<ovak::VJSONValue>>& GetCallArguments() const { return fCallArguments; }
    int32_t GetTextSize() const { return fTextSize; }
    int32_t GetReloads() const { return fReloads; }
    const ovak::VRect& GetFrameRect() const { return fFrame; }
    int32_t GetFrameRedraws() const { return fFrameRedraws; }
    int32_t GetFormResizes() const { return fFormResizes; }
    bool IsAttached() const { return fAttached; }
    // The presses (true) and releases the frame was given, in order.
    const std::vector<std::pair<ovak::VPoint, bool>>& GetFrameClicks() const { return fClicks; }
    const ovak::VProxyInfos& GetProxyInfos() const { return fProxies; }

private:
    // Loads the URL into the shown page and reports it: begin, progress
    // and end, or the error.
    void _Show(const std::string& inURL);
    // Reads a page: false with a message and a code when it cannot be had.
    bool _Fetch(const std::string& inURL, std::string& outContent, std::string& outMessage, int32_t& outCode);

    ovak::VRect fFrame;
    int32_t fFrameRedraws = 0;
    int32_t fFormResizes = 0;
    bool fAttached = false;
    bool fFocused = false;
    std::vector<std::pair<ovak::VPoint, bool>> fClicks;
    std::string fTyped;       // the frame's text (UTF-8)
    bool fSelected = false;   // all of it selected
    std::string fUndoText, fRedoText;
    bool fCanUndo = false, fCanRedo = false;
    bool fFrameHidden = false;
    int32_t fSynchronizations = 0;
    std::string fTip;
    ovak::VRect fTipRect;
    ovak::VProxyInfos fProxies;
    std::vector<VURLHistoryItem> fHistory;
    int32_t fCurrent = -1;
    std::vector<std::string> fLoads;
    std::vector<std::string> fScripts;
    std::vector<std::vector<ovak::VJSONValue>> fCallArguments;
    std::map<std::string, ovak::VJSONValue> fScripted;
    std::map<std::string, std::pair<std::string, std::string>> fPages;   // URL: title, content
    std::map<std::string, std::pair<std::string, int32_t>> fFailing;     // URL: description, code
    std::vector<std::string> fURLFilters, fLinkFilters;
    std::vector<bool> fURLAllow, fLinkAllow;
    std::string fLastBlocked;
    std::string fErrorURL, fErrorDescription;
    int32_t fErrorCode = 0;
    std::string fContent;
    std::string fContentBase;
    bool fContentSet = false;   // the page shown is content the area set
    CWebViewCallback* fCallback = nullptr;
    int fConnectTimeout = 10;
    int fTotalTimeout = 60;
    int32_t fTextSize = 0;
    int32_t fReloads = 0;
    int32_t fStops = 0;
    std::map<int32_t, bool> fPreferences;
};
