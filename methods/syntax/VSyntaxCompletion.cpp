// Completion of the word at the caret: closing keywords of the blocks the
// line sits in, variables and object members found in the document and in
// the declarations of the project methods, and the language's own names
// (commands, constants, tables, fields, methods, keywords) from the
// tokenizer's completion tips. The proposals are sorted and made unique.
#include <cstring>

#include "database/V8ZDatabase.h"
#include "database/VMethodList.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "language/definition/VLanguageNames.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokens/V8ZTokens.h"
#include "language/tokenizer/VTokensToText.h"
#include "methods/VDatabaseMethods.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "values/context/VMethodInfo.h"

namespace ovak {

using namespace syntax_detail;

namespace syntax_detail {

// Copies the two bytes with memcpy because the payload offset need not be aligned for an int16_t.
// inOffset counts bytes, and both bytes must lie inside the payload.
int16_t TokenShort(const champoper& inToken, int inOffset)
{
    int16_t value;
    std::memcpy(&value, inToken.payload + inOffset, 2);
    return value;
}

VString TokenName(const champoper& inToken)
{
    VString name;
    CTokens2Text::InsertString(inToken.payload, name);
    return name;
}

// Expands one tokenized line into a vector, comments included. A null line gives an empty vector,
// so callers must test for that before they look at the first token.
std::vector<champoper> LineTokens(calcrec** inLine)
{
    std::vector<champoper> tokens;
    if (inLine == nullptr)
        return tokens;
    // The reader takes its position by pointer, so this variable carries the progress from one
    // token to the next.
    short position = 0;
    // The bound ends the loop even if the end token never turns up; plusrien is the normal way out
    // and is not stored.
    for (int guard = 0; guard < 32768; ++guard) {
        champoper token{};
        getchampWithComment(inLine, &token, &position);
        if (token.kind == plusrien)
            break;
        tokens.push_back(token);
    }
    return tokens;
}

}   // namespace syntax_detail

namespace {

// The closing keyword of each line kind that heads an unclosed block.
struct Closer {
    // Line kind as GetLineKind reports it.
    int32_t fKind;
    uint8_t fKeyword;   // token kind of the closing keyword
};
// Each line kind appears once, so a line yields at most one closing keyword. Kinds 52 and 55 share
// finsi, and the comment entry is a marker that KeywordText turns into text.
constexpr Closer kClosers[] = {
    {58, finpour},     {62, fintant}, {64, jusqua}, {72, tokenEndForEach},
    {74, tokenEndUse}, {79, comment}, {52, finsi},  {55, finsi},
};

// Maps the kind of an unclosed head to the kind its closed form has, so that the two can be
// compared during the upward walk. For example 58 gives 29, and both 52 and 55 give 16. Other
// kinds map to themselves. A new entry in kClosers needs a matching case here.
int32_t BlockOfKind(int32_t inKind)
{
    switch (inKind) {
        case 58:
            return 29;
        case 62:
            return 14;
        case 64:
            return 31;
        case 72:
            return 46;
        case 74:
            return 49;
        case 79:
            return 76;
        case 52:
        case 55:
            return 16;
        default:
            return inKind;
    }
}

// Returns an empty string when there is no current language; _AddClosingKeywords skips such
// entries.
VString KeywordText(uint8_t inKind)
{
    // The end of a comment block is fixed text, so it is answered before the language is asked.
    if (inKind == comment)
        return VString("*/");
    VLegacyLanguage* language = VLegacyLanguage::GetCurrent();
    return language != nullptr ? language->GetKeyword(inKind) : VString();
}

// An empty prefix matches every text, which is how a caret with nothing typed gets the full list.
bool BeginsLoosely(const VString& inText, const VString& inPrefix)
{
    return inPrefix.IsEmpty() || inText.BeginsWith(inPrefix, false);
}

}   // namespace

// Walks down from the line after inLine and returns the kind of the first line indented less than
// inIndent. If no line is, the result is the kind of the last line of the document, or 0 when
// inLine is itself the last one.
int32_t VLegacyLanguageSyntax::LookAbove(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inIndent)
{
    const int32_t count = inDocument->GetLineCount();
    int32_t kind = 0;
    for (int32_t line = inLine + 1; line < count; ++line) {
        kind = inDocument->GetLineKind(line);
        if (inDocument->GetLineIndent(line) < inIndent)
            return kind;
    }
    return kind;
}

// Walks up from the caret line, comparing each line's indentation with the level c, and stops at
// the first block that yields a proposal. Closed blocks of one kind may be passed on the way, each
// moving c one level out. A caret line without indentation sits in no block and gets nothing.
// ioSuggestions must not be null here.
void VLegacyLanguageSyntax::_AddClosingKeywords(ICodeEditorDocument* inDocument, int32_t inLine, const VString& inWord,
                                                ITipInfoArray* ioSuggestions, bool inParentheses)
{
    int32_t c = inDocument->GetLineIndent(inLine);
    if (c <= 0)
        return;
    // Holds the kind of the closed block last passed, or -1 while none has been. Once set, only
    // heads of the matching kind are accepted.
    int32_t d = -1;   // the innermost block passed
    // Set after passing a line of kind 20. c is then the level of that line itself, one step
    // nearer to the enclosing head than the usual two.
    bool caseBranch = false;
    bool elseSeen = false;
    std::vector<uint8_t> proposed;
    for (int32_t line = inLine - 1; line >= 0; --line) {
        int32_t indent = inDocument->GetLineIndent(line);
        const int32_t kind = inDocument->GetLineKind(line);
        // The content of a branch sits two levels inside its head: with the caret line at 3, the
        // head is at 1. After a passed branch c is already 2, so a distance of one is accepted as
        // well.
        if (c == indent + 2 || (caseBranch && c == indent + 1)) {
            if (kind == 19 || kind == 66) {
                // Both calls give the same threshold. With the head at level 1, c is 3 normally,
                // and after a passed branch c is 2 and c + 1 is 3, so the search finds the first
                // line at level 2 or less.
                const int32_t below = LookAbove(inDocument, line, caseBranch ? c + 1 : c);
                if (below == 20 || below == 17) {
                    proposed.push_back(deuxpoint);
                } else {
                    // Only the unclosed head, kind 66, still needs its closing keyword; kind 19
                    // gets the other proposals alone.
                    if (kind == 66)
                        proposed.push_back(endcase);
                    proposed.push_back(deuxpoint);
                    // A second else is not offered when the walk has already met one at the branch
                    // level.
                    if (!elseSeen)
                        proposed.push_back(sinon);
                }
            }
            caseBranch = false;
        }
        // A line exactly one level further out is the direct parent of the current level. This is
        // skipped if the branch test above has already proposed something.
        if (proposed.empty() && c == indent + 1) {
            bool unclosed = false;
            for (const Closer& closer : kClosers) {
                if (closer.fKind != kind)
                    continue;
                unclosed = true;
                // After a closed block was passed, an unclosed head counts only if it is of the
                // same sort. With d at 29, kind 58 maps to 29 and is proposed, while kind 62 maps
                // to 14 and is refused. Setting indent to 0 then ends the walk through the test at
                // the loop's end, provided c is above 1.
                if (d < 0 || d == BlockOfKind(kind))
                    proposed.push_back(closer.fKeyword);
                else
                    indent = 0;
            }
            const bool closedHead = kind == 14 || kind == 16 || kind == 19 || kind == 20 || kind == 29 || kind == 31 ||
                                    kind == 46 || kind == 49;
            if (!unclosed && closedHead) {
                // Passes a closed block and continues one level out. With the caret line at 3 and
                // a kind 29 line at 2, d becomes 29 and c becomes 2; a kind 58 line at 1 then
                // yields finpour. At level 0 there is no outer block left to look for.
                if ((d < 0 || d == kind) && indent > 0) {
                    d = kind;
                    c = indent;
                    caseBranch = kind == 20;
                    continue;
                }
                indent = 0;
            }
            if (kind == 17)
                elseSeen = true;
        }
        if (!proposed.empty())
            break;
        // A line further out than the direct parent means that the enclosing block has been left,
        // so nothing above it can matter.
        if (indent < c - 1)
            break;
    }
    for (uint8_t keyword : proposed) {
        const VString text = KeywordText(keyword);
        if (text.IsEmpty() || !BeginsLoosely(text, inWord))
            continue;
        VString content = text;
        // These two keywords take an expression, so the inserted text gets parentheses while the
        // displayed text stays bare.
        if (inParentheses && (keyword == jusqua || keyword == deuxpoint))
            content.AppendCString(" ()");
        ioSuggestions->AddTip(new VCodeEditorTipInfo(inDocument, text, content, kStyleKeywords));
    }
}

// Finds the word before the caret, then gathers closing keywords, variables or members, and
// finally the language's names. ioStart receives the column where that word begins. Without inAll
// the later sources are skipped once two proposals exist. ioSuggestions may be null, in which case
// only the SQL syntax is consulted.
void VLegacyLanguageSyntax::GetSuggestions(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn,
                                           ITipInfoArray* ioSuggestions, int32_t& ioStart, bool inAll)
{
    if (inDocument == nullptr)
        return;
    // An SQL line is served by the SQL syntax first and then goes through the steps below too.
    const bool sqlLine = inDocument->GetLineKind(inLine) == kLineSQL;
    if (sqlLine && fSQLSyntax != nullptr)
        fSQLSyntax->GetSuggestions(inDocument, inLine, inColumn, ioSuggestions, ioStart, inAll);
    if (ioSuggestions == nullptr)
        return;
    VString text;
    VStyleArray styles;
    inDocument->GetLineText(inLine, text);
    inDocument->GetLineStyles(inLine, styles);
    const int32_t length = int32_t(text.GetLength());
    inColumn = std::clamp(inColumn, int32_t(0), length);
    // Both accessors accept any index: outside the line they give character 0 and style 255, so
    // the code can look around the caret without its own bounds checks.
    auto charAt = [&](int32_t i) -> UniChar { return i >= 0 && i < length ? text[i] : UniChar(0); };
    auto styleAt = [&](int32_t i) -> int32_t {
        return i >= 0 && i < int32_t(styles.size()) ? int32_t(styles[size_t(i)]) : 255;
    };

    // Starts from the setting but is switched off when an opening parenthesis already follows the
    // caret, directly or after one space, since a second pair would be inserted otherwise.
    bool parentheses = fAutoQuote;
    if (charAt(inColumn) == u'(' || (charAt(inColumn) == u' ' && charAt(inColumn + 1) == u'('))
        parentheses = false;

    // The word before the caret: the characters of the style before it.
    int32_t v = styles.empty() ? 255 : styleAt(inColumn - 1);
    // Names may contain spaces, so a space just before the caret takes the style of the character
    // in front of it, and the word is not cut there.
    if (charAt(inColumn - 1) == u' ' && inColumn > 1)
        v = styleAt(inColumn - 2);
    auto inWord = [&](int32_t i) { return styleAt(i) == v || (charAt(i) == u' ' && styleAt(i) == kStylePlain); };
    int32_t wordStart = inColumn;
    const UniChar before = charAt(inColumn - 1);
    // After one of these characters a new expression starts, so the word stays empty.
    if (before != u'(' && before != u'=' && before != u';')
        while (wordStart > 0 && inWord(wordStart - 1))
            --wordStart;
    VString word(text.GetCPointer() + wordStart, inColumn - wordStart);

    int32_t start = inColumn;
    while (start > 0 && inWord(start - 1)) {
        const UniChar c = charAt(start - 1);
        // Separators end the word, except for those listed, which can be part of it, such as the <
        // and > of an interprocess name.
        if (IsSeparator(c) && c != u' ' && c != u'<' && c != u'>' && c != u'@' && c != u'[' && c != u']')
            break;
        if (sqlLine && start == inColumn && (c == u' ' || c == u'.'))
            break;
        --start;
    }
    // Matters when the word was left empty above: this second scan did not run under that
    // condition and could have gone back too far.
    if (start < wordStart)
        start = wordStart;
    ioStart = start;
    // The dot makes the parser in SuggestVariables see a member: na becomes .na. It is removed
    // again there, and ioStart does not count it.
    if (v == kStyleMember) {
        VString dotted(".");
        dotted.AppendString(word);
        word = dotted;
    }
    // Plain spaces were accepted as part of the word, so leading ones are dropped and the start
    // moves along: two spaces at column 4 move it to 6. Remove counts positions from 1, the index
    // operator from 0.
    while (!word.IsEmpty() && word[0] == u' ') {
        word.Remove(1, 1);
        ++ioStart;
    }
    if (word.EqualToStringRaw(VString(":")))
        --ioStart;

    _AddClosingKeywords(inDocument, inLine, word, ioSuggestions, parentheses);

    // SuggestVariables must run first, because it may shorten word, and typedBefore is computed
    // from the shortened length. It returns true for interprocess variables, for which no language
    // name is looked up.
    if (!SuggestVariables(inDocument, inLine, inColumn, word, ioSuggestions, ioStart, inAll) &&
        (inAll || ioSuggestions->GetCount() <= 1)) {
        VLegacyLanguageSyntaxParams* params = _Params(inDocument);
        VCodeDescriptor* code = params != nullptr ? params->GetCodeDescriptor() : nullptr;
        VDB8ZTableProxy* table =
            code != nullptr ? code->GetAssociatedTable() : (params != nullptr ? params->GetTable() : nullptr);
        // Everything on the line before the word. The max keeps the length from going negative
        // when word is longer than the text.
        VString typedBefore(text.GetCPointer(), inColumn);
        typedBefore.Truncate(std::max(VIndex(0), typedBefore.GetLength() - word.GetLength()));
        bool smart = false;
        CTipInfoArray* found = CTipsParser::FindAllTips(VLegacyLanguage::GetCurrent(), ToBG(word), ToBG(typedBefore),
                                                        table, smart, sqlLine, inAll, parentheses);
        if (found != nullptr) {
            for (int i = 0; i < found->GetCount(); ++i) {
                if (!inAll && ioSuggestions->GetCount() > 1)
                    break;
                ITipInfo* tip = (*found)[i];
                VString display, content;
                tip->GetDisplayText(display);
                int32_t macro = -1;
                if (tip->IsSeparator()) {
                    content = VString("-");
                } else {
                    tip->GetContentText(content);
                    if (tip->IsMacro())
                        macro = tip->MacroID();
                    // The list shows the bare name while content keeps what the tip supplied:
                    // foo() is displayed as foo.
                    if (parentheses && !tip->IsMacro() && display.EndsWith(VString("()"), true))
                        display.Truncate(display.GetLength() - 2);
                }
                ioSuggestions->AddTip(
                    new VCodeEditorTipInfo(inDocument, display, content, int8_t(tip->StyleID()), macro));
            }
            found->Release();
        }
    }
    ioSuggestions->Sort();
    ioSuggestions->Unique();
}

// Parses the word to decide which sort of name is being typed, strips its prefix from ioWord and
// runs the searches for that sort. True comes back for interprocess variables only; false does not
// mean that nothing was added.
bool VLegacyLanguageSyntax::SuggestVariables(ICodeEditorDocument* inDocument, int32_t inLine, int32_t inColumn,
                                             VString& ioWord, ITipInfoArray* ioSuggestions, int32_t& ioStart,
                                             bool inAll)
{
    VLegacyLanguageSyntaxParams* params = _Params(inDocument);
    VCodeDescriptor* code = params != nullptr ? params->GetCodeDescriptor() : nullptr;
    if (code != nullptr && code->IsCompilerMethod())
        return false;
    V8ZDatabase* database = params != nullptr ? params->GetDatabase() : nullptr;
    CParser& parser = fParsers.Language(database);
    (void)Parse(parser, nullptr, ioWord);
    eTarget target = eTargetNone;
    uint8_t kind = plusrien;
    // A lone dot is handled without looking at the parsed tokens, and every member then matches.
    if (ioWord.EqualToStringRaw(VString("."))) {
        target = eTargetMember;
        kind = tokenMember;
    } else {
        if (parser.CountTokens() != 1)
            return false;
        const champoper& token = parser.GetTokenByID(0)->fToken;
        // The kind is copied because the member branch below parses again and still needs it.
        kind = token.kind;
        switch (kind) {
            case variab:
                target = eTargetProcess;
                break;
            case localvar:
                target = eTargetLocal;
                break;
            case globglobvar:
                target = eTargetInterprocess;
                break;
            case pointeur:
            case tokenMember:
                target = eTargetMember;
                break;
            case parametre:
                if (TokenShort(token, 0) == 0 || TokenShort(token, 0) == -1)
                    target = eTargetLocal;
                break;
            default:
                break;
        }
    }
    switch (target) {
        case eTargetNone:
            return false;
        case eTargetLocal:
            ioWord.Remove(1, 1);
            break;
        case eTargetInterprocess:
            ioWord.Remove(1, 2);
            break;
        case eTargetMember: {
            // Here the word is no prefix of a member name, so it is emptied to let every member
            // match.
            if (kind == pointeur) {
                ioWord.Clear();
                ++ioStart;
            } else {
                ioWord.Remove(1, 1);
            }
            VString text;
            inDocument->GetLineText(inLine, text);
            // The line up to the caret is parsed so that the call in front of the member can be
            // recognised.
            CParser& lineParser = fParsers.Language(database);
            (void)Parse(lineParser, nullptr, VString(text.GetCPointer(), std::min(VIndex(inColumn), text.GetLength())));
            // Members known for a particular command replace the general search through the code
            // and the sets.
            if (SuggestSpecialMembers(lineParser, ioWord, inDocument, ioSuggestions, inAll))
                return false;
            break;
        }
        default:
            break;
    }
    BrowseCodeForSuggestions(inDocument, ioWord, inLine, inColumn, ioSuggestions, target, inAll);
    if (target == eTargetProcess || target == eTargetInterprocess)
        AddSuggestionsFromVariablesSet(inDocument, ioWord, ioSuggestions, target == eTargetInterprocess, inAll);
    if (target == eTargetMember)
        AddSuggestionsFromMembersSet(inDocument, ioWord, ioSuggestions, inAll);
    return target == eTargetInterprocess;
}

// Searches the document's style runs for names that begin with the typed word. With a null
// ioSuggestions it proposes nothing and instead collects member names into the two sets that
// AddSuggestionsFromMembersSet reads.
void VLegacyLanguageSyntax::BrowseCodeForSuggestions(ICodeEditorDocument* inDocument, const VString& inWord,
                                                     int32_t inLine, int32_t inColumn, ITipInfoArray* ioSuggestions,
                                                     eTarget inTarget, bool inAll)
{
    VString pattern;
    std::vector<int8_t> targetStyles;
    switch (inTarget) {
        case eTargetLocal:
            pattern = VString("$");
            targetStyles = {kStyleLocalVariables};
            break;
        case eTargetProcess:
            targetStyles = {kStyleProcessVariables};
            break;
        case eTargetInterprocess:
            pattern = VString("<>");
            targetStyles = {kStyleInterprocessVariables};
            break;
        case eTargetMember:
            targetStyles = {kStyleMember, kStyleMemberFunc};
            break;
        default:
            return;
    }
    // SuggestVariables removed the prefix, but the runs in the text carry it, so it is put back:
    // ab becomes $ab for a local variable.
    pattern.AppendString(inWord);
    for (int8_t style : targetStyles) {
        int32_t line = 0, column = 0;
        VString run;
        while (inDocument->FindNextStyleRun(style, line, column, run)) {
            const int32_t runStart = column;
            // Moves past the run, by at least one column, so that an empty run is not found again
            // at the same place.
            column += std::max(int32_t(run.GetLength()), int32_t(1));
            // The name being typed must not propose itself. A run of length 3 at column 4 is
            // skipped for a caret from 4 to 7.
            const bool underCaret =
                line == inLine && inColumn >= runStart && inColumn <= runStart + int32_t(run.GetLength());
            if (underCaret || !BeginsLoosely(run, pattern))
                continue;
            if (ioSuggestions == nullptr) {
                if (style == kStyleMember)
                    fMemberNames.insert(run);
                else if (style == kStyleMemberFunc)
                    fMemberFunctionNames.insert(run);
                continue;
            }
            if (ioSuggestions->Contains(run, inTarget == eTargetMember))
                continue;
            VString content = run;
            if (style == kStyleMemberFunc && fAutoQuote)
                content.AppendCString("()");
            ioSuggestions->AddTip(new VCodeEditorTipInfo(inDocument, run, content, style));
            if (!inAll && ioSuggestions->GetCount() > 1)
                return;
        }
    }
}

// Refills both sets from the declaration lines of all methods in the list. Method and line numbers
// start at 1.
void VLegacyLanguageSyntax::BuildVariablesSet(V8ZDatabase* inDatabase)
{
    // Cleared before any work, so a missing database or list leaves empty sets that are not
    // rebuilt at each completion.
    fVariablesStale = false;
    fInterprocessNames.clear();
    fProcessNames.clear();
    IDatabaseMethods* methods = inDatabase != nullptr ? GetDatabaseMethods(inDatabase) : nullptr;
    VMethodList* list = methods != nullptr ? methods->GetMethodList() : nullptr;
    if (list == nullptr)
        return;
    for (int32_t n = 1; n <= list->GetCount(); ++n) {
        VRefPtr<VMethodInfo> info = AdoptRef(list->RetainNthMethodInfo(n));
        if (!info)
            continue;
        int16_t error = 0;
        VRefPtr<V8ZTokens> tokens = AdoptRef(methods->RetainTokensByID(info->GetID(), &error));
        if (!tokens)
            return;   // the sets keep what was read so far
        for (int32_t l = 1; l <= tokens->GetCount(); ++l) {
            const std::vector<champoper> line = LineTokens(tokens->GetLine(l));
            bool firstOnly = false;
            if (line.empty() || line[0].kind != fonction || !IsDeclaration(TokenShort(line[0], 0), firstOnly))
                continue;
            // Names are looked for from the third token on, after the declaring command and the
            // token that follows it.
            for (size_t i = 2; i < line.size(); ++i) {
                if (line[i].kind == variab)
                    fProcessNames.insert(TokenName(line[i]));
                else if (line[i].kind == globglobvar)
                    fInterprocessNames.insert(TokenName(line[i]));
                // For such a declaration only the third token is examined, whether or not it is a
                // variable.
                if (firstOnly)
                    break;
            }
        }
    }
}

// Resets to the state in which length is the only known member; AddSuggestionsFromMembersSet
// recognises that state by the size of 1.
void VLegacyLanguageSyntax::CleanMembersSet()
{
    fMemberNames.clear();
    fMemberFunctionNames.clear();
    fMemberNames.insert(VString("length"));
}

// Rebuilds the sets on demand, when they are marked stale. The interprocess names are matched
// without their prefix, which is added only for the proposal.
void VLegacyLanguageSyntax::AddSuggestionsFromVariablesSet(ICodeEditorDocument* inDocument, const VString& inWord,
                                                           ITipInfoArray* ioSuggestions, bool inInterprocess,
                                                           bool inAll)
{
    if (fVariablesStale) {
        VLegacyLanguageSyntaxParams* params = _Params(inDocument);
        BuildVariablesSet(params != nullptr ? params->GetDatabase() : nullptr);
    }
    const DefaultSet& names = inInterprocess ? fInterprocessNames : fProcessNames;
    int taken = 0;
    // The set is ordered, so the walk starts at the first possible match and ends at the first
    // name that does not fit.
    for (auto it = names.lower_bound(inWord); it != names.end() && BeginsLoosely(*it, inWord); ++it) {
        if (!inAll && taken >= 3)
            break;
        VString name = inInterprocess ? VString("<>") : VString();
        name.AppendString(*it);
        // Counted before the duplicate test: without inAll at most three matching names are looked
        // at, even if some were already proposed.
        ++taken;
        if (ioSuggestions->Contains(name, false))
            continue;
        ioSuggestions->AddTip(new VCodeEditorTipInfo(
            inDocument, name, inInterprocess ? kStyleInterprocessVariables : kStyleProcessVariables));
    }
}

// The same walk for either member set; only functions get parentheses, and only in the inserted
// text.
template <class Set>
void VLegacyLanguageSyntax::_AddFromMembersSet(const Set& inSet, int8_t inStyle, ICodeEditorDocument* inDocument,
                                               const VString& inWord, ITipInfoArray* ioSuggestions, bool inAll,
                                               bool inParentheses)
{
    int taken = 0;
    for (auto it = inSet.lower_bound(inWord); it != inSet.end() && BeginsLoosely(*it, inWord); ++it) {
        if (!inAll && taken >= 3)
            break;
        ++taken;
        if (ioSuggestions->Contains(*it, true))
            continue;
        VString content = *it;
        if (inStyle == kStyleMemberFunc && inParentheses)
            content.AppendCString("()");
        ioSuggestions->AddTip(new VCodeEditorTipInfo(inDocument, *it, content, inStyle));
    }
}

void VLegacyLanguageSyntax::AddSuggestionsFromMembersSet(ICodeEditorDocument* inDocument, const VString& inWord,
                                                         ITipInfoArray* ioSuggestions, bool inAll)
{
    VLegacyLanguageSyntaxParams* params = _Params(inDocument);
    V8ZDatabase* database = params != nullptr ? params->GetDatabase() : nullptr;
    if (database == nullptr || !database->WithDotSyntax())
        return;
    // When length is the sole entry, nothing was typed and nothing else was found, it is not
    // offered by itself.
    if (!(fMemberNames.size() == 1 && inWord.IsEmpty() && ioSuggestions->GetCount() == 0))
        _AddFromMembersSet(fMemberNames, kStyleMember, inDocument, inWord, ioSuggestions, inAll, fAutoQuote);
    _AddFromMembersSet(fMemberFunctionNames, kStyleMemberFunc, inDocument, inWord, ioSuggestions, inAll, fAutoQuote);
}

// Proposes the members of objects returned by two particular commands. True means that the command
// was recognised, even if no name matched, and makes the caller skip the general search.
bool VLegacyLanguageSyntax::SuggestSpecialMembers(CParser& inParser, const VString& inWord,
                                                  ICodeEditorDocument* inDocument, ITipInfoArray* ioSuggestions,
                                                  bool inAll)
{
    if (ioSuggestions == nullptr)
        return false;
    const int count = inParser.CountTokens();
    // The last token is the member being typed, so the call is the one before it.
    const CToken* call = inParser.GetTokenByID(count - 2);
    if (call == nullptr || call->fToken.kind != fonction)
        return false;
    const int16_t command = TokenShort(call->fToken, 0);
    // Returns false only when the limit without inAll is reached; a name that does not match or is
    // already listed gives true, so the caller's loop goes on.
    auto propose = [&](const char* inName, int8_t inStyle) {
        const VString name(inName);
        if (!BeginsLoosely(name, inWord) || ioSuggestions->Contains(name, true))
            return true;
        if (!inAll && ioSuggestions->GetCount() > 2)
            return false;
        VString content = name;
        if (inStyle == kStyleMemberFunc && fAutoQuote)
            content.AppendCString("()");
        ioSuggestions->AddTip(new VCodeEditorTipInfo(inDocument, name, content, inStyle));
        return true;
    };
    if (command == 1606) {
        for (const char* name : {"objectName", "code", "description"})
            if (!propose(name, kStyleMember))
                break;
        return true;
    }
    if (command == 1482) {
        // Reaching the limit here also skips the tables below.
        for (const char* name : {"encryptionStatus", "getInfo", "provideDataKey"})
            if (!propose(name, kStyleMemberFunc))
                return true;
        VLegacyLanguageSyntaxParams* params = _Params(inDocument);
        V8ZDatabase* database = params != nullptr ? params->GetDatabase() : nullptr;
        if (database != nullptr) {
            const VLanguageNames& names = GetLanguageNames();
            for (short table = 1; table <= names.GetLastTableNo(*database); ++table) {
                const VDB8ZTableProxy* proxy = names.GetTable(*database, table);
                if (proxy == nullptr)
                    continue;
                VString name;
                names.GetTableName(proxy, name);
                CParser& parser = fParsers.Language(database);
                // The table name has to follow a dot, so names that are not valid identifiers are
                // left out, as are numbers without a table.
                if (name.IsEmpty() || !parser.ValidIdentifier(ToBG(name)))
                    continue;
                if (!propose(name.ToStdString().c_str(), kStyleTables))
                    break;
            }
        }
        return true;
    }
    return false;
}

}   // namespace ovak
