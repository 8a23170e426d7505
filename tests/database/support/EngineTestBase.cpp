// The database holder of the engine tests: makes the database over a base
// and its table proxies, and releases it.
#include "tests/database/support/EngineTestBase.h"

#include "database/V8ZDatabase_engine.h"

namespace ovak::enginetest {

EngineDatabase::~EngineDatabase()
{
    Reset();
}

bool EngineDatabase::Open(CDB8ZBase* inBase)
{
    Reset();
    fEngine = new V8ZDatabase_engine(inBase, true);
    fDatabase = fEngine;
    return fEngine->_Init_CritHandles();
}

bool EngineDatabase::InitTableProxies()
{
    return fEngine->_Init_CritHandles();
}

void EngineDatabase::Reset()
{
    V8ZDatabase_engine* engine = fEngine;
    fEngine = nullptr;
    fDatabase = nullptr;
    if (engine != nullptr)
        engine->Release(nullptr);
}

}  // namespace ovak::enginetest
