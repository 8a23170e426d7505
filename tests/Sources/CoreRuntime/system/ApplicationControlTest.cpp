// The application control commands as method lines: quit and restart go to
// the application's hooks (once, and the quitting code stops), the update
// folder and log on a platform without an updater, and the list of project
// methods formulas may call.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "project/V8ZProductFolders.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/host/V8ZOpeningSettings.h"
#include "platform/core/VLog.h"
#include "values/VLocalizedStrings.h"
#include "platform/core/VFile.h"
#include "platform/core/VRefPtr.h"

using interp_test::Harness;
using namespace ovak;

namespace {

// What the application's side was asked.
struct Requests {
    int fQuits = 0;
    std::vector<std::string> fRestarts;   // structure path and user parameter
    bool fQuitting = false;
};
// The hooks capture nothing and reach the record through this one static, which all tests of the
// process share; it has to be reset before each use.
Requests& Asked()
{
    static Requests sRequests;
    return sRequests;
}

class ApplicationControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        Asked() = Requests();
        VOpeningHost host;
        host.fQuit = [] {
            ++Asked().fQuits;
            // From here on fIsQuitting answers true, which is what makes a later quit or restart
            // request be ignored.
            Asked().fQuitting = true;
        };
        host.fIsQuitting = [] { return Asked().fQuitting; };
        host.fRestart = [](VDatabaseStartupParameters* inParams) {
            // Without a structure file the path part is empty, and the entry still has its "|" and
            // the user parameter.
            std::string structure = inParams->GetStructureFile() != nullptr
                                        ? inParams->GetStructureFile()->GetPath().GetPath().ToStdString()
                                        : "";
            Asked().fRestarts.push_back(structure + "|" + inParams->GetUserParam().ToStdString());
            Asked().fQuitting = true;
        };
        opening_SetHost(host);
        fHost = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
        auto params = AdoptRef(new VDatabaseStartupParameters());
        // This path is what the restart hook reads back from the startup parameters, and the
        // restart test expects it word for word.
        auto structure = AdoptRef(new VFile(VFilePath(VString("/tmp/Shop/Project/Shop.8ZProject"))));
        params->SetStructureFileToOpen(structure.Get(), false);
        fHost->SetStartupParameters(params.Get());
        SetHostDatabase(fHost.Get());
    }
    void TearDown() override
    {
        // The global pointer is cleared here because fHost drops its reference only when the
        // fixture is destroyed, after TearDown. The empty host then replaces the hooks.
        SetHostDatabase(nullptr);
        opening_SetHost(VOpeningHost());
    }
    VRefPtr<V8ZDatabase_application> fHost;
};

}   // namespace

TEST_F(ApplicationControl, QuitIsAskedOnceAndStopsTheCallingCode)
{
    interp_test::SetHeadlessLanguage(true);
    Harness h;
    h.Run("vA:=1\nQuit application\nvA:=2");
    // Switched back before the checks, since a failing ASSERT returns at once and would leave the
    // mode on for the tests that follow.
    interp_test::SetHeadlessLanguage(false);
    EXPECT_EQ(Asked().fQuits, 1);
    // The value 1 shows that the line after the quit command did not run.
    EXPECT_EQ(h.Real("vA"), 1);
    ASSERT_FALSE(h.fDialogs.empty());
    EXPECT_NE(h.fDialogs.back().find("QUIT 8Z"), std::string::npos) << h.fDialogs.back();
    // Already quitting: nothing more is asked, nothing is stopped.
    Harness again;
    // fQuitting is still true from the first harness, so even -3 neither restarts nor stops the
    // code, and the last line sets vB to 2.
    EXPECT_EQ(again.Run("vB:=1\nQuit application(-3)\nvB:=2"), 0);
    EXPECT_EQ(Asked().fQuits, 1);
    EXPECT_TRUE(Asked().fRestarts.empty());
    EXPECT_EQ(again.Real("vB"), 2);
}

TEST_F(ApplicationControl, OnlyMinusThreeRestartsAndRestartKeepsTheNextUserParameter)
{
    // With -3 the restart hook is called once and the quit hook not at all; 0, 1 and -2 each give
    // one quit and no restart.
    for (int option : {0, 1, -2, -3}) {
        // Without this reset the first pass would leave fQuitting set and the requests of the
        // later passes would be ignored.
        Asked() = Requests();
        Harness h;
        h.Run("Quit application(" + std::to_string(option) + ")");
        EXPECT_EQ(Asked().fQuits, option == -3 ? 0 : 1) << option;
        EXPECT_EQ(Asked().fRestarts.size(), option == -3 ? 1u : 0u) << option;
    }
    Asked() = Requests();
    Harness h;
    // The parameter is set on the language root before the command runs, and comes back as the
    // part after "|" in the recorded restart.
    h.Root().SetNextRestartUserParam(VString("after"));
    ASSERT_EQ(h.Run("Restart 8Z\nvOK:=OK"), 0);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(Asked().fRestarts, (std::vector<std::string>{"/tmp/Shop/Project/Shop.8ZProject|after"}));
    // A second restart while quitting does nothing.
    ASSERT_EQ(h.Run("OK:=7\nRestart 8Z\nvOK:=OK"), 0);
    // OK was seeded with 7, so finding 7 again shows that the ignored restart does not touch it,
    // while the accepted one set it to 1.
    EXPECT_EQ(h.Real("vOK"), 7);
    EXPECT_EQ(Asked().fRestarts.size(), 1u);
}

