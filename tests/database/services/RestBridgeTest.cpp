// The REST side of the engine callbacks: the login decision (authentication
// method, access group, and nothing open when neither is configured), the
// published method list with table names, and REST calls of project
// methods in a language context with JSON parameters and result.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../support/EngineTestBase.h"
#include "InterpreterHarness.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBTableContext.h"
#include "database/services/VComponentBridgeDB8Z.h"
#include "values/context/VLanguageErrors.h"
#include "values/context/VMethodInfo.h"
#include "database/VMethodList.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VValues.h"
#include "values/context/VMethodInfo.h"

namespace ovak {
namespace {

// ---- login fixtures -------------------------------------------------------

// The REST authentication method of the test: what it answers, or a failed
// run. It records the parameters it was given.
struct AuthMethod {
    // The fields act together: with fDefined false the method does not exist, with fRuns false it
    // is called but fails, and fAnswer is what a successful run returns in $0.
    bool fDefined = false;
    bool fRuns = true;
    bool fAnswer = false;
    int fCalls = 0;
    std::vector<std::string> fParams;
} gAuth;

// Knows a single method, database method 16, and just while gAuth.fDefined is set. A lookup by
// name finds nothing, so no project method can take part in the login tests.
class AuthRunner : public VB8ZMethodRunner {
public:
    void SetDatabaseID(const VString&) override {}
    bool SetDatabaseMethod(int16_t inMethod) override { return inMethod == 16 && gAuth.fDefined; }
    bool SetMethodName(const VString&) override { return false; }
    bool IsSQLCallable() const override { return false; }
    bool Is8ZActionAllowed() const override { return false; }
    bool ExecuteMethod(const std::vector<VValueSingle*>& inParams, ValueKind, VValueSingle*& outResult) override
    {
        ++gAuth.fCalls;
        // Cleared on each call, so fParams holds the parameters of the latest one while fCalls
        // goes on counting.
        gAuth.fParams.clear();
        for (VValueSingle* value : inParams) {
            VString text;
            value->GetString(text);
            gAuth.fParams.push_back(text.ToStdString());
        }
        // A failing method may still have set $0 to true.
        outResult = new VBoolean(gAuth.fRuns ? gAuth.fAnswer : true);
        return gAuth.fRuns;
    }
    bool IsDatabaseMethodDefined(int16_t inMethod) const override { return inMethod == 16 && gAuth.fDefined; }
};
VB8ZMethodRunner* NewAuthRunner() { return new AuthRunner; }

// "rest"/"pw" is user 4, member of group 9; "other"/"pw" is user 5, of no group.
class GroupRules : public VB8ZLoginRules {
public:
    // The password is checked before the name, and *outUser is left alone on refusal. "other"
    // passes here as user 5 and is turned away later for lack of the group.
    bool CheckUser(const VString& inUser, const VString& inPassword, bool, int32_t* outUser) override
    {
        if (inPassword.ToStdString() != "pw")
            return false;
        std::string user = inUser.ToStdString();
        if (user != "rest" && user != "other")
            return false;
        *outUser = user == "rest" ? 4 : 5;
        return true;
    }
    bool Login(int32_t) override { return true; }
    void Logout() override {}
    int32_t GetCurrentUserNumber() override { return 0; }
    bool IsUserInGroup(int32_t inUser, int32_t inGroup) override { return inUser == 4 && inGroup == 9; }
};

// A web server that can name an access group but has no process to give. It notes the name it is
// asked for, which shows how far a refused connection got.
class FakeWeb : public VB8ZWebServices {
public:
    V8ZTaskConcrete* RetainWebProcess(const VString& inName, const VUUID&) override
    {
        fAsked.push_back(inName.ToStdString());
        return nullptr;   // no web process to be had
    }
    void ReleaseWebProcess(V8ZTaskConcrete*) override {}
    int32_t GetRESTAccessGroup() const override { return fGroup; }
    int32_t fGroup = 0;
    std::vector<std::string> fAsked;
};

// Puts the login decision under test with no database and no method list. Runner factory, login
// rules and web server are replaced for each test and restored afterwards, so they do not leak
// into other tests of the program.
class RestLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // gAuth is a global, so each test starts from a method that is not defined and has seen no
        // calls.
        gAuth = AuthMethod();
        fPreviousFactory = SetB8ZMethodRunnerFactory(&NewAuthRunner);
        fPreviousRules = SetB8ZLoginRules(nullptr);
        fPreviousWeb = SetB8ZWebServices(nullptr);
    }
    void TearDown() override
    {
        SetB8ZMethodRunnerFactory(fPreviousFactory);
        SetB8ZLoginRules(fPreviousRules);
        SetB8ZWebServices(fPreviousWeb);
    }
    // Asks for the decision itself, without the web process that AcceptRestConnection needs, so it
    // can be called directly from the test.
    VError Decide(const char* inUser, const char* inPassword)
    {
        return fBridge.DecideRESTLogin(VString(inUser), VString(inPassword), true, VString("127.0.0.1"));
    }

