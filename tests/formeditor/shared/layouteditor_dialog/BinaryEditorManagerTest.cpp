// The binary form editor's manager over a fixture database, headless on the
// suite's window server: a form opened twice keeps one window, brought
// forward; a form the user may not change opens nothing, with the alert
// only when asked for; the property list follows the kind of the form in
// front (design or user form) and the other kind's list becomes current
// when the current one closes; every window closes at once; and a drop and
// a change reach the window's tool bar and its mark of unsaved changes at
// the dialog's outside call.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/VCurrentForm.h"
#include "database/VFormList.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/layoutPropertyList_JSONForm/detail/PropertiesDelegate.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/layouteditor_dialog/detail/VDesignFormEditorDialogDelegate_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VFormEditorMgr_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VUserFormEditorDialogDelegate_IFF.h"
#include "forms/records/VFormInfo.h"
#include "interpreter/processes/VProcessSecurity.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VWindowServer.h"
#include "tests/app/dialogs/DialogScript.h"
#include "tests/formeditor/support/BinaryFormDatabase.h"
#include "tests/formeditor/support/EditorProcess.h"
#include "tests/formeditor/support/EditorWindowsRouter.h"
#include "tests/interpreter/support/ProcessTurns.h"
#include "tests/support/ApplicationStrings.h"

using namespace ovak;

namespace {

constexpr Rect kBox{40, 50, 90, 150};
// The access group of the form nobody may change (as the list stores it).
constexpr int32_t kClosedGroup = 5;

const auto* sManagerProcessesEnv = ::testing::AddGlobalTestEnvironment(new interp_test::ProcessesEnvironment);

// The windows open on the editor's process, on the display; the other
// dialogs (alerts, property lists) go to the scripted user.
class BinaryEditorManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fBase.IsOpen());
        VFormEditorMgr_IFF::Install();
        ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
        fEntry = fBase.AddForm("Entry", kBox, 0x1234);
        fOther = fBase.AddForm("Other", kBox);
        fClosed = fBase.AddForm("Closed", kBox, 0, kClosedGroup);
        fProcess = std::make_unique<formtest::EditorProcess>();
        ASSERT_TRUE(fProcess->IsStarted());
        fRouter = std::make_unique<EditorWindowsRouter>(fProcess->GetPresenter(), fUser);
    }
    void TearDown() override
    {
        if (fProcess)
            EXPECT_TRUE(fProcess->Run([] {
                VFormEditorMgr_IFF& manager = *VFormEditorMgr_IFF::Get();
                for (PropertiesDelegate* list : {manager.GetDesignPropertyList(), manager.GetUserFormPropertyList()})
                    if (list != nullptr)
                        list->CloseWindow();
                manager.CloseAllEditors();
            }));
        fRouter.reset();
        fProcess.reset();
        SetUserInGroupCheck(nullptr);
        VFormEditorMgr_JSON::DeInit();
        ILayoutPropertyWindow::Install(nullptr);
    }
    void OnEditor(const std::function<void()>& inSteps) { ASSERT_TRUE(fProcess->Run(inSteps)); }
    static void Serve() { formtest::EditorProcess::ServeEvents(); }
    V8ZDatabase* Database() const { return fBase.GetDatabase(); }
    VRefPtr<VFormInfo> Info(int32_t inFormID) const
    {
        return AdoptRef(Database()->GetProjectFormList()->RetainFormInfo(inFormID));
    }
    static int FormWindowsShown()
    {
        int count = 0;
        for (const VWindow& window : VWindowServer::Get().GetWindows())
            if (Get8ZWindowKind(window) == FourCC("FORM"))
                ++count;
        return count;
    }
    static VFormEditorMgr_IFF& Manager() { return *VFormEditorMgr_IFF::Get(); }

    ApplicationStrings fStrings;
    dialogtest::ScriptedUser fUser;
    formtest::BinaryFormDatabase fBase{"binary_editor_manager"};
    int32_t fEntry = 0, fOther = 0, fClosed = 0;
    std::unique_ptr<formtest::EditorProcess> fProcess;
    std::unique_ptr<EditorWindowsRouter> fRouter;
};

}   // namespace

