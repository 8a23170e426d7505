// Internal dialogs built by a plug-in: the C11 test plug-in, called from a
// method, opens a form of its own database (a component of its bundle's
// Resources folder), sets a variable, fills an array from tab and return
// separated text, runs the modal loop while a scripted user edits the name
// and clicks OK, and reads back the variable, the last object and the
// array; a closed dialog's reference is no longer served. The cutting of
// the text by each mode is checked on its own.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"
#include "forms/runtime/VDial8Z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "pluginhost/area/VFormObject_Plugin.h"
#include "pluginhost/dialogs/V8ZPluginDialogs.h"
#include "platform/gui/VWindowServer.h"
#include "platform/mac/MacHandles.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/calling/VDialogPresenter.h"
#include "tests/support/StepPresenter.h"
#include "values/context/VApplicationDatabases.h"
#include "values/VTree.h"
#include "values/PluginPictures.h"
#include "platform/core/VPictureValue.h"
#include "language/tokenizer/VCommandFilter.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "platform/core/VFolder.h"
#include "tests/support/PackedField.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

const char* kPlugAskForm = R"({
  "name": "PlugAsk",
  "windowTitle": "Asked by a plug-in",
  "variables": {"vName": ""},
  "objects": [
    {"name": "eName", "type": "input", "variable": "vName"},
    {"name": "lItems", "type": "list", "variable": "aItems"},
    {"name": "bOK", "type": "button", "title": "OK", "action": "accept"},
    {"name": "bCancel", "type": "button", "title": "Cancel", "action": "cancel"}
  ]
})";

// The C11 test plug-in copied into the Plugins folder under inRoot, with
// the PlugAsk form in its own database, loaded and initialised.
void LoadDialogPlugin(const fs::path& inRoot, std::unique_ptr<V8ZLoadedPluginList>& outList)
{
    const fs::path bundle = inRoot / "Plugins" / "TestPluginC.bundle";
    fs::create_directories(bundle.parent_path());
    fs::copy(fs::path(OVAK_TEST_BUNDLES) / "TestPluginC.bundle", bundle, fs::copy_options::recursive);
    const fs::path forms = bundle / "Contents/Resources/Internal Components/Tools/Forms";
    fs::create_directories(forms);
    std::ofstream(forms / "PlugAsk.json") << kPlugAskForm;
    outList = std::make_unique<V8ZLoadedPluginList>();
    ASSERT_TRUE(LoadPluginsFromFolder(*outList, VFilePath(VString((inRoot / "Plugins").string().c_str())), 3));
    outList->SetReady();
    (void)callpacks(*outList, kPluginMsg_ClientInit, 0, 0);
}

// A new PlugAsk dialog made through the short entry; 0 when none.
int64_t NewPlugAskDialog()
{
    parm made{};
    std::strcpy(reinterpret_cast<char*>(made.name), "PlugAsk");
    made.wordValue = 1;
    entreeexterne(cbDialNew, &made);
    return made.value1;
}

// A short block for the dialog and the name in shortString.
parm DialogBlock(int64_t inDialog, const char* inName)
{
    parm block{};
    block.value1 = inDialog;
    std::strncpy(reinterpret_cast<char*>(block.shortString), inName, sizeof block.shortString - 1);
    return block;
}

class PluginDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plugins_InstallPluginAreas(); }
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "ovak-plugin-dialog-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        ASSERT_NO_FATAL_FAILURE(LoadDialogPlugin(fRoot, fList));
        fHarness = std::make_unique<interp_test::Harness>();
        fHarness->SetPlugins(fList.get());
        // The harness's database is the application's: the plug-in's own
        // database is found through its list.
        sHarness = fHarness.get();
        VApplicationDatabaseHooks hooks;
        hooks.fApplicationDatabase = [] { return sHarness != nullptr ? sHarness->ApplicationDatabase() : nullptr; };
        SetApplicationDatabaseHooks(hooks);
    }
    void TearDown() override
    {
        SetApplicationDatabaseHooks(VApplicationDatabaseHooks());
        sHarness = nullptr;
        fHarness.reset();
        fList.reset();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }

    // Opens the plug-in's own database, which installs the application's
    // hooks, then puts the harness's back: dialogs made after a modal run
    // find the plug-in's database again.
    void OpenPluginDatabase()
    {
        ASSERT_NE(GetPluginDatabase(1, true), nullptr);
        VApplicationDatabaseHooks hooks;
        hooks.fApplicationDatabase = [] { return sHarness != nullptr ? sHarness->ApplicationDatabase() : nullptr; };
        SetApplicationDatabaseHooks(hooks);
    }

    static interp_test::Harness* sHarness;
    fs::path fRoot;
    std::unique_ptr<V8ZLoadedPluginList> fList;
    std::unique_ptr<interp_test::Harness> fHarness;
};
interp_test::Harness* PluginDialogTest::sHarness = nullptr;

}   // namespace

TEST_F(PluginDialogTest, APluginRunsADialogOfItsOwnDatabaseAndReadsBackWhatTheUserDid)
{
    StepPresenter user;
    std::string seen;
    user.fSteps.push_back([&seen](V8ZDialog* d) {
        VString name;
        (void)d->GetString(VString("vName"), name);
        seen = name.ToStdString();
        d->SetString(VString("vName"), VString("Bob"), true);
        d->DoObjectEdited(VString("eName"));
    });
    user.fSteps.push_back([](V8ZDialog* d) { d->DoObjectAction(VString("bOK")); });
    // Two lines of two fields, cut into columns: "a", tab, "c", tab and
    // "b", tab, "d", tab.
    ASSERT_TRUE(fHarness->SetJSON("vIn", R"("a\tb\rc\td")"));
    ASSERT_TRUE(fHarness->SetJSON("vOut", "\"" + std::string(60, '.') + "\""));
    ASSERT_EQ(fHarness->Run("vErr:=CT_Dialog(vIn;2;vOut)\n"), 0);
    EXPECT_EQ(fHarness->Real("vErr"), 0);
    // One window of the plug-in's form; the user met the name the plug-in
    // set once the dialog was open.
    EXPECT_EQ(user.fOpened, std::vector<std::string>{"PlugAsk  0"});
    EXPECT_EQ(seen, "Ann");
    const std::string out = fHarness->Text("vOut");
    EXPECT_EQ(out.substr(0, out.find('.')), "Bob|bOK|1|2|a\tc\t");
}

TEST_F(PluginDialogTest, AFormTheDatabaseDoesNotHaveOpensNoDialog)
{
    // The plug-in's own database has its form under another name only: the
    // plug-in is told at its first step.
    const fs::path forms = fRoot / "Plugins/TestPluginC.bundle/Contents/Resources/Internal Components/Tools/Forms";
    fs::remove(forms / "PlugAsk.json");
    std::ofstream(forms / "Other.json") << R"({"name": "Other", "objects": []})";
    ASSERT_TRUE(fHarness->SetJSON("vOut", "\"..........\""));
    ASSERT_EQ(fHarness->Run("vErr:=CT_Dialog(\"x\";0;vOut)\n"), 0);
    EXPECT_EQ(fHarness->Real("vErr"), 1);
}

