// The security manager over real project folders ("directory.json" written
// by Validate, mode 0600, and read back identically by a second manager;
// defaults that write no file; bad documents), its changes and rights
// (renames, passwords, SQL schemas, granters, tokens by name) and, against a
// fake server channel, the remote client's requests.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "project/V8ZProject.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VStream.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"

using namespace ovak;

namespace {

// Gives each test a project of its own in a temporary folder: SetUp builds a minimal project on
// disk, the tests open one or more managers on it in turn, and TearDown deletes the tree. Managers
// share nothing but the folder and fProject, so what a second one knows of an earlier one's
// changes has come through the file.
class ManagerStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovak_security_XXXXXX").string();
        // mkdtemp creates the folder and writes the chosen name over the X characters in place. It
        // therefore needs a writable buffer, and fRoot can be taken from the pattern only
        // afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = std::string(pattern) + "/";
        VFile file(VFilePath(VString((fRoot + "P/Project/P.8ZProject").c_str())));
        VRefPtr<VFolder> parent = AdoptRef(file.RetainParentFolder());
        // The folders must exist before the project file is written, and the file before
        // V8ZProject::Create is given it.
        ASSERT_EQ(parent->CreateRecursive(), VE_OK);
        ASSERT_EQ(file.SetContentAsString(VString("{}")), VE_OK);
        fProject = AdoptRef(V8ZProject::Create(&file, nullptr));
        ASSERT_TRUE(fProject);
    }
    void TearDown() override { (void)VFolder(VFilePath(VString(fRoot.c_str()))).DeleteForced(); }

    VRefPtr<VSecurityManager> Open()
    {
        // AdoptRef takes over the reference that new created, so the manager is released with the
        // last VRefPtr. A refused opening is reported here as a failure, so tests that expect a
        // refusal build the manager themselves.
        auto m = AdoptRef(new VSecurityManager(fProject.Get()));
        EXPECT_TRUE(m->BaseOpened());
        return m;
    }
    std::string DirectoryPath() const { return fRoot + "P/Settings/directory.json"; }
    // Gives an empty string when the file cannot be opened, so a caller that expects a file has to
    // check for empty text.
    std::string ReadDirectory() const
    {
        std::ifstream in(DirectoryPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteDirectory(const std::string& inText) const
    {
        VFile file(VFilePath(VString(DirectoryPath().c_str())));
        // SetUp makes only the Project folder; the Settings folder next to it has to be created
        // together with the file.
        ASSERT_EQ(file.SetContent(inText.data(), inText.size(), true, FCR_CreateFolders), VE_OK);
    }
    // Turns the whole state of a manager into text, so that two managers can be compared in one
    // step without touching the file.
    static std::string Dump(VSecurityManager& inManager)
    {
        VRefPtr<VJSONObject> document = AdoptRef(inManager.CreatePUGFileObject());
        VString text;
        VJSONWriter writer(0);
        EXPECT_EQ(writer.StringifyObject(document.Get(), text), VE_OK);
        return text.ToStdString();
    }

    std::string fRoot;
    VRefPtr<V8ZProject> fProject;
};

TEST_F(ManagerStorage, DefaultsWriteNoFileAndAChangeIsReadBackIdentically)
{
    {
        auto m = Open();
        // A project without a users file starts with two users, IDs 1 and 2.
        EXPECT_EQ(m->GetUsersCount(eSMR_Design), 2);
        EXPECT_TRUE(m->SQLSchemaExists(VString("DEFAULT_SCHEMA")));
        EXPECT_TRUE(m->IsFreeAccess());
        // The file is looked for only after closing, so that a write made on closing would be
        // noticed too.
        m->BaseClosed();
        EXPECT_FALSE(VFile(VFilePath(VString(DirectoryPath().c_str()))).Exists())
            << "nothing differs from the defaults";
    }
    std::string written;
    {
        auto m = Open();
        // The password on user 1 is what ends free access, which the second manager checks after
        // reading the file.
        ASSERT_TRUE(m->ChangeUserPassword(1, VString("s3cret")));
        const int32_t sales = m->CreateGroup(eSMR_Design, VString("Sales"));
        const int32_t anna = m->CreateUser(eSMR_Design, VString("Anna"));
        // Groups are numbered above 15000, and new users come after the two default ones.
        ASSERT_TRUE(sales > 15000 && anna > 2);
        const std::vector<int32_t> members{anna};
        ASSERT_TRUE(m->SetGroupAttributes(sales, VString("Sales"), 0, &members));
        // Gives right 3 (all rights) on schema 1 to the group, not to Anna; she gets it as a
        // member.
        ASSERT_EQ(m->SQLSchemaGrant(3, 1, sales), VE_OK);
        m->SetGranterGroup(3000, sales, nullptr);
        m->Validate(false);
        // The text is kept for the byte-for-byte comparison below and read before BaseClosed, so
        // it shows what Validate itself wrote.
        written = ReadDirectory();
        ASSERT_FALSE(written.empty());
        struct stat st {};
        ASSERT_EQ(::stat(DirectoryPath().c_str(), &st), 0);
        // The mask drops the file type bits of st_mode and leaves the permissions: reading and
        // writing for the owner, nothing for others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds password digests";
        EXPECT_EQ(written.find("s3cret"), std::string::npos) << "never the clear password";
        EXPECT_NE(written.find("\"password\""), std::string::npos);
        EXPECT_EQ(written.find("reboot"), std::string::npos);
        m->BaseClosed();
    }
    auto again = Open();
    EXPECT_FALSE(again->IsFreeAccess());
    EXPECT_TRUE(again->ValidateUserPassword(1, false, VString("s3cret"), false));
    EXPECT_FALSE(again->ValidateUserPassword(1, false, VString("wrong"), false));
    // The IDs are looked up again by name instead of being carried over from the first manager.
    // "sales" also shows that the search ignores case.
    const int32_t sales = again->FindGroupByName(VString("sales"));
    const int32_t anna = again->FindUserByName(VString("Anna"));
    EXPECT_TRUE(again->IsInGroup(sales, anna));
    // The three lists name the schemas wanted for reading, for writing and with all rights. Anna
    // passes through her group, while user 2, who is not in Sales, fails on the same question.
    EXPECT_TRUE(again->SQLSchemaAreGranted(anna, {}, {}, {1}));
    EXPECT_FALSE(again->SQLSchemaAreGranted(2, {}, {}, {1}));
    EXPECT_EQ(again->GetGranterGroup(3000, nullptr), sales);
    // Written again unchanged, the file is the same text, but for the
    // settings that named user 1 by its keyword: read back, they hold its
    // name.
    again->Validate(true);
    std::string expected = written;
    for (const std::string key : {"\"localGenericWebUser\": \"", "\"remoteGenericWebUser\": \""}) {
        const size_t at = expected.find(key + "designer\"");
        // The replacement below needs a valid position, so a missing key stops the test here.
        ASSERT_NE(at, std::string::npos);
        // The value starts right after the key text, and 8 is the length of "designer". Only the
        // case of the first letter changes, so the rest of the text keeps its place.
        expected.replace(at + key.size(), 8, "Designer");
    }
    // As the expected text differs from the first one, this also proves that the file was really
    // written again; an untouched file would fail.
    EXPECT_EQ(ReadDirectory(), expected);
    auto third = Open();
    EXPECT_EQ(Dump(*third), Dump(*again));
}

// Opening and closing a project changes nothing of its users file: one
// that holds only the defaults is not deleted, and one that holds more is
// not written again in the manager's own layout.
TEST_F(ManagerStorage, OpeningAndClosingLeaveTheUsersFileAsItIs)
{
    // The first text holds nothing beyond the defaults; the second has a group and is written on
    // one line. Between them they would reveal a deletion on closing as well as a rewrite.
    for (const std::string text : {std::string("{\n\t\"users\": [],\n\t\"groups\": []\n}\n"),
                                   std::string("{\"groups\":{\"Sales\":{\"users\":[]}}}")}) {
        WriteDirectory(text);
        auto m = Open();
        m->BaseClosed();
        // Existence is checked before the content, so that a deleted file is reported as such and
        // not as a difference in text.
        ASSERT_TRUE(VFile(VFilePath(VString(DirectoryPath().c_str()))).Exists()) << text;
        EXPECT_EQ(ReadDirectory(), text);
    }
}

TEST_F(ManagerStorage, BadDocumentsKeepTheDefaultsMemberByMember)
{
    // A document that is no JSON object is never taken for an absent one
    // (the default users, without passwords): the opening is refused, and
    // the error names the file.
    for (const char* text : {"not json at all", "[1, 2]", "\"just a string\"", "{\"users\": {\"designer\""}) {
        WriteDirectory(text);
        // Open() is not used here because it expects BaseOpened to succeed.
        auto m = AdoptRef(new VSecurityManager(fProject.Get()));
        EXPECT_FALSE(m->BaseOpened()) << text;
        ASSERT_FALSE(ovak::VErrorContext::Current().IsEmpty()) << text;
        EXPECT_NE(ovak::VErrorContext::Current().GetLast()->GetMessage().ToStdString().find("directory.json"),
                  std::string::npos)
            << text;
        // The error context outlasts the manager. Without clearing it, an error left by one text
        // would satisfy the checks for the next one.
        ovak::VErrorContext::Current().Clear();
    }
    // Members of the wrong type are skipped one by one; an unknown granter
    // key ends the granters; names that do not resolve give nobody.
    WriteDirectory(R"({"users": {"designer": {"alias": 5, "password": ["x"]}, "Bob": {"startupMethod": 3},
                                 "Carl": "not an object"},
                      "groups": {"A": {"users": ["Bob", 7, "Ghost"], "groups": ["B"]}, "B": {"users": "Bob"}},
                      "remoteGranters": {"web": "A", "elsewhere": "*", "soap": "*"},
                      "sqlSchemaGranters": {"DEFAULT_SCHEMA": {"readOnlyAccessGroup": "*", "allAccessGroup": "Ghosts"}},
                      "settings": {"designAccessGroup": 12, "remoteDefaultUser": "Bob"}})");
    auto m = Open();
    EXPECT_TRUE(m->IsFreeAccess()) << "a password of the wrong type is no password";
    VString name;
    EXPECT_TRUE(m->GetUserNameByID(1, name));
    // The alias is a number and is skipped, so user 1 keeps the name given by the key of the
    // entry.
    EXPECT_EQ(name.ToStdString(), "designer");
    const int32_t bob = m->FindUserByName(VString("Bob"));
    // Without an "administrator" entry, Bob still never takes user 2's ID.
    EXPECT_GT(bob, 2);
    EXPECT_TRUE(m->GetUserNameByID(2, name));
    // An entry whose value is a string and not an object creates no user, and the entries around
    // it are still read.
    EXPECT_EQ(m->FindUserByName(VString("Carl")), 0);
    const int32_t a = m->FindGroupByName(VString("A")), b = m->FindGroupByName(VString("B"));
    std::set<int32_t> members;
    // Of the users listed in A, only Bob counts: 7 is no string and Ghost is no user. Group B
    // makes the second member, although it comes later in the document.
    EXPECT_EQ(m->GetGroupMembers(a, members), 2);
    EXPECT_TRUE(members.count(bob) && members.count(b)) << "a group named before it exists is still added";
    EXPECT_EQ(m->GetGranterGroup(3000, nullptr), a);
    EXPECT_EQ(m->GetGranterGroup(3001, nullptr), 0) << "created on demand: reading stopped at the unknown key";
    // The outputs start at -1, a value none of the rights may have, so an output left unset would
    // be noticed.
    int32_t ro = -1, rw = -1, all = -1;
    ASSERT_EQ(m->SQLSchemaDescribe(1, &ro, &rw, &all), VE_OK);
    // The star in the document stands for everybody, which the manager holds as 0.
    EXPECT_EQ(ro, 0);
    EXPECT_EQ(rw, 1) << "a missing right is nobody's";
    EXPECT_EQ(all, 1) << "a group that does not exist gives the right to nobody";
    // The setting of the wrong type reads as "*", while the valid setting beside it is taken from
    // the document.
    EXPECT_EQ(m->GetProjectSetting(VString("designAccessGroup")).ToStdString(), "*");
    EXPECT_EQ(m->GetProjectSetting(VString("remoteDefaultUser")).ToStdString(), "Bob");
}

