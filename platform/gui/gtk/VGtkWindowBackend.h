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

namespace ovak {

class IWindowBackend;
class VWindow;

// A backend over the display the environment names; null when GTK cannot
// open it.
std::unique_ptr<IWindowBackend> MakeGtkWindowBackend();
// The X11 window of a window shown by the GTK backend (0 when there is none
// or the display is not X11).
uint64_t GetGtkWindowXID(const VWindow& inWindow);
// How many times GTK painted windows from their backing images, and a
// round trip to the display (what was drawn has reached it).
uint64_t GetGtkPaintCount();
void SyncGtkDisplay();
// Asks GTK to paint the whole window from its backing image again.
void RepaintGtkWindow(const VWindow& inWindow);

}   // namespace ovak
