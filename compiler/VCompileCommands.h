// The compile command of the language.
// Thread rule: installed once at start-up, before any method runs.
#pragma once

namespace ovak {

// Installs the compile command (private 1404).
void compiler_InstallCommands();
// The folder's install at start-up: the compile command and the compiled
// mode of databases that open with their compiled code.
void compiler_Install();

}   // namespace ovak
