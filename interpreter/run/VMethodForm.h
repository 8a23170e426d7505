// The executable form of a tokenized method, kept with its tokens: each
// line's first-token kind, the jump targets of If, Else, Case of and its
// cases, While, For and For each (found once, on first need, by the forward
// scans the loop used to make at every pass) and the decoded code of lines.
// Thread rule: shared by every process running the method; kinds are fixed
// at creation, each target is written once with relaxed atomics (every
// process computes the same value) and each line's code is published once.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/run/detail/VCellMoves.h"
#include "interpreter/run/VExpressionEvaluator.h"
#include "interpreter/run/detail/VLineCode.h"
#include "interpreter/run/VOperators.h"

struct VCommandSite;
#include "language/definition/VLegacyLanguage.h"
#include "language/tokens/V8ZTokens.h"
#include "values/Conversions.h"
#include "values/datasources/VDataSources.h"
#include "values/tokens/TokenFormat.h"

class VMethodForm final : public V8ZTokensForm {
public:
    // The form of a list of lines (read now: the lines must not change while
    // the form lives), or null when memory runs out.
    static VMethodForm* Create(calcrec**** inLines, int32_t inCount);
    // The form kept with the tokens, made and attached on first need;
    // retained for the caller, or null when memory runs out.
    static VMethodForm* RetainFor(const V8ZTokens& inTokens);
    ~VMethodForm() override;

    int32_t GetLineCount() const { return fCount; }
    // The kind of the first token of line n (comments included), the end of
    // line for a line outside the method or without tokens.
    uint8_t Kind(int32_t inLine) const
    {
        return inLine >= 1 && inLine <= fCount ? fLines[inLine - 1].fKind : uint8_t(plusrien);
    }

    // Where an If whose condition is not true goes on: after its Else or its
    // End if (0: no end, the method ends).
    int32_t IfFalseTarget(int32_t inLine) const { return Target(inLine, &VMethodForm::ScanIf); }
    // Where an Else reached at the end of its branch goes on: after the End
    // if (or End case) that closes it (0: none).
    int32_t ElseTarget(int32_t inLine) const { return Target(inLine, &VMethodForm::ScanElse); }
    // Where a case reached at the end of its branch goes on: after its End
    // case (0: none).
    int32_t CaseBranchEndTarget(int32_t inLine) const { return Target(inLine, &VMethodForm::ScanCaseBranchEnd); }
    // Where a While whose condition is not true goes on: after its End while.
    int32_t WhileFalseTarget(int32_t inLine) const { return Target(inLine, &VMethodForm::ScanWhileEnd); }
    // The End for of a For, the End for each of a For each (0: none).
    int32_t ForEndLine(int32_t inLine) const { return Target(inLine, &VMethodForm::ScanForEnd); }
    int32_t ForEachEndLine(int32_t inLine) const { return Target(inLine, &VMethodForm::ScanForEachEnd); }
    // The next step of the scan of a Case of from line n (the Case of or a
    // case of it whose condition was not true): the next case of the same
    // level as -line, or the line to go on at (after an Else or the End
    // case; 0 when there is none).
    int32_t NextCaseStep(int32_t inLine) const;

    // The decoded code of line n (inLine: that line's tokens), decoded on
    // first need: the statement of a line that starts with its target, the
    // condition of an If, While, Until or case; null when the line runs
    // through the evaluator.
    const VLineCode* Code(int32_t inLine, calcrec** inTokens) const
    {
        if (inLine < 1 || inLine > fCount)
            return nullptr;
        const VLineCode* code = fLines[inLine - 1].fCode.load(std::memory_order_acquire);
        if (code == nullptr)
            code = Decode(inLine, inTokens);
        return code == NoCode() ? nullptr : code;
    }

    // Kind and Code for the line loop, which keeps n within 1 and the count:
    // without the check of the bounds.
    uint8_t KindInRange(int32_t inLine) const { return fLines[inLine - 1].fKind; }
    const VLineCode* CodeInRange(int32_t inLine, calcrec** inTokens) const
    {
        const VLineCode* code = fLines[inLine - 1].fCode.load(std::memory_order_acquire);
        if (code == nullptr) [[unlikely]]
            code = Decode(inLine, inTokens);
        return code == NoCode() ? nullptr : code;
    }