TEST_F(ManagerStorage, UsersOfADocumentWithoutTheReservedKeysGetTheirOwnIDs)
{
    // Only a clerk with a password: the Designer stays user 1, without one.
    WriteDirectory(R"({"users": {"Clerk": {"password": "r2pprICQXM5Be/ZxsQsq2Q=="}, "Aide": {}}})");
    auto m = Open();
    const int32_t clerk = m->FindUserByName(VString("Clerk")), aide = m->FindUserByName(VString("Aide"));
    EXPECT_GT(clerk, 2);
    EXPECT_GT(aide, 2);
    EXPECT_NE(clerk, aide);
    // The two reserved users are there although the document does not name them, and Clerk and
    // Aide are added to them: 2 + 2 = 4.
    EXPECT_EQ(m->GetUsersCount(eSMR_Design), 4);
    EXPECT_TRUE(m->IsFreeAccess()) << "the clerk's password is not the Designer's";
    VRefPtr<VSecurityToken> token = AdoptRef(m->RetainToken(VString("Clerk"), VString("clerk-pw"), false, nullptr));
    // While user 1 has no password, any password is accepted, so this token shows which user the
    // name leads to and not that the clerk's digest matched.
    ASSERT_TRUE(token);
    EXPECT_EQ(token->GetUserID(), clerk);
}

