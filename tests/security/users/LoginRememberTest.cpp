// What a validated login dialog remembers: with "cbRememberPassword" checked
// the start-up parameters and the application's saved login get the user
// name and the digest, never the clear password; unchecked, both are
// emptied; a refused login remembers nothing. The list form offers the
// users in "listpass" and logs in the one selected there.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "opening/VDatabaseStartupParameters.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VFolder.h"
#include "security/VSecurityLogin.h"
#include "security/VSecurityManager.h"
#include "values/VTree.h"

using namespace ovak;

namespace {

// Each test gets its own manager, dialogs and parameters. Validate plays a whole dialog session,
// and the result is then read in two places: fSaved, filled by the saved login handler, and
// fParams, the start-up parameters.
class LoginRemember : public ::testing::Test {
protected:
    void SetUp() override
    {
        fUsers = AdoptRef(new VSecurityManager(true));
        fUsers->_CreateDefaultUsersIfNeeded();
        // User 1 needs a known password because the list test logs in as that user.
        ASSERT_TRUE(fUsers->ChangeUserPassword(1, VString("boss")));
        fAnn = fUsers->CreateUser(eSMR_Design, VString("Ann"));
        ASSERT_TRUE(fUsers->ChangeUserPassword(fAnn, VString("ann-pw")));
        // The manager and the handler below are set for the whole program, not for this fixture,
        // so TearDown has to take both back before the fixture's members are destroyed.
        SetSecurityManager(fUsers.Get());
        // The handler captures this. A call arriving after the fixture is gone would write to
        // freed memory, hence the nullptr in TearDown.
        security_SetSavedLoginHandler([this](const VString& inUser, const VString& inDigest) {
            fSaved = std::make_pair(inUser.ToStdString(), inDigest.ToStdString());
        });
        auto resources = AdoptRef(new VFolder(VFilePath(VString(OVAK_APP_RESOURCES))));
        fDialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
        ASSERT_TRUE(fDialogs);
        fParams = AdoptRef(new VDatabaseStartupParameters());
        // The parameters start with a clear password in place, so ExpectParams can show that a
        // validated login removes it whether the box is checked or not.
        fParams->SetLoginUser(VString("Ann"), VString("typed-before"), VString());
    }
    void TearDown() override
    {
        security_SetSavedLoginHandler(nullptr);
        SetSecurityManager(nullptr);
    }
    // Validates the dialog with the typed password and the check box.
    void Validate(const char* inPassword, bool inRemember)
    {
        // The delegate lives on this function's stack and the dialog holds its address, so the
        // dialog is closed before the function returns.
        PassDelegate delegate(nullptr, VString("Ann"), false, false, fParams.Get());
        V8ZDialog* dialog = V8ZDialog::Create(fDialogs.Get(), VString("PassBootNoList"), &delegate, nullptr);
        ASSERT_NE(dialog, nullptr);
        // The order is that of a real session: load, type, validate, close. Typing comes after
        // loading so that whatever the delegate fills in on loading cannot replace the typed
        // values.
        delegate.DoDialogLoaded(dialog);
        dialog->SetString(VString("password"), VString(inPassword), false);
        dialog->SetLong(VString("cbRememberPassword"), inRemember ? 1 : 0);
        delegate.DoDialogValidated(dialog);
        V8ZDialog::CloseAndRelease(dialog, false);
    }
    // The expected digest is read back from the manager for fAnn, so no test depends on how a
    // digest is computed.
    std::string Digest() const
    {
        VString name, digest;
        EXPECT_TRUE(fUsers->GetUserNameAndCypheredPassword(fAnn, name, digest));
        return digest.ToStdString();
    }
    void ExpectParams(const std::string& inUser, const std::string& inDigest) const
    {
        VString user, password, digest;
        fParams->GetLoginUser(user, password, digest);
        EXPECT_EQ(user.ToStdString(), inUser);
        EXPECT_TRUE(password.IsEmpty()) << "the clear password is never kept";
        EXPECT_EQ(digest.ToStdString(), inDigest);
    }

    VRefPtr<V8ZDatabase_dial8z> fDialogs;
    VRefPtr<VSecurityManager> fUsers;
    int32_t fAnn = 0;
    VRefPtr<VDatabaseStartupParameters> fParams;
    // An empty optional means the handler was not called, which differs from a call with two empty
    // strings. The refused login gives the first, the unchecked box the second.
    std::optional<std::pair<std::string, std::string>> fSaved;
};

}   // namespace

