// Moving method calls of the SQL server into language processes: one method
// call record, the shared first-in first-out call queue, and the executor
// whose runner process ("Component Bridge Process") takes calls from that
// queue and runs them one after the other. The method runner and the login
// check that a call needs are reached through the installable services
// declared at the end of this header.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VString.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValue.h"
#include "platform/core/VCriticalSection.h"
#include "platform/core/VRefPtr.h"
#include "toolbox/tasks/VSyncEvent.h"

namespace ovak {

class CDB8ZBaseContext;
class V8ZTaskConcrete;
class V8ZDatabase;

// The bridges' own error component, "brdg".
constexpr OsType kComponentBridge = 0x62726467;
[[nodiscard]] constexpr VError MakeBridgeError(uint32_t inNumber) { return MakeError(kComponentBridge, inNumber); }
constexpr VError kBridgeErr_MethodNotFound = MakeBridgeError(1101);
constexpr VError kBridgeErr_MissingValue = MakeBridgeError(1102);
constexpr VError kBridgeErr_MethodFailed = MakeBridgeError(1104);
constexpr VError kBridgeErr_LoginRefused = MakeBridgeError(1105);
constexpr VError kBridgeErr_NotCallableFromSQL = MakeBridgeError(1106);
constexpr VError kBridgeErr_NoLanguageProcess = MakeBridgeError(1107);
constexpr VError kBridgeErr_Unsupported = MakeBridgeError(1108);
constexpr VError kBridgeErr_SQLAuthenticationRefused = MakeBridgeError(1109);
constexpr VError kBridgeErr_SchemaExists = MakeBridgeError(1110);
constexpr VError kBridgeErr_NoSchema = MakeBridgeError(1111);
constexpr VError kBridgeErr_NoGroup = MakeBridgeError(1112);
constexpr VError kBridgeErr_NoTable = MakeBridgeError(1113);

// The value kind that $0 gets for a result type of the SQL server.
ValueKind GetTypeKind(uint16_t inResultType);

// One method call. It only points at the name, user name, password and
// parameters of its maker, who keeps them alive until the call is done.
// Thread rule: filled by the caller, run by one language process, read by
// the caller after the completion event.
class CB8ZMethodCall {
public:
    CB8ZMethodCall() = default;
    ~CB8ZMethodCall();
    CB8ZMethodCall(const CB8ZMethodCall&) = delete;
    CB8ZMethodCall& operator=(const CB8ZMethodCall&) = delete;

    // The result, handed over to the caller (null when none).
    VValueSingle* TakeResult()
    {
        VValueSingle* result = fResult;
        fResult = nullptr;
        return result;
    }
    void SetResult(VValueSingle* inResult);
    // Sets the error and result, then opens the completion event.
    void Complete(VError inError, VValueSingle* inResult);

    const VString* fDatabaseID = nullptr;
    const VString* fMethodName = nullptr;
    int16_t fDatabaseMethod = -1;
    uint16_t fResultType = 0;
    const std::vector<VValueSingle*>* fParameters = nullptr;
    VValueSingle* fResult = nullptr;
    VError fError = VE_OK;
    CDB8ZBaseContext* fBaseContext = nullptr;
    const VString* fUserName = nullptr;
    const VString* fPassword = nullptr;
    bool fPasswordFlag = false;
    int32_t fUserNumber = -1;
    VRefPtr<VSyncEvent> fCompletion{AdoptRef(new VSyncEvent)};
    VUUID fCallUUID;
};

// The first-in first-out queue of calls (not owned). Thread rule: any task.
class CB8ZMethodCallQueue {
public:
    void Push(CB8ZMethodCall* inCall);
    // The first call, or null when the queue is empty; the error is 0.
    CB8ZMethodCall* Pop(VError* outError);
    size_t GetCount() const;
    // Takes one call out wherever it stands; false when it is not queued.
    bool Remove(CB8ZMethodCall* inCall);

private:
    mutable VCriticalSection fLock;
    std::deque<CB8ZMethodCall*> fCalls;
};

class CB8ZMethodExecutor {
public:
    static constexpr uint32_t kNoRunner = 0xFFFFFF;

