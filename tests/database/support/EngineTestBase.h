// Shared set-up for the database tests that run over a real engine base:
// a temporary folder, a structure file with an optional data file, field
// definitions, one process's engine and base contexts, and the teardown
// that closes the base and removes the folder. Each test
// fixture keeps its own members and calls these from SetUp/TearDown. The
// fixture's database is held behind a declaration (EngineTestBase.cpp makes
// it); the tests that call its members include its header themselves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "database/V8ZDatabaseAccess.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBTableContext_db8z.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"

namespace ovak {
class V8ZDatabase;
class V8ZDatabase_engine;
}  // namespace ovak

namespace ovak::enginetest {

// A field definition: name, engine type, limiting length, unique flag.
inline DB8ZFieldDef Def(const char* inName, int16_t inType, int32_t inLength = 0, bool inUnique = false)
{
    DB8ZFieldDef d;
    d.fName = VString(inName);
    d.fType = inType;
    d.fLimitingLength = inLength;
    d.fUnique = inUnique;
    return d;
}

// Clears the error stack, makes a fresh folder "<temp>/<inPrefix>XXXXXX" and
// creates the base "s.8zb" in it, with the data file "d.8zd" when asked.
[[nodiscard]] inline ::testing::AssertionResult CreateEngineBase(const char* inPrefix, std::string& outDir,
                                                                 VRefPtr<CDB8ZBase>& outBase, bool inWithData = true)
{
    VErrorContext::Current().Clear();
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(inPrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return ::testing::AssertionFailure() << "no temporary folder for " << inPrefix;
    outDir = pattern;
    VError err = VE_OK;
    outBase = VRefPtr<CDB8ZBase>(CDB8ZManager::Get()->CreateBase(VString((outDir + "/s.8zb").c_str()), nullptr, err),
                                 false);
    if (!outBase)
        return ::testing::AssertionFailure() << "base not created: " << err;
    if (inWithData) {
        err = outBase->CreateDataFile(VString((outDir + "/d.8zd").c_str()));
        if (err != VE_OK)
            return ::testing::AssertionFailure() << "data file not created: " << err;
    }
    return ::testing::AssertionSuccess();
}

// Closes the base, clears the error stack and removes the folder. The host
// database and every context over the base must be released before.
inline void CloseEngineBase(VRefPtr<CDB8ZBase>& ioBase, const std::string& inDir)
{
    if (ioBase)
        ioBase->Close();
    ioBase = nullptr;
    VErrorContext::Current().Clear();
    if (!inDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(inDir, ec);
    }
}

// The database of a test over an engine base. Get gives the base class
// that the calls take; Engine the object itself, for the tests that include
// its header. Released by Reset or with the holder.
class EngineDatabase {
public:
    EngineDatabase() = default;
    ~EngineDatabase();
    EngineDatabase(const EngineDatabase&) = delete;
    EngineDatabase& operator=(const EngineDatabase&) = delete;

    // Makes the database over inBase and its table proxies; false when the
    // proxies were not made (the database is kept all the same).
    [[nodiscard]] bool Open(CDB8ZBase* inBase);
    // Makes the table proxies again, after the test changed the structure.
    [[nodiscard]] bool InitTableProxies();
    void Reset();

    V8ZDatabase* Get() const { return fDatabase; }
    V8ZDatabase_engine* Engine() const { return fEngine; }

private:
    V8ZDatabase_engine* fEngine = nullptr;
    V8ZDatabase* fDatabase = nullptr;
};

// One process of a test: its engine context and its database context.
struct EngineProcess {
    VRefPtr<CDB8ZContext> fEngine;
    VRefPtr<VDBBaseContext_db8z> fBase;

    VDBTableContext_db8z_Table* Table(int16_t inTable = 1)
    {
        return dynamic_cast<VDBTableContext_db8z_Table*>(fBase->GetTableContext(inTable, true));
    }
};

// A new process over the database: a fresh engine context and its base context.
inline EngineProcess NewEngineProcess(V8ZDatabase* inDatabase)
{
    EngineProcess p;
    p.fEngine = VRefPtr<CDB8ZContext>(CDB8ZManager::Get()->NewContext(), false);
    p.fBase = VRefPtr<VDBBaseContext_db8z>(new VDBBaseContext_db8z(inDatabase, p.fEngine.Get()), false);
    return p;
}

}  // namespace ovak::enginetest
