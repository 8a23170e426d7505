// The design lists of a binary component as the opening reads them: a
// binary structure given a help tip and a choice list through its own
// managers, then loaded read-only as a
// component of a host, whose design managers find them in the component's
// own resource store (and write nothing into it); the same structure, and a
// project, opened as library databases read their design lists through the
// library's design hooks, dropped when the library goes; a project component
// reads its own choice lists and filters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "designlists/VDesignLists.h"
#include "designlists/VTipsManager.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/detail/V8ZDatabase_component.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "resources/CPseudoResContainer.h"
#include "designlists/filters/VFilterManager.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

class PlainHost : public V8ZDatabase {};

class ComponentDesignLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRoot = fs::temp_directory_path() / ("component_design_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        fs::create_directories(fRoot / "home");
        fs::create_directories(fRoot / "components");
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(name, (fRoot / "home").c_str(), 1);
        VErrorContext::Current().Clear();
        V8ZDatabase::SetComponentOpener(nullptr);
    }
    void TearDown() override
    {
        SetHostDatabase(nullptr);
        V8ZDatabase::SetComponentOpener(nullptr);
        VErrorContext::Current().Clear();
        fs::remove_all(fRoot);
    }
    // A binary structure "components/Parts.8ZB" with a help tip (its
    // number in outTip) and a choice list "Kinds" of one item "Bolt".
    void MakeStructureWithLists(int32_t& outTip);
    fs::path fRoot;
};

void ComponentDesignLists::MakeStructureWithLists(int32_t& outTip)
{
    const fs::path def = fRoot / "Parts.xml";
    std::ofstream(def) << "<base name=\"Parts\"><table name=\"T\"><field name=\"ID\" type=\"4\"/></table></base>";
    auto structure = AdoptRef(new VFile(VFilePath(VString((fRoot / "components/Parts.8ZB").c_str()))));
    auto definition = AdoptRef(new VFile(VFilePath(VString(def.c_str()))));
    ASSERT_TRUE(CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false));
    SetHostDatabase(nullptr);
    int32_t tip = 0;
    {
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataless(true);
        V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        ASSERT_NE(db, nullptr);
        ASSERT_NE(db->GetFirstResourceContainer(), nullptr);
        InitDesignManagers(db);
        VRefPtr<VTipsManager_resource> tips = AdoptRef(new VTipsManager_resource(db));
        std::vector<std::pair<VString, int32_t>> problems;
        ASSERT_TRUE(tips->SanityCheck(true, problems));
        tip = tips->CreateOldTip(VString("Part"), VString("The part number"), nullptr);
        ASSERT_GT(tip, 0);
        VTree list(db);
        list.NewChild(VString("Bolt"), 0, nullptr);
        ASSERT_TRUE(SaveChoiceList(db, VString("Kinds"), list));
        DropDesignLists(db);
        SetHostDatabase(nullptr);
    }
    outTip = tip;
}

TEST_F(ComponentDesignLists, ABinaryComponentsListsComeFromItsOwnStore)
{
    // The binary structure, opened as a database, gets its design lists.
    int32_t tip = 0;
    ASSERT_NO_FATAL_FAILURE(MakeStructureWithLists(tip));
    const auto before = fs::last_write_time(fRoot / "components/Parts.8ZB");

    PlainHost host;
    db_LoadHostComponents(host, VFilePath(), VFilePath(VString((fRoot / "components/").c_str())));
    ASSERT_EQ(host.CountComponents(), 1);
    V8ZDatabase* component = host.GetNthComponent(1);
    ASSERT_NE(component->GetFirstResourceContainer(), nullptr);
    InitDesignManagers(component);

    VRefPtr<VTipsManager> tips = AdoptRef(VTipsManager::RetainManager(component));
    ASSERT_TRUE(tips);
    VString text;
    EXPECT_TRUE(tips->DoGetOldTipText(tip, text, true));
    EXPECT_EQ(text.ToStdString(), "The part number");
    VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(component));
    ASSERT_TRUE(lists);
    int id = 0;
    ASSERT_TRUE(lists->FindByName(VString("Kinds"), &id));
    VRefPtr<VTree> kinds = AdoptRef(lists->CreateVTreeFromEnum(id));
    ASSERT_TRUE(kinds);
    ASSERT_EQ(kinds->GetChildCount(), 1u);
    EXPECT_EQ(kinds->GetChildAt(0)->GetText().ToStdString(), "Bolt");
    // Its style sheets: the default one, kept in memory.
    VRefPtr<VStyleSheetManager> sheets = AdoptRef(VStyleSheetManager::RetainManager(component));
    ASSERT_TRUE(sheets);
    ASSERT_NE(sheets->GetStyleSheetById(0), nullptr);
    EXPECT_EQ(sheets->GetStyleSheetById(0)->GetName().ToStdString(), "default");
    EXPECT_EQ(fs::last_write_time(fRoot / "components/Parts.8ZB"), before) << "a component is read only";
    DropDesignLists(component);
}

