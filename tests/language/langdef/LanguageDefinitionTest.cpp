// The language definition: reading the prototype file, the command table by
// number and by name, themes, keywords, the undefined slot, the jump tables
// and their substitutes (no implementation, not thread-safe, headless), the
// product's own prototype and string files, and reading failures.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "LanguageTestSupport.h"
#include "language/definition/V8ZMemberFunction.h"
#include "values/Conversions.h"

using namespace ovak;
using namespace langdef_test;

namespace {

const char* const kFixturePrototypes =
    "R <== Alpha : 2 : L\n"   // 1
    "\n"                      // 2 undefined
    "Beta : 1 : a\n"          // 3
    "@ : 1 : L\n"             // 4 defined without a name
    "@ : 1\n"                 // 5 undefined
    "Gamma : 9 : L\n"         // 6 theme beyond the theme names
    "_Hidden : 1 : L\n"       // 7 hidden by its name
    "aardvark : 1 : L ; a\n";  // 8

FakeLocalization* MakeFixtureLocalization()
{
    auto* manager = new FakeLocalization();
    manager->fLists[4] = {VString("Zeta theme"), VString("Alpha theme"), VString("Empty theme")};
    for (const char* keyword : VLegacyLanguage::kEnglishKeywords)
        manager->fLists[34].push_back(VString(keyword));
    return manager;
}

class LanguageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        fManager = MakeFixtureLocalization();
        HostRecorder::Install(MakeResourcesFolder("fixture", kFixturePrototypes), fManager);
        ASSERT_TRUE(fLanguage.Init(fManager, true));
        TakeErrors();
    }
    void TearDown() override
    {
        TakeErrors();
        HostRecorder::Install("", nullptr);
        fManager->Release();
    }

    std::string Name(int inNumber)
    {
        VString name;
        fLanguage.GetCommandName(inNumber, name);
        return name.ToStdString();
    }

    FakeLocalization* fManager = nullptr;
    VLegacyLanguage fLanguage;
};

int gCalls = 0;
void CountingHandler(runtime8zLink*) { ++gCalls; }

}  // namespace