TEST_F(BinaryEditorManager, AFormOpenedAgainBringsItsWindowForwardAndCloseAllClosesEveryWindow)
{
    OnEditor([&] {
        const VRefPtr<VFormInfo> entry = Info(fEntry), other = Info(fOther);
        ASSERT_TRUE(entry && other);
        ASSERT_TRUE(Manager().EditForm(entry.Get(), true));
        ASSERT_TRUE(Manager().EditForm(other.Get(), true));
        ASSERT_EQ(Manager().GetEditors().size(), 2u);
        VDesignFormEditorDialogDelegate_IFF* first = Manager().FindEditor(Database(), fEntry);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(Manager().GetEditors().front(), Manager().FindEditor(Database(), fOther)) << "newest first";
        EXPECT_FALSE(VWindowServer::Get().GetKeyWindow() == first->GetWindow());

        // Again, by its descriptor and by its number: the same window comes
        // forward.
        ASSERT_TRUE(Manager().EditForm(entry.Get(), false));
        EXPECT_EQ(Manager().GetEditors().size(), 2u) << "no second window";
        EXPECT_EQ(FormWindowsShown(), 2);
        EXPECT_TRUE(VWindowServer::Get().GetKeyWindow() == first->GetWindow());
        ASSERT_TRUE(Manager().FindAndSelectEditor(fOther, Database()));
        EXPECT_FALSE(VWindowServer::Get().GetKeyWindow() == first->GetWindow());
        EXPECT_TRUE(Manager().EditForm(Database(), fEntry, true));
        EXPECT_TRUE(VWindowServer::Get().GetKeyWindow() == first->GetWindow());
        EXPECT_FALSE(Manager().FindAndSelectEditor(fClosed, Database())) << "no window edits it";
        // The window manager finds the same windows as form editors.
        EXPECT_EQ(FindFormEditorByID(Database(), fEntry), first);
        EXPECT_EQ(FindFormEditorByID(Database(), fClosed), nullptr);
        EXPECT_FALSE(Manager().EditForm(nullptr, true));

        // Each closing takes its window out of the list being closed.
        Manager().CloseAllEditors();
        EXPECT_TRUE(Manager().GetEditors().empty());
        EXPECT_EQ(FormWindowsShown(), 0);
    });
    EXPECT_TRUE(fUser.fAlerts.empty());
}

TEST_F(BinaryEditorManager, AFormTheUserMayNotChangeOpensNothingAndAlertsOnlyWhenAsked)
{
    // Nobody is in the form's group.
    SetUserInGroupCheck([](int32_t, VSecurityToken*) { return false; });
    OnEditor([&] {
        const VRefPtr<VFormInfo> closed = Info(fClosed);
        ASSERT_TRUE(closed);
        ASSERT_FALSE(closed->IsEditionAllowed(nullptr));
        const struct {
            bool alert;
            std::vector<std::string> alerts;
        } cases[] = {
            {false, {}},
            {true, {"You are not allowed to modify this form."}},
        };
        for (const auto& c : cases) {
            fUser.fAlerts.clear();
            EXPECT_FALSE(Manager().EditForm(closed.Get(), c.alert));
            EXPECT_TRUE(Manager().GetEditors().empty()) << c.alert;
            EXPECT_EQ(FormWindowsShown(), 0) << c.alert;
            EXPECT_EQ(fUser.fAlerts, c.alerts) << c.alert;
        }
        // The project editors' road to binary forms alerts too.
        fUser.fAlerts.clear();
        EXPECT_FALSE(VFormEditorMgr_JSON::Get()->EditBinaryForm(Database(), fClosed));
        EXPECT_EQ(fUser.fAlerts.size(), 1u);
        // Everybody may change the forms of group 0.
        EXPECT_TRUE(Manager().EditForm(Info(fOther).Get(), true));
        EXPECT_EQ(Manager().GetEditors().size(), 1u);
    });
}

