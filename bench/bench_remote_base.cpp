// bench-libs: clientserver security opening forms database coreruntime interpreter language values methods resources platform_network platform_engine platform_gui platform_graphics platform_mac platform_core platform_ipc toolbox PkgConfig::SQLITE3 GTest::gtest
// A remote client's base against the same work on a local base, measured in
// the same run, the server being this process's own on 127.0.0.1 (its
// sessions answer the client's requests on their own threads):
// - a query that finds 10,000 of 20,000 records, after another client
//   changed one record (so the remote copy has something to take up);
// - a list form loading and drawing 100 visible rows at a position of the
//   selection, after the same change (one request per page);
// - 1, 2, 4 and 8 clients each saving 1,000 records into one table at
//   once, against one local context saving as many (8,000 for the eight),
//   in turn: the rates in records per second and their "ratio", with every
//   record counted afterwards (a lost record or a client that did not
//   finish in time fails the run). Every save is durable on both sides:
//   the server's commits of clients that save together share their syncs.
// Goals: at most 3x the local time for the query and the page; at least
// half the local rate for the eight clients' writes. OVAK_BENCH_QUICK
// makes the write counts ten times smaller.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "bench/BenchTiming.h"
#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/detail/V8ZNetworkManager.h"
#include "clientserver/server/V8ZServer.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBDatabaseContext.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/runtime/VListDataEntry.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VWindowServer.h"
#include "platform/network/VServerNetTools.h"
#include "security/VSecurityManager.h"

namespace {

using namespace ovak;
using benchtiming::Clock;
using benchtiming::Quick;
using benchtiming::Seconds;

constexpr int kPeople = 20000;
constexpr int kRows = 100;
constexpr int kRowHeight = 20;
constexpr int kWriters = 8;

DB8ZFieldDef Field(const char* inName, int16_t inType, int32_t inLength = 0)
{
    DB8ZFieldDef d;
    d.fName = VString(inName);
    d.fType = inType;
    d.fLimitingLength = inLength;
    return d;
}

// A base of People (name, city, age, score) and an empty table of Entries
// that the writers fill.
VRefPtr<CDB8ZBase> MakeBase(const std::string& inFolder)
{
    VError err = VE_OK;
    VRefPtr<CDB8ZBase> base(CDB8ZManager::Get()->CreateBase(VString((inFolder + "/s.8zb").c_str()), nullptr, err),
                            false);
    if (!base)
        return base;
    VRefPtr<CDB8ZTable> people(base->CreateTable(VString("People"),
                                                 {Field("Name", DB8Z_String, 40), Field("City", DB8Z_String, 40),
                                                  Field("Age", DB8Z_Long), Field("Score", DB8Z_Long)},
                                                 err),
                               false);
    VRefPtr<CDB8ZTable> entries(
        base->CreateTable(VString("Entries"), {Field("Text", DB8Z_String, 40), Field("N", DB8Z_Long)}, err), false);
    (void)base->CreateDataFile(VString((inFolder + "/d.8zd").c_str()));
    VRefPtr<CDB8ZBaseContext> context(base->NewContext(), false);
    (void)context->StartTransaction();
    for (int i = 1; i <= kPeople; ++i) {
        VRefPtr<CDB8ZRecord> r(people->NewRecord(context.Get(), err), false);
        (void)r->SetFieldValue(1, VString(("person " + std::to_string(i)).c_str()));
        (void)r->SetFieldValue(2, VString(("city " + std::to_string(i % 97)).c_str()));
        (void)r->SetFieldValue(3, VLong(i % 100));
        (void)r->SetFieldValue(4, VLong(i * 7));
        (void)r->Save();
    }
    (void)context->CommitTransaction();
    return base;
}

// A client application of this process connected to the server (null when
// the handshake failed).
VRefPtr<V8ZDatabase_application> ConnectClient(int inPort, void*& outConnection)
{
    VRefPtr<V8ZDatabase_application> app(new V8ZDatabase_application(nullptr, nullptr, true, false), false);
    app->SetRemote(true);
    VRefPtr<VDatabaseStartupParameters> params(new VDatabaseStartupParameters(), false);
    params->SetServerToConnect(VString("Bench"), VString(("127.0.0.1:" + std::to_string(inPort)).c_str()), nullptr);
    void* resolved = nullptr;
    VValueBag* info = nullptr;
    SetHostDatabase(app.Get());
    const int16_t code =
        connect8ZServer(params.Get(), &resolved, nullptr, &info, &outConnection, nullptr, VString(), true);
    freefindAddrPtr(resolved);
    if (info != nullptr) {
        app->_SetServerInformation(info);
        info->Release();
    }
    if (code != 0)
        return VRefPtr<V8ZDatabase_application>();
    app->SetSharedConnection(outConnection);
    return app;
}

// The served base, its server, and remote clients of it, each over its own
// connection; a local base of the same structure and data beside it.
struct Served {
    Served()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bremoteXXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        fDir = pattern;
        std::filesystem::create_directories(fDir + "/served");
        std::filesystem::create_directories(fDir + "/local");
        fServed = MakeBase(fDir + "/served");
        fLocal = MakeBase(fDir + "/local");
        if (!fServed || !fLocal)
            return;
        V8ZServedDatabase db;
        db.fName = VString("Bench");
        db.fUUID.Regenerate();
        db.fBase = fServed;
        fServer.SetDatabase(db);
        fServer.SetListenAddress(VNetAddress::GetLoopbackIP(), 0);
        // Every user may log in: the benchmark measures requests, not logins.
        VRefPtr<VSecurityManager> users(new VSecurityManager(true), false);
        users->_CreateDefaultUsersIfNeeded();
        fServer.SetSecurityManager(users.Get());
        fServer.Publish();
        fChanger = VRefPtr<CDB8ZBaseContext>(fServed->NewContext(), false);
        fLocalChanger = VRefPtr<CDB8ZBaseContext>(fLocal->NewContext(), false);
    }
    ~Served()
    {
        for (auto& c : fClients)
            if (c.fBase)
                c.fBase->Close();
        fClients.clear();
        for (void* c : fConnections)
            (void)closecomm(c);
        fServer.Stop();
        SetHostDatabase(nullptr);
        fChanger = nullptr;
        fLocalChanger = nullptr;
        if (fServed)
            fServed->Close();
        if (fLocal)
            fLocal->Close();
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }

