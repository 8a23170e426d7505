// The runs of decoded lines: expressions computed on plain numbers and
// reals or step by step on cells, calls of project methods (in the
// caller's frame or their own) and of commands, and the statements and
// conditions of the common shapes (VLineCodeDecode.cpp makes the code,
// VLineCodeMembers.cpp runs its members). Commands bind their arguments
// through the evaluator's own binder. The runs raise the evaluator's
// errors at the same points.
#include "interpreter/run/detail/VLineCode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "interpreter/run/detail/VCellMoves.h"
#include "interpreter/run/detail/VContextCalls.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/run/VExpressionEvaluator.h"
#include "interpreter/run/detail/VInterpreterLink.h"
#include "interpreter/run/detail/VLineCodeHelpers.h"
#include "values/context/VLanguageErrors.h"
#include "interpreter/run/VOperators.h"
#include "language/parser/V8ZObjectPrimitives.h"
#include "platform/core/VDefended.h"
#include "platform/core/VHotCode.h"
#include "values/datasources/VDataSources.h"
#include "platform/core/VJSONValue.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/detail/CellSlots.h"
#include "values/tokens/TokenFormat.h"

namespace {

using namespace interp_cells;
using namespace interp_lines;

using Cell = champvar_template<256>;

static_assert(kCVOffPayload + sizeof(ovak::VInlineString) <= kStartKindBytes &&
                  kCVOffBlobHandle + sizeof(char**) <= kStartKindBytes,
              "the values of the kinds moved as a start lie within their first bytes");

// An object or collection as the whole value of an expression (a container
// read for its members, a value passed on), into outValue (undefined): one
// reference more, the copy that the steps' start would make; false, with
// nothing done, for another kind. Kept out of the scalar path.
[[gnu::noinline]] bool lc_TakeContainer(const Cell* inCell, Cell* outValue)
{
    if ((inCell->fKind != CV_Object && inCell->fKind != CV_Collection) || !lc_Copy(inCell, outValue))
        return false;
    outValue->fSpare = 0;
    return true;
}

// do_oper, with the operand kinds of nearly every line taken first: the
// first operand of an expression, reals and longints (the comparison
// tolerance read from the root without a look-up of the context).
inline int lc_Operate(Cell* inLeft, Cell* inRight, uint8_t inOperator, Cell* outResult, bool inNegate,
                      VDBLanguageContext_interpreted* ioContext)
{
    if (!inNegate) {
        const uint8_t lk = inLeft->fKind, rk = inRight->fKind;
        if (lk == CV_Undefined && inOperator == stmultiplie) {
            switch (rk) {
                case CV_Real:
                case CV_Long:
                case CV_Long8:
                case CV_Bool:
                case CV_Word:
                case CV_Time:
                case CV_Date:
                    std::memcpy(outResult, inRight, 16);
                    outResult->fSpare = 0;
                    return 0;
                default:
                    break;
            }
        } else if (lk == CV_Real && rk == CV_Real &&
                   (inOperator == stplus || inOperator == stmoins || inOperator == stmultiplie ||
                    inOperator == stdivise || inOperator == stmodulo)) {
            const double l = cv_Get<double>(*inLeft, kCVOffPayload), r = cv_Get<double>(*inRight, kCVOffPayload);
            double v;
            if (inOperator == stmodulo) {
                // The operands rounded to longints, as the operator does.
                const int32_t a = Num2Longint(l), b = Num2Longint(r);
                v = b == 0 ? 0.0 : double(int64_t(a) % int64_t(b));
            } else {
                v = inOperator == stplus        ? l + r
                    : inOperator == stmoins     ? l - r
                    : inOperator == stmultiplie ? l * r
                                                : l / r;
            }
            outResult->fKind = CV_Real;
            outResult->fSpare = 0;
            cv_Set(*outResult, kCVOffPayload, v);
            return 0;
        }
        if ((lk == CV_Real || lk == CV_Long) && (rk == CV_Real || rk == CV_Long)) {
            const VDBLanguageRoot* root = ioContext->GetRoot();
            const int done = do_oper_numbers(inLeft, inRight, inOperator, outResult,
                                             root != nullptr ? root->GetEpsilon() : kDefaultRealTolerance);
            if (done >= 0)
                return done;
        }
    }
    return do_oper(inLeft, inRight, inOperator, outResult, inNegate ? 1 : 0, ioContext);
}

// An operator's error, its words naming the kinds it met and the variable
// (inName, a name of the line's tokens, of scope inScope) read undefined.
[[gnu::noinline]] void lc_RaiseOperator(VDBLanguageContext_interpreted* ioContext, int inNumber, uint8_t inLeftKind,
                                        uint8_t inRightKind, const unsigned char* inName, uint8_t inScope = 0)
{
    RaiseOperatorErrorFor(ioContext, inNumber, inLeftKind, inRightKind, inName, inScope);
    (void)ioContext->CheckErrorStack();
}

}   // namespace

namespace {

// The operators of numbers computed apart, through do_oper_numbers (kept
// out of line: its cells stay off the stack of the common path).
[[gnu::noinline]] bool lc_OperateNumbers(uint8_t inOperator, uint8_t inKind, int32_t inLong, double inReal,
                                         uint8_t& ioKind, int32_t& ioLong, double& ioReal)
{
    Cell left, right, result;
    lc_NumberCell(ioKind, ioLong, ioReal, left);
    lc_NumberCell(inKind, inLong, inReal, right);
    return do_oper_numbers(&left, &right, inOperator, &result, kDefaultRealTolerance) == 0 &&
           lc_ReadNumber(result, ioKind, ioLong, ioReal);
}

inline int lc_Sign(double l, double r, double eps) { return VLineCode::RealSign(l, r, eps); }

// The comparison of two longints held as reals (exact: no tolerance).
inline int32_t lc_ComparedLongs(double inLeft, double inRight, uint8_t inOperator)
{
    const int32_t l = int32_t(inLeft), r = int32_t(inRight);
    return lc_Compared(l < r ? -1 : l > r ? 1 : 0, inOperator);
}

}   // namespace

// The operators are those of do_oper_numbers, with the same results: the
// common ones computed here, the others through it.
bool VLineCode::EvaluateNumbers(cctLink& ioLink, uint32_t inExpression, double& ioTolerance, Number& outValue) const
{
    const Expression& e = fExpressions[inExpression];
    // The values pending, as the evaluator holds them while it reads
    // groups: top is the value the next operator combines with. Cell 0 is
    // never written: the empty stack's top points at it (a pointer before
    // the array would be undefined), the values go from 1.
    Number stack[kMaxNumberDepth + 1];
    Number* top = stack;
    const NumberOp* op = fNumberOps.data() + e.fProgram;
    const NumberOp* const end = op + e.fProgramCount;
    for (; op != end; ++op) {
        Number r{};
        switch (op->fCode) {
            case NumberOp::kVariable: {
                V8ZVariables::Entry* entry =
                    ioLink.fContext->FindVariableByID(op->fScope, op->fNameID, Name(op->fName), false);
                if (entry == nullptr || !lc_ReadNumber(entry->fValue, r.fKind, r.fLong, r.fReal))
                    return false;
                break;
            }
            case NumberOp::kParameter: {
                const Cell* cell = ioLink.fBlock != nullptr ? ioLink.fBlock->GetParameter(op->fParameter) : nullptr;
                if (cell == nullptr || !lc_ReadNumber(*cell, r.fKind, r.fLong, r.fReal))
                    return false;
                break;
            }
            case NumberOp::kConstant:
                r = op->fConstant;
                break;
            case NumberOp::kGroupEnd:
                r = *top--;
                if (r.fKind == CV_Bool)
                    return false;   // a comparison's result operated on: the full run raises what it must
                break;
            case NumberOp::kElement: {
                // Anything but a longint or whole real index within the
                // array of a Longint or Real array: the full run reads it
                // (and raises what it must). The index calls nothing, so
                // reading it again there gives the same value.
                V8ZVariables::Entry* entry =
                    ioLink.fContext->FindVariableByID(op->fScope, op->fNameID, Name(op->fName), false);
                if (entry == nullptr || !IsArrayKind(entry->fValue.fKind))
                    return false;
                Number index;
                if (!TryNumbers(ioLink, op->fIndex, ioTolerance, index))
                    return false;
                int32_t at;
                if (index.fKind == CV_Long)
                    at = index.fLong;
                else if (index.fKind == CV_Real && index.fReal >= 0.0 && index.fReal <= 2147483647.0 &&
                         double(int32_t(index.fReal)) == index.fReal)
                    at = int32_t(index.fReal);
                else
                    return false;
                Cell element;
                if (at < 0 || GetArrayNumberElem(entry->fValue, at, element) != kCV_OK ||
                    !lc_ReadNumber(element, r.fKind, r.fLong, r.fReal))
                    return false;
                break;
            }
        }
        if (op->fNegate) {
            r.fReal = -r.fReal;
            r.fLong = int32_t(0u - uint32_t(r.fLong));
        }
        if (!op->fApply) {
            *++top = r;   // the start of an expression: the operand itself
            continue;
        }
        Number& acc = *top;
        if (acc.fKind == CV_Bool)
            return false;   // a comparison's result operated on: the full run raises what it must
        const bool longs = acc.fKind == CV_Long && r.fKind == CV_Long;
        const uint8_t o = op->fOperator;
        switch (op->fFamily) {
            case NumberOp::kAddSubtractMultiply:
                if (longs) {
                    const uint32_t ul = uint32_t(acc.fLong), ur = uint32_t(r.fLong);
                    acc.fLong = int32_t(o == stplus ? ul + ur : o == stmoins ? ul - ur : ul * ur);
                } else {
                    const double l = acc.fKind == CV_Real ? acc.fReal : double(acc.fLong);
                    const double rr = r.fKind == CV_Real ? r.fReal : double(r.fLong);
                    acc.fKind = CV_Real;
                    acc.fReal = o == stplus ? l + rr : o == stmoins ? l - rr : l * rr;
                }
                continue;
            case NumberOp::kDivide:
                // Two longints too: their quotient is a real.
                acc.fReal = (acc.fKind == CV_Real ? acc.fReal : double(acc.fLong)) /
                            (r.fKind == CV_Real ? r.fReal : double(r.fLong));
                acc.fKind = CV_Real;
                continue;
            case NumberOp::kModulo: {
                if (longs) {
                    // Two longints: a longint, of the dividend's sign (the
                    // smallest by -1 computed in 64 bits), 0 for a divisor
                    // of 0.
                    acc.fLong = r.fLong == 0 ? 0 : int32_t(int64_t(acc.fLong) % int64_t(r.fLong));
                    continue;
                }
                // The operands rounded to longints, the result a real.
                const int32_t a = acc.fKind == CV_Real ? lc_Longint(acc.fReal) : acc.fLong;
                const int32_t b = r.fKind == CV_Real ? lc_Longint(r.fReal) : r.fLong;
                acc.fKind = CV_Real;
                acc.fReal = b == 0 ? 0.0 : double(int64_t(a) % int64_t(b));
                continue;
            }
            case NumberOp::kCompare:
                if (longs) {
                    acc.fLong = lc_Compared(acc.fLong < r.fLong ? -1 : acc.fLong > r.fLong ? 1 : 0, o);
                } else {
                    if (ioTolerance < 0) {
                        const VDBLanguageRoot* root = ioLink.fContext->GetRoot();
                        ioTolerance = root != nullptr ? root->GetEpsilon() : kDefaultRealTolerance;
                    }
                    acc.fLong = lc_Compared(lc_Sign(acc.fKind == CV_Real ? acc.fReal : double(acc.fLong),
                                                    r.fKind == CV_Real ? r.fReal : double(r.fLong), ioTolerance),
                                            o);
                }
                acc.fKind = CV_Bool;
                continue;
            case NumberOp::kOther:
                break;
        }
        if (!lc_OperateNumbers(o, r.fKind, r.fLong, r.fReal, acc.fKind, acc.fLong, acc.fReal))
            return false;
    }
    // Field by field: the fields were just written one at a time, and a
    // copy of the whole would read them back as one wider load, which the
    // processor cannot forward from those stores.
    outValue.fKind = top->fKind;
    outValue.fLong = top->fLong;
    outValue.fReal = top->fReal;
    return true;
}

