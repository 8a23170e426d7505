// The keyboard manager: which keyboard layout goes with which language. The
// application gives it a mapping (one description per dialect) or lets it
// build its default one, and turns automatic switching on or off. In the
// headless layer nothing is switched; the mapping is kept for whoever asks.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

// One keyboard description. Mapping modes: 1 by name, 2 by identifier, 0 none.
struct XMacKeyboardInfo {
    int32_t fDialectCode = 0;
    VString fDialectName;
    int32_t fMappingMode = 0;
    VString fInputSourceID;
    int32_t fKeyboardID = 0;
    VString fKeyboardName;
};

// Thread rule: every member takes the manager's lock.
class VKeyboardManager {
public:
    VKeyboardManager() = default;

    void MAC_SetSwitchingEnabled(bool inEnabled);
    bool MAC_IsSwitchingEnabled() const;
    void MAC_SetKeyboardMapping(const std::vector<XMacKeyboardInfo>& inMapping);
    // The default mapping: no description, so every language keeps the
    // current layout.
    void MAC_InitDefaultKeyboardMapping();

    std::vector<XMacKeyboardInfo> GetKeyboardMapping() const;
    bool HasDefaultMapping() const;

private:
    mutable std::mutex fLock;
    bool fSwitching = false;
    bool fDefault = true;
    std::vector<XMacKeyboardInfo> fMapping;
};

}  // namespace ovak
