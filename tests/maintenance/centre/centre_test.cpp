// The maintenance and security centre with the scripted user: pages that
// replace each other in one window and hand over the count task, the files
// and tables every page shows with the records counted in the background,
// the page buttons of each state, the restart into the centre with its
// launch bag, and the repair page's scan result and the user's choices.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "database/V8ZDatabaseAccess.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "maintenance/VBackupDatabase.h"
#include "maintenance/detail/VBackupHistory.h"
#include "maintenance/VDataTools.h"
#include "maintenance/centre/MSC_Verify.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "platform/engine/DB8Z.h"
#include "platform/ipc/VTask.h"
#include "tests/Sources/CoreRuntime/support/TempFolder.h"
#include "tests/app/dialogs/DialogScript.h"
#include "tests/platform/engine/base/EngineFixture.h"
#include "tests/support/ScopedEnv.h"
#include "values/calling/VLanguageFileDialog.h"

using namespace ovak;
using namespace ovak::test;
using filetest::TempFolder;
namespace fs = std::filesystem;

namespace {

// The records SetUp saves in People. Tests expect this number back from the count task, the repair
// scan and sqlite3.
constexpr int kPeople = 120;

// Commands wait here until a test calls Deliver, so a test can look at the page between the
// posting of a command and its effect.
std::vector<V8ZCommand> gPosted;
bool Capture(int32_t, const V8ZCommand& inCommand)
{
    gPosted.push_back(inCommand);
    return true;
}

// What the centre asked of the application.
struct HostCalls {
    // How often the centre asked the application to quit. The request is only counted, so a test
    // can close several centres in a row.
    int fQuits = 0;
    std::vector<std::string> fAlerts;
    // The answer given to each confirmation. It holds until the test changes it.
    bool fConfirm = true;
    // Keeps the parameters of the last restart asked for. No restart takes place: a test plays it
    // by passing them to MSC_Verify::Show.
    VRefPtr<VDatabaseStartupParameters> fRestart;
};
// The host callbacks capture nothing and reach the current test's record through this pointer. It
// is set at the end of SetUp and must stay set while a centre can still close, because closing may
// call fQuit.
HostCalls* gCalls = nullptr;

// A variable the form lacks gives a failure that does not stop the test, since a fatal gtest
// assertion needs a void function. The result may then be empty, so check its size before indexing
// into it.
std::vector<double> Numbers(V8ZDialog* inDialog, const char* inName)
{
    std::vector<double> v;
    EXPECT_TRUE(inDialog->GetNumberArray(VString(inName), v)) << inName;
    return v;
}

// Reads a text array like Numbers, and converts it so that it can be compared with plain string
// literals.
std::vector<std::string> Texts(V8ZDialog* inDialog, const char* inName)
{
    std::vector<VString> v;
    EXPECT_TRUE(inDialog->GetTextArray(VString(inName), v)) << inName;
    std::vector<std::string> out;
    for (const VString& s : v)
        out.push_back(s.ToStdString());
    return out;
}

// The nine page buttons, 'E' enabled and '-' disabled.
std::string Buttons(V8ZDialog* inDialog)
{
    // Position n of the result is page n: "-E-------" means that only SecureCenter_02 can be
    // pressed. The fixed "0" in the name fits pages 1 to 9 only.
    std::string out;
    for (int n = 1; n <= 9; ++n)
        out += inDialog->GetEnabled(VString(("SecureCenter_0" + std::to_string(n)).c_str()), true) ? 'E' : '-';
    return out;
}

// Each test gets its own structure and data file in a temporary folder, with 120 records in People
// and none in Notes. SetUp leaves the data file open without a host database. A test then either
// closes it, for a centre that works on closed files, or calls OpenHost.
class Centre : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The task manager belongs to the process and TearDown leaves it running, so only the
        // first test initialises it.
        if (VTaskMgr::Get() == nullptr) {
            ASSERT_TRUE(VTaskMgr::Init());
        }
        fTemp = std::make_unique<TempFolder>("ovak-centre");
        fs::create_directories(P("db"));
        fs::create_directories(P("config"));
        // Lookups through XDG_CONFIG_HOME end in the temporary folder for the length of the test.
        fConfigHome.emplace("XDG_CONFIG_HOME", P("config"));
        VError err;
        // A failed ASSERT here ends SetUp. gtest then skips the test body but still calls
        // TearDown, which is why TearDown tests fBase before closing it.
        fBase = Adopt(CDB8ZManager::Get()->CreateBase(VString(P("db/Shop.8ZB").c_str()), nullptr, err));
        ASSERT_TRUE(fBase) << err;
        auto people = Adopt(fBase->CreateTable(VString("People"), PeopleFields(), err));
        ASSERT_TRUE(people);
        // Notes is the second table and stays without records and without an index, so the tests
        // also meet a count of 0, an empty index list and table number 2.
        auto notes = Adopt(fBase->CreateTable(VString("Notes"), PeopleFields(), err));
        ASSERT_TRUE(notes);
        ASSERT_TRUE(Adopt(fBase->CreateIndex({people->GetField(kString)}, false, VString("byName"), err)));
        ASSERT_EQ(fBase->CreateDataFile(VString(P("db/Shop.8ZD").c_str())), VE_OK);
        auto context = Adopt(fBase->NewContext());
        // One transaction holds all the inserts, so the records become permanent together at the
        // commit.
        ASSERT_EQ(context->StartTransaction(), VE_OK);
        // Starts at 1, so the kLong values run from 1 to 120. The records JournalFiveRecords adds
        // begin at 1001 and cannot be confused with these.
        for (int i = 1; i <= kPeople; ++i) {
            auto r = Adopt(people->NewRecord(context.Get(), err));
            ASSERT_EQ(r->SetFieldValue(kLong, VLong(i)), VE_OK);
            ASSERT_EQ(r->SetFieldValue(kString, VString(("person " + std::to_string(i)).c_str())), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
        }
        ASSERT_EQ(context->CommitTransaction(), VE_OK);
        fStructure = Adopt(new VFile(VFilePath(VString(P("db/Shop.8ZB").c_str()))));
        fData = Adopt(new VFile(VFilePath(VString(P("db/Shop.8ZD").c_str()))));

        gPosted.clear();
        // Must be in place before a centre is shown, or its first commands would miss gPosted.
        MSC_Verify::SetCommandPoster(&Capture);
        // TearDown puts this host back, so that later tests in the process do not call the
        // callbacks below.
        fSavedHost = opening_GetHost();
        VOpeningHost host;
        host.fQuit = [] { ++gCalls->fQuits; };
        // Stays false even after fQuit was called, so the centre goes on seeing a running
        // application.
        host.fIsQuitting = [] { return false; };
        host.fAlert = [](const VString& inText) { gCalls->fAlerts.push_back(inText.ToStdString()); };
        host.fConfirm = [](const VString&) { return gCalls->fConfirm; };
        host.fRestart = [](VDatabaseStartupParameters* inParams) { gCalls->fRestart = inParams; };
        opening_SetHost(host);
        gCalls = &fCalls;
    }
    void TearDown() override
    {
        // The dialog is closed first, while the base, the host database and gCalls are still
        // there. Closing a centre opened for the tools calls fQuit, which goes through gCalls.
        if (MSC_Verify* centre = MSC_Verify::GetCurrent())
            if (centre->GetDialog() != nullptr)
                centre->GetDialog()->Close(false);
        // A count that a page's task posted before it ended is delivered now,
        // while no centre is shown, not to the centre of the next test.
        (void)VTask::ExecuteMessages();
        gPosted.clear();
        // Both globals are cleared before fHost gives up its reference, so neither is left naming
        // a released application.
        gDatabase_application = nullptr;
        db_SetHostDatabase(nullptr);
        fHost = nullptr;
        MSC_Verify::SetCommandPoster(nullptr);
        opening_SetHost(fSavedHost);
        gCalls = nullptr;
        if (fBase)
            fBase->Close();
        // Ended here and not left to the destructor: fTemp is declared later and so destroyed
        // earlier, and the variable would go on naming a folder that is gone.
        fConfigHome.reset();
        // The error context outlives the test, so errors left in it would show up in the next one.
        VErrorContext::Current().Clear();
    }
    std::string P(const std::string& inName) const { return fTemp->P(inName); }
    std::optional<testsupport::ScopedEnv> fConfigHome;