    VComponentBridgeDB8Z fBridge{nullptr, nullptr};
    GroupRules fRules;
    FakeWeb fWeb;
    VB8ZMethodRunnerFactory fPreviousFactory = nullptr;
    VB8ZLoginRules* fPreviousRules = nullptr;
    VB8ZWebServices* fPreviousWeb = nullptr;
};

TEST_F(RestLogin, AccessGroupDecidesWhenNoAuthenticationMethod)
{
    struct Case {
        const char* fWhat;
        bool fWithRules;
        bool fWithWeb;
        int32_t fGroup;
        const char* fUser;
        const char* fPassword;
        bool fAccepted;
    };
    // Acceptance takes a web server with a group, login rules, a correct password and membership
    // together. Each refused row lacks at least one of these, and the one accepted row has them
    // all.
    const Case cases[] = {
        // With nothing configured nothing is open, whoever logs in.
        {"nothing configured", true, false, 0, "rest", "pw", false},
        {"web server without access group", true, true, 0, "rest", "pw", false},
        {"no login rules at all", false, true, 9, "rest", "pw", false},
        {"member of the group", true, true, 9, "rest", "pw", true},
        {"valid user outside the group", true, true, 9, "other", "pw", false},
        {"wrong password", true, true, 9, "rest", "nope", false},
        {"unknown user", true, true, 9, "nobody", "pw", false},
    };
    for (const Case& c : cases) {
        // Rules, group and web server are set anew for each row, so no row depends on the one
        // before it.
        SetB8ZLoginRules(c.fWithRules ? &fRules : nullptr);
        fWeb.fGroup = c.fGroup;
        SetB8ZWebServices(c.fWithWeb ? &fWeb : nullptr);
        VError err = Decide(c.fUser, c.fPassword);
        EXPECT_EQ(err, c.fAccepted ? VE_OK : kBridgeErr_LoginRefused) << c.fWhat;
    }
    // The method is not defined in this test, so all seven decisions came from the access group.
    EXPECT_EQ(gAuth.fCalls, 0);
}

