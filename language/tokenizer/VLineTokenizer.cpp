// The line tokenizer: the character reader (hidden blocks, two-character
// spellings of the legacy single-character tokens, name separators), the
// dispatch of punctuation, operators, comments and delimited constants, and
// the storing of tokens into the formula builder and the token array.
// Names go to identifier resolution (VIdentifierResolver.cpp).
#include "language/tokenizer/VLineTokenizer.h"

#include <cstring>

#include "language/definition/VLanguageNames.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VCommandFilter.h"
#include "language/tokenizer/detail/TokenizerLiterals.h"
#include "language/tokens/VBlockLevels.h"
#include "values/DateTime8Z.h"

using namespace ovak;

namespace {

// ToMacTokenChar folds the two-character spellings into some of these, so -> and a typed » reach
// Parse as the same value and share one case in its switch.
constexpr unsigned short kPointerChar = 0x00BB;      // »
constexpr unsigned short kLineInterprocessChar = 0x25CA;   // ◊
constexpr unsigned short kLeftStringChar = 0x2264;   // ≤
constexpr unsigned short kRightStringChar = 0x2265;  // ≥
constexpr unsigned short kTimeChar = 0x2020;         // †
constexpr unsigned short kExternalChar = 0x2018;     // ‘
constexpr unsigned short kArrayChar = 0x00A7;        // §
constexpr unsigned short kRangeChar = 0x00B1;        // ±
constexpr unsigned short kLineNoBreakSpace = 0x00A0;
constexpr unsigned short kEscape = 0x001B;

// What GetOperFromString makes of a character besides operator codes 0 to 24.
enum : int {
    kNotOperator = -1,
    // These start at 100 to stay clear of the operator codes 0 to 24, which Parse stores directly
    // as operations.
    kAssignOper = 100,
    kLineCommentOper,
    kBlockOpenOper,
    kBlockCloseOper,
};

}  // namespace

// ---------------------------------------------------------------- CLex

CLex::CLex(const BGString& inText, V8ZDatabase* inDatabase, bool inObjectSyntax)
    : fText(inText),
      fDatabase(inDatabase),
      fObjectSyntax(inObjectSyntax),
      fUnicodeTokens(inDatabase == nullptr || GetLanguageNames().WithUnicodeTokens(*inDatabase))
{
}

// Peeks without moving: finds the visible character that comes after inSkip others and returns the
// distance in units from fPosition to just past it, hidden blocks included. Callers add that
// distance to the position to consume the character. A result of 0 means no visible character is
// left, and outChar is then 0 too.
int CLex::GetChar(unsigned short* outChar, int inSkip) const
{
    const int length = fText.GetLength();
    int p = fPosition;
    int skipped = 0;
    while (p < length) {
        unsigned short c = fText[p];
        if (c <= 4) {   // a hidden block: the marker and c + 1 units after it
            // A marker of 0 skips 2 units and a marker of 4 skips 6. A block running past the end
            // of the text simply ends the loop, because p is compared with length before the next
            // read.
            p += c + 2;
            continue;
        }
        if (skipped < inSkip) {
            ++skipped;
            ++p;
            continue;
        }
        *outChar = c;
        return p + 1 - fPosition;
    }
    *outChar = 0;
    return 0;
}

bool CLex::AtEnd() const { return fPosition >= fText.GetLength(); }

bool CLex::NextChar(unsigned short* outChar)
{
    if (AtEnd()) {
        *outChar = 0;
        return false;
    }
    int length = GetChar(outChar, 0);
    if (length == 0) {
        // Only hidden blocks remain here. Moving to the end makes AtEnd true, so loops that test
        // it, such as the one in Parse, do not come back to the same spot.
        fPosition = fText.GetLength();
        return false;
    }
    fPosition += length;
    return true;
}

bool CLex::NextTokenChar(unsigned short* outChar)
{
    if (!NextChar(outChar))
        return false;
    *outChar = ToMacTokenChar(*outChar);
    return true;
}

// Expects inChar to be consumed already, so that fPosition stands on what follows it. A pair that
// folds consumes its second character as well; in the other cases the position stays put.
unsigned short CLex::ToMacTokenChar(unsigned short inChar)
{
    unsigned short next = 0;
    int length = GetChar(&next, 0);
    switch (inChar) {
        case u'-':
            if (next == u'>') {
                fPosition += length;
                return kPointerChar;
            }
            break;
        case u'<':
            if (next == u'>') {
                fPosition += length;
                return kLineInterprocessChar;
            }
            break;
        case u'[':
            if (next == u'[') {
                fPosition += length;
                return kLeftStringChar;
            }
            break;
        case u']':
            // With object syntax, ]] may be two closing subscripts, as in a.b[c[1]], so it is
            // joined only while the innermost context is a string character opened by [[. Without
            // object syntax it is always joined.
            if (next == u']' && (!fObjectSyntax || (HasContext() && TopContext() == kContextStringChar))) {
                fPosition += length;
                return kRightStringChar;
            }
            break;
        case u'?':
            // The second character is left unread. A ? before +, - or ? stays a ?, which
            // GetOperFromString turns into a bit operator; otherwise it becomes the time
            // delimiter, which starts or ends a time constant.
            return next == u'+' || next == u'-' || next == u'?' ? u'?' : kTimeChar;
        default:
            break;
    }
    return inChar;
}

