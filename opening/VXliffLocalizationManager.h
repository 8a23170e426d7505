// The localization manager over one folder of XLIFF files (the English
// string files of the application, or of a test): every ".xlf" file of the
// folder goes into the manager's default store. The application's current
// manager is declared here too: setting it installs it as the source of
// the localized-string lookups (values/VLocalizedStrings.h).
// Thread rule: a manager is filled when created and only read afterwards;
// the current manager is set at start-up.
#pragma once

#include <string>

#include "opening/localization/V8ZLocalizationManager.h"

namespace ovak {

class VXliffLocalizationManager : public V8ZLocalizationManager {
public:
    // A manager holding every ".xlf" file of the folder (count 1); null when
    // the folder cannot be read. A file that does not parse is skipped with
    // its error left on the task's error stack.
    static VXliffLocalizationManager* Create(const std::string& inPosixFolder, uint32_t inDialect = 1033);
    // Adds the strings of one XLIFF document; false when it does not parse.
    [[nodiscard]] bool AddDocument(const void* inBytes, size_t inLength);

private:
    VXliffLocalizationManager() = default;
};

// The application's localization manager: null until start-up sets one.
V8ZLocalizationManager* GetApplicationLocalizationManager();
void SetApplicationLocalizationManager(V8ZLocalizationManager* inManager);

}  // namespace ovak
