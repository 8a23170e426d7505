// A binary form saved by the form editor's document runs headless: a
// process of a real binary database opens it as a dialog in a window of
// its own; the form method runs at loading, the button's method at the
// click the test driver posts, both stored methods of the database.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "InterpreterHarness.h"
#include "database/IDBResourceStore.h"
#include "database/VFormList.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/binary/VIFFFormReader.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/records/VFormInfo.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/V8ZRepository_resource.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZLanguageWindows.h"
#include "opening/windows/V8ZWindows.h"
#include "tests/formeditor/support/BinaryFormDatabase.h"
#include "tests/forms/support/KeyInput.h"
#include "tests/opening/windows/WindowsFixture.h"
#include "tests/support/VGuiDriver.h"

using namespace ovak;
using namespace ovak_test;

namespace {

// Builds a form with one button in a test database, runs it as a dialog in a task of its own, and
// checks which stored methods ran and in what order. The test body stores the form and its
// methods, then starts Body, which opens the window and stays in the dialog while the test body
// pumps scanprocess and posts the click and the Escape key. The two sides meet in the fixture's
// fields: fWindow says where to post events, and fDone, fError and fEvents carry the outcome back.
class BinaryFormRun : public WindowsTest {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
    }
    void SetUp() override
    {
        WindowsTest::SetUp();
        server.SetEventDispatcher(&fDispatcher);
        fEarlierHandlers = VI_Manager::sManager;
        VI_Manager::sManager = nullptr;
    }
    // The dispatcher is a member of this fixture, so the server has to drop its address before the
    // fixture is destroyed.
    void TearDown() override
    {
        db_SetHostDatabase(nullptr);
        server.SetEventDispatcher(nullptr);
        VI_Manager::sManager = fEarlierHandlers;
        WindowsTest::TearDown();
    }

    // A stored method of the database: its number.
    static int32_t Method(V8ZDatabase* inDatabase, const std::string& inText)
    {
        auto* repository = dynamic_cast<V8ZRepository_resource*>(inDatabase->GetRepository());
        EXPECT_NE(repository, nullptr);
        // ASSERT macros need a function returning void, so the null case is left by hand, with 0
        // for no method.
        if (repository == nullptr)
            return 0;
        // Lines are parted by carriage returns before tokenising: "If (...)\nvEvents:=...\nEnd if"
        // becomes three lines parted by \r.
        std::string text = inText;
        for (char& c : text)
            if (c == '\n')
                c = '\r';
        int32_t id = 0;
        EXPECT_EQ(repository->CreateProjectMethod(id), 0);
        VRefPtr<V8ZTokens> tokens = AdoptRef(
            V8ZTokens::CreateTokens(inDatabase, interp_test::EnglishLanguage(), false, nullptr, VString(text.c_str())));
        EXPECT_EQ(repository->SaveMethod(id, tokens.Get()), 0);
        return id;
    }

    // The process: opens the form "Entry" as a dialog in a window of its
    // own, then keeps what its methods wrote.
    static void Body(V8ZTaskConcrete* inTask, IRefCountable*)
    {
        BinaryFormRun* self = sCurrent;
        interp_test::Harness h;
        // Both stored methods append to vEvents, so it has to start as an empty text.
        EXPECT_EQ(h.Run("vEvents:=\"\""), 0);
        db_SetHostDatabase(self->fDatabase);
        VRefPtr<VIFFForm> form = AdoptRef(VIFFForm::Create(self->fDatabase, nullptr, VString("Entry")));
        EXPECT_TRUE(form);
        VRefPtr<VWindowStack> stack = AdoptRef(RetainProcessWindowStack(inTask->GetNumber()));
        const V8ZLegacyRect rect{100, 100, 150, 150};
        VWindow w = NewWindowFromLanguage(stack.Get(), rect, 8, 0, false, VString("w"), VString(), false, false,
                                          nullptr, VWindow(), kNewWindowOpt_ShowAndSelect);
        VWindowServer::Get().MakeKey(w);
        self->fWindow = w;
        // A form that failed to load skips only the dialog. fDone is still set, which ends the
        // test's wait before its deadline.
        if (form)
            (void)dialogue(&h.Context(), self->fDatabase, form.Get(), &self->fError);
        // Read once the dialog has returned, so the click's text is included. fDone is set last,
        // after both results.
        self->fEvents = h.Text("vEvents");
        self->fDone = true;
    }

    // Calls scanprocess until the time is up instead of sleeping, so the dialog's process can go
    // on working.
    static void Pass(int inMs = 100)
    {
        const int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
        while (VTaskMgr::GetMilliseconds() < deadline)
            scanprocess(true, true);
    }

