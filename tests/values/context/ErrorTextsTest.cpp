// Every language error number the product raises reads as words of its own
// through the strings the application ships: scripts/errornumbers.py finds
// the numbers in the sources (the raise sites and the constants they name),
// so a new number raised without a text fails here with its place.
#include <gtest/gtest.h>

#include "tests/support/ApplicationStrings.h"
#include "values/context/VLanguageErrors.h"

#include <cstdio>
#include <fstream>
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

// The page of the error numbers (docs/errors.md, written by
// scripts/errors-page.py from the strings) gives each number the words the
// product itself shows for it: the script's reading of the strings cannot
// drift from the product's lookup unseen.
TEST(ErrorTexts, TheErrorsPageGivesTheProductsWords)
{
    ApplicationStrings strings;
    std::ifstream page(OVAK_SOURCE_DIR "/docs/errors.md");
    ASSERT_TRUE(page.good()) << "docs/errors.md cannot be read";
    std::string line, differ;
    size_t rows = 0;
    while (std::getline(page, line)) {
        // "| number | text | cause |", the text without a "|" of its own.
        if (line.size() < 4 || line[0] != '|' || (line[2] == '-' && line[3] == '-'))
            continue;
        const size_t numberEnd = line.find('|', 1);
        const size_t textEnd = line.find(" | ", numberEnd + 1);
        if (numberEnd == std::string::npos || textEnd == std::string::npos)
            continue;
        const std::string number = line.substr(2, numberEnd - 3);
        if (number.empty() || number.find_first_not_of("-0123456789") != std::string::npos)
            continue;
        const std::string text = line.substr(numberEnd + 2, textEnd - numberEnd - 2);
        ovak::VString words;
        (void)ovak::LanguageErrorWords(std::stoi(number), words);
        if (words.ToStdString() != text)
            differ += number + ": the page says \"" + text + "\", the product \"" + words.ToStdString() + "\"\n";
        ++rows;
    }
    EXPECT_GT(rows, 150u) << "docs/errors.md lists too few numbers";
    EXPECT_EQ(differ, "") << "run scripts/errors-page.py";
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
