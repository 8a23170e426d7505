// The road from a chosen menu item to the application: an item that no
// menu delegate took becomes the application command of its code (its
// value as the second parameter), dispatched as a command of any other
// origin is.
// Thread rule: main task (menus are chosen there).
#pragma once

#include <functional>

#include "interpreter/processes/V8ZTask.h"
#include "platform/gui/VMenu.h"

namespace ovak {

class VAppMenuCommands : public IMenuCommandDispatcher {
public:
    using Route = std::function<bool(const V8ZCommand&)>;
    explicit VAppMenuCommands(Route inRoute) : fRoute(std::move(inRoute)) {}

    // False for an item without a command code, or when the route does not
    // take the command.
    bool DispatchMenuCommand(const VMenuCommand& inCommand) override;

private:
    Route fRoute;
};

}   // namespace ovak
