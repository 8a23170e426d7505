// The CSS parser, its value parsers, the selector matcher and the colour
// parser. Texts are worked on as UTF-8; CSS syntax is ASCII, so names and
// values outside it pass through untouched.
#include "platform/core/VCSS.h"
#include "platform/core/VHexDigits.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

namespace ovak {

namespace {

using Text = std::string;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
// Bytes from 0x80 up belong to multi-byte UTF-8 characters. Counting them as name characters keeps
// a non-ASCII name in one piece.
bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           (static_cast<unsigned char>(c) >= 0x80);
}
// Changes ASCII letters only, byte for byte, so the lowered text has the same length and offsets
// as its source. ParseValue relies on that for URLs.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
Text LowerText(const Text& s)
{
    Text out(s);
    for (char& c : out)
        c = Lower(c);
    return out;
}
Text Trim(const Text& s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}
VString V(const Text& s) { return VString(s.c_str()); }

// A syntax error with its offset in the text.
struct SyntaxError {
    // A byte offset into the UTF-8 text. It holds for the original text as well as the stripped
    // one, because StripComments keeps the length.
    size_t fOffset;
    const char* fMessage;
};

// Replaces comments by spaces, keeping line breaks so offsets give lines.
Text StripComments(const Text& in)
{
    Text out(in);
    char quote = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        char c = out[i];
        // Inside a string a comment opener is plain text. A backslash hides the character after
        // it, so an escaped quote does not end the string, while an unescaped line break does.
        if (quote != 0) {
            if (c == '\\' && i + 1 < out.size())
                ++i;
            else if (c == quote || c == '\n')
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            size_t end = out.find("*/", i + 2);
            if (end == Text::npos)
                throw SyntaxError{i, "unterminated comment"};
            for (size_t k = i; k < end + 2; ++k)
                if (out[k] != '\n')
                    out[k] = ' ';
            i = end + 1;
        }
    }
    return out;
}

// The offset of the first top-level character among inStops from inPos
// (skipping strings and bracketed runs), or npos.
size_t FindTopLevel(const Text& s, size_t inPos, size_t inEnd, const char* inStops)
{
    // Round and square brackets share one depth count; braces are not counted. In "url(a;b);c" a
    // search for ";" passes the one at offset 5, which is at depth 1, and returns 8.
    int depth = 0;
    for (size_t i = inPos; i < inEnd; ++i) {
        char c = s[i];
        if (c == '"' || c == '\'') {
            size_t k = i + 1;
            while (k < inEnd && s[k] != c && s[k] != '\n') {
                if (s[k] == '\\')
                    ++k;
                ++k;
            }
            // A string has to close on its own line and before inEnd. The error points at the
            // opening quote.
            if (k >= inEnd || s[k] != c)
                throw SyntaxError{i, "unterminated string"};
            i = k;
            continue;
        }
        // Tested before the depth changes, so a bracket could itself be a stop character.
        if (depth == 0 && std::strchr(inStops, c) != nullptr)
            return i;
        if (c == '(' || c == '[')
            ++depth;
        else if ((c == ')' || c == ']') && depth > 0)
            --depth;
    }
    return Text::npos;
}

// The offset of the '}' that closes the block opened just before inPos.
size_t FindBlockEnd(const Text& s, size_t inPos)
{
    // Starts at 1 because the caller has already passed the opening brace. Braces inside strings
    // do not count. The scan runs to the end of the text, so callers working on a part of it
    // compare the result with their own end.
    int depth = 1;
    for (size_t i = inPos; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"' || c == '\'') {
            size_t j = i + 1;
            while (j < s.size() && s[j] != c) {
                if (s[j] == '\\')
                    ++j;
                ++j;
            }
            i = j;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return i;
        }
    }
    throw SyntaxError{inPos, "unterminated block"};
}

VCSSCompound ParseCompoundStart(char inCombinator)
{
    VCSSCompound c;
    c.fCombinator = inCombinator;
    return c;
}

// Moves i past the name. A backslash takes the next character into the name, and the backslash
// itself stays in the result. An empty result means that no name starts at i, which the selector
// parser reports as an error.
Text ReadName(const Text& s, size_t& i)
{
    size_t b = i;
    while (i < s.size() && (IsNameChar(s[i]) || s[i] == '\\')) {
        if (s[i] == '\\' && i + 1 < s.size())
            ++i;
        ++i;
    }
    return s.substr(b, i - b);
}

Text Unquote(const Text& s)
{
    // At least two characters are needed, or a lone quote would count as both the opening and the
    // closing one.
    if (s.size() >= 2 && (s[0] == '"' || s[0] == '\'') && s.back() == s[0])
        return s.substr(1, s.size() - 2);
    return s;
}

