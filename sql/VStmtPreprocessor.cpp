// Two single walks over the statement: comments out, references to "?".
#include "sql/VStmtPreprocessor.h"

#include <string>

using namespace ovak;

namespace {

// The characters that end a name: the digits, the point, the colon, then
// the operators, the quotes and the backslash.
const std::u16string& EndSet()
{
    static const std::u16string sSet = u"0123456789.:<>+-/*=;,^()~|&!?%\"'\\";
    return sSet;
}

bool Ends(UniChar inChar, bool inFirst, bool inPointEnds)
{
    const size_t at = EndSet().find(char16_t(inChar));
    if (at == std::u16string::npos)
        return false;
    if (inFirst)
        return true;
    if (at == 10)
        return inPointEnds;
    return at >= 11;
}

}   // namespace

void VStmtPreprocessor::SkipComments()
{
    const VIndex n = fInput.GetLength();
    std::u16string out;
    out.reserve(size_t(n));
    UniChar quote = 0;
    auto at = [&](VIndex i) -> UniChar { return i < n ? fInput.GetUniChar(i + 1) : 0; };
    for (VIndex i = 0; i < n; ++i) {
        const UniChar c = at(i);
        if (quote != 0) {
            out.push_back(char16_t(c));
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'' || c == '`') {
            quote = c;
            out.push_back(char16_t(c));
        } else if (c == '/' && i + 1 < n && at(i + 1) == '*') {
            // The search for the end starts at the slash: "/*/" is a whole
            // comment; without an end the rest is dropped.
            VIndex j = i + 1;
            while (j + 1 < n && !(at(j) == '*' && at(j + 1) == '/'))
                ++j;
            i = j + 1 < n ? j + 1 : n;
        } else if (c == '/' && i + 1 < n && at(i + 1) == '/') {
            VIndex j = i + 2;
            while (j < n && at(j) != '\r' && at(j) != '\n')
                ++j;
            i = j;   // the ending CR or LF goes with the comment
        } else {
            out.push_back(char16_t(c));
        }
    }
    fInput.FromUniString(reinterpret_cast<const UniChar*>(out.data()), VIndex(out.size()));
}

int32_t VStmtPreprocessor::_AddPlaceHolder(int32_t inStart)
{
    const int32_t n = fInput.GetLength();
    auto at = [&](int32_t i) -> UniChar { return i >= 0 && i < n ? fInput.GetUniChar(i + 1) : 0; };
    int32_t i = inStart;
    bool bracketForm = false;
    if (at(i) == '[') {
        bracketForm = true;
        ++i;
    }
    if (at(i) == '-') {
        if (at(i + 1) != '>')
            return -100;
        i += 2;
    }
    Placeholder p;
    std::u16string name;
    if (at(i) == '$') {
        p.fScope = 0;
        name.push_back(u'$');
        ++i;
    } else if (at(i) == '<' && at(i + 1) == '>') {
        p.fScope = 2;
        name.append(u"<>");
        i += 2;
    } else if (at(i) == 0x00D7) {
        p.fScope = 2;
        name.push_back(char16_t(0x00D7));
        ++i;
    } else if (at(i) == '[') {
        // Fields are not bound through this route: no placeholder.
        return -100;
    }
    const size_t prefix = name.size();
    int32_t last = i - 1;
    for (bool first = true; i < n; ++i, first = false) {
        const UniChar c = at(i);
        if (c == ']' && bracketForm)
            break;
        if (c < 0x20 || c == ' ' || c == '[' || c == ']' || Ends(c, first, true))
            break;
        name.push_back(char16_t(c));
        last = i;
    }
    if (bracketForm) {
        if (at(i) != ']')
            return -100;
        last = i;
    }
    while (name.size() > prefix && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    if (name.size() == prefix)
        return -100;
    p.fName.FromUniString(reinterpret_cast<const UniChar*>(name.data()), VIndex(name.size()));
    fPlaceholders.push_back(std::move(p));
    fOutput += VString("?");
    return last;
}

int16_t VStmtPreprocessor::Start()
{
    const int32_t n = fInput.GetLength();
    auto at = [&](int32_t i) -> UniChar { return i >= 0 && i < n ? fInput.GetUniChar(i + 1) : 0; };
    auto append = [&](UniChar c) { fOutput.AppendUniChar(c); };
    UniChar quote = 0;
    for (int32_t i = 0; i < n; ++i) {
        const UniChar c = at(i);
        if (c == '\\') {
            append(c);
            if (i + 1 < n)
                append(at(++i));
            continue;
        }
        if (quote != 0) {
            append(c);
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == 0x00A0) {
            append(' ');
        } else if (c == '"' || c == '\'') {
            quote = c;
            append(c);
        } else if (c == ':' && i + 2 < n) {
            const int32_t last = _AddPlaceHolder(i + 1);
            if (last == -100)
                append(c);
            else
                i = last;
        } else if (c == '<' && at(i + 1) == '<') {
            // A ">>" at least three characters further on closes it.
            int32_t close = -1;
            for (int32_t j = i + 3; j + 1 < n && close < 0; ++j)
                if (at(j) == '>' && at(j + 1) == '>')
                    close = j;
            const int32_t last = close >= 0 ? _AddPlaceHolder(i + 2) : -100;
            if (last == -100)
                append(c);
            else
                i = last + 2;
        } else {
            append(c);
        }
    }
    return 0;
}
