// The method call queue and the runner process of the SQL server bridge:
// queued calls start one runner, which runs them in arrival order; a call
// made inside a language process runs there at once. Each call logs in
// when it names a user, checks that the method may be called, converts the
// parameters and hands $0 back.
#include "database/services/CB8ZMethodExecutor.h"

#include <atomic>
#include <memory>

#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZWorker.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {
std::atomic<uint32_t> sRunnerProcess{CB8ZMethodExecutor::kNoRunner};
std::atomic<CB8ZMethodCallQueue*> sSharedQueue{nullptr};
std::atomic<VB8ZMethodRunnerFactory> sRunnerFactory{nullptr};
std::atomic<VB8ZLoginRules*> sLoginRules{nullptr};
std::atomic<V8ZDatabase*> sDatabase{nullptr};
VCriticalSection sStartLock;

const VString kRunnerName("Component Bridge Process");
}  // namespace

ValueKind GetTypeKind(uint16_t inResultType)
{
    switch (inResultType) {
        case 1: return VK_REAL;
        case 2:
        case 3: return VK_TIME;
        case 4:
        case 5: return VK_DURATION;
        case 6:
        case 7: return VK_BOOLEAN;
        case 8: return VK_LONG;
        case 9: return VK_BLOB;
        case 10: return ValueKind(33);
        case 11: return ValueKind(30);
        case 14: return VK_BYTE;
        default: return VK_IMAGE;
    }
}

CB8ZMethodCall::~CB8ZMethodCall() { delete fResult; }

void CB8ZMethodCall::SetResult(VValueSingle* inResult)
{
    if (inResult != fResult)
        delete fResult;
    fResult = inResult;
}

void CB8ZMethodCall::Complete(VError inError, VValueSingle* inResult)
{
    SetResult(inResult);
    fError = inError;
    // The waiter may destroy this call, and its event with it, as soon as the
    // event is unlocked: the event is kept alive until Unlock has returned,
    // and nothing of the call is touched after it.
    VRefPtr<VSyncEvent> completion = fCompletion;
    completion->Unlock();
}

void CB8ZMethodCallQueue::Push(CB8ZMethodCall* inCall)
{
    StLocker lock(&fLock);
    fCalls.push_back(inCall);
}

CB8ZMethodCall* CB8ZMethodCallQueue::Pop(VError* outError)
{
    if (outError != nullptr)
        *outError = VE_OK;
    StLocker lock(&fLock);
    if (fCalls.empty())
        return nullptr;
    CB8ZMethodCall* call = fCalls.front();
    fCalls.pop_front();
    return call;
}

bool CB8ZMethodCallQueue::Remove(CB8ZMethodCall* inCall)
{
    StLocker lock(&fLock);
    for (auto it = fCalls.begin(); it != fCalls.end(); ++it) {
        if (*it == inCall) {
            fCalls.erase(it);
            return true;
        }
    }
    return false;
}

size_t CB8ZMethodCallQueue::GetCount() const
{
    StLocker lock(&fLock);
    return fCalls.size();
}

uint32_t CB8ZMethodExecutor::GetRunnerProcess() { return sRunnerProcess.load(); }
void CB8ZMethodExecutor::SetRunnerProcess(uint32_t inNumber) { sRunnerProcess.store(inNumber); }
CB8ZMethodCallQueue* CB8ZMethodExecutor::GetSharedQueue() { return sSharedQueue.load(); }
void CB8ZMethodExecutor::SetSharedQueue(CB8ZMethodCallQueue* inQueue) { sSharedQueue.store(inQueue); }

V8ZDatabase* CB8ZMethodExecutor::GetDatabase() { return sDatabase.load(); }
void CB8ZMethodExecutor::SetDatabase(V8ZDatabase* inDatabase) { sDatabase.store(inDatabase); }

bool CB8ZMethodExecutor::CanExecuteDirectly() { return GetCurrent8ZTask() != nullptr; }

bool CB8ZMethodExecutor::Start()
{
    // Two SQL threads may queue at once: only one of them starts the runner.
    StLocker lock(&sStartLock);
    uint32_t recorded = sRunnerProcess.load();
    if (recorded != kNoRunner) {
        // A runner told to end no longer serves the queue: start another.
        VRefPtr<V8ZTaskConcrete> runner = AdoptRef(Get8ZTask(int32_t(recorded)));
        if (runner && runner->IsAlive() && runner->GetProc() == &CB8ZMethodExecutor::DoRun &&
            !runner->GetTask()->IsDying())
            return true;
        sRunnerProcess.store(kNoRunner);
    }
    V8ZTaskConcrete* current = GetCurrent8ZTask();
    VRefPtr<IRefCountable> token;
    if (current != nullptr)
        token = AdoptRef(current->GetLoginToken());
    VUUID id;
    id.Regenerate();
    auto options = AdoptRef(new VTaskStartupOptions(0x0E, sDatabase.load(), id));
    uint32_t unique = 0;
    int32_t number = New8ZTask(&CB8ZMethodExecutor::DoRun, 0, kRunnerName, -24, options.Get(), token.Get(),
                               nullptr, &unique);
    if (number <= 0)
        return false;
    // The runner may already have ended (and reset the number) when it was
    // told to stop at once; only a live one is recorded.
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(number));
    if (process && process->IsAlive())
        sRunnerProcess.store(uint32_t(number));
    return true;
}