    // The lines as one flat program, for a method made only of statements
    // and If/Else/End if (no loop, case, Use or SQL block): one step a
    // line, with its decoded code and its jump target found once, so that
    // the loop runs each line without looking at its kind again. Made on
    // first need from inLines (the lines the form was made of); null for a
    // method of another shape, or when memory runs out.
    // The parameters of a call about to run in a frame of its own: its
    // cells ($0 first, then fCount arguments; never null), read as
    // calcblock::GetParameter reads a block's without loading the block's
    // fields back from memory. (fCount is never negative: one compare
    // bounds the number on both sides.)
    struct FrameParameters {
        champvar_template<256>* fCells;
        uint32_t fCount;
        champvar_template<256>* GetParameter(int32_t inNumber) const
        {
            return uint32_t(inNumber) <= fCount ? fCells + inNumber : nullptr;
        }
    };
    // FrameParameters of a run that declares cells only as DeclareFrame
    // declares them (a declaration it does not take stops the lines run in
    // place there).
    struct FrameMaskParameters : FrameParameters {};
    struct FlatStep {
        enum Kind : uint8_t {
            kNext,        // an empty line, a comment, an End if
            kCode,        // a statement with its decoded code
            kStatement,   // a statement the evaluator runs
            kIf,          // an If with its decoded condition
            kIfTokens,    // an If whose condition the evaluator computes
            kElse,
            // An If with its decoded condition that compares a parameter
            // with a real constant (fTest): the loop computes it in place
            // while the parameter holds a real.
            kIfParameter,
            // A statement with its decoded code that assigns a parameter to
            // another (fMoveTo := fTest.fParameter), as it is or with the
            // operation fMoveOperation by fTest.fConstant (GetParameterMove):
            // the loop computes a real in place.
            kMoveParameter,
            // A declaration of parameters as longints, reals or booleans
            // (fDeclared, GetParameterDeclaration): the loop redefines
            // their cells in place while they hold scalars and the
            // command's handler is there, as the command would.
            kDeclareParameters,
            // A statement with its decoded code that adds a real constant
            // to a variable of the process or the method or takes one from
            // it (fVariableScope, fVariableNameID, fMoveOperation and
            // fTest.fConstant, GetVariableAddition): the loop computes a
            // real or a declared longint where it lies.
            kAddToVariable,
            // Only in the program of loops (LoopProgram): an End for, and
            // any other keyword line, run as the line loop runs it by its
            // kind.
            kEndFor,
            kKeyword,
            // Also only there: a While with its decoded condition (fTarget:
            // the line after its End while), its End while (fTarget: the
            // While line, fCode the While's condition) and an Until with its
            // decoded condition. The loop tests the condition of numbers at
            // the End while and goes straight back into the loop's first
            // line, the While's record kept for the next turn.
            kWhile,
            kEndWhile,
            kUntil,
            // An End while whose While's condition is one command call
            // (VLineCode::IsCommandCondition): the loop calls it at the End
            // while, on the While line, and goes back into the loop's first
            // line while it holds.
            kEndWhileCommand,
            // A statement with its decoded code that reads an element into
            // a variable (VLineCode::IsElementIntoVariable): the loop runs
            // it through VLineCode::RunElementStatement.
            kElementIntoVariable,
            // Only as the first step of a flat program, or the first after
            // the empty lines and comments it starts with: a kIfParameter
            // whose next line is a kMoveParameter that ends the method (the
            // base case, "$0:=$1") and whose line after its Else (fTarget) a
            // kCode that ends it too ("$0:=fib($1-1)+fib($1-2)"; BaseCaseShapeLine).
            // The line loop and RunInPlace run it as a kIfParameter; a call
            // decides the whole method at it (RunSiteMethod; BaseCaseLine).
            kIfBaseCase
        };
        uint8_t fKind = kNext;
        uint8_t fMoveOperation = VLineCode::kMoveAsIs;
        int16_t fMoveTo = 0;
        // kIf, kIfTokens, kIfParameter: the line after the Else or End if;
        // the first step, a kNext, of a program whose kIfBaseCase comes after
        // empty lines and comments: that step's line (BaseCaseLine);
        // kElse: the line after the End if; kWhile, kEndWhile: as above;
        // kMoveParameter: the line
        // RunInPlace goes on at after it (the next one past the empty lines,
        // End if and forward Else lines after it); kCode, kAddToVariable:
        // that line too (past the count: the method's last line that does
        // something).
        int32_t fTarget = 0;
        const VLineCode* fCode = nullptr;
        VLineCode::ParameterTest fTest;
        // kWhile, kEndWhile, kUntil: their condition's two operands when it
        // compares them (fLeft.fWhere kNone: not of that shape).
        VLineCode::OperandsTest fOperands;
        uint8_t fVariableScope = 0;
        // kMoveParameter, kAddToVariable: whether fTest.fConstant is a whole
        // number in the longint range, and that number (fWholeConstantValue,
        // below; WholeStep). (Both in room the fields around leave free.)
        bool fWholeConstant = false;
        // kDeclareParameters: the kind of fDeclaredEmptyPayload (below).
        uint8_t fDeclaredEmptyKind = 0;
        // kDeclareParameters: the parameters it names as bits (bit n: $n)
        // when it names only $0 to $3, the cells of a call's frame
        // (DeclareFrame); 0 when it names another.
        uint8_t fDeclaredFrame = 0;
        uint32_t fVariableNameID = 0;
        // kDeclareParameters: the command, the kind it declares and the
        // parameters it names.
        static constexpr uint8_t kMaxDeclared = 8;
        int16_t fDeclaredCommand = 0;
        uint8_t fDeclaredKind = 0;
        uint8_t fDeclaredCount = 0;
        int32_t fWholeConstantValue = 0;
        // The command's handler as the command themes add it: a language
        // that runs another one for it (none, or one of its stand-ins)
        // runs the command.
        ovak::V8ZCommandHandler fDeclaredHandler = nullptr;
        int16_t fDeclared[kMaxDeclared] = {};
        // The generation of the last language found to run fDeclaredHandler
        // for the command (0: none yet). A language's generation changes
        // with its jump tables and no two languages share one, so a language
        // of that generation runs it still: its table is not read again.
        // (Written by whichever process checked it, every one writing a
        // generation it checked.)
        mutable std::atomic<uint64_t> fDeclaredGeneration{0};
        // An undefined cell so redefined (the kind's empty value, typed):
        // its kind (fDeclaredEmptyKind) and payload, made once with the step.
        uint64_t fDeclaredEmptyPayload = 0;

