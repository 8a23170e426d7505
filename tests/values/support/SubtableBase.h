// Test support: a small real structure made the host database, for the
// value helpers that name tables and fields. Clients(1): Name, Code;
// Invoices(2): Number, Lines (subtable); Lines(3): Link (the subtable key),
// Qty. (The structure mirror has one level of subtables.)
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"
#include "toolbox/VRefPtr.h"

namespace values_test {

class SubtableBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace ovak;
        std::string pattern = (std::filesystem::temp_directory_path() / "valsubXXXXXX").string();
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
        Relate(lines->GetField(1), invoices->GetField(2));
        fDatabase = VRefPtr<V8ZDatabase_engine>(new V8ZDatabase_engine(fBase.Get(), true), false);
        ASSERT_TRUE(fDatabase->_Init_CritHandles());
        db_SetHostDatabase(fDatabase.Get());
    }

    void TearDown() override
    {
        ovak::db_SetHostDatabase(nullptr);
        fDatabase = nullptr;
        if (fBase)
            fBase->Close();
        fBase = nullptr;
        ovak::VErrorContext::Current().Clear();
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }

    static ovak::DB8ZFieldDef Def(const char* inName, int16_t inType, int32_t inLength = 0)
    {
        ovak::DB8ZFieldDef d;
        d.fName = ovak::VString(inName);
        d.fType = inType;
        d.fLimitingLength = inLength;
        return d;
    }

    ovak::VRefPtr<ovak::CDB8ZTable> Make(const char* inName, const std::vector<ovak::DB8ZFieldDef>& inFields)
    {
        ovak::VError err = ovak::VE_OK;
        ovak::VRefPtr<ovak::CDB8ZTable> t(fBase->CreateTable(ovak::VString(inName), inFields, err), false);
        EXPECT_TRUE(t) << err;
        return t;
    }

    void Relate(ovak::CDB8ZField* inSource, ovak::CDB8ZField* inTarget)
    {
        ovak::VError err = ovak::VE_OK;
        ovak::VRefPtr<ovak::CDB8ZRelation> r(
            fBase->CreateRelation(inSource, inTarget, ovak::VString(), ovak::VString(), err), false);
        EXPECT_TRUE(r) << err;
    }

    std::string fDir;
    ovak::VRefPtr<ovak::CDB8ZBase> fBase;
    ovak::VRefPtr<ovak::V8ZDatabase_engine> fDatabase;
};

}  // namespace values_test
