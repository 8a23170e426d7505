// The shared design-object lists over a real engine structure: the tables
// and fields list built on first request, and following renamed, trashed,
// restored and new tables and fields (item references kept) through the
// structure update; sub-table owners refreshed; the tables-and-forms list
// with its default-form markers and form updates; the icons and field-kind
// pictures from the application's resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "database/V8ZDatabaseAccess.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBStructureNotices.h"
#include "database/VFormList.h"
#include "database/VMethodList.h"
#include "values/context/VMethodInfo.h"
#include "database/dbdefinition.h"
#include "design/explorer/detail/VObjectsLists.h"
#include "forms/records/VFormInfo.h"
#include "methods/GroupMgr.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"
#include "tests/support/ApplicationStrings.h"

namespace ovak {
namespace {

DB8ZFieldDef FieldDef(const char* inName, int16_t inType, int32_t inLength = 0)
{
    DB8ZFieldDef d;
    d.fName = VString(inName);
    d.fType = inType;
    d.fLimitingLength = inLength;
    return d;
}

std::string Str(const VString& inText) { return inText.ToStdString(); }

// A table's forms by ID (the binary kind of list: synchronised by ID).
class TestFormList : public VFormList {
public:
    std::map<int32_t, std::string> fForms;
    V8ZDatabase* fDatabase = nullptr;   // a project's list: synchronised by name
    V8ZDatabase* GetDatabase() const override { return fDatabase; }
    bool GetFormNameFromID(int32_t inID, VString& outName) const override
    {
        auto found = fForms.find(inID);
        if (found == fForms.end()) {
            outName.Clear();
            return false;
        }
        outName = VString(found->second.c_str());
        return true;
    }
    void GetFormInfos(std::vector<VFormInfoMinimal>& outInfos, uint32_t) const override
    {
        for (const auto& [id, name] : fForms)
            outInfos.emplace_back(VString(name.c_str()), id, int16_t(0));
    }
    // The form method numbers of a binary database's forms, by form.
    std::map<int32_t, int32_t> fMethods;
    VFormInfo* RetainFormInfo(int32_t inID) const override
    {
        if (fForms.count(inID) == 0)
            return nullptr;
        rform record{};
        record.formID = inID;
        record.methodID = fMethods.count(inID) != 0 ? fMethods.at(inID) : 0;
        return new VFormInfo(this, nullptr, record, nullptr);
    }
};

// Project methods by ID with their REST exposure.
class ListMethod : public VMethodInfo {
public:
    ListMethod(int32_t inID, const char* inName) : fID(inID), fName(inName) {}
    void GetName(VString& outName) const override { outName = VString(fName.c_str()); }
    bool IsVisible(bool) const override { return !fTrashed; }
    bool Is8ZActionAllowed() const override { return false; }
    int32_t GetID() const override { return fID; }
    bool IsTrashed() const override { return fTrashed; }
    uint8_t GetRESTMode() const override { return fRESTTable != 0 ? eMethodREST_Table : eMethodREST_None; }
    int16_t GetRESTTable() const override { return fRESTTable; }
    int32_t fID;
    std::string fName;
    bool fTrashed = false;
    int16_t fRESTTable = 0;
};

class ListMethods : public VMethodList {
public:
    ListMethods() : VMethodList(nullptr, false) {}
    ~ListMethods() override
    {
        for (auto& [id, info] : fInfos)
            info->Release();
    }
    ListMethod* Add(int32_t inID, const char* inName, int16_t inRESTTable = 0)
    {
        auto* info = new ListMethod(inID, inName);
        info->fRESTTable = inRESTTable;
        fInfos[inID] = info;
        return info;
    }
    VMethodInfo* RetainMethodInfo(int32_t inID) const override
    {
        auto it = fInfos.find(inID);
        return it == fInfos.end() ? nullptr : RetainRefCountable(static_cast<VMethodInfo*>(it->second));
    }
    VMethodInfo* RetainMethodInfo(const VString&) const override { return nullptr; }
    void GetRESTMethods(int16_t inTable, std::vector<VMethodInfo*>& outInfos) const override
    {
        outInfos.clear();
        for (const auto& [id, info] : fInfos)
            if (info->fRESTTable == inTable && !info->fTrashed)
                outInfos.push_back(RetainRefCountable(static_cast<VMethodInfo*>(info)));
    }
    int32_t GetMethodIDFromName(const VString&) const override { return 0; }
    int32_t GetCount() const override { return fInfos.empty() ? 0 : fInfos.rbegin()->first; }
    bool Remove(int32_t, V8ZUserLock*) override { return false; }
    bool GetMethodName(int32_t, VString&) const override { return false; }
    bool SetMethodName(int32_t, const VString&, V8ZUserLock*) override { return false; }
    bool AddMethod(int32_t, const VString&, VJSONObject*, V8ZUserLock*) override { return false; }
    bool SetMethodAttributes(int32_t, VJSONObject*, V8ZUserLock*) override { return false; }
    bool SetMethodTrashed(int32_t, const VString&, bool, V8ZUserLock*) override { return false; }
    void GetCompilerMethods(std::vector<int32_t>&) const override {}
    bool ApplyFlagsToAllMethodsStartingWith(int32_t, bool, const VString&, std::vector<int32_t>*) override
    {
        return false;
    }
    bool HasAtLeastOneExportedMethod() const override { return false; }
    void GetRemoteMethods(std::vector<int32_t>&) const override {}
    bool ClearRESTForTable(int16_t) override { return false; }
    void _Save() override {}
    VMethodInfo* RetainNthMethodInfo(int32_t inN) const override { return RetainMethodInfo(inN); }
    VMethodInfo* RetainExportedMethodInfo(int32_t&) const override { return nullptr; }