// The generic web user is asked at each web request and its answer kept:
// every change of the users or of the setting shows through.
TEST(SecurityManagerChanges, TheGenericWebUserFollowsTheUsersAndTheSetting)
{
    auto m = AdoptRef(new VSecurityManager(true));
    // This manager has no project and BaseOpened is not called, so users 1 and 2 have to be
    // created explicitly.
    m->_CreateDefaultUsersIfNeeded();
    m->SetProjectSetting(VString("localGenericWebUser"), VString("Web"));
    EXPECT_EQ(m->GetGenericWebUserID(), 0) << "no such user yet";
    // Asked twice on purpose: the second answer may be the kept one. A kept 0 must not survive the
    // creation of the user below.
    EXPECT_EQ(m->GetGenericWebUserID(), 0);
    const int32_t web = m->CreateUser(eSMR_Design, VString("Web"));
    ASSERT_GT(web, 2);
    EXPECT_EQ(m->GetGenericWebUserID(), web);
    const int32_t other = m->CreateUser(eSMR_Design, VString("Other"));
    m->SetProjectSetting(VString("localGenericWebUser"), VString("Other"));
    // Only the setting has changed since the last answer, which therefore has to be dropped by
    // SetProjectSetting as well.
    EXPECT_EQ(m->GetGenericWebUserID(), other);
    m->SetProjectSetting(VString("localGenericWebUser"), VString("designer"));
    EXPECT_EQ(m->GetGenericWebUserID(), 1) << "the keyword";
    m->SetProjectSetting(VString("localGenericWebUser"), VString("Web"));
    EXPECT_EQ(m->GetGenericWebUserID(), web);
    m->_Delete(web);
    // The setting still says "Web", but a kept ID would now point to a deleted user. The answer
    // has to go back to 0.
    EXPECT_EQ(m->GetGenericWebUserID(), 0) << "the user is gone";
    // Another user renamed to the name the setting holds.
    ASSERT_TRUE(m->SetUserAttributes(other, VString("Web"), VString(), nullptr, 0, 0, 0, 0, nullptr, nullptr));
    // Neither a creation nor a change of the setting took place here, so a rename has to drop the
    // kept answer too.
    EXPECT_EQ(m->GetGenericWebUserID(), other);
}

