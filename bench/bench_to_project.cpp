// bench-libs: conversion_toproject formeditor forms designlists compiler security coreruntime opening methods resources database interpreter language values platform_engine platform_ipc platform_mac platform_core toolbox GTest::gtest
// A binary database of 2,000 project methods and 200 project forms of 40
// objects each (shapes, texts, fields and buttons in groups), opened by the
// application's opening, converted into a project folder; against the
// anchor, measured in the same run: the same method texts written through
// the method file writer, plus the same form objects written as JSON files
// with nlohmann-json. The goal is at most 1.5 times the anchor.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "conversion/toproject/V8ZDatabaseToProjectConverter.h"
#include "database/IDBResourceStore.h"
#include "database/VFormList.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/records/VFormInfo.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/VFileMethodRepository.h"
#include "methods/VMethodList_resource.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONValue.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// Four objects in each of ten groups make the 40 objects of a form. kForms is also the exact
// number of converted files the setup expects, and the anchor takes its workload from the vectors
// filled with these counts, so both sides follow a change here.
constexpr int kMethods = 2000, kForms = 200, kObjectsPerGroup = 4, kGroups = 10;

// Lines are separated by a carriage return alone. The index goes into the comment and the
// assignment, so no two methods have the same text: index 7 starts with "// method 7", then
// "$0:=7".
std::string BenchMethodText(int inIndex)
{
    return "// method " + std::to_string(inIndex) + "\r$0:=" + std::to_string(inIndex) +
           "\rIf ($0>10)\r$0:=$0+1\rEnd if\r";
}

// Places objects on a grid of eight columns, with steps of 60 across and 24 down. Index 13 falls
// in row 1, column 5: top 34, left 310, bottom 54, right 366, which leaves a gap of 4 to each
// neighbour.
template <class Object>
Object* BenchObject(const std::string& inName, int inIndex)
{
    auto* object = new Object();
    const int16_t top = int16_t(10 + (inIndex / 8) * 24), left = int16_t(10 + (inIndex % 8) * 60);
    object->SetBounds(Rect{top, left, int16_t(top + 20), int16_t(left + 56)});
    object->SetName(VString(inName.c_str()));
    return object;
}

// A form of 40 objects in 10 groups of a rectangle, a text, a field and a
// button.
std::vector<uint8_t> BenchForm()
{
    VIFFLayoutContent document;
    document.GetHeader().windowTitle = VString("Bench");
    // The index runs on across the groups, so no two objects share a grid cell. With four members
    // each, groups 0 and 1 fill the first row and group 2 starts the second.
    int index = 0;
    for (int g = 0; g < kGroups; ++g) {
        const std::string suffix = std::to_string(g);
        ::LayoutObject* members[kObjectsPerGroup] = {
            BenchObject<RectObject>("Frame" + suffix, index++), BenchObject<TextObject>("Label" + suffix, index++),
            BenchObject<FieldObject>("Field" + suffix, index++), BenchObject<VarObject>("Button" + suffix, index++)};
        // These unchecked casts rely on the order of the array above: frame, label, field, button.
        // Reordering the members means changing the subscripts here too.
        static_cast<TextObject*>(members[1])->_SetText(VString(("Label " + suffix).c_str()));
        // Table 1, field 1 is Customer's ID, the one field that the structure definition in
        // Database() declares.
        static_cast<FieldObject*>(members[2])->fTableNumber = 1;
        static_cast<FieldObject*>(members[2])->fFieldNumber = 1;
        static_cast<VarObject*>(members[3])->fSubType = 2;
        static_cast<VarObject*>(members[3])->fVariable = VString(("b" + suffix).c_str());
        for (int m = 0; m < kObjectsPerGroup; ++m) {
            // The members form a doubly linked list with null at both ends. The group is given
            // just the first one, so the other three are reached through these links.
            members[m]->SetPreviousObject(m > 0 ? members[m - 1] : nullptr);
            members[m]->SetNextObject(m + 1 < kObjectsPerGroup ? members[m + 1] : nullptr);
        }
        auto* group = new GroupObject();
        group->SetName(VString(("Group" + suffix).c_str()));
        group->SetFirst(members[0]);
        // The bounds are brought up to date after the members are linked and attached, and before
        // the group joins the document.
        group->UpdateGroupBounds();
        document.AppendObject(1, group);
    }
    std::vector<uint8_t> bytes;
    (void)document.PackFormat(bytes);
    return bytes;
}