    // Parameters of a start-up with the open-tools option.
    VRefPtr<VDatabaseStartupParameters> ToolsParams(bool inWithData = true)
    {
        // With inWithData false the parameters name only the structure file, which is how the
        // tests get a centre without a data file.
        VRefPtr<VDatabaseStartupParameters> params = AdoptRef(new VDatabaseStartupParameters());
        params->SetStructureFileToOpen(fStructure.Get(), false);
        if (inWithData)
            params->SetDataFileToOpen(fData.Get(), false);
        params->SetOpenTools(true);
        return params;
    }
    // The open database of the files (mode 1).
    void OpenHost()
    {
        // The data file of fBase has to be open at this point. The base is attached before the two
        // globals are set, so code that reaches the application through them finds it complete.
        fHost = AdoptRef(new V8ZDatabase_application(fStructure.Get(), fData.Get(), false, false));
        fHost->_SetDB8ZBase(fBase.Get());
        gDatabase_application = fHost.Get();
        db_SetHostDatabase(fHost.Get());
    }
    // Five records created with a journal: ten operations.
    void JournalFiveRecords()
    {
        // Opened before the inserts and after those of SetUp, so the journal holds these five
        // records and not the 120 earlier ones. Each gives two operations, a sequence number and a
        // creation, hence ten.
        ASSERT_EQ(fBase->OpenJournal(VString(P("db/Shop.journal").c_str())), VE_OK);
        VError err;
        // Table 1 is People, the first table SetUp created.
        auto people = Adopt(fBase->RetainTable(1));
        auto context = Adopt(fBase->NewContext());
        for (int i = 1; i <= 5; ++i) {
            auto r = Adopt(people->NewRecord(context.Get(), err));
            ASSERT_EQ(r->SetFieldValue(kLong, VLong(1000 + i)), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
        }
    }
    // Delivers what the centre posted, as its process would.
    void Deliver()
    {
        std::vector<V8ZCommand> posted;
        // The swap empties gPosted before a command is processed. What the processing posts, such
        // as by a new page, is collected for the next Deliver and does not disturb the loop.
        posted.swap(gPosted);
        for (const V8ZCommand& c : posted)
            EXPECT_TRUE(MSC_Verify::ProcessCentreCommand(c, 0));
    }
    // Runs the main task's messages until the count task's results arrive.
    bool WaitForCount()
    {
        // At most 400 waits of 25 milliseconds, about ten seconds, and false when no result came.
        for (int i = 0; i < 400; ++i) {
            (void)VTask::WaitAndExecuteMessages(25);
            // The result is only looked for, not taken out: Deliver has to follow. Without it the
            // next call would find the same result and return at once.
            for (const V8ZCommand& c : gPosted)
                if (c.fCode == kMSC_CountResultCommand)
                    return true;
        }
        return false;
    }

    std::unique_ptr<TempFolder> fTemp;
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<VFile> fStructure, fData;
    VRefPtr<V8ZDatabase_application> fHost;
    VOpeningHost fSavedHost;
    HostCalls fCalls;
};

// Follows one centre from its first page through a switch to its closing. It checks what the first
// form is filled with, that the switch waits for the posted command, and which requests leave the
// page as it is.
TEST_F(Centre, PagesReplaceEachOtherInOneWindowAndKeepTheCountTask)
{
    // The centre then has to work from the files named in the parameters, which gives the mode
    // without a database.
    fBase->CloseDataFile();
    // Must exist before the first Show. It takes the place of a real user, and fShown lists the
    // forms in the order they were shown.
    dialogtest::ScriptedUser user;
    VRefPtr<VDatabaseStartupParameters> params = ToolsParams();
    // Page 0 leaves the choice to the centre. With no operation waiting from a restart, that is
    // the information page.
    ASSERT_TRUE(MSC_Verify::Show(0, params.Get()));
    MSC_Verify* first = MSC_Verify::GetCurrent();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPage(), kMSC_Information);
    EXPECT_EQ(first->GetMode(), kMSC_WithoutDatabase);
    EXPECT_GT(CDB8ZManager::GetCacheSetting(), 0u) << "the engine's cache is set for the tools";
    V8ZDialog* d = first->GetDialog();
    ASSERT_EQ(user.fShown, std::vector<std::string>{"SecureCenter_01"});
    // The button of the shown page holds 1, another page's holds 0.
    EXPECT_EQ(d->GetLong(VString("SecureCenter_01")), 1);
    EXPECT_EQ(d->GetLong(VString("SecureCenter_04")), 0);

    // The files, the tables with their indexed fields, counts unknown yet.
    EXPECT_EQ(Numbers(d, "DT_W_PathType"), (std::vector<double>{2, 1, 4, 3, 5}));
    const std::vector<std::string> paths = Texts(d, "DT_W_Path");
    ASSERT_EQ(paths.size(), 5u);
    EXPECT_EQ(paths[0], P("db/Shop.8ZB"));
    EXPECT_EQ(paths[1], P("db/Shop.8ZD"));
    EXPECT_EQ(paths[3], P("db/Shop.8ZIndx"));
    const std::vector<double> sizes = Numbers(d, "DT_W_FileSize");
    ASSERT_EQ(sizes.size(), 5u);
    EXPECT_EQ(sizes[1], double(fs::file_size(P("db/Shop.8ZD"))));
    EXPECT_EQ(sizes[3], 0) << "no data index file";
    // 0 for a centre on closed files. The restart test finds 1 here on the open database.
    EXPECT_EQ(d->GetLong(VString("DT_W_Start")), 0);
    EXPECT_EQ(Texts(d, "DT_W_TableNames"), (std::vector<std::string>{"People", "Notes"}));
    EXPECT_EQ(Numbers(d, "DT_W_TableIndexes"), (std::vector<double>{1, 0}));
    EXPECT_EQ(Texts(d, "DT_W_IndexNames"), std::vector<std::string>{"byName"});
    std::vector<std::vector<VString>> mapNames;
    ASSERT_TRUE(d->GetTextArray2D(VString("DT_W_MapFieldNames"), mapNames));
    // The outer array has one entry for each table and the inner one an entry for each indexed
    // field: one for People, none for Notes.
    ASSERT_EQ(mapNames.size(), 2u);
    ASSERT_EQ(mapNames[0].size(), 1u);
    EXPECT_TRUE(mapNames[1].empty());
    // -1 stands for not counted yet. This does not depend on the speed of the count task, because
    // a result that is already there stays in gPosted until Deliver.
    const std::vector<double> records = Numbers(d, "DT_W_TableRecords");
    EXPECT_TRUE(records == (std::vector<double>{-1, -1}));

