// The debugger's window as the window readers of commands see it until the
// debugger is built: closetrace hides the window of the host database's
// debugger, through the hider the debugger installs (none: no debugger
// window, nothing to hide).
// Thread rule: installed once at start-up; called from language processes.
#pragma once

#include <atomic>

using VDebuggerWindowHider = void (*)();

namespace debuggerwindow {
inline std::atomic<VDebuggerWindowHider> gHider{nullptr};
}

// Installs the hider (null: none); returns the previous one.
inline VDebuggerWindowHider SetDebuggerWindowHider(VDebuggerWindowHider inHider)
{
    return debuggerwindow::gHider.exchange(inHider);
}

// Hides the debugger's window of the host database when one is shown.
inline void closetrace()
{
    if (VDebuggerWindowHider hider = debuggerwindow::gHider.load())
        hider();
}
