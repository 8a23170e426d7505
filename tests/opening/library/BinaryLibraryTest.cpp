// A library database opened on a binary structure lists what the structure
// holds (its tables, project methods, project and table forms) from its own
// engine base and resource store; opened read-only it writes nothing; a
// structure whose version lies outside the readable ones is refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/V8ZDatabaseParameters.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/VMethodList.h"
#include "database/rform.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/VMethodList_resource.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "values/context/VMethodInfo.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// Builds a binary structure through the host database, closes that database, and leaves the file
// to be opened again as a library. The two openings share nothing but the file, so what a test
// lists has to have been stored in it. The home and configuration folders point into fRoot, which
// keeps the user's own settings out of the run.
class BinaryLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRoot = fs::temp_directory_path() / ("binary_library_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        fs::create_directories(fRoot / "home");
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(name, (fRoot / "home").c_str(), 1);
        VErrorContext::Current().Clear();
    }
    void TearDown() override
    {
        // The host database is process-wide, so one left by a test that stopped early is dropped
        // here, before its files are deleted.
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        fs::remove_all(fRoot);
    }

    // A binary structure of two tables with a private and a shared method,
    // a project form "Dialog" (7) and a form "Entry" (8) of its second
    // table, at inVersion.
    fs::path MakeStructure(const std::string& inName, int32_t inVersion)
    {
        const fs::path def = fRoot / (inName + ".xml");
        std::ofstream(def) << "<base name=\"" << inName << "\">"
                           << "<table name=\"Customer\"><field name=\"ID\" type=\"4\"/></table>"
                           << "<table name=\"Invoice\"><field name=\"Total\" type=\"6\"/></table></base>";
        const fs::path file = fRoot / (inName + ".8ZB");
        auto structure = AdoptRef(new VFile(VFilePath(VString(file.c_str()))));
        auto definition = AdoptRef(new VFile(VFilePath(VString(def.c_str()))));
        EXPECT_TRUE(CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false));
        // Clears any host database before the new structure is opened as host; a test may build
        // several structures in turn.
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetStructureFileToOpen(structure.Get(), false);
        // The structure is opened without a data file, as only its design is needed.
        params->SetDataless(true);
        V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        EXPECT_NE(db, nullptr);
        // The function returns a value, so the ASSERT macros, which return nothing, cannot be used
        // here; the failure is recorded above and the path is returned early.
        if (db == nullptr)
            return file;
        auto* repository = dynamic_cast<V8ZRepository_resource*>(db->GetRepository());
        auto* methods = dynamic_cast<VMethodList_resource*>(db->GetProjectMethodList());
        EXPECT_TRUE(repository != nullptr && methods != nullptr);
        for (auto [name, exported] : {std::pair{"Alpha", false}, std::pair{"Beta", true}}) {
            int32_t id = 0;
            // Returns 0 on success and sets id, which the list record below must carry to be tied
            // to this method.
            EXPECT_EQ(repository->CreateCommentMethod(VString(name), id), 0);
            procrec r;
            // Zeroed first, so the fields not set below and the bytes after the name have a known
            // value.
            std::memset(&r, 0, sizeof r);
            // The name is stored with its length and no terminator: "Alpha" is 5 followed by five
            // characters.
            r.nameLength = uint8_t(std::strlen(name));
            std::memcpy(r.name, name, r.nameLength);
            r.exported = exported ? 1 : 0;
            EXPECT_TRUE(methods->AddMethodWithLegacyInfo(id, r, nullptr));
        }
        // The two numbers differ although the lists are separate, because a library looks a form
        // up by number alone, across project and table forms.
        AddForm(db->GetProjectFormList(), "Dialog", 7);
        AddForm(db->GetTableFormList(db->GetCritHandle(2)), "Entry", 8);
        // The version is overwritten last, once the design is in place, so the tables, methods and
        // forms are created under the version the engine gave the file.
        StParamEdit edit(db);
        std::vector<uint8_t>* block = edit.GetBlock();
        EXPECT_NE(block, nullptr);
        if (block != nullptr) {
            EXPECT_TRUE(db_SetParamLong(*block, kParamOffset_StructureVersion, inVersion));
            EXPECT_TRUE(edit.Flush(true));
        }
        // Lets go of the structure before its path is handed to the test, which opens it as a
        // library.
        SetHostDatabase(nullptr);
        return file;
    }
    // Returns void so that ASSERT can be used; a failed one leaves this helper only, and
    // MakeStructure carries on.
    static void AddForm(VFormList* ioList, const char* inName, int32_t inID)
    {
        auto* list = dynamic_cast<VFormList_resource*>(ioList);
        ASSERT_NE(list, nullptr);
        rform record;
        std::memset(&record, 0, sizeof record);
        VFormList_resource::SetLegacyName(record, VString(inName));
        ASSERT_TRUE(list->AddFormWithLegacyInfo(inID, record, nullptr));
    }
    static VFile FileAt(const fs::path& inPath) { return VFile(VFilePath(VString(inPath.c_str()))); }
    // Gives "table:name", where table 0 means a project form. Starting at -1 makes a table number
    // that was never set visible in the text.
    static std::string Form(const V8ZDatabase_Library& inLibrary, int32_t inID)
    {
        VString name;
        int16_t table = -1;
        if (!inLibrary.FindFormByID(inID, name, &table))
            return "<none>";
        return std::to_string(table) + ":" + name.ToStdString();
    }

    fs::path fRoot;
};

