// Colouring and tokenizing of method lines: a statement (physical lines
// joined by the continuation character "\") goes through the line
// tokenizer; each token gets the style the tokenizer's token-to-style
// mapping gives it, and the first line keeps its kind (first token,
// comment or SQL mark) and block comment level for the block structure.
// Colouring is incremental: one call handles one statement. Validating a
// line rewrites it in normal form from its tokens. Word boundaries and
// bracket matching come last.
#include <unicode/uchar.h>

#include <memory>

#include "interpreter/context/VCodeDescriptor.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "language/tokenizer/VTokensToText.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "methods/syntax/detail/SyntaxSupport.h"
#include "toolbox/VArray.h"
#include "toolbox/VArrayValue.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

// Joins the physical lines of a method into statements, tokenizes them and writes the result back
// to the document. ParseOneLine stores styles, line kinds, comment levels and folding heads, while
// TokenizeLine replaces the text of the lines and sets or clears their error. Both borrow the
// cached parsers of VParserCache, which all documents share and which keep a block comment depth
// between parses, so that depth has to be set before each parse. Levels pass downwards: a
// statement starts from the level stored on the line above it.
bool IsSeparator(UniChar inChar)
{
    // These two are tested first because the Unicode classes below count them as neither letter
    // nor digit; "$my_var" thus holds no separator.
    if (inChar == u'_' || inChar == u'$')
        return false;
    return !u_isalpha(UChar32(inChar)) && !u_isdigit(UChar32(inChar));
}

namespace syntax_detail {

BGString ToBG(const VString& inText)
{
    BGString text;
    text.FromUniBlock(inText.GetCPointer(), int(inText.GetLength()));
    return text;
}

bool EndsWithContinuation(const VString& inText)
{
    return inText.GetLength() > 0 && inText[inText.GetLength() - 1] == u'\\';
}

// One final "\" is removed, so a text ending in two keeps the first. Other text comes back
// unchanged, and callers need not test for the mark first.
VString WithoutContinuation(const VString& inText)
{
    return EndsWithContinuation(inText) ? VString(inText.GetCPointer(), inText.GetLength() - 1) : inText;
}

// Takes a token kind or one of the service's own line kinds: 37 is a Begin SQL line and 76 is
// kLineOpensComment, so a line that opens a block comment can be folded too.
bool IsBlockHead(int32_t inKind)
{
    switch (inKind) {
        case 14:
        case 16:
        case 17:
        case 19:
        case 20:
        case 29:
        case 31:
        case 37:
        case 76:
            return true;
        default:
            return false;
    }
}

VParserCache::VParserCache() = default;
VParserCache::~VParserCache() = default;

// The parser is made again when the database or the current language object differs from the one
// it was built with, as both are fixed at construction. The reference lasts until a call that
// rebuilds it, so callers fetch it for each use and don't store it.
CParser& VParserCache::Language(V8ZDatabase* inDatabase)
{
    if (!fLanguage || fLanguageDatabase != inDatabase || fLanguageOwner != VLegacyLanguage::GetCurrent()) {
        fLanguage = std::make_unique<CParser>(true, inDatabase, false, VLegacyLanguage::GetCurrent(),
                                              CParser::kObjectSyntaxFromDatabase);
        fLanguageDatabase = inDatabase;
        fLanguageOwner = VLegacyLanguage::GetCurrent();
    }
    // Drops the depth left by the previous statement, perhaps of another document. A caller that
    // starts inside a comment must set its own depth after this call.
    fLanguage->SetBlockCommentDepth(0);
    return *fLanguage;
}

CParser& VParserCache::SQL(V8ZDatabase* inDatabase)
{
    if (!fSQL || fSQLDatabase != inDatabase || fSQLOwner != VLegacyLanguage::GetCurrent()) {
        fSQL = std::make_unique<CSQLParser>(true, inDatabase, VLegacyLanguage::GetCurrent());
        fSQLDatabase = inDatabase;
        fSQLOwner = VLegacyLanguage::GetCurrent();
    }
    fSQL->SetBlockCommentDepth(0);
    return *fSQL;
}

int32_t Parse(CParser& inParser, const VDB8ZTableProxy* inTable, const VString& inText)
{
    return inParser.Parse(inTable, ToBG(inText), false, nullptr);
}

}   // namespace syntax_detail

using namespace syntax_detail;

