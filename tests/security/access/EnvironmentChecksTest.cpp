// The environment and group checks as processes see them: ok2pass through
// the calling process's token, process 1's, or none; logins of one process
// or of the application; the refusal alerts and the error a refused form
// leaves; the front-process check; the modifier keys; the window title.
#include <gtest/gtest.h>

#include <atomic>

#include "app/detail/V8ZCoreApplication.h"
#include "database/V8ZDatabaseParameters.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "app/startup/detail/EnvironmentChecks8Z.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "platform/core/VBlob.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/XMacEvent.h"
#include "resources/CPseudoResContainer.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "tests/support/ApplicationStrings.h"
#include "tests/opening/windows/WindowsFixture.h"
#include "tests/support/InterceptingPresenter.h"

using namespace ovak;

namespace {

// Checks access answers by running small process bodies beside the test body and by calling the
// checks directly. The bodies record results in atomics, and the test body asserts on them once it
// has pumped the scheduler far enough. In the first test gStep carries the order: 1 when the
// holder is logged in, 2 when the asker has finished, 3 to let the holder end. The security
// manager, the host database, the modifier bits and the background flag are global, so a test that
// changes one puts it back before it ends.
constexpr int32_t kSales = 15001, kEmpty = 15002;

// Borrowed from the first test, which owns the manager. The process bodies reach it here because
// they are started with a null argument.
VSecurityManager* gManager = nullptr;
std::atomic<int> gStep{0};
std::atomic<int> gAnswers[6];
// Read between the asker's two logins. By the end the application login has moved process 1 to
// user 6, so a later reading could no longer show the 5 that the first login left alone.
std::atomic<int32_t> gProcessOneUserMidway{0};

// Gives -1 when no process has this number, 0 when it has no security token, and otherwise the
// token's user ID, so a process that ended early is not taken for one without a login.
int32_t UserOfProcess(int32_t inNumber)
{
    VRefPtr<V8ZTaskConcrete> p = AdoptRef(Get8ZTask(inNumber));
    if (!p)
        return -1;
    IRefCountable* held = p->GetLoginToken();
    auto* token = dynamic_cast<VSecurityToken*>(held);
    int32_t id = token != nullptr ? token->GetUserID() : 0;
    // Released through the base pointer, because a login token of another type leaves token null
    // while held still carries a reference. The ID was copied out before.
    if (held != nullptr)
        held->Release();
    return id;
}

// Process 1: runs as user 5 (in Sales) until released.
void HolderBody(V8ZTaskConcrete*, IRefCountable*)
{
    VRefPtr<VSecurityToken> anna = AdoptRef(gManager->RetainToken(5));
    (void)gManager->Login(anna.Get(), VSecurityManager::eLoginSheme_CurrentProcess);
    // Set after the login, since the test body starts the asker as soon as it sees 1 and the
    // asker's first question relies on process 1 being user 5.
    gStep = 1;
    // Process 1 has to stay alive while the asker falls back on its token and while the test body
    // reads its user after the application login.
    while (gStep < 3)
        VTaskMgr::YieldNow();
}

// Process 2: asks with no token of its own, then as user 7, then logs the
// application in as user 6.
void AskerBody(V8ZTaskConcrete*, IRefCountable*)
{
    // Both answers come from user 5: a member of Sales gives 1, the group without members gives 0.
    // A check that let everyone pass would answer 1 twice.
    gAnswers[0] = ok2pass(kSales, nullptr);   // process 1's user 5
    gAnswers[1] = ok2pass(kEmpty, nullptr);
    VRefPtr<VSecurityToken> carl = AdoptRef(gManager->RetainToken(7));
    (void)gManager->Login(carl.Get(), VSecurityManager::eLoginSheme_CurrentProcess);
    gProcessOneUserMidway = UserOfProcess(1);
    gAnswers[2] = ok2pass(kSales, nullptr);   // its own user 7
    VRefPtr<VSecurityToken> anna = AdoptRef(gManager->RetainToken(5));
    gAnswers[3] = ok2pass(kSales, anna.Get());   // the given token wins
    gAnswers[4] = ok2pass(0, nullptr);
    VRefPtr<VSecurityToken> bert = AdoptRef(gManager->RetainToken(6));
    // User 6 has not been logged in anywhere so far, so a 6 read from process 1 afterwards can
    // come only from this login.
    gAnswers[5] = gManager->Login(bert.Get(), VSecurityManager::eLoginSheme_Application);
    gStep = 2;
}

// Returns silently at the deadline, so a caller that depends on the condition asserts it next. The
// condition is tested first, and nothing is pumped when it already holds.
void RunUntil(const std::function<bool()>& inDone, int inMs = 10000)
{
    int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
    while (!inDone() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
}

TEST(EnvironmentChecks, Ok2passReadsTheCallersTokenThenProcessOnesThenGrants)
{
    // The holder must become process 1, so processes left by earlier tests have to end before any
    // is started here.
    RunUntil([] { return !HasActive8ZTasks(); });
    auto manager = AdoptRef(new VSecurityManager(false));
    ASSERT_TRUE(manager->_AddUser(1, VString("Designer"), ovak::VString("secret"), 0));
    ASSERT_TRUE(manager->_AddUser(5, VString("Anna"), ovak::VString("secret"), 0));
    ASSERT_TRUE(manager->_AddUser(6, VString("Bert"), ovak::VString("secret"), 0));
    ASSERT_TRUE(manager->_AddUser(7, VString("Carl"), ovak::VString("secret"), 0));
    ASSERT_TRUE(manager->_AddGroup(kSales, VString("Sales"), {5}));
    ASSERT_TRUE(manager->_AddGroup(kEmpty, VString("Empty"), {}));
    gManager = manager.Get();
    SetSecurityManager(manager.Get());

    // No process carries a token: everybody passes.
    EXPECT_TRUE(ok2pass(kEmpty, nullptr));

    gStep = 0;
    ASSERT_EQ(New8ZTask(&HolderBody, 0, VString("holder"), 4, uint32_t(0), nullptr, nullptr), 1);
    RunUntil([] { return gStep.load() >= 1; });
    ASSERT_EQ(gStep.load(), 1);
    ASSERT_GT(New8ZTask(&AskerBody, 0, VString("asker"), 4, uint32_t(0), nullptr, nullptr), 1);
    RunUntil([] { return gStep.load() >= 2; });
    ASSERT_EQ(gStep.load(), 2);

    EXPECT_EQ(gAnswers[0].load(), 1) << "without its own token the caller is process 1's user";
    EXPECT_EQ(gAnswers[1].load(), 0);
    EXPECT_EQ(gProcessOneUserMidway.load(), 5) << "a login of one process leaves the others alone";
    EXPECT_EQ(gAnswers[2].load(), 0) << "its own token counts once it has one";
    EXPECT_EQ(gAnswers[3].load(), 1);
    EXPECT_EQ(gAnswers[4].load(), 1);
    EXPECT_EQ(gAnswers[5].load(), 1);
    EXPECT_EQ(UserOfProcess(1), 6) << "an application login reaches the other user processes";

    gStep = 3;
    RunUntil([] { return !HasActive8ZTasks(); });
    // Done once the processes have ended, as they use gManager, and before the local reference
    // goes at the end of the scope, so no global outlives the manager it points at.
    SetSecurityManager(nullptr);
    gManager = nullptr;
}

TEST(EnvironmentChecks, LoginRefusesANullTokenOrAnUnknownUser)
{
    auto a = AdoptRef(new VSecurityManager(false));
    auto b = AdoptRef(new VSecurityManager(false));
    ASSERT_TRUE(a->_AddUser(5, VString("Anna"), ovak::VString(), 0));
    auto anna = AdoptRef(a->RetainToken(5));
    EXPECT_FALSE(a->Login(nullptr, VSecurityManager::eLoginSheme_CurrentProcess));
    EXPECT_FALSE(b->Login(anna.Get(), VSecurityManager::eLoginSheme_CurrentProcess)) << "user 5 is unknown to b";
}

// Starts at a value other than the expected -9991, so a process that never ran cannot pass.
std::atomic<int32_t> gFormError{1};

void RefusedFormBody(V8ZTaskConcrete* inTask, IRefCountable*)
{
    VDBLanguageContext_interpreted context(nullptr);
    inTask->SetLanguageContext(&context);
    sorryform();
    gFormError = context.GetError();
    // The context lives on this function's stack, so it is detached before the return destroys it,
    // and its error is read before that.
    inTask->SetLanguageContext(nullptr);
}

TEST(EnvironmentChecks, RefusalAlertsAndTheErrorOfARefusedForm)
{
    ApplicationStrings strings;
    ASSERT_NE(strings.Get(), nullptr);
    InterceptingPresenter presenter;
    sorrymenu();
    ASSERT_EQ(presenter.Texts().size(), 1u);
    EXPECT_EQ(presenter.Texts()[0], "Access denied: this menu command cannot be used now.");

    gFormError = 1;
    ASSERT_GT(New8ZTask(&RefusedFormBody, 0, VString("form"), 4, uint32_t(0), nullptr, nullptr), 0);
    RunUntil([] { return !HasActive8ZTasks(); });
    ASSERT_EQ(presenter.Texts().size(), 2u);
    EXPECT_EQ(presenter.Texts()[1], "Access denied: you are not allowed to use this form.");
    EXPECT_EQ(gFormError.load(), -9991);
}

class PermissiveApplication : public V8ZCoreApplication {
public:
    PermissiveApplication() : V8ZCoreApplication(0, nullptr) {}
    bool IsDesignModeAllowed(short) const override { return true; }
};

TEST(EnvironmentChecks, EnvironmentsFollowTheApplicationObject)
{
    ASSERT_EQ(V8ZCoreApplication::sSingleton, nullptr);
    EXPECT_FALSE(okstruct());
    EXPECT_FALSE(OKUserMode());
    PermissiveApplication app;
    EXPECT_TRUE(okstruct());
    // Still false although the override allows every design mode, so that permission alone does
    // not amount to user mode.
    EXPECT_FALSE(OKUserMode());
}

TEST(EnvironmentChecks, ModifierKeysDownNow)
{
    EXPECT_FALSE(optionenfoncee() || shiftenfoncee() || controlenfoncee()) << "headless: no key is down";
    // Caps lock and command are mixed in to show that they count as none of the three keys. Each
    // call replaces all the bits: option is up again in the second case.
    struct Case {
        uint32_t bits;
        bool option, shift, control;
    } cases[] = {
        {kModifier_Option, true, false, false},
        {kModifier_Shift | kModifier_CapsLock, false, true, false},
        {kModifier_Control | kModifier_Command, false, false, true},
        {kModifier_Option | kModifier_Shift | kModifier_Control, true, true, true},
    };
    for (const Case& c : cases) {
        XMacEvent::SetCurrentModifiers(c.bits);
        EXPECT_EQ(optionenfoncee(), c.option) << c.bits;
        EXPECT_EQ(shiftenfoncee(), c.shift) << c.bits;
        EXPECT_EQ(controlenfoncee(), c.control) << c.bits;
    }
    XMacEvent::SetCurrentModifiers(0);
}

TEST(EnvironmentChecks, WindowTitleNamesTheOpenDatabase)
{
    ApplicationStrings strings;
    VRefPtr<VFolder> resources =
        AdoptRef(new VFolder(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
    VRefPtr<V8ZDatabase_dial8z> dialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), strings.Get()));
    ASSERT_TRUE(dialogs);
    gDatabase_dial8z = dialogs.Get();

    VString title("Untitled");
    BuildWindowDatabaseName(title);
    EXPECT_EQ(title.ToStdString(), "Untitled") << "no open database: left as it was";

    VRefPtr<VFile> structure = AdoptRef(new VFile(VFilePath(VString("/tmp/core5/Invoices.8zb"))));
    auto host = AdoptRef(new V8ZDatabase_application(structure.Get(), nullptr, false, false));
    SetHostDatabase(host.Get());
    // The title still holds "Untitled" here, so the expected text shows that the old content is
    // replaced and not added to.
    BuildWindowDatabaseName(title);
    EXPECT_EQ(title.ToStdString(), "Invoices.8zb - Design");
    SetHostDatabase(nullptr);
    gDatabase_dial8z = nullptr;
}

// The live parameters block of a structure, held in memory.
class OneBlockContainer : public CPseudoResContainer {
public:
    explicit OneBlockContainer(std::vector<uint8_t> inBlock) : fBlock(std::move(inBlock)) {}
    int16_t AddResData(const void*, int32_t, uint32_t, int32_t, const VResourceInfo*, uint32_t*, bool) override
    {
        return -1;
    }
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, VBlob& ioBlob, bool* outSwap) override
    {
        if (outSwap != nullptr)
            *outSwap = false;
        if (inType != kParamResourceType || inID != 0)
            return kPseudoRes_NotFound;
        if (ioBlob.SetSize(0) != VE_OK || ioBlob.PutData(fBlock.data(), fBlock.size()) != VE_OK)
            return -1;
        return 0;
    }

private:
    std::vector<uint8_t> fBlock;
};