TEST_F(ApplicationControl, UpdateFolderAndLogWithoutAnUpdater)
{
    // The path of the running application is asked for at run time, so that the last case can name
    // a folder inside it wherever the tests are installed.
    VString package;
    MakeApplicationPath(package);
    struct Case {
        std::string fPath;
        int fOK;
        int fError;   // the language error left, 0 for none
    };
    // An empty path is accepted with OK at 1. A folder elsewhere and a folder inside the
    // application are both refused with OK at 0, but with different error numbers.
    const Case cases[] = {
        {"", 1, 0},
        {"/tmp/update-folder/", 0, -10603},
        {package.ToStdString() + "/Contents/", 0, -10612},
    };
    for (const Case& c : cases) {
        Harness h;
        EXPECT_EQ(h.Run("Set update software folder(\"" + c.fPath + "\";True)\nvOK:=OK"), c.fError) << c.fPath;
        EXPECT_EQ(h.Real("vOK"), c.fOK) << c.fPath;
    }
    Harness h;
    ASSERT_EQ(h.Run("vL:=Get last update log\nvOK:=OK"), 0);
    EXPECT_EQ(h.Text("vL"), "");
    // Having no log is reported by OK at 0 and an empty text, not by a language error: the run
    // itself returned 0.
    EXPECT_EQ(h.Real("vOK"), 0);
}

TEST(FormulaMethods, TheListFormulasMayCallGoesInAndComesBack)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare text array(aIn;2)\naIn{1}:=\"Tax\"\naIn{2}:=\"Round up\"\nExport formula methods(aIn)\n"
                    "Declare text array(aOut;5)\nGet exported formula methods(aOut)\nvN:=Array length(aOut)\n"
                    "vA:=aOut{1}\nvB:=aOut{2}\nDeclare text array(aNone;0)\nExport formula methods(aNone)\n"
                    "Get exported formula methods(aOut)\nvM:=Array length(aOut)"),
              0);
    // aOut was declared with five elements and comes back with two, so the command resizes the
    // array it is given.
    EXPECT_EQ(h.Real("vN"), 2);
    // The list is kept in name order.
    EXPECT_EQ(h.Text("vA"), "Round up");
    EXPECT_EQ(h.Text("vB"), "Tax");
    // Exporting an empty array clears the list instead of leaving the former names in place.
    EXPECT_EQ(h.Real("vM"), 0);
}

TEST(DatabaseEnvironment, FormulasTokenizeAndRenderBackWithTheLinesError)
{
    Harness h;
    EXPECT_EQ(h.Run("vT:=Tokenize formula(\"vA:=1+2\")"), 0);
    // The unclosed parenthesis does not fail the run; the error comes back as text in vE. Seeding
    // vE with "x" shows that the command really wrote it.
    EXPECT_EQ(h.Run("vE:=\"x\"\nvU:=Tokenize formula(\"vA:=(1+\";0;vE)"), 0);
    EXPECT_EQ(h.Run("vN:=Tokenize formula(\"\")"), 0);
    EXPECT_EQ(h.Text("vT"), "vA:=1+2");
    EXPECT_NE(h.Text("vE"), "") << h.Text("vU");
    EXPECT_NE(h.Text("vE"), "x");
    EXPECT_EQ(h.Text("vN"), "");
}

TEST_F(ApplicationControl, StructureSettingsSwitchTraceAndLocalizedStrings)
{
    // The external settings command writes into this preferences object, and the check after the
    // run reads the key back from it.
    fHost->GetSettings().fStructure = AdoptRef(new VPreferences);
    auto logger = AdoptRef(new VLogger);
    auto capture = AdoptRef(new VCaptureLogOutput);
    logger->AddOutput(capture.Get());
    // Static because the getter is a lambda without captures; it is assigned separately so that
    // each run of the test installs its own logger.
    static ILogger* sLogger = nullptr;
    sLogger = logger.Get();
    SetApplicationLoggerGetter([] { return sLogger; });
    Harness h;
    ASSERT_EQ(h.Run("_8Z Set External Settings(True)\nvX:=_8Z Get Database Settings as XML\n"
                    "_8Z OVAK_TRACE(\"where\";\"what\")\nvS:=_8Z Get 8Z App localized string(90;1)"),
              0);
    // The getter is withdrawn before the checks, so nothing logged later reaches the capture,
    // where exactly one line is expected.
    SetApplicationLoggerGetter(nullptr);
    EXPECT_TRUE(fHost->GetSettings().fStructure->GetValue(SettingsDatabaseMisc::allow_user_settings));
    EXPECT_NE(h.Text("vX").find("allow_user_settings=\"1\""), std::string::npos) << h.Text("vX");
    const std::vector<std::string> lines = capture->GetLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("where: what"), std::string::npos) << lines[0];
    VString expected;
    // The expected text is fetched with the same two numbers the command received, so the test
    // does not depend on its wording.
    gs(expected, 90, 1);
    EXPECT_EQ(h.Text("vS"), expected.ToStdString());
}
