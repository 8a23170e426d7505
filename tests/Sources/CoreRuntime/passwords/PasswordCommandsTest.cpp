// The user, group and password commands as method lines over a security
// manager of a project (no host database here, so the code runs with the
// Designer's rights; the rights of other users are followed by the
// application's run on the sample): the current-user modes and the alias,
// lists, attributes with memberships and the star operand, groups and
// their members, deleting, checking passwords, plug-in access groups, the
// users BLOB of a binary database, password hashes, and the toolbox's
// users page that changing one's own password opens.
#include <gtest/gtest.h>

#include <crypt.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "language/definition/VCommandRegistration.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/dialogs/V8ZToolboxWindow.h"
#include "platform/core/VJSONValue.h"
#include "security/VChangePasswordTempo.h"
#include "security/VSecurityManager.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"

using interp_test::Harness;
using namespace ovak;

namespace {

// The fixture creates its group under this ID, and the tests compare memberships, owners and
// plug-in grants with it.
constexpr int32_t kClerks = 15001;
// The fake clock that the throttle reads. Reading it does not move it; each yield adds 600, so a
// wait ends through its own yields and takes no real time. It is not set back between tests and
// simply goes on growing.
std::atomic<uint32_t> sTicks{0};

// Copies a text array of the harness out as standard strings. Elements are read from 1 to the
// count, so element 0 is left out. A missing variable, or one that is no array, gives the same
// empty vector as an array without elements; check the result of Run as well where that difference
// matters.
std::vector<std::string> Texts(Harness& h, const std::string& inName)
{
    std::vector<std::string> out;
    const champvar_template<256>* cell = h.Cell(inName);
    if (cell == nullptr || !IsArrayKind(cell->fKind))
        return out;
    for (int i = 1; i <= cv_ArrayCount(*cell); ++i) {
        VString s;
        (void)GetStringFromArrayWithFormat(*cell, i, s, 0, VString(), nullptr);
        out.push_back(s.ToStdString());
    }
    return out;
}

// The counterpart of Texts for numbers: each element is read as a real and cut to an int, which is
// exact for the longint IDs used here.
std::vector<int> Longs(Harness& h, const std::string& inName)
{
    std::vector<int> out;
    const champvar_template<256>* cell = h.Cell(inName);
    if (cell == nullptr || !IsArrayKind(cell->fKind))
        return out;
    for (int i = 1; i <= cv_ArrayCount(*cell); ++i)
        out.push_back(int(GetRealFromArray(*cell, i)));
    return out;
}

// Gives each test a fresh project manager with two users of its own beside the default ones: Clerk
// (3), with a password and in the group Clerks, and Boss (4), without a password and in no group.
// The manager, the alias and the throttle's clock are application state outside the harness, so
// they are put in place and taken away here.
class PasswordCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        fManager = AdoptRef(new VSecurityManager(true));
        fManager->_CreateDefaultUsersIfNeeded();
        ASSERT_TRUE(fManager->_AddUser(3, VString("Clerk"), VString("clerk-pw"), 0));
        ASSERT_TRUE(fManager->_AddUser(4, VString("Boss"), VString(), 0));
        ASSERT_TRUE(fManager->_AddGroup(kClerks, VString("Clerks"), {3}));
        // The manager is installed only once its users and groups exist. The fixture's fManager
        // keeps a reference for as long as the test runs, so tests can also ask the manager
        // directly and compare it with what the commands answer.
        SetSecurityManager(fManager.Get());
        SetApplicationUserAlias(VString());
        // Failed checks count for the throttle: its waits pass on a fake clock.
        VChangePasswordTempo::SetClockAndYield([] { return sTicks.load(); }, [] { sTicks += 600; });
        // Clears what failed checks of an earlier test left in the throttle, after the fake clock
        // is in place so that the fresh state belongs to that clock.
        VChangePasswordTempo::Reset();
    }
    void TearDown() override
    {
        // Runs before the members of the fixture are destroyed, so the application lets go of the
        // manager while fManager still holds it. It also runs when an assertion in SetUp or in the
        // test has failed.
        SetSecurityManager(nullptr);
        VChangePasswordTempo::SetClockAndYield(nullptr, nullptr);
    }
    VRefPtr<VSecurityManager> fManager;
};

