// A drop on the application itself, outside any form: it is posted to the
// utility process, which runs the host database's On Drop database method
// there with a drag context (no target) that gives the method the drop's
// pasteboard.
// Thread rule: HandleDropEvent on the main task or a cooperative process;
// the method runs in the utility process.
#pragma once

#include <cstdint>

#include "platform/graphics/VGeometry.h"

class VFormObject_runtime;

namespace ovak {
class VScrap;
}

class VApplicationDropEventHandler {
public:
    // The database method run for a drop on the application.
    static constexpr int16_t kOnDropDatabaseMethod = 11;
    // The action a drop on the application runs with.
    static constexpr uint32_t kApplicationDropAction = 4;

    // Posts the drop to the utility process (started when needed); false,
    // with nothing posted, for a null or empty pasteboard, without an open
    // database or when the utility process cannot start.
    static bool HandleDropEvent(const ovak::VScrap* inScrap);
    // The same for the drag-and-drop layer's hook.
    static bool HandleDrop(const ovak::VScrap& inScrap) { return HandleDropEvent(&inScrap); }

private:
    static void _Callback(uint32_t inAction, VFormObject_runtime* inTarget, const ovak::VPoint& inGlobal,
                          const ovak::VScrap& inScrap, uint32_t inValue);
    static void _CallDropDatabaseMethod(const ovak::VPoint& inGlobal, const ovak::VScrap& inScrap, uint32_t inAction);
};
