// What each plug-in owns besides its code: its chain of resource files
// (the bundle's "<executable>.rsrc" when it has a readable one), the base
// of its dialogs opened on demand, and the edit actions its mask enables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "InterpreterHarness.h"

#include "opening/menus/V8ZActionUIState.h"
#include "platform/core/VError.h"
#include "platform/mac/MacHandles.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "database/V8ZDatabase.h"
#include "values/context/VApplicationDatabases.h"
#include "resources/VResourceChain.h"
#include "tests/resources/support/ClassicResFixture.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

class PluginResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "ovak-plugin-res-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        fRoot = fs::path(tmpl);
        fs::create_directories(fRoot / "Plugins");
    }
    void TearDown() override
    {
        fList.reset();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    // A bundle without code: its manifest, a property list naming
    // inExecutable, and the bytes of its resource file when given.
    void WriteBundle(const std::string& inName, int inID, const std::string& inExecutable,
                     const std::vector<uint8_t>* inResources)
    {
        const fs::path contents = fRoot / "Plugins" / (inName + ".bundle") / "Contents";
        fs::create_directories(contents / "Resources");
        std::ofstream(contents / "Resources" / "manifest.json")
            << "{\"name\":\"" << inName << "\",\"id\":" << inID << ",\"commands\":[{\"syntax\":\"" << inName
            << "_Run\"}]}";
        std::ofstream(contents / "Info.plist")
            << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>"
            << inExecutable << "</string><key>CFBundlePackageType</key><string>BNDL</string></dict></plist>";
        if (inResources != nullptr) {
            std::ofstream file(contents / "Resources" / (inExecutable + ".rsrc"), std::ios::binary);
            file.write(reinterpret_cast<const char*>(inResources->data()), std::streamsize(inResources->size()));
        }
    }
    void Load()
    {
        fList = std::make_unique<V8ZLoadedPluginList>();
        ASSERT_TRUE(LoadPluginsFromFolder(*fList, VFilePath(VString((fRoot / "Plugins").string().c_str())), 3, false));
        fList->SetReady();
    }
    const V8ZPlugin* Named(const char* inName) const
    {
        for (int32_t i = 1; i <= fList->GetPluginCount(); ++i)
            if (fList->GetNthPlugin(i)->GetName().ToStdString() == inName)
                return fList->GetNthPlugin(i);
        return nullptr;
    }

    fs::path fRoot;
    std::unique_ptr<V8ZLoadedPluginList> fList;
};

// A bundle's readable resource file is its chain's one file and its
// resource file reference; without one, or with one the reader refuses, the
// chain is empty and the reference -1. A property list cannot name a
// resource file outside the bundle.
TEST_F(PluginResources, EachPluginHasItsOwnResourceChain)
{
    using namespace restest;
    const std::vector<uint8_t> resources = BuildClassic({{FourCC("STR#"), 128, StringList({"hello"}), ""}});
    const std::vector<uint8_t> broken = {'n', 'o', 't', ' ', 'r', 's', 'r', 'c'};
    WriteBundle("WithFile", 16001, "WithFile", &resources);
    WriteBundle("Without", 16002, "Without", nullptr);
    WriteBundle("Broken", 16003, "Broken", &broken);
    WriteBundle("Escaping", 16004, "../../Outside", nullptr);
    std::ofstream(fRoot / "Plugins" / "Escaping.bundle" / "Outside.rsrc", std::ios::binary)
        .write(reinterpret_cast<const char*>(resources.data()), std::streamsize(resources.size()));
    Load();

    const V8ZPlugin* with = Named("WithFile");
    ASSERT_NE(with, nullptr);
    ASSERT_EQ(with->GetResourceChain().GetRefs().size(), 1u);
    EXPECT_EQ(with->fResFile, with->GetResourceChain().GetRefs().back());
    EXPECT_GE(with->fResFile, 0);
    unsigned char text[256] = {};
    with->GetResourceChain().GetIndString(text, 128, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "hello");
    for (const char* name : {"Without", "Broken", "Escaping"}) {
        SCOPED_TRACE(name);
        const V8ZPlugin* plugin = Named(name);
        ASSERT_NE(plugin, nullptr);
        EXPECT_TRUE(plugin->GetResourceChain().IsEmpty());
        EXPECT_EQ(plugin->fResFile, -1);
    }
    // The chain owns its file: it closes with the plug-in.
    const int16_t ref = with->fResFile;
    fList.reset();
    VFilePath path;
    EXPECT_FALSE(VMacResourceMgr::Get()->GetPath(ref, path));
}

