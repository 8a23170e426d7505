// Processes and workers started from method lines: a method runs in a new
// process with its parameters (copied, never shared) and the caller waits
// for an interprocess variable; "*" finds the process of that name instead;
// workers run posted calls in order until killed; pausing and resuming an
// interpreted process; names found by pattern; the activity object; the
// call stack, the running method's name and the last errors; calls handed
// to the forms of windows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/VProcessServerRequests.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "database/V8ZDatabase.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "platform/gui/VWindowServer.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/run/V8ZTaskLanguageBridge.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "interpreter/processes/V8ZWorker.h"
#include "language/tokens/V8ZTokens.h"
#include "platform/core/VJSONValue.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "tests/interpreter/support/ProcessTurns.h"

using interp_test::Harness;
using interp_test::WaitUntil;
using namespace ovak;

namespace {

// The call is made while static variables are initialised, so the environment is registered before
// the first test runs. GoogleTest owns the object; the pointer is kept merely to have something to
// initialise.
const auto* sLaunchEnv = ::testing::AddGlobalTestEnvironment(new interp_test::ProcessesEnvironment);

// Lets the processes run until none is active or the time in milliseconds has passed, and answers
// whether they have all ended. The tests call it at their end so that no process, and no process
// number, is carried over into the next one.
bool pl_RunUntilIdle(int inMs = 10000) { return interp_test::RunUntilIdle(inMs); }

}  // namespace

// The method sets <>vDone last. Once the caller has seen it, the sum, the name and the number are
// complete, as the interprocess variables are shared by both processes.
TEST(ProcessLaunch, AMethodRunsInANewProcessWithItsParameters)
{
    Harness h;
    h.AddMethod("setter", "<>vSum:=$1+$2\n<>vName:=Current process name\n<>vNumber:=Current process number\n"
                          "<>vDone:=True");
    ASSERT_EQ(h.Run("<>vDone:=False\nvP:=Start new process(\"setter\";0;\"the setter\";40;2)\n" +
                    WaitUntil("<>vDone")),
              0);
    EXPECT_TRUE(h.Bool("<>vDone"));
    EXPECT_GT(h.Real("vP"), 0);
    EXPECT_EQ(h.Real("<>vSum"), 42);
    EXPECT_EQ(h.Text("<>vName"), "the setter");
    EXPECT_EQ(h.Real("<>vNumber"), h.Real("vP"));
    // Ending takes place after <>vDone is set, so the state is asked for only when the process is
    // really gone.
    ASSERT_TRUE(pl_RunUntilIdle());
    ASSERT_EQ(h.Run("vState:=Process state(vP)"), 0);
    EXPECT_EQ(h.Real("vState"), -1) << "an ended process inside the numbers in use";

    // A stack size of 1 is raised to the smallest one; a process without a
    // name is accepted; an object parameter is a copy in the new process.
    h.AddMethod("changer", "$1.value:=2\n<>vSeen:=$1.value\n<>vDone:=True");
    ASSERT_TRUE(h.SetJSON("vObject", "{\"value\":1}"));
    ASSERT_EQ(h.Run("<>vDone:=False\nvP:=Start new process(\"changer\";1;\"\";vObject)\n" + WaitUntil("<>vDone") +
                    "vMine:=vObject.value"),
              0);
    EXPECT_GT(h.Real("vP"), 0);
    EXPECT_EQ(h.Real("<>vSeen"), 2);
    // The process set the value to 2 in its own copy, as <>vSeen shows, and the original still
    // holds 1.
    EXPECT_EQ(h.Real("vMine"), 1) << "the caller's object is not shared with the new process";
    ASSERT_TRUE(pl_RunUntilIdle());
}

// The keeper loops with a short delay until <>vStop, which keeps it alive and leaves turns to the
// others. While it lives, it is looked up by name in several ways, hidden and shown; then it is
// released, and unknown method names are tried with no process left.
TEST(ProcessLaunch, StarFindsTheProcessOfThatNameAndUnknownMethodsFail)
{
    Harness h;
    h.AddMethod("keeper", "<>vKeeping:=True\nRepeat\nDelay process(Current process number;1)\nUntil (<>vStop)");
    h.AddMethod("other", "<>vOther:=<>vOther+1");
    ASSERT_EQ(h.Run("<>vStop:=False\n<>vKeeping:=False\n<>vOther:=0\n"
                    "vKeeper:=Start new process(\"keeper\";0;\"Keeper of things\")\n" +
                    WaitUntil("<>vKeeping") +
                    "vAgain:=Start new process(\"other\";0;\"Keeper of things\";*)\n"
                    "vFound:=Find process by name(\"keeper@\")\nvAccents:=Find process by name(\"KÉEPER OF THINGS\")\n"
                    "vNone:=Find process by name(\"@nobody@\")\nvActivity:=Get activity\nvNull:=Get activity(2)"),
              0);
    EXPECT_GT(h.Real("vKeeper"), 0);
    EXPECT_EQ(h.Real("vAgain"), h.Real("vKeeper")) << "the existing process is answered";
    EXPECT_EQ(h.Real("vFound"), h.Real("vKeeper")) << "\"@\" matches any run of characters";
    EXPECT_EQ(h.Real("vAccents"), h.Real("vKeeper")) << "case and accents do not count";
    EXPECT_EQ(h.Real("vNone"), 0);

    ASSERT_EQ(h.Kind("vActivity"), CV_Object);
    // The first entry of the activity is the main one, and the keeper comes after it, hence at
    // least 2 entries.
    ASSERT_EQ(h.Run("vFirst:=vActivity.processes[0].name\nvCount:=vActivity.processes.length\n"
                    "vNullText:=Json stringify(vNull)"),
              0);
    EXPECT_EQ(h.Text("vFirst"), "Main");
    EXPECT_GE(h.Real("vCount"), 2);
    // An option other than 0 or 1 gives a null object, not an empty one.
    EXPECT_EQ(h.Kind("vNull"), CV_Object);
    EXPECT_NE(h.Text("vNullText"), "{}");

    // Hiding a process's windows clears its visible mode; the first process
    // is never hidden.
    ASSERT_EQ(h.Real("vKeeper"), 1);
    // The modes start at -1, a value none of the checks accepts, so a read that leaves its output
    // alone cannot pass. Both processes are told to hide: the first must still answer 1, while the
    // second answers 0 and then 1 again once shown.
    ASSERT_EQ(h.Run("vSecond:=Start new process(\"keeper\";0;\"second keeper\")\nvFirstMode:=-1\nvHidden:=-1\n"
                    "vShown:=-1\nHide process windows(vKeeper)\nHide process windows(vSecond)\n"
                    "Get process information(vKeeper;vN;vS;vT;vFirstMode)\n"
                    "Get process information(vSecond;vN;vS;vT;vHidden)\nShow process windows(vSecond)\n"
                    "Get process information(vSecond;vN;vS;vT;vShown)\nvFront:=Frontmost process"),
              0);
    EXPECT_EQ(h.Real("vFirstMode"), 1);
    EXPECT_EQ(h.Real("vHidden"), 0);
    EXPECT_EQ(h.Real("vShown"), 1);
    EXPECT_EQ(h.Real("vFront"), 0) << "no window, no process";

    // Both keepers watch the same <>vStop, but the line waits for the first one only. RunUntilIdle
    // below covers the second.
    ASSERT_EQ(h.Run("<>vStop:=True\n" + WaitUntil("Process state(vKeeper)<0") + "vOthers:=<>vOther"), 0);
    EXPECT_EQ(h.Real("vOthers"), 0) << "the method given with \"*\" never ran";
    ASSERT_TRUE(pl_RunUntilIdle());

    EXPECT_EQ(h.Run("vP:=Start new process(\"no such method\";0;\"x\")"), 21);
    EXPECT_EQ(h.Real("vP"), 0);
    // The refused start must leave nothing behind; a process made before the method was looked up
    // would still be active here.
    EXPECT_FALSE(HasActive8ZTasks());
}

