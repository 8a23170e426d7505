// Runs a project method or a database method, found by name in the host
// database or one of its components, with a language parameter list: the
// list's cell 0 receives the result, cells 1 to count - 1 are the
// parameters. Used by the engine's method callbacks and the schedulers that
// call database methods.
// Thread rule: a runner belongs to the process that runs it.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
class V8ZDatabase;
class VMethodInfo;
}  // namespace ovak

class VLanguageParameterList;

class _8zMethodRunner : public ovak::VObject {
public:
    _8zMethodRunner() = default;
    ~_8zMethodRunner() override;

    // The component the method belongs to (empty: the host database).
    void SetDatabaseID(const ovak::VString& inID);
    const ovak::VString& GetDatabaseID() const { return fDatabaseID; }
    // Finds the project method: the host's, else the component's of the
    // kept id, else the first component that has one (its id is kept).
    bool SetMethodName(const ovak::VString& inName);
    // A database method of the host; true when it is defined.
    bool SetDatabaseMethod(short inNumber);
    // Runs what was set with the list's cells; true when the run reports 0.
    bool ExecuteMethod(VLanguageParameterList& ioList);

    ovak::VMethodInfo* GetMethod() const { return fMethod.Get(); }

private:
    ovak::VRefPtr<ovak::VMethodInfo> fMethod;
    short fDatabaseMethod = 0;
    ovak::VString fMethodName;
    ovak::VString fDatabaseID;
};

// Installs the runner the bridges' method calls are given (the factory of
// the engine's method executor): the SQL server, the engine and the SQL
// authentication find and run methods with it.
void methods_Install();