// The dialog's arrays and variables through the short entry, called as
// the plug-in calls it: arrays of reals, booleans and strings made, set and
// searched (from a position, 0 when nothing matches, strings without case),
// a batch of changes shown at once; a reference no service made is refused.
TEST_F(PluginDialogTest, ArraysAreSearchedAndBatchesShownAtOnce)
{
    StepPresenter user;
    V8ZPluginContext call(1, &fHarness->Context());
    auto name = [](parm& ioBlock, const char* inName) {
        std::memset(ioBlock.shortString, 0, sizeof ioBlock.shortString);
        std::strcpy(reinterpret_cast<char*>(ioBlock.shortString), inName);
    };
    auto pascal = [](unsigned char* outPascal, const char* inText) {
        outPascal[0] = uint8_t(std::strlen(inText));
        std::memcpy(outPascal + 1, inText, outPascal[0]);
    };
    parm made{};
    std::strcpy(reinterpret_cast<char*>(made.name), "PlugAsk");
    made.wordValue = 1;
    made.value3 = 5;
    entreeexterne(cbDialNew, &made);
    ASSERT_EQ(made.error, 0);
    ASSERT_NE(testsupport::Unpacked(made.value1), 0);
    const int64_t dialog = made.value1;
    auto block = [&](const char* inName) {
        parm b{};
        b.value1 = dialog;
        name(b, inName);
        return b;
    };
    auto run = [](int inSelector, parm& ioBlock) { entreeexterne(-inSelector, &ioBlock); };

    parm reals = block("aReals");
    run(cbDialNewRealArray, reals);
    for (double v : {1.5, 2.5, 1.5}) {
        parm set = block("aReals");
        set.value2 = -1;
        std::memcpy(set.realValue, &v, sizeof v);
        run(cbDialSetArrayReal, set);
    }
    const struct {
        double fWanted;
        int64_t fFrom, fFound;
    } realCases[] = {{1.5, 1, 1}, {1.5, 2, 3}, {2.5, 0, 2}, {9.0, 1, 0}};
    for (const auto& c : realCases) {
        parm find = block("aReals");
        find.value2 = c.fFrom;
        std::memcpy(find.realValue, &c.fWanted, sizeof c.fWanted);
        run(cbDialFindArrayReal, find);
        EXPECT_EQ(testsupport::Unpacked(find.value2), c.fFound) << c.fWanted << " from " << c.fFrom;
    }

    parm flags = block("aFlags");
    run(cbDialNewBooleanArray, flags);
    for (uint8_t v : {0, 1}) {
        parm set = block("aFlags");
        set.value2 = -1;
        set.flagC = v;
        run(cbDialSetArrayBoolean, set);
    }
    parm second = block("aFlags");
    second.value2 = 2;
    run(cbDialGetArrayBoolean, second);
    EXPECT_EQ(testsupport::Unpacked(second.value3), 1);
    parm size = block("aFlags");
    run(cbDialArraySize, size);
    EXPECT_EQ(testsupport::Unpacked(size.value2), 2);

    parm names = block("aNames");
    run(cbDialNewStringArray, names);
    for (const char* v : {"Red", "Green"}) {
        parm set = block("aNames");
        set.value2 = -1;
        pascal(set.name, v);
        run(cbDialSetArrayString, set);
    }
    parm green = block("aNames");
    green.value2 = 1;
    pascal(green.name, "GREEN");
    run(cbDialFindArrayString, green);
    EXPECT_EQ(testsupport::Unpacked(green.value2), 2);

    // A batch of changes: marked, then shown at once when it is put back.
    auto* record = reinterpret_cast<Dial8ZRec*>(static_cast<intptr_t>(dialog));
    parm mark = block("");
    run(cbDialMarkVariables, mark);
    EXPECT_EQ(record->GetMarkCount(), 1);
    const uint32_t shown = record->GetRedisplayCount();
    parm restore = block("");
    run(cbDialRestoreVariables, restore);
    EXPECT_EQ(record->GetMarkCount(), 0);
    EXPECT_EQ(record->GetRedisplayCount(), shown + 1);

    parm foreign{};
    foreign.value1 = int64_t(reinterpret_cast<intptr_t>(&foreign));
    name(foreign, "vName");
    run(cbDialGetString, foreign);
    EXPECT_EQ(foreign.error, -1);
    parm close = block("");
    run(cbDialClose, close);
    EXPECT_EQ(close.error, 0);
}

// Dates, times and texts through both entries: a date set is read back
// as set, an empty date as empty; a time in seconds; a text from a legacy
// handle that the dialog then owns, read back as a new handle and through
// the extended entry in UTF-16; text array elements set from handles
// (an index outside the array appends) and read into the plug-in's handle.
TEST_F(PluginDialogTest, DatesTimesAndTextsTravelInTheFormsOfEachEntry)
{
    StepPresenter user;
    V8ZPluginContext call(1, &fHarness->Context());
    const int64_t dialog = NewPlugAskDialog();
    ASSERT_NE(dialog, 0);
    auto block = [dialog](const char* inName) { return DialogBlock(dialog, inName); };
    auto run = [](int inSelector, parm& ioBlock) { entreeexterne(-inSelector, &ioBlock); };
    auto handleOf = [](const std::string& inBytes) {
        char** h = nouvhandle(int32_t(inBytes.size()));
        std::memcpy(*h, inBytes.data(), inBytes.size());
        return h;
    };
    auto bytesOf = [](char** inHandle) { return std::string(*inHandle, size_t(GetHandleSize(inHandle))); };

    const struct {
        int16_t fDay, fMonth, fYear;
    } dates[] = {{29, 2, 2024}, {31, 12, 1999}, {0, 0, 0}};
    for (const auto& d : dates) {
        parm set = block("vWhen");
        set.dateValue[0] = d.fDay;
        set.dateValue[1] = d.fMonth;
        set.dateValue[2] = d.fYear;
        run(cbDialSetDate, set);
        parm get = block("vWhen");
        get.dateValue[0] = 7;
        run(cbDialGetDate, get);
        EXPECT_EQ(get.error, 0);
        EXPECT_EQ((std::vector<int16_t>{get.dateValue[0], get.dateValue[1], get.dateValue[2]}),
                  (std::vector<int16_t>{d.fDay, d.fMonth, d.fYear}));
    }
    // A variable that holds no date reads as the empty date.
    parm notDate = block("vName");
    notDate.dateValue[0] = 5;
    run(cbDialGetDate, notDate);
    EXPECT_EQ(notDate.dateValue[0], 0);

    parm setTime = block("vAt");
    setTime.longValue = 3 * 3600 + 25;
    run(cbDialSetTime, setTime);
    parm getTime = block("vAt");
    run(cbDialGetTime, getTime);
    EXPECT_EQ(getTime.longValue, 3 * 3600 + 25);

    // A text of two lines in the legacy encoding (an e with an acute
    // accent is byte 0x8E there).
    const int64_t before = MacHandle_GetLiveCount();
    parm setText = block("vNote");
    setText.handle = handleOf("Caf\x8E\rdeux");
    run(cbDialSetText, setText);
    EXPECT_EQ(testsupport::Unpacked(setText.handle), nullptr);
    EXPECT_EQ(MacHandle_GetLiveCount(), before);
    parm getText = block("vNote");
    run(cbDialGetText, getText);
    ASSERT_NE(testsupport::Unpacked(getText.handle), nullptr);
    EXPECT_EQ(bytesOf(static_cast<char**>(getText.handle)), "Caf\x8E\rdeux");
    effhandle(static_cast<char**>(getText.handle));
    auto* record = reinterpret_cast<Dial8ZRec*>(static_cast<intptr_t>(dialog));
    EXPECT_EQ(Dial8ZGetString(record, VString("vNote")).ToStdString(), "Caf\xC3\xA9\rdeux");

    parmex ex{};
    ex.shortBlock.value1 = dialog;
    const std::u16string noteName = u"vNote";
    std::memcpy(ex.uniName2, noteName.data(), noteName.size() * 2);
    entreeexterneex(-cbDialGetText, &ex);
    ASSERT_NE(testsupport::Unpacked(ex.uniText.fString), nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(ex.uniText.fString), size_t(ex.uniText.fLength)),
              u"Caf\u00E9\rdeux");
    entreeexterneex(-cbReleaseText, &ex);
    const std::u16string other = u"autre";
    parmex setEx{};
    setEx.shortBlock.value1 = dialog;
    std::memcpy(setEx.uniName2, noteName.data(), noteName.size() * 2);
    setEx.uniText.fString = reinterpret_cast<uint16_t*>(const_cast<char16_t*>(other.data()));
    setEx.uniText.fLength = int32_t(other.size());
    entreeexterneex(-cbDialSetText, &setEx);
    EXPECT_EQ(Dial8ZGetString(record, VString("vNote")).ToStdString(), "autre");

    parm texts = block("aTexts");
    run(cbDialNewStringArray, texts);
    for (const char* t : {"one", "two"}) {
        parm set = block("aTexts");
        set.value2 = 9;   // outside the array: appended
        set.handle = handleOf(t);
        run(cbDialSetArrayText, set);
        ASSERT_NE(testsupport::Unpacked(set.handle), nullptr);   // still the plug-in's
        effhandle(static_cast<char**>(set.handle));
    }
    parm second = block("aTexts");
    second.value2 = 2;
    second.handle = nouvhandle(0);
    run(cbDialGetArrayText, second);
    EXPECT_EQ(bytesOf(static_cast<char**>(second.handle)), "two");
    effhandle(static_cast<char**>(second.handle));
    parm noHandle = block("aTexts");
    noHandle.value2 = 1;
    run(cbDialGetArrayText, noHandle);
    EXPECT_EQ(noHandle.error, -2);

    parm days = block("aDays");
    run(cbDialNewDateArray, days);
    parm day = block("aDays");
    day.value2 = -1;
    day.dateValue[0] = 1;
    day.dateValue[1] = 1;
    day.dateValue[2] = 2027;
    run(cbDialSetArrayDate, day);
    const datum first = Dial8ZGetArrayDate(record, VString("aDays"), 1);
    EXPECT_EQ((std::vector<int16_t>{first.day, first.month, first.year}), (std::vector<int16_t>{1, 1, 2027}));

    parm close = block("");
    run(cbDialClose, close);
}

