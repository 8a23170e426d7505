// The installers of the command themes: each cmd_<theme>.cpp defines one,
// which adds its command, private command and member function handlers.
#pragma once

namespace ovak::coreruntime {

// One line per theme, in the order of InstallCoreRuntimeCommands.

}  // namespace ovak::coreruntime
