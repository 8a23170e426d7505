// The design side of the database object on real project folders: component
// projects loaded from the host's component folders with their exported
// methods, the deletion of methods and forms under design-object locks, and
// binary form resources handed to the binary form model (run-time records,
// conversion of old-format forms) from an in-memory resource chain.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "InterpreterHarness.h"
#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "database/V8ZDatabase.h"
#include "toolbox/tasks/VPreferences.h"
#include "opening/detail/V8ZDatabase_component.h"
#include "database/VFormList.h"
#include "database/VIFFLayoutDocument.h"
#include "values/context/VLanguageErrors.h"
#include "methods/V8ZDatabaseRepository.h"
#include "methods/V8ZRepository.h"
#include "values/context/VMethodInfo.h"
#include "methods/VMethodList_json.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/localization/detail/V8ZCommonLocalization.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VTypes.h"
#include "resources/CPseudoResContainer.h"
#include "database/V8ZUserLockManager.h"

namespace ovak {
namespace {

namespace fs = std::filesystem;

// A fresh temporary folder, removed at the end.
struct TempTree {
    TempTree()
    {
        fRoot = fs::temp_directory_path() / ("ovak_design_" + std::to_string(::getpid()) + "_" + std::to_string(sCount++));
        fs::create_directories(fRoot);
    }
    ~TempTree()
    {
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    void Write(const std::string& inRelative, const std::string& inText) const
    {
        fs::path p = fRoot / inRelative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << inText;
    }
    bool Exists(const std::string& inRelative) const { return fs::exists(fRoot / inRelative); }
    // A project package "<name>.8zbase" (or a plain folder) with its methods.
    void Project(const std::string& inPackage, const std::string& inName,
                 const std::vector<std::pair<std::string, bool>>& inMethods) const
    {
        Write(inPackage + "/Project/" + inName + ".8ZProject", "{}");
        for (const auto& [method, shared] : inMethods)
            Write(inPackage + "/Project/Sources/Methods/" + method + ".8zm",
                  std::string(shared ? "//%attributes = {\"shared\":true}\n" : "") + "x:=1\n");
    }
    VFilePath Folder(const std::string& inRelative) const
    {
        return VFilePath(VString(((fRoot / inRelative).string() + "/").c_str()));
    }
    VFilePath File(const std::string& inRelative) const
    {
        return VFilePath(VString((fRoot / inRelative).string().c_str()));
    }
    fs::path fRoot;
    static inline int sCount = 0;
};

class PlainHost : public V8ZDatabase {};

std::string Owner(const V8ZDatabase& inHost, const char* inMethod)
{
    VMethodInfo* info = inHost.RetainRunnableMethodInfo(VString(inMethod));
    if (info == nullptr)
        return "";
    VString name;
    info->GetName(name);
    info->Release();
    return name.ToStdString();
}

TEST(DatabaseDesign, ComponentProjectsLoadFromTheHostFoldersWithTheirExportedMethods)
{
    TempTree tree;
    interp_test::Harness installs;   // the commands install the settings keys
    // A component whose settings turn Unicode mode off is refused.
    tree.Project("components/Legacy.8zbase", "Legacy", {{"LegacyShared", true}});
    {
        VRefPtr<VPreferences> settings = AdoptRef(new VPreferences());
        settings->SetValue(SettingsDatabaseMisc::unicode_mode, false);
        ASSERT_EQ(settings->SaveToFile(tree.File("components/Legacy.8zbase/Project/Sources/settings.8ZSettings")),
                  VE_OK);
    }
    tree.Project("internal/Tools.8zbase", "Tools", {{"ToolsShared", true}});
    tree.Project("components/Tools.8zbase", "Tools", {{"Hidden", true}});   // hidden by the internal one
    tree.Project("components/Extra.8zbase", "Extra", {{"Exported", true}, {"Helper", false}});
    tree.Write("components/Old.8ZB", "binary");    // a file that is no structure is refused
    tree.Write("components/Zipped.8ZZ", "zip");    // a damaged packed one is refused

    V8ZDatabase::SetComponentOpener(nullptr);
    VErrorContext::Current().Clear();
    PlainHost host;
    db_LoadHostComponents(host, tree.Folder("internal"), tree.Folder("components"));

    ASSERT_EQ(host.CountComponents(), 2);
    auto* tools = dynamic_cast<V8ZDatabase_component*>(host.GetNthComponent(1));
    auto* extra = dynamic_cast<V8ZDatabase_component*>(host.GetNthComponent(2));
    ASSERT_TRUE(tools != nullptr && extra != nullptr);
    VString name;
    tools->GetName(name, true);
    EXPECT_EQ(name.ToStdString(), "Tools");
    EXPECT_TRUE(tools->IsComponent());
    EXPECT_TRUE(tools->IsProject());
    EXPECT_EQ(tools->GetHostDatabase(), &host);
    EXPECT_EQ(tools->GetComponentIndex(), 1);
    EXPECT_EQ(extra->GetComponentIndex(), 2);
    EXPECT_TRUE(tools->IsUnrestrictedAccessToHostFromCommands());   // from the internal folder
    EXPECT_FALSE(extra->IsUnrestrictedAccessToHostFromCommands());

    // The two refused files raise -10510 naming them; the hidden duplicate
    // from the other folder kind raises nothing.
    std::vector<std::string> refused;
    VErrorContext& errors = VErrorContext::Current();
    size_t others = 0;
    for (size_t i = 1; i <= errors.GetCount(); ++i) {
        if (LanguageErrorNumber(errors.GetNth(i)->GetError()) != -10510) {
            ++others;   // the refused files' own reasons (-10522, VE_UNIMPLEMENTED, the unreadable archive)
            continue;
        }
        VString file;
        EXPECT_TRUE(errors.GetNth(i)->GetString("component_name", file));
        refused.push_back(fs::path(file.ToStdString()).filename().string());
    }
    errors.Clear();
    EXPECT_EQ(refused, (std::vector<std::string>{"Old.8ZB", "Zipped.8ZZ", "Legacy.8ZProject"}));
    EXPECT_EQ(others, 3u);   // nothing for the hidden duplicate
    EXPECT_EQ(Owner(host, "LegacyShared"), "");

    // The host runs what components export, and only that.
    EXPECT_EQ(Owner(host, "ToolsShared"), "ToolsShared");
    EXPECT_EQ(Owner(host, "Exported"), "Exported");
    EXPECT_EQ(Owner(host, "Helper"), "");
    EXPECT_EQ(Owner(host, "Hidden"), "");
    EXPECT_EQ(Owner(*extra, "Helper"), "Helper");   // a component runs its own methods
    // ... and what the host's other components export, not their own ones.
    EXPECT_EQ(Owner(*tools, "Exported"), "Exported");
    EXPECT_EQ(Owner(*tools, "Helper"), "");
    V8ZDatabase::SetComponentOpener(nullptr);
}

std::string Xliff(const char* inKey, const char* inText)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
                       " <file original=\"common\" source-language=\"en\" datatype=\"plaintext\"><body>\n"
                       "  <trans-unit id=\"") + inKey + "\" resname=\"" + inKey + "\"><source>" + inText +
           "</source></trans-unit>\n </body></file>\n</xliff>\n";
}

// Restores the application's resources folder a test replaced.
struct ApplicationResources {
    explicit ApplicationResources(const VFilePath& inFolder)
        : fSaved(AdoptRef(V8ZLocalizationManager::RetainApplicationResourcesFolder()))
    {
        VRefPtr<VFolder> folder = AdoptRef(new VFolder(inFolder));
        V8ZLocalizationManager::SetApplicationResourcesFolder(folder.Get());
    }
    ~ApplicationResources() { V8ZLocalizationManager::SetApplicationResourcesFolder(fSaved.Get()); }
    VRefPtr<VFolder> fSaved;
};

std::string Localized(const V8ZLocalizationManager& inManager, const char* inKey)
{
    VString text;
    return inManager.LocalizeStringWithKey(VString(inKey), text) ? text.ToStdString() : "<none>";
}

TEST(DatabaseDesign, CommonStringsComeFromTheLanguageFoldersOfTheDialect)
{
    TempTree tree;
    tree.Write("app/fr.lproj/Commonfr.xlf", Xliff("greeting", "Bonjour"));
    tree.Write("app/en.lproj/Commonen-US.xlf", Xliff("greeting", "Hello"));   // only the regional name
    tree.Write("app/de.lproj/Other.xlf", Xliff("greeting", "Hallo"));          // no common file
    ApplicationResources resources(tree.Folder("app"));
    PlainHost host;
    struct Case {
        uint32_t fDialect;
        const char* fExpected;
    } cases[] = {
        {1036, "Bonjour"},   // French: its folder's ISO file
        {1033, "Hello"},     // English: the RFC 3066bis file, as the ISO one is missing
        {1031, "<none>"},    // German: a folder without the file loads nothing
        {1041, "Hello"},     // Japanese has no folder: US English
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fDialect);
        VRefPtr<V8ZLocalizationManager> manager = AdoptRef(new V8ZLocalizationManager());
        LoadCommonLocalizationFile(host, manager.Get(), c.fDialect);
        EXPECT_EQ(Localized(*manager, "greeting"), c.fExpected);
    }
}

