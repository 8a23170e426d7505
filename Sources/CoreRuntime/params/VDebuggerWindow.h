// The debugger's window as the window readers of commands see it until the
// debugger is built: closetrace hides the window of the host database's
// debugger, through the hider the debugger installs (none: no debugger
// window, nothing to hide); whether a process shows its debugger window,
// through the test the debugger installs (none: no process shows one).
// Thread rule: installed once at start-up; called from language processes.
#pragma once

#include <atomic>
#include <cstdint>

using VDebuggerWindowHider = void (*)();
using VDebuggerWindowShownTest = bool (*)(int32_t inProcess);

namespace debuggerwindow {
inline std::atomic<VDebuggerWindowHider> gHider{nullptr};
inline std::atomic<VDebuggerWindowShownTest> gShownTest{nullptr};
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

// Installs the test (null: none); returns the previous one.
inline VDebuggerWindowShownTest SetDebuggerWindowShownTest(VDebuggerWindowShownTest inTest)
{
    return debuggerwindow::gShownTest.exchange(inTest);
}

// Whether the process shows its debugger window.
inline bool IsProcessShowingDebugWindow(int32_t inProcess)
{
    VDebuggerWindowShownTest test = debuggerwindow::gShownTest.load();
    return test != nullptr && test(inProcess);
}
