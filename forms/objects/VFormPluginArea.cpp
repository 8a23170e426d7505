// The maker of plug-in area objects that the plug-in layer installs.
#include "forms/objects/VFormPluginArea.h"

#include <atomic>

namespace {
std::atomic<VFormPluginAreaMaker> sPluginAreaMaker{nullptr};
}

void forms_SetPluginAreaMaker(VFormPluginAreaMaker inMaker) { sPluginAreaMaker = inMaker; }

VFormPluginAreaMaker forms_GetPluginAreaMaker() { return sPluginAreaMaker; }
