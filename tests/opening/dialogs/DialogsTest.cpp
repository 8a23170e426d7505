// Built-in dialogs: the dialogs' database and its shipped forms, a dialog
// created, run and read back through its delegate with a scripted
// presenter, modeless closing, timers on a manual tick clock, commands and
// pages, and headless interception (logged, read as cancelled).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <ftw.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "opening/dialogs/V8ZDialog.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "platform/core/VError.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/gui/VTickClock.h"
#include "opening/dialogs/VStandardDialogs.h"

using ovak::VJSONObject;
using ovak::VJSONValue;
using ovak::VRefPtr;
using ovak::VString;
using ovak::V8ZDatabase_dial8z;

namespace {

// Adds the trailing slash itself, so callers pass a directory name without one: "/tmp/x" becomes
// "/tmp/x/". AdoptRef takes over the reference made by new, and the caller's VRefPtr releases it.
VRefPtr<ovak::VFolder> FolderAt(const std::string& inPath)
{
    return ovak::AdoptRef(new ovak::VFolder(ovak::VFilePath(VString((inPath + "/").c_str()))));
}

// The result may be null when the forms cannot be opened, so callers assert it before use.
// AdoptRef takes over the reference that OpenFromFolder hands back. A plugin name changes the
// identity of the database: "Charts" gives one named "dial8z_Charts".
VRefPtr<V8ZDatabase_dial8z> OpenShippedBase(const VString& inPlugin = VString())
{
    VRefPtr<ovak::VFolder> resources = FolderAt(std::string(OVAK_SOURCE_DIR) + "/app_resources");
    return ovak::AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr, inPlugin));
}

// Records every notification, and answers as told.
class RecordingDelegate : public I8ZDialogDelegate {
public:
    // Notifications in order of arrival. Several tests compare the whole vector, so a new
    // push_back in any handler changes their expected lists.
    std::vector<std::string> fEvents;
    // Counted down by DoDialogCanValidate. With 1, the first call compares 1 <= 0, refuses and
    // leaves 0; the second compares 0 <= 0 and accepts. Later calls go below zero and keep
    // accepting.
    int fRefuseValidate = 0;   // refusals left
    int fRefuseCancel = 0;
    bool fHandleCommands = false;
    // Filled only by DoDialogClosed, so a test must close the dialog before reading it.
    std::string fResponse;
    // Kept apart from fEvents, so that user actions do not disturb the event sequences compared by
    // the tests.
    std::vector<std::string> fActions;

    void DoDialogLoaded(V8ZDialog*) override { fEvents.push_back("loaded"); }
    void DoDialogWillShow(V8ZDialog* d) override
    {
        fEvents.push_back("willShow");
        // Seeds the variable before the scripted user acts. A test that then finds "typed" in
        // fResponse knows the user's text replaced this one.
        d->SetString(VString("response"), VString("initial"), true);
    }
    void DoDialogWillClose(V8ZDialog*) override { fEvents.push_back("willClose"); }
    void DoDialogClosed(V8ZDialog* d) override
    {
        fEvents.push_back("closed");
        VString text;
        // The variables can still be read at this point of the closing. When GetString answers
        // false, fResponse keeps its former value.
        if (d->GetString(VString("response"), text))
            fResponse = text.ToStdString();
    }
    void DoDialogDestroyed(V8ZDialog*) override { fEvents.push_back("destroyed"); }
    bool DoDialogCanValidate(V8ZDialog*) override
    {
        fEvents.push_back("canValidate");
        // The decrement happens on each call, whatever the answer, so the field is a budget of
        // refusals and not a switch.
        return fRefuseValidate-- <= 0;
    }
    bool DoDialogCanCancel(V8ZDialog*) override
    {
        fEvents.push_back("canCancel");
        return fRefuseCancel-- <= 0;
    }
    void DoDialogValidated(V8ZDialog*) override { fEvents.push_back("validated"); }
    void DoDialogCanceled(V8ZDialog*) override { fEvents.push_back("canceled"); }
    void DoDialogTimer(V8ZDialog*) override { fEvents.push_back("timer"); }
    void DoDialogDelegateTimer(V8ZDialog*) override { fEvents.push_back("delegateTimer"); }
    void DoDialogOutsideCall(V8ZDialog*) override { fEvents.push_back("outsideCall"); }
    void DoDialogPageOpened(V8ZDialog*, int32_t inPage) override
    {
        fEvents.push_back("pageOpened " + std::to_string(inPage));
    }
    void DoDialogPageClosed(V8ZDialog*, int32_t inPage) override
    {
        fEvents.push_back("pageClosed " + std::to_string(inPage));
    }
    bool DoDialogMenuCommand(V8ZDialog*, int32_t inMenu, int32_t inItem) override
    {
        fEvents.push_back("menu " + std::to_string(inMenu) + "," + std::to_string(inItem));
        // Answering true marks the item as handled, and DoMenuSelect passes that answer on to its
        // caller.
        return true;
    }
    // Records nothing, so commands leave fEvents alone. The flag alone decides whether
    // Send8ZCommand answers 1 or 0.
    bool DoDialogProcess8ZCommand(V8ZDialog*, const ovak::V8ZCommand*) override { return fHandleCommands; }
    void DoUserAction(V8ZDialog*, VFormObject*, const VString& inAction) override
    {
        fActions.push_back(inAction.ToStdString());
    }
    void DoUserCloseWindow(V8ZDialog*) override { fEvents.push_back("closeBox"); }
};

