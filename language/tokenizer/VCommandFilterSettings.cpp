// Reading the two filter settings from the settings of the host database.
// Kept apart so that only programs that link the application's settings
// keys pull it in.
#include "prefs/V8ZSettingsGeneralKeys.h"
#include "language/tokenizer/VCommandFilter.h"
#include "toolbox/tasks/VPreferences.h"

using namespace ovak;

void ACommandEnabler::UpdateFromSettings(const VPreferences* inSettings)
{
    if (inSettings == nullptr)
        return;
    g_formulaEditorCompatibility2003 = inSettings->GetValue(SettingsUser::formula_editor_with_full_lists);
    g_formulaEditorAllowAllForSuperUser = inSettings->GetValue(SettingsDevelopper::disable_formula_editor_filtering);
}