namespace {

// The modulo of two longints as reals (0 for a divisor of 0).
inline double lc_LongintModulo(int32_t inLeft, int32_t inRight)
{
    return inRight == 0 ? 0.0 : double(int64_t(inLeft) % int64_t(inRight));
}

// A real or a longint written into a longint, integer (16 bits) or real
// cell of another kind, as a declared variable converts it (a real rounded
// to the nearest, a longint cut to 16 bits or widened to a real), its
// payload's other bytes cleared and its kind and mark kept; false, with
// nothing done, for any other value or cell.
inline bool lc_StoreNumberAs(Cell& ioSlot, uint8_t inKind, int32_t inLong, double inReal)
{
    if (inKind != CV_Real && inKind != CV_Long)
        return false;
    const bool real = inKind == CV_Real;
    uint8_t payload[8] = {};
    switch (ioSlot.fKind) {
        case CV_Long: {
            const int32_t v = real ? Num2LongintInline(inReal) : inLong;
            std::memcpy(payload, &v, sizeof v);
            break;
        }
        case CV_Word: {
            const int16_t v = real ? Num2Integer(inReal) : int16_t(inLong);
            std::memcpy(payload, &v, sizeof v);
            break;
        }
        case CV_Real: {
            const double v = real ? inReal : double(inLong);
            std::memcpy(payload, &v, sizeof v);
            break;
        }
        default:
            return false;
    }
    std::memcpy(ioSlot.fPayload, payload, sizeof payload);
    return true;
}

// Whether a scalar of kind inKind replaces the scalar of a target's cell
// inSlot by its bytes (the cell's declared mark kept), as AssignCell would
// give it: a cell of the same kind, or of a variable (inEntry) or a
// parameter (inEntry null, its number inParameter) whose kind may change.
inline bool lc_ScalarReplaces(const V8ZVariables::Entry* inEntry, const Cell& inSlot, int16_t inParameter,
                              uint8_t inKind)
{
    // (The same kind first: one look at the table of kinds then.)
    return cell_IsScalar(inKind) &&
           (inSlot.fKind == inKind ||
            (cell_IsScalar(inSlot.fKind) &&
             (inEntry == nullptr ? !IsTypedParameterCell(inSlot, inParameter)
                                 : (inEntry->fAttributes & kVarAttr_KindFixed) == 0 && inKind != CV_Long8)));
}

// Whether a target's cell keeps its kind (a declared variable, or a typed
// parameter), which lc_StoreNumberAs converts a number into.
inline bool lc_TargetKindFixed(const V8ZVariables::Entry* inEntry, const Cell& inSlot, int16_t inParameter)
{
    return inEntry != nullptr ? (inEntry->fAttributes & kVarAttr_KindFixed) != 0
                              : IsTypedParameterCell(inSlot, inParameter);
}

// The comparison tolerance of the root, read once a run.
inline double lc_Tolerance(VDBLanguageContext_interpreted* ioContext, double& ioTolerance)
{
    if (ioTolerance < 0) {
        const VDBLanguageRoot* root = ioContext->GetRoot();
        ioTolerance = root != nullptr ? root->GetEpsilon() : kDefaultRealTolerance;
    }
    return ioTolerance;
}

// The cell of a variable's entry, or null.
inline const Cell* lc_EntryCell(const V8ZVariables::Entry* inEntry)
{
    return inEntry != nullptr ? &inEntry->fValue : nullptr;
}

}   // namespace

// The flat steps of an expression marked fReals (EXPRESSION), computed
// into the Number OUT, the tolerance read into TOLERANCE when a comparison
// needs it; FAIL is the label the run goes to, with OUT untouched and
// nothing raised or changed, when an operand holds another kind. The
// results are those of EvaluateNumbers on reals, step for step. Each step
// jumps straight to the code of the next one (one indirect jump a step, no
// loop test): the table of its labels is local to the function that
// expands it, so a function expands it once at most. The value on top is
// kept apart (lc_acc, in a register), the values below it on lc_stack: an
// operation reads and writes no memory, and only a push (a group's first
// operand) and a group's end move a value to and from the stack. Uses
// ioLink.
// The real held by the cell CELL (a variable's or a parameter's, or null)
// into r, its sign applied; another kind fails the steps. With LONGS, a
// longint too: its sign applied as longints take it (the smallest stays
// itself), then made a real, lc_rLong telling it.
#define LC_REALS_CELL(CELL, LONGS)                                                                                     \
    const Cell* cell = (CELL);                                                                                         \
    if (cell == nullptr)                                                                                               \
        goto lc_realsMissing;                                                                                          \
    double r;                                                                                                          \
    [[maybe_unused]] bool lc_rLong = false;                                                                            \
    if (cell->fKind == CV_Real) [[likely]] {                                                                           \
        r = cv_Get<double>(*cell, kCVOffPayload);                                                                      \
        if (lc_op->fNegate)                                                                                            \
            r = -r;                                                                                                    \
    } else if ((LONGS) && cell->fKind == CV_Long) {                                                                    \
        int32_t lc_long = cv_Get<int32_t>(*cell, kCVOffPayload);                                                       \
        if (lc_op->fNegate)                                                                                            \
            lc_long = int32_t(0u - uint32_t(lc_long));                                                                 \
        r = double(lc_long);                                                                                           \
        lc_rLong = true;                                                                                               \
    } else {                                                                                                           \
        goto lc_realsFail;                                                                                             \
    }
// (With lc_fast, variables are looked for by their first look alone: a
// variable not found there makes the steps run again without lc_fast.)
#define LC_REALS_VARIABLE_CELL                                                                                         \
    lc_EntryCell(lc_fast                                                                                               \
                     ? ioLink.fContext->FindVariableByIDFast(lc_op->fScope, lc_op->fNameID)                            \
                     : ioLink.fContext->FindVariableByID(lc_op->fScope, lc_op->fNameID, Name(lc_op->fName), false))
// A process variable: its table known from the step.
#define LC_REALS_PROCESS_VARIABLE_CELL                                                                                 \
    lc_EntryCell(lc_fast ? ioLink.fContext->FindProcessVariableByIDFast(lc_op->fNameID)                                \
                         : ioLink.fContext->FindProcessVariableByID(lc_op->fNameID, Name(lc_op->fName)))
// The longint of the real VALUE into the int32_t WHOLE, as lc_Longint
// gives it; with lc_fast, a value that is not whole makes the steps run
// again without lc_fast.
#define LC_REALS_LONGINT(VALUE, WHOLE)                                                                                 \
    if (lc_fast) {                                                                                                     \
        if (!lc_WholeLongint((VALUE), WHOLE))                                                                          \
            goto lc_realsMissing;                                                                                      \
    } else {                                                                                                           \
        WHOLE = lc_Longint(VALUE);                                                                                     \
    }
#define LC_REALS_PARAMETER_CELL (ioLink.fBlock != nullptr ? ioLink.fBlock->GetParameter(lc_op->fParameter) : nullptr)
// An element of a Longint or Real array (kRealElement) into r, as
// EvaluateNumbers reads it: its index a whole real within the longint range
// or a longint, within the array. A longint element is taken as
// LC_REALS_CELL takes a longint with LONGS; without LONGS (where the value
// on top is a real), as the real it gives where the step combines it with
// that value, which gives the real their reals give: only a push of it
// fails the steps. Any other array, index or element fails them (the full
// run reads it, and raises what it must).
#define LC_REALS_ELEMENT                                                                                               \
    double r = 0;                                                                                                      \
    [[maybe_unused]] bool lc_rLong = false;                                                                            \
    {                                                                                                                  \
        const V8ZVariables::Entry* lc_array =                                                                          \
            lc_fast ? ioLink.fContext->FindVariableByIDFast(lc_op->fScope, lc_op->fNameID)                             \
                    : ioLink.fContext->FindVariableByID(lc_op->fScope, lc_op->fNameID, Name(lc_op->fName), false);     \
        const Cell* lc_index = nullptr;                                                                                \
        if (lc_op->fIndexWhere == NumberOp::kIndexParameter) {                                                         \
            lc_index = ioLink.fBlock != nullptr ? ioLink.fBlock->GetParameter(lc_op->fIndexParameter) : nullptr;       \
        } else if (const V8ZVariables::Entry* lc_indexEntry =                                                          \
                       lc_fast ? ioLink.fContext->FindVariableByIDFast(lc_op->fIndexScope, lc_op->fIndexNameID)        \
                               : ioLink.fContext->FindVariableByID(lc_op->fIndexScope, lc_op->fIndexNameID,            \
                                                                   Name(lc_op->fIndexName), false)) {                  \
            lc_index = &lc_indexEntry->fValue;                                                                         \
        }                                                                                                              \
        if (lc_array == nullptr || lc_index == nullptr)                                                                \
            goto lc_realsMissing;                                                                                      \
        int32_t lc_at = 0;                                                                                             \
        if (lc_index->fKind == CV_Real) {                                                                              \
            const double lc_real = cv_Get<double>(*lc_index, kCVOffPayload);                                           \
            if (!(lc_real >= 0.0 && lc_real <= 2147483647.0) || double(int32_t(lc_real)) != lc_real)                   \
                goto lc_realsFail;                                                                                     \
            lc_at = int32_t(lc_real);                                                                                  \
        } else if (lc_index->fKind == CV_Long) {                                                                       \
            lc_at = cv_Get<int32_t>(*lc_index, kCVOffPayload);                                                         \
        } else {                                                                                                       \
            goto lc_realsFail;                                                                                         \
        }                                                                                                              \
        const Cell& lc_cells = lc_array->fValue;                                                                       \
        if (lc_cells.fKind == CV_RealArray) [[likely]] {                                                               \
            const uint8_t* lc_slot = ArrayNumberSlot(lc_cells, lc_at, 8);                                              \
            if (lc_slot == nullptr)                                                                                    \
                goto lc_realsFail;                                                                                     \
            std::memcpy(&r, lc_slot, 8);                                                                               \
            if (lc_op->fNegate)                                                                                        \
                r = -r;                                                                                                \
        } else if (lc_cells.fKind == CV_LongArray) {                                                                   \
            const uint8_t* lc_slot = ArrayNumberSlot(lc_cells, lc_at, 4);                                              \
            if (lc_slot == nullptr || (!lc_longs && lc_op->fRealStep % 8 == NumberOp::kRealPush))                      \
                goto lc_realsFail;                                                                                     \
            int32_t lc_long = 0;                                                                                       \
            std::memcpy(&lc_long, lc_slot, 4);                                                                         \
            if (lc_op->fNegate)                                                                                        \
                lc_long = int32_t(0u - uint32_t(lc_long));                                                             \
            r = double(lc_long);                                                                                       \
            lc_rLong = true;                                                                                           \
        } else {                                                                                                       \
            goto lc_realsFail;                                                                                         \
        }                                                                                                              \
    }

