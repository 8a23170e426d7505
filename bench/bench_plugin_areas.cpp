// bench-libs: pluginhost forms plugins coreruntime interpreter language values database opening methods platform_gui platform_graphics platform_mac platform_core platform_ipc toolbox GTest::gtest
// Plug-in areas: 100,000 idle events and 100,000 update events sent to an
// area of the test area plug-in's command that does nothing, against
// 100,000 plain calls of the same entry point from C++ with the same six
// parameters (goal: at most 3 times); and 50 such areas painted through
// the update event into an image context, against 50 empty static texts
// painted into the same context (goal: at most 2 times). Each pair is
// measured in the same iteration of the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "forms/model/VJSONFormBuild.h"
#include "forms/objects/detail/VFormObject_StaticText.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/ipc/VTask.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "pluginhost/area/VFormObject_Plugin.h"

using namespace ovak;

namespace {

namespace fs = std::filesystem;

// Measures what the area objects add to a plug-in call, and what painting them costs compared with
// static texts. One shared Fixture loads the plug-in and builds both sets of objects on the same
// rectangles. RunEvents sends events to the first area and PlainCalls makes as many calls straight
// to the entry point, while the paint benchmark goes through all the objects. Only the area pass
// is reported as the iteration time; the baseline appears in the counters. Fixture setup can stop
// half way, so each benchmark asks IsReady before it touches an area.
constexpr int kEvents = 100000;
constexpr int kAreas = 50;

// The constructor returns early when a step fails, which leaves fEntry null or fAreas empty.
// IsReady turns that into a skipped benchmark.
struct Fixture {
    Fixture()
    {
        // The process id keeps the folders of runs going on at the same time apart.
        fFolder = fs::temp_directory_path() / ("ovak-bench-areas-" + std::to_string(::getpid()));
        fs::create_directories(fFolder);
        fs::copy(fs::path(OVAK_TEST_BUNDLES) / "AreaPlugin.bundle", fFolder / "AreaPlugin.bundle",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fList = std::make_shared<V8ZLoadedPluginList>();
        if (!LoadPluginsFromFolder(*fList, VFilePath(VString(fFolder.string().c_str())), 3))
            return;
        fList->SetReady();
        // The init event goes out from the main task only.
        if (!VTaskMgr::Init())
            return;
        (void)callpacks(*fList, kPluginMsg_ClientInit, 0, 0);
        fCommand = fList->FindPluginCommandByName(VString("%AP_Quiet"));
        const V8ZPluginCommand* row = fList->GetCommand(fCommand);
        // An unknown command gives a null row, which ends here as a null plug-in and stops the
        // setup before anything is dereferenced.
        const V8ZPlugin* plugin = row != nullptr ? fList->GetNthPlugin(row->fPluginIndex) : nullptr;
        if (plugin == nullptr)
            return;
        fEntry = plugin->GetEntryPoint();
        fSelector = row->fNumber;
        fDatabase = AdoptRef(new V8ZDatabase());
        fDatabase->SetPluginList(fList);
        fForm = std::make_unique<VFormContext_runtime>(fDatabase.Get(), nullptr, &fHarness.Context());
        for (int i = 0; i < kAreas; ++i) {
            // Rect takes top, left, bottom, right. The objects form 5 rows of 10, 36 pixels square
            // at a spacing of 40: object 23 has top 80, left 120, bottom 116 and right 156.
            const Rect bounds{int16_t(i / 10 * 40), int16_t(i % 10 * 40), int16_t(i / 10 * 40 + 36),
                              int16_t(i % 10 * 40 + 36)};
            obj** area = newlien();
            lienobj* active = ObjRecord<lienobj>(area);
            active->type = kObjType_Active;
            active->controlKind = 11;
            active->bounds = bounds;
            jsonform::SetFormatText(active, VString("%AP_Quiet"));
            // The fixture keeps the record handles itself and disposes of them in its destructor,
            // after the objects built on them are gone.
            fRecords.push_back(area);
            auto* object = new VFormObject_Plugin(fForm.get(), area, 1);
            // The page is opened before the init call, and IsReady later checks that the area came
            // out initialised with a drawing mode other than 0.
            object->PageOpened(1);
            object->CallInit(IFormPluginArea::kMode_Display);
            fAreas.emplace_back(object);
            obj** text = newtexte();
            (*text)->bounds = bounds;
            fRecords.push_back(text);
            fTexts.emplace_back(new VFormObject_StaticText(fForm.get(), text, 1));
            fTexts.back()->PageOpened(1);
        }
    }
    // Takes things down in order of dependence: the objects, then their records, then the form
    // they were created with, then the database and the plug-in list. The copied bundle is deleted
    // last.
    ~Fixture()
    {
        fAreas.clear();
        fTexts.clear();
        for (obj** record : fRecords)
            DisposeObjHandle(record);
        fForm.reset();
        fDatabase = nullptr;
        fList.reset();
        std::error_code ec;
        // The overload with an error code reports a failed deletion without throwing, which would
        // end the program inside a destructor.
        fs::remove_all(fFolder, ec);
    }
    // Only the first area is examined. It stands for all 50, which are made in the same way from
    // the same command.
    bool IsReady() const
    {
        return fEntry != nullptr && !fAreas.empty() && fAreas[0]->GetCommand() > 0 && fAreas[0]->IsInitialised() &&
               fAreas[0]->GetDrawingMode() != 0;
    }

    interp_test::Harness fHarness;
    fs::path fFolder;
    std::shared_ptr<V8ZLoadedPluginList> fList;
    VRefPtr<V8ZDatabase> fDatabase;
    std::unique_ptr<VFormContext_runtime> fForm;
    std::vector<obj**> fRecords;
    std::vector<std::unique_ptr<VFormObject_Plugin>> fAreas;
    std::vector<std::unique_ptr<VFormObject_StaticText>> fTexts;
    int fCommand = 0;
    int32_t fSelector = 0;
    V8ZPluginEntryPoint fEntry = nullptr;
};

// Built on the first call and kept until the program ends, so loading the plug-in is not repeated,
// and any state the first area gathers carries over from one benchmark to the next.
Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point inStart) { return std::chrono::duration<double>(Clock::now() - inStart).count(); }

// The anchor: the entry point called directly with a record, a rectangle,
// two empty names, the private value and the int32.
double PlainCalls(Fixture& inFixture, int16_t inWhat)
{
    const VString empty;
    // Declared outside the loop, so whatever the plug-in stores through this pointer is still
    // there at the next call.
    void* data = nullptr;
    const auto start = Clock::now();
    for (int i = 0; i < kEvents; ++i) {
        EightZEventRecord event{};
        event.what = inWhat;
        Rect rect{0, 0, 36, 36};
        int64_t privateData = 0;
        int32_t value = 0;
        EightZInlineString name{0, nullptr, 0, 0}, variable{0, nullptr, 0, 0};
        // The array holds addresses only, and the order of the six is what the entry point relies
        // on. The variables are set afresh for each call, so no call sees what an earlier one
        // wrote to them.
        void* parameters[6] = {&event, &rect, &variable, &privateData, &value, &name};
        int64_t result = -1;
        inFixture.fEntry(inFixture.fSelector, parameters, &data, &result);
        benchmark::DoNotOptimize(event);
    }
    return Seconds(start);
}

// Both sums run over all iterations, so the ratio compares totals and not just the last pass. The
// plain calls are made before the clock for the area pass starts.
void RunEvents(benchmark::State& state, int16_t inWhat)
{
    Fixture& fixture = GetFixture();
    if (!fixture.IsReady()) {
        state.SkipWithError("the area plug-in did not load");
        return;
    }
    VFormObject_Plugin& area = *fixture.fAreas[0];
    double ours = 0, anchor = 0;
    for (auto _ : state) {
        anchor += PlainCalls(fixture, inWhat);
        const auto start = Clock::now();
        for (int i = 0; i < kEvents; ++i) {
            Event8ZRecord event;
            event.what = uint16_t(inWhat);
            benchmark::DoNotOptimize(area.CallPlugin(event, true));
        }
        const double pass = Seconds(start);
        ours += pass;
        state.SetIterationTime(pass);
    }
    const double ratio = anchor > 0 ? ours / anchor : 0;
    state.counters["anchor_ms"] = benchmark::Counter(anchor / double(state.iterations()) * 1e3);
    state.counters["ratio"] = ratio;
    // A value of 1 or less meets the goal: 50 ms against 20 ms gives a ratio of 2.5 and about 0.83
    // here.
    state.counters["goal_ratio"] = ratio / 3.0;
}

void BM_AreaIdleEvents(benchmark::State& state) { RunEvents(state, areaIdle); }
BENCHMARK(BM_AreaIdleEvents)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AreaUpdateEvents(benchmark::State& state) { RunEvents(state, areaUpdate); }
BENCHMARK(BM_AreaUpdateEvents)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DrawFiftyAreas(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    if (!fixture.IsReady()) {
        state.SkipWithError("the area plug-in did not load");
        return;
    }
    // Just holds the grid of 10 columns and 5 rows at a spacing of 40; the last object ends at 396
    // by 196.
    VImageGraphicContext context(400, 200);
    double ours = 0, anchor = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        // Texts and areas are painted into the same context without clearing it in between, so the
        // areas go over the pixels of the texts.
        for (auto& text : fixture.fTexts)
            text->DoPaint(context, false);
        anchor += Seconds(start);
        start = Clock::now();
        for (auto& area : fixture.fAreas)
            area->DoPaint(context, false);
        const double pass = Seconds(start);
        ours += pass;
        state.SetIterationTime(pass);
    }
    const double ratio = anchor > 0 ? ours / anchor : 0;
    // Average time of one pass over the 50 texts, in microseconds to match the unit of the
    // benchmark.
    state.counters["anchor_us"] = benchmark::Counter(anchor / double(state.iterations()) * 1e6);
    state.counters["ratio"] = ratio;
    state.counters["goal_ratio"] = ratio / 2.0;
}
BENCHMARK(BM_DrawFiftyAreas)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}   // namespace
