// The language root of a database: what every process running code of that
// database shares — the language definition whose command table commands
// are called through, the project methods by name (tokenized once), the
// interprocess variables, the real-comparison tolerance and the Unicode mode.
// Thread rule: methods are registered before processes run them (a mutex
// guards the registry); interprocess variables are used by cooperative
// processes holding the run token.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "interpreter/VVariableTable.h"
#include "language/tokens/V8ZTokens.h"
#include "platform/core/VString.h"
#include "toolbox/VRefPtr.h"

class VDBLanguageContext;
namespace ovak {
class VLegacyLanguage;
class V8ZConstantsManager;
}

class VDBLanguageRoot {
public:
    explicit VDBLanguageRoot(ovak::VLegacyLanguage* inLanguage) : fLanguage(inLanguage) {}
    // Drops the semaphore table kept for this root.
    ~VDBLanguageRoot();
    VDBLanguageRoot(const VDBLanguageRoot&) = delete;
    VDBLanguageRoot& operator=(const VDBLanguageRoot&) = delete;

    // The root of an interpreted context, or null.
    static VDBLanguageRoot* GetRootOf(VDBLanguageContext* inContext);

    ovak::VLegacyLanguage* GetLanguage() const { return fLanguage; }
    double GetEpsilon() const { return fEpsilon; }
    void SetEpsilon(double inEpsilon) { fEpsilon = inEpsilon; }
    bool IsUnicode() const { return true; }

    // Project methods by name (case ignored); the root retains the tokens.
    void AddMethod(const ovak::VString& inName, V8ZTokens* inTokens);
    // The tokens of a method (retained for the caller), or null.
    V8ZTokens* RetainMethod(const ovak::VString& inName) const;
    // The same from a length-prefixed UTF-8 token name (a method token).
    V8ZTokens* RetainMethodByTokenName(const unsigned char* inName) const;
    bool HasMethod(const ovak::VString& inName) const;
    // Moves each time a method is registered or replaced: what a process
    // remembered of the methods under an older number is looked up again.
    uint32_t GetMethodsGeneration() const { return fMethodsGeneration.load(std::memory_order_acquire); }

    V8ZVariables& GetInterprocessVariables() { return fInterprocess; }

    // The named constants of the database (null: none); not owned.
    const ovak::V8ZConstantsManager* GetConstantsManager() const { return fConstants; }
    void SetConstantsManager(const ovak::V8ZConstantsManager* inConstants) { fConstants = inConstants; }

private:
    static std::string MethodKey(const ovak::VString& inName);

    ovak::VLegacyLanguage* fLanguage;
    double fEpsilon = 0.000001;
    mutable std::mutex fMutex;
    std::map<std::string, ovak::VRefPtr<V8ZTokens>, std::less<>> fMethods;
    std::atomic<uint32_t> fMethodsGeneration{0};
    V8ZVariables fInterprocess;
    const ovak::V8ZConstantsManager* fConstants = nullptr;
};