// The v variables are read before the alias is set and the w variables after it, in one run.
// Comparing the pairs shows which modes follow the alias: 0 and 2 change to "Front desk", while 1
// and 5 answer as before.
TEST_F(PasswordCommands, CurrentUserModesAndTheAlias)
{
    Harness h;
    ASSERT_EQ(h.Run("v0:=Encode password(0)\nv1:=Encode password(1)\nv2:=Encode password(2)\nv5:=Encode password(5)\n"
                    "Set user alias(\"Front desk\")\nw0:=Encode password(0)\nw1:=Encode password(1)\n"
                    "w2:=Encode password(2)\nw5:=Encode password(5)"),
              0);
    // Without a host database the user has no name here (the run on the
    // sample shows the names): mode 0 gives the name until an alias is set.
    EXPECT_EQ(h.Text("v0"), h.Text("v1"));
    EXPECT_EQ(h.Text("v2"), "");
    EXPECT_EQ(h.Text("v5"), "");
    EXPECT_EQ(h.Text("w0"), "Front desk");
    EXPECT_EQ(h.Text("w1"), h.Text("v1"));
    EXPECT_EQ(h.Text("w2"), "Front desk");
    EXPECT_EQ(h.Text("w5"), "");
    // The alias outlives the harness. An assertion that ends the test early skips this line, and
    // then SetUp of the next test of the fixture clears the alias.
    SetApplicationUserAlias(VString());
}

// The second run is one chain on the user it creates: the attributes are read after the creation,
// changed with "*" as the password, and read again. vFirstOwner is copied in between, because a
// later call could write vOwner again.
TEST_F(PasswordCommands, ListsAttributesAndTheStarOperand)
{
    Harness h;
    ASSERT_EQ(h.Run("Get user list(aNames;aIDs)\nGet group list(aGNames;aGIDs)\n"
                    "Declare longint array(aMember;0)\n"
                    "Get user attributes(3;vName;vMethod;vPass;vUses;vLast;aMember;vOwner)"),
              0);
    const std::vector<std::string> names = Texts(h, "aNames");
    const std::vector<int> ids = Longs(h, "aIDs");
    ASSERT_EQ(names.size(), ids.size());
    // Clerk and Boss from the fixture plus the two users that _CreateDefaultUsersIfNeeded makes.
    EXPECT_EQ(ids.size(), 4u);
    // Only the presence of the name is asked for, so the test does not depend on the order of the
    // list or on the names of the default users.
    EXPECT_NE(std::find(names.begin(), names.end(), "Clerk"), names.end());
    EXPECT_EQ(Texts(h, "aGNames"), (std::vector<std::string>{"Clerks"}));
    EXPECT_EQ(Longs(h, "aGIDs"), (std::vector<int>{kClerks}));
    EXPECT_EQ(h.Text("vName"), "Clerk");
    EXPECT_EQ(h.Text("vPass"), "");   // passwords are never given out
    EXPECT_EQ(Longs(h, "aMember"), (std::vector<int>{kClerks}));

    // A new user; then the star keeps the password while the name changes.
    ASSERT_EQ(h.Run("Declare longint array(aG;1)\naG{1}:=" + std::to_string(kClerks) +
                    "\nvID:=Set user attributes(-1;\"Ann\";\"\";\"ann-pw\";0;!00-00-00!;aG;" + std::to_string(kClerks) +
                    ")\n"
                    "Get user attributes(vID;vName;vMethod;vPass;vUses;vLast;aMember;vOwner)\nvFirstOwner:=vOwner\n"
                    "Set user attributes(vID;\"Anne\";\"AnnStart\";*;7;!00-00-00!)\n"
                    "vOld:=Check password(\"Anne\";\"ann-pw\")\nvNew:=Check password(vID;\"*\")\n"
                    "Get user attributes(vID;vName;vMethod;vPass;vUses;vLast)\n"
                    "vIn:=Is user in group(\"Anne\";\"Clerks\")"),
              0);
    const int32_t ann = int32_t(h.Real("vID"));
    // The ID -1 asks for a new user, and the command answers the number given. It must lie above
    // 4, the highest one the fixture has used.
    EXPECT_GT(ann, 4);
    EXPECT_TRUE(h.Bool("vOld"));
    // "*" must be taken as "keep the password". If it were stored as text, this check would
    // succeed and the one with "ann-pw" would fail.
    EXPECT_FALSE(h.Bool("vNew"));
    EXPECT_EQ(h.Text("vName"), "Anne");
    EXPECT_EQ(h.Text("vMethod"), "AnnStart");
    EXPECT_EQ(h.Real("vUses"), 7);
    // The second change passes no groups at all. Ann's membership from the creation must survive
    // that, and the group is now asked for under the new name.
    EXPECT_TRUE(h.Bool("vIn"));
    EXPECT_EQ(h.Real("vFirstOwner"), kClerks);   // the default owner given at creation
    VString digest;
    VString name;
    // Looks past the commands at the stored digest. It has to equal the digest of "ann-pw"
    // computed afresh, so the change with "*" has neither replaced it nor digested it a second
    // time.
    ASSERT_TRUE(fManager->GetUserNameAndCypheredPassword(ann, name, digest));
    VString expected;
    VSecurityManager::GetPasswordDigest(VString("ann-pw"), expected);
    EXPECT_EQ(digest.ToStdString(), expected.ToStdString());
}

