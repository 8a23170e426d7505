// bench-libs: forms listbox database coreruntime interpreter language values opening methods resources platform_engine platform_gui platform_graphics platform_mac platform_core platform_ipc toolbox PkgConfig::SQLITE3 GTest::gtest
// An array list box of 1,000,000 rows sorted by its header: first a long
// integer key with 4 other arrays permuted (a real, a text, a long integer
// and a boolean array), then a text key compared by the ICU collator,
// against std::stable_sort of an index permutation with the same
// comparison plus permuting the five vectors, in the same run. Then a
// 1,000,000-row hierarchy of two levels built again from its arrays
// against a plain C++ pass building the same grid row list from vectors of
// the same texts. Every iteration sorts freshly shuffled keys (restored
// outside the timing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/model/VJSONForm.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VJSONImporter.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"

namespace {

using namespace ovak;

// Also the declared size of the language arrays, and the base for the group sizes in Bench, which
// assume it is a multiple of 10,000.
constexpr int kRows = 1000000;

// The shuffled keys every sort starts from.
struct Keys {
    // The fixed seed gives the same keys in each run. Both lists draw from one generator, the
    // numbers first, so changing the order or count of the draws changes the texts too. A million
    // draws from a million possible values repeat some keys, so ties do occur.
    Keys()
    {
        std::mt19937 random(42);
        longs.resize(kRows);
        for (int i = 0; i < kRows; ++i)
            longs[size_t(i)] = int32_t(random() % 1000000);
        for (int i = 0; i < kRows; ++i)
            texts.push_back(VString(("k" + std::to_string(random() % 1000000)).c_str()));
    }
    // Indexed from 0, while the language arrays are filled from 1: array row i takes element i -
    // 1.
    std::vector<int32_t> longs;
    std::vector<VString> texts;
};

const Keys& TheKeys()
{
    static const Keys keys;
    return keys;
}

// The first page is empty and both list boxes are on the second. Column order matters: aKey is
// column 1 and aWord column 6, the numbers given to SortColumn(). The tree has a single column
// over three arrays, two for the break levels and one for the data.
const char* kForm = R"({"width":600,"height":300,"pages":[{"objects":{}},{"objects":{
 "lb":{"type":"listbox","left":0,"top":0,"width":600,"height":300,"dataSource":"aSel",
       "columns":[{"name":"c1","dataSource":"aKey"},{"name":"c2","dataSource":"aReal"},
                  {"name":"c3","dataSource":"aText"},{"name":"c4","dataSource":"aLong"},
                  {"name":"c5","dataSource":"aBool"},{"name":"c6","dataSource":"aWord"}]},
 "tree":{"type":"listbox","left":0,"top":0,"width":600,"height":300,"dataSource":"aTreeSel",
       "columns":[{"name":"t1","dataSource":["aL1","aL2","aData"]}]}}}]})";