bool VLegacyLanguageSyntax::SetLine(ICodeEditorDocument* inDocument, int32_t inLine, bool inFlag)
{
    (void)ParseOneLine(inDocument, inLine, inFlag);
    return false;
}

void VLegacyLanguageSyntax::GetLine(ICodeEditorDocument* inDocument, int32_t inLine, VString& outText,
                                    int32_t& outFirstLine, int32_t& outCount, bool inFlag)
{
    // Cleared first and set again below if the line above still ends in "\"; otherwise a line
    // whose predecessor lost its mark would stay a continuation.
    inDocument->SetContinuationLine(inLine, false);
    inDocument->GetLineText(inLine, outText);
    outFirstLine = inLine;
    outCount = 1;
    VString text;
    // Upwards over the lines that continue into this one.
    for (int32_t above = inLine - 1; above >= 0; --above) {
        inDocument->GetLineText(above, text);
        if (!EndsWithContinuation(text))
            break;
        VString joined = WithoutContinuation(text);
        joined.AppendString(outText);
        outText = joined;
        inDocument->SetContinuationLine(inLine, true);
        outFirstLine = above;
        ++outCount;
    }
    const int32_t lineCount = inDocument->GetLineCount();
    const int32_t next = inLine + 1;
    // The joined lines above have lost their "\", so one found here belongs to inLine itself. If
    // inLine is the document's last line, the loop adds nothing and the count stays as it is.
    if (EndsWithContinuation(outText)) {
        outText = WithoutContinuation(outText);
        for (int32_t below = next; below < lineCount; ++below) {
            inDocument->SetContinuationLine(below, true);
            inDocument->GetLineText(below, text);
            ++outCount;
            if (!EndsWithContinuation(text)) {
                outText.AppendString(text);
                break;
            }
            outText.AppendString(WithoutContinuation(text));
        }
        // The lines below are part of this statement and the caller styles them, so the separate
        // colouring further down must not run for them.
        return;
    }
    // The next line no longer continues this statement: it stands alone now.
    if (next < lineCount && inDocument->IsContinuationLine(next))
        SetLine(inDocument, next, inFlag);
}

// Token offsets count characters of the joined statement. inLineLengths therefore has to hold the
// lengths without the final "\", or the tokens after the first physical line would be painted too
// far left.
void VLegacyLanguageSyntax::_ColourTokens(ICodeEditorDocument* inDocument, CParser& inParser, int32_t inFirstLine,
                                          int32_t inCount, const std::vector<int32_t>& inLineLengths)
{
    V8ZDatabase* database = _Params(inDocument) != nullptr ? _Params(inDocument)->GetDatabase() : nullptr;
    // A statement offset to its physical line and column.
    auto place = [&](int32_t inOffset, int32_t& outLine, int32_t& outColumn) {
        int32_t line = 0;
        while (line + 1 < inCount && inOffset >= inLineLengths[size_t(line)]) {
            inOffset -= inLineLengths[size_t(line)];
            ++line;
        }
        outLine = line;
        outColumn = inOffset;
    };
    auto paint = [&](int32_t inFrom, int32_t inTo, int8_t inStyle) {
        // A token may cross a line end, so the range is cut there: with lengths 5 and 4, the range
        // 3 to 7 becomes columns 3 to 5 of the first line and 0 to 2 of the second.
        while (inFrom < inTo) {
            int32_t line, column;
            place(inFrom, line, column);
            const int32_t room = inLineLengths[size_t(line)] - column;
            // Room runs out only past the end of the last line; the remainder is then painted in
            // one piece, which ends the loop.
            const int32_t span = room > 0 ? std::min(room, inTo - inFrom) : inTo - inFrom;
            inDocument->SetStyleRange(inFirstLine + line, column, column + span, inStyle);
            inFrom += span;
            if (room <= 0)
                break;
        }
    };
    const CTokenArray& tokens = inParser.GetTokenArray();
    for (int i = 0; i < tokens.GetCount(); ++i) {
        const CToken* token = tokens.Get(i);
        // The neighbours go into the style mapping with the token. At either end of the array the
        // lookup is expected to give null, which is passed on as null.
        const CToken* next = tokens.Get(i + 1);
        const CToken* previous = tokens.Get(i - 1);
        int8_t style =
            int8_t(CTokens2Text::Oper2Style(database, token->fToken, next != nullptr ? &next->fToken : nullptr,
                                            previous != nullptr ? &previous->fToken : nullptr));
        int32_t start = token->fStart;
        if (style == kStyleMember || style == kStyleMemberFunc) {
            int32_t line, column;
            place(start, line, column);
            VString text;
            inDocument->GetLineText(inFirstLine + line, text);
            // A member token can start with its dot. The dot is painted plain and the name after
            // it gets the member style: ".name" at column 4 is coloured from column 5.
            if (column < int32_t(text.GetLength()) && text[column] == u'.') {
                paint(start, start + 1, kStylePlain);
                ++start;
            }
        }
        paint(start, token->fTrimmedEnd, style);
        paint(token->fTrimmedEnd, token->fEnd, kStylePlain);
    }
}

