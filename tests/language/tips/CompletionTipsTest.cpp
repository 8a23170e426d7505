// Completion tips: tip and array objects (order, equality, references),
// tips by prefix for commands, keywords, plug-in commands and constants,
// smart constants of a command parameter, and command descriptions and
// prototypes. The language is read from a small prototype file and smart
// constants file of the test; the database is a fake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "database/dbdefinition.h"
#include "language/definition/V8ZConstantsManager.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/definition/VSmartConstants.h"
#include "language/tips/VCompletionTips.h"
#include "language/tokenizer/VCommandFilter.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/VXliffLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"
#include "../support/FakeMethodSource.h"
#include "project/V8ZProject.h"
#include "methods/V8ZRepository.h"
#include "values/context/VMethodInfo.h"
#include "methods/VMethodList_json.h"
#include "language/definition/V8ZPluginList.h"

using namespace ovak;

namespace {

// Set by Language() before the hosts are installed. The callback that returns the resources folder
// reads it at the time of the call, which is why it is a global.
std::string gResources;

// Command numbers of the test's prototype file.
const std::map<int, const char*> kPrototypes = {
    {1, "Alpha one : 1 : E"},
    {2, "Alpha two : 1"},
    {3, "Alpha three : 1 : E ; L"},
    {4, "Alpha four : 1"},
    {10, "Beta : 1 : E ; L"},
    {11, "Gamma : 1 : F' ; L"},
    {12, "Delta : 1 : L"},
    {13, "Epsilon : 1 : *' ; L"},
    {388, "L <== Code result : 1 : E"},
    {1606, "o <== Some object : 1"},
};

// The topic is a command number of kPrototypes, and a theme is a key of kGroups. Positions count
// from 1, with 0 for the command's result. Beta, command 10, thus proposes the three modes of
// group 1 for its second parameter, and Delta proposes table names instead of a theme.
const char* kSmartConstants =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<smartconstants>\n"
    "  <command topic=\"10\"><param position=\"2\" theme=\"1\"/></command>\n"
    "  <command topic=\"11\"><param position=\"2\" theme=\"2\"/></command>\n"
    "  <command topic=\"13\"><param position=\"2\" theme=\"4\"/></command>\n"
    "  <command topic=\"12\"><param position=\"1\" type=\"table\"/></command>\n"
    "  <command topic=\"388\"><param position=\"0\" theme=\"3\"/></command>\n"
    "</smartconstants>\n";

// The names are not in alphabetical order on purpose of no test but matter to it: the expected
// tips come out sorted, so group 1 is seen as blue, green, red.
const std::map<int, std::vector<std::string>> kGroups = {
    {1, {"Red mode", "Green mode", "Blue mode"}},
    {2, {"Table mode"}},
    {3, {"Code one", "Code two"}},
    {4, {"Star mode"}},
};

class Localization : public V8ZLocalizationManager {
public:
    // Knows one list, number 4, and fills it with 60 equal entries. For other lists the output is
    // emptied and the result is false.
    bool LocalizeGroupOfStringsWithAStrSharpID(int inList, std::vector<VString>& outStrings) const override
    {
        outStrings.clear();
        if (inList == 4)
            for (int i = 1; i <= 60; ++i)
                outStrings.push_back(VString("Theme"));
        return !outStrings.empty();
    }
    // String indexes count from 1 and the keyword array from 0, hence the subtraction. Index 0 and
    // those past the last keyword are refused before the array is touched.
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        if (inList != 34 || inIndex < 1 || inIndex > VLegacyLanguage::kKeywordCount)
            return false;
        outText = VLegacyLanguage::kEnglishKeywords[inIndex - 1];
        return true;
    }
    // Has texts for command 3 alone. A failed lookup is needed as well, to see what is shown for a
    // command without a description.
    bool LocalizeStringWithKey(const VString& inKey, VString& outText) const override
    {
        if (inKey.EqualToStringRaw(VString(":xliff:desc3"))) {
            outText = VString("Adds a line");
            return true;
        }
        if (inKey.EqualToStringRaw(VString("cmd3"))) {
            outText = VString("Alpha three ( expression ; number )");
            return true;
        }
        return false;
    }
};
// One object serves both as the language host's localization and as the application's. It has
// static storage, so the pointers handed out stay valid during the tests.
Localization sLocalization;

// "Alpha constant", "Beta constant" and "Alpha value" in one named group.
struct FakeConstants : V8ZConstantsManager {
    // Numbers the constants from 1 through the increment before use. The group is filled before it
    // is added to the list, and the list is registered last, when it is complete.
    FakeConstants()
    {
        VRefPtr<V8ZConstantList> list = AdoptRef(new V8ZConstantList);
        auto* group = new V8ZConstantGroup;
        int16_t index = 0;
        for (const char* name : {"Alpha constant", "Beta constant", "Alpha value"})
            (void)list->_AddOneConstant(*group, 15000, ++index, VString(name), VString("1"), false);
        list->_AddGroup(group, VString("Tips"), 15000);
        Register(list.Get());
    }
};

