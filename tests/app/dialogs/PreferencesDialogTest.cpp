// The preferences and settings dialog on an opened project: settings paths
// mapped to kinds and pages, the application's preferences and the
// database's settings layers handed to the form and written back to the
// right layer and file, text that is not XML refused, the changed flag
// cleared by a cancel, the data authorization mode kept to 0-2, the
// shortcut editors running the key capture dialog, one window at a time,
// and the form's method names bound only while the dialog is loaded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DialogPictures.h"
#include "DialogScript.h"
#include "InterpreterHarness.h"
#include "prefs/V8ZPrefsKeys.h"
#include "app/detail/V8ZAppFolders.h"
#include "app/commands/detail/V8ZAppMenus.h"
#include "app/commands/detail/VAppCommandDispatch.h"
#include "app/dialogs/detail/V8ZPreferencesDialog.h"
#include "app/startup/detail/V8ZFirstProcess.h"
#include "app/startup/detail/V8ZStartupMethod.h"
#include "database/VPrimaryKeyValidator.h"
#include "maintenance/VBackupDatabase.h"
#include "maintenance/VBackupJournalFile.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VSystemInfo.h"
#include "platform/network/VServerNetTools.h"
#include "security/VSecurityManager.h"
#include "platform/ipc/VTask.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/calling/Runtime8zLink.h"
#include "values/context/VCalcBlock.h"
#include "language/definition/VCommandRegistration.h"
#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "values/context/VLanguageErrors.h"
#include "tests/app/support/DialogFiles.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

using apptest::Text;
using apptest::Write;

std::string Read(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The process manager comes from the environment of the Application mode's
// dialogs in the same program.

class PreferencesDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sRoot = fs::temp_directory_path() / ("prefsdialog_" + std::to_string(::getpid()));
        fs::create_directories(sRoot / "bin");
        fs::create_directory_symlink(fs::path(OVAK_SOURCE_DIR) / "app_resources", sRoot / "Resources");
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath(Text(sRoot / "bin" / "Sample")));
        const fs::path project = sRoot / "Shop" / "Project";
        Write(project / "Shop.8ZProject", "{}");
        Write(project / "Sources" / "catalog.8ZCatalog",
              "<base name=\"Shop\"><table name=\"Item\"><field name=\"ID\" type=\"4\"/></table></base>\n");
        Write(project / "Sources" / "settings.8ZSettings",
              "<preferences><kestrune><general allow_user_settings=\"true\"/></kestrune></preferences>\n");
    }
    static void TearDownTestSuite()
    {
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath());
        std::error_code ec;
        fs::remove_all(sRoot, ec);
    }
    void SetUp() override
    {
        VErrorContext::Current().Clear();
        ASSERT_TRUE(SetUpApplicationLanguage());
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto s = AdoptRef(new VFile(VFilePath(Text(sRoot / "Shop" / "Project" / "Shop.8ZProject"))));
        auto d = AdoptRef(new VFile(VFilePath(Text(sRoot / "Shop" / "Data" / "data.8ZD"))));
        params->SetStructureFileToOpen(s.Get(), false);
        params->SetDataFileToOpen(d.Get(), !fs::exists(sRoot / "Shop" / "Data" / "data.8ZD"));
        fDatabase = TryOpenFile(params.Get(), nullptr, nullptr);
        ASSERT_NE(fDatabase, nullptr);

        // The application's preferences over their defaults, kept in a file.
        fPrefsFile = sRoot / ("prefs_" + std::to_string(++sCount) + ".8ZPreferences");
        auto defaults = AdoptRef(new VPreferences);
        const char kDefaults[] = "<preferences><general theme=\"light\"/></preferences>";
        ASSERT_EQ(defaults->LoadFromXML(kDefaults, sizeof kDefaults - 1), VE_OK);
        fAppPrefs = AdoptRef(new VPreferences(defaults.Get()));
        SetApplicationPreferencesForDialog(fAppPrefs.Get(), VFilePath(Text(fPrefsFile)));
    }
    void TearDown() override
    {
        if (V8ZDialog* open = V8ZPreferences::GetOpenDialog())
            open->DoObjectAction(VString("bCancel"));
        SetApplicationPreferencesForDialog(nullptr, VFilePath());
        ReleaseHostLanguageRoot();
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
    }

    // Calls a method of the form by name, as the form's code does, with the
    // values of the harness's variables as parameters; the result as text.
    std::string Call(const char* inMethod, const std::vector<const char*>& inVariables)
    {
        V8ZDatabase::ProjectMethodPatch patch = fUser.fBase->GetProjectMethodPatch(VString(inMethod));
        if (patch == nullptr)
            return "<unbound>";
        std::vector<champvar_template<256>*> cells;
        for (const char* v : inVariables)
            cells.push_back(const_cast<champvar_template<256>*>(fHarness.Cell(v)));
        calcblock block(&fHarness.Context());
        champvar_template<256> result{};
        result.fKind = CV_Undefined;
        runtime8zLink link;
        link.fResult = &result;
        link.fBlock = &block;
        link.fParameters = cells.data();
        link.fParameterCount = int32_t(cells.size());
        patch(&link);
        if (result.fKind == CV_Long)
            return std::to_string(cv_Get<int32_t>(result, kCVOffPayload));
        if (result.fKind == CV_Bool)
            return result.fPayload[0] != 0 ? "True" : "False";
        VString text;
        (void)CVToString(result, text);
        DisposeCV(&result);
        return text.ToStdString();
    }
    void Run(const std::string& inCode) { ASSERT_EQ(fHarness.Run(inCode), 0) << inCode; }

    static fs::path sRoot;
    static int sCount;
    V8ZDatabase_application* fDatabase = nullptr;
    fs::path fPrefsFile;
    VRefPtr<VPreferences> fAppPrefs;
    dialogtest::ScriptedUser fUser;
    interp_test::Harness fHarness;
};

