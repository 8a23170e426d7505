// The toolbox opened by the language's access command in a process of its
// own: the users page runs in that process, lends the users-and-groups
// lock to the process's language context while its dialog lives, and the
// loan ends when it closes.
#include "InterpreterHarness.h"
#include "ProcessTurns.h"
#include "ToolKitFixture.h"
#include "interpreter/processes/V8ZTask.h"

namespace ovak {
namespace {

using namespace toolkit_test;
using interp_test::Harness;

const auto* sToolKitProcesses = ::testing::AddGlobalTestEnvironment(new interp_test::ProcessesEnvironment);
// The access command runs as on a desktop (not its logged stand-in): the
// pages' dialogs are played by the fixture's presenter.
const bool sToolKitDesktopLanguage = [] {
    interp_test::SetHeadlessLanguage(false);
    return true;
}();

TEST_F(ToolKitWindowTest, TheAccessCommandLendsTheLockToItsProcess)
{
    Harness h;
    h.DeclareMethods({"access"});
    // The process waits once the page has closed, so that its language
    // context is still there when the loan is looked up.
    h.AddMethod("access", "Change own password(\"\";\"\";\"\")\n<>vDone:=1\n"
                          "Repeat\nDelay process(Current process number;1)\nUntil (<>vGo=1)");
    bool lent = false, sameProcess = false, fromLanguage = false;
    VDBLanguageContext* context = nullptr;
    fPresenter->Play("BAT_Dialog_1", {[&](V8ZDialog* d) {
                         V8ZTaskConcrete* task = GetCurrent8ZTask();
                         context = task != nullptr ? task->GetLanguageContext() : nullptr;
                         sameProcess = ToolKit::sCurrentToolkit != nullptr && task != nullptr &&
                                       ToolKit::sCurrentToolkit->GetProcessNumber() == int16_t(task->GetNumber());
                         fromLanguage = d->GetLong(VString("bat_Call_From_Language")) == 1;
                         VRefPtr<V8ZUserLock> loan = AdoptRef(sec_RetainLentUsersGroupsLock(context));
                         lent = loan && loan.Get() == ToolKit::sCurrentToolkit->GetPageLock();
                         d->DoObjectAction(VString("bOK"));
                     }});
    ASSERT_EQ(h.Run("<>vDone:=0\n<>vGo:=0\nvP:=Start new process(\"access\";0;\"access\")"), 0);
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 20000;
    while (h.Real("<>vDone") != 1 && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    EXPECT_EQ(h.Real("<>vDone"), 1);
    EXPECT_TRUE(sameProcess);
    EXPECT_TRUE(fromLanguage);
    EXPECT_TRUE(lent);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(AdoptRef(sec_RetainLentUsersGroupsLock(context)).Get(), nullptr) << "the loan ends with the page";
    EXPECT_EQ(ToolKit::sCurrentToolkit, nullptr);
    ASSERT_EQ(h.Run("<>vGo:=1"), 0);
    ASSERT_TRUE(interp_test::RunUntilIdle(20000));
}

}   // namespace
}   // namespace ovak