// Counts visible characters, not units, and stops quietly at the end of the text.
void CLex::Forward(int inCount)
{
    for (int i = 0; i < inCount; ++i) {
        unsigned short c;
        if (!NextChar(&c))
            break;
    }
}

// Tells whether inChar, lying inOffset visible characters after the position, ends a name. The
// offset is needed because some characters separate only as part of a pair: a colon only in :=,
// and without object syntax a [ only in [[. A 0 counts as a separator because GetChar gives 0 at
// the end of the text. A space is not one, so names may contain spaces.
bool CLex::IsIdentifierSeparator(unsigned short inChar, int inOffset) const
{
    switch (inChar) {
        case 0: case u'"': case u'\\': case u'`': case u'#': case u'$': case u'%': case u'&': case u'(': case u')':
        case u'*': case u'+': case u'-': case u'/': case u';': case u'<': case u'=': case u'>': case u'?': case u'^':
        case u'{': case u'|': case u'}': case u'~':
        case 0x00A5: case 0x00A7: case 0x00B1: case 0x00BB: case 0x2018: case 0x2020: case 0x2264: case 0x2265:
        case 0x25CA:
            return true;
        default:
            break;
    }
    if (inChar != u':' && inChar != u'[' && inChar != u']')
        return false;
    unsigned short next = 0;
    (void)GetChar(&next, inOffset + 1);
    if (inChar == u':')
        return next == u'=';
    if (inChar == u'[')
        return fObjectSyntax || next == u'[';
    return next == u']';
}

void CLex::NoteKind(uint8_t inKind)
{
    // The two entries are used in turn, so the one not just written still holds the kind before
    // it. That is as much history as AcceptTableOrSbscript needs.
    fLastIndex = 1 - fLastIndex;
    fLastKinds[fLastIndex] = inKind;
}

namespace {
// Sorts a token kind by what may follow it: 1 after operators, opening marks and separators, where
// a new operand starts; 2 after kinds that end a value, which can be subscripted or dereferenced;
// 0 when the kind decides nothing.
int tokz_TableOrSubscript(uint8_t inKind)
{
    switch (inKind) {
        case operation: case pareng: case virgule: case assigne: case plusrien: case leftbracket: case leftstring:
            return 1;
        case fonction: case xcritere: case parend: case variab: case xproc: case parametre: case rightbracket:
        case localvar: case globglobvar: case tokenMember: case tokenRightSubscript:
            return 2;
        default:
            return 0;
    }
}
}  // namespace

// A pointer mark alone does not decide, since it can stand before an operand or after a value, so
// the token before it is consulted. In $p->name the kind before is localvar and the answer is 2;
// in x:=->name it is assigne and the answer is 1. Two pointer marks in a row count as following a
// value.
int CLex::AcceptTableOrSbscript() const
{
    uint8_t last = LastKind();
    if (last != pointeur)
        return tokz_TableOrSubscript(last);
    uint8_t before = KindBeforeLast();
    if (before == rightstring)
        return 1;
    if (before == pointeur)
        return 2;
    return tokz_TableOrSubscript(before);
}

// ---------------------------------------------------------------- tokens

void CTokenArray::Clear()
{
    for (CToken* token : fTokens)
        delete token;
    fTokens.clear();
}

// ---------------------------------------------------------------- CParser

CParser::CParser(bool inShowInvisibleMethods, V8ZDatabase* inDatabase, bool inVirtualStructure,
                 VLegacyLanguage* inLanguage, OverrideObjectSyntax inOverride)
    : fLanguage(inLanguage != nullptr ? inLanguage : &VLegacyLanguage::sInstance),
      fObjectSyntaxOverride(inOverride),
      fUnicodeTokens(inDatabase == nullptr || GetLanguageNames().WithUnicodeTokens(*inDatabase)),
      fDatabase(inDatabase),
      fVirtualStructure(inVirtualStructure),
      fShowInvisibleMethods(inShowInvisibleMethods)
{
}

CParser::~CParser() { delete fLex; }

int32_t CParser::Parse(const VDB8ZTableProxy* inTable, const VString& inLine, bool inOption, ACommandEnabler* inFilter)
{
    VIndex length = 0;
    // The text ends at the first 0 unit even when the string is longer, so the copy handed to the
    // other overload holds no 0.
    while (length < inLine.GetLength() && inLine[length] != 0)
        ++length;
    BGString line;
    line.AssignCopy(int(length), reinterpret_cast<const unsigned short*>(inLine.GetCPointer()));
    return Parse(inTable, line, inOption, inFilter);
}