    // The count task reports through "MSCi".
    ASSERT_NE(first->GetCountTask(), nullptr);
    ASSERT_TRUE(WaitForCount());
    Deliver();
    // The dialog changes only now, through the delivered command. Notes goes from unknown to a
    // real 0.
    EXPECT_EQ(Numbers(d, "DT_W_TableRecords"), (std::vector<double>{kPeople, 0}));
    // One more than the number of records: 121 for the 120 people.
    EXPECT_EQ(Numbers(d, "DT_W_AdressTableSize")[0], kPeople + 1);
    EXPECT_EQ(Numbers(d, "DT_W_FileSizeUsed").size(), 4u);

    // Page button 4: "DATT" 4 posted, then the compact page in the same window.
    const int32_t window = d->GetWindowNumber();
    // The action only posts a command. The old form is therefore replaced after its own action has
    // returned, not during it.
    d->DoObjectAction(VString("SecureCenter_04"));
    ASSERT_EQ(gPosted.size(), 1u);
    EXPECT_EQ(gPosted[0].fCode, kMSC_SwitchPageCommand);
    EXPECT_EQ(gPosted[0].fParam1, 4);
    Deliver();
    // The page object is a new one, so the centre and its dialog must be fetched again after each
    // switch.
    MSC_Verify* compact = MSC_Verify::GetCurrent();
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(compact->GetPage(), kMSC_Compact);
    EXPECT_EQ(compact->GetDialog()->GetWindowNumber(), window);
    // The new form loads the structure again, and its count arrives.
    ASSERT_NE(compact->GetCountTask(), nullptr);
    ASSERT_TRUE(WaitForCount());
    Deliver();
    EXPECT_EQ(Numbers(compact->GetDialog(), "DT_W_TableRecords"), (std::vector<double>{kPeople, 0}));
    EXPECT_EQ(user.fShown, (std::vector<std::string>{"SecureCenter_01", "SecureCenter_04"}));
    EXPECT_EQ(fCalls.fQuits, 0) << "a switch does not quit";

    // The page shown already: no new page object.
    compact->GetDialog()->DoObjectAction(VString("SecureCenter_04"));
    // The button of the current page posts nothing, and Show for that page reports success without
    // a new object, so a running count or job on the page is left alone.
    EXPECT_TRUE(gPosted.empty());
    EXPECT_TRUE(MSC_Verify::Show(kMSC_Compact, nullptr));
    EXPECT_EQ(MSC_Verify::GetCurrent(), compact);
    EXPECT_EQ(user.fShown.size(), 2u);
    // Out of range: nothing.
    EXPECT_FALSE(MSC_Verify::Show(12, nullptr));
    EXPECT_EQ(MSC_Verify::GetCurrent(), compact);

    // Closing a centre opened with the open-tools option quits.
    compact->GetDialog()->DoCloseBox();
    EXPECT_EQ(MSC_Verify::GetCurrent(), nullptr);
    EXPECT_EQ(fCalls.fQuits, 1);
    // The total for the whole test, so the switch and the refused page count as well.
    EXPECT_EQ(fCalls.fAlerts.size(), 1u);
}

// Checks the nine buttons in three settings: closed files, closed files without a data file, and
// the open database with and without a journal.
TEST_F(Centre, PageButtonsFollowTheState)
{
    dialogtest::ScriptedUser user;
    struct Case {
        int32_t fState;
        const char* fButtons;
    };
    // Without an open database: no backup, rollback only with a data file.
    {
        fBase->CloseDataFile();
        ASSERT_TRUE(MSC_Verify::Show(kMSC_Verify, ToolsParams().Get()));
        V8ZDialog* d = MSC_Verify::GetCurrent()->GetDialog();
        // The state number is not the page number: state 2 leaves page 4 and state 4 leaves page
        // 3. A busy state leaves one page whatever the idle rule says, so the backup button, off
        // when idle here, is on in state 4. States 8, 9 and -1 all leave page 9.
        const Case cases[] = {{0, "EE-EEEEEE"}, {1, "-E-------"}, {2, "---E-----"}, {3, "------E--"},
                              {4, "--E------"}, {5, "-----E---"}, {6, "-------E-"}, {7, "----E----"},
                              {8, "--------E"}, {9, "--------E"}, {-1, "--------E"}};
        EXPECT_EQ(Buttons(d), "EE-EEEEEE") << "shown idle";
        // The states follow each other without a return to idle, so each call must work out all
        // nine buttons afresh and not just change some of them.
        for (const Case& c : cases) {
            MSC_Verify::SetMSCState(c.fState);
            EXPECT_EQ(Buttons(d), c.fButtons) << "state " << c.fState;
        }
        d->Close(false);
        ASSERT_TRUE(MSC_Verify::Show(kMSC_Verify, ToolsParams(false).Get()));
        // Differs from the idle row above in position 7 alone, the rollback page.
        EXPECT_EQ(Buttons(MSC_Verify::GetCurrent()->GetDialog()), "EE-EEE-EE") << "no data file";
        MSC_Verify::GetCurrent()->GetDialog()->Close(false);
        // One for each of the two centres closed above. The counter goes back to 0 so that the
        // check at the end covers only the centre on the open database.
        EXPECT_EQ(fCalls.fQuits, 2);
        fCalls.fQuits = 0;
    }
    // On the open database: analysis and rollback need a current journal.
    ASSERT_EQ(fBase->OpenDataFile(VString(P("db/Shop.8ZD").c_str()), true), VE_OK);
    OpenHost();
    ASSERT_TRUE(MSC_Verify::Show(kMSC_Verify, nullptr));
    V8ZDialog* d = MSC_Verify::GetCurrent()->GetDialog();
    EXPECT_EQ(MSC_Verify::GetCurrent()->GetMode(), kMSC_OnHostDatabase);
    // Backup in position 3 is now on. Positions 5 and 7 are off until the journal below is opened.
    EXPECT_EQ(Buttons(d), "EEEE-E-EE");
    ASSERT_EQ(fBase->OpenJournal(VString(P("db/Shop.journal").c_str())), VE_OK);
    // Setting the state again, even to the same value, makes the centre work out its buttons with
    // the journal now open.
    MSC_Verify::SetMSCState(kMSC_Idle);
    EXPECT_EQ(Buttons(d), "EEEEEEEEE");
    // Closing a centre of the open database does not quit.
    d->DoCloseBox();
    EXPECT_EQ(fCalls.fQuits, 0);
    // Nothing to set without a centre.
    MSC_Verify::SetMSCState(kMSC_Verifying);
}

