// A plug-in reading and writing the language's variables through both
// callback entries: the converted payloads the value keeper holds (the same
// one handed out while the variable is unchanged, the old one freed when it
// changed, temporary ones freed by the idle purge), variables written from
// a legacy text handle and from numbers, reals in both real forms, arrays
// sorted together with the order handed back, and deep copies.
#include <fstream>
#include "platform/core/VChecksum.h"
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "values/context/VApplicationDatabases.h"
#include "platform/mac/MacScriptConverter.h"
#include "InterpreterHarness.h"
#include "platform/mac/MacHandles.h"
#include "platform/gui/VToolTip.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "plugins/callbacks/PluginCV_GarbageCollector.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "values/ChampVar.h"
#include "values/PluginPictures.h"
#include "values/ProcessNumbers8Z.h"
#include "tests/support/PackedField.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

class VariableCallbacks : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "ovak-plugin-vars-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        fs::create_directories(fRoot / "Plugins");
        fs::copy(fs::path(OVAK_TEST_BUNDLES) / "TestPluginC.bundle", fRoot / "Plugins" / "TestPluginC.bundle",
                 fs::copy_options::recursive);
        fList = std::make_unique<V8ZLoadedPluginList>();
        ASSERT_TRUE(LoadPluginsFromFolder(*fList, VFilePath(VString((fRoot / "Plugins").string().c_str())), 3));
        fList->SetReady();
        (void)callpacks(*fList, kPluginMsg_ClientInit, 0, 0);
        fHarness = std::make_unique<interp_test::Harness>();
        fHarness->SetPlugins(fList.get());
    }
    void TearDown() override
    {
        PluginCV_GarbageCollector::ForgetProcess(processid());
        if (PluginCV_GarbageCollector* shared = PluginCV_GarbageCollector::GetGarbageCollector(2))
            shared->Purge(true);
        fHarness.reset();
        fList.reset();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    template <typename F>
    F Exported(const char* inName)
    {
        for (const auto& entry : fs::recursive_directory_iterator(fRoot / "Plugins"))
            if (entry.path().filename() == "TestPluginC") {
                void* handle = ::dlopen(entry.path().string().c_str(), RTLD_NOW | RTLD_NOLOAD);
                if (handle == nullptr)
                    return nullptr;
                void* symbol = ::dlsym(handle, inName);
                ::dlclose(handle);
                return reinterpret_cast<F>(symbol);
            }
        return nullptr;
    }
    const void* LastPayload() { return Exported<const void* (*)()>("CT_LastPayload")(); }
    PluginCV_GarbageCollector* ProcessKeeper()
    {
        return PluginCV_GarbageCollector::GetProcessCollector(processid(), false);
    }

    fs::path fRoot;
    std::unique_ptr<V8ZLoadedPluginList> fList;
    std::unique_ptr<interp_test::Harness> fHarness;
};

const std::string kVarOut = "vOut:=\"" + std::string(12, '.') + "\"\n";

}   // namespace

// An extended plug-in reads a text variable twice and sees the same buffer;
// a short-form plug-in gets a converted text handle, kept and handed out
// again until the variable changes; then the old one is freed and the new
// one kept; the idle purge frees the temporary entries.
TEST_F(VariableCallbacks, TextReadsShareOrKeepTheirPayload)
{
    ASSERT_EQ(fHarness->Run("vText:=\"hello\"\n" + kVarOut + "vKind:=CT_GetVar(19;0;\"vText\";vOut)\n"), 0);
    EXPECT_EQ(fHarness->Real("vKind"), CV_StrUnicode);
    EXPECT_EQ(fHarness->Text("vOut"), "hello.......");
    const void* first = LastPayload();
    ASSERT_EQ(fHarness->Run(kVarOut + "vKind:=CT_GetVar(19;0;\"vText\";vOut)\n"), 0);
    EXPECT_EQ(LastPayload(), first) << "the same buffer while the variable is unchanged";
    EXPECT_TRUE(ProcessKeeper() == nullptr || ProcessKeeper()->Count() == 0) << "nothing was converted";

    ASSERT_EQ(fHarness->Run(kVarOut + "vKind:=CT_GetVar(19;1;\"vText\";vOut)\n"), 0);
    EXPECT_EQ(fHarness->Real("vKind"), CV_Text);
    EXPECT_EQ(fHarness->Text("vOut"), "hello.......");
    char** kept = static_cast<char**>(const_cast<void*>(LastPayload()));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(ProcessKeeper(), nullptr);
    EXPECT_EQ(ProcessKeeper()->Count(), 1);
    ASSERT_EQ(fHarness->Run(kVarOut + "vKind:=CT_GetVar(19;1;\"vText\";vOut)\n"), 0);
    EXPECT_EQ(LastPayload(), kept) << "the kept handle is handed out again";
    EXPECT_EQ(ProcessKeeper()->Count(), 1);

    ASSERT_EQ(fHarness->Run("vText:=\"changed\"\n" + kVarOut + "vKind:=CT_GetVar(19;1;\"vText\";vOut)\n"), 0);
    EXPECT_EQ(fHarness->Text("vOut"), "changed.....");
    EXPECT_NE(LastPayload(), kept) << "a new payload for the new value";
    EXPECT_EQ(ProcessKeeper()->Count(), 1) << "the old payload was replaced in its entry";
    PluginCV_GarbageCollector::_PluginCV* entry = nullptr;
    ASSERT_TRUE(ProcessKeeper()->Find(VString("vText"), &entry));
    EXPECT_EQ(cv_Get<char**>(entry->value, kCVOffTextHandle), LastPayload());

    // A purge under a running area does nothing; the idle purge then frees.
    ++PluginCV_GarbageCollector::sLockPurgeCount;
    plugins_PurgeIdleValues();
    EXPECT_EQ(ProcessKeeper()->Count(), 1);
    --PluginCV_GarbageCollector::sLockPurgeCount;
    plugins_PurgeIdleValues();
    EXPECT_EQ(ProcessKeeper()->Count(), 0);

    // An interprocess variable: the interprocess keeper holds it.
    PluginCV_GarbageCollector* shared = PluginCV_GarbageCollector::GetGarbageCollector(2);
    const int32_t before = shared->Count();
    ASSERT_EQ(fHarness->Run("<>vShared:=\"all\"\n" + kVarOut + "vKind:=CT_GetVar(125;1;\"<>vShared\";vOut)\n"), 0);
    EXPECT_EQ(fHarness->Text("vOut"), "all.........");
    EXPECT_EQ(shared->Count(), before + 1);
    // The idle turn frees it too.
    plugins_PurgeIdleValues();
    EXPECT_EQ(shared->Count(), 0);
    // An unknown variable is undefined.
    ASSERT_EQ(fHarness->Run(kVarOut + "vKind:=CT_GetVar(19;0;\"vNobody\";vOut)\n"), 0);
    EXPECT_EQ(fHarness->Real("vKind"), CV_Undefined);
}

