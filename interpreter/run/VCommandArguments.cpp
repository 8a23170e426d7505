// The evaluator's binder of command arguments: a call's arguments read
// against the entries of its command's prototype (values of a kind,
// references to variables, fields and tables, pointed values, formulas and
// operators), alternatives tried in turn, each bound argument noted for
// the site the call keeps (VCommandSites.cpp).
#include "interpreter/run/VExpressionEvaluator.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "interpreter/run/detail/VCellMoves.h"
#include "interpreter/run/detail/VCommandBinding.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/V8ZConstantsManager.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDebugLogger.h"
#include "language/tokens/TokenCopy.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/definition/VSyntTable.h"
#include "language/tokenizer/VTokensToText.h"
#include "interpreter/run/detail/VInterpreterLink.h"
#include "interpreter/run/detail/VLineCode.h"
#include "values/context/VLanguageErrors.h"
#include "values/VLocalizedStrings.h"
#include "interpreter/run/VOperators.h"
#include "platform/core/VDefended.h"
#include "platform/core/VError.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/tokens/TokenFormat.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VFormulaParams.h"

namespace {

using namespace interp_cells;
using namespace interp_eval;

using ovak::VSyntEntry;
using namespace ovak;   // the entry kinds of the prototype view

// Binding errors: "(" expected, a parameter missing, no type fits.
constexpr int ev_kErrParenthesis = 1;
constexpr int ev_kErrParameterMissing = 24;
constexpr int ev_kErrParameterKind = 59;
// "->" after a nil pointer, and after a value that is no pointer.
constexpr int ev_kErrNilPointer = 85;
constexpr int ev_kErrPointerExpected = 56;

bool ev_OperatorFits(uint8_t inType, unsigned char inOp)
{
    // The binder sends only operator kinds here; each has its case below.
    if (OVAK_NEVER(!ovak::IsSyntOperatorKind(inType)))
        return false;
    switch (inType) {
        case kSynt_Star:
            return inOp == stmultiplie;
        case kSynt_Greater:
            return inOp == stsup;
        case kSynt_Less:
            return inOp == stinf;
        case kSynt_GreaterOrEqual:
            return inOp == stsupegal;
        case kSynt_LessOrEqual:
            return inOp == stinfegal;
        case kSynt_NotEqual:
            return inOp == stdif;
        case kSynt_And:
            return inOp == stet;
        case kSynt_Or:
            return inOp == stou;
        case kSynt_Equal:
            return inOp == stegal;
        case kSynt_PlusMinus:
            return inOp == 13;
        case kSynt_SortOrder:
            return inOp == stsup || inOp == stinf;
        case kSynt_Modulo:
            return inOp == stmodulo;
        default:
            return false;
    }
}

}   // namespace

bool calculLink::ParseParameter(int, champoper* out, bool inAnyNumber)
{
    short save = fPosition;
    Next();
    if (fToken->kind != parametre) {
        fPosition = save;
        return false;
    }
    int16_t n;
    std::memcpy(&n, fToken->payload, 2);
    // ${k} names the parameters from k on: it is passed as parameter -k.
    if (n == -1 && PeekKind() == leftbracket) {
        Next();
        int32_t first = 0;
        if (!ReadIndex(&first) || fToken->kind != rightbracket || first < 1 || first > 32767) {
            if (!Failed())
                syntax(ovak::kLangErr_IndexOutOfRange);
            return false;
        }
        if (out != nullptr) {
            std::memset(out, 0, sizeof(champoper));
            out->kind = parametre;
            const int16_t from = int16_t(-first);
            std::memcpy(out->payload, &from, 2);
        }
        return true;
    }
    if (n < 0 || fBlock == nullptr || (n > fBlock->fParameterCount && !(inAnyNumber && n > 0))) {
        fPosition = save;
        return false;
    }
    if (out != nullptr) {
        // Tokens are stored at their own length: a parameter token at the end
        // of a line is shorter than a whole token record.
        std::memset(out, 0, sizeof(champoper));
        CopyChampOper(fToken, out);
    }
    return true;
}

