// The constants a database's code sees, made once for the host database as
// it opens and for a library database that is compiled (so that a project
// compiled by its path declares the constants it sees when it runs).
#pragma once

#include <memory>

#include "platform/core/VRefPtr.h"

namespace ovak {

class CPseudoResContainer;
class V8ZConstantsManager;
class V8ZLocalizationManager;
class VFolder;

// The built-in dialogs' lists (else the application's own), then the
// database's own list, read from the XLIFF files of inResources (its
// resources folder; null or absent for none) and the "8ZK#" resources of
// inStore (null for none). outLocalization: the manager of those files.
std::unique_ptr<V8ZConstantsManager> opening_NewDatabaseConstants(VFolder* inResources, CPseudoResContainer* inStore,
                                                                  VRefPtr<V8ZLocalizationManager>& outLocalization);

}   // namespace ovak
