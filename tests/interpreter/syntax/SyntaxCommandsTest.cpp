// The syntax private commands run from methods: token kind names of a
// line, whether a text parses, and the rewritten form of a member read.
#include <gtest/gtest.h>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/detail/V8ZSyntaxCommands.h"

using interp_test::Harness;

namespace {

TEST(SyntaxCommands, TokenKindNames)
{
    EXPECT_EQ(ovak::tokenTypeName(26).ToStdString(), "localvar");
    EXPECT_EQ(ovak::tokenTypeName(52).ToStdString(), "lastTokenConst");
    for (unsigned char none : {45, 48, 51, 53, 200})
        EXPECT_TRUE(ovak::tokenTypeName(none).IsEmpty()) << int(none);
}

TEST(SyntaxCommands, TokenizeALine)
{
    Harness h;
    EXPECT_EQ(h.Run("vT:=_8Z_TOKENIZE(\"$a:=1\";1=1)\nvU:=_8Z_TOKENIZE(\"$o.name:=vX\";1=1)"), 0);
    EXPECT_EQ(h.Text("vT"), "localvar assigne constante ");
    EXPECT_EQ(h.Text("vU"), "localvar tokenMember assigne variab ");
}

TEST(SyntaxCommands, ParseAndTransformAString)
{
    Harness h;
    EXPECT_EQ(h.Run("vOK:=_8Z_SYNTAX_PARSE_STRING(\"$a:=1+2\")\nvEmpty:=_8Z_SYNTAX_PARSE_STRING(\"\")\n"
                    "vBad:=_8Z_SYNTAX_PARSE_STRING(\"$a:=:=(\")"),
              0);
    EXPECT_TRUE(h.Bool("vOK"));
    EXPECT_TRUE(h.Bool("vEmpty"));
    EXPECT_FALSE(h.Bool("vBad"));
    // The member read becomes a call of the get command (1496) on the object and the name.
    EXPECT_EQ(h.Run("vT:=_8Z_SYNTAX_PREPROCESS_STRING(\"$a:=$o.name\")"), 0);
    EXPECT_NE(h.Text("vT").find("1496($o;\"name\")"), std::string::npos) << h.Text("vT");
    EXPECT_EQ(h.Text("vT").find(".name"), std::string::npos) << h.Text("vT");
}

}  // namespace
