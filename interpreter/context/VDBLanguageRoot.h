// The language root of a database: what every process running code of that
// database shares — the language definition whose command table commands
// are called through, the project methods by name (tokenized once), the
// interprocess variables, the real-comparison tolerance, the Unicode mode,
// the named constants, and the registry of every language context made for
// it. Roots nest: a component's root has its host's root as parent, and a
// mode wrapper owns the root it serves; the shared state (registry,
// assertion switch, restart parameter, About callback, file and XML
// managers) lives on the parent owner, the host's outermost root.
// Thread rule: methods are registered before processes run them, and
// replaced or removed while they run when the stored code is edited (a
// mutex guards the method registry); the context registry and the restart
// parameter are guarded by the parent owner's registry lock; interprocess
// variables are used by cooperative processes holding the run token.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "interpreter/context/VInterpreterDebug.h"
#include "interpreter/context/VVariableTable.h"
#include "language/tokens/V8ZTokens.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

class VDBLanguageContext;
class VDBLanguageContext_interpreted;
class VDBLanguageRoot_compiled;
class VDebugLogger;
namespace ovak {
class VLegacyLanguage;
class V8ZConstantsManager;
class V8ZDatabase;
class VIntlMgr;
class VObject;
}   // namespace ovak

class VDBLanguageRoot {
public:
    explicit VDBLanguageRoot(ovak::VLegacyLanguage* inLanguage) : fLanguage(inLanguage) {}
    // Drops the semaphore table kept for this root.
    ~VDBLanguageRoot();
    VDBLanguageRoot(const VDBLanguageRoot&) = delete;
    VDBLanguageRoot& operator=(const VDBLanguageRoot&) = delete;

    // The root of an interpreted context, or null.
    static VDBLanguageRoot* GetRootOf(VDBLanguageContext* inContext);
    // The collator that a new host context compares names and texts with,
    // given the international manager it starts with: that manager, except
    // for Czech, Turkish, Estonian and Lithuanian, whose case and letter
    // rules would make two spellings of one variable name differ (or two
    // names meet): those get the English (United States) collator. Null
    // for a null manager. Not retained for the caller: it lives as long
    // as inIntl, or to the end of the program for the English one.
    static const ovak::VIntlMgr* ChooseVariableNameCollator(const ovak::VIntlMgr* inIntl);
    // The host database's root, as the application answers it: what runs
    // outside any language process over the host's methods and logs (not
    // owned; null before the application sets its answer or has a root).
    static void SetHostRootProvider(std::function<VDBLanguageRoot*()> inProvider);
    static VDBLanguageRoot* GetHostRoot();

    ovak::VLegacyLanguage* GetLanguage() const { return fLanguage; }
    double GetEpsilon() const { return fEpsilon; }
    void SetEpsilon(double inEpsilon) { fEpsilon = inEpsilon; }
    bool IsUnicode() const { return true; }

    // Project methods by name (case ignored); the root retains the tokens.
    // A method registered again is replaced: a call already running the
    // old tokens keeps them until it ends, the next call runs the new ones.
    void AddMethod(const ovak::VString& inName, V8ZTokens* inTokens);
    // Forgets a method (and its export mark); false when there was none.
    bool RemoveMethod(const ovak::VString& inName);
    // The tokens of a method (retained for the caller), or null.
    V8ZTokens* RetainMethod(const ovak::VString& inName) const;
    // The same from a length-prefixed UTF-8 token name (a method token).
    V8ZTokens* RetainMethodByTokenName(const unsigned char* inName) const;
    bool HasMethod(const ovak::VString& inName) const;
    // Whether a method of the root may give the process variable of the
    // length-prefixed UTF-8 name (case ignored) a value: it assigns it,
    // points to it, or hands it to a command or a method (which may set or
    // declare it). A name read nowhere else is no variable of the database.
    bool MayGiveProcessVariable(const unsigned char* inName) const;
    // Methods that the code of the other databases linked with this root
    // may run (a component's shared methods, the host's exported ones).
    void SetMethodExported(const ovak::VString& inName, bool inExported);
    bool IsMethodExported(const ovak::VString& inName) const;