// One language context with the arrays and a form holding both list boxes.
struct Bench {
    // Any failure returns early and leaves grid and tree null, which the benchmarks test before
    // they use them. The arrays are declared and filled before the form is loaded on the same
    // language context.
    Bench()
    {
        const std::string n = std::to_string(kRows);
        if (h.Run("Declare longint array(aKey;" + n + ")\nDeclare real array(aReal;" + n +
                  ")\nDeclare text array(aText;" + n + ")\nDeclare longint array(aLong;" + n +
                  ")\nDeclare boolean array(aBool;" + n + ")\nDeclare text array(aWord;" + n +
                  ")\nDeclare text array(aL1;" + n + ")\nDeclare text array(aL2;" + n +
                  ")\nDeclare longint array(aData;" + n + ")") != 0)
            return;
        Fill("aReal", [](VDataSource_array& a, int i) { return a.SetReal(i, i * 0.5); });
        Fill("aText", [](VDataSource_array& a, int i) { return a.SetString(i, VString(std::to_string(i).c_str())); });
        Fill("aLong", [](VDataSource_array& a, int i) { return a.SetLong(i, i); });
        Fill("aBool", [](VDataSource_array& a, int i) { return a.SetBool(i, (i & 1) != 0); });
        // Two levels: 100 groups of 10,000 rows, runs of 10 inside them.
        for (int i = 1; i <= kRows; ++i) {
            // Integer division makes the runs: rows 1 to 10,000 give G0, row 10,001 gives G1, and
            // the last row G99. Level 2 runs from S0 to S99999. As 10 divides 10,000, no level 2
            // run crosses a group border.
            level1.push_back(VString(("G" + std::to_string((i - 1) / 10000)).c_str()));
            level2.push_back(VString(("S" + std::to_string((i - 1) / 10)).c_str()));
        }
        Fill("aL1", [this](VDataSource_array& a, int i) { return a.SetString(i, level1[size_t(i - 1)]); });
        Fill("aL2", [this](VDataSource_array& a, int i) { return a.SetString(i, level2[size_t(i - 1)]); });
        Fill("aData", [](VDataSource_array& a, int i) { return a.SetLong(i, i); });
        // Called before the context exists, which is why ResetKeys() tests it before
        // synchronizing.
        ResetKeys();
        VJSONValue definition;
        if (VJSONImporter::ParseString(VString(kForm), definition) != VE_OK)
            return;
        form = AdoptRef(new VJSONForm(nullptr, nullptr, VString("L"), nullptr, definition.GetObject()));
        context = std::make_unique<VFormContext_runtime>(nullptr, nullptr, &h.Context());
        if (!context->LoadForm(form.Get()))
            return;
        // The cast gives null when the object is missing or of another class, so a wrong form
        // definition ends as a skipped benchmark.
        grid = dynamic_cast<VFormListBox*>(context->FindObjectByName(VString("lb")));
        tree = dynamic_cast<VFormListBox*>(context->FindObjectByName(VString("tree")));
        context->Synchronize();
    }
    // Finds the language array by name, calls inSet for elements 1 to kRows and flushes once at
    // the end. The results of inSet are dropped, so a failed element does not stop the fill.
    template <class F>
    void Fill(const char* inName, F inSet)
    {
        VRefPtr<VDataSource> source =
            AdoptRef<VDataSource>(new VDataSource_variable(&h.Context(), uint8_t(1), VString(inName), kDSOpt_Convert));
        VDataSource_array array(source.Get());
        for (int i = 1; i <= kRows; ++i)
            (void)inSet(array, i);
        (void)array.Flush();
    }
    // The key columns back to the shuffled keys.
    void ResetKeys()
    {
        // Only the two key arrays are restored. The other four columns keep whatever order the
        // last sort gave them, which has no effect on the comparisons.
        Fill("aKey", [](VDataSource_array& a, int i) { return a.SetLong(i, TheKeys().longs[size_t(i - 1)]); });
        Fill("aWord", [](VDataSource_array& a, int i) { return a.SetString(i, TheKeys().texts[size_t(i - 1)]); });
        if (context)
            context->Synchronize();
    }
    // Gives the anchor the collator of the language context, or the default one when the context
    // has none, so that both text sorts compare by the same rules.
    const VIntlMgr* Collator() const
    {
        const VIntlMgr* collator = const_cast<interp_test::Harness&>(h).Context().GetCollator();
        return collator != nullptr ? collator : VIntlMgr::GetDefaultMgr();
    }

    // Declared before the context, which was given its language context, and so destroyed after
    // it.
    interp_test::Harness h;
    VRefPtr<VJSONForm> form;
    std::unique_ptr<VFormContext_runtime> context;
    // Plain pointers to objects found in the context; they must not be used once it is gone.
    VFormListBox* grid = nullptr;
    VFormListBox* tree = nullptr;
    // The texts of the two levels, kept after the arrays are filled because the plain pass builds
    // its rows from them.
    std::vector<VString> level1, level2;
};

// One instance serves all the benchmarks and is built by the first that asks, so the changes one
// makes to the arrays are still there for the next.
Bench& TheBench()
{
    static Bench bench;
    return bench;
}

// inColumn counts from 1 in the order of the form's columns.
void SortListBox(benchmark::State& state, int32_t inColumn)
{
    Bench& b = TheBench();
    if (b.grid == nullptr) {
        state.SkipWithError("the list box was not built");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, each iteration after the first would sort keys already in order. It also
        // refills a million texts, hence the pause.
        b.ResetKeys();
        state.ResumeTiming();
        if (!b.grid->SortColumn(inColumn, 1))
            state.SkipWithError("the sort failed");
    }
}

void BM_ArrayListBox_SortLongKey(benchmark::State& state) { SortListBox(state, 1); }
BENCHMARK(BM_ArrayListBox_SortLongKey)->Unit(benchmark::kMillisecond);

void BM_ArrayListBox_SortTextKey(benchmark::State& state) { SortListBox(state, 6); }
BENCHMARK(BM_ArrayListBox_SortTextKey)->Unit(benchmark::kMillisecond);

// The anchor: the same keys and five vectors in plain C++.
template <class Less>
void StableSortVectors(benchmark::State& state, Less inLess)
{
    Bench& b = TheBench();
    std::vector<double> reals(kRows);
    std::vector<VString> texts(kRows);
    std::vector<int32_t> longs(kRows);
    // One byte per element, as std::vector<bool> would pack the flags into bits and change the
    // cost of moving them.
    std::vector<char> bools(kRows);
    for (int i = 0; i < kRows; ++i) {
        reals[size_t(i)] = i * 0.5;
        texts[size_t(i)] = VString(std::to_string(i).c_str());
        longs[size_t(i)] = i;
        bools[size_t(i)] = char(i & 1);
    }
    (void)b;
    for (auto _ : state) {
        state.PauseTiming();
        // Fresh copies for each iteration; the four other vectors stay permuted from the last one,
        // as the list box's columns do.
        std::vector<int32_t> keys = TheKeys().longs;
        std::vector<VString> words = TheKeys().texts;
        state.ResumeTiming();
        std::vector<int32_t> order(kRows);
        std::iota(order.begin(), order.end(), 0);
        // Sorts indices and leaves the keys in place: keys 30, 10, 20 give the order 1, 2, 0.
        // Equal keys keep their earlier row order.
        std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) { return inLess(keys, words, x, y); });
        // Element i takes the old element order[i]. The copy is needed because writing in place
        // would overwrite elements still to be read; its cost is part of the timing.
        auto permute = [&](auto& ioVector) {
            auto copy = ioVector;
            for (size_t i = 0; i < order.size(); ++i)
                ioVector[i] = std::move(copy[size_t(order[i])]);
        };
        permute(keys);
        permute(words);
        permute(reals);
        permute(texts);
        permute(longs);
        permute(bools);
        benchmark::DoNotOptimize(keys.data());
    }
}