// The table holds one refused line per case with the error that Run must return. The used name is
// given as "clerk" although the user is called "Clerk", so the comparison of names must ignore
// case.
TEST_F(PasswordCommands, UnknownUsersAndGroupsAndRefusedChanges)
{
    struct {
        const char* fName;
        const char* fLines;
        int fError;
    } cases[] = {
        {"new user without a name", "vID:=Set user attributes(-1;\"\";\"\";\"x\";0;!00-00-00!)", -9979},
        {"new user of a used name", "vID:=Set user attributes(-1;\"clerk\";\"\";\"x\";0;!00-00-00!)", -9979},
        {"attributes of nobody", "vName:=\"was\"\nGet user attributes(99;vName;vMethod;vPass;vUses;vLast)", -9979},
        {"group of nobody", "Declare longint array(aM;2)\nGet group attributes(15099;vName;vOwner;aM)", -9979},
        {"deleting the Administrator", "Delete user(2)", -9937},
        {"deleting the Designer", "Delete user(1)", -9937},
        {"deleting nobody", "Delete user(77)", -9979},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        // A harness of its own for each case, so no variable or error state of one refused line
        // reaches the next.
        Harness h;
        EXPECT_EQ(h.Run(c.fLines), c.fError);
    }
    // An unknown user's attributes are empty texts and zeros.
    Harness h;
    (void)h.Run("vName:=\"was\"\nvUses:=5\nGet user attributes(99;vName;vMethod;vPass;vUses;vLast)");
    // vName and vUses held "was" and 5 before the call. The failing command must still write its
    // outputs, or a caller that ignores the error would take the old values for those of the user.
    EXPECT_EQ(h.Text("vName"), "");
    EXPECT_EQ(h.Real("vUses"), 0);
    // The group of nobody leaves an empty members array.
    (void)h.Run("Declare longint array(aM;2)\nGet group attributes(15099;vName;vOwner;aM)");
    EXPECT_TRUE(Longs(h, "aM").empty());
}

// Creates a group from members given as 4, 3 and reads it back before and after user 3 is deleted.
// vName and vOwner are filled by both reads, so the checks see the values of the second one and
// show that the deletion left the rest of the group alone.
TEST_F(PasswordCommands, GroupsMembersAndDeletion)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare longint array(aM;2)\naM{1}:=4\naM{2}:=3\n"
                    "vG:=Set group attributes(-1;\"Managers\";4;aM)\n"
                    "Declare longint array(aBack;0)\nGet group attributes(vG;vName;vOwner;aBack)\n"
                    "vBossIn:=Is user in group(\"Boss\";\"Managers\")\n"
                    "Delete user(3)\nvGone:=Is user deleted(3)\nvThere:=Is user deleted(4)\n"
                    "Declare longint array(aAfter;0)\nGet group attributes(vG;vName;vOwner;aAfter)"),
              0);
    // The group was asked for with -1, so the manager chose its number; that number must be one
    // that counts as a group's.
    EXPECT_TRUE(sec_IsGroupID(int32_t(h.Real("vG"))));
    EXPECT_EQ(h.Text("vName"), "Managers");
    EXPECT_EQ(h.Real("vOwner"), 4);
    EXPECT_EQ(Longs(h, "aBack"), (std::vector<int>{3, 4}));   // ascending
    EXPECT_TRUE(h.Bool("vBossIn"));
    EXPECT_TRUE(h.Bool("vGone"));
    EXPECT_FALSE(h.Bool("vThere"));
    // Deleting a user also takes him out of his groups: of 3 and 4 only 4 is left, and the ID 3
    // does not stay behind as a member.
    EXPECT_EQ(Longs(h, "aAfter"), (std::vector<int>{4}));
    // 0 is the answer for a name that belongs to nobody, so the deleted user can no longer be
    // found by name either.
    EXPECT_EQ(fManager->FindUserByName(VString("Clerk")), 0);
}

