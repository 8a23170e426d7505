// The Explorer groups and the trash over a real project opened through the
// opening chain (engine structure, method files, form folders) and the
// shipped built-in dialogs: default groups and a start-up groups file;
// moves between groups and into and out of the trash, which rename tables
// in the structure, method files and form folders; restoring onto a taken
// name through the "DaccordTous" dialog; the groups file read back by
// Python's JSON reader and on the next opening; reading files with loops
// and members named twice; export then import into another project; the
// home and trash pages of the Explorer, and the context menu of their
// objects; the methods page's outline read again keeping its open folders,
// its selection and its scroll place.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VMethodList.h"
#include "design/explorer/VExplorer.h"
#include "design/explorer/VExplorerUpdates.h"
#include "platform/gui/VFrame.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "design/explorer/detail/VExplorerListView.h"
#include "design/explorer/detail/VObjectsLists.h"
#include "clientserver/V8ZControllerTask.h"
#include "database/VDBStructureNotices.h"
#include "forms/runtime/VDial8Z.h"
#include "methods/GroupMgr.h"
#include "platform/engine/DB8Z.h"
#include "methods/VCommentManager.h"
#include "methods/VMethodList_resource.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "resources/CPseudoResContainer.h"
#include "resources/CPseudoResDB8Z.h"
#include "methods/V8ZRepository.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "database/dbdefinition.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "tests/support/ApplicationStrings.h"
#include "values/VTree.h"
#include "values/calling/VDialogPresenter.h"

namespace ovak {
namespace {

namespace fs = std::filesystem;

// Answers "DaccordTous" with the scripted buttons, recording each message.
class ConfirmPresenter : public I8ZDialogPresenter {
public:
    ConfirmPresenter() : fPrevious(Current()) { Current() = this; }
    ~ConfirmPresenter() override { Current() = fPrevious; }
    V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const VString&) override { return false; }
    bool OpenWindow(V8ZDialog*) override { return true; }
    bool PlayNextEvent(V8ZDialog* inDialog) override
    {
        VString message;
        (void)inDialog->GetString(VString("mess0"), message);
        fMessages.push_back(inDialog->GetFormName().ToStdString() + ": " + message.ToStdString());
        if (fAnswers.empty()) {
            inDialog->Cancel();
            return true;
        }
        const std::string button = fAnswers.front();
        fAnswers.erase(fAnswers.begin());
        inDialog->DoObjectAction(VString(button.c_str()));
        return true;
    }
    std::vector<std::string> fAnswers;
    std::vector<std::string> fMessages;

private:
    I8ZDialogPresenter* fPrevious;
};

void Write(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath) << inText;
}

class GroupsTrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRoot = fs::temp_directory_path() / ("groups_trash_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        MakeProject("P");
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const char* old = std::getenv(name);
            fSaved.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
        }
        ::setenv("HOME", (fRoot / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (fRoot / "home/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (fRoot / "home/.local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (fRoot / "home/.cache").c_str(), 1);
        VErrorContext::Current().Clear();
        VRefPtr<VFolder> resources =
            AdoptRef(new VFolder(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
        fDialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
        ASSERT_TRUE(fDialogs);
        fPreviousDialogs = gDatabase_dial8z;
        gDatabase_dial8z = fDialogs.Get();
        explorer_Install();
    }
    void TearDown() override
    {
        SetHostDatabase(nullptr);
        gDatabase_dial8z = fPreviousDialogs;
        fDialogs = nullptr;
        VErrorContext::Current().Clear();
        for (const auto& [name, value] : fSaved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        fs::remove_all(fRoot);
    }

    // A project of two tables, three project methods, a project form and
    // two forms of the first table.
    void MakeProject(const std::string& inName)
    {
        const fs::path sources = fRoot / inName / "Project/Sources";
        Write(fRoot / inName / "Project" / (inName + ".8ZProject"), "{}");
        Write(sources / "catalog.8ZCatalog", R"(<?xml version="1.0" encoding="UTF-8"?>
<base name="G" uuid="5A8F3C2E9B104D6A8E7F1C2B3A4D5E70">
	<table name="Customers" id="1">
		<field name="ID" type="4" unique="true" autosequence="true" not_null="true" id="1"/>
		<field name="Name" type="10" limiting_length="80" id="2"/>
		<primary_key field_name="ID"/>
	</table>
	<table name="Invoices" id="2">
		<field name="ID" type="4" unique="true" autosequence="true" not_null="true" id="1"/>
		<primary_key field_name="ID"/>
	</table>
</base>
)");
        for (const char* method : {"alpha", "beta", "gamma"})
            Write(sources / "Methods" / (std::string(method) + ".8zm"), "// " + std::string(method) + "\n");
        const std::string form = R"({"destination": "detailScreen", "pages": [null, {"objects": {}}]})";
        Write(sources / "Forms/Dialog/form.8ZForm", form);
        Write(sources / "TableForms/1/Entry/form.8ZForm", form);
        Write(sources / "TableForms/1/Listing/form.8ZForm", form);
    }

    V8ZDatabase_application* Open(const std::string& inName = "P")
    {
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto structure =
            AdoptRef(new VFile(VFilePath(VString((fRoot / inName / "Project" / (inName + ".8ZProject")).c_str()))));
        auto data = AdoptRef(new VFile(VFilePath(VString((fRoot / inName / "Data/data.8ZD").c_str()))));
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(data.Get(), true);
        V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        EXPECT_NE(db, nullptr);
        return db;
    }
    void Close() { SetHostDatabase(nullptr); }
    fs::path Sources(const std::string& inName = "P") const { return fRoot / inName / "Project/Sources"; }
    fs::path Trash(const std::string& inName = "P") const { return fRoot / inName / "Project/Trash"; }

    static Object8Z* Named(GroupMgr* inGroups, int32_t inKind, const char* inName)
    {
        return inGroups->GetDoublon(inKind, VString(inName));
    }
    // The groups as "name{members}" with members "name" or sub-groups,
    // each level in name order; trashed objects in parentheses already.
    static std::string Describe(const VTree* inTree)
    {
        std::string out;
        for (const VTreeItem& item : inTree->GetItems()) {
            if (!out.empty())
                out += " ";
            out += item.GetText().ToStdString();
            if (item.fSublist != nullptr)
                out += "{" + Describe(item.fSublist) + "}";
        }
        return out;
    }
    // The item of that text at any depth.
    static VTreeItem* Find(VTree* inList, const char* inText)
    {
        for (VTreeItem& item : inList->GetItems()) {
            if (item.GetText().ToStdString() == inText)
                return &item;
            if (item.fSublist != nullptr)
                if (VTreeItem* found = Find(item.fSublist, inText))
                    return found;
        }
        return nullptr;
    }
    static std::string Tree(GroupMgr* inGroups, bool inTrash)
    {
        VRefPtr<VTree> tree = AdoptRef(new VTree());
        if (inTrash)
            inGroups->UpdateTrashTree(tree.Get());
        else
            inGroups->UpdateGroupesTree(tree.Get());
        return Describe(tree.Get());
    }
    // What Python's JSON reader reads in the groups file: each group with
    // its keys, or the reader's error.
    std::string GroupsFile(const std::string& inName = "P") const
    {
        const std::string command =
            "python3 -m json.tool '" + (Sources(inName) / "folders.json").string() +
            "' >/dev/null && python3 -c \"import json,sys; d=json.load(open(sys.argv[1])); "
            "print(' '.join(k+'='+','.join(kk+':'+'+'.join(v[kk]) for kk in v) for k,v in d.items()))\" '" +
            (Sources(inName) / "folders.json").string() + "' 2>&1";
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[1024];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
                out.append(buffer, n);
            (void)::pclose(pipe);
        }
        if (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

    ApplicationStrings fStrings;
    fs::path fRoot;
    std::vector<std::pair<std::string, std::optional<std::string>>> fSaved;
    VRefPtr<V8ZDatabase_dial8z> fDialogs;
    V8ZDatabase_dial8z* fPreviousDialogs = nullptr;
};

// A database being created gets the default groups with every object filed,
// or the groups of the start-up groups file; one that has groups keeps them.
TEST_F(GroupsTrashTest, NewDatabaseGetsTheDefaultGroupsOrThoseOfTheGroupsFile)
{
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    GroupMgr* groups = GroupMgr::InitGroupMgr(db, true, nullptr);
    ASSERT_EQ(groups, GroupMgr::GetGroupManager(db));
    EXPECT_EQ(Tree(groups, false), "Design objects{Forms{[Customers]Entry [Customers]Listing Dialog} "
                                   "Methods{alpha beta gamma} Tables{Customers Invoices}}");
    EXPECT_EQ(GroupsFile(), "Design objects=groups:Forms+Methods+Tables "
                            "Forms=forms:[Customers]Entry+[Customers]Listing+Dialog Methods=methods:alpha+beta+gamma "
                            "Tables=tables:Customers+Invoices trash=");
    // Made again while creating, it keeps the groups it read.
    groups = GroupMgr::InitGroupMgr(db, true, nullptr);
    EXPECT_EQ(groups->GetGroups().size(), 4u);

    fs::remove(Sources() / "folders.json");
    Write(fRoot / "groups.json", R"({"folders": ["A", "B", "C"], "groups": {"A": ["B"], "B": ["C", "A"]}})");
    VFile file(VFilePath(VString((fRoot / "groups.json").c_str())));
    groups = GroupMgr::InitGroupMgr(db, true, &file);
    // "A" inside "B" would close a loop: it is refused.
    EXPECT_EQ(Tree(groups, false), "Customers Invoices [Customers]Entry [Customers]Listing Dialog alpha beta gamma "
                                   "A{B{C{}}}");
    Close();
}

// Moves between groups and into and out of the trash: the trash renames the
// method file, the form folder and the table in the structure; the next
// opening reads the same tree and trash back.
TEST_F(GroupsTrashTest, ObjectsMoveBetweenGroupsAndIntoAndOutOfTheTrash)
{
    Write(Sources() / "folders.json", R"({"Work": {"methods": ["alpha"], "groups": ["Inner"]}, "Inner": {}})");
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    GroupMgr* groups = GroupMgr::GetGroupManager(db);
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(Tree(groups, false), "Customers Invoices [Customers]Entry [Customers]Listing Dialog beta gamma "
                                   "Work{alpha Inner{}}");
    Object8ZGroup* work = groups->FindGroupByName(VString("Work"));
    Object8ZGroup* inner = groups->FindGroupByName(VString("inner"));
    ASSERT_TRUE(work != nullptr && inner != nullptr);
    // A group never goes into itself or one of its descendants.
    EXPECT_FALSE(work->AllowGroup(inner));
    EXPECT_FALSE(groups->Group(work, inner, true, false, false));
    EXPECT_FALSE(groups->Group(work, work, true, false, false));

    // A language command's manager moves a method: the database's manager
    // reads the groups again.
    {
        GroupMgr command(db);
        ASSERT_TRUE(command.MoveMethod(VString("gamma"), VString("Inner")));
        EXPECT_FALSE(command.MoveMethod(VString("gamma"), VString("Nowhere")));
    }
    groups = GroupMgr::GetGroupManager(db);
    EXPECT_EQ(Tree(groups, false), "Customers Invoices [Customers]Entry [Customers]Listing Dialog beta "
                                   "Work{alpha Inner{gamma}}");
    work = groups->FindGroupByName(VString("Work"));
    inner = groups->FindGroupByName(VString("Inner"));
    ASSERT_TRUE(groups->Group(Named(groups, eGroupObj_Table, "Invoices"), inner, true, false, false));
    ASSERT_TRUE(groups->Group(Named(groups, eGroupObj_Method, "beta"), inner, true, false, false));
    ASSERT_TRUE(groups->MoveToTrash(Named(groups, eGroupObj_Method, "gamma")));
    ASSERT_TRUE(groups->MoveToTrash(Named(groups, eGroupObj_Form, "Dialog")));
    // The table's forms go with it, and its relations go.
    CDB8ZBase* base = db->GetDB8ZBase();
    VError err = VE_OK;
    VRefPtr<CDB8ZTable> invoices = AdoptRef(base->RetainTable(2)), customers = AdoptRef(base->RetainTable(1));
    ASSERT_TRUE(AdoptRef(base->CreateRelation(invoices->GetField(1), customers->GetField(1), VString("customer"),
                                              VString("invoices"), err)));
    ASSERT_EQ(base->CountRelations(), 1);
    ASSERT_TRUE(groups->MoveToTrash(Named(groups, eGroupObj_Table, "Customers")));
    EXPECT_EQ(Tree(groups, true), "(Customers) (Dialog) [(Customers)](Entry) [(Customers)](Listing) (gamma)");
    EXPECT_TRUE(fs::exists(Trash() / "Methods/(gamma).8zm"));
    EXPECT_FALSE(fs::exists(Sources() / "Methods/gamma.8zm"));
    EXPECT_TRUE(fs::exists(Trash() / "Forms/(Dialog)/form.8ZForm"));
    EXPECT_TRUE(fs::exists(Trash() / "TableForms/1/(Entry)/form.8ZForm"));
    EXPECT_EQ(db->FindTableNoByName(VString("(Customers)")), 1);
    EXPECT_TRUE(db->GetCritHandle(1)->IsTrashed());
    EXPECT_EQ(base->CountRelations(), 0);
    // Nothing in the trash can be trashed again, nor the trash itself.
    EXPECT_FALSE(groups->Group(groups->GetTrash(), work, true, false, false));
    EXPECT_EQ(GroupsFile(), "Inner=tables:Invoices,methods:beta Work=groups:Inner,methods:alpha "
                            "trash=tables:(Customers)");
    Close();

    db = Open();
    ASSERT_NE(db, nullptr);
    groups = GroupMgr::GetGroupManager(db);
    EXPECT_EQ(Tree(groups, false), "Work{alpha Inner{Invoices beta}}");
    EXPECT_EQ(Tree(groups, true), "(Customers) (Dialog) [(Customers)](Entry) [(Customers)](Listing) (gamma)");
    // Restoring into a group gives the names back.
    work = groups->FindGroupByName(VString("Work"));
    ASSERT_TRUE(groups->RestoreFromTrash(Named(groups, eGroupObj_Table, "(Customers)"), work));
    ASSERT_TRUE(groups->RestoreFromTrash(Named(groups, eGroupObj_Method, "(gamma)"), nullptr));
    EXPECT_EQ(db->FindTableNoByName(VString("Customers")), 1);
    EXPECT_FALSE(db->GetCritHandle(1)->IsTrashed());
    EXPECT_TRUE(fs::exists(Sources() / "Methods/gamma.8zm"));
    EXPECT_EQ(Tree(groups, false), "gamma Work{Customers alpha Inner{Invoices beta}}");
    EXPECT_EQ(Tree(groups, true), "(Dialog) [Customers](Entry) [Customers](Listing)");
    Close();
}

// Restoring onto a name taken meanwhile asks the developer: "bOK" replaces
// the other method, "bCancel" and "bNoForAll" leave it in the trash (after
// "bNoForAll" the batch leaves the others without asking), and after
// "bYesForAll" the batch goes on without asking. A table restored
// onto a taken name gets the first free one with the developer's agreement.
TEST_F(GroupsTrashTest, RestoringOntoATakenNameAsksTheDeveloper)
{
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    GroupMgr* groups = GroupMgr::GetGroupManager(db);
    for (const char* method : {"alpha", "beta", "gamma"})
        ASSERT_TRUE(groups->MoveToTrash(Named(groups, eGroupObj_Method, method)));
    // The same names again, outside the trash.
    VMethodList* list = db->GetProjectMethodList();
    auto* files = dynamic_cast<V8ZRepository_file*>(db->GetRepository());
    ASSERT_NE(files, nullptr);
    for (const char* method : {"alpha", "beta", "gamma"}) {
        int32_t id = 0;
        ASSERT_EQ(files->CreateProjectMethod(VString(method), id), 0) << method;
        VRefPtr<VJSONObject> attributes = AdoptRef(new VJSONObject);
        ASSERT_TRUE(list->AddMethod(id, VString(method), attributes.Get(), nullptr)) << method;
        groups->AddMethod(id, false);
    }
    ConfirmPresenter presenter;
    presenter.fAnswers = {"bCancel", "bNoForAll"};
    EXPECT_FALSE(groups->RestoreFromTrash(Named(groups, eGroupObj_Method, "(alpha)"), nullptr));
    EXPECT_FALSE(groups->RestoreFromTrash(Named(groups, eGroupObj_Method, "(beta)"), nullptr));
    EXPECT_TRUE(groups->IsNoForAll());
    // Remembered for the rest of the batch: no question, gamma stays.
    EXPECT_FALSE(groups->UnGroup(Named(groups, eGroupObj_Method, "(gamma)"), true, false));
    ASSERT_EQ(presenter.fMessages.size(), 2u);
    EXPECT_EQ(presenter.fMessages[0],
              "DaccordTous: A Method named \"alpha\" already exists. Replace it with the one from the trash?");
    EXPECT_EQ(Tree(groups, true), "(alpha) (beta) (gamma)");

    presenter.fAnswers = {"bYesForAll"};
    groups->ClearRememberedAnswers();
    ASSERT_TRUE(groups->Group(Named(groups, eGroupObj_Method, "(alpha)"), groups->NewGroup(VString("Back"), false),
                              false, false, false))
        << ::testing::PrintToString(presenter.fMessages);
    // Remembered for the rest of the batch: no question.
    EXPECT_TRUE(groups->UnGroup(Named(groups, eGroupObj_Method, "(beta)"), true, false));
    EXPECT_EQ(presenter.fMessages.size(), 3u);
    EXPECT_EQ(Tree(groups, true), "(gamma)");
    EXPECT_EQ(fs::exists(Sources() / "Methods/alpha.8zm"), true);
    std::ifstream restored(Sources() / "Methods/alpha.8zm");
    std::string code((std::istreambuf_iterator<char>(restored)), std::istreambuf_iterator<char>());
    EXPECT_EQ(code.rfind("// alpha", 0), 0u) << code;

    // A table: (Customers) restored while "Customers" exists becomes
    // Customers_1 when the developer agrees.
    ASSERT_TRUE(groups->MoveToTrash(Named(groups, eGroupObj_Table, "Customers")));
    ASSERT_TRUE(groups->MoveToTrash(Named(groups, eGroupObj_Table, "Invoices")));
    VRefPtr<CDB8ZTable> engine = AdoptRef(db->GetCritHandle(2)->RetainDB8ZTable());
    ASSERT_EQ(engine->SetName(VString("Customers"), nullptr), VE_OK);
    ASSERT_EQ(groups->GetDoublon(eGroupObj_Table, VString("Customers")), groups->GetObjFromObjType(eGroupObj_Table, 2));
    presenter.fAnswers = {"bCancel", "bOK"};
    groups->ClearRememberedAnswers();
    EXPECT_FALSE(groups->RestoreFromTrash(groups->GetObjFromObjType(eGroupObj_Table, 1), nullptr));
    EXPECT_EQ(db->FindTableNoByName(VString("(Customers)")), 1);
    EXPECT_TRUE(groups->RestoreFromTrash(groups->GetObjFromObjType(eGroupObj_Table, 1), nullptr));
    EXPECT_EQ(db->FindTableNoByName(VString("Customers_1")), 1);
    EXPECT_EQ(
        presenter.fMessages.back(),
        "DaccordTous: A Table named \"Customers\" already exists: the restored one will be named \"Customers_1\".");
    Close();
}

// A reload asked while the database's manager is busy with a move (here by
// the developer's answer, as a notice of a deleted form would in the
// Design process) waits for the move to end: nothing it works on goes away
// under it.
TEST_F(GroupsTrashTest, AReloadDuringAMoveWaitsForItsEnd)
{
    static V8ZDatabase_application* sDatabase = nullptr;
    sDatabase = Open();
    ASSERT_NE(sDatabase, nullptr);
    GroupMgr* groups = GroupMgr::GetGroupManager(sDatabase);
    ASSERT_TRUE(groups->MoveToTrash(Named(groups, eGroupObj_Method, "alpha")));
    auto* files = dynamic_cast<V8ZRepository_file*>(sDatabase->GetRepository());
    int32_t id = 0;
    ASSERT_EQ(files->CreateProjectMethod(VString("alpha"), id), 0);
    VRefPtr<VJSONObject> attributes = AdoptRef(new VJSONObject);
    ASSERT_TRUE(sDatabase->GetProjectMethodList()->AddMethod(id, VString("alpha"), attributes.Get(), nullptr));
    groups->AddMethod(id, false);
    GroupMgr::SetConfirmProc([](const VString&) {
        explorer_ReloadGroups(sDatabase);
        return int32_t(GroupMgr::kConfirm_OK);
    });
    EXPECT_TRUE(groups->RestoreFromTrash(Named(groups, eGroupObj_Method, "(alpha)"), nullptr));
    explorer_InstallGroups();
    EXPECT_EQ(Tree(groups, true), "");
    EXPECT_EQ(Tree(groups, false), "Customers Invoices [Customers]Entry [Customers]Listing Dialog alpha beta gamma");
    Close();
}

// Trashing a table named T while a table (T) exists gives (T_1); a trashed
// group's members go with it, and restoring the group restores them even
// when its own name is then declined.
TEST_F(GroupsTrashTest, TrashedNamesAndGroupsInTheTrash)
{
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    GroupMgr* groups = GroupMgr::GetGroupManager(db);
    VRefPtr<CDB8ZTable> invoices = AdoptRef(db->GetCritHandle(2)->RetainDB8ZTable());
    ASSERT_EQ(invoices->SetName(VString("(Customers)"), nullptr), VE_OK);
    ASSERT_TRUE(groups->MoveToTrash(Named(groups, eGroupObj_Table, "Customers")));
    EXPECT_EQ(db->FindTableNoByName(VString("(Customers_1)")), 1);

    Object8ZGroup* box = groups->NewGroup(VString("Box"), false);
    ASSERT_TRUE(groups->Group(Named(groups, eGroupObj_Method, "alpha"), box, false, false, false));
    ASSERT_TRUE(groups->MoveToTrash(box));
    EXPECT_EQ(box->GetName().ToStdString(), "(Box)");
    EXPECT_TRUE(fs::exists(Trash() / "Methods/(alpha).8zm"));
    EXPECT_EQ(Tree(groups, true), "(Customers_1) [(Customers_1)](Entry) [(Customers_1)](Listing) (Box){(alpha)}");
    // A trashed group is the trash too: what moves into it is trashed, what
    // moves there from the trash keeps its trashed name.
    ASSERT_TRUE(groups->MoveToTrash(Named(groups, eGroupObj_Method, "gamma")));
    ASSERT_TRUE(groups->Group(Named(groups, eGroupObj_Method, "(gamma)"), box, true, false, false));
    ASSERT_TRUE(groups->Group(Named(groups, eGroupObj_Method, "beta"), box, true, false, false));
    EXPECT_EQ(Tree(groups, true),
              "(Customers_1) [(Customers_1)](Entry) [(Customers_1)](Listing) (Box){(alpha) (beta) (gamma)}");
    EXPECT_TRUE(fs::exists(Trash() / "Methods/(gamma).8zm"));
    EXPECT_TRUE(fs::exists(Trash() / "Methods/(beta).8zm"));
    // Another "Box" meanwhile: declining the new name leaves the group in
    // the trash, its members restored.
    (void)groups->NewGroup(VString("Box"), false);
    ConfirmPresenter presenter;
    presenter.fAnswers = {"bCancel"};
    EXPECT_FALSE(groups->RestoreFromTrash(box, nullptr));
    for (const char* method : {"alpha", "beta", "gamma"})
        EXPECT_TRUE(fs::exists(Sources() / "Methods" / (std::string(method) + ".8zm"))) << method;
    EXPECT_EQ(box->GetName().ToStdString(), "(Box)");
    Close();
}

// Reading keeps each object in the first group naming it and drops any
// sub-group that would close a loop, whatever the file says.
TEST_F(GroupsTrashTest, ReadingRefusesLoopsAndSecondGroups)
{
    struct Case {
        const char* what;
        const char* file;
        const char* tree;
    } cases[] = {
        {"a method and a table in two groups",
         R"({"A": {"methods": ["alpha", "beta"], "tables": ["Invoices"]}, "B": {"methods": ["alpha", "gamma"], "tables": ["Invoices"]}})",
         "A{Invoices alpha beta} B{gamma}"},
        {"a group in itself", R"({"A": {"groups": ["A", "B"]}, "B": {}})", "A{B{}}"},
        {"two groups in each other", R"({"A": {"groups": ["B"]}, "B": {"groups": ["A"]}})", "A{B{}}"},
        {"a loop of three", R"({"A": {"groups": ["B"]}, "B": {"groups": ["C"]}, "C": {"groups": ["A"]}})", "A{B{C{}}}"},
        {"a group with two parents", R"({"A": {"groups": ["C"]}, "B": {"groups": ["C"]}, "C": {}})", "A{C{}} B{}"},
        {"wrong kinds read as absent", R"({"A": {"methods": "alpha", "groups": [1, null]}, "B": 3})", "A{} B{}"},
        {"not an object", R"(["A"])", ""},
        {"not JSON", "{\"A\": ", ""},
    };
    for (const Case& c : cases) {
        Write(Sources() / "folders.json", c.file);
        V8ZDatabase_application* db = Open();
        ASSERT_NE(db, nullptr);
        GroupMgr groups(db);
        // Only the groups: the ungrouped objects come first.
        VRefPtr<VTree> all = AdoptRef(new VTree());
        groups.UpdateGroupesTree(all.Get());
        std::string tree;
        for (const VTreeItem& item : all->GetItems())
            if (static_cast<const Object8Z*>(item.GetObject())->GetObjType() == eGroupObj_Group)
                tree += (tree.empty() ? "" : " ") + item.GetText().ToStdString() + "{" + Describe(item.fSublist) + "}";
        EXPECT_EQ(tree, c.tree) << c.what;
        Close();
    }
}

// The export of one project's group tree imported into another recreates
// the nesting by name; the Explorer's home and trash pages list the groups
// and the trash.
TEST_F(GroupsTrashTest, ExportImportAndTheExplorerPages)
{
    Write(Sources() / "folders.json",
          R"({"Top": {"groups": ["Mid"], "methods": ["alpha"]}, "Mid": {"groups": ["Low"]}, "Low": {}})");
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    VRefPtr<VJSONObject> exported = AdoptRef(GroupMgr::GetGroupManager(db)->ExportGroups());
    ASSERT_TRUE(exported);
    Close();

    MakeProject("Q");
    db = Open("Q");
    ASSERT_NE(db, nullptr);
    GroupMgr* groups = GroupMgr::GetGroupManager(db);
    ASSERT_TRUE(groups->ImportGroups(exported.Get()));
    EXPECT_EQ(GroupsFile("Q"), "Low= Mid=groups:Low Top=groups:Mid trash=");
    ASSERT_TRUE(groups->MoveToTrash(Named(groups, eGroupObj_Method, "beta")));

    ASSERT_TRUE(explorer_OpenWindow(kExplorerPage_Home));
    VExplorer* explorer = VExplorer::Get();
    ASSERT_NE(explorer, nullptr);
    VTree* home = explorer->GetPageList(kExplorerPage_Home);
    EXPECT_EQ(Describe(home), "Customers Invoices [Customers]Entry [Customers]Listing Dialog alpha gamma "
                              "Top{Mid{Low{}}}");
    EXPECT_EQ(Describe(explorer->GetPageList(kExplorerPage_Trash)), "(beta)");
    // A method selected on the home page is a method for the window; a
    // table on the trash page is a table.
    for (VTreeItem& item : home->GetItems())
        if (item.GetText() == VString("alpha"))
            explorer->UserSelected(&item);
    EXPECT_TRUE(IsMethodSelected());
    EXPECT_FALSE(IsTableSelected());
    bool copy = true, paste = true, duplicate = false, clear = false;
    explorer->_CanCopyPaste(copy, paste, duplicate, clear);
    EXPECT_FALSE(copy);   // a project copies nothing
    EXPECT_TRUE(duplicate);
    // A change of the groups shows at once on both pages.
    ASSERT_TRUE(
        groups->RestoreFromTrash(Named(groups, eGroupObj_Method, "(beta)"), groups->FindGroupByName(VString("Low"))));
    EXPECT_EQ(Describe(explorer->GetPageList(kExplorerPage_Trash)), "");
    EXPECT_EQ(Describe(explorer->GetPageList(kExplorerPage_Home)),
              "Customers Invoices [Customers]Entry [Customers]Listing Dialog alpha gamma Top{Mid{Low{beta}}}");

    // A group's summary: its count, then a line per kind it holds, singular
    // for one object.
    Object8ZGroup* low = groups->FindGroupByName(VString("Low"));
    for (const char* form : {"Dialog", "[Customers]Entry"})
        ASSERT_TRUE(groups->Group(Named(groups, eGroupObj_Form, form), low, true, false, false));
    Dial8ZSetLong(explorer->GetDialog(), VString(explo::kExpanded), 1);
    explorer->UserSelected(Find(explorer->GetPageList(kExplorerPage_Home), "Low"));
    EXPECT_EQ(explorer->GetPreviewText().ToStdString(), "Low : 3 Objects\nForms : 2\nMethod : 1");
    EXPECT_FALSE(explorer->GetPreviewPicture().IsPictEmpty());
    // On the trash page the comment of the selected object is shown and
    // closed at once: it is not left open for editing.
    ASSERT_TRUE(groups->MoveToTrash(Named(groups, eGroupObj_Method, "gamma")));
    explorer->SetPage(kExplorerPage_Trash);
    explorer->ChoosePreviewMode(VExplorer::kMode_Comment);
    explorer->UserSelected(Find(explorer->GetPageList(kExplorerPage_Trash), "(gamma)"));
    EXPECT_EQ(Dial8ZGetString(explorer->GetDialog(), VString(explo::kItemVisible)).ToStdString(), "explo_comment");
    EXPECT_EQ(explorer->GetCurrentComment(), nullptr);
    EXPECT_TRUE(IsMethodSelected());
    Close();
}

// A right-click on the home page shows the menu of the selected object's
// kind, set from the object and the project: forms and methods copy and
// paste nothing in a project, a table form shows which default form it is;
// each item does its work: the input and output forms of the table,
// duplication, and moving into the trash and back from the trash page.
TEST_F(GroupsTrashTest, TheHomePageContextMenuDoesEachItemsWork)
{
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    GroupMgr* groups = GroupMgr::GetGroupManager(db);
    ASSERT_NE(groups, nullptr);
    ASSERT_TRUE(explorer_OpenWindow(kExplorerPage_Home));
    VExplorer* explorer = VExplorer::Get();
    ASSERT_NE(explorer, nullptr);
    V8ZDialog* dialog = explorer->GetDialog()->GetDialog();
    ASSERT_NE(dialog->GetDelegate(), nullptr);
    VExplorer::RegisterContextMenus();
    auto select = [&](int32_t inPage, const char* inText) {
        explorer->SetPage(inPage);
        VTreeItem* item = Find(explorer->GetPageList(inPage), inText);
        EXPECT_NE(item, nullptr) << inText;
        explorer->UserSelected(item);
        return item != nullptr ? static_cast<Object8Z*>(item->fObject) : nullptr;
    };
    // The items the menu of an object shows now: "id" or "id!" disabled,
    // "id*" checked.
    auto shown = [&](Object8Z* inObject, bool inMain) {
        VRefPtr<VContextualMenu> menu =
            AdoptRef(inObject->GetExplorerContextualMenu(false, false, false, false, false, inMain));
        VRefPtr<VMenu> items = AdoptRef(menu->CreateShownMenu());
        std::string out;
        for (size_t i = 0; i < items->GetCount(); ++i) {
            const VMenuItem* item = items->GetItem(i);
            if (item->IsSeparator() || !item->IsVisible())
                continue;
            out += (out.empty() ? "" : " ") + item->GetCommandID().ToStdString() + (item->IsChecked() ? "*" : "") +
                   (item->IsEnabled() ? "" : "!");
        }
        return menu->GetName().ToStdString() + ": " + out;
    };
    // A right-click on the page's list with the user's choice.
    auto rightClick = [&](const char* inChoice) {
        VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString(inChoice)));
        VMouseEvent event(kEventSub_MouseDown, VWindow(), 0, VPoint{10, 10}, 0, true);
        dialog->GetDelegate()->DoObjectMouseEvent(dialog, nullptr, event);
        VScriptedAnswers::Get().Reset();
    };
    VDB8ZTableProxy* customers = db->GetCritHandle(1);
    ASSERT_NE(customers, nullptr);

    // The menus by kind, in a project.
    Object8Z* listing = select(kExplorerPage_Home, "[Customers]Listing");
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(shown(listing, true),
              "ContextualMenuHomeExplorerForms: exploEdit exploDuplicate exploInput exploOutput exploTrash");
    EXPECT_EQ(shown(select(kExplorerPage_Home, "Dialog"), true),
              "ContextualMenuHomeExplorerForms: exploEdit exploDuplicate exploTrash");
    EXPECT_EQ(shown(select(kExplorerPage_Home, "alpha"), true),
              "ContextualMenuHomeExplorerMethods: exploDuplicate exploTrash");
    EXPECT_EQ(shown(select(kExplorerPage_Home, "Customers"), true), "ContextualMenuHomeExplorerDefault: exploTrash");
    EXPECT_EQ(shown(select(kExplorerPage_Home, "Customers"), false), "ContextualMenuHomeExplorerDefault2: exploTrash");

    // Input and output forms of the table, checked in the next menu.
    listing = select(kExplorerPage_Home, "[Customers]Listing");
    rightClick("exploInput");
    EXPECT_EQ(GetTableDefaultFormName(customers, true).ToStdString(), "Listing");
    // The form stays selected: the next right-click is on it again.
    rightClick("exploOutput");
    EXPECT_EQ(GetTableDefaultFormName(customers, false).ToStdString(), "Listing");
    listing = select(kExplorerPage_Home, "[Customers]Listing");
    EXPECT_EQ(shown(listing, true),
              "ContextualMenuHomeExplorerForms: exploEdit exploDuplicate exploInput* exploOutput* exploTrash");
    // A default form does not go to the trash.
    rightClick("exploTrash");
    EXPECT_EQ(Describe(explorer->GetPageList(kExplorerPage_Trash)), "");
    EXPECT_FALSE(listing->IsTrashed());

    // A method duplicated, then moved to the trash and put back from the
    // trash page.
    select(kExplorerPage_Home, "gamma");
    rightClick("exploDuplicate");
    size_t methods = 0;
    for (const auto& entry : fs::directory_iterator(Sources() / "Methods"))
        methods += entry.path().extension() == ".8zm" ? 1 : 0;
    EXPECT_EQ(methods, 4u);
    Object8Z* alpha = select(kExplorerPage_Home, "alpha");
    rightClick("exploTrash");
    EXPECT_TRUE(alpha->IsTrashed());
    EXPECT_EQ(Describe(explorer->GetPageList(kExplorerPage_Trash)), "(alpha)");
    EXPECT_TRUE(fs::exists(Trash() / "Methods/(alpha).8zm"));
    select(kExplorerPage_Trash, "(alpha)");
    rightClick("exploTrash");
    EXPECT_FALSE(alpha->IsTrashed());
    EXPECT_EQ(Describe(explorer->GetPageList(kExplorerPage_Trash)), "");
    EXPECT_TRUE(fs::exists(Sources() / "Methods/alpha.8zm"));

    // Copy is no item of a project's menu: chosen anyway, nothing happens.
    select(kExplorerPage_Home, "alpha");
    rightClick("exploCopy");
    EXPECT_FALSE(alpha->IsTrashed());
    // A plain click shows no menu; without a selection a right-click shows
    // none either.
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("exploTrash")));
    VMouseEvent plain(kEventSub_MouseDown, VWindow(), 0, VPoint{10, 10}, 0, false);
    dialog->GetDelegate()->DoObjectMouseEvent(dialog, nullptr, plain);
    VScriptedAnswers::Get().Reset();
    EXPECT_FALSE(alpha->IsTrashed());
    explorer->DeselectAll(explorer->GetPageList(kExplorerPage_Home));
    VMouseEvent right(kEventSub_MouseDown, VWindow(), 0, VPoint{10, 10}, 0, true);
    EXPECT_FALSE(explorer->DoContextMenu(right));
    Close();
}

