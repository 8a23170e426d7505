// The context menu object of a form object: the object it belongs to and
// the three commands every object's menu knows ("kCMD_FONT", "kCMD_SIZE",
// "kCMD_COLOR", in that order). The base shows nothing; objects with a
// menu of their own (text entries) derive from it.
// Thread rule: used on the process that runs its form.
#pragma once

#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"

class VFormObject_runtime;

class VFormObject_ContextMenu : public ovak::VObject {
public:
    explicit VFormObject_ContextMenu(VFormObject_runtime* inObject);
    ~VFormObject_ContextMenu() override;

    VFormObject_runtime* GetFormObject() const { return fObject; }
    // The names of the commands, in their order.
    const std::vector<ovak::VString>& GetCommandNames() const { return fCommands; }

    // Shows the menu at the point (the object's window coordinates); the
    // base shows none. inReadOnly: nothing that changes the object.
    virtual void DoContextMenu(const ovak::VPoint& inWhere, bool inReadOnly);
    // A command of the menu was chosen: the base knows the font and the
    // colour commands (true) and does nothing with them; false for others.
    virtual bool CommandTriggered(const ovak::VString& inCommand);

private:
    VFormObject_runtime* fObject;
    std::vector<ovak::VString> fCommands;
};