fs::path PreferencesDialog::sRoot;
int PreferencesDialog::sCount = 0;

TEST_F(PreferencesDialog, SettingsPathsGiveTheirKindAndPage)
{
    struct Case {
        const char* path;
        bool withDatabase;
        int32_t kind;   // asked
        int32_t wantKind, wantPage;
    };
    const Case cases[] = {
        {"", true, 3, 3, 1},
        {"/", true, 2, 2, 1},
        {"database/web/", true, 2, 2, 7},   // normalised
        {"  /database/web  ", true, 4, 4, 7},
        {"/interface", true, 2, 1, 2},          // an item of kind 1 opens the preferences
        {"/general/startup", false, 2, 1, 1},   // redirected by its legacy entry
        {"/methods/editor/", true, 3, 1, 3},
        {"/no/such/page", true, 3, 3, 1},
        {"/database/sql", false, 2, 1, 8},   // no database: the preferences kind
    };
    for (const Case& c : cases) {
        int32_t kind = 0, page = 0;
        V8ZPreferences::Get()->GetPageAndKindForPath(VString(c.path), c.withDatabase ? fDatabase : nullptr, c.kind,
                                                     kind, page);
        EXPECT_EQ(kind, c.wantKind) << c.path;
        EXPECT_EQ(page, c.wantPage) << c.path;
    }
}

TEST_F(PreferencesDialog, TheApplicationsPreferencesAreReadAndWrittenBack)
{
    ASSERT_EQ(fUser.fBase->GetProjectMethodPatch(VString("C_DO_PREFS_CHANGED")), nullptr);
    V8ZPreferences::Get()->Open8ZPreferencesDialog();
    V8ZDialog* dialog = V8ZPreferences::GetOpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetFormName().ToStdString(), "pref_Motor");
    bool feature = false;
    EXPECT_TRUE(dialog->GetBool(VString("with_feature_30037"), feature) && feature);
    EXPECT_TRUE(fs::exists(fPrefsFile));   // made before the form reads its path
    EXPECT_EQ(Call("C_DO_PREFS_GET_PATH_OR_XML", {}), fPrefsFile.string());

    Run("vK:=0\nvP:=\"\"\nvS:=\"\"\nvU:=\"\"\npK:=->vK\npP:=->vP\npS:=->vS\npU:=->vU\n");
    EXPECT_EQ(Call("C_DO_PREFS_GET_SETTINGS", {"pK", "pP", "pS", "pU"}), "0");
    EXPECT_EQ(fHarness.Real("vK"), 1);
    EXPECT_NE(fHarness.Text("vP").find("theme=\"light\""), std::string::npos) << fHarness.Text("vP");
    EXPECT_EQ(fHarness.Text("vS").find("theme"), std::string::npos);
    EXPECT_EQ(fHarness.Text("vU"), "");

    // The form's changes replace the preferences and reach their file.
    Run("vXML:=\"<preferences><general theme=\\\"dark\\\"/></preferences>\"\nvBad:=\"not xml <\"\n");
    EXPECT_EQ(Call("C_DO_PREFS_CHANGED", {"vXML"}), "0");
    EXPECT_NE(Read(fPrefsFile).find("dark"), std::string::npos);
    // Text that is not XML changes nothing.
    EXPECT_EQ(Call("C_DO_PREFS_CHANGED", {"vBad"}), "0");
    EXPECT_NE(Read(fPrefsFile).find("dark"), std::string::npos);
    std::string xml;
    fAppPrefs->SaveToXML(xml);
    EXPECT_NE(xml.find("dark"), std::string::npos);

    // Asked again, the open window comes to the front; the settings of the
    // database do not open a second window either.
    V8ZPreferences::Get()->Open8ZPreferencesDialog();
    V8ZPreferences::Get()->OpenDatabaseSettingsDialog(fDatabase, kPrefsDialog_Structure);
    EXPECT_EQ(fUser.fShown, std::vector<std::string>{"pref_Motor"});
    EXPECT_EQ(V8ZPreferences::GetOpenDialog(), dialog);
    EXPECT_TRUE(dialogtest::IsPicture(dialogtest::SaveDialogPicture(dialog)));

    // Closed: the names are unbound.
    dialog->DoObjectAction(VString("bOK"));
    EXPECT_EQ(V8ZPreferences::GetOpenDialog(), nullptr);
    EXPECT_EQ(Call("C_DO_PREFS_CHANGED", {"vXML"}), "<unbound>");

    // Headless, the dialog is only logged: no window stays, no name stays bound.
    struct Headless : I8ZDialogPresenter {
        Headless() : fPrevious(Current()) { Current() = this; }
        ~Headless() override { Current() = fPrevious; }
        V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
        bool InterceptDialog(const VString&) override { return true; }
        bool IsHeadless() const override { return true; }
        I8ZDialogPresenter* fPrevious;
    } headless;
    EXPECT_TRUE(V8ZPreferencesDialog::Show(kPrefsDialog_Application, nullptr, 2, false, nullptr));
    EXPECT_EQ(V8ZPreferences::GetOpenDialog(), nullptr);
    EXPECT_EQ(V8ZPreferencesDialog::GetRunning(), nullptr);
    EXPECT_EQ(Call("C_DO_PREFS_CHANGED", {"vXML"}), "<unbound>");
}

