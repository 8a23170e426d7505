// The factories of the monitor data stream: a type code read from the
// stream names the class of the value controller or row that follows.
// A code that no class answers gives null, and the reader stops there:
// records carry no length, so they cannot be skipped.
#include "design/monitor/VObjectController.h"
#include "design/monitor/VValueController.h"

namespace ovak {

VValueController* VValueController::Factory(EValueControllerType inType)
{
    switch (inType) {
        case 0:
            return new VValueController_LocalTime;
        default:
            return nullptr;
    }
}

VObjectController* VObjectController::Factory(EObjectControllerType) { return nullptr; }

}   // namespace ovak
