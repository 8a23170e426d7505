// What the opening chain asks of the plug-in interface and the component
// databases: each hook answers whether its step passed. Until those
// subsystems install theirs, nothing is loaded or registered and the steps
// pass.
#pragma once

#include <memory>

class VDBLanguageRoot_compiled;

namespace ovak {

class V8ZDatabase;
class V8ZDatabase_application;
struct runtime8zLink;

struct VOpeningServices {
    // Gives the database its plug-in list and loads the plug-ins into it.
    bool (*fLoadPlugins)(V8ZDatabase_application& ioDatabase) = nullptr;
    // Sends the plug-ins their init event, in the late initialisation (once
    // the trigger manager is installed).
    bool (*fInitPlugins)(V8ZDatabase_application& ioDatabase) = nullptr;
    // Loads the components of the "Internal User Components" folder, then
    // the application's (added to the database with _AddLoadedComponent).
    void (*fLoadComponents)(V8ZDatabase_application& ioDatabase) = nullptr;
    // Links the host database's components into the language root of
    // inRootOwner (the host database, then each component in order).
    bool (*fLinkComponents)(V8ZDatabase& inRootOwner, V8ZDatabase_application& inHost) = nullptr;
    // Replaces the constants step (tests); without it the database builds
    // its own manager (V8ZDatabase_application::_Init_Constants).
    bool (*fInitConstants)(V8ZDatabase_application& ioDatabase) = nullptr;
    // The project method "$GENERATE STRUCTURE FROM DATA" that a database
    // opening structure files gets: a structure made from a data file.
    void (*fRebuildStructureFromData)(runtime8zLink* ioLink) = nullptr;
    // Makes the design environment's shared lists and its Explorer for the
    // host database, in the late initialisation; drops them when it closes.
    void (*fInitDesignObjects)(V8ZDatabase_application& ioDatabase) = nullptr;
    void (*fCloseDesignObjects)(V8ZDatabase_application& ioDatabase) = nullptr;
    // Starts the object libraries once the host database has opened (last of
    // the late initialisation); closes them when it closes.
    void (*fInitObjectLibraries)() = nullptr;
    void (*fCloseObjectLibraries)() = nullptr;
    // The compiled root of a database that opens compiled, from its checked
    // code; null when the code is absent, stale or refused (the diagnostic
    // log then says why, and the database runs interpreted). With
    // inCompileWhenNeeded (compiled mode asked for at start-up), code that
    // is absent or stale is compiled first, and outStop is set when that
    // compile fails: the opening stops rather than run interpreted code the
    // user did not ask for (the log has listed every error).
    std::shared_ptr<VDBLanguageRoot_compiled> (*fMakeCompiledRoot)(V8ZDatabase_application& inDatabase,
                                                                   bool inCompileWhenNeeded, bool& outStop) = nullptr;
};

void opening_SetServices(const VOpeningServices& inServices);
const VOpeningServices& opening_GetServices();

}  // namespace ovak