// Two commands of one plug-in. Commands are numbered from 1, with 0 for not found, while the
// plug-in itself has index 0.
class FakePlugins : public V8ZPluginList {
public:
    std::vector<std::string> fNames = {"Ext alpha", "Ext beta"};
    int FindPluginCommandByName(const VString& inName) const override
    {
        for (size_t i = 0; i < fNames.size(); ++i)
            if (VString(fNames[i].c_str()).EqualToString(inName, false))
                return int(i) + 1;
        return 0;
    }
    // Clears the name for a number out of range, so a caller does not go on with the text of the
    // previous command.
    void GetPluginCommandName(int inCommand, VString& outName) const override
    {
        outName = inCommand >= 1 && inCommand <= int(fNames.size()) ? VString(fNames[size_t(inCommand - 1)].c_str())
                                                                     : VString();
    }
    int GetPluginCommandCount() const override { return int(fNames.size()); }
    int GetPluginCount() const override { return 1; }
    const V8ZPluginInfo* GetPlugin(int inIndex) const override { return inIndex == 0 ? &fInfo : nullptr; }
    V8ZPluginInfo fInfo{12001, 0, 2};
};

// Its visibility is fixed: the flag that asks to ignore the invisible attribute has no effect
// here, unlike in FakeMethodInfo.
class FakeMethod : public VMethodInfo {
public:
    FakeMethod(const char* inName, bool inVisible) : fName(inName), fVisible(inVisible) {}
    void GetName(VString& outName) const override { outName = fName; }
    bool IsVisible(bool) const override { return fVisible; }
    bool Is8ZActionAllowed() const override { return false; }
    VString fName;
    bool fVisible;
};

class FakeDatabase : public V8ZDatabase {
public:
    // Compares whole names and not prefixes, so \"Compute totals\" is found and \"Comp\" is not.
    // The caller receives a new object for each hit.
    VMethodInfo* RetainRunnableMethodInfo(const VString& inName) const override
    {
        for (const auto& [name, visible] : {std::pair{"Compute totals", true}, std::pair{"Secret", false}})
            if (VString(name).EqualToString(inName, false))
                return new FakeMethod(name, visible);
        return nullptr;
    }
    const V8ZPluginList* GetPluginList() const override { return &fPlugins; }
    const V8ZConstantsManager* GetConstantsManager() const override { return &fConstants; }
    FakePlugins fPlugins;
    FakeConstants fConstants;
};
// Created by the first call of Language() and null until then. It is not deleted, since the
// installed hosts go on referring to it.
FakeDatabase* sDatabase = nullptr;
V8ZDatabase* gOpenDatabase = nullptr;   // the database the searches see