TEST(DatabaseDesign, UserGeometryFilesOfForms)
{
    TempTree tree;
    PlainHost host;
    VRefPtr<VFile> file =
        AdoptRef(host.RetainUserGeometryFileForForm(nullptr, VString("Input/List"), tree.Folder("bounds")));
    ASSERT_TRUE(file);
    const std::string root = tree.fRoot.string() + "/bounds/";
    EXPECT_EQ(file->GetPath().GetPath().ToStdString(), root + "[projectForm]/Input%2FList.json");
    EXPECT_TRUE(tree.Exists("bounds/[projectForm]"));   // the folder is made

    // A component keeps its forms' geometry in a folder of its own.
    tree.Project("components/Tools.8zbase", "Tools", {});
    V8ZDatabase::SetComponentOpener(nullptr);
    db_LoadHostComponents(host, VFilePath(), tree.Folder("components"));
    ASSERT_EQ(host.CountComponents(), 1);
    file = AdoptRef(host.GetNthComponent(1)->RetainUserGeometryFileForForm(nullptr, VString("Dialog"),
                                                                            tree.Folder("bounds")));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetPath().GetPath().ToStdString(), root + "Tools/[projectForm]/Dialog.json");

    EXPECT_EQ(host.RetainUserGeometryFileForForm(nullptr, VString("X"), VFilePath()), nullptr);   // no folder
    V8ZDatabase::SetComponentOpener(nullptr);
}

