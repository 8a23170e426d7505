// The installed plug-ins: bundles' manifests read into one command table
// (numbers, names, types, themes, areas), what a bad manifest gives, and
// duplicates refusing the loading; the database's plug-in members.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "platform/core/VError.h"
#include "language/definition/V8ZConstantsManager.h"
#include "language/definition/VSmartConstants.h"
#include "plugins/V8ZPlugins.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/VDialogPresenter.h"
#include "values/context/VApplicationDatabases.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;

namespace {

class PluginList : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ovak-plugins-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        fRoot = std::string(tmpl) + "/";
    }
    void TearDown() override { (void)std::system(("rm -rf '" + fRoot + "'").c_str()); }
    // A bundle with its manifest in "Contents/Resources" (or "Contents").
    void Bundle(const std::string& inName, const std::string& inManifest, bool inInResources = true)
    {
        std::string folder = fRoot + "Plugins/" + inName + "/Contents/";
        if (inInResources)
            folder += "Resources/";
        ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
        std::ofstream(folder + "manifest.json") << inManifest;
    }
    VFilePath Folder() const { return VFilePath(VString((fRoot + "Plugins/").c_str())); }

    std::string fRoot;
};

std::string Types(const V8ZLoadedPluginList& inList, int inCommand)
{
    std::string out = std::to_string(inList.GetPluginCommandReturnType(inCommand)) + ":";
    for (int i = 1; i <= inList.GetPluginCommandParamCount(inCommand); ++i)
        out += " " + std::to_string(inList.GetPluginCommandParamType(inCommand, i));
    return out;
}

}   // namespace

