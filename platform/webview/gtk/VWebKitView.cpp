/*
 * Embeds a WebKitGTK web view in an application window and offers it through the CWebViewerBase
 * interface. Callers get a proxy that carries its calls to the main task and waits for their
 * results, since the inner view and its widget belong to that thread. In the other direction, GTK
 * signals run static handlers that update the load, error and filter state and then notify the
 * CWebViewCallback. Scripts are evaluated asynchronously by the engine, but the view waits for
 * them with a time limit. Messages the page posts to the bridge handler go to the callback
 * together with a reply object, which settles the page's promise later.
 */
#include "platform/webview/gtk/detail/VWebKitView.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <type_traits>

#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VURL.h"
#include "platform/gui/VWindowServer.h"
#include "platform/gui/gtk/VGtkWindowBackend.h"
#include "platform/ipc/VMessage.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/ShellServices.h"

namespace ovak {

namespace {

// The name of the page's message handler (window.webkit.messageHandlers.$8z).
constexpr const char* kBridgeHandler = "$8z";
// The longest a method waits for a script it runs in the page.
constexpr auto kScriptTimeout = std::chrono::seconds(10);
// The zoom steps of the text size.
constexpr double kZoomStep = 1.1;

// The text is put straight into scripts and JSON parsers, so a value that cannot be written
// becomes "null", which is valid in both places, rather than an empty string.
std::string JSONText(const VJSONValue& inValue)
{
    VString text;
    VJSONWriter writer;
    if (writer.StringifyValue(inValue, text) != VE_OK)
        return "null";
    return text.ToStdString();
}

// Converts by way of JSON text: the engine writes the value and the importer reads it back. A null
// pointer, undefined, or a value with no JSON form, such as a function, gives an undefined result.
VJSONValue FromJSCValue(JSCValue* inValue)
{
    VJSONValue result;
    if (inValue == nullptr || jsc_value_is_undefined(inValue))
        return result;
    char* json = jsc_value_to_json(inValue, 0);
    if (json == nullptr)
        return result;
    VString text;
    text.FromStdString(json);
    // The engine allocated this text with GLib, so it goes back through g_free, and only after it
    // has been copied into the VString.
    g_free(json);
    StErrorDrop drop;
    // A parse that fails midway may have filled part of the result, so it is reset to undefined.
    if (VJSONImporter::ParseString(text, result) != VE_OK)
        result = VJSONValue();
    return result;
}

// WebKit belongs to the main task's thread (its main loop serves the web
// view): a call made in a language process runs there, the process giving
// up its run token until the call is over.
bool OnMainThread()
{
    // Having no current task counts as being on the main thread, so RunOnMain and DoCallback then
    // act directly instead of handing the work over.
    VTask* current = VTask::GetCurrent();
    return current == nullptr || current == VTask::GetMain();
}

// The call, as a message the main task executes: it serves its messages
// in its rounds and while it waits for a process to draw, so a process
// waiting here never holds up a drawing that waits for it.
class VMessage_WebKitCall : public VMessage {
public:
    explicit VMessage_WebKitCall(const std::function<void()>& inCall) : fCall(inCall) {}

protected:
    void DoExecute() override { fCall(); }

private:
    // A reference, not a copy: the function lives in the frame of RunOnMain's caller. That holds
    // because SendTo comes back only after the call has run; a message sent without waiting would
    // need its own copy, as PostToMain makes.
    const std::function<void()>& fCall;
};

// Runs the call and returns when it is done, so callers may capture locals by reference and read
// results right after. On the main thread it must call directly, as a message to itself would wait
// for a task that is busy waiting. Without a main task there is nobody to send to, and the call
// also runs in place.
void RunOnMain(const std::function<void()>& inCall)
{
    VTask* main = VTask::GetMain();
    if (OnMainThread() || main == nullptr) {
        inCall();
        return;
    }
    VRefPtr<VMessage_WebKitCall> message = AdoptRef(new VMessage_WebKitCall(inCall));
    (void)message->SendTo(main);
}

// Runs the call on the main thread later, without waiting.
void PostToMain(std::function<void()> inCall)
{
    // The caller has gone on by the time this runs, so the function is moved to the heap. The
    // source's destroy notifier below deletes it, whether or not the source ever ran.
    auto* call = new std::function<void()>(std::move(inCall));
    GSource* source = g_idle_source_new();
    // An idle source starts at a low priority and could be held back by a steady flow of events
    // and redraws; the default priority puts it level with ordinary events.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer inCall) -> gboolean {
            (*static_cast<std::function<void()>*>(inCall))();
            // Removing the source makes the call run once; it also triggers the notifier that
            // deletes the function.
            return G_SOURCE_REMOVE;
        },
        call, [](gpointer inCall) { delete static_cast<std::function<void()>*>(inCall); });
    g_source_attach(source, g_main_context_default());
    // The context holds its own reference after the attach, so only the local one is dropped here.
    g_source_unref(source);
}

class VWebKitView;