// What the conversion and its anchor share: one opened database, and the same methods and forms
// held in memory.
struct BenchDatabase {
    fs::path fRoot;
    V8ZDatabase_application* fDatabase = nullptr;
    // Entry i belongs to the method named "Method" plus i, and the anchor names its files by the
    // same index.
    std::vector<VRefPtr<V8ZTokens>> fTokens;   // the methods, as stored
    // These are in the order the directory walk found them, so the anchor's Form0 need not be the
    // database's Form0. The total work is the same either way.
    std::vector<nlohmann::json> fForms;        // the converted forms
};

// The first call builds everything inside the static's initializer and later calls return the same
// object. Both benchmarks call it before their loop, which keeps the setup out of the timing. A
// setup step that fails its check aborts the process, as there is no benchmark state here to
// report to.
BenchDatabase& Database()
{
    static BenchDatabase sDatabase = [] {
        BenchDatabase out;
        out.fRoot = fs::temp_directory_path() / ("bench-to-project-" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same process id would otherwise mix with
        // this run's files.
        fs::remove_all(out.fRoot);
        fs::create_directories(out.fRoot / "home");
        ::setenv("HOME", (out.fRoot / "home").c_str(), 1);
        InstallFormInfoProcs();
        const fs::path structure = out.fRoot / "Old/Old.8ZB";
        fs::create_directories(structure.parent_path());
        const fs::path def = out.fRoot / "def.xml";
        // The stream is a temporary, destroyed at the end of the statement, so the XML is flushed
        // and closed before the structure is created from it.
        std::ofstream(def)
            << "<base name=\"Old\"><table name=\"Customer\"><field name=\"ID\" type=\"4\"/></table></base>";
        auto structureFile = AdoptRef(new VFile(VFilePath(VString(structure.c_str()))));
        auto definition = AdoptRef(new VFile(VFilePath(VString(def.c_str()))));
        if (!CreateDatabaseStructureFromDefinition(structureFile.Get(), definition.Get(), nullptr, false))
            std::abort();
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetStructureFileToOpen(structureFile.Get(), false);
        params->SetDataless(true);
        out.fDatabase = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        if (out.fDatabase == nullptr)
            std::abort();
        auto* repository = dynamic_cast<V8ZRepository_resource*>(out.fDatabase->GetRepository());
        auto* methods = dynamic_cast<VMethodList_resource*>(out.fDatabase->GetProjectMethodList());
        // Each method takes its id from the repository first; its name in the list and its tokens
        // are then stored under that same id.
        for (int i = 0; i < kMethods; ++i) {
            int32_t id = 0;
            (void)repository->CreateProjectMethod(id);
            const std::string name = "Method" + std::to_string(i);
            procrec r;
            // The record is zeroed so that the fields not set here hold zero. The name is a length
            // and its bytes, with no terminator copied: "Method12" gives length 8.
            std::memset(&r, 0, sizeof r);
            r.nameLength = uint8_t(name.size());
            std::memcpy(r.name, name.data(), name.size());
            (void)methods->AddMethodWithLegacyInfo(id, r, nullptr);
            VRefPtr<V8ZTokens> tokens = AdoptRef(V8ZTokens::CreateTokens(
                out.fDatabase, interp_test::EnglishLanguage(), false, nullptr, VString(BenchMethodText(i).c_str())));
            (void)repository->SaveMethod(id, tokens.Get());
            out.fTokens.push_back(tokens);
        }
        // The form is packed once, and the same bytes are stored under each id from 1000 to 1199.
        // The resource and its list entry must use the same id, since that joins the name to the
        // content.
        const std::vector<uint8_t> form = BenchForm();
        auto* forms = dynamic_cast<VFormList_resource*>(out.fDatabase->GetProjectFormList());
        IDBResourceStore* store = out.fDatabase->GetFirstResourceStore();
        for (int f = 0; f < kForms; ++f) {
            (void)store->AddResData(form.data(), int32_t(form.size()), kFormResourceTypeFO8Z, 1000 + f, nullptr,
                                    nullptr, true);
            rform record{};
            VFormList_resource::SetLegacyName(record, VString(("Form" + std::to_string(f)).c_str()));
            (void)forms->AddFormWithLegacyInfo(1000 + f, record, nullptr);
        }
        // The forms as the conversion writes them, for the anchor.
        VRefPtr<VJSONObject> options(new VJSONObject, false);
        // The options become {"filter": {"forms": true}}. Method files are not needed from this
        // conversion, as the anchor writes methods from the kept tokens.
        VRefPtr<VJSONObject> filter(new VJSONObject, false);
        (void)filter->SetPropertyAsBool(VString("forms"), true);
        (void)options->SetProperty(VString("filter"), VJSONValue(filter.Get()));
        VRefPtr<VFolder> folder(new VFolder(VFilePath(VString((out.fRoot / "FormsOnly/").c_str()))), false);
        VRefPtr<VJSONObject> result;
        (void)V8ZDatabaseToProjectConverter::ConvertDatabase(out.fDatabase, folder.Get(), options.Get(), result);
        for (const auto& entry : fs::recursive_directory_iterator(out.fRoot / "FormsOnly"))
            if (entry.path().extension() == ".8ZForm") {
                // Parsing happens here so that the anchor's time covers writing JSON and not
                // reading it.
                std::ifstream in(entry.path());
                out.fForms.push_back(nlohmann::json::parse(in));
            }
        // This count stands in for the result of the conversion above. One form more or fewer
        // would give the anchor a different amount of work from the benchmark it is compared with.
        if (out.fForms.size() != size_t(kForms))
            std::abort();
        return out;
    }();
    return sDatabase;
}

void BM_ConvertDatabaseToProject(benchmark::State& ioState)
{
    BenchDatabase& db = Database();
    // Empty options carry no filter, unlike those used for the anchor's forms in the setup.
    VRefPtr<VJSONObject> options(new VJSONObject, false);
    VRefPtr<VFolder> folder(new VFolder(VFilePath(VString((db.fRoot / "Converted/").c_str()))), false);
    for (auto _ : ioState) {
        // Each run converts into an empty folder (a folder with other
        // contents is refused).
        ioState.PauseTiming();
        fs::remove_all(db.fRoot / "Converted");
        ioState.ResumeTiming();
        VRefPtr<VJSONObject> result;
        const bool success =
            V8ZDatabaseToProjectConverter::ConvertDatabase(db.fDatabase, folder.Get(), options.Get(), result);
        benchmark::DoNotOptimize(success);
    }
}
// The library picks the iteration count to reach at least three seconds. The anchor has the same
// setting, so the two times are gathered alike.
BENCHMARK(BM_ConvertDatabaseToProject)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Writes the same content without the converter: first a file for each method's tokens, then a
// JSON file for each form. Nothing is read from the database inside the loop.
void BM_Anchor_MethodFilesAndJSON(benchmark::State& ioState)
{
    BenchDatabase& db = Database();
    const fs::path root = db.fRoot / "Anchor";
    for (auto _ : ioState) {
        ioState.PauseTiming();
        fs::remove_all(root);
        ioState.ResumeTiming();
        // Creating the folders is part of the timed work, while removing those of the previous
        // iteration is not.
        fs::create_directories(root / "Methods");
        for (size_t i = 0; i < db.fTokens.size(); ++i) {
            VFile file(VFilePath(VString((root / "Methods" / ("Method" + std::to_string(i) + ".8zm")).c_str())));
            benchmark::DoNotOptimize(
                VFileMethodRepository::SaveMethodFile(&file, db.fTokens[i].Get(), nullptr, nullptr));
        }
        for (size_t f = 0; f < db.fForms.size(); ++f) {
            // Each form has a folder of its own, such as Forms/Form12/form.8ZForm, so a folder
            // creation is timed with each form as well.
            const fs::path folder = root / "Forms" / ("Form" + std::to_string(f));
            fs::create_directories(folder);
            // The JSON is indented by one tab for each level. The temporary stream closes at the
            // end of the statement, so the flush falls within the timing.
            std::ofstream(folder / "form.8ZForm") << db.fForms[f].dump(1, '\t');
        }
    }
}
BENCHMARK(BM_Anchor_MethodFilesAndJSON)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}   // namespace