#define LC_REALS_VARIABLE LC_REALS_CELL(LC_REALS_VARIABLE_CELL, lc_longs)
#define LC_REALS_PROCESS_VARIABLE LC_REALS_CELL(LC_REALS_PROCESS_VARIABLE_CELL, lc_longs)
#define LC_REALS_PARAMETER LC_REALS_CELL(LC_REALS_PARAMETER_CELL, lc_longs)
// A group of the operand in CELL and the step's constant, OPERATION the
// statement that combines them in r: the operand's steps, the constant's
// and the group's end in one, as they compute it. A longint operand is
// taken in every program: with the real constant it gives the real that
// its real gives.
#define LC_REALS_GROUP(CELL, OPERATION)                                                                                \
    LC_REALS_CELL(CELL, true)                                                                                          \
    OPERATION;                                                                                                         \
    if (lc_op->fGroupNegate)                                                                                           \
        r = -r;                                                                                                        \
    lc_rLong = false; /* a longint with a real constant gives a real */
#define LC_REALS_CONSTANT                                                                                              \
    const double r = lc_op->fRealConstant;                                                                             \
    constexpr bool lc_rLong = false;
// With lc_longs, the group's value a longint when it was one alone, and
// the longint kind of the value below it taken back.
#define LC_REALS_GROUP_END                                                                                             \
    double r = lc_acc;                                                                                                 \
    [[maybe_unused]] const bool lc_rLong = lc_longs && lc_accLong;                                                     \
    lc_acc = *lc_top--;                                                                                                \
    if (lc_longs) {                                                                                                    \
        lc_accLong = (lc_longStack & 1u) != 0;                                                                         \
        lc_longStack >>= 1;                                                                                            \
    }                                                                                                                  \
    if (lc_op->fNegate)                                                                                                \
        r = lc_rLong ? double(int32_t(0u - uint32_t(int32_t(r)))) : -r;
// An operation's operands with lc_longs: two longints computed by BOTH,
// on the operator's rules of longints (BOTH goes on to the next step, or
// does nothing where they give the real that their reals give); a longint
// with a real gives a real, as the longint made a real first.
#define LC_REALS_MIXED(BOTH)                                                                                           \
    if (lc_longs) {                                                                                                    \
        if (lc_rLong && lc_accLong) {                                                                                  \
            BOTH;                                                                                                      \
        }                                                                                                              \
        lc_accLong = false;                                                                                            \
    }
// Two longints held as reals, added, less or times with the wrap of
// longints (a longint stays on top).
#define LC_REALS_LONGS(OPERATION)                                                                                      \
    lc_acc = double(int32_t(uint32_t(int32_t(lc_acc)) OPERATION uint32_t(int32_t(r))));                                \
    LC_REALS_NEXT
#define LC_REALS_NEXT                                                                                                  \
    ++lc_op;                                                                                                           \
    goto* kRealSteps[lc_op->fRealStep]
// Each operand code with each operation, one label a pair.
#define LC_REALS_STEPS(CODE, OPERAND, OUT, TOLERANCE)                                                                  \
    lc_real##CODE##Push:                                                                                               \
    {                                                                                                                  \
        OPERAND;                                                                                                       \
        *++lc_top = lc_acc;                                                                                            \
        lc_acc = r;                                                                                                    \
        if (lc_longs) {                                                                                                \
            lc_longStack = (lc_longStack << 1) | uint32_t(lc_accLong);                                                 \
            lc_accLong = lc_rLong;                                                                                     \
        }                                                                                                              \
        LC_REALS_NEXT;                                                                                                 \
    }                                                                                                                  \
    lc_real##CODE##Add:                                                                                                \
    {                                                                                                                  \
        OPERAND;                                                                                                       \
        LC_REALS_MIXED(LC_REALS_LONGS(+))                                                                              \
        lc_acc += r;                                                                                                   \
        LC_REALS_NEXT;                                                                                                 \
    }                                                                                                                  \
    lc_real##CODE##Subtract:                                                                                           \
    {                                                                                                                  \
        OPERAND;                                                                                                       \
        LC_REALS_MIXED(LC_REALS_LONGS(-))                                                                              \
        lc_acc -= r;                                                                                                   \
        LC_REALS_NEXT;                                                                                                 \
    }                                                                                                                  \
    lc_real##CODE##Multiply:                                                                                           \
    {                                                                                                                  \
        OPERAND;                                                                                                       \
        LC_REALS_MIXED(LC_REALS_LONGS(*))                                                                              \
        lc_acc *= r;                                                                                                   \
        LC_REALS_NEXT;                                                                                                 \
    }                                                                                                                  \
    lc_real##CODE##Divide:                                                                                             \
    {                                                                                                                  \
        OPERAND;                                                                                                       \
        LC_REALS_MIXED((void)0)                                                                                        \
        lc_acc /= r;                                                                                                   \
        LC_REALS_NEXT;                                                                                                 \
    }                                                                                                                  \
    lc_real##CODE##Modulo:                                                                                             \
    {                                                                                                                  \
        OPERAND;                                                                                                       \
        LC_REALS_MIXED(lc_acc = lc_LongintModulo(int32_t(lc_acc), int32_t(r)); LC_REALS_NEXT)                          \
        int32_t lc_left, lc_right;                                                                                     \
        LC_REALS_LONGINT(lc_acc, lc_left)                                                                              \
        LC_REALS_LONGINT(r, lc_right)                                                                                  \
        lc_acc = lc_LongintModulo(lc_left, lc_right);                                                                  \
        LC_REALS_NEXT;                                                                                                 \
    }                                                                                                                  \
    lc_real##CODE##Compare:                                                                                            \
    {                                                                                                                  \
        OPERAND;                                                                                                       \
        LC_REALS_MIXED((OUT).fKind = CV_Bool; (OUT).fLong = lc_ComparedLongs(lc_acc, r, lc_op->fOperator);             \
                       goto lc_realsDone)                                                                              \
        (OUT).fKind = CV_Bool;                                                                                         \
        (OUT).fLong = lc_Compared(lc_Sign(lc_acc, r, lc_Tolerance(ioLink.fContext, TOLERANCE)), lc_op->fOperator);     \
        goto lc_realsDone;                                                                                             \
    }
// The labels of one operand code, in the order of NumberOp::RealOp (the
// modulo by a longint constant only for constants).
#define LC_REALS_LABELS(CODE, MODULO_LONG)                                                                             \
    &&lc_real##CODE##Push, &&lc_real##CODE##Add, &&lc_real##CODE##Subtract, &&lc_real##CODE##Multiply,                 \
        &&lc_real##CODE##Divide, &&lc_real##CODE##Modulo, &&lc_real##CODE##Compare, MODULO_LONG