// Any variable through value cells: a real and a text set from the
// plug-in's cells and read back into new ones, the text as a legacy text in
// the short form and in UTF-16 in the extended one; the extended entry
// names the variable by uniName, cut to 31 bytes; the clearing service
// frees a cell the plug-in was given.
TEST_F(PluginDialogTest, VariablesOfAnyKindTravelInValueCells)
{
    StepPresenter user;
    V8ZPluginContext call(1, &fHarness->Context());
    const int64_t dialog = NewPlugAskDialog();
    ASSERT_NE(dialog, 0);
    auto* record = reinterpret_cast<Dial8ZRec*>(static_cast<intptr_t>(dialog));

    champvar_template<256> real{};
    BuildEmptyCV(CV_Real, 0, &real);
    cv_Set<double>(real, kCVOffPayload, 2.5);
    parm setReal = DialogBlock(dialog, "vRatio");
    setReal.handle = &real;
    entreeexterne(-cbDialSetVariable, &setReal);
    EXPECT_EQ(setReal.error, 0);
    EXPECT_EQ(Dial8ZGetReal(record, VString("vRatio")), 2.5);
    champvar_template<256> back{};
    parm getReal = DialogBlock(dialog, "vRatio");
    getReal.handle = &back;
    entreeexterne(-cbDialGetVariable, &getReal);
    EXPECT_EQ(back.fKind, CV_Real);
    EXPECT_EQ(cv_Get<double>(back, kCVOffPayload), 2.5);

    // The extended entry: a Unicode text, named past its 31st byte.
    champvar_template<256> text{};
    ASSERT_EQ(VStringToCV(VString("Caf\xC3\xA9"), &text), 0);
    parmex setText{};
    setText.shortBlock.value1 = dialog;
    setText.shortBlock.handle = &text;
    const std::u16string longName = u"vAVeryLongVariableNameOfMoreThan31Bytes";
    std::memcpy(setText.uniName, longName.data(), longName.size() * 2);
    entreeexterneex(-cbDialSetVariable, &setText);
    EXPECT_EQ(setText.shortBlock.error, 0);
    effcv(&text);
    const std::string cut = "vAVeryLongVariableNameOfMoreTha";
    EXPECT_EQ(Dial8ZGetString(record, VString(cut.c_str())).ToStdString(), "Caf\xC3\xA9");

    champvar_template<256> legacy{};
    parm getShort = DialogBlock(dialog, cut.c_str());
    getShort.handle = &legacy;
    entreeexterne(-cbDialGetVariable, &getShort);
    VString seen;
    ASSERT_TRUE(CVToString(legacy, seen));
    EXPECT_EQ(seen.ToStdString(), "Caf\xC3\xA9");
    EXPECT_EQ(legacy.fKind, CV_Text);   // the short form's 8-bit text
    parm clear{};
    clear.value1 = int64_t(reinterpret_cast<intptr_t>(&legacy));
    entreeexterne(-cbClearVariable, &clear);
    EXPECT_EQ(legacy.fKind, CV_Undefined);

    // A variable the dialog does not have comes undefined.
    champvar_template<256> missing{};
    parm getMissing = DialogBlock(dialog, "vNothing");
    getMissing.handle = &missing;
    entreeexterne(-cbDialGetVariable, &getMissing);
    EXPECT_EQ(missing.fKind, CV_Undefined);

    parm close = DialogBlock(dialog, "");
    entreeexterne(-cbDialClose, &close);
}

// A dialog and its window find each other by the window's number; a window that no plug-in's dialog shows finds none. A dialog made
// for the caller's context has no window; closing by the second selector
// ends the dialog as the first does.
TEST_F(PluginDialogTest, DialogsAndTheirWindowsFindEachOther)
{
    StepPresenter user;
    user.fSteps.push_back([](V8ZDialog* d) { d->DoObjectAction(VString("bOK")); });
    V8ZPluginContext call(1, &fHarness->Context());
    ASSERT_NO_FATAL_FAILURE(OpenPluginDatabase());
    const int64_t dialog = NewPlugAskDialog();
    ASSERT_NE(dialog, 0);
    parm modal = DialogBlock(dialog, "");
    entreeexterne(-cbDialModal, &modal);
    EXPECT_EQ(modal.flagA, 1);
    parm window = DialogBlock(dialog, "");
    entreeexterne(-cbWindowFromDial, &window);
    EXPECT_NE(testsupport::Unpacked(window.value2), 0);
    parm found{};
    found.value2 = window.value2;
    entreeexterne(-cbDialFromWindow, &found);
    EXPECT_EQ(testsupport::Unpacked(found.value1), dialog);
    parm other{};
    other.value2 = window.value2 + 1000;
    entreeexterne(-cbDialFromWindow, &other);
    EXPECT_EQ(testsupport::Unpacked(other.value1), 0);

    parm inContext{};
    entreeexterne(-cbDialNewEmptyInContext, &inContext);
    ASSERT_NE(testsupport::Unpacked(inContext.value1), 0) << inContext.error;
    auto* record = reinterpret_cast<Dial8ZRec*>(static_cast<intptr_t>(inContext.value1));
    EXPECT_EQ(record->GetLanguageContext(), &fHarness->Context());
    parm closeAlt = DialogBlock(inContext.value1, "");
    entreeexterne(-cbDialCloseAlt, &closeAlt);
    EXPECT_EQ(closeAlt.error, 0);
    // Its reference is no longer served.
    parm again = DialogBlock(inContext.value1, "");
    entreeexterne(-cbWindowFromDial, &again);
    EXPECT_EQ(again.error, -1);

    parm close = DialogBlock(dialog, "");
    entreeexterne(-cbDialClose, &close);
}