// Reads the compounds from left to right and stores each combinator on the compound to its right:
// "ul > li.a" becomes ul with combinator 0, then li with class a and combinator '>'. MatchFrom
// later walks that list backwards. inBase turns local offsets into offsets in the whole text for
// errors.
VCSSSelector ParseSelector(const Text& s, size_t inBase)
{
    VCSSSelector sel;
    size_t i = 0;
    // The explicit combinator seen since the last compound, or 0 if there was none.
    char pending = 0;
    bool inCompound = false;
    auto fail = [&](const char* m) { throw SyntaxError{inBase + i, m}; };
    // Returns the compound being read and opens a new one if a space or combinator ended the last.
    // If no explicit combinator was seen by then, the gap was mere white space, which means
    // descendant (' ').
    auto compound = [&]() -> VCSSCompound& {
        if (!inCompound) {
            if (!sel.fCompounds.empty() && pending == 0)
                pending = ' ';
            sel.fCompounds.push_back(ParseCompoundStart(sel.fCompounds.empty() ? 0 : pending));
            pending = 0;
            inCompound = true;
        }
        return sel.fCompounds.back();
    };
    while (i < s.size()) {
        char c = s[i];
        if (IsSpace(c)) {
            // A space only ends the compound. Whether it also stands for a combinator is decided
            // when the next compound opens, so the spaces in "a > b" add nothing.
            inCompound = false;
            ++i;
        } else if (c == '>' || c == '+' || c == '~') {
            // A combinator needs a compound on its left and cannot follow another one, so "> a"
            // and "a > + b" are errors.
            if (sel.fCompounds.empty() || pending != 0)
                fail("misplaced combinator");
            pending = c;
            inCompound = false;
            ++i;
        } else if (c == '*') {
            if (inCompound)
                fail("misplaced '*'");
            compound().fElement = VString("*");
            ++i;
        } else if (IsNameChar(c)) {
            // An element name can only open a compound. Names after '#', '.' and ':' are consumed
            // in their own branches and do not get here.
            if (inCompound)
                fail("misplaced element name");
            VCSSCompound& cp = compound();
            cp.fElement = V(ReadName(s, i));
        } else if (c == '#' || c == '.') {
            ++i;
            Text name = ReadName(s, i);
            if (name.empty())
                fail("missing name in selector");
            if (c == '#')
                compound().fId = V(name);
            else
                compound().fClasses.push_back(V(name));
        } else if (c == '[') {
            size_t end = s.find(']', i);
            if (end == Text::npos)
                fail("unterminated attribute selector");
            Text body = Trim(s.substr(i + 1, end - i - 1));
            VCSSAttributeTest t;
            // For "lang|=en" op is 4, the operator becomes '|' and the value starts at 6. A body
            // without an operator only asks for the attribute's presence, which the matcher knows
            // as operator 0.
            size_t op = body.find_first_of("=~|^$*");
            Text name = Trim(op == Text::npos ? body : body.substr(0, op));
            if (name.empty())
                fail("missing attribute name");
            t.fName = V(name);
            if (op != Text::npos) {
                size_t valueAt = op + 1;
                if (body[op] != '=') {
                    if (op + 1 >= body.size() || body[op + 1] != '=')
                        fail("bad attribute operator");
                    t.fOperator = body[op];
                    valueAt = op + 2;
                } else {
                    t.fOperator = '=';
                }
                t.fValue = V(Unquote(Trim(body.substr(valueAt))));
            }
            compound().fAttributes.push_back(t);
            i = end + 1;
        } else if (c == ':') {
            ++i;
            // A second colon is skipped, so "::name" and ":name" are stored alike.
            if (i < s.size() && s[i] == ':')
                ++i;
            Text name = LowerText(ReadName(s, i));
            if (name.empty())
                fail("missing pseudo-class name");
            if (i < s.size() && s[i] == '(') {
                size_t end = s.find(')', i);
                if (end == Text::npos)
                    fail("unterminated pseudo-class");
                // The argument is kept in the name in the form "lang(en)", without inner padding.
                // MatchCompound takes it apart again by position, so the two must agree on this
                // form.
                name += "(" + Trim(s.substr(i + 1, end - i - 1)) + ")";
                i = end + 1;
            }
            compound().fPseudo.push_back(V(name));
        } else {
            fail("unexpected character in selector");
        }
    }
    if (sel.fCompounds.empty())
        throw SyntaxError{inBase, "empty selector"};
    // Something like "a >" leaves a combinator that no compound has taken up.
    if (pending != 0)
        throw SyntaxError{inBase + s.size(), "selector ends with a combinator"};
    return sel;
}

// What the parsing functions share during one Parse call. It holds references, so the text, the
// lookup and the rule list must outlive it. Nested @media blocks add to the same list.
struct ParseState {
    const Text& fText;
    const VCSSParser::TypeLookup& fTypes;
    VCSSRuleList& fRules;
};

// Reads the declarations between inBegin and inEnd into ioRule. The semicolon after the last one
// may be missing, and empty declarations, as in ";;", are skipped.
void ParseDeclarations(ParseState& st, size_t inBegin, size_t inEnd, VCSSRuleSet& ioRule)
{
    const Text& s = st.fText;
    size_t i = inBegin;
    while (i < inEnd) {
        size_t stop = FindTopLevel(s, i, inEnd, ";");
        if (stop == Text::npos)
            stop = inEnd;
        Text decl = Trim(s.substr(i, stop - i));
        if (!decl.empty()) {
            // The first colon separates the two parts, so the value may contain more of them:
            // "a:b:c" gives property a and value "b:c".
            size_t colon = decl.find(':');
            if (colon == Text::npos)
                throw SyntaxError{i, "declaration without ':'"};
            Text prop = Trim(decl.substr(0, colon));
            Text value = Trim(decl.substr(colon + 1));
            if (prop.empty())
                throw SyntaxError{i, "declaration without a property"};
            for (char c : prop)
                if (!IsNameChar(c))
                    throw SyntaxError{i, "bad property name"};
            VCSSDeclaration d;
            // Looks from the end and allows spaces around the word: "red ! important" gives the
            // value "red" with the flag set. A '!' followed by anything else stays in the value.
            size_t bang = value.rfind('!');
            if (bang != Text::npos && LowerText(Trim(value.substr(bang + 1))) == "important") {
                d.fImportant = true;
                value = Trim(value.substr(0, bang));
            }
            if (value.empty())
                throw SyntaxError{i, "declaration without a value"};
            d.fProperty = V(prop);
            d.fText = V(value);
            // Without a lookup, or for a property it does not know, just the text is kept and no
            // value is checked.
            CSSProperty::eType type = st.fTypes ? st.fTypes(d.fProperty) : CSSProperty::UNTYPED;
            if (type != CSSProperty::UNTYPED) {
                d.fTyped = true;
                // A bad value is not a syntax error. The pair of fTyped true and type UNTYPED
                // marks the declaration, and Winners skips it, so another valid declaration of the
                // property can still apply.
                if (!VCSSParser::ParseValue(type, d.fText, d.fValue))
                    d.fValue.fType = CSSProperty::UNTYPED;   // invalid: takes no part in matching
            }
            ioRule.fDeclarations.push_back(std::move(d));
        }
        i = stop + 1;
    }
}

