// The GTK 3 window backend: real windows showing the backing images of the
// headless backend, and the display's input turned into the window server's
// synthetic road (so the application sees the same events either way).
#include "platform/gui/gtk/VGtkWindowBackend.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VDragAndDrop.h"
#include "platform/gui/VIMEManager.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VPopUpList.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VToolTip.h"
#include "platform/gui/VTypeAheadWindow.h"
#include "platform/gui/detail/VWindowBackend.h"
#include "platform/gui/VWindowServer.h"
#include "platform/gui/gtk/detail/VGtkMenuBar.h"
#include "platform/ipc/VMessage.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

class VGtkWindowBackend;
VGtkWindowBackend* sShown = nullptr;   // the backend whose display shows the pop-ups
bool sGtkOpened = false;
bool sDisplayLost = false;   // noticed by Xlib, not yet handled
bool sDisplayDead = false;   // handled: GTK is not used any more
uint64_t sPaintCount = 0;
// A copy of the last press of a button or a key in a window: the event that
// opened a pop-up asked for later, from a process (see TrackPopUpList).
GdkEvent* sLastPress = nullptr;

void NoteLastPress(const GdkEvent* inEvent)
{
    if (sLastPress != nullptr)
        gdk_event_free(sLastPress);
    sLastPress = gdk_event_copy(inEvent);
}

// Puts a pop-up item's picture before its title, 16 x 16; an item whose
// picture does not decode keeps its plain title.
void GtkPopUpIcon(GtkWidget* ioItem, const VPictureData& inIcon, const std::string& inTitle)
{
    cairo_surface_t* image = inIcon.RenderImage(16, 16);
    if (image == nullptr)
        return;
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(image, 0, 0, 16, 16);
    cairo_surface_destroy(image);
    if (pixbuf == nullptr)
        return;
    if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(ioItem)))
        gtk_container_remove(GTK_CONTAINER(ioItem), label);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(box), gtk_image_new_from_pixbuf(pixbuf), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), gtk_label_new(inTitle.c_str()), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(ioItem), box);
    g_object_unref(pixbuf);
}

// Whether a modal loop of the display goes on: not once the display is
// lost or the application was told to end.
bool ModalLoopGoesOn() { return !sDisplayLost && !VWindowServer::IsModalLoopsEndRequested(); }

// While a modal loop waits for the display, GTK's wait ends at least every
// tenth of a second, so that an end asked from a signal handler is seen.
class StModalWake {
public:
    StModalWake()
        : fSource(g_timeout_add(
              100, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr))
    {}
    ~StModalWake() { g_source_remove(fSource); }
    StModalWake(const StModalWake&) = delete;
    StModalWake& operator=(const StModalWake&) = delete;

private:
    guint fSource;
};

// Runs inWork in the main task, the caller waiting for its end with its run
// token given up; at once when the caller is the main task (or no task).
// The display's modal loops run there only: the web engine ties its event
// sources to the main thread, and served from a process's thread they are
// due again at once, for ever (the loop spins and its menu never shows).
// False when the main task did not run it.
bool OnMainTask(const std::function<void()>& inWork)
{
    VTask* current = VTask::GetCurrent();
    VTask* main = VTaskMgr::GetMainTask();
    if (current == nullptr || main == nullptr || current == main) {
        inWork();
        return true;
    }
    class VMainTaskWork : public VMessage {
    public:
        explicit VMainTaskWork(const std::function<void()>& inWork) : fWork(inWork) {}
        void DoExecute() override { fWork(); }

    private:
        const std::function<void()>& fWork;
    };
    VRefPtr<VMainTaskWork> work = AdoptRef(new VMainTaskWork(inWork));
    return work->SendTo(main);
}

#ifdef GDK_WINDOWING_X11
// Xlib ends the program when the connection breaks unless these take over;
// the loss is then noticed at the next serving of events.
int OnXIOError(Display*)
{
    sDisplayLost = true;
    return 0;
}

void OnXIOErrorExit(Display*, void*) { sDisplayLost = true; }
#endif

// The tick count of a display event: the tick clock's now less the time
// since the event was made, so that a click served late still counts by
// when it was made, not by when it was read. Event times are the display
// server's milliseconds: their offset from the steady clock is first taken
// from the server's time now (X11), then raised to the largest seen (an
// event is never read before it is made).
bool sAnchored = false;   // taken again for each backend (its display may be another)
int32_t sOffset = 0;

uint32_t EventTicks(guint32 inTime, GdkWindow* inWindow)
{
    const uint32_t now = VTickClock::GetTicks();
    if (inTime == GDK_CURRENT_TIME)
        return now;
    auto localNow = [] {
        return uint32_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    };
#ifdef GDK_WINDOWING_X11
    if (!sAnchored && inWindow != nullptr && GDK_IS_X11_WINDOW(inWindow)) {
        guint32 server = gdk_x11_get_server_time(inWindow);
        sOffset = int32_t(server - localNow());
        sAnchored = true;
    }
#else
    (void)inWindow;
#endif
    const uint32_t local = localNow();
    const auto offset = int32_t(inTime - local);
    if (!sAnchored || int32_t(uint32_t(offset) - uint32_t(sOffset)) > 0) {
        sOffset = offset;
        sAnchored = true;
    }
    int64_t age = int64_t(sOffset) - int64_t(offset);   // milliseconds since the event, at least 0
    age = std::clamp<int64_t>(age, 0, 60000);
    return now - uint32_t(age * 60 / 1000);
}

// Special keys of the display to the toolbox key codes.
uint16_t KeyCodeOf(guint inKeyval)
{
    switch (inKeyval) {
        case GDK_KEY_Return:
            return 36;
        case GDK_KEY_Tab:
        case GDK_KEY_ISO_Left_Tab:
            return 48;
        case GDK_KEY_BackSpace:
            return 51;
        case GDK_KEY_Escape:
            return 53;
        case GDK_KEY_KP_Enter:
            return 76;
        case GDK_KEY_Delete:
            return 117;
        case GDK_KEY_Home:
            return 115;
        case GDK_KEY_Page_Up:
            return 116;
        case GDK_KEY_End:
            return 119;
        case GDK_KEY_Page_Down:
            return 121;
        case GDK_KEY_Left:
            return 123;
        case GDK_KEY_Right:
            return 124;
        case GDK_KEY_Down:
            return 125;
        case GDK_KEY_Up:
            return 126;
        case GDK_KEY_F1:
            return 122;
        case GDK_KEY_F2:
            return 120;
        case GDK_KEY_F3:
            return 99;
        case GDK_KEY_F4:
            return 118;
        case GDK_KEY_F5:
            return 96;
        case GDK_KEY_F6:
            return 97;
        case GDK_KEY_F7:
            return 98;
        case GDK_KEY_F8:
            return 100;
        case GDK_KEY_F9:
            return 101;
        case GDK_KEY_F10:
            return 109;
        case GDK_KEY_F11:
            return 103;
        case GDK_KEY_F12:
            return 111;
        case GDK_KEY_F13:
            return 105;
        case GDK_KEY_F14:
            return 107;
        case GDK_KEY_F15:
            return 113;
        case GDK_KEY_Help:
        case GDK_KEY_Insert:   // where the help key is on other keyboards
            return 114;
        default:
            return 0;
    }
}

// Control is Command, Alt is Option, Super is Control.
uint32_t ModifiersOf(guint inState)
{
    uint32_t m = 0;
    if (inState & GDK_CONTROL_MASK)
        m |= kModifier_Command;
    if (inState & GDK_SHIFT_MASK)
        m |= kModifier_Shift;
    if (inState & GDK_LOCK_MASK)
        m |= kModifier_CapsLock;
    if (inState & GDK_MOD1_MASK)
        m |= kModifier_Option;
    if (inState & (GDK_SUPER_MASK | GDK_MOD4_MASK))
        m |= kModifier_Control;
    return m;
}

class VGtkWindowBackend : public VHeadlessWindowBackend, private IAnswerProvider {
public:
    VGtkWindowBackend()
    {
        fClipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        fOwnerChange = g_signal_connect(fClipboard, "owner-change", G_CALLBACK(&OnOwnerChange), this);
        fPushed = VPasteboard::Get().GetChangeCount();
        // Drop-down lists and pop-up menus open as this display's pop-ups,
        // alerts as its dialogs.
        sShown = this;
        SetPopUpListTracker(&TrackPopUp);
        VScriptedAnswers::Get().SetProvider(this);
    }
    ~VGtkWindowBackend() override
    {
        if (sShown == this) {
            sShown = nullptr;
            SetPopUpListTracker(nullptr);
            VScriptedAnswers::Get().SetProvider(nullptr);
        }
        if (sDisplayDead) {
            fMenuBar.Abandon();
            return;   // the widgets went with the display
        }
        g_signal_handler_disconnect(fClipboard, fOwnerChange);
        if (gtk_clipboard_get_owner(fClipboard) == G_OBJECT(fClipboardOwner))
            gtk_clipboard_clear(fClipboard);
        g_object_unref(fClipboardOwner);
        for (auto& [data, native] : fNative)
            DestroyNative(native);
        fNative.clear();
        if (fTipWindow != nullptr)
            gtk_widget_destroy(fTipWindow);
        for (auto& [number, popUp] : fTypeAheads)
            gtk_widget_destroy(popUp->fWindow);
        fTypeAheads.clear();
        while (!sDisplayLost && g_main_context_iteration(nullptr, FALSE)) {
        }
    }

