// The Resources page of the toolbox: it marks its menu command and holds
// no lock until the resources editor exists.
#include "design/toolkit/VToolKitPages.h"

#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"

namespace ovak {

void ToolKitResourceUpdater::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKit::DoDialogLoaded(inDialog);
    MarkMenuCommand();
}

}   // namespace ovak