// The form editor's check boxes show the stored preferences (the keys'
// defaults where nothing is stored); OK writes the changed ones into the
// preferences file, Cancel nothing.
TEST_F(PreferencesDialog, TheFormEditorCheckBoxesShowAndWriteTheirPreferences)
{
    fAppPrefs->SetValue(PrefsFormEditor::paper, false);
    V8ZPreferences::Get()->Open8ZPreferencesDialog();
    V8ZDialog* dialog = V8ZPreferences::GetOpenDialog();
    ASSERT_NE(dialog, nullptr);
    const auto check = [&](const char* inName) {
        bool value = false;
        EXPECT_TRUE(dialog->GetBool(VString(inName), value)) << inName;
        return value;
    };
    EXPECT_TRUE(check("pref_C_formEditorRulers"));
    EXPECT_TRUE(check("pref_C_formEditorMarkers"));
    EXPECT_FALSE(check("pref_C_formEditorPaper"));
    EXPECT_FALSE(check("pref_C_formEditorMagnetic"));
    EXPECT_FALSE(check("pref_C_formEditorAutoScroll"));
    dialog->SetBool(VString("pref_C_formEditorRulers"), false, false);
    dialog->SetBool(VString("pref_C_formEditorMagnetic"), true, false);
    dialog->SetBool(VString("pref_C_formEditorAutoScroll"), true, false);
    dialog->DoObjectAction(VString("bOK"));
    EXPECT_FALSE(fAppPrefs->GetValue(PrefsFormEditor::rulers));
    EXPECT_TRUE(fAppPrefs->GetValue(PrefsFormEditor::auto_alignment));
    EXPECT_EQ(fAppPrefs->GetValue(PrefsFormEditor::auto_scroll), 1);
    EXPECT_TRUE(fAppPrefs->GetValue(PrefsFormEditor::markers));
    const std::string file = Read(fPrefsFile);
    EXPECT_NE(file.find("rulers=\"0\""), std::string::npos) << file;
    EXPECT_NE(file.find("auto_alignment=\"1\""), std::string::npos) << file;

    V8ZPreferences::Get()->Open8ZPreferencesDialog();
    dialog = V8ZPreferences::GetOpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(check("pref_C_formEditorRulers"));
    dialog->SetBool(VString("pref_C_formEditorRulers"), true, false);
    dialog->DoObjectAction(VString("bCancel"));
    EXPECT_FALSE(fAppPrefs->GetValue(PrefsFormEditor::rulers));
}

