// The compile command of the language.
// Thread rule: installed once at start-up, before any method runs.
#pragma once

namespace ovak {

// Installs the compile command (private 1404).
void compiler_InstallCommands();

}   // namespace ovak
