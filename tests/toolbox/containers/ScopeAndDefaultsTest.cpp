// Error scopes push exactly once when they end; the small toolbox records
// (environment map, credentials, XML bases) and the interface defaults.
#include <gtest/gtest.h>

#include "platform/core/VAuthInfos.h"
#include "platform/core/VEnvironmentVariables.h"
#include "platform/xml/VLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/core/detail/VXMLHandlerBase.h"
#include "toolbox/detail/StThrowError.h"
#include "toolbox/detail/VInterfaceDefaults.h"

using namespace ovak;

namespace {

// Tests the error scope, which creates an error object at once and hands it to the current error
// context when the block ends, whichever way it is left. The remaining tests cover small records
// and interface base classes: their state after construction, what their setters keep, and who
// holds a reference count. Minimal subclasses supply only a few methods, so that calls through the
// base reach the inherited defaults. Several output arguments start with wrong values on purpose,
// which shows whether the called code really writes them.
constexpr VError kTestError = MakeError(FourCC("test"), 7);

class ScopeTest : public ::testing::Test {
protected:
    void SetUp() override { VErrorContext::Current().Clear(); }
    void TearDown() override { VErrorContext::Current().Clear(); }
};

// Declares a scope, fills it, and leaves by one of three exits.
int Fail(int inExit, size_t& outDepthInside)
{
    // Declared first, so its destructor runs on each of the returns below.
    StThrowError<VErrorBase> error(kTestError);
    error->SetMessage(VString("filled while the scope lives"));
    // Read while the scope is alive; the caller expects 0 here and 1 after the return.
    outDepthInside = VErrorContext::Current().GetCount();
    if (inExit == 0)
        return 0;
    if (inExit == 1)
        return 1;
    // The loop has no end condition and leaves only through the return at i = 3, which makes the
    // third exit one from inside nested statements.
    for (int i = 0;; ++i)
        if (i == 3)
            return 2;
}

class Error2 : public VErrorBase {
public:
    Error2(VError inCode, int inA, const char* inB) : VErrorBase(inCode), fA(inA), fB(inB) {}
    int fA;
    VString fB;
};

}  // namespace

TEST_F(ScopeTest, PushesExactlyOnceAtScopeEnd)
{
    for (int exit : {0, 1, 2}) {
        // The fixture clears once per test, but each exit needs its own empty stack for the count
        // of 1 to mean one push.
        VErrorContext::Current().Clear();
        // A value the function cannot leave by accident: reading 0 afterwards proves that it was
        // set.
        size_t inside = 99;
        EXPECT_EQ(Fail(exit, inside), exit);
        EXPECT_EQ(inside, 0u) << "nothing is pushed while the scope lives";
        ASSERT_EQ(VErrorContext::Current().GetCount(), 1u) << "exit " << exit;
        VErrorBase* err = VErrorContext::Current().GetLast();
        EXPECT_EQ(err->GetError(), kTestError);
        EXPECT_EQ(err->GetMessage().ToStdString(), "filled while the scope lives");
        // A count of 2 would mean that the scope's reference was never given up and the error
        // would leak.
        EXPECT_EQ(err->GetRefCount(), 1) << "the stack took over the scope's count";
    }
}

TEST_F(ScopeTest, TakesAnyConstructorArgumentsAndTheWord)
{
    {
        // The arguments are passed on to the constructor of the error type, here a code, a number
        // and a text.
        StThrowError<Error2> error(kTestError, 42, "b");
        EXPECT_EQ(error.GetWord(), 0u);
        EXPECT_EQ(error->fA, 42);
        error.SetWord(5);
    }
    // The cast succeeds only if the derived object itself was pushed, with its extra fields
    // intact.
    auto* err = dynamic_cast<Error2*>(VErrorContext::Current().GetLast());
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->fB.ToStdString(), "b");

    // An error whose scope ends while the context is silenced is dropped, so the count stays at
    // the 1 from before. The context is shared, so silence has to be lifted again.
    VErrorContext::Current().Silence(true);
    { StThrowError<VErrorBase> silenced(kTestError); }
    VErrorContext::Current().Silence(false);
    EXPECT_EQ(VErrorContext::Current().GetCount(), 1u);
}

