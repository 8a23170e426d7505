// bench-libs: methods language values database opening app platform_mac platform_ipc platform_core toolbox
// The Explorer folders of a project, against an anchor measured in the same
// run: a "folders.json" of 200 nested folders holding 500 tables, 2,000
// forms and 5,000 methods read into the folders manager (parsed, each
// member kept in one folder, loops refused), against parsing the same file
// with the JSON reader and sorting the same names with the collator (goal:
// within 3×). "goal_ratio" at or below 1 meets the goal.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "database/V8ZDatabase.h"
#include "methods/GroupMgr.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VJSONImporter.h"

using namespace ovak;

namespace {

using benchtiming::Clock;
using benchtiming::Seconds;

struct FolderCounts {
    int groups, tables, forms, methods;
};

// Folder i (from 1) sits in folder i / 4; members are dealt round the
// folders.
std::string FoldersText(const FolderCounts& inCounts, std::vector<std::string>& outNames)
{
    std::vector<std::string> methods[200], tables[200], forms[200], children[200];
    const int groups = std::min(inCounts.groups, 200);
    for (int i = 0; i < inCounts.methods; ++i)
        methods[i % groups].push_back("Method_" + std::to_string(i));
    for (int i = 0; i < inCounts.tables; ++i)
        tables[i % groups].push_back("Table_" + std::to_string(i));
    for (int i = 0; i < inCounts.forms; ++i)
        forms[i % groups].push_back("Form_" + std::to_string(i));
    for (int i = 1; i < groups; ++i)
        children[i / 4].push_back("Folder_" + std::to_string(i));
    const auto list = [&](const std::vector<std::string>& inNames) {
        std::string text = "[";
        for (size_t i = 0; i < inNames.size(); ++i) {
            text += (i ? ",\"" : "\"") + inNames[i] + "\"";
            outNames.push_back(inNames[i]);
        }
        return text + "]";
    };
    std::string text = "{";
    for (int g = 0; g < groups; ++g) {
        text += (g ? ",\"" : "\"") + std::string("Folder_") + std::to_string(g) +
                "\":{\"methods\":" + list(methods[g]) + ",\"tables\":" + list(tables[g]) +
                ",\"forms\":" + list(forms[g]) + ",\"groups\":" + list(children[g]) + "}";
    }
    return text + "}";
}

void BM_ReadExplorerFolders(benchmark::State& state)
{
    const FolderCounts counts =
        benchtiming::Quick() ? FolderCounts{20, 50, 200, 500} : FolderCounts{200, 500, 2000, 5000};
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("bench-folders-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "P" / "Sources");
    std::ofstream(root / "P" / "P.8ZProject") << "{}";
    std::vector<std::string> names;
    const std::string text = FoldersText(counts, names);
    const std::filesystem::path path = root / "P" / "Sources" / "folders.json";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    V8ZDatabase database;
    VFile project(VFilePath(VString((root / "P" / "P.8ZProject").string().c_str())));
    if (!database._Init_Project(&project))
        state.SkipWithError("the project does not open");
    std::vector<VString> texts;
    for (const std::string& name : names)
        texts.emplace_back(name.c_str());
    const VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
    double ours = 0, anchor = 0;
    size_t read = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        VJSONValue parsed;
        if (VJSONImporter::ParseUTF8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), parsed) != VE_OK)
            state.SkipWithError("the folders file does not parse");
        std::vector<VString> sorted = texts;
        std::sort(sorted.begin(), sorted.end(), [intl](const VString& a, const VString& b) {
            return intl != nullptr ? intl->CompareString(a, b, false) == CR_SMALLER : a.ToStdString() < b.ToStdString();
        });
        benchmark::DoNotOptimize(sorted.data());
        anchor += Seconds(start);

        start = Clock::now();
        GroupMgr groups(database.GetProject());
        const double seconds = Seconds(start);
        read = groups.GetGroups().size();
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    if (read != size_t(std::min(counts.groups, 200)))
        state.SkipWithError("the folders did not read");
    const double iterations = double(state.iterations());
    const double ratio = anchor > 0 ? ours / anchor : 0;
    state.counters["ours_ms"] = benchmark::Counter(ours / iterations * 1e3);
    state.counters["anchor_ms"] = benchmark::Counter(anchor / iterations * 1e3);
    state.counters["ratio"] = ratio;
    state.counters["goal_ratio"] = ratio / 3.0;
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_ReadExplorerFolders)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}   // namespace