    struct Client {
        VRefPtr<V8ZDatabase_application> fApp;
        std::unique_ptr<V8ZNetworkManager> fManager;
        VRefPtr<CDB8ZBase> fBase;
    };
    // The n-th remote client (made on first need), null when it could not
    // connect or open the base.
    CDB8ZBase* Remote(size_t inIndex)
    {
        while (fClients.size() <= inIndex) {
            Client c;
            void* connection = nullptr;
            c.fApp = ConnectClient(fServer.GetPort(), connection);
            if (!c.fApp)
                return nullptr;
            fConnections.push_back(connection);
            c.fManager = std::make_unique<V8ZNetworkManager>(c.fApp.Get(), true);
            const std::string copy = fDir + "/client" + std::to_string(fClients.size());
            std::filesystem::create_directories(copy);
            VError err = VE_OK;
            c.fBase = VRefPtr<CDB8ZBase>(
                CDB8ZManager::Get()->OpenRemoteBase(c.fManager.get(), VUUID(), VString(copy.c_str()), err), false);
            if (!c.fBase)
                return nullptr;
            fClients.push_back(std::move(c));
        }
        return fClients[inIndex].fBase.Get();
    }
    // Another client's change of one person, on the served base or the
    // local one: the remote copy has it to take up before its next read.
    void ChangeOne(bool inRemote, int64_t inIteration)
    {
        CDB8ZBase* base = inRemote ? fServed.Get() : fLocal.Get();
        CDB8ZBaseContext* context = inRemote ? fChanger.Get() : fLocalChanger.Get();
        VRefPtr<CDB8ZTable> people(base->RetainTable(1), false);
        VError err = VE_OK;
        VRefPtr<CDB8ZRecord> r(people->LoadRecord(int32_t(1 + (inIteration * 7919) % kPeople), DB8Z_Lock, context, err),
                               false);
        if (r) {
            (void)r->SetFieldValue(4, VLong(int32_t(inIteration)));
            (void)r->Save();
        }
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fServed;
    VRefPtr<CDB8ZBase> fLocal;
    V8ZServer fServer;
    VRefPtr<CDB8ZBaseContext> fChanger;
    VRefPtr<CDB8ZBaseContext> fLocalChanger;
    std::vector<Client> fClients;
    std::vector<void*> fConnections;
};

Served& Shared()
{
    static Served served;
    return served;
}

// The query: the people younger than 50, 10,000 of the 20,000.
void Query(benchmark::State& state, bool inRemote)
{
    Served& s = Shared();
    CDB8ZBase* base = inRemote ? s.Remote(0) : s.fLocal.Get();
    if (base == nullptr) {
        state.SkipWithError("no base");
        return;
    }
    VRefPtr<CDB8ZBaseContext> context(base->NewContext(), false);
    VRefPtr<CDB8ZTable> people(base->RetainTable(1), false);
    const VLong age(50);
    int64_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.ChangeOne(inRemote, i++);
        state.ResumeTiming();
        VError err = VE_OK;
        VRefPtr<CDB8ZQuery> q(people->NewQuery(), false);
        (void)q->AddCriterion(people->GetField(3), DB8Z_Less, &age);
        VRefPtr<CDB8ZQueryResult> r(people->ExecuteQuery(q.Get(), context.Get(), {}, err), false);
        if (!r || r->GetCount() != kPeople / 2) {
            state.SkipWithError("the query did not find the 10,000 records");
            break;
        }
    }
}
void BM_Local_Query10000(benchmark::State& state) { Query(state, false); }
void BM_Remote_Query10000(benchmark::State& state) { Query(state, true); }
BENCHMARK(BM_Local_Query10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Remote_Query10000)->Unit(benchmark::kMillisecond);

