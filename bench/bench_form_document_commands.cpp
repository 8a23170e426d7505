// bench-libs: compiler z8c_codegen formeditor coreruntime forms listbox pictures designlists methods opening database prefs project interpreter language values platform_graphics platform_gui platform_mac platform_core platform_ipc toolbox GTest::gtest
// A method changes one property of the objects of a 500-object project
// form 10,000 times through the form document command, then undoes every
// change and redoes every change; against the anchor: the same key writes
// applied to a copy of the form's JSON with nlohmann-json, the previous
// values kept for the undo and redo passes, measured in the same run. The
// goal is at most 5 times the anchor. The counters give the heap growth of
// the edits against the bytes of the keys and values their undo records
// keep (goal: at most twice), and the edits, the undo pass and the redo
// pass each timed apart (edits_ms, undo_ms, redo_ms). A third row runs the same edits, undo and
// redo as a compiled method, which shows the commands' own cost without
// the interpreter's loop.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "BenchCompiled.h"
#include "compiler/runtime/VCompiledLanguageRoot.h"
#include "project/V8ZProductFolders.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/VJsonWidgetDefaults.h"
#include "formeditor/shared/cmd_layouteditor.h"
#include "forms/records/VFormInfo.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "platform/core/VFile.h"

using namespace ovak;

