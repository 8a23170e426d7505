// The executable form of a method: its lines' first-token kinds, read once,
// and the forward scans that find the matching ends of structures, whose
// results the form remembers line by line.
#include "interpreter/run/VMethodForm.h"

#include <new>

#include "interpreter/run/VExpressionEvaluator.h"
#include "language/definition/VCommandRegistration.h"

VMethodForm* VMethodForm::Create(calcrec**** inLines, int32_t inCount)
{
    const int32_t count = inLines != nullptr && inCount > 0 ? inCount : 0;
    std::unique_ptr<Line[]> lines(new (std::nothrow) Line[size_t(count) + 1]);
    if (!lines)
        return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        calcrec** line = (*inLines)[i];
        if (line == nullptr)
            continue;
        const champoper* t = nullptr;
        short p = 0;
        get2champWithComment(line, &t, &p);
        lines[i].fKind = t->kind;
    }
    return new (std::nothrow) VMethodForm(count, std::move(lines));
}

const char VMethodForm::sNoCode = 0;

VMethodForm::~VMethodForm()
{
    for (int32_t i = 0; i < fCount; ++i) {
        const VLineCode* code = fLines[i].fCode.load(std::memory_order_acquire);
        if (code != nullptr && code != NoCode())
            delete code;
        DeleteCommandSites(fLines[i].fSites.load(std::memory_order_acquire));
    }
    for (const std::atomic<const FlatStep*>* program : {&fFlat, &fLoops}) {
        const FlatStep* steps = program->load(std::memory_order_acquire);
        if (steps != nullptr && steps != NoFlat())
            delete[] steps;
    }
}

namespace {

// The parameters of a declaration as bits (bit n: $n), 0 when it names one
// past $3 (a call's frame holds $0 and three arguments).
uint8_t DeclaredFrameBits(const int16_t* inDeclared, uint8_t inCount)
{
    uint32_t bits = 0;
    for (uint8_t i = 0; i < inCount; ++i) {
        if (inDeclared[i] < 0 || inDeclared[i] > 3)
            return 0;
        bits |= 1u << inDeclared[i];
    }
    return uint8_t(bits);
}

}   // namespace