    // The task is started with no argument for the fixture, so Body finds it here; it must be set
    // before New8ZTask.
    static inline BinaryFormRun* sCurrent = nullptr;
    V8ZEventDispatcher fDispatcher;
    VI_Manager* fEarlierHandlers = nullptr;
    V8ZDatabase* fDatabase = nullptr;
    VWindow fWindow;
    std::atomic<bool> fDone{false};
    int32_t fError = 0;
    std::string fEvents;
};

}   // namespace

TEST_F(BinaryFormRun, ASavedFormOpensHeadlessAndRunsItsLoadAndClickMethods)
{
    formtest::BinaryFormDatabase base("binary_form_run");
    ASSERT_TRUE(base.IsOpen());
    fDatabase = base.GetDatabase();
    // Body opens the form by this same name.
    const int32_t id = base.AddForm("Entry", Rect{0, 0, 0, 0});
    const int32_t formMethod = Method(fDatabase, "If (Form event.code=1)\nvEvents:=vEvents+\"load;\"\nEnd if");
    const int32_t buttonMethod = Method(fDatabase, "vEvents:=vEvents+\"click;\"");

    // The form, as the editor saves it: a button with its method for the
    // click, the form's load event, the form method in its record.
    VIFFLayoutContent doc;
    doc.SetDatabase(fDatabase);
    doc.SetFormID(id);
    ovak::VBlobWithPtr stored;
    bool swap = false;
    ASSERT_EQ(base.GetStore()->GetResBlob(formtest::BinaryFormDatabase::kFormType, id, false, stored, &swap), 0);
    ASSERT_EQ(doc.ReadLayout(static_cast<const uint8_t*>(stored.GetDataPtr()), stored.GetSize()), 0);
    ASSERT_TRUE(doc.TakeFormListRecord());
    doc.GetHeader().events = uint64_t(1) << 1;
    // Rect is top, left, bottom, right: the button spans x 10 to 90 and y 10 to 34, so the click
    // at (50, 22) hits its middle. In both event masks the bit number is the event code: bit 1 in
    // the header matches the code 1 the form method tests, bit 4 here is the click.
    auto* button = new VarObject();
    button->SetName(VString("bOK"));
    button->SetBounds(Rect{10, 10, 34, 90});
    button->fSubType = 2;
    button->fVariable = VString("bOK");
    VStringToDisplayFormat(VString("OK"), button->fFormat);
    button->fNumProc = buttonMethod;
    button->fScriptFlags = uint64_t(1) << 4;
    doc.AppendObject(1, button);
    doc.SetDirty(true);
    // Body reads the form from the database, not from doc, so the button has to be saved before
    // the task starts.
    ASSERT_TRUE(doc.Save(base.GetStore(), nullptr));
    auto* list = dynamic_cast<VFormList_resource*>(fDatabase->GetProjectFormList());
    ASSERT_NE(list, nullptr);
    // The call below gets the pointer's address and may exchange it, so Release goes through info
    // as it stands afterwards.
    const VFormInfo* info = list->RetainFormInfo(id);
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(list->SetFormMethodID(&info, formMethod, nullptr));
    info->Release();

    sCurrent = this;
    VGuiDriver driver;
    int32_t process = 0;
    ASSERT_TRUE(New8ZTask(&Body, 0, VString("entry"), 4, nullptr, nullptr, &process));
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 10000;
    // fWindow is set before the dialog starts, so a window alone is not enough; one idle pass
    // shows that the form is running.
    auto opened = [this] {
        auto* entry = fWindow.IsNull() ? nullptr : dynamic_cast<saisierec_runtime*>(GetZFromWindow(fWindow));
        return entry != nullptr && entry->GetIdlePasses() > 0;
    };
    while (!fDone && !opened() && VTaskMgr::GetMilliseconds() < deadline)
        scanprocess(true, true);
    ASSERT_TRUE(opened()) << "the dialog shows";
    driver.Click(fWindow, {50, 22});   // the button
    Pass();
    // Escape ends the dialog. The Pass before it leaves time for the click's method to run first.
    driver.Key(formstest::kEscape, 0, VString(), fWindow);
    while (HasActive8ZTasks() && VTaskMgr::GetMilliseconds() < deadline + 5000)
        scanprocess(true, true);
    // The wait above gives up 15 seconds after the start, so a stuck dialog fails here instead of
    // hanging.
    EXPECT_FALSE(HasActive8ZTasks());
    EXPECT_EQ(fError, 0);
    EXPECT_EQ(fEvents, "load;click;");
}
