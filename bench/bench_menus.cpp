// bench-libs: forms designlists opening database platform_core toolbox
// Menus of a project, against anchors measured in the same run:
// - a menus file of 300 menus of 40 items each (every menu's last item
//   linking to the next menu) loaded as the project's menus, against
//   reading and parsing the same file with the JSON reader (goal: within 2×);
// - a menu bar of 20 menus of 40 items (the bar's links resolved) installed in a
//   process and its bar built from the model, against a bound of 2 ms
//   (goal: within it).
// "goal_ratio" at or below 1 meets the goal.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/BenchTiming.h"
#include "database/V8ZDatabase.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTreeMenu.h"
#include "forms/commands/VFormLanguageCommands.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/menus/VMenuBarControllers.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/gui/VMenu.h"

using namespace ovak;

namespace ovak::interp_detail {
void SetCurrentProcess(V8ZTaskConcrete* inProcess);
}

namespace {

using benchtiming::Clock;
using benchtiming::Seconds;

// A menus file: one bar of inBarMenus items linking to the first menus,
// and inMenus menus of inItems items (with inChain, the last item of each
// menu links to the next menu).
std::string MenusText(int inMenus, int inItems, int inBarMenus, bool inChain)
{
    std::string text = R"({"bars":[{"id":1,"name":"Main","items":[)";
    for (int m = 0; m < inBarMenus; ++m)
        text += (m ? "," : "") + std::string(R"({"title":"Menu )") + std::to_string(m) + R"(","link":)" +
                std::to_string(32000 + m) + "}";
    text += R"(]}],"menus":[)";
    for (int m = 0; m < inMenus; ++m) {
        text += (m ? "," : "") + std::string(R"({"link":)") + std::to_string(32000 + m) + R"(,"title":"Menu )" +
                std::to_string(m) + R"(","items":[)";
        for (int i = 0; i < inItems; ++i) {
            text += i ? "," : "";
            if (inChain && i + 1 == inItems && m + 1 < inMenus)
                text += R"({"title":"More","link":)" + std::to_string(32000 + m + 1) + "}";
            else
                text += R"({"title":"Item )" + std::to_string(i) + R"(","method":"Do)" + std::to_string(i) +
                        R"(","shortcutKey":")" + char('A' + i % 26) + R"(","parameter":"p)" + std::to_string(i) + "\"}";
        }
        text += "]}";
    }
    return text + "]}";
}

std::string WriteMenusFile(const std::string& inName, const std::string& inText)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / (inName + "-" + std::to_string(::getpid()) + ".json")).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << inText;
    return path;
}

void Report(benchmark::State& ioState, double inOurs, double inAnchor, double inGoal)
{
    const double iterations = double(ioState.iterations());
    const double ratio = inAnchor > 0 ? inOurs / inAnchor : 0;
    ioState.counters["ours_ms"] = benchmark::Counter(inOurs / iterations * 1e3);
    ioState.counters["anchor_ms"] = benchmark::Counter(inAnchor / iterations * 1e3);
    ioState.counters["ratio"] = ratio;
    ioState.counters["goal_ratio"] = ratio / inGoal;
}

void BM_LoadMenusFile(benchmark::State& state)
{
    const int menus = benchtiming::Quick() ? 30 : 300;
    const std::string path = WriteMenusFile("bench-menus", MenusText(menus, 40, 20, true));
    VRefPtr<VFile> file = AdoptRef(new VFile(VFilePath(VString(path.c_str()))));
    V8ZDatabase database;
    double ours = 0, anchor = 0;
    for (auto _ : state) {
        // The anchor reads, parses and frees the file's tree, as the load does.
        auto start = Clock::now();
        {
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            VJSONValue parsed;
            if (VJSONImporter::ParseUTF8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), parsed) != VE_OK)
                state.SkipWithError("the menus file does not parse");
        }
        anchor += Seconds(start);

        start = Clock::now();
        LoadProjectDesignLists(&database, nullptr, file.Get());
        const double seconds = Seconds(start);
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    VRefPtr<VMenuList> bars = AdoptRef(VMenuList::RetainMenuList(&database));
    if (!bars || bars->GetMenuReferences().size() != size_t(menus) + 1)
        state.SkipWithError("the menus did not load");
    Report(state, ours, anchor, 2.0);
    DropDesignLists(&database);
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadMenusFile)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_InstallMenuBar(benchmark::State& state)
{
    InstallMenuCommands();
    const std::string path = WriteMenusFile("bench-bar", MenusText(20, 40, 20, false));
    VRefPtr<VFile> file = AdoptRef(new VFile(VFilePath(VString(path.c_str()))));
    V8ZDatabase database;
    LoadProjectDesignLists(&database, nullptr, file.Get());
    constexpr int32_t kProcess = 5;
    // The bar goes to the running process, built again from its design on
    // every install (the command without the star).
    VRefPtr<V8ZTaskConcrete> process =
        AdoptRef(new V8ZTaskConcrete(kProcess, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr));
    interp_detail::SetCurrentProcess(process.Get());
    double ours = 0;
    size_t shown = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!VTreeMenuManager::GetTreeMenuManager()->Command8Z_MenuBar(VString(), 1, kProcess, false, &database))
            state.SkipWithError("the bar did not install");
        VTaskMenuBarController* controller = VTaskMenuBarController::FindForProcess(kProcess);
        VMenuBar* view = controller != nullptr ? controller->GetMenuBarView() : nullptr;
        const double seconds = Seconds(start);
        ours += seconds;
        state.SetIterationTime(seconds);
        shown = view != nullptr ? view->GetCount() : 0;
        if (controller != nullptr)
            controller->InvalidateView();
    }
    if (shown != 20)
        state.SkipWithError("the bar did not show its 20 menus");
    // The bound: 2 ms an install.
    Report(state, ours, 0.002 * double(state.iterations()), 1.0);
    VTaskMenuBarController::ForgetProcess(kProcess);
    interp_detail::SetCurrentProcess(nullptr);
    DropDesignLists(&database);
    std::filesystem::remove(path);
}
BENCHMARK(BM_InstallMenuBar)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}   // namespace