// Builds the language and installs all the hosts on the first call; later calls return the same
// object. Tests that use the fake database or the searches must have gone through it first,
// because the tokenizer's database hook is set here too.
VLegacyLanguage* Language()
{
    static VLegacyLanguage* sLanguage = [] {
        // The process number keeps test runs that go on at the same time out of each other's
        // folder.
        gResources = (std::filesystem::temp_directory_path() / ("tips-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(gResources);
        {
            // Both output files live in this inner block, so they are closed and completely
            // written before Init reads them.
            std::ofstream gram(gResources + "/gram.8zsyntax");
            for (int n = 1; n <= 1606; ++n) {
                auto it = kPrototypes.find(n);
                gram << (it != kPrototypes.end() ? it->second : "") << "\n";
            }
            std::ofstream smart(gResources + "/smart constants.xml");
            smart << kSmartConstants;
        }
        VLanguageHost host;
        host.fGetResourcesFolder = [](VFilePath& outPath) {
            outPath = VFilePath(VString((gResources + "/").c_str()));
            return true;
        };
        host.fGetApplicationLocalizationManager = [] { return static_cast<ILanguageLocalization*>(&sLocalization); };
        VLanguage_SetHost(host);

        VSmartConstantsHost constantsHost;
        // Gives each constant as a pair of its group and its number from 1. The name callback
        // below takes the same pair and turns it back into an index from 0.
        constantsHost.fGetGroupConstants = [](V8ZDatabase_application*, int32_t inGroup,
                                              std::vector<std::pair<int32_t, int32_t>>& outEntries) {
            auto it = kGroups.find(inGroup);
            if (it == kGroups.end())
                return false;
            for (size_t i = 0; i < it->second.size(); ++i)
                outEntries.emplace_back(inGroup, int32_t(i + 1));
            return true;
        };
        constantsHost.fGetConstantName = [](V8ZDatabase_application*, int32_t inGroup, int32_t inConstant,
                                            VString& outName) {
            auto it = kGroups.find(inGroup);
            if (it == kGroups.end() || inConstant < 1 || size_t(inConstant) > it->second.size())
                return false;
            outName = VString(it->second[size_t(inConstant - 1)].c_str());
            return true;
        };
        constantsHost.fGetTableNames = [](V8ZDatabase_application*, std::vector<VString>& outNames) {
            outNames = {VString("[Employees]"), VString("[Invoices]")};
        };
        VSmartConstants_SetHost(constantsHost);

        // Has to exist before the tokenizer host is installed, as searches reach the database
        // through that host.
        sDatabase = new FakeDatabase();
        gOpenDatabase = sDatabase;
        VTokenizerHost tokenizerHost;
        // Reads the global on each call and does not keep its value, so a test can put another
        // database in its place and set it back later.
        tokenizerHost.fGetApplicationDatabase = [] { return gOpenDatabase; };
        VTokenizer_SetHost(tokenizerHost);
        SetApplicationLocalizationManager(&sLocalization);

        auto* language = new VLegacyLanguage();
        // The failure is recorded but does not stop the set-up, so the test that asked for the
        // language still receives a pointer.
        if (!language->Init(&sLocalization, true))
            ADD_FAILURE() << "the language definition did not load";
        // With the error code a failed removal is ignored, where the other form would throw out of
        // the set-up.
        std::error_code ec;
        // The folder is gone after the first call, so both files have to be read by then.
        std::filesystem::remove_all(gResources, ec);
        return language;
    }();
    return sLanguage;
}

// Converts through VString and passes the length along, so the text does not depend on a
// terminator.
BGString BG(const char* inText)
{
    VString text(inText);
    BGString result;
    result.FromUniBlock(text.GetCPointer(), int(text.GetLength()));
    return result;
}

// Plain copy of what a tip shows and inserts. The defaulted comparison lets a whole list be
// checked in one expectation.
struct Tip {
    int style;
    std::string display;
    std::string content;
    bool operator==(const Tip&) const = default;
};

// Lets a failed comparison print the tips readably instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Tip& inTip)
{
    return out << "{" << inTip.style << ", \"" << inTip.display << "\", \"" << inTip.content << "\"}";
}

// Copies the texts, so the array may be released afterwards. A null array and an empty one both
// give an empty list; FindTips reports the difference separately.
std::vector<Tip> Tips(CTipInfoArray* inArray)
{
    std::vector<Tip> tips;
    if (inArray == nullptr)
        return tips;
    for (int i = 0; i < inArray->GetCount(); ++i) {
        VString display, content;
        (*inArray)[i]->GetDisplayText(display);
        (*inArray)[i]->GetContentText(content);
        tips.push_back({(*inArray)[i]->StyleID(), display.ToStdString(), content.ToStdString()});
    }
    return tips;
}

// Searches without a current table and hands back copies. The two optional outputs tell whether
// smart constants were recognised and whether there was an array at all, which an empty list alone
// does not show.
std::vector<Tip> FindTips(const char* inTyped, const char* inLine, bool inAll, bool* outFound = nullptr,
                          bool* outNull = nullptr)
{
    bool found = false;
    CTipInfoArray* array =
        CTipsParser::FindAllTips(Language(), BG(inTyped), BG(inLine), nullptr, found, false, inAll, false);
    if (outFound != nullptr)
        *outFound = found;
    if (outNull != nullptr)
        *outNull = array == nullptr;
    std::vector<Tip> tips = Tips(array);
    if (array != nullptr) {
        // The result must have one reference, the caller's. A higher count would mean that the
        // release below does not free the array.
        EXPECT_EQ(array->GetRefCount(), 1);
        array->Release();
    }
    return tips;
}

// A tip that counts its destruction, to check the references an array holds.
int gDestroyed = 0;
class CountedTip : public CTipInfo {
public:
    CountedTip(short inStyle, const char* inText) : CTipInfo(inStyle, BG(inText)) {}
    ~CountedTip() override { ++gDestroyed; }
};

// The text given to the constructor becomes both display and content text. After the display text
// alone is changed, the two have to stay apart, in the clone as well.
TEST(TipInfo, NewTipAndClone)
{
    CTipInfo* tip = new CTipInfo(kTipStyleCommand, BG("Alpha one"));
    EXPECT_EQ(tip->GetRefCount(), 1);
    EXPECT_EQ(tip->MacroID(), -1);
    EXPECT_FALSE(tip->IsMacro());
    EXPECT_FALSE(tip->IsSeparator());
    EXPECT_EQ(tip->GetUIView(), nullptr);
    tip->SetDisplayText(VString("shown"));
    VObject view;
    tip->SetUIView(&view);
    ITipInfo* copy = tip->Clone();
    VString display, content;
    copy->GetDisplayText(display);
    copy->GetContentText(content);
    EXPECT_EQ(display.ToStdString(), "shown");
    EXPECT_EQ(content.ToStdString(), "Alpha one");
    EXPECT_EQ(copy->StyleID(), kTipStyleCommand);
    // The clone points to the same view and does not copy it.
    EXPECT_EQ(copy->GetUIView(), &view);
    // The count is not cloned: the copy starts with one reference of its own and is deleted
    // separately from the original.
    EXPECT_EQ(copy->GetRefCount(), 1);
    copy->SelfDelete();
    tip->SelfDelete();
}

TEST(TipInfoArray, SortUniqueContainsAndReleases)
{
    // The counter is global, so it starts again here.
    gDestroyed = 0;
    auto* array = new CTipInfoArray();
    // The array takes over the reference of each new tip, which is why nothing is released one by
    // one here.
    array->AddTip(new CountedTip(kTipStyleKeyword, "If"));
    array->AddTip(new CountedTip(kTipStyleCommand, "beta"));
    array->AddTip(new CountedTip(kTipStyleCommand, "Alpha"));
    array->AddTip(new CountedTip(kTipStyleKeyword, "Else"));
    array->AddTip(new CountedTip(kTipStyleCommand, "ALPHA"));
    // Commands come before keywords, and within a style the text decides: the two spellings of
    // alpha, beta, then Else and If. The order of the two equal ones is not checked.
    array->Sort();
    std::vector<Tip> sorted = Tips(array);
    ASSERT_EQ(sorted.size(), 5u);
    EXPECT_EQ(sorted[0].style, kTipStyleCommand);
    EXPECT_EQ(sorted[2].display, "beta");
    EXPECT_EQ(sorted[3].display, "Else");
    EXPECT_EQ(sorted[4].display, "If");

    // Sorting has put the two equal tips next to each other. One of them goes, and the array has
    // to release it, which the counter shows.
    array->Unique();   // "Alpha" and "ALPHA" are equal without diacritical sensitivity
    EXPECT_EQ(array->GetCount(), 4);
    EXPECT_EQ(gDestroyed, 1);

    EXPECT_TRUE(array->Contains(VString("else"), false));
    // With the flag set, \"else\" and \"Else\" count as different texts.
    EXPECT_FALSE(array->Contains(VString("else"), true));
    (*array)[0]->SetContentText(VString("content only"));
    EXPECT_FALSE(array->Contains(VString("content only"), false));   // display texts only

    // The clone holds copies of the tips, so removing one from the original leaves the clone's
    // four alone.
    ITipInfoArray* copy = array->Clone();
    EXPECT_EQ(copy->GetCount(), 4);
    array->RemoveTip(0);
    EXPECT_EQ(array->GetCount(), 3);
    EXPECT_EQ(gDestroyed, 2);
    array->Release();
    // One tip went with Unique and one with RemoveTip; releasing the array destroys the remaining
    // three.
    EXPECT_EQ(gDestroyed, 5);
    copy->Release();   // the clones are plain tips
    EXPECT_EQ(gDestroyed, 5);
}

// The style is compared first, so the command \"Zeta\" precedes the keyword \"Alpha\". The text
// counts between tips of one style, and equality needs both style and text to match.
TEST(TipInfoArray, PredicatesGroupByStyleThenText)
{
    CTipInfo command(kTipStyleCommand, BG("Zeta"));
    CTipInfo keyword(kTipStyleKeyword, BG("Alpha"));
    CTipInfo upper(kTipStyleCommand, BG("ZETA"));
    EXPECT_TRUE(CTipInfoArray::TipsComparisonPredicate(&command, &keyword));
    EXPECT_FALSE(CTipInfoArray::TipsComparisonPredicate(&keyword, &command));
    EXPECT_TRUE(CTipInfoArray::TipsEqualityPredicate(&command, &upper));
    EXPECT_FALSE(CTipInfoArray::TipsEqualityPredicate(&command, &keyword));
}

TEST(CompletionTips, TipsByPrefix)
{
    struct Case {
        const char* typed;
        bool all;
        std::vector<Tip> expected;
    };
    // The style numbers tell the category: 4 project method, 5 command, 6 keyword, 7 plug-in
    // command, 13 constant. For \"al\" without all, the fourth command is already left out, while
    // with all the search goes on to the constants. In \"Ext b@\" the @ is a wildcard, so the
    // result is that of the prefix \"Ext b\".
    const std::vector<Case> cases = {
        // Three commands are enough: no later category is searched.
        {"al", false, {{5, "Alpha one", "Alpha one"}, {5, "Alpha two", "Alpha two"}, {5, "Alpha three", "Alpha three"}}},
        {"al", true,
         {{5, "Alpha one", "Alpha one"}, {5, "Alpha two", "Alpha two"}, {5, "Alpha three", "Alpha three"},
          {5, "Alpha four", "Alpha four"}, {13, "Alpha constant", "Alpha constant"},
          {13, "Alpha value", "Alpha value"}}},
        {"Gam", false, {{5, "Gamma", "Gamma"}}},
        {"Ext", false, {{7, "Ext alpha", "Ext alpha"}, {7, "Ext beta", "Ext beta"}}},
        {"Ext b@", false, {{7, "Ext beta", "Ext beta"}}},
        {"Fo", false, {{6, "For", "For"}, {6, "For each", "For each"}}},
        {"En", false, {}},   // only the keywords that open a block are proposed
        {"beta c", false, {{13, "Beta constant", "Beta constant"}}},
        {"zzz", false, {}},
        // A project method is known by its whole name; a hidden one is not proposed.
        {"compute totals", false, {{4, "Compute totals", "Compute totals"}}},
        {"Secret", false, {}},
    };
    for (const Case& c : cases) {
        // Preset to the opposite of what is expected, so the check does not pass on an untouched
        // value.
        bool isNull = true;
        EXPECT_EQ(FindTips(c.typed, "", c.all, nullptr, &isNull), c.expected) << c.typed << " all " << c.all;
        // A search that ran and found nothing, as for \"zzz\", gives an empty array and not null.
        EXPECT_FALSE(isNull) << c.typed;
    }
}

// An empty word and one that starts a string or a comment are not searched, and the result is
// null. Callers can thus tell this from a search without hits.
TEST(CompletionTips, NoSearchGivesNone)
{
    for (const char* typed : {"", "\"al", "`al", "//al"}) {
        bool isNull = false;
        EXPECT_TRUE(FindTips(typed, "", false, nullptr, &isNull).empty()) << typed;
        EXPECT_TRUE(isNull) << typed;
    }
}

TEST(CompletionTips, SmartConstantsOfAParameter)
{
    struct Case {
        const char* line;
        bool found;
        std::string constants;
    };
    // The text holds the names in alphabetical order with a bar after each, the last included. The
    // flag is more than a sign that names exist: \"Beta(\" gives true with an empty text because
    // its first parameter has no rule, while \"Beta(x\" gives false, as a parameter has already
    // been typed.
    const std::vector<Case> cases = {
        {"Beta(x;", true, "Blue mode|Green mode|Red mode|"},
        {"Beta(x;Red mode+", true, "Blue mode|Green mode|Red mode|"},
        {"Beta(x", false, ""},
        {"Beta(", true, ""},                                        // no rule for the first parameter
        {"Beta(x;1)", false, ""},                                   // the call is closed
        {"Gamma(", true, "Table mode|"},                            // the optional table was left out
        {"Gamma(x;", true, ""},                                     // so x is the second parameter
        {"Epsilon(", true, "Star mode|"},                           // the optional "*" was left out
        {"Epsilon(*;", true, "Star mode|"},                         // the "*" was given
        {"Epsilon(*", false, ""},
        {"Delta(", true, "[Employees]|[Invoices]|"},
        {"Some object.code=", true, "Code one|Code two|"},
        {"Code result=", true, "Code one|Code two|"},               // the result of a command
        {"x:=Beta(x;Alpha one(1;", true, ""},                        // an inner call is open
        {"ab", false, ""},                                          // shorter than 3
    };
    for (const Case& c : cases) {
        // Starts as the wrong answer, so a call that does not set the flag fails the test.
        bool found = !c.found;
        BGString list = CTipsParser::FindSmartConstants(Language(), BG(c.line), nullptr, &found);
        // Built with the explicit length, so the comparison covers exactly the text the list
        // reports.
        VString text(list.GetText(), VIndex(list.GetLength()));
        EXPECT_EQ(text.ToStdString(), c.constants) << c.line;
        EXPECT_EQ(found, c.found) << c.line;
    }
}

TEST(CompletionTips, SmartTipsFromTheLine)
{
    struct Case {
        const char* typed;
        const char* line;
        std::vector<Tip> expected;
    };
    // Typed text narrows the smart tips: with \"Gr\", one of Beta's three constants is left. For
    // tables, a single hit is shown without its leading bracket but inserted with it, while two
    // hits keep the bracket in both texts.
    const std::vector<Case> cases = {
        {"", "Beta(x;", {{13, "Blue mode", "Blue mode"}, {13, "Green mode", "Green mode"}, {13, "Red mode", "Red mode"}}},
        // The names found for the typed word follow the smart tips; the
        // constants of the database are not searched again.
        {"Gr", "Beta(x;", {{13, "Green mode", "Green mode"}}},
        {"", "Delta(", {{2, "[Employees]", "[Employees]"}, {2, "[Invoices]", "[Invoices]"}}},
        // A single table tip loses the bracket typed for the user.
        {"Em", "Delta(", {{2, "Employees]", "[Employees]"}}},
        // "[" alone still asks for smart constants.
        {"[", "Delta(", {{2, "[Employees]", "[Employees]"}, {2, "[Invoices]", "[Invoices]"}}},
        // "[Em" does not.
        {"[Em", "Delta(", {}},
    };
    for (const Case& c : cases) {
        bool found = false;
        EXPECT_EQ(FindTips(c.typed, c.line, false, &found), c.expected) << c.typed << " / " << c.line;
    }
    // Looks at the flag alone: a line that ends at a new parameter sets it, and a line with a
    // parameter already begun clears it.
    bool found = false;
    (void)FindTips("Gr", "Beta(x;", false, &found);
    EXPECT_TRUE(found);
    (void)FindTips("al", "Beta(x", false, &found);
    EXPECT_FALSE(found);
}

// Strips spaces, tabs, carriage returns and no-break spaces from both ends and leaves those inside
// the text. The wildcard @ is not blank and stays, and a text of blanks alone becomes empty.
TEST(CompletionTips, TrimSpace)
{
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"  ab@ \r", u"ab@"},
        {u"\t\u00A0ab\u00A0", u"ab"},
        {u"a b", u"a b"},
        {u" \r ", u""},
    };
    for (const auto& [in, out] : cases) {
        BGString text;
        // Both types are 16-bit units, so the conversion changes the pointer's type and not the
        // text.
        text.FromUniBlock(reinterpret_cast<const unsigned short*>(in.data()), int(in.size()));
        CTipsParser::TrimSpace(text);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text.GetText()), size_t(text.GetLength())), out);
    }
}

