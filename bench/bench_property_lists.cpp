// bench-libs: formeditor plugins security coreruntime forms listbox pictures designlists methods opening database prefs project interpreter language values platform_graphics platform_gui platform_mac platform_core platform_ipc toolbox
// The form editors' start-up with their property lists: both shipped
// descriptions ("PropertyList.json" and "PropertyListJson.json") parsed,
// the binary editor's and the project editor's command managers built from
// them with every control attached; against the anchor: the same two files
// parsed by the JSON importer alone, in the same run. The goal is at most 3
// times the anchor.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "formeditor/shared/detail/vlayout_command_ovak.h"
#include "platform/core/VJSONImporter.h"

using namespace ovak;

namespace {

const std::string& Description(int inWhich)
{
    static std::string sLoaded[2];
    if (sLoaded[inWhich].empty()) {
        const char* names[2] = {"PropertyList.json", "PropertyListJson.json"};
        std::ifstream in(std::string(OVAK_SOURCE_DIR) + "/app_resources/" + names[inWhich], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        sLoaded[inWhich] = text.str();
    }
    return sLoaded[inWhich];
}

VJSONValue Parse(int inWhich)
{
    VJSONValue value;
    const std::string& text = Description(inWhich);
    (void)VJSONImporter::ParseUTF8(text.data(), text.size(), value);
    return value;
}

void BM_ParseBothDescriptions(benchmark::State& state)
{
    for (auto _ : state) {
        VJSONValue binary = Parse(0);
        VJSONValue project = Parse(1);
        benchmark::DoNotOptimize(binary);
        benchmark::DoNotOptimize(project);
    }
}
BENCHMARK(BM_ParseBothDescriptions)->Unit(benchmark::kMicrosecond);

void BM_BuildBothManagers(benchmark::State& state)
{
    for (auto _ : state) {
        VJSONValue binary = Parse(0);
        VJSONValue project = Parse(1);
        VPropListErrorLogger log;
        VLayoutCommandMgrImpl binaryManager;
        std::unique_ptr<PropListControlMap> map = PropList_InitControlsDefinition(&binary, nullptr, log);
        if (binaryManager.InitFromJSON(&binary, nullptr, nullptr) && map != nullptr)
            PropList_AttachControl(binaryManager, *map, nullptr, log);
        std::unique_ptr<VJSONLayoutCommandMgr> projectManager(
            VJSONLayoutCommandMgr::Create(nullptr, &project, nullptr));
        benchmark::DoNotOptimize(binaryManager.GetCommandCount());
        benchmark::DoNotOptimize(projectManager->GetCommandCount());
    }
}
BENCHMARK(BM_BuildBothManagers)->Unit(benchmark::kMicrosecond);

}  // namespace
