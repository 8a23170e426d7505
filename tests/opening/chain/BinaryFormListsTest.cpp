// The form lists of binary databases ("TF8Z" resources): records by number
// and name, changes written through the store, default forms, the byte
// order of stored lists; and at opening, the lists named by the parameters
// record (made when missing), the forms and trigger methods of deleted
// tables taken back, and the one-time form ID repair mark.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "database/V8ZDatabaseParameters.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/VMethodList.h"
#include "methods/VMethodList_resource.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/engine/DB8Z.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/CPseudoResManager.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

rform Record(const char* inName, int32_t inMethod = 0)
{
    rform r;
    std::memset(&r, 0, sizeof r);
    VFormList_resource::SetLegacyName(r, VString(inName));
    r.methodID = inMethod;
    r.helpID = 0x01020304;
    r.lineArray[0] = 0x0102;
    return r;
}

class BinaryFormLists : public ::testing::Test {
public:
    void SetUp() override
    {
        fRoot = fs::temp_directory_path() / ("binary_forms_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(fRoot);
        fs::create_directories(fRoot / "home");
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(name, (fRoot / "home").c_str(), 1);
        VErrorContext::Current().Clear();
        std::ofstream(fRoot / "def.xml") << "<base name=\"Bin\"><table name=\"Person\"><field name=\"ID\" type=\"4\"/>"
                                            "</table><table name=\"Place\"><field name=\"ID\" type=\"4\"/></table>"
                                            "</base>";
        fStructure = AdoptRef(new VFile(VFilePath(VString((fRoot / "Bin.8ZB").c_str()))));
        auto definition = AdoptRef(new VFile(VFilePath(VString((fRoot / "def.xml").c_str()))));
        ASSERT_TRUE(CreateDatabaseStructureFromDefinition(fStructure.Get(), definition.Get(), nullptr, false));
    }
    void TearDown() override
    {
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        fs::remove_all(fRoot);
    }
    V8ZDatabase_application* Open()
    {
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetStructureFileToOpen(fStructure.Get(), false);
        params->SetDataless(true);
        return V8ZDatabase_application_impl::Open(params.Get(), false, true);
    }
    static VFormList_resource* TableList(V8ZDatabase* inDatabase, int16_t inTable)
    {
        VDB8ZTableProxy* proxy = inDatabase->GetCritHandle(inTable);
        return proxy != nullptr ? dynamic_cast<VFormList_resource*>(proxy->GetFormList()) : nullptr;
    }
    fs::path fRoot;
    VRefPtr<VFile> fStructure;
};

// The opening makes the lists a new structure lacks and records their
// numbers; the next opening loads the same lists with their forms, and the
// form ID repair runs once (byte 87 becomes 2).
TEST_F(BinaryFormLists, OpeningMakesMissingListsAndLoadsThemAgain)
{
    int32_t projectID = 0, tableID = 0;
    {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
        ASSERT_NE(project, nullptr);
        projectID = project->GetResourceID();
        EXPECT_NE(projectID, 0);
        const std::vector<uint8_t>& block = db->GetParamBlock();
        EXPECT_EQ(db_GetParamLong(block, kParamOffset_ProjectFormList), projectID);
        VFormList_resource* person = TableList(db, 1);
        ASSERT_NE(person, nullptr);
        tableID = person->GetResourceID();
        EXPECT_NE(tableID, projectID);
        EXPECT_EQ(db_GetParamLong(block, db_GetParamTableEntryOffset(block, 1) + kParamEntryOffset_FormList), tableID);
        EXPECT_EQ(block[kParamOffset_FormIDsRepaired], kFormIDsRepaired);
        ASSERT_TRUE(person->AddFormWithLegacyInfo(12, Record("Input"), nullptr));
        ASSERT_TRUE(person->AddFormWithLegacyInfo(13, Record("Output"), nullptr));
        const int32_t output = 13, input = 12;
        ASSERT_TRUE(person->SetDefaultForms(&output, &input));
    }
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetResourceID(), projectID);
    VFormList_resource* person = TableList(db, 1);
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->GetResourceID(), tableID);
    EXPECT_EQ(person->GetCount(), 2);
    EXPECT_EQ(person->GetFormIDFromName(VString("output")), 13);
    EXPECT_EQ(person->GetDefaultInputFormID(), 12);
    EXPECT_EQ(person->GetDefaultOutputFormID(), 13);
    rform stored;
    ASSERT_TRUE(person->GetNthLegacyInfo(1, stored));
    EXPECT_EQ(stored.helpID, 0x01020304);
}

