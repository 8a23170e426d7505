// Line checks and line edits of the line tokenizer: once CParser has parsed
// a line, the method editor and text-to-formula ask whether it is balanced
// and well placed (CheckLineError, with the prototype of the command being
// typed), what its first token is, whether it opens a foldable block, and
// have it swap the sides of its assignment, mark its line continuations and
// render itself again.
#include <cstring>

#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "language/tokenizer/VTokensToText.h"
#include "language/definition/ILanguageLocalization.h"

using namespace ovak;

// One command call that is open while CheckLineError walks the tokens.
class CCurrentCommand : public VObject {
public:
    CCurrentCommand(CCurrentCommand* inPrevious, int32_t inStart, int16_t inCommand)
        : fPrevious(inPrevious), fStart(inStart), fCommand(inCommand) {}
    ~CCurrentCommand() override = default;

    // Link to the enclosing call. The destructor does not follow it, so each call on the stack has
    // to be deleted by tokz_PopCall.
    CCurrentCommand* fPrevious;
    // Parentheses opened since this command and not yet closed. It is 0 until the command's own
    // "(" is met and returns to 0 at the matching ")", which ends the call.
    int32_t fParentheses = 0;
    int32_t fStart;
    int16_t fCommand;
};

namespace {

// The string list of the messages of CheckLineError, and their indexes.
constexpr int kLineErrorList = 872;
// CheckLineError uses 0 for "no message", so no entry may have that value.
enum : int {
    kMsgMoreCloseBraces = 1,
    kMsgMoreOpenBraces = 2,
    kMsgMoreCloseParentheses = 3,
    kMsgMoreOpenParentheses = 4,
    kMsgMoreCloseStrings = 5,
    kMsgMoreOpenStrings = 6,
    kMsgErrorToken = 8,
    kMsgKeywordNotAlone = 11,
    kMsgKeywordMisplaced = 12,
};

// Counts of an opening and a closing bracket: a closing that comes before
// its opening drives the opening count far below for the rest of the line.
struct tokz_BracketCount {
    int32_t fOpen = 0;
    int32_t fClose = 0;
    void Open() { ++fOpen; }
    void Close()
    {
        // Equal counts alone would accept a closing before its opening. For ")(" the first Close
        // sets fOpen to -99999, the Open raises it to -99998, and Message still reports too many
        // closings with fClose at 1.
        if (fClose >= fOpen)
            fOpen = -99999;
        ++fClose;
    }
    // The message index for this pair, 0 when balanced.
    int Message(int inMoreClose, int inMoreOpen) const
    {
        if (fOpen < fClose)
            return inMoreClose;
        if (fOpen > fClose)
            return inMoreOpen;
        return 0;
    }
};

bool tokz_IsAloneKeyword(uint8_t inKind)
{
    // Keywords that take nothing after them on their line. They also count as keywords that must
    // begin it, through the default case of tokz_MustBeginLine.
    switch (inKind) {
        case fintant: case sinon: case finsi: case caseof: case endcase: case finpour: case repeter:
        case tokenEndForEach: case tokenUse: case tokenEndUse:
            return true;
        default:
            return false;
    }
}

bool tokz_MustBeginLine(uint8_t inKind)
{
    switch (inKind) {
        case tantque: case si: case deuxpoint: case pour: case jusqua: case tokenForEach:
            return true;
        default:
            return tokz_IsAloneKeyword(inKind);
    }
}

void tokz_PopCall(CCurrentCommand*& ioTop)
{
    // The link is read before the delete. The caller must make sure that the stack is not empty.
    CCurrentCommand* below = ioTop->fPrevious;
    delete ioTop;
    ioTop = below;
}

void tokz_LineErrorMessage(int inIndex, VString& outText)
{
    outText.Clear();
    ILanguageLocalization* manager = nullptr;
    if (VLanguage_GetHost().fGetApplicationLocalizationManager != nullptr)
        manager = VLanguage_GetHost().fGetApplicationLocalizationManager();
    if (manager == nullptr || !manager->LocalizeStrSharpCode(kLineErrorList, inIndex, outText) || outText.IsEmpty()) {
        // Without its localized text the message must still tell that there is an error.
        outText = VString(":xliff:");
        outText.AppendLong(kLineErrorList);
        outText.AppendUniChar(u'-');
        outText.AppendLong(inIndex);
    }
}

}  // namespace

