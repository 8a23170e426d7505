// Test support for the grammar parser: tokens built by kind (no language
// definition needed), methods made of token lines, and a compact dump of
// trees and rendered lines to compare shapes against.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "language/parser/detail/V8ZParseTree.h"
#include "language/parser/V8ZParser.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "language/tokens/V8ZTokens.h"

namespace parse_test {

using Line = std::vector<champoper>;

inline champoper K(uint8_t inKind) { return gram_detail::KindToken(inKind); }
inline champoper Named(uint8_t inKind, const char* inName)
{
    champoper t = K(inKind);
    (void)VStringToTokenString(ovak::VString(inName), t.payload, 256);
    return t;
}
inline champoper Var(const char* inName) { return Named(localvar, inName); }
inline champoper Mem(const char* inName) { return Named(tokenMember, inName); }
inline champoper Op(uint8_t inCode)
{
    champoper t = K(operation);
    t.payload[0] = inCode;
    return t;
}
inline champoper Num(double inValue)
{
    champoper t = K(constante);
    t.payload[0] = kConstReal;
    std::memcpy(t.payload + 2, &inValue, 8);
    return t;
}
inline champoper Cmd(int inNumber) { return gram_detail::CommandToken(inNumber); }
inline champoper Comment(const char* inText)
{
    champoper t = K(comment);
    (void)VStringToTokenString(ovak::VString(inText), t.payload + 2, 256);
    return t;
}

// A method of these lines (reference held by the caller).
inline V8ZTokens* Method(const std::vector<Line>& inLines)
{
    V8ZTokens* tokens = V8ZTokens::Create();
    for (const Line& line : inLines) {
        V8ZFormulaBuilder builder;
        for (const champoper& t : line)
            (void)builder.Put(t);
        (void)tokens->AddLine(builder.Create());
    }
    return tokens;
}

// A parser of its own for a test, released at the end of the scope.
struct ParserHolder {
    V8ZParser* parser = V8ZParser::CreateParser(nullptr, false);
    ~ParserHolder()
    {
        parser->SetDeleteOnRelease(true);
        parser->Release();
    }
    V8ZParseTreeNode* Parse(const std::vector<Line>& inLines)
    {
        V8ZTokens* method = Method(inLines);
        V8ZParseTreeNode* root = parser->Parse(method);
        method->Release();
        return root;
    }
};

// "x := 1", a line that parses.
inline const Line kAssignX = {Var("x"), K(assigne), Num(1)};

// "kind(child child)" with names for variables, members and commands.
std::string Dump(const V8ZParseTreeNode* inNode);
// Each line of a tokenized method as its token kinds ("26 7 2").
std::vector<std::string> Kinds(const V8ZTokens* inTokens);
std::vector<std::string> Kinds(const std::vector<Line>& inLines);

}  // namespace parse_test
