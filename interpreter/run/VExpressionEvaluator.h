// The expression evaluator (calculLink): reads the tokens of one formula
// strictly from left to right — no operator precedence, only parentheses
// group — reading variables, array elements, characters of texts,
// parameters, named constants, members of objects and collections and what
// pointers point to, calling commands, project methods, plug-in commands,
// member functions and function objects held in values ("vF(1)"), and
// combining each operand with the accumulated value through
// do_oper. Execute runs a whole statement line: an assignment (to a
// variable, an element, a parameter, a member or through a pointer) or an
// expression evaluated for its effect.
// Thread rule: lives on the stack of the process that evaluates.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "values/context/VCalcBlock.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "values/tokens/TokenFormat.h"
#include "values/ChampVar.h"

class VDBLanguageContext_interpreted;
struct cctLink;
namespace ovak {
struct VSyntEntry;
class VSyntTable;
class VLegacyLanguage;
}   // namespace ovak

// What the binder found for one command call of a method line (its call
// site): which entry of the prototype each argument went to, as a value or
// a reference, kept with the line so that later calls bind without walking
// the prototype or reading the reference arguments' tokens again. A site
// serves only calls bound with the same prototype bytes, and the line's
// form it lives in goes with the line's tokens. Made once, then only read
// by every process running the line.
struct VCommandSite;
struct VSiteArgument;
// Frees a chain of sites (VMethodForm keeps one per line).
void DeleteCommandSites(VCommandSite* inFirst);
// The site at position inAt among inSites when it is a site of values
// computed (VCommandSite::fValueArguments), else null.
const VCommandSite* FindValueSite(const std::atomic<VCommandSite*>* inSites, short inAt);
// What a plug-in command's call found at its place of a line (the command
// in the plug-in list, its declaration, the form of each argument), kept in
// the line's chain of sites (VPluginCall.cpp).
struct VPluginCallSite;
void DeletePluginCallSite(VPluginCallSite* inSite);
// The site was made for the plug-in list inList of generation inGeneration.
bool PluginCallSiteFits(const VPluginCallSite& inSite, const void* inList, uint64_t inGeneration);

// Whether the cell of parameter inNumber (0, the result, onward) was typed
// by a declaration: its flag byte set, on a value of a kind. The result
// cell's flag is cleared as the method starts and ends (RunTokens,
// RunSiteMethod), so that only the callee's own declaration types it and
// the caller never gets the flag with the value.
inline bool IsTypedParameterCell(const champvar_template<256>& inCell, int32_t inNumber)
{
    return inNumber >= 0 && inCell.fSpare != 0 && inCell.fKind != CV_Undefined;
}

// Stores a value into the cell of an assignment's target (a variable's
// entry, or a parameter without entry): a variable declared with a fixed
// kind, or a typed parameter cell (inTypedParameter), converts the value to
// it; an array given a number selects that element; the cell keeps its
// flag byte and the variable's change stamp moves. The value's storage
// moves into the cell. 0, or 54 when the value does not convert or an array
// is given what is neither a number nor an array (the value is then
// disposed).
[[nodiscard]] int AssignCell(V8ZVariables::Entry* ioEntry, champvar_template<256>* ioSlot,
                             champvar_template<256>* ioValue, bool inTypedParameter = false);

// The character at inPosition (1 for the first) of the text cell ioText
// replaced by the first character of the text of inValue, as v[[i]]:=value
// does: 0, or the language error (8 when the cell holds no text or the value
// gives none; 53 for a position outside the text or an empty value, the
// cell then left as it was).
[[nodiscard]] int ReplaceTextCharacter(champvar_template<256>* ioText, int32_t inPosition,
                                       const champvar_template<256>& inValue);
// The same on element inIndex (row inIndex, column inIndex2 of two
// dimensions; -1 for none) of the array cell ioArray, as a{i}[[j]]:=value
// does: the element read, its character replaced and the element stored
// back. 0, or the language error (52 for a cell that holds no array, 53 for
// an element outside it, and those above), the array then left as it was.
[[nodiscard]] int AssignElementCharacter(champvar_template<256>* ioArray, int32_t inIndex, int32_t inIndex2,
                                         int32_t inPosition, const champvar_template<256>& inValue);