TEST(CompletionTips, CommandDescriptionsAndPrototypes)
{
    // The descriptions come from the localization that the language's set-up installs.
    ASSERT_NE(Language(), nullptr);
    struct Case {
        int command;
        std::string description;
    };
    // Command 3 has a description in the fake localization. Command 99 has none, and the key that
    // was looked up comes back instead of an empty text.
    for (const Case& c : std::vector<Case>{{3, "Adds a line"}, {99, ":xliff:desc99"}}) {
        VString text;
        CTipsParser::GetCommandDescription(c.command, text);
        EXPECT_EQ(text.ToStdString(), c.description);
    }
    VString help;
    // The expected prototype is taken from the language itself, so the test checks that the text
    // is passed on and not how it is worded.
    Language()->GetCommandPrototypeHelp(3, help);
    ASSERT_FALSE(help.IsEmpty());
    VString proto;
    CTipsParser::GetCommandProto(Language(), 3, &proto, false);
    EXPECT_EQ(proto.ToStdString(), help.ToStdString());
    CTipsParser::GetCommandProto(Language(), 3, &proto, true);
    // The last argument asks for the command number in front, in parentheses and followed by a
    // space.
    EXPECT_EQ(proto.ToStdString(), "(3) " + help.ToStdString());
    CTipsParser::GetCommandProto(Language(), 3, nullptr, true);   // no output asked
}