    void CreatePlatformWindow(const VWindow& inWindow) override
    {
        VHeadlessWindowBackend::CreatePlatformWindow(inWindow);
        if (inWindow.IsNull())
            return;
        const VWindowAttributes& a = inWindow.GetData()->fAttributes;
        Native n;
        n.fData = inWindow.GetData();
        n.fWindow = gtk_window_new(a.fBackendLevel == kBackendLevel_PopUpMenu ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
        gtk_window_set_gravity(GTK_WINDOW(n.fWindow), GDK_GRAVITY_STATIC);
        n.fArea = gtk_drawing_area_new();
        // The content is drawn by the drawing area; widgets of other GTK
        // libraries (web views) are laid over it at their rectangles.
        n.fOverlay = gtk_overlay_new();
        gtk_widget_set_can_focus(n.fArea, TRUE);
        gtk_widget_add_events(n.fArea, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                           GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                                           GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
        gtk_container_add(GTK_CONTAINER(n.fOverlay), n.fArea);
        gtk_container_add(GTK_CONTAINER(n.fWindow), n.fOverlay);
        n.fIM = gtk_im_context_simple_new();
        auto* self = new Link{this, inWindow.GetData()};
        n.fLink = self;
        g_signal_connect(n.fArea, "draw", G_CALLBACK(&OnDraw), self);
        g_signal_connect(n.fOverlay, "get-child-position", G_CALLBACK(&OnChildPosition), self);
        g_signal_connect(n.fArea, "button-press-event", G_CALLBACK(&OnButton), self);
        g_signal_connect(n.fArea, "button-release-event", G_CALLBACK(&OnButton), self);
        g_signal_connect(n.fArea, "motion-notify-event", G_CALLBACK(&OnMotion), self);
        g_signal_connect(n.fArea, "scroll-event", G_CALLBACK(&OnScroll), self);
        g_signal_connect(n.fWindow, "key-press-event", G_CALLBACK(&OnKey), self);
        g_signal_connect(n.fWindow, "key-release-event", G_CALLBACK(&OnKey), self);
        g_signal_connect(n.fWindow, "focus-in-event", G_CALLBACK(&OnFocusIn), self);
        g_signal_connect(n.fWindow, "configure-event", G_CALLBACK(&OnConfigure), self);
        g_signal_connect(n.fWindow, "delete-event", G_CALLBACK(&OnDelete), self);
        g_signal_connect(n.fWindow, "window-state-event", G_CALLBACK(&OnWindowState), self);
        g_signal_connect(n.fIM, "commit", G_CALLBACK(&OnCommit), self);
        g_signal_connect(n.fIM, "preedit-changed", G_CALLBACK(&OnPreeditChanged), self);
        g_signal_connect(n.fIM, "retrieve-surrounding", G_CALLBACK(&OnRetrieveSurrounding), self);
        g_signal_connect(n.fIM, "delete-surrounding", G_CALLBACK(&OnDeleteSurrounding), self);
        g_signal_connect(n.fArea, "realize", G_CALLBACK(&OnAreaRealize), self);
        gtk_drag_dest_set(n.fArea, GtkDestDefaults(0), nullptr, 0, GDK_ACTION_COPY);
        gtk_drag_dest_add_uri_targets(n.fArea);
        {
            GtkTargetList* targets = gtk_drag_dest_get_target_list(n.fArea);
            gtk_target_list_add_text_targets(targets, 0);
            gtk_target_list_add_image_targets(targets, 0, FALSE);
        }
        g_signal_connect(n.fArea, "drag-motion", G_CALLBACK(&OnDragMotion), self);
        g_signal_connect(n.fArea, "drag-leave", G_CALLBACK(&OnDragLeave), self);
        g_signal_connect(n.fArea, "drag-drop", G_CALLBACK(&OnDragDrop), self);
        g_signal_connect(n.fArea, "drag-data-received", G_CALLBACK(&OnDragDataReceived), self);
        g_signal_connect(n.fArea, "drag-data-get", G_CALLBACK(&OnDragDataGet), self);
        g_signal_connect(n.fArea, "drag-end", G_CALLBACK(&OnDragEnd), self);
        g_signal_connect(n.fWindow, "focus-out-event", G_CALLBACK(&OnFocusOut), self);
        fNative[inWindow.GetData()] = n;
        ApplyWindowAttributes(inWindow);
        SetPlatformWindowTitle(inWindow);
        MovePlatformWindow(inWindow);
    }

    void DestroyPlatformWindow(const VWindow& inWindow) override
    {
        auto it = fNative.find(inWindow.GetData());
        if (it != fNative.end()) {
            DestroyNative(it->second);
            fNative.erase(it);
        }
        VHeadlessWindowBackend::DestroyPlatformWindow(inWindow);
    }

    void ShowPlatformWindow(const VWindow& inWindow) override
    {
        VHeadlessWindowBackend::ShowPlatformWindow(inWindow);
        if (Native* n = Find(inWindow)) {
            gtk_widget_show_all(n->fWindow);
            MovePlatformWindow(inWindow);
            // What opens shows in front of the windows already open.
            if (gtk_widget_get_realized(n->fWindow))
                gdk_window_raise(gtk_widget_get_window(n->fWindow));
        }
    }

    void HidePlatformWindow(const VWindow& inWindow) override
    {
        if (Native* n = Find(inWindow))
            gtk_widget_hide(n->fWindow);
    }

    void MovePlatformWindow(const VWindow& inWindow) override
    {
        if (Native* n = Find(inWindow)) {
            VRect c = inWindow.GetContentRect();
            n->fAsked = c;
            gtk_window_move(GTK_WINDOW(n->fWindow), int(std::lround(c.x)), int(std::lround(c.y)));
        }
    }

    void ResizePlatformWindow(const VWindow& inWindow) override
    {
        VHeadlessWindowBackend::ResizePlatformWindow(inWindow);
        ResizeNative(inWindow);
    }

    void ApplyWindowAttributes(const VWindow& inWindow) override
    {
        Native* n = Find(inWindow);
        if (n == nullptr)
            return;
        const VWindowAttributes& a = inWindow.GetData()->fAttributes;
        GtkWindow* w = GTK_WINDOW(n->fWindow);
        if (a.fBackendLevel == kBackendLevel_PopUpMenu) {
            gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_POPUP_MENU);
        } else {
            gtk_window_set_decorated(w, (a.fStyle & kWindowStyle_Titled) != 0);
            gtk_window_set_deletable(w, (a.fStyle & kWindowStyle_Closable) != 0);
            gtk_window_set_resizable(w, (a.fStyle & kWindowStyle_Resizable) != 0);
            if (a.fBackendLevel == kBackendLevel_Floating) {
                // A palette is a utility window, never kept above every
                // other: the windows, alerts and file choosers opened after
                // it show in front of it.
                gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_UTILITY);
                gtk_window_set_keep_above(w, FALSE);
                gtk_window_set_skip_taskbar_hint(w, TRUE);
            } else if (a.fBackendLevel == kBackendLevel_ModalPanel || inWindow.GetData()->fSheet) {
                gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_DIALOG);
                gtk_window_set_modal(w, TRUE);
            } else {
                gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_NORMAL);
            }
        }
        // A window the mouse passes through (a drag image) takes no input.
        if (a.fIgnoresMouse) {
            cairo_region_t* none = cairo_region_create();
            gtk_widget_input_shape_combine_region(n->fWindow, none);
            cairo_region_destroy(none);
        }
        gtk_window_set_transient_for(w, nullptr);
        if (a.fParentSerial != 0) {
            for (auto& [data, other] : fNative)
                if (data->GetSerial() == a.fParentSerial)
                    gtk_window_set_transient_for(w, GTK_WINDOW(other.fWindow));
        }
        GdkGeometry hints{};
        int mask = 0;
        if (a.fMinWidth > 0 || a.fMinHeight > 0) {
            hints.min_width = int(a.fMinWidth);
            hints.min_height = int(a.fMinHeight);
            mask |= GDK_HINT_MIN_SIZE;
        }
        if (a.fMaxWidth > 0 || a.fMaxHeight > 0) {
            hints.max_width = a.fMaxWidth > 0 ? int(a.fMaxWidth) : G_MAXSHORT;
            hints.max_height = a.fMaxHeight > 0 ? int(a.fMaxHeight) : G_MAXSHORT;
            mask |= GDK_HINT_MAX_SIZE;
        }
        gtk_window_set_geometry_hints(w, nullptr, mask != 0 ? &hints : nullptr, GdkWindowHints(mask));
        ResizeNative(inWindow);
    }

    void SetPlatformWindowTitle(const VWindow& inWindow) override
    {
        if (Native* n = Find(inWindow)) {
            // Unsaved changes show as a "*" before the title, as desktop
            // applications mark them.
            const std::string title = (inWindow.IsModified() ? "*" : "") + inWindow.GetTitle().ToStdString();
            gtk_window_set_title(GTK_WINDOW(n->fWindow), title.c_str());
        }
    }

    void MakePlatformWindowKey(const VWindow& inWindow) override
    {
        if (Native* n = Find(inWindow)) {
            // A window the display has just focused is not presented again;
            // its content still takes the keys.
            if (gtk_widget_get_visible(n->fWindow) && !fTakingDisplayFocus)
                gtk_window_present(GTK_WINDOW(n->fWindow));
            gtk_widget_grab_focus(n->fArea);
        }
    }

    void RaisePlatformWindow(const VWindow& inWindow) override
    {
        if (Native* n = Find(inWindow); n != nullptr && gtk_widget_get_realized(n->fWindow))
            gdk_window_raise(gtk_widget_get_window(n->fWindow));
    }

    bool ServePendingEvents() override
    {
        bool served = false;
        // A menu choice stops the round: it runs once GTK's dispatch is over.
        for (int i = 0;
             i < 1000 && !sDisplayLost && !fMenuBar.HasPendingChoice() && g_main_context_iteration(nullptr, FALSE); ++i)
            served = true;
        if (!sDisplayLost) {
            FollowInputMethods();
            FollowHeldPointer();
            CheckOutsideDragLeft();
            CheckDragEnded();
            HandDragToDisplay();
            PushPasteboard();
            fMenuBar.Follow();
            FollowToolTip();
            FollowTypeAheads();
        }
        if (sDisplayLost) {
            sDisplayDead = true;
            fNative.clear();   // their widgets went with the display
            fTipWindow = fTipLabel = nullptr;
            for (auto& [number, popUp] : fTypeAheads)
                popUp->fWindow = nullptr;   // went with the display
            fTypeAheads.clear();
            fMenuBar.Abandon();
            VWindowServer::Get().DisplayLost();   // replaces this backend: nothing of it is used after
            return true;
        }
        if (fMenuBar.HasPendingChoice()) {
            fMenuBar.PerformPendingChoice();   // last: the command may replace this backend
            return true;
        }
        return served;
    }

    VGtkMenuBar& GetMenuBar() { return fMenuBar; }

    // The tip the tool tip manager shows, in a pop-up of its own below and
    // right of the mouse point it was asked at; hidden with the tip.
    void FollowToolTip()
    {
        // A tip waiting for its delay shows once the delay is over, with the
        // mouse resting where it was asked (no move needs to come again).
        VToolTipManager& tips = VToolTipManager::Get();
        tips.Idle();
        if (!tips.IsShown() || tips.GetText().IsEmpty()) {
            if (fTipWindow != nullptr && gtk_widget_get_visible(fTipWindow))
                gtk_widget_hide(fTipWindow);
            fTipText.clear();
            return;
        }
        const std::string text = tips.GetText().ToStdString();
        const VPoint at = tips.GetPosition();
        if (fTipWindow != nullptr && gtk_widget_get_visible(fTipWindow) && text == fTipText && at == fTipAt)
            return;
        if (fTipWindow == nullptr) {
            fTipWindow = gtk_window_new(GTK_WINDOW_POPUP);
            gtk_window_set_type_hint(GTK_WINDOW(fTipWindow), GDK_WINDOW_TYPE_HINT_TOOLTIP);
            gtk_window_set_resizable(GTK_WINDOW(fTipWindow), FALSE);
            gtk_container_set_border_width(GTK_CONTAINER(fTipWindow), 4);
            fTipLabel = gtk_label_new(nullptr);
            gtk_label_set_line_wrap(GTK_LABEL(fTipLabel), TRUE);
            gtk_label_set_max_width_chars(GTK_LABEL(fTipLabel), 80);
            gtk_container_add(GTK_CONTAINER(fTipWindow), fTipLabel);
        }
        // The tip's line breaks are carriage returns.
        std::string shown = text;
        std::replace(shown.begin(), shown.end(), '\r', '\n');
        gtk_label_set_text(GTK_LABEL(fTipLabel), shown.c_str());
        gtk_window_resize(GTK_WINDOW(fTipWindow), 1, 1);
        gtk_window_move(GTK_WINDOW(fTipWindow), int(std::lround(at.x)) + 12, int(std::lround(at.y)) + 16);
        gtk_widget_show_all(fTipWindow);
        fTipText = text;
        fTipAt = at;
    }
    // The completion pop-ups of code areas, each in a pop-up window of the
    // display that never takes the focus (the keys stay with the code
    // area's window): it paints the pop-up's picture, follows its place
    // beside the caret and tells its clicks back; it goes when the pop-up
    // hides or its window does.
    struct TypeAheadNative {
        uint32_t fNumber = 0;
        GtkWidget* fWindow = nullptr;
        VRefPtr<VImageGraphicContext> fImage;
        uint64_t fStamp = 0;
        VRect fPlace{-1, -1, 0, 0};   // on the screen
    };
    void FollowTypeAheads()
    {
        const std::vector<VTypeAheadWindow::ShownState> shown = VTypeAheadWindow::GetShownStates();
        std::map<uint32_t, const VTypeAheadWindow::ShownState*> wanted;
        for (const VTypeAheadWindow::ShownState& state : shown) {
            // Only over its window while that window has the keys: another
            // window brought to the front hides it until it comes back.
            Native* parent = Find(state.fParent);
            if (state.fImage && parent != nullptr && gtk_widget_get_visible(parent->fWindow) &&
                gtk_widget_get_realized(parent->fArea) && gtk_window_is_active(GTK_WINDOW(parent->fWindow)))
                wanted[state.fNumber] = &state;
        }
        for (auto it = fTypeAheads.begin(); it != fTypeAheads.end();) {
            if (wanted.count(it->first) == 0) {
                gtk_widget_destroy(it->second->fWindow);
                it = fTypeAheads.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& [number, state] : wanted) {
            std::unique_ptr<TypeAheadNative>& popUp = fTypeAheads[number];
            if (!popUp) {
                popUp = std::make_unique<TypeAheadNative>();
                popUp->fNumber = number;
                popUp->fWindow = gtk_window_new(GTK_WINDOW_POPUP);
                gtk_window_set_type_hint(GTK_WINDOW(popUp->fWindow), GDK_WINDOW_TYPE_HINT_COMBO);
                gtk_window_set_resizable(GTK_WINDOW(popUp->fWindow), FALSE);
                gtk_window_set_accept_focus(GTK_WINDOW(popUp->fWindow), FALSE);
                gtk_widget_set_can_focus(popUp->fWindow, FALSE);
                GtkWidget* area = gtk_drawing_area_new();
                gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK);
                gtk_container_add(GTK_CONTAINER(popUp->fWindow), area);
                g_signal_connect(area, "draw", G_CALLBACK(&OnTypeAheadDraw), popUp.get());
                g_signal_connect(area, "button-press-event", G_CALLBACK(&OnTypeAheadButton), popUp.get());
            }
            Native* parent = Find(state->fParent);
            gtk_window_set_transient_for(GTK_WINDOW(popUp->fWindow), GTK_WINDOW(parent->fWindow));
            // Beside the caret: the parent's content on the screen, plus
            // the pop-up's place in it.
            gint x = 0, y = 0;
            gdk_window_get_origin(gtk_widget_get_window(parent->fArea), &x, &y);
            const VRect place{double(x) + std::round(state->fLocalFrame.x),
                              double(y) + std::round(state->fLocalFrame.y), double(state->fImage->GetWidth()),
                              double(state->fImage->GetHeight())};
            if (popUp->fStamp != state->fStamp || !(place == popUp->fPlace)) {
                popUp->fImage = state->fImage;
                popUp->fStamp = state->fStamp;
                if (place.width != popUp->fPlace.width || place.height != popUp->fPlace.height) {
                    gtk_widget_set_size_request(gtk_bin_get_child(GTK_BIN(popUp->fWindow)), int(place.width),
                                                int(place.height));
                    gtk_window_resize(GTK_WINDOW(popUp->fWindow), int(place.width), int(place.height));
                }
                gtk_window_move(GTK_WINDOW(popUp->fWindow), int(place.x), int(place.y));
                popUp->fPlace = place;
                gtk_widget_show_all(popUp->fWindow);
                gtk_widget_queue_draw(popUp->fWindow);
            }
        }
    }
    static gboolean OnTypeAheadDraw(GtkWidget*, cairo_t* inCairo, gpointer inPopUp)
    {
        auto* popUp = static_cast<TypeAheadNative*>(inPopUp);
        if (!popUp->fImage || !popUp->fImage->IsValid())
            return FALSE;
        cairo_set_source_surface(inCairo, popUp->fImage->GetSurface(), 0, 0);
        cairo_set_operator(inCairo, CAIRO_OPERATOR_SOURCE);
        cairo_paint(inCairo);
        return TRUE;
    }
    static gboolean OnTypeAheadButton(GtkWidget*, GdkEventButton* inEvent, gpointer inPopUp)
    {
        if (inEvent->type == GDK_BUTTON_PRESS && inEvent->button == 1)
            VTypeAheadWindow::ClickShown(static_cast<TypeAheadNative*>(inPopUp)->fNumber,
                                         VPoint{inEvent->x, inEvent->y});
        return TRUE;
    }
    bool GetShownTypeAhead(VRect& outGlobal) const
    {
        for (const auto& [number, popUp] : fTypeAheads)
            if (gtk_widget_get_visible(popUp->fWindow)) {
                outGlobal = popUp->fPlace;
                return true;
            }
        return false;
    }

    bool GetShownToolTip(std::string& outText, VRect& outGlobal) const
    {
        if (fTipWindow == nullptr || !gtk_widget_get_visible(fTipWindow))
            return false;
        int x = 0, y = 0, width = 0, height = 0;
        gtk_window_get_position(GTK_WINDOW(fTipWindow), &x, &y);
        gtk_window_get_size(GTK_WINDOW(fTipWindow), &width, &height);
        outText = gtk_label_get_text(GTK_LABEL(fTipLabel));
        outGlobal = VRect{double(x), double(y), double(width), double(height)};
        return true;
    }

    // A GtkMenu of the items, popped up under the anchor: GTK's menu grabs
    // the pointer and the keyboard, moves its highlight with the arrows,
    // chooses on Return or a click and closes on Escape or a click
    // outside. The caller waits in a loop of its own until it closed.
    static bool TrackPopUp(const VWindow& inWindow, const VRect& inAnchor, const std::vector<VPopUpListItem>& inItems,
                           int32_t inCurrent, int32_t& outChosen)
    {
        outChosen = -1;
        bool shown = false;
        if (!OnMainTask([&] {
                shown = sShown != nullptr && sShown->TrackPopUpList(inWindow, inAnchor, inItems, inCurrent, outChosen);
            }))
            return false;
        return shown;
    }

    // The lines of a pop-up in a GtkMenu, numbered depth first from
    // ioNumber: a line with lines of its own holds them as a GTK submenu,
    // which GTK opens beside it when the mouse rests on it or the keys
    // enter it. A chosen line writes its number into *ioChosen.
    static void FillPopUp(GtkWidget* ioMenu, const std::vector<VPopUpListItem>& inItems, int32_t inCurrent,
                          int32_t& ioNumber, int32_t* ioChosen, GtkWidget*& outCurrent)
    {
        for (const VPopUpListItem& item : inItems) {
            const int32_t number = ioNumber++;
            GtkWidget* widget = nullptr;
            if (item.fSeparator) {
                widget = gtk_separator_menu_item_new();
            } else {
                const std::string title = item.fTitle.ToStdString();
                const bool check = (item.fChecked || item.fMixed) && item.fChildren.empty();
                widget = check ? gtk_check_menu_item_new_with_label(title.c_str())
                               : gtk_menu_item_new_with_label(title.c_str());
                if (check && item.fChecked)
                    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), TRUE);
                if (check && item.fMixed)
                    gtk_check_menu_item_set_inconsistent(GTK_CHECK_MENU_ITEM(widget), TRUE);
                if (item.fIcon)
                    GtkPopUpIcon(widget, *item.fIcon, title);
                gtk_widget_set_sensitive(widget, item.fEnabled);
                if (!item.fChildren.empty()) {
                    GtkWidget* sub = gtk_menu_new();
                    FillPopUp(sub, item.fChildren, -1, ioNumber, ioChosen, outCurrent);
                    gtk_widget_show_all(sub);
                    gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), sub);
                } else {
                    g_object_set_data(G_OBJECT(widget), "ovak-index", GINT_TO_POINTER(int(number) + 1));
                    g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkMenuItem* inItem, gpointer inChosen) {
                                         *static_cast<int32_t*>(inChosen) =
                                             GPOINTER_TO_INT(g_object_get_data(G_OBJECT(inItem), "ovak-index")) - 1;
                                     }),
                                     ioChosen);
                }
                if (number == inCurrent && item.fEnabled)
                    outCurrent = widget;
            }
            gtk_menu_shell_append(GTK_MENU_SHELL(ioMenu), widget);
        }
    }

    bool TrackPopUpList(const VWindow& inWindow, const VRect& inAnchor, const std::vector<VPopUpListItem>& inItems,
                        int32_t inCurrent, int32_t& outChosen)
    {
        outChosen = -1;
        Native* n = Find(inWindow);
        if (n == nullptr || sDisplayDead || !ModalLoopGoesOn() || !gtk_widget_get_realized(n->fArea))
            return false;
        struct Tracking {
            int32_t fChosen = -1;
            bool fClosed = false;
        } tracking;
        GtkWidget* menu = gtk_menu_new();
        g_object_ref_sink(menu);
        GtkWidget* current = nullptr;
        int32_t number = 0;
        FillPopUp(menu, inItems, inCurrent, number, &tracking.fChosen, current);
        g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell*, gpointer inTracking) {
                             static_cast<Tracking*>(inTracking)->fClosed = true;
                         }),
                         &tracking);
        gtk_widget_show_all(menu);
        gtk_menu_attach_to_widget(GTK_MENU(menu), n->fArea, nullptr);
        const GdkRectangle anchor{int(std::lround(inAnchor.x)), int(std::lround(inAnchor.y)),
                                  std::max(1, int(std::lround(inAnchor.width))),
                                  std::max(1, int(std::lround(inAnchor.height)))};
        gtk_widget_set_size_request(menu, anchor.width, -1);
        // A pop-up asked for by a process comes after the press that asked
        // for it has been handled, so the toolkit has no current event. It
        // is given that press: without it the menu takes the release of the
        // very click that opened it (still on its way on a busy machine) for
        // a click outside and closes at once. Should the display refuse the
        // grab at that press's time (a later grab since), the pop-up is
        // asked again at the present time.
        GdkEvent* handled = gtk_get_current_event();
        const GdkEvent* trigger = handled == nullptr ? sLastPress : nullptr;
        if (handled != nullptr)
            gdk_event_free(handled);
        gtk_menu_popup_at_rect(GTK_MENU(menu), gtk_widget_get_window(n->fArea), &anchor, GDK_GRAVITY_SOUTH_WEST,
                               GDK_GRAVITY_NORTH_WEST, trigger);
        if (!gtk_widget_get_visible(menu) && trigger != nullptr)
            gtk_menu_popup_at_rect(GTK_MENU(menu), gtk_widget_get_window(n->fArea), &anchor, GDK_GRAVITY_SOUTH_WEST,
                                   GDK_GRAVITY_NORTH_WEST, nullptr);
        if (!gtk_widget_get_visible(menu)) {   // no grab: the display refused the pop-up
            gtk_widget_destroy(menu);
            g_object_unref(menu);
            return false;
        }
        if (current != nullptr)
            gtk_menu_shell_select_item(GTK_MENU_SHELL(menu), current);
        // The choice is emitted after the menu deactivated, in the same
        // dispatch: both are seen when the loop stops.
        {
            const StModalWake wake;
            while (!tracking.fClosed && ModalLoopGoesOn() && Find(inWindow) != nullptr)
                (void)g_main_context_iteration(nullptr, TRUE);
        }
        if (!tracking.fClosed && !sDisplayLost) {
            gtk_menu_popdown(GTK_MENU(menu));
            tracking.fChosen = -1;   // ended from outside: nothing chosen
        }
        if (!sDisplayLost)
            gtk_widget_destroy(menu);
        g_object_unref(menu);
        outChosen = tracking.fChosen;
        return true;
    }

    // Alerts and file dialogs are asked in modal dialogs of the display;
    // the other questions keep the script (colours and printing have
    // dialogs of their own elsewhere, or none yet).
    bool Asks(EQuestionKind inKind) const override
    {
        return !sDisplayDead && (inKind == EQuestionKind::kAlert || inKind == EQuestionKind::kFileOpen ||
                                 inKind == EQuestionKind::kFileSave || inKind == EQuestionKind::kFolder);
    }

    // A file to open, a file to save or a folder, chosen in the toolkit's
    // file chooser: its title, start folder and (to save) default name are
    // the question's. The caller waits in a loop of its own, as for an
    // alert; Cancel, Escape, the close box and a lost display cancel. A
    // file to save that exists already is the caller's to judge.
    VScriptedAnswer AnswerFile(const VScriptedQuestion& inQuestion)
    {
        VScriptedAnswer answer = VScriptedAnswer::Cancel(inQuestion.fKind);
        const GtkFileChooserAction action = inQuestion.fKind == EQuestionKind::kFileSave ? GTK_FILE_CHOOSER_ACTION_SAVE
                                            : inQuestion.fKind == EQuestionKind::kFolder
                                                ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                : GTK_FILE_CHOOSER_ACTION_OPEN;
        const std::string title = !inQuestion.fTitle.IsEmpty()                      ? inQuestion.fTitle.ToStdString()
                                  : !inQuestion.fMessage.IsEmpty()                  ? inQuestion.fMessage.ToStdString()
                                  : action == GTK_FILE_CHOOSER_ACTION_SAVE          ? std::string("Save File")
                                  : action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER ? std::string("Choose Folder")
                                                                                    : std::string("Open File");
        GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), nullptr, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                                        action == GTK_FILE_CHOOSER_ACTION_SAVE ? "_Save" : "_Open",
                                                        GTK_RESPONSE_ACCEPT, nullptr);
        g_object_ref_sink(dialog);
        gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
        gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        gtk_file_chooser_set_local_only(chooser, TRUE);
        if (!inQuestion.fStartFolder.IsEmpty())
            (void)gtk_file_chooser_set_current_folder(chooser, inQuestion.fStartFolder.ToStdString().c_str());
        if (action == GTK_FILE_CHOOSER_ACTION_SAVE && !inQuestion.fDetail.IsEmpty())
            gtk_file_chooser_set_current_name(chooser, inQuestion.fDetail.ToStdString().c_str());
        struct Asking {
            int fResponse = GTK_RESPONSE_NONE;
            bool fDone = false;
        } asking;
        g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint inResponse, gpointer inAsking) {
                             auto* a = static_cast<Asking*>(inAsking);
                             a->fResponse = inResponse;
                             a->fDone = true;
                         }),
                         &asking);
        gtk_widget_show_all(dialog);
        gtk_window_present(GTK_WINDOW(dialog));
        {
            const StModalWake wake;
            while (!asking.fDone && ModalLoopGoesOn())
                (void)g_main_context_iteration(nullptr, TRUE);
        }
        if (asking.fDone && asking.fResponse == GTK_RESPONSE_ACCEPT && !sDisplayLost) {
            if (gchar* chosen = gtk_file_chooser_get_filename(chooser)) {
                answer = VScriptedAnswer::Path(inQuestion.fKind, VString(chosen));
                g_free(chosen);
            }
        }
        if (!sDisplayLost)
            gtk_widget_destroy(dialog);
        g_object_unref(dialog);
        return answer;
    }

    // The alert's message and detail over its buttons, the first the
    // default at the right (Return chooses it), Escape or the close box
    // its cancel. Its title is the alert's, else the application's name.
    // The caller waits in a loop of its own, as for a pop-up, until a
    // button is chosen, the dialog closed or the display lost.
    VScriptedAnswer Answer(const VScriptedQuestion& inQuestion) override
    {
        VScriptedAnswer answer = VScriptedAnswer::Cancel(inQuestion.fKind);
        // A preemptive process's alert is cancelled, as headless: it runs
        // beside the others. A cooperative process's question is asked by
        // the main task, which runs the display's modal loops.
        const VTask* current = VTask::GetCurrent();
        if (sDisplayLost || sDisplayDead || !ModalLoopGoesOn() || (current != nullptr && current->IsPreemptive()))
            return answer;
        if (current != nullptr && !current->IsMain()) {
            if (!OnMainTask([&] {
                    if (sShown != nullptr)
                        answer = sShown->Answer(inQuestion);
                }))
                return VScriptedAnswer::Cancel(inQuestion.fKind);
            return answer;
        }
        if (inQuestion.fKind != EQuestionKind::kAlert)
            return AnswerFile(inQuestion);
        const std::string title =
            inQuestion.fTitle.IsEmpty() ? std::string(program_invocation_short_name) : inQuestion.fTitle.ToStdString();
        GtkWidget* dialog = gtk_dialog_new();
        g_object_ref_sink(dialog);
        gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
        gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
        gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
        gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
        for (auto& [data, other] : fNative)
            if (inQuestion.fParentSerial != 0 && data->GetSerial() == inQuestion.fParentSerial) {
                gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(other.fWindow));
                gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
            }
        GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
        gtk_container_set_border_width(GTK_CONTAINER(texts), 12);
        const auto addText = [&](const VString& inText, bool inStrong) {
            if (inText.IsEmpty())
                return;
            std::string text = inText.ToStdString();
            std::replace(text.begin(), text.end(), '\r', '\n');
            GtkWidget* label = gtk_label_new(nullptr);
            if (inStrong) {
                gchar* markup = g_markup_printf_escaped("<b>%s</b>", text.c_str());
                gtk_label_set_markup(GTK_LABEL(label), markup);
                g_free(markup);
            } else {
                gtk_label_set_text(GTK_LABEL(label), text.c_str());
            }
            // A long path breaks anywhere rather than widening the dialog.
            gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
            gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
            gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
            gtk_label_set_xalign(GTK_LABEL(label), 0);
            gtk_box_pack_start(GTK_BOX(texts), label, FALSE, FALSE, 0);
        };
        addText(inQuestion.fMessage, !inQuestion.fDetail.IsEmpty());
        addText(inQuestion.fDetail, false);
        gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), texts, TRUE, TRUE, 0);
        const std::vector<VString> buttons =
            inQuestion.fChoices.empty() ? std::vector<VString>{VString("OK")} : inQuestion.fChoices;
        GtkWidget* preferred = nullptr;
        for (size_t i = buttons.size(); i-- > 0;) {
            GtkWidget* button = gtk_dialog_add_button(GTK_DIALOG(dialog), buttons[i].ToStdString().c_str(), int(i));
            if (i == 0)
                preferred = button;
        }
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
        struct Asking {
            int fResponse = GTK_RESPONSE_NONE;
            bool fDone = false;
        } asking;
        g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint inResponse, gpointer inAsking) {
                             auto* a = static_cast<Asking*>(inAsking);
                             a->fResponse = inResponse;
                             a->fDone = true;
                         }),
                         &asking);
        gtk_widget_show_all(dialog);
        if (preferred != nullptr)
            gtk_widget_grab_focus(preferred);
        gtk_window_present(GTK_WINDOW(dialog));
        {
            const StModalWake wake;
            while (!asking.fDone && ModalLoopGoesOn())
                (void)g_main_context_iteration(nullptr, TRUE);
        }
        if (!sDisplayLost)
            gtk_widget_destroy(dialog);
        g_object_unref(dialog);
        // Escape, the close box and a lost display answer the alert's cancel.
        if (asking.fDone && asking.fResponse >= 0 && asking.fResponse < int(buttons.size())) {
            answer = VScriptedAnswer::Button(asking.fResponse);
            answer.fKind = inQuestion.fKind;
        }
        return answer;
    }

    bool GetInputCursor(const VWindow& inWindow, VRect& outLocal)
    {
        Native* n = Find(inWindow);
        if (n == nullptr)
            return false;
        outLocal = n->fCursor;
        return true;
    }

    bool IsOnDisplay() const override { return true; }

    void Beep() override
    {
        if (GdkDisplay* d = gdk_display_get_default())
            gdk_display_beep(d);
    }

    bool GetPlatformScreens(std::vector<VScreenInfo>& outScreens) override
    {
        GdkDisplay* d = gdk_display_get_default();
        if (d == nullptr)
            return false;
        outScreens.clear();
        int count = gdk_display_get_n_monitors(d);
        GdkMonitor* primary = gdk_display_get_primary_monitor(d);
        for (int i = 0; i < count; ++i) {
            GdkMonitor* m = gdk_display_get_monitor(d, i);
            GdkRectangle g, w;
            gdk_monitor_get_geometry(m, &g);
            gdk_monitor_get_workarea(m, &w);
            VScreenInfo s{{double(g.x), double(g.y), double(g.width), double(g.height)},
                          {double(w.x), double(w.y), double(w.width), double(w.height)}};
            if (m == primary)
                outScreens.insert(outScreens.begin(), s);   // index 0 is the main screen
            else
                outScreens.push_back(s);
        }
        return !outScreens.empty();
    }

    bool GetPlatformModifiers(uint32_t& outModifiers) override
    {
        GdkDisplay* d = gdk_display_get_default();
        GdkKeymap* keymap = d != nullptr && !sDisplayLost && !sDisplayDead ? gdk_keymap_get_for_display(d) : nullptr;
        if (keymap == nullptr)
            return false;
        outModifiers = ModifiersOf(gdk_keymap_get_modifier_state(keymap));
        return true;
    }

    void Repaint(const VWindow& inWindow) { DidRedraw(inWindow, VRegion(inWindow.GetLocalContentRect())); }
    bool PlaceWidget(const VWindow& inWindow, GtkWidget* inChild, const VRect& inLocal)
    {
        return PlaceChild(inWindow, inChild, inLocal);
    }
    void RemoveWidget(GtkWidget* inChild) { RemoveChild(inChild); }

    uint64_t GetXID(const VWindow& inWindow)
    {
#ifdef GDK_WINDOWING_X11
        Native* n = Find(inWindow);
        if (n == nullptr || !gtk_widget_get_realized(n->fWindow))
            return 0;
        GdkWindow* g = gtk_widget_get_window(n->fWindow);
        if (GDK_IS_X11_WINDOW(g))
            return uint64_t(gdk_x11_window_get_xid(g));
#else
        (void)inWindow;
#endif
        return 0;
    }