// Whichever physical line is asked for, the whole statement is tokenized and styled. Its kind and
// folding head are stored on the first line, and the other lines are marked as continuations that
// head no block. A line number outside the document is ignored.
int32_t VLegacyLanguageSyntax::ParseOneLine(ICodeEditorDocument* inDocument, int32_t inLine, bool inFlag)
{
    if (inDocument == nullptr || inLine < 0 || inLine >= inDocument->GetLineCount())
        return 0;
    VLegacyLanguageSyntaxParams* params = _Params(inDocument);
    V8ZDatabase* database = params != nullptr ? params->GetDatabase() : nullptr;
    VDB8ZTableProxy* table = params != nullptr ? params->GetTable() : nullptr;

    VString statement;
    int32_t first = inLine, count = 1;
    GetLine(inDocument, inLine, statement, first, count, inFlag);

    // The lengths of the physical lines without their final "\", which is
    // styled as a comment; the rest starts plain.
    std::vector<int32_t> lengths;
    VString text;
    for (int32_t i = 0; i < count; ++i) {
        inDocument->GetLineText(first + i, text);
        int32_t length = int32_t(text.GetLength());
        inDocument->SetStyleRange(first + i, 0, length, kStylePlain);
        if (EndsWithContinuation(text)) {
            --length;
            inDocument->SetStyleRange(first + i, length, length + 1, kStyleComments);
        }
        lengths.push_back(length);
    }
    ++fColouredStatements;

    // A new line under a Begin SQL line or inside an SQL block is SQL.
    if (inDocument->GetLineKind(first) == -1 && first > 0) {
        const int32_t above = inDocument->GetLineKind(first - 1);
        if (above == 37 || above == kLineSQL || above == 60)
            inDocument->SetLineKind(first, kLineSQL);
    }

    if (inDocument->GetLineKind(first) == kLineSQL) {
        CParser& parser = fParsers.SQL(database);
        (void)Parse(parser, table, statement);
        _ColourTokens(inDocument, parser, first, count, lengths);
        // A statement without tokens keeps kLineSQL, so an empty line inside an SQL block still
        // makes a new line below it SQL.
        const int32_t kind = parser.CountTokens() > 0 ? parser.GetTokenByID(0)->fToken.kind : int32_t(kLineSQL);
        inDocument->SetLineKind(first, kind);
        inDocument->SetFoldingHead(first, IsBlockHead(kind), false, false);
        inDocument->RefreshLine(first, true);
        for (int32_t i = 1; i < count; ++i) {
            inDocument->SetLineKind(first + i, kLineContinuation);
            inDocument->SetFoldingHead(first + i, false, false, false);
        }
        // The SQL service runs after the kinds and styles are stored, so what it sets for the line
        // replaces them. The kind is read again afterwards for the same reason, and the whole-line
        // style comes last to cover both.
        if (fSQLSyntax != nullptr)
            fSQLSyntax->SetLine(inDocument, inLine, inFlag);
        if (inDocument->GetLineKind(inLine) == 38) {
            inDocument->GetLineText(inLine, text);
            inDocument->SetStyleRange(inLine, 0, int32_t(text.GetLength()), kStyleCommands);
        }
        return 0;
    }

    const int32_t before = first > 0 ? inDocument->GetLineLevel(first - 1) : 0;
    CParser& parser = fParsers.Language(database);
    // This must follow the fetch of the parser, which resets the depth to 0; without it a line
    // inside a block comment would be tokenized as code.
    parser.SetBlockCommentDepth(before);
    (void)Parse(parser, table, statement);
    const int32_t after = parser.GetBlockCommentDepth();
    const int32_t firstKind = parser.CountTokens() > 0 ? parser.GetTokenByID(0)->fToken.kind : int32_t(plusrien);
    // The change of level decides the kind: 0 to 1 opens a comment (76), 1 to 0 closes it (77), 1
    // to 1 lies inside it (78). From 0 to 0 the first token's kind stays, even if a comment was
    // opened and closed within the line.
    int32_t kind = firstKind;
    if (after < before)
        kind = kLineClosesComment;
    else if (after > before)
        kind = kLineOpensComment;
    else if (after != 0)
        kind = kLineInComment;

    VString error;
    inDocument->GetLineError(inLine, error);
    // Only a line that already shows an error is checked, and -1 means none is left. Colouring can
    // thus remove an error once the text is corrected, while a new syntax error is reported by
    // TokenizeLine.
    if (!error.IsEmpty()) {
        VString message;
        bool prototype = false;
        if (parser.CheckLineError(&message, 32767, &prototype, false) == -1)
            inDocument->ClearLineError(first);
    }
    // One statement may change the level by one; going from 0 to 2, for example, sets this
    // warning.
    if (after - before > 1 || before - after > 1) {
        VString message;
        Localize8ZString("ME_warning1", message);
        inDocument->SetLineError(first, message, kLineOpensComment);
    }
    // Here the comment opens after code on a line that CheckFolding accepts. The line gets a
    // warning and takes back its first token's kind, so that kind decides the folding head below.
    // The level stored is still the new one, and the following lines count as comment.
    if (before < after && after > 0 && kind == kLineOpensComment && firstKind != comment &&
        CheckFolding(inDocument, first)) {
        VString message;
        Localize8ZString("ME_warning2", message);
        inDocument->SetLineError(first, message, kLineOpensComment);
        kind = firstKind;
    }
    inDocument->SetFoldingEndText(inLine, VString());
    _ColourTokens(inDocument, parser, first, count, lengths);
    inDocument->SetLineLevel(first, after);
    inDocument->SetLineKind(first, kind);
    inDocument->SetFoldingHead(first, IsBlockHead(kind), false, false);
    inDocument->RefreshLine(first, true);
    for (int32_t i = 1; i < count; ++i) {
        // Each physical line gets the final level, because the next statement reads it from the
        // line directly above, which is the last one of this statement.
        inDocument->SetLineLevel(first + i, after);
        // Lines within a comment keep their own kind instead of the continuation kind, since
        // TokenizeLine recognises by it the lines it must leave as typed.
        inDocument->SetLineKind(first + i, kind == kLineInComment ? kLineInComment : kLineContinuation);
        inDocument->SetFoldingHead(first + i, false, false, false);
    }
    return 0;
}

