// Method calls of the SQL server on real language processes: calls from a
// plain thread run in the runner process, queued calls share one runner
// and keep their order, calls from a language process run in place, the
// cooperative process of an engine context, the login checks and the
// bridge's errors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "database/services/VComponentBridgeDB8Z.h"
#include "database/services/VComponentBridgeSQL.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"

using namespace ovak;

namespace {

// Google Test runs this setup once, before the first test. The order counts: if VTaskMgr::Init()
// fails, the ASSERT leaves the function, so neither the V8ZTaskManager nor initprocesses() is
// reached.
class ProcessEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(VTaskMgr::Init());
        new V8ZTaskManager;
        initprocesses();
    }
};
// Registration happens while globals are initialized, before main runs the tests. Google Test
// takes ownership of the environment and deletes it; the variable is there to give the call a
// place to run.
const auto* sEnv = ::testing::AddGlobalTestEnvironment(new ProcessEnvironment);

// What the test methods saw when they ran.
struct Run {
    std::string fMethod;
    std::string fProcessName;
    int32_t fProcess = 0;
    uint32_t fUnique = 0;   // process numbers are reused, unique IDs are not
};
std::vector<Run> gRuns;   // written by language processes only, read after joins
// Counted by TestRules from whichever thread the bridge logs in on and read by the test body,
// hence atomic. SetUp puts both back to 0.
std::atomic<int> gLogins{0}, gLogouts{0};

// A method of the test catalogue: its publication and its body, which
// gets the parameters and returns $0 (null: the run fails).
struct TestMethod {
    // Either flag is enough for a project method called through Execute8ZMethod: "ActionOnly"
    // (false, true) runs, while "Private" (false, false) is refused with
    // kBridgeErr_NotCallableFromSQL.
    bool fSQLCallable;
    bool fActionAllowed;
    std::function<VValueSingle*(const std::vector<VValueSingle*>&)> fBody;
};
std::map<std::string, TestMethod> gMethods;
std::map<int16_t, std::string> gDatabaseMethods;   // number -> catalogue name
bool gLoginAccepted = true;

// Stands in for the real method runner. A method is selected first by name or database number,
// which sets fName, and the later questions and the run look that name up with at(), which throws
// for a name missing from gMethods.
class TestRunner : public VB8ZMethodRunner {
public:
    void SetDatabaseID(const VString&) override {}
    bool SetDatabaseMethod(int16_t inMethod) override
    {
        auto it = gDatabaseMethods.find(inMethod);
        if (it == gDatabaseMethods.end())
            return false;
        fName = it->second;
        return true;
    }
    // The name is stored before it is checked, so after a false return fName may name no method,
    // and the flags must not be asked for.
    bool SetMethodName(const VString& inName) override
    {
        fName = inName.ToStdString();
        return gMethods.count(fName) != 0;
    }
    bool IsSQLCallable() const override { return gMethods.at(fName).fSQLCallable; }
    bool Is8ZActionAllowed() const override { return gMethods.at(fName).fActionAllowed; }
    // The run is recorded before the body is called, so a method that fails still counts: "Fails"
    // leaves one entry in gRuns. A null result becomes false, which the bridge reports as
    // kBridgeErr_MethodFailed.
    bool ExecuteMethod(const std::vector<VValueSingle*>& inParams, ValueKind, VValueSingle*& outResult) override
    {
        // There is no current process on a plain thread. Such a run would be recorded as "none"
        // with numbers 0, which makes the process checks of the tests fail instead of crashing
        // here.
        V8ZTaskConcrete* process = GetCurrent8ZTask();
        gRuns.push_back({fName, process != nullptr ? process->GetName().ToStdString() : std::string("none"),
                         process != nullptr ? process->GetNumber() : 0,
                         process != nullptr ? process->GetUniqueID() : 0});
        outResult = gMethods.at(fName).fBody(inParams);
        return outResult != nullptr;
    }
    bool IsLoginAccepted() const override { return gLoginAccepted; }
    bool IsDatabaseMethodDefined(int16_t inMethod) const override { return gDatabaseMethods.count(inMethod) != 0; }

private:
    std::string fName;
};

