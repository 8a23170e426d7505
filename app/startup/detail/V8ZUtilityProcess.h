// The application's part in the utility process (opening/events/
// V8ZUtilityTask.h): when the application moves to the background or back
// to the front and the host database has a system events method, the
// utility process runs that method with 1 (background) or 2 (foreground);
// other application commands it receives go to the application.
// Thread rule: the main task and the cooperative processes.
#pragma once

namespace ovak {

// Installs what the utility process does with its commands (at start-up).
void InstallUtilityProcessCommands();

// The application went to the background (inBackground) or came to the
// front: with an open host database whose system events method is defined,
// the utility process is started and runs it.
void DoInBackgroundChanged(bool inBackground);
// Follows the window server's notion of the application being in front:
// when it changed since the last call, DoInBackgroundChanged runs. The
// application's main loop calls it every round.
void CheckApplicationInBackground();

}   // namespace ovak
