// bench-libs: conversion_transfer conversion_legacy forms designlists coreruntime opening methods resources database interpreter language values prefs project platform_gui platform_engine platform_ipc platform_mac platform_core toolbox GTest::gtest
// 1,000 project methods, each referring to fields of a table that has
// another number in the target, and 100 table forms, copied from one
// binary database to the pasteboard once and pasted into a fresh second
// database each iteration (decoded, named, renumbered and saved); against
// the anchor, measured in the same run: the same tokens written into a
// fresh database by CreateProjectMethod + SaveMethod and the same form
// documents written as resources. The goal is at most 2 times the anchor.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "conversion/transfer/VDBMover.h"
#include "database/IDBResourceStore.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/rform.h"
#include "forms/binary/VIFFFormReader.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/VMethodList_resource.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VFile.h"
#include "platform/gui/VScrap.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// These are also the exact counts that the paste is checked against in each iteration.
constexpr int kPasteMethods = 1000, kPasteForms = 100;

// Each method refers to ID three times and to Name once, so there are four field references to
// renumber in a paste. The index makes each text different.
std::string PasteMethodText(int inIndex)
{
    return "// method " + std::to_string(inIndex) + "\r[Customer]ID:=" + std::to_string(inIndex) +
           "\r[Customer]Name:=\"n\"\rIf ([Customer]ID>10)\r$0:=[Customer]ID+1\rEnd if\r";
}

