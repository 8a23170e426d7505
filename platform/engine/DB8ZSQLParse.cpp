// Reading statement texts for the SQL server component: splitting at
// semicolons, language references turned into "?" markers, bracketed
// names into quoted identifiers, INTO clauses taken out; and the token
// reader of the rewritten SQL.
#include "platform/engine/detail/DB8ZSQLParse.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace ovak::sqls {

namespace {

using U16 = std::u16string;

// Turns a text into statements ready to run, in one pass over its characters. ParseText moves a
// Reader along, gathers the rewritten SQL and the references in a StatementBuilder, and closes a
// statement at a semicolon outside parentheses or at the end of the text. Closing it classifies
// the rewritten SQL through Tokenize, whose tokens carry byte offsets so that later code can cut
// pieces out of the SQL again. The entries of fParameters stand in the order of the "?" markers
// written, and binding by position rests on that.
constexpr char16_t kTimes = 0x00D7;   // the interprocess mark, as "<>"
constexpr char16_t kNoBreakSpace = 0x00A0;

// From 0x80 up every character belongs to a name except the two marks, so accented letters need no
// table of their own, while a no-break space still ends a name.
bool IsNameChar(char16_t c)
{
    if (c < 0x80)
        return std::isalnum(int(c)) != 0 || c == u'_';
    return c != kTimes && c != kNoBreakSpace;
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == kNoBreakSpace; }

VString ToVString(const U16& inText) { return VString(reinterpret_cast<const UniChar*>(inText.data()), VIndex(inText.size())); }

U16 Trim(const U16& inText)
{
    size_t b = 0, e = inText.size();
    while (b < e && IsSpace(inText[b]))
        ++b;
    while (e > b && IsSpace(inText[e - 1]))
        --e;
    return inText.substr(b, e - b);
}

// Walks one text, keeping line and column of the position.
class Reader {
public:
    explicit Reader(const U16& inText) : fText(&inText) {}
    bool AtEnd() const { return fPos >= fText->size(); }
    // Gives 0 past the end, so looking ahead needs no test of the length; the position stays where
    // it is.
    char16_t Peek(size_t inAhead = 0) const { return fPos + inAhead < fText->size() ? (*fText)[fPos + inAhead] : 0; }
    // The reader must not be at its end. A return followed by a line feed moves neither line nor
    // column, and the line feed then starts the new line, so the pair counts as one line end.
    char16_t Next()
    {
        char16_t c = (*fText)[fPos++];
        if (c == u'\n' || (c == u'\r' && Peek() != u'\n')) {
            ++fLine;
            fColumn = 1;
        } else if (c != u'\r') {
            ++fColumn;
        }
        return c;
    }
    size_t fPos = 0;
    int32_t fLine = 1;
    int32_t fColumn = 1;
    // The reader points at the text and does not copy it, so the text has to outlive it. Copying a
    // reader is cheap, and assigning the copy back rewinds position, line and column together.
    const U16* fText;
};

struct Place {
    int32_t fLine, fColumn;
};

// Reads "[...]" with "]]" for "]" (the reader is on the "["). False when
// the bracket does not close.
bool ReadBracketed(Reader& ioReader, U16& outName)
{
    ioReader.Next();
    while (!ioReader.AtEnd()) {
        char16_t c = ioReader.Next();
        if (c == u']') {
            if (ioReader.Peek() != u']')
                return true;
            // The second of two closing brackets is skipped and the first one kept: "[a]]b]" gives
            // the name "a]b".
            ioReader.Next();
        }
        outName += c;
    }
    return false;
}

void ReadPlainName(Reader& ioReader, U16& outName)
{
    while (!ioReader.AtEnd() && IsNameChar(ioReader.Peek()))
        outName += ioReader.Next();
}

// A reference after ":" (or inside "<<" ">>", inAngle). False with the
// reader untouched when what follows is no reference; an error when a
// bracket never closes.
bool ReadReference(Reader& ioReader, Reference& outRef, bool& outUnclosed)
{
    outUnclosed = false;
    Reader start = ioReader;
    U16 prefix;
    char16_t c = ioReader.Peek();
    if (c == u'$') {
        prefix = u"$";
        ioReader.Next();
    } else if (c == u'<' && ioReader.Peek(1) == u'>') {
        prefix = u"<>";
        ioReader.Next();
        ioReader.Next();
    } else if (c == kTimes) {
        prefix = u"<>";
        ioReader.Next();
    }
    U16 first;
    bool bracketed = false;
    if (ioReader.Peek() == u'[') {
        bracketed = true;
        // The reader is not put back here: an unclosed bracket ends the whole parse, so its
        // position no longer matters.
        if (!ReadBracketed(ioReader, first)) {
            outUnclosed = true;
            return false;
        }
    } else {
        ReadPlainName(ioReader, first);
    }
    if (first.empty()) {
        ioReader = start;
        return false;
    }
    // A field: table then field, joined by a point or written as "[T]F".
    U16 field;
    bool isField = false;
    // A prefix marks a variable, so only a name without one can be the table of a field.
    if (prefix.empty()) {
        Reader save = ioReader;
        if (ioReader.Peek() == u'.')
            ioReader.Next();
        // A second bracket counts only after a bracketed table or a point. ":T.F", ":[T]F" and
        // ":[T][F]" are fields; in ":T[F]" the reference ends at T.
        if (ioReader.Peek() == u'[' && (bracketed || save.fPos != ioReader.fPos)) {
            if (!ReadBracketed(ioReader, field)) {
                outUnclosed = true;
                return false;
            }
        } else if (bracketed || save.fPos != ioReader.fPos) {
            ReadPlainName(ioReader, field);
        }
        // Without a field name the point goes back to the text: in ":total. " the reference is
        // "total" and the point stays in the SQL.
        if (!field.empty())
            isField = true;
        else
            ioReader = save;
    }
    if (isField) {
        outRef.fIsField = true;
        outRef.fTable = ToVString(Trim(first));
        outRef.fField = ToVString(Trim(field));
        // The name takes one form however the field was written: ":T.F" and ":[T]F" both give
        // "[T]F".
        outRef.fName = ToVString(u"[" + Trim(first) + u"]" + Trim(field));
        return true;
    }
    outRef.fIsField = false;
    outRef.fName = ToVString(prefix + Trim(first));
    return true;
}

// A reference between "<<" and ">>" (the reader is after "<<").
bool ReadAngleReference(Reader& ioReader, Reference& outRef, bool& outUnclosed)
{
    Reader start = ioReader;
    size_t close = ioReader.fText->find(u">>", ioReader.fPos);
    if (close == U16::npos) {
        outUnclosed = false;
        return false;
    }
    U16 inner = Trim(ioReader.fText->substr(ioReader.fPos, close - ioReader.fPos));
    Reader sub(inner);
    // The whole inner text has to be one reference. "<< $x >>" is trimmed and accepted, while "<<a
    // + b>>" leaves text behind the name and is refused.
    if (!ReadReference(sub, outRef, outUnclosed) || !sub.AtEnd()) {
        ioReader = start;
        return false;
    }
    // Walking with Next instead of setting the position keeps line and column right when the
    // reference spans a line end.
    while (ioReader.fPos < close + 2)
        ioReader.Next();
    return true;
}

// Compares without regard to case, so inWord must be given in capitals. The characters on both
// sides are looked at too: "INTO" is not found inside "POINTO" or "INTOS".
bool IsWordAt(const U16& inText, size_t inPos, const char* inWord)
{
    size_t n = std::char_traits<char>::length(inWord);
    if (inPos + n > inText.size())
        return false;
    if (inPos > 0 && IsNameChar(inText[inPos - 1]))
        return false;
    for (size_t i = 0; i < n; ++i) {
        char16_t c = inText[inPos + i];
        if (c >= 0x80 || std::toupper(int(c)) != inWord[i])
            return false;
    }
    return inPos + n == inText.size() || !IsNameChar(inText[inPos + n]);
}

// The position of the next character that is not white space from inPos.
size_t SkipSpaces(const U16& inText, size_t inPos)
{
    while (inPos < inText.size() && IsSpace(inText[inPos]))
        ++inPos;
    return inPos;
}

// Looks at the opening characters only. The read that follows may still refuse, as for "<<" used
// as a shift, and ParseText then copies the characters as they are.
bool StartsReference(const U16& inText, size_t inPos)
{
    if (inPos >= inText.size())
        return false;
    if (inText[inPos] == u'<' && inPos + 1 < inText.size() && inText[inPos + 1] == u'<')
        return true;
    return inText[inPos] == u':' && inPos + 1 < inText.size() && inText[inPos + 1] != u':';
}

// The result type code of a method call for its SQL type name; 0 for a
// name that is no result type.
uint16_t MethodResultType(const U16& inName)
{
    std::string name;
    // A character from 0x80 up becomes "?", which no listed name holds, so such a type ends as 0.
    for (char16_t c : inName)
        name += c < 0x80 ? char(std::toupper(int(c))) : '?';
    static const std::pair<const char*, uint16_t> kTypes[] = {
        {"REAL", 1},  {"FLOAT", 1},    {"DOUBLE", 1},   {"NUMERIC", 1},  {"TIMESTAMP", 2},
        {"DATE", 2},  {"DURATION", 4}, {"INTERVAL", 4}, {"TIME", 4},     {"BOOLEAN", 6},
        {"BIT", 6},   {"INT", 8},      {"INTEGER", 8},  {"SMALLINT", 8}, {"INT16", 8},
        {"INT32", 8}, {"INT64", 8},    {"BIGINT", 8},   {"BLOB", 9},     {"VARCHAR", 10},
        {"TEXT", 10}, {"CHAR", 10},    {"STRING", 10},  {"CLOB", 10},    {"PICTURE", 12},
    };
    for (const auto& [text, code] : kTypes)
        if (name == text)
            return code;
    return 0;
}

// The name of a method call's method or type from inPos; empty when none.
U16 ReadWord(const U16& inText, size_t inPos)
{
    size_t end = inPos;
    while (end < inText.size() && IsNameChar(inText[end]))
        ++end;
    return inText.substr(inPos, end - inPos);
}

class StatementBuilder {
public:
    // Call this once the reader is past the semicolon: the place and the start of the source text
    // are taken from where it stands.
    void Begin(const Reader& inReader)
    {
        fStatement = Statement();
        fStatement.fLine = inReader.fLine;
        fStatement.fColumn = inReader.fColumn;
        fStart = inReader.fPos;
        fOut.clear();
        fBlank = true;
        fDepth = 0;
        fCalls.clear();
    }
    U16 fOut;
    // The parenthesis depths at which the method calls being read opened.
    std::vector<int> fCalls;
    Statement fStatement;
    size_t fStart = 0;
    // Stays true while only spaces and comments are met, so that ";;" or a comment after the last
    // semicolon adds no statement.
    bool fBlank = true;
    int fDepth = 0;
    Place fOpenParen{0, 0};
};

}  // namespace

