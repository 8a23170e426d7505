// The picture library and Resources pages of the toolbox: each marks its
// menu command; the picture library page holds the library's lock for its
// whole life, the Resources page holds none.
#include "design/toolkit/VToolKitPages.h"

#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/VPictureLibrary.h"

namespace ovak {

void ToolKitPictureLibrary::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKit::DoDialogLoaded(inDialog);
    MarkMenuCommand();
    VRefPtr<V8ZPictureManager> manager = AdoptRef(V8ZPictureManager::RetainManager(GetHost()));
    if (VPictureLibrary* library = manager ? manager->GetPictureLibrary() : nullptr)
        SetPageLock(AdoptRef(library->Lock(nullptr)).Get());
}

void ToolKitResourceUpdater::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKit::DoDialogLoaded(inDialog);
    MarkMenuCommand();
}

}   // namespace ovak