void calculLink::errsyntax() { syntax(ev_kErrParameterKind); }
// An array variable alone as a command's argument is given whole (the
// command takes the array); anywhere else in an expression an array reads
// as the number of its current element. False, with nothing read, when the
// argument is not an array variable alone.
bool calculLink::ReadArrayArgument(Cell* outValue)
{
    short p = fPosition;
    const champoper* first = nullptr;
    ReadToken(&first, &p);
    if (!ev_IsVariableKind(first->kind))
        return false;
    const champoper* after = nullptr;
    short q = p;
    ReadToken(&after, &q);
    if (after->kind != virgule && after->kind != parend)
        return false;
    V8ZVariables::Entry* entry = fContext->FindVariable(ev_Scope(first->kind), first->payload, false);
    if (entry == nullptr || !IsArrayKind(entry->fValue.fKind))
        return false;
    if (!copycv(&entry->fValue, outValue)) {
        syntax(-108);
        return true;
    }
    fPosition = q;
    fToken = after;
    return true;
}

bool calculLink::BindValueArgument(const ovak::VSyntEntry& inEntry, ArgumentCache& ioCache, Cell* outSlot,
                                   bool* outUndefined, bool* outMoved)
{
    const short argStart = fPosition;
    if (ioCache.fStart != argStart) {
        DisposeCV(&ioCache.fValue);
        cell_Undefined(&ioCache.fValue);
        if (!ReadArrayArgument(&ioCache.fValue))
            calcul_subexpress(&ioCache.fValue);
        if (Failed())
            return false;
        ioCache.fStart = argStart;
        ioCache.fEnd = fPosition;
        ioCache.fStop = fToken;
    } else {
        fPosition = ioCache.fEnd;
        fToken = ioCache.fStop;
    }
    *outUndefined = ioCache.fValue.fKind == CV_Undefined;
    *outMoved = false;
    switch (ev_FitValue(inEntry.fKind, ioCache.fValue, inEntry.fAlternative > 0, outSlot)) {
        case ev_Fit::kNo:
            return false;
        case ev_Fit::kAsIs:
            // The slot takes the cached value's cells as they are: the
            // caller forgets the cache's value once the slot is kept, and
            // leaves the slot undisposed when it is not.
            cell_Move(outSlot, &ioCache.fValue);
            *outMoved = true;
            break;
        case ev_Fit::kConverted:
            break;
    }
    outSlot->fSpare = 0;
    return true;
}

bool calculLink::BindReferenceArgument(int16_t inNumber, const ovak::VSyntEntry& inEntry, short inArgStart,
                                       Cell* outSlot, PointedArgument& ioPointed)
{
    using namespace ovak;
    const uint8_t kind = inEntry.fKind;
    Next();
    const champoper* a = fToken;
    const uint8_t after = PeekKind();
    const bool ends = after == virgule || after == parend;
    const bool variableKind = kind == kSynt_Variable || kind == kSynt_VariableOrField ||
                              kind == kSynt_VariableFieldOrParam || kind == kSynt_VariableOrAnyParam;
    bool accepted = false;
    if (variableKind && ev_IsVariableKind(a->kind) && ends) {
        outSlot->fKind = a->kind;
        std::memcpy(outSlot->fPayload, a->payload, size_t(a->payload[0]) + 1);
        accepted = true;
    } else if (a->kind == xcritere && ends && BindFieldArgument(kind, a, outSlot)) {
        accepted = true;
    } else {
        fPosition = inArgStart;
        champoper param;
        const bool paramKind =
            kind == kSynt_Parameter || kind == kSynt_VariableFieldOrParam || kind == kSynt_VariableOrAnyParam;
        if (paramKind && ParseParameter(inNumber, &param, kind == kSynt_VariableOrAnyParam) &&
            (PeekKind() == virgule || PeekKind() == parend)) {
            outSlot->fKind = parametre;
            std::memcpy(outSlot->fPayload, param.payload, 2);
            accepted = true;
        }
    }
    if (!accepted && !Failed())
        accepted = BindPointedArgument(inEntry, inArgStart, outSlot, ioPointed);
    if (accepted) {
        outSlot->fSpare = ovak::kParamMode_Reference;
        Next();
    }
    return accepted;
}

