// bench-libs: forms listbox database coreruntime interpreter language values opening methods resources platform_engine platform_gui platform_graphics platform_text platform_mac platform_core platform_ipc toolbox PkgConfig::SQLITE3 GTest::gtest
// Tables of styled documents built by methods, against the same rows and
// cells built directly as table nodes in the same run (goal: within 3x):
// 1,000 rows of 10 values appended one by one through the append command,
// and 99 columns put into a table of 200 rows by the insert command (the
// table's first column plus 99 reach the 100-column limit). The time of
// one append must not grow with the rows: 100 appends to a table of 900
// rows against the first 100 of the same table (goal: within 1.5x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "BenchStyledDocs.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONValue.h"
#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"

using namespace ovak;
using namespace benchdocs;

namespace {

constexpr int kAppendRows = 1000;
constexpr int kValues = 10;
constexpr int kInsertRows = 200;
constexpr int kInsertColumns = 99;

// A row of cells, each with one paragraph of that text (count 1).
VDocTableRow* NewNodeRow(int inCells, const char* inText)
{
    auto* row = new VDocTableRow();
    for (int c = 0; c < inCells; ++c) {
        VRefPtr<VDocTableCell> cell(new VDocTableCell(), false);
        VRefPtr<VDocParagraph> para(new VDocParagraph(), false);
        para->SetClass(VString(VDocClassStyleManager::kParaClassNormal));
        para->SetText(VStyledText(VString(inText)));
        (void)cell->AddChild(para.Get());
        (void)row->AddChild(cell.Get());
    }
    return row;
}

// A document holding a table of inRows rows of inCells cells before its
// paragraph, with the table's element in vT.
struct TableDoc {
    TableDoc(interp_test::Harness& ioHarness, int inRows, int inCells)
    {
        doc.Adopt(new VDocText());
        doc->EnsureParagraph();
        table.Adopt(new VDocTable());
        for (int r = 0; r < inRows; ++r) {
            VRefPtr<VDocTableRow> row(NewNodeRow(inCells, "x"), false);
            (void)table->AddChild(row.Get());
        }
        (void)doc->InsertChild(0, table.Get());
        intf.Adopt(IWriteIntf::CreateDocument(doc.Get(), nullptr));
        VRefPtr<IWriteIntf> element(intf->RetainNodeByID(table->GetID(), kWriteElement_Table, 0, 0, 1, 1), false);
        VRefPtr<VJSONObject> object(IWriteIntf::NewObject(element.Get()), false);
        (void)ioHarness.SetJSONValue("vT", VJSONValue(object.Get()));
    }
    VRefPtr<VDocText> doc;
    VRefPtr<VDocTable> table;
    VRefPtr<IWriteIntf> intf;
};

std::string AppendLoop(int inCount)
{
    return "For($i;1;" + std::to_string(inCount) +
           ")\nvRows:=Document area table append row(vT;\"a\";2;3.5;True;\"e\";6;\"g\";8;\"i\";10)\nEnd for";
}

void BM_WriteTable_AppendRows(benchmark::State& state)
{
    interp_test::Harness& h = TheHarness();
    const std::string loop = AppendLoop(kAppendRows);
    int32_t rows = 0;
    std::unique_ptr<TableDoc> held;
    for (auto _ : state) {
        state.PauseTiming();
        // The last table (and the objects the method left on it) goes
        // outside the timing.
        (void)h.Run("vRows:=Null value\nvCols:=Null value");
        held.reset();
        held = std::make_unique<TableDoc>(h, 0, kValues);
        TableDoc& table = *held;
        state.ResumeTiming();
        if (h.Run(loop) != 0)
            state.SkipWithError("append failed");
        rows = table.table->GetRowCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_WriteTable_AppendRows)->Unit(benchmark::kMillisecond);

void BM_Nodes_AppendRows(benchmark::State& state)
{
    interp_test::Harness& h = TheHarness();
    int32_t rows = 0;
    std::unique_ptr<TableDoc> held;
    for (auto _ : state) {
        state.PauseTiming();
        // The last table (and the objects the method left on it) goes
        // outside the timing.
        (void)h.Run("vRows:=Null value\nvCols:=Null value");
        held.reset();
        held = std::make_unique<TableDoc>(h, 0, kValues);
        TableDoc& table = *held;
        state.ResumeTiming();
        for (int r = 0; r < kAppendRows; ++r) {
            VRefPtr<VDocTableRow> row(NewNodeRow(kValues, "a"), false);
            (void)table.table->AddChild(row.Get());
        }
        table.doc->Touch();
        rows = table.table->GetRowCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_Nodes_AppendRows)->Unit(benchmark::kMillisecond);

// The growth of one append with the rows: in one table, the time of the
// appends from row 900 to 1,000 over that of the first 100 (the row's
// "ratio"; its time is the later appends').
void BM_WriteTable_AppendGrowth(benchmark::State& state)
{
    interp_test::Harness& h = TheHarness();
    const std::string hundred = AppendLoop(100);
    const std::string rest = AppendLoop(800);
    std::unique_ptr<TableDoc> held;
    double ratio = 0;
    for (auto _ : state) {
        (void)h.Run("vRows:=Null value");
        held.reset();
        held = std::make_unique<TableDoc>(h, 0, kValues);
        const auto t0 = std::chrono::steady_clock::now();
        const int first = h.Run(hundred);
        const auto t1 = std::chrono::steady_clock::now();
        const int middle = h.Run(rest);
        const auto t2 = std::chrono::steady_clock::now();
        const int last = h.Run(hundred);
        const auto t3 = std::chrono::steady_clock::now();
        if (first != 0 || middle != 0 || last != 0)
            state.SkipWithError("append failed");
        const double early = std::chrono::duration<double>(t1 - t0).count();
        const double late = std::chrono::duration<double>(t3 - t2).count();
        ratio = early > 0 ? late / early : 0;
        state.SetIterationTime(late);
    }
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_WriteTable_AppendGrowth)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WriteTable_InsertColumns(benchmark::State& state)
{
    interp_test::Harness& h = TheHarness();
    const std::string call = "vCols:=Document area table insert columns(vT;2;" + std::to_string(kInsertColumns) + ")";
    int32_t columns = 0;
    std::unique_ptr<TableDoc> held;
    for (auto _ : state) {
        state.PauseTiming();
        // The last table (and the objects the method left on it) goes
        // outside the timing.
        (void)h.Run("vRows:=Null value\nvCols:=Null value");
        held.reset();
        held = std::make_unique<TableDoc>(h, kInsertRows, 1);
        TableDoc& table = *held;
        state.ResumeTiming();
        if (h.Run(call) != 0)
            state.SkipWithError("insert failed");
        columns = table.table->GetColumnCount();
    }
    state.counters["columns"] = columns;
}
BENCHMARK(BM_WriteTable_InsertColumns)->Unit(benchmark::kMillisecond);

void BM_Nodes_InsertColumns(benchmark::State& state)
{
    interp_test::Harness& h = TheHarness();
    int32_t columns = 0;
    std::unique_ptr<TableDoc> held;
    for (auto _ : state) {
        state.PauseTiming();
        // The last table (and the objects the method left on it) goes
        // outside the timing.
        (void)h.Run("vRows:=Null value\nvCols:=Null value");
        held.reset();
        held = std::make_unique<TableDoc>(h, kInsertRows, 1);
        TableDoc& table = *held;
        state.ResumeTiming();
        for (int r = 0; r < kInsertRows; ++r) {
            VRefPtr<VDocNode> row(table.table->RetainChild(r), false);
            for (int c = 0; c < kInsertColumns; ++c) {
                VRefPtr<VDocTableCell> cell(new VDocTableCell(), false);
                VRefPtr<VDocParagraph> para(new VDocParagraph(), false);
                para->SetClass(VString(VDocClassStyleManager::kParaClassNormal));
                (void)cell->AddChild(para.Get());
                (void)row->AddChild(cell.Get());
            }
        }
        table.doc->Touch();
        columns = table.table->GetColumnCount();
    }
    state.counters["columns"] = columns;
}
BENCHMARK(BM_Nodes_InsertColumns)->Unit(benchmark::kMillisecond);

}   // namespace