TEST_F(RestLogin, AuthenticationMethodDecidesAndItsFailureRefuses)
{
    SetB8ZLoginRules(&fRules);
    fWeb.fGroup = 9;
    SetB8ZWebServices(&fWeb);
    gAuth.fDefined = true;

    // The method is asked before the group: it refuses a member of the group.
    gAuth.fAnswer = false;
    // User "rest" with "pw" is in group 9 and would be let in by the group alone. The refusal
    // shows that the method's answer is final and the group is not asked as a second chance.
    EXPECT_EQ(Decide("rest", "pw"), kBridgeErr_LoginRefused);
    ASSERT_EQ(gAuth.fParams.size(), 4u);
    EXPECT_EQ(gAuth.fParams[0], "rest");
    EXPECT_EQ(gAuth.fParams[1], "pw");
    EXPECT_EQ(gAuth.fParams[3], "127.0.0.1");

    // It accepts a user the rules do not know.
    gAuth.fAnswer = true;
    EXPECT_EQ(Decide("somebody", "x"), VE_OK);

    // A run that fails refuses even though $0 came back true.
    gAuth.fRuns = false;
    EXPECT_EQ(Decide("rest", "pw"), kBridgeErr_LoginRefused);
    // One call for each of the three decisions: refused, accepted, failed. The failed one leaves
    // $0 true, so a bridge looking at the value alone would let the user in.
    EXPECT_EQ(gAuth.fCalls, 3);
}

TEST_F(RestLogin, AcceptRestConnectionNeedsWebServerAndProcess)
{
    // Rules and method would both accept this user, so the refusals below can come only from the
    // missing web server or process.
    SetB8ZLoginRules(&fRules);
    gAuth.fDefined = true;
    gAuth.fAnswer = true;
    VUUID session;
    session.Regenerate();

    // No web server: refused, and the authentication method never runs.
    EXPECT_FALSE(fBridge.AcceptRestConnection(VString("rest"), VString("pw"), session, VString("::1"), false, nullptr));
    // A web server with no web process to give: refused the same way.
    SetB8ZWebServices(&fWeb);
    EXPECT_FALSE(fBridge.AcceptRestConnection(VString("rest"), VString("pw"), session, VString("::1"), false, nullptr));
    // One entry: the first attempt had no web server to ask, and the second asked once, for a
    // process named "REST".
    EXPECT_EQ(fWeb.fAsked, std::vector<std::string>{"REST"});
    EXPECT_EQ(gAuth.fCalls, 0);
}

// ---- method list and calls ------------------------------------------------

class TestMethodInfo : public VMethodInfo {
public:
    // A table number of 0 means that the method belongs to no table; the list test sees it turned
    // into an empty table name.
    TestMethodInfo(const char* inName, uint8_t inMode, int16_t inTable)
        : fName(inName), fMode(inMode), fTable(inTable)
    {
    }
    void GetName(VString& outName) const override { outName = fName; }
    bool IsVisible(bool) const override { return true; }
    bool Is8ZActionAllowed() const override { return false; }
    uint8_t GetRESTMode() const override { return fMode; }
    int16_t GetRESTTable() const override { return fTable; }

private:
    VString fName;
    uint8_t fMode;
    int16_t fTable;
};