// The labels and the steps of the groups of one operand code with a
// constant, in the order of their operations.
#define LC_REALS_GROUP_LABELS(CODE)                                                                                    \
    LC_REALS_LABELS(CODE##Add, &&lc_realsFail), LC_REALS_LABELS(CODE##Subtract, &&lc_realsFail),                       \
        LC_REALS_LABELS(CODE##Multiply, &&lc_realsFail), LC_REALS_LABELS(CODE##Divide, &&lc_realsFail),                \
        LC_REALS_LABELS(CODE##Modulo, &&lc_realsFail)
#define LC_REALS_GROUP_STEPS(CODE, CELL, OUT, TOLERANCE)                                                               \
    LC_REALS_STEPS(CODE##Add, LC_REALS_GROUP(CELL, r += lc_op->fRealConstant), OUT, TOLERANCE)                         \
    LC_REALS_STEPS(CODE##Subtract, LC_REALS_GROUP(CELL, r -= lc_op->fRealConstant), OUT, TOLERANCE)                    \
    LC_REALS_STEPS(CODE##Multiply, LC_REALS_GROUP(CELL, r *= lc_op->fRealConstant), OUT, TOLERANCE)                    \
    LC_REALS_STEPS(CODE##Divide, LC_REALS_GROUP(CELL, r /= lc_op->fRealConstant), OUT, TOLERANCE)                      \
    LC_REALS_STEPS(CODE##Modulo, LC_REALS_GROUP(CELL, LC_REALS_GROUP_REMAINDER(r)), OUT, TOLERANCE)
// The real VALUE replaced by its remainder by the step's longint constant.
#define LC_REALS_REMAINDER(VALUE)                                                                                      \
    int32_t lc_whole;                                                                                                  \
    LC_REALS_LONGINT(VALUE, lc_whole)                                                                                  \
    VALUE = double(lc_RemainderByMagic(lc_whole, lc_op->fModulusMagnitude, lc_op->fModulusMagic))
// LC_REALS_REMAINDER for a group's operand VALUE, read from its cell: a
// longint there (lc_rLong) is VALUE's longint as it is, with nothing to
// check or round.
#define LC_REALS_GROUP_REMAINDER(VALUE)                                                                                \
    int32_t lc_whole;                                                                                                  \
    if (lc_rLong) {                                                                                                    \
        lc_whole = int32_t(VALUE);                                                                                     \
    } else {                                                                                                           \
        LC_REALS_LONGINT(VALUE, lc_whole)                                                                              \
    }                                                                                                                  \
    VALUE = double(lc_RemainderByMagic(lc_whole, lc_op->fModulusMagnitude, lc_op->fModulusMagic))
#define LC_REALS(EXPRESSION, TOLERANCE, OUT, FAIL)                                                                     \
    LC_REALS_FROM(fRealOps.data() + (EXPRESSION).fRealProgram, false, 0.0, false, TOLERANCE, OUT, FAIL, false, FAIL,   \
                  false)
// LC_REALS with the first step's operand already read when STARTED: its
// value FIRST (a longint's when FIRST_LONG), pushed as that step pushes it,
// and the steps go on from the second. With LONGS (a constant), operands
// that hold longints are taken as well, as EvaluateNumbers takes them while
// no operation has two longints (the steps fail there): the value is then
// a longint when it is one longint alone. With FAST (a constant), the steps call nothing, and go to the
// label SLOW, with nothing changed, where they would call (a variable not
// found by its first look, the longint of a number that is not whole): the
// function that expands them is a leaf, whose entry saves no registers.
#define LC_REALS_FROM(OPS, STARTED, FIRST, FIRST_LONG, TOLERANCE, OUT, FAIL, FAST, SLOW, LONGS)                        \
    {                                                                                                                  \
        constexpr bool lc_fast = (FAST);                                                                               \
        constexpr bool lc_longs = (LONGS);                                                                             \
        /* The longint kind of the value on top, and of those below it (a */                                           \
        /* bit each, the last pushed lowest). */                                                                       \
        [[maybe_unused]] bool lc_accLong = false;                                                                      \
        [[maybe_unused]] uint32_t lc_longStack = 0;                                                                    \
        static void* const kRealSteps[] = {LC_REALS_LABELS(Variable, &&lc_realsFail),                                  \
                                           LC_REALS_LABELS(Parameter, &&lc_realsFail),                                 \
                                           LC_REALS_LABELS(Constant, &&lc_realConstantModuloLong),                     \
                                           LC_REALS_LABELS(GroupEnd, &&lc_realsFail),                                  \
                                           LC_REALS_LABELS(ProcessVariable, &&lc_realsFail),                           \
                                           LC_REALS_GROUP_LABELS(GroupOfVariable),                                     \
                                           LC_REALS_GROUP_LABELS(GroupOfParameter),                                    \
                                           LC_REALS_GROUP_LABELS(GroupOfProcessVariable),                              \
                                           LC_REALS_LABELS(Element, &&lc_realsFail),                                   \
                                           &&lc_realsEnd,                                                              \
                                           &&lc_realsFail};                                                            \
        static_assert(sizeof(kRealSteps) / sizeof(kRealSteps[0]) == NumberOp::kRealFail + 1);                          \
        /* Cell 0 is never written: the empty stack's top points at it (a */                                           \
        /* pointer before the array would be undefined), the values go from 1. */                                      \
        double lc_stack[kMaxNumberDepth + 1];                                                                          \
        double* lc_top = lc_stack;                                                                                     \
        double lc_acc = 0;                                                                                             \
        const NumberOp* lc_op = (OPS);                                                                                 \
        if (STARTED) {                                                                                                 \
            *++lc_top = lc_acc;                                                                                        \
            lc_acc = (FIRST);                                                                                          \
            if (lc_longs)                                                                                              \
                lc_accLong = (FIRST_LONG);                                                                             \
            ++lc_op;                                                                                                   \
        }                                                                                                              \
        goto* kRealSteps[lc_op->fRealStep];                                                                            \
        LC_REALS_STEPS(Variable, LC_REALS_VARIABLE, OUT, TOLERANCE)                                                    \
        LC_REALS_STEPS(Parameter, LC_REALS_PARAMETER, OUT, TOLERANCE)                                                  \
        LC_REALS_STEPS(Constant, LC_REALS_CONSTANT, OUT, TOLERANCE)                                                    \
        LC_REALS_STEPS(GroupEnd, LC_REALS_GROUP_END, OUT, TOLERANCE)                                                   \
        LC_REALS_STEPS(ProcessVariable, LC_REALS_PROCESS_VARIABLE, OUT, TOLERANCE)                                     \
        LC_REALS_GROUP_STEPS(GroupOfVariable, LC_REALS_VARIABLE_CELL, OUT, TOLERANCE)                                  \
        LC_REALS_GROUP_STEPS(GroupOfParameter, LC_REALS_PARAMETER_CELL, OUT, TOLERANCE)                                \
        LC_REALS_GROUP_STEPS(GroupOfProcessVariable, LC_REALS_PROCESS_VARIABLE_CELL, OUT, TOLERANCE)                   \
        LC_REALS_STEPS(Element, LC_REALS_ELEMENT, OUT, TOLERANCE)                                                      \
    lc_realConstantModuloLong : {                                                                                      \
        /* As the modulo, the constant's longint taken once. */                                                        \
        if (lc_longs)                                                                                                  \
            lc_accLong = false;                                                                                        \
        LC_REALS_REMAINDER(lc_acc);                                                                                    \
        LC_REALS_NEXT;                                                                                                 \
    }                                                                                                                  \
    lc_realsMissing:                                                                                                   \
        if (lc_fast)                                                                                                   \
            goto SLOW;                                                                                                 \
    lc_realsFail:                                                                                                      \
        goto FAIL;                                                                                                     \
    lc_realsEnd:                                                                                                       \
        if (lc_longs && lc_accLong) {                                                                                  \
            (OUT).fKind = CV_Long;                                                                                     \
            (OUT).fLong = int32_t(lc_acc);                                                                             \
        } else {                                                                                                       \
            (OUT).fKind = CV_Real;                                                                                     \
            (OUT).fReal = lc_acc;                                                                                      \
        }                                                                                                              \
    lc_realsDone:;                                                                                                     \
    }

bool VLineCode::EvaluateReals(cctLink& ioLink, const Expression& inExpression, double& ioTolerance,
                              Number& outValue) const
{
    LC_REALS(inExpression, ioTolerance, outValue, notReals);
    return true;
notReals:
    return false;
}

[[gnu::always_inline]] inline bool VLineCode::TakePlainScalar(cctLink& ioLink, const Expression& inExpression,
                                                              Cell* outValue) const
{
    if (inExpression.fSingle != Expression::Single::kPlainOperand)
        return false;
    const Step& s = fSteps[inExpression.fFirst];
    const Cell* cell = nullptr;
    switch (s.fKind) {
        case OperandKind::kVariable:
            if (V8ZVariables::Entry* entry =
                    ioLink.fContext->FindVariableByID(s.fScope, s.fNameID, Name(s.fName), false))
                cell = &entry->fValue;
            break;
        case OperandKind::kParameter:
            cell = ioLink.fBlock != nullptr ? ioLink.fBlock->GetParameter(s.fParameter) : nullptr;
            break;
        case OperandKind::kConstant:
            cell = reinterpret_cast<const Cell*>(s.fConstant);
            break;
        default:
            break;
    }
    if (cell == nullptr)
        return false;
    if (!interp_cells::cell_TakenAsItIs(cell->fKind))
        return lc_TakeContainer(cell, outValue);
    cell_CopyScalar(outValue, cell, 0);
    return true;
}

[[gnu::always_inline]] inline bool VLineCode::RealOperand(cctLink& ioLink, const NumberOp& inOperand,
                                                          double& outValue) const
{
    const Cell* cell = nullptr;
    if (inOperand.fCode == NumberOp::kParameter) {
        cell = ioLink.fBlock != nullptr ? ioLink.fBlock->GetParameter(inOperand.fParameter) : nullptr;
    } else if (const V8ZVariables::Entry* entry = ioLink.fContext->FindVariableByID(inOperand.fScope, inOperand.fNameID,
                                                                                    Name(inOperand.fName), false)) {
        cell = &entry->fValue;
    }
    if (cell == nullptr || cell->fKind != CV_Real)
        return false;
    outValue = cv_Get<double>(*cell, kCVOffPayload);
    if (inOperand.fNegate)
        outValue = -outValue;
    return true;
}

[[gnu::always_inline]] inline bool VLineCode::OperandWithConstant(cctLink& ioLink, const Expression& inExpression,
                                                                  Cell* outValue) const
{
    const NumberOp& b = fNumberOps[inExpression.fProgram + 1];
    double l = 0;
    if (!RealOperand(ioLink, fNumberOps[inExpression.fProgram], l))
        return false;
    const double r = b.fRealConstant;
    const uint8_t op = b.fRealStep % 8;
    outValue->fKind = CV_Real;
    outValue->fSpare = 0;
    cv_Set(*outValue, kCVOffPayload, op == NumberOp::kRealAdd ? l + r : op == NumberOp::kRealSubtract ? l - r : l * r);
    return true;
}

[[gnu::always_inline]] inline bool VLineCode::TakeShapedReal(cctLink& ioLink, const Expression& inExpression,
                                                             double& outValue) const
{
    using Argument = Expression::Argument;
    const Argument shape = inExpression.fArgument;
    if (shape < Argument::kParameterAdd)
        return false;
    // A parameter with a real constant (the shapes last in their order).
    const Cell* cell =
        ioLink.fBlock != nullptr ? ioLink.fBlock->GetParameter(inExpression.fArgumentParameter) : nullptr;
    if (cell == nullptr || cell->fKind != CV_Real)
        return false;
    double l = cv_Get<double>(*cell, kCVOffPayload);
    if (inExpression.fArgumentNegate)
        l = -l;
    const double r = inExpression.fArgumentConstant;
    outValue = shape == Argument::kParameterAdd ? l + r : shape == Argument::kParameterSubtract ? l - r : l * r;
    return true;
}

[[gnu::always_inline]] inline bool VLineCode::TakeShapedArgument(cctLink& ioLink, const Expression& inExpression,
                                                                 Cell* outValue) const
{
    using Argument = Expression::Argument;
    const Argument shape = inExpression.fArgument;
    const Cell* cell = nullptr;
    if (shape == Argument::kLocalVariable) {
        // A local its table found before, by its number alone; one not
        // found so yet goes through TakePlainScalar, which finds it.
        if (const V8ZVariables::Entry* entry = ioLink.fContext->FindVariableByIDFast(0, inExpression.fArgumentNameID))
            cell = &entry->fValue;
    } else if (shape == Argument::kProcessVariable) {
        if (const V8ZVariables::Entry* entry = ioLink.fContext->FindProcessVariableByID(
                inExpression.fArgumentNameID, Name(inExpression.fArgumentName)))
            cell = &entry->fValue;
    } else if (shape >= Argument::kParameterAdd) {
        double value;
        if (!TakeShapedReal(ioLink, inExpression, value))
            return false;
        outValue->fKind = CV_Real;
        outValue->fSpare = 0;
        cv_Set(*outValue, kCVOffPayload, value);
        return true;
    } else if (shape == Argument::kParameter && ioLink.fBlock != nullptr) {
        cell = ioLink.fBlock->GetParameter(inExpression.fArgumentParameter);
    }
    // As TakePlainScalar takes it (containers through the steps).
    if (cell == nullptr || !interp_cells::cell_TakenAsItIs(cell->fKind))
        return false;
    cell_CopyScalar(outValue, cell, 0);
    return true;
}

// Evaluate's body into the cell OUT (left undefined first) for expression
// EXPRESSION_INDEX: an expression of one variable, parameter or constant
// holding a scalar, or one of numbers, without a call; any other through
// EvaluateRest. Numbers call nothing, so they need no check of the stack.
// Expands LC_REALS: once a function.
#define LC_EVALUATE(EXPRESSION_INDEX, OUT)                                                                             \
    {                                                                                                                  \
        const uint32_t lc_x = (EXPRESSION_INDEX);                                                                      \
        Cell* const lc_out = (OUT);                                                                                    \
        cell_Undefined(lc_out);                                                                                        \
        const Expression& lc_e = fExpressions[lc_x];                                                                   \
        if (!TakePlainScalar(ioLink, lc_e, lc_out)) {                                                                  \
            double lc_tolerance = -1;                                                                                  \
            Number lc_n{};                                                                                             \
            if (lc_e.fReals) {                                                                                         \
                LC_REALS(lc_e, lc_tolerance, lc_n, lc_notReals);                                                       \
                lc_NumberCell(lc_n.fKind, lc_n.fLong, lc_n.fReal, *lc_out);                                            \
                goto lc_evaluated;                                                                                     \
            }                                                                                                          \
        lc_notReals:                                                                                                   \
            if (lc_e.fNumbers && EvaluateNumbers(ioLink, lc_x, lc_tolerance, lc_n))                                    \
                lc_NumberCell(lc_n.fKind, lc_n.fLong, lc_n.fReal, *lc_out);                                            \
            else                                                                                                       \
                EvaluateRest(ioLink, lc_x, lc_out);                                                                    \
        }                                                                                                              \
    lc_evaluated:;                                                                                                     \
    }

void VLineCode::Evaluate(cctLink& ioLink, uint32_t inExpression, Cell* outValue) const
{
    LC_EVALUATE(inExpression, outValue);
}

void VLineCode::EvaluateInLeaf(cctLink& ioLink, uint32_t inExpression, Cell* outValue) const
{
    // A plain operand is Evaluate's to take (its kinds are not all numbers);
    // steps that would call leave nothing changed for Evaluate to start
    // from.
    const Expression& e = fExpressions[inExpression];
    if (!e.fReals || e.fSingle == Expression::Single::kPlainOperand)
        goto other;
    {
        double tolerance = -1;
        Number value{};
        LC_REALS_FROM(fRealOps.data() + e.fRealProgram, false, 0.0, false, tolerance, value, other, true, other, false);
        lc_NumberCell(value.fKind, value.fLong, value.fReal, *outValue);
        return;
    }
other:
    Evaluate(ioLink, inExpression, outValue);
}

namespace {

// The result of a call alone becomes the value (outValue undefined), as
// EvaluateRest's steps take a first operand; a failed call's is disposed.
[[gnu::always_inline]] inline void lc_TakeCallResult(VDBLanguageContext_interpreted* ioContext, uint8_t inOperator,
                                                     Cell* ioResult, Cell* outValue)
{
    if (ioContext->GetError() != 0) {
        cell_Dispose(ioResult);
        return;
    }
    if (interp_cells::cell_TakenAsItIs(ioResult->fKind)) {
        cell_CopyScalar(outValue, ioResult, 0);
        return;
    }
    // A text or an object starts the value as it is (the copy the steps'
    // start makes is equal to it).
    if (cell_MovesAsStart(ioResult->fKind)) {
        cell_MoveStartKind(outValue, ioResult);
        outValue->fSpare = 0;
        return;
    }
    Cell taken;
    cell_Undefined(&taken);
    const uint8_t leftKind = outValue->fKind, rightKind = ioResult->fKind;
    const int err = lc_Operate(outValue, ioResult, inOperator, &taken, false, ioContext);
    cell_Dispose(ioResult);
    cell_Move(outValue, &taken);
    if (err != 0)
        lc_RaiseOperator(ioContext, err, leftKind, rightKind, nullptr);
}

}   // namespace

// A method or command call alone (an assignment of its result), outValue
// undefined: its result cell becomes the value.
template <VLineCode::OperandKind kKind, bool kInlineCall>
[[gnu::always_inline]] inline void VLineCode::EvaluateAlone(cctLink& ioLink, const Expression& inExpression,
                                                            Cell* outValue) const
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    const Step& s = fSteps[inExpression.fFirst];
    if (!ctx->CheckFreeStack())
        return;
    Cell result;
    cell_Undefined(&result);
    if constexpr (kKind == OperandKind::kMethodCall) {
        // $0 moves once, into the value: the kinds that start a value as
        // they are stay there; the others start it as lc_TakeCallResult does.
        if constexpr (kInlineCall)
            CallMethodInline(ioLink, s, outValue);
        else
            CallMethod(ioLink, s, outValue);
        if (ctx->GetError() == 0 &&
            (interp_cells::cell_TakenAsItIs(outValue->fKind) || cell_MovesAsStart(outValue->fKind))) {
            outValue->fSpare = 0;
            return;
        }
        cell_Move(&result, outValue);
        cell_Undefined(outValue);
    } else {
        // The line's right side (or condition) alone: from the call's own
        // site, kept with the line, when it is plain.
        if (&inExpression != fExpressions.data() || !CallFromOwnSite(ioLink, s, &result))
            CallCommand(ioLink, s, &result);
    }
    lc_TakeCallResult(ctx, s.fOperator, &result, outValue);
}

[[gnu::always_inline]] inline void VLineCode::EvaluateCallAlone(cctLink& ioLink, const Expression& inExpression,
                                                                Cell* outValue) const
{
    EvaluateAlone<OperandKind::kMethodCall>(ioLink, inExpression, outValue);
}

void VLineCode::EvaluateCommandAlone(cctLink& ioLink, const Expression& inExpression, Cell* outValue) const
{
    EvaluateAlone<OperandKind::kCommandCall>(ioLink, inExpression, outValue);
}

void VLineCode::EvaluateRest(cctLink& ioLink, uint32_t inExpression, Cell* outValue) const
{
    EvaluateSteps(ioLink, inExpression, outValue);
}

[[gnu::always_inline]] inline void VLineCode::EvaluateSteps(cctLink& ioLink, uint32_t inExpression,
                                                            Cell* outValue) const
{
    cell_Undefined(outValue);
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    // An expression of one operand of its own shape, or the steps (one
    // compare for them).
    if (const Expression& one = fExpressions[inExpression]; one.fSingle != Expression::Single::kNone) {
        if (TakePlainScalar(ioLink, one, outValue))
            return;
        if (one.fSingle == Expression::Single::kCallAlone) {
            EvaluateCallAlone(ioLink, one, outValue);
            return;
        } else if (one.fSingle == Expression::Single::kCommandAlone) {
            EvaluateCommandAlone(ioLink, one, outValue);
            return;
        } else if (one.fSingle == Expression::Single::kTextAlone) {
            // Its cell, the value the steps' start would copy.
            if (!ctx->CheckFreeStack())
                return;
            (void)VStringToCV(fTexts[fSteps[one.fFirst].fIndex], outValue);
            outValue->fSpare = 0;
            return;
        }
    }
    if (!ctx->CheckFreeStack())
        return;
    // (The steps by pointer: the calls they make do not change them.)
    const Expression& e = fExpressions[inExpression];
    const Step* const steps = fSteps.data() + e.fFirst;
    EvaluateStepsFrom(ioLink, steps, steps + e.fCount, outValue);
}

[[gnu::always_inline]] inline bool VLineCode::CombineStep(VDBLanguageContext_interpreted* ioContext, const Step& inStep,
                                                          Cell*& ioAcc, Cell*& ioNext, Cell* inRight,
                                                          Cell* ioOperand) const
{
    const Step& s = inStep;
    if (inRight == ioOperand && ioContext->GetError() != 0) {
        cell_Dispose(ioOperand);
        return false;
    }
    // A first operand that is a number, date, time or boolean without a
    // sign starts the value as it is, the copy lc_Operate's start makes.
    if (ioAcc->fKind == CV_Undefined && s.fOperator == stmultiplie && !s.fNegate &&
        interp_cells::cell_TakenAsItIs(inRight->fKind)) {
        cell_CopyScalar(ioAcc, inRight, 0);
        return true;
    }
    // A text, BLOB, object or collection of the step's own (an element, a
    // member, a constant's text) starts the value as it is: the copy that
    // lc_Operate's start would make is equal to it.
    if (ioAcc->fKind == CV_Undefined && s.fOperator == stmultiplie && !s.fNegate && inRight == ioOperand &&
        cell_MovesAsStart(inRight->fKind)) {
        cell_MoveStartKind(ioAcc, ioOperand);
        ioAcc->fSpare = 0;
        cell_Undefined(ioOperand);
        return true;
    }
    // Reals added, subtracted or multiplied (nearly every step after the
    // first) in the accumulated cell itself, as lc_Operate computes them.
    if (ioAcc->fKind == CV_Real && inRight->fKind == CV_Real && !s.fNegate &&
        (s.fOperator == stplus || s.fOperator == stmoins || s.fOperator == stmultiplie)) {
        const double l = cv_Get<double>(*ioAcc, kCVOffPayload), r = cv_Get<double>(*inRight, kCVOffPayload);
        cv_Set(*ioAcc, kCVOffPayload, s.fOperator == stplus ? l + r : s.fOperator == stmoins ? l - r : l * r);
        ioAcc->fSpare = 0;
        return true;
    }
    const uint8_t leftKind = ioAcc->fKind, rightKind = inRight->fKind;
    const int err = lc_Operate(ioAcc, inRight, s.fOperator, ioNext, s.fNegate, ioContext);
    cell_Dispose(ioAcc);
    if (inRight == ioOperand)
        cell_Dispose(ioOperand);
    std::swap(ioAcc, ioNext);
    if (err != 0) {
        lc_RaiseOperator(ioContext, err, leftKind, rightKind,
                         s.fKind == OperandKind::kVariable ? Name(s.fName) : nullptr, s.fScope);
        return false;
    }
    return true;
}

[[gnu::always_inline]] inline void VLineCode::EvaluateStepsFrom(cctLink& ioLink, const Step* inFrom, const Step* inEnd,
                                                                Cell* ioValue) const
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    // The accumulated value alternates between ioValue and a cell of its
    // own, so that each step writes its result without a move; whatever the
    // exit, ioValue ends holding the accumulated value.
    Cell other;
    Cell* const outValue = ioValue;
    Cell* acc = outValue;
    Cell* next = &other;
    auto settle = [&] {
        if (acc != outValue)
            cell_Move(outValue, acc);
    };
    for (const Step* step = inFrom; step != inEnd; ++step) {
        const Step& s = *step;
        Cell operand;
        cell_Undefined(&operand);
        Cell* right = &operand;
        // Members of a variable's or a parameter's plain object are read
        // from its cell in place: no copy of the cell for the walk.
        uint8_t membersRead = 0;
        switch (s.fKind) {
            case OperandKind::kVariable: {
                if (s.fSubscriptInPlace) {
                    ReadOperandSubscript(ioLink, s, &operand);
                    membersRead = 1;
                    break;
                }
                if (s.fIndexCount == 0 && s.fLeadingNames != 0 && ctx->GetError() == 0) {
                    if (const V8ZVariables::Entry* entry =
                            ctx->FindVariableByID(s.fScope, s.fNameID, Name(s.fName), false);
                        entry != nullptr && entry->fValue.fKind == CV_Object)
                        membersRead = uint8_t(ovak::do_ObGetPlainMembers(ctx, entry->fValue, &fMemberNames[s.fMembers],
                                                                         s.fLeadingNames, operand));
                    if (membersRead != 0)
                        break;
                }
                if (s.fIndexCount != 0 || s.fMemberCount != 0) {
                    ReadVariable(ioLink, s, &operand);
                    break;
                }
                V8ZVariables::Entry* entry = ctx->FindVariableByID(s.fScope, s.fNameID, Name(s.fName), false);
                if (entry != nullptr && IsArrayKind(entry->fValue.fKind)) {
                    ReadVariable(ioLink, s, &operand);   // the number of its current element
                    break;
                }
                if (!s.fNegate) {
                    if (entry != nullptr)
                        right = &entry->fValue;   // read in place: no copy of its cell
                } else if (entry != nullptr && !lc_Copy(&entry->fValue, &operand)) {
                    lc_Raise(ctx, -108);
                }
                break;
            }
            case OperandKind::kParameter: {
                if (s.fSubscriptInPlace) {
                    ReadOperandSubscript(ioLink, s, &operand);
                    membersRead = 1;
                    break;
                }
                Cell* cell = ioLink.fBlock != nullptr ? ioLink.fBlock->GetParameter(s.fParameter) : nullptr;
                // A number read as it is: its copy would hold the same bytes.
                if (cell != nullptr && !s.fNegate && s.fMemberCount == 0 && cell_IsScalar(cell->fKind) &&
                    cell->fSpare == 0) {
                    right = cell;
                    break;
                }
                if (cell != nullptr && s.fLeadingNames != 0 && cell->fKind == CV_Object && ctx->GetError() == 0) {
                    membersRead = uint8_t(
                        ovak::do_ObGetPlainMembers(ctx, *cell, &fMemberNames[s.fMembers], s.fLeadingNames, operand));
                    if (membersRead != 0)
                        break;
                }
                if (cell != nullptr && !lc_Copy(cell, &operand))
                    lc_Raise(ctx, -108);
                operand.fSpare = 0;
                break;
            }
            case OperandKind::kConstant:
                std::memcpy(&operand, s.fConstant, 16);
                break;
            case OperandKind::kText:
                (void)VStringToCV(fTexts[s.fIndex], &operand);
                break;
            case OperandKind::kGroup:
                Evaluate(ioLink, s.fIndex, &operand);
                break;
            case OperandKind::kMethodCall:
                if (acc->fKind == CV_Undefined && s.fOperator == stmultiplie && !s.fNegate && s.fMemberCount == 0) {
                    // The result of a call that starts the value goes
                    // straight into it when the start takes it as it is
                    // (below); any other goes the operand's way.
                    CallMethod(ioLink, s, acc);
                    if (ctx->GetError() == 0 && interp_cells::cell_TakenAsItIs(acc->fKind)) [[likely]] {
                        acc->fSpare = 0;
                        continue;
                    }
                    cell_Move(&operand, acc);
                    cell_Undefined(acc);
                    break;
                }
                CallMethod(ioLink, s, &operand);
                break;
            case OperandKind::kCommandCall:
            case OperandKind::kPluginCall:
                CallCommand(ioLink, s, &operand);
                break;
        }
        if (s.fMemberCount > membersRead)
            ReadMembers(ioLink, uint8_t(s.fMemberCount - membersRead), s.fMembers + membersRead, &operand);
        if (!CombineStep(ctx, s, acc, next, right, &operand)) {
            settle();
            return;
        }
    }
    settle();
}

[[gnu::always_inline]] inline void VLineCode::EvaluateCalls(cctLink& ioLink, const Expression& inExpression,
                                                            Cell* outValue) const
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    if (!ctx->CheckFreeStack())
        return;
    const Step* const first = fSteps.data() + inExpression.fFirst;
    const Step* const end = first + inExpression.fCount;
    double sum = 0;
    // Each call's real, or false when its result is of another kind or the
    // call failed: the steps go on from that call, their value the reals
    // combined so far (undefined before the first), its operand the result.
    auto call = [&](const Step* inStep, double& outReal) {
        Cell result;
        cell_Undefined(&result);
        CallMethod(ioLink, *inStep, &result);
        if (ctx->GetError() == 0 && result.fKind == CV_Real) [[likely]] {
            outReal = cv_Get<double>(result, kCVOffPayload);
            return true;
        }
        if (inStep != first) {
            outValue->fKind = CV_Real;
            outValue->fSpare = 0;
            cv_Set(*outValue, kCVOffPayload, sum);
        }
        EvaluateStepsAfterCall(ioLink, inStep, end, &result, outValue);
        return false;
    };
    // The steps' start copies the first real; the others combine with the
    // value as the steps combine two reals.
    if (!call(first, sum))
        return;
    for (const Step* step = first + 1; step != end; ++step) {
        double r = 0;
        if (!call(step, r))
            return;
        const uint8_t op = step->fOperator;
        sum = op == stplus ? sum + r : op == stmoins ? sum - r : sum * r;
    }
    outValue->fKind = CV_Real;
    outValue->fSpare = 0;
    cv_Set(*outValue, kCVOffPayload, sum);
}

void VLineCode::EvaluateStepsAfterCall(cctLink& ioLink, const Step* inStep, const Step* inEnd, Cell* ioResult,
                                       Cell* ioValue) const
{
    Cell other;
    Cell* acc = ioValue;
    Cell* next = &other;
    const bool goesOn = CombineStep(ioLink.fContext, *inStep, acc, next, ioResult, ioResult);
    if (acc != ioValue)
        cell_Move(ioValue, acc);
    if (goesOn)
        EvaluateStepsFrom(ioLink, inStep + 1, inEnd, ioValue);
}

bool VLineCode::ReadIndexes(cctLink& ioLink, uint8_t inCount, const uint32_t* inExpressions, int32_t* outIndex1,
                            int32_t* outIndex2) const
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    int32_t* out[2] = {outIndex1, outIndex2};
    for (uint8_t i = 0; i < inCount; ++i) {
        Cell idx;
        // An index of numbers (nearly all: a counter, a constant) is read
        // without the evaluator's frame; it is the same value.
        double tolerance = -1;
        Number n{};
        if (TryNumbers(ioLink, inExpressions[i], tolerance, n)) {
            // A whole real within the longint range is its own index, as
            // CVToLong rounds it; a longint is itself.
            if (ctx->GetError() == 0) {
                if (n.fKind == CV_Long) {
                    *out[i] = n.fLong;
                    continue;
                }
                if (n.fKind == CV_Real && n.fReal >= -2147483648.0 && n.fReal <= 2147483647.0 &&
                    double(int32_t(n.fReal)) == n.fReal) {
                    *out[i] = int32_t(n.fReal);
                    continue;
                }
            }
            lc_NumberCell(n.fKind, n.fLong, n.fReal, idx);
        } else
            Evaluate(ioLink, inExpressions[i], &idx);
        bool ok = ctx->GetError() == 0;
        if (ok && idx.fKind != CV_Real && idx.fKind != CV_Long && idx.fKind != CV_Long8) {
            lc_Raise(ctx, 7);
            ok = false;
        }
        if (ok)
            (void)CVToLong(idx, out[i], false, nullptr);
        cell_Dispose(&idx);
        if (!ok)
            return false;
    }
    // -1 says "no index" to the readers: an index of -1 is outside.
    for (uint8_t i = 0; i < inCount; ++i)
        if (*out[i] == -1)
            *out[i] = kIndexOutside;
    return true;
}

// An element of an array variable (an index of -1 reads the whole
// variable, as the evaluator does).
void VLineCode::ReadVariable(cctLink& ioLink, const Step& inStep, Cell* outValue) const
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    V8ZVariables::Entry* entry = ctx->FindVariableByID(inStep.fScope, inStep.fNameID, Name(inStep.fName), false);
    int32_t index1 = -1, index2 = -1;
    if (!ReadIndexes(ioLink, inStep.fIndexCount, inStep.fIndexes, &index1, &index2))
        return;
    if (index1 == -1) {
        if (entry != nullptr && IsArrayKind(entry->fValue.fKind)) {
            // An array without an index reads as the number of its current
            // element.
            const double current = double(GetArrayCurrentIndex(entry->fValue));
            outValue->fKind = CV_Real;
            outValue->fSpare = 0;
            cv_Set(*outValue, kCVOffPayload, current);
            return;
        }
        if (entry != nullptr && !lc_Copy(&entry->fValue, outValue))
            lc_Raise(ctx, -108);
        return;
    }
    if (entry != nullptr && entry->fValue.fKind == CV_Blob && index2 == -1) {
        // One byte of the BLOB, as a longint.
        if (GetBlobByte(entry->fValue, index1, *outValue) != kCV_OK)
            lc_Raise(ctx, ovak::kLangErr_IndexOutOfRange);
        return;
    }
    if (entry == nullptr || !IsArrayKind(entry->fValue.fKind)) {
        lc_Raise(ctx, ovak::kLangErr_NotAnArray);
        return;
    }
    Cell element;
    cell_Undefined(&element);
    bool owns = false;
    int err = GetArrayNumberElem(entry->fValue, index1, element);
    if (err == kCV_OK) {
        std::memcpy(outValue, &element, 16);
        return;
    }
    if (err == kCV_BadKind)
        err = GetArrayCVElem(&entry->fValue, index1, index2, &element, &owns, false);
    if (err != kCV_OK) {
        lc_Raise(ctx, err == kCV_OutOfRange ? ovak::kLangErr_IndexOutOfRange : ovak::kLangErr_NotAnArray);
        return;
    }
    if (!lc_Copy(&element, outValue))
        lc_Raise(ctx, -108);
    if (owns)
        DisposeCV(&element);
}

// (The calls of a recursion, this, RunCallsStatement and the context's
// RunSiteLastStatement, lie side by side in the hot section.)
OVAK_HOT_CODE void VLineCode::CallMethod(cctLink& ioLink, const Step& inStep, Cell* outValue) const
{
    CallMethodInline<true>(ioLink, inStep, outValue);
}

template <bool kDecideBaseCase>
[[gnu::always_inline]] inline void VLineCode::CallMethodInline(cctLink& ioLink, const Step& inStep,
                                                               Cell* outValue) const
{
    // Arguments that run no code go straight into the cells of the frame
    // the callee runs in: nothing else takes that frame before the call.
    // The callee is found first (finding it raises nothing).
    if (inStep.fQuickArguments) {
        VDBLanguageContext_interpreted* ctx = ioLink.fContext;
        if (VDBLanguageContext_interpreted::CalledMethod* slot =
                ctx->FindSiteMethod(Name(inStep.fName), inStep.fNameHash, fCallSites | inStep.fName)) {
            if (VDBLanguageContext_interpreted::CallFrame* frame = ctx->NextCallFrame()) {
                CallInFrame<kDecideBaseCase>(ioLink, inStep, *frame, *slot, outValue);
                return;
            }
        }
    }
    CallWithCells(ioLink, inStep, outValue);
}

namespace {

// The cells of a call in its frame, from fFirst up to fEnd, disposed when
// the call is over.
struct lc_FrameCells {
    Cell* fFirst;
    Cell* fEnd;
    lc_FrameCells(Cell* inFirst, Cell* inEnd) : fFirst(inFirst), fEnd(inEnd) {}
    lc_FrameCells(const lc_FrameCells&) = delete;
    lc_FrameCells& operator=(const lc_FrameCells&) = delete;
    ~lc_FrameCells()
    {
        for (Cell* c = fFirst; c != fEnd; ++c)
            cell_Dispose(c);
    }
};

}   // namespace

template <bool kDecideBaseCase>
[[gnu::always_inline]] inline void
VLineCode::CallInFrame(cctLink& ioLink, const Step& inStep, VDBLanguageContext_interpreted::CallFrame& ioFrame,
                       VDBLanguageContext_interpreted::CalledMethod& ioSlot, Cell* outValue) const
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    Cell* const cells = VDBLanguageContext_interpreted::FrameCells(ioFrame);
    const uint32_t* const arguments = fArguments.data() + inStep.fIndex;
    const uint32_t count = inStep.fCount;
    // One real argument of a parameter and a constant ("fib($1-1)"): a
    // callee of the base case's shape decides its If on it before its frame
    // is written, and its base case ends the call there; the line it goes
    // on at otherwise is run at once.
    int32_t decided = 0;
    double real = 0;
    const bool shapedReal = kDecideBaseCase && count == 1 && TakeShapedReal(ioLink, fExpressions[arguments[0]], real);
    if (shapedReal) [[likely]] {
        decided = ctx->DecideSiteBaseCase(ioSlot, real, outValue);
        if (decided < 0)
            return;
    }
    cell_Undefined(&cells[0]);
    lc_FrameCells held{cells, cells + 1};
    // One argument read where it lies, the most common call, without the
    // loop (a scalar copied: nothing to dispose of, nothing raised); any
    // other through it.
    uint32_t a = 0;
    if (shapedReal) [[likely]] {
        cells[1].fKind = CV_Real;
        cells[1].fSpare = 0;
        cv_Set(cells[1], kCVOffPayload, real);
        held.fEnd = cells + 2;
        a = 1;
    } else if (count == 1 && TakeShapedArgument(ioLink, fExpressions[arguments[0]], cells + 1)) [[likely]] {
        held.fEnd = cells + 2;
        a = 1;
    }
    for (; a < count; ++a) {
        Cell* c = held.fEnd++;   // disposed from now on, whatever the argument does
        const uint32_t x = arguments[a];
        const Expression& e = fExpressions[x];
        if (TakeShapedArgument(ioLink, e, c))
            continue;   // read where it lies: nothing raised
        if (!e.fOperandWithConstant || !OperandWithConstant(ioLink, e, c)) {
            cell_Undefined(c);
            if (!TakePlainScalar(ioLink, e, c))
                Evaluate(ioLink, x, c);
        }
        c->fSpare = 0;
        if (ctx->GetError() != 0)
            return;   // a failed argument skips the call
    }
    const int32_t err = decided > 0
                            ? ctx->RunSiteLastStatement(ioFrame, ioSlot, fFrameNames[inStep.fFrameName], 1, decided)
                            : ctx->RunSiteMethod(ioFrame, ioSlot, fFrameNames[inStep.fFrameName], int32_t(count));
    if (err != 0 && ctx->GetError() == 0)
        ctx->SetError(err);
    cell_MoveValue(outValue, &cells[0]);   // $0 moves into the result
    cell_Undefined(&cells[0]);
    held.fFirst = cells + 1;
}

void VLineCode::CallWithCells(cctLink& ioLink, const Step& inStep, Cell* outValue) const
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    // $0 and the arguments, contiguous; disposed on every path.
    lc_CallCells cells;
    if (!cells.Reserve(inStep.fCount + 1)) {
        lc_Raise(ctx, ovak::kLangErr_BadParameterCount);
        return;
    }
    cell_Undefined(&cells.fData[0]);
    cells.fCount = 1;
    for (uint32_t a = 0; a < inStep.fCount; ++a) {
        Cell* c = &cells.fData[cells.fCount++];
        LC_EVALUATE(fArguments[inStep.fIndex + a], c);
        c->fSpare = 0;
        if (ctx->GetError() != 0)
            return;   // a failed argument skips the call
    }
    // The call runs here, inline, to the callee's lines.
    const int32_t err = ctx->CallDecodedMethod(Name(inStep.fName), fFrameNames[inStep.fFrameName], cells.fCount - 1,
                                               cells.fData, inStep.fNameHash);
    if (err != 0 && ctx->GetError() == 0)
        ctx->SetError(err);
    cell_MoveValue(outValue, &cells.fData[0]);   // $0 moves into the result
    cell_Undefined(&cells.fData[0]);
}

void VLineCode::EvaluateArgument(const void* inCode, cctLink& ioLink, uint32_t inExpression, Cell* outValue)
{
    static_cast<const VLineCode*>(inCode)->Evaluate(ioLink, inExpression, outValue);
}

void VLineCode::CallCommand(cctLink& ioLink, const Step& inStep, Cell* outValue) const
{
    const VDecodedArguments arguments{
        &VLineCode::EvaluateArgument,      this,         &ioLink, fArgumentStarts.data() + inStep.fIndex,
        fArguments.data() + inStep.fIndex, inStep.fCount};
    calculLink eval(ioLink.fContext, ioLink.fBlock, ioLink.fLine, fLineLimit);
    eval.UseCommandSites(fSites);
    const champoper* token = reinterpret_cast<const champoper*>(reinterpret_cast<const uint8_t*>(*ioLink.fLine) +
                                                                kCalcHeaderSize + inStep.fToken);
    if (inStep.fKind == OperandKind::kPluginCall)
        eval.CallPluginCommandAt(token, inStep.fAt, arguments, outValue);
    else
        eval.CallCommandAt(token, inStep.fAt, arguments, outValue);
}

template <bool kFast, bool kLongs>
bool VLineCode::RunRealsStatementAs(cctLink& ioLink) const
{
    double tolerance = -1;
    Number n{};
    V8ZVariables::Entry* entry = nullptr;
    Cell* slot = nullptr;
    double first = 0;
    bool firstLong = false;
    if (fTargetIsFirstOperand) {
        // "v:=v+...": the target's entry is the first operand's, read once.
        // It must hold a real (or a longint, below) for the steps, which
        // only read variables: it is still there, of that kind, when the
        // result is written.
        if constexpr (kFast) {
            entry = fTargetScope == 1 ? ioLink.fContext->FindProcessVariableByIDFast(fTargetNameID)
                                      : ioLink.fContext->FindVariableByIDFast(fTargetScope, fTargetNameID);
            if (entry == nullptr)
                goto slow;
        } else {
            entry = fTargetScope == 1
                        ? ioLink.fContext->FindProcessVariableByID(fTargetNameID, Name(fTargetName))
                        : ioLink.fContext->FindVariableByID(fTargetScope, fTargetNameID, Name(fTargetName), false);
        }
        if (entry == nullptr)
            return false;
        slot = &entry->fValue;
        if (slot->fKind == CV_Real) [[likely]] {
            first = cv_Get<double>(*slot, kCVOffPayload);
            if (fStatementOps->fNegate)
                first = -first;
        } else if (slot->fKind == CV_Long && (kLongs || fFirstOperandCombined)) {
            // A longint (a declared one): without kLongs only when a step
            // combines it, which makes it a real as its real would be.
            int32_t whole = cv_Get<int32_t>(*slot, kCVOffPayload);
            if (fStatementOps->fNegate)
                whole = int32_t(0u - uint32_t(whole));
            first = double(whole);
            firstLong = true;
        } else {
            goto notReals;
        }
    }
    LC_REALS_FROM(fStatementOps, fTargetIsFirstOperand, first, firstLong, tolerance, n, notReals, kFast, slow, kLongs);
    if (fTargetIsFirstOperand) {
        if (n.fKind == CV_Real) [[likely]] {
            if (!firstLong) [[likely]] {
                cv_Set(*slot, kCVOffPayload, n.fReal);
                ++entry->fStamp;
                return true;
            }
            if ((entry->fAttributes & kVarAttr_KindFixed) != 0) {
                // A declared longint: the real rounded, as lc_StoreNumberAs
                // stores it.
                cell_SetLongintPayload(*slot, Num2LongintInline(n.fReal));
                ++entry->fStamp;
                return true;
            }
        }
    } else if (fTargetIsParameter) {
        slot = ioLink.fBlock != nullptr ? ioLink.fBlock->GetParameter(fTargetParameter) : nullptr;
    } else {
        if constexpr (kFast) {
            entry = fTargetScope == 1 ? ioLink.fContext->FindProcessVariableByIDFast(fTargetNameID)
                                      : ioLink.fContext->FindVariableByIDFast(fTargetScope, fTargetNameID);
            if (entry == nullptr)
                goto slow;   // found or made there
        } else {
            entry = fTargetScope == 1
                        ? ioLink.fContext->FindProcessVariableByID(fTargetNameID, Name(fTargetName), true)
                        : ioLink.fContext->FindVariableByID(fTargetScope, fTargetNameID, Name(fTargetName), true);
        }
        if (entry != nullptr)
            slot = &entry->fValue;
    }
    if (slot != nullptr && cell_IsScalar(slot->fKind) &&
        (slot->fKind == n.fKind || (entry == nullptr ? !IsTypedParameterCell(*slot, fTargetParameter)
                                                     : (entry->fAttributes & kVarAttr_KindFixed) == 0))) {
        slot->fKind = n.fKind;   // its declared mark stays
        if (n.fKind == CV_Real) {
            cv_Set(*slot, kCVOffPayload, n.fReal);
        } else if (kLongs && n.fKind == CV_Long) {
            cell_SetLongintPayload(*slot, n.fLong);
        } else {
            slot->fPayload[0] = n.fLong != 0 ? 1 : 0;
        }
        if (entry != nullptr)
            ++entry->fStamp;
        return true;
    }
    // A number into a declared longint, integer or real (a variable, or a
    // typed parameter) of another kind: converted where it lies, as the
    // full path converts it.
    if (slot != nullptr &&
        (entry != nullptr ? (entry->fAttributes & kVarAttr_KindFixed) != 0
                          : IsTypedParameterCell(*slot, fTargetParameter)) &&
        lc_StoreNumberAs(*slot, n.fKind, n.fLong, n.fReal)) {
        if (entry != nullptr)
            ++entry->fStamp;
        return true;
    }
notReals:
    // Another kind than reals: the steps again with longints; any other
    // computed again by the full path, which raises what is due.
    if constexpr (!kLongs)
        return RunRealsStatementAs<kFast, true>(ioLink);
    return false;
slow:
    // Nothing was changed: the same again, with the calls that finds take.
    if constexpr (kFast)
        return RunRealsStatementAs<false, kLongs>(ioLink);
    return false;
}

// (RunPlainReals, inline, calls it.)
template bool VLineCode::RunRealsStatementAs<true, false>(cctLink& ioLink) const;

// VLineCode::RunCommandLine is in VCommandSites.cpp, with the call from a
// plain site it runs inline.

void VLineCode::RunCommandLineInFull(cctLink& ioLink, const Step& inStep, bool inTryValueSite) const
{
    if (const VCommandSite* site = inTryValueSite ? fValueSite.load(std::memory_order_acquire) : nullptr;
        site != nullptr && CallCommandFromValueSite(ioLink, *site))
        return;
    Cell result;
    cell_Undefined(&result);
    CallCommand(ioLink, inStep, &result);
    cell_Dispose(&result);
    // A site of values computed takes the later calls
    // (CallCommandFromValueSite): the one the full path finds first (calls
    // reached again while the first one bound may each have kept one).
    if (fSites != nullptr) {
        if (const VCommandSite* site = FindValueSite(fSites, fCommandAt);
            site != nullptr && site != fValueSite.load(std::memory_order_relaxed))
            fValueSite.store(site, std::memory_order_release);
    }
}

void VLineCode::RunOtherForm(cctLink& ioLink) const
{
    switch (fForm) {
        case Form::kCommand:
            RunCommandLine(ioLink);
            return;
        case Form::kMemberCall:
            CallMemberStatement(ioLink);
            return;
        case Form::kMemberAssignment:
            AssignMember(ioLink);
            return;
        case Form::kCalls:
            (void)RunCallsStatement(ioLink);
            return;
        case Form::kCallAlone:
            (void)RunCallAloneStatement(ioLink);
            return;
        case Form::kCommandAlone:
            (void)RunCommandAloneStatement(ioLink);
            return;
        case Form::kAssignment:
            return;
    }
}

template <bool kCalls, bool kAlone, VLineCode::OperandKind kAloneKind>
[[gnu::always_inline]] inline bool VLineCode::RunAssignment(cctLink& ioLink) const
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    if constexpr (!kCalls) {
        if (fForm != Form::kAssignment) {
            RunOtherForm(ioLink);
            return false;
        }
    }
    int32_t index1 = -1, index2 = -1;
    if constexpr (!kCalls) {
        if (fTargetIndexCount != 0 && !ReadIndexes(ioLink, fTargetIndexCount, fTargetIndexes, &index1, &index2))
            return false;
    }
    Cell value;
    double tolerance = -1;
    Number n{};
    // A statement of reals into a plain target came here once its reals
    // failed (RunPlainReals): its numbers are tried on longints and reals
    // at once, not on reals again.
    bool plain = false;
    if constexpr (!kCalls) {
        const Expression& e = fExpressions[0];
        plain = e.fNumbers && ((e.fReals && !fRealsIntoPlainTarget && EvaluateReals(ioLink, e, tolerance, n)) ||
                               EvaluateNumbers(ioLink, 0, tolerance, n));
    }
    if (plain) {
        lc_NumberCell(n.fKind, n.fLong, n.fReal, value);
    } else {
        // A method's result (nearly every statement that is not of numbers)
        // without the rest of the evaluation; its numbers were tried.
        if constexpr (kCalls && kAlone && kAloneKind == OperandKind::kCommandCall) {
            cell_Undefined(&value);
            EvaluateAlone<OperandKind::kCommandCall>(ioLink, fExpressions[0], &value);
        } else if constexpr (kCalls && kAlone) {
            cell_Undefined(&value);
            EvaluateAlone<OperandKind::kMethodCall, true>(ioLink, fExpressions[0], &value);
        } else if constexpr (kCalls) {
            cell_Undefined(&value);
            EvaluateCalls(ioLink, fExpressions[0], &value);
        } else if (const Expression& e = fExpressions[0]; e.fSingle == Expression::Single::kCallAlone) {
            cell_Undefined(&value);
            EvaluateCallAlone(ioLink, e, &value);
        } else
            EvaluateSteps(ioLink, 0, &value);
        if (ctx->GetError() != 0) {
            DisposeCV(&value);
            return false;
        }
    }
    value.fSpare = 0;
    Cell* slot = nullptr;
    V8ZVariables::Entry* entry = nullptr;
    if (fTargetIsParameter) {
        slot = ioLink.fBlock != nullptr ? ioLink.fBlock->GetParameter(fTargetParameter) : nullptr;
        if (slot == nullptr) {
            DisposeCV(&value);
            lc_Raise(ctx, ovak::kLangErr_BadForParameter);
            return false;
        }
    } else {
        entry = ctx->FindVariableByID(fTargetScope, fTargetNameID, Name(fTargetName), true);
        if (entry == nullptr) {
            DisposeCV(&value);
            lc_Raise(ctx, -108);
            return false;
        }
        slot = &entry->fValue;
    }
    if (index1 != -1 && slot->fKind == CV_Blob && index2 == -1) {
        // The low byte of the value goes into the BLOB at the index.
        const int err = SetBlobByte(*slot, index1, value);
        DisposeCV(&value);
        if (err == kCV_OutOfRange)
            lc_Raise(ctx, ovak::kLangErr_IndexOutOfRange);
        else if (err != kCV_OK)
            lc_Raise(ctx, 54);
        if (entry != nullptr)
            ++entry->fStamp;
        return false;
    }
    if (index1 != -1) {
        // An element: the value is converted to the array's kind.
        if (!IsArrayKind(slot->fKind)) {
            DisposeCV(&value);
            lc_Raise(ctx, ovak::kLangErr_NotAnArray);
            return false;
        }
        int err = SetArrayNumberElem(*slot, index1, value);
        if (err == kCV_BadKind)
            err = SetArrayCVElem(slot, index1, index2, &value, kCVSetHandOver | kCVSetConvert);
        if (err == kCV_OutOfRange)
            lc_Raise(ctx, ovak::kLangErr_IndexOutOfRange);
        else if (err == kCV_BadKind)
            lc_Raise(ctx, 54);
        else if (err != kCV_OK)
            lc_Raise(ctx, -108);
        ++entry->fStamp;
        return false;
    }
    // A scalar over a scalar of the same kind, or of a variable whose kind
    // may change: the value's bytes replace the old ones (its declared mark
    // stays), as AssignCell does.
    if (lc_ScalarReplaces(entry, *slot, fTargetParameter, value.fKind)) {
        cell_CopyScalar(slot, &value, slot->fSpare);
        if (entry != nullptr)
            ++entry->fStamp;
        return plain;
    }
    // A number (of numbers, or a real or longint a call gave) into a
    // declared longint, integer or real (a variable, or a typed parameter)
    // of another kind: converted where it lies, as AssignCell converts it.
    if (!plain && (value.fKind == CV_Real || value.fKind == CV_Long)) {
        n.fKind = value.fKind;
        n.fLong = value.fKind == CV_Long ? cv_Get<int32_t>(value, kCVOffPayload) : 0;
        n.fReal = value.fKind == CV_Real ? cv_Get<double>(value, kCVOffPayload) : 0;
    } else if (!plain) {
        n.fKind = CV_Undefined;
    }
    if (lc_TargetKindFixed(entry, *slot, fTargetParameter) && lc_StoreNumberAs(*slot, n.fKind, n.fLong, n.fReal)) {
        if (entry != nullptr)
            ++entry->fStamp;
        return plain;
    }
    if (const int err =
            AssignCell(entry, slot, &value, entry == nullptr && IsTypedParameterCell(*slot, fTargetParameter));
        err != 0)
        lc_Raise(ctx, err);
    return false;
}

