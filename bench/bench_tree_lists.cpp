// bench-libs: forms values platform_core toolbox PkgConfig::SQLITE3
// Hierarchical lists of 100,000 items in three levels (100 × 10 × 100),
// against anchors measured in the same run:
// - a list written to a BLOB and read back, against the toolbox's bag
//   writer and reader on the same list's bag (goal: within 1.2×);
// - finding every item like "item 5@" (all levels, by reference), against
//   SQLite's LIKE over an in-memory table of the same texts (goal: within 2×);
// - a flat list of 100,000 items built and sorted by text, against std::sort
//   of the same texts with the same comparison (goal: within 1.5×).
// "goal_ratio" at or below 1 meets the goal.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "forms/actions/VTreeCommands.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "values/VTree.h"

using namespace ovak;

namespace {

using Clock = std::chrono::steady_clock;

int Top() { return benchtiming::Quick() ? 10 : 100; }

// The list and the texts of all its items, in order.
int32_t MakeList(std::vector<std::string>& outTexts)
{
    const int32_t list = VTreeCommands::NewVTree(nullptr);
    int32_t ref = 0;
    for (int i = 0; i < Top(); ++i) {
        const int32_t middle = VTreeCommands::NewVTree(nullptr);
        for (int j = 0; j < 10; ++j) {
            const int32_t leaves = VTreeCommands::NewVTree(nullptr);
            for (int k = 0; k < 100; ++k) {
                outTexts.push_back("item " + std::to_string(++ref));
                (void)VTreeCommands::Command8Z_AppendToList(leaves, VString(outTexts.back().c_str()), ref, 0, false);
            }
            outTexts.push_back("item " + std::to_string(++ref));
            (void)VTreeCommands::Command8Z_AppendToList(middle, VString(outTexts.back().c_str()), ref, leaves, true);
        }
        outTexts.push_back("item " + std::to_string(++ref));
        (void)VTreeCommands::Command8Z_AppendToList(list, VString(outTexts.back().c_str()), ref, middle, true);
    }
    return list;
}

double Since(Clock::time_point inStart) { return std::chrono::duration<double>(Clock::now() - inStart).count(); }

void Report(benchmark::State& ioState, double inOurs, double inAnchor, double inGoal, uint64_t inSink)
{
    const double iterations = double(ioState.iterations());
    const double ratio = inAnchor > 0 ? inOurs / inAnchor : 0;
    ioState.counters["ours_ms"] = benchmark::Counter(inOurs / iterations * 1e3);
    ioState.counters["anchor_ms"] = benchmark::Counter(inAnchor / iterations * 1e3);
    ioState.counters["ratio"] = ratio;
    ioState.counters["goal_ratio"] = ratio / inGoal;
    benchmark::DoNotOptimize(inSink);
}

void BM_ListBlobRoundTrip(benchmark::State& state)
{
    std::vector<std::string> texts;
    const int32_t list = MakeList(texts);
    VValueBag bag;
    {
        VRefPtr<VTree> tree(VTreeCommands::RetainVTree(list), false);
        tree->SaveToBag_v11(bag);
    }
    double ours = 0, anchor = 0;
    uint64_t sink = 0;
    for (auto _ : state) {
        // The anchor: the same bag through the toolbox's writer and reader.
        auto start = Clock::now();
        VPtrStream stream;
        (void)stream.OpenWriting();
        (void)bag.WriteToStream(&stream);
        (void)stream.CloseWriting();
        VConstPtrStream input(stream.GetDataPtr(), stream.GetDataSize());
        VValueBag back;
        (void)input.OpenReading();
        (void)back.ReadFromStream(&input);
        (void)input.CloseReading();
        sink += uint64_t(back.GetElementNamesCount());
        anchor += Since(start);

        start = Clock::now();
        std::vector<uint8_t> blob;
        (void)VTreeCommands::Command8Z_ListToBlob(blob, list);
        int32_t ref = 0;
        int64_t offset = 0;
        VTreeCommands::Command8Z_BlobToList(blob.data(), blob.size(), ref, offset, nullptr);
        const double seconds = Since(start);
        ours += seconds;
        state.SetIterationTime(seconds);
        sink += uint64_t(offset);
        VTreeCommands::Command8Z_ClearList(ref, true, nullptr);
    }
    Report(state, ours, anchor, 1.2, sink);
    VTreeCommands::Command8Z_ClearList(list, true, nullptr);
}
BENCHMARK(BM_ListBlobRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_FindInListWithWildcard(benchmark::State& state)
{
    std::vector<std::string> texts;
    const int32_t list = MakeList(texts);
    sqlite3* db = nullptr;
    (void)sqlite3_open(":memory:", &db);
    (void)sqlite3_exec(db, "CREATE TABLE items(text TEXT)", nullptr, nullptr, nullptr);
    (void)sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    (void)sqlite3_prepare_v2(db, "INSERT INTO items VALUES(?)", -1, &insert, nullptr);
    for (const std::string& text : texts) {
        (void)sqlite3_bind_text(insert, 1, text.c_str(), int(text.size()), SQLITE_STATIC);
        (void)sqlite3_step(insert);
        (void)sqlite3_reset(insert);
    }
    (void)sqlite3_finalize(insert);
    (void)sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* query = nullptr;
    (void)sqlite3_prepare_v2(db, "SELECT rowid FROM items WHERE text LIKE 'item 5%'", -1, &query, nullptr);
    double ours = 0, anchor = 0;
    uint64_t sink = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        while (sqlite3_step(query) == SQLITE_ROW)
            sink += uint64_t(sqlite3_column_int(query, 0));
        (void)sqlite3_reset(query);
        anchor += Since(start);

        start = Clock::now();
        std::vector<int32_t> results;
        int32_t found = 0;
        VTreeCommands::Command8Z_FindInList(list, VString(), VString("item 5@"), 1, &results, true, found, nullptr);
        const double seconds = Since(start);
        ours += seconds;
        state.SetIterationTime(seconds);
        sink += results.size();
    }
    Report(state, ours, anchor, 2.0, sink);
    (void)sqlite3_finalize(query);
    sqlite3_close(db);
    VTreeCommands::Command8Z_ClearList(list, true, nullptr);
}
BENCHMARK(BM_FindInListWithWildcard)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A flat list of 100,000 items built and sorted by text with the toolbox's
// comparison, against std::sort of the same texts with the same comparison
// (goal: within 1.5×).
void BM_SortListWithCollator(benchmark::State& state)
{
    const int count = benchtiming::Quick() ? 10000 : 100000;
    std::vector<VString> texts;
    texts.reserve(size_t(count));
    uint32_t seed = 12345;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        texts.push_back(VString(("Item " + std::to_string(seed % 1000003u) + " é").c_str()));
    }
    double ours = 0, anchor = 0;
    uint64_t sink = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        std::vector<VString> copy = texts;
        std::sort(copy.begin(), copy.end(),
                  [](const VString& a, const VString& b) { return a.CompareToString(b, false) == CR_SMALLER; });
        anchor += Since(start);
        sink += uint64_t(copy.front().GetLength());

        start = Clock::now();
        VRefPtr<VTree> list = AdoptRef(new VTree());
        list->GetItems().reserve(texts.size());
        for (const VString& text : texts)
            (void)list->NewChild(text, 0, nullptr);
        list->SortChildren(true);
        const double seconds = Since(start);
        ours += seconds;
        state.SetIterationTime(seconds);
        sink += uint64_t(list->GetChildAt(0)->GetText().GetLength());
    }
    Report(state, ours, anchor, 1.5, sink);
}
BENCHMARK(BM_SortListWithCollator)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}   // namespace
