// The installed menu bar shown as a GtkMenuBar. Each round the model is
// read into a flat list of nodes (titles, items, in the order they show);
// while the shape (separators, marks, submenus) stays the same the widgets
// take the new titles, enabled states, visibility and shortcuts in place,
// else the bar is built again, but never under an open menu. Activations
// only note the choice: it runs after GTK's dispatch, on the menu road.
#include "platform/gui/gtk/detail/VGtkMenuBar.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cwctype>
#include <vector>

#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/gtk/VGtkWindowBackend.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

// A menu that holds itself must not build forever.
constexpr int kMaxDepth = 32;
// The depth limit alone does not bound the work: a menu with two items that both lead back to it
// doubles the nodes at each level, to 2^32 at depth 32. The total is therefore capped as well.
constexpr size_t kMaxNodes = 8192;

// The key of a one-character shortcut (lower case), 0 when it has none.
uint32_t ShortcutChar(const VString& inShortcut)
{
    if (inShortcut.GetLength() != 1)
        return 0;
    // Folded to lower case, as ChooseByShortcut folds the typed character, so a shortcut written
    // "Q" matches q and Q alike. Shift is compared separately through fShifted.
    return uint32_t(std::towlower(wint_t(inShortcut[0])));
}

}   // namespace

// Holds the last model snapshot, the widgets that show it and one noted choice. Follow replaces
// the snapshot through Build or Update; OnActivate and ChooseByShortcut fill in the choice, and
// PerformPendingChoice uses it up.
struct VGtkMenuBar::Impl {
    // A title of the bar (fMenu null, fIndex its place in the bar) or an
    // item of a menu, as the model had it when last shown.
    struct Node {
        // Retained, so a menu taken out of the model stays alive as long as a node still names it.
        VRefPtr<VMenu> fMenu;
        int32_t fIndex = -1;
        VRefPtr<VMenu> fSub;   // a title's menu, an item's submenu
        int fParent = -1;      // the node whose menu holds it; -1 for titles
        bool fSeparator = false;
        bool fChecked = false;
        VString fTitle;
        bool fEnabled = true;
        bool fVisible = true;
        VString fShortcut;
        bool fShifted = false;
        OsType fCommand = 0;
        VString fCommandID;
        // Widgets (once built).
        GtkWidget* fItem = nullptr;
        GtkWidget* fMenuWidget = nullptr;   // the GtkMenu of fSub
        // Lets the static OnActivate reach the Impl from its node. Build and Update set it; it is
        // null in a node that was only read.
        Impl* fOwner = nullptr;
    };

    GtkWidget* fWindow = nullptr;
    GtkWidget* fBar = nullptr;
    // Retained, so a new bar cannot get the address of the one shown and pass for it in Follow's
    // pointer comparison.
    VRefPtr<VMenuBar> fShown;
    // All bits set stands for "nothing shown yet", so that Follow goes on to read the model.
    // PerformPendingChoice puts it back to force another reading.
    uint64_t fStamp = ~uint64_t(0);
    // One letter for each node, with brackets around each menu's items. A menu with a plain item,
    // a separator and a marked item reads "T(ISC)"; marking the first item makes it "T(CSC)" and
    // so causes a rebuild.
    std::string fShape;
    // Each node is allocated by itself because signal handlers hold its address: moving the vector
    // moves the pointers, and the nodes stay where they are.
    std::vector<std::unique_ptr<Node>> fNodes;
    // True while Build or Update changes widgets. Setting a check item active emits "activate",
    // which OnActivate would otherwise take for the user's choice.
    bool fSyncing = false;
    // The choice noted by an activation or a shortcut.
    bool fPending = false;
    VRefPtr<VMenu> fPendingMenu;
    int32_t fPendingIndex = -1;
    OsType fPendingCommand = 0;
    VString fPendingID, fPendingTitle;