// Each call appends its parameter to <>vOrder, so the text shows both how many calls ran and in
// which order. The worker stays alive between calls, which lets later lines reach it by name or by
// number.
TEST(ProcessLaunch, WorkersRunPostedCallsInOrderUntilKilled)
{
    Harness h;
    h.AddMethod("append", "<>vOrder:=<>vOrder+Value to text($1)\n<>vWorker:=Current process name");
    ASSERT_EQ(h.Run("<>vOrder:=\"\"\nCall worker(\"adder\";\"append\";1)\nCall worker(\"adder\";\"append\";2)\n"
                    "Call worker(\"adder\";\"\";3)\n" +
                    WaitUntil("Length of a text(<>vOrder)=3") +
                    "vWorker:=Find process by name(\"adder\")\n"
                    "Get process information(vWorker;vName;vState;vTime;vMode;vID;vType)"),
              0);
    EXPECT_EQ(h.Text("<>vOrder"), "123") << "an empty method name calls the worker's first method";
    EXPECT_EQ(h.Text("<>vWorker"), "adder");
    EXPECT_GT(h.Real("vWorker"), 0);
    // The type reported for a worker; an ordinary process started by New8ZTask in the process
    // command tests is given the type 4.
    EXPECT_EQ(h.Real("vType"), 5);

    // A call by process number reaches the same worker.
    ASSERT_EQ(h.Run("Call worker(vWorker;\"append\";4)\n" + WaitUntil("Length of a text(<>vOrder)=4")), 0);
    EXPECT_EQ(h.Text("<>vOrder"), "1234");

    // An empty method on a worker that does not exist makes nothing; an
    // unknown method is refused.
    ASSERT_EQ(h.Run("Call worker(\"nobody\";\"\")\nvNobody:=Find process by name(\"nobody\")"), 0);
    EXPECT_EQ(h.Real("vNobody"), 0);
    EXPECT_EQ(h.Run("Call worker(\"adder\";\"no such method\")"), 21);

    // Killing is a request: the worker ends in its own time. The line therefore waits for a
    // negative state before it looks the name up.
    ASSERT_EQ(h.Run("Kill worker(\"adder\")\n" + WaitUntil("Process state(vWorker)<0") +
                    "vAfter:=Find process by name(\"adder\")"),
              0);
    EXPECT_EQ(h.Real("vAfter"), 0);
    ASSERT_TRUE(pl_RunUntilIdle());
}

// The delay of 3 after the pause lets a turn already under way finish before vPaused is taken. The
// next delay of 10 would be enough for several more counts, so equal values mean that the process
// stood still.
TEST(ProcessLaunch, AnInterpretedProcessIsPausedAndResumed)
{
    Harness h;
    h.AddMethod("counter", "Repeat\n<>vCount:=<>vCount+1\nDelay process(Current process number;1)\nUntil (<>vStop)");
    ASSERT_EQ(h.Run("<>vStop:=False\n<>vCount:=0\nvP:=Start new process(\"counter\";0;\"counter\")\n" +
                    WaitUntil("<>vCount>2") + "Pause process(vP)\nDelay process(Current process number;3)\n"
                                              "vPaused:=<>vCount\nDelay process(Current process number;10)\n"
                                              "vStill:=<>vCount\nResume process(vP)\n" +
                    WaitUntil("<>vCount>(vStill+2)") + "<>vStop:=True\n" + WaitUntil("Process state(vP)<0")),
              0);
    EXPECT_EQ(h.Real("vStill"), h.Real("vPaused")) << "a paused process takes no turns";
    // Counting beyond vStill + 2 takes several turns after the resume, not just one that was left
    // over.
    EXPECT_GT(h.Real("<>vCount"), h.Real("vStill") + 2) << "a resumed process goes on";
    ASSERT_TRUE(pl_RunUntilIdle());
}

