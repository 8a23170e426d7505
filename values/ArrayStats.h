// Statistics of the language's arrays (sum, average, extremes, sum of
// squares, standard deviation, variance, count) for the array data
// sources. The result is a new toolbox value that the caller owns.
// Thread rule: no state; the caller owns the array cell.
#pragma once

#include "platform/core/VIntlMgr.h"
#include "platform/core/VValue.h"
#include "values/ChampVar.h"

// The statistic asked for (shared with the statistics of record selections).
enum EStatisticalFunction : int {
    eStatSum = 1,
    eStatAverage = 2,
    eStatMax = 3,
    eStatMin = 4,
    eStatSumSquares = 5,
    eStatStandardDeviation = 6,
    eStatVariance = 7,
    eStatCount = 8,
};

// 0 or -2; outResult receives a new VReal, VLong, VTime or VDuration, or
// null when nothing is computed. Elements 1 to n take part, never element 0.
// The collator is not consulted.
[[nodiscard]] int ComputeArrayStatistics(const champvar_template<256>& inArray, EStatisticalFunction inFunction,
                                         const ovak::VIntlMgr* inCollator, ovak::VValueSingle*& outResult);

// The arithmetic over n numeric elements (elements 1 to n of the storage
// whose element 0 is at inStorage); a function outside 1 to 8 gives 0.
template <class T>
double _ComputeStatistics(const T* inStorage, int inCount, EStatisticalFunction inFunction);

extern template double _ComputeStatistics<double>(const double*, int, EStatisticalFunction);
extern template double _ComputeStatistics<int16_t>(const int16_t*, int, EStatisticalFunction);
extern template double _ComputeStatistics<int32_t>(const int32_t*, int, EStatisticalFunction);
