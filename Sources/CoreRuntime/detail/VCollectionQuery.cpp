// The collection query facility: a small scanner, a recursive-descent
// parser into a tree of comparisons joined by and/or/not (placeholders are
// resolved while parsing), and the evaluation of the tree on one element.
#include "Sources/CoreRuntime/detail/VCollectionQuery.h"

#include <cstdlib>
#include <string>

#include "platform/core/VError.h"

namespace ovak {

namespace {

using valuecmds::CompareJSON;
using valuecmds::CompareOptions;

// The two strict operators differ from their plain forms only in evaluation, where they compare
// without wildcards.
enum class cq_Op { kEqual, kStrictEqual, kNotEqual, kStrictNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual,
                   kKeyword, kIn };

// kBad is accepted by no parser rule, so a token that cannot be read always ends as a syntax
// error.
enum class cq_Tok { kEnd, kIdent, kText, kNumber, kPlaceholder, kOp, kAnd, kOr, kNot, kOpen, kClose, kBad };

// A default token is already the end token. Texts are stored without their quotes and placeholder
// names without the colon.
struct cq_Token {
    cq_Tok fKind = cq_Tok::kEnd;
    std::u16string fText;   // identifier, text, placeholder name or operator
    double fNumber = 0;
};

// Every character above 127 counts as a letter, so accented property names work unquoted. Digits
// are allowed only after the first character.
bool cq_IsIdentStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c > 127; }
bool cq_IsIdent(char16_t c) { return cq_IsIdentStart(c) || (c >= u'0' && c <= u'9'); }
bool cq_IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Only inText is folded, and only for A to Z, so inWord must be given in lower case. The final
// length test keeps "android" from matching "and".
bool cq_EqualsNoCase(const std::u16string& inText, const char* inWord)
{
    size_t i = 0;
    for (; inWord[i] != 0; ++i) {
        if (i >= inText.size())
            return false;
        char16_t c = inText[i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != char16_t(inWord[i]))
            return false;
    }
    return i == inText.size();
}

class cq_Scanner {
public:
    explicit cq_Scanner(const VString& inText)
    {
        for (VIndex i = 0; i < inText.GetLength(); ++i)
            fText.push_back(char16_t(inText[i]));
    }