TEST_F(LoginRemember, ACheckedBoxKeepsTheNameAndDigestAnUncheckedOneEmptiesTheLogin)
{
    Validate("ann-pw", true);
    ASSERT_TRUE(fSaved.has_value());
    EXPECT_EQ(fSaved->first, "Ann");
    EXPECT_EQ(fSaved->second, Digest());
    EXPECT_FALSE(fSaved->second.empty());
    // Comparing with Digest() alone would not notice a digest that contained the clear password.
    EXPECT_EQ(fSaved->second.find("ann-pw"), std::string::npos);
    ExpectParams("Ann", Digest());

    // Without the reset, the value left by the first login would satisfy the next has_value check.
    fSaved.reset();
    Validate("ann-pw", false);
    ASSERT_TRUE(fSaved.has_value());
    // Unchecking the box is an active step: the handler is called with an empty name and digest,
    // which replaces what was saved before.
    EXPECT_EQ(*fSaved, std::make_pair(std::string(), std::string()));
    ExpectParams("", "");
}

TEST_F(LoginRemember, ARefusedLoginRemembersNothing)
{
    Validate("wrong", true);
    // With a wrong password the handler is not called at all, so a saved login from an earlier
    // session is not emptied.
    EXPECT_FALSE(fSaved.has_value());
    VString user, password, digest;
    fParams->GetLoginUser(user, password, digest);
    EXPECT_EQ(user.ToStdString(), "Ann") << "the parameters are left as they were";
}

TEST_F(LoginRemember, TheListFormOffersTheUsersAndLogsInTheSelectedOne)
{
    // The name is given as "ann" while the user is "Ann"; the selection checked further down shows
    // that the case does not matter.
    PassDelegate delegate(nullptr, VString("ann"), false, true, fParams.Get());
    V8ZDialog* dialog = V8ZDialog::Create(fDialogs.Get(), VString("PassBootList"), &delegate, nullptr);
    ASSERT_NE(dialog, nullptr);
    delegate.DoDialogLoaded(dialog);
    VTree* list = delegate.GetUsersList();
    ASSERT_NE(list, nullptr);
    // The dialog's "listpass" value is the tree's reference number, and that number leads back to
    // the same VTree object.
    EXPECT_EQ(dialog->GetLong(VString("listpass")), list->GetTreeRef());
    VRefPtr<VTree> registered = AdoptRef(VTree::GetVTree(list->GetTreeRef(), nullptr));
    EXPECT_EQ(registered.Get(), list);
    // The users sorted by name (the setting's default), each with the
    // picture of its kind; the delegate's user selected.
    ASSERT_EQ(list->GetChildCount(), 3u);
    std::vector<int32_t> refs;
    std::vector<std::string> pictures;
    // std::as_const picks the const overload of GetItems, as the list is read here and not
    // changed.
    for (const VTree::Item& item : std::as_const(*list).GetItems()) {
        refs.push_back(item.GetTreeItemRef());
        VString picture;
        // The next statement dereferences the custom data, so a null has to end the test here.
        ASSERT_NE(item.GetCustomData(), nullptr);
        (void)item.GetCustomData()->GetString(VValueBag::StKey("picture"), picture);
        pictures.push_back(picture.ToStdString());
    }
    // Name order differs from ID order: user 1, the Designer, comes last, and so a list sorted by
    // ID would fail.
    EXPECT_EQ(refs, (std::vector<int32_t>{2, fAnn, 1}));   // Administrator, Ann, Designer
    EXPECT_EQ(pictures,
              (std::vector<std::string>{"images/toolbox/users_groups/902.png", "images/toolbox/users_groups/903.png",
                                        "images/toolbox/users_groups/900.png"}));
    EXPECT_EQ(list->GetPendingSelectionByRef(), std::vector<int32_t>{fAnn});
    // The user picks the Designer and types the Designer's password.
    list->GetPendingSelectionByRef() = {1};
    // "boss" is the password of user 1 and not Ann's, so the login can succeed only if the
    // selection, and not the delegate's original user, decides who logs in.
    dialog->SetString(VString("password"), VString("boss"), false);
    dialog->SetLong(VString("cbRememberPassword"), 1);
    delegate.DoDialogValidated(dialog);
    V8ZDialog::CloseAndRelease(dialog, false);
    ASSERT_TRUE(fSaved.has_value());
    VString designer;
    // The name is asked from the manager, so the check holds whatever name the default user 1 was
    // given.
    ASSERT_TRUE(fUsers->GetUserNameByID(1, designer));
    EXPECT_EQ(fSaved->first, designer.ToStdString());
}