    static void Read(VMenuBar& inBar, std::vector<std::unique_ptr<Node>>& outNodes, std::string& outShape)
    {
        for (size_t m = 0; m < inBar.GetCount() && outNodes.size() < kMaxNodes; ++m) {
            VMenu* menu = inBar.GetMenu(m);
            auto title = std::make_unique<Node>();
            title->fIndex = int32_t(m);
            title->fSub = VRefPtr<VMenu>(menu);
            title->fTitle = menu->GetTitle();
            title->fVisible = menu->IsVisible();
            outShape += 'T';
            outNodes.push_back(std::move(title));
            // The title was pushed just before, so its index is the size less one. Parents thus
            // come before their items, an order Build relies on.
            ReadMenu(*menu, int(outNodes.size()) - 1, 1, outNodes, outShape);
        }
    }

    static void ReadMenu(VMenu& inMenu, int inParent, int inDepth, std::vector<std::unique_ptr<Node>>& outNodes,
                         std::string& outShape)
    {
        outShape += '(';
        for (size_t i = 0; i < inMenu.GetCount() && outNodes.size() < kMaxNodes; ++i) {
            VMenuItem* item = inMenu.GetItem(i);
            auto node = std::make_unique<Node>();
            node->fMenu = VRefPtr<VMenu>(&inMenu);
            node->fIndex = int32_t(i);
            node->fParent = inParent;
            node->fSeparator = item->IsSeparator();
            node->fChecked = item->IsChecked();
            node->fTitle = item->GetTitle();
            node->fEnabled = item->IsEnabled();
            node->fVisible = item->IsVisible();
            node->fShortcut = item->GetShortcut();
            node->fShifted = item->IsShortcutShifted();
            node->fCommand = item->GetCommand();
            node->fCommandID = item->GetCommandID();
            // At the depth limit an item with a submenu is read as a plain one, which ends the
            // recursion for a menu that contains itself.
            VMenu* sub = node->fSeparator || inDepth >= kMaxDepth ? nullptr : item->GetSubMenu();
            node->fSub = VRefPtr<VMenu>(sub);
            // The submenu test comes before the mark, as in Build, where an item with a submenu
            // gets no check widget. A mark on such an item therefore does not change the shape.
            outShape += node->fSeparator ? 'S' : sub != nullptr ? 'M' : node->fChecked ? 'C' : 'I';
            outNodes.push_back(std::move(node));
            if (sub != nullptr)
                ReadMenu(*sub, int(outNodes.size()) - 1, inDepth + 1, outNodes, outShape);
        }
        outShape += ')';
    }

