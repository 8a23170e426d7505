// Descriptors of the form lists of binary databases: built by number, by
// name (the like comparison) and by position, walked by the two iterators,
// handed back fresh after a change of method or access group; access groups
// brought to group identifiers for descriptors and for the "forms this user
// may use" filter; the dialogs database's list over a block in memory; the
// names and window titles descriptors show and the folder binary forms
// find their inherited form files from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "forms/records/VFormInfo.h"
#include "interpreter/processes/VProcessSecurity.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/mac/MacHandles.h"
#include "values/VLocalizedStrings.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

rform DescRecord(const char* inName, int32_t inMethod = 0, int32_t inUseGroup = 0)
{
    rform r;
    std::memset(&r, 0, sizeof r);
    VFormList_resource::SetLegacyName(r, VString(inName));
    r.methodID = inMethod;
    r.codepass = inUseGroup;
    r.helpID = 77;
    return r;
}

std::string DescNameOf(const VFormInfo* inInfo)
{
    VString name;
    inInfo->GetName(name);
    return name.ToStdString();
}

// The user belongs to the group identifiers listed here only.
std::vector<int32_t> sDescGroups;
bool DescInGroup(int32_t inGroup, VSecurityToken*)
{
    return inGroup == 0 || std::find(sDescGroups.begin(), sDescGroups.end(), inGroup) != sDescGroups.end();
}

class BinaryFormDescriptors : public ::testing::Test {
public:
    void SetUp() override
    {
        InstallFormInfoProcs();
        fRoot = fs::temp_directory_path() / ("binary_descriptors_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(fRoot);
        fs::create_directories(fRoot);
        VErrorContext::Current().Clear();
        std::ofstream(fRoot / "def.xml") << "<base name=\"Bin\"><table name=\"Person\"><field name=\"ID\" type=\"4\"/>"
                                            "</table></base>";
        fStructure = AdoptRef(new VFile(VFilePath(VString((fRoot / "Bin.8ZB").c_str()))));
        auto definition = AdoptRef(new VFile(VFilePath(VString((fRoot / "def.xml").c_str()))));
        ASSERT_TRUE(CreateDatabaseStructureFromDefinition(fStructure.Get(), definition.Get(), nullptr, false));
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetStructureFileToOpen(fStructure.Get(), false);
        params->SetDataless(true);
        fDatabase = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        ASSERT_NE(fDatabase, nullptr);
        VDB8ZTableProxy* proxy = fDatabase->GetCritHandle(1);
        ASSERT_NE(proxy, nullptr);
        fList = dynamic_cast<VFormList_resource*>(proxy->GetFormList());
        ASSERT_NE(fList, nullptr);
        ASSERT_TRUE(fList->AddFormWithLegacyInfo(12, DescRecord("Input", 5, 3), nullptr));
        ASSERT_TRUE(fList->AddFormWithLegacyInfo(13, DescRecord("Output", 6, -2), nullptr));
        ASSERT_TRUE(fList->AddFormWithLegacyInfo(14, DescRecord("(Old)"), nullptr));
        ASSERT_TRUE(fList->UpdateTrashedBits());
    }
    void TearDown() override
    {
        SetUserInGroupCheck(nullptr);
        sDescGroups.clear();
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        fs::remove_all(fRoot);
    }
    fs::path fRoot;
    VRefPtr<VFile> fStructure;
    V8ZDatabase_application* fDatabase = nullptr;
    VFormList_resource* fList = nullptr;
};

// A database loaded beside the host, as a component is: its name, and a
// structure file in a folder of its own.
class DescComponent : public V8ZDatabase {
public:
    explicit DescComponent(const fs::path& inStructure)
        : fStructure(AdoptRef(new VFile(VFilePath(VString(inStructure.c_str())))))
    {}
    void GetName(VString& outName, bool inWithoutExtension) const override
    {
        outName = VString(inWithoutExtension ? "Comp" : "Comp.8ZB");
    }
    VFile* GetStructureFile() const override { return fStructure.Get(); }

private:
    VRefPtr<VFile> fStructure;
};

// A list that only names its database.
class DescListOf : public VFormList {
public:
    explicit DescListOf(V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}
    V8ZDatabase* GetDatabase() const override { return fDatabase; }

private:
    V8ZDatabase* fDatabase;
};

// Items 1 and 3 of list 36 and nothing else.
class DescTitleStrings : public VLocalizedStringSource {
public:
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        if (inList != 36 || (inIndex != 1 && inIndex != 3))
            return false;
        outText = VString(inIndex == 1 ? "M: " : "F: ");
        return true;
    }
    bool LocalizeStringWithKey(const VString&, VString&) const override { return false; }
};