// In a window the home page's list shows as an outline of its list: its
// rows (a group's members with the group's first expansion), the
// Explorer's selection selected; a row the user selects becomes the
// Explorer's selection, a changed list is laid out again with it, and a
// right-click on a row selects it and shows its object's menu, whose item
// acts.
TEST_F(GroupsTrashTest, TheHomePageListIsAnOutlineWhoseRowsSelectAndOfferTheirMenu)
{
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(explorer_OpenWindow(kExplorerPage_Home));
    VExplorer* explorer = VExplorer::Get();
    ASSERT_NE(explorer, nullptr);
    V8ZDialog* dialog = explorer->GetDialog()->GetDialog();
    I8ZDialogDelegate* delegate = dialog->GetDelegate();
    ASSERT_NE(delegate, nullptr);
    VExplorer::RegisterContextMenus();
    uint32_t options = 0;
    EXPECT_EQ(delegate->GetListViewDelegate(dialog, VString(explo::kNew), options), nullptr);
    auto* outline = static_cast<VExplorerListView*>(
        delegate->GetListViewDelegate(dialog, VString(explo::ListVariableOfPage(kExplorerPage_Home)), options));
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->GetPage(), kExplorerPage_Home);
    VFrame frame{VRect{0, 0, 300, 600}};
    std::unique_ptr<ATreeView_Mac> tree(ATreeView_Mac::Create(&frame, nullptr, VRect{0, 0, 300, 600}, 0.5, options,
                                                              &VExplorerListView::TreeCallBack, outline, nullptr));
    ASSERT_TRUE(tree);
    VTree* home = explorer->GetPageList(kExplorerPage_Home);
    auto labels = [&](int32_t inParent) {
        std::string out;
        for (int32_t r = TVGetNextItem(tree.get(), inParent, 1); r != -1; r = TVGetNextItem(tree.get(), r, 4)) {
            VString label;
            tree->GetItemLabel(r, &label, nullptr, nullptr, false);
            out += (out.empty() ? "" : ",") + label.ToStdString();
        }
        return out;
    };
    auto rowOf = [&](int32_t inParent, const std::string& inLabel) {
        for (int32_t r = TVGetNextItem(tree.get(), inParent, 1); r != -1; r = TVGetNextItem(tree.get(), r, 4)) {
            VString label;
            tree->GetItemLabel(r, &label, nullptr, nullptr, false);
            if (label.ToStdString() == inLabel)
                return r;
        }
        return -1;
    };
    auto level = [](const VTree* inList) {
        std::string out;
        for (const VTreeItem& item : inList->GetItems())
            out += (out.empty() ? "" : ",") + item.GetText().ToStdString();
        return out;
    };
    outline->Reload(tree.get());
    EXPECT_EQ(labels(-1), level(home));
    // A row selected by the user is the Explorer's selection.
    const int32_t alphaRow = rowOf(-1, "alpha");
    ASSERT_NE(alphaRow, -1) << labels(-1);
    ASSERT_TRUE(tree->SelectItem(alphaRow, false, false));
    EXPECT_FALSE(outline->Follow(tree.get()));
    const VTreeItem* selected = explorer->GetSelectedItem(home);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetText().ToStdString(), "alpha");
    // Laid out again after a change of the lists, the rows keep the
    // selection.
    VTree::Touch();
    EXPECT_TRUE(outline->Follow(tree.get()));
    EXPECT_FALSE(outline->Follow(tree.get()));
    EXPECT_EQ(TVGetNextItem(tree.get(), -1, 0), rowOf(-1, "alpha"));

    // The tables page: a table's fields show with its first expansion, and
    // stay expanded when the rows are laid out again.
    auto* tables = static_cast<VExplorerListView*>(
        delegate->GetListViewDelegate(dialog, VString(explo::ListVariableOfPage(kExplorerPage_Tables)), options));
    ASSERT_NE(tables, nullptr);
    VFrame tablesFrame{VRect{0, 0, 300, 600}};
    std::unique_ptr<ATreeView_Mac> tablesTree(ATreeView_Mac::Create(
        &tablesFrame, nullptr, VRect{0, 0, 300, 600}, 0.5, options, &VExplorerListView::TreeCallBack, tables, nullptr));
    std::swap(tree, tablesTree);
    tables->Reload(tree.get());
    EXPECT_EQ(labels(-1), level(explorer->GetPageList(kExplorerPage_Tables)));
    int32_t customers = rowOf(-1, "Customers");
    ASSERT_NE(customers, -1) << labels(-1);
    EXPECT_EQ(labels(customers), "");
    TVExpandCollapse(tree.get(), customers, 1);
    EXPECT_EQ(labels(customers), "ID,Name");
    VTree::Touch();
    EXPECT_TRUE(tables->Follow(tree.get()));
    customers = rowOf(-1, "Customers");
    EXPECT_EQ(labels(customers), "ID,Name");
    TVExpandCollapse(tree.get(), customers, 0);
    VTree::Touch();
    EXPECT_TRUE(tables->Follow(tree.get()));
    EXPECT_EQ(labels(rowOf(-1, "Customers")), "");
    std::swap(tree, tablesTree);
    tablesTree.reset();

    // A right-click on another row selects it and its menu acts on it: the
    // method "beta" goes to the trash.
    const int32_t betaRow = rowOf(-1, "beta");
    ASSERT_NE(betaRow, -1) << labels(-1);
    VRect betaRect;
    ASSERT_TRUE(tree->GetItemRect(betaRow, betaRect));
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("exploTrash")));
    VMouseEvent right(kEventSub_MouseDown, VWindow(), 0, VPoint{betaRect.x + 20, betaRect.y + betaRect.height / 2}, 0,
                      true);
    EXPECT_TRUE(outline->ContextClick(tree.get(), VPoint{betaRect.x + 20, betaRect.y + betaRect.height / 2}, right));
    VScriptedAnswers::Get().Reset();
    EXPECT_TRUE(fs::exists(Trash() / "Methods/(beta).8zm"));
    EXPECT_EQ(Describe(explorer->GetPageList(kExplorerPage_Trash)), "(beta)");
    // The list changed: the outline follows it.
    EXPECT_TRUE(outline->Follow(tree.get()));
    EXPECT_EQ(rowOf(-1, "beta"), -1);
    EXPECT_NE(rowOf(-1, "alpha"), -1);
    tree.reset();
    Close();
}