    // Components. The host's root links the roots of its components, in
    // load order (a component's index is its position plus one); each of
    // them gets the host's root as parent. Linking again replaces the list;
    // false for a null root or a root linked twice.
    [[nodiscard]] bool LinkComponents(const std::vector<VDBLanguageRoot*>& inComponents);
    const std::vector<VDBLanguageRoot*>& GetLinkedComponents() const { return fComponents; }
    // 0 for a root that is no linked component, else its index.
    int32_t GetComponentIndex() const { return fComponentIndex; }
    // The method that a call of this root's code reaches in another
    // database when this root has none of that name: for the host's root
    // the first component (in load order) that exports it; for a
    // component's root the host's exported method, else the first other
    // component that exports one. The tokens are retained for the caller
    // and *outOwner names the root they belong to; null when none.
    V8ZTokens* RetainLinkedMethod(const ovak::VString& inName, VDBLanguageRoot** outOwner) const;
    // Moves each time a method is registered, replaced or removed: what a process
    // remembered of the methods under an older number is looked up again.
    uint32_t GetMethodsGeneration() const { return fMethodsGeneration.load(std::memory_order_acquire); }

    V8ZVariables& GetInterprocessVariables() { return fInterprocess; }

    // Compiled mode: the compiled root of the database (shared with it and
    // with later roots of the same opening; null: the database runs
    // interpreted), set before processes run the root's methods. Setting it
    // binds the methods registered so far that have compiled code; a method
    // registered or replaced afterwards runs interpreted (its compiled code
    // is not its own).
    void SetRoot_compiled(std::shared_ptr<VDBLanguageRoot_compiled> inRoot);
    VDBLanguageRoot_compiled* GetRoot_compiled() const { return fCompiled.get(); }
    // The compiled method number of registered tokens, 0 when they run
    // interpreted.
    uint32_t CompiledNumberOf(const V8ZTokens* inTokens) const;

    // The named constants of the database (null: none); not owned.
    const ovak::V8ZConstantsManager* GetConstantsManager() const { return fConstants; }
    void SetConstantsManager(const ovak::V8ZConstantsManager* inConstants) { fConstants = inConstants; }

    // Identity and nesting. The database served (not retained); the parent
    // is the host's root for a component's root (null for the host); the
    // owner is the mode wrapper that owns this root (null on a wrapper).
    // Neither is retained: a parent and an owner outlive this root. A
    // component root takes its parent owner's assertion switch.
    ovak::V8ZDatabase* GetDatabase() const { return fDatabase; }
    void SetDatabase(ovak::V8ZDatabase* inDatabase) { fDatabase = inDatabase; }
    VDBLanguageRoot* GetParent() const { return fParent; }
    void SetParent(VDBLanguageRoot* inParent);
    VDBLanguageRoot* GetOwner() const { return fOwner; }
    void SetOwner(VDBLanguageRoot* inOwner) { fOwner = inOwner; }
    // The owner (or this root), then its parent when it has one, then that
    // root's owner when it has one: the host's outermost root.
    VDBLanguageRoot* GetParentOwner();
    const VDBLanguageRoot* GetParentOwner() const { return const_cast<VDBLanguageRoot*>(this)->GetParentOwner(); }
    // 1 for the first root made since the program started, then counting.
    int32_t GetRootID() const { return fRootID; }

    // The registry of living contexts, kept on the parent owner. A context
    // ID holds the registering root's ID modulo 1024 in its low 10 bits.
    void RegisterLanguageContext(VDBLanguageContext_interpreted* inContext, uint32_t* outID);
    void UnregisterLanguageContext(VDBLanguageContext_interpreted* inContext);
    // A context by ID (byRoot: the first context registered by the root of
    // that ID modulo 1024). A preemptive requester gets only a context of
    // its own process (same parent owner context) and never one by root; a
    // cooperative one only a cooperative context. Null otherwise.
    VDBLanguageContext_interpreted* GetLanguageContextByID(const VDBLanguageContext_interpreted* inRequester,
                                                           uint32_t inID, bool inByRoot) const;
    size_t CountLanguageContexts() const;

    // The assertion switch that new contexts take (on the parent owner).
    bool GetAssertEnabled() const { return GetParentOwner()->fAssertEnabled.load(std::memory_order_acquire); }
    // Sets the switch of every registered context, then the one new
    // contexts take.
    void SetAssertEnabledAllContexts(bool inEnabled);