// A plug-in resizes the window its dialog shows in, and the dialog's form
// hears the resize; a dialog without a window, or a size below 1, changes
// nothing.
TEST_F(PluginDialogTest, APluginResizesItsDialogsWindow)
{
    StepPresenter user;
    V8ZPluginContext call(1, &fHarness->Context());
    ASSERT_NO_FATAL_FAILURE(OpenPluginDatabase());
    const int64_t dialog = NewPlugAskDialog();
    ASSERT_NE(dialog, 0);
    V8ZDialog* shown = reinterpret_cast<Dial8ZRec*>(static_cast<intptr_t>(dialog))->GetDialog();
    ASSERT_NE(shown, nullptr);
    auto resize = [&](int64_t inWidth, int64_t inHeight) {
        parm block = DialogBlock(dialog, "");
        block.value2 = inWidth;
        block.value3 = inHeight;
        entreeexterne(-cbDialSetWindowSize, &block);
    };
    resize(360, 240);
    EXPECT_EQ(shown->GetResizeCount(), 0u) << "no window yet";

    VWindow window = VWindowServer::Get().CreateWindow(VRect{100, 100, 300, 200}, VString("Ask"), 0, 0);
    shown->AttachWindow(window);
    resize(360, 240);
    EXPECT_EQ(window.GetContentRect(), (VRect{100, 100, 360, 240}));
    EXPECT_EQ(shown->GetResizeCount(), 1u);
    resize(0, 120);
    EXPECT_EQ(window.GetContentRect(), (VRect{100, 100, 360, 240}));
    EXPECT_EQ(shown->GetResizeCount(), 1u);

    shown->AttachWindow(VWindow());
    VWindowServer::Get().Close(window);
    parm close = DialogBlock(dialog, "");
    entreeexterne(-cbDialClose, &close);
}

// A one-pixel PNG, as a legacy picture handle holds a picture file.
const unsigned char kPixelPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                                   0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                                   0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
                                   0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
                                   0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Pictures through both entries: a picture variable set from a legacy
// handle (which stays the plug-in's) or, extended, from a picture the
// plug-in holds; bytes no codec reads and no handle clear it; a pointer
// that is no picture lent to the plug-in is refused and changes nothing.
// Picture arrays: elements set at valid indexes and appended otherwise.
TEST_F(PluginDialogTest, PicturesTravelAsHandlesAndAsPictureObjects)
{
    StepPresenter user;
    V8ZPluginContext call(1, &fHarness->Context());
    const int64_t dialog = NewPlugAskDialog();
    ASSERT_NE(dialog, 0);
    V8ZDialog* shown = reinterpret_cast<Dial8ZRec*>(static_cast<intptr_t>(dialog))->GetDialog();
    auto run = [](int inSelector, parm& ioBlock) { entreeexterne(-inSelector, &ioBlock); };
    auto handleOf = [](const void* inBytes, size_t inSize) {
        char** h = nouvhandle(int32_t(inSize));
        std::memcpy(*h, inBytes, inSize);
        return h;
    };
    auto extended = [dialog](const std::u16string& inName, void* inPicture) {
        parmex ex{};
        ex.shortBlock.value1 = dialog;
        std::memcpy(ex.uniName2, inName.data(), inName.size() * 2);
        ex.picture = inPicture;
        return ex;
    };
    VPicture picture;

    char** png = handleOf(kPixelPng, sizeof kPixelPng);
    parm set = DialogBlock(dialog, "vShot");
    set.handle = png;
    run(cbDialSetPicture, set);
    EXPECT_EQ(set.error, 0);
    ASSERT_TRUE(shown->GetPicture(VString("vShot"), picture));
    EXPECT_FALSE(picture.IsPictEmpty());
    EXPECT_EQ(GetHandleSize(png), int32_t(sizeof kPixelPng)) << "the handle stays the plug-in's";
    char** garbage = handleOf("not a picture", 13);
    for (char** h : {garbage, static_cast<char**>(nullptr)}) {
        parm clear = DialogBlock(dialog, "vShot");
        clear.handle = h;
        run(cbDialSetPicture, clear);
        EXPECT_FALSE(shown->GetPicture(VString("vShot"), picture)) << (h != nullptr ? "bytes no codec reads" : "none");
        run(cbDialSetPicture, set);
    }
    effhandle(garbage);

    // Extended: a picture lent to the plug-in, then a pointer that is none.
    ASSERT_TRUE(shown->GetPicture(VString("vShot"), picture));
    VPicture* lent = LendPictureToPlugin(new VPicture(picture));
    parmex byObject = extended(u"vOther", lent);
    entreeexterneex(-cbDialSetPicture, &byObject);
    EXPECT_EQ(byObject.shortBlock.error, 0);
    EXPECT_TRUE(shown->GetPicture(VString("vOther"), picture));
    int stranger = 0;
    parmex bogus = extended(u"vOther", &stranger);
    entreeexterneex(-cbDialSetPicture, &bogus);
    EXPECT_EQ(bogus.shortBlock.error, -1);
    EXPECT_TRUE(shown->GetPicture(VString("vOther"), picture)) << "a refused pointer changes nothing";

    // A picture array: two appended, the first replaced by an empty one.
    parm array = DialogBlock(dialog, "aShots");
    run(cbDialNewPictureArray, array);
    for (int64_t index : {-1, 7}) {
        parm element = DialogBlock(dialog, "aShots");
        element.value2 = index;
        element.handle = png;
        run(cbDialSetArrayPicture, element);
    }
    parmex third = extended(u"aShots", lent);
    third.shortBlock.value2 = -1;
    entreeexterneex(-cbDialSetArrayPicture, &third);
    parm first = DialogBlock(dialog, "aShots");
    first.value2 = 1;
    run(cbDialSetArrayPicture, first);
    EXPECT_EQ(shown->GetArraySize(VString("aShots")), 3);
    auto isPicture = [&](int32_t inIndex) {
        VJSONValue v;
        return shown->GetArrayElement(VString("aShots"), inIndex, v) && v.IsObject();
    };
    EXPECT_FALSE(isPicture(1));
    EXPECT_TRUE(isPicture(2));
    EXPECT_TRUE(isPicture(3));

    ASSERT_TRUE(ForgetPluginPicture(lent));
    delete lent;
    effhandle(png);
    parm close = DialogBlock(dialog, "");
    run(cbDialClose, close);
}

// Arrays of texts: the extended entry's Unicode texts keep every
// character, the short entry's strings at most 255; a dialog without a
// window has no limits, rectangles or drag to give.
TEST_F(PluginDialogTest, UnicodeArraysKeepTheirTextsAndAWindowlessDialogGivesNoGeometry)
{
    StepPresenter user;
    V8ZPluginContext call(1, &fHarness->Context());
    const int64_t dialog = NewPlugAskDialog();
    ASSERT_NE(dialog, 0);
    auto* record = reinterpret_cast<Dial8ZRec*>(static_cast<intptr_t>(dialog));
    const std::u16string arrayName = u"aWords";
    parmex made{};
    made.shortBlock.value1 = dialog;
    std::memcpy(made.uniName2, arrayName.data(), arrayName.size() * 2);
    entreeexterneex(-cbDialNewStringArray80, &made);
    const std::u16string word = u"\u00C9t\u00E9 \u2014 " + std::u16string(240, u'x');
    parmex element = made;
    element.shortBlock.value2 = -1;
    std::memcpy(element.uniName, word.data(), word.size() * 2);
    entreeexterneex(-cbDialSetArrayString, &element);
    EXPECT_EQ(Dial8ZGetArrayString(record, VString("aWords"), 1).GetLength(), VIndex(word.size()));

    // Fixed-length strings are cut to their length.
    Dial8ZNewArrayStrFix(record, VString("aCodes"), 3);
    Dial8ZSetArrayString(record, VString("aCodes"), -1, VString("ABCDEF"));
    EXPECT_EQ(Dial8ZGetArrayString(record, VString("aCodes"), 1).ToStdString(), "ABC");
    Dial8ZNewArrayLong(record, VString("aCodes"));
    Dial8ZNewArrayString(record, VString("aCodes"));
    Dial8ZSetArrayString(record, VString("aCodes"), -1, VString("ABCDEF"));
    EXPECT_EQ(Dial8ZGetArrayString(record, VString("aCodes"), 1).ToStdString(), "ABCDEF") << "made anew: no limit";

    parm limits = DialogBlock(dialog, "");
    limits.value2 = limits.value3 = limits.value4 = 9;
    entreeexterne(-cbDialWindowLimits, &limits);
    EXPECT_EQ((std::vector<int64_t>{limits.value1, limits.value2, limits.value3, limits.value4}),
              (std::vector<int64_t>{0, 0, 0, 0}));
    int16_t classic[4] = {7, 7, 7, 7};
    parm rect = DialogBlock(dialog, "vName");
    rect.value2 = int64_t(reinterpret_cast<intptr_t>(classic));
    entreeexterne(-cbDialGetVariableRect, &rect);
    EXPECT_EQ((std::vector<int16_t>{classic[0], classic[1], classic[2], classic[3]}),
              (std::vector<int16_t>{0, 0, 0, 0}));
    parm drag = DialogBlock(dialog, "");
    drag.value3 = 5;
    drag.longValue = 5;
    entreeexterne(-cbDialDragInfo, &drag);
    EXPECT_EQ(testsupport::Unpacked(drag.value3), -1);
    EXPECT_EQ(drag.longValue, -1);
    EXPECT_EQ(drag.shortString[0], 0);
    // A dialog these services did not make is refused.
    parm foreign = DialogBlock(dialog + 8, "");
    entreeexterne(-cbDialWindowLimits, &foreign);
    EXPECT_EQ(foreign.error, -1);

    parm close = DialogBlock(dialog, "");
    entreeexterne(-cbDialClose, &close);
}

