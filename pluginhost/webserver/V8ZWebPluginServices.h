// The plug-ins' questions about the host database's web server (its
// listening port and the time-out of its web processes), answered through
// the plug-in callback services. The plug-ins stand under the web server,
// which never includes them: the services are installed from above both.
#pragma once

namespace ovak {

// Adds the callback services of the web server's questions.
void plugins_InstallWebServerServices();

}   // namespace ovak