    std::map<int32_t, ListMethod*> fInfos;
};

// Clients(1): Name, Code, Notes. Invoices(2): Number, Lines (sub-table).
// Lines(3): Link (the sub-table link), Qty.
class SharedListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sharedlistsXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
        VError err = VE_OK;
        fBase = AdoptRef(CDB8ZManager::Get()->CreateBase(VString((fDir + "/s.8zb").c_str()), nullptr, err));
        ASSERT_TRUE(fBase) << err;
        ASSERT_EQ(fBase->CreateDataFile(VString((fDir + "/d.8zd").c_str())), VE_OK);
        fClients = Make("Clients",
                        {FieldDef("Name", DB8Z_String, 40), FieldDef("Code", DB8Z_Long), FieldDef("Notes", DB8Z_Text)});
        fInvoices = Make("Invoices", {FieldDef("Number", DB8Z_Long), FieldDef("Lines", DB8Z_SubTable)});
        fLines = Make("Lines", {FieldDef("Link", DB8Z_SubTableKey), FieldDef("Qty", DB8Z_Long)});
        VRefPtr<CDB8ZRelation> link =
            AdoptRef(fBase->CreateRelation(fLines->GetField(1), fInvoices->GetField(2), VString(), VString(), err));
        ASSERT_TRUE(link) << err;
        fContext = AdoptRef(fBase->NewContext());
        fDatabase = AdoptRef(new V8ZDatabase_engine(fBase.Get(), true));
        ASSERT_TRUE(fDatabase->_Init_CritHandles());
        db_SetHostDatabase(fDatabase.Get());
        const VFilePath resources(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()));
        fLists = VObjectsLists::Create(fDatabase.Get(), nullptr, resources);
    }

    void TearDown() override
    {
        VObjectsLists::Destroy();
        db_SetHostDatabase(nullptr);
        fDatabase = nullptr;
        fContext = nullptr;
        fClients = fInvoices = fLines = nullptr;
        if (fBase)
            fBase->Close();
        fBase = nullptr;
        VErrorContext::Current().Clear();
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }

    VRefPtr<CDB8ZTable> Make(const char* inName, const std::vector<DB8ZFieldDef>& inFields)
    {
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> table = AdoptRef(fBase->CreateTable(VString(inName), inFields, err));
        EXPECT_TRUE(table) << err;
        return table;
    }

    // What a remote client does when the server's structure changed.
    void ApplyStructureChange()
    {
        bool changed = false;
        fDatabase->SynchronizeFromDB8ZStructure(false, &changed);
        fLists->UpdateFieldInList(nullptr);
    }

    static const VTreeItem* Child(const VTree* inList, const char* inText)
    {
        if (inList == nullptr)
            return nullptr;
        for (const VTreeItem& item : inList->GetItems())
            if (Str(item.GetText()) == inText)
                return &item;
        return nullptr;
    }

    static std::string Texts(const VTree* inList)
    {
        std::string out;
        if (inList == nullptr)
            return "<none>";
        for (const VTreeItem& item : inList->GetItems())
            out += (out.empty() ? "" : " ") + Str(item.GetText());
        return out;
    }

    ApplicationStrings fStrings;
    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZBaseContext> fContext;
    VRefPtr<CDB8ZTable> fClients, fInvoices, fLines;
    VRefPtr<V8ZDatabase_engine> fDatabase;
    VObjectsLists* fLists = nullptr;
};

