// In-process tests of the command line, the settings of a built
// application, the take-over of earlier user files and the choice of a
// user's start-up method.
#include <gtest/gtest.h>

#include <filesystem>

#include "AppTestSupport.h"
#include "app/V8ZAppFolders.h"
#include "app/V8ZApplication.h"
#include "app/startup/V8ZFirstProcess.h"
#include "security/VSecurityManager.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

TEST(CommandLine, StartupOptionsFromArguments)
{
    V8ZApplication app(0, nullptr);
    std::vector<VString> args = {"--structure", "/a/s.8ZZ", "/b/p.8ZZ", "--user-param", "", "--headless"};
    VCommandLineParser parser(args);
    ASSERT_EQ(app.DoParseCommandLine(parser), 0);
    const VJSONObject* o = app.GetStartupOptions();
    ASSERT_NE(o, nullptr);
    VString text;
    ASSERT_TRUE(o->GetPropertyAsString("structure", text));
    EXPECT_EQ(text.ToStdString(), "/b/p.8ZZ");   // the positional argument wins
    EXPECT_FALSE(o->GetPropertyAsString("user-param", text));
    EXPECT_FALSE(o->GetPropertyAsString("data", text));
    bool flag = false;
    EXPECT_TRUE(o->GetPropertyAsBool("headless", flag) && flag);
    EXPECT_TRUE(o->GetPropertyAsBool("create-data", flag) && !flag);
    EXPECT_TRUE(o->GetPropertyAsBool("dataless", flag) && !flag);
    EXPECT_TRUE(app.IsHeadLess());
}

TEST(CommandLine, VersionWritesNoOptions)
{
    V8ZApplication app(0, nullptr);
    std::vector<VString> args = {"--version", "--headless"};
    VCommandLineParser parser(args);
    parser.SetOutputStreams(std::tmpfile(), nullptr);
    EXPECT_EQ(app.DoParseCommandLine(parser), 2);
    EXPECT_EQ(app.GetStartupOptions(), nullptr);
    EXPECT_NE(parser.GetPrinted().find("8Z 18.0"), std::string::npos);
}

TEST(BuiltSettings, LookupModesAndClientRole)
{
    struct Case {
        const char* fKeys;
        bool fOK;
        int32_t fMode;
        bool fClient;
    } cases[] = {
        {"", true, 0, false},
        {"<key>kestrune.BuildApp.LastDataPathLookup</key><string>ByAppPath</string>", true, 2, false},
        {"<key>kestrune.BuildApp.ReadOnlyApp</key><true/>"
         "<key>kestrune.BuildApp.LastDataPathLookup</key><string>InDbStruct</string>", false, 1, false},
        {"<key>kestrune.BuildApp.LastDataPathLookup</key><string>Elsewhere</string>", false, 0, false},
        {"<key>BuildHardLink</key><string>x</string>", true, 0, false},
        {"<key>BuildHardLink</key><string>x</string><key>PublishName</key><string>P</string>", true, 0, true},
    };
    for (const auto& c : cases) {
        V8ZApplication app(0, nullptr);
        VXmlPrefsFile list(VFilePath("/nowhere/Info.plist"));
        ASSERT_EQ(list.InitFromText(std::string("<plist><dict>") + c.fKeys + "</dict></plist>"), VE_OK);
        VErrorContext::Current().Clear();
        EXPECT_EQ(app.ReadBuiltApplicationSettings(&list), c.fOK) << c.fKeys;
        EXPECT_EQ(app.GetDataFileLookupMode(), c.fMode) << c.fKeys;
        EXPECT_EQ(app.IsBuiltClient(), c.fClient) << c.fKeys;
        if (!c.fOK)
            EXPECT_EQ(VErrorContext::Current().GetLast()->GetMessage().ToStdString(),
                      "Invalid datafile path storage/lookup mode");
        VErrorContext::Current().Clear();
    }
}

TEST(UserFiles, TakeOverNewestEarlierVersion)
{
    apptest::TempDir temp;
    std::string user = temp.Path() + "/8Z";
    apptest::WriteFile(user + "/8Z Preferences v16.8ZPreferences", "v16");
    apptest::WriteFile(user + "/8Z Preferences v15.8ZPreferences", "v15");
    apptest::WriteFile(user + "/Favorites v15/a.8ZLink", "old");   // below the lowest version tried
    apptest::WriteFile(user + "/8Z Shortcuts v17.xml", "s17");
    V8ZAppFolders::TakeOverEarlierUserFiles(VFolder(VFilePath(VString(user.c_str())).ToFolder()));
    EXPECT_EQ(apptest::ReadFile(user + "/8Z Preferences v18.8ZPreferences"), "v16");
    EXPECT_EQ(apptest::ReadFile(user + "/8Z Shortcuts v18.xml"), "s17");
    EXPECT_FALSE(apptest::Exists(user + "/Favorites v18/a.8ZLink"));
    EXPECT_EQ(GetMajorVersion(), 18);
}

TEST(UserFiles, XDGFolders)
{
    apptest::TempDir temp;
    setenv("XDG_CONFIG_HOME", temp.Path().c_str(), 1);
    VRefPtr<VFolder> folder = AdoptRef(V8ZAppFolders::RetainProductSystemFolder(kProductFolder_User, true));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetPath().GetPath().ToStdString(), temp.Path() + "/8Z/");
    EXPECT_TRUE(fs::is_directory(temp.Path() + "/8Z"));
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    setenv("HOME", temp.Path().c_str(), 1);
    folder = AdoptRef(V8ZAppFolders::RetainProductSystemFolder(kProductFolder_User, false));
    EXPECT_FALSE(folder);   // ~/.config/8Z does not exist and is not created
}

}  // namespace

namespace ovak {
namespace {

TEST(StartupMethods, UserStartupMethodFollowsTheUserAndTheDesignerRule)
{
    EXPECT_TRUE(GetUserStartupMethod(nullptr, false, 2).IsEmpty());   // no security manager
    auto withoutUsers = AdoptRef(new VSecurityManager(true));
    EXPECT_TRUE(GetUserStartupMethod(withoutUsers.Get(), true, 1).IsEmpty());

    auto security = AdoptRef(new VSecurityManager(true));
    ASSERT_TRUE(security->_AddUser(1, VString("Designer"), true, 0));
    ASSERT_TRUE(security->_AddUser(2, VString("Clerk"), false, 0));
    ASSERT_TRUE(security->_AddUser(3, VString("Guest"), false, 0));
    ASSERT_TRUE(security->_SetStartupMethod(1, VString("DesignerStart")));
    ASSERT_TRUE(security->_SetStartupMethod(2, VString("ClerkStart")));
    EXPECT_FALSE(security->_SetStartupMethod(9, VString("Nobody")));   // unknown user
    VString name;
    EXPECT_FALSE(security->GetStartupMethod(9, name));
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(security->GetUsersCount(), 3);

    struct Case {
        bool fDesigner;
        int32_t fUser;
        const char* fMethod;
    } cases[] = {
        {false, 2, "ClerkStart"},
        {false, 3, ""},   // a user without one
        {false, 9, ""},   // an unknown user
        {true, 2, "DesignerStart"},   // the Designer's, whatever the ID asked
        {true, 1, "DesignerStart"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetUserStartupMethod(security.Get(), c.fDesigner, c.fUser).ToStdString(), c.fMethod)
            << c.fDesigner << " " << c.fUser;
}

}  // namespace
}  // namespace ovak
