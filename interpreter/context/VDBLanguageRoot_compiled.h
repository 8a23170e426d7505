// The compiled half of a database's language state, as the interpreter
// reaches it. A database opened compiled carries, beside its interpreted
// root, a compiled root that knows which project methods have compiled
// code, and each process gets a compiled context that runs them. The
// compiled-code runtime (a higher layer) implements both; the interpreter
// sends a call of a method with compiled code to the process's compiled
// context, and compiled code calls other compiled methods directly.
// Thread rule: a compiled root is shared by every process of its database
// and only read once made; a compiled context belongs to its process's
// task.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/VString.h"
#include "values/ChampVar.h"

class VDBLanguageContext_interpreted;

class VDBLanguageContext_compiled {
public:
    virtual ~VDBLanguageContext_compiled() = default;
    // Runs compiled method inNumber (1-based): ioCells[0] is the result,
    // ioCells[1..inCount] the parameters. A fault of the code is raised
    // through its owner (VDBLanguageContext_interpreted::RaiseCompiledFault);
    // the owner's error after the run is returned.
    virtual int32_t DoExecute(uint32_t inNumber, int32_t inCount, champvar_template<256>* ioCells) = 0;
    // Sets (or clears) the abort flag the code checks in its loops and after
    // its calls: an aborted process leaves its compiled methods. May be
    // called from another task than the context's.
    virtual void AbortContext(bool inAbort) = 0;
};

class VDBLanguageRoot_compiled {
public:
    virtual ~VDBLanguageRoot_compiled() = default;
    // The compiled method number (1-based) of the project method of that
    // name (case ignored), 0 when it has no compiled code.
    virtual uint32_t FindCompiledMethod(const ovak::VString& inName) const = 0;
    // The name of compiled method n, empty when there is none.
    virtual ovak::VString GetCompiledMethodName(uint32_t inNumber) const = 0;
    // The compiled context of the process whose interpreted context is
    // inOwner (made on its task); null when its memory cannot be had.
    virtual std::unique_ptr<VDBLanguageContext_compiled> DoCreateContext(VDBLanguageContext_interpreted& inOwner) = 0;
};