// OK is copied to a variable straight after the login, as it holds the result of the last command
// that sets it. vInside is set to 0 before each run; a 1 must therefore come from that run and not
// from the one before.
TEST_F(PasswordCommands, AProjectChangesItsUserFromCodeOnlyInTheSQLAuthenticationMethod)
{
    Harness h;
    h.AddMethod("onSqlAuthentication", "Change privileges(\"Clerk\";\"clerk-pw\")\nvInside:=OK\n");
    h.AddMethod("Nested", "onSqlAuthentication\n");
    // A local project keeps its user: no error, OK false.
    ASSERT_EQ(h.Run("Change privileges(\"Clerk\";\"clerk-pw\")\nvOutside:=OK"), 0);
    EXPECT_EQ(h.Real("vOutside"), 0);
    // Inside the SQL authentication method (at any depth) the login runs.
    ASSERT_EQ(h.Run("vInside:=0\nonSqlAuthentication"), 0);
    EXPECT_EQ(h.Real("vInside"), 1);
    ASSERT_EQ(h.Run("vInside:=0\nNested"), 0);
    EXPECT_EQ(h.Real("vInside"), 1);
    ASSERT_EQ(h.Run("Change privileges(\"Clerk\";\"clerk-pw\")\nvOutside:=OK"), 0);
    EXPECT_EQ(h.Real("vOutside"), 0) << "once the method has returned, the rule holds again";
}

// One run covers the accepted and the refused forms. The third parameter True says that the
// password is given as a digest: v3 passes the digest and succeeds, while v6 passes the clear text
// with the same flag and fails.
TEST_F(PasswordCommands, CheckingPasswordsByNameIDOrDigest)
{
    VString digest;
    VSecurityManager::GetPasswordDigest(VString("clerk-pw"), digest);
    Harness h;
    ASSERT_EQ(h.Run("v1:=Check password(\"Clerk\";\"clerk-pw\")\nv2:=Check password(3;\"clerk-pw\")\n"
                    "v3:=Check password(3;\"" +
                    digest.ToStdString() +
                    "\";True)\nv4:=Check password(3;\"Clerk-pw\")\n"
                    "v5:=Check password(\"Nobody\";\"clerk-pw\")\nv6:=Check password(3;\"clerk-pw\";True)\n"
                    "v7:=Check password(4;\"\")\nvDefault:=Get default user"),
              0);
    EXPECT_TRUE(h.Bool("v1"));
    EXPECT_TRUE(h.Bool("v2"));
    EXPECT_TRUE(h.Bool("v3"));
    // Only the first letter differs from the right password, so unlike user names, passwords are
    // compared with case.
    EXPECT_FALSE(h.Bool("v4"));
    EXPECT_FALSE(h.Bool("v5"));
    EXPECT_FALSE(h.Bool("v6"));   // the clear text is no digest
    EXPECT_TRUE(h.Bool("v7"));    // a user without password
    EXPECT_EQ(h.Real("vDefault"), fManager->GetDefaultUser());
}

