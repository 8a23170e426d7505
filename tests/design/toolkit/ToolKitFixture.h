// The toolbox window's test fixture: a binary host database over an
// in-memory resource store with its design lists, a real security
// manager, the shipped built-in dialogs with a presenter that opens their
// windows and plays scripted users, the Design process number, and the
// change notices sent.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/V8ZDatabaseAccess.h"
#include "database/V8ZUserLockManager.h"
#include "database/VDBStructureNotices.h"
#include "database/VDBVirtualNames.h"
#include "designlists/VDesignFilters.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipsManager.h"
#include "designlists/filters/VFilterManager.h"
#include "design/toolkit/VToolKit.h"
#include "design/toolkit/detail/VToolKitPages.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/dialogs/V8ZToolboxWindow.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VValues.h"
#include "platform/mac/MacHandles.h"
#include "platform/engine/DB8Z.h"
#include "resources/CPseudoResContainer.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/CPseudoResManager.h"
#include "security/VSecurityManager.h"
#include "security/VUsersGroupsLockLoan.h"
#include "tests/support/ApplicationStrings.h"
#include "tests/support/ProgramOutput.h"
#include "tests/support/VGuiDriver.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/calling/VDialogPresenter.h"

namespace ovak {
namespace toolkit_test {

// Opens the dialogs in windows of their own and plays the user with the
// scripts given by form name; records every form it was asked to show.
class ToolKitPresenter : public I8ZDialogPresenter {
public:
    // Presenters form a stack through Current(): each remembers the one it replaces and its
    // destructor puts that one back, so they must be destroyed in the reverse order of their
    // creation.
    explicit ToolKitPresenter(V8ZDatabase_dial8z* inBase) : fBase(inBase), fPrevious(Current()) { Current() = this; }
    ~ToolKitPresenter() override { Current() = fPrevious; }
    V8ZDialog* Create(const VString& inName, I8ZDialogDelegate* inDelegate, VJSONObject* inDescription, bool) override
    {
        return V8ZDialog::Create(fBase, inName, inDelegate, inDescription);
    }
    bool InterceptDialog(const VString& inText) override
    {
        fIntercepted.push_back(inText.ToStdString());
        return false;
    }
    bool OpenWindow(V8ZDialog* inDialog) override
    {
        // The form name is recorded before the modal test, so fShown also holds the forms whose
        // window is then refused.
        fShown.push_back(inDialog->GetFormName().ToStdString());
        return !fModalOnly || inDialog->GetWindowKind() == V8ZDialog::kWindow_Modal;
    }
    bool RunModal(V8ZDialog* inDialog) override
    {
        auto it = fScripts.find(inDialog->GetFormName().ToStdString());
        // A form with no script, or whose steps are used up, gets false and its dialog is left
        // untouched.
        if (it == fScripts.end() || it->second.empty())
            return false;
        // The step is copied out and removed before it runs. A step that opens the same form again
        // therefore gets the next step, and one that calls Play may replace the list without
        // destroying the function being run. With two steps given for a form, the first two runs
        // take one each and the third returns false.
        auto step = it->second.front();
        it->second.erase(it->second.begin());
        step(inDialog);
        return true;
    }
    // Replaces the steps still waiting for this form; it does not add to them.
    void Play(const std::string& inForm, std::vector<std::function<void(V8ZDialog*)>> inSteps)
    {
        fScripts[inForm] = std::move(inSteps);
    }