bool VLineCode::RunOtherStatement(cctLink& ioLink) const { return RunAssignment<false>(ioLink); }

bool VLineCode::RunElementStatement(cctLink& ioLink) const
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    const Step& s = fSteps[fExpressions[0].fFirst];
    // The steps' start: the check of the stack, then the key (which runs
    // no code: computed again by the full path it stays the same).
    if (!ctx->CheckFreeStack())
        return false;
    // A key of reals that is a whole longint (a counter, a remainder) is
    // the position as ReadSubscriptKey makes it; it raises nothing.
    const uint32_t keyExpression = uint32_t(fMemberSubscripts[s.fMembers]);
    const Expression& keyCode = fExpressions[keyExpression];
    double tolerance = -1;
    Number n{};
    int32_t position = 0;
    Cell key;
    if (keyCode.fReals) [[likely]] {
        LC_REALS(keyCode, tolerance, n, keyNotReals);
        if (n.fKind == CV_Real && n.fReal >= -2147483648.0 && n.fReal <= 2147483647.0 &&
            double(int32_t(n.fReal)) == n.fReal) [[likely]] {
            position = int32_t(n.fReal);
            goto keyRead;
        }
    }
keyNotReals:
    if (!ReadSubscriptKey(ioLink, int32_t(keyExpression), &key))
        return false;
    if (key.fKind != CV_Long) {
        cell_Dispose(&key);
        return RunOtherStatement(ioLink);
    }
    position = cv_Get<int32_t>(key, kCVOffPayload);