// Purges held off by a running area call: only from the first kept value
// handed out in it, through nested calls, until the outermost call ends,
// also for a purge of the interprocess keeper from another thread.
TEST_F(VariableCallbacks, AreaCallHoldsPurgesOnceAValueIsHandedOut)
{
    PluginCV_GarbageCollector* shared = PluginCV_GarbageCollector::GetGarbageCollector(2);
    const auto purgeElsewhere = [shared] { std::thread([shared] { shared->Purge(false); }).join(); };
    {
        const PluginCV_GarbageCollector::PurgeLock outer;
        EXPECT_EQ(PluginCV_GarbageCollector::sLockPurgeCount.load(), 0) << "nothing handed out yet";
        {
            const PluginCV_GarbageCollector::PurgeLock inner;
            ASSERT_EQ(fHarness->Run("<>vHeld:=\"kept\"\n" + kVarOut + "vKind:=CT_GetVar(125;1;\"<>vHeld\";vOut)\n"), 0);
        }
        EXPECT_EQ(PluginCV_GarbageCollector::sLockPurgeCount.load(), 1);
        const int32_t held = shared->Count();
        ASSERT_GT(held, 0);
        purgeElsewhere();
        plugins_PurgeIdleValues();
        EXPECT_EQ(shared->Count(), held) << "the value handed out stays while the call lasts";
        EXPECT_EQ(fHarness->Text("vOut"), "kept........");
    }
    EXPECT_EQ(PluginCV_GarbageCollector::sLockPurgeCount.load(), 0);
    purgeElsewhere();
    EXPECT_EQ(shared->Count(), 0);
    // A call handed nothing leaves purges free.
    {
        const PluginCV_GarbageCollector::PurgeLock call;
        ASSERT_EQ(fHarness->Run("vPlain:=1\n"), 0);
        EXPECT_EQ(PluginCV_GarbageCollector::sLockPurgeCount.load(), 0);
    }
}

// An area's event holds purges through its plug-in context, as the area
// makes it: a value handed out during it stays until the area's call ends,
// also when a locked call or another area's call nested in it ends first.
TEST_F(VariableCallbacks, AnAreaEventHoldsPurgesUntilItsCallEnds)
{
    PluginCV_GarbageCollector* shared = PluginCV_GarbageCollector::GetGarbageCollector(2);
    const auto purgeElsewhere = [shared] { std::thread([shared] { shared->Purge(false); }).join(); };
    int outerArea = 0, innerArea = 0;
    int32_t held = 0;
    {
        const PluginCV_GarbageCollector::AreaCallHold hold;
        V8ZPluginContext area(1, nullptr);
        area.fArea = &outerArea;
        ASSERT_EQ(fHarness->Run("<>vHeld:=\"kept\"\n" + kVarOut + "vKind:=CT_GetVar(125;1;\"<>vHeld\";vOut)\n"), 0);
        EXPECT_EQ(PluginCV_GarbageCollector::sLockPurgeCount.load(), 1);
        {
            const PluginCV_GarbageCollector::PurgeLock nested;
            ASSERT_EQ(fHarness->Run("vPlain:=1\n"), 0);
        }
        {
            const PluginCV_GarbageCollector::AreaCallHold innerHold;
            V8ZPluginContext inner(1, nullptr);
            inner.fArea = &innerArea;
        }
        EXPECT_EQ(PluginCV_GarbageCollector::sLockPurgeCount.load(), 1);
        held = shared->Count();
        ASSERT_GT(held, 0);
        purgeElsewhere();
        plugins_PurgeIdleValues();
        EXPECT_EQ(shared->Count(), held) << "the value handed out stays while the area's call lasts";
    }
    EXPECT_EQ(PluginCV_GarbageCollector::sLockPurgeCount.load(), 0);
    purgeElsewhere();
    EXPECT_EQ(shared->Count(), 0);
    // An area call handed nothing leaves purges free.
    {
        const PluginCV_GarbageCollector::AreaCallHold hold;
        V8ZPluginContext area(1, nullptr);
        area.fArea = &outerArea;
        ASSERT_EQ(fHarness->Run("vPlain:=1\n"), 0);
        EXPECT_EQ(PluginCV_GarbageCollector::sLockPurgeCount.load(), 0);
    }
}

