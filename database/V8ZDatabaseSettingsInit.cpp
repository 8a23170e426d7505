// Making the settings of a database that the host's opening does not
// layer itself (components, the built-in dialogs): a project reads its
// structure settings file, a binary database the settings resource of its
// first container; and the empty user preferences made at opening.
#include "resources/VDBSettingsDelegate.h"
#include "app/project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "opening/host/V8ZOpeningSettings.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/core/VValueBag.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

bool V8ZDatabase::_Init_Settings(bool inForOpening)
{
    (void)inForOpening;
    if (GetDatabaseSettings() == nullptr) {
        V8ZProject* project = GetProject();
        if (project != nullptr && project->GetProjectFile() != nullptr) {
            VOpeningSettings layers;
            VString name;
            GetName(name, true);
            if (opening_ReadStructureSettings(*project->GetProjectFile(), nullptr, name, layers))
                SetDatabaseSettings(layers.GetDatabaseSettings());
        } else {
            // An unreadable settings resource gives the defaults, not a failure.
            VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
            VErrorContext& errors = VErrorContext::Current();
            const size_t depth = errors.GetDepth();
            if (!VDBSettingsDelegate::ReadPreferences(GetFirstResourceContainer(), *bag)) {
                errors.TruncateTo(depth);
                bag = AdoptRef(new VValueBag);
            }
            VRefPtr<VPreferences> settings = AdoptRef(new VPreferences);
            settings->SetBag(*bag);
            SetDatabaseSettings(settings.Get());
        }
    }
    fUnicodeMode = WithUnicodeLanguageAtNextRelaunch();
    return GetDatabaseSettings() != nullptr;
}

void V8ZDatabase::_SetUserPreferences(VPreferences* inPrefs)
{
    if (inPrefs != nullptr)
        inPrefs->Retain();
    if (fUserPrefs != nullptr)
        fUserPrefs->Release();
    fUserPrefs = inPrefs;
}

bool V8ZDatabase::_Init_UserPrefs()
{
    if (fUserPrefs == nullptr)
        fUserPrefs = new VPreferences;
    return fUserPrefs != nullptr;
}

}  // namespace ovak