// Resets the state of one line. fBlockCommentDepth is not among the fields reset: it carries over,
// so a block comment opened on one line goes on in the next line given to the same parser. Lines
// must therefore be parsed in order.
void CParser::_BeginParse(const VDB8ZTableProxy* inTable, const BGString& inLine, bool inOption,
                          ACommandEnabler* inFilter)
{
    fFilter = inFilter;
    fOption = inOption;
    fTokens.Clear();
    fTable = inTable;
    fSourceLine = inLine;
    delete fLex;
    // The lexer must read the same text as fSourceLine, because StoreChampOper uses lexer
    // positions as offsets into it. The line is therefore assigned first.
    fLex = new CLex(fSourceLine, fDatabase, _WithObjectSyntax());
    fBuilder.Clear();
    fResult = kParseOK;
    fLineAsRead.Clear();
    fTokenStart = 0;
    fLineTooLong = false;
}

// An explicit override wins over the database setting; with neither an override nor a database,
// object syntax is on.
bool CParser::_WithObjectSyntax() const
{
    if (fObjectSyntaxOverride != kObjectSyntaxFromDatabase)
        return fObjectSyntaxOverride == kObjectSyntaxOn;
    return fDatabase == nullptr || GetLanguageNames().WithDotSyntax(*fDatabase);
}

// The refusal comes before the lexer is deleted, as it moves the lexer to the end of the line. The
// pointer is then set to null because the storing methods test it to know whether a lexer is
// active.
void CParser::_EndParse()
{
    if (fLineTooLong)
        _RefuseLongLine();
    delete fLex;
    fLex = nullptr;
}

// Each turn reads one character and lets one handler consume the rest of its token. Operators are
// tried first, then punctuation and constants, and what is left goes to StoreIdentifier. A line
// that no longer fits the builder stops the loop, and _EndParse then replaces its tokens by a
// single error.
int32_t CParser::Parse(const VDB8ZTableProxy* inTable, const BGString& inLine, bool inOption, ACommandEnabler* inFilter)
{
    _BeginParse(inTable, inLine, inOption, inFilter);
    while (!fLex->AtEnd() && !fLineTooLong) {
        // Marks where the source text of the next token starts. StoreChampOper copies from here to
        // the lexer position, so it must be taken before any character is read.
        fTokenStart = fLex->GetPosition();
        unsigned short ch = 0;
        if (fBlockCommentDepth > 0) {
            // Inside a block comment characters are read raw, so that spellings such as -> stay as
            // typed instead of being folded into one character.
            if (!fLex->NextChar(&ch))
                break;
            _CommentMode(ch);
            continue;
        }
        if (!fLex->NextTokenChar(&ch))
            break;
        const bool objects = fLex->WithObjectSyntax();
        int oper = GetOperFromString(ch);
        if (oper >= 0 && oper <= 24) {
            StoreOperation((unsigned char)oper);
            continue;
        }
        switch (oper) {
            case kAssignOper:
                StoreSingleOper(assigne);
                continue;
            case kLineCommentOper:
                StoreSQL_Or_Comment(comment);
                continue;
            case kBlockOpenOper: {
                champoper marker = {comment, kCommentBlockOpen, {0}};
                StoreChampOper(&marker);
                ++fBlockCommentDepth;
                continue;
            }
            case kBlockCloseOper: {
                champoper marker = {comment, kCommentBlockClose, {0}};
                StoreChampOper(&marker);
                --fBlockCommentDepth;
                continue;
            }
            default:
                break;
        }
        switch (ch) {
            case u';': StoreSingleOper(virgule); continue;
            case u'(': StoreSingleOper(pareng); continue;
            case u')': StoreSingleOper(parend); continue;
            case u'{': StoreSingleOper(leftbracket); continue;
            case u'}': StoreSingleOper(rightbracket); continue;
            case kPointerChar: StoreSingleOper(pointeur); continue;
            case kArrayChar: StoreSingleOper(spec1); continue;
            case kLeftStringChar: StoreSingleOper(leftstring); continue;
            case kRightStringChar: StoreSingleOper(rightstring); continue;
            case u'"': StoreStringConstant(); continue;
            case u'!': StoreDateConstant(); continue;
            case kTimeChar: StoreTimeConstant(); continue;
            case kExternalChar: StoreExternal(); continue;
            case u' ':
            case kLineNoBreakSpace:
            case u'\t':
                // Blanks between tokens produce no token but are kept in the line as read, a tab
                // becoming one space, so token offsets count them.
                fLineAsRead.AppendUniChar(ch == u'\t' ? UniChar(u' ') : UniChar(ch));
                continue;
            case u']':
                if (objects) {
                    StoreSingleOper(tokenRightSubscript);
                    continue;
                }
                break;
            case u'.':
                if (objects) {
                    StoreObjectMember();
                    continue;
                }
                break;
            default:
                break;
        }
        // After a value and a pointer mark, as in $p->name, a plain identifier is an object member
        // even without a period. Other names take the normal route through identifier resolution.
        if (fLex->LastKind() == pointeur && fLex->AcceptTableOrSbscript() == 2 && TryParseEcmaId(ch)) {
            // StoreObjectMember reads the name from its first character, which has already been
            // consumed. Stepping back one unit is enough, since any hidden block lies before that
            // character and an identifier start is never folded from a pair.
            fLex->SetPosition(fLex->GetPosition() > 0 ? fLex->GetPosition() - 1 : 0);
            StoreObjectMember();
            continue;
        }
        StoreIdentifier(ch);
    }
    _EndParse();
    return fResult;
}

