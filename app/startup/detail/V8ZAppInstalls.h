// The application's wiring at start-up: every folder's install, lowest
// floor first, then the hooks through which the folders reach the
// application (its settings, menus, dialogs and serving side).
#pragma once

namespace ovak {

// Installs the folders' commands and services in floor order, then the
// application's own commands and hooks. Called once, before the language
// definition initializes.
void app_Install();

}   // namespace ovak
