// Titles of standard actions through the application's own English
// strings: fixed names, styled-text and styled-document names and values,
// dimensions written back, and the developer's lists by object kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "forms/actions/V8ZActionManager.h"
#include "opening/VXliffLocalizationManager.h"
#include "values/VLocalizedStrings.h"

using namespace ovak;

namespace {

// Checks the titles V8ZActionManager gives to action names, using the real English strings. One
// localization manager is loaded for the whole suite and installed globally, so the tests share it
// and must not replace it. Text looks a key up through it, and TitleOf asks the action manager for
// a title; the first test compares the two, which keeps the English wording out of most rows. The
// later tests cover names without a title and the lists offered for an object kind.
class ActionDisplayNames : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sManager = VXliffLocalizationManager::Create(std::string(OVAK_SOURCE_DIR) + "/app_resources/en.lproj");
        ASSERT_NE(sManager, nullptr);
        SetApplicationLocalizationManager(sManager);
    }
    static void TearDownTestSuite()
    {
        // Uninstalled before the release, so the global setting does not outlast the suite's
        // reference.
        SetApplicationLocalizationManager(nullptr);
        if (sManager != nullptr)
            sManager->Release();
        sManager = nullptr;
    }
    // A key without a text comes back with the prefix ":xliff:" and not as an error, so callers
    // that care must look for that prefix.
    static std::string Text(const char* inKey)
    {
        VString text;
        Localize8ZString(inKey, text);
        return text.ToStdString();
    }
    // Held by the suite from SetUpTestSuite to TearDownTestSuite; null when the strings could not
    // be loaded.
    static inline VXliffLocalizationManager* sManager = nullptr;
};

struct Title {
    bool fFound;
    std::string fText;
};

// The title starts with a text of its own, so a call that leaves it alone can be told from one
// that empties it.
Title TitleOf(const char* inAction)
{
    VString title("kept?");
    const bool found = V8ZActionManager::GetLocalizedActionName(VString(inAction), title);
    return {found, title.ToStdString()};
}

TEST_F(ActionDisplayNames, ActionsTakeTheTextOfTheirKey)
{
    struct Case {
        const char* fAction;
        const char* fKey;   // null: the expected text itself
        const char* fText;
    };
    // A row sets either fKey or fText. With both null, the expected string would be built from a
    // null pointer, which is undefined. "fontSize?value=12pt" has no key and must give "12 pt".
    const Case kCases[] = {
        {"accept", "PL_accept", nullptr},
        {"gotoPage?value=3", "PL_gotoPage", nullptr},   // fixed names before the parameter rule
        {"design", "PL_returnToDesignMode", nullptr},
        {"fontBold", "CommonBold", nullptr},
        {"font/showDialog", "CommonShowFontDialog", nullptr},
        {"spell/autoLanguageEnabled", "SCAutoLanguage", nullptr},
        {"textAlign?value=center", "TE_TokenCenter", nullptr},
        {"backgroundImage?value=none", "TE_ClearImage", nullptr},
        {"borderStyle?value=none", "TE_TokenNone", nullptr},
        {"backgroundRepeat?value=no-repeat", "TE_TokenNoRepeat", nullptr},
        {"listStyleType?value=decimal-leading-zero", "TE_TokenDecimalLeadingZero", nullptr},
        {"anchorSection?value=currentSubSection", "TE_TokenCurrentSubSection", nullptr},
        {"color?value=transparent", "TE_TokenTransparent", nullptr},
        {"paragraph/inside/borderColor", "Color", nullptr},   // by its base name
        {"paragraph/textAlign", "TE_TextAlign", nullptr},
        {"marginTop", "TE_TokenTop", nullptr},
        {"borderWidthLeftRight", "TE_TokenLeftRight", nullptr},
        {"borderColorLeft/showDialog", "TE_ColorDialog", nullptr},
        {"paragraph/borderColor/showDialog", "TE_ColorDialog", nullptr},
        {"insertColumnToTheLeft", "TE_InsertColumnToTheLeft", nullptr},
        {"split", "TE_UnMerge", nullptr},
        {"color?value=#FF0000", nullptr, "#FF0000"},   // ends with a digit: shown as it is
        {"fontSize?value=12pt", nullptr, "12 pt"},     // a dimension, its unit set apart
        {"zoom?value=50%", nullptr, "50%"},
    };
    for (const Case& c : kCases) {
        const Title t = TitleOf(c.fAction);
        EXPECT_TRUE(t.fFound) << c.fAction;
        const std::string expected = c.fKey != nullptr ? Text(c.fKey) : c.fText;
        EXPECT_EQ(t.fText, expected) << c.fAction;
        if (c.fKey != nullptr) {
            // rfind from position 0 gives 0 just when the text begins with the prefix. Without
            // this check a missing key could pass, as both sides of the comparison above would
            // show the same fallback.
            EXPECT_NE(expected.rfind(":xliff:", 0), 0u) << c.fKey << " has no text";
        }
    }
}

