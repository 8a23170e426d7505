// bench-libs: formeditor forms listbox pictures designlists methods opening database prefs project interpreter language values platform_graphics platform_gui platform_mac platform_core toolbox
// A project form of 500 objects (every object type in turn) read into the
// form editor's document and saved back to its file, against the anchor:
// the same file parsed by the JSON importer and written by the JSON writer
// with the same options, measured in the same run. The goal is at most 2.5
// times the anchor.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "project/V8ZProductFolders.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJsonWidgetDefaults.h"
#include "forms/model/VJSONForm.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"

using namespace ovak;

namespace {

namespace fs = std::filesystem;

constexpr int kObjects = 500;

std::string BenchFormText()
{
    std::string objects;
    const size_t types = VJSONForm::GetObjectTypeCount();
    for (int i = 0; i < kObjects; ++i) {
        const std::string type = VJSONForm::GetObjectTypeName(size_t(i) % types);
        if (!objects.empty())
            objects += ",\n";
        objects += "\"O" + std::to_string(i) + "\": {\"type\": \"" + type +
                   "\", \"left\": " + std::to_string(i % 20 * 30) + ", \"top\": " + std::to_string(i / 20 * 25) +
                   ", \"width\": 28, \"height\": 22, \"text\": \"Object " + std::to_string(i) +
                   "\", \"fontSize\": 12, \"events\": [\"onClick\", \"onDataChange\"], \"fill\": \"#E0E0E0\"}";
    }
    return "{\"$8z\": {\"version\": \"1\", \"kind\": \"form\"}, \"windowTitle\": \"Bench\", "
           "\"windowSizingX\": \"variable\", \"windowSizingY\": \"variable\", \"width\": 640, \"height\": 480, "
           "\"pages\": [null, {\"objects\": {" +
           objects +
           "}, \"entryOrder\": [\"O0\", \"O10\", \"O20\"]}], \"editor\": {\"groups\": {\"G\": [\"O1\", \"O2\"]}}}";
}

struct BenchLayoutFiles {
    BenchLayoutFiles()
    {
        std::string pattern = (fs::temp_directory_path() / "benchlayoutXXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        fRoot = pattern;
        fForm = fRoot / "Forms" / "Bench" / "form.8ZForm";
        fs::create_directories(fForm.parent_path());
        fText = BenchFormText();
        fAnchorFile = fRoot / "anchor.json";
        // The objects read their types' defaults, as in the application:
        // from the resources of a bundle of the benchmark's own.
        fs::create_directories(fRoot / "bin");
        fs::create_directories(fRoot / "Resources");
        fs::copy_file(fs::path(OVAK_SOURCE_DIR) / "app_resources" / "DefaultJsonForm.json",
                      fRoot / "Resources" / "DefaultJsonForm.json");
        SetExecutablePathForTesting(VFilePath(VString((fRoot / "bin" / "bench").string().c_str())));
        VJsonWidgetDefaultForm::Init(true);
    }
    ~BenchLayoutFiles()
    {
        VJsonWidgetDefaultForm::DeInit();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    void Reset() const
    {
        std::ofstream out(fForm, std::ios::binary | std::ios::trunc);
        out << fText;
    }

    fs::path fRoot, fForm, fAnchorFile;
    std::string fText;
};

const BenchLayoutFiles& Files()
{
    static const BenchLayoutFiles sFiles;
    return sFiles;
}

void BM_LayoutDocument_LoadSave(benchmark::State& state)
{
    const BenchLayoutFiles& files = Files();
    files.Reset();
    const VFilePath path(VString(files.fForm.string().c_str()));
    for (auto _ : state) {
        VJSONLayoutDocument document(nullptr, path);
        if (!document.ReadLayout() || !document.Save()) {
            state.SkipWithError("the form did not read or save");
            return;
        }
        benchmark::DoNotOptimize(document.GetFirstObject());
    }
    state.counters["objects"] = kObjects;
}

// The anchor: the file read, parsed, written back with the same writer
// options and stored.
void BM_Anchor_ImporterWriter(benchmark::State& state)
{
    const BenchLayoutFiles& files = Files();
    files.Reset();
    for (auto _ : state) {
        std::ifstream in(files.fForm, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        VJSONValue value;
        if (VJSONImporter::ParseUTF8(text.data(), text.size(), value) != VE_OK) {
            state.SkipWithError("the form did not parse");
            return;
        }
        VString written;
        VJSONWriter writer(kJSONWriter_EscapeControls | kJSONWriter_Pretty);
        if (writer.StringifyValue(value, written) != VE_OK) {
            state.SkipWithError("the form did not write");
            return;
        }
        std::ofstream out(files.fAnchorFile, std::ios::binary | std::ios::trunc);
        const std::string utf8 = written.ToStdString();
        out.write(utf8.data(), std::streamsize(utf8.size()));
    }
}

}   // namespace

BENCHMARK(BM_LayoutDocument_LoadSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_ImporterWriter)->Unit(benchmark::kMillisecond);