const VMethodForm::FlatStep* VMethodForm::MakeProgram(calcrec**** inLines, bool inLoops) const
{
    // The lines are decoded here rather than on their first run: decoding
    // only reads the tokens, and a line that is not of a decoded shape runs
    // through the evaluator as it would in the loop.
    std::unique_ptr<FlatStep[]> steps(new (std::nothrow) FlatStep[size_t(fCount) + 1]);
    bool flat = steps != nullptr && inLines != nullptr;
    for (int32_t l = 1; flat && l <= fCount; ++l) {
        FlatStep& step = steps[l - 1];
        calcrec** tokens = (*inLines)[l - 1];
        switch (Kind(l)) {
            case plusrien:
            case comment:
            case finsi:
                step.fKind = FlatStep::kNext;
                break;
            case si:
                step.fCode = Code(l, tokens);
                step.fKind = step.fCode == nullptr                      ? FlatStep::kIfTokens
                             : step.fCode->GetParameterTest(step.fTest) ? FlatStep::kIfParameter
                                                                        : FlatStep::kIf;
                step.fTarget = IfFalseTarget(l);
                break;
            case sinon:
                step.fKind = FlatStep::kElse;
                step.fTarget = ElseTarget(l);
                break;
            case endcase:
                if (inLoops)
                    step.fKind = FlatStep::kNext;
                else
                    flat = false;
                break;
            case finpour:
                if (inLoops)
                    step.fKind = FlatStep::kEndFor;
                else
                    flat = false;
                break;
            case tantque:
            case jusqua:
                if (!inLoops) {
                    flat = false;
                    break;
                }
                step.fCode = Code(l, tokens);
                step.fKind = step.fCode == nullptr ? FlatStep::kKeyword
                             : Kind(l) == tantque  ? FlatStep::kWhile
                                                   : FlatStep::kUntil;
                if (step.fKind == FlatStep::kWhile)
                    step.fTarget = WhileFalseTarget(l);
                if (step.fCode != nullptr && !step.fCode->GetOperandsTest(step.fOperands))
                    step.fOperands = {};
                break;
            case caseof:
            case deuxpoint:
            case fintant:
            case repeter:
            case pour:
            case tokenForEach:
            case tokenEndForEach:
            case tokenUse:
            case tokenEndUse:
            case beginSQL:
            case codeSQL:
            case endSQL:
                if (inLoops)
                    step.fKind = FlatStep::kKeyword;
                else
                    flat = false;
                break;
            default:
                step.fCode = Code(l, tokens);
                step.fKind = step.fCode == nullptr ? FlatStep::kStatement
                             : step.fCode->GetParameterMove(step.fMoveTo, step.fTest.fParameter, step.fMoveOperation,
                                                            step.fTest.fConstant)
                                 ? FlatStep::kMoveParameter
                                 : FlatStep::kCode;
                if (step.fKind == FlatStep::kCode &&
                    step.fCode->GetVariableAddition(step.fVariableScope, step.fVariableNameID, step.fMoveOperation,
                                                    step.fTest.fConstant))
                    step.fKind = FlatStep::kAddToVariable;
                if (step.fKind == FlatStep::kCode && step.fCode->IsElementIntoVariable())
                    step.fKind = FlatStep::kElementIntoVariable;
                if (step.fKind == FlatStep::kMoveParameter || step.fKind == FlatStep::kAddToVariable)
                    step.fWholeConstant = FlatStep::WholeConstant(step.fTest.fConstant, step.fWholeConstantValue);
                if (step.fKind == FlatStep::kCode) {
                    if (step.fCode->GetParameterDeclaration(step.fDeclaredCommand, step.fDeclared,
                                                            FlatStep::kMaxDeclared, step.fDeclaredCount)) {
                        // Numbers and booleans only: their conversions
                        // take nothing and raise nothing.
                        step.fDeclaredKind = DeclaredKindOfCommand(step.fDeclaredCommand);
                        champvar_template<256> empty;
                        empty.fKind = CV_Undefined;
                        empty.fSpare = 0;
                        if ((step.fDeclaredKind == CV_Long || step.fDeclaredKind == CV_Real ||
                             step.fDeclaredKind == CV_Bool) &&
                            RedefineParameterCell(empty, step.fDeclaredKind, 0) == kDS_OK &&
                            interp_cells::cell_IsScalar(empty.fKind) && empty.fSpare == 1 &&
                            (step.fDeclaredHandler = ovak::FindAddedCommandHandler(step.fDeclaredCommand)) != nullptr) {
                            step.fDeclaredEmptyKind = empty.fKind;
                            std::memcpy(&step.fDeclaredEmptyPayload, empty.fPayload, sizeof step.fDeclaredEmptyPayload);
                            step.fKind = FlatStep::kDeclareParameters;
                            step.fDeclaredFrame = DeclaredFrameBits(step.fDeclared, step.fDeclaredCount);
                        }
                    }
                }
                break;
        }
    }
    // Each End while that closes a While with its decoded condition takes
    // that condition and the While's line (the While goes on after its End
    // while when its condition is not true).
    for (int32_t l = 1; flat && inLoops && l <= fCount; ++l) {
        const FlatStep& loop = steps[l - 1];
        const int32_t end = loop.fTarget - 1;
        if (loop.fKind != FlatStep::kWhile || end <= l || end > fCount || Kind(end) != fintant)
            continue;
        FlatStep& step = steps[end - 1];
        step.fKind = loop.fCode->IsCommandCondition() ? FlatStep::kEndWhileCommand : FlatStep::kEndWhile;
        step.fCode = loop.fCode;
        step.fOperands = loop.fOperands;
        step.fTarget = l;
    }
    // A parameter moved in place goes on at the line after it, past the
    // empty lines, End if and forward Else lines that follow (they do
    // nothing in place); a statement with its code finds there whether it
    // is the last line that does something (the loop ends the run after it).
    for (int32_t l = 1; flat && l <= fCount; ++l) {
        FlatStep& step = steps[l - 1];
        if (step.fKind != FlatStep::kMoveParameter && step.fKind != FlatStep::kCode &&
            step.fKind != FlatStep::kAddToVariable)
            continue;
        int32_t next = l + 1;
        while (next <= fCount) {
            const FlatStep& after = steps[next - 1];
            if (after.fKind == FlatStep::kNext)
                ++next;
            else if (after.fKind == FlatStep::kElse && after.fTarget > next)
                next = after.fTarget;
            else
                break;
        }
        step.fTarget = next;
    }
    if (const int32_t at = flat && !inLoops ? BaseCaseShapeLine(steps.get(), fCount) : 0; at > 0) {
        steps[at - 1].fKind = FlatStep::kIfBaseCase;
        if (at > 1)
            steps[0].fTarget = at;   // the lines before it do nothing
    }
    const FlatStep* mine = flat ? steps.get() : NoFlat();
    const FlatStep* expected = nullptr;
    if ((inLoops ? fLoops : fFlat).compare_exchange_strong(expected, mine, std::memory_order_acq_rel)) {
        if (flat)
            (void)steps.release();
        return mine;
    }
    return expected;   // another process published its program first
}

bool VMethodForm::RunsWhollyInPlace(const FlatStep* inSteps, int32_t inCount)
{
    if (inSteps == nullptr)
        return false;
    for (int32_t l = 0; l < inCount; ++l) {
        const uint8_t kind = inSteps[l].fKind;
        if (kind != FlatStep::kNext && kind != FlatStep::kElse && kind != FlatStep::kIfParameter &&
            kind != FlatStep::kMoveParameter && kind != FlatStep::kDeclareParameters)
            return false;
    }
    return true;
}

