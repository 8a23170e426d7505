// The application's menu bar on the display: a GtkMenuBar, in a strip of
// its own along the top of the main screen, showing the installed VMenuBar
// (titles, items, enabled states, marks, shortcuts, separators, submenus)
// and following its changes. A choice made there, or a shortcut typed in a
// window, takes the road of every menu choice (VMenuManager::PerformChoice).
// Used by the GTK window backend only; no GTK header is included here.
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/VGeometry.h"

namespace ovak {

class VMenu;
struct VGtkMenuItemState;

class VGtkMenuBar {
public:
    VGtkMenuBar();
    ~VGtkMenuBar();
    VGtkMenuBar(const VGtkMenuBar&) = delete;
    VGtkMenuBar& operator=(const VGtkMenuBar&) = delete;

    // Shows the installed bar as the model is now: properties in place,
    // a new shape rebuilt (once no menu of the bar is open).
    void Follow();
    // A choice was made on the bar since the last PerformPendingChoice.
    bool HasPendingChoice() const;
    // Sends that choice down the menu road (when its item is still there).
    void PerformPendingChoice();
    // A key typed with Command (inChar: its character) that is the shortcut
    // of an enabled item of the bar becomes that item's choice (pending);
    // false when no item has it.
    bool ChooseByShortcut(uint32_t inChar, uint32_t inModifiers);
    // The display went away with the widgets: nothing is destroyed.
    void Abandon();

    uint64_t GetXID() const;
    bool GetTitleFrame(size_t inIndex, VRect& outGlobal) const;
    bool GetItemFrame(const VMenu& inMenu, int32_t inIndex, VRect& outGlobal) const;
    bool GetItemState(const VMenu& inMenu, int32_t inIndex, VGtkMenuItemState& outState) const;

private:
    struct Impl;
    std::unique_ptr<Impl> fImpl;
};

}   // namespace ovak