// The index an index expression of -1 gives: -1 says "no index" to the
// readers of elements and characters, and an element or character -1 is
// outside every array and text, as this one is.
constexpr int32_t kIndexOutside = INT32_MIN;

// The command that asserts a condition: while assertions are disabled it is
// skipped with the rest of its line, its arguments unevaluated.
constexpr int16_t kAssertCommandNumber = 1129;

// The value arguments of a command call that a decoded line computes
// itself: argument n of the call starts at position fStarts[n] of the
// line's tokens and is computed by fEvaluate(fCode, *fLink, fExpressions[n],
// cell) as the evaluator would compute it from there.
struct VDecodedArguments {
    void (*fEvaluate)(const void* inCode, cctLink& ioLink, uint32_t inExpression, champvar_template<256>* outValue);
    const void* fCode;
    cctLink* fLink;
    const short* fStarts;
    const uint32_t* fExpressions;
    uint32_t fCount;
};

// Calls member inKey (inName: its text, or null to read it from the key)
// of the object or collection inTarget with the argument cells, as a call
// written after the value does; 1 when the member is not callable (nothing
// raised), else 0 (errors raised and checked).
int CallMemberOfValue(VDBLanguageContext_interpreted* ioContext, calcblock* inBlock,
                      const champvar_template<256>& inTarget, const champvar_template<256>& inKey,
                      const ovak::VString* inName, champvar_template<256>* inArguments, int inCount,
                      champvar_template<256>* outResult);

class calculLink {
public:
    calculLink(cctLink* inLink, calcrec** inFormula, short inStart = 0);
    // The same for a formula whose extent (tok_detail::TokenLimit) the
    // caller read already.
    calculLink(VDBLanguageContext_interpreted* inContext, calcblock* inBlock, calcrec** inFormula, int32_t inLimit)
        : fContext(inContext), fBlock(inBlock), fFormula(inFormula), fPosition(0), fToken(&sNullToken), fLimit(inLimit)
    {}
    calculLink(VDBLanguageContext_interpreted* inContext, calcblock* inBlock, calcrec** inFormula);

    // Runs the formula as a statement; outResult (may be null) receives the
    // value of an expression statement. ioShape (may be null), kept with
    // the line, holds what the scan of the statement found (0 until the
    // first run), so that later runs of the line do not scan it again.
    void Execute(champvar_template<256>* outResult, std::atomic<uint8_t>* ioShape = nullptr);
    // Evaluates the condition of a line that opens with its keyword (If,
    // While, Until, a case) into outResult.
    void EvaluateCondition(champvar_template<256>* outResult)
    {
        fPosition = 0;
        Next();
        calcul_subexpress(outResult);
    }
    // Evaluates argument inArgument (1 for the first) of the parenthesis
    // after a line's keyword (a For's start, end or step) into outResult;
    // the arguments before it are passed over unevaluated.
    void EvaluateKeywordArgument(int32_t inArgument, champvar_template<256>* outResult);
    // Evaluates the condition of the While or Until clause that follows
    // the parenthesis after a line's keyword (a For each's) into
    // outResult, giving the clause's keyword (tantque or jusqua); 0 and
    // outResult undefined when the line has no such clause.
    uint8_t EvaluateClauseCondition(champvar_template<256>* outResult);
    // Evaluates one expression from the current position up to ")", ";",
    // "}", "]]" or the end; the stopping token stays current.
    void calcul_subexpress(champvar_template<256>* outResult);
    // Where the line being run keeps its command sites (null: none kept,
    // every call is bound from its tokens).
    void UseCommandSites(std::atomic<VCommandSite*>* ioSites) { fSites = ioSites; }

    // Calls the command of inToken (the token at the position before inAt,
    // inAt the position after it) as an operand of the line does, reading
    // the value arguments its site reads as expressions from inArguments.
    void CallCommandAt(const champoper* inToken, short inAt, const VDecodedArguments& inArguments,
                       champvar_template<256>* outResult)
    {
        fPosition = inAt;
        fToken = inToken;
        CallCommand(inToken, outResult, &inArguments);
    }
    // The same for the plug-in command of inToken.
    void CallPluginCommandAt(const champoper* inToken, short inAt, const VDecodedArguments& inArguments,
                             champvar_template<256>* outResult)
    {
        fPosition = inAt;
        fToken = inToken;
        CallPluginCommand(inToken, outResult, &inArguments);
    }

