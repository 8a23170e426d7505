// The execution entry points of the database object, run on the
// interpreted contexts of the interpreter harness: project methods by name
// with parameters and results, the error-handling method with its error
// variables and its own failures, database methods by index, and the form
// entry points' order of events over recording form and code runners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "database/VDatabaseCodeRunner.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VLanguageErrors.h"
#include "values/context/VMethodInfo.h"
#include "platform/core/VError.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"

namespace ovak {
namespace {

// A database whose database methods of the listed indexes have code.
class ExecDatabase : public V8ZDatabase {
public:
    std::vector<short> fDefined;
    int32_t GetDatabaseMethodID(short inKind) const override
    {
        for (short k : fDefined)
            if (k == inKind)
                return 100 + inKind;
        return 0;
    }
};

// A method of a database with a list of its own: its owner's name, its
// ID and whether it is exported.
class ListedMethod : public VMethodInfo {
public:
    ListedMethod(std::string inOwner, int32_t inID, bool inExported)
        : fOwner(std::move(inOwner)), fID(inID), fExported(inExported) {}
    void GetName(VString& outName) const override { outName = VString(fOwner.c_str()); }
    bool IsVisible(bool) const override { return true; }
    bool Is8ZActionAllowed() const override { return false; }
    int32_t GetID() const override { return fID; }
    bool IsExported() const override { return fExported; }
    std::string fOwner;
    int32_t fID;
    bool fExported;
};

// A database whose method list holds "Shared" (ID 1, exported or not) and
// optionally "Own" (ID 2).
class ListedDatabase : public V8ZDatabase {
public:
    ListedDatabase(const char* inName, bool inShared, bool inExported, bool inOwn)
        : fName(inName), fShared(inShared), fExported(inExported), fOwn(inOwn) {}
    void GetName(VString& outName, bool) const override { outName = VString(fName.c_str()); }
    int32_t GetMethodIDFromName(const VString& inName) const override
    {
        const std::string n = inName.ToStdString();
        return n == "Shared" && fShared ? 1 : n == "Own" && fOwn ? 2 : 0;
    }
    VMethodInfo* RetainMethodInfo(int32_t inID) const override
    {
        return inID == 1 || inID == 2 ? new ListedMethod(fName, inID, inID == 1 && fExported) : nullptr;
    }
    std::string fName;
    bool fShared, fExported, fOwn;
};

std::string RunnableOwner(const V8ZDatabase& inDatabase, const char* inName)
{
    VMethodInfo* info = inDatabase.RetainRunnableMethodInfo(VString(inName));
    if (info == nullptr)
        return "";
    VString owner;
    info->GetName(owner);
    info->Release();
    return owner.ToStdString();
}

TEST(DatabaseExecution, RunnableMethodsPreferTheHostThenTheFirstExportingComponent)
{
    ListedDatabase host("host", false, false, true);
    // The host retains what it loads: each component is handed over from a
    // reference of the test's own.
    auto add = [](V8ZDatabase& ioHost, V8ZDatabase* inComponent) {
        VRefPtr<V8ZDatabase> held(inComponent, false);
        return ioHost._AddLoadedComponent(held.Get());
    };
    ASSERT_TRUE(add(host, new ListedDatabase("hidden", true, false, false)));   // not exported
    ASSERT_TRUE(add(host, new ListedDatabase("first", true, true, false)));
    ASSERT_TRUE(add(host, new ListedDatabase("second", true, true, true)));
    EXPECT_EQ(RunnableOwner(host, "Shared"), "first");
    EXPECT_EQ(RunnableOwner(host, "Own"), "host");   // the host's own method wins
    EXPECT_EQ(RunnableOwner(host, "None"), "");

    ListedDatabase owner("owner", true, false, false);   // its own method, even unexported
    ASSERT_TRUE(add(owner, new ListedDatabase("comp", true, true, false)));
    EXPECT_EQ(RunnableOwner(owner, "Shared"), "owner");
    EXPECT_EQ(owner.RetainExportedMethodInfo(VString("Shared")), nullptr);
}

champvar_template<256> LongCell(int32_t inValue)
{
    champvar_template<256> c{};
    c.fKind = CV_Long;
    cv_Set(c, kCVOffPayload, inValue);
    return c;
}

// Forwards to the installed runner and notes the language errors standing
// when the entry point asks for the error display.
class ErrorWatch : public IDatabaseCodeRunner {
public:
    ErrorWatch() : fInner(db_GetCodeRunner()) { (void)db_SetCodeRunner(this); }
    ~ErrorWatch() override { (void)db_SetCodeRunner(fInner); }
    IDatabaseCodeRunner* fInner;
    std::vector<int32_t> fShown;
    VString fShownMethodParam;