// A BLOB variable through the value cells of the short entry: set from
// the plug-in's handle (which stays the plug-in's), read back into a new
// handle that the clearing service gives up.
TEST_F(PluginDialogTest, BlobsTravelInHandlesOfTheirOwn)
{
    StepPresenter user;
    V8ZPluginContext call(1, &fHarness->Context());
    const int64_t dialog = NewPlugAskDialog();
    ASSERT_NE(dialog, 0);
    auto* record = reinterpret_cast<Dial8ZRec*>(static_cast<intptr_t>(dialog));
    const std::string bytes("\x00\x01\xFFzz", 5);
    char** given = nouvhandle(int32_t(bytes.size()));
    std::memcpy(*given, bytes.data(), bytes.size());
    champvar_template<256> in{};
    in.fKind = CV_Blob;
    cv_Set<int32_t>(in, kCVOffBlobSize, int32_t(bytes.size()));
    cv_Set<char**>(in, kCVOffBlobHandle, given);
    parm set = DialogBlock(dialog, "vData");
    set.handle = &in;
    entreeexterne(-cbDialSetVariable, &set);
    EXPECT_EQ(set.error, 0);
    std::memset(*given, 0, bytes.size());   // the dialog holds its own copy
    char** held = Dial8ZGetBlob(record, VString("vData"));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(std::string(*held, size_t(GetHandleSize(held))), bytes);
    effhandle(held);

    champvar_template<256> out{};
    parm get = DialogBlock(dialog, "vData");
    get.handle = &out;
    entreeexterne(-cbDialGetVariable, &get);
    ASSERT_EQ(out.fKind, CV_Blob);
    char** read = cv_Get<char**>(out, kCVOffBlobHandle);
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, given);
    EXPECT_EQ(std::string(*read, size_t(cv_Get<int32_t>(out, kCVOffBlobSize))), bytes);
    const int64_t live = MacHandle_GetLiveCount();
    parm clear{};
    clear.value1 = int64_t(reinterpret_cast<intptr_t>(&out));
    entreeexterne(-cbClearVariable, &clear);
    EXPECT_EQ(MacHandle_GetLiveCount(), live - 1) << "the read handle is given up";

    // A cell claiming more bytes than its handle holds is refused.
    cv_Set<int32_t>(in, kCVOffBlobSize, 99);
    parm lying = DialogBlock(dialog, "vData");
    lying.handle = &in;
    entreeexterne(-cbDialSetVariable, &lying);
    EXPECT_EQ(lying.error, -2);
    effhandle(given);
    parm close = DialogBlock(dialog, "");
    entreeexterne(-cbDialClose, &close);
}

void PlugAreaRoutine(Event8ZRecord*, void*) {}

// An area handler given by a plug-in: the variable named after the area
// with "#" (short entry, a Pascal handler) or "$" (extended entry, a
// Unicode handler) holds the handle of the kept routine, never its
// address; no routine sets nothing.
TEST_F(PluginDialogTest, AnAreaHandlerIsKeptUnderTheAreasVariable)
{
    StepPresenter user;
    V8ZPluginContext call(1, &fHarness->Context());
    const int64_t dialog = NewPlugAskDialog();
    ASSERT_NE(dialog, 0);
    auto* record = reinterpret_cast<Dial8ZRec*>(static_cast<intptr_t>(dialog));
    const int64_t routine = int64_t(reinterpret_cast<intptr_t>(&PlugAreaRoutine));
    int data = 0;

    parm shortForm = DialogBlock(dialog, "pArea");
    shortForm.value4 = routine;
    shortForm.value2 = 6642;
    shortForm.handle = &data;
    entreeexterne(-cbDialSetExternalArea, &shortForm);
    EXPECT_EQ(shortForm.error, 0);
    const int64_t pascal = int64_t(Dial8ZGetReal(record, VString("pArea#")));
    void* kept = nullptr;
    int32_t mode = -1;
    EXPECT_EQ(record->GetExternalAreaProc(pascal, &kept, &mode), &PlugAreaRoutine);
    EXPECT_EQ(kept, &data);
    EXPECT_EQ(mode, 0);

    parmex extended{};
    extended.shortBlock.value1 = dialog;
    const std::u16string area = u"pArea";
    std::memcpy(extended.uniName2, area.data(), area.size() * 2);
    extended.shortBlock.value4 = routine;
    entreeexterneex(-cbDialSetExternalArea, &extended);
    EXPECT_EQ(extended.shortBlock.error, 0);
    const int64_t unicode = int64_t(Dial8ZGetReal(record, VString("pArea$")));
    EXPECT_NE(unicode, routine);
    EXPECT_EQ(record->GetExternalAreaProc(unicode, &kept, &mode), &PlugAreaRoutine);
    EXPECT_EQ(kept, nullptr) << "without 6642 no private data";
    EXPECT_EQ(mode, 1);

    parm none = DialogBlock(dialog, "pOther");
    entreeexterne(-cbDialSetExternalArea, &none);
    VJSONValue value;
    EXPECT_FALSE(Dial8ZGetVar(record, VString("pOther#"), value));

    parm close = DialogBlock(dialog, "");
    entreeexterne(-cbDialClose, &close);
}

TEST(PluginDialogText, EachModeCutsTheTextAsTheDialogsArraysWant)
{
    auto cut = [](const std::string& inText, int inMode) {
        return plugins_CutDialogText(reinterpret_cast<const unsigned char*>(inText.data()), inText.size(), inMode);
    };
    using V = std::vector<std::string>;
    const std::string two = "a\tb\rc\td";
    EXPECT_EQ(cut(two, 0), (V{"a\tb", "c\td"}));
    EXPECT_EQ(cut(two, 1), (V{"a", "c"}));
    EXPECT_EQ(cut(two, 2), (V{"a\tc\t", "b\td\t"}));
    EXPECT_EQ(cut(two, 3), (V{"a", "b"}));
    EXPECT_EQ(cut(two, 4), V{});
    // Empty lines and line feeds after returns are passed over.
    EXPECT_EQ(cut("one\r\n\r\ntwo", 0), (V{"one", "two"}));
    // A line longer than 255 bytes goes on in the next element.
    const std::string longLine(300, 'x');
    EXPECT_EQ(cut(longLine, 0), (V{std::string(255, 'x'), std::string(45, 'x')}));
    // A text that starts with a return has no field on its first line.
    EXPECT_EQ(cut("\ra\tb", 3), V{});
    // A short line in the columns runs on into the next line for its field.
    EXPECT_EQ(cut("a\tb\tc\rd\re\tf\tg", 2), (V{"a\td\te\t", "b\tf\t", "c\tg\t"}));
}

