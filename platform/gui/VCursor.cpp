// The cursor manager: the current cursor and the record of its changes.
#include "platform/gui/VCursor.h"

namespace ovak {

VCursorManager& VCursorManager::Get()
{
    static VCursorManager* sManager = new VCursorManager;   // outlives every view
    return *sManager;
}

void VCursorManager::SetCurrent(VCursorKind inKind)
{
    if (inKind == fCurrent)
        return;
    fCurrent = inKind;
    fChanges.push_back(inKind);
}

void VCursorManager::Reset()
{
    fCurrent = VCursorKind::kArrow;
    fStyle = 26;
    fChanges.clear();
}

}  // namespace ovak