// Reals in the plug-in's form, numbers and legacy texts written back: the
// variable takes a converted text and the plug-in's handle is gone.
TEST_F(VariableCallbacks, VariablesWrittenAndReadInEachForm)
{
    const std::string text = "vReal:=2.5\n" + kVarOut + "vKindDouble:=CT_GetVar(19;1;\"vReal\";vOut)\nvDouble:=vOut\n" +
                             kVarOut +
                             "vKindTen:=CT_GetVar(19;2;\"vReal\";vOut)\nvTen:=vOut\n"
                             "vE1:=CT_SetVar(20;1;\"vNew\";\"from a handle\";0)\n"
                             "vE2:=CT_SetVar(20;0;\"vNumber\";\"\";42)\n"
                             "vE3:=CT_SetVar(126;0;\"<>vCount\";\"\";7)\n"
                             "vE4:=CT_SetVar(20;1;\"vNew\";\"again\";0)\n";
    ASSERT_EQ(fHarness->Run(text), 0);
    EXPECT_EQ(fHarness->Real("vKindDouble"), CV_Real);
    EXPECT_EQ(fHarness->Text("vDouble"), "2.5.........");
    EXPECT_EQ(fHarness->Real("vKindTen"), CV_Real);
    EXPECT_EQ(fHarness->Text("vTen"), "2.5.........") << "10-byte reals for a plug-in that asks for them";
    for (const char* e : {"vE1", "vE2", "vE3", "vE4"})
        EXPECT_EQ(fHarness->Real(e), 0) << e;
    EXPECT_EQ(fHarness->Text("vNew"), "again");
    EXPECT_EQ(fHarness->Kind("vNew"), CV_StrUnicode) << "in the database's own form";
    EXPECT_EQ(fHarness->Real("vNumber"), 42);
    EXPECT_EQ(fHarness->Real("<>vCount"), 7);
}

// One descending key and one carried array reorder as the language's
// multi-array sort does; the order line receives the old positions; a line
// naming no array gives 52 and sorts nothing.
TEST_F(VariableCallbacks, ArraysSortTogetherAsTheLanguageSortsThem)
{
    const std::string arrays = "Declare longint array(aKey;5)\nDeclare text array(aName;5)\n"
                               "aKey{1}:=3\naKey{2}:=1\naKey{3}:=3\naKey{4}:=2\naKey{5}:=9\n"
                               "aName{1}:=\"a\"\naName{2}:=\"b\"\naName{3}:=\"c\"\naName{4}:=\"d\"\naName{5}:=\"e\"\n"
                               "Copy array(aKey;aKey2)\nCopy array(aName;aName2)\n";
    const std::string join = "vKeys:=\"\"\nvNames:=\"\"\nvKeys2:=\"\"\nvNames2:=\"\"\nFor($i;1;5)\n"
                             "vKeys:=vKeys+Value to text(aKey{$i})+\",\"\nvNames:=vNames+aName{$i}\n"
                             "vKeys2:=vKeys2+Value to text(aKey2{$i})+\",\"\nvNames2:=vNames2+aName2{$i}\nEnd for\n";
    ASSERT_EQ(
        fHarness->Run(arrays + "vError:=CT_SortArrays(\"aKey\";5;\"aName\";0;1)\nSort arrays(aKey2;<;aName2)\n" + join),
        0);
    EXPECT_EQ(fHarness->Real("vError"), 0);
    EXPECT_EQ(fHarness->Text("vKeys"), "9,3,3,2,1,");
    EXPECT_EQ(fHarness->Text("vNames"), "eacdb");
    EXPECT_EQ(fHarness->Text("vKeys"), fHarness->Text("vKeys2"));
    EXPECT_EQ(fHarness->Text("vNames"), fHarness->Text("vNames2"));
    char** order = Exported<char** (*)()>("CT_TakeOrder")();
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(GetHandleSize(order), 6 * 4);
    const auto* positions = reinterpret_cast<const int32_t*>(*order);
    EXPECT_EQ(std::vector<int32_t>(positions, positions + 6), (std::vector<int32_t>{0, 5, 1, 3, 4, 2}));
    effhandle(order);

    ASSERT_EQ(fHarness->Run(arrays + "vScalar:=4\nvError:=CT_SortArrays(\"aKey\";1;\"vScalar\";0;0)\n" + join), 0);
    EXPECT_EQ(fHarness->Real("vError"), 52);
    EXPECT_EQ(fHarness->Text("vKeys"), "3,1,3,2,9,") << "nothing sorted";
}