    // The bar keeps its title selected while that title's menu is open, so this also covers
    // submenus further down.
    bool IsOpen() const { return fBar != nullptr && gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(fBar)) != nullptr; }

    void EnsureWindow()
    {
        if (fWindow != nullptr)
            return;
        fWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWindow* w = GTK_WINDOW(fWindow);
        gtk_window_set_title(w, "Menu bar");
        gtk_window_set_decorated(w, FALSE);
        // The type hint has to be set before the window is first shown, which Follow does only
        // after EnsureWindow, Build and Place.
        gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_DOCK);
        gtk_window_set_skip_taskbar_hint(w, TRUE);
        gtk_window_set_skip_pager_hint(w, TRUE);
        gtk_window_set_keep_above(w, TRUE);
        gtk_window_set_accept_focus(w, FALSE);   // the document windows keep the keys
        gtk_window_set_resizable(w, FALSE);
        fBar = gtk_menu_bar_new();
        gtk_container_add(GTK_CONTAINER(fWindow), fBar);
        gtk_widget_show(fBar);
    }

    // Along the top of the main screen, its whole width.
    void Place()
    {
        GdkDisplay* d = gdk_display_get_default();
        GdkMonitor* m = d != nullptr ? gdk_display_get_primary_monitor(d) : nullptr;
        // A display may name no primary monitor; the first one then serves. With no monitor at all
        // the window is neither moved nor given a strut.
        if (m == nullptr && d != nullptr && gdk_display_get_n_monitors(d) > 0)
            m = gdk_display_get_monitor(d, 0);
        if (m == nullptr)
            return;
        GdkRectangle g;
        gdk_monitor_get_geometry(m, &g);
        gtk_widget_set_size_request(fWindow, g.width, -1);
        gtk_window_move(GTK_WINDOW(fWindow), g.x, g.y);
        Reserve(g);
    }

    // Asks window managers to keep the strip free of other windows (their
    // work areas then leave it out, as the headless screens do).
    void Reserve(const GdkRectangle& inMonitor)
    {
        // The properties below need a GdkWindow, and realizing creates one without showing the
        // window yet.
        gtk_widget_realize(fWindow);
        GdkWindow* g = gtk_widget_get_window(fWindow);
        if (g == nullptr)
            return;
        int natural = 0;
        gtk_widget_get_preferred_height(fWindow, nullptr, &natural);
        if (natural <= 0)
            return;
        // Top strut from the root's top edge, over the monitor's width.
        long partial[12] = {0,
                            0,
                            long(inMonitor.y + natural),
                            0,
                            0,
                            0,
                            0,
                            0,
                            long(inMonitor.x),
                            long(inMonitor.x + inMonitor.width - 1),
                            0,
                            0};
        GdkAtom cardinal = gdk_atom_intern_static_string("CARDINAL");
        // Format 32 data is passed to GDK as an array of C long, whatever the size of long, hence
        // the type of partial. For a monitor at x 1920, y 0, 1280 wide, and a bar 24 high, the top
        // strut is 24 and spans 1920 to 3199.
        gdk_property_change(g, gdk_atom_intern_static_string("_NET_WM_STRUT_PARTIAL"), cardinal, 32,
                            GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar*>(partial), 12);
        gdk_property_change(g, gdk_atom_intern_static_string("_NET_WM_STRUT"), cardinal, 32, GDK_PROP_MODE_REPLACE,
                            reinterpret_cast<const guchar*>(partial), 4);
    }

    void Clear()
    {
        // Only the titles are destroyed by hand, since each takes its attached menu and the items
        // in it along. The nodes go afterwards, because the handlers of living widgets point to
        // them.
        for (auto& node : fNodes)
            if (node->fParent < 0 && node->fItem != nullptr)
                gtk_widget_destroy(node->fItem);   // its menus go with it
        fNodes.clear();
    }

    void Build(std::vector<std::unique_ptr<Node>> ioNodes)
    {
        Clear();
        fNodes = std::move(ioNodes);
        fSyncing = true;
        for (auto& owned : fNodes) {
            Node& node = *owned;
            node.fOwner = this;
            std::string label = node.fTitle.ToStdString();
            if (node.fSeparator) {
                node.fItem = gtk_separator_menu_item_new();
            } else if (node.fChecked && node.fSub == nullptr) {
                node.fItem = gtk_check_menu_item_new_with_label(label.c_str());
                gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(node.fItem), TRUE);
            } else {
                node.fItem = gtk_menu_item_new_with_label(label.c_str());
            }
            if (node.fSub != nullptr) {
                node.fMenuWidget = gtk_menu_new();
                gtk_menu_item_set_submenu(GTK_MENU_ITEM(node.fItem), node.fMenuWidget);
            } else if (!node.fSeparator) {
                g_signal_connect(node.fItem, "activate", G_CALLBACK(&OnActivate), &node);
            }
            // A parent precedes its items in the list, so its menu widget has already been made
            // when an item asks for it.
            GtkWidget* shell = node.fParent < 0 ? fBar : fNodes[size_t(node.fParent)]->fMenuWidget;
            gtk_menu_shell_append(GTK_MENU_SHELL(shell), node.fItem);
            Apply(node, nullptr);
        }
        fSyncing = false;
    }

    // The node's properties onto its widget (inOld: what it shows, null
    // when new).
    static void Apply(Node& ioNode, const Node* inOld)
    {
        GtkWidget* w = ioNode.fItem;
        if (!ioNode.fSeparator && (inOld == nullptr || !(inOld->fTitle == ioNode.fTitle)))
            gtk_menu_item_set_label(GTK_MENU_ITEM(w), ioNode.fTitle.ToStdString().c_str());
        // Titles are left sensitive: Read does not take an enabled state for them.
        if (ioNode.fParent >= 0)
            gtk_widget_set_sensitive(w, ioNode.fEnabled);
        gtk_widget_set_visible(w, ioNode.fVisible);
        if (GTK_IS_CHECK_MENU_ITEM(w) && !gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(w)))
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(w), TRUE);   // GTK toggled it on its own
        if (ioNode.fSeparator || ioNode.fSub != nullptr)
            return;
        if (inOld == nullptr || !(inOld->fShortcut == ioNode.fShortcut) || inOld->fShifted != ioNode.fShifted) {
            GtkWidget* label = gtk_bin_get_child(GTK_BIN(w));
            if (GTK_IS_ACCEL_LABEL(label)) {
                // This only draws the shortcut beside the title; the key itself is matched in
                // ChooseByShortcut. "Q" shows as Control+Q, or Control+Shift+Q when shifted, and
                // key 0 clears a shortcut that is gone.
                uint32_t c = ShortcutChar(ioNode.fShortcut);
                guint key = c != 0 ? gdk_unicode_to_keyval(c) : 0;
                const int mods = key == 0 ? 0 : ioNode.fShifted ? GDK_CONTROL_MASK | GDK_SHIFT_MASK : GDK_CONTROL_MASK;
                gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, GdkModifierType(mods));
            }
        }
    }

    // Moves the widgets over to the nodes just read (same shape).
    void Update(std::vector<std::unique_ptr<Node>> ioNodes)
    {
        fSyncing = true;
        for (size_t k = 0; k < ioNodes.size() && k < fNodes.size(); ++k) {
            Node& now = *ioNodes[k];
            Node& old = *fNodes[k];
            // Equal shapes mean that position k is the same kind of widget in both lists, so the
            // widgets can be handed over by index.
            now.fItem = old.fItem;
            now.fMenuWidget = old.fMenuWidget;
            now.fOwner = this;
            Apply(now, &old);
            if (now.fItem != nullptr && now.fSub == nullptr && !now.fSeparator) {
                // The handler still carries the old node's address, and that node is freed when
                // fNodes is replaced below. It must be connected to the new node before then.
                g_signal_handlers_disconnect_by_data(now.fItem, &old);
                g_signal_connect(now.fItem, "activate", G_CALLBACK(&OnActivate), &now);
            }
        }
        fNodes = std::move(ioNodes);
        fSyncing = false;
    }

    // Copies the values instead of keeping the node, which a Follow may free before the choice is
    // performed. A second note before that replaces the first.
    void Note(const Node& inNode)
    {
        fPending = true;
        fPendingMenu = inNode.fMenu;
        fPendingIndex = inNode.fIndex;
        fPendingCommand = inNode.fCommand;
        fPendingID = inNode.fCommandID;
        fPendingTitle = inNode.fTitle;
    }

    static void OnActivate(GtkMenuItem*, gpointer inNode)
    {
        auto* node = static_cast<Node*>(inNode);
        if (node->fOwner == nullptr || node->fOwner->fSyncing || !node->fEnabled)
            return;
        node->fOwner->Note(*node);
    }

    // A null menu asks for a title by its place in the bar, otherwise for an item by menu and
    // index. If the same menu hangs in two places, the first node in reading order is found.
    const Node* FindNode(const VMenu* inMenu, int32_t inIndex) const
    {
        for (const auto& node : fNodes)
            if (inMenu != nullptr ? node->fMenu.Get() == inMenu && node->fIndex == inIndex
                                  : node->fParent < 0 && node->fIndex == inIndex)
                return node.get();
        return nullptr;
    }

    static bool FrameOf(GtkWidget* inWidget, VRect& outGlobal)
    {
        // An item in a closed menu is not mapped and has no place on the screen, so there is no
        // frame to give.
        if (inWidget == nullptr || !gtk_widget_get_mapped(inWidget))
            return false;
        GtkWidget* top = gtk_widget_get_toplevel(inWidget);
        GdkWindow* g = top != nullptr ? gtk_widget_get_window(top) : nullptr;
        int x = 0, y = 0, ox = 0, oy = 0;
        if (g == nullptr || !gtk_widget_translate_coordinates(inWidget, top, 0, 0, &x, &y))
            return false;
        gdk_window_get_origin(g, &ox, &oy);
        GtkAllocation a;
        gtk_widget_get_allocation(inWidget, &a);
        outGlobal = VRect{double(ox + x), double(oy + y), double(a.width), double(a.height)};
        return true;
    }
};