TEST(SecurityManagerChanges, RenamesPasswordsAndTokensByName)
{
    auto m = AdoptRef(new VSecurityManager(true));
    m->_CreateDefaultUsersIfNeeded();
    const int32_t seven = m->CreateUser(eSMR_Design, VString("Seven"));
    const int32_t nine = m->CreateUser(eSMR_Design, VString("Nine"));
    // The name differs from "Nine" only in case and counts as taken. CreateUser reports the
    // refusal with 0, which is no valid user ID.
    EXPECT_EQ(m->CreateUser(eSMR_Design, VString("nine")), 0) << "a name in use";
    // A shorthand for renames: the other attributes get the same empty, null or zero arguments in
    // each call.
    auto set = [&](int32_t inID, const char* inName) {
        return m->SetUserAttributes(inID, VString(inName), VString(), nullptr, 0, 0, 0, 0, nullptr, nullptr);
    };
    // The keyword "designer" is refused as a name for any user but user 1, who may take it on the
    // next line.
    EXPECT_FALSE(set(seven, "designer"));
    EXPECT_TRUE(set(1, "designer"));
    EXPECT_FALSE(set(seven, "Nine")) << "the name of another user";
    VString name;
    // The two refused renames must have left the old name in place.
    ASSERT_TRUE(m->GetUserNameByID(seven, name));
    EXPECT_EQ(name.ToStdString(), "Seven");
    m->SetProjectSetting(VString("localGenericWebUser"), VString("Seven"));
    EXPECT_TRUE(set(seven, "Sept"));
    // The setting refers to the user by name, so a successful rename has to rewrite it; otherwise
    // it would still say "Seven", a name nobody bears.
    EXPECT_EQ(m->GetProjectSetting(VString("localGenericWebUser")).ToStdString(), "Sept");

    EXPECT_FALSE(m->ChangeUserPassword(99, VString("x"))) << "an unknown user";
    ASSERT_TRUE(m->ChangeUserPassword(nine, VString("pw")));
    VSecurityManager::ETokenError error = VSecurityManager::eTokenError_None;
    // With no password on user 1 every password is accepted.
    VRefPtr<VSecurityToken> token = AdoptRef(m->RetainToken(VString("Nine"), VString("any"), false, &error));
    EXPECT_TRUE(token);
    // From here on passwords really count: the same user who entered with "any" above is refused
    // with a wrong one.
    ASSERT_TRUE(m->ChangeUserPassword(1, VString("boss")));
    token = AdoptRef(m->RetainToken(VString("Nine"), VString("wrong"), false, &error));
    EXPECT_FALSE(token);
    EXPECT_EQ(error, VSecurityManager::eTokenError_BadPassword);
    token = AdoptRef(m->RetainToken(VString("Ghost"), VString("pw"), false, &error));
    // An unknown name is told apart from a bad password by the error code, although "pw" is a
    // password in use by another user.
    EXPECT_EQ(error, VSecurityManager::eTokenError_UnknownUser);
    VString digest;
    VSecurityManager::GetPasswordDigest(VString("pw"), digest);
    // With true as the third argument the password is offered as a digest and compared as it is.
    // The name is again found without regard to case.
    token = AdoptRef(m->RetainToken(VString("nine"), digest, true, &error));
    ASSERT_TRUE(token);
    EXPECT_EQ(token->GetUserID(), nine);
    VString stored, userName;
    ASSERT_TRUE(m->GetUserNameAndCypheredPassword(nine, userName, stored));
    // The output starts as "x" so that the check for an empty string proves the method cleared it;
    // an untouched variable would fail.
    VString pw("x"), method;
    int32_t count = 0, d = 0, mo = 0, y = 0;
    ASSERT_TRUE(m->GetUserAttributes(nine, userName, method, pw, count, d, mo, y, nullptr, nullptr));
    EXPECT_TRUE(pw.IsEmpty()) << "never handed out";
}

