// Runs the built sample application headless and follows the user, group
// and password commands from the start-up methods of its users: the
// Designer may change and delete users and groups, a clerk may change only
// their own user and password; refusals raise their errors (caught by an
// error method that logs the numbers), and the clerk's new password is
// written to "directory.json", where the next opening takes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../startup/AppTestSupport.h"
#include "tests/app/support/RunTexts.h"

namespace fs = std::filesystem;
using apptest::kBossDigest;
using apptest::kCatcher;
using apptest::kClerkDigest;

namespace {

// What a clerk tries: their name, others' users, groups, deletions, the
// users BLOB, a check of their password, then a change of their own.
constexpr const char* kClerkStart = "On error call(\"PwCatch\")\n"
                                    "ShopLog(\"name \"+Encode password(1))\n"
                                    "Get user list(aNames;aIDs)\n"
                                    "$me:=aIDs{Find in array(aNames;\"Clerk\")}\n"
                                    "ShopLog(\"designer change\")\n"
                                    "$id:=Set user attributes(1;\"Boss\";\"\";\"x\";0;!00-00-00!)\n"
                                    "ShopLog(\"group change\")\n"
                                    "$g:=Set group attributes(-1;\"Mine\";0)\n"
                                    "ShopLog(\"delete\")\n"
                                    "Delete user($me)\n"
                                    "ShopLog(\"blob\")\n"
                                    "Declare blob(vB)\n"
                                    "Users to blob(vB)\n"
                                    "ShopLog(\"check \"+Value to text(Check password(\"Clerk\";\"clerk-pw\")))\n"
                                    "Save password file(\"new-pw\")\n"
                                    "ShopLog(\"saved \"+Value to text(OK))\n"
                                    "$id:=Set user attributes($me;\"Clerk\";\"ClerkStart\";*;0;!00-00-00!)\n"
                                    "ShopLog(\"own \"+Value to text($id=$me))\n"
                                    "ShopLog(\"check new \"+Value to text(Check password($me;\"new-pw\")))\n"
                                    "ShopLog(\"clerk done\")\n";

// What the Designer does: a user and a group made, filled and removed.
constexpr const char* kDesignerStart = "On error call(\"PwCatch\")\n"
                                       "ShopLog(\"name \"+Encode password(1))\n"
                                       "$u:=Set user attributes(-1;\"Temp\";\"\";\"t-pw\";0;!00-00-00!)\n"
                                       "Declare longint array(aM;1)\n"
                                       "aM{1}:=$u\n"
                                       "$g:=Set group attributes(-1;\"Temps\";1;aM)\n"
                                       "ShopLog(\"in group \"+Value to text(Is user in group(\"Temp\";\"Temps\")))\n"
                                       "Delete user($u)\n"
                                       "ShopLog(\"deleted \"+Value to text(Is user deleted($u)))\n"
                                       "ShopLog(\"administrator\")\n"
                                       "Delete user(2)\n"
                                       "ShopLog(\"designer done\")\n";

class PasswordCommandsRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fBundle = fTemp.Path() + "/Sample";
        fs::copy(OVAK_SAMPLE_BUNDLE, fBundle, fs::copy_options::recursive);
        fs::remove_all(fBundle + "/Database/Data");
        fs::remove(fBundle + "/Database/inuse.txt");
        fExe = fBundle + "/bin/Sample";
        fHome = fTemp.Path() + "/home";
        fs::create_directories(fHome);
        const std::string project = fTemp.Path() + "/Project";
        fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
        apptest::WriteFile(project + "/Sources/Methods/PwCatch.8zm", kCatcher);
        apptest::WriteFile(project + "/Sources/Methods/ClerkStart.8zm", kClerkStart);
        apptest::WriteFile(project + "/Sources/Methods/DesignerStart.8zm", kDesignerStart);
        auto pack = apptest::Run(OVAK_8ZPACK_EXE, {project, fBundle + "/Database/Sample.8ZZ"}, fHome);
        ASSERT_EQ(pack.fStatus, 0) << pack.fErr;
        auto created = apptest::Run(fExe, {"--headless", "--create-data"}, fHome);
        ASSERT_EQ(created.fStatus, 0) << created.fOut << created.fErr;
        apptest::WriteFile(fDirectory(), std::string("{\"users\": {\"designer\": {\"password\": \"") + kBossDigest +
                                             "\", \"startupMethod\": \"DesignerStart\"}, \"Clerk\": {\"password\": \"" +
                                             kClerkDigest + "\", \"startupMethod\": \"ClerkStart\"}}}\n");
    }
    std::string fDirectory() const { return fBundle + "/Database/Data/Settings/directory.json"; }
    std::string Shortcut(const std::string& inUser, const std::string& inPassword)
    {
        const std::string db = fBundle + "/Database";
        const std::string path = fTemp.Path() + "/" + inUser + "-" + inPassword + ".8ZLink";
        apptest::WriteFile(path, "<database_shortcut structure_file=\"file://" + db +
                                     "/Sample.8ZZ\" data_file=\"file://" + db + "/Data/data.8ZD\" user_name=\"" +
                                     inUser + "\" password=\"" + inPassword + "\"/>\n");
        // A shortcut holding a password is read only when others may not read it.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
        return path;
    }
    // The report lines between two markers.
    static std::string After(const std::string& inOut, const std::string& inMarker, const std::string& inNext)
    {
        const size_t from = inOut.find("shop: " + inMarker);
        const size_t to = inOut.find("shop: " + inNext, from == std::string::npos ? 0 : from);
        if (from == std::string::npos || to == std::string::npos)
            return "?";
        return inOut.substr(from, to - from);
    }
    apptest::TempDir fTemp;
    std::string fBundle, fExe, fHome;
};

