// Binary structures as components: opened read-only from a components
// folder with their own resources, parameters, method list and project form
// list; their exported methods reach the host; a structure of a version
// outside the supported ones, or a file that is no structure, is refused
// with its error while the other components still load.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/V8ZDatabaseParameters.h"
#include "database/VFormList.h"
#include "database/VMethodList.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/VMethodList_resource.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/detail/V8ZDatabase_component.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "values/context/VLanguageErrors.h"
#include "values/context/VMethodInfo.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// Builds small structures on disk, loads their folder into a bare host database and checks what
// the host and the loaded component then answer. The fixture gives a test a scratch folder and
// resets the process-wide state that opening leaves behind: the host database, the component
// opener and the error context. A test makes its files first, then clears the errors, and only
// then creates the host and loads. In that order the errors read afterwards come from loading, not
// from building the structures.
class PlainHost : public V8ZDatabase {};

class BinaryComponents : public ::testing::Test {
public:
    void SetUp() override
    {
        // The process number keeps parallel runs apart. Tests within one process share the path,
        // so whatever an earlier run left there is removed first.
        fRoot = fs::temp_directory_path() / ("binary_components_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        fs::create_directories(fRoot / "home");
        fs::create_directories(fRoot / "components");
        // Code that finds the user's folders through these variables lands in the scratch folder
        // instead of the real home.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(name, (fRoot / "home").c_str(), 1);
        VErrorContext::Current().Clear();
        V8ZDatabase::SetComponentOpener(nullptr);
    }
    void TearDown() override
    {
        // The host is unset before the folder holding its files is deleted.
        SetHostDatabase(nullptr);
        V8ZDatabase::SetComponentOpener(nullptr);
        VErrorContext::Current().Clear();
        fs::remove_all(fRoot);
    }
    // A binary structure with an exported method and a private one (and
    // its project form list), at inVersion.
    void MakeComponent(const std::string& inName, int32_t inVersion, const std::string& inFolder = "components")
    {
        // The definition stays outside the components folder, so the loader meets only the
        // structure made from it. inFolder must already exist. A failed ASSERT in this helper ends
        // the helper, not the test that called it.
        const fs::path def = fRoot / (inName + ".xml");
        std::ofstream(def) << "<base name=\"" << inName
                           << "\"><table name=\"T\"><field name=\"ID\" type=\"4\"/></table></base>";
        auto structure = AdoptRef(new VFile(VFilePath(VString((fRoot / inFolder / (inName + ".8ZB")).c_str()))));
        auto definition = AdoptRef(new VFile(VFilePath(VString(def.c_str()))));
        ASSERT_TRUE(CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false));
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataless(true);
        V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        ASSERT_NE(db, nullptr);
        auto* repository = dynamic_cast<V8ZRepository_resource*>(db->GetRepository());
        auto* methods = dynamic_cast<VMethodList_resource*>(db->GetProjectMethodList());
        ASSERT_TRUE(repository != nullptr && methods != nullptr);
        for (auto [name, exported] : {std::pair{"BinShared", true}, std::pair{"BinHelper", false}}) {
            int32_t id = 0;
            // The id filled in here ties the two halves together: the repository holds the method,
            // and the method list entry added below refers to it by that number.
            ASSERT_EQ(repository->CreateCommentMethod(VString(name), id), 0);
            procrec r;
            // Fields not set below must read as zero. The name is a length byte plus characters
            // without a terminator, so "BinShared" is stored as 9 and its nine letters.
            std::memset(&r, 0, sizeof r);
            r.nameLength = uint8_t(std::strlen(name));
            std::memcpy(r.name, name, r.nameLength);
            r.exported = exported ? 1 : 0;
            ASSERT_TRUE(methods->AddMethodWithLegacyInfo(id, r, nullptr));
        }
        // The version is changed last, after the structure has been opened and filled under the
        // version it was created with. The edit works on the block in memory, and Flush writes it
        // back.
        StParamEdit edit(db);
        std::vector<uint8_t>* block = edit.GetBlock();
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(db_SetParamLong(*block, kParamOffset_StructureVersion, inVersion));
        ASSERT_TRUE(edit.Flush(true));
        SetHostDatabase(nullptr);
    }
    fs::path fRoot;
};

