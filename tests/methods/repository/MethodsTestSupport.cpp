// Test support for the method repository (see MethodsTestSupport.h).
#include "MethodsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "language/definition/VLegacyLanguage.h"
#include "methods/VFileMethodRepository.h"
#include "opening/localization/V8ZLocalizationManager.h"

using namespace ovak;

namespace methods_test {

namespace {

class Localization : public V8ZLocalizationManager {
public:
    bool LocalizeGroupOfStringsWithAStrSharpID(int inList, std::vector<VString>& outStrings) const override
    {
        // Only list 4 has strings, sixty equal ones; any other list comes back empty and reports
        // false.
        outStrings.clear();
        if (inList == 4)
            for (int i = 1; i <= 60; ++i)
                outStrings.push_back(VString("Theme"));
        return !outStrings.empty();
    }
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        // Indexes count from 1 while the keyword table counts from 0, so index 1 reads element 0;
        // the range check keeps the read inside the table.
        if (inList != 34 || inIndex < 1 || inIndex > VLegacyLanguage::kKeywordCount)
            return false;
        outText = VLegacyLanguage::kEnglishKeywords[inIndex - 1];
        return true;
    }
};

Localization sLocalization;

bool ResourcesFolder(VFilePath& outPath)
{
    outPath = VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"));
    return true;
}

}  // namespace

VLegacyLanguage* EnglishLanguage()
{
    // Built on the first call and kept for the whole run, so all tests share one language. The
    // host goes in before Init so that the folder and localization callbacks are already there
    // while the definition loads. A failed load is reported as a test failure, but the pointer is
    // returned all the same.
    static VLegacyLanguage* sLanguage = [] {
        VLanguageHost host;
        host.fGetResourcesFolder = &ResourcesFolder;
        host.fGetApplicationLocalizationManager = [] { return static_cast<ILanguageLocalization*>(&sLocalization); };
        VLanguage_SetHost(host);
        auto* language = new VLegacyLanguage();
        if (!language->Init(&sLocalization, true))
            ADD_FAILURE() << "the language definition did not load";
        VFileMethodRepository::SetTokenizeLanguage(language);
        return language;
    }();
    return sLanguage;
}

TempProject::TempProject(const std::string& inFixture)
{
    // mkdtemp replaces the six X in the string's own buffer, so the pattern must be a writable
    // string; on failure it returns null and fRoot stays empty.
    std::string pattern = (std::filesystem::temp_directory_path() / "ovak_methods_XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    fRoot = made != nullptr ? std::string(made) : std::string();
    std::filesystem::copy(std::string(OVAK_TEST_DATA_DIR) + "/" + inFixture, fRoot + "/" + inFixture,
                          std::filesystem::copy_options::recursive);
    fPackage = VFilePath(VString((fRoot + "/" + inFixture + "/").c_str()));
}

TempProject::~TempProject()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor; the
    // check on fRoot skips the clean-up when no folder was made.
    std::error_code ec;
    if (!fRoot.empty())
        std::filesystem::remove_all(fRoot, ec);
}

VFilePath TempProject::Path(const std::string& inRelative) const
{
    return VFilePath(fPackage, VString(inRelative.c_str()));
}

std::string TempProject::Read(const std::string& inRelative) const
{
    // A file that cannot be opened reads as an empty string, just like an empty file; use Exists
    // to tell them apart.
    std::ifstream in(Path(inRelative).GetPath().ToStdString(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void TempProject::Write(const std::string& inRelative, const std::string& inContent) const
{
    const std::filesystem::path path(Path(inRelative).GetPath().ToStdString());
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << inContent;
}

bool TempProject::Exists(const std::string& inRelative) const
{
    return std::filesystem::exists(Path(inRelative).GetPath().ToStdString());
}

}  // namespace methods_test
