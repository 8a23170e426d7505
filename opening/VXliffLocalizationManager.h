// The localization manager over one folder of XLIFF files (the English
// string files of the application, or of a test): every ".xlf" file of the
// folder goes into the manager's default store. The application's current
// manager and the lookups of legacy code (`gs`, `Localize8ZString`,
// `FormatLocalizedParameter`) are declared here too.
// Thread rule: a manager is filled when created and only read afterwards;
// the current manager is set at start-up.
#pragma once

#include <string>

#include "opening/V8ZLocalizationManager.h"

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

// Item inIndex of string list inList; empty when missing.
void gs(ovak::VString& outText, int inList, int inIndex);
// The text of a key; when unknown the default (when given), else empty.
ovak::VString gs(const char* inKey, const char* inDefault);
// The same as the first form as a Pascal string of at most 255 bytes in the
// legacy encoding; empty when there is no manager yet.
void gs(unsigned char* outPString, int inList, int inIndex);
// The text of ":xliff:" + key; ":xliff:" + key itself when none is found.
void Localize8ZString(const ovak::VString& inKey, ovak::VString& outText);
void Localize8ZString(const char* inKey, ovak::VString& outText);
// Item inIndex of list inList; when none is found and the text is empty,
// "STR# <list>,<index>".
void Localize8ZString(int inList, int inIndex, ovak::VString& outText);
// Replaces the placeholder "{name}" of the text by the value; nothing when
// the name is empty.
void FormatLocalizedParameter(ovak::VString& ioText, const ovak::VString& inName, const ovak::VString& inValue);
void FormatLocalizedParameter(ovak::VString& ioText, const ovak::VString& inName, int32_t inValue);