TEST(ProcessLaunch, CallStackMethodNameAndLastErrors)
{
    Harness h;
    h.AddMethod("inner", "vName:=Get current method name\n\nvStack:=Get call stack");
    h.AddMethod("outer", "vOuterName:=Get current method name\ninner");
    ASSERT_EQ(h.Run("vTop:=Get current method name\nouter\n"
                    "vCount:=vStack.length\nvFirst:=vStack[0].name\nvLine:=vStack[0].line\n"
                    "vSecond:=vStack[1].name\nvSecondLine:=vStack[1].line\nvThird:=vStack[2].name\n"
                    "vType:=vStack[0].type"),
              0);
    EXPECT_EQ(h.Text("vTop"), "main");
    EXPECT_EQ(h.Text("vOuterName"), "outer");
    EXPECT_EQ(h.Text("vName"), "inner");
    EXPECT_EQ(h.Real("vCount"), 3) << "inner, outer and the running text, newest first";
    EXPECT_EQ(h.Text("vFirst"), "inner");
    EXPECT_EQ(h.Real("vLine"), 3);
    EXPECT_EQ(h.Text("vSecond"), "outer");
    EXPECT_EQ(h.Real("vSecondLine"), 2);
    EXPECT_EQ(h.Text("vThird"), "main");
    EXPECT_EQ(h.Text("vType"), "projectMethod");

    // Each frame names the host database, without its structure extension.
    struct NamedDatabase : ovak::V8ZDatabase {
        void GetName(ovak::VString& outName, bool inWithoutExtension) const override
        {
            outName = ovak::VString(inWithoutExtension ? "Invoicing" : "Invoicing.8ZB");
        }
    };
    NamedDatabase* host = new NamedDatabase;
    ovak::db_SetHostDatabase(host);
    // The error is kept and asserted only after the host has been unset and released. An assertion
    // placed here would leave the function with the host still installed.
    const int runError = h.Run("outer\nvDatabase:=vStack[0].database\nvLastDatabase:=vStack[2].database");
    ovak::db_SetHostDatabase(nullptr);
    host->Release();
    ASSERT_EQ(runError, 0);
    EXPECT_EQ(h.Text("vDatabase"), "Invoicing");
    EXPECT_EQ(h.Text("vLastDatabase"), "Invoicing");

    // An error handler has to hand on what it learns: its arrays are its own, so the count and the
    // first entry are copied to interprocess variables for the checks.
    h.AddMethod("catcher", "Declare longint array(aCodes;0)\nDeclare text array(aComps;0)\nDeclare text array(aTexts;0)\n"
                           "Get last error(aCodes;aComps;aTexts)\n<>vCodes:=Array length(aCodes)\n"
                           "<>vCode:=aCodes{1}\n<>vComp:=aComps{1}");
    // Asking for the array length of a number raises error 52. Run still returns 0 because the
    // installed method has handled it, and the last line removes that method again.
    ASSERT_EQ(h.Run("vX:=5\nOn error call(\"catcher\")\nvN:=Array length(vX)\nOn error call(\"\")"), 0);
    EXPECT_EQ(h.Real("<>vCodes"), 1);
    EXPECT_EQ(h.Real("<>vCode"), 52);
    EXPECT_EQ(h.Text("<>vComp"), "8ZRT");
}

// The holder publishes <>vReady after setting vHeld and copies vHeld to <>vBack only once
// released. The value goes out as 7, comes back as 7 + 1, and <>vStop is set after the write, so
// the holder must read 8.
TEST(ProcessLaunch, ProcessVariablesOfALaunchedProcessAreReadAndWritten)
{
    Harness h;
    h.AddMethod("waiter", "Repeat\nDelay process(Current process number;1)\nUntil (<>vStop)");
    h.AddMethod("holder", "vHeld:=7\n<>vReady:=True\nRepeat\nDelay process(Current process number;1)\nUntil (<>vStop)\n"
                          "<>vBack:=vHeld");
    // Number 1 stands for the code run outside processes, so the holder takes number 2.
    ASSERT_EQ(h.Run("<>vStop:=False\n<>vReady:=False\nvW:=Start new process(\"waiter\";0;\"waiter\")\n"
                    "vH:=Start new process(\"holder\";0;\"holder\")\n" +
                    WaitUntil("<>vReady") +
                    "Read process variables(vH;vHeld;vGot)\nWrite process variables(vH;vHeld;vGot+1)\n"
                    "<>vStop:=True\n" + WaitUntil("Process state(vH)<0")),
              0);
    // The waiter exists only to occupy number 1; the reads and writes below mean nothing if the
    // holder did not get number 2.
    EXPECT_EQ(h.Real("vW"), 1);
    EXPECT_EQ(h.Real("vH"), 2);
    EXPECT_EQ(h.Real("vGot"), 7);
    EXPECT_EQ(h.Real("<>vBack"), 8) << "the holder sees the value written from outside";
    ASSERT_TRUE(pl_RunUntilIdle());
}

// A database with a name (a host, or a component beside it).
struct NamedFakeDatabase : ovak::V8ZDatabase {
    explicit NamedFakeDatabase(const char* inName) : fName(inName) {}
    // Adds the extension only when it is wanted: "Parts" becomes "Parts.8ZB" or stays "Parts".
    void GetName(ovak::VString& outName, bool inWithoutExtension) const override
    {
        outName = ovak::VString((fName + (inWithoutExtension ? "" : ".8ZB")).c_str());
    }
    std::string fName;
};

// A frame that runs described code (a database method, a trigger, a form
// method) takes its type, its label and its database from the descriptor;
// code of a component names the component.
TEST(ProcessLaunch, CallStackFramesOfDescribedCode)
{
    Harness h;
    NamedFakeDatabase* host = new NamedFakeDatabase("Invoicing");
    NamedFakeDatabase* component = new NamedFakeDatabase("Parts");
    ovak::db_SetHostDatabase(host);
    struct Case {
        const char* fName;
        VCodeDescriptor* fDescriptor;
        const char* fType;
        const char* fDatabase;
    };
    const Case cases[] = {
        {"database method of a component", new VDatabaseMethodDesc(component, 1), "databaseMethod", "Parts"},
        {"trigger", new VTriggerMethodDesc(nullptr), "triggerMethod", "Invoicing"},
        {"project form method", new VFormMethodDesc(host, nullptr, 0, 5, VString("Entry")), "formMethod",
         "Invoicing"},
    };
    h.AddMethod("described", "vStack:=Get call stack");
    // The argument false takes over the reference that RetainMethod returns instead of adding
    // another one, so leaving the scope gives it back.
    VRefPtr<V8ZTokens> tokens(h.Root().RetainMethod(VString("described")), false);
    ASSERT_TRUE(tokens);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        // Takes over the reference from new in the table; each descriptor is freed at the end of
        // its round.
        VRefPtr<VCodeDescriptor> descriptor(c.fDescriptor, false);
        // The result cell has to have a valid kind before the call, and it is disposed of
        // afterwards whatever the method left in it.
        champvar_template<256> result;
        result.fKind = CV_Undefined;
        ASSERT_EQ(h.Context().ExecuteTokens(tokens.Get(), VString("described"), 0, &result, descriptor.Get()), 0);
        DisposeCV(&result);
        ASSERT_EQ(h.Run("vType:=vStack[0].type\nvName:=vStack[0].name\nvDatabase:=vStack[0].database\n"
                        "vCount:=vStack.length"),
                  0);
        VString label;
        // The expected name is asked of the descriptor itself, so the test ties the frame to the
        // label without fixing its wording.
        descriptor->GetLabelString(label, false);
        EXPECT_EQ(h.Text("vType"), c.fType);
        EXPECT_EQ(h.Text("vName"), label.ToStdString());
        EXPECT_EQ(h.Text("vDatabase"), c.fDatabase);
        // The tokens are run directly on the context and not from a text given to Run, so there is
        // no "main" frame beneath them. The method left vStack in the context, where the next Run
        // reads it.
        EXPECT_EQ(h.Real("vCount"), 1);
    }
    // The host is unset before its reference is dropped. By now the loop has released the
    // descriptors, which were built on both databases.
    ovak::db_SetHostDatabase(nullptr);
    host->Release();
    component->Release();
}