VGtkMenuBar::VGtkMenuBar() : fImpl(std::make_unique<Impl>()) {}

VGtkMenuBar::~VGtkMenuBar()
{
    // The window is null when no bar was ever built and after Abandon; no GTK call is made then.
    if (fImpl->fWindow != nullptr) {
        fImpl->Clear();
        gtk_widget_destroy(fImpl->fWindow);
    }
}

void VGtkMenuBar::Follow()
{
    Impl& m = *fImpl;
    VRefPtr<VMenuBar> bar = AdoptRef(VMenuBar::GetInstalled());
    uint64_t stamp = GetMenuModelStamp();
    // Both must match: the stamp tells of changes in the model, the pointer of another bar being
    // installed.
    if (stamp == m.fStamp && bar.Get() == m.fShown.Get())
        return;
    std::vector<std::unique_ptr<Impl::Node>> nodes;
    std::string shape;
    if (bar)
        Impl::Read(*bar, nodes, shape);
    // The window test matters when no window exists yet: there are no widgets to update, even if
    // the shapes agree.
    if (shape == m.fShape && m.fWindow != nullptr) {
        m.Update(std::move(nodes));
    } else {
        if (m.IsOpen())
            return;   // built again once the open menu closed
        if (nodes.empty()) {
            m.Clear();
            if (m.fWindow != nullptr)
                gtk_widget_hide(m.fWindow);
        } else {
            m.EnsureWindow();
            m.Build(std::move(nodes));
            // Comes after Build because the strut is measured from the height of the filled bar,
            // and before the window is shown.
            m.Place();
            gtk_widget_show(m.fWindow);
        }
        m.fShape = shape;
    }
    m.fShown = bar;
    // Recorded only once the widgets match. The early return for an open menu leaves the old
    // stamp, so the next call tries again.
    m.fStamp = stamp;
}