VB8ZMethodRunner* NewTestRunner() { return new TestRunner; }

// Accepts one user, "sql" with "secret", as user 7.
class TestRules : public VB8ZLoginRules {
public:
    // *outUser is written on success alone, so a refused user leaves the caller's number as it
    // was; the Authenticate test relies on this when it expects -1 to survive.
    bool CheckUser(const VString& inUser, const VString& inPassword, bool, int32_t* outUser) override
    {
        if (inUser.ToStdString() != "sql" || inPassword.ToStdString() != "secret")
            return false;
        *outUser = 7;
        return true;
    }
    bool Login(int32_t inUser) override
    {
        ++gLogins;
        fUser = inUser;
        return true;
    }
    void Logout() override
    {
        ++gLogouts;
        fUser = 0;
    }
    int32_t GetCurrentUserNumber() override { return fUser; }
    int32_t fUser = 0;
};

// No parameters give 0, not null, so a call without parameters succeeds. Each value is
// dereferenced, which relies on the bridge turning away a list with a null entry before the method
// runs.
VValueSingle* Sum(const std::vector<VValueSingle*>& inParams)
{
    double sum = 0;
    for (VValueSingle* value : inParams)
        sum += value->GetReal();
    return new VReal(sum);
}

// Base of all tests here: a new bridge for each test, with the runner factory and login rules
// replaced for its duration. Processes advance while the main task runs the scheduler, so a
// blocking call has to come from another thread through FromPlainThread.
class MethodBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        fPreviousFactory = SetB8ZMethodRunnerFactory(&NewTestRunner);
        // Each test starts without login rules, whatever was set before. Tests that need a login
        // install their own TestRules.
        fPreviousRules = SetB8ZLoginRules(nullptr);
        gRuns.clear();
        gLogins = 0;
        gLogouts = 0;
        gLoginAccepted = true;
        gMethods = {
            {"Sum", {true, false, &Sum}},
            {"ActionOnly", {false, true, &Sum}},
            {"Private", {false, false, &Sum}},
            {"Fails", {true, false, [](const std::vector<VValueSingle*>&) { return nullptr; }}},
            {"OnSQLAuth", {false, false, [](const std::vector<VValueSingle*>&) { return new VBoolean(true); }}},
        };
        gDatabaseMethods = {{12, "OnSQLAuth"}, {3, "Sum"}};
        fBridge = std::make_unique<VComponentBridgeSQL>();
    }
    // The processes are ended before the factory and the rules are put back, so that no method
    // process of this test goes on under the restored ones. The runner ends here too, so the next
    // test starts without one.
    void TearDown() override
    {
        fBridge.reset();
        KillRunner();
        SetB8ZMethodRunnerFactory(fPreviousFactory);
        SetB8ZLoginRules(fPreviousRules);
    }

    // Runs the scheduler on the main task until inDone, at most 10 s.
    static bool Drive(const std::function<bool()>& inDone)
    {
        // The deadline keeps a lost call from hanging the test program. The condition is asked
        // once more after the loop, so one that came true in the last scan still counts.
        int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
        while (!inDone() && VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
        return inDone();
    }
    // Calls from an outside thread (an SQL server thread) while the main
    // task keeps the processes running.
    static void FromPlainThread(const std::function<void()>& inCall)
    {
        // Written by the new thread and read by the main task on each turn of Drive, so it has to
        // be atomic.
        std::atomic<bool> done{false};
        std::thread sql([&] {
            inCall();
            done = true;
        });
        // EXPECT and not ASSERT, because join() must be reached: destroying a std::thread that is
        // still joinable ends the whole program.
        EXPECT_TRUE(Drive([&] { return done.load(); }));
        sql.join();
    }
    static void KillRunner()
    {
        // This asks every language process to end, not just the runner. The Drive that follows
        // gives the processes scheduler turns, since they need these to finish.
        EXPECT_TRUE(KillAll8ZTasks(5000));
        Drive([] { return !HasActive8ZTasks(); });
    }

    // The returned value belongs to the caller, so the tests put it into a unique_ptr or delete
    // it. With the default empty user no login takes place; a named user goes through the login
    // rules first.
    VValueSingle* CallProject(const std::string& inName, const std::vector<VValueSingle*>* inParams,
                              VError& outError, const std::string& inUser = "",
                              const std::string& inPassword = "")
    {
        VString name(inName.c_str()), user(inUser.c_str()), password(inPassword.c_str());
        return fBridge->Execute8ZMethod(nullptr, name, 1, inParams, nullptr, user, password, false, outError,
                                        VUUID());
    }

    std::unique_ptr<VComponentBridgeSQL> fBridge;
    VB8ZMethodRunnerFactory fPreviousFactory = nullptr;
    VB8ZLoginRules* fPreviousRules = nullptr;
};

