// The pass-through tokenizer: statements and INTO clauses.
#include "sql/remote/SQLTokenizerINTO.h"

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

void SkipSpaces(const std::u16string& inText, size_t& i)
{
    while (i < inText.size() && (inText[i] == ' ' || inText[i] == '\t' || inText[i] == '\r' || inText[i] == '\n'))
        ++i;
}

// A reference at i (":name" or "<<name>>"), its name; false when none.
bool ReadReference(const std::u16string& inText, size_t& i, std::u16string& outName)
{
    if (i < inText.size() && inText[i] == ':') {
        size_t k = i + 1;
        // Names may hold "$", "<>" prefixes, letters, digits, "_" and an element "{...}".
        if (k + 1 < inText.size() && inText[k] == '<' && inText[k + 1] == '>')
            k += 2;
        else if (k < inText.size() && inText[k] == '$')
            ++k;
        while (k < inText.size() && (IsWordChar(inText[k]) || inText[k] > 0x7F))
            ++k;
        if (k == i + 1)
            return false;
        outName = inText.substr(i + 1, k - i - 1);
        i = k;
        return true;
    }
    if (i + 1 < inText.size() && inText[i] == '<' && inText[i + 1] == '<') {
        const size_t close = inText.find(u">>", i + 2);
        if (close == std::u16string::npos || close == i + 2)
            return false;
        outName = inText.substr(i + 2, close - i - 2);
        i = close + 2;
        return true;
    }
    return false;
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
    std::u16string text = Units(ioStatement);
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsOpening(text, i)) {
            if (!SkipQuoted(text, i))
                return MakeSQLSError(SQLS_ERR_SYNTAX);
            continue;
        }
        const bool wordStart = i == 0 || !IsWordChar(text[i - 1]);
        if (!wordStart || i + 4 > text.size())
            continue;
        const std::u16string word = text.substr(i, 4);
        const bool into = (word[0] == 'I' || word[0] == 'i') && (word[1] == 'N' || word[1] == 'n') &&
                          (word[2] == 'T' || word[2] == 't') && (word[3] == 'O' || word[3] == 'o') &&
                          (i + 4 == text.size() || !IsWordChar(text[i + 4]));
        if (!into)
            continue;
        size_t k = i + 4;
        SkipSpaces(text, k);
        std::u16string name;
        // "INSERT INTO table": not a clause of ours.
        size_t probe = k;
        if (!ReadReference(text, probe, name)) {
            if (k >= text.size())
                return MakeSQLSError(SQLS_ERR_SYNTAX);
            continue;
        }
        std::vector<VString> targets;
        for (;;) {
            if (!ReadReference(text, k, name))
                return MakeSQLSError(SQLS_ERR_SYNTAX);
            targets.push_back(FromUnits(name));
            size_t after = k;
            SkipSpaces(text, after);
            if (after < text.size() && text[after] == ',') {
                k = after + 1;
                SkipSpaces(text, k);
                continue;
            }
            break;
        }
        ioStatement = FromUnits(text.substr(0, i) + u" " + text.substr(k));
        outTargets = std::move(targets);
        return VE_OK;
    }
    return VE_OK;
}

}   // namespace sqlremote