// A catalogue of named methods with their REST exposure.
class TestMethodList : public VMethodList {
public:
    TestMethodList() : VMethodList(nullptr, false) {}
    // The list holds one reference for each info and gives it back here. Infos handed out earlier
    // carry a reference of their own and can outlive the list.
    ~TestMethodList() override
    {
        for (auto& entry : fInfos)
            entry.second->Release();
    }
    // fOrder keeps the order of the calls to Add, which a map sorted by name would lose. Names
    // must be added once: a second Add would replace the pointer in the map without releasing the
    // first info.
    void Add(const char* inName, uint8_t inMode, int16_t inTable = 0)
    {
        fOrder.push_back(inName);
        fInfos[inName] = new TestMethodInfo(inName, inMode, inTable);
    }
    VMethodInfo* RetainMethodInfo(int32_t) const override { return nullptr; }
    // An unknown name gives null. A found info gets an extra reference that the caller has to
    // release.
    VMethodInfo* RetainMethodInfo(const VString& inName) const override
    {
        auto it = fInfos.find(inName.ToStdString());
        return it == fInfos.end() ? nullptr : RetainRefCountable(static_cast<VMethodInfo*>(it->second));
    }
    // Old content of the vector is dropped without being released, so callers pass one that owns
    // nothing. Methods with eMethodREST_None are left out, and each info returned is counted for
    // the caller.
    void GetRESTMethods(int16_t, std::vector<VMethodInfo*>& outInfos) const override
    {
        outInfos.clear();
        for (const std::string& name : fOrder)
            if (fInfos.at(name)->GetRESTMode() != eMethodREST_None)
                outInfos.push_back(RetainRefCountable(static_cast<VMethodInfo*>(fInfos.at(name))));
    }
    int32_t GetMethodIDFromName(const VString&) const override { return 0; }
    int32_t GetCount() const override { return int32_t(fOrder.size()); }
    bool Remove(int32_t, V8ZUserLock*) override { return false; }
    bool GetMethodName(int32_t, VString&) const override { return false; }
    bool SetMethodName(int32_t, const VString&, V8ZUserLock*) override { return false; }
    bool AddMethod(int32_t, const VString&, VJSONObject*, V8ZUserLock*) override { return false; }
    bool SetMethodAttributes(int32_t, VJSONObject*, V8ZUserLock*) override { return false; }
    bool SetMethodTrashed(int32_t, const VString&, bool, V8ZUserLock*) override { return false; }
    void GetCompilerMethods(std::vector<int32_t>&) const override {}
    bool ApplyFlagsToAllMethodsStartingWith(int32_t, bool, const VString&, std::vector<int32_t>*) override
    {
        return false;
    }
    bool HasAtLeastOneExportedMethod() const override { return false; }
    void GetRemoteMethods(std::vector<int32_t>&) const override {}
    bool ClearRESTForTable(int16_t) override { return false; }
    void _Save() override {}
    VMethodInfo* RetainNthMethodInfo(int32_t) const override { return nullptr; }
    VMethodInfo* RetainExportedMethodInfo(int32_t&) const override { return nullptr; }

private:
    std::vector<std::string> fOrder;
    std::map<std::string, TestMethodInfo*> fInfos;
};

TEST(RestMethods, ListGivesPublishedMethodsWithTableNames)
{
    std::string dir;
    VRefPtr<CDB8ZBase> base;
    ASSERT_TRUE(enginetest::CreateEngineBase("rest", dir, base));
    VError err = VE_OK;
    VRefPtr<CDB8ZTable> table(base->CreateTable(VString("People"), {enginetest::Def("Name", DB8Z_String, 40)}, err),
                              false);
    ASSERT_TRUE(table);
    {
        // The inner block closes the database, the bridges and the list before CloseEngineBase
        // releases the base and its directory.
        enginetest::EngineDatabase database;
        ASSERT_TRUE(database.Open(base.Get()));
        TestMethodList methods;
        methods.Add("Hidden", eMethodREST_None);
        methods.Add("Ping", eMethodREST_Table);
        // Table 1 is "People", the first table created in this base, so the bridge has to find
        // that name through the database.
        methods.Add("Adults", eMethodREST_CurrentSelection, 1);

        VComponentBridgeDB8Z bridge(database.Get(), &methods);
        std::vector<Public8ZMethodInfo> list;
        ASSERT_EQ(bridge.Get8ZMethods(list), VE_OK);
        // "Hidden" is dropped, and the other two come in the order they were added, not sorted by
        // name: "Ping" stands before "Adults".
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].fName.ToStdString(), "Ping");
        EXPECT_EQ(list[0].fTable.ToStdString(), "");
        EXPECT_EQ(list[0].fRESTMode, eMethodREST_Table);
        EXPECT_EQ(list[1].fName.ToStdString(), "Adults");
        EXPECT_EQ(list[1].fTable.ToStdString(), "People");
        EXPECT_EQ(list[1].fRESTMode, eMethodREST_CurrentSelection);

        // Without a database the list is empty.
        VComponentBridgeDB8Z closed(nullptr, &methods);
        // Three empty entries are put in first, so that an empty list afterwards proves the bridge
        // cleared it and did not just add nothing.
        list.resize(3);
        EXPECT_EQ(closed.Get8ZMethods(list), VE_OK);
        EXPECT_TRUE(list.empty());
    }
    enginetest::CloseEngineBase(base, dir);
}