// The methods page read again (a method saved, a file added to one of its
// folders) keeps what the user had: the folders open, nested ones included,
// the selected row and the scroll place; a folder that went is simply gone.
TEST_F(GroupsTrashTest, TheMethodsPageReadAgainKeepsItsOpenFoldersSelectionAndScrollPlace)
{
    Write(Sources() / "DatabaseMethods/onStartup.8zm", "// start\n");
    Write(Sources() / "DatabaseMethods/onExit.8zm", "// exit\n");
    Write(Sources() / "Triggers/table_1.8zm", "// trigger\n");
    Write(Sources() / "TableForms/1/Entry/method.8zm", "// entry\n");
    Write(Sources() / "Forms/Dialog/method.8zm", "// dialog\n");
    for (int n = 0; n < 30; ++n)
        Write(Sources() / "Methods" / ("m" + std::to_string(10 + n) + ".8zm"), "// more\n");
    Write(Sources() / "folders.json",
          R"({"Top": {"groups": ["Mid"], "methods": ["alpha"]}, "Mid": {"groups": ["Low"]}, "Low": {}})");
    V8ZDatabase_application* db = Open();
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(explorer_OpenWindow(kExplorerPage_Methods));
    VExplorer* explorer = VExplorer::Get();
    ASSERT_NE(explorer, nullptr);
    V8ZDialog* dialog = explorer->GetDialog()->GetDialog();
    VExplorer::RegisterContextMenus();
    uint32_t options = 0;
    auto* outline = static_cast<VExplorerListView*>(dialog->GetDelegate()->GetListViewDelegate(
        dialog, VString(explo::ListVariableOfPage(kExplorerPage_Methods)), options));
    ASSERT_NE(outline, nullptr);
    // A short view, so that the page's rows scroll.
    VFrame frame{VRect{0, 0, 300, 600}};
    std::unique_ptr<ATreeView_Mac> tree(ATreeView_Mac::Create(&frame, nullptr, VRect{0, 0, 300, 120}, 0.5, options,
                                                              &VExplorerListView::TreeCallBack, outline, nullptr));
    ASSERT_TRUE(tree);
    const auto label = [&](int32_t inRow) {
        VString text;
        tree->GetItemLabel(inRow, &text, nullptr, nullptr, false);
        return text.ToStdString();
    };
    // Every row shown, a level deeper indented with "  ".
    const std::function<std::string(int32_t, const std::string&)> shown = [&](int32_t inParent,
                                                                              const std::string& inIndent) {
        std::string out;
        for (int32_t r = TVGetNextItem(tree.get(), inParent, 1); r != -1; r = TVGetNextItem(tree.get(), r, 4)) {
            out += inIndent + label(r) + "\n";
            TVItemInfo info;
            if (TVGetItemInfo(tree.get(), r, &info) && (info.flags & kTVFlag_Expanded) != 0)
                out += shown(r, inIndent + "  ");
        }
        return out;
    };
    const auto rowOf = [&](const std::string& inLabel) {
        for (int32_t r = TVGetNextItem(tree.get(), -1, 6); r != -1; r = TVGetNextItem(tree.get(), r, 6))
            if (label(r) == inLabel)
                return r;
        return int32_t(-1);
    };
    outline->Reload(tree.get());
    for (const char* folder : {"Database Methods", "Form Methods", "Customers", "Triggers"}) {
        const int32_t row = rowOf(folder);
        ASSERT_NE(row, -1) << folder << "\n" << shown(-1, "");
        TVExpandCollapse(tree.get(), row, 1);
    }
    ASSERT_TRUE(tree->SelectItem(rowOf("onExit"), false, false));
    (void)outline->Follow(tree.get());
    tree->ScrollV(3);
    const double scrolled = tree->GetScrollOffset();
    ASSERT_GT(scrolled, 0);
    const std::string before = shown(-1, "");
    ASSERT_NE(before.find("    Entry\n"), std::string::npos) << before;

    // A method saved: the page is read again as the saving does, and as a
    // change in its folders does.
    UpdateProcInList(0, true, false, false);
    EXPECT_TRUE(outline->Follow(tree.get()));
    EXPECT_EQ(shown(-1, ""), before);
    EXPECT_EQ(label(TVGetNextItem(tree.get(), -1, 0)), "onExit");
    EXPECT_EQ(tree->GetScrollOffset(), scrolled);
    // Built anew from nothing, the list keeps them too.
    VObjectsLists* lists = VObjectsLists::Get();
    ASSERT_NE(lists, nullptr);
    lists->ReBuildListe(lists->GetSharedTree(kObjectsList_Methods));
    EXPECT_TRUE(outline->Follow(tree.get()));
    EXPECT_EQ(shown(-1, ""), before);
    EXPECT_EQ(label(TVGetNextItem(tree.get(), -1, 0)), "onExit");
    const VTreeItem* selected = explorer->GetSelectedItem(explorer->GetPageList(kExplorerPage_Methods));
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetText().ToStdString(), "onExit");
    EXPECT_EQ(tree->GetScrollOffset(), scrolled);

    // The home page's groups are read again after each change, each object
    // made anew: the groups opened stay open.
    auto* home = static_cast<VExplorerListView*>(dialog->GetDelegate()->GetListViewDelegate(
        dialog, VString(explo::ListVariableOfPage(kExplorerPage_Home)), options));
    ASSERT_NE(home, nullptr);
    VFrame homeFrame{VRect{0, 0, 300, 600}};
    std::unique_ptr<ATreeView_Mac> homeTree(ATreeView_Mac::Create(
        &homeFrame, nullptr, VRect{0, 0, 300, 600}, 0.5, options, &VExplorerListView::TreeCallBack, home, nullptr));
    ASSERT_TRUE(homeTree);
    std::swap(tree, homeTree);
    home->Reload(tree.get());
    for (const char* group : {"Top", "Mid"}) {
        const int32_t row = rowOf(group);
        ASSERT_NE(row, -1) << group << "\n" << shown(-1, "");
        TVExpandCollapse(tree.get(), row, 1);
    }
    const std::string groupsBefore = shown(-1, "");
    ASSERT_NE(groupsBefore.find("    Low\n"), std::string::npos) << groupsBefore;
    UpdateProcInList(0, true, false, false);
    EXPECT_TRUE(home->Follow(tree.get()));
    EXPECT_EQ(shown(-1, ""), groupsBefore);
    std::swap(tree, homeTree);
    homeTree.reset();

    // The trigger gone, its folder goes; the others stay open.
    fs::remove(Sources() / "Triggers/table_1.8zm");
    UpdateProcInList(0, true, false, false);
    EXPECT_TRUE(outline->Follow(tree.get()));
    const std::string after = shown(-1, "");
    EXPECT_EQ(after.find("Triggers"), std::string::npos) << after;
    EXPECT_NE(after.find("  onExit\n"), std::string::npos) << after;
    EXPECT_NE(after.find("    Entry\n"), std::string::npos) << after;
    tree.reset();
    Close();
}

