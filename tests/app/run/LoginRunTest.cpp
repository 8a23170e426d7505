// Runs the built sample application headless with users and passwords in
// its "directory.json" and follows the login at opening: a shortcut file on
// the command line names the user and the password; the user's start-up
// method shows who the process runs as.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../startup/AppTestSupport.h"
#include "tests/app/support/RunTexts.h"

namespace fs = std::filesystem;
using apptest::kBossDigest;
using apptest::kClerkDigest;

namespace {

class LoginRun : public ::testing::Test {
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
        // The sample's sources and a method run when the clerk logs in.
        const std::string project = fTemp.Path() + "/Project";
        fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
        apptest::WriteFile(project + "/Sources/Methods/ClerkStart.8zm", "ShopLog(\"clerk start\")\n");
        auto pack = apptest::Run(OVAK_8ZPACK_EXE, {project, fBundle + "/Database/Sample.8ZZ"}, fHome);
        ASSERT_EQ(pack.fStatus, 0) << pack.fErr;
        auto created = apptest::Run(fExe, {"--headless", "--create-data"}, fHome);
        ASSERT_EQ(created.fStatus, 0) << created.fOut << created.fErr;
    }
    void WriteDirectory(bool inDesignerPassword, const std::string& inFolder = "/Database/Data/Settings")
    {
        std::string text = "{\"users\": {";
        if (inDesignerPassword)
            text += std::string("\"designer\": {\"password\": \"") + kBossDigest + "\"}, ";
        text +=
            std::string("\"Clerk\": {\"password\": \"") + kClerkDigest + "\", \"startupMethod\": \"ClerkStart\"}}}\n";
        apptest::WriteFile(fBundle + inFolder + "/directory.json", text);
    }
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
    apptest::TempDir fTemp;
    std::string fBundle, fExe, fHome;
};

TEST_F(LoginRun, ShortcutLogsItsUserInAndAWrongPasswordFailsTheOpening)
{
    WriteDirectory(true);
    struct Case {
        const char* fUser;
        const char* fPassword;
        int fStatus;
        bool fClerk;
    } cases[] = {
        {"Clerk", "clerk-pw", 0, true},  {"clerk", "clerk-pw", 0, true},   // names compare without case
        {"Designer", "boss", 0, false},  {"Clerk", "boss", 3, false},
        {"Clerk", "Clerk-pw", 3, false}, {"Nobody", "clerk-pw", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fUser) + "/" + c.fPassword);
        auto r = apptest::Run(fExe, {"--headless", Shortcut(c.fUser, c.fPassword)}, fHome);
        EXPECT_FALSE(r.fTimedOut);
        EXPECT_EQ(r.fStatus, c.fStatus) << r.fOut << r.fErr;
        EXPECT_EQ(r.fOut.find("shop: clerk start") != std::string::npos, c.fClerk) << r.fOut;
        const bool refused = r.fErr.find("-9978] The user name or the password is not valid.") != std::string::npos;
        EXPECT_EQ(refused, c.fStatus != 0) << r.fErr;
        // The password never shows in what the application writes.
        EXPECT_EQ(r.fOut.find(c.fPassword), std::string::npos) << r.fOut;
        EXPECT_EQ(r.fErr.find(c.fPassword), std::string::npos) << r.fErr;
    }
    // Without a login the Designer, who has a password, is asked for it:
    // headless nobody answers and the opening fails the same way.
    auto plain = apptest::Run(fExe, {"--headless"}, fHome);
    EXPECT_EQ(plain.fStatus, 3) << plain.fOut;
    EXPECT_NE(plain.fErr.find("-9978]"), std::string::npos) << plain.fErr;
}

// The users the bundle ships beside its packed project (Database/Settings)
// are those of its opening when none lie beside the data file, as a server
// of the same archive takes them.
TEST_F(LoginRun, UsersBesideThePackedProjectAreCheckedToo)
{
    WriteDirectory(true, "/Database/Settings");
    const struct {
        std::vector<std::string> fArgs;
        int fStatus;
    } cases[] = {
        {{"--headless", Shortcut("Clerk", "clerk-pw")}, 0},
        {{"--headless", Shortcut("Clerk", "boss")}, 3},
        {{"--headless"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fArgs.back());
        auto r = apptest::Run(fExe, c.fArgs, fHome);
        EXPECT_FALSE(r.fTimedOut);
        EXPECT_EQ(r.fStatus, c.fStatus) << r.fOut << r.fErr;
        EXPECT_EQ(r.fOut.find("shop: clerk start") != std::string::npos, c.fStatus == 0) << r.fOut;
    }
    // The opening wrote nothing beside the data file.
    EXPECT_FALSE(fs::exists(fBundle + "/Database/Data/Settings/directory.json"));
}

TEST_F(LoginRun, WithoutADesignerPasswordNoPasswordIsAsked)
{
    WriteDirectory(false);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--headless"}, {"--headless", Shortcut("Clerk", "wrong")}}) {
        auto r = apptest::Run(fExe, args, fHome);
        EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
        EXPECT_NE(r.fOut.find("shop: done"), std::string::npos) << r.fOut;
        // Everyone runs as the Designer: the clerk's method does not run.
        EXPECT_EQ(r.fOut.find("shop: clerk start"), std::string::npos) << r.fOut;
    }
    // The document read at opening is left as it was.
    EXPECT_NE(apptest::ReadFile(fBundle + "/Database/Data/Settings/directory.json").find(kClerkDigest),
              std::string::npos);
}

// A users file that cannot be read is never taken for an absent one (which
// would open with the default users and no passwords): a truncated or
// damaged one refuses the opening, naming the file.
TEST_F(LoginRun, DamagedUsersFileRefusesTheOpening)
{
    WriteDirectory(true);
    const std::string path = fBundle + "/Database/Data/Settings/directory.json";
    const std::string whole = apptest::ReadFile(path);
    for (const std::string& damaged :
         {whole.substr(0, whole.size() / 2), std::string("[1, 2]"), std::string("\x01\x02")}) {
        SCOPED_TRACE(damaged);
        apptest::WriteFile(path, damaged);
        auto r = apptest::Run(fExe, {"--headless"}, fHome);
        EXPECT_FALSE(r.fTimedOut);
        EXPECT_EQ(r.fStatus, 3) << r.fOut << r.fErr;
        EXPECT_NE((r.fOut + r.fErr).find("directory.json"), std::string::npos) << r.fOut << r.fErr;
        EXPECT_EQ(r.fOut.find("shop: done"), std::string::npos) << r.fOut;
    }
}

}   // namespace