// What a server hands its clients carries masked digests; an entry a client
// sends back whole with the marker keeps the password the server stores.
TEST(SecurityManagerChanges, ServedCopiesMaskDigestsAndChangesKeepThem)
{
    auto m = AdoptRef(new VSecurityManager(true));
    m->_CreateDefaultUsersIfNeeded();
    ASSERT_TRUE(m->ChangeUserPassword(1, VString("boss")));
    const int32_t clerk = m->CreateUser(eSMR_Design, VString("Clerk"));
    ASSERT_TRUE(m->ChangeUserPassword(clerk, VString("clerk-pw")));
    (void)m->CreateUser(eSMR_Design, VString("Open"));
    VRefPtr<VJSONObject> served = AdoptRef(m->CreatePUGFileObject());
    // Masking changes the exported document itself. The manager's own digests stay intact, as the
    // later checks with the real passwords show.
    VSecurityManager::MaskPasswords(served.Get());
    VString text;
    VJSONWriter writer(kJSONWriter_EscapeControls);
    ASSERT_EQ(writer.StringifyObject(served.Get(), text), VE_OK);
    VString bossDigest;
    VSecurityManager::GetPasswordDigest(VString("boss"), bossDigest);
    EXPECT_EQ(text.ToStdString().find(bossDigest.ToStdString()), std::string::npos) << text.ToStdString();

    // A client's copy made from it: no password matches a masked entry.
    auto copy = AdoptRef(new VSecurityManager(true));
    copy->ModifyFromObject(served.Get());
    // A masked entry still counts as having a password; otherwise a client's copy would take user
    // 1 for one without a password and grant free access.
    EXPECT_FALSE(copy->IsFreeAccess());
    const int32_t copiedClerk = copy->FindUserByName(VString("Clerk"));
    ASSERT_NE(copiedClerk, 0);
    // Tries the true password, the marker as if it were typed, and nothing at all. None may match,
    // since the copy does not know the real digest.
    for (const char* password : {"clerk-pw", "*", ""})
        EXPECT_FALSE(copy->ValidateUserPassword(copiedClerk, false, VString(password), false)) << password;
    // Here the marker is offered as a digest. It would equal the stored text character for
    // character, so a plain comparison is not enough and it has to be refused explicitly.
    EXPECT_FALSE(copy->ValidateUserPassword(copiedClerk, false, VSecurityManager::sMaskedPassword, true));
    // A user without a password has nothing to mask, so in the copy an empty password still lets
    // this one in.
    EXPECT_TRUE(copy->ValidateUserPassword(copy->FindUserByName(VString("Open")), false, VString(), false));

    // The copy's entries come back whole (a rename, a start-up method).
    VJSONValue changes;
    ASSERT_EQ(VJSONImporter::ParseString(VString("{\"users\": {"
                                                 "\"designer\": {\"alias\": \"Designer\", \"password\": \"*\"},"
                                                 "\"Clerk\": {\"password\": \"*\", \"startupMethod\": \"m\"},"
                                                 "\"Ghost\": {\"password\": \"*\"}}}"),
                                         changes),
              VE_OK);
    // This has to come before ModifyFromObject: it puts the stored digests back in place of the
    // markers. Applied directly, the markers would replace the real passwords of user 1 and Clerk.
    m->UnmaskPasswords(changes.GetObject());
    m->ModifyFromObject(changes.GetObject());
    EXPECT_TRUE(m->ValidateUserPassword(1, false, VString("boss"), false));
    EXPECT_TRUE(m->ValidateUserPassword(clerk, false, VString("clerk-pw"), false));
    VString method;
    ASSERT_TRUE(m->GetStartupMethod(clerk, method));
    // The other members of the same entry are applied as usual; only the password was restored.
    EXPECT_EQ(method.ToStdString(), "m");
    const int32_t ghost = m->FindUserByName(VString("Ghost"));
    ASSERT_NE(ghost, 0);
    EXPECT_TRUE(m->ValidateUserPassword(ghost, false, VString(), false)) << "a new user has no password";
    // There was no stored digest to put back for Ghost, and the marker must not become the
    // password by itself.
    EXPECT_FALSE(m->ValidateUserPassword(ghost, false, VString("*"), false));
}