// Walks the tokens once, keeping a stack of open command calls for the prototype and separate
// counts for the errors. Returns 0 when the line has an error and -1 when it has none or is empty.
// inWantPrototype chooses only which text is handed out; the result reports the error either way.
int CParser::CheckLineError(VString* outText, int inPosition, bool* outIsPrototype, bool inWantPrototype)
{
    VString message;
    VString prototype;
    const int count = fTokens.GetCount();
    if (count > 0) {
        CCurrentCommand* top = nullptr;
        tokz_BracketCount parentheses, braces, strings;
        bool error = false, alone = false, misplaced = false;
        // Index of the last token that counts for placement, so the first one is 0. Comments are
        // left out, except for a block closing, so a keyword after a leading comment still begins
        // the line.
        int counted = -1;
        for (int i = 0; i < count; ++i) {
            const CToken* token = fTokens.Get(i);
            const champoper& oper = token->fToken;
            if (oper.kind != comment || oper.subKind == kCommentBlockClose)
                ++counted;
            switch (oper.kind) {
                case fonction: {
                    int16_t command = 0;
                    std::memcpy(&command, oper.payload, 2);
                    // Each command becomes the top of the stack, whether or not a parenthesis
                    // follows; the cases below decide when it ends.
                    top = new CCurrentCommand(top, token->fStart, command);
                    break;
                }
                case pareng:
                    if (top != nullptr)
                        ++top->fParentheses;
                    parentheses.Open();
                    break;
                case parend:
                    if (top != nullptr && --top->fParentheses == 0)
                        tokz_PopCall(top);
                    parentheses.Close();
                    break;
                case virgule:
                    // The top command has no open parenthesis of its own, so the separator belongs
                    // to the call around it. In A(B;1), B is dropped at the separator and A is on
                    // top again for the second argument.
                    if (top != nullptr && top->fParentheses == 0)
                        tokz_PopCall(top);
                    break;
                case assigne:
                    // What precedes an assignment is finished, so none of its calls may supply the
                    // prototype for the right side.
                    while (top != nullptr)
                        tokz_PopCall(top);
                    break;
                case leftbracket: braces.Open(); break;
                case rightbracket: braces.Close(); break;
                case leftstring: strings.Open(); break;
                case rightstring: strings.Close(); break;
                case errchar: error = true; break;
                default: break;
            }
            if (tokz_IsAloneKeyword(oper.kind))
                alone = true;
            // Only a keyword that is the first counted token is well placed.
            if (tokz_MustBeginLine(oper.kind) && counted > 0)
                misplaced = true;
            // A position below 1 asks for no prototype. Later tokens that pass the test replace
            // the text found before.
            if (inPosition >= 1 && top != nullptr && token->fEnd >= inPosition && fLanguage != nullptr)
                fLanguage->GetCommandPrototypeHelp(top->fCommand, prototype);
        }
        // Calls still open at the end of the line, as while one is being typed, are freed here.
        while (top != nullptr)
            tokz_PopCall(top);

        // One message is given even if several errors were found: an error token comes first, then
        // keyword placement, then parentheses, braces and strings. A keyword that must be alone is
        // reported from three counted tokens on, when counted reaches 2; one companion token is
        // tolerated.
        int index = 0;
        if (error)
            index = kMsgErrorToken;
        else if (alone && counted >= 2)
            index = kMsgKeywordNotAlone;
        else if (misplaced)
            index = kMsgKeywordMisplaced;
        else if ((index = parentheses.Message(kMsgMoreCloseParentheses, kMsgMoreOpenParentheses)) == 0 &&
                 (index = braces.Message(kMsgMoreCloseBraces, kMsgMoreOpenBraces)) == 0)
            index = strings.Message(kMsgMoreCloseStrings, kMsgMoreOpenStrings);
        if (index != 0)
            tokz_LineErrorMessage(index, message);
    }
    const int result = message.IsEmpty() ? -1 : 0;
    if (inWantPrototype) {
        if (outText != nullptr)
            *outText = prototype;
        // Set even when no prototype was found, so the caller has to check whether the text is
        // empty.
        if (outIsPrototype != nullptr)
            *outIsPrototype = true;
    } else {
        if (outText != nullptr)
            *outText = message;
        if (outIsPrototype != nullptr)
            *outIsPrototype = false;
    }
    return result;
}

