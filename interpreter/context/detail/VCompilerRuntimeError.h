// The error object for a run-time error raised by compiled code: a toolbox
// error that also names the database it happened in ("db_name" in its
// parameters). Used through StThrowError<VCompilerRuntimeError>.
#pragma once

#include <cstddef>

#include "platform/core/VError.h"

namespace ovak {

class V8ZDatabase;
class V8ZDatabase_component;

class VCompilerRuntimeError : public VErrorBase {
public:
    // The database may be null: then no name is stored.
    VCompilerRuntimeError(V8ZDatabase* inDatabase, VError inCode);
    VCompilerRuntimeError(V8ZDatabase_component* inDatabase, VError inCode);
    VCompilerRuntimeError(std::nullptr_t, VError inCode) : VErrorBase(inCode) {}
    ~VCompilerRuntimeError() override;

    static constexpr const char* kDatabaseNameKey = "db_name";
};

}   // namespace ovak

// The name of a database for the error's "db_name"; false when it cannot be
// told. The database code installs the providers (until then no name is
// stored); a provider must not push errors.
using VCompilerRuntimeError_DatabaseNameProvider = bool (*)(ovak::V8ZDatabase* inDatabase, ovak::VString& outName);
using VCompilerRuntimeError_ComponentNameProvider = bool (*)(ovak::V8ZDatabase_component* inDatabase,
                                                             ovak::VString& outName);
void VCompilerRuntimeError_SetNameProviders(VCompilerRuntimeError_DatabaseNameProvider inDatabase,
                                            VCompilerRuntimeError_ComponentNameProvider inComponent);
[[nodiscard]] bool VCompilerRuntimeError_GetDatabaseName(ovak::V8ZDatabase* inDatabase, ovak::VString& outName);
[[nodiscard]] bool VCompilerRuntimeError_GetDatabaseName(ovak::V8ZDatabase_component* inDatabase,
                                                         ovak::VString& outName);
