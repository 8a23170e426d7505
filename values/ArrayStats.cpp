// Array statistics: which statistic each array kind supports and in which
// toolbox value it comes back, over the arithmetic of _ComputeStatistics.
// Elements are read only up to what the element handle really holds.
#include "values/ArrayStats.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "values/detail/ArrayReading.h"

using cvarray::Cell;
using cvarray::DateNumber;

// Computes one statistic over an array's elements, leaving out element 0, and hands it back as a
// new toolbox value. ComputeArrayStatistics clears the result, refuses unknown functions and
// dispatches on the array kind: real, short, long and time elements go through NumericStatistic
// into the shared arithmetic, while dates and booleans have loops of their own. Those loops are
// bounded by ReadableCount, so a handle shorter than the declared count shrinks n. No state is
// kept between calls. A failed allocation shows as a null result beside kCV_OK, so the code alone
// does not prove that a value exists.
template <class T>
double _ComputeStatistics(const T* inStorage, int inCount, EStatisticalFunction inFunction)
{
    const uint8_t* base = reinterpret_cast<const uint8_t*>(inStorage);
    // Copying the bytes out means the storage need not be aligned for T. Index 0 is element 0,
    // hence the loops that start at 1.
    auto at = [base](int i) {
        T v;
        std::memcpy(&v, base + size_t(i) * sizeof(T), sizeof(T));
        return double(v);
    };
    const int n = inCount;
    double sum = 0, squares = 0;
    for (int i = 1; i <= n; ++i) {
        double v = at(i);
        sum += v;
        squares += v * v;
    }
    switch (inFunction) {
        case eStatSum:
            return sum;
        case eStatAverage:
            // Without elements this is 0.0 / 0.0, a NaN and not an error.
            return sum / double(n < 0 ? 0 : n);
        case eStatMax:
        case eStatMin: {
            // Must come before at(1): with no elements the storage pointer may be null.
            if (n <= 0)
                return 0;
            double r = at(1);
            for (int i = 2; i <= n; ++i) {
                double v = at(i);
                if (inFunction == eStatMax ? v > r : v < r)
                    r = v;
            }
            return r;
        }
        case eStatSumSquares:
            return squares;
        case eStatStandardDeviation:
        case eStatVariance: {
            double dn = double(n < 0 ? 0 : n);
            // Sample variance (divisor n - 1) from the two totals: 1, 2, 3 give sum 6 and squares
            // 14, so (3 * 14 - 36) / (2 * 3) = 1. A single element divides by zero and gives NaN.
            double variance = (dn * squares - sum * sum) / ((dn - 1) * dn);
            return inFunction == eStatVariance ? variance : std::sqrt(variance);
        }
        case eStatCount:
            return double(n < 0 ? 0 : n);
    }
    return 0;
}

// These match the extern template declarations of the header; another element type needs a line in
// both places to link.
template double _ComputeStatistics<double>(const double*, int, EStatisticalFunction);
template double _ComputeStatistics<int16_t>(const int16_t*, int, EStatisticalFunction);
template double _ComputeStatistics<int32_t>(const int32_t*, int, EStatisticalFunction);