// Expects inChar to be consumed and peeks at the next visible character; take consumes that one
// when the two form an operator. A character that is no operator leaves the position unchanged, so
// Parse can go on with its own switch.
int CParser::GetOperFromString(unsigned short inChar)
{
    unsigned short next = 0;
    (void)fLex->GetChar(&next, 0);
    auto take = [&](int inResult) {
        fLex->Forward(1);
        return inResult;
    };
    switch (inChar) {
        case u'+': return stplus;
        case u'-': return stmoins;
        case u'/':
            if (next == u'/')
                return take(kLineCommentOper);
            if (next == u'*' && fLex->WithUnicodeTokens())
                return take(kBlockOpenOper);
            return stdivise;
        case u'*':
            if (next == u'|')
                return take(sthomotverti);
            if (next == u'/' && fLex->WithUnicodeTokens())
                return take(kBlockCloseOper);
            if (next == u'+')
                return take(sthomothoriz);
            return stmultiplie;
        case u'<': {
            if (next == u'=')
                return take(stinfegal);
            unsigned short third = 0;
            // The third character tells a shift from a comparison with an interprocess name: a<<2
            // is a shift, while a<<>b is a less-than followed by <>b. Only one character is taken,
            // as the first < is already consumed. A << that ends the line is read as a less-than.
            if (next == u'<' && fLex->GetChar(&third, 1) != 0 && third != u'>')
                return take(stshiftleft);
            return stinf;
        }
        case u'>':
            if (next == u'=')
                return take(stsupegal);
            if (next == u'>')
                return take(stshiftright);
            return stsup;
        case u'=': return stegal;
        case u'#': return stdif;
        case u'&': return stet;
        case u'|': return stou;
        case u'^':
            return next == u'|' ? take(stxor) : stpower;
        case kRangeChar: return stfourche;
        case u'\\':
            return next == u'\\' ? take(stshiftleft) : stdivent;
        case u'%': return stmodulo;
        case u'~': return stnot;
        case u'?':
        case kTimeChar:
            if (next == u'+')
                return take(stbitset);
            if (next == u'-')
                return take(stbitclear);
            if (next == u'?' || next == kTimeChar)
                return take(stbittest);
            return kNotOperator;
        case u':':
            return next == u'=' ? take(kAssignOper) : kNotOperator;
        case u'`':
            return kLineCommentOper;
        default:
            return kNotOperator;
    }
}

// Every token except the one made by _RefuseLongLine passes through here. It copies the source
// text of the token to fLineAsRead, puts the token in the builder, and records it in fTokens with
// offsets into fLineAsRead, not into the source line.
void CParser::StoreChampOper(const champoper* inToken)
{
    const int position = fLex != nullptr ? fLex->GetPosition() : fSourceLine.GetLength();
    const int from = fTokenStart < position ? fTokenStart : position;
    VString source(reinterpret_cast<const UniChar*>(fSourceLine.GetText()) + from, VIndex(position - from));
    const int32_t start = int32_t(fLineAsRead.GetLength());
    fLineAsRead.AppendString(source);
    const int32_t end = int32_t(fLineAsRead.GetLength());
    int32_t trimmed = end;
    // Trailing spaces are left out of the trimmed end, but the first unit is always kept: a token
    // read as "abc  " from offset 0 has end 5 and trimmed end 3.
    for (VIndex i = source.GetLength() - 1; i >= 1 && source[i] == u' '; --i)
        --trimmed;
    if (!fLineTooLong && !fBuilder.Put(*inToken))
        fLineTooLong = true;   // the rest of the line is refused with it (_EndParse)
    fTokens.Append(new CToken(start, end, trimmed, *inToken));
    // When one read yields several tokens, as a split text does, the first takes all the source
    // text and the following ones get an empty range at its end. Nothing is copied twice into
    // fLineAsRead.
    fTokenStart = position;
    // Comments with a subKind below 4 are left out of the history, so a block comment between two
    // tokens does not change how AcceptTableOrSbscript judges the next one.
    if (fLex != nullptr && !(inToken->kind == comment && inToken->subKind < 4))
        fLex->NoteKind(inToken->kind);
}