TEST_F(LanguageFixture, AnswersNamesFlagsAndPrototypesByNumberAndNumbersByName)
{
    EXPECT_EQ(Name(1), "Alpha");
    EXPECT_EQ(Name(8), "aardvark");
    EXPECT_EQ(Name(0), "");
    EXPECT_EQ(Name(100000), "");
    EXPECT_EQ(fLanguage.FindCommandByName(VString("Alpha")), 1);
    EXPECT_EQ(fLanguage.FindCommandByName(VString("ALPHA")), 1);   // diacritics and case off
    EXPECT_EQ(fLanguage.FindCommandByName(VString("Gam@")), 6);
    EXPECT_EQ(fLanguage.FindCommandByName(VString("Nothing")), 0);

    // The registration table's flags: 1-4 thread-safe, 6 not.
    EXPECT_TRUE(fLanguage.IsCommandThreadSafe(1));
    EXPECT_FALSE(fLanguage.IsCommandThreadSafe(6));
    EXPECT_FALSE(fLanguage.IsCommandThreadSafe(0));

    const uint8_t* synt = static_cast<const uint8_t*>(fLanguage.GetCommandPrototype(8));
    int16_t count;
    std::memcpy(&count, synt, 2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(synt[4], 1);    // L
    EXPECT_EQ(synt[16], 3);   // a
    // The GRAM result of Alpha is a real.
    int16_t result;
    std::memcpy(&result, static_cast<const uint8_t*>(fLanguage.GetCommand(1)->fGrammar.GetDataPtr()) + 2, 2);
    EXPECT_EQ(result, 3);

    // A line named with '@' but with descriptors is defined and nameless.
    V8ZLanguageCommand* nameless = fLanguage.GetCommand(4);
    EXPECT_NE(nameless, V8ZLanguageCommand::GetUndefined());
    EXPECT_TRUE(nameless->fName.IsEmpty());
    EXPECT_TRUE(nameless->IsHidden());
}

TEST_F(LanguageFixture, SlotsWithoutDefinitionShareTheUndefinedCommand)
{
    for (int number : {2, 5}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(fLanguage.GetCommand(number), V8ZLanguageCommand::GetUndefined());
        EXPECT_EQ(Name(number), "");
        EXPECT_FALSE(fLanguage.IsCommandThreadSafe(number));
        const uint8_t* synt = static_cast<const uint8_t*>(fLanguage.GetCommandPrototype(number));
        EXPECT_EQ(std::vector<uint8_t>(synt, synt + 16), std::vector<uint8_t>(16, 0));
        fLanguage.DeclareCommand(number, &CountingHandler, 2);   // changes nothing
        EXPECT_EQ(V8ZLanguageCommand::GetUndefined()->fHandler, nullptr);
        EXPECT_EQ(V8ZLanguageCommand::GetUndefined()->fFlags, uint32_t(kCommandFlag_Undefined));
    }
    fLanguage.BuildJumpTables();
    const V8ZCommandHandler* cooperative = nullptr;
    const V8ZCommandHandler* preemptive = nullptr;
    unsigned long n1 = 0, n2 = 0;
    fLanguage.GetJumpTable(false, &cooperative, &n1);
    fLanguage.GetJumpTable(true, &preemptive, &n2);
    EXPECT_EQ(cooperative[1], &VLegacyLanguage::KitchenSink);
    EXPECT_EQ(preemptive[1], &VLegacyLanguage::KitchenSink);
    // Private commands grew the table beyond the file; the gap is undefined.
    EXPECT_EQ(n1, 1699u);
    EXPECT_EQ(n2, 1699u);
    EXPECT_EQ(fLanguage.GetCommand(900), V8ZLanguageCommand::GetUndefined());
}

TEST_F(LanguageFixture, PrivateCommandsAreFoundByNameButNeverOffered)
{
    EXPECT_EQ(fLanguage.FindCommandByName(VString("_8Z Run Tests")), 968);
    EXPECT_EQ(fLanguage.FindCommandByName(VString("_8Z THROW ERROR")), 1520);
    EXPECT_TRUE(fLanguage.GetCommand(1496)->IsHidden());
    EXPECT_TRUE(fLanguage.IsCommandThreadSafe(1496));
    EXPECT_FALSE(fLanguage.IsCommandThreadSafe(1338));

    std::vector<VString> all;
    const UniChar everything[] = {u'@'};
    fLanguage.FindAllCommand(everything, 1, false, all, true, false, 0);
    std::set<std::string> names;
    for (const VString& name : all)
        names.insert(name.ToStdString());
    EXPECT_EQ(names, (std::set<std::string>{"Alpha", "Beta", "Gamma", "aardvark"}));

    // Without "all" at most three names; with parentheses for parameters.
    std::vector<VString> few;
    fLanguage.FindAllCommand(everything, 1, false, few, false, true, 0);
    ASSERT_EQ(few.size(), 3u);
    EXPECT_EQ(few[0].ToStdString(), "Alpha()");
    // Thread safety filter: of the offered names only Gamma (6) has a row
    // without the thread-safe flag.
    std::vector<VString> unsafe;
    fLanguage.FindAllCommand(everything, 1, false, unsafe, true, false, 2);
    ASSERT_EQ(unsafe.size(), 1u);
    EXPECT_EQ(unsafe[0].ToStdString(), "Gamma");
    // Inside an SQL block only command 949 is offered: none in this file.
    std::vector<VString> sql;
    fLanguage.FindAllCommand(everything, 1, true, sql, true, false, 0);
    EXPECT_TRUE(sql.empty());
}

TEST_F(LanguageFixture, ThemesSortByNameWithTheNoThemeGroupLast)
{
    ASSERT_EQ(fLanguage.GetThemaCount(), 3);   // the empty theme is gone
    std::vector<std::string> order;
    for (int n = 1; n <= 3; ++n) {
        VString name;
        fLanguage.GetNthThemaName(n, name);
        order.push_back(name.ToStdString());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha theme", "Zeta theme", VLegacyLanguage::kNoThemeName}));
    std::vector<int> commands;
    fLanguage.GetNthThemaCommands(2, commands);
    EXPECT_EQ(commands, (std::vector<int>{8, 3}));   // aardvark before Beta; hidden ones left out
    fLanguage.GetNthThemaCommands(3, commands);
    EXPECT_EQ(commands, (std::vector<int>{6}));
    fLanguage.GetNthThemaCommands(4, commands);
    EXPECT_TRUE(commands.empty());
    VString name;
    fLanguage.GetThemaNameByID(1, name);
    EXPECT_EQ(name.ToStdString(), "Zeta theme");
}

TEST_F(LanguageFixture, KeywordsAndMemberFunctions)
{
    unsigned char kind = 0;
    EXPECT_TRUE(fLanguage.FindKeyword(VString("End for each"), &kind));
    EXPECT_EQ(kind, 47);
    EXPECT_FALSE(fLanguage.FindKeyword(VString("Otherwise"), &kind));
    EXPECT_EQ(fLanguage.GetKeyword(16).ToStdString(), "If");
    EXPECT_EQ(fLanguage.GetKeyword(23).ToStdString(), "*/");
    EXPECT_EQ(fLanguage.GetKeyword(99).ToStdString(), "");
    std::vector<VString> opening;
    const UniChar any[] = {u'@'};
    fLanguage.FindAllKeywords(any, 1, opening, true);
    EXPECT_EQ(opening.size(), 8u);

    const V8ZMemberFunction* orderBy = fLanguage.GetArrayMemberFunction(VString("orderBy"));
    const V8ZMemberFunction* orderByMethod = fLanguage.GetArrayMemberFunction(VString("orderByMethod"));
    ASSERT_NE(orderBy, nullptr);
    ASSERT_NE(orderByMethod, nullptr);
    EXPECT_NE(orderBy, orderByMethod);
    EXPECT_EQ(fLanguage.GetArrayMemberFunction(VString("orderby")), nullptr);   // exact names
    int16_t count;
    std::memcpy(&count, fLanguage.GetArrayMemberFunction(VString("push"))->GetSyntax().GetDataPtr(), 2);
    EXPECT_EQ(count, 2);
}

TEST_F(LanguageFixture, JumpTablesDispatchAndRefuseUnsafeCommandsInPreemptiveProcesses)
{
    fLanguage.DeclareCommand(6, &CountingHandler, 0);   // not thread-safe
    fLanguage.DeclareCommand(3, &CountingHandler, 0);   // thread-safe by its row
    fLanguage.BuildJumpTables();
    const V8ZCommandHandler* cooperative = nullptr;
    const V8ZCommandHandler* preemptive = nullptr;
    fLanguage.GetJumpTable(false, &cooperative, nullptr);
    fLanguage.GetJumpTable(true, &preemptive, nullptr);

    gCalls = 0;
    runtime8zLink link;
    link.fCommandNumber = 6;
    cooperative[5](&link);
    EXPECT_EQ(gCalls, 1);
    preemptive[5](&link);
    EXPECT_EQ(gCalls, 1);
    EXPECT_EQ(TakeErrors(), std::vector<VError>{VLanguage_SyntaxErrorCode(-10530)});
    link.fCommandNumber = 3;
    preemptive[2](&link);
    EXPECT_EQ(gCalls, 2);

    // A registered command whose handler is not written yet, and a slot
    // without definition, both raise the error of a missing implementation.
    link.fCommandNumber = 1;
    cooperative[0](&link);
    cooperative[1](&link);
    EXPECT_EQ(TakeErrors(), (std::vector<VError>{VLanguage_SyntaxErrorCode(33), VLanguage_SyntaxErrorCode(33)}));
}

TEST_F(LanguageFixture, EveryChangeOfItsCommandsGivesAGenerationNoLanguageHadBefore)
{
    // Callers that checked a prototype under a generation trust it while
    // the language keeps that generation: every change of a command, its
    // prototype or the jump tables moves it to one never seen, reading
    // leaves it, and another language never has it.
    std::set<uint64_t> seen{fLanguage.GetGeneration()};
    auto moved = [&] { return seen.insert(fLanguage.GetGeneration()).second; };
    (void)fLanguage.GetCommandPrototype(3);
    (void)fLanguage.GetCooperativeHandler(3);
    EXPECT_FALSE(moved());
    fLanguage.DeclareCommand(3, &CountingHandler, 0);
    EXPECT_TRUE(moved());
    fLanguage.BuildJumpTables();
    EXPECT_TRUE(moved());
    EXPECT_EQ(fLanguage.GetCooperativeHandler(3), &CountingHandler);
    EXPECT_EQ(fLanguage.GetCooperativeHandler(2), &VLegacyLanguage::KitchenSink);
    EXPECT_EQ(fLanguage.GetCooperativeHandler(0), nullptr);
    EXPECT_EQ(fLanguage.GetCooperativeHandler(100000), nullptr);
    fLanguage.DeclarePrivateCommand(1700, VString("Probe : 1 : L"), &CountingHandler, 0);
    EXPECT_TRUE(moved());
    fLanguage.LoadCommandPrototypesFromText("Alpha : 2 : L ; L\n", nullptr);
    EXPECT_TRUE(moved());
    VLegacyLanguage other;
    EXPECT_EQ(seen.count(other.GetGeneration()), 0u);
}

TEST(LanguageDefinition, ProductFilesAgreeWithTheRegistrationTables)
{
    FakeLocalization* manager = new FakeLocalization();
    ASSERT_TRUE(manager->LoadXLIFF(kAppResources + "/en.lproj/language.xlf"));
    HostRecorder::Install(kAppResources, manager);
    VLegacyLanguage language;
    ASSERT_TRUE(language.Init(manager, true));

    std::set<int> registered;
    for (const VCommandRow& row : GetCoreCommandRows())
        for (int n = row.fFirst; n <= row.fLast; ++n)
            registered.insert(n);
    std::set<int> privates = {GetCoreRuntimePrivateCommandOfCoreTable().fNumber};
    for (const VPrivateCommandRow& row : GetPrivateCommandRows())
        privates.insert(row.fNumber);
    for (int n : registered)
        EXPECT_TRUE(privates.count(n) == 0) << n;   // the two kinds of numbers are disjoint

    std::set<std::string> names;
    for (int n = 1; n <= language.GetCommandCount(); ++n) {
        V8ZLanguageCommand* command = language.GetCommand(n);
        bool defined = (command->fFlags & kCommandFlag_Undefined) == 0;
        EXPECT_EQ(defined, registered.count(n) + privates.count(n) > 0) << n;
        if (!defined || privates.count(n))
            continue;
        ASSERT_FALSE(command->fName.IsEmpty()) << n;
        EXPECT_TRUE(names.insert(command->fName.ToStdString()).second) << "two commands named " << command->fName.ToStdString();
        EXPECT_GE(command->fTheme, 1u) << n;
        EXPECT_LE(command->fTheme, 28u) << n;
        // The localized names by number are the file's names.
        VString localized;
        EXPECT_TRUE(manager->LocalizeStrSharpCode(8, n, localized));
        EXPECT_EQ(localized.ToStdString(), command->fName.ToStdString()) << n;
    }
    EXPECT_EQ(language.GetSQLBlockOpeningName().ToStdString(), "Open sql block");
    EXPECT_EQ(language.GetSQLBlockClosingName().ToStdString(), "Close sql block");
    EXPECT_EQ(language.FindCommandByName(VString("True")), 214);
    EXPECT_EQ(language.FindCommandByName(VString("False")), 215);
    EXPECT_EQ(language.GetCommand(41)->fFlags, 26u);
    EXPECT_EQ(language.GetCommand(40)->fFlags, 8u);

    // Help texts by "cmd" and the number; the leading name is this
    // definition's own in the English definition.
    VString help;
    language.GetCommandPrototypeHelp(163, help);
    EXPECT_EQ(help.ToStdString().rfind("Ask text(", 0), 0u) << help.ToStdString();

    // The smart constants file loads and answers by command and position.
    ASSERT_NE(language.GetSmartConstants(), nullptr);
    EXPECT_TRUE(language.GetSmartConstants()->HasRule(252, 1, 0, 0));
    HostRecorder::Install("", nullptr);
    manager->Release();
}

TEST(LanguageDefinition, HeadlessInterceptionLogsAndSetsOKAsFlagged)
{
    FakeLocalization* manager = new FakeLocalization();
    ASSERT_TRUE(manager->LoadXLIFF(kAppResources + "/en.lproj/language.xlf"));
    HostRecorder::Install(kAppResources, manager, true);
    // The substitutes read names from the shared definition.
    ASSERT_TRUE(VLegacyLanguage::sInstance.Init(manager, true));
    const V8ZCommandHandler* cooperative = nullptr;
    const V8ZCommandHandler* preemptive = nullptr;
    VLegacyLanguage::sInstance.GetJumpTable(false, &cooperative, nullptr);
    VLegacyLanguage::sInstance.GetJumpTable(true, &preemptive, nullptr);

    EXPECT_EQ(cooperative[40], &VLegacyLanguage::KitchenSink_noHeadLess_noOK);   // 41: flags 8 and 16
    EXPECT_EQ(cooperative[39], &VLegacyLanguage::KitchenSink_noHeadLess);        // 40: flag 8
    EXPECT_EQ(preemptive[39], &VLegacyLanguage::KitchenSink_unsafe);             // 40 is not thread-safe
    EXPECT_EQ(preemptive[161], &VLegacyLanguage::KitchenSink_noHeadLess);        // 162: thread-safe, flag 8

    champvar_template<256> text = {};
    ASSERT_EQ(VStringToCV(VString("Disk full"), &text), 0);
    champvar_template<256>* parameters[] = {&text};
    runtime8zLink link;
    link.fParameters = parameters;
    link.fParameterCount = 1;
    link.fCommandNumber = 41;
    cooperative[40](&link);
    link.fCommandNumber = 40;
    cooperative[39](&link);
    EXPECT_EQ(HostRecorder::sLogged, (std::vector<std::string>{"Show alert: Disk full", "Open dialog"}));
    EXPECT_EQ(HostRecorder::sOKWrites, std::vector<bool>{false});   // only the flag-8 command
    TakeErrors();
    effcv(&text);
    HostRecorder::Install("", nullptr);
    manager->Release();
}

TEST(LanguageDefinition, ReadingFailuresAreReported)
{
    FakeLocalization* manager = MakeFixtureLocalization();

    // No resources folder: no commands, no jump tables, no SQL names.
    HostRecorder::Install("", manager);
    {
        VLegacyLanguage language;
        EXPECT_FALSE(language.Init(manager, true));
        EXPECT_EQ(language.GetCommandCount(), 0);
        unsigned long count = 99;
        language.GetJumpTable(false, nullptr, &count);
        EXPECT_EQ(count, 0u);
        EXPECT_TRUE(language.GetSQLBlockClosingName().IsEmpty());
    }
    // A folder without the prototype file.
    std::string folder = MakeResourcesFolder("nofile", "");
    std::filesystem::remove(folder + "/gram.8zsyntax");
    HostRecorder::Install(folder, manager);
    {
        VLegacyLanguage language;
        EXPECT_FALSE(language.Init(manager, true));
    }
    // Missing theme names fail before the file is read.
    FakeLocalization* noThemes = MakeFixtureLocalization();
    noThemes->fLists.erase(4);
    HostRecorder::Install(MakeResourcesFolder("themes", kFixturePrototypes), noThemes);
    {
        VLegacyLanguage language;
        EXPECT_FALSE(language.Init(noThemes, true));
        EXPECT_EQ(language.GetCommandCount(), 0);
    }
    // Keywords that cannot be read: false, but the table is complete.
    FakeLocalization* noKeywords = MakeFixtureLocalization();
    noKeywords->fLists[34].resize(15);
    HostRecorder::Install(MakeResourcesFolder("keywords", kFixturePrototypes), noKeywords);
    {
        VLegacyLanguage language;
        EXPECT_FALSE(language.Init(noKeywords, true));
        EXPECT_GT(language.GetCommandCount(), 0);
        unsigned char kind;
        EXPECT_FALSE(language.FindKeyword(VString("If"), &kind));
    }
    noThemes->Release();
    noKeywords->Release();

    // Every line ending counts, malformed lines compile to what they make,
    // and a file shorter than 949 lines leaves the SQL block names empty.
    HostRecorder::Install(MakeResourcesFolder("endings", "A : 1 : L\r\nB : 1 : L\rC : 1 : L\n\n  D : 1 : (((( \n"
                                                         "E : 1 : L ? ; ) } |\nF : : : : :"),
                          manager);
    {
        VLegacyLanguage language;
        EXPECT_TRUE(language.Init(manager, true));
        std::vector<std::string> names;
        for (int n = 1; n <= 7; ++n) {
            VString name;
            language.GetCommandName(n, name);
            names.push_back(name.ToStdString());
        }
        EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "", "D", "E", "F"}));
        EXPECT_TRUE(language.GetSQLBlockOpeningName().IsEmpty());
        EXPECT_TRUE(language.GetSQLBlockClosingName().IsEmpty());
    }
    HostRecorder::Install("", nullptr);
    manager->Release();
}