    // Returns one token per call and moves fPos past it, or the end token once the text is used
    // up. The order of the tests decides how shared first characters are read, so a new token form
    // must be placed with care.
    cq_Token Next()
    {
        while (fPos < fText.size() && (fText[fPos] == u' ' || fText[fPos] == u'\t' || fText[fPos] == u'\r' ||
                                       fText[fPos] == u'\n'))
            ++fPos;
        cq_Token t;
        if (fPos >= fText.size())
            return t;
        const char16_t c = fText[fPos];
        auto two = [&](const char16_t* inPair) {
            return fPos + 1 < fText.size() && fText[fPos] == inPair[0] && fText[fPos + 1] == inPair[1];
        };
        if (c == u'(' || c == u')') {
            ++fPos;
            t.fKind = c == u'(' ? cq_Tok::kOpen : cq_Tok::kClose;
            return t;
        }
        // The text runs to the next quote of the same sort; there is no escape character. The
        // other quote can appear inside, as in "it's". Without a closing quote the token is bad
        // and the position stays where it is.
        if (c == u'\'' || c == u'"') {
            size_t end = fPos + 1;
            while (end < fText.size() && fText[end] != c)
                ++end;
            if (end >= fText.size()) {
                t.fKind = cq_Tok::kBad;
                return t;
            }
            t.fKind = cq_Tok::kText;
            t.fText = fText.substr(fPos + 1, end - fPos - 1);
            fPos = end + 1;
            return t;
        }
        // Takes ":1" as well as ":name". A dot ends the name, because cq_IsIdent does not accept
        // it, and a lone colon is a bad token.
        if (c == u':') {
            size_t end = fPos + 1;
            while (end < fText.size() && cq_IsIdent(fText[end]))
                ++end;
            if (end == fPos + 1) {
                t.fKind = cq_Tok::kBad;
                return t;
            }
            t.fKind = cq_Tok::kPlaceholder;
            t.fText = fText.substr(fPos + 1, end - fPos - 1);
            fPos = end;
            return t;
        }
        // A minus sign belongs to a number only when a digit follows it directly.
        if (cq_IsDigit(c) || (c == u'-' && fPos + 1 < fText.size() && cq_IsDigit(fText[fPos + 1]))) {
            size_t end = fPos + 1;
            while (end < fText.size() && (cq_IsDigit(fText[end]) || fText[end] == u'.' || fText[end] == u'e' ||
                                          fText[end] == u'E'))
                ++end;
            std::string digits(fText.begin() + long(fPos), fText.begin() + long(end));
            char* stop = nullptr;
            t.fNumber = std::strtod(digits.c_str(), &stop);
            // strtod must use up all the characters collected. For "1.2.3" it stops at the second
            // dot, so the whole run becomes one bad token instead of a number followed by
            // leftovers.
            t.fKind = stop != nullptr && *stop == 0 ? cq_Tok::kNumber : cq_Tok::kBad;
            fPos = end;
            return t;
        }
        // The doubled forms are tested before the single ones; otherwise "&&" would give two
        // and-tokens and the parser would fail on the second.
        if (two(u"&&") || two(u"||")) {
            t.fKind = c == u'&' ? cq_Tok::kAnd : cq_Tok::kOr;
            fPos += 2;
            return t;
        }
        if (c == u'&' || c == u'|') {
            t.fKind = c == u'&' ? cq_Tok::kAnd : cq_Tok::kOr;
            ++fPos;
            return t;
        }
        // Longer operators come before their own beginnings: with "=" ahead of "===", a strict
        // comparison would be cut into three tokens.
        static const char16_t* const kOps[] = {u"===", u"!==", u"==", u"!=", u"<=", u">=", u"=", u"#", u"<", u">", u"%"};
        for (const char16_t* op : kOps) {
            const std::u16string text(op);
            if (fText.compare(fPos, text.size(), text) == 0) {
                t.fKind = cq_Tok::kOp;
                t.fText = text;
                fPos += text.size();
                return t;
            }
        }
        // Reached only when "!==" and "!=" did not match, so this exclamation mark is a negation.
        if (c == u'!') {
            t.fKind = cq_Tok::kNot;
            ++fPos;
            return t;
        }
        // Dots stay inside the identifier, so "address.city" is one token holding a path. The
        // words and, or, not and in are recognized in any letter case; a property with such a name
        // can still be reached through an attribute placeholder.
        if (cq_IsIdentStart(c)) {
            size_t end = fPos + 1;
            while (end < fText.size() && (cq_IsIdent(fText[end]) || fText[end] == u'.'))
                ++end;
            t.fText = fText.substr(fPos, end - fPos);
            fPos = end;
            if (cq_EqualsNoCase(t.fText, "and"))
                t.fKind = cq_Tok::kAnd;
            else if (cq_EqualsNoCase(t.fText, "or"))
                t.fKind = cq_Tok::kOr;
            else if (cq_EqualsNoCase(t.fText, "not"))
                t.fKind = cq_Tok::kNot;
            else if (cq_EqualsNoCase(t.fText, "in")) {
                // "in" is passed on as an operator, so the parser handles it in the same place as
                // the comparison signs.
                t.fKind = cq_Tok::kOp;
                t.fText = u"in";
            } else
                t.fKind = cq_Tok::kIdent;
            return t;
        }
        t.fKind = cq_Tok::kBad;
        return t;
    }

private:
    std::u16string fText;
    size_t fPos = 0;
};

VString cq_ToVString(const std::u16string& inText)
{
    VString s;
    for (char16_t c : inText)
        s.AppendUniChar(UniChar(c));
    return s;
}

}  // namespace

// A comparison uses fPath, fOp and fValue; and/or nodes use both children, a not node only fLeft.
// The node holds its value itself, so evaluation needs neither the value list nor the settings.
struct VCollectionQuery::Node {
    enum Kind { kAnd, kOr, kNot, kCompare } fKind = kCompare;
    std::unique_ptr<Node> fLeft;
    std::unique_ptr<Node> fRight;
    VString fPath;
    cq_Op fOp = cq_Op::kEqual;
    VJSONValue fValue;
};

namespace {

// Works with one token of look-ahead. Each Parse method starts with fToken on the first token of
// its part and, on success, leaves it on the first token after it. A null node means failure, with
// the reason already in fError.
class cq_Parser {
public:
    // The values are kept by reference and the settings by pointer, so both must outlive the
    // parser.
    cq_Parser(const VString& inText, const std::vector<VJSONValue>& inValues, const VJSONObject* inSettings)
        : fScanner(inText), fValues(inValues), fSettings(inSettings)
    {
        fToken = fScanner.Next();
    }

    std::unique_ptr<VCollectionQuery::Node> ParseAll()
    {
        auto node = ParseOr();
        // Anything left after a complete expression is an error: "a = 1 b = 2" stops at b.
        if (node != nullptr && fToken.fKind != cq_Tok::kEnd)
            return Fail(kCollectionQueryErrSyntax);
        return node;
    }