// A binary database keeps each group as a "#GRP" resource (read by the
// sqlite3 tool), the trash as resource 0; the trash renames tables and
// method records. On a remote client each change is a notice, and another
// client's manager reads the group again when its resource's stamp moved.
class BinaryGroupsTest : public GroupsTrashTest {
protected:
    void SetUp() override
    {
        GroupsTrashTest::SetUp();
        Write(fRoot / "def.xml", "<base name=\"Shop\"><table name=\"Customer\"><field name=\"ID\" type=\"4\"/>"
                                 "</table><table name=\"Product\"><field name=\"Code\" type=\"4\"/></table></base>");
        auto structure = AdoptRef(new VFile(VFilePath(VString((fRoot / "Shop.8ZB").c_str()))));
        auto definition = AdoptRef(new VFile(VFilePath(VString((fRoot / "def.xml").c_str()))));
        ASSERT_TRUE(CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false));
        VErrorContext::Current().Clear();
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto data = AdoptRef(new VFile(VFilePath(VString((fRoot / "Shop.8ZD").c_str()))));
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(data.Get(), true);
        fDatabase = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        ASSERT_NE(fDatabase, nullptr);
        auto* methods = dynamic_cast<VMethodList_resource*>(fDatabase->GetProjectMethodList());
        ASSERT_NE(methods, nullptr);
        for (const auto& [id, name] : {std::pair{5001, "Greet"}, std::pair{5002, "Spare"}}) {
            procrec record{};
            record.nameLength = uint8_t(std::strlen(name));
            std::memcpy(record.name, name, record.nameLength);
            record.id = id;
            ASSERT_TRUE(methods->AddMethodWithLegacyInfo(id, record, nullptr));
        }
        VStructInfo::SetSender([](const VStructInfo& inInfo) {
            Sent().push_back(inInfo);
            return true;
        });
        Sent().clear();
    }
    void TearDown() override
    {
        VStructInfo::SetSender(nullptr);
        GroupsTrashTest::TearDown();
    }
    static std::vector<VStructInfo>& Sent()
    {
        static std::vector<VStructInfo> sSent;
        return sSent;
    }
    // The words of a group's resource as the sqlite3 tool reads them.
    std::string Stored(int32_t inID) const
    {
        const VString data =
            CPseudoResDB8Z::DataPathOf(CPseudoResDB8Z::ResourceBasePathOf(VString((fRoot / "Shop.8ZB").c_str())));
        const std::string command = "sqlite3 -readonly '" + data.ToStdString() +
                                    "' \"SELECT name || ':' || hex(data) FROM Resources WHERE type=" +
                                    std::to_string(GroupMgr::kGroupResourceType) + " AND id=" + std::to_string(inID) +
                                    "\" 2>&1";
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[1024];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
                out.append(buffer, n);
            (void)::pclose(pipe);
        }
        if (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    static std::string Hex(std::initializer_list<int32_t> inWords)
    {
        std::string out;
        char word[9];
        for (int32_t w : inWords) {
            const uint32_t v = uint32_t(w);
            // Little-endian, as the memory image holds them.
            std::snprintf(word, sizeof word, "%02X%02X%02X%02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
            out += word;
        }
        return out;
    }

    V8ZDatabase_application* fDatabase = nullptr;
};

TEST_F(BinaryGroupsTest, GroupsAreResourcesAndRemoteClientsFollowEachOther)
{
    GroupMgr* groups = GroupMgr::GetGroupManager(fDatabase);
    ASSERT_NE(groups, nullptr);
    groups->Reload();   // the methods made after the opening
    // The trash's resource is made at the first opening.
    EXPECT_EQ(Stored(0), "Trash:" + Hex({251, -1}));
    Object8ZGroup* tools = groups->NewGroup(VString("Tools"), false);
    ASSERT_NE(tools, nullptr);
    const int32_t id = tools->GetID();
    ASSERT_TRUE(groups->Group(Named(groups, eGroupObj_Method, "Greet"), tools, true, false, false));
    ASSERT_TRUE(groups->Group(Named(groups, eGroupObj_Table, "Product"), tools, true, false, false));
    EXPECT_EQ(Stored(id), "Tools:" + Hex({251, 1, 2, 2, 5001, -1}));
    ASSERT_TRUE(groups->MoveToTrash(Named(groups, eGroupObj_Method, "Spare")));
    ASSERT_TRUE(groups->MoveToTrash(Named(groups, eGroupObj_Table, "Customer")));
    EXPECT_EQ(Stored(0), "Trash:" + Hex({251, 1, 1, 2, 5002, -1}));
    EXPECT_EQ(fDatabase->FindTableNoByName(VString("(Customer)")), 1);
    VString name;
    ASSERT_TRUE(fDatabase->GetProjectMethodList()->GetMethodName(5002, name));
    EXPECT_EQ(name.ToStdString(), "(Spare)");
    EXPECT_TRUE(Sent().empty());   // a stand-alone database tells nobody

    // Read again from the resources: the same tree and trash.
    GroupMgr again(fDatabase);
    EXPECT_EQ(Tree(&again, false), "Tools{Product Greet}");
    EXPECT_EQ(Tree(&again, true), "(Customer) (Spare)");

    // Two clients of one server: the first one's changes are notices that
    // the second one takes up; the same notice again changes nothing.
    fDatabase->SetRemote(true);
    GroupMgr first(fDatabase);
    GroupMgr second(fDatabase);
    ASSERT_TRUE(
        first.Group(first.GetDoublon(eGroupObj_Method, VString("(Spare)")), first.GetGroup(id), false, false, false));
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Tree(&second, false), "Tools{Product Greet}");
    for (const VStructInfo& notice : std::vector<VStructInfo>(Sent()))
        second.UpdateFromInfoStructFromControllerTask(notice.fAction, notice.fID, notice.fGroupID, notice.fTableID,
                                                      notice.fParameter);
    EXPECT_EQ(Tree(&second, false), "Tools{Product Greet Spare}");
    EXPECT_EQ(Tree(&second, true), "(Customer)");
    std::vector<int32_t> actions;
    for (const VStructInfo& notice : Sent())
        actions.push_back(notice.fAction);
    EXPECT_NE(std::find(actions.begin(), actions.end(), 0x60006), actions.end());   // the method restored
    EXPECT_NE(std::find(actions.begin(), actions.end(), 0x60000), actions.end());   // its groups written
    // Unchanged resource: the second client's own (unwritten) move stays.
    ASSERT_TRUE(
        second.Group(second.GetDoublon(eGroupObj_Table, VString("Product")), second.GetTrash(), false, true, true));
    second.UpdateFromInfoStructFromControllerTask(0x60000, id, 0, 0, 0);
    EXPECT_EQ(Tree(&second, true), "(Customer) (Product)");
    // A database that is not a remote client takes no notice.
    fDatabase->SetRemote(false);
    ASSERT_TRUE(first.MoveToTrash(first.GetDoublon(eGroupObj_Method, VString("Greet"))));
    second.UpdateFromInfoStructFromControllerTask(0x60000, 0, 0, 0, 0);
    EXPECT_EQ(Tree(&second, true), "(Customer) (Product)");
    Sent().clear();
}