TEST_F(PluginList, ManifestsMakeOneCommandTableInLoadOrder)
{
    Bundle("A.bundle", R"j({"name":"Alpha","id":12000,"commands":[
        {"syntax":"AL_Add(&L;&L):L","theme":"Math"},
        {"syntax":"AL_Text(&T;&R;&B;&8;&X):S","threadSafe":true,"theme":"Text"},
        {"syntax":"%AL Area"},
        {"syntax":"_AL Window"},
        {"syntax":"_o_AL Old(&I)"},
        {"syntax":"AL_Bad(&Q;&L):W"},
        12, {"theme":"math"},
        {"syntax":"AL_Sum","theme":"math"}],
        "compiler variables":["<>vAlpha", "", 3]})j");
    Bundle("B.bundle", R"j({"name":"Beta","id":15001,"commands":[{"syntax":"BE_Run"},{"syntax":"be_run(&J;&C):O"}]})j",
           false);
    Bundle("C.bundle", R"j({"id":5,"commands":[{"syntax":"NoName"}]})j");
    Bundle("D.bundle", R"j({"name":"NoCommands","id":6,"commands":[]})j");
    Bundle("E.bundle", "not json");
    Bundle("F.bundle", R"j({"name":"NoID","commands":[{"syntax":"F_Run"}]})j");
    // Ids that no 32-bit field holds are refused, not converted.
    Bundle("G.bundle", R"j({"name":"HugeID","id":1e300,"commands":[{"syntax":"G_Run"}]})j");
    Bundle("H.bundle", R"j({"name":"NegativeID","id":-3e10,"commands":[{"syntax":"H_Run"}]})j");

    V8ZLoadedPluginList list;
    const uint64_t empty = list.GetGeneration();
    ASSERT_TRUE(LoadPluginsFromFolder(list, Folder(), 3));
    ASSERT_EQ(list.GetPluginCount(), 2);
    ASSERT_EQ(list.GetPluginCommandCount(), 9);
    EXPECT_EQ(list.FindPluginCommandByName(VString("AL_Add")), 0) << "no name is found while loading";
    const uint64_t loaded = list.GetGeneration();
    list.SetReady();
    // What callers found in the list holds only while its generation stays.
    EXPECT_NE(loaded, empty);
    EXPECT_NE(list.GetGeneration(), loaded);
    EXPECT_NE(V8ZLoadedPluginList().GetGeneration(), list.GetGeneration());

    const struct {
        const char* fName;
        int fNumber;
    } names[] = {{"AL_Add", 1},  {"al_add", 1}, {"AL_Sum", 7}, {"%AL Area", 3},
                 {"AL Area", 0}, {"BE_Run", 8}, {"be_run", 8}, {"Missing", 0}};
    for (const auto& name : names)
        EXPECT_EQ(list.FindPluginCommandByName(VString(name.fName)), name.fNumber) << name.fName;

    EXPECT_EQ(Types(list, 1), "2: 2 2");
    EXPECT_EQ(Types(list, 2), "4: 5 13 1 14 10") << "R, B and X read as 13, 1 and 10";
    EXPECT_EQ(list.GetCommand(2)->fParamTypes[1], 20) << "the table keeps the declared code";
    EXPECT_TRUE(list.GetCommand(2)->fThreadSafe);
    EXPECT_EQ(Types(list, 6), "0: 2") << "an unknown letter and a bad result are left out";
    EXPECT_EQ(Types(list, 9), "16: 17 18");
    EXPECT_EQ(Types(list, 0), "0:");
    EXPECT_EQ(Types(list, 10), "0:");
    const V8ZPluginCommand* area = list.GetCommand(3);
    EXPECT_TRUE(area->fIsArea && !area->fIsExternalWindow);
    const V8ZPluginCommand* window = list.GetCommand(4);
    EXPECT_TRUE(window->fIsArea && window->fIsExternalWindow);
    const V8ZPluginCommand* old = list.GetCommand(5);
    EXPECT_FALSE(old->fIsArea || old->fIsExternalWindow);
    EXPECT_EQ(old->fName.ToStdString(), "_o_AL Old");
    EXPECT_EQ(list.GetCommand(8)->fNumber, 1);
    EXPECT_EQ(list.GetCommand(8)->fPluginIndex, 2);

    const V8ZPlugin* alpha = list.FindByName(VString("alpha"));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha, list.FindByID(12000));
    EXPECT_EQ(alpha->GetThemes(), (std::vector<std::vector<int32_t>>{{1, 7}, {2}})) << "themes by first appearance";
    EXPECT_EQ(alpha->GetManifest()->GetVariables(), (std::vector<VString>{VString("<>vAlpha")}));
    EXPECT_FALSE(alpha->IsEnabled()) << "no code of the bundle is loaded";
    EXPECT_EQ(alpha->GetFailureCode(), 1);
    EXPECT_EQ(alpha->GetLoadLevel(), 3);
    const V8ZPluginInfo* beta = list.GetPlugin(1);
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->fID, 15001);
    EXPECT_EQ(beta->fCommandOffset, 7);
    EXPECT_EQ(beta->fCommandCount, 2);
    EXPECT_EQ(list.GetPlugin(2), nullptr);

    // The database holds the list and counts its plug-ins from 1.
    auto shared = std::make_shared<V8ZLoadedPluginList>();
    ASSERT_TRUE(LoadPluginsFromFolder(*shared, Folder(), 3));
    V8ZDatabase database;
    EXPECT_EQ(database.CountPlugins(), 0);
    database.SetPluginList(shared);
    EXPECT_EQ(database.GetPluginList(), shared.get());
    EXPECT_EQ(database.CountPlugins(), 2);
    EXPECT_EQ(database.GetNthPlugin(1)->fID, 12000);
    EXPECT_EQ(database.GetNthPlugin(0), nullptr);
    EXPECT_EQ(database.GetNthPlugin(3), nullptr);
    database.ReleasePlugins();
    EXPECT_EQ(database.GetPluginList(), nullptr);
    EXPECT_EQ(shared.use_count(), 1);
}