// The window side: opens windows and plays the user's part of modal loops.
class ScriptedPresenter : public I8ZDialogPresenter {
public:
    // The initialiser saves the current presenter before the body replaces it, and the destructor
    // puts it back. Presenters can therefore be nested, provided they are destroyed in the reverse
    // order of their creation.
    ScriptedPresenter() : fPrevious(Current()) { Current() = this; }
    ~ScriptedPresenter() override { Current() = fPrevious; }

    // Used by the standard dialogs, which find their presenter through Current(). Tests that call
    // V8ZDialog::Create themselves do not pass here. Without an open database it answers null, and
    // the alert flag is ignored.
    V8ZDialog* Create(const VString& inName, I8ZDialogDelegate* inDelegate, VJSONObject* inDescription,
                      bool) override
    {
        return ovak::gDatabase_dial8z != nullptr
                   ? V8ZDialog::Create(ovak::gDatabase_dial8z, inName, inDelegate, inDescription)
                   : nullptr;
    }
    // Texts that come without an error flag are logged as information, with the "I " prefix.
    bool InterceptDialog(const VString& inText) override { return InterceptDialog(inText, false); }
    bool InterceptDialog(const VString& inText, bool inIsError) override
    {
        // Logs only when headless. The returned value tells the dialog that it was intercepted, in
        // which case no window is opened and no loop is run.
        if (fHeadless)
            fLogged.push_back((inIsError ? "E " : "I ") + inText.ToStdString());
        return fHeadless;
    }
    bool IsHeadless() const override { return fHeadless; }
    bool OpenWindow(V8ZDialog*) override
    {
        // Counts the attempts, including those refused because fCanOpen is false. A count of 0
        // thus proves that no window was even asked for.
        ++fWindows;
        return fCanOpen;
    }
    bool RunModal(V8ZDialog* inDialog) override
    {
        ++fRuns;
        // An empty function means there is nobody to answer. False reports that to the dialog,
        // which then ends as cancelled instead of waiting. The run has already been counted.
        if (!fUser)
            return false;
        // One run plays the whole script once. If the delegate refuses the outcome, the dialog
        // calls RunModal again and the same script is replayed from its start.
        fUser(inDialog);
        return true;
    }

    bool fHeadless = false;
    bool fCanOpen = true;
    int fWindows = 0;
    int fRuns = 0;
    std::function<void(V8ZDialog*)> fUser;
    std::vector<std::string> fLogged;

private:
    // Not owned: it must outlive this presenter, because the destructor makes it current again.
    I8ZDialogPresenter* fPrevious;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture's members are built before SetUp, so the presenter is already current here.
        // A failed assertion in SetUp makes GoogleTest skip the test body, which may therefore use
        // fBase without checking it.
        fBase = OpenShippedBase();
        ASSERT_TRUE(fBase);
        ovak::gDatabase_dial8z = fBase.Get();
    }
    // The global is a plain pointer and holds no reference. It is cleared here, while fBase is
    // still alive, so it does not dangle once the fixture is destroyed.
    void TearDown() override { ovak::gDatabase_dial8z = nullptr; }

    // Declared first and so destroyed last: the presenter and the delegate go before the database.
    VRefPtr<V8ZDatabase_dial8z> fBase;
    ScriptedPresenter fPresenter;
    RecordingDelegate fDelegate;
};