namespace {

namespace fs = std::filesystem;

constexpr int kObjects = 500;
constexpr int kChanges = 10000;

std::string FormDocBenchText()
{
    std::string objects;
    for (int i = 0; i < kObjects; ++i) {
        if (!objects.empty())
            objects += ",\n";
        objects += "\"O" + std::to_string(i) + "\": {\"type\": \"button\", \"left\": " + std::to_string(i % 20 * 30) +
                   ", \"top\": " + std::to_string(i / 20 * 25) + ", \"width\": 28, \"height\": 22, \"text\": \"B" +
                   std::to_string(i) + "\"}";
    }
    return "{\"windowTitle\": \"Bench\", \"pages\": [null, {\"objects\": {" + objects + "}}]}";
}

[[noreturn]] void FormDocBenchFail(const char* inWhat)
{
    std::fprintf(stderr, "bench_form_document_commands: %s\n", inWhat);
    std::abort();
}

size_t FormDocBenchHeap()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A project of one form, the host database of the commands.
struct FormDocBenchProject {
    FormDocBenchProject()
    {
        std::string pattern = (fs::temp_directory_path() / "benchformdocXXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            FormDocBenchFail("no temporary folder");
        fRoot = pattern;
        fs::create_directories(fRoot / "Project" / "Sources" / "Forms" / "Bench");
        std::ofstream(fRoot / "Project" / "Bench.8ZProject") << "{}";
        fText = FormDocBenchText();
        std::ofstream(fRoot / "Project" / "Sources" / "Forms" / "Bench" / "form.8ZForm") << fText;
        // The objects read their types' defaults from a bundle of our own.
        fs::create_directories(fRoot / "bin");
        fs::create_directories(fRoot / "Resources");
        fs::copy_file(fs::path(OVAK_SOURCE_DIR) / "app_resources" / "DefaultJsonForm.json",
                      fRoot / "Resources" / "DefaultJsonForm.json");
        SetExecutablePathForTesting(VFilePath(VString((fRoot / "bin" / "bench").string().c_str())));
        VJsonWidgetDefaultForm::Init(true);
        InstallFormInfoProcs();
        InstallLayoutEditorCommands();
        fDatabase = AdoptRef(new V8ZDatabase);
        VFile project(VFilePath(VString((fRoot / "Project" / "Bench.8ZProject").c_str())));
        if (!fDatabase->_Init_Project(&project))
            FormDocBenchFail("the project did not open");
        fDatabase->SetProjectFormList(VFormList_json::Create(fDatabase.Get(), 0));
        db_SetHostDatabase(fDatabase.Get());
        fHarness = std::make_unique<interp_test::Harness>();
        std::string names = "[";
        for (int i = 0; i < kObjects; ++i)
            names += (i == 0 ? "\"O" : ",\"O") + std::to_string(i) + "\"";
        if (!fHarness->SetJSON("vNames", names + "]"))
            FormDocBenchFail("the object names were not made");
    }
    ~FormDocBenchProject()
    {
        (void)fHarness->Run("_8Z FORM CLOSE(-1)\n");
        fHarness.reset();
        db_SetHostDatabase(nullptr);
        fDatabase->SetProjectFormList(nullptr);
        fDatabase = nullptr;
        VJsonWidgetDefaultForm::DeInit();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }

    fs::path fRoot;
    std::string fText;
    VRefPtr<V8ZDatabase> fDatabase;
    std::unique_ptr<interp_test::Harness> fHarness;
};

FormDocBenchProject& Project()
{
    static FormDocBenchProject sProject;
    return sProject;
}

constexpr const char* kEdits = "vI:=0\n"
                               "While (vI<10000)\n"
                               "vName:=vNames[vI%500]\n"
                               "vLeft:=vI%600\n"
                               "vOK:=_8Z Form Set Object Property(vRef;vName;210;vLeft)\n"
                               "vI:=vI+1\n"
                               "End while\n";
constexpr const char* kUndoAll = "vUndone:=0\nWhile (_8Z FORM UNDO(vRef))\nvUndone:=vUndone+1\nEnd while\n";
constexpr const char* kRedoAll = "vRedone:=0\nWhile (_8Z FORM REDO(vRef))\nvRedone:=vRedone+1\nEnd while\n";

void BM_FormDocument_SetPropertyUndoRedo(benchmark::State& state)
{
    FormDocBenchProject& project = Project();
    interp_test::Harness& h = *project.fHarness;
    size_t growth = 0;
    // The three passes timed apart as well (means per round, in ms).
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    double edits = 0, undos = 0, redos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (h.Run("_8Z FORM CLOSE(-1)\nvRef:=_8Z Form Open(\"Bench\")\n") != 0 || h.Real("vRef") < 1) {
            state.SkipWithError("the form did not open");
            return;
        }
        const size_t before = FormDocBenchHeap();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        if (h.Run(kEdits) != 0 || !h.Bool("vOK")) {
            state.SkipWithError("a property change failed");
            return;
        }
        const auto t1 = Clock::now();
        state.PauseTiming();
        growth = FormDocBenchHeap() - before;
        state.ResumeTiming();
        const auto t2 = Clock::now();
        if (h.Run(kUndoAll) != 0 || h.Real("vUndone") != kChanges) {
            state.SkipWithError("undo did not run every change");
            return;
        }
        const auto t3 = Clock::now();
        if (h.Run(kRedoAll) != 0 || h.Real("vRedone") != kChanges) {
            state.SkipWithError("redo did not run every change");
            return;
        }
        const auto t4 = Clock::now();
        edits += ms(t0, t1);
        undos += ms(t2, t3);
        redos += ms(t3, t4);
    }
    const double rounds = double(state.iterations());
    state.counters["edits_ms"] = edits / rounds;
    state.counters["undo_ms"] = undos / rounds;
    state.counters["redo_ms"] = redos / rounds;
    // What the edits record: per change, the keys of the property's record
    // (a geometry record keeps every geometry key) with their values.
    size_t keysPerChange = 1;
    if (VJSONLayoutDocument* document = layouteditor_GetDocument(int32_t(h.Real("vRef"))))
        if (VJsonLayoutObject* object = document->FindObject(VString("O0"))) {
            std::unique_ptr<VJSONUndo_JSONProp> record(object->CreateUndoCommand(210));
            if (record)
                keysPerChange = record->CountProperties();
        }
    const size_t recorded = size_t(kChanges) * keysPerChange * (sizeof(VJSONValue) + sizeof(VString));
    state.counters["heap_growth_bytes"] = double(growth);
    state.counters["recorded_bytes"] = double(recorded);
    state.counters["growth_ratio"] = double(growth) / double(recorded);
}

// The same work as a compiled method of local variables: the edits, then
// every change undone and redone, in one call.
void BM_FormDocument_SetPropertyUndoRedoCompiled(benchmark::State& state)
{
    FormDocBenchProject& project = Project();
    constexpr const char* kMethod = "$i:=0\n"
                                    "While ($i<10000)\n"
                                    "$name:=vNameList{$i%500+1}\n"
                                    "$left:=$i%600\n"
                                    "$ok:=_8Z Form Set Object Property(vRef;$name;210;$left)\n"
                                    "$i:=$i+1\n"
                                    "End while\n"
                                    "$undone:=0\n"
                                    "While (_8Z FORM UNDO(vRef))\n"
                                    "$undone:=$undone+1\n"
                                    "End while\n"
                                    "$redone:=0\n"
                                    "While (_8Z FORM REDO(vRef))\n"
                                    "$redone:=$redone+1\n"
                                    "End while\n"
                                    "$0:=$undone+$redone\n";
    interp_test::Harness compiled;
    compiled.DeclareMethods({"formEdits"});
    compiled.AddMethod("formEdits", kMethod);
    // The names in a text array, which compiled code reads by element.
    std::string names = "[";
    for (int i = 0; i < kObjects; ++i)
        names += (i == 0 ? "\"O" : ",\"O") + std::to_string(i) + "\"";
    if (!compiled.SetJSON("vNames", names + "]")) {
        state.SkipWithError("the object names were not made");
        return;
    }
    if (const int err =
            compiled.Run("Declare text array(vNameList;500)\nFor (vK;1;500)\nvNameList{vK}:=vNames[vK-1]\nEnd for\n");
        err != 0) {
        state.SkipWithError(("the object names were not made: error " + std::to_string(err)).c_str());
        return;
    }
    std::string error;
    auto image = benchcompiled::Image(compiled, {"formEdits"}, error);
    std::shared_ptr<VCompiledLanguageRoot> root =
        image ? VCompiledLanguageRoot::Create(std::move(image), {VString("formEdits")}, error) : nullptr;
    if (!root) {
        state.SkipWithError(("the method does not compile: " + error).c_str());
        return;
    }
    compiled.Root().SetRoot_compiled(root);
    (void)project;
    for (auto _ : state) {
        state.PauseTiming();
        if (compiled.Run("_8Z FORM CLOSE(-1)\nvRef:=_8Z Form Open(\"Bench\")\n") != 0 || compiled.Real("vRef") < 1) {
            state.SkipWithError("the form did not open");
            return;
        }
        state.ResumeTiming();
        if (compiled.Run("vR:=formEdits\n") != 0 || compiled.Real("vR") != 2 * kChanges) {
            state.SkipWithError("the compiled edits did not undo and redo every change");
            return;
        }
        if (root->GetRuntime().CountLoadedSegments() != 1) {
            state.SkipWithError("the method did not run compiled");
            return;
        }
    }
    (void)compiled.Run("_8Z FORM CLOSE(-1)\n");
}

// The floor under the commands: the same loop of the method with the
// property change left out (the variables read and assigned as above).
void BM_FormDocument_LoopWithoutCommands(benchmark::State& state)
{
    interp_test::Harness& h = *Project().fHarness;
    constexpr const char* kLoop = "vI:=0\n"
                                  "While (vI<10000)\n"
                                  "vName:=vNames[vI%500]\n"
                                  "vLeft:=vI%600\n"
                                  "vOK:=True\n"
                                  "vI:=vI+1\n"
                                  "End while\n"
                                  "vUndone:=0\nWhile (vUndone<10000)\nvUndone:=vUndone+1\nEnd while\n"
                                  "vRedone:=0\nWhile (vRedone<10000)\nvRedone:=vRedone+1\nEnd while\n";
    for (auto _ : state)
        if (h.Run(kLoop) != 0) {
            state.SkipWithError("the loop did not run");
            return;
        }
}

// The anchor: the same writes on a copy of the form's JSON, each keeping
// the value it replaced; then every write undone from the last and redone
// from the first.
void BM_Nlohmann_SetPropertyUndoRedo(benchmark::State& state)
{
    const nlohmann::json form = nlohmann::json::parse(Project().fText);
    for (auto _ : state) {
        state.PauseTiming();
        nlohmann::json copy = form;
        std::vector<std::pair<nlohmann::json*, nlohmann::json>> undo;
        undo.reserve(kChanges);
        state.ResumeTiming();
        nlohmann::json& objects = copy["pages"][1]["objects"];
        for (int i = 0; i < kChanges; ++i) {
            nlohmann::json& object = objects["O" + std::to_string(i % kObjects)];
            nlohmann::json& left = object["left"];
            undo.emplace_back(&left, left);
            left = i % 600;
        }
        std::vector<nlohmann::json> redo;
        redo.reserve(kChanges);
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            redo.push_back(*it->first);
            *it->first = it->second;
        }
        for (size_t i = 0; i < undo.size(); ++i)
            *undo[i].first = redo[undo.size() - 1 - i];
        benchmark::DoNotOptimize(copy);
    }
}

}   // namespace

BENCHMARK(BM_FormDocument_SetPropertyUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FormDocument_SetPropertyUndoRedoCompiled)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FormDocument_LoopWithoutCommands)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nlohmann_SetPropertyUndoRedo)->Unit(benchmark::kMillisecond);