bool ParseText(const VString& inText, std::vector<Statement>& outStatements, ParseError& outError)
{
    outStatements.clear();
    outError = ParseError();
    U16 text(reinterpret_cast<const char16_t*>(inText.GetCPointer()), size_t(inText.GetLength()));
    Reader r(text);
    StatementBuilder b;
    b.Begin(r);
    bool inInto = false;
    auto fail = [&](const char* inMessage, int32_t inLine, int32_t inColumn) {
        outError.fNumber = 1301;
        outError.fText = inMessage;
        outError.fLine = inLine;
        outError.fColumn = inColumn;
        // An error in a later statement takes back those already finished, so the caller gets all
        // statements of the text or none.
        outStatements.clear();
        return false;
    };
    auto finish = [&](size_t inEnd) {
        if (b.fBlank)
            return true;
        // fText is the source as it was written, fSQL the rewritten form; only the second is
        // classified and run.
        b.fStatement.fText = ToVString(Trim(text.substr(b.fStart, inEnd - b.fStart)));
        b.fStatement.fSQL = ToVString(Trim(b.fOut)).ToStdString();
        b.fStatement.fKind = ClassifyStatement(b.fStatement.fSQL);
        outStatements.push_back(std::move(b.fStatement));
        return true;
    };
    while (!r.AtEnd()) {
        // The place of the current character is kept because the reader may be far past it when an
        // error is found.
        const Place here{r.fLine, r.fColumn};
        char16_t c = r.Peek();
        if (c == u'\'' || c == u'"' || c == u'`') {
            // Quoted text is copied as it stands (SQL doubles its quotes).
            r.Next();
            b.fOut += c;
            bool closed = false;
            while (!r.AtEnd()) {
                char16_t d = r.Next();
                b.fOut += d;
                if (d == c) {
                    // A doubled quote is copied whole and does not close the text, so a semicolon
                    // or marker after it is still quoted: 'it''s; ?' stays one text.
                    if (r.Peek() == c) {
                        b.fOut += r.Next();
                        continue;
                    }
                    closed = true;
                    break;
                }
            }
            if (!closed)
                return fail("Unterminated quoted text.", here.fLine, here.fColumn);
            b.fBlank = false;
            inInto = false;
            continue;
        }
        if (c == u'-' && r.Peek(1) == u'-') {
            while (!r.AtEnd() && r.Peek() != u'\n' && r.Peek() != u'\r')
                r.Next();
            // A comment becomes one space, so that the words on both sides of it do not run
            // together.
            b.fOut += u' ';
            continue;
        }
        if (c == u'/' && r.Peek(1) == u'*') {
            r.Next();
            r.Next();
            while (!r.AtEnd() && !(r.Peek() == u'*' && r.Peek(1) == u'/'))
                r.Next();
            if (r.AtEnd())
                return fail("Unterminated comment.", here.fLine, here.fColumn);
            r.Next();
            r.Next();
            b.fOut += u' ';
            continue;
        }
        if (c == u'[') {
            U16 name;
            if (!ReadBracketed(r, name))
                return fail("Unbalanced brackets.", here.fLine, here.fColumn);
            // The name is quoted in the SQL way, its own quotes doubled: [a "b"] becomes "a
            // ""b""".
            U16 quoted = u"\"";
            for (char16_t d : name) {
                if (d == u'"')
                    quoted += u'"';
                quoted += d;
            }
            quoted += u'"';
            b.fOut += quoted;
            b.fBlank = false;
            inInto = false;
            continue;
        }
        if (c == u']')
            return fail("Unbalanced brackets.", here.fLine, here.fColumn);
        if (c == u'?') {
            // A marker of its own: a parameter without name, whose value
            // the caller gives by position.
            r.Next();
            b.fOut += u'?';
            // The empty reference holds the marker's position, so names and markers still match
            // when "?" and named references are mixed.
            b.fStatement.fParameters.emplace_back();
            b.fBlank = false;
            inInto = false;
            continue;
        }
        if (StartsReference(text, r.fPos)) {
            Reader save = r;
            bool angle = c == u'<';
            r.Next();
            if (angle)
                r.Next();
            Reference ref;
            bool unclosed = false;
            bool got = angle ? ReadAngleReference(r, ref, unclosed) : ReadReference(r, ref, unclosed);
            if (unclosed)
                return fail("Unbalanced brackets.", here.fLine, here.fColumn);
            if (got) {
                b.fBlank = false;
                if (inInto) {
                    b.fStatement.fInto.push_back(ref);
                    // The clause goes on while a comma follows.
                    size_t next = SkipSpaces(text, r.fPos);
                    // The comma between two targets is dropped along with them. A comma with no
                    // reference behind it ends the clause and stays in the SQL.
                    if (next < text.size() && text[next] == u',' && StartsReference(text, SkipSpaces(text, next + 1))) {
                        while (r.fPos <= next)
                            r.Next();
                    } else {
                        inInto = false;
                    }
                } else {
                    b.fStatement.fParameters.push_back(ref);
                    b.fOut += u'?';
                }
                continue;
            }
            // The attempt may have moved the reader, so it goes back and the character is handled
            // as ordinary text below.
            r = save;
        }
        if (c == u'{') {
            // A method call, "{fn Name(arguments) AS type}", becomes the
            // engine's function "db8z_method" with the name first and the
            // result type last.
            const size_t fn = SkipSpaces(text, r.fPos + 1);
            // For example "{fn Total(:x) AS INT}" becomes "db8z_method('Total', ?, 8)": the name
            // is written here, the argument by the main loop, and the type code at the closing
            // parenthesis.
            if (!IsWordAt(text, fn, "FN"))
                return fail("A brace opens no method call.", here.fLine, here.fColumn);
            const size_t at = SkipSpaces(text, fn + 2);
            const U16 name = ReadWord(text, at);
            const size_t open = SkipSpaces(text, at + name.size());
            if (name.empty() || open >= text.size() || text[open] != u'(')
                return fail("A method call names no method.", here.fLine, here.fColumn);
            while (r.fPos <= open)
                r.Next();
            if (b.fDepth == 0)
                b.fOpenParen = here;
            // The depth is noted before it grows and compared after it shrinks. A call opened at
            // depth 0 therefore ends at the parenthesis that brings the depth back to 0, and inner
            // pairs such as "(a + b)" pass by it.
            b.fCalls.push_back(b.fDepth++);
            b.fOut += u"db8z_method('";
            for (char16_t d : name) {
                if (d == u'\'')
                    b.fOut += u'\'';
                b.fOut += d;
            }
            b.fOut += u'\'';
            const size_t first = SkipSpaces(text, r.fPos);
            // The comma is written only when an argument follows; "{fn Now() AS TIME}" gives
            // "db8z_method('Now', 4)".
            if (first < text.size() && text[first] != u')')
                b.fOut += u", ";
            b.fBlank = false;
            inInto = false;
            continue;
        }
        if (c == u'}')
            return fail("A brace closes no method call.", here.fLine, here.fColumn);
        if (c == u'(') {
            if (b.fDepth == 0)
                b.fOpenParen = here;
            ++b.fDepth;
        } else if (c == u')') {
            if (--b.fDepth < 0)
                return fail("Unbalanced parentheses.", here.fLine, here.fColumn);
            if (!b.fCalls.empty() && b.fCalls.back() == b.fDepth) {
                // The end of a method call's arguments: "AS type" and the
                // closing brace follow.
                b.fCalls.pop_back();
                const size_t as = SkipSpaces(text, r.fPos + 1);
                const size_t typeAt = SkipSpaces(text, as + 2);
                // Without "AS" the type stays empty, its code is 0, and the test below reports it
                // together with unknown types and a missing brace.
                const U16 type = IsWordAt(text, as, "AS") ? ReadWord(text, typeAt) : U16();
                const uint16_t code = MethodResultType(type);
                const size_t close = SkipSpaces(text, typeAt + type.size());
                if (code == 0 || close >= text.size() || text[close] != u'}')
                    return fail("A method call ends without its result type.", here.fLine, here.fColumn);
                while (r.fPos <= close)
                    r.Next();
                b.fOut += u", ";
                for (char d : std::to_string(code))
                    b.fOut += char16_t(d);
                b.fOut += u')';
                continue;
            }
        } else if (c == u';') {
            if (b.fDepth != 0)
                return fail("Unbalanced parentheses.", b.fOpenParen.fLine, b.fOpenParen.fColumn);
            // Taken before the semicolon is read, so the statement's source text leaves it out.
            size_t end = r.fPos;
            r.Next();
            if (!finish(end))
                return false;
            b.Begin(r);
            inInto = false;
            continue;
        } else if ((c == u'I' || c == u'i') && IsWordAt(text, r.fPos, "INTO") &&
                   StartsReference(text, SkipSpaces(text, r.fPos + 4))) {
            // An INTO clause of references: its targets are kept, its text
            // leaves the statement.
            size_t target = SkipSpaces(text, r.fPos + 4);
            // The target must look like a reference to get here, which leaves the INTO of "INSERT
            // INTO t" in place. "SELECT a INTO :x FROM t" becomes "SELECT a FROM t", with :x kept
            // in fInto.
            while (r.fPos < target)
                r.Next();
            while (!b.fOut.empty() && IsSpace(b.fOut.back()))
                b.fOut.pop_back();
            inInto = true;
            b.fBlank = false;
            continue;
        }
        if (inInto && !IsSpace(c))
            return fail("An INTO clause names no variable or field.", here.fLine, here.fColumn);
        if (!IsSpace(c))
            b.fBlank = false;
        b.fOut += r.Next();
    }
    if (b.fDepth != 0)
        return fail("Unbalanced parentheses.", b.fOpenParen.fLine, b.fOpenParen.fColumn);
    // The last statement needs no semicolon.
    return finish(r.fPos);
}