// Editing a stored list: removal keeps the default forms by number (a
// removed default reads as none), names compare without accents, unique
// names count up, a shared list gets its own copy, and positions outside
// the list are refused.
TEST_F(BinaryFormLists, ChangesKeepDefaultsAndNamesAndAreRefusedOutsideTheList)
{
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    VFormList_resource* list = TableList(db, 2);
    ASSERT_NE(list, nullptr);
    for (auto [id, name] : {std::pair{5, "Entrée"}, std::pair{6, "List"}, std::pair{7, "List1"}})
        ASSERT_TRUE(list->AddFormWithLegacyInfo(id, Record(name), nullptr));
    const int32_t output = 6, input = 7;
    ASSERT_TRUE(list->SetDefaultForms(&output, &input));
    ASSERT_TRUE(list->Remove(5, nullptr));
    EXPECT_EQ(list->GetDefaultOutputFormID(), 6);
    EXPECT_EQ(list->GetDefaultInputFormID(), 7);
    ASSERT_TRUE(list->Remove(7, nullptr));
    EXPECT_EQ(list->GetDefaultInputFormID(), 0);
    EXPECT_FALSE(list->Remove(7, nullptr));
    ASSERT_TRUE(list->AddFormWithLegacyInfo(5, Record("Entrée"), nullptr));
    EXPECT_EQ(list->GetFormIDFromName(VString("entree")), 5);
    EXPECT_EQ(list->MakeUniqueName(VString("List")).ToStdString(), "List1");
    EXPECT_TRUE(list->MakeUniqueName(VString()).IsEmpty());
    EXPECT_FALSE(list->Repair_SetNthFormName(0, VString("x")));
    EXPECT_FALSE(list->Repair_SetNthFormResourceID(list->GetCount() + 1, 9));
    ASSERT_TRUE(list->Repair_SetNthFormMethodID(2, 44));
    EXPECT_EQ(list->GetNthFormID(2), 5);

    const int32_t before = list->GetResourceID();
    int32_t copy = 0;
    ASSERT_TRUE(list->Repair_DuplicatTF8ZWithNewID(copy));
    EXPECT_EQ(list->GetResourceID(), copy);
    EXPECT_NE(copy, before);
    std::unique_ptr<VFormList_resource> old(VFormList_resource::LoadTableFormList(db, nullptr, before));
    ASSERT_TRUE(old);
    ASSERT_TRUE(list->SetFormName(6, VString("Mine"), nullptr));
    EXPECT_EQ(old->GetFormIDFromName(VString("List")), 6);
    EXPECT_EQ(list->GetFormIDFromName(VString("List")), 0);

    // A form added as the default output or input form is that default in
    // the stored list, the other default kept.
    ASSERT_TRUE(list->AddFormWithLegacyInfo(8, Record("Out"), nullptr, true, false));
    ASSERT_TRUE(list->AddFormWithLegacyInfo(9, Record("In"), nullptr, false, true));
    std::unique_ptr<VFormList_resource> stored(VFormList_resource::LoadTableFormList(db, nullptr, copy));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetDefaultOutputFormID(), 8);
    EXPECT_EQ(stored->GetDefaultInputFormID(), 9);
    ASSERT_TRUE(list->AddFormWithLegacyInfo(10, Record("Plain"), nullptr));
    EXPECT_EQ(list->GetDefaultOutputFormID(), 8);
    EXPECT_EQ(list->GetDefaultInputFormID(), 9);

    // A list in memory (no store) refuses changes.
    VFormList_resource memory;
    EXPECT_FALSE(memory.AddFormWithLegacyInfo(1, Record("A"), nullptr));
    EXPECT_EQ(memory.GetCount(), 0);
}