TEST_F(MethodBridge, CallFromPlainThreadRunsInRunnerProcessAndReturnsResult)
{
    VReal one(1.5), two(2.0);
    std::vector<VValueSingle*> params{&one, &two};
    // Starting from an error code proves that the bridge itself wrote VE_OK. Other tests that
    // expect an error start from VE_OK for the same reason.
    VError error = VE_UNKNOWN_ERROR;
    std::unique_ptr<VValueSingle> result;
    FromPlainThread([&] { result.reset(CallProject("Sum", &params, error)); });
    EXPECT_EQ(error, VE_OK);
    ASSERT_TRUE(result);
    EXPECT_DOUBLE_EQ(result->GetReal(), 3.5);
    ASSERT_EQ(gRuns.size(), 1u);
    EXPECT_EQ(gRuns[0].fProcessName, "Component Bridge Process");
    // The runner outlives the call it was started for: its process is still registered once the
    // result, 1.5 + 2.0 = 3.5, is back.
    EXPECT_NE(CB8ZMethodExecutor::GetRunnerProcess(), CB8ZMethodExecutor::kNoRunner);
}

TEST_F(MethodBridge, CallsQueuedWithoutRunnerStartOneRunnerThatKeepsTheirOrder)
{
    VString names[3] = {VString("Sum"), VString("ActionOnly"), VString("Sum")};
    // The queue is given pointers to these local calls and names, so they must live until the last
    // call has been served. Pushing them directly also means that no thread waits for them.
    CB8ZMethodCall calls[3];
    for (int i = 0; i < 3; ++i) {
        calls[i].fMethodName = &names[i];
        calls[i].fError = VE_UNKNOWN_ERROR;
        fBridge->GetQueue()->Push(&calls[i]);
    }
    ASSERT_TRUE(CB8ZMethodExecutor::Start());
    ASSERT_TRUE(CB8ZMethodExecutor::Start());   // the runner exists: nothing more
    bool served = Drive([&] { return gRuns.size() == 3 && fBridge->GetQueue()->GetCount() == 0; });
    ASSERT_TRUE(served) << gRuns.size() << " runs, " << fBridge->GetQueue()->GetCount() << " queued, runner " << CB8ZMethodExecutor::GetRunnerProcess() << " active " << CountActive8ZTasks();
    // gRuns grows before a method body ends and before its error is written, so three runs do not
    // yet mean three finished calls. The last call is waited for because they are served in order.
    ASSERT_TRUE(Drive([&] { return calls[2].fError == VE_OK; }));
    ASSERT_EQ(gRuns.size(), 3u);
    EXPECT_EQ(gRuns[0].fMethod + gRuns[1].fMethod + gRuns[2].fMethod, "SumActionOnlySum");
    // All three run in one process, so comparing process numbers is enough here; a number could
    // only come back after that process had ended.
    EXPECT_EQ(gRuns[0].fProcess, gRuns[1].fProcess);
    EXPECT_EQ(gRuns[1].fProcess, gRuns[2].fProcess);
    for (auto& call : calls)
        EXPECT_EQ(call.fError, VE_OK);
}

