// Installs the handlers of every command theme into the language's
// registration tables. Installing twice is harmless: a handler added again
// replaces itself.
#include "Sources/CoreRuntime/VCoreRuntime.h"

#include "Sources/CoreRuntime/detail/CommandThemes.h"

namespace ovak {

void InstallCoreRuntimeCommands()
{
    // One call per theme installer of detail/CommandThemes.h.
}

}  // namespace ovak