// Names are found through the index of the collator: case and accents
// aside, the first registered of equal names, a name with the wildcard
// answering its first match in name order, and a table that grew after a
// lookup searched again.
TEST_F(PluginList, NamesAreFoundThroughTheCollatorIndex)
{
    Bundle("A.bundle", R"j({"name":"Alpha","id":12000,"commands":[
        {"syntax":"AL_Bid"},{"syntax":"AL_Beep"},{"syntax":"Écrire"},{"syntax":"AL_Add"}]})j");
    Bundle("B.bundle", R"j({"name":"Beta","id":12001,"commands":[{"syntax":"ecrire(&L)"},{"syntax":"ZZ_Mod"}]})j");
    V8ZLoadedPluginList list;
    ASSERT_TRUE(LoadPluginsFromFolder(list, Folder(), 3));
    list.SetReady();
    const struct {
        const char* fName;
        int fNumber;
    } names[] = {{"ECRIRE", 3}, {"ecrire", 3}, {"écrire", 3}, {"AL_@", 4},    {"A@d", 4}, {"@mod", 6},
                 {"AL_Bi@", 1}, {"@x@", 0},    {"AL_A", 0},   {"AL_Add ", 0}, {"", 0}};
    for (const auto& name : names)
        EXPECT_EQ(list.FindPluginCommandByName(VString(name.fName)), name.fNumber) << name.fName;

    // A plug-in registered after a lookup: its names sort in before the
    // next search.
    (void)std::system(("rm -rf '" + fRoot + "Plugins'").c_str());
    Bundle("C.bundle", R"j({"name":"Gamma","id":12002,"commands":[{"syntax":"AA_First"},{"syntax":"al_add"}]})j");
    ASSERT_TRUE(LoadPluginsFromFolder(list, Folder(), 3));
    EXPECT_EQ(list.FindPluginCommandByName(VString("aa_first")), 7);
    EXPECT_EQ(list.FindPluginCommandByName(VString("AL_ADD")), 4) << "the first registered still answers";
    EXPECT_EQ(list.FindPluginCommandByName(VString("ZZ_Mod")), 6);
}

namespace {
V8ZDatabase* sPluginListDatabase = nullptr;
}

