// Parts above the opening that keep a copy of the database settings (the
// SQL server) register here; the application database calls each one when
// it has finished opening and whenever a settings layer changes.
// Thread rule: register at start-up; the calls run in the task that opens
// the database or signals the change.
#pragma once

namespace ovak {
class VPreferences;
}

using SettingsApplier = void (*)(ovak::VPreferences* inSettings);

// Adds an applier once (a second registration of the same one is ignored).
void AddApplicationSettingsApplier(SettingsApplier inApplier);
void CallApplicationSettingsAppliers(ovak::VPreferences* inSettings);
