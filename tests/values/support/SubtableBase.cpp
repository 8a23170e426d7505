// Set-up and teardown of the subtable fixture: the structure is made in a
// temporary folder and the database over it becomes the host database.
#include "tests/values/support/SubtableBase.h"

#include "database/V8ZDatabase_engine.h"

namespace values_test {

// Builds a new structure on disk for each test, wraps it in an engine database and makes that the
// host. TearDown runs even when an assertion here stops the set-up halfway, hence its null checks.
void SubtableBase::SetUp()
{
    using namespace ovak;
    std::string pattern = (std::filesystem::temp_directory_path() / "valsubXXXXXX").string();
    // mkdtemp replaces the six X's in place, so the pattern then holds the real folder name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    fDir = pattern;
    VError err = VE_OK;
    fBase = VRefPtr<CDB8ZBase>(CDB8ZManager::Get()->CreateBase(VString((fDir + "/s.8zb").c_str()), nullptr, err),
                               false);
    ASSERT_TRUE(fBase) << err;
    ASSERT_EQ(fBase->CreateDataFile(VString((fDir + "/d.8zd").c_str())), VE_OK);
    auto clients = Make("Clients", {Def("Name", DB8Z_String, 40), Def("Code", DB8Z_Long)});
    auto invoices = Make("Invoices", {Def("Number", DB8Z_Long), Def("Lines", DB8Z_SubTable)});
    auto lines = Make("Lines", {Def("Link", DB8Z_SubTableKey), Def("Qty", DB8Z_Long)});
    ASSERT_TRUE(clients && invoices && lines);
    // Fields count from 1: the relation goes from Link, field 1 of Lines, to Lines, field 2 of
    // Invoices.
    Relate(lines->GetField(1), invoices->GetField(2));
    fDatabase = new V8ZDatabase_engine(fBase.Get(), true);
    ASSERT_TRUE(fDatabase->_Init_CritHandles());
    db_SetHostDatabase(fDatabase);
}

void SubtableBase::TearDown()
{
    // Unset before the release, so the host never points to a released database.
    ovak::db_SetHostDatabase(nullptr);
    if (fDatabase != nullptr)
        fDatabase->Release(nullptr);
    fDatabase = nullptr;
    if (fBase)
        fBase->Close();
    fBase = nullptr;
    ovak::VErrorContext::Current().Clear();
    std::error_code ec;
    // With an error code, a failed removal does not throw.
    std::filesystem::remove_all(fDir, ec);
}

}  // namespace values_test
