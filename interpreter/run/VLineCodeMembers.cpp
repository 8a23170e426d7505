// The runs of decoded lines that read and write members of objects and
// collections: members read by name or by brackets after an operand, the
// container of an assigned member, a member assigned and a member
// function called for its effect. They raise the evaluator's errors at the
// same points.
#include "interpreter/run/detail/VLineCode.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "interpreter/run/detail/VLineCodeHelpers.h"

#include "interpreter/run/detail/VContextCalls.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/run/VExpressionEvaluator.h"
#include "interpreter/run/detail/VInterpreterLink.h"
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

// The errors of a member read by brackets: a number key that is not a
// whole longint, any key but a text on a null value.
constexpr int kErrSubscriptNotWhole = -10712;
constexpr int kErrNullObject = -10701;

}   // namespace

void VLineCode::ReadMembers(cctLink& ioLink, uint8_t inCount, uint32_t inFirst, Cell* ioValue) const
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    uint8_t m = 0;
    while (m < inCount && ctx->GetError() == 0) {
        if (fMemberSubscripts[inFirst + m] >= 0) {
            ReadSubscript(ioLink, fMemberSubscripts[inFirst + m], ioValue);
            ++m;
            continue;
        }
        // A run of members by name. Members of plain objects, nearly all,
        // are read where they lie; the rest (another kind on the way, a
        // shared object) member by member.
        uint8_t end = m;
        while (end < inCount && fMemberSubscripts[inFirst + end] < 0)
            ++end;
        if (ioValue->fKind == CV_Object)
            m = uint8_t(m + ovak::do_ObGetPlainMembers(ctx, *ioValue, &fMemberNames[inFirst + m], uint8_t(end - m)));
        for (; m < end && ctx->GetError() == 0; ++m) {
            Cell result;
            cell_Undefined(&result);
            if (ioValue->fKind != CV_Null) {
                (void)ovak::do_ObGet(ctx, *ioValue, fMemberKeys[inFirst + m], fMemberNames[inFirst + m], result);
                (void)ctx->CheckErrorStack();
            }
            cell_Dispose(ioValue);
            cell_Move(ioValue, &result);
        }
    }
}

void VLineCode::ReadSubscript(cctLink& ioLink, int32_t inExpression, Cell* ioValue) const
{
    Cell key;
    if (!ReadSubscriptKey(ioLink, inExpression, &key))
        return;
    Cell result;
    cell_Undefined(&result);
    ReadSubscriptOf(ioLink.fContext, *ioValue, &key, &result);
    DisposeCV(ioValue);
    *ioValue = result;
}

bool VLineCode::ReadSubscriptKey(cctLink& ioLink, int32_t inExpression, Cell* outKey) const
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    Cell& key = *outKey;
    cell_Undefined(&key);
    // A key of numbers (a counter, a remainder) is computed without a cell;
    // a whole real within the longint range is its own position.
    double tolerance = -1;
    Number n{};
    if (TryNumbers(ioLink, uint32_t(inExpression), tolerance, n)) {
        if (ctx->GetError() != 0)
            return false;
        if (n.fKind == CV_Long || (n.fKind == CV_Real && n.fReal >= -2147483648.0 && n.fReal <= 2147483647.0 &&
                                   double(int32_t(n.fReal)) == n.fReal)) {
            key.fKind = CV_Long;
            cv_Set(key, kCVOffPayload, n.fKind == CV_Long ? n.fLong : int32_t(n.fReal));
            return true;
        }
        lc_NumberCell(n.fKind, n.fLong, n.fReal, key);
    } else {
        Evaluate(ioLink, uint32_t(inExpression), &key);
    }
    if (ctx->GetError() != 0) {
        DisposeCV(&key);
        return false;
    }
    // A number is a position: a longint, exactly.
    if (key.fKind == CV_Real || key.fKind == CV_Long8 || key.fKind == CV_Word) {
        int32_t index = 0;
        bool overflow = false;
        double asReal = 0;
        const bool converted = CVToLong(key, &index, false, &overflow) && !overflow && CVToReal(key, &asReal, true) &&
                               asReal == double(index);
        DisposeCV(&key);
        cell_Undefined(&key);
        if (!converted) {
            lc_Raise(ctx, kErrSubscriptNotWhole);
            return false;
        }
        key.fKind = CV_Long;
        cv_Set(key, kCVOffPayload, index);
    }
    return true;
}

void VLineCode::ReadSubscriptOf(VDBLanguageContext_interpreted* ioContext, const Cell& inValue, Cell* ioKey,
                                Cell* outResult)
{
    const Cell& key = *ioKey;
    if (inValue.fKind == CV_Null) {
        // A null value read by a name gives undefined; by anything else,
        // the error of a null object.
        const bool text =
            key.fKind == CV_Text || key.fKind == CV_StrVar || key.fKind == CV_StrUnicode || key.fKind == CV_Alpha;
        DisposeCV(ioKey);
        if (!text)
            lc_Raise(ioContext, kErrNullObject);
        return;
    }
    (void)ovak::do_ObGet(ioContext, inValue, key, *outResult);
    (void)ioContext->CheckErrorStack();
    cell_Dispose(ioKey);
}