// Each command is followed by a copy of OK, since the next command overwrites it. An unknown group
// and an unknown plug-in number both end with OK 0 and no error, which is why the whole text still
// returns 0 from Run.
TEST_F(PasswordCommands, PluginAccessGroups)
{
    Harness h;
    ASSERT_EQ(h.Run("vSet:=Set plugin group access(808465209;\"Clerks\")\nvOK1:=OK\n"
                    "vName:=Get plugin group access(808465209)\nvOK2:=OK\n"
                    "Set plugin group access(808464697;\"No such group\")\nvOK3:=OK\n"
                    "Set plugin group access(12345;\"Clerks\")\nvOK4:=OK\n"
                    "vNone:=Get plugin group access(12345)\nvOK5:=OK\n"
                    "Set plugin group access(808465207;\"*\")\nvOK6:=OK\n"
                    "Get plugin list(aNumbers;aNames)\nvCount:=Array length(aNumbers)"),
              0);
    EXPECT_EQ(h.Real("vOK1"), 1);
    EXPECT_EQ(h.Text("vName"), "Clerks");
    EXPECT_EQ(h.Real("vOK2"), 1);
    EXPECT_EQ(h.Real("vOK3"), 0);
    EXPECT_EQ(h.Real("vOK4"), 0);
    EXPECT_EQ(h.Text("vNone"), "");
    EXPECT_EQ(h.Real("vOK5"), 0);
    EXPECT_EQ(h.Real("vOK6"), 1);
    // The manager is asked with numbers of its own, not with those of the command lines. kClerks
    // must come from the first line, because the other grant to "Clerks" was refused.
    EXPECT_EQ(fManager->GetGranterGroup(3000, nullptr), kClerks);
    EXPECT_EQ(fManager->GetGranterGroup(13000, nullptr), VSecurityManager::EVERYONE);
    // The list of plug-ins is empty, so granting access to one did not depend on it being in that
    // list.
    EXPECT_EQ(h.Real("vCount"), 0);
}

TEST_F(PasswordCommands, PasswordHashesAndTheirOptions)
{
    Harness h;
    ASSERT_TRUE(h.SetJSON("vOpts", R"({"cost":5})"));
    ASSERT_EQ(h.Run("vHash:=Password hash generate(\"s3cret\";vOpts)\nvAlgo:=vOpts.algorithm\n"
                    "vPlain:=Password hash generate(\"s3cret\")\n"
                    "vGood:=Password hash verify(\"s3cret\";vHash)\nvBad:=Password hash verify(\"s3creT\";vHash)\n"
                    "vJunk:=Password hash verify(\"s3cret\";\"not a hash\")"),
              0);
    const std::string hash = h.Text("vHash");
    // A bcrypt hash starts with its variant and its cost in two digits: the cost 5 of the options
    // gives "$2b$05$", and the call without options gives the default, "$2b$10$".
    EXPECT_EQ(hash.substr(0, 7), "$2b$05$");
    EXPECT_EQ(h.Text("vAlgo"), "bcrypt");   // set in the caller's object
    EXPECT_EQ(h.Text("vPlain").substr(0, 7), "$2b$10$");
    // A check independent of the verify command: crypt reads the variant, cost and salt from the
    // front of the hash, so the right password must reproduce the same string.
    EXPECT_EQ(std::string(crypt("s3cret", hash.c_str())), hash);
    EXPECT_TRUE(h.Bool("vGood"));
    EXPECT_FALSE(h.Bool("vBad"));
    EXPECT_FALSE(h.Bool("vJunk"));
    // Options of another algorithm or an impossible cost make no hash.
    ASSERT_TRUE(h.SetJSON("vOpts", R"({"algorithm":"md5"})"));
    ASSERT_TRUE(h.SetJSON("vCost", R"({"cost":99})"));
    // The run itself must succeed: options that cannot be used give an empty text, and a caller
    // has to look at the result.
    ASSERT_EQ(h.Run("vH1:=Password hash generate(\"s3cret\";vOpts)\nvH2:=Password hash generate(\"s3cret\";vCost)"), 0);
    EXPECT_EQ(h.Text("vH1"), "");
    EXPECT_EQ(h.Text("vH2"), "");
}

