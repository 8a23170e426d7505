// bench-libs: forms coreruntime interpreter language values database opening methods platform_gui platform_mac platform_core platform_ipc toolbox GTest::gtest
// One synchronisation pass over a form of 1,000 objects bound to process
// variables, with nothing changed, against the anchor: a plain loop that
// reads the same 1,000 data-source stamps through the same virtual call,
// measured in the same run. The goal is at most 3 times the anchor
// ("goal_ratio" below 1 meets it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "forms/objects/VFormObject_Control.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

constexpr int kObjects = 1000;

// A form shown in a window, on its first page.
class BenchForm : public VFormContext {
public:
    bool HasWindow() const override { return true; }
    void InvalWindowRect(const VRect&) override { ++fInvals; }
    int fInvals = 0;
};

struct Fixture {
    Fixture()
    {
        std::string code;
        for (int i = 0; i < kObjects; ++i)
            code += "v" + std::to_string(i) + ":=" + std::to_string(i) + "\n";
        (void)fHarness.Run(code);
        for (int i = 0; i < kObjects; ++i) {
            obj** record = newlien();
            lienobj* active = ObjRecord<lienobj>(record);
            active->type = kObjType_Active;
            active->controlKind = 1;
            active->bounds =
                Rect{int16_t(i % 30 * 20), int16_t(i / 30 * 60), int16_t(i % 30 * 20 + 18), int16_t(i / 30 * 60 + 50)};
            active->dataSource = VString(("v" + std::to_string(i)).c_str());
            fRecords.push_back(record);
            auto* source =
                new VDataSource_variable(&fHarness.Context(), uint8_t(1), active->dataSource, kDSOpt_Convert);
            fSources.push_back(source);
            fObjects.emplace_back(new VFormObject_Control(&fForm, record, 1, source));
            fObjects.back()->PageOpened(1);
        }
        // The first pass takes every stamp; later ones find nothing changed.
        for (auto& object : fObjects)
            object->Synchronize();
    }
    ~Fixture()
    {
        fObjects.clear();
        for (VDataSource* source : fSources)
            source->Release();
        for (obj** record : fRecords)
            DisposeObjHandle(record);
    }

    interp_test::Harness fHarness;
    BenchForm fForm;
    std::vector<obj**> fRecords;
    std::vector<VDataSource*> fSources;
    std::vector<std::unique_ptr<VFormObject_runtime>> fObjects;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

double AnchorPass(Fixture& inFixture, uint64_t& ioSum)
{
    const auto start = std::chrono::steady_clock::now();
    for (VDataSource* source : inFixture.fSources)
        ioSum += source->GetStamp();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double SynchronizePass(Fixture& inFixture)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto& object : inFixture.fObjects)
        object->Synchronize();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SynchronizeUnchangedForm(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    double synchronize = 0, anchor = 0;
    uint64_t sum = 0;
    for (auto _ : state) {
        // Both in the same iteration, so that load on the machine falls on
        // both alike.
        anchor += AnchorPass(fixture, sum);
        const double pass = SynchronizePass(fixture);
        synchronize += pass;
        state.SetIterationTime(pass);
    }
    benchmark::DoNotOptimize(sum);
    if (fixture.fForm.fInvals != kObjects)
        state.SkipWithError("an unchanged object was drawn again");
    const double ratio = anchor > 0 ? synchronize / anchor : 0;
    state.counters["anchor_us"] = benchmark::Counter(anchor / double(state.iterations()) * 1e6);
    state.counters["ratio"] = ratio;
    state.counters["goal_ratio"] = ratio / 3.0;
}
BENCHMARK(BM_SynchronizeUnchangedForm)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}   // namespace
