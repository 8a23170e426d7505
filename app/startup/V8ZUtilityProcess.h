// The utility process: a language process of its own that takes the
// application's events meant for no particular process while a database is
// open. When the application moves to the background or back to the front
// and the host database has a system events method, the process runs that
// method with 1 (background) or 2 (foreground); other application commands
// it receives go to the application. It starts on demand and ends itself
// after 600 seconds without activity when it shows no form.
// Thread rule: the main task and the cooperative processes.
#pragma once

#include <atomic>
#include <cstdint>

namespace ovak {

// The utility process's number, -1 when none runs.
extern std::atomic<int32_t> gUtilityTaskPID;

// Starts the utility process when none runs, a database is open and the
// application is not quitting; the process's number, -1 when there is none.
int32_t LaunchUtilityTask();
// Ends the utility process when one runs, and lets it end.
void KillUtilityTask();

// The application went to the background (inBackground) or came to the
// front: with an open host database whose system events method is defined,
// the utility process is started and runs it.
void DoInBackgroundChanged(bool inBackground);
// Follows the window server's notion of the application being in front:
// when it changed since the last call, DoInBackgroundChanged runs. The
// application's main loop calls it every round.
void CheckApplicationInBackground();

}   // namespace ovak
