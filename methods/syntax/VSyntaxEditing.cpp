// Editing help while the developer types: closing quotes and brackets put
// in (and taken out again by a backspace right after), the lozenge typed
// as the interprocess prefix, completion proposals after "$", "<>" and ".",
// smart constants of a command parameter, pasted text escaped inside a
// string, word selection on double-click, commenting lines and swapping
// the sides of assignments.
#include <unicode/uchar.h>

#include "database/V8ZDatabase.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tips/VCompletionTips.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"

namespace ovak {

using namespace syntax_detail;

namespace {

constexpr UniChar kLozenge = 0x25CA;
constexpr UniChar kNoBreakSpace = 0xA0;

// Whether a closing character may go in before this character (0: the end
// of the line).
bool AllowsClosing(UniChar inNext)
{
    // Letters, digits, quotes and opening brackets fall into the default case, so typing "(" right
    // in front of an existing word, as in "(abc", adds no ")" that would separate the bracket from
    // the word it is meant to enclose.
    switch (inNext) {
        case 0:
        case u' ':
        case u'#':
        case u'%':
        case u'&':
        case u')':
        case u'*':
        case u'+':
        case u'-':
        case u'.':
        case u'/':
        case u':':
        case u';':
        case u'<':
        case u'=':
        case u'>':
        case u'?':
        case u'\\':
        case u']':
        case u'^':
        case u'|':
        case u'}':
            return true;
        default:
            return false;
    }
}

// Returns 0 for a character that opens nothing, closing brackets included. The double quote is its
// own partner, so the character alone cannot tell an opening quote from a closing one; InsertChar
// parses the line to decide.
UniChar PartnerOf(UniChar inChar)
{
    switch (inChar) {
        case u'"':
            return u'"';
        case u'(':
            return u')';
        case u'[':
            return u']';
        case u'{':
            return u'}';
        default:
            return 0;
    }
}

// Accepts null, because callers hand over the result of GetTokenByID unchecked. Constants of
// different types share one token kind, and the first payload byte separates text from the rest.
bool IsStringConstant(const CToken* inToken)
{
    return inToken != nullptr && inToken->fToken.kind == constante && inToken->fToken.payload[0] == kConstText;
}

bool IsIndentChar(UniChar inChar) { return inChar == u'\t' || inChar == u' ' || inChar == kNoBreakSpace; }

}   // namespace

// Runs when the character is already in the line: inColumn is the column after it, so the typed
// character sits at inColumn - 1 and charAt(p) is its right neighbour. Pairing comes first and may
// edit the line; proposals then work on the edited text. outStart is written only on paths that
// make proposals, so the caller must give it a value beforehand.
void VLegacyLanguageSyntax::InsertChar(ICodeEditorDocument* inDocument, UniChar inChar, int32_t inLine,
                                       int32_t inColumn, ITipInfoArray* ioSuggestions, int32_t& outStart)
{
    if (inDocument == nullptr)
        return;
    if (fSQLSyntax != nullptr && inDocument->GetLineKind(inLine) == kLineSQL) {
        fSQLSyntax->InsertChar(inDocument, inChar, inLine, inColumn, ioSuggestions, outStart);
        return;
    }
    VLegacyLanguageSyntaxParams* params = _Params(inDocument);
    V8ZDatabase* database = params != nullptr ? params->GetDatabase() : nullptr;
    VCodeDescriptor* code = params != nullptr ? params->GetCodeDescriptor() : nullptr;
    // One typed character becomes two, and the rest of the method goes on as if ">" had just been
    // typed. With inColumn 5, index 4 is replaced by "<>" and the column becomes 6, so charAt(p -
    // 2) finds "<" and the interprocess trigger below fires. This has to happen before the line is
    // read into text.
    if (inChar == kLozenge) {
        inDocument->SetSelection(inColumn - 1, inColumn, inLine, inLine, false);
        inDocument->ReplaceSelection(VString("<>"));
        inChar = u'>';
        ++inColumn;
    }
    // The offer to delete a pair with one backspace lasts only until the next typed character; it
    // is renewed further down if this character gets a partner of its own.
    fClosingPending = false;

    VString text;
    VStyleArray styles;
    inDocument->GetLineText(inLine, text);
    inDocument->GetLineStyles(inLine, styles);
    const int32_t p = inColumn;
    // Positions outside the line read as 0, the value AllowsClosing takes for the end of the line,
    // so the callers below need no bounds checks, even for p - 2 at the start of a line.
    auto charAt = [&](int32_t i) -> UniChar { return i >= 0 && i < int32_t(text.GetLength()) ? text[i] : UniChar(0); };
    auto styleAt = [&](int32_t i) -> int8_t { return i >= 0 && i < int32_t(styles.size()) ? styles[size_t(i)] : 0; };

    // The style looked at is that of the typed character itself; inside a comment nothing is
    // paired or removed.
    if (fAutoQuote && styleAt(p > 0 ? p - 1 : 0) != kStyleComments) {
        const UniChar n = charAt(p);
        bool insideString = false, atStringEnd = false;
        if (p > 2 && (inChar == u'"' || PartnerOf(inChar) != 0 || inChar == u')' || inChar == u']' || inChar == u'}')) {
            // The typed character is taken out before parsing, because a new quote would itself
            // change where the string constants begin and end. Remove counts from 1, so position p
            // is the character at index p - 1.
            VString without = text;
            without.Remove(p, 1);
            CParser& parser = fParsers.Language(database);
            (void)Parse(parser, nullptr, without);
            const CToken* token = parser.GetTokenByID(parser.GetTokenByPos(p - 1, true));
            if (IsStringConstant(token)) {
                // Take a constant that runs from 3 to end 7 without the typed character. Typing at
                // index 6, just before its closing quote, gives p = 7, which equals the end:
                // atStringEnd. Typing at index 4 gives p = 5: inside the string, where brackets
                // and quotes are plain text and nothing is paired.
                atStringEnd = p == token->fEnd;
                insideString = token->fStart < p - 1 && !atStringEnd;
            }
        }
        UniChar closing = 0;
        bool remove = false;
        if (!insideString) {
            switch (inChar) {
                case u'"':
                    // A quote typed in front of an existing quote steps over it: the old one is
                    // removed and the typed one takes its place. Without this, ending a string
                    // whose closing quote was put in automatically would leave two quotes.
                    if (n == u'"' && (p >= 2 || atStringEnd))
                        remove = true;
                    else if (AllowsClosing(n))
                        closing = u'"';
                    break;
                case u'(':
                case u'{':
                    if (AllowsClosing(n))
                        closing = PartnerOf(inChar);
                    break;
                // The square bracket is paired only where the typed character has the plain style,
                // a stricter condition than for "(" and "{".
                case u'[':
                    if (AllowsClosing(n) && p >= 1 && styleAt(p - 1) == kStylePlain)
                        closing = u']';
                    break;
                case u')':
                case u']':
                case u'}':
                    remove = n == inChar;
                    break;
                default:
                    break;
            }
        }
        // The selection is set again after the insertion so that the caret ends up between the two
        // characters: "f(" with p = 2 becomes "f()" with the caret still at 2. The pending fields
        // record this place for BeforeBackspace, and GetComment drops the offer once the caret is
        // elsewhere.
        if (closing != 0) {
            inDocument->SetSelection(p, p, inLine, inLine, false);
            VString inserted;
            inserted.AppendUniChar(closing);
            inDocument->ReplaceSelection(inserted);
            inDocument->SetSelection(p, p, inLine, inLine, false);
            fClosingPending = true;
            fPendingColumn = p;
            fPendingLine = uint32_t(inLine);
        } else if (remove) {
            // The character removed is the old one to the right, not the typed one, so the caret
            // keeps its place after the typed character.
            inDocument->SetSelection(p, p + 1, inLine, inLine, false);
            inDocument->ReplaceSelection(VString());
        }
        // The copies of the line are out of date after an insertion or removal, and the proposals
        // below read the next character from them.
        inDocument->GetLineText(inLine, text);
        inDocument->GetLineStyles(inLine, styles);
    }

    if (ioSuggestions == nullptr)
        return;
    // Completion triggers: "$", "<>" and "." at the end of a word.
    eTarget target = eTargetNone;
    if (inChar == u'$')
        target = eTargetLocal;
    else if (inChar == u'>' && charAt(p - 2) == u'<')
        target = eTargetInterprocess;
    else if (inChar == u'.')
        target = eTargetMember;
    // Proposals open only when no letter follows the caret, so a "$" or "." typed in front of an
    // existing word stays quiet.
    const UniChar after = charAt(p);
    const bool wordEnd = after == 0 || !u_isalpha(UChar32(after));
    const int32_t kind = inDocument->GetLineKind(inLine);
    if (target != eTargetNone && wordEnd && fSuggestVariables && kind != comment && kind != kLineInComment &&
        !(code != nullptr && code->IsCompilerMethod())) {
        // Only the text up to the caret is parsed, which makes the last token the one the trigger
        // was typed into. If that is a string constant or a comment, the character is ordinary
        // text and nothing is proposed.
        CParser& parser = fParsers.Language(database);
        (void)Parse(parser, nullptr, VString(text.GetCPointer(), std::min(VIndex(p), text.GetLength())));
        const CToken* last = parser.GetTokenByID(parser.CountTokens() - 1);
        if (IsStringConstant(last) || (last != nullptr && last->fToken.kind == comment))
            return;
        switch (target) {
            case eTargetLocal:
                // The proposals carry their prefix, so outStart goes back over what was typed: one
                // column for "$", two for "<>". With p = 5 that is 4 and 3. Members are listed
                // without the dot and start at p.
                outStart = p - 1;
                BrowseCodeForSuggestions(inDocument, VString(), inLine, p, ioSuggestions, eTargetLocal, true);
                return;
            case eTargetInterprocess:
                outStart = p - 2;
                // The set of names is rebuilt on demand, here at the latest, before
                // fInterprocessNames is read.
                if (fVariablesStale)
                    BuildVariablesSet(database);
                for (const VString& name : fInterprocessNames) {
                    VString prefixed("<>");
                    prefixed.AppendString(name);
                    ioSuggestions->AddTip(new VCodeEditorTipInfo(inDocument, prefixed, kStyleInterprocessVariables));
                }
                BrowseCodeForSuggestions(inDocument, VString(), inLine, p, ioSuggestions, eTargetInterprocess, true);
                return;
            default: {
                if (database != nullptr && database->WithDotSyntax()) {
                    // When special members apply to what stands before the dot, they replace the
                    // general member lists. The parser must still hold the text up to the caret at
                    // this point.
                    if (SuggestSpecialMembers(parser, VString(), inDocument, ioSuggestions, true))
                        return;
                    outStart = p;
                    for (const VString& name : fMemberNames)
                        ioSuggestions->AddTip(new VCodeEditorTipInfo(inDocument, name, kStyleMember));
                    for (const VString& name : fMemberFunctionNames) {
                        VString content = name;
                        if (fAutoQuote)
                            content.AppendCString("()");
                        ioSuggestions->AddTip(new VCodeEditorTipInfo(inDocument, name, content, kStyleMemberFunc));
                    }
                }
                outStart = p;
                BrowseCodeForSuggestions(inDocument, VString(), inLine, p, ioSuggestions, eTargetMember, true);
                return;
            }
        }
    }
    // A trigger character that was refused above, for example in the middle of a word, must not
    // fall through to the constants and tables.
    if (target != eTargetNone || !(fSuggestConstants || fSuggestTables))
        return;
    VCodeDescriptor* edited = code;
    VDB8ZTableProxy* table = edited != nullptr ? edited->GetAssociatedTable() : nullptr;
    // The list is asked for with the text before the caret and comes back as one string with "|"
    // after each entry. "A|B|C" therefore yields A and B only, since the unfinished C is dropped.
    const BGString list = CTipsParser::FindSmartConstants(
        VLegacyLanguage::GetCurrent(), ToBG(VString(text.GetCPointer(), std::min(VIndex(p), text.GetLength()))), table,
        nullptr);
    const VString entries(reinterpret_cast<const UniChar*>(list.GetText()), VIndex(list.GetLength()));
    std::vector<VString> items;
    entries.GetSubStrings(u'|', items, false);
    if (!entries.IsEmpty() && entries[entries.GetLength() - 1] != u'|' && !items.empty())
        items.pop_back();   // text after the last "|" is not an entry
    for (const VString& item : items) {
        // An entry that begins with "[" is a table, the others are constants, and each group has
        // its own setting. outStart moves to the caret only if at least one entry is really added.
        const bool isTable = item[0] == u'[';
        if (isTable ? !fSuggestTables : !fSuggestConstants)
            continue;
        ioSuggestions->AddTip(new VCodeEditorTipInfo(inDocument, item, isTable ? kStyleTables : kStyleConstants));
        outStart = p;
    }
}

// Has to be called before the deletion: it widens the selection over both characters of the pair,
// so that the backspace deletes them together. The column is used as the index of the opening
// character: in "f()" it is 1, and columns 1 to 3 get selected. The text is checked again, so a
// pair that is no longer intact is left alone, and the flag is cleared in every case.
void VLegacyLanguageSyntax::BeforeBackspace(ICodeEditorDocument* inDocument)
{
    if (inDocument != nullptr && fAutoQuote && fClosingPending) {
        const int32_t line = inDocument->SelectionLineToLine(inDocument->GetCaretLine());
        const int32_t column = inDocument->GetCaretColumn();
        VString text;
        inDocument->GetLineText(line, text);
        if (column >= 0 && column + 1 < int32_t(text.GetLength())) {
            const UniChar partner = PartnerOf(text[column]);
            if (partner != 0 && text[column + 1] == partner)
                inDocument->SetSelection(column, column + 2, line, line, false);
        }
    }
    fClosingPending = false;
}

// Changes ioText only when the selection lies on a single non-SQL line and starts inside a string
// constant. Line breaks and tabs become escape sequences, so the pasted text cannot end the string
// or split the line: a"b followed by a tab turns into a\"b\t.
void VLegacyLanguageSyntax::PrepareTextForPaste(ICodeEditorDocument* inDocument, VString& ioText)
{
    if (inDocument == nullptr)
        return;
    int32_t startColumn, endColumn, startLine, endLine;
    inDocument->GetSelection(startColumn, endColumn, startLine, endLine);
    const int32_t line = inDocument->SelectionLineToLine(startLine);
    if (startLine != endLine || inDocument->GetLineKind(line) == kLineSQL)
        return;
    VLegacyLanguageSyntaxParams* params = _Params(inDocument);
    VString text;
    inDocument->GetLineText(line, text);
    CParser& parser = fParsers.Language(params != nullptr ? params->GetDatabase() : nullptr);
    (void)Parse(parser, params != nullptr ? params->GetTable() : nullptr, text);
    // The character to the left of the insertion point decides. A caret just before the opening
    // quote thus counts as outside, and the comparison with the token's end excludes a caret just
    // behind the closing quote.
    const CToken* token = parser.GetTokenByID(parser.GetTokenByPos(startColumn - 1, true));
    if (!IsStringConstant(token) || startColumn == token->fEnd)
        return;
    VString escaped;
    for (VIndex i = 0; i < ioText.GetLength(); ++i) {
        switch (ioText[i]) {
            case u'\t':
                escaped.AppendCString("\\t");
                break;
            case u'\n':
                escaped.AppendCString("\\n");
                break;
            case u'\r':
                escaped.AppendCString("\\r");
                break;
            case u'"':
                escaped.AppendCString("\\\"");
                break;
            case u'\\':
                escaped.AppendCString("\\\\");
                break;
            default:
                escaped.AppendUniChar(ioText[i]);
                break;
        }
    }
    ioText = escaped;
}

bool VLegacyLanguageSyntax::DoubleClick(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn,
                                        bool inExtended)
{
    if (inDocument == nullptr)
        return true;
    VString text;
    inDocument->GetLineText(inLine, text);
    // A click behind the last character counts as a click on it. On an empty line the column
    // becomes -1, and the method returns without selecting anything.
    if (inColumn >= int32_t(text.GetLength()))
        --inColumn;
    if (inColumn < 0)
        return true;
    int32_t start = 0, length = 0;
    (void)DetermineMorphemeBoundary(inDocument, inLine, inColumn, start, length, inExtended);
    const int32_t line = inDocument->LineToSelectionLine(inLine);
    inDocument->SetSelection(start, start + length, line, line, false);
    return true;
}

bool VLegacyLanguageSyntax::IsComment(ICodeEditorDocument*, const VString& inLineText)
{
    VIndex i = 0;
    while (i < inLineText.GetLength() && IsIndentChar(inLineText[i]))
        ++i;
    if (i == inLineText.GetLength())
        return true;   // an empty line can be uncommented with the others
    if (inLineText.GetLength() - i < 2)
        return false;
    return inLineText[i] == u'/' && inLineText[i + 1] == u'/';
}

void VLegacyLanguageSyntax::SwapComment(ICodeEditorDocument* inDocument, VString& ioLineText, bool inComment)
{
    // Insert and Remove count from 1. Uncommenting also takes away the indentation in front of the
    // slashes: for "  //a", i is 2 and four characters go, leaving "a". A line of three blanks
    // counts as a comment too; the minimum then limits the removal to its three characters.
    if (inComment) {
        ioLineText.Insert(VString("  //"), 1);
        return;
    }
    if (!IsComment(inDocument, ioLineText))
        return;
    VIndex i = 0;
    while (i < ioLineText.GetLength() && IsIndentChar(ioLineText[i]))
        ++i;
    ioLineText.Remove(1, std::min(i + 2, ioLineText.GetLength()));
}

// Works line by line: SwapAssignment acts on the tokens of the line just parsed, so the two calls
// must stay paired. The lines are joined again with the same separator, none before the first. The
// database of the code descriptor takes precedence over that of the parameters.
void VLegacyLanguageSyntax::SwapAssignments(ICodeEditorDocument* inDocument, VString& ioText)
{
    VLegacyLanguageSyntaxParams* params = _Params(inDocument);
    VCodeDescriptor* code = params != nullptr ? params->GetCodeDescriptor() : nullptr;
    V8ZDatabase* database =
        code != nullptr ? code->GetDatabase() : (params != nullptr ? params->GetDatabase() : nullptr);
    VDB8ZTableProxy* table = code != nullptr ? code->GetAssociatedTable() : nullptr;
    CParser& parser = fParsers.Language(database);
    std::vector<VString> lines;
    ioText.GetSubStrings(u'\r', lines, true);
    VString result;
    for (size_t i = 0; i < lines.size(); ++i) {
        VString line = lines[i];
        (void)Parse(parser, table, line);
        parser.SwapAssignment(line);
        if (i > 0)
            result.AppendUniChar(u'\r');
        result.AppendString(line);
    }
    ioText = result;
}

}   // namespace ovak
