// The window backend over GTK 3 (X11 or Wayland): one GtkWindow per
// window, with a drawing area that paints the window's backing image (the
// same cairo image the headless backend keeps, so both show the same
// pixels). Window types and hints follow the window's attributes; input,
// focus, moves, resizes and the close box go to the window server. No GTK
// header is included here: GTK stays inside this folder's sources.
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/VGeometry.h"

namespace ovak {

class IWindowBackend;
class VMenu;
class VWindow;

// A backend over the display the environment names; null when GTK cannot
// open it.
std::unique_ptr<IWindowBackend> MakeGtkWindowBackend();
// The X11 window of a window shown by the GTK backend (0 when there is none
// or the display is not X11).
uint64_t GetGtkWindowXID(const VWindow& inWindow);
// Where the caret of the window was last given to its input method (local
// content coordinates); false when the window is not shown by GTK.
bool GetGtkInputCursorLocation(const VWindow& inWindow, VRect& outLocal);
// How many times GTK painted windows from their backing images, and a
// round trip to the display (what was drawn has reached it).
uint64_t GetGtkPaintCount();
void SyncGtkDisplay();
// A widget of another GTK library (a GtkWidget*, such as a web view) laid
// over a window's content at a rectangle of it (local content coordinates),
// above what the window draws; placing it again moves it, and into another
// window moves it there. Its owner keeps its own reference: a window that
// closes gives its widgets back without destroying them. The widget takes
// the keys while it holds the window's focus (the menu bar's shortcuts
// first). False when the window is not shown by GTK.
bool PlaceGtkChildWidget(const VWindow& inWindow, void* inWidget, const VRect& inLocal);
// The widget leaves the window it is laid over (nothing when none).
void RemoveGtkChildWidget(void* inWidget);
// Asks GTK to paint the whole window from its backing image again.
void RepaintGtkWindow(const VWindow& inWindow);

// The tip on the display: its text and where its pop-up is on the screen;
// false while none shows.
bool GetGtkToolTip(std::string& outText, VRect& outGlobal);
// The completion pop-up of a code area on the display: where its window is
// on the screen; false while none shows.
bool GetGtkTypeAheadFrame(VRect& outGlobal);

// The application's menu bar as the display shows it: its X11 window (0
// when none is shown), where a title of the bar or an item of a menu is on
// the screen (false while it is not shown), and what an item's widget shows.
struct VGtkMenuItemState {
    bool fShown = false;
    bool fSensitive = false;
    bool fChecked = false;
    bool fSeparator = false;
    bool fHasSubmenu = false;
    std::string fLabel;
    std::string fAccel;   // the shortcut as GTK writes it ("Ctrl+O")
};
uint64_t GetGtkMenuBarXID();
bool GetGtkMenuTitleFrame(size_t inIndex, VRect& outGlobal);
bool GetGtkMenuItemFrame(const VMenu& inMenu, int32_t inIndex, VRect& outGlobal);
bool GetGtkMenuItemState(const VMenu& inMenu, int32_t inIndex, VGtkMenuItemState& outState);

}   // namespace ovak