    // Calls the command of inToken (inAt the position after it) from its
    // site among inSites when the site is plain, was checked against the
    // language's prototype and the command has a handler, binding as
    // BindPlainSite binds: the site when it called (errors raised by the
    // command checked); null, with nothing done or raised, when the call
    // goes through the evaluator (CallCommandAt). inStatement: the call is
    // a whole statement, whose caller checked the stack just before and
    // checks the error stack after it.
    // (inToken null: the token at offset inTokenOffset of the formula's
    // tokens, read only when the site's record does not hold.)
    static const VCommandSite* CallFromPlainSite(VDBLanguageContext_interpreted* inContext, calcblock* inBlock,
                                                 calcrec** inFormula, std::atomic<VCommandSite*>* inSites,
                                                 const champoper* inToken, int32_t inTokenOffset, short inAt,
                                                 champvar_template<256>* outResult, bool inStatement,
                                                 std::atomic<const VCommandSite*>* ioFound = nullptr);
    // The same for the command line of ioLink, the command's token at
    // offset inToken of the line's tokens: true when it called (its result
    // dropped), the stack checked by the caller, which checks the error
    // stack after it.
    // ioFound: where the line's code keeps the plain site found for it.
    static bool CallLineFromPlainSite(cctLink& ioLink, std::atomic<VCommandSite*>* inSites, int32_t inToken, short inAt,
                                      std::atomic<const VCommandSite*>* ioFound);

    // Calls the command of inToken from inSite, a site of values computed (VCommandSite::fValueArguments)
    // checked against the language's prototype, for a command with a
    // handler: the plain arguments bound as a plain site binds them, each
    // computed one evaluated through inArguments into its slot, in the
    // order of the call. True when it called or an argument raised an
    // error (the call then skipped, as the full path skips it); false, with
    // nothing done or raised, when the call goes through CallCommandAt.
    // The stack was checked by the caller.
    bool CallFromValueSite(const VCommandSite& inSite, const champoper* inToken, const VDecodedArguments& inArguments,
                           champvar_template<256>* outResult);

    short GetPosition() const { return fPosition; }

