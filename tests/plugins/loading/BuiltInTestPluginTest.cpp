// The application's own test plug-in, registered from the manifest the
// application ships: its commands run from methods and give the results
// of their table, the callbacks they make included (command ids and
// names, a command run by number, object and collection members, the
// environment word, handles and localized strings).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "values/context/VApplicationDatabases.h"
#include "platform/mac/MacHandles.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "plugins/testplugin/detail/V8ZTestPlugin.h"
#include "toolbox/VInlineString.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/context/V8ZPointer.h"
#include "tests/support/PackedField.h"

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
                    "vFast:=TP_Fast_Environment\n"),
              0);
    EXPECT_EQ(h.Text("vLower"), "hello");
    EXPECT_DOUBLE_EQ(h.Real("vID"), 14);
    EXPECT_EQ(h.Text("vName"), "Lower case");
    EXPECT_GE(h.Real("vFast"), 0);
}

// The application database's localization: a key it has gives its
// string, one it does not have answers itself; without a database nothing.
class BuiltInTestPluginDatabase : public V8ZDatabase {
public:
    V8ZLocalizationManager* GetLocalizationManager() const override { return fManager.Get(); }
    VRefPtr<V8ZLocalizationManager> fManager;
};
V8ZDatabase* sTestPluginDatabase = nullptr;

TEST_F(BuiltInTestPlugin, StringsAreLocalizedByTheApplicationDatabase)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "ovak-testplugin-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    fs::create_directories(fs::path(pattern) / "en.lproj");
    std::ofstream(fs::path(pattern) / "en.lproj" / "main.xlf")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.2\"><file original=\"t\" "
           "source-language=\"en\" datatype=\"plaintext\"><body>"
           "<trans-unit resname=\"greeting\"><source>Hello there</source></trans-unit>"
           "</body></file></xliff>\n";
    BuiltInTestPluginDatabase database;
    VRefPtr<VFolder> folder = AdoptRef(new VFolder(VFilePath(VString((pattern + "/").c_str()))));
    database.fManager = AdoptRef(V8ZLocalizationManager::Create(nullptr, 1033, folder.Get()));
    ASSERT_TRUE(database.fManager);

    ASSERT_EQ(fHarness.Run("vNone:=TP_Localize(\"greeting\")"), 0);
    EXPECT_EQ(fHarness.Text("vNone"), "") << "no application database";
    sTestPluginDatabase = &database;
    VApplicationDatabaseHooks hooks;
    hooks.fApplicationDatabase = [] { return sTestPluginDatabase; };
    SetApplicationDatabaseHooks(hooks);
    EXPECT_EQ(fHarness.Run("vFound:=TP_Localize(\"greeting\")\nvKey:=TP_Localize(\"no such key\")"), 0);
    SetApplicationDatabaseHooks(VApplicationDatabaseHooks());
    sTestPluginDatabase = nullptr;
    EXPECT_EQ(fHarness.Text("vFound"), "Hello there");
    EXPECT_EQ(fHarness.Text("vKey"), "no such key");
    std::error_code ec;
    fs::remove_all(pattern, ec);
}

// Object properties and collection elements incremented through the object
// services, and members called by name.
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
    // A member is called on the collection by its name: one that is not
    // there raises the language's not-callable error in the caller.
    EXPECT_EQ(h.Run("TP_Call_Collection(vC;\"noSuchMember\";9)"), -10729);
    EXPECT_EQ(h.Run("TP_Call_Object(vO;\"noSuchMember\")"), -10729);
}