// A list form of People over the whole table, 100 rows shown, with the
// four fields in its rows.
struct ListOn {
    explicit ListOn(CDB8ZBase* inBase, const std::string& inFolder)
    {
        fDatabase = VRefPtr<V8ZDatabase_engine>(new V8ZDatabase_engine(inBase, true), false);
        (void)fDatabase->_Init_CritHandles();
        db_SetHostDatabase(fDatabase.Get());
        fHarness.SetTables(fDatabase.Get());
        fEngine = VRefPtr<CDB8ZContext>(CDB8ZManager::Get()->NewContext(), false);
        fProcess = VRefPtr<VDBBaseContext_db8z>(new VDBBaseContext_db8z(fDatabase.Get(), fEngine.Get()), false);
        db_AttachBaseContext(&fHarness.Context(), fProcess.Get());
        fContext = fProcess->GetTableContext(1, true);
        if (fContext != nullptr)
            fContext->AllRecords(0);
        std::string form = R"({"markerHeader": 20, "markerBody": 40, "markerBreak": 40, "markerFooter": 40,
                              "width": 600, "height": 2100, "pages": [null, {"objects": {)";
        const char* kFields[] = {"Name", "City", "Age", "Score"};
        for (int f = 0; f < 4; ++f)
            form += std::string(f ? "," : "") + "\"f" + std::to_string(f) + R"(": {"type": "input", "left": )" +
                    std::to_string(5 + f * 140) +
                    R"(, "top": 22, "width": 130, "height": 16, "dataSource": "[People])" + kFields[f] + "\"}";
        form += "}}]}";
        const std::string path = inFolder + "/list.8ZForm";
        std::ofstream(path) << form;
        VJSONFormLoader::Environment env;
        env.fNamespace = AdoptRef(new VFileSystemNamespace());
        VRefPtr<IFile> file = AdoptRef<IFile>(new VFile(VFilePath(VString(path.c_str()))));
        VDB8ZTableProxy* proxy = fDatabase->GetCritHandle(1);
        fForm = AdoptRef(VJSONFormLoader::CreateForm(env, fDatabase.Get(), proxy, file.Get(), VString("L"), nullptr));
        fWindow = VWindowServer::Get().CreateWindow(VRect{0, 0, 600, 20 + kRows * kRowHeight}, VString("list"), 8, 0);
        fEntry = std::make_unique<saisierec_list>(fDatabase.Get(), proxy, &fHarness.Context(), fWindow);
        fEntry->SetHasScrollBars(false);
        if (fForm && fEntry->LoadForm(fForm.Get()))
            fEntry->Open();
        fEntry->Resize(600, 20 + kRows * kRowHeight);
    }
    ~ListOn()
    {
        if (fEntry)
            fEntry->Close();
        fEntry.reset();
        fForm = nullptr;
        db_AttachBaseContext(&fHarness.Context(), nullptr);
        fProcess = nullptr;
        db_SetHostDatabase(nullptr);
        fDatabase = nullptr;
    }

    interp_test::Harness fHarness;
    VRefPtr<V8ZDatabase_engine> fDatabase;
    VRefPtr<CDB8ZContext> fEngine;
    VRefPtr<VDBBaseContext_db8z> fProcess;
    VDBTableContext* fContext = nullptr;
    VRefPtr<VJSONForm> fForm;
    VWindow fWindow;
    std::unique_ptr<saisierec_list> fEntry;
};

void ListPage(benchmark::State& state, bool inRemote)
{
    Served& s = Shared();
    CDB8ZBase* base = inRemote ? s.Remote(1) : s.fLocal.Get();
    if (base == nullptr) {
        state.SkipWithError("no base");
        return;
    }
    ListOn list(base, s.fDir);
    if (list.fContext == nullptr || list.fContext->CountSelectedRecords() != kPeople) {
        state.SkipWithError("the list form has no selection");
        return;
    }
    VFormListContext& context = list.fEntry->GetList();
    VRecordingGraphicContext gc;
    const VRegion region(VRect{0, 0, 600, double(20 + kRows * kRowHeight)});
    int64_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.ChangeOne(inRemote, i);
        gc.ClearLog();
        state.ResumeTiming();
        list.fEntry->SetVerticalScroll(int32_t((i++ * 7919) % (kPeople - kRows)) * kRowHeight, false, false);
        context.DrawList(&gc, region, false, true);
        if (context.GetLastPassLoads() < kRows) {
            state.SkipWithError(
                ("the page did not load its 100 rows: " + std::to_string(context.GetLastPassLoads())).c_str());
            break;
        }
    }
}
void BM_Local_ListPage100Rows(benchmark::State& state) { ListPage(state, false); }
void BM_Remote_ListPage100Rows(benchmark::State& state) { ListPage(state, true); }
BENCHMARK(BM_Local_ListPage100Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Remote_ListPage100Rows)->Unit(benchmark::kMillisecond);