// The global accessors read the application database's list: command
// rows, the declared prototype of ordinary commands, the area names and
// the last plug-in of an id; without an application database they answer
// nothing.
TEST_F(PluginList, GlobalAccessorsReadTheApplicationList)
{
    std::string accented;
    for (int i = 0; i < 150; ++i)
        accented += "é";
    Bundle("A.bundle", R"j({"name":"One","id":15001,"commands":[
        {"syntax":"AL_Text(&T;&R;&B;&X):S","threadSafe":true},{"syntax":"%AL Area"},{"syntax":")j" +
                           accented + R"j((&L)"}]})j");
    Bundle("B.bundle", R"j({"name":"Two","id":15001,"commands":[{"syntax":"_TW Window"},{"syntax":"TW_Run"}]})j");
    auto list = std::make_shared<V8ZLoadedPluginList>();
    ASSERT_TRUE(LoadPluginsFromFolder(*list, Folder(), 3));
    list->SetReady();

    uint8_t name[256] = {};
    uint8_t types[27] = {};
    int16_t number = 0;
    bool threadSafe = false;
    std::vector<VString> areas{VString("stale")};
    EXPECT_EQ(GetApplicationPluginList(), nullptr);
    EXPECT_EQ(GetPluginCommandCount(), 0);
    EXPECT_EQ(GetPluginCommandPrototype(1, name, types, number, threadSafe), 0);
    EXPECT_EQ(findpack(15001), 0);
    EXPECT_EQ(FindPluginCommandByName(VString("TW_Run")), 0);
    GetPluginCommandAreaNames(areas);
    EXPECT_TRUE(areas.empty());
    EXPECT_EQ(GetRODIvaPluginIndex(), -1);

    V8ZDatabase database;
    database.SetPluginList(list);
    sPluginListDatabase = &database;
    VApplicationDatabaseHooks hooks;
    hooks.fApplicationDatabase = [] { return sPluginListDatabase; };
    SetApplicationDatabaseHooks(hooks);

    EXPECT_EQ(GetApplicationPluginList(), list.get());
    EXPECT_EQ(GetPluginCommandCount(), 5);
    EXPECT_EQ(FindPluginCommandByName(VString("tw_run")), 5);
    EXPECT_EQ(findpack(15001), 2) << "the last plug-in of the id";
    EXPECT_EQ(findpack(12000), 0);
    EXPECT_EQ(GetPluginCommandSubIndex(5), 2);
    EXPECT_EQ(GetPluginCommandPluginIndex(5), 2);
    EXPECT_EQ(GetPluginCommandPlugin(5), list->GetNthPlugin(2));
    EXPECT_EQ(GetPluginCommandPlugin(6), nullptr);
    EXPECT_EQ(GetPluginCommandParamCount(1), 4);
    EXPECT_EQ(GetPluginCommandParamType(1, 2), 13) << "R reads as a real";
    EXPECT_EQ(GetPluginCommandReturnType(1), 4);
    VString text;
    GetPluginCommandName(4, text);
    EXPECT_EQ(text.ToStdString(), "_TW Window");
    GetPluginCommandName(0, text);
    EXPECT_TRUE(text.IsEmpty());

    ASSERT_NE(GetPluginCommandPrototype(1, name, types, number, threadSafe), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name) + 1, name[0]), "AL_Text");
    EXPECT_EQ(number, 1);
    EXPECT_TRUE(threadSafe);
    EXPECT_EQ(std::vector<int>(types, types + 6), (std::vector<int>{5, 4, 5, 20, 22, 21})) << "the declared codes";
    // An area answers 0 but still tells its thread safety.
    threadSafe = true;
    EXPECT_EQ(GetPluginCommandPrototype(2, name, types, number, threadSafe), 0);
    EXPECT_FALSE(threadSafe);
    // A name beyond 255 bytes is cut between characters.
    ASSERT_NE(GetPluginCommandPrototype(3, name, types, number, threadSafe), 0);
    EXPECT_EQ(name[0], 254);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name) + 1, name[0]), accented.substr(0, 254));
    EXPECT_EQ(std::vector<int>(types, types + 3), (std::vector<int>{2, 0, 2}));
    EXPECT_EQ(GetPluginCommandPrototype(6, name, types, number, threadSafe), 0);

    GetPluginCommandAreaNames(areas);
    EXPECT_EQ(areas, (std::vector<VString>{VString("%AL Area"), VString("_TW Window")}));

    SetApplicationDatabaseHooks(VApplicationDatabaseHooks());
    sPluginListDatabase = nullptr;
    database.ReleasePlugins();
}

namespace {

// The texts of the prototype alerts, and a headless presenter that keeps
// the alerts it intercepts.
class PrototypeAlertTexts : public VLocalizedStringSource {
public:
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        if (inList != 162)
            return false;
        outText = VString(("[" + std::to_string(inIndex) + "] ").c_str());
        return true;
    }
    bool LocalizeStringWithKey(const VString&, VString&) const override { return false; }
};

class AlertLog : public I8ZDialogPresenter {
public:
    V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const VString& inText) override
    {
        fAlerts.push_back(inText.ToStdString());
        return true;
    }
    bool IsHeadless() const override { return true; }
    std::vector<std::string> fAlerts;
};

}   // namespace