// Shared by the test and the process it starts, hence reference counted. fError also serves as the
// signal for completion: the test waits until it is no longer VE_UNKNOWN_ERROR.
struct InPlaceProbe : IRefCountable {
    VComponentBridgeSQL* fBridge;
    VError fError = VE_UNKNOWN_ERROR;
    int32_t fCaller = 0;
    double fResult = 0;
};

// Body of a language process that makes the same call as an SQL thread would. A missing result is
// kept as -1, because 0 is a valid sum.
void CallInPlace(V8ZTaskConcrete* inTask, IRefCountable* inParams)
{
    auto* probe = static_cast<InPlaceProbe*>(inParams);
    probe->fCaller = inTask->GetNumber();
    VString name("Sum"), none;
    VReal value(4);
    std::vector<VValueSingle*> params{&value};
    std::unique_ptr<VValueSingle> result(
        probe->fBridge->Execute8ZMethod(nullptr, name, 1, &params, nullptr, none, none, false, probe->fError, VUUID()));
    probe->fResult = result ? result->GetReal() : -1;
}

TEST_F(MethodBridge, CallFromLanguageProcessRunsInPlaceEvenWithRunner)
{
    // A runner exists first.
    VError error = VE_UNKNOWN_ERROR;
    // The result is of no interest; this call is made to have a runner in place. Without one,
    // running in the caller would not show that the bridge prefers it to an existing runner.
    FromPlainThread([&] { delete CallProject("Sum", nullptr, error); });
    ASSERT_NE(CB8ZMethodExecutor::GetRunnerProcess(), CB8ZMethodExecutor::kNoRunner);
    gRuns.clear();

    auto probe = AdoptRef(new InPlaceProbe);
    probe->fBridge = fBridge.get();
    ASSERT_TRUE(New8ZTask(&CallInPlace, 0, VString("caller"), 4, nullptr, probe.Get(), nullptr));
    ASSERT_TRUE(Drive([&] { return probe->fError != VE_UNKNOWN_ERROR; }));
    EXPECT_EQ(probe->fError, VE_OK);
    EXPECT_DOUBLE_EQ(probe->fResult, 4);
    ASSERT_EQ(gRuns.size(), 1u);
    // The method saw the very process that made the call. Had the call been queued, the number
    // would be that of the runner.
    EXPECT_EQ(gRuns[0].fProcess, probe->fCaller);
}

TEST_F(MethodBridge, RefusedCallsReportBridgeErrorsWithoutRunningTheMethod)
{
    TestRules rules;
    VReal one(1);
    std::vector<VValueSingle*> withNull{&one, nullptr};
    // Each row breaks one condition and is otherwise fit to run. In the fourth the name and
    // password are right, but no rules are installed to confirm them.
    struct Case {
        const char* fMethod;
        const std::vector<VValueSingle*>* fParams;
        const char* fUser;
        const char* fPassword;
        bool fWithRules;
        VError fError;
    } cases[] = {
        {"Missing", nullptr, "", "", false, kBridgeErr_MethodNotFound},
        {"Private", nullptr, "", "", false, kBridgeErr_NotCallableFromSQL},
        {"Sum", &withNull, "", "", false, kBridgeErr_MissingValue},
        {"Sum", nullptr, "sql", "secret", false, kBridgeErr_LoginRefused},   // no rules: nobody
        {"Sum", nullptr, "sql", "wrong", true, kBridgeErr_LoginRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fMethod);
        SetB8ZLoginRules(c.fWithRules ? &rules : nullptr);
        gRuns.clear();
        // Starts as VE_OK, so the expected code has to come from the bridge and cannot be left
        // over from the row before.
        VError error = VE_OK;
        std::unique_ptr<VValueSingle> result;
        FromPlainThread([&] { result.reset(CallProject(c.fMethod, c.fParams, error, c.fUser, c.fPassword)); });
        EXPECT_EQ(error, c.fError);
        EXPECT_FALSE(result);
        EXPECT_TRUE(gRuns.empty());
    }
    // The rules are a local object. They are taken out before it is destroyed, because TearDown
    // still runs processes before it restores the previous rules.
    SetB8ZLoginRules(nullptr);

    // A method that runs and fails.
    VError error = VE_OK;
    FromPlainThread([&] { delete CallProject("Fails", nullptr, error); });
    EXPECT_EQ(error, kBridgeErr_MethodFailed);
    EXPECT_EQ(gRuns.size(), 1u);
}

