// bench-libs: coreruntime interpreter language values database opening methods platform_mac platform_core platform_ipc toolbox GTest::gtest
// Collections against nlohmann-json on the same data in the same run:
// sorting, filtering and reducing a collection of objects (1 million by
// default, OVAK_BENCH_OBJECTS to change). Compare each Ours_* with its
// Nlohmann_* twin. Filter and reduce run a project method per element, as
// the language does. Reading and writing JSON text: bench_json_text.cpp.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "language/definition/VCommandRegistration.h"
#include "values/JSONMapping.h"

using namespace ovak;

namespace {

// Gives 1,000,000 when the variable is unset. Text that does not start with a number parses as 0,
// which leaves both collections empty. Only the constructor of Data calls this, so a change to the
// variable after the data is built has no effect.
size_t ObjectCount()
{
    const char* n = std::getenv("OVAK_BENCH_OBJECTS");
    return n != nullptr ? size_t(std::strtoull(n, nullptr, 10)) : 1000000;
}

// The same objects in both models: id, a pseudo-random value, a name.
struct Data {
    VRefPtr<VJSONArray> fOurs;
    nlohmann::json fTheirs = nlohmann::json::array();
    Data()
    {
        fOurs = VRefPtr<VJSONArray>(new VJSONArray, false);
        const size_t count = ObjectCount();
        (void)fOurs->Reserve(count);
        // The fixed seed gives the same objects in each run, and the unsigned arithmetic wraps
        // modulo 2^32 by definition. The first step turns 12345 into 3554416254, so object 0 has
        // value 84438 and name "n9135".
        uint32_t seed = 12345;
        for (size_t i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The shift drops the low 8 bits, which repeat with short periods in this kind of
            // generator. Values run from 0 to 99999, so a million objects hold many equal ones.
            const double value = double((seed >> 8) % 100000);
            const std::string name = "n" + std::to_string(seed % 9973);
            VRefPtr<VJSONObject> o(new VJSONObject, false);
            (void)o->SetProperty(VString("id"), VJSONValue(double(i)));
            (void)o->SetProperty(VString("value"), VJSONValue(value));
            (void)o->SetProperty(VString("name"), VJSONValue(VString(name.c_str())));
            (void)fOurs->Push(VJSONValue(o.Get()));
            // nlohmann turns a braced list of pairs that each start with a string into an object,
            // so this appends one object with three keys, not nested arrays.
            fTheirs.push_back({{"id", double(i)}, {"value", value}, {"name", name}});
        }
    }
};

Data& Shared()
{
    // Built on the first call. Each benchmark calls Shared before its timed loop, so the building
    // is not measured.
    static Data sData;
    return sData;
}

// A member call with text parameters, in a harness context.
struct MemberCall {
    interp_test::Harness fHarness;
    // Keeps the address of the harness's context, so fHarness must stay declared before it:
    // members are built in this order and destroyed in reverse.
    calcblock fBlock{&fHarness.Context()};
    std::vector<champvar_template<256>> fCells;
    // Addresses of the elements of fCells, in parameter order. Anything that makes fCells grow
    // must refill this list.
    std::vector<champvar_template<256>*> fPointers;
    champvar_template<256> fResult{};