bool VGtkMenuBar::HasPendingChoice() const { return fImpl->fPending; }

void VGtkMenuBar::PerformPendingChoice()
{
    Impl& m = *fImpl;
    if (!m.fPending)
        return;
    // Cleared before the choice runs, so a command that gets back here does not perform it a
    // second time.
    m.fPending = false;
    m.fStamp = ~uint64_t(0);   // shown again from the model: GTK toggles a marked item by itself
    VRefPtr<VMenu> menu = std::move(m.fPendingMenu);
    if (!menu)
        return;
    // The item shown may have gone or moved since the bar was last read.
    VMenuItem* item = menu->GetItem(size_t(m.fPendingIndex));
    // Checks that the index still names the item that was chosen. If "Save" at index 3 was removed
    // and "Close" moved up into its place, the titles differ and nothing runs.
    if (item == nullptr || item->GetCommand() != m.fPendingCommand || !(item->GetCommandID() == m.fPendingID) ||
        !(item->GetTitle() == m.fPendingTitle))
        return;
    (void)VMenuManager::PerformChoice(*menu, m.fPendingIndex);
}

// Finds the item for a typed key and notes it without running it; true tells the caller that an
// item took the key.
bool VGtkMenuBar::ChooseByShortcut(uint32_t inChar, uint32_t inModifiers)
{
    if ((inModifiers & kModifier_Command) == 0 || (inModifiers & kModifier_Option) != 0 || inChar == 0)
        return false;
    // Lets the search see the current model, except that a change of shape waits while a menu is
    // open.
    Follow();
    const uint32_t wanted = uint32_t(std::towlower(wint_t(inChar)));
    const bool shift = (inModifiers & kModifier_Shift) != 0;
    // An item whose shortcut asks for the Shift key as typed comes first;
    // with Shift, an item without it is the fallback (Command+Shift+Q
    // still quits when nothing else has it).
    for (const bool exact : {true, false}) {
        // Without Shift the first pass has already looked for unshifted items, so a second would
        // repeat it.
        if (!exact && !shift)
            break;
        for (const auto& node : fImpl->fNodes) {
            // With Shift down the first pass wants shifted items and the second unshifted ones;
            // without Shift the only pass wants unshifted ones.
            if (node->fParent < 0 || node->fSub != nullptr || node->fSeparator ||
                ShortcutChar(node->fShortcut) != wanted || node->fShifted != (exact && shift))
                continue;
            // An item counts only where a user could reach it.
            bool reachable = node->fEnabled && node->fVisible;
            // Climbs to the title: each submenu on the way must be visible and enabled, the title
            // only visible.
            for (int p = node->fParent; reachable && p >= 0; p = fImpl->fNodes[size_t(p)]->fParent)
                reachable = fImpl->fNodes[size_t(p)]->fVisible &&
                            (fImpl->fNodes[size_t(p)]->fParent < 0 || fImpl->fNodes[size_t(p)]->fEnabled);
            if (!reachable)
                continue;
            fImpl->Note(*node);
            return true;
        }
    }
    return false;
}