TEST_F(MethodBridge, LoginHappensOnlyForNamedUserAndIsUndone)
{
    TestRules rules;
    SetB8ZLoginRules(&rules);
    VError error = VE_UNKNOWN_ERROR;
    // Rules are installed but no user is named, so the count of logins stays at 0. The second call
    // names "sql" and must give exactly one login and one logout.
    FromPlainThread([&] { delete CallProject("ActionOnly", nullptr, error); });
    EXPECT_EQ(error, VE_OK);
    EXPECT_EQ(gLogins.load(), 0);
    FromPlainThread([&] { delete CallProject("Sum", nullptr, error, "sql", "secret"); });
    EXPECT_EQ(error, VE_OK);
    EXPECT_EQ(gLogins.load(), 1);
    EXPECT_EQ(gLogouts.load(), 1);
    SetB8ZLoginRules(nullptr);
}

TEST_F(MethodBridge, DatabaseMethodsOutsideProcessesAndAuthenticationMethod)
{
    VString none;
    VError error = VE_OK;
    int32_t user = -5;
    // Undefined: 1101 at once, no process started.
    int32_t before = GetGreatest8ZTaskID();
    // Called straight from the main task, without Drive: number 9 is in no catalogue, so the call
    // returns without waiting for a process. An unchanged greatest process ID shows that none was
    // created.
    EXPECT_EQ(fBridge->Execute8ZDBMethod(nullptr, nullptr, 9, 1, nullptr, none, none, false, error, &user, VUUID()),
              nullptr);
    EXPECT_EQ(error, kBridgeErr_MethodNotFound);
    EXPECT_EQ(GetGreatest8ZTaskID(), before);
    // Defined, but no engine context and no language process.
    FromPlainThread([&] {
        // Number 3 leads to "Sum", which is able to run, so the error comes from the missing
        // context and process and not from the method.
        delete fBridge->Execute8ZDBMethod(nullptr, nullptr, 3, 1, nullptr, none, none, false, error, &user, VUUID());
    });
    EXPECT_EQ(error, kBridgeErr_NoLanguageProcess);
    EXPECT_TRUE(gRuns.empty());
}

// Adds a real engine base and a context to the fixture, since the cooperative process of the
// bridge belongs to a context. The files live in a new temporary directory for each test.
class CooperativeBridge : public MethodBridge {
protected:
    void SetUp() override
    {
        MethodBridge::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "ovak-bridge-XXXXXX").string();
        // mkdtemp replaces the X characters in place and creates the directory, so it needs the
        // writable buffer of the string and not c_str().
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
        VError err = VE_OK;
        fBase = AdoptRef(CDB8ZManager::Get()->CreateBase(VString((fDir + "/s.8zb").c_str()), nullptr, err));
        ASSERT_TRUE(fBase);
        ASSERT_EQ(fBase->CreateDataFile(VString((fDir + "/d.8zd").c_str())), VE_OK);
        fContext = AdoptRef(fBase->NewContext());
    }
    void TearDown() override
    {
        // The cooperative processes are stopped while the bridge still exists, as the base
        // TearDown destroys it first. Context and base are released after that, and before their
        // files are deleted.
        fBridge->StopCooperativeExecutorTasks();
        MethodBridge::TearDown();
        fContext = nullptr;
        fBase = nullptr;
        std::string command = "rm -rf '" + fDir + "'";
        (void)std::system(command.c_str());
    }
    VValueSingle* CallDB(int16_t inMethod, VError& outError, int32_t* outUser, const char* inUser = "",
                         const char* inPassword = "")
    {
        VString user(inUser), password(inPassword);
        return fBridge->Execute8ZDBMethod(nullptr, fContext.Get(), inMethod, 7, nullptr, user, password, false,
                                          outError, outUser, VUUID());
    }
    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZBaseContext> fContext;
};