protected:
    // What was drawn again goes to the screen at once: painted straight
    // onto the window (no frame to wait for), else at the next exposure.
    void DidRedraw(const VWindow& inWindow, const VRegion& inRegion) override
    {
        Native* n = Find(inWindow);
        if (n == nullptr)
            return;
        VImageGraphicContext* image = GetSurface(inWindow);
        GdkWindow* target = gtk_widget_get_mapped(n->fArea) ? gtk_widget_get_window(n->fArea) : nullptr;
        if (target != nullptr && image != nullptr && image->IsValid()) {
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            cairo_t* cr = gdk_cairo_create(target);
            G_GNUC_END_IGNORE_DEPRECATIONS
            GtkAllocation area;
            gtk_widget_get_allocation(n->fArea, &area);
            cairo_translate(cr, area.x, area.y);
            for (const VRect& r : inRegion.GetRects())
                cairo_rectangle(cr, r.x, r.y, r.width, r.height);
            cairo_clip(cr);
            // Painted straight onto the window, the image would cover the
            // widgets laid over it: their rectangles are left out.
            bool laidOver = false;
            for (const auto& [child, r] : n->fChildren)
                if (gtk_widget_get_visible(child)) {
                    if (!laidOver)
                        cairo_rectangle(cr, -area.x, -area.y, area.width + 2.0 * std::abs(area.x),
                                        area.height + 2.0 * std::abs(area.y));
                    laidOver = true;
                    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
                }
            if (laidOver) {
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_clip(cr);
            }
            cairo_set_source_surface(cr, image->GetSurface(), 0, 0);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            cairo_destroy(cr);
            ++sPaintCount;
            return;
        }
        VRect b = inRegion.GetBounds();
        int x = int(std::floor(b.x)), y = int(std::floor(b.y));
        gtk_widget_queue_draw_area(n->fArea, x, y, int(std::ceil(b.GetRight())) - x, int(std::ceil(b.GetBottom())) - y);
    }

    // The application's pasteboard, written since it was last offered or
    // taken, is offered as the display's clipboard: text, a PNG picture,
    // file addresses.
    void PushPasteboard()
    {
        VPasteboard& board = VPasteboard::Get();
        if (board.GetChangeCount() == fPushed)
            return;
        fPushed = board.GetChangeCount();
        fOffered.CopyFrom(board);
        std::vector<GtkTargetEntry> targets;
        static char kUtf8[] = "UTF8_STRING", kPlain[] = "text/plain;charset=utf-8", kPng[] = "image/png",
                    kUris[] = "text/uri-list";
        if (fOffered.IsTextAvailable()) {
            targets.push_back({kUtf8, 0, kTarget_Text});
            targets.push_back({kPlain, 0, kTarget_Text});
        }
        if (fOffered.IsDataAvailable(VString(SCRAP_KIND_PNG)))
            targets.push_back({kPng, 0, kTarget_Png});
        if (fOffered.IsFileAvailable())
            targets.push_back({kUris, 0, kTarget_Uris});
        if (targets.empty())
            return;
        (void)gtk_clipboard_set_with_owner(fClipboard, targets.data(), guint(targets.size()), &OnGetClipboard, nullptr,
                                           fClipboardOwner);
    }

