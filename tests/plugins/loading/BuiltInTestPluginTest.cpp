// The application's own test plug-in, registered from the manifest the
// application ships: its commands run from methods and give the results
// of their table, the callbacks they make included (command ids and
// names, a command run by number, object and collection members, the
// environment word, handles and localized strings).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "InterpreterHarness.h"
#include "platform/core/VFile.h"
#include "platform/mac/MacHandles.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "plugins/testplugin/V8ZTestPlugin.h"

using namespace ovak;

namespace {

class BuiltInTestPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        const VFile manifest(VFilePath(VString(OVAK_APP_RESOURCES "/TestPluginManifest.json")));
        fPlugin = plugins_RegisterTestPlugin(fList, manifest);
        ASSERT_NE(fPlugin, nullptr);
        fList.SetReady();
        fHarness.SetPlugins(&fList);
    }

    V8ZLoadedPluginList fList;
    const V8ZPlugin* fPlugin = nullptr;
    interp_test::Harness fHarness;
};

// Plug-in 1, enabled, without a bundle, with its 25 commands numbered as
// the manifest declares them.
TEST_F(BuiltInTestPlugin, ItIsRegisteredFromTheShippedManifest)
{
    EXPECT_EQ(fList.GetPluginCount(), 1);
    EXPECT_EQ(fPlugin->GetIndex(), 1);
    EXPECT_TRUE(fPlugin->IsEnabled());
    EXPECT_EQ(fPlugin->GetKind(), V8ZPlugin::kPluginWithoutCode);
    EXPECT_EQ(fPlugin->GetLoadLevel(), 0);
    EXPECT_TRUE(fPlugin->fNetSlot);
    EXPECT_TRUE(fPlugin->HasExtendedEntry());
    ASSERT_EQ(fList.GetPluginCommandCount(), 25);
    for (int n = 1; n <= 25; ++n)
        EXPECT_EQ(fList.GetCommand(n)->fNumber, n);
}

// The number, date, real and text commands and their edge cases.
TEST_F(BuiltInTestPlugin, ValuesComeBackAsTheTableSays)
{
    interp_test::Harness& h = fHarness;
    ASSERT_EQ(h.Run("vAdd:=TP_Add(41)\nvInc:=TP_Increment(-1)\nvHundred:=TP_Add_Hundred(5)\n"
                    "vFlip0:=TP_Flip(0)\nvFlip1:=TP_Flip(1)\nvFlip5:=TP_Flip(5)\n"
                    "vDay:=TP_Next_Day(!2020-03-04!)\nvDayOK:=(vDay=!2021-04-05!)\n"
                    "vReal:=TP_Add_Real(1.5)\n"
                    "vPrefix:=TP_Prefix(\"été\")\nvEmpty:=TP_Prefix(\"\")\n"
                    "vNone:=TP_Pointer(->vMissing)\n"),
              0);
    const struct {
        const char* fName;
        double fValue;
    } numbers[] = {{"vAdd", 42},  {"vInc", 0},     {"vHundred", 105}, {"vFlip0", 1},
                   {"vFlip1", 0}, {"vFlip5", 999}, {"vReal", 2.5}};
    for (const auto& n : numbers)
        EXPECT_DOUBLE_EQ(h.Real(n.fName), n.fValue) << n.fName;
    EXPECT_TRUE(h.Bool("vDayOK"));
    EXPECT_EQ(h.Text("vPrefix"), "42été");
    EXPECT_EQ(h.Text("vEmpty"), "42");
}

// A BLOB comes back one byte longer, 42 first (an empty one as the single
// byte 42); the handle copy goes through the text conversion's handle modes.
TEST_F(BuiltInTestPlugin, BlobsAreMadeThroughTheHandleServices)
{
    const struct {
        const char* fWhat;
        std::string fBytes;
    } cases[] = {{"two bytes", std::string("\x07\x08", 2)}, {"empty", std::string()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fWhat);
        char** given = nouvhandle(int32_t(c.fBytes.size()));
        ASSERT_NE(given, nullptr);
        if (!c.fBytes.empty())
            std::memcpy(*given, c.fBytes.data(), c.fBytes.size());
        void* params[] = {&given};
        int64_t slot = 2;
        testPluginEntryPoint(7, params, nullptr, &slot);
        auto** made = reinterpret_cast<char**>(intptr_t(slot));
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(GetHandleSize(made), int32_t(c.fBytes.size() + 1));
        EXPECT_EQ((*made)[0], 42);
        EXPECT_EQ(std::string(*made + 1, c.fBytes.size()), c.fBytes);

        void* copyParams[] = {&made};
        int64_t copySlot = 2;
        testPluginEntryPoint(21, copyParams, nullptr, &copySlot);
        auto** copy = reinterpret_cast<char**>(intptr_t(copySlot));
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, made);
        EXPECT_EQ(std::string(*copy, size_t(GetHandleSize(copy))), std::string(*made, size_t(GetHandleSize(made))));
        effhandle(copy);
        effhandle(made);
        effhandle(given);
    }
}

// Commands looked up by name and number, a command run by number on a
// value cell, and the environment word.
TEST_F(BuiltInTestPlugin, CallbacksAnswerThroughTheExtendedEntry)
{
    interp_test::Harness& h = fHarness;
    ASSERT_EQ(h.Run("vLower:=TP_Lowercase(\"HeLLo\")\n"
                    "vID:=TP_Command_ID(\"Lower case\")\nvName:=TP_Command_Name(14)\n"
                    "vFast:=TP_Fast_Environment\nvKey:=TP_Localize(\"no such key\")\n"),
              0);
    EXPECT_EQ(h.Text("vLower"), "hello");
    EXPECT_DOUBLE_EQ(h.Real("vID"), 14);
    EXPECT_EQ(h.Text("vName"), "Lower case");
    EXPECT_GE(h.Real("vFast"), 0);
}

// Object properties and collection elements incremented through the object
// services, and members called.
TEST_F(BuiltInTestPlugin, ObjectsAndCollectionsChangeThroughTheirServices)
{
    interp_test::Harness& h = fHarness;
    ASSERT_TRUE(h.SetJSON("vO", "{\"n\":1}"));
    ASSERT_TRUE(h.SetJSON("vC", "[10,20,30]"));
    ASSERT_EQ(h.Run("TP_Bump_Property(\"n\";vO)\nvN:=vO.n\n"
                    "vStatus:=TP_Bump_Property_Status(\"n\";vO)\nvN2:=vO.n\n"
                    "TP_Bump_Element(1;vC)\nTP_Bump_Item(2;vC)\n"
                    "vE1:=vC[1]\nvE2:=vC[2]\nvE0:=vC[0]\n"),
              0);
    EXPECT_DOUBLE_EQ(h.Real("vN"), 2);
    EXPECT_DOUBLE_EQ(h.Real("vN2"), 3);
    EXPECT_DOUBLE_EQ(h.Real("vStatus"), 0);
    EXPECT_DOUBLE_EQ(h.Real("vE1"), 21);
    EXPECT_DOUBLE_EQ(h.Real("vE2"), 31);
    EXPECT_DOUBLE_EQ(h.Real("vE0"), 10);
}

// Selectors outside 1 to 25 and the global events do nothing.
TEST_F(BuiltInTestPlugin, OtherSelectorsDoNothing)
{
    for (int32_t selector : {0, 26, -1, -2, -3, -4}) {
        int64_t slot = 77;
        testPluginEntryPoint(selector, nullptr, nullptr, &slot);
        EXPECT_EQ(slot, 77) << selector;
    }
}

}   // namespace