// The names of the host's tables and of a table's fields fill a dialog's
// text arrays, leaving out the kinds the plug-in lists.
class PluginDialogStructureTest : public datatest::DataFixture {
protected:
    static void SetUpTestSuite() { plugins_InstallPluginAreas(); }
    void SetUp() override
    {
        DataFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadDialogPlugin(fs::path(fDir), fList));
        fHarness->SetPlugins(fList.get());
        sHarness = fHarness.get();
        VApplicationDatabaseHooks hooks;
        hooks.fApplicationDatabase = [] { return sHarness != nullptr ? sHarness->ApplicationDatabase() : nullptr; };
        SetApplicationDatabaseHooks(hooks);
        // Opening the plug-in's own database installs the application's
        // hooks: opened first, the harness's come back after it.
        ASSERT_NE(GetPluginDatabase(1, true), nullptr);
        SetApplicationDatabaseHooks(hooks);
    }
    void TearDown() override
    {
        SetApplicationDatabaseHooks(VApplicationDatabaseHooks());
        sHarness = nullptr;
        DataFixture::TearDown();
        fList.reset();
    }
    std::vector<std::string> Elements(int64_t inDialog, const char* inName)
    {
        auto* record = reinterpret_cast<Dial8ZRec*>(static_cast<intptr_t>(inDialog));
        std::vector<std::string> elements;
        VJSONValue value;
        if (Dial8ZGetVar(record, VString(inName), value) && value.GetArray() != nullptr)
            for (VIndex i = 1; i <= VIndex(value.GetArray()->GetCount()); ++i)
                elements.push_back(Dial8ZGetArrayString(record, VString(inName), int32_t(i)).ToStdString());
        return elements;
    }
    static interp_test::Harness* sHarness;
    std::unique_ptr<V8ZLoadedPluginList> fList;
};
interp_test::Harness* PluginDialogStructureTest::sHarness = nullptr;

TEST_F(PluginDialogStructureTest, TableAndFieldNamesFillTheDialogsArrays)
{
    StepPresenter user;
    V8ZPluginContext call(1, &fHarness->Context());
    const int64_t dialog = NewPlugAskDialog();
    ASSERT_NE(dialog, 0);
    using V = std::vector<std::string>;
    parm tables = DialogBlock(dialog, "aTables");
    entreeexterne(-cbDialArrayFromFileList, &tables);
    EXPECT_EQ(tables.error, 0);
    EXPECT_EQ(Elements(dialog, "aTables"), (V{"Clients", "Orders"}));

    // Every field of Clients, then without its real fields (kind 1).
    parm fields = DialogBlock(dialog, "aFields");
    fields.tableNum = kClients;
    entreeexterne(-cbDialArrayFromFieldList, &fields);
    EXPECT_EQ(Elements(dialog, "aFields"), (V{"Name", "Code", "Amount"}));
    const char noReals[] = {1, 0};
    parm someFields = DialogBlock(dialog, "aFields");
    someFields.tableNum = kClients;
    someFields.value2 = int64_t(reinterpret_cast<intptr_t>(noReals));
    entreeexterne(-cbDialArrayFromFieldList, &someFields);
    EXPECT_EQ(Elements(dialog, "aFields"), (V{"Name", "Code"}));
    // A table that does not exist leaves the array empty.
    parm none = DialogBlock(dialog, "aFields");
    none.tableNum = 9;
    entreeexterne(-cbDialArrayFromFieldList, &none);
    EXPECT_EQ(Elements(dialog, "aFields"), V{});

    parm close = DialogBlock(dialog, "");
    entreeexterne(-cbDialClose, &close);
}

// The hierarchical list of the host's tables and fields in a dialog: the
// tables sorted, bold with the table icon, their fields (reals left out)
// shown once a table is selected through a field; the count, the current
// position and selection by position; the table and field read back; bad
// tables and fields refused; a list of one table; disposing of a list.
TEST_F(PluginDialogStructureTest, ATableAndFieldListIsBuiltSelectedAndRead)
{
    StepPresenter user;
    V8ZPluginContext call(1, &fHarness->Context());
    const int64_t dialog = NewPlugAskDialog();
    ASSERT_NE(dialog, 0);
    const char noReals[] = {2, 0};   // each kind + 1
    parm made = DialogBlock(dialog, "hFields");
    made.value2 = int64_t(reinterpret_cast<intptr_t>(noReals));
    made.value3 = 1;
    entreeexterne(-cbDialNewFieldList, &made);
    ASSERT_EQ(made.error, 0);
    parm reference = DialogBlock(dialog, "hFields");
    entreeexterne(-cbDialGetLong, &reference);
    VRefPtr<VTree> list = AdoptRef(VTree::GetVTree(reference.longValue, nullptr));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetChildCount(), 2u);
    const VTreeItem* clients = list->GetChildAt(0);
    EXPECT_EQ(clients->GetText().ToStdString(), "Clients");
    EXPECT_EQ(clients->GetFontStyle(), 1);
    EXPECT_EQ(clients->GetPictureIcon(), 600);
    ASSERT_NE(clients->GetChildren(), nullptr);
    std::vector<std::string> fields;
    for (const VTreeItem& field : clients->GetChildren()->GetItems())
        fields.push_back(field.GetText().ToStdString());
    EXPECT_EQ(fields, (std::vector<std::string>{"Name", "Code"}));

    auto count = [&] {
        parm b = DialogBlock(dialog, "hFields");
        entreeexterne(-cbDialHListCount, &b);
        return b.value2;
    };
    auto current = [&] {
        parm b = DialogBlock(dialog, "hFields");
        entreeexterne(-cbDialHListCurrent, &b);
        return b.value2;
    };
    auto read = [&] {
        parm b = DialogBlock(dialog, "hFields");
        b.tableNum = b.fieldNum = 7;
        entreeexterne(-cbDialGetFieldListItem, &b);
        return std::make_pair(int(b.tableNum), int(b.fieldNum));
    };
    EXPECT_EQ(count(), 2) << "the tables, closed";
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(read(), std::make_pair(0, 0));

    parm select = DialogBlock(dialog, "hFields");
    select.tableNum = kClients;
    select.fieldNum = 2;
    entreeexterne(-cbDialSetFieldListItem, &select);
    EXPECT_EQ(select.error, 0);
    EXPECT_EQ(count(), 4) << "Clients opened on its two fields";
    EXPECT_EQ(current(), 3);
    EXPECT_EQ(read(), std::make_pair(int(kClients), 2));

    parm byPosition = DialogBlock(dialog, "hFields");
    byPosition.value2 = 4;
    entreeexterne(-cbDialSetHListCurrent, &byPosition);
    EXPECT_EQ(current(), 4);
    EXPECT_EQ(read(), std::make_pair(int(kOrders), 0));

    struct Refused {
        int16_t fTable, fField, fError;
    };
    for (const Refused& bad :
         {Refused{9, 1, 4001}, Refused{0, 1, 4001}, Refused{kClients, 3, 4003}, Refused{kClients, 99, 4003}}) {
        parm b = DialogBlock(dialog, "hFields");
        b.tableNum = bad.fTable;
        b.fieldNum = bad.fField;
        entreeexterne(-cbDialSetFieldListItem, &b);
        EXPECT_EQ(b.error, bad.fError) << bad.fTable << "/" << bad.fField;
    }
    EXPECT_EQ(current(), 4) << "a refused selection changes nothing";

    parm one = DialogBlock(dialog, "hOne");
    one.tableNum = 2;
    entreeexterne(-cbDialNewFieldList, &one);
    parm oneCount = DialogBlock(dialog, "hOne");
    entreeexterne(-cbDialHListCount, &oneCount);
    EXPECT_EQ(testsupport::Unpacked(oneCount.value2), 1);
    parm oneMissing = DialogBlock(dialog, "hOne");
    oneMissing.tableNum = kClients;
    entreeexterne(-cbDialSetFieldListItem, &oneMissing);
    EXPECT_EQ(oneMissing.error, 4003) << "the list does not hold that table";

    const int32_t ref = list->GetTreeRef();
    list = nullptr;
    parm dispose = DialogBlock(dialog, "hFields");
    entreeexterne(-cbDialDisposeHList, &dispose);
    EXPECT_EQ(VTree::GetVTree(ref, nullptr), nullptr);
    EXPECT_EQ(count(), 0);
    parm disposeOne = DialogBlock(dialog, "hOne");
    entreeexterne(-cbDialDisposeHList, &disposeOne);

    parm close = DialogBlock(dialog, "");
    entreeexterne(-cbDialClose, &close);
}