// A list whose write the store refuses (another connection holds the
// write lock of the file the resources live in) answers false and stays as the store has it: the
// record not added, the defaults unchanged.
TEST_F(BinaryFormLists, AListTheStoreRefusesStaysAsItWas)
{
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    VFormList_resource* list = TableList(db, 1);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->AddFormWithLegacyInfo(5, Record("One"), nullptr, true, true));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((fRoot / "Bin.8ZB-resources-data").c_str(), &other), SQLITE_OK);
    const int32_t timeout = CDB8ZManager::Get()->GetBusyTimeOut();
    CDB8ZManager::Get()->SetBusyTimeOut(20);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    erreure = 0;
    EXPECT_FALSE(list->AddFormWithLegacyInfo(6, Record("Two"), nullptr, true, true));
    EXPECT_NE(erreure, 0) << "the store refused the write";
    (void)sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    CDB8ZManager::Get()->SetBusyTimeOut(timeout);
    VErrorContext::Current().Clear();
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetFormIDFromName(VString("Two")), 0);
    EXPECT_EQ(list->GetDefaultOutputFormID(), 5);
    EXPECT_EQ(list->GetDefaultInputFormID(), 5);
    ASSERT_TRUE(list->AddFormWithLegacyInfo(6, Record("Two"), nullptr));
    ASSERT_TRUE(list->Reload());
    EXPECT_EQ(list->GetCount(), 2);
}

// Another writer of the same store (a second store on the same base, as
// the server's copy is for a remote client) adds a form: the list sees it
// once read again; a block read again that no longer holds its count reads
// as an empty list.
TEST_F(BinaryFormLists, AListChangedByAnotherWriterIsReadAgain)
{
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    VFormList_resource* list = TableList(db, 2);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->AddFormWithLegacyInfo(5, Record("One"), nullptr));
    CPseudoResManager manager;
    CPseudoResDB8Z* other = manager.OpenDB8Z(fStructure.Get(), db->GetDB8ZBase(), false);
    ASSERT_NE(other, nullptr);
    auto write = [&](const std::vector<uint8_t>& inBlock) {
        ASSERT_EQ(other->AddResData(inBlock.data(), int32_t(inBlock.size()), kFormListResourceType,
                                    list->GetResourceID(), nullptr, nullptr, true),
                  0);
    };
    std::vector<uint8_t> block(VFormList_resource::kHeaderSize + 2 * VFormList_resource::kRecordSize, 0);
    const int32_t count = 2;
    std::memcpy(block.data(), &count, 4);
    rform first = Record("One"), second = Record("Two");
    first.formID = 5;
    second.formID = 6;
    std::memcpy(block.data() + VFormList_resource::kHeaderSize, &first, sizeof first);
    std::memcpy(block.data() + VFormList_resource::kHeaderSize + VFormList_resource::kRecordSize, &second,
                sizeof second);
    write(block);
    EXPECT_EQ(list->GetCount(), 1) << "the list reads its own block until it is read again";
    ASSERT_TRUE(list->Reload());
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetFormIDFromName(VString("Two")), 6);

    const int32_t tooMany = 40;
    std::memcpy(block.data(), &tooMany, 4);
    write(block);
    EXPECT_FALSE(list->Reload());
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetFormIDFromName(VString("Two")), 0);
    other->Close(false);

    VFormList_resource memory;
    EXPECT_FALSE(memory.Reload()) << "no store to read from";
}

