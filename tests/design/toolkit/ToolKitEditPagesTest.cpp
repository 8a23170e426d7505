// Editing and deleting on the toolbox pages through their forms, as a
// developer does on screen: a row chosen fills the page's entries, the
// entries edited are saved to that row's item, a name another item has is
// refused with the reason and changes nothing, a deletion waits for the
// confirmation (declined: nothing deleted). Over the help tips, choice
// lists, style sheets and entry filters pages alike, then the users and
// groups pages (renaming, a new password, group members, the designer kept).
#include <algorithm>
#include <set>

#include "ToolKitFixture.h"

namespace ovak {
namespace {

using namespace toolkit_test;

class ToolKitEditPagesTest : public ToolKitWindowTest {
protected:
    std::string Text(const char* inName) const
    {
        VString value;
        (void)Dialog()->GetString(VString(inName), value);
        return value.ToStdString();
    }
    std::vector<std::string> Column(const char* inName) const
    {
        std::vector<VString> list;
        (void)Dialog()->GetTextArray(VString(inName), list);
        std::vector<std::string> out;
        for (const VString& name : list)
            out.push_back(name.ToStdString());
        return out;
    }
    bool Lists(const char* inColumn, const char* inName) const
    {
        const std::vector<std::string> names = Column(inColumn);
        return std::find(names.begin(), names.end(), inName) != names.end();
    }
    // Chooses the row showing that name as a click on the list does; false
    // when no row shows it.
    bool Choose(const char* inColumn, const char* inSelection, const char* inListBox, const char* inName)
    {
        const std::vector<std::string> names = Column(inColumn);
        const auto at = std::find(names.begin(), names.end(), inName);
        if (at == names.end())
            return false;
        std::vector<double> chosen(names.size(), 0);
        chosen[size_t(at - names.begin())] = 1;
        Dialog()->SetNumberArray(VString(inSelection), chosen);
        Dialog()->DoObjectAction(VString(inListBox));
        return true;
    }
    void Set(const char* inName, const char* inValue) { Dialog()->SetString(VString(inName), VString(inValue), true); }
    // The next deletion's alert answered Delete.
    static void Confirm() { VScriptedAnswers::Get().Push(VScriptedAnswer::Button(0)); }
};

// A list page: its form's names, and the entries an item is added with
// (the first entry is the name's).
struct ListPage {
    int32_t fPage;
    const char* fColumn;
    const char* fSelection;
    const char* fListBox;
    const char* fAdd;
    const char* fSave;
    const char* fDelete;
    const char* fMessage;
    std::vector<std::pair<const char*, const char*>> fEntries;
};

const ListPage kListPages[] = {
    {kToolKitPage_Tips,
     "_bat_tips_name",
     "_bat_tips_sel",
     "bat_lbTips",
     "bat_bTIP_Add",
     "bat_bTIP_Save",
     "bat_bTIP_Delete",
     "bat_vTIP_Message",
     {{"bat_vTIP_Name", ""}, {"bat_vTIP_Text", "Before tax"}}},
    {kToolKitPage_Lists,
     "_bat_lists_name",
     "_bat_lists_sel",
     "bat_lbLists",
     "bat_bLST_Add",
     "bat_bLST_Save",
     "bat_bLST_Delete",
     "bat_vLST_Message",
     {{"bat_vLST_Name", ""}, {"bat_vLST_Items", "Red, Blue"}}},
    {kToolKitPage_StyleSheets,
     "_bat_styles_name",
     "_bat_styles_sel",
     "bat_lbStyles",
     "bat_bSTY_Add",
     "bat_bSTY_Save",
     "bat_bSTY_Delete",
     "bat_vSTY_Message",
     {{"bat_vSTY_Name", ""}, {"bat_vSTY_Font", "DejaVu Serif"}, {"bat_vSTY_Size", "18"}}},
    {kToolKitPage_Filters,
     "_bat_filters_name",
     "_bat_filters_sel",
     "bat_lbFilters",
     "bat_bFLT_Add",
     "bat_bFLT_Save",
     "bat_bFLT_Delete",
     "bat_vFLT_Message",
     {{"bat_vFLT_Name", ""}, {"bat_vFLT_Format", "&9#####"}}},
};

TEST_F(ToolKitEditPagesTest, ListPagesEditAndDeleteTheRowChosen)
{
    for (const ListPage& page : kListPages) {
        SCOPED_TRACE(page.fPage);
        ASSERT_EQ(Open(page.fPage), page.fPage);
        const char* nameEntry = page.fEntries.front().first;
        for (const char* name : {"One", "Two"}) {
            for (const auto& [entry, value] : page.fEntries)
                Set(entry, entry == nameEntry ? name : value);
            Dialog()->DoObjectAction(VString(page.fAdd));
            ASSERT_TRUE(Lists(page.fColumn, name)) << Text(page.fMessage);
        }
        // Chosen: the entries show the item as stored.
        ASSERT_TRUE(Choose(page.fColumn, page.fSelection, page.fListBox, "One"));
        for (const auto& [entry, value] : page.fEntries)
            EXPECT_EQ(Text(entry), entry == nameEntry ? "One" : value) << entry;

        // Renamed, its other settings kept.
        Set(nameEntry, "Uno");
        Dialog()->DoObjectAction(VString(page.fSave));
        EXPECT_EQ(Text(page.fMessage), "");
        EXPECT_TRUE(Lists(page.fColumn, "Uno"));
        EXPECT_FALSE(Lists(page.fColumn, "One"));
        ASSERT_TRUE(Choose(page.fColumn, page.fSelection, page.fListBox, "Uno"));
        for (const auto& [entry, value] : page.fEntries)
            EXPECT_EQ(Text(entry), entry == nameEntry ? "Uno" : value) << entry;

        // The other item's name, in another case: refused, nothing changed.
        Set(nameEntry, "two");
        Dialog()->DoObjectAction(VString(page.fSave));
        EXPECT_NE(Text(page.fMessage).find("already named"), std::string::npos) << Text(page.fMessage);
        EXPECT_TRUE(Lists(page.fColumn, "Uno"));
        EXPECT_TRUE(Lists(page.fColumn, "Two"));

        // Deleting waits for the confirmation; declined, nothing goes.
        const size_t count = Column(page.fColumn).size();
        ASSERT_TRUE(Choose(page.fColumn, page.fSelection, page.fListBox, "Uno"));
        Dialog()->DoObjectAction(VString(page.fDelete));
        EXPECT_EQ(Column(page.fColumn).size(), count);
        Confirm();
        Dialog()->DoObjectAction(VString(page.fDelete));
        EXPECT_EQ(Column(page.fColumn).size(), count - 1);
        EXPECT_FALSE(Lists(page.fColumn, "Uno"));
        EXPECT_TRUE(Lists(page.fColumn, "Two"));

        // Nothing chosen: the page says so.
        Dialog()->SetNumberArray(VString(page.fSelection), std::vector<double>(count - 1, 0));
        for (const char* action : {page.fSave, page.fDelete}) {
            Dialog()->DoObjectAction(VString(action));
            EXPECT_NE(Text(page.fMessage).find("Choose"), std::string::npos) << action << ": " << Text(page.fMessage);
        }
        EXPECT_EQ(Column(page.fColumn).size(), count - 1);
        CloseToolKit();
    }
    // The stored filters follow the page.
    ASSERT_TRUE(ReloadFilters(fHost.Get()));
    VRefPtr<VFilterManager> live = VFilterManager::GetFilterManager(fHost.Get());
    ASSERT_TRUE(live);
    VString stored;
    EXPECT_TRUE(live->GetFilterValue(VString("Two"), stored));
    EXPECT_FALSE(live->GetFilterValue(VString("Uno"), stored));
}

// A choice list whose items hold sub-lists: renamed, but its items, which
// the entry shows only in part, are not replaced by the entry's.
TEST_F(ToolKitEditPagesTest, AChoiceListWithSubListsIsOnlyRenamed)
{
    ASSERT_EQ(Open(kToolKitPage_Lists), kToolKitPage_Lists);
    VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(fHost.Get()));
    ASSERT_TRUE(lists);
    VRefPtr<VTree> tree = AdoptRef(new VTree(fHost.Get()));
    VRefPtr<VTree> sub = AdoptRef(new VTree(fHost.Get()));
    (void)sub->NewChild(VString("Paris"), 0, nullptr);
    ASSERT_TRUE(tree->NewChild(VString("France"), 0, nullptr)->SetChildren(sub.Get()));
    int number = 0;
    ASSERT_EQ(lists->SaveByName(tree.Get(), VString("Places"), ToolKit::sCurrentToolkit->GetPageLock(), &number), 0);
    CloseToolKit();
    ASSERT_EQ(Open(kToolKitPage_Lists), kToolKitPage_Lists);
    ASSERT_TRUE(Choose("_bat_lists_name", "_bat_lists_sel", "bat_lbLists", "Places"));
    EXPECT_EQ(Text("bat_vLST_Items"), "France");
    Set("bat_vLST_Items", "France, Spain");
    Dialog()->DoObjectAction(VString("bat_bLST_Save"));
    EXPECT_NE(Text("bat_vLST_Message").find("sub-lists"), std::string::npos) << Text("bat_vLST_Message");
    Set("bat_vLST_Items", "France");
    Set("bat_vLST_Name", "Cities");
    Dialog()->DoObjectAction(VString("bat_bLST_Save"));
    EXPECT_EQ(Text("bat_vLST_Message"), "");
    EXPECT_TRUE(Lists("_bat_lists_name", "Cities"));
    VRefPtr<VTree> kept = AdoptRef(lists->CreateVTreeFromEnum(number));
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->GetChildCount(), 1u);
    ASSERT_NE(kept->GetChildAt(0)->GetChildren(), nullptr);
    EXPECT_EQ(kept->GetChildAt(0)->GetChildren()->GetChildCount(), 1u) << "the sub-list was dropped";
    CloseToolKit();
}

