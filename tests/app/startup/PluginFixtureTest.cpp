// The product opens a project headless with three plug-in bundles in the
// Plugins folder of its install (beside its "bin" folder): the two whose
// code loads answer the commands a method calls, the one whose executable
// exports no entry point only lists its commands, and the opening goes on.
// The marker file in the database's own Plugins folder adds the
// application's test plug-in, whose commands call back into the language.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AppTestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPluginRunDeadlineMs = 120000;

TEST(PluginFixture, AnInstalledApplicationCallsThePluginsOfItsPluginsFolder)
{
    apptest::TempDir temp;
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);
    const std::string package = temp.Path() + "/Shop";
    fs::copy(OVAK_SAMPLE_SOURCE, package, fs::copy_options::recursive);
    fs::remove_all(package + "/Data");

    const std::string prefix = temp.Path() + "/installed";
    auto install = apptest::Run(OVAK_CMAKE_COMMAND, {"--install", OVAK_BINARY_DIR, "--prefix", prefix}, home,
                                kPluginRunDeadlineMs);
    ASSERT_EQ(install.fStatus, 0) << install.fOut << install.fErr;
    fs::create_directories(prefix + "/Plugins");
    for (const char* bundle : {"TestPluginC.bundle", "SdkPlugin.bundle", "NoEntryPlugin.bundle"})
        fs::copy(std::string(OVAK_TEST_BUNDLES) + "/" + bundle, prefix + "/Plugins/" + bundle,
                 fs::copy_options::recursive);

    fs::create_directories(package + "/Plugins");
    apptest::WriteFile(package + "/Plugins/8ZTestPlugin", "");

    // A method of the project calls a command of each loaded plug-in, with
    // a longint in and a longint out, and one of the test plug-in that runs
    // a language command by number.
    const std::string sources = package + "/Project/Sources";
    apptest::WriteFile(sources + "/Methods/PluginStep.8zm",
                       "ShopLog(\"plugins: \"+Value to text(CT_Add(41))+\" \"+Value to text(SDK_Twice(21))+\" \"+"
                       "Value to text(TP_Add(41))+\" \"+TP_Lowercase(\"HeLLo\"))\n"
                       // The test plug-in's BLOB, array, object and collection parameters.
                       "Declare blob(vB)\nSet blob length(vB;2;7)\nvOut:=TP_Prefix_Blob(vB)\n"
                       "Declare longint array(aL;3)\nDeclare text array(aT;1)\nTP_Append_Text(aT;\"more\")\n"
                       "vO:=Object new(\"n\";1)\nTP_Bump_Property(\"n\";vO)\n"
                       "vC:=Json parse(\"[10,20]\")\nTP_Bump_Element(1;vC)\nTP_Call_Collection(vC;\"push\";9)\n"
                       "TP_Append_Value(aL;7)\n"
                       "vPtr:=TP_Pointer(->[Product]Name)-(Table(->[Product]Name)*65536+Field(->[Product]Name))\n"
                       "ShopLog(\"test plug-in: \"+Value to text(vPtr)+\" \"+Value to text(aL{4})+\" \"+Value to "
                       "text(Blob length(vOut))+\" \"+"
                       "Value to text(TP_Array_Size(aL))+\" \"+Value to text(Array length(aT))+\" \"+aT{2}+\" \"+"
                       "Value to text(vO.n)+\" \"+Value to text(vC[1])+\" \"+Value to text(vC.length))\n");
    // A command of the plug-in whose code did not load fails with the
    // application's own words for why, not the key of that text.
    apptest::WriteFile(sources + "/Methods/PluginFailure.8zm",
                       "Declare longint array(aCodes;0)\nDeclare text array(aComps;0)\nDeclare text array(aTexts;0)\n"
                       "Get last error(aCodes;aComps;aTexts)\n"
                       "ShopLog(\"plug-in failure: \"+aTexts{Array length(aTexts)})\n");
    apptest::WriteFile(sources + "/Methods/PluginStep.8zm",
                       apptest::ReadFile(sources + "/Methods/PluginStep.8zm") +
                           "On error call(\"PluginFailure\")\nvNone:=NE_Run(1)\nOn error call(\"\")\n");
    const std::string startup = apptest::ReadFile(sources + "/DatabaseMethods/onStartup.8zm");
    apptest::WriteFile(sources + "/DatabaseMethods/onStartup.8zm", startup + "\nPluginStep\n");

    auto r =
        apptest::Run(prefix + "/bin/8z", {"--headless", "-s", package + "/Project/Sample.8ZProject", "--create-data"},
                     home, kPluginRunDeadlineMs);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    EXPECT_NE(r.fOut.find("shop: plugins: 42 42 42 hello"), std::string::npos) << r.fOut << r.fErr;
    EXPECT_NE(r.fOut.find("shop: test plug-in: 0 7 3 4 2 more 2 21 3"), std::string::npos) << r.fOut << r.fErr;
    EXPECT_NE(r.fOut.find("shop: plug-in failure: "), std::string::npos) << r.fOut << r.fErr;
    EXPECT_NE(r.fOut.find("exports no entry point"), std::string::npos) << r.fOut << r.fErr;
    EXPECT_EQ(r.fOut.find("ERR_PLUG_"), std::string::npos) << r.fOut << r.fErr;
    EXPECT_NE(r.fOut.find("shop: done"), std::string::npos) << r.fOut;
}

}   // namespace