TEST_F(SharedListsTest, TablesAndFieldsListIsBuiltOnFirstRequest)
{
    SharedTree* shared = fLists->GetSharedTree(kObjectsList_TablesFields);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetUseCount(), 0);
    EXPECT_FALSE(shared->GetTree()->HasChildren());
    // A full rebuild of an unused list does nothing.
    fLists->ReBuildListe(shared);
    EXPECT_FALSE(shared->GetTree()->HasChildren());
    EXPECT_EQ(shared->GetChangeCounter(), 0);

    VRefPtr<VTree> tree = AdoptRef(fLists->GetTablesFieldsTree());
    EXPECT_EQ(shared->GetUseCount(), 1);
    EXPECT_EQ(Texts(tree.Get()), "Clients Invoices Lines");
    const VTreeItem* clients = Child(tree.Get(), "Clients");
    ASSERT_NE(clients, nullptr);
    EXPECT_EQ(clients->GetPictureIcon(), objicon::kTable);
    EXPECT_TRUE(clients->fEditable);
    EXPECT_EQ(clients->GetObject(), fDatabase->GetCritHandle(1));
    EXPECT_EQ(Texts(clients->GetChildren()), "Code Name Notes");
    EXPECT_EQ(clients->GetChildren(), fLists->GetTableFieldsTree(1));
    const VTreeItem* code = Child(clients->GetChildren(), "Code");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(VTreeCustomData::GetCustomDataX(code), 2);
    EXPECT_EQ(code->GetObject(), fDatabase->GetCritHandle(1));
    // Field items carry the picture of their kind and no icon number.
    EXPECT_EQ(code->GetPictureIcon(), 0);
    ASSERT_NE(code->GetIconPicture(), nullptr);
    EXPECT_FALSE(code->GetIconPicture()->IsPictEmpty());

    // The sub-table field holds the sub-table's mirror and its fields.
    const VTreeItem* invoices = Child(tree.Get(), "Invoices");
    ASSERT_NE(invoices, nullptr);
    const VTreeItem* lines = Child(invoices->GetChildren(), "Lines");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(VTreeCustomData::GetCustomDataX(lines), 0);
    EXPECT_EQ(lines->GetObject(), fDatabase->GetCritHandle(2)->GetSubTable(2));
    EXPECT_EQ(Texts(lines->GetChildren()), "Link Qty");

    // Item references are unique across tables and fields.
    std::set<int32_t> refs;
    for (const VTreeItem& table : tree->GetItems()) {
        EXPECT_TRUE(refs.insert(table.GetTreeItemRef()).second);
        for (const VTreeItem& field : table.GetChildren()->GetItems())
            EXPECT_TRUE(refs.insert(field.GetTreeItemRef()).second) << Str(field.GetText());
    }
    // Asking again only counts the user.
    VRefPtr<VTree> again = AdoptRef(fLists->GetTablesFieldsTree());
    EXPECT_EQ(again.Get(), tree.Get());
    EXPECT_EQ(shared->GetUseCount(), 2);
}

TEST_F(SharedListsTest, StructureUpdateFollowsRenamedTrashedRestoredAndNewTables)
{
    VRefPtr<VTree> tree = AdoptRef(fLists->GetTablesFieldsTree());
    const int32_t clientsRef = Child(tree.Get(), "Clients")->GetTreeItemRef();
    const int32_t nameRef = Child(Child(tree.Get(), "Clients")->GetChildren(), "Name")->GetTreeItemRef();
    SharedTree* shared = fLists->GetSharedTree(kObjectsList_TablesFields);

    // Renamed table and field keep their items.
    ASSERT_EQ(fClients->SetName(VString("Customers"), fContext.Get()), VE_OK);
    ASSERT_EQ(fClients->GetField(1)->SetName(VString("FullName"), fContext.Get()), VE_OK);
    ApplyStructureChange();
    EXPECT_EQ(Texts(tree.Get()), "Customers Invoices Lines");
    const VTreeItem* customers = Child(tree.Get(), "Customers");
    ASSERT_NE(customers, nullptr);
    EXPECT_EQ(customers->GetTreeItemRef(), clientsRef);
    const VTreeItem* fullName = Child(customers->GetChildren(), "FullName");
    ASSERT_NE(fullName, nullptr);
    EXPECT_EQ(fullName->GetTreeItemRef(), nameRef);

    // The same structure stamp again changes nothing.
    const int32_t changes = shared->GetChangeCounter();
    fLists->UpdateFieldInList(nullptr);
    fLists->UpdateFieldInList(nullptr);
    EXPECT_EQ(shared->GetChangeCounter(), changes);

    // A new field and a new table.
    VError err = VE_OK;
    ASSERT_NE(AdoptRef(fClients->AddField(FieldDef("Email", DB8Z_String, 80), err)).Get(), nullptr)
        << err;   // retained for the caller
    VRefPtr<CDB8ZTable> notes = Make("Memos", {FieldDef("Text", DB8Z_Text)});
    ApplyStructureChange();
    EXPECT_EQ(Texts(tree.Get()), "Customers Invoices Lines Memos");
    EXPECT_EQ(Texts(Child(tree.Get(), "Customers")->GetChildren()), "Code Email FullName Notes");
    EXPECT_EQ(Child(tree.Get(), "Customers")->GetTreeItemRef(), clientsRef);

    // Trashed: gone from every table list; restored: back with a new item.
    VObjectsLists* lists = fLists;
    lists->UseList(kObjectsList_TablesForms);
    ASSERT_TRUE(fDatabase->GetCritHandle(1)->SetTrashedFlag(true, fContext.Get()));
    ApplyStructureChange();
    EXPECT_EQ(Texts(tree.Get()), "Invoices Lines Memos");
    for (int32_t kind : {kObjectsList_TablesForms, kObjectsList_TablesFormsMethods, kObjectsList_Triggers})
        EXPECT_EQ(Child(fLists->GetSharedTree(kind)->GetTree(), "Customers"), nullptr) << kind;
    ASSERT_TRUE(fDatabase->GetCritHandle(1)->SetTrashedFlag(false, fContext.Get()));
    ApplyStructureChange();
    ASSERT_NE(Child(tree.Get(), "Customers"), nullptr);
    EXPECT_NE(Child(tree.Get(), "Customers")->GetTreeItemRef(), clientsRef);
    for (int32_t kind : {kObjectsList_TablesForms, kObjectsList_TablesFormsMethods, kObjectsList_Triggers})
        EXPECT_NE(Child(fLists->GetSharedTree(kind)->GetTree(), "Customers"), nullptr) << kind;
    EXPECT_EQ(Child(fLists->GetSharedTree(kObjectsList_TablesFormsMethods)->GetTree(), "Memos")->GetPictureIcon(),
              objicon::kTableInMethods);
    EXPECT_FALSE(Child(fLists->GetSharedTree(kObjectsList_Triggers)->GetTree(), "Memos")->fEditable);

    // A full rebuild renumbers from 1.
    fLists->ReBuildListe(shared);
    int32_t lowest = INT32_MAX;
    for (const VTreeItem& item : tree->GetItems())
        lowest = std::min(lowest, item.GetTreeItemRef());
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(Texts(tree.Get()), "Customers Invoices Lines Memos");
}