// Many launched processes come and go: each ends with its context and its
// thread, and their numbers are used again.
// A host database whose catalogue forbids the method "secret" to the user.
class RightsDatabase : public ovak::V8ZDatabase {
public:
    class Entry : public VMethodInfo {
    public:
        explicit Entry(bool inAllowed, int32_t inGroup = 0) : fAllowed(inAllowed), fGroup(inGroup) {}
        void GetName(VString& outName) const override { outName = VString("secret"); }
        bool IsVisible(bool) const override { return true; }
        bool Is8ZActionAllowed() const override { return false; }
        // The token plays no part here. For "keepers only" the answer is yes for everybody, so a
        // refusal must come from the group that GetCodePass names.
        bool IsAllowed(VSecurityToken*) const override { return fAllowed; }
        int32_t GetCodePass() const override { return fGroup; }

    private:
        bool fAllowed;
        int32_t fGroup;
    };
    // Makes a new entry for each request, and the caller owns the reference. Null means that the
    // catalogue does not know the method, which is different from an entry that refuses it.
    VMethodInfo* RetainRunnableMethodInfo(const VString& inName) const override
    {
        if (inName == VString("secret"))
            return new Entry(false);
        if (inName == VString("open"))
            return new Entry(true);
        if (inName == VString("keepers only"))
            return new Entry(true, kKeepers);
        return nullptr;
    }
    // The access group of "keepers only". The test adds a group to its security manager under this
    // same number; otherwise the entry would point to a group without members.
    static constexpr int32_t kKeepers = 15001;
};