// Users: a user chosen shows her name and never a password; renamed with a
// new password typed, she logs in with it; another user's name is refused;
// the designer is never deleted; she is deleted once confirmed.
TEST_F(ToolKitEditPagesTest, UsersAreRenamedGivenAPasswordAndDeleted)
{
    const int32_t ann = fSecurity->CreateUser(eSMR_Design, VString("Ann"));
    ASSERT_NE(ann, 0);
    ASSERT_TRUE(fSecurity->ChangeUserPassword(ann, VString("old-one")));
    ASSERT_NE(fSecurity->CreateUser(eSMR_Design, VString("Bo")), 0);
    fSecurity->Validate(false);
    ASSERT_EQ(Open(kToolKitPage_Users), kToolKitPage_Users);
    Set("bat_vPassword", "left over");
    ASSERT_TRUE(Choose("bat_users", "bat_users_sel", "bat_lbUsers", "Ann"));
    EXPECT_EQ(Text("bat_vName"), "Ann");
    EXPECT_EQ(Text("bat_vPassword"), "");

    Set("bat_vName", "Anna");
    Set("bat_vPassword", "new-one");
    Dialog()->DoObjectAction(VString("bat_bSaveUser"));
    EXPECT_EQ(Text("bat_vMessage"), "");
    EXPECT_EQ(fSecurity->FindUserByName(VString("Anna")), ann);
    EXPECT_EQ(fSecurity->FindUserByName(VString("Ann")), 0);
    EXPECT_TRUE(Lists("bat_users", "Anna"));
    EXPECT_EQ(Text("bat_vPassword"), "") << "the password stayed in the form";
    EXPECT_TRUE(fSecurity->ValidateUserPassword(ann, false, VString("new-one"), false));
    EXPECT_FALSE(fSecurity->ValidateUserPassword(ann, false, VString("old-one"), false));

    ASSERT_TRUE(Choose("bat_users", "bat_users_sel", "bat_lbUsers", "Anna"));
    Set("bat_vName", "bo");
    Dialog()->DoObjectAction(VString("bat_bSaveUser"));
    EXPECT_NE(Text("bat_vMessage").find("already taken"), std::string::npos) << Text("bat_vMessage");
    EXPECT_EQ(fSecurity->FindUserByName(VString("Anna")), ann);

    VString designer;
    ASSERT_TRUE(fSecurity->GetUserNameByID(1, designer));
    ASSERT_TRUE(Choose("bat_users", "bat_users_sel", "bat_lbUsers", designer.ToStdString().c_str()));
    Dialog()->DoObjectAction(VString("bat_bDeleteUser"));
    EXPECT_NE(Text("bat_vMessage").find("cannot be deleted"), std::string::npos) << Text("bat_vMessage");
    EXPECT_TRUE(fSecurity->Exists(1));

    ASSERT_TRUE(Choose("bat_users", "bat_users_sel", "bat_lbUsers", "Anna"));
    Dialog()->DoObjectAction(VString("bat_bDeleteUser"));   // declined
    EXPECT_TRUE(fSecurity->Exists(ann));
    Confirm();
    Dialog()->DoObjectAction(VString("bat_bDeleteUser"));
    EXPECT_FALSE(fSecurity->Exists(ann));
    EXPECT_FALSE(Lists("bat_users", "Anna"));
    CloseToolKit();
}