TEST_F(PreferencesDialog, TheDatabaseSettingsGoToTheLayerOfTheirKind)
{
    const fs::path userFile = sRoot / "Shop" / "Settings" / "settings.8ZSettings";
    const fs::path structureFile = sRoot / "Shop" / "Project" / "Sources" / "settings.8ZSettings";
    Run("vK:=0\nvP:=\"\"\nvS:=\"\"\nvU:=\"\"\npK:=->vK\npP:=->vP\npS:=->vS\npU:=->vU\n"
        "vXML:=\"<preferences><kestrune><general allow_user_settings=\\\"true\\\" marker=\\\"user1\\\"/>"
        "</kestrune></preferences>\"\n");
    std::string result;
    fUser.Then("pref_Database", [&](V8ZDialog* d) {
        EXPECT_EQ(d->GetLong(VString("pref_W_databasePage")), 7);
        result = Call("C_DO_PREFS_GET_SETTINGS", {"pK", "pP", "pS", "pU"});
        result += "," + Call("C_DO_PREFS_CHANGED", {"vXML"});
        EXPECT_TRUE(dialogtest::IsPicture(dialogtest::SaveDialogPicture(d)));
        d->DoObjectAction(VString("bOK"));
    });
    bool changed = false;
    V8ZPreferences::Get()->OpenPrefOrSettingsDialogForPath(VString("/database/web"), fDatabase, kPrefsDialog_User,
                                                           false, &changed);
    EXPECT_EQ(result, "0,0");
    EXPECT_TRUE(changed);
    EXPECT_EQ(fHarness.Real("vK"), 3);
    EXPECT_NE(fHarness.Text("vS").find("allow_user_settings"), std::string::npos);   // the structure layer
    EXPECT_NE(Read(userFile).find("user1"), std::string::npos);                      // the user layer, in its file
    EXPECT_EQ(Read(structureFile).find("user1"), std::string::npos);

    // Cancelled after a change: the dialog reports nothing changed.
    fUser.Then("pref_Database", [&](V8ZDialog* d) {
        result = Call("C_DO_PREFS_CHANGED", {"vXML"});
        d->DoObjectAction(VString("bCancel"));
    });
    V8ZPreferences::Get()->OpenPrefOrSettingsDialogForPath(VString("/database/web"), fDatabase, kPrefsDialog_User,
                                                           false, &changed);
    EXPECT_EQ(result, "0");
    EXPECT_FALSE(changed);

    // The data authorization mode: 0 to 2 only.
    Run("vMode:=-1\npMode:=->vMode\nvThree:=3\nvTwo:=2\n");
    fUser.Then("pref_Database", [&](V8ZDialog* d) {
        result = Call("C_PREFS_SetDataAuthorization", {"vThree"});
        result += "," + Call("C_PREFS_GetDataAuthorization", {"pMode"});
        result += "," + std::to_string(int(fHarness.Real("vMode")));
        result += "," + Call("C_PREFS_SetDataAuthorization", {"vTwo"});
        result += "," + Call("C_PREFS_GetDataAuthorization", {"pMode"});
        result += "," + std::to_string(int(fHarness.Real("vMode")));
        result += "," + Call("C_PREFS_GetDataAuthorization", {});
        d->DoObjectAction(VString("bOK"));
    });
    V8ZPreferences::Get()->OpenPrefOrSettingsDialogForPath(VString(), fDatabase, kPrefsDialog_Structure, false,
                                                           &changed);
    EXPECT_EQ(result, "206,0,0,0,0,2,206");

    // Without a database there is no settings dialog.
    EXPECT_FALSE(V8ZPreferencesDialog::Show(kPrefsDialog_Structure, nullptr, 0, false, nullptr));
    EXPECT_FALSE(V8ZPreferencesDialog::Show(5, fDatabase, 0, false, nullptr));
}

TEST_F(PreferencesDialog, TheShortcutEditorsRunTheKeyCaptureDialog)
{
    V8ZPreferences::Get()->Open8ZPreferencesDialog();
    ASSERT_NE(V8ZPreferences::GetOpenDialog(), nullptr);
    // A named key: the user presses F5 with Command and Shift.
    Run("vKey:=\"up arrow\"\nvCmd:=False\nvOpt:=True\nvShift:=False\nvCtrl:=False\n"
        "pKey:=->vKey\npCmd:=->vCmd\npOpt:=->vOpt\npShift:=->vShift\npCtrl:=->vCtrl\n");
    fUser.Then("GetKeys", [](V8ZDialog* d) {
        EXPECT_EQ(d->GetLong(VString("mod3")), 1);   // Option, as given
        EXPECT_TRUE(d->DoKeyDown(
            VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString(), 116, kModifier_Command | kModifier_Shift)));
        d->DoObjectAction(VString("bOK"));
    });
    EXPECT_EQ(Call("C_PREFS_DoNewShortcutDialog", {"pKey", "pCmd", "pOpt", "pShift"}), "True");
    EXPECT_EQ(fHarness.Text("vKey"), "F5");
    EXPECT_TRUE(fHarness.Bool("vCmd"));
    EXPECT_FALSE(fHarness.Bool("vOpt"));
    EXPECT_TRUE(fHarness.Bool("vShift"));

    // A legacy key: character in the low byte, platform code above; cancelled
    // leaves everything as it was.
    Run("vLong:=107\npLong:=->vLong\n");
    fUser.Click("GetKeys", "bCancel");
    EXPECT_EQ(Call("C_PREFS_DoShortcutDialog", {"pLong", "pCmd", "pOpt", "pShift", "pCtrl"}), "False");
    EXPECT_EQ(fHarness.Real("vLong"), 'k');
    EXPECT_TRUE(fHarness.Bool("vCmd"));
    fUser.Then("GetKeys", [](V8ZDialog* d) {
        // The up arrow.
        EXPECT_TRUE(d->DoKeyDown(VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString(), 38, kModifier_Control)));
        d->DoObjectAction(VString("bOK"));
    });
    EXPECT_EQ(Call("C_PREFS_DoShortcutDialog", {"pLong", "pCmd", "pOpt", "pShift", "pCtrl"}), "True");
    EXPECT_EQ(fHarness.Real("vLong"), 126 << 8);   // the up arrow's platform code, no character
    EXPECT_FALSE(fHarness.Bool("vCmd"));
    EXPECT_TRUE(fHarness.Bool("vCtrl"));

    Run("vA:=97\n");
    EXPECT_EQ(Call("C_PREFS_ConvertShortcutKey", {"vA"}), "A");
}

