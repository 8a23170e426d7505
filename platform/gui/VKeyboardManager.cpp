// The keyboard manager's state: switching flag and mapping, under one lock.
#include "platform/gui/VKeyboardManager.h"

namespace ovak {

// Stores the switching flag and the keyboard mapping, each call holding the one lock for its whole
// length, so a mapping and its default flag change together.
void VKeyboardManager::MAC_SetSwitchingEnabled(bool inEnabled)
{
    std::lock_guard<std::mutex> guard(fLock);
    fSwitching = inEnabled;
}

bool VKeyboardManager::MAC_IsSwitchingEnabled() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fSwitching;
}

void VKeyboardManager::MAC_SetKeyboardMapping(const std::vector<XMacKeyboardInfo>& inMapping)
{
    std::lock_guard<std::mutex> guard(fLock);
    fMapping = inMapping;
    // Set even for an empty mapping, which only this flag tells apart from the default one.
    fDefault = false;
}

void VKeyboardManager::MAC_InitDefaultKeyboardMapping()
{
    std::lock_guard<std::mutex> guard(fLock);
    fMapping.clear();
    fDefault = true;
}

std::vector<XMacKeyboardInfo> VKeyboardManager::GetKeyboardMapping() const
{
    std::lock_guard<std::mutex> guard(fLock);
    // Copied under the lock, so later changes do not reach the caller's list.
    return fMapping;
}

bool VKeyboardManager::HasDefaultMapping() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fDefault;
}

}  // namespace ovak