TEST_F(PasswordCommandsRun, AClerkChangesOnlyTheirOwnUserAndPassword)
{
    auto r = apptest::Run(fExe, {"--headless", Shortcut("Clerk", "clerk-pw")}, fHome);
    ASSERT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    EXPECT_NE(r.fOut.find("shop: name Clerk"), std::string::npos) << r.fOut;
    EXPECT_NE(After(r.fOut, "designer change", "group change").find("shop: error -9937"), std::string::npos) << r.fOut;
    EXPECT_NE(After(r.fOut, "group change", "delete").find("shop: error -9937"), std::string::npos) << r.fOut;
    EXPECT_NE(After(r.fOut, "delete", "blob").find("shop: error -10520"), std::string::npos) << r.fOut;
    EXPECT_NE(After(r.fOut, "blob", "check").find("shop: error -9949"), std::string::npos) << r.fOut;
    EXPECT_NE(r.fOut.find("shop: check True"), std::string::npos) << r.fOut;
    EXPECT_NE(r.fOut.find("shop: saved 1"), std::string::npos) << r.fOut;
    EXPECT_NE(r.fOut.find("shop: own True"), std::string::npos) << r.fOut;
    EXPECT_NE(r.fOut.find("shop: check new True"), std::string::npos) << r.fOut;
    EXPECT_NE(r.fOut.find("shop: clerk done"), std::string::npos) << r.fOut;
    EXPECT_EQ(r.fOut.find("new-pw"), std::string::npos);
    // The new password is saved: the old one no longer opens, the new one does.
    EXPECT_EQ(apptest::ReadFile(fDirectory()).find(kClerkDigest), std::string::npos);
    auto old = apptest::Run(fExe, {"--headless", Shortcut("Clerk", "clerk-pw")}, fHome);
    EXPECT_EQ(old.fStatus, 3) << old.fOut;
    auto again = apptest::Run(fExe, {"--headless", Shortcut("Clerk", "new-pw")}, fHome);
    EXPECT_EQ(again.fStatus, 0) << again.fOut;
    EXPECT_NE(again.fOut.find("shop: clerk done"), std::string::npos) << again.fOut;
}

TEST_F(PasswordCommandsRun, TheDesignerManagesUsersAndGroups)
{
    auto r = apptest::Run(fExe, {"--headless", Shortcut("Designer", "boss")}, fHome);
    ASSERT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    // User 1 of the document has no alias: its name is the entry's key.
    EXPECT_NE(r.fOut.find("shop: name designer"), std::string::npos) << r.fOut;
    EXPECT_NE(r.fOut.find("shop: in group True"), std::string::npos) << r.fOut;
    EXPECT_NE(r.fOut.find("shop: deleted True"), std::string::npos) << r.fOut;
    // Not even the Designer deletes the Administrator.
    EXPECT_NE(After(r.fOut, "administrator", "designer done").find("shop: error -9937"), std::string::npos) << r.fOut;
    EXPECT_NE(r.fOut.find("shop: designer done"), std::string::npos) << r.fOut;
    // The group made stays in the document, the deleted user does not.
    const std::string document = apptest::ReadFile(fDirectory());
    EXPECT_NE(document.find("\"Temps\""), std::string::npos) << document;
    EXPECT_EQ(document.find("\"Temp\""), std::string::npos) << document;
}

}   // namespace