// A list stored in the other byte order reads back with the same numbers;
// converting out and in again gives the bytes back; a count beyond the
// block converts only the records that are there.
TEST(FormListByteOrder, ListsConvertBothWaysAndNeverPastTheBlock)
{
    std::vector<uint8_t> native(VFormList_resource::kHeaderSize + 2 * VFormList_resource::kRecordSize, 0);
    const int32_t header[3] = {2, 1, 2};
    std::memcpy(native.data(), header, sizeof header);
    rform a = Record("A", 0x11223344), b = Record("B", 7);
    a.formID = 0x0A0B0C0D;
    b.breakCount = 3;
    b.formKind = 0x0102;
    std::memcpy(native.data() + 12, &a, sizeof a);
    std::memcpy(native.data() + 12 + 282, &b, sizeof b);

    std::vector<uint8_t> other = native;
    VFormList_resource::ByteSwapResource(other.data(), int32_t(other.size()), false, nullptr);
    EXPECT_EQ(other[3], 2);                   // the count is stored big-endian
    EXPECT_EQ(other[12 + 32], 0x0A);          // so is a form number
    EXPECT_EQ(other[12 + 282 + 236], 0x01);   // and the marker positions
    EXPECT_EQ(other[12 + 282 + 88], 0x02);    // the form kind stays as stored
    VFormList_resource::ByteSwapResource(other.data(), int32_t(other.size()), true, nullptr);
    EXPECT_EQ(other, native);

    // A header claiming 1000 records over a block of one.
    std::vector<uint8_t> lying(VFormList_resource::kHeaderSize + VFormList_resource::kRecordSize, 0);
    const int32_t claim = 1000;
    std::memcpy(lying.data(), &claim, 4);
    std::reverse(lying.begin(), lying.begin() + 4);
    VFormList_resource::ByteSwapResource(lying.data(), int32_t(lying.size()), true, nullptr);
    int32_t count = 0;
    std::memcpy(&count, lying.data(), 4);
    EXPECT_EQ(count, 1000);
}

// The entry of a table that is gone (here an entry beyond the structure's
// tables) hands back its trigger method as a project method and its forms
// to the project list; the entry is cleared and its list resource removed.
TEST_F(BinaryFormLists, FormsAndTriggersOfDeletedTablesComeBackOnce)
{
    int32_t orphanList = 0;
    {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        std::unique_ptr<VFormList_resource> list(VFormList_resource::CreateNewTableFormList(db, nullptr));
        ASSERT_TRUE(list);
        orphanList = list->GetResourceID();
        ASSERT_TRUE(list->AddFormWithLegacyInfo(31, Record("Input"), nullptr));
        auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
        ASSERT_NE(project, nullptr);
        ASSERT_TRUE(project->AddFormWithLegacyInfo(30, Record("___Orphan___Input"), nullptr));
        StParamEdit edit(db);
        std::vector<uint8_t>* block = edit.GetBlock();
        ASSERT_NE(block, nullptr);
        block->resize(kParamHeaderSize + 3 * kParamTableEntrySize, 0);
        const int16_t three = 3;
        std::memcpy(block->data() + kParamOffset_TableCount, &three, 2);
        const size_t entry = db_GetParamTableEntryOffset(*block, 3);
        ASSERT_TRUE(db_SetParamLong(*block, entry + kParamEntryOffset_TriggerMethod, 77));
        ASSERT_TRUE(db_SetParamLong(*block, entry + kParamEntryOffset_FormList, orphanList));
        ASSERT_TRUE(edit.Flush(true));
    }
    for (int pass = 0; pass < 2; ++pass) {
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        VMethodList* methods = db->GetProjectMethodList();
        ASSERT_NE(methods, nullptr);
        EXPECT_EQ(methods->GetMethodIDFromName(VString("___Orphan___Trigger")), 77);
        EXPECT_EQ(methods->GetCount(), 1);
        auto* project = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project->GetFormIDFromName(VString("___Orphan___Input_1")), 31);
        EXPECT_EQ(project->GetCount(), 2);
        const std::vector<uint8_t>& block = db->GetParamBlock();
        const size_t entry = db_GetParamTableEntryOffset(block, 3);
        EXPECT_EQ(db_GetParamLong(block, entry + kParamEntryOffset_TriggerMethod), 0);
        EXPECT_EQ(db_GetParamLong(block, entry + kParamEntryOffset_FormList), 0);
        EXPECT_FALSE(db->GetFirstResourceContainer()->FindID(kFormListResourceType, orphanList));
    }
}

// The stored default positions of a list's block (input, output).
std::pair<int32_t, int32_t> StoredDefaults(VFormList_resource* inList)
{
    int16_t error = 0;
    char** block = inList->GetContainer()->GetRes(kFormListResourceType, inList->GetResourceID(), &error);
    int32_t header[3] = {};
    if (block != nullptr)
        std::memcpy(header, *block, sizeof header);
    return {header[1], header[2]};
}