// No media text means that the block applies. Otherwise one item of the comma list must be exactly
// "all" or "screen": "print, screen" is accepted, while an item with further conditions is not.
bool MediaAccepted(const Text& inMedia)
{
    Text media = LowerText(Trim(inMedia));
    if (media.empty())
        return true;
    size_t i = 0;
    // The comparison includes the end so that the last item is read too; i then becomes size + 1
    // and the loop stops.
    while (i <= media.size()) {
        size_t comma = media.find(',', i);
        if (comma == Text::npos)
            comma = media.size();
        Text one = Trim(media.substr(i, comma - i));
        if (one == "all" || one == "screen")
            return true;
        i = comma + 1;
    }
    return false;
}

// Takes one rule or at-rule per pass and calls itself for the inside of an accepted @media block.
// Rules are appended in the order of the text, which matters because Winners lets the later of two
// equal rules win.
void ParseRules(ParseState& st, size_t inBegin, size_t inEnd)
{
    const Text& s = st.fText;
    size_t i = inBegin;
    while (true) {
        while (i < inEnd && IsSpace(s[i]))
            ++i;
        if (i >= inEnd)
            return;
        if (s[i] == '}')
            throw SyntaxError{i, "unexpected '}'"};
        // This one search serves both cases: an at-rule may end at ';' or open a block, while an
        // ordinary rule must reach '{' first.
        size_t open = FindTopLevel(s, i, inEnd, "{;}");
        if (s[i] == '@') {
            size_t k = i + 1;
            Text keyword = LowerText(ReadName(s, k));
            if (open == Text::npos)
                throw SyntaxError{i, "unterminated at-rule"};
            if (s[open] == ';') {   // @import, @charset, ...: nothing to read
                i = open + 1;
                continue;
            }
            if (s[open] == '}')
                throw SyntaxError{open, "unexpected '}'"};
            size_t close = FindBlockEnd(s, open + 1);
            // FindBlockEnd does not know inEnd, so a block that closes outside this range is
            // refused here.
            if (close > inEnd)
                throw SyntaxError{open, "unterminated block"};
            // Other at-rules with a block, and @media blocks that do not apply, are stepped over
            // whole. Their contents are not parsed, apart from finding the closing brace.
            if (keyword == "media" && MediaAccepted(s.substr(k, open - k)))
                ParseRules(st, open + 1, close);
            i = close + 1;
            continue;
        }
        if (open == Text::npos || s[open] != '{')
            throw SyntaxError{i, "expected '{'"};
        size_t close = FindBlockEnd(s, open + 1);
        if (close > inEnd)
            throw SyntaxError{open, "unterminated block"};
        VCSSRuleSet rule;
        size_t p = i;
        // Each comma-separated piece becomes one selector of the same rule. An empty piece, as in
        // "a,,b" or "a, {", reaches ParseSelector and fails there as an empty selector.
        while (p <= open) {
            size_t comma = FindTopLevel(s, p, open, ",");
            if (comma == Text::npos)
                comma = open;
            rule.fSelectors.push_back(ParseSelector(Trim(s.substr(p, comma - p)), p));
            p = comma + 1;
        }
        ParseDeclarations(st, open + 1, close, rule);
        st.fRules.push_back(std::move(rule));
        i = close + 1;
    }
}

// A number with its unit: "12", "-1.5px", "10pt", "50%", "2em".
bool ParseDimension(const Text& inText, double& outNumber, int& outUnit)
{
    Text t = LowerText(Trim(inText));
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    // Counts the digits on both sides of the point, so ".5" and "5." are numbers but "." and "+px"
    // are not.
    size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    // Converts just the part scanned above, so forms that strtod would also take do not get
    // through: "1e3" is cut into 1 and the unit "e3", which is then refused for its digit.
    outNumber = std::strtod(t.substr(0, i).c_str(), nullptr);
    Text unit = t.substr(i);
    if (unit.empty())
        outUnit = CSSProperty::UNIT_NONE;
    else if (unit == "px")
        outUnit = CSSProperty::UNIT_PX;
    else if (unit == "pt")
        outUnit = CSSProperty::UNIT_PT;
    else if (unit == "em")
        outUnit = CSSProperty::UNIT_EM;
    else if (unit == "%")
        outUnit = CSSProperty::UNIT_PERCENT;
    else {
        // An unlisted unit made of letters, such as "cm", is accepted as UNIT_OTHER. A space
        // before the unit fails here, so "12 px" is no dimension.
        for (char c : unit)
            if (!(c >= 'a' && c <= 'z'))
                return false;
        outUnit = CSSProperty::UNIT_OTHER;
    }
    // A number too large for a double becomes infinite and is refused. The outputs have been
    // written by then, so callers must go by the result.
    return std::isfinite(outNumber);
}