TEST(LanguageDefinition, LocalizedNamesReplaceFileNamesUnlessEnglish)
{
    FakeLocalization* manager = MakeFixtureLocalization();
    manager->fLists[8] = {VString("Alpha localisée"), VString("Unused"), VString("")};
    manager->fDialect = 1036;
    HostRecorder::Install(MakeResourcesFolder("localized", kFixturePrototypes), manager);
    VLegacyLanguage localized;
    ASSERT_TRUE(localized.Init(manager, false));
    VString name;
    localized.GetCommandName(1, name);
    EXPECT_EQ(name.ToStdString(), "Alpha localisée");
    localized.GetCommandName(3, name);   // an empty localized name keeps the file's
    EXPECT_EQ(name.ToStdString(), "Beta");
    EXPECT_EQ(localized.GetCommand(2), V8ZLanguageCommand::GetUndefined());
    EXPECT_EQ(localized.GetLanguageDialect(), 1036u);

    VLegacyLanguage english;
    ASSERT_TRUE(english.Init(manager, true));
    english.GetCommandName(1, name);
    EXPECT_EQ(name.ToStdString(), "Alpha");
    EXPECT_EQ(english.GetLanguageDialect(), 1033u);
    HostRecorder::Install("", nullptr);
    manager->Release();
}