TEST(EnvironmentChecks, ReloadparamWaitsForTheDataFileOfTheHostDatabase)
{
    reloadparam();   // no host database: nothing to do, nothing crashes
    std::vector<uint8_t> block = db_NewParamBlock(0);
    ASSERT_TRUE(db_SetParamLong(block, 48, 77));
    OneBlockContainer store(block);
    VRefPtr<VFile> structure = AdoptRef(new VFile(VFilePath(VString("/tmp/core5/Params.8zb"))));
    auto host = AdoptRef(new V8ZDatabase_application(structure.Get(), nullptr, false, false));
    host->SetFirstResourceContainer(&store);
    host->SetStructureWritable(true);
    SetHostDatabase(host.Get());
    const bool opened = application.load();
    // The container could already deliver the block with its 77, so an empty result below shows
    // that the reload held back because of this flag. The earlier value was saved above and is
    // restored at the end.
    application = false;
    reloadparam();
    EXPECT_TRUE(host->GetParamBlock().empty()) << "the data file is not open yet";
    application = true;
    reloadparam();
    EXPECT_EQ(db_GetParamLong(host->GetParamBlock(), 48), 77);
    application = opened;
    SetHostDatabase(nullptr);
    host->SetFirstResourceContainer(nullptr);
}

class FrontProcessTest : public ovak_test::WindowsTest {};

TEST_F(FrontProcessTest, OkselecticonWantsTheForegroundAndTheFrontWindow)
{
    ASSERT_EQ(theprocessid, 0);
    VWindow front = Open(kWindowLevel_Document);
    VWindow behind = Open(kWindowLevel_Document, false);
    ASSERT_EQ(GetCurActiveWindow(), front);
    EXPECT_TRUE(okselecticon(VWindow())) << "the active window belongs to the calling process";
    EXPECT_FALSE(okselecticon(behind)) << "not the front document window";
    EXPECT_FALSE(okselecticon(front)) << "the front window shows no form that handles menus";
    // The null window was accepted a moment ago with the same windows open, so this flag alone
    // turns the answer.
    enback = true;
    EXPECT_FALSE(okselecticon(VWindow())) << "in the background nothing is front";
    enback = false;
}

}  // namespace