// The formula editor's form, opened on a base of its own.
const char* kCalcEditorForm = R"({"name": "Calc Editor", "variables": {"vFormula": "", "vMessage": ""}, "objects": [
    {"name": "vFormula", "type": "input", "variable": "vFormula"},
    {"name": "bSave", "type": "button"},
    {"name": "bOK", "type": "button", "action": "accept"},
    {"name": "bCancel", "type": "button", "action": "cancel"}]})";

// Plays the formula editor, opened on its own base: accepts with a new
// formula, or cancels. Other dialogs open as usual.
class CalcEditorPresenter : public I8ZDialogPresenter {
public:
    explicit CalcEditorPresenter(V8ZDatabase_dial8z* inBase) : fBase(inBase), fPrevious(Current()) { Current() = this; }
    ~CalcEditorPresenter() override { Current() = fPrevious; }
    CalcEditorPresenter(const CalcEditorPresenter&) = delete;
    CalcEditorPresenter& operator=(const CalcEditorPresenter&) = delete;
    V8ZDialog* Create(const VString& inName, I8ZDialogDelegate* inDelegate, VJSONObject* inDescription, bool) override
    {
        return inName.EqualToStringRaw(VString("Calc Editor"))
                   ? V8ZDialog::Create(fBase, inName, inDelegate, inDescription)
                   : nullptr;
    }
    bool InterceptDialog(const VString&) override { return false; }
    bool OpenWindow(V8ZDialog*) override { return true; }
    bool RunModal(V8ZDialog* inDialog) override
    {
        ++fRuns;
        if (!fAccept)
            return false;
        inDialog->SetString(VString("vFormula"), VString("[Clients]Amount*3"), true);
        inDialog->DoObjectAction(VString("bSave"));
        inDialog->DoObjectAction(VString("bOK"));
        return true;
    }
    V8ZDatabase_dial8z* fBase;
    I8ZDialogPresenter* fPrevious;
    bool fAccept = true;
    int fRuns = 0;
};

V8ZDatabase* sFormulaDatabase = nullptr;

// The formula editor edits a plug-in's formula text: accepted, the edited
// formula comes back in uniText (extended form); cancelled, the legacy
// text handle of the short form keeps its text; without a handle nothing
// runs. A plug-in's record naming one of its dialogs ends that dialog,
// accepted or cancelled, which the dialog's event services then report.
TEST_F(PluginDialogStructureTest, TheFormulaEditorAndTheEndOfADialog)
{
    {
        StepPresenter shown;
        V8ZPluginContext call(1, &fHarness->Context());
        for (const int64_t cancel : {0, 1}) {
            const int64_t dialog = NewPlugAskDialog();
            ASSERT_NE(dialog, 0);
            int64_t record[2] = {0, dialog};
            parm end{};
            end.handle = record;
            end.value1 = cancel;
            // One event at a time: an event record is not the dialog's,
            // no record is its idle time; a filter procedure is refused.
            Event8ZRecord click;
            click.what = 1;
            parm one = DialogBlock(dialog, "");
            one.value3 = int64_t(reinterpret_cast<intptr_t>(&click));
            entreeexterne(-cbDialEventComplete, &one);
            EXPECT_EQ(one.longValue, 0);
            EXPECT_EQ(one.flagA, 0);
            parm idle = DialogBlock(dialog, "");
            entreeexterne(-cbDialEventWithProc, &idle);
            EXPECT_EQ(idle.flagB, 1);
            EXPECT_EQ(idle.flagA, 0);
            parm filtered = DialogBlock(dialog, "");
            filtered.value2 = 1;
            entreeexterne(-cbDialEventWithProc, &filtered);
            EXPECT_EQ(filtered.error, -2);
            entreeexterne(-cbDialogValidate, &end);
            parm after = DialogBlock(dialog, "");
            entreeexterne(-cbDialEventComplete, &after);
            EXPECT_EQ(after.flagA, 1) << "the dialog ended";
            EXPECT_EQ(after.flagB, cancel == 0 ? 1 : 0) << "accepted";
            const V8ZDialog* shown = reinterpret_cast<Dial8ZRec*>(static_cast<intptr_t>(dialog))->GetDialog();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->IsCanceled(), cancel != 0);
            EXPECT_EQ(shown->IsValidated(), cancel == 0);
            parm close = DialogBlock(dialog, "");
            entreeexterne(-cbDialClose, &close);
        }
        int64_t stranger[2] = {0, 12345};
        parm none{};
        none.handle = stranger;
        entreeexterne(-cbDialogValidate, &none);   // names no dialog: nothing happens
    }
    const std::string forms = fDir + "/editor/Internal Components/Editors/Forms";
    fs::create_directories(forms);
    std::ofstream(forms + "/Calc Editor.json") << kCalcEditorForm;
    VRefPtr<VFolder> folder = AdoptRef(new VFolder(VFilePath(VString((fDir + "/editor/").c_str()))));
    VRefPtr<V8ZDatabase_dial8z> base = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(folder.Get(), nullptr));
    ASSERT_TRUE(base);
    CalcEditorPresenter user(base.Get());
    const VTokenizerHost savedHost = VTokenizer_GetHost();
    const bool savedCompatibility = ACommandEnabler::g_formulaEditorCompatibility2003;
    sFormulaDatabase = fDatabase.Get();
    VTokenizerHost host;
    host.fGetApplicationDatabase = [] { return sFormulaDatabase; };
    VTokenizer_SetHost(host);
    ACommandEnabler::g_formulaEditorCompatibility2003 = true;
    V8ZPluginContext call(1, &fHarness->Context());

    auto wide = std::make_unique<parmex>();
    std::memset(wide.get(), 0, sizeof *wide);
    const VString given("[Clients]Name");
    wide->uniText.fString = const_cast<uint16_t*>(reinterpret_cast<const uint16_t*>(given.GetCPointer()));
    wide->uniText.fLength = given.GetLength();
    wide->shortBlock.tableNum = kClients;
    entreeexterneex(cbFormulaEditor, wide.get());
    EXPECT_EQ(testsupport::Unpacked(wide->shortBlock.value1), 1);
    ASSERT_NE(testsupport::Unpacked(wide->uniText.fString), nullptr);
    const std::string edited =
        VString(reinterpret_cast<const UniChar*>(wide->uniText.fString), VIndex(wide->uniText.fLength)).ToStdString();
    EXPECT_NE(edited.find("Amount"), std::string::npos) << edited;
    entreeexterneex(cbReleaseText, wide.get());

    user.fAccept = false;
    char** legacy = nouvhandle(13);
    std::memcpy(*legacy, "[Clients]Name", 13);
    parm shortForm{};
    shortForm.tableNum = kClients;
    shortForm.handle = legacy;
    shortForm.value1 = 5;
    entreeexterne(-cbFormulaEditor, &shortForm);
    EXPECT_EQ(testsupport::Unpacked(shortForm.value1), 0);
    EXPECT_EQ(std::string(*legacy, size_t(GetHandleSize(legacy))), "[Clients]Name");
    effhandle(legacy);
    const int runs = user.fRuns;
    parm noHandle{};
    noHandle.value1 = 5;
    entreeexterne(-cbFormulaEditor, &noHandle);
    EXPECT_EQ(testsupport::Unpacked(noHandle.value1), 0);
    EXPECT_EQ(user.fRuns, runs) << "no editor without a handle";
    VTokenizer_SetHost(savedHost);
    ACommandEnabler::g_formulaEditorCompatibility2003 = savedCompatibility;
    sFormulaDatabase = nullptr;
}