int32_t VMethodForm::BaseCaseShapeLine(const FlatStep* inSteps, int32_t inCount)
{
    int32_t at = 1;
    while (at <= inCount && inSteps[at - 1].fKind == FlatStep::kNext)
        ++at;
    if (inCount < at + 2)
        return 0;
    const FlatStep& test = inSteps[at - 1];
    const FlatStep& base = inSteps[at];
    if (test.fKind != FlatStep::kIfParameter || test.fTarget <= at + 1 || test.fTarget > inCount)
        return 0;
    if (base.fKind != FlatStep::kMoveParameter || base.fTarget <= inCount)
        return 0;
    const FlatStep& rest = inSteps[test.fTarget - 1];
    return rest.fKind == FlatStep::kCode && rest.fTarget > inCount ? at : 0;
}

const VLineCode* VMethodForm::Decode(int32_t inLine, calcrec** inTokens) const
{
    std::unique_ptr<VLineCode> code;
    switch (Kind(inLine)) {
        case variab:
        case localvar:
        case globglobvar:
        case parametre:
        case fonction:
            code = VLineCode::DecodeStatement(inTokens, CommandSites(inLine));
            break;
        case si:
        case tantque:
        case jusqua:
        case deuxpoint:
            code = VLineCode::DecodeCondition(inTokens, CommandSites(inLine));
            break;
        default:
            break;
    }
    const VLineCode* mine = code ? code.get() : NoCode();
    const VLineCode* expected = nullptr;
    if (fLines[inLine - 1].fCode.compare_exchange_strong(expected, mine, std::memory_order_acq_rel)) {
        (void)code.release();
        return mine;
    }
    return expected;   // another process published its code first
}

VMethodForm* VMethodForm::RetainFor(const V8ZTokens& inTokens)
{
    if (V8ZTokensForm* attached = inTokens.RetainForm())
        return static_cast<VMethodForm*>(attached);
    VMethodForm* form = Create(inTokens.GetLines(), inTokens.GetCount());
    if (form == nullptr)
        return nullptr;
    // Another process may have attached its own meanwhile: that one is used.
    V8ZTokensForm* attached = inTokens.AttachForm(form);
    form->Release();
    return static_cast<VMethodForm*>(attached);
}

// The scans below walk the lines after inFrom with a signed 16-bit depth,
// as the statement loop always did; only their results are kept.

int32_t VMethodForm::ScanIf(int32_t inFrom) const
{
    int16_t depth = 0;
    for (int32_t l = inFrom + 1; l <= fCount; ++l) {
        switch (Kind(l)) {
            case si:
            case caseof:
                ++depth;
                break;
            case sinon:
                if (depth == 0)
                    return l + 1;
                break;
            case finsi:
                if (depth == 0)
                    return l + 1;
                --depth;
                break;
            case endcase:
                if (depth > 0)
                    --depth;
                break;
            default:
                break;
        }
    }
    return 0;
}

int32_t VMethodForm::ScanElse(int32_t inFrom) const
{
    int16_t depth = 0;
    for (int32_t l = inFrom + 1; l <= fCount; ++l) {
        switch (Kind(l)) {
            case si:
            case caseof:
                ++depth;
                break;
            case finsi:
            case endcase:
                if (depth == 0)
                    return l + 1;
                --depth;
                break;
            default:
                break;
        }
    }
    return 0;
}

int32_t VMethodForm::ScanEnd(int32_t inFrom, uint8_t inOpen, uint8_t inClose, bool inOnEnd) const
{
    int16_t depth = 0;
    for (int32_t l = inFrom + 1; l <= fCount; ++l) {
        const uint8_t k = Kind(l);
        if (k == inOpen) {
            ++depth;
        } else if (k == inClose) {
            if (depth == 0)
                return inOnEnd ? l : l + 1;
            --depth;
        }
    }
    return 0;
}

// The scan of a Case of stops at each of its cases to let the loop evaluate
// it; from a case the scan goes on at depth 0, as from the Case of itself.
int32_t VMethodForm::ScanCaseStep(int32_t inFrom) const
{
    int16_t depth = 0;
    for (int32_t l = inFrom + 1; l <= fCount; ++l) {
        switch (Kind(l)) {
            case si:
            case caseof:
                ++depth;
                break;
            case sinon:
                if (depth == 0)
                    return l + 1;
                break;
            case finsi:
                if (depth > 0)
                    --depth;
                break;
            case deuxpoint:
                if (depth == 0)
                    return -l;
                break;
            case endcase:
                if (depth == 0)
                    return l + 1;
                --depth;
                break;
            default:
                break;
        }
    }
    return 0;
}

int32_t VMethodForm::NextCaseStep(int32_t inLine) const
{
    if (inLine < 1 || inLine > fCount)
        return ScanCaseStep(inLine);
    std::atomic<int32_t>& slot = fLines[inLine - 1].fCaseStep;
    int32_t t = slot.load(std::memory_order_relaxed);
    if (t == kUnknown) {
        t = ScanCaseStep(inLine);
        slot.store(t, std::memory_order_relaxed);
    }
    return t;
}