// Callback for nftw. remove() deletes files and empty directories, which is why the walks pass
// FTW_DEPTH: a directory is visited after its contents. FTW_PHYS keeps the walk from following
// symbolic links out of the temporary tree. A nonzero result stops the walk.
int RemoveEntry(const char* inPath, const struct stat*, int, struct FTW*) { return ::remove(inPath); }

}  // namespace

TEST(DialogsDatabase, NamesFormsAndRefusals)
{
    VRefPtr<V8ZDatabase_dial8z> base = OpenShippedBase();
    ASSERT_TRUE(base);
    VString text;
    base->GetName(text, false);
    EXPECT_EQ(text.ToStdString(), "dial8z");
    base->GetID(text);
    EXPECT_EQ(text.ToStdString(), "/dial8z");
    EXPECT_TRUE(base->IsDial8Z());
    EXPECT_FALSE(base->IsDial8ZForPlugin());
    EXPECT_TRUE(base->CanCreateProcessLanguageContexts());
    // Starts as a non-null address, so the check below proves that the refused call cleared the
    // output and did not merely leave it alone.
    void* form = &text;
    EXPECT_EQ(base->LoadFormForRuntime(nullptr, 1, 0, &form), -5);
    EXPECT_EQ(form, nullptr);

    // Every dialog the system opens has its form.
    for (const char* name :
         {"MESSAGE", "REQUEST", "Cadran_1", "LogFileNotFound", "CacheAlert", "BackupRestoreManual", "BackupIntegrat",
          "HTTPAuthentication", "Query", "Order By", "Calc Editor", "MissingDataFile", "OpenWithAltKey", "ExecProc",
          "About", "BackupRestoreP", "BackupFromServer", "ChooseFormatPrint", "TABLES_LIST"}) {
        // RetainFormInfo hands over a reference, which AdoptRef releases at the end of each turn.
        // Streaming the name tells which form is missing when the check fails.
        VRefPtr<ovak::VDialogFormInfo> info = ovak::AdoptRef(V8ZDialog::RetainFormInfo(base.Get(), VString(name)));
        EXPECT_TRUE(info) << name;
    }
    // An unknown name answers null from both calls, so there is nothing to release here.
    EXPECT_EQ(V8ZDialog::RetainFormInfo(base.Get(), VString("NoSuchForm")), nullptr);
    EXPECT_EQ(V8ZDialog::Create(base.Get(), VString("NoSuchForm"), nullptr, nullptr), nullptr);

    VRefPtr<V8ZDatabase_dial8z> plugin = OpenShippedBase(VString("Charts"));
    ASSERT_TRUE(plugin);
    plugin->GetName(text, false);
    EXPECT_EQ(text.ToStdString(), "dial8z_Charts");
    EXPECT_TRUE(plugin->IsDial8ZForPlugin());
    EXPECT_FALSE(plugin->CanCreateProcessLanguageContexts());
}