        // kDeclareParameters run on the parameters of inBlock (a calcblock,
        // or FrameParameters) under the language of inRoot: each parameter
        // the call received redefined as the command redefines it (a
        // parameter it did not receive has nothing to redefine). False when
        // a cell holds another kind than a scalar or the language runs
        // another handler than fDeclaredHandler for the command (the line then
        // runs as a command, which declares each cell again as it
        // would). Raises nothing. Inline: a call of a callee that declares
        // its parameters pays no function call for the declaration.
        template <class Parameters>
        [[gnu::always_inline]] bool DeclareInPlace(const Parameters& inBlock, const VDBLanguageRoot* inRoot) const
        {
            // (The cells of a call's frame: nearly always only $0 and the
            // arguments passed, of the declared kind or $0 undefined.)
            if constexpr (std::is_same_v<Parameters, FrameMaskParameters>) {
                return DeclareFrame(inBlock.fCells, int32_t(inBlock.fCount), inRoot);
            } else if constexpr (std::is_same_v<Parameters, FrameParameters>) {
                if (DeclareFrame(inBlock.fCells, int32_t(inBlock.fCount), inRoot)) [[likely]]
                    return true;
            }
            if (!RunsDeclaredHandler(inRoot)) [[unlikely]]
                return false;
            // (A cell of another kind stops the declaration half done: the
            // command then declares every one, those done again as they are.)
            // (The declared kinds and the undefined cell are scalars: the
            // cells of those kinds need no look at the table of kinds.)
            for (uint8_t i = 0; i < fDeclaredCount; ++i) {
                champvar_template<256>* cell = inBlock.GetParameter(fDeclared[i]);
                if (cell == nullptr)
                    continue;
                const uint8_t kind = cell->fKind;
                if (kind == fDeclaredKind) [[likely]] {
                    cell->fSpare = 1;
                } else if (kind == CV_Undefined) {
                    // Field by field, as cells are written (cell_CopyScalar).
                    cell->fKind = fDeclaredEmptyKind;
                    cell->fSpare = 1;
                    std::memcpy(cell->fPayload, &fDeclaredEmptyPayload, sizeof fDeclaredEmptyPayload);
                } else if (!interp_cells::cell_IsScalar(kind)) [[unlikely]] {
                    return false;
                } else {
                    (void)RedefineParameterCell(*cell, fDeclaredKind, 0);
                }
            }
            return true;
        }

