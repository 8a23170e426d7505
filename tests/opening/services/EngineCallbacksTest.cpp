// The engine's less used callbacks and the SQL bridge's calls into the
// application: the REST session an engine context serves reaches the web
// server's choice of process, formulas become formula objects and engine
// expressions, language contexts are made only in language processes, the
// application's localization manager is handed out retained, and the test
// call runs "Method81" only when it exists.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "database/detail/VDB8ZLanguageExpression.h"
#include "database/services/VComponentBridgeDB8Z.h"
#include "database/services/VComponentBridgeSQL.h"
#include "opening/VXliffLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VTime.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZApplicationIntf.h"

namespace fs = std::filesystem;

namespace ovak {
namespace {

// An engine base on a temporary structure file, with one process context.
class EngineContextFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        VErrorContext::Current().Clear();
        fDir = fs::temp_directory_path() / ("engine_callbacks_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(fDir);
        fs::create_directories(fDir);
        VError err = VE_OK;
        fBase = AdoptRef(CDB8ZManager::Get()->CreateBase(VString((fDir / "s.8ZB").c_str()), nullptr, err));
        ASSERT_TRUE(fBase) << err;
        fContext = AdoptRef(CDB8ZManager::Get()->NewContext());
        fEngine = AdoptRef(fContext->RetainDataBaseContext(fBase.Get(), true));
        ASSERT_TRUE(fEngine);
    }
    void TearDown() override
    {
        fEngine = nullptr;
        fContext = nullptr;
        if (fBase)
            fBase->Close();
        fBase = nullptr;
        fs::remove_all(fDir);
        VErrorContext::Current().Clear();
    }

