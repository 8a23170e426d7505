// The application's own test plug-in: registered when the database's
// "Plugins" folder holds the marker file "8ZTestPlugin", its commands
// declared by "TestPluginManifest.json" of the application's resources. Its
// commands pass every kind of parameter and result through the plug-in
// interface and call back only through the extended callback entry.
// Thread rule: each command runs in the calling process.
#pragma once

#include <cstdint>

namespace ovak {

// The entry point: commands 1 to 25; global events and other selectors
// do nothing.
void testPluginEntryPoint(int32_t inSelector, void* inParams, void** ioData, int64_t* ioResult);

}   // namespace ovak