// The application's built-in dialogs database, installed while it lives.
class DescDialogs {
public:
    DescDialogs() : fPrevious(gDatabase_dial8z)
    {
        VRefPtr<VFolder> resources = AdoptRef(new VFolder(VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"))));
        fBase = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
        gDatabase_dial8z = fBase.Get();
    }
    ~DescDialogs() { gDatabase_dial8z = fPrevious; }
    V8ZDatabase_dial8z* Get() const { return fBase.Get(); }

private:
    VRefPtr<V8ZDatabase_dial8z> fBase;
    V8ZDatabase_dial8z* fPrevious;
};

std::string DescFolderOf(const VFormInfo* inInfo)
{
    VRefPtr<IFolder> folder = AdoptRef(inInfo->RetainBaseFolder());
    return folder ? folder->GetPath().GetPath().ToStdString() : std::string("none");
}

}   // namespace

TEST_F(BinaryFormDescriptors, DescriptorsByNumberNameAndPosition)
{
    VRefPtr<VFormInfo> input = AdoptRef(fList->RetainFormInfo(12));
    ASSERT_TRUE(input);
    EXPECT_EQ(DescNameOf(input.Get()), "Input");
    EXPECT_EQ(input->GetFormList(), fList);
    EXPECT_EQ(input->GetDatabase(), fDatabase);
    EXPECT_EQ(input->GetFormMethodID(), 5);
    EXPECT_EQ(input->GetHelpIndex(), 77);
    EXPECT_TRUE(input->IsBinaryForm());
    // Names match with the collator's like comparison: "@" is a wildcard,
    // case and accents do not count.
    VRefPtr<VFormInfo> byName = AdoptRef(fList->RetainFormInfo(VString("out@")));
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->GetFormID(), 13);
    EXPECT_EQ(fList->RetainFormInfo(VString("Missing")), nullptr);
    EXPECT_EQ(fList->RetainFormInfo(99), nullptr);

    // Positions count from 1; 0 and count + 1 give nothing.
    VRefPtr<VFormInfo> first = AdoptRef(fList->RetainNthFormInfo(1));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsSameForm(input.Get()));
    EXPECT_EQ(fList->RetainNthFormInfo(0), nullptr);
    EXPECT_EQ(fList->RetainNthFormInfo(fList->GetCount() + 1), nullptr);

    // A descriptor is a snapshot: a rename does not reach it.
    ASSERT_TRUE(fList->SetFormName(12, VString("Entry"), nullptr));
    EXPECT_EQ(DescNameOf(input.Get()), "Input");
}

TEST_F(BinaryFormDescriptors, WalksOfDescriptorsAndEntries)
{
    std::vector<std::string> walked;
    int32_t position = 0;
    while (VFormInfo* info = fList->IterateNext(&position)) {
        walked.push_back(DescNameOf(info));
        info->Release();
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"Input", "Output", "(Old)"}));
    EXPECT_EQ(position, 3);
    int32_t outside = -1;
    EXPECT_EQ(fList->IterateNext(&outside), nullptr);

    walked.clear();
    for (VFormInfoIterator it(fList); it.IsValid(); ++it)
        walked.push_back(DescNameOf(it.Get()));
    EXPECT_EQ(walked, (std::vector<std::string>{"Input", "Output", "(Old)"}));

    // The entry walk of the table's own list skips the trash unless asked.
    std::vector<int32_t> ids;
    for (VFormListIterator it(fDatabase, fDatabase->GetCritHandle(1), 0); it.IsValid(); ++it)
        ids.push_back(it->fID);
    EXPECT_EQ(ids, (std::vector<int32_t>{12, 13}));
    ids.clear();
    for (VFormListIterator it(fList, kFormInfos_WithTrashed); it.IsValid(); ++it)
        ids.push_back(it->fID);
    EXPECT_EQ(ids, (std::vector<int32_t>{12, 13, 14}));
    EXPECT_FALSE(VFormListIterator(nullptr, 0).IsValid());
    EXPECT_FALSE(VFormInfoIterator(static_cast<const VFormList*>(nullptr)).IsValid());
}

