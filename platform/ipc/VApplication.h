// VApplication: the toolbox application class that the application's own
// classes derive from. Its command-listener part receives the commands that
// no window or dialog handles; it is messaged in the main task.
#pragma once

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/ipc/ICommandListener.h"

namespace ovak {

// Thread rule: built and used on the main thread.
class VApplication : public VObject, public ICommandListener {
public:
    VApplication();
    ~VApplication() override;

    // The listener that receives what this one does not handle: the
    // application object's own command-listener part.
    virtual ICommandListener* DoGetParentListener();
    // Whether a dialog of that name is logged instead of shown; false here.
    virtual bool IsDialogLogged(const VString& inDialogName) const;
};

}  // namespace ovak
