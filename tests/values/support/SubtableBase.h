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

#include "database/VDB8ZTableProxy.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
class V8ZDatabase_engine;
}  // namespace ovak

namespace values_test {

class SubtableBase : public ::testing::Test {
protected:
    // The structure made and opened as the host database; TearDown closes
    // and removes it (both in SubtableBase.cpp).
    void SetUp() override;
    void TearDown() override;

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
    ovak::V8ZDatabase_engine* fDatabase = nullptr;   // owned: released by TearDown
};

}  // namespace values_test
