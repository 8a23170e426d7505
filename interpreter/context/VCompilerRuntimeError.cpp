// Run-time errors of compiled code, and the hook through which the database
// code tells them the database's name.
#include "interpreter/context/detail/VCompilerRuntimeError.h"

#include <atomic>

namespace {
// Both providers start as null, so until they are installed every name look-up answers false and
// an error carries no database name.
std::atomic<VCompilerRuntimeError_DatabaseNameProvider> sDatabaseNameProvider{nullptr};
std::atomic<VCompilerRuntimeError_ComponentNameProvider> sComponentNameProvider{nullptr};
}   // namespace

void VCompilerRuntimeError_SetNameProviders(VCompilerRuntimeError_DatabaseNameProvider inDatabase,
                                            VCompilerRuntimeError_ComponentNameProvider inComponent)
{
    // The release stores pair with the acquire loads in the look-ups. They are two separate steps,
    // so a reader may briefly meet one new provider beside the other's old value.
    sDatabaseNameProvider.store(inDatabase, std::memory_order_release);
    sComponentNameProvider.store(inComponent, std::memory_order_release);
}

bool VCompilerRuntimeError_GetDatabaseName(ovak::V8ZDatabase* inDatabase, ovak::VString& outName)
{
    auto provider = sDatabaseNameProvider.load(std::memory_order_acquire);
    // The pointer was loaded once into a local, so a change by another thread cannot make it null
    // between the test and the call. A null database answers false without reaching the provider.
    return inDatabase != nullptr && provider != nullptr && provider(inDatabase, outName);
}

bool VCompilerRuntimeError_GetDatabaseName(ovak::V8ZDatabase_component* inDatabase, ovak::VString& outName)
{
    auto provider = sComponentNameProvider.load(std::memory_order_acquire);
    return inDatabase != nullptr && provider != nullptr && provider(inDatabase, outName);
}

namespace ovak {

VCompilerRuntimeError::VCompilerRuntimeError(V8ZDatabase* inDatabase, VError inCode) : VErrorBase(inCode)
{
    VString name;
    // When no name is found the error is still made, just without the kDatabaseNameKey entry.
    if (VCompilerRuntimeError_GetDatabaseName(inDatabase, name))
        SetString(kDatabaseNameKey, name);
}

VCompilerRuntimeError::VCompilerRuntimeError(V8ZDatabase_component* inDatabase, VError inCode) : VErrorBase(inCode)
{
    VString name;
    if (VCompilerRuntimeError_GetDatabaseName(inDatabase, name))
        SetString(kDatabaseNameKey, name);
}

VCompilerRuntimeError::~VCompilerRuntimeError() = default;

}   // namespace ovak
