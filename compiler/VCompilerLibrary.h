// The compiler library of the application: the bundle "8Z Compiler.bundle"
// in the application's native components folder, holding "8Z Compiler.so"
// and its Resources/<language>.lproj localization folders. Only the
// application's own bundle is looked at, never a database's folders.
// Thread rule: any task; the cache is locked.
#pragma once

#include <string>

namespace ovak {

class V8ZDatabase;
class V8ZLocalizationManager;
class VLibrary;

// The loaded library (retained), or null while its bundle or shared object
// is missing or the dynamic loader refuses it; while none is kept every call
// looks again. Without a library, outProblem (when given) says why in a
// sentence that names the shared object's path: "the compiler library
// \"<path>\" is missing", or refused with the loader's reason.
VLibrary* compiler_RetainLibrary(std::string* outProblem = nullptr);
// The localization of the library's resources (retained), made once the
// library exists; null without it.
V8ZLocalizationManager* compiler_RetainLocalizer();
// Drops what is cached (the application's quit, tests between bundles).
void compiler_ForgetLibrary();

// Called after a compile of the language command generated code for a
// database: the application saves the descriptions of the database's web
// service methods (their layer stands beside the compiler's). Installed
// once at start-up; without one nothing is called.
void compiler_SetCodeGeneratedHook(void (*inHook)(V8ZDatabase* inDatabase));
void compiler_CodeGenerated(V8ZDatabase* inDatabase);

// Opens the settings dialog of a database on a settings path ("/Database/
// Compiler" for the compiler window's settings button) with a settings
// kind; the application's settings dialog, which stands above the
// compiler, installs it at start-up. Without one nothing opens.
void compiler_SetSettingsOpener(void (*inOpener)(V8ZDatabase* inDatabase, const char* inPath, int inKind));
void compiler_OpenSettings(V8ZDatabase* inDatabase, const char* inPath, int inKind);

}   // namespace ovak