TEST(DialogsDatabase, MalformedOrMissingFormsFailTheOpening)
{
    // mkdtemp replaces the six X characters in place, which is why the string is not const and its
    // data() is passed. Afterwards pattern holds the real directory name.
    std::string pattern = (std::filesystem::temp_directory_path() / "ovak-dial-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    std::string root = pattern;
    std::string forms = root + "/Internal Components/Mine/Forms";
    // The tree is built one level at a time, with an attempt after each step, so that each refusal
    // has a single cause.
    EXPECT_EQ(V8ZDatabase_dial8z::OpenFromFolder(FolderAt(root).Get(), nullptr), nullptr);   // no components
    ::mkdir((root + "/Internal Components").c_str(), 0700);
    ::mkdir((root + "/Internal Components/Mine").c_str(), 0700);
    EXPECT_EQ(V8ZDatabase_dial8z::OpenFromFolder(FolderAt(root).Get(), nullptr), nullptr);   // no forms folder
    ::mkdir(forms.c_str(), 0700);
    // In order: cut-off JSON, a root that is not an object, a missing name, zero pages, a variable
    // given as an object, an array holding an object, mixed element types, a row next to a plain
    // number, three levels of arrays, and an object with no properties.
    for (const char* text :
         {"{\"name\": ", "[1, 2]", "{\"windowTitle\": \"x\"}", "{\"name\": \"A\", \"pages\": 0}",
          "{\"name\": \"A\", \"variables\": {\"v\": {}}}", "{\"name\": \"A\", \"variables\": {\"v\": [{}]}}",
          "{\"name\": \"A\", \"variables\": {\"v\": [1, \"a\"]}}",
          "{\"name\": \"A\", \"variables\": {\"v\": [[1], 2]}}", "{\"name\": \"A\", \"variables\": {\"v\": [[[1]]]}}",
          "{\"name\": \"A\", \"objects\": [{}]}"}) {
        // Mode "wb" truncates the file, so each malformed text replaces the one before and is the
        // only form in the folder.
        std::FILE* f = std::fopen((forms + "/a.json").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
        // Errors pile up in the current context. Clearing them before each attempt makes the count
        // below belong to this text alone.
        ovak::VErrorContext::Current().Clear();
        EXPECT_EQ(V8ZDatabase_dial8z::OpenFromFolder(FolderAt(root).Get(), nullptr), nullptr) << text;
        EXPECT_GT(ovak::VErrorContext::Current().GetCount(), 0u) << text;
    }
    // Leaves no errors behind for tests that run later in the same process.
    ovak::VErrorContext::Current().Clear();
    ::nftw(root.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
}

// A form whose variables start as arrays opens with the others, and every
// dialog made from it starts with its own copy of them.
TEST(DialogsDatabase, ArraysDeclaredAsStartingValuesLeaveTheOtherFormsWorking)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ovak-dial-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    std::string root = pattern;
    std::string forms = root + "/Internal Components/Mine/Forms";
    ::mkdir((root + "/Internal Components").c_str(), 0700);
    ::mkdir((root + "/Internal Components/Mine").c_str(), 0700);
    ::mkdir(forms.c_str(), 0700);
    // "Lists" covers an empty array, texts, rows of unequal length and booleans. "Other" is an
    // ordinary form next to it, which shows that the arrays do not spoil the loading of the rest.
    const std::pair<const char*, const char*> files[] = {
        {"Lists.json", R"({"name": "Lists", "variables": {"tNone": [], "tNames": ["a", "b"], "tRows": [[1, 2], [3]],
                          "tFlags": [true, false]},
                          "objects": [{"name": "tNames", "type": "list", "variable": "tNames"}]})"},
        {"Other.json", R"({"name": "Other", "variables": {"response": ""},
                          "objects": [{"name": "bOK", "type": "button", "action": "accept"}]})"}};
    for (const auto& [file, text] : files) {
        std::FILE* f = std::fopen((forms + "/" + file).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }
    // Opened after both files are written, since the forms are read from the folder at this point.
    VRefPtr<V8ZDatabase_dial8z> base =
        ovak::AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(FolderAt(root).Get(), nullptr));
    ASSERT_TRUE(base);
    // A plain TEST has no fixture to set the global, so it is set here and cleared by hand at the
    // end, before base releases the database.
    ovak::gDatabase_dial8z = base.Get();

    // The other dialog runs and reads back what its user typed.
    {
        // The block ends the presenter's time as the current one. The "Lists" dialogs below are
        // created without being shown, so they need none.
        ScriptedPresenter presenter;
        RecordingDelegate delegate;
        presenter.fUser = [](V8ZDialog* d) {
            d->SetString(VString("response"), VString("typed"), true);
            d->DoObjectAction(VString("bOK"));
        };
        V8ZDialog* dialog = V8ZDialog::Create(base.Get(), VString("Other"), &delegate, nullptr);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->Show(V8ZDialog::kWindow_Modal, 0));
        dialog->RunEventLoop();
        EXPECT_TRUE(dialog->IsValidated());
        // The response is read only after this call, because the delegate copies it when it is
        // told that the dialog closed.
        V8ZDialog::CloseAndRelease(dialog, false);
        EXPECT_EQ(delegate.fResponse, "typed");
    }

    // The arrays' dialog starts with the declared elements; what one dialog
    // puts in its arrays is not in the next one's.
    auto texts = [](V8ZDialog* d, const char* inName) {
        // Joins the elements with commas so that a whole array fits in one comparison: {"a", "b"}
        // gives "a,b". A failed read is reported with the variable's name.
        std::vector<VString> elements;
        EXPECT_TRUE(d->GetTextArray(VString(inName), elements)) << inName;
        std::string joined;
        for (const VString& e : elements)
            joined += (joined.empty() ? "" : ",") + e.ToStdString();
        return joined;
    };
    // A null delegate is accepted: the variables can be read and written without anybody being
    // notified.
    V8ZDialog* first = V8ZDialog::Create(base.Get(), VString("Lists"), nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetArraySize(VString("tNone")), 0);
    EXPECT_EQ(texts(first, "tNames"), "a,b");
    std::vector<std::vector<double>> rows;
    EXPECT_TRUE(first->GetNumberArray2D(VString("tRows"), rows));
    // Rows keep their own lengths: [[1, 2], [3]] is not padded to a rectangle.
    EXPECT_EQ(rows, (std::vector<std::vector<double>>{{1, 2}, {3}}));
    EXPECT_EQ(first->GetArraySize(VString("tFlags")), 2);
    // Elements are numbered from 1. Setting element 1 of the empty array makes it grow to hold
    // "x", while in tNames the same index replaces "a".
    first->SetArrayElement(VString("tNone"), 1, VJSONValue(VString("x")));
    first->SetArrayElement(VString("tNames"), 1, VJSONValue(VString("changed")));
    EXPECT_EQ(texts(first, "tNone"), "x");
    EXPECT_EQ(texts(first, "tNames"), "changed,b");
    // Created while the first dialog is still alive and changed, so a shared array would show
    // "changed,b" here instead of "a,b".
    V8ZDialog* second = V8ZDialog::Create(base.Get(), VString("Lists"), nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetArraySize(VString("tNone")), 0);
    EXPECT_EQ(texts(second, "tNames"), "a,b");
    V8ZDialog::CloseAndRelease(first, false);
    V8ZDialog::CloseAndRelease(second, false);

    ovak::gDatabase_dial8z = nullptr;
    ovak::VErrorContext::Current().Clear();
    ::nftw(root.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
}