void CParser::StoreSingleOper(char inKind)
{
    const uint8_t kind = uint8_t(inKind);
    // Keeps the context stack in step with the brackets. A [[ pushes the string-character context
    // that lets ToMacTokenChar join the later ]], a subscript pushes its own, and the closing
    // marks pop one level. A semicolon or an assignment ends a member expression.
    if (fLex != nullptr && fLex->WithObjectSyntax()) {
        switch (kind) {
            case virgule: case assigne:
                if (fLex->TopContext() == CLex::kContextMember)
                    fLex->PopContext();
                break;
            case leftstring: fLex->PushContext(CLex::kContextStringChar); break;
            case tokenLeftSubscript: fLex->PushContext(CLex::kContextSubscript); break;
            case rightstring: case tokenRightSubscript: fLex->PopContext(); break;
            default: break;
        }
    }
    champoper token = {kind, 0, {0}};
    StoreChampOper(&token);
}

void CParser::StoreOperation(unsigned char inCode)
{
    champoper token = {operation, 0, {0}};
    token.payload[0] = inCode;
    StoreChampOper(&token);
    // An operator ends the member expression on its left, so in a.b+c the context pushed for b is
    // gone before c is read.
    if (fLex != nullptr && fLex->TopContext() == CLex::kContextMember)
        fLex->PopContext();
}

// Stores a text as one or more tokens. Pieces of a string constant are joined by a stored plus, so
// the line still evaluates to the whole text; pieces of other kinds simply follow one another. A
// text of 600 units gives at least three pieces.
void CParser::StoreChampOperVString(unsigned char inKind, const VString& inText, bool inLineBreak, bool inInBlockComment)
{
    uint8_t subKind = inLineBreak ? kTokenContinuationBit : 0;
    if (inKind == comment && inInBlockComment)
        subKind |= kCommentBlockText;
    // Pieces of at most 252 bytes of UTF-8 (so at most 252 units) from an
    // offset: a long text is never copied once a piece.
    const VIndex length = inText.GetLength();
    VIndex at = 0;
    // The body runs at least once, so an empty text such as "" still produces its token.
    do {
        champoper token = {inKind, 0, {0}};
        const VIndex window = length - at < 252 ? length - at : 252;
        VString rest(inText.GetCPointer() + at, window);
        (void)VStringToTokenString(rest, token.payload + 2, 252);
        VString part;
        // The piece is read back to learn how many units really fitted, since one unit can take
        // several bytes. The next piece starts exactly there.
        TokenStringToVString(token.payload + 2, part);
        VIndex used = part.GetLength();
        if (used == 0 && window > 0)
            used = window;   // nothing fits: never loop forever
        at += used;
        const bool last = at >= length;
        // The continuation bit stands for a line break after the whole text, so it goes on the
        // last piece alone.
        token.subKind = last ? subKind : uint8_t(subKind & ~kTokenContinuationBit);
        StoreChampOper(&token);
        if (!last && inKind == constante)
            StoreOperation(stplus);
    } while (at < length && !fLineTooLong);
}

// Replaces everything stored for the line by one errchar token that spans it. It writes to the
// builder and the array directly because StoreChampOper skips the builder while fLineTooLong is
// set and would append the source text again.
void CParser::_RefuseLongLine()
{
    // The whole line stays as read, for the editor and for the text of the
    // method; what runs is one error token, a syntax error on this line.
    fLineAsRead = VString(reinterpret_cast<const UniChar*>(fSourceLine.GetText()), VIndex(fSourceLine.GetLength()));
    if (fLex != nullptr)
        fLex->SetPosition(fSourceLine.GetLength());
    fTokens.Clear();
    fBuilder.Clear();
    champoper token = {errchar, 0, {0}};
    // The token carries a shortened text that must fit its payload, while its offsets still cover
    // the complete line in fLineAsRead.
    VString cut = tokz_detail::CutToBytes(fLineAsRead, 250);
    (void)VStringToTokenString(cut, token.payload + 2, 256);
    (void)fBuilder.Put(token);   // one short token always fits an empty builder
    fTokens.Append(new CToken(0, int32_t(fLineAsRead.GetLength()), int32_t(fLineAsRead.GetLength()), token));
    fResult = kParseLineTooLong;
    // The flag is cleared once handled, so that StoreChampOper can use the builder again.
    fLineTooLong = false;
}