TEST_F(BinaryComponents, OpenReadOnlyWithTheirMethodsOrAreRefusedWithTheirError)
{
    // 25 is accepted and 26 refused, so the pair sits on either side of the upper limit.
    MakeComponent("Good", 25);
    MakeComponent("Newer", 26);
    // The extension makes this file a candidate for the loader; its content makes it fail.
    std::ofstream(fRoot / "components/Junk.8ZB") << "not a structure";
    VErrorContext::Current().Clear();

    PlainHost host;
    db_LoadHostComponents(host, VFilePath(), VFilePath(VString((fRoot / "components/").c_str())));
    // Three files were offered and one remains. Components are numbered from 1, so the survivor is
    // number 1.
    ASSERT_EQ(host.CountComponents(), 1);
    auto* good = dynamic_cast<V8ZDatabase_component*>(host.GetNthComponent(1));
    ASSERT_NE(good, nullptr);
    VString name;
    good->GetName(name, true);
    EXPECT_EQ(name.ToStdString(), "Good");
    EXPECT_FALSE(good->IsProject());
    EXPECT_NE(good->GetDB8ZBase(), nullptr);
    EXPECT_FALSE(good->IsStructureWritable());
    EXPECT_NE(dynamic_cast<VFormList_resource*>(good->GetProjectFormList()), nullptr);

    // The component runs its own methods; the host only the exported one.
    VRefPtr<VMethodInfo> helper = AdoptRef(good->RetainRunnableMethodInfo(VString("BinHelper")));
    EXPECT_TRUE(helper);
    VRefPtr<VMethodInfo> shared = AdoptRef(host.RetainComponentExportedMethodInfo(VString("BinShared")));
    EXPECT_TRUE(shared);
    // The component found this same name among its own methods above; through the host it must
    // stay unknown because its exported flag is 0.
    VRefPtr<VMethodInfo> hidden = AdoptRef(host.RetainComponentExportedMethodInfo(VString("BinHelper")));
    EXPECT_FALSE(hidden);

    // The newer structure names itself in -10523; both refused files are
    // named by the loader's -10510.
    std::vector<std::string> refused;
    bool newerNamed = false;
    VErrorContext& errors = VErrorContext::Current();
    // Errors are numbered from 1, hence the inclusive end. GetString comes last in each condition,
    // so text is read only when the error carries that parameter.
    for (size_t i = 1; i <= errors.GetCount(); ++i) {
        VString text;
        if (LanguageErrorNumber(errors.GetNth(i)->GetError()) == -10510 &&
            errors.GetNth(i)->GetString("component_name", text))
            refused.push_back(fs::path(text.ToStdString()).filename().string());
        if (LanguageErrorNumber(errors.GetNth(i)->GetError()) == -10523 &&
            errors.GetNth(i)->GetString("database_name", text))
            newerNamed = text.ToStdString() == "Newer";
    }
    // Sorting makes the check independent of the order in which the folder was read. Comparing
    // whole lists also fails if a file is reported twice.
    std::sort(refused.begin(), refused.end());
    EXPECT_EQ(refused, (std::vector<std::string>{"Junk.8ZB", "Newer.8ZB"}));
    EXPECT_TRUE(newerNamed);
}

// A component's own strings come from its resources folder (here the
// package's), in the language found there.
TEST_F(BinaryComponents, ReadTheirOwnStrings)
{
    // Creating the deepest folder also creates the package folder, which MakeComponent needs in
    // order to write Loc.8ZB beside Resources.
    fs::create_directories(fRoot / "components/Loc.8zbase/Resources/en.lproj");
    MakeComponent("Loc", 25, "components/Loc.8zbase");
    // The strings must be on disk before the components are loaded. The id and resname are the
    // same, so the lookup below holds whichever of them serves as the key.
    std::ofstream(fRoot / "components/Loc.8zbase/Resources/en.lproj/loc.xlf")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\"><file original=\"loc\" "
           "source-language=\"en\" datatype=\"plaintext\"><body><trans-unit id=\"Greeting\" resname=\"Greeting\">"
           "<source>hello from the component</source></trans-unit></body></file></xliff>\n";
    VErrorContext::Current().Clear();
    PlainHost host;
    db_LoadHostComponents(host, VFilePath(), VFilePath(VString((fRoot / "components/").c_str())));
    // The components folder itself holds only the package, so this one component was found inside
    // it.
    ASSERT_EQ(host.CountComponents(), 1);
    V8ZLocalizationManager* strings = host.GetNthComponent(1)->GetLocalizationManager();
    ASSERT_NE(strings, nullptr);
    VString text;
    EXPECT_TRUE(strings->LocalizeStringWithKey(VString("Greeting"), text));
    EXPECT_EQ(text.ToStdString(), "hello from the component");
}

}   // namespace