TEST(SecurityManagerChanges, SchemasAndGranters)
{
    auto m = AdoptRef(new VSecurityManager(false));
    m->_CreateDefaultUsersIfNeeded();
    ASSERT_TRUE(m->ChangeUserPassword(1, VString("boss")));
    // The first schema created gets ID 1, which the grants below use.
    ASSERT_EQ(m->SQLSchemaCreate(1, VString("DEFAULT_SCHEMA")), VE_OK);
    const int32_t g = m->CreateGroup(eSMR_Design, VString("G"));
    const int32_t u = m->CreateUser(eSMR_Design, VString("U"));
    const std::vector<int32_t> members{u};
    ASSERT_TRUE(m->SetGroupAttributes(g, VString("G"), 0, &members));
    // On a new schema, reading and writing are open to everybody, while all rights belong to
    // nobody, not even to members of a group.
    EXPECT_TRUE(m->SQLSchemaAreGranted(u, {1}, {1}, {}));
    EXPECT_FALSE(m->SQLSchemaAreGranted(u, {}, {}, {1}));
    ASSERT_EQ(m->SQLSchemaGrant(3, 1, g), VE_OK);
    ASSERT_EQ(m->SQLSchemaRevoke(2, 1), VE_OK);
    // Right 2 has just been revoked from everybody, yet U may still write, because G holds right
    // 3. User 2, outside G, loses writing and keeps reading.
    EXPECT_TRUE(m->SQLSchemaAreGranted(u, {1}, {1}, {1})) << "all rights include reading and writing";
    EXPECT_FALSE(m->SQLSchemaAreGranted(2, {}, {1}, {}));
    EXPECT_TRUE(m->SQLSchemaAreGranted(2, {1}, {}, {}));
    // A schema that does not exist is refused, not skipped.
    EXPECT_FALSE(m->SQLSchemaAreGranted(u, {99}, {}, {}));
    // The failures are told apart by code: granting on an unknown schema gives 100, describing one
    // gives 401. The second call also passes null for the three outputs.
    EXPECT_EQ(m->SQLSchemaGrant(2, 99, g), MakeError(kCOMPONENT_TOOLBOX, 100));
    EXPECT_EQ(m->SQLSchemaDescribe(99, nullptr, nullptr, nullptr), MakeError(kCOMPONENT_TOOLBOX, 401));

    // Asking for an unknown granter creates it, open to everybody (0) and with a placeholder name.
    // The next call passes the real name, which then takes the place of that one.
    EXPECT_EQ(m->GetGranterGroup(3000, nullptr), 0);
    VString name;
    const VString real("8Z Web Server for 8Z Client");
    EXPECT_EQ(m->GetGranterGroup(3000, &real), 0);
    EXPECT_TRUE(m->GetGranters()->GetName(3000, name));
    EXPECT_EQ(name.ToStdString(), real.ToStdString()) << "a placeholder name is replaced";
    m->SetGranterGroup(3001, 15099, nullptr);
    EXPECT_EQ(m->GetGranterGroup(3001, nullptr), 1) << "a missing group gives nobody";
    m->SetGranterGroup(3002, 5, nullptr);
    EXPECT_EQ(m->GetGranterGroup(3002, nullptr), 1) << "a user is no group";
    // The argument is the distance of the group from 15000: for group 15001 it is 1. Adding 15000
    // to 3 gives 15003, which is no group here, so the answer is 0.
    EXPECT_EQ(m->GetCodepassModifpass(g - 15000), g);
    EXPECT_EQ(m->GetCodepassModifpass(3), 0);
}