TEST(EnvironmentVariablesTest, MapOfNamesToValues)
{
    // AdoptRef takes over the count the object is born with, so it is 1 and not 2.
    VRefPtr<VEnvironmentVariables> env = AdoptRef(new VEnvironmentVariables);
    EXPECT_EQ(env->GetRefCount(), 1);
    EXPECT_TRUE(env->IsEmpty());
    EXPECT_TRUE(env->GetExtra().IsEmpty());
    EXPECT_TRUE(env->SetEnvironmentVariableValue(VString("PATH"), VString("/bin")));
    // Names that differ only in case are separate entries, while the second "PATH" replaces "/bin"
    // with "/sbin". With the empty name refused, two entries remain.
    EXPECT_TRUE(env->SetEnvironmentVariableValue(VString("Path"), VString("/usr/bin")));
    EXPECT_TRUE(env->SetEnvironmentVariableValue(VString("PATH"), VString("/sbin")));
    EXPECT_FALSE(env->SetEnvironmentVariableValue(VString(), VString("x")));
    EXPECT_EQ(env->GetCount(), 2u);

    // name, case-sensitive, found, value
    struct Case {
        // Ignoring case, "path" matches both entries and the value of "PATH" is expected. It was
        // both added first and sorts first, so the case does not show which of the two decides.
        const char* name;
        bool caseSensitive, found;
        const char* value;
    } cases[] = {
        {"PATH", true, true, "/sbin"},  {"Path", true, true, "/usr/bin"}, {"path", true, false, ""},
        {"path", false, true, "/sbin"}, {"HOME", false, false, ""},
    };
    for (const Case& c : cases) {
        // A failed lookup must empty the output, so an old value cannot pass for a found one.
        VString value("stale");
        EXPECT_EQ(env->GetEnvironmentVariableValue(VString(c.name), value, c.caseSensitive), c.found) << c.name;
        EXPECT_EQ(value.ToStdString(), c.value) << c.name;
    }
    env->Clear();
    EXPECT_TRUE(env->IsEmpty());
}

TEST(AuthInfosTest, EmptyAtConstructionAndClear)
{
    VAuthInfos auth;
    EXPECT_FALSE(auth.IsPresent());
    EXPECT_EQ(auth.GetAuthenticationMethod(), 0);
    // A password alone, without a user name or method, is enough to count as present.
    auth.SetPassword(VString("pw"));
    EXPECT_TRUE(auth.IsPresent());
    auth.SetAuthenticationMethod(VAuthInfos::AUTH_BASIC);
    auth.Clear();
    EXPECT_FALSE(auth.IsPresent());
    EXPECT_TRUE(auth.GetPassword().IsEmpty());
    EXPECT_EQ(auth.GetAuthenticationMethod(), 0);
}

TEST(XMLBasesTest, ParserReleasesItsHandler)
{
    auto* handler = new IXMLHandler;
    EXPECT_EQ(handler->GetRefCount(), 1);
    EXPECT_EQ(handler->GetRefCon(), 0u);
    EXPECT_TRUE(handler->GetText().IsEmpty());
    {
        VXMLParser parser(handler);
        // The parser adds its own count and drops it in its destructor. The remaining one belongs
        // to the test, which releases it at the end.
        EXPECT_EQ(handler->GetRefCount(), 2);
    }
    EXPECT_EQ(handler->GetRefCount(), 1);
    handler->Release();
}

namespace {

// Overrides only what every implementer must provide, like a tree.
class Tree : public IWatchable_Base {
public:
    int32_t IW_CountProperties() override { return 1; }
    void IW_GetPropName(int32_t, VValueSingle&) override {}
    void IW_GetPropValue(int32_t, VValueSingle&) override {}
};
// A form context also has its own icon.
class FormContext : public Tree {
public:
    int32_t IW_GetIconID(int32_t) override { return 1234; }
};

class Factory : public VTCPConnectionHandlerFactory {
public:
    // Present because the factory has to be instantiated; no test here calls it, and it reports
    // that it is not implemented.
    VConnectionHandler* CreateConnectionHandler(VError& outError) override
    {
        outError = VE_UNIMPLEMENTED;
        return nullptr;
    }
    int32_t GetType() override { return 1; }
    VError AddNewPort(int32_t inPort) override
    {
        // Ports are only remembered in order; no socket is opened.
        fPorts.push_back(inPort);
        return VE_OK;
    }
    VError GetPorts(std::vector<int32_t>& outPorts) override
    {
        outPorts = fPorts;
        return VE_OK;
    }
    std::vector<int32_t> fPorts;
};

}  // namespace

