// The compiler asks for the text of the first argument of a call, from the
// bytes of a formula's tokens: the argument rendered without table context,
// empty when the call has no argument or the bytes are none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../../language/parser/ParserTestSupport.h"
#include "compiler/ACompiler.h"
#include "compiler/detail/Z8Cto8Z.h"
#include "values/tokens/TokenFormat.h"

using namespace parse_test;

namespace {

// The token bytes of a line, as a formula holds them after its header.
std::string LineBytes(const Line& inLine)
{
    V8ZFormulaBuilder builder;
    for (const champoper& token : inLine)
        (void)builder.Put(token);
    calcrec** formula = builder.Create();
    std::string bytes(reinterpret_cast<const char*>(*formula) + kCalcHeaderSize, size_t((*formula)->tokenLength));
    DisposeFormula(formula);
    return bytes;
}

std::string Argument(Z8Cto8Z& ioCallbacks, const std::string& inBytes, int16_t inPosition, unsigned long inSize = 256)
{
    unsigned char text[256];
    std::memset(text, 0xFF, sizeof text);
    ioCallbacks.DetokenizeFirstFunctionCallParameter(inBytes.empty() ? nullptr : inBytes.data(), inBytes.size(),
                                                     inPosition, text, inSize);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

TEST(CompilerCallbacks, TheFirstArgumentOfACallComesBackAsText)
{
    ACompiler compiler;
    Z8Cto8Z callbacks(&compiler);
    const std::string call = LineBytes({Cmd(1), K(pareng), Var("a"), K(virgule), Num(2), K(parend)});
    const std::string nested =
        LineBytes({Cmd(1), K(pareng), K(pareng), Var("a"), K(parend), K(virgule), Num(2), K(parend)});
    const std::string bare = LineBytes({Cmd(1)});
    EXPECT_EQ(Argument(callbacks, call, 0), "$a");
    EXPECT_EQ(Argument(callbacks, nested, 0), "($a)");
    EXPECT_EQ(Argument(callbacks, bare, 0), "");   // no argument
    EXPECT_EQ(Argument(callbacks, "", 0), "");     // no tokens
    // The text is cut to the room given.
    EXPECT_EQ(Argument(callbacks, call, 0, 2), "$");
}

}   // namespace
