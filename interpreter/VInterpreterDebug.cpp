// The desktop interaction switch that debug contexts depend on.
#include "interpreter/VInterpreterDebug.h"

namespace {
std::atomic<bool> sDesktopInteractionAllowed{false};
}

void SetDesktopInteractionAllowed(bool inAllowed) { sDesktopInteractionAllowed.store(inAllowed); }

bool IsDesktopInteractionAllowed() { return sDesktopInteractionAllowed.load(); }
