// The accumulator of quick report subtotals and cross-table cells (count,
// minimum, maximum, sum and sum of squares of the numbers given), and the one
// function that turns a report value into the text of a cell with a column's
// display format.
// Thread rule: plain data of one document; FormatString reads the calling
// process's language context.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {
class VValueSingle;
}
class VDBLanguageContext;

// Computation bits of breaks and cross-table cells, in the order of their
// results.
enum : uint8_t {
    kQRSum = 1,
    kQRAverage = 2,
    kQRMinimum = 4,
    kQRMaximum = 8,
    kQRCount = 16,
    kQRDeviation = 32,
};

using VQRValueList = std::vector<std::unique_ptr<ovak::VValueSingle>>;

class CQR_ComputationField {
public:
    CQR_ComputationField() { Reset(); }

    void Reset();
    // An undefined number only counts.
    void AddValue(const double& inValue);
    // New values for the bits, in bit order; inKind is the language type of
    // the column (4 date, 11 time, others give reals).
    void GetThings(uint8_t inBits, uint8_t inKind, VQRValueList& outValues) const;

    // The quiet NaN of an undefined real.
    static double GetUndefReal();
    static bool IsUndefReal(double inValue) { return !(inValue == inValue); }

    int32_t GetCount() const { return fCount; }
    double GetSum() const { return fSum; }
    double GetMinimum() const { return fMinimum; }
    double GetMaximum() const { return fMaximum; }

private:
    int32_t fCount;
    double fMinimum;
    double fMaximum;
    double fSum;
    double fSumOfSquares;
};

// The text of a value in a column's display format: booleans in the words
// of the language, numbers through the number formats, dates and durations
// with the format number of the text, texts through the text formats.
void FormatString(const ovak::VValueSingle* inValue, const ovak::VString& inFormat, ovak::VString& outText,
                  VDBLanguageContext* inContext = nullptr);