        // Whether the language of inRoot runs fDeclaredHandler for the
        // command (its table read once per generation, fDeclaredGeneration).
        [[gnu::always_inline]] bool RunsDeclaredHandler(const VDBLanguageRoot* inRoot) const
        {
            const ovak::VLegacyLanguage* language = inRoot != nullptr ? inRoot->GetLanguage() : nullptr;
            if (language == nullptr) [[unlikely]]
                return false;
            if (const uint64_t generation = language->GetGeneration();
                fDeclaredGeneration.load(std::memory_order_relaxed) != generation) [[unlikely]] {
                if (language->GetCooperativeHandler(fDeclaredCommand) != fDeclaredHandler)
                    return false;
                fDeclaredGeneration.store(generation, std::memory_order_relaxed);
            }
            return true;
        }

        // kDeclareParameters on the inCount + 1 cells of a call's frame
        // (inCells: $0 and the arguments) when it names only cells of the
        // frame (fDeclaredFrame) and each one holds the declared kind
        // already or nothing (the kind's empty value, typed, as the line
        // makes it): the cells left as DeclareInPlace leaves them. False for
        // a parameter not passed, a cell of another kind or another handler
        // (the line then runs, which declares each cell again as it would).
        // The step's fields are read before any cell is written: a cell's
        // byte could alias them.
        [[gnu::always_inline]] bool DeclareFrame(champvar_template<256>* inCells, int32_t inCount,
                                                 const VDBLanguageRoot* inRoot) const
        {
            const uint32_t frame = fDeclaredFrame;
            // (With three arguments or more, $0 to $3 are all in the frame;
            // the shift is taken only below, where it is defined.)
            if (frame == 0 || (inCount < 3 && (frame >> inCount) > 1) || !RunsDeclaredHandler(inRoot)) [[unlikely]]
                return false;
            const uint8_t declared = fDeclaredKind;
            const uint8_t emptyKind = fDeclaredEmptyKind;
            const uint64_t emptyPayload = fDeclaredEmptyPayload;
            const auto declare = [&](champvar_template<256>& ioCell) {
                const uint8_t kind = ioCell.fKind;
                if (kind == declared) [[likely]] {
                    ioCell.fSpare = 1;
                } else if (kind == CV_Undefined) {
                    // Field by field, as cells are written (cell_CopyScalar).
                    ioCell.fKind = emptyKind;
                    ioCell.fSpare = 1;
                    std::memcpy(ioCell.fPayload, &emptyPayload, sizeof emptyPayload);
                } else {
                    return false;
                }
                return true;
            };
            // (Each cell by its bit, those past inCount tested zero above.)
            return ((frame & 1u) == 0 || declare(inCells[0])) && ((frame & 2u) == 0 || declare(inCells[1])) &&
                   ((frame & 4u) == 0 || declare(inCells[2])) && ((frame & 8u) == 0 || declare(inCells[3]));
        }