// Consumes the rest of the line. In a comment an escape character marks an inner line break: the
// text before it is stored with the continuation bit and a new piece begins. In SQL code the same
// character is ordinary text.
void CParser::StoreSQL_Or_Comment(unsigned char inKind)
{
    VString text;
    bool escapeMet = false;
    unsigned short c;
    while (fLex->NextChar(&c)) {
        if (c == kEscape && inKind == comment) {
            StoreChampOperVString(inKind, text, true, false);
            text.Clear();
            escapeMet = true;
            continue;
        }
        text.AppendUniChar(c);
    }
    // An empty comment still gives one token, but an escape at the very end adds no empty piece:
    // a, escape, b gives two tokens, while a, escape gives one.
    if (!text.IsEmpty() || !escapeMet)
        StoreChampOperVString(inKind, text, false, false);
}

// Handles block comment text from inFirst, already consumed, up to the next marker or the end of
// the line. It returns after each marker so that Parse can check the depth again.
void CParser::_CommentMode(unsigned short inFirst)
{
    VString text;
    unsigned short c = inFirst;
    const bool unicode = fLex->WithUnicodeTokens();
    while (true) {
        unsigned short next = 0;
        (void)fLex->GetChar(&next, 0);
        int marker = 0;
        if (unicode && c == u'*' && next == u'/')
            marker = -1;
        else if (unicode && c == u'/' && next == u'*')
            marker = 1;
        if (marker != 0) {
            // The text before the marker is stored first, to keep the tokens in reading order.
            if (!text.IsEmpty())
                StoreChampOperVString(comment, text, false, true);
            fLex->Forward(1);
            champoper token = {comment, marker > 0 ? kCommentBlockOpen : kCommentBlockClose, {0}};
            StoreChampOper(&token);
            fBlockCommentDepth += marker;
            return;
        }
        if (c == kEscape) {
            StoreChampOperVString(comment, text, true, true);
            text.Clear();
        } else {
            text.AppendUniChar(c);
        }
        if (!fLex->NextChar(&c))
            break;
    }
    if (!text.IsEmpty())
        StoreChampOperVString(comment, text, false, true);
}

// Stores the offending text as an errchar token, cut to inMaxBytes so that it fits the payload.
// Parsing continues with whatever follows.
void CParser::_StoreError(const VString& inText, int inMaxBytes)
{
    champoper token = {errchar, 0, {0}};
    VString cut = tokz_detail::CutToBytes(inText, inMaxBytes);
    (void)VStringToTokenString(cut, token.payload + 2, 256);
    StoreChampOper(&token);
}

// Reads up to the closing quote, or to the end of the line when there is none. Characters are read
// raw, so -> and similar pairs stay as typed inside a string.
void CParser::StoreStringConstant()
{
    VString text;
    unsigned short c;
    while (fLex->NextChar(&c)) {
        if (c == u'"')
            break;
        if (c != u'\\') {
            text.AppendUniChar(c);
            continue;
        }
        unsigned short next = 0;
        if (fLex->GetChar(&next, 0) == 0) {
            text.AppendUniChar(u'\\');
            break;
        }
        // Escape letters are compared in upper case, so \n and \N both give a line feed.
        unsigned short upper = next >= u'a' && next <= u'z' ? static_cast<unsigned short>(next - 32) : next;
        UniChar added = 0;
        switch (upper) {
            case u'"': added = u'"'; break;
            case u'\'': added = u'\''; break;
            case u'?': added = u'?'; break;
            case u'N': added = u'\n'; break;
            case u'R': added = u'\r'; break;
            case u'T': added = u'\t'; break;
            case u'\\': added = u'\\'; break;
            default: break;
        }
        if (added != 0) {
            fLex->Forward(1);
            text.AppendUniChar(added);
        } else {
            // For an unknown escape the backslash is kept and the next character is left unread,
            // to be handled on the next turn: \q stays \q.
            text.AppendUniChar(u'\\');
        }
    }
    StoreChampOperVString(constante, text, false, false);
}

