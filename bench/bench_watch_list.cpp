// bench-libs: design_debugger forms coreruntime interpreter language values database opening methods platform_gui platform_mac platform_core platform_ipc toolbox GTest::gtest
// What the debugger's categories list costs with 5,000 process variables
// expanded under it: a refresh after the variables changed (the rows made
// again, then every row's label and value read as drawing reads them), and
// a refresh with nothing changed, against formatting the same 5,000 values
// with the value formatter (the anchor), all in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

// OVAK_SOURCE_DIR (the source folder, for the resources the harness reads)
// comes from bench/CMakeLists.txt.
#include "../tests/interpreter/support/InterpreterHarness.h"
#include "design/debugger/detail/VWatchViewDelegate.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VVariableTable.h"
#include "platform/gui/VFrame.h"
#include "values/ValueText8Z.h"

namespace {

constexpr int kVariables = 5000;

struct WatchBench {
    WatchBench() : fDelegate(kWatchView_Icons, false)
    {
        std::string text;
        for (int i = 1; i <= kVariables; ++i)
            text += "vW" + std::to_string(i) +
                    ":=" + (i % 2 == 0 ? std::to_string(i * 3) : "\"value " + std::to_string(i) + "\"") + "\n";
        (void)fHarness.Run(text);
        fDelegate.SetLanguageContext(&fHarness.Context());
        fTree.reset(ATreeView_Mac::Create(&fFrame, nullptr, ovak::VRect{0, 0, 400, 600}, 0.5,
                                          kTVStyle_Selectable | kTVStyle_TwoColumns | kTVStyle_SendDeleted,
                                          &VWatchViewDelegate::TreeCallBack, &fDelegate, nullptr));
        fDelegate.SetTree(fTree.get());
        fDelegate.FillWithCategories();
        ATreeView_Mac* tree = fTree.get();
        for (int32_t r = TVGetNextItem(tree, -1, 1); r != -1; r = TVGetNextItem(tree, r, 4)) {
            ovak::VString label;
            tree->GetItemLabel(r, &label, nullptr, nullptr, false);
            if (label == ovak::VString("Variables"))
                fVariables = r;
        }
        for (int32_t r = TVGetNextItem(tree, fVariables, 1); r != -1; r = TVGetNextItem(tree, r, 4)) {
            ovak::VString label;
            tree->GetItemLabel(r, &label, nullptr, nullptr, false);
            if (label == ovak::VString("Process"))
                fProcess = r;
        }
        tree->ExpandItem(fVariables);
        tree->ExpandItem(fProcess);
    }
    ~WatchBench() { fTree.reset(); }

    // Every row under the process category read as drawing reads it.
    size_t ReadRows()
    {
        size_t length = 0;
        ATreeView_Mac* tree = fTree.get();
        ovak::VString label, value;
        for (int32_t r = TVGetNextItem(tree, fProcess, 1); r != -1; r = TVGetNextItem(tree, r, 4)) {
            tree->GetItemLabel(r, &label, &value, nullptr, false);
            length += size_t(label.GetLength() + value.GetLength());
        }
        return length;
    }

    interp_test::Harness fHarness;
    ovak::VFrame fFrame{ovak::VRect{0, 0, 400, 600}};
    VWatchViewDelegate fDelegate;
    std::unique_ptr<ATreeView_Mac> fTree;
    int32_t fVariables = -1;
    int32_t fProcess = -1;
};

WatchBench& Bench()
{
    static WatchBench* sBench = new WatchBench();
    return *sBench;
}

void BM_Format_5000Values(benchmark::State& state)
{
    WatchBench& b = Bench();
    V8ZVariables& table = b.fHarness.Context().GetProcessVariables();
    std::vector<ovak::VString> names;
    table.GetVariableNames(names);
    std::vector<const champvar_template<256>*> cells;
    for (const ovak::VString& name : names)
        if (name.GetLength() > 2 && name.GetUniChar(1) == 'v' && name.GetUniChar(2) == 'W')
            cells.push_back(b.fHarness.Cell(name.ToStdString()));
    for (auto _ : state) {
        size_t length = 0;
        ovak::VString text;
        for (const champvar_template<256>* cell : cells) {
            wChampVarToString(cell, -1, text, kCVText_Quoted, &b.fHarness.Context());
            length += size_t(text.GetLength());
        }
        benchmark::DoNotOptimize(length);
    }
    state.counters["values"] = double(cells.size());
}
BENCHMARK(BM_Format_5000Values)->Unit(benchmark::kMillisecond);

void BM_Refresh_5000Variables(benchmark::State& state)
{
    WatchBench& b = Bench();
    bool extra = false;
    for (auto _ : state) {
        state.PauseTiming();
        // A stop later: a variable came or went, so the rows are made again.
        (void)b.fHarness.Run(extra ? "Clear variable(vExtraW)" : "vExtraW:=1");
        extra = !extra;
        state.ResumeTiming();
        b.fDelegate.UpdateContents(true);
        benchmark::DoNotOptimize(b.ReadRows());
    }
}
BENCHMARK(BM_Refresh_5000Variables)->Unit(benchmark::kMillisecond);

void BM_Refresh_NothingChanged(benchmark::State& state)
{
    WatchBench& b = Bench();
    for (auto _ : state)
        b.fDelegate.UpdateContents(false);
}
BENCHMARK(BM_Refresh_NothingChanged)->Unit(benchmark::kMillisecond);

}   // namespace