// Two catalogues meet here: the harness holds the code that can run, and fMethods says what is
// published. The tests differ in whether a method is in one, both or neither.
class RestCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        fMethods.Add("Add", eMethodREST_Table);
        fMethods.Add("Greet", eMethodREST_Table);
        fMethods.Add("Broken", eMethodREST_Table);
        fMethods.Add("Secret", eMethodREST_None);
        fHarness.AddMethod("Add", "$0:=$1+$2");
        // $0 is the object passed as $1, with a property added. For {"name":"Ann"} and [1,2,3]
        // that gives {"name":"Ann","count":3}.
        fHarness.AddMethod("Greet", "$0:=$1\n$0.count:=$2.length");
        // $0 is set before the line that fails, so there is a result for the bridge to throw away.
        fHarness.AddMethod("Broken", "$0:=1\nvX:=1+\"x\"");
        // Leaves a trace outside the method: if the code ran in spite of the refusal, <>secretRan
        // would be 1. SetUp sets it to 0 first.
        fHarness.AddMethod("Secret", "<>secretRan:=1\n$0:=42");
        fHarness.AddMethod("Unlisted", "$0:=7");
        ASSERT_EQ(fHarness.Run("<>secretRan:=0"), 0);
        // The error context is shared beyond a single test, so it is emptied here and in TearDown;
        // otherwise the checks for an empty context would see older errors.
        VErrorContext::Current().Clear();
    }
    void TearDown() override { VErrorContext::Current().Clear(); }

    // Parses the parameters from JSON text and runs the method in the harness context. inParams
    // has to be a JSON array, because params.GetArray() is passed on; "[]" stands for no
    // parameters.
    VError Call(const char* inName, const char* inParams, VJSONValue& outResult)
    {
        VJSONValue params;
        EXPECT_EQ(VJSONImporter::ParseString(VString(inParams), params), VE_OK) << inParams;
        return fBridge.CallMethodInContext(&fHarness.Context(), VString(inName), params.GetArray(), nullptr,
                                           outResult);
    }

    // The bridge keeps a pointer to this list, so the list is declared before it: members are
    // built in this order and destroyed in reverse, and the list is there for the bridge's whole
    // life.
    TestMethodList fMethods;
    VComponentBridgeDB8Z fBridge{nullptr, &fMethods};
    interp_test::Harness fHarness;
};

TEST_F(RestCalls, PublishedMethodTakesJSONAndReturnsJSON)
{
    VJSONValue result;
    ASSERT_EQ(Call("Add", "[2,40]", result), VE_OK);
    EXPECT_EQ(result.GetNumber(), 42);

    VError err = Call("Greet", "[{\"name\":\"Ann\"},[1,2,3]]", result);
    ASSERT_EQ(err, VE_OK) << LanguageErrorNumber(err);
    VString text;
    VJSONWriter writer;
    ASSERT_EQ(writer.StringifyValue(result, text), VE_OK);
    EXPECT_EQ(text.ToStdString(), "{\"name\":\"Ann\",\"count\":3}");
    // A successful call must leave nothing behind in the error context either, not just return
    // VE_OK.
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
}

