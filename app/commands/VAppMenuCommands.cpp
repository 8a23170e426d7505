// Menu choices turned into application commands.
#include "app/commands/detail/VAppMenuCommands.h"

namespace ovak {

bool VAppMenuCommands::DispatchMenuCommand(const VMenuCommand& inCommand)
{
    if (inCommand.fCommand == 0 || !fRoute)
        return false;
    V8ZCommand command;
    command.fCode = inCommand.fCommand;
    command.fParam2 = inCommand.fValue;
    return fRoute(command);
}

}  // namespace ovak