private:
    enum : guint { kTarget_Text = 1, kTarget_Png = 2, kTarget_Uris = 3 };

    static void OnGetClipboard(GtkClipboard*, GtkSelectionData* ioData, guint inTarget, gpointer inOwner)
    {
        auto* self = static_cast<VGtkWindowBackend*>(g_object_get_data(G_OBJECT(inOwner), "backend"));
        if (self == nullptr)
            return;
        const VScrap& offered = self->fOffered;
        if (inTarget == kTarget_Text) {
            VString text;
            if (offered.GetText(text)) {
                std::string utf8 = text.ToStdString();
                gtk_selection_data_set_text(ioData, utf8.c_str(), int(utf8.size()));
            }
        } else if (inTarget == kTarget_Png) {
            std::vector<uint8_t> png;
            if (offered.GetData(VString(SCRAP_KIND_PNG), png))
                gtk_selection_data_set(ioData, gdk_atom_intern_static_string("image/png"), 8, png.data(),
                                       int(png.size()));
        } else if (inTarget == kTarget_Uris) {
            SetUris(offered, ioData);
        }
    }

    // The file paths of a scrap as file addresses.
    static void SetUris(const VScrap& inScrap, GtkSelectionData* ioData)
    {
        std::vector<std::string> uris;
        for (const VFilePath& path : inScrap.GetFilePaths()) {
            gchar* uri = g_filename_to_uri(path.GetPath().ToStdString().c_str(), nullptr, nullptr);
            if (uri != nullptr)
                uris.emplace_back(uri);
            g_free(uri);
        }
        std::vector<gchar*> list;
        for (std::string& u : uris)
            list.push_back(u.data());
        list.push_back(nullptr);
        gtk_selection_data_set_uris(ioData, list.data());
    }

    // Another program took the clipboard: its text, picture or files
    // become the application's pasteboard.
    static void OnOwnerChange(GtkClipboard* inClipboard, GdkEvent*, gpointer inSelf)
    {
        auto* self = static_cast<VGtkWindowBackend*>(inSelf);
        if (gtk_clipboard_get_owner(inClipboard) == G_OBJECT(self->fClipboardOwner))
            return;
        gtk_clipboard_request_targets(inClipboard, &OnTargets, self);
    }

    static void OnTargets(GtkClipboard* inClipboard, GdkAtom* inTargets, gint inCount, gpointer inSelf)
    {
        if (inTargets == nullptr || inCount <= 0)
            return;
        if (gtk_targets_include_uri(inTargets, inCount))
            gtk_clipboard_request_uris(inClipboard, &OnUris, inSelf);
        else if (gtk_targets_include_image(inTargets, inCount, FALSE))
            gtk_clipboard_request_image(inClipboard, &OnImage, inSelf);
        else if (gtk_targets_include_text(inTargets, inCount))
            gtk_clipboard_request_text(inClipboard, &OnText, inSelf);
    }

    void Took(VScrap& inContent)
    {
        VPasteboard& board = VPasteboard::Get();
        board.Write(inContent);
        fPushed = board.GetChangeCount();   // not offered back
    }

    // What the display offers (on the clipboard or in a drag) as a scrap.
    static bool ScrapOfText(const gchar* inText, VScrap& outScrap)
    {
        return inText != nullptr && outScrap.PutText(VString(inText), eCRM_NONE);
    }

    static bool ScrapOfImage(GdkPixbuf* inImage, VScrap& outScrap)
    {
        gchar* bytes = nullptr;
        gsize size = 0;
        if (inImage == nullptr || !gdk_pixbuf_save_to_buffer(inImage, &bytes, &size, "png", nullptr, nullptr))
            return false;
        std::vector<uint8_t> png(reinterpret_cast<uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes) + size);
        g_free(bytes);
        return outScrap.PutPictureData(VString(SCRAP_KIND_PNG), png);
    }

    static bool ScrapOfUris(gchar** inUris, VScrap& outScrap)
    {
        if (inUris == nullptr)
            return false;
        std::vector<VFilePath> paths;
        for (gchar** u = inUris; *u != nullptr; ++u) {
            gchar* file = g_filename_from_uri(*u, nullptr, nullptr);   // local files only
            if (file != nullptr)
                paths.emplace_back(VString(file));
            g_free(file);
        }
        return !paths.empty() && outScrap.PutFilePaths(paths);
    }

    static void OnText(GtkClipboard*, const gchar* inText, gpointer inSelf)
    {
        VScrap content;
        if (ScrapOfText(inText, content))
            static_cast<VGtkWindowBackend*>(inSelf)->Took(content);
    }

    static void OnImage(GtkClipboard*, GdkPixbuf* inImage, gpointer inSelf)
    {
        VScrap content;
        if (ScrapOfImage(inImage, content))
            static_cast<VGtkWindowBackend*>(inSelf)->Took(content);
    }

    static void OnUris(GtkClipboard*, gchar** inUris, gpointer inSelf)
    {
        VScrap content;
        if (ScrapOfUris(inUris, content))
            static_cast<VGtkWindowBackend*>(inSelf)->Took(content);
    }

    // Drags of other programs over a window: their data is asked for at
    // the first pass over it, then they go the application's drag road
    // (the view under the mouse that accepts the data is the target) until
    // the drop or the leave. GTK says leave before a drop, so a leave ends
    // the drag only when no drop followed it in the same round.
    static gboolean OnDragMotion(GtkWidget* inArea, GdkDragContext* inDrag, gint inX, gint inY, guint inTime,
                                 gpointer inLink)
    {
        auto* link = static_cast<Link*>(inLink);
        VWindow w = WindowOf(link);
        VGtkWindowBackend* self = link->fBackend;
        if (w.IsNull())
            return FALSE;
        self->fDragLeft = false;
        VDragAndDrop& drag = VDragAndDrop::Get();
        // A drag this application handed to the display comes back over one
        // of its windows: it goes on with all that it carried (the private
        // kinds among them), not only the file addresses.
        if (!drag.IsDragging() && self->fHandingOut && gtk_drag_get_source_widget(inDrag) != nullptr)
            (void)drag.StartFromOutside(self->fHandedOut, GlobalPoint(w, inX, inY));
        if (!drag.IsDragging()) {
            if (!self->fDragAsked) {
                GdkAtom target = gtk_drag_dest_find_target(inArea, inDrag, nullptr);
                if (target == GDK_NONE)
                    return FALSE;
                self->fDragAsked = true;
                gtk_drag_get_data(inArea, inDrag, target, inTime);
            }
            gdk_drag_status(inDrag, GdkDragAction(0), inTime);
            return TRUE;
        }
        if (!drag.IsFromOutside())
            return FALSE;
        drag.Track(GlobalPoint(w, inX, inY));
        gdk_drag_status(inDrag, drag.GetTarget() != nullptr ? GDK_ACTION_COPY : GdkDragAction(0), inTime);
        return TRUE;
    }

    static void OnDragLeave(GtkWidget*, GdkDragContext*, guint, gpointer inLink)
    {
        static_cast<Link*>(inLink)->fBackend->fDragLeft = true;
    }

    static gboolean OnDragDrop(GtkWidget* inArea, GdkDragContext* inDrag, gint inX, gint inY, guint inTime,
                               gpointer inLink)
    {
        auto* link = static_cast<Link*>(inLink);
        VWindow w = WindowOf(link);
        VGtkWindowBackend* self = link->fBackend;
        self->fDragLeft = false;
        VDragAndDrop& drag = VDragAndDrop::Get();
        if (w.IsNull() || (drag.IsDragging() && !drag.IsFromOutside())) {
            gtk_drag_finish(inDrag, FALSE, FALSE, inTime);
            return TRUE;
        }
        if (!drag.IsDragging() && self->fHandingOut && gtk_drag_get_source_widget(inDrag) != nullptr)
            (void)drag.StartFromOutside(self->fHandedOut, GlobalPoint(w, inX, inY));
        if (!drag.IsDragging()) {
            // The data has not come yet: the drop happens when it does.
            GdkAtom target = gtk_drag_dest_find_target(inArea, inDrag, nullptr);
            if (target == GDK_NONE) {
                gtk_drag_finish(inDrag, FALSE, FALSE, inTime);
                return TRUE;
            }
            self->fDropPending = true;
            gtk_drag_get_data(inArea, inDrag, target, inTime);
            return TRUE;
        }
        const bool taken = drag.Drop(GlobalPoint(w, inX, inY));
        self->fDragAsked = false;
        gtk_drag_finish(inDrag, taken, FALSE, inTime);
        return TRUE;
    }

    static void OnDragDataReceived(GtkWidget*, GdkDragContext* inDrag, gint inX, gint inY, GtkSelectionData* inData,
                                   guint, guint inTime, gpointer inLink)
    {
        auto* link = static_cast<Link*>(inLink);
        VWindow w = WindowOf(link);
        VGtkWindowBackend* self = link->fBackend;
        const bool drop = self->fDropPending;
        self->fDropPending = false;
        VScrap scrap;
        bool read = false;
        if (inData != nullptr && gtk_selection_data_get_length(inData) >= 0) {
            gchar** uris = gtk_selection_data_get_uris(inData);
            read = ScrapOfUris(uris, scrap);
            g_strfreev(uris);
            if (!read) {
                guchar* text = gtk_selection_data_get_text(inData);
                read = ScrapOfText(reinterpret_cast<const gchar*>(text), scrap);
                g_free(text);
            }
            if (!read) {
                GdkPixbuf* image = gtk_selection_data_get_pixbuf(inData);
                read = ScrapOfImage(image, scrap);
                if (image != nullptr)
                    g_object_unref(image);
            }
        }
        VDragAndDrop& drag = VDragAndDrop::Get();
        const bool started =
            !w.IsNull() && read && !drag.IsDragging() && drag.StartFromOutside(scrap, GlobalPoint(w, inX, inY));
        if (drop) {
            const bool taken = started && drag.Drop(GlobalPoint(w, inX, inY));
            self->fDragAsked = false;
            gtk_drag_finish(inDrag, taken, FALSE, inTime);
        } else if (started) {
            gdk_drag_status(inDrag, drag.GetTarget() != nullptr ? GDK_ACTION_COPY : GdkDragAction(0), inTime);
        }
    }

    // Where the display's pointer is on the screen, and its buttons and
    // keys held; false without a display or a pointer.
    static bool ReadPointer(VPoint& outAt, GdkModifierType& outState)
    {
        GdkDisplay* display = gdk_display_get_default();
        GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
        GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
        GdkWindow* root = gdk_get_default_root_window();
        if (pointer == nullptr || root == nullptr)
            return false;
        gint x = 0, y = 0;
        gdk_window_get_device_position(root, pointer, &x, &y, &outState);
        outAt = VPoint{double(x), double(y)};
        return true;
    }

    // A press held while the pointer leaves the window of the press: the
    // display reports no moves and no release out there, so the pointer is
    // read from it at each round, and a move (or the release) outside that
    // window goes to it, as a press tracked across the screen expects (a
    // drag from one window of the application to another among them).
    void FollowHeldPointer()
    {
        VWindowServer& server = VWindowServer::Get();
        const VWindow grab = fPressWindow;
        if (!server.IsMouseButtonDown() || grab.IsNull() || grab.IsClosed() || Find(grab) == nullptr)
            return;
        VPoint at;
        GdkModifierType state{};
        if (!ReadPointer(at, state))
            return;
        if (grab.GetContentRect().Contains(at))
            return;   // over the window of the press, which hears it itself
        const uint32_t modifiers = ModifiersOf(state);
        if (at != server.GetMousePosition())
            (void)server.PostMouseAt(kEventSub_MouseMoved, at, modifiers, grab, VTickClock::GetTicks());
        const guint held = GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK;
        if ((state & held) == 0 && server.IsMouseButtonDown())
            (void)server.PostMouseAt(kEventSub_MouseUp, at, modifiers, grab, VTickClock::GetTicks(),
                                     server.GetMouseButtons() == 2 ? 2 : 1);
    }

    // A drag of files started in the application whose mouse, still held,
    // left every window of the application goes on as a drag of the
    // display, offering the files' addresses (text/uri-list) to the program
    // under the mouse (a file manager, the desktop); the application's own
    // drag ends there without a drop.
    void HandDragToDisplay()
    {
        VDragAndDrop& drag = VDragAndDrop::Get();
        if (fHandingOut || !drag.IsDragging() || drag.IsFromOutside() || !drag.GetScrap().IsFileAvailable())
            return;
        VPoint at;
        GdkModifierType state{};
        if (!ReadPointer(at, state) || (state & GDK_BUTTON1_MASK) == 0)
            return;
        Native* source = nullptr;
        for (const VWindow& w : VWindowServer::Get().GetWindows()) {
            if (!w.IsVisible() || w.GetData() == drag.GetImageWindow().GetData())
                continue;
            if (w.GetContentRect().Contains(at))
                return;   // still over one of the application's windows
            if (Native* n = Find(w); n != nullptr && gtk_widget_get_realized(n->fArea) &&
                                     (source == nullptr || w == VWindowServer::Get().GetKeyWindow()))
                source = n;
        }
        if (source == nullptr)
            return;
        GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
        gtk_target_list_add_uri_targets(targets, kTarget_Uris);
        fHandedOut.CopyFrom(drag.GetScrap());
        GdkDragContext* context = gtk_drag_begin_with_coordinates(source->fArea, targets, GDK_ACTION_COPY, 1, nullptr,
                                                                  gint(at.x), gint(at.y));
        gtk_target_list_unref(targets);
        if (context == nullptr)
            return;
        fHandingOut = true;
        drag.Cancel();
    }

    static void OnDragDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* ioData, guint inInfo, guint,
                              gpointer inLink)
    {
        VGtkWindowBackend* self = static_cast<Link*>(inLink)->fBackend;
        if (self->fHandingOut && inInfo == kTarget_Uris)
            SetUris(self->fHandedOut, ioData);
    }

    // The display's drag ended (dropped or not): the button is up.
    static void OnDragEnd(GtkWidget*, GdkDragContext*, gpointer inLink)
    {
        VGtkWindowBackend* self = static_cast<Link*>(inLink)->fBackend;
        if (!self->fHandingOut)
            return;
        self->fHandingOut = false;
        self->fHandedOut.ClearAllData();
        VWindowServer::Get().SetMouse(VWindowServer::Get().GetMousePosition(), false);
    }

    // A drag of another program that left the windows without a drop.
    void CheckOutsideDragLeft()
    {
        if (!fDragLeft)
            return;
        fDragLeft = false;
        fDragAsked = false;
        if (VDragAndDrop::Get().IsFromOutside())
            VDragAndDrop::Get().Cancel();
    }

    struct Link {
        VGtkWindowBackend* fBackend;
        VWindowData* fData;
    };
    struct Native {
        VWindowData* fData = nullptr;
        GtkWidget* fWindow = nullptr;
        GtkWidget* fArea = nullptr;
        GtkWidget* fOverlay = nullptr;
        std::map<GtkWidget*, VRect> fChildren;   // widgets laid over the content (local)
        GtkIMContext* fIM = nullptr;
        Link* fLink = nullptr;
        uint32_t fIMStamp = 0;   // the client's delegate stamp the input method last saw
        VRect fCursor;           // the caret last given to the input method (local)
        VRect fAsked;            // the content rectangle last asked of the display
    };

    bool PlaceChild(const VWindow& inWindow, GtkWidget* inChild, const VRect& inLocal)
    {
        Native* n = Find(inWindow);
        if (n == nullptr)
            return false;
        RemoveChild(inChild, n);
        auto [it, added] = n->fChildren.insert({inChild, inLocal});
        it->second = inLocal;
        if (added)
            gtk_overlay_add_overlay(GTK_OVERLAY(n->fOverlay), inChild);
        else
            gtk_widget_queue_resize(inChild);
        return true;
    }

    // Takes the widget out of every window but inKeep.
    void RemoveChild(GtkWidget* inChild, const Native* inKeep = nullptr)
    {
        for (auto& [data, native] : fNative) {
            if (&native == inKeep)
                continue;
            if (native.fChildren.erase(inChild) > 0)
                gtk_container_remove(GTK_CONTAINER(native.fOverlay), inChild);
        }
    }

    // Whether the window's keyboard focus is in a laid-over widget.
    static bool FocusInChild(const Native& inNative)
    {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(inNative.fWindow));
        for (GtkWidget* w = focus; w != nullptr && w != inNative.fOverlay; w = gtk_widget_get_parent(w))
            if (inNative.fChildren.count(w) > 0)
                return true;
        return false;
    }

    Native* Find(const VWindow& inWindow)
    {
        auto it = fNative.find(inWindow.GetData());
        return it == fNative.end() ? nullptr : &it->second;
    }

    static void DestroyNative(Native& ioNative)
    {
        if (ioNative.fWindow != nullptr) {
            // The laid-over widgets belong to their owners: they leave the
            // window before it goes.
            for (auto& [child, rect] : ioNative.fChildren)
                gtk_container_remove(GTK_CONTAINER(ioNative.fOverlay), child);
            ioNative.fChildren.clear();
            g_signal_handlers_disconnect_by_data(ioNative.fOverlay, ioNative.fLink);
            g_signal_handlers_disconnect_by_data(ioNative.fWindow, ioNative.fLink);
            g_signal_handlers_disconnect_by_data(ioNative.fArea, ioNative.fLink);
            gtk_widget_destroy(ioNative.fWindow);
        }
        if (ioNative.fIM != nullptr) {
            g_signal_handlers_disconnect_by_data(ioNative.fIM, ioNative.fLink);
            g_object_unref(ioNative.fIM);
        }
        delete ioNative.fLink;
        ioNative = Native();
    }

    void ResizeNative(const VWindow& inWindow)
    {
        if (Native* n = Find(inWindow)) {
            VRect c = inWindow.GetContentRect();
            n->fAsked = c;
            int w = std::max(1, int(std::lround(c.width))), h = std::max(1, int(std::lround(c.height)));
            // A window that does not resize takes its content's size request.
            if (gtk_window_get_resizable(GTK_WINDOW(n->fWindow)))
                gtk_widget_set_size_request(n->fArea, 1, 1);
            else
                gtk_widget_set_size_request(n->fArea, w, h);
            gtk_window_resize(GTK_WINDOW(n->fWindow), w, h);
        }
    }

    // The window of a link, when it is still open.
    static VWindow WindowOf(Link* inLink)
    {
        for (const VWindow& w : VWindowServer::Get().GetWindows())
            if (w.GetData() == inLink->fData)
                return w;
        return VWindow();
    }

    static VPoint GlobalPoint(const VWindow& inWindow, double inX, double inY)
    {
        return inWindow.LocalToGlobal({inX, inY});
    }

    static gboolean OnChildPosition(GtkWidget*, GtkWidget* inChild, GdkRectangle* outAllocation, gpointer inLink)
    {
        auto* link = static_cast<Link*>(inLink);
        auto it = link->fBackend->fNative.find(link->fData);
        if (it == link->fBackend->fNative.end())
            return FALSE;
        auto child = it->second.fChildren.find(inChild);
        if (child == it->second.fChildren.end())
            return FALSE;
        const VRect& r = child->second;
        outAllocation->x = int(std::lround(r.x));
        outAllocation->y = int(std::lround(r.y));
        outAllocation->width = std::max(1, int(std::lround(r.width)));
        outAllocation->height = std::max(1, int(std::lround(r.height)));
        return TRUE;
    }

    static gboolean OnDraw(GtkWidget*, cairo_t* inCairo, gpointer inLink)
    {
        auto* link = static_cast<Link*>(inLink);
        VWindow w = WindowOf(link);
        if (w.IsNull())
            return FALSE;
        VImageGraphicContext* image = link->fBackend->GetSurface(w);
        if (image == nullptr || !image->IsValid())
            return FALSE;
        // GTK clips to the region being exposed.
        cairo_set_source_surface(inCairo, image->GetSurface(), 0, 0);
        cairo_set_operator(inCairo, CAIRO_OPERATOR_SOURCE);
        cairo_paint(inCairo);
        ++sPaintCount;
        return TRUE;
    }

    static gboolean OnButton(GtkWidget* inWidget, GdkEventButton* inEvent, gpointer inLink)
    {
        VWindow w = WindowOf(static_cast<Link*>(inLink));
        // Double and triple presses come as presses already: clicks are
        // counted by the application from the double-click time, with the
        // ticks of when they were made.
        if (w.IsNull() || (inEvent->type != GDK_BUTTON_PRESS && inEvent->type != GDK_BUTTON_RELEASE))
            return FALSE;
        if (inEvent->type == GDK_BUTTON_PRESS) {
            NoteLastPress(reinterpret_cast<const GdkEvent*>(inEvent));
            gtk_widget_grab_focus(inWidget);
            static_cast<Link*>(inLink)->fBackend->fPressWindow = w;
        }
        // GDK numbers the middle button 2 and the secondary one 3.
        const uint16_t button = inEvent->button == 3 ? 2 : inEvent->button == 2 ? 3 : 1;
        VWindowServer::Get().PostMouseAt(inEvent->type == GDK_BUTTON_PRESS ? kEventSub_MouseDown : kEventSub_MouseUp,
                                         GlobalPoint(w, inEvent->x, inEvent->y), ModifiersOf(inEvent->state), w,
                                         EventTicks(inEvent->time, inEvent->window), button);
        return TRUE;
    }

    static gboolean OnMotion(GtkWidget*, GdkEventMotion* inEvent, gpointer inLink)
    {
        VWindow w = WindowOf(static_cast<Link*>(inLink));
        if (w.IsNull())
            return FALSE;
        VWindowServer::Get().PostMouseAt(kEventSub_MouseMoved, GlobalPoint(w, inEvent->x, inEvent->y),
                                         ModifiersOf(inEvent->state), w, EventTicks(inEvent->time, inEvent->window));
        return TRUE;
    }

    static gboolean OnScroll(GtkWidget*, GdkEventScroll* inEvent, gpointer inLink)
    {
        VWindow w = WindowOf(static_cast<Link*>(inLink));
        if (w.IsNull())
            return FALSE;
        // GDK counts a turn towards the user (down, right) as positive;
        // the views read a positive delta as a move towards the top or the
        // left of the content. The sign turns here, once, for every view.
        double dx = 0, dy = 0;
        switch (inEvent->direction) {
            case GDK_SCROLL_UP:
                dy = 1;
                break;
            case GDK_SCROLL_DOWN:
                dy = -1;
                break;
            case GDK_SCROLL_LEFT:
                dx = 1;
                break;
            case GDK_SCROLL_RIGHT:
                dx = -1;
                break;
            case GDK_SCROLL_SMOOTH:
                gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(inEvent), &dx, &dy);
                dx = -dx;
                dy = -dy;
                break;
        }
        // A wheel turned with shift held scrolls sideways, as the
        // desktop's own scrolled views do: a mouse with one wheel has no
        // other way to reach what lies to the right. Turning it down goes
        // right.
        if ((inEvent->state & GDK_SHIFT_MASK) != 0 && dx == 0) {
            dx = dy;
            dy = 0;
        }
        VWindowServer::Get().PostWheel(GlobalPoint(w, inEvent->x, inEvent->y), dx, dy, w);
        return TRUE;
    }

    static gboolean OnKey(GtkWidget*, GdkEventKey* inEvent, gpointer inLink)
    {
        auto* link = static_cast<Link*>(inLink);
        VWindow w = WindowOf(link);
        if (w.IsNull())
            return FALSE;
        bool down = inEvent->type == GDK_KEY_PRESS;
        if (down)
            NoteLastPress(reinterpret_cast<const GdkEvent*>(inEvent));
        uint16_t code = KeyCodeOf(inEvent->keyval);
        uint32_t mods = ModifiersOf(inEvent->state);
        VWindowServer& server = VWindowServer::Get();
        // The input method sees the key first (it composes, or commits
        // plain characters); what it leaves is a key of the window.
        auto it = link->fBackend->fNative.find(link->fData);
        // A laid-over widget with the focus (a web view) takes its keys
        // itself; only the menu bar's shortcuts come first.
        if (it != link->fBackend->fNative.end() && FocusInChild(it->second)) {
            if (down && link->fBackend->fMenuBar.ChooseByShortcut(gdk_keyval_to_unicode(inEvent->keyval), mods))
                return TRUE;
            return FALSE;
        }
        const bool composing = InputMethodEnabled(w);
        if (composing && it != link->fBackend->fNative.end() &&
            gtk_im_context_filter_keypress(it->second.fIM, inEvent)) {
            PlaceCursor(it->second, w);
            return TRUE;
        }
        guint32 c = gdk_keyval_to_unicode(inEvent->keyval);
        if (code != 0 || (mods & (kModifier_Command | kModifier_Control)) != 0) {
            // The shortcut of a menu item is the menu bar's before the window's.
            if (down && link->fBackend->fMenuBar.ChooseByShortcut(c, mods))
                return TRUE;
            VString text;
            if (c != 0 && c < 0x10000)
                text.AppendUniChar(UniChar(c));
            server.PostKey(down ? kEventSub_KeyDown : kEventSub_KeyUp, text, code, mods, w);
            return TRUE;
        }
        if (!down) {
            server.PostKey(kEventSub_KeyUp, VString(), 0, mods, w);
        } else if (!composing && c != 0 && c < 0x10000 && !g_unichar_iscntrl(c)) {
            // Without the input method a character key is typed as it is.
            VString text;
            text.AppendUniChar(UniChar(c));
            server.PostKey(kEventSub_KeyDown, text, 0, mods | kModifier_TextInput, w);
        }
        return TRUE;
    }

    // Whether the window's keys go through the input method: not while its
    // client has switched it off.
    static bool InputMethodEnabled(const VWindow& inWindow)
    {
        VContentView* content = inWindow.GetContentView();
        return content == nullptr || content->GetIMEManager().IsIMEEnabled();
    }

    static void OnCommit(GtkIMContext*, const gchar* inText, gpointer inLink)
    {
        auto* link = static_cast<Link*>(inLink);
        VWindow w = WindowOf(link);
        if (w.IsNull())
            return;
        VWindowServer::Get().PostCommittedText(VString(inText), w);
        if (Native* n = link->fBackend->Find(w))
            PlaceCursor(*n, w);
    }

    static void OnPreeditChanged(GtkIMContext* inIM, gpointer inLink)
    {
        auto* link = static_cast<Link*>(inLink);
        VWindow w = WindowOf(link);
        if (w.IsNull())
            return;
        gchar* text = nullptr;
        gint cursor = 0;
        gtk_im_context_get_preedit_string(inIM, &text, nullptr, &cursor);
        // GTK counts the cursor in characters, the client in UTF-16 units.
        VString marked(text != nullptr ? text : "");
        glong units = 0;
        if (text != nullptr && cursor > 0) {
            gunichar2* utf16 =
                g_utf8_to_utf16(text, g_utf8_offset_to_pointer(text, cursor) - text, nullptr, &units, nullptr);
            g_free(utf16);
        }
        g_free(text);
        (void)VWindowServer::Get().PostMarkedText(marked, int32_t(units), w);
        if (Native* n = link->fBackend->Find(w))
            PlaceCursor(*n, w);
    }

    // The text around the caret, without the marked text, for input
    // methods that read what is there.
    static gboolean OnRetrieveSurrounding(GtkIMContext* inIM, gpointer inLink)
    {
        VWindow w = WindowOf(static_cast<Link*>(inLink));
        ITextInputClient* client = w.IsNull() ? nullptr : VWindowServer::Get().GetTextInputClient(w);
        if (client == nullptr)
            return FALSE;
        VTextRange all;
        VString text = client->attributedSubstringForProposedRange(VTextRange{0, INT32_MAX}, &all);
        if (all.IsNotFound())
            return FALSE;
        VTextRange selection = client->selectedRange();
        int32_t caret = selection.IsNotFound() ? 0 : selection.fLocation;
        VTextRange marked = client->markedRange();
        if (!marked.IsNotFound()) {
            text.Remove(marked.fLocation + 1, marked.fLength);
            caret = marked.fLocation;
        }
        VString before;
        text.GetSubString(1, caret, before);
        const std::string utf8 = text.ToStdString();
        gtk_im_context_set_surrounding(inIM, utf8.c_str(), gint(utf8.size()), gint(before.ToStdString().size()));
        return TRUE;
    }

    static gboolean OnDeleteSurrounding(GtkIMContext*, gint inOffset, gint inCount, gpointer inLink)
    {
        VWindow w = WindowOf(static_cast<Link*>(inLink));
        ITextInputClient* client = w.IsNull() ? nullptr : VWindowServer::Get().GetTextInputClient(w);
        if (client == nullptr || inCount <= 0)
            return FALSE;
        VTextRange selection = client->selectedRange();
        if (selection.IsNotFound() || selection.fLocation + inOffset < 0)
            return FALSE;
        client->insertText(VString(), VTextRange{selection.fLocation + inOffset, inCount});
        return TRUE;
    }

    static void OnAreaRealize(GtkWidget* inArea, gpointer inLink)
    {
        auto* link = static_cast<Link*>(inLink);
        auto it = link->fBackend->fNative.find(link->fData);
        if (it != link->fBackend->fNative.end())
            gtk_im_context_set_client_window(it->second.fIM, gtk_widget_get_window(inArea));
    }

    // The input method's caret: the client's selection on the screen, in
    // the window's coordinates.
    static void PlaceCursor(Native& ioNative, const VWindow& inWindow)
    {
        ITextInputClient* client = VWindowServer::Get().GetTextInputClient(inWindow);
        if (client == nullptr)
            return;
        VTextRange selection = client->selectedRange();
        if (selection.IsNotFound())
            return;
        VTextRange actual;
        VRect r = client->firstRectForCharacterRange(selection, &actual);
        if (actual.IsNotFound())
            return;
        VPoint local = inWindow.GlobalToLocal({r.x, r.y});
        GdkRectangle place{int(std::lround(local.x)), int(std::lround(local.y)), std::max(1, int(std::lround(r.width))),
                           std::max(1, int(std::lround(r.height)))};
        ioNative.fCursor = VRect{double(place.x), double(place.y), double(place.width), double(place.height)};
        gtk_im_context_set_cursor_location(ioNative.fIM, &place);
    }

    // A composition does not follow the focus to another element: when the
    // window's client changed its element, the input method starts again.
    // The key window's caret is given again after the keys of the round
    // reached its text.
    void FollowInputMethods()
    {
        const VWindow key = VWindowServer::Get().GetKeyWindow();
        for (auto& [data, native] : fNative) {
            VContentView* content = data->GetContentView();
            if (content == nullptr)
                continue;
            const uint32_t stamp = content->GetIMEManager().GetDelegateStamp();
            const bool moved = stamp != native.fIMStamp;
            if (moved) {
                native.fIMStamp = stamp;
                gtk_im_context_reset(native.fIM);
            }
            if (moved || (!key.IsNull() && key.GetData() == data))
                if (VWindow w = WindowOf(native.fLink); !w.IsNull())
                    PlaceCursor(native, w);
        }
    }

    static gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer inLink)
    {
        auto* link = static_cast<Link*>(inLink);
        auto it = link->fBackend->fNative.find(link->fData);
        if (it != link->fBackend->fNative.end())
            gtk_im_context_focus_out(it->second.fIM);
        return FALSE;
    }

    static gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer inLink)
    {
        auto* link = static_cast<Link*>(inLink);
        if (auto it = link->fBackend->fNative.find(link->fData); it != link->fBackend->fNative.end())
            gtk_im_context_focus_in(it->second.fIM);
        VWindow w = WindowOf(link);
        if (!w.IsNull() && !(VWindowServer::Get().GetKeyWindow() == w)) {
            // The window becomes key as the display focused it: asking the
            // display to focus it again would answer a focus change that
            // came in meanwhile (another window shown, a click elsewhere)
            // with one more, and two windows would take the focus from
            // each other without end.
            VWindowServer::Get().Select(w);
            link->fBackend->fTakingDisplayFocus = true;
            VWindowServer::Get().MakeKey(w);
            link->fBackend->fTakingDisplayFocus = false;
        }
        return FALSE;
    }

    static gboolean OnConfigure(GtkWidget* inWidget, GdkEventConfigure* inEvent, gpointer inLink)
    {
        auto* link = static_cast<Link*>(inLink);
        VWindow w = WindowOf(link);
        if (w.IsNull())
            return FALSE;
        auto it = link->fBackend->fNative.find(link->fData);
        if (it == link->fBackend->fNative.end())
            return FALSE;
        int x = inEvent->x, y = inEvent->y;
        if (GdkWindow* g = gtk_widget_get_window(inWidget))
            gdk_window_get_origin(g, &x, &y);
        VRect now{double(x), double(y), double(inEvent->width), double(inEvent->height)};
        VRect asked = it->second.fAsked;
        VWindowServer& server = VWindowServer::Get();
        // What the display did by itself is the user's move or resize.
        if (now.width != asked.width || now.height != asked.height) {
            it->second.fAsked.width = now.width;
            it->second.fAsked.height = now.height;
            server.UserResizeTo(w, now.width, now.height);
        }
        if (!w.IsClosed() && (now.x != asked.x || now.y != asked.y) && gtk_widget_get_visible(inWidget)) {
            it->second.fAsked.x = now.x;
            it->second.fAsked.y = now.y;
            server.UserMoveTo(w, now.x, now.y);
        }
        link->fBackend->fWatchDrag = true;
        return FALSE;
    }

    // The window manager took the window into full screen or out of it.
    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* inEvent, gpointer inLink)
    {
        VWindow w = WindowOf(static_cast<Link*>(inLink));
        if (!w.IsNull() && (inEvent->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) != 0)
            VWindowServer::Get().UserSetFullScreen(w, (inEvent->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
        return FALSE;
    }

    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer inLink)
    {
        VWindow w = WindowOf(static_cast<Link*>(inLink));
        if (!w.IsNull())
            VWindowServer::Get().RequestClose(w);
        return TRUE;   // the window closes only when the application closes it
    }

public:
    // A move or resize made by the window manager ends when no button is
    // down any more (the button-up goes to the window manager, not here).
    void CheckDragEnded()
    {
        if (!fWatchDrag)
            return;
        GdkDisplay* d = gdk_display_get_default();
        GdkSeat* seat = d != nullptr ? gdk_display_get_default_seat(d) : nullptr;
        GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
        GdkWindow* root = gdk_get_default_root_window();
        if (pointer == nullptr || root == nullptr)
            return;
        GdkModifierType state{};
        gdk_window_get_device_position(root, pointer, nullptr, nullptr, &state);
        if ((state & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK)) == 0) {
            fWatchDrag = false;
            VWindowServer::Get().EndUserDrag();
        }
    }

