// The external windows that plug-ins open for their areas: the window
// manager's state of such a window carries the reference of its area, so
// that a command given that reference instead of a window reference finds
// the window.
// Thread rule: the window manager's rule (main task and cooperative processes).
#pragma once

#include <cstdint>

#include "opening/windows/V8ZWindowManager.h"

namespace ovak {

// The external window of process inProcess opened for the plug-in area
// inAreaRef, or the null window (0 designates no area).
inline VWindow findextwindarea(int32_t inProcess, int32_t inAreaRef)
{
    V8ZWindowManager* manager = V8ZWindowManager::GetApplicationManager();
    if (manager == nullptr || inAreaRef == 0)
        return VWindow();
    int32_t index = 0;
    while (V8ZWindowState* state = manager->GetNextState(index))
        if (state->fProcess == inProcess && state->fExternalAreaRef == inAreaRef)
            return state->fWindow;
    return VWindow();
}

}  // namespace ovak