// Texts converted by 424 in the plug-in's buffers (Pascal or NUL-ended,
// legacy, ANSI or UTF-16) and handles, and variables given an empty value
// of another kind by 514.
TEST_F(VariableCallbacks, TextConversionsAndVariableKinds)
{
    const struct {
        const char* fName;
        int64_t fMode;
        int64_t fForms;
        std::vector<uint8_t> fSource;
        std::vector<uint8_t> fTarget;
    } cases[] = {
        {"ANSI Pascal to legacy Pascal", 3, 1, {4, 'c', 'a', 'f', 0xE9}, {4, 'c', 'a', 'f', 0x8E}},
        {"legacy Pascal to ANSI C", 2, 2, {4, 'c', 'a', 'f', 0x8E}, {'c', 'a', 'f', 0xE9, 0}},
        {"C to C, copied", 4, 4, {'a', 'b', 'c', 0}, {'a', 'b', 'c', 0}},
        {"C to Pascal, copied", 4, 3, {'a', 'b', 0}, {2, 'a', 'b'}},
        {"legacy Pascal to UTF-16", 1, 1, {2, 'h', 'i'}, {4, 'h', 0, 'i', 0}},
        {"UTF-16 to legacy Pascal", 0, 1, {4, 'h', 0, 'i', 0}, {2, 'h', 'i'}},
    };
    V8ZPluginContext context(1, &fHarness->Context());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        std::vector<uint8_t> target(64, 0xEE);
        parm block{};
        block.value1 = c.fMode;
        block.value2 = c.fForms;
        block.value3 = int64_t(reinterpret_cast<intptr_t>(c.fSource.data()));
        block.value4 = int64_t(reinterpret_cast<intptr_t>(target.data()));
        entreeexterne(-cbConvertText, &block);
        EXPECT_EQ(block.error, 0);
        EXPECT_EQ(std::vector<uint8_t>(target.begin(), target.begin() + std::ptrdiff_t(c.fTarget.size())), c.fTarget);
        EXPECT_EQ(target[c.fTarget.size()], 0xEE) << "nothing written past the result";
    }
    // The handle forms: legacy text to UTF-16 and back in place, the bytes
    // copied out, a new handle made; the error stays -1.
    char** handle = nouvhandle(3);
    std::memcpy(*handle, "abc", 3);
    parm block{};
    block.handle = handle;
    block.value1 = 1;
    entreeexterne(-cbConvertText, &block);
    EXPECT_EQ(block.error, -1);
    ASSERT_EQ(GetHandleSize(handle), 6);
    EXPECT_EQ(std::memcmp(*handle, "a\0b\0c\0", 6), 0);
    block.value1 = 0;
    entreeexterne(-cbConvertText, &block);
    ASSERT_EQ(GetHandleSize(handle), 3);
    char copied[8] = {};
    block.value1 = 4;
    block.value3 = int64_t(reinterpret_cast<intptr_t>(copied));
    entreeexterne(-cbConvertText, &block);
    EXPECT_EQ(testsupport::Unpacked(block.value4), 3);
    EXPECT_STREQ(copied, "abc");
    block.value1 = 5;
    block.value4 = 2;
    entreeexterne(-cbConvertText, &block);
    ASSERT_NE(testsupport::Unpacked(block.handle), nullptr);
    EXPECT_EQ(GetHandleSize(static_cast<char**>(block.handle)), 2);
    EXPECT_EQ(std::memcmp(*static_cast<char**>(block.handle), "ab", 2), 0);
    effhandle(static_cast<char**>(block.handle));
    effhandle(handle);

    // 514: the variable takes an empty value of the kind.
    ASSERT_EQ(fHarness->Run("vWas:=\"text\"\n<>vShared:=\"text\"\n"), 0);
    for (const char* name : {"\004vWas", "\011<>vShared"}) {
        SCOPED_TRACE(name + 1);
        parm kind{};
        std::memcpy(kind.name, name, size_t(name[0]) + 1);
        kind.value1 = CV_Long;
        entreeexterne(-cbSetVariableKind, &kind);
    }
    EXPECT_EQ(fHarness->Kind("vWas"), CV_Long);
    EXPECT_EQ(fHarness->Real("vWas"), 0);
    EXPECT_EQ(fHarness->Kind("<>vShared"), CV_Long);
}