        // kMoveParameter computed where the parameters of inBlock lie (a
        // calcblock, or FrameParameters), as the decoded statement computes
        // it: a real source, or a longint one (a declared parameter) made a
        // real by the operation with the real constant or moved as it is,
        // into a target that is not typed (which takes the result's kind)
        // or a typed longint or real (the result converted as a typed
        // target converts it); false, with nothing done, for any other
        // value or target, which the statement must assign. Raises nothing.
        template <class Parameters>
        [[gnu::always_inline]] bool MoveInPlace(const Parameters& inBlock) const
        {
            const champvar_template<256>* from = inBlock.GetParameter(fTest.fParameter);
            champvar_template<256>* to = inBlock.GetParameter(fMoveTo);
            if (from == nullptr || to == nullptr || !interp_cells::cell_IsScalar(to->fKind)) [[unlikely]]
                return false;
            double value;
            if (from->fKind == CV_Real) [[likely]] {
                value = cv_Get<double>(*from, kCVOffPayload);
            } else if (from->fKind == CV_Long) {
                const int32_t whole = cv_Get<int32_t>(*from, kCVOffPayload);
                if (fMoveOperation == VLineCode::kMoveAsIs) {
                    // A longint stays one, but in a typed real.
                    if (to->fKind == CV_Real && IsTypedParameterCell(*to, fMoveTo)) {
                        cv_Set(*to, kCVOffPayload, double(whole));
                        return true;
                    }
                    if (to->fKind != CV_Long && IsTypedParameterCell(*to, fMoveTo))
                        return false;
                    StoreLongint(*to, whole);
                    return true;
                }
                int32_t result;
                if (to->fKind == CV_Long && IsTypedParameterCell(*to, fMoveTo) && WholeStep(whole, result)) [[likely]] {
                    StoreLongint(*to, result);
                    return true;
                }
                value = double(whole);
            } else {
                return false;
            }
            value = MovedReal(value);
            if (to->fKind == CV_Real || !IsTypedParameterCell(*to, fMoveTo)) [[likely]] {
                to->fKind = CV_Real;
                cv_Set(*to, kCVOffPayload, value);
                return true;
            }
            if (to->fKind != CV_Long)
                return false;
            // A typed longint: the real rounded as it is stored there.
            StoreLongint(*to, Num2LongintInline(value));
            return true;
        }
        // kMoveParameter's real result from a real source. (Compares in the
        // order of their frequency: a base case's move as it is, then an
        // addition; a switch here is a jump table, dearer than either.)
        [[gnu::always_inline]] double MovedReal(double inValue) const
        {
            const uint8_t operation = fMoveOperation;
            if (operation == VLineCode::kMoveAsIs) [[likely]]
                return inValue;
            if (operation == VLineCode::kMoveAdd) [[likely]]
                return inValue + fTest.fConstant;
            if (operation == VLineCode::kMoveSubtract)
                return inValue - fTest.fConstant;
            if (operation == VLineCode::kMoveMultiply)
                return inValue * fTest.fConstant;
            return inValue;
        }
        // A longint and the step's real constant combined by fMoveOperation
        // (kMoveAdd, kMoveSubtract, kMoveMultiply) for a longint target: with a whole
        // constant in the longint range and a result that does not overflow,
        // the real result is that whole number exactly, which rounding gives
        // back; it is computed in integers then, off the conversions to and
        // from reals. False for any other constant, operation or result,
        // which the reals compute.
        // (The constant's whole value is found once, with the step:
        // fWholeConstant and fWholeConstantValue, WholeConstant.)
        [[gnu::always_inline]] bool WholeStep(int32_t inWhole, int32_t& outResult) const
        {
            if (!fWholeConstant)
                return false;
            const int32_t constant = fWholeConstantValue;
            // (Compares in the order of their frequency, not a table.)
            if (fMoveOperation == VLineCode::kMoveAdd) [[likely]]
                return !__builtin_add_overflow(inWhole, constant, &outResult);
            if (fMoveOperation == VLineCode::kMoveSubtract)
                return !__builtin_sub_overflow(inWhole, constant, &outResult);
            if (fMoveOperation == VLineCode::kMoveMultiply)
                return !__builtin_mul_overflow(inWhole, constant, &outResult);
            return false;
        }
        // Whether inConstant is a whole number in the longint range, given
        // in outValue then.
        static bool WholeConstant(double inConstant, int32_t& outValue)
        {
            if (!(inConstant >= -2147483648.0 && inConstant <= 2147483647.0))
                return false;
            outValue = int32_t(inConstant);
            return double(outValue) == inConstant;
        }
        // A longint into a cell, the rest of its payload cleared.
        static void StoreLongint(champvar_template<256>& ioCell, int32_t inValue)
        {
            ioCell.fKind = CV_Long;
            interp_cells::cell_SetLongintPayload(ioCell, inValue);
        }
        // kIfParameter at line inLine computed on the parameters of inBlock
        // while its parameter holds a real: the line the If goes on at (the
        // next one when the condition holds, else fTarget), the tolerance
        // read then (inTolerance()); 0, with nothing done, for another
        // value. Raises nothing.
        template <class Parameters, class Tolerance>
        [[gnu::always_inline]] int32_t TestInPlace(const Parameters& inBlock, int32_t inLine,
                                                   const Tolerance& inTolerance) const
        {
            const champvar_template<256>* cell = inBlock.GetParameter(fTest.fParameter);
            if (cell == nullptr || cell->fKind != CV_Real) [[unlikely]]
                return 0;
            return TestReal(cv_Get<double>(*cell, kCVOffPayload), inLine, inTolerance);
        }
        // kIfParameter at line inLine for its parameter holding the real
        // inValue: the line the If goes on at.
        template <class Tolerance>
        [[gnu::always_inline]] int32_t TestReal(double inValue, int32_t inLine, const Tolerance& inTolerance) const
        {
            if (fTest.fNegate)
                inValue = -inValue;
            const int sign = VLineCode::RealSign(inValue, fTest.fConstant, inTolerance());
            return fTest.fAnswers[sign + 1] != 0 ? inLine + 1 : fTarget;
        }
    };
    // (A step of 128 bytes, found by a shift: the line loops index the
    // steps at every line, and a step never spans more cache lines than it
    // must. A new field goes into room the others leave free.)
    static_assert(sizeof(FlatStep) == 128);
    // The first steps of the flat program inSteps of inCount lines computed
    // in place on the parameters of inBlock while each one can be (an empty
    // line or End if, an Else, an If of a parameter, a parameter moved and
    // parameters declared, as TestInPlace, MoveInPlace and DeclareInPlace
    // take them): the line the run goes on
    // at, or inCount + 1 when they took it to its end. They raise nothing,
    // run no code and make no variable, so that a call whose lines all go
    // this way needs no frame of its own. (A flat program only jumps
    // forward; a jump that would not is left to the run.)
    template <class Parameters>
    [[gnu::always_inline]] static int32_t RunInPlace(const FlatStep* inSteps, int32_t inCount,
                                                     const Parameters& inBlock, const VDBLanguageRoot* inRoot)
    {
        // (The first line tested once, before the loop: the loop goes on
        // while the line is one of the method's.)
        if (inCount == 0)
            return 1;
        int32_t line = 1;
        do {
            const FlatStep& step = inSteps[line - 1];
            // The lines a callee starts with, nearly always: its parameters
            // declared, then a parameter moved (one compare each, before
            // the table of the other kinds).
            if (step.fKind == FlatStep::kDeclareParameters) [[likely]] {
                if (!step.DeclareInPlace(inBlock, inRoot))
                    return line;
                ++line;
                continue;
            }
            if (step.fKind == FlatStep::kMoveParameter) {
                if (!step.MoveInPlace(inBlock))
                    return line;
                line = step.fTarget;
                continue;
            }
            switch (step.fKind) {
                case FlatStep::kNext:
                    ++line;
                    break;
                case FlatStep::kElse:
                    if (step.fTarget <= line) [[unlikely]]
                        return line;
                    line = step.fTarget;
                    break;
                case FlatStep::kIfParameter:
                case FlatStep::kIfBaseCase: {
                    const int32_t next = step.TestInPlace(inBlock, line, [inRoot] {
                        return inRoot != nullptr ? inRoot->GetEpsilon() : kDefaultRealTolerance;
                    });
                    if (next <= line) [[unlikely]]
                        return line;
                    line = next;
                    break;
                }
                default:
                    return line;
            }
        } while (uint32_t(line - 1) < uint32_t(inCount));
        return inCount + 1;
    }
    // The line of the kIfBaseCase of the flat program inSteps: 1, the line
    // its leading empty lines and comments lead to, or 0 for a program
    // without one. (A comment costs a call nothing.)
    [[gnu::always_inline]] static int32_t BaseCaseLine(const FlatStep* inSteps)
    {
        if (inSteps[0].fKind == FlatStep::kIfBaseCase) [[likely]]
            return 1;
        return inSteps[0].fKind == FlatStep::kNext ? inSteps[0].fTarget : 0;
    }
    // Whether every step of the flat program inSteps of inCount lines is of
    // a kind RunInPlace takes (no statement of its own code, no base case
    // decided at its If): a call of it runs wholly in place whenever its
    // parameters hold what those steps take. False for no program. (Out of
    // line: asked only when a caller's slot takes a form.)
    [[gnu::noinline]] static bool RunsWhollyInPlace(const FlatStep* inSteps, int32_t inCount);
    const FlatStep* FlatProgram(calcrec**** inLines) const
    {
        const FlatStep* flat = fFlat.load(std::memory_order_acquire);
        if (flat == nullptr) [[unlikely]]
            flat = MakeProgram(inLines, false);
        return flat == NoFlat() ? nullptr : flat;
    }
    // The same steps for a method of any shape, for the loop that keeps a
    // stack of loops: End for as kEndFor, the other keywords of loops,
    // cases, Use and SQL blocks as kKeyword. Null when memory runs out.
    const FlatStep* LoopProgram(calcrec**** inLines) const
    {
        const FlatStep* loops = fLoops.load(std::memory_order_acquire);
        if (loops == nullptr) [[unlikely]]
            loops = MakeProgram(inLines, true);
        return loops == NoFlat() ? nullptr : loops;
    }

