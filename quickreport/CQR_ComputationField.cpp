// Subtotal accumulators and cell formatting of quick reports.
#include "quickreport/detail/CQR_ComputationField.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "language/definition/VLegacyLanguage.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "values/DateTime8Z.h"
#include "values/NumberFormat8Z.h"

using ovak::VDuration;
using ovak::VReal;
using ovak::VString;
using ovak::VTime;
using ovak::VValueSingle;

namespace {

// 1.6E308, the minimum of an accumulator that was given nothing.
double StartMinimum()
{
    uint64_t bits = 0x7FEC7B1F3CAC7433ull;
    double value;
    // Copying the bytes is the defined way to read an integer's bits as a double; a pointer cast
    // would break the aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double MaxReal(double inCurrent, double inValue)
{
    // The undefined value is a NaN, and a comparison with a NaN is false; without the first test
    // the maximum would stay undefined for good.
    return CQR_ComputationField::IsUndefReal(inCurrent) || inValue > inCurrent ? inValue : inCurrent;
}

double MinReal(double inCurrent, double inValue)
{
    return CQR_ComputationField::IsUndefReal(inCurrent) || inValue < inCurrent ? inValue : inCurrent;
}

// Time and duration formats are numbers held as text: "2" reads as 2.
int32_t FormatNumber(const VString& inFormat)
{
    VString digits(inFormat);
    return int32_t(digits.GetLong());
}

}   // namespace

double CQR_ComputationField::GetUndefReal() { return std::numeric_limits<double>::quiet_NaN(); }

void CQR_ComputationField::Reset()
{
    fCount = 0;
    fMinimum = StartMinimum();
    fMaximum = GetUndefReal();
    fSum = 0;
    fSumOfSquares = 0;
}

void CQR_ComputationField::AddValue(const double& inValue)
{
    // An undefined value is counted but adds nothing to the sum: 10, undefined and 20 give sum 30,
    // count 3 and average 10. When it comes first, the next value skips the branch below, and the
    // starting values of Reset give way to it in MinReal and MaxReal.
    if (IsUndefReal(inValue)) {
        ++fCount;
        return;
    }
    if (fCount == 0) {
        fMinimum = fMaximum = fSum = inValue;
        fCount = 1;
        fSumOfSquares = inValue * inValue;
        return;
    }
    fSum += inValue;
    fMaximum = MaxReal(fMaximum, inValue);
    fMinimum = MinReal(fMinimum, inValue);
    ++fCount;
    fSumOfSquares += inValue * inValue;
}

// The order is fixed: sum, average, minimum, maximum, count, deviation. Entries that were not
// asked for, or that have too few values, are left out, so a position in the list depends on both
// the bits and fCount. An empty accumulator can give only its count.
void CQR_ComputationField::GetThings(uint8_t inBits, uint8_t inKind, VQRValueList& outValues) const
{
    outValues.clear();
    auto timed = [inKind](double inValue, bool inExtremum) -> std::unique_ptr<VValueSingle> {
        if (inKind == 11)
            return std::make_unique<VDuration>(int64_t(inValue));
        // Only a minimum or maximum of times is itself a time; their sum and average stay plain
        // numbers. Kind 11 gives durations throughout.
        if (inKind == 4 && inExtremum)
            return std::make_unique<VTime>(int64_t(uint64_t(inValue)));
        return std::make_unique<VReal>(inValue);
    };
    if (fCount != 0) {
        if (inBits & kQRSum)
            outValues.push_back(timed(fSum, false));
        if (inBits & kQRAverage)
            outValues.push_back(timed(fSum / fCount, false));
        if (inBits & kQRMinimum)
            outValues.push_back(timed(fMinimum, true));
        if (inBits & kQRMaximum)
            outValues.push_back(timed(fMaximum, true));
    }
    if (inBits & kQRCount) {
        auto count = std::make_unique<VString>();
        count->FromLong(fCount);
        outValues.push_back(std::move(count));
    }
    if ((inBits & kQRDeviation) && fCount >= 2) {
        double mean = fSum / fCount;
        // The sample deviation, taken from the running sums. For 2, 4 and 6 the squares add up to
        // 56 and the mean is 4: (56 - 3 * 16) / 2 is 4, so the deviation is 2. Dividing by fCount
        // - 1 is why two values are needed.
        double deviation = std::sqrt((fSumOfSquares - fCount * mean * mean) / (fCount - 1));
        if (inKind == 11)
            outValues.push_back(std::make_unique<VDuration>(int64_t(deviation)));
        else
            outValues.push_back(std::make_unique<VReal>(deviation));
    }
}

// A null value gives an empty text. What inFormat means depends on the kind: a number format, a
// format number for times and durations, a text format, and nothing for booleans.
void FormatString(const VValueSingle* inValue, const VString& inFormat, VString& outText, VDBLanguageContext* inContext)
{
    outText.Clear();
    if (inValue == nullptr)
        return;
    switch (inValue->GetValueKind()) {
        case ovak::VK_BOOLEAN:
            // The words are the language's own names of commands 214 (true) and 215 (false); with
            // no current language the text stays empty.
            if (ovak::VLegacyLanguage* language = ovak::VLegacyLanguage::GetCurrent())
                language->GetCommandName(inValue->GetBoolean() ? 214 : 215, outText);
            return;
        case ovak::VK_BYTE:
        case ovak::VK_WORD:
        case ovak::VK_LONG:
        case ovak::VK_LONG8:
        case ovak::VK_REAL:
        case ovak::VK_FLOAT: {
            const bool real = inValue->GetValueKind() == ovak::VK_REAL || inValue->GetValueKind() == ovak::VK_FLOAT;
            double number = inValue->GetReal();
            // Whole numbers are written from their 64-bit value, because a double cannot hold
            // every integer beyond 2^53.
            if (real)
                strreel(nullptr, number, outText, false);
            else
                outText.FromLong8(inValue->GetLong8());
            if (inFormat.IsEmpty())
                return;
            VString format(inFormat);
            transformat(inContext, format, 5);
            TransUsing(inContext, outText, format, &number);
            return;
        }
        case ovak::VK_TIME: {
            VTime time;
            inValue->GetTime(time);
            FormatVTime(time, FormatNumber(inFormat), outText, false);
            return;
        }
        case ovak::VK_DURATION: {
            VDuration duration;
            inValue->GetDuration(duration);
            FormatVDuration(VDuration(duration.ConvertToSeconds() * 1000), FormatNumber(inFormat), outText);
            return;
        }
        case ovak::VK_STRING:
            inValue->GetString(outText);
            TextTransUsing(outText, inFormat);
            return;
        default:
            inValue->GetString(outText);
            return;
    }
}