// On a remote client the controller task hands the group notices to the
// database's manager: another client's change of a group resource shows in
// the Explorer's lists.
TEST_F(BinaryGroupsTest, TheControllerHandsGroupNoticesToTheDatabasesManager)
{
    GroupMgr* groups = GroupMgr::GetGroupManager(fDatabase);
    ASSERT_NE(groups, nullptr);
    groups->Reload();
    Object8ZGroup* tools = groups->NewGroup(VString("Tools"), false);
    ASSERT_NE(tools, nullptr);
    const int32_t id = tools->GetID();
    fDatabase->SetRemote(true);
    // What another client wrote: the method and a table in the group.
    CPseudoResContainer* store = fDatabase->GetFirstResourceContainer();
    const std::vector<int32_t> words{251, 1, 2, 2, 5001, -1};
    ASSERT_EQ(store->AddResData(words.data(), int32_t(words.size() * 4), GroupMgr::kGroupResourceType, id, nullptr,
                                nullptr, true),
              0);
    ASSERT_EQ(store->SetResName(GroupMgr::kGroupResourceType, id, VString("Tools")), 0);
    auto controller = AdoptRef(new V8ZControllerTask());
    auto notice = AdoptRef(new VValueBag());
    VStructInfo(0x60000, id, 0, 0, 0).ToValueBag(*notice);
    controller->_RemoteInfoStructHandler(fDatabase, notice);
    EXPECT_EQ(Tree(groups, false), "Customer Spare Tools{Product Greet}");
    fDatabase->SetRemote(false);
}