// The codes in the tables are zero or more, which leaves -1 free to mean that the word is not
// listed. The comparison is exact, so the text must already be lowered.
int Keyword(const Text& inText, std::initializer_list<std::pair<const char*, int>> inTable)
{
    for (const auto& [word, code] : inTable)
        if (inText == word)
            return code;
    return -1;
}

// Splits a comma list at top level, trimming and unquoting each item.
std::vector<VString> SplitList(const Text& inText)
{
    std::vector<VString> out;
    size_t i = 0;
    while (i <= inText.size()) {
        size_t comma = FindTopLevel(inText, i, inText.size(), ",");
        if (comma == Text::npos)
            comma = inText.size();
        // Trimming comes before unquoting, so spaces inside the quotes survive. A comma inside
        // quotes does not split, and empty items are dropped: "Arial, , serif" gives two names.
        Text one = Unquote(Trim(inText.substr(i, comma - i)));
        if (!one.empty())
            out.push_back(V(one));
        i = comma + 1;
    }
    return out;
}

bool HexDigit(char c, int& out)
{
    out = vHexDigitValue(c);
    return out >= 0;
}

// One rgb() component: 0..255 or a percentage; alpha 0..1 or a percentage.
bool ColorComponent(const Text& inText, bool inAlpha, int& out)
{
    double n = 0;
    int unit = 0;
    if (!ParseDimension(inText, n, unit))
        return false;
    // A plain number is already on the 0 to 255 scale for a colour but runs from 0 to 1 for alpha.
    // A percentage means the same for both.
    double scale = inAlpha ? 255.0 : 1.0;
    if (unit == CSSProperty::UNIT_PERCENT)
        n = n * 255.0 / 100.0;
    else if (unit == CSSProperty::UNIT_NONE)
        n = n * scale;
    else
        return false;
    // Rounds to the nearest integer and then clamps instead of failing: 50% is 127.5 and gives
    // 128, 300 gives 255 and -5 gives 0.
    n = std::floor(n + 0.5);
    out = n < 0 ? 0 : n > 255 ? 255 : int(n);
    return true;
}

}  // namespace

// Packs three counts into one number that can be compared directly: ids, then classes, attributes
// and pseudo-classes, then element names. "ul li.a" gives 0x000102 and "#m" gives 0x010000. A '*'
// counts for nothing.
uint32_t VCSSSelector::GetSpecificity() const
{
    uint32_t a = 0, b = 0, c = 0;
    for (const VCSSCompound& cp : fCompounds) {
        if (!cp.fId.IsEmpty())
            ++a;
        b += uint32_t(cp.fClasses.size() + cp.fAttributes.size() + cp.fPseudo.size());
        if (!cp.fElement.IsEmpty() && !cp.fElement.EqualToStringRaw(VString("*")))
            ++c;
    }
    // Without the limit, 256 classes would carry into the id byte. It also keeps the result at or
    // below 0xFFFFFF, so RuleRank can add 1 without overflow.
    auto clamp = [](uint32_t v) { return v > 255 ? 255u : v; };
    return (clamp(a) << 16) | (clamp(b) << 8) | clamp(c);
}

VCSSParser::VCSSParser(TypeLookup inTypes) : fTypes(std::move(inTypes)) {}

// Rules are collected in a local list and handed over only when the whole text has parsed, so a
// syntax error leaves ioRules untouched. outMessage is written on a syntax error only.
VError VCSSParser::Parse(const VString& inText, VCSSRuleList& ioRules, VString* outMessage) const
{
    Text original = inText.ToStdString();
    VCSSRuleList rules;
    try {
        Text text = StripComments(original);
        ParseState st{text, fTypes, rules};
        ParseRules(st, 0, text.size());
    } catch (const SyntaxError& e) {
        if (outMessage != nullptr) {
            // Lines are counted in the original text. Its offsets agree with those of the stripped
            // text the parser saw.
            size_t line = 1;
            for (size_t k = 0; k < e.fOffset && k < original.size(); ++k)
                if (original[k] == '\n')
                    ++line;
            *outMessage = V("line " + std::to_string(line) + ": " + e.fMessage);
        }
        return VE_CSS_SYNTAX;
    }
    // Added behind the rules already there, so of two texts parsed into one list the later one
    // wins ties.
    for (VCSSRuleSet& r : rules)
        ioRules.push_back(std::move(r));
    return VE_OK;
}