    explicit MemberCall(std::vector<const char*> inTexts)
    {
        // The cells get their final number before any address is taken, since a later reallocation
        // would leave the pointers dangling.
        fCells.resize(inTexts.size());
        for (size_t i = 0; i < inTexts.size(); ++i)
            (void)VJSONValueToCV_uninitialized(VJSONValue(VString(inTexts[i])), fCells[i], 0);
        for (auto& c : fCells)
            fPointers.push_back(&c);
        fResult.fKind = CV_Undefined;
    }
    ~MemberCall()
    {
        for (auto& c : fCells)
            DisposeCV(&c);
        DisposeCV(&fResult);
    }
    void Run(const char* inMember, VJSONArray* inArray)
    {
        runtime8zLink link;
        link.fResult = &fResult;
        link.fBlock = &fBlock;
        link.fParameters = fPointers.data();
        link.fParameterCount = int32_t(fPointers.size());
        // The member is looked up by name on every run, inside the timed loop, and the function
        // found is called at once, so inMember must name a registered member.
        FindAddedMemberFunction(inMember)(inArray, &link);
        // Freeing the result is part of the measured time, as it is in the Nlohmann twins, whose
        // result dies at the end of each loop pass.
        DisposeCV(&fResult);
        fResult.fKind = CV_Undefined;
    }
};

void Ours_SortByValue(benchmark::State& state)
{
    Data& d = Shared();
    MemberCall call({"value"});
    for (auto _ : state)
        call.Run("orderBy", d.fOurs.Get());
}
BENCHMARK(Ours_SortByValue)->Unit(benchmark::kMillisecond)->Iterations(3);

void Nlohmann_SortByValue(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state) {
        // Sorting works in place, so each pass takes a fresh copy; otherwise the second pass would
        // sort data already in order. The copy is timed too.
        nlohmann::json sorted = d.fTheirs;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const nlohmann::json& a, const nlohmann::json& b) { return a["value"] < b["value"]; });
        benchmark::DoNotOptimize(sorted);
    }
}
BENCHMARK(Nlohmann_SortByValue)->Unit(benchmark::kMillisecond)->Iterations(3);

void Ours_FilterWithMethod(benchmark::State& state)
{
    Data& d = Shared();
    MemberCall call({"keepBig"});
    call.fHarness.DeclareMethods({"keepBig"});
    // The first "value" is the element and the second its property. The comparison is strict as in
    // Nlohmann_Filter: 84438 is kept, 50000 is not.
    call.fHarness.AddMethod("keepBig", "$1.result:=($1.value.value>50000)");
    for (auto _ : state)
        call.Run("filter", d.fOurs.Get());
}
BENCHMARK(Ours_FilterWithMethod)->Unit(benchmark::kMillisecond)->Iterations(1);

void Nlohmann_Filter(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state) {
        nlohmann::json kept = nlohmann::json::array();
        for (const auto& o : d.fTheirs)
            if (o["value"].get<double>() > 50000)
                kept.push_back(o);
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(Nlohmann_Filter)->Unit(benchmark::kMillisecond)->Iterations(3);

void Ours_ReduceWithMethod(benchmark::State& state)
{
    Data& d = Shared();
    MemberCall call({"addUp"});
    call.fHarness.DeclareMethods({"addUp"});
    call.fHarness.AddMethod("addUp", "$1.accumulator:=$1.accumulator+$1.value.value");
    // The initial value 0 as a real cell.
    call.fCells.emplace_back();
    (void)VJSONValueToCV_uninitialized(VJSONValue(0.0), call.fCells.back(), 0);
    // Adding the cell may have moved the others, so the pointers are rebuilt from nothing. The
    // parameters are then the method name followed by the initial value.
    call.fPointers.clear();
    for (auto& c : call.fCells)
        call.fPointers.push_back(&c);
    for (auto _ : state)
        call.Run("reduce", d.fOurs.Get());
}
BENCHMARK(Ours_ReduceWithMethod)->Unit(benchmark::kMillisecond)->Iterations(1);

// Runs no project method per element: the member gets just the property's name. Set beside
// Ours_ReduceWithMethod, it shows what the method calls cost.
void Ours_SumOfProperty(benchmark::State& state)
{
    Data& d = Shared();
    MemberCall call({"value"});
    for (auto _ : state)
        call.Run("sum", d.fOurs.Get());
}
BENCHMARK(Ours_SumOfProperty)->Unit(benchmark::kMillisecond)->Iterations(3);

void Nlohmann_Reduce(benchmark::State& state)
{
    Data& d = Shared();
    for (auto _ : state) {
        // The values are whole numbers below 100,000, so a million of them add up to less than
        // 10^11, which a double holds exactly.
        double sum = 0;
        for (const auto& o : d.fTheirs)
            sum += o["value"].get<double>();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(Nlohmann_Reduce)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