bool calculLink::BindPointedArgument(const ovak::VSyntEntry& inEntry, short inArgStart, Cell* outSlot,
                                     PointedArgument& ioPointed)
{
    using namespace ovak;
    fPosition = inArgStart;
    if (ioPointed.fStart != inArgStart) {
        DisposeCV(&ioPointed.fPointer);
        cell_Undefined(&ioPointed.fPointer);
        ioPointed.fStart = inArgStart;
        ioPointed.fArrow = -1;
        ioPointed.fRefusal = EPointerReference::kMade;
        // The argument ends at its separator at the top level; it is a
        // dereferenced pointer when its last token there is "->" after
        // an operand.
        short p = inArgStart, last = -1;
        uint8_t lastKind = plusrien;
        int depth = 0;
        for (;;) {
            const short at = p;
            const champoper* t = nullptr;
            ReadToken(&t, &p);
            const uint8_t k = t->kind;
            if (k == plusrien)
                return false;
            if (depth == 0 && (k == virgule || k == parend))
                break;
            if (k == pareng || k == leftbracket || k == leftstring || k == tokenLeftSubscript)
                ++depth;
            else if (k == parend || k == rightbracket || k == rightstring || k == tokenRightSubscript)
                --depth;
            last = at;
            lastKind = k;
        }
        if (lastKind != pointeur || last == inArgStart)
            return false;
        // The pointer: the argument up to its "->", which the evaluator
        // reads as the end.
        const int32_t limit = fLimit;
        fLimit = last;
        fPeekToken = nullptr;
        calcul_subexpress(&ioPointed.fPointer);
        fLimit = limit;
        fPeekToken = nullptr;
        if (Failed())
            return false;
        ioPointed.fArrow = last;
    }
    if (ioPointed.fArrow < 0)
        return false;
    uint8_t accepts = 0;
    switch (inEntry.fKind) {
        case kSynt_Variable:
        case kSynt_VariableOrAnyParam:
            accepts = kPointerRef_Variable;
            break;
        case kSynt_Field:
        case kSynt_FieldOnly:
            accepts = kPointerRef_Field;
            break;
        case kSynt_VariableOrField:
        case kSynt_VariableFieldOrParam:
            accepts = kPointerRef_Variable | kPointerRef_Field;
            break;
        case kSynt_TableOrField:
            accepts = kPointerRef_Table | kPointerRef_Field;
            break;
        case kSynt_Table:
            accepts = kPointerRef_Table;
            break;
        default:
            return false;   // a method parameter is no pointer's target
    }
    const EPointerReference made =
        MakePointerReference(ioPointed.fPointer, accepts, fContext->GetCurrentFrameID(), outSlot);
    if (made == EPointerReference::kNil || made == EPointerReference::kNoPointer) {
        fPosition = ioPointed.fArrow;
        Next();
        syntax(made == EPointerReference::kNil ? ev_kErrNilPointer : ev_kErrPointerExpected);
        return false;
    }
    if (made != EPointerReference::kMade) {
        ioPointed.fRefusal = made;
        return false;
    }
    // The "->" read; the caller reads the separator after it.
    fPosition = ioPointed.fArrow;
    Next();
    return true;
}

void calculLink::RefusePointedArgument(int16_t inCommand, int inParameter, const PointedArgument& inPointed)
{
    ovak::VString detail = gs("LANG_PointerParameterRefused",
                              "parameter {parameter} of {command} is {pointer}, which it does not take there");
    FormatLocalizedParameter(detail, ovak::VString("parameter"), int32_t(inParameter));
    ovak::VString command;
    const ovak::VLegacyLanguage* language = ovak::VLegacyLanguage::GetCurrent();
    if (const ovak::V8ZLanguageCommand* c = language != nullptr ? language->GetCommand(inCommand) : nullptr)
        command = c->fName;
    if (command.IsEmpty())
        command = ovak::VString(("command " + std::to_string(inCommand)).c_str());
    FormatLocalizedParameter(detail, ovak::VString("command"), command);
    FormatLocalizedParameter(detail, ovak::VString("pointer"), ovak::DescribePointerReference(inPointed.fRefusal));
    (void)ThrowErrorAndRelease(fBlock, new VError8Z_generic(ev_kErrParameterKind, ovak::VString(), detail));
    (void)fContext->CheckErrorStack();
}

