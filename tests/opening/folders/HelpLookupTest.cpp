// Help lookup with the shell services headless (they only log what they
// would open): the database's help file beside the structure or in its
// Resources folder, and the command documentation, local or on the web.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FolderTestSupport.h"
#include "prefs/V8ZPrefsKeys.h"
#include "opening/folders/detail/V8ZHelpLookup.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/mac/ShellServices.h"

using namespace ovak;
using namespace folders_test;

namespace {

class HelpLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShellServices_SetHeadless(true);
        ShellServices_SetLogger([this](const VString& inText) { fOpened.push_back(inText.ToStdString()); });
        fEnv.Write("Base/Invoices.8ZB");
        fDatabase.fStructureFile = File(fEnv.Path("Base/Invoices.8ZB"));
    }
    void TearDown() override
    {
        ShellServices_SetLogger(nullptr);
        ShellServices_SetHeadless(false);
    }
    std::string Last() const { return fOpened.empty() ? "" : fOpened.back(); }

    TempEnvironment fEnv;
    St8ZFolderDatabase fDatabase;
    std::vector<std::string> fOpened;
    VRefPtr<VPreferences> fPreferences{new VPreferences(), false};
};

TEST_F(HelpLookupTest, DatabaseHelpFiles)
{
    EXPECT_FALSE(TryToGetHelp(&fDatabase, 17));
    EXPECT_FALSE(TryToGetHelp(nullptr, 17));
    EXPECT_TRUE(fOpened.empty());

    // Only the Resources folder holds it: the structure's name, extension replaced.
    fEnv.Write("Base/Resources/Invoices.8ZB.html");   // the name with "html" appended: not it
    EXPECT_FALSE(TryToGetHelp(&fDatabase, 17));
    fEnv.Write("Base/Resources/Invoices.htm");
    EXPECT_TRUE(TryToGetHelp(&fDatabase, 3));
    EXPECT_NE(Last().find("file://" + fEnv.Path("Base/Resources/Invoices.htm") + "#3"), std::string::npos) << Last();

    // Beside the structure file comes first.
    fEnv.Write("Base/Invoices.html");
    EXPECT_TRUE(TryToGetHelp(&fDatabase, 17));
    EXPECT_NE(Last().find("file://" + fEnv.Path("Base/Invoices.html") + "#17"), std::string::npos) << Last();
}

TEST_F(HelpLookupTest, CommandDocumentation)
{
    // Source "url": the web site, built-in base when nothing is localized.
    OpenCommandDocumentationURL(42, fPreferences.Get(), nullptr);
    EXPECT_NE(Last().find(GetDocumentationHost().ToStdString() + "/8Zv12/Help/Command/en/page42.html"),
              std::string::npos)
        << Last();

    fPreferences->SetValue(Prefs8Z::Documentation::url, VString("https://docs.example.org/cmd"));
    OpenCommandDocumentationURL(42, fPreferences.Get(), nullptr);
    EXPECT_NE(Last().find("https://docs.example.org/cmd/page42.html"), std::string::npos) << Last();

    // Local documentation relative to the folder that holds the application.
    fPreferences->SetValue(Prefs8Z::Documentation::source, VString("local"));
    fPreferences->SetValue(Prefs8Z::Documentation::local_path, VString("./Docs/en"));
    fEnv.Write("Docs/en/page7.html");
    OpenCommandDocumentationURL(7, fPreferences.Get(), nullptr);
    EXPECT_NE(Last().find(fEnv.Path("Docs/en/page7.html")), std::string::npos) << Last();
    EXPECT_EQ(Last().find("https://"), std::string::npos) << Last();

    // A missing local page, or an empty folder, falls back on the web site.
    OpenCommandDocumentationURL(8, fPreferences.Get(), nullptr);
    EXPECT_NE(Last().find("https://docs.example.org/cmd/page8.html"), std::string::npos) << Last();
    fPreferences->SetValue(Prefs8Z::Documentation::local_path, VString(""));
    OpenCommandDocumentationURL(9, fPreferences.Get(), nullptr);
    EXPECT_NE(Last().find("https://docs.example.org/cmd/page9.html"), std::string::npos) << Last();
}

}  // namespace