TEST_F(PreferencesDialog, AddressesWebFolderAndShortcutsFile)
{
    V8ZPreferences::Get()->OpenDatabaseSettingsDialog(fDatabase, kPrefsDialog_Structure);
    ASSERT_NE(V8ZPreferences::GetOpenDialog(), nullptr);

    // The addresses replace what the arrays held; the SQL page's first array
    // has as many empty elements as there are addresses.
    std::vector<VString> machine;
    (void)GetInetInterfaceInfo(&machine);
    Run("Declare text array(aWeb;3)\naWeb{1}:=\"x\"\nDeclare text array(aNames;2)\naNames{1}:=\"y\"\nDeclare text "
        "array(aSQL;0)\n"
        "pWeb:=->aWeb\npNames:=->aNames\npSQL:=->aSQL\n");
    (void)Call("C_PREFS_GetWebIPs", {"pWeb"});
    (void)Call("C_PREFS_GetSQLIPs", {"pNames", "pSQL"});
    Run("vWeb:=Array length(aWeb)\nvNames:=Array length(aNames)\nvSQL:=Array length(aSQL)\n"
        "vFirst:=\"\"\nIf (vNames>0)\nvFirst:=aNames{1}\nEnd if\n");
    EXPECT_EQ(fHarness.Real("vWeb"), double(std::min<size_t>(machine.size(), 64)));
    EXPECT_EQ(fHarness.Real("vSQL"), fHarness.Real("vWeb"));
    EXPECT_EQ(fHarness.Real("vNames"), fHarness.Real("vWeb"));
    EXPECT_EQ(fHarness.Text("vFirst"), "");
    // A remote client lists its server's SQL server addresses.
    ASSERT_EQ(gDatabase_application, fDatabase);
    VRefPtr<VValueBag> info(new VValueBag, false);
    info->SetString(StPackedDictionaryKey("sql_server_ips"), VString("10.0.0.1 10.0.0.2"));
    fDatabase->_SetServerInformation(info.Get());
    fDatabase->SetRemote(true);
    (void)Call("C_PREFS_GetSQLIPs", {"pNames", "pSQL"});
    fDatabase->SetRemote(false);
    fDatabase->_SetServerInformation(nullptr);
    Run("vSQL:=Array length(aSQL)\nvSecond:=aSQL{2}\n");
    EXPECT_EQ(fHarness.Real("vSQL"), 2);
    EXPECT_EQ(fHarness.Text("vSecond"), "10.0.0.2");

    // The SQL rights of the schema: a right granted reads back; a text that
    // names no right gives 0.
    Run("vRW:=\"RW\"\nvBad:=\"NONE\"\nvGroup:=3\nvMem:=0\nvCache:=0\npMem:=->vMem\npCache:=->vCache\n");
    (void)Call("C_PREFS_SetSQLRights", {"vRW", "vGroup"});
    ASSERT_TRUE(AdoptRef(RetainSecurityManager()));   // the project's
    EXPECT_EQ(Call("C_PREFS_GetSQLRights", {"vRW"}), "3");
    EXPECT_EQ(Call("C_PREFS_GetSQLRights", {"vBad"}), "0");
    (void)Call("C_PREFS_GetCacheInfos", {"pMem", "pCache"});
    EXPECT_GT(fHarness.Real("vMem"), 0);

    // The best cache size: a percentage of the memory past the reserve,
    // held between the minimum and the maximum; the second value when the
    // first is 0. Sizes in MiB.
    const int64_t memory = VSystemInfo::GetPhysicalMemorySize();
    ASSERT_GT(memory, 0);
    struct Case {
        int32_t fOn, fReserve, fPercent, fMinimum, fMaximum;
        int64_t fExpected;
    };
    const int32_t total = int32_t(memory >> 20);
    const int64_t half = int64_t(((uint64_t(memory) - (uint64_t(100) << 20)) / 100 * 50) >> 20);
    const std::vector<Case> cases = {
        {0, 100, 50, 10, 1000000, 77},             // off: the second value
        {1, 100, 50, 10, 1000000, half},           // half of what is left
        {1, 100, 50, 10, 64, 64},                  // no more than the maximum
        {1, total + 1000, 50, 32, 1000000, 32},    // nothing left: the minimum
        {1, 100, 50, 2000000, 1000000, 2000000},   // a minimum above the maximum
    };
    for (const Case& c : cases) {
        Run("vOn:=" + std::to_string(c.fOn) + "\nvSecond:=77\nvReserve:=" + std::to_string(c.fReserve) +
            "\nvPercent:=" + std::to_string(c.fPercent) + "\nvMin:=" + std::to_string(c.fMinimum) +
            "\nvMax:=" + std::to_string(c.fMaximum) + "\n");
        EXPECT_EQ(Call("C_PREFS_ComputeCache", {"vOn", "vSecond", "vReserve", "vPercent", "vMin", "vMax"}),
                  std::to_string(c.fExpected))
            << c.fMaximum << " " << c.fReserve;
    }

    // Missing parameters of the web folder methods give 206.
    Run("vFolder:=\"\"\nvHome:=\"\"\npFolder:=->vFolder\npHome:=->vHome\nvPath:=\"/www\"\n");
    EXPECT_EQ(Call("C_DO_PREFS_GET_WEBFOLDER_PATH", {"pFolder"}), "206");
    EXPECT_EQ(Call("C_DO_PREFS_SET_WEBFOLDER_PATH", {"vPath"}), "206");
    EXPECT_EQ(Call("C_DO_PREFS_GET_WEBFOLDER_PATH", {"pFolder", "pHome"}), "0");

    // The shortcuts files of the application's commands, and their reload.
    const fs::path user = sRoot / "user-shortcuts.xml";
    VAppCommandMap& commands = V8ZAppMenus::Get().GetCommands();
    const VFilePath savedUser = commands.GetUserShortcutsFile(), savedDefault = commands.GetDefaultShortcutsFile();
    commands.SetShortcutsFiles(VFilePath(Text(user)), VFilePath(Text(sRoot / "Resources" / "Shortcuts.xml")));
    Run("vTrue:=True\n");
    EXPECT_EQ(Call("C_PREFS_GetShortcutsPath", {"vTrue"}), user.string());
    EXPECT_EQ(Call("C_PREFS_GetShortcutsPath", {}), (sRoot / "Resources" / "Shortcuts.xml").string());
    Write(user, "<shortcut_list><shortcut name=\"OpenDatabase\" letter=\"k\"/></shortcut_list>\n");
    (void)Call("C_DO_SHORTCUTS_CHANGED", {});
    const VAppCommand* open = commands.GetCommand(FourCC("OPEN"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->fShortcut.ToStdString(), "K");
    commands.SetShortcutsFiles(savedUser, savedDefault);
    commands.ReloadShortcuts();
}

TEST_F(PreferencesDialog, TheBackupSettingsOfTheStructure)
{
    std::string xml, defaults, used, again, inUserKind;
    bool changed = false;
    fUser.Then("pref_Database", [&](V8ZDialog* d) {
        xml = Call("C_DO_PREFS_GET_BACKUP_XML", {});
        used = Call("C_DO_PREFS_BACKUP_USED", {});
        std::string edited = xml;
        const size_t at = edited.find("<Value>3</Value>");
        ASSERT_NE(at, std::string::npos) << xml;
        edited.replace(at, 16, "<Value>7</Value>");
        fHarness.SetJSONValue("vBackup", VJSONValue(VString(edited.c_str())));
        (void)Call("C_DO_PREFS_BACKUP_CHANGED", {"vBackup"});
        again = Call("C_DO_PREFS_GET_BACKUP_XML", {});
        defaults = Call("C_DO_PREFS_BACKUP_DEFAULT", {});
        d->DoObjectAction(VString("bOK"));
    });
    V8ZPreferences::Get()->OpenPrefOrSettingsDialogForPath(VString("/database/backup"), fDatabase,
                                                           kPrefsDialog_Structure, false, &changed);
    EXPECT_TRUE(changed);
    EXPECT_NE(xml.find("urn:8z:backup-settings"), std::string::npos);
    EXPECT_EQ(used, "False");   // the structure's settings are the ones in use
    EXPECT_NE(again.find("<Value>7</Value>"), std::string::npos);
    EXPECT_NE(defaults.find("<Value>3</Value>"), std::string::npos);   // the defaults, not the settings
    VBackupDatabaseState* state = xBackupGetHostState();
    ASSERT_NE(state, nullptr);
    EXPECT_NE(Read(state->fStructureSide->GetSettingsFile().GetPath().ToStdString()).find("<Value>7</Value>"),
              std::string::npos);

    // The user settings have no backup settings of their own.
    fUser.Then("pref_Database", [&](V8ZDialog* d) {
        inUserKind = Call("C_DO_PREFS_GET_BACKUP_XML", {});
        d->DoObjectAction(VString("bCancel"));
    });
    V8ZPreferences::Get()->OpenPrefOrSettingsDialogForPath(VString(), fDatabase, kPrefsDialog_User, false, &changed);
    EXPECT_EQ(inUserKind, "");
}

// The language command opens the settings at a page; OK tells whether
// something was changed; a kind it does not know opens nothing. (Its
// handler is called as the language calls it: a headless run replaces the
// commands that need a user interface.)
TEST_F(PreferencesDialog, TheLanguageCommandOpensTheSettingsAtAPage)
{
    V8ZCommandHandler command = FindAddedCommandHandler(903);
    ASSERT_NE(command, nullptr);
    auto run = [&](const std::vector<const char*>& inVariables) {
        std::vector<champvar_template<256>*> cells;
        for (const char* v : inVariables)
            cells.push_back(const_cast<champvar_template<256>*>(fHarness.Cell(v)));
        calcblock block(&fHarness.Context());
        champvar_template<256> result{};
        result.fKind = CV_Undefined;
        runtime8zLink link;
        link.fResult = &result;
        link.fBlock = &block;
        link.fParameters = cells.data();
        link.fParameterCount = int32_t(cells.size());
        Run("OK:=7\n");
        command(&link);
        return fHarness.Real("OK");
    };
    int32_t page = 0, kind = 0;
    Run("vXML:=\"<preferences><kestrune><general allow_user_settings=\\\"true\\\"/></kestrune></preferences>\"\n"
        "vPath:=\"/database/backup\"\nvLock:=False\nvUser:=1\nvOdd:=5\n");
    fUser.Then("pref_Database", [&](V8ZDialog* d) {
        page = d->GetLong(VString("pref_W_databasePage"));
        kind = V8ZPreferencesDialog::GetRunning()->GetKind();
        (void)Call("C_DO_PREFS_CHANGED", {"vXML"});
        d->DoObjectAction(VString("bOK"));
    });
    EXPECT_EQ(run({"vPath", "vLock", "vUser"}), 1);
    EXPECT_EQ(page, 5);
    EXPECT_EQ(kind, kPrefsDialog_User);
    EXPECT_EQ(run({"vPath", "vLock", "vOdd"}), 0);   // no such kind: nothing opens
    fUser.Click("pref_Database", "bCancel");
    EXPECT_EQ(run({"vPath"}), 0);   // the structure settings, cancelled
    EXPECT_EQ(fUser.fShown, (std::vector<std::string>{"pref_Database", "pref_Database"}));

    // A structure that does not allow user settings: the user kinds raise
    // 55005 and open nothing. (The structure's settings are put back after.)
    VPreferences* structure = fDatabase->GetSettings().fStructure.Get();
    ASSERT_NE(structure, nullptr);
    VRefPtr<VValueBag> kept = AdoptRef(structure->RetainBagCopy());
    structure->SetValue(SettingsDatabaseMisc::allow_user_settings, false);
    VErrorContext::Current().Clear();
    EXPECT_EQ(run({"vPath", "vLock", "vUser"}), 0);
    EXPECT_EQ(VErrorContext::Current().GetLastErrorCode(), LanguageErrorCode(55005));
    EXPECT_EQ(fUser.fShown.size(), 2u);
    structure->SetBag(*kept);
    VErrorContext::Current().Clear();
}

// The journal from the next backup on, set on the database's page: read
// back as pending, and on validation the primary keys are checked first
// (the sample's table has none, so their dialog shows and no backup is
// asked for); the same path again changes nothing to check.
struct JournalAnswers {
    static inline int sKeyDialogs = 0;
    static inline int sConfirms = 0;
};

TEST_F(PreferencesDialog, TheJournalFromTheNextBackupOn)
{
    xBackupInstallScheduler();
    ASSERT_NE(xBackupGetScheduler(), nullptr);
    xBackupGetScheduler()->SetForceBackup(false);
    dbpk_detail::SetErrorDialogProc([](const VPrimaryKeyErrorsDialog& inDialog) {
        ++JournalAnswers::sKeyDialogs;
        EXPECT_FALSE(inDialog.tTxt_tables.empty());
        return int32_t(1);
    });
    const VOpeningHost saved = opening_GetHost();
    VOpeningHost host = saved;
    host.fConfirm = [](const VString&) {
        ++JournalAnswers::sConfirms;
        return true;
    };
    opening_SetHost(host);
    const fs::path next = sRoot / "Shop" / "Data" / "next.journal";
    std::string status, missing, set, pending, path;
    fUser.Then("pref_Database", [&](V8ZDialog* d) {
        Run("vPath:=\"x\"\npPath:=->vPath\nvNew:=\"" + next.string() + "\"\n");
        status = Call("C_PREFS_GetBackupLogPath", {"pPath"});
        EXPECT_EQ(fHarness.Text("vPath"), "");
        missing = Call("C_PREFS_SetBackupLogPath", {});
        set = Call("C_PREFS_SetBackupLogPath", {"vNew"});
        pending = Call("C_PREFS_GetBackupLogPath", {"pPath"});
        path = fHarness.Text("vPath");
        d->DoObjectAction(VString("bOK"));
    });
    bool changed = false;
    V8ZPreferences::Get()->OpenPrefOrSettingsDialogForPath(VString("/database/backup"), fDatabase,
                                                           kPrefsDialog_Structure, false, &changed);
    EXPECT_EQ(status, "-1");
    EXPECT_EQ(missing, "7");
    EXPECT_EQ(set, "0");
    EXPECT_EQ(pending, "1");
    EXPECT_EQ(fs::path(path), next);
    EXPECT_TRUE(changed);
    VFilePath stored;
    ASSERT_TRUE(
        ReadNextFilePathInJournalFileBag(fDatabase->GetDB8ZBase(), fDatabase->GetDataFile()->GetPath(), stored));
    EXPECT_EQ(fs::path(stored.GetPath().ToStdString()), next);
    EXPECT_EQ(JournalAnswers::sKeyDialogs, 1);
    EXPECT_EQ(JournalAnswers::sConfirms, 0);
    EXPECT_FALSE(xBackupGetScheduler()->GetForceBackup());

    // The path read at opening set again: nothing new to check.
    fUser.Then("pref_Database", [&](V8ZDialog* d) {
        set = Call("C_PREFS_SetBackupLogPath", {"vNew"});
        d->DoObjectAction(VString("bOK"));
    });
    V8ZPreferences::Get()->OpenPrefOrSettingsDialogForPath(VString("/database/backup"), fDatabase,
                                                           kPrefsDialog_Structure, false, &changed);
    EXPECT_EQ(set, "0");
    EXPECT_EQ(JournalAnswers::sKeyDialogs, 1);
    EXPECT_EQ(JournalAnswers::sConfirms, 0);
    (void)RemoveNextFilePathInJournalFileBag(fDatabase->GetDB8ZBase());
    opening_SetHost(saved);
    dbpk_detail::SetErrorDialogProc(nullptr);
}

}   // namespace