private:
    std::map<const VWindowData*, Native> fNative;
    VGtkMenuBar fMenuBar;
    GtkWidget* fTipWindow = nullptr;
    GtkWidget* fTipLabel = nullptr;
    std::string fTipText;
    VPoint fTipAt;
    std::map<uint32_t, std::unique_ptr<TypeAheadNative>> fTypeAheads;
    bool fTakingDisplayFocus = false;   // a window takes the key from the display's focus
    bool fDragAsked = false;            // the data of another program's drag was asked for
    bool fDropPending = false;          // ... for its drop
    bool fDragLeft = false;             // it left a window (a drop may still follow)
    bool fWatchDrag = false;
    GtkClipboard* fClipboard = nullptr;
    gulong fOwnerChange = 0;
    GObject* fClipboardOwner = MakeOwner(this);
    int32_t fPushed = 0;   // the pasteboard's change count last offered or taken
    VScrap fOffered;
    bool fHandingOut = false;   // a drag of the application goes on as the display's
    VScrap fHandedOut;          // ... carrying this
    VWindow fPressWindow;       // the window of the last press

    static GObject* MakeOwner(VGtkWindowBackend* inSelf)
    {
        GObject* owner = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
        g_object_set_data(owner, "backend", inSelf);
        return owner;
    }
};

}   // namespace