// A bundle without a manifest whose resource file has an "8BNX" is a
// resource plug-in: id and name from it (an empty name from its theme
// list's name, else its first string), commands from the prototypes'
// string list the "8BNX" names, themes from "THM#" and "FON#". Without the
// "8BNX", or without its string list, the bundle is skipped.
TEST_F(PluginResources, ResourcePluginsAreDescribedByTheirResourceFile)
{
    using namespace restest;
    // The "8BNX" data: a count, then per entry a long and two words; the
    // second word of the first entry (offset 8) is the string list's id.
    const auto bundle = [](int16_t inStrings) { return BE({W(1), L(0), W(0), W(uint16_t(inStrings))}); };
    const std::vector<uint8_t> full = BuildClassic({
        {FourCC("8BNX"), 16020, bundle(200), "ResPlug"},
        {FourCC("STR#"), 200, StringList({"RP_One(&L):L", "RP_Two", "RP_Three(&T)"}), ""},
        {FourCC("THM#"), 16020, StringList({"Alpha", "Beta"}), ""},
        {FourCC("FON#"), 16020, {2, 1, 9}, ""},
    });
    const std::vector<uint8_t> themeNamed = BuildClassic({
        {FourCC("8BNX"), 16021, bundle(201), ""},
        {FourCC("STR#"), 201, StringList({"TN_Run"}), ""},
        {FourCC("THM#"), 16021, StringList({"First"}), "Themed"},
    });
    const std::vector<uint8_t> firstString = BuildClassic({
        {FourCC("8BNX"), 16022, bundle(202), ""},
        {FourCC("STR#"), 202, StringList({"FS_Run"}), ""},
        {FourCC("THM#"), 16022, StringList({"FromList"}), ""},
    });
    const std::vector<uint8_t> noList = BuildClassic({{FourCC("8BNX"), 16023, bundle(203), "NoList"}});
    const std::vector<uint8_t> noBundle = BuildClassic({{FourCC("STR#"), 204, StringList({"NB_Run"}), ""}});
    const struct {
        const char* fBundle;
        const std::vector<uint8_t>* fBytes;
    } bundles[] = {{"Full", &full},
                   {"ThemeNamed", &themeNamed},
                   {"FirstString", &firstString},
                   {"NoList", &noList},
                   {"NoBundle", &noBundle}};
    for (const auto& b : bundles) {
        WriteBundle(b.fBundle, 1, b.fBundle, b.fBytes);
        fs::remove(fRoot / "Plugins" / (std::string(b.fBundle) + ".bundle") / "Contents/Resources/manifest.json");
    }
    Load();

    ASSERT_EQ(fList->GetPluginCount(), 3);
    const V8ZPlugin* plugin = Named("ResPlug");
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->GetID(), 16020);
    EXPECT_EQ(plugin->GetResID(), 200);
    EXPECT_EQ(plugin->GetManifest(), nullptr);
    const int32_t first = plugin->GetFirstCommandIndex();
    std::vector<std::string> names;
    for (int32_t n = first + 1; n <= first + 3; ++n) {
        VString name;
        fList->GetPluginCommandName(n, name);
        names.push_back(name.ToStdString());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"RP_One", "RP_Two", "RP_Three"}));
    EXPECT_EQ(fList->GetPluginCommandParamCount(first + 1), 1);
    EXPECT_EQ(fList->GetPluginCommandParamCount(first + 3), 1);
    EXPECT_EQ(plugin->GetThemes(), (std::vector<std::vector<int32_t>>{{first + 2}, {first + 1}}))
        << "the third command's theme 9 does not exist";
    EXPECT_NE(Named("Themed"), nullptr);
    EXPECT_NE(Named("FromList"), nullptr);
    EXPECT_EQ(Named("NoList"), nullptr);
}

// The identification resources of an application ("8ZSG" family, "8ZID"
// versions by family) and of a plug-in that needs some versions.
std::vector<restest::ClassicRes> IdentifiedAs(uint16_t inFamily, uint16_t inVersion,
                                              const std::map<uint16_t, uint16_t>& inNeeds)
{
    using namespace restest;
    std::vector<ClassicRes> out = {{FourCC("8ZSG"), 0, BE({W(inFamily)}), ""},
                                   {FourCC("8ZID"), int16_t(inFamily), BE({Raw({2, 'i', 'd'}), W(inVersion)}), ""}};
    for (auto [family, version] : inNeeds)
        out.push_back({FourCC("8ZID"), int16_t(family), BE({Raw({2, 'i', 'd'}), W(version)}), ""});
    return out;
}

const VResourceChain* sAppChainForTests = nullptr;