// The folder is prepared on the first call only. PasteOpen asks for it before doing anything else,
// so HOME already points into the temporary folder when the first database is created and opened.
fs::path PasteRoot()
{
    static const fs::path sRoot = [] {
        fs::path root = fs::temp_directory_path() / ("bench-transfer-paste-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "home");
        ::setenv("HOME", (root / "home").c_str(), 1);
        return root;
    }();
    return sRoot;
}

// Creates a database from the given table definitions and opens it. The name serves as folder,
// structure file, XML file and base name, so two databases in use at the same time need different
// names. It never returns null: a failure to create or open aborts the process.
VRefPtr<V8ZDatabase_application> PasteOpen(const std::string& inName, const std::string& inTables)
{
    const fs::path structure = PasteRoot() / inName / (inName + ".8ZB");
    // The run counters restart at 0 whenever a benchmark function is called again, so a name can
    // come back. Removing the old folder makes the creation start from nothing.
    fs::remove_all(structure.parent_path());
    fs::create_directories(structure.parent_path());
    const fs::path def = PasteRoot() / (inName + ".xml");
    // The temporary stream is closed at the end of this statement, before the definition is read.
    std::ofstream(def) << "<base name=\"" << inName << "\">" << inTables << "</base>";
    auto structureFile = AdoptRef(new VFile(VFilePath(VString(structure.c_str()))));
    auto definition = AdoptRef(new VFile(VFilePath(VString(def.c_str()))));
    if (!CreateDatabaseStructureFromDefinition(structureFile.Get(), definition.Get(), nullptr, false))
        std::abort();
    auto params = AdoptRef(new VDatabaseStartupParameters());
    params->SetStructureFileToOpen(structureFile.Get(), false);
    params->SetDataless(true);
    VRefPtr<V8ZDatabase_application> db(V8ZDatabase_application_impl::Open(params.Get(), false, true));
    if (!db)
        std::abort();
    return db;
}

// Invoice comes first and Customer's fields are swapped compared with the source. There
// [Customer]ID is table 1, field 1; here it is table 2, field 2, so neither number can be kept as
// it was.
VRefPtr<V8ZDatabase_application> PasteTarget(int inRun)
{
    return PasteOpen("Target" + std::to_string(inRun),
                     "<table name=\"Invoice\"><field name=\"Total\" type=\"6\"/></table>"
                     "<table name=\"Customer\"><field name=\"Name\" type=\"10\"/><field name=\"ID\" type=\"4\"/>"
                     "</table>");
}

// Built once and shared: the paste reads fScrap, while the anchor writes fTokens and fForm
// directly.
struct PasteSource {
    VRefPtr<V8ZDatabase_application> fDatabase;
    std::vector<VRefPtr<V8ZTokens>> fTokens;
    std::vector<uint8_t> fForm;
    VScrap fScrap;
};

PasteSource& Source()
{
    // The object lives on the heap and the static holds a plain pointer, so no destructor closes
    // the source database while the process exits.
    static PasteSource* sSource = [] {
        auto* out = new PasteSource;
        out->fDatabase = PasteOpen("Source", "<table name=\"Customer\"><field name=\"ID\" type=\"4\"/>"
                                             "<field name=\"Name\" type=\"10\"/></table>");
        auto* repository = dynamic_cast<V8ZRepository_resource*>(out->fDatabase->GetRepository());
        auto* methods = dynamic_cast<VMethodList_resource*>(out->fDatabase->GetProjectMethodList());
        // Three parallel lists: the entries at one position describe one object to copy, so they
        // must be filled together. They end with 1,100 entries each, the methods before the forms.
        std::vector<V8ZDatabase*> databases;
        std::vector<VString> kinds;
        std::vector<int32_t> ids;
        for (int i = 0; i < kPasteMethods; ++i) {
            int32_t id = 0;
            (void)repository->CreateProjectMethod(id);
            const std::string name = "Method" + std::to_string(i);
            procrec r;
            std::memset(&r, 0, sizeof r);
            // The name is stored as a length and its bytes, without a terminator: "Method999"
            // gives length 9. The rest of the record stays zero from the memset.
            r.nameLength = uint8_t(name.size());
            std::memcpy(r.name, name.data(), name.size());
            (void)methods->AddMethodWithLegacyInfo(id, r, nullptr);
            VRefPtr<V8ZTokens> tokens =
                AdoptRef(V8ZTokens::CreateTokens(out->fDatabase.Get(), interp_test::EnglishLanguage(), false, nullptr,
                                                 VString(PasteMethodText(i).c_str())));
            // SaveMethod returns 0 on success. A source that lacks a method would make the paste
            // do less work than intended, so the setup stops here.
            if (!tokens || repository->SaveMethod(id, tokens.Get()) != 0)
                std::abort();
            out->fTokens.push_back(tokens);
            databases.push_back(out->fDatabase.Get());
            kinds.emplace_back(DBMOVER_SCRAP_KIND_EDITOR_METHOD);
            ids.push_back(id);
        }
        // Table forms of Customer.
        out->fForm = MakeEmptyBinaryForm();
        // Customer is the first table of the source; in a target it is the second.
        VDB8ZTableProxy* customer = out->fDatabase->GetCritHandle(1);
        // The opening of a writable database gives every table its form list.
        auto* forms = dynamic_cast<VFormList_resource*>(customer->GetFormList());
        if (forms == nullptr)
            std::abort();
        IDBResourceStore* store = out->fDatabase->GetFirstResourceStore();
        for (int f = 0; f < kPasteForms; ++f) {
            int16_t err = 0;
            // The store supplies an unused id. The resource, the list entry and the copy list all
            // take this one id, which is how the copy finds the form and its name.
            const int32_t id = store->UniqueID32(kFormResourceTypeFO8Z, &err);
            if (store->AddResData(out->fForm.data(), int32_t(out->fForm.size()), kFormResourceTypeFO8Z, id, nullptr,
                                  nullptr, true) != 0)
                std::abort();
            rform record{};
            VFormList_resource::SetLegacyName(record, VString(("Form" + std::to_string(f)).c_str()));
            if (!forms->AddFormWithLegacyInfo(id, record, nullptr))
                std::abort();
            databases.push_back(out->fDatabase.Get());
            kinds.emplace_back(DBMOVER_SCRAP_KIND_EDITOR_FORM);
            ids.push_back(id);
        }
        // The copy runs once, after all methods and forms are saved, so the benchmark times
        // pasting alone.
        if (!VDBMover::DoCopyObjects(databases, kinds, ids, &out->fScrap))
            std::abort();
        return out;
    }();
    return *sSource;
}

// Times DoPasteObjects on a new target in each iteration. Opening the target, setting up the mover
// and checking the result are done with the timer paused.
void BM_PasteMethodsAndForms(benchmark::State& ioState)
{
    PasteSource& source = Source();
    int run = 0;
    for (auto _ : ioState) {
        ioState.PauseTiming();
        // A target that already held the pasted objects would not give the exact counts tested
        // below, so each iteration opens its own.
        VRefPtr<V8ZDatabase_application> target = PasteTarget(run++);
        // The mover is set up for this target before the paste and must be released by DeInit
        // before the next iteration brings another one.
        VDBMover::Init(target.Get());
        ioState.ResumeTiming();
        if (!VDBMover::DoPasteObjects(target.Get(), &source.fScrap))
            ioState.SkipWithError("the paste failed");
        ioState.PauseTiming();
        auto* methods = dynamic_cast<VMethodList_resource*>(target->GetProjectMethodList());
        // The forms belong to Customer, table 2 here. Finding them in its list shows that the
        // paste matched the table by something other than its source number, 1.
        auto* forms = dynamic_cast<VFormList_resource*>(target->GetCritHandle(2)->GetFormList());
        // The counts must match exactly, so a paste that reports success but drops or doubles an
        // object still marks the benchmark as failed.
        if (methods->GetCount() != kPasteMethods || forms == nullptr || forms->GetCount() != kPasteForms)
            ioState.SkipWithError("the paste saved another count");
        VDBMover::DeInit();
        // The timer has to run again at the end of the body, because the next iteration begins by
        // pausing it.
        ioState.ResumeTiming();
    }
}

// Does the plain storage work of a paste: tokens and form bytes are written as they are, without
// decoding, renumbering or adding names to the lists.
void BM_Anchor_CreateAndSave(benchmark::State& ioState)
{
    PasteSource& source = Source();
    int run = 0;
    for (auto _ : ioState) {
        ioState.PauseTiming();
        // Starting at 10000 keeps these names apart from the paste's: Target10000 here, Target0
        // there.
        VRefPtr<V8ZDatabase_application> target = PasteTarget(10000 + run++);
        auto* repository = dynamic_cast<V8ZRepository_resource*>(target->GetRepository());
        IDBResourceStore* store = target->GetFirstResourceStore();
        ioState.ResumeTiming();
        // The tokens still carry the source's table and field numbers, which does not matter here
        // as the methods are saved and never run.
        for (const VRefPtr<V8ZTokens>& tokens : source.fTokens) {
            int32_t id = 0;
            if (repository->CreateProjectMethod(id) != 0 || repository->SaveMethod(id, tokens.Get()) != 0)
                ioState.SkipWithError("a save failed");
        }
        for (int f = 0; f < kPasteForms; ++f) {
            int16_t err = 0;
            // Asking for a free id is part of the timed work, once for each form.
            const int32_t id = store->UniqueID32(kFormResourceTypeFO8Z, &err);
            if (store->AddResData(source.fForm.data(), int32_t(source.fForm.size()), kFormResourceTypeFO8Z, id, nullptr,
                                  nullptr, true) != 0)
                ioState.SkipWithError("a form write failed");
        }
    }
}

}   // namespace

// The count is fixed at five for both benchmarks, so each opens five targets. Otherwise the
// library would choose the count, and with it the number of databases created outside the timing.
BENCHMARK(BM_PasteMethodsAndForms)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Anchor_CreateAndSave)->Unit(benchmark::kMillisecond)->Iterations(5);