TEST_F(DialogTest, ModalDialogRunAndReadBackThroughItsDelegate)
{
    fDelegate.fRefuseValidate = 1;   // the first acceptance is refused
    // Replayed in full by each modal run, so the second acceptance needs no script of its own.
    fPresenter.fUser = [](V8ZDialog* d) {
        d->SetString(VString("response"), VString("typed"), true);
        d->DoObjectAction(VString("bOK"));
    };
    V8ZDialog* dialog = V8ZDialog::Create(fBase.Get(), VString("REQUEST"), &fDelegate, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->Show(V8ZDialog::kWindow_Modal, 0));
    dialog->RunEventLoop();
    // Run 1 presses bOK and the delegate refuses, using up its one refusal. The dialog is no
    // longer done and the loop runs again; run 2 presses bOK and is accepted.
    EXPECT_EQ(fPresenter.fRuns, 2);   // the refused acceptance ran the loop again
    EXPECT_TRUE(dialog->IsValidated());
    V8ZDialog::CloseAndRelease(dialog, false);
    // CloseAndRelease takes the pointer by reference and sets it to null, so the released dialog
    // cannot be used by mistake.
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(fDelegate.fResponse, "typed");
    // The whole life of an accepted dialog, in order. The two "canValidate" entries are the
    // refused and the accepted attempt; "validated" comes after "willClose" and before "closed".
    const std::vector<std::string> expected = {"loaded",    "willShow",  "canValidate", "canValidate",
                                               "willClose", "validated", "closed",      "destroyed"};
    EXPECT_EQ(fDelegate.fEvents, expected);
}