std::unique_ptr<IWindowBackend> MakeGtkWindowBackend()
{
    if (!sGtkOpened) {
        if (!gtk_init_check(nullptr, nullptr))
            return nullptr;
        sGtkOpened = true;
#ifdef GDK_WINDOWING_X11
        if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
            XSetIOErrorHandler(&OnXIOError);
            XSetIOErrorExitHandler(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), &OnXIOErrorExit, nullptr);
        }
#endif
    }
    if (sDisplayLost || sDisplayDead)
        return nullptr;
    sAnchored = false;
    return std::make_unique<VGtkWindowBackend>();
}

uint64_t GetGtkPaintCount() { return sPaintCount; }

void RepaintGtkWindow(const VWindow& inWindow)
{
    if (auto* gtk = dynamic_cast<VGtkWindowBackend*>(&VWindowServer::Get().GetBackend()))
        gtk->Repaint(inWindow);
}

void SyncGtkDisplay()
{
    if (sGtkOpened && !sDisplayLost && !sDisplayDead)
        if (GdkDisplay* d = gdk_display_get_default())
            gdk_display_sync(d);
}

bool GetGtkToolTip(std::string& outText, VRect& outGlobal)
{
    auto* gtk = dynamic_cast<VGtkWindowBackend*>(&VWindowServer::Get().GetBackend());
    return gtk != nullptr && gtk->GetShownToolTip(outText, outGlobal);
}

