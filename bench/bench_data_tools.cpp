// bench-libs: maintenance platform_engine platform_core toolbox
// Verification of a large data file (1 GiB by default, OVAK_BENCH_DATATOOLS_MB
// to change it; 64 MiB with OVAK_BENCH_QUICK) by the verify tool (records
// and indexes, table by table) against the anchor measured in the same run:
// one PRAGMA integrity_check of the same file on an engine connection.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchTiming.h"
#include "maintenance/VDataTools.h"
#include "platform/core/VBlob.h"
#include "platform/core/VFile.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

fs::path Work()
{
    static const fs::path folder = [] {
        fs::path p = fs::temp_directory_path() / ("ovak-bench-datatools-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

// The variable, when set, wins over quick mode; text that is not a number reads as 0 and is raised
// to 1 MiB. Widening to 64 bits before the shift matters, since 4096 MiB would overflow an int.
uint64_t SizeBytes()
{
    const char* mb = std::getenv("OVAK_BENCH_DATATOOLS_MB");
    const int fallback = benchtiming::Quick() ? 64 : 1024;
    return uint64_t(mb != nullptr ? std::max(1, std::atoi(mb)) : fallback) << 20;
}

// A structure of one table (an indexed name, a number, a 900-byte BLOB) and
// a data file filled up to the size.
void MakeFiles()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    VError err;
    VRefPtr<CDB8ZBase> base(
        CDB8ZManager::Get()->CreateBase(VString((Work() / "Big.8ZB").string().c_str()), nullptr, err), false);
    // Entries here count from 0, while GetField and SetFieldValue count from 1: fields[0] is field
    // 1.
    std::vector<DB8ZFieldDef> fields(3);
    fields[0].fName = "Name";
    fields[0].fType = DB8Z_String;
    fields[0].fLimitingLength = 80;
    fields[1].fName = "Num";
    fields[1].fType = DB8Z_Long;
    fields[2].fName = "Data";
    fields[2].fType = DB8Z_Blob;
    VRefPtr<CDB8ZTable> table(base->CreateTable(VString("Big"), fields, err), false);
    VRefPtr<CDB8ZIndex> byName(base->CreateIndex({table->GetField(1)}, false, VString("byName"), err), false);
    VRefPtr<CDB8ZIndex> byNum(base->CreateIndex({table->GetField(2)}, false, VString("byNum"), err), false);
    (void)base->CreateDataFile(VString((Work() / "Big.8ZD").string().c_str()));
    VRefPtr<CDB8ZBaseContext> context(base->NewContext(), false);
    // Reckons 1100 bytes of file per row, 900 of them the BLOB: 1 GiB gives 976,128 rows.
    const uint64_t rows = SizeBytes() / 1100;
    std::string payload(900, 'x');
    for (uint64_t i = 0; i < rows; ++i) {
        if (i % 20000 == 0)
            (void)context->StartTransaction();
        // The multiplier scatters the names (7919, 15838 and so on), so byName is not filled in
        // row order, while Num rises by one.
        VRefPtr<CDB8ZRecord> r(table->NewRecord(context.Get(), err), false);
        (void)r->SetFieldValue(1, VString(("customer " + std::to_string(i * 7919 % rows)).c_str()));
        (void)r->SetFieldValue(2, VLong(int32_t(i)));
        payload[i % 900] = char('a' + i % 26);
        VBlobWithPtr blob;
        (void)blob.PutData(payload.data(), payload.size());
        (void)r->SetFieldValue(3, blob);
        (void)r->Save();
        // Commits in batches of 20,000. The second test closes the last, partial batch: 976,128
        // rows leave 16,128 after 48 full ones.
        if (i % 20000 == 19999 || i + 1 == rows)
            (void)context->CommitTransaction();
    }
    context = nullptr;
    base->Close();
}

void BM_VerifyRecordsAndIndexes(benchmark::State& state)
{
    MakeFiles();
    VRefPtr<VFile> structure(new VFile(VFilePath(VString((Work() / "Big.8ZB").string().c_str()))), false);
    VRefPtr<VFile> data(new VFile(VFilePath(VString((Work() / "Big.8ZD").string().c_str()))), false);
    for (auto _ : state) {
        VerifyDataTools tool(structure.Get(), data.Get());
        tool.SetObjects(kVerify_Records | kVerify_Indexes);
        tool.SetWithLog(false);
        benchmark::DoNotOptimize(tool.Start(nullptr));
    }
    // The real size on disk, as the row count rests on an estimate.
    state.counters["MiB"] = double(fs::file_size(Work() / "Big.8ZD")) / (1 << 20);
}

void BM_IntegrityCheckAnchor(benchmark::State& state)
{
    MakeFiles();
    // Opening and closing the connection is timed too.
    for (auto _ : state) {
        VError err;
        auto connection = db8z::Connection::Open((Work() / "Big.8ZD").string(), false, false, err);
        benchmark::DoNotOptimize(connection->Exec("PRAGMA integrity_check"));
    }
}

}   // namespace

BENCHMARK(BM_IntegrityCheckAnchor)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_VerifyRecordsAndIndexes)->Unit(benchmark::kMillisecond)->Iterations(2);