// A server that answers the requests of users and groups from a script.
class FakeServer : public ISecurityServerChannel {
public:
    // Records each request and its body before answering, refused ones included, so the tests can
    // check what was sent and in which order.
    int32_t Send(int32_t inRequest, const std::vector<uint8_t>& inBody, std::vector<uint8_t>& outReply,
                 bool& outReplyNeedsSwap) override
    {
        fRequests.push_back(inRequest);
        fBodies.push_back(inBody);
        outReplyNeedsSwap = false;
        if (inRequest == VSecurityManager::kRequest_Sync) {
            VPtrStream stream;
            EXPECT_EQ(stream.OpenWriting(), VE_OK);
            // The document is sent in the stream form that VString writes, the same form in which
            // the test reads a request's body back.
            EXPECT_EQ(fDocument.WriteToStream(&stream), VE_OK);
            EXPECT_EQ(stream.CloseWriting(), VE_OK);
            const auto* p = static_cast<const uint8_t*>(stream.GetDataPtr());
            // The bytes belong to the local stream and have to be copied into the reply before it
            // goes out of scope.
            outReply.assign(p, p + stream.GetDataSize());
        }
        if (inRequest == VSecurityManager::kRequest_IsWritable)
            outReply = {1, 0, 0, 0};
        // A refusal still leaves the reply filled, so a client that looked at the reply and not at
        // the result would be caught by the last check of the test below.
        return fRefuse ? -1 : 0;
    }
    std::vector<int32_t> fRequests;
    std::vector<std::vector<uint8_t>> fBodies;
    VString fDocument;
    bool fRefuse = false;
};

