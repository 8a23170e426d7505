// The boolean value as text: parsed and written through the true and false
// command names of the current language, whichever language that is.
#include <gtest/gtest.h>

#include <string>

#include "language/definition/detail/VBooleanText.h"
#include "tests/language/tokenizer/TokenizerTestSupport.h"

using namespace ovak;

namespace {

std::string PText(const unsigned char* inPString)
{
    return std::string(reinterpret_cast<const char*>(inPString + 1), inPString[0]);
}

// Keeps the current language as it was around a test that changes it.
struct CurrentLanguageGuard {
    VLegacyLanguage* fSaved = VLegacyLanguage::GetCurrent();
    ~CurrentLanguageGuard() { VLegacyLanguage::SetCurrent(fSaved); }
};

// A language whose true and false commands carry other names: the prototype
// lines of commands 1 to 213 are empty.
VLegacyLanguage* OtherDialect()
{
    static VLegacyLanguage* sLanguage = [] {
        auto* language = new VLegacyLanguage();
        std::string text(213, '\n');
        text += "B <== Vrai : 17\nB <== Faux : 17\n";
        language->LoadCommandPrototypesFromText(text, nullptr);
        return language;
    }();
    return sLanguage;
}

}  // namespace

TEST(BooleanText, ReadsAndWritesTheNamesOfTheCurrentLanguage)
{
    CurrentLanguageGuard guard;
    VLegacyLanguage::SetCurrent(tokz_test::EnglishLanguage());
    struct Case {
        const char* fText;
        bool fTrue;
    } cases[] = {
        {"True", true}, {"TRUE", true}, {"true", true}, {"False", false}, {"", false},
        {"True ", false}, {"Tru", false}, {"1", false}, {"Vrai", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EvalBool(VString(c.fText)), c.fTrue) << c.fText;

    unsigned char buffer[81] = {};
    strbool(true, buffer);
    EXPECT_EQ(PText(buffer), "True");
    char flag = 7;
    evalbool(buffer, &flag);
    EXPECT_EQ(flag, 1);
    strbool(false, buffer);
    EXPECT_EQ(PText(buffer), "False");
    evalbool(buffer, &flag);
    EXPECT_EQ(flag, 0);

    // Another dialect answers with its own names only.
    VLegacyLanguage::SetCurrent(OtherDialect());
    EXPECT_TRUE(EvalBool(VString("vrai")));
    EXPECT_FALSE(EvalBool(VString("True")));
    strbool(false, buffer);
    EXPECT_EQ(PText(buffer), "Faux");
}

TEST(BooleanText, WithoutACurrentLanguageNothingIsABoolean)
{
    CurrentLanguageGuard guard;
    VLegacyLanguage::SetCurrent(nullptr);
    EXPECT_FALSE(EvalBool(VString("True")));
    unsigned char buffer[81] = {3, 'x', 'y', 'z'};
    strbool(true, buffer);
    EXPECT_EQ(buffer[0], 0);
    const unsigned char text[] = {4, 'T', 'r', 'u', 'e'};
    char flag = 1;
    evalbool(text, &flag);
    EXPECT_EQ(flag, 0);
}

TEST(BooleanText, TheFirstLoadedLanguageBecomesCurrentAndADestroyedOneStops)
{
    CurrentLanguageGuard guard;
    (void)tokz_test::EnglishLanguage();   // installs the host and its localization
    auto* manager = VLanguage_GetHost().fGetApplicationLocalizationManager();
    ASSERT_NE(manager, nullptr);

    // With no current language, the first one loaded becomes current; a
    // second one loaded does not replace it.
    VLegacyLanguage::SetCurrent(nullptr);
    auto* first = new VLegacyLanguage();
    ASSERT_TRUE(first->Init(manager, true));
    EXPECT_EQ(VLegacyLanguage::GetCurrent(), first);
    auto* second = new VLegacyLanguage();
    ASSERT_TRUE(second->Init(manager, true));
    EXPECT_EQ(VLegacyLanguage::GetCurrent(), first);
    EXPECT_TRUE(EvalBool(VString("True")));

    // Destroying another language leaves the current one; destroying the
    // current one leaves none, and nothing reads the freed definition.
    delete second;
    EXPECT_EQ(VLegacyLanguage::GetCurrent(), first);
    delete first;
    EXPECT_EQ(VLegacyLanguage::GetCurrent(), nullptr);
    EXPECT_FALSE(EvalBool(VString("True")));
}