// Rewrites ioLines, which start at inLine, in place: the lines are joined, parsed as one
// statement, checked for errors, turned into a formula and rendered back to text. The number of
// entries doesn't change.
void VLegacyLanguageSyntax::TokenizeLine(ICodeEditorDocument* inDocument, int32_t inLine, std::vector<VString>& ioLines)
{
    if (inDocument == nullptr || ioLines.empty())
        return;
    const int32_t lineKind = inDocument->GetLineKind(inLine);
    if (lineKind == kLineInComment)
        return;
    VLegacyLanguageSyntaxParams* params = _Params(inDocument);
    VCodeDescriptor* code = params != nullptr ? params->GetCodeDescriptor() : nullptr;
    // The database of the code comes before that of the parameters; without a code descriptor
    // there is no associated table.
    V8ZDatabase* database =
        code != nullptr ? code->GetDatabase() : (params != nullptr ? params->GetDatabase() : nullptr);
    VDB8ZTableProxy* table = code != nullptr ? code->GetAssociatedTable() : nullptr;
    const bool sql = lineKind == kLineSQL;
    CParser& parser = sql ? fParsers.SQL(database) : fParsers.Language(database);
    if (!sql && inLine > 0)
        parser.SetBlockCommentDepth(inDocument->GetLineLevel(inLine - 1));
    // Every parse moves the parser's depth, so the starting value is kept and put back before each
    // trial parse and before the final one.
    const int32_t depth = parser.GetBlockCommentDepth();
    inDocument->SetLineError(inLine, VString(), 0);

    VString accumulated;
    VArrayWord breaks;
    bool commentMode = false;
    bool insideString = false;
    bool endsWithContinuation = false;
    const int32_t lineCount = inDocument->GetLineCount();
    for (size_t i = 0; i < ioLines.size(); ++i) {
        VString line = ioLines[i];
        const bool lastOfDocument = inLine + int32_t(i) + 1 >= lineCount;
        VString trimmed = line;
        trimmed.TrimeSpaces();
        // From the first line that begins with "//", all remaining lines belong to the comment and
        // skip the string and break handling below.
        if (!commentMode && trimmed.BeginsWith(VString("//"), true))
            commentMode = true;
        if (commentMode) {
            // The escape character keeps the continuation inside the comment.
            if (EndsWithContinuation(line)) {
                line = WithoutContinuation(line);
                line.AppendUniChar(UniChar(27));
                if (lastOfDocument)
                    endsWithContinuation = true;
            }
            accumulated.AppendString(line);
            continue;
        }
        if (insideString) {
            VString quoted("\"");
            quoted.AppendString(line);
            line = quoted;
            insideString = false;
        }
        if (EndsWithContinuation(line)) {
            line = WithoutContinuation(line);
            VString probe = accumulated;
            probe.AppendString(line);
            const bool endsWithQuote = line.GetLength() > 0 && line[line.GetLength() - 1] == u'"';
            // A line that ends with a quote has closed its string already. For other lines a trial
            // parse up to this point shows whether the last token is a text constant, which means
            // that the string is still open.
            if (!endsWithQuote && !sql) {
                parser.SetBlockCommentDepth(depth);
                (void)Parse(parser, table, probe);
                const CToken* last = parser.GetTokenByID(parser.CountTokens() - 1);
                if (last != nullptr && last->fToken.kind == constante && last->fToken.payload[0] == kConstText) {
                    // The string goes on on the next line: close it here and
                    // concatenate it with its continuation.
                    insideString = true;
                    line.AppendCString("\"+");
                }
            }
            // Parsed again because the added quote and "+" change the token count. A break is
            // stored as the index of the last token before it: 3 tokens so far give 2.
            probe = accumulated;
            probe.AppendString(line);
            parser.SetBlockCommentDepth(depth);
            (void)Parse(parser, table, probe);
            if (!lastOfDocument && i + 1 < ioLines.size())
                (void)breaks.AddTail(int16_t(parser.CountTokens() - 1));
            else
                endsWithContinuation = true;
        }
        accumulated.AppendString(line);
    }

    // The error shown comes from this parse of the whole statement, not from the trial parses,
    // which see unfinished text.
    parser.SetBlockCommentDepth(depth);
    (void)Parse(parser, table, accumulated);
    VString message;
    bool prototype = false;
    const int answer = parser.CheckLineError(&message, 32767, &prototype, false);
    if (answer == -1)
        inDocument->ClearLineError(inLine);
    else
        inDocument->SetLineError(inLine, message, answer);

    (void)parser.SetLineBreaks(breaks);
    // The breaks are handed to the parser before the formula is made; the split further down
    // relies on a return in the rendered text at each of them.
    calcrec** formula = parser.CreateFormula();
    VString rendered;
    {
        // The renderer works on the formula handle, so its scope ends before the formula is
        // disposed of.
        CTokens2Text renderer(formula, table, false, false, true, VLegacyLanguage::GetCurrent());
        renderer.SetVirtualStructMode(params != nullptr && params->GetVirtualStructureMode());
        renderer.GetText(rendered);
    }
    DisposeFormula(formula);

    if (commentMode || breaks.GetCount() > 0) {
        std::vector<VString> pieces;
        rendered.GetSubStrings(u'\r', pieces, true);
        // Missing pieces become empty lines and surplus ones are dropped, which keeps the entries
        // in step with the document's lines.
        for (size_t i = 0; i < ioLines.size(); ++i)
            ioLines[i] = i < pieces.size() ? pieces[i] : VString();
        return;
    }
    ioLines[0] = rendered;
    // The final "\" was taken off before parsing and no token stands for it, so it is put back by
    // hand.
    if (endsWithContinuation)
        ioLines[0].AppendUniChar(u'\\');
}

