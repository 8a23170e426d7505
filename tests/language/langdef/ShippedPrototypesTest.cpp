// The product's own prototype file, line by line: every prototype fits the
// compiler's line buffer, every descriptor written on the line becomes an
// entry (a stray character would silently end the list), every link stays
// inside the entry table, and a declared result reaches the grammar header.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "LanguageTestSupport.h"
#include "language/definition/detail/VListSyntaxAnalyser.h"
#include "../support/Bytes.h"

using lang_test::Read16;

using namespace ovak;

namespace {

// The descriptors of a line as written: the text after the second ':'.
int CountDescriptors(const std::string& inLine)
{
    size_t first = inLine.find(':');
    size_t second = first == std::string::npos ? first : inLine.find(':', first + 1);
    if (second == std::string::npos)
        return 0;
    static const std::regex kToken(R"(>=|<=|\+-|><|[^\s;|(){}'"])");
    std::string text = inLine.substr(second + 1);
    return int(std::distance(std::sregex_iterator(text.begin(), text.end(), kToken), std::sregex_iterator()));
}

}  // namespace

TEST(ShippedPrototypes, EveryLineCompilesWhole)
{
    std::ifstream in(langdef_test::kAppResources + "/gram.8zsyntax", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::string line;
    int number = 0, defined = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        ++defined;
        SCOPED_TRACE(std::to_string(number) + ": " + line);
        EXPECT_LE(line.size(), 255u);   // longer lines are cut before compiling

        VMemoryBuffer<> synt, gram;
        VString name;
        unsigned long theme = 0;
        VMakeSYNT().CompilePrototype(VString(line.c_str()), synt, name, &theme);
        VMakeGRAM().CompilePrototype(VString(line.c_str()), gram);
        EXPECT_FALSE(name.IsEmpty());

        const uint8_t* s = static_cast<const uint8_t*>(synt.GetDataPtr());
        int count = Read16(s);
        EXPECT_EQ(count, CountDescriptors(line));
        for (int k = 0; k < count; ++k) {
            const uint8_t* e = s + 4 + 12 * k;
            int16_t alternative = Read16(e + 2), next = Read16(e + 8);
            EXPECT_TRUE(alternative == -1 || (alternative >= 1 && alternative <= count)) << "entry " << k + 1;
            EXPECT_TRUE(next == -1 || (next >= 1 && next <= count)) << "entry " << k + 1;
        }

        const uint8_t* g = static_cast<const uint8_t*>(gram.GetDataPtr());
        EXPECT_EQ(Read16(g), count);
        bool hasResult = std::regex_search(line, std::regex(R"(^\s*[A-Za-z]\s*<\s*=\s*=)"));
        EXPECT_EQ(Read16(g + 2) != 2, hasResult);
    }
    EXPECT_GT(defined, 1000);
}

// The names users type: words of letters separated by single spaces. A digit
// stands only inside the few names that own one ("Base64", the product's "8Z"),
// never glued to a word by a careless split of a function name.
TEST(ShippedPrototypes, CommandNamesAreCleanWords)
{
    std::ifstream in(langdef_test::kAppResources + "/gram.8zsyntax", std::ios::binary);
    ASSERT_TRUE(in.good());
    static const std::regex kResult(R"(^\s*[A-Za-z]\s*<\s*=\s*=)");
    static const std::regex kWords(R"([A-Za-z]+|Base64|8Z)");
    std::string line;
    int number = 0;
    std::map<int, std::string> names;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string body = line.substr(0, line.find("//"));
        std::smatch m;
        if (std::regex_search(body, m, kResult))
            body = m.suffix();
        std::string name = body.substr(0, body.find(':'));
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (name.empty())
            continue;
        names[number] = name;
        SCOPED_TRACE(std::to_string(number) + ": " + line);
        std::istringstream words(name);
        std::string word, rebuilt;
        while (words >> word) {
            EXPECT_TRUE(std::regex_match(word, kWords)) << "word \"" << word << "\"";
            rebuilt += (rebuilt.empty() ? "" : " ") + word;
        }
        EXPECT_EQ(rebuilt, name) << "names keep single spaces";
    }
    // The names once written glued or split wrongly.
    const std::pair<int, const char*> kMended[] = {
        {393, "Add to date"}, {770, "Report report to blob"}, {771, "Report blob to report"},
        {933, "Test db 8Z"}, {1292, "Restart 8Z"}, {1418, "Get 8Z file"},
    };
    for (const auto& [n, name] : kMended)
        EXPECT_EQ(names[n], name) << "line " << n;
}