// Removing the default output form leaves its stored position at -1 and no
// default output form, while the input default stays on its form; a name
// in parentheses puts a form in the trash and its plain name takes it out;
// combining appends the other list's records in order and leaves that list
// empty, out of the store and impossible to lock.
TEST_F(BinaryFormLists, DefaultsTrashAndCombinedLists)
{
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    VFormList_resource* person = TableList(db, 1);
    VFormList_resource* place = TableList(db, 2);
    ASSERT_TRUE(person != nullptr && place != nullptr);
    ASSERT_NE(person->GetResourceID(), place->GetResourceID());
    for (auto [id, name] : {std::pair{21, "A"}, std::pair{22, "B"}, std::pair{23, "C"}})
        ASSERT_TRUE(person->AddFormWithLegacyInfo(id, Record(name), nullptr));
    for (auto [id, name] : {std::pair{31, "X"}, std::pair{32, "Y"}, std::pair{33, "Z"}})
        ASSERT_TRUE(place->AddFormWithLegacyInfo(id, Record(name), nullptr));
    const int32_t output = 33, input = 32;
    ASSERT_TRUE(place->SetDefaultForms(&output, &input));
    ASSERT_TRUE(place->Remove(33, nullptr));
    EXPECT_EQ(StoredDefaults(place), std::make_pair(2, -1));
    EXPECT_EQ(place->GetDefaultOutputFormID(), 0);
    EXPECT_EQ(place->GetDefaultInputFormID(), 32);
    ASSERT_TRUE(place->Remove(31, nullptr));
    EXPECT_EQ(StoredDefaults(place), std::make_pair(1, -1));
    EXPECT_EQ(place->GetDefaultInputFormID(), 32);
    ASSERT_TRUE(place->AddFormWithLegacyInfo(31, Record("X"), nullptr));

    ASSERT_TRUE(person->SetFormTrashed(22, VString("(B)"), true, nullptr));
    EXPECT_TRUE(person->IsFormTrashed(22));
    EXPECT_FALSE(person->IsFormTrashed(21));
    ASSERT_TRUE(person->SetFormTrashed(22, VString("B"), false, nullptr));
    EXPECT_FALSE(person->IsFormTrashed(22));
    EXPECT_FALSE(person->SetFormTrashed(99, VString("(B)"), true, nullptr));

    ASSERT_TRUE(place->CombineWithAndDetach(person));
    std::vector<int32_t> ids;
    for (int32_t n = 1; n <= place->GetCount(); ++n)
        ids.push_back(place->GetNthFormID(n));
    EXPECT_EQ(ids, (std::vector<int32_t>{32, 31, 21, 22, 23}));
    EXPECT_EQ(place->GetDefaultInputFormID(), 32);
    EXPECT_EQ(person->GetCount(), 0);
    EXPECT_EQ(person->GetResourceID(), 0);
    EXPECT_EQ(person->GetContainer(), nullptr);
    EXPECT_EQ(person->GetDefaultInputFormID(), 0);
    EXPECT_FALSE(person->AddFormWithLegacyInfo(24, Record("D"), nullptr)) << "an emptied list cannot be locked";
    EXPECT_FALSE(place->CombineWithAndDetach(person));
    EXPECT_EQ(place->GetCount(), 5);
}