void BM_StdStableSort_LongKey(benchmark::State& state)
{
    StableSortVectors(state, [](const std::vector<int32_t>& k, const std::vector<VString>&, int32_t x, int32_t y) {
        return k[size_t(x)] < k[size_t(y)];
    });
}
BENCHMARK(BM_StdStableSort_LongKey)->Unit(benchmark::kMillisecond);

void BM_StdStableSort_TextKey(benchmark::State& state)
{
    // Fetched once before the loop, so the lookup is not timed.
    const VIntlMgr* collator = TheBench().Collator();
    StableSortVectors(state,
                      [collator](const std::vector<int32_t>&, const std::vector<VString>& w, int32_t x, int32_t y) {
                          const VString& a = w[size_t(x)];
                          const VString& b = w[size_t(y)];
                          // True only for strictly smaller: equal texts must give false, or the
                          // comparison would break the ordering rules std::stable_sort depends on.
                          return collator->CompareString(a.GetCPointer(), a.GetLength(), b.GetCPointer(), b.GetLength(),
                                                         true) == CR_SMALLER;
                      });
}
BENCHMARK(BM_StdStableSort_TextKey)->Unit(benchmark::kMillisecond);

void BM_ArrayListBox_BuildHierarchy(benchmark::State& state)
{
    Bench& b = TheBench();
    // A list box that loaded without its hierarchy would have nothing to build, so its time would
    // not compare with the anchor's.
    if (b.tree == nullptr || !b.tree->IsHierarchical()) {
        state.SkipWithError("the hierarchical list box was not built");
        return;
    }
    for (auto _ : state) {
        b.tree->_MakeHierarchyDirty();
        b.tree->_FillHierarchyArrays();
    }
    // Reported by both hierarchy benchmarks, so a difference in the lists they build shows beside
    // the times. The plain pass gives 100 + 100,000 + 1,000,000 = 1,100,100.
    state.counters["grid_rows"] = double(b.tree->GetGridRowCount());
}
BENCHMARK(BM_ArrayListBox_BuildHierarchy)->Unit(benchmark::kMillisecond);

// The anchor: the grid row list of the same two levels, a break wherever a
// level's text differs from the row before's (or a level above broke).
void BM_PlainPass_BuildGridRows(benchmark::State& state)
{
    Bench& b = TheBench();
    // Converted outside the timing, so the loop compares standard strings of known length.
    std::vector<std::basic_string<UniChar>> l1, l2;
    for (int i = 0; i < kRows; ++i) {
        l1.emplace_back(b.level1[size_t(i)].GetCPointer(), size_t(b.level1[size_t(i)].GetLength()));
        l2.emplace_back(b.level2[size_t(i)].GetCPointer(), size_t(b.level2[size_t(i)].GetLength()));
    }
    size_t rows = 0;
    for (auto _ : state) {
        // level is 0 or 1 for a break row and -1 for a data row; first is the array row, counted
        // from 1, where it starts.
        struct Row {
            int32_t level;
            int32_t first;
        };
        std::vector<Row> grid;
        // Room for 1,250,000 rows, above the 1,100,100 needed, so the list never grows during the
        // pass.
        grid.reserve(size_t(kRows) + size_t(kRows) / 4);
        const std::basic_string<UniChar>* last1 = nullptr;
        const std::basic_string<UniChar>* last2 = nullptr;
        for (int i = 0; i < kRows; ++i) {
            // The first row has no predecessor and always breaks. At i = 10,000 the text turns
            // from G0 to G1, and three rows are added with first = 10,001: levels 0, 1 and -1.
            const bool break1 = last1 == nullptr || *last1 != l1[size_t(i)];
            if (break1)
                grid.push_back({0, i + 1});
            // break1 must be tested first: it is true on the first row, where last2 is still null
            // and must not be read.
            if (break1 || *last2 != l2[size_t(i)])
                grid.push_back({1, i + 1});
            grid.push_back({-1, i + 1});
            // Pointers avoid copying a text per row; they stay valid because l1 and l2 do not
            // change during the loop.
            last1 = &l1[size_t(i)];
            last2 = &l2[size_t(i)];
        }
        rows = grid.size();
        benchmark::DoNotOptimize(grid.data());
    }
    state.counters["grid_rows"] = double(rows);
}
BENCHMARK(BM_PlainPass_BuildGridRows)->Unit(benchmark::kMillisecond);

}   // namespace
