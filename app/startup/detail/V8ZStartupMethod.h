// The start-up database method of the host database: the language is set up
// once for the application (the core commands, the English definition from
// the bundle's resources), then the project's "onStartup" method is
// tokenized from its file, with the project methods callable, and run in the
// calling process. Errors go to the error display; nothing here throws.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/core/VString.h"

class VDBLanguageRoot;

namespace ovak {

class V8ZDatabase_application;
class VFile;

// Outcome of running the start-up method.
enum EStartupMethodRun : int32_t {
    kStartupRun_NoMethod = 0,     // the project has no "onStartup" method
    kStartupRun_Done = 1,         // it ran to its end
    kStartupRun_Failed = 2,       // it ran and stopped on an error (reported)
    kStartupRun_NoLanguage = 3,   // the language could not be set up (reported)
};

// The method texts of a project: the start-up method (empty when absent)
// and the project methods by name.
struct VStartupMethodSources {
    bool fHasStartup = false;
    std::string fStartup;
    std::map<std::string, std::string> fMethods;
    // Every database method file, by its path name ("onStartup", "onExit"...).
    std::map<std::string, std::string> fDatabaseMethods;
    // The trigger files ("Sources/Triggers/table_<n>"), by table number.
    std::map<int16_t, std::string> fTriggers;
};

// Reads the method files of the project whose structure file is given: a
// project file (its "Sources" folder beside it) or a packed project (the
// same paths inside the archive). False when the project cannot be read.
[[nodiscard]] bool ReadStartupMethodSources(const VFile& inStructure, VStartupMethodSources& outSources);

// Sets up the language once for the application; false (with the reason on
// the error stack) when its definition cannot be loaded.
[[nodiscard]] bool SetUpApplicationLanguage();

// Runs the start-up method of those sources in the calling process.
EStartupMethodRun RunStartupMethod(const VStartupMethodSources& inSources);
// Runs the database method of that path name ("onExit"...) in the calling
// process, with a database context over the open host database, over a
// language root of its own for this run (processes it starts must have
// ended when it returns).
EStartupMethodRun RunDatabaseMethod(const VStartupMethodSources& inSources, const char* inName);

// Reads the host database's methods and runs its start-up method.
EStartupMethodRun RunHostStartupMethod(V8ZDatabase_application* inDatabase);
// The same for the database method of an index from 1 to 18 (3: On Exit).
// The methods of a host database run over one language root, made by its
// first method run and kept until ReleaseHostLanguageRoot: the processes
// they start run over it too.
EStartupMethodRun RunHostDatabaseMethod(V8ZDatabase_application* inDatabase, int32_t inIndex);
// Runs a project method of the host database by name, over the same root
// (a user's start-up method); kStartupRun_NoMethod when it has none.
EStartupMethodRun RunHostProjectMethod(V8ZDatabase_application* inDatabase, const VString& inName);
// Tells the host's components of a host database event (1 and 2 around the
// start-up code, 3 and 4 around the exit method) in a context over the
// host's root; errors go to the error display.
void RunHostComponentsEvent(V8ZDatabase_application* inDatabase, int32_t inEvent);
// The host database's root (null before its first method run).
VDBLanguageRoot* GetHostLanguageRoot();
// Makes that root now, before anything that starts processes over it (the
// web server) runs: a database without a start-up method has one too. Null
// for a database that is not a project or whose methods cannot be read.
VDBLanguageRoot* PrepareHostLanguageRoot(V8ZDatabase_application* inDatabase);
// Installs the opening's component step: the host's root is made with the
// roots of its components (their methods, the shared ones callable from the
// host and the host's exported ones from them) linked under it.
void InstallComponentLinking();
// Installs where the debugger keeps the break points and catches of the
// current user, so that the lists one opening saves are read by the next:
// a project's "breakpoints.json" and "debuggerCatches.json" of the user's
// preferences folder, a binary database's resources numbered by the user.
void InstallDebuggerListFiles();
// Drops that root; only once the processes that ran over it have ended
// (the closing, after its waiting loop).
void ReleaseHostLanguageRoot();

}   // namespace ovak