// Works on a local value and copies it out on success, so outValue is unchanged when the text does
// not fit the type.
bool VCSSParser::ParseValue(CSSProperty::eType inType, const VString& inText, VCSSValue& outValue)
{
    VCSSValue v;
    v.fType = inType;
    // Two forms of the text are needed: raw keeps the case for URLs and font names, and t is for
    // comparing keywords and units.
    Text raw = Trim(inText.ToStdString());
    Text t = LowerText(raw);
    // These two words are valid for every type, so they are settled before the type is looked at.
    if (t == "inherit" || t == "initial") {
        v.fInherit = t == "inherit";
        v.fInitial = t == "initial";
        outValue = v;
        return true;
    }
    bool ok = false;
    switch (inType) {
        case CSSProperty::AUTOLENGTH:
            if (t == "auto") {
                v.fAuto = true;
                ok = true;
                break;
            }
            [[fallthrough]];
        case CSSProperty::LENGTH:
        case CSSProperty::FONTSIZE:
        case CSSProperty::FONTSIZE_CSS:
            ok = ParseDimension(t, v.fNumber, v.fUnit);
            break;
        case CSSProperty::NUMBER:
            ok = ParseDimension(t, v.fNumber, v.fUnit) && v.fUnit == CSSProperty::UNIT_NONE;
            break;
        case CSSProperty::BOOL:
            ok = t == "true" || t == "false";
            v.fBool = t == "true";
            break;
        case CSSProperty::COLOR:
            ok = VCSSUtil::ParseColor(inText, v.fColor);
            break;
        case CSSProperty::URL:
            if (t.rfind("url(", 0) == 0 && t.back() == ')') {
                // Cuts off the four characters of "url(" and the closing bracket: "url(a.png)" has
                // 10 characters, and 5 of them from offset 4 give "a.png". The test is made on t
                // and the cut on raw, which works because both have the same length.
                v.fStrings.push_back(V(Unquote(Trim(raw.substr(4, raw.size() - 5)))));
                ok = true;
            } else if (raw.size() >= 2 && (raw[0] == '"' || raw[0] == '\'') && raw.back() == raw[0]) {
                v.fStrings.push_back(V(Unquote(raw)));
                ok = true;
            }
            break;
        case CSSProperty::FONTFAMILY:
            v.fStrings = SplitList(raw);
            ok = !v.fStrings.empty();
            break;
        case CSSProperty::FONTSTYLE:
            v.fCode = Keyword(t, {{"normal", 0}, {"italic", 1}, {"oblique", 2}});
            ok = v.fCode >= 0;
            break;
        case CSSProperty::FONTWEIGHT:
            // "bolder" and "lighter" get fixed weights here and do not depend on the parent
            // element.
            v.fCode = Keyword(t, {{"normal", 400}, {"bold", 700}, {"bolder", 900}, {"lighter", 100}});
            if (v.fCode < 0) {
                int unit = 0;
                double n = 0;
                // Whole numbers from 1 to 1000 are taken as they are: 450 is valid, 0 and 450.5
                // are not.
                if (ParseDimension(t, n, unit) && unit == CSSProperty::UNIT_NONE && n >= 1 && n <= 1000 &&
                    n == std::floor(n))
                    v.fCode = int(n);
            }
            ok = v.fCode >= 0;
            break;
        case CSSProperty::TEXTDECORATION:
            v.fCode = Keyword(t, {{"none", 0}, {"underline", 1}, {"line-through", 2}, {"overline", 3}});
            ok = v.fCode >= 0;
            break;
        case CSSProperty::TEXTALIGN:
            // Words with the same effect share a code, so "start" cannot be told from "left"
            // afterwards, nor "end" from "right".
            v.fCode = Keyword(t, {{"left", 1}, {"start", 1}, {"center", 2}, {"right", 3}, {"end", 3},
                                  {"justify", 4}, {"automatic", 0}});
            ok = v.fCode >= 0;
            break;
        case CSSProperty::VERTICALALIGN:
            v.fCode = Keyword(t, {{"top", 1}, {"middle", 2}, {"center", 2}, {"bottom", 3}, {"automatic", 0}});
            ok = v.fCode >= 0;
            break;
        case CSSProperty::BORDERSTYLE:
            v.fCode = Keyword(t, {{"none", 0}, {"hidden", 1}, {"dotted", 2}, {"dashed", 3}, {"solid", 4},
                                  {"double", 5}, {"groove", 6}, {"ridge", 7}, {"inset", 8}, {"outset", 9}});
            ok = v.fCode >= 0;
            break;
        case CSSProperty::UNTYPED:
            ok = true;
            break;
    }
    if (ok)
        outValue = v;
    return ok;
}

// ---------------------------------------------------------------- matcher

