// The compiled root and context of a database opened compiled: the root
// holds the runtime of its checked code and the names of its compiled
// methods; the context of a process holds that process's globals and runs
// compiled methods for the interpreted context that owns it, raising the
// faults of the code on the process's error stack with the method and line
// they happened at. The opening chain makes the root (through the hook
// installed by compiler_InstallCompiledMode) when the database opens
// compiled; the host's language roots then share it.
// Thread rule: the root is read-only once made and shared by the processes;
// a context belongs to its process's task.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compiler/runtime/detail/VCompiledRuntime.h"
#include "interpreter/context/VDBLanguageRoot_compiled.h"

namespace ovak {

class V8ZDatabase;

class VCompiledLanguageRoot : public VDBLanguageRoot_compiled,
                              public std::enable_shared_from_this<VCompiledLanguageRoot> {
public:
    // The root of checked code, its compiled method n named inNames[n - 1]
    // (an empty name: a method without a name, never called by one); null
    // with a reason when the runtime cannot be made.
    static std::unique_ptr<VCompiledLanguageRoot> Create(std::unique_ptr<VCompiledCodeImage> inImage,
                                                         const std::vector<VString>& inNames, std::string& outReason);
    // The same for a database's checked code, its names from the database's
    // project method list.
    static std::unique_ptr<VCompiledLanguageRoot> Create(std::unique_ptr<VCompiledCodeImage> inImage,
                                                         V8ZDatabase& inDatabase, std::string& outReason);

    uint32_t FindCompiledMethod(const VString& inName) const override;
    VString GetCompiledMethodName(uint32_t inNumber) const override;
    // A context keeps the root (its runtime and code) while it lives, when
    // the root is shared.
    std::unique_ptr<VDBLanguageContext_compiled> DoCreateContext(VDBLanguageContext_interpreted& inOwner) override;

    VCompiledRuntime& GetRuntime() const { return *fRuntime; }

private:
    VCompiledLanguageRoot() = default;
    std::unique_ptr<VCompiledRuntime> fRuntime;
    std::vector<VString> fNames;                // by compiled method number - 1
    std::map<std::string, uint32_t> fNumbers;   // by name, ASCII letters folded
};

// Installs the opening chain's hook that makes a database's compiled root
// when it opens compiled (the code checked, the diagnostic log told why it
// opens interpreted otherwise).
void compiler_InstallCompiledMode();

}   // namespace ovak