TEST_F(BinaryLibrary, ListsTheTablesMethodsAndFormsOfTheStructure)
{
    // 25 is the highest version accepted: the test below sees 26 refused.
    const fs::path file = MakeStructure("Shop", 25);
    // The read-only pass comes first, on the file as it was built, before a writable opening has
    // touched it.
    for (bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "read-write");
        const auto before = fs::last_write_time(file);
        VErrorContext::Current().Clear();
        VRefPtr<V8ZDatabase_Library> library = AdoptRef(V8ZDatabase_Library::Open(FileAt(file), readOnly));
        ASSERT_TRUE(library) << VErrorContext::Current().GetCount();
        EXPECT_TRUE(VErrorContext::Current().IsEmpty());
        EXPECT_FALSE(library->IsProject());
        EXPECT_EQ(library->IsStructureWritable(), !readOnly);
        EXPECT_NE(library->GetFirstResourceContainer(), nullptr);
        VString text;
        library->GetName(text, true);
        EXPECT_EQ(text.ToStdString(), "Shop");
        library->GetID(text);
        EXPECT_EQ(text.ToStdString(), "Shop.8ZB");

        std::vector<std::string> tables;
        // Starts from 0 to get the first table, then asks for the one after n, until the answer is
        // no longer positive.
        for (short n = library->GetNextTableNo(0); n > 0; n = library->GetNextTableNo(n)) {
            VDB8ZTableProxy::GetName(library->GetCritHandle(n), text);
            tables.push_back(std::to_string(n) + ":" + text.ToStdString());
        }
        EXPECT_EQ(tables, (std::vector<std::string>{"1:Customer", "2:Invoice"}));
        EXPECT_EQ(db_GetParamWord(library->GetParamBlock(), kParamOffset_TableCount), 2);

        // A private method is still found by its name; only the lookup of exported methods below
        // leaves it out.
        EXPECT_GT(library->GetMethodIDFromName(VString("Alpha")), 0);
        VRefPtr<VMethodInfo> shared = AdoptRef(library->RetainExportedMethodInfo(VString("Beta")));
        EXPECT_TRUE(shared);
        VRefPtr<VMethodInfo> hidden = AdoptRef(library->RetainExportedMethodInfo(VString("Alpha")));
        EXPECT_FALSE(hidden);

        EXPECT_EQ(Form(*library, 7), "0:Dialog");
        EXPECT_EQ(Form(*library, 8), "2:Entry");
        EXPECT_EQ(Form(*library, 9), "<none>");
        // Released before the time is compared, so that a write made while closing would be
        // noticed too.
        library = nullptr;
        if (readOnly) {
            EXPECT_EQ(fs::last_write_time(file), before) << "a read-only library writes nothing";
        }
    }
}

TEST_F(BinaryLibrary, AStructureOfAnUnreadableVersionIsRefused)
{
    // One version below the readable range and one just above it, each in a structure otherwise
    // built like the accepted one.
    for (int32_t version : {16, 26}) {
        SCOPED_TRACE(version);
        const fs::path file = MakeStructure("V" + std::to_string(version), version);
        // Emptied after the structure is built, so that the error expected below comes from the
        // refused opening.
        VErrorContext::Current().Clear();
        EXPECT_EQ(V8ZDatabase_Library::Open(FileAt(file), true), nullptr);
        EXPECT_FALSE(VErrorContext::Current().IsEmpty());
    }
}

}   // namespace