void CParser::StoreDateConstant()
{
    VString text;
    unsigned short c;
    while (fLex->NextChar(&c)) {
        if (c == u'!')
            break;
        text.AppendUniChar(c);
        // The offending character is already in the text, so it shows in the error token. The rest
        // of the line, closing mark included, is then read as ordinary code.
        if (!tokz_detail::IsIntlDigit(c) && c != u' ' && c != u'-' && c != u'.' && c != u'/') {
            VString error(VLegacyLanguage::stdate);
            error.AppendString(text);
            _StoreError(error, 255);
            return;
        }
    }
    int16_t day = 0, month = 0, year = 0;
    bool done = false;
    // The English-US language reads year-month-day first. A text of another form, such as
    // 12/25/2024, leaves done false and goes to EvalDate like the dates of other languages.
    if (fLanguage->IsEnglishUS()) {
        // year - month - day, with optional spaces around each part
        int64_t parts[3] = {-1, -1, -1};
        VIndex i = 0;
        const VIndex n = text.GetLength();
        bool form = true;
        for (int part = 0; part < 3 && form; ++part) {
            while (i < n && text[i] == u' ')
                ++i;
            int64_t value = -1;
            while (i < n && tokz_detail::IntlDigitValue(text[i]) >= 0) {
                int digit = tokz_detail::IntlDigitValue(text[i++]);
                // A value of -1 means no digit yet. Growth stops once the value reaches 1000000,
                // so a long run of digits cannot overflow and is still far above the year limit of
                // 32767 tested below.
                value = value < 0 ? digit : (value < 1000000 ? value * 10 + digit : value);
            }
            while (i < n && text[i] == u' ')
                ++i;
            if (value < 0) {
                form = false;
                break;
            }
            parts[part] = value;
            if (part < 2) {
                if (i < n && text[i] == u'-')
                    ++i;
                else
                    form = false;
            }
        }
        if (form && i == n) {
            done = true;
            // A date with all three parts 0 skips the range check and is stored as zeros. Any
            // other date needs a month from 1 to 12, a day from 1 to 31 and a year that fits 16
            // bits.
            if (parts[0] != 0 || parts[1] != 0 || parts[2] != 0) {
                if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31 || parts[0] > 32767) {
                    VString error(VLegacyLanguage::stdate);
                    error.AppendString(text);
                    error.AppendString(VLegacyLanguage::stdate);
                    _StoreError(error, 255);
                    return;
                }
                year = int16_t(parts[0]);
                month = int16_t(parts[1]);
                day = int16_t(parts[2]);
            }
        }
    }
    if (!done) {
        datum date{0, 0, 0};
        EvalDate(text, &date);
        day = date.day;
        month = date.month;
        year = date.year;
    }
    champoper token = {constante, 0, {0}};
    // The first payload byte tells the type of the constant; day, month and year follow as 16-bit
    // values at offsets 2, 4 and 6.
    token.payload[0] = kConstDate;
    std::memcpy(token.payload + 2, &day, 2);
    std::memcpy(token.payload + 4, &month, 2);
    std::memcpy(token.payload + 6, &year, 2);
    StoreChampOper(&token);
}

void CParser::StoreTimeConstant()
{
    VString text;
    unsigned short c;
    while (fLex->NextChar(&c)) {
        c = fLex->ToMacTokenChar(c);
        // Both forms of the closing mark are tested, because ToMacTokenChar leaves it as ? before
        // +, - or another ?. In ?10:00:00?+1 the plus stays unread and becomes the next operator.
        if (c == u'?' || c == kTimeChar)
            break;
        text.AppendUniChar(c);
        // At most 11 characters are accepted, and only digits, spaces and colons. The first
        // character that breaks this turns the text so far into an error token.
        bool ok = text.GetLength() <= 11 && (c == u' ' || c == u':' || tokz_detail::IsIntlDigit(c));
        if (!ok) {
            VString error(VLegacyLanguage::sttime);
            error.AppendString(text);
            _StoreError(error, 255);
            return;
        }
    }
    int32_t seconds = 0;
    if (fLanguage->IsEnglishUS())
        seconds = tokz_detail::EvalTimeEnglish(text);
    else if (!EvalTime(text, &seconds))
        seconds = 0;   // out of range reads as the time 0, as in the English-US form
    champoper token = {constante, 0, {0}};
    token.payload[0] = kConstTime;
    std::memcpy(token.payload + 2, &seconds, 4);
    StoreChampOper(&token);
}

void CParser::StoreExternal()
{
    VString text;
    unsigned short c;
    while (fLex->NextChar(&c)) {
        if (fLex->ToMacTokenChar(c) == kExternalChar)
            break;
        if (text.GetLength() >= 80)
            break;   // the character read now is dropped
        text.AppendUniChar(c);
    }
    // The name is taken as an external command unless calctoeknextname returns true, which makes
    // the token an xconstant. Either way that call fills the payload.
    champoper token = {extern8z, 0, {0}};
    if (calctoeknextname(token.payload, text))
        token.kind = xconstant;
    StoreChampOper(&token);
}