// The answer of one bridge call: the page's promise is resolved with the
// result, once. The viewer keeps the answers not given yet and drops them
// when it goes (the page's promise is then rejected by the engine).
class VWebKitBridgeReply : public VWebViewJSBridgeCallback {
public:
    // The reply and the context are only lent by the signal that delivers the message, and the
    // answer may come long after it. Both are therefore referenced here and released in the
    // destructor.
    VWebKitBridgeReply(std::set<VWebKitBridgeReply*>* inOwner, WebKitScriptMessageReply* inReply, JSCContext* inContext)
        : fOwner(inOwner), fReply(webkit_script_message_reply_ref(inReply)),
          fContext(JSC_CONTEXT(g_object_ref(inContext)))
    {
        // Registered until answered, so the view's destructor can find and delete replies that
        // never got a result.
        fOwner->insert(this);
    }
    ~VWebKitBridgeReply() override
    {
        webkit_script_message_reply_unref(fReply);
        g_object_unref(fContext);
    }
    // Resolves the promise and then deletes this object, so whoever holds the pointer must call it
    // once and not touch it afterwards. It may be called from another task: the work is then
    // posted to the main thread with a copy of the result, and the caller does not wait.
    void DoCallback(const VJSONValue& inResult) override
    {
        if (!OnMainThread()) {
            PostToMain([this, inResult] { DoCallback(inResult); });
            return;
        }
        // Undefined has no JSON form, so it skips the conversion. It shares the fallback below
        // with a result whose JSON gives no value, and the promise is settled in both cases.
        JSCValue* value = nullptr;
        if (!inResult.IsUndefined()) {
            const std::string json = JSONText(inResult);
            value = jsc_value_new_from_json(fContext, json.c_str());
        }
        if (value == nullptr)
            value = jsc_value_new_undefined(fContext);
        webkit_script_message_reply_return_value(fReply, value);
        g_object_unref(value);
        // Leaves the set before the delete; otherwise the view's destructor would delete the same
        // reply a second time.
        fOwner->erase(this);
        delete this;
    }

private:
    std::set<VWebKitBridgeReply*>* fOwner;
    WebKitScriptMessageReply* fReply;
    JSCContext* fContext;
};

// The view itself. Its methods and signal handlers share the fields below without locks, which
// works because they all run on the main thread; other tasks reach it through VWebKitViewOnMain.
class VWebKitView : public CWebViewerBase {
public:
    VWebKitView()
    {
        // The content manager can only be given to a web view while it is being constructed, so it
        // is created first and passed as a property.
        fContentManager = webkit_user_content_manager_new();
        webkit_user_content_manager_register_script_message_handler_with_reply(fContentManager, kBridgeHandler,
                                                                               nullptr);
        // The detail after the two colons has to match kBridgeHandler, or the handler is never
        // called. Change both together.
        g_signal_connect(fContentManager, "script-message-with-reply-received::$8z", G_CALLBACK(&OnBridgeMessage),
                         this);
        GtkWidget* view =
            GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", fContentManager, nullptr));
        // A new widget carries a floating reference. Sinking it makes the reference ours, so the
        // view and its page survive being taken out of the window in PageClosed.
        fView = WEBKIT_WEB_VIEW(g_object_ref_sink(view));
        WebKitSettings* settings = webkit_web_view_get_settings(fView);
        // Drawn by the processor: a display without a GPU draws the same.
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        // Makes the zoom level scale the text alone, which is what MakeTextLarger and
        // MakeTextSmaller count on; images and layout boxes keep their size.
        webkit_settings_set_zoom_text_only(settings, TRUE);
        // The area is shown and hidden with its form, not by show-all.
        gtk_widget_set_no_show_all(view, TRUE);
        g_signal_connect(fView, "load-changed", G_CALLBACK(&OnLoadChanged), this);
        g_signal_connect(fView, "notify::uri", G_CALLBACK(&OnURIChanged), this);
        g_signal_connect(fView, "notify::is-loading", G_CALLBACK(&OnLoadingChanged), this);
        g_signal_connect(fView, "load-failed", G_CALLBACK(&OnLoadFailed), this);
        g_signal_connect(fView, "notify::estimated-load-progress", G_CALLBACK(&OnProgress), this);
        g_signal_connect(fView, "decide-policy", G_CALLBACK(&OnDecidePolicy), this);
        g_signal_connect(fView, "create", G_CALLBACK(&OnCreate), this);
        g_signal_connect(fView, "context-menu", G_CALLBACK(&OnContextMenu), this);
        g_signal_connect(fView, "focus-in-event", G_CALLBACK(&OnFocusIn), this);
    }

    ~VWebKitView() override
    {
        // Teardown may still raise events; with the callback cleared, handlers that check it stay
        // silent.
        fCallback = nullptr;
        // Works on a copy of the set. A reply's destructor releases its references without
        // answering and does not remove itself from the set.
        for (VWebKitBridgeReply* reply : std::set<VWebKitBridgeReply*>(fReplies))
            delete reply;
        // The handlers hold a plain pointer to this object, so they are disconnected before the
        // widget is removed and destroyed, which can itself raise signals such as a change of
        // focus.
        g_signal_handlers_disconnect_by_data(fView, this);
        g_signal_handlers_disconnect_by_data(fContentManager, this);
        RemoveGtkChildWidget(fView);
        // Destroying breaks the widget's ties to GTK, while the object itself stays valid until
        // our own reference is dropped on the next line.
        gtk_widget_destroy(GTK_WIDGET(fView));
        g_object_unref(fView);
        g_object_unref(fContentManager);
    }