TEST(InterfaceDefaultsTest, WatchableDefaults)
{
    Tree tree;
    FormContext form;
    IWatchable_Base* watched[] = {&tree, &form};
    for (IWatchable_Base* w : watched) {
        EXPECT_FALSE(w->IW_IsWatchable());
        // The flag starts true and the child non-null, so the default has to reset both for the
        // checks to pass.
        bool flag = true;
        IWatchable_Base* child = w;
        w->IW_GetPropInfo(0, flag, &child);
        EXPECT_FALSE(flag);
        EXPECT_EQ(child, nullptr);
        std::vector<IWatchableMenuInfo> items(2);
        EXPECT_FALSE(w->IW_UseCustomMenu(0, items));
        EXPECT_EQ(items.size(), 2u) << "items untouched";
        // These two defaults return nothing that could be checked; the calls only have to
        // complete.
        w->IW_HandleCustomMenu(1);
        w->IW_DumpLeaks();
    }
    // The default icon comes from the base class, and the override replaces it for form contexts
    // alone.
    EXPECT_EQ(tree.IW_GetIconID(3), 925);
    EXPECT_EQ(form.IW_GetIconID(3), 1234);
}

TEST(InterfaceDefaultsTest, TCPFactoryAddressAndSecureFlag)
{
    VRefPtr<Factory> factory = AdoptRef(new Factory);
    EXPECT_EQ(factory->GetRefCount(), 1);
    EXPECT_TRUE(factory->GetIP().IsEmpty());
    EXPECT_FALSE(factory->IsSSL());

    EXPECT_EQ(factory->AddNewPort(8080), VE_OK);
    VString address("127.0.0.1");
    EXPECT_EQ(factory->SetIP(address), VE_OK);
    EXPECT_EQ(factory->SetIsSSL(true), VE_OK);
    address.AppendCString("9");   // the factory kept its own copy
    EXPECT_EQ(factory->GetIP().ToStdString(), "127.0.0.1");
    EXPECT_TRUE(factory->IsSSL());
    std::vector<int32_t> ports;
    EXPECT_EQ(factory->GetPorts(ports), VE_OK);
    EXPECT_EQ(ports, std::vector<int32_t>{8080});
}

TEST(LocalizationManagerTest, FirstFolderOrNull)
{
    VRefPtr<VLocalizationManager> manager = AdoptRef(new VLocalizationManager);
    EXPECT_EQ(manager->GetLocalizationFolder(), nullptr);
    // A null folder is accepted into the list, and the getter's answer is then the same as for an
    // empty list.
    manager->AppendLocalizationFolder(nullptr);
    EXPECT_EQ(manager->GetLocalizationFolder(), nullptr) << "a null first entry";
    manager->ClearLocalizationFolders();

    VRefPtr<VFolder> en = AdoptRef(new VFolder(VFilePath(VString("/res/en.lproj/"))));
    VRefPtr<VFolder> fr = AdoptRef(new VFolder(VFilePath(VString("/res/fr.lproj/"))));
    manager->AppendLocalizationFolder(en);
    manager->AppendLocalizationFolder(fr);
    EXPECT_EQ(manager->GetLocalizationFolder(), en.Get());
    // One count belongs to the local variable and one to the list.
    EXPECT_EQ(en->GetRefCount(), 2) << "held by the list; the getter adds no count";
    // This was the only reference, so the manager is destroyed and its list lets go of the
    // folders.
    manager = nullptr;
    EXPECT_EQ(en->GetRefCount(), 1);
}