// Group resources are read with every length checked: data that fails the
// marker, size or alignment test gives an empty group, an unknown kind ends
// the members there, and a group never holds itself.
TEST_F(BinaryGroupsTest, GroupResourcesThatDoNotReadGiveEmptyGroups)
{
    CPseudoResContainer* store = fDatabase->GetFirstResourceContainer();
    ASSERT_NE(store, nullptr);
    struct Case {
        const char* what;
        std::vector<int32_t> words;
        size_t bytes;   // of the words, 0 for all
        const char* tree;
    } cases[] = {
        {"members", {251, 1, 2, 2, 5001, -1}, 0, "G{Product Greet}"},
        {"an unknown kind ends the list", {251, 2, 5001, 9, 1, 1, 2, -1}, 0, "G{Greet}"},
        {"no marker", {250, 2, 5001, -1}, 0, "G{}"},
        {"not a multiple of four", {251, 2, 5001, -1}, 10, "G{}"},
        {"shorter than two words", {251}, 0, "G{}"},
        {"itself and an unknown member", {251, 23, 77, 2, 999, -1}, 0, "G{}"},
    };
    for (const Case& c : cases) {
        const size_t size = c.bytes != 0 ? c.bytes : c.words.size() * 4;
        ASSERT_EQ(
            store->AddResData(c.words.data(), int32_t(size), GroupMgr::kGroupResourceType, 77, nullptr, nullptr, true),
            0);
        ASSERT_EQ(store->SetResName(GroupMgr::kGroupResourceType, 77, VString("G")), 0);
        GroupMgr groups(fDatabase);
        std::string tree;
        VRefPtr<VTree> all = AdoptRef(new VTree());
        groups.UpdateGroupesTree(all.Get());
        for (const VTreeItem& item : all->GetItems())
            if (static_cast<const Object8Z*>(item.GetObject())->GetObjType() == eGroupObj_Group)
                tree = item.GetText().ToStdString() + "{" + Describe(item.fSublist) + "}";
        EXPECT_EQ(tree, c.tree) << c.what;
    }
}