    // The call of a line's site of values computed whose argument inIndex
    // came out of another kind than the site was made with, its value in
    // ioCells[inIndex] and the arguments before it bound there by the line's
    // code (inBound, inBoundMask: the entries handed; inOwned: the cells
    // owned): the walk of the prototype from that argument, then the call,
    // as CallFromValueSite resumes it.
    void ResumeLineCall(const VSiteArgument& inArgument, int inIndex, champvar_template<256>* ioCells,
                        const VBoundVariable* inBound, uint32_t inBoundMask, uint32_t inOwned, int16_t inNumber,
                        ovak::VLegacyLanguage* inLanguage, ovak::V8ZCommandHandler inHandler,
                        champvar_template<256>* outResult);

private:
    // Calls inHandler with the bound slots as CallCommand calls a handler
    // (the error stack checked after it).
    void RunCommandHandler(ovak::V8ZCommandHandler inHandler, int16_t inNumber, champvar_template<256>** inParameters,
                           int inCount, VBoundVariable* inBound, uint32_t inBoundMask,
                           champvar_template<256>* outResult);
    // CallFromValueSite's call whose argument inIndex (its value in
    // ioCells[inIndex]) is of another kind than the site was made with:
    // the walk of the prototype from it, the slots bound before it taken
    // over, and the call. Kept apart so that the site's own call keeps a
    // small frame.
    [[gnu::noinline]] void ResumeFromValueSite(const VSiteArgument& inArgument, int inIndex,
                                               champvar_template<256>* ioCells, const VBoundVariable* inBound,
                                               uint32_t inBoundMask, uint32_t inOwned, int16_t inNumber,
                                               ovak::VLegacyLanguage* inLanguage, ovak::V8ZCommandHandler inHandler,
                                               champvar_template<256>* outResult);

public:
    const champoper* GetToken() const { return fToken; }

private:
    bool Failed() const { return fContext->GetError() != 0; }
    void syntax(int inNumber);
    // Error 50 for a name read as a variable that a "(" follows: the name
    // is no command and no method (a misspelt or unknown call).
    void UnknownCallee(const champoper& inName);
    // Error inNumber for a name that is no command, no method and no
    // variable: its words name it.
    void UnknownName(const champoper& inName, int inNumber);
    // do_oper's error inNumber, its words naming the kinds the operator
    // met and the variable read undefined (inName, when one was).
    void OperatorError(int inNumber, uint8_t inLeftKind, uint8_t inRightKind, const unsigned char* inName,
                       uint8_t inScope);
    // The next token (the one PeekKind read, when it read at this position).
    void Next()
    {
        if (fPeekFrom == fPosition && fPeekToken != nullptr) {
            fToken = fPeekToken;
            fPosition = fPeekNext;
            return;
        }
        ReadToken(&fToken, &fPosition);
    }
    uint8_t PeekKind() const
    {
        if (fPeekFrom != fPosition || fPeekToken == nullptr) {
            short p = fPosition;
            ReadToken(&fPeekToken, &p);
            fPeekNext = p;
            fPeekFrom = fPosition;
        }
        return fPeekToken->kind;
    }
    // get2champ on this formula, with the bounds read once per evaluator.
    void ReadToken(const champoper** outToken, short* ioPosition) const
    {
        for (;;) {
            const int32_t pos = *ioPosition;
            *outToken = &sNullToken;
            if (pos < 0 || pos >= fLimit)
                return;
            const uint8_t* p = reinterpret_cast<const uint8_t*>(*fFormula) + kCalcHeaderSize + pos;
            const int32_t avail = fLimit - pos;
            // Every kind that is never stored is ordre or from unused on.
            if (avail >= 2 && (p[0] == ordre || p[0] >= unused) && TokenKindIsNeverStored(p[0])) {
                *ioPosition = short(pos + 2);
                return;
            }
            const int32_t size = tok_detail::BoundedTokenSize(p, avail);
            if (size == 0)
                return;
            *outToken = reinterpret_cast<const champoper*>(p);
            *ioPosition = short(pos + size);
            // Block comments are skipped, line comments returned (as get2champ).
            if (p[0] != comment ||
                (p[1] != kCommentBlockOpen && p[1] != kCommentBlockClose && p[1] != kCommentBlockText))
                return;
        }
    }

