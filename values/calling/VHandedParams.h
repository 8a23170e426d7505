// Parameters read and written where they lie, for handlers run often: a
// longint argument read from its cell, the star operator recognised, the
// entry of a variable that the caller handed with the call, and a longint
// variable that a command reads and writes back (an offset it moves past
// what it read or wrote), in its own cell without a data source. Each falls
// back on the general accessor, so values and errors are the same.
// Thread rule: runs in the language process that called the command.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VVariableEntry.h"
#include "values/tokens/TokenFormat.h"

namespace ovak {

// The longint a Real within the longint range gives as GetLongParam reads
// it (rounded to the nearest in the current rounding mode, as nearbyint
// does); INT32_MIN for any other Real (out of range, not a number), which
// the caller then leaves to the general read, as it does for INT32_MIN
// itself. One conversion, no check of the rounding afterwards.
inline int32_t RoundedLongOrMin(double inValue)
{
#if defined(__SSE2__)
    // An unrepresentable result is the integer indefinite, INT32_MIN.
    return _mm_cvtsd_si32(_mm_set_sd(inValue));
#else
    return inValue >= -2147483648.0 && inValue <= 2147483647.0 ? int32_t(std::nearbyint(inValue)) : INT32_MIN;
#endif
}

// The longint of a Long cell, or of a Real cell as GetLongParam and the
// variables' own read convert it (rounded), when it lies within the range;
// false for anything else (the general read then raises or converts it).
inline bool ReadLongInCellInline(const champvar_template<256>& inCell, int32_t& outValue)
{
    // A Real first: the kind of the language's numbers unless declared.
    if (inCell.fKind == CV_Real) {
        const int32_t v = RoundedLongOrMin(cv_Get<double>(inCell, kCVOffPayload));
        if (v == INT32_MIN)
            return false;
        outValue = v;
        return true;
    }
    if (inCell.fKind == CV_Long) {
        outValue = cv_Get<int32_t>(inCell, kCVOffPayload);
        return true;
    }
    return false;
}

// The store of StoreLongInCell into a cell known to be a Long (inIsLong)
// or a Real.
inline void StoreLongAs(VVariableEntry& ioEntry, bool inIsLong, int32_t inValue)
{
    if (inIsLong)
        cv_Set<int32_t>(ioEntry.fValue, kCVOffPayload, inValue);
    else
        cv_Set<double>(ioEntry.fValue, kCVOffPayload, double(inValue));
    ioEntry.MarkChanged();
}

// A handed variable holding a Long or a Real, read as a longint as
// ReadLongInCellInline reads it and stored back in its own kind as
// StoreLongInCell stores it. The kind is kept from the read, so a store
// after other writes does not look at the cell again.
class VHandedLong {
public:
    // False, with nothing kept, when the entry is null or its cell holds
    // another kind or a Real out of range.
    bool Read(VVariableEntry* inEntry)
    {
        if (inEntry == nullptr || !ReadLongInCellInline(inEntry->fValue, fValue))
            return false;
        fEntry = inEntry;
        fIsLong = inEntry->fValue.fKind == CV_Long;
        return true;
    }
    int32_t Get() const { return fValue; }
    // Only after a successful Read.
    void Store(int32_t inValue) const { StoreLongAs(*fEntry, fIsLong, inValue); }

private:
    VVariableEntry* fEntry = nullptr;
    int32_t fValue = 0;
    bool fIsLong = false;
};

// Stores a longint into a Long cell, or into a Real one as the store
// converts it, as the interpreter's own store of a number does: only the
// payload is written (a scalar's other bytes mean nothing) and the change
// is recorded as every stored value is. False, with nothing done, for a
// cell of another kind.
inline bool StoreLongInCell(VVariableEntry& ioEntry, int32_t inValue)
{
    const uint8_t kind = ioEntry.fValue.fKind;
    if (kind != CV_Long && kind != CV_Real)
        return false;
    StoreLongAs(ioEntry, kind == CV_Long, inValue);
    return true;
}

// GetLongParam, with a Long or a Real in range passed as a value read
// inline.
inline int32_t GetLongParamInline(runtime8zLink* inLink, int inNumber)
{
    if (inNumber >= 1 && inNumber <= inLink->fParameterCount && inLink->fParameters != nullptr) {
        const champvar_template<256>* cell = inLink->fParameters[inNumber - 1];
        int32_t v = 0;
        if (cell != nullptr && cell->fSpare != kParamMode_Reference && ReadLongInCellInline(*cell, v))
            return v;
    }
    return GetLongParam(inLink, inNumber);
}

// IsStarParam, inline: an operator operand arrives as its token (by
// reference), or as the empty value slot that the evaluator leaves for it.
inline bool IsStarParamInline(const runtime8zLink* inLink, int inNumber)
{
    if (inLink == nullptr || inNumber < 1 || inNumber > inLink->fParameterCount)
        return false;
    const champvar_template<256>* cell = inLink->fParameters[inNumber - 1];
    if (cell == nullptr)
        return false;
    if (cell->fSpare == kParamMode_Reference)
        return cell->fKind == operation && cell->fPayload[0] == stmultiplie;
    return cell->fKind == CV_Undefined;
}

// The entry of the variable passed by reference as parameter n, when the
// call handed it and no entry of the process's tables was removed since;
// null otherwise (the variable is then found by its name). Whoever changes
// the cell goes through VVariableEntry::ChangeInPlace, which records it.
inline VVariableEntry* GetHandedEntry(const runtime8zLink* inLink, int inNumber)
{
    const uint32_t bit = inNumber >= 1 && inNumber <= 32 ? 1u << (inNumber - 1) : 0;
    return (inLink->fBoundMask & bit) != 0 ? inLink->fBound[inNumber - 1].Get() : nullptr;
}

// The picture a variable that the call handed as parameter n holds, to be
// changed where it lies as FillVPictureParam changes it (the caller then
// records the change with outEntry->MarkChanged()); null, with outEntry
// untouched, for any other parameter, which FillVPictureParam writes.
inline VPicture* GetHandedPicture(const runtime8zLink* inLink, int inNumber, VVariableEntry*& outEntry)
{
    VVariableEntry* entry = GetHandedEntry(inLink, inNumber);
    if (entry == nullptr || entry->fValue.fKind != CV_Picture)
        return nullptr;
    VPicture* picture = cv_Get<VPicture*>(entry->fValue, kCVOffPayload);
    if (picture != nullptr)
        outEntry = entry;
    return picture;
}

// Parameter n read as a longint and written back, with the values and
// errors of GetLongParam and SetLongParam through one VParamVariableHold.
// A handed variable holding a number is read and written in its cell; any
// other parameter goes through the hold, built at its first use.
class VParamLongVariable {
public:
    VParamLongVariable(runtime8zLink* inLink, int inNumber) : fLink(inLink), fNumber(inNumber) {}
    VParamLongVariable(const VParamLongVariable&) = delete;
    VParamLongVariable& operator=(const VParamLongVariable&) = delete;

    int32_t Get()
    {
        int32_t v = 0;
        if (!fHold) {
            if (const VVariableEntry* e = GetHandedEntry(fLink, fNumber);
                e != nullptr && ReadLongInCellInline(e->fValue, v))
                return v;
        }
        return GetGeneral();
    }
    // True when the last Get raised an error: the caller then writes
    // nothing and leaves the variable as it was.
    bool Failed() const { return fFailed; }

    // A Long or Real cell of a handed variable takes the number in place
    // (StoreLongInCell).
    void Set(int32_t inValue)
    {
        if (!fHold) {
            if (VVariableEntry* e = GetHandedEntry(fLink, fNumber); e != nullptr && StoreLongInCell(*e, inValue))
                return;
        }
        SetGeneral(inValue);
    }

private:
    int32_t GetGeneral();
    void SetGeneral(int32_t inValue);
    VParamVariableHold& Hold()
    {
        if (!fHold)
            fHold.emplace(fLink, fNumber);
        return *fHold;
    }

    runtime8zLink* fLink;
    int fNumber;
    bool fFailed = false;
    std::optional<VParamVariableHold> fHold;
};

}   // namespace ovak
