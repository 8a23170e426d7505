// bench-libs: methods language values database opening app platform_engine platform_mac platform_ipc platform_core toolbox
// The Explorer groups of a project, against an anchor measured in the same
// run: a "folders.json" of 200 nested groups over a structure of 500
// tables, 2,000 forms and 5,000 methods, loaded into the groups manager
// (one object per table, form and method, the file read, each member in
// one group, loops refused) and the groups tree built, against parsing the
// same file with the JSON reader and sorting the same names with the
// collator (goal: within 3×). "goal_ratio" at or below 1 meets the goal.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/VMethodList.h"
#include "methods/GroupMgr.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VJSONImporter.h"
#include "platform/engine/DB8Z.h"
#include "values/VTree.h"
#include "values/context/VMethodInfo.h"

using namespace ovak;

namespace {

using benchtiming::Clock;
using benchtiming::Seconds;

// Times GroupMgr loading a generated folders file and building its tree, beside a parse and sort
// of the same data. FoldersText writes the file and collects the names the anchor sorts; the same
// counts then create engine tables, form lists and methods under matching names, so that the
// members in the file name objects the host has. The stub lists answer lookups by ID from plain
// containers. In each iteration the anchor runs first, and our time alone goes to the library,
// while both totals feed the ratio counters.
struct FolderCounts {
    int groups, tables, forms, methods;
};

class BenchForms : public VFormList {
public:
    // Keyed by form ID, which the benchmark sets to table * 100 + form, so form 2 of table 3 has
    // ID 302. The map's order makes GetFormInfos report forms by ascending ID.
    std::map<int32_t, std::string> fForms;
    bool GetFormNameFromID(int32_t inID, VString& outName) const override
    {
        auto found = fForms.find(inID);
        outName = found != fForms.end() ? VString(found->second.c_str()) : VString();
        return found != fForms.end();
    }
    void GetFormInfos(std::vector<VFormInfoMinimal>& outInfos, uint32_t) const override
    {
        for (const auto& [id, name] : fForms)
            outInfos.emplace_back(VString(name.c_str()), id, int16_t(0));
    }
};

class BenchMethod : public VMethodInfo {
public:
    BenchMethod(int32_t inID, std::string inName) : fID(inID), fName(std::move(inName)) {}
    void GetName(VString& outName) const override { outName = VString(fName.c_str()); }
    bool IsVisible(bool) const override { return true; }
    bool Is8ZActionAllowed() const override { return false; }
    int32_t GetID() const override { return fID; }
    int32_t fID;
    std::string fName;
};

// A fixed list of methods whose IDs run from 1 without gaps, so method m is stored at fInfos[m -
// 1] and needs no search. The editing calls refuse with false and lookups by name find nothing;
// lookups by ID or position and the count give real answers.
class BenchMethods : public VMethodList {
public:
    BenchMethods() : VMethodList(nullptr, false) {}
    ~BenchMethods() override
    {
        // Gives back the one reference the list holds on each method; those handed out by
        // RetainMethodInfo belong to their callers.
        for (BenchMethod* info : fInfos)
            info->Release();
    }
    VMethodInfo* RetainMethodInfo(int32_t inID) const override
    {
        // The range test comes first because ID 0 or a negative one would index outside the
        // vector. ID 1 reads fInfos[0]; with 5,000 methods, ID 5,001 gives null. The caller owns
        // the reference added here.
        return inID >= 1 && size_t(inID) <= fInfos.size()
                   ? RetainRefCountable(static_cast<VMethodInfo*>(fInfos[size_t(inID) - 1]))
                   : nullptr;
    }
    VMethodInfo* RetainMethodInfo(const VString&) const override { return nullptr; }
    void GetRESTMethods(int16_t, std::vector<VMethodInfo*>& outInfos) const override { outInfos.clear(); }
    int32_t GetMethodIDFromName(const VString&) const override { return 0; }
    int32_t GetCount() const override { return int32_t(fInfos.size()); }
    bool Remove(int32_t, V8ZUserLock*) override { return false; }
    bool GetMethodName(int32_t inID, VString& outName) const override
    {
        if (inID < 1 || size_t(inID) > fInfos.size())
            return false;
        outName = VString(fInfos[size_t(inID) - 1]->fName.c_str());
        return true;
    }
    bool SetMethodName(int32_t, const VString&, V8ZUserLock*) override { return false; }
    bool AddMethod(int32_t, const VString&, VJSONObject*, V8ZUserLock*) override { return false; }
    bool SetMethodAttributes(int32_t, VJSONObject*, V8ZUserLock*) override { return false; }
    bool SetMethodTrashed(int32_t, const VString&, bool, V8ZUserLock*) override { return false; }
    void GetCompilerMethods(std::vector<int32_t>&) const override {}
    bool ApplyFlagsToAllMethodsStartingWith(int32_t, bool, const VString&, std::vector<int32_t>*) override
    {
        return false;
    }
    bool HasAtLeastOneExportedMethod() const override { return false; }
    void GetRemoteMethods(std::vector<int32_t>&) const override {}
    bool ClearRESTForTable(int16_t) override { return false; }
    void _Save() override {}
    VMethodInfo* RetainNthMethodInfo(int32_t inN) const override { return RetainMethodInfo(inN); }
    VMethodInfo* RetainExportedMethodInfo(int32_t&) const override { return nullptr; }