bool calculLink::BindFormulaArgument(short inArgStart, CommandSlots& ioSlots)
{
    // A formula argument goes unevaluated: the line's code, the offset of
    // its first token and an empty third position (the caller adds it).
    int depth = 0;
    for (Next(); fToken->kind != plusrien; Next()) {
        const uint8_t k = fToken->kind;
        if (depth == 0 && (k == virgule || k == parend))
            break;
        if (k == pareng || k == leftbracket || k == leftstring || k == tokenLeftSubscript)
            ++depth;
        else if (k == parend || k == rightbracket || k == rightstring || k == tokenRightSubscript)
            --depth;
    }
    const bool accepted = fToken->kind != plusrien && fPosition > inArgStart + GetTokenSize(fToken);
    if (!accepted)
        return false;
    if (ioSlots.GetCount() + 3 > ev_kMaxSlots) {
        syntax(ovak::kLangErr_BadParameterCount);
        return false;
    }
    if (ioSlots.Add(false) == nullptr || ioSlots.Add(true) == nullptr) {
        syntax(-108);
        return false;
    }
    Cell& code = ioSlots[ioSlots.GetCount() - 2];
    Cell& offset = ioSlots[ioSlots.GetCount() - 1];
    ovak::MakeFormulaParam(fFormula, inArgStart, &code, &offset);
    return true;
}

bool calculLink::BindOperatorArgument(const ovak::VSyntEntry& inEntry, Cell* outSlot)
{
    Next();
    if (fToken->kind != operation || !ev_OperatorFits(inEntry.fKind, fToken->payload[0]))
        return false;
    // The operator token itself, as a reference slot: the command reads its
    // code (`>` and `<` choose a sort order).
    outSlot->fKind = operation;
    outSlot->fPayload[0] = fToken->payload[0];
    outSlot->fSpare = ovak::kParamMode_Reference;
    Next();
    return true;
}

int32_t calculLink::OffsetOf(const champoper* inToken) const
{
    const uint8_t* base = reinterpret_cast<const uint8_t*>(*fFormula) + kCalcHeaderSize;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(inToken);
    return p >= base && p < base + fLimit ? int32_t(p - base) : -1;
}

bool calculLink::BindCommandArguments(int16_t inNumber, const VSyntTable& proto, CommandSlots& ioSlots,
                                      SiteRecorder* ioRecorder)
{
    using namespace ovak;
    if (proto.GetCount() == 0) {
        if (PeekKind() == pareng) {
            Next();
            if (PeekKind() != parend) {
                syntax(kLangErr_BadParameterCount);
                return false;
            }
            Next();
        }
        return true;
    }
    VSyntEntry e;
    if (PeekKind() != pareng) {
        // No list at all is an empty list: it needs the parenthesis only
        // when a first argument is mandatory (a repeated group may be empty).
        if (proto.GetEntry(1, e) && e.fKind != kSynt_Nothing && e.fSeparator != 0 && e.fOptional == 0 &&
            !proto.StartsRepetition(1)) {
            syntax(ev_kErrParenthesis);
            return false;
        }
        return true;
    }
    Next();
    bool listEnded = false;
    if (PeekKind() == parend) {
        Next();
        listEnded = true;
    }
    ArgumentCache cache;
    return BindArgumentList(inNumber, proto, 1, listEnded, cache, ioSlots, ioRecorder);
}