// A library database reads its design lists once it opens: a binary
// structure's from its store, a project's choice lists and filters from its
// files; they go with the library. A project component reads its own.
TEST_F(ComponentDesignLists, LibrariesAndProjectComponentsReadTheirOwnDesignLists)
{
    int32_t tip = 0;
    ASSERT_NO_FATAL_FAILURE(MakeStructureWithLists(tip));
    const fs::path project = fRoot / "parts/Lib.8zbase/Project";
    fs::create_directories(project / "Sources");
    std::ofstream(project / "Lib.8ZProject") << "{}";
    std::ofstream(project / "Sources/catalog.8ZCatalog")
        << "<base name=\"Lib\"><table name=\"T\" id=\"1\"><field name=\"ID\" type=\"4\" id=\"1\"/></table></base>";
    std::ofstream(project / "Sources/lists.json") << R"({"Sizes":["S","M"]})";
    std::ofstream(project / "Sources/filters.json") << R"({"Code":"~\"A-Z\"#"})";

    InstallLibraryDesignHooks();
    {
        VFile file(VFilePath(VString((fRoot / "components/Parts.8ZB").c_str())));
        VRefPtr<V8ZDatabase_Library> library = AdoptRef(V8ZDatabase_Library::Open(file, true));
        ASSERT_TRUE(library);
        VRefPtr<VTipsManager> tips = AdoptRef(VTipsManager::RetainManager(library.Get()));
        ASSERT_TRUE(tips);
        VString text;
        EXPECT_TRUE(tips->DoGetOldTipText(tip, text, true));
        EXPECT_EQ(text.ToStdString(), "The part number");
        VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(library.Get()));
        ASSERT_TRUE(lists);
        EXPECT_TRUE(lists->FindByName(VString("Kinds"), nullptr));
        VRefPtr<VStyleSheetManager> sheets = AdoptRef(VStyleSheetManager::RetainManager(library.Get()));
        EXPECT_TRUE(sheets);
    }
    {
        VFile file(VFilePath(VString((project / "Lib.8ZProject").c_str())));
        VRefPtr<V8ZDatabase_Library> library = AdoptRef(V8ZDatabase_Library::Open(file, true));
        ASSERT_TRUE(library);
        V8ZDatabase* address = library.Get();
        VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(library.Get()));
        ASSERT_TRUE(lists);
        int id = 0;
        ASSERT_TRUE(lists->FindByName(VString("Sizes"), &id));
        VRefPtr<VTree> sizes = AdoptRef(lists->CreateVTreeFromEnum(id));
        ASSERT_TRUE(sizes);
        EXPECT_EQ(sizes->GetChildCount(), 2u);
        lists = nullptr;
        VString value;
        EXPECT_TRUE(VFilterManager::GetFilterManager(address)->GetFilterValue(VString("Code"), value));
        EXPECT_EQ(value.ToStdString(), "~\"A-Z\"#");
        library = nullptr;
        // The library's lists went with it.
        EXPECT_FALSE(VEnumManager::RetainManager(address));
        EXPECT_FALSE(VFilterManager::GetFilterManager(address));
    }
    V8ZDatabase_Library::SetDesignHooks(nullptr, nullptr);

    // The same project as a component of a host reads them the same way.
    PlainHost host;
    db_LoadHostComponents(host, VFilePath(), VFilePath(VString((fRoot / "parts/").c_str())));
    ASSERT_EQ(host.CountComponents(), 1);
    V8ZDatabase* component = host.GetNthComponent(1);
    InitDesignListsBesideHost(component);
    VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(component));
    ASSERT_TRUE(lists);
    EXPECT_TRUE(lists->FindByName(VString("Sizes"), nullptr));
    VString value;
    EXPECT_TRUE(VFilterManager::GetFilterManager(component)->GetFilterValue(VString("Code"), value));
    DropDesignLists(component);
}

}   // namespace
