// Every language error number the product raises reads as words of its own
// through the strings the application ships: scripts/errornumbers.py finds
// the numbers in the sources (the raise sites and the constants they name),
// so a new number raised without a text fails here with its place.
#include <gtest/gtest.h>

#include "tests/support/ApplicationStrings.h"
#include "values/context/VLanguageErrors.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct RaisedNumber {
    int32_t fNumber;
    std::string fWhere;
};

// The numbers the sources raise, each with the place of its first raise.
std::vector<RaisedNumber> RaisedNumbers()
{
    std::vector<RaisedNumber> numbers;
    const std::string command = "python3 " OVAK_SOURCE_DIR "/scripts/errornumbers.py list";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr)
        return numbers;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;)
        text.append(buffer, n);
    if (pclose(out) != 0)
        return {};
    std::istringstream lines(text);
    RaisedNumber raised;
    while (lines >> raised.fNumber >> raised.fWhere)
        numbers.push_back(raised);
    return numbers;
}

TEST(ErrorTexts, EveryRaisedNumberHasWordsOfItsOwn)
{
    ApplicationStrings strings;
    const std::vector<RaisedNumber> numbers = RaisedNumbers();
    // The sources raise a few hundred: far fewer means the list broke.
    ASSERT_GT(numbers.size(), 150u) << "scripts/errornumbers.py list gave too little";
    std::string missing;
    for (const RaisedNumber& raised : numbers) {
        ovak::VString words;
        const bool found = ovak::LanguageErrorWords(raised.fNumber, words);
        // The description a raised error gives, as faults, pages and logs show it.
        VError8Z_generic error(raised.fNumber);
        ovak::VString description;
        error.GetErrorDescription(description);
        const std::string shown = description.ToStdString();
        if (!found || words.IsEmpty() || shown.empty() || shown.rfind("Error ", 0) == 0)
            missing += std::to_string(raised.fNumber) + " (" + raised.fWhere + "): \"" + shown + "\"\n";
    }
    EXPECT_EQ(missing, "") << "error numbers without a text in app_resources/en.lproj";
}

// The numbers of the engine and of the language's own list read as their
// lists give them, not as another list's entry of the same magnitude.
TEST(ErrorTexts, NumbersReadFromTheirOwnList)
{
    ApplicationStrings strings;
    const struct {
        int32_t fNumber;
        const char* fWords;
    } cases[] = {
        {53, "The index is out of range."},
        {1115, "The value is already used in a unique field or index."},
        {-43, "The file is not found."},
        {-10716, "The value is neither an object nor a collection."},
        {9913, "The request could not be sent to the web service."},
    };
    for (const auto& c : cases) {
        ovak::VString words;
        EXPECT_TRUE(ovak::LanguageErrorWords(c.fNumber, words)) << c.fNumber;
        EXPECT_EQ(words.ToStdString(), c.fWords) << c.fNumber;
    }
}

}   // namespace
