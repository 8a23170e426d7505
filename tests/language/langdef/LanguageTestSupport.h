// Test support for the language definition: a localization manager filled
// from vectors or from the application's XLIFF file, a host that points the
// definition at a resources folder, and temporary prototype files.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "language/definition/VLegacyLanguage.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/xml/VXMLReader.h"

namespace langdef_test {

using namespace ovak;

class FakeLocalization : public V8ZLocalizationManager {
public:
    std::map<int, std::vector<VString>> fLists;
    std::map<std::string, VString> fKeys;
    uint32_t fDialect = 1033;

    uint32_t GetDialect() const override { return fDialect; }
    bool LocalizeGroupOfStringsWithAStrSharpID(int inList, std::vector<VString>& outStrings) const override
    {
        auto it = fLists.find(inList);
        outStrings = it != fLists.end() ? it->second : std::vector<VString>();
        return !outStrings.empty();
    }
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        outText.Clear();
        auto it = fLists.find(inList);
        if (it == fLists.end() || inIndex < 1 || size_t(inIndex) > it->second.size())
            return false;
        outText = it->second[size_t(inIndex - 1)];
        return true;
    }
    bool LocalizeStringWithKey(const VString& inKey, VString& outText) const override
    {
        auto it = fKeys.find(inKey.ToStdString());
        if (it == fKeys.end())
            return false;
        outText = it->second;
        return true;
    }

    // Reads the string lists and keys of an XLIFF file of the application.
    bool LoadXLIFF(const std::string& inPath);

    static FakeLocalization* sApplication;
};

inline const std::string kAppResources = std::string(OVAK_SOURCE_DIR) + "/app_resources";

// Installs a host whose resources folder is inFolder and whose application
// manager is inManager; the headless flag and the OK variable are recorded.
struct HostRecorder {
    static std::string sFolder;
    static bool sHeadless;
    static std::vector<std::string> sLogged;
    static std::vector<bool> sOKWrites;
    static void Install(const std::string& inFolder, FakeLocalization* inManager, bool inHeadless = false);
};

// A fresh temporary folder holding a "gram.8zsyntax" with these bytes.
std::string MakeResourcesFolder(const std::string& inName, const std::string& inPrototypes);

// Clears the calling task's error stack; gives what it held.
std::vector<VError> TakeErrors();

}  // namespace langdef_test