    // Held as a plain pointer without a reference, so the fixture must destroy the presenter
    // before it lets go of the dialogs' database.
    V8ZDatabase_dial8z* fBase;
    I8ZDialogPresenter* fPrevious;
    std::map<std::string, std::vector<std::function<void(V8ZDialog*)>>> fScripts;
    std::vector<std::string> fShown;
    std::vector<std::string> fIntercepted;
    // As the application's presenter on a display: only modal windows.
    bool fModalOnly = false;
};

// A binary host whose remoteness the test decides.
class ToolKitHost : public V8ZDatabase_application {
public:
    explicit ToolKitHost(VFile* inStructure) : V8ZDatabase_application(inStructure, nullptr, false, false) {}
    bool IsRemote() const override { return fRemote; }
    bool IsProject() const override { return fProject; }
    // Read again at each IsRemote call, so a test can switch it while the host is in use.
    bool fRemote = false;
    bool fProject = false;
};

// Shared by the tests of a program because the sender is a lambda that captures nothing; SetUp
// empties it so that each test sees only its own notices.
inline std::vector<VStructInfo>& ToolKitNotices()
{
    static std::vector<VStructInfo> sSent;
    return sSent;
}

inline int32_t sToolKitDesignProcess = -1;

class ToolKitWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, which is why it gets the string's own
        // writable buffer and the result is read back from pattern.
        std::string pattern = (std::filesystem::temp_directory_path() / "toolkitXXXXXX").string();
        // A failed ASSERT leaves SetUp at once, yet GoogleTest still calls TearDown, so members
        // may be null there.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
        VRefPtr<VFile> structure = AdoptRef(new VFile(VFilePath(VString((fDir + "/Base.8zb").c_str()))));
        fHost = AdoptRef(new ToolKitHost(structure.Get()));
        fHost->GetSettings().fStructure = AdoptRef(new VPreferences);
        // The user preferences are built on the structure's, which must therefore exist first.
        fHost->GetSettings().fUser = AdoptRef(new VPreferences(fHost->GetSettings().fStructure.Get()));
        VError err = VE_OK;
        fBase = AdoptRef(CDB8ZManager::Get()->CreateBase(VString((fDir + "/Base.8zb").c_str()), nullptr, err));
        ASSERT_TRUE(fBase) << err;
        fStore = fResources.OpenDB8Z(structure.Get(), fBase.Get(), false);
        ASSERT_NE(fStore, nullptr);
        // A new structure's empty index of help tips.
        ASSERT_EQ(fStore->AddResData(nullptr, 0, VTipsManager_resource::kIndexType, 0, nullptr, nullptr, true), 0);
        fHost->SetFirstResourceContainer(fStore);
        fHost->SetStructureWritable(true);
        db_SetHostDatabase(fHost.Get());
        fSecurity = AdoptRef(new VSecurityManager(fHost.Get()));
        ASSERT_TRUE(fSecurity->BaseOpened());
        SetSecurityManager(fSecurity.Get());
        // The design lists of the binary host.
        ASSERT_TRUE(ReloadChoiceLists(fHost.Get()));
        ASSERT_TRUE(ReloadStyleSheets(fHost.Get()));
        ASSERT_TRUE(ReloadFilters(fHost.Get()));
        // The VRefPtr here is a temporary that ends with the statement; the fixture keeps no
        // reference of its own to the manager.
        VTipsManager::SetManager(fHost.Get(), AdoptRef<VTipsManager>(new VTipsManager_resource(fHost.Get())).Get());

        const std::string resources = std::string(OVAK_SOURCE_DIR) + "/app_resources/";
        VRefPtr<VFolder> folder = AdoptRef(new VFolder(VFilePath(VString(resources.c_str()))));
        fDialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(folder.Get(), nullptr));
        ASSERT_TRUE(fDialogs);
        // Saved before the global is replaced, so that TearDown can put it back.
        fPreviousDialogs = gDatabase_dial8z;
        gDatabase_dial8z = fDialogs.Get();
        fPresenter = std::make_unique<ToolKitPresenter>(fDialogs.Get());

