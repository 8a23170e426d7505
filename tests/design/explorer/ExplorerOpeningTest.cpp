// The shared lists and the Explorer come with the host database: opening a
// project through the opening chain makes them at its late
// initialisation, and they go when the database closes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "design/explorer/VExplorer.h"
#include "design/explorer/VExplorerUpdates.h"
#include "design/explorer/detail/VObjectsLists.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"

namespace ovak {
namespace {

namespace fs = std::filesystem;

// Works on a private copy of the test project, with the home and configuration directories
// redirected into the same temporary tree, so that opening a database neither changes the source
// data nor depends on the user's settings.
class ExplorerOpening : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time apart; a tree left under a
        // reused id is removed before the copy.
        fRoot = fs::temp_directory_path() / ("explorer_opening_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        fs::create_directories(fRoot);
        fs::copy(fs::path(OVAK_SOURCE_DIR) / "tests/opening/chain/data/Proj", fRoot / "Proj",
                 fs::copy_options::recursive);
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            // Saved before the overwriting below. An unset variable is kept as nullopt, which
            // differs from one set to an empty string.
            const char* old = std::getenv(name);
            fSaved.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
        }
        ::setenv("HOME", (fRoot / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (fRoot / "home/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (fRoot / "home/.local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (fRoot / "home/.cache").c_str(), 1);
        VErrorContext::Current().Clear();
        explorer_Install();
    }
    void TearDown() override
    {
        // The host goes first, while the project files and the redirected directories still exist;
        // they are removed at the end.
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        for (const auto& [name, value] : fSaved) {
            // A variable that was unset before the test must be unset again, not set to an empty
            // string.
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        fs::remove_all(fRoot);
    }
    fs::path fRoot;
    std::vector<std::pair<std::string, std::optional<std::string>>> fSaved;
};

TEST_F(ExplorerOpening, OpeningAProjectMakesTheListsAndClosingDropsThem)
{
    // Proves that the lists found after opening were made by the opening itself.
    EXPECT_EQ(VObjectsLists::Get(), nullptr);
    auto params = AdoptRef(new VDatabaseStartupParameters());
    auto structure = AdoptRef(new VFile(VFilePath(VString((fRoot / "Proj/Project/Proj.8ZProject").c_str()))));
    auto data = AdoptRef(new VFile(VFilePath(VString((fRoot / "Data/data.8ZD").c_str()))));
    params->SetStructureFileToOpen(structure.Get(), false);
    params->SetDataFileToOpen(data.Get(), true);
    V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
    // Fatal, since the lines below dereference what the opening made; the error count is printed
    // to help find the cause.
    ASSERT_NE(db, nullptr) << VErrorContext::Current().GetCount();
    ASSERT_NE(VObjectsLists::Get(), nullptr);
    EXPECT_EQ(VObjectsLists::Get()->GetHost(), db);
    ASSERT_NE(VExplorer::Get(), nullptr);
    EXPECT_EQ(VExplorer::Get()->GetHost(), db);
    // Opening a project makes the Explorer object but does not show its window.
    EXPECT_TRUE(VExplorer::Get()->IsClosed());
    VRefPtr<VTree> tables = AdoptRef(VObjectsLists::Get()->GetTablesFieldsTree());
    ASSERT_EQ(tables->GetChildCount(), 1u);
    EXPECT_EQ(tables->GetChildAt(0)->GetText().ToStdString(), "Person");
    EXPECT_EQ(tables->GetChildAt(0)->GetChildren()->GetChildCount(), 2u);
    // Gives up the test's own reference to the tree before the host goes.
    tables = nullptr;
    SetHostDatabase(nullptr);
    EXPECT_EQ(VObjectsLists::Get(), nullptr);
    EXPECT_EQ(VExplorer::Get(), nullptr);
}

}   // namespace
}   // namespace ovak
