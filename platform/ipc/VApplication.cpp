// The defaults of the toolbox application class.
#include "platform/ipc/VApplication.h"

#include "platform/ipc/VTask.h"

namespace ovak {

// Messaged in the main task once the task manager exists (the object may be
// built before it; the application then names the main task itself).
VApplication::VApplication()
    : ICommandListener(VTask::GetMain() != nullptr ? VTask::GetMain()->GetID() : VTask::GetCurrentID())
{
}

VApplication::~VApplication() = default;

ICommandListener* VApplication::DoGetParentListener() { return this; }

bool VApplication::IsDialogLogged(const VString&) const { return false; }

}  // namespace ovak
