// Names upper-cased the compiler's way: ASCII byte by byte, other names as
// text, cut to the target's size at a character boundary.
#include <gtest/gtest.h>

#include <string>

#include "language/tokens/CompilerNames.h"

namespace {

std::string Upper(const std::string& inName, size_t inSize = 256)
{
    unsigned char source[256] = {0};
    source[0] = static_cast<unsigned char>(inName.size());
    std::copy(inName.begin(), inName.end(), source + 1);
    unsigned char target[256] = {0};
    UpperStringForCompiler(source, target, inSize);
    return std::string(reinterpret_cast<const char*>(target + 1), target[0]);
}

TEST(CompilerNames, UpperCasesLikeTheCompiler)
{
    const struct {
        const char* fName;
        size_t fSize;
        const char* fExpected;
    } cases[] = {
        {"vTotal_2", 256, "VTOTAL_2"},
        {"[Customer]Name", 256, "[CUSTOMER]NAME"},
        {"abcdef", 4, "ABC"},                              // cut to size - 1
        {"\xc3\xa9t\xc3\xa9", 256, "\xc3\x89T\xc3\x89"},   // "été" as text
        {"\xc3\xa9t\xc3\xa9", 5, "\xc3\x89T"},             // never half a character
        {"", 256, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        EXPECT_EQ(Upper(c.fName, c.fSize), c.fExpected);
    }
    // In place.
    unsigned char name[] = {3, 'a', 'b', 'c'};
    UpperStringForCompiler(name, name, sizeof name + 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), 3), "ABC");
}

}   // namespace