// A prototype with faults still gives its row, with one alert per fault
// naming the command: a parameter beyond the 25th, a letter outside the
// table, a result that is no result type.
TEST_F(PluginList, PrototypeFaultsAreToldAndTheRowKept)
{
    std::string many = "Many(";
    for (int i = 0; i < 27; ++i)
        many += i == 0 ? "&L" : ";&L";
    many += "):L";
    const struct {
        std::string fPrototype;
        int fParamCount;
        int fResult;
        std::vector<std::string> fAlerts;
    } cases[] = {
        {"Fine(&L;&T):S", 2, 4, {}},
        {"Cmd(&Q)", 0, 0, {"[2] Cmd"}},
        {"Cmd:X", 0, 0, {"[3] Cmd"}},
        {"Cmd(&L;&q;&9):?", 1, 0, {"[2] Cmd", "[2] Cmd", "[3] Cmd"}},
        {many, 25, 2, {"[1] Many", "[1] Many"}},
        {"%Area(&L)", 1, 0, {}},
        {"Bare:", 0, 0, {}},
    };
    PrototypeAlertTexts texts;
    AlertLog log;
    const VLocalizedStringSource* source = GetLocalizedStringSource();
    SetLocalizedStringSource(&texts);
    I8ZDialogPresenter* previous = I8ZDialogPresenter::Current();
    I8ZDialogPresenter::Current() = &log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fPrototype);
        log.fAlerts.clear();
        std::vector<V8ZPluginCommand> table;
        ParsePluginCommandPrototype(1, 1, VString(c.fPrototype.c_str()), false, table);
        ASSERT_EQ(table.size(), 1u);
        EXPECT_EQ(table[0].fParamCount, c.fParamCount);
        EXPECT_EQ(table[0].fResultType, c.fResult);
        EXPECT_FALSE(table[0].fIsArea);
        EXPECT_EQ(log.fAlerts, c.fAlerts);
    }
    I8ZDialogPresenter::Current() = previous;
    SetLocalizedStringSource(source);
}

// The command names of a manifest are localized through the bundle's own
// language folders; the parameter part is kept as declared, and plug-ins
// from id 15001 on keep their names.
TEST_F(PluginList, ManifestCommandNamesAreLocalizedByTheBundle)
{
    const std::string strings = R"x(<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2" xmlns:z8="urn:8z:constants">
 <file original="commands" source-language="en" datatype="plaintext"><body>
  <group resname="k_alpha" restype="x-8ZK#" z8:groupID="12000">
   <trans-unit resname="title"><source>Alpha modes</source></trans-unit>
   <trans-unit resname="1" z8:value="7:L"><source>AL Fast mode</source></trans-unit>
  </group>
  <trans-unit id="AL_Add" resname="AL_Add"><source>AL Plus</source></trans-unit>
  <trans-unit id="AL_Beep" resname="AL_Beep"><source>AL Bip</source></trans-unit>
  <trans-unit id="AL_Sum" resname="AL_Sum"><source>AL Total</source></trans-unit>
  <trans-unit id="BE_Run" resname="BE_Run"><source>BE Go</source></trans-unit>
 </body></file>
</xliff>
)x";
    Bundle("A.bundle", R"j({"name":"Alpha","id":12000,"commands":[
        {"syntax":"AL_Add(&L;&L):L"},{"syntax":"AL_Beep"},{"syntax":"AL_Sum:R"},{"syntax":"AL_Other(&T)"}]})j");
    Bundle("B.bundle", R"j({"name":"Beta","id":15001,"commands":[{"syntax":"BE_Run"}]})j");
    for (const char* bundle : {"A.bundle", "B.bundle"}) {
        const std::string folder = fRoot + "Plugins/" + bundle + "/Contents/Resources/en.lproj/";
        ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
        std::ofstream(folder + "commands.xlf") << strings;
    }
    std::ofstream(fRoot + "Plugins/A.bundle/Contents/Resources/smart constants.xml")
        << R"x(<?xml version="1.0" encoding="UTF-8"?>
<smartconstants><command topic="1"><param position="1" theme="1"/></command></smartconstants>
)x";
    V8ZLoadedPluginList list;
    ASSERT_TRUE(LoadPluginsFromFolder(list, Folder(), 3));
    list.SetReady();
    const V8ZPlugin* alpha = list.GetNthPlugin(1);
    ASSERT_NE(alpha->GetLocalizationManager(), nullptr);
    // Its constants come from the same folders, its smart constants from
    // the bundle's resources.
    ASSERT_NE(alpha->GetConstants(), nullptr);
    const V8ZConstant* constant = alpha->GetConstants()->GetByName(VString("al fast mode"));
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->GetGroup(), 12000);
    ASSERT_NE(alpha->GetSmartConstants(), nullptr);
    EXPECT_EQ(alpha->GetSmartConstants()->GetRuleCount(), 1u);
    EXPECT_EQ(list.GetNthPlugin(2)->GetSmartConstants(), nullptr);
    const struct {
        int fCommand;
        const char* fName;
        const char* fTypes;
    } rows[] = {{1, "AL Plus", "2: 2 2"},
                {2, "AL Bip", "0:"},
                {3, "AL Total", "13:"},
                {4, "AL_Other", "0: 5"},
                {5, "BE_Run", "0:"}};
    for (const auto& row : rows) {
        VString name;
        list.GetPluginCommandName(row.fCommand, name);
        EXPECT_EQ(name.ToStdString(), row.fName);
        EXPECT_EQ(Types(list, row.fCommand), row.fTypes) << row.fName;
    }
    EXPECT_EQ(list.FindPluginCommandByName(VString("al plus")), 1);
    EXPECT_EQ(list.FindPluginCommandByName(VString("AL_Add")), 0);
}

