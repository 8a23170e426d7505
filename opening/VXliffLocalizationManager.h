// The localization manager over the application's English XLIFF files:
// string lists by number (a "group" whose restype is "x-STR#" and whose
// resname is the list number, one "trans-unit" per item with the item's
// index as resname) and texts by key (the resname of any other trans-unit,
// such as "cmd12"). The target text is used when present, else the source.
// The application's current manager and the lookups of legacy code (`gs`,
// `Localize8ZString`) are declared here too.
// Thread rule: a manager is filled when created and only read afterwards;
// the current manager is set at start-up.
#pragma once

#include <map>
#include <string>
#include <utility>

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

    uint32_t GetDialect() const override { return fDialect; }
    bool LocalizeGroupOfStringsWithAStrSharpID(int inList, std::vector<VString>& outStrings) const override;
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override;
    bool LocalizeStringWithKey(const VString& inKey, VString& outText) const override;

private:
    explicit VXliffLocalizationManager(uint32_t inDialect) : fDialect(inDialect) {}

    uint32_t fDialect;
    std::map<std::pair<int, int>, VString> fLists;
    std::map<std::u16string, VString> fKeys;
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