// Groups: a group chosen shows its members; a user is added, refused twice
// (already a member, no such user), taken out again; the group is deleted
// once confirmed and its member stays a user.
TEST_F(ToolKitEditPagesTest, GroupMembersAreAddedAndRemovedAndAGroupDeleted)
{
    const int32_t bo = fSecurity->CreateUser(eSMR_Design, VString("Bo"));
    const int32_t clerks = fSecurity->CreateGroup(eSMR_Design, VString("Clerks"));
    ASSERT_NE(bo, 0);
    ASSERT_NE(clerks, 0);
    fSecurity->Validate(false);
    ASSERT_EQ(Open(kToolKitPage_Groups), kToolKitPage_Groups);
    ASSERT_TRUE(Choose("bat_groups", "bat_groups_sel", "bat_lbGroups", "Clerks"));
    EXPECT_TRUE(Column("bat_members").empty());

    Set("bat_vMember", "Bo");
    Dialog()->DoObjectAction(VString("bat_bAddMember"));
    EXPECT_EQ(Text("bat_vGroupMessage"), "");
    EXPECT_TRUE(fSecurity->IsInGroup(clerks, bo));
    EXPECT_EQ(Column("bat_members"), (std::vector<std::string>{"Bo"}));
    const struct {
        const char* fUser;
        const char* fWhy;
    } refused[] = {{"Bo", "already a member"}, {"Nobody", "No user is named"}, {" ", "user's name first"}};
    for (const auto& r : refused) {
        Set("bat_vMember", r.fUser);
        Dialog()->DoObjectAction(VString("bat_bAddMember"));
        EXPECT_NE(Text("bat_vGroupMessage").find(r.fWhy), std::string::npos)
            << r.fUser << ": " << Text("bat_vGroupMessage");
        EXPECT_EQ(Column("bat_members"), (std::vector<std::string>{"Bo"}));
    }
    // The member chosen in the members' list is the one taken out.
    ASSERT_TRUE(Choose("bat_members", "bat_members_sel", "bat_lbMembers", "Bo"));
    EXPECT_EQ(Text("bat_vMember"), "Bo");
    Dialog()->DoObjectAction(VString("bat_bRemoveMember"));
    EXPECT_FALSE(fSecurity->IsInGroup(clerks, bo));
    EXPECT_TRUE(Column("bat_members").empty());
    Set("bat_vMember", "Bo");
    Dialog()->DoObjectAction(VString("bat_bRemoveMember"));
    EXPECT_NE(Text("bat_vGroupMessage").find("not a member"), std::string::npos) << Text("bat_vGroupMessage");

    Dialog()->DoObjectAction(VString("bat_bAddMember"));
    ASSERT_TRUE(fSecurity->IsInGroup(clerks, bo));
    Dialog()->DoObjectAction(VString("bat_bDeleteGroup"));   // declined
    EXPECT_NE(fSecurity->FindGroupByName(VString("Clerks")), 0);
    Confirm();
    Dialog()->DoObjectAction(VString("bat_bDeleteGroup"));
    EXPECT_EQ(fSecurity->FindGroupByName(VString("Clerks")), 0);
    EXPECT_FALSE(Lists("bat_groups", "Clerks"));
    EXPECT_TRUE(fSecurity->Exists(bo));
    CloseToolKit();
}

}   // namespace
}   // namespace ovak