    int32_t ExecuteProjectMethod(VDBLanguageContext* c, VMethodInfo* m, int32_t n, champvar_template<256>* cells,
                                 VDB8ZTableProxy* t, VFormContext* f, short tn, int32_t e) override
    {
        return fInner->ExecuteProjectMethod(c, m, n, cells, t, f, tn, e);
    }
    int32_t Execute(VDBLanguageContext* c, VDB8ZTableProxy* t, VFormContext* f, short tn, int32_t e, int32_t n,
                    champvar_template<256>* cells, VCodeDescriptor* d) override
    {
        return fInner->Execute(c, t, f, tn, e, n, cells, d);
    }
    VMethodInfo* RetainContextMethodInfo(VDBLanguageContext* c, const VString& n) override
    {
        return fInner->RetainContextMethodInfo(c, n);
    }
    VDBLanguageContext* GetLanguageContextForDatabase(VDBLanguageContext* c, V8ZDatabase* d) override
    {
        return fInner->GetLanguageContextForDatabase(c, d);
    }
    void SetError(VDBLanguageContext* c, int32_t e) override { fInner->SetError(c, e); }
    void PushSelfPointer(VDBLanguageContext* c, VFormObject* o, VScriptRef* s, int32_t e) override
    {
        fInner->PushSelfPointer(c, o, s, e);
    }
    void PopSelfPointer(VDBLanguageContext* c) override { fInner->PopSelfPointer(c); }
    void SetExecutingDatabaseMethod(VDBLanguageContext* c, short i) override { fInner->SetExecutingDatabaseMethod(c, i); }
    void GetOnErrorCallback(VDBLanguageContext* c, VString& n) override { fInner->GetOnErrorCallback(c, n); }
    void SetExecutingOnErrorCallback(VDBLanguageContext* c, bool x, int32_t e) override
    {
        fInner->SetExecutingOnErrorCallback(c, x, e);
    }
    void GetCurrentMethodName(VDBLanguageContext* c, VString& n, int32_t& l) override
    {
        fInner->GetCurrentMethodName(c, n, l);
    }
    void GetCurrentFormula(VDBLanguageContext* c, VString& f) override { fInner->GetCurrentFormula(c, f); }
    void SetErrorVariables(VDBLanguageContext* c, int32_t e, int32_t l, const VString& m, const VString& f) override
    {
        fInner->SetErrorVariables(c, e, l, m, f);
    }
    void DisplayErrors(VDBLanguageContext* c) override
    {
        VErrorContext& errors = VErrorContext::Current();
        for (size_t i = 1; i <= errors.GetCount(); ++i) {
            fShown.push_back(LanguageErrorNumber(errors.GetNth(i)->GetError()));
            if (fShown.back() == -10532)
                (void)errors.GetNth(i)->GetString("method", fShownMethodParam);
        }
        errors.Clear();
    }
};

TEST(DatabaseExecution, RunnableProjectMethodsByName)
{
    interp_test::Harness h;
    ASSERT_NE(db_GetCodeRunner(), nullptr);   // the interpreter installed its runner
    h.AddMethod("Double", "$0:=$1*2\nvCalled:=vCalled+1");
    ASSERT_EQ(h.Run("vCalled:=0"), 0);
    ExecDatabase db;

    champvar_template<256> cells[2] = {LongCell(0), LongCell(21)};
    cells[0].fKind = CV_Undefined;
    EXPECT_EQ(db.ExecuteRunnableProjectMethod(&h.Context(), VString("double"), 1, cells, nullptr, nullptr, 0, 0), 0);
    double result = 0;
    ASSERT_TRUE(CVToReal(cells[0], &result, false));
    EXPECT_EQ(result, 42);
    DisposeCV(&cells[0]);

    // No cells: no parameter, the result is dropped.
    EXPECT_EQ(db.ExecuteRunnableProjectMethod(&h.Context(), VString("Double"), -1, nullptr, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(h.Real("vCalled"), 2);

    // An unknown name: -10508 naming the method, nothing run.
    VErrorContext::Current().Clear();
    EXPECT_EQ(db.ExecuteRunnableProjectMethod(&h.Context(), VString("Nowhere"), -1, nullptr, nullptr, nullptr, 0, 0),
              -10508);
    VErrorContext& errors = VErrorContext::Current();
    ASSERT_EQ(errors.GetCount(), 1u);
    EXPECT_EQ(LanguageErrorNumber(errors.GetNth(1)->GetError()), -10508);
    VString param;
    EXPECT_TRUE(errors.GetNth(1)->GetString("method", param));
    EXPECT_EQ(param.ToStdString(), "Nowhere");
    errors.Clear();
}

TEST(DatabaseExecution, ErrorHandlingMethodGetsTheErrorAndIsNotReentered)
{
    interp_test::Harness h;
    ErrorWatch watch;
    ExecDatabase db;
    h.AddMethod("Catcher", "vCount:=vCount+1\nvCaught:=Error");
    h.AddMethod("Failing", "vFailCount:=vFailCount+1\nEnd Use");
    h.AddMethod("Stopping", "Abort code");
    ASSERT_EQ(h.Run("vCount:=0\nvFailCount:=0\nvCaught:=0"), 0);

    // An empty name does nothing and leaves the context as it was.
    db.ExecuteOnErrorCallback(&h.Context(), 12);
    EXPECT_EQ(h.Real("vCount"), 0);
    EXPECT_TRUE(watch.fShown.empty());

    h.Context().SetOnErrorMethod(VString("Catcher"));
    db.ExecuteOnErrorCallback(&h.Context(), 12);
    EXPECT_EQ(h.Real("vCount"), 1);
    EXPECT_EQ(h.Real("vCaught"), 12);
    EXPECT_EQ(h.Real("Error"), 12);
    EXPECT_EQ(h.Text("Error method"), "");   // no method was running
    EXPECT_EQ(h.Real("Error line"), 0);
    EXPECT_TRUE(h.Context().IsOnErrorCallbackEnabled());
    EXPECT_FALSE(h.Context().IsInOnErrorCallback());
    EXPECT_TRUE(watch.fShown.empty());

    // A failing handler runs once (its own error does not call it again)
    // and adds -10532 naming it.
    h.Context().SetOnErrorMethod(VString("Failing"));
    db.ExecuteOnErrorCallback(&h.Context(), 7);
    EXPECT_EQ(h.Real("vFailCount"), 1);
    ASSERT_FALSE(watch.fShown.empty());
    EXPECT_EQ(watch.fShown.back(), -10532);
    EXPECT_EQ(watch.fShownMethodParam.ToStdString(), "Failing");
    EXPECT_TRUE(h.Context().IsOnErrorCallbackEnabled());

    // A handler that ends by abort raises nothing more.
    watch.fShown.clear();
    h.Context().SetOnErrorMethod(VString("Stopping"));
    db.ExecuteOnErrorCallback(&h.Context(), 7);
    for (int32_t shown : watch.fShown)
        EXPECT_NE(shown, -10532);
}

// A failing line of running code reaches the handler through the
// database's entry point: the error variables name the failing method and
// line, the run goes on after the line, and a handler that fails itself
// runs once and is reported as -10532.
TEST(DatabaseExecution, FailingLinesCallTheHandlerThroughTheDatabase)
{
    interp_test::Harness h;
    ErrorWatch watch;
    h.DeclareMethods({"Faulty"});
    h.AddMethod("Catcher", "vCount:=vCount+1\nvCaught:=Error\nvWhere:=Error method\nvLine:=Error line");
    h.AddMethod("Faulty", "vBefore:=1\nvBad:=1+\"x\"\nvAfter:=1");
    h.Context().SetOnErrorMethod(VString("Catcher"));
    ASSERT_EQ(h.Run("vCount:=0\nFaulty\nvDone:=1"), 0);
    EXPECT_EQ(h.Real("vCount"), 1);
    EXPECT_NE(h.Real("vCaught"), 0);
    EXPECT_EQ(h.Text("vWhere"), "Faulty");
    EXPECT_EQ(h.Real("vLine"), 2);
    EXPECT_EQ(h.Real("vAfter"), 1);
    EXPECT_EQ(h.Real("vDone"), 1);
    EXPECT_TRUE(h.Context().IsOnErrorCallbackEnabled());
    EXPECT_TRUE(watch.fShown.empty());   // the handled error is not shown

    h.AddMethod("Failing", "vFailCount:=vFailCount+1\nvWorse:=2+\"y\"");
    h.Context().SetOnErrorMethod(VString("Failing"));
    ASSERT_EQ(h.Run("vFailCount:=0\nFaulty\nvDone:=2"), 0);
    EXPECT_EQ(h.Real("vFailCount"), 1);
    ASSERT_EQ(watch.fShown, std::vector<int32_t>{-10532});
    EXPECT_EQ(watch.fShownMethodParam.ToStdString(), "Failing");
    EXPECT_EQ(h.Real("vDone"), 2);
    EXPECT_TRUE(h.Context().IsOnErrorCallbackEnabled());
}

// A command call whose binding is kept with its line from its second call
// on reports its errors with the same number and line as at its first call.
TEST(DatabaseExecution, ErrorsOfCommandCallsBoundFromTheirLineKeepNumberAndLine)
{
    // Lines 13 and 14 call the command from a kept site from the second
    // pass on; the error method notes each error with its line and the run
    // goes on after the line.
    interp_test::Harness h;
    h.DeclareMethods({"m", "once", "onErr"});
    h.AddMethod("onErr", "<>vLog:=<>vLog+Value to text(Error)+\"@\"+Value to text(Error line)+\";\"");
    h.AddMethod("m", "Declare blob(vB)\nvO:=0\n<>vLog:=\"\"\nFor (vI;1;4)\nvX:=1\nvW:=0\nIf (vI=3)\nvX:=\"t\"\n"
                     "End if\nIf (vI=4)\nvW:=\"w\"\nEnd if\nLong to blob(vX;vB;0;vO)\nLong to blob(vX+vW;vB;0;vO)\n"
                     "End for");
    // The same lines at their first call.
    h.AddMethod("once", "Declare blob(vB)\nvO:=0\n<>vLog:=\"\"\nvX:=\"t\"\nvW:=0\nvA:=0\nvA:=0\nvA:=0\nvA:=0\nvA:=0\n"
                        "vA:=0\nvA:=0\nLong to blob(vX;vB;0;vO)\nLong to blob(vX+vW;vB;0;vO)");
    h.Context().SetOnErrorMethod(VString("onErr"));
    ASSERT_EQ(h.Run("once"), 0);
    EXPECT_EQ(h.Text("<>vLog"), "59@13;15@14;");
    ASSERT_EQ(h.Run("m"), 0);
    // Pass 3: a text where a longint goes (59) on line 13, then the
    // argument's own error (15) on line 14; pass 4: the argument's error.
    EXPECT_EQ(h.Text("<>vLog"), "59@13;15@14;15@14;");
    EXPECT_EQ(h.Real("vO"), 20.0);   // five calls wrote 4 bytes each
    h.Context().SetOnErrorMethod(VString());
}

TEST(DatabaseExecution, DatabaseMethodsRunByIndexWhenDefined)
{
    interp_test::Harness h;
    h.AddMethod("onExit", "vExited:=vExited+1");
    ASSERT_EQ(h.Run("vExited:=0"), 0);
    ExecDatabase db;
    db.fDefined = {3};

    h.Context().SetError(55);
    EXPECT_EQ(db.ExecuteDatabaseMethod(&h.Context(), 2, 0, nullptr), 0);   // not defined: nothing runs
    EXPECT_EQ(h.Context().GetError(), 0);                                   // the error is cleared first
    EXPECT_EQ(db.ExecuteDatabaseMethod(&h.Context(), 3, 0, nullptr), 0);
    EXPECT_EQ(db.ExecuteDatabaseMethod(&h.Context(), 3, 0, nullptr), 0);
    EXPECT_EQ(h.Real("vExited"), 2);

    // Defined for the database but absent from the root: nothing runs.
    db.fDefined = {1};
    EXPECT_EQ(db.ExecuteDatabaseMethod(&h.Context(), 1, 0, nullptr), 0);
}

// Recording form runtime and code runner for the form entry points.
std::vector<std::string> sEvents;

class RecordingForms : public IDatabaseFormRunner {
public:
    VFormContext* GetFormContext(VFormObject* inObject) override
    {
        return inObject != nullptr ? reinterpret_cast<VFormContext*>(this) : nullptr;
    }
    VDBLanguageContext* GetLanguageContext(VFormContext*) override { return fContext; }
    VDB8ZTableProxy* GetTable(VFormContext*) override { return nullptr; }
    short GetRootTableNo(VFormContext*) override { return 4; }
    void PushFormEvent(VFormContext*, int32_t inEvent, VFormObject*) override
    {
        sEvents.push_back("event+" + std::to_string(inEvent));
    }
    void PopFormEvent(VFormContext*) override { sEvents.push_back("event-"); }
    void SetScriptLastResult(VScriptRef*, int32_t inResult) override
    {
        sEvents.push_back("last=" + std::to_string(inResult));
    }
    VCodeDescriptor* CreateObjectMethodDesc(VFormObject*, VScriptRef*) override { return nullptr; }
    VCodeDescriptor* CreateFormMethodDesc(VFormContext*) override { return nullptr; }
    VDBLanguageContext* fContext = nullptr;
};

class RecordingRunner : public ErrorWatch {
public:
    bool fSetResult = false;
    int32_t Execute(VDBLanguageContext*, VDB8ZTableProxy*, VFormContext*, short inTableNo, int32_t inEvent,
                    int32_t inCount, champvar_template<256>* ioCells, VCodeDescriptor*) override
    {
        sEvents.push_back("run table " + std::to_string(inTableNo) + " event " + std::to_string(inEvent) +
                          " count " + std::to_string(inCount) + (ioCells != nullptr ? " cell" : " nocell"));
        if (fSetResult && ioCells != nullptr)
            ioCells[0] = LongCell(9);
        return 3;
    }
    void PushSelfPointer(VDBLanguageContext*, VFormObject* inObject, VScriptRef*, int32_t) override
    {
        sEvents.push_back(inObject != nullptr ? "self+object" : "self+empty");
    }
    void PopSelfPointer(VDBLanguageContext*) override { sEvents.push_back("self-"); }
};

TEST(DatabaseExecution, FormEntryPointsBracketTheRun)
{
    interp_test::Harness h;
    RecordingRunner runner;
    RecordingForms forms;
    forms.fContext = &h.Context();
    IDatabaseFormRunner* previous = db_SetFormRunner(&forms);
    ExecDatabase db;
    auto* object = reinterpret_cast<VFormObject*>(&forms);

    sEvents.clear();
    int32_t result = -1;
    EXPECT_EQ(db.ExecuteScript(object, nullptr, 21, &result), 3);   // the run's code
    EXPECT_EQ(result, 0);   // a method that sets no result gives 0
    EXPECT_EQ(sEvents, (std::vector<std::string>{"self+object", "event+21", "run table 4 event 21 count 0 cell",
                                                 "event-", "last=0", "self-"}));

    runner.fSetResult = true;
    EXPECT_EQ(db.ExecuteScript(object, nullptr, 21, &result), 3);
    EXPECT_EQ(result, 9);

    sEvents.clear();
    EXPECT_EQ(db.ExecuteFormMethod(reinterpret_cast<VFormContext*>(&forms), nullptr, 1, nullptr), 3);
    EXPECT_EQ(sEvents, (std::vector<std::string>{"self+empty", "event+1", "run table 4 event 1 count -1 nocell",
                                                 "event-", "self-"}));

    // An object without form context runs nothing.
    sEvents.clear();
    EXPECT_EQ(db.ExecuteScript(nullptr, nullptr, 21, &result), kDBExec_NoRunner);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(sEvents.empty());
    (void)db_SetFormRunner(previous);
}

}  // namespace
}  // namespace ovak
