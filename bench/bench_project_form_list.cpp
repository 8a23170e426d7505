// bench-libs: forms opening database
// Opening the form list of a project of 1,000 forms: with a current
// "formAttributes.json" against `find Forms -name form.8ZForm -printf
// '%T@\n'` run in the same job (every form file's time, which the list
// needs too), and with a stale one (every form file parsed) against the
// JSON parser alone over the same files. The "parsed" counter of the
// current case counts the forms whose kind came from their file instead of
// the cache: each file says "detailScreen" where the cache says
// "listScreen", with the same time, so it must stay 0. Then a second
// descriptor of an unchanged form against the first one (built from its
// form file and style sheet).
// OVAK_BENCH_QUICK (scripts/bench.sh without --full) makes it 200 forms.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "database/V8ZDatabase.h"
#include "forms/records/VFormInfo.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

int FormCount() { return benchtiming::Quick() ? 200 : 1000; }

struct ProjectFixture {
    fs::path root;
    VRefPtr<V8ZDatabase> database;
    std::string currentCache, staleCache;

    ProjectFixture()
    {
        InstallFormInfoProcs();
        std::string tmpl = (fs::temp_directory_path() / "ovak-benchformlist-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr)
            return;
        root = tmpl;
        fs::create_directories(root / "Project");
        std::ofstream(root / "Project/Base.8ZProject") << "{}";
        std::ostringstream objects;
        for (int i = 0; i < 40; ++i)
            objects << (i ? "," : "") << "\"o" << i << R"(":{"type":"input","left":0,"top":)" << i * 20
                    << R"(,"width":100,"height":18,"dataSource":"v)" << i << "\"}";
        for (int n = 0; n < FormCount(); ++n) {
            const fs::path folder = root / "Project/Sources/Forms" / ("Form" + std::to_string(n));
            fs::create_directories(folder);
            std::ofstream(folder / "form.8ZForm") << R"({"destination":"detailScreen","css":"form.css","pages":[{)"
                                                  << R"("objects":{)" << objects.str() << "}}]}";
            std::ofstream(folder / "form.css") << "input { fill: white; }";
        }
        database = AdoptRef(new V8ZDatabase);
        VFile project(VFilePath(VString((root / "Project/Base.8ZProject").c_str())));
        if (!database->_Init_Project(&project))
            return;
        // The first opening writes empty stamps, the second the files'.
        (void)Open();
        staleCache = Read();
        (void)Open();
        std::string text = Read();
        for (size_t at = text.find("detailScreen"); at != std::string::npos; at = text.find("detailScreen", at))
            text.replace(at, 12, "listScreen");
        currentCache = text;
    }
    ~ProjectFixture()
    {
        database = nullptr;
        std::error_code ec;
        fs::remove_all(root, ec);   // a temporary folder: best effort
    }
    std::unique_ptr<VFormList_json> Open() const
    {
        return std::unique_ptr<VFormList_json>(VFormList_json::Create(database.Get(), 0));
    }
    fs::path CacheFile() const { return root / "Project/DerivedData/formAttributes.json"; }
    std::string Read() const
    {
        std::ifstream in(CacheFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void WriteCache(const std::string& inText) const { std::ofstream(CacheFile()) << inText; }
};

ProjectFixture& Fixture()
{
    static ProjectFixture sFixture;
    return sFixture;
}

void BM_Anchor_find(benchmark::State& state)
{
    const std::string command = "find '" + (Fixture().root / "Project/Sources/Forms").string() +
                                "' -name form.8ZForm -printf '%T@\\n' >/dev/null";
    for (auto _ : state) {
        if (benchtiming::Timed(command) < 0) {
            state.SkipWithError("find failed");
            return;
        }
    }
}

void BM_ProjectFormList_Current(benchmark::State& state)
{
    ProjectFixture& f = Fixture();
    int64_t parsed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.WriteCache(f.currentCache);   // the opening writes it again
        state.ResumeTiming();
        auto list = f.Open();
        state.PauseTiming();
        std::vector<VFormInfoMinimal> infos;
        list->GetFormInfos(infos, 0);
        if (int(infos.size()) != FormCount()) {
            state.SkipWithError("forms missing");
            return;
        }
        parsed = 0;
        for (const VFormInfoMinimal& info : infos)
            parsed += info.fKind == 1 ? 1 : 0;
        state.ResumeTiming();
    }
    state.counters["parsed"] = double(parsed);
}

void BM_JSONParseAlone(benchmark::State& state)
{
    ProjectFixture& f = Fixture();
    std::vector<std::string> paths;
    for (int n = 0; n < FormCount(); ++n)
        paths.push_back((f.root / "Project/Sources/Forms" / ("Form" + std::to_string(n)) / "form.8ZForm").string());
    for (auto _ : state) {
        for (const std::string& path : paths) {
            std::ifstream in(path, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            VJSONValue value;
            if (VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), value) != VE_OK) {
                state.SkipWithError("a form file does not parse");
                return;
            }
            benchmark::DoNotOptimize(value);
        }
    }
}

void BM_ProjectFormList_Stale(benchmark::State& state)
{
    ProjectFixture& f = Fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.WriteCache(f.staleCache);
        state.ResumeTiming();
        auto list = f.Open();
        benchmark::DoNotOptimize(list);
    }
}

void BM_RetainFormInfo_First(benchmark::State& state)
{
    ProjectFixture& f = Fixture();
    auto list = f.Open();
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh list keeps no descriptor.
        list = f.Open();
        state.ResumeTiming();
        VRefPtr<VFormInfo> info = AdoptRef(list->RetainFormInfo(VString("Form1")));
        if (!info) {
            state.SkipWithError("no descriptor");
            return;
        }
    }
}

void BM_RetainFormInfo_Second(benchmark::State& state)
{
    ProjectFixture& f = Fixture();
    auto list = f.Open();
    VRefPtr<VFormInfo> first = AdoptRef(list->RetainFormInfo(VString("Form1")));
    for (auto _ : state) {
        VRefPtr<VFormInfo> info = AdoptRef(list->RetainFormInfo(VString("Form1")));
        if (info.Get() != first.Get()) {
            state.SkipWithError("the descriptor was built again");
            return;
        }
    }
}

}   // namespace

BENCHMARK(BM_Anchor_find)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectFormList_Current)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JSONParseAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectFormList_Stale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RetainFormInfo_First)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RetainFormInfo_Second)->Unit(benchmark::kMicrosecond);