// Plays the server connection dialog of the application's resources with
// the queued answers (name and address), then cancels.
class ServerDialogPresenter : public I8ZDialogPresenter {
public:
    explicit ServerDialogPresenter(V8ZDatabase_dial8z* inBase) : fBase(inBase), fPrevious(Current())
    {
        Current() = this;
    }
    ~ServerDialogPresenter() override { Current() = fPrevious; }
    ServerDialogPresenter(const ServerDialogPresenter&) = delete;
    ServerDialogPresenter& operator=(const ServerDialogPresenter&) = delete;
    V8ZDialog* Create(const VString& inName, I8ZDialogDelegate* inDelegate, VJSONObject* inDescription, bool) override
    {
        return V8ZDialog::Create(fBase, inName, inDelegate, inDescription);
    }
    bool InterceptDialog(const VString&) override { return false; }
    bool OpenWindow(V8ZDialog* inDialog) override
    {
        fTitles.push_back(inDialog->GetWindowTitle().ToStdString());
        return true;
    }
    bool RunModal(V8ZDialog* inDialog) override
    {
        if (fAnswers.empty())
            return false;
        inDialog->SetString(VString("vServerName"), VString(fAnswers.front().first.c_str()), true);
        inDialog->SetString(VString("vServerAddress"), VString(fAnswers.front().second.c_str()), true);
        fAnswers.pop_front();
        inDialog->DoObjectAction(VString("bOK"));
        return true;
    }
    V8ZDatabase_dial8z* fBase;
    I8ZDialogPresenter* fPrevious;
    std::deque<std::pair<std::string, std::string>> fAnswers;
    std::vector<std::string> fTitles;
};

// The server connection dialog comes back until its address is one that
// resolves (an empty one and one with a bad port do not); the server's
// name and the address then reach the plug-in. Cancelled, it gives no
// address.
TEST(PluginServerDialog, TheDialogComesBackUntilItsAddressResolves)
{
    ASSERT_TRUE(VTaskMgr::Get() != nullptr || VTaskMgr::Init());
    plugins_InstallPluginAreas();
    std::string pattern = (fs::temp_directory_path() / "ovak-server-dialog-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root(pattern);
    const fs::path forms = root / "Internal Components/Dialogs/Forms";
    fs::create_directories(forms);
    fs::copy_file(fs::path(OVAK_APP_RESOURCES) / "Internal Components/Dialogs/Forms/ServerConnect.json",
                  forms / "ServerConnect.json");
    VRefPtr<VFolder> folder = AdoptRef(new VFolder(VFilePath(VString((root.string() + "/").c_str()))));
    VRefPtr<V8ZDatabase_dial8z> base = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(folder.Get(), nullptr));
    ASSERT_TRUE(base);
    // The base stands for the application's built-in dialogs while the
    // test runs.
    struct BuiltInDialogs {
        explicit BuiltInDialogs(V8ZDatabase_dial8z* inBase) : fSaved(gDatabase_dial8z) { gDatabase_dial8z = inBase; }
        ~BuiltInDialogs() { gDatabase_dial8z = fSaved; }
        V8ZDatabase_dial8z* fSaved;
    };
    {
        const BuiltInDialogs builtIn(base.Get());
        ServerDialogPresenter user(base.Get());
        user.fAnswers = {{"Main", ""}, {"Main", "127.0.0.1:99999"}, {"Main", "127.0.0.1:19813"}};
        parm block{};
        entreeexterne(cbServerDialog, &block);
        EXPECT_EQ(block.error, 0);
        EXPECT_EQ(user.fTitles, (std::vector<std::string>(3, "8Z Server")));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.name + 1), block.name[0]), "Main");
        auto* address = static_cast<char**>(block.handle);
        ASSERT_NE(address, nullptr);
        EXPECT_EQ(GetHandleSize(address), 256);
        const auto* pascal = reinterpret_cast<const unsigned char*>(*address);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]), "127.0.0.1:19813");
        effhandle(address);

        parm cancelled{};
        cancelled.handle = &cancelled;
        entreeexterne(cbServerDialog, &cancelled);
        EXPECT_EQ(testsupport::Unpacked(cancelled.handle), nullptr);
    }
    base = nullptr;
    std::error_code ec;
    fs::remove_all(root, ec);
}

// A plug-in's dialog as a palette: events offered to the palettes reach
// the plug-in's procedure with the dialog, which takes key downs only; idle
// turns reach it as what 18; once closed as a palette nothing reaches it.
TEST_F(PluginDialogTest, APaletteDialogHandsItsEventsToThePluginProcedure)
{
    StepPresenter user;
    V8ZPluginContext call(1, &fHarness->Context());
    void* library = nullptr;
    for (const auto& entry : fs::recursive_directory_iterator(fRoot / "Plugins"))
        if (entry.path().filename() == "TestPluginC")
            library = ::dlopen(entry.path().string().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    void* proc = ::dlsym(library, "CT_PaletteProc");
    auto log = reinterpret_cast<const char* (*)()>(::dlsym(library, "CT_PaletteLog"));
    auto lastDialog = reinterpret_cast<int64_t (*)()>(::dlsym(library, "CT_PaletteDialog"));
    ::dlclose(library);
    ASSERT_TRUE(proc != nullptr && log != nullptr && lastDialog != nullptr);

    const int64_t dialog = NewPlugAskDialog();
    ASSERT_NE(dialog, 0);
    auto* record = reinterpret_cast<Dial8ZRec*>(static_cast<intptr_t>(dialog));
    parm open{};
    open.value1 = dialog;
    open.value2 = int64_t(reinterpret_cast<intptr_t>(proc));
    entreeexterne(cbDialOpenPalette, &open);
    EXPECT_EQ(open.error, 0);
    EXPECT_TRUE(FindDial8ZPalette(record));

    auto offer = [](uint16_t inWhat) {
        Event8ZRecord event;
        event.what = inWhat;
        parm block{};
        block.handle = &event;
        block.value2 = 7;
        entreeexterne(cbPaletteEvent, &block);
        EXPECT_EQ(block.error, 0);
        return block.value2;
    };
    const struct {
        uint16_t fWhat;
        int64_t fTaken;
    } events[] = {{3, 1}, {1, 0}};
    for (const auto& e : events)
        EXPECT_EQ(offer(e.fWhat), e.fTaken) << e.fWhat;
    IdleDial8ZPalettes();
    EXPECT_STREQ(log(), "3 1 18 ");
    EXPECT_EQ(lastDialog(), dialog);

    // No event record: nothing offered.
    parm none{};
    none.value2 = 7;
    entreeexterne(cbPaletteEvent, &none);
    EXPECT_EQ(none.error, -1);
    EXPECT_EQ(testsupport::Unpacked(none.value2), 0);

    parm close{};
    close.value1 = dialog;
    entreeexterne(cbDialClosePalette, &close);
    EXPECT_EQ(close.error, 0);
    EXPECT_FALSE(FindDial8ZPalette(record));
    EXPECT_EQ(offer(3), 0);
    IdleDial8ZPalettes();
    EXPECT_STREQ(log(), "3 1 18 ") << "a closed palette is not called";
    // A dialog that is no dialog of the plug-in's opens no palette.
    parm unknown{};
    unknown.value1 = dialog + 1;
    entreeexterne(cbDialOpenPalette, &unknown);
    EXPECT_EQ(unknown.error, -1);
    parm done = DialogBlock(dialog, "");
    entreeexterne(cbDialClose, &done);
}
