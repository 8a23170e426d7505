// The program entry: keeps the arguments, builds the one application object
// on the main thread's stack, runs its start-up and then its main loop, and
// returns the exit status.
#include <cstdio>

#include "app/detail/V8ZApplication.h"

namespace ovak {
int sProcessCommandLineArgc = 0;
const char* const* sProcessCommandLineArgv = nullptr;
}  // namespace ovak

static int _main()
{
    int status = ovak::kExitStatus_StartupFailed;
    {
        ovak::V8ZApplication app(ovak::sProcessCommandLineArgc, ovak::sProcessCommandLineArgv);
        // An interrupt while the application starts is kept and answered by
        // the first scan of the main loop, instead of killing the program
        // half-way through its start-up; the second call, once the task
        // manager exists, adds the wake-up of the main loop.
        ovak::V8ZApplication::InstallSignalHandlers();
        if (app.Init(606)) {
            ovak::V8ZApplication::InstallSignalHandlers();
            app.SetExitStatus(ovak::kExitStatus_OK);
            app.Run();
        }
        status = app.GetExitStatus();
    }
    std::fflush(stdout);
    return status;
}

int main(int argc, char** argv)
{
    ovak::sProcessCommandLineArgc = argc;
    ovak::sProcessCommandLineArgv = argv;
    return _main();
}
