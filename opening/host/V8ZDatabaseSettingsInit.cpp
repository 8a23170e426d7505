// Making the settings of a database that the host's opening does not
// layer itself (components, the built-in dialogs): a project reads its
// structure settings file, a binary database the settings resource of its
// first container.
#include "opening/host/detail/V8ZDatabaseSettingsInit.h"

#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "opening/host/V8ZOpeningSettings.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VValueBag.h"
#include "resources/VDBSettingsDelegate.h"
#include "platform/core/VRefPtr.h"
#include "toolbox/tasks/VPreferences.h"

namespace ovak {

bool InitDatabaseSettings(V8ZDatabase& ioDatabase, bool inForOpening)
{
    (void)inForOpening;
    if (ioDatabase.GetDatabaseSettings() == nullptr) {
        V8ZProject* project = ioDatabase.GetProject();
        if (project != nullptr && project->GetProjectFile() != nullptr) {
            VOpeningSettings layers;
            VString name;
            ioDatabase.GetName(name, true);
            if (opening_ReadStructureSettings(*project->GetProjectFile(), nullptr, name, layers))
                ioDatabase.SetDatabaseSettings(layers.GetDatabaseSettings());
        } else {
            // An unreadable settings resource gives the defaults, not a failure.
            VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
            StErrorMark errorMark;
            if (!VDBSettingsDelegate::ReadPreferences(ioDatabase.GetFirstResourceContainer(), *bag)) {
                errorMark.Drop();
                bag = AdoptRef(new VValueBag);
            }
            VRefPtr<VPreferences> settings = AdoptRef(new VPreferences);
            settings->SetBag(*bag);
            ioDatabase.SetDatabaseSettings(settings.Get());
        }
    }
    ioDatabase._CacheUnicodeMode();
    return ioDatabase.GetDatabaseSettings() != nullptr;
}

}  // namespace ovak