// A plug-in with a resource file is compared with the application's top
// resource file: one that needs a newer application, one older than the
// application takes, one of a family it names no version of, one of the
// system's own without identification, and any when the application has
// none fail with code 3 (no code is loaded for them); a plug-in without
// identification passes, and three ids are never checked.
TEST_F(PluginResources, ResourcePluginsMustFitTheApplication)
{
    using namespace restest;
    // The application (family 1, version 6) takes plug-ins of family 7 from
    // version 2 on.
    const std::vector<uint8_t> app = BuildClassic(IdentifiedAs(1, 6, {{7, 2}}));
    {
        std::ofstream file(fRoot / "app.rsrc", std::ios::binary);
        file.write(reinterpret_cast<const char*>(app.data()), std::streamsize(app.size()));
    }
    int16_t appRef = -1;
    ASSERT_EQ(OpenVFileResourceFork(VFile(VFilePath(VString((fRoot / "app.rsrc").string().c_str()))), 1, &appRef),
              VE_OK);
    VResourceChain appChain;
    appChain.AddRef(appRef, true);
    sAppChainForTests = &appChain;
    V8ZPluginApplicationFacts facts;
    facts.fGetResourceChain = [] { return sAppChainForTests; };
    plugins_SetApplicationFacts(facts);

    const std::vector<ClassicRes> plain = {{FourCC("STR#"), 128, StringList({"x"}), ""}};
    const struct {
        const char* fName;
        int fID;
        std::vector<ClassicRes> fResources;
        int32_t fCode;
    } cases[] = {
        {"Fits", 16030, IdentifiedAs(7, 3, {{1, 5}}), 1},
        {"NeedsNewer", 16031, IdentifiedAs(7, 3, {{1, 9}}), 3},
        {"TooOld", 16034, IdentifiedAs(7, 1, {{1, 5}}), 3},
        {"OtherFamily", 16035, IdentifiedAs(8, 3, {{1, 5}}), 3},
        {"SameFamily", 16032, IdentifiedAs(1, 3, {}), 3},
        {"Unidentified", 16033, plain, 1},
        {"OwnUnidentified", 13250, plain, 3},
        {"Exempt", 12256, IdentifiedAs(7, 3, {{1, 9}}), 1},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = BuildClassic(c.fResources);
        WriteBundle(c.fName, c.fID, c.fName, &bytes);
    }
    Load();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        const V8ZPlugin* plugin = Named(c.fName);
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(plugin->GetFailureCode(), c.fCode);
        EXPECT_FALSE(plugin->IsEnabled());
        if (c.fCode == 3) {
            EXPECT_EQ(plugin->GetKind(), V8ZPlugin::kPluginFailed);
        }
    }

    // An application without identification accepts no identified plug-in.
    VResourceChain empty;
    sAppChainForTests = &empty;
    fList.reset();
    Load();
    EXPECT_EQ(Named("Fits")->GetFailureCode(), 3);
    EXPECT_EQ(Named("Exempt")->GetFailureCode(), 1);
    plugins_SetApplicationFacts(V8ZPluginApplicationFacts());
    sAppChainForTests = nullptr;
}