// The project forms of the fixture, by ID.
class NamedForms : public VFormList {
public:
    explicit NamedForms(std::map<int32_t, std::string> inForms) : fForms(std::move(inForms)) {}
    bool GetFormNameFromID(int32_t inID, VString& outName) const override
    {
        auto it = fForms.find(inID);
        if (it == fForms.end())
            return false;
        outName = VString(it->second.c_str());
        return true;
    }
    std::map<int32_t, std::string> fForms;
};

class DatabaseDesignProject : public ::testing::Test {
protected:
    void SetUp() override
    {
        fTree.Project("Shop", "Shop", {{"Alpha", false}, {"Beta", false}});
        fTree.Write("Shop/Project/Sources/Forms/Entry/form.8ZForm", "{}");
        fTree.Write("Shop/Project/Sources/Forms/Entry/method.8zm", "x:=2\n");
        VFile project(fTree.File("Shop/Project/Shop.8ZProject"));
        ASSERT_TRUE(fHost._Init_Project(&project));
        ASSERT_TRUE(InitDatabaseRepository(fHost, false));
        auto* repository = dynamic_cast<V8ZRepository_file*>(fHost.GetRepository());
        ASSERT_NE(repository, nullptr);
        fHost.SetProjectMethodList(repository->CreateProjectMethodList(false));
        fHost.SetProjectFormList(new NamedForms({{7, "Entry"}, {8, "Ghost"}}));
        VErrorContext::Current().Clear();
    }
    TempTree fTree;
    PlainHost fHost;
};

TEST_F(DatabaseDesignProject, ProjectSetUpFollowsTheStructureFile)
{
    EXPECT_NE(fHost.GetProject(), nullptr);
    EXPECT_TRUE(fHost.IsStructureWritable());
    EXPECT_GT(fHost.GetMethodIDFromName(VString("Alpha")), 0);

    PlainHost binary;   // a binary structure: no project, nothing refused
    VFile structure(fTree.File("Shop.8ZB"));
    EXPECT_TRUE(binary._Init_Project(&structure));
    EXPECT_EQ(binary.GetProject(), nullptr);
    EXPECT_EQ(binary.GetMethodIDFromName(VString("Alpha")), -1);   // no method list

    PlainHost missing;   // a project file that is not there stops the opening
    missing.SetStructureWritable(true);
    VFile absent(fTree.File("Nowhere/Project/Nowhere.8ZProject"));
    EXPECT_FALSE(missing._Init_Project(&absent));
    EXPECT_FALSE(missing.IsStructureWritable());
    VErrorContext::Current().Clear();
}