// The codes are those that execution later switches on. Only the first words count: a WITH that
// ends in an INSERT is still classed as a query, and PrepareRead then refuses it because it
// writes.
int16_t ClassifyStatement(const std::string& inSQL)
{
    std::vector<Token> tokens;
    Tokenize(inSQL, tokens);
    auto word = [&](size_t i) -> std::string {
        return i < tokens.size() && tokens[i].fKind == Token::kWord ? tokens[i].fText : std::string();
    };
    const std::string w = word(0);
    if (w == "EXECUTE" && word(1) == "IMMEDIATE")
        return 0;
    if (w == "SELECT" || w == "WITH" || w == "VALUES")
        return 7;
    if (w == "INSERT")
        return 8;
    if (w == "UPDATE")
        return 9;
    if (w == "DELETE")
        return 10;
    if (w == "CREATE" || w == "DROP" || w == "ALTER")
        return 5;
    if (w == "START" || w == "BEGIN" || w == "COMMIT" || w == "ROLLBACK")
        return 11;
    if (w == "USE")
        return 12;
    if (w == "REPLICATE")
        return 1;
    if (w == "SYNCHRONIZE")
        return 2;
    return 6;
}

// Words are stored in capitals, quoted texts without their quotes and with doubling undone, and
// the rest as written. fBegin and fEnd are byte offsets into inSQL, which readers use to recover
// the original spelling. Comments must be gone already, as ParseText leaves them out.
void Tokenize(const std::string& inSQL, std::vector<Token>& outTokens)
{
    outTokens.clear();
    size_t i = 0;
    const size_t n = inSQL.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(inSQL[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        Token t;
        t.fBegin = i;
        if (std::isalpha(c) || c == '_' || c >= 0x80) {
            while (i < n && (std::isalnum(static_cast<unsigned char>(inSQL[i])) || inSQL[i] == '_' ||
                             static_cast<unsigned char>(inSQL[i]) >= 0x80 || inSQL[i] == '$'))
                ++i;
            t.fKind = Token::kWord;
            for (size_t k = t.fBegin; k < i; ++k)
                t.fText += char(std::toupper(static_cast<unsigned char>(inSQL[k])));
        } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(inSQL[i + 1])))) {
            // An exponent's sign ends the number: "1e-5" gives three tokens. Expressions are cut
            // from the SQL by offsets, so they reach SQLite unchanged all the same.
            while (i < n && (std::isalnum(static_cast<unsigned char>(inSQL[i])) || inSQL[i] == '.'))
                ++i;
            t.fKind = Token::kNumber;
            t.fText = inSQL.substr(t.fBegin, i - t.fBegin);
        } else if (c == '"' || c == '`' || c == '\'') {
            ++i;
            while (i < n) {
                if (inSQL[i] == char(c)) {
                    if (i + 1 < n && inSQL[i + 1] == char(c)) {
                        t.fText += char(c);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.fText += inSQL[i++];
            }
            t.fKind = c == '\'' ? Token::kString : Token::kQuoted;
        } else if (c == '?') {
            ++i;
            t.fKind = Token::kMarker;
            t.fText = "?";
        } else {
            ++i;
            t.fKind = Token::kPunct;
            // Each sign is a token of its own, so "<=" gives two.
            t.fText = std::string(1, char(c));
        }
        t.fEnd = i;
        outTokens.push_back(std::move(t));
    }
    // The end token is where the statement readers stop. Its offsets are the length of the SQL, so
    // cutting from it gives an empty text.
    Token end;
    end.fKind = Token::kEnd;
    end.fBegin = end.fEnd = n;
    outTokens.push_back(end);
}

// Doubles the quotes inside the name: a"b becomes "a""b".
std::string QuoteName(const std::string& inName)
{
    std::string out = "\"";
    for (char c : inName) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace ovak::sqls