        fPreviousProcess = theprocessid;
        // The current process and the Design process get the same number, so a test starts as if
        // in the Design process; changing either value makes them differ.
        theprocessid = 3;
        sToolKitDesignProcess = 3;
        // The lambda reads the variable at each call, so a new value set by a test counts at once.
        db_SetDesignProcessNumberProc([] { return sToolKitDesignProcess; });
        VStructInfo::SetSender([](const VStructInfo& inInfo) {
            ToolKitNotices().push_back(inInfo);
            return true;
        });
        ToolKitNotices().clear();
        // A static member outlives the test, so without this reset the last page of one test would
        // carry over into the next.
        ToolKit::sTKLastPageOpened = 0;
        toolkit_Install();
        fMarks.clear();
        VToolKitServices services;
        services.fSetMenuCommandChecked = [](OsType inCode, bool inChecked, bool& ioChanged) {
            ioChanged = true;
            Marks()[inCode] = inChecked;
        };
        toolkit_SetServices(services);
    }

    void TearDown() override
    {
        // The window is closed first, while the services, presenter, security manager and host it
        // may use are still in place.
        if (ToolKit* current = ToolKit::sCurrentToolkit; current != nullptr && current->GetDialog() != nullptr) {
            V8ZDialog* dialog = current->GetDialog();
            dialog->Close(false);
        }
        // EXPECT, not ASSERT: a failure here must not skip the cleanup below.
        EXPECT_EQ(ToolKit::sCurrentToolkit, nullptr);
        toolkit_SetServices(VToolKitServices());
        SetToolboxWindowOpener(VToolboxWindowOpener());
        VStructInfo::SetSender(nullptr);
        db_SetDesignProcessNumberProc(nullptr);
        theprocessid = fPreviousProcess;
        // Its destructor restores the previous presenter, and it points at fDialogs, so it goes
        // before that reference is dropped.
        fPresenter.reset();
        gDatabase_dial8z = fPreviousDialogs;
        fDialogs = nullptr;
        SetSecurityManager(nullptr);
        fSecurity = nullptr;
        DropDesignLists(fHost.Get());
        VTipsManager::SetManager(fHost.Get(), nullptr);
        db_SetHostDatabase(nullptr);
        // The host lets go of the store before the store is closed, and the store is closed before
        // the base it was opened on.
        if (fHost)
            fHost->SetFirstResourceContainer(nullptr);
        fHost = nullptr;
        if (fStore != nullptr)
            fStore->Close(true);
        fStore = nullptr;
        if (fBase)
            fBase->Close();
        fBase = nullptr;
        VErrorContext::Current().Clear();
        // With an error code, remove_all reports a failure there and does not throw out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(fDir, ec);
    }

    static std::map<OsType, bool>& Marks()
    {
        static std::map<OsType, bool> sMarks;
        return sMarks;
    }
    // Opens a page as the Design process does and gives the page shown.
    int32_t Open(int32_t inPage, VObject* inObject = nullptr)
    {
        // Show hands over a reference, released below once the result is known not to be null. The
        // page is then read from the current toolkit, so it may differ from inPage; 0 means no
        // dialog or no current toolkit.
        V8ZDialog* dialog = ToolKit::Show(inPage, inObject);
        if (dialog == nullptr)
            return 0;
        dialog->Release();
        return ToolKit::sCurrentToolkit != nullptr ? ToolKit::sCurrentToolkit->GetToolKitPage() : 0;
    }
    V8ZDialog* Dialog() const
    {
        return ToolKit::sCurrentToolkit != nullptr ? ToolKit::sCurrentToolkit->GetDialog() : nullptr;
    }
    void CloseToolKit()
    {
        if (V8ZDialog* dialog = Dialog())
            dialog->DoObjectAction(VString("bCancel"));
        // Asked for again because the cancel action may already have closed the dialog; Close is
        // only for one that is still open.
        if (V8ZDialog* dialog = Dialog())
            dialog->Close(false);
    }
    // Whether another holder may take the users-and-groups lock now.
    bool UsersLockIsFree()
    {
        // A lock obtained here is held only by this local reference, which is dropped on return,
        // so asking does not keep the lock.
        VRefPtr<V8ZUserLock> other = AdoptRef(
            fHost->GetUserLockManager()->AcquireUsersGroups(V8ZUserLockManager::kLockOption_OneAttempt, nullptr));
        return other.Get() != nullptr;
    }
    // What sqlite3 reads in the resources table of the host's store (its
    // first output line; "?" when it cannot read it).
    std::string StoreQuery(const std::string& inSQL) const
    {
        // Needs the sqlite3 command-line program; it opens the file read-only, so a query cannot
        // change the store under test.
        const std::optional<std::string> out =
            testsupport::ProgramOutput({"sqlite3", "-readonly", fDir + "/Base.8zb-resources-data", inSQL});
        if (!out)
            return "?";
        // Output of "2" and a line end gives "2"; with no line end, find returns npos and substr
        // keeps the whole text.
        return out->substr(0, out->find('\n'));
    }
    // A file that cannot be opened gives an empty string, the same as an empty file.
    static std::string ReadAll(const std::string& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string fDir;
    CPseudoResManager fResources;
    VRefPtr<CDB8ZBase> fBase;
    // A plain pointer obtained from fResources; TearDown closes the store and then clears it.
    CPseudoResDB8Z* fStore = nullptr;
    VRefPtr<ToolKitHost> fHost;
    VRefPtr<VSecurityManager> fSecurity;
    VRefPtr<V8ZDatabase_dial8z> fDialogs;
    V8ZDatabase_dial8z* fPreviousDialogs = nullptr;
    std::unique_ptr<ToolKitPresenter> fPresenter;
    int32_t fPreviousProcess = 0;
    std::map<OsType, bool> fMarks;
    VGuiDriver fDriver;
    ApplicationStrings fStrings;
};

}   // namespace toolkit_test
}   // namespace ovak