    int32_t fError = 0;

private:
    using NodePtr = std::unique_ptr<VCollectionQuery::Node>;

    NodePtr Fail(int32_t inError)
    {
        // The first error is kept, so a failure found later cannot replace the original cause.
        if (fError == 0)
            fError = inError;
        return nullptr;
    }
    void Advance() { fToken = fScanner.Next(); }

    NodePtr Join(VCollectionQuery::Node::Kind inKind, NodePtr inLeft, NodePtr inRight)
    {
        auto node = std::make_unique<VCollectionQuery::Node>();
        node->fKind = inKind;
        node->fLeft = std::move(inLeft);
        node->fRight = std::move(inRight);
        return node;
    }

    NodePtr ParseOr()
    {
        // A chain is joined from the left: "a = 1 or b = 2 or c = 3" becomes an or node whose left
        // child joins the first two comparisons.
        NodePtr left = ParseAnd();
        while (left != nullptr && fToken.fKind == cq_Tok::kOr) {
            Advance();
            NodePtr right = ParseAnd();
            if (right == nullptr)
                return nullptr;
            left = Join(VCollectionQuery::Node::kOr, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr ParseAnd()
    {
        // And binds tighter than or, because ParseOr takes its operands from here: "a = 1 or b = 2
        // and c = 3" joins the last two comparisons first.
        NodePtr left = ParseNot();
        while (left != nullptr && fToken.fKind == cq_Tok::kAnd) {
            Advance();
            NodePtr right = ParseNot();
            if (right == nullptr)
                return nullptr;
            left = Join(VCollectionQuery::Node::kAnd, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr ParseNot()
    {
        // A negation covers only the next comparison or group, so "not a = 1 and b = 2" negates
        // just the first comparison. The recursion allows repeated negations.
        if (fToken.fKind == cq_Tok::kNot) {
            Advance();
            NodePtr inner = ParseNot();
            return inner != nullptr ? Join(VCollectionQuery::Node::kNot, std::move(inner), nullptr) : nullptr;
        }
        // Brackets add no node of their own; the inner tree is returned as it is, and its shape
        // keeps the grouping.
        if (fToken.fKind == cq_Tok::kOpen) {
            Advance();
            NodePtr inner = ParseOr();
            if (inner == nullptr)
                return nullptr;
            if (fToken.fKind != cq_Tok::kClose)
                return Fail(kCollectionQueryErrSyntax);
            Advance();
            return inner;
        }
        return ParseComparison();
    }

    // A named placeholder's value in the settings object's property inGroup.
    bool Named(const char* inGroup, const std::u16string& inName, VJSONValue& outValue) const
    {
        // Missing settings, or a group that is not an object, make the placeholder unresolved
        // instead of giving it an empty value.
        const VJSONObject* group = fSettings != nullptr ? fSettings->GetProperty(VString(inGroup)).GetObject() : nullptr;
        if (group == nullptr)
            return false;
        return group->GetProperty(cq_ToVString(inName), outValue);
    }

    bool Placeholder(const std::u16string& inName, const char* inGroup, VJSONValue& outValue) const
    {
        // A name starting with a digit is a position in the value list: ":2" takes index 1. A
        // mixed name such as ":1a" fails and is not looked up in the settings.
        if (!inName.empty() && cq_IsDigit(inName[0])) {
            size_t n = 0;
            for (char16_t c : inName) {
                if (!cq_IsDigit(c))
                    return false;
                n = n * 10 + size_t(c - u'0');
                // Tested after every digit, so n never grows far beyond the list size and a long
                // row of digits cannot overflow it. With three values, ":40" fails at the second
                // digit.
                if (n > fValues.size())
                    return false;
            }
            // Positions start at 1; without this test ":0" would index before the first value.
            if (n < 1)
                return false;
            outValue = fValues[n - 1];
            return true;
        }
        return Named(inGroup, inName, outValue);
    }

    NodePtr ParseComparison()
    {
        auto node = std::make_unique<VCollectionQuery::Node>();
        // The left side is always a property path, written directly or given by a placeholder.
        // Named path placeholders are looked up in "attributes", named values in "parameters",
        // while numbered ones share one list. A path that is not a text is refused.
        if (fToken.fKind == cq_Tok::kIdent) {
            node->fPath = cq_ToVString(fToken.fText);
        } else if (fToken.fKind == cq_Tok::kPlaceholder) {
            VJSONValue path;
            if (!Placeholder(fToken.fText, "attributes", path) || !path.IsString())
                return Fail(kCollectionQueryErrPlaceholder);
            path.GetString(node->fPath);
        } else {
            return Fail(kCollectionQueryErrSyntax);
        }
        Advance();
        if (fToken.fKind != cq_Tok::kOp)
            return Fail(kCollectionQueryErrSyntax);
        // This refers to the text inside fToken, so the operator must be translated before Advance
        // replaces the token.
        const std::u16string& op = fToken.fText;
        node->fOp = op == u"=" || op == u"==" ? cq_Op::kEqual
                    : op == u"==="           ? cq_Op::kStrictEqual
                    : op == u"!=" || op == u"#" ? cq_Op::kNotEqual
                    : op == u"!=="           ? cq_Op::kStrictNotEqual
                    : op == u"<"             ? cq_Op::kLess
                    : op == u"<="            ? cq_Op::kLessEqual
                    : op == u">"             ? cq_Op::kGreater
                    : op == u">="            ? cq_Op::kGreaterEqual
                    : op == u"%"             ? cq_Op::kKeyword
                                             : cq_Op::kIn;
        Advance();
        switch (fToken.fKind) {
            case cq_Tok::kText: node->fValue = VJSONValue(cq_ToVString(fToken.fText)); break;
            case cq_Tok::kNumber: node->fValue = VJSONValue(fToken.fNumber); break;
            case cq_Tok::kPlaceholder:
                if (!Placeholder(fToken.fText, "parameters", node->fValue))
                    return Fail(kCollectionQueryErrPlaceholder);
                break;
            // Of the bare words only true, false and null are values, in any letter case. Other
            // texts need quotes: name = Smith is a syntax error.
            case cq_Tok::kIdent:
                if (cq_EqualsNoCase(fToken.fText, "true"))
                    node->fValue = VJSONValue::Bool(true);
                else if (cq_EqualsNoCase(fToken.fText, "false"))
                    node->fValue = VJSONValue::Bool(false);
                else if (cq_EqualsNoCase(fToken.fText, "null"))
                    node->fValue.SetNull();
                else
                    return Fail(kCollectionQueryErrSyntax);
                break;
            default: return Fail(kCollectionQueryErrSyntax);
        }
        // No literal gives an array, so the list of an "in" comparison has to come from a
        // placeholder.
        if (node->fOp == cq_Op::kIn && !node->fValue.IsArray())
            return Fail(kCollectionQueryErrSyntax);
        Advance();
        return node;
    }

    cq_Scanner fScanner;
    cq_Token fToken;
    const std::vector<VJSONValue>& fValues;
    const VJSONObject* fSettings;
};

// A null property and a missing one are treated alike in the comparisons below.
bool cq_IsNothing(const VJSONValue& inValue) { return inValue.IsNull() || inValue.IsUndefined(); }

// The kinds that order against each other: numbers, texts, dates, booleans.
bool cq_Comparable(const VJSONValue& inA, const VJSONValue& inB)
{
    // Both sides must be of the same kind: the number 5 and the text "5" are not comparable, and
    // null, objects and arrays never are.
    return (inA.IsNumber() && inB.IsNumber()) || (inA.IsString() && inB.IsString()) ||
           (inA.IsDate() && inB.IsDate()) || (inA.IsBool() && inB.IsBool());
}

bool cq_Equal(const VJSONValue& inA, const VJSONValue& inB, const CompareOptions& inOptions, bool inWildcard)
{
    // A null target has to be handled before the kind test, which would refuse it; it matches null
    // and missing properties.
    if (inB.IsNull())
        return cq_IsNothing(inA);
    if (!cq_Comparable(inA, inB))
        return false;
    // The options are copied because the wildcard setting belongs to this comparison only. It is
    // switched on just for text targets.
    CompareOptions options = inOptions;
    options.fWildcard = inWildcard && inB.IsString();
    return CompareJSON(inA, inB, options) == 0;
}

// Whether a word of the text equals the searched word.
bool cq_HasWord(const VJSONValue& inValue, const VJSONValue& inWord, const CompareOptions& inOptions)
{
    const VString* text = inValue.GetStringPtr();
    if (text == nullptr || !inWord.IsString())
        return false;
    // Wildcards are on for each word, so the searched word may itself hold a pattern.
    CompareOptions options = inOptions;
    options.fWildcard = true;
    VIndex start = 0;
    const VIndex length = text->GetLength();
    // The loop goes one step past the text and reads a space there, so the last word is closed
    // like the others.
    for (VIndex i = 0; i <= length; ++i) {
        const UniChar c = i < length ? (*text)[i] : UniChar(' ');
        // An underscore separates words here, although it is part of an identifier in the scanner.
        const bool wordChar = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c > 127;
        if (wordChar)
            continue;
        // Skips the empty stretches between neighbouring separators. GetSubString counts from 1:
        // in "a bc" the second word has start 2 and i 4, so it is read from position 3 with length
        // 2.
        if (i > start) {
            VString word;
            text->GetSubString(start + 1, i - start, word);
            if (CompareJSON(VJSONValue(word), inWord, options) == 0)
                return true;
        }
        start = i + 1;
    }
    return false;
}

// Evaluates the tree recursively; and/or leave out the right side when the left one decides. It
// relies on the parser having set the children that each node kind needs.
bool cq_Evaluate(const VCollectionQuery::Node& inNode, const VJSONValue& inElement, const CompareOptions& inOptions)
{
    switch (inNode.fKind) {
        case VCollectionQuery::Node::kAnd:
            return cq_Evaluate(*inNode.fLeft, inElement, inOptions) && cq_Evaluate(*inNode.fRight, inElement, inOptions);
        case VCollectionQuery::Node::kOr:
            return cq_Evaluate(*inNode.fLeft, inElement, inOptions) || cq_Evaluate(*inNode.fRight, inElement, inOptions);
        case VCollectionQuery::Node::kNot: return !cq_Evaluate(*inNode.fLeft, inElement, inOptions);
        case VCollectionQuery::Node::kCompare: break;
    }
    const VJSONObject* object = inElement.GetObject();
    // An element that is not an object gets a default value here, so the comparison still runs
    // instead of failing.
    const VJSONValue value = object != nullptr ? valuecmds::GetPropertyAtPath(object, inNode.fPath) : VJSONValue();
    const VJSONValue& target = inNode.fValue;
    switch (inNode.fOp) {
        case cq_Op::kEqual: return cq_Equal(value, target, inOptions, true);
        case cq_Op::kStrictEqual: return cq_Equal(value, target, inOptions, false);
        case cq_Op::kNotEqual:
            // A null or missing property does not satisfy "a != 5", although it does satisfy "not
            // (a = 5)". A present value of another kind does match, since cq_Equal is false for
            // it. Against null, any present value matches.
            return target.IsNull() ? !cq_IsNothing(value) : !cq_IsNothing(value) && !cq_Equal(value, target, inOptions, true);
        case cq_Op::kStrictNotEqual:
            return target.IsNull() ? !cq_IsNothing(value)
                                   : !cq_IsNothing(value) && !cq_Equal(value, target, inOptions, false);
        case cq_Op::kKeyword: return cq_HasWord(value, target, inOptions);
        // Each list entry is compared as with "=", wildcards included, so a null entry matches a
        // missing property. An empty list matches nothing.
        case cq_Op::kIn: {
            const VJSONArray* list = target.GetArray();
            for (size_t i = 0; list != nullptr && i < list->GetCount(); ++i) {
                if (cq_Equal(value, *list->GetAtPtr(i), inOptions, true))
                    return true;
            }
            return false;
        }
        default: break;
    }
    // Only the four ordering operators get here. When the kinds differ or the property is missing,
    // all of them are false, so "a < 5" and "a >= 5" can both fail on the same element.
    if (!cq_Comparable(value, target))
        return false;
    const int order = CompareJSON(value, target, inOptions);
    switch (inNode.fOp) {
        case cq_Op::kLess: return order < 0;
        case cq_Op::kLessEqual: return order <= 0;
        case cq_Op::kGreater: return order > 0;
        case cq_Op::kGreaterEqual: return order >= 0;
        default: return false;
    }
}

}  // namespace

VCollectionQuery::VCollectionQuery() = default;
VCollectionQuery::~VCollectionQuery() = default;

// Must succeed before Matches can find anything. The former tree is replaced even on failure, so
// after a failed parse the query matches no element.
bool VCollectionQuery::Parse(const VString& inText, const std::vector<VJSONValue>& inValues,
                             const VJSONObject* inSettings, const CompareOptions& inOptions)
{
    fOptions = inOptions;
    cq_Parser parser(inText, inValues, inSettings);
    fRoot = parser.ParseAll();
    // A missing tree is reported by throwing the parser's first error, in addition to the false
    // result.
    if (fRoot != nullptr)
        return true;
    (void)vThrowError(MakeError(FourCC("dbmg"), uint32_t(parser.fError != 0 ? parser.fError : kCollectionQueryErrSyntax)));
    return false;
}

bool VCollectionQuery::Matches(const VJSONValue& inElement) const
{
    // Without a parsed tree every element is refused.
    return fRoot != nullptr && cq_Evaluate(*fRoot, inElement, fOptions);
}

}  // namespace ovak
