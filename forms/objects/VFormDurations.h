// How long a form or one of its objects took to draw (or the form to lay
// itself out again), per drawing cycle of its data entry: the last 20
// cycles are kept, and the sum and the average read the last 5.
// Thread rule: the process that shows the form.
#pragma once

#include <cstdint>
#include <map>

#include "platform/core/VObject.h"
#include "platform/gui/VSystem.h"

class VFormDurations : public ovak::VObject, public ovak::IRefCountable {
public:
    // Keeps the time from inStart (a profiling counter) to now under the
    // cycle inKey, unless that cycle has one already; cycles more than 20
    // before it go.
    void RegisterDuration(int32_t inKey, uint64_t inStart)
    {
        const uint64_t now = ovak::VSystem::GetProfilingCounter();
        fDurations.erase(fDurations.begin(), fDurations.lower_bound(inKey - 20));
        (void)fDurations.emplace(inKey, now >= inStart ? now - inStart : 0);
    }
    // The sum and number of the durations of cycle inKey and the 5 before;
    // false when there are none.
    bool GetSum(int32_t inKey, uint64_t* outSum, uint32_t* outCount) const
    {
        uint64_t sum = 0;
        uint32_t count = 0;
        for (auto it = fDurations.lower_bound(inKey - 5); it != fDurations.end(); ++it) {
            sum += it->second;
            ++count;
        }
        if (outSum != nullptr)
            *outSum = sum;
        if (outCount != nullptr)
            *outCount = count;
        return count > 0;
    }
    // Their average in milliseconds (truncated); false when there are none.
    bool GetAverageMilliseconds(int32_t inKey, int32_t* outMilliseconds) const
    {
        uint64_t sum = 0;
        uint32_t count = 0;
        if (!GetSum(inKey, &sum, &count))
            return false;
        if (outMilliseconds != nullptr)
            *outMilliseconds =
                int32_t(double(sum) / (double(ovak::VSystem::GetProfilingFrequency()) * double(count)) * 1000.0);
        return true;
    }

private:
    std::map<int32_t, uint64_t> fDurations;
};
