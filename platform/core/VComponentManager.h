// VComponentManager: which optional components of the application are
// present, by their four-character kind. An absent component is normal:
// callers show a placeholder or a message instead of what it would do.
// The web view ("webv") is part of this platform and present unless set
// otherwise; any other kind is present once it is declared so.
// Thread rule: any thread; the set is guarded.
#pragma once

#include "platform/core/VString.h"

namespace ovak {

class VComponentManager {
public:
    static constexpr const char* kWebViewKind = "webv";

    static bool IsComponentAvailable(const VString& inKind);
    // Declares a component present or absent (the application at start-up,
    // tests that run without one).
    static void SetComponentAvailable(const VString& inKind, bool inAvailable);
};

}   // namespace ovak