keyRead:
    const Cell* cell = OperandCell(ioLink, s);
    Cell value;
    if (cell == nullptr || cell->fKind != CV_Collection || !lc_ReadTextElement(*cell, position, &value))
        return RunOtherStatement(ioLink);
    (void)ctx->CheckErrorStack();
    if (ctx->GetError() != 0) {
        DisposeCV(&value);
        return false;
    }
    value.fSpare = 0;
    V8ZVariables::Entry* entry = ctx->FindVariableByID(fTargetScope, fTargetNameID, Name(fTargetName), true);
    if (entry == nullptr) {
        DisposeCV(&value);
        lc_Raise(ctx, -108);
        return false;
    }
    // The text into a variable that is no array and takes a text as it is
    // (of no fixed kind, or a text already): its old value released and
    // the share moved in, its declared mark kept, as AssignCell does.
    Cell* slot = &entry->fValue;
    if (!IsArrayKind(slot->fKind) && ((entry->fAttributes & kVarAttr_KindFixed) == 0 || slot->fKind == value.fKind)) {
        const uint8_t spare = slot->fSpare;
        cell_Dispose(slot);
        cell_MoveStartKind(slot, &value);
        slot->fSpare = spare;
        ++entry->fStamp;
        // Nothing after the check of the error stack above raises.
        return true;
    }
    if (const int err = AssignCell(entry, slot, &value, false); err != 0)
        lc_Raise(ctx, err);
    return false;
}

