// Every number of the command table and of the private command table, as the
// application's language holds it once the command themes are installed as
// the application installs them: either it runs a handler of its own, or it
// is named, with its reason, in the top README's list of what the system
// does not do yet. The list and the language must agree both ways, so that
// a command that gets its handler leaves the list too. Every private
// command is reached by the name of its prototype.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/detail/V8ZAppFolders.h"
#include "app/startup/detail/V8ZStartupMethod.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VLegacyLanguage.h"
#include "platform/core/VError.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// The numbers of the README's list of commands without a handler: the
// entries of the bullet that starts with "- Commands without a handler",
// each "  - reason: numbers and runs of numbers (a–b)", continued on lines
// indented by four spaces.
std::set<int> ListedAsMissing(std::string& outProblems)
{
    std::ifstream file(fs::path(OVAK_SOURCE_DIR) / "README.md");
    std::string line;
    bool inSection = false;
    bool inList = false;
    std::vector<std::string> entries;
    while (std::getline(file, line)) {
        if (line.rfind("## ", 0) == 0) {
            inSection = line == "## What it does not do yet";
            inList = false;
            continue;
        }
        if (!inSection)
            continue;
        if (line.rfind("- ", 0) == 0) {
            inList = line.rfind("- Commands without a handler", 0) == 0;
            continue;
        }
        if (!inList)
            continue;
        if (line.rfind("  - ", 0) == 0)
            entries.push_back(line.substr(4));
        else if (line.rfind("    ", 0) == 0 && !entries.empty())
            entries.back() += " " + line.substr(4);
    }
    std::set<int> numbers;
    const std::regex run("(\\d+)(?:\\s*(?:–|-)\\s*(\\d+))?");
    for (const std::string& entry : entries) {
        const size_t colon = entry.find(':');
        if (colon == std::string::npos || colon == 0) {
            outProblems += "no reason in the entry \"" + entry + "\"\n";
            continue;
        }
        const std::string list = entry.substr(colon + 1);
        for (auto it = std::sregex_iterator(list.begin(), list.end(), run); it != std::sregex_iterator(); ++it) {
            const int first = std::stoi((*it)[1]);
            const int last = (*it)[2].matched ? std::stoi((*it)[2]) : first;
            for (int n = first; n <= last; ++n)
                if (!numbers.insert(n).second)
                    outProblems += "listed twice: " + std::to_string(n) + "\n";
        }
    }
    return numbers;
}

class CommandTable : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A bundle whose resources are the application's own.
        sBundle = fs::temp_directory_path() / ("commandtable_" + std::to_string(::getpid()));
        fs::create_directories(sBundle / "bin");
        fs::create_directory_symlink(fs::path(OVAK_SOURCE_DIR) / "app_resources", sBundle / "Resources");
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath(VString((sBundle / "bin" / "Sample").c_str())));
    }
    static void TearDownTestSuite()
    {
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath());
        std::error_code ec;
        fs::remove_all(sBundle, ec);
    }
    static fs::path sBundle;
};

fs::path CommandTable::sBundle;

std::string Numbers(const std::set<int>& inNumbers)
{
    std::ostringstream out;
    for (int n : inNumbers)
        out << n << ' ';
    return out.str();
}

TEST_F(CommandTable, EveryCommandHasAHandlerOrIsListedWithItsReason)
{
    ASSERT_TRUE(SetUpApplicationLanguage());
    VErrorContext::Current().Clear();
    const VLegacyLanguage& language = VLegacyLanguage::sInstance;

    std::set<int> numbers;
    for (const VCommandRow& row : GetCoreCommandRows())
        for (int n = row.fFirst; n <= row.fLast; ++n)
            numbers.insert(n);
    std::map<int, std::string> privates;
    privates[GetCoreRuntimePrivateCommandOfCoreTable().fNumber] = GetCoreRuntimePrivateCommandOfCoreTable().fPrototype;
    for (const VPrivateCommandRow& row : GetPrivateCommandRows())
        privates[row.fNumber] = row.fPrototype;
    for (const auto& [n, prototype] : privates)
        numbers.insert(n);
    ASSERT_GT(numbers.size(), 1400u);

    std::set<int> withoutHandler;
    for (int n : numbers) {
        V8ZLanguageCommand* command = language.GetCommand(n);
        ASSERT_NE(command, nullptr) << n;
        if (command->fHandler == nullptr || command->fHandler == &VLanguage_NotYetAvailable)
            withoutHandler.insert(n);
    }

    std::string problems;
    const std::set<int> listed = ListedAsMissing(problems);
    EXPECT_EQ(problems, "");
    std::set<int> unlisted, stale;
    for (int n : withoutHandler)
        if (listed.count(n) == 0)
            unlisted.insert(n);
    for (int n : listed)
        if (withoutHandler.count(n) == 0)
            stale.insert(n);
    EXPECT_TRUE(unlisted.empty()) << "without a handler and not in the README's list: " << Numbers(unlisted);
    EXPECT_TRUE(stale.empty()) << "in the README's list but running a handler (or no command): " << Numbers(stale);

    // A private command is called by the name its prototype gives it.
    for (const auto& [n, prototype] : privates) {
        V8ZLanguageCommand* command = language.GetCommand(n);
        ASSERT_FALSE(command->fName.IsEmpty()) << n << " " << prototype;
        EXPECT_EQ(language.FindCommandByName(command->fName), n) << prototype;
    }
}

}   // namespace