bool calculLink::BindArgumentList(int16_t inNumber, const VSyntTable& proto, int inEntry, bool inListEnded,
                                  ArgumentCache& cache, CommandSlots& ioSlots, SiteRecorder* ioRecorder)
{
    using namespace ovak;
    VSyntEntry e;
    bool listEnded = inListEnded;
    int cur = inEntry;
    PointedArgument pointed;
    while (!Failed() && proto.GetEntry(cur, e)) {
        if (listEnded) {
            // At the start of a repeated group ("{ ... }") the list may end.
            if (e.fSeparator != 0 && e.fOptional == 0 && e.fKind != kSynt_Nothing && !proto.StartsRepetition(cur)) {
                syntax(ev_kErrParameterMissing);
                return false;
            }
            break;
        }
        if (ioRecorder != nullptr && ioRecorder->fPosition != fPosition) {
            ioRecorder->fPosition = fPosition;
            ioRecorder->fResume = int16_t(cur);
        }
        if (e.fKind == kSynt_Nothing) {
            // "Nothing": the list may end here (the end of an optional group
            // takes no argument); the arguments left go to the alternative.
            cur = e.fAlternative > 0 ? e.fAlternative : e.fNext;
            continue;
        }
        if (ioSlots.GetCount() >= ev_kMaxSlots) {
            syntax(kLangErr_BadParameterCount);
            return false;
        }
        // The argument is bound straight into the next slot, which counts
        // only once the argument is accepted.
        Cell* slot = ioSlots.Next();
        if (slot == nullptr) {
            syntax(-108);
            return false;
        }
        cell_Undefined(slot);
        const short argStart = fPosition;
        bool accepted = false;
        bool undefinedValue = false;
        // The slot holds the cache's value itself (not a copy of it).
        bool fromCache = false;
        bool slotOwned = true;
        if (IsSyntValueKind(e.fKind)) {
            accepted = BindValueArgument(e, cache, slot, &undefinedValue, &fromCache);
            if (Failed())
                return false;
        } else if (IsSyntReferenceKind(e.fKind)) {
            accepted = BindReferenceArgument(inNumber, e, argStart, slot, pointed);
            slotOwned = !accepted;
            if (Failed())
                return false;   // a nil pointer, or the pointer's own error
        } else if (e.fKind == kSynt_Formula) {
            accepted = BindFormulaArgument(argStart, ioSlots);
            if (Failed())
                return false;
            if (accepted) {
                // The third, empty position after the formula's two.
                slot = ioSlots.Next();
                if (slot == nullptr) {
                    syntax(-108);
                    return false;
                }
                cell_Undefined(slot);
            }
        } else if (IsSyntOperatorKind(e.fKind)) {
            accepted = BindOperatorArgument(e, slot);
            slotOwned = !accepted;
        }
        // An argument that must be followed by a separator and is not.
        if (accepted && fToken->kind != virgule && fToken->kind != parend && e.fSeparator != 0)
            accepted = false;
        if (accepted) {
            if (ioRecorder != nullptr)
                NoteArgument(*ioRecorder, e, argStart, fromCache ? slot->fKind : cache.fValue.fKind,
                             IsSyntValueKind(e.fKind) ? VSiteArgument::kValue : VSiteArgument::kReference);
            ioSlots.Keep(slotOwned);
            if (fromCache)
                cell_Undefined(&cache.fValue);   // the slot owns its cells now
            if (fToken->kind == parend)
                listEnded = true;
            if (IsSyntValueKind(e.fKind))
                cache.fStart = -1;
            if (e.fRole == kSyntRole_First)
                cur = e.fNext == -1 ? cur : e.fNext;
            else if (e.fRole == kSyntRole_Last || e.fRole == kSyntRole_Only)
                cur = e.fRepetitionLink;
            else
                cur = e.fNext;
            if (!listEnded && fToken->kind != virgule)
                break;   // an optional argument followed by something else
            continue;
        }
        if (slotOwned && !fromCache)
            cell_Dispose(slot);
        fPosition = argStart;
        if (e.fAlternative > 0) {
            cur = e.fAlternative;
            continue;
        }
        if (e.fOptional != 0) {
            cur = e.fRole == kSyntRole_Last ? e.fRepetitionLink : e.fRole == kSyntRole_Only ? cur + 1 : e.fNext;
            if (cur == -1) {
                errsyntax();
                return false;
            }
            continue;
        }
        if (e.fRole == kSyntRole_First) {
            cur = e.fRepetitionLink;
        } else if (e.fRole == kSyntRole_Last) {
            cur = e.fNext;
        } else if (e.fRole == kSyntRole_Only) {
            cur = cur + 1;
        } else if (undefinedValue && IsSyntValueKind(e.fKind)) {
            // An undefined argument goes to an expression parameter as an undefined cell.
            fPosition = cache.fEnd;
            fToken = cache.fStop;
            (void)ioSlots.Add(true);   // Next gave this cell: it is there
            cache.fStart = -1;
            if (ioRecorder != nullptr)
                NoteArgument(*ioRecorder, e, argStart, CV_Undefined, VSiteArgument::kUndefined);
            if (fToken->kind == parend)
                listEnded = true;
            else if (fToken->kind != virgule)
                break;
            cur = cur + 1;
        } else if (pointed.fStart == argStart && pointed.fRefusal != EPointerReference::kMade) {
            RefusePointedArgument(inNumber, ioSlots.GetCount() + 1, pointed);
            return false;
        } else {
            errsyntax();
            return false;
        }
    }
    if (Failed())
        return false;
    if (!listEnded) {
        // Arguments remain that no entry takes.
        syntax(cur == -1 || !proto.GetEntry(cur, e) ? kLangErr_BadParameterCount : kLangErr_UnexpectedToken);
        return false;
    }
    return true;
}