    bool ReadOperand(champvar_template<256>* outValue);
    void ReadConstant(const champoper* inToken, champvar_template<256>* outValue);
    void ReadVariable(const champoper* inToken, champvar_template<256>* outValue);
    void ReadParameter(const champoper* inToken, champvar_template<256>* outValue);
    // The number of the parameter a parameter token names: its own, or for
    // ${expr} the number the expression between the braces gives (read
    // here); false after an error.
    bool ParameterNumber(const champoper* inToken, int16_t* outNumber);
    void ApplyCharacterReference(champvar_template<256>* ioValue);
    // What follows a call's value: "->" (ApplyDereference), then members
    // and calls of a function object (ApplyMembers).
    void ApplyAfterCall(champvar_template<256>* ioValue);
    // An index in braces or brackets; one of -1 comes out as kIndexOutside.
    bool ReadIndex(int32_t* outIndex);
    // After an assignment target: an optional character index "[[i]]",
    // then ":=" and the value up to the end of the line. False on an error
    // (reported, and nothing left to dispose of).
    bool ReadAssignedValue(int32_t* ioCharIndex, champvar_template<256>* outValue);
    // inDecoded (may be null): the value arguments a decoded line computes.
    void CallCommand(const champoper* inToken, champvar_template<256>* outResult,
                     const VDecodedArguments* inDecoded = nullptr);
    // Walks the command's prototype over the arguments after its token,
    // filling the slots (owned value cells or reference cells); false with
    // the syntax error raised when they do not fit.
    struct InlineSlots;
    struct CommandSlots;
    // What the binder did, noted while it binds, for the call's site.
    struct SiteRecorder;
    [[nodiscard]] bool BindCommandArguments(int16_t inNumber, const ovak::VSyntTable& inProto, CommandSlots& ioSlots,
                                            SiteRecorder* ioRecorder);
    // The binders of one argument, one per family of entry kinds; each
    // starts at the argument's first token and says whether it fits.
    struct ArgumentCache;
    struct PointedArgument;
    // The walk of the prototype from entry inEntry over the arguments from
    // the current position (inListEnded: the ")" is read already).
    [[nodiscard]] bool BindArgumentList(int16_t inNumber, const ovak::VSyntTable& inProto, int inEntry,
                                        bool inListEnded, ArgumentCache& ioCache, CommandSlots& ioSlots,
                                        SiteRecorder* ioRecorder);
    // Binds the call as its site says: the value arguments evaluated in
    // order, the others taken from the site. An argument whose value is of
    // another kind than when the site was made goes back to the walk of the
    // prototype from that argument on, with its value already evaluated.
    // Binds a plain site's call (VCommandSite::fPlain) without evaluating
    // anything; false, with nothing bound or raised, when a variable read
    // holds another kind than the site was made with (or is missing).
    [[nodiscard]] bool BindPlainSite(const VCommandSite& inSite, CommandSlots& ioSlots);
    // The variables the site's arguments read or hand (null for the others
    // and where a variable is missing) into outFound.fEntries; true when
    // none is missing.
    using SiteEntries = VDBLanguageContext_interpreted::SiteEntries;
    static bool FindSiteEntries(VDBLanguageContext_interpreted* inContext, calcrec** inFormula,
                                const VCommandSite& inSite, SiteEntries& outFound);
    // BindPlainSite for a line's formula, without an evaluator
    // (inStackChecked: the caller checked the stack just before; ioRecord:
    // the context's record of the site, SiteEntriesOf its serial, found by
    // the caller to hold for this call, or null: checked here).
    [[nodiscard]] static bool BindPlain(VDBLanguageContext_interpreted* inContext, calcblock* inBlock,
                                        calcrec** inFormula, const VCommandSite& inSite, InlineSlots& ioSlots,
                                        bool inStackChecked, SiteEntries* ioRecord = nullptr);
    // CallFromPlainSite's call whose record holds for a site binding by its
    // masks (VCommandSite::fBindsByMasks): bound, called and its owned cells
    // disposed; false, with nothing done or raised, when a value read holds
    // another kind than the site was made with or the stack is short.
    [[nodiscard]] static bool CallHeld(VDBLanguageContext_interpreted* inContext, calcblock* inBlock,
                                       const VCommandSite& inSite, const SiteEntries& inRecord,
                                       champvar_template<256>* outResult, bool inStackChecked);
    // CallFromPlainSite's every other call (ioRecord: the context's record
    // of the site, SiteEntriesOf its serial).
    [[gnu::noinline]] static const VCommandSite*
    CallFromSiteInFull(VDBLanguageContext_interpreted* inContext, calcblock* inBlock, calcrec** inFormula,
                       const VCommandSite& inSite, SiteEntries& ioRecord, ovak::VLegacyLanguage* inLanguage,
                       uint64_t inGeneration, const champoper* inToken, champvar_template<256>* outResult,
                       bool inStatement);
    // inLanguage: the language whose prototype of the command the site was
    // checked against (read again only when the walk resumes).
    [[nodiscard]] bool BindFromSite(const VCommandSite& inSite, int16_t inNumber, ovak::VLegacyLanguage* inLanguage,
                                    CommandSlots& ioSlots, const VDecodedArguments* inDecoded);
    // The walk of the prototype resumed at a site's argument, whose value
    // (evaluated up to the current position) ioCache holds.
    [[nodiscard]] bool ResumeWalk(const VSiteArgument& inArgument, int16_t inNumber, ovak::VLegacyLanguage* inLanguage,
                                  ArgumentCache& ioCache, CommandSlots& ioSlots);
    // Makes and publishes the site of a call just bound (as ioRecorder
    // noted it) at position inAt of the line.
    // Notes the argument just accepted at inStart (inAction: a
    // VSiteArgument action) for the site.
    void NoteArgument(SiteRecorder& ioRecorder, const ovak::VSyntEntry& inEntry, short inStart, uint8_t inValueKind,
                      uint8_t inAction);
    void KeepCommandSite(short inAt, const ovak::VSyntTable& inProto, SiteRecorder& ioRecorder);
    // The token at offset inOffset of the line's tokens (-1: the null token).
    const champoper* TokenAt(int32_t inOffset) const
    {
        if (inOffset < 0)
            return &sNullToken;
        return reinterpret_cast<const champoper*>(reinterpret_cast<const uint8_t*>(*fFormula) + kCalcHeaderSize +
                                                  inOffset);
    }
    int32_t OffsetOf(const champoper* inToken) const;
    // A value: the expression, evaluated once for all the alternatives tried
    // at one position, fitted to the kind; outUndefined when it gave nothing,
    // outMoved when the slot took the cached value's own cells (a value that
    // fits as it is).
    bool BindValueArgument(const ovak::VSyntEntry& inEntry, ArgumentCache& ioCache, champvar_template<256>* outSlot,
                           bool* outUndefined, bool* outMoved);
    // An array variable alone as an argument, given whole; false when the
    // argument is something else.
    bool ReadArrayArgument(champvar_template<256>* outValue);
    // A reference: a variable, a field or table, or a method parameter.
    bool BindReferenceArgument(int16_t inNumber, const ovak::VSyntEntry& inEntry, short inArgStart,
                               champvar_template<256>* outSlot, PointedArgument& ioPointed);
    // A reference given as a dereferenced pointer ("$p->", "Table(1)->"):
    // the pointer is evaluated once for the alternatives tried at one
    // position, and the slot takes what it points to as the name would
    // fill it. False when the argument is no such form or the pointer is
    // of a kind the entry does not take (ioPointed keeps why).
    bool BindPointedArgument(const ovak::VSyntEntry& inEntry, short inArgStart, champvar_template<256>* outSlot,
                             PointedArgument& ioPointed);
    // Error 59 for a dereferenced pointer of a kind no entry takes, naming
    // the parameter and what the pointer designates.
    void RefusePointedArgument(int16_t inCommand, int inParameter, const PointedArgument& inPointed);
    // A formula, passed unevaluated: adds its code and offset slots.
    bool BindFormulaArgument(short inArgStart, CommandSlots& ioSlots);
    // An operator written as an argument.
    bool BindOperatorArgument(const ovak::VSyntEntry& inEntry, champvar_template<256>* outSlot);
    // True when the next token is a method parameter usable as a reference
    // (copied into out); the position moves past it only then.
    // A parameter token as a command argument; inAnyNumber also takes a
    // parameter the method did not receive (one a declaration names).
    [[nodiscard]] bool ParseParameter(int inCommand, champoper* out, bool inAnyNumber = false);
    // Raises error 59: no parameter type tried at this position fits.
    void errsyntax();
    void CallProjectMethod(const champoper* inToken, champvar_template<256>* outResult);
    // Calls the plug-in command of the token with the arguments that follow
    // (VPluginCall.cpp); outResult null: for its effect. inDecoded (may be
    // null): the value arguments a decoded line computes.
    void CallPluginCommand(const champoper* inToken, champvar_template<256>* outResult,
                           const VDecodedArguments* inDecoded = nullptr);
    // The plug-in call site kept at position inAt of the line for the list
    // of that generation, or null; KeepPluginCallSite publishes one (taken
    // over, freed when it cannot be kept).
    const VPluginCallSite* FindPluginCallSite(short inAt, const void* inList, uint64_t inGeneration) const;
    void KeepPluginCallSite(short inAt, VPluginCallSite* inSite);
    void Assign();

