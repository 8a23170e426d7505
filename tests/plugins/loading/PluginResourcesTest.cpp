// What each plug-in owns besides its code: its chain of resource files
// (the bundle's "<executable>.rsrc" when it has a readable one), the base
// of its dialogs opened on demand, and the edit actions its mask enables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "opening/menus/V8ZActionUIState.h"
#include "platform/core/VError.h"
#include "platform/mac/MacHandles.h"
#include "plugins/V8ZPlugins.h"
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