    std::vector<BenchMethod*> fInfos;
};

// A project host over an engine structure, with its method and form lists.
class BenchHost : public V8ZDatabase_engine {
public:
    explicit BenchHost(CDB8ZBase* inBase) : V8ZDatabase_engine(inBase, true) {}
    bool IsProject() const override { return true; }
};

// Group i (from 1) sits in group i / 4; members are dealt round the groups.
std::string FoldersText(const FolderCounts& inCounts, std::vector<std::string>& outNames)
{
    const int groups = std::min(inCounts.groups, 200);
    std::vector<std::vector<std::string>> methods(groups), tables(groups), forms(groups), children(groups);
    for (int i = 0; i < inCounts.methods; ++i)
        methods[i % groups].push_back("Method_" + std::to_string(i + 1));
    for (int i = 0; i < inCounts.tables; ++i)
        tables[i % groups].push_back("Table_" + std::to_string(i + 1));
    // Four forms per table in both sizes (2,000 / 500 and 200 / 50). Form index 5 then gives 5 / 4
    // + 1 = 2 and 5 % 4 + 1 = 2, written as [Table_2]Form_2, which matches a form the benchmark
    // hangs on table 2.
    const int perTable = inCounts.forms / inCounts.tables;
    for (int i = 0; i < inCounts.forms; ++i)
        forms[i % groups].push_back("[Table_" + std::to_string(i / perTable + 1) + "]Form_" +
                                    std::to_string(i % perTable + 1));
    // Starts at 1 because Folder_0 is the root and has no parent. Since i / 4 is less than i, the
    // parents lead down to Folder_0 without a loop: Folder_37 sits in Folder_9, that in Folder_2,
    // and that in Folder_0.
    for (int i = 1; i < groups; ++i)
        children[i / 4].push_back("Folder_" + std::to_string(i));
    // Writes one JSON array and, as a side effect, adds each name to outNames. The names hold
    // letters, digits, brackets and underscores, so they need no escaping. The full size collects
    // 5,000 + 500 + 2,000 members and 199 child groups, 7,699 names; Folder_0 appears only as a
    // key and is not among them.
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
    // The library may call this function several times while it looks for an iteration count, so
    // each call starts from an empty folder.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "P" / "Sources");
    std::ofstream(root / "P" / "P.8ZProject") << "{}";
    std::vector<std::string> names;
    const std::string text = FoldersText(counts, names);
    const std::filesystem::path path = root / "P" / "Sources" / "folders.json";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

    VError err = VE_OK;
    VRefPtr<CDB8ZBase> base =
        AdoptRef(CDB8ZManager::Get()->CreateBase(VString((root / "s.8zb").string().c_str()), nullptr, err));
    if (!base)
        std::abort();
    for (int t = 1; t <= counts.tables; ++t) {
        DB8ZFieldDef field;
        field.fName = VString("ID");
        field.fType = DB8Z_Long;
        VRefPtr<CDB8ZTable> table =
            AdoptRef(base->CreateTable(VString(("Table_" + std::to_string(t)).c_str()), {field}, err));
        if (!table)
            std::abort();
    }
    VRefPtr<BenchHost> host = AdoptRef(new BenchHost(base.Get()));
    VFile project(VFilePath(VString((root / "P" / "P.8ZProject").string().c_str())));
    if (!host->_Init_CritHandles() || !host->_Init_Project(&project))
        std::abort();
    const int perTable = counts.forms / counts.tables;
    for (short t = 1; t <= host->GetLastTableNo(); ++t) {
        auto* forms = new BenchForms();
        for (int f = 1; f <= perTable; ++f)
            forms->fForms[t * 100 + f] = "Form_" + std::to_string(f);
        host->GetCritHandle(t)->_SetFormList(forms);
    }
    auto* methods = new BenchMethods();
    for (int m = 1; m <= counts.methods; ++m)
        methods->fInfos.push_back(new BenchMethod(m, "Method_" + std::to_string(m)));
    host->SetProjectMethodList(methods);

    std::vector<VString> texts;
    // Converted once outside the loop, so the anchor pays for copying and sorting the names but
    // not for building them.
    for (const std::string& name : names)
        texts.emplace_back(name.c_str());
    const VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
    double ours = 0, anchor = 0;
    size_t grouped = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        VJSONValue parsed;
        if (VJSONImporter::ParseUTF8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), parsed) != VE_OK)
            state.SkipWithError("the folders file does not parse");
        std::vector<VString> sorted = texts;
        std::sort(sorted.begin(), sorted.end(), [intl](const VString& a, const VString& b) {
            // Equal names must compare false to keep the strict ordering std::sort needs, so
            // CR_SMALLER alone counts as before. Without an international manager the bytes are
            // compared.
            return intl != nullptr ? intl->CompareString(a, b, false) == CR_SMALLER : a.ToStdString() < b.ToStdString();
        });
        benchmark::DoNotOptimize(sorted.data());
        anchor += Seconds(start);

        start = Clock::now();
        GroupMgr groups(host.Get());
        VRefPtr<VTree> tree = AdoptRef(new VTree());
        groups.UpdateGroupesTree(tree.Get());
        const double seconds = Seconds(start);
        // Checked after the time is taken. A wrong number of groups yields 0, which the test after
        // the loop rejects just as it does a top level with several children.
        grouped = groups.GetGroups().size() == size_t(counts.groups) ? tree->GetChildCount() : 0;
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    // Every object is in a group: the top holds the root group alone.
    if (grouped != 1)
        state.SkipWithError("the groups did not read");
    const double iterations = double(state.iterations());
    const double ratio = anchor > 0 ? ours / anchor : 0;
    state.counters["ours_ms"] = benchmark::Counter(ours / iterations * 1e3);
    state.counters["anchor_ms"] = benchmark::Counter(anchor / iterations * 1e3);
    state.counters["ratio"] = ratio;
    // Scaled by the allowed factor of 3: 9 ms against an anchor of 4.5 ms gives a ratio of 2 and a
    // goal_ratio of 0.67.
    state.counters["goal_ratio"] = ratio / 3.0;
    // The host stands on the base, so it is released first; the base is then closed and released,
    // and the files are deleted last.
    host = nullptr;
    base->Close();
    base = nullptr;
    std::filesystem::remove_all(root);
}
// With manual time the library counts what SetIterationTime receives towards the minimum of one
// second, so neither the setup nor the anchor shortens the run.
BENCHMARK(BM_ReadExplorerFolders)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}   // namespace