OVAK_HOT_CODE bool VLineCode::RunCallsStatement(cctLink& ioLink) const { return RunAssignment<true>(ioLink); }

[[gnu::always_inline]] inline bool VLineCode::RunCallInPlace(cctLink& ioLink) const
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    const Step& s = fSteps[fExpressions[0].fFirst];
    // The callee first (finding it raises nothing): most that do not run
    // wholly in place leave here. Then the checks and finds of the full
    // road. A stack too short raises its error here: the full road then
    // finds the error set and calls nothing, as after its own check.
    VDBLanguageContext_interpreted::CalledMethod* method =
        ctx->FindSiteMethod(Name(s.fName), s.fNameHash, fCallSites | s.fName);
    if (method == nullptr || !method->fInPlace || !ctx->CheckFreeStack()) [[unlikely]]
        return false;
    VDBLanguageContext_interpreted::CallFrame* frame = ctx->NextCallFrame();
    if (frame == nullptr) [[unlikely]]
        return false;
    Cell* const cells = VDBLanguageContext_interpreted::FrameCells(*frame);
    if (!TakeShapedArgument(ioLink, fExpressions[fArguments[s.fIndex]], cells + 1))
        return false;
    cell_Undefined(cells);
    if (!ctx->RunSiteMethodInPlace(*frame, *method, int32_t(s.fCount)))
        return false;
    // $0 is the value as a call's result is taken: a scalar as it is, its
    // mark left behind (the target is never a cell of this frame).
    Cell& result = cells[0];
    const uint8_t kind = result.fKind;
    if (!cell_TakenAsItIs(kind)) [[unlikely]]
        return false;
    Cell* slot = nullptr;
    V8ZVariables::Entry* entry = nullptr;
    if (fTargetIsParameter) {
        slot = ioLink.fBlock != nullptr ? ioLink.fBlock->GetParameter(fTargetParameter) : nullptr;
        if (slot == nullptr) [[unlikely]]
            return false;
    } else {
        entry = ctx->FindVariableByIDFast(fTargetScope, fTargetNameID);
        if (entry == nullptr) [[unlikely]]
            entry = ctx->FindVariableByID(fTargetScope, fTargetNameID, Name(fTargetName), true);
        if (entry == nullptr) [[unlikely]]
            return false;
        slot = &entry->fValue;
    }
    // Assigned as RunAssignment assigns a call's result of these kinds.
    if (lc_ScalarReplaces(entry, *slot, fTargetParameter, kind)) [[likely]] {
        cell_CopyScalar(slot, &result, slot->fSpare);
    } else if (!lc_TargetKindFixed(entry, *slot, fTargetParameter) ||
               !lc_StoreNumberAs(*slot, kind, kind == CV_Long ? cv_Get<int32_t>(result, kCVOffPayload) : 0,
                                 kind == CV_Real ? cv_Get<double>(result, kCVOffPayload) : 0)) {
        return false;
    }
    cell_Undefined(&result);
    if (entry != nullptr)
        ++entry->fStamp;
    return true;
}