// Tries the three ways of handing a method to other code: a new process, a worker and a form. Each
// must be refused with the same error at the calling line, before the method, a worker or a window
// is involved.
TEST(ProcessLaunch, AMethodTheUserMayNotRunIsRefused)
{
    ASSERT_TRUE(pl_RunUntilIdle());
    Harness h;
    h.AddMethod("secret", "<>vSecretRan:=True");
    h.AddMethod("open", "<>vOpenRan:=True");
    RightsDatabase* host = new RightsDatabase;
    ovak::db_SetHostDatabase(host);
    struct Case {
        const char* fName;
        const char* fLine;
    };
    const Case cases[] = {
        {"start new process", "vP:=Start new process(\"secret\";0;\"secret\")"},
        {"call worker", "Call worker(\"secret keeper\";\"secret\")"},
        {"call form", "Call form(1;\"secret\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        // The marker is reset ahead of the refused line, and its final value is checked at the end
        // of the test, when any process that had been started would have run.
        EXPECT_EQ(h.Run(std::string("<>vSecretRan:=False\n") + c.fLine), -9991);
    }
    ASSERT_EQ(h.Run("vFound:=Find process by name(\"secret keeper\")"), 0);
    EXPECT_EQ(h.Real("vFound"), 0) << "no worker was made for a refused call";
    // Methods the catalogue allows, or does not list, run as before.
    const int openError = h.Run("<>vOpenRan:=False\nvQ:=Start new process(\"open\";0;\"open\")\n" +
                                WaitUntil("<>vOpenRan"));
    // openError is asserted only after the host is gone, so a failed start cannot leave the local
    // database installed for the next test.
    ovak::db_SetHostDatabase(nullptr);
    host->Release();
    ASSERT_EQ(openError, 0);
    EXPECT_TRUE(h.Bool("<>vOpenRan"));
    EXPECT_FALSE(h.Bool("<>vSecretRan"));
    ASSERT_TRUE(pl_RunUntilIdle());
}

// A method with an access group runs only for its members: asked with a
// token, or from a process that carries the login token of its user.
TEST(ProcessLaunch, AMethodOfAnAccessGroupRunsOnlyForItsMembers)
{
    ASSERT_TRUE(pl_RunUntilIdle());
    Harness h;
    h.AddMethod("keepers only", "<>vGroupRan:=True");
    // The asker catches the refusal with "quiet", which copies the first error code to <>vRefused.
    // Without a handler the error would not reach the variables that the test looks at.
    h.AddMethod("asker", "<>vAsking:=True\nRepeat\nDelay process(Current process number;1)\nUntil (<>vGo)\n"
                         "On error call(\"quiet\")\nvQ:=Start new process(\"keepers only\";0;\"kept\")\n"
                         "<>vAsked:=True");
    h.AddMethod("quiet", "Declare longint array(aCodes;0)\nDeclare text array(aComps;0)\n"
                         "Declare text array(aTexts;0)\nGet last error(aCodes;aComps;aTexts)\n<>vRefused:=aCodes{1}");
    RightsDatabase* host = new RightsDatabase;
    ovak::db_SetHostDatabase(host);
    VRefPtr<VSecurityManager> security(new VSecurityManager(true), false);
    ASSERT_TRUE(security->_AddUser(3, VString("keeper"), ovak::VString(), 0));
    ASSERT_TRUE(security->_AddUser(4, VString("visitor"), ovak::VString(), 0));
    ASSERT_TRUE(security->_AddGroup(RightsDatabase::kKeepers, VString("keepers"), {3}));
    SetSecurityManager(security.Get());
    VRefPtr<VSecurityToken> keeper(security->RetainToken(3), false);
    VRefPtr<VSecurityToken> visitor(security->RetainToken(4), false);
    {
        VRefPtr<VMethodInfo> method(RetainRootMethodInfo(&h.Root(), VString("keepers only")), false);
        ASSERT_TRUE(method);
        // The same question asked directly with tokens. RightsDatabase's own entry would allow
        // both users, so the refusal of the visitor shows that the group is taken into account.
        EXPECT_TRUE(method->IsAllowed(keeper.Get()));
        EXPECT_FALSE(method->IsAllowed(visitor.Get()));
    }
    struct Case {
        const char* fUser;
        VSecurityToken* fToken;
        bool fRuns;
    };
    const Case cases[] = {{"visitor", visitor.Get(), false}, {"keeper", keeper.Get(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fUser);
        // The flags are reset for each round because interprocess variables keep their values:
        // without that the second round could go on at once with the results of the first.
        ASSERT_EQ(h.Run("<>vAsking:=False\n<>vGo:=False\n<>vAsked:=False\n<>vGroupRan:=False\n<>vRefused:=0\n"
                        "vP:=Start new process(\"asker\";0;\"asker\")\n" +
                        WaitUntil("<>vAsking")),
                  0);
        {
            // The task's reference is dropped at the end of this block, before the process is let
            // go, so the test does not keep the task alive past its end.
            VRefPtr<V8ZTaskConcrete> asker = AdoptRef(Get8ZTask(int32_t(h.Real("vP"))));
            ASSERT_TRUE(asker);
            VSecurityManager::_SetLoginToken(asker.Get(), c.fToken);
        }
        // <>vAsked alone is not enough: a started process is there but need not have run yet. The
        // line also waits for one of the two outcomes, a refusal code or the mark set by the
        // method itself.
        ASSERT_EQ(h.Run("<>vGo:=True\n" + WaitUntil("<>vAsked & ((<>vRefused#0) | <>vGroupRan)")), 0);
        EXPECT_EQ(h.Bool("<>vGroupRan"), c.fRuns);
        EXPECT_EQ(h.Real("<>vRefused"), c.fRuns ? 0 : -9991);
        ASSERT_TRUE(pl_RunUntilIdle());
    }
    SetSecurityManager(nullptr);
    ovak::db_SetHostDatabase(nullptr);
    host->Release();
}

// Bring process to front: the process's window stack goes below its other
// windows; a hidden process is left where it is; the stack of an ended
// process is not the stack of the next process given its number.
TEST(ProcessLaunch, BringingAProcessToFrontUsesItsWindowStack)
{
    ASSERT_TRUE(pl_RunUntilIdle());
    VWindowServer& server = VWindowServer::Get();
    server.Reset();
    auto manager = std::make_unique<V8ZWindowManager>();
    V8ZWindowManager::SetApplicationManager(manager.get());
    Harness h;
    h.AddMethod("keeper", "<>vKeeping:=True\nRepeat\nDelay process(Current process number;1)\nUntil (<>vStop)");
    // Process 1 is never hidden: the windowed process is the second one.
    ASSERT_EQ(h.Run("<>vStop:=False\n<>vKeeping:=False\nvFirst:=Start new process(\"keeper\";0;\"first\")\n"
                    "vP:=Start new process(\"keeper\";0;\"windowed\")\n" +
                    WaitUntil("<>vKeeping")),
              0);
    const int32_t p = int32_t(h.Real("vP"));
    // Without this guard a wrong number would make the later checks misleading. The keepers are
    // released before FAIL leaves the test, or they would run on into the following ones.
    if (p <= 1) {
        (void)h.Run("<>vStop:=True");
        ASSERT_TRUE(pl_RunUntilIdle());
        FAIL() << "the second process got number " << p;
    }
    // Creates a window, registers it with the manager for the given process and shows it in front
    // of the others. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    auto open = [&](int32_t inProcess) {
        VWindow w = server.CreateWindow({100, 100, 300, 200}, VString("w"), 8, uint32_t(kWindowOpt_CanBecomeMain));
        VError error = VE_OK;
        EXPECT_NE(manager->AddState(error, w, inProcess, kWindowLevel_Document, VWindow()), nullptr);
        server.Show(w);
        return w;
    };
    VWindow base = open(p);
    VWindow top = open(p);
    VWindow freeBack = open(p);
    VWindow freeFront = open(p);
    VWindow stranger = open(0);
    {
        VRefPtr<VWindowStack> stack(RetainProcessWindowStack(p), false);
        ASSERT_TRUE(stack);
        // base and top form the process's stack; freeBack and freeFront belong to the process
        // without being on it.
        stack->SetBaseWindow(base, VString(), false, nullptr);
        stack->PushWindow(top, VString(), false, nullptr);
    }
    ASSERT_EQ(h.Run("Bring process to front(vP)"), 0);
    // The stranger was opened last and so was in front. It is now behind the four windows of the
    // process, whose free windows keep their order above top and base.
    EXPECT_EQ(server.GetWindows(), (std::vector<VWindow>{freeFront, freeBack, top, base, stranger}));

    // Hidden, the process stays behind the window brought forward since.
    mySelectWindow(stranger, false);
    ASSERT_EQ(h.Run("Hide process windows(vP)\nBring process to front(vP)"), 0);
    EXPECT_EQ(server.GetWindows().front(), stranger);
    ASSERT_EQ(h.Run("Show process windows(vP)"), 0);

    ASSERT_EQ(h.Run("<>vStop:=True\n" + WaitUntil("(Process state(vP)<0) & (Process state(vFirst)<0)")), 0);
    ASSERT_TRUE(pl_RunUntilIdle());
    // Get the stack by number and null comes back: the entry went away with the process, which
    // matters because the number is about to be used again.
    EXPECT_EQ(RetainProcessWindowStack(p), nullptr) << "an ended process has no stack";
    ASSERT_EQ(h.Run("<>vStop:=False\n<>vKeeping:=False\nvFirst:=Start new process(\"keeper\";0;\"first\")\n"
                    "vQ:=Start new process(\"keeper\";0;\"again\")\n" +
                    WaitUntil("<>vKeeping")),
              0);
    // The two starts are repeated in the same order after all processes have ended, so the second
    // one gets p again. The next check would prove nothing with another number.
    ASSERT_EQ(h.Real("vQ"), p) << "the number is given again";
    {
        VRefPtr<VWindowStack> stack(RetainProcessWindowStack(p), false);
        ASSERT_TRUE(stack);
        EXPECT_TRUE(stack->GetEntries().empty()) << "the new process starts with a stack of its own";
    }
    ASSERT_EQ(h.Run("<>vStop:=True\n" + WaitUntil("(Process state(vQ)<0) & (Process state(vFirst)<0)")), 0);
    ASSERT_TRUE(pl_RunUntilIdle());
    // The application lets go of the manager before it is destroyed, and the server drops the
    // windows last, so the next test starts without either.
    V8ZWindowManager::SetApplicationManager(nullptr);
    manager.reset();
    server.Reset();
}

// A stand-in for the forms shown in windows: records every call handed to
// a form and whether it came in the main task.
class FormCallRecorder : public IV8ZWindowContextServices {
public:
    struct Call {
        saisierec* fForm;
        bool fInMain;
        VRefPtr<V8ZWorkerMessage> fMessage;
    };
    void PostWorkerMessage(saisierec* inForm, V8ZWorkerMessage* inMessage) override
    {
        // Keeps a reference to the message, so the test can execute it later and look at the
        // values it carries.
        fCalls.push_back({inForm, VTask::IsCurrentMain(), VRefPtr<V8ZWorkerMessage>(inMessage)});
    }
    std::vector<Call> fCalls;
};

// Call form: a process's own window with a form gets the call at once, in
// that process, with the values as they are; its own window without a form
// keeps the call on the process's window stack; another process's window
// gets it through the main task, with the values copied, and a window that
// does not exist gets nothing.
TEST(ProcessLaunch, CallFormReachesTheFormOfTheWindow)
{
    ASSERT_TRUE(pl_RunUntilIdle());
    VWindowServer& server = VWindowServer::Get();
    server.Reset();
    auto manager = std::make_unique<V8ZWindowManager>();
    V8ZWindowManager::SetApplicationManager(manager.get());
    FormCallRecorder forms;
    IV8ZWindowContextServices* previous = SetWindowContextServices(&forms);
    Harness h;
    h.AddMethod("noted", "$1.seen:=True");
    h.AddMethod("caller", "<>vReady:=True\nRepeat\nDelay process(Current process number;1)\nUntil (<>vGo)\n"
                          "Call form(<>vOwnForm;\"noted\";<>vOwnObject)\nCall form(<>vOwnFree;\"noted\";<>vOwnObject)\n"
                          "Call form(<>vOther;\"noted\";<>vOtherObject)\n<>vCalled:=True\n"
                          "Repeat\nDelay process(Current process number;1)\nUntil (<>vStop)");
    ASSERT_EQ(h.Run("<>vReady:=False\n<>vGo:=False\n<>vCalled:=False\n<>vStop:=False\n"
                    "<>vOwnObject:=Object new\n<>vOwnObject.seen:=False\n"
                    "<>vOtherObject:=Object new\n<>vOtherObject.seen:=False\n"
                    "vP:=Start new process(\"caller\";0;\"caller\")\n" +
                    WaitUntil("<>vReady")),
              0);
    const int32_t p = int32_t(h.Real("vP"));
    ASSERT_GT(p, 0);
    auto open = [&](int32_t inProcess) {
        VWindow w = server.CreateWindow({100, 100, 300, 200}, VString("w"), 8, uint32_t(kWindowOpt_CanBecomeMain));
        VError error = VE_OK;
        EXPECT_NE(manager->AddState(error, w, inProcess, kWindowLevel_Document, VWindow()), nullptr);
        return w;
    };
    // Two distinct addresses are enough as forms here: the recorder stores the pointers and the
    // checks compare them, without looking at what they point to.
    int formSlots[2] = {0, 0};
    saisierec* ownForm = reinterpret_cast<saisierec*>(&formSlots[0]);
    saisierec* otherForm = reinterpret_cast<saisierec*>(&formSlots[1]);
    VWindow withForm = open(p);
    VWindow freeWindow = open(p);
    VWindow other = open(0);
    (void)AssociateZwithWindow(ownForm, withForm);
    (void)AssociateZwithWindow(otherForm, other);
    VRefPtr<VWindowStack> stack(RetainProcessWindowStack(p), false);
    ASSERT_TRUE(stack);
    // freeWindow has no form but is the base, and so the top, of the process's stack. That is
    // where a call to it can wait for a form.
    stack->SetBaseWindow(freeWindow, VString(), false, nullptr);
    const std::string refs = "<>vOwnForm:=" + std::to_string(Get8ZWindowID(withForm)) +
                             "\n<>vOwnFree:=" + std::to_string(Get8ZWindowID(freeWindow)) +
                             "\n<>vOther:=" + std::to_string(Get8ZWindowID(other)) + "\n";
    ASSERT_EQ(h.Run(refs + "<>vGo:=True\n" + WaitUntil("<>vCalled")), 0);
    (void)VTask::ExecuteMessages(true);

    // Three calls were made and two arrive: one directly in the caller, and one from the main
    // task's messages, which were run just before this. The third has no form to go to.
    ASSERT_EQ(forms.fCalls.size(), 2u);
    EXPECT_EQ(forms.fCalls[0].fForm, ownForm);
    EXPECT_FALSE(forms.fCalls[0].fInMain) << "an own window's form gets the call in the calling process";
    EXPECT_EQ(forms.fCalls[1].fForm, otherForm);
    EXPECT_TRUE(forms.fCalls[1].fInMain) << "another process's window gets the call through the main task";
    ASSERT_EQ(stack->GetEntries().size(), 1u);
    EXPECT_EQ(stack->GetEntries().back().fPendingMessages.size(), 1u) << "the form-less top window keeps the call";
    // Executing the messages sets "seen" in whatever object each one carries. The variables then
    // tell shared from copied: a shared object changes for the caller as well, a copied one does
    // not.
    for (auto& call : forms.fCalls)
        EXPECT_EQ(call.fMessage->_Execute(&h.Context(), nullptr), 0);
    ASSERT_EQ(h.Run("vOwnSeen:=<>vOwnObject.seen\nvOtherSeen:=<>vOtherObject.seen"), 0);
    EXPECT_TRUE(h.Bool("vOwnSeen")) << "values for an own window are not copied";
    EXPECT_FALSE(h.Bool("vOtherSeen")) << "values for another process's window are copies";

    // From outside the window's process; and to a window that does not exist.
    forms.fCalls.clear();
    // These lines run outside process p, so even the call to its form window must go through the
    // main task. The window 999999 does not exist, and the line still returns no error.
    ASSERT_EQ(h.Run(refs + "Call form(<>vOwnForm;\"noted\";<>vOtherObject)\nCall form(999999;\"noted\";<>vOtherObject)"),
              0);
    EXPECT_TRUE(forms.fCalls.empty()) << "the call waits for the main task";
    (void)VTask::ExecuteMessages(true);
    ASSERT_EQ(forms.fCalls.size(), 1u);
    EXPECT_EQ(forms.fCalls[0].fForm, ownForm);
    EXPECT_EQ(h.Run("Call form(<>vOwnForm;\"\")"), 21) << "the method is required";

    // Drops the recorded messages and the test's reference to the stack before the process ends,
    // so that its end is not held up by what the test kept.
    forms.fCalls.clear();
    stack = nullptr;
    ASSERT_EQ(h.Run("<>vStop:=True\n" + WaitUntil("Process state(vP)<0")), 0);
    ASSERT_TRUE(pl_RunUntilIdle());
    (void)AssociateZwithWindow(nullptr, withForm);
    (void)AssociateZwithWindow(nullptr, other);
    (void)SetWindowContextServices(previous);
    // The forms have just been detached from their windows, as their slots are locals of this
    // function, and the former services are back. The manager is unset before it is destroyed, and
    // the server's windows go last.
    V8ZWindowManager::SetApplicationManager(nullptr);
    manager.reset();
    server.Reset();
}

// A remote client asks the server: a process found there has a negative
// number, the counts are the server's, and a failed request answers 0. A
// database that is not remote, or no connection, answers locally.
TEST(ProcessLaunch, RemoteClientsAskTheServer)
{
    // The answers are written even when a request fails. A command that ignored the false result
    // would therefore show 5, 7 or 3 instead of the 0 expected.
    struct Server : IProcessServerRequests {
        bool fFail = false;
        std::string fAsked;
        bool FindServerProcess(const VString& inName, int16_t& outNumber) override
        {
            fAsked = inName.ToStdString();
            outNumber = 5;
            return !fFail;
        }
        bool CountServerUserProcesses(int16_t& outCount) override
        {
            outCount = 7;
            return !fFail;
        }
        bool CountConnectedUsers(int32_t& outCount) override
        {
            outCount = 3;
            return !fFail;
        }
    };
    struct Database : ovak::V8ZDatabase {
        bool fRemote = true;
        bool IsRemote() const override { return fRemote; }
    };
    ASSERT_TRUE(pl_RunUntilIdle());
    Harness h;
    Server server;
    Database* host = new Database;
    ovak::db_SetHostDatabase(host);
    SetProcessServerRequests(&server);
    const std::string lines = "vOnServer:=Find process by name(\"indexer\";*)\nvLocal:=Find process by name(\"indexer\")\n"
                              "vProcesses:=User process count\nvUsers:=Connected user count";
    struct Case {
        const char* fName;
        bool fRemote;
        bool fFail;
        double fOnServer, fProcesses, fUsers;
    };
    const Case cases[] = {
        {"remote", true, false, -5, 7, 3},
        {"request failed", true, true, 0, 0, 0},
        {"not remote", false, false, 0, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        host->fRemote = c.fRemote;
        server.fFail = c.fFail;
        ASSERT_EQ(h.Run(lines), 0);
        EXPECT_EQ(h.Real("vOnServer"), c.fOnServer);
        EXPECT_EQ(h.Real("vLocal"), 0) << "without \"*\" the local processes are searched";
        if (c.fProcesses >= 0) {
            EXPECT_EQ(h.Real("vProcesses"), c.fProcesses);
        }
        EXPECT_EQ(h.Real("vUsers"), c.fUsers);
    }
    EXPECT_EQ(server.fAsked, "indexer");
    // The fake server is a local of this function, so it has to be unset before the test returns.
    SetProcessServerRequests(nullptr);
    ovak::db_SetHostDatabase(nullptr);
    host->Release();
}

// Counts the tasks, the language contexts and the parameter blocks before and after 200 starts.
// Each process adds 1 from its own copy of vStep, so a sum of 200 means that each start ran once
// with its parameter intact.
TEST(ProcessLaunch, TwoHundredLaunchedProcessesLeaveNoThreads)
{
    ASSERT_TRUE(pl_RunUntilIdle());
    const VIndex before = VTaskMgr::GetTaskCount(false);
    const int32_t contextsBefore = CountInterpretedBridgeContexts();
    const int32_t blocksBefore = V8ZMethodCallParameters::CountLive();
    Harness h;
    h.AddMethod("bump", "<>vBumps:=<>vBumps+$1.step");
    // The delay of 0 in the loop gives the new processes a chance to run and end while others are
    // still being started. That is what allows the highest number to stay below 200.
    ASSERT_EQ(h.Run("<>vBumps:=0\nvHighest:=0\nvStep:=Object new\nvStep.step:=1\n"
                    "For (vI;1;200)\nvP:=Start new process(\"bump\";0;\"bump\";vStep)\n"
                    "If (vP>vHighest)\nvHighest:=vP\nEnd if\nDelay process(Current process number;0)\nEnd for\n" +
                    WaitUntil("<>vBumps=200")),
              0);
    EXPECT_EQ(h.Real("<>vBumps"), 200);
    EXPECT_LT(h.Real("vHighest"), 200) << "numbers of ended processes are given again";
    // The processes must have ended, not merely added their step, before the counts are compared.
    ASSERT_TRUE(pl_RunUntilIdle());
    EXPECT_EQ(VTaskMgr::GetTaskCount(false), before);
    // Nothing of the ended processes stays: their language contexts and
    // their parameter blocks (with the copied objects in them) are freed.
    EXPECT_EQ(CountInterpretedBridgeContexts(), contextsBefore);
    EXPECT_EQ(V8ZMethodCallParameters::CountLive(), blocksBefore);
}

// Running on the server, client-to-client calls and global semaphores: on
// a remote client each goes to the server with what the command read;
// locally "Run on server" starts a local process, the client commands send
// nothing, and semaphores stay in the process table.
TEST(ProcessLaunch, ServerSideCommandsOfARemoteClient)
{
    struct Server : IProcessServerRequests {
        std::vector<std::string> fLog;
        bool FindServerProcess(const VString&, int16_t&) override { return false; }
        bool CountServerUserProcesses(int16_t&) override { return false; }
        bool CountConnectedUsers(int32_t&) override { return false; }
        bool RunOnServer(const VString& inMethod, const VString& inName, int32_t inStack, int16_t inCount,
                         bool inUnique, const void*, int32_t inSize, int32_t& outNumber) override
        {
            fLog.push_back("run " + inMethod.ToStdString() + "/" + inName.ToStdString() + "/" +
                           std::to_string(inStack) + "/" + std::to_string(inCount) + (inUnique ? "/*" : "") +
                           (inSize > 0 ? "/values" : ""));
            outNumber = 12;
            return true;
        }
        // Operation 2 answers 3 and the others 1. In the log, 1 comes from taking, 2 from checking
        // and 3 from releasing, so vBusy False and vHeld True rest on these two answers.
        bool SemaphoreOnServer(const VString& inName, uint8_t inOperation, int32_t inTimeout,
                               int32_t& outAnswer) override
        {
            fLog.push_back("sema " + inName.ToStdString() + "/" + std::to_string(inOperation) + "/" +
                           std::to_string(inTimeout));
            outAnswer = inOperation == 2 ? 3 : 1;
            return true;
        }
        void SetRegisterPolling(int32_t inTicks) override { fLog.push_back("poll " + std::to_string(inTicks)); }
        bool RegisterClient(const VString& inName, bool inLocal) override
        {
            fLog.push_back("register " + inName.ToStdString() + (inLocal ? "/local" : ""));
            return true;
        }
        // Refuses, so that OK 0 after "Unregister client" can be told from the OK 1 that
        // registering left just before.
        bool UnregisterClient() override { return false; }
        bool GetRegisteredClients(std::vector<std::pair<VString, int32_t>>& outClients) override
        {
            outClients = {{VString("ann"), 4}, {VString("bob"), 9}};
            return true;
        }
        bool ExecuteOnClient(const VString& inClient, const VString& inMethod, int32_t inCount, const void*,
                             int32_t inSize, const VString& inSender) override
        {
            // Of the sender only the presence of "@" is logged, which keeps the expected line
            // independent of the rest of that text.
            fLog.push_back("call " + inClient.ToStdString() + "/" + inMethod.ToStdString() + "/" +
                           std::to_string(inCount) + (inSize > 0 ? "/values" : "") +
                           (inSender.ToStdString().find('@') != std::string::npos ? "/sender" : ""));
            return true;
        }
    };
    struct Database : ovak::V8ZDatabase {
        bool IsRemote() const override { return true; }
    };
    ASSERT_TRUE(pl_RunUntilIdle());
    Harness h;
    h.AddMethod("runner", "<>vRunnerRan:=True");
    Server server;
    SetProcessServerRequests(&server);
    // Locally: a process of its own, and nothing asked of any server.
    ASSERT_EQ(h.Run("<>vRunnerRan:=False\nOK:=7\nvLocal:=Run on server(\"runner\";0;\"here\")\n"
                    "Register client(\"me\")\nUnregister client\nvOKKept:=OK\n"
                    "Declare text array(aNames;1)\nDeclare longint array(aValues;1)\n"
                    "Get registered clients list(aNames;aValues)\nvListOK:=OK\nOK:=1\n"
                    "Execute on client(\"other\";\"runner\")\nvCallOK:=OK\nvBusy:=Take semaphore(\"lock\")\n"
                    "vHeld:=Check sema(\"$lock\")\nRelease semaphore(\"lock\")\n" +
                    WaitUntil("<>vRunnerRan")),
              0);
    EXPECT_GT(h.Real("vLocal"), 0);
    // OK was set to 7, a value that neither success nor failure gives, so finding it again shows
    // that the two client commands did not touch it locally. Before "Execute on client" OK is set
    // to 1 for the same reason: the 0 must be new.
    EXPECT_EQ(h.Real("vOKKept"), 7);
    EXPECT_EQ(h.Real("vListOK"), 0);
    EXPECT_EQ(h.Real("vCallOK"), 0);
    // "Take semaphore" answers False when the caller obtains the semaphore and True when somebody
    // else holds it.
    EXPECT_FALSE(h.Bool("vBusy"));
    EXPECT_TRUE(h.Bool("vHeld")) << "locally $lock and lock are one semaphore";
    EXPECT_TRUE(server.fLog.empty());
    ASSERT_TRUE(pl_RunUntilIdle());

    Database* host = new Database;
    ovak::db_SetHostDatabase(host);
    const int error =
        h.Run("vOnServer:=Run on server(\"runner\";1;\"there\";1;\"x\";*)\nvAlone:=Run on server(\"runner\";0;*)\n"
              "Register client(\"me\";30;*)\nvRegistered:=OK\nUnregister client\nvUnregistered:=OK\n"
              "Get registered clients list(aNames;aValues)\nvListOK:=OK\nvCount:=Array length(aNames)\n"
              "vSecond:=aNames{2}\nvValue:=aValues{2}\nExecute on client(\"other\";\"runner\";1;2)\nvCallOK:=OK\n"
              "vBusy:=Take semaphore(\"lock\";10)\nvHeld:=Check sema(\"lock\")\nRelease semaphore(\"lock\")\n"
              "vLocalBusy:=Take semaphore(\"$lock\")\nRelease semaphore(\"$lock\")");
    // The host and the fake server are unset before anything is asserted, because both end with
    // this test and a failed assertion would leave at once.
    ovak::db_SetHostDatabase(nullptr);
    host->Release();
    SetProcessServerRequests(nullptr);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(h.Real("vOnServer"), -12) << "server numbers come back negated";
    EXPECT_EQ(h.Real("vAlone"), -12);
    EXPECT_EQ(h.Real("vRegistered"), 1);
    EXPECT_EQ(h.Real("vUnregistered"), 0);
    EXPECT_EQ(h.Real("vListOK"), 1);
    // The arrays were declared with one element in the first run and still exist here, so a count
    // of 2 shows that the command resized them to the server's list.
    EXPECT_EQ(h.Real("vCount"), 2);
    EXPECT_EQ(h.Text("vSecond"), "bob");
    EXPECT_EQ(h.Real("vValue"), 9);
    EXPECT_EQ(h.Real("vCallOK"), 1);
    EXPECT_FALSE(h.Bool("vBusy"));
    EXPECT_TRUE(h.Bool("vHeld"));
    // The "$" keeps the semaphore local even on a remote client: it is obtained here, and the log
    // below has no entry for it.
    EXPECT_FALSE(h.Bool("vLocalBusy"));
    // The second start gives no name and no parameters, hence the empty name and the count -1.
    // Registering with 30 arrives as 1800 ticks, 60 for each unit, and the semaphore's limit of 10
    // arrives as 166, which is 10 * 1000 / 60 cut to a whole number. The refused unregistering and
    // the client list are not logged.
    const std::vector<std::string> expected = {
        "run runner/there/1/2/*/values", "run runner//0/-1/*", "poll 1800", "register me/local",
        "call other/runner/2/values/sender", "sema lock/1/166", "sema lock/2/0", "sema lock/3/0",
    };
    EXPECT_EQ(server.fLog, expected);
}