// Finds the word around a column and answers true in every case. An empty line gives length 0; any
// other line gives at least one character.
bool VLegacyLanguageSyntax::DetermineMorphemeBoundary(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn,
                                                      int32_t& outStart, int32_t& outLength, bool inExtended)
{
    VString text;
    VStyleArray styles;
    inDocument->GetLineText(inLine, text);
    inDocument->GetLineStyles(inLine, styles);
    const int32_t length = int32_t(text.GetLength());
    outStart = inColumn;
    outLength = 0;
    if (length == 0)
        return true;
    inColumn = std::clamp(inColumn, int32_t(0), length);
    // A position without a stored style reads as 0, which is plain.
    auto styleAt = [&](int32_t i) -> int8_t { return i >= 0 && i < int32_t(styles.size()) ? styles[size_t(i)] : 0; };
    const int8_t f = styleAt(inColumn < length ? inColumn : length - 1);
    // The meaning of inExtended is reversed for these styles, so a bracketed name is taken whole
    // by default and in parts when the extended form is asked for.
    if (f == kStyleFields || f == kStyleTables || f == kStyleComments)
        inExtended = !inExtended;
    auto blank = [&](int32_t i) { return i >= 0 && i < length && (text[i] == u' ' || text[i] == u'\t'); };
    // Both sides of the column must be blank: in "a   b", column 2 gives start 1 and length 3. A
    // column between a word and a blank goes on to the tests below.
    if (blank(inColumn) && blank(inColumn - 1)) {
        int32_t from = inColumn, to = inColumn;
        while (blank(from - 1))
            --from;
        while (blank(to))
            ++to;
        outStart = from;
        outLength = to - from;
        return true;
    }
    auto belongs = [&](int32_t i, bool inForward) {
        const UniChar c = text[i];
        const int8_t s = styleAt(i);
        if (!IsSeparator(c))
            return true;
        // The marks of an interprocess variable are part of its name even when not extended, so
        // "<>vTotal" gives 8 characters.
        if ((c == u'<' || c == u'>') && (s == kStyleComments || s == kStyleInterprocessVariables))
            return true;
        if (!inExtended)
            return false;
        // Extended selection crosses spaces within one style, which takes "OPEN WINDOW" in command
        // style as one word. Plain text and comments still stop at a space.
        if (c == u' ' && s == f && f != kStylePlain && f != kStyleComments)
            return true;
        const bool bracketStyle = f == kStyleFields || f == kStyleTables || f == kStyleComments;
        if (c == u']' && s == f && bracketStyle)
            return true;
        if (c == u'[') {
            // Going forward, "[" counts only at the starting column, so from column 0 of "[A][B]"
            // in table style the selection ends after "[A]". Going backward, it joins when it has
            // the style of the starting character.
            const bool own = s == kStyleFields || s == kStyleTables || s == kStyleComments;
            return inForward ? (i == inColumn && own) : (s == f && bracketStyle);
        }
        return false;
    };
    // A character that is part of no word is selected alone; at the end of the line that is the
    // last character.
    if (inColumn >= length || !belongs(inColumn, true)) {
        outStart = std::min(inColumn, length - 1);
        outLength = 1;
        return true;
    }
    int32_t to = inColumn;
    while (to < length && belongs(to, true))
        ++to;
    int32_t from = inColumn;
    while (from > 0 && belongs(from - 1, false))
        --from;
    outStart = from;
    outLength = to - from;
    return true;
}

// Accepts the styles of fields, tables, variables, parameters, methods and members; commands,
// keywords, constants, plug-ins, SQL, errors and comments are left out.
bool VLegacyLanguageSyntax::CanHiliteSameWord(int8_t inStyle)
{
    switch (inStyle) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 10:
        case 11:
        case 12:
        case 15:
        case 16:
            return true;
        default:
            return false;
    }
}

bool VLegacyLanguageSyntax::IsMatchingCharacter(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn,
                                                UniChar inChar)
{
    if (inDocument->GetLineKind(inLine) == comment)
        return false;
    switch (inChar) {
        case u'(':
        case u')':
        case u'{':
        case u'}':
            return true;
        case u'[':
        case u']': {
            VStyleArray styles;
            inDocument->GetLineStyles(inLine, styles);
            // A square bracket in another style, such as that of a table or field, is part of a
            // name and has no partner to look for. A column outside the stored styles answers
            // false.
            return inColumn >= 0 && inColumn < int32_t(styles.size()) && styles[size_t(inColumn)] == kStylePlain;
        }
        default:
            return false;
    }
}

}   // namespace ovak