bool GetGtkTypeAheadFrame(VRect& outGlobal)
{
    auto* gtk = dynamic_cast<VGtkWindowBackend*>(&VWindowServer::Get().GetBackend());
    return gtk != nullptr && gtk->GetShownTypeAhead(outGlobal);
}

namespace {
VGtkMenuBar* ShownMenuBar()
{
    auto* gtk = dynamic_cast<VGtkWindowBackend*>(&VWindowServer::Get().GetBackend());
    return gtk != nullptr ? &gtk->GetMenuBar() : nullptr;
}
}   // namespace

uint64_t GetGtkMenuBarXID()
{
    VGtkMenuBar* bar = ShownMenuBar();
    return bar != nullptr ? bar->GetXID() : 0;
}

bool GetGtkMenuTitleFrame(size_t inIndex, VRect& outGlobal)
{
    VGtkMenuBar* bar = ShownMenuBar();
    return bar != nullptr && bar->GetTitleFrame(inIndex, outGlobal);
}

bool GetGtkMenuItemFrame(const VMenu& inMenu, int32_t inIndex, VRect& outGlobal)
{
    VGtkMenuBar* bar = ShownMenuBar();
    return bar != nullptr && bar->GetItemFrame(inMenu, inIndex, outGlobal);
}

bool GetGtkMenuItemState(const VMenu& inMenu, int32_t inIndex, VGtkMenuItemState& outState)
{
    VGtkMenuBar* bar = ShownMenuBar();
    return bar != nullptr && bar->GetItemState(inMenu, inIndex, outState);
}