// A design window shows its list; the user form's modal window, opened
// over it, switches the current list to the user forms' one; the design
// window coming forward switches back; closing the design list makes the
// user forms' list current, and closing that one leaves none.
TEST_F(BinaryEditorManager, ThePropertyListFollowsTheKindOfTheFormInFront)
{
    VDesignFormEditorDialogDelegate_IFF* design = nullptr;
    OnEditor([&] {
        ASSERT_TRUE(Manager().EditForm(Info(fEntry).Get(), true));
        design = Manager().FindEditor(Database(), fEntry);
        ASSERT_NE(design, nullptr);
        Manager().ShowPropertyList(design->GetLayoutEditor(), true);
    });
    ASSERT_NE(Manager().GetDesignPropertyList(), nullptr);
    EXPECT_EQ(Manager().GetCurrentPropertyList(), Manager().GetDesignPropertyList());
    EXPECT_EQ(Manager().GetCurrentPropertyList()->GetDialog()->GetFormName().ToStdString(), "New_Property_List");
    EXPECT_EQ(Manager().GetCurrentPropertyList()->GetLayout(), design->GetLayoutEditor());

    struct Seen {
        std::string userList;
        bool userCurrentAtOpening = false, designCurrentAfterActivation = false, userCurrentAfterClose = false;
        bool designListGone = false;
    } seen;
    VCurrentForm form(Database());
    const VString noName;
    form.UseFormByResourceID(fEntry, &noName);
    form.SetFormName(VString("Entry"));
    int32_t result = 1;
    bool modified = true;
    const formtest::EditorProcess::Ticket call =
        fProcess->Start([&] { result = VUserFormEditorDialogDelegate_IFF::EditForm(form, VFilePath(), modified); });
    // Inside the user form's modal run.
    (void)fProcess->Start([&] {
        const auto& windows = VUserFormEditorDialogDelegate_IFF::GetUserFormWindows();
        ASSERT_EQ(windows.size(), 1u);
        VUserFormEditorDialogDelegate_IFF& user = *windows.back();
        PropertiesDelegate* userList = Manager().GetUserFormPropertyList();
        seen.userCurrentAtOpening = userList != nullptr && Manager().GetCurrentPropertyList() == userList &&
                                    userList->GetLayout() == user.GetLayoutEditor();
        if (userList != nullptr)
            seen.userList = userList->GetDialog()->GetFormName().ToStdString();
        user.DoDialogDeactivated();
        design->DoDialogDeactivated();
        design->DoDialogActivated();
        seen.designCurrentAfterActivation = Manager().GetCurrentPropertyList() == Manager().GetDesignPropertyList() &&
                                            Manager().GetUserFormPropertyList() == userList;
        Manager().ClosePropertyList(design->GetLayoutEditor());
        seen.designListGone = Manager().GetDesignPropertyList() == nullptr;
        seen.userCurrentAfterClose = userList != nullptr && Manager().GetCurrentPropertyList() == userList;
        user.CloseWindow();
    });
    ASSERT_TRUE(fProcess->Wait(call)) << "the user form's window did not close";
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(modified);
    EXPECT_EQ(seen.userList, "New_Property_List_EF");
    EXPECT_TRUE(seen.userCurrentAtOpening);
    EXPECT_TRUE(seen.designCurrentAfterActivation);
    EXPECT_TRUE(seen.designListGone);
    EXPECT_TRUE(seen.userCurrentAfterClose);
    OnEditor([&] {
        // The user form's window went and the design window, in front again,
        // shows its list in a new design list; the user forms' list shows
        // no editor now, and its closing leaves the design list current.
        PropertiesDelegate* designList = Manager().GetDesignPropertyList();
        ASSERT_NE(designList, nullptr);
        EXPECT_EQ(Manager().GetCurrentPropertyList(), designList);
        EXPECT_EQ(designList->GetLayout(), design->GetLayoutEditor());
        ASSERT_NE(Manager().GetUserFormPropertyList(), nullptr);
        EXPECT_EQ(Manager().GetUserFormPropertyList()->GetLayout(), nullptr);
        Manager().GetUserFormPropertyList()->CloseWindow();
        EXPECT_EQ(Manager().GetUserFormPropertyList(), nullptr);
        EXPECT_EQ(Manager().GetCurrentPropertyList(), designList);
        // Hidden by the user's command: no list is current, and the next
        // activation shows none.
        ASSERT_TRUE(design->Handle8ZCommand(FourCC("foPL"), 0, 0));
        EXPECT_EQ(Manager().GetCurrentPropertyList(), nullptr);
        EXPECT_EQ(Manager().GetDesignPropertyList(), nullptr);
        EXPECT_FALSE(Manager().IsOpen());
        design->DoDialogDeactivated();
        design->DoDialogActivated();
        EXPECT_EQ(Manager().GetCurrentPropertyList(), nullptr);
        ASSERT_TRUE(design->Handle8ZCommand(FourCC("foPL"), 0, 0));
        EXPECT_NE(Manager().GetDesignPropertyList(), nullptr) << "shown again";
        EXPECT_EQ(Manager().GetDesignPropertyList()->GetLayout(), design->GetLayoutEditor());
        EXPECT_TRUE(Manager().GetShowPropertyList());
    });
}

TEST_F(BinaryEditorManager, ADropAndAChangeReachTheToolBarAndTheMarkAtTheOutsideCall)
{
    OnEditor([&] {
        ASSERT_TRUE(Manager().EditForm(Info(fOther).Get(), true));
        VDesignFormEditorDialogDelegate_IFF* window = Manager().FindEditor(Database(), fOther);
        ASSERT_NE(window, nullptr);
        LayoutEditor& editor = *window->GetLayoutEditor();
        Serve();
        ASSERT_FALSE(window->IsEnabled("P18")) << "nothing selected";
        ASSERT_FALSE(window->GetWindow().IsModified());

        // A text dropped on the form: the new object is selected, and the
        // window follows once its dialog made the outside call.
        VScrap text;
        ASSERT_TRUE(text.PutText(VString("Hello")));
        Point at{200, 200};
        editor.FormToScreen(&at);
        ASSERT_TRUE(editor.DoReceiveDrag(at, text));
        EXPECT_TRUE(editor.NeedsUpdateAfterDrop());
        EXPECT_FALSE(window->IsEnabled("P18")) << "not before the outside call";
        Serve();
        EXPECT_FALSE(editor.NeedsUpdateAfterDrop()) << "the request is cleared";
        EXPECT_FALSE(editor.NeedsWindowDirtyStateUpdate());
        EXPECT_TRUE(window->IsEnabled("P18"));
        EXPECT_EQ(window->GetLong("D18"), 0);
        EXPECT_TRUE(window->GetWindow().IsModified());

        // The form turned clean without the window's own save: the mark
        // goes at the next outside call the editor asks for.
        window->GetDocument()->SetDirty(false);
        Serve();
        EXPECT_TRUE(window->GetWindow().IsModified()) << "nobody asked";
        editor.SetNeedsWindowDirtyStateUpdate(true);
        Serve();
        EXPECT_FALSE(window->GetWindow().IsModified());
        EXPECT_FALSE(editor.NeedsWindowDirtyStateUpdate());
    });
}