// Plays both sides of a restart in one process. The open centre fills the launch bag, the host
// stub keeps it, and a second centre is then shown with the same parameters.
TEST_F(Centre, ARestartCarriesTheLaunchBagAndItsRollbackOpensPageSevenOnce)
{
    OpenHost();
    dialogtest::ScriptedUser user;
    ASSERT_TRUE(MSC_Verify::Show(kMSC_Compact, nullptr));
    V8ZDialog* d = MSC_Verify::GetCurrent()->GetDialog();
    EXPECT_EQ(d->GetLong(VString("DT_W_Start")), 1);
    // On the open database the count brings the used sizes of the space report.
    ASSERT_TRUE(WaitForCount());
    Deliver();
    EXPECT_EQ(Numbers(d, "DT_W_TableRecords"), (std::vector<double>{kPeople, 0}));
    const std::vector<double> used = Numbers(d, "DT_W_FileSizeUsed");
    ASSERT_EQ(used.size(), 4u);
    EXPECT_GT(used[1], 0) << "the pages in use of the data file";
    // Refused: the operation is forgotten.
    d->SetString(VString("DT_W_Action"), VString("CompactData"), true);
    fCalls.fConfirm = false;
    d->DoObjectAction(VString("DT_CompactDataFileBasic"));
    EXPECT_FALSE(fCalls.fRestart);
    VString action;
    ASSERT_TRUE(d->GetString(VString("DT_W_Action"), action));
    // The emptied action and the dialog still open show that a refusal leaves the centre ready for
    // another choice.
    EXPECT_TRUE(action.IsEmpty());
    EXPECT_EQ(MSC_Verify::GetCurrent()->GetDialog(), d);

    fCalls.fConfirm = true;
    // Has to be set again, since the refusal emptied it.
    d->SetString(VString("DT_W_Action"), VString("CompactData"), true);
    // These values travel in the bag as extra_array, one element each in this order, and come back
    // into the same form variable after the restart.
    d->SetTextArray(VString("DT_SaveValues"), {VString("/tmp/archive"), VString("2")});
    d->DoObjectAction(VString("DT_CompactDataFileAdvanced"));
    ASSERT_TRUE(fCalls.fRestart);
    EXPECT_EQ(MSC_Verify::GetCurrent(), nullptr) << "the centre closed for the restart";
    EXPECT_EQ(fCalls.fQuits, 0);
    // Borrowed from fCalls.fRestart, as is the bag below. Both stay usable only while that
    // reference is kept.
    VDatabaseStartupParameters* next = fCalls.fRestart.Get();
    EXPECT_TRUE(next->GetOpenTools());
    ASSERT_NE(next->GetStructureFile(), nullptr);
    EXPECT_EQ(next->GetStructureFile()->GetPath().GetPath().ToStdString(), P("db/Shop.8ZB"));
    ASSERT_NE(next->GetDataFile(), nullptr);
    VValueBag* bag = next->GetExtraBagIfAny();
    ASSERT_NE(bag, nullptr);
    VString which;
    EXPECT_TRUE(bag->GetString(StPackedDictionaryKey("which_operation"), which));
    EXPECT_EQ(which.ToStdString(), "CompactData");
    const VBagArray* extra = bag->GetElements(StPackedDictionaryKey("extra_array"));
    ASSERT_NE(extra, nullptr);
    ASSERT_EQ(extra->GetCount(), 2);
    VString elem;
    // GetNth counts from 1, so this is the last of the two saved values.
    EXPECT_TRUE(extra->GetNth(2)->GetString(StPackedDictionaryKey("extra_array_elem"), elem));
    EXPECT_EQ(elem.ToStdString(), "2");
    // The rollback attributes are left out for another operation, not written as zero.
    EXPECT_FALSE(bag->AttributeExists(StPackedDictionaryKey("rollback_operation_number")));

    // The restarted centre (no open database) opens on the asked page with
    // the operation and the saved values in the form.
    gDatabase_application = nullptr;
    fBase->CloseDataFile();
    // Page 0 again, yet the compact page opens, because that is where the restart was asked.
    ASSERT_TRUE(MSC_Verify::Show(0, next));
    MSC_Verify* restarted = MSC_Verify::GetCurrent();
    ASSERT_NE(restarted, nullptr);
    EXPECT_EQ(restarted->GetPage(), kMSC_Compact);
    EXPECT_EQ(restarted->GetMode(), kMSC_WithoutDatabase);
    V8ZDialog* r = restarted->GetDialog();
    ASSERT_TRUE(r->GetString(VString("DT_W_Action"), action));
    EXPECT_EQ(action.ToStdString(), "CompactData");
    EXPECT_EQ(Texts(r, "DT_SaveValues"), (std::vector<std::string>{"/tmp/archive", "2"}));
    r->Close(false);
    EXPECT_EQ(fCalls.fQuits, 1) << "the restarted centre quits when closed";

    // "rollback" in any case forces the rollback page once.
    (void)bag->SetString(StPackedDictionaryKey("which_operation"), VString("RollBack"));
    ASSERT_TRUE(MSC_Verify::Show(kMSC_Verify, next));
    EXPECT_EQ(MSC_Verify::GetCurrent()->GetPage(), kMSC_Rollback);
    // The centre empties the operation in the bag itself. That is what makes it happen once: the
    // second Show below gets the same parameters and opens the page it was asked for.
    EXPECT_TRUE(bag->GetString(StPackedDictionaryKey("which_operation"), which));
    EXPECT_TRUE(which.IsEmpty());
    MSC_Verify::GetCurrent()->GetDialog()->Close(false);
    ASSERT_TRUE(MSC_Verify::Show(kMSC_Verify, next));
    EXPECT_EQ(MSC_Verify::GetCurrent()->GetPage(), kMSC_Verify);
}

// False plays a cancelled file dialog.
bool gAnswerFile = true;
VFilePath gChosenFile;
bool ChooseFile(const VLanguageFileDialogRequest&, VFilePath& outPath)
{
    // The path is filled in on a cancel too, so the caller has to go by the returned value.
    outPath = gChosenFile;
    return gAnswerFile;
}

// Runs the page's timer until the condition holds (at most ten seconds).
template <class F>
bool IdleUntil(V8ZDialog* inDialog, F inDone)
{
    // Each round handles the waiting messages and then one idle step, since the page's work goes
    // on in its timer. The condition is tested before each round, so one that already holds costs
    // no wait.
    for (int i = 0; i < 500 && !inDone(); ++i) {
        (void)VTask::WaitAndExecuteMessages(20);
        inDialog->Idle();
    }
    return inDone();
}