// Values formatted and read back the way the language does, in both forms,
// and the table of date, time and format functions.
TEST_F(VariableCallbacks, NumbersDatesAndTimesFormattedAndRead)
{
    V8ZPluginContext context(1, &fHarness->Context());
    auto shortText = [](const parm& inBlock) {
        return std::string(reinterpret_cast<const char*>(inBlock.shortString) + 1, inBlock.shortString[0]);
    };
    parm number{};
    number.value1 = CV_Long;
    number.longValue = 1234;
    std::memcpy(number.shortString, "\0050###0", 6);
    entreeexterne(-cbFormatNumber, &number);
    EXPECT_EQ(shortText(number), "01234");
    parm date{};
    date.value1 = CV_Date;
    date.value2 = 4;
    date.dateValue[0] = 30;
    date.dateValue[1] = 12;
    date.dateValue[2] = 2026;
    entreeexterne(-cbFormatNumber, &date);
    EXPECT_EQ(testsupport::Unpacked(date.value2), 7) << "format 4 is written back as 7";
    EXPECT_GT(date.shortString[0], 0);
    // Read back: the date, a number, a time.
    parm read{};
    read.value1 = CV_Date;
    std::memcpy(read.shortString, date.shortString, sizeof date.shortString);
    entreeexterne(-cbEvaluateNumber, &read);
    EXPECT_EQ(read.dateValue[0], 30);
    EXPECT_EQ(read.dateValue[1], 12);
    EXPECT_EQ(read.dateValue[2], 2026);
    parm integer{};
    integer.value1 = CV_Long;
    std::memcpy(integer.shortString, "\00242", 3);
    entreeexterne(-cbEvaluateNumber, &integer);
    EXPECT_EQ(integer.longValue, 42);
    parm time{};
    time.value1 = CV_Time;
    std::memcpy(time.shortString, "\01001:02:03", 9);
    entreeexterne(-cbEvaluateNumber, &time);
    EXPECT_EQ(time.longValue, 3723);

    // The extended form formats into uniName2.
    auto extended = std::make_unique<parmex>();
    std::memset(extended.get(), 0, sizeof *extended);
    extended->shortBlock.value1 = CV_Long;
    extended->shortBlock.longValue = 77;
    const char* format = "000";
    for (size_t i = 0; format[i] != 0; ++i)
        extended->uniName2[i] = uint16_t(format[i]);
    entreeexterneex(cbFormatNumber, extended.get());
    EXPECT_EQ(extended->uniName2[0], '0');
    EXPECT_EQ(extended->uniName2[1], '7');
    EXPECT_EQ(extended->uniName2[2], '7');
    EXPECT_EQ(extended->uniName2[3], 0);

    // The function table: the date function of the table reads a date.
    void* functions[6] = {};
    parm table{};
    table.value1 = int64_t(reinterpret_cast<intptr_t>(functions));
    entreeexterne(-cbDateTimeFunctions, &table);
    for (void* f : functions)
        EXPECT_NE(f, nullptr);
    datum fromTable{};
    reinterpret_cast<void (*)(const unsigned char*, datum*)>(functions[0])(date.shortString, &fromTable);
    EXPECT_EQ(fromTable.year, 2026);
}