TEST_F(DialogTest, NobodyToAnswerOrNoWindowReadsAsCancelled)
{
    // Five refusals are more than this test could use up by retrying once or twice. The dialog
    // must end as cancelled in spite of them, or an unattended run would never return.
    fDelegate.fRefuseCancel = 5;   // refusing cannot keep a dialog nobody answers
    V8ZDialog* dialog = V8ZDialog::Create(fBase.Get(), VString("CacheAlert"), &fDelegate, nullptr);
    ASSERT_NE(dialog, nullptr);
    fPresenter.fCanOpen = false;
    // Show reports the refused window, yet the dialog stays valid: its loop can still be run, and
    // it must still be closed and released.
    EXPECT_FALSE(dialog->Show(V8ZDialog::kWindow_Modal, 0));
    dialog->RunEventLoop();   // the presenter has no user: returns at once
    EXPECT_TRUE(dialog->IsCanceled());
    V8ZDialog::CloseAndRelease(dialog, false);
    EXPECT_NE(std::find(fDelegate.fEvents.begin(), fDelegate.fEvents.end(), "canceled"), fDelegate.fEvents.end());
}

TEST_F(DialogTest, StandardDialogsGoThroughTheBuiltInForms)
{
    fPresenter.fUser = [](V8ZDialog* d) {
        d->SetString(VString("response"), VString("Ada"), true);
        d->DoObjectAction(VString("bOK"));
    };
    // Ask uses the same string for input and output. It holds the default answer before the call
    // and the typed text after an accepted one.
    VString response("default");
    EXPECT_TRUE(Ask(VString("Your name?"), response, VString("OK"), VString("Cancel"), nullptr));
    EXPECT_EQ(response.ToStdString(), "Ada");
    // The window count shows that Ask went through this presenter and the form from the database.
    EXPECT_EQ(fPresenter.fWindows, 1);

    fPresenter.fUser = [](V8ZDialog* d) { d->DoObjectAction(VString("bCancel")); };
    // A cancelled Ask leaves the caller's string as it was, so the value set here must come back
    // unchanged.
    response = "kept";
    EXPECT_FALSE(Ask(VString("Your name?"), response, VString("OK"), VString("Cancel"), nullptr));
    EXPECT_EQ(response.ToStdString(), "kept");
}

TEST_F(DialogTest, HeadlessDialogsAreLoggedAndReadAsCancelled)
{
    fPresenter.fHeadless = true;
    // A user is scripted on purpose: if a loop did run, the dialog would be validated and the
    // checks below would fail. With no user, a run would end as cancelled and could pass
    // unnoticed.
    fPresenter.fUser = [](V8ZDialog* d) { d->Validate(); };   // must never run
    struct Case {
        const char* fFormData;
        const char* fLine;
    };
    // fFormData is a small code read by the loop: null means no description, "error" means the
    // three error properties, and other texts are "main=" followed by the message. fLine is the
    // exact log entry expected.
    const Case cases[] = {
        {nullptr, "I Intercepted Dialog: [CacheAlert]"},
        {"main=The cache is too small", "I Intercepted Dialog: [CacheAlert] The cache is too small"},
        {"error", "E Error: #-10509 Cannot open the database"},
    };
    for (const Case& c : cases) {
        VRefPtr<VJSONObject> data;
        if (c.fFormData != nullptr) {
            data = ovak::AdoptRef(new VJSONObject);
            if (std::string(c.fFormData) == "error") {
                // With the type "Error" the entry changes from "I Intercepted Dialog" to "E
                // Error". The number -10509.0 is written without decimals after the "#", followed
                // by the main text.
                ASSERT_TRUE(data->SetProperty(VString("type"), VJSONValue(VString("Error"))));
                ASSERT_TRUE(data->SetProperty(VString("errorno"), VJSONValue(-10509.0)));
                ASSERT_TRUE(data->SetProperty(VString("main"), VJSONValue(VString("Cannot open the database"))));
            } else {
                // Skips the five characters of "main=", so only the message is stored.
                ASSERT_TRUE(data->SetProperty(VString("main"), VJSONValue(VString(c.fFormData + 5))));
            }
        }
        RecordingDelegate delegate;
        V8ZDialog* dialog = V8ZDialog::Create(fBase.Get(), VString("CacheAlert"), &delegate, data.Get());
        ASSERT_NE(dialog, nullptr);
        // Only the log is cleared between cases. fRuns and fWindows keep counting over the loop,
        // so a run or window in one case would also fail the later ones.
        fPresenter.fLogged.clear();
        // An intercepted dialog reports success from Show although no window was opened, unlike a
        // window that the presenter refuses.
        EXPECT_TRUE(dialog->Show(V8ZDialog::kWindow_Modal, 0));
        dialog->RunEventLoop();
        EXPECT_TRUE(dialog->IsCanceled());
        V8ZDialog::CloseAndRelease(dialog, false);
        ASSERT_EQ(fPresenter.fLogged.size(), 1u);
        EXPECT_EQ(fPresenter.fLogged[0], c.fLine);
        EXPECT_EQ(fPresenter.fRuns, 0);
        EXPECT_EQ(fPresenter.fWindows, 0);
        EXPECT_NE(std::find(delegate.fEvents.begin(), delegate.fEvents.end(), "canceled"), delegate.fEvents.end());
    }
}