TEST(RemoteClient, ChangeSetsSyncAndServerMessages)
{
    // Declared before the manager, which is given its address: locals are destroyed in reverse
    // order, so the server outlives the manager.
    FakeServer server;
    server.fDocument = VString(R"({"reboot": true, "users": {"designer": {"alias": "Boss"}, "Remote": {}},
                                   "sqlSchemaGranters": {"DEFAULT_SCHEMA": {"readOnlyAccessGroup": "*"}}})");
    auto m = AdoptRef(new VSecurityManager(true, true));
    m->SetServerChannel(&server);
    // Before the first exchange at least one of the three bits in the mask is set; after
    // BaseOpened all three must be clear.
    EXPECT_NE(m->GetStaleFlags() & 0x0D, 0);
    ASSERT_TRUE(m->BaseOpened());
    ASSERT_FALSE(server.fRequests.empty());
    // Opening a remote client reads no project file: its first request fetches the whole document
    // from the server, which brings the user Remote and the alias of user 1.
    EXPECT_EQ(server.fRequests.front(), VSecurityManager::kRequest_Sync);
    EXPECT_EQ(m->GetStaleFlags() & 0x0D, 0);
    EXPECT_NE(m->FindUserByName(VString("Remote")), 0);
    VString boss;
    EXPECT_TRUE(m->GetUserNameByID(1, boss));
    EXPECT_EQ(boss.ToStdString(), "Boss");

    // A change goes to the server with request 102; refused, it is kept.
    server.fRequests.clear();
    server.fRefuse = true;
    ASSERT_NE(m->CreateUser(eSMR_Design, VString("Newcomer")), 0);
    // CreateUser only notes the change on the client's side; Validate is what sends it, here in a
    // single request.
    m->Validate(false);
    EXPECT_EQ(server.fRequests, std::vector<int32_t>{VSecurityManager::kRequest_SendChanges});
    // After the refusal the change set is still there, so the next Validate can send it again.
    EXPECT_NE(m->GetChangeSet(), nullptr);
    server.fRefuse = false;
    m->Validate(false);
    EXPECT_EQ(m->GetChangeSet(), nullptr) << "accepted, the change set is dropped";
    {
        // The stream reads the recorded bytes of the last request. Finding the new user in it
        // shows that the second attempt carried the full change and not an empty set.
        VConstPtrStream body(server.fBodies.back().data(), server.fBodies.back().size());
        ASSERT_EQ(body.OpenReading(), VE_OK);
        VString text;
        ASSERT_EQ(text.ReadFromStream(&body), VE_OK);
        EXPECT_NE(text.ToStdString().find("Newcomer"), std::string::npos);
    }
    server.fRequests.clear();
    m->Validate(false);
    EXPECT_TRUE(server.fRequests.empty()) << "nothing to send";

    // The server's message: applied, or, broken, the whole copy is stale.
    VValueBag message;
    ASSERT_TRUE(
        message.SetString(StPackedDictionaryKey("pugModifications"), VString(R"({"users": {"Remote": "remove"}})")));
    // The string "remove" in place of an entry's object deletes that user from the client's copy.
    m->_HandleServerMessage(message);
    EXPECT_EQ(m->FindUserByName(VString("Remote")), 0);
    ASSERT_TRUE(message.SetString(StPackedDictionaryKey("pugModifications"), VString("{broken")));
    m->_HandleServerMessage(message);
    // Text that does not parse cannot be applied in part, so all three bits are set, where the
    // check at the start asked for any one of them.
    EXPECT_EQ(m->GetStaleFlags() & 0x0D, 0x0D);
    m->Sync();
    EXPECT_EQ(server.fRequests.back(), VSecurityManager::kRequest_Sync);
    // The fake server's document never changed, so the full synchronisation brings back the user
    // that the earlier message removed.
    EXPECT_NE(m->FindUserByName(VString("Remote")), 0);

    // The server would answer yes at this point, so the false comes from asking without the lock.
    EXPECT_FALSE(m->IsWritable(false)) << "without the lock";
    EXPECT_TRUE(m->IsWritable(true));
    server.fRefuse = true;
    EXPECT_FALSE(m->IsWritable(true)) << "a failed request answers false";
}

}   // namespace
