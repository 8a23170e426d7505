// The system pasteboard: one scrap for the whole application.
#include "platform/gui/VPasteboard.h"

namespace ovak {

VPasteboard& VPasteboard::Get()
{
    static VPasteboard sPasteboard;
    return sPasteboard;
}

}  // namespace ovak