// Stored legacy group numbers become group identifiers, for descriptors
// and for the filter of the forms the current user may use alike.
TEST_F(BinaryFormDescriptors, AccessGroupsAreGroupIdentifiers)
{
    const struct {
        int32_t fStored, fID;
    } cases[] = {{3, 15003}, {-2, -15002}, {15000, 30000}, {-15000, -30000}, {15001, 15001}, {-15001, -15001}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(VFormList_resource::AccessGroupID(c.fStored), c.fID) << c.fStored;

    VRefPtr<VFormInfo> input = AdoptRef(fList->RetainFormInfo(12));
    VRefPtr<VFormInfo> output = AdoptRef(fList->RetainFormInfo(13));
    ASSERT_TRUE(input && output);
    EXPECT_EQ(input->GetRecord().codepass, 15003);
    EXPECT_EQ(output->GetRecord().codepass, -15002);

    SetUserInGroupCheck(&DescInGroup);
    sDescGroups = {15003};
    EXPECT_TRUE(input->IsAllowed(nullptr));
    EXPECT_FALSE(output->IsAllowed(nullptr));
    EXPECT_TRUE(output->IsEditionAllowed(nullptr));   // no edition group: everybody
    std::vector<VFormInfoMinimal> allowed;
    fList->GetFormInfos(allowed, kFormInfos_Allowed | kFormInfos_WithTrashed);
    std::vector<int32_t> ids;
    for (const VFormInfoMinimal& info : allowed)
        ids.push_back(info.fID);
    EXPECT_EQ(ids, (std::vector<int32_t>{12, 14}));
}

// Changing a form's method or access group on behalf of a descriptor hands
// a fresh one back; the legacy record replaced keeps its name and method.
TEST_F(BinaryFormDescriptors, ChangesHandBackFreshDescriptors)
{
    const VFormInfo* info = fList->RetainFormInfo(13);
    ASSERT_NE(info, nullptr);
    const VFormInfo* before = info;
    ASSERT_TRUE(fList->SetFormMethodID(&info, 42, nullptr));
    EXPECT_NE(info, before);   // the old one was released
    EXPECT_EQ(info->GetFormMethodID(), 42);
    ASSERT_TRUE(fList->SetFormAccess(&info, 7, true));
    EXPECT_EQ(info->GetRecord().modifpass, 15007);
    EXPECT_EQ(info->GetRecord().codepass, -15002);
    ASSERT_TRUE(fList->SetFormAccess(&info, int16_t(-1), false));
    EXPECT_EQ(info->GetRecord().codepass, -15001);
    info->Release();
    rform stored;
    ASSERT_TRUE(fList->GetNthLegacyInfo(2, stored));
    EXPECT_EQ(stored.modifpass, 7);   // the list keeps the legacy numbers
    EXPECT_EQ(stored.codepass, -1);

    rform replacement = DescRecord("Other", 99);
    replacement.formID = 13;
    replacement.helpID = 5;
    ASSERT_TRUE(fList->SetFormLegacyInfo(13, replacement, nullptr));
    EXPECT_EQ(VFormList_resource::GetLegacyName(replacement).ToStdString(), "Output");
    ASSERT_TRUE(fList->GetNthLegacyInfo(2, stored));
    EXPECT_EQ(VFormList_resource::GetLegacyName(stored).ToStdString(), "Output");
    EXPECT_EQ(stored.methodID, 42);
    EXPECT_EQ(stored.helpID, 5);
    EXPECT_FALSE(fList->SetFormLegacyInfo(99, replacement, nullptr));
    const VFormInfo* none = nullptr;
    EXPECT_FALSE(fList->SetFormMethodID(&none, 1, nullptr));
}

// The dialogs database's project list wraps a block it already holds: it
// reads, refuses every change, and a block whose count does not fit it is
// refused.
TEST(DialogsFormList, ListOverABlockInMemory)
{
    InstallFormInfoProcs();
    const int32_t size = VFormList_resource::kHeaderSize + 2 * VFormList_resource::kRecordSize;
    char** block = nouvhandle(size, 0);
    ASSERT_NE(block, nullptr);
    const int32_t header[3] = {2, 1, 2};
    std::memcpy(*block, header, sizeof header);
    rform records[2] = {DescRecord("Query"), DescRecord("Alert")};
    records[0].formID = 3;
    records[1].formID = 4;
    std::memcpy(*block + VFormList_resource::kHeaderSize, records, sizeof records);
    std::unique_ptr<VFormList_resource> list(VFormList_resource::LoadDial8ZProjectFormList(nullptr, block));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetDefaultOutputFormID(), 4);
    VRefPtr<VFormInfo> alert = AdoptRef(list->RetainFormInfo(VString("Alert")));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->GetFormID(), 4);
    EXPECT_EQ(list->GetResourceID(), 0);
    EXPECT_FALSE(list->SetFormName(3, VString("Other"), nullptr));
    list.reset();   // the list disposed of the block

    char** damaged = nouvhandle(VFormList_resource::kHeaderSize + VFormList_resource::kRecordSize, 0);
    ASSERT_NE(damaged, nullptr);
    const int32_t claims = 5;
    std::memcpy(*damaged, &claims, 4);
    EXPECT_EQ(VFormList_resource::LoadDial8ZProjectFormList(nullptr, damaged), nullptr);
    effhandle(damaged);
    EXPECT_EQ(VFormList_resource::LoadDial8ZProjectFormList(nullptr, nullptr), nullptr);
}