TEST_F(DialogTest, ModelessDialogClosesItselfWhenItsDelegateAgrees)
{
    fDelegate.fRefuseCancel = 1;
    V8ZDialog* dialog = V8ZDialog::Create(fBase.Get(), VString("BackupIntegrat"), &fDelegate, nullptr);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->Show(V8ZDialog::kWindow_Floating, 0));
    // Gives up the reference from Create. The pointer stays usable below only while the window is
    // open.
    dialog->Release();   // the window keeps it alive
    dialog->DoObjectAction(VString("bCancel"));
    EXPECT_FALSE(dialog->IsClosed());   // refused: still open, no longer done
    EXPECT_FALSE(dialog->IsCanceled());
    // The second cancellation is accepted, and the dialog is destroyed within this call. From here
    // on only fDelegate may be read, not the dialog.
    dialog->DoCloseBox();   // the close box cancels; now accepted
    const std::vector<std::string> tail = {"canCancel", "willClose", "canceled", "closed", "destroyed"};
    // The subtraction below would step before begin() if there were fewer events than in tail, so
    // the test stops here in that case.
    ASSERT_GE(fDelegate.fEvents.size(), tail.size());
    // Only the end is compared. The events before it include the loading and the first, refused
    // "canCancel".
    EXPECT_EQ(std::vector<std::string>(fDelegate.fEvents.end() - tail.size(), fDelegate.fEvents.end()), tail);
    EXPECT_NE(std::find(fDelegate.fEvents.begin(), fDelegate.fEvents.end(), "closeBox"), fDelegate.fEvents.end());
}

TEST_F(DialogTest, FormAndDelegateTimersOnTheTickClock)
{
    // Time moves only through Advance, so the periods can be tested to the exact tick.
    ovak::VManualTickClock clock(1000);
    V8ZDialog* dialog = V8ZDialog::Create(fBase.Get(), VString("Cadran_1"), &fDelegate, nullptr);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->Show(V8ZDialog::kWindow_Floating, 0));
    // Drops the events of creation and showing, so the lists below hold timer events only.
    fDelegate.fEvents.clear();
    dialog->StartTimer(60, 0);
    // Answers the period in force before the call: 0 now, as none was set, and 10 when it is
    // changed below.
    EXPECT_EQ(dialog->StartDelegateTimer(10), 0);
    clock.Advance(10);
    dialog->Idle();   // exactly the period: the delegate timer waits (strictly more)
    EXPECT_TRUE(fDelegate.fEvents.empty());
    clock.Advance(1);
    dialog->Idle();
    // The clock is now at 1060. The form's timer, started at 1000, has waited exactly its 60 ticks
    // and fires: unlike the delegate's, it does not need one tick more. The delegate's timer last
    // fired at 1011, so 49 ticks have passed, more than its 10. The form's timer is notified
    // first.
    clock.Advance(49);
    dialog->Idle();
    const std::vector<std::string> expected = {"delegateTimer", "timer", "delegateTimer"};
    EXPECT_EQ(fDelegate.fEvents, expected);
    EXPECT_EQ(dialog->StartDelegateTimer(-1), 10);
    fDelegate.fEvents.clear();
    // The clock does not move between these two calls, so both events come from the idles
    // themselves.
    dialog->Idle();
    dialog->Idle();
    EXPECT_EQ(fDelegate.fEvents.size(), 2u);   // -1: at every idle
    dialog->StopDelegateTimer();
    dialog->StopTimer();
    dialog->AskOutsideCall();
    // Cleared after the request, so the "outsideCall" found below must have been delivered by Idle
    // and not by AskOutsideCall.
    fDelegate.fEvents.clear();
    // Far beyond both former periods: a timer that was not stopped would add its event to the
    // list.
    clock.Advance(500);
    dialog->Idle();
    EXPECT_EQ(fDelegate.fEvents, std::vector<std::string>{"outsideCall"});
    dialog->Close(false);
    dialog->Release();
}