void VLineCode::ReadOperandSubscript(cctLink& ioLink, const Step& inStep, Cell* outValue) const
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    // The key first: it runs no code, so the operand's cell read after it
    // holds what it held before, and the member read from it is the one a
    // copy of it would give.
    Cell key;
    if (!ReadSubscriptKey(ioLink, fMemberSubscripts[inStep.fMembers], &key))
        return;
    const Cell* cell = OperandCell(ioLink, inStep);
    if (cell != nullptr && (cell->fKind == CV_Object || cell->fKind == CV_Collection)) {
        if (cell->fKind == CV_Collection && key.fKind == CV_Long &&
            lc_ReadTextElement(*cell, cv_Get<int32_t>(key, kCVOffPayload), outValue)) {
            (void)ctx->CheckErrorStack();
            return;
        }
        ReadSubscriptOf(ctx, *cell, &key, outValue);
        return;
    }
    // Another value (nothing, an array, a text) is read as the operand
    // alone reads it, then the member from that.
    Cell base;
    cell_Undefined(&base);
    if (inStep.fKind == OperandKind::kParameter) {
        if (cell != nullptr && !lc_Copy(cell, &base))
            lc_Raise(ctx, -108);
        base.fSpare = 0;
    } else {
        ReadVariable(ioLink, inStep, &base);
    }
    if (ctx->GetError() != 0) {
        cell_Dispose(&base);
        cell_Dispose(&key);
        return;
    }
    ReadSubscriptOf(ctx, base, &key, outValue);
    cell_Dispose(&base);
}

bool VLineCode::ReadTargetContainer(cctLink& ioLink, Cell* outCurrent) const
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    Cell& current = *outCurrent;
    Evaluate(ioLink, fTargetBase, &current);
    if (ctx->GetError() != 0) {
        cell_Dispose(&current);
        return false;
    }
    auto fail = [&](int inError) {
        cell_Dispose(&current);
        lc_Raise(ctx, inError);
    };
    for (uint8_t m = 0;; ++m) {
        // Each container on the way must be an object or a collection.
        if (current.fKind == CV_Object       ? cv_Get<void*>(current, kCVOffPayload) == nullptr
            : current.fKind == CV_Collection ? cv_Get<void*>(current, kCVOffPayload) == nullptr
                                             : true) {
            fail(current.fKind == CV_Object || current.fKind == CV_Null ? -10701
                 : current.fKind == CV_Collection                       ? -10708
                                                                        : -10716);
            return false;
        }
        if (m + 1 == fTargetMemberCount)
            return true;
        Cell inner;
        cell_Undefined(&inner);
        (void)ovak::do_ObGet(ctx, current, fMemberKeys[fTargetMembers + m], fMemberNames[fTargetMembers + m], inner);
        (void)ctx->CheckErrorStack();
        cell_Dispose(&current);
        cell_Move(&current, &inner);
        if (ctx->GetError() != 0) {
            cell_Dispose(&current);
            return false;
        }
        if (current.fKind != CV_Object && current.fKind != CV_Collection) {
            fail(-10716);
            return false;
        }
    }
}

void VLineCode::AssignMember(cctLink& ioLink) const
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    Cell current;
    if (!ReadTargetContainer(ioLink, &current))
        return;
    Cell value;
    Evaluate(ioLink, 0, &value);
    if (ctx->GetError() == 0) {
        const uint32_t last = fTargetMembers + fTargetMemberCount - 1;
        (void)ovak::do_ObSet(ctx, current, fMemberKeys[last], fMemberNames[last], value);
        (void)ctx->CheckErrorStack();
    }
    DisposeCV(&value);
    cell_Dispose(&current);
}

void VLineCode::CallMemberStatement(cctLink& ioLink) const
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    Cell current;
    if (!ReadTargetContainer(ioLink, &current))
        return;
    // The arguments, owned and disposed on every path.
    lc_CallCells cells;
    if (!cells.Reserve(fCallCount)) {
        cell_Dispose(&current);
        lc_Raise(ctx, -108);
        return;
    }
    for (uint32_t a = 0; a < fCallCount; ++a) {
        Cell* c = &cells.fData[cells.fCount++];
        Evaluate(ioLink, fArguments[fCallArguments + a], c);
        c->fSpare = 0;
        if (ctx->GetError() != 0) {
            cell_Dispose(&current);
            return;   // a failed argument skips the call
        }
    }
    const uint32_t last = fTargetMembers + fTargetMemberCount - 1;
    Cell result;
    cell_Undefined(&result);
    const int status = CallMemberOfValue(ctx, ioLink.fBlock, current, fMemberKeys[last], &fMemberNames[last],
                                         cells.fData, cells.fCount, &result);
    if (status == 1 && ctx->GetError() == 0)
        lc_Raise(ctx, 317);   // no member function of that name
    DisposeCV(&result);
    cell_Dispose(&current);
}