void calculLink::NoteArgument(SiteRecorder& ioRecorder, const ovak::VSyntEntry& inEntry, short inStart,
                              uint8_t inValueKind, uint8_t inAction)
{
    using namespace ovak;
    VSiteArgument a;
    a.fAction = VSiteArgument::Action(inAction);
    a.fEntryKind = inEntry.fKind;
    a.fHasAlternative = inEntry.fAlternative > 0;
    a.fValueKind = inValueKind;
    a.fResume = ioRecorder.fResume;
    a.fStart = inStart;
    a.fEnd = fPosition;
    a.fStop = OffsetOf(fToken);
    if (a.fStop < 0 && fToken != &sNullToken)
        ioRecorder.fGeneral = true;
    short p = inStart;
    const champoper* first = nullptr;
    ReadToken(&first, &p);
    if (a.fAction == VSiteArgument::kReference) {
        if (IsSyntOperatorKind(inEntry.fKind) && first->kind == operation) {
            a.fAction = VSiteArgument::kOperator;
            a.fOperator = first->payload[0];
        } else if (IsSyntReferenceKind(inEntry.fKind) && ev_IsVariableKind(first->kind) && [&] {
                       // A variable alone ("$p->" depends on what $p holds).
                       const champoper* after = nullptr;
                       short q = p;
                       ReadToken(&after, &q);
                       return after->kind == virgule || after->kind == parend;
                   }()) {
            a.fToken = OffsetOf(first);
            a.fTokenKind = first->kind;
            a.fScope = ev_Scope(first->kind);
            a.fNameID = V8ZVariables::NameID(first->payload);
            a.fHandsEntry = a.fNameID != 0 && a.fScope < 2;
            a.fNameInBlock = first->payload[0] < VSiteArgument::kNameBlock;
            if (a.fNameInBlock)
                std::memcpy(a.fName, first->payload, size_t(first->payload[0]) + 1);
        } else {
            // Fields, parameters and formulas depend on more than the tokens.
            ioRecorder.fGeneral = true;
        }
    } else {
        // A value alone: read without the evaluator's walk of its tokens.
        const champoper* after = nullptr;
        short q = p;
        ReadToken(&after, &q);
        const bool alone = (after->kind == virgule || after->kind == parend) && q == a.fEnd;
        if (alone && ev_IsVariableKind(first->kind)) {
            a.fRead = VSiteArgument::kVariable;
            a.fScope = ev_Scope(first->kind);
            a.fToken = OffsetOf(first);
            a.fNameID = V8ZVariables::NameID(first->payload);
        } else if (alone && first->kind == constante) {
            const uint8_t* c = reinterpret_cast<const uint8_t*>(first);
            if (c[2] == kConstReal || c[2] == kConstLong || c[2] == kConstTime || c[2] == kConstDate ||
                c[2] == kConstLong8) {
                Cell value;
                cell_Undefined(&value);
                ReadConstant(first, &value);
                value.fSpare = 0;
                a.fRead = VSiteArgument::kConstant;
                std::memcpy(a.fConstant, &value, sizeof a.fConstant);
            } else if (c[2] == kConstText) {
                a.fRead = VSiteArgument::kText;
                a.fToken = OffsetOf(first);
            }
        }
    }
    if (a.fAction == VSiteArgument::kValue) {
        Cell probe;
        std::memset(&probe, 0, 16);
        probe.fKind = inValueKind;
        Cell scratch;
        a.fFitsAsIs = ev_FitValue(inEntry.fKind, probe, a.fHasAlternative, &scratch) == ev_Fit::kAsIs;
    }
    if (a.fToken < 0 && (a.fRead == VSiteArgument::kVariable || a.fRead == VSiteArgument::kText ||
                         a.fAction == VSiteArgument::kReference))
        ioRecorder.fGeneral = true;
    try {
        ioRecorder.fArguments.push_back(a);
    } catch (...) {
        ioRecorder.fGeneral = true;
    }
}