TEST(GroupsMessages, MakeMessageAndObjectNames)
{
    struct Case {
        const char* message;
        std::vector<VString> arguments;
        const char* made;
    } cases[] = {
        {"^ and ^", {VString("a"), VString("b")}, "a and b"},
        {"^ and ^", {VString("x^y")}, "x^y and ^"},
        {"none", {VString("a")}, "none"},
        {"^^", {VString("1"), VString("2"), VString("3")}, "12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroupMgr::MakeMessage(VString(c.message), c.arguments).ToStdString(), c.made) << c.message;
    ApplicationStrings strings;
    VString name;
    // Singular without the parenthesized ending, plural without the
    // parentheses alone.
    GroupMgr::GetObjectName(eGroupObj_Table, name, true);
    EXPECT_EQ(name.ToStdString(), "Table");
    GroupMgr::GetObjectName(eGroupObj_Table, name, false);
    EXPECT_EQ(name.ToStdString(), "Tables");
    GroupMgr::GetObjectName(33, name, true);
    EXPECT_EQ(name.ToStdString(), "Trash");
    VString trashed;
    Object8Z::GetTrashedName(VString("T"), trashed, 0);
    EXPECT_EQ(trashed.ToStdString(), "(T)");
    Object8Z::GetTrashedName(VString("T"), trashed, 2);
    EXPECT_EQ(trashed.ToStdString(), "(T_2)");
    EXPECT_TRUE(Object8Z::GetRestoredName(VString("(T_2)"), name));
    EXPECT_EQ(name.ToStdString(), "T_2");
    EXPECT_FALSE(Object8Z::GetRestoredName(VString("(T"), name));
    EXPECT_EQ(name.ToStdString(), "(T");
}

}   // namespace
}   // namespace ovak