// Plug-ins of the database's legacy folder described by resource files of
// the older layouts (the "rsr" of "Contents/Windows", else of
// "Contents/Windows64"; the "rsrc" named after the "8zx" library; a single
// file's "rsr" beside it) are listed disabled with code 6, and methods
// naming their commands parse and raise the not-loaded error.
TEST_F(PluginResources, LegacyFolderResourcePluginsAreListedDisabled)
{
    using namespace restest;
    const auto described = [](int16_t inID, int16_t inStrings, const char* inName, const char* inCommand) {
        return BuildClassic({{FourCC("8BNX"), inID, BE({W(1), L(0), W(0), W(uint16_t(inStrings))}), inName},
                             {FourCC("STR#"), inStrings, StringList({inCommand}), ""}});
    };
    const fs::path legacy = fRoot / "Win8ZX";
    const auto putIn = [&](const fs::path& inFile, const std::vector<uint8_t>& inBytes) {
        fs::create_directories((legacy / inFile).parent_path());
        std::ofstream file(legacy / inFile, std::ios::binary);
        file.write(reinterpret_cast<const char*>(inBytes.data()), std::streamsize(inBytes.size()));
    };
    putIn("Content/Contents/Windows/Lib.8zx", {0});
    putIn("Content/Contents/Windows/Lib.rsr", described(16040, 300, "Content", "WC_Run(&L):L"));
    putIn("ByLibrary/Contents/Windows/Tool.8zx", {0});
    putIn("ByLibrary/Contents/Resources/Tool.rsrc", described(16041, 301, "ByLibrary", "WL_Run"));
    putIn("Wide/Contents/Windows64/Lib.rsr", described(16042, 302, "Wide", "WW_Run"));
    putIn("LibraryOnly/Contents/Windows/Lib.8zx", {0});
    putIn("Single.8zx", {0});
    putIn("Single.rsr", described(16043, 303, "Single", "WS_Run"));

    fList = std::make_unique<V8ZLoadedPluginList>();
    const struct {
        const char* fPath;
        bool fListed;
    } cases[] = {{"Content", true},      {"ByLibrary", true}, {"Wide", true},
                 {"LibraryOnly", false}, {"Single.8zx", true}, {"Missing", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TryToLoadDisabledPack(*fList, VFilePath(VString((legacy / c.fPath).string().c_str())), 0, false),
                  c.fListed)
            << c.fPath;
    fList->SetReady();
    for (const char* name : {"Content", "ByLibrary", "Wide", "Single"}) {
        SCOPED_TRACE(name);
        const V8ZPlugin* plugin = Named(name);
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(plugin->GetFailureCode(), 6);
        EXPECT_FALSE(plugin->IsEnabled());
        EXPECT_EQ(plugin->GetLoadLevel(), 0);
    }
    for (const char* command : {"WC_Run", "WL_Run", "WW_Run", "WS_Run"})
        EXPECT_GT(fList->FindPluginCommandByName(VString(command)), 0) << command;
    interp_test::Harness h;
    h.SetPlugins(fList.get());
    EXPECT_EQ(h.Run("vX:=WC_Run(1)"), -9949);
}

// The dialogs' base is opened only when asked to open, once, and released
// with ReleaseDatabase; a bundle whose resources hold no dialog components
// has none; out of the application's list there is none.
TEST_F(PluginResources, TheDialogsBaseOpensOnDemand)
{
    WriteBundle("Dialogs", 16010, "Dialogs", nullptr);
    WriteBundle("NoDialogs", 16011, "NoDialogs", nullptr);
    fs::create_directories(fRoot / "Plugins/Dialogs.bundle/Contents/Resources/Internal Components/Panels/Forms");
    Load();
    const V8ZPlugin* none = Named("NoDialogs");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetDatabase(true), nullptr);
    VErrorContext::Current().Clear();
    const V8ZPlugin* plugin = Named("Dialogs");
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->GetDatabase(false), nullptr);
    V8ZDatabase* base = plugin->GetDatabase(true);
    ASSERT_NE(base, nullptr) << "the bundle's Contents/Resources";
    EXPECT_EQ(plugin->GetDatabase(true), base);
    EXPECT_EQ(plugin->GetDatabase(false), base);
    plugin->ReleaseDatabase();
    EXPECT_EQ(plugin->GetDatabase(false), nullptr);
    for (int32_t index : {0, 1, 99})
        EXPECT_EQ(GetPluginDatabase(index, true), nullptr) << "no application database: " << index;
}

// Bits 0 to 7 enable undo, redo, cut, copy, paste, clear, select all and
// duplicate; other actions keep their state; the answer says whether the
// collection changed.
TEST(PluginActionStates, TheMaskEnablesTheEightEditActions)
{
    const char* const actions[] = {"undo", "redo", "cut", "copy", "paste", "clear", "selectAll", "duplicate"};
    V8ZActionUIStateCollection states;
    for (const char* action : actions)
        ASSERT_TRUE(states.Insert(VString(action)));
    ASSERT_TRUE(states.Insert(VString("quit")));
    states.SetActionStateEnabled(VString("quit"), true);
    for (const char* action : actions)
        states.SetActionStateEnabled(VString(action), false);
    states.ResetDirtyFlag();

    EXPECT_TRUE(V8ZPlugin::ConvertActionStates(0xA5u | 0x100u, states));
    for (uint32_t bit = 0; bit < 8; ++bit)
        EXPECT_EQ(states.GetActionState(VString(actions[bit])).IsEnabled(), ((0xA5u >> bit) & 1u) != 0) << actions[bit];
    EXPECT_TRUE(states.GetActionState(VString("quit")).IsEnabled());

    states.ResetDirtyFlag();
    EXPECT_FALSE(V8ZPlugin::ConvertActionStates(0xA5u, states)) << "nothing changed";
    EXPECT_TRUE(V8ZPlugin::ConvertActionStates(0x00u, states));
    for (const char* action : actions)
        EXPECT_FALSE(states.GetActionState(VString(action)).IsEnabled()) << action;
    EXPECT_TRUE(states.GetActionState(VString("quit")).IsEnabled());
}

}   // namespace