bool GetGtkInputCursorLocation(const VWindow& inWindow, VRect& outLocal)
{
    auto* gtk = dynamic_cast<VGtkWindowBackend*>(&VWindowServer::Get().GetBackend());
    return gtk != nullptr && gtk->GetInputCursor(inWindow, outLocal);
}

bool PlaceGtkChildWidget(const VWindow& inWindow, void* inWidget, const VRect& inLocal)
{
    auto* gtk = dynamic_cast<VGtkWindowBackend*>(&VWindowServer::Get().GetBackend());
    return gtk != nullptr && inWidget != nullptr && gtk->PlaceWidget(inWindow, GTK_WIDGET(inWidget), inLocal);
}

void RemoveGtkChildWidget(void* inWidget)
{
    if (auto* gtk = dynamic_cast<VGtkWindowBackend*>(&VWindowServer::Get().GetBackend());
        gtk != nullptr && inWidget != nullptr)
        gtk->RemoveWidget(GTK_WIDGET(inWidget));
}

uint64_t GetGtkWindowXID(const VWindow& inWindow)
{
    auto* gtk = dynamic_cast<VGtkWindowBackend*>(&VWindowServer::Get().GetBackend());
    return gtk != nullptr ? gtk->GetXID(inWindow) : 0;
}

}   // namespace ovak