TEST_F(RestCalls, RefusedOrFailedCallsLeaveTheResultUndefined)
{
    struct Case {
        const char* fName;
        VError fError;
    };
    // "Nowhere" is in neither catalogue and gives the language's own error. "Secret" is listed as
    // not published and "Unlisted" has code but no entry, and the caller is told the same for
    // both.
    const Case cases[] = {
        {"Nowhere", LanguageErrorCode(kLangErr_NoSuchMethod)},
        // Existing code that is not published for REST, or not in the list.
        {"Secret", kBridgeErr_NotCallableFromSQL},
        {"Unlisted", kBridgeErr_NotCallableFromSQL},
    };
    for (const Case& c : cases) {
        VErrorContext::Current().Clear();
        // A value is put in first, so that an undefined result proves the bridge reset it. The
        // error has to be both returned and present in the error context.
        VJSONValue result(1.0);
        EXPECT_EQ(Call(c.fName, "[]", result), c.fError) << c.fName;
        EXPECT_TRUE(result.IsUndefined()) << c.fName;
        EXPECT_TRUE(VErrorContext::Current().Contains(c.fError)) << c.fName;
    }
    // The error code alone could also come after a run; the untouched variable shows that the
    // refusal came before any code of "Secret" was executed.
    EXPECT_EQ(fHarness.Real("<>secretRan"), 0);

    // The unknown method's error names it in parentheses.
    VErrorContext::Current().Clear();
    VJSONValue result;
    (void)Call("Nowhere", "[]", result);
    VErrorBase* last = VErrorContext::Current().GetLast();
    ASSERT_NE(last, nullptr);
    EXPECT_NE(last->GetMessage().ToStdString().find("(Nowhere)"), std::string::npos);

    // A language error during the run is the call's error, $0 is dropped.
    VErrorContext::Current().Clear();
    // The result starts as 1, the same value "Broken" gives $0 before it fails, so a result that
    // was kept and one that was copied would both be caught.
    result = VJSONValue(1.0);
    VError err = Call("Broken", "[]", result);
    EXPECT_NE(err, VE_OK);
    EXPECT_TRUE(result.IsUndefined());
}

TEST_F(RestCalls, OutsideALanguageProcessNothingRuns)
{
    // With no web server set there is no process that the call could be handed to. The previous
    // one is put back at the end, as the setting is global.
    VB8ZWebServices* previous = SetB8ZWebServices(nullptr);
    VJSONValue result(1.0);
    // The plain-thread forms: no language process of ours here, no web server.
    EXPECT_EQ(fBridge.Call8ZMethod(VString("Add"), nullptr, nullptr, nullptr, nullptr, result, nullptr, nullptr),
              kBridgeErr_NoLanguageProcess);
    EXPECT_TRUE(result.IsUndefined());
    result = VJSONValue(1.0);
    // This overload reports the same situation with a component error and not a bridge error, and
    // it also resets the result.
    EXPECT_EQ(fBridge.Call8ZMethod(VString("Add"), nullptr, result, nullptr, nullptr), MakeError(kCOMPONENT_TOOLBOX, 1));
    EXPECT_TRUE(result.IsUndefined());
    SetB8ZWebServices(previous);
}

