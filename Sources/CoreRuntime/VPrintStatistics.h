// What the statistics functions read while the calling process prints:
// the sums, averages, extremes and squares that its print run accumulates.
// The form printing installs the reader; without one (or when the process
// does not print) the functions compute over the selection as usual.
// Thread rule: installed once at start-up; read by any process.
#pragma once

#include <cstdint>

class V8ZPointer;

namespace ovak {

// True when the process prints (outValue then holds the accumulated value
// of statistic 1 to 7, 0 for an item that is not accumulated). The item is
// the field inTable, inField, or the variable inVariable when not null.
using VPrintStatisticsReader = bool (*)(int32_t inStatistic, int16_t inTable, int16_t inField,
                                        const V8ZPointer* inVariable, double& outValue);
void SetPrintStatisticsReader(VPrintStatisticsReader inReader);
VPrintStatisticsReader GetPrintStatisticsReader();

}   // namespace ovak