TEST_F(CooperativeBridge, ActionsOfOneContextShareOneProcessUntilStopped)
{
    VError error = VE_UNKNOWN_ERROR;
    int32_t user = -1;
    FromPlainThread([&] { delete CallDB(3, error, &user); });
    FromPlainThread([&] { delete CallDB(3, error, &user); });
    EXPECT_EQ(error, VE_OK);
    EXPECT_EQ(user, 0);   // no login token
    ASSERT_EQ(gRuns.size(), 2u);
    EXPECT_EQ(gRuns[0].fProcessName, "Component Bridge Cooperative Executor");
    // Unique IDs are compared and not process numbers: a second process that got the first one's
    // number again would look like the same one.
    EXPECT_EQ(gRuns[0].fUnique, gRuns[1].fUnique);
    EXPECT_EQ(fBridge->GetCooperativeExecutor()->CountProcesses(), 1u);

    fBridge->StopCooperativeExecutorTask(fContext.Get());
    EXPECT_EQ(fBridge->GetCooperativeExecutor()->CountProcesses(), 0u);
    // Stopping takes effect in the executor's count at once, but the process itself needs
    // scheduler turns to end. It counts as gone when its number finds nothing or finds a process
    // no longer alive.
    ASSERT_TRUE(Drive([&] {
        VRefPtr<V8ZTaskConcrete> old = AdoptRef(Get8ZTask(gRuns[0].fProcess));
        return !old || !old->IsAlive();
    }));
    FromPlainThread([&] { delete CallDB(3, error, &user); });
    ASSERT_EQ(gRuns.size(), 3u);
    EXPECT_NE(gRuns[2].fUnique, gRuns[0].fUnique);
}

TEST_F(CooperativeBridge, SQLAuthenticationMethodMustAcceptAndGivesUserNumber)
{
    TestRules rules;
    SetB8ZLoginRules(&rules);
    VError error = VE_UNKNOWN_ERROR;
    int32_t user = -1;
    FromPlainThread([&] { delete CallDB(12, error, &user, "sql", "secret"); });
    EXPECT_EQ(error, VE_OK);
    EXPECT_EQ(user, 7);
    // The method returns true in both calls; what changes is the runner's IsLoginAccepted(). So $0
    // alone does not let the user in. "OnSQLAuth" has neither publication flag set, which does not
    // keep it from running as a database method.
    gLoginAccepted = false;
    FromPlainThread([&] { delete CallDB(12, error, &user, "sql", "secret"); });
    EXPECT_EQ(error, kBridgeErr_SQLAuthenticationRefused);
    SetB8ZLoginRules(nullptr);
}

TEST_F(CooperativeBridge, NullActionOrContext)
{
    DBMethodAction action(nullptr);
    // A null action is nothing to do and gives VE_OK even with a good context, whereas an action
    // without a context is an error. Neither call needs the scheduler.
    EXPECT_EQ(fBridge->ExecuteCooperatively(nullptr, fContext.Get()), VE_OK);
    EXPECT_EQ(fBridge->ExecuteCooperatively(&action, nullptr), kBridgeErr_MissingValue);
}