    // The user parameter handed to the next restart of the application.
    ovak::VString GetNextRestartUserParam() const;
    void SetNextRestartUserParam(const ovak::VString& inParam);
    // The project method that the About menu item calls (empty: none).
    void SetAboutCallback(const ovak::VString& inMethod) { GetParentOwner()->fAboutCallback = inMethod; }
    void GetAboutCallback(ovak::VString& outMethod) const { outMethod = GetParentOwner()->fAboutCallback; }
    // The size of each process's formula cache (database parameter 92).
    int32_t GetFormulaCacheSize() const { return GetParentOwner()->fFormulaCacheSize; }
    void SetFormulaCacheSize(int32_t inSize) { GetParentOwner()->fFormulaCacheSize = inSize; }

    // The database-wide managers of documents and XML trees that
    // cooperative processes share, on the parent owner. The subsystems that
    // use them install them (the root owns what it is given); null until
    // then.
    ovak::VObject* GetFileManager() const { return GetParentOwner()->fFileManager.get(); }
    void SetFileManager(std::unique_ptr<ovak::VObject> inManager);
    // The debugger of this root's database (owned; null until the design
    // layer installs one): the maker of the processes' debug contexts.
    IInterpDebugger* GetDebugger() const { return fDebugger.get(); }
    void SetDebugger(std::unique_ptr<IInterpDebugger> inDebugger);
    // The database's debug log (interpreter/context/VDebugLogger.h), on the
    // outermost root: kept, retained, from its first start to the root's
    // end. Attaching it refreshes the active-logger flag of every context.
    VDebugLogger* GetDebugLogger() const { return fDebugLogger.load(std::memory_order_acquire); }
    void SetDebugLogger(VDebugLogger* inLogger);
    void ResetHasActiveDebugLogger();
    ovak::VObject* GetXMLManager() const { return GetParentOwner()->fXMLManager.get(); }
    void SetXMLManager(std::unique_ptr<ovak::VObject> inManager);

private:
    static std::string MethodKey(const ovak::VString& inName);

    ovak::VLegacyLanguage* fLanguage;
    double fEpsilon = 0.000001;
    mutable std::mutex fMutex;
    std::map<std::string, ovak::VRefPtr<V8ZTokens>, std::less<>> fMethods;
    std::set<std::string> fExported;   // method keys
    // Linked component roots (on the host's root), not owned.
    std::vector<VDBLanguageRoot*> fComponents;
    int32_t fComponentIndex = 0;
    // The exported method of that name, retained; null when none.
    V8ZTokens* RetainExportedMethod(const ovak::VString& inName) const;
    std::atomic<uint32_t> fMethodsGeneration{0};
    V8ZVariables fInterprocess;
    const ovak::V8ZConstantsManager* fConstants = nullptr;
    std::shared_ptr<VDBLanguageRoot_compiled> fCompiled;
    std::unordered_map<const V8ZTokens*, uint32_t> fCompiledByTokens;   // guarded by fMutex

    static std::atomic<int32_t> sLanguageRootID_seed;
    static std::atomic<uint32_t> sLanguageContextID_seed;
    ovak::V8ZDatabase* fDatabase = nullptr;
    VDBLanguageRoot* fParent = nullptr;
    VDBLanguageRoot* fOwner = nullptr;
    const int32_t fRootID = ++sLanguageRootID_seed;
    // On the parent owner:
    mutable std::mutex fRegistryLock;
    std::unordered_map<uint32_t, VDBLanguageContext_interpreted*> fContexts;
    std::multimap<uint32_t, VDBLanguageContext_interpreted*> fContextsByRoot;
    // Each registered context's entry in fContextsByRoot, where all the
    // contexts of one root share a key: a context leaves without a look at
    // the others (hundreds of web sessions each have one).
    std::unordered_map<const VDBLanguageContext_interpreted*,
                       std::multimap<uint32_t, VDBLanguageContext_interpreted*>::iterator>
        fContextsByRootEntries;
    std::atomic<bool> fAssertEnabled{true};
    ovak::VString fNextRestartUserParam;
    ovak::VString fAboutCallback;
    int32_t fFormulaCacheSize = 0;
    std::unique_ptr<ovak::VObject> fFileManager;
    std::unique_ptr<IInterpDebugger> fDebugger;
    std::unique_ptr<ovak::VObject> fXMLManager;
    std::atomic<VDebugLogger*> fDebugLogger{nullptr};   // one reference
};
