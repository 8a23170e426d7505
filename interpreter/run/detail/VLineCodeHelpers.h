// What the files of the decoded lines share: the cell copies and errors of
// their runs, the numbers read from cells and the longint conversions that
// the decoder lays out and the runs compute with. Inline, for the runs'
// hot paths.
// Thread rule: plain functions on the caller's cells and context.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/run/detail/VCellMoves.h"
#include "interpreter/run/detail/VInterpreterLink.h"
#include "interpreter/run/detail/VLineCode.h"
#include "platform/core/VJSONValue.h"
#include "values/Conversions.h"
#include "values/context/VLanguageErrors.h"
#include "values/detail/CellSlots.h"
#include "values/tokens/TokenFormat.h"

namespace interp_lines {

using namespace interp_cells;

using Cell = champvar_template<256>;

// copycv, done in place for the cells that own nothing; false when memory
// runs out.
inline bool lc_Copy(const Cell* inSource, Cell* outDest)
{
    if (cell_IsScalar(inSource->fKind)) {
        std::memcpy(outDest, inSource, 16);
        return true;
    }
    // An object or collection into an empty cell (a parameter or variable
    // read with members, nearly always): one reference more, as copycv
    // makes it.
    const uint8_t kind = inSource->fKind;
    if ((kind == CV_Object || kind == CV_Collection) && outDest->fKind == CV_Undefined) {
        ovak::IRefCountable* o = nullptr;
        if (kind == CV_Object)
            o = cvdetail::CellPtr<ovak::VJSONObject>(*inSource);
        else
            o = cvdetail::CellPtr<ovak::VJSONArray>(*inSource);
        if (o != nullptr)
            o->Retain();
        outDest->fKind = kind;
        std::memcpy(cv_Bytes(*outDest) + 2, cv_Bytes(*inSource) + 2, 8);
        return true;
    }
    return copycv(inSource, outDest);
}

// A text element of a collection read by its position (a list of names
// walked by a counter, nearly always), into outValue (undefined): the
// stored buffer shared, as do_ObGet gives it, without its dispatch on the
// container's and the key's kinds; false, with nothing done, for any other
// case (no collection, a position outside it, an element of another kind),
// which do_ObGet reads and reports.
[[gnu::always_inline]] inline bool lc_ReadTextElement(const Cell& inCollection, int32_t inIndex, Cell* outValue)
{
    const ovak::VJSONArray* array = cv_Get<ovak::VJSONArray*>(inCollection, kCVOffPayload);
    if (array == nullptr || inIndex < 0 || int64_t(inIndex) >= int64_t(array->GetCount()))
        return false;
    ovak::StStorageLockerUse use(array->GetStorage());
    const ovak::VJSONValue* value = array->GetAtPtr(size_t(inIndex));
    if (value == nullptr || value->GetType() != ovak::JSON_string)
        return false;
    std::memset(outValue, 0, 24);
    (void)VStringToCV(*value->GetStringPtr(), outValue);
    return true;
}

// The cells of a call's arguments (and $0), contiguous: the first ones on
// the stack, more on the heap; disposed on every path.
struct lc_CallCells {
    Cell fInline[4];
    std::unique_ptr<Cell[]> fHeap;
    Cell* fData = fInline;
    int fCount = 0;
    lc_CallCells() = default;
    lc_CallCells(const lc_CallCells&) = delete;
    lc_CallCells& operator=(const lc_CallCells&) = delete;
    ~lc_CallCells()
    {
        for (int i = 0; i < fCount; ++i)
            cell_Dispose(&fData[i]);
    }
    // Room for inCount cells; false when no memory is left for them.
    bool Reserve(uint32_t inCount)
    {
        if (inCount <= 4)
            return true;
        fHeap.reset(new (std::nothrow) Cell[inCount]);
        fData = fHeap.get();
        return fData != nullptr;
    }
};

// A language error raised and taken onto the context's stack.
inline void lc_Raise(VDBLanguageContext_interpreted* ioContext, int inNumber)
{
    ovak::RaiseLanguageError(inNumber);
    (void)ioContext->CheckErrorStack();
}

// A real or longint cell as a number; false for the other kinds.
inline bool lc_ReadNumber(const Cell& inCell, uint8_t& outKind, int32_t& outLong, double& outReal)
{
    outKind = inCell.fKind;
    if (outKind == CV_Real) {
        outReal = cv_Get<double>(inCell, kCVOffPayload);
        return true;
    }
    if (outKind == CV_Long) {
        outLong = cv_Get<int32_t>(inCell, kCVOffPayload);
        return true;
    }
    return false;
}

// A real as a longint, as Num2Longint gives it; whole numbers without a call.
inline int32_t lc_Longint(double inValue)
{
#if defined(__SSE2__)
    // The truncation gives the "indefinite" INT32_MIN for a value out of
    // range or not a number, which compares equal only to -2^31 itself:
    // one conversion each way, no range test.
    const int32_t whole = _mm_cvttsd_si32(_mm_set_sd(inValue));
    if (double(whole) == inValue)
        return whole;
#else
    if (inValue >= -2147483648.0 && inValue <= 2147483647.0) {
        const int32_t whole = int32_t(inValue);
        if (double(whole) == inValue)
            return whole;
    }
#endif
    return Num2Longint(inValue);
}

// The multiplier of lc_RemainderByMagic for a divisor of magnitude
// inDivisor: 2^64 / inDivisor rounded up (0 for 0 and 1, whose remainders
// are all 0).
constexpr uint64_t lc_RemainderMagic(uint32_t inDivisor) { return inDivisor == 0 ? 0 : UINT64_MAX / inDivisor + 1; }

// A real that is a whole number in the longint range as that longint:
// false for any other value.
inline bool lc_WholeLongint(double inValue, int32_t& outWhole)
{
#if defined(__SSE2__)
    outWhole = _mm_cvttsd_si32(_mm_set_sd(inValue));
    return double(outWhole) == inValue;
#else
    if (!(inValue >= -2147483648.0 && inValue <= 2147483647.0))
        return false;
    outWhole = int32_t(inValue);
    return double(outWhole) == inValue;
#endif
}

// inLeft % d as int64_t(inLeft) % int64_t(d) gives it (the sign of inLeft,
// 0 for a divisor of 0), for a divisor d of magnitude inMagnitude, through
// its multiplier (lc_RemainderMagic): two multiplications instead of a
// division, exact for every 32-bit dividend and divisor (the remainder of
// the magnitudes is the high word of the fraction's low word times the
// divisor).
inline int32_t lc_RemainderByMagic(int32_t inLeft, uint32_t inMagnitude, uint64_t inMagic)
{
    const uint32_t magnitude = inLeft < 0 ? 0u - uint32_t(inLeft) : uint32_t(inLeft);
    const uint64_t fraction = inMagic * magnitude;
    const uint32_t r = uint32_t((static_cast<unsigned __int128>(fraction) * uint64_t(inMagnitude)) >> 64);
    return inLeft < 0 ? -int32_t(r) : int32_t(r);
}

// lc_Longint for a whole number in the longint range, which calls
// nothing: false for any other value.
// A number of the runs (a real, a longint or a boolean) as its cell.
inline void lc_NumberCell(uint8_t inKind, int32_t inLong, double inReal, Cell& outCell)
{
    outCell.fKind = inKind;
    outCell.fSpare = 0;
    if (inKind == CV_Real)
        cv_Set(outCell, kCVOffPayload, inReal);
    else if (inKind == CV_Long)
        cv_Set(outCell, kCVOffPayload, inLong);
    else
        outCell.fPayload[0] = inLong != 0 ? 1 : 0;
}

// A comparison's result from the sign of left - right.
inline int32_t lc_Compared(int inSign, uint8_t inOperator)
{
    switch (inOperator) {
        case stinf:
            return inSign < 0;
        case stsup:
            return inSign > 0;
        case stegal:
            return inSign == 0;
        case stdif:
            return inSign != 0;
        case stinfegal:
            return inSign <= 0;
        default:
            return inSign >= 0;
    }
}

}   // namespace interp_lines

// The cell of a step's variable or parameter operand, read where it lies
// (null when it has none).
[[gnu::always_inline]] inline const champvar_template<256>* VLineCode::OperandCell(cctLink& ioLink,
                                                                                   const Step& inStep) const
{
    if (inStep.fKind == OperandKind::kParameter)
        return ioLink.fBlock != nullptr ? ioLink.fBlock->GetParameter(inStep.fParameter) : nullptr;
    if (const V8ZVariables::Entry* entry =
            ioLink.fContext->FindVariableByID(inStep.fScope, inStep.fNameID, Name(inStep.fName), false))
        return &entry->fValue;
    return nullptr;
}
