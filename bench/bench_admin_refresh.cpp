// bench-libs: design_monitor forms clientserver opening interpreter database values platform_gui platform_ipc platform_core toolbox GTest::gtest
// One refresh cycle of the administration window over a model of 8,000
// values (1,000 rows of 8 columns) of which 5 % changed since the last
// cycle, against the anchor measured in the same run: copying all 8,000
// values into the same arrays of the same page.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/V8ZMonitorDialog.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VObjectController.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/core/VFolder.h"
#include "platform/ipc/VTask.h"
#include "tests/design/monitor/MonitorTestSupport.h"
#include "values/calling/VDialogPresenter.h"

using namespace ovak;

namespace {

// Rows and columns give 8,000 values, and kChanged is 1000 * 8 / 20 = 400 of them per cycle.
// ChangeSome() steps through the values by the same 20, so the divisor here and the step there
// must change together.
constexpr int kRows = 1000;
constexpr int kColumns = 8;
constexpr int kChanged = kRows * kColumns / 20;   // 5 %

// Stands in for the real window system: Create() gives no dialog, InterceptDialog() declines, and
// OpenWindow() reports success without putting anything on screen, so no drawing is timed.
class OpenWindows : public I8ZDialogPresenter {
public:
    V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const VString&) override { return false; }
    bool OpenWindow(V8ZDialog*) override { return true; }
};

// The whole application state that both benchmarks share. The constructor builds it in dependency
// order: presenter, dialogs, host database, model with its rows, then the monitor and its window,
// which is filled once so that later cycles only refresh existing rows.
struct World {
    OpenWindows fPresenter;
    VRefPtr<V8ZDatabase_application> fHost;
    VRefPtr<V8ZDatabase_dial8z> fDialogs;
    V8ZServerDataController* fModel = nullptr;
    // Kept in row order, so the value at row r and column c (both from 0) is at index r * kColumns
    // + c; row 2, column 3 is at 19. ChangeSome() and the anchor both rely on this layout.
    std::vector<monitortest::CountingValue*> fValues;   // owned by their rows
    std::vector<VObjectController*> fRows;
    V8ZMonitorDialog* fWindow = nullptr;
    int fNext = 0;

    World()
    {
        (void)VTaskMgr::Init();
        // The presenter is a member whose address is stored globally, so the World must outlive
        // every use of it.
        I8ZDialogPresenter::Current() = &fPresenter;
        VRefPtr<VFolder> folder =
            AdoptRef(new VFolder(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
        fDialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(folder.Get(), nullptr));
        // The globals receive plain pointers from Get(); fDialogs and fHost hold the references
        // that keep the objects alive.
        gDatabase_dial8z = fDialogs.Get();
        fHost = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, false, false));
        fHost->SetOpenStatus(0);
        gDatabase_application = fHost.Get();
        db_SetHostDatabase(fHost.Get());
        fModel = new V8ZServerDataController;
        fModel->SetRemoteForTest(false);
        (void)fModel->Init();
        auto* array = new VObjectsArrayController;
        array->SetName(VString("_Moni_BM"));
        for (int r = 0; r < kRows; ++r) {
            auto* row = new monitortest::TestRow("Row");
            for (int c = 0; c < kColumns; ++c) {
                // The names depend on the column alone, Col0_L to Col7_L, and repeat in each row.
                // This lets the anchor take its array names from the first row.
                auto* value = new monitortest::CountingValue(("Col" + std::to_string(c) + "_L").c_str(), -1, 200);
                value->fValue = r * kColumns + c;
                row->_AddValue(value);
                fValues.push_back(value);
                // Gives up the reference held since creation, after the row has taken the value.
                // The pointer in fValues holds no reference of its own.
                value->Release();
            }
            array->AddObject(row, 1);
            fRows.push_back(row);
            row->Release();
        }
        fModel->_AddObjectsArrayController(array);
        V8ZMonitor::Get()->AdoptDataController(fModel);
        V8ZMonitor::Init(fHost.Get());
        V8ZMonitor::Idle();
        fWindow = new V8ZMonitorDialog(V8ZMonitor::Get());
        (void)fWindow->Show(true);
        fModel->UpdateValuesIfNeeded();
        fWindow->_UpdateUIIfNeeded(true);   // the rows are inserted here
    }
    // Marks 5 % of the values changed, spread over the rows (one value in
    // twenty, starting one further each cycle), and lets the model sample them.
    void ChangeSome()
    {
        // The start runs through 1 to 19 and then 0, so twenty cycles touch each value once. The
        // highest index is 19 + 399 * 20 = 7999, the last value.
        fNext = (fNext + 1) % 20;
        for (int i = 0; i < kChanged; ++i) {
            monitortest::CountingValue* value = fValues[size_t(fNext + i * 20)];
            ++value->fValue;
            value->fReportChange = true;
            value->ForceNextUpdate(false);
        }
        fModel->UpdateValuesIfNeeded();
        // The flags are lowered only after the model has sampled, and over the whole list, so the
        // next cycle starts with none raised.
        for (monitortest::CountingValue* value : fValues)
            value->fReportChange = false;
    }
};

// Built on first use and never deleted, so no teardown of the globals and the window runs at exit.
World& TheWorld()
{
    static World* sWorld = new World;
    return *sWorld;
}

void BM_AdminRefresh_FivePercentChanged(benchmark::State& state)
{
    World& world = TheWorld();
    // Without this check, a page that got no rows would yield a very fast but meaningless time.
    if (world.fWindow->GetPageDialog() == nullptr ||
        world.fWindow->GetPageDialog()->GetArraySize(VString("_Moni_BM_Row_ID")) != kRows) {
        state.SkipWithError("the rows did not reach the page");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Changing and sampling the values stay outside the timing; what is measured is carrying
        // the sampled changes to the page.
        world.ChangeSome();
        state.ResumeTiming();
        world.fWindow->_UpdateUIIfNeeded(true);
    }
}
BENCHMARK(BM_AdminRefresh_FivePercentChanged)->Unit(benchmark::kMicrosecond);

void BM_Anchor_CopyAllValues(benchmark::State& state)
{
    World& world = TheWorld();
    V8ZDialog* page = world.fWindow->GetPageDialog();
    std::vector<VString> names;
    for (int c = 0; c < kColumns; ++c)
        names.push_back(world.fValues[size_t(c)]->GetVariableName());
    for (auto _ : state) {
        // Writes elements 1 to 1000 of each array, hence r + 1, while fValues is indexed from 0.
        // The names were collected before the loop, so looking them up is not timed.
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                page->SetArrayElement(names[size_t(c)], r + 1,
                                      VJSONValue(double(world.fValues[size_t(r * kColumns + c)]->GetLong())));
    }
}
BENCHMARK(BM_Anchor_CopyAllValues)->Unit(benchmark::kMicrosecond);

}   // namespace