namespace {

V8ZDatabase* sResourceFilesDatabase = nullptr;

// The texts of a block of 667, in order, their buffers given back.
std::vector<std::string> TakeResourceFileTexts(parmex& ioBlock)
{
    std::vector<std::string> texts;
    auto* values = static_cast<EightZInlineString*>(ioBlock.object);
    for (int64_t i = 0; values != nullptr && i < ioBlock.shortBlock.value2; ++i) {
        const VString text(reinterpret_cast<const UniChar*>(values[i].fString), values[i].fLength);
        texts.push_back(fs::path(text.ToStdString()).lexically_relative(fs::temp_directory_path()).string());
        auto release = std::make_unique<parmex>();
        release->uniText = values[i];
        entreeexterneex(cbReleaseText, release.get());
    }
    auto free = std::make_unique<parmex>();
    free->object = ioBlock.object;
    free->shortBlock.value1 = 3;
    entreeexterneex(cbMemory, free.get());
    return texts;
}

}   // namespace

// A plug-in asks for its resource files (667): the bundle's own and its
// localized one, the last found first, in text values of a new block; the
// localized file of the application's language, else English, else of any
// language the bundle has; none for a bundle without resource files or a number that
// names no plug-in.
TEST_F(PluginResources, APluginListsItsResourceFiles)
{
    using namespace restest;
    const std::vector<uint8_t> resources = BuildClassic({{FourCC("STR#"), 128, StringList({"hello"}), ""}});
    WriteBundle("Both", 16011, "Both", &resources);
    fs::create_directories(fRoot / "Plugins/Both.bundle/Contents/Resources/fr.lproj");
    std::ofstream(fRoot / "Plugins/Both.bundle/Contents/Resources/fr.lproj/Localized.rsrc") << "x";
    WriteBundle("Bare", 16012, "Bare", nullptr);
    auto list = std::make_shared<V8ZLoadedPluginList>();
    ASSERT_TRUE(LoadPluginsFromFolder(*list, VFilePath(VString((fRoot / "Plugins").string().c_str())), 3, false));
    list->SetReady();
    VRefPtr<V8ZDatabase> database = AdoptRef(new V8ZDatabase());
    database->SetPluginList(list);
    sResourceFilesDatabase = database.Get();
    VApplicationDatabaseHooks hooks;
    hooks.fApplicationDatabase = [] { return sResourceFilesDatabase; };
    SetApplicationDatabaseHooks(hooks);
    auto ask = [&](const char* inName) {
        int32_t number = 0;
        for (int32_t i = 1; inName != nullptr && i <= list->GetPluginCount(); ++i)
            if (list->GetNthPlugin(i)->GetName().ToStdString() == inName)
                number = i;
        auto block = std::make_unique<parmex>();
        block->shortBlock.value1 = inName != nullptr ? number : 99;
        entreeexterneex(cbPluginResourceFiles, block.get());
        const int16_t error = block->shortBlock.error;
        const int64_t size = block->shortBlock.value3;
        std::vector<std::string> texts = TakeResourceFileTexts(*block);
        return std::make_tuple(error, size, texts);
    };
    const std::string root = fRoot.filename().string();
    const auto [error, size, texts] = ask("Both");
    EXPECT_EQ(error, 0);
    EXPECT_EQ(size, 40);
    EXPECT_EQ(texts, (std::vector<std::string>{root + "/Plugins/Both.bundle/Contents/Resources/fr.lproj/Localized.rsrc",
                                               root + "/Plugins/Both.bundle/Contents/Resources/Both.rsrc"}));
    // With an English one too, the English one comes before the others.
    fs::create_directories(fRoot / "Plugins/Both.bundle/Contents/Resources/en.lproj");
    std::ofstream(fRoot / "Plugins/Both.bundle/Contents/Resources/en.lproj/Localized.rsrc") << "x";
    const auto [englishError, englishSize, english] = ask("Both");
    ASSERT_EQ(english.size(), 2u);
    EXPECT_EQ(english[0], root + "/Plugins/Both.bundle/Contents/Resources/en.lproj/Localized.rsrc");
    for (const char* name : {"Bare", static_cast<const char*>(nullptr)}) {
        const auto [noneError, noneSize, none] = ask(name);
        EXPECT_EQ(noneError, -1);
        EXPECT_EQ(noneSize, 0);
        EXPECT_TRUE(none.empty());
    }
    SetApplicationDatabaseHooks(VApplicationDatabaseHooks());
    sResourceFilesDatabase = nullptr;
}