// Language symbols, the century setting, arrays resized through their cell
// and texts into and out of other character sets, never past the buffer.
TEST_F(VariableCallbacks, SymbolsCenturyArraysAndCharacterSets)
{
    V8ZPluginContext context(1, &fHarness->Context());
    for (const auto& [number, text] : std::vector<std::pair<int, std::string>>{{47, ","}, {16, "+"}, {15, ":="}}) {
        parm symbol{};
        symbol.value1 = number;
        entreeexterne(-cbLanguageSymbol, &symbol);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(symbol.name) + 1, symbol.name[0]), text) << number;
    }
    parm outside{};
    outside.value1 = 48;
    outside.name[0] = 9;
    entreeexterne(-cbLanguageSymbol, &outside);
    EXPECT_EQ(outside.name[0], 9) << "unchanged";

    parm century{};
    entreeexterne(-cbCenturyPivot, &century);
    EXPECT_GT(testsupport::Unpacked(century.value2), 0);

    // The code page tables of the dialect's converter: the Roman script
    // (the current converter's) has them; without a buffer nothing is said.
    OLDBOXData tables{};
    parm charset{};
    charset.value1 = 0;
    charset.handle = &tables;
    entreeexterne(-cbLegacyCharsetData, &charset);
    EXPECT_EQ(charset.error, 0);
    EXPECT_NE(tables.fLegacyToUnicode, nullptr);
    EXPECT_NE(tables.fUnicodeToLegacy, nullptr);
    parm noBuffer{};
    entreeexterne(-cbLegacyCharsetData, &noBuffer);
    EXPECT_EQ(noBuffer.error, 1);

    // Two legacy strings under the collation (case does not count); a
    // positive length lets the at sign of the second match any run.
    const struct {
        const char* fA;
        const char* fB;
        int64_t fLength;
        int64_t fResult;
    } comparisons[] = {
        {"abc", "ABC", 3, 0}, {"abd", "abc", 3, 1}, {"abb", "abc", -3, 2}, {"abc", "a@@", 3, 0}, {"abc", "a@@", -3, 1}};
    for (const auto& c : comparisons) {
        parm compare{};
        compare.value1 = int64_t(reinterpret_cast<intptr_t>(c.fA));
        compare.value2 = int64_t(reinterpret_cast<intptr_t>(c.fB));
        compare.value3 = c.fLength;
        entreeexterne(-cbCompareStrings, &compare);
        EXPECT_EQ(testsupport::Unpacked(compare.value1), c.fResult) << c.fA << " " << c.fB << " " << c.fLength;
        EXPECT_EQ(testsupport::Unpacked(compare.value3), c.fLength < 0 ? -c.fLength : c.fLength);
    }

    ASSERT_EQ(fHarness->Run("Declare longint array(aResized;2)\n"), 0);
    auto* array = const_cast<champvar_template<256>*>(fHarness->Cell("aResized"));
    ASSERT_NE(array, nullptr);
    parm resize{};
    resize.value1 = int64_t(reinterpret_cast<intptr_t>(array));
    resize.value2 = CV_LongArray;
    resize.value3 = 5;
    entreeexterne(-cbResizeArray, &resize);
    EXPECT_EQ(resize.error, 0);
    ASSERT_EQ(fHarness->Run("vSize:=Array length(aResized)\n"), 0);
    EXPECT_EQ(fHarness->Real("vSize"), 5);

    // A legacy "é" (0x8E) into UTF-8 (set 7): two bytes.
    const uint8_t legacy[] = {'c', 0x8E};
    uint8_t utf8[8] = {};
    parm to{};
    to.value1 = int64_t(reinterpret_cast<intptr_t>(legacy));
    to.value2 = 2;
    to.handle = utf8;
    to.longValue = sizeof utf8;
    to.wordValue = 7;
    entreeexterne(-cbConvertToCharSet, &to);
    EXPECT_EQ(to.error, 0);
    EXPECT_EQ(to.longValue, 3);
    EXPECT_EQ(std::vector<uint8_t>(utf8, utf8 + 3), (std::vector<uint8_t>{'c', 0xC3, 0xA9}));
    // Back as UTF-16 into 3 bytes: 4 do not fit, nothing is written.
    uint8_t small[3] = {0xEE, 0xEE, 0xEE};
    parm from{};
    from.value1 = int64_t(reinterpret_cast<intptr_t>(utf8));
    from.value2 = 3;
    from.value3 = 0x55543136;
    from.handle = small;
    from.longValue = sizeof small;
    from.wordValue = 7;
    entreeexterne(-cbConvertFromCharSet, &from);
    EXPECT_EQ(from.error, -1);
    EXPECT_EQ(std::vector<uint8_t>(small, small + 3), (std::vector<uint8_t>{0xEE, 0xEE, 0xEE}));
    // An "e" followed by a combining acute comes out as one "é", in UTF-16
    // and in the legacy set alike.
    const uint8_t decomposed[] = {'e', 0xCC, 0x81};
    for (const bool unicode : {true, false}) {
        uint8_t out[8] = {};
        parm composed{};
        composed.value1 = int64_t(reinterpret_cast<intptr_t>(decomposed));
        composed.value2 = sizeof decomposed;
        composed.value3 = unicode ? 0x55543136 : 0;
        composed.handle = out;
        composed.longValue = sizeof out;
        composed.wordValue = 7;
        entreeexterne(-cbConvertFromCharSet, &composed);
        EXPECT_EQ(composed.error, 0);
        if (unicode) {
            EXPECT_EQ(composed.longValue, 2);
            EXPECT_EQ(std::vector<uint8_t>(out, out + 2), (std::vector<uint8_t>{0xE9, 0x00}));
        } else {
            EXPECT_EQ(composed.longValue, 1);
            EXPECT_EQ(out[0], 0x8E);
        }
    }
}

namespace {
int sQuitRequests = 0;
}   // namespace

// The application asked to quit through its facts, and the calling
// thread's free stack measured against what the plug-in needs.
TEST_F(VariableCallbacks, QuitRequestsAndStackChecks)
{
    V8ZPluginApplicationFacts facts;
    facts.fQuitAsynchronously = [] { ++sQuitRequests; };
    plugins_SetApplicationFacts(facts);
    parm quit{};
    entreeexterne(-cbQuitApplication, &quit);
    EXPECT_EQ(sQuitRequests, 1);
    plugins_SetApplicationFacts(V8ZPluginApplicationFacts());
    entreeexterne(-cbQuitApplication, &quit);
    EXPECT_EQ(sQuitRequests, 1) << "no application: nothing to ask";

    parm enough{};
    enough.value1 = 1024;
    entreeexterne(-cbCheckStack, &enough);
    EXPECT_EQ(enough.error, 0);
    EXPECT_GT(testsupport::Unpacked(enough.value2), 1024);
    parm tooMuch{};
    tooMuch.value1 = int64_t(1) << 40;
    entreeexterne(-cbCheckStack, &tooMuch);
    EXPECT_EQ(tooMuch.error, -9996);
}

