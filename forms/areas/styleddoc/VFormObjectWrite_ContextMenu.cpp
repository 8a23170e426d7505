// The styled-document area's context menu object (see
// VFormObjectWrite_ContextMenu.h).
#include "forms/areas/styleddoc/VFormObjectWrite_ContextMenu.h"

#include "forms/areas/styleddoc/VFormObject_Write.h"

VFormObjectWrite_ContextMenu::VFormObjectWrite_ContextMenu(VFormObject_Write* inArea)
    : VFormObject_ContextMenu(inArea), fArea(inArea)
{}

VFormObjectWrite_ContextMenu::~VFormObjectWrite_ContextMenu() = default;