TEST_F(DialogTest, CommandsMenusPagesVariablesAndObjects)
{
    V8ZDialog* dialog = V8ZDialog::Create(fBase.Get(), VString("Cadran_1"), &fDelegate, nullptr);
    ASSERT_NE(dialog, nullptr);
    // The delegate declines at first and the answer is 0. Once it handles commands, the same call
    // answers 1.
    EXPECT_EQ(dialog->Send8ZCommand(ovak::FourCC("CUT "), 1, 2), 0);
    fDelegate.fHandleCommands = true;
    EXPECT_EQ(dialog->Send8ZCommand(ovak::FourCC("CUT "), 1, 2), 1);
    fDelegate.fEvents.clear();
    // Menu and item are packed in one number, the menu in the high 16 bits: 3 * 65536 + 7 is
    // 196615, which unpacks to menu 3, item 7.
    EXPECT_TRUE(dialog->DoMenuSelect(3 * 65536 + 7, false));
    dialog->GotoPage(2);
    // A page that does not exist is ignored without closing the current one, so no event is added
    // and the page stays 2.
    dialog->GotoPage(9);   // no such page
    const std::vector<std::string> expected = {"menu 3,7", "pageClosed 1", "pageOpened 2"};
    EXPECT_EQ(fDelegate.fEvents, expected);
    EXPECT_EQ(dialog->GetPage(), 2);

    EXPECT_EQ(dialog->GetLong(VString("cadran_W_Mode")), 1);   // the form's initial value
    dialog->SetLong(VString("cadran_W_Mode"), 2);
    EXPECT_EQ(dialog->GetLong(VString("cadran_W_Mode")), 2);
    // Starts at 5 to show that a failed read also sets the output to 0.
    double real = 5;
    EXPECT_FALSE(dialog->GetReal(VString("undeclared"), real));
    EXPECT_EQ(real, 0);

    // The second argument chooses between variable name (true) and object name (false); the third
    // is the new state. Hiding by variable reaches the object "0.2.Thermo", while "0.1.Thermo"
    // stays visible.
    dialog->SetVisible(VString("Lon_Thermo_1"), true, false);   // by variable
    EXPECT_FALSE(dialog->GetVisible(VString("0.2.Thermo"), false));
    EXPECT_TRUE(dialog->GetVisible(VString("0.1.Thermo"), false));
    dialog->SetEnabled(VString("bCancel"), false, false);
    dialog->DoObjectAction(VString("bCancel"));   // a disabled button fires nothing
    EXPECT_TRUE(fDelegate.fActions.empty());
    // Enabling the button again makes the same action reach the delegate, which proves that the
    // disabled state was what stopped it.
    dialog->SetEnabled(VString("bCancel"), false, true);
    dialog->DoObjectAction(VString("bCancel"));
    EXPECT_EQ(fDelegate.fActions, std::vector<std::string>{"bCancel"});
    EXPECT_FALSE(dialog->IsDone());   // a user action does not end the dialog
    // An object that does not exist reads as disabled.
    EXPECT_FALSE(dialog->GetEnabled(VString("nothing"), false));
    // The dialog was never shown, so no window holds it and releasing it is enough.
    dialog->Release();
}