TEST_F(SharedListsTest, SubTableGainingAFieldRefreshesItsOwner)
{
    VRefPtr<VTree> tree = AdoptRef(fLists->GetTablesFieldsTree());
    VError err = VE_OK;
    ASSERT_NE(AdoptRef(fLines->AddField(FieldDef("Price", DB8Z_Real), err)).Get(), nullptr)
        << err;   // retained for the caller
    ApplyStructureChange();
    const VTreeItem* invoices = Child(tree.Get(), "Invoices");
    ASSERT_NE(invoices, nullptr);
    EXPECT_EQ(Texts(Child(invoices->GetChildren(), "Lines")->GetChildren()), "Link Price Qty");
    EXPECT_EQ(Texts(Child(tree.Get(), "Lines")->GetChildren()), "Link Price Qty");
}

TEST_F(SharedListsTest, FormsOfATableWithMarkersFollowFormUpdates)
{
    auto* forms = new TestFormList();
    forms->fForms = {{5, "Entry"}, {7, "List"}, {9, "Both"}, {11, "Other"}};
    VDB8ZTableProxy* clients = fDatabase->GetCritHandle(1);
    clients->_SetFormList(forms);
    const VString output("List"), input("Entry");
    ASSERT_TRUE(SetTableDefaultFormNames(clients, &output, &input));

    SharedTree* shared = fLists->GetSharedTree(kObjectsList_TablesForms);
    shared->IncrementUseCount();
    fLists->ReBuildListe(shared);
    const VTreeItem* table = Child(shared->GetTree(), "Clients");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Texts(table->GetChildren()), "Both Entry List Other");
    const VTreeItem* list = Child(table->GetChildren(), "List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetPictureIcon(), objicon::kForm);
    EXPECT_EQ(VTreeCustomData::GetCustomDataX(list), 7);
    EXPECT_EQ(Str(objlist::GetItemAdditionalText(list)), "O");
    EXPECT_EQ(Str(objlist::GetItemAdditionalText(Child(table->GetChildren(), "Entry"))), "I");
    EXPECT_EQ(Str(objlist::GetItemAdditionalText(Child(table->GetChildren(), "Other"))), "");
    // The sub-table field of Invoices shows under its table.
    const VTreeItem* lines = Child(Child(shared->GetTree(), "Invoices")->GetChildren(), "Lines");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->GetPictureIcon(), objicon::kSubTable);
    EXPECT_EQ(VTreeCustomData::GetCustomDataX(lines), -2);

    // Renamed, then deleted: the item follows and then goes.
    const int32_t otherRef = Child(table->GetChildren(), "Other")->GetTreeItemRef();
    forms->fForms[11] = "Report";
    fLists->UpdateFormInList(clients, 11);
    table = Child(shared->GetTree(), "Clients");
    ASSERT_NE(Child(table->GetChildren(), "Report"), nullptr);
    EXPECT_EQ(Child(table->GetChildren(), "Report")->GetTreeItemRef(), otherRef);
    forms->fForms.erase(11);
    fLists->UpdateFormInList(clients, 11);
    table = Child(shared->GetTree(), "Clients");
    EXPECT_EQ(Texts(table->GetChildren()), "Both Entry List");
    // A form made meanwhile comes in with the next update of its table.
    forms->fForms[12] = "Added";
    fLists->UpdateFormInList(clients, 12);
    EXPECT_EQ(Texts(Child(shared->GetTree(), "Clients")->GetChildren()), "Added Both Entry List");
}

TEST_F(SharedListsTest, BothDefaultsShowOneMarker)
{
    auto* forms = new TestFormList();
    forms->fForms = {{1, "Main"}};
    VDB8ZTableProxy* clients = fDatabase->GetCritHandle(1);
    clients->_SetFormList(forms);
    const VString main("main");   // compared without regard to case
    ASSERT_TRUE(SetTableDefaultFormNames(clients, &main, &main));
    EXPECT_EQ(Str(VObjectsLists::GetFormTreeItemSuffix(clients, VString("Main"), false)), "B");
    // The project forms compare code unit by code unit.
    EXPECT_EQ(Str(VObjectsLists::GetFormTreeItemSuffix(clients, VString("Main"), true)), "");
    EXPECT_EQ(Str(VObjectsLists::GetFormTreeItemSuffix(nullptr, VString("Main"), false)), "");
}

