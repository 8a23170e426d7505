// bench-libs: formeditor_objectlib formeditor forms listbox pictures designlists methods opening resources database interpreter language values platform_graphics platform_gui platform_mac platform_core toolbox
// A binary object library of 200 items, each form a button with an object
// method and a text, the methods shared by ten items each: opening it and
// listing its items (reading every form and counting its dependencies),
// against the anchor: opening the same library database and reading the
// same forms with the form document's ReadLayout alone, measured in the
// same run. The goal is at most 1.3 times the anchor.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/IDBResourceStore.h"
#include "database/VFormList.h"
#include "database/rform.h"
#include "formeditor/objectlib/VObjectLibDoc.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/binary/VIFFFormReader.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/mac/IFFChunks.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// Builds one library file on first use and times two ways of reading it. Library makes an empty
// structure, packs each form, stores its bytes as a resource and enters it in the form list under
// the same id. The first benchmark opens the file as a VObjectLibDoc; the second opens it as a
// database and runs ReadLayout on each stored form. Both compare their count with the recorded
// ids, so a form dropped on reading shows as an error rather than as a faster time.
constexpr int kItems = 200;
constexpr int kMethods = 20;

// formIDs holds just the forms that were both stored and listed; it stays empty when the set-up
// stops early, although file is already set by then.
struct BenchLibrary {
    fs::path file;
    std::vector<int32_t> formIDs;
};

// Made once for the run, in a folder of the benchmark's own.
const BenchLibrary& Library()
{
    // The lambda runs once, on the first call. Both benchmarks call Library before their loops, so
    // this work is not timed.
    static BenchLibrary library = [] {
        BenchLibrary made;
        const fs::path root = fs::temp_directory_path() / ("bench_object_library_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "home");
        // Points the home and XDG folders into the benchmark's own folder before a database is
        // opened, which keeps the user's settings out of the run.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(name, (root / "home").c_str(), 1);
        InstallBinaryFormModel();
        const fs::path def = root / "Lib.xml";
        // The temporary stream closes at the end of this statement, so the definition is wholly on
        // disk before it is read below.
        std::ofstream(def) << "<base name=\"Lib\"><table name=\"T\"><field name=\"ID\" type=\"4\"/></table></base>";
        made.file = root / "Lib.8QL";
        auto structure = AdoptRef(new VFile(VFilePath(VString(made.file.c_str()))));
        auto definition = AdoptRef(new VFile(VFilePath(VString(def.c_str()))));
        if (!CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false))
            return made;
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetStructureFileToOpen(structure.Get(), false);
        // No data file is set in these parameters; the library is opened for its structure alone.
        params->SetDataless(true);
        V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        if (db == nullptr)
            return made;
        // The cast gives null for another kind of list; the loop then makes no form.
        auto* list = dynamic_cast<VFormList_resource*>(db->GetProjectFormList());
        for (int i = 0; list != nullptr && i < kItems; ++i) {
            VIFFLayoutContent content;
            content.SetCurrentPage(1);
            // The cast is unchecked, so the kind number and the class have to be changed together.
            auto* button = static_cast<VarObject*>(content.CreateNewObject(14, Point{10, 10}, true, true));
            // Numbers run from 1 to 20 and are never 0: items 0, 20, 40 up to 180 all use method
            // 1.
            button->fNumProc = 1 + i % kMethods;
            (void)content.CreateNewObject(7, Point{40, 10}, true, true);
            std::vector<uint8_t> bytes;
            // A form that does not pack is left out before its id is recorded, which keeps the
            // expected count true.
            if (content.PackFormat(bytes) != kIFFOkay)
                continue;
            const int32_t id = 1000 + i;
            if (db->GetFirstResourceStore()->AddResData(bytes.data(), int32_t(bytes.size()), kFormResourceTypeFO8Z, id,
                                                        nullptr, nullptr, true) != 0)
                continue;
            rform record;
            // Fields of the record that are not set below are zero instead of whatever was on the
            // stack.
            std::memset(&record, 0, sizeof record);
            // Even items get names such as "Buttons;Item 0", odd ones such as "Item 1".
            const std::string name = (i % 2 == 0 ? "Buttons;Item " : "Item ") + std::to_string(i);
            VFormList_resource::SetLegacyName(record, VString(name.c_str()));
            if (list->AddFormWithLegacyInfo(id, record, nullptr))
                made.formIDs.push_back(id);
        }
        SetHostDatabase(nullptr);
        // Errors gathered while building are dropped, so the benchmarks start with an empty error
        // context.
        VErrorContext::Current().Clear();
        return made;
    }();
    return library;
}

void BM_ObjectLibrary_OpenAndList(benchmark::State& state)
{
    const BenchLibrary& library = Library();
    VFile file{VFilePath(VString(library.file.c_str()))};
    size_t items = 0;
    for (auto _ : state) {
        // A writable library lists every item and counts its dependencies.
        VRefPtr<VObjectLibDoc> doc = AdoptRef(new VObjectLibDoc(&file, false));
        if (!doc->Read()) {
            state.SkipWithError("the library did not open");
            return;
        }
        items = doc->GetItems().size();
        benchmark::DoNotOptimize(doc->GetResourceEntries().size());
    }
    if (items != library.formIDs.size())
        state.SkipWithError("not every form was listed");
    state.counters["items"] = double(items);
}

void BM_ReadLayout_SameForms(benchmark::State& state)
{
    const BenchLibrary& library = Library();
    VFile file{VFilePath(VString(library.file.c_str()))};
    size_t read = 0;
    for (auto _ : state) {
        VRefPtr<V8ZDatabase_Library> db = AdoptRef(V8ZDatabase_Library::Open(file, false));
        if (!db) {
            state.SkipWithError("the library did not open");
            return;
        }
        // Reset on each pass, so the check after the loop sees one pass and not the sum of all.
        read = 0;
        for (int32_t id : library.formIDs) {
            VBlobWithPtr bytes;
            bool swap = false;
            // A form whose bytes cannot be fetched is not counted, which makes the check after the
            // loop fail.
            if (db->GetFirstResourceStore()->GetResBlob(kFormResourceTypeFO8Z, id, false, bytes, &swap) != 0)
                continue;
            VIFFLayoutContent content;
            if (content.ReadLayout(static_cast<const uint8_t*>(bytes.GetDataPtr()), bytes.GetSize()) == kIFFOkay)
                ++read;
            benchmark::DoNotOptimize(content.GetFirstObject(1));
        }
    }
    if (read != library.formIDs.size())
        state.SkipWithError("not every form was read");
    state.counters["items"] = double(read);
}

}   // namespace

// No ratio counter is set here; the goal is checked by dividing this time by that of
// BM_ReadLayout_SameForms.
BENCHMARK(BM_ObjectLibrary_OpenAndList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLayout_SameForms)->Unit(benchmark::kMillisecond);