    fs::path fDir;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZContext> fContext;
    VRefPtr<CDB8ZBaseContext> fEngine;
};

// Web services that note what the bridge asked for and have no process.
class NotingWebServices : public VB8ZWebServices {
public:
    V8ZTaskConcrete* RetainWebProcess(const VString&, const VUUID&) override { return nullptr; }
    void ReleaseWebProcess(V8ZTaskConcrete*) override {}
    int32_t GetRESTAccessGroup() const override { return 0; }
    V8ZTaskConcrete* RetainWebProcessWithDBZ8ContextUUID(const VUUID& inContext, int32_t inTimeOut,
                                                         const VString& inName, const VUUID& inSession) override
    {
        ++fAsked;
        fContext = inContext;
        fTimeOut = inTimeOut;
        fName = inName.ToStdString();
        fSession = inSession;
        return nullptr;
    }
    int fAsked = 0;
    VUUID fContext, fSession;
    int32_t fTimeOut = 0;
    std::string fName;
};

TEST_F(EngineContextFixture, TheSessionOfAnEngineContextChoosesTheWebProcessOfARESTCall)
{
    // Nothing set: no session, no expiry; the context's identifier stays
    // the same from one request to the next.
    VUUID session(true);
    VTime expires;
    DB8ZGetContextSession(fEngine.Get(), session, expires);
    EXPECT_TRUE(session.IsNullUUID());
    EXPECT_TRUE(expires.IsNullDate());
    const VUUID id = DB8ZGetContextID(fEngine.Get());
    EXPECT_FALSE(id.IsNullUUID());
    EXPECT_EQ(DB8ZGetContextID(fEngine.Get()), id);
    EXPECT_TRUE(DB8ZGetContextID(nullptr).IsNullUUID());

    const VUUID given(true);
    DB8ZSetContextSession(fEngine.Get(), given, VTime(1234567));
    DB8ZGetContextSession(fEngine.Get(), session, expires);
    EXPECT_EQ(session, given);
    EXPECT_EQ(expires.GetStamp(), 1234567);

    // A REST call from an engine thread asks for the process bound to that
    // context and session; without one nothing runs.
    NotingWebServices web;
    VB8ZWebServices* previous = SetB8ZWebServices(&web);
    VComponentBridgeDB8Z bridge(nullptr, nullptr);
    VJSONValue result(1.0);
    EXPECT_EQ(bridge.Call8ZMethod(VString("Ping"), nullptr, nullptr, nullptr, nullptr, result, fEngine.Get(), nullptr),
              kBridgeErr_NoLanguageProcess);
    SetB8ZWebServices(previous);
    EXPECT_TRUE(result.IsUndefined());
    EXPECT_EQ(web.fAsked, 1);
    EXPECT_EQ(web.fContext, id);
    EXPECT_EQ(web.fSession, given);
    EXPECT_EQ(web.fTimeOut, 10);
    EXPECT_EQ(web.fName, "REST");

    // The session is not part of the identification that other processes
    // may read (a lock holder's), and it ends with its context.
    VString text;
    given.GetString(text);
    const VValueBag& identification = fEngine->GetExtraData();
    for (VIndex i = 1; i <= identification.GetAttributesCount(); ++i) {
        VString value;
        identification.GetNthAttribute(i, nullptr)->GetString(value);
        EXPECT_NE(value.ToStdString(), text.ToStdString());
    }
    const CDB8ZBaseContext* ended = fEngine.Get();
    fContext->CloseDataBaseContext(fBase.Get());
    fEngine = nullptr;
    DB8ZGetContextSession(const_cast<CDB8ZBaseContext*>(ended), session, expires);
    EXPECT_TRUE(session.IsNullUUID());
}

TEST(EngineCallbacks, FormulasBecomeFormulaObjectsAndEngineExpressions)
{
    interp_test::Harness harness;
    VComponentBridgeDB8Z bridge(harness.ApplicationDatabase(), nullptr);
    IDB8Z_ApplicationIntf& engine = bridge;

    VRefPtr<VJSONObject> formula = AdoptRef(engine.CreateFormulaObject(VString("1+2")));
    ASSERT_TRUE(formula);
    VRefPtr<DB8ZLanguageExpression> expression = AdoptRef(engine.CreateLanguageExpression(formula.Get()));
    ASSERT_TRUE(expression);
    auto* language = dynamic_cast<VDBLanguageExpression*>(expression.Get());
    ASSERT_NE(language, nullptr);
    EXPECT_NE(language->GetFormula(), nullptr);
    expression = AdoptRef(engine.CreateLanguageExpression(VString("1+2")));
    EXPECT_TRUE(expression);

    // A text cannot carry local variables, whichever way it comes.
    EXPECT_EQ(engine.CreateFormulaObject(VString("$x+1")), nullptr);
    EXPECT_EQ(engine.CreateLanguageExpression(VString("$x+1")), nullptr);
    VErrorContext::Current().Clear();
    // Neither a non-formula object nor a bridge without database gives one.
    VRefPtr<VJSONObject> plain = AdoptRef(new VJSONObject);
    EXPECT_EQ(engine.CreateLanguageExpression(plain.Get()), nullptr);
    VComponentBridgeDB8Z closed(nullptr, nullptr);
    EXPECT_EQ(closed.CreateFormulaObject(VString("1+2")), nullptr);
    EXPECT_EQ(closed.CreateLanguageExpression(VString("1+2")), nullptr);
}

TEST_F(EngineContextFixture, LanguageContextsAndProgressOutsideALanguageProcess)
{
    VComponentBridgeDB8Z bridge(nullptr, nullptr);
    IDB8Z_ApplicationIntf& engine = bridge;
    EXPECT_EQ(engine.CreateLanguageContext(fContext.Get()), nullptr);
    engine.SetLanguageContext(fContext.Get());
    EXPECT_EQ(fEngine->GetAttachedData(), nullptr);
    engine.ReleaseLanguageContext(nullptr);

    VRefPtr<VProgressIndicator> plain = AdoptRef(engine.CreateProgressIndicatorNoUi());
    VRefPtr<VProgressIndicator> withUI = AdoptRef(engine.CreateProgressIndicatorWithUI());
    EXPECT_TRUE(plain);
    EXPECT_TRUE(withUI);
    EXPECT_EQ(engine.CreateServerProgressIndicator(VUUID(true), 1, VUUID(true)), nullptr);
}

// The method catalogue of the test call: names that exist, and the runs.
std::vector<std::string> gKnown;
std::vector<std::string> gRan;

class NotingRunner : public VB8ZMethodRunner {
public:
    void SetDatabaseID(const VString&) override {}
    bool SetDatabaseMethod(int16_t) override { return false; }
    bool SetMethodName(const VString& inName) override
    {
        fName = inName.ToStdString();
        return std::find(gKnown.begin(), gKnown.end(), fName) != gKnown.end();
    }
    bool IsSQLCallable() const override { return true; }
    bool Is8ZActionAllowed() const override { return true; }
    bool ExecuteMethod(const std::vector<VValueSingle*>& inParameters, ValueKind, VValueSingle*& outResult) override
    {
        gRan.push_back(fName + ":" + std::to_string(inParameters.size()));
        outResult = new VString("done");   // the call must free it
        return true;
    }
    bool IsDatabaseMethodDefined(int16_t) const override { return false; }

private:
    std::string fName;
};

VB8ZMethodRunner* NewNotingRunner() { return new NotingRunner; }

TEST(SqlBridgeApplication, TheTestCallRunsMethod81OnlyWhenItExists)
{
    VB8ZMethodRunnerFactory previous = SetB8ZMethodRunnerFactory(&NewNotingRunner);
    VComponentBridgeSQL bridge;
    gKnown.clear();
    gRan.clear();
    bridge.Test();
    EXPECT_TRUE(gRan.empty());
    gKnown = {"Method81"};
    bridge.Test();
    EXPECT_EQ(gRan, std::vector<std::string>{"Method81:0"});
    SetB8ZMethodRunnerFactory(nullptr);
    bridge.Test();   // no runner at all: nothing happens
    SetB8ZMethodRunnerFactory(previous);
    EXPECT_EQ(gRan.size(), 1u);
}

TEST(SqlBridgeApplication, TheLocalizationManagerIsHandedOutRetained)
{
    VRefPtr<V8ZLocalizationManager> previous(GetApplicationLocalizationManager());
    VComponentBridgeSQL bridge;
    SetApplicationLocalizationManager(nullptr);
    EXPECT_EQ(bridge.RetainLocalizationManager(), nullptr);

    const fs::path folder = fs::temp_directory_path() / ("sql_localization_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    VRefPtr<VXliffLocalizationManager> manager = AdoptRef(VXliffLocalizationManager::Create(folder.string()));
    ASSERT_TRUE(manager);
    SetApplicationLocalizationManager(manager.Get());
    const int32_t before = manager->GetRefCount();
    VRefPtr<V8ZLocalizationManager> handed = AdoptRef(bridge.RetainLocalizationManager());
    EXPECT_EQ(handed.Get(), manager.Get());
    EXPECT_EQ(manager->GetRefCount(), before + 1);
    SetApplicationLocalizationManager(previous.Get());
    fs::remove_all(folder);
}

}  // namespace
}  // namespace ovak