    void SetCallback(CWebViewCallback* inCallback) override { fCallback = inCallback; }
    bool IsUsable() const override { return true; }
    bool IsLoading() const override { return webkit_web_view_is_loading(fView); }

    bool IsBridgeOriginAllowed() const override
    {
        if (fContentSet)
            return true;
        // A view that has loaded nothing has no URL to judge, and the answer is then no.
        const std::string shown = CurrentURL();
        if (shown.empty())
            return false;
        if (VURL(shown, true).GetScheme() == "file")
            return true;
        return IsURLExplicitlyAllowed(shown, fURLFilters, fURLAllow);
    }

    // The frame: laid over the window while the page is open.
    void SetFrameWindow(const VWindow& inWindow) override { fWindow = inWindow; }
    // The rectangle is remembered even while the page is closed, and PageOpened then places the
    // widget with it. An open page moves at once.
    void SetFrameRect(const VRect& inRect, bool inRedraw) override
    {
        fRect = inRect;
        if (fOpened)
            Place();
        if (inRedraw)
            gtk_widget_queue_draw(GTK_WIDGET(fView));
    }
    void PageOpened() override
    {
        fOpened = true;
        Place();
    }
    // Takes the widget out of the window but keeps it alive, so the loaded page, its history and
    // its zoom are still there when the page opens again.
    void PageClosed() override
    {
        fOpened = false;
        RemoveGtkChildWidget(fView);
    }
    void SetFrameHidden(bool inHidden) override
    {
        fHidden = inHidden;
        // Both conditions count: showing the frame of a closed page must not make the widget
        // visible. PageOpened shows it later through Place, which looks at fHidden.
        gtk_widget_set_visible(GTK_WIDGET(fView), !fHidden && fOpened);
    }
    void FrameTakeFocus() override
    {
        if (fOpened)
            gtk_widget_grab_focus(GTK_WIDGET(fView));
    }
    void FrameReleaseFocus() override
    {
        // Without this check, releasing would clear the window's focus even when another control
        // holds it.
        if (!FrameHasFocus())
            return;
        // For a widget that is in no window, GTK returns the topmost ancestor or the widget
        // itself, hence the type check before the cast.
        GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(fView));
        if (GTK_IS_WINDOW(top))
            gtk_window_set_focus(GTK_WINDOW(top), nullptr);
    }
    bool FrameHasFocus() const override { return gtk_widget_has_focus(GTK_WIDGET(fView)); }

    // Editing goes to the page (through the display's clipboard, which the
    // application's pasteboard follows).
    void Undo() override { webkit_web_view_execute_editing_command(fView, WEBKIT_EDITING_COMMAND_UNDO); }
    void Redo() override { webkit_web_view_execute_editing_command(fView, WEBKIT_EDITING_COMMAND_REDO); }
    void Cut(VScrap&) override { webkit_web_view_execute_editing_command(fView, WEBKIT_EDITING_COMMAND_CUT); }
    void Copy(VScrap&) override { webkit_web_view_execute_editing_command(fView, WEBKIT_EDITING_COMMAND_COPY); }
    void Paste(const VScrap&) override { webkit_web_view_execute_editing_command(fView, WEBKIT_EDITING_COMMAND_PASTE); }
    void SelectAll() override { webkit_web_view_execute_editing_command(fView, WEBKIT_EDITING_COMMAND_SELECT_ALL); }
    // Editing commands are passed by name. This one has no constant in the WebKitGTK headers, so
    // the name is written out.
    void Clear() override { webkit_web_view_execute_editing_command(fView, "Delete"); }
    void GetActionStates(uint8_t outStates[7]) const override
    {
        // The page decides what each command does where the caret is.
        for (int i = 0; i < 7; ++i)
            outStates[i] = 1;
    }

    // Forgets the last error and the content set by SetContent before the load begins, so that
    // LastWebError does not report a failure of an earlier page during this load.
    void LoadURL(const std::string& inURL) override
    {
        fContentSet = false;
        ClearError();
        webkit_web_view_load_uri(fView, inURL.c_str());
    }
    void GoBack() override { webkit_web_view_go_back(fView); }
    void GoForward() override { webkit_web_view_go_forward(fView); }
    void Reload() override { webkit_web_view_reload(fView); }
    void StopLoading() override { webkit_web_view_stop_loading(fView); }
    std::string CurrentURL() const override
    {
        const char* uri = webkit_web_view_get_uri(fView);
        // The engine returns null until something has been loaded; std::string must not be built
        // from null.
        return uri != nullptr ? uri : std::string();
    }
    std::string LastBlockedURL() const override { return fLastBlocked; }
    bool CanGoBack() const override { return webkit_web_view_can_go_back(fView); }
    bool CanGoForward() const override { return webkit_web_view_can_go_forward(fView); }
    std::string PageTitle() const override
    {
        const char* title = webkit_web_view_get_title(fView);
        return title != nullptr ? title : std::string();
    }

    void ExecuteJavaScript(const std::string& inCode, VJSONValue& outResult) override { outResult = RunScript(inCode); }
    void ExecuteJavaScriptFunction(const std::string& inName, const std::vector<VJSONValue>& inArguments,
                                   VJSONValue& outResult) override
    {
        // Builds the call as script text. For the name f and the arguments 1, undefined and "a"
        // the text is f(1,undefined,"a"). Undefined is spelled out because JSON cannot express it,
        // and the quotes and escapes of strings come from JSONText.
        std::string call = inName + "(";
        for (size_t i = 0; i < inArguments.size(); ++i)
            call += (i > 0 ? "," : "") +
                    (inArguments[i].IsUndefined() ? std::string("undefined") : JSONText(inArguments[i]));
        outResult = RunScript(call + ")");
    }

    // The two lists belong together and are replaced as a pair. OnDecidePolicy reads them at each
    // navigation, so a change takes effect from the next one and does not touch the page already
    // shown.
    void SetURLFilters(const std::vector<std::string>& inFilters, const std::vector<bool>& inAllow) override
    {
        fURLFilters = inFilters;
        fURLAllow = inAllow;
    }
    void URLFilters(std::vector<std::string>& outFilters, std::vector<bool>& outAllow) const override
    {
        outFilters = fURLFilters;
        outAllow = fURLAllow;
    }
    void SetExternalLinksFilters(const std::vector<std::string>& inFilters, const std::vector<bool>& inAllow) override
    {
        fLinkFilters = inFilters;
        fLinkAllow = inAllow;
    }
    void ExternalLinksFilters(std::vector<std::string>& outFilters, std::vector<bool>& outAllow) const override
    {
        outFilters = fLinkFilters;
        outAllow = fLinkAllow;
    }
    // The values stay until the next LoadURL or SetContent clears them, or another failure
    // replaces them. Going back, going forward and reloading do not reset them.
    void LastWebError(std::string& outURL, std::string& outDescription, int32_t& outCode) const override
    {
        outURL = fErrorURL;
        outDescription = fErrorDescription;
        outCode = fErrorCode;
    }

    void SetContent(const std::string& inContent, const std::string& inBaseURL) override
    {
        ClearError();
        fContentSet = true;
        // An empty base is passed as null, for which the engine takes about:blank, an address
        // OnDecidePolicy lets through unfiltered.
        webkit_web_view_load_html(fView, inContent.c_str(), inBaseURL.empty() ? nullptr : inBaseURL.c_str());
    }
    std::string GetContent() const override
    {
        // Reading the page means running a script, which can take up to kScriptTimeout and changes
        // engine state, hence the cast away from const. If no string comes back in time, the
        // result is empty.
        VJSONValue html = const_cast<VWebKitView*>(this)->RunScript("document.documentElement.outerHTML");
        VString text;
        if (html.IsString())
            html.GetString(text);
        return text.ToStdString();
    }
    void MakeTextLarger() override
    {
        // Steps multiply: from 1.0, two steps up give 1.1 and then 1.21. A step down divides by
        // the same factor, so it undoes a step up, apart from rounding.
        webkit_web_view_set_zoom_level(fView, webkit_web_view_get_zoom_level(fView) * kZoomStep);
    }
    void MakeTextSmaller() override
    {
        webkit_web_view_set_zoom_level(fView, webkit_web_view_get_zoom_level(fView) / kZoomStep);
    }
    void SetPreferences(int32_t inSelector, bool inValue) override { fPreferences[inSelector] = inValue; }
    bool GetPreferences(int32_t inSelector) const override
    {
        // A selector that was never set reads as false. The lookup uses find because operator[]
        // would insert an entry and cannot be used in a const method.
        auto it = fPreferences.find(inSelector);
        return it != fPreferences.end() && it->second;
    }
    void GetSessionHistory(std::vector<VURLHistoryItem>& outList, int32_t inSelection) const override
    {
        outList.clear();
        WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(fView);
        const int back = int(g_list_length(webkit_back_forward_list_get_back_list(list)));
        const int forward = int(g_list_length(webkit_back_forward_list_get_forward_list(list)));
        // Indexes are relative to the current entry: negative is back, 0 is the current page,
        // positive is forward. An index without an entry gives null and is skipped, as 0 does
        // before anything has loaded.
        auto add = [&](int inIndex) {
            if (WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, inIndex)) {
                const char* uri = webkit_back_forward_list_item_get_uri(item);
                const char* title = webkit_back_forward_list_item_get_title(item);
                outList.push_back({uri != nullptr ? uri : "", title != nullptr ? title : ""});
            }
        };
        // With two entries back and one forward, 32 lists -1, -2 (nearest first), 49 lists 1, and
        // any other value lists -2, -1, 0, 1, oldest first and including the current page.
        if (inSelection == 32) {
            for (int i = -1; i >= -back; --i)
                add(i);
        } else if (inSelection == 49) {
            for (int i = 1; i <= forward; ++i)
                add(i);
        } else {
            for (int i = -back; i <= forward; ++i)
                add(i);
        }
    }