// Expects the position on the first character of the name, after the period or after the step back
// made in Parse. Also takes a bracket that follows the name at once.
void CParser::StoreObjectMember()
{
    VString name;
    unsigned short c = 0;
    int length = fLex->GetChar(&c, 0);
    if (length != 0 && tokz_detail::IsECMAIdStart(c)) {
        do {
            name.AppendUniChar(c);
            fLex->SetPosition(fLex->GetPosition() + length);
            length = fLex->GetChar(&c, 0);
        } while (length != 0 && tokz_detail::IsECMAIdContinue(c));
    }
    // An empty name, as in a period followed by a digit, fails here too. On the pointer route
    // TryParseEcmaId has already made the same check.
    if (!tokz_detail::IsECMAIdentifier(name)) {
        VString error(".");
        error.AppendString(name);
        _StoreError(error, 255);
        return;
    }
    champoper token = {tokenMember, 0, {0}};
    (void)VStringToTokenString(name, token.payload, 256);
    StoreChampOper(&token);
    fLex->PushContext(CLex::kContextMember);
    unsigned short next = 0;
    length = fLex->GetChar(&next, 0);
    // Parse has no case for an opening [ and would send it to StoreIdentifier, so the bracket
    // after a member is handled here: a.b[1] gives a left subscript and a.b[[1]] a
    // string-character mark.
    if (length != 0 && next == u'[') {
        fLex->SetPosition(fLex->GetPosition() + length);
        unsigned short second = 0;
        int secondLength = fLex->GetChar(&second, 0);
        if (secondLength != 0 && second == u'[') {
            fLex->SetPosition(fLex->GetPosition() + secondLength);
            StoreSingleOper(leftstring);
        } else {
            StoreSingleOper(tokenLeftSubscript);
        }
    }
}

// Tests whether the name starting with inFirst, already consumed, is a complete ECMA identifier.
// The position is restored before returning, so a refusal leaves the name intact for
// StoreIdentifier.
bool CParser::TryParseEcmaId(unsigned short inFirst)
{
    if (!tokz_detail::IsECMAIdStart(inFirst))
        return false;
    const int saved = fLex->GetPosition();
    VString name{UniChar(inFirst)};
    unsigned short c;
    int length;
    while ((length = fLex->GetChar(&c, 0)) != 0 && tokz_detail::IsECMAIdContinue(c)) {
        name.AppendUniChar(c);
        fLex->SetPosition(fLex->GetPosition() + length);
    }
    fLex->SetPosition(saved);
    return tokz_detail::IsECMAIdentifier(name);
}

// The change of level before the line (inWhich 1) or after it, taken from
// the one block rule; a start level of 2 keeps the closing keywords' clamp
// at 0 out of the answer. The editor's indentation leaves Use and End use
// where they are: the parser answers 0 for them, though the rendered text
// and the method files indent their block.
int CParser::LevelChange(int inWhich) const
{
    const CToken* first = fTokens.Get(0);
    // A line without tokens is treated as kind 0.
    const uint8_t kind = first != nullptr ? first->fToken.kind : 0;
    if (kind == tokenUse || kind == tokenEndUse)
        return 0;
    constexpr int kStart = 2;
    int level = kStart;
    int lineLevel = 0;
    tok_BlockLevels(kind, level, lineLevel);
    // If the block rule leaves lineLevel at 1 and level at 2, the change is -1 before the line and
    // +1 after it.
    return inWhich == 1 ? lineLevel - kStart : level - lineLevel;
}

// Returns the last token that starts before the position, or -1 when there is none; inExact also
// accepts one starting right at it. With starts 0, 4 and 9, position 4 gives index 0, or 1 when
// exact. Token ends are not looked at, so a position in the blanks after a token still finds that
// token.
int CParser::GetTokenByPos(int inPosition, bool inExact) const
{
    for (int i = fTokens.GetCount() - 1; i >= 0; --i) {
        int32_t start = fTokens.Get(i)->fStart;
        if (start < inPosition || (inExact && start == inPosition))
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------- CSQLParser

CSQLParser::CSQLParser(bool inShowInvisibleMethods, V8ZDatabase* inDatabase, VLegacyLanguage* inLanguage)
    : CParser(inShowInvisibleMethods, inDatabase, false, inLanguage, kObjectSyntaxFromDatabase)
{
}

int32_t CSQLParser::Parse(const VDB8ZTableProxy* inTable, const VString& inLine, bool inOption, ACommandEnabler* inFilter)
{
    return CParser::Parse(inTable, inLine, inOption, inFilter);   // copies, then comes back through the slot
}

// Outside the closing keyword, SQL lines are not split into tokens: the whole line becomes codeSQL
// text, so the dispatch loop of CParser::Parse is not used.
int32_t CSQLParser::Parse(const VDB8ZTableProxy* inTable, const BGString& inLine, bool inOption, ACommandEnabler* inFilter)
{
    _BeginParse(inTable, inLine, inOption, inFilter);
    VString line(reinterpret_cast<const UniChar*>(inLine.GetText()), VIndex(inLine.GetLength()));
    const VString& closing = fLanguage->GetSQLBlockClosingName();
    // The complete line is compared, and an empty closing name is skipped so that it cannot match
    // an empty line.
    if (!closing.IsEmpty() && line.EqualToString(closing, false)) {
        // Moving to the end first makes StoreChampOper give the endSQL token the whole line as its
        // source text.
        fLex->SetPosition(inLine.GetLength());
        champoper token = {endSQL, 0, {0}};
        StoreChampOper(&token);
    } else {
        StoreSQL_Or_Comment(codeSQL);
    }
    _EndParse();
    return fResult;
}
