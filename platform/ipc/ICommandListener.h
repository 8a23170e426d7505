// ICommandListener: the interface of objects that receive toolbox commands
// (the application object, context menus). It is messageable, so commands
// can be posted to the task it names, and attachable.
#pragma once

#include "platform/ipc/IAttachable.h"
#include "platform/ipc/VMessage.h"

namespace ovak {

class ICommandListener : public IMessageable, public IAttachable {
public:
    ICommandListener() = default;
    explicit ICommandListener(VTaskID inTask) : IMessageable(inTask) {}
    // Destroys the attachable part, then the messageable part.
    ~ICommandListener() override = default;
};

}  // namespace ovak