TEST_F(SharedListsTest, MethodsAndRESTListsFollowMethodUpdates)
{
    auto* methods = new ListMethods();
    methods->Add(1, "Zulu");
    methods->Add(2, "Alpha", 1);
    methods->Add(3, "Mike");
    fDatabase->SetProjectMethodList(methods);
    SharedTree* shared = fLists->GetSharedTree(kObjectsList_Methods);
    shared->IncrementUseCount();
    fLists->ReBuildListe(shared);
    EXPECT_EQ(Texts(shared->GetTree()), "Alpha Mike Zulu");
    const int32_t mikeRef = Child(shared->GetTree(), "Mike")->GetTreeItemRef();
    EXPECT_EQ(Child(shared->GetTree(), "Mike")->GetPictureIcon(), objicon::kMethod);

    SharedTree* rest = fLists->GetSharedTree(kObjectsList_REST);
    rest->IncrementUseCount();
    fLists->ReBuildListe(rest);
    EXPECT_EQ(Texts(rest->GetTree()), "Clients Invoices Lines");
    EXPECT_EQ(Texts(Child(rest->GetTree(), "Clients")->GetChildren()), "Alpha");
    EXPECT_EQ(Child(rest->GetTree(), "Clients")->GetTreeItemRef(), 0);

    // Renamed and moved to another REST table; then unpublished.
    methods->fInfos[2]->fName = "Bravo";
    methods->fInfos[2]->fRESTTable = 2;
    fLists->UpdateProcInList(2);
    EXPECT_EQ(Texts(shared->GetTree()), "Bravo Mike Zulu");
    EXPECT_EQ(Texts(Child(rest->GetTree(), "Clients")->GetChildren()), "");
    EXPECT_EQ(Texts(Child(rest->GetTree(), "Invoices")->GetChildren()), "Bravo");
    methods->fInfos[2]->fRESTTable = 0;
    fLists->UpdateProcInList(2);
    EXPECT_EQ(Texts(Child(rest->GetTree(), "Invoices")->GetChildren()), "");

    // A trashed method goes; a new one comes; the others keep their items.
    methods->fInfos[1]->fTrashed = true;
    methods->Add(4, "Echo");
    fLists->UpdateProcInList(4);
    EXPECT_EQ(Texts(shared->GetTree()), "Bravo Echo Mike");
    EXPECT_EQ(Child(shared->GetTree(), "Mike")->GetTreeItemRef(), mikeRef);
    fDatabase->SetProjectMethodList(nullptr);
}

// The methods page files the forms that have a form method in a folder of
// their own: a project form's row without an object, a table's row (apart
// from a trigger's) over its forms' rows. A form's number may be a
// method's too: the method's row is still found and made.
TEST_F(SharedListsTest, MethodsListFilesTheFormMethodsInAFolderOfTheirOwn)
{
    auto* tableForms = new TestFormList();
    tableForms->fForms = {{5, "Entry"}, {6, "List"}};
    tableForms->fMethods = {{5, 91}};
    fDatabase->GetCritHandle(1)->_SetFormList(tableForms);
    auto* forms = new TestFormList();
    forms->fForms = {{3, "Start"}, {4, "About"}, {7, "Plain"}};
    forms->fMethods = {{3, 90}, {4, 92}};
    fDatabase->SetProjectFormList(forms);
    auto* methods = new ListMethods();
    methods->Add(3, "Mike");
    fDatabase->SetProjectMethodList(methods);
    SharedTree* shared = fLists->GetSharedTree(kObjectsList_Methods);
    shared->IncrementUseCount();
    fLists->ReBuildListe(shared);
    VTree* list = shared->GetTree();
    EXPECT_EQ(Texts(list), "Form Methods Mike");
    const VTreeItem* folder = Child(list, "Form Methods");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->GetPictureIcon(), objicon::kFolder);
    EXPECT_EQ(Texts(folder->GetChildren()), "About Clients Start");
    const VTreeItem* start = Child(folder->GetChildren(), "Start");
    EXPECT_EQ(start->GetObject(), nullptr);
    EXPECT_EQ(start->GetPictureIcon(), objicon::kForm);
    EXPECT_EQ(VTreeCustomData::GetCustomDataX(start), 3);
    const VTreeItem* clients = Child(folder->GetChildren(), "Clients");
    EXPECT_EQ(clients->GetPictureIcon(), objicon::kTableInMethods);
    EXPECT_EQ(Texts(clients->GetChildren()), "Entry");
    EXPECT_EQ(Child(clients->GetChildren(), "Entry")->GetObject(), fDatabase->GetCritHandle(1));

    // A new method numbered as the form About: its own row comes, About's
    // stays a form's.
    methods->Add(4, "Echo");
    fLists->UpdateProcInList(4);
    EXPECT_EQ(Texts(list), "Echo Form Methods Mike");
    EXPECT_EQ(Texts(Child(list, "Form Methods")->GetChildren()), "About Clients Start");

    // Form methods that went leave their rows, and the folder once empty.
    forms->fMethods.clear();
    fLists->UpdateProcInList(0);
    EXPECT_EQ(Texts(Child(list, "Form Methods")->GetChildren()), "Clients");
    tableForms->fMethods.clear();
    fLists->UpdateProcInList(0);
    EXPECT_EQ(Texts(list), "Echo Mike");
    fDatabase->SetProjectMethodList(nullptr);
    fDatabase->SetProjectFormList(nullptr);
}

