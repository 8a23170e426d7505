// The spreadsheet output's hand-off: with the spreadsheet plug-in loaded (the
// tests' C bundle of tests/plugins/tool, id 13000, area "%_Gridora"), a SYLK
// text opens a window of the calling process holding the plug-in's area,
// titled with the next window number, and the plug-in's import selector gets
// the text in the legacy character set; gnumeric reads those bytes back
// into the report's cells. A text longer than the hand-off's limit is cut
// there and the cut logged; without the plug-in nothing opens.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "database/V8ZDatabase.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/windows/V8ZExternalWindows.h"
#include "platform/core/VLog.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "pluginhost/area/VFormObject_Plugin.h"
#include "pluginhost/windows/V8ZPluginExternalWindows.h"
#include "quickreport/detail/VQRSylk.h"
#include "tests/opening/windows/WindowsFixture.h"
#include "values/ProcessNumbers8Z.h"
#include "values/context/VApplicationDatabases.h"

using namespace ovak;
using namespace ovak_test;
namespace fs = std::filesystem;

namespace {

V8ZDatabase* sDatabase = nullptr;
VLogger* sLogger = nullptr;

struct SheetRun {
    bool fDone = false;
    bool fPresent = false;
    int32_t fWindowsBefore = 0;
    int32_t fWindowsAfter = 0;
    std::vector<std::string> fTitles;
};
SheetRun sRun;
std::vector<VString> sTexts;
// The plug-in's answer: the reference of the area its last import was for.
int64_t (*sLastImportedArea)() = nullptr;

// Hands each text over, notes the title of the window whose area got it,
// and closes the windows before the process's language context goes.
void SheetBody(V8ZTaskConcrete*, IRefCountable*)
{
    interp_test::Harness h;
    sRun.fPresent = IsGridoraPresent();
    sRun.fWindowsBefore = CountSylkReportWindows();
    std::vector<int64_t> areas;
    for (const VString& text : sTexts) {
        const int32_t before = CountSylkReportWindows();
        BuildGridoraFromSylkReport(text, &h.Context());
        if (CountSylkReportWindows() > before && sLastImportedArea != nullptr) {
            areas.push_back(sLastImportedArea());
            sRun.fTitles.push_back(findextwindarea(processid(), int32_t(areas.back())).GetTitle().ToStdString());
        }
    }
    sRun.fWindowsAfter = CountSylkReportWindows();
    for (int64_t area : areas)
        (void)plugins_CloseExternalWindow(int32_t(area));
    sRun.fDone = true;
}

class QRSheetWindowTest : public WindowsTest {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
        plugins_InstallPluginAreas();
        // The application's strings, for the windows' titles.
        sStrings = VXliffLocalizationManager::Create(std::string(OVAK_SOURCE_DIR) + "/app_resources/en.lproj");
        ASSERT_NE(sStrings, nullptr);
        SetApplicationLocalizationManager(sStrings);
    }
    static void TearDownTestSuite()
    {
        SetApplicationLocalizationManager(nullptr);
        if (sStrings != nullptr)
            sStrings->Release();
        sStrings = nullptr;
    }
    static inline VXliffLocalizationManager* sStrings = nullptr;
    void SetUp() override
    {
        WindowsTest::SetUp();
        std::string tmpl = (fs::temp_directory_path() / "ovak-qr-sheet-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        fRoot = fs::path(tmpl);
        fs::create_directories(fRoot / "Plugins");
        fs::copy(fs::path(OVAK_TEST_BUNDLES) / "SheetPlugin.bundle", fRoot / "Plugins" / "SheetPlugin.bundle",
                 fs::copy_options::recursive);
        fList = std::make_shared<V8ZLoadedPluginList>();
        fDatabase = AdoptRef(new V8ZDatabase());
        sDatabase = fDatabase.Get();
        VApplicationDatabaseHooks hooks;
        hooks.fApplicationDatabase = [] { return sDatabase; };
        SetApplicationDatabaseHooks(hooks);
        fCapture = AdoptRef(new VCaptureLogOutput());
        fLogger = AdoptRef(new VLogger());
        fLogger->AddOutput(fCapture.Get());
        sLogger = fLogger.Get();
        SetApplicationLoggerGetter([]() -> ILogger* { return sLogger; });
        sRun = SheetRun();
        sTexts.clear();
    }
    void TearDown() override
    {
        sLastImportedArea = nullptr;
        SetApplicationLoggerGetter(nullptr);
        sLogger = nullptr;
        SetApplicationDatabaseHooks(VApplicationDatabaseHooks());
        sDatabase = nullptr;
        fDatabase = nullptr;
        fList.reset();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
        WindowsTest::TearDown();
    }
    void LoadPlugin()
    {
        ASSERT_TRUE(LoadPluginsFromFolder(*fList, VFilePath(VString((fRoot / "Plugins").string().c_str())), 3));
        fList->SetReady();
        fDatabase->SetPluginList(fList);
        (void)callpacks(*fList, kPluginMsg_ClientInit, 0, 0);
        if (auto clear = Symbol<void (*)()>("SP_Clear"))
            clear();
        sLastImportedArea = Symbol<int64_t (*)()>("SP_GetAreaReference");
    }
    template <typename F>
    F Symbol(const char* inName)
    {
        const fs::path file = fRoot / "Plugins/SheetPlugin.bundle/Contents/Linux/SheetPlugin";
        void* handle = ::dlopen(file.string().c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr)
            return nullptr;
        void* symbol = ::dlsym(handle, inName);
        ::dlclose(handle);
        return reinterpret_cast<F>(symbol);
    }
    std::string ImportedText()
    {
        auto text = Symbol<const char* (*)()>("SP_GetText");
        auto length = Symbol<int64_t (*)()>("SP_GetTextLength");
        if (text == nullptr || length == nullptr || length() < 0)
            return "(none)";
        return std::string(text(), size_t(length()));
    }
    // Runs the hand-off of each text in a language process that owns the
    // windows it opens.
    void RunInProcess()
    {
        int32_t process = 0;
        ASSERT_TRUE(New8ZTask(&SheetBody, 0, VString("sheet"), 4, nullptr, nullptr, &process));
        const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (!sRun.fDone && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        ASSERT_TRUE(sRun.fDone);
        while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline + 5000)
            scanprocess(true, true);
    }

    fs::path fRoot;
    std::shared_ptr<V8ZLoadedPluginList> fList;
    VRefPtr<V8ZDatabase> fDatabase;
    VRefPtr<VCaptureLogOutput> fCapture;
    VRefPtr<VLogger> fLogger;
};

// The cells of a SYLK text as gnumeric reads them, one CSV line a row.
std::string SheetCells(const fs::path& inFolder, const std::string& inSylk)
{
    const fs::path sylk = inFolder / "report.slk", csv = inFolder / "report.csv";
    std::ofstream(sylk, std::ios::binary) << inSylk;
    const std::string command =
        "ssconvert --export-type=Gnumeric_stf:stf_csv '" + sylk.string() + "' '" + csv.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return "(ssconvert failed)";
    std::ifstream in(csv);
    std::stringstream cells;
    cells << in.rdbuf();
    return cells.str();
}

TEST_F(QRSheetWindowTest, TheTextOpensTheSpreadsheetPluginsWindowInTheLegacyCharacterSet)
{
    LoadPlugin();
    // A report of two columns with a header row and two rows, one value
    // with a character outside ASCII.
    SylkReport writer(0);
    writer.AppendHeader();
    writer.DeclareFont(1, VString("DejaVu Sans"), 12, 1);
    writer.AppendFormatAndFont(1, 1, 0, 1, 'L');
    writer.AppendValue(1, 1, VString("\"Name\""));
    writer.AppendFormatAndFont(2, 1, 0, 1, 'R');
    writer.AppendValue(2, 1, VString("\"Amount\""));
    writer.AppendValue(1, 2, VString(u"\"Caf\u00e9\""));
    writer.AppendValue(2, 2, VString("12"));
    writer.AppendValue(1, 3, VString("\"Tea\""));
    writer.AppendValue(2, 3, VString("7"));
    writer.AppendTrailer();
    sTexts = {writer.GetText(), writer.GetText()};
    RunInProcess();

    EXPECT_TRUE(sRun.fPresent);
    EXPECT_EQ(sRun.fWindowsAfter - sRun.fWindowsBefore, 2);
    const std::string first = "Report " + std::to_string(sRun.fWindowsBefore + 1);
    const std::string second = "Report " + std::to_string(sRun.fWindowsBefore + 2);
    EXPECT_EQ(sRun.fTitles, (std::vector<std::string>{first, second})) << "each window takes the next number";
    EXPECT_EQ(Symbol<int (*)()>("SP_GetImportCount")(), 2);
    EXPECT_EQ(Symbol<int64_t (*)()>("SP_GetAreaReference")(), 6) << "the second window's area";

    std::string expected = writer.GetText().ToStdString();
    const size_t accent = expected.find("\xc3\xa9");
    ASSERT_NE(accent, std::string::npos);
    expected.replace(accent, 2, "\x8e");   // é in the legacy set
    const std::string imported = ImportedText();
    EXPECT_EQ(imported, expected);
    // gnumeric reads SYLK bytes as Latin-1: the plug-in's bytes, read in
    // the legacy set, go to it in that one.
    VString decoded;
    ASSERT_TRUE(decoded.FromBlock(imported.data(), imported.size(), VTC_MacOSAnsi));
    std::string latin1;
    ASSERT_TRUE(decoded.ToBlock(latin1, VTC_ISO_8859_1));
    std::string cells = SheetCells(fRoot, latin1);
    for (size_t at; (at = cells.find('\r')) != std::string::npos;)
        cells.erase(at, 1);
    EXPECT_EQ(cells, "Name,Amount\nCaf\xc3\xa9,12\nTea,7\n") << "gnumeric reads the report's cells";
    EXPECT_TRUE(fCapture->GetLines().empty()) << "nothing cut";
}

TEST_F(QRSheetWindowTest, ATextBeyondTheLimitIsCutAndTheCutLogged)
{
    LoadPlugin();
    std::u16string units(40000, u'a');
    sTexts = {VString(units.c_str())};
    RunInProcess();
    const std::string imported = ImportedText();
    EXPECT_EQ(imported.size(), 32000u);
    EXPECT_TRUE(imported == std::string(imported.size(), 'a')) << "the first bytes of the text";
    const std::vector<VLogEntry> entries = fCapture->GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    const std::string line = fCapture->GetLines().front();
    EXPECT_NE(line.find("length=40000"), std::string::npos) << line;
    EXPECT_NE(line.find("kept=32000"), std::string::npos) << line;
}

TEST_F(QRSheetWindowTest, WithoutThePluginNothingOpens)
{
    sTexts = {VString("ID;P8ZREPORT;N;E\rE\r")};
    RunInProcess();
    EXPECT_FALSE(sRun.fPresent);
    EXPECT_EQ(sRun.fWindowsAfter, sRun.fWindowsBefore);
    EXPECT_TRUE(sRun.fTitles.empty());
}

}   // namespace