void VGtkMenuBar::Abandon()
{
    // Forgets the widgets without destroying them, unlike Clear, so the destructor afterwards
    // finds no window and leaves GTK alone.
    for (auto& node : fImpl->fNodes)
        node->fItem = node->fMenuWidget = nullptr;
    fImpl->fNodes.clear();
    fImpl->fWindow = fImpl->fBar = nullptr;
    fImpl->fPending = false;
    fImpl->fPendingMenu = nullptr;
}

uint64_t VGtkMenuBar::GetXID() const
{
#ifdef GDK_WINDOWING_X11
    GtkWidget* w = fImpl->fWindow;
    // A window that is not realized has no X window yet, and under Wayland the type test fails;
    // both give 0.
    if (w != nullptr && gtk_widget_get_realized(w) && GDK_IS_X11_WINDOW(gtk_widget_get_window(w)))
        return uint64_t(gdk_x11_window_get_xid(gtk_widget_get_window(w)));
#endif
    return 0;
}

bool VGtkMenuBar::GetTitleFrame(size_t inIndex, VRect& outGlobal) const
{
    const Impl::Node* node = fImpl->FindNode(nullptr, int32_t(inIndex));
    return node != nullptr && Impl::FrameOf(node->fItem, outGlobal);
}

bool VGtkMenuBar::GetItemFrame(const VMenu& inMenu, int32_t inIndex, VRect& outGlobal) const
{
    const Impl::Node* node = fImpl->FindNode(&inMenu, inIndex);
    return node != nullptr && Impl::FrameOf(node->fItem, outGlobal);
}

// Reads the state back from the widget, not from the node, so it reports what GTK holds. The
// outcome is false when the item has no node or no widget.
bool VGtkMenuBar::GetItemState(const VMenu& inMenu, int32_t inIndex, VGtkMenuItemState& outState) const
{
    const Impl::Node* node = fImpl->FindNode(&inMenu, inIndex);
    if (node == nullptr || node->fItem == nullptr)
        return false;
    GtkWidget* w = node->fItem;
    outState = VGtkMenuItemState();
    // This is the item's own flag, so it can be true while the menu is closed; GetItemFrame needs
    // the item mapped.
    outState.fShown = gtk_widget_get_visible(w);
    outState.fSensitive = gtk_widget_get_sensitive(w);
    outState.fChecked = GTK_IS_CHECK_MENU_ITEM(w) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(w));
    outState.fSeparator = GTK_IS_SEPARATOR_MENU_ITEM(w);
    outState.fHasSubmenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(w)) != nullptr;
    if (!outState.fSeparator) {
        if (const gchar* label = gtk_menu_item_get_label(GTK_MENU_ITEM(w)))
            outState.fLabel = label;
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(w));
        if (GTK_IS_ACCEL_LABEL(child)) {
            guint key = 0;
            GdkModifierType mods{};
            gtk_accel_label_get_accel(GTK_ACCEL_LABEL(child), &key, &mods);
            if (key != 0) {
                gchar* text = gtk_accelerator_get_label(key, mods);
                outState.fAccel = text;
                g_free(text);
            }
        }
    }
    return true;
}

}   // namespace ovak
