// The pass-through tokenizer: statements and INTO clauses.
#include "sql/remote/detail/SQLTokenizerINTO.h"

#include <string>

#include "platform/engine/DB8ZSQLServer.h"

using namespace ovak;

namespace sqlremote {

namespace {

// Skips a quoted text, bracketed name or comment starting at i; false when
// it does not close. Leaves i on the last character of the skipped part.
bool SkipQuoted(const std::u16string& inText, size_t& i)
{
    const char16_t c = inText[i];
    if (c == '\'' || c == '"' || c == '[' || c == '`') {
        const char16_t close = c == '[' ? u']' : c;
        for (size_t k = i + 1; k < inText.size(); ++k)
            if (inText[k] == close) {
                i = k;
                return true;
            }
        return false;
    }
    if (c == '-' && i + 1 < inText.size() && inText[i + 1] == '-') {
        size_t k = inText.find(u'\n', i);
        i = k == std::u16string::npos ? inText.size() - 1 : k;
        return true;
    }
    if (c == '/' && i + 1 < inText.size() && inText[i + 1] == '*') {
        size_t k = inText.find(u"*/", i + 2);
        if (k == std::u16string::npos)
            return false;
        i = k + 1;
        return true;
    }
    return true;
}

bool IsOpening(const std::u16string& inText, size_t i)
{
    const char16_t c = inText[i];
    return c == '\'' || c == '"' || c == '[' || c == '`' ||
           (i + 1 < inText.size() && ((c == '-' && inText[i + 1] == '-') || (c == '/' && inText[i + 1] == '*')));
}

std::u16string Units(const VString& inText)
{
    return std::u16string(reinterpret_cast<const char16_t*>(inText.GetCPointer()), size_t(inText.GetLength()));
}

VString FromUnits(const std::u16string& inUnits)
{
    return VString(reinterpret_cast<const UniChar*>(inUnits.data()), VIndex(inUnits.size()));
}

bool IsBlank(const std::u16string& inText)
{
    for (char16_t c : inText)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

bool IsWordChar(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsWhite(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void TrimWhite(std::u16string& ioText)
{
    while (!ioText.empty() && IsWhite(ioText.back()))
        ioText.pop_back();
}

bool EndsWith(const std::u16string& inText, char16_t inChar) { return !inText.empty() && inText.back() == inChar; }

// A bracketed name read from the end of the copy, whose closing "]" is
// already removed: up to a "[" preceded by one of inBefore (the "[" goes,
// the character before it stays); "]]" stands for one "]". False when a
// single "]" stands inside or no such "[" is found.
bool ReadBracketedFromEnd(std::u16string& ioCopy, const std::u16string& inBefore, std::u16string& outName)
{
    outName.clear();
    while (!ioCopy.empty()) {
        const char16_t c = ioCopy.back();
        if (c == '[' && ioCopy.size() >= 2 && inBefore.find(ioCopy[ioCopy.size() - 2]) != std::u16string::npos) {
            ioCopy.pop_back();
            return true;
        }
        if (c == ']') {
            if (ioCopy.size() < 2 || ioCopy[ioCopy.size() - 2] != ']')
                return false;
            ioCopy.pop_back();
        }
        outName.insert(outName.begin(), c);
        ioCopy.pop_back();
    }
    return false;
}

std::u16string ReadWordFromEnd(std::u16string& ioCopy)
{
    size_t n = ioCopy.size();
    while (n > 0 && IsWordChar(ioCopy[n - 1]))
        --n;
    std::u16string word = ioCopy.substr(n);
    ioCopy.resize(n);
    return word;
}

// A "<<name>>" target at the end of the copy: the name, without the
// surrounding brackets of a bracketed one.
bool GetNextLessLess(std::u16string& ioCopy, std::u16string& outToken)
{
    if (ioCopy.size() < 5)
        return false;
    ioCopy.resize(ioCopy.size() - 2);
    outToken.clear();
    while (ioCopy.size() >= 2 && !(ioCopy[ioCopy.size() - 2] == '<' && ioCopy.back() == '<')) {
        outToken.insert(outToken.begin(), ioCopy.back());
        ioCopy.pop_back();
    }
    if (ioCopy.size() < 2)
        return false;
    ioCopy.resize(ioCopy.size() - 2);
    if (outToken.size() >= 2 && outToken.front() == '[' && outToken.back() == ']')
        outToken = outToken.substr(1, outToken.size() - 2);
    return true;
}

// A name target at the end of the copy: ":name", ":$name", ":table.field"
// (either name bracketed).
bool GetNextName(std::u16string& ioCopy, std::u16string& outToken)
{
    if (EndsWith(ioCopy, ']')) {
        ioCopy.pop_back();
        if (!ReadBracketedFromEnd(ioCopy, u":.", outToken))
            return false;
    } else {
        outToken = ReadWordFromEnd(ioCopy);
    }
    if (outToken.empty() || ioCopy.empty())
        return false;
    const char16_t before = ioCopy.back();
    ioCopy.pop_back();
    if (before == ':')
        return true;
    if (before == '$') {
        if (!EndsWith(ioCopy, ':'))
            return false;
        ioCopy.pop_back();
        outToken.insert(outToken.begin(), u'$');
        return true;
    }
    if (before != '.')
        return false;
    outToken.insert(outToken.begin(), u'.');
    std::u16string table;
    if (EndsWith(ioCopy, ']')) {
        ioCopy.pop_back();
        if (!ReadBracketedFromEnd(ioCopy, u":", table))
            return false;
    } else {
        table = ReadWordFromEnd(ioCopy);
    }
    if (table.empty() || !EndsWith(ioCopy, ':'))
        return false;
    ioCopy.pop_back();
    outToken = table + outToken;
    return true;
}

bool GetNextToken(std::u16string& ioCopy, std::u16string& outToken)
{
    if (ioCopy.empty())
        return false;
    return EndsWith(ioCopy, '>') ? GetNextLessLess(ioCopy, outToken) : GetNextName(ioCopy, outToken);
}

// Removes a final "INTO" (any case) that follows white space.
bool ConsumeINTO(std::u16string& ioCopy)
{
    const size_t n = ioCopy.size();
    if (n < 5 || !IsWhite(ioCopy[n - 5]))
        return false;
    static const char16_t kInto[] = u"into";
    for (size_t i = 0; i < 4; ++i) {
        char16_t c = ioCopy[n - 4 + i];
        if (c >= 'A' && c <= 'Z')
            c = char16_t(c - 'A' + 'a');
        if (c != kInto[i])
            return false;
    }
    ioCopy.resize(n - 4);
    return true;
}

}   // namespace

void SQLTokenizerINTO::RightTrim(VString& ioStatement)
{
    VIndex n = ioStatement.GetLength();
    while (n > 0) {
        const UniChar c = ioStatement.GetUniChar(n);
        if (c != ';' && c != ' ' && c != '\t' && c != '\n' && c != '\r')
            break;
        --n;
    }
    ioStatement.Truncate(n);
}

VError SQLTokenizerINTO::TokenizeBySemiColon(const VString& inText, std::vector<VString>& outStatements)
{
    outStatements.clear();
    const std::u16string text = Units(inText);
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && IsOpening(text, i)) {
            if (!SkipQuoted(text, i))
                return MakeSQLSError(SQLS_ERR_SYNTAX);
            continue;
        }
        if (i == text.size() || text[i] == ';') {
            const std::u16string one = text.substr(start, i - start);
            if (!IsBlank(one))
                outStatements.push_back(FromUnits(one));
            start = i + 1;
        }
    }
    return VE_OK;
}

VError SQLTokenizerINTO::Tokenize(VString& ioStatement, std::vector<VString>& outTargets)
{
    outTargets.clear();
    RightTrim(ioStatement);
    // The clause is read from the end: targets separated by commas, then
    // "INTO" after white space; anything else means there is no clause.
    std::u16string copy = Units(ioStatement);
    std::vector<VString> targets;
    std::u16string token;
    while (GetNextToken(copy, token)) {
        targets.insert(targets.begin(), FromUnits(token));
        TrimWhite(copy);
        if (ConsumeINTO(copy)) {
            ioStatement.Truncate(VIndex(copy.size()));
            outTargets = std::move(targets);
            return VE_OK;
        }
        if (!EndsWith(copy, ','))
            break;
        copy.pop_back();
        TrimWhite(copy);
    }
    return VE_OK;
}

}   // namespace sqlremote