// A method overrides the automatic form creation preference and gives the
// value it had back: the first override puts the value aside, a second
// keeps the first value aside, a negative value restores it once.
TEST_F(PreferencesDialog, TheAutomaticFormCreationIsOverriddenAndGivenBack)
{
    fAppPrefs->SetValue(Prefs8Z::automatic_form_creation, 2);
    Run("_8Z_SET TABLE FORM CREATION PREF(0)\n");
    EXPECT_EQ(fAppPrefs->GetValue(Prefs8Z::automatic_form_creation), 0);
    Run("_8Z_SET TABLE FORM CREATION PREF(1)\n");
    EXPECT_EQ(fAppPrefs->GetValue(Prefs8Z::automatic_form_creation), 1);
    Run("_8Z_SET TABLE FORM CREATION PREF(-1)\n");
    EXPECT_EQ(fAppPrefs->GetValue(Prefs8Z::automatic_form_creation), 2);
    // Nothing is put aside any more: another negative value changes nothing.
    fAppPrefs->SetValue(Prefs8Z::automatic_form_creation, 3);
    Run("_8Z_SET TABLE FORM CREATION PREF(-1)\n");
    EXPECT_EQ(fAppPrefs->GetValue(Prefs8Z::automatic_form_creation), 3);
}

// The table form command checks its fields, type and template; without the
// form wizard's sample catalogue no template is found, so no form is made
// and OK is 0 for every well-formed call.
TEST_F(PreferencesDialog, TheTableFormCommandFindsNoTemplateWithoutASampleCatalogue)
{
    fHarness.SetTables(fDatabase);
    // A field, a nil pointer beside it; every type, out of range included.
    const char* const fields[] = {"Declare pointer array(aF;1)\naF{1}:=Field(1;1)\n",
                                  "Declare pointer array(aF;2)\naF{1}:=Field(1;1)\n"};
    for (const char* filling : fields)
        for (int type : {0, 1, 2, 3, 4, 5}) {
            SCOPED_TRACE(std::string(filling) + std::to_string(type));
            Run(std::string(filling) + "OK:=1\n_8Z CREATE TABLE FORM([Item];aF;" + std::to_string(type) +
                ";\"Detail\";\"Item input\")\nvOK:=OK\n");
            EXPECT_EQ(fHarness.Real("vOK"), 0);
        }
    // Fields given otherwise than as a pointer array are an error.
    EXPECT_NE(fHarness.Run("vText:=\"ID\"\n_8Z CREATE TABLE FORM([Item];vText;1;\"Detail\";\"Item input\")\n"), 0);
    VErrorContext::Current().Clear();
}