    // Where the evaluator keeps the shape it finds once for a statement
    // line that runs through it (calculLink::Execute); null outside the
    // method.
    std::atomic<uint8_t>* StatementShape(int32_t inLine) const
    {
        return inLine >= 1 && inLine <= fCount ? &fLines[inLine - 1].fShape : nullptr;
    }

    // Where the evaluator keeps what it bound for the command calls of line
    // n (calculLink::UseCommandSites); null outside the method.
    std::atomic<VCommandSite*>* CommandSites(int32_t inLine) const
    {
        return inLine >= 1 && inLine <= fCount ? &fLines[inLine - 1].fSites : nullptr;
    }

private:
    struct Line {
        uint8_t fKind = plusrien;
        mutable std::atomic<int32_t> fTarget{kUnknown};
        mutable std::atomic<int32_t> fCaseStep{kUnknown};
        mutable std::atomic<const VLineCode*> fCode{nullptr};
        mutable std::atomic<uint8_t> fShape{0};
        mutable std::atomic<VCommandSite*> fSites{nullptr};
    };
    // The mark of a line that has no decoded code (never dereferenced).
    static const VLineCode* NoCode() { return reinterpret_cast<const VLineCode*>(&sNoCode); }
    static const char sNoCode;
    const VLineCode* Decode(int32_t inLine, calcrec** inTokens) const;
    // The mark of a method that has no flat program (never dereferenced).
    static const FlatStep* NoFlat() { return reinterpret_cast<const FlatStep*>(&sNoCode); }
    // The flat program (inLoops false: null for a method with another
    // keyword than If and Else) or the program of loops, published once.
    const FlatStep* MakeProgram(calcrec**** inLines, bool inLoops) const;
    // The line of the step of the flat program inSteps of inCount lines
    // that has the shape of kIfBaseCase (a kIfParameter so far), the first
    // after the empty lines and comments it starts with; 0 for none.
    static int32_t BaseCaseShapeLine(const FlatStep* inSteps, int32_t inCount);
    static constexpr int32_t kUnknown = INT32_MIN;
    using Scan = int32_t (VMethodForm::*)(int32_t) const;