namespace {

bool HasWord(const Text& inList, const Text& inWord)
{
    size_t i = 0;
    while (i < inList.size()) {
        while (i < inList.size() && IsSpace(inList[i]))
            ++i;
        size_t b = i;
        while (i < inList.size() && !IsSpace(inList[i]))
            ++i;
        // Compares the whole word, so "btn" is not found in "btn-big". An empty inWord finds
        // nothing, since an empty run is not tested.
        if (i > b && inList.compare(b, i - b, inWord) == 0)
            return true;
    }
    return false;
}

// The same word test on UTF-16 units, without converting either text:
// class lists are tested for every rule against every element.
bool HasWordUnits(const VString& inList, const VString& inWord)
{
    auto space = [](UniChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    const UniChar* list = inList.GetCPointer();
    const UniChar* word = inWord.GetCPointer();
    VIndex n = inList.GetLength(), w = inWord.GetLength();
    VIndex i = 0;
    while (i < n) {
        while (i < n && space(list[i]))
            ++i;
        VIndex b = i;
        while (i < n && !space(list[i]))
            ++i;
        // The lengths are compared first, which settles most words without reading them. The test
        // respects case, and an empty word matches nothing.
        if (i - b == w && w > 0 && std::memcmp(list + b, word, size_t(w) * sizeof(UniChar)) == 0)
            return true;
    }
    return false;
}

// All parts of the compound must hold, and the first that fails ends the test. An empty element
// name puts no condition on the name, just like '*'.
bool MatchCompound(const VCSSCompound& inCompound, const ICSSElement& inElement)
{
    static const VString kAny("*"), kId("id");
    if (!inCompound.fElement.IsEmpty() && !inCompound.fElement.EqualToStringRaw(kAny) &&
        !inCompound.fElement.EqualToStringRaw(inElement.GetElementName()))
        return false;
    if (!inCompound.fId.IsEmpty()) {
        VString id;
        if (!inElement.GetElementAttributeValue(kId, id) || !id.EqualToStringRaw(inCompound.fId))
            return false;
    }
    if (!inCompound.fClasses.empty()) {
        VString classes = inElement.GetElementClass();
        for (const VString& c : inCompound.fClasses)
            if (!HasWordUnits(classes, c))
                return false;
    }
    for (const VCSSAttributeTest& a : inCompound.fAttributes) {
        VString value;
        // A missing attribute fails under every operator. One that is present but empty still
        // passes the plain presence test.
        if (!inElement.GetElementAttributeValue(a.fName, value))
            return false;
        Text have = value.ToStdString(), want = a.fValue.ToStdString();
        bool ok = true;
        switch (a.fOperator) {
            case 0: break;
            case '=': ok = have == want; break;
            case '~': ok = HasWord(have, want); break;
            // Matches the value itself or the value followed by a hyphen: "en" accepts "en" and
            // "en-US" but not "english".
            case '|': ok = have == want || have.rfind(want + "-", 0) == 0; break;
            // An empty wanted text is a prefix, suffix and part of every string, so these three
            // operators rule it out explicitly and match nothing.
            case '^': ok = !want.empty() && have.rfind(want, 0) == 0; break;
            case '$': ok = !want.empty() && have.size() >= want.size() &&
                           have.compare(have.size() - want.size(), want.size(), want) == 0; break;
            case '*': ok = !want.empty() && have.find(want) != Text::npos; break;
            default: ok = false;
        }
        if (!ok)
            return false;
    }
    for (const VString& p : inCompound.fPseudo) {
        Text pseudo = p.ToStdString();
        // lang() is the one pseudo-class tested here. Any other makes the compound fail, so a rule
        // using ":hover" does not apply through that selector.
        if (pseudo.rfind("lang(", 0) != 0)
            return false;
        // Removes the five characters of "lang(" and the closing bracket: "lang(en)" has 8
        // characters, and 2 from offset 5 give "en". Both sides are lowered, so case does not
        // matter.
        Text want = LowerText(pseudo.substr(5, pseudo.size() - 6));
        Text lang = LowerText(inElement.GetElementLangType().ToStdString());
        if (want.empty() || !(lang == want || lang.rfind(want + "-", 0) == 0))
            return false;
    }
    return true;
}

// Compound inIndex matches inElement and the compounds before it match
// through their combinators.
bool MatchFrom(const VCSSSelector& inSelector, size_t inIndex, const ICSSElement& inElement)
{
    // Matching runs from right to left: the compound is tested on this element first, and its
    // combinator then says where to look for the one before it. Index 0 has nothing to its left
    // and ends the recursion.
    const VCSSCompound& cp = inSelector.fCompounds[inIndex];
    if (!MatchCompound(cp, inElement))
        return false;
    if (inIndex == 0)
        return true;
    switch (cp.fCombinator) {
        case '>': {
            const ICSSElement* parent = inElement.GetElementParent();
            return parent != nullptr && MatchFrom(inSelector, inIndex - 1, *parent);
        }
        case '+': {
            const ICSSElement* prev = inElement.GetElementPrevious();
            return prev != nullptr && MatchFrom(inSelector, inIndex - 1, *prev);
        }
        case '~':
            // Tries all earlier siblings and not just the nearest that fits, because the rest of
            // the selector may hold for a farther one only.
            for (const ICSSElement* e = inElement.GetElementPrevious(); e != nullptr; e = e->GetElementPrevious())
                if (MatchFrom(inSelector, inIndex - 1, *e))
                    return true;
            return false;
        default:
            // The descendant case goes on upwards after a failure. For "a > b c", the nearest b
            // above c may not be a child of a while an outer b is.
            for (const ICSSElement* e = inElement.GetElementParent(); e != nullptr; e = e->GetElementParent())
                if (MatchFrom(inSelector, inIndex - 1, *e))
                    return true;
            return false;
    }
}

}  // namespace

bool VCSSMatch::Matches(const VCSSSelector& inSelector, const ICSSElement& inElement)
{
    // Starts at the last compound, which is the one that describes the element itself. The test
    // for an empty list also keeps size() - 1 from wrapping.
    return !inSelector.fCompounds.empty() && MatchFrom(inSelector, inSelector.fCompounds.size() - 1, inElement);
}

namespace {

// The rank of each rule for one element: 0 when no selector of the rule
// matches, else one more than the highest specificity of those that do.
uint32_t RuleRank(const VCSSRuleSet& inRule, const ICSSElement& inElement)
{
    bool matched = false;
    uint32_t specificity = 0;
    for (const VCSSSelector& sel : inRule.fSelectors)
        if (VCSSMatch::Matches(sel, inElement)) {
            uint32_t s = sel.GetSpecificity();
            if (!matched || s > specificity)
                specificity = s;
            matched = true;
        }
    // The added 1 keeps a match of specificity 0 apart from no match: a rule with the selector "*"
    // has rank 1. Winners takes the 1 off again.
    return matched ? specificity + 1 : 0;
}

// The winning declarations of the rules by their ranks (RuleRank).
std::vector<const VCSSDeclaration*> Winners(const VCSSRuleList& inRules, const std::vector<uint32_t>& inRanks)
{
    struct Winner {
        const VCSSDeclaration* fDecl;
        bool fImportant;
        uint32_t fSpecificity;
    };
    // Holds one entry per property, in the order in which the properties first appear, with
    // byProperty giving the index. The entries point into inRules, so that list must stay alive
    // and unchanged while the result is used.
    std::vector<Winner> winners;
    std::map<Text, size_t> byProperty;
    for (size_t r = 0; r < inRules.size(); ++r) {
        if (inRanks[r] == 0)
            continue;
        const uint32_t specificity = inRanks[r] - 1;
        for (const VCSSDeclaration& d : inRules[r].fDeclarations) {
            if (d.fTyped && d.fValue.fType == CSSProperty::UNTYPED)
                continue;
            Text key = d.fProperty.ToStdString();
            auto it = byProperty.find(key);
            if (it == byProperty.end()) {
                byProperty.emplace(key, winners.size());
                winners.push_back({&d, d.fImportant, specificity});
                continue;
            }
            // Importance is compared before specificity: an important declaration of specificity 1
            // stays against a later normal one of 256. A replacement takes over the same slot, so
            // the order of the properties does not change.
            Winner& w = winners[it->second];
            // Later rules win ties, so only a lower rank keeps the winner.
            if (d.fImportant < w.fImportant || (d.fImportant == w.fImportant && specificity < w.fSpecificity))
                continue;
            w = {&d, d.fImportant, specificity};
        }
    }
    std::vector<const VCSSDeclaration*> out;
    out.reserve(winners.size());
    for (const Winner& w : winners)
        out.push_back(w.fDecl);
    return out;
}

// True when every selector of the rule is one compound testing nothing
// but the element's name and classes: its match is the same for every
// element of that name and class list.
bool TestsNameAndClassOnly(const VCSSRuleSet& inRule)
{
    for (const VCSSSelector& sel : inRule.fSelectors) {
        // More than one compound means a combinator, and then the result depends on parents or
        // siblings too.
        if (sel.fCompounds.size() != 1)
            return false;
        const VCSSCompound& c = sel.fCompounds[0];
        if (!c.fId.IsEmpty() || !c.fAttributes.empty() || !c.fPseudo.empty())
            return false;
    }
    return true;
}

}   // namespace

std::vector<const VCSSDeclaration*> VCSSMatch::GetDeclarations(const VCSSRuleList& inRules,
                                                               const ICSSElement& inElement)
{
    // Ranks all rules afresh for this one element and keeps nothing. VCSSMatcher gives the same
    // winners but remembers part of the work.
    std::vector<uint32_t> ranks(inRules.size());
    for (size_t r = 0; r < inRules.size(); ++r)
        ranks[r] = RuleRank(inRules[r], inElement);
    return Winners(inRules, ranks);
}

// Sorts the rules once into those whose rank follows from name and class list alone, which can be
// remembered, and those that must be tested on each element.
VCSSMatcher::VCSSMatcher(const VCSSRuleList& inRules) : fRules(inRules), fPerElement(inRules.size())
{
    for (size_t r = 0; r < inRules.size(); ++r) {
        fPerElement[r] = !TestsNameAndClassOnly(inRules[r]);
        fAnyPerElement = fAnyPerElement || fPerElement[r];
    }
}

VCSSMatcher::~VCSSMatcher() = default;

// Looks up, or works out, the ranks that depend on name and classes, then adds the rules that need
// the element itself. The returned reference is either to a remembered entry or to
// fElementDeclarations. A later call may clear the one or overwrite the other, so use or copy the
// result before calling again.
const std::vector<const VCSSDeclaration*>& VCSSMatcher::GetDeclarations(const ICSSElement& inElement)
{
    const VString name = inElement.GetElementName();
    const VString classes = inElement.GetElementClass();
    // The name's length first, so that no two pairs give one key.
    const uint32_t length = uint32_t(name.GetLength());
    // The length takes two 16-bit units. Without it, name "ab" with class "c" and name "a" with
    // class "bc" would both give "abc".
    fKey.assign({char16_t(length >> 16), char16_t(length & 0xFFFF)});
    fKey.append(reinterpret_cast<const char16_t*>(name.GetCPointer()), size_t(name.GetLength()));
    fKey.append(reinterpret_cast<const char16_t*>(classes.GetCPointer()), size_t(classes.GetLength()));
    auto found = fByNameAndClass.find(fKey);
    if (found == fByNameAndClass.end()) {
        // A matcher kept for many documents forgets what it learned past
        // this many pairs, so that its memory stays bounded.
        if (fByNameAndClass.size() >= kKnownLimit)
            fByNameAndClass.clear();
        Known known;
        // Rules that need the element keep rank 0 here, so the remembered winners are right for an
        // element that none of those rules match.
        known.fRanks.assign(fRules.size(), 0);
        for (size_t r = 0; r < fRules.size(); ++r)
            if (!fPerElement[r])
                known.fRanks[r] = RuleRank(fRules[r], inElement);
        known.fDeclarations = Winners(fRules, known.fRanks);
        found = fByNameAndClass.emplace(fKey, std::move(known)).first;
    }
    const Known& known = found->second;
    if (!fAnyPerElement)
        return known.fDeclarations;
    // Stays empty until the first per-element rule matches. The remembered ranks are thus copied
    // only when needed, and an empty list afterwards means that the remembered winners stand.
    std::vector<uint32_t> ranks;
    for (size_t r = 0; r < fRules.size(); ++r) {
        if (!fPerElement[r])
            continue;
        const uint32_t rank = RuleRank(fRules[r], inElement);
        if (rank == 0)
            continue;
        if (ranks.empty())
            ranks = known.fRanks;
        ranks[r] = rank;
    }
    if (ranks.empty())
        return known.fDeclarations;
    // The winners are chosen anew from the full set of ranks, since an added rule may beat
    // remembered ones in the middle of the order.
    fElementDeclarations = Winners(fRules, ranks);
    return fElementDeclarations;
}

// ---------------------------------------------------------------- colours

namespace {

// "#" and 3, 4, 6 or 8 hex digits given without the "#".
bool css_HexColor(const char* inHex, size_t inSize, uint32_t& outARGB)
{
    int d[8] = {};
    if (inSize != 3 && inSize != 4 && inSize != 6 && inSize != 8)
        return false;
    for (size_t i = 0; i < inSize; ++i)
        if (!HexDigit(inHex[i], d[i]))
            return false;
    uint32_t r, g, b, a = 255;
    if (inSize <= 4) {
        // Multiplying by 17 doubles the digit: f is 15 and gives 255, a is 10 and gives 170, or
        // 0xAA.
        r = uint32_t(d[0] * 17);
        g = uint32_t(d[1] * 17);
        b = uint32_t(d[2] * 17);
        if (inSize == 4)
            a = uint32_t(d[3] * 17);
    } else {
        r = uint32_t(d[0] * 16 + d[1]);
        g = uint32_t(d[2] * 16 + d[3]);
        b = uint32_t(d[4] * 16 + d[5]);
        if (inSize == 8)
            a = uint32_t(d[6] * 16 + d[7]);
    }
    // Alpha comes last in the text but goes into the top byte. "f00" gives 0xFFFF0000, since alpha
    // is 255 unless digits for it are present.
    outARGB = (a << 24) | (r << 16) | (g << 8) | b;
    return true;
}

}   // namespace

bool VCSSUtil::ParseColor(const VString& inText, uint32_t& outARGB)
{
    // The common "#rrggbb" straight from the text's units: no copy, nothing
    // to trim (hex digits of either case).
    const VIndex length = inText.GetLength();
    const UniChar* units = inText.GetCPointer();
    // These lengths allow 3 to 8 digits after the '#', which is what hex can hold. Counts of 5 and
    // 7 get through here and are refused by css_HexColor.
    if (length >= 4 && length <= 9 && units[0] == '#') {
        char hex[8];
        bool plain = true;
        for (VIndex i = 1; i < length && plain; ++i) {
            // The range test must come before the cast to char, or a unit such as 0x0130 would be
            // cut to 0x30 and pass for the digit 0.
            plain = units[i] < 0x80 && vHexDigitValue(char(units[i])) >= 0;
            hex[i - 1] = char(units[i]);
        }
        // A text that is not plain, such as "#fff" with a space behind it, is no error yet: it
        // goes on to the trimming path below.
        if (plain)
            return css_HexColor(hex, size_t(length - 1), outARGB);
    }
    // A colour name ("blue") lowered straight from the text's units, as
    // short as the string keeps inside itself; any other text trimmed and
    // lowered.
    bool word = length > 0 && length <= 15;
    for (VIndex i = 0; i < length && word; ++i)
        word = (units[i] >= 'a' && units[i] <= 'z') || (units[i] >= 'A' && units[i] <= 'Z');
    Text t;
    if (word) {
        t.resize(size_t(length));
        for (VIndex i = 0; i < length; ++i)
            t[size_t(i)] = Lower(char(units[i]));
    } else {
        t = LowerText(Trim(inText.ToStdString()));
    }
    if (t.empty())
        return false;
    if (t[0] == '#')
        return css_HexColor(t.data() + 1, t.size() - 1, outARGB);
    if ((t.rfind("rgb(", 0) == 0 || t.rfind("rgba(", 0) == 0) && t.back() == ')') {
        size_t open = t.find('(');
        // Takes what is between the brackets: "rgb(1,2,3)" has 10 characters with the bracket at
        // 3, so 5 characters from offset 4 give "1,2,3".
        Text body = t.substr(open + 1, t.size() - open - 2);
        std::vector<Text> parts;
        size_t i = 0;
        while (i <= body.size()) {
            size_t comma = body.find(',', i);
            if (comma == Text::npos)
                comma = body.size();
            parts.push_back(Trim(body.substr(i, comma - i)));
            i = comma + 1;
        }
        // Both spellings accept three or four parts. A trailing comma adds an empty part, which
        // counts here and which ColorComponent refuses.
        if (parts.size() != 3 && parts.size() != 4)
            return false;
        // Alpha starts as 255, so three parts give an opaque colour. outARGB is set only after
        // every part has been read without error.
        int c[4] = {0, 0, 0, 255};
        for (size_t k = 0; k < parts.size(); ++k)
            if (!ColorComponent(parts[k], k == 3, c[k]))
                return false;
        outARGB = (uint32_t(c[3]) << 24) | (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | uint32_t(c[2]);
        return true;
    }
    // Names compared by their length first.
    static constexpr std::pair<std::string_view, uint32_t> kNames[] = {
        {"black", 0x000000},  {"silver", 0xC0C0C0}, {"gray", 0x808080},   {"grey", 0x808080},    {"white", 0xFFFFFF},
        {"maroon", 0x800000}, {"red", 0xFF0000},    {"purple", 0x800080}, {"fuchsia", 0xFF00FF}, {"magenta", 0xFF00FF},
        {"green", 0x008000},  {"lime", 0x00FF00},   {"olive", 0x808000},  {"yellow", 0xFFFF00},  {"navy", 0x000080},
        {"blue", 0x0000FF},   {"teal", 0x008080},   {"aqua", 0x00FFFF},   {"cyan", 0x00FFFF},    {"orange", 0xFFA500},
    };
    // Handled apart from the table because the names there are given full alpha, while this one is
    // 0 in all four bytes.
    if (t == "transparent") {
        outARGB = 0;
        return true;
    }
    for (const auto& [name, rgb] : kNames)
        if (t == name) {
            outARGB = 0xFF000000u | rgb;
            return true;
        }
    return false;
}

}  // namespace ovak