// Version-6 lists: int16 header and 270-byte records become the record table
// of today's lists; the version bytes decide the trash and highlight bytes,
// the mark the form kind and help number; a length byte above 31 is cut; a
// count beyond the block is refused and the block left as it was.
TEST(FormListVersion6, BlocksConvertToTodaysRecords)
{
    struct OldRecord {
        const char* name;
        uint8_t nameLength;
        int16_t formID;
        uint16_t mark;
        uint16_t kind;
        uint8_t flags207, hilite208, options209;
    };
    const OldRecord olds[] = {
        {"Input", 5, 12, 13877, 3, 1, 1, 0x81},
        {"Long name", 40, -3, 2004, 9, 0, 7, 0x02},
        {"Plain", 5, 14, 0, 4, 1, 9, 0},
    };
    auto v6 = [&](int16_t inClaimed) {
        std::vector<uint8_t> b(6 + 3 * 270, 0);
        const int16_t header[3] = {inClaimed, 2, 1};
        std::memcpy(b.data(), header, 6);
        for (int n = 0; n < 3; ++n) {
            uint8_t* r = b.data() + 6 + 270 * n;
            const OldRecord& o = olds[n];
            std::memset(r + 1, 'n', 31);
            std::memcpy(r + 1, o.name, std::strlen(o.name));
            r[0] = o.nameLength;
            std::memcpy(r + 32, &o.formID, 2);
            const int16_t method = int16_t(100 + n), group = -2;
            std::memcpy(r + 40, &method, 2);
            std::memcpy(r + 46, &group, 2);
            r[50] = 0xAB;   // the print record, copied
            std::memcpy(r + 192, &o.mark, 2);
            std::memcpy(r + 196, &o.kind, 2);
            const int32_t help = 7000 + n;
            std::memcpy(r + 198, &help, 4);
            r[207] = o.flags207;
            r[208] = o.hilite208;
            r[209] = o.options209;
            const int16_t breaks = 2, line0 = 0x0304;
            std::memcpy(r + 218, &breaks, 2);
            std::memcpy(r + 222, &line0, 2);
            r[268] = 5;
        }
        return b;
    };
    struct Case {
        uint8_t version, subVersion;
        uint8_t trashed[3], hilite[3];
    };
    const Case cases[] = {{15, 15, {0xFF, 0, 0xFF}, {1, 7, 9}}, {14, 14, {0, 0, 0}, {0, 7, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.version));
        std::vector<uint8_t> old = v6(3);
        char** handle = nouvhandle(int32_t(old.size()), 0);
        std::memcpy(*handle, old.data(), old.size());
        ASSERT_EQ(VFormList_resource::ConvertTabFormV6Resource(handle, c.version, c.subVersion), 0);
        ASSERT_EQ(GetHandleSize(handle), 12 + 3 * 282);
        int32_t header[3];
        std::memcpy(header, *handle, 12);
        EXPECT_EQ(header[0], 3);
        EXPECT_EQ(header[1], 2);
        EXPECT_EQ(header[2], 1);
        for (int n = 0; n < 3; ++n) {
            SCOPED_TRACE(n);
            rform r;
            std::memcpy(&r, *handle + 12 + 282 * n, sizeof r);
            EXPECT_EQ(r.name[0], n == 1 ? 31 : 5);
            EXPECT_EQ(r.formID, olds[n].formID);
            EXPECT_EQ(r.methodID, 100 + n);
            EXPECT_EQ(r.codepass, -2);
            EXPECT_EQ(r.printRecord[0], 0xAB);
            EXPECT_EQ(r.formKind, n == 0 ? 3 : 0);   // above 6, or not marked: 0
            EXPECT_EQ(r.helpID, n == 2 ? 0 : 7000 + n);
            EXPECT_EQ(r.trashed, c.trashed[n]);
            EXPECT_EQ(r.hiliteMode, c.hilite[n]);
            EXPECT_EQ(r.showRulers, n == 0 ? 0xFF : 0);
            EXPECT_EQ(r.showMaster, n == 1 ? 0xFF : 0);
            EXPECT_EQ(r.showInheritedForm, n == 0 ? 0xFF : 0);
            EXPECT_EQ(r.breakCount, 2);
            EXPECT_EQ(r.lineArray[0], 0x0304);
            EXPECT_EQ(r.hautenbas, 5);
        }
        effhandle(handle);
    }
    // Counts the block cannot hold, and a block shorter than its header.
    for (const std::vector<uint8_t>& bad : {v6(4), v6(-1), std::vector<uint8_t>(4, 0)}) {
        char** handle = nouvhandle(int32_t(bad.size()), 0);
        std::memcpy(*handle, bad.data(), bad.size());
        EXPECT_EQ(VFormList_resource::ConvertTabFormV6Resource(handle, 15, 15), VFormList_resource::kV6BlockDamaged);
        EXPECT_EQ(std::vector<uint8_t>(*handle, *handle + GetHandleSize(handle)), bad);
        effhandle(handle);
    }
}

}   // namespace