// Saves inCount entries on the context, one record each; false on the
// first failure or once inDeadline has passed (a client stuck for good).
bool SaveEntries(CDB8ZBase* inBase, int inWriter, int inCount, Clock::time_point inDeadline)
{
    VRefPtr<CDB8ZBaseContext> context(inBase->NewContext(), false);
    VRefPtr<CDB8ZTable> entries(inBase->RetainTable(2), false);
    for (int n = 0; n < inCount; ++n) {
        VError err = VE_OK;
        VRefPtr<CDB8ZRecord> r(entries->NewRecord(context.Get(), err), false);
        if (!r || r->SetFieldValue(1, VString(("w" + std::to_string(inWriter)).c_str())) != VE_OK ||
            r->SetFieldValue(2, VLong(n)) != VE_OK || r->Save() != VE_OK || Clock::now() > inDeadline)
            return false;
    }
    return true;
}

int32_t CountEntries(CDB8ZBase* inBase)
{
    VRefPtr<CDB8ZBaseContext> context(inBase->NewContext(), false);
    VRefPtr<CDB8ZTable> entries(inBase->RetainTable(2), false);
    VError err = VE_OK;
    VRefPtr<CDB8ZSelection> all(entries->AllRecords(context.Get(), err), false);
    return all ? all->CountRecords() : -1;
}