private:
    // Does nothing before SetFrameWindow has given a window. When the widget cannot be placed, its
    // visibility is left as it was.
    void Place()
    {
        if (!fWindow.IsNull() && PlaceGtkChildWidget(fWindow, fView, fRect))
            gtk_widget_set_visible(GTK_WIDGET(fView), !fHidden);
    }

    void ClearError()
    {
        fErrorURL.clear();
        fErrorDescription.clear();
        fErrorCode = 0;
    }

    // Runs a script in the page and waits for its value (undefined for an
    // exception, a value that is no JSON, or a script that does not end in
    // time). A process waiting gives the run token up, so that the main
    // task serves the display and the page answers.
    VJSONValue RunScript(const std::string& inCode)
    {
        // Shared by the waiting caller and the engine's callback, and freed by whichever finishes
        // last. Normally the callback lowers the count from 2 to 1 and the caller then deletes it.
        // After a timeout the caller leaves first, and the late callback still finds valid memory
        // to write to and deletes it. A local variable would be gone by then.
        struct Pending {
            bool fDone = false;
            VJSONValue fResult;
            int fReferences = 2;   // the caller and the engine's answer
        };
        auto* pending = new Pending();
        webkit_web_view_evaluate_javascript(
            fView, inCode.c_str(), gssize(inCode.size()), nullptr, nullptr, nullptr,
            [](GObject* inView, GAsyncResult* inResult, gpointer inPending) {
                auto* p = static_cast<Pending*>(inPending);
                GError* error = nullptr;
                // Returns null and sets the error when the script threw. The result then stays
                // undefined, and the error is only released.
                JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(inView), inResult, &error);
                if (value != nullptr) {
                    p->fResult = FromJSCValue(value);
                    g_object_unref(value);
                }
                g_clear_error(&error);
                p->fDone = true;
                if (--p->fReferences == 0)
                    delete p;
            },
            pending);
        // The steady clock is not affected by changes of the system time, so the wait can be
        // neither cut short nor stretched by them.
        const auto deadline = std::chrono::steady_clock::now() + kScriptTimeout;
        VTask* current = VTask::GetCurrent();
        // On the main task nobody else runs the main loop, so the wait below has to turn it itself
        // or the answer would never arrive. Other events are dispatched meanwhile: signal handlers
        // and posted calls can run before RunScript returns.
        const bool serves = current == nullptr || current->IsMain();
        while (!pending->fDone && std::chrono::steady_clock::now() < deadline) {
            if (serves) {
                // Does not block, so the deadline is checked regularly even when no event comes.
                // The pause of one millisecond keeps an idle wait from using a whole processor.
                if (!g_main_context_iteration(nullptr, FALSE))
                    g_usleep(1000);
            } else {
                VTask::Sleep(2);
            }
        }
        // The result is copied out before the reference is given up, since that may delete the
        // structure.
        VJSONValue result = pending->fDone ? pending->fResult : VJSONValue();
        if (--pending->fReferences == 0)
            delete pending;
        return result;
    }

    static void OnLoadChanged(WebKitWebView* inView, WebKitLoadEvent inEvent, gpointer inSelf)
    {
        auto* self = static_cast<VWebKitView*>(inSelf);
        // A new load starts with a clean slate: the previous load's failure must not suppress this
        // one's DidLoadURL.
        if (inEvent == WEBKIT_LOAD_STARTED) {
            self->fFailed = false;
            self->fStarted = true;
            self->fLoadBegan = true;
            if (self->fCallback != nullptr)
                self->fCallback->WillLoadURL();
        } else if (inEvent == WEBKIT_LOAD_COMMITTED) {
            // Recorded as soon as the new page takes over, so that a later URL notice for the same
            // address is not mistaken for a navigation inside the page.
            self->fShownURL = URIOf(inView);
        } else if (inEvent == WEBKIT_LOAD_FINISHED) {
            // Cleared before the final report, so OnProgress adds nothing after it. After a
            // failure neither callback is made here, because OnLoadFailed has already reported.
            self->fStarted = false;
            self->fShownURL = URIOf(inView);
            if (!self->fFailed && self->fCallback != nullptr) {
                self->fCallback->DidLoadResource(1.0);
                self->fCallback->DidLoadURL();
            }
        }
    }

    // A navigation inside the page (an anchor, the history's pushState, a
    // step back or forward between entries of the same page) loads nothing
    // and raises no load event of the engine: only the URL changes, while
    // no load is under way or at the end of a history step that loaded
    // nothing. It is reported as a load that begins and ends at once, so
    // the area's URL variable and its events follow it.
    static std::string URIOf(WebKitWebView* inView)
    {
        const char* uri = webkit_web_view_get_uri(inView);
        return uri != nullptr ? uri : std::string();
    }
    void _SameDocumentNavigation()
    {
        const std::string uri = URIOf(fView);
        // Repeated notices are dropped by comparing with fShownURL. If the page shown is /a and a
        // script moves it to /a#b, the URL differs, is stored and is reported; a second notice for
        // /a#b does nothing.
        if (uri.empty() || uri == fShownURL)
            return;
        fShownURL = uri;
        if (fCallback != nullptr) {
            fCallback->WillLoadURL();
            fCallback->DidLoadURL();
        }
    }
    static void OnURIChanged(WebKitWebView* inView, GParamSpec*, gpointer inSelf)
    {
        // While a load is under way the URL is the one it asked for; the
        // load's own events report it.
        if (!webkit_web_view_is_loading(inView))
            static_cast<VWebKitView*>(inSelf)->_SameDocumentNavigation();
    }
    static void OnLoadingChanged(WebKitWebView* inView, GParamSpec*, gpointer inSelf)
    {
        auto* self = static_cast<VWebKitView*>(inSelf);
        if (webkit_web_view_is_loading(inView)) {
            // Cleared when the engine starts loading and set again by the load-started event. If
            // it is still false when loading ends, no load really began, and only the URL may have
            // changed.
            self->fLoadBegan = false;
            return;
        }
        // A load refused before it began (a URL filter) leaves the URL it
        // had: nothing is reported.
        if (!self->fLoadBegan)
            self->_SameDocumentNavigation();
    }

    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* inURI, GError* inError, gpointer inSelf)
    {
        auto* self = static_cast<VWebKitView*>(inSelf);
        // A load stopped, or replaced by another, is no error of the page.
        if (g_error_matches(inError, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
            g_error_matches(inError, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
            return FALSE;
        // The finish event also comes after a failed load; this flag keeps OnLoadChanged from
        // reporting it as loaded.
        self->fFailed = true;
        // Stored before the callback is made, so a method that answers the event can already read
        // the error through LastWebError. Null input becomes an empty text or code 0.
        self->fErrorURL = inURI != nullptr ? inURI : "";
        self->fErrorDescription = inError != nullptr && inError->message != nullptr ? inError->message : "";
        self->fErrorCode = inError != nullptr ? inError->code : 0;
        if (self->fCallback != nullptr)
            self->fCallback->DidFailLoad(&self->fErrorURL, self->fErrorDescription, self->fErrorCode);
        // The area's methods answer the error (its event): the engine
        // shows no error page of its own, which would also replace a page
        // the method loads meanwhile.
        return TRUE;
    }

    static void OnProgress(WebKitWebView* inView, GParamSpec*, gpointer inSelf)
    {
        auto* self = static_cast<VWebKitView*>(inSelf);
        const double progress = webkit_web_view_get_estimated_load_progress(inView);
        // Only between the load's begin and end; the whole page is
        // reported when it has loaded.
        if (self->fCallback != nullptr && self->fStarted && progress > 0 && progress < 1)
            self->fCallback->DidLoadResource(progress);
    }

    // The order of the checks matters. New windows are refused first, whatever the filters say;
    // then the URL filters decide; only an address they allow can go to the external browser.
    // Returning FALSE leaves the decision to the engine, which by default goes on with the
    // navigation, while TRUE means it has been settled here.
    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* inDecision, WebKitPolicyDecisionType inType,
                                   gpointer inSelf)
    {
        auto* self = static_cast<VWebKitView*>(inSelf);
        // Decisions about responses are left to the engine; only navigations and new windows are
        // handled.
        if (inType != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            inType != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(inDecision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
        const std::string url = uri != nullptr ? uri : "";
        // Content set by the method, and the blank page, are not filtered.
        if (url.empty() || url == "about:blank")
            return FALSE;
        if (inType == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            // The area opens no window of its own.
            self->fLastBlocked = url;
            webkit_policy_decision_ignore(inDecision);
            if (self->fCallback != nullptr)
                self->fCallback->DidBlockWindow(&self->fLastBlocked);
            return TRUE;
        }
        if (!IsURLAllowedByFilters(url, self->fURLFilters, self->fURLAllow)) {
            self->fLastBlocked = url;
            webkit_policy_decision_ignore(inDecision);
            if (self->fCallback != nullptr)
                self->fCallback->DidFilterURL(&self->fLastBlocked);
            return TRUE;
        }
        // A link the user follows to an address the external links filters
        // allow opens in the desktop's browser instead.
        if (webkit_navigation_action_is_user_gesture(action) && !self->fLinkFilters.empty() &&
            IsURLExplicitlyAllowed(url, self->fLinkFilters, self->fLinkAllow)) {
            // A link handed to the browser is recorded too, so LastBlockedURL does not only name
            // refused addresses. Navigations without a user gesture, such as a script's redirect,
            // never get here and load in the area.
            self->fLastBlocked = url;
            webkit_policy_decision_ignore(inDecision);
            VString address;
            address.FromStdString(url);
            (void)DoOpenURL(address, false, nullptr);
            if (self->fCallback != nullptr)
                self->fCallback->DidOpenExternalLink(&self->fLastBlocked);
            return TRUE;
        }
        return FALSE;
    }

    // Returning no widget tells the engine that no new view is made. The callback hears of such
    // requests through OnDecidePolicy.
    static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

    static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer inSelf)
    {
        // Preference 4: the automatic context menu.
        return static_cast<VWebKitView*>(inSelf)->GetPreferences(4) ? FALSE : TRUE;
    }

    static gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer inSelf)
    {
        // Only reports the focus; returning FALSE lets the widget's own handling go on.
        if (auto* self = static_cast<VWebKitView*>(inSelf); self->fCallback != nullptr)
            self->fCallback->DidTakeFocus();
        return FALSE;
    }

    static gboolean OnBridgeMessage(WebKitUserContentManager*, JSCValue* inMessage, WebKitScriptMessageReply* inReply,
                                    gpointer inSelf)
    {
        auto* self = static_cast<VWebKitView*>(inSelf);
        std::string text;
        // A string is taken as it is, since writing it as JSON would add quotes and escapes. A
        // page may therefore post the object {a:1} or the string {"a":1}, and the text is the
        // same. A value without a JSON form leaves the text empty.
        if (jsc_value_is_string(inMessage)) {
            char* s = jsc_value_to_string(inMessage);
            text = s != nullptr ? s : "";
            g_free(s);
        } else if (char* json = jsc_value_to_json(inMessage, 0)) {
            text = json;
            g_free(json);
        }
        // Created before the message is read, so that a message that cannot be used still gets an
        // answer and its promise does not stay open.
        auto* reply = new VWebKitBridgeReply(&self->fReplies, inReply, jsc_value_get_context(inMessage));
        VJSONValue message;
        if (!ReadBridgeMessage(text, self->fCallback, message)) {
            // Resolves with undefined and deletes the reply, which must not be used after this.
            reply->DoCallback(VJSONValue());
            return TRUE;
        }
        // From here the receiver holds the reply and finishes it by calling DoCallback, at once or
        // later. Until then it stays in fReplies, and the view deletes it if it goes first.
        self->fCallback->DoCallJSBridge(message, reply);
        return TRUE;
    }

    WebKitWebView* fView = nullptr;
    WebKitUserContentManager* fContentManager = nullptr;
    // Not owned, and null until set and during destruction, so the handlers check it before use.
    CWebViewCallback* fCallback = nullptr;
    // Replies handed out and not yet answered. Each one keeps a pointer to this set, so none may
    // outlive the view.
    std::set<VWebKitBridgeReply*> fReplies;
    VWindow fWindow;
    VRect fRect;
    bool fOpened = false;
    bool fHidden = false;
    bool fFailed = false;       // the load under way has failed
    bool fStarted = false;      // a load has begun and not ended
    bool fContentSet = false;   // the page shown is content the area set
    bool fLoadBegan = false;    // a load has begun since the engine last started loading
    std::string fShownURL;      // the URL of the page shown, as last reported
    std::vector<std::string> fURLFilters, fLinkFilters;
    std::vector<bool> fURLAllow, fLinkAllow;
    // The last address not loaded in the area: a refused window, a filtered URL or a link opened
    // outside.
    std::string fLastBlocked;
    std::string fErrorURL, fErrorDescription;
    int32_t fErrorCode = 0;
    // Values by selector number. Only selector 4 has an effect in this class; the others are just
    // stored and returned.
    std::map<int32_t, bool> fPreferences;
};

// What the web area asks, taken to the main thread (see RunOnMain).
class VWebKitViewOnMain : public CWebViewerBase {
public:
    // The widget has to be created on the main thread like every later use of it. RunOnMain waits,
    // so fView is set when the constructor ends.
    VWebKitViewOnMain()
    {
        RunOnMain([&] { fView = new VWebKitView(); });
    }
    ~VWebKitViewOnMain() override
    {
        RunOnMain([&] { delete fView; });
    }

    // Carries one call to the main thread and brings its result back. A call that returns a value
    // needs a type that can be default-constructed and assigned, because the result is made here
    // first and filled in over there. Capturing by reference is fine, as RunOnMain does not return
    // before the call has ended.
    template <class F>
    auto On(F inCall) const -> decltype(inCall())
    {
        if constexpr (std::is_void_v<decltype(inCall())>) {
            RunOnMain([&] { inCall(); });
        } else {
            decltype(inCall()) result{};
            RunOnMain([&] { result = inCall(); });
            return result;
        }
    }

    void SetCallback(CWebViewCallback* c) override
    {
        // Only the registration is waited for. The callback's methods are later called from the
        // view's signal handlers, so they run on the main thread, not in the process that
        // registered it.
        On([&] { fView->SetCallback(c); });
    }
    bool IsLoading() const override
    {
        return On([&] { return fView->IsLoading(); });
    }
    bool IsBridgeOriginAllowed() const override
    {
        return On([&] { return fView->IsBridgeOriginAllowed(); });
    }
    void SetFrameWindow(const VWindow& w) override
    {
        On([&] { fView->SetFrameWindow(w); });
    }
    void SetFrameRect(const VRect& r, bool d) override
    {
        On([&] { fView->SetFrameRect(r, d); });
    }
    void PageOpened() override
    {
        On([&] { fView->PageOpened(); });
    }
    void PageClosed() override
    {
        On([&] { fView->PageClosed(); });
    }
    void SetFrameHidden(bool h) override
    {
        On([&] { fView->SetFrameHidden(h); });
    }
    void FrameTakeFocus() override
    {
        On([&] { fView->FrameTakeFocus(); });
    }
    void FrameReleaseFocus() override
    {
        On([&] { fView->FrameReleaseFocus(); });
    }
    bool FrameHasFocus() const override
    {
        return On([&] { return fView->FrameHasFocus(); });
    }
    void Undo() override
    {
        On([&] { fView->Undo(); });
    }
    void Redo() override
    {
        On([&] { fView->Redo(); });
    }
    void Cut(VScrap& s) override
    {
        On([&] { fView->Cut(s); });
    }
    void Copy(VScrap& s) override
    {
        On([&] { fView->Copy(s); });
    }
    void Paste(const VScrap& s) override
    {
        On([&] { fView->Paste(s); });
    }
    void SelectAll() override
    {
        On([&] { fView->SelectAll(); });
    }
    void Clear() override
    {
        On([&] { fView->Clear(); });
    }
    void GetActionStates(uint8_t outStates[7]) const override
    {
        // The caller's array is filled directly from the main thread, while the caller waits; the
        // same goes for the other output parameters below.
        On([&] { fView->GetActionStates(outStates); });
    }
    void LoadURL(const std::string& u) override
    {
        On([&] { fView->LoadURL(u); });
    }
    void GoBack() override
    {
        On([&] { fView->GoBack(); });
    }
    void GoForward() override
    {
        On([&] { fView->GoForward(); });
    }
    void Reload() override
    {
        On([&] { fView->Reload(); });
    }
    void StopLoading() override
    {
        On([&] { fView->StopLoading(); });
    }
    std::string CurrentURL() const override
    {
        return On([&] { return fView->CurrentURL(); });
    }
    std::string LastBlockedURL() const override
    {
        return On([&] { return fView->LastBlockedURL(); });
    }
    bool CanGoBack() const override
    {
        return On([&] { return fView->CanGoBack(); });
    }
    bool CanGoForward() const override
    {
        return On([&] { return fView->CanGoForward(); });
    }
    std::string PageTitle() const override
    {
        return On([&] { return fView->PageTitle(); });
    }
    void ExecuteJavaScript(const std::string& c, VJSONValue& r) override
    {
        // The wait for the script happens inside the call taken to the main task. RunScript
        // therefore turns the main loop itself, and the calling process waits until the value or
        // the timeout comes.
        On([&] { fView->ExecuteJavaScript(c, r); });
    }
    void ExecuteJavaScriptFunction(const std::string& n, const std::vector<VJSONValue>& a, VJSONValue& r) override
    {
        On([&] { fView->ExecuteJavaScriptFunction(n, a, r); });
    }
    void SetURLFilters(const std::vector<std::string>& f, const std::vector<bool>& a) override
    {
        On([&] { fView->SetURLFilters(f, a); });
    }
    void URLFilters(std::vector<std::string>& f, std::vector<bool>& a) const override
    {
        On([&] { fView->URLFilters(f, a); });
    }
    void SetExternalLinksFilters(const std::vector<std::string>& f, const std::vector<bool>& a) override
    {
        On([&] { fView->SetExternalLinksFilters(f, a); });
    }
    void ExternalLinksFilters(std::vector<std::string>& f, std::vector<bool>& a) const override
    {
        On([&] { fView->ExternalLinksFilters(f, a); });
    }
    void LastWebError(std::string& u, std::string& d, int32_t& c) const override
    {
        On([&] { fView->LastWebError(u, d, c); });
    }
    void SetContent(const std::string& c, const std::string& b) override
    {
        On([&] { fView->SetContent(c, b); });
    }
    std::string GetContent() const override
    {
        return On([&] { return fView->GetContent(); });
    }
    void MakeTextLarger() override
    {
        On([&] { fView->MakeTextLarger(); });
    }
    void MakeTextSmaller() override
    {
        On([&] { fView->MakeTextSmaller(); });
    }
    void SetPreferences(int32_t i, bool v) override
    {
        On([&] { fView->SetPreferences(i, v); });
    }
    bool GetPreferences(int32_t i) const override
    {
        return On([&] { return fView->GetPreferences(i); });
    }
    void GetSessionHistory(std::vector<VURLHistoryItem>& l, int32_t s) const override
    {
        // The list is read in a single call on the main thread, so the entry counts and the
        // entries belong to the same state of the history.
        On([&] { fView->GetSessionHistory(l, s); });
    }

private:
    // Owned by this object, but created, used and deleted only inside calls that RunOnMain carries
    // out. New methods should go through On as well.
    VWebKitView* fView = nullptr;
};

}   // namespace

bool IsWebKitViewAvailable() { return VWindowServer::Get().IsOnDisplay(); }

// Gives null when there is no display to show a widget on, so callers have to check. Otherwise the
// new object belongs to the caller, as nothing here keeps it.
CWebViewerBase* MakeWebKitView() { return IsWebKitViewAvailable() ? new VWebKitViewOnMain() : nullptr; }

}   // namespace ovak