// Takes one journal through the analysis page, its export and the rollback page, then checks that
// the restart carries the number, the journal and the backup of the chosen row.
TEST_F(Centre, TheAnalysisListsAndExportsTheJournalAndTheRollbackPageAsksForARestart)
{
    JournalFiveRecords();
    OpenHost();
    dialogtest::ScriptedUser user;
    // Answers both the export and the browse button. The runner is shared by the process and is
    // taken out at the end of the test.
    SetLanguageFileDialogRunner(&ChooseFile);
    ASSERT_TRUE(MSC_Verify::Show(kMSC_ActivityAnalysis, nullptr));
    auto* page = dynamic_cast<MSC_ActivityAnalysis*>(MSC_Verify::GetCurrent());
    ASSERT_NE(page, nullptr);
    V8ZDialog* d = page->GetDialog();
    ASSERT_TRUE(IdleUntil(d, [&] { return !page->IsParsing(); }));
    const std::vector<std::string> operations = Texts(d, "Bkp_Operation");
    // Each record: its sequence number, then its creation.
    ASSERT_EQ(operations.size(), 10u);
    const std::vector<std::string> actions = Texts(d, "Bkp_Action");
    ASSERT_EQ(actions.size(), 10u);
    // The creation is the second row of each pair, so it stands at the odd positions 1, 3, 5, 7
    // and 9.
    EXPECT_EQ(actions[1], "Create record");
    EXPECT_EQ(Texts(d, "Bkp_Table"), std::vector<std::string>(10, "People"));
    // LB_Backup holds one number a row, and 1 marks the chosen row.
    EXPECT_EQ(Numbers(d, "LB_Backup"), std::vector<double>(10, 0));
    EXPECT_EQ(Texts(d, "Bkp_Values").size(), 10u);
    EXPECT_EQ(page->GetLastParsedPath().ToStdString(), P("db/Shop.journal"));
    EXPECT_TRUE(d->GetEnabled(VString("BAK_C_b_ExportLog"), false));

    // The export: a header and one CR LF line an operation.
    gChosenFile = VFilePath(VString(P("export.txt").c_str()));
    d->DoObjectAction(VString("BAK_C_b_ExportLog"));
    ASSERT_TRUE(page->IsExporting());
    ASSERT_TRUE(IdleUntil(d, [&] { return !page->IsExporting(); }));
    // Binary, so that no platform turns the CR LF ends into something else before they are
    // checked.
    std::ifstream in(P("export.txt"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind with position 0 tests the beginning only: the header has to be the very first line.
    EXPECT_EQ(text.rfind("Operation;Action;Table;PrimaryKey;Process;Size;Date;Hour;User;Value;Records\r\n", 0), 0u);
    // Looks for a whole line start, so the number of the tenth operation cannot match inside
    // another field. That row is the creation of the fifth record.
    EXPECT_NE(text.find("\r\n" + operations[9] + ";Create record;People;"), std::string::npos) << text;

    // A journal chosen with the browse button; cancelled, nothing happens.
    gAnswerFile = false;
    d->DoObjectAction(VString("BAK_C_b_Browse"));
    EXPECT_FALSE(page->IsParsing());
    gAnswerFile = true;
    gChosenFile = VFilePath(VString(P("db/Shop.journal").c_str()));
    d->DoObjectAction(VString("BAK_C_b_Browse"));
    ASSERT_TRUE(IdleUntil(d, [&] { return !page->IsParsing(); }));
    // The same journal read a second time replaces the list. Added to it, the rows would be
    // twenty.
    EXPECT_EQ(Texts(d, "Bkp_Operation"), operations);

    // The rollback page: a row chosen, a last backup, then the restart with
    // the operation's own number.
    ASSERT_TRUE(MSC_Verify::Show(kMSC_Rollback, nullptr));
    auto* rollback = dynamic_cast<MSC_Rollback*>(MSC_Verify::GetCurrent());
    ASSERT_NE(rollback, nullptr);
    // The analysis page is gone after the Show above, so page is no longer used and d is taken
    // from the new page.
    d = rollback->GetDialog();
    ASSERT_TRUE(IdleUntil(d, [&] { return !rollback->IsParsing(); }));
    EXPECT_EQ(Texts(d, "Bkp_Operation"), operations);
    EXPECT_FALSE(d->GetEnabled(VString("BAK_C_b_Rollback"), false)) << "no row chosen";
    d->SetNumberArray(VString("LB_Backup"), {0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    // Writing the array does not tell the page anything. The list's action makes it look at the
    // chosen row and set its buttons.
    d->DoObjectAction(VString("LB_Backup"));
    // The index counts from 1, so the mark at array position 2 gives 3.
    EXPECT_EQ(rollback->_GetSelectedOperationIndex(), 3);
    EXPECT_TRUE(rollback->GetLastBackupPath().IsEmpty());
    EXPECT_FALSE(d->GetEnabled(VString("BAK_C_b_Rollback"), false)) << "no backup to roll back from";
    VBackupDatabaseState* state = xBackupGetHostState();
    ASSERT_NE(state, nullptr);
    VBackupHistoryEntry entry;
    // No archive is written at this path. An entry in the history is enough to enable the button
    // on this page.
    entry.fBackupPath = VString(P("backups/Shop[0001].8BK").c_str());
    entry.fStructurePath = VString(P("db/Shop.8ZB").c_str());
    entry.fDataPath = VString(P("db/Shop.8ZD").c_str());
    state->fHistory->AddEntry(entry);
    // The row has not changed, but the action has to run again for the page to see the new history
    // entry.
    d->DoObjectAction(VString("LB_Backup"));
    EXPECT_TRUE(d->GetEnabled(VString("BAK_C_b_Rollback"), false));
    d->SetString(VString("DT_W_Action"), VString("rollback"), true);
    d->DoObjectAction(VString("BAK_C_b_Rollback"));
    ASSERT_TRUE(fCalls.fRestart);
    VValueBag* bag = fCalls.fRestart->GetExtraBagIfAny();
    ASSERT_NE(bag, nullptr);
    int64_t operation = 0;
    EXPECT_TRUE(bag->GetLong8(StPackedDictionaryKey("rollback_operation_number"), operation));
    // The bag carries the operation's own number from the journal, not the row number 3.
    // operations[2] is that third row.
    EXPECT_EQ(std::to_string(operation), operations[2]);
    VString path;
    EXPECT_TRUE(bag->GetString(StPackedDictionaryKey("rollback_journal_file"), path));
    EXPECT_EQ(path.ToStdString(), P("db/Shop.journal"));
    EXPECT_TRUE(bag->GetString(StPackedDictionaryKey("rollback_backup_file"), path));
    EXPECT_EQ(path.ToStdString(), P("backups/Shop[0001].8BK"));
    EXPECT_TRUE(bag->GetString(StPackedDictionaryKey("which_operation"), path));
    EXPECT_EQ(path.ToStdString(), "rollback");
    // The centre shown next (the restarted one) opens on the rollback page;
    // after it, the default page is the first again.
    ASSERT_TRUE(MSC_Verify::Show(0, nullptr));
    EXPECT_EQ(MSC_Verify::GetCurrent()->GetPage(), kMSC_Rollback);
    MSC_Verify::GetCurrent()->GetDialog()->Close(false);
    ASSERT_TRUE(MSC_Verify::Show(0, nullptr));
    EXPECT_EQ(MSC_Verify::GetCurrent()->GetPage(), kMSC_Information);
    SetLanguageFileDialogRunner(nullptr);
}

// The rollback dialog of 799: the journal listed while it is parsed, the
// integrate button only with a chosen row and an existing last backup, and
// validated only once the user confirms.
TEST_F(Centre, TheRollbackDialogListsTheJournalAndIntegratesOnlyWhenConfirmed)
{
    JournalFiveRecords();
    OpenHost();
    dialogtest::ScriptedUser user;
    // The missing case has to come first: the archive and the history entry stay for the rest of
    // the loop.
    struct Case {
        bool fBackupExists;
        bool fConfirm;
        bool fValidated;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("backup ") + (c.fBackupExists ? "exists" : "missing") +
                     (c.fConfirm ? ", confirmed" : ", refused"));
        fCalls.fConfirm = c.fConfirm;
        if (c.fBackupExists) {
            fTemp->Write("backups/Shop[0001].8BK", "an archive");
            VBackupDatabaseState* state = xBackupGetHostState();
            ASSERT_NE(state, nullptr);
            VBackupHistoryEntry entry;
            entry.fBackupPath = VString(P("backups/Shop[0001].8BK").c_str());
            state->fHistory->AddEntry(entry);
        }
        std::vector<std::string> listed, keys;
        // Starts true, so the missing case passes only if the script really read the button as
        // disabled.
        bool integrate = true;
        // Registered before the call that shows the dialog, which returns only when the dialog has
        // ended. The captured locals therefore live long enough.
        user.Then("BackupLogReader", [&](V8ZDialog* d) {
            EXPECT_FALSE(d->GetEnabled(VString("b_Integrate"), false));
            (void)IdleUntil(d, [&] { return Texts(d, "Bkp_Operation").size() == 10; });
            listed = Texts(d, "Bkp_Operation");
            keys = Texts(d, "Bkp_RecordBlob");
            EXPECT_FALSE(d->HasVariable(VString("Bkp_Records")));
            // The action without a marked row, to show that a backup alone does not enable the
            // button.
            d->DoObjectAction(VString("LB_Backup"));
            EXPECT_FALSE(d->GetEnabled(VString("b_Integrate"), false)) << "no row chosen";
            d->SetNumberArray(VString("LB_Backup"), {0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
            d->DoObjectAction(VString("LB_Backup"));
            integrate = d->GetEnabled(VString("b_Integrate"), false);
            d->DoObjectAction(VString("b_Integrate"));
            // With a missing backup or a refusal the dialog is still open here, and without the
            // cancel it would not end.
            if (!d->IsDone())
                d->DoObjectAction(VString("bCancel"));
        });
        EXPECT_EQ(xBackupPlugInForm(fHost.Get()), c.fValidated);
        EXPECT_EQ(listed.size(), 10u);
        EXPECT_EQ(keys.size(), 10u);
        // The button depends on the backup and the row, not on the answer, which is asked only
        // after it is pressed.
        EXPECT_EQ(integrate, c.fBackupExists);
    }
}

// A repair by records from the centre: the scan shows the tables with
// records on the repair page, and the repair recovers only those the user
// left ticked.
TEST_F(Centre, TheRepairToolShowsItsScanOnTheRepairPageAndRecoversTheChosenTables)
{
    // The tools and sqlite3 below work on the file itself, so the engine must not have it open.
    fBase->CloseDataFile();
    dialogtest::ScriptedUser user;
    ASSERT_TRUE(MSC_Verify::Show(kMSC_Repair, ToolsParams().Get()));
    auto* repair = dynamic_cast<MSC_Repair*>(MSC_Verify::GetCurrent());
    ASSERT_NE(repair, nullptr);
    V8ZDialog* d = repair->GetDialog();
    // The request holds a plain pointer to this context, so it has to outlive both runs.
    VDBLanguageContext context;
    // Both runs share the same options. The scan adds kDataTools_Scan, and 0 gives the real
    // repair. fFromCentre ties the run to the page shown.
    auto run = [&](int32_t inOptions) {
        VCompactRequest request;
        request.fStructurePath = VString(P("db/Shop.8ZB").c_str());
        request.fDataPath = VString(P("db/Shop.8ZD").c_str());
        request.fOptions = kDataTools_Repair | kDataTools_RepairByRecords | kDataTools_NoLog | inOptions;
        request.fFromCentre = true;
        request.fContext = &context;
        return CompactDatabase(request);
    };
    // A second opinion from outside the engine, which needs the sqlite3 program. NOT INDEXED makes
    // it count the rows of the table itself and not those of the byName index, and -readonly keeps
    // the check from changing the file.
    const std::string count = "sqlite3 -readonly '" + P("db/Shop.8ZD") + "' 'SELECT count(*) FROM People NOT INDEXED'";
    ASSERT_EQ(run(kDataTools_Scan), VE_OK);
    EXPECT_FALSE(repair->IsJobRunning());
    EXPECT_EQ(Texts(d, "DT_X_TagTableNames"), std::vector<std::string>{"People"}) << "Notes has no record";
    EXPECT_EQ(Numbers(d, "DT_W_TagFoundRecords"), std::vector<double>{kPeople});
    EXPECT_EQ(filetest::Output(count), std::to_string(kPeople) + "\n") << "a scan changes nothing";

    // Unticked: the repaired file has no record of the table.
    d->SetNumberArray(VString("DT_X_TagRecoverRecords"), {0});
    d->SetNumberArray(VString("DT_X_TagTableOrder"), {1});
    ASSERT_EQ(run(0), VE_OK);
    // The count still works on the same path, so the repaired file has taken the old one's place
    // and the table is there, only empty.
    EXPECT_EQ(filetest::Output(count), "0\n");
    bool reset = false;
    // The order matters: reset is looked at only after GetBool has filled it.
    EXPECT_TRUE(d->GetBool(VString("DT_ResetEntries"), reset) && reset) << "the pages read the new file";
}

// The pages' own work: a compaction asked on the open database runs once in
// the restarted centre; verification, encryption and decryption on the
// closed files, the pass phrases wiped from the form.
TEST_F(Centre, ThePagesRunTheirOperationsOnTheClosedFilesAndAfterARestart)
{
    OpenHost();
    dialogtest::ScriptedUser user;
    ASSERT_TRUE(MSC_Verify::Show(kMSC_Compact, nullptr));
    // DT_W_Action is not set here, so the button's own name becomes the operation. In the restart
    // test the action set by the form goes first.
    MSC_Verify::GetCurrent()->GetDialog()->DoObjectAction(VString("DT_CompactDataFileBasic"));
    ASSERT_TRUE(fCalls.fRestart);
    VString which;
    ASSERT_TRUE(fCalls.fRestart->GetExtraBagIfAny()->GetString(StPackedDictionaryKey("which_operation"), which));
    EXPECT_EQ(which.ToStdString(), "DT_CompactDataFileBasic");

    gDatabase_application = nullptr;
    db_SetHostDatabase(nullptr);
    fBase->CloseDataFile();
    // A compaction leaves one entry named "Compacted data..." beside the data file, so the number
    // of entries is the number of compactions that ran.
    auto archives = [&] {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(P("db")))
            if (e.path().filename().string().rfind("Compacted data", 0) == 0)
                found.push_back(e.path().string());
        return found;
    };
    const std::string count = "sqlite3 -readonly '" + P("db/Shop.8ZD") + "' 'SELECT count(*) FROM People NOT INDEXED'";
    // The operation runs inside this call, so its result can be checked without a wait.
    ASSERT_TRUE(MSC_Verify::Show(0, fCalls.fRestart.Get()));
    V8ZDialog* d = MSC_Verify::GetCurrent()->GetDialog();
    EXPECT_EQ(MSC_Verify::GetCurrent()->GetPage(), kMSC_Compact);
    EXPECT_EQ(d->GetLong(VString("DT_LastError")), 0);
    EXPECT_EQ(archives().size(), 1u) << "the compaction ran when the page showed";
    VString action;
    ASSERT_TRUE(d->GetString(VString("DT_W_Action"), action));
    EXPECT_TRUE(action.IsEmpty());
    EXPECT_EQ(filetest::Output(count), std::to_string(kPeople) + "\n");
    // Leaving the page and coming back builds a new compact page. The emptied action keeps it from
    // compacting again, and a second archive would show it.
    ASSERT_TRUE(MSC_Verify::Show(kMSC_Verify, nullptr));
    ASSERT_TRUE(MSC_Verify::Show(kMSC_Compact, nullptr));
    EXPECT_EQ(archives().size(), 1u) << "once";

    // Verification of the closed files, its log well formed.
    ASSERT_TRUE(MSC_Verify::Show(kMSC_Verify, nullptr));
    d = MSC_Verify::GetCurrent()->GetDialog();
    d->DoObjectAction(VString("bVerifyAll"));
    EXPECT_EQ(d->GetLong(VString("DT_LastError")), 0);
    VString log;
    ASSERT_TRUE(d->GetString(VString("DT_LastLog"), log));
    ASSERT_FALSE(log.IsEmpty());
    // xmllint returns 0 for a well-formed file. It does not compare the log with a schema.
    EXPECT_EQ(std::system(("xmllint --noout '" + log.ToStdString() + "'").c_str()), 0);

    // Encrypted with the typed pass phrase, then decrypted.
    ASSERT_TRUE(MSC_Verify::Show(kMSC_Encrypt, nullptr));
    d = MSC_Verify::GetCurrent()->GetDialog();
    // The new phrase has its own variable. Decryption reads DT_PassPhrase, so the phrase has to be
    // typed again there after the wipe.
    d->SetString(VString("DT_NewPassPhrase"), VString("centre phrase"), true);
    d->DoObjectAction(VString("b_encrypData"));
    EXPECT_EQ(d->GetLong(VString("DT_LastError")), 0);
    VString phrase;
    ASSERT_TRUE(d->GetString(VString("DT_NewPassPhrase"), phrase));
    EXPECT_TRUE(phrase.IsEmpty()) << "wiped";
    // Only the absence of the right count is checked, since the output of a failed sqlite3 call is
    // not fixed.
    EXPECT_NE(filetest::Output(count), std::to_string(kPeople) + "\n") << "sqlite3 cannot read it";
    d->SetString(VString("DT_PassPhrase"), VString("centre phrase"), true);
    d->DoObjectAction(VString("b_decryptData"));
    EXPECT_EQ(d->GetLong(VString("DT_LastError")), 0);
    EXPECT_EQ(filetest::Output(count), std::to_string(kPeople) + "\n");
    // Names the log of the latest operation, the decryption, so that is the log searched for the
    // phrase.
    ASSERT_TRUE(d->GetString(VString("DT_LastLog"), log));
    std::ifstream in(log.ToStdString());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("centre phrase"), std::string::npos);
}

// Gives the page a scan result made by hand, so that cases a sound file does not produce can be
// checked: a datatable without records, one that belongs to no table, and missing records.
TEST_F(Centre, TheRepairPageShowsTheScanAndGivesBackTheChoices)
{
    fBase->CloseDataFile();
    dialogtest::ScriptedUser user;
    ASSERT_TRUE(MSC_Verify::Show(kMSC_Repair, ToolsParams().Get()));
    auto* repair = dynamic_cast<MSC_Repair*>(MSC_Verify::GetCurrent());
    ASSERT_NE(repair, nullptr);
    V8ZDialog* d = repair->GetDialog();

    VValueBag scan;
    // Three cases: a table with records, a table without, and datatable 3, whose table number 0
    // and absent name say that its table is not known.
    struct Table {
        int32_t fDatatable, fRecords, fTable;
        const char* fName;
    } tables[] = {{1, 120, 1, "People"}, {2, 0, 2, "Notes"}, {3, 7, 0, nullptr}};
    for (const Table& t : tables) {
        VRefPtr<VValueBag> e = AdoptRef(new VValueBag());
        (void)e->SetLong(StPackedDictionaryKey("datatable_num"), t.fDatatable);
        (void)e->SetLong(StPackedDictionaryKey("records_count"), t.fRecords);
        (void)e->SetLong(StPackedDictionaryKey("table_num"), t.fTable);
        if (t.fName != nullptr)
            (void)e->SetString(StPackedDictionaryKey("table_name"), VString(t.fName));
        ASSERT_TRUE(scan.AddElement(StPackedDictionaryKey("datatable"), e.Get()));
    }
    // Belongs to datatable 3 through its number. The "&" shows that the text is escaped when it
    // becomes XML.
    VRefPtr<VValueBag> missing = AdoptRef(new VValueBag());
    (void)missing->SetLong(StPackedDictionaryKey("datatable_num"), 3);
    (void)missing->SetString(StPackedDictionaryKey("records"), VString("7 & more"));
    ASSERT_TRUE(scan.AddElement(StPackedDictionaryKey("missing_datatable"), missing.Get()));
    repair->SetScanResult(scan, fBase.Get());

    // The datatable without records is left out; one without table starts unticked.
    EXPECT_EQ(Texts(d, "DT_X_TagTableNames"), (std::vector<std::string>{"People", ""}));
    EXPECT_EQ(Numbers(d, "DT_X_TagTableIDs"), (std::vector<double>{1, 0}));
    EXPECT_EQ(Numbers(d, "DT_W_TagPercentRecords"), (std::vector<double>{10000, 10000}));
    // People starts ticked because its table is known.
    EXPECT_EQ(Numbers(d, "DT_X_TagRecoverRecords"), (std::vector<double>{1, 0}));
    const std::vector<std::string> xml = Texts(d, "DT_W_TagXMLRecords");
    ASSERT_EQ(xml.size(), 2u);
    // Nothing is missing for datatable 1, so its XML is empty. The second row gets the element of
    // datatable 3.
    EXPECT_TRUE(xml[0].empty());
    EXPECT_EQ(xml[1].rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<foundrecords", 0), 0u) << xml[1];
    EXPECT_NE(xml[1].find("7 &amp; more"), std::string::npos) << xml[1];
    // The names differ only in their prefix: DT_W lists every table of the structure for the user
    // to choose from, DT_X only the rows that were found.
    EXPECT_EQ(Texts(d, "DT_W_TagTableNames"), (std::vector<std::string>{"People", "Notes"}));

    // The user gives the second row table 2 and ticks it; the rows are in
    // the kept order, a position outside it names no datatable.
    d->SetNumberArray(VString("DT_X_TagTableIDs"), {1, 2});
    d->SetNumberArray(VString("DT_X_TagRecoverRecords"), {0, 1});
    d->SetNumberArray(VString("DT_X_TagTableOrder"), {1, 2});
    VValueBag choices;
    repair->GetScanResult(choices);
    const VBagArray* matches = choices.GetElements(StPackedDictionaryKey("matching_datatable"));
    ASSERT_NE(matches, nullptr);
    ASSERT_EQ(matches->GetCount(), 2);
    int32_t table = 0, datatable = 0;
    EXPECT_TRUE(matches->GetNth(1)->GetLong(StPackedDictionaryKey("table_num"), table));
    // An unticked row is still handed back, with -1 for its table, so the two matches keep the
    // order of the rows.
    EXPECT_EQ(table, -1) << "unticked";
    EXPECT_TRUE(matches->GetNth(2)->GetLong(StPackedDictionaryKey("table_num"), table));
    EXPECT_TRUE(matches->GetNth(2)->GetLong(StPackedDictionaryKey("datatable_num"), datatable));
    EXPECT_EQ(table, 2);
    // Row 2 leads to datatable 3 because datatable 2 was left out when the rows were kept. Counted
    // among all three, it would wrongly give 2.
    EXPECT_EQ(datatable, 3) << "the datatable with no records takes no position";
    // With two kept rows the valid positions are 1 and 2, so 9 and 0 lie on either side.
    d->SetNumberArray(VString("DT_X_TagTableOrder"), {9, 0});
    VValueBag outside;
    repair->GetScanResult(outside);
    EXPECT_TRUE(outside.GetElements(StPackedDictionaryKey("matching_datatable"))
                    ->GetNth(1)
                    ->GetLong(StPackedDictionaryKey("datatable_num"), datatable));
    // The variable still held 3 from the check above, so 0 shows that it was written for the row
    // with position 9.
    EXPECT_EQ(datatable, 0);

    // While a job runs the close box runs the form's method.
    repair->NotifyJobIsRunning();
    VString method;
    EXPECT_TRUE(d->GetString(VString("DT_CloseMethod"), method));
    EXPECT_EQ(method.ToStdString(), "DT_Repair_OnClose");
    // The close box is passed to the method named in DT_CloseMethod, so the dialog and the page
    // stay while the job runs.
    d->DoCloseBox();
    EXPECT_FALSE(d->IsClosed());
    EXPECT_EQ(MSC_Verify::GetCurrent(), repair);
    repair->NotifyJobIsOver();
    EXPECT_TRUE(d->GetString(VString("DT_CloseMethod"), method));
    EXPECT_TRUE(method.IsEmpty());
}

}   // namespace

// The outcome of the open data file's last verification and compaction:
// nothing known after a reset without a database, then what the latest
// log says, read again after a run on the open data file and after a reset.
TEST_F(Centre, TheLastVerificationAndCompactionComeFromTheOpenDatabasesLogs)
{
    // No expected outcome is -1, so a call that left status alone would be noticed.
    int32_t status = -1;
    VTime time;
    // The outcomes are kept for the process, not for one test, so an earlier test could have left
    // some.
    VerifyDataTools::ResetLastOperationInfos();
    CompactDataTools::ResetLastOperationInfos();
    VerifyDataTools::GetCurrentDBLastOperationInfos(status, time, false);
    EXPECT_EQ(status, 2) << "no database to ask";
    EXPECT_TRUE(time.IsNullDate());

    OpenHost();
    VerifyDataTools::GetCurrentDBLastOperationInfos(status, time, false);
    // No reset since the answer 2, so that answer was not kept: the question is asked again once
    // there is a database.
    EXPECT_EQ(status, 0) << "no log yet";
    EXPECT_TRUE(time.IsNullDate());

    const VTime before = VTime::Now();
    // Without a structure and a data file the tool works on the current database, which OpenHost
    // has to set first.
    VerifyDataTools tool(nullptr, nullptr);
    tool.SetObjects(kVerify_All);
    ASSERT_TRUE(tool.IsCurrentDatabaseMode());
    ASSERT_EQ(tool.Start(nullptr), VE_OK);
    VerifyDataTools::GetCurrentDBLastOperationInfos(status, time, false);
    // Again without a reset: the run itself makes the earlier 0 give way to the new log.
    EXPECT_EQ(status, 3) << "succeeded";
    ASSERT_FALSE(time.IsNullDate());
    // Leaves 1000 stamp units of room, as the time from the log may lie slightly before the one
    // taken ahead of the run.
    EXPECT_GE(time.GetStamp() + 1000, before.GetStamp());
    // In local clock reading: the same fields, read as universal time.
    VTime local;
    VerifyDataTools::GetCurrentDBLastOperationInfos(status, local, true);
    int32_t y, mo, d, h, mi, s, ms;
    time.GetLocalTime(y, mo, d, h, mi, s, ms);
    // In a zone two hours ahead, a run at 10:00 universal time gives 12 on both sides. Reading
    // local through GetLocalTime would add the two hours a second time.
    EXPECT_EQ(local.GetHour(), h);
    EXPECT_EQ(local.GetMinute(), mi);
    EXPECT_EQ(local.GetDay(), d);
    // The compaction's outcome is its own.
    CompactDataTools::GetCurrentDBLastOperationInfos(status, time, false);
    EXPECT_EQ(status, 0);

    // Kept once read: the log removed, the outcome stays until a reset.
    VString logPath;
    tool.GetLogPath(logPath);
    ASSERT_FALSE(logPath.IsEmpty());
    fs::remove(logPath.ToStdString());
    VerifyDataTools::GetCurrentDBLastOperationInfos(status, time, false);
    EXPECT_EQ(status, 3);
    VerifyDataTools::ResetLastOperationInfos();
    VerifyDataTools::GetCurrentDBLastOperationInfos(status, time, false);
    EXPECT_EQ(status, 0);
}