// The shown name: a table form after its decorated table name and a ".",
// a project form alone, and " (<name>)" after the forms of a database that
// is neither the host nor the dialogs database. The window title runs item
// 1 (form method) or 3 (form) of list 36, the decorated table name and the
// name together; the application ships both items.
TEST_F(BinaryFormDescriptors, DecoratedNamesAndWindowTitles)
{
    ASSERT_EQ(db_GetHostDatabase(), fDatabase);
    DescDialogs dialogs;
    ASSERT_NE(dialogs.Get(), nullptr);
    VRefPtr<DescComponent> component = AdoptRef(new DescComponent(fRoot / "Comp" / "Comp.8ZB"));
    VDB8ZTableProxy* person = fDatabase->GetCritHandle(1);

    VRefPtr<VFormInfo> input = AdoptRef(fList->RetainFormInfo(12));
    ASSERT_TRUE(input);
    EXPECT_EQ(input->GetName().ToStdString(), "Input");
    VString text("stale");
    input->GetDecoratedName(text);
    EXPECT_EQ(text.ToStdString(), "[Person].Input");
    const struct {
        V8ZDatabase* database;
        VDB8ZTableProxy* table;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, "Input"},
        {fDatabase, nullptr, "Input"},
        {dialogs.Get(), nullptr, "Input"},
        {component.Get(), nullptr, "Input (Comp)"},
        {component.Get(), person, "[Person].Input (Comp)"},
    };
    for (const auto& c : cases) {
        text = VString("stale");
        VFormInfo::GetDecoratedName(c.database, c.table, VString("Input"), text);
        EXPECT_EQ(text.ToStdString(), c.expected);
    }

    const VLocalizedStringSource* previousSource = GetLocalizedStringSource();
    DescTitleStrings strings;
    SetLocalizedStringSource(&strings);
    text = VString("stale");
    input->GetWindowTitle(text, true);
    EXPECT_EQ(text.ToStdString(), "M: [Person]Input");
    input->GetWindowTitle(text, false);
    EXPECT_EQ(text.ToStdString(), "F: [Person]Input");
    VFormInfo::GetWindowTitle(nullptr, VString("Alone"), text, false);
    EXPECT_EQ(text.ToStdString(), "F: Alone");
    SetLocalizedStringSource(previousSource);

    VRefPtr<VFolder> resources = AdoptRef(new VFolder(VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"))));
    VRefPtr<V8ZLocalizationManager> shipped = AdoptRef(V8ZLocalizationManager::Create(nullptr, 1033, resources.Get()));
    ASSERT_TRUE(shipped);
    VString method, form;
    EXPECT_TRUE(shipped->LocalizeStrSharpCode(36, 1, method));
    EXPECT_TRUE(shipped->LocalizeStrSharpCode(36, 3, form));
    EXPECT_FALSE(method.IsEmpty());
    EXPECT_FALSE(form.IsEmpty());
    EXPECT_FALSE(method.EqualToStringRaw(form));
}

// A binary form's inherited form files are found from the folder its
// database's language paths start from: the host's package folder, a
// component's own folder, and for the dialogs database the host's folder.
TEST_F(BinaryFormDescriptors, BinaryFormsFindTheirBasesFromTheirDatabasesFolder)
{
    ASSERT_NE(Get8ZApplicationFolderDatabase(), nullptr);
    const std::string package = (fRoot / "").string();
    VRefPtr<VFormInfo> input = AdoptRef(fList->RetainFormInfo(12));
    ASSERT_TRUE(input);
    EXPECT_EQ(DescFolderOf(input.Get()), package);

    fs::create_directories(fRoot / "Comp");
    VRefPtr<DescComponent> component = AdoptRef(new DescComponent(fRoot / "Comp" / "Comp.8ZB"));
    DescListOf componentList(component.Get());
    rform record = DescRecord("Card");
    VRefPtr<VFormInfo> card = AdoptRef(new VFormInfo(&componentList, nullptr, record, nullptr));
    EXPECT_EQ(DescFolderOf(card.Get()), (fRoot / "Comp" / "").string());

    {
        DescDialogs dialogs;
        ASSERT_NE(dialogs.Get(), nullptr);
        DescListOf dialogList(dialogs.Get());
        VRefPtr<VFormInfo> alert = AdoptRef(new VFormInfo(&dialogList, nullptr, record, nullptr));
        EXPECT_EQ(DescFolderOf(alert.Get()), package);
    }

    DescListOf nowhere(nullptr);
    VRefPtr<VFormInfo> orphan = AdoptRef(new VFormInfo(&nowhere, nullptr, record, nullptr));
    EXPECT_EQ(DescFolderOf(orphan.Get()), "none");
}