    // Member accesses ("." name, "[" key "]", calls with "(") applied to the
    // operand just read, while they follow (VMemberAccess.cpp).
    void ApplyMembers(champvar_template<256>* ioValue);
    // The key after the "." or "[" token just read: a text or a number.
    [[nodiscard]] bool ReadMemberKey(champvar_template<256>* outKey);
    // Calls member inKey of inTarget with the parenthesised arguments that
    // follow; 1 when the member is not callable (nothing raised), else 0.
    int CallMember(const champvar_template<256>& inTarget, const champvar_template<256>& inKey,
                   champvar_template<256>* outResult);
    // Reads the parenthesised arguments of a call ("(" is the next token)
    // into owned cells; false with the error raised.
    [[nodiscard]] bool ReadCallArguments(std::vector<champvar_template<256>>& ioCells);
    // When ioValue holds a function object (a formula) and "(" follows,
    // calls it with the arguments, without This, and replaces ioValue by
    // the result; false (nothing read) otherwise.
    bool CallValueAsFunction(champvar_template<256>* ioValue);
    // One pass over the statement: true when it has a ":=" outside
    // parentheses (an assignment); outMemberForm when it has the member form
    // (a "." or "[" at the top level before its first ":=").
    bool ScanStatement(bool* outMemberForm) const;
    // The assignment of the member form: "a.b[c]... := value".
    void AssignMember();