void EmptyEntries(CDB8ZBase* inBase)
{
    VRefPtr<CDB8ZBaseContext> context(inBase->NewContext(), false);
    VRefPtr<CDB8ZTable> entries(inBase->RetainTable(2), false);
    (void)entries->Truncate(context.Get());
}

// The seconds one local context takes to save inCount entries; -1 when a
// save failed or a record is missing afterwards.
double LocalSaves(Served& ioServed, int inCount)
{
    EmptyEntries(ioServed.fLocal.Get());
    const auto start = Clock::now();
    const bool ok = SaveEntries(ioServed.fLocal.Get(), 0, inCount, start + std::chrono::minutes(5));
    const double seconds = Seconds(start);
    return ok && CountEntries(ioServed.fLocal.Get()) == inCount ? seconds : -1;
}

// The seconds the clients take to save inPerClient entries each, all at
// once; -1 when one failed or was stuck, or a record is missing on the
// server afterwards.
double RemoteSaves(Served& ioServed, const std::vector<CDB8ZBase*>& inClients, int inPerClient)
{
    EmptyEntries(ioServed.fServed.Get());
    std::atomic<int> failed{0};
    const auto start = Clock::now();
    // A client that has not finished within the limit counts as stuck.
    const auto deadline = start + std::chrono::minutes(5);
    std::vector<std::thread> writers;
    for (size_t w = 0; w < inClients.size(); ++w)
        writers.emplace_back([&, w] {
            if (!SaveEntries(inClients[w], int(w), inPerClient, deadline))
                ++failed;
        });
    for (std::thread& t : writers)
        t.join();
    const double seconds = Seconds(start);
    // Every record the clients were told was saved is on the server.
    return failed.load() == 0 && CountEntries(ioServed.fServed.Get()) == int32_t(inClients.size()) * inPerClient
               ? seconds
               : -1;
}

// The local and the remote saves in turn, three times: the disk's commit
// time varies from moment to moment, so each remote run is measured next
// to a local one, and the ratio is that of the summed times. The argument
// is the number of clients.
void BM_Remote_ClientsSave1000Each(benchmark::State& state)
{
    Served& s = Shared();
    const int perWriter = Quick() ? 100 : 1000;
    const int writers = int(state.range(0));
    std::vector<CDB8ZBase*> clients;
    for (size_t i = 0; i < size_t(writers); ++i)
        clients.push_back(s.Remote(2 + i));
    if (std::find(clients.begin(), clients.end(), nullptr) != clients.end()) {
        state.SkipWithError("a client could not connect");
        return;
    }
    double local = 0;
    double remote = 0;
    for (auto _ : state) {
        const double l = LocalSaves(s, writers * perWriter);
        const double r = RemoteSaves(s, clients, perWriter);
        if (l < 0 || r < 0) {
            state.SkipWithError(l < 0 ? "the local saves did not all reach the table"
                                      : "a client failed or was stuck, or records were lost");
            break;
        }
        local += l;
        remote += r;
    }
    const double records = double(writers) * perWriter * double(state.iterations());
    state.counters["records_per_s"] = remote > 0 ? records / remote : 0;
    state.counters["local_records_per_s"] = local > 0 ? records / local : 0;
    state.counters["ratio"] = remote > 0 ? local / remote : 0;
}
BENCHMARK(BM_Remote_ClientsSave1000Each)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(kWriters)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}   // namespace