uint8_t CParser::FirstOperKind()
{
    // An empty line has no first token and answers plusrien, so callers need no test of their own.
    const CToken* first = fTokens.Get(0);
    return first != nullptr ? first->fToken.kind : uint8_t(plusrien);
}

bool CParser::CanExpand()
{
    // Only the first token decides, so a line that starts with a comment can expand whatever
    // follows it.
    switch (FirstOperKind()) {
        case tantque: case si: case sinon: case caseof: case deuxpoint: case comment: case pour: case repeter:
        case beginSQL: case tokenForEach:
            return true;
        default:
            return false;
    }
}

void CParser::SwapAssignment(VString& outText) const
{
    const int count = fTokens.GetCount();
    int assignment = -1;
    for (int i = 0; i < count && assignment < 0; ++i) {
        if (fTokens.Get(i)->fToken.kind == assigne)
            assignment = i;
    }
    // With no assignment, or nothing to its left, outText is left as the caller passed it.
    if (assignment <= 0)
        return;
    V8ZFormulaBuilder builder;
    // A trailing comment is set aside and put back last, so that a := b with a comment becomes b
    // := a with the comment still at the end.
    int commentAt = -1;
    bool ok = true;
    for (int i = assignment + 1; i < count; ++i) {
        if (fTokens.Get(i)->fToken.kind == comment) {
            commentAt = i;
            break;
        }
        // Put stands before "&& ok" so that it is called even after a failure; ok then stays false
        // and no formula is made.
        ok = builder.Put(fTokens.Get(i)->fToken) && ok;
    }
    ok = builder.Put(fTokens.Get(assignment)->fToken) && ok;
    for (int i = 0; i < assignment; ++i)
        ok = builder.Put(fTokens.Get(i)->fToken) && ok;
    if (commentAt >= 0)
        ok = builder.Put(fTokens.Get(commentAt)->fToken) && ok;
    calcrec** formula = ok ? builder.Create() : nullptr;
    if (formula == nullptr)
        return;   // no room: the line stays as it was rather than half swapped
    CTokens2Text renderer(formula, fTable, false, false, false, fLanguage != nullptr ? fLanguage : &VLegacyLanguage::sInstance);
    renderer.GetText(outText);
    // The renderer works on this formula, so it is released only after the text has been produced.
    DisposeFormula(formula);
}

// Marks the tokens at the given 0-based indexes as continued and returns how many indexes equal
// the valid one just before them: 2, 2, 5 gives 1, while 2, 5, 2 gives 0.
int CParser::SetLineBreaks(const VArrayWord& inIndexes)
{
    const int count = fTokens.GetCount();
    int repeated = 0;
    int previous = -1;
    for (VIndex i = 0; i < inIndexes.GetCount(); ++i) {
        const int index = inIndexes[i];
        // An index outside the line is skipped and does not become the previous one.
        if (index < 0 || index >= count)
            continue;
        // Only the continuation bit is added; the rest of subKind keeps its meaning.
        fTokens.Get(index)->fToken.subKind |= kTokenContinuationBit;
        if (index == previous)
            ++repeated;
        previous = index;
    }
    // The builder received its tokens before the marks were set, so it is filled again from the
    // list. A token that does not fit, or a line already found too long, ends in _RefuseLongLine.
    fBuilder.Clear();
    for (int i = 0; i < count && !fLineTooLong; ++i)
        if (!fBuilder.Put(fTokens.Get(i)->fToken))
            fLineTooLong = true;
    if (fLineTooLong)
        _RefuseLongLine();
    return repeated;
}

void CParser::Retokenise(VString& outText, int*, bool inRetokenize, bool, bool inWithTokens)
{
    // Without a new rendering the answer is the line as it was read, up to its first zero
    // character.
    if (!inRetokenize) {
        VIndex length = 0;
        while (length < fLineAsRead.GetLength() && fLineAsRead[length] != 0)
            ++length;
        outText = VString(fLineAsRead.GetCPointer(), length);
        return;
    }
    calcrec** formula = fBuilder.Create();
    // No formula could be made, so outText keeps what the caller had in it.
    if (formula == nullptr)
        return;
    CTokens2Text renderer(formula, fTable, false, inWithTokens, false, fLanguage != nullptr ? fLanguage : &VLegacyLanguage::sInstance);
    renderer.GetText(outText);
    DisposeFormula(formula);
}