// The process and block services: the calling plug-in's id and its place
// in the list, a process that does not exist counts as ending, the page of
// a call without form, a real kept in the plug-in's own record, the block
// reset on demand.
namespace {
interp_test::Harness* sProcessHarness = nullptr;
}   // namespace

TEST_F(VariableCallbacks, ProcessAndBlockServices)
{
    // The harness's database is the application's, with the plug-ins.
    sProcessHarness = fHarness.get();
    VApplicationDatabaseHooks hooks;
    hooks.fApplicationDatabase = [] { return sProcessHarness->ApplicationDatabase(); };
    SetApplicationDatabaseHooks(hooks);
    V8ZPluginContext call(1, &fHarness->Context());
    parm id{};
    entreeexterne(-cbCurrentPluginId, &id);
    EXPECT_EQ(testsupport::Unpacked(id.value1), 12500);
    parm byId{};
    byId.value1 = 12500;
    entreeexterne(-cbPluginById, &byId);
    EXPECT_EQ(testsupport::Unpacked(byId.value2), 1);
    byId.value1 = 77;
    entreeexterne(-cbPluginById, &byId);
    EXPECT_EQ(testsupport::Unpacked(byId.value2), 0);

    parm gone{};
    gone.value1 = 9999;
    entreeexterne(-cbIsProcessDying, &gone);
    EXPECT_EQ(gone.flagA, 1);
    parm page{};
    entreeexterne(-cbCurrentFormPage, &page);
    EXPECT_EQ(testsupport::Unpacked(page.value1), 1);

    int64_t record[12] = {};
    const double kept = 12.75;
    parm store{};
    store.value1 = int64_t(reinterpret_cast<intptr_t>(record));
    std::memcpy(&store.value2, &kept, sizeof kept);
    entreeexterne(-cbSetRecordReal, &store);
    parm back{};
    back.value1 = store.value1;
    entreeexterne(-cbGetRecordReal, &back);
    double read = 0;
    std::memcpy(&read, &back.value2, sizeof read);
    EXPECT_EQ(read, kept);
    EXPECT_EQ(record[8], 0) << "only the tenth word";

    for (uint8_t clear : {0, 1}) {
        parm reset{};
        reset.flagA = clear;
        reset.value1 = reset.value4 = 5;
        reset.handle = &reset;
        entreeexterne(-cbResetBlock, &reset);
        EXPECT_EQ(testsupport::Unpacked(reset.value1), clear ? 0 : 5);
        EXPECT_EQ(reset.handle == nullptr, clear != 0);
    }

    // The plug-ins of the list described by index; one past the list
    // clears the answers.
    parmex info{};
    info.shortBlock.value1 = 1;
    entreeexterneex(-cbPluginInfo, &info);
    EXPECT_EQ(testsupport::Unpacked(info.shortBlock.value1), 12500);
    EXPECT_EQ(testsupport::Unpacked(info.shortBlock.value3), 3);
    EXPECT_NE(testsupport::Unpacked(info.shortBlock.value2), 0);
    EXPECT_NE(info.uniName[0], 0);
    parmex past{};
    past.shortBlock.value1 = 99;
    past.shortBlock.value3 = 5;
    entreeexterneex(-cbPluginInfo, &past);
    EXPECT_EQ(testsupport::Unpacked(past.shortBlock.value1), 99);
    EXPECT_EQ(testsupport::Unpacked(past.shortBlock.value3), 0);
    parm toolbar{};
    toolbar.value1 = 7;
    entreeexterne(-cbToolbarInfo, &toolbar);
    EXPECT_EQ(testsupport::Unpacked(toolbar.value1), 0) << "no tool bar here";

    // Help tips turned off for the application and on again; an event
    // record cleared.
    parm tips{};
    entreeexterne(-cbTipsEnabled, &tips);
    EXPECT_EQ(testsupport::Unpacked(tips.value1), 1);
    parm off{};
    entreeexterne(-cbEnableTips, &off);
    EXPECT_FALSE(VToolTipManager::Get().IsEnabled());
    entreeexterne(-cbTipsEnabled, &tips);
    EXPECT_EQ(testsupport::Unpacked(tips.value1), 0);
    parm on{};
    on.value1 = 1;
    entreeexterne(-cbEnableTips, &on);
    EXPECT_TRUE(VToolTipManager::Get().IsEnabled());
    EightZEventRecord event{};
    event.what = 3;
    event.message = 65;
    parm clearEvent{};
    clearEvent.handle = &event;
    clearEvent.flagA = 1;
    entreeexterne(-cbClearEvent, &clearEvent);
    EXPECT_EQ(event.what, 0);
    EXPECT_EQ(testsupport::Unpacked(event.message), 0u);
    EXPECT_EQ(clearEvent.flagA, 0);
    SetApplicationDatabaseHooks(VApplicationDatabaseHooks());
}