TEST_F(MethodBridge, AuthenticateFollowsLoginRulesAndRefusesWithoutThem)
{
    VString user("sql"), password("secret"), wrong("nope");
    int32_t number = -1;
    VError error = VE_OK;
    FromPlainThread([&] { error = fBridge->Authenticate(user, password, false, &number); });
    EXPECT_EQ(error, kBridgeErr_LoginRefused);   // nothing configured
    // A refusal leaves the number untouched; it becomes 7 when the rules accept the password.
    EXPECT_EQ(number, -1);
    TestRules rules;
    SetB8ZLoginRules(&rules);
    FromPlainThread([&] { error = fBridge->Authenticate(user, wrong, false, &number); });
    EXPECT_EQ(error, kBridgeErr_LoginRefused);
    FromPlainThread([&] { error = fBridge->Authenticate(user, password, false, &number); });
    EXPECT_EQ(error, VE_OK);
    EXPECT_EQ(number, 7);
    SetB8ZLoginRules(nullptr);
}

TEST_F(MethodBridge, UnsupportedAndUnknownTables)
{
    EXPECT_EQ(fBridge->BroadcastSQLServerStatus(true), kBridgeErr_Unsupported);
    EXPECT_EQ(fBridge->EnableTriggers(VString("Nowhere"), false), kBridgeErr_NoTable);
    EXPECT_FALSE(fBridge->AreTriggersEnabled(VString("Nowhere")));
}

// A web process of a test web server: it serves posted calls until told
// to stop.
std::atomic<bool> gWebStop{false};
// Runs the calls posted to this process between short sleeps. IsDying() is tested as well as the
// flag, so that killing the processes also ends the loop when a test stops early.
void WebProcessBody(V8ZTaskConcrete* inProcess, IRefCountable*)
{
    VTask* task = inProcess->GetTask();
    while (!gWebStop.load() && !task->IsDying()) {
        (void)VTask::ExecuteMessages();
        VTask::Sleep(5);
    }
}

// Hands out the process started by the test under its number. The lookup returns a counted
// reference, which ReleaseWebProcess gives back.
class OneProcessWeb : public VB8ZWebServices {
public:
    V8ZTaskConcrete* RetainWebProcess(const VString&, const VUUID&) override { return Get8ZTask(fNumber); }
    void ReleaseWebProcess(V8ZTaskConcrete* inProcess) override { inProcess->Release(); }
    int32_t GetRESTAccessGroup() const override { return 0; }
    int32_t fNumber = 0;
};

TEST_F(MethodBridge, RestLoginFromEngineThreadIsDecidedInTheWebProcess)
{
    gMethods["OnREST"] = {false, false, [](const std::vector<VValueSingle*>& inParams) {
                              VString user;
                              inParams.at(0)->GetString(user);
                              return new VBoolean(user.ToStdString() == "ann");
                          }};
    gDatabaseMethods[16] = "OnREST";
    gWebStop = false;
    OneProcessWeb web;
    ASSERT_TRUE(New8ZTask(&WebProcessBody, 0, VString("Web"), 4, nullptr, nullptr, &web.fNumber));
    VB8ZWebServices* previous = SetB8ZWebServices(&web);
    VComponentBridgeDB8Z bridge(nullptr, nullptr);
    VUUID session;
    session.Regenerate();
    // Both start as the opposite of what is expected, so a call that never assigns its answer
    // makes the test fail.
    bool ann = false, bob = true;
    FromPlainThread([&] {
        ann = bridge.AcceptRestConnection(VString("ann"), VString("x"), session, VString("::1"), false, nullptr);
        bob = bridge.AcceptRestConnection(VString("bob"), VString("x"), session, VString("::1"), false, nullptr);
    });
    gWebStop = true;
    SetB8ZWebServices(previous);
    EXPECT_TRUE(ann);
    EXPECT_FALSE(bob);
    ASSERT_EQ(gRuns.size(), 2u);
    EXPECT_EQ(gRuns[0].fProcessName, "Web");
    // The login was asked for on a plain thread, yet the method ran under the number of the web
    // process: the decision was posted there and its answer waited for.
    EXPECT_EQ(gRuns[1].fProcess, web.fNumber);
}

}  // namespace