// A form update brings the methods page's folder of form methods along: a
// form that gets a method (a new form the wizard made with one), a form
// renamed and a form deleted join, rename or leave it without any method
// update. The forms listed are those GetFormsWithMethods gives, project
// forms first.
TEST_F(SharedListsTest, FormUpdatesBringTheFormMethodsFolderAlong)
{
    auto* tableForms = new TestFormList();
    tableForms->fForms = {{5, "Entry"}};
    fDatabase->GetCritHandle(1)->_SetFormList(tableForms);
    auto* forms = new TestFormList();
    forms->fForms = {{3, "Start"}, {4, "About"}};
    forms->fMethods = {{3, 90}};
    fDatabase->SetProjectFormList(forms);
    auto* methods = new ListMethods();
    methods->Add(8, "Mike");
    fDatabase->SetProjectMethodList(methods);
    SharedTree* shared = fLists->GetSharedTree(kObjectsList_Methods);
    shared->IncrementUseCount();
    fLists->ReBuildListe(shared);
    VTree* list = shared->GetTree();
    const auto folder = [&] {
        const VTreeItem* item = Child(list, "Form Methods");
        return item != nullptr ? Texts(item->GetChildren()) : std::string("<none>");
    };
    using Found = std::vector<std::pair<int16_t, int32_t>>;
    EXPECT_EQ(folder(), "Start");
    EXPECT_EQ(fLists->GetFormsWithMethods(), (Found{{0, 3}}));

    tableForms->fForms[6] = "Made";
    tableForms->fMethods[6] = 93;
    fLists->UpdateFormInList(fDatabase->GetCritHandle(1), 0);
    EXPECT_EQ(folder(), "Clients Start");
    EXPECT_EQ(Texts(Child(Child(list, "Form Methods")->GetChildren(), "Clients")->GetChildren()), "Made");
    EXPECT_EQ(fLists->GetFormsWithMethods(), (Found{{0, 3}, {1, 6}}));

    // A form saved as it was leaves the folder's rows as they are.
    const int32_t startRef = Child(Child(list, "Form Methods")->GetChildren(), "Start")->GetTreeItemRef();
    fLists->UpdateFormInList(nullptr, 3);
    fLists->UpdateFormInList(nullptr, 4);
    EXPECT_EQ(Child(Child(list, "Form Methods")->GetChildren(), "Start")->GetTreeItemRef(), startRef);

    forms->fForms[3] = "Welcome";
    fLists->UpdateFormInList(nullptr, 3);
    EXPECT_EQ(folder(), "Clients Welcome");

    forms->fForms.erase(3);
    fLists->UpdateFormInList(nullptr, 3);
    tableForms->fForms.erase(6);
    fLists->UpdateFormInList(fDatabase->GetCritHandle(1), 6);
    EXPECT_EQ(folder(), "<none>");
    EXPECT_EQ(Texts(list), "Mike");
    EXPECT_TRUE(fLists->GetFormsWithMethods().empty());
    fDatabase->SetProjectMethodList(nullptr);
    fDatabase->SetProjectFormList(nullptr);
}

TEST_F(SharedListsTest, ProjectFormsAreSynchronisedByName)
{
    auto* forms = new TestFormList();
    forms->fDatabase = fDatabase.Get();
    forms->fForms = {{21, "Start"}, {22, "About"}};
    fDatabase->SetProjectFormList(forms);
    SharedTree* shared = fLists->GetSharedTree(kObjectsList_ProjectForms);
    shared->IncrementUseCount();
    fLists->ReBuildListe(shared);
    VTree* list = shared->GetTree();
    EXPECT_EQ(Texts(list), "About Start");
    EXPECT_EQ(VTreeCustomData::GetCustomDataX(Child(list, "Start")), 21);
    EXPECT_EQ(Child(list, "Start")->GetObject(), nullptr);
    const int32_t aboutRef = Child(list, "About")->GetTreeItemRef();
    // A renamed project form is another form by name: its item goes and a
    // new one comes; the others keep theirs.
    forms->fForms[21] = "Welcome";
    fLists->UpdateFormInList(nullptr, 21);
    EXPECT_EQ(Texts(list), "About Welcome");
    EXPECT_EQ(Child(list, "About")->GetTreeItemRef(), aboutRef);
    forms->fForms.erase(22);
    fLists->UpdateFormInList(nullptr, 22);
    EXPECT_EQ(Texts(list), "Welcome");
}

