// Whether a remote client runs the plug-ins its server mirrored into its
// Plugins folder: code that came over the network runs only when the
// connection to the server is TLS with the server's certificate checked,
// and only when the database's settings allow it
// ("allow_downloaded_plugins" of "kestrune/deployment").
// Thread rule: the opening of the database, on the main task.
#pragma once

namespace ovak {

class V8ZDatabase_application;

bool app_MayRunMirroredPlugins(V8ZDatabase_application& inDatabase);

}   // namespace ovak