// The MD5 digest of a file as 32 lower-case digits and a NUL in name, read
// in blocks (a file of several blocks); an empty file has the digest of no
// data; a missing file answers -43 and leaves name as it was.
TEST_F(VariableCallbacks, FileDigests)
{
    const fs::path folder = fRoot / "digests";
    fs::create_directories(folder);
    std::string big(100000, 'a');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char('a' + i % 26);
    std::ofstream(folder / "big.bin", std::ios::binary) << big;
    std::ofstream(folder / "empty.bin", std::ios::binary);
    const struct {
        const char* fFile;
        std::string fBytes;
    } cases[] = {{"big.bin", big}, {"empty.bin", std::string()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fFile);
        const std::string path = (folder / c.fFile).string();
        parm digest{};
        digest.value1 = int64_t(reinterpret_cast<intptr_t>(path.c_str()));
        entreeexterne(-cbFileMd5, &digest);
        EXPECT_EQ(digest.error, 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(digest.name)),
                  VChecksumMD5::GetChecksumFromBytesHexa(c.fBytes.data(), c.fBytes.size()).ToStdString());
    }
    const std::string missing = (folder / "none.bin").string();
    parm none{};
    none.value1 = int64_t(reinterpret_cast<intptr_t>(missing.c_str()));
    none.name[0] = 7;
    entreeexterne(-cbFileMd5, &none);
    EXPECT_EQ(none.error, -43);
    EXPECT_EQ(none.name[0], 7);

    // The speller entry is kept and read back; the short form has no web
    // context.
    int marker = 0;
    parm set{};
    set.handle = &marker;
    entreeexterne(-cbSetSpellerEntry, &set);
    parm get{};
    entreeexterne(-cbGetSpellerEntry, &get);
    EXPECT_EQ(testsupport::Unpacked(get.handle), &marker);
    set.handle = nullptr;
    entreeexterne(-cbSetSpellerEntry, &set);
    // The window services of the short form act on the null window.
    for (int selector : {cbShowWindow, cbHideWindow, cbSetWindowSize}) {
        parm window{};
        entreeexterne(-selector, &window);
        EXPECT_EQ(window.error, 0) << selector;
    }
    parm focus{};
    focus.flagA = 1;
    entreeexterne(-cbWindowFocusState, &focus);
    EXPECT_EQ(focus.error, -1);
    EXPECT_EQ(focus.flagA, 0);
    parm web{};
    web.name[0] = 3;
    web.value1 = 9;
    entreeexterne(-cbWebContext, &web);
    EXPECT_EQ(web.name[0], 0);
    EXPECT_EQ(testsupport::Unpacked(web.value1), 0);
}

// A picture a plug-in writes into a variable becomes the variable's; read
// back through the extended entry it is the variable's own picture, which
// the picture services measure and encode, which the plug-in cannot delete,
// and which is refused once the variable no longer holds it.
TEST_F(VariableCallbacks, PicturesOfVariablesServeThePictureServices)
{
    VImageGraphicContext image(3, 2);
    image.SetFillColor(VColor(0, 0, 255));
    image.FillRect(VRect{0, 0, 3, 2});
    std::vector<uint8_t> png;
    ASSERT_TRUE(image.GetPNGBytes(png));
    const std::string in = (fRoot / "in.png").string(), out = (fRoot / "out.png").string();
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

    auto call = [&](const std::string& inName, const std::string& inPath, int inOperation) {
        EXPECT_EQ(fHarness->Run("vAnswer:=CT_VarPicture(\"" + inName + "\";\"" + inPath + "\";" +
                                std::to_string(inOperation) + ")\n"),
                  0);
        return int(fHarness->Real("vAnswer"));
    };
    ASSERT_EQ(call("vPic", in, 1), 0);
    ASSERT_EQ(fHarness->Kind("vPic"), CV_Picture);
    const void* own = cv_Get<const void*>(*fHarness->Cell("vPic"), kCVOffPayload);
    EXPECT_EQ(FindPluginPicture(own), nullptr) << "the variable's now, not the plug-in's";

    const struct {
        const char* fStep;
        std::string fName;
        std::string fPath;
        int fOperation;
        int fAnswer;
    } steps[] = {
        {"read and measured", "vPic", "", 2, 302},
        {"encoded into a file", "", out, 5, 0},
        {"deletion refused", "", "", 4, -1},
        {"still measured", "", "", 3, 302},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.fStep);
        EXPECT_EQ(call(s.fName, s.fPath, s.fOperation), s.fAnswer);
    }
    EXPECT_EQ(fHarness->Kind("vPic"), CV_Picture);
    std::ifstream written(out, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
    VRefPtr<VPictureData> data;
    ASSERT_EQ(VPictureData::Create(bytes.data(), bytes.size(), VString("image/png"), data), VE_OK);
    EXPECT_EQ(data->GetWidth(), 3);
    EXPECT_EQ(data->GetHeight(), 2);

    // Read again, then the variable cleared: the pointer the plug-in kept is
    // refused instead of followed.
    ASSERT_EQ(call("vPic", "", 2), 302);
    ASSERT_EQ(fHarness->Run("Clear variable(vPic)\n"), 0);
    EXPECT_EQ(call("", "", 3), -1);
    EXPECT_EQ(call("", "", 4), -1);
}