// The forms page: the project forms' rows sit at its top level beside the
// tables', follow their forms' updates and a rebuild, and leave the tables'
// rows and their forms alone.
TEST_F(SharedListsTest, FormsPageListsTheProjectFormsBesideTheTables)
{
    auto* tableForms = new TestFormList();
    tableForms->fForms = {{5, "Entry"}};
    fDatabase->GetCritHandle(1)->_SetFormList(tableForms);
    auto* forms = new TestFormList();
    forms->fDatabase = fDatabase.Get();
    forms->fForms = {{21, "Start"}, {22, "About"}};
    fDatabase->SetProjectFormList(forms);
    SharedTree* shared = fLists->GetSharedTree(kObjectsList_TablesForms);
    shared->IncrementUseCount();
    fLists->ReBuildListe(shared);
    VTree* list = shared->GetTree();
    EXPECT_EQ(Texts(list), "About Clients Invoices Lines Start");
    const VTreeItem* start = Child(list, "Start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->GetObject(), nullptr);
    EXPECT_EQ(start->GetPictureIcon(), objicon::kForm);
    EXPECT_EQ(VTreeCustomData::GetCustomDataX(start), 21);
    EXPECT_EQ(Texts(Child(list, "Clients")->GetChildren()), "Entry");
    // A new project form, one renamed and one gone.
    forms->fForms[23] = "Basket";
    fLists->UpdateFormInList(nullptr, 23);
    EXPECT_EQ(Texts(list), "About Basket Clients Invoices Lines Start");
    forms->fForms[21] = "Welcome";
    fLists->UpdateFormInList(nullptr, 21);
    forms->fForms.erase(22);
    fLists->UpdateFormInList(nullptr, 22);
    EXPECT_EQ(Texts(list), "Basket Clients Invoices Lines Welcome");
    // A table's update and a rebuild keep them.
    fLists->UpdateFormInList(fDatabase->GetCritHandle(1), 5);
    fLists->ReBuildListe(shared);
    EXPECT_EQ(Texts(shared->GetTree()), "Basket Clients Invoices Lines Welcome");
    EXPECT_EQ(Texts(Child(shared->GetTree(), "Clients")->GetChildren()), "Entry");
    fDatabase->SetProjectFormList(nullptr);
}

TEST_F(SharedListsTest, IconsAreCachedAndMissingOnesAreEmpty)
{
    std::shared_ptr<const VPicture> table = fLists->GetIconPicture(objicon::kTable);
    ASSERT_TRUE(table);
    EXPECT_FALSE(table->IsPictEmpty());
    EXPECT_EQ(fLists->GetIconPicture(objicon::kTable).get(), table.get());
    std::shared_ptr<const VPicture> missing = fLists->GetIconPicture(99999);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->IsPictEmpty());
    EXPECT_EQ(fLists->GetIconPicture(99999).get(), missing.get());
    VRefPtr<V8ZPictureProxy> proxy = AdoptRef(fLists->CreateIconPictureProxy(objicon::kForm));
    ASSERT_TRUE(proxy);
    EXPECT_GT(proxy->GetWidth(), 0);

    VTreeItem item;
    fLists->SetItemIcon(&item, objicon::kChoiceList);
    EXPECT_EQ(item.GetPictureIcon(), objicon::kChoiceList);
    EXPECT_NE(item.GetIconPicture(), nullptr);
    fLists->SetItemIcon(nullptr, objicon::kChoiceList);

    // Field kinds: one picture per kind of the table, none for others.
    VRefPtr<V8ZPictureProxy> text = AdoptRef(VObjectsLists::CreatePictureProxyIconFromFieldType(0));
    ASSERT_TRUE(text);
    EXPECT_GT(text->GetWidth(), 0);
    EXPECT_EQ(VObjectsLists::CreatePictureProxyIconFromFieldType(5), nullptr);
    VObjectsLists::Destroy();
    EXPECT_EQ(VObjectsLists::Get(), nullptr);
    EXPECT_EQ(VObjectsLists::CreatePictureProxyIconFromFieldType(0), nullptr);
}

TEST_F(SharedListsTest, CatalogueListsAreEmptyWithoutTheirStores)
{
    // No choice lists, menu list or picture library: the builders answer
    // an empty list, and their use count stays.
    for (int32_t kind : {kObjectsList_Enums, kObjectsList_MenuBars, kObjectsList_Pictures}) {
        SharedTree* shared = fLists->GetSharedTree(kind);
        shared->IncrementUseCount();
        fLists->ReBuildListe(shared);
        fLists->ReBuildListe(shared);
        EXPECT_FALSE(shared->GetTree()->HasChildren()) << kind;
        EXPECT_EQ(shared->GetUseCount(), 1) << kind;
        EXPECT_EQ(shared->GetChangeCounter(), 2) << kind;
    }
    EXPECT_EQ(fLists->GetSharedTree(0), nullptr);
    EXPECT_EQ(fLists->GetSharedTree(20), nullptr);
    EXPECT_EQ(fLists->GetSharedTree(8)->GetKind(), 0);
}

// Forms by table number: Invoices has "Entry" (10), Lines "LineEntry" (20)
// and "LineList" (21); the sub-table mirror shares the list of Lines.
class SubFormsDatabase : public V8ZDatabase_engine {
public:
    using V8ZDatabase_engine::V8ZDatabase_engine;
    bool IsRemote() const override { return fRemote; }
    bool fRemote = false;
    VFormList* _CreateTableFormList(VDB8ZTableProxy* inProxy) override
    {
        auto* forms = new TestFormList();
        if (inProxy->GetTableNo() == 2)
            forms->fForms[10] = "Entry";
        else if (inProxy->GetTableNo() == 3)
            forms->fForms = {{20, "LineEntry"}, {21, "LineList"}};
        return forms;
    }
};