// Arrays arrive as their value cells and pointers as legacy records: the
// element count (-1 for no array), a text appended to an array that has
// elements, a value appended to any array, and the pointer's numbers (a
// field pointer's table and field, -999 for none).
TEST_F(BuiltInTestPlugin, ArraysAndPointersArriveAsTheirRecords)
{
    using Cell = champvar_template<256>;
    const auto empty = [] {
        Cell cell;
        std::memset(&cell, 0, sizeof cell);
        cell.fKind = CV_Undefined;
        return cell;
    };
    const auto call = [](int32_t inSelector, void* inFirst, void* inSecond) {
        void* params[] = {inFirst, inSecond};
        int64_t slot = 2;
        testPluginEntryPoint(inSelector, params, nullptr, &slot);
        return slot;
    };
    Cell longs = empty();
    ASSERT_EQ(ResizeArrayCV(&longs, CV_LongArray, 0, 3, true), 0);
    EXPECT_EQ(call(9, &longs, nullptr), 3);
    Cell scalar = empty();
    scalar.fKind = CV_Long;
    EXPECT_EQ(call(9, &scalar, nullptr), -1);

    VInlineString text{0, nullptr, 0, VInlineString::NextTag()};
    const VString more("more");
    ASSERT_TRUE(text.InitWithUniChars(more.GetCPointer(), more.GetLength()));
    Cell texts = empty();
    ASSERT_EQ(ResizeArrayCV(&texts, CV_StrUnicodeArray, 0, 1, true), 0);
    (void)call(10, &texts, &text);
    int count = 0, current = 0;
    ASSERT_TRUE(GetArrayInfo(texts, &count, &current));
    EXPECT_EQ(count, 2);
    Cell none = empty();
    ASSERT_EQ(ResizeArrayCV(&none, CV_StrUnicodeArray, 0, 0, true), 0);
    (void)call(10, &none, &text);
    ASSERT_TRUE(GetArrayInfo(none, &count, &current));
    EXPECT_EQ(count, 0) << "an array without elements stays empty";
    text.ReleaseBuffer();

    Cell seven = empty();
    seven.fKind = CV_Long;
    cv_Set<int32_t>(seven, kCVOffPayload, 7);
    (void)call(11, &longs, &seven);
    ASSERT_TRUE(GetArrayInfo(longs, &count, &current));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(GetLongFromArray(longs, 4), 7);
    effcv(&longs);
    effcv(&texts);
    effcv(&none);

    pointeurrec field = {};
    const int16_t fieldNumber = 3, tableNumber = 2;
    std::memcpy(reinterpret_cast<uint8_t*>(&field) + 2, &fieldNumber, 2);
    std::memcpy(reinterpret_cast<uint8_t*>(&field) + 4, &tableNumber, 2);
    pointeurrec variable = {};
    variable.fIsVariable = 1;
    variable.fIndex = 5;
    pointeurrec nil = {};
    EXPECT_EQ(call(8, &field, nullptr), 2 * 65536 + 3);
    EXPECT_EQ(call(8, &variable, nullptr), 5);
    EXPECT_EQ(call(8, &nil, nullptr), -999);
}

// The variable an area record names comes into the plug-in's cell with
// the record's number; a record without a name changes nothing.
TEST_F(BuiltInTestPlugin, AnAreaRecordsVariableIsReadForThePlugin)
{
    ASSERT_EQ(fHarness.Run("vWatched:=42"), 0);
    V8ZPluginContext context(1, &fHarness.Context());
    unsigned char record[100] = {};
    const int32_t number = 77;
    std::memcpy(record + 38, &number, sizeof number);
    record[60] = 8;
    std::memcpy(record + 61, "vWatched", 8);
    champvar_template<256> cell;
    std::memset(&cell, 0, sizeof cell);
    cell.fKind = CV_Undefined;
    auto block = std::make_unique<parmex>();
    block->object = record;
    block->shortBlock.handle = &cell;
    entreeexterneex(cbAreaVariableValue, block.get());
    EXPECT_EQ(testsupport::Unpacked(block->shortBlock.value1), 77);
    double value = 0;
    ASSERT_TRUE(CVToReal(cell, &value, true));
    EXPECT_DOUBLE_EQ(value, 42);
    effcv(&cell);

    record[60] = 0;
    block = std::make_unique<parmex>();
    block->object = record;
    block->shortBlock.handle = &cell;
    block->shortBlock.value1 = -5;
    entreeexterneex(cbAreaVariableValue, block.get());
    EXPECT_EQ(testsupport::Unpacked(block->shortBlock.value1), -5) << "no name: nothing";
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
