// Set-up and teardown of the data command fixture: the engine base with its
// Clients and Orders tables, the database over it made the host database,
// and one process's contexts attached to a fresh interpreter harness.
#include "DataFixture.h"

#include "database/V8ZDatabase_engine.h"

namespace datatest {

// Each ASSERT returns from here at once on failure, leaving the later members null; the test body
// is then skipped, but TearDown still runs.
void DataFixture::SetUp()
{
    using namespace ovak;
    VErrorContext::Current().Clear();
    std::string pattern = (std::filesystem::temp_directory_path() / "dcmdXXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern holds the real folder name only after this
    // call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    fDir = pattern;
    VError err = VE_OK;
    fBase = VRefPtr<CDB8ZBase>(CDB8ZManager::Get()->CreateBase(VString((fDir + "/s.8zb").c_str()), nullptr, err),
                               false);
    ASSERT_TRUE(fBase) << err;
    ASSERT_EQ(fBase->CreateDataFile(VString((fDir + "/d.8zd").c_str())), VE_OK);
    // Creation order has to match the numbers the tests use: Clients is kClients (1), Orders is
    // kOrders (2), and AddClient sets Name, Code and Amount as fields 1, 2 and 3.
    VRefPtr<CDB8ZTable> clients(
        fBase->CreateTable(VString("Clients"),
                           {FieldDef("Name", DB8Z_String, 40), FieldDef("Code", DB8Z_Long, 0, true),
                            FieldDef("Amount", DB8Z_Real)},
                           err),
        false);
    ASSERT_TRUE(clients) << err;
    VRefPtr<CDB8ZTable> orders(fBase->CreateTable(VString("Orders"), {FieldDef("Label", DB8Z_String, 20)}, err),
                               false);
    ASSERT_TRUE(orders) << err;
    fDatabase.fEngine = new V8ZDatabase_engine(fBase.Get(), true);
    // This conversion to the base class needs the full engine class, which the header only
    // forward-declares.
    fDatabase.fDatabase = fDatabase.fEngine;
    ASSERT_TRUE(fDatabase->_Init_CritHandles());
    db_SetHostDatabase(fDatabase.Get());
    fHarness = std::make_unique<interp_test::Harness>();
    fHarness->SetTables(fDatabase.Get());   // method text names the tables and fields
    fEngine = VRefPtr<CDB8ZContext>(CDB8ZManager::Get()->NewContext(), false);
    fProcess = VRefPtr<VDBBaseContext_db8z>(new VDBBaseContext_db8z(fDatabase.Get(), fEngine.Get()), false);
    db_AttachBaseContext(&fHarness->Context(), fProcess.Get());
}

void DataFixture::TearDown()
{
    // Detached first, so that the language context is not left pointing at a process context
    // released just below.
    if (fHarness)
        db_AttachBaseContext(&fHarness->Context(), nullptr);
    fProcess = nullptr;
    fEngine = nullptr;
    fHarness.reset();
    ovak::db_SetHostDatabase(nullptr);
    // FixtureDatabase holds plain pointers, so the engine object is released by hand, before the
    // base it was built over is closed.
    if (fDatabase.fEngine != nullptr)
        fDatabase.fEngine->Release(nullptr);
    fDatabase.fEngine = nullptr;
    fDatabase.fDatabase = nullptr;
    if (fBase)
        fBase->Close();
    fBase = nullptr;
    ovak::VErrorContext::Current().Clear();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    std::filesystem::remove_all(fDir, ec);
}

bool DataFixture::InitTableProxies()
{
    return fDatabase->_Init_CritHandles();
}

}  // namespace datatest