TEST_F(ActionDisplayNames, ActionsWithoutATitleAnswerFalseAndAnEmptyTitle)
{
    // The last name shows that a known prefix does not give a title to an unknown base name. The
    // empty title is checked as well as the result, since TitleOf passes in a text that has to be
    // cleared.
    for (const char* action : {"editSublist", "addSublist", "none", "", "noSuchAction", "paragraph/noSuchAction"}) {
        const Title t = TitleOf(action);
        EXPECT_FALSE(t.fFound) << action;
        EXPECT_EQ(t.fText, "") << action;
    }
}

// Every action a developer may choose for any kind has a title of our own
// strings: no key is missing from the application's files.
TEST_F(ActionDisplayNames, EveryOfferedActionHasATextOfOurOwn)
{
    // A set, because the lists of different kinds share many names, such as "moveToBack" for -1
    // and 16.
    std::set<std::string> actions;
    for (int32_t kind : {-1, 16, 20, 28}) {
        std::vector<VString> names, shown;
        V8ZActionManager::Get().GetActionListAndDisplayNames(names, shown, kind);
        for (const VString& a : names)
            actions.insert(a.ToStdString());
    }
    // The lists begin with an empty action, which has no title; erasing a name that is absent does
    // nothing.
    actions.erase("");
    actions.erase("addSublist");   // offered, but without a title
    for (const std::string& action : actions) {
        VString title;
        // A parameterless value action is titled by its base name.
        const bool found = V8ZActionManager::GetLocalizedActionName(VString(action.c_str()), title);
        EXPECT_TRUE(found) << action;
        // A missing text shows in two ways: as ":xliff:" and the key for the application's
        // strings, or as the bare key, starting with "TE_", for the styled-document ones.
        EXPECT_NE(title.ToStdString().rfind(":xliff:", 0), 0u) << action << ": " << title.ToStdString();
        EXPECT_NE(title.ToStdString().rfind("TE_", 0), 0u) << action << ": " << title.ToStdString();
    }
}

// fCount includes the empty action but not the entry already in the vectors. For kind 37 it is 2:
// the vectors end as "kept", "" and "gotoPage", three entries, so index 2 and the last entry are
// the same one.
TEST_F(ActionDisplayNames, DevelopersListsFollowTheObjectKind)
{
    struct Case {
        int32_t fKind;
        size_t fCount;
        const char* fSecond;   // the entry after the empty action
        const char* fLast;
    };
    const Case kCases[] = {
        {-1, 64, "cancel", "moveToBack"},
        {12, 64, "cancel", "moveToBack"},   // any other kind: the general list
        {16, 65, "automaticSplitter", "moveToBack"},
        {37, 2, "gotoPage", "gotoPage"},
        {20, 29, "fontItalic", "section/differentLeftRightPages"},
        {28, 164, "gotoPage", "anchorPage"},
        {30, 163, "fontSize", "anchorPage"},
    };
    for (const Case& c : kCases) {
        std::vector<VString> names(1, VString("kept")), shown(1, VString("kept"));
        V8ZActionManager::Get().GetActionListAndDisplayNames(names, shown, c.fKind);
        // Both sizes are asserted, not just expected, because the indexing below relies on them.
        ASSERT_EQ(names.size(), c.fCount + 1) << c.fKind;   // appended after what was there
        ASSERT_EQ(shown.size(), names.size());
        EXPECT_EQ(names[0].ToStdString(), "kept");
        EXPECT_EQ(names[1].ToStdString(), "") << c.fKind;
        EXPECT_EQ(names[2].ToStdString(), c.fSecond) << c.fKind;
        EXPECT_EQ(names.back().ToStdString(), c.fLast) << c.fKind;
        // The developer's lists show the action names themselves, not localized titles.
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(names[i].ToStdString(), shown[i].ToStdString());
    }
    // The value list's variants, in their order.
    std::vector<VString> names, shown;
    V8ZActionManager::Get().GetActionListAndDisplayNames(names, shown, 30);
    std::vector<std::string> texts;
    for (const VString& n : names)
        texts.push_back(n.ToStdString());
    // Gives the position of a name, or the size of the list when it is absent. An absent name
    // cannot pass the checks below by chance: its neighbour would have to be the last entry, and
    // that is "anchorPage".
    auto at = [&](const char* inName) { return std::find(texts.begin(), texts.end(), inName) - texts.begin(); };
    EXPECT_EQ(at("section/pageOrientation"), at("pageOrientation") + 1);
    EXPECT_EQ(at("image/height"), at("image/width") + 1);
    // The margin variants end where "padding" begins, and the next line checks the same kind of
    // border between padding and background colour.
    EXPECT_EQ(at("footer/margin") + 1, at("padding"));
    EXPECT_EQ(at("doc/backgroundColor"), at("footer/padding") + 1);
    EXPECT_EQ(at("image/styleSheet"), at("paragraph/styleSheet") + 1);
}

}   // namespace
