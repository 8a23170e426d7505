// The Design process: the language process that runs the Design
// environment of the development application. It is made on demand
// (`structure`), shows the application's own menu bar and the Explorer,
// carries out the design commands posted to it and ends with the
// application, or when Design mode is left. The first process waits in
// DesignModeLoop while the Design environment stands in for an interface
// of the database's own.
// Thread rule: the language processes, holding the run token.
#pragma once

#include <cstdint>

#include "platform/core/VTypes.h"

namespace ovak {

class VPreferences;

// The process type of the Design process: an application process, which
// the debug menu lists without offering it to trace.
inline constexpr int32_t kDesignProcessType = -2;
// Posted to the Design process: Design mode ends (its windows close and the
// process ends). Not a menu command.
inline constexpr OsType kDesignCommand_End = FourCC("DEND");

// Makes the Design process exist (creating it when Design mode is allowed
// and there is none); true when it exists, its number then in
// structprocess. With inEnter the Design environment comes to the front
// (its menu bar and the Explorer).
[[nodiscard]] bool structure(bool inEnter);

// The first process while the Design environment runs instead of an
// interface of the database: the Design environment is entered once no
// window of a language process is left (a database's own window keeps it
// out until then); the process carries out the commands posted to it until
// the application quits (false) or Run > Test Application asks for the
// database's own interface (true). With the preference
// "automatic_exit_design" the Design environment then ends.
[[nodiscard]] bool DesignModeLoop();

// The items of the Design environment's menu bar that follow the
// application's preferences (Run > Runtime Explorer) are enabled again from
// them; a preferences receiver of the application.
void FollowDesignMenuPreferences(const VPreferences* inPreferences);

// Whether a language process other than the Design process shows a window
// (the hidden Application-mode window does not count).
bool HasDatabaseWindow();

}   // namespace ovak