void CB8ZMethodExecutor::DoRun(V8ZTaskConcrete* inProcess, IRefCountable*)
{
    VTask* task = inProcess != nullptr ? inProcess->GetTask() : VTask::GetCurrent();
    sRunnerProcess.store(inProcess != nullptr ? uint32_t(inProcess->GetNumber()) : kNoRunner);
    while (task != nullptr && !task->IsDying()) {
        CB8ZMethodCallQueue* queue = sSharedQueue.load();
        VError error = VE_OK;
        CB8ZMethodCall* call = queue != nullptr ? queue->Pop(&error) : nullptr;
        if (call != nullptr)
            Execute(call, 0);
        else
            VTask::Sleep(5);
    }
    {
        StLocker lock(&sStartLock);
        if (inProcess != nullptr && sRunnerProcess.load() == uint32_t(inProcess->GetNumber()))
            sRunnerProcess.store(kNoRunner);
    }
}

void CB8ZMethodExecutor::Execute(CB8ZMethodCall* inCall, int inFlag)
{
    if (inCall == nullptr)
        return;
    VB8ZLoginRules* rules = sLoginRules.load();
    bool loggedIn = false;
    auto finish = [&](VError inError, VValueSingle* inResult) {
        if (loggedIn && rules != nullptr)
            rules->Logout();
        inCall->Complete(inError, inResult);
    };

    // 1. Login when a user is named; no rules means nobody is accepted.
    if (inCall->fUserName != nullptr && !inCall->fUserName->IsEmpty()) {
        int32_t user = 0;
        VString noPassword;
        const VString& password = inCall->fPassword != nullptr ? *inCall->fPassword : noPassword;
        if (CheckB8ZLogin(*inCall->fUserName, password, inCall->fPasswordFlag, &user) != VE_OK ||
            rules == nullptr || !rules->Login(user)) {
            finish(kBridgeErr_LoginRefused, nullptr);
            return;
        }
        loggedIn = true;
    }

    // 2. and 3. The method.
    std::unique_ptr<VB8ZMethodRunner> runner(NewB8ZMethodRunner());
    if (!runner) {
        finish(kBridgeErr_MethodNotFound, nullptr);
        return;
    }
    if (inCall->fDatabaseID != nullptr)
        runner->SetDatabaseID(*inCall->fDatabaseID);
    if (inCall->fDatabaseMethod >= 0) {
        if (!runner->SetDatabaseMethod(inCall->fDatabaseMethod)) {
            finish(kBridgeErr_MethodNotFound, nullptr);
            return;
        }
    } else {
        if (inCall->fMethodName == nullptr || !runner->SetMethodName(*inCall->fMethodName)) {
            finish(kBridgeErr_MethodNotFound, nullptr);
            return;
        }
        if (inFlag == 0 && !runner->IsSQLCallable() && !runner->Is8ZActionAllowed()) {
            finish(kBridgeErr_NotCallableFromSQL, nullptr);
            return;
        }
    }

    // 4. Parameters: a missing value stops the call before the method runs.
    static const std::vector<VValueSingle*> kNone;
    const std::vector<VValueSingle*>& params = inCall->fParameters != nullptr ? *inCall->fParameters : kNone;
    for (VValueSingle* value : params) {
        if (value == nullptr) {
            finish(kBridgeErr_MissingValue, nullptr);
            return;
        }
    }

    // 5. The run.
    VValueSingle* result = nullptr;
    bool ok = runner->ExecuteMethod(params, GetTypeKind(inCall->fResultType), result);
    std::unique_ptr<VValueSingle> resultHolder(result);
    if (!ok) {
        finish(kBridgeErr_MethodFailed, nullptr);
        return;
    }

    // 6. A pending error of the SQL session wins over the result.
    VError sqlError = runner->TakePendingSQLError();
    if (sqlError != VE_OK) {
        finish(sqlError, nullptr);
        return;
    }

    // 7. The result.
    VError error = VE_OK;
    if (inCall->fDatabaseMethod >= 0) {
        inCall->fUserNumber = rules != nullptr ? rules->GetCurrentUserNumber() : 0;
        if (inCall->fDatabaseMethod == 12 && !runner->IsLoginAccepted())
            error = kBridgeErr_SQLAuthenticationRefused;
    }
    finish(error, resultHolder.release());
}

VB8ZMethodRunnerFactory SetB8ZMethodRunnerFactory(VB8ZMethodRunnerFactory inFactory)
{
    return sRunnerFactory.exchange(inFactory);
}

VB8ZMethodRunner* NewB8ZMethodRunner()
{
    VB8ZMethodRunnerFactory factory = sRunnerFactory.load();
    return factory != nullptr ? factory() : nullptr;
}

VB8ZLoginRules* SetB8ZLoginRules(VB8ZLoginRules* inRules) { return sLoginRules.exchange(inRules); }
VB8ZLoginRules* GetB8ZLoginRules() { return sLoginRules.load(); }

VError CheckB8ZLogin(const VString& inUser, const VString& inPassword, bool inFlag, int32_t* outUserNumber)
{
    VB8ZLoginRules* rules = sLoginRules.load();
    int32_t user = 0;
    if (rules == nullptr || !rules->CheckUser(inUser, inPassword, inFlag, &user))
        return kBridgeErr_LoginRefused;
    if (outUserNumber != nullptr)
        *outUserNumber = user;
    return VE_OK;
}

}  // namespace ovak