// Works outside the fixture because it needs a manager made with false, for a binary database, and
// later one made with true, for a project. Each is installed in turn while the same harness keeps
// its blob vB.
TEST(PasswordCommandsBinary, UsersBlobHoldsTheAdministrationSet)
{
    VRefPtr<VSecurityManager> manager = AdoptRef(new VSecurityManager(false));
    ASSERT_TRUE(manager->_AddUser(-3, VString("Auditor"), VString("a-pw"), 0));
    SetSecurityManager(manager.Get());
    Harness h;
    ASSERT_EQ(h.Run("Declare blob(vB)\nUsers to blob(vB)\nvOK1:=OK\nvSize:=Blob length(vB)"), 0);
    EXPECT_EQ(h.Real("vOK1"), 1);
    EXPECT_GT(h.Real("vSize"), 5);
    // The BLOB holds the administration set's bag stream with the user.
    const champvar_template<256>* cell = h.Cell("vB");
    ASSERT_NE(cell, nullptr);
    // The cell holds a handle, a pointer to the pointer to the bytes, and the size is kept beside
    // it. The bytes still belong to the cell, so they are read before the next run changes vB.
    char** handle = cv_Get<char**>(*cell, kCVOffBlobHandle);
    const int32_t size = cv_Get<int32_t>(*cell, kCVOffBlobSize);
    VRefPtr<VSecurityManager> other = AdoptRef(new VSecurityManager(false));
    // The stream is loaded into a second manager that has never seen the user. Finding Auditor
    // there proves that the name travelled in the bytes.
    ASSERT_TRUE(other->LoadFromUGHandle(*handle, size_t(size)));
    VString name;
    EXPECT_TRUE(other->GetUserNameByID(-3, name));
    EXPECT_EQ(name.ToStdString(), "Auditor");
    // A BLOB too short to hold users is refused.
    ASSERT_EQ(h.Run("Set blob length(vB;2)\nBlob to users(vB)\nvOK3:=OK"), 0);
    EXPECT_EQ(h.Real("vOK3"), 0);
    // A project keeps its users in its document: the BLOB stays empty.
    VRefPtr<VSecurityManager> project = AdoptRef(new VSecurityManager(true));
    SetSecurityManager(project.Get());
    ASSERT_EQ(h.Run("Users to blob(vB)\nvOK4:=OK\nvSize:=Blob length(vB)"), 0);
    EXPECT_EQ(h.Real("vOK4"), 1);
    // vB still had 2 bytes from the refused load, so a size of 0 shows that the command empties
    // the blob rather than leaving it untouched.
    EXPECT_EQ(h.Real("vSize"), 0);
    SetSecurityManager(nullptr);
}

}   // namespace

namespace {

// The opener's two functions receive no context of the test, so what they record and what they
// answer is kept in these file variables.
std::vector<int32_t> gShownPages;
std::vector<int32_t> gPagesAsked;
VRefPtr<VDialogFormInfo> gToolboxForm;

V8ZDialog* ShowToolboxPage(int32_t inPage)
{
    gShownPages.push_back(inPage);
    return V8ZDialog::CreateWithForm(gToolboxForm.Get(), nullptr, nullptr);
}

// Hands out the queued pages first in, first out. kToolboxPage_None on an empty queue is what ends
// the reopening of the toolbox.
int32_t NextToolboxPage()
{
    if (gPagesAsked.empty())
        return kToolboxPage_None;
    const int32_t page = gPagesAsked.front();
    gPagesAsked.erase(gPagesAsked.begin());
    return page;
}

}   // namespace

// Calls the command's handler directly and plays the toolbox with the two functions above. With 2
// and 1 queued the pages shown are 1, 2, 1: the users page that the command opens itself, then the
// two asked for, after which the empty queue ends it.
TEST(ChangeOwnPassword, TheToolboxOpensOnTheUsersPageAndOnEachPageItsDialogAsksFor)
{
    Harness h;
    VJSONObject description;
    ASSERT_TRUE(description.SetPropertyAsString(VString("name"), VString("Toolbox page")));
    gToolboxForm = AdoptRef(VDialogFormInfo::CreateFromDescription(description, nullptr));
    ASSERT_TRUE(gToolboxForm);
    const V8ZCommandHandler changePassword = FindAddedCommandHandler(281);
    ASSERT_NE(changePassword, nullptr);
    // OK is set to 0 first, so the 1 read afterwards comes from the handler. The block is built
    // over the harness's context; that way the handler and the method lines work on the same OK.
    auto run = [&] {
        ASSERT_EQ(h.Run("OK:=0"), 0);
        calcblock block(&h.Context());
        runtime8zLink link;
        link.fBlock = &block;
        changePassword(&link);
        ASSERT_EQ(h.Run("vOK:=OK"), 0);
    };

    // Without a toolbox nothing shows; the command still ends with OK.
    run();
    EXPECT_EQ(h.Real("vOK"), 1);

    SetToolboxWindowOpener({&ShowToolboxPage, &NextToolboxPage});
    gPagesAsked = {2, 1};
    run();
    EXPECT_EQ(gShownPages, (std::vector<int32_t>{1, 2, 1}));
    EXPECT_EQ(h.Real("vOK"), 1);

    // The opener goes first, since ShowToolboxPage builds its dialog from gToolboxForm.
    SetToolboxWindowOpener({});
    gToolboxForm = nullptr;
}
