// The base context menu of form objects (see the header).
#include "forms/objects/detail/VFormObject_ContextMenu.h"

using namespace ovak;

// Base menu that keeps three command names and shows nothing itself: DoContextMenu ignores its
// arguments, and CommandTriggered answers true just for the first and third names, compared with
// EqualToStringRaw.
VFormObject_ContextMenu::VFormObject_ContextMenu(VFormObject_runtime* inObject)
    : fObject(inObject), fCommands{VString("kCMD_FONT"), VString("kCMD_SIZE"), VString("kCMD_COLOR")}
{}

VFormObject_ContextMenu::~VFormObject_ContextMenu() = default;

void VFormObject_ContextMenu::DoContextMenu(const VPoint& inWhere, bool inReadOnly)
{
    (void)inWhere;
    (void)inReadOnly;
}

bool VFormObject_ContextMenu::CommandTriggered(const VString& inCommand)
{
    return inCommand.EqualToStringRaw(fCommands[0]) || inCommand.EqualToStringRaw(fCommands[2]);
}