TEST_F(SharedListsTest, SubFormsAreFiledWithTheFormsUnderTheirField)
{
    VRefPtr<SubFormsDatabase> database = AdoptRef(new SubFormsDatabase(fBase.Get(), true));
    ASSERT_TRUE(database->_Init_CritHandles());
    VDB8ZTableProxy* invoices = database->GetCritHandle(2);
    VDB8ZTableProxy* lines = invoices->GetSubTable(2);
    ASSERT_NE(lines, nullptr);
    {
        GroupMgr groups(database.Get());
        // Opening lists the forms of the table behind the sub-table as its
        // own forms.
        Object8Z* entry = groups.GetObjFromObjType(eGroupObj_Form, 20);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetObjType(), eGroupObj_Form);
        EXPECT_EQ(Str(entry->GetName()), "[Lines]LineEntry");
        EXPECT_EQ(groups.GetList(eGroupObj_SubForm), groups.GetList(eGroupObj_Form));
        Object8ZGroup* kept = groups.NewGroup(VString("Kept"), false);
        // (Moves answer false here: this database has no groups file.)
        (void)groups.Group(entry, kept, false, false, true);
        ASSERT_EQ(entry->GetParent(), kept);

        // A form of the sub-table not listed yet comes as a subform, named
        // by its field, into the forms target.
        Object8ZGroup* folder = groups.NewGroup(VString("Lines"), false);
        groups.SetTargetGroup(folder, eGroupObj_SubForm);
        EXPECT_EQ(groups.GetTargetGroup(eGroupObj_Form), folder);
        groups.DelForm(21);
        groups.DelTable(2);
        groups.AddTable(2);
        auto* list = dynamic_cast<Object8ZSubForm*>(groups.GetObjFromObjType(eGroupObj_SubForm, 21));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetObjType(), eGroupObj_SubForm);
        EXPECT_EQ(Str(list->GetName()), "[Invoices]Lines'LineList");
        EXPECT_EQ(Str(list->GetTableName()), "[Invoices]Lines");
        EXPECT_EQ(list->GetCritHandle(), lines);
        EXPECT_EQ(list->GetMaster(), invoices);
        EXPECT_EQ(list->GetField(), 2);
        EXPECT_EQ(Str(list->GetFormName()), "LineList");
        EXPECT_EQ(list->GetParent(), folder);
        // The form already listed stays what and where it was.
        EXPECT_EQ(groups.GetObjFromObjType(eGroupObj_Form, 20), entry);
        EXPECT_EQ(entry->GetParent(), kept);
        groups.AddSubForm(invoices, 2, 20, false);
        EXPECT_EQ(groups.GetObjFromObjType(eGroupObj_Form, 20), entry);

        // A group holds subforms in its forms list; asked by kind it names
        // only them.
        (void)groups.Group(groups.GetObjFromObjType(eGroupObj_Form, 10), folder, false, false, true);
        std::vector<VString> names;
        folder->GetMemberNames(eGroupObj_SubForm, names);
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(Str(names[0]), "[Invoices]Lines'LineList");
        folder->GetMemberNames(eGroupObj_Form, names);
        EXPECT_EQ(names.size(), 2u);

        // A field without a sub-table has no subforms.
        groups.AddSubForm(database->GetCritHandle(1), 1, 30, false);
        EXPECT_EQ(groups.GetObjFromObjType(eGroupObj_SubForm, 30), nullptr);
        groups.AddSubForm(nullptr, 2, 31, false);
        EXPECT_EQ(groups.GetObjFromObjType(eGroupObj_SubForm, 31), nullptr);

        // On a remote client a new subform is announced with its target
        // group; another client's notice of one lists it ungrouped.
        database->fRemote = true;
        static std::vector<VStructInfo> sSent;
        sSent.clear();
        VStructInfo::SetSender([](const VStructInfo& inInfo) {
            sSent.push_back(inInfo);
            return true;
        });
        groups.DelForm(21);
        groups.AddSubForm(invoices, 2, 21, true);
        VStructInfo::SetSender(nullptr);
        auto notice = std::find_if(sSent.begin(), sSent.end(),
                                   [](const VStructInfo& inInfo) { return inInfo.fAction == 0x60003; });
        ASSERT_NE(notice, sSent.end());
        EXPECT_EQ(notice->fID, 21);
        EXPECT_EQ(notice->fGroupID, folder->GetID());
        EXPECT_EQ(notice->fTableID, 0);
        GroupMgr other(database.Get());
        other.DelForm(21);
        other.UpdateFromInfoStructFromControllerTask(0x60003, 21, folder->GetID(), 0, 0);
        Object8Z* received = other.GetObjFromObjType(eGroupObj_SubForm, 21);
        ASSERT_NE(received, nullptr);
        EXPECT_EQ(received->GetObjType(), eGroupObj_SubForm);
        EXPECT_EQ(Str(received->GetName()), "[Invoices]Lines'LineList");
        EXPECT_EQ(received->GetParent(), nullptr);
        // A form no sub-table holds is not made up.
        other.UpdateFromInfoStructFromControllerTask(0x60003, 99, 0, 0, 0);
        EXPECT_EQ(other.GetObjFromObjType(eGroupObj_SubForm, 99), nullptr);
        database->fRemote = false;
    }
    VErrorContext::Current().Clear();
}

}   // namespace
}   // namespace ovak