    // Pointers (VPointerAccess.cpp): "->" in operand position makes a
    // pointer to the variable or element that follows; "->" after a pointer
    // value reads what it points to.
    void MakePointer(champvar_template<256>* outValue);
    void ApplyDereference(champvar_template<256>* ioValue);
    // Replaces a pointer value (its "->" read) by what it points to.
    void ReadThroughPointer(champvar_template<256>* ioValue);
    // The variable a pointer value designates, with the element indexes of
    // a pointer to an element (up to two indexes in braces may follow when
    // the pointer has none); false with the error raised.
    [[nodiscard]] bool TargetFromPointer(const champvar_template<256>& inPointer, uint8_t& outScope,
                                         unsigned char* outName, uint32_t& outFrame, int32_t& outIndex1,
                                         int32_t& outIndex2);
    // Up to two indexes in braces after "->" (left at -1 when absent);
    // false with the error raised.
    [[nodiscard]] bool ReadPointerIndexes(int32_t& outIndex1, int32_t& outIndex2);
    // Follows "->" after an assignment target: the variable that the
    // target's pointer designates becomes the target. False with the error
    // raised when it cannot.
    [[nodiscard]] bool FollowTargetPointer(uint8_t& ioScope, unsigned char* ioName, uint32_t& ioFrame,
                                           int32_t& ioIndex1, int32_t& ioIndex2);

    // Fields of the current record (VFieldAccess.cpp): a field operand read
    // through the process's table context; a field target ("[T]F:=",
    // "[T]F{i}:=", "[T]F[[i]]:=") written into it; a field or table token as
    // a reference argument of a command; pointers to fields.
    void ReadField(const champoper* inToken, champvar_template<256>* outValue);
    void AssignField();
    // The ":=" and value after a field target whose table and field are
    // resolved (position after the target); stores nothing for field 0.
    void AssignFieldTarget(int16_t inTable, int16_t inField, const uint8_t* inToken);
    [[nodiscard]] bool BindFieldArgument(uint8_t inType, const champoper* inToken, champvar_template<256>* outSlot);
    void MakeFieldPointer(const champoper* inToken, champvar_template<256>* outValue);
    // Reads the field a field pointer record designates (table pointers
    // are left as they are).
    void ReadThroughFieldPointer(const unsigned char* inRecordName, champvar_template<256>* ioValue);
    // A field pointer met while an assignment target was followed: the
    // field that becomes the target (fTargetIsField set).
    bool fTargetIsField = false;
    int16_t fTargetTable = 0;
    int16_t fTargetField = 0;

    std::atomic<VCommandSite*>* fSites = nullptr;
    VDBLanguageContext_interpreted* fContext;
    calcblock* fBlock;
    calcrec** fFormula;
    short fPosition;
    const champoper* fToken;
    // Nesting depth of calcul_subexpress; the member form of a statement
    // evaluates its leading operand at depth fMemberStopDepth without members.
    int fDepth = 0;
    int fMemberStopDepth = -1;
    // The last operand ended on a member read (not a call).
    bool fEndedOnMemberRead = false;
    // The token after fPeekFrom as PeekKind last read it, so that Next does
    // not read it again.
    int32_t fLimit = 0;   // readable bytes of the formula's tokens
    mutable short fPeekFrom = -1;
    mutable short fPeekNext = 0;
    mutable const champoper* fPeekToken = nullptr;
};