// A second plug-in of a registered id (below 15000), or of a registered
// name (from 15000 on), stops the loading with error -9983.
TEST_F(PluginList, ADuplicateStopsTheLoading)
{
    struct Case {
        const char* fWhat;
        const char* fFirst;
        const char* fSecond;
        bool fLoads;
    };
    const Case cases[] = {
        {"same id below 15000", R"j({"name":"One","id":12000,"commands":[{"syntax":"A"}]})j",
         R"j({"name":"Two","id":12000,"commands":[{"syntax":"B"}]})j", false},
        {"same name from 15000", R"j({"name":"Same","id":15001,"commands":[{"syntax":"A"}]})j",
         R"j({"name":"Same","id":15002,"commands":[{"syntax":"B"}]})j", false},
        {"names from 15000 differing in case", R"j({"name":"Same","id":15001,"commands":[{"syntax":"A"}]})j",
         R"j({"name":"same","id":15002,"commands":[{"syntax":"B"}]})j", true},
        {"same id from 15000, other names", R"j({"name":"One","id":15001,"commands":[{"syntax":"A"}]})j",
         R"j({"name":"Two","id":15001,"commands":[{"syntax":"B"}]})j", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        (void)std::system(("rm -rf '" + fRoot + "Plugins'").c_str());
        Bundle("1.bundle", c.fFirst);
        Bundle("2.bundle", c.fSecond);
        Bundle("3.bundle", R"j({"name":"Three","id":13000,"commands":[{"syntax":"C"}]})j");
        V8ZLoadedPluginList list;
        StErrorMark mark;
        EXPECT_EQ(LoadPluginsFromFolder(list, Folder(), 3), c.fLoads);
        EXPECT_EQ(mark.HasPushed(LanguageErrorCode(-9983)), !c.fLoads);
        EXPECT_EQ(list.GetPluginCount(), c.fLoads ? 3 : 1) << "the scan ends at the duplicate";
        mark.Drop();
    }
    // No folder: nothing, and no failure.
    V8ZLoadedPluginList none;
    EXPECT_TRUE(LoadPluginsFromFolder(none, VFilePath(VString("/nonexistent-plugins/")), 3));
    EXPECT_EQ(none.GetPluginCount(), 0);
}

// A method naming an installed plug-in's command parses and runs up to the
// call, which fails with the error of a plug-in that is not loaded; a
// wrong argument count is found before.
TEST_F(PluginList, MethodsNameTheCommandsOfInstalledPlugins)
{
    Bundle("A.bundle",
           R"j({"name":"Alpha","id":12000,"commands":[{"syntax":"AL_Add(&L;&L):L"},{"syntax":"AL_Beep"}]})j");
    V8ZLoadedPluginList list;
    ASSERT_TRUE(LoadPluginsFromFolder(list, Folder(), 3));
    list.SetReady();
    const struct {
        const char* fCode;
        int fError;
    } cases[] = {{"vX:=AL_Add(1;2)", -9949}, {"AL_Beep", -9949}, {"AL_Add(1;2;3)", 58}, {"vX:=AL_Beep", 40}};
    for (const auto& c : cases) {
        interp_test::Harness h;
        h.SetPlugins(&list);
        EXPECT_EQ(h.Run(c.fCode), c.fError) << c.fCode;
    }
}
