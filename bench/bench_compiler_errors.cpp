// bench-libs: compiler interpreter values platform_core toolbox
// The compiler's error list with 100,000 errors over 10,000 methods (one in
// ten a duplicate): processing the queue into the method groups and giving
// the JSON array, against a std::set of the same duplicate keys with an
// unordered_map grouping the errors by method, measured in the same run
// (goal: within 3×). The errors are queued outside the timing.
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchTiming.h"
#include "compiler/ACompilerErrorList.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "platform/core/VJSONValue.h"

using benchtiming::Clock;
using benchtiming::Seconds;

namespace {

struct BenchError {
    int32_t fMethod;
    int32_t fLine;
    std::string fMessage;
};

// Error i of method i % methods; every tenth repeats the one before it.
std::vector<BenchError> MakeErrors(int inCount, int inMethods)
{
    std::vector<BenchError> errors;
    errors.reserve(size_t(inCount));
    for (int i = 0; i < inCount; ++i) {
        if (i % 10 == 9) {
            errors.push_back(errors.back());
            continue;
        }
        errors.push_back({i % inMethods + 1, i / inMethods + 1, "Type mismatch of variable v" + std::to_string(i)});
    }
    return errors;
}

void BM_CompilerErrors_ProcessAndJSON(benchmark::State& ioState)
{
    const int count = benchtiming::Quick() ? 10000 : 100000;
    const int methods = count / 10;
    const std::vector<BenchError> errors = MakeErrors(count, methods);
    std::vector<ovak::VRefPtr<ovak::VCodeDescriptor>> descriptors;
    for (int m = 1; m <= methods; ++m)
        descriptors.push_back(ovak::AdoptRef<ovak::VCodeDescriptor>(new ovak::VProjectMethodDesc(nullptr, m)));
    size_t shown = 0;
    for (auto _ : ioState) {
        ACompilerErrorList list;
        for (const BenchError& error : errors)
            list.AddError(new ACompilerError(descriptors[size_t(error.fMethod - 1)].Get(), error.fLine,
                                             ovak::VString("Method"), ovak::VString(error.fMessage.c_str()), true));
        auto start = Clock::now();
        (void)list.ProcessErrors();
        ioState.counters["process_ms"] = Seconds(start) * 1e3;
        ovak::VRefPtr<ovak::VJSONArray> array = ovak::AdoptRef(new ovak::VJSONArray);
        list.GetJSONErrors(array.Get());
        const double ours = Seconds(start);
        shown = array->GetCount();

        // The anchor: the duplicate keys in an ordered set and the errors
        // grouped by method.
        start = Clock::now();
        std::set<std::string> keys;
        std::unordered_map<int32_t, std::vector<const BenchError*>> groups;
        for (const BenchError& error : errors) {
            std::string key = error.fMessage + std::to_string(error.fMethod) + ";" + std::to_string(error.fLine) + ";E";
            if (keys.insert(std::move(key)).second)
                groups[error.fMethod].push_back(&error);
        }
        benchmark::DoNotOptimize(groups.size());
        const double anchor = Seconds(start);
        ioState.SetIterationTime(ours);
        ioState.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
        ioState.counters["anchor_ms"] = anchor * 1e3;
    }
    ioState.counters["shown"] = double(shown);
}
BENCHMARK(BM_CompilerErrors_ProcessAndJSON)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}   // namespace