// REST calls over a real engine base: the caller's selection becomes the
// table's current selection, and a $0 that stands for a selection hands a
// table's selection back.
class RestSelections : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(enginetest::CreateEngineBase("rsel", fDir, fBase));
        VError err = VE_OK;
        // The order fixes the table numbers the tests use: "People" is table 1 and "Pets" is table
        // 2.
        for (const char* name : {"People", "Pets"}) {
            VRefPtr<CDB8ZTable> table(fBase->CreateTable(VString(name), {enginetest::Def("Name", DB8Z_String, 40)}, err),
                                      false);
            ASSERT_TRUE(table) << name;
        }
        ASSERT_TRUE(fDatabase.Open(fBase.Get()));
        // The database has to be open before it becomes the host and before a process is made for
        // it. Attaching the process's base context to the harness lets language code and the tests
        // work on the same current selections.
        db_SetHostDatabase(fDatabase.Get());
        fProcess = enginetest::NewEngineProcess(fDatabase.Get());
        db_AttachBaseContext(&fHarness.Context(), fProcess.fBase.Get());
        fMethods.Add("Echo", eMethodREST_CurrentSelection, 1);
        fHarness.AddMethod("Echo", "$0:=$1");
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the context is detached before the process that
        // holds it goes, and the base is closed last, when the database no longer uses it.
        db_AttachBaseContext(&fHarness.Context(), nullptr);
        fProcess = {};
        db_SetHostDatabase(nullptr);
        fDatabase.Reset();
        enginetest::CloseEngineBase(fBase, fDir);
        VErrorContext::Current().Clear();
    }
    CDB8ZTable* Engine(int16_t inTable) { return fProcess.fBase->GetTableContext(inTable, true)->GetDB8ZTable(); }
    // Calls "Echo" for table 1, so whatever JSON is sent comes back as $0. ioSelection works both
    // ways: it brings the caller's selection in and takes a selection result out.
    VError Echo(const char* inJSON, CDB8ZSelection** ioSelection)
    {
        VJSONValue params, result;
        EXPECT_EQ(VJSONImporter::ParseString(VString(inJSON), params), VE_OK);
        return fBridge.CallMethodInContext(&fHarness.Context(), VString("Echo"), params.GetArray(), nullptr, result,
                                           Engine(1), ioSelection, nullptr);
    }

    std::string fDir;
    VRefPtr<CDB8ZBase> fBase;
    enginetest::EngineDatabase fDatabase;
    enginetest::EngineProcess fProcess;
    interp_test::Harness fHarness;
    TestMethodList fMethods;
    VComponentBridgeDB8Z fBridge{nullptr, &fMethods};
};

TEST_F(RestSelections, IncomingSelectionIsInstalledAndSelectionResultsComeBack)
{
    ASSERT_NE(Engine(1), nullptr);
    CDB8ZSelection* incoming = Engine(1)->NewSelection();
    ASSERT_NE(incoming, nullptr);
    // The slot is the variable the bridge changes; incoming keeps the address for the comparisons
    // that follow.
    CDB8ZSelection* slot = incoming;

    // A plain result: the selection is taken from the slot and installed.
    ASSERT_EQ(Echo("[1]", &slot), VE_OK);
    EXPECT_EQ(slot, nullptr);
    // The same object is now the table's current selection. The caller's reference went with it,
    // which is why the test does not release incoming after this call.
    EXPECT_EQ(fProcess.fBase->GetTableContext(1, true)->GetDB8ZSelection(), incoming);

    // The table's current selection comes back, counted for the caller.
    ASSERT_EQ(Echo("[{\"__$SELECTION\":true,\"__$TABLE\":1}]", &slot), VE_OK);
    // The result names table 1, whose current selection was installed by the call before, so the
    // same object returns. The slot was null on entry, and the selection stayed in place.
    ASSERT_EQ(slot, incoming);
    // Gives back the reference counted for the caller. The table's own remains, and the slot is
    // set to null so that the next call brings no selection in.
    slot->Release();
    slot = nullptr;

    // A table without a selection gives a new one of that table.
    ASSERT_EQ(fProcess.fBase->GetTableContext(2, true)->GetDB8ZSelection(), nullptr);
    ASSERT_EQ(Echo("[{\"__$SELECTION\":true,\"__$TABLE\":2}]", &slot), VE_OK);
    ASSERT_NE(slot, nullptr);
    // Table 2 has no current selection, so the object has to be a new one and must not be the
    // selection of table 1, for which the call is made.
    EXPECT_NE(slot, incoming);
    slot->Release();
    slot = nullptr;

    // No selection flag, no table number or no such table: nothing comes back.
    for (const char* json : {"[{\"__$SELECTION\":false,\"__$TABLE\":1}]", "[{\"__$SELECTION\":true}]",
                             "[{\"__$SELECTION\":true,\"__$TABLE\":99}]"}) {
        // All three calls succeed: JSON that does not describe a selection is an ordinary result.
        // The slot is null before each, so a null afterwards means that nothing was put there.
        ASSERT_EQ(Echo(json, &slot), VE_OK) << json;
        EXPECT_EQ(slot, nullptr) << json;
    }
}

}  // namespace
}  // namespace ovak