// Tables and fields over a real structure: Employees(1) with Name, Number,
// Nickname; Invoices(2) with Total.
class TableTips : public ::testing::Test {
protected:
    // Creates a database on disk and makes it the one the searches see. The redirection comes
    // last, when structure and table handles are ready.
    void SetUp() override
    {
        (void)Language();
        std::string pattern = (std::filesystem::temp_directory_path() / "tipsXXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs the string's own
        // writable buffer, and the folder's name is known only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
        VError err = VE_OK;
        fBase = VRefPtr<CDB8ZBase>(
            CDB8ZManager::Get()->CreateBase(VString((fDir + "/s.8zb").c_str()), nullptr, err), false);
        ASSERT_TRUE(fBase) << err;
        ASSERT_EQ(fBase->CreateDataFile(VString((fDir + "/d.8zd").c_str())), VE_OK);
        // The order of creation gives the table numbers: Employees becomes 1, which the test uses
        // to ask for the current table, and Invoices 2.
        Make("Employees", {"Name", "Number", "Nickname"});
        Make("Invoices", {"Total"});
        fDatabase = VRefPtr<V8ZDatabase_engine>(new V8ZDatabase_engine(fBase.Get(), true), false);
        ASSERT_TRUE(fDatabase->_Init_CritHandles());
        gOpenDatabase = fDatabase.Get();
    }

    // The searches go back to the shared fake before the real database is let go, or the hook
    // would lead to a destroyed object. Database and tables are released before the base is
    // closed, and the folder is removed last.
    void TearDown() override
    {
        gOpenDatabase = sDatabase;
        fDatabase = nullptr;
        fTables.clear();
        if (fBase)
            fBase->Close();
        // The base can be null here, because the framework calls TearDown even after SetUp has
        // stopped at a failed assertion; hence the test before Close.
        fBase = nullptr;
        // Drops errors reported along the way, so they do not reach a later test.
        VErrorContext::Current().Clear();
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }

    // Returns nothing because ASSERT_TRUE can leave only a void function.
    void Make(const char* inName, const std::vector<const char*>& inFields)
    {
        std::vector<DB8ZFieldDef> defs;
        for (const char* field : inFields) {
            DB8ZFieldDef d;
            d.fName = VString(field);
            // The type is the same for all fields, since the tips expected here depend on names
            // alone.
            d.fType = DB8Z_Long;
            defs.push_back(d);
        }
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> table(fBase->CreateTable(VString(inName), defs, err), false);
        ASSERT_TRUE(table) << err;
        fTables.push_back(table);
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    // Keeps a reference to each created table until TearDown drops them ahead of closing the base.
    std::vector<VRefPtr<CDB8ZTable>> fTables;
    VRefPtr<V8ZDatabase_engine> fDatabase;
};

TEST_F(TableTips, TablesAndFieldsByPrefix)
{
    struct Case {
        const char* typed;
        bool current;   // Employees is the current table
        std::vector<Tip> expected;
    };
    // Field names alone are searched in the current table: \"N\" finds three with Employees as
    // current table, and \"Nu\" without one finds nothing although the field Number exists. A
    // table in brackets names its own table and may be shortened with @, but the tip has its full
    // name.
    const std::vector<Case> cases = {
        // Typed with its bracket: the bracket stays.
        {"[Emp", false, {{2, "[Employees]", "[Employees]"}}},
        // Typed without: shown without it, inserted with it.
        {"Emp", false, {{2, "Employees]", "[Employees]"}}},
        {"[Employees]N", false,
         {{1, "[Employees]Name", "[Employees]Name"}, {1, "[Employees]Number", "[Employees]Number"},
          {1, "[Employees]Nickname", "[Employees]Nickname"}}},
        {"[Employees]Ni", false, {{1, "[Employees]Nickname", "[Employees]Nickname"}}},
        {"[Inv@]To", false, {{1, "[Invoices]Total", "[Invoices]Total"}}},
        // The fields of the current table come after the tables.
        {"N", true, {{1, "Name", "Name"}, {1, "Number", "Number"}, {1, "Nickname", "Nickname"}}},
        {"Nu", false, {}},
    };
    for (const Case& c : cases) {
        // Handle 1 is Employees, the first table that SetUp creates.
        VDB8ZTableProxy* current = c.current ? fDatabase->GetCritHandle(1) : nullptr;
        bool found = false;
        // Calls the parser directly, as FindTips has no way to pass a current table.
        CTipInfoArray* array =
            CTipsParser::FindAllTips(Language(), BG(c.typed), BG(""), current, found, false, false, false);
        EXPECT_EQ(Tips(array), c.expected) << c.typed;
        if (array != nullptr)
            array->Release();
    }
}

// The names of the project-method tips (style 4) of a search, sorted.
std::vector<std::string> MethodTips(const char* inTyped, bool inAll)
{
    // Other categories can match the same prefix, so just the method tips are kept. They are
    // sorted, which makes the expected lists independent of the order of the catalogues.
    std::vector<std::string> names;
    for (const Tip& tip : FindTips(inTyped, "", inAll))
        if (tip.style == 4)
            names.push_back(tip.display);
    std::sort(names.begin(), names.end());
    return names;
}

// A component database with a name of its own.
class FakeComponent : public V8ZDatabase {
public:
    // Gives the same name whatever the flag says.
    void GetName(VString& outName, bool) const override { outName = VString("Parts"); }
};

TEST(CompletionTips, ProjectMethodsOfTheCatalogue)
{
    (void)Language();
    // Replaces the catalogue of the shared fake database until the end of the test, when the
    // destructor unregisters it. No tokens are given, because a search by name does not need them.
    lang_test::FakeMethodSource methods(sDatabase);
    methods.Add("Compute totals", nullptr);
    methods.Add("Compute taxes", nullptr);
    methods.Add("Compute hidden", nullptr, false);
    methods.Add("(Compute old)", nullptr, true, true);
    methods.Add("Print report", nullptr);
    // The test creates the component and holds its first reference.
    auto* component = new FakeComponent();
    lang_test::FakeMethodSource shared(component);
    shared.Add("Compute shared", nullptr, true, false, true);
    shared.Add("Compute private", nullptr);
    ASSERT_TRUE(sDatabase->_AddLoadedComponent(component));
    // Gives up the test's own reference. The component is used further below, so from here on it
    // lives through the reference held by the host database.
    component->Release();

    struct Case {
        const char* typed;
        bool all;
        std::vector<std::string> expected;
    };
    // In \"comp@tax\" the @ stands for any characters in between, so it finds \"Compute taxes\".
    // The case without all already has three names from the host's own catalogue and does not
    // reach the component's shared method.
    const std::vector<Case> cases = {
        // Methods marked invisible are proposed, trashed ones and a
        // component's own methods are not; the component's shared one is.
        {"Comp", true, {"Compute hidden", "Compute shared", "Compute taxes", "Compute totals"}},
        // Without all, the search stops once more than 2 names are found.
        {"Comp", false, {"Compute hidden", "Compute taxes", "Compute totals"}},
        {"comp@tax", true, {"Compute taxes"}},
        {"Pr", true, {"Print report"}},
        {"Compute totals", false, {"Compute totals"}},
        {"Zz", true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MethodTips(c.typed, c.all), c.expected) << c.typed;

    // From the component: its own methods, then those the host shares.
    methods.Add("Compute host shared", nullptr, true, false, true);
    // The host database is a global setting, so the earlier one is kept and put back after the
    // check.
    V8ZDatabase* savedHost = db_GetHostDatabase();
    db_SetHostDatabase(sDatabase);
    // From now on the searches run as if started inside the component.
    gOpenDatabase = component;
    // The component sees its own methods whether shared or not, but of the host's methods just the
    // one marked as shared.
    EXPECT_EQ(MethodTips("Comp", true),
              (std::vector<std::string>{"Compute host shared", "Compute private", "Compute shared"}));
    gOpenDatabase = sDatabase;
    db_SetHostDatabase(savedHost);
    sDatabase->_UnloadComponents();
}

// The real catalogue of a small project: its method files, one marked
// invisible, one in the trash.
TEST(CompletionTips, ProjectMethodsOfAProjectFolder)
{
    (void)Language();
    std::string pattern = (std::filesystem::temp_directory_path() / "tipsprojXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path root(pattern);
    const std::filesystem::path methodsFolder = root / "Project" / "Sources" / "Methods";
    // Methods and trash are separate folders, and the catalogue has to tell them apart by place.
    std::filesystem::create_directories(methodsFolder);
    std::filesystem::create_directories(root / "Project" / "Trash" / "Methods");
    // Written in binary mode so that the line ends arrive in the file exactly as given.
    auto write = [](const std::filesystem::path& inPath, const char* inText) {
        std::ofstream out(inPath, std::ios::binary);
        out << inText;
    };
    write(root / "Project" / "Shop.8ZProject", "{}");
    write(methodsFolder / "ComputeTotals.8zm", "$0:=1\n");
    write(methodsFolder / "ComputeTaxes.8zm", "$0:=2\n");
    // The attributes are in a comment on the first line, ahead of the code, and carry the
    // invisible mark.
    write(methodsFolder / "ComputeSecret.8zm", "//%attributes = {\"invisible\":true}\n$0:=3\n");
    write(root / "Project" / "Trash" / "Methods" / "(ComputeOld).8zm", "$0:=4\n");
    {
        // The inner block ends the life of project, repository, list and source before their
        // folder is removed.
        VFile projectFile(VFilePath(VString((root / "Project" / "Shop.8ZProject").string().c_str())));
        VRefPtr<V8ZProject> project = AdoptRef(V8ZProject::Create(&projectFile, nullptr));
        ASSERT_TRUE(project);
        VRefPtr<V8ZRepository_file> repository =
            AdoptRef(V8ZRepository_file::Create(sDatabase, project.Get(), false));
        ASSERT_TRUE(repository);
        // The list belongs to this pointer. The repository is given a plain pointer to it in
        // SetMethodList and is destroyed after it, as it was declared earlier.
        std::unique_ptr<VMethodList_json> list(repository->CreateProjectMethodList(false));
        ASSERT_TRUE(list);
        repository->SetMethodList(list.get());
        VRepositoryDatabaseMethods source(repository.Get());
        // The source is a local object, so this registration has to be undone before the block
        // ends.
        SetDatabaseMethods(sDatabase, &source);
        // The invisible method is proposed like the others, whereas the one in the trash folder is
        // missing.
        EXPECT_EQ(MethodTips("Compute", true),
                  (std::vector<std::string>{"ComputeSecret", "ComputeTaxes", "ComputeTotals"}));
        EXPECT_EQ(MethodTips("Compute@Tax", true), (std::vector<std::string>{"ComputeTaxes"}));
        // Takes the source away from the shared database, which outlives it.
        SetDatabaseMethods(sDatabase, nullptr);
        // The list is destroyed before the repository, so the repository must let go of its
        // pointer first.
        repository->SetMethodList(nullptr);
    }
    VErrorContext::Current().Clear();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

}  // namespace