bool VLineCode::RunCallAloneStatement(cctLink& ioLink) const
{
    return (fCallInPlace && RunCallInPlace(ioLink)) || RunCallAloneInFull(ioLink);
}

bool VLineCode::RunCallAloneInFull(cctLink& ioLink) const { return RunAssignment<true, true>(ioLink); }

bool VLineCode::RunCommandAloneStatement(cctLink& ioLink) const
{
    return RunAssignment<true, true, OperandKind::kCommandCall>(ioLink);
}

int VLineCode::TestOnNumbers(cctLink& ioLink) const
{
    const Expression& e = fExpressions[0];
    if (!e.fNumbers)
        return -1;
    if (e.fOperandAgainstConstant) {
        // The steps of EvaluateReals for this shape, without its loop: a
        // real operand against the constant; another kind takes the steps.
        const NumberOp& b = fNumberOps[e.fProgram + 1];
        if (double l = 0; RealOperand(ioLink, fNumberOps[e.fProgram], l)) {
            double tolerance = -1;
            return lc_Compared(lc_Sign(l, b.fRealConstant, lc_Tolerance(ioLink.fContext, tolerance)), b.fOperator);
        }
    }
    return TestOnNumberSteps(ioLink);
}

int VLineCode::TestOnNumberSteps(cctLink& ioLink) const
{
    double tolerance = -1;
    Number n{};
    const Expression& e = fExpressions[0];
    if (e.fReals) {
        LC_REALS(e, tolerance, n, notReals);
        return n.fKind == CV_Bool ? (n.fLong != 0 ? 1 : 0) : -1;
    }
notReals:
    if (EvaluateNumbers(ioLink, 0, tolerance, n))
        return n.fKind == CV_Bool ? (n.fLong != 0 ? 1 : 0) : -1;
    return -1;
}

bool VLineCode::EvaluateOtherCondition(cctLink& ioLink, Cell* outValue) const
{
    // A condition of numbers calls nothing: it needs no check of the stack.
    double tolerance = -1;
    Number n{};
    if (TryNumbers(ioLink, 0, tolerance, n)) {
        lc_NumberCell(n.fKind, n.fLong, n.fReal, *outValue);
        return true;
    }
    EvaluateRest(ioLink, 0, outValue);   // its numbers were tried
    return false;
}
