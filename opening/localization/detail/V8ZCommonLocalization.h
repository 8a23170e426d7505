// The application's common strings that every database reads beside its
// own, loaded into a localization manager for one database and dialect.
#pragma once

#include <cstdint>

namespace ovak {

class CPseudoResContainer;
class V8ZDatabase;
class V8ZLocalizationManager;

// Loads the application's common strings ("Common<language>.xlf" of each
// of its language folders) into a manager: the folders of the dialect,
// else of the language detected from the database's resources (for the
// automatic dialect -2 or when the dialect has no folder), else of US
// English. Nothing when there is no application resources folder or no
// folder serves any of them.
void LoadCommonLocalizationFile(const V8ZDatabase& inDatabase, V8ZLocalizationManager* ioManager, uint32_t inDialect);

// The own strings of a database opened beside the host (a component or a
// library): a manager over its resources folder and store in the language
// found there (the application's default dialect first), with the
// application's common strings. Null when the folder has no language. The
// caller owns one reference.
V8ZLocalizationManager* CreateDatabaseLocalization(const V8ZDatabase& inDatabase, CPseudoResContainer* inStore);

}   // namespace ovak