namespace {

// Relies on the enumerators being contiguous from eStatSum to eStatCount.
bool ValidFunction(EStatisticalFunction inFunction) { return inFunction >= eStatSum && inFunction <= eStatCount; }

// Elements 1 to n that can be read (the handle may hold fewer than the count).
int ReadableCount(const Cell& inArray)
{
    int32_t last = cvarray::LastReadable(inArray);
    return last < 0 ? 0 : last;
}

template <class T>
double NumericStatistic(const Cell& inArray, EStatisticalFunction inFunction)
{
    int n = ReadableCount(inArray);
    // The handle is dereferenced only when at least element 0 can be read; otherwise n is 0 and
    // the null pointer is never followed.
    const T* storage = n > 0 || cvarray::LastReadable(inArray) == 0
                           ? reinterpret_cast<const T*>(*cv_ArrayHandle(inArray))
                           : nullptr;
    return _ComputeStatistics<T>(storage, n, inFunction);
}

ovak::VValueSingle* NewReal(double inValue) { return new (std::nothrow) ovak::VReal(inValue); }

int DateStatistic(const Cell& inArray, EStatisticalFunction inFunction, ovak::VValueSingle*& outResult)
{
    if (inFunction == eStatCount) {
        // The count is the one the array declares, not the readable n used for the extremes below.
        outResult = NewReal(cv_ArrayCount(inArray));
        return kCV_OK;
    }
    if (inFunction != eStatMax && inFunction != eStatMin)
        return kCV_BadKind;
    int n = ReadableCount(inArray);
    datum best = {0, 0, 0};
    for (int i = 1; i <= n; ++i) {
        datum d = cvdetail::LoadAt<datum>(cvarray::Slot(inArray, i));
        // The first element is taken unconditionally, so the zero date in best never competes with
        // real ones; it survives only when nothing is readable.
        if (i == 1 || (inFunction == eStatMax ? DateNumber(d) > DateNumber(best) : DateNumber(d) < DateNumber(best)))
            best = d;
    }
    auto* t = new (std::nothrow) ovak::VTime;
    if (t != nullptr)
        t->FromUTCTime(best.year, best.month, best.day);
    outResult = t;
    return kCV_OK;
}

int BooleanStatistic(const Cell& inArray, EStatisticalFunction inFunction, ovak::VValueSingle*& outResult)
{
    int n = ReadableCount(inArray);
    int trues = 0;
    for (int i = 1; i <= n; ++i)
        trues += cvarray::GetBit(inArray, i) ? 1 : 0;
    switch (inFunction) {
        case eStatSum: outResult = NewReal(trues); return kCV_OK;
        case eStatMax: outResult = NewReal(trues > 0 ? 1 : 0); return kCV_OK;
        // True only if every readable element is true; an empty array gives 0, not 1.
        case eStatMin: outResult = NewReal(n > 0 && trues == n ? 1 : 0); return kCV_OK;
        case eStatCount: outResult = NewReal(cv_ArrayCount(inArray)); return kCV_OK;
        // Here the refusal still comes with a value, a zero VReal that the caller owns.
        default: outResult = NewReal(0); return kCV_BadKind;
    }
}

int TimeStatistic(const Cell& inArray, EStatisticalFunction inFunction, ovak::VValueSingle*& outResult)
{
    double v = NumericStatistic<int32_t>(inArray, inFunction);
    switch (inFunction) {
        // Squared seconds and counts are not durations, so they stay plain reals.
        case eStatSumSquares:
        case eStatVariance:
        case eStatCount:
            outResult = NewReal(v);
            return kCV_OK;
        default: {
            // Seconds to milliseconds, truncated; a NaN (an empty average) or
            // an out-of-range figure becomes a zero duration.
            double ms = std::trunc(v * 1000.0);
            // ms == ms is false only for NaN; the bound lies just under the int64 limit and keeps
            // the cast defined. An average of 1.5 seconds becomes 1500.
            int64_t m = ms == ms && std::fabs(ms) < 9.2e18 ? int64_t(ms) : 0;
            outResult = new (std::nothrow) ovak::VDuration(m);
            return kCV_OK;
        }
    }
}

}  // namespace

int ComputeArrayStatistics(const Cell& inArray, EStatisticalFunction inFunction, const ovak::VIntlMgr*,
                           ovak::VValueSingle*& outResult)
{
    // Set first so that the refusals that build no value leave null and not the caller's old
    // pointer.
    outResult = nullptr;
    if (!ValidFunction(inFunction))
        return kCV_BadKind;
    switch (inArray.fKind) {
        case CV_RealArray: outResult = NewReal(NumericStatistic<double>(inArray, inFunction)); return kCV_OK;
        case CV_ShortArray: outResult = NewReal(NumericStatistic<int16_t>(inArray, inFunction)); return kCV_OK;
        case CV_LongArray: outResult = NewReal(NumericStatistic<int32_t>(inArray, inFunction)); return kCV_OK;
        case CV_TimeArray: return TimeStatistic(inArray, inFunction, outResult);
        case CV_DateArray: return DateStatistic(inArray, inFunction, outResult);
        case CV_BoolArray: return BooleanStatistic(inArray, inFunction, outResult);
        case CV_StrArray:
        case CV_StrFixArray:
        case CV_StrUnicodeArray:
            // Texts accept the other functions without an error, but leave the result null.
            if (inFunction == eStatCount)
                outResult = NewReal(cv_ArrayCount(inArray));
            return kCV_OK;
        case CV_Array2D:
        case CV_PictArray:
        case CV_LegacyPtrArray:
        case CV_Long8Array:
        case CV_BlobArray:
        case CV_ObjectArray:
        case CV_PointerArray:
            if (inFunction != eStatCount)
                return kCV_BadKind;
            // These kinds give their count as a VLong, whereas the numeric, boolean, date and text
            // kinds give a VReal.
            outResult = new (std::nothrow) ovak::VLong(cv_ArrayCount(inArray));
            return kCV_OK;
        default:
            return kCV_BadKind;
    }
}