TEST_F(DatabaseDesignProject, MethodsAreDeletedOnlyUnderTheirLock)
{
    const int32_t alpha = fHost.GetMethodIDFromName(VString("Alpha"));
    ASSERT_GT(alpha, 0);
    const std::string file = "Shop/Project/Sources/Methods/Alpha.8zm";

    // Another process edits the method's list entry: nothing is deleted.
    V8ZUserLock* held =
        fHost.GetUserLockManager()->AcquireMultipleObjects("k", "e", nullptr, 0, {{"method_list", alpha}});
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(fHost.DeleteProjectMethod(alpha));
    EXPECT_TRUE(fTree.Exists(file));
    EXPECT_EQ(fHost.GetMethodIDFromName(VString("Alpha")), alpha);
    held->Release();

    EXPECT_TRUE(fHost.DeleteProjectMethod(alpha));
    EXPECT_FALSE(fTree.Exists(file));
    EXPECT_EQ(fHost.GetMethodIDFromName(VString("Alpha")), 0);
    EXPECT_EQ(fHost.RetainMethodInfo(alpha), nullptr);
    EXPECT_FALSE(fHost.GetUserLockManager()->IsLocked({"method", alpha}));   // the lock went with the call
    EXPECT_GT(fHost.GetMethodIDFromName(VString("Beta")), 0);                // the others stay

    EXPECT_FALSE(fHost.DeleteProjectMethod(alpha));   // already gone
    EXPECT_FALSE(fHost.DeleteProjectMethod(0));
}

TEST_F(DatabaseDesignProject, FormsAreDeletedWithTheirFolder)
{
    // A form whose method another process holds is not deleted.
    V8ZUserLock* held = fHost.GetUserLockManager()->AcquireMultipleObjects("k", "e", nullptr, 0, {{"form", 7}});
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(fHost.DeleteForm(nullptr, 7));
    EXPECT_TRUE(fTree.Exists("Shop/Project/Sources/Forms/Entry/form.8ZForm"));
    held->Release();

    EXPECT_TRUE(fHost.DeleteForm(nullptr, 7));
    EXPECT_FALSE(fTree.Exists("Shop/Project/Sources/Forms/Entry"));
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());

    // A listed form without a definition: the repository's error is raised.
    EXPECT_FALSE(fHost.DeleteForm(nullptr, 8));
    VErrorContext& errors = VErrorContext::Current();
    ASSERT_EQ(errors.GetCount(), 1u);
    EXPECT_EQ(LanguageErrorNumber(errors.GetNth(1)->GetError()), -5);
    errors.Clear();

    EXPECT_FALSE(fHost.DeleteForm(nullptr, 99));   // not listed: nothing raised
    EXPECT_TRUE(errors.IsEmpty());
}

// Resources kept in memory; a container of the chain.
class MemoryStore : public CPseudoResContainer {
public:
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, VBlob& ioBlob, bool* outSwap) override
    {
        if (outSwap != nullptr)
            *outSwap = false;
        auto it = fRes.find({inType, inID});
        if (it == fRes.end())
            return kPseudoRes_NotFound;
        if (ioBlob.SetSize(0) != VE_OK || ioBlob.PutData(it->second.data(), it->second.size()) != VE_OK)
            return -1;
        return 0;
    }
    int16_t RemoveResource(uint32_t inType, int32_t inID) override
    {
        return fRes.erase({inType, inID}) != 0 ? 0 : kPseudoRes_NotFound;
    }
    void Put(const char (&inType)[5], int32_t inID, std::string inBytes)
    {
        fRes[{FourCC(inType), inID}] = std::move(inBytes);
    }
    bool Has(const char (&inType)[5], int32_t inID) const { return fRes.count({FourCC(inType), inID}) != 0; }
    // The store of its users' data (user forms), not owned.
    IDBResourceStore* GetUserStore() const override { return fUsers; }
    std::map<std::pair<uint32_t, int32_t>, std::string> fRes;
    IDBResourceStore* fUsers = nullptr;
};

struct ModelLog {
    std::vector<std::string> fLoads;   // "form/user:bytes"
    std::vector<int32_t> fRead, fSaved;
    int32_t fFailingSave = 0;
    int32_t fDisposed = 0;
    bool fBuild = true;
};
ModelLog* sModel = nullptr;

// The records the fake model builds: a token it recognises when they come
// back to be freed.
obj* sRecordsToken = nullptr;
obj** RecordsToken() { return &sRecordsToken; }

obj** LoadRecords(V8ZDatabase*, VDB8ZTableProxy*, int32_t inForm, int32_t inUser, const uint8_t* inData, size_t inSize)
{
    sModel->fLoads.push_back(std::to_string(inForm) + "/" + std::to_string(inUser) + ":" +
                             std::string(reinterpret_cast<const char*>(inData), inSize));
    return sModel->fBuild ? RecordsToken() : nullptr;
}
void DisposeRecords(obj** inForm)
{
    EXPECT_EQ(inForm, RecordsToken());
    ++sModel->fDisposed;
}
bool ReadLayout(VIFFLayoutDocument& ioDocument)
{
    sModel->fRead.push_back(ioDocument.GetFormID());
    return true;
}
bool SaveLayout(VIFFLayoutDocument& ioDocument)
{
    if (ioDocument.GetFormID() == sModel->fFailingSave)
        return false;
    sModel->fSaved.push_back(ioDocument.GetFormID());
    return true;
}

class DatabaseDesignForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        sModel = &fLog;
        fFirst._SetNext(&fSecond);
        fFirst.fUsers = &fSecond;
        fHost.SetFirstResourceContainer(&fFirst);
        fFirst.Put("FO8Z", 5, "FORM-five");
        fFirst.Put("FO8Z", 6, "MROF-six");   // the tag in the other byte order
        fFirst.Put("FO8Z", 9, "JUNK-nine");
        fFirst.Put("FO8Z", 3, "FOR");        // too short for a tag
        fSecond.Put("FO8Z", 5, "FORM-user");
    }
    void TearDown() override
    {
        VIFFLayoutDocument::SetProcs({});
        sModel = nullptr;
    }
    void InstallModel()
    {
        VIFFLayoutDocument::SetProcs({&LoadRecords, &ReadLayout, &SaveLayout, nullptr, &DisposeRecords});
    }
    ModelLog fLog;
    MemoryStore fFirst, fSecond;
    PlainHost fHost;
};

TEST_F(DatabaseDesignForms, FormResourcesGoToTheBinaryFormModel)
{
    obj** records = RecordsToken();
    EXPECT_EQ(fHost.LoadFormForRuntime(nullptr, 5, 0, &records), -5);   // no binary form model
    EXPECT_EQ(records, nullptr);

    InstallModel();
    struct Case {
        int32_t fForm, fUser, fResult;
        const char* fLoaded;   // what the model received, "" for nothing
    } cases[] = {
        {5, 0, 0, "5/0:FORM-five"},
        {6, 0, 0, "6/0:MROF-six"},
        {5, 5, 0, "5/5:FORM-user"},   // the user form from the store of users' data
        {0, 0, -5, ""},               // no form
        {9, 0, -5, ""},               // not an IFF form
        {3, 0, -5, ""},               // shorter than its tag
        {12, 0, -5, ""},              // missing
        {6, 6, -5, ""},               // no such user form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fForm) + "/" + std::to_string(c.fUser));
        fLog.fLoads.clear();
        records = nullptr;
        EXPECT_EQ(fHost.LoadFormForRuntime(nullptr, c.fForm, c.fUser, &records), c.fResult);
        EXPECT_EQ(records != nullptr, c.fResult == 0);
        EXPECT_EQ(fLog.fLoads, *c.fLoaded ? std::vector<std::string>{c.fLoaded} : std::vector<std::string>{});
    }
    EXPECT_EQ(fLog.fDisposed, 0);   // the records went to the caller
    // A caller that takes no records has them freed through the model.
    EXPECT_EQ(fHost.LoadFormForRuntime(nullptr, 5, 0, nullptr), 0);
    EXPECT_EQ(fLog.fDisposed, 1);

    fLog.fBuild = false;   // the model cannot build the records
    records = nullptr;
    EXPECT_EQ(fHost.LoadFormForRuntime(nullptr, 5, 0, &records), -5);
    EXPECT_EQ(records, nullptr);
}

TEST_F(DatabaseDesignForms, OldFormsAreConvertedUntilOneFails)
{
    int32_t ids[] = {21, 22, 23};
    fFirst.Put("FOV5", 1, std::string(reinterpret_cast<const char*>(ids), sizeof ids) + "xy");   // a ragged tail
    fHost.SetProjectFormList(new NamedForms({{21, "A"}, {22, "B"}, {23, "C"}}));

    // Without a binary form model nothing is converted and the list stays.
    EXPECT_TRUE(fHost._ConvertV5Forms());
    EXPECT_TRUE(fFirst.Has("FOV5", 1));

    InstallModel();
    fLog.fFailingSave = 22;
    EXPECT_FALSE(fHost._ConvertV5Forms());
    EXPECT_EQ(fLog.fRead, (std::vector<int32_t>{21, 22}));
    EXPECT_EQ(fLog.fSaved, (std::vector<int32_t>{21}));   // the third is left unconverted
    EXPECT_FALSE(fFirst.Has("FOV5", 1));                   // and the list is gone all the same

    EXPECT_TRUE(fHost._ConvertV5Forms());   // no list: nothing to do
    EXPECT_EQ(fLog.fRead.size(), 2u);
}

}  // namespace
}  // namespace ovak
