// Test support for the grammar parser (see ParserTestSupport.h).
#include "ParserTestSupport.h"

namespace parse_test {

namespace {
// Turns trees and token lines into short strings, so that a test can compare a whole structure in
// one expectation. Dump walks a tree recursively and puts the children in parentheses after the
// node, while Kinds lists token kinds line by line and drops names and values.
std::string Name(const champoper& t, int inOffset)
{
    ovak::VString name;
    TokenStringToVString(t.payload + inOffset, name);
    return name.ToStdString();
}
}  // namespace

std::string Dump(const V8ZParseTreeNode* n)
{
    if (n == nullptr)
        return "null";
    const champoper& t = n->fToken;
    std::string s;
    switch (t.kind) {
        case localvar: s = Name(t, 0); break;
        // A first payload byte of 0 means no name: that node is the access itself, and the name is
        // in its child.
        case tokenMember: s = t.payload[0] != 0 ? "." + Name(t, 0) : "member"; break;
        case fonction: s = "cmd" + std::to_string(gram_detail::CommandNumber(t)); break;
        case constante:
            if (t.payload[0] == kConstText) {
                s = "'" + Name(t, 2) + "'";
            } else {
                double v;
                // The number is copied out because offset 2 is not aligned for a double. It is
                // shown truncated, so 2.5 reads as 2.
                std::memcpy(&v, t.payload + 2, 8);
                s = std::to_string(int(v));
            }
            break;
        case operation: s = "op" + std::to_string(int(t.payload[0])); break;
        default: s = "k" + std::to_string(int(t.kind)); break;
    }
    if (!n->fChildren.empty()) {
        s += "(";
        for (size_t i = 0; i < n->fChildren.size(); ++i)
            s += (i > 0 ? " " : "") + Dump(n->fChildren[i]);
        s += ")";
    }
    return s;
}

std::vector<std::string> Kinds(const V8ZTokens* inTokens)
{
    std::vector<std::string> lines;
    // Lines count from 1, and a null method gives an empty list.
    for (int i = 1; inTokens != nullptr && i <= inTokens->GetCount(); ++i) {
        std::string s;
        for (V8ZTokenIterator it(inTokens->GetLine(i)); it.IsValid(); ++it)
            s += (s.empty() ? "" : " ") + std::to_string(int(it.GetToken().kind));
        lines.push_back(s);
    }
    return lines;
}

std::vector<std::string> Kinds(const std::vector<Line>& inLines)
{
    V8ZTokens* tokens = Method(inLines);
    std::vector<std::string> kinds = Kinds(tokens);
    tokens->Release();
    return kinds;
}

}  // namespace parse_test