    VMethodForm(int32_t inCount, std::unique_ptr<Line[]> inLines) : fCount(inCount), fLines(std::move(inLines)) {}

    int32_t Target(int32_t inLine, Scan inScan) const
    {
        if (inLine < 1 || inLine > fCount)
            return (this->*inScan)(inLine);
        std::atomic<int32_t>& slot = fLines[inLine - 1].fTarget;
        int32_t t = slot.load(std::memory_order_relaxed);
        if (t == kUnknown) {
            t = (this->*inScan)(inLine);
            slot.store(t, std::memory_order_relaxed);
        }
        return t;
    }
    int32_t ScanIf(int32_t inFrom) const;
    int32_t ScanElse(int32_t inFrom) const;
    int32_t ScanEnd(int32_t inFrom, uint8_t inOpen, uint8_t inClose, bool inOnEnd) const;
    int32_t ScanCaseBranchEnd(int32_t inFrom) const { return ScanEnd(inFrom, caseof, endcase, false); }
    int32_t ScanWhileEnd(int32_t inFrom) const { return ScanEnd(inFrom, tantque, fintant, false); }
    int32_t ScanForEnd(int32_t inFrom) const { return ScanEnd(inFrom, pour, finpour, true); }
    int32_t ScanForEachEnd(int32_t inFrom) const { return ScanEnd(inFrom, tokenForEach, tokenEndForEach, true); }
    int32_t ScanCaseStep(int32_t inFrom) const;

    int32_t fCount;
    std::unique_ptr<Line[]> fLines;
    mutable std::atomic<const FlatStep*> fFlat{nullptr};
    mutable std::atomic<const FlatStep*> fLoops{nullptr};
};