    // Starts the runner process when none runs.
    [[nodiscard]] static bool Start();
    // The runner's body: runs queued calls until its task is told to end.
    static void DoRun(V8ZTaskConcrete* inProcess, IRefCountable* inParams);
    // Runs one call in the current language process; with inFlag 0 a
    // project method must be callable from SQL or allowed as an action.
    static void Execute(CB8ZMethodCall* inCall, int inFlag);
    // The current task is a language process.
    static bool CanExecuteDirectly();

    static uint32_t GetRunnerProcess();
    static void SetRunnerProcess(uint32_t inNumber);
    static CB8ZMethodCallQueue* GetSharedQueue();
    static void SetSharedQueue(CB8ZMethodCallQueue* inQueue);
    // The application database the bridge processes start on (not owned).
    static V8ZDatabase* GetDatabase();
    static void SetDatabase(V8ZDatabase* inDatabase);
};

// What a call needs of the language: finds a project or database method
// (in the host database, the database of a given ID, then the components)
// and runs it in the current process. The application installs the
// factory; without one no method can be found.
class VB8ZMethodRunner {
public:
    virtual ~VB8ZMethodRunner() = default;
    virtual void SetDatabaseID(const VString& inID) = 0;
    // False when the database method is not defined.
    [[nodiscard]] virtual bool SetDatabaseMethod(int16_t inMethod) = 0;
    // False when no project method has that name.
    [[nodiscard]] virtual bool SetMethodName(const VString& inName) = 0;
    virtual bool IsSQLCallable() const = 0;
    virtual bool Is8ZActionAllowed() const = 0;
    // Runs the method with $1.. from the values and $0 of the given kind.
    // False when the run failed; outResult receives a new value for $0.
    [[nodiscard]] virtual bool ExecuteMethod(const std::vector<VValueSingle*>& inParameters, ValueKind inResultKind,
                                             VValueSingle*& outResult) = 0;
    // The pending error of the process's SQL session (taken), 0 for none.
    [[nodiscard]] virtual VError TakePendingSQLError() { return VE_OK; }
    // Whether the SQL authentication method accepted the login.
    virtual bool IsLoginAccepted() const { return false; }
    // Whether the database method number is defined, outside any process.
    virtual bool IsDatabaseMethodDefined(int16_t inMethod) const = 0;
};
using VB8ZMethodRunnerFactory = VB8ZMethodRunner* (*)();
// Installs the factory (null: none); returns the previous one.
VB8ZMethodRunnerFactory SetB8ZMethodRunnerFactory(VB8ZMethodRunnerFactory inFactory);
VB8ZMethodRunner* NewB8ZMethodRunner();   // null without factory

// The users' login rules as the bridges need them. Without installed rules
// every login is refused.
class VB8ZLoginRules {
public:
    virtual ~VB8ZLoginRules() = default;
    // True when the user and password are accepted; the user's number.
    [[nodiscard]] virtual bool CheckUser(const VString& inUser, const VString& inPassword, bool inFlag,
                                         int32_t* outUserNumber) = 0;
    // Logs the current process in as that user (false on failure) and out.
    [[nodiscard]] virtual bool Login(int32_t inUserNumber) = 0;
    virtual void Logout() = 0;
    // The user number of the current process's login, 0 without login.
    virtual int32_t GetCurrentUserNumber() = 0;
    // Whether the user belongs to the group (none: no).
    virtual bool IsUserInGroup(int32_t inUserNumber, int32_t inGroup) { return false; }
};
// Installs the rules (not owned; null: none); returns the previous ones.
VB8ZLoginRules* SetB8ZLoginRules(VB8ZLoginRules* inRules);
VB8ZLoginRules* GetB8ZLoginRules();
// The one user check of the SQL and REST bridges: 0 with the user's number
// when the installed rules accept the user and password, else 1105 (always
// 1105 without installed rules).
[[nodiscard]] VError CheckB8ZLogin(const VString& inUser, const VString& inPassword, bool inFlag,
                                   int32_t* outUserNumber);

}  // namespace ovak
